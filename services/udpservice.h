#pragma once

#include "logbook/qsodata.h"
#include "services/udpreceiver.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUdpSocket>

class CManagerSlotSignal;

// The local UDP service: a receive socket on an address and port of the
// operator's choice (127.0.0.1 and 2333 by default), bound only when the
// service is switched on, and a send socket for the program's own datagrams.
//
// Received: ADIF QSO records (any datagram holding "<STATION_CALLSIGN:", in
// any case) that pass checkUdpRecord (udprecordcheck.h) go out by
// signalSaveQSO, to the signal hub's slotSaveQSO when a hub is given; sample
// streams ("<DATA_STREAM>" and 16-bit little-endian samples) are reported by
// signalAddRxSamplesUDP. Only local senders (127.0.0.0/8, ::1) are heard,
// and those listed in the ini key "UdpService/allowedPeers"; every other
// datagram and every unusable one is dropped and counted, and its refusal
// logged with the reason (logRefusal: bounded).
//
// The socket is read on a thread of its own (CUdpReceiver: its queue's caps
// and the receive buffer are told there); the GUI thread takes the queued
// datagrams in slices of at most about 8 ms, so that a burst of records
// never holds it long, and hands the accepted records on in lists of at
// most kBatch, in the order they came, for the log to write each list in one
// transaction.
//
// Sent (sendData): "KV2", the format version byte 1, then by kind: 0 up to
// 8192 16-bit samples as little-endian 32-bit floats, 1 the bytes as they
// are, any other kind nothing.
//
// Threading: GUI thread, apart from the receive thread of CUdpReceiver.
class CUdpService : public QObject
{
    Q_OBJECT
public:
    CUdpService(QObject *parent, const QString &stHostAddress, quint16 iPort, CManagerSlotSignal *pHub = nullptr);
    ~CUdpService() override;

    // The most samples one audio datagram carries.
    static constexpr int kMaxSamples = 8192;
    // The most records in one signalSaveQSO: a list the log writes in one
    // transaction of some 10 ms.
    static constexpr int kBatch = 100;
    // Refusals logged one by one in a minute; the rest are counted and told
    // in one line when the minute is over.
    static constexpr int kRefusalLinesPerMinute = 10;

    // Closes the receive socket; nothing arrives until the next reBind.
    void closeReceiver();
    // Take effect at the next reBind (and, for sending, at once).
    void setHostAddress(const QString &stHostAddress);
    void setPort(quint16 iPort);
    QString hostAddress() const { return m_stHostAddress; }
    quint16 port() const { return m_iPort; }

    // Closes the receive socket, then binds it to the address and port,
    // shared with other programs listening there; reads the allowed peers
    // anew. False when binding fails (the socket stays closed) or the
    // address text is no address.
    bool reBind();
    bool isBound() const;
    // The port bound to, which differs from port() when that was 0.
    quint16 boundPort() const;

    // One datagram to the address and port: the bytes sent, -1 when the
    // socket refused, 0 for empty data (nothing is sent).
    qint64 sendData(const QByteArray &data, int iKind);

    // How many datagrams arrived since construction, and how many of them
    // were dropped (foreign sender, neither record nor stream, refused
    // record, no room in the receive queue).
    int receivedCount() const { return m_iReceived; }
    int droppedCount() const;
    // The receive buffer the kernel granted at the last bind (bytes).
    int receiveBufferSize() const;

    // Logs why a datagram or a record was not taken: the first
    // kRefusalLinesPerMinute of a minute as they come, the others counted
    // by reason and summed up in one line at the end of the minute.
    void logRefusal(const QString &stWhat, const QString &stReason);

    // Whether a datagram from the sender is heard: loopback senders always,
    // others only when listed (an address, or a subnet "net/bits").
    static bool udpSenderAllowed(const QHostAddress &sender, const QStringList &lAllowedPeers);
    // The ini key of the listed peers.
    static QString allowedPeersKey();

signals:
    void signalSaveQSO(QObject *sender, QList<QsoData> qsoData);
    // The samples of a stream datagram; buf is valid only during the emit.
    void signalAddRxSamplesUDP(QObject *sender, const short *buf, uint length);

private slots:
    void slotUdpReciverReady();

private:
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    void drop(const QByteArray &datagram, const QString &stWhy);
    void flushRecords();
    void noteQueueDrops();
    void summariseRefusals();

    QString m_stHostAddress;
    QHostAddress m_address;
    quint16 m_iPort = 0;
    int m_iReceived = 0;
    int m_iDropped = 0;
    QStringList m_lAllowedPeers;
    QSet<QString> m_foreignSenders; // logged once each
    QList<QsoData> m_lPending; // accepted, not handed on yet
    int m_iQueueDropsSeen = 0;
    // The refusal log's minute: lines written, and the rest by reason.
    qint64 m_iRefusalMinuteStart = -1;
    int m_iRefusalLines = 0;
    QMap<QString, int> m_mapRefusalsUntold;
    CUdpReceiver m_receiver;
    QUdpSocket m_sendSocket;
};

#pragma once

#include "logbook/qsodata.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QUdpSocket>

class CManagerSlotSignal;

// The local UDP service: a receive socket on an address and port of the
// operator's choice (127.0.0.1 and 2333 by default), bound only when the
// service is switched on. QSOs it receives go to the signal hub's
// slotSaveQSO; the service connects itself to the hub it is given.
//
// So far the service reads and drops every datagram that arrives; no
// datagram kind is understood yet.
//
// Threading: GUI thread.
class CUdpService : public QObject
{
    Q_OBJECT
public:
    CUdpService(QObject *parent, const QString &stHostAddress, quint16 iPort, CManagerSlotSignal *pHub = nullptr);
    ~CUdpService() override;

    // Closes the receive socket; nothing arrives until the next reBind.
    void close();
    // Take effect at the next reBind.
    void setHostAddress(const QString &stHostAddress);
    void setPort(quint16 iPort);
    QString hostAddress() const { return m_stHostAddress; }
    quint16 port() const { return m_iPort; }

    // Closes the socket, then binds it to the address and port, shared with
    // other programs listening there. False when binding fails (the socket
    // stays closed) or the address text is no address.
    bool reBind();
    bool isBound() const;
    // The port bound to, which differs from port() when that was 0.
    quint16 boundPort() const;
    // How many datagrams arrived (and were dropped) since construction.
    int receivedCount() const { return m_iReceived; }

signals:
    void signalSaveQSO(QObject *sender, QList<QsoData> qsoData);

private slots:
    void slotReadyRead();

private:
    QString m_stHostAddress;
    quint16 m_iPort = 0;
    int m_iReceived = 0;
    QUdpSocket m_socket;
};

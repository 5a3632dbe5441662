#pragma once

#include "catdrivers/framework/catinterface.h"
#include "modehost/imaadpcm.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class AudioIn;
class CKiwiSDR;
class QTimer;
class QWebSocket;

// What the client reaches above the sound host. The main window installs
// these for its lifetime and clears them at teardown; without them the
// client's state only goes out through its own signal and socket errors go
// to the debug log alone.
struct KiwiSdrHooks
{
    // Called once for every new client (connects its state signal to the
    // hub).
    std::function<void(CKiwiSDR *)> created;
    // Shows a socket error text in the status bar for the given time (ms).
    std::function<void(const QString &, int)> showStatus;
};

// CKiwiSDR: a KiwiSDR web receiver as the audio source of the KiwiSDR
// pseudo-device. One web socket serves the whole life of the client; each
// connection opens "ws://host:port/<UTC seconds>/SND", configures the
// receiver with a fixed sequence of text commands (every command one binary
// message of its ASCII text) and then decodes the "SND" frames (16-bit
// big-endian PCM, or IMA ADPCM low nibble first) into blocks of 128 samples,
// which go into the owning input's segment under its lock and are announced
// with the owner's signalAudioInputReady(256).
//
// A 100 ms timer keeps the link alive and watches it: the first binary
// message must arrive within 4 s of connecting; while messages flow a
// keep-alive goes out every 5 s, and a message must follow within 2.1 s.
// States: 0 idle, 1 connecting, 2 receiving, -1 failed; every change is
// emitted as signalKiwiDeviceState(this, state) before it takes effect.
//
// Threading: the client lives in its owner's thread (the GUI thread); the
// socket, the timer and the hub all deliver there, so it has no lock of its
// own.
class CKiwiSDR : public QObject
{
    Q_OBJECT
public:
    // Samples handed to the owner at a time.
    static constexpr int kBlockSamples = 128;
    // Payload bytes of one message that are decoded at most.
    static constexpr int kMaxPayload = 8192;
    // Largest frame and message taken from a server. A receiver's audio
    // frames hold a few kilobytes and its longest text (the configuration)
    // some tens of kilobytes; a server that sends more is closed with 1009
    // (too much data) before its message fills the memory.
    static constexpr quint64 kMaxFrameBytes = 256 * 1024;
    static constexpr quint64 kMaxMessageBytes = 1024 * 1024;
    // The sound library's "not initialised" code: the status without a
    // socket.
    static constexpr int kNoSocket = -10000;

    explicit CKiwiSDR(AudioIn *owner);
    ~CKiwiSDR() override;

    static void installHooks(const KiwiSdrHooks &hooks);
    static void clearHooks();

    void connectServer();
    void disconnectServer();
    // Stores all five, then retunes.
    void setModulation(const QString &stModeName, int iLowCut, int iHighCut, double dFrequencyKHz, bool bCompression);
    void setCompression(bool bCompression);
    void setGain();
    int lastError() const { return m_iStatus; }

    // The members the owner writes before it calls an operation.
    void setHost(const QString &stHost) { m_stHost = stHost; }
    void setPort(const QString &stPort) { m_stPort = stPort; }
    void setAgc(bool bAgc) { m_bAgc = bAgc; }
    void setManualGain(int iGain) { m_iManualGain = iGain; }
    void setShift(double dShiftHz) { m_dShift = dShiftHz; }
    void setFrequency(double dKHz) { m_dFrequency = dKHz; }
    void setSideband(CatSubModes subMode) { m_subMode = subMode; }

    QString host() const { return m_stHost; }
    QString port() const { return m_stPort; }
    QString modeName() const { return m_stModeName; }
    int lowCut() const { return m_iLowCut; }
    int highCut() const { return m_iHighCut; }
    double frequency() const { return m_dFrequency; }
    double shift() const { return m_dShift; }
    bool compression() const { return m_bCompression; }
    bool agc() const { return m_bAgc; }
    int manualGain() const { return m_iManualGain; }
    CatSubModes sideband() const { return m_subMode; }
    int state() const { return m_iState; }
    bool isStopped() const { return m_bStopped; }
    bool dataReceived() const { return m_bDataReceived; }
    int tickCount() const { return m_iTicks; }
    int blockFill() const { return m_iBlockFill; }
    const ImaAdpcmDecoder &adpcm() const { return m_adpcm; }
    QWebSocket *socket() const { return m_pSocket; }
    QTimer *timer() const { return m_pTimer; }

    // The address of a connection opened at the given UTC time.
    QUrl serverUrl(quint32 uUtcSeconds) const;
    // The sequence sent once the socket is connected, in order.
    QStringList startupMessages() const;

signals:
    void signalKiwiDeviceState(QObject *sender, int state);

public slots:
    void slotWebSockErrror(QAbstractSocket::SocketError error);
    void onConnected();
    void closed();
    void onMessageReceived(QString message);
    void onBinaryMessageReceived(QByteArray message);
    void onTextFrameReceived(QString frame, bool isLastFrame);
    void onBinaryFrameReceived(QByteArray frame, bool isLastFrame);
    void onError(QAbstractSocket::SocketError error);
    void slotKiwiTimer();

private:
    void setState(int iState);
    void send(const QString &stCommand);
    void flush();
    void appendSample(qint16 sample);
    void pushBlock();

    QWebSocket *m_pSocket = nullptr;
    AudioIn *m_pOwner = nullptr;
    QTimer *m_pTimer = nullptr;
    int m_iStatus = 0;
    QString m_stModeName = QStringLiteral("usb");
    int m_iLowCut = 300;
    int m_iHighCut = 2700;
    double m_dFrequency = 14070.0;
    double m_dShift = 0;
    QString m_stHost;
    QString m_stPort;
    bool m_bCompression = false;
    bool m_bAgc = false;
    int m_iManualGain = 0;
    bool m_bDataReceived = false;
    // Set at first, so the first connectServer has nothing to stop.
    bool m_bStopped = true;
    int m_iState = 0;
    int m_iTicks = 0;
    CatSubModes m_subMode = CAT_SUBMODE_USB;
    ImaAdpcmDecoder m_adpcm;
    qint16 m_aBlock[kBlockSamples] = {};
    int m_iBlockFill = 0;
    // Made by onConnected, removed by closed().
    QList<QMetaObject::Connection> m_lConnected;
};

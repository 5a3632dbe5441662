#pragma once

// CW keying of a driver instance: a local UDP link to an outside keyer
// program and a 1 ms keying thread.
//
// The keyer program sends the keying timeline ("CH": kind,value items) to
// port 7777 on 127.0.0.1; the keying thread plays it against a nanosecond
// clock and drives the driver's key line and PTT through stateCwChanged and
// statePttChanged, which the driver connects directly, so the lines move in
// the keying thread within one tick of each element boundary. "NC" asks the
// keyer for more, "EC" echoes text as keyed, both sent to port 7778.
//
// In WinKey mode the elements are not played: echo text is handed to the
// WinKey keyer through charCw and the thread only asks for more text while
// the keyer has one character left.
//
// Each datagram is one Qt binary JSON object. Only datagrams from loopback
// senders are taken; a datagram that does not decode is dropped whole.
// Element durations are capped, and a watchdog releases the key line and a
// PTT this process turned on when no keying traffic arrives for that long,
// so a keyer program that dies mid-transmission cannot leave the radio
// keyed.
//
// Threading: the object lives in the driver's thread, where the datagrams
// are read. The queue lock guards the element queue and the pending WinKey
// text; sends on the send socket are serialised by their own lock. The
// locks are standard mutexes, which thread checkers see through.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

class QTimer;
class QUdpSocket;

constexpr quint16 CW_LINK_IN_PORT = 7777; // datagrams from the keyer program
constexpr quint16 CW_LINK_OUT_PORT = 7778; // datagrams to the keyer program

struct CwElement
{
    qint32 iKind = 0;
    QByteArray baValue;
};

enum ECwElementKind : qint32 {
    CW_KEY_UP = 0,
    CW_KEY_DOWN = 1,
    CW_ASK_NEXT = 2,
    CW_ECHO = 3,
    CW_PTT = 4,
};

class CProcessCW : public QObject
{
    Q_OBJECT
public:
    // Longest element played, and the silence after which the watchdog
    // releases key and PTT.
    static constexpr qint64 kMaxElementMs = 10000;
    // The queue holds what the keyer program sends ahead of the key: a few
    // characters or words, asked for with "NC". Beyond these bounds (keying
    // time, elements, value bytes) a flooding sender's elements are dropped,
    // so it can neither fill the memory nor queue hours of keying.
    static constexpr qint64 kMaxQueuedMs = 30000;
    static constexpr int kMaxQueuedElements = 4096;
    static constexpr int kMaxQueuedBytes = 64 * 1024;

    // Binds the receive socket to 127.0.0.1:uInPort (0 picks a free port,
    // for tests; the result is not checked) and starts the keying thread.
    explicit CProcessCW(quint16 uInPort = CW_LINK_IN_PORT, quint16 uOutPort = CW_LINK_OUT_PORT);
    // Stops the keying thread (joins it) before anything is released.
    ~CProcessCW() override;

    void setUseWinKey(bool bUse);
    bool useWinKey() const { return m_bWinKey.load(); }
    // The port the receive socket is bound to (0 when the bind failed).
    quint16 inPort() const;
    // For tests: the silence after which the watchdog acts (default
    // kMaxElementMs).
    void setWatchdogTimeout(qint64 iMs) { m_iWatchdogNs.store(iMs * 1000000); }

    // Duration of a key element: its decimal value in ms, capped at
    // kMaxElementMs; a value that is not a number or is negative gives 0.
    static qint64 elementNanoseconds(const QByteArray &baValue);
    // Whether datagrams from this sender are taken.
    static bool isAcceptedSender(const QHostAddress &sender);

    // Whole pending WinKey text, for inspection.
    QByteArray pendingWinKeyText() const;
    // What the element queue holds now: elements, and their keying time.
    int queuedElements() const;
    qint64 queuedKeyingMs() const;

    // Decodes one datagram's bytes and acts on every document it holds;
    // stops at the first part that does not decode and drops the rest.
    void handleDatagram(const QByteArray &baDatagram);

signals:
    void getCwNext();
    void charCw(QByteArray ch);
    void charPtt(bool bState);
    void echoCw(QByteArray ch);
    void speedCW(int iWpm);
    void stateCwChanged(bool bState);
    void statePttChanged(bool bState);

public slots:
    void setCwSpeed(int iWpm);
    void setCharEcho(QByteArray ch);
    void getCwSpeed();

private slots:
    void processPendingDatagrams();
    void sendCwNext();
    void sendCwEcho(QByteArray send);

private:
    void enqueue(const QStringList &listItems);
    // Appends one element under the queue lock unless the queue is full.
    void appendElement(CwElement element);
    void runKeying();
    void tick();
    void tickWinKey();
    void checkWatchdog(qint64 iNow);
    void send(const QString &stSubcommand, const QJsonValue &data);

    QUdpSocket *m_pSocketIn = nullptr;
    QUdpSocket *m_pSocketOut = nullptr;
    std::mutex m_mutexSend;
    quint16 m_uOutPort;
    std::thread m_threadKeying;
    std::atomic<bool> m_bStop {false};
    QElapsedTimer m_clock;
    // Keying-thread state.
    qint64 m_iDeadline = 0;
    bool m_bKeyDown = false;
    // Guarded by m_mutexQueue.
    mutable std::mutex m_mutexQueue;
    QList<CwElement> m_listQueue;
    qint64 m_iQueuedNs = 0;
    qint64 m_iQueuedBytes = 0;
    // An overflow is logged once, until the queue has run empty.
    bool m_bOverflowLogged = false;
    QByteArray m_baWinKeyText;
    std::atomic<bool> m_bWinKey {false};
    // PTT turned on by this process (keying elements or WinKey "PT").
    std::atomic<bool> m_bPttOn {false};
    // Time of the last keying traffic, ns on m_clock.
    std::atomic<qint64> m_iLastTraffic {0};
    std::atomic<qint64> m_iWatchdogNs {kMaxElementMs * 1000000};
};

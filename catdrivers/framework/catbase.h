#pragma once

// The base of every driver class: settings and their file, the CAT, PTT and
// WinKey ports, the 300 ms poll timer, the CW keying process, the reply
// buffer, the remembered radio state and the string-based connections with
// the host object. A vendor class adds its radio protocol by overriding the
// pure and the empty virtual operations.
//
// Threading: the instance, its ports and its poll timer live in the thread
// that created it (the host's GUI thread). The CW keying thread calls
// slotSetCwState and slotSetPttState directly, so port access is serialised
// per port: every use of a port member, its creation and its deletion
// happen under that port's lock (see CCatBase::CPortAccess). CAT writes
// requested from another thread are handed to the instance's thread, since
// a serial port can only transmit from its own thread. The settings are
// read by the keying thread under the settings lock.
//
// A vendor class lives under the same rule (in the host's GUI thread, its
// slotSetCwState and slotSetPttState called directly by the keying thread)
// and needs no lock of its own. A vendor destructor must call
// stopCwProcess() first, so that the keying thread no longer calls into the
// vendor object while it is torn down.

#include "catdrivers/framework/catinterface.h"
#include "catdrivers/framework/catmodels.h"
#include "catdrivers/framework/catsettings.h"
#include "catdrivers/framework/com.h"
#include "catdrivers/framework/processcw.h"
#include "catdrivers/framework/winkeyini.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <mutex>

enum ECatPortRole {
    CAT_PORT_CAT = 0,
    CAT_PORT_PTT = 1,
    CAT_PORT_WINKEY = 2,
};

// Line-role indexes of "iRTS"/"iPttRTS" and "iDTR"/"iPttDTR". Only the two
// complementary pairs move lines: (0, 0) RTS is PTT and DTR is CW; (1, 1)
// DTR is PTT and RTS is CW.
enum ECatLineRole {
    CAT_LINE_ROLE_0 = 0, // RTS "PTT", DTR "CW"
    CAT_LINE_ROLE_1 = 1, // RTS "CW", DTR "PTT"
    CAT_LINE_ALWAYS_ON = 2, // asserted when the CAT port opens
    CAT_LINE_ALWAYS_OFF = 3,
    CAT_LINE_CW_AND_PTT = 4, // offered, keys nothing
};

// Byte conversions of binary radio protocols. Each checks that the range
// (start, count) lies inside the array; outside it a decoder gives 0 and an
// encoder writes nothing.
namespace CatBcd {
quint64 decodeLsbFirst(const QByteArray &ba, int iStart, int iCount);
quint64 decodeMsbFirst(const QByteArray &ba, int iStart, int iCount);
quint32 threeBytesToTens(quint8 a, quint8 b, quint8 c);
quint32 fourBytesBigEndian(quint8 a, quint8 b, quint8 c, quint8 d);
void encodeLsbFirst(quint64 uValue, QByteArray &ba, int iStart, int iCount);
void encodeMsbFirst(quint64 uValue, QByteArray &ba, int iStart, int iCount);
// Whether every nibble of the range is a decimal digit (false outside it).
bool isBcd(const QByteArray &ba, int iStart, int iCount);
} // namespace CatBcd

// The highest frequency a reply may carry when the model says nothing
// narrower: no radio of these libraries tunes above it.
constexpr quint64 kCatMaxFrequencyHz = 500000000;

class CCatBase : public QObject
{
    Q_OBJECT
public:
    // uCwInPort/uCwOutPort: the CW link's ports; only tests pass others.
    CCatBase(const QString &stInstanceName, const QString &stSettingsFile, QObject *pParent = nullptr,
             quint16 uCwInPort = CW_LINK_IN_PORT, quint16 uCwOutPort = CW_LINK_OUT_PORT);
    ~CCatBase() override;

    // The poll interval and the bound of the reply buffer; a vendor whose
    // radio wants others declares its own.
    static constexpr int kPollIntervalMs = 300;
    static constexpr int kReplyBufferMax = 500;

    virtual bool attachHost(QObject *pHost);
    virtual bool isClosed();
    virtual bool isPttViaCat();
    virtual void onWinKeyData(QByteArray baBytes);
    virtual void setWinKeySpeed(int iWpm);
    virtual bool pollRig() = 0;
    virtual void showSettingsDialog() = 0;

    const QString &instanceName() const { return m_stInstanceName; }
    const QString &settingsFileName() const { return m_stSettingsFile; }
    // A copy of the settings, taken under the settings lock.
    SCatDriverSettings settings() const;
    void setSettings(const SCatDriverSettings &settings);
    const QJsonDocument &settingsDocument() const { return m_fileSettings.document(); }
    // The radio's bytes the reply parser has not taken yet.
    QByteArray replyBuffer() const { return m_bCatData; }

    quint32 lastFrequencyA() const { return m_uLastFqA; }
    quint32 lastFrequencyB() const { return m_uLastFqB; }
    qint32 currentMode() const { return m_iCurrentMode; }
    qint32 currentVfoIndex() const { return m_iCurrentVfo; }
    qint32 requestedVfoIndex() const { return m_iRequestedVfo; }
    SWinKeyPot winKeyPot() const { return m_winKeyPot; }
    CProcessCW *processCW() const { return m_pProcessCW; }
    QTimer *pollTimer() const { return m_pTimerPoll; }
    // Runs while a lost CAT port waits for its device to come back.
    QTimer *reopenTimer() const { return m_pTimerReopen; }
    bool hasPort(ECatPortRole eRole) const;
    // Replies dropped as frames no radio sends, since construction.
    int badFrameCount() const { return m_iBadFrames; }

    // The clock of the change (guard) time, in milliseconds of any origin;
    // a monotonic clock unless tests install one of their own. Installing a
    // clock restarts the change time on it.
    using Clock = std::function<qint64()>;
    void setChangeClock(Clock fnClock);

    // The library's settings dialog: shows the copy it is given and returns
    // true when the operator accepted it, the copy then holding the new
    // values. The exports install it on each instance they create; an
    // instance without one (a driver class built into a test) opens nothing.
    using SettingsDialog = bool (*)(SCatDriverSettings &settings);
    void setSettingsDialog(SettingsDialog pfnDialog) { m_pfnSettingsDialog = pfnDialog; }

    // Model-table look-ups over the library's table (modelTable()).
    int modelId(const QString &stName) const;
    QString modelName(int iId) const;
    QString modelPicture(const QString &stName) const;
    QStringList modelNames() const;
    QString modelNamesJoined() const;

signals:
    void signalCwCatData(CCatSettings &settings);
    void signalCatError(int iState);
    void signalCwSpeedChanged(int iWpm);
    void signalCwCharEcho(QByteArray ch);
    void signalGetCwSpeed();
    void signalFqChanged_A(uint uHz);
    void signalFqChanged_B(uint uHz);
    void signalModeChanged(uint uCode, QString stName);
    void signalVfoIndexChanged(int vfo_idx);
    void signalOnVfoIndexChanged(int iVfo);

public slots:
    virtual void slotOnVfoIndexChanged(int iVfo);
    virtual void slotOnModeChanged(uint uCode, QString stName);
    virtual void slotOnFqChanged_A(uint uHz);
    virtual void slotOnFqChanged_B(uint uHz);
    virtual void slotSendCatCommand(QString _stCmd, bool _basHex);

protected slots:
    // What the CAT port holds, appended to the reply buffer; then the
    // vendor's reply parser, once.
    virtual void onReadyRead();
    // Each tick of the poll timer, which the vendor constructor connects
    // here by name: pollRig, its result unused.
    void slotAutoHid();

public slots:
    // PTT on or off the vendor's way (setPtt).
    virtual void slotSetPttState(bool bState);
    // The CW key line by the framework's line rule (setCwLine).
    virtual void slotSetCwState(bool bState);
    virtual void slotSetCwChar(QByteArray ch);
    virtual void slotSetPttChar(bool bState);
    virtual void slotSetCwSpeed(int iWpm);

public:
    virtual bool openConnection() = 0;
    virtual void closeConnection() = 0;
    virtual void connectHost(QObject *pHost);
    virtual void disconnectHost();
    virtual bool setupModes() = 0;
    virtual void loadSettings(QString stFile);
    virtual void saveSettings(QString stFile);
    virtual bool initWinKey();
    virtual void openPorts();
    virtual void closePorts();

public slots:
    void slotGetCwCatData();

private slots:
    void slotSetVfoIndex(QObject *sender, int vfo_idx);

protected slots:
    void slotComPortError(uint uCode);
    void onReadyReadWinKey();

protected:
    // The library's model table; every driver library has its own.
    virtual const CCatModelTable &modelTable() const = 0;
    // Takes the complete replies at the front of the reply buffer (the
    // radio's protocol); called by onReadyRead.
    virtual void parseReply() = 0;
    // PTT on or off by the vendor's command or a line; slotSetPttState and
    // the vendor's slotSetPttOn and slotSetPttOff come here. Safe from the
    // keying thread.
    virtual void setPtt(bool bOn) = 0;

    // Holds a port's lock for a scope and gives its Com (null when absent).
    class CPortAccess
    {
    public:
        CPortAccess(const CCatBase *pBase, ECatPortRole eRole);
        Com *com() const { return m_pCom; }
        explicit operator bool() const { return m_pCom != nullptr; }
        Com *operator->() const { return m_pCom; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        Com *m_pCom;
    };

    // Creates the Com of a port for openPorts; the seam through which tests
    // put recording ports under a driver.
    virtual Com *createPort(ECatPortRole eRole, int iChannel);
    // Puts a port in place (owned from then on), deleting one already there.
    void installPort(ECatPortRole eRole, Com *pCom);
    // Writes bytes to the CAT port as one write; 0 when it is absent. From
    // another thread the write is handed to the instance's thread.
    qint64 writeCat(const QByteArray &ba);
    qint64 writePort(ECatPortRole eRole, const QByteArray &ba);
    // Whether the CAT port is in its error state.
    bool catPortError() const;
    // Reads everything the CAT port holds.
    QByteArray readCatAll();

    // The line rule shared by all vendors: PTT or the CW key moves a line of
    // the PTT port (with iPttRTS/iPttDTR) when bUsePttPort is set and it
    // exists, else of the CAT port (with iRTS/iDTR); "via" names the port
    // in the log. Returns false when no port was there.
    bool setPttLine(bool bState);
    bool setCwLine(bool bState);

    // What every vendor's showSettingsDialog does: the settings are copied
    // into the dialog; when it is accepted they are copied back, saved to
    // the settings file and the CW settings reported to the host again.
    // Open ports are not reopened and the mode names are not rebuilt.
    void runSettingsDialog();

    // Stops the keying thread and deletes the CW process; idempotent.
    void stopCwProcess();

    // The open and close sequences of a driver that has nothing of its own
    // to do there. Opening clears the closed flag, opens the ports afresh
    // and reports either the CAT port's error (state 2, false) or state 0,
    // starting the poll timer (true). Closing stops the poll timer, runs
    // fnPttOff while the ports stand, breaks the host connections, closes
    // the ports and reports state -1; a second close (CatDisonnect, then
    // the destructor) sends and reports nothing.
    bool openPortsAndPoll(int iPollMs);
    void closePortsOnce(const std::function<void()> &fnPttOff);
    // PTT by the model's CAT command when bPTTviaCat is set (an empty
    // command, or no CAT port, sends nothing; the log line is written all
    // the same), else by the line rule (setPttLine). Safe from the keying
    // thread.
    void setPttByCommandOrLine(bool bOn, const QByteArray &baCommand);

    // A reply no radio sends (a digit that is none, a frequency beyond the
    // model): dropped and counted; the first of a burst is logged.
    void dropBadFrame(const char *pszWhy, const QByteArray &baFrame);
    // Whether a frequency read back lies within uMaxHz; one beyond is
    // dropped as a bad frame.
    bool plausibleFrequency(quint64 uHz, const QByteArray &baFrame, quint64 uMaxHz = kCatMaxFrequencyHz);

    void restartChangeTime() { m_iChangeStamp = m_fnClock(); }
    // The change clock's time now.
    qint64 clockMs() const { return m_fnClock(); }
    qint64 sinceChange() const { return m_fnClock() - m_iChangeStamp; }

    // Members the vendor protocol code works on (GUI thread only).
    QByteArray m_bCatData;
    SCatDriverSettings m_settings; // written under m_mutexSettings
    bool m_bClosed = true;
    quint32 m_uLastFqA = 0;
    quint32 m_uLastFqB = 0;
    qint32 m_iCurrentMode = qint32(CAT_MODE_NONE);
    qint32 m_iCurrentVfo = 0;
    qint32 m_iRequestedVfo = 0;
    QTimer *m_pTimerPoll = nullptr;
    mutable std::mutex m_mutexSettings;

private:
    void breakPortConnections(ECatPortRole eRole);
    bool driveLine(bool bPtt, bool bState);
    void reopenLostPort();

    CProcessCW *m_pProcessCW = nullptr;
    SettingsDialog m_pfnSettingsDialog = nullptr;
    Clock m_fnClock;
    qint64 m_iChangeStamp = 0;
    QString m_stInstanceName;
    QString m_stSettingsFile;
    CCatSettingsFile m_fileSettings;
    SWinKeyPot m_winKeyPot;
    Com *m_pPorts[3] = {nullptr, nullptr, nullptr};
    // Recursive: an HID write reads its reply inside the write, through
    // the ready-read handler, in the same thread.
    mutable std::recursive_mutex m_mutexPorts[3];
    QList<QMetaObject::Connection> m_listPortConnections[3];
    QList<QMetaObject::Connection> m_listHostConnections;
    QTimer *m_pTimerReopen = nullptr;
    int m_iBadFrames = 0;
    QElapsedTimer m_timerBadFrameLog; // since the last bad frame logged
};

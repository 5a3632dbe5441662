#pragma once

#include "modehost/kovcmdtarget.h"

#include <QChar>
#include <QString>

#include <cstdint>

class QJsonObject;
class QMainWindow;
class QWidget;

// Numeric command codes of the mode command channel (onCommand). The base
// answers the codes of its own table; the ones marked "mode" are sent by the
// host and left to the modes (the base returns 0 for them).
namespace KovModeCmd {
constexpr quint64 SetNextTarget = 0; // p1: next CKovCmdTarget*; result 1
constexpr quint64 NextTarget = 1; // result: the next target
constexpr quint64 ResetScale = 9; // setScaleFactor(1.0); result 1
constexpr quint64 Query10 = 10; // result 10000
constexpr quint64 Ack11 = 11; // result 1
constexpr quint64 Ack26 = 26; // result 1
constexpr quint64 CwUpperSideband = 54; // mode: opposite of command 113's flag
constexpr quint64 Query62 = 62; // result 11025
constexpr quint64 FrequencyOffset = 63; // m_iFrequencyOffset = low word; result 1
constexpr quint64 TxFrequency = 64; // mode: transmit audio frequency in Hz
constexpr quint64 RxFrequency = 67; // m_dRxFrequency = p1; result 0
constexpr quint64 Ack88 = 88; // result 1
constexpr quint64 Forward = 89; // forwardCommand(89, ...); result 1
constexpr quint64 SetValue = 104; // m_iCommandValue = low word; result 1
constexpr quint64 GetValue = 105; // result m_iCommandValue, sign-extended
constexpr quint64 SetFlag = 108; // m_bCommandFlag = low word != 0; result 1
constexpr quint64 CwPitch = 110; // mode: CW pitch in Hz
constexpr quint64 CwLowerSideband = 113; // mode: 1 when CW is received in LSB
constexpr quint64 TextCommand = 114; // p1: const char*; result handleTextCommand's
constexpr quint64 Ack151 = 151; // result 1
constexpr quint64 SetValue160 = 160; // m_iCommand160Value = low word; result 1
} // namespace KovModeCmd

// Kinds of setParameter; the value always travels as text.
namespace KovModeParam {
constexpr int OwnCall = 1;
constexpr int OwnLocator = 2;
constexpr int BandName = 7;
constexpr int DialFrequencyKHz = 8;
constexpr int Tones = 9;
constexpr int Bandwidth = 10;
constexpr int BaudRate = 11;
constexpr int Shift = 12;
} // namespace KovModeParam

// The interface every mode plug-in implements; one object per receive window.
//
// Binary contract between the host and separately built plug-ins: the 45
// virtual operations (two from CKovCmdTarget, then the 43 below) keep this
// exact order, the members keep this exact layout and the nine signals this
// exact list. Nothing may be added, removed or reordered.
//
// Threading: the GUI thread makes every call except getTxSamples, which the
// sound output's playback thread makes; signalGetChar and signalGetData are
// therefore emitted in that thread and reach the transmit window through
// direct connections. The host reads m_bTxOn directly, without a lock.
//
// Ownership: Init of the plug-in creates the object with the host window as
// Qt parent; the host destroys it through the virtual destructor when it
// unbinds the mode (host and plug-ins share one heap). The control widgets
// belong to the mode.
class CKovMode : public CKovCmdTarget
{
    Q_OBJECT

public:
    explicit CKovMode(QObject *pParent = nullptr);
    ~CKovMode() override;

    // The command table of the mode channel (see KovModeCmd); replaces
    // CKovCmdTarget's, whose commands 0 and 1 it keeps.
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;

    // Fills count samples at the transmit rate; a result below count ends
    // playback. The base has nothing to send: it writes silence into all
    // count samples (so no stale audio is played while keyed) and returns
    // count.
    virtual int getTxSamples(short *pBuffer, int iCount);
    // One received block of the window's channel; the result is ignored.
    virtual int processRxSamples(short *pBuffer, int iCount);
    virtual void setTxSampleRate(double dRate);
    virtual void setRxSampleRate(double dRate);
    virtual void setTxFrequency(double dHz, bool bForce);
    virtual void setRxFrequency(double dHz, bool bForce);
    virtual double txFrequency();
    virtual double rxFrequency();
    // Store the lock; m_bChanged is set only when the value differs.
    virtual void setRxLocked(bool bLocked);
    virtual void setTxLocked(bool bLocked);
    virtual bool isRxLocked();
    virtual bool isTxLocked();
    virtual bool isRxTunable();
    virtual void setScaleFactor(float fFactor);
    virtual float floatValue(int iIndex);
    // Pass band in Hz that the spectrum centres on the receive marker; 0: none.
    virtual double bandwidth();
    // Hz that the spectrum adds to both markers.
    virtual double centerOffset();
    virtual void clearReceiver();
    virtual void setShiftTxEnabled(bool bEnabled);
    virtual void setShiftTxOptimalAudioFq(double dHz);
    virtual void showSettingsDialog();
    virtual void loadSettings(const QJsonObject &joSettings);
    virtual void saveSettings(QJsonObject &joSettings);
    virtual void setStateColors(const QJsonObject &joColors);
    virtual void setParameter(QString stValue, int iKind);
    virtual QString modeName();
    virtual QString subModeName();
    virtual QString description();
    virtual bool cutZeroAsT();
    virtual bool cutOneAsA();
    virtual bool cutNineAsN();
    virtual double wpm();
    virtual double cpm();
    virtual bool setWpm(double dWpm);
    virtual bool setCpm(double dCpm);
    virtual bool optionFlag();
    virtual void installControls(QMainWindow *pHost, bool bTx);
    virtual void removeControls(QMainWindow *pHost, bool bTx);
    virtual QWidget *rxControlWidget();
    virtual QWidget *txControlWidget();
    // "RXFQ:<n>" sends command 67 and "TXFQ:<n>" command 64 (case ignored,
    // the number starts at the sixth character) through onCommand when n is
    // 0 or more, and return null (handled); anything else returns pText.
    virtual const char *handleTextCommand(const char *pText);
    // Stores the transmit state; with bNotify emits signalPTTChanged and then
    // signalTxChanged, both with this object and bOn.
    virtual void setTxOn(bool bOn, bool bNotify);
    virtual bool isTxOn();

    // Helpers for modes (not part of the virtual order).
    // Ask the transmit side for the next character through signalGetData;
    // the low byte (pullTxByte) or low 16 bits (pullTxChar) go into pOut.
    unsigned char pullTxByte(unsigned char *pOut, uint32_t *pCommand);
    void pullTxChar(QChar *pOut, uint32_t *pCommand);
    void pushRxData(uint32_t uData, uint32_t uStatus);
    void pushRxChar(QChar ch, uint32_t uStatus);
    // One signalDataReceived per UTF-16 unit, the first with uStatus and the
    // later ones with 0; an empty text sends a single 0 with uStatus.
    void pushRxText(QString stText, uint32_t uStatus);

signals:
    void signalGetChar(quint32 *nextChar);
    void signalGetData(uint32_t *Data, uint32_t *Command);
    void signalPTTChanged(QObject *Sender, bool State);
    void signalTxChanged(QObject *Sender, bool State);
    void signalStopAutoCQ();
    void signalCharReceived(QChar ch);
    void signalDataReceived(uint32_t Data, uint32_t Status);
    void signalModeChanged(CKovMode *Mode);
    void signalCheckCall(QString Call, double Frequency, bool ShowBookMarks, int &Result);

public:
    double m_dTxFrequency;
    double m_dRxFrequency;
    bool m_bTxLocked;
    bool m_bRxLocked;
    bool m_bRxTunable;
    bool m_bShiftTxEnabled;
    double m_dShiftTxOptimalAudioFq;
    qint32 m_iFrequencyOffset;
    bool m_bChanged;
    QWidget *m_pRxControls;
    QWidget *m_pTxControls;
    qint32 m_iInputDevice;
    qint32 m_iInputChannel;
    qint32 m_iCommandValue;
    bool m_bCommandFlag;
    qint32 m_iCommand160Value;
    bool m_bTxOn;
    qint32 m_iRxSampleCount;
    // The plug-in's number for the mode it runs (0 unless the plug-in sets
    // it); the receive window keeps it with its panel settings.
    qint32 m_iModeIndex;
};

// Registers CKovMode* and the interface's typedef names as Qt meta-types, so
// signalModeChanged and the data signals can be queued across threads.
// Host only, before the first plug-in is loaded (loadModePlugins does it): a
// meta-type registered from inside a plug-in would keep pointers into that
// library's code after the library is unloaded.
void registerModeMetaTypes();

// A copy of st whose characters live on the host's heap. Texts a mode returns
// (modeName, subModeName, description, objectName, texts in its signals) may
// share the constant data of the plug-in library (QStringLiteral); such a
// QString dangles once the library is unloaded. A host keeps only copies made
// with this function of any text that may outlive the mode's library.
QString hostOwnedCopy(const QString &st);

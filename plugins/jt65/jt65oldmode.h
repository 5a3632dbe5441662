#pragma once

#include <QChar>
#include <QObject>
#include <QString>

#include <cstdint>

class QJsonObject;
class QMainWindow;
class QWidget;

// The older form of the mode interface that the JT65 library is built
// against, for hosts of that form. It lives in a namespace of its own so
// that it never meets the current interface (modehost/kovmode.h) in one
// binary; the class names and signal texts are those the older hosts use.
//
// Binary contract: the virtual operations (after QObject's and the
// destructor), the members and the signals keep exactly this order. It has
// four virtual operations fewer than the current form (no bandwidth,
// centerOffset, setShiftTxEnabled, setShiftTxOptimalAudioFq, subModeName;
// refreshControls added last) and signals of its own.
namespace kovold {

class CKovCmdTarget : public QObject
{
    Q_OBJECT

public:
    explicit CKovCmdTarget(QObject *pParent = nullptr);
    ~CKovCmdTarget() override;

    // 0: p1 becomes the next target (not owned), result 1; 1: the next
    // target as a number; anything else 0.
    virtual qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3);
    // The next target's onCommand with the same arguments; 0 without one.
    virtual qint64 forwardCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3);

    CKovCmdTarget *m_pNextTarget;
};

class CKovMode : public CKovCmdTarget
{
    Q_OBJECT

public:
    explicit CKovMode(QObject *pParent = nullptr);
    ~CKovMode() override;

    // Answers 0, 1, 9, 10, 11, 26, 62, 63, 67 (stores, returns 0), 88, 89,
    // 104, 105, 108, 114, 151 and 160 as the current form does.
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;

    virtual int getTxSamples(short *pBuffer, int iCount);
    virtual int processRxSamples(short *pBuffer, int iCount);
    virtual void setTxSampleRate(double dRate);
    virtual void setRxSampleRate(double dRate);
    virtual void setTxFrequency(double dHz, bool bForce);
    virtual void setRxFrequency(double dHz, bool bForce);
    virtual double txFrequency();
    virtual double rxFrequency();
    virtual void setRxLocked(bool bLocked);
    virtual void setTxLocked(bool bLocked);
    virtual bool isRxLocked();
    virtual bool isTxLocked();
    virtual bool isRxTunable();
    virtual void setScaleFactor(float fFactor);
    virtual float floatValue(int iIndex);
    virtual void clearReceiver();
    virtual void showSettingsDialog();
    virtual void loadSettings(const QJsonObject &joSettings);
    virtual void saveSettings(QJsonObject &joSettings);
    virtual void setStateColors(const QJsonObject &joColors);
    virtual void setParameter(QString stValue, int iKind);
    virtual QString modeName();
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
    // "RXFQ:<n>" and "TXFQ:<n>" (case ignored, n >= 0) become commands 67
    // and 64 and return null; any other text is returned unchanged.
    virtual const char *handleTextCommand(const char *pText);
    virtual void setTxOn(int iOn);
    virtual bool isTxOn();

signals:
    void signalGetChar(quint32 *nextChar);
    void signalGetData(uint32_t *Data, uint32_t *Command);
    void stopAudioOut();
    void startAudioOut();
    void signalStopAutoCQ();
    void signalCharReceived(QChar ch);
    void signalDataReceived(uint32_t Data, uint32_t Status);
    void signalModeChanged(CKovMode *Mode, QString &Name);

public slots:
    virtual void refreshControls();

public:
    double m_dTxFrequency;
    double m_dRxFrequency;
    bool m_bTxLocked;
    bool m_bRxLocked;
    bool m_bRxTunable;
    qint32 m_iFrequencyOffset;
    QWidget *m_pRxControls;
    QWidget *m_pTxControls;
    qint32 m_iCommandValue;
    bool m_bCommandFlag;
    qint32 m_iCommand160Value;
};

} // namespace kovold

// A mode plug-in for the tests of the mode host. Every virtual operation
// records its number, so a host can check that a call through CKovMode
// reaches the operation it names; the other behaviour follows the conventions
// of real modes (locks, control widgets, signals) closely enough to drive a
// host through binding, running, switching and unbinding.
//
// Built in several variants: TESTMODE_NAME gives GetName that name, and
// TESTMODE_NO_DELETE leaves the Delete export out (TESTMODE_NO_INIT the Init
// export); with TESTMODE_LOG_DATA
// Init connects the QSO-data signal to a host that has the receive window's
// slot for it, as the weak-signal modes do.

#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/rxviewcontract.h"

#include "tests/modehost/testmodeops.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMutex>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>

namespace {

// Stands in for a real mode behind CKovMode so that a test can see which calls arrive and with
// what values. Overrides pass their operation number to note(), then either defer to the base or
// give a fixed or stored answer. The test reads the records back through onCommand, whose TestCmd
// codes are answered before anything is recorded. getTxSamples runs on the playback thread, so
// what it shares with the readers is atomic, and the operation list has its own lock. Control
// widgets outlive an unbinding and belong to the mode.
class CTestMode : public CKovMode
{
    Q_OBJECT

public:
    explicit CTestMode(QObject *pParent) : CKovMode(pParent) { setObjectName(QStringLiteral(TESTMODE_OBJECT_NAME)); }

    ~CTestMode() override
    {
        // removeControls leaves the labels without a parent, so nothing else would free them. A
        // label that was never created is null, and deleting it does nothing.
        delete m_pRxControls;
        delete m_pTxControls;
    }

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override
    {
        // The test's own queries return from this switch before note() runs; otherwise TakeLastOp
        // would find only the OnCommand that carried it.
        switch (uCommand) {
        case TestCmd::TakeLastOp:
            // Reading and clearing are one atomic step, so an operation noted meanwhile by the
            // playback thread is not wiped unread. 0 means nothing was noted since the last take.
            return m_iLastOp.fetchAndStoreOrdered(0);
        case TestCmd::RxSamples:
            return m_iRxSampleCount;
        case TestCmd::TxChars:
            return m_iTxChars.loadAcquire();
        case TestCmd::CwPitch:
            return m_iCwPitch;
        case TestCmd::LastParameterKind:
            return m_iParameterKind;
        case TestCmd::RxRate:
            // The cast drops the fraction: a rate of 48000.7 is reported as 48000.
            return static_cast<qint64>(m_dRxRate);
        case TestCmd::TxRate:
            return static_cast<qint64>(m_dTxRate);
        // uP1 carries the address of the caller's QList<int>, which must be alive during the call.
        // Copy and clear happen under one lock, so an entry is handed over once and none is lost
        // between the two.
        case TestCmd::TakeOpList: {
            QMutexLocker lock(&m_opLock);
            *reinterpret_cast<QList<int> *>(quintptr(uP1)) = m_lOps;
            m_lOps.clear();
            return 0;
        }
        case TestCmd::LastParameterText:
            *reinterpret_cast<QString *>(quintptr(uP1)) = m_stParameter;
            return 0;
        case TestCmd::LastStateColors:
            *reinterpret_cast<QString *>(quintptr(uP1)) = m_stStateColors;
            return 0;
        case TestCmd::EmitCheckCall: {
            // The result comes back through a reference, so the host's slot has to be connected
            // directly. -99 remains when no slot answered. The frequency travels in thousandths:
            // 14074000 in uP2 becomes 14074.0.
            int iResult = -99;
            emit signalCheckCall(QString::fromUtf8(reinterpret_cast<const char *>(quintptr(uP1))),
                                 static_cast<double>(uP2) / 1000.0, uP3 != 0, iResult);
            return iResult;
        }
        case TestCmd::EmitText:
            // One signal goes out per UTF-16 unit, in text order, so a character beyond the 16-bit
            // range arrives as two.
            for (const QChar ch : QString::fromUtf8(reinterpret_cast<const char *>(quintptr(uP1))))
                emit signalCharReceived(ch);
            return 0;
        case TestCmd::EmitLogData:
            emit SignalOnLogQSOData(static_cast<qint32>(uP1),
                                    QString::fromUtf8(reinterpret_cast<const char *>(quintptr(uP2))),
                                    QString::fromUtf8(reinterpret_cast<const char *>(quintptr(uP3))));
            return 0;
        default:
            break;
        }
        note(TestOp::OnCommand);
        {
            // The lock is held for this append only. The base call below may come back into
            // overrides that call note(), and the mutex is not recursive. note() keeps OnCommand
            // out of the list; this entry takes its place and also tells which command came,
            // command 5 showing as 1005.
            QMutexLocker lock(&m_opLock);
            m_lOps.append(1000 + static_cast<int>(uCommand));
        }
        // The base goes first, and a non-zero result from it ends the command here; the cases
        // below see only commands it answered with 0.
        const qint64 iResult = CKovMode::onCommand(uCommand, uP1, uP2, uP3);
        if (iResult != 0)
            return iResult;
        switch (uCommand) {
        case KovModeCmd::RxFrequency:
            // The base stored the frequency; show it.
            m_bChanged = true;
            emit signalModeChanged(this);
            return 0;
        case KovModeCmd::TxFrequency:
            // Without force, so a locked transmit frequency stays as it is. The setter also adds
            // its own entry to the operation list.
            setTxFrequency(static_cast<double>(uP1), false);
            return 0;
        case KovModeCmd::CwPitch:
            m_iCwPitch = static_cast<qint32>(uP1);
            return 0;
        default:
            return 0;
        }
    }

    qint64 forwardCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override
    {
        note(TestOp::ForwardCommand);
        return CKovMode::forwardCommand(uCommand, uP1, uP2, uP3);
    }

    // Playback thread. One character per block, asked for alternately
    // through signalGetChar and signalGetData (a control mark met on the
    // latter stops the repeating CQ); the block starts with the marker and
    // repeats the character's code. Without a character the base sends
    // silence.
    int getTxSamples(short *pBuffer, int iCount) override
    {
        note(TestOp::GetTxSamples);
        QChar ch;
        // The counter's old value decides: block 0 asks through signalGetChar, block 1 through
        // pullTxChar, block 2 through signalGetChar again.
        if (m_iTxBlocks.fetchAndAddOrdered(1) % 2 == 0) {
            // The preset 0 survives when the host has no text and then reads as a null character,
            // which leads to silence below. CFakeTxView puts the code in both halves, so 'A'
            // arrives as 0x00410041 and the mask leaves 0x41.
            quint32 uNext = 0;
            emit signalGetChar(&uNext);
            ch = QChar(static_cast<ushort>(uNext & 0xffffu));
        } else {
            uint32_t uCommand = 0;
            pullTxChar(&ch, &uCommand);
            if (uCommand == 1)
                emit signalStopAutoCQ();
        }
        // Writing the marker needs room for at least one sample, so an empty block leaves here
        // too.
        if (ch.isNull() || iCount <= 0)
            return CKovMode::getTxSamples(pBuffer, iCount);
        m_iTxChars.fetchAndAddOrdered(1);
        // For 'A' and four samples the block is the marker, 65, 65, 65.
        pBuffer[0] = kTestTxMarker;
        for (int i = 1; i < iCount; ++i)
            pBuffer[i] = static_cast<short>(ch.unicode());
        return iCount;
    }

    // Every block: one character 'a'..'z' in turn and the first sample as
    // data; every tenth block also asks the host about a call.
    int processRxSamples(short *pBuffer, int iCount) override
    {
        note(TestOp::ProcessRxSamples);
        m_iRxSampleCount += iCount;
        emit signalCharReceived(QChar(QLatin1Char(static_cast<char>('a' + m_iBlocks % 26))));
        // The step through quint16 keeps a negative sample within 16 bits: -1 is sent as 65535,
        // not as 0xffffffff. Status 1 marks a sample, status 2 the answer to a call check.
        pushRxData(iCount > 0 ? static_cast<uint32_t>(static_cast<quint16>(pBuffer[0])) : 0u, 1);
        // The count goes up after the letter was chosen, so the first block gives 'a' and the
        // tenth 'j' together with the first call check.
        if (++m_iBlocks % 10 == 0) {
            // -1 stays when no host answers and is then pushed as 0xffffffff; CFakeRxView answers
            // 3 for this call.
            int iState = -1;
            emit signalCheckCall(QStringLiteral("DL1ABC"), 14074.0, false, iState);
            pushRxData(static_cast<uint32_t>(iState), 2);
        }
        return iCount;
    }

    void setTxSampleRate(double dRate) override
    {
        note(TestOp::SetTxSampleRate);
        m_dTxRate = dRate;
    }

    void setRxSampleRate(double dRate) override
    {
        note(TestOp::SetRxSampleRate);
        m_dRxRate = dRate;
    }

    void setTxFrequency(double dHz, bool bForce) override
    {
        note(TestOp::SetTxFrequency);
        // A refused change is still recorded as a call, but leaves the frequency and m_bChanged
        // alone.
        if (m_bTxLocked && !bForce)
            return;
        m_dTxFrequency = dHz;
        m_bChanged = true;
    }

    void setRxFrequency(double dHz, bool bForce) override
    {
        note(TestOp::SetRxFrequency);
        if (m_bRxLocked && !bForce)
            return;
        m_dRxFrequency = dHz;
        m_bChanged = true;
        // Sent last, so that a slot reading the mode finds the new frequency. CFakeRxView answers
        // by calling subModeName, which then replaces SetRxFrequency as the last operation; the
        // list holds both.
        emit signalModeChanged(this);
    }

    double txFrequency() override
    {
        note(TestOp::TxFrequency);
        return CKovMode::txFrequency();
    }

    double rxFrequency() override
    {
        note(TestOp::RxFrequency);
        return CKovMode::rxFrequency();
    }

    void setRxLocked(bool b) override
    {
        note(TestOp::SetRxLocked);
        CKovMode::setRxLocked(b);
    }

    void setTxLocked(bool b) override
    {
        note(TestOp::SetTxLocked);
        CKovMode::setTxLocked(b);
    }

    bool isRxLocked() override
    {
        note(TestOp::IsRxLocked);
        return CKovMode::isRxLocked();
    }

    bool isTxLocked() override
    {
        note(TestOp::IsTxLocked);
        return CKovMode::isTxLocked();
    }

    bool isRxTunable() override
    {
        note(TestOp::IsRxTunable);
        return CKovMode::isRxTunable();
    }

    void setScaleFactor(float) override { note(TestOp::SetScaleFactor); }

    float floatValue(int i) override
    {
        note(TestOp::FloatValue);
        // The result depends on the index, 3 giving 3.5, so a host can tell that its argument came
        // through.
        return static_cast<float>(i) + 0.5f;
    }

    double bandwidth() override
    {
        note(TestOp::Bandwidth);
        return 250.0;
    }

    double centerOffset() override
    {
        note(TestOp::CenterOffset);
        return 12.5;
    }

    void clearReceiver() override
    {
        note(TestOp::ClearReceiver);
        // The letters start again at 'a', and the next call check comes ten blocks from here. The
        // sample count is kept.
        m_iBlocks = 0;
    }

    void setShiftTxEnabled(bool b) override
    {
        note(TestOp::SetShiftTxEnabled);
        CKovMode::setShiftTxEnabled(b);
    }

    void setShiftTxOptimalAudioFq(double d) override
    {
        note(TestOp::SetShiftTxOptimalAudioFq);
        CKovMode::setShiftTxOptimalAudioFq(d);
    }

    void showSettingsDialog() override { note(TestOp::ShowSettingsDialog); }

    // The receive frequency travels twice: as a JSON number and as text
    // written and read with the C library, which follows the numeric locale.
    void loadSettings(const QJsonObject &jo) override
    {
        note(TestOp::LoadSettings);
        // The fields are set directly, so a lock does not stop loading and no change is signalled.
        // A missing txFrequency or an empty rxText keeps the present value, while a missing
        // rxLocked unlocks.
        if (jo.contains(QLatin1String("txFrequency")))
            m_dTxFrequency = jo.value(QLatin1String("txFrequency")).toDouble();
        const QByteArray baText = jo.value(QLatin1String("rxText")).toString().toLatin1();
        // strtod stops at the first character the locale does not accept: with a decimal comma in
        // force, "1500.50" reads as 1500.
        if (!baText.isEmpty())
            m_dRxFrequency = std::strtod(baText.constData(), nullptr);
        m_bRxLocked = jo.value(QLatin1String("rxLocked")).toBool();
    }

    void saveSettings(QJsonObject &jo) override
    {
        note(TestOp::SaveSettings);
        char acText[64];
        // 1500.5 becomes "1500.50", or "1500,50" under a locale with a decimal comma.
        std::snprintf(acText, sizeof acText, "%.2f", m_dRxFrequency);
        jo.insert(QLatin1String("txFrequency"), m_dTxFrequency);
        jo.insert(QLatin1String("rxText"), QString::fromLatin1(acText));
        jo.insert(QLatin1String("rxLocked"), m_bRxLocked);
    }

    void setStateColors(const QJsonObject &jo) override
    {
        note(TestOp::SetStateColors);
        m_stStateColors = QString::fromUtf8(QJsonDocument(jo).toJson(QJsonDocument::Compact));
    }

    void setParameter(QString stValue, int iKind) override
    {
        note(TestOp::SetParameter);
        m_iParameterKind = iKind;
        m_stParameter = stValue;
    }

    QString modeName() override
    {
        note(TestOp::ModeName);
        return QStringLiteral(TESTMODE_OBJECT_NAME);
    }

    QString subModeName() override
    {
        note(TestOp::SubModeName);
        // The literals are joined at compile time, so TESTMODE_OBJECT_NAME has to be a string
        // literal. The text lies in the plug-in's own data; a host that shows it after unloading
        // needs a copy, as CFakeRxView takes with hostOwnedCopy.
        return QStringLiteral(TESTMODE_OBJECT_NAME "-A");
    }

    QString description() override
    {
        note(TestOp::Description);
        return QStringLiteral("test mode");
    }

    bool cutZeroAsT() override
    {
        note(TestOp::CutZeroAsT);
        return true;
    }

    bool cutOneAsA() override
    {
        note(TestOp::CutOneAsA);
        return true;
    }

    bool cutNineAsN() override
    {
        note(TestOp::CutNineAsN);
        return true;
    }

    double wpm() override
    {
        note(TestOp::Wpm);
        return 25.0;
    }

    double cpm() override
    {
        note(TestOp::Cpm);
        return 125.0;
    }

    bool setWpm(double) override
    {
        // The speed is accepted but not kept; wpm() goes on answering 25.
        note(TestOp::SetWpm);
        return true;
    }

    bool setCpm(double) override
    {
        note(TestOp::SetCpm);
        return true;
    }

    bool optionFlag() override
    {
        note(TestOp::OptionFlag);
        return true;
    }

    void installControls(QMainWindow *pHost, bool bTx) override
    {
        note(TestOp::InstallControls);
        if (!pHost)
            return;
        // A reference to the member pointer, so that the label created below is stored there and
        // used again at the next installation.
        QWidget *&pWidget = bTx ? m_pTxControls : m_pRxControls;
        if (!pWidget) {
            pWidget = new QLabel(bTx ? QStringLiteral("tx") : QStringLiteral("rx"));
            pWidget->setObjectName(QStringLiteral(TESTMODE_OBJECT_NAME)
                                   + (bTx ? QStringLiteral("Tx") : QStringLiteral("Rx")));
        }
        pHost->statusBar()->addWidget(pWidget, 0);
        // removeWidget hides a widget, so one that is installed again has to be shown explicitly.
        pWidget->show();
    }

    void removeControls(QMainWindow *pHost, bool bTx) override
    {
        note(TestOp::RemoveControls);
        QWidget *pWidget = bTx ? m_pTxControls : m_pRxControls;
        if (pHost && pWidget) {
            pHost->statusBar()->removeWidget(pWidget);
            // removeWidget leaves the status bar as the parent. Without this the label would be
            // destroyed with the host's window while the mode still points to it.
            pWidget->setParent(nullptr);
        }
    }

    QWidget *rxControlWidget() override
    {
        note(TestOp::RxControlWidget);
        return CKovMode::rxControlWidget();
    }

    QWidget *txControlWidget() override
    {
        note(TestOp::TxControlWidget);
        return CKovMode::txControlWidget();
    }

    const char *handleTextCommand(const char *pText) override
    {
        note(TestOp::HandleTextCommand);
        return CKovMode::handleTextCommand(pText);
    }

    void setTxOn(bool bOn, bool bNotify) override
    {
        note(TestOp::SetTxOn);
        // Reset at switching on and off alike, so the RxSamples query counts from the last setTxOn
        // call.
        m_iRxSampleCount = 0;
        CKovMode::setTxOn(bOn, bNotify);
    }

    bool isTxOn() override
    {
        note(TestOp::IsTxOn);
        return CKovMode::isTxOn();
    }

signals:
    // Init connects this by signature text, so the parameter types have to stay in step with the
    // host's slotJTSetLogData.
    void SignalOnLogQSOData(qint32 DataType, QString Data, QString Info);

private:
    // Keeps the latest number for TakeLastOp and the history for TakeOpList. It takes m_opLock, so
    // it must not be called with that lock held.
    void note(int iOp)
    {
        m_iLastOp.storeRelease(iOp);
        // The sample paths run too often to list.
        if (iOp == TestOp::OnCommand || iOp == TestOp::GetTxSamples || iOp == TestOp::ProcessRxSamples)
            return;
        QMutexLocker lock(&m_opLock);
        m_lOps.append(iOp);
    }

    QAtomicInt m_iLastOp;
    // Guards m_lOps alone.
    QMutex m_opLock;
    QList<int> m_lOps;
    QString m_stParameter;
    // Counts only blocks that carried a character, while m_iTxBlocks counts the silent ones too.
    // Both are atomic because the playback thread raises them.
    QAtomicInt m_iTxChars;
    QAtomicInt m_iTxBlocks;
    qint32 m_iBlocks = 0;
    qint32 m_iCwPitch = 0;
    int m_iParameterKind = 0;
    QString m_stStateColors;
    double m_dRxRate = 0.0;
    double m_dTxRate = 0.0;
};

} // namespace

#ifndef TESTMODE_NO_INIT
KOVA_MODE_EXPORT CKovMode *Init(int, QObject *pHost, const char *)
{
    // The mode needs a host as its parent; without one the caller gets null, which CFakeRxView
    // treats as no mode bound.
    if (!pHost)
        return nullptr;
    auto *pMode = new CTestMode(pHost);
#ifdef TESTMODE_LOG_DATA
    if (rxViewHostServes(kRxViewLogDataConnection, pHost))
        rxViewConnect(kRxViewLogDataConnection, pMode, pHost);
#endif
    return pMode;
}
#endif

#ifndef TESTMODE_NO_DELETE
KOVA_MODE_EXPORT void Delete(CKovMode *pMode)
{
    // The destructor frees the control labels as well, so the host should have taken them out with
    // removeControls before.
    delete pMode;
}
#endif

#ifdef TESTMODE_NAME
KOVA_MODE_EXPORT const char *GetName()
{
    // The pointer leads into the plug-in's own data and is valid only while the library is loaded.
    return TESTMODE_NAME;
}
#endif

#include "testmode.moc"

/*
 * Keeps host and rig in step over the text command set. Host slots write commands, while pollRig
 * asks for frequencies, mode and VFO, and parseReply passes each record of the answer to
 * takeRecord, which signals only what differs from the last known value. Those remembered values
 * are shared by both directions and keep a change from bouncing back and forth. Opening and
 * closing are paired through m_bClosed.
 */
#include "catdrivers/framework/kenwoodrig.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"

CKenwoodTextRig::CKenwoodTextRig(const SKenwoodDialect &dialect, const QString &stInstanceName, quint16 uCwInPort,
                                 quint16 uCwOutPort)
    : CCatBase(stInstanceName, QString::fromLatin1(dialect.pszSettingsFile), nullptr, uCwInPort, uCwOutPort),
      m_dialect(dialect)
{
    // Neither 0 (VFO A) nor 1 (VFO B), so the first valid FT reply is reported and the first host
    // request is sent.
    m_iCurrentVfo = -1;
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CKenwoodTextRig::~CKenwoodTextRig()
{
    // Must run here, while this class's members still exist, since closing may still send a PTT
    // command chosen from the dialect.
    shutDown();
    m_mapModes.clear();
}

void CKenwoodTextRig::shutDown()
{
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    closeConnection();
}

bool CKenwoodTextRig::setupModes()
{
    if (m_dialect.bAnnouncesSetup)
        emit signalCatError(CAT_STATE_INIT);
    KenwoodCat::fillModeNames(m_mapModes);
    return true;
}

bool CKenwoodTextRig::openConnection()
{
    // Cleared before the ports are tried, so that closeConnection does its full work even after a
    // failed opening.
    m_bClosed = false;
    closePorts();
    openPorts();
    if (catPortError()) {
        emit signalCatError(CAT_STATE_PORT_ERROR);
        return false;
    }
    emit signalCatError(CAT_STATE_ON);
    m_pTimerPoll->start(kPollIntervalMs);
    return true;
}

void CKenwoodTextRig::closeConnection()
{
    // Closing twice (CatDisonnect, then the destructor) sends and reports
    // nothing the second time.
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_pTimerPoll->stop();
    // The release goes out through a port, so it has to come before closePorts; otherwise the rig
    // could stay transmitting.
    slotSetPttOff();
    closePorts();
    disconnectHost();
    emit signalCatError(CAT_STATE_OFF);
}

void CKenwoodTextRig::showSettingsDialog()
{
    runSettingsDialog();
}

bool CKenwoodTextRig::pollRig()
{
    // A poll too soon after a change could fetch the old value, which takeRecord would pass to the
    // host as news.
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kPollIntervalMs)
        return false;
    writeCat(QByteArray(KenwoodCat::kPoll));
    return !catPortError();
}

void CKenwoodTextRig::setFrequency(bool bVfoB, uint uHz)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    // With 0 as the last value nothing is sent: the host cannot set a frequency until takeRecord
    // has stored one read from the rig.
    if (uLast == 0 || uLast == uHz)
        return;
    restartChangeTime();
    writeCat(KenwoodCat::frequencyCommand(bVfoB ? KenwoodCat::kFqB : KenwoodCat::kFqA, uHz));
    // The radio's confirmation of this value is no news to the host.
    uLast = uHz;
    qCDebug(lcCatDriver) << "Set Vfo:" << uHz;
}

void CKenwoodTextRig::slotOnFqChanged_A(uint iFq)
{
    setFrequency(false, iFq);
}

void CKenwoodTextRig::slotOnFqChanged_B(uint iFq)
{
    setFrequency(true, iFq);
}

void CKenwoodTextRig::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // The exchange comes before the table: with the swap on, code 2 becomes 11 and goes out as
    // "MD7;". takeRecord undoes it in reverse order, digit 7 to 11 to 2.
    const int iDigit = KenwoodCat::modeDigit(KenwoodCat::exchangeCw(uCode, settings().bSWisLSB));
    if (iDigit < 0)
        return;
    // m_iCurrentMode is left alone, so the rig's next reply still reports the new mode, with the
    // code the table reads back.
    writeCat(QByteArray(KenwoodCat::kMode) + QByteArray::number(iDigit) + ';');
}

void CKenwoodTextRig::slotOnVfoIndexChanged(int iVFO)
{
    // 1 is VFO A and 2 VFO B; the base announces 0 while none was ever
    // requested, which selects nothing.
    if (iVFO != 1 && iVFO != 2)
        return;
    // The host counts from 1, m_iCurrentVfo and the FT command from 0: request 2 is sent as "FT1;"
    // and stored as 1.
    if (!hasPort(CAT_PORT_CAT) || iVFO == m_iCurrentVfo + 1)
        return;
    restartChangeTime();
    writeCat(QByteArray(KenwoodCat::kVfo) + (iVFO > 1 ? "1;" : "0;"));
    m_iCurrentVfo = iVFO - 1;
    qCDebug(lcCatDriver) << "Set curent Vfo:" << iVFO;
}

void CKenwoodTextRig::parseReply()
{
    // Checked before any record is taken, so complete records in an oversized buffer are dropped
    // along with the noise.
    if (m_bCatData.size() > KenwoodCat::kReplyBufferMax) {
        qCDebug(lcCatDriver) << "m_bCatData.size()>500";
        m_bCatData.clear();
        return;
    }
    KenwoodCat::takeRecords(m_bCatData,
                            [this](const KenwoodCat::SRecord &r) { takeRecord(r.stName, r.iValue, r.stText); });
}

void CKenwoodTextRig::takeRecord(const QString &stName, int iValue, const QString &stText)
{
    if (stName == QLatin1String(KenwoodCat::kFqA) || stName == QLatin1String(KenwoodCat::kFqB)) {
        const bool bVfoB = stName == QLatin1String(KenwoodCat::kFqB);
        quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
        // 0 also stands for digits that did not fit the number, so it is never taken as a
        // frequency.
        if (iValue == 0 || quint32(iValue) == uLast)
            return;
        // Stored before the signal, so a host that answers by setting the same frequency is
        // stopped in setFrequency and no command returns to the rig.
        uLast = quint32(iValue);
        restartChangeTime();
        if (bVfoB)
            emit signalFqChanged_B(uLast);
        else
            emit signalFqChanged_A(uLast);
    } else if (stName == QLatin1String(KenwoodCat::kVfo)) {
        if ((iValue == 0 || iValue == 1) && iValue != m_iCurrentVfo) {
            m_iCurrentVfo = iValue;
            emit signalVfoIndexChanged(iValue + 1);
        }
    } else if (stName == QLatin1String(KenwoodCat::kMode)) {
        const int iCode = KenwoodCat::modeFromDigit(iValue);
        if (iCode < 0)
            return;
        const quint32 uCode = KenwoodCat::exchangeCw(quint32(iCode), settings().bSWisLSB);
        // Compares the code after the exchange, so switching bSWisLSB while the rig stays in CW is
        // reported as a mode change.
        if (qint32(uCode) == m_iCurrentMode)
            return;
        m_iCurrentMode = qint32(uCode);
        restartChangeTime();
        emit signalModeChanged(uCode, m_mapModes.value(uCode));
    } else {
        qCDebug(lcCatDriver).noquote() << "===>"
                                       << "unsupported:" << stText;
    }
}

QByteArray CKenwoodTextRig::pttOnCommand(int iModelId) const
{
    // The first entry for the model wins; models without one use the common "TX;". Switching off
    // has no such table.
    for (int i = 0; i < m_dialect.iPttOnCount; ++i) {
        if (m_dialect.pPttOn[i].iModelId == iModelId)
            return QByteArray(m_dialect.pPttOn[i].pszCommand);
    }
    return QByteArray(KenwoodCat::kPttOn);
}

void CKenwoodTextRig::sendPttCommand(bool bOn)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    writeCat(bOn ? pttOnCommand(settings().imodelID) : QByteArray(KenwoodCat::kPttOff));
}

void CKenwoodTextRig::setPtt(bool bOn)
{
    // The setting is read at each call, so on and off take the same path only while it stays
    // unchanged between them.
    if (isPttViaCat()) {
        sendPttCommand(bOn);
        qCDebug(lcCatDriver) << (bOn ? "set ON Ptt via CAT" : "set OFF Ptt via CAT");
        return;
    }
    setPttLine(bOn);
}

void CKenwoodTextRig::slotSetPttOn()
{
    setPtt(true);
}

void CKenwoodTextRig::slotSetPttOff()
{
    setPtt(false);
}

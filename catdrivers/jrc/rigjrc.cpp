/*
 * Sends the host's frequency, mode and PTT requests to the radio as frames, and passes the
 * frequency in the radio's status records back as a signal. The model id is read from the settings
 * at each poll, frequency request and reply, and picks the frame form. Frequency requests and
 * newly read frequencies restart one change clock, and a poll is skipped until a full poll
 * interval has passed on it.
 */
#include "catdrivers/jrc/rigjrc.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"
#include "catdrivers/jrc/jrcmodels.h"

namespace {

constexpr char kSettingsFile[] = "RigJrc.json";

} // namespace

CRigJrc::CRigJrc(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CCatBase(stInstanceName, QString::fromLatin1(kSettingsFile), nullptr, uCwInPort, uCwOutPort)
{
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CRigJrc::~CRigJrc()
{
    qCDebug(lcCatDriver) << "~CRigJrc()";
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    // Called here because the PTT-off callback needs this class's setPtt(), which a virtual call
    // no longer reaches once the base destructor runs.
    closeConnection();
    m_mapModes.clear();
}

const CCatModelTable &CRigJrc::modelTable() const
{
    return jrcModels();
}

bool CRigJrc::setupModes()
{
    emit signalCatError(CAT_STATE_INIT);
    // The same names as the text command set's drivers report.
    KenwoodCat::fillModeNames(m_mapModes);
    return true;
}

bool CRigJrc::openConnection()
{
    return openPortsAndPoll(kPollIntervalMs);
}

void CRigJrc::closeConnection()
{
    closePortsOnce([this] { slotSetPttOff(); });
}

void CRigJrc::showSettingsDialog()
{
    runSettingsDialog();
}

bool CRigJrc::pollRig()
{
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kPollIntervalMs)
        return false;
    writeCat(Jrc::pollFrame(Jrc::form(settings().imodelID)));
    return true;
}

void CRigJrc::slotOnFqChanged_A(uint iFq)
{
    if (!hasPort(CAT_PORT_CAT) || iFq == 0)
        return;
    const Jrc::SForm &f = Jrc::form(settings().imodelID);
    restartChangeTime();
    writeCat(Jrc::frequencyFrame(f, iFq));
    // What the eight digits do not hold.
    qCDebug(lcCatDriver) << "Set Vfo:" << iFq / (f.uHzPerUnit * 100000000u);
}

void CRigJrc::slotOnFqChanged_B(uint)
{
    // The radio's VFO B is not set.
}

void CRigJrc::slotOnVfoIndexChanged(int)
{
    // The radio has no VFO select command.
}

void CRigJrc::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    const quint32 uWire = KenwoodCat::exchangeCw(uCode, settings().bSWisLSB);
    m_iCurrentMode = qint32(uWire);
    writeCat(Jrc::modeFrame(uWire));
}

void CRigJrc::parseReply()
{
    // An unfinished record stays in the buffer, so this limit bounds its growth; everything
    // collected is dropped, whole records included.
    if (m_bCatData.size() > kReplyBufferMax) {
        qCDebug(lcCatDriver) << "m_bCatData.size()>500";
        m_bCatData.clear();
        return;
    }
    Jrc::takeRecords(m_bCatData, Jrc::form(settings().imodelID), [this](quint32 uHz) {
        // A host request does not touch this value, so the first record showing the requested
        // frequency is still reported. Eight digits of 10 Hz reach 999999990 at most, so no record
        // equals the start value.
        if (uHz == m_uLastReported)
            return;
        m_uLastReported = uHz;
        m_uLastFqA = uHz;
        restartChangeTime();
        emit signalFqChanged_A(uHz);
    });
}

void CRigJrc::setPtt(bool bOn)
{
    setPttByCommandOrLine(bOn, Jrc::pttFrame(bOn));
}

void CRigJrc::slotSetPttOn()
{
    setPtt(true);
}

void CRigJrc::slotSetPttOff()
{
    setPtt(false);
}

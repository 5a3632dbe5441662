/*
 * Translates between the host's requests and the Ten-Tec byte frames, with the model row for the
 * id in the settings choosing the frame variants. Requests and replies share the last frequency of
 * each VFO and the current mode: a request stores its value there, and a reply is signalled only
 * when it differs. That keeps the radio's echo of a request from coming back to the host as a
 * change. The mode names must be filled by setupModes() before replies can be reported with a
 * name.
 */
#include "catdrivers/tentec/rigtentec.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"
#include "catdrivers/tentec/tentecmodels.h"

namespace {

constexpr char kSettingsFile[] = "RigTenTec.json";

} // namespace

CRigTenTec::CRigTenTec(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CCatBase(stInstanceName, QString::fromLatin1(kSettingsFile), nullptr, uCwInPort, uCwOutPort)
{
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CRigTenTec::~CRigTenTec()
{
    qCDebug(lcCatDriver) << "~CRigTenTec()";
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    // Done here, while the PTT-off callback can still reach this class's setPtt() and its model
    // lookup.
    closeConnection();
    m_mapModes.clear();
}

const CCatModelTable &CRigTenTec::modelTable() const
{
    return tentecModels();
}

bool CRigTenTec::setupModes()
{
    emit signalCatError(CAT_STATE_INIT);
    // The same names as the text command set's drivers report.
    KenwoodCat::fillModeNames(m_mapModes);
    return true;
}

bool CRigTenTec::openConnection()
{
    return openPortsAndPoll(kPollIntervalMs);
}

void CRigTenTec::closeConnection()
{
    closePortsOnce([this] { slotSetPttOff(); });
}

void CRigTenTec::showSettingsDialog()
{
    runSettingsDialog();
}

bool CRigTenTec::pollRig()
{
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kPollIntervalMs)
        return false;
    if (const TenTec::SModel *pModel = TenTec::model(settings().imodelID))
        writeCat(TenTec::pollFrame(*pModel));
    // Also true for an id without a model row, although nothing was written then.
    return true;
}

void CRigTenTec::setFrequency(bool bVfoB, uint uHz)
{
    if (!hasPort(CAT_PORT_CAT) || uHz == 0)
        return;
    // A reference, so the store at the end updates the chosen VFO's own field.
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    // VFO B is set only once the radio has told its value.
    if ((bVfoB && uLast == 0) || uLast == uHz)
        return;
    if (TenTec::model(settings().imodelID)) {
        // Holds back the next poll for an interval after the new frequency is sent.
        restartChangeTime();
        writeCat(TenTec::frequencyFrame(bVfoB, uHz));
    }
    // Stored even when no frame was sent. Asking for the same value again then sends nothing, and
    // a reply carrying it is not signalled.
    uLast = uHz;
    if (!bVfoB)
        qCDebug(lcCatDriver) << "Set Vfo A:" << uHz;
}

void CRigTenTec::slotOnFqChanged_A(uint iFq)
{
    setFrequency(false, iFq);
}

void CRigTenTec::slotOnFqChanged_B(uint iFq)
{
    setFrequency(true, iFq);
}

void CRigTenTec::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // Stored before the exchange, because parseReply() compares in the host's codes.
    m_iCurrentMode = qint32(uCode);
    const SCatDriverSettings s = settings();
    const TenTec::SModel *pModel = TenTec::model(s.imodelID);
    if (!pModel)
        return;
    restartChangeTime();
    for (const QByteArray &baFrame : TenTec::modeFrames(*pModel, KenwoodCat::exchangeCw(uCode, s.bSWisLSB)))
        writeCat(baFrame);
}

void CRigTenTec::slotOnVfoIndexChanged(int)
{
    // The radio has no VFO select command.
}

void CRigTenTec::parseReply()
{
    if (m_bCatData.size() > kReplyBufferMax) {
        qCDebug(lcCatDriver) << "m_bCatData.size()>500";
        m_bCatData.clear();
        return;
    }
    const SCatDriverSettings s = settings();
    // Ids below 2 are not parsed; their bytes stay until the size check above drops them. An id
    // above 7 has no row and is read in the "M c x" form.
    if (s.imodelID < 2)
        return;
    const TenTec::SModel *pModel = TenTec::model(s.imodelID);
    const bool bOrion = pModel && pModel->bOrionFrames;
    TenTec::takeReplies(m_bCatData, bOrion, [this, &s, bOrion](const TenTec::SReply &r) {
        if (r.eKind == TenTec::SReply::MODE) {
            const int iCode = TenTec::modeFromByte(bOrion, r.uCodeByte);
            if (iCode < 0)
                return;
            // Exchanging a second time restores the host's code: with the option on, a CW request
            // goes out as CW-R, is read back as CW-R, becomes CW here and matches the stored mode.
            const quint32 uCode = KenwoodCat::exchangeCw(quint32(iCode), s.bSWisLSB);
            if (qint32(uCode) == m_iCurrentMode)
                return;
            m_iCurrentMode = qint32(uCode);
            qCDebug(lcCatDriver).noquote() << "Mode changed:" << m_mapModes.value(uCode) << "; ID=" << uCode;
            emit signalModeChanged(uCode, m_mapModes.value(uCode));
            return;
        }
        const bool bVfoB = r.eKind == TenTec::SReply::FREQUENCY_B;
        quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
        if (r.uHz == 0 || r.uHz == uLast)
            return;
        // The radio sends its frequency as a plain 32-bit number; noise can
        // make any of them.
        QByteArray baValue(4, '\0');
        // Rebuilds the bytes most significant first: 14100000 Hz gives 00 D7 26 20.
        for (int i = 0; i < 4; ++i)
            baValue[i] = char(r.uHz >> (24 - 8 * i));
        // A rejected value leaves the stored frequency alone, so a later good reply is still
        // compared with the last accepted one.
        if (!plausibleFrequency(r.uHz, baValue))
            return;
        uLast = r.uHz;
        if (bVfoB)
            emit signalFqChanged_B(uLast);
        else
            emit signalFqChanged_A(uLast);
    });
}

void CRigTenTec::setPtt(bool bOn)
{
    const TenTec::SModel *pModel = TenTec::model(settings().imodelID);
    // An id without a row passes an empty command, just as a model without a PTT command does.
    setPttByCommandOrLine(bOn, pModel ? TenTec::pttFrame(*pModel, bOn) : QByteArray());
}

void CRigTenTec::slotSetPttOn()
{
    setPtt(true);
}

void CRigTenTec::slotSetPttOff()
{
    setPtt(false);
}

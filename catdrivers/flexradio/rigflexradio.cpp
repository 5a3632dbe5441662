/*
 * Translates between the host's frequency, mode, VFO and PTT requests and the text commands of a
 * FlexRadio radio. The model id picks one SFlexCommandSet, whose strings serve the poll, the set
 * commands and the recognition of replies. Replies run from parseReply() to takeRecord(), which
 * stores a changed value before it signals the host. The change slots compare requests with the
 * same stored values, so an echo of a reported value ends there. Frequency changes also restart
 * the change time that holds back pollRig().
 */
#include "catdrivers/flexradio/rigflexradio.h"

#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"

namespace {

constexpr char kSettingsFile[] = "RigFlexRadio.json";

// One command set. Kind of a reply = position of its name in pszReplies:
// 0 frequency A, 1 frequency B, 2 VFO, 3 and 4 mode.
struct SFlexCommandSet
{
    const char *pszPoll; // all queries, one write
    const char *pszFqA;
    const char *pszFqB;
    const char *pszModeVfoA; // mode command while VFO A is current
    const char *pszModeVfoB;
    int iModeDigits;
    const char *pszVfo;
    const char *pszPttOn;
    const char *pszPttOff;
    const char *pszReplies[5];
};

// The Kenwood-style set of the framework, as the FlexRadio radios take it.
constexpr SFlexCommandSet kKenwoodSet {
    KenwoodCat::kPoll,   KenwoodCat::kFqA,
    KenwoodCat::kFqB,    KenwoodCat::kMode,
    KenwoodCat::kMode,   1,
    KenwoodCat::kVfo,    KenwoodCat::kPttOn,
    KenwoodCat::kPttOff, {KenwoodCat::kFqA, KenwoodCat::kFqB, KenwoodCat::kVfo, KenwoodCat::kMode, nullptr},
};
// Each VFO has its own mode command here, so the poll asks for both. The reply names must keep the
// order of EReplyKind.
constexpr SFlexCommandSet kZzSet {
    "ZZFA;ZZFB;ZZMD;ZZME;ZZSW;",
    "ZZFA",
    "ZZFB",
    "ZZMD",
    "ZZME",
    2,
    "ZZSW",
    "ZZTX1;",
    "ZZTX0;",
    {"ZZFA", "ZZFB", "ZZSW", "ZZMD", "ZZME"},
};

// These values are indexes into pszReplies; reordering one without the other sends replies to the
// wrong case.
enum EReplyKind { REPLY_FQ_A = 0, REPLY_FQ_B = 1, REPLY_VFO = 2, REPLY_MODE = 3, REPLY_MODE_B = 4 };

bool isZzModel(int iModel)
{
    return iModel >= 1 && iModel <= 4;
}

// The command set of a model; none outside 0 to 4.
const SFlexCommandSet *commandSet(int iModel)
{
    if (iModel == 0)
        return &kKenwoodSet;
    if (isZzModel(iModel))
        return &kZzSet;
    return nullptr;
}

// CAT mode code -> the ZZ mode code. Codes absent here send nothing.
struct SModeOut
{
    quint32 uCode;
    int iZz;
};
// Several CAT codes share one ZZ code (2, 12 and 13 all give 4), so this table cannot be read
// backwards; kZzModesIn picks one CAT code for each.
constexpr SModeOut kZzModesOut[] = {
    {0, 1}, {20, 1}, {21, 1}, {1, 0}, {22, 0}, {23, 0}, {2, 4}, {12, 4}, {13, 4}, {11, 3}, {14, 3}, {15, 3},
    {3, 6}, {16, 6}, {17, 6}, {4, 5}, {19, 5}, {5, 9},  {7, 9}, {9, 9},  {24, 9}, {6, 7},  {8, 7},  {10, 7},
};

// The ZZ mode code -> CAT mode code. Values absent here are ignored.
struct SModeIn
{
    int iZz;
    quint32 uCode;
};
constexpr SModeIn kZzModesIn[] = {
    {0, 1}, {1, 0}, {3, 11}, {4, 2}, {5, 4}, {6, 3}, {7, 6}, {9, 5},
};

int zzModeOut(quint32 uCode)
{
    for (const SModeOut &m : kZzModesOut) {
        if (m.uCode == uCode)
            return m.iZz;
    }
    // The "not found" value is negative because 0 is a valid code in both directions.
    return -1;
}

int zzModeIn(int iZz)
{
    for (const SModeIn &m : kZzModesIn) {
        if (m.iZz == iZz)
            return int(m.uCode);
    }
    return -1;
}

} // namespace

CRigFlexRadio::CRigFlexRadio(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CCatBase(stInstanceName, QString::fromLatin1(kSettingsFile), nullptr, uCwInPort, uCwOutPort)
{
    // slotAutoHid() calls the virtual pollRig(), so the base's timer drives this driver's poll.
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CRigFlexRadio::~CRigFlexRadio()
{
    qCDebug(lcCatDriver) << "~CRigFlexRadio()";
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    // Called here and not left to the base destructor, where this class's PTT command could no
    // longer be sent. After an earlier close it returns at once.
    closeConnection();
    m_mapModes.clear();
}

const CCatModelTable &CRigFlexRadio::modelTable() const
{
    return flexRadioModels();
}

int CRigFlexRadio::modelIdNow() const
{
    std::lock_guard<std::mutex> lock(m_mutexSettings);
    return m_settings.imodelID;
}

bool CRigFlexRadio::setupModes()
{
    emit signalCatError(CAT_STATE_INIT);
    {
        std::lock_guard<std::mutex> lock(m_mutexSettings);
        // A negative id has no command set, so commands would be dropped; 0 selects the
        // Kenwood-style set.
        if (m_settings.imodelID < 0)
            m_settings.imodelID = 0;
    }
    KenwoodCat::fillModeNames(m_mapModes);
    return true;
}

bool CRigFlexRadio::openConnection()
{
    m_bClosed = false;
    // A repeated open starts from no ports at all; this also stops a pending search for a lost CAT
    // port.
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

void CRigFlexRadio::closeConnection()
{
    // Closing twice (CatDisonnect, then the destructor) reports "off" once.
    if (m_bClosed)
        return;
    m_pTimerPoll->stop();
    // PTT is released while the port can still carry the command or the line change. The state
    // signal comes last and survives disconnectHost().
    slotSetPttOff();
    disconnectHost();
    closePorts();
    emit signalCatError(CAT_STATE_OFF);
    m_bClosed = true;
}

void CRigFlexRadio::showSettingsDialog()
{
    runSettingsDialog();
}

bool CRigFlexRadio::pollRig()
{
    // After a change the poll waits one interval, so that the radio is not asked at once for a
    // value that is just being set.
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kPollIntervalMs)
        return false;
    if (const SFlexCommandSet *pSet = commandSet(modelIdNow()))
        writeCat(QByteArray(pSet->pszPoll));
    return !catPortError();
}

void CRigFlexRadio::setFrequency(bool bVfoB, uint uHz)
{
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    // While the stored frequency is 0 the radio has not reported one, and requests are dropped;
    // the first nonzero reply in takeRecord() opens the way. An equal value is the host's echo or
    // a repeat.
    if (uLast == 0 || uLast == uHz)
        return;
    if (!hasPort(CAT_PORT_CAT))
        return;
    if (const SFlexCommandSet *pSet = commandSet(modelIdNow())) {
        restartChangeTime();
        writeCat(QByteArray(bVfoB ? pSet->pszFqB : pSet->pszFqA) + KenwoodCat::frequencyDigits(uHz) + ';');
    }
    uLast = uHz;
    qCDebug(lcCatDriver) << "Set Vfo:" << uHz;
}

void CRigFlexRadio::slotOnFqChanged_A(uint uHz)
{
    setFrequency(false, uHz);
}

void CRigFlexRadio::slotOnFqChanged_B(uint uHz)
{
    setFrequency(true, uHz);
}

void CRigFlexRadio::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // Compared and stored as the host names it; only the wire sees the
    // exchanged code.
    if (qint32(uCode) == m_iCurrentMode)
        return;
    // Stored before the radio's code is looked up, so a mode without one also counts as current,
    // and repeating it sends nothing.
    m_iCurrentMode = qint32(uCode);
    const bool bSwap = settings().bSWisLSB;
    const quint32 uRig = KenwoodCat::exchangeCw(uCode, bSwap);

    const int iModel = modelIdNow();
    const SFlexCommandSet *pSet = commandSet(iModel);
    if (!pSet)
        return;
    const int iRigCode = isZzModel(iModel) ? zzModeOut(uRig) : KenwoodCat::modeDigit(uRig);
    if (iRigCode < 0)
        return;
    // An index below 1, so also a negative one, is treated as VFO A.
    const char *pszPrefix = m_iCurrentVfo < 1 ? pSet->pszModeVfoA : pSet->pszModeVfoB;
    // The number is padded to the set's width: CAT code 2 on a ZZ model with VFO A current is ZZ
    // code 4 and goes out as "ZZMD04;".
    writeCat(QByteArray(pszPrefix) + QByteArray::number(iRigCode).rightJustified(pSet->iModeDigits, '0') + ';');
}

void CRigFlexRadio::slotOnVfoIndexChanged(int iVfo)
{
    // 1 is VFO A and 2 VFO B; the base announces 0 while none was ever
    // requested, which selects nothing.
    if (iVfo != 1 && iVfo != 2)
        return;
    // The host counts VFOs from 1, m_iCurrentVfo and the radio from 0: a request for 2 sends
    // "ZZSW1;" on a ZZ model and stores 1.
    if (iVfo == m_iCurrentVfo + 1)
        return;
    qCDebug(lcCatDriver) << "Set curent Vfo:" << iVfo;
    if (!hasPort(CAT_PORT_CAT))
        return;
    if (const SFlexCommandSet *pSet = commandSet(modelIdNow())) {
        restartChangeTime();
        writeCat(QByteArray(pSet->pszVfo) + (iVfo > 1 ? "1;" : "0;"));
    }
    m_iCurrentVfo = iVfo - 1;
}

void CRigFlexRadio::parseReply()
{
    // Bounds the buffer when bytes arrive that never form a record; a partial reply held in it is
    // lost with the rest.
    if (m_bCatData.size() > kReplyBufferMax) {
        qCDebug(lcCatDriver) << "m_bCatData.size()>500";
        m_bCatData.clear();
        return;
    }
    const int iModel = modelIdNow();
    const SFlexCommandSet &names = isZzModel(iModel) ? kZzSet : kKenwoodSet;
    KenwoodCat::takeRecords(m_bCatData, [&](const KenwoodCat::SRecord &r) {
        int iKind = -1;
        for (int i = 0; i < 5; ++i) {
            // The Kenwood-style set has no fifth name, hence the null test. A record that matches
            // no name keeps kind -1 and is only logged by takeRecord().
            if (names.pszReplies[i] && r.stName == QLatin1String(names.pszReplies[i]))
                iKind = i;
        }
        takeRecord(iModel, iKind, r.iValue, r.stText);
    });
}

void CRigFlexRadio::takeRecord(int iModel, int iKind, int iValue, const QString &stText)
{
    switch (iKind) {
    case REPLY_FQ_A:
    case REPLY_FQ_B: {
        quint32 &uLast = iKind == REPLY_FQ_A ? m_uLastFqA : m_uLastFqB;
        if (iValue != 0 && quint32(iValue) != uLast) {
            // Stored before the signal goes out: if the host answers with the same frequency,
            // setFrequency() finds it unchanged and sends nothing back.
            uLast = quint32(iValue);
            restartChangeTime();
            if (iKind == REPLY_FQ_A)
                emit signalFqChanged_A(uLast);
            else
                emit signalFqChanged_B(uLast);
        }
        break;
    }
    case REPLY_VFO:
        if (iValue != m_iCurrentVfo && (iValue == 0 || iValue == 1)) {
            m_iCurrentVfo = iValue;
            emit signalVfoIndexChanged(iValue + 1);
        }
        break;
    case REPLY_MODE:
    case REPLY_MODE_B: {
        int iFound = -1;
        if (isZzModel(iModel)) {
            // Both VFOs' modes arrive with each poll, but only the current VFO's may become the
            // current mode; otherwise the two replies would overwrite each other in turn.
            const bool bOwnVfo = iKind == REPLY_MODE ? m_iCurrentVfo <= 0 : m_iCurrentVfo > 0;
            if (bOwnVfo)
                iFound = zzModeIn(iValue);
        } else if (iModel == 0) {
            iFound = KenwoodCat::modeFromDigit(iValue);
        }
        if (iFound < 0)
            break;
        // The radio's code is exchanged back into the host's domain before the comparison, as
        // m_iCurrentMode holds the host's code.
        const quint32 uCode = KenwoodCat::exchangeCw(quint32(iFound), settings().bSWisLSB);
        if (qint32(uCode) != m_iCurrentMode) {
            m_iCurrentMode = qint32(uCode);
            restartChangeTime();
            emit signalModeChanged(uCode, m_mapModes.value(uCode));
        }
        break;
    }
    default:
        qCDebug(lcCatDriver).noquote() << "===>"
                                       << "unsupported:" << stText;
        break;
    }
}

void CRigFlexRadio::sendPttCommand(bool bOn)
{
    if (const SFlexCommandSet *pSet = commandSet(modelIdNow()))
        writeCat(QByteArray(bOn ? pSet->pszPttOn : pSet->pszPttOff));
}

void CRigFlexRadio::setPtt(bool bOn)
{
    // PTT by CAT needs a CAT port; without one the request falls through to the port lines, unlike
    // the base's setPttByCommandOrLine().
    if (isPttViaCat() && hasPort(CAT_PORT_CAT)) {
        sendPttCommand(bOn);
        qCDebug(lcCatDriver) << (bOn ? "set ON Ptt via CAT" : "set OFF Ptt via CAT");
        return;
    }
    setPttLine(bOn);
}

void CRigFlexRadio::slotSetPttOn()
{
    setPtt(true);
}

void CRigFlexRadio::slotSetPttOff()
{
    setPtt(false);
}

void CRigFlexRadio::slotSendCatCommand(QString _stCmd, bool _basHex)
{
    // Raw commands are dropped for a model id without a command set, as the driver's own commands
    // are.
    if (!hasPort(CAT_PORT_CAT) || commandSet(modelIdNow()) == nullptr)
        return;
    const QByteArray baCmd = KenwoodCat::rawCommand(_stCmd, _basHex);
    if (!baCmd.isEmpty())
        writeCat(baCmd);
}

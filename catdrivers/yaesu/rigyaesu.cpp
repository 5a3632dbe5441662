/*
 * Turns host requests into Yaesu CAT commands and the radio's replies into host signals, with the
 * model's profile choosing the format at each step. pollRig() sends the requests; onReadyRead()
 * collects the answers and parseReply() hands them to parseText() or parseRecord(), whose results
 * go through report(). The last known frequencies, mode and VFO are shared by both directions: a
 * request stores its value before the radio echoes it, and report() signals only what differs.
 * Frequency requests therefore depend on an earlier read-back of that VFO.
 */
#include "catdrivers/yaesu/rigyaesu.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/kenwoodcommands.h"

#include <cstdlib>

using namespace YaesuCat;

namespace {

// Four parameter bytes, then the opcode. The length is given explicitly because the parameters are
// often zero.
QByteArray frame(quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 uOpcode)
{
    const char a[5] = {char(b0), char(b1), char(b2), char(b3), char(uOpcode)};
    return QByteArray(a, 5);
}

// value * num / den, rounded half away from zero.
qint64 scaled(qint64 iValue, int iNum, int iDen)
{
    // Rounding works on the magnitude because integer division truncates toward zero. With 5/8, 12
    // gives (60 + 4) / 8 = 8, and -12 gives -8.
    const qint64 iAbs = std::llabs(iValue) * iNum;
    const qint64 iRounded = (iAbs + iDen / 2) / iDen;
    return iValue < 0 ? -iRounded : iRounded;
}

// QByteArray yields char, which may be signed; without the cast a byte of 0x80 or more could turn
// negative and spoil the shifts and sums built from it.
quint8 at(const QByteArray &ba, int i)
{
    return quint8(ba.at(i));
}

// The raw number of a frequency field, before its scale.
qint64 fieldValue(const QByteArray &ba, const SFqField &field)
{
    const int p = field.iPos;
    switch (field.eCoding) {
    case FqBytes24:
        return (qint64(at(ba, p)) << 16) | (qint64(at(ba, p + 1)) << 8) | at(ba, p + 2);
    case FqBytes32:
        return qint64(CatBcd::fourBytesBigEndian(at(ba, p), at(ba, p + 1), at(ba, p + 2), at(ba, p + 3)));
    case FqBcdLsb:
        return qint64(CatBcd::decodeLsbFirst(ba, p, 4));
    case FqBcdMsb:
        return qint64(CatBcd::decodeMsbFirst(ba, p, 4));
    // Neither coding has bytes of its own to read; parseRecord() fills in the FqAsA case from VFO
    // A.
    case FqNone:
    case FqAsA:
        break;
    }
    return 0;
}

// A binary reply answers one poll. Bytes still waiting when the next poll
// goes out, after this long without a byte, belong to no reply (a stray
// byte, a truncated record); kept, they would shift every later record.
constexpr qint64 kReplyGapMs = 100;

// Whether the record's BCD frequency fields hold decimal digits only.
bool bcdFieldsValid(const QByteArray &ba, const SRecordLayout &rec)
{
    // Fields of plain binary coding are passed over, since every byte value is legal in them.
    for (const SFqField *pField : {&rec.fqA, &rec.fqB}) {
        if ((pField->eCoding == FqBcdLsb || pField->eCoding == FqBcdMsb) && !CatBcd::isBcd(ba, pField->iPos, 4))
            return false;
    }
    return true;
}

// The text poll's requests in turn; the VFO request is "VS;" on radios
// that read the VFO that way.
const char *const kTextPoll[] = {"FA;", "FB;", nullptr, "MD0;"};

} // namespace

CRigYaesu::CRigYaesu(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CCatBase(stInstanceName, QStringLiteral("RigYaesu.json"), nullptr, uCwInPort, uCwOutPort)
{
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CRigYaesu::~CRigYaesu()
{
    qCDebug(lcCatDriver) << "~CRigYaesu()";
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    closeConnection();
    m_mapModes.clear();
}

const CCatModelTable &CRigYaesu::modelTable() const
{
    return yaesuModels();
}

const SProfile &CRigYaesu::currentProfile() const
{
    // Looked up on each call, not cached, so a changed model id takes effect with the next command
    // or reply.
    return profile(settings().imodelID);
}

bool CRigYaesu::setupModes()
{
    emit signalCatError(CAT_STATE_INIT);
    {
        std::lock_guard<std::mutex> lock(m_mutexSettings);
        if (m_settings.imodelID < 0)
            m_settings.imodelID = 1;
    }
    const SModeNames &names = *currentProfile().pNames;
    for (int i = 0; i < names.iCount; ++i)
        m_mapModes.insert(int(names.pCodes[i]), catModeName(names.pCodes[i]));
    return true;
}

bool CRigYaesu::openConnection()
{
    // Cleared before the ports are tried, so closeConnection() does its full work even after a
    // failed open.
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

void CRigYaesu::closeConnection()
{
    // Closing twice (CatDisonnect, then the destructor) sends and reports
    // nothing the second time.
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_pTimerPoll->stop();
    // PTT is released while the ports are still open; after closePorts() the command could no
    // longer reach the radio. The timer is stopped first, so no further timed poll starts.
    slotSetPttOff();
    closePorts();
    disconnectHost();
    emit signalCatError(CAT_STATE_OFF);
}

void CRigYaesu::showSettingsDialog()
{
    runSettingsDialog();
}

bool CRigYaesu::pollRig()
{
    // A recent change holds the poll back, so that the radio has time to take a new setting before
    // its old value could be read and reported.
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kPollIntervalMs)
        return false;
    const SProfile &p = currentProfile();
    // Text replies are exempt: parseText() finds its records by tag and semicolon, so leftover
    // bytes do not shift them.
    if (p.ePoll != PollText && p.ePoll != PollNone && !m_bCatData.isEmpty()
        && clockMs() - m_iLastArrivalMs >= kReplyGapMs) {
        dropBadFrame("left over from the last reply", m_bCatData);
        m_bCatData.clear();
    }
    switch (p.ePoll) {
    case PollNone:
        return true;
    case PollQ1:
        writeCat(frame(0, 0, 0, 0, 0x10));
        break;
    case PollQ2:
        writeCat(frame(0, 0, 0, 0, 0xFA) + frame(0, 0, 0, 2, 0x10));
        break;
    case PollQ3:
        writeCat(frame(0, 0, 0, 0, 0x03));
        break;
    case PollText: {
        QByteArray ba;
        // Each call sends one request, so a full round takes four polls. Step 2 must be handled
        // here because its entry in kTextPoll is null; step 3 asks for the second receiver's mode
        // only while VFO B is current.
        if (m_iPollStep == 2)
            ba = p.bVsForVfo ? "VS;" : "FT;";
        else if (m_iPollStep == 3 && p.bSubReceiver && m_iCurrentVfo >= 1)
            ba = "MD1;";
        else
            ba = kTextPoll[m_iPollStep];
        m_iPollStep = (m_iPollStep + 1) % 4;
        writeCat(ba);
        break;
    }
    }
    return !catPortError();
}

void CRigYaesu::setFrequency(bool bVfoB, uint uHz)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    // Zero means the radio has not yet reported this VFO, and the request is dropped. An equal
    // value is dropped too, which stops a frequency just signalled by report() from being sent
    // back to the radio.
    if (uLast == 0 || uLast == uHz)
        return;
    // Stored even if the profile sends nothing or the 60 MHz limit below refuses the value. In the
    // latter case the next reading of VFO A differs from it and is reported to the host.
    uLast = uHz;
    const SProfile &p = currentProfile();
    QByteArray ba;
    switch (p.eFreq) {
    case FreqNone:
        return;
    // Nothing is sent, but the next poll is still held back.
    case FreqNoneGuard:
        restartChangeTime();
        return;
    case FreqT8:
        // The main VFO of these radios ends at 60 MHz.
        if (!bVfoB && uHz > 60000000)
            return;
        ba = (bVfoB ? "FB" : "FA") + KenwoodCat::frequencyDigits(uHz, 8) + ';';
        break;
    case FreqT9:
        ba = (bVfoB ? "FB" : "FA") + KenwoodCat::frequencyDigits(uHz, 9) + ';';
        break;
    case FreqF1:
    case FreqF3:
        ba = frame(0, 0, 0, 0, p.eFreq == FreqF1 ? 0x0A : 0x8A);
        // The frame counts in 10 Hz steps, and the last digit is cut off. 14,074,000 Hz becomes
        // 1,407,400 and fills the first four bytes as 00 74 40 01; the opcode in the fifth stays
        // untouched.
        CatBcd::encodeLsbFirst(uHz / 10, ba, 0, 4);
        break;
    case FreqF2:
        ba = frame(0, 0, 0, 0, 0x01);
        CatBcd::encodeMsbFirst(uHz / 10, ba, 0, 4);
        break;
    }
    restartChangeTime();
    writeCat(ba);
    qCDebug(lcCatDriver) << "Set Vfo:" << uHz;
}

void CRigYaesu::slotOnFqChanged_A(uint uHz)
{
    setFrequency(false, uHz);
}

void CRigYaesu::slotOnFqChanged_B(uint uHz)
{
    setFrequency(true, uHz);
}

void CRigYaesu::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // Kept even when the profile has no mode command or no character for this mode.
    m_iCurMode = int(uCode);
    const quint32 uRadio = swapCw(uCode, settings().bSWisLSB);
    const SProfile &p = currentProfile();
    switch (p.eMode) {
    case ModeNone:
        return;
    case ModeText: {
        // A zero character marks a mode the text commands cannot express, so no command goes out.
        const char c = modeChar(uRadio);
        if (c == 0)
            return;
        // With a sub receiver, the command addresses the receiver of the current VFO: "MD0" for A,
        // "MD1" for B.
        const char cRx = p.bSubReceiver && m_iCurrentVfo >= 1 ? '1' : '0';
        writeCat(QByteArray("MD") + cRx + c + ';');
        return;
    }
    case ModeM1:
        writeCat(frame(0, 0, 0, modeByte(*p.pBytes, uRadio), 0x0C));
        return;
    case ModeM2:
        writeCat(frame(modeByte(*p.pBytes, uRadio), 0, 0, 0, 0x07));
        return;
    case ModeM3:
        writeCat(frame(0, 0, 0, modeByte(*p.pBytes, uRadio), 0x0A) + frame(0, 0, 0, 0x0B, 0x00));
        return;
    }
}

void CRigYaesu::slotOnVfoIndexChanged(int iVfo)
{
    // 1 is VFO A and 2 VFO B; the base announces 0 while none was ever
    // requested, which selects nothing.
    if (iVfo != 1 && iVfo != 2)
        return;
    // The host counts VFOs from 1, m_iCurrentVfo from 0. The comparison also ends the loop when
    // the host answers signalVfoIndexChanged with the same VFO.
    if (!hasPort(CAT_PORT_CAT) || iVfo - 1 == m_iCurrentVfo)
        return;
    // Only radios polled by text get a select command; for the others just the stored index
    // changes.
    if (currentProfile().ePoll == PollText) {
        restartChangeTime();
        writeCat(iVfo > 1 ? QByteArray("FT3;VS1;") : QByteArray("FT2;VS0;"));
    }
    m_iCurrentVfo = iVfo - 1;
    qCDebug(lcCatDriver) << "Set curent Vfo:" << iVfo;
}

void CRigYaesu::setPtt(bool bOn)
{
    if (!isPttViaCat()) {
        setPttLine(bOn);
        return;
    }
    if (hasPort(CAT_PORT_CAT)) {
        // The on/off state travels in a different place per profile: in the fourth byte for PttP1,
        // in the opcode itself for PttP2 (0x08 on, 0x88 off).
        switch (currentProfile().ePtt) {
        case PttText:
            writeCat(bOn ? "TX1;" : "TX0;");
            break;
        case PttP1:
            writeCat(frame(0, 0, 0, bOn ? 1 : 0, 0x0F));
            break;
        case PttP2:
            writeCat(frame(0, 0, 0, 0, bOn ? 0x08 : 0x88));
            break;
        case PttP3:
            writeCat(frame(0, 0, 0, 0, 0x0F));
            break;
        }
    }
    qCDebug(lcCatDriver) << (bOn ? "set ON Ptt via CAT" : "set OFF Ptt via CAT");
}

void CRigYaesu::slotSetPttOn()
{
    setPtt(true);
}

void CRigYaesu::slotSetPttOff()
{
    setPtt(false);
}

void CRigYaesu::slotSendCatCommand(QString _stCmd, bool _basHex)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    const QByteArray baCmd = KenwoodCat::rawCommand(_stCmd, _basHex);
    if (!baCmd.isEmpty())
        writeCat(baCmd);
}

// Replies are read as the base does, with the time they came: bytes still
// waiting when the next binary poll goes out are left over from a lost reply.
void CRigYaesu::onReadyRead()
{
    m_bCatData.append(readCatAll());
    // pollRig() measures the silence from here to tell a reply still arriving from abandoned
    // bytes.
    m_iLastArrivalMs = clockMs();
    parseReply();
}

void CRigYaesu::parseReply()
{
    if (m_bCatData.isEmpty())
        return;
    const SProfile &p = currentProfile();
    // The values 0 and -1 mean "not in this reply"; report() skips them, so a parser fills in only
    // what it found.
    int iFqA = 0, iFqB = 0, iMode = -1;
    bool bRecord = false;
    switch (p.eReply) {
    case ReplyDiscard:
        m_bCatData.clear();
        return;
    case ReplyKeep:
        break;
    case ReplyText:
        parseText(iFqA, iFqB, iMode);
        break;
    case ReplyRecord:
        bRecord = parseRecord(*p.pRecord, iFqA, iFqB, iMode);
        break;
    }
    report(iFqA, iFqB, iMode);
    // Guards against bytes that never form a reply. A record parser that returned true has already
    // dealt with its bytes.
    if (!bRecord && m_bCatData.size() > kReplyBufferMax) {
        qCDebug(lcCatDriver) << "reply buffer above" << kReplyBufferMax << "bytes emptied";
        m_bCatData.clear();
    }
}

void CRigYaesu::parseText(int &iFqA, int &iFqB, int &iMode)
{
    if (m_bCatData.size() < 4)
        return;
    const SProfile &p = currentProfile();
    const char *const kTags[] = {"FA", "FB", p.bVsForVfo ? "VS" : "FT", "MD"};
    // Records are taken in tag order, not arrival order, and at most one per tag in a pass; a
    // second "FA" record stays in the buffer for a later pass.
    for (int iTag = 0; iTag < 4; ++iTag) {
        const int iStart = m_bCatData.indexOf(kTags[iTag]);
        if (iStart < 0)
            continue;
        const int iEnd = m_bCatData.indexOf(';', iStart + 2);
        // An incomplete record waits for its rest; what this pass took
        // before it is still reported.
        if (iEnd < 0)
            return;
        // For "FA014074000;" the semicolon is at 11, so nine digits are taken and twelve
        // characters removed. Removal comes before any check, so a bad value cannot be read twice.
        const QByteArray baValue = m_bCatData.mid(iStart + 2, iEnd - iStart - 2);
        m_bCatData.remove(iStart, iEnd - iStart + 1);
        if (iTag == 3) {
            // The first character is the receiver digit and the second the mode, so "MD02;" yields
            // '2'.
            if (baValue.size() >= 2)
                iMode = modeFromChar(baValue.at(1));
            continue;
        }
        bool bOk = false;
        const qint64 iValue = baValue.toLongLong(&bOk);
        if (!bOk)
            continue;
        if (iTag < 2 && (iValue < 0 || !plausibleFrequency(quint64(iValue), baValue)))
            continue;
        if (iTag == 0)
            iFqA = int(iValue);
        else if (iTag == 1)
            iFqB = int(iValue);
        else if ((iValue == 0 || iValue == 1) && iValue != m_iCurrentVfo) {
            // Stored before the signal, so a host that answers by selecting the same VFO causes no
            // command.
            m_iCurrentVfo = int(iValue);
            emit signalVfoIndexChanged(m_iCurrentVfo + 1);
        }
    }
}

// Returns true once bytes were consumed, even if the record was rejected, and false while they
// stay in the buffer for more to arrive.
bool CRigYaesu::parseRecord(const SRecordLayout &rec, int &iFqA, int &iFqB, int &iMode)
{
    const int iSize = m_bCatData.size();
    if (rec.eMap == MapR11) {
        // One status reply of five bytes; anything longer or the radio's
        // bare acknowledgement is dropped.
        if (iSize > 5) {
            m_bCatData.clear();
            return true;
        }
        if (iSize == 5 && (at(m_bCatData, 0) == 0 || at(m_bCatData, 0) == 1)
            && m_bCatData.mid(1) == QByteArray(4, '\0')) {
            m_bCatData.clear();
            return true;
        }
    }
    if (iSize < rec.iMinLength)
        return false;
    QByteArray ba;
    if (rec.iExactLength > 0 && rec.eMap != MapR11) {
        // Whole records from the front; the last is the radio's latest.
        const int iWhole = iSize / rec.iExactLength * rec.iExactLength;
        ba = m_bCatData.mid(iWhole - rec.iExactLength, rec.iExactLength);
        m_bCatData.remove(0, iWhole);
    } else {
        // A mismatch leaves the bytes in place; if nothing more arrives, pollRig() clears them
        // before a later poll.
        if (rec.iFixedPos >= 0
            && (at(m_bCatData, rec.iFixedPos) != rec.uFixed0 || at(m_bCatData, rec.iFixedPos + 1) != rec.uFixed1))
            return false;
        ba = m_bCatData;
        m_bCatData.clear();
    }
    if (!bcdFieldsValid(ba, rec)) {
        dropBadFrame("not a BCD frequency", ba);
        return true;
    }
    const qint64 iA = scaled(fieldValue(ba, rec.fqA), rec.fqA.iNum, rec.fqA.iDen);
    qint64 iClar = 0;
    // The offset counts only while bit 0x02 of byte 9 is set. The unsigned form takes bytes 10 and
    // 11 in 10 Hz steps, so 01 2C is 300 and adds 3000 Hz; the other is signed in steps of 5/8 Hz,
    // so FF F0 in bytes 5 and 6 is -16 and adds -10 Hz.
    if (rec.eClarifier != ClarNone && (at(ba, 9) & 0x02)) {
        if (rec.eClarifier == ClarUnsigned10)
            iClar = (qint64(at(ba, 10)) * 256 + at(ba, 11)) * 10;
        else
            iClar = scaled(qint16(quint16(at(ba, 5) << 8 | at(ba, 6))), 5, 8);
    }
    // A negative offset may exceed the frequency; clamping keeps the cast to unsigned below from
    // producing a huge number.
    const qint64 iRecordA = qMax<qint64>(0, iA + iClar);
    qint64 iRecordB = 0;
    // VFO B copies A without the clarifier offset.
    if (rec.fqB.eCoding == FqAsA)
        iRecordB = iA;
    else if (rec.fqB.eCoding != FqNone)
        iRecordB = scaled(fieldValue(ba, rec.fqB), rec.fqB.iNum, rec.fqB.iDen);
    // A shifted or damaged record reads as a frequency no radio has; none
    // of it is taken.
    if (!plausibleFrequency(quint64(iRecordA), ba) || !plausibleFrequency(quint64(qMax<qint64>(0, iRecordB)), ba))
        return true;
    // The results are written only after both frequencies pass, so a rejected record reports
    // nothing, not even its mode.
    iFqA = int(iRecordA);
    iFqB = int(iRecordB);
    const quint8 m = rec.iModePos >= 0 ? at(ba, rec.iModePos) : 0;
    const quint8 f = rec.iFlagPos >= 0 ? at(ba, rec.iFlagPos) : 0;
    iMode = modeFromRecord(rec.eMap, m, f, settings().iDIG);
    return true;
}

void CRigYaesu::report(int iFqA, int iFqB, int iMode)
{
    if (iMode >= 0) {
        // Swapped back to the host's code before the comparison, as m_iCurMode holds host codes.
        const int iCode = int(swapCw(quint32(iMode), settings().bSWisLSB));
        if (iCode != m_iCurMode) {
            m_iCurMode = iCode;
            emit signalModeChanged(uint(iCode), m_mapModes.value(iCode));
        }
    }
    if (iFqA > 0 && quint32(iFqA) != m_uLastFqA) {
        // Stored before the signal, so that a host echoing the value into slotOnFqChanged_A() is
        // stopped by the equality check in setFrequency().
        m_uLastFqA = quint32(iFqA);
        restartChangeTime();
        emit signalFqChanged_A(m_uLastFqA);
    }
    if (iFqB > 0 && quint32(iFqB) != m_uLastFqB) {
        m_uLastFqB = quint32(iFqB);
        restartChangeTime();
        emit signalFqChanged_B(m_uLastFqB);
    }
}

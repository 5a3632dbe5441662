/*
 * Translates host requests into CI-V frames and the radio's bytes back into signals. Outgoing
 * commands are wrapped by frame() and written at once or through the event loop, while incoming
 * bytes are split in parseReply, routed by address in decodeBody and reported by takeFrequency and
 * takeMode. Both directions share the last frequencies and the current VFO, which suppress repeats
 * and decide which VFO an unlabelled frequency belongs to. Commands and accepted changes restart a
 * change timer that holds the poll back. Polled data-mode answers set the flag that later mode
 * reports are decoded with.
 */
#include "catdrivers/icom/rigicom.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/icom/icommodels.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr char kSettingsFile[] = "RigIcom.json";

constexpr quint8 kPreamble = 0xFE;
constexpr quint8 kEnd = 0xFD;
constexpr quint8 kCollision = 0xFC;
constexpr quint8 kBroadcast = 0x00;

// CI-V commands.
constexpr char kReadFrequency = 0x03;
constexpr char kReadMode = 0x04;
constexpr char kSetFrequency = 0x00;
constexpr char kSetMode = 0x01;
constexpr char kTransceiveFrequency = 0x00;
constexpr char kTransceiveMode = 0x01;
constexpr char kDataModeCmd = 0x1A;
constexpr char kDataModeSub = 0x06;
constexpr char kNarrowFilter = 0x02;

// CAT mode code -> the value m of the mode-set rule: below 10 the mode byte
// with data mode off, from 10 on the mode byte m - 10 with data mode on.
// Codes absent here select no CI-V mode and send nothing.
struct SModeOut
{
    quint32 uCode;
    int iValue;
};
// Code 6 gives 11, so mode byte 1 goes out with data mode on; code 12 gives 3, so mode byte 3 goes
// out with data mode off.
constexpr SModeOut kModesOut[] = {
    {0, 1},  {20, 1}, {21, 1}, {1, 0},   {22, 0},  {23, 0}, {2, 3},  {11, 3}, {12, 3},
    {13, 3}, {14, 3}, {15, 3}, {3, 2},   {16, 2},  {4, 5},  {18, 5}, {19, 6}, {9, 4},
    {10, 8}, {5, 10}, {6, 11}, {17, 11}, {24, 15}, {7, 4},  {8, 8},
};
// These codes also get the narrow filter byte after the mode byte: code 12 becomes the command
// part 01 03 02.
constexpr quint32 kNarrowCodes[] = {12, 15};

// Mode byte -> CAT mode code. The CW bytes also read the filter byte; -1
// there means the plain code. "CW is LSB" gives the *Lsb columns of the
// filtered CW rows; CW and CW-R themselves are exchanged by the caller.
struct SModeIn
{
    int iPlain;
    int iFilter1;
    int iFilter1Lsb;
    int iFilter3;
    int iFilter3Lsb;
};
constexpr int kNone = int(CAT_MODE_NONE);
// Indexed directly by the mode byte, so the row order is fixed and the unused bytes 09 and 0A need
// their placeholder rows.
constexpr SModeIn kModesIn[] = {
    {1, -1, -1, -1, -1}, // 00 LSB
    {0, -1, -1, -1, -1}, // 01 USB
    {3, -1, -1, -1, -1}, // 02 AM
    {2, 13, 14, 12, 15}, // 03 CW
    {9, -1, -1, -1, -1}, // 04 RTTY
    {4, -1, -1, -1, -1}, // 05 FM
    {19, -1, -1, -1, -1}, // 06 WFM
    {11, 15, 15, -1, -1}, // 07 CW-R
    {10, -1, -1, -1, -1}, // 08 RTTY-R
    {kNone, -1, -1, -1, -1}, // 09
    {kNone, -1, -1, -1, -1}, // 0A
    {17, -1, -1, -1, -1}, // 0B
};
// With the data mode on: LSB, USB and FM become their data modes; the
// other bytes read as without it.
struct SDataModeIn
{
    int iByte;
    int iCode;
};
constexpr SDataModeIn kDataModesIn[] = {{0x00, 5}, {0x01, 6}, {0x05, 24}};

int modeValue(quint32 uCode)
{
    for (const SModeOut &m : kModesOut) {
        if (m.uCode == uCode)
            return m.iValue;
    }
    return -1;
}

bool isNarrow(quint32 uCode)
{
    for (quint32 u : kNarrowCodes) {
        if (u == uCode)
            return true;
    }
    return false;
}

// The length comes from the list, so zero bytes inside a command are kept; a plain C string would
// end at the first one.
QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), int(list.size()));
}

} // namespace

CRigIcom::CRigIcom(const QString &stInstanceName, quint16 uCwInPort, quint16 uCwOutPort)
    : CCatBase(stInstanceName, QString::fromLatin1(kSettingsFile), nullptr, uCwInPort, uCwOutPort)
{
    connect(m_pTimerPoll, SIGNAL(timeout()), this, SLOT(slotAutoHid()));
}

CRigIcom::~CRigIcom()
{
    qCDebug(lcCatDriver) << "~CRigIcom()";
    // The keying thread calls into this object; it goes first.
    stopCwProcess();
    // Does nothing if the connection was already closed, because m_bClosed is then set.
    closeConnection();
}

const CCatModelTable &CRigIcom::modelTable() const
{
    return icomModels();
}

int CRigIcom::modelIdNow() const
{
    // The mutex is not recursive, so a caller must not hold it when asking for the model id or the
    // radio address.
    std::lock_guard<std::mutex> lock(m_mutexSettings);
    return m_settings.imodelID;
}

quint8 CRigIcom::radioAddress() const
{
    return civAddress(modelIdNow());
}

bool CRigIcom::setupModes()
{
    emit signalCatError(CAT_STATE_INIT);
    // A decoded code without an entry here, such as 12 or 5, is still reported, but takeMode then
    // passes an empty name.
    m_mapModes = {{0, "USB"}, {1, "LSB"}, {2, "CW"}, {11, "CWR"}, {3, "AM"}, {4, "FM"}, {9, "FSK"}, {10, "FSKR"}};
    return true;
}

bool CRigIcom::openConnection()
{
    // Cleared before the ports are tried, so closeConnection does its full work even after a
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

void CRigIcom::closeConnection()
{
    // Closing twice (CatDisonnect, then the destructor) reports "off" once.
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_pTimerPoll->stop();
    // PTT must be released while the ports are still open, since both the CAT frame and the port
    // lines need them.
    slotSetPttOff();
    closePorts();
    disconnectHost();
    emit signalCatError(CAT_STATE_OFF);
}

void CRigIcom::showSettingsDialog()
{
    runSettingsDialog();
}

QByteArray CRigIcom::frame(const QByteArray &baCommand) const
{
    QByteArray ba;
    // The five extra bytes are two preambles, two addresses and the end byte. With radio address
    // 58, the read-frequency command becomes FE FE 58 E0 03 FD.
    ba.reserve(baCommand.size() + 5);
    ba.append(char(kPreamble));
    ba.append(char(kPreamble));
    ba.append(char(radioAddress()));
    ba.append(char(kOwnAddress));
    ba.append(baCommand);
    ba.append(char(kEnd));
    return ba;
}

void CRigIcom::sendFrame(const QByteArray &baCommand)
{
    writeCat(frame(baCommand));
}

void CRigIcom::queueWrite(const QByteArray &baBytes, int iDelayMs)
{
    // writeCat writes nothing once the CAT port is gone.
    auto fnWrite = [this, baBytes]() { writeCat(baBytes); };
    if (iDelayMs <= 0)
        QTimer::singleShot(0, this, fnWrite);
    else
        QTimer::singleShot(iDelayMs, Qt::PreciseTimer, this, fnWrite);
}

bool CRigIcom::pollRig()
{
    // A held-back poll leaves m_iPollStep alone, so the cycle resumes with the same request
    // instead of skipping one.
    if (!hasPort(CAT_PORT_CAT) || sinceChange() < kGuardMs)
        return false;
    // The data mode is asked before the mode, because takeMode decodes the mode byte with the data
    // flag received last.
    static const QByteArray kRequests[] = {bytes({kReadFrequency}), bytes({kDataModeCmd, kDataModeSub}),
                                           bytes({kReadMode})};
    const QByteArray &baRequest = kRequests[m_iPollStep];
    m_iPollStep = (m_iPollStep + 1) % 3;
    sendFrame(baRequest);
    return !catPortError();
}

void CRigIcom::setFrequency(bool bVfoB, uint uHz)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    // A last value of 0 means that no frequency is known for this VFO yet, and requests are then
    // ignored. A request equal to the last value is a repeat and is not sent.
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    if (uLast == 0 || uLast == uHz)
        return;
    // The radio takes a frequency for its current VFO; the other one is
    // swapped in around it.
    const bool bOther = bVfoB ? m_iCurrentVfo <= 0 : m_iCurrentVfo >= 1;
    if (bOther) {
        restartChangeTime();
        sendFrame(bytes({0x07, char(0xA0)}));
    }
    QByteArray baCommand(1, kSetFrequency);
    // With a model chosen, 14074000 Hz goes out as five BCD bytes 00 40 07 14 00. Without one,
    // four bytes carry units of 10 Hz, 00 74 40 01, and the last digit is lost.
    if (modelIdNow() >= 0) {
        baCommand.append(5, '\0');
        CatBcd::encodeLsbFirst(uHz, baCommand, 1, 5);
    } else {
        baCommand.append(4, '\0');
        CatBcd::encodeLsbFirst(uHz / 10, baCommand, 1, 4);
    }
    restartChangeTime();
    sendFrame(baCommand);
    // Remembered at once, so when the radio reports the same frequency back, takeFrequency finds
    // no change and emits nothing.
    uLast = uHz;
    qCDebug(lcCatDriver) << "Set Vfo:" << uHz;
    if (bOther) {
        restartChangeTime();
        sendFrame(bytes({0x07, char(0xB0)}));
    }
}

void CRigIcom::slotOnFqChanged_A(uint iFq)
{
    setFrequency(false, iFq);
}

void CRigIcom::slotOnFqChanged_B(uint iFq)
{
    setFrequency(true, iFq);
}

void CRigIcom::slotOnVfoIndexChanged(int idx)
{
    // 1 is VFO A and 2 VFO B; the base passes 0 while none was ever
    // requested, which selects nothing.
    if (idx != 1 && idx != 2)
        return;
    // Stored as 0 for A and 1 for B, also without a port. Tests elsewhere treat a negative value
    // as A.
    m_iCurrentVfo = idx - 1;
    restartChangeTime();
    if (hasPort(CAT_PORT_CAT))
        sendFrame(bytes({0x07, char(m_iCurrentVfo > 0 ? 0x01 : 0x00)}));
}

void CRigIcom::slotOnModeChanged(uint uCode, QString)
{
    if (!hasPort(CAT_PORT_CAT))
        return;
    const int iValue = modeValue(uCode);
    if (iValue < 0) {
        qCDebug(lcCatDriver) << "No CI-V mode for CAT mode" << uCode;
        return;
    }
    QByteArray baMode = bytes({kSetMode});
    char cData = 0;
    if (iValue < 10) {
        baMode.append(char(iValue));
    } else {
        baMode.append(char(iValue - 10));
        // The data mode last reported by the radio is reused if it is 1 to 3, so a radio working
        // in data mode 2 stays there; another value falls back to 1.
        if (m_iDataMode < 1 || m_iDataMode > 3)
            m_iDataMode = 1;
        cData = char(m_iDataMode);
    }
    if (isNarrow(uCode))
        baMode.append(kNarrowFilter);
    // m_iCurMode is not updated here, so the new mode reaches the host when the radio reports it.
    restartChangeTime();
    queueWrite(frame(baMode), 0);
    queueWrite(frame(bytes({kDataModeCmd, kDataModeSub, cData})), kDataModeDelayMs);
}

void CRigIcom::setPtt(bool bOn)
{
    if (isPttViaCat()) {
        if (hasPort(CAT_PORT_CAT))
            sendFrame(bytes({0x1C, 0x00, char(bOn ? 0x01 : 0x00)}));
        qCDebug(lcCatDriver) << (bOn ? "set ON Ptt via CAT" : "set OFF Ptt via CAT");
        return;
    }
    setPttLine(bOn);
}

void CRigIcom::slotSetPttOn()
{
    setPtt(true);
}

void CRigIcom::slotSetPttOff()
{
    setPtt(false);
}

void CRigIcom::slotSendCatCommand(QString _stCmd, bool _basHex)
{
    if (!hasPort(CAT_PORT_CAT) || !_basHex)
        return;
    // The bytes are sent as given, without frame(), so the text must hold the preamble, addresses
    // and end byte itself.
    const QByteArray baBytes = QByteArray::fromHex(_stCmd.remove(' ').toUpper().toLocal8Bit());
    if (!baBytes.isEmpty())
        queueWrite(baBytes, 0);
}

void CRigIcom::parseReply()
{
    // Whole frames are cut out first and decoded after the loop in arrival order, when the buffer
    // holds just an unfinished tail.
    QList<QByteArray> listBodies;
    while (!m_bCatData.isEmpty()) {
        // A collision byte spoils what precedes it in the buffer, so everything up to and
        // including it is discarded before frames are looked for.
        const int iCollision = m_bCatData.indexOf(char(kCollision));
        if (iCollision >= 0) {
            m_bCatData.remove(0, iCollision + 1);
            continue;
        }
        const int iStart = m_bCatData.indexOf(char(kPreamble));
        if (iStart < 0) {
            // Noise; the frames split before it are still good.
            m_bCatData.clear();
            break;
        }
        m_bCatData.remove(0, iStart);
        // In FE FE E0 58 03 00 40 07 14 00 FD the end is at index 10, so the body is the eight
        // bytes from E0 to the last 00.
        const int iEnd = m_bCatData.indexOf(char(kEnd));
        if (iEnd < 0)
            break; // a partial frame waits for the rest
        // The first two bytes are taken as the preamble.
        listBodies << (iEnd > 2 ? m_bCatData.mid(2, iEnd - 2) : QByteArray());
        m_bCatData.remove(0, iEnd + 1);
    }
    // Limits what a frame that never ends can pile up.
    if (m_bCatData.size() > kReplyBufferMax) {
        qCDebug(lcCatDriver) << "m_bCatData.size()>500";
        m_bCatData.clear();
    }
    for (const QByteArray &baBody : qAsConst(listBodies))
        decodeBody(baBody);
}

void CRigIcom::decodeBody(const QByteArray &baBody)
{
    // Destination, source, command and one data byte are the minimum, which keeps the reads at
    // index 3 here and in takeMode in range.
    if (baBody.size() < 4)
        return;
    const quint8 uRadio = radioAddress();
    const quint8 uDest = quint8(baBody.at(0));
    const quint8 uSource = quint8(baBody.at(1));
    const char cCommand = baBody.at(2);
    if (uDest == uRadio || uSource != uRadio)
        return; // our own frame's echo, or another station's
    if (uDest == kBroadcast) {
        if (cCommand == kTransceiveFrequency)
            takeFrequency(baBody);
        else if (cCommand == kTransceiveMode)
            takeMode(baBody, false);
    } else if (uDest == kOwnAddress) {
        if (cCommand == kReadFrequency) {
            takeFrequency(baBody);
        } else if (cCommand == kReadMode) {
            takeMode(baBody, true);
        } else if (cCommand == kDataModeCmd && baBody.at(3) == kDataModeSub && baBody.size() >= 5) {
            const quint8 uValue = quint8(baBody.at(4));
            // A zero clears the flag but leaves m_iDataMode, so the next data-mode request returns
            // to the number used before.
            m_bDataMode = uValue != 0;
            if (uValue != 0)
                m_iDataMode = uValue;
        }
    }
}

void CRigIcom::takeFrequency(const QByteArray &baBody)
{
    // Three header bytes precede the digits, so a body of 8 holds five digit bytes and one of 7
    // holds four in units of 10 Hz. Other lengths are ignored.
    const int iDigitBytes = baBody.size() == 8 ? 5 : baBody.size() == 7 ? 4 : 0;
    if (iDigitBytes == 0)
        return;
    if (!CatBcd::isBcd(baBody, 3, iDigitBytes)) {
        dropBadFrame("not a BCD frequency", baBody);
        return;
    }
    const quint64 uValue = CatBcd::decodeLsbFirst(baBody, 3, iDigitBytes) * (iDigitBytes == 4 ? 10 : 1);
    // Zero is refused because a stored 0 means that the frequency is unknown.
    if (uValue == 0 || !plausibleFrequency(uValue, baBody, icomMaxFrequencyHz(settings().imodelID)))
        return;
    const quint32 uHz = quint32(uValue);
    // The frame does not name its VFO, so the value is credited to the one last selected.
    const bool bVfoB = m_iCurrentVfo >= 1;
    quint32 &uLast = bVfoB ? m_uLastFqB : m_uLastFqA;
    if (uHz == uLast)
        return;
    uLast = uHz;
    restartChangeTime();
    if (bVfoB)
        emit signalFqChanged_B(uHz);
    else
        emit signalFqChanged_A(uHz);
}

int CRigIcom::decodeMode(qint8 iMode, qint8 iFilter, bool bDataMode) const
{
    // The byte is signed, so values from 80 hex up are negative and refused along with those past
    // the table.
    if (iMode < 0 || iMode >= qint8(sizeof(kModesIn) / sizeof(kModesIn[0])))
        return kNone;
    if (bDataMode) {
        for (const SDataModeIn &d : kDataModesIn) {
            if (d.iByte == iMode)
                return d.iCode;
        }
    }
    // Byte 03 with filter 1 gives 13, or 14 when CW is LSB; filter 2 has no column and gives the
    // plain code 2.
    const SModeIn &row = kModesIn[iMode];
    const bool bLsb = settings().bSWisLSB;
    int iCode = -1;
    if (iFilter == 1)
        iCode = bLsb ? row.iFilter1Lsb : row.iFilter1;
    else if (iFilter == 3)
        iCode = bLsb ? row.iFilter3Lsb : row.iFilter3;
    return iCode >= 0 ? iCode : row.iPlain;
}

void CRigIcom::takeMode(const QByteArray &baBody, bool bAnswer)
{
    const qint8 iMode = qint8(baBody.at(3));
    const qint8 iFilter = baBody.size() > 4 ? qint8(baBody.at(4)) : qint8(0);
    int iCode = decodeMode(iMode, iFilter, m_bDataMode);
    if (iCode == kNone)
        return;
    // The else matters: two separate tests would exchange CW to CW-R and straight back.
    if (settings().bSWisLSB) {
        if (iCode == int(CAT_MODE_CW))
            iCode = int(CAT_MODE_CWR);
        else if (iCode == int(CAT_MODE_CWR))
            iCode = int(CAT_MODE_CW);
    }
    if (iCode == m_iCurMode)
        return;
    m_iCurMode = iCode;
    // Only a polled answer delays the next poll; a mode broadcast by the radio does not.
    if (bAnswer)
        restartChangeTime();
    emit signalModeChanged(uint(iCode), m_mapModes.value(iCode));
}

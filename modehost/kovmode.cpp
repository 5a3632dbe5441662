/*
 * Supplies the default behaviour of a mode: many operations do nothing or return a neutral value,
 * so a derived mode overrides what it needs. Control enters as numeric codes in onCommand, which
 * stores values in members or passes the command along the target chain; a text command is parsed
 * and sent back through the same virtual onCommand. Transmit data is pulled through signals whose
 * slots write into the puller's variables, while received data is pushed out as signal arguments.
 */
#include "modehost/kovmode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>

#include <cstring>

namespace {

// Reads a leading decimal integer the way the text commands expect: optional
// blanks, an optional sign, then digits; no digits give 0. Values beyond the
// 32-bit range saturate, so a long digit string cannot wrap to a valid
// frequency.
qint64 leadingInteger(const QString &st)
{
    int i = 0;
    const int n = st.size();
    while (i < n && (st.at(i) == QLatin1Char(' ') || st.at(i) == QLatin1Char('\t')))
        ++i;
    bool bNegative = false;
    if (i < n && (st.at(i) == QLatin1Char('+') || st.at(i) == QLatin1Char('-'))) {
        bNegative = st.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 iValue = 0;
    constexpr qint64 kLimit = 0x7fffffffLL;
    for (; i < n && st.at(i) >= QLatin1Char('0') && st.at(i) <= QLatin1Char('9'); ++i) {
        iValue = iValue * 10 + (st.at(i).unicode() - '0');
        // Clamping after each digit bounds the next step by 2147483647 * 10 + 9, which fits in 64
        // bits however long the text is.
        if (iValue > kLimit)
            iValue = kLimit;
    }
    return bNegative ? -iValue : iValue;
}

// Drops the upper 32 bits and reads the rest as signed: 0xFFFFFF38 gives -200, so a negative
// offset survives the unsigned parameter.
qint32 lowWord(quint64 u)
{
    return static_cast<qint32>(static_cast<quint32>(u & 0xffffffffULL));
}

} // namespace

CKovMode::CKovMode(QObject *pParent)
    : CKovCmdTarget(pParent), m_dTxFrequency(0.0), m_dRxFrequency(0.0), m_bTxLocked(false), m_bRxLocked(false),
      m_bRxTunable(true), m_bShiftTxEnabled(false), m_dShiftTxOptimalAudioFq(1000.0), m_iFrequencyOffset(0),
      m_bChanged(false), m_pRxControls(nullptr), m_pTxControls(nullptr), m_iInputDevice(-1), m_iInputChannel(0),
      m_iCommandValue(0), m_bCommandFlag(false), m_iCommand160Value(0), m_bTxOn(false), m_iRxSampleCount(0),
      m_iModeIndex(0)
{
}

CKovMode::~CKovMode() = default;

QString hostOwnedCopy(const QString &st)
{
    if (st.isNull())
        return QString();
    // The (pointer, size) constructor always allocates, unlike a QString copy.
    return QString(st.constData(), st.size());
}

void registerModeMetaTypes()
{
    qRegisterMetaType<CKovMode *>("CKovMode*");
    qRegisterMetaType<uint32_t>("uint32_t");
}

qint64 CKovMode::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    switch (uCommand) {
    case KovModeCmd::SetNextTarget:
    case KovModeCmd::NextTarget:
        return CKovCmdTarget::onCommand(uCommand, uP1, uP2, uP3);
    case KovModeCmd::ResetScale:
        setScaleFactor(1.0f);
        return 1;
    case KovModeCmd::Query10:
        return 10000;
    case KovModeCmd::Ack11:
    case KovModeCmd::Ack26:
    case KovModeCmd::Ack88:
    case KovModeCmd::Ack151:
        return 1;
    case KovModeCmd::Query62:
        return 11025;
    case KovModeCmd::FrequencyOffset:
        m_iFrequencyOffset = lowWord(uP1);
        return 1;
    case KovModeCmd::RxFrequency:
        // The parameter holds the number itself, not the bit pattern of a double: 1500 becomes
        // 1500.0.
        m_dRxFrequency = static_cast<double>(uP1);
        return 0; // a derived class acts on it as well
    case KovModeCmd::Forward:
        // The neighbour's result is dropped, so the answer is 1 even when there is no next target.
        // A neighbour running this same table forwards again, so the links must not form a ring.
        forwardCommand(KovModeCmd::Forward, uP1, uP2, uP3);
        return 1;
    case KovModeCmd::SetValue:
        m_iCommandValue = lowWord(uP1);
        return 1;
    case KovModeCmd::GetValue:
        // A stored 0 comes back as 0, which a caller cannot tell from the answer to an unknown
        // code.
        return static_cast<qint64>(m_iCommandValue);
    case KovModeCmd::SetFlag:
        m_bCommandFlag = lowWord(uP1) != 0;
        return 1;
    case KovModeCmd::TextCommand: {
        const char *pText = reinterpret_cast<const char *>(static_cast<quintptr>(uP1));
        // A handled text gives null and so 0, an unhandled one its own nonzero address: the
        // reverse of the usual meaning of the result.
        return static_cast<qint64>(reinterpret_cast<quintptr>(handleTextCommand(pText)));
    }
    case KovModeCmd::SetValue160:
        m_iCommand160Value = lowWord(uP1);
        return 1;
    default:
        return 0;
    }
}

int CKovMode::getTxSamples(short *pBuffer, int iCount)
{
    // The count is tested before the cast, since a negative one would become a huge size_t. With a
    // null buffer nothing is written, yet the full count is still returned.
    if (pBuffer && iCount > 0)
        std::memset(pBuffer, 0, sizeof(short) * static_cast<size_t>(iCount));
    return iCount;
}

int CKovMode::processRxSamples(short *, int iCount)
{
    return iCount;
}

void CKovMode::setTxSampleRate(double) {}
void CKovMode::setRxSampleRate(double) {}
void CKovMode::setTxFrequency(double, bool) {}
void CKovMode::setRxFrequency(double, bool) {}

double CKovMode::txFrequency()
{
    return m_dTxFrequency;
}

double CKovMode::rxFrequency()
{
    return m_dRxFrequency;
}

void CKovMode::setRxLocked(bool bLocked)
{
    // The comparison must precede the store, or the two would always be equal. m_bChanged is not
    // cleared here, so setting the same lock again leaves an earlier change on record.
    if (m_bRxLocked != bLocked)
        m_bChanged = true;
    m_bRxLocked = bLocked;
}

void CKovMode::setTxLocked(bool bLocked)
{
    if (m_bTxLocked != bLocked)
        m_bChanged = true;
    m_bTxLocked = bLocked;
}

bool CKovMode::isRxLocked()
{
    return m_bRxLocked;
}

bool CKovMode::isTxLocked()
{
    return m_bTxLocked;
}

bool CKovMode::isRxTunable()
{
    return m_bRxTunable;
}

void CKovMode::setScaleFactor(float) {}

float CKovMode::floatValue(int)
{
    return 0.0f;
}

double CKovMode::bandwidth()
{
    return 0.0;
}

double CKovMode::centerOffset()
{
    return 0.0;
}

void CKovMode::clearReceiver() {}

void CKovMode::setShiftTxEnabled(bool bEnabled)
{
    m_bShiftTxEnabled = bEnabled;
}

void CKovMode::setShiftTxOptimalAudioFq(double dHz)
{
    m_dShiftTxOptimalAudioFq = dHz;
}

void CKovMode::showSettingsDialog() {}
void CKovMode::loadSettings(const QJsonObject &) {}
void CKovMode::saveSettings(QJsonObject &) {}
void CKovMode::setStateColors(const QJsonObject &) {}
void CKovMode::setParameter(QString, int) {}

QString CKovMode::modeName()
{
    return QString();
}

QString CKovMode::subModeName()
{
    // The call is virtual, so a mode that overrides just modeName reports that name here too.
    return modeName();
}

QString CKovMode::description()
{
    return QString();
}

bool CKovMode::cutZeroAsT()
{
    return false;
}

bool CKovMode::cutOneAsA()
{
    return false;
}

bool CKovMode::cutNineAsN()
{
    return false;
}

double CKovMode::wpm()
{
    return -1.0;
}

double CKovMode::cpm()
{
    return -1.0;
}

bool CKovMode::setWpm(double)
{
    return false;
}

bool CKovMode::setCpm(double)
{
    return false;
}

bool CKovMode::optionFlag()
{
    return false;
}

void CKovMode::installControls(QMainWindow *, bool) {}
void CKovMode::removeControls(QMainWindow *, bool) {}

QWidget *CKovMode::rxControlWidget()
{
    return m_pRxControls;
}

QWidget *CKovMode::txControlWidget()
{
    return m_pTxControls;
}

const char *CKovMode::handleTextCommand(const char *pText)
{
    if (!pText)
        return pText;
    // Upper-casing the whole text makes the prefix test ignore case. For "rxfq: 1500" the part
    // from index 5 is " 1500", the blank is skipped, and command 67 goes out with 1500.
    const QString stText = QString::fromUtf8(pText).toUpper();
    quint64 uCommand = 0;
    if (stText.contains(QLatin1String("RXFQ:")))
        uCommand = KovModeCmd::RxFrequency;
    else if (stText.contains(QLatin1String("TXFQ:")))
        uCommand = KovModeCmd::TxFrequency;
    else
        return pText;
    const qint64 iValue = leadingInteger(stText.mid(5));
    // "RXFQ:-5" is refused here, before the cast could turn -5 into a huge unsigned value. "RXFQ:"
    // without digits parses as 0 and is sent.
    if (iValue < 0)
        return pText;
    // The virtual call lets a derived mode act on the frequency. Its result is ignored: the text
    // counts as handled even when the command is answered with 0, as the base does for both codes.
    onCommand(uCommand, static_cast<quint64>(iValue), 0, 0);
    return nullptr;
}

void CKovMode::setTxOn(bool bOn, bool bNotify)
{
    // Stored before the signals, so a directly connected slot that asks isTxOn sees the new state.
    // There is no comparison with the old state: a repeated call with bNotify emits again.
    m_bTxOn = bOn;
    if (bNotify) {
        emit signalPTTChanged(this, bOn);
        emit signalTxChanged(this, bOn);
    }
}

bool CKovMode::isTxOn()
{
    return m_bTxOn;
}

unsigned char CKovMode::pullTxByte(unsigned char *pOut, uint32_t *pCommand)
{
    uint32_t uData = 0;
    uint32_t uCommand = 0;
    // The slot fills these variables through their addresses, so it must run before emit returns;
    // a queued one would write to a dead stack frame. With no slot connected the data stays 0 and
    // the caller's command variable is left as it was. The local uCommand gives slots a valid
    // address when pCommand is null.
    emit signalGetData(&uData, pCommand ? pCommand : &uCommand);
    const unsigned char uByte = static_cast<unsigned char>(uData & 0xffu);
    if (pOut)
        *pOut = uByte;
    return uByte;
}

void CKovMode::pullTxChar(QChar *pOut, uint32_t *pCommand)
{
    uint32_t uData = 0;
    uint32_t uCommand = 0;
    emit signalGetData(&uData, pCommand ? pCommand : &uCommand);
    // Just one UTF-16 unit fits: 0x10041 would be cut to 0x0041.
    if (pOut)
        *pOut = QChar(static_cast<ushort>(uData & 0xffffu));
}

void CKovMode::pushRxData(uint32_t uData, uint32_t uStatus)
{
    emit signalDataReceived(uData, uStatus);
}

void CKovMode::pushRxChar(QChar ch, uint32_t uStatus)
{
    emit signalDataReceived(ch.unicode(), uStatus);
}

void CKovMode::pushRxText(QString stText, uint32_t uStatus)
{
    if (stText.isEmpty()) {
        emit signalDataReceived(0, uStatus);
        return;
    }
    uint32_t uNext = uStatus;
    // qAsConst keeps the loop from detaching the shared string, which would copy its characters.
    // "CQ" with status 5 emits (67, 5) and then (81, 0).
    for (const QChar ch : qAsConst(stText)) {
        emit signalDataReceived(ch.unicode(), uNext);
        uNext = 0;
    }
}

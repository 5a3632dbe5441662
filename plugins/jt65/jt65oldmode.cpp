/*
 * Supplies the base behaviour of the older mode interface: numbered commands enter through
 * onCommand, which answers them or stores a value, while most other operations do nothing or
 * return a fixed value until a derived mode overrides them. Text commands join the same path,
 * because handleTextCommand turns them into numbers and calls the virtual onCommand. A command
 * moves on to the linked next target only where forwardCommand is called.
 */
#include "plugins/jt65/jt65oldmode.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstring>

namespace kovold {

namespace {

// Bit 31 becomes the sign and the upper half is dropped: 0xffffffff gives -1 and 0x100000000 gives
// 0.
qint32 low32(quint64 u)
{
    return static_cast<qint32>(static_cast<quint32>(u));
}

// The number after "RXFQ:" / "TXFQ:": leading digits only, saturated at
// 2^31 - 1 so that a long digit run cannot wrap; -1 when there is none.
qint64 textCommandValue(const char *pDigits)
{
    qint64 v = -1;
    // The -1 start tells "no digit" from a typed 0, so "12" runs -1, 1, 12.
    for (const char *p = pDigits; *p >= '0' && *p <= '9'; ++p)
        v = qMin<qint64>((v < 0 ? 0 : v) * 10 + (*p - '0'), 0x7fffffff);
    return v;
}

} // namespace

CKovCmdTarget::CKovCmdTarget(QObject *pParent) : QObject(pParent), m_pNextTarget(nullptr) {}

CKovCmdTarget::~CKovCmdTarget() = default;

qint64 CKovCmdTarget::onCommand(quint64 uCommand, quint64 uP1, quint64, quint64)
{
    if (uCommand == 0) {
        // The target travels as an integer and must outlive its use here; passing 0 ends the
        // chain.
        m_pNextTarget = reinterpret_cast<CKovCmdTarget *>(static_cast<quintptr>(uP1));
        return 1;
    }
    if (uCommand == 1)
        return static_cast<qint64>(reinterpret_cast<quintptr>(m_pNextTarget));
    return 0;
}

qint64 CKovCmdTarget::forwardCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    // This goes one hop; a longer chain needs each target to forward in turn.
    return m_pNextTarget ? m_pNextTarget->onCommand(uCommand, uP1, uP2, uP3) : 0;
}

CKovMode::CKovMode(QObject *pParent)
    : CKovCmdTarget(pParent), m_dTxFrequency(0.0), m_dRxFrequency(0.0), m_bTxLocked(false), m_bRxLocked(false),
      m_bRxTunable(true), m_iFrequencyOffset(0), m_pRxControls(nullptr), m_pTxControls(nullptr), m_iCommandValue(0),
      m_bCommandFlag(false), m_iCommand160Value(0)
{
}

CKovMode::~CKovMode() = default;

qint64 CKovMode::onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    switch (uCommand) {
    case 0:
    case 1:
        return CKovCmdTarget::onCommand(uCommand, uP1, uP2, uP3);
    case 9:
        // The call is virtual, so a derived mode's own setScaleFactor receives the 1.0.
        setScaleFactor(1.0f);
        return 1;
    case 10:
        return 10000;
    case 11:
    case 26:
    case 88:
    case 151:
        return 1;
    case 62:
        return 11025;
    case 63:
        // Keeping the low 32 bits with their sign lets a negative offset arrive intact.
        m_iFrequencyOffset = low32(uP1);
        return 1;
    case 67:
        m_dRxFrequency = static_cast<double>(uP1);
        return 0;
    case 89:
        // The next target's answer is dropped; the result is 1 even without a target.
        forwardCommand(89, uP1, uP2, uP3);
        return 1;
    case 104:
        m_iCommandValue = low32(uP1);
        return 1;
    case 105:
        return m_iCommandValue;
    case 108:
        m_bCommandFlag = low32(uP1) != 0;
        return 1;
    case 114:
        // The caller gets 0 for a consumed text, otherwise the address it passed in.
        return static_cast<qint64>(
            reinterpret_cast<quintptr>(handleTextCommand(reinterpret_cast<const char *>(static_cast<quintptr>(uP1)))));
    case 160:
        m_iCommand160Value = low32(uP1);
        return 1;
    default:
        return 0;
    }
}

const char *CKovMode::handleTextCommand(const char *pText)
{
    if (!pText)
        return pText;
    // The length stops at the terminator, so pText + 5 is used only when five characters exist.
    const QByteArray head = QByteArray(pText, int(qstrnlen(pText, 5))).toUpper();
    const quint64 code = head == "RXFQ:" ? 67 : head == "TXFQ:" ? 64 : 0;
    if (code == 0)
        return pText;
    const qint64 value = textCommandValue(pText + 5);
    // "RXFQ:abc" has no number and stays ordinary text, while "RXFQ:1500x" counts as 1500.
    if (value < 0)
        return pText;
    // "RXFQ:1500" becomes command 67 and sets m_dRxFrequency to 1500.0. Command 64 has no case in
    // this class, so its effect depends on an override.
    onCommand(code, static_cast<quint64>(value), 0, 0);
    return nullptr;
}

// Nothing to send: silence, so that no stale audio is played while keyed.
int CKovMode::getTxSamples(short *pBuffer, int iCount)
{
    if (pBuffer && iCount > 0)
        std::memset(pBuffer, 0, sizeof(short) * static_cast<size_t>(iCount));
    // The full count is reported even when the buffer is null and nothing was written.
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
    // In this class the value comes from command 67; setRxFrequency stores nothing.
    return m_dRxFrequency;
}
void CKovMode::setRxLocked(bool bLocked)
{
    m_bRxLocked = bLocked;
}
void CKovMode::setTxLocked(bool bLocked)
{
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
void CKovMode::clearReceiver() {}
void CKovMode::showSettingsDialog() {}
void CKovMode::loadSettings(const QJsonObject &) {}
void CKovMode::saveSettings(QJsonObject &) {}
void CKovMode::setStateColors(const QJsonObject &) {}
void CKovMode::setParameter(QString, int) {}
QString CKovMode::modeName()
{
    return QString();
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
void CKovMode::setTxOn(int) {}
bool CKovMode::isTxOn()
{
    return false;
}
void CKovMode::refreshControls() {}

} // namespace kovold

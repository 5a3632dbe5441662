#include "catdrivers/framework/com.h"

#include "catdrivers/framework/cathid.h"
#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/catportnames.h"
#include "catdrivers/framework/catsettings.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <iterator>

namespace {

// The error code every port error is reported with.
constexpr uint kComErrorCode = 100;

// Read or write errors that repeat this often within a burst mean the device
// is gone even when the system does not call it a resource error.
constexpr int kErrorsForLoss = 5;
constexpr qint64 kErrorBurstMs = 1000;

qint64 monotonicMs()
{
    static QElapsedTimer s_timer;
    if (!s_timer.isValid())
        s_timer.start();
    return s_timer.elapsed();
}

constexpr QSerialPort::BaudRate kBaudRates[] = {
    QSerialPort::Baud1200,  QSerialPort::Baud2400,  QSerialPort::Baud4800,  QSerialPort::Baud9600,
    QSerialPort::Baud19200, QSerialPort::Baud38400, QSerialPort::Baud57600, QSerialPort::Baud115200,
};
constexpr QSerialPort::Parity kParities[] = {
    QSerialPort::NoParity,   QSerialPort::EvenParity,  QSerialPort::OddParity,
    QSerialPort::MarkParity, QSerialPort::SpaceParity,
};
constexpr QSerialPort::StopBits kStopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop};

template <typename T, size_t N> T pick(const T (&table)[N], int iIndex, T fallback)
{
    return iIndex >= 0 && size_t(iIndex) < N ? table[iIndex] : fallback;
}

} // namespace

QSerialPort::BaudRate catBaudRate(int iIndex)
{
    return pick(kBaudRates, iIndex, QSerialPort::Baud4800);
}

QSerialPort::DataBits catDataBits(int iIndex)
{
    return iIndex == 0 ? QSerialPort::Data7 : QSerialPort::Data8;
}

QSerialPort::Parity catParity(int iIndex)
{
    return pick(kParities, iIndex, QSerialPort::NoParity);
}

QSerialPort::StopBits catStopBits(int iIndex)
{
    return pick(kStopBits, iIndex, QSerialPort::TwoStop);
}

Com::Com(int iChannel) : QObject(nullptr), m_pPort(new CCatSerialPort(iChannel)) {}

Com::Com(CCatSerialPort *pPort) : QObject(nullptr), m_pPort(pPort) {}

Com::~Com()
{
    if (m_pPort) {
        if (m_pPort->isPortOpen())
            m_pPort->close();
        delete m_pPort;
        m_pPort = nullptr;
    }
}

bool Com::open(int iPort, int iBaudIndex, int iDataBitsIndex, int iParityIndex, int iStopBitsIndex, bool bDtr,
               bool bRts)
{
    m_iPortNumber = iPort;
    m_eBaudRate = catBaudRate(iBaudIndex);
    m_eDataBits = catDataBits(iDataBitsIndex);
    m_eParity = catParity(iParityIndex);
    m_eStopBits = catStopBits(iStopBitsIndex);
    m_bDtr = bDtr;
    m_bRts = bRts;
    return openPort();
}

bool Com::openPort()
{
    if (!m_pPort)
        return false;
    if (m_pPort->isPortOpen())
        m_pPort->close();
    // The line setup of the new open below is judged on its own, not as an
    // error of the working port.
    QObject::disconnect(m_connError);
    m_bLost = false;
    m_iErrorBurst = 0;
    m_iBurstStart = -1;
    m_pPort->clearError();

    const QString stName = CatPortNames::displayName(m_iPortNumber);
    bool bOpen = false;
    if (m_iPortNumber == HID_INTERFACE_PORT) {
        bOpen = m_pPort->openHid(quint32(HID_INTERFACE_PORT));
    } else {
        // The user sees "COMn"; the device behind it comes from the port map.
        const QString stDevice = CatPortNames::devicePath(m_iPortNumber);
        m_pPort->setPortName(stDevice.isEmpty() ? stName : stDevice);
        bOpen = m_pPort->open(QIODevice::ReadWrite);
        if (bOpen) {
            m_pPort->setBaudRate(m_eBaudRate, QSerialPort::AllDirections);
            m_pPort->setParity(m_eParity);
            m_pPort->setDataBits(m_eDataBits);
            m_pPort->setStopBits(m_eStopBits);
            m_pPort->setFlowControl(QSerialPort::NoFlowControl);
            m_pPort->setLineDtr(m_bDtr);
            m_pPort->setLineRts(m_bRts);
            if (m_pPort->error() != QSerialPort::NoError) {
                // A device without modem lines (a pseudo-terminal, some
                // adapters) refuses the line requests; the port itself is
                // usable, so the open stands.
                qCWarning(lcCatDriver) << stName << "line setup:" << m_pPort->errorString();
                m_pPort->clearError();
            }
        } else {
            qCWarning(lcCatDriver).noquote()
                << "Error com port:" << m_pPort->errorString() << " code " << int(m_pPort->error());
            emit signalComPortError(kComErrorCode);
        }
    }

    detectInterface();

    if (bOpen) {
        m_connError = connect(m_pPort, &QSerialPort::errorOccurred, this, &Com::handleComError);
    }
    return bOpen;
}

void Com::detectInterface()
{
    if (m_iPortNumber == HID_INTERFACE_PORT)
        return;
    CCatHidBackend *pBackend = catHidBackend();
    if (!pBackend->acquire())
        return;
    const bool bPresent = pBackend->isPresent(quint16(HID_INTERFACE_PORT >> 16), quint16(HID_INTERFACE_PORT & 0xFFFF));
    pBackend->release();
    if (bPresent)
        emit signalInterfaceDetected(uint(HID_INTERFACE_PORT));
}

qint64 Com::write(const char *pData, qint64 iCount)
{
    if (!m_pPort)
        return 0;
    if (!m_pPort->isPortOpen()) {
        // A lost port said so when it went; every later write would only
        // repeat it.
        if (!m_bLost)
            qCWarning(lcCatDriver) << "Port is not opened!";
        return 0;
    }
    const qint64 iWritten = m_pPort->write(pData, iCount);
    m_pPort->flush();
    return iWritten < 0 ? 0 : iWritten;
}

void Com::setDtr(bool bOn)
{
    if (!m_pPort || !m_pPort->isPortOpen() || m_pPort->isHidMode())
        return;
    const bool bRts = m_pPort->lineRts();
    m_pPort->setLineDtr(bOn);
    m_pPort->setLineRts(bRts);
}

void Com::setRts(bool bOn)
{
    if (!m_pPort || !m_pPort->isPortOpen() || m_pPort->isHidMode())
        return;
    const bool bDtr = m_pPort->lineDtr();
    m_pPort->setLineDtr(bDtr);
    m_pPort->setLineRts(bOn);
}

void Com::close()
{
    qCDebug(lcCatDriver) << " ==== Com::Close ==== ";
    if (m_pPort && m_pPort->isPortOpen())
        m_pPort->close();
}

bool Com::isOpen() const
{
    return m_pPort && m_pPort->isPortOpen();
}

void Com::handleComError(QSerialPort::SerialPortError eError)
{
    // Clearing the error state is announced as NoError; that is no error.
    if (eError == QSerialPort::NoError || m_bLost)
        return;
    // A device that went away fails every read the moment its descriptor
    // is polled: one line a burst, and the port is closed before the event
    // loop spins on it.
    const qint64 iNow = monotonicMs();
    if (m_iBurstStart < 0 || iNow - m_iBurstStart > kErrorBurstMs) {
        m_iBurstStart = iNow;
        m_iErrorBurst = 0;
    }
    if (++m_iErrorBurst == 1)
        qCWarning(lcCatDriver) << "handleComError:" << m_pPort->errorString();
    const bool bGone =
        eError == QSerialPort::ResourceError
        || ((eError == QSerialPort::ReadError || eError == QSerialPort::WriteError) && m_iErrorBurst >= kErrorsForLoss);
    if (!bGone) {
        emit signalComPortError(kComErrorCode);
        return;
    }
    m_bLost = true;
    qCWarning(lcCatDriver).noquote() << CatPortNames::displayName(m_iPortNumber)
                                     << "lost, port closed:" << m_pPort->errorString();
    // Closed from the event loop: the serial port is still inside its own
    // read notification here.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (!m_bLost)
                return;
            if (m_pPort && m_pPort->isPortOpen())
                m_pPort->close();
            emit signalComPortError(kComErrorCode);
        },
        Qt::QueuedConnection);
}

bool Com::deviceExists() const
{
    if (m_iPortNumber == HID_INTERFACE_PORT)
        return true;
    const QString stDevice = CatPortNames::devicePath(m_iPortNumber);
    return QFileInfo::exists(stDevice.isEmpty() ? CatPortNames::displayName(m_iPortNumber) : stDevice);
}

/*
 * Lets one port object serve either a serial line or a HID device, so that callers read and write
 * both as a QIODevice. openHid switches to HID mode and close leaves it; outside that mode the
 * work goes to QSerialPort. In HID mode a write sends one fixed-size report tagged with the
 * channel, discards any unread reply and emits readyRead itself. The read that follows fetches the
 * reply from the device and blocks while it waits.
 */
#include "catdrivers/framework/catserialport.h"

#include "catdrivers/framework/cathid.h"
#include "catdrivers/framework/catlog.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kHidReadTimeoutMs = 200;
constexpr int kHidReadAttempts = 20;
} // namespace

CCatSerialPort::CCatSerialPort(int iChannel) : QSerialPort(nullptr), m_iChannel(iChannel) {}

CCatSerialPort::~CCatSerialPort()
{
    // QSerialPort's destructor would close through its own close(), which
    // knows nothing of the HID device.
    if (isOpen())
        close();
}

bool CCatSerialPort::openHid(quint32 uVidPid)
{
    if (isOpen())
        close();
    m_bHidOpen = false;
    m_bHidMode = false;
    m_eHidError = QSerialPort::NoError;

    CCatHidBackend *pBackend = catHidBackend();
    if (pBackend->acquire()) {
        // The upper 16 bits go first, the lower 16 second: 0x12345678 is passed as 0x1234 and
        // 0x5678.
        m_pHidDevice = pBackend->openDevice(quint16(uVidPid >> 16), quint16(uVidPid & 0xFFFF));
        if (m_pHidDevice) {
            m_pHidBackend = pBackend;
            m_bHidOpen = true;
            m_bHidMode = true;
            m_baHidReply.clear();
            m_bHidReplyDrained = false;
            // QSerialPort::open would look for a serial port, so only the base class is opened,
            // which makes isOpen true. Unbuffered mode keeps QIODevice from reading ahead into a
            // buffer of its own.
            QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
            return true;
        }
        // Balances the acquire above. close releases only a backend stored in m_pHidBackend, which
        // has not been set on this path.
        pBackend->release();
    }
    m_eHidError = QSerialPort::DeviceNotFoundError;
    qCWarning(lcCatDriver) << "HID device" << Qt::hex << uVidPid << "could not be opened";
    return false;
}

bool CCatSerialPort::isPortOpen() const
{
    return m_bHidMode ? m_bHidOpen : isOpen();
}

bool CCatSerialPort::flush()
{
    if (m_bHidMode)
        return true;
    return QSerialPort::flush();
}

void CCatSerialPort::close()
{
    // Cleared before events are processed below, so that a slot running there already sees the
    // port as closed and readData gives it nothing.
    m_bHidOpen = false;
    if (!m_bHidMode) {
        QSerialPort::close();
        return;
    }
    QCoreApplication::processEvents();
    // The device is closed before the backend that opened it is released.
    m_pHidDevice.reset();
    if (m_pHidBackend)
        m_pHidBackend->release();
    m_pHidBackend = nullptr;
    m_baHidReply.clear();
    QIODevice::close();
    m_bHidMode = false;
}

bool CCatSerialPort::lineDtr()
{
    return m_bHidMode ? false : isDataTerminalReady();
}

bool CCatSerialPort::lineRts()
{
    return m_bHidMode ? false : isRequestToSend();
}

void CCatSerialPort::setLineDtr(bool bOn)
{
    if (!m_bHidMode)
        setDataTerminalReady(bOn);
}

void CCatSerialPort::setLineRts(bool bOn)
{
    if (!m_bHidMode)
        setRequestToSend(bOn);
}

QSerialPort::SerialPortError CCatSerialPort::portError() const
{
    // A failed openHid outranks the serial port's own error until the next openHid resets it.
    if (m_eHidError != QSerialPort::NoError)
        return m_eHidError;
    return error();
}

QString CCatSerialPort::portErrorString() const
{
    if (m_eHidError != QSerialPort::NoError)
        return QStringLiteral("HID interface device not found or busy");
    return errorString();
}

qint64 CCatSerialPort::writeData(const char *pData, qint64 iCount)
{
    if (!m_bHidMode || !m_bHidOpen)
        return QSerialPort::writeData(pData, iCount);

    unsigned char report[HID_REPORT_SIZE] = {};
    // A 100-byte write gives 62 here and a negative count gives 0. Bytes of the report after the
    // data stay zero, as it is sent at full size.
    const int iData = int(std::min<qint64>(std::max<qint64>(iCount, 0), HID_REPORT_DATA_MAX));
    report[0] = quint8(m_iChannel & 0xFF);
    report[1] = quint8(iData);
    if (iData > 0)
        std::memcpy(report + 2, pData, size_t(iData));

    const int iResult = m_pHidDevice->write(report, HID_REPORT_SIZE);
    if (iResult != HID_REPORT_SIZE) {
        qCWarning(lcCatDriver).nospace() << "write error, data size:" << HID_REPORT_SIZE << ", was sent : " << iResult;
        return -1;
    }
    // Slots that run here may close the port, hence the isPortOpen test before readyRead.
    QCoreApplication::processEvents();
    m_baHidReply.clear();
    m_bHidReplyDrained = false;
    if (isPortOpen())
        emit readyRead();
    // The data bytes the report carried; a longer write is cut to one report.
    return iData;
}

qint64 CCatSerialPort::readData(char *pData, qint64 iMaxSize)
{
    if (!m_bHidMode)
        return QSerialPort::readData(pData, iMaxSize);
    if (!m_bHidOpen || iMaxSize <= 0)
        return 0;

    if (m_baHidReply.isEmpty()) {
        // Once a reply is used up, one read returns 0 so that a caller reading in a loop stops
        // instead of waiting for another report. A 5-byte reply read 3 bytes at a time gives 3, 2,
        // then 0; the read after that asks the device again.
        if (m_bHidReplyDrained) {
            m_bHidReplyDrained = false;
            return 0;
        }
        m_baHidReply = readHidReply();
        if (m_baHidReply.isEmpty())
            return 0;
    }
    const qint64 iTaken = std::min<qint64>(iMaxSize, m_baHidReply.size());
    std::memcpy(pData, m_baHidReply.constData(), size_t(iTaken));
    m_baHidReply.remove(0, int(iTaken));
    if (m_baHidReply.isEmpty())
        m_bHidReplyDrained = true;
    return iTaken;
}

QByteArray CCatSerialPort::readHidReply()
{
    unsigned char report[HID_REPORT_SIZE] = {};
    // Bytes of data the last report holds; a length byte beyond them (or
    // beyond 62) is cut to the report, so a read never runs past it.
    auto dataLength = [&report](int iRead) {
        // With 10 bytes read and a length byte of 20, the result is 8, the bytes that follow the
        // two header bytes.
        return std::min<int>({int(report[1]), HID_REPORT_DATA_MAX, std::max(iRead - 2, 0)});
    };

    // Only a report of this channel without data leads to another attempt. Silence on the first
    // read ends the call after one 200 ms wait, not twenty.
    for (int iAttempt = 0; iAttempt < kHidReadAttempts; ++iAttempt) {
        int iRead = m_pHidDevice->readTimeout(report, HID_REPORT_SIZE, kHidReadTimeoutMs);
        // Nothing arrived, or another channel's report: it is consumed and
        // dropped, and this read gives nothing.
        if (iRead <= 0 || report[0] != quint8(m_iChannel & 0xFF))
            return QByteArray();
        int iLength = dataLength(iRead);
        if (iLength == 0 && report[2] == 1) {
            // The reply follows in the very next report, taken as it is.
            const int iNext = m_pHidDevice->readTimeout(report, HID_REPORT_SIZE, kHidReadTimeoutMs);
            // If the second report does not arrive, iLength stays 0 and the loop tries again.
            if (iNext > 0)
                iLength = dataLength(iNext);
        }
        if (iLength > 0)
            return QByteArray(reinterpret_cast<const char *>(report + 2), iLength);
    }
    return QByteArray();
}

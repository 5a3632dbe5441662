#pragma once

// One port of a driver: the CAT port, the PTT port or the WinKey port.
// Opens a serial port (or the HID interface, see catserialport.h) with the
// line settings of the driver settings, writes bytes, sets DTR and RTS and
// reports errors. A Com is opened once in its life.
//
// Threading: created in the driver's (GUI) thread. The CW keying thread
// calls setDtr/setRts as well; the driver serialises the two threads.

#include "catdrivers/framework/catserialport.h"

#include <QObject>
#include <QSerialPort>

// HID channels the driver gives its ports. CAT and PTT share channel 2 when
// the CAT port is the HID interface; the negative channels of the serial
// ports never reach the device.
constexpr int CAT_HID_CHANNEL = 2;
constexpr int CAT_SERIAL_CHANNEL = -1;
constexpr int PTT_SERIAL_CHANNEL = -3;
constexpr int WINKEY_CHANNEL = -5;

// Line-setting indexes of the driver settings and what they select; an
// index outside a table selects its fallback.
QSerialPort::BaudRate catBaudRate(int iIndex); // 1200 ... 115200, else 4800
QSerialPort::DataBits catDataBits(int iIndex); // 0: 7, else 8
QSerialPort::Parity catParity(int iIndex); // none, even, odd, mark, space, else none
QSerialPort::StopBits catStopBits(int iIndex); // one, one and a half, else two

class Com : public QObject
{
    Q_OBJECT
public:
    // Creates its serial port with the HID channel given; no parent.
    explicit Com(int iChannel);
    // Takes over an existing port (owned from then on): the seam through
    // which tests put a recording port under the line logic.
    explicit Com(CCatSerialPort *pPort);
    ~Com() override;

    // Stores the port number and the mapped line settings, then openPort().
    virtual bool open(int iPort, int iBaudIndex, int iDataBitsIndex, int iParityIndex, int iStopBitsIndex, bool bDtr,
                      bool bRts);
    // (Re)opens with the stored values; false when the open failed (the
    // port's error state then says why).
    virtual bool openPort();
    // The bytes written (an HID port carries at most 62 per write), 0 when
    // the port is not open ("Port is not opened!") or the write failed.
    virtual qint64 write(const char *pData, qint64 iCount);
    qint64 write(const QByteArray &ba) { return write(ba.constData(), ba.size()); }
    // Each keeps the other line as it is; only on an open port, never on HID.
    virtual void setDtr(bool bOn);
    virtual void setRts(bool bOn);
    virtual void close();
    virtual bool isOpen() const;

    // The device went away (cable pulled, adapter unplugged): a resource
    // error, or read/write errors repeating within a second. The port has
    // then closed itself and said so once; openPort() clears the state.
    bool isLost() const { return m_bLost; }
    // Whether the device the port opens is there to be opened: the HID
    // interface is assumed present, a serial device by its path.
    bool deviceExists() const;

    // Emits signalInterfaceDetected when the HID interface device is
    // present and this port is not itself on it.
    void detectInterface();

    CCatSerialPort *port() const { return m_pPort; }
    int portNumber() const { return m_iPortNumber; }
    QSerialPort::BaudRate baudRate() const { return m_eBaudRate; }
    QSerialPort::DataBits dataBits() const { return m_eDataBits; }
    QSerialPort::Parity parity() const { return m_eParity; }
    QSerialPort::StopBits stopBits() const { return m_eStopBits; }

signals:
    void signalComPortError(uint uCode);
    void signalInterfaceDetected(uint uVidPid);

public slots:
    void handleComError(QSerialPort::SerialPortError eError);

private:
    CCatSerialPort *m_pPort;
    int m_iPortNumber = -1;
    QSerialPort::BaudRate m_eBaudRate = QSerialPort::Baud4800;
    QSerialPort::DataBits m_eDataBits = QSerialPort::Data8;
    QSerialPort::Parity m_eParity = QSerialPort::NoParity;
    QSerialPort::StopBits m_eStopBits = QSerialPort::TwoStop;
    bool m_bDtr = false;
    bool m_bRts = false;
    QMetaObject::Connection m_connError;
    bool m_bLost = false;
    int m_iErrorBurst = 0; // errors since the burst began
    qint64 m_iBurstStart = -1; // ms of the monotonic clock, -1: no burst
};

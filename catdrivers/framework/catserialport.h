#pragma once

// The port under every Com: a serial port, or, for the CAT and PTT ports,
// one logical channel of the maker's USB HID interface device.
//
// HID framing: each report is 64 bytes, byte 0 the channel (hidapi's report
// number), byte 1 the number of data bytes (0 to 62), then the data and
// zero bytes. Every write is one report; the port then emits readyRead
// itself, so the owner's ready-read handler reads the reply synchronously,
// inside the write. A read waits up to 200 ms per report and blocks the
// calling thread meanwhile.
//
// In HID mode the QIODevice is opened unbuffered without a serial port
// beneath it, so write(), read() and readAll() go through writeData and
// readData below (owners read a reply with readAll()); the modem lines do not
// exist there, and the serial-only calls (line settings, waitForReadyRead)
// must not be used.
//
// Threading: a port lives in the driver's thread. Callers serialise access
// from other threads (the CW keying thread drives the lines).

#include <QByteArray>
#include <QSerialPort>

#include <memory>

class CCatHidBackend;
class ICatHidDevice;

class CCatSerialPort : public QSerialPort
{
    Q_OBJECT
public:
    // iChannel: the HID channel of this port, meaningful only in HID mode.
    explicit CCatSerialPort(int iChannel);
    ~CCatSerialPort() override;

    int channel() const { return m_iChannel; }
    bool isHidMode() const { return m_bHidMode; }

    // Opens the first HID device with vendor id uVidPid >> 16 and product id
    // uVidPid & 0xFFFF. On success the port is open in HID mode; on failure
    // it stays closed and portError() says so.
    bool openHid(quint32 uVidPid);

    // Open test of both modes.
    virtual bool isPortOpen() const;
    // Nothing to flush in HID mode.
    bool flush();
    // Closes the serial port or the HID device; in HID mode releases this
    // port's share of the HID library.
    void close() override;

    // The modem lines; the seam for tests that record line changes. In HID
    // mode there are no lines: reads give false, writes change nothing.
    virtual bool lineDtr();
    virtual bool lineRts();
    virtual void setLineDtr(bool bOn);
    virtual void setLineRts(bool bOn);

    // The error state of both modes: a failed HID open reads like a failed
    // serial open (DeviceNotFoundError).
    QSerialPort::SerialPortError portError() const;
    QString portErrorString() const;

protected:
    qint64 readData(char *pData, qint64 iMaxSize) override;
    qint64 writeData(const char *pData, qint64 iCount) override;

private:
    // One HID reply: up to 20 reports until one of this channel carries data.
    QByteArray readHidReply();

    int m_iChannel;
    bool m_bHidOpen = false;
    bool m_bHidMode = false;
    CCatHidBackend *m_pHidBackend = nullptr;
    std::unique_ptr<ICatHidDevice> m_pHidDevice;
    QSerialPort::SerialPortError m_eHidError = QSerialPort::NoError;
    // The reply being handed out through readData, and whether it has just
    // been handed out whole: readAll() keeps calling readData until it gets
    // 0, and that call must not wait for another report.
    QByteArray m_baHidReply;
    bool m_bHidReplyDrained = false;
};

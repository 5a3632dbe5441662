#pragma once

// Access to the maker's USB HID interface device, behind a seam: the real
// backend is hidapi, tests install a scripted one.
//
// The HID library is initialised by the first user and released by the last
// (reference-counted), because the CAT and the PTT port may hold the device
// at the same time, each through a handle of its own; closing one port must
// not pull the library from under the other.

#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <memory>

constexpr int HID_REPORT_SIZE = 64;
constexpr int HID_REPORT_DATA_MAX = HID_REPORT_SIZE - 2; // after channel and length

// One attached HID device as the enumeration lists it.
struct SCatHidDeviceInfo
{
    quint16 uVendorId = 0;
    quint16 uProductId = 0;
    QString stManufacturer;
    QString stProduct;
    QString stSerialNumber;
};

// One open device handle.
class ICatHidDevice
{
public:
    virtual ~ICatHidDevice();
    // hidapi's write: the report with its report number (the channel) in
    // byte 0; returns the bytes written or -1.
    virtual int write(const unsigned char *pReport, int iLength) = 0;
    // hidapi's read with a time-out: the bytes read, 0 on time-out, -1 on error.
    virtual int readTimeout(unsigned char *pBuffer, int iLength, int iMilliseconds) = 0;
};

class CCatHidBackend
{
public:
    virtual ~CCatHidBackend();

    // Reference-counted library start and stop; thread-safe.
    bool acquire();
    void release();
    int users() const;

    // Opens the first device with the ids (no serial number); null when
    // absent or busy. The caller holds a reference (acquire) around it.
    virtual std::unique_ptr<ICatHidDevice> openDevice(quint16 uVendorId, quint16 uProductId) = 0;
    // Whether the enumeration lists a device with the ids.
    virtual bool isPresent(quint16 uVendorId, quint16 uProductId) = 0;
    // Every attached HID device, in the enumeration's order. The caller
    // holds a reference (acquire) around it.
    virtual QList<SCatHidDeviceInfo> enumerate() = 0;

protected:
    virtual bool initLibrary() = 0;
    virtual void exitLibrary() = 0;

private:
    mutable QMutex m_mutex;
    int m_iUsers = 0;
};

// The backend the ports use: the one a test installed, else hidapi.
CCatHidBackend *catHidBackend();
// Installs a backend (not owned); nullptr goes back to hidapi. For tests:
// call it before any port is opened and restore it after all are closed.
void setCatHidBackend(CCatHidBackend *pBackend);

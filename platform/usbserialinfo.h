#pragma once

#include <QString>
#include <QtGlobal>

// What the USB bus says about the device behind a serial port, read from
// the kernel's device tree (sysfs): the stand-in for the Windows device
// set-up interface through which a port's USB ids and serial number are
// found. A port that is no USB device (a built-in UART, a pseudo-terminal,
// a path that does not exist) has no ids.
struct SUsbSerialInfo
{
    bool bUsb = false; // the ids below were read
    quint16 uVendorId = 0;
    quint16 uProductId = 0;
    QString stSerialNumber; // empty when the device reports none
    QString stManufacturer;
    QString stProduct;
};

// The USB device of a serial device path ("/dev/ttyUSB0", or a link to it
// such as "/dev/serial/by-id/..."). stSysRoot is the sysfs mount point;
// tests pass a tree of their own.
SUsbSerialInfo usbSerialInfo(const QString &stDevicePath, const QString &stSysRoot = QStringLiteral("/sys"));

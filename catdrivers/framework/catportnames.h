#pragma once

// Serial port numbers on Linux. The driver settings keep the port as a
// number n, shown to the user as "COMn"; this maps the number to a device.
//
// The ini group "CatSerialPorts" of the program's ini file may map numbers
// explicitly ("COM3=/dev/ttyUSB0"); a number without an entry is the n-th
// fixed serial port that Qt lists, in a stable (natural) order of the
// device paths, counted from 1. USB serial adapters ("ttyUSB*", "ttyACM*")
// take no place in that list: the first time one is listed it gets the
// next free number as an entry under its /dev/serial/by-id name, so a
// radio keeps its number after a replug. The operator adds any other path
// (a pseudo-terminal, a link of his own) the same way.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// A port as the settings dialog lists it: its name, and what the USB bus
// says about the device behind it.
struct SCatPortInfo
{
    QString stName; // "COMn"
    QString stDevicePath;
    bool bUsb = false;
    quint16 uVendorId = 0;
    quint16 uProductId = 0;
    QString stSerialNumber;
    QString stProduct;
};

namespace CatPortNames {

// The name shown to the user and logged: "COM%1".
QString displayName(int iPort);

// What a port box shows of a port: "COMn — /dev/ttyUSB0 — product (serial)";
// the USB part only for a USB device, the serial only when it has one.
QString portLabel(const SCatPortInfo &info);
// The port's name, path and what the USB bus says about its device.
SCatPortInfo describePort(int iPort, const QString &stDevicePath);

// Gives a device path a number of its own, kept in the ini file: the number
// it already has, or the next free one. 0 for an empty path or an ini file
// that cannot be written.
int addDevicePath(const QString &stDevicePath);

// The device path for a port number; empty when the number names no port.
QString devicePath(int iPort);

// Every number that names a port (ini entries and listed ports), in
// ascending order with its device path; for the settings dialog.
QList<QPair<int, QString>> availablePorts();

// availablePorts() with the USB ids and serial number of each device.
QList<SCatPortInfo> portInfos();
// Replaces portInfos() with a list of the caller's (tests); an empty
// function goes back to the system's ports.
void setPortInfoSource(std::function<QList<SCatPortInfo>()> fnSource);

// Tests: the folders of the device nodes (with "serial/by-id") and of the
// kernel's device tree (empty: "/dev" and "/sys"), and the device paths
// taken for the ports Qt lists (an empty function: Qt's list).
void setDeviceFolders(const QString &stDevRoot, const QString &stSysRoot);
void setPortLister(std::function<QStringList()> fnLister);

// The ini file holding the map: the program's ini file, named as start-up
// names it (the application name + ".ini" in the user data folder). Derived
// here rather than taken from the application code, because a driver
// library is a module of its own in which start-up never ran.
QString iniFile();

} // namespace CatPortNames

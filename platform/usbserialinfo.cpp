#include "platform/usbserialinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString readAttribute(const QString &stDir, const char *pszName)
{
    QFile file(stDir + QLatin1Char('/') + QLatin1String(pszName));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(4096)).trimmed();
}

bool readHexId(const QString &stDir, const char *pszName, quint16 &uValue)
{
    bool bOk = false;
    const uint u = readAttribute(stDir, pszName).toUInt(&bOk, 16);
    if (!bOk || u > 0xFFFF)
        return false;
    uValue = quint16(u);
    return true;
}

} // namespace

SUsbSerialInfo usbSerialInfo(const QString &stDevicePath, const QString &stSysRoot)
{
    SUsbSerialInfo info;
    // The kernel's name of the tty is the file name of the device node the
    // path leads to.
    const QFileInfo fiDevice(stDevicePath);
    const QString stNode = fiDevice.exists() ? fiDevice.canonicalFilePath() : stDevicePath;
    const QString stTty = QFileInfo(stNode).fileName();
    if (stTty.isEmpty())
        return info;
    const QString stDeviceLink = stSysRoot + QStringLiteral("/class/tty/") + stTty + QStringLiteral("/device");
    QString stDir = QFileInfo(stDeviceLink).canonicalFilePath();
    if (stDir.isEmpty())
        return info;
    // A USB serial port hangs below an interface of its USB device; the
    // device is the nearest folder up that carries the ids.
    const QString stRoot = QFileInfo(stSysRoot).canonicalFilePath();
    while (!stDir.isEmpty() && stDir != stRoot && stDir != QLatin1String("/")) {
        if (QFileInfo::exists(stDir + QStringLiteral("/idVendor"))) {
            if (!readHexId(stDir, "idVendor", info.uVendorId) || !readHexId(stDir, "idProduct", info.uProductId))
                return SUsbSerialInfo();
            info.bUsb = true;
            info.stSerialNumber = readAttribute(stDir, "serial");
            info.stManufacturer = readAttribute(stDir, "manufacturer");
            info.stProduct = readAttribute(stDir, "product");
            return info;
        }
        stDir = QFileInfo(stDir).path();
    }
    return info;
}

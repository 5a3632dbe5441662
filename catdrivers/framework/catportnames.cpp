#include "catdrivers/framework/catportnames.h"

#include "platform/folders.h"
#include "platform/usbserialinfo.h"

#include <QCoreApplication>
#include <QMap>
#include <QSerialPortInfo>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("CatSerialPorts");

// "ttyS2" before "ttyS10": runs of digits compare by value.
bool naturalLess(const QString &a, const QString &b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int iEndA = i;
            int iEndB = j;
            while (iEndA < a.size() && a.at(iEndA).isDigit())
                ++iEndA;
            while (iEndB < b.size() && b.at(iEndB).isDigit())
                ++iEndB;
            const QString stA = a.mid(i, iEndA - i);
            const QString stB = b.mid(j, iEndB - j);
            const qulonglong uA = stA.toULongLong();
            const qulonglong uB = stB.toULongLong();
            if (uA != uB)
                return uA < uB;
            if (stA.size() != stB.size())
                return stA.size() < stB.size();
            i = iEndA;
            j = iEndB;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

QStringList listedPorts()
{
    QStringList list;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        list.append(info.systemLocation());
    std::sort(list.begin(), list.end(), naturalLess);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

QMap<int, QString> iniMap()
{
    QMap<int, QString> map;
    QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
    ini.beginGroup(kGroup);
    const QStringList keys = ini.childKeys();
    for (const QString &stKey : keys) {
        if (!stKey.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool bOk = false;
        const int iPort = stKey.mid(3).toInt(&bOk);
        const QString stPath = ini.value(stKey).toString().trimmed();
        if (bOk && iPort > 0 && !stPath.isEmpty())
            map.insert(iPort, stPath);
    }
    ini.endGroup();
    return map;
}

std::function<QList<SCatPortInfo>()> &portInfoSource()
{
    static std::function<QList<SCatPortInfo>()> fn;
    return fn;
}

} // namespace

namespace CatPortNames {

QString displayName(int iPort)
{
    return QStringLiteral("COM%1").arg(iPort);
}

QString iniFile()
{
    return userDataDir() + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

QString devicePath(int iPort)
{
    if (iPort <= 0)
        return QString();
    const QMap<int, QString> map = iniMap();
    const auto it = map.constFind(iPort);
    if (it != map.constEnd())
        return it.value();
    const QStringList listed = listedPorts();
    return iPort <= listed.size() ? listed.at(iPort - 1) : QString();
}

QList<QPair<int, QString>> availablePorts()
{
    QMap<int, QString> map;
    const QStringList listed = listedPorts();
    for (int i = 0; i < listed.size(); ++i)
        map.insert(i + 1, listed.at(i));
    const QMap<int, QString> explicitMap = iniMap();
    for (auto it = explicitMap.constBegin(); it != explicitMap.constEnd(); ++it)
        map.insert(it.key(), it.value());
    QList<QPair<int, QString>> list;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        list.append(qMakePair(it.key(), it.value()));
    return list;
}

QList<SCatPortInfo> portInfos()
{
    if (portInfoSource())
        return portInfoSource()();
    QList<SCatPortInfo> list;
    const auto ports = availablePorts();
    for (const auto &port : ports) {
        SCatPortInfo info;
        info.stName = displayName(port.first);
        info.stDevicePath = port.second;
        const SUsbSerialInfo usb = usbSerialInfo(port.second);
        info.bUsb = usb.bUsb;
        info.uVendorId = usb.uVendorId;
        info.uProductId = usb.uProductId;
        info.stSerialNumber = usb.stSerialNumber;
        info.stProduct = usb.stProduct;
        list.append(info);
    }
    return list;
}

void setPortInfoSource(std::function<QList<SCatPortInfo>()> fnSource)
{
    portInfoSource() = std::move(fnSource);
}

} // namespace CatPortNames

/*
 * Translates between port numbers and device paths by merging two sources: the serial ports the
 * system lists now and the numbered entries kept in the ini file. A fixed port's number is its
 * place in the sorted list, worked out anew on each call, while USB adapters and added paths hold
 * numbers that addDevicePath has written. An entry wins over a list place with the same number.
 * Listing through availablePorts can therefore write the ini file, whereas devicePath only reads
 * it. The folders, the port lister and the port info source are module-wide statics that the
 * setters replace.
 */
#include "catdrivers/framework/catportnames.h"

#include "platform/folders.h"
#include "platform/usbserialinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
            // Runs of equal value but different length, such as "01" and "1", still need an order.
            // Otherwise two different paths would count as equivalent, and sorting could leave
            // duplicates apart where std::unique does not find them.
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
    // One string is used up here. The one with less left over comes first, and two equal strings
    // give false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

struct SFolders
{
    QString stDev = QStringLiteral("/dev");
    QString stSys = QStringLiteral("/sys");
};

SFolders &folders()
{
    static SFolders f;
    return f;
}

std::function<QStringList()> &listerSource()
{
    static std::function<QStringList()> fn;
    return fn;
}

QStringList listedPorts()
{
    QStringList list;
    if (listerSource()) {
        list = listerSource()();
    } else {
        const auto infos = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : infos)
            list.append(info.systemLocation());
    }
    // std::unique drops only neighbouring repeats, so the sort has to come first. A repeated path
    // left in would take a number and shift every fixed port after it.
    std::sort(list.begin(), list.end(), naturalLess);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// USB adapters come and go, and the kernel numbers them in the order they
// appear: they get numbers of their own instead of a place in the list.
bool isUsbSerial(const QString &stPath)
{
    const QString stName = QFileInfo(stPath).fileName();
    return stName.startsWith(QLatin1String("ttyUSB")) || stName.startsWith(QLatin1String("ttyACM"));
}

QString canonical(const QString &stPath)
{
    const QString st = QFileInfo(stPath).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. Falling back to the path keeps
    // two absent devices distinct; two empty results would compare as equal.
    return st.isEmpty() ? stPath : st;
}

// The /dev/serial/by-id link of a device, which names the adapter by make
// and serial number and so stays the same after a replug; the device path
// itself when there is none.
QString stableName(const QString &stPath)
{
    const QDir byId(folders().stDev + QStringLiteral("/serial/by-id"));
    const QString stTarget = canonical(stPath);
    // The links lead to character devices, which QDir lists only with the System filter. Sorting
    // by name makes the choice repeatable when several links point to one device.
    const QFileInfoList links = byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (link.canonicalFilePath() == stTarget)
            return link.absoluteFilePath();
    }
    return stPath;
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
        // "COM3" gives 3. Keys without a positive number and entries with an empty path are
        // skipped, which leaves 0 free to mean "no port".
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

QString portLabel(const SCatPortInfo &info)
{
    QString st = info.stName;
    if (!info.stDevicePath.isEmpty())
        st += QStringLiteral(" \u2014 ") + info.stDevicePath;
    // The serial number is shown only along with a product name, so a USB device without one gets
    // just its name and path.
    if (info.bUsb && !info.stProduct.isEmpty()) {
        st += QStringLiteral(" \u2014 ") + info.stProduct;
        if (!info.stSerialNumber.isEmpty())
            st += QStringLiteral(" (") + info.stSerialNumber + QLatin1Char(')');
    }
    return st;
}

SCatPortInfo describePort(int iPort, const QString &stDevicePath)
{
    SCatPortInfo info;
    info.stName = displayName(iPort);
    info.stDevicePath = stDevicePath;
    const SUsbSerialInfo usb = usbSerialInfo(stDevicePath, folders().stSys);
    info.bUsb = usb.bUsb;
    info.uVendorId = usb.uVendorId;
    info.uProductId = usb.uProductId;
    info.stSerialNumber = usb.stSerialNumber;
    info.stProduct = usb.stProduct;
    return info;
}

int addDevicePath(const QString &stDevicePath)
{
    const QString stPath = stDevicePath.trimmed();
    if (stPath.isEmpty())
        return 0;
    const QMap<int, QString> map = iniMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Plain text is compared first, then both sides with links followed. An entry that holds a
        // by-id link is thus recognised when the device node behind it is added, and no second
        // number is given out.
        if (it.value() == stPath || canonical(it.value()) == canonical(stPath))
            return it.key();
    }
    // The next number that neither the list of fixed ports nor an entry
    // takes.
    int nFixed = 0;
    for (const QString &st : listedPorts())
        nFixed += isUsbSerial(st) ? 0 : 1;
    // Numbers up to nFixed belong to the list places. With two fixed ports and an entry for 3, the
    // search starts at 3, finds it taken and settles on 4.
    int iPort = nFixed + 1;
    while (map.contains(iPort))
        ++iPort;
    QSettings ini(iniFile(), QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.setValue(displayName(iPort), stPath);
    ini.endGroup();
    // setValue changes only the copy in memory. The write has to be forced here so that status can
    // tell whether it failed.
    ini.sync();
    return ini.status() == QSettings::NoError ? iPort : 0;
}

void setDeviceFolders(const QString &stDevRoot, const QString &stSysRoot)
{
    folders().stDev = stDevRoot.isEmpty() ? QStringLiteral("/dev") : stDevRoot;
    folders().stSys = stSysRoot.isEmpty() ? QStringLiteral("/sys") : stSysRoot;
}

void setPortLister(std::function<QStringList()> fnLister)
{
    listerSource() = std::move(fnLister);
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
    QStringList fixed;
    for (const QString &st : listedPorts()) {
        if (!isUsbSerial(st))
            fixed.append(st);
    }
    // Entries do not shift the list places: with ttyS0 and ttyS1 listed and an entry for COM1,
    // COM2 is still ttyS1.
    return iPort <= fixed.size() ? fixed.at(iPort - 1) : QString();
}

QList<QPair<int, QString>> availablePorts()
{
    QMap<int, QString> map;
    const QStringList listed = listedPorts();
    QStringList usb;
    // Fixed ports are numbered from 1 without gaps, exactly as devicePath counts them; the two
    // must stay in step, or the dialog would show a number that opens another device.
    for (const QString &st : listed) {
        if (isUsbSerial(st))
            usb.append(st);
        else
            map.insert(map.size() + 1, st);
    }
    // A USB adapter seen for the first time gets a number of its own, kept
    // under its by-id name; one already known is listed under its entry.
    for (const QString &st : usb)
        addDevicePath(stableName(st));
    // Read only after the adapters were added, so that their new entries are included. An entry
    // replaces a fixed port of the same number, and it is listed even while its device is
    // unplugged.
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
    // A replaced source bypasses availablePorts, so no port is looked up and the ini file stays
    // untouched.
    if (portInfoSource())
        return portInfoSource()();
    QList<SCatPortInfo> list;
    const auto ports = availablePorts();
    for (const auto &port : ports)
        list.append(describePort(port.first, port.second));
    return list;
}

void setPortInfoSource(std::function<QList<SCatPortInfo>()> fnSource)
{
    portInfoSource() = std::move(fnSource);
}

} // namespace CatPortNames

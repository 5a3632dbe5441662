/*
 * Maps each service to an ini key and a default base address through one table, and lets a stored
 * value replace the default. url builds on address, which reads the settings at each call, so what
 * setAddress stores is seen by the next request without any cache to refresh.
 */
#include "serviceaddresses.h"

#include "config/settings.h"

namespace {

struct SServiceRow
{
    ServiceAddresses::Service eService;
    const char *key;
    const char *address;
};

// Each base address ends in "/": the clients append their paths.
constexpr SServiceRow kServiceRows[] = {
    {ServiceAddresses::Service::EQsl, "eQSL", "https://www.eqsl.cc/"},
    {ServiceAddresses::Service::LoTW, "LoTW", "https://lotw.arrl.org/"},
    {ServiceAddresses::Service::ClubLog, "ClubLog", "https://clublog.org/"},
    {ServiceAddresses::Service::QrzCom, "QRZ", "https://xmldata.qrz.com/"},
    {ServiceAddresses::Service::HamQth, "HamQTH", "https://www.hamqth.com/"},
    {ServiceAddresses::Service::QrzRu, "QRZru", "https://api.qrz.ru/"},
    {ServiceAddresses::Service::QrzCq, "QRZCQ", "https://ssl.qrzcq.com/"},
    {ServiceAddresses::Service::AddOnList, "AddOnList", ""},
    {ServiceAddresses::Service::UpdateList, "UpdateList", ""},
};

// Falls back to the first row, so the reference is valid even for a service without a row; a new
// service needs its own row here.
const SServiceRow &serviceRow(ServiceAddresses::Service eService)
{
    for (const SServiceRow &row : kServiceRows)
        if (row.eService == eService)
            return row;
    return kServiceRows[0];
}

} // namespace

QString ServiceAddresses::groupName()
{
    return QStringLiteral("ServiceAddresses");
}

QString ServiceAddresses::key(Service eService)
{
    return QString::fromLatin1(serviceRow(eService).key);
}

QString ServiceAddresses::defaultAddress(Service eService)
{
    return QString::fromLatin1(serviceRow(eService).address);
}

QString ServiceAddresses::address(Service eService)
{
    Settings settings;
    settings.beginGroup(groupName());
    // The default stands in only for an absent key, which is why setAddress removes the key
    // instead of storing an empty text.
    return settings.value(key(eService), defaultAddress(eService)).toString();
}

QUrl ServiceAddresses::url(Service eService, const QString &stPath)
{
    QString stBase = address(eService);
    // Strips every trailing slash, since the path brings its own: "host//" with "/xml" gives
    // "host/xml". An empty base leaves the bare path, a URL without scheme or host.
    while (stBase.endsWith(QLatin1Char('/')))
        stBase.chop(1);
    return QUrl(stBase + stPath);
}

void ServiceAddresses::setAddress(Service eService, const QString &stAddress)
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(groupName());
    if (stAddress.isEmpty())
        settings.remove(key(eService));
    else
        settings.setValue(key(eService), stAddress);
}

#pragma once

#include <QString>
#include <QUrl>

// The base address of each online service, kept in the ini file (Settings)
// under the group "ServiceAddresses", one key per service. A key that is
// absent gives the service's public HTTPS address; the add-on and update
// lists have none, so they stay off until an address is set.
//
// Threading: any thread (each call opens its own Settings).
class ServiceAddresses
{
public:
    enum class Service { EQsl, LoTW, ClubLog, QrzCom, HamQth, QrzRu, QrzCq, AddOnList, UpdateList };

    static QString groupName();
    // The ini key of the service ("eQSL", "LoTW", ...).
    static QString key(Service eService);
    static QString defaultAddress(Service eService);

    // The stored address, or the default when none is stored.
    static QString address(Service eService);
    // A page of the service: the stored address without its trailing "/"
    // followed by the path, which begins with "/" ("/xml.php/").
    static QUrl url(Service eService, const QString &stPath);
    // Stores the address; an empty text removes the key (back to the default).
    static void setAddress(Service eService, const QString &stAddress);
};

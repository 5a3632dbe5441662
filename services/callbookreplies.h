#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The four callbook services and what their XML replies say: the session key
// of a login reply and the fields of a search reply. Pure functions over the
// reply body, so that recorded replies test them without a network.
enum class ECallbookService { Unknown, Qrz, HamQth, QrzRu, QrzCq };

// "qrz", "hamQTH", "qrz_ru", "qrz_cq" (compared exactly); anything else is
// Unknown.
ECallbookService callbookServiceByName(const QString &stName);

// Where the callbook logins are kept: the settings table's section
// "callBookSettingsDlg", a login and a password key per service (the
// password as the secret store's marker, SProtectedPassword).
struct SCallbookKeys
{
    const char *service; // the siteName value
    const char *login;
    const char *password;
};
QString callbookSection();
// The keys of a service; all empty for Unknown.
SCallbookKeys callbookKeys(ECallbookService eService);

struct SCallbookLogin
{
    QString stKey; // empty when the reply carried none
    QString stStatus = QStringLiteral("Error Unknown"); // "Success" or the service's Error text
};

// Walks the login reply: inside a "Session" element the first key element
// ("Key" for QRZ and QRZCQ, "session_id" for HamQTH and QRZ.ru) or "Error"
// decides; element names are compared without regard to case. A reply that
// is empty, malformed or cut short before either gives no key and
// "Error Unknown".
SCallbookLogin walkCallbookLogin(ECallbookService eService, const QByteArray &body);

// One value a search reply gives, in the order it is to be reported.
struct SCallbookField
{
    enum Kind { Name, Qth, Locator, QslManager, Notes };
    Kind eKind;
    QString stValue;

    bool operator==(const SCallbookField &other) const { return eKind == other.eKind && stValue == other.stValue; }
};

// Walks the search reply's record elements ("Callsign", for HamQTH
// "search"). Locator and QSL manager are reported where they stand (a QSL
// manager "NONE" or "none" not at all); name, QTH and notes are composed
// from the kept parts after the whole reply (QRZCQ: its QTH after each
// record). A reply cut short still reports what was read before the cut.
QList<SCallbookField> walkCallbookSearch(ECallbookService eService, const QByteArray &body);

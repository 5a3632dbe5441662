/*
 * Reads the XML replies of the callbook services and knows the names their logins are stored
 * under. A service name is turned into an ECallbookService, which selects the key element of a
 * login reply or the element table of a search reply. The search walk reports some elements as
 * fields at once and keeps others by index, to join them later into a name, an address and a note.
 * Table indexes, the kept count in replyForm and the index ranges used when joining depend on each
 * other and must change together.
 */
#include "services/callbookreplies.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

// What a search reply's element is for: a kept part (its index) or a value
// reported at once.
struct SCallbookElement
{
    const char *name;
    // Must stay below the iKept of the service's form, since it indexes the kept list without a
    // check.
    int iKeep; // index of the kept part; -1 when reported at once
    // Consulted only for reported elements; a kept part gets its kind when the parts are joined.
    SCallbookField::Kind eKind; // reported at once as this kind
};

constexpr int kReported = -1;

// The kept parts by index: QRZ fname, name, addr1, addr2, state, zip,
// country, email; HamQTH nick, adr_name, adr_street1, adr_city, us_state,
// adr_zip, adr_country, email; QRZ.ru ename, esurname, street, city, zip,
// country; QRZCQ address, city, state, zip, country.
constexpr SCallbookElement kQrzElements[] = {
    {"fname", 0, SCallbookField::Name},
    {"name", 1, SCallbookField::Name},
    {"addr1", 2, SCallbookField::Qth},
    {"addr2", 3, SCallbookField::Qth},
    {"state", 4, SCallbookField::Qth},
    {"zip", 5, SCallbookField::Qth},
    {"country", 6, SCallbookField::Qth},
    {"email", 7, SCallbookField::Notes},
    {"grid", kReported, SCallbookField::Locator},
    {"qslmgr", kReported, SCallbookField::QslManager},
};
// Same index layout as the QRZ table: 0 and 1 names, 2 to 6 address, 7 e-mail.
constexpr SCallbookElement kHamQthElements[] = {
    {"nick", 0, SCallbookField::Name},
    {"adr_name", 1, SCallbookField::Name},
    {"adr_street1", 2, SCallbookField::Qth},
    {"adr_city", 3, SCallbookField::Qth},
    {"us_state", 4, SCallbookField::Qth},
    {"adr_zip", 5, SCallbookField::Qth},
    {"adr_country", 6, SCallbookField::Qth},
    {"email", 7, SCallbookField::Notes},
    {"grid", kReported, SCallbookField::Locator},
    {"qsl_via", kReported, SCallbookField::QslManager},
};
// No element here is reported at once, so the fields appear only after the whole reply is read.
constexpr SCallbookElement kQrzRuElements[] = {
    {"ename", 0, SCallbookField::Name}, {"esurname", 1, SCallbookField::Name}, {"street", 2, SCallbookField::Qth},
    {"city", 3, SCallbookField::Qth},   {"zip", 4, SCallbookField::Qth},       {"country", 5, SCallbookField::Qth},
};
// The name is reported directly, so the kept parts are the address alone and start at 0.
constexpr SCallbookElement kQrzCqElements[] = {
    {"name", kReported, SCallbookField::Name},
    {"address", 0, SCallbookField::Qth},
    {"city", 1, SCallbookField::Qth},
    {"state", 2, SCallbookField::Qth},
    {"zip", 3, SCallbookField::Qth},
    {"country", 4, SCallbookField::Qth},
    {"locator", kReported, SCallbookField::Locator},
    {"manager", kReported, SCallbookField::QslManager},
};

struct SCallbookReplyForm
{
    const SCallbookElement *pElements;
    int iElements;
    // One more than the highest index in the table: 8 for indexes 0 to 7.
    int iKept;
    // The element whose children hold the data, compared without regard to case.
    const char *record;
};

// Takes the size from the array's type, so a new table row is counted without further change; a
// plain pointer would not compile.
template <int N> constexpr int countOf(const SCallbookElement (&)[N])
{
    return N;
}

SCallbookReplyForm replyForm(ECallbookService eService)
{
    switch (eService) {
    case ECallbookService::Qrz:
        return {kQrzElements, countOf(kQrzElements), 8, "Callsign"};
    case ECallbookService::HamQth:
        return {kHamQthElements, countOf(kHamQthElements), 8, "search"};
    case ECallbookService::QrzRu:
        return {kQrzRuElements, countOf(kQrzRuElements), 6, "Callsign"};
    case ECallbookService::QrzCq:
        return {kQrzCqElements, countOf(kQrzCqElements), 5, "Callsign"};
    case ECallbookService::Unknown:
        break;
    }
    // The null table tells walkCallbookSearch that there is nothing to read.
    return {nullptr, 0, 0, ""};
}

bool sameName(const QStringRef &name, const char *pszName)
{
    // The stream reader's name is without namespace prefix, so a prefixed element matches too.
    return name.compare(QLatin1String(pszName), Qt::CaseInsensitive) == 0;
}

// The address parts joined, empty ones left out; only when the first or
// the second part (street or city) is there.
QString composeQth(const QStringList &lParts)
{
    // A state, zip or country alone gives nothing. With an empty street, "Springfield", "IL", an
    // empty zip and "USA", the result is "Springfield, IL, USA". The value calls also cope with a
    // list that is too short.
    if (lParts.value(0).isEmpty() && lParts.value(1).isEmpty())
        return QString();
    QStringList lFilled;
    for (const QString &stPart : lParts)
        if (!stPart.isEmpty())
            lFilled << stPart;
    return lFilled.join(QStringLiteral(", "));
}

void addName(QList<SCallbookField> &lFields, const QString &stFirst, const QString &stLast)
{
    // Trimming removes the joining blank when one half is missing: an empty first name and "Lee"
    // give "Lee".
    if (!stFirst.isEmpty() || !stLast.isEmpty())
        lFields.append({SCallbookField::Name, (stFirst + QLatin1Char(' ') + stLast).trimmed()});
}

void addQth(QList<SCallbookField> &lFields, const QStringList &lParts)
{
    const QString stQth = composeQth(lParts);
    if (!stQth.isEmpty())
        lFields.append({SCallbookField::Qth, stQth});
}

void addNotes(QList<SCallbookField> &lFields, const QString &stEmail)
{
    if (!stEmail.isEmpty())
        lFields.append({SCallbookField::Notes, QStringLiteral("e-mail:%1").arg(stEmail)});
}

} // namespace

ECallbookService callbookServiceByName(const QString &stName)
{
    // Names are compared exactly: "hamQTH" is known, "hamqth" gives Unknown.
    if (stName == QLatin1String("qrz"))
        return ECallbookService::Qrz;
    if (stName == QLatin1String("hamQTH"))
        return ECallbookService::HamQth;
    if (stName == QLatin1String("qrz_ru"))
        return ECallbookService::QrzRu;
    if (stName == QLatin1String("qrz_cq"))
        return ECallbookService::QrzCq;
    return ECallbookService::Unknown;
}

QString callbookSection()
{
    return QStringLiteral("callBookSettingsDlg");
}

// The first string of each row is the name callbookServiceByName accepts, so the two functions
// must agree.
SCallbookKeys callbookKeys(ECallbookService eService)
{
    switch (eService) {
    case ECallbookService::Qrz:
        return {"qrz", "loginQRZ", "pwdQRZ"};
    case ECallbookService::HamQth:
        return {"hamQTH", "loginHamQTH", "pwdHamQTH"};
    case ECallbookService::QrzRu:
        return {"qrz_ru", "loginQrzRU", "pwdQrzRU"};
    case ECallbookService::QrzCq:
        return {"qrz_cq", "loginQrzCQ", "pwdQrzCQ"};
    case ECallbookService::Unknown:
        break;
    }
    return {"", "", ""};
}

// Looks for the first key or error after a Session element. With QRZ, a Session holding a Key of
// "abc" gives stKey "abc" and the status "Success"; an Error element puts its text into stStatus
// instead.
SCallbookLogin walkCallbookLogin(ECallbookService eService, const QByteArray &body)
{
    SCallbookLogin login;
    const char *pszKey = "Key";
    if (eService == ECallbookService::HamQth || eService == ECallbookService::QrzRu)
        pszKey = "session_id";
    // Decoded beforehand, so the body counts as UTF-8 whatever encoding its XML declaration names.
    QXmlStreamReader xml(QString::fromUtf8(body));
    while (!xml.atEnd() && !xml.hasError() && login.stKey.isEmpty()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !sameName(xml.name(), "Session"))
            continue;
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (sameName(xml.name(), pszKey)) {
                const QString stKey = xml.readElementText(QXmlStreamReader::SkipChildElements);
                login.stKey = stKey;
                login.stStatus = QStringLiteral("Success");
                break;
            }
            // stKey stays empty here, so the outer loop goes on, and a key in a later Session can
            // still turn the status to "Success".
            if (sameName(xml.name(), "Error")) {
                login.stStatus = xml.readElementText(QXmlStreamReader::SkipChildElements);
                break;
            }
        }
    }
    return login;
}

// Reported fields come first, in reply order, followed for most services by the joined name,
// address and note. If the XML breaks off, the values read whole until then are still returned.
QList<SCallbookField> walkCallbookSearch(ECallbookService eService, const QByteArray &body)
{
    QList<SCallbookField> lFields;
    const SCallbookReplyForm form = replyForm(eService);
    if (!form.pElements || body.isEmpty())
        return lFields;
    // Filled with empty texts up front, so that each index is valid even when the reply lacks the
    // element.
    QStringList lKept;
    for (int i = 0; i < form.iKept; ++i)
        lKept << QString();

    QXmlStreamReader xml(QString::fromUtf8(body));
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !sameName(xml.name(), form.record))
            continue;
        // The record's children, each read whole, until the record ends.
        while (!xml.atEnd() && !xml.hasError()) {
            // An end tag seen here is the record's own, because both readElementText and
            // skipCurrentElement consume the end tag of the child they read.
            const QXmlStreamReader::TokenType eToken = xml.readNext();
            if (eToken == QXmlStreamReader::EndElement)
                break;
            if (eToken != QXmlStreamReader::StartElement)
                continue;
            const SCallbookElement *pUse = nullptr;
            for (int i = 0; i < form.iElements && !pUse; ++i)
                if (sameName(xml.name(), form.pElements[i].name))
                    pUse = &form.pElements[i];
            if (!pUse) {
                // Skips the nested elements too; otherwise a "name" inside an unknown element
                // would be taken for the record's.
                xml.skipCurrentElement();
                continue;
            }
            const QString stValue = xml.readElementText(QXmlStreamReader::SkipChildElements);
            // A value the cut went through is not a value.
            if (xml.hasError())
                break;
            if (pUse->iKeep != kReported) {
                // A repeated element replaces the earlier value.
                lKept[pUse->iKeep] = stValue;
            } else if (pUse->eKind != SCallbookField::QslManager) {
                // Reported even when empty, unlike a QSL manager.
                lFields.append({pUse->eKind, stValue});
            } else if (!stValue.isEmpty() && stValue != QLatin1String("NONE") && stValue != QLatin1String("none")) {
                // Reached only by a real manager: an empty text, "NONE" and "none" stand for no
                // manager and are dropped.
                lFields.append({pUse->eKind, stValue});
            }
        }
        // Added for each record, while the other services get a single address after the whole
        // reply.
        if (eService == ECallbookService::QrzCq)
            addQth(lFields, lKept);
    }

    switch (eService) {
    case ECallbookService::Qrz:
        addName(lFields, lKept[0], lKept[1]);
        // Five parts from index 2, so 2 to 6: both address lines, state, zip and country. Index 7
        // is the e-mail.
        addQth(lFields, lKept.mid(2, 5));
        addNotes(lFields, lKept[7]);
        break;
    case ECallbookService::HamQth: {
        const QString &stNick = lKept[0];
        const QString &stFull = lKept[1];
        // The full name wins when it contains the nickname: "Bob" with "Bob Stone" gives "Bob
        // Stone", but "Bob" with "Robert Stone" gives "Bob". An empty nickname is contained in any
        // text, so the full name is used then.
        if (!stNick.isEmpty() || !stFull.isEmpty())
            lFields.append({SCallbookField::Name, !stFull.isEmpty() && stFull.contains(stNick) ? stFull : stNick});
        addQth(lFields, lKept.mid(2, 5));
        addNotes(lFields, lKept[7]);
        break;
    }
    case ECallbookService::QrzRu:
        addName(lFields, lKept[0], lKept[1]);
        // Four parts, 2 to 5, as this table has no state.
        addQth(lFields, lKept.mid(2, 4));
        break;
    // The QRZCQ address was added inside the loop, and Unknown returned before it.
    case ECallbookService::QrzCq:
    case ECallbookService::Unknown:
        break;
    }
    return lFields;
}

/*
 * Answers lookups between DXCC codes, country names, prefixes and flags from the shared tables,
 * and keeps a separate country list that is loaded from JSON, matched with the entity table and
 * turned into an SQL script. Lookups and list work take dxccMutex themselves, and some call each
 * other while holding it, so the mutex must let the same thread lock it again. The list is empty
 * until loadDxccEntityJson fills it. verifyDxcc_DxPfx then changes it in memory only, so its
 * results reach the file through a later saveDxccEntityJson and the script through a later
 * buildCty2DxccScript.
 */
#include "country/countrylist.h"

#include "country/dxcccodes.h"
#include "country/dxccdatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Guarded by dxccMutex().
QVector<Cty2DxccEntry> g_list;

// Each placeholder must match a key that buildCty2DxccScript fills in, since an unknown one would
// stay in the SQL as text. recId is absent because the table numbers its rows itself.
const char kInsertTemplate[] =
    "INSERT INTO tbl_Cty2Dxcc (stCountry, iCountryCode, stCountryFlag, stEntityDeleted, iCRC12, iDxPfx, "
    "stReserv2, stReserv3, stReserv4, stNotes) VALUES ('#stCountry#', '#iCountryCode#', '#stCountryFlag#', "
    "'#stEntityDeleted#', '#iCRC12#', '#iDxPfx#', '#stReserv2#', '#stReserv3#', '#stReserv4#', '#stNotes#');\r\n";

// Replaces the "#name#" placeholders of a template in one pass, so a value
// that itself looks like a placeholder is left as it is.
QString fillTemplate(const QString &stTemplate, const QHash<QString, QString> &hValues)
{
    QString stOut;
    stOut.reserve(stTemplate.size() + 128);
    int i = 0;
    while (i < stTemplate.size()) {
        if (stTemplate[i] == QLatin1Char('#')) {
            const int iEnd = stTemplate.indexOf(QLatin1Char('#'), i + 1);
            // indexOf gives -1 when no closing mark follows, and the '#' is then copied as plain
            // text. The same happens with an unknown name: only its first '#' is passed over, so
            // its second one can still open the next placeholder.
            if (iEnd > i) {
                const auto it = hValues.constFind(stTemplate.mid(i + 1, iEnd - i - 1));
                if (it != hValues.constEnd()) {
                    // The value goes straight to the output and the scan resumes after the closing
                    // mark. With x = "#y#", the template "a#x#b" gives "a#y#b", even if y has a
                    // value too.
                    stOut += *it;
                    i = iEnd + 1;
                    continue;
                }
            }
        }
        stOut += stTemplate[i];
        ++i;
    }
    return stOut;
}

// The keys must stay the same as in fromJson, or a field is lost on the way through the file.
QJsonObject toJson(const Cty2DxccEntry &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("Country"), e.stCountry);
    o.insert(QStringLiteral("CountryCode"), e.iCountryCode);
    o.insert(QStringLiteral("CountryFlag"), e.stCountryFlag);
    o.insert(QStringLiteral("EntityDeleted"), e.stEntityDeleted);
    o.insert(QStringLiteral("CRC12"), e.iCRC12);
    o.insert(QStringLiteral("dxPfx"), e.iDxPfx);
    o.insert(QStringLiteral("reserv2"), e.stReserv2);
    o.insert(QStringLiteral("reserv3"), e.stReserv3);
    o.insert(QStringLiteral("reserv4"), e.stReserv4);
    o.insert(QStringLiteral("notes"), e.stNotes);
    return o;
}

Cty2DxccEntry fromJson(const QJsonObject &o)
{
    // A missing key or a value of the wrong type raises no error: texts become empty, the code and
    // the prefix index become -1 and the checksum 0.
    Cty2DxccEntry e;
    e.stCountry = o.value(QStringLiteral("Country")).toString();
    e.iCountryCode = o.value(QStringLiteral("CountryCode")).toInt(-1);
    e.stCountryFlag = o.value(QStringLiteral("CountryFlag")).toString();
    e.stEntityDeleted = o.value(QStringLiteral("EntityDeleted")).toString();
    e.iCRC12 = o.value(QStringLiteral("CRC12")).toInt(0);
    e.iDxPfx = o.value(QStringLiteral("dxPfx")).toInt(-1);
    e.stReserv2 = o.value(QStringLiteral("reserv2")).toString();
    e.stReserv3 = o.value(QStringLiteral("reserv3")).toString();
    e.stReserv4 = o.value(QStringLiteral("reserv4")).toString();
    e.stNotes = o.value(QStringLiteral("notes")).toString();
    return e;
}

// Entity of a prefix entry, or nullptr for an index out of range.
const DxccEntity *entityOfPrefixIndex(qint32 iIndex)
{
    // The caller must hold dxccMutex, and go on holding it while it uses the returned pointer,
    // which leads into the shared table.
    const DxccTables &t = dxccTables();
    if (iIndex < 0 || iIndex >= t.vPrefixEntries.size())
        return nullptr;
    // A prefix entry only holds the index of its entity, so this second index is checked as well
    // before it is used.
    const qint32 iEntity = t.vPrefixEntries[iIndex].m_iDxccEntry;
    if (iEntity < 0 || size_t(iEntity) >= t.vEntities.size())
        return nullptr;
    return &t.vEntities[size_t(iEntity)];
}

} // namespace

// Hands out the list itself without locking, so the caller must hold dxccMutex for as long as it
// uses the reference. cty2DxccSnapshot gives a copy that needs no lock afterwards.
QVector<Cty2DxccEntry> &convCty2Dxcc()
{
    return g_list;
}

QVector<Cty2DxccEntry> cty2DxccSnapshot()
{
    DxccLock lock(dxccMutex());
    return g_list;
}

qint32 countryCodeByName(const QString &stName)
{
    // Blanks around the name are ignored. 0 stands for "no such country", for an empty name as
    // well as an unknown one, and the flag lookups below rely on that.
    const QString st = stName.trimmed();
    if (st.isEmpty())
        return 0;
    DxccLock lock(dxccMutex());
    return dxccTables().hCountryNameToCode.value(st, 0);
}

QString countryNameByDxccCode(qint32 iCode)
{
    if (iCode < 0)
        return QString();
    DxccLock lock(dxccMutex());
    // An unknown code gives an empty string, just as a negative one does.
    return dxccTables().hCodeToCountryName.value(iCode);
}

QString officialPrefixByDxccCode(qint32 iCode)
{
    if (iCode < 0)
        return QString();
    DxccLock lock(dxccMutex());
    return dxccTables().hCodeToOfficialPrefix.value(iCode);
}

QMap<QString, qint32> dxccCodeByPrefix()
{
    DxccLock lock(dxccMutex());
    return dxccTables().hOfficialPrefixToCode;
}

QString flagByDxccCode(qint32 iCode)
{
    if (iCode < 0)
        return QString();
    DxccLock lock(dxccMutex());
    return dxccTables().hCodeToFlagPath.value(iCode);
}

QString flagByCountryName(const QString &stName)
{
    // Goes by way of the code, because the flag paths are stored by code and not by name.
    const qint32 iCode = countryCodeByName(stName);
    if (iCode == 0)
        return QString();
    return flagByDxccCode(iCode);
}

QString countryNameByPrefixIndex(qint32 iIndex)
{
    DxccLock lock(dxccMutex());
    const DxccEntity *pEntity = entityOfPrefixIndex(iIndex);
    return pEntity ? pEntity->m_stCountryName : QString();
}

QString dxccPrefixByPrefixIndex(qint32 iIndex)
{
    DxccLock lock(dxccMutex());
    const DxccEntity *pEntity = entityOfPrefixIndex(iIndex);
    return pEntity ? pEntity->dxccEntityNamePart(true) : QString();
}

QString dxccPrefixByEntityIndex(qint32 iEntity)
{
    DxccLock lock(dxccMutex());
    // Takes an index into the entity table itself, unlike dxccPrefixByPrefixIndex, which starts
    // from a prefix entry; the two kinds of index are not interchangeable.
    const DxccTables &t = dxccTables();
    if (iEntity < 0 || size_t(iEntity) >= t.vEntities.size())
        return QString();
    return t.vEntities[size_t(iEntity)].dxccEntityNamePart(true);
}

QString flagByPrefixIndex(qint32 iIndex)
{
    DxccLock lock(dxccMutex());
    const DxccEntity *pEntity = entityOfPrefixIndex(iIndex);
    if (!pEntity)
        return QString();
    // The chain runs from prefix entry to entity, name, code and flag. Both calls lock dxccMutex
    // again while it is held here, which keeps the tables the same for all steps and the entity
    // pointer valid.
    const qint32 iCode = countryCodeByName(pEntity->m_stCountryName);
    if (iCode == 0)
        return QString();
    return flagByDxccCode(iCode);
}

bool loadDxccEntityJson(const QString &stPath)
{
    DxccLock lock(dxccMutex());
    // The old list goes first, so after a failed open the list is empty and does not keep its
    // earlier content.
    g_list.clear();
    QFile file(stPath);
    if (!file.exists()) {
        // Without a file the list is built from the program's own code table. It starts at 1
        // because code 0 means "not found"; the prefix indexes are left for verifyDxcc_DxPfx to
        // fill in.
        for (int iCode = 1; iCode < kDxccCodeCount; ++iCode) {
            Cty2DxccEntry e;
            e.stCountry = dxccCodeName(iCode);
            e.iCountryCode = iCode;
            e.stCountryFlag = dxccCodeFlagFile(iCode);
            e.stEntityDeleted = dxccCodeDeleted(iCode);
            g_list.append(e);
        }
        // Writes the new list out so that the next start finds a file. The list in memory is
        // usable even if this fails, so the answer is true either way.
        saveDxccEntityJson(stPath);
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcCountry) << "cannot open" << stPath << file.errorString();
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    // Text that is not valid JSON gives a null document, which is no array either. Both cases log
    // a warning and leave the list empty, yet the answer stays true: false only means that an
    // existing file could not be opened.
    if (doc.isArray()) {
        const QJsonArray array = doc.array();
        for (const QJsonValue &v : array) {
            if (v.isObject())
                g_list.append(fromJson(v.toObject()));
        }
    } else {
        qCWarning(lcCountry) << stPath << "holds no country list";
    }
    return true;
}

bool saveDxccEntityJson(const QString &stPath)
{
    DxccLock lock(dxccMutex());
    QFile file(stPath);
    // Opening already empties the file, so the old content is gone before the new list is written.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(lcCountry) << "cannot write" << stPath << file.errorString();
        return false;
    }
    QJsonArray array;
    // qAsConst keeps the loop from detaching the shared vector, which would copy the whole list
    // just to read it.
    for (const Cty2DxccEntry &e : qAsConst(g_list))
        array.append(toJson(e));
    // QJsonObject keeps its keys sorted by code point, which is the order the
    // file has always had (upper case before lower case).
    file.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return true;
}

int verifyDxccCountry()
{
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    int iErrors = 0;
    for (size_t i = 0; i < t.vEntities.size(); ++i) {
        const QString &stName = t.vEntities[i].m_stCountryName;
        // Looks the name up in the fixed code table, not in the loaded list, so the result does
        // not depend on loadDxccEntityJson. It only counts and logs; nothing is changed.
        if (dxccCodeOfName(stName) == 0) {
            qCDebug(lcCountry) << "##### verifyDxccCountry - country \"" << stName << "\", index in DxccEntry "
                               << int(i) << "not found";
            ++iErrors;
        }
    }
    qCDebug(lcCountry) << "##### verifyDxccCountry - total errors \"" << iErrors;
    return iErrors;
}

int verifyDxcc_DxPfx()
{
    DxccLock lock(dxccMutex());
    const DxccTables &t = dxccTables();
    int iAppended = 0;
    for (size_t i = 0; i < t.vEntities.size(); ++i) {
        const QString &stName = t.vEntities[i].m_stCountryName;
        bool bFound = false;
        // The search goes on after a hit, so every list entry with this name gets the index. If
        // two entities share a name, the later index wins.
        for (Cty2DxccEntry &e : g_list) {
            if (e.stCountry == stName) {
                e.iDxPfx = qint32(i);
                bFound = true;
            }
        }
        if (bFound)
            continue;
        // An entity the list lacks gets an entry with code -1, to be completed by hand, and a note
        // that makes it easy to find in the saved file. Since the entry now carries the name, a
        // second run finds it and appends nothing for it.
        Cty2DxccEntry e;
        e.stCountry = stName;
        e.iCountryCode = -1;
        e.stEntityDeleted = QStringLiteral("N");
        e.iCRC12 = 0;
        e.iDxPfx = qint32(i);
        e.stNotes = QStringLiteral("Missed data for dxPfx");
        g_list.append(e);
        ++iAppended;
        // One line per entity: the debug log keeps one message to a line.
        qCDebug(lcCountry).noquote() << "Missed data in ConvCty2DXCC:" << stName << "; idx =" << i;
    }
    qCDebug(lcCountry) << "##### verifyDxcc_DxPfx - total errors \"" << iAppended;
    return iAppended;
}

QString cty2DxccCreateStatement()
{
    // The column names must agree with those in kInsertTemplate, as both end up in the same
    // script.
    return QStringLiteral("CREATE TABLE tbl_Cty2Dxcc (\r\n"
                          "recId INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\r\n"
                          "stCountry VARCHAR(128) NOT NULL DEFAULT '',\r\n"
                          "iCountryCode INTEGER NOT NULL DEFAULT 0,\r\n"
                          "stCountryFlag VARCHAR(128) NOT NULL DEFAULT '',\r\n"
                          "stEntityDeleted VARCHAR(8) NOT NULL DEFAULT 1,\r\n"
                          "iCRC12 INTEGER NOT NULL DEFAULT 0,\r\n"
                          "iDxPfx INTEGER NOT NULL DEFAULT -1,\r\n"
                          "stReserv2 VARCHAR(128) NOT NULL DEFAULT '',\r\n"
                          "stReserv3 VARCHAR(128) NOT NULL DEFAULT '',\r\n"
                          "stReserv4 VARCHAR(128) NOT NULL DEFAULT '',\r\n"
                          "stNotes VARCHAR(256) NOT NULL DEFAULT ''\r\n"
                          ");\r\n");
}

QString buildCty2DxccScript()
{
    DxccLock lock(dxccMutex());
    // Dropping the table first lets the script run on a database that already has it; the rows
    // there are replaced, not added to.
    QString stScript = QStringLiteral("DROP TABLE IF EXISTS tbl_Cty2Dxcc;\r\n") + cty2DxccCreateStatement();
    const QString stTemplate = QString::fromLatin1(kInsertTemplate);
    // One hash serves all rows. Each pass sets all ten keys again, so no value of the previous
    // country can slip into the next row.
    QHash<QString, QString> h;
    for (const Cty2DxccEntry &e : qAsConst(g_list)) {
        QString stCountry = e.stCountry;
        // In SQL a quote inside a quoted text is written twice: "Cote d'Ivoire" becomes "Cote
        // d''Ivoire". Left single, it would end the text early and break the statement.
        stCountry.replace(QLatin1Char('\''), QLatin1String("''"));
        h[QStringLiteral("stCountry")] = stCountry;
        h[QStringLiteral("iCountryCode")] = QString::number(e.iCountryCode);
        h[QStringLiteral("stCountryFlag")] = e.stCountryFlag;
        h[QStringLiteral("stEntityDeleted")] = e.stEntityDeleted;
        // Written as 0 whatever the entry holds; the checksum of the list is kept only in the JSON
        // file.
        h[QStringLiteral("iCRC12")] = QStringLiteral("0");
        h[QStringLiteral("iDxPfx")] = QString::number(e.iDxPfx);
        h[QStringLiteral("stReserv2")] = e.stReserv2;
        h[QStringLiteral("stReserv3")] = e.stReserv3;
        h[QStringLiteral("stReserv4")] = e.stReserv4;
        h[QStringLiteral("stNotes")] = e.stNotes;
        stScript += fillTemplate(stTemplate, h);
    }
    return stScript;
}

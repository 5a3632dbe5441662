/*
 * Answers what a QML contest module asks of the program: contest settings, call and country
 * lookups, files in the contests folder, log records and JSON commands. Contest data comes from
 * the contest mode fetched once in the constructor; without one the getters give empty text or the
 * current time. CMainServices is looked up anew for macros, mode data and edits, and may be null.
 * The log is read through a CLogDb made for each call, and an edit is announced through
 * CManagerSlotSignal.
 */
#include "contest/qmlkovmanager.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "contest/contestmode.h"
#include "contest/qmlsqlquery.h"
#include "country/dxccdatabase.h"
#include "country/dxccinfo.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "logbook/logdb.h"

#include "logbook/qsodata.h"
#include "platform/folders.h"
#include <QQmlEngine>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

// The two forms differ in the number of spaces between date and time, so they are not
// interchangeable as text. Both use 24 hours, since neither has an AM/PM part.
const char kManagerDateForm[] = "yyyy-MM-dd hh:mm:ss";
const char kQmlContestDateForm[] = "yyyy-MM-dd  HH:mm:ss";

bool isInside(const QString &stPath, const QString &stRoot)
{
    // The added slash keeps out siblings with the same beginning: for the root /data/contests,
    // /data/contests/a is inside and /data/contests2/a is not.
    return stPath == stRoot || stPath.startsWith(stRoot + QLatin1Char('/'));
}

// A record id of a request: a whole number, or a text of one; anything else 0.
quint32 requestRecId(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // 12 comes back as 12; 12.5 is cut to 12, compares unequal and gives 0. The sign is tested
        // first because converting a negative double to an unsigned type is undefined.
        return d >= 0 && d == static_cast<double>(static_cast<quint32>(d)) ? static_cast<quint32>(d) : 0;
    }
    return v.isString() ? v.toString().trimmed().toUInt() : 0;
}

QJsonArray adifRecords(const QJsonArray &ids)
{
    QJsonArray records;
    CLogDb db;
    for (const QJsonValue &v : ids) {
        // Only null entries are dropped. An unreadable id is looked up as record 0 and still adds
        // an entry, so [5, null, "x"] gives two.
        if (v.isNull())
            continue;
        records.append(db.selectQsoByRecId(requestRecId(v)).toAdif());
    }
    return records;
}

QJsonArray countryList()
{
    QJsonArray list;
    // Held until the list is complete, because the loop reads the entries in place in the shared
    // tables.
    const DxccLock lock(dxccMutex());
    for (const DxccEntity &e : dxccTables().vEntities) {
        QJsonObject o;
        o.insert(QStringLiteral("NAME"), e.m_stCountryName);
        o.insert(QStringLiteral("PREFIX"), e.dxccEntityNamePart(true));
        o.insert(QStringLiteral("CONTINENT"), e.GetContinent());
        list.append(o);
    }
    return list;
}

} // namespace

QString SQmlContest::dateText(const QDateTime &dt)
{
    return dt.toString(QLatin1String(kQmlContestDateForm));
}

QDateTime SQmlContest::dateFromText(const QString &st)
{
    QDateTime dt = QDateTime::fromString(st, QLatin1String(kQmlContestDateForm));
    // Relabels the parsed time as UTC without shifting it: 18:00 in the text becomes 18:00 UTC,
    // whatever the local zone. Text that does not parse comes back as an invalid date.
    if (dt.isValid())
        dt.setTimeSpec(Qt::UTC);
    return dt;
}

CQmlKovManager::CQmlKovManager(QObject *parent) : QObject(parent)
{
    if (CMainServices *pServices = CMainServices::instance())
        m_pContest = pServices->contestMode();
}

CQmlKovManager::~CQmlKovManager()
{
    CMainServices *pServices = CMainServices::instance();
    CContestMode *pRunning = pServices ? pServices->contestMode() : nullptr;
    // The views that loadExtraQml() adds are children of this object and also stand in the contest
    // mode's list. Left to QObject's cleanup of children, they would leave dangling pointers
    // there. The loop empties the whole list, taking each pointer out before deleting its view.
    while (pRunning && !pRunning->extraViews().isEmpty())
        delete pRunning->extraViews().takeFirst();
}

SContestSettings CQmlKovManager::definition() const
{
    return m_pContest ? m_pContest->definition() : SContestSettings();
}

QString CQmlKovManager::myCall() const
{
    return m_pContest ? definition().YourCall() : QString();
}

QString CQmlKovManager::startDateTime() const
{
    // Without a contest the current local time stands in, so the text is never empty for that
    // reason.
    return m_pContest ? definition().startDate().toString(QLatin1String(kManagerDateForm))
                      : QDateTime::currentDateTime().toString(QLatin1String(kManagerDateForm));
}

QString CQmlKovManager::endDateTime() const
{
    return m_pContest ? definition().endDate().toString(QLatin1String(kManagerDateForm))
                      : QDateTime::currentDateTime().toString(QLatin1String(kManagerDateForm));
}

QDateTime CQmlKovManager::startQDateTime() const
{
    return m_pContest ? definition().startDate() : QDateTime::currentDateTime();
}

QDateTime CQmlKovManager::endQDateTime() const
{
    return m_pContest ? definition().endDate() : QDateTime::currentDateTime();
}

QString CQmlKovManager::myLocator() const
{
    return m_pContest ? definition().MyLocator() : QString();
}

QString CQmlKovManager::myTransiverPower() const
{
    return m_pContest ? definition().TransiverPower() : QString();
}

QString CQmlKovManager::myName() const
{
    return m_pContest ? definition().MyName() : QString();
}

int CQmlKovManager::getDxccInfo(CQmlDxccInfo *dxccInfo)
{
    if (!dxccInfo)
        return -1;
    // Copied first, because the lookup also receives the object itself and could change its sCall
    // while still reading the call.
    const QString stCall = dxccInfo->sCall;
    return lookupDxccInfo(stCall, *dxccInfo);
}

QString CQmlKovManager::getPrefFromCall(QString _stCall)
{
    return m_pContest ? m_pContest->checkCall(_stCall) : QString();
}

QString CQmlKovManager::getWpx(QString _stCall)
{
    return wpxPrefix(_stCall);
}

double CQmlKovManager::getLocatorDistance(QString loc1, QString loc2)
{
    const GridPosition from = locatorToGrid(loc1);
    const GridPosition to = locatorToGrid(loc2);
    // A level above 2 at either end gives -1 before anything is calculated, so callers must test
    // for -1 before using the distance.
    if (from.cLevel > 2 || to.cLevel > 2)
        return -1;
    double dDistance = 0;
    bearingDistance(from, to, &dDistance);
    return dDistance;
}

QString CQmlKovManager::contestFilePath(const QString &stName)
{
    if (stName.isEmpty())
        return QString();
    // Canonical paths have links and ".." resolved, so root and file can be compared as text. The
    // result is empty when the folder does not exist.
    const QString stRoot = QFileInfo(contestsDir()).canonicalFilePath();
    if (stRoot.isEmpty())
        return QString();
    const QFileInfo fi(QDir(contestsDir()).filePath(stName)); // an absolute name stays as it is
    // An existing file counts by its target; a new one by its folder.
    const QString stCanonical = fi.exists() ? fi.canonicalFilePath() : [&fi] {
        // A file that does not exist has no canonical path, so its folder is resolved and the name
        // put back. With the root /data/contests, a new "../x.txt" becomes /data/x.txt and is
        // refused; a name in a missing folder is refused too.
        const QString stDir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        return stDir.isEmpty() ? QString() : stDir + QLatin1Char('/') + fi.fileName();
    }();
    if (stCanonical.isEmpty() || stCanonical == stRoot || !isInside(stCanonical, stRoot))
        return QString();
    return stCanonical;
}

QString CQmlKovManager::readAllFromFile(QString fName)
{
    const QString stPath = contestFilePath(fName);
    QFile file(stPath);
    // Callers cannot tell the cases apart: a refused name, a missing file, a folder, a failed open
    // and an empty file all give an empty text.
    if (stPath.isEmpty() || !QFileInfo(stPath).isFile() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool CQmlKovManager::writeAllToFile(QString fName, QString data)
{
    const QString stPath = contestFilePath(fName);
    if (stPath.isEmpty() || QFileInfo(stPath).isDir())
        return false;
    QFile file(stPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray ba = data.toUtf8();
    // The count is compared in UTF-8 bytes, not characters: "é" is one character but two bytes.
    // The flush brings out errors, such as a full disk, that buffering would hide.
    return file.write(ba) == ba.size() && file.flush();
}

QString CQmlKovManager::extFieldValue(int _iField)
{
    if (!m_pContest)
        return QString();
    const QMap<int, QString> &fields = m_pContest->definition().extFields();
    if (!fields.contains(_iField))
        return QString();
    // The value is the last part of a text with two or four parts: "a;b" gives "b" and "a;b;c;d"
    // gives "d". Three parts, or one, give an empty text.
    const QStringList parts = fields.value(_iField).split(QLatin1Char(';'));
    if (parts.size() == 2)
        return parts.at(1);
    if (parts.size() == 4)
        return parts.at(3);
    return QString();
}

QString CQmlKovManager::cabrilloFolder()
{
    return cabrilloDir();
}

bool CQmlKovManager::loadExtraQml(SQmlContest *_qmlContest)
{
    if (!_qmlContest)
        return false;
    auto *pExtra = new CContestMode(this);
    pExtra->setDefinition(_qmlContest->definition());
    pExtra->setContestName(_qmlContest->contestName());
    pExtra->setModuleFile(_qmlContest->contestFileName());
    pExtra->setKind(3);
    // The new mode is fully set up before it starts. Once started it goes into the running
    // contest's list, which the destructor empties; without a contest, or if the start fails, it
    // is deleted here.
    if (m_pContest && pExtra->startContest()) {
        m_pContest->extraViews().append(pExtra);
        return true;
    }
    delete pExtra;
    return false;
}

void CQmlKovManager::runMacro(QString _text)
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->runMacroByName(_text);
}

void CQmlKovManager::getModeData(CQmlModeData *modeData)
{
    CMainServices *pServices = CMainServices::instance();
    // If either pointer is null, the caller's object stays as it was.
    if (modeData && pServices)
        pServices->slotQmlGetModeData(modeData);
}

QVariantList CQmlKovManager::getQsoList(QString filter)
{
    // An empty filter means the contest's own period in ascending UTC order. Without a contest it
    // stays empty and goes to the database as it is.
    if (m_pContest && filter.isEmpty()) {
        const QString stForm = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
        filter = QStringLiteral("fromdate=%1;todate=%2;sortby=UTC ASC ")
                     .arg(m_pContest->startDate().toString(stForm), m_pContest->endDate().toString(stForm));
    }
    // The program's own work, however long the log: not the module's time.
    const CModuleWatchdog::HostWork work(CModuleWatchdog::of(qmlEngine(this)));
    CLogDb db;
    // The filter is marked as coming from a module, even when it was built above.
    return db.selectQsoList(filter, CLogDb::CriteriaSource::Module);
}

QVariantList CQmlKovManager::getQsoList()
{
    return getQsoList(QString());
}

QString CQmlKovManager::cmd(QString strJson)
{
    // Both keys are present from the start, so broken JSON, an unknown type and EDIT_QSO all
    // return empty texts. An EDIT_QSO reply therefore does not show whether the record was
    // changed.
    QJsonObject reply {{QStringLiteral("TYPE"), QString()}, {QStringLiteral("DATA"), QString()}};
    const QJsonObject request = QJsonDocument::fromJson(strJson.toUtf8()).object();
    const QString stType = request.value(QStringLiteral("TYPE")).toString();
    if (stType == QLatin1String("GET_ADIF_HDR")) {
        reply.insert(QStringLiteral("TYPE"), QStringLiteral("ADIF_HDR"));
        reply.insert(QStringLiteral("DATA"), QsoData::adifHeader());
    } else if (stType == QLatin1String("GET_ADIF_QSO")) {
        reply.insert(QStringLiteral("TYPE"), QStringLiteral("ADIF_QSO"));
        // A DATA value that is not an array reads as an empty one, so the reply then holds an
        // empty list.
        reply.insert(QStringLiteral("DATA"), adifRecords(request.value(QStringLiteral("DATA")).toArray()));
    } else if (stType == QLatin1String("GET_COUNTRY_LIST")) {
        reply.insert(QStringLiteral("TYPE"), QStringLiteral("COUNTRY_LIST"));
        reply.insert(QStringLiteral("DATA"), countryList());
    } else if (stType == QLatin1String("EDIT_QSO")) {
        editQso(request.value(QStringLiteral("QSO")));
    }
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Indented));
}

void CQmlKovManager::editQso(const QJsonValue &id)
{
    // A number instead of the decimal text reads as record 0.
    const quint32 uiRecId = id.isString() ? id.toString().trimmed().toUInt() : 0;
    CMainServices *pServices = CMainServices::instance();
    CLogDb db;
    const QsoData before = db.selectQsoByRecId(uiRecId);
    // Comparing the id with the one asked for shows that the record was really found.
    if (!pServices || uiRecId == 0 || before.uiRecId != uiRecId)
        return;
    // A false result ends the edit with no notice to the rest of the program.
    if (!pServices->editQso(before))
        return;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // A change is announced as a delete followed by a save, in that order, so receivers drop the
    // old record before they take the new one. The delete carries the record as read before the
    // edit; the save needs a fresh read, since that copy still has the old values.
    pHub->slotSSDeleteQSO(this, before, static_cast<int>(uiRecId));
    pHub->slotSaveQSO(this, {db.selectQsoByRecId(uiRecId)});
}

// The QML manager object of contest modules and the contest definition
// record that modules fill for an extra view.

#include "../common/contestfixture.h"
#include "../common/messagerecorder.h"
#include "../common/testdirs.h"
#include "../logbook/logtesthelpers.h"

#include "app/hub/managerslotsignal.h"
#include "contest/contestqmltypes.h"
#include "contest/qmlkovmanager.h"
#include "contest/qmlsqlquery.h"
#include "country/dxccdatabase.h"
#include "country/dxccinfo.h"
#include "country/locator.h"
#include "logbook/logdb.h"
#include "platform/folders.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace logtest;

namespace {

// The country file the program ships.
QString shippedCty()
{
    return testdirs::sourceDir("/resources/data/cty.dat");
}
// The whole reply text is compared, so the four-blank indent, DATA before TYPE and the closing
// line feed all count. cmdEditQso, cmdInvalid and registeredTypes expect exactly these bytes.
const char kEmptyReply[] = "{\n    \"DATA\": \"\",\n    \"TYPE\": \"\"\n}\n";

// The period runs two hours, 08:00 to 10:00 UTC, and the rows in addQsos are placed around it. A
// change of the dates here also changes what qsoList must expect.
SContestSettings contestDefinition()
{
    SContestSettings c;
    c.setYourCall(QStringLiteral("DL0KOV"));
    c.setMyLocator(QStringLiteral("JO62QM"));
    c.setMyName(QStringLiteral("Jan"));
    c.setTransiverPower(QStringLiteral("LOW"));
    c.setStartDate(utc("2024-03-02T08:00:00"));
    c.setEndDate(utc("2024-03-02T10:00:00"));
    // The four extra fields hold two, three, four and one semicolon-separated parts, the cases
    // that extFieldValue_data goes through. Field 7 in that table is deliberately not set here.
    c.setExtField(0, QStringLiteral("Caption;value two"));
    c.setExtField(1, QStringLiteral("a;b;c"));
    c.setExtField(2, QStringLiteral("a;b;c;value four"));
    c.setExtField(3, QStringLiteral("single"));
    return c;
}

// The entities of a CTY file in file order: name, prefix (before an "=" that
// is not first) and continent, read here without the program's parser.
// Every entity counts, Minami Torishima in ITU zone 90 too.
QList<QStringList> ctyEntities(const QString &stPath)
{
    // Stays empty if the file cannot be opened. cmdCountryList catches that with its check for
    // more than 300 entities.
    QList<QStringList> l;
    QFile f(stPath);
    if (!f.open(QIODevice::ReadOnly))
        return l;
    // Latin-1 maps each byte to one character, so no byte of the file can fail to decode.
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &stLine : lines) {
        // Entity lines start in the first column, while the prefix lines below them are indented.
        // The empty test comes first because at(0) must not be called on an empty string.
        if (stLine.isEmpty() || stLine.at(0).isSpace())
            continue;
        // Field 0 is the name, field 3 the continent and field 7 the prefix, so a line with fewer
        // than eight fields cannot be read as an entity.
        const QStringList fields = stLine.split(QLatin1Char(':'));
        if (fields.size() < 8)
            continue;
        QString stPfx = fields.at(7).trimmed();
        // indexOf gives -1 without an "=", and 0 when the prefix begins with one; both leave the
        // text whole. "AB=CD" has its "=" at 2 and becomes "AB".
        const int iEq = stPfx.indexOf(QLatin1Char('='));
        if (iEq > 0)
            stPfx = stPfx.left(iEq);
        if (stPfx.startsWith(QLatin1Char('*'))) // the file's mark of an entity of one award list
            stPfx.remove(0, 1);
        // Same order of the three texts as the list that cmdCountryList builds from each reply
        // object.
        l << QStringList {fields.at(0).trimmed(), stPfx, fields.at(3).trimmed()};
    }
    return l;
}

// Central angle of two positions (spherical law of cosines), in degrees.
double centralAngle(const GridPosition &a, const GridPosition &b)
{
    const double kRad = M_PI / 180.0;
    const double dCos = std::sin(a.dLat * kRad) * std::sin(b.dLat * kRad)
                        + std::cos(a.dLat * kRad) * std::cos(b.dLat * kRad) * std::cos((b.dLon - a.dLon) * kRad);
    // Rounding can push the cosine of two equal positions slightly above 1, where acos returns
    // NaN. The clamp keeps the "same" row of locatorDistance at an angle of 0.
    return std::acos(qBound(-1.0, dCos, 1.0)) / kRad;
}

// A short write counts as a failure, and old content is cut off first. The file is closed when f
// goes out of scope, so callers can read it back at once.
bool writeFile(const QString &stPath, const QByteArray &data)
{
    QFile f(stPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and around each
// row of its data table. Every row therefore gets a reset log, a new engine and new services,
// while the contests folder and the country data carry over from row to row.
class TstQmlKovManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void properties_data();
    void properties();
    void extFieldValue_data();
    void extFieldValue();
    void prefixes();
    void dxccInfo();
    void locatorDistance_data();
    void locatorDistance();
    void files_data();
    void files();
    void utf8RoundTrip();
    void qsoList();
    void modeData();
    void runMacro();
    void cmdAdifQso();
    void cmdAdifHeader();
    void cmdCountryList();
    void cmdEditQso_data();
    void cmdEditQso();
    void cmdInvalid_data();
    void cmdInvalid();
    void qmlContestDates_data();
    void qmlContestDates();
    void qmlContestDefaults();
    void extraViews();
    void extraViewFromModule();
    void registeredTypes();

private:
    // Ids come back in the order of insertion, not of time, and the list is empty if a QSO could
    // not be stored.
    QList<quint32> addQsos();

    TempLog m_log;
    // Lies apart from the contests folder and is the target of the names and symlinks in files()
    // that lead out.
    QTemporaryDir m_outside;
    // Holds a plain pointer to the engine in use, which tests set to null to act out a program
    // without a contest. Whoever replaces the engine must also change that pointer.
    std::unique_ptr<kovatest::ContestDockServices> m_pServices;
    std::unique_ptr<CContestMode> m_pEngine;
};

void TstQmlKovManager::initTestCase()
{
    // Must be set before Qt Quick creates its first scene, since the backend is chosen then. The
    // software one needs no graphics hardware.
    qputenv("QT_QUICK_BACKEND", "software");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    // The QML text in registeredTypes and the contest modules can import these types only after
    // they are registered.
    registerContestQmlTypes();
    QVERIFY(QFile::exists(shippedCty()));
    clearDxccTables();
    // db ends with this function, yet the later look-ups rely on what it loaded, so the country
    // data has to outlive the object.
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(shippedCty()));
    QVERIFY(m_log.open());
    QVERIFY(m_outside.isValid());
    // Several tests copy or write files straight into these folders, and neither QFile::copy nor
    // writeFile creates a missing folder.
    QVERIFY(QDir().mkpath(contestsDir()));
    QVERIFY(QDir().mkpath(cabrilloDir()));
}

void TstQmlKovManager::init()
{
    QVERIFY(m_log.reset());
    m_pServices = std::make_unique<kovatest::ContestDockServices>();
    m_pEngine = std::make_unique<CContestMode>();
    // The definition is set anew for each run because a test may change it, as properties() does
    // with the call.
    m_pEngine->setDefinition(contestDefinition());
    m_pServices->m_pContestMode = m_pEngine.get();
}

// The order matters: the pointer is cleared before the engine it points to is destroyed, and the
// services go last so that they still exist while the engine and the docks are torn down.
void TstQmlKovManager::cleanup()
{
    m_pServices->m_pContestMode = nullptr;
    m_pEngine.reset();
    // Objects passed to deleteLater() would otherwise wait for an event loop, which need not run
    // between two tests. Delivering the events here deletes them while the services still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pServices.reset();
}

// Callers index the result: ids 1 and 3 are SP9EARLY and G4MID, both inside the period. Ids 2 and
// 4 belong to the QSOs outside it.
QList<quint32> TstQmlKovManager::addQsos()
{
    // Stored out of time order; one before and one after the period.
    const struct
    {
        const char *szCall;
        const char *szTime;
    } kRows[] = {
        {"OK1LATE", "2024-03-02T09:30:00"}, {"SP9EARLY", "2024-03-02T08:10:00"}, {"F5BEFORE", "2024-03-02T07:59:00"},
        {"G4MID", "2024-03-02T09:00:00"},   {"EA1AFTER", "2024-03-02T10:01:00"},
    };
    QList<quint32> ids;
    CLogDb db;
    for (const auto &r : kRows) {
        QsoData q = makeQso(QLatin1String(r.szCall), utc(r.szTime));
        // The empty list makes the size check of 5 in each calling test fail, so no test goes on
        // with a partly filled log.
        if (!db.insertQsoIfNew(q))
            return {};
        // Read after the insert, as this id is the one under which the stored record is later
        // selected and edited.
        ids << q.uiRecId;
    }
    return ids;
}

void TstQmlKovManager::properties_data()
{
    QTest::addColumn<bool>("engine");
    QTest::newRow("with an engine") << true;
    QTest::newRow("without") << false;
}

void TstQmlKovManager::properties()
{
    QFETCH(bool, engine);
    // Cleared before the manager is created, so the manager starts without an engine.
    if (!engine)
        m_pServices->m_pContestMode = nullptr;
    CQmlKovManager manager;
    if (engine) {
        QCOMPARE(manager.property("myCall").toString(), QStringLiteral("DL0KOV"));
        // This text form has one blank between date and time, whereas the date properties of
        // SQmlContest use two.
        QCOMPARE(manager.property("startDateTime").toString(), QStringLiteral("2024-03-02 08:00:00"));
        QCOMPARE(manager.property("endDateTime").toString(), QStringLiteral("2024-03-02 10:00:00"));
        QCOMPARE(manager.property("startQDateTime").toDateTime(), utc("2024-03-02T08:00:00"));
        QCOMPARE(manager.property("endQDateTime").toDateTime(), utc("2024-03-02T10:00:00"));
        QCOMPARE(manager.property("myLocator").toString(), QStringLiteral("JO62QM"));
        QCOMPARE(manager.property("myTransiverPower").toString(), QStringLiteral("LOW"));
        QCOMPARE(manager.property("myName").toString(), QStringLiteral("Jan"));
        // Read fresh from the engine at each call.
        SContestSettings c = contestDefinition();
        c.setYourCall(QStringLiteral("DL1NEW"));
        m_pEngine->setDefinition(c);
        QCOMPARE(manager.property("myCall").toString(), QStringLiteral("DL1NEW"));
    } else {
        for (const char *sz : {"myCall", "myLocator", "myTransiverPower", "myName"})
            QCOMPARE(manager.property(sz).toString(), QString());
        // Without an engine both dates fall back to the current time. Two seconds of tolerance
        // cover the time that passes between the calls.
        const QDateTime now = QDateTime::currentDateTime();
        // The text carries no zone, so fromString takes it as local time; the manager must write
        // local time here for the difference to stay within two seconds.
        const QDateTime start =
            QDateTime::fromString(manager.property("startDateTime").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(qAbs(start.secsTo(now)) <= 2);
        QVERIFY(qAbs(manager.property("endQDateTime").toDateTime().secsTo(now)) <= 2);
        QCOMPARE(manager.getPrefFromCall(QStringLiteral("K1ABC")), QString());
        SQmlContest contest;
        // A file name is given so that the refusal cannot come from an empty one.
        contest.setContestFileName(QStringLiteral("v3.qml"));
        QVERIFY(!manager.loadExtraQml(&contest));
    }
}

void TstQmlKovManager::extFieldValue_data()
{
    QTest::addColumn<bool>("engine");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    // The number after the engine flag is the index of an extra field in contestDefinition. The
    // value is the last part when there are two or four parts, and empty for one or three.
    QTest::newRow("two parts: the second") << true << 0 << "value two";
    QTest::newRow("three parts") << true << 1 << "";
    QTest::newRow("four parts: the fourth") << true << 2 << "value four";
    QTest::newRow("one part") << true << 3 << "";
    QTest::newRow("missing field") << true << 7 << "";
    QTest::newRow("no engine") << false << 0 << "";
}

void TstQmlKovManager::extFieldValue()
{
    QFETCH(bool, engine);
    QFETCH(int, field);
    QFETCH(QString, value);
    if (!engine)
        m_pServices->m_pContestMode = nullptr;
    CQmlKovManager manager;
    QCOMPARE(manager.extFieldValue(field), value);
}

void TstQmlKovManager::prefixes()
{
    CQmlKovManager manager;
    // The first check ties the result to the engine's own look-up, the second pins it to a fixed
    // text. Together they also notice when both sides change in the same way. The two WPX checks
    // below work alike.
    QCOMPARE(manager.getPrefFromCall(QStringLiteral("K1ABC")), m_pEngine->checkCall(QStringLiteral("K1ABC")));
    QCOMPARE(manager.getPrefFromCall(QStringLiteral("K1ABC")), QStringLiteral("K1"));
    QCOMPARE(manager.getWpx(QStringLiteral("DL/K1ABC")), wpxPrefix(QStringLiteral("DL/K1ABC")));
    QCOMPARE(manager.getWpx(QStringLiteral("OK1ABC")), QStringLiteral("OK1"));
    QCOMPARE(manager.cabrilloFolder(), cabrilloDir());
}

void TstQmlKovManager::dxccInfo()
{
    CQmlKovManager manager;
    // The object is both input and output: the call is read from sCall, and the country fields are
    // filled in beside it.
    CQmlDxccInfo info;
    info.setSCall(QStringLiteral("OK1ABC"));
    // Zero counts as success here; only a negative result means that no country was found.
    QVERIFY(manager.getDxccInfo(&info) >= 0);
    QCOMPARE(info.property("CountryName").toString(), QStringLiteral("Czech Republic"));
    QCOMPARE(info.property("Continent").toString(), QStringLiteral("EU"));
    QCOMPARE(info.property("sCall").toString(), QStringLiteral("OK1ABC"));
    // A call without a country and a null object both report a negative result, and the null one
    // must not be written to.
    CQmlDxccInfo none;
    none.setSCall(QStringLiteral("0000"));
    QVERIFY(manager.getDxccInfo(&none) < 0);
    QVERIFY(manager.getDxccInfo(nullptr) < 0);
}

void TstQmlKovManager::locatorDistance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("valid");
    QTest::newRow("second empty") << "JO62QM"
                                  << "" << false;
    QTest::newRow("three characters") << "JO62QM"
                                      << "JO6" << false;
    QTest::newRow("five characters") << "JO62Q"
                                     << "JO62QM" << false;
    // Field letters of a locator run from A to R, so ZZ fails although its length of six is
    // allowed.
    QTest::newRow("not a locator") << "ZZ99ZZ"
                                   << "JO62QM" << false;
    QTest::newRow("six and four") << "JO62QM"
                                  << "FN31" << true;
    // Two, four and six characters are accepted, in either case and also mixed between the two
    // arguments.
    QTest::newRow("two, lower case") << "jo"
                                     << "kp20" << true;
    QTest::newRow("same") << "JO62QM"
                          << "jo62qm" << true;
}

void TstQmlKovManager::locatorDistance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, valid);
    CQmlKovManager manager;
    const double d = manager.getLocatorDistance(a, b);
    if (!valid) {
        // A distance is never negative, so -1 cannot be confused with a real result, such as the 0
        // of two equal locators.
        QCOMPARE(d, -1.0);
        return;
    }
    // The angle in degrees times 60 gives minutes of arc, and the last factor is the length of one
    // minute. One degree thus gives about 111.32 and a quarter of the globe about 10018.8.
    const double dExpected = centralAngle(locatorToGrid(a), locatorToGrid(b)) * 60 * 1.855331537;
    // A NaN on either side fails as well, since it never compares as less than 0.01.
    QVERIFY2(qAbs(d - dExpected) < 0.01, qPrintable(QStringLiteral("%1 != %2").arg(d).arg(dExpected)));
}

void TstQmlKovManager::files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inside");
    QTest::newRow("bare name") << "notes.txt" << true;
    QTest::newRow("sub-folder") << "sub/notes.txt" << true;
    // The names in angle brackets are placeholders, which files() replaces with the real folders.
    QTest::newRow("absolute inside") << "<contests>/notes.txt" << true;
    QTest::newRow("parent folder") << "../x" << false;
    // This cleans up to a neighbour folder whose path begins with the same text as the contests
    // folder. Comparing only the start of the path, without the separator, would take it for an
    // inside name.
    QTest::newRow("up and back in") << "sub/../../contests-x/x" << false;
    QTest::newRow("absolute outside") << "<outside>/x" << false;
    QTest::newRow("symlink out") << "link.txt" << false;
    QTest::newRow("folder symlink out") << "linkdir/x" << false;
    // The folder is inside itself in a sense, but it is no file that could be read or written.
    QTest::newRow("the folder itself") << "." << false;
    QTest::newRow("empty") << "" << false;
}

// File calls stay inside the contests folder; a name that leads out reads ""
// and writes false, and the file outside is left alone.
void TstQmlKovManager::files()
{
    QFETCH(QString, name);
    QFETCH(bool, inside);
    const QString stOutside = m_outside.filePath(QStringLiteral("x"));
    // Written again for each row, so that the final comparison shows what this row alone did.
    QVERIFY(writeFile(stOutside, "outside"));
    // Needed by the sub-folder row, whose file writeFile could not create otherwise, and by the
    // row that goes up from sub.
    QDir(contestsDir()).mkpath(QStringLiteral("sub"));
    QDir().mkpath(contestsDir() + QStringLiteral("-x")); // a neighbour whose name starts alike
    // QFile::link does not replace an existing name, and the link from the row before is still
    // there.
    QFile::remove(contestsDir() + QStringLiteral("/link.txt"));
    QFile::link(stOutside, contestsDir() + QStringLiteral("/link.txt"));
    QFile::remove(contestsDir() + QStringLiteral("/linkdir"));
    QFile::link(m_outside.path(), contestsDir() + QStringLiteral("/linkdir"));
    // Any leftover is removed first; if the file exists at the end, it was written in this row.
    QFile::remove(QDir::cleanPath(contestsDir() + QStringLiteral("/../x")));
    name.replace(QStringLiteral("<contests>"), contestsDir());
    name.replace(QStringLiteral("<outside>"), m_outside.path());

    CQmlKovManager manager;
    // filePath returns an absolute name unchanged, so the same line serves the relative rows and
    // the absolute one.
    const QString stInside = QDir(contestsDir()).filePath(name);
    // Only for inside names: with "../x" this helper would itself create the file that the last
    // check must not find.
    if (inside)
        QVERIFY(writeFile(stInside, "before"));
    // Reading comes before writing, so "before" can only stem from the helper and "after" further
    // down only from the manager.
    QCOMPARE(manager.readAllFromFile(name), inside ? QStringLiteral("before") : QString());
    QCOMPARE(manager.writeAllToFile(name, QStringLiteral("after")), inside);
    if (inside)
        QCOMPARE(manager.readAllFromFile(name), QStringLiteral("after"));
    // Checked for inside rows too. In the symlink rows a write that followed the link would have
    // changed this content.
    QFile f(stOutside);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("outside"));
    QVERIFY(!QFile::exists(QDir::cleanPath(contestsDir() + QStringLiteral("/../x"))));
}

void TstQmlKovManager::utf8RoundTrip()
{
    CQmlKovManager manager;
    QVERIFY(manager.writeAllToFile(QStringLiteral("utf8.txt"), QStringLiteral("é – ✓")));
    // The bytes are read without the manager, so an encoding mistake made alike in writing and
    // reading would still show. The five characters make ten bytes in UTF-8.
    QFile f(contestsDir() + QStringLiteral("/utf8.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QStringLiteral("é – ✓").toUtf8());
    QCOMPARE(manager.readAllFromFile(QStringLiteral("utf8.txt")), QStringLiteral("é – ✓"));
    QCOMPARE(manager.readAllFromFile(QStringLiteral("no-such-file.txt")), QString());
}

void TstQmlKovManager::qsoList()
{
    QCOMPARE(addQsos().size(), 5);
    CQmlKovManager manager;
    auto calls = [](const QVariantList &l) {
        QStringList lCalls;
        for (const QVariant &v : l)
            lCalls << v.value<QsoData>().stCall;
        return lCalls;
    };
    // Sorted by time: 08:10, 09:00, 09:30. The QSOs at 07:59 and 10:01 miss the period by one
    // minute each and must not appear.
    const QStringList lPeriod {"SP9EARLY", "G4MID", "OK1LATE"};
    QCOMPARE(calls(manager.getQsoList()), lPeriod);
    // A null filter must act like no filter, not like one that matches nothing.
    QCOMPARE(calls(manager.getQsoList(QString())), lPeriod);
    QCOMPARE(calls(manager.getQsoList(QStringLiteral("stcall=G4MID"))), QStringList {"G4MID"});
    m_pServices->m_pContestMode = nullptr;
    CQmlKovManager without;
    QCOMPARE(without.getQsoList().size(), 5); // no period: the whole log
}

void TstQmlKovManager::modeData()
{
    // Takes the place of the program's mode display: the manager hands the object on, and this
    // function fills it.
    m_pServices->m_fnModeData = [](CQmlModeData *p) {
        p->fill(QStringLiteral("FT8"), QStringLiteral("20m"), 14074000, 14074500);
    };
    CQmlKovManager manager;
    CQmlModeData data;
    manager.getModeData(&data);
    QCOMPARE(data.property("sMode").toString(), QStringLiteral("FT8"));
    QCOMPARE(data.property("sBand").toString(), QStringLiteral("20m"));
    QCOMPARE(data.property("uiFqRx").toUInt(), 14074000u);
    QCOMPARE(data.property("uiFqTx").toUInt(), 14074500u);
    // The call to fill above passes no baud rate, so the property still reads 0.
    QCOMPARE(data.property("uiBaudrate").toUInt(), 0u);
    // The function above would use the null pointer, so the request must end before it gets there.
    manager.getModeData(nullptr); // nothing to fill
}

void TstQmlKovManager::runMacro()
{
    CQmlKovManager manager;
    manager.runMacro(QStringLiteral("CQ"));
    // The services note each command as text. Comparing the whole list also shows that the macro
    // ran just once.
    QCOMPARE(m_pServices->m_lCommands, QStringList {"macroByName CQ"});
}

void TstQmlKovManager::cmdAdifQso()
{
    const QList<quint32> ids = addQsos();
    QCOMPARE(ids.size(), 5);
    CQmlKovManager manager;
    // One id is sent as a JSON number and one as text; both forms must find their record.
    const QString stRequest =
        QStringLiteral(R"({"TYPE": "GET_ADIF_QSO", "DATA": [%1, "%2", null, "x"]})").arg(ids.at(1)).arg(ids.at(3));
    const QJsonObject reply = QJsonDocument::fromJson(manager.cmd(stRequest).toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("TYPE")).toString(), QStringLiteral("ADIF_QSO"));
    const QJsonArray records = reply.value(QStringLiteral("DATA")).toArray();
    QCOMPARE(records.size(), 3); // null left out; "x" reads as record 0
    CLogDb db;
    QCOMPARE(records.at(0).toString(), db.selectQsoByRecId(ids.at(1)).toAdif());
    // Record 0 does not exist in the log, so its entry equals the ADIF text of an empty QSO
    // instead of being dropped.
    QCOMPARE(records.at(2).toString(), QsoData().toAdif());

    // The independent ADIF parser reads the two records back.
    const QString stNode = QStandardPaths::findExecutable(QStringLiteral("node"));
    // The skip comes after the checks above, so those have already run on a machine without node.
    // A missing parser package, in contrast, is a failure.
    if (stNode.isEmpty())
        QSKIP("node is not installed; the independent ADIF parser check needs node");
    if (!QFile::exists(testdirs::adifPeerDir("/node_modules/adif-parser-ts/package.json")))
        QFAIL("adif-parser-ts is not installed; run the test through ctest (its set-up adif_peer_setup runs npm ci)");
    const QString stIn = m_log.dir.filePath(QStringLiteral("cmd.adi"));
    const QString stOut = m_log.dir.filePath(QStringLiteral("cmd.json"));
    // Only the first two records go to the parser; the third is the empty QSO. The header comes
    // first, as in a complete ADIF file.
    QVERIFY(writeFile(stIn, (QsoData::adifHeader() + records.at(0).toString() + records.at(1).toString()).toUtf8()));
    QProcess p;
    p.start(stNode, {testdirs::adifPeerDir("/peer.js"), QStringLiteral("parse"), stIn, stOut});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile f(stOut);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray parsed = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("records")).toArray();
    QCOMPARE(parsed.size(), 2);
    QCOMPARE(parsed.at(0).toObject().value(QStringLiteral("CALL")).toString(), QStringLiteral("SP9EARLY"));
    QCOMPARE(parsed.at(1).toObject().value(QStringLiteral("CALL")).toString(), QStringLiteral("G4MID"));
}

void TstQmlKovManager::cmdAdifHeader()
{
    CQmlKovManager manager;
    const QJsonObject reply =
        QJsonDocument::fromJson(manager.cmd(QStringLiteral(R"({"TYPE":"GET_ADIF_HDR"})")).toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("TYPE")).toString(), QStringLiteral("ADIF_HDR"));
    // DATA is a plain text in this reply, not an array as for the QSO and country requests.
    QCOMPARE(reply.value(QStringLiteral("DATA")).toString(), QsoData::adifHeader());
}

void TstQmlKovManager::cmdCountryList()
{
    CQmlKovManager manager;
    const QJsonObject reply =
        QJsonDocument::fromJson(manager.cmd(QStringLiteral(R"({"TYPE":"GET_COUNTRY_LIST"})")).toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("TYPE")).toString(), QStringLiteral("COUNTRY_LIST"));
    const QJsonArray list = reply.value(QStringLiteral("DATA")).toArray();
    const QList<QStringList> expected = ctyEntities(shippedCty());
    // Guards against a comparison of two empty lists, which would pass if the country file could
    // not be read.
    QVERIFY(expected.size() > 300);
    // Equal sizes are required before the loop, which uses the same index in both lists. The reply
    // must also keep the order of the file.
    QCOMPARE(list.size(), expected.size());
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject o = list.at(i).toObject();
        const QStringList got {o.value(QStringLiteral("NAME")).toString(), o.value(QStringLiteral("PREFIX")).toString(),
                               o.value(QStringLiteral("CONTINENT")).toString()};
        QCOMPARE(got, expected.at(i));
    }
}

void TstQmlKovManager::cmdEditQso_data()
{
    QTest::addColumn<QString>("qso"); // "<id>": the second stored QSO's id
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("told");
    // "told" says whether the hub's signals are expected: only when the QSO was found and the edit
    // was stored.
    QTest::newRow("accepted") << "\"<id>\"" << true << true;
    QTest::newRow("cancelled") << "\"<id>\"" << false << false;
    QTest::newRow("unknown id") << "\"999999\"" << true << false;
    // Without the quotes the id is a JSON number, which EDIT_QSO reads as 0 and so finds no QSO.
    // GET_ADIF_QSO, by contrast, accepts numbers.
    QTest::newRow("a number reads as 0") << "<id>" << true << false;
}

void TstQmlKovManager::cmdEditQso()
{
    QFETCH(QString, qso);
    QFETCH(bool, accept);
    QFETCH(bool, told);
    const QList<quint32> ids = addQsos();
    QCOMPARE(ids.size(), 5);
    const quint32 uiId = ids.at(1);
    int nOpened = 0;
    // Plays the edit dialog: false stands for a cancelled edit, and otherwise the result tells
    // whether the log took the change. The unchanged q goes along to updateQso as the old state.
    m_pServices->m_fnEditQso = [&](const QsoData &q) {
        ++nOpened;
        if (!accept)
            return false;
        QsoData changed = q;
        changed.stName = QStringLiteral("Edited");
        CLogDb db;
        return db.updateQso(changed, q);
    };
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList lEvents;
    QObject *pManagerSeen = nullptr;
    // The old QSO is announced as deleted before the changed one is saved, so listeners see an
    // edit as this pair. The sender is remembered here and compared in the save handler, which
    // therefore also needs this order.
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, [&](QObject *pSender, QsoData q, int recId) {
        pManagerSeen = pSender;
        lEvents << QStringLiteral("delete %1 %2 %3").arg(q.stCall, q.stName).arg(recId);
    });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, [&](QObject *pSender, QsoData &q) {
        QCOMPARE(pSender, pManagerSeen);
        lEvents << QStringLiteral("save %1 %2").arg(q.stCall, q.stName);
    });
    CQmlKovManager manager;
    // replace() changes qso itself, so the count check further down looks at the text with the
    // real id in it.
    const QString stReply = manager.cmd(
        QStringLiteral(R"({"TYPE": "EDIT_QSO", "QSO": %1})").arg(qso.replace("<id>", QString::number(uiId))));
    // The hub is a shared instance that outlives this function, while both handlers hold
    // references to local variables. They must be gone before the function returns.
    disconnect(c1);
    disconnect(c2);
    QCOMPARE(stReply, QLatin1String(kEmptyReply));
    // One opening is expected for a quoted, existing id, even if the edit is then cancelled; none
    // for the unknown id or the bare number.
    QCOMPARE(nOpened, qso.startsWith(QLatin1Char('"')) && !qso.contains(QLatin1String("999999")) ? 1 : 0);
    if (told) {
        // The two blanks after the call come from the empty name of the QSO before the edit.
        QCOMPARE(lEvents, QStringList({QStringLiteral("delete SP9EARLY  %1").arg(uiId), "save SP9EARLY Edited"}));
        QCOMPARE(pManagerSeen, &manager);
    } else {
        QCOMPARE(lEvents, QStringList());
    }
}

void TstQmlKovManager::cmdInvalid_data()
{
    QTest::addColumn<QString>("request");
    QTest::newRow("not JSON") << "{\"TYPE\": ";
    QTest::newRow("no TYPE") << "{\"DATA\": 1}";
    QTest::newRow("unknown TYPE") << "{\"TYPE\": \"GET_NOTHING\"}";
    // Valid JSON, but not an object, so it has no TYPE even though it contains the name of a known
    // request.
    QTest::newRow("an array") << "[\"GET_ADIF_HDR\"]";
    QTest::newRow("empty") << "";
}

void TstQmlKovManager::cmdInvalid()
{
    QFETCH(QString, request);
    CQmlKovManager manager;
    QCOMPARE(manager.cmd(request), QLatin1String(kEmptyReply));
}

void TstQmlKovManager::qmlContestDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Two blanks between date and time are part of the form; the next row shows that one blank is
    // refused.
    QTest::newRow("its form") << "2024-11-30  12:00:05" << true;
    QTest::newRow("one blank") << "2024-11-30 12:00:05" << false;
    QTest::newRow("no date") << "tomorrow" << false;
}

void TstQmlKovManager::qmlContestDates()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    SQmlContest contest;
    // setProperty returns true for unusable texts too, as it reports only that the property took a
    // string. Whether the text was a date shows in the definition below.
    QVERIFY(contest.setProperty("ContestStartDate", text));
    QVERIFY(contest.setProperty("ContestEndDate", text));
    QCOMPARE(contest.definition().startDate().isValid(), valid);
    QCOMPARE(contest.definition().endDate().isValid(), valid);
    if (valid) {
        QCOMPARE(contest.property("ContestStartDate").toString(), text);
        // The text names no zone and is taken as UTC.
        QCOMPARE(contest.definition().startDate(), utc("2024-11-30T12:00:05"));
    }
}

void TstQmlKovManager::qmlContestDefaults()
{
    SQmlContest contest;
    QCOMPARE(contest.property("Width").toInt(), 200);
    QCOMPARE(contest.property("Height").toInt(), 100);
    const QDateTime start = contest.definition().startDate();
    // A new contest starts at the current time, with a tolerance of two seconds, and the check
    // below requires it to be kept as UTC.
    QVERIFY(qAbs(start.secsTo(QDateTime::currentDateTimeUtc())) <= 2);
    QCOMPARE(start.timeSpec(), Qt::UTC);
    const char *const kTexts[] = {"ContestName",    "ContestYourCall", "ContestMyLocator",
                                  "ContestMyName",  "ContestMacro",    "ContestFileName",
                                  "TransiverPower", "ValidModes",      "ValidBands"};
    for (const char *sz : kTexts) {
        // Each property gets a text of its own. If two of them shared a field, the definition
        // checks after the loop could show it, as a later value would have replaced an earlier
        // one.
        QVERIFY(contest.setProperty(sz, QStringLiteral("v-") + QLatin1String(sz)));
        QCOMPARE(contest.property(sz).toString(), QStringLiteral("v-") + QLatin1String(sz));
    }
    QCOMPARE(contest.definition().YourCall(), QStringLiteral("v-ContestYourCall"));
    QCOMPARE(contest.definition().FileName(), QStringLiteral("v-ContestFileName"));
    contest.setProperty("Width", 333);
    QCOMPARE(contest.definition().viewWidth(), 333);
    // Setting the width must leave the height at its default.
    QCOMPARE(contest.definition().viewHeight(), 100);
}

// A module's extra view: a kind-3 dock of the definition's size, listed with
// the running contest; destroying the manager closes every one of them.
void TstQmlKovManager::extraViews()
{
    // QFile::copy fails if the target exists, and another test may have left its copy there.
    QFile::remove(contestsDir() + QStringLiteral("/v3.qml"));
    QVERIFY(QFile::copy(testdirs::testData("/contest/v3.qml"), contestsDir() + QStringLiteral("/v3.qml")));
    kovatest::MessageRecorder recorder;
    auto pManager = std::make_unique<CQmlKovManager>();
    // A QPointer turns null when its object is deleted, which lets the end of the test check docks
    // that are gone.
    QList<QPointer<QObject>> lDocks;
    for (int i = 0; i < 2; ++i) {
        // Destroyed at the end of each round while its view stays open, so the view cannot depend
        // on this object.
        SQmlContest contest;
        contest.setContestName(QStringLiteral("Extra %1").arg(i));
        contest.setContestFileName(QStringLiteral("v3.qml"));
        // Widths of 320 and 321 tell the two views apart, so a size taken over from the first one
        // would be noticed.
        contest.setWidth(320 + i);
        contest.setHeight(240);
        QVERIFY(pManager->loadExtraQml(&contest));
        QCOMPARE(m_pEngine->extraViews().size(), i + 1);
        CContestMode *pExtra = m_pEngine->extraViews().last();
        QCOMPARE(pExtra->kind(), 3);
        QCOMPARE(pExtra->moduleFile(), QStringLiteral("v3.qml"));
        QVERIFY(pExtra->dock());
        QCOMPARE(pExtra->dock()->property("size").toSize(), QSize(320 + i, 240));
        QCOMPARE(pExtra->dock()->property("windowTitle").toString(), QStringLiteral("Extra %1").arg(i));
        lDocks << pExtra->dock();
    }
    QCOMPARE(m_pServices->docks.size(), 2);
    SQmlContest missing;
    QVERIFY(!pManager->loadExtraQml(nullptr));
    // The list of views is empty as soon as the manager is gone, but the docks are deleted later
    // through the event queue. Hence the explicit delivery before the pointers are checked.
    pManager.reset();
    QVERIFY(m_pEngine->extraViews().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto &p : lDocks)
        QVERIFY(p.isNull());
}

// A running module opens an extra view through its own manager; when the
// manager goes, so does the view.
void TstQmlKovManager::extraViewFromModule()
{
    // Both files are needed: the first is the running module, the second the view it opens.
    for (const char *sz : {"/extraview.qml", "/v3.qml"}) {
        QFile::remove(contestsDir() + QLatin1String(sz));
        QVERIFY(QFile::copy(testdirs::testData("/contest") + QLatin1String(sz), contestsDir() + QLatin1String(sz)));
    }
    kovatest::MessageRecorder recorder;
    std::unique_ptr<CContestMode> pMain =
        kovatest::makeContestEngine(QStringLiteral("extraview.qml"), QStringLiteral("3.00"), 1);
    // Set before the contest starts, so that the manager created inside the module works with this
    // engine and not with the one from init().
    m_pServices->m_pContestMode = pMain.get();
    QVERIFY(pMain->startContest());
    // Retries while events are processed, since the module item need not exist yet when
    // startContest returns.
    QTRY_VERIFY(kovatest::contestModuleItem(*pMain));
    QQuickItem *pModule = kovatest::contestModuleItem(*pMain);
    QVariant ok;
    // Functions written in QML take and return QVariant, so each argument and the result must be
    // wrapped as one for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(pModule, "openExtra", Q_RETURN_ARG(QVariant, ok),
                                      Q_ARG(QVariant, QStringLiteral("v3.qml")), Q_ARG(QVariant, 300),
                                      Q_ARG(QVariant, 200)));
    QVERIFY(ok.toBool());
    QCOMPARE(pMain->extraViews().size(), 1);
    CContestMode *pExtra = pMain->extraViews().first();
    QCOMPARE(pExtra->kind(), 3);
    QPointer<QObject> pDock = pExtra->dock();
    QVERIFY(pDock);
    QCOMPARE(pDock->property("size").toSize(), QSize(300, 200));
    QCOMPARE(pDock->property("windowTitle").toString(), QStringLiteral("Extra v3.qml"));
    // The module gives up its manager itself; the view and its dock may disappear only after
    // further events, which is why both checks below retry.
    QVERIFY(QMetaObject::invokeMethod(pModule, "dropManager"));
    QTRY_VERIFY(pMain->extraViews().isEmpty());
    QTRY_VERIFY(pDock.isNull());
    // Points the services back to the engine from init() before pMain is destroyed, so they do not
    // keep a pointer to a deleted engine.
    m_pServices->m_pContestMode = m_pEngine.get();
    pMain.reset();
}

// The module reaches the types under their registered names.
void TstQmlKovManager::registeredTypes()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The module reads manager.myCall through a binding and sends a request of unknown type, so
    // property access and method calls are both tried from QML. The date is written and read back
    // once the item is complete.
    component.setData(QByteArrayLiteral("import QtQuick 2.5\n"
                                        "import KovManager 1.0\n"
                                        "import QmlContest 1.0\n"
                                        "Item {\n"
                                        "  property string call: manager.myCall\n"
                                        "  property string start\n"
                                        "  property string reply: manager.cmd('{\"TYPE\": \"NONE\"}')\n"
                                        "  KovManager { id: manager }\n"
                                        "  QmlContest { id: contest }\n"
                                        "  Component.onCompleted: {\n"
                                        "    contest.ContestStartDate = '2024-01-02  03:04:05'\n"
                                        "    start = contest.ContestStartDate\n"
                                        "  }\n"
                                        "}\n"),
                      QUrl());
    // create() returns null if an import or a type name is unknown, and the next line then prints
    // the reason. The root is declared after the engine and so is destroyed before it.
    std::unique_ptr<QObject> pRoot(component.create());
    QVERIFY2(pRoot, qPrintable(component.errorString()));
    QCOMPARE(pRoot->property("call").toString(), QStringLiteral("DL0KOV"));
    QCOMPARE(pRoot->property("start").toString(), QStringLiteral("2024-01-02  03:04:05"));
    QCOMPARE(pRoot->property("reply").toString(), QLatin1String(kEmptyReply));
}

// Supplies main() with an application object, which the QML tests need. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstQmlKovManager)
#include "tst_qmlkovmanager.moc"

// The contest engine at work with a recording fixture module: the QSO-state
// and exchange checks in each module generation, the prefix of a call, the
// definition setters, the module commands and hub notifications, and the
// contest QSO rows beside the log (read back with the sqlite3 tool).

#include "app/hub/managerslotsignal.h"
#include "cluster/workedindex.h"
#include "contest/contestmode.h"
#include "contest/contestqmltypes.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "tests/common/contestfixture.h"
#include "tests/common/filledlogbook.h"
#include "tests/common/testdirs.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Tests index the log up to kPeriodQsos + 1, that is 11, so at least 12 QSOs are needed; the rest
// stay outside the contest period as QSOs still to be saved.
constexpr int kLogQsos = 20;
// Minutes 0 to 9 of the fixture's first day; the period ends at 00:09:30
// since the log's times carry milliseconds and the period's end does not.
constexpr int kPeriodQsos = 10;

// Reads a list property of the QML module. A null item or an unknown property gives an empty list,
// so the comparison in the test fails instead of the program crashing.
QVariantList listProperty(QObject *pItem, const char *pszName)
{
    QVariant v = pItem ? pItem->property(pszName) : QVariant();
    // A QML "var" property can arrive wrapped in a QJSValue, and toList() on that wrapper would
    // give an empty list; it has to be turned into a plain variant first.
    if (v.userType() == qMetaTypeId<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    return v.toList();
}

// The JSON texts the module was sent through its cmd function, oldest first. Tests rely on this
// order when they count back from the end.
QStringList commandsOf(QObject *pItem)
{
    QStringList l;
    for (const QVariant &v : listProperty(pItem, "cmds"))
        l << v.toString();
    return l;
}

// The exchanges the module was given, each recorded as type, colon and content. "6:4,5" is an
// exchange of type 6 for the record ids 4 and 5, and "14:20m" carries a band name.
QStringList variantsOf(QObject *pItem)
{
    QStringList l;
    for (const QVariant &v : listProperty(pItem, "variants"))
        l << v.toString();
    return l;
}

// Text that is not a JSON object gives an empty object, so a malformed command shows up as an
// empty TYPE in the comparisons that follow.
QJsonObject commandObject(const QString &st)
{
    return QJsonDocument::fromJson(st.toUtf8()).object();
}

// Keeps one entry per command, in order, so an index into the result is also an index into
// lCommands.
QStringList typesOf(const QStringList &lCommands)
{
    QStringList l;
    for (const QString &st : lCommands)
        l << commandObject(st).value(QStringLiteral("TYPE")).toString();
    return l;
}

// Drops what the replay at the start left behind, so that a test can compare the lists from their
// beginning. The list "checks" and the prepared answers are not touched.
void clearRecords(QObject *pItem)
{
    pItem->setProperty("cmds", QVariantList());
    pItem->setProperty("variants", QVariantList());
    pItem->setProperty("rowsSeen", QVariantList());
}

// Builds the key under which CWorkedIndex counts contest QSOs, for instance "DL1ABC#20m#CW". Order
// and separator must match the index, or the counts read back as 0.
QString contestKey(const QsoData &q)
{
    return q.stCall + QLatin1Char('#') + q.stBand + QLatin1Char('#') + q.stMode;
}

// A QSO that exists in memory and not in the log. Band and frequency agree with each other
// (14074000 Hz lies in 20m), so a test needs to vary just the id, the call and the mode.
QsoData qsoWith(uint uiRecId, const QString &stCall, const QString &stMode = QStringLiteral("CW"))
{
    QsoData q;
    q.uiRecId = uiRecId;
    q.stCall = stCall;
    q.stMode = stMode;
    q.stBand = QStringLiteral("20m");
    q.uiFqRx = 14074000;
    return q;
}

} // namespace

// The database and its log are filled once for the whole run, while services and settings are new
// for each test. The table tbl_qsoContest is therefore shared between tests: an engine of kind 1
// empties it on destruction, and a test that writes rows without such an engine has to clear it
// itself.
class TstContestWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void version2Answers_data();
    void version2Answers();
    void sameIdKeepsTheLaterState();
    void modesOfTheChecks();
    void version3Checks();
    void version1Checks();
    void checkCallPrefixes_data();
    void checkCallPrefixes();
    void definitionSetters_data();
    void definitionSetters();
    void listSetters();

    void runCmdAnswers();
    void catChangesReachEveryVersion_data();
    void catChangesReachEveryVersion();
    void setCommandsByVersion_data();
    void setCommandsByVersion();
    void callChecksAndExchanges();

    void storageAtStartSaveAndDelete_data();
    void storageAtStartSaveAndDelete();
    void extraViewWritesNoRows();
    void rowValues();
    void sameIdTwiceToVersion3();
    void emptyPeriod_data();
    void emptyPeriod();
    void lockedFileWritesNothing();

private:
    // Kind 1 is the main contest, which writes the contest rows; kind 3 is an extra view, which
    // does not. The result is null when the contest does not start or the module does not load, so
    // callers verify it before use.
    std::unique_ptr<CContestMode> start(const QString &stVersion, int iKind, bool bEmptyPeriod = false);
    QString sql(const QString &stStatement) const;
    QList<QsoData> logQsos() const;

    QTemporaryDir m_dir;
    QString m_stDbPath;
    // Empty when the sqlite3 tool is not found; tests that read rows back look at this to decide
    // whether to skip.
    QString m_stSqlite;
    std::unique_ptr<kovatest::ContestDockServices> m_pServices;
    // Owns the object the global pointer globalSettings refers to during a test.
    std::unique_ptr<CGlobalSettings> m_pGlobal;
};

// The order matters: the database must be open before the band lists are reloaded and the log is
// filled, and the QML types must be registered before a module that uses them is loaded.
void TstContestWork::initTestCase()
{
    // Qt Quick reads this when its scene graph starts, so it is set before the first module is
    // loaded; software rendering lets the test run without a graphics driver.
    qputenv("QT_QUICK_BACKEND", "software");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    registerContestQmlTypes();
    QVERIFY(m_dir.isValid());
    m_stDbPath = m_dir.filePath(QStringLiteral("quorvel.db3"));
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDbPath));
    reloadBandLists();
    const kovatest::SFixtureResult filled = kovatest::fillLogbookFixture(kLogQsos);
    // The fixture reports failure as text, which is passed on as the message of the failed check.
    QVERIFY2(filled.stError.isEmpty(), qPrintable(filled.stError));
    QDir().mkpath(contestsDir());
    const QString stTarget = contestsDir() + QStringLiteral("/recording.qml");
    // QFile::copy does not overwrite an existing file and returns false instead, so a module left
    // from an earlier run has to go first.
    QFile::remove(stTarget);
    QVERIFY(QFile::copy(testdirs::testData("/contest/recording.qml"), stTarget));
    QVERIFY(QFile::copy(testdirs::testData("/contest/v1.qml"), contestsDir() + QStringLiteral("/v1.qml")));
    m_stSqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// Sets up the surroundings an engine expects before one is made: the dock services first, then the
// settings with the global pointer aimed at them.
void TstContestWork::init()
{
    m_pServices = std::make_unique<kovatest::ContestDockServices>();
    m_pGlobal = std::make_unique<CGlobalSettings>();
    globalSettings = m_pGlobal.get();
}

void TstContestWork::cleanup()
{
    // Objects handed to deleteLater() are destroyed now, while the services and settings they may
    // still use exist. Without this they would go later, in the middle of another test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pServices.reset();
    // The global pointer is cleared before its object is destroyed, so at no moment does it point
    // at freed memory.
    globalSettings = nullptr;
    m_pGlobal.reset();
}

// Gives the engine its bands, modes and period, starts it and then runs the event loop until the
// module item exists. The definition has to be complete before startContest(), since the replay of
// the log depends on the period.
std::unique_ptr<CContestMode> TstContestWork::start(const QString &stVersion, int iKind, bool bEmptyPeriod)
{
    std::unique_ptr<CContestMode> pEngine =
        kovatest::makeContestEngine(QStringLiteral("recording.qml"), stVersion, iKind);
    QVariantList lBands;
    for (const kovatest::SFixtureBand &band : kovatest::kFixtureBands)
        lBands << QLatin1String(band.szName);
    QVariantList lModes;
    for (const char *psz : kovatest::kFixtureModes)
        lModes << QLatin1String(psz);
    pEngine->setValidBands(lBands);
    pEngine->setValidModes(lModes);
    // The empty period lies a year after the fixture's log, so no QSO falls into it. The normal
    // one ends at 00:09:30, which takes in minute 9 and leaves out minute 10.
    pEngine->setStartDate(bEmptyPeriod ? QStringLiteral("2025-01-01 00:00:00") : QStringLiteral("2024-01-01 00:00:00"));
    pEngine->setEndDate(bEmptyPeriod ? QStringLiteral("2025-01-02 00:00:00") : QStringLiteral("2024-01-01 00:09:30"));
    if (!pEngine->startContest())
        return nullptr;
    // The host loads the module asynchronously; its replay runs then.
    QElapsedTimer timer;
    // Waits up to ten seconds, handling events in slices of at most 5 ms, so the loop ends soon
    // after the module appears.
    timer.start();
    while (!kovatest::contestModuleItem(*pEngine) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A timeout gives null and not a half-started engine, so the test stops at its own QVERIFY.
    if (!kovatest::contestModuleItem(*pEngine))
        return nullptr;
    return pEngine;
}

// A separate process reads the database file, so it sees what the engine has committed and nothing
// still pending in the engine's own connection. Columns come back separated by "|". A failed or
// timed-out call gives an empty or partial text, which makes the comparison fail.
QString TstContestWork::sql(const QString &stStatement) const
{
    QProcess p;
    p.start(m_stSqlite, {QStringLiteral("-batch"), m_stDbPath, stStatement});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Sorted by time, so entries 0 to kPeriodQsos - 1 are inside the contest period and entry
// kPeriodQsos is the first one after it. The tests pick their QSOs by this rule.
QList<QsoData> TstContestWork::logQsos() const
{
    CLogDb db;
    QList<QsoData> l;
    for (quint32 uiRecId : db.selectRecIds(QStringLiteral("fromdate=2024-01-01T00:00:00;todate=2024-01-02T00:00:00;"
                                                          "sortby=UTC ASC"),
                                           CLogDb::CriteriaSource::Program))
        l << db.selectQsoByRecId(uiRecId);
    return l;
}

// ---- checks ----

void TstContestWork::version2Answers_data()
{
    // Each row is one raw answer of the module with the state, the exchange and the validity the
    // engine must read from it.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<int>("valid");
    QTest::newRow("full") << R"({"STATE": 2, "EXCH_RX": "599 14", "IS_VALID_EXCH": 1})" << 2 << "599 14" << 1;
    // An object without the expected keys still counts as an answer and gives 0 or empty text;
    // state 4 is kept for answers that are not a JSON object at all, as in the next rows.
    QTest::newRow("empty object") << "{}" << 0 << "" << 0;
    QTest::newRow("plain text") << "OK" << 4 << "" << 0;
    QTest::newRow("broken") << "[" << 4 << "" << 0;
    QTest::newRow("null") << "null" << 4 << "" << 0;
    QTest::newRow("bare number") << "7" << 4 << "" << 0;
    QTest::newRow("array") << "[1, 2]" << 4 << "" << 0;
    // The number 5 is not turned into the text "5": an exchange that is not a JSON string reads as
    // empty.
    QTest::newRow("exchange no text") << R"({"EXCH_RX": 5})" << 0 << "" << 0;
}

// Asks the same prepared answer three ways, for the state, the exchange and its validity. Each
// question sends one command, so the last three commands recorded belong to this test.
void TstContestWork::version2Answers()
{
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(QString, exchange);
    QFETCH(int, valid);
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("2.00"), 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    pItem->setProperty("cmdAnswer", answer);
    // Starts with a foreign key so the test can tell an emptied object from one that was merely
    // added to.
    QJsonObject extra {{QStringLiteral("old"), 1}};
    const QMap<quint32, int> states = pEngine->checkQsoState({qsoWith(5, QStringLiteral("DL1ABC"))}, extra);
    // The default -99 is no expected state, so an id missing from the result fails here and is not
    // mistaken for state 0.
    QCOMPARE(states.value(5, -99), state);
    // The extra answer is the module's last object, emptied first.
    QVERIFY(!extra.contains("old"));
    // With state 4 there was no object to hand over, so the extra answer stays empty and STATE
    // reads as 0.
    QCOMPARE(extra.value("STATE").toInt(), state == 4 ? 0 : state);
    QCOMPARE(pEngine->getQsoExch(qsoWith(5, QStringLiteral("DL1ABC"))), exchange);
    QCOMPARE(pEngine->isExchValid(QStringLiteral("599 14")), valid);
    // Commands from the replay at the start may come before these, hence the comparison from the
    // end of the list.
    const QStringList lCommands = commandsOf(pItem);
    QCOMPARE(typesOf(lCommands).mid(lCommands.size() - 3),
             QStringList({"CHECK_CALL", "GET_QSO_EXCH", "IS_VALID_EXCH"}));
    // The own call goes with the QSO.
    const QJsonObject check = commandObject(lCommands.at(lCommands.size() - 3));
    QCOMPARE(check.value("QSO").toObject().value("stMyCall").toString(), m_pServices->myCall());
}

// Id 7 is checked twice, first as DL1ABC with state 2 and then as K1ABC with state 3; the map
// keeps one value per id, and that is the later 3. Id 8 has no call and gets -1 without a
// question.
void TstContestWork::sameIdKeepsTheLaterState()
{
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("2.00"), 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    pItem->setProperty("stateByCall", QVariantMap {{"DL1ABC", 2}, {"K1ABC", 3}});
    QJsonObject extra;
    const QList<QsoData> list {qsoWith(7, "DL1ABC"), qsoWith(7, "K1ABC"), qsoWith(8, "")};
    // The last argument 1 asks for the partial check, which goes out under a command name of its
    // own.
    const QMap<quint32, int> states = pEngine->checkQsoState(list, extra, 1);
    QCOMPARE(states, (QMap<quint32, int> {{7, 3}, {8, -1}}));
    // A call-less QSO is not sent; the partial check has its own name.
    QCOMPARE(typesOf(commandsOf(pItem)).filter("CHECK"), QStringList({"CHECK_CALL_PARTIAL", "CHECK_CALL_PARTIAL"}));
}

// What the engine puts in place of a missing mode. A version 2 module gets "NONE" unchanged and a
// substitute just for an empty mode; a version 3 module gets the substitute for "NONE" too.
void TstContestWork::modesOfTheChecks()
{
    m_pGlobal->setImplicitModeByBandPlan(true);
    BandRecord band;
    // This lookup takes kHz, while the QSO's uiFqRx holds Hz: 14074 here is the same frequency as
    // 14074000 in qsoWith().
    QVERIFY(findBandByFrequency(14074, band));
    const QString stPlanMode = QsoData::normalizeModeName(band.modeName);

    std::unique_ptr<CContestMode> pV2 = start(QStringLiteral("2.00"), 3);
    std::unique_ptr<CContestMode> pV3 = start(QStringLiteral("3.00"), 3);
    QVERIFY(pV2 && pV3);
    QJsonObject extra;
    pV2->checkQsoState({qsoWith(1, "DL1ABC", "NONE"), qsoWith(2, "DL2ABC", "")}, extra);
    const QStringList lCommands = commandsOf(kovatest::contestModuleItem(*pV2));
    // Two QSOs were sent, so the last but one command is the QSO with mode "NONE" and the last is
    // the one with the empty mode.
    QCOMPARE(commandObject(lCommands.at(lCommands.size() - 2)).value("QSO").toObject().value("stMode").toString(),
             QStringLiteral("NONE"));
    QCOMPARE(commandObject(lCommands.last()).value("QSO").toObject().value("stMode").toString(), stPlanMode);

    QQuickItem *pItem3 = kovatest::contestModuleItem(*pV3);
    pV3->checkQsoState({qsoWith(1, "DL1ABC", "NONE")}, extra);
    // The module keeps the data it was given in a "var" property, which can come back as a
    // QJSValue and must be unwrapped before it is read as a map.
    QVariant last = pItem3->property("lastVariantData");
    if (last.userType() == qMetaTypeId<QJSValue>())
        last = last.value<QJSValue>().toVariant();
    // The map is keyed by the record id as text, and its values are QsoData objects, not JSON.
    QCOMPARE(last.toMap().value("1").value<QsoData>().stMode, stPlanMode);

    // By the current mode when the band plan is not asked.
    m_pGlobal->setImplicitModeByBandPlan(false);
    m_pGlobal->setCurrentMode(QStringLiteral("RTTY"), QString());
    pV2->checkQsoState({qsoWith(2, "DL2ABC", "")}, extra);
    QCOMPARE(commandObject(commandsOf(kovatest::contestModuleItem(*pV2)).last())
                 .value("QSO")
                 .toObject()
                 .value("stMode")
                 .toString(),
             QStringLiteral("RTTY"));
}

// Version 3 modules get one exchange object for the whole list instead of a JSON command per QSO.
// The fixture answers with variantData and the error number in variantErr, which the test changes
// step by step.
void TstContestWork::version3Checks()
{
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("3.00"), 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    clearRecords(pItem);
    QJsonObject extra;
    // The key "4" is a record id and is taken over, while "x" is not a number and is dropped. Id 5
    // was asked for but not answered, so it is missing from the result.
    pItem->setProperty("variantData", QVariantMap {{"4", 2}, {"x", 1}});
    QCOMPARE(pEngine->checkQsoState({qsoWith(4, "DL1ABC"), qsoWith(5, "K1ABC")}, extra), (QMap<quint32, int> {{4, 2}}));
    // Both QSOs travel in a single exchange of type 6; the partial check below uses type 8.
    QCOMPARE(variantsOf(pItem), QStringList({"6:4,5"}));
    pEngine->checkQsoState({qsoWith(4, "DL1ABC")}, extra, 1);
    QCOMPARE(variantsOf(pItem).last(), QStringLiteral("8:4"));

    pItem->setProperty("variantData", 5);
    QCOMPARE(pEngine->isExchValid("599"), 5);
    pItem->setProperty("variantData", "599 14");
    QCOMPARE(pEngine->getQsoExch(qsoWith(4, "DL1ABC")), QStringLiteral("599 14"));
    // An answer that is not OK counts as none, whatever its data.
    pItem->setProperty("variantErr", int(CQMLExchange::ERROR_BADCALL));
    // The data would be valid by itself, so the failure values below can come from the error
    // alone.
    pItem->setProperty("variantData", 5);
    QVERIFY(pEngine->checkQsoState({qsoWith(4, "DL1ABC")}, extra).isEmpty());
    QCOMPARE(pEngine->isExchValid("599"), -1);
    CQMLExchange exch(CQMLExchange::SET_FQ, 1);
    // Apart from the return value -1, the caller finds the module's error in the exchange object.
    QCOMPARE(pEngine->runCmdVariant(exch, 0), -1);
    QCOMPARE(exch.err(), CQMLExchange::ERROR_BADCALL);
    QCOMPARE(pEngine->getQsoExch(qsoWith(4, "DL1ABC")), QString());
    // Answers of the wrong shape give the failure values.
    pItem->setProperty("variantErr", 0);
    // Now the error number says OK but the data is neither a number nor a map, and the results are
    // again -1 and an empty map.
    pItem->setProperty("variantData", "not a number");
    QCOMPARE(pEngine->isExchValid("599"), -1);
    QVERIFY(pEngine->checkQsoState({qsoWith(4, "DL1ABC")}, extra).isEmpty());
}

// Version 1 modules are asked through QML functions of their own and not through cmd. One engine
// runs v1.qml, which has these functions; the other runs the recording module, which lacks
// checkQsoQml.
void TstContestWork::version1Checks()
{
    // Made directly because start() loads recording.qml; the wait for the module therefore follows
    // separately below.
    std::unique_ptr<CContestMode> pV1 = kovatest::makeContestEngine(QStringLiteral("v1.qml"), "1.00", 3);
    std::unique_ptr<CContestMode> pBare = start(QStringLiteral("1.00"), 3);
    QVERIFY(pV1->startContest() && pBare);
    QTRY_VERIFY(kovatest::contestModuleItem(*pV1));
    QJsonObject extra;
    const QList<QsoData> list {qsoWith(1, "DL1ABC"), qsoWith(2, "K1ABC")};
    QCOMPARE(pV1->checkQsoState(list, extra), (QMap<quint32, int> {{1, 2}, {2, 1}}));
    QCOMPARE(pV1->checkWholeQsoState(list.first()), (QList<qint32> {1, 2, 3}));
    QCOMPARE(pV1->getQsoExch(list.first()), QStringLiteral("599 DL1ABC"));
    // Without checkQsoQml every QSO is -1; no whole-state list either.
    QCOMPARE(pBare->checkQsoState(list, extra), (QMap<quint32, int> {{1, -1}, {2, -1}}));
    QVERIFY(pBare->checkWholeQsoState(list.first()).isEmpty());
    QCOMPARE(pBare->getQsoExch(list.first()), QString());
    // Version 1 has no exchange check: the module is not asked.
    QQuickItem *pItem = kovatest::contestModuleItem(*pBare);
    clearRecords(pItem);
    // The answer is 0, not the -1 a version 3 module's failure gives: nothing was asked, so
    // nothing failed.
    QCOMPARE(pBare->isExchValid("599"), 0);
    QVERIFY(commandsOf(pItem).isEmpty());
    // Kind 0 asks nothing.
    std::unique_ptr<CContestMode> pNone = kovatest::makeContestEngine(QStringLiteral("v1.qml"), "1.00", 0);
    QVERIFY(pNone->checkQsoState(list, extra).isEmpty());
}

// Each row gives a call and the prefix expected from it. A single space, not an empty text, stands
// for "no prefix".
void TstContestWork::checkCallPrefixes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain") << "K1ABC"
                           << "K1";
    // The part before the stroke decides, and a prefix without a digit gets a 0 added: "DL"
    // becomes "DL0".
    QTest::newRow("prefix before") << "DL/K1ABC"
                                   << "DL0";
    // The added country after the call does not change the prefix: it stays K1 from K1ABC.
    QTest::newRow("prefix after") << "K1ABC/DL"
                                  << "K1";
    QTest::newRow("portable") << "DL1ABC/P"
                              << "DL1";
    QTest::newRow("second part unresolved") << "K1ABC/QQQ"
                                            << "K1";
    QTest::newRow("three parts") << "DL/K1ABC/P"
                                 << "DL0";
    // Three parts are still resolved, as in the row above; with a fourth the call is given up and
    // there is no prefix.
    QTest::newRow("four parts") << "DL/K1ABC/P/M"
                                << " ";
    QTest::newRow("unresolvable") << "QQ1QQ"
                                  << " ";
    QTest::newRow("empty") << ""
                           << " ";
    QTest::newRow("no digit") << "DLABC"
                              << "DL0";
    // The leading digit does not end the prefix, otherwise the result would be "2" and not "2E".
    QTest::newRow("digit first") << "2EABC"
                                 << "2E";
    QTest::newRow("long prefix") << "UA9ABC"
                                 << "UA9";
}

// The country data must be loaded first, since whether a call can be resolved depends on it. The
// engine is not started, because checkCall() needs no module.
void TstContestWork::checkCallPrefixes()
{
    QFETCH(QString, call);
    QFETCH(QString, prefix);
    QVERIFY(kovatest::loadFixtureCountries());
    CContestMode engine;
    QCOMPARE(engine.checkCall(call), prefix);
}

// A start is a clock value or contains the word "current"; an end is a clock value or a number of
// hours counted from the start. Text in another form must be refused.
void TstContestWork::definitionSetters_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("startValid");
    QTest::addColumn<bool>("endValid");
    QTest::addColumn<QDateTime>("startAt");
    QTest::addColumn<QDateTime>("endAt");
    // The local calendar date, marked as midnight UTC, is what "current" is compared with.
    const QDateTime today(QDate::currentDate(), QTime(0, 0), Qt::UTC);
    // 48 hours after today's midnight is midnight two days later; the row with "-24" shows that
    // the count may also go back.
    QTest::newRow("current and 48") << "current"
                                    << "48" << true << true << today << today.addDays(2);
    QTest::newRow("within a word") << "the current day"
                                   << "0" << true << true << today << today;
    QTest::newRow("back a day") << "current"
                                << "-24" << true << true << today << today.addDays(-1);
    QTest::newRow("clock values as UTC") << "2026-11-25 00:00:00"
                                         << "2026-11-26 23:59:59" << true << true
                                         << QDateTime(QDate(2026, 11, 25), QTime(0, 0), Qt::UTC)
                                         << QDateTime(QDate(2026, 11, 26), QTime(23, 59, 59), Qt::UTC);
    // 02:30 on 29 March 2026 does not exist in Central European local time, and on 25 October 2026
    // it occurs twice. Read as UTC, both values must come through unchanged.
    QTest::newRow("missing local hour") << "2026-03-29 02:30:00"
                                        << "2026-10-25 02:30:00" << true << true
                                        << QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC)
                                        << QDateTime(QDate(2026, 10, 25), QTime(2, 30), Qt::UTC);
    QTest::newRow("day first") << "25.11.2026 00:00:00"
                               << "26.11.2026 00:00:00" << false << false << QDateTime() << QDateTime();
    // The word is matched with regard to case, and a number followed by a unit is not accepted as
    // hours.
    QTest::newRow("capital C") << "Current"
                               << "48 hours" << false << false << QDateTime() << QDateTime();
}

void TstContestWork::definitionSetters()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, startValid);
    QFETCH(bool, endValid);
    QFETCH(QDateTime, startAt);
    QFETCH(QDateTime, endAt);
    CContestMode engine;
    // The start is set before the end, since an end given in hours is added to it.
    QCOMPARE(engine.setStartDate(start), startValid);
    QCOMPARE(engine.setEndDate(end), endValid);
    QCOMPARE(engine.startDate().isValid(), startValid);
    if (startValid) {
        QCOMPARE(engine.startDate(), startAt);
        // Comparing two QDateTime values compares the moment, so a local time of the same moment
        // would pass the line above; the time specification is checked separately.
        QCOMPARE(engine.startDate().timeSpec(), Qt::UTC);
    }
    if (endValid)
        QCOMPARE(engine.endDate(), endAt);
}

// The list setters join their entries with a ";" after each one, the last included, and each call
// replaces the earlier list.
void TstContestWork::listSetters()
{
    CContestMode engine;
    QCOMPARE(engine.validBands(), QString());
    engine.setValidBands({"20m", "40m"});
    // A null entry is kept as an empty name, which gives the two semicolons in "CW;;".
    engine.setValidModes({"CW", QVariant()});
    QCOMPARE(engine.validBands(), QStringLiteral("20m;40m;"));
    QCOMPARE(engine.definition().validBands(), QStringLiteral("20m;40m;"));
    QCOMPARE(engine.validModes(), QStringLiteral("CW;;"));
    engine.setValidModes({});
    QCOMPARE(engine.validModes(), QString());
    engine.setExtFields({"Name", "Age", "Power"});
    QCOMPARE(engine.definition().extFields().keys(), (QList<int> {0, 1, 2}));
    // The shorter list replaces the longer one completely: positions 1 and 2 must not survive from
    // the call before.
    engine.setExtFields({"State"});
    QCOMPARE(engine.definition().extFields(), (QMap<int, QString> {{0, "State"}}));
    QCOMPARE(engine.extFieldCaptions(), QStringList({"State"}));
}

// ---- commands ----

void TstContestWork::runCmdAnswers()
{
    // Builds the exact text the engine returns on failure. The comparison covers the layout too,
    // so the default indented form of toJson() is part of what is expected.
    const auto errorObject = [](const char *pszMessage) {
        return QString::fromUtf8(
            QJsonDocument(QJsonObject {{"Message", QLatin1String(pszMessage)}, {"Status", "Error"}}).toJson());
    };
    // v1.qml declares no cmd.
    std::unique_ptr<CContestMode> pNoCmd = kovatest::makeContestEngine(QStringLiteral("v1.qml"), "2.00", 3);
    QVERIFY(pNoCmd->startContest());
    QTRY_VERIFY(kovatest::contestModuleItem(*pNoCmd));
    QCOMPARE(pNoCmd->runCmd(R"({"TYPE": "X"})"), errorObject("Function cmd(QVariant) not found!"));

    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("2.00"), 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    pItem->setProperty("cmdAnswer", "OK");
    // The module did answer, but "OK" is not JSON, so the caller gets an error object in its
    // place.
    QCOMPARE(pEngine->runCmd(R"({"TYPE": "X"})"), errorObject("Function cmd(QVariant) not failed!"));
    // A good answer is parsed and written out again: compact text with b before a comes back
    // indented and with its keys sorted.
    pItem->setProperty("cmdAnswer", R"({"b":1,"a":[2]})");
    QCOMPARE(pEngine->runCmd(R"({"TYPE": "X"})"),
             QString::fromUtf8(QJsonDocument::fromJson(R"({"a":[2],"b":1})").toJson(QJsonDocument::Indented)));
    // Without a module nothing runs.
    CContestMode idle;
    QCOMPARE(idle.runCmd(R"({"TYPE": "X"})"), QString());
}

void TstContestWork::catChangesReachEveryVersion_data()
{
    QTest::addColumn<QString>("version");
    for (const char *psz : {"1.00", "2.00", "3.00", "10.00"})
        QTest::newRow(psz) << QString::fromLatin1(psz);
}

// Mode and band changes announced by the hub go to the module as JSON commands in all four
// versions listed, version 3.00 included, unlike the engine's own set functions. The lists are
// read right after the signals, so the engine has to forward them without waiting for the event
// loop.
void TstContestWork::catChangesReachEveryVersion()
{
    QFETCH(QString, version);
    std::unique_ptr<CContestMode> pEngine = start(version, 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    clearRecords(pItem);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    emit pHub->signalSSCatBarModeChanged(QStringLiteral("USB"), QString());
    emit pHub->signalSSCatBarbandChanged(this, 14074000);
    emit pHub->signalSSCatBarbandChanged(this, 99999000); // outside every band
    const QStringList lCommands = commandsOf(pItem);
    QCOMPARE(typesOf(lCommands), QStringList({"CHANGE_MODE", "CHANGE_BAND"}));
    const QJsonObject mode = commandObject(lCommands.at(0));
    QCOMPARE(mode.value("MODE").toString(), QStringLiteral("USB"));
    // The key must be there even though the submode sent was empty.
    QVERIFY(mode.contains("SUBMODE"));
    const QJsonObject band = commandObject(lCommands.at(1));
    QCOMPARE(band.value("NAME").toString(), QStringLiteral("20m"));
    // Here FQ is a JSON number in Hz; in the SET_FQ command the same key carries text.
    QVERIFY(band.value("FQ").isDouble());
    QCOMPARE(band.value("FQ").toInt(), 14074000);
}

// Which channel the set functions use: version 2.00 gets JSON commands, version 3.00 exchanges
// with the types 14, 13 and 12, and versions 1.00 and 10.00 get nothing.
void TstContestWork::setCommandsByVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("exchanges");
    QTest::newRow("1.00") << "1.00" << QStringList() << QStringList();
    QTest::newRow("10.00") << "10.00" << QStringList() << QStringList();
    QTest::newRow("2.00") << "2.00" << QStringList({"SET_BAND:20m", "SET_FQ:14074000", "SET_MODE:USB", "SET_MODE:FT8"})
                          << QStringList();
    QTest::newRow("3.00") << "3.00" << QStringList() << QStringList({"14:20m", "13:14074000", "12:USB", "12:FT8"});
}

void TstContestWork::setCommandsByVersion()
{
    QFETCH(QString, version);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, exchanges);
    std::unique_ptr<CContestMode> pEngine = start(version, 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    clearRecords(pItem);
    pEngine->setBand(QStringLiteral("20m"));
    pEngine->setFq(14074000);
    pEngine->setMode(QStringLiteral("USB"), QString());
    // A submode takes the place of the mode, so the module is told FT8 and not MFSK.
    pEngine->setMode(QStringLiteral("MFSK"), QStringLiteral("FT8"));
    QStringList lSent;
    for (const QString &st : commandsOf(pItem)) {
        const QJsonObject o = commandObject(st);
        const QString stType = o.value("TYPE").toString();
        // The name of the value differs by command, so it is chosen from the type before the value
        // is read.
        const char *pszKey = stType == "SET_BAND" ? "BAND" : stType == "SET_FQ" ? "FQ" : "MODE";
        // Modules get text in each of these commands, for the frequency as well; a number would
        // come out as an empty text on the next line.
        QVERIFY(o.value(QLatin1String(pszKey)).isString());
        lSent << stType + ":" + o.value(QLatin1String(pszKey)).toString();
    }
    QCOMPARE(lSent, commands);
    QCOMPARE(variantsOf(pItem), exchanges);
}

// Follows a call check through the hub in both directions: the request to the module, and the
// module's answer back to the log bars.
void TstContestWork::callChecksAndExchanges()
{
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("2.00"), 3);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // In the recorded result, argument 1 is the QSO and argument 2 its state. In the exchange
    // signal, argument 2 is the exchange that came with the check, and argument 1 the first text
    // given to slotSetNewExch().
    QSignalSpy spyResult(pHub, &CManagerSlotSignal::signalSSCheckCallResult);
    QSignalSpy spyExch(pHub, &CManagerSlotSignal::signalLogBarExchChanged);

    // A one-letter call answers -1 at once, the module is not asked.
    emit pHub->signalSSCheckCall(this, qsoWith(0, "K"));
    QCOMPARE(spyResult.count(), 1);
    QCOMPARE(spyResult.at(0).at(2).toInt(), -1);
    QVERIFY(listProperty(pItem, "checks").isEmpty());
    // Other calls reach the module; the engine's own are not asked again.
    emit pHub->signalSSCheckCall(this, qsoWith(0, "DL1ABC"));
    // The engine is the sender here. Answering its own signal would ask the module a second time
    // about the same call.
    emit pHub->signalSSCheckCall(pEngine.get(), qsoWith(0, "K1ABC"));
    QCOMPARE(listProperty(pItem, "checks"), QVariantList({"DL1ABC"}));

    // The module's answer goes to the log bars; an empty exchange is no update.
    CQmlCheckCallData data(qsoWith(0, "DL1ABC"));
    pEngine->checkCallResult(&data, 2, QString());
    // One result from the one-letter call and one from this answer: the request for DL1ABC above
    // produced none by itself.
    QCOMPARE(spyResult.count(), 2);
    QCOMPARE(spyResult.last().at(1).value<QsoData>().stCall, QStringLiteral("DL1ABC"));
    QCOMPARE(spyExch.count(), 0);
    pEngine->checkCallResult(&data, 2, QStringLiteral("599 14"));
    QCOMPARE(spyExch.count(), 1);
    QCOMPARE(spyExch.last().at(2).toString(), QStringLiteral("599 14"));
    pEngine->slotSetNewExch(QStringLiteral("599 001"), QStringLiteral("599 14"));
    QCOMPARE(spyExch.last().at(1).toString(), QStringLiteral("599 001"));

    // A changed log QSO is checked again.
    const QList<QsoData> log = logQsos();
    // The signal carries just the record id, so the engine has to read the QSO from the log to
    // know which call to check.
    emit pHub->signalChangeQSO(this, log.at(3).uiRecId);
    QCOMPARE(listProperty(pItem, "checks").last().toString(), log.at(3).stCall);
}

// ---- storage ----

void TstContestWork::storageAtStartSaveAndDelete_data()
{
    // The lists use the short form made by heard() in the test: "ADD_QSO 10" is one command with
    // COUNT 10, "2 10" an exchange of type 2 with ten keys, and "3" a deletion.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QStringList>("atSave");
    QTest::addColumn<QStringList>("atDelete");
    const QString stCount = QString::number(kPeriodQsos);
    QStringList lSingles;
    for (int i = 0; i < kPeriodQsos; ++i)
        lSingles << "ADD_QSO";
    QTest::newRow("1.00") << "1.00" << QStringList() << QStringList() << QStringList();
    // Version 2 gets one command per QSO, ten at the start and two at the save; the later 2.x
    // versions in the next rows get one command holding the whole list.
    QTest::newRow("2") << "2" << lSingles << QStringList({"ADD_QSO", "ADD_QSO"}) << QStringList({"DEL_QSO"});
    QTest::newRow("2.5") << "2.5" << QStringList({"ADD_QSO " + stCount}) << QStringList({"ADD_QSO 2"})
                         << QStringList({"DEL_QSO"});
    QTest::newRow("2.01") << "2.01" << QStringList({"ADD_QSO " + stCount}) << QStringList({"ADD_QSO 2"})
                          << QStringList({"DEL_QSO"});
    QTest::newRow("3.00") << "3.00" << QStringList({"2 " + stCount}) << QStringList({"2 2"}) << QStringList({"3"});
}

// Takes one main contest through its life: replay of the log, a save, a deletion and the end.
// After each step the module's records, the table and the worked index must agree: 10 rows, then
// 12, then 11, then none. The version changes what the module hears, but not the rows.
void TstContestWork::storageAtStartSaveAndDelete()
{
    QFETCH(QString, version);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, atSave);
    QFETCH(QStringList, atDelete);
    if (m_stSqlite.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    const QList<QsoData> log = logQsos();
    QCOMPARE(log.size(), kLogQsos);

    // What the module got, in short: a command's type and COUNT, an
    // exchange's type and number of keys.
    const auto heard = [](QQuickItem *pItem) {
        QStringList l;
        for (const QString &st : commandsOf(pItem)) {
            const QJsonObject o = commandObject(st);
            l << (o.value("TYPE").toString() + (o.contains("COUNT") ? " " + o.value("COUNT").toString() : QString()));
        }
        for (const QString &st : variantsOf(pItem)) {
            // The part after the colon lists the record ids. An empty list has to be caught, since
            // split() on an empty text gives one entry and would count as 1.
            const QString stKeys = st.section(':', 1);
            l << st.section(':', 0, 0)
                     + (st.startsWith("3:") ? QString()
                                            : " " + QString::number(stKeys.isEmpty() ? 0 : stKeys.split(',').size()));
        }
        return l;
    };

    std::unique_ptr<CContestMode> pEngine = start(version, 1);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    // The replay may still be running when start() returns, so the number of rows is waited for
    // and not just read.
    QTRY_COMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos));
    QCOMPARE(sql("SELECT MIN(ref_qsoLog) = " + QString::number(log.first().uiRecId) + " FROM tbl_qsoContest"), "1");
    QCOMPARE(heard(pItem), atStart);
    CWorkedIndex &index = CWorkedIndex::instance();
    // The index counts QSOs inside the period only: entry 0 is in, while the first entry after the
    // period is not.
    QCOMPARE(index.contestKeyCount(contestKey(log.at(0))), 1);
    QCOMPARE(index.contestKeyCount(contestKey(log.at(kPeriodQsos))), 0);
    // The module's own question on a key: worked before, or still open.
    QCOMPARE(pEngine->checkCallState(contestKey(log.at(0)), log.at(0).stMode, log.at(0).stBand), 0);
    QCOMPARE(pEngine->checkCallState(contestKey(log.at(kPeriodQsos)), log.at(kPeriodQsos).stMode,
                                     log.at(kPeriodQsos).stBand),
             2);
    QCOMPARE(pEngine->checkCallState("X#20m#CW", "CW", "2m"), 4);
    // A 2.01 replay writes the rows first; version 2 commands come first.
    const QVariantList lRowsSeen = listProperty(pItem, "rowsSeen");
    // The fixture notes how many rows the table held at each call. Version 2 hears of the first
    // QSO with 0 rows written, the others with all 10. Version 1.00 records nothing, so its list
    // has no first entry.
    if (!atStart.isEmpty())
        QCOMPARE(lRowsSeen.first().toInt(), version == "2" ? 0 : kPeriodQsos);

    // A save from elsewhere: the module first, then one row per QSO.
    clearRecords(pItem);
    // Both QSOs lie after the end of the period, yet they are stored: a save is not filtered by
    // the period as the replay is.
    const QList<QsoData> saved {log.at(kPeriodQsos), log.at(kPeriodQsos + 1)};
    emit CManagerSlotSignal::instance()->signalContestSaveQSO(this, saved);
    QCOMPARE(heard(pItem), atSave);
    // Still 10 rows at the time of the call shows that the module was told before the new rows
    // were written.
    for (const QVariant &v : listProperty(pItem, "rowsSeen"))
        QCOMPARE(v.toInt(), kPeriodQsos);
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos + 2));
    QCOMPARE(index.contestKeyCount(contestKey(saved.at(0))), 1);

    // A deletion takes the rows of that record and its count.
    clearRecords(pItem);
    QsoData gone = log.at(0);
    emit CManagerSlotSignal::instance()->signalContestDeleteQSO(this, gone, int(gone.uiRecId));
    QCOMPARE(heard(pItem), atDelete);
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest WHERE ref_qsoLog = " + QString::number(gone.uiRecId)), "0");
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos + 1));
    QCOMPARE(index.contestKeyCount(contestKey(gone)), 0);

    // The main contest's end empties the table.
    pEngine.reset();
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), "0");
}

// A main contest and an extra view listen to the same hub. If both wrote, the replay would leave
// 20 rows and a count of 2 per key; there must be 10 and 1.
void TstContestWork::extraViewWritesNoRows()
{
    const QList<QsoData> log = logQsos();
    std::unique_ptr<CContestMode> pMain = start(QStringLiteral("3.00"), 1);
    std::unique_ptr<CContestMode> pExtra = start(QStringLiteral("3.00"), 3);
    QVERIFY(pMain && pExtra);
    QTRY_COMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos));
    QCOMPARE(CWorkedIndex::instance().contestKeyCount(contestKey(log.at(0))), 1);
    clearRecords(kovatest::contestModuleItem(*pExtra));
    emit CManagerSlotSignal::instance()->signalContestSaveQSO(this, {log.at(kPeriodQsos)});
    // One saved QSO reaches both engines but adds a single row and a single count.
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos + 1));
    QCOMPARE(CWorkedIndex::instance().contestKeyCount(contestKey(log.at(kPeriodQsos))), 1);
    // The extra view's module still hears of it.
    QCOMPARE(variantsOf(kovatest::contestModuleItem(*pExtra)).size(), 1);
}

// Checks the stored columns for calls that give little or no country data: 901 has no call, 902
// just two letters, 903 a call with a prefix before it.
void TstContestWork::rowValues()
{
    if (m_stSqlite.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    QVERIFY(kovatest::loadFixtureCountries());
    // The engine below is not started, so the table is emptied by hand to have just the three rows
    // of this test.
    CContestMode::clearContestTable();
    CContestMode engine;
    QVERIFY(engine.insertContestQsos({qsoWith(901, ""), qsoWith(902, "DL"), qsoWith(903, "DL/K1ABC")}));
    // Unknown numbers are stored as 0 and unknown texts as a single space, not as NULL. quote()
    // makes the last space visible; without it sql() would trim it from the end of the line.
    QCOMPARE(sql("SELECT Waz, Itu, Lat, CountryName, DxccPfx, bearing, PrefixInfo, CountryCode, quote(sCallPref) "
                 "FROM tbl_qsoContest WHERE ref_qsoLog = 901"),
             QStringLiteral("0|0|0| | | | |0|' '"));
    // Two letters are too little for a prefix, although the longer "DLABC" gives "DL0".
    QCOMPARE(sql("SELECT quote(sCallPref) FROM tbl_qsoContest WHERE ref_qsoLog = 902"), QStringLiteral("' '"));
    // The comparisons give 1 or 0, so the test shows that the columns are filled without depending
    // on the values in the country data.
    QCOMPARE(sql("SELECT sCallPref, Waz > 0, CountryName <> ' ', OfficialPrefix <> ' ' FROM tbl_qsoContest "
                 "WHERE ref_qsoLog = 903"),
             QStringLiteral("DL0|1|1|1"));
    // Leaves no rows behind for the tests that follow, since they count the whole table.
    CContestMode::clearContestTable();
}

// Two QSOs with the same record id in one save: the exchange is a map by id, so the module sees
// one entry with the later call, while the table gets a row for each.
void TstContestWork::sameIdTwiceToVersion3()
{
    const QList<QsoData> log = logQsos();
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("3.00"), 1);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    QTRY_COMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos));
    clearRecords(pItem);
    QsoData first = log.at(kPeriodQsos);
    QsoData later = first;
    later.stCall = QStringLiteral("K1LATER");
    emit CManagerSlotSignal::instance()->signalContestSaveQSO(this, {first, later});
    QCOMPARE(variantsOf(pItem), QStringList({"2:" + QString::number(first.uiRecId)}));
    QVariant last = pItem->property("lastVariantData");
    if (last.userType() == qMetaTypeId<QJSValue>())
        last = last.value<QJSValue>().toVariant();
    QCOMPARE(last.toMap().value(QString::number(first.uiRecId)).value<QsoData>().stCall, later.stCall);
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest WHERE ref_qsoLog = " + QString::number(first.uiRecId)), "2");

    // A record without a row is still told to the module.
    clearRecords(pItem);
    // No log QSO and no contest row has this id, so there is nothing to delete, but the module
    // must hear of it all the same.
    QsoData none = qsoWith(99999, "DL9XYZ");
    emit CManagerSlotSignal::instance()->signalContestDeleteQSO(this, none, 99999);
    QCOMPARE(variantsOf(pItem).size(), 1);
    QVERIFY(variantsOf(pItem).first().startsWith("3:"));
}

void TstContestWork::emptyPeriod_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("3.00") << "3.00";
    QTest::newRow("2.01") << "2.01";
}

// A period without QSOs is still announced to the module, with an empty list, so that it can tell
// "nothing worked" from "not told yet".
void TstContestWork::emptyPeriod()
{
    QFETCH(QString, version);
    std::unique_ptr<CContestMode> pEngine = start(version, 1, true);
    QVERIFY(pEngine);
    QQuickItem *pItem = kovatest::contestModuleItem(*pEngine);
    // One of the two lists fills, depending on the version, so the wait accepts either.
    QTRY_VERIFY(!commandsOf(pItem).isEmpty() || !variantsOf(pItem).isEmpty());
    if (version == "3.00") {
        // Type 2 with no ids after the colon is the empty exchange.
        QCOMPARE(variantsOf(pItem), QStringList({"2:"}));
    } else {
        QCOMPARE(commandsOf(pItem).size(), 1);
        const QJsonObject o = commandObject(commandsOf(pItem).first());
        QCOMPARE(o.value("TYPE").toString(), QStringLiteral("ADD_QSO"));
        // toArray() would also give an empty array for a missing key, so the type is checked
        // first. COUNT is text, as in the other batch commands.
        QVERIFY(o.value("QSO").isArray());
        QVERIFY(o.value("QSO").toArray().isEmpty());
        QCOMPARE(o.value("COUNT").toString(), QStringLiteral("0"));
    }
    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), "0");
}

// Another process holds the write lock during a save of two QSOs. Neither row may be written, and
// the worked index must not count QSOs the table does not have.
void TstContestWork::lockedFileWritesNothing()
{
    if (m_stSqlite.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    const QList<QsoData> log = logQsos();
    std::unique_ptr<CContestMode> pEngine = start(QStringLiteral("2.5"), 1);
    QVERIFY(pEngine);
    QTRY_COMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos));

    // The tool reads its statements from the pipe, so its transaction stays open for as long as
    // the pipe does and no end is sent.
    QProcess holder;
    holder.start(m_stSqlite, {QStringLiteral("-batch"), m_stDbPath});
    QVERIFY(holder.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would take it at the first write
    // and leave the file free until then.
    holder.write("BEGIN IMMEDIATE;\n");
    // Locked once a second writer is refused.
    const auto locked = [this]() {
        QProcess probe;
        probe.start(m_stSqlite, {QStringLiteral("-batch"), m_stDbPath, QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;")});
        probe.waitForFinished(10000);
        return probe.readAllStandardError().contains("locked");
    };
    // The holder works through its input in its own time, so the lock is probed until it is really
    // there. Saving earlier could succeed and spoil the test.
    QTRY_VERIFY(locked());
    QsoData a = log.at(kPeriodQsos);
    QsoData b = log.at(kPeriodQsos + 1);
    emit CManagerSlotSignal::instance()->signalContestSaveQSO(this, {a, b});
    // The lock is released after the save has been tried; closing the pipe as well lets the tool
    // end, so that the counts below are read from a free file.
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    QCOMPARE(sql("SELECT COUNT(*) FROM tbl_qsoContest"), QString::number(kPeriodQsos));
    // The index must follow the table: a count left here would mark the call as worked although no
    // row was stored.
    QCOMPARE(CWorkedIndex::instance().contestKeyCount(contestKey(a)), 0);
    QCOMPARE(CWorkedIndex::instance().contestKeyCount(contestKey(b)), 0);
}

// Supplies main() with an application object. The class with Q_OBJECT stands in a source file and
// not in a header, which is why the generated moc file is included below it.
QTEST_MAIN(TstContestWork)
#include "tst_contestwork.moc"

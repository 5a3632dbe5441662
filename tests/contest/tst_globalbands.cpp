// The base band plan file and the synchronisation of the band table.

#include "contest/globalbands.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/initdb.h"
#include "platform/crc12.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The last number of a line is the default frequency. The text "14070 14010" occurs once here, and
// laterStartFollowsFile() relies on that to change a single row by replacing it. The 20m lines
// come before the 40m one, so a table stored in frequency order can be told from one stored in
// file order.
const QByteArray kThreeLines = "; base plan\n"
                               "20m ALL 14000 14350 14100\n"
                               "20m CW 14000 14070 14010\n"
                               "40m ALL 7000 7200 7040\n";

// Rows of the band table as the sqlite3 tool reads them from the file.
QStringList peerRows(const QString &stPath, const QString &stSql)
{
    // A separate process with its own connection sees only what has been committed to the file, so
    // a comparison through it also proves that the data left the program's own connection.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {stPath, stSql});
    // A tool that is missing, fails or runs longer than 10 seconds gives one marker row instead of
    // an empty list, so a test that expects no rows cannot pass by accident and the message shows
    // up in the comparison.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()))};
    // The output ends with a newline, which would otherwise add an empty last entry. A result
    // without rows gives an empty list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives the first column of the first row as a number, or -1 when the statement fails or returns
// no row. A row count is never negative, so -1 cannot be mistaken for one.
int scalar(const QString &stSql)
{
    QSqlQuery q;
    return q.exec(stSql) && q.next() ? q.value(0).toInt() : -1;
}

// Reports failure through the return value because QVERIFY leaves only the function it stands in:
// the caller wraps this call in QVERIFY and so ends the test itself.
bool exec(const QString &stSql)
{
    QSqlQuery q;
    if (q.exec(stSql))
        return true;
    qWarning() << stSql << q.lastError().text();
    return false;
}

QStringList tableRows()
{
    // Each row becomes one string with its columns joined by single blanks. An empty trcvrName
    // therefore leaves two blanks in a row, as in "20m CW  14000 14070 14010 1 0", and the
    // expected strings in the tests must keep them.
    QStringList l;
    QSqlQuery q(QStringLiteral("SELECT bandName, modeName, trcvrName, startFq, endFq, defFq, isActive, isModified "
                               "FROM tbl_bandsList ORDER BY bandName, modeName"));
    while (q.next()) {
        QStringList lCols;
        // The limit must match the number of columns in the SELECT above.
        for (int i = 0; i < 8; ++i)
            lCols.append(q.value(i).toString());
        l.append(lCols.join(QLatin1Char(' ')));
    }
    return l;
}

} // namespace

// Runs CGlobalBands, and at the end CGlobalSettings, against a real logbook file. Building a
// CGlobalBands is what synchronises the plan file with the table, so a test prepares file and
// table first, builds the object, then checks the rows, the stored checksum and the prompts.
// Building a second object stands for a later program start. All tests share one database file and
// one plan path, which init() brings back to a known state.
class TstGlobalBands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileLines_data();
    void fileLines();
    void firstStartReplacesDefaultRows();
    void laterStartFollowsFile_data();
    void laterStartFollowsFile();
    void unchangedValuesClearTheMark();
    void unchangedPlanWritesNothing();
    void operatorRowsSurvive();
    void deletedBaseRowComesBack_data();
    void deletedBaseRowComesBack();
    void defaultFrequency_data();
    void defaultFrequency();
    void missingFileComesFromShippedCopy();
    void unreadableFileChangesNothing();
    void fileWithoutUsableLine();
    void resetWithoutFileKeepsDefaultRows_data();
    void resetWithoutFileKeepsDefaultRows();
    void resetWithFileGivesBasePlan();
    void failedFirstRunKeepsRows();
    void globalSettingsForward();

private:
    void writePlan(const QByteArray &ba);
    QString storedCrc();
    QTemporaryDir m_dir;
    // Kept because two readers need it: the program's connection opens this file, and peerRows()
    // hands the same path to the sqlite3 tool.
    QString m_stDbPath;
    // Lives for one test or one data row, so the entries counted in a test come from that test
    // alone.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    // Number of rows in the built-in default plan, read once. Tests compare against it instead of
    // a fixed number, so the default plan can grow without changes here.
    int m_nDefaultRows = 0;
};

void TstGlobalBands::initTestCase()
{
    // Silences information and debug output of the categories that start with "kova."; warnings
    // still appear in the test log.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    CInitDB::defaultBandPlan(&m_nDefaultRows);
    QVERIFY(m_dir.isValid());
    // The logbook has to be a file on disk, not an in-memory database, because the sqlite3 process
    // must be able to open it.
    m_stDbPath = m_dir.filePath(QStringLiteral("quorvel.db3"));
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDbPath));
    QDir().mkpath(userDataDir());
    // A newly created logbook already holds the default plan. init() rebuilds this same state by
    // hand before each test.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows);
}

// Every test starts from a logbook that holds the default rows and has
// never seen a base plan file.
void TstGlobalBands::init()
{
    m_pPrompt = new ScriptedUserPrompt;
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.transaction());
    // failedFirstRunKeepsRows() drops its trigger only near its end. If it stops earlier, the
    // trigger would stay in the shared database and refuse inserts in later tests.
    QVERIFY(exec(QStringLiteral("DROP TRIGGER IF EXISTS kova_test_fail")));
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    // The checksum kept in this section tells a first run from a later start. Left in place, it
    // would make the next test begin as a second start, and the default rows would not be
    // replaced.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName = 'bands_base'")));
    int n = 0;
    const DefaultBandRow *pRows = CInitDB::defaultBandPlan(&n);
    for (int i = 0; i < n; ++i) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        // Values bind by position, so this order must follow the column list of the INSERT.
        // isActive and isModified are not given and take the defaults of the table.
        for (const QVariant &v : {QVariant(QLatin1String(pRows[i].szBand)), QVariant(QLatin1String(pRows[i].szMode)),
                                  QVariant(QLatin1String(pRows[i].szTrcvr)), QVariant(pRows[i].uiStartFq),
                                  QVariant(pRows[i].uiEndFq), QVariant(pRows[i].uiDefFq)})
            q.addBindValue(v);
        QVERIFY(q.exec());
    }
    QVERIFY(db.commit());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows);
    // Removed last, so a test that writes no plan really starts without one. The result is ignored
    // because a file that is already absent is fine.
    QFile::remove(CGlobalBands::basePlanPath());
}

void TstGlobalBands::cleanup()
{
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

void TstGlobalBands::writePlan(const QByteArray &ba)
{
    // Opened without the Text flag, so the bytes on disk are exactly those in ba and the checksum
    // computed from ba in a test matches the file. The destructor closes the file before the
    // caller builds its object.
    QFile f(CGlobalBands::basePlanPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(ba), qint64(ba.size()));
}

QString TstGlobalBands::storedCrc()
{
    // Read through the sqlite3 tool, so only a committed checksum counts. Without a stored row the
    // list is empty and value(0) gives an empty string.
    const QStringList l = peerRows(m_stDbPath, QStringLiteral("SELECT propertyvalue FROM tbl_settings WHERE "
                                                              "sectionName = 'bands_base' AND propertyName = 'crc'"));
    return l.value(0);
}

void TstGlobalBands::fileLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("base"); // "key start end def"
    // The first line would have enough parts if the semicolon did not make it a comment. The
    // second has only four, and the blank ones none, so just the 40m line is left.
    QTest::newRow("comment, four parts, empty line")
        << QByteArray("; 20m CW 1 2 3\n20m CW 14000 14070\n\n   \n40m CW 7000 7040 7010\n")
        << QStringList {"40mCW 7000 7040 7010"};
    // Leading and repeated blanks count as one separator, and parts after the fifth are ignored.
    QTest::newRow("six parts and runs of blanks")
        << QByteArray("  20m   CW  14000    14070 14010 extra\n") << QStringList {"20mCW 14000 14070 14010"};
    // A semicolon starts a comment only at the beginning of a line; here it becomes part of the
    // mode name and so of the key.
    QTest::newRow("semicolon later in a line")
        << QByteArray("20m CW;x 14000 14070 14010\n") << QStringList {"20mCW;x 14000 14070 14010"};
    // Without blanks the whole line is one part, too few for a record.
    QTest::newRow("tabs do not separate") << QByteArray("20m\tCW\t14000\t14070\t14010\n") << QStringList {};
    QTest::newRow("later line replaces") << QByteArray("20m CW 1 2 3\n20m CW 14000 14070 14010\n")
                                         << QStringList {"20mCW 14000 14070 14010"};
    // Text that is not wholly a number becomes 0 and the line is still used: "50M" gives start 0
    // and "x" gives default 0, while 54000 is kept.
    QTest::newRow("number text gives 0") << QByteArray("6m ALL 50M 54000 x\r\n") << QStringList {"6mALL 0 54000 0"};
    // The carriage return sticks to the last number of a line and must not turn 7010 into 0.
    QTest::newRow("CRLF line ends") << QByteArray("20m CW 14000 14070 14010\r\n40m CW 7000 7040 7010\r\n")
                                    << QStringList {"20mCW 14000 14070 14010", "40mCW 7000 7040 7010"};
}

void TstGlobalBands::fileLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, base);
    writePlan(file);
    CGlobalBands bands;
    QStringList lGot;
    // The map iterates in key order, where a key is band and mode joined without a separator, so
    // the expected lists are sorted by key and not by file position.
    const QMap<QString, BandRecord> m = bands.basePlan();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        // Records read from the file are no table rows yet: they carry no row id, no transceiver
        // name and neither flag.
        QCOMPARE(it->recId, 0u);
        QVERIFY(it->trcvrName.isEmpty());
        QVERIFY(!it->isActive && !it->isModified);
        lGot.append(QStringLiteral("%1 %2 %3 %4").arg(it.key()).arg(it->startFq).arg(it->endFq).arg(it->defFq));
    }
    QCOMPARE(lGot, base);
}

void TstGlobalBands::firstStartReplacesDefaultRows()
{
    writePlan(kThreeLines);
    CGlobalBands bands;
    // All default rows are gone, not just those the plan names. The sqlite3 tool separates columns
    // with "|", so the empty trcvrName shows as "||". The new rows are active although the records
    // from the file are not marked so.
    QCOMPARE(
        peerRows(m_stDbPath, QStringLiteral("SELECT bandName, modeName, trcvrName, startFq, endFq, defFq, "
                                            "isActive, isModified FROM tbl_bandsList ORDER BY bandName, modeName")),
        QStringList(
            {"20m|ALL||14000|14350|14100|1|0", "20m|CW||14000|14070|14010|1|0", "40m|ALL||7000|7200|7040|1|0"}));
    // Stored by frequency: what follows the table's order lists 40 m first.
    QCOMPARE(peerRows(m_stDbPath, QStringLiteral("SELECT bandName FROM tbl_bandsList ORDER BY recId")),
             QStringList({"40m", "20m", "20m"}));
    // The checksum covers the raw bytes of the file, comment line included, and is stored as
    // decimal text.
    QCOMPARE(storedCrc(), QString::number(crc12(kThreeLines.constData(), quint32(kThreeLines.size()))));
    QCOMPARE(bands.rows().size(), 3);
    QCOMPARE(bands.defaultFrequency(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);

    // The second start is no first run: the rows stay.
    CGlobalBands again;
    QCOMPARE(tableRows().size(), 3);
}

void TstGlobalBands::laterStartFollowsFile_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("row");
    QTest::newRow("never changed: follows the file") << false << "20m CW  14000 14070 14020 1 0";
    QTest::newRow("changed by the operator: stays") << true << "20m CW  14000 14070 14033 1 1";
}

void TstGlobalBands::laterStartFollowsFile()
{
    QFETCH(bool, modified);
    QFETCH(QString, row);
    writePlan(kThreeLines);
    {
        // The block ends the first object before the file changes, so the next one has to load
        // everything anew.
        CGlobalBands first;
    }
    if (modified)
        QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET defFq = 14033, isModified = 1 "
                                    "WHERE bandName = '20m' AND modeName = 'CW'")));
    // Only the default frequency of 20m CW moves, from 14010 to 14020. The operator's 14033
    // differs from both, so the result shows which source won.
    QByteArray ba = kThreeLines;
    ba.replace("14070 14010", "14070 14020");
    writePlan(ba);
    CGlobalBands bands;
    QVERIFY(tableRows().contains(row));
    QCOMPARE(bands.defaultFrequency(QStringLiteral("20m"), QStringLiteral("CW")), modified ? 14033u : 14020u);
    // The new checksum is stored in both cases, also when the changed line was not applied because
    // the operator's row won.
    QCOMPARE(storedCrc(), QString::number(crc12(ba.constData(), quint32(ba.size()))));
}

void TstGlobalBands::unchangedValuesClearTheMark()
{
    writePlan(kThreeLines);
    {
        CGlobalBands first;
    }
    // Marked as changed, yet holding exactly the file's values.
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET isModified = 1 WHERE bandName = '40m'")));
    // The plan file is the same as at the first start, so an unchanged checksum must not keep the
    // rows from being compared with the file.
    CGlobalBands bands;
    QVERIFY(tableRows().contains(QStringLiteral("40m ALL  7000 7200 7040 1 0")));
}

void TstGlobalBands::unchangedPlanWritesNothing()
{
    // A later start with the plan as it was writes nothing into the
    // logbook: at start-up a reader on another thread holds the file, and a
    // write there waits for it to finish.
    writePlan(kThreeLines);
    {
        CGlobalBands first;
    }
    const QStringList lRows = tableRows();
    const QString stCrc = storedCrc();
    // total_changes() counts the rows inserted, updated or deleted on this connection since it was
    // opened. Even an UPDATE that sets the same values raises it, so equal counts prove more than
    // equal rows do.
    const int iChanges = scalar(QStringLiteral("SELECT total_changes()"));
    CGlobalBands again;
    QCOMPARE(scalar(QStringLiteral("SELECT total_changes()")), iChanges);
    QCOMPARE(tableRows(), lRows);
    QCOMPARE(storedCrc(), stCrc);
    QCOMPARE(again.defaultFrequency(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
}

void TstGlobalBands::operatorRowsSurvive()
{
    writePlan(kThreeLines);
    {
        CGlobalBands first;
    }
    QVERIFY(exec(QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, trcvrName, startFq, endFq, defFq, "
                                "isActive, isModified) VALUES ('2200m', 'CW', 'CW', 135, 138, 136, 0, 1)")));
    // The plan has no 2200m line. The row is inactive as well, yet its frequency must still be
    // found at the end of the test.
    const QString stOwn = QStringLiteral("2200m CW CW 135 138 136 0 1");
    CGlobalBands bands;
    QVERIFY(tableRows().contains(stOwn));
    // The start, the reload and the refresh are three separate ways in which the row could get
    // lost, so all are run before the final checks.
    QVERIFY(bands.reload());
    bands.refresh();
    QVERIFY(tableRows().contains(stOwn));
    QCOMPARE(tableRows().size(), 4);
    QCOMPARE(bands.defaultFrequency(QStringLiteral("2200m"), QStringLiteral("CW")), 136u);
}

void TstGlobalBands::deletedBaseRowComesBack_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("row");
    QTest::newRow("unchanged row: base values") << false << "20m CW  14000 14070 14010 1 0";
    // The value 14055 can come only from the object's memory: the row is deleted from the table
    // and the file says 14010.
    QTest::newRow("operator's row: his values") << true << "20m CW CW 14000 14070 14055 1 1";
}

void TstGlobalBands::deletedBaseRowComesBack()
{
    QFETCH(bool, modified);
    QFETCH(QString, row);
    writePlan(kThreeLines);
    {
        CGlobalBands first;
    }
    if (modified)
        QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET defFq = 14055, trcvrName = 'CW', isModified = 1 "
                                    "WHERE bandName = '20m' AND modeName = 'CW'")));
    CGlobalBands bands; // knows the row, as the editor's refresh would
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList WHERE bandName = '20m' AND modeName = 'CW'")));
    // The row vanished without the object being told. The reload has to notice the gap and insert
    // the row again, without doubling the two that are still there.
    QVERIFY(bands.reload());
    QVERIFY(tableRows().contains(row));
    QCOMPARE(tableRows().size(), 3);
}

void TstGlobalBands::defaultFrequency_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<uint>("kHz");
    QTest::newRow("table row") << "40m"
                               << "ALL" << 7040u;
    QTest::newRow("no such mode") << "40m"
                                  << "CW" << 0u;
    QTest::newRow("no such band") << "2m"
                                  << "ALL" << 0u;
    // The two arguments are simply joined: "40" and "mALL" give the key "40mALL", the same as
    // "40m" and "ALL".
    QTest::newRow("key is band then mode") << "40"
                                           << "mALL" << 7040u;
}

void TstGlobalBands::defaultFrequency()
{
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(uint, kHz);
    writePlan(kThreeLines);
    CGlobalBands bands;
    QCOMPARE(bands.defaultFrequency(band, mode), kHz);
}

void TstGlobalBands::missingFileComesFromShippedCopy()
{
    // A first start, or a plan the operator deleted: the shipped copy takes
    // its place and no box stops the band click that built the object.
    QVERIFY(!QFileInfo::exists(CGlobalBands::basePlanPath()));
    CGlobalBands bands;
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
    // The operator edits this file, so the copy must not end up read-only.
    QVERIFY(QFileInfo(CGlobalBands::basePlanPath()).isWritable());
    QVERIFY(!storedCrc().isEmpty());
    // The shipped plan is the band table a new logbook starts with.
    int n = 0;
    const DefaultBandRow *pRows = CInitDB::defaultBandPlan(&n);
    QStringList lWant;
    for (int i = 0; i < n; ++i)
        lWant.append(QStringLiteral("%1%2 %3 %4 %5")
                         .arg(QLatin1String(pRows[i].szBand), QLatin1String(pRows[i].szMode))
                         .arg(pRows[i].uiStartFq)
                         .arg(pRows[i].uiEndFq)
                         .arg(pRows[i].uiDefFq));
    // The default rows stand in their own order while the map below iterates by key, so both lists
    // are brought into the same order.
    lWant.sort();
    QStringList lGot;
    const QMap<QString, BandRecord> m = bands.basePlan();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        lGot.append(QStringLiteral("%1 %2 %3 %4").arg(it.key()).arg(it->startFq).arg(it->endFq).arg(it->defFq));
    QCOMPARE(lGot, lWant);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), n);
    QCOMPARE(bands.defaultFrequency(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
}

void TstGlobalBands::unreadableFileChangesNothing()
{
    // A folder where the plan should be: nothing can be copied or read.
    QVERIFY(QDir().mkpath(CGlobalBands::basePlanPath()));
    const QStringList lBefore = tableRows();
    CGlobalBands bands;
    // Removed before the first check, because a failed check leaves the function. The remove in
    // init() deletes only files, so a folder left behind would block the plan path for the later
    // tests.
    QVERIFY(QDir().rmdir(CGlobalBands::basePlanPath()));
    QCOMPARE(m_pPrompt->count(QStringLiteral("information")), 1);
    QCOMPARE(m_pPrompt->m_lEntries.first().stTitle, QStringLiteral("Unable to open file"));
    // The message ends with the path on a line of its own.
    QVERIFY(m_pPrompt->m_lEntries.first().stText.endsWith(QLatin1Char('\n') + CGlobalBands::basePlanPath()));
    QVERIFY(bands.basePlan().isEmpty());
    QCOMPARE(tableRows(), lBefore);
    QCOMPARE(storedCrc(), QString()); // not written
    // The plan is empty here, so this value comes from the default rows that stayed in the table.
    QCOMPARE(bands.defaultFrequency(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
}

void TstGlobalBands::fileWithoutUsableLine()
{
    // A comment and a line with three parts: the file can be read but yields no record.
    const QByteArray ba("; nothing here\n20m CW 14000\n");
    writePlan(ba);
    const QStringList lBefore = tableRows();
    CGlobalBands bands;
    QCOMPARE(tableRows(), lBefore);
    // Unlike an unreadable file, this one counts as seen: its checksum is stored and no box
    // appears, though the rows stay as they were.
    QCOMPARE(storedCrc(), QString::number(crc12(ba.constData(), quint32(ba.size()))));
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
}

void TstGlobalBands::resetWithoutFileKeepsDefaultRows_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at the reset
    QTest::newRow("file removed: the shipped one") << QByteArray();
    QTest::newRow("file without a usable line") << QByteArray("; empty plan\n");
}

// The editor's reset deletes every row and asks for a new synchronisation.
// Without a base plan the band table must not stay empty: every band
// look-up of the program would fail.
void TstGlobalBands::resetWithoutFileKeepsDefaultRows()
{
    QFETCH(QByteArray, file);
    writePlan(kThreeLines);
    CGlobalBands bands;
    // The object was built from the three-line plan and may still hold it. Expecting the default
    // row count below shows that the reset goes by the present state of the file, not by what was
    // loaded before.
    QFile::remove(CGlobalBands::basePlanPath());
    if (!file.isEmpty())
        writePlan(file);
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    QVERIFY(bands.clearModeMaps());
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList")), m_nDefaultRows);
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE isActive = 1 AND isModified = 0")),
             m_nDefaultRows);
    if (file.isEmpty()) {
        // A removed plan came back as the shipped one, which the reset
        // synchronised; the editor then refreshes the lists.
        QVERIFY(QFileInfo::exists(CGlobalBands::basePlanPath()));
        QCOMPARE(m_pPrompt->m_lEntries.size(), 0);
        // Only the case with the shipped plan refreshes before the lists are checked. With the
        // unusable file, rows() must already be filled by the reset itself.
        bands.refresh();
    }
    QCOMPARE(bands.rows().size(), m_nDefaultRows);
    int n = 0;
    const DefaultBandRow *pRows = CInitDB::defaultBandPlan(&n);
    QCOMPARE(bands.defaultFrequency(QLatin1String(pRows[0].szBand), QLatin1String(pRows[0].szMode)), pRows[0].uiDefFq);
}

void TstGlobalBands::resetWithFileGivesBasePlan()
{
    writePlan(kThreeLines);
    CGlobalBands bands;
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    QVERIFY(bands.clearModeMaps());
    // With a usable file the reset gives its three rows and not the default ones, each active and
    // unmarked.
    QCOMPARE(tableRows(), QStringList({"20m ALL  14000 14350 14100 1 0", "20m CW  14000 14070 14010 1 0",
                                       "40m ALL  7000 7200 7040 1 0"}));
}

void TstGlobalBands::failedFirstRunKeepsRows()
{
    writePlan(kThreeLines);
    // Refuses just the insert of the plan's 40m ALL line. Updates do not fire it, and the default
    // rows were inserted before it existed, so the failure falls into the step that replaces the
    // old rows with the plan.
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER kova_test_fail BEFORE INSERT ON tbl_bandsList WHEN NEW.modeName = "
                                "'ALL' AND NEW.bandName = '40m' AND NEW.startFq = 7000 AND NEW.endFq = 7200 "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QStringList lKeysBefore;
    // Only band and mode are kept, since the frequencies of a surviving row may change in the
    // synchronisation that follows.
    for (const QString &st : tableRows())
        lKeysBefore.append(st.section(QLatin1Char(' '), 0, 1));
    {
        CGlobalBands bands;
        // Rolled back whole: no row of the old table is lost (the ordinary
        // synchronisation that follows may update some of them).
        for (const QString &st : tableRows())
            lKeysBefore.removeOne(st.section(QLatin1Char(' '), 0, 1));
        // Each row still present has struck out its entry, so what is left over names the lost
        // rows.
        QVERIFY2(lKeysBefore.isEmpty(), qPrintable(lKeysBefore.join(QLatin1Char(','))));
        QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
        // A 12-bit checksum is at most 4095, so 65535 matches no file and the next start cannot
        // take the plan for one already applied.
        QCOMPARE(storedCrc(), QStringLiteral("65535")); // the next start tries again
    }
    QVERIFY(exec(QStringLiteral("DROP TRIGGER kova_test_fail")));
    // With the trigger gone the next start completes the replacement: three plan rows and no
    // default ones.
    CGlobalBands bands;
    QCOMPARE(tableRows().size(), 3);
}

// The global settings load the plan when they are built and forward the
// band plan editor's calls.
void TstGlobalBands::globalSettingsForward()
{
    writePlan(kThreeLines);
    CGlobalSettings settings;
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("RTTY")), 0u);
    QMap<QString, BandRecord> map = settings.bandsMap();
    QCOMPARE(map.size(), 3);
    QCOMPARE(map.value(QStringLiteral("40mALL")).defFq, 7040u);

    // The editor changed a row: the refresh reads it.
    QVERIFY(exec(QStringLiteral("UPDATE tbl_bandsList SET defFq = 14020, isModified = 1 "
                                "WHERE bandName = '20m' AND modeName = 'CW'")));
    // The table already says 14020, but look-ups answer from memory until the bands are reloaded.
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
    settings.reloadBands();
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("CW")), 14020u);
    // A full reload keeps the operator's change.
    QVERIFY(settings.reloadBandPlan());
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("CW")), 14020u);
    // After the editor deleted every row, the reset puts the base plan back.
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_bandsList")));
    QVERIFY(settings.resetBandPlan());
    // The reset discards the operator's 14020 where the reload above kept it: the value is that of
    // the file again.
    QCOMPARE(settings.bandPlanValue(QStringLiteral("20m"), QStringLiteral("CW")), 14010u);
    QCOMPARE(settings.bandsMap().size(), 3);
}

// The tests need no window system, only the core application object. The include below is required
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstGlobalBands)
#include "tst_globalbands.moc"

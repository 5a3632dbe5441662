// The short log's engine over the logbook fixture: the page query and its
// paging, the call and contest filters, the model's header and edit
// bookkeeping, and the in-place edit read back by the sqlite3 tool.

#include "../common/filledlogbook.h"
#include "../common/peertools.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/shortlogmodel.h"
#include "platform/scriptedprompt.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Runs the short log's load and edit code against a real SQLite file, with a new file for each
// test function and each data row. Most tests fill the log, let a CShortLogPager load one page
// into a CShortLogModel, then compare rows, headers and counts with what the fixture is known to
// hold. CShortLogPager::reload() answers Loaded when it replaced the page and Kept when it left
// the old one. Edits are tested in two halves: the model only remembers a new value, while
// writeShortLogEdit() stores it by record id. The fixture and CLogDb are given no database handle,
// so init() must have opened the file before they are used.
class TstShortLogModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyLogHasItsColumns();
    void pagingOverThirty();
    void verticalHeaderNumbersTheLog();
    void callFilter();
    void contestWindowEndsIncluded();
    void modelKeepsEditedValue();
    void inPlaceEdit_data();
    void inPlaceEdit();

private:
    void fill(int nQsos);
    QString dbFile() const { return m_dir->filePath(QStringLiteral("log.db3")); }

    ScriptedUserPrompt m_prompt;
    // Members are destroyed in reverse order, so declaring the directory first keeps it alive
    // longer than the database whose file it holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CDBQuorvel> m_db;
};

// Qt Test calls this once before the other slots, and a failure here stops them from running. The
// country data is loaded only here, as init() renews just the directory and the database.
void TstShortLogModel::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    QVERIFY(kovatest::loadFixtureCountries());
}

void TstShortLogModel::init()
{
    // The directory has to exist first, because dbFile() builds its path from m_dir.
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<CDBQuorvel>();
    QVERIFY(m_db->openFile(dbFile()));
}

void TstShortLogModel::cleanup()
{
    // The database goes before its directory: QTemporaryDir deletes the folder when destroyed, and
    // on Windows a file that is still open can block that.
    m_db.reset();
    m_dir.reset();
}

// A failing QVERIFY2 returns from this helper alone: the test is marked as failed with the
// fixture's error text, but the calling test goes on to its next line.
void TstShortLogModel::fill(int nQsos)
{
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(nQsos);
    QVERIFY2(r.bOk, qPrintable(r.stError));
}

// An empty log: the first (contest-mode) load gives the 21 columns; a later
// plain load with count 0 keeps the page; a forced one replaces it.
void TstShortLogModel::emptyLogHasItsColumns()
{
    CShortLogModel model;
    CShortLogPager pager;
    SShortLogFilter filter;
    filter.bContestMode = true;
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(model.columnCount(), int(kShortLogColumnCount));
    QCOMPARE(model.rowCount(), 0);
    // The title list and the column enum must stay the same length, so a new column needs an entry
    // in both.
    QCOMPARE(shortLogTitles().size(), int(kShortLogColumnCount));

    filter.bContestMode = false;
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Kept);
    pager.setForceReload(true);
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    // The force flag works once: the reload that obeys it also clears it.
    QVERIFY(!pager.forceReload());
}

// 30 QSOs: all shown oldest first, the page grows 25, 50, 75 and then stops;
// it never shrinks below 25.
void TstShortLogModel::pagingOverThirty()
{
    fill(30);
    CShortLogModel model;
    CShortLogPager pager;
    // The empty braces pass a default filter, with neither call filter nor contest mode, so the
    // whole log counts.
    QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);
    QCOMPARE(pager.qsoCount(), 30);
    QCOMPARE(model.rowCount(), 25);
    QCOMPARE(pager.pageSize(), 25);
    // At the smallest page decrement() answers false and leaves the size at 25.
    QVERIFY(!pager.decrement());
    QCOMPARE(pager.pageSize(), 25);

    QList<int> lSizes;
    // Each step is followed by a reload, since increment() changes the page size and the rows
    // follow only on loading. A page of 50 already holds all 30 QSOs, yet one more step to 75 is
    // granted before increment() answers false.
    while (pager.increment()) {
        lSizes << pager.pageSize();
        QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);
    }
    QCOMPARE(lSizes, (QList<int> {50, 75}));
    QCOMPARE(model.rowCount(), 30);
    // Oldest first, the newest QSO at the bottom.
    QCOMPARE(model.index(0, kShortLogTime).data().toString(), QStringLiteral("00:00:00"));
    // The fixture's QSOs start one minute apart from midnight, so index 29 starts at 00:29:00; it
    // ends 90 seconds later, at 00:30:30.
    QCOMPARE(model.index(29, kShortLogTime).data().toString(), QStringLiteral("00:29:00"));
    QCOMPARE(model.index(29, kShortLogDate).data().toString(), QStringLiteral("01.01.2024"));
    QCOMPARE(model.index(29, kShortLogEndTime).data().toString(), QStringLiteral("00:30:30"));
    QCOMPARE(model.index(29, kShortLogCall).data().toString(), kovatest::fixtureQso(29, 30).stCall);
    QCOMPARE(model.index(29, kShortLogFreqTx).data().toUInt(), kovatest::fixtureQso(29, 30).uiFqTx);

    // Two steps lead back from 75 over 50 to 25, and the third is refused.
    QVERIFY(pager.decrement());
    QVERIFY(pager.decrement());
    QVERIFY(!pager.decrement());
    QCOMPARE(pager.pageSize(), 25);
}

// 120 QSOs: the 25 newest, numbered 96 to 120 by their place in the log.
void TstShortLogModel::verticalHeaderNumbersTheLog()
{
    fill(120);
    CShortLogModel model;
    CShortLogPager pager;
    QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);
    QCOMPARE(model.rowCount(), 25);
    QStringList lHeader;
    for (int i = 0; i < model.rowCount(); ++i)
        lHeader << model.headerData(i, Qt::Vertical).toString();
    // With 120 QSOs and 25 rows the first number is 120 - 25 + 1 = 96, and row i shows 96 + i.
    QCOMPARE(lHeader.first(), QStringLiteral("96"));
    QCOMPARE(lHeader.last(), QStringLiteral("120"));
    QCOMPARE(lHeader.size(), 25);
    // This column's data in the top row is 120, the size of the log, and not the row's own number
    // 96.
    QCOMPARE(model.index(0, kShortLogDel).data().toInt(), 120);
    // The last row is fixture index 119, and 119 minutes after midnight is 01:59:00.
    QCOMPARE(model.index(24, kShortLogTime).data().toString(), QStringLiteral("01:59:00"));
    QCOMPARE(model.headerData(kShortLogCall, Qt::Horizontal).toString(), QStringLiteral("stCall"));
}

// A call prefix narrows the page (LIKE's wildcards in the call are plain
// characters); one without a match keeps the page on screen.
void TstShortLogModel::callFilter()
{
    fill(120); // 30 stations, each worked four times
    CShortLogModel model;
    CShortLogPager pager;
    QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);

    SShortLogFilter filter;
    filter.bCallFilter = true;
    filter.stCall = kovatest::fixtureCall(0); // DL1AAA
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(pager.qsoCount(), 4);
    QCOMPARE(model.rowCount(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(model.index(i, kShortLogCall).data().toString(), filter.stCall);
    // Under a filter the numbering counts the matches only: four matches, so the last row is 4.
    QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));

    // One letter is enough as a prefix. The count stays at 4 because only one fixture station
    // begins with D.
    filter.stCall = QStringLiteral("D");
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(pager.qsoCount(), 4);

    // The flag off: the call is not used.
    filter.bCallFilter = false;
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(pager.qsoCount(), 120);

    const QString stLast = model.index(24, kShortLogCall).data().toString();
    filter.bCallFilter = true;
    // As a wildcard, "D_1" would match DL1AAA and "%" would match every call. Kept shows that both
    // are taken literally, like the plain miss "ZZ9".
    for (const char *psz : {"ZZ9", "D_1", "%"}) {
        filter.stCall = QLatin1String(psz);
        QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Kept);
        QCOMPARE(model.rowCount(), 25);
        QCOMPARE(model.index(24, kShortLogCall).data().toString(), stLast);
        // A kept page keeps its count too: 120 still describes the rows on screen, not the filter
        // that found nothing.
        QCOMPARE(pager.qsoCount(), 120);
    }
}

// A contest from 2024-03-05 00:00 to 2024-03-06 00:00 UTC lists the QSOs at
// both ends and not those one second outside; outside contest mode the
// window is not applied.
void TstShortLogModel::contestWindowEndsIncluded()
{
    const QDateTime dtStart(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    const QDateTime dtEnd = dtStart.addDays(1);
    CLogDb log;
    const struct
    {
        const char *szCall;
        QDateTime dt;
    } qsos[] = {{"K1BEF", dtStart.addSecs(-1)},
                {"K1STA", dtStart},
                {"K1MID", dtStart.addSecs(3600)},
                {"K1END", dtEnd},
                {"K1AFT", dtEnd.addSecs(1)}};
    for (const auto &q : qsos) {
        QsoData qso;
        qso.stCall = QLatin1String(q.szCall);
        qso.stMode = QStringLiteral("CW");
        qso.dtStartTime = q.dt;
        // The start time alone decides. K1BEF ends at 00:00:59 inside the window but is left out,
        // while K1END ends at 00:01:00 after it and is listed.
        qso.dtEndTime = q.dt.addSecs(60);
        QVERIFY2(log.insertQso(qso), qPrintable(log.lastError()));
    }
    CShortLogModel model;
    CShortLogPager pager;
    SShortLogFilter filter;
    filter.bContestMode = true;
    filter.dtContestStart = dtStart;
    filter.dtContestEnd = dtEnd;
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QStringList lCalls;
    for (int i = 0; i < model.rowCount(); ++i)
        lCalls << model.index(i, kShortLogCall).data().toString();
    QCOMPARE(lCalls, (QStringList {"K1STA", "K1MID", "K1END"}));

    // Given as local times, the window is the same.
    filter.dtContestStart = dtStart.toLocalTime();
    filter.dtContestEnd = dtEnd.toLocalTime();
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(model.rowCount(), 3);

    // Both bounds are still set in the filter, yet all five QSOs appear, so the mode flag alone
    // switches the window on.
    filter.bContestMode = false;
    QCOMPARE(pager.reload(model, filter), CShortLogPager::Reload::Loaded);
    QCOMPARE(model.rowCount(), 5);
}

// setData keeps a differing value and announces it; the same value changes
// nothing; the query result itself never changes.
void TstShortLogModel::modelKeepsEditedValue()
{
    fill(3);
    CShortLogModel model;
    CShortLogPager pager;
    QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex idx = model.index(1, kShortLogCall);
    const QString stCall = idx.data().toString();
    // An unchanged value still returns true, but sends no dataChanged and leaves editedValue
    // invalid. Listeners therefore hear of real changes only.
    QVERIFY(model.setData(idx, stCall));
    QCOMPARE(spy.count(), 0);
    QVERIFY(!model.editedValue.isValid());
    QVERIFY(model.setData(idx, QStringLiteral("k1abc")));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toModelIndex(), idx);
    QCOMPARE(spy.at(0).at(1).toModelIndex(), idx);
    QCOMPARE(model.editedValue.toString(), QStringLiteral("k1abc"));
    // The cell still shows the old call after the edit; the new text is found only in editedValue.
    QCOMPARE(idx.data().toString(), stCall);
    QCOMPARE(model.flags(idx), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model.rowOfRecId(model.recIdAt(2)), 2);
    QCOMPARE(model.rowOfRecId(999999), -1);
    // Three QSOs fill rows 0 to 2, so row 3 is out of range and gives 0, the answer for no record.
    // The reverse lookup uses -1 for an unknown id.
    QCOMPARE(model.recIdAt(3), 0u);
}

// Qt Test runs inPlaceEdit() once per row of this table, with init() and cleanup() around each
// run, so no edit carries over to the next row.
void TstShortLogModel::inPlaceEdit_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    // The stored row after the edit: call|start|end|frRx|frTx|mode|name.
    QTest::addColumn<QString>("row");
    // Index 2 of 5 must match the fill(5) and recIdAt(2) in inPlaceEdit(), or the expected rows
    // describe another QSO.
    const QString stCall = kovatest::fixtureQso(2, 5).stCall;
    const QString stFreq = QString::number(kovatest::fixtureQso(2, 5).uiFqRx);
    // This covers the first five fields. Each row appends mode and name, so "|FM|" means mode FM
    // and an empty name.
    const QString stStored = stCall + "|2024-01-01T00:02:00.000Z|2024-01-01T00:03:30.000Z|" + stFreq + "|" + stFreq;
    QTest::newRow("no such date") << int(kShortLogDate) << "31.02.2024" << false << stStored + "|FM|";
    QTest::newRow("no such time") << int(kShortLogTime) << "25:00:00" << false << stStored + "|FM|";
    QTest::newRow("no such end time") << int(kShortLogEndTime) << "12:61:00" << false << stStored + "|FM|";
    QTest::newRow("letters as frequency") << int(kShortLogFreqRx) << "abc" << false << stStored + "|FM|";
    QTest::newRow("delete icon") << int(kShortLogDel) << "1" << false << stStored + "|FM|";
    QTest::newRow("edit icon") << int(kShortLogEdt) << "1" << false << stStored + "|FM|";
    // Only the date part of the start changes: 00:02:00 stays, and the end time keeps its own
    // date.
    QTest::newRow("date") << int(kShortLogDate) << "14.03.2024" << true
                          << stCall + "|2024-03-14T00:02:00.000Z|2024-01-01T00:03:30.000Z|" + stFreq + "|" + stFreq
                                 + "|FM|";
    QTest::newRow("end time") << int(kShortLogEndTime) << "23:59:58" << true
                              << stCall + "|2024-01-01T00:02:00.000Z|2024-01-01T23:59:58.000Z|" + stFreq + "|" + stFreq
                                     + "|FM|";
    // Cutting at the last bar drops the old transmit frequency and keeps the receive one in front
    // of it.
    QTest::newRow("tx frequency") << int(kShortLogFreqTx) << "14074000" << true
                                  << stStored.left(stStored.lastIndexOf('|')) + "|14074000|FM|";
    QTest::newRow("call upper-cased") << int(kShortLogCall) << "k1abc" << true
                                      << "K1ABC" + stStored.mid(stCall.size()) + "|FM|";
    QTest::newRow("mode upper-cased") << int(kShortLogMode) << "ft8" << true << stStored + "|FT8|";
    // Unlike call and mode, the name keeps its case.
    QTest::newRow("name as typed") << int(kShortLogName) << "Hans" << true << stStored + "|FM|Hans";
}

// An edit is written over the same row or not at all: sqlite3 reads the row
// back and counts the log.
void TstShortLogModel::inPlaceEdit()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(bool, written);
    QFETCH(QString, row);
    if (!peer::available(QStringLiteral("sqlite3")))
        QSKIP("sqlite3 is not installed");
    fill(5);
    CShortLogModel model;
    CShortLogPager pager;
    QCOMPARE(pager.reload(model, {}), CShortLogPager::Reload::Loaded);
    // The page is oldest first and holds all five QSOs, so row 2 is fixture index 2.
    const quint32 uiRecId = model.recIdAt(2);
    const QString stSql =
        QStringLiteral("select stCall, startTime, endTime, frRx, frTx, stMode, stName from tbl_logQSO where recId = %1")
            .arg(uiRecId);
    const QStringList lBefore = peer::sqliteRows(dbFile(), stSql);
    QCOMPARE(lBefore.size(), 1);

    QsoData old, changed;
    QString stError;
    // The edit goes straight to the write function by record id, without the model's setData().
    QCOMPARE(writeShortLogEdit(uiRecId, column, value, &old, &changed, &stError), written);
    // sqlite3 is a separate process, so it sees the change only once it is committed to the file.
    QCOMPARE(peer::sqliteRows(dbFile(), stSql), QStringList {row});
    // A count of 5 rules out an edit stored as an additional row, which would make it 6.
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO")), QStringList {"5"});
    if (written) {
        QCOMPARE(old.uiRecId, uiRecId);
        QCOMPARE(changed.uiRecId, uiRecId);
        QCOMPARE(old.stCall, kovatest::fixtureQso(2, 5).stCall);
        QVERIFY(row != lBefore.first());
    } else {
        QVERIFY(!stError.isEmpty());
        // The row before the edit equals the expected row, and so does the row after it, so a
        // refused edit left these fields untouched.
        QCOMPARE(lBefore.first(), row);
    }
}

// The guiless main creates a QCoreApplication, so these tests run without a display and must not
// need widgets or other GUI objects.
QTEST_GUILESS_MAIN(TstShortLogModel)
#include "tst_shortlogmodel.moc"

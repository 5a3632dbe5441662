// The QSO record as SQL row, CSV line and JSON object, and the writing side
// of the log table: duplicate rules, inserts, bulk insert, update, deletes,
// QSL status update and write-back.

#include "cluster/workedindex.h"
#include "logbook/logbatch.h"
#include "logbook/logdb.h"
#include "logtesthelpers.h"
#include "platform/scriptedprompt.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlRecord>

using namespace logtest;

// Drives the log's write paths against one real SQLite file and reads the results back with plain
// SQL. The fixture creates the log once and resets it before each test, so tests can count on an
// empty QSO table and on row ids starting at 1. Records come from makeQso and go in through
// CLogDb, through addQso of the open log or straight through writeLogBatch, and these share the
// default connection with the bare queries. Where user messages matter, a ScriptedUserPrompt has
// to exist before the call under test, because it records what would have been shown. The lock
// tests use a second process as the competing writer and an event loop to let waiting saves drain.
class TestQsoStorage : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture from initTestCase to cleanupTestCase. Tests may damage the log inside
    // it, for example by dropping the table or closing the connection, because init resets it
    // before the next test.
    TempLog *m_pLog = nullptr;

    // sqlite3 holds the log in a write transaction until unlockLog.
    bool lockLog(QProcess &holder)
    {
        // A separate process has its own connection, so its lock meets the test's connection just
        // as another program's would. The sqlite3 command has to be installed; without it
        // waitForStarted gives false and the calling QVERIFY fails.
        holder.start(QStringLiteral("sqlite3"), {m_pLog->stPath});
        if (!holder.waitForStarted(10000))
            return false;
        // The shell works through its input in order, so the word on its output comes after BEGIN
        // EXCLUSIVE has been processed. Going on straight after the write would race with the
        // shell taking the lock.
        holder.write("BEGIN EXCLUSIVE;\nSELECT 'held';\n");
        QByteArray baOut;
        // Output can arrive in pieces, so it is collected until the word is complete. A timeout or
        // an ended process leaves the loop, and the return value then depends on what has been
        // read so far.
        while (!baOut.contains("held") && holder.waitForReadyRead(10000))
            baOut += holder.readAllStandardOutput();
        return baOut.contains("held");
    }
    void unlockLog(QProcess &holder)
    {
        // The transaction changed nothing, so COMMIT just gives up the lock. Waiting for the
        // process to end makes sure the file is free when the test goes on, and lets the same
        // QProcess be started again for a second lock.
        holder.write("COMMIT;\n.quit\n");
        holder.closeWriteChannel();
        holder.waitForFinished(10000);
    }

private slots:
    void initTestCase()
    {
        quietLogbookLog();
        m_pLog = new TempLog;
    }
    void cleanupTestCase() { delete m_pLog; }
    void init()
    {
        QVERIFY(m_pLog->reset());
        // The worked index is one instance for the whole process and is not part of the log file,
        // so resetting the log does not empty it. Entries left by an earlier test would upset the
        // callCount checks.
        CWorkedIndex::instance().clear();
    }

    void columnListsAreTheStatementTexts()
    {
        // Compared letter by letter, blanks included, because callers paste these texts between
        // "INSERT INTO tbl_logQSO " and "VALUES " without adding separators. The order matters as
        // well: sqlValues and sqlRow supply their values by position.
        QCOMPARE(QsoData::sqlColumns(),
                 QStringLiteral(" (uiMyIdx, myCall, stCall, startTime, endTime, qslSent, qslRecv,  frRx, frTx, dxPfx, "
                                "stMode, stRstSent, stRstRcvd, stExchgSent, stExchgRcvd,  stName, stQTH, stInfo, "
                                "stQslVia, stQslMessage, stState, stCardFileName, stCNTY, stIOTA,  stLOC, stCustom, "
                                "eQslRecv, eQslSent, loTWQslRecv, loTWQslSent, qslFlags, iDxcc, iItuz,  iCqz, stLat, "
                                "stLon, stCont, stCountry, stRegion, stQslRcvdVia, stQslSentVia ) "));
        // This list has one name more than the column list above: recId stands in front of the 41
        // column names.
        QCOMPARE(QsoData::sqlBindNamesWithRecId(),
                 QStringLiteral(" (:recId, :uiMyIdx, :myCall, :stCall, :startTime, :endTime, :qslSent, :qslRecv,  "
                                ":frRx, :frTx, :dxPfx, :stMode, :stRstSent, :stRstRcvd, :stExchgSent, :stExchgRcvd,  "
                                ":stName, :stQTH, :stInfo, :stQslVia, :stQslMessage, :stState, :stCardFileName, "
                                ":stCNTY, :stIOTA,  :stLOC, :stCustom, :eQslRecv, :eQslSent, :loTWQslRecv, "
                                ":loTWQslSent, :qslFlags, :iDxcc, :iItuz,  :iCqz, :stLat, :stLon, :stCont, "
                                ":stCountry, :stRegion, :stQslRcvdVia, :stQslSentVia ) "));
        // One value for each of the 41 columns. A column added to the text but not to sqlValues
        // would shift or break positional binding.
        QCOMPARE(QsoData().sqlValues().size(), 41);
    }

    void bindSqlFillsUnresolvedPrefix()
    {
        QsoData q = makeQso(QStringLiteral("ZZ0ZZZ"), utc("2024-01-01T10:00:00"));
        QSqlQuery query;
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames()));
        // Binding also changes the record: bindSql writes the prefix index it looked up back into
        // uiDxPfx, which is why q is not const and is checked after the call. The batch path
        // differs and stores the value the record already holds.
        q.bindSql(query);
        QCOMPARE(q.uiDxPfx, 4294967295u); // no country data loaded: unresolved
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        // Times are stored as UTC text with milliseconds and a Z. The duplicate search runs
        // strftime over this column, so the text has to stay in a form SQLite can parse.
        QCOMPARE(text(QStringLiteral("SELECT startTime FROM tbl_logQSO")), QStringLiteral("2024-01-01T10:00:00.000Z"));
    }

    void csvLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("rx");
        QTest::addColumn<uint>("tx");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<QDate>("lotwSent");

        // Exactly 26 fields, the shortest line that fromCsv accepts. The mode, field 10, is left
        // as %1 so that each row below can put in its own.
        const QString base26 = QStringLiteral(
            "dl0kov;dl1abc;20240102030405;90;20240105;;7074000;7074000;DL;%1;599;579;1;2;Hans;Berlin;note;BE;"
            "buro;cnty;EU-001;;msg;20240106;;custom");
        // Sections 0 to 24 are 25 fields, one too few. The values after false are placeholders,
        // since csvLines returns before it fetches them.
        QTest::newRow("25 fields") << base26.section(QLatin1Char(';'), 0, 24).arg(QStringLiteral("CW")) << false << 0u
                                   << 0u << QString() << 0u << QDate();
        // The line has no flags field, yet flags 1 and 2 are expected: fromCsv works them out when
        // the field is absent. The 29-field row shows that a flags field given as 0 is taken as it
        // stands.
        QTest::newRow("26 fields") << base26.arg(QStringLiteral("CW")) << true << 7074000u << 7074000u
                                   << QStringLiteral("CW") << (1u | 2u) << QDate();
        // An old mode name is translated on reading, here BPSK31 to PSK31, while a name that is
        // not known passes through unchanged in the next row.
        QTest::newRow("legacy mode") << base26.arg(QStringLiteral("BPSK31")) << true << 7074000u << 7074000u
                                     << QStringLiteral("PSK31") << (1u | 2u) << QDate();
        QTest::newRow("unknown mode kept") << base26.arg(QStringLiteral("NOSUCH")) << true << 7074000u << 7074000u
                                           << QStringLiteral("NOSUCH") << (1u | 2u) << QDate();
        QString rx0 = base26.arg(QStringLiteral("CW"));
        // The pattern spans both frequencies, so just the first of the two equal numbers becomes
        // 0. The expected receive frequency is still 7074000, taken over from the transmit side.
        rx0.replace(QStringLiteral(";7074000;7074000;"), QStringLiteral(";0;7074000;"));
        QTest::newRow("rx 0") << rx0 << true << 7074000u << 7074000u << QStringLiteral("CW") << (1u | 2u) << QDate();
        // Fields 27 to 29 are optional. Field 27 becomes the LoTW sent date, 2024-01-07, and field
        // 29 replaces the computed flags.
        QTest::newRow("29 fields, flags 0")
            << base26.arg(QStringLiteral("CW")) + QStringLiteral(";20240107;20240108;0") << true << 7074000u << 7074000u
            << QStringLiteral("CW") << 0u << QDate(2024, 1, 7);
    }
    void csvLines()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QsoData q;
        QCOMPARE(q.fromCsv(line, QStringLiteral(";")), ok);
        // The state bit has to agree with the return value, so code that is handed just the record
        // can still tell whether it was read completely.
        QCOMPARE(bool(q.stateFlags & QsoData::StateComplete), ok);
        if (!ok)
            return;
        QFETCH(uint, rx);
        QFETCH(uint, tx);
        QFETCH(QString, mode);
        QFETCH(uint, flags);
        QFETCH(QDate, lotwSent);
        // The line has both calls in lower case; fromCsv turns them into upper case. The duplicate
        // search compares calls as written, so a lower-case call would not be found.
        QCOMPARE(q.stCall, QStringLiteral("DL1ABC"));
        QCOMPARE(q.stMyCall, QStringLiteral("DL0KOV"));
        QCOMPARE(q.dtStartTime, utc("2024-01-02T03:04:05"));
        // Field 4 is a duration in seconds, not an end time: 03:04:05 plus 90 s gives 03:05:35.
        QCOMPARE(q.dtEndTime, utc("2024-01-02T03:05:35"));
        QCOMPARE(q.uiFqRx, rx);
        QCOMPARE(q.uiFqTx, tx);
        QCOMPARE(q.stMode, mode);
        QCOMPARE(q.qslFlags, flags);
        QCOMPARE(q.dateLoTWQslSent, lotwSent);
        QCOMPARE(q.dateQslSent, QDate(2024, 1, 5));
        QCOMPARE(q.stCustom, QStringLiteral("custom"));
    }

    void jsonRoundTripKeepsNumbersAndUtc()
    {
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-06-01T23:59:58"));
        q.uiRecId = 77;
        q.iDxcc = 230;
        q.iItuz = 28;
        q.iCqz = 14;
        // Uses a bit above the lower 16, so a conversion that cuts the flags to 16 bits would be
        // noticed.
        q.qslFlags = 0x20001;
        q.stateFlags = 0x10;
        // Needed for the way back, because fromJson refuses an object without a band.
        q.stBand = QStringLiteral("20m");
        q.dateQslSent = QDate(2024, 6, 3);
        const QJsonObject o = q.toJson();
        // toJson writes numbers as strings. Readers of the object have to expect text here, even
        // though fromJson takes both forms.
        QCOMPARE(o.value(QStringLiteral("iDxcc")).toString(), QStringLiteral("230"));

        QsoData r;
        QVERIFY(r.fromJson(o));
        QCOMPARE(r.uiRecId, 77u);
        QCOMPARE(r.iDxcc, 230u);
        QCOMPARE(r.iItuz, 28u);
        QCOMPARE(r.iCqz, 14u);
        QCOMPARE(r.qslFlags, 0x20001u);
        // 0x10 was written and 0x12 comes back: fromJson keeps the bits it reads and adds 0x02
        // itself.
        QCOMPARE(r.stateFlags, 0x12u);
        QCOMPARE(r.uiFqTx, 14025000u);
        QCOMPARE(r.dateQslSent, QDate(2024, 6, 3));
        // A date that was not set has to come back as not set, rather than as some default day.
        QVERIFY(!r.dateQslRcvd.isValid());
        QCOMPARE(r.dtStartTime, q.dtStartTime); // same instant, read as UTC
        QCOMPARE(r.dtStartTime.timeSpec(), Qt::UTC);

        // The property is the same conversion.
        QsoData viaProperty;
        QVERIFY(viaProperty.setProperty("jsObj", o));
        QCOMPARE(viaProperty.stCall, QStringLiteral("DL1ABC"));

        // JSON numbers are read too.
        QJsonObject n = o;
        n.insert(QStringLiteral("iDxcc"), 291);
        n.insert(QStringLiteral("uiFqTx"), 7074000);
        // Reads into the record that was filled above, so it also shows that older values are
        // replaced: iDxcc goes from 230 to 291 and uiFqTx from 14025000 to 7074000.
        QVERIFY(r.fromJson(n));
        QCOMPARE(r.iDxcc, 291u);
        QCOMPARE(r.uiFqTx, 7074000u);
    }

    void jsonRejects_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no band") << QStringLiteral("stBand");
        QTest::newRow("no mode") << QStringLiteral("stMode");
        QTest::newRow("no call") << QStringLiteral("stCall");
        QTest::newRow("no start") << QStringLiteral("dtStartTime");
    }
    void jsonRejects()
    {
        QFETCH(QString, key);
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-06-01T10:00:00"));
        // Without a band every row would be refused for that reason alone, and the other three
        // keys would go untested.
        q.stBand = QStringLiteral("20m");
        QJsonObject o = q.toJson();
        // One key is taken out of an otherwise complete object, so the refusal can come from
        // nothing else.
        o.remove(key);
        QsoData r;
        QVERIFY(!r.fromJson(o));
        QVERIFY(!(r.stateFlags & QsoData::StateComplete));
    }

    void duplicateRules_data()
    {
        // Two rules are compared. insertQso refuses a QSO with the same call, mode and second,
        // while countDuplicates looks at call and second and ignores the mode. The two bool
        // columns hold the expected answer of each.
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("callModeSecond");
        QTest::addColumn<bool>("callSecond");
        QTest::newRow("same") << "2024-01-01T10:00:00.000"
                              << "CW" << true << true;
        // The stored QSO starts at 10:00:00.250 and this one at 10:00:00.900. Both lie in second
        // 00 once the milliseconds are cut off, so they count as the same; rounding would move the
        // second one to 01.
        QTest::newRow("milliseconds") << "2024-01-01T10:00:00.900"
                                      << "CW" << true << true;
        // Just 750 ms after the stored start, yet no duplicate: the number of the second is
        // compared, not the distance in time.
        QTest::newRow("next second") << "2024-01-01T10:00:01.000"
                                     << "CW" << false << false;
        // The row where the rules part: countDuplicates reports the stored QSO, but insertQso
        // accepts the new one and the table then has two rows.
        QTest::newRow("other mode") << "2024-01-01T10:00:00.000"
                                    << "SSB" << false << true;
    }
    void duplicateRules()
    {
        QFETCH(QString, second);
        QFETCH(QString, mode);
        QFETCH(bool, callModeSecond);
        QFETCH(bool, callSecond);
        CLogDb log;
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00.250"))));
        const QsoData q = makeQso(QStringLiteral("DL1ABC"), utc(qPrintable(second)), mode);
        quint32 uiId = 0;
        QCOMPARE(log.countDuplicates(q, &uiId), callSecond);
        // The id of the row found, 1 for the first insert. Without a match the caller's 0 is left
        // in place.
        QCOMPARE(uiId, callSecond ? 1u : 0u);
        QCOMPARE(log.insertQso(q), !callModeSecond);
        // insertQso reports a duplicate through the error text, and after a successful insert the
        // text is empty. insertQsoIfNew handles this differently and leaves the text alone.
        QCOMPARE(log.takeLastError(), callModeSecond ? QStringLiteral("QSO exists!") : QString());
        QCOMPARE(rowCount(), callModeSecond ? 1 : 2);
    }

    void duplicateSearchUsesCallIndex()
    {
        QSqlQuery q;
        // EXPLAIN QUERY PLAN gives the plan without running the search. The condition on startTime
        // wraps the column in strftime, so an index on the time cannot serve it; the search has to
        // start from the rows found by call. A full table scan for each insert would make imports
        // slower with every QSO in the log. The statement is written out here, not fetched from
        // the class.
        QVERIFY(q.exec(QStringLiteral(
            "EXPLAIN QUERY PLAN select count(r00), r00 from ( select r0 as r00 from ( select recid as r0 FROM "
            "tbl_logQSO "
            "where stCall = 'X' ) join ( select recid as r11  FROM tbl_logQSO  where ((strftime('%Y%m%d%H%M%S', "
            "'2024-01-01') - strftime('%Y%m%d%H%M%S', startTime))=0)  ) ON (r11=r00) )")));
        QStringList lPlan;
        // Column 3 of a query plan row is the readable detail text, which names the index or the
        // scan.
        while (q.next())
            lPlan.append(q.value(3).toString());
        QVERIFY2(lPlan.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX idxCall")), qPrintable(lPlan.join('\n')));
        QVERIFY2(!lPlan.join(QLatin1Char('\n')).contains(QStringLiteral("SCAN tbl_logQSO")),
                 qPrintable(lPlan.join('\n')));
    }

    void insertIfNewSetsRecIdAndIgnoresDuplicates()
    {
        CLogDb log;
        // A marker text: if it is still there at the end, neither the insert nor the duplicate has
        // touched the last error.
        log.m_stLastError = QStringLiteral("before");
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        // Preset to a value that neither call is expected to give, so the check proves that it was
        // written.
        CLogDb::InsertOutcome outcome = CLogDb::InsertOutcome::Failed;
        QVERIFY(log.insertQsoIfNew(q, &outcome));
        QCOMPARE(outcome, CLogDb::InsertOutcome::Inserted);
        // On success the new row id is written into the caller's record. Later updates find the
        // row by this id, as updateQso does.
        QCOMPARE(q.uiRecId, 1u);
        QsoData again = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        QVERIFY(!log.insertQsoIfNew(again, &outcome));
        QCOMPARE(outcome, CLogDb::InsertOutcome::Duplicate);
        // The refused record does not receive the id of the row it collides with; 0 still means
        // not stored.
        QCOMPARE(again.uiRecId, 0u);
        QCOMPARE(log.lastError(), QStringLiteral("before"));
        QCOMPARE(rowCount(), 1);
    }

    void addQsoReportsAFailedSaveAndKeepsTheRecord()
    {
        ScriptedUserPrompt prompt;
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        // A null pointer is answered with false and no message.
        QVERIFY(!m_pLog->db->addQso(nullptr));
        QVERIFY(m_pLog->db->addQso(&q));
        QsoData dup = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        QVERIFY(!m_pLog->db->addQso(&dup));
        QCOMPARE(prompt.count(QStringLiteral("critical")), 0); // a duplicate is no error

        // A failing database: the table is gone.
        QSqlQuery drop;
        // The failure has to be something other than a lock. A locked log puts the save into the
        // waiting list without a message, whereas a missing table is reported at once.
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE tbl_logQSO")));
        QsoData typed = makeQso(QStringLiteral("DL2XYZ"), utc("2024-01-01T11:00:00"));
        typed.stName = QStringLiteral("Typed name");
        QVERIFY(!m_pLog->db->addQso(&typed));
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        // The record has to survive a failed save unchanged, so that what the operator typed can
        // be saved again.
        QCOMPARE(typed.stName, QStringLiteral("Typed name"));
        QCOMPARE(typed.stCall, QStringLiteral("DL2XYZ"));

        // A closed database.
        m_pLog->db->database().close();
        // The second failure is reported again, which brings the count to 2. This differs from a
        // full waiting list, where repeated refusals give a single message.
        QVERIFY(!m_pLog->db->addQso(&typed));
        QCOMPARE(prompt.count(QStringLiteral("critical")), 2);
        QCOMPARE(typed.stName, QStringLiteral("Typed name"));
    }

    // Saves while another program (sqlite3, in a write transaction of its
    // own) holds the log: none waits for the lock, none is refused or lost;
    // they are stored in their order once the lock is free.
    void addQsoDoesNotWaitForALockedLog()
    {
        ScriptedUserPrompt prompt;
        // The spies have to be in place before the first save. One signal carries the number of
        // waiting saves and the reason, the other the QSO that has finally been stored.
        QSignalSpy waiting(m_pLog->db.get(), &CDBQuorvel::signalSavesWaiting);
        QSignalSpy stored(m_pLog->db.get(), &CDBQuorvel::signalWaitingQsoStored);
        QProcess holder;
        QVERIFY(lockLog(holder));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 3; ++i) {
            QsoData q = makeQso(QStringLiteral("DL%1LOCK").arg(i), utc("2024-01-01T10:00:00").addSecs(i));
            // Preset to the opposite of the expected value. The return value false alone just
            // means not stored yet; bFailed tells a waiting save from a refused one.
            bool bFailed = true;
            QVERIFY(!m_pLog->db->addQso(&q, &bFailed));
            QVERIFY(!bFailed);
        }
        // Three saves without a wait for the lock (the driver's own would
        // be 5 s per statement).
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_pLog->db->waitingSaveCount(), 3);
        QCOMPARE(prompt.m_lEntries.size(), 0);
        // One signal for each save, the last with the total of 3 and the database's reason as
        // text.
        QCOMPARE(waiting.size(), 3);
        QCOMPARE(waiting.last().at(0).toInt(), 3);
        QVERIFY2(waiting.last().at(1).toString().contains(QStringLiteral("locked")),
                 qPrintable(waiting.last().at(1).toString()));

        // Free again: the retry stores them, in order.
        unlockLog(holder);
        // The retry runs from the event loop, which this macro keeps going while it polls; a
        // blocking sleep would never let it run. Ten retry intervals leave room for a slow
        // machine.
        QTRY_COMPARE_WITH_TIMEOUT(m_pLog->db->waitingSaveCount(), 0, 10 * CDBQuorvel::kSaveRetryMs);
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0).at(0).value<QsoData>().stCall, QStringLiteral("DL0LOCK"));
        // The first save got the lower row id, so the order of saving is also the order in the
        // table.
        QVERIFY(stored.at(2).at(0).value<QsoData>().uiRecId > stored.at(0).at(0).value<QsoData>().uiRecId);
        // Once the list is empty the signal comes once more with 0, so that a display of waiting
        // saves can be cleared.
        QCOMPARE(waiting.last().at(0).toInt(), 0);
        // The ordering sits in an inner select because group_concat joins the rows in the order in
        // which they reach it.
        QCOMPARE(
            text(QStringLiteral("SELECT group_concat(stCall) FROM (SELECT stCall FROM tbl_logQSO ORDER BY recId)")),
            QStringLiteral("DL0LOCK,DL1LOCK,DL2LOCK"));
        QCOMPARE(prompt.m_lEntries.size(), 0);
    }

    // The waiting QSOs are on disk while they wait: a run that ends (or
    // dies) with the log still locked leaves them there, says so, and the
    // next opening of the log stores them.
    void waitingSavesOutliveTheRun()
    {
        ScriptedUserPrompt prompt;
        const QString stKept = m_pLog->db->waitingSavesFile();
        // The file lies in the directory of the log it belongs to.
        QCOMPARE(QFileInfo(stKept).absolutePath(), QFileInfo(m_pLog->stPath).absolutePath());
        QVERIFY(!QFile::exists(stKept));
        QProcess holder;
        QVERIFY(lockLog(holder));
        QsoData q = makeQso(QStringLiteral("DL9KEPT"), utc("2024-01-01T12:00:00"));
        q.stName = QStringLiteral("Kept name");
        QVERIFY(!m_pLog->db->addQso(&q));
        QCOMPARE(m_pLog->db->waitingSaveCount(), 1);
        // The QSO is on disk as soon as addQso returns, not just when the run ends, so a crash
        // while the log is locked does not lose it.
        QVERIFY(QFile::exists(stKept));
        // Returns how many QSOs still wait. The log is locked, so the one stays, and this is the
        // point at which the operator is told, with the name of the file.
        QCOMPARE(m_pLog->db->storeWaitingSaves(300), 1);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        QVERIFY2(prompt.m_lEntries.last().stText.contains(stKept), qPrintable(prompt.m_lEntries.last().stText));
        QFile file(stKept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString stAdif = QString::fromUtf8(file.readAll());
        file.close();
        // The search starts at the end of the ADIF header, so the tag is read from the record and
        // not from anything in the header.
        QCOMPARE(QsoData::adifTagValue(stAdif.mid(stAdif.indexOf(QStringLiteral("<EOH>"))), QStringLiteral("CALL")),
                 QStringLiteral("DL9KEPT"));
        unlockLog(holder);
        // The QSO exists in the waiting file alone at this point; the lock kept it out of the
        // table.
        QCOMPARE(rowCount(), 0);

        // The next run's opening takes it up; its first retry stores it.
        QSignalSpy stored(m_pLog->db.get(), &CDBQuorvel::signalWaitingQsoStored);
        // Opening the same log again stands for the next start of the program. The count of 1
        // checked next comes from the file being read back in.
        QVERIFY(m_pLog->db->openFile(m_pLog->stPath));
        QCOMPARE(m_pLog->db->waitingSaveCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_pLog->db->waitingSaveCount(), 0, 10 * CDBQuorvel::kSaveRetryMs);
        QCOMPARE(stored.size(), 1);
        // The QSO has been through the ADIF file on its way, so this also checks that name and
        // start time survive that form.
        QCOMPARE(text(QStringLiteral("SELECT stCall || '|' || stName || '|' || startTime FROM tbl_logQSO")),
                 QStringLiteral("DL9KEPT|Kept name|2024-01-01T12:00:00.000Z"));
        // The file goes away with its last QSO. If it stayed, the next opening would take up QSOs
        // that are already in the log.
        QVERIFY(!QFile::exists(stKept));

        // With the log free the end of a run stores what waits.
        QsoData r = makeQso(QStringLiteral("DL9LATE"), utc("2024-01-01T13:00:00"));
        QVERIFY(lockLog(holder));
        QVERIFY(!m_pLog->db->addQso(&r));
        unlockLog(holder);
        // This time the list is written within the call itself, with no event loop needed, and the
        // message count below stays at 1.
        QCOMPARE(m_pLog->db->storeWaitingSaves(300), 0);
        QCOMPARE(rowCount(), 2);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        QVERIFY(!QFile::exists(stKept));
    }

    // A stream that goes on while the log stays locked: at most
    // kMaxWaitingSaves wait; the next ones are refused, the operator told
    // once. All that waited are stored once the log is free.
    void waitingSavesHaveACap()
    {
        ScriptedUserPrompt prompt;
        QProcess holder;
        QVERIFY(lockLog(holder));
        // All QSOs get different calls and start one second apart, so none can be dropped as a
        // duplicate and the row count at the end is exact.
        const QDateTime t0 = utc("2024-02-01T00:00:00");
        for (int i = 0; i < CDBQuorvel::kMaxWaitingSaves; ++i) {
            QsoData q = makeQso(QStringLiteral("DL%1CAP").arg(i), t0.addSecs(i));
            bool bFailed = true;
            m_pLog->db->addQso(&q, &bFailed);
            QVERIFY(!bFailed);
        }
        QCOMPARE(m_pLog->db->waitingSaveCount(), CDBQuorvel::kMaxWaitingSaves);
        QCOMPARE(prompt.m_lEntries.size(), 0);
        for (int i = 0; i < 2; ++i) {
            // A day later than the first group, so the refusal cannot be due to a clash with a
            // waiting QSO.
            QsoData q = makeQso(QStringLiteral("DL%1OVER").arg(i), t0.addDays(1).addSecs(i));
            // Preset to false this time, since true is expected: a refused save has to be marked
            // as failed, so that the caller knows the QSO is not kept anywhere.
            bool bFailed = false;
            QVERIFY(!m_pLog->db->addQso(&q, &bFailed));
            QVERIFY(bFailed);
        }
        // The limit refuses the newcomers and does not push out older waiting QSOs.
        QCOMPARE(m_pLog->db->waitingSaveCount(), CDBQuorvel::kMaxWaitingSaves);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        // Two refusals give one message, and it names the first QSO refused, DL0OVER.
        QVERIFY2(prompt.m_lEntries.last().stText.contains(QStringLiteral("DL0OVER")),
                 qPrintable(prompt.m_lEntries.last().stText));
        unlockLog(holder);
        QCOMPARE(m_pLog->db->storeWaitingSaves(60000), 0);
        QCOMPARE(rowCount(), CDBQuorvel::kMaxWaitingSaves);
        // A refused QSO must not turn up in the log later, when the waiting ones are written.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO WHERE stCall LIKE '%OVER'")), 0);
        QVERIFY(!QFile::exists(m_pLog->db->waitingSavesFile()));
    }

    void bulkInsertBatchesAndFailedBatch()
    {
        ScriptedUserPrompt prompt;
        // From here on the database refuses a row with the call FAIL01, which gives an insert
        // error at a chosen place in the list.
        QVERIFY(addFailTrigger());
        QList<QsoData> lQsos;
        const QDateTime t0 = utc("2024-01-01T00:00:00");
        // 250 QSOs one second apart, with the failing one at index 150, inside the second batch of
        // 100.
        for (int i = 0; i < 250; ++i)
            lQsos.append(makeQso(i == 150 ? QStringLiteral("FAIL01") : QStringLiteral("DL%1A").arg(i), t0.addSecs(i)));
        // Index 250 repeats index 3. It is sorted out as a duplicate and counted as bad, not as
        // failed.
        lQsos.append(lQsos.at(3)); // a duplicate inside the list
        QSqlQuery jm;
        // Noted before the bulk insert, so that the check at the end can tell whether the
        // connection got its own journal mode back.
        QVERIFY(jm.exec(QStringLiteral("PRAGMA journal_mode")) && jm.next());
        const QString stJournal = jm.value(0).toString();
        // Ends the read, so that no open statement stays on the connection while the bulk insert
        // runs.
        jm.finish();

        CLogDb log;
        QList<int> lInserted;
        RecordingProgress progress;
        // True although a batch failed: the result does not say that everything was stored. The
        // caller has to go by lInserted, which holds the list indexes of the rows really written.
        QVERIFY(log.insertQsoList(lQsos, lInserted, &progress));
        // Batches of 100: the one holding FAIL01 (indexes 100..199) is rolled back whole.
        QList<int> lExpected;
        for (int i = 0; i < 251; ++i)
            if ((i < 100 || i >= 200) && i != 250)
                lExpected.append(i);
        QCOMPARE(lInserted, lExpected);
        // Indexes 0 to 99 and 200 to 249 are written, 100 plus 50 rows. The 99 good QSOs that
        // shared a batch with FAIL01 are missing too.
        QCOMPARE(rowCount(), 150);
        QCOMPARE(log.lastError(), QStringLiteral("Insert new QSO FAILED!"));
        QCOMPARE(prompt.m_lEntries.size(), 1);
        // The figures add up to the list: 150 added, 1 bad and 100 failed make 251. The failed
        // line appears when there are failures; the summary for an empty list has none.
        QCOMPARE(prompt.m_lEntries.first().stText,
                 QStringLiteral("Total: 251 QSO's\r\nAdded into LOG: 150\r\nBad QSO: 1\r\nFailed QSO: 100"));
        // The progress ends at the length of the list, with duplicates and failed rows counted as
        // dealt with.
        QCOMPARE(progress.lValues.last(), 251);
        // The safety level has to be back at 2, or later single saves would run with fewer flushes
        // than intended.
        QCOMPARE(scalar(QStringLiteral("PRAGMA synchronous")), 2);
        QVERIFY(jm.exec(QStringLiteral("PRAGMA journal_mode")) && jm.next());
        QCOMPARE(jm.value(0).toString(), stJournal);
        // Gives the comparison above its meaning: had the journal been in memory from the start,
        // an equal value would not show that anything was restored.
        QVERIFY(stJournal != QLatin1String("memory"));
    }

    void bulkInsertQuietAndEmpty()
    {
        ScriptedUserPrompt prompt;
        CLogDb log;
        QList<QsoData> lNone;
        QList<int> lInserted;
        // An empty list counts as success and still brings up the summary with zeros.
        QVERIFY(log.insertQsoList(lNone, lInserted, nullptr));
        QCOMPARE(prompt.m_lEntries.size(), 1);
        QCOMPARE(prompt.m_lEntries.first().stText, QStringLiteral("Total: 0 QSO's\r\nAdded into LOG: 0\r\nBad QSO: 0"));
        log.m_bQuiet = true;
        QList<QsoData> lOne {makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"))};
        QVERIFY(log.insertQsoList(lOne, lInserted, nullptr));
        // With m_bQuiet set no second summary appears, so the count stays at the 1 from the empty
        // list.
        QCOMPARE(prompt.m_lEntries.size(), 1);
        // The prefix index is stored as the record holds it.
        QCOMPARE(scalar(QStringLiteral("SELECT dxPfx FROM tbl_logQSO")), 0);
    }

    // A list of a stream in one transaction: duplicates of the log and of
    // the list are not written, the others get their row ids; a failing
    // list leaves the log as it was.
    void streamBatchIsOneTransaction()
    {
        ScriptedUserPrompt prompt;
        const QDateTime t0 = utc("2024-01-01T10:00:00");
        CLogDb log;
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL1ABC"), t0)));
        // The four cases in order: already in the log, new, a repeat of the entry before it in the
        // same list, new. The third shows that the check covers rows that are not committed yet,
        // not just what the log held at the start.
        QList<QsoData> lQsos {makeQso(QStringLiteral("DL1ABC"), t0), makeQso(QStringLiteral("DL2ABC"), t0.addSecs(1)),
                              makeQso(QStringLiteral("DL2ABC"), t0.addSecs(1)),
                              makeQso(QStringLiteral("K1ABC"), t0.addSecs(2))};
        QList<CLogDb::InsertOutcome> lOutcomes;
        QVERIFY(log.insertQsoBatch(lQsos, lOutcomes));
        using O = CLogDb::InsertOutcome;
        // The outcomes stand at the same indexes as the QSOs. With the row from before, the table
        // then holds 1 + 2 = 3.
        QCOMPARE(lOutcomes, (QList<O> {O::Duplicate, O::Inserted, O::Duplicate, O::Inserted}));
        QCOMPARE(rowCount(), 3);
        QCOMPARE(lQsos.at(0).uiRecId, 0u);
        QCOMPARE(lQsos.at(1).uiRecId,
                 quint32(scalar(QStringLiteral("SELECT recId FROM tbl_logQSO WHERE stCall = 'DL2ABC'"))));
        QCOMPARE(lQsos.at(3).uiRecId,
                 quint32(scalar(QStringLiteral("SELECT recId FROM tbl_logQSO WHERE stCall = 'K1ABC'"))));
        // Unlike insertQsoList, this path shows no message, neither here nor after the failure
        // below; the caller has to look at the outcomes and the error texts.
        QVERIFY(prompt.m_lEntries.isEmpty());

        QVERIFY(addFailTrigger());
        QList<QsoData> lFailing {makeQso(QStringLiteral("G1AAA"), t0.addSecs(3)),
                                 makeQso(QStringLiteral("FAIL01"), t0.addSecs(4))};
        QVERIFY(!log.insertQsoBatch(lFailing, lOutcomes));
        // G1AAA could have been stored on its own, but it is rolled back with FAIL01. Both are
        // marked as failed, so the outcomes match what the log holds.
        QCOMPARE(lOutcomes, (QList<O> {O::Failed, O::Failed}));
        QCOMPARE(rowCount(), 3);
        QCOMPARE(log.lastError(), QStringLiteral("Insert new QSO FAILED!"));
        QVERIFY(!log.lastSqlError().isEmpty());
        QVERIFY(prompt.m_lEntries.isEmpty());
    }

    void updateQsoWithdrawsOnlyAfterSuccess()
    {
        CLogDb log;
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        QVERIFY(log.insertQsoIfNew(q));
        // Entered by the test itself, so that there is something updateQso can withdraw.
        CWorkedIndex::instance().addQso(q);
        QCOMPARE(CWorkedIndex::instance().callCount(), 1);

        QsoData missing = q;
        // No row has this id, so the update must fail. The old QSO has to stay in the index then,
        // because it is still in the log; withdrawing it first would make a worked station look
        // new.
        missing.uiRecId = 999;
        QVERIFY(!log.updateQso(missing, q));
        QCOMPARE(log.lastError(), QStringLiteral("Error: QSO not found: <DL1ABC>"));
        QCOMPARE(CWorkedIndex::instance().callCount(), 1);

        QsoData edited = q;
        // The apostrophe would end a text literal early if the value were pasted into the
        // statement instead of being bound.
        edited.stName = QStringLiteral("O'Brien");
        edited.uiMyIdx = 0;
        QVERIFY(log.updateQso(edited, q));
        QCOMPARE(log.lastError(), QStringLiteral("OK"));
        QCOMPARE(text(QStringLiteral("SELECT stName FROM tbl_logQSO WHERE recId=1")), QStringLiteral("O'Brien"));
        // After a successful update the index holds neither the old nor the edited QSO: updateQso
        // withdraws the old one and does not leave the new one in its place.
        QCOMPARE(CWorkedIndex::instance().callCount(), 0);
    }

    void batchBindsEveryValueAsQtDoes()
    {
        // Columns without a type keep what was bound, so typeof() shows it.
        QSqlQuery create;
        QVERIFY(create.exec(QStringLiteral("CREATE TABLE kova_bind (a, b, c, d, e, f, g, h)")));
        // The values sit at the borders between storage kinds: null against empty text, a
        // character outside the basic plane, a negative number, the largest 32-bit unsigned value,
        // one that needs 64 bits, and a null of text type. The "0" in the second row has to stay
        // text and not become a number.
        const QList<QVariantList> lRows = {
            {QString(), QStringLiteral(""), QString::fromUtf8("J\u00FCrgen \U0001F600"), -7, 4294967295u,
             Q_INT64_C(-9000000000), 2.5, QVariant(QVariant::String)},
            {QStringLiteral("x"), QString(), QStringLiteral("0"), 0, 0u, qlonglong(0), -0.125, QStringLiteral("")},
        };
        // A row of a type the direct path does not take: the whole batch
        // then goes through Qt.
        QList<QVariantList> lMixed = lRows;
        lMixed.append({QDate(2024, 1, 2), QString(), QString(), 1, 2u, qlonglong(3), 4.0, QString()});
        const QString stSql =
            QStringLiteral("INSERT INTO kova_bind (a, b, c, d, e, f, g, h) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Gives type and quoted value of each column in one flat list, eight entries per row. If
        // the select fails, the list holds the error text, so the comparison fails and shows the
        // reason.
        const auto stored = [](const QString &stWhere) {
            QStringList l;
            QSqlQuery q;
            const QString stColumns = QStringLiteral("a b c d e f g h");
            for (const QString &c : stColumns.split(QLatin1Char(' ')))
                l << QStringLiteral("typeof(%1)||':'||quote(%1)").arg(c);
            if (!q.exec(QStringLiteral("SELECT %1 FROM kova_bind WHERE %2 ORDER BY rowid").arg(l.join(", "), stWhere)))
                return QStringList {q.lastError().text()};
            QStringList lOut;
            while (q.next()) {
                for (int i = 0; i < 8; ++i)
                    lOut << q.value(i).toString();
            }
            return lOut;
        };
        QString stError;
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, lRows, &stError), qPrintable(stError));
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, lMixed, &stError), qPrintable(stError));
        // The same rows one by one through Qt's own binding.
        for (const QVariantList &row : lRows + lMixed) {
            QSqlQuery q;
            QVERIFY(q.prepare(stSql));
            for (const QVariant &v : row)
                q.addBindValue(v);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // The two batches wrote 2 + 3 rows, ids 1 to 5. The loop wrote the same five again as ids
        // 6 to 10, so both halves line up row by row.
        const QStringList lOurs = stored(QStringLiteral("rowid <= 5"));
        // Makes sure there is something to compare; two equally empty lists would pass the next
        // check.
        QCOMPARE(lOurs.size(), 5 * 8);
        QCOMPARE(lOurs, stored(QStringLiteral("rowid > 5")));
        QCOMPARE(lOurs.at(0), QStringLiteral("null:NULL"));
        QCOMPARE(lOurs.at(1), QStringLiteral("text:''"));
        // The largest unsigned value has to be stored as a positive 64-bit integer; passed as a
        // signed 32-bit number it would come out as -1.
        QCOMPARE(lOurs.at(4), QStringLiteral("integer:4294967295"));
    }

    void readyRowsStoreTextsAsQtDoes()
    {
        // UTF-8 of one, two, three and four bytes, lone surrogates (left to
        // SQLite's own conversion), the empty and the null text.
        QSqlQuery create;
        QVERIFY(create.exec(QStringLiteral("CREATE TABLE kova_text (a)")));
        const QStringList lTexts = {
            QString(),
            QStringLiteral(""),
            QStringLiteral("DL1ABC"),
            QString::fromUtf8("J\u00FCrgen"),
            QString::fromUtf8("\u20AC 5 \u65E5"),
            QString::fromUtf8("a\U0001F600b"),
            QString(QChar(0xD800)) + QStringLiteral("x"),
            QStringLiteral("y") + QChar(0xDC00),
            QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
        };
        const QString stSql = QStringLiteral("INSERT INTO kova_text (a) VALUES (?)");
        std::vector<CLogRow> vecRows;
        // Each text becomes a row with a single column, so every text passes through addText by
        // itself.
        for (const QString &st : lTexts) {
            CLogRow row;
            row.addText(st);
            vecRows.push_back(row);
        }
        QString stError;
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, vecRows, &stError), qPrintable(stError));
        for (const QString &st : lTexts) {
            QSqlQuery q;
            QVERIFY(q.prepare(stSql));
            q.addBindValue(st);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // hex shows the stored bytes, so differences that a conversion back to QString could hide
        // become visible. A failed query gives an empty list, which the size check catches.
        const auto stored = [](const char *szWhere) {
            QStringList l;
            QSqlQuery q;
            if (q.exec(QStringLiteral("SELECT typeof(a) || ':' || hex(a) FROM kova_text WHERE %1 ORDER BY rowid")
                           .arg(QLatin1String(szWhere)))) {
                while (q.next())
                    l << q.value(0).toString();
            }
            return l;
        };
        // Nine texts, so ids 1 to 9 come from the ready rows and 10 to 18 from Qt's binding.
        const QStringList lOurs = stored("rowid <= 9");
        QCOMPARE(lOurs.size(), lTexts.size());
        QCOMPARE(lOurs, stored("rowid > 9"));
        QCOMPARE(lOurs.at(0), QStringLiteral("null:"));
        QCOMPARE(lOurs.at(1), QStringLiteral("text:"));
        // The bytes of the fifth text: E282AC is the euro sign, 20 35 20 are blank, 5, blank, and
        // E697A5 is the last character, nine bytes in all.
        QCOMPARE(lOurs.at(4), QStringLiteral("text:E282AC203520E697A5"));
    }

    void readyRowsFollowingEachOtherStoreTheirOwnValues()
    {
        // Each column goes through NULL after NULL, an integer after the
        // same one, after another one and after NULL, NULL after an integer
        // and after a text, a text after NULL: the row before must not show
        // through in any of them.
        QSqlQuery create;
        QVERIFY(create.exec(QStringLiteral("CREATE TABLE kova_seq (a, b, c)")));
        // Read down the columns: the first goes NULL, NULL, 7, 7, NULL, 'v', 'v' and the second 5,
        // 5, 6, NULL, NULL, 0, 0. Binding that skips an unchanged value would show an error in one
        // of these steps.
        const QList<QVariantList> lRows = {
            {QString(), 5, QStringLiteral("t")}, {QString(), 5, QString()},   {7, 6, QString()},
            {7, QString(), QStringLiteral("u")}, {QString(), QString(), 1.5}, {QStringLiteral("v"), 0, 2},
            {QStringLiteral("v"), 0, QString()},
        };
        std::vector<CLogRow> vecRows;
        for (const QVariantList &values : lRows) {
            CLogRow row;
            QVERIFY(row.assign(values));
            vecRows.push_back(row);
        }
        const QString stSql = QStringLiteral("INSERT INTO kova_seq (a, b, c) VALUES (?, ?, ?)");
        QString stError;
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, vecRows, &stError), qPrintable(stError));
        QStringList lStored;
        QSqlQuery q;
        // quote keeps the kinds apart in the result: texts come in apostrophes, numbers without,
        // and a null as the bare word NULL.
        QVERIFY(q.exec(QStringLiteral("SELECT quote(a), quote(b), quote(c) FROM kova_seq ORDER BY rowid")));
        while (q.next())
            lStored
                << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        QCOMPARE(lStored, QStringList({"NULL 5 't'", "NULL 5 NULL", "7 6 NULL", "7 NULL 'u'", "NULL NULL 1.5",
                                       "'v' 0 2", "'v' 0 NULL"}));
    }

    void readyRowOfAQsoStoresItsValues()
    {
        // Every column kind: texts, numbers, times, dates set and unset.
        QsoData q = makeQso(QString::fromUtf8("DL1\u00C4B"), utc("2024-05-06T07:08:09.250"));
        q.uiMyIdx = 3;
        q.uiDxPfx = 4294967295u;
        q.dateQslSent = QDate(2024, 6, 1);
        q.stName = QString::fromUtf8("Ren\u00E9 \u20AC");
        // An empty text that is not null; the two have to stay different in the table.
        q.stInfo = QStringLiteral("");
        q.qslFlags = 5;
        CLogRow row;
        q.sqlRow(row);
        QCOMPARE(row.size(), 41);
        const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
        QString stError;
        // The same QSO is written twice, once as a ready row and once as a list of values. That
        // works because writeLogBatch does not look for duplicates; callers have to do so
        // beforehand.
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, std::vector<CLogRow> {row}, &stError),
                 qPrintable(stError));
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql, QList<QVariantList> {q.sqlValues()}, &stError),
                 qPrintable(stError));
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId")));
        QVERIFY(query.next());
        const QSqlRecord first = query.record();
        QVERIFY(query.next());
        const QSqlRecord second = query.record();
        QCOMPARE(first.count(), second.count());
        for (int i = 1; i < first.count(); ++i) { // all but recId
            // Checked apart from the text, because a null and an empty text both turn into an
            // empty string.
            QCOMPARE(first.value(i).isNull(), second.value(i).isNull());
            QCOMPARE(first.value(i).toString(), second.value(i).toString());
        }
        QCOMPARE(first.value(QStringLiteral("stName")).toString(), q.stName);
        QCOMPARE(first.value(QStringLiteral("startTime")).toString(), QStringLiteral("2024-05-06T07:08:09.250Z"));
        // A date that was not set is stored as NULL and not as empty text, so conditions such as
        // IS NOT NULL work on these columns.
        QVERIFY(first.value(QStringLiteral("qslRecv")).isNull());
        QCOMPARE(first.value(QStringLiteral("qslSent")).toString(), QStringLiteral("2024-06-01"));
    }

    // A stored date is its ISO text exactly as Qt writes it, in both kinds
    // of row, for the years a log holds and beyond them.
    void storedDateIsIsoText_data()
    {
        QTest::addColumn<QDate>("date");
        // The first two years need leading zeros, as in 0999-12-31. The last two lie outside the
        // years 0 to 9999, for which Qt's ISO text is empty, and the rows have to follow Qt there
        // as well.
        for (const QDate &d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1970, 1, 1), QDate(2024, 2, 29),
                               QDate(9999, 12, 31), QDate(10000, 1, 2), QDate(-44, 3, 15)})
            QTest::newRow(qPrintable(QString::number(d.year()))) << d;
    }
    void storedDateIsIsoText()
    {
        QFETCH(QDate, date);
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-05-06T07:08:09"));
        q.dateQslSent = date;
        CLogRow row;
        q.sqlRow(row);
        const int iQslSent = 5; // the column order of sqlColumns
        QCOMPARE(row.values().at(iQslSent).toString(), date.toString(Qt::ISODate));
        QCOMPARE(q.sqlValues().at(iQslSent).toString(), date.toString(Qt::ISODate));
    }

    void batchFailureRollsBackTheDirectPath()
    {
        QVERIFY(addFailTrigger());
        QList<QVariantList> lRows;
        // The failing row stands in the middle, so one row has already been written when the error
        // comes and one is still to follow.
        for (const char *sz : {"DL1AAA", "FAIL01", "DL1CCC"})
            lRows.append(makeQso(QLatin1String(sz), utc("2024-01-01T00:00:00")).sqlValues());
        QString stError;
        QVERIFY(!writeLogBatch(QSqlDatabase::database(), {1},
                               QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                   + QStringLiteral("VALUES ") + QsoData::sqlBindNames(),
                               lRows, &stError));
        // The caller receives the database's own message, here the one raised by the trigger, and
        // not just a general failure text.
        QVERIFY2(stError.contains(QStringLiteral("refused")), qPrintable(stError));
        // DL1AAA had gone in before the error, and it has to be gone again.
        QCOMPARE(rowCount(), 0);
        // The connection is usable again at once.
        lRows.removeAt(1);
        // A transaction left open or a statement left unfinished by the failed batch would show up
        // here.
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {},
                               QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                   + QStringLiteral("VALUES ") + QsoData::sqlBindNames(),
                               lRows, &stError),
                 qPrintable(stError));
        QCOMPARE(rowCount(), 2);
    }

    void commitGroupRunsAtNormalSafetyLevel()
    {
        // SQLite takes the level only outside a transaction: the group sets
        // it before its transaction begins, so that its commit waits for no
        // flush, and the connection is back at 2 once the group has ended.
        const auto level = []() {
            // A failed query gives -1, which cannot be taken for one of the levels.
            QSqlQuery q(QSqlDatabase::database());
            return q.exec(QStringLiteral("PRAGMA synchronous")) && q.next() ? q.value(0).toInt() : -1;
        };
        const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
        QCOMPARE(level(), 2);
        {
            CLogCommitGroup group(QSqlDatabase::database());
            QVERIFY(group.begin());
            QCOMPARE(level(), 1);
            QString stError;
            QVERIFY2(writeLogBatch(QSqlDatabase::database(), {}, stSql,
                                   QList<QVariantList> {
                                       makeQso(QStringLiteral("DL1AAA"), utc("2024-01-01T00:00:00")).sqlValues()},
                                   &stError),
                     qPrintable(stError));
            // Inside a group the batch joins the group's transaction. It must not end that
            // transaction or set the level back, or later batches of the group would lose the
            // benefit.
            QCOMPARE(level(), 1);
            QVERIFY(group.commit());
            // Checked while the group object still exists: the commit itself restores the level,
            // not just the destructor.
            QCOMPARE(level(), 2);
        }
        // A batch of its own leaves 2 behind as well.
        QString stError;
        QVERIFY2(writeLogBatch(
                     QSqlDatabase::database(), {}, stSql,
                     QList<QVariantList> {makeQso(QStringLiteral("DL1BBB"), utc("2024-01-01T00:00:00")).sqlValues()},
                     &stError),
                 qPrintable(stError));
        QCOMPARE(level(), 2);
        QCOMPARE(rowCount(), 2);
    }

    void preparedLookUpAnswersAsCountDuplicates()
    {
        CLogDb log;
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL1ABC"), utc("2024-03-01T10:00:00.250"))));
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL2XYZ"), utc("2024-03-01T11:00:00"), QStringLiteral("SSB"))));
        // The first and the fourth probe are found, since call and second match and the mode does
        // not count. The second is one second late, the third has the call in lower case, and the
        // last is not in the log yet.
        const QList<QsoData> lProbes = {
            makeQso(QStringLiteral("DL1ABC"), utc("2024-03-01T10:00:00.900"), QStringLiteral("FT8")),
            makeQso(QStringLiteral("DL1ABC"), utc("2024-03-01T10:00:01")),
            makeQso(QStringLiteral("dl1abc"), utc("2024-03-01T10:00:00")),
            makeQso(QStringLiteral("DL2XYZ"), utc("2024-03-01T11:00:00")),
            makeQso(QStringLiteral("DL9NEW"), utc("2024-03-01T11:00:00")),
        };
        // One object serves all the probes, so a value or result left over from one look-up would
        // spoil the next.
        CCallSecondLookup lookUp(QSqlDatabase::database());
        int nFound = 0;
        for (const QsoData &q : lProbes) {
            quint32 uiExpected = 0, uiGot = 0;
            // The expected answer comes from countDuplicates at run time, so the two searches
            // cannot drift apart unnoticed.
            const bool bExpected = log.countDuplicates(q, &uiExpected);
            QCOMPARE(lookUp.find(q, &uiGot), bExpected);
            QCOMPARE(uiGot, uiExpected);
            nFound += bExpected ? 1 : 0;
        }
        // A fixed number in addition, because two searches that both found nothing would agree
        // too.
        QCOMPARE(nFound, 2);
        // Released, the connection writes, and the next look-up sees the row.
        lookUp.release();
        QList<QVariantList> lRows = {makeQso(QStringLiteral("DL9NEW"), utc("2024-03-01T11:00:00")).sqlValues()};
        QVERIFY(writeLogBatch(QSqlDatabase::database(), {},
                              QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                  + QStringLiteral("VALUES ") + QsoData::sqlBindNames(),
                              lRows, nullptr));
        quint32 uiId = 0;
        // The look-up can be used again after release, and it now finds DL9NEW as the third row.
        QVERIFY(lookUp.find(lProbes.last(), &uiId));
        QCOMPARE(uiId, 3u);
    }

    void deletesInChunks()
    {
        QList<QVariantList> lRows;
        for (int i = 0; i < 250; ++i)
            lRows.append(makeQso(QStringLiteral("DL%1B").arg(i), utc("2024-01-01T00:00:00").addSecs(i)).sqlValues());
        QString stError;
        QVERIFY2(writeLogBatch(QSqlDatabase::database(), {},
                               QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                                   + QStringLiteral("VALUES ") + QsoData::sqlBindNames(),
                               lRows, &stError),
                 qPrintable(stError));
        QList<quint32> lIds;
        for (quint32 i = 1; i <= 250; ++i)
            lIds.append(i);
        const QStringList lStatements = deleteByIdsStatements(lIds);
        // The ids are split into groups of 100: 100, 100 and 50 make three statements. The last
        // lists 50 ids and so has 49 commas.
        QCOMPARE(lStatements.size(), 3);
        QCOMPARE(lStatements.at(2).count(QLatin1Char(',')), 49);
        // No ids means no statement at all, rather than a delete with an empty list.
        QVERIFY(deleteByIdsStatements({}).isEmpty());
        CLogDb log;
        log.deleteQso(250);
        QCOMPARE(rowCount(), 249);
        // Ids 1 to 200 fill two statements. Row 250 went before, so of 249 rows 49 remain, ids 201
        // to 249.
        log.deleteQsos(lIds.mid(0, 200));
        QCOMPARE(rowCount(), 49);
        log.deleteAllQsos();
        QCOMPARE(rowCount(), 0);
    }

    void setBandActiveBindsTheName()
    {
        QSqlQuery q;
        // The doubled apostrophe is SQL's way of writing one, so the stored name is O'Hare, a
        // value that breaks a statement built by pasting the name in.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tbl_bandsList (bandName, modeName, startFq, endFq, defFq) "
                                      "VALUES ('O''Hare', 'ALL', 1, 2, 1)")));
        CLogDb log;
        log.setBandActive(QStringLiteral("O'Hare"), false);
        // Exactly one row is inactive afterwards, so no other band has been switched off along
        // with it.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_bandsList WHERE isActive=0")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT isActive FROM tbl_bandsList WHERE bandName='O''Hare'")), 0);
    }

    void qslStatusUpdateSetsOnlyTheEQslBit()
    {
        CLogDb log;
        // Two QSOs lie in the minute 10:00, at seconds 10 and 50, and the third at 10:01:00. The
        // report carries 10:00:33: both QSOs of that minute are updated and the third is not, so
        // times are matched by the minute here, not by the second as in the duplicate check.
        QsoData a = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:10"));
        a.qslFlags = QsoData::QslSentPaper | QsoData::QslRcvdLoTW;
        QsoData b = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:50"));
        QsoData other = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:01:00"));
        QVERIFY(log.insertQso(a) && log.insertQso(b) && log.insertQso(other));

        QsoData eqsl = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:33"));
        eqsl.dateEQslRcvd = QDate(2024, 2, 1);
        eqsl.qslFlags = 0; // the downloaded record's own flags do not clear the log's bits
        QVERIFY(log.updateQslStatus(eqsl, false));
        // The eQSL bit is added to the two bits the row already had. The next lines show row 2
        // going from 0 to that bit alone and row 3 keeping 0.
        QCOMPARE(scalar(QStringLiteral("SELECT qslFlags FROM tbl_logQSO WHERE recId=1")),
                 int(QsoData::QslSentPaper | QsoData::QslRcvdLoTW | QsoData::QslRcvdEQsl));
        QCOMPARE(scalar(QStringLiteral("SELECT qslFlags FROM tbl_logQSO WHERE recId=2")), int(QsoData::QslRcvdEQsl));
        QCOMPARE(scalar(QStringLiteral("SELECT qslFlags FROM tbl_logQSO WHERE recId=3")), 0);
        QCOMPARE(log.selectQsoByRecId(2).dateEQslRcvd, QDate(2024, 2, 1));

        eqsl.stMode = QStringLiteral("SSB");
        // No stored QSO has this mode, so nothing is changed, yet the call returns true. The
        // result says that the update ran, not that it found a row.
        QVERIFY(log.updateQslStatus(eqsl, true));
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE eQslSent IS NOT NULL")), 0);
    }

    void writeBackUsesTheFoundRow()
    {
        ScriptedUserPrompt prompt;
        CLogDb log;
        QList<QsoData> lStore;
        for (int i = 0; i < 250; ++i)
            lStore.append(makeQso(QStringLiteral("DL%1C").arg(i), utc("2024-01-01T00:00:00").addSecs(i)));
        // Keeps the summary of this preparing insert away; it is switched on again below because
        // the last check reads the summary of the write-back.
        log.m_bQuiet = true;
        QList<int> lIgnored;
        QVERIFY(log.insertQsoList(lStore, lIgnored, nullptr));
        log.m_bQuiet = false;

        QList<QsoData> lEdited = lStore;
        QList<QsoData *> lPtrs;
        for (int i = 0; i < lEdited.size(); ++i) {
            lEdited[i].stName = QStringLiteral("N%1").arg(i);
            lEdited[i].uiRecId = 9000 + i; // a stale id: the row found by call and second counts
            lPtrs.append(&lEdited[i]);
        }
        // It shares its start second with DL0C in row 1, so nothing but the call tells them apart.
        // Writing by id, or by time alone, would overwrite that row.
        QsoData unknown = makeQso(QStringLiteral("NOPE"), utc("2024-01-01T00:00:00"));
        unknown.uiRecId = 1; // exists, but the call does not match
        lPtrs.append(&unknown);
        QList<int> lWritten;
        QVERIFY(log.recoverQsoList(lPtrs, lWritten, nullptr));
        // The written indexes are 0 to 249. Index 250, the unknown QSO, is left out, and the row
        // count below shows that it was not inserted as new either.
        QCOMPARE(lWritten.size(), 250);
        QCOMPARE(lWritten.last(), 249);
        QCOMPARE(rowCount(), 250);
        // Row ids start at 1 and list indexes at 0, so row 8 belongs to index 7 and has to carry
        // N7.
        QCOMPARE(text(QStringLiteral("SELECT stName FROM tbl_logQSO WHERE recId=8")), QStringLiteral("N7"));
        QCOMPARE(text(QStringLiteral("SELECT stCall FROM tbl_logQSO WHERE recId=1")), QStringLiteral("DL0C"));
        QCOMPARE(prompt.m_lEntries.last().stText,
                 QStringLiteral("Total: 251 QSO's\r\nRecovered in LOG: 250\r\nBad QSO: 1"));
    }
};

// Starts a core application without a display, which is enough for the timers and processes used
// here. The moc include after it is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_GUILESS_MAIN(TestQsoStorage)
#include "tst_qsostorage.moc"

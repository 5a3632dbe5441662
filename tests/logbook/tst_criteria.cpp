// The criteria language and the read queries of the log table, including
// criteria texts that try to smuggle SQL in.

#include "logbook/logdb.h"
#include "logtesthelpers.h"

#include <QSqlRecord>

using namespace logtest;

// Fills one temporary log with six QSOs and reads them back through CLogDb: by criteria text, by
// recId, by call, by time window and as result sets for the list and the export. The tests share
// these rows and expect recId 1 to 6 in the order of insertion, so a QSO added or moved in
// initTestCase() shifts the expected ids. After initTestCase() the tests only read, and the row
// count is checked again where SQL text is tried.
class TestCriteria : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase() and deleted in cleanupTestCase(), so the same log serves all tests.
    TempLog *m_pLog = nullptr;

    // QVERIFY returns from this helper only. After a failed insert initTestCase() still goes on to
    // its next store() call, but the failure is recorded.
    void store(const QString &stCall, const char *szStart, const QString &stMode, uint uiFq,
               const QString &stName = QString(), const QString &stQth = QString())
    {
        QsoData q = makeQso(stCall, utc(szStart), stMode, uiFq);
        q.stName = stName;
        q.stQTH = stQth;
        // Not zero, so that the 0 expected in recordsReadBack() proves the column was not read.
        q.uiMyIdx = 5;
        CLogDb log;
        QVERIFY(log.insertQso(q));
    }

private slots:
    void initTestCase()
    {
        quietLogbookLog();
        m_pLog = new TempLog;
        QVERIFY(m_pLog->reset());
        // recId 1..6
        store(QStringLiteral("DL1ABC"), "2024-01-01T10:00:00", QStringLiteral("CW"), 14025000, QStringLiteral("Hans"),
              QStringLiteral("Berlin"));
        store(QStringLiteral("DL2XYZ"), "2024-01-02T10:00:00", QStringLiteral("SSB"), 14200000, QStringLiteral("Bert"),
              QStringLiteral("Bonn"));
        // The call itself begins with the text that the stext row looks for, while name and QTH
        // stay empty.
        store(QStringLiteral("BERT1"), "2024-01-03T10:00:00", QStringLiteral("CW"), 7020000);
        store(QStringLiteral("F5AAA"), "2024-01-04T10:00:00", QStringLiteral("FT8"), 14074000, QStringLiteral("Jean"),
              QStringLiteral("Paris"));
        store(QStringLiteral("OUT1"), "2024-01-05T10:00:00", QStringLiteral("CW"), 12000000); // in no band
        // The second QSO with DL1ABC gives the call search two hits and the 40m searches a second
        // row.
        store(QStringLiteral("DL1ABC"), "2024-01-06T10:00:00", QStringLiteral("CW"), 7030000);
    }
    void cleanupTestCase() { delete m_pLog; }

    void criteriaSelect_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QList<quint32>>("ids");
        using L = QList<quint32>;
        // CW alone fits 1, 3, 5 and 6, the band alone 1, 2 and 4; both conditions must hold, which
        // leaves 1.
        QTest::newRow("mode and band") << "mode=CW;band=20m" << L {1};
        QTest::newRow("key case") << "MODE=CW;Band=40m" << L {3, 6};
        // An unknown key and a word without "=" are skipped and do not empty the result.
        QTest::newRow("unknown key and bare word") << "foo=1;mode;mode=SSB" << L {2};
        // One matching word is enough: 3 is found by "ber" alone and 6 by "dl" alone.
        QTest::newRow("stext") << "stext=dl ber" << L {1, 2, 3, 6};
        // A search text of blanks sets no condition, so the mode alone decides.
        QTest::newRow("stext blanks") << "stext=   ;mode=FT8" << L {4};
        QTest::newRow("stcall") << "stcall=DL1ABC" << L {1, 6};
        QTest::newRow("dates") << "fromdate=2024-01-02T00:00:00;todate=2024-01-04T23:00:00" << L {2, 3, 4};
        QTest::newRow("recid list") << "recid=IN (2, 4,6)" << L {2, 4, 6};
        // A QSO in no band is still a QSO of the log.
        QTest::newRow("sort UTC ASC") << "sortby=UTC ASC" << L {1, 2, 3, 4, 5, 6};
        // Without a direction the order is descending, so DL1ABC (6) comes before BERT1 (3).
        QTest::newRow("sort Call desc") << "band=40m;sortby=Call" << L {6, 3};
        // The asterisks are dropped and the first sort key counts. Ordered by call, BERT1 (3)
        // would lead instead of Hans (1).
        QTest::newRow("sort first of list") << "sortby=*Name* DESC|Call ASC;mode=CW" << L {1, 3, 5, 6};
        // Texts from a filter or a file that try to carry SQL.
        QTest::newRow("quote injection") << "stcall=x' OR '1'='1" << L {};
        QTest::newRow("custom after value") << "stcall=x;custom=1 OR 1" << L {};
        // The condition is true for all rows, so an empty result shows that the criteria are
        // refused, not merely that the key is skipped.
        QTest::newRow("custom from filter") << "custom=1=1" << L {};
        QTest::newRow("recid with SQL") << "recid=IN (1) OR 1=1" << L {};
        // One entry that is no number spoils the whole list; recId 1 is not returned either.
        QTest::newRow("recid text") << "recid=IN (1,x)" << L {};
    }
    void criteriaSelect()
    {
        QFETCH(QString, criteria);
        QFETCH(QList<quint32>, ids);
        CLogDb log;
        QList<quint32> got = log.selectRecIds(criteria);
        // Without a sort key the order is not part of the expectation, so the ids are put in
        // ascending order as in the data rows.
        if (!criteria.contains(QLatin1String("sortby")))
            std::sort(got.begin(), got.end());
        if (criteria.contains(QLatin1String("Name* DESC"))) {
            // stName descending: Hans, "" , "" (ties in table order)
            QCOMPARE(got.first(), 1u);
            // Rows 3, 5 and 6 have no name and tie, so after the check of the first id their order
            // is evened out.
            std::sort(got.begin(), got.end());
            std::sort(ids.begin(), ids.end());
        }
        QCOMPARE(got, ids);
        QCOMPARE(rowCount(), 6); // nothing was changed
    }

    void sortClauses_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("clause");
        // The clause is compared character by character, including the blanks at both ends and the
        // two before the direction.
        QTest::newRow("UTC ASC") << "UTC ASC"
                                 << " datetime(startTime)  ASC ";
        QTest::newRow("Call") << "Call"
                              << "stCall DESC ";
        QTest::newRow("QSL-S DESC") << "QSL-S DESC"
                                    << " date(qslSent)  DESC ";
        // For an unknown key the direction is dropped as well, so no half clause reaches the
        // statement.
        QTest::newRow("unknown") << "Nothing ASC"
                                 << "";
    }
    void sortClauses()
    {
        QFETCH(QString, sort);
        QFETCH(QString, clause);
        QCOMPARE(CLogDb::sortClause(sort), clause);
    }

    void customOnlyFromTheProgramOrReadOnly()
    {
        CLogDb log;
        // All six QSOs have CQ zone 0. The same text finds six rows from the program and none with
        // the default source in the next line.
        QCOMPARE(log.selectQsos(QStringLiteral("custom=iCqz IN (0)"), CLogDb::CriteriaSource::Program).size(), 6);
        QCOMPARE(log.selectQsos(QStringLiteral("custom=iCqz IN (0)")).size(), 0);
        QCOMPARE(log.selectQsos(QStringLiteral("custom=stMode IN ('SSB')"), CLogDb::CriteriaSource::Module).size(), 1);
        // Outside SQL cannot write: a second statement is refused and the
        // read-only connection could not run it anyway.
        QCOMPARE(log.selectQsos(QStringLiteral("custom=1); DELETE FROM tbl_logQSO; --"), CLogDb::CriteriaSource::Module)
                     .size(),
                 0);
        // The second argument keeps database() from opening the connection itself, so isOpen()
        // shows that the log class had opened it.
        QSqlDatabase ro = QSqlDatabase::database(QStringLiteral("kova_logdb_ro_0"), false);
        QVERIFY(ro.isOpen());
        QSqlQuery write(ro);
        QVERIFY(!write.exec(QStringLiteral("DELETE FROM tbl_logQSO")));
        QCOMPARE(rowCount(), 6);
    }

    void recordsReadBack()
    {
        CLogDb log;
        const QsoData q = log.selectQsoByRecId(4);
        QCOMPARE(q.uiRecId, 4u);
        QCOMPARE(q.uiMyIdx, 0u); // not among the selected columns
        QVERIFY(q.stateFlags & QsoData::StateComplete);
        QCOMPARE(q.dtStartTime, utc("2024-01-04T10:00:00"));
        // QDateTime compares moments, so a local time for the same instant would pass the line
        // above; the time spec needs its own check.
        QCOMPARE(q.dtStartTime.timeSpec(), Qt::UTC);
        QCOMPARE(q.stBand, QStringLiteral("20m"));
        QCOMPARE(q.stName, QStringLiteral("Jean"));
        // An unknown recId gives a record with uiRecId 0, which callers can test for.
        QCOMPARE(log.selectQsoByRecId(99).uiRecId, 0u);

        const QList<QsoData> lOut = log.selectQsos(QStringLiteral("stcall=OUT1"));
        QCOMPARE(lOut.size(), 1);
        QVERIFY(lOut.first().stBand.isEmpty());
        QCOMPARE(log.selectRecIds(QStringLiteral("stcall=OUT1")), QList<quint32> {5});
        // Empty mode and band mean no restriction, so the QSO outside the bands is counted too.
        QCOMPARE(log.countQsos(QString(), QString()), 6);
        QCOMPARE(log.countQsos(QStringLiteral("CW"), QStringLiteral("40m")), 2);
        QCOMPARE(log.selectQsoList(QStringLiteral("mode=FT8")).first().value<QsoData>().stCall,
                 QStringLiteral("F5AAA"));

        // With both texts empty the latest QSO of the whole log is returned.
        QCOMPARE(log.lastQsoWithCall(QString(), QString()).uiRecId, 6u);
        QCOMPARE(log.lastQsoWithCall(QStringLiteral("DL2XYZ"), QStringLiteral("DL0KOV")).uiRecId, 2u);
        // The second argument must fit as well: the call is in the log, but not together with this
        // one.
        QCOMPARE(log.lastQsoWithCall(QStringLiteral("DL2XYZ"), QStringLiteral("OTHER")).uiRecId, 0u);
    }

    void browserAndExportResultSets()
    {
        CLogDb log;
        int iCount = 0;
        QSqlQuery q = log.queryQsos(QStringLiteral("stcall=F5AAA"), iCount);
        QCOMPARE(iCount, 1);
        QVERIFY(q.next());
        // The list column holds the frequency in Hz, grouped by thousands, with the band in
        // brackets.
        QCOMPARE(q.value(QStringLiteral("bandName")).toString(), QStringLiteral("14 074 000 (20m)"));
        // The Info column carries the recId, which leads from a list row back to its QSO.
        QCOMPARE(q.value(QStringLiteral("Info")).toUInt(), 4u);
        quint32 uiCount = 0;
        QSqlQuery e = log.queryQsosWithRecIds(QStringLiteral("recid=IN (4,5)"), uiCount);
        QCOMPARE(uiCount, 2u); // the QSO outside every band is exported too, without a band
        QVERIFY(e.next());
        QCOMPARE(e.value(QStringLiteral("startTime")).toString(), QStringLiteral("04.01.2024 10:00:00"));
        QCOMPARE(e.value(QStringLiteral("bandName")).toString(), QStringLiteral("20m"));
        QVERIFY(e.next());
        QVERIFY(e.value(QStringLiteral("bandName")).isNull());
        QVERIFY(!e.next());
        // The list shows it with its frequency and no band.
        QSqlQuery out = log.queryQsos(QStringLiteral("stcall=OUT1"), iCount);
        QCOMPARE(iCount, 1);
        QVERIFY(out.next());
        QCOMPARE(out.value(QStringLiteral("bandName")).toString(), QStringLiteral("12 000 000"));
    }

    void timeWindow()
    {
        CLogDb log;
        // The start is inclusive: DL2XYZ began exactly at 10:00:00.
        const QList<QsoData> l = log.selectQsosBetween(utc("2024-01-02T10:00:00"), utc("2024-01-04T10:01:00"));
        QStringList lCalls;
        for (const QsoData &q : l)
            lCalls.append(q.stCall + QLatin1Char('/') + q.stBand + QLatin1Char('/') + q.stMode);
        QCOMPARE(lCalls, (QStringList {QStringLiteral("DL2XYZ/20m/SSB"), QStringLiteral("BERT1/40m/CW"),
                                       QStringLiteral("F5AAA/20m/FT8")}));
        QVERIFY(log.selectQsosBetween(utc("2024-01-02T10:00:01"), utc("2024-01-02T10:01:00")).isEmpty());
        // DL2XYZ starts inside this window and is still left out, so the start time alone does not
        // decide. Above, a window closing at 10:01:00 does include F5AAA, which started at
        // 10:00:00.
        QVERIFY(log.selectQsosBetween(utc("2024-01-02T09:00:00"), utc("2024-01-02T10:00:59")).isEmpty());
    }

    void bandRows()
    {
        CLogDb log;
        const QList<BandRecord> l = log.loadBandList(false);
        QCOMPARE(l.size(), 56);
        // The comparison is strict, so bands with the same start frequency may follow each other
        // in either order.
        QVERIFY(std::is_sorted(l.begin(), l.end(),
                               [](const BandRecord &a, const BandRecord &b) { return a.startFq < b.startFq; }));
    }
};

QTEST_GUILESS_MAIN(TestCriteria)
#include "tst_criteria.moc"

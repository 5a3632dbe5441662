// The one-pass tag index of an ADIF record against the reader's own search,
// on records made to trip it up, and the SQL time text against Qt's
// formatter.

#include "logbook/adiftagindex.h"
#include "logbook/qsodata.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

// Takes the answers of Qt and of the reader's own search as the expected values, so the tables
// hold inputs and no results. For a record, the tag index is asked twice: by number for names
// given to it beforehand in a set, and by text for names that may lie outside that set. Further
// tests check that a value is still readable once its record is gone, and that the SQL time text
// equals Qt's formatting in UTC. Qt Test runs a slot once for each row of the slot with the same
// name plus "_data".
class TestAdifTagIndex : public QObject
{
    Q_OBJECT

private slots:
    void sameAnswersAsTheSearch_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("plain") << QStringLiteral("<CALL:5>DL1AB <QSO_DATE:8>20240101 <TIME_ON:4>1200 <EOR>");
        QTest::newRow("lower case tags") << QStringLiteral("<call:5>dl1ab <Qso_Date:8>20240101 <eor>");
        // The first "<CALL:" wins although it lies inside the 20 characters of the comment: the
        // expected position is 16, not that of the later DL1AB field.
        QTest::newRow("tag inside a value comes first")
            << QStringLiteral("<COMMENT:20>see <CALL:3>XYZ here <CALL:5>DL1AB <EOR>");
        QTest::newRow("second of two") << QStringLiteral("<NAME:3>Bob <NAME:5>Alice <EOR>");
        // COLL and CALL agree in length, first and last letter, so a match on those alone would
        // mix them up. The lower case "coll" is a repeat, and the first one counts.
        QTest::newRow("same length and end letters") << QStringLiteral("<COLL:1>x <CALL:5>DL1AB <coll:1>y <EOR>");
        // One colon ends two names here: "A<CALL" is found at 0 and "CALL" at 2.
        QTest::newRow("'<' inside a name") << QStringLiteral("<A<CALL:5>DL1AB <EOR>");
        QTest::newRow("no colon after the last '<'") << QStringLiteral("<CALL:5>DL1AB <EOR");
        QTest::newRow("type and bad length") << QStringLiteral("<FREQ:6:N>14.074 <NAME:x>Bob <QTH:0>x <EOR>");
        QTest::newRow("no closing '>'") << QStringLiteral("<CALL:5");
        QTest::newRow("empty") << QString();
        // Long s folds to "s" and the Kelvin sign to "k", so STATE and KEY are found. Sharp s does
        // not fold to two letters in this search, so SSE is not.
        QTest::newRow("folded letters") << QString::fromUtf8(
            "<\u017FTATE:2>NY <CALL:5>DL1AB <\u212AEY:1>x <\u00DFE:1>y <EOR>");
        QTest::newRow("non-ASCII value") << QString::fromUtf8("<NAME:4>J\u00FCrg <QTH:6>K\u00F6ln x <EOR>");
    }
    void sameAnswersAsTheSearch()
    {
        QFETCH(QString, record);
        // The names a reader notes in the pass: found at the same places,
        // also those that share a length and end letters ("CALL", "COLL").
        static const char *const kSet[] = {"CALL", "QSO_DATE", "TIME_ON", "NAME", "QTH",     "FREQ", "STATE",
                                           "KEY",  "SSE",      "EOR",     "C",    "MISSING", "COLL"};
        // The loop below relies on number i in the set being the name kSet[i].
        static const AdifTagIndex::NameSet set(kSet, int(sizeof(kSet) / sizeof(kSet[0])));
        const AdifTagIndex index(record, &set);
        for (int i = 0; i < set.size(); ++i) {
            const int iExpected =
                record.indexOf(QLatin1Char('<') + QLatin1String(kSet[i]) + QLatin1Char(':'), 0, Qt::CaseInsensitive);
            // Zero can never be a right answer, as a '<' stands before the colon, so a missing tag
            // must actively write -1.
            int iColon = 0;
            QCOMPARE(index.position(i, &iColon), iExpected);
            QCOMPARE(iColon, iExpected < 0 ? -1 : iExpected + 1 + int(qstrlen(kSet[i])));
        }
        // "A<CALL" and "COMMENT" are not in the set. EOR stays unfound in "<EOR>", where no colon
        // follows the name.
        for (const char *szTag : {"CALL", "QSO_DATE", "TIME_ON", "NAME", "QTH", "FREQ", "STATE", "KEY", "SSE", "A<CALL",
                                  "EOR", "COMMENT", "MISSING", "C"}) {
            const QString stExpected = QsoData::adifTagValue(record, QLatin1String(szTag));
            const QString stGot = index.value(szTag);
            // QString compares null and empty as equal, so a missing tag and an empty value are
            // told apart by isNull().
            QVERIFY2(stGot == stExpected && stGot.isNull() == stExpected.isNull(),
                     qPrintable(QStringLiteral("%1: %2 instead of %3").arg(QLatin1String(szTag), stGot, stExpected)));
            const int iExpected =
                record.indexOf(QLatin1Char('<') + QLatin1String(szTag) + QLatin1Char(':'), 0, Qt::CaseInsensitive);
            QCOMPARE(index.position(szTag), iExpected);
        }
    }

    void valueOutlivesTheRecord()
    {
        QString stValue;
        {
            QString stRecord = QStringLiteral("<CALL:5>DL1AB <EOR>");
            // The temporary index ends with this statement and the record with the block, so the
            // comparison runs with both gone.
            stValue = AdifTagIndex(stRecord).value("CALL");
            stRecord.fill(QLatin1Char('x'));
        }
        QCOMPARE(stValue, QStringLiteral("DL1AB"));
    }

    void sqlTimeTextAsQtWritesIt_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("utc") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 7), Qt::UTC);
        QTest::newRow("midnight") << QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("year 5") << QDateTime(QDate(5, 6, 7), QTime(8, 9, 10, 11), Qt::UTC);
        QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3), Qt::UTC);
        QTest::newRow("before year 1") << QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC);
        QTest::newRow("local") << QDateTime(QDate(2024, 7, 1), QTime(12, 30, 15, 250), Qt::LocalTime);
        // The text is in UTC: 12:30 at one hour ahead must come out as 11:30.
        QTest::newRow("offset") << QDateTime(QDate(2024, 7, 1), QTime(12, 30), Qt::OffsetFromUTC, 3600);
        QTest::newRow("zone") << QDateTime(QDate(2024, 1, 1), QTime(0, 30),
                                           QTimeZone(QByteArrayLiteral("America/New_York")));
        QTest::newRow("invalid") << QDateTime();
    }
    void sqlTimeTextAsQtWritesIt()
    {
        QFETCH(QDateTime, time);
        const QString stQt = time.isValid()
                                 ? time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')
                                 : QString();
        QCOMPARE(QsoData::sqlTimeText(time), stQt);
        QCOMPARE(QsoData::sqlTimeText(time).isNull(), stQt.isNull());
    }
};

QTEST_GUILESS_MAIN(TestAdifTagIndex)
#include "tst_adiftagindex.moc"

// The QSO record in ADIF and the log import: record reader, batches,
// duplicates, failed batches, report files, and an import killed mid-way.

#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logtesthelpers.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/filledlogbook.h"

#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <csignal>

using namespace logtest;

namespace {

// Builds one ADIF field with the length taken from the value itself: field("CALL", "DL1A") gives
// <CALL:4>DL1A. The length is QString::size(), so it counts UTF-16 units, not UTF-8 bytes. The
// value goes in with the last arg(), so a percent sign in it is not taken for a placeholder.
QString field(const char *szTag, const QString &stValue)
{
    return QStringLiteral("<%1:%2>%3").arg(QLatin1String(szTag)).arg(stValue.size()).arg(stValue);
}

// Builds a complete record on one line, with frequency and mode fixed at 14.025 and CW. stTime
// goes in as given, so callers pass hhmm or hhmmss. stExtra lands before the end mark. Tests cut
// off or replace the exact text "<EOR>\n" to get unclosed or lower-case records, so a change of
// that ending must be carried over to them.
QString record(const QString &stCall, const QString &stDate, const QString &stTime, const QString &stExtra = QString())
{
    return field("CALL", stCall) + field("QSO_DATE", stDate) + field("TIME_ON", stTime)
           + field("FREQ", QStringLiteral("14.025")) + field("MODE", QStringLiteral("CW")) + stExtra
           + QStringLiteral("<EOR>\n");
}

// Replaces any earlier content and writes UTF-8. The file is not opened in text mode, so the CRLF
// line ends some tests rely on reach the disk unchanged. An empty text counts as written; just a
// failed open or write gives false.
bool writeFile(const QString &stPath, const QString &stText)
{
    QFile f(stPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(stText.toUtf8()) >= 0;
}

// A file that cannot be opened reads as "<missing>", so a comparison with an empty string passes
// only if the file exists and is empty. The report file checks depend on that difference.
QString readFile(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Free text, a version field and the end-of-header mark. Tests put their records directly behind
// it, and on its own it serves as a file with no records.
const char kHeader[] = "exported by a test\n<ADIF_VER:5>3.1.2\n<EOH>\n";

// Every row of the log in the order written, every column, as text.
QStringList logRows()
{
    QStringList l;
    // recId gives the order of insertion. Without the ORDER BY, two logs with the same content
    // could come out in different orders and the row by row comparison would mean nothing.
    QSqlQuery q(QStringLiteral("SELECT * FROM tbl_logQSO ORDER BY recId"));
    while (q.next()) {
        QStringList lRow;
        // NULL gets a text of its own, so a column left NULL in one run and stored as an empty
        // string in the other shows up as a difference.
        for (int c = 0; c < q.record().count(); ++c)
            lRow << (q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
        l << lRow.join(QLatin1Char('|'));
    }
    return l;
}

// A file as other loggers write them, for the threaded parse: real
// entities, CRLF line ends, two records on one line, a record longer than
// the reader's 16 KiB blocks, records the parser rejects, the same QSO again
// in the same batch, in a later batch and as already logged (DL1OLD at
// 2024-02-01 10:00), and a last record the file ends in before its end
// mark.
QString threadedImportFile()
{
    QString st = QStringLiteral("another logger\r\n<adif_ver:5>3.1.4\r\n<eoh>\r\n");
    const QDateTime dt0 = QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC);
    // The tag names differ in case on purpose. Every record made here ends in exactly "\r\n",
    // which the chop(2) further down relies on.
    const auto qso = [](const QString &stCall, const QDateTime &dt, const QString &stExtra = QString()) {
        return field("call", stCall) + field("QSO_DATE", dt.toString(QStringLiteral("yyyyMMdd")))
               + field("Time_On", dt.toString(QStringLiteral("hhmmss"))) + field("FREQ", QStringLiteral("14.074"))
               + field("MODE", QStringLiteral("FT8")) + stExtra + QStringLiteral("<EOR>\r\n");
    };
    // The records lie 61 seconds apart, so minutes and seconds both change from one to the next.
    // The last one, 1499 * 61 = 91439 seconds on, falls at 01:23:59 of the next day, so the file
    // also crosses midnight.
    for (int i = 0; i < 1500; ++i) {
        const QDateTime dt = dt0.addSecs(i * 61);
        QString stCall = kovatest::fixtureCall(i);
        // Every fifth call is in lower case, so the import has to bring it to the stored form on
        // each parsing thread.
        if (i % 5 == 0)
            stCall = stCall.toLower();
        QString stExtra = field("NAME", QStringLiteral("Op %1").arg(i));
        // Every seventh record brings its own country fields; the others come without them.
        if (i % 7 == 0)
            stExtra += field("COUNTRY", QStringLiteral("Somewhere")) + field("DXCC", QStringLiteral("230"))
                       + field("CQZ", QStringLiteral("14"));
        // One value of 40000 characters, so the record cannot fit into one or even two of the
        // reader's blocks.
        if (i == 777)
            stExtra += field("COMMENT", QString(40000, QLatin1Char('x')));
        // Hits i = 13, 110, ... 1468, which makes 16 records without a time. The threaded test
        // counts on that number.
        if (i % 97 == 13)
            st += field("CALL", QStringLiteral("BAD%1").arg(i)) + field("QSO_DATE", QStringLiteral("20240201"))
                  + QStringLiteral("<EOR>\r\n"); // no time
        // Hits i = 50, 151, ... 1464, which makes 15 records. The replacement changes the length
        // along with the value, so the record is still well formed and is turned down for its mode
        // alone.
        if (i % 101 == 50)
            st += qso(QStringLiteral("DL%1Q").arg(i), dt, field("NAME", QStringLiteral("bad mode")))
                      .replace(QStringLiteral("<MODE:3>FT8"), QStringLiteral("<MODE:6>NOSUCH"));
        st += qso(stCall, dt, stExtra);
        // Hits i = 3, 53, ... 1453, which makes 30 duplicates, each directly behind its original.
        if (i % 50 == 3) {
            // The same QSO again in the same batch, on the same line.
            st.chop(2);
            st += qso(stCall.toUpper(), dt, field("NAME", "again"));
        }
        // Hits i = 522, 733, 944, 1155 and 1366. Each repeats the record 300 places earlier, so
        // with the batch size of 50 that the threaded test sets, the original was written several
        // batches before. The lower bound leaves out 100, where i - 300 would be negative, and
        // 311.
        if (i % 211 == 100 && i >= 400) // a QSO of a batch written before
            st += qso(kovatest::fixtureCall(i - 300), dt0.addSecs((i - 300) * 61), field("NAME", "later"));
    }
    // 36000 seconds after midnight is 10:00, the time at which the threaded test logs DL1OLD
    // before it imports.
    st += qso(QStringLiteral("DL1OLD"), dt0.addSecs(36000), field("NAME", "newer"));
    // No end mark and no time. This has to stay the last thing in the file, as records added
    // behind it would run into it.
    st += field("CALL", QStringLiteral("DL9END")) + field("QSO_DATE", QStringLiteral("20240301"));
    return st;
}

} // namespace

// Runs the record reader, the writer and whole imports against one temporary log shared by all
// tests. The log is made once and reset before each test function and each of its data rows, so no
// test may count on rows another one left. Most import tests write an input file into the log's
// directory, import it with a fresh CHamLog and then compare the stored rows, the counts, the
// summary shown to the user and the report files.
class TestAdifImport : public QObject
{
    Q_OBJECT

private:
    // Owned by the class from initTestCase() to cleanupTestCase(). path() dereferences it, so
    // path() can be used just between those two.
    TempLog *m_pLog = nullptr;
    QString path(const char *sz) { return m_pLog->dir.filePath(QLatin1String(sz)); }

private slots:
    void initTestCase()
    {
        quietLogbookLog();
        m_pLog = new TempLog;
    }
    void cleanupTestCase() { delete m_pLog; }
    // Qt Test calls this before every data row too. If the reset fails, the test function is
    // skipped for that row instead of running on old rows.
    void init() { QVERIFY(m_pLog->reset()); }

    // Each row gives the fields of a record without the end mark, whether the record must be
    // accepted, and one property with the value it must have afterwards. Rejected rows check a
    // property as well, which shows how far the parse had got.
    void readRecord_data()
    {
        QTest::addColumn<QString>("adif");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        const QString base = field("CALL", QStringLiteral("dl1abc")) + field("QSO_DATE", QStringLiteral("20240101"))
                             + field("MODE", QStringLiteral("CW")) + field("FREQ", QStringLiteral("14.025"));
        // TIME_OFF lies before TIME_ON and no end date is given, so the end is taken to be on the
        // next day: 23:50 on 1 January to 00:10 on 2 January.
        QTest::newRow("across midnight") << base + field("TIME_ON", "2350") + field("TIME_OFF", "0010") << true
                                         << "dtEndTime" << QVariant(utc("2024-01-02T00:10:00"));
        // Without TIME_ON the start is taken from TIME_OFF, here with seconds.
        QTest::newRow("only TIME_OFF") << base + field("TIME_OFF", "101112") << true << "dtStartTime"
                                       << QVariant(utc("2024-01-01T10:11:12"));
        // Rejected for want of a time, yet the call is already set and in upper case. A caller can
        // therefore not tell a usable record by its call and has to look at the result.
        QTest::newRow("no time") << base << false << "stCall" << QVariant(QStringLiteral("DL1ABC"));
        const QString noDate =
            field("CALL", "DL1ABC") + field("MODE", "CW") + field("FREQ", "14.025") + field("TIME_ON", "1000");
        // A date of six digits has a year without its century. The three rows pin 24 to 2024, 50
        // to 2050 and 99 to 1999, so the change of century lies somewhere above 50.
        QTest::newRow("yyMMdd 24") << noDate + field("QSO_DATE", "240315") << true << "dtStartTime"
                                   << QVariant(utc("2024-03-15T10:00:00"));
        QTest::newRow("yyMMdd 99") << noDate + field("QSO_DATE", "991231") << true << "dtStartTime"
                                   << QVariant(utc("1999-12-31T10:00:00"));
        QTest::newRow("yyMMdd 50") << noDate + field("QSO_DATE", "500101") << true << "dtStartTime"
                                   << QVariant(utc("2050-01-01T10:00:00"));
        const QString noFreq =
            field("CALL", "DL1ABC") + field("MODE", "CW") + field("QSO_DATE", "20240101") + field("TIME_ON", "1000");
        // ADIF gives MHz and the record holds Hz: 14.07412 becomes 14074120, with no digit lost to
        // rounding. With no FREQ_RX in the record, the receive frequency follows FREQ.
        QTest::newRow("FREQ 14.07412") << noFreq + field("FREQ", "14.07412") << true << "uiFqRx" << QVariant(14074120u);
        // Without FREQ the band name has to supply a frequency; 20m gives 14070000 Hz.
        QTest::newRow("BAND only") << noFreq + field("BAND", "20m") << true << "uiFqTx" << QVariant(14070000u);
        // A FREQ_RX of 0 counts as not given, so the receive frequency is 7010000 Hz as in FREQ.
        QTest::newRow("FREQ_RX 0") << noFreq + field("FREQ", "7.01") + field("FREQ_RX", "0") << true << "uiFqRx"
                                   << QVariant(7010000u);
        // An unknown band leaves the record without a frequency. MODE holds CW here, yet stMode
        // must still be empty, so the record is given up before its mode is stored.
        QTest::newRow("no frequency") << noFreq + field("BAND", "99m") << false << "stMode" << QVariant(QString());
        const QString noMode =
            field("CALL", "DL1ABC") + field("FREQ", "14.07") + field("QSO_DATE", "20240101") + field("TIME_ON", "1000");
        // BPSK31 is stored under the name PSK31, so both spellings of the mode end up the same in
        // the log.
        QTest::newRow("BPSK31") << noMode + field("MODE", "BPSK31") << true << "stMode"
                                << QVariant(QStringLiteral("PSK31"));
        // The submode wins over the more general MODE, and its case does not matter.
        QTest::newRow("PSK + PSK31") << noMode + field("MODE", "PSK") + field("SUBMODE", "psk31") << true << "stMode"
                                     << QVariant(QStringLiteral("PSK31"));
        QTest::newRow("unknown mode") << noMode + field("MODE", "NOSUCHMODE") << false << "stMode"
                                      << QVariant(QString());
        const QString ok = base + field("TIME_ON", "1000");
        // CNTY may hold state and county in one value. "MA,MIDDLESEX" gives the state MA and the
        // county MIDDLESEX; with nothing before the comma there is no state to split off, and the
        // value is kept whole, comma included.
        QTest::newRow("CNTY with state") << ok + field("CNTY", "MA,MIDDLESEX") << true << "stState"
                                         << QVariant(QStringLiteral("MA"));
        QTest::newRow("CNTY county part")
            << ok + field("CNTY", "ma,MIDDLESEX") << true << "stCnty" << QVariant(QStringLiteral("MIDDLESEX"));
        QTest::newRow("CNTY leading comma")
            << ok + field("CNTY", ",MIDDLESEX") << true << "stCnty" << QVariant(QStringLiteral(",MIDDLESEX"));
        // A card marked as received without a date gets today's date.
        QTest::newRow("QSL_RCVD y") << ok + field("QSL_RCVD", "y") << true << "dateQslRcvd"
                                    << QVariant(QDate::currentDate());
        // With APP_LoTW_RXQSL in the record, neither QSL_RCVD nor QSLRDATE may set dateQslRcvd.
        // The expected value is an invalid date, which readRecord() checks in its own way.
        QTest::newRow("LoTW report") << ok + field("APP_LoTW_RXQSL", "2024-02-01 12:00:00")
                                            + field("QSLRDATE", "20240105") + field("QSL_RCVD", "Y")
                                     << true << "dateQslRcvd" << QVariant(QDate());
        QTest::newRow("lower-case tag") << QString(ok).replace(QStringLiteral("<CALL:"), QStringLiteral("<call:"))
                                        << true << "stCall" << QVariant(QStringLiteral("DL1ABC"));
        // The declared length decides, not the text that follows: with 0 the value is empty and
        // "Hans" is passed over. A length that is no number has the same effect, and the record
        // stays valid in both cases.
        QTest::newRow("length 0") << ok + QStringLiteral("<NAME:0>Hans") << true << "stName" << QVariant(QString());
        QTest::newRow("length not a number")
            << ok + QStringLiteral("<NAME:x>Hans") << true << "stName" << QVariant(QString());
        // The length of 6 covers the line ends, so they belong to the value and must come back
        // exactly as they were.
        QTest::newRow("line ends in value") << ok + field("COMMENT", QStringLiteral("a\r\nb\nc")) << true << "stInfo"
                                            << QVariant(QStringLiteral("a\r\nb\nc"));
    }
    void readRecord()
    {
        QFETCH(QString, adif);
        QFETCH(bool, ok);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QsoData q;
        // The end mark is added here, so the data rows hold nothing but fields.
        QCOMPARE(q.fromAdif(adif + QStringLiteral("<EOR>")), ok);
        // The result and the StateComplete flag have to agree, as some callers see just the record
        // and go by its flag.
        QCOMPARE(bool(q.stateFlags & QsoData::StateComplete), ok);
        QVariant got = q.property(qPrintable(property));
        // An expected date that is invalid stands for "not set". It is checked by validity, so it
        // does not matter which kind of empty value the property returns.
        if (value.userType() == QMetaType::QDate && !value.toDate().isValid())
            QVERIFY(!got.toDate().isValid());
        else
            QCOMPARE(got, value);
    }

    // The expected text runs past the mode where that matters: for RTTY it includes the start of
    // the next field, which proves that no SUBMODE is written in between.
    void writeRecord_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("modeField");
        QTest::newRow("PSK31") << "PSK31"
                               << "<MODE:3>PSK<SUBMODE:5>PSK31";
        QTest::newRow("RTTY") << "RTTY"
                              << "<MODE:4>RTTY<RST_RCVD";
        QTest::newRow("FSK441") << "FSK441"
                                << "<MODE:3>PSK<SUBMODE:6>FSK441";
        QTest::newRow("BPSK63") << "BPSK63"
                                << "<MODE:3>PSK<SUBMODE:5>PSK63";
    }
    void writeRecord()
    {
        QFETCH(QString, mode);
        QFETCH(QString, modeField);
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"), mode, 14074000);
        // The flag says a card was sent but there is no date. The checks below want QSL_SENT as N
        // and no QSLSDATE, so the flag alone is not enough for the export to report a card.
        q.qslFlags = QsoData::QslSentPaper; // date null
        // Nine UTF-16 units: six letters, a space and two units for the last sign, which lies
        // outside the basic plane. Counted in characters it would be 8 and in UTF-8 bytes 12, so
        // the expected length tells the three apart.
        q.stName = QStringLiteral("Jürgen 𝄞");
        const QString st = q.toAdif();
        QVERIFY2(st.contains(modeField), qPrintable(st));
        // 14074000 Hz is written as 14.074 without trailing zeros. The "<" at the end of the
        // expected text makes sure nothing follows the six characters.
        QVERIFY(st.contains(QStringLiteral("<FREQ:6>14.074<")));
        QVERIFY(!st.contains(QStringLiteral("FREQ_RX")));
        QVERIFY(st.contains(QStringLiteral("<QSL_SENT:1>N")));
        QVERIFY(!st.contains(QStringLiteral("QSLSDATE")));
        QVERIFY(st.contains(QStringLiteral("<NAME:9>Jürgen 𝄞"))); // UTF-16 units
        QVERIFY(st.endsWith(QStringLiteral("<EOR>\n")));
    }

    // Each row gives an input file and the mode, then what must come out: rows in the log,
    // batches, the exact summary and the exact content of the file of rejected records.
    void importSummaries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("batches");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("bad");
        // The summary ends with this text when there is a rejected record. The path has to be
        // built just as the import builds it, since the whole text is compared.
        const QString stSeeBad = QStringLiteral("\r\n\nSee %1 for details")
                                     .arg(QFileInfo(userDataDir() + QStringLiteral("/bad_qso.adi")).absoluteFilePath());
        // One record more than a batch of 300 holds, so the import has to write a second batch for
        // the single record left over. The start times are one second apart and the calls differ,
        // so none is a duplicate.
        QString st301 = QLatin1String(kHeader);
        for (int i = 0; i < 301; ++i)
            st301 += record(QStringLiteral("DL%1X").arg(i), QStringLiteral("20240101"),
                            QTime(0, 0).addSecs(i).toString(QStringLiteral("hhmmss")));
        QTest::newRow("300 + 1") << st301 << false << 301 << 2
                                 << "Total: 301 QSO's\r\nAdded into LOG: 301\r\nBad QSO: 0\r\nExist QSO: 0"
                                 << QString();
        // A file without records is still a finished import: no batch is written, but the summary
        // appears.
        QTest::newRow("header only") << QString::fromLatin1(kHeader) << false << 0 << 0
                                     << "Total: 0 QSO's\r\nAdded into LOG: 0\r\nBad QSO: 0\r\nExist QSO: 0"
                                     << QString();
        // Two on one line, lower-case end mark, an unclosed last record: the
        // last one is reported as rejected, so the counts add up to the
        // records of the file.
        const QString stUnclosed = field("CALL", "DL1C") + field("QSO_DATE", "20240101");
        // trimmed() takes the line end off the first record, which puts the second one on the same
        // line.
        const QString stMixed =
            QLatin1String(kHeader) + record("DL1A", "20240101", "1000").trimmed()
            + record("DL1B", "20240101", "1000").replace(QStringLiteral("<EOR>"), QStringLiteral("<eor>")) + stUnclosed;
        QTest::newRow("mixed") << stMixed << false << 2 << 1
                               << "Total: 3 QSO's\r\nAdded into LOG: 2\r\nBad QSO: 1\r\nExist QSO: 0" + stSeeBad
                               << stUnclosed + QLatin1Char('\n');
        // A last record that would parse is not stored either: the file may
        // have been cut between two of its fields.
        const QString stWhole = record("DL1E", "20240101", "1100").remove(QStringLiteral("<EOR>\n"));
        // Run in replace mode, whose summary has a line for replaced QSOs in place of the one for
        // existing ones. The blank lines after the cut record do not reach the report; it holds
        // the fields and one line end.
        QTest::newRow("unclosed, parsable")
            << QLatin1String(kHeader) + record("DL1D", "20240101", "1000") + stWhole + QStringLiteral("\n\n") << true
            << 1 << 1 << "Total: 2 QSO's\r\nAdded into LOG: 1\r\nReplaced QSO: 0\r\nBad QSO: 1" + stSeeBad
            << stWhole + QLatin1Char('\n');
        // Text after the last end mark that holds no field is no record.
        QTest::newRow("trailing text") << QLatin1String(kHeader) + record("DL1F", "20240101", "1000")
                                              + QStringLiteral("\n-- end of log --\n\x1a")
                                       << false << 1 << 1
                                       << "Total: 1 QSO's\r\nAdded into LOG: 1\r\nBad QSO: 0\r\nExist QSO: 0"
                                       << QString();
    }
    void importSummaries()
    {
        QFETCH(QString, file);
        QFETCH(bool, replace);
        QFETCH(int, rows);
        QFETCH(int, batches);
        QFETCH(QString, summary);
        QFETCH(QString, bad);
        // Collects the messages the import would show to a user. It is not handed to the CHamLog;
        // having it in scope is enough, so it has to be made before the import starts.
        ScriptedUserPrompt prompt;
        QVERIFY(writeFile(path("in.adi"), file));
        CHamLog ham;
        // The result is true for a file with rejected records or with none at all; it tells that
        // the import ran, not that everything was stored.
        QVERIFY(ham.importAdif(path("in.adi"), replace));
        QCOMPARE(rowCount(), rows);
        QCOMPARE(ham.lastImport().iBatches, batches);
        QCOMPARE(prompt.m_lEntries.size(), 1);
        QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("Import completed"));
        QCOMPARE(prompt.m_lEntries.first().stText, summary);
        // Both report files have to exist after every import, even with nothing to report, since a
        // file that is not there would read as "<missing>".
        QCOMPARE(readFile(userDataDir() + QStringLiteral("/bad_qso.adi")), bad);
        QCOMPARE(readFile(userDataDir() + QStringLiteral("/exists_qso.adi")), QString());
    }

    void readerReturnsAnUnclosedLastRecordOnce()
    {
        // As the log views' background reader uses it: a fresh record per
        // call, the valid ones kept.
        QString stInput = record("DL1A", "20240101", "1000") + QStringLiteral("\n")
                          + record("DL1B", "20240101", "1100").remove(QStringLiteral("<EOR>\n"));
        QTextStream in(&stInput);
        CHamLog ham;
        QString stBad;
        QTextStream bad(&stBad);
        // Rejected records go to this stream. It is set by hand because the reader is called
        // directly here and not through importAdif().
        ham.m_pBadStream = &bad;
        bool bAtEnd = false;
        QStringList lValid;
        QStringList lRejected;
        // Three calls are expected: the valid record, the unclosed one and the end. The limit of
        // five turns a reader that keeps returning the last record into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 5 && !bAtEnd; ++i) {
            QsoData q;
            const QString stRecord = ham.readAdifRecord(in, &q, &bAtEnd);
            // The end is reported by a call of its own with no text, so the last record and the
            // end do not arrive together.
            if (bAtEnd)
                QVERIFY(stRecord.isEmpty());
            else
                (q.stateFlags & QsoData::StateComplete ? lValid : lRejected).append(q.stCall);
        }
        // The stream is declared after ham and so is destroyed before it; the pointer is taken
        // back while it is still valid.
        ham.m_pBadStream = nullptr;
        QVERIFY(bAtEnd);
        QCOMPARE(lValid, QStringList {QStringLiteral("DL1A")});
        QCOMPARE(lRejected, QStringList {QStringLiteral("DL1B")}); // read, but not valid
        bad.flush();
        // Removing just the mark leaves the line feed, so the expected report is the fields as
        // read and one line end. A second copy here would mean the record had been returned twice.
        QCOMPARE(stBad, record("DL1B", "20240101", "1100").remove(QStringLiteral("<EOR>")));
        // Nothing of the unclosed record may stay behind in the buffer, or a later call would
        // return it again.
        QVERIFY(ham.m_stAdifBuffer.isEmpty());
    }

    void skipModeImportsNewAndCatchesDuplicates()
    {
        ScriptedUserPrompt prompt;
        CLogDb log;
        // Logged in SSB while the file has CW for the same call and time. It must still be found
        // as a duplicate, so the mode does not set two QSOs apart.
        QVERIFY(log.insertQso(makeQso(QStringLiteral("DL1OLD"), utc("2024-01-01T10:00:00"), QStringLiteral("SSB"))));
        const QString stOld = record("DL1OLD", "20240101", "100000");
        const QString stNew = record("DL1NEW", "20240101", "110000");
        const QString stBad = field("CALL", "DL1BAD") + QStringLiteral("<EOR>\n");
        // Four records for three outcomes: one already logged, one new, the same new one again
        // within the batch, and one with nothing but a call. This gives Added 1, Exist 2 and Bad
        // 1.
        QVERIFY(writeFile(path("in.adi"), QLatin1String(kHeader) + stOld + stNew + stNew + stBad));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("in.adi"), false));
        QCOMPARE(rowCount(), 2); // the old one and one copy of the new one
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE stCall='DL1NEW'")), 1);
        const QString stExists = QFileInfo(userDataDir() + QStringLiteral("/exists_qso.adi")).absoluteFilePath();
        const QString stBadFile = QFileInfo(userDataDir() + QStringLiteral("/bad_qso.adi")).absoluteFilePath();
        // With both reports in use, the file of existing QSOs is named before the one of rejected
        // records.
        QCOMPARE(prompt.m_lEntries.first().stText,
                 QStringLiteral("Total: 4 QSO's\r\nAdded into LOG: 1\r\nBad QSO: 1\r\nExist QSO: 2"
                                "\r\n\nSee %1 for details\r\n\nSee %2 for details")
                     .arg(stExists, stBadFile));
        QCOMPARE(readFile(stBadFile), stBad.trimmed() + QLatin1Char('\n'));
        // The copy found in the log and the copy found within the batch both go into the report.
        QCOMPARE(readFile(stExists).count(QStringLiteral("<EOR>")), 2);
    }

    void replaceModeDeletesAndInsertsTogether()
    {
        ScriptedUserPrompt prompt;
        CLogDb log;
        QsoData old = makeQso(QStringLiteral("DL1OLD"), utc("2024-01-01T10:00:00"));
        // The name is the one thing that tells the old row from its replacement, as call and time
        // are the same.
        old.stName = QStringLiteral("old");
        QVERIFY(log.insertQso(old));
        QVERIFY(writeFile(path("in.adi"), QLatin1String(kHeader)
                                              + record("DL1OLD", "20240101", "100000", field("NAME", "new"))
                                              + record("DL1N", "20240101", "120000")));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("in.adi"), true));
        QCOMPARE(rowCount(), 2);
        QCOMPARE(text(QStringLiteral("SELECT stName FROM tbl_logQSO WHERE stCall='DL1OLD'")), QStringLiteral("new"));
        // A replacement counts under both headings: two records were added, and one of them took
        // the place of an old row.
        QCOMPARE(prompt.m_lEntries.first().stText,
                 QStringLiteral("Total: 2 QSO's\r\nAdded into LOG: 2\r\nReplaced QSO: 1\r\nBad QSO: 0"));

        // A failing batch in replace mode loses nothing: the row it would
        // have replaced is still there.
        QVERIFY(addFailTrigger());
        QVERIFY(writeFile(path("in2.adi"), QLatin1String(kHeader)
                                               + record("DL1OLD", "20240101", "100000", field("NAME", "newer"))
                                               + record("FAIL01", "20240101", "130000")));
        CHamLog ham2;
        // A batch that fails does not make the import as a whole return false; the loss shows in
        // the counts and the summary.
        QVERIFY(ham2.importAdif(path("in2.adi"), true));
        QCOMPARE(rowCount(), 2);
        QCOMPARE(text(QStringLiteral("SELECT stName FROM tbl_logQSO WHERE stCall='DL1OLD'")), QStringLiteral("new"));
        // Both records count as failed though just FAIL01 was refused, because they share a batch
        // and go back together. The replaced count in the summary stays at 1, as the duplicate had
        // been found.
        QCOMPARE(ham2.lastImport().iFailed, 2);
        QCOMPARE(ham2.lastImport().iAdded, 0);
        QCOMPARE(prompt.m_lEntries.last().stText,
                 QStringLiteral("Total: 2 QSO's\r\nAdded into LOG: 0\r\nReplaced QSO: 1\r\nBad QSO: 0"
                                "\r\nFailed QSO: 2 (not stored, batch rolled back)"));
    }

    // Batches share one transaction until the event loop runs; a batch that
    // fails among them costs its own rows only, in both modes: the ones
    // before and after it are stored, and in replace mode the rows the
    // failed batch would have replaced stay.
    void failingBatchAmongOthersLosesOnlyItself_data()
    {
        QTest::addColumn<bool>("bReplace");
        QTest::newRow("skip") << false;
        QTest::newRow("replace") << true;
    }
    void failingBatchAmongOthersLosesOnlyItself()
    {
        QFETCH(bool, bReplace);
        ScriptedUserPrompt prompt;
        CLogDb log;
        // Already logged: record 10 (first batch) and record 450 (third).
        for (int i : {10, 450}) {
            QsoData old = makeQso(QStringLiteral("DL%1X").arg(i), utc("2024-01-01T00:00:00").addSecs(i * 60));
            old.stName = QStringLiteral("old");
            QVERIFY(log.insertQso(old));
        }
        QVERIFY(addFailTrigger());
        QString stFile = QLatin1String(kHeader);
        for (int i = 0; i < 1000; ++i) {
            const QDateTime dt = utc("2024-01-01T00:00:00").addSecs(i * 60);
            stFile += record(i == 400 ? QStringLiteral("FAIL01") : QStringLiteral("DL%1X").arg(i),
                             dt.toString(QStringLiteral("yyyyMMdd")), dt.toString(QStringLiteral("hhmmss")),
                             field("NAME", QStringLiteral("new")));
        }
        QVERIFY(writeFile(path("batches.adi"), stFile));
        CHamLog ham;
        // In skip mode the duplicates do not fill a batch: the first takes records 0 to 300
        // without record 10, the second 301 to 601 without record 450. In replace mode the second
        // is 300 to 599. FAIL01 is in the second batch either way.
        QVERIFY(ham.importAdif(path("batches.adi"), bReplace));
        // Batches of 300 taken records; the second holds FAIL01 (record
        // 400) and, in replace mode, the replacement of record 450.
        QCOMPARE(ham.lastImport().iFailed, 300);
        // Skip mode takes 998 records and stores 698; replace mode takes 1000 and stores 700.
        QCOMPARE(ham.lastImport().iAdded, (bReplace ? 1000 : 998) - 300);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE stCall='FAIL01'")), 0);
        // group_concat joins the names of all matching rows, so a leftover next to its replacement
        // would show as two names. One query thus checks both the content and that there is a
        // single row.
        QCOMPARE(text(QStringLiteral("SELECT group_concat(stName) FROM tbl_logQSO WHERE stCall='DL10X'")),
                 bReplace ? QStringLiteral("new") : QStringLiteral("old"));
        QCOMPARE(text(QStringLiteral("SELECT group_concat(stName) FROM tbl_logQSO WHERE stCall='DL450X'")),
                 QStringLiteral("old"));
        // Two rows were there before. Replace mode removes the old DL10X, giving 2 + 700 - 1 =
        // 701; skip mode gives 2 + 698 = 700.
        QCOMPARE(rowCount(), 2 + ham.lastImport().iAdded - (bReplace ? 1 : 0));
        // The last record of the file is stored, so the import went on after the failed batch.
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM tbl_logQSO WHERE stCall='DL999X'")), 1);
    }

    void olderEditionLog()
    {
        ScriptedUserPrompt prompt;
        const QString stLine = QStringLiteral("DL0KOV;DL1ABC;20240102030405;90;;;7074000;7074000;DL;CW;599;579;;;Hans;"
                                              "Berlin;;;;;;;;;;");
        // The same line twice below a line of column names. The column names are read as a record
        // and rejected, which gives Total 3 with one added, one bad and one existing.
        QVERIFY(writeFile(path("old.log"), QStringLiteral("MyCall;Call;Start\n") + stLine + QLatin1Char('\n') + stLine
                                               + QLatin1Char('\n')));
        CHamLog ham;
        QVERIFY(ham.importCsv(path("old.log")));
        QCOMPARE(rowCount(), 1);
        QCOMPARE(readFile(userDataDir() + QStringLiteral("/bad_qso.log")), QStringLiteral("MyCall;Call;Start\n"));
        QVERIFY(prompt.m_lEntries.first().stText.startsWith(
            QStringLiteral("Total: 3 QSO's\r\nAdded into LOG: 1\r\nBad QSO: 1\r\nExist QSO: 1\r\n\nSee ")));
        // One QSO was found to exist, but this kind of import names no report file for it, so the
        // summary must not point to one.
        QVERIFY(!prompt.m_lEntries.first().stText.contains(QStringLiteral("exists_qso")));
        // An input file that cannot be opened is a failure of the call itself.
        QVERIFY(!ham.importCsv(path("missing.log")));
    }

    void eventsDuringAnImportFindNoOpenTransaction()
    {
        // Enough records that the import lets the event loop run many times.
        const int nRecords = 20000;
        QString st = QLatin1String(kHeader);
        for (int i = 0; i < nRecords; ++i)
            st += record(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("20240102"),
                         QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("hhmmss")));
        QVERIFY(writeFile(path("events.adi"), st));
        int nTicks = 0;
        int nRefused = 0;
        // An interval of 0 makes the timer fire whenever the event loop runs. The import and the
        // callback share one thread, so the counters need no lock.
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&]() {
            // What a settings write in the event loop does on the connection.
            QSqlDatabase db = QSqlDatabase::database();
            // SQLite does not nest transactions, so this fails if the import left its own one open
            // when it let the event loop run.
            if (db.transaction())
                db.commit();
            else
                ++nRefused;
            ++nTicks;
        });
        timer.start(0);
        CHamLog ham;
        QVERIFY(ham.importAdif(path("events.adi"), false));
        timer.stop();
        QCOMPARE(ham.lastImport().iAdded, nRecords);
        // Without a single tick the count of refusals would be 0 as well and prove nothing.
        QVERIFY2(nTicks > 0, "the event loop never ran during the import");
        QCOMPARE(nRefused, 0);
        QCOMPARE(rowCount(), nRecords);
    }

    // QSOs logged while the import gives the event loop its turns, on its
    // own connection and on another one, that the file holds a little
    // further on (records already read and looked up ahead): they count as
    // already in the log, as any QSO logged before the import, and none is
    // stored twice.
    void qsosLoggedDuringAnImportAreFound()
    {
        const int nRecords = 30000;
        const QDateTime dt0 = utc("2024-01-04T00:00:00");
        QString st = QLatin1String(kHeader);
        for (int i = 0; i < nRecords; ++i) {
            const QDateTime dt = dt0.addSecs(i);
            st += record(QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')), dt.toString(QStringLiteral("yyyyMMdd")),
                         dt.toString(QStringLiteral("hhmmss")));
        }
        QVERIFY(writeFile(path("during.adi"), st));
        {
            // A second connection to the same database file, as another program would have. The
            // handle lives in a block of its own, so none is left in this function when the
            // connection is removed.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_pLog->stPath);
            QVERIFY(other.open());
        }
        QList<int> lLogged;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&]() {
            if (lLogged.size() >= 6)
                return;
            // A record some way ahead of the last committed one.
            const int i = qMin(rowCount() + 200 + 50 * lLogged.size(), nRecords - 1);
            // The row count does not fall and the distance grows, so the index rises until it
            // reaches the last record. There it would repeat, and the test itself would log the
            // same QSO twice.
            if (!lLogged.isEmpty() && i <= lLogged.last())
                return;
            const QsoData q = makeQso(QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')), dt0.addSecs(i));
            // Takes turns between the import's own connection and the other one, since the import
            // has to notice rows from both.
            if (lLogged.size() % 2 == 0) {
                QVERIFY(CLogDb().insertQso(q));
            } else {
                QSqlQuery ins(QSqlDatabase::database(QStringLiteral("other")));
                // Call, start time and mode are enough for the import to recognise the QSO. The
                // time must be in the text form the log stores, or the lookup would not match.
                QVERIFY(ins.exec(
                    QStringLiteral("INSERT INTO tbl_logQSO (stCall, startTime, stMode) VALUES ('%1', '%2', 'CW')")
                        .arg(q.stCall, QsoData::sqlTimeText(q.startTime(false)))));
            }
            lLogged << i;
        });
        timer.start(0);
        ScriptedUserPrompt prompt;
        CHamLog ham;
        QVERIFY(ham.importAdif(path("during.adi"), false));
        timer.stop();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // At least two, so that both connections had their turn.
        QVERIFY2(lLogged.size() >= 2, qPrintable(QString::number(lLogged.size())));
        QCOMPARE(ham.lastImport().iExisting, lLogged.size());
        QCOMPARE(ham.lastImport().iAdded, nRecords - lLogged.size());
        // Logged and imported QSOs together make up the file exactly: each record is in the log by
        // one way or the other.
        QCOMPARE(rowCount(), nRecords);
        QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM (SELECT stCall FROM tbl_logQSO GROUP BY stCall "
                                       "HAVING count(*) > 1)")),
                 0);
    }

    void copyTakenDuringAnImportIsWhole()
    {
        // What an operator's backup program copies while the import runs
        // (whenever the event loop runs): the file alone, and the file with
        // the write-ahead log beside it.
        const int nRecords = 20000;
        QString st = QLatin1String(kHeader);
        for (int i = 0; i < nRecords; ++i)
            st += record(QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("20240103"),
                         QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("hhmmss")));
        QVERIFY(writeFile(path("copy.adi"), st));
        const QString stDb = m_pLog->stPath;
        QTemporaryDir copies;
        QVERIFY(copies.isValid());
        int nCopies = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&]() {
            // No copy is taken until the write-ahead log exists, as the second kind of copy needs
            // it. Three are enough, and the limit keeps the copying from slowing the import down.
            if (nCopies >= 3 || !QFile::exists(stDb + QStringLiteral("-wal")))
                return;
            const QString stAlone = copies.filePath(QStringLiteral("alone%1.db3").arg(nCopies));
            const QString stWithLog = copies.filePath(QStringLiteral("withlog%1.db3").arg(nCopies));
            // The database and its log are copied within one callback, so the import cannot write
            // in between and the two belong together. The number goes up once all three files are
            // there, so the checks below open complete sets.
            if (QFile::copy(stDb, stAlone) && QFile::copy(stDb, stWithLog)
                && QFile::copy(stDb + QStringLiteral("-wal"), stWithLog + QStringLiteral("-wal")))
                ++nCopies;
        });
        timer.start(0);
        CHamLog ham;
        QVERIFY(ham.importAdif(path("copy.adi"), false));
        timer.stop();
        QCOMPARE(ham.lastImport().iAdded, nRecords);
        QVERIFY2(nCopies > 0, "no copy was taken during the import");
        for (int k = 0; k < nCopies; ++k) {
            int nAlone = -1;
            // The order matters: the copy without the log is counted first and gives the lower
            // limit for the copy that has it.
            for (const QString &stName : {QStringLiteral("alone%1.db3"), QStringLiteral("withlog%1.db3")}) {
                const QString stCopy = copies.filePath(stName.arg(k));
                {
                    // The inner block ends the life of the query and the connection object before
                    // removeDatabase(). Qt warns about a connection still in use, and the name
                    // "copy" is used again for the next file.
                    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
                    db.setDatabaseName(stCopy);
                    QVERIFY(db.open());
                    QSqlQuery q(db);
                    QVERIFY(q.exec(QStringLiteral("PRAGMA quick_check")) && q.next());
                    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
                    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM tbl_logQSO")) && q.next());
                    const int n = q.value(0).toInt();
                    // Whole batches only; the log beside it adds what was
                    // committed since the last checkpoint.
                    QVERIFY2(n % 300 == 0, qPrintable(stCopy + QLatin1Char(' ') + QString::number(n)));
                    if (nAlone < 0)
                        nAlone = n;
                    else
                        QVERIFY2(n >= nAlone, qPrintable(QStringLiteral("%1 < %2").arg(n).arg(nAlone)));
                    q.finish();
                    db.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("copy"));
            }
        }
    }

    // The records are cut and parsed on several threads, in chunks, and
    // written in the file's order: whatever the threads and the chunks,
    // the log, the summary and the report files come out as with a single
    // parsing thread, in both modes.
    void threadedParseImportsAsOneThread_data()
    {
        QTest::addColumn<bool>("bReplace");
        QTest::addColumn<int>("nThreads");
        QTest::addColumn<int>("iChunk");
        // Six rows: both modes with three settings. Chunks of 1 and 7 force many hand-overs
        // between the threads and do not line up with the batches of 50.
        for (const bool bReplace : {false, true}) {
            const char *szMode = bReplace ? "replace" : "skip";
            QTest::addRow("%s, 2 threads, chunks of 64", szMode) << bReplace << 2 << 64;
            QTest::addRow("%s, 3 threads, chunks of 7", szMode) << bReplace << 3 << 7;
            QTest::addRow("%s, 4 threads, chunks of 1", szMode) << bReplace << 4 << 1;
        }
    }
    void threadedParseImportsAsOneThread()
    {
        QFETCH(bool, bReplace);
        QFETCH(int, nThreads);
        QFETCH(int, iChunk);
        QVERIFY(kovatest::loadFixtureCountries());
        QVERIFY(writeFile(path("threads.adi"), threadedImportFile()));
        struct Outcome
        {
            QStringList lRows;
            QString stSummary;
            QString stBad;
            QString stExists;
        };
        // Runs one import from the same starting point: a fresh log with one QSO that the file
        // holds too. A failed check in here leaves just the lambda, so the test goes on with an
        // Outcome that is partly empty.
        const auto importWith = [&](int nParse, int iChunkSize, Outcome *pOut) {
            QVERIFY(m_pLog->reset());
            CLogDb log;
            QsoData old = makeQso(QStringLiteral("DL1OLD"), utc("2024-02-01T10:00:00"), QStringLiteral("FT8"));
            old.stName = QStringLiteral("old");
            QVERIFY(log.insertQso(old));
            ScriptedUserPrompt prompt;
            CHamLog ham;
            // These members have to be set before the import starts. The small batch puts the
            // repeats 300 records apart into different batches.
            ham.m_iBatchSize = 50;
            ham.m_nParseThreads = nParse;
            ham.m_iReadChunk = iChunkSize;
            QVERIFY(ham.importAdif(path("threads.adi"), bReplace));
            QCOMPARE(prompt.m_lEntries.size(), 1);
            pOut->lRows = logRows();
            pOut->stSummary = prompt.m_lEntries.first().stText;
            pOut->stBad = readFile(userDataDir() + QStringLiteral("/bad_qso.adi"));
            pOut->stExists = readFile(userDataDir() + QStringLiteral("/exists_qso.adi"));
        };
        Outcome serial;
        importWith(1, 64, &serial);
        // Just skip mode keeps the first copy of each QSO. In replace mode later copies take over,
        // so the names would differ.
        if (!bReplace) {
            // The logged QSO, then every other record once, in the file's
            // order.
            QStringList lNames;
            QSqlQuery q(QStringLiteral("SELECT stName FROM tbl_logQSO ORDER BY recId"));
            while (q.next())
                lNames << q.value(0).toString();
            // The QSO logged before plus the 1500 regular records. Rejected ones and the copies
            // named "again", "later" and "newer" must not be among them.
            QCOMPARE(lNames.size(), 1501);
            QCOMPARE(lNames.first(), QStringLiteral("old"));
            for (int i = 0; i < 1500; ++i)
                QCOMPARE(lNames.at(i + 1), QStringLiteral("Op %1").arg(i));
        }
        Outcome threaded;
        importWith(nThreads, iChunk, &threaded);
        // Done before the comparisons below, because a failed one returns from the function and
        // would leave the tables loaded for the next test.
        clearDxccTables();
        // The file holds what the comparison is to cover.
        QVERIFY2(serial.lRows.size() > 1400, qPrintable(QString::number(serial.lRows.size())));
        // No time, an unknown mode, and the cut-short one without its end.
        QCOMPARE(serial.stBad.count(QStringLiteral("<EOR>")), 16 + 15);
        QVERIFY(serial.stBad.endsWith(QStringLiteral("<QSO_DATE:8>20240301\n")));
        // The file has 30 repeats within a batch, 5 from earlier batches and DL1OLD, 36 in all.
        // The check holds in both modes, so replaced QSOs are reported as well.
        QVERIFY(serial.stExists.count(QStringLiteral("<EOR>")) > 30);
        QVERIFY(serial.stExists.contains(QStringLiteral("newer")));
        QVERIFY(serial.stExists.contains(QStringLiteral("later")));
        QCOMPARE(threaded.stSummary, serial.stSummary);
        QCOMPARE(threaded.stBad, serial.stBad);
        QCOMPARE(threaded.stExists, serial.stExists);
        QCOMPARE(threaded.lRows.size(), serial.lRows.size());
        // Row by row, so that a failure names the first row that differs.
        for (int i = 0; i < serial.lRows.size(); ++i)
            QCOMPARE(threaded.lRows.at(i), serial.lRows.at(i));
    }

    // A call the country tables do not know gets no entity, also where the
    // parsing thread's record before it in the same place of the previous
    // chunk had one.
    void unknownCallTakesNoOtherEntity()
    {
        QVERIFY(kovatest::loadFixtureCountries());
        const QString st = QLatin1String(kHeader)
                           + record(QStringLiteral("DL1ABC"), QStringLiteral("20240101"), "100000")
                           + record(QStringLiteral("F1ABC"), QStringLiteral("20240101"), "100100")
                           + record(QStringLiteral("DL2ABC"), QStringLiteral("20240101"), "100200")
                           + record(QStringLiteral("QQ1ABC"), QStringLiteral("20240101"), "100300");
        QVERIFY(writeFile(path("unknown.adi"), st));
        ScriptedUserPrompt prompt;
        CHamLog ham;
        // One thread and chunks of two give the pairs DL1ABC, F1ABC and DL2ABC, QQ1ABC. The
        // unknown call thus comes second in its chunk, in the place where F1ABC was before it.
        ham.m_nParseThreads = 1;
        ham.m_iReadChunk = 2;
        QVERIFY(ham.importAdif(path("unknown.adi"), false));
        QSqlQuery q(QStringLiteral("SELECT stCall, iDxcc, dxPfx FROM tbl_logQSO ORDER BY recId"));
        QStringList lRows;
        while (q.next())
            lRows
                << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        clearDxccTables();
        QCOMPARE(lRows.size(), 4);
        QVERIFY2(lRows.at(1).startsWith(QLatin1String("F1ABC 227 ")), qPrintable(lRows.at(1)));
        // 0 and -1 are the values for no entity. A 227 here would have been carried over from
        // F1ABC.
        QCOMPARE(lRows.at(3), QStringLiteral("QQ1ABC 0 -1"));
    }

    void killedImportLeavesWholeBatches()
    {
        const int nRecords = 50000;
        QString st = QLatin1String(kHeader);
        // Each record comes to 82 characters, so 110 leaves room and the text is not moved again
        // and again as it grows.
        st.reserve(nRecords * 110);
        for (int i = 0; i < nRecords; ++i)
            st += record(QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("20240101"),
                         QTime(0, 0).addSecs(i % 86400).toString(QStringLiteral("hhmmss")));
        QVERIFY(writeFile(path("big.adi"), st));
        // The helper opens the same file; start from an empty log.
        const QString stDb = m_pLog->stPath;

        // The import runs in a process of its own, because it has to be killed without any chance
        // to clean up, and the test must live on to look at the result.
        QProcess helper;
        // Keeps messages on standard error out of the output that is read as numbers.
        helper.setProcessChannelMode(QProcess::SeparateChannels);
        helper.start(QStringLiteral(KOVA_IMPORT_HELPER), {stDb, path("big.adi")});
        QVERIFY(helper.waitForStarted());
        // The helper prints the progress value; kill it once a good part of
        // the input has been read.
        const qint64 iKillAt = QFileInfo(path("big.adi")).size() / 5;
        bool bKilled = false;
        QByteArray baOut;
        while (!bKilled && helper.state() == QProcess::Running) {
            // Gives up after 30 seconds without output, or when the helper ends. The check after
            // the loop then reports that nothing was killed.
            if (!helper.waitForReadyRead(30000))
                break;
            baOut += helper.readAllStandardOutput();
            const QList<QByteArray> lLines = baOut.split('\n');
            // The output may break off in the middle of a number. The part read so far is then
            // smaller than the whole, so it cannot cause the kill too early; text that is no
            // number reads as 0.
            for (const QByteArray &line : lLines) {
                if (line.toLongLong() > iKillAt && helper.state() == QProcess::Running) {
                    ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
                    bKilled = true;
                    break;
                }
            }
        }
        QVERIFY2(bKilled, "the import ended before it could be killed");
        // The process must be gone before the log is opened again, or it could still hold its
        // locks on the database.
        QVERIFY(helper.waitForFinished(30000));
        // Shows that the signal ended the helper. Had it finished by itself just before, this
        // would be a normal exit.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        // Reopen: SQLite rolls an interrupted batch back.
        QVERIFY(m_pLog->open());
        QCOMPARE(text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        const int n = rowCount();
        // Something was committed before the kill and something was left undone; otherwise the
        // checks below would say nothing about an interrupted import.
        QVERIFY2(n > 0 && n < nRecords, qPrintable(QString::number(n)));
        // A complete import would fail here too, as 50000 leaves 200 over after 166 full batches.
        QCOMPARE(n % 300, 0);
        // The stored rows are exactly the first n records of the file.
        QCOMPARE(scalar(QStringLiteral("SELECT count(DISTINCT stCall) FROM tbl_logQSO")), n);
        QCOMPARE(text(QStringLiteral("SELECT max(stCall) FROM tbl_logQSO")),
                 QStringLiteral("K%1").arg(n - 1, 6, 10, QLatin1Char('0')));
    }
};

// Runs without a GUI application, so no display is needed, but there is still an application
// object for the event loop that the timer tests use. The moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestAdifImport)
#include "tst_adifimport.moc"

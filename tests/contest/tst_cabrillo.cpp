// The Cabrillo writer (header, QSO lines, file) and the log's Cabrillo
// export flow around it.

#include "../logbook/logtesthelpers.h"

#include "contest/cabrillowriter.h"
#include "country/dxccdatabase.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace logtest;

namespace {

// Country file of the Debian package hamradio-files. The tests that tell North American calls from
// others need its prefixes.
const char kDebianCty[] = "/usr/share/hamradio-files/cty.dat";

// The base QSO of the tests, which change single fields of it. It shows up in the expected lines
// as 14025, CW, 2024-03-02 and 0905: the frequency in kHz and the time without its 41 seconds.
QsoData lineQso()
{
    QsoData q = makeQso(QStringLiteral("OK1ABC"), utc("2024-03-02T09:05:41"), QStringLiteral("CW"), 14025000);
    q.stExchgSent = QStringLiteral("001");
    q.stExchgRcvd = QStringLiteral("017");
    q.stName = QStringLiteral("Jan");
    return q;
}

QString readAll(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
}

// A header step that the operator cancels.
struct CancelledHeader : CCabrilloHeader
{
    bool confirmHeader() override { return false; }
    QString contestCall() const override { return QString(); }
    // Only counts the call. It reports success, so a test has to look at nWrites to see whether
    // the export got this far.
    bool exportCabrillo(const QString &, const QString &, int) override
    {
        ++nWrites;
        return true;
    }
    int nWrites = 0;
};

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around every data row. A slot ending in
// _data fills the rows for the slot of the same name. The log file is shared by all tests and
// emptied between them, while the prompt is new each time.
class TstCabrillo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frequencyColumn_data();
    void frequencyColumn();
    void modeWord_data();
    void modeWord();
    void qsoLine_data();
    void qsoLine();
    void headerText();
    void stateAskedForNorthAmericanCall_data();
    void stateAskedForNorthAmericanCall();
    void stateAskedOncePerExport_data();
    void stateAskedOncePerExport();

    void exportWritesSelectedQsos();
    void confirmation_data();
    void confirmation();
    void fileName_data();
    void fileName();
    void cancelledHeaderWritesNothing();
    void emptySelection();
    void unwritableFile_data();
    void unwritableFile();

private:
    // Opened once in initTestCase and reset in init. Its folder also takes the files that the
    // tests write.
    TempLog m_log;
    // Scripted answers go into its queues before the call under test; the dialogs that were asked
    // for are read from m_lEntries afterwards. Valid only between init and cleanup.
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

// A failed check here makes Qt Test skip all the test functions, so without the country file none
// of them runs.
void TstCabrillo::initTestCase()
{
    quietLogbookLog();
    // headerText expects this version in its CREATED-BY line.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.0"));
    QVERIFY2(QFile::exists(QLatin1String(kDebianCty)), "hamradio-files is missing (scripts/install-deps)");
    // The tables are emptied first, so the lookups rest on this country file alone.
    clearDxccTables();
    CDxccDatabase db;
    QVERIFY(db.loadCtyFile(QLatin1String(kDebianCty)));
    QVERIFY(m_log.open());
}

// Runs before every row, so no QSO, queued answer or recorded dialog is carried over from the row
// before.
void TstCabrillo::init()
{
    QVERIFY(m_log.reset());
    m_pPrompt = new ScriptedUserPrompt;
}

void TstCabrillo::cleanup()
{
    delete m_pPrompt;
    // If the check in init fails, no new prompt is made; the null pointer then keeps the next
    // delete harmless.
    m_pPrompt = nullptr;
}

// The column is five characters wide and right-aligned. Below 50 MHz it holds whole kHz, cut and
// not rounded: 49999999 Hz gives 49999. From 50 MHz on it holds whole MHz, also cut: 144300000 Hz
// gives 144. From 999.999 MHz on it holds GHz with one rounded decimal: 1296 MHz gives 1.3. The
// rows sit on both sides of each limit.
void TstCabrillo::frequencyColumn_data()
{
    QTest::addColumn<uint>("hz");
    QTest::addColumn<QString>("column");
    QTest::newRow("14.025 MHz") << 14025000u << "14025";
    QTest::newRow("7.025 MHz") << 7025000u << " 7025";
    QTest::newRow("last kHz value") << 49999999u << "49999";
    QTest::newRow("50 MHz: whole MHz") << 50000000u << "   50";
    QTest::newRow("144.3 MHz") << 144300000u << "  144";
    QTest::newRow("432.1 MHz") << 432100000u << "  432";
    QTest::newRow("999.998 MHz") << 999998000u << "  999";
    QTest::newRow("999.999 MHz") << 999999000u << "  1.0";
    QTest::newRow("1296 MHz") << 1296000000u << "  1.3";
}

void TstCabrillo::frequencyColumn()
{
    QFETCH(uint, hz);
    QFETCH(QString, column);
    CCabrilloWriter w {SCabrilloSettings()};
    QsoData q = lineQso();
    // Only the receive frequency is changed, so this is the field the column has to follow.
    q.uiFqRx = hz;
    // "QSO: " fills positions 0 to 4, so the frequency takes positions 5 to 9.
    QCOMPARE(w.qsoLine(q).mid(5, 5), column);
}

// Format 0 knows three words: CW (also for CWR), PH for the exact upper-case names USB, LSB, SSB,
// AM and FM, and RY for the rest. "XXSB" and "usb" therefore give RY. Format 6 also tells digital
// modes apart, such as PK for PSK31 and MF for MFSK16, while FT8 stays RY.
void TstCabrillo::modeWord_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("word");
    QTest::newRow("CW") << "CW" << 0 << "CW";
    QTest::newRow("CW-R") << "CWR" << 0 << "CW";
    QTest::newRow("USB") << "USB" << 0 << "PH";
    QTest::newRow("LSB") << "LSB" << 0 << "PH";
    QTest::newRow("SSB") << "SSB" << 0 << "PH";
    QTest::newRow("AM") << "AM" << 0 << "PH";
    QTest::newRow("FM") << "FM" << 0 << "PH";
    QTest::newRow("SB elsewhere") << "XXSB" << 0 << "RY";
    QTest::newRow("usb lower case") << "usb" << 0 << "RY";
    QTest::newRow("RTTY") << "RTTY" << 0 << "RY";
    QTest::newRow("PSK31 simple") << "PSK31" << 0 << "RY";
    QTest::newRow("FT8 digifest") << "FT8" << 6 << "RY";
    QTest::newRow("PSK31 digifest") << "PSK31" << 6 << "PK";
    QTest::newRow("MFSK16 digifest") << "MFSK16" << 6 << "MF";
    QTest::newRow("OLIVIA digifest") << "OLIVIA" << 6 << "OL";
    QTest::newRow("HELL digifest") << "HELL" << 6 << "HE";
    QTest::newRow("CW digifest") << "CW" << 6 << "CW";
}

void TstCabrillo::modeWord()
{
    QFETCH(QString, mode);
    QFETCH(int, format);
    QFETCH(QString, word);
    SCabrilloSettings s;
    s.iFormat = format;
    CCabrilloWriter w(s);
    QsoData q = lineQso();
    q.stMode = mode;
    // The frequency ends at position 9 and a blank follows, so the two letters start at 11.
    QCOMPARE(w.qsoLine(q).mid(11, 2), word);
}

// One row for each line layout, chosen by the format number. The own call DL0KOV, the name Jan and
// the state ba come from the settings in qsoLine; a row sets only the exchanges, the custom text
// and the info text.
void TstCabrillo::qsoLine_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("rcvd");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("line");
    // The part common to all layouts: frequency, mode, date and start time of lineQso, 30
    // characters with the closing blank.
    const QString p = QStringLiteral("QSO: 14025 CW 2024-03-02 0905 ");
    QTest::newRow("simple") << 0 << "001"
                            << "017"
                            << ""
                            << "" << p + "DL0KOV        599 001    OK1ABC        579 017    0";
    // The custom text "TX:1" becomes the transmitter digit at the end of the line. The sent
    // exchange 001 does not appear, as name and state take its place, both in upper case.
    QTest::newRow("NAQP, transmitter 1") << 1 << "001"
                                         << "017"
                                         << "TX:1"
                                         << "" << p + "DL0KOV          JAN        BA  OK1ABC         JAN        017  1";
    // Here the TX: text stands among other words, and the transmitter stays 0.
    QTest::newRow("NA Sprint, TX: with text after")
        << 2 << "001"
        << "017"
        << "note TX:1 x"
        << "" << p + "DL0KOV     001  JAN        BA  OK1ABC     017 JAN             0";
    // The received "5 OH" is split into zone and state, and the zone is padded to two digits: 05
    // OH. The sent side shows DX because DL0KOV is not a North American call.
    QTest::newRow("CQ WW RTTY: DX and zero") << 3 << "14"
                                             << "5 OH"
                                             << ""
                                             << "" << p + "DL0KOV        599 14 DX  OK1ABC        579 05 OH  0";
    // Numbers are padded to four digits, 1 to 0001 and 17 to 0017. This layout has no reports and
    // no transmitter digit.
    QTest::newRow("BARTG sprint: padded numbers") << 4 << "1"
                                                  << "17"
                                                  << ""
                                                  << "" << p + "DL0KOV            0001   OK1ABC            0017  ";
    // The sent exchange carries its own time, so 1200 is written and not the QSO's 0905. The
    // received one has no time, and its column stays blank.
    QTest::newRow("BARTG RTTY: sent time") << 5 << "001 1200"
                                           << "17"
                                           << ""
                                           << "" << p + "DL0KOV     599 0001 1200 OK1ABC     579 0017     ";
    // The opposite case: the sent exchange is a number alone, so the QSO's start time 0905 fills
    // the column, while the received 1130 is taken from the exchange.
    QTest::newRow("BARTG RTTY: start time, received time")
        << 5 << "1"
        << "17 1130"
        << ""
        << "" << p + "DL0KOV     599 0001 0905 OK1ABC     579 0017 1130";
    // The info text takes the place of the own call, in upper case and cut to ten characters:
    // "swl-de1234567890" becomes SWL-DE1234. Neither DL0KOV nor the sent exchange is printed.
    QTest::newRow("SWL: info as own call, cut") << 7 << "001"
                                                << "17"
                                                << ""
                                                << "swl-de1234567890" << p + "OK1ABC     579 0017   SWL-DE1234";
}

void TstCabrillo::qsoLine()
{
    QFETCH(int, format);
    QFETCH(QString, sent);
    QFETCH(QString, rcvd);
    QFETCH(QString, custom);
    QFETCH(QString, info);
    QFETCH(QString, line);
    SCabrilloSettings s;
    s.iFormat = format;
    s.stCall = QStringLiteral("DL0KOV");
    s.stSntName = QStringLiteral("Jan");
    s.stDomain = QStringLiteral("ba");
    CCabrilloWriter w(s);
    QsoData q = lineQso();
    q.stExchgSent = sent;
    q.stExchgRcvd = rcvd;
    q.stCustom = custom;
    q.stInfo = info;
    // The whole line is compared, so the blanks at its end count as well; qsoLine adds the newline
    // itself.
    QCOMPARE(w.qsoLine(q), line + QLatin1Char('\n'));
}

// Only some settings are filled in. The CATEGORY lines expected below therefore hold the defaults
// of SCabrilloSettings, and a changed default shows up here.
void TstCabrillo::headerText()
{
    SCabrilloSettings s;
    s.stCall = QStringLiteral("DL0KOV");
    s.stLocation = QStringLiteral("dx");
    s.stContest = QStringLiteral("CQ-WW-RTTY");
    s.bCertificate = false;
    s.iScore = 12345;
    s.stName = QStringLiteral("Jan Novak");
    // Each address line gets an ADDRESS tag of its own. The empty line is dropped, and "  Town "
    // loses its leading blanks but keeps the one at its end.
    s.stAddress = QStringLiteral("Street 1\n\n  Town \nCountry\n");
    // An empty soapbox leaves no line in the header, while an empty club, e-mail or operators
    // field still gets its tag with nothing after it.
    s.stSoapbox = QString();
    CCabrilloWriter w(s);
    QCOMPARE(w.headerText(), QStringLiteral("START-OF-LOG: 3.0\n"
                                            "CREATED-BY: Kova4 - 4.0.0\n"
                                            "LOCATION: dx\n"
                                            "CALLSIGN: DL0KOV\n"
                                            "CONTEST: CQ-WW-RTTY\n"
                                            "CATEGORY-ASSISTED: NON-ASSISTED\n"
                                            "CATEGORY-BAND: ALL\n"
                                            "CATEGORY-POWER: HIGH\n"
                                            "CATEGORY-MODE: CW\n"
                                            "CATEGORY-OPERATOR: SINGLE-OP\n"
                                            "CATEGORY-STATION: FIXED\n"
                                            "CATEGORY-TIME: 6-HOURS\n"
                                            "CATEGORY-TRANSMITTER: ONE\n"
                                            "CATEGORY-OVERLAY: OVER-50\n"
                                            "CERTIFICATE: NO\n"
                                            "CLAIMED-SCORE: 12345\n"
                                            "CLUB: \n"
                                            "NAME: Jan Novak\n"
                                            "E-MAIL: \n"
                                            "ADDRESS: Street 1\n"
                                            "ADDRESS: Town \n"
                                            "ADDRESS: Country\n"
                                            "OPERATORS: \n"));
}

// The state is asked for only when the format is CQ WW RTTY and the own call is North American.
// The answer "ma" is then written in upper case and padded to three characters. The last row has
// no state, because its layout has no such column.
void TstCabrillo::stateAskedForNorthAmericanCall_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("state");
    QTest::newRow("K call, CQ WW RTTY") << "K1ABC" << 3 << 1 << "MA ";
    QTest::newRow("VE call, CQ WW RTTY") << "VE3ABC" << 3 << 1 << "MA ";
    QTest::newRow("DL call: DX") << "DL0KOV" << 3 << 0 << "DX ";
    QTest::newRow("K call, other format") << "K1ABC" << 0 << 0 << "";
}

void TstCabrillo::stateAskedForNorthAmericanCall()
{
    QFETCH(QString, call);
    QFETCH(int, format);
    QFETCH(int, asked);
    QFETCH(QString, state);
    SCabrilloSettings s;
    s.stCall = call;
    s.iFormat = format;
    CCabrilloWriter w(s);
    int nAsked = 0;
    // Takes the place of the question to the operator and counts how often it is asked.
    w.m_fnAskState = [&nAsked] {
        ++nAsked;
        return QStringLiteral("ma");
    };
    QsoData q = lineQso();
    q.stExchgSent = QStringLiteral("5");
    const QString stLine = w.qsoLine(q);
    QCOMPARE(nAsked, asked);
    // In this layout the 30 common characters are followed by the call in 14, the report and a
    // blank in 4, and the zone and a blank in 3, so the state starts at position 51.
    if (format == 3)
        QCOMPARE(stLine.mid(51, 3), state);
    // A second line from the same writer must come out the same without a new question.
    QCOMPARE(w.qsoLine(q), stLine);
    QCOMPARE(nAsked, asked); // the first answer serves every later line
}

void TstCabrillo::stateAskedOncePerExport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("column");
    QTest::newRow("answered") << "ma"
                              << "MA ";
    // The empty answer has to be remembered as an answer too; if it were taken for "not asked
    // yet", the three lines would ask three times.
    QTest::newRow("cancelled: DX for every line") << ""
                                                  << "DX ";
}

// Three QSOs of one export ask once; the answer (or a cancelled question's
// empty text) serves every line; the next export asks again.
void TstCabrillo::stateAskedOncePerExport()
{
    QFETCH(QString, answer);
    QFETCH(QString, column);
    for (int i = 0; i < 3; ++i) {
        QsoData q = lineQso();
        // The calls OK1AB0 to OK1AB2 are the only difference between the three QSOs, and each
        // insert has to succeed.
        q.stCall = QStringLiteral("OK1AB%1").arg(i);
        q.stExchgSent = QStringLiteral("5");
        CLogDb db;
        QVERIFY(db.insertQsoIfNew(q));
    }
    SCabrilloSettings s;
    s.stCall = QStringLiteral("K1ABC");
    s.iFormat = CCabrilloWriter::CqWwRtty;
    CCabrilloWriter w(s);
    int nAsked = 0;
    w.m_fnAskState = [&] {
        ++nAsked;
        return answer;
    };
    const QString stFile = m_log.dir.filePath(QStringLiteral("state.cbr"));
    QVERIFY(w.writeFile(stFile, QString()));
    QCOMPARE(nAsked, 1);
    // Keeps the QSO lines only; the header and END-OF-LOG do not contain "QSO: ".
    const QStringList lines = readAll(stFile).split(QLatin1Char('\n')).filter(QStringLiteral("QSO: "));
    QCOMPARE(lines.size(), 3);
    for (const QString &st : lines)
        QCOMPARE(st.mid(51, 3), column);
    // The same writer starts a second file, so the remembered state has to be dropped at the start
    // of an export and not only with a new writer.
    QVERIFY(w.writeFile(stFile, QString()));
    QCOMPARE(nAsked, 2);
}

// Runs the whole flow: question, file dialog, selection, writer, progress and the closing message.
void TstCabrillo::exportWritesSelectedQsos()
{
    QsoData a = lineQso();
    QsoData b = makeQso(QStringLiteral("SP9XYZ"), utc("2024-03-02T09:01:00"), QStringLiteral("USB"), 7150000);
    b.stExchgSent = QStringLiteral("002");
    b.stExchgRcvd = QStringLiteral("123");
    // 123000 Hz lies outside the amateur bands. The column shows it as 123, and the empty
    // exchanges leave blanks in the line.
    QsoData outside = makeQso(QStringLiteral("F5OUT"), utc("2024-03-02T09:03:00"), QStringLiteral("CW"), 123000);
    // Stored in the order 09:05, 09:01, 09:03, so the sorted lines in the file can only come from
    // the "sortby" selection.
    for (QsoData *p : {&a, &b, &outside}) {
        CLogDb db;
        QVERIFY(db.insertQsoIfNew(*p));
    }
    SCabrilloSettings s;
    s.stCall = QStringLiteral("DL0KOV");
    CCabrilloWriter w(s, QStringLiteral("DL0KOV"));
    RecordingProgress progress;
    w.m_pProgress = &progress;
    const QString stFile = m_log.dir.filePath(QStringLiteral("log.cbr"));
    // The flow takes the answers in this order: yes to the question, then the file name.
    m_pPrompt->m_qAnswers.enqueue(true);
    m_pPrompt->m_qFiles.enqueue(stFile);
    CHamLog log;
    // The 3 is the count for the question. DL9OWN is the own call; it does not appear in the
    // lines, as the writer uses the call from its settings.
    QVERIFY(log.exportCabrillo(QStringLiteral("sortby=UTC ASC"), w, 3, QStringLiteral("DL9OWN")));
    const QString stText = readAll(stFile);
    QVERIFY(stText.startsWith(w.headerText()));
    QVERIFY2(stText.endsWith(
                 QStringLiteral("QSO:  7150 PH 2024-03-02 0901 DL0KOV        599 002    SP9XYZ        579 123    0\n"
                                "QSO:   123 CW 2024-03-02 0903 DL0KOV        599        F5OUT         579        0\n"
                                "QSO: 14025 CW 2024-03-02 0905 DL0KOV        599 001    OK1ABC        579 017    0\n"
                                "END-OF-LOG:\n")),
             qPrintable(stText));
    // The QSO outside every band is written too, and told.
    QCOMPARE(progress.lRanges.last(), qMakePair(0, 3));
    QCOMPARE(progress.lActions, QStringList({"Export data to Cabrillo"}));
    QCOMPARE(progress.lStatus.last(), QStringLiteral("3 QSO's from 3 exported "));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 0);
    QCOMPARE(m_pPrompt->count(QStringLiteral("information")), 1);
}

// The count is only what the caller passes on: the log is empty in this test, yet 5 is announced
// as 5 QSOs. 0 is worded as "All", and -1 skips the question, so the queued "no" of that row is
// never used and the export goes ahead.
void TstCabrillo::confirmation_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<bool>("result");
    QTest::newRow("count announced") << 5 << true << "5 QSOs will be exported to Cabrillo\nAre You agree?" << true;
    QTest::newRow("0 announces All") << 0 << true << "All QSOs will be exported to Cabrillo\nAre You agree?" << true;
    QTest::newRow("-1 asks nothing") << -1 << false << "" << true;
    QTest::newRow("declined") << 5 << false << "5 QSOs will be exported to Cabrillo\nAre You agree?" << false;
}

void TstCabrillo::confirmation()
{
    QFETCH(int, count);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(bool, result);
    const QString stFile = m_log.dir.filePath(QStringLiteral("confirm.cbr"));
    // All rows use the same path, and a file left by an earlier row would make the declined row
    // look as if it had written one.
    QFile::remove(stFile);
    m_pPrompt->m_qAnswers.enqueue(yes);
    m_pPrompt->m_qFiles.enqueue(stFile);
    CCabrilloWriter w {SCabrilloSettings()};
    CHamLog log;
    QCOMPARE(log.exportCabrillo(QString(), w, count, QStringLiteral("DL9OWN")), result);
    QCOMPARE(m_pPrompt->count(QStringLiteral("question")), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        // The question comes before the file dialog, so it is the first entry.
        QCOMPARE(m_pPrompt->m_lEntries.first().stTitle, QStringLiteral("EXPORT to Cabrillo file"));
        QCOMPARE(m_pPrompt->m_lEntries.first().stText, question);
    }
    QCOMPARE(QFile::exists(stFile), result);
    // After a "no" the flow ends before the file dialog is shown.
    QCOMPARE(m_pPrompt->count(QStringLiteral("save")), result ? 1 : 0);
}

// The dialog is offered the writer's contest call or, if that is empty, the own call. A typed name
// without a suffix gets .cbr; any other suffix stays as typed.
void TstCabrillo::fileName_data()
{
    QTest::addColumn<QString>("contestCall");
    QTest::addColumn<QString>("typed"); // empty: file dialog cancelled
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("written"); // empty: nothing written
    QTest::newRow("no suffix gets .cbr") << "DL0KOV"
                                         << "mylog"
                                         << "DL0KOV"
                                         << "mylog.cbr";
    QTest::newRow("other suffix kept") << "DL0KOV"
                                       << "mylog.log"
                                       << "DL0KOV"
                                       << "mylog.log";
    QTest::newRow("own call proposed") << ""
                                       << "mylog.cbr"
                                       << "DL9OWN"
                                       << "mylog.cbr";
    QTest::newRow("file dialog cancelled") << "DL0KOV"
                                           << ""
                                           << "DL0KOV"
                                           << "";
}

void TstCabrillo::fileName()
{
    QFETCH(QString, contestCall);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // With nothing queued, the prompt answers the file dialog as cancelled.
    if (!typed.isEmpty())
        m_pPrompt->m_qFiles.enqueue(dir.filePath(typed));
    CCabrilloWriter w(SCabrilloSettings(), contestCall);
    CHamLog log;
    // writeCabrillo is the part after the question, so the file dialog is the first entry here. A
    // cancelled dialog gives false.
    QCOMPARE(log.writeCabrillo(QString(), w, QStringLiteral("DL9OWN")), !written.isEmpty());
    QCOMPARE(m_pPrompt->count(QStringLiteral("save")), 1);
    QCOMPARE(m_pPrompt->m_lEntries.first().stTitle, QStringLiteral("EXPORT to Cabrillo file"));
    QCOMPARE(m_pPrompt->m_lEntries.first().stText, contestsDir() + QLatin1Char('/') + proposed);
    if (!written.isEmpty())
        QVERIFY(readAll(dir.filePath(written)).endsWith(QLatin1String("END-OF-LOG:\n")));
    // The folder is new for each row, so the count also shows that no second file, such as "mylog"
    // without its suffix, was left beside the right one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written.isEmpty() ? 0 : 1);
}

void TstCabrillo::cancelledHeaderWritesNothing()
{
    CancelledHeader header;
    CHamLog log;
    // A cancelled header step counts as success, unlike a cancelled file dialog, which gives false
    // in fileName. nWrites and the empty list of dialogs show that nothing was written.
    QVERIFY(log.writeCabrillo(QString(), header, QStringLiteral("DL9OWN")));
    QCOMPARE(header.nWrites, 0);
    QCOMPARE(m_pPrompt->m_lEntries.size(), 0); // no file dialog
}

void TstCabrillo::emptySelection()
{
    CLogDb db;
    QsoData q = lineQso();
    // With a QSO in the log, the empty result is due to the selection and not to an empty log.
    QVERIFY(db.insertQsoIfNew(q));
    CCabrilloWriter w {SCabrilloSettings()};
    const QString stFile = m_log.dir.filePath(QStringLiteral("empty.cbr"));
    QVERIFY(w.writeFile(stFile, QStringLiteral("stcall=NOBODY")));
    // A selection without QSOs still gives a complete file: the header, directly followed by the
    // end line.
    QCOMPARE(readAll(stFile), w.headerText() + QStringLiteral("END-OF-LOG:\n"));
}

// The two rows fail at different points. The missing folder already stops the file from being
// opened; /dev/full, a Linux device, can be opened but refuses all data as if the disk were full.
// The %1 is replaced by the path in the test.
void TstCabrillo::unwritableFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("folder missing") << "no/such/folder/x.cbr"
                                    << "Can't open/create file \"%1\"";
    QTest::newRow("disk full") << "/dev/full"
                               << "Can't write file \"%1\"";
}

// A file that cannot be created, or not be written to the end, is reported
// and never passes for a written log.
void TstCabrillo::unwritableFile()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    // An absolute path has to exist already, or the "disk full" row would fail at opening and test
    // the wrong message. The relative path is placed in the log's folder, where its parents are
    // missing.
    if (file.startsWith(QLatin1Char('/')))
        QVERIFY(QFile::exists(file));
    else
        file = m_log.dir.filePath(file);
    CLogDb db;
    QsoData q = lineQso();
    QVERIFY(db.insertQsoIfNew(q));
    CCabrilloWriter w {SCabrilloSettings()};
    QVERIFY(!w.writeFile(file, QString()));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
    QCOMPARE(m_pPrompt->m_lEntries.first().stText, warning.arg(file));
    // /dev/full has no suffix, so the flow would add one and try /dev/full.cbr. Only the row with
    // the missing folder goes on.
    if (QFileInfo(file).suffix().isEmpty())
        return; // the export flow would write another file
    // The same through the log's export flow: the result is the writer's.
    m_pPrompt->m_qFiles.enqueue(file);
    CHamLog log;
    // The count -1 skips the question, so a file name is all the prompt needs. The second warning
    // is the flow's own; the first came from the direct writeFile call.
    QVERIFY(!log.exportCabrillo(QString(), w, -1, QStringLiteral("DL9OWN")));
    QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 2);
}

// Uses a main with QCoreApplication only, so the tests need no display; the dialogs are answered
// by the scripted prompt.
QTEST_GUILESS_MAIN(TstCabrillo)
#include "tst_cabrillo.moc"

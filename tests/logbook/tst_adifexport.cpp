// ADIF export: round trip through our own import, and both directions
// against an independent ADIF parser (npm package adif-parser-ts).

#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logtesthelpers.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QStandardPaths>

using namespace logtest;

namespace {

// generated() indexes this list with i % 9. A shorter list would be read past its end, and in a
// longer one the added modes would never come up.
const char *const kModes[] = {"CW", "SSB", "USB", "FT8", "FT4", "RTTY", "PSK31", "PSK63", "OLIVIA"};

// Builds the QSO from i alone, so a test can call it again for the expected value instead of
// keeping what it stored. Different divisors make empty and filled fields meet in many
// combinations: i = 0 has no own call, no sent exchange and no QSL flag.
QsoData generated(int i)
{
    QsoData q;
    // Starts rise with i in steps of 3571 seconds, so sorting by time brings the QSOs back in the
    // order of i. The end follows 1 to 367 seconds later and is thus never equal to the start.
    const QDateTime dtStart = utc("2024-01-01T00:00:00").addSecs(qint64(i) * 3571);
    q.stMyCall = i % 4 ? QStringLiteral("DL0KOV") : QString();
    q.stCall = QStringLiteral("DL%1AB").arg(i);
    q.setStartTime(dtStart);
    q.setEndTime(dtStart.addSecs((i % 7) * 61 + 1));
    const bool b20 = i % 3 != 0;
    // The frequency has to fit the band stored in stBand: 14.000 to 14.299 MHz for 20m, 7.010 to
    // 7.109 MHz for 40m. Each fifth QSO receives 520 Hz higher, so that a mix-up of the two
    // frequencies shows.
    q.uiFqTx = b20 ? 14000000 + uint(i % 300) * 1000 : 7010000 + uint(i % 100) * 1000;
    q.uiFqRx = i % 5 == 0 ? q.uiFqTx + 520 : q.uiFqTx;
    q.stBand = b20 ? QStringLiteral("20m") : QStringLiteral("40m");
    q.stMode = QLatin1String(kModes[i % 9]);
    q.stRstSent = QStringLiteral("5%1%2").arg(i % 10).arg(9);
    q.stRstRcvd = QStringLiteral("-%1").arg(i % 30);
    // Exchanges are text, not numbers: "007A" here and "01", "03" and so on in the received one
    // would lose their leading zeros if they passed through an integer.
    q.stExchgSent = i % 3 == 0 ? QString() : (i % 3 == 1 ? QString::number(i + 1) : QStringLiteral("007A"));
    q.stExchgRcvd = i % 2 ? QStringLiteral("0%1").arg(i) : QStringLiteral("MA");
    // The name holds a character outside the BMP and something that looks like a tag. A reader
    // that searches for the next "<" instead of trusting the length cuts it short.
    // independentParserReadsOurFile counts on "<x:3>" being the one "<" in these values.
    q.stName = i % 6 == 0 ? QStringLiteral("Jürgen 𝄞 <x:3>") : QStringLiteral("Name %1").arg(i);
    q.stQTH = QStringLiteral("Москва %1").arg(i);
    // Mixes a CR LF with a bare LF, both of which have to come back unchanged.
    q.stInfo = i % 8 == 0 ? QStringLiteral("line one\r\nline two\nend") : QStringLiteral("comment %1").arg(i);
    // State and county are filled for the same QSOs. The ADIF county value carries both, as in
    // "MA,MIDDLESEX" in ourImportReadsTheParsersFile.
    q.stState = i % 2 ? QStringLiteral("MA") : QString();
    q.stCnty = i % 2 ? QStringLiteral("MIDDLESEX") : QString();
    q.stIota = QStringLiteral("EU-%1").arg(i % 100, 3, 10, QLatin1Char('0'));
    // Locator and coordinates agree: square JO62QM begins at 52°30' north and reaches from 13°20'
    // to 13°25' east.
    if (i % 2 == 0) {
        q.stLoc = QStringLiteral("JO62QM");
        q.stLat = QStringLiteral("N052 30.000");
        q.stLon = QStringLiteral("E013 24.000");
    }
    q.stQslVia = i % 3 ? QStringLiteral("DL1MGR") : QString();
    q.stQslMessage = QStringLiteral("TNX %1").arg(i);
    q.stCustom = i % 4 == 1 ? QStringLiteral("c=%1;x").arg(i) : QString();
    q.iDxcc = uint(i % 5) * 57;
    q.iItuz = uint(i % 4) * 7;
    q.iCqz = uint(i % 3) * 5;
    q.stCont = i % 2 ? QStringLiteral("EU") : QString();
    q.stCountry = i % 2 ? QStringLiteral("Fed. Rep. of Germany") : QString();
    q.stRegion = i % 10 == 0 ? QStringLiteral("KO") : QString();
    q.stQslRcvdVia = i % 3 == 1 ? QStringLiteral("B") : QString();
    q.stQslSentVia = i % 3 == 2 ? QStringLiteral("E") : QString();
    // The flags alternate between sent and received, while the dates below list the three sent
    // ones first. kDateOfBit translates from one order to the other, so the three arrays can only
    // be changed together.
    const uint kBits[] = {QsoData::QslSentPaper, QsoData::QslRcvdPaper, QsoData::QslSentEQsl,
                          QsoData::QslRcvdEQsl,  QsoData::QslSentLoTW,  QsoData::QslRcvdLoTW};
    QDate *const pDates[] = {&q.dateQslSent, &q.dateEQslSent, &q.dateLoTWQslSent,
                             &q.dateQslRcvd, &q.dateEQslRcvd, &q.dateLoTWQslRcvd};
    const int kDateOfBit[] = {0, 3, 1, 4, 2, 5};
    for (int k = 0; k < 6; ++k) {
        // The low six bits of i choose the flags, so 64 QSOs in a row cover every combination. A
        // flag and its date are set as a pair. With i = 5, bits 0 and 2 give paper sent on 6
        // February and eQSL sent on 8 February. The latest possible day is 1 + 5 + 19 = 25, which
        // is valid in February.
        if ((i >> k) & 1) {
            q.qslFlags |= kBits[k];
            *pDates[kDateOfBit[k]] = QDate(2024, 2, 1 + k + i % 20);
        }
    }
    return q;
}

// Members the ADIF file does not carry.
bool notExported(const char *szName)
{
    // A property missing from this list is compared after the round trip, so a new QsoData
    // property must either survive export and import or be named here.
    static const QStringList s_l {
        QStringLiteral("uiRecId"),        QStringLiteral("uiMyIdx"),  QStringLiteral("uiDxPfx"),
        QStringLiteral("stateFlags"),     QStringLiteral("priority"), QStringLiteral("stDxPfx"),
        QStringLiteral("stCardFileName"), QStringLiteral("varData"),  QStringLiteral("jsObj")};
    return s_l.contains(QLatin1String(szName));
}

// Goes through the declared Qt properties, so a new one is checked without a change here, whereas
// a plain member that is no property goes unnoticed. The result has one readable entry per
// differing property and is empty for equal QSOs.
QStringList differences(const QsoData &a, const QsoData &b)
{
    QStringList l;
    const QMetaObject *mo = a.metaObject();
    // Starting at propertyOffset() leaves out what the base class declares, such as objectName.
    for (int p = mo->propertyOffset(); p < mo->propertyCount(); ++p) {
        const QMetaProperty prop = mo->property(p);
        if (notExported(prop.name()))
            continue;
        const QVariant va = prop.read(&a);
        const QVariant vb = prop.read(&b);
        if (va != vb)
            l.append(QStringLiteral("%1: %2 != %3").arg(QLatin1String(prop.name()), va.toString(), vb.toString()));
    }
    return l;
}

QString nodePath()
{
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

// Splits a file of our own export into the text of its records, without reading fields. It depends
// on the exact spelling "<EOH>" and "<EOR>" plus line feed, so it does not suit ADIF files from
// other programs. A file that cannot be opened gives an empty list.
QStringList adifRecords(const QString &stFile)
{
    QFile f(stFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString st = QString::fromUtf8(f.readAll());
    st = st.mid(st.indexOf(QStringLiteral("<EOH>")) + 5);
    QStringList l;
    for (const QString &stPart : st.split(QStringLiteral("<EOR>\n"), Qt::SkipEmptyParts))
        if (!stPart.trimmed().isEmpty())
            l.append(stPart);
    return l;
}

} // namespace

// The tests share one logbook file that init() empties before each of them. Exported files stay in
// the same temporary folder until the end, so each test uses file names of its own.
class TestAdifExport : public QObject
{
    Q_OBJECT

private:
    TempLog *m_pLog = nullptr;
    QString path(const char *sz) { return m_pLog->dir.filePath(QLatin1String(sz)); }

    // Inserts the QSOs 0 to n - 1 into the logbook that init() has prepared. One inserted entry
    // per QSO shows that none was dropped, for example as a duplicate; the comparisons by index
    // later build on that.
    void storeGenerated(int n)
    {
        QList<QsoData> l;
        for (int i = 0; i < n; ++i)
            l.append(generated(i));
        CLogDb log;
        log.m_bQuiet = true;
        QList<int> lInserted;
        QVERIFY(log.insertQsoList(l, lInserted, nullptr));
        QCOMPARE(lInserted.size(), n);
    }

    bool runPeer(const QStringList &lArgs, QString *pstError)
    {
        QProcess p;
        p.start(nodePath(), QStringList {testdirs::adifPeerDir("/peer.js")} + lArgs);
        // The exit code means something only after a normal exit, hence the order of the checks. A
        // program that did not start or runs longer than a minute also counts as failed; the
        // destructor of QProcess kills it if it is still running. The error text is set on failure
        // alone.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *pstError = QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        return true;
    }

    void requirePeer()
    {
        if (nodePath().isEmpty())
            QSKIP("node is not installed; the independent ADIF parser check needs node and npm");
        if (!QFile::exists(testdirs::adifPeerDir("/node_modules/adif-parser-ts/package.json")))
            QFAIL(
                qPrintable(QStringLiteral("adif-parser-ts is not installed in ") + testdirs::adifPeerDir()
                           + QStringLiteral("; run the test through ctest (its set-up adif_peer_setup runs npm ci)")));
    }

private slots:
    // Creates the holder without opening a file. The first init() finds no database in it, and
    // TempLog::reset() then opens one.
    void initTestCase()
    {
        quietLogbookLog();
        m_pLog = new TempLog;
    }
    // Deleting the holder closes the database before the temporary folder is removed, because
    // members are destroyed in reverse order of declaration.
    void cleanupTestCase() { delete m_pLog; }
    void init() { QVERIFY(m_pLog->reset()); }

    void roundTripOfEveryField()
    {
        ScriptedUserPrompt prompt;
        storeGenerated(1000);
        RecordingProgress progress;
        CHamLog ham;
        QVERIFY(ham.exportAdif(path("out.adi"), QString(), 0, &progress));
        QCOMPARE(prompt.count(QStringLiteral("question")), 0);
        QCOMPARE(progress.lStatus.last(), QStringLiteral("1000 QSO's from 1000 exported "));
        // Entry 0 is a text from before the first QSO, so the counting starts at index 1.
        QCOMPARE(progress.lStatus.at(1), QStringLiteral("1 QSO's from 1000 exported "));

        // The log is emptied first, so that whatever is read back can only come from the file and
        // no stored QSO can turn an imported one into a duplicate.
        CLogDb().deleteAllQsos();
        CHamLog importer;
        QVERIFY(importer.importAdif(path("out.adi"), false));
        QCOMPARE(importer.lastImport().iAdded, 1000);
        const QList<QsoData> lBack = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(lBack.size(), 1000);
        // Index i means the same QSO on both sides because the selection is sorted by start time,
        // which rises with i.
        for (int i = 0; i < 1000; ++i) {
            const QStringList lDiff = differences(generated(i), lBack.at(i));
            QVERIFY2(lDiff.isEmpty(), qPrintable(QStringLiteral("QSO %1: ").arg(i) + lDiff.join(QStringLiteral("; "))));
        }
        const QString stFile = QString::fromUtf8([&] {
            QFile f(path("out.adi"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        // If the file could not be read, the text is empty and this check fails, so the check for
        // absent internal names below cannot pass on nothing.
        QVERIFY(stFile.contains(QStringLiteral("\n<EOH>\n")));
        QVERIFY(!stFile.contains(QStringLiteral("UIMYIDX")) && !stFile.contains(QStringLiteral("RECID")));
    }

    void exportSelectsAndConfirms()
    {
        ScriptedUserPrompt prompt;
        storeGenerated(3);
        CLogDb log;
        // 12 MHz belongs to no amateur band, which is what makes the export give its information
        // message later. With the three generated QSOs the log now holds four.
        QsoData outside = makeQso(QStringLiteral("OUT1"), utc("2024-05-01T10:00:00"), QStringLiteral("CW"), 12000000);
        QVERIFY(log.insertQso(outside));
        CHamLog ham;
        // The third argument equals the number of stored QSOs, and here the export asks before it
        // writes. With 0 it goes ahead unasked, as roundTripOfEveryField checks. Declining must
        // leave no file behind.
        QVERIFY(!ham.exportAdif(path("declined.adi"), QString(), 4)); // the prompt answers No
        QVERIFY(!QFile::exists(path("declined.adi")));
        prompt.m_qAnswers.enqueue(true);
        QVERIFY(ham.exportAdif(path("all.adi"), QString(), 4));
        // The QSO in no band too, and the operator is told of it.
        QCOMPARE(adifRecords(path("all.adi")).size(), 4);
        QCOMPARE(prompt.count(QStringLiteral("information")), 1);
        // A filter that matches nothing is no error: the export succeeds and the file has no
        // records.
        QVERIFY(ham.exportAdif(path("none.adi"), QStringLiteral("stcall=NOBODY"), 0));
        QVERIFY(adifRecords(path("none.adi")).isEmpty());
        // QFile creates no missing folders, so this export already fails on opening. The counts of
        // the prompt add up over the whole test, hence 1 here and 2 further down.
        QVERIFY(!ham.exportAdif(m_pLog->dir.filePath(QStringLiteral("no/such/dir/x.adi")), QString(), 0));
        QCOMPARE(prompt.count(QStringLiteral("warning")), 1);
        // A file that cannot be written to the end is no exported log.
        QVERIFY(QFile::exists(QStringLiteral("/dev/full")));
        // On Linux this device can be opened, but writing to it reports a full disk. That reaches
        // the error path after opening, which the missing folder above does not.
        QVERIFY(!ham.exportAdif(QStringLiteral("/dev/full"), QString(), 0));
        QCOMPARE(prompt.count(QStringLiteral("warning")), 2);
        QCOMPARE(prompt.m_lEntries.last().stText, QStringLiteral("Can't write file \"/dev/full\""));
    }

    // Both readers get the same file and have to agree on the number of records, the number of
    // fields and each value. The generated QSOs are not consulted here; roundTripOfEveryField
    // covers them.
    void independentParserReadsOurFile()
    {
        requirePeer();
        ScriptedUserPrompt prompt;
        storeGenerated(200);
        CHamLog ham;
        QVERIFY(ham.exportAdif(path("peer_in.adi"), QString(), 0));
        QString stError;
        QVERIFY2(runPeer({QStringLiteral("parse"), path("peer_in.adi"), path("peer_out.json")}, &stError),
                 qPrintable(stError));
        QFile f(path("peer_out.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray aRecords =
            QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("records")).toArray();
        const QStringList lOurs = adifRecords(path("peer_in.adi"));
        QCOMPARE(aRecords.size(), 200);
        QCOMPARE(lOurs.size(), 200);
        for (int i = 0; i < 200; ++i) {
            const QJsonObject o = aRecords.at(i).toObject();
            // Each field opens with one "<", and the "<x:3>" inside some names is taken off again.
            // As a JSON object holds a key once, a tag written twice in a record would also break
            // the equality.
            QCOMPARE(o.size(), lOurs.at(i).count(QLatin1Char('<')) - lOurs.at(i).count(QStringLiteral("<x:3>")));
            for (auto it = o.begin(); it != o.end(); ++it)
                QCOMPARE(it.value().toString(), QsoData::adifTagValue(lOurs.at(i), it.key()));
        }
    }

    // The first record needs conversions: a call in small letters, an end past midnight, a submode
    // in place of the mode and a county with its state. The second lacks a frequency and an end
    // time and uses another program's mode name.
    void ourImportReadsTheParsersFile()
    {
        requirePeer();
        ScriptedUserPrompt prompt;
        QJsonArray aRecords;
        QJsonObject r1 {{QStringLiteral("call"), QStringLiteral("dl1abc")},
                        {QStringLiteral("qso_date"), QStringLiteral("20240101")},
                        {QStringLiteral("time_on"), QStringLiteral("2350")},
                        {QStringLiteral("time_off"), QStringLiteral("0010")},
                        {QStringLiteral("freq"), QStringLiteral("14.07412")},
                        {QStringLiteral("mode"), QStringLiteral("MFSK")},
                        {QStringLiteral("submode"), QStringLiteral("FT4")},
                        // ASCII values here; the package's writer counts UTF-8
                        // bytes, which ourImportReadsTheParsersNonAsciiValues checks.
                        {QStringLiteral("name"), QStringLiteral("Juergen")},
                        {QStringLiteral("comment"), QStringLiteral("two\r\nlines")},
                        {QStringLiteral("cnty"), QStringLiteral("MA,MIDDLESEX")},
                        {QStringLiteral("qslrdate"), QStringLiteral("20240105")},
                        {QStringLiteral("qsl_rcvd"), QStringLiteral("Y")}};
        QJsonObject r2 {{QStringLiteral("call"), QStringLiteral("F5AAA")},
                        {QStringLiteral("qso_date"), QStringLiteral("20240102")},
                        {QStringLiteral("time_on"), QStringLiteral("101500")},
                        {QStringLiteral("band"), QStringLiteral("40m")},
                        {QStringLiteral("mode"), QStringLiteral("BPSK31")},
                        {QStringLiteral("srx_string"), QStringLiteral("004")}};
        aRecords.append(r1);
        aRecords.append(r2);
        const QJsonObject doc {
            {QStringLiteral("header"), QJsonObject {{QStringLiteral("adif_ver"), QStringLiteral("3.1.2")}}},
            {QStringLiteral("records"), aRecords}};
        QFile f(path("peer.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(doc).toJson());
        // Closing writes out what QFile still buffers; the other process would otherwise find an
        // incomplete file.
        f.close();
        QString stError;
        QVERIFY2(runPeer({QStringLiteral("format"), path("peer.json"), path("peer.adi")}, &stError),
                 qPrintable(stError));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("peer.adi"), false));
        QCOMPARE(ham.lastImport().iAdded, 2);
        QCOMPARE(ham.lastImport().iBad, 0);
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), 2);
        QCOMPARE(l.at(0).stCall, QStringLiteral("DL1ABC"));
        // 00:10 is earlier than the start at 23:50, so the end belongs to the next day.
        QCOMPARE(l.at(0).dtEndTime, utc("2024-01-02T00:10:00"));
        // 14.07412 MHz has five decimals, and all of them must arrive in the value in Hz.
        QCOMPARE(l.at(0).uiFqTx, 14074120u);
        QCOMPARE(l.at(0).stMode, QStringLiteral("FT4"));
        QCOMPARE(l.at(0).stName, QStringLiteral("Juergen"));
        QCOMPARE(l.at(0).stInfo, QStringLiteral("two\r\nlines"));
        QCOMPARE(l.at(0).stState, QStringLiteral("MA"));
        QCOMPARE(l.at(0).stCnty, QStringLiteral("MIDDLESEX"));
        QCOMPARE(l.at(0).dateQslRcvd, QDate(2024, 1, 5));
        QCOMPARE(l.at(0).qslFlags, uint(QsoData::QslRcvdPaper));
        // The record names just the band 40m, for which the import fills in 7.070 MHz.
        QCOMPARE(l.at(1).uiFqTx, 7070000u);
        QCOMPARE(l.at(1).stMode, QStringLiteral("PSK31"));
        QCOMPARE(l.at(1).stExchgRcvd, QStringLiteral("004"));
        QCOMPARE(l.at(1).stBand, QStringLiteral("40m"));
    }

    void ourImportReadsTheParsersNonAsciiValues()
    {
        // The package's writer counts the UTF-8 bytes of each value and puts
        // a line end after every field.
        requirePeer();
        ScriptedUserPrompt prompt;
        const char *const kValues[][3] = {
            // name, QTH, comment
            {"Jörg", "Köln", "tnx fer qso 73 es gl"}, {"Jörgen Müller", "Zürich", "Grüße aus der Schweiz"},
            {"太郎", "東京", "73 お疲れ様でした"},    {"Сергей", "Москва", "Спасибо за связь"},
            {"Zoë 🙂", "Nîmes", "𝄞 music <3 cu"},  {"Ørjan", "Tromsø", "zwei\r\nZeilen ä"},
            {"Hans", "Berlin", "ascii only"},         {"Łukasz", "Łódź", "dzięki <b>QSO</b>"},
        };
        // The table may grow without other changes up to 60 rows, as i becomes the minute of the
        // start time: row 3 is at 10:03. The rising minutes also keep the sorted result in table
        // order.
        const int n = int(sizeof kValues / sizeof kValues[0]);
        QJsonArray aRecords;
        for (int i = 0; i < n; ++i) {
            aRecords.append(
                QJsonObject {{QStringLiteral("call"), QStringLiteral("DL%1XY").arg(i)},
                             {QStringLiteral("qso_date"), QStringLiteral("20240301")},
                             {QStringLiteral("time_on"), QStringLiteral("10%1").arg(i, 2, 10, QLatin1Char('0'))},
                             {QStringLiteral("freq"), QStringLiteral("7.025")},
                             {QStringLiteral("mode"), QStringLiteral("CW")},
                             {QStringLiteral("name"), QString::fromUtf8(kValues[i][0])},
                             {QStringLiteral("qth"), QString::fromUtf8(kValues[i][1])},
                             {QStringLiteral("comment"), QString::fromUtf8(kValues[i][2])}});
        }
        const QJsonObject doc {
            {QStringLiteral("header"), QJsonObject {{QStringLiteral("programid"), QStringLiteral("Prüfprogramm")}}},
            {QStringLiteral("records"), aRecords}};
        QFile f(path("peer_utf8.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(doc).toJson());
        f.close();
        QString stError;
        QVERIFY2(runPeer({QStringLiteral("format"), path("peer_utf8.json"), path("peer_utf8.adi")}, &stError),
                 qPrintable(stError));
        QFile adi(path("peer_utf8.adi"));
        QVERIFY(adi.open(QIODevice::ReadOnly));
        // "Jörgen Müller" has 13 characters but 15 bytes, since ö and ü take two each. This makes
        // sure that the file really has byte lengths: a reader counting characters would run on
        // into the line end and the next tag.
        QVERIFY(adi.readAll().contains("<name:15>Jörgen Müller\n")); // bytes, not characters
        CHamLog ham;
        QVERIFY(ham.importAdif(path("peer_utf8.adi"), false));
        QCOMPARE(ham.lastImport().iAdded, n);
        QCOMPARE(ham.lastImport().iBad, 0);
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), n);
        for (int i = 0; i < n; ++i) {
            QCOMPARE(l.at(i).stCall, QStringLiteral("DL%1XY").arg(i));
            QCOMPARE(l.at(i).stName, QString::fromUtf8(kValues[i][0]));
            QCOMPARE(l.at(i).stQTH, QString::fromUtf8(kValues[i][1]));
            QCOMPARE(l.at(i).stInfo, QString::fromUtf8(kValues[i][2]));
            QCOMPARE(l.at(i).stMode, QStringLiteral("CW"));
            QCOMPARE(l.at(i).uiFqTx, 7025000u);
        }
    }
};

QTEST_GUILESS_MAIN(TestAdifExport)
#include "tst_adifexport.moc"

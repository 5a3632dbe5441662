// ADIF values whose lengths other programs count in UTF-8 bytes instead of
// characters: each value is read exactly, through the record reader and
// through a whole-file import, and every value counted in characters (our
// own export) reads as it always did. Values the log cannot keep as given
// make a bad record, and damaged files are read in one pass.

#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logtesthelpers.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"

#include <QFile>

using namespace logtest;

namespace {

enum class Unit { Characters, Bytes };

QString field(const char *szTag, const QString &stValue, Unit unit, const char *szType = nullptr)
{
    const int iLength = unit == Unit::Bytes ? stValue.toUtf8().size() : stValue.size();
    QString st = QStringLiteral("<%1:%2").arg(QLatin1String(szTag)).arg(iLength);
    if (szType)
        st += QLatin1Char(':') + QLatin1String(szType);
    return st + QLatin1Char('>') + stValue;
}

struct Case
{
    const char *szName;
    const char *szValue; // UTF-8
    Unit unit;
    const char *szGap; // written after every field, as the writer does
};

// Each value goes into NAME (followed by the next field) and into COMMENT
// (the last field, followed by the end of the record).
const Case kCases[] = {
    {"ASCII", "Hans tnx 73", Unit::Characters, ""},
    {"ASCII, line ends between fields", "Hans tnx 73", Unit::Characters, "\n"},
    {"2-byte, characters", "Jörg", Unit::Characters, ""},
    {"2-byte, characters, line ends", "Jörg", Unit::Characters, "\n"},
    {"2-byte, bytes", "Jörg", Unit::Bytes, ""},
    {"2-byte, bytes, longer", "Jörgen Müller", Unit::Bytes, ""},
    {"2-byte, bytes, line ends", "Jörg", Unit::Bytes, "\n"},
    {"2-byte, bytes, longer, line ends", "Jörgen Müller", Unit::Bytes, "\n"},
    {"2-byte, bytes, blanks", "Jörgen Müller", Unit::Bytes, " "},
    {"Cyrillic, bytes", "Сергей из Москвы", Unit::Bytes, ""},
    {"3-byte, characters", "73 お疲れ様", Unit::Characters, ""},
    {"3-byte, bytes", "73 お疲れ様", Unit::Bytes, ""},
    {"3-byte, bytes, CR LF", "73 お疲れ様", Unit::Bytes, "\r\n"},
    {"non-BMP, characters", "𝄞 music 🙂", Unit::Characters, ""},
    {"non-BMP, bytes", "𝄞 music 🙂", Unit::Bytes, ""},
    {"'<' in value, characters", "Jörg <3 <x:3> ok", Unit::Characters, ""},
    {"'<' in value, bytes", "ö<b x<y", Unit::Bytes, ""},
    // Read as bytes, the field-shaped text would end the value exactly
    // before a "<X:1>" field; counted in characters it is part of it.
    {"field-shaped text, characters", "öööööö<X:1>a", Unit::Characters, ""},
};

QString recordOf(const Case &c, int i, bool bEndMark = true)
{
    const QString stValue = QString::fromUtf8(c.szValue);
    const QString stGap = QString::fromUtf8(c.szGap);
    const QStringList lFields {field("CALL", QStringLiteral("DL%1AB").arg(i), c.unit),
                               field("QSO_DATE", QStringLiteral("20240101"), c.unit),
                               field("TIME_ON", QTime(10, 0).addSecs(i).toString(QStringLiteral("hhmmss")), c.unit),
                               field("FREQ", QStringLiteral("14.025"), c.unit),
                               field("MODE", QStringLiteral("CW"), c.unit),
                               field("NAME", stValue, c.unit),
                               field("COMMENT", stValue, c.unit)};
    return lFields.join(stGap) + stGap + (bEndMark ? QStringLiteral("<EOR>") : QString());
}

bool writeFile(const QString &stPath, const QByteArray &ba)
{
    QFile f(stPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ba) == ba.size();
}

} // namespace

class TestAdifValues : public QObject
{
    Q_OBJECT

private:
    TempLog *m_pLog = nullptr;
    QString path(const char *sz) { return m_pLog->dir.filePath(QLatin1String(sz)); }

private slots:
    void initTestCase()
    {
        quietLogbookLog();
        m_pLog = new TempLog;
    }
    void cleanupTestCase() { delete m_pLog; }
    void init() { QVERIFY(m_pLog->reset()); }

    void recordReader_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(sizeof kCases / sizeof kCases[0]); ++i)
            QTest::newRow(kCases[i].szName) << i;
    }
    void recordReader()
    {
        QFETCH(int, index);
        const Case &c = kCases[index];
        const QString stValue = QString::fromUtf8(c.szValue);
        // With the end mark, as the import cuts records, and without it, as
        // a record may come on its own.
        for (const bool bEndMark : {true, false}) {
            const QString stRecord = recordOf(c, index, bEndMark);
            QsoData q;
            QVERIFY2(q.fromAdif(stRecord), qPrintable(stRecord));
            QCOMPARE(q.stCall, QStringLiteral("DL%1AB").arg(index));
            QCOMPARE(q.stName, stValue);
            QCOMPARE(q.stInfo, stValue);
            QCOMPARE(QsoData::adifTagValue(stRecord, QStringLiteral("comment")), stValue);
        }
    }

    void numbersAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("number");
        for (const char *sz : {"14.074",
                               "7",
                               "0",
                               "0.5",
                               "3.5999995",
                               "1296.12345678901",
                               "10368.1000000001",
                               "0.0000001",
                               "05.5",
                               "00",
                               ".5",
                               "7.",
                               "14.074 ",
                               " 7.1",
                               "+7.1",
                               "-0",
                               "1e1",
                               "7,1",
                               "7.1.2",
                               "x",
                               "4294.0000001",
                               "123456789",
                               "1234567890",
                               "99999999999999999"})
            QTest::newRow(sz) << QString::fromLatin1(sz);
    }
    void numbersAsQtReadsThem()
    {
        // Frequencies and zone numbers are read as Qt's own parsers read
        // them, also where a shortcut could differ in the last digit.
        QFETCH(QString, number);
        const QString stRest = QStringLiteral("<CALL:4>DL1X<QSO_DATE:8>20240101<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW");
        const QString stField = QStringLiteral("<FREQ:%1>%2<DXCC:%1>%2<CQZ:%1>%2").arg(number.size()).arg(number);
        QsoData band;
        QVERIFY(band.fromAdif(stRest + QStringLiteral("<EOR>")));
        bool bOk = false;
        const double d = number.toDouble(&bOk);
        const uint uiHz = bOk && d >= 0 && d <= 4294.0 ? uint(d * 1000000.0 + 0.5) : band.uiFqTx;
        // A frequency read as zero leaves the QSO without one.
        QsoData q;
        QCOMPARE(q.fromAdif(stRest + stField + QStringLiteral("<EOR>")), uiHz != 0);
        if (uiHz == 0)
            return;
        QCOMPARE(q.uiFqTx, uiHz);
        QCOMPARE(q.iDxcc, number.toUInt());
        QCOMPARE(q.iCqz, number.toUInt() != 0 ? number.toUInt() : band.iCqz);
    }

    void ourOwnRecordsReadAsWritten()
    {
        // Values of our writer, including ones whose byte-counted reading
        // would end right before a field or the end mark.
        QsoData q = makeQso(QStringLiteral("DL1ABC"), utc("2024-01-01T10:00:00"));
        const QStringList lValues {QStringLiteral("öööööö<X:1>a"), QStringLiteral("ööööö<EOR>"),
                                   QStringLiteral("Jörg "),        QStringLiteral("Jörg\n"),
                                   QStringLiteral("Jörg\r\n"),     QStringLiteral("𝄞𝄞 <CALL:1>X")};
        for (const QString &stValue : lValues) {
            q.stName = stValue;
            q.stInfo = stValue;
            q.stQTH = QStringLiteral("Köln");
            QsoData back;
            QVERIFY(back.fromAdif(q.toAdif()));
            QCOMPARE(back.stName, stValue);
            QCOMPARE(back.stInfo, stValue);
            QCOMPARE(back.stQTH, QStringLiteral("Köln"));
        }
    }

    void wholeFileImport()
    {
        ScriptedUserPrompt prompt;
        const int n = int(sizeof kCases / sizeof kCases[0]);
        QString st = QStringLiteral("<ADIF_VER:5>3.1.2\n<EOH>\n");
        for (int i = 0; i < n; ++i)
            st += recordOf(kCases[i], i) + QLatin1Char('\n');
        QVERIFY(writeFile(path("table.adi"), st.toUtf8()));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("table.adi"), false));
        QCOMPARE(ham.lastImport().iAdded, n);
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), n);
        for (int i = 0; i < n; ++i) {
            const QString stValue = QString::fromUtf8(kCases[i].szValue);
            QVERIFY2(l.at(i).stName == stValue && l.at(i).stInfo == stValue,
                     qPrintable(QStringLiteral("%1: %2 / %3")
                                    .arg(QLatin1String(kCases[i].szName), l.at(i).stName, l.at(i).stInfo)));
        }
    }

    void fileOfAnotherProgram()
    {
        // Five records of a writer that counts UTF-8 bytes, with gaps of
        // none, blanks, line ends and CR LF between fields.
        ScriptedUserPrompt prompt;
        CHamLog ham;
        QVERIFY(ham.importAdif(testdirs::testData("/adif/utf8-lengths.adi"), false));
        QCOMPARE(prompt.m_lEntries.first().stText,
                 QStringLiteral("Total: 5 QSO's\r\nAdded into LOG: 5\r\nBad QSO: 0\r\nExist QSO: 0"));
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), 5);
        const char *const kExpected[5][4] = {
            {"DL1JO", "Jörg", "", "tnx fer qso 73 es gl"},      {"HB9ZZ", "Jörgen Müller", "Zürich", "Grüße"},
            {"JA1XYZ", "太郎", "東京", "73 お疲れ様"},          {"F5ZOE", "Zoë", "", "𝄞 music 🙂 cu"},
            {"UA3ABC", "Сергей", "Москва", "Спасибо за связь"},
        };
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(l.at(i).stCall, QString::fromUtf8(kExpected[i][0]));
            QCOMPARE(l.at(i).stName, QString::fromUtf8(kExpected[i][1]));
            QCOMPARE(l.at(i).stQTH, QString::fromUtf8(kExpected[i][2]));
            QCOMPARE(l.at(i).stInfo, QString::fromUtf8(kExpected[i][3]));
            QCOMPARE(l.at(i).stMode, QStringLiteral("CW"));
        }
    }

    void hostileFile()
    {
        // Values holding "<" and field-shaped text, one record counted in
        // both units, words between fields, a typed field, a rejected
        // record, and a file that ends inside its last record.
        ScriptedUserPrompt prompt;
        CHamLog ham;
        QVERIFY(ham.importAdif(testdirs::testData("/adif/hostile.adi"), false));
        const CHamLog::ImportSummary &s = ham.lastImport();
        QCOMPARE(s.iRead, 7);
        QCOMPARE(s.iAdded, 5);
        QCOMPARE(s.iBad, 2);
        QCOMPARE(s.iAdded + s.iBad + s.iExisting, s.iRead);
        QVERIFY(prompt.m_lEntries.first().stText.startsWith(
            QStringLiteral("Total: 7 QSO's\r\nAdded into LOG: 5\r\nBad QSO: 2\r\nExist QSO: 0\r\n\nSee ")));
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), 5);
        const char *const kExpected[5][3] = {
            {"DL1H", "öööööö<X:1>a", "Jörg <3 <x:3> ok"},
            {"DL2H", "Jörg", "Grüße"},
            {"DL3H", "Jörg", "Grüße"},
            {"DL4H", "ö<b", "x<y ö"},
            {"DL6H", "Zoë", ""},
        };
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(l.at(i).stCall, QString::fromUtf8(kExpected[i][0]));
            QCOMPARE(l.at(i).stName, QString::fromUtf8(kExpected[i][1]));
            QCOMPARE(l.at(i).stInfo, QString::fromUtf8(kExpected[i][2]));
        }
        QFile bad(userDataDir() + QStringLiteral("/bad_qso.adi"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(bad.readAll()),
                 QStringLiteral("<NAME:5>Jörg<QSO_DATE:8>20240405<EOR>\n"
                                "<CALL:4>DL7H<QSO_DATE:8>20240407<TIME_ON:4>1000<FREQ:5>7.025<MODE:2>CW"
                                "<COMMENT:20>tnx fer\n"));
    }

    void callsTheLogCannotKeepMakeBadRecords()
    {
        // Each call in a record of its own; only the first fits its column
        // exactly as given.
        const QString kTwenty = QStringLiteral("DL1ABCDEFGHIJKLMNOPQ");
        QCOMPARE(kTwenty.size(), 20);
        const struct
        {
            const char *szTag;
            QString stCall;
        } kCalls[] = {
            {"CALL", kTwenty},
            {"CALL", QStringLiteral("DL1") + QChar(0) + QStringLiteral("NUL")},
            {"CALL", QStringLiteral("DL1\tTAB")},
            {"CALL", QStringLiteral("DL1\x7f")},
            {"CALL", QStringLiteral("DL1\u0085X")},
            {"CALL", kTwenty + QLatin1Char('X')},
            {"CALL", QString(5000, QLatin1Char('K'))},
            {"STATION_CALLSIGN", QStringLiteral("DL0") + QChar(0) + QStringLiteral("OWN")},
        };
        const int n = int(sizeof kCalls / sizeof kCalls[0]);
        ScriptedUserPrompt prompt;
        QString st = QStringLiteral("<ADIF_VER:5>3.1.2\n<EOH>\n");
        QStringList lBad;
        for (int i = 0; i < n; ++i) {
            QString stRecord =
                field("QSO_DATE", QStringLiteral("20240101"), Unit::Characters)
                + field("TIME_ON", QTime(10, 0).addSecs(i).toString(QStringLiteral("hhmmss")), Unit::Characters)
                + field("FREQ", QStringLiteral("14.025"), Unit::Characters)
                + field("MODE", QStringLiteral("CW"), Unit::Characters);
            const bool bOwn = qstrcmp(kCalls[i].szTag, "CALL") != 0;
            stRecord += field(kCalls[i].szTag, kCalls[i].stCall, Unit::Characters);
            if (bOwn)
                stRecord += field("CALL", QStringLiteral("DL%1OWN").arg(i), Unit::Characters);
            stRecord += QStringLiteral("<EOR>");
            if (i > 0)
                lBad.append(stRecord);
            st += stRecord + QLatin1Char('\n');
        }
        QVERIFY(writeFile(path("calls.adi"), st.toUtf8()));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("calls.adi"), false));
        QCOMPARE(ham.lastImport().iRead, n);
        QCOMPARE(ham.lastImport().iBad, n - 1);
        QCOMPARE(ham.lastImport().iAdded, 1);
        const QList<QsoData> l = CLogDb().selectQsos(QStringLiteral("sortby=UTC ASC"));
        QCOMPARE(l.size(), 1);
        QCOMPARE(l.first().stCall, kTwenty);
        QFile bad(userDataDir() + QStringLiteral("/bad_qso.adi"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        // Each rejected record exactly as it was cut from the file (shown
        // with its NUL made visible when it differs).
        const QByteArray baBad = bad.readAll();
        const QStringList lWritten = QString::fromUtf8(baBad.constData(), baBad.size()).split(QLatin1Char('\n'));
        QCOMPARE(lWritten.size(), lBad.size() + 1);
        for (int i = 0; i < lBad.size(); ++i)
            QVERIFY2(lWritten.at(i) == lBad.at(i),
                     qPrintable(QString(lWritten.at(i)).replace(QChar(0), QStringLiteral("\\0")).left(200)));
    }

    void runsOfAngleBracketsAreReadInOnePass()
    {
        // 10 MB of a damaged file: a record behind 5 MB of '<' (a name ends
        // at the first ':' after it), then 5 MB of "<x" the file ends in. A
        // reader that searched again from every '<' would not finish.
        ScriptedUserPrompt prompt;
        QByteArray ba = "<ADIF_VER:5>3.1.2\n<EOH>\n";
        ba += QByteArray(5 << 20, '<');
        ba += "<CALL:4>DL1X<QSO_DATE:8>20240101<TIME_ON:4>1200<FREQ:5>7.025<MODE:2>CW<EOR>\n";
        for (int i = 0; i < (5 << 20) / 2; ++i)
            ba += "<x";
        QVERIFY(writeFile(path("brackets.adi"), ba));
        CHamLog ham;
        QVERIFY(ham.importAdif(path("brackets.adi"), false));
        QCOMPARE(ham.lastImport().iRead, 1);
        QCOMPARE(ham.lastImport().iAdded, 1);
        QCOMPARE(CLogDb().selectQsos(QStringLiteral("stcall=DL1X")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAdifValues)
#include "tst_adifvalues.moc"

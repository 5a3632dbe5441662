// The spreadsheet writer: the steps it asks of its backend (recorded), the
// warning path of a backend that cannot make its workbook, the column
// letters, and the xlsx file writer read back by openpyxl.
#include "logviews/excelexport.h"
#include "logviews/xlsxbackend.h"
#include "platform/folders.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/recordingbackend.h"
#include "tests/common/testdirs.h"
#include "tests/common/typingprompt.h"
#include "tests/common/xlsxreadback.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using kovatest::FailingBackend;
using kovatest::RecordingBackend;

namespace {

// A fixed clock lets the tests spell out names that are built from the time. 5 March 2024,
// 14:07:31 gives the sheet name "05-03-2024 14 07" and the file name "Kova4 05-03-2024 14
// 07.xlsx": day first, seconds dropped.
const QDateTime kFakeNow(QDate(2024, 3, 5), QTime(14, 7, 31));

// A writer over a recording backend; the log outlives the writer.
struct Recorded
{
    // Shared with the backend, so a step recorded while the writer is being destroyed can still be
    // read after pExport.reset(). freezeHeaderSteps relies on this to see the finish step.
    std::shared_ptr<RecordingBackend::Log> pLog = std::make_shared<RecordingBackend::Log>();
    std::unique_ptr<CExcelExport> pExport;
    // The backend records its opening while the writer is constructed, so the log already holds
    // one step here. steps() cuts it off, and sheetNameFromClock checks it.
    Recorded() { pExport = std::make_unique<CExcelExport>(false, std::make_unique<RecordingBackend>(pLog), kFakeNow); }
    // The steps after "open".
    QStringList steps() const { return pLog->steps.mid(1); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each row of a slot
// ending in _data to the slot of the same name without it. The first tests check recorded steps or
// call static helpers and touch no disk. The xlsx tests write real files, and since a workbook is
// written when its CExcelExport is destroyed, they keep the writer in an inner scope or a
// unique_ptr and check the result after it is gone.
class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void writeCellSteps_data();
    void writeCellSteps();
    void writeRangeSteps_data();
    void writeRangeSteps();
    void formatAsTableSteps();
    void freezeHeaderSteps();
    void sheetNameFromClock();
    void failingBackendWarnsOnce();
    void columnName_data();
    void columnName();
    void cellText_data();
    void cellText();
    void uniqueHeaders();
    void xlsxReadBack();
    void xlsxNameTakenAndClosed();
    void xlsxUnwritableFolder();
    void xlsxFullDisk();
    void defaultWriterInUserData();
};

// Expected steps for one cell in row 1, column 2. Their order is part of the check: value, width,
// alignment, font, bold, fill, border. Alignment, bold and border leave no step when they are not
// asked for.
void TestExcelExport::writeCellSteps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("border");
    QTest::addColumn<QStringList>("expected");

    const QString v = QStringLiteral("value 1 2 Call");
    const QString f = QStringLiteral("font 1 2 #ff0000");
    const QString bg = QStringLiteral("fill 1 2 #a4a4a4");
    // The column gets one more than the width asked for: 10 becomes 11 here, and 0 becomes 1 in
    // the last row. Alignment 0 means that no align step is sent at all, rather than one with
    // defaults.
    QTest::newRow("width 10, no alignment") << 10 << 0 << false << false << QStringList {v, "width 2 11", f, bg};
    // 0x84 is Qt::AlignCenter, that is AlignHCenter (0x4) and AlignVCenter (0x80) together. The
    // align step carries the horizontal code first and the vertical one second, so both are the
    // same here.
    QTest::newRow("centred") << 5 << 0x84 << false << false
                             << QStringList {v, "width 2 6", "align 1 2 -4108 -4108", f, bg};
    QTest::newRow("right, vertical centre") << 5 << int(Qt::AlignRight | Qt::AlignVCenter) << false << false
                                            << QStringList {v, "width 2 6", "align 1 2 -4152 -4108", f, bg};
    // 0x1 is Qt::AlignLeft with no vertical flag. The vertical code then falls back to -4107,
    // which none of the other rows gets.
    QTest::newRow("left alone") << 5 << 0x1 << false << false
                                << QStringList {v, "width 2 6", "align 1 2 -4131 -4107", f, bg};
    // The opposite gap: a vertical flag without a horizontal one falls back to -4131, the same
    // code that left alignment gets.
    QTest::newRow("top, no horizontal part")
        << 5 << int(Qt::AlignTop) << false << false << QStringList {v, "width 2 6", "align 1 2 -4131 -4160", f, bg};
    QTest::newRow("bold") << 5 << 0 << true << false << QStringList {v, "width 2 6", f, "bold 1 2", bg};
    QTest::newRow("border") << 5 << 0 << false << true << QStringList {v, "width 2 6", f, bg, "border 1 2"};
    QTest::newRow("bold and border") << 0 << 0 << true << true
                                     << QStringList {v, "width 2 1", f, "bold 1 2", bg, "border 1 2"};
}

void TestExcelExport::writeCellSteps()
{
    QFETCH(int, width);
    QFETCH(int, alignment);
    QFETCH(bool, bold);
    QFETCH(bool, border);
    QFETCH(QStringList, expected);
    Recorded rec;
    QVERIFY(rec.pExport->isOpen());
    // The text colour comes before the fill colour in the argument list. Red and grey differ, so
    // swapped arguments would show up in the font and fill steps.
    rec.pExport->writeCell(1, 2, QStringLiteral("Call"), bold, Qt::red, QColor(164, 164, 164), width, alignment,
                           border);
    QCOMPARE(rec.steps(), expected);
}

void TestExcelExport::writeRangeSteps_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("lastColumn");
    QTest::addColumn<QStringList>("expected");
    // Row 1 belongs to the headers, so data starts at A2 and ends in row rowCount + 1: 3 rows give
    // A2 to C4. The last number in the step is the count of rows.
    QTest::newRow("3 rows to C") << 3 << "C" << QStringList {"range A2 C4 3"};
    // The end of the range comes from the letters passed in, not from the length of the rows: the
    // test's rows hold three values, yet the range reaches AB.
    QTest::newRow("1 row to AB") << 1 << "AB" << QStringList {"range A2 AB2 1"};
    // An empty column name, which columnName(0) returns, makes writeRange send nothing, even
    // though there are rows to write.
    QTest::newRow("no last column") << 3 << "" << QStringList {};
}

void TestExcelExport::writeRangeSteps()
{
    QFETCH(int, rowCount);
    QFETCH(QString, lastColumn);
    QFETCH(QStringList, expected);
    Recorded rec;
    QVariantList rows;
    // Each row is wrapped in a QVariant of its own. Without that, streaming a QVariantList into
    // another one would append its elements, and the rows would melt into one flat list.
    for (int r = 0; r < rowCount; ++r)
        rows << QVariant(QVariantList {QStringLiteral("r%1").arg(r), 14.074, QString()});
    rec.pExport->writeRange(rowCount, rows, lastColumn);
    QCOMPARE(rec.steps(), expected);
    if (!expected.isEmpty()) {
        // The first data row lands in sheet row 2, and columns count from 1. A double is passed on
        // as it is and reads back as "14.074".
        QCOMPARE(rec.pLog->text(2, 1), QStringLiteral("r0"));
        QCOMPARE(rec.pLog->text(2, 2), QStringLiteral("14.074"));
    }
}

void TestExcelExport::formatAsTableSteps()
{
    Recorded rec;
    rec.pExport->formatAsTable(3, QStringLiteral("C"));
    // The table spans the header and the data, so 3 rows end in row 4, the same row writeRange
    // reaches for 3 rows. A2 is selected before the freeze and again at the end, after the
    // selection of the whole table. The outer parentheses keep the preprocessor from splitting the
    // braced list at its commas.
    QCOMPARE(rec.steps(), (QStringList {"select A2", "freeze", "autofit", "select A1:C4", "table TableQSOs $A$1:$C$4",
                                        "select A2"}));
}

void TestExcelExport::freezeHeaderSteps()
{
    Recorded rec;
    rec.pExport->freezeHeader();
    QCOMPARE(rec.steps(), (QStringList {"select A2", "freeze"}));
    // Destroying the writer is what finishes the workbook; there is no separate close call. The
    // writer was built with false, and the log shows 0 for it.
    rec.pExport.reset();
    QCOMPARE(rec.pLog->steps.last(), QStringLiteral("finish 0"));
}

void TestExcelExport::sheetNameFromClock()
{
    Recorded rec;
    // The time is written with a space because Excel does not accept a colon in a sheet name. The
    // backend receives this same name when it is opened.
    QCOMPARE(rec.pExport->sheetName(), QStringLiteral("05-03-2024 14 07"));
    QCOMPARE(rec.pLog->steps.first(), QStringLiteral("open 05-03-2024 14 07"));
}

void TestExcelExport::failingBackendWarnsOnce()
{
    // Has to exist before the writer: the backend is tried in the writer's constructor, and
    // isOpen() is already false on the next line.
    TypingPrompt prompt;
    int iCalls = 0;
    {
        CExcelExport xls(false, std::make_unique<FailingBackend>(&iCalls), kFakeNow);
        QVERIFY(!xls.isOpen());
        // Callers check isOpen; a careless one must still write nothing.
        xls.writeCell(1, 1, QStringLiteral("x"), true, Qt::black, Qt::gray, 3, 0x84, true);
        xls.writeRange(1, QVariantList {QVariant(QVariantList {1})}, QStringLiteral("A"));
        xls.formatAsTable(1, QStringLiteral("A"));
        xls.freezeHeader();
    }
    // Read after the scope has closed, so the destructor is covered as well as the four calls:
    // nothing reached the backend. The single warning shows that those calls did not each complain
    // again.
    QCOMPARE(iCalls, 0);
    QCOMPARE(prompt.count("warning"), 1);
    QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("Warning"));
    QVERIFY(prompt.m_lEntries.first().stText.contains(QStringLiteral("/nowhere/Kova4.xlsx")));
    QVERIFY(prompt.m_lEntries.first().stText.contains(QStringLiteral("Permission denied")));
}

// Column letters count in base 26 without a zero, so the steps after Z, AZ and ZZ are where an
// off-by-one would show. 52 is 1*26 + 26, hence AZ; 702 is 26*26 + 26, hence ZZ, and 703 starts
// AAA. 16384 (XFD) is the last column of an xlsx sheet, and 0, which is no column, gives an empty
// string.
void TestExcelExport::columnName_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    const QList<QPair<int, const char *>> cases {{1, "A"},    {24, "X"},    {25, "Y"},      {26, "Z"},
                                                 {27, "AA"},  {28, "AB"},   {52, "AZ"},     {53, "BA"},
                                                 {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}, {0, ""}};
    for (const auto &c : cases)
        QTest::newRow(qPrintable(QString::number(c.first))) << c.first << QString::fromLatin1(c.second);
}

void TestExcelExport::columnName()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(CExcelExport::columnName(column), letters);
}

void TestExcelExport::cellText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "DL1ABC"
                           << "DL1ABC";
    QTest::newRow("formula stays text") << "=1+1"
                                        << "=1+1";
    QTest::newRow("tab and line break kept") << "a\tb\nc"
                                             << "a\tb\nc";
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // "\x01b" would be the single character 0x1b. The carriage return goes too, while the row
    // above keeps tab and line feed.
    QTest::newRow("control characters dropped") << QString("a\x01"
                                                           "b\x1f\rc\x07")
                                                << "abc";
    // 32767 characters is the most an Excel cell can hold. A text of exactly that length must come
    // through uncut.
    QTest::newRow("at the limit") << QString(32767, 'x') << QString(32767, 'x');
    QTest::newRow("cut at the limit") << QString(40000, 'y') << QString(32767, 'y');
    // The last sign needs two UTF-16 units, so the text is 32768 long. A plain cut at 32767 would
    // leave half of the pair, so the whole pair has to go and 32766 characters remain.
    QString stSurrogate = QString(32766, 'z') + QString::fromUtf8("\xF0\x9F\x93\xBB");
    QTest::newRow("no half character") << stSurrogate << QString(32766, 'z');
}

void TestExcelExport::cellText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(XlsxBackend::cellText(text), expected);
}

void TestExcelExport::uniqueHeaders()
{
    // Excel compares table column names without regard to case and wants them to be unique. So
    // "qsl-s" counts as the third QSL-S and becomes "qsl-s3", keeping its own spelling, while the
    // first of each name stays as it is.
    QCOMPARE(XlsxBackend::uniqueHeaders({"Call", "QSL-S", "QSL-R", "QSL-S", "QSL-R", "qsl-s", "Band"}),
             (QStringList {"Call", "QSL-S", "QSL-R", "QSL-S2", "QSL-R2", "qsl-s3", "Band"}));
}

// Writes one small workbook through the real backend and reads it back with openpyxl, so the
// checks hold for the stored file and not just for the calls made.
void TestExcelExport::xlsxReadBack()
{
    TypingPrompt prompt;
    QTemporaryDir dir;
    QStringList opened;
    // The opener is a static hook that stays set between tests. The lambda holds a reference to
    // the local list, so it has to be taken out again before this function returns.
    XlsxBackend::setOpener([&](const QString &p) { opened << p; });
    auto pBackend = std::make_unique<XlsxBackend>(dir.path());
    {
        CExcelExport xls(false, std::move(pBackend), kFakeNow);
        QVERIFY(xls.isOpen());
        const QColor grey(164, 164, 164);
        xls.writeCell(1, 1, QStringLiteral("Call"), true, Qt::black, grey, 10, 0, false);
        xls.writeCell(1, 2, QStringLiteral("QSL-S"), true, Qt::black, grey, 3, 0x84, true);
        xls.writeCell(1, 3, QStringLiteral("QSL-S"), false, QColor(255, 0, 0), QColor(0, 128, 255), 4,
                      int(Qt::AlignRight | Qt::AlignVCenter), false);
        QVariantList rows;
        // The rows mix the kinds of values that must be kept apart: text that looks like a
        // formula, digits with spaces, a date, a number, an empty string, a control character and
        // a date with time.
        rows << QVariant(QVariantList {"=1+1", "14 074 000 ", QDate(2024, 2, 11)});
        rows << QVariant(QVariantList {"DL1ABC", 7, QString()});
        rows << QVariant(QVariantList {QString("bad\x02text"), QDateTime(QDate(2024, 1, 1), QTime(12, 34, 56), Qt::UTC),
                                       "longest text in C"});
        xls.writeRange(3, rows, CExcelExport::columnName(3));
        // Below the table: left alone.
        xls.writeCell(6, 1, QStringLiteral("left"), false, Qt::black, Qt::white, 2, Qt::AlignLeft, true);
        xls.formatAsTable(3, CExcelExport::columnName(3));
    }
    XlsxBackend::setOpener({});
    const QString stPath = dir.path() + QStringLiteral("/Kova4 05-03-2024 14 07.xlsx");
    QCOMPARE(opened, QStringList {stPath});
    // The operator is told where the file went; nothing is left beside it.
    QCOMPARE(prompt.count("information"), 1);
    QCOMPARE(prompt.m_lEntries.last().stText, QStringLiteral("The workbook is written to\n") + stPath);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QFileInfo(stPath).fileName()});

    const QJsonObject book = kovatest::readXlsxBack(stPath);
    QVERIFY2(!book.isEmpty(), "openpyxl could not read the workbook");
    QCOMPARE(book["title"].toString(), QStringLiteral("05-03-2024 14 07"));
    QCOMPARE(book["sheets"].toArray().size(), 1);
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
    QVERIFY(book["active"].toArray().contains(QStringLiteral("A2")));
    QCOMPARE(book["tables"].toObject()["TableQSOs"].toString(), QStringLiteral("A1:C4"));
    // The names in the table definition and the texts in the header cells have to agree, so a
    // renamed duplicate must reach both. The second QSL-S is checked here and again in cell C1.
    QCOMPARE(book["headers"].toObject()["TableQSOs"].toArray().toVariantList(),
             (QVariantList {"Call", "QSL-S", "QSL-S2"}));

    const QJsonObject cells = book["cells"].toObject();
    // An address that is not in the book yields an empty object, so a comparison with an expected
    // text fails instead of crashing.
    auto cell = [&](const char *a) { return cells[QLatin1String(a)].toObject(); };
    QCOMPARE(cell("A1")["value"].toString(), QStringLiteral("Call"));
    QCOMPARE(cell("A1")["bold"].toBool(), true);
    // The writer stores black as the theme's text colour (black).
    QCOMPARE(cell("A1")["font"].toString(), QStringLiteral("theme:1"));
    // Colours read back with the alpha byte in front: 164 is A4 in hex, so the grey is FF followed
    // by A4A4A4.
    QCOMPARE(cell("A1")["fill"].toString(), QStringLiteral("FFA4A4A4"));
    QVERIFY(cell("A1")["h"].isNull());
    QVERIFY(cell("A1")["border"].isNull());
    QCOMPARE(cell("B1")["h"].toString(), QStringLiteral("center"));
    QCOMPARE(cell("B1")["v"].toString(), QStringLiteral("center"));
    QCOMPARE(cell("B1")["border"].toString(), QStringLiteral("thin"));
    QCOMPARE(cell("C1")["value"].toString(), QStringLiteral("QSL-S2"));
    QCOMPARE(cell("C1")["bold"].toBool(), false);
    QCOMPARE(cell("C1")["font"].toString(), QStringLiteral("FFFF0000"));
    QCOMPARE(cell("C1")["fill"].toString(), QStringLiteral("FF0080FF"));
    QCOMPARE(cell("C1")["h"].toString(), QStringLiteral("right"));
    QCOMPARE(cell("A2")["value"].toString(), QStringLiteral("=1+1"));
    // Type "s" is a string; openpyxl would report a formula as "f". The value alone could not tell
    // the two apart, since a formula reads back as "=1+1" too.
    QCOMPARE(cell("A2")["type"].toString(), QStringLiteral("s"));
    QCOMPARE(cell("B2")["value"].toString(), QStringLiteral("14 074 000 "));
    // Numbers and dates are cells of their kind.
    QCOMPARE(cell("B3")["value"].toDouble(), 7.0);
    QCOMPARE(cell("B3")["type"].toString(), QStringLiteral("n"));
    // An empty string leaves the cell without a value instead of storing an empty text.
    QVERIFY(cell("C3")["value"].isNull());
    // A QDate reads back as midnight of that day, so it is the number format that sets it apart
    // from the QDateTime in B4, whose format also shows the time.
    QCOMPARE(cell("C2")["value"].toString(), QStringLiteral("2024-02-11T00:00:00"));
    QCOMPARE(cell("C2")["type"].toString(), QStringLiteral("d"));
    QCOMPARE(cell("C2")["format"].toString(), QStringLiteral("yyyy-mm-dd"));
    QCOMPARE(cell("B4")["value"].toString(), QStringLiteral("2024-01-01T12:34:56"));
    QCOMPARE(cell("B4")["format"].toString(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    QCOMPARE(cell("A4")["value"].toString(), QStringLiteral("badtext"));
    QCOMPARE(cell("A6")["h"].toString(), QStringLiteral("left"));
    // Bottom is the format's default: the writer stores no vertical alignment.
    QVERIFY(cell("A6")["v"].isNull());
    QCOMPARE(cell("A6")["border"].toString(), QStringLiteral("thin"));
    QCOMPARE(cell("A6")["fill"].toString(), QStringLiteral("FFFFFFFF"));

    // The table's auto-fit: the longest text + 1 ("longest text in C", 17).
    const QJsonObject widths = book["widths"].toObject();
    // The file stores 0.7109375 more than the width asked for, so 17 + 1 reads back as 18.7109375.
    QCOMPARE(widths["C"].toDouble(), 18.7109375);
    // The longest text in A is "badtext", 7 characters once the control character is dropped,
    // which makes 8. The auto-fit replaces the width of 10 that writeCell had asked for.
    QCOMPARE(widths["A"].toDouble(), 8.7109375);
}

// An existing file must not be overwritten: the plain name is taken beforehand, so the first
// writer moves on to " (2)" and the second, run after the first has saved, to " (3)".
void TestExcelExport::xlsxNameTakenAndClosed()
{
    QTemporaryDir dir;
    QStringList opened;
    XlsxBackend::setOpener([&](const QString &p) { opened << p; });
    QFile taken(dir.path() + QStringLiteral("/Kova4 05-03-2024 14 07.xlsx"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    {
        // The first argument is true here and false in xlsxReadBack. It decides whether the opener
        // is called with the path once the workbook is saved.
        CExcelExport xls(true, std::make_unique<XlsxBackend>(dir.path()), kFakeNow);
        QVERIFY(xls.isOpen());
        xls.writeCell(1, 1, QStringLiteral("Call"), false, Qt::black, Qt::white, 10, 0, false);
        xls.freezeHeader();
    }
    {
        CExcelExport xls(true, std::make_unique<XlsxBackend>(dir.path()), kFakeNow);
        xls.writeCell(1, 1, QStringLiteral("Call"), false, Qt::black, Qt::white, 10, 0, false);
    }
    XlsxBackend::setOpener({});
    // Saved, not opened.
    QVERIFY(opened.isEmpty());
    const QString stSecond = dir.path() + QStringLiteral("/Kova4 05-03-2024 14 07 (2).xlsx");
    const QJsonObject book = kovatest::readXlsxBack(stSecond);
    QCOMPARE(book["cells"].toObject()["A1"].toObject()["value"].toString(), QStringLiteral("Call"));
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
    // No table, so no auto-fit: the width from writeCell stands, 10 + 1 and the stored 0.7109375.
    QCOMPARE(book["widths"].toObject()["A"].toDouble(), 11.7109375);
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/Kova4 05-03-2024 14 07 (3).xlsx")).size() > 0);
    // Still zero bytes: the file that held the name first was not touched.
    QCOMPARE(QFileInfo(taken.fileName()).size(), 0);
}

// A disk that fills while the workbook is written (the writer does not see
// it: its temporary parts are cut without an error): the warning says
// which file, and neither it nor a part of it is left.
void TestExcelExport::xlsxFullDisk()
{
    TypingPrompt prompt;
    QTemporaryDir dir;
    XlsxBackend::setOpener([](const QString &) {});
    // Held by pointer so that the test can choose the moment of writing, which is the destruction,
    // and place it under the size limit below.
    auto pXls = std::make_unique<CExcelExport>(false, std::make_unique<XlsxBackend>(dir.path()), kFakeNow);
    QVERIFY(pXls->isOpen());
    QVariantList rows;
    // Enough rows for the workbook to outgrow the 8 KiB limit. With just a few it could fit, and
    // nothing would fail.
    for (int i = 0; i < 5000; ++i)
        rows << QVariant(QVariantList {QStringLiteral("DL%1ABC").arg(i), i, QDate(2024, 1, 1).addDays(i % 300)});
    pXls->writeRange(rows.size(), rows, CExcelExport::columnName(3));
    {
        // Set after opening and after writeRange, so the failure falls into the final write and
        // not into the isOpen() check above.
        kovatest::FileSizeLimit full(8 * 1024);
        QVERIFY(full.isSet());
        pXls.reset(); // the workbook is written now
    }
    XlsxBackend::setOpener({});
    QCOMPARE(prompt.count("information"), 0);
    // The number of warnings is left open, but the first must name the workbook. No information
    // box may appear, since that one reports success.
    QVERIFY(prompt.count("warning") >= 1);
    QVERIFY2(prompt.m_lEntries.first().stText.startsWith(
                 QStringLiteral("The workbook %1 cannot be written").arg(dir.path() + "/Kova4 05-03-2024 14 07.xlsx")),
             qPrintable(prompt.m_lEntries.first().stText));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Goes through folders that cannot take the workbook. In the first cases the writer fails to open;
// in the last one it opens and the failure comes at the end.
void TestExcelExport::xlsxUnwritableFolder()
{
    QTemporaryDir dir;
    // A file where the folder should be: no folder can be made there.
    QFile blocker(dir.path() + QStringLiteral("/Exports"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TypingPrompt prompt;
    {
        CExcelExport xls(false, std::make_unique<XlsxBackend>(blocker.fileName() + QStringLiteral("/sub")), kFakeNow);
        QVERIFY(!xls.isOpen());
    }
    QCOMPARE(prompt.count("warning"), 1);
    QCOMPARE(prompt.m_lEntries.first().stTitle, QStringLiteral("Warning"));
    QVERIFY2(prompt.m_lEntries.first().stText.contains(blocker.fileName()), qPrintable(prompt.m_lBoxes.first()));

    // A folder that exists but takes no file.
    QDir().mkpath(dir.path() + QStringLiteral("/ro"));
    QFile::setPermissions(dir.path() + QStringLiteral("/ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // (Running as root, the folder takes the file anyway.)
    const bool bRoot = QFileInfo(dir.path() + QStringLiteral("/ro")).isWritable();
    {
        CExcelExport xls(true, std::make_unique<XlsxBackend>(dir.path() + QStringLiteral("/ro")), kFakeNow);
        if (!bRoot)
            QVERIFY(!xls.isOpen());
    }
    if (!bRoot) {
        // The second warning adds to the one from the blocked folder above, because the same
        // prompt collects the boxes of the whole test.
        QCOMPARE(prompt.count("warning"), 2);
        QVERIFY(prompt.m_lBoxes.last().contains(QStringLiteral("/ro/Kova4 05-03-2024 14 07.xlsx")));
        QVERIFY(prompt.m_lBoxes.last().contains(QStringLiteral("denied"), Qt::CaseInsensitive));
    }
    // A folder that exists but takes no file, even for root.
    const int nProc = prompt.count("warning");
    {
        CExcelExport xls(true, std::make_unique<XlsxBackend>(QStringLiteral("/proc/self")), kFakeNow);
        QVERIFY(!xls.isOpen());
    }
    QCOMPARE(prompt.count("warning"), nProc + 1);
    // The fixed part of the message is checked up to the colon. The reason behind it comes from
    // the system and is left open.
    QVERIFY2(prompt.m_lBoxes.last().startsWith(
                 QStringLiteral("The workbook /proc/self/Kova4 05-03-2024 14 07.xlsx cannot be written: ")),
             qPrintable(prompt.m_lBoxes.last()));

    // The folder vanishes before the workbook is written: one more warning
    // with the path and the writer's reason, and no file.
    const QString stGone = dir.path() + QStringLiteral("/gone");
    const int nBefore = prompt.count("warning");
    {
        CExcelExport xls(true, std::make_unique<XlsxBackend>(stGone), kFakeNow);
        // Opening succeeds, and the folder is removed while the writer is still alive, so the
        // failure can surface only when the destructor writes the file.
        QVERIFY(xls.isOpen());
        QVERIFY(QDir(stGone).removeRecursively());
    }
    QCOMPARE(prompt.count("warning"), nBefore + 1);
    QVERIFY2(prompt.m_lBoxes.last().contains(stGone + QStringLiteral("/Kova4 05-03-2024 14 07.xlsx")),
             qPrintable(prompt.m_lBoxes.last()));
    QVERIFY(!QFileInfo::exists(stGone));
    // Gives the write permission back before QTemporaryDir removes the tree at the end of the
    // function.
    QFile::setPermissions(dir.path() + QStringLiteral("/ro"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The one test that passes neither backend nor clock, so it covers the defaults: an xlsx file in
// the Exports folder of the user data and a name from the current time.
void TestExcelExport::defaultWriterInUserData()
{
    QStringList opened;
    XlsxBackend::setOpener([&](const QString &p) { opened << p; });
    QString stName;
    {
        CExcelExport xls(false);
        QVERIFY(xls.isOpen());
        // Copied while the writer lives, because the real clock makes the name unknown beforehand
        // and the file appears only after the writer is gone.
        stName = xls.sheetName();
        xls.writeCell(1, 1, QStringLiteral("Call"), true, Qt::black, Qt::gray, 4, 0, false);
    }
    XlsxBackend::setOpener({});
    QCOMPARE(opened.size(), 1);
    // Start and end are compared separately, which leaves room for a number such as " (2)" if the
    // name is already taken.
    QVERIFY(opened.first().startsWith(userDataDir() + QStringLiteral("/Exports/Kova4 ") + stName));
    QVERIFY(opened.first().endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFileInfo(opened.first()).size() > 0);
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in a .cpp file,
// so its moc output has to be included below.
QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"

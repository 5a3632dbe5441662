// The SQL report builder: the term rule and statement composer as tables,
// the report records, and the dialog driven by clicks and keys over a filled
// logbook, every result checked against the sqlite3 program (the same
// statement with its values set by .parameter set, and an independent
// condition written by hand); the saved-reports file read back with jq.

#include "../common/filledlogbook.h"
#include "logbook/cdbquorvel.h"
#include "logviews/querytableheader.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/dlgquerybuilder.h"
#include "qsoedit/filterfields.h"
#include "qsoedit/queryreport.h"
#include "qsoedit/reportfile.h"
#include "qsoedit/reportsql.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using reportsql::Joiner;
using reportsql::TermKind;

// Lets the test tables carry the kind as a column. It has to stand outside any namespace and
// before the first use of the type in a variant.
Q_DECLARE_METATYPE(reportsql::TermKind)

namespace {

// Rows of the fixture; initTestCase() adds the three hostile calls, so the log holds 303. That is
// more than the 256 rows the result model loads at first, which hiddenFieldFilterStays() counts
// on.
const int kLogSize = 300;

// Calls that would change a composed statement if they were spliced in.
const char *const kHostileCalls[] = {"x' OR '1'='1", "a%'); DROP TABLE tbl_logQSO; --", "A'B1X"};

// Writes a bound value as an SQL literal of the same type, so that the sqlite3 program compares
// with what the dialog bound. Types other than integers and doubles go out as quoted text.
QString sqlLiteral(const QVariant &v)
{
    if (v.userType() == QMetaType::LongLong || v.userType() == QMetaType::Int)
        return QString::number(v.toLongLong());
    if (v.userType() == QMetaType::Double) {
        // 17 digits carry a double over without loss. A whole one such as 1000.0 prints as "1000",
        // which SQLite would read as an integer, so it gets ".0"; 2.5 stays as it is.
        QString st = QString::number(v.toDouble(), 'g', 17);
        if (!st.contains(QLatin1Char('.')) && !st.contains(QLatin1Char('e')))
            st += QStringLiteral(".0");
        return st;
    }
    QString st = v.toString();
    // An apostrophe inside the literal is doubled: a'b becomes 'a''b'.
    st.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + st + QLatin1Char('\'');
}

// Turns the model into lines like those the sqlite3 program prints: values joined by "|", and null
// as an empty value, to match the .nullvalue setting in sqliteRows().
QStringList modelRows(QSqlQueryModel *pModel)
{
    // The model loads its rows in batches. Without this loop a result of 303 rows would be
    // compared by its first 256.
    while (pModel->canFetchMore())
        pModel->fetchMore();
    QStringList lRows;
    for (int r = 0; r < pModel->rowCount(); ++r) {
        QStringList lValues;
        for (int c = 0; c < pModel->columnCount(); ++c) {
            const QVariant v = pModel->data(pModel->index(r, c));
            lValues << (v.isNull() ? QString() : v.toString());
        }
        lRows << lValues.join(QLatin1Char('|'));
    }
    return lRows;
}

} // namespace

// The engine tests call the reportsql functions and the report record directly. The others open a
// dialog over the shared log and work it with mouse and keys. checkAgainstSqlite() then shows that
// the dialog ran its statement properly, while hand-written conditions show that the statement
// means the right thing. The log is filled once for the whole run, so a test must leave its rows
// as they are; the prompt and the report file are reset before every test and data row.
class TstQueryBuilder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // Engine
    void classifyTerm_data();
    void classifyTerm();
    void splitTerms_data();
    void splitTerms();
    void composeRefusesUnknownNames();
    void composeQuotesNames();
    void reportRecords();
    void readFieldMissingKeys();

    // Dialog
    void withoutViewOnlySavedReports();
    void firstSelection();
    void gridActions();
    void emptyResultAndGroups();
    void headerGroupByBox();
    void dragMovesGridRows();
    void dragAcrossHiddenRows();
    void filters_data();
    void filters();
    void filterChangeReappliesAll();
    void hiddenFieldFilterStays();
    void hostileFilters();
    void columnsFilteredApart_data();
    void columnsFilteredApart();

    // Saved reports
    void firstSaveCreatesFile();
    void saveReplacesInPlace();
    void saveUnderLogDataBase();
    void duplicateNamesListLater();
    void keysAreCaseSensitive();
    void unopenableFile();
    void refusedReports_data();
    void refusedReports();

private:
    // The path m_db has open and sqlite() reads by default, so both sides look at one log.
    QString dbFile() const { return m_dir.filePath(QStringLiteral("log.db3")); }
    QString sqlite(const QString &stScript, const QString &stFile = QString()) const;
    QStringList sqliteRows(const QString &stSql, const QVariantList &binds) const;
    int sqliteCount(const QString &stWhere) const;
    QString jq(const QString &stFilter) const;
    std::unique_ptr<CDlgQueryBuilder> open();
    void select(CDlgQueryBuilder *pDlg, const QString &stEntry);
    void toggleBySpace(CDlgQueryBuilder *pDlg, int iRow, int iColumn);
    void clickCell(CDlgQueryBuilder *pDlg, int iRow, int iColumn);
    void clickCheck(CDlgQueryBuilder *pDlg, int iRow, int iColumn);
    void clickTitle(CDlgQueryBuilder *pDlg, int iSection);
    void clickRowButton(CDlgQueryBuilder *pDlg, int iRow, const QString &stText);
    void typeFilter(CDlgQueryBuilder *pDlg, const QString &stField, const QString &stText);
    void checkAgainstSqlite(CDlgQueryBuilder *pDlg);
    QStringList gridFields(CDlgQueryBuilder *pDlg) const;
    int visiblePos(CDlgQueryBuilder *pDlg, const QString &stField) const;
    void writeReportFile(const QByteArray &content);

    // First of the members and so destroyed last, after the logbook whose file lies in it.
    QTemporaryDir m_dir;
    CDBQuorvel m_db;
    // Answers prompts from m_qTexts and records them in m_lEntries, so a test queues an answer
    // before the click that asks for it and reads the entries afterwards.
    ScriptedUserPrompt m_prompt;
};

// Opens the log, fills it and adds the hostile calls. The query without a connection argument and
// open() both use the default connection, so the logbook has to be open before either.
void TstQueryBuilder::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    QVERIFY(m_db.openFile(dbFile()));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(kLogSize);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    QSqlQuery q;
    // The calls are bound rather than written into the statement, so they reach the table letter
    // for letter.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO tbl_logQSO (stCall, stMode, frRx, qslFlags, startTime) "
                                     "VALUES (?, 'CW', 14010000, 0, '2025-01-01 00:00:00')")));
    for (const char *sz : kHostileCalls) {
        q.addBindValue(QString::fromUtf8(sz));
        QVERIFY(q.exec());
    }
    // Opening a file for writing does not create its folder, and writeReportFile() needs one.
    QDir().mkpath(QFileInfo(reportfile::path()).absolutePath());
}

// Runs before every test function and every data row, so the counts of warnings and prompts start
// at zero each time.
void TstQueryBuilder::init()
{
    m_prompt.m_lEntries.clear();
    // An answer left in the queue would go to the next test's first prompt.
    m_prompt.m_qTexts.clear();
    QFile::remove(reportfile::path());
    // unopenableFile() puts a folder in the file's place, which QFile::remove() does not take
    // away. If the path does not exist, this does nothing.
    QDir(reportfile::path()).removeRecursively();
}

// Feeds a script to the sqlite3 program, which runs apart from the application's database code,
// and returns what it prints. Errors are only logged, so a failed script shows up as missing
// output in the caller's comparison.
QString TstQueryBuilder::sqlite(const QString &stScript, const QString &stFile) const
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {stFile.isEmpty() ? dbFile() : stFile});
    p.write(stScript.toUtf8());
    // The program reads until its input ends. With the channel left open, the wait below would run
    // its full 20 seconds.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    const QString stErr = QString::fromUtf8(p.readAllStandardError());
    if (!stErr.isEmpty())
        qWarning().noquote() << "sqlite3:" << stErr;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs the dialog's own statement in the sqlite3 program. Each value is set under its placeholder
// first; a text bind dl% for :f1 gives the line .parameter set :f1 "'dl%'".
QStringList TstQueryBuilder::sqliteRows(const QString &stSql, const QVariantList &binds) const
{
    QString stScript = QStringLiteral(".nullvalue ''\n.parameter init\n");
    for (int i = 0; i < binds.size(); ++i) {
        // Double quotes keep the literal's blanks and apostrophes in one
        // argument; the shell evaluates it as SQL.
        stScript +=
            QStringLiteral(".parameter set %1 \"%2\"\n").arg(reportsql::placeholder(i), sqlLiteral(binds.at(i)));
    }
    stScript += stSql + QStringLiteral(";\n");
    QStringList lRows = sqlite(stScript).split(QLatin1Char('\n'));
    // The output ends in a line break, so "a\nb\n" splits into a, b and an empty piece. Only that
    // last piece goes: a result row may itself be an empty line and has to be counted.
    if (!lRows.isEmpty() && lRows.last().isEmpty())
        lRows.removeLast();
    return lRows;
}

// Counts by a condition that the caller wrote by hand. It does not pass through the dialog's
// composer, so a wrongly composed filter cannot confirm itself.
int TstQueryBuilder::sqliteCount(const QString &stWhere) const
{
    return sqlite(QStringLiteral("SELECT COUNT(*) FROM vwLogData WHERE ") + stWhere + QStringLiteral(";\n"))
        .trimmed()
        .toInt();
}

// Reads the saved file with a separate program instead of the code that wrote it. -r prints
// strings without quotes and -c keeps a structure on one line, so results compare as plain text.
QString TstQueryBuilder::jq(const QString &stFilter) const
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral("-c"), stFilter, reportfile::path()});
    p.waitForFinished(20000);
    if (p.exitCode() != 0)
        qWarning().noquote() << "jq:" << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Builds the dialog on the default connection. A test that needs saved reports writes the file
// before calling this, and widgets fetched from an earlier dialog are gone once its pointer takes
// the new one.
std::unique_ptr<CDlgQueryBuilder> TstQueryBuilder::open()
{
    auto pDlg = std::make_unique<CDlgQueryBuilder>(QSqlDatabase::database());
    pDlg->show();
    if (!QTest::qWaitForWindowExposed(pDlg.get()))
        qWarning("builder not exposed");
    return pDlg;
}

void TstQueryBuilder::select(CDlgQueryBuilder *pDlg, const QString &stEntry)
{
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    const QList<QListWidgetItem *> lItems = pList->findItems(stEntry, Qt::MatchExactly);
    // Exactly one entry may bear the text. The check returns from this helper only, so the calling
    // test still runs on to its own comparisons.
    QVERIFY2(lItems.size() == 1, qPrintable(stEntry));
    // The entry has to be in view, as the click is aimed at its place in the viewport.
    pList->scrollToItem(lItems.first());
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualItemRect(lItems.first()).center());
}

// Space flips the check box of the current cell: column 0 shows or hides the field, column 1
// groups by it. Row 0 is "All".
void TstQueryBuilder::toggleBySpace(CDlgQueryBuilder *pDlg, int iRow, int iColumn)
{
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    pGrid->setFocus();
    pGrid->setCurrentCell(iRow, iColumn);
    QTest::keyClick(pGrid, Qt::Key_Space);
}

// Clicks the middle of a cell, which suits the sort column. A check box is not hit this way;
// clickCheck() aims at it.
void TstQueryBuilder::clickCell(CDlgQueryBuilder *pDlg, int iRow, int iColumn)
{
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    pGrid->scrollToItem(pGrid->item(iRow, iColumn));
    QTest::mouseClick(pGrid->viewport(), Qt::LeftButton, {},
                      pGrid->visualItemRect(pGrid->item(iRow, iColumn)).center());
}

void TstQueryBuilder::clickCheck(CDlgQueryBuilder *pDlg, int iRow, int iColumn)
{
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    QTableWidgetItem *pItem = pGrid->item(iRow, iColumn);
    pGrid->scrollToItem(pItem);
    QStyleOptionViewItem opt;
    opt.initFrom(pGrid->viewport());
    opt.rect = pGrid->visualItemRect(pItem);
    // Tells the style that the cell has a check box; its rectangle is worked out from the cell's
    // features.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = pGrid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, pGrid);
    QTest::mouseClick(pGrid->viewport(), Qt::LeftButton, {}, box.center());
}

// Aims at the middle of the section's width: a section 100 wide at 200 is clicked at 250. The
// viewport position is used so that a scrolled table works too. A height of 4 stays at the top
// edge, as the header also carries filter editors and group-by boxes.
void TstQueryBuilder::clickTitle(CDlgQueryBuilder *pDlg, int iSection)
{
    CQueryTableHeader *pHeader = pDlg->resultHeader();
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {},
                      QPoint(pHeader->sectionViewportPosition(iSection) + pHeader->sectionSize(iSection) / 2, 4));
    QCoreApplication::processEvents(); // the builder takes the click queued
}

// Finds the button in the widget of column 3 by its exact text, so the callers have to spell it as
// the dialog does. It returns right after the click, which may reorder the rows.
void TstQueryBuilder::clickRowButton(CDlgQueryBuilder *pDlg, int iRow, const QString &stText)
{
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    pGrid->scrollToItem(pGrid->item(iRow, 0));
    for (QPushButton *pButton : pGrid->cellWidget(iRow, 3)->findChildren<QPushButton *>()) {
        if (pButton->text() == stText) {
            QTest::mouseClick(pButton, Qt::LeftButton);
            return;
        }
    }
    QFAIL("no such button");
}

// Replaces the editor's text as a user would. Return finishes the editing and makes the editor
// report at once, so the caller can check the result without waiting for the typing delay. The
// field has to be shown, as editors are looked up in the result's header. An empty text just
// clears the editor.
void TstQueryBuilder::typeFilter(CDlgQueryBuilder *pDlg, const QString &stField, const QString &stText)
{
    for (CFilterFieldEdit *pEdit : pDlg->resultHeader()->filterEdits()) {
        if (pEdit->property("fieldName").toString() != stField)
            continue;
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Delete);
        QTest::keyClicks(pEdit, stText);
        QTest::keyClick(pEdit, Qt::Key_Return);
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no editor for ") + stField));
}

// Compares the dialog's rows with those the sqlite3 program returns for the same statement and
// values, order included. The sizes are compared first for a shorter message. There has to be a
// statement, so at least one field must be shown.
void TstQueryBuilder::checkAgainstSqlite(CDlgQueryBuilder *pDlg)
{
    QVERIFY(!pDlg->statementText().isEmpty());
    const QStringList lExpected = sqliteRows(pDlg->statementText(), pDlg->statementBinds());
    const QStringList lActual = modelRows(pDlg->resultModel());
    QCOMPARE(lActual.size(), lExpected.size());
    QCOMPARE(lActual, lExpected);
    // The label gives the full number of rows, or of groups in a grouped report, however many the
    // model has loaded.
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
             QStringLiteral("Total rows: %1").arg(lExpected.size()));
}

// Names the fields from top to bottom, leaving out the "All" row. Entry 0 is therefore grid row 1,
// which is why the callers add 1 to an index found here.
QStringList TstQueryBuilder::gridFields(CDlgQueryBuilder *pDlg) const
{
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    QStringList l;
    for (int r = 1; r < pGrid->rowCount(); ++r)
        l << pGrid->item(r, 0)->data(Qt::UserRole).toString();
    return l;
}

int TstQueryBuilder::visiblePos(CDlgQueryBuilder *pDlg, const QString &stField) const
{
    for (const SQueryField &f : pDlg->currentReport()->fields()) {
        if (f.stFieldName == stField)
            return f.iVisiblePos;
    }
    // Distinct from -1, the position a hidden field gets.
    return -99;
}

void TstQueryBuilder::writeReportFile(const QByteArray &content)
{
    QFile f(reportfile::path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// --- Engine -----------------------------------------------------------------

void TstQueryBuilder::classifyTerm_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<TermKind>("kind");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("value");
    // Stands in rows whose term is invalid; their value is not compared.
    const QVariant none;
    // The type of the value counts: whole numbers are expected as 64-bit integers, and those with
    // a point or an exponent as doubles.
    QTest::newRow(">=5") << ">=5" << TermKind::Comparison << ">=" << QVariant(5LL);
    QTest::newRow(">= 5 blanks") << ">= 5 " << TermKind::Comparison << ">=" << QVariant(5LL);
    QTest::newRow("<=2.5 real") << "<=2.5" << TermKind::Comparison << "<=" << QVariant(2.5);
    QTest::newRow("<>0") << "<>0" << TermKind::Comparison << "<>" << QVariant(0LL);
    QTest::newRow(">1e3 exponent") << ">1e3" << TermKind::Comparison << ">" << QVariant(1000.0);
    QTest::newRow("<-4") << "<-4" << TermKind::Comparison << "<" << QVariant(-4LL);
    QTest::newRow("=7") << "=7" << TermKind::Comparison << "=" << QVariant(7LL);
    QTest::newRow("=+1. point") << "=+1." << TermKind::Comparison << "=" << QVariant(1.0);
    // "=" before something that is not a number turns from a comparison into a text match. The
    // operator is then empty and the value is the text after the sign.
    QTest::newRow("=abc exact") << "=abc" << TermKind::ExactMatch << "" << QVariant(QStringLiteral("abc"));
    QTest::newRow("= alone") << "=" << TermKind::ExactMatch << "" << QVariant(QString());
    QTest::newRow("=5x exact") << "=5x" << TermKind::ExactMatch << "" << QVariant(QStringLiteral("5x"));
    // The other operators have no text meaning. Without a number after them the term is invalid,
    // though the operator is still reported.
    QTest::newRow(">=x") << ">=x" << TermKind::Invalid << ">=" << none;
    QTest::newRow("<a") << "<a" << TermKind::Invalid << "<" << none;
    QTest::newRow(">= alone") << ">=" << TermKind::Invalid << ">=" << none;
    QTest::newRow("<>abc") << "<>abc" << TermKind::Invalid << "<>" << none;
    QTest::newRow("> 1 2") << "> 1 2" << TermKind::Invalid << ">" << none;
    QTest::newRow("ab prefix") << "ab" << TermKind::PrefixMatch << "" << QVariant(QStringLiteral("ab"));
    QTest::newRow("a'b prefix") << "a'b" << TermKind::PrefixMatch << "" << QVariant(QStringLiteral("a'b"));
    QTest::newRow("empty prefix") << "" << TermKind::PrefixMatch << "" << QVariant(QString());
    // A number without an operator is text to look for at the start, not a value to equal. The "%"
    // is not part of the term's value; composeCondition() adds it to the bind.
    QTest::newRow("5 prefix") << "5" << TermKind::PrefixMatch << "" << QVariant(QStringLiteral("5"));
}

void TstQueryBuilder::classifyTerm()
{
    QFETCH(QString, term);
    QFETCH(TermKind, kind);
    QFETCH(QString, op);
    QFETCH(QVariant, value);
    const reportsql::STerm t = reportsql::classifyTerm(term);
    QCOMPARE(t.kind, kind);
    QCOMPARE(t.stOperator, op);
    if (kind != TermKind::Invalid) {
        // Compared separately because variants of different number types can be equal, as 5 and
        // 5.0 are.
        QCOMPARE(t.value.userType(), value.userType());
        QCOMPARE(t.value, value);
    }
}

// Each term is listed with the joiner that follows it; an empty joiner means that nothing follows.
void TstQueryBuilder::splitTerms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("terms"); // term and joiner ("", "&", "|")
    QTest::newRow("one") << "ab" << QStringList {"ab", ""};
    QTest::newRow("and") << "<=5&>=2" << QStringList {"<=5", "&", ">=2", ""};
    // The blanks round a term are dropped, and the joiners stay in the order typed. Nothing is
    // grouped at this stage.
    QTest::newRow("or then and") << "a | b&c" << QStringList {"a", "|", "b", "&", "c", ""};
    QTest::newRow("leading and") << "&abc" << QStringList {"", "&", "abc", ""};
    // A joiner at the very end gets no empty term after it, so the list stops with the joiner
    // still open. One blank after it is enough to make that term, as the next row shows.
    QTest::newRow("trailing and") << "ab&" << QStringList {"ab", "&"};
    QTest::newRow("trailing blank") << "ab& " << QStringList {"ab", "&", "", ""};
    QTest::newRow("two joiners") << "a&&b" << QStringList {"a", "&", "", "&", "b", ""};
}

void TstQueryBuilder::splitTerms()
{
    QFETCH(QString, text);
    QFETCH(QStringList, terms);
    QStringList lActual;
    for (const reportsql::STerm &t : reportsql::splitTerms(text)) {
        lActual << t.stTerm
                << (t.joiner == Joiner::And  ? QStringLiteral("&")
                    : t.joiner == Joiner::Or ? QStringLiteral("|")
                                             : QString());
    }
    QCOMPARE(lActual, terms);
}

// Names are checked against the lists of tables and columns wherever they occur: as table, shown
// field, group, sort field or filter field. One unknown name makes the whole statement invalid.
void TstQueryBuilder::composeRefusesUnknownNames()
{
    const QStringList lTables {"tbl_logQSO", "vwLogData"};
    const QStringList lColumns {"recId", "stCall"};
    using reportsql::composeStatement;
    QVERIFY(!composeStatement("tbl_other", lTables, lColumns, {"recId"}, {}, {}).isValid());
    QVERIFY(!composeStatement("vwLogData", lTables, lColumns, {"recId", "stCall\" FROM x; --"}, {}, {}).isValid());
    QVERIFY(!composeStatement("vwLogData", lTables, lColumns, {"recId"}, {"nope"}, {}).isValid());
    QVERIFY(!composeStatement("vwLogData", lTables, lColumns, {"recId"}, {}, {{"nope", false}}).isValid());
    // SQLite compares identifiers without ASCII case.
    QVERIFY(composeStatement("VWLOGDATA", lTables, lColumns, {"STCALL"}, {}, {}).isValid());
    // The value is harmless here, so the refusal can come only from the column name.
    const reportsql::SCondition cond = reportsql::composeCondition({{"nope", "a"}}, lColumns);
    QVERIFY(!cond.isValid());
}

// Pins the exact text of a statement and a condition. Names cannot be bound as values, so they are
// quoted, and a quote inside a name is doubled.
void TstQueryBuilder::composeQuotesNames()
{
    QCOMPARE(reportsql::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    // In the sort list, true means descending. Sort fields keep the order given, and grouping adds
    // the Count column after the shown fields.
    const reportsql::SStatementParts parts =
        reportsql::composeStatement("vwLogData", {"vwLogData"}, {"recId", "stCall", "stMode"}, {"stCall", "recId"},
                                    {"stMode"}, {{"recId", true}, {"stCall", false}});
    QVERIFY(parts.isValid());
    QCOMPARE(parts.statement(), QStringLiteral("SELECT \"stCall\", \"recId\", COUNT(*) AS \"Count\" FROM \"vwLogData\" "
                                               "GROUP BY \"stMode\" ORDER BY \"recId\" DESC, \"stCall\" ASC"));
    // The blank text adds nothing. "a|=b" gives the prefix bind a% and the exact bind b, both
    // through LIKE. "&>2" starts with an empty term, which becomes the bind %, followed by the
    // comparison with 2.
    const reportsql::SCondition cond =
        reportsql::composeCondition({{"stCall", "  "}, {"stCall", "a|=b"}, {"recId", "&>2"}}, {"recId", "stCall"});
    QVERIFY(cond.isValid());
    // Numbering runs on across the columns, so no placeholder occurs twice. Brackets keep a
    // column's OR to itself, and 1=1 lets each column's part begin with AND.
    QCOMPARE(cond.stSql, QStringLiteral(" WHERE 1=1 AND ( (\"stCall\" LIKE :f1) OR (\"stCall\" LIKE :f2) ) AND "
                                        "( (\"recId\" LIKE :f3) AND (\"recId\" > :f4) )"));
    // The values stand in placeholder order, and sqliteRows() relies on that when it sets them one
    // by one. The 2 stays an integer, not text.
    QCOMPARE(cond.binds, (QVariantList {"a%", "b", "%", 2LL}));
}

void TstQueryBuilder::reportRecords()
{
    SQueryReport report(QStringLiteral("vwLogData"), QStringLiteral("R"));
    QCOMPARE(SQueryReport::defaultDisplayNames().size(), 28);
    // Without a display name the field takes its default one. A field missing from the defaults
    // shows its own name, and a name that is given wins over both.
    report.addField(QString(), QStringLiteral("stQslTo"));
    report.addField(QString(), QStringLiteral("myOwnColumn"));
    report.addField(QStringLiteral("Given"), QStringLiteral("stCall"));
    const QMap<int, SQueryField> fields = report.fields();
    QCOMPARE(fields.keys(), (QList<int> {0, 1, 2}));
    QCOMPARE(fields[0].stDisplayName, QStringLiteral("Qsl to"));
    QCOMPARE(fields[1].stDisplayName, QStringLiteral("myOwnColumn"));
    QCOMPARE(fields[2].stDisplayName, QStringLiteral("Given"));
    QCOMPARE(fields[2].iVisiblePos, 2);
    QCOMPARE(fields[2].iShown, 0);
    // Setting a filter on an unknown field is ignored; it does not add the field.
    report.setFieldFilter(QStringLiteral("unknown"), QStringLiteral("x"));
    QCOMPARE(report.fieldFilter(QStringLiteral("unknown")), QString());
    // 2 is the value of a checked box, so the grid's check states and the record share their
    // numbers.
    report.setFieldVisible(QStringLiteral("stCall"), 2);
    report.setFieldVisiblePos(QStringLiteral("stCall"), 0);
    report.setFieldVisible(QStringLiteral("stQslTo"), 2);
    report.setFieldVisiblePos(QStringLiteral("stQslTo"), 1);
    report.setFieldFilter(QStringLiteral("stCall"), QStringLiteral("dl"));
    QStringList lOrder;
    // Saving puts the shown fields first, by their position: stCall at 0, then stQslTo at 1.
    // myOwnColumn was never shown and comes last.
    for (const SQueryField &f : report.fieldsForSaving())
        lOrder << f.stFieldName;
    QCOMPARE(lOrder, (QStringList {"stCall", "stQslTo", "myOwnColumn"}));
    // The map is keyed by the order of adding, so key 2 is still stCall although its position is
    // now 0.
    const QJsonObject obj = SQueryReport::writeField(report.fields()[2]);
    QCOMPARE(obj.keys().size(), 7);
    QCOMPARE(obj.value("isVisible").toBool(), true);
    QCOMPARE(obj.value("Filter").toString(), QStringLiteral("dl"));
    const SQueryField back = SQueryReport::readField(obj);
    QCOMPARE(back.stFieldName, QStringLiteral("stCall"));
    // The file holds only true or false, and reading turns true back into 2.
    QCOMPARE(back.iShown, 2);
    QCOMPARE(back.iVisiblePos, 0);
    QCOMPARE(back.stFilter, QStringLiteral("dl"));
}

void TstQueryBuilder::readFieldMissingKeys()
{
    // Keys are matched with their case. A key that is absent leaves an empty text or 0, so a
    // hand-edited file still gives a usable field.
    const SQueryField f = SQueryReport::readField(QJsonObject {{"fieldName", "stCall"}, {"isvisible", true}});
    QCOMPARE(f.stFieldName, QStringLiteral("stCall"));
    QCOMPARE(f.stDisplayName, QString());
    QCOMPARE(f.iShown, 0); // "isvisible" is not "isVisible"
    QCOMPARE(f.iGrouped, 0);
    QCOMPARE(f.iSortOrder, 0);
    QCOMPARE(f.iVisiblePos, 0);
    QCOMPARE(f.stFilter, QString());
}

// --- Dialog -----------------------------------------------------------------

void TstQueryBuilder::withoutViewOnlySavedReports()
{
    // A database with the log table but without the view vwLogData, which the "Log data base"
    // entry reads.
    const QString stFile = m_dir.filePath(QStringLiteral("noview.db3"));
    sqlite(QStringLiteral("CREATE TABLE tbl_logQSO (recId integer primary key, stCall text);\n"
                          "INSERT INTO tbl_logQSO (stCall) VALUES ('DL1AB');\n"),
           stFile);
    writeReportFile(R"([{"AliasName": "Mine", "TableName": "tbl_logQSO",
                         "Fields": [{"fieldName": "stCall", "isVisible": true, "VisiblePos": 0}]}])");
    {
        // A second connection under its own name, so the default one and the shared log stay
        // untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("noview"));
        db.setDatabaseName(stFile);
        QVERIFY(db.open());
        auto pDlg = std::make_unique<CDlgQueryBuilder>(db);
        auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
        // Only the saved report is listed: the "Log data base" entry is missing without its view.
        QCOMPARE(pList->count(), 1);
        QCOMPARE(pList->item(0)->text(), QStringLiteral("Mine"));
        // The dialog goes before the connection closes, and the block ends before
        // removeDatabase(), which wants no use of the connection left.
        pDlg.reset();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("noview"));
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
}

void TstQueryBuilder::firstSelection()
{
    auto pDlg = open();
    QCOMPARE(pDlg->objectName(), QStringLiteral("dlgQueryBuilder"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Query builder"));
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    QCOMPARE(pList->count(), 1);
    QCOMPARE(pList->item(0)->text(), QStringLiteral("Log data base"));
    auto *pInfo = pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"));
    // A mark that shows whether selecting an entry writes to the label. With no field ticked
    // nothing is run, so it has to survive.
    pInfo->setText(QStringLiteral("before"));
    select(pDlg.get(), QStringLiteral("Log data base"));
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    // 28 fields and the "All" row above them.
    QCOMPARE(pGrid->rowCount(), 29);
    QCOMPARE(pGrid->columnCount(), 4);
    QCOMPARE(pGrid->horizontalHeaderItem(0)->text(), QStringLiteral("Show/Hide"));
    QCOMPARE(pGrid->horizontalHeaderItem(3)->text(), QStringLiteral("Up/Down"));
    QCOMPARE(pGrid->item(0, 0)->text(), QStringLiteral("All"));
    QCOMPARE(pGrid->item(0, 0)->checkState(), Qt::Unchecked);
    // The view's columns are exactly the display-name table's, in its order.
    const QStringList lNames = SQueryReport::defaultDisplayNames().keys();
    // Both lists are sorted first, so this compares which names there are and not their order.
    QStringList lGridSorted = gridFields(pDlg.get());
    lGridSorted.sort();
    QStringList lNamesSorted = lNames;
    lNamesSorted.sort();
    QCOMPARE(lGridSorted, lNamesSorted);
    for (int r = 1; r < 29; ++r) {
        QCOMPARE(pGrid->item(r, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(pGrid->item(r, 0)->text(),
                 SQueryReport::defaultDisplayNames().value(pGrid->item(r, 0)->data(Qt::UserRole).toString()));
        QCOMPARE(pGrid->item(r, 2)->text(), QStringLiteral("<none>"));
    }
    QCOMPARE(pDlg->resultModel()->rowCount(), 0);
    QVERIFY(pDlg->statementText().isEmpty());
    QCOMPARE(pInfo->text(), QStringLiteral("before"));
    // The band comes from the band plan's "ALL" row holding the frequency.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM vwLogData v JOIN tbl_logQSO q ON q.recId = v.recId "
                                   "WHERE v.bandName IS NULL OR v.stDom IS NOT q.stState;\n"))
                 .trimmed(),
             QStringLiteral("0"));
}

// One dialog goes through the whole test and each step builds on the state before it: the fields
// ticked, the sort order and the exchanged rows. A new step belongs at the end, or has to put
// things back.
void TstQueryBuilder::gridActions()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    const QStringList lFields = gridFields(pDlg.get());
    const int iCall = lFields.indexOf(QStringLiteral("stCall")) + 1;
    const int iMode = lFields.indexOf(QStringLiteral("stMode")) + 1;
    const int iFreq = lFields.indexOf(QStringLiteral("frRx")) + 1;

    // "All" includes every field in grid order.
    toggleBySpace(pDlg.get(), 0, 0);
    QCOMPARE(pDlg->resultModel()->columnCount(), 28);
    QCOMPARE(pDlg->resultModel()->headerData(0, Qt::Horizontal).toString(), pGrid->item(1, 0)->text());
    checkAgainstSqlite(pDlg.get());
    // A second press on "All" unticks every field. Without shown fields there is no statement, and
    // the result loses its columns too.
    toggleBySpace(pDlg.get(), 0, 0);
    QCOMPARE(pDlg->resultModel()->columnCount(), 0);
    QVERIFY(pDlg->statementText().isEmpty());

    // One field by a click on its box, then a second one by key.
    clickCheck(pDlg.get(), iFreq, 0);
    QCOMPARE(pGrid->item(iFreq, 0)->checkState(), Qt::Checked);
    QCOMPARE(pDlg->resultModel()->columnCount(), 1);
    checkAgainstSqlite(pDlg.get());
    toggleBySpace(pDlg.get(), iCall, 0);
    QCOMPARE(pDlg->resultModel()->columnCount(), 2);
    // Call was ticked second but stands above the frequency in the grid, so it becomes result
    // column 0. Positions follow the grid, not the order of ticking.
    QCOMPARE(pDlg->resultModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Call"));
    QCOMPARE(visiblePos(pDlg.get(), QStringLiteral("stCall")), 0);
    QCOMPARE(visiblePos(pDlg.get(), QStringLiteral("frRx")), 1);
    checkAgainstSqlite(pDlg.get());

    // The sort cycle by cell.
    for (const char *sz : {"ASC", "DESC", "<none>"}) {
        clickCell(pDlg.get(), iCall, 2);
        QCOMPARE(pGrid->item(iCall, 2)->text(), QLatin1String(sz));
        checkAgainstSqlite(pDlg.get());
    }
    // And by column title (Call is result column 0).
    const int iSortTypes[] = {1, 2, 0};
    for (int iType : iSortTypes) {
        clickTitle(pDlg.get(), 0);
        // The grid cell, the report and the header's editor use the same numbers: 0 for none, 1
        // for ascending, 2 for descending.
        QCOMPARE(pGrid->item(iCall, 2)->data(Qt::UserRole).toInt(), iType);
        // The editors are fetched anew in each round, since running the statement again can
        // replace them.
        QCOMPARE(pDlg->resultHeader()->filterEdits().at(0)->m_iOrderType, iType);
        checkAgainstSqlite(pDlg.get());
    }
    clickCell(pDlg.get(), iFreq, 2); // frRx descending from here on
    clickCell(pDlg.get(), iFreq, 2);
    checkAgainstSqlite(pDlg.get());
    QVERIFY(pDlg->statementText().endsWith(QStringLiteral("ORDER BY \"frRx\" DESC")));

    // Up on row 3 exchanges rows 2 and 3; the result's columns follow.
    QStringList lBefore = gridFields(pDlg.get());
    clickRowButton(pDlg.get(), 3, QStringLiteral("Up"));
    QStringList lAfter = gridFields(pDlg.get());
    // Row 3 is entry 2 of the list and row 2 is entry 1, so these two change places.
    QCOMPARE(lAfter.at(1), lBefore.at(2));
    QCOMPARE(lAfter.at(2), lBefore.at(1));
    checkAgainstSqlite(pDlg.get());
    // Up on row 1 and Down on the last change nothing.
    const QString stStatement = pDlg->statementText();
    lBefore = gridFields(pDlg.get());
    clickRowButton(pDlg.get(), 1, QStringLiteral("Up"));
    // The text has to match the one on the dialog's button, because clickRowButton() compares it
    // letter by letter.
    clickRowButton(pDlg.get(), pGrid->rowCount() - 1, QStringLiteral("Dowm"));
    QCOMPARE(gridFields(pDlg.get()), lBefore);
    QCOMPARE(pDlg->statementText(), stStatement);

    // "Unique" on the hidden mode groups by it: Count after the shown fields.
    const int iModeRow = gridFields(pDlg.get()).indexOf(QStringLiteral("stMode")) + 1;
    // iMode was taken before rows 2 and 3 changed places, so the row is looked up again and this
    // checks that the two agree with that move.
    QVERIFY(iModeRow != iMode || iMode > 3);
    clickCheck(pDlg.get(), iModeRow, 1);
    // Call, the frequency and Count. The mode is grouped by without being shown, so it adds no
    // column.
    QCOMPARE(pDlg->resultModel()->columnCount(), 3);
    QCOMPARE(pDlg->resultModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Count"));
    QVERIFY(pDlg->statementText().contains(QStringLiteral("GROUP BY \"stMode\"")));
    checkAgainstSqlite(pDlg.get());
    QCOMPARE(modelRows(pDlg->resultModel()).size(),
             sqlite(QStringLiteral("SELECT COUNT(DISTINCT stMode) FROM tbl_logQSO;\n")).trimmed().toInt());
    // Two editors for three columns: Count is computed and has no filter.
    QCOMPARE(pDlg->resultHeader()->filterEdits().size(), 2);
    // A click on the Count title changes nothing.
    const QString stGrouped = pDlg->statementText();
    // Keeps the editors themselves, not their number. The same pointers after the click show that
    // the header was not built again.
    const QList<CFilterFieldEdit *> lEdits = pDlg->resultHeader()->filterEdits();
    clickTitle(pDlg.get(), 2);
    QCOMPARE(pDlg->statementText(), stGrouped);
    QCOMPARE(pDlg->resultHeader()->filterEdits(), lEdits);
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
}

void TstQueryBuilder::emptyResultAndGroups()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    toggleBySpace(pDlg.get(), lFields.indexOf(QStringLiteral("stCall")) + 1, 0);
    // No call in the log begins with this, so the result is empty and the label has to say 0
    // instead of keeping its old number.
    typeFilter(pDlg.get(), QStringLiteral("stCall"), QStringLiteral("QQ9"));
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(), QStringLiteral("Total rows: 0"));
    QCOMPARE(pDlg->resultModel()->rowCount(), 0);
    // Grouped by band: the groups are counted.
    typeFilter(pDlg.get(), QStringLiteral("stCall"), QString());
    toggleBySpace(pDlg.get(), lFields.indexOf(QStringLiteral("bandName")) + 1, 1);
    const int nBands = sqlite(QStringLiteral("SELECT COUNT(DISTINCT bandName) FROM vwLogData;\n")).trimmed().toInt();
    // Makes sure the log spreads over enough bands for the number of groups to mean something.
    QVERIFY(nBands > 5);
    QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
             QStringLiteral("Total rows: %1").arg(nBands));
    checkAgainstSqlite(pDlg.get());
}

// Grouping by the box in the result's header has to arrive in the grid, in the statement and in
// the header that is built afterwards.
void TstQueryBuilder::headerGroupByBox()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    const int iMode = lFields.indexOf(QStringLiteral("stMode")) + 1;
    toggleBySpace(pDlg.get(), iMode, 0);
    toggleBySpace(pDlg.get(), lFields.indexOf(QStringLiteral("stCall")) + 1, 0);
    const QList<CFilterFieldCheckBox *> lBoxes = pDlg->resultHeader()->groupByBoxes();
    // The boxes stand in the order of the result's columns. Call comes first although the mode was
    // ticked first, so the mode's box is number 1.
    QCOMPARE(lBoxes.size(), 2);
    QCOMPARE(lBoxes.at(1)->property("fieldName").toString(), QStringLiteral("stMode"));
    QTest::mouseClick(lBoxes.at(1), Qt::LeftButton);
    // Lets queued signals run, so that the grid and the statement are up to date when they are
    // read.
    QCoreApplication::processEvents();
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    QCOMPARE(pGrid->item(iMode, 1)->checkState(), Qt::Checked);
    QVERIFY(pDlg->statementText().endsWith(QStringLiteral("GROUP BY \"stMode\"")));
    QCOMPARE(pDlg->resultModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Count"));
    // The regenerated header shows the grouping on its box.
    QCOMPARE(pDlg->resultHeader()->groupByBoxes().at(1)->checkState(), Qt::Checked);
    checkAgainstSqlite(pDlg.get());
}

void TstQueryBuilder::dragMovesGridRows()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lBefore = gridFields(pDlg.get());
    for (int r = 1; r <= 3; ++r)
        toggleBySpace(pDlg.get(), r, 0);
    const QString stStatement = pDlg->statementText();
    const QList<CFilterFieldEdit *> lEdits = pDlg->resultHeader()->filterEdits();
    // Does what dragging the third title to the front does. Result columns A, B, C become C, A, B,
    // and the grid rows have to follow.
    pDlg->resultHeader()->moveSection(2, 0);
    const QStringList lAfter = gridFields(pDlg.get());
    QCOMPARE(lAfter.mid(0, 3), (QStringList {lBefore.at(2), lBefore.at(0), lBefore.at(1)}));
    // The rows below the dragged ones keep their order.
    QCOMPARE(lAfter.mid(3), lBefore.mid(3));
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(2)), 0);
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(0)), 1);
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(1)), 2);
    // Not run again: the same statement, the same editors.
    QCOMPARE(pDlg->statementText(), stStatement);
    QCOMPARE(pDlg->resultHeader()->filterEdits(), lEdits);
}

void TstQueryBuilder::dragAcrossHiddenRows()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lBefore = gridFields(pDlg.get());
    // Shows rows 1 and 3 and leaves row 2 hidden between them, so result columns 0 and 1 belong to
    // grid rows that are not neighbours.
    toggleBySpace(pDlg.get(), 1, 0);
    toggleBySpace(pDlg.get(), 3, 0);
    pDlg->resultHeader()->moveSection(1, 0);
    const QStringList lAfter = gridFields(pDlg.get());
    // The two shown fields exchange rows and the hidden one stays in row 2: A, B, C becomes C, B,
    // A.
    QCOMPARE(lAfter.mid(0, 3), (QStringList {lBefore.at(2), lBefore.at(1), lBefore.at(0)}));
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(2)), 0);
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(0)), 1);
    QCOMPARE(visiblePos(pDlg.get(), lBefore.at(1)), -1);
}

void TstQueryBuilder::filters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // The whole condition written by hand, with the first filter "<100" of
    // recId where the row filters another field; empty: refused, rows kept.
    QTest::addColumn<QString>("where");
    // LIKE ignores the case of ASCII letters, so this row and the next one expect the same calls.
    QTest::newRow("dl1") << "stCall"
                         << "dl1"
                         << "recId < 100 AND stCall LIKE 'dl1%'";
    QTest::newRow("DL1") << "stCall"
                         << "DL1"
                         << "recId < 100 AND stCall LIKE 'dl1%'";
    // Typed into recId itself, so it replaces the first filter and "<100" is not part of the
    // condition.
    QTest::newRow("range") << "recId"
                           << "<=5&>=2"
                           << "recId BETWEEN 2 AND 5";
    QTest::newRow("=7") << "recId"
                        << "=7"
                        << "recId = 7";
    QTest::newRow("<>0") << "qslFlags"
                         << "<>0"
                         << "recId < 100 AND qslFlags <> 0";
    // "|" joins the terms of its own column only.
    QTest::newRow("or") << "stCall"
                        << "dl|f1"
                        << "recId < 100 AND (stCall LIKE 'dl%' OR stCall LIKE 'f1%')";
    // An exact match also ignores case, since it is a LIKE without "%": the lower-case text finds
    // DL1AAA.
    QTest::newRow("=exact") << "stCall"
                            << "=dl1aaa"
                            << "recId < 100 AND stCall = 'DL1AAA'";
    // "=" alone looks for an empty text. A null name does not match it.
    QTest::newRow("= empty") << "stName"
                             << "="
                             << "recId < 100 AND stName = ''";
    QTest::newRow(">=x") << "recId"
                         << ">=x"
                         << "";
    QTest::newRow("<a") << "recId"
                        << "<a"
                        << "";
    QTest::newRow(">=") << "recId"
                        << ">="
                        << "";
    // The leading "&" makes an empty first term, which becomes LIKE '%'. That accepts any text but
    // no null, hence the IS NOT NULL.
    QTest::newRow("&abc") << "stCall"
                          << "&dl"
                          << "recId < 100 AND stCall IS NOT NULL AND stCall LIKE 'DL%'";
    // Nothing follows the joiner, so this one is turned down by the database and not by the term
    // rule.
    QTest::newRow("trailing &") << "stCall"
                                << "dl&"
                                << "";
    // The apostrophe travels inside a bound value, so the text is accepted without a warning.
    QTest::newRow("a'b") << "stCall"
                         << "a'b"
                         << "recId < 100 AND stCall = 'A''B1X'";
    // Blanks alone make no condition, so the rows of the first filter all stay.
    QTest::newRow("blanks") << "stCall"
                            << "   "
                            << "recId < 100";
}

void TstQueryBuilder::filters()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, where);
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    // A field can be filtered only while it is shown, so every field used in the table is ticked.
    for (const char *sz : {"recId", "stCall", "qslFlags", "stName"})
        toggleBySpace(pDlg.get(), lFields.indexOf(QLatin1String(sz)) + 1, 0);
    // A first filter, whose rows a refused one keeps.
    typeFilter(pDlg.get(), QStringLiteral("recId"), QStringLiteral("<100"));
    // The ids up to 99 are all taken, so "<100" gives 99 rows. They fit into the model's first
    // batch.
    QCOMPARE(pDlg->resultModel()->rowCount(), 99);
    const QStringList lKept = modelRows(pDlg->resultModel());
    const QString stKept = pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
    m_prompt.m_lEntries.clear();
    typeFilter(pDlg.get(), field, text);
    // The report keeps the text as typed even if it is refused; only the rows stay behind.
    QCOMPARE(pDlg->currentReport()->fieldFilter(field), text);
    if (where.isEmpty()) {
        QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
        QCOMPARE(m_prompt.m_lEntries.last().stTitle, QStringLiteral("Error"));
        QVERIFY(m_prompt.m_lEntries.last().stText.contains(QStringLiteral("\nSQL:\nSELECT ")));
        QCOMPARE(modelRows(pDlg->resultModel()), lKept);
        // A statement the database rejects fails its count too.
        QCOMPARE(pDlg->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
                 field == QLatin1String("recId") ? stKept : QStringLiteral(".... error ...."));
        return;
    }
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
    checkAgainstSqlite(pDlg.get());
    // The second, independent check. The one above uses the dialog's own statement and would not
    // notice a filter that was composed wrongly.
    QCOMPARE(pDlg->resultModel()->rowCount(), sqliteCount(where));
}

// The filters of different columns add up, and they have to survive the rebuilding of the header
// when the sort order changes.
void TstQueryBuilder::filterChangeReappliesAll()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    for (const char *sz : {"recId", "stCall"})
        toggleBySpace(pDlg.get(), lFields.indexOf(QLatin1String(sz)) + 1, 0);
    typeFilter(pDlg.get(), QStringLiteral("stCall"), QStringLiteral("dl"));
    typeFilter(pDlg.get(), QStringLiteral("recId"), QStringLiteral(">150"));
    checkAgainstSqlite(pDlg.get());
    QCOMPARE(pDlg->resultModel()->rowCount(), sqliteCount(QStringLiteral("stCall LIKE 'dl%' AND recId > 150")));
    // A rebuild writes the stored filters back into the new editors.
    clickCell(pDlg.get(), lFields.indexOf(QStringLiteral("recId")) + 1, 2);
    checkAgainstSqlite(pDlg.get());
    QCOMPARE(pDlg->resultModel()->rowCount(), sqliteCount(QStringLiteral("stCall LIKE 'dl%' AND recId > 150")));
}

void TstQueryBuilder::hiddenFieldFilterStays()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    const int iCall = lFields.indexOf(QStringLiteral("stCall")) + 1;
    toggleBySpace(pDlg.get(), lFields.indexOf(QStringLiteral("recId")) + 1, 0);
    toggleBySpace(pDlg.get(), iCall, 0);
    typeFilter(pDlg.get(), QStringLiteral("stCall"), QStringLiteral("dl"));
    // The second press hides the call again. Its filter stays in the record but drops out of the
    // statement, since only shown fields are filtered.
    toggleBySpace(pDlg.get(), iCall, 0);
    QCOMPARE(pDlg->currentReport()->fieldFilter(QStringLiteral("stCall")), QStringLiteral("dl"));
    QVERIFY(!pDlg->statementText().contains(QStringLiteral("WHERE")));
    // 303 rows match, but the model has loaded just its first 256. This has to stand before
    // checkAgainstSqlite(), which loads the rest.
    QCOMPARE(pDlg->resultModel()->rowCount(), qMin(256, kLogSize + 3));
    checkAgainstSqlite(pDlg.get());
}

// Each text is also a call in the log, so the filter has to find exactly that row. Were it spliced
// into the statement, it would match other rows or break the statement.
void TstQueryBuilder::hostileFilters()
{
    const QString stRowsBefore = sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;\n")).trimmed();
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    toggleBySpace(pDlg.get(), gridFields(pDlg.get()).indexOf(QStringLiteral("stCall")) + 1, 0);
    for (const char *sz : {"x' OR '1'='1", "a%'); DROP TABLE tbl_logQSO; --"}) {
        typeFilter(pDlg.get(), QStringLiteral("stCall"), QLatin1String(sz));
        checkAgainstSqlite(pDlg.get());
        // One column is shown, so a row's text is the call itself.
        QCOMPARE(modelRows(pDlg->resultModel()), QStringList {QLatin1String(sz)});
    }
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;\n")).trimmed(), stRowsBefore);
    QCOMPARE(stRowsBefore.toInt(), kLogSize + 3);
}

// Filter texts of three columns, typed in the order recId, stMode, stCall:
// whatever one column's text holds ("|", "&", quotes, brackets, comments)
// narrows that column only. The expected rows come from a condition written
// by hand; empty: the call text is refused and the rows before it stay.
void TstQueryBuilder::columnsFilteredApart_data()
{
    QTest::addColumn<QString>("recId");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("where");
    QTest::newRow("or in the last column") << "<100"
                                           << ""
                                           << "dl|f1"
                                           << "recId < 100 AND (stCall LIKE 'dl%' OR stCall LIKE 'f1%')";
    // Shows why each column needs brackets: AND binds tighter than OR, so without them every id
    // above 250 would pass whatever its call.
    QTest::newRow("or in the first column") << ">250|<3"
                                            << ""
                                            << "dl"
                                            << "(recId > 250 OR recId < 3) AND stCall LIKE 'dl%'";
    QTest::newRow("or in every column") << "=5|>200"
                                        << "CW|SSB"
                                        << "d|f"
                                        << "(recId = 5 OR recId > 200) AND (stMode LIKE 'CW%' OR stMode LIKE 'SSB%') "
                                           "AND (stCall LIKE 'd%' OR stCall LIKE 'f%')";
    // Inside one column AND also comes before OR. The "%" typed by the user works as a wildcard:
    // the term %1 becomes %1% and finds a 1 anywhere.
    QTest::newRow("and then or") << "<150"
                                 << ""
                                 << "d&%1|f"
                                 << "recId < 150 AND (stCall LIKE 'd%' AND stCall LIKE '%1%' OR stCall LIKE 'f%')";
    QTest::newRow("quotes and or") << "<1000"
                                   << "CW"
                                   << "x' OR '1'='1|a'b"
                                   << "recId < 1000 AND stMode LIKE 'CW%' "
                                      "AND (stCall LIKE 'x'' OR ''1''=''1%' OR stCall LIKE 'a''b%')";
    // The brackets in the text are part of the value looked for. They cannot close the bracket
    // that composeCondition() puts round the column.
    QTest::newRow("brackets") << "<1000"
                              << ""
                              << ") OR (1=1|dl1"
                              << "recId < 1000 AND (stCall LIKE ') OR (1=1%' OR stCall LIKE 'dl1%')";
    QTest::newRow("comment") << "<50"
                             << ""
                             << "dl --|f1"
                             << "recId < 50 AND (stCall LIKE 'dl --%' OR stCall LIKE 'f1%')";
    QTest::newRow("statement end") << ">0"
                                   << ""
                                   << "a%'); DROP TABLE tbl_logQSO; --|dl2"
                                   << "recId > 0 AND (stCall LIKE 'a%''); DROP TABLE tbl_logQSO; --%' "
                                      "OR stCall LIKE 'dl2%')";
    // Two exact terms, each a LIKE without "%". The apostrophe in the second stays inside its
    // bind.
    QTest::newRow("exact or exact") << "<300"
                                    << ""
                                    << "=dl1aaa|=A'B1X"
                                    << "recId < 300 AND (stCall LIKE 'dl1aaa' OR stCall LIKE 'a''b1x')";
    QTest::newRow("lone bar") << "<100"
                              << "CW"
                              << "|"
                              << "";
    QTest::newRow("trailing bar") << "<100"
                                  << ""
                                  << "dl|"
                                  << "";
    // One invalid term refuses the whole text. The part before the bar is not applied on its own.
    QTest::newRow("bar before a refused term") << "<100"
                                               << ""
                                               << "dl|>=x"
                                               << "";
}

void TstQueryBuilder::columnsFilteredApart()
{
    QFETCH(QString, recId);
    QFETCH(QString, mode);
    QFETCH(QString, call);
    QFETCH(QString, where);
    const QString stRowsBefore = sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;\n")).trimmed();
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    for (const char *sz : {"recId", "stMode", "stCall"})
        toggleBySpace(pDlg.get(), lFields.indexOf(QLatin1String(sz)) + 1, 0);
    typeFilter(pDlg.get(), QStringLiteral("recId"), recId);
    typeFilter(pDlg.get(), QStringLiteral("stMode"), mode);
    // The rows after two accepted filters, which a refused call text has to leave as they are.
    const QStringList lKept = modelRows(pDlg->resultModel());
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
    typeFilter(pDlg.get(), QStringLiteral("stCall"), call);
    if (where.isEmpty()) {
        QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
        QCOMPARE(modelRows(pDlg->resultModel()), lKept);
    } else {
        QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
        checkAgainstSqlite(pDlg.get());
        QStringList lIds;
        // The id is the leftmost of the three shown columns, so it is the part before the first
        // "|". Later bars in a row do not matter.
        for (const QString &stRow : modelRows(pDlg->resultModel()))
            lIds << stRow.section(QLatin1Char('|'), 0, 0);
        // The report has no sort order while the expected list is ordered by id. The ids are
        // compared as numbers, since as text 10 would come before 2.
        std::sort(lIds.begin(), lIds.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QString stExpected =
            sqlite(QStringLiteral("SELECT recId FROM vwLogData WHERE ") + where + QStringLiteral(" ORDER BY recId;\n"));
        QStringList lExpected = stExpected.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lIds.size(), lExpected.size());
        QCOMPARE(lIds, lExpected);
    }
    // Counted again with the outside program, to show that no filter text changed the table.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;\n")).trimmed(), stRowsBefore);
}

// --- Saved reports ----------------------------------------------------------

void TstQueryBuilder::firstSaveCreatesFile()
{
    auto pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    QCOMPARE(pList->count(), 1);
    // Save does nothing before an entry is selected.
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    // No name was asked for, and no file appeared.
    QCOMPARE(m_prompt.count(QStringLiteral("text")), 0);
    QVERIFY(!QFile::exists(reportfile::path()));

    select(pDlg.get(), QStringLiteral("Log data base"));
    const QStringList lFields = gridFields(pDlg.get());
    // A, C, B ticked in grid order A, B, C.
    toggleBySpace(pDlg.get(), 1, 0);
    toggleBySpace(pDlg.get(), 3, 0);
    toggleBySpace(pDlg.get(), 2, 0);
    // Entry 2 of the list is grid row 3, ticked above, so it has an editor.
    typeFilter(pDlg.get(), lFields.at(2), QStringLiteral("DL"));
    // Queued before the click, because the dialog asks for the name while the click is being
    // handled.
    m_prompt.m_qTexts.enqueue(QStringLiteral("R1"));
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(m_prompt.m_lEntries.last().stKind, QStringLiteral("text"));
    QCOMPARE(m_prompt.m_lEntries.last().stTitle, QStringLiteral("Report name"));
    QCOMPARE(m_prompt.m_lEntries.last().stText, QStringLiteral("Enter report name:"));
    QCOMPARE(m_prompt.m_lEntries.last().stFilter, QStringLiteral("Log data base"));
    QCOMPARE(jq(QStringLiteral("length")), QStringLiteral("1"));
    // The name comes from the prompt, but the table stays the view behind the selected entry.
    QCOMPARE(jq(QStringLiteral(".[0].AliasName + \" \" + .[0].TableName")), QStringLiteral("R1 vwLogData"));
    // Hidden fields are saved as well, so the grid can offer them again later.
    QCOMPARE(jq(QStringLiteral(".[0].Fields | length")), QStringLiteral("28"));
    // The positions follow the grid although the ticks came in the order 1, 3, 2. The first field
    // that is not shown has -1.
    QCOMPARE(jq(QStringLiteral("[.[0].Fields[] | .fieldName + \":\" + (.VisiblePos|tostring)] | .[0:4] | join(\",\")")),
             QStringLiteral("%1:0,%2:1,%3:2,%4:-1").arg(lFields.at(0), lFields.at(1), lFields.at(2), lFields.at(3)));
    QCOMPARE(jq(QStringLiteral("[.[0].Fields[] | select(.isVisible)] | length")), QStringLiteral("3"));
    QCOMPARE(jq(QStringLiteral(".[0].Fields[2].Filter")), QStringLiteral("DL"));
    // Builds a JSON list of the remaining names in grid order and lets jq compare it, so the
    // answer is one word. Hidden fields keep their order behind the shown ones.
    QCOMPARE(jq(QStringLiteral("[.[0].Fields[3:][] | .fieldName] == ") + QStringLiteral("[") +
                [&] {
                    QStringList l;
                    for (const QString &st : lFields.mid(3))
                        l << QLatin1Char('"') + st + QLatin1Char('"');
                    return l.join(QLatin1Char(','));
                }()
                + QStringLiteral("]")),
             QStringLiteral("true"));
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->item(1)->text(), QStringLiteral("R1"));

    // A new opening shows the saved composition with its filter applied.
    pDlg = open();
    select(pDlg.get(), QStringLiteral("R1"));
    QCOMPARE(pDlg->resultModel()->columnCount(), 3);
    QVERIFY(pDlg->statementText().contains(QStringLiteral("LIKE")));
    checkAgainstSqlite(pDlg.get());
}

void TstQueryBuilder::saveReplacesInPlace()
{
    // The middle entry has no Fields. It is there to show what happens to a record the dialog does
    // not list.
    writeReportFile(R"([{"AliasName": "R1", "TableName": "vwLogData", "Fields": [{"fieldName": "recId"}]},
                        {"AliasName": "Skip me", "TableName": "vwLogData"},
                        {"AliasName": "R2", "TableName": "vwLogData", "Fields": [{"fieldName": "stCall"}]}])");
    auto pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    // The "Log data base" entry, R1 and R2; the record without fields is left out.
    QCOMPARE(pList->count(), 3);
    select(pDlg.get(), QStringLiteral("R1"));
    toggleBySpace(pDlg.get(), 1, 0);
    m_prompt.m_qTexts.enqueue(QStringLiteral("R1"));
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    // Saving under an existing name changes that record where it stands. The others keep their
    // places, including the one that is not listed.
    QCOMPARE(jq(QStringLiteral("[.[].AliasName] | join(\",\")")), QStringLiteral("R1,Skip me,R2"));
    QCOMPARE(jq(QStringLiteral(".[0].Fields[0].isVisible")), QStringLiteral("true"));
    QCOMPARE(jq(QStringLiteral(".[1] | has(\"Fields\")")), QStringLiteral("false"));
    QCOMPARE(pList->count(), 3);
    QCOMPARE(pList->item(1)->text(), QStringLiteral("R1"));
    QCOMPARE(pList->item(2)->text(), QStringLiteral("R2"));
    // The grid goes on working on the same record.
    toggleBySpace(pDlg.get(), 1, 0);
    QVERIFY(pDlg->statementText().isEmpty());
    QCOMPARE(pDlg->resultModel()->columnCount(), 0);
}

void TstQueryBuilder::saveUnderLogDataBase()
{
    auto pDlg = open();
    select(pDlg.get(), QStringLiteral("Log data base"));
    // Entry 4 is grid row 5, the one ticked next.
    const QString stField = gridFields(pDlg.get()).at(4);
    toggleBySpace(pDlg.get(), 5, 0);
    m_prompt.m_qTexts.enqueue(QStringLiteral("Log data base"));
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(jq(QStringLiteral(".[0].AliasName")), QStringLiteral("Log data base"));
    pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    // The saved report takes the place of the built-in entry of the same name; it is not listed
    // beside it.
    QCOMPARE(pList->count(), 1);
    select(pDlg.get(), QStringLiteral("Log data base"));
    // Shown fields are saved first, so the field from row 5 now leads the grid.
    QCOMPARE(gridFields(pDlg.get()).at(0), stField);
    QCOMPARE(pDlg->resultModel()->columnCount(), 1);
    checkAgainstSqlite(pDlg.get());
}

void TstQueryBuilder::duplicateNamesListLater()
{
    writeReportFile(R"([{"AliasName": "Dup", "TableName": "vwLogData",
                         "Fields": [{"fieldName": "recId", "isVisible": true}]},
                        {"AliasName": "Dup", "TableName": "vwLogData",
                         "Fields": [{"fieldName": "stCall", "isVisible": true, "SortOrderType": 2}]}])");
    auto pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    QCOMPARE(pList->count(), 2);
    select(pDlg.get(), QStringLiteral("Dup"));
    // Of two records with one name the list offers the later, here the one with stCall.
    QCOMPARE(gridFields(pDlg.get()), QStringList {QStringLiteral("stCall")});
    QVERIFY(pDlg->statementText().endsWith(QStringLiteral("ORDER BY \"stCall\" DESC")));
    checkAgainstSqlite(pDlg.get());
    // Saving under the name replaces the first; the list shows the later.
    m_prompt.m_qTexts.enqueue(QStringLiteral("Dup"));
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    // The first record held recId before. It now has the fields of the report on screen, and the
    // second is unchanged, so both read stCall.
    QCOMPARE(jq(QStringLiteral("[.[].Fields[0].fieldName] | join(\",\")")), QStringLiteral("stCall,stCall"));
    QCOMPARE(pList->count(), 2);
}

void TstQueryBuilder::keysAreCaseSensitive()
{
    writeReportFile(R"([{"aliasName": "Lower", "TableName": "vwLogData",
                         "Fields": [{"fieldName": "stCall", "IsVisible": true}, 7]}])");
    auto pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    // A record without a readable name is still listed, after the built-in entry.
    QCOMPARE(pList->count(), 2);
    QCOMPARE(pList->item(1)->text(), QString());
    select(pDlg.get(), QString());
    // The 7 in the field list is not an object, yet it makes a field with nothing in it.
    QCOMPARE(gridFields(pDlg.get()), (QStringList {QStringLiteral("stCall"), QString()}));
    auto *pGrid = pDlg->findChild<QTableWidget *>(QStringLiteral("lstFields"));
    // "IsVisible" is not the key that is read, so the field counts as hidden and no statement is
    // run.
    QCOMPARE(pGrid->item(1, 0)->checkState(), Qt::Unchecked);
    QVERIFY(pDlg->statementText().isEmpty());
}

void TstQueryBuilder::unopenableFile()
{
    // A folder in the file's place cannot be opened, not even by root.
    QVERIFY(QDir().mkpath(reportfile::path()));
    // Has to be announced before the message comes. A message that is announced but never comes
    // fails the test, so this also proves that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open \"ReportList.json\" file.");
    auto pDlg = open();
    auto *pList = pDlg->findChild<QListWidget *>(QStringLiteral("lstTables"));
    QCOMPARE(pList->count(), 1);
    select(pDlg.get(), QStringLiteral("Log data base"));
    toggleBySpace(pDlg.get(), 1, 0);
    m_prompt.m_qTexts.enqueue(QStringLiteral("R1"));
    // Announced once more, as each announcement covers one message: opening the dialog gave the
    // first, saving gives this one.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open \"ReportList.json\" file.");
    QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    // A failed save must not add the name to the list, or it would offer a report that is stored
    // nowhere.
    QCOMPARE(pList->count(), 1);
    QVERIFY(QFileInfo(reportfile::path()).isDir());
    QVERIFY(QDir(reportfile::path()).isEmpty());
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 0);
    // Makes room for the real file written next.
    QDir(reportfile::path()).removeRecursively();

    // A read-only file, where permissions hold (not for root).
    const QByteArray content = R"([{"AliasName": "Old", "TableName": "vwLogData", "Fields": []}])";
    writeReportFile(content);
    QFile::setPermissions(reportfile::path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile probe(reportfile::path());
    // Root may write in spite of the permissions, so the file is tried first and the check is left
    // out where they do not hold.
    const bool bEnforced = !probe.open(QIODevice::ReadWrite);
    probe.close();
    if (bEnforced) {
        SQueryReport report(QStringLiteral("vwLogData"), QStringLiteral("New"));
        QTest::ignoreMessage(QtWarningMsg, "Couldn't open \"ReportList.json\" file.");
        QVERIFY(!reportfile::save(reportfile::path(), QStringLiteral("New"), report));
        QFile f(reportfile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old content is still whole: a save that cannot open the file must not empty it.
        QCOMPARE(f.readAll(), content);
    }
    // Made writable again so that it can be replaced and removed after this test.
    QFile::setPermissions(reportfile::path(), QFile::ReadOwner | QFile::WriteOwner);
}

void TstQueryBuilder::refusedReports_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    // The second column is the part of the refused name that the warning has to show.
    QTest::newRow("table") << QByteArray(R"([{"AliasName": "Bad", "TableName": "tbl_notThere",
        "Fields": [{"fieldName": "recId", "isVisible": true}]}])")
                           << "tbl_notThere";
    QTest::newRow("field") << QByteArray(R"([{"AliasName": "Bad", "TableName": "vwLogData",
        "Fields": [{"fieldName": "stQslVia", "isVisible": true}]}])")
                           << "stQslVia";
    // The quote inside the name would end a quoted identifier. The name is not a column of the
    // view, so it is refused as a whole.
    QTest::newRow("hostile field") << QByteArray(R"([{"AliasName": "Bad", "TableName": "vwLogData",
        "Fields": [{"fieldName": "recId\" FROM tbl_logQSO; DELETE FROM tbl_logQSO; --", "isVisible": true}]}])")
                                   << "DELETE FROM";
    QTest::newRow("hostile table") << QByteArray(R"([{"AliasName": "Bad",
        "TableName": "tbl_logQSO; DROP TABLE tbl_logQSO",
        "Fields": [{"fieldName": "recId", "isVisible": true}]}])")
                                   << "DROP TABLE";
}

void TstQueryBuilder::refusedReports()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    writeReportFile(file);
    auto pDlg = open();
    // Selecting is enough to run the report, since it has a field that is shown.
    select(pDlg.get(), QStringLiteral("Bad"));
    // One warning, not one for each step that could not go on.
    QCOMPARE(m_prompt.count(QStringLiteral("warning")), 1);
    QCOMPARE(m_prompt.m_lEntries.last().stTitle, QStringLiteral("Error"));
    QVERIFY(m_prompt.m_lEntries.last().stText.contains(name));
    QVERIFY(m_prompt.m_lEntries.last().stText.contains(QStringLiteral("\nSQL:\n")));
    QCOMPARE(pDlg->resultModel()->columnCount(), 0);
    // The log still has its 300 rows and the three hostile calls, so nothing from the file was
    // carried out.
    QCOMPARE(sqlite(QStringLiteral("SELECT COUNT(*) FROM tbl_logQSO;\n")).trimmed().toInt(), kLogSize + 3);
}

QTEST_MAIN(TstQueryBuilder)
#include "tst_querybuilder.moc"

// The QSO list window's exports through its buttons, over the filled
// logbook: a workbook of the chosen columns (recorded by a spreadsheet
// backend), an ADIF file (read back by an independent parser) and a
// Cabrillo file.
#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/recordingbackend.h"
#include "../common/testdirs.h"
#include "../common/typingprompt.h"
#include "config/settings.h"
#include "country/countrylist.h"
#include "logbook/cdbquorvel.h"
#include "logviews/excelexport.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "qsolistwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using kovatest::RecordingBackend;

using kovatest::child;

namespace {

// Ignores case, so a file that writes <eor> counts the same as one that writes <EOR>.
int countOf(const QString &stText, const QString &stPart)
{
    return stText.count(stPart, Qt::CaseInsensitive);
}

// Returns an empty string when the file cannot be opened, so a missing export shows up in the
// tests as a count of 0 records.
QString readText(const QString &stPath)
{
    QFile f(stPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Each test opens its own list window on one shared logbook of 5000 QSOs, selects rows, prepares
// the answer to the coming dialog and then clicks an export button. The answer has to be in place
// before the click, because the dialog is answered and the export has run by the time clickTool()
// returns. The workbook tests then check the steps recorded in m_pSheet, the ADIF and Cabrillo
// tests the file written into m_dir.
class TstQsoListExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void excelThreeSelected();
    void excelNoneSelectedExportsAll();
    void excelHiddenColumnsKept();
    void excelOrganiserRejected();
    void excelFrequencySplit();
    void adifFileNames_data();
    void adifFileNames();
    void adifThreeSelected();
    void adifNoneSelected();
    void cabrilloDefaultContest();

private:
    std::unique_ptr<SearchResultsDlg> open();
    void selectRows(SearchResultsDlg *pDlg, const QList<int> &rows);
    void clickTool(SearchResultsDlg *pDlg, const char *szButton);
    // Runs the organiser: hides the titles given, ticks "Format as table"
    // when asked, and accepts.
    void organiser(const QStringList &hide, bool bTable);

    // Declared before m_db, so it is destroyed after it: the directory is removed only when the
    // database object inside it is gone.
    QTemporaryDir m_dir;
    CDBQuorvel m_db;
    FakeMainServices m_services;
    TypingPrompt m_prompt;
    // Shared with the recording backend, so the steps can still be read after the export has let
    // go of its backend. Null from init() until an export asks for a workbook.
    std::shared_ptr<RecordingBackend::Log> m_pSheet;
    // Counts the calls of the backend factory; 0 after a click means that no workbook was begun.
    int m_iWorkbooks = 0;
    // This and the next three members are filled by the handler from organiser() while the dialog
    // is open, so they describe the last organiser that ran. init() does not reset them.
    QString m_stTitle;
    QString m_stEstimate;
    bool m_bTableBoxShown = false;
    QStringList m_lstHiddenOffered;
};

// Runs once. The database is opened before the fixture fills it, as the fixture is told only the
// number of QSOs. The tests share these records, so one that changes a record has to put it back.
void TstQsoListExport::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
    QVERIFY(m_db.openFile(m_dir.filePath(QStringLiteral("log.db3"))));
    const kovatest::SFixtureResult r = kovatest::fillLogbookFixture(5000);
    QVERIFY2(r.bOk, qPrintable(r.stError));
    m_services.m_stMyCall = QStringLiteral("DL1FIX");
    // Stays installed for all tests. Each export gets a fresh log, so m_pSheet describes the
    // latest workbook only, never a mixture of two.
    CExcelExport::setBackendFactory([this] {
        ++m_iWorkbooks;
        m_pSheet = std::make_shared<RecordingBackend::Log>();
        return std::make_unique<RecordingBackend>(m_pSheet);
    });
}

// Runs before each test and each data row, and drops the prompts, queued file names and workbook
// records of the previous one.
void TstQsoListExport::init()
{
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    // Closing a list window stores its hidden export columns in this file. Left in place, they
    // could carry over into the next test and upset its column counts.
    QFile::remove(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_prompt.m_lEntries.clear();
    m_prompt.m_lBoxes.clear();
    m_prompt.m_fnDialog = nullptr;
    m_prompt.m_qFiles.clear();
    m_prompt.m_bAnswer = true;
    m_iWorkbooks = 0;
    m_pSheet.reset();
}

// Runs after a failed test too. A handler may hold references to locals of the test, as in
// cabrilloDefaultContest(), and must not be called once that test has returned.
void TstQsoListExport::cleanup()
{
    m_prompt.m_fnDialog = nullptr;
}

std::unique_ptr<SearchResultsDlg> TstQsoListExport::open()
{
    return kovatest::openQsoList();
}

// Selects by real clicks: the first is plain and replaces any selection, the later ones hold
// Control and add to it. For {1, 4, 7}, row 1 is clicked plainly, then rows 4 and 7 with Control.
void TstQsoListExport::selectRows(SearchResultsDlg *pDlg, const QList<int> &rows)
{
    auto *pTable = child<FreezeTableWidget>(pDlg, "tableView");
    for (int i = 0; i < rows.size(); ++i) {
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport.
        // The rows asked for must be scrolled into view, or the click misses them; the tests stay
        // within the first ten.
        const QRect cell = pTable->visualRect(pTable->model()->index(rows.at(i), qsolist::ColName));
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
    }
    // A failure here is recorded by QtTest but leaves only this helper; the calling test carries
    // on.
    QCOMPARE(pDlg->selectedRecIds().size(), rows.size());
}

// Opens the tools area only when the wanted button is not visible yet, so a second export from the
// same window works whether or not the area stayed open.
void TstQsoListExport::clickTool(SearchResultsDlg *pDlg, const char *szButton)
{
    auto *pButton = child<QPushButton>(pDlg, szButton);
    if (!pButton->isVisible())
        QTest::mouseClick(child<QToolButton>(pDlg, "btnTools"), Qt::LeftButton);
    // Leaves the helper before a click is sent to a hidden button.
    QVERIFY(pButton->isVisible());
    QTest::mouseClick(pButton, Qt::LeftButton);
}

// Only installs the handler; nothing happens until clickTool() opens the dialog, so this has to be
// called first. The arguments are captured by value because the handler runs after this function
// has returned. It stays installed until it is replaced or cleanup() removes it.
void TstQsoListExport::organiser(const QStringList &hide, bool bTable)
{
    m_prompt.m_fnDialog = [this, hide, bTable](QDialog *pDialog) {
        m_stTitle = pDialog->windowTitle();
        auto *pInfo = child<QLabel>(pDialog, "lblInfo");
        // isVisibleTo() tells whether the label would show once the dialog does, so the answer
        // does not depend on the dialog being on screen. A hidden estimate is recorded as an empty
        // string.
        m_stEstimate = pInfo->isVisibleTo(pDialog) ? pInfo->text() : QString();
        auto *pBox = child<QCheckBox>(pDialog, "checkBoxFormatAsTable");
        m_bTableBoxShown = pBox->isVisibleTo(pDialog);
        // Read before anything is hidden below, so the list holds what the export itself offered
        // as hidden, not what this handler adds.
        auto *pHidden = child<QListWidget>(pDialog, "listWidgetInvisible");
        m_lstHiddenOffered.clear();
        for (int i = 0; i < pHidden->count(); ++i)
            m_lstHiddenOffered << pHidden->item(i)->text();
        auto *pVisible = child<QListWidget>(pDialog, "listWidgetVisible");
        for (const QString &stTitle : hide) {
            // Looked up afresh for each title, since hiding one changes the list. A title that is
            // not there is skipped, and of several equal titles only the first is hidden.
            const QList<QListWidgetItem *> items = pVisible->findItems(stTitle, Qt::MatchExactly);
            if (items.isEmpty())
                continue;
            pVisible->setCurrentItem(items.first());
            QTest::mouseClick(child<QToolButton>(pDialog, "toolButtonHide"), Qt::LeftButton);
        }
        // Set in both directions, so the result does not depend on the state in which the dialog
        // opened.
        pBox->setChecked(bTable);
        pDialog->accept();
    };
}

// The full check of one workbook: header, formatting, widths and each exported row against the
// list it came from.
void TstQsoListExport::excelThreeSelected()
{
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    selectRows(pDlg.get(), {1, 4, 7});
    organiser({}, true);
    clickTool(pDlg.get(), "btnExportLogToExcel");
    QCOMPARE(m_iWorkbooks, 1);
    QCOMPARE(m_stTitle, QStringLiteral("Select columns for export 3 QSO(s)"));
    // 38 titled columns, 3 QSOs, a few microseconds a cell.
    QCOMPARE(m_stEstimate, QStringLiteral("Estimated time 0 seconds"));
    QVERIFY(m_bTableBoxShown);

    const RecordingBackend::Log &sheet = *m_pSheet;
    QCOMPARE(sheet.rangeRows.size(), 3);
    // 38 titled columns, the frequency-and-band one in two.
    const int nColumns = 39;
    // One value step in row 1 for each title. The space after the 1 keeps rows such as 10 out of
    // the match.
    QCOMPARE(sheet.stepsOf(QStringLiteral("value 1 ")).size(), nColumns);
    // Column AM is number 26 + 13 = 39. The header takes row 1, so three QSOs fill rows 2 to 4;
    // the table below starts at A1 because it includes the header.
    QCOMPARE(sheet.stepsOf(QStringLiteral("range ")), QStringList {"range A2 AM4 3"});
    QCOMPARE(sheet.stepsOf(QStringLiteral("table ")), QStringList {"table TableQSOs $A$1:$AM$4"});
    QCOMPARE(sheet.text(1, 1), QStringLiteral("UTC"));
    QCOMPARE(sheet.text(1, 2), QStringLiteral("Frequency"));
    QCOMPARE(sheet.text(1, 3), QStringLiteral("Band"));
    QCOMPARE(sheet.text(1, 4), QStringLiteral("Mode"));
    QCOMPARE(sheet.stepsOf(QStringLiteral("bold 1 ")).size(), nColumns);
    // The trailing space keeps column 1 apart from columns 10 to 19.
    QCOMPARE(sheet.stepsOf(QStringLiteral("fill 1 1 ")), QStringList {"fill 1 1 #a4a4a4"});
    QCOMPARE(sheet.stepsOf(QStringLiteral("font 1 1 ")), QStringList {"font 1 1 #000000"});
    QVERIFY(sheet.stepsOf(QStringLiteral("align")).isEmpty());
    QVERIFY(sheet.stepsOf(QStringLiteral("border")).isEmpty());

    // Width: 32 under 10 characters, else the title's length; written + 1.
    QAbstractItemModel *pModel = pTable->model();
    // c counts sheet columns from 1, i list columns from 0. At the frequency-and-band column c
    // takes an extra step, because that list column fills two sheet columns: i = 1 checks sheet
    // columns 2 and 3, and i = 2 goes on with 4.
    int c = 1;
    for (int i = 0; i < qsolist::ColRecId; ++i, ++c) {
        const QString stTitle = pModel->headerData(i, Qt::Horizontal).toString();
        // "UTC" has 3 characters and gives 32, written as 33; "Freq (Band)" has 11 and is written
        // as 12, for both of its sheet columns.
        const int iWidth = stTitle.size() < 10 ? 32 : stTitle.size();
        QVERIFY2(sheet.widths.value(c) == iWidth + 1, qPrintable(stTitle));
        if (i == qsolist::ColFreqBand)
            QCOMPARE(sheet.widths.value(++c), iWidth + 1);
    }
    // Beyond the split column a list column lies two further on in the sheet: one for counting
    // from 1, one for the extra Band column.
    QCOMPARE(sheet.widths.value(qsolist::ColName + 2), 33); // "Name"
    QCOMPARE(sheet.widths.value(28 + 2), 12); // "QSL message", 11 characters

    // No title twice: the QSL date columns are told from the QSL columns.
    QStringList lHeaders;
    for (int i = 1; i <= nColumns; ++i)
        lHeaders << sheet.text(1, i);
    // A set drops duplicates, so its size equals the column count only when all titles differ.
    QCOMPARE(QSet<QString>(lHeaders.begin(), lHeaders.end()).size(), nColumns);
    // In this zero-based list the offset is 1, for the Band column alone. The + 2 further down
    // therefore means the list column right after the sent date.
    QCOMPARE(lHeaders.at(qsolist::ColQslSentFlags + 1), QStringLiteral("QSL-S"));
    QCOMPARE(lHeaders.at(qsolist::ColQslSentDate + 1), QStringLiteral("QSL-S date"));
    QCOMPARE(lHeaders.at(qsolist::ColQslSentDate + 2), QStringLiteral("QSL-R date"));

    // Exactly the selected rows, in the list's order, cell by cell, each
    // column holding what its title names, numbers and dates as such.
    const QList<int> rows {1, 4, 7};
    // r counts the exported rows, rows.at(r) is the matching row of the list. The lambda reads the
    // list's own value, so the expected data comes from the model and not from constants.
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList &cells = sheet.rangeValues.at(r);
        const auto at = [&](int iColumn) { return pModel->index(rows.at(r), iColumn).data(); };
        QCOMPARE(cells.size(), nColumns);
        QCOMPARE(cells.at(qsolist::ColCall + 1).toString(), at(qsolist::ColCall).toString());
        QCOMPARE(cells.at(0).userType(), int(QMetaType::QDateTime));
        // Nineteen characters cover date and time to the second, as in 2020-01-02T03:04:05; a
        // fraction or zone mark after them is cut off. The list may put a space where ISO has the
        // T.
        QCOMPARE(cells.at(0).toDateTime().toString(Qt::ISODate).left(19),
                 at(qsolist::ColUtc).toString().replace(QLatin1Char(' '), QLatin1Char('T')).left(19));
        const QString stFreq = at(qsolist::ColFreqBand).toString();
        QCOMPARE(cells.at(1).userType(), int(QMetaType::LongLong));
        // Puts the two cells together again and compares them with the list's single text without
        // its spaces, for example 14074000 and 20m as 14074000(20m).
        QCOMPARE(QString::number(cells.at(1).toLongLong()) + "(" + cells.at(2).toString() + ")",
                 QString(stFreq).remove(QLatin1Char(' ')));
        // Accepts whole metres or centimetres, such as 20m or 70cm; an empty band fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+c?m$")).match(cells.at(2).toString()).hasMatch(),
                 qPrintable(cells.at(2).toString()));
        // The country's name, not its number.
        const QString stCountry = cells.at(qsolist::ColCountry + 1).toString();
        // The list holds a prefix index here, which has to be translated before the comparison.
        QCOMPARE(stCountry, countryNameByPrefixIndex(at(qsolist::ColCountry).toInt()));
        QVERIFY(!stCountry.isEmpty() && !stCountry.at(0).isDigit());
        // The QSL columns as the card pictures show them, the dates only
        // where their flag is set.
        const uint uiFlags = at(qsolist::ColQslSentFlags).toUInt();
        // One number carries both directions: bits 0 to 2 mark a sent QSL, bits 16 to 18 a
        // received one, so both columns are checked against it. The sent date depends on bit 0
        // alone: 0x1 gives "Y" and a date, 0x2 gives "Y" and a null date.
        QCOMPARE(cells.at(qsolist::ColQslSentFlags + 1).toString(), (uiFlags & 0x7u) ? "Y" : "");
        QCOMPARE(cells.at(qsolist::ColQslRcvdFlags + 1).toString(), (uiFlags & 0x70000u) ? "Y" : "");
        const QVariant paperSent = cells.at(qsolist::ColQslSentDate + 1);
        QCOMPARE(paperSent.isNull(), !(uiFlags & 0x1u));
        if (!paperSent.isNull())
            QCOMPARE(paperSent.userType(), int(QMetaType::QDate));
        QCOMPARE(cells.at(qsolist::ColDxcc + 1).userType(), int(QMetaType::Int));
    }
    // Finishing has to be the very last step, after all cells and formatting.
    QCOMPARE(sheet.steps.last(), QStringLiteral("finish 0"));
}

// With no row selected, the export ticks "select all" itself and takes the whole log.
void TstQsoListExport::excelNoneSelectedExportsAll()
{
    auto pDlg = open();
    organiser({}, false);
    clickTool(pDlg.get(), "btnExportLogToExcel");
    QVERIFY(child<QCheckBox>(pDlg.get(), "checkBoxSelectAll")->isChecked());
    QCOMPARE(m_stTitle, QStringLiteral("Select columns for export 5000 QSO(s)"));
    QCOMPARE(m_pSheet->rangeRows.size(), 5000);
    // 5000 QSOs below the header row end at row 5001.
    QCOMPARE(m_pSheet->stepsOf(QStringLiteral("range ")), QStringList {"range A2 AM5001 5000"});
    // Not formatted as a table: no table, no freezing.
    QVERIFY(m_pSheet->stepsOf(QStringLiteral("table")).isEmpty());
    QVERIFY(m_pSheet->stepsOf(QStringLiteral("freeze")).isEmpty());
    // Time and call together identify a QSO here. 5000 different keys show that each one was
    // written once, which the row count alone would not.
    QSet<QString> calls;
    for (const QStringList &row : qAsConst(m_pSheet->rangeRows))
        calls.insert(row.at(0) + row.at(qsolist::ColCall + 1));
    QCOMPARE(calls.size(), 5000);
}

void TstQsoListExport::excelHiddenColumnsKept()
{
    auto pDlg = open();
    selectRows(pDlg.get(), {0, 2});
    organiser({"Name", "Freq (Band)", "QSL-S"}, false);
    clickTool(pDlg.get(), "btnExportLogToExcel");
    // "QSL-S" is two columns; the organiser hid the first one it found.
    const QVector<int> hidden = pDlg->exportHiddenColumns();
    QCOMPARE(hidden.size(), 3);
    QVERIFY(hidden.contains(qsolist::ColName));
    QVERIFY(hidden.contains(qsolist::ColFreqBand));
    // 39 sheet columns less Name, Frequency, Band and one QSL-S leave 35. The rows must shrink
    // with the header, or values would stand under the wrong titles.
    QCOMPARE(m_pSheet->stepsOf(QStringLiteral("value 1 ")).size(), 35);
    QCOMPARE(m_pSheet->text(1, 2), QStringLiteral("Mode"));
    for (const QStringList &row : qAsConst(m_pSheet->rangeRows))
        QCOMPARE(row.size(), 35);
    QCOMPARE(m_pSheet->text(1, 4), QStringLiteral("Call"));
    QCOMPARE(m_pSheet->text(1, 6), QStringLiteral("RST-S"));

    // The next export offers them hidden again; the window keeps them.
    organiser({}, false);
    clickTool(pDlg.get(), "btnExportLogToExcel");
    QCOMPARE(m_iWorkbooks, 2);
    QVERIFY(m_lstHiddenOffered.contains(QStringLiteral("Name")));
    QVERIFY(m_lstHiddenOffered.contains(QStringLiteral("Freq (Band)")));
    QCOMPARE(m_pSheet->stepsOf(QStringLiteral("value 1 ")).size(), 35);
    // The window has to be destroyed before the settings are read, as the hidden columns are
    // looked for as they stand after it closes.
    pDlg.reset();
    Settings settings;
    // Three columns give three commas, so each number brings its own; commas only between the
    // numbers would give two.
    QCOMPARE(settings.value(QStringLiteral("searchResultsDlg/Export-Hidden-columns")).toString().count(','), 3);
}

void TstQsoListExport::excelOrganiserRejected()
{
    auto pDlg = open();
    selectRows(pDlg.get(), {0});
    m_prompt.m_fnDialog = [](QDialog *pDialog) { pDialog->reject(); };
    clickTool(pDlg.get(), "btnExportLogToExcel");
    QCOMPARE(m_prompt.m_iDialogs > 0, true);
    // The backend factory must not be called before the organiser is accepted, so a cancelled
    // export begins no workbook.
    QCOMPARE(m_iWorkbooks, 0);
    QVERIFY(pDlg->exportHiddenColumns().isEmpty());
}

// Changes two stored QSOs, exports them from a newly opened window and puts the old frequencies
// back.
void TstQsoListExport::excelFrequencySplit()
{
    // Two QSOs of the list: one on 14.074 MHz, one outside every band.
    QList<int> ids;
    {
        auto pDlg = open();
        auto *pModel = child<FreezeTableWidget>(pDlg.get(), "tableView")->model();
        for (int row : {0, 1})
            ids << pModel->index(row, qsolist::ColRecId).data().toInt();
    }
    // The list's text shows the receive frequency, its band that of the
    // transmit frequency.
    auto setFreqs = [](int iId, const QVariant &rx, const QVariant &tx) {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE tbl_logQSO SET frRx = :rx, frTx = :tx WHERE recId = :id"));
        q.bindValue(QStringLiteral(":rx"), rx);
        q.bindValue(QStringLiteral(":tx"), tx);
        q.bindValue(QStringLiteral(":id"), iId);
        return q.exec();
    };
    // Kept as QVariant so that a NULL in either column is restored as NULL.
    QList<QPair<QVariant, QVariant>> oldFreqs;
    QSqlQuery q;
    for (int iId : ids) {
        QVERIFY(q.exec(QStringLiteral("SELECT frRx, frTx FROM tbl_logQSO WHERE recId = %1").arg(iId)) && q.next());
        oldFreqs << qMakePair(q.value(0), q.value(1));
    }
    QVERIFY(setFreqs(ids.at(0), 14074000, 14074000));
    QVERIFY(setFreqs(ids.at(1), 99, 99));

    // Opened after the updates, so that the list loads the changed frequencies.
    auto pDlg = open();
    selectRows(pDlg.get(), {0, 1});
    organiser({}, false);
    clickTool(pDlg.get(), "btnExportLogToExcel");
    // Restored before the comparisons, because a failing QCOMPARE leaves the test at once and the
    // later tests would then see the changed records.
    for (int i = 0; i < ids.size(); ++i)
        QVERIFY(setFreqs(ids.at(i), oldFreqs.at(i).first, oldFreqs.at(i).second));
    QCOMPARE(m_pSheet->rangeRows.size(), 2);
    // mid(1, 2) picks the Frequency and Band cells. The separator makes an empty band visible, as
    // in "99|" below.
    QCOMPARE(m_pSheet->rangeRows.at(0).mid(1, 2).join(QLatin1Char('|')), QStringLiteral("14074000|20m"));
    // No band: the row keeps its width, the frequency without a band.
    QCOMPARE(m_pSheet->rangeRows.at(1).size(), 39);
    QCOMPARE(m_pSheet->rangeRows.at(1).mid(1, 2).join(QLatin1Char('|')), QStringLiteral("99|"));
}

// QtTest runs adifFileNames() once for each row, with init() and cleanup() around it. A name
// without a suffix gets .adi, a name with one is left alone.
void TstQsoListExport::adifFileNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "dl1abc"
                               << "dl1abc.adi";
    QTest::newRow("suffix kept") << "x.txt"
                                 << "x.txt";
}

void TstQsoListExport::adifFileNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    auto pDlg = open();
    selectRows(pDlg.get(), {0});
    // Queued before the click, as the answer to the file dialog that the export opens.
    m_prompt.m_qFiles << m_dir.filePath(chosen);
    clickTool(pDlg.get(), "btnExportLogToADIF");
    // init() emptied the entries, so the first one is this export's file dialog.
    const TypingPrompt::Entry &dialog = m_prompt.m_lEntries.first();
    QCOMPARE(dialog.stKind, QStringLiteral("save"));
    QCOMPARE(dialog.stTitle, QStringLiteral("EXPORT to ADIF file"));
    // The proposed name is the user's own call, set in initTestCase().
    QVERIFY2(dialog.stText.endsWith(QStringLiteral("/DL1FIX")), qPrintable(dialog.stText));
    QCOMPARE(dialog.stFilter, QStringLiteral("ADIF files (*.adi *.ADI)"));
    // Reads the file under the expected name; had it been written under another, the text would be
    // empty and the count 0.
    QCOMPARE(countOf(readText(m_dir.filePath(written)), QStringLiteral("<EOR>")), 1);
}

void TstQsoListExport::adifThreeSelected()
{
    auto pDlg = open();
    auto *pTable = child<FreezeTableWidget>(pDlg.get(), "tableView");
    selectRows(pDlg.get(), {2, 3, 9});
    const QString stPath = m_dir.filePath(QStringLiteral("three.adi"));
    m_prompt.m_qFiles << stPath;
    clickTool(pDlg.get(), "btnExportLogToADIF");
    const QString stText = readText(stPath);
    QCOMPARE(countOf(stText, QStringLiteral("<EOR>")), 3);
    // The criteria that chose them carry the ids.
    QVERIFY(pDlg->buildCriteria(QStringLiteral("1,2")).contains(QStringLiteral("recid=IN (1,2)")));
    // After the export the loader holds no preset criteria, so the list is not left narrowed to
    // the exported QSOs.
    QVERIFY(pDlg->loader()->presetCriteria().isEmpty());

    // Without node only the parser check is skipped; the checks above have already run. With node
    // present, a parser that is not installed is a failure.
    const QString stNode = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (stNode.isEmpty())
        QSKIP("node is not installed; the independent ADIF parser check needs node");
    if (!QFile::exists(testdirs::adifPeerDir("/node_modules/adif-parser-ts/package.json")))
        QFAIL("adif-parser-ts is not installed; run the test through ctest (its set-up adif_peer_setup runs npm ci)");
    const QString stOut = m_dir.filePath(QStringLiteral("three.json"));
    QProcess p;
    p.start(stNode, {testdirs::adifPeerDir("/peer.js"), QStringLiteral("parse"), stPath, stOut});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile f(stOut);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray parsed = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("records")).toArray();
    QCOMPARE(parsed.size(), 3);
    // Sets in upper case, so neither the record order nor the case of the calls matters. The count
    // of 3 above covers what a set would hide, such as two QSOs with the same call.
    QSet<QString> expected, got;
    for (int r : {2, 3, 9})
        expected.insert(pTable->model()->index(r, qsolist::ColCall).data().toString().toUpper());
    for (const QJsonValue &v : parsed)
        got.insert(v.toObject().value(QStringLiteral("CALL")).toString().toUpper());
    QCOMPARE(got, expected);
}

void TstQsoListExport::adifNoneSelected()
{
    auto pDlg = open();
    // A filter narrows the list: only its QSOs go out.
    child<QLineEdit>(pDlg.get(), "editText")->setText(kovatest::fixtureCall(0));
    child<QCheckBox>(pDlg.get(), "chkText")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(pDlg.get(), "pushButtonSearch"), Qt::LeftButton);
    const int nListed = pDlg->loader()->lastCount();
    // The filter has to match some QSOs but not all. With none or the whole log listed, the
    // comparison below could not show that the filter was applied.
    QVERIFY(nListed > 0 && nListed < 5000);
    const QString stPath = m_dir.filePath(QStringLiteral("filter.adi"));
    m_prompt.m_qFiles << stPath;
    clickTool(pDlg.get(), "btnExportLogToADIF");
    QCOMPARE(countOf(readText(stPath), QStringLiteral("<EOR>")), nListed);
}

// Ticks the contest box while the contest list is empty, so the export has to work with the
// default contest record.
void TstQsoListExport::cabrilloDefaultContest()
{
    auto pDlg = open();
    selectRows(pDlg.get(), {0, 1});
    child<QCheckBox>(pDlg.get(), "chkContest")->setChecked(true);
    QVERIFY(pDlg->contestList().isEmpty());
    // A start value that differs from the expected empty text, so the comparison below fails if
    // the handler never ran.
    QString stLocation = QStringLiteral("unset");
    QString stTitle;
    m_prompt.m_fnDialog = [&](QDialog *pDialog) {
        stTitle = pDialog->windowTitle();
        stLocation = child<QLineEdit>(pDialog, "lineEditLocation")->text();
        child<QLineEdit>(pDialog, "lineEditCall")->setText(QStringLiteral("DL1FIX"));
        pDialog->accept();
    };
    const QString stPath = m_dir.filePath(QStringLiteral("two.cbr"));
    m_prompt.m_qFiles << stPath;
    clickTool(pDlg.get(), "btnExportLogToCabrillo");
    QCOMPARE(stTitle, QStringLiteral("Cabrillo"));
    // The default contest record has no locator.
    QCOMPARE(stLocation, QString());
    const QString stText = readText(stPath);
    // The leading line break counts QSO: only at the start of a line, one for each selected QSO.
    QCOMPARE(countOf(stText, QStringLiteral("\nQSO:")), 2);
    QVERIFY(stText.contains(QStringLiteral("END-OF-LOG:")));
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(TstQsoListExport)
#include "tst_qsolistexport.moc"

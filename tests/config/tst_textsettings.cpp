// The text colour store on a temporary logbook (checked with the sqlite3
// tool) and the text colour page offscreen: loading by name, saving in one
// transaction, the global colour table, the colour picker and the previews.

#include "config/settingsviewmodel.h"
#include "config/textsettingspage.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "tests/common/peertools.h"

#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {
// The value of the sectionName column for the rows under test. init() spells it out again in its
// DELETE, so the two must change together.
const char kSection[] = "DlgTextSettings";

QString section()
{
    return QLatin1String(kSection);
}

bool exec(const QString &stSql)
{
    // A query without a named connection uses Qt's default one, so this works only after
    // initTestCase() has opened the logbook.
    QSqlQuery q;
    if (q.exec(stSql))
        return true;
    qWarning() << stSql << q.lastError().text();
    return false;
}

// Writes to the table past the model, which reads its rows when it is made; call this before
// creating the model or page that should see the row. A name may be inserted twice, as
// firstOfARepeatedNameCounts() does.
bool insertColor(const QString &stName, const QString &stValue, const QString &stSection = QLatin1String(kSection))
{
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT INTO tbl_settings (sectionName, propertyName, propertyvalue) VALUES (?, ?, ?)"));
    q.addBindValue(stSection);
    q.addBindValue(stName);
    q.addBindValue(stValue);
    return q.exec();
}

QString itemName(int i)
{
    // The list holds 12 RX items and then 6 QSO items, so index 11 is RX_color_11 and index 16 is
    // QSO_color_4.
    return i < 12 ? QStringLiteral("RX_color_%1").arg(i) : QStringLiteral("QSO_color_%1").arg(i - 12);
}

// A view takes a double click only on the row its press went to.
void doubleClick(QTreeView *pTree, const QModelIndex &index)
{
    // The rectangle is empty for a row that is not laid out in view, so the page must be shown,
    // and the row scrolled to, before this is called.
    const QPoint pos = pTree->visualRect(index).center();
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, {}, pos);
}

// Stores the 18 names with the colour #0000nn (nn the item's list index),
// leaving out the one at iSkip.
bool storeAll(int iSkip = -1)
{
    for (int i = 0; i < 18; ++i) {
        // Two hex digits padded with zero: item 10 gets #00000a and item 16 gets #000010. Each
        // item has a colour of its own, so a mixed-up index shows in the comparison.
        if (i != iSkip && !insertColor(itemName(i), QStringLiteral("#0000%1").arg(i, 2, 16, QLatin1Char('0'))))
            return false;
    }
    return true;
}
} // namespace

class TstTextSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyTableShowsTheDefaults();
    void missingNamesTakeDefaultsAndNothingIsDeleted();
    void firstOfARepeatedNameCounts();
    void savingTwiceLeavesOneRowPerItem();
    void failingInsertLeavesTheStoredSet();
    void multiplierColourPaintsBothStates();
    void equalColoursEmitNothing();
    void colorSetsOutsideTheSet_data();
    void colorSetsOutsideTheSet();
    void treeShowsTwoGroups();
    void resetStoresTheDefaults();
    void headingOpensNothing();
    void pickedColourIsStoredOnApply();
    void cancelledPickerChangesNothing();
    void applyOnEmptyTableStoresAll();
    void defaultDropsUnappliedPicks();
    void previewsSitOnTheirBackgrounds();

private:
    int sectionRows() const;
    QStringList peerRows() const;
    QTemporaryDir m_dir;
    QString m_stDb;
    CGlobalSettings *m_pGlobal = nullptr;
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

int TstTextSettings::sectionRows() const
{
    // Counted by the outside tool, so only what has really been committed to the file is seen. No
    // answer gives -1, which no test expects, so a failed call is not taken for an empty section.
    const QStringList lst = peer::sqliteRows(
        m_stDb,
        QStringLiteral("SELECT count(*) FROM tbl_settings WHERE sectionName = '%1';").arg(QLatin1String(kSection)));
    return lst.isEmpty() ? -1 : lst.first().toInt();
}

QStringList TstTextSettings::peerRows() const
{
    // Ordered by recId, the order of insertion, so after a save the entry at index i belongs to
    // item i. Each entry has the form "RX_color_0|#fffee2".
    return peer::sqliteRows(m_stDb, QStringLiteral("SELECT propertyName, propertyvalue FROM tbl_settings WHERE "
                                                   "sectionName = '%1' ORDER BY recId;")
                                        .arg(QLatin1String(kSection)));
}

void TstTextSettings::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.info=false\nkova.*.debug=false"));
    QVERIFY(m_dir.isValid());
    m_stDb = m_dir.filePath(QStringLiteral("quorvel.db3"));
    // The file does not exist before this. No test creates tbl_settings, so opening the logbook
    // has to bring the table with it.
    QVERIFY(CDBQuorvel::instance()->openFile(m_stDb));
}

void TstTextSettings::init()
{
    // Dropped here and not at the end of the test that creates it: a failed check leaves that test
    // early, and the trigger would then refuse saves in the tests after it.
    QVERIFY(exec(QStringLiteral("DROP TRIGGER IF EXISTS kova_test_fail")));
    QVERIFY(exec(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName = 'DlgTextSettings'")));
    // A new object for each test, so no colours carry over. The global pointer must be set before
    // a model or page is made, because loading already writes to the colour table.
    m_pGlobal = new CGlobalSettings;
    globalSettings = m_pGlobal;
    // The pages are never handed this object, yet their colour questions reach it, so it has to
    // exist before a row is clicked.
    m_pPrompt = new ScriptedUserPrompt;
}

void TstTextSettings::cleanup()
{
    // Models and pages are locals of the test functions, so they are gone before the prompt and
    // the colour table they use.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    delete m_pGlobal;
    m_pGlobal = nullptr;
}

void TstTextSettings::emptyTableShowsTheDefaults()
{
    // Set up before the model, since a signal would come while the model is loading in its
    // constructor. The count of 0 at the end also shows that setTextColor() alone emits nothing.
    QSignalSpy spy(m_pGlobal, &CGlobalSettings::signalGlobalColorsChanged);
    m_pGlobal->setTextColor(0, QColor(1, 2, 3));
    CSettingsViewModel model(section());
    QCOMPARE(model.items().size(), 18);
    // The index counts within the group: QSO 4 is list item 16.
    QCOMPARE(model.colorSets(QStringLiteral("QSO"), 4), QStringLiteral("#C1C100"));
    QCOMPARE(model.colorSets(QStringLiteral("RX"), 0), QStringLiteral("#fffee2"));
    QCOMPARE(model.items().at(16)->description, QStringLiteral("QSO new DXCC"));
    QCOMPARE(model.items().at(10)->sampleText, QStringLiteral("URI"));
    // Showing the defaults does not store them; rows appear only on a save.
    QCOMPARE(sectionRows(), 0);
    // The defaults are not applied: the global table keeps what it held.
    QCOMPARE(m_pGlobal->textColor(0), QColor(1, 2, 3));
    QCOMPARE(spy.count(), 0);
}

void TstTextSettings::missingNamesTakeDefaultsAndNothingIsDeleted()
{
    QVERIFY(storeAll(5));
    QCOMPARE(sectionRows(), 17);
    CSettingsViewModel model(section());
    QCOMPARE(model.items().size(), 18);
    for (int i = 0; i < 18; ++i) {
        // Item 5 has no row and shows its default; the others show what storeAll() wrote.
        const QString stExpected =
            i == 5 ? QStringLiteral("#808000") : QStringLiteral("#0000%1").arg(i, 2, 16, QLatin1Char('0'));
        QCOMPARE(model.items().at(i)->propertyName, itemName(i));
        QCOMPARE(model.items().at(i)->propertyValue, stExpected);
    }
    QCOMPARE(sectionRows(), 17);
    // What was read reached the global table; the default filled the gap.
    QCOMPARE(m_pGlobal->textColor(1), QColor(QStringLiteral("#000001")));
    // Here a default does reach the global table, unlike with an empty section, because other rows
    // of the section were found.
    QCOMPARE(m_pGlobal->textColor(5), QColor(QStringLiteral("#808000")));
}

void TstTextSettings::firstOfARepeatedNameCounts()
{
    QVERIFY(storeAll());
    // storeAll() has already stored QSO_color_0 as #00000c, so this later row has the higher recId
    // and must lose.
    QVERIFY(insertColor(QStringLiteral("QSO_color_0"), QStringLiteral("#123456")));
    // Another section's rows and names that are no colour are not read.
    QVERIFY(insertColor(QStringLiteral("RX_color_1"), QStringLiteral("#654321"), QStringLiteral("Other")));
    QVERIFY(insertColor(QStringLiteral("garbage"), QStringLiteral("#ffffff")));
    CSettingsViewModel model(section());
    QCOMPARE(model.items().size(), 18);
    QCOMPARE(model.colorSets(QStringLiteral("QSO"), 0), QStringLiteral("#00000c"));
    QCOMPARE(model.colorSets(QStringLiteral("RX"), 1), QStringLiteral("#000001"));
    // 18 rows, the repeated name and the unknown one make 20: loading skips rows but deletes none.
    // The row of the other section is not in this count.
    QCOMPARE(sectionRows(), 20);
}

void TstTextSettings::savingTwiceLeavesOneRowPerItem()
{
    CSettingsViewModel model(section());
    model.setItemColor(3, QStringLiteral("#abcdef"));
    // The list ends at 17, so this index is ignored, and the save below still writes 18 rows.
    model.setItemColor(99, QStringLiteral("#ffffff"));
    QVERIFY(model.saveSection());
    // The second save must replace the rows of the first; adding to them would give 36.
    QVERIFY(model.saveSection());
    const QStringList lstRows = peerRows();
    QCOMPARE(lstRows.size(), 18);
    QCOMPARE(lstRows.at(0), QStringLiteral("RX_color_0|#fffee2"));
    QCOMPARE(lstRows.at(3), QStringLiteral("RX_color_3|#abcdef"));
    QCOMPARE(lstRows.at(17), QStringLiteral("QSO_color_5|#888888"));
    QCOMPARE(m_pGlobal->textColor(3), QColor(QStringLiteral("#abcdef")));
}

void TstTextSettings::failingInsertLeavesTheStoredSet()
{
    QVERIFY(storeAll());
    const QStringList lstBefore = peerRows();
    // The refusal comes at item 7, after the rows before it have gone in. In SQLite, ABORT undoes
    // the failing statement alone, so the old set comes back only if the save rolls back its
    // transaction.
    QVERIFY(exec(QStringLiteral("CREATE TRIGGER kova_test_fail BEFORE INSERT ON tbl_settings "
                                "WHEN NEW.propertyName = 'RX_color_7' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    CSettingsViewModel model(section());
    model.setItemColor(0, QStringLiteral("#ff0000"));
    // Taken after the model has loaded, which has already put the stored colours into the table,
    // so that only the effect of the failed save is compared.
    const QColor before = m_pGlobal->textColor(0);
    QVERIFY(!model.saveSection());
    QCOMPARE(peerRows(), lstBefore);
    // The colour table changes only after a successful save; otherwise the screen would show
    // colours that the logbook does not hold.
    QCOMPARE(m_pGlobal->textColor(0), before);
}

void TstTextSettings::multiplierColourPaintsBothStates()
{
    CSettingsViewModel model(section());
    // Written as 12 plus the place in the QSO group: items 14, 16 and 17.
    model.setItemColor(12 + 2, QStringLiteral("#102030"));
    model.setItemColor(12 + 4, QStringLiteral("#405060"));
    model.setItemColor(12 + 5, QStringLiteral("#708090"));
    QSignalSpy spy(m_pGlobal, &CGlobalSettings::signalGlobalColorsChanged);
    QVERIFY(model.saveSection());
    // One signal for the whole save, not one for each changed colour.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_pGlobal->qsoStateColor(2), QColor(QStringLiteral("#102030")));
    // State numbers are not item numbers. QSO item 2 paints the states 2 and 3, item 4 the state
    // 101 and item 5 the state -1, while state 4 shows none of the three colours set here.
    QCOMPARE(m_pGlobal->qsoStateColor(3), QColor(QStringLiteral("#102030")));
    QCOMPARE(m_pGlobal->qsoStateColor(4), QColor(QStringLiteral("#808080")));
    QCOMPARE(m_pGlobal->qsoStateColor(101), QColor(QStringLiteral("#405060")));
    QCOMPARE(m_pGlobal->qsoStateColor(-1), QColor(QStringLiteral("#708090")));
}

void TstTextSettings::equalColoursEmitNothing()
{
    {
        // The first model stores the set and brings the global table in line with it. The spy
        // comes after this block, so the signal of that save is not counted.
        CSettingsViewModel model(section());
        model.setItemColor(1, QStringLiteral("#010101"));
        QVERIFY(model.saveSection());
    }
    QSignalSpy spy(m_pGlobal, &CGlobalSettings::signalGlobalColorsChanged);
    // Loading applies the stored colours again, but they equal those in the table, so no repaint
    // is asked for.
    CSettingsViewModel again(section());
    QCOMPARE(again.colorSets(QStringLiteral("RX"), 1), QStringLiteral("#010101"));
    QCOMPARE(spy.count(), 0);
}

void TstTextSettings::colorSetsOutsideTheSet_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<uint>("index");
    // The first index behind each group: QSO ends at 5, RX at 11. The other rows show that the
    // group name is matched with its case. The answer is an empty string each time.
    QTest::newRow("QSO 6") << QStringLiteral("QSO") << 6u;
    QTest::newRow("RX 12") << QStringLiteral("RX") << 12u;
    QTest::newRow("lower case") << QStringLiteral("qso") << 0u;
    QTest::newRow("other group") << QStringLiteral("TX") << 0u;
}

void TstTextSettings::colorSetsOutsideTheSet()
{
    QFETCH(QString, group);
    QFETCH(uint, index);
    CSettingsViewModel model(section());
    QCOMPARE(model.colorSets(group, index), QString());
}

void TstTextSettings::treeShowsTwoGroups()
{
    CSettingsViewModel model(section());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Preview"));
    const QModelIndex rx = model.index(0, 0);
    const QModelIndex qso = model.index(1, 0);
    QCOMPARE(rx.data().toString(), QStringLiteral("RX view"));
    QCOMPARE(qso.data().toString(), QStringLiteral("QSO states"));
    QCOMPARE(model.rowCount(rx), 12);
    QCOMPARE(model.rowCount(qso), 6);
    // Row 4 under the second heading, in the preview column. ColorRole answers in both columns:
    // here it is asked in column 1, in pickedColourIsStoredOnApply() in column 0.
    const QModelIndex dxcc = model.index(4, 1, qso);
    QCOMPARE(dxcc.data().toString(), QStringLiteral("Sample"));
    QCOMPARE(dxcc.data(CSettingsViewModel::ColorRole).toString(), QStringLiteral("#C1C100"));
    QCOMPARE(dxcc.data(CSettingsViewModel::GroupRole).toString(), QStringLiteral("QSO"));
    // Indexes are equal only if row, column and internal id agree, so the parent of a preview cell
    // must be given in column 0.
    QCOMPARE(model.parent(dxcc), qso);
    QVERIFY(!model.parent(qso).isValid());
    // Six rows and two columns: row 6 and column 2 are the first outside and give an invalid
    // index.
    QVERIFY(!model.index(6, 0, qso).isValid());
    QVERIFY(!model.index(0, 2, qso).isValid());
    // Not editable in place: a colour is changed through the picker only.
    QCOMPARE(model.flags(dxcc), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(!model.data(dxcc, Qt::DecorationRole).isValid());
}

void TstTextSettings::resetStoresTheDefaults()
{
    QVERIFY(storeAll());
    CSettingsViewModel model(section());
    // Writes the defaults to the table at once, with no saveSection() after it, and passes them to
    // the global colours too.
    QVERIFY(model.resetToDefaults());
    const QStringList lstRows = peerRows();
    QCOMPARE(lstRows.size(), 18);
    QCOMPARE(lstRows.at(16), QStringLiteral("QSO_color_4|#C1C100"));
    QCOMPARE(m_pGlobal->qsoStateColor(101), QColor(QStringLiteral("#C1C100")));
}

void TstTextSettings::headingOpensNothing()
{
    CDlgTextSettings page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTreeView *pTree = page.tree();
    const QModelIndex heading = page.model()->index(1, 0);
    // Column 0 of the heading row; a heading has no colour of its own, so no question is asked.
    doubleClick(pTree, heading);
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 0);
    QCOMPARE(page.model()->colorSets(QStringLiteral("QSO"), 0), QStringLiteral("#800000"));
}

void TstTextSettings::pickedColourIsStoredOnApply()
{
    CDlgTextSettings page;
    page.resize(500, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTreeView *pTree = page.tree();
    const QModelIndex dxcc = page.model()->index(4, 0, page.model()->index(1, 0));
    QCOMPARE(dxcc.data().toString(), QStringLiteral("QSO new DXCC"));
    pTree->scrollTo(dxcc);
    // Queued before the click, because the prompt is answered while the double click is being
    // handled.
    m_pPrompt->m_qColors.enqueue(QStringLiteral("#AB12CD"));
    doubleClick(pTree, dxcc);
    // The helper sends a click and then a double click; just one of them may open the picker.
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 1);
    // The picker is opened with the colour the row has at that moment, here still the default.
    QCOMPARE(m_pPrompt->m_lEntries.last().stText, QStringLiteral("#C1C100"));
    // The picked colour is kept in the lower-case form, though it was queued as #AB12CD.
    QCOMPARE(page.model()->items().at(16)->propertyValue, QStringLiteral("#ab12cd"));
    QCOMPARE(dxcc.data(CSettingsViewModel::ColorRole).toString(), QStringLiteral("#ab12cd"));
    // Until Apply the pick lives in the model alone; the table is still empty.
    QCOMPARE(sectionRows(), 0);
    QSignalSpy spy(&page, &CDlgTextSettings::signalQSOColorsChanged);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(peerRows().contains(QStringLiteral("QSO_color_4|#ab12cd")));
}

void TstTextSettings::cancelledPickerChangesNothing()
{
    CDlgTextSettings page;
    const QModelIndex row = page.model()->index(2, 1, page.model()->index(0, 0));
    // With no colour queued, the prompt answers as if cancelled. The slot is called directly, so
    // the page need not be shown.
    page.slotMacrosItemClicked(row);
    QCOMPARE(m_pPrompt->count(QStringLiteral("color")), 1);
    QCOMPARE(page.model()->items().at(2)->propertyValue, QStringLiteral("#008080"));
    QCOMPARE(row.data(CSettingsViewModel::ColorRole).toString(), QStringLiteral("#008080"));
    QCOMPARE(sectionRows(), 0);
}

void TstTextSettings::applyOnEmptyTableStoresAll()
{
    CDlgTextSettings page;
    QSignalSpy spy(&page, &CDlgTextSettings::signalQSOColorsChanged);
    page.slotSaveTextSettings();
    QCOMPARE(spy.count(), 1);
    // The signal carries the page itself as its argument.
    QCOMPARE(spy.first().first().value<QObject *>(), &page);
    // Apply writes the complete set, even though no colour was changed.
    QCOMPARE(sectionRows(), 18);
}

void TstTextSettings::defaultDropsUnappliedPicks()
{
    QVERIFY(storeAll());
    CDlgTextSettings page;
    m_pPrompt->m_qColors.enqueue(QStringLiteral("#111111"));
    // Item 1 now has three candidates: the stored #000001, the unapplied #111111 and the default
    // #000000. The checks below accept the last one only.
    page.slotMacrosItemClicked(page.model()->index(1, 0, page.model()->index(0, 0)));
    QCOMPARE(page.model()->items().at(1)->propertyValue, QStringLiteral("#111111"));
    QSignalSpy spy(&page, &CDlgTextSettings::signalQSOColorsChanged);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("btnDefault")), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(page.model()->items().at(1)->propertyValue, QStringLiteral("#000000"));
    // Whether the page keeps its model or makes a new one, the tree must show the one that model()
    // returns, with its rows in place.
    QCOMPARE(page.tree()->model(), page.model());
    QCOMPARE(page.model()->rowCount(page.model()->index(0, 0)), 12);
    QVERIFY(peerRows().contains(QStringLiteral("RX_color_1|#000000")));
    QCOMPARE(sectionRows(), 18);
}

void TstTextSettings::previewsSitOnTheirBackgrounds()
{
    QVERIFY(storeAll());
    CDlgTextSettings page;
    page.resize(500, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTreeView *pTree = page.tree();
    // A selected or current row is painted with a highlight, which would cover the backgrounds
    // measured here.
    pTree->clearSelection();
    pTree->setCurrentIndex(QModelIndex());
    const QImage image = pTree->viewport()->grab().toImage();
    auto cornerOf = [&](const QModelIndex &index) {
        // Three pixels in from the corner, to read the background instead of a border. The
        // rectangle is in viewport coordinates and is used on the image unscaled, which needs a
        // device pixel ratio of 1.
        const QRect rect = pTree->visualRect(index);
        return QColor(image.pixel(rect.left() + 3, rect.top() + 3));
    };
    const QModelIndex rx = page.model()->index(0, 0);
    const QModelIndex qso = page.model()->index(1, 0);
    // The stored RX background is #000000: every RX preview sits on it.
    QCOMPARE(cornerOf(page.model()->index(3, 1, rx)), QColor(QStringLiteral("#000000")));
    QCOMPARE(cornerOf(page.model()->index(11, 1, rx)), QColor(QStringLiteral("#000000")));
    // The QSO previews have a fixed grey behind them, which is none of the stored colours; the
    // headings stay white.
    QCOMPARE(cornerOf(page.model()->index(0, 1, qso)), QColor(QStringLiteral("#4f4f4f")));
    QCOMPARE(cornerOf(page.model()->index(5, 1, qso)), QColor(QStringLiteral("#4f4f4f")));
    QCOMPARE(cornerOf(page.model()->index(0, 1)), QColor(Qt::white));
    // The sample text is drawn in the row's own colour.
    const QRect rect = pTree->visualRect(page.model()->index(4, 1, qso));
    bool bFound = false;
    // Smoothed letter edges blend into the grey, so the search goes on until one pixel has exactly
    // the stored colour. The background is different, so a hit can only come from the drawn text.
    for (int x = rect.left(); x <= rect.right() && !bFound; ++x) {
        for (int y = rect.top(); y <= rect.bottom() && !bFound; ++y)
            bFound = QColor(image.pixel(x, y)) == QColor(QStringLiteral("#000010"));
    }
    QVERIFY(bFound);
}

// The page is a widget and needs a full QApplication, unlike the scheduler test, which runs
// without a GUI.
QTEST_MAIN(TstTextSettings)
#include "tst_textsettings.moc"

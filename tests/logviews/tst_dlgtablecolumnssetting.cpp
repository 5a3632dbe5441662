// The column organiser over a table of the QSO list's 39 columns: what the
// lists hold and in which order, moving columns, the time estimate, the
// fixed-columns spin box and the result after OK.

#include "../common/messagerecorder.h"
#include "logviews/dlgtablecolumnssetting.h"
#include "logviews/searchmodel.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Checks the column organiser from outside, through its widgets' object names and its result
// methods. Before each test a table is built whose model gives every column a title and, under
// Qt::UserRole, a position; the test then makes the dialog itself, because the constructor's
// arguments and the header data it starts from differ. Without a column list the dialog takes the
// hidden columns from the table's header; with one, even an empty one, it works for the export and
// the header's hidden columns are ignored. The record id column appears in neither list, which
// leaves 38 of the 39 columns.
class TstDlgTableColumnsSetting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsFromTheHeader();
    void listsFromTheExportList();
    void sortedByPosition();
    void estimate_data();
    void estimate();
    void doubleClickMoves();
    void allHiddenAndAccepted();
    void spinBoxStopsAtTen();
    void upAndDownSwapPositions();

private:
    // Gives the texts in row order, so comparing the result checks the order as well as the
    // content.
    QStringList titles(const char *pszList) const;
    // Gives null for an unknown name, and the callers use the result unchecked, so the names have
    // to match those in the dialog.
    QListWidget *list(const char *pszName) const { return m_pDlg->findChild<QListWidget *>(pszName); }

    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    QStandardItemModel *m_pModel = nullptr;
    QTableView *m_pTable = nullptr;
    // Made by each test and deleted by cleanup(). It is null in between, so cleanup also works
    // after a test that stopped before making a dialog.
    CDlgTableColumnsSetting *m_pDlg = nullptr;
};

// Qt Test runs this before every test function and again for every data row, so no test sees the
// columns another one moved or hid.
void TstDlgTableColumnsSetting::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pModel = new QStandardItemModel(3, qsolist::ColumnCount, this);
    for (int c = 0; c < qsolist::ColumnCount; ++c) {
        m_pModel->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(qsolist::kColumns[c].szTitle));
        // The position the organiser sorts by. It starts equal to the column number, so the lists
        // begin in the model's own order.
        m_pModel->setHeaderData(c, Qt::Horizontal, c, Qt::UserRole);
    }
    m_pTable = new QTableView;
    m_pTable->setModel(m_pModel);
    // Hidden in the header like column 7, yet expected in neither list: the dialog has to leave it
    // out by itself, not treat it as a column the operator hid.
    m_pTable->setColumnHidden(qsolist::ColRecId, true);
    m_pTable->setColumnHidden(7, true);
}

// The dialog goes first because it works on the table, and the table goes before the model it
// displays. Only the dialog's pointer has to be cleared, since init() sets the other two anew.
void TstDlgTableColumnsSetting::cleanup()
{
    m_pRecorder.reset();
    delete m_pDlg;
    m_pDlg = nullptr;
    delete m_pTable;
    delete m_pModel;
}

QStringList TstDlgTableColumnsSetting::titles(const char *pszList) const
{
    QStringList lst;
    const QListWidget *pList = list(pszList);
    for (int r = 0; r < pList->count(); ++r)
        lst << pList->item(r)->text();
    return lst;
}

void TstDlgTableColumnsSetting::listsFromTheHeader()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable);
    QCOMPARE(m_pDlg->windowTitle(), QStringLiteral("Organize columns"));
    QCOMPARE(titles("listWidgetInvisible"), QStringList {"RST-R"});
    // 39 columns less the record id and the hidden column 7.
    QCOMPARE(list("listWidgetVisible")->count(), 37);
    QVERIFY(!titles("listWidgetVisible").contains(QString()));
    // The dialog is not shown in this test, so isVisible() would be false for every widget.
    // isVisibleTo() tells whether the widget would appear if the dialog did.
    QVERIFY(!m_pDlg->findChild<QToolButton *>("toolButtonUp")->isVisibleTo(m_pDlg));
    QVERIFY(!m_pDlg->findChild<QToolButton *>("toolButtonDn")->isVisibleTo(m_pDlg));
    QVERIFY(m_pDlg->findChild<QSpinBox *>("spinBoxNumberFixedFields")->isVisibleTo(m_pDlg));
    QVERIFY(!m_pDlg->findChild<QLabel *>("lblInfo")->isVisibleTo(m_pDlg));
    m_pDlg->setFixedColumns(4, true);
    // Clicks the real button instead of calling accept(), so the button box's connection is tested
    // too.
    m_pDlg->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(m_pDlg->result(), int(QDialog::Accepted));
    QCOMPARE(m_pDlg->hiddenColumns(), QVector<int> {7});
    QCOMPARE(m_pDlg->fixedColumns(), 4);
    // Pairs of column and position, the hidden columns first and the visible ones after them. Here
    // column 7 comes first, then column 0 at position 0, and 1 hidden plus 37 visible make 38.
    const QVector<QPair<int, int>> positions = m_pDlg->columnPositions();
    QCOMPARE(positions.size(), 38);
    QCOMPARE(positions.first(), qMakePair(7, 7));
    QCOMPARE(positions.at(1), qMakePair(0, 0));
    for (const auto &p : positions)
        QVERIFY(p.first != qsolist::ColRecId);
}

void TstDlgTableColumnsSetting::listsFromTheExportList()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable, nullptr, QVector<int> {2, 3, 38});
    // The header's own hidden column 7 plays no part; 38 has no title.
    QCOMPARE(titles("listWidgetInvisible"), (QStringList {"Mode", "Submode"}));
    QVERIFY(titles("listWidgetVisible").contains(QStringLiteral("RST-R")));
    QVERIFY(!m_pDlg->findChild<QSpinBox *>("spinBoxNumberFixedFields")->isVisibleTo(m_pDlg));
    QVERIFY(!m_pDlg->findChild<QLabel *>("label_3")->isVisibleTo(m_pDlg));
}

void TstDlgTableColumnsSetting::sortedByPosition()
{
    // Reverses the order through the position alone, without moving header sections: UTC, column
    // 0, gets 100 and Custom, column 37, gets 63, so Custom must come first. It has to be done
    // before the dialog is made.
    for (int c = 0; c < qsolist::ColumnCount; ++c)
        m_pModel->setHeaderData(c, Qt::Horizontal, 100 - c, Qt::UserRole);
    m_pDlg = new CDlgTableColumnsSetting(m_pTable);
    const QStringList lst = titles("listWidgetVisible");
    QCOMPARE(lst.first(), QStringLiteral("Custom"));
    QCOMPARE(lst.last(), QStringLiteral("UTC"));
}

// The expected text is visible columns times QSOs times microseconds, in whole seconds: 38 x 100 x
// 30000 is 114,000,000 us, or 114 seconds. The last row makes 7.6 seconds and expects 7, so the
// fraction is cut off, not rounded. A zero count or a zero time hides the estimate, while a short
// one still shows as 0 seconds.
void TstDlgTableColumnsSetting::estimate_data()
{
    QTest::addColumn<int>("qsos");
    QTest::addColumn<int>("us"); // a cell's time, in microseconds
    QTest::addColumn<QString>("text"); // empty: label and check box hidden
    QTest::newRow("38 columns, 100 QSOs, 30 ms") << 100 << 30000 << "Estimated time 114 seconds";
    QTest::newRow("no QSOs") << 0 << 30000 << QString();
    QTest::newRow("no time") << 100 << 0 << QString();
    QTest::newRow("under a second") << 1 << 1000 << "Estimated time 0 seconds";
    QTest::newRow("38 columns, 100,000 QSOs, 2 us") << 100000 << 2 << "Estimated time 7 seconds";
}

void TstDlgTableColumnsSetting::estimate()
{
    QFETCH(int, qsos);
    QFETCH(int, us);
    QFETCH(QString, text);
    // The empty list means that nothing is hidden, so column 7 counts too and the estimate rests
    // on 38 columns.
    m_pDlg = new CDlgTableColumnsSetting(m_pTable, nullptr, QVector<int> {});
    QCOMPARE(list("listWidgetVisible")->count(), 38);
    m_pDlg->setEstimate(qsos, us);
    const QLabel *pInfo = m_pDlg->findChild<QLabel *>("lblInfo");
    QCOMPARE(pInfo->isVisibleTo(m_pDlg), !text.isEmpty());
    QCOMPARE(m_pDlg->findChild<QCheckBox *>("checkBoxFormatAsTable")->isVisibleTo(m_pDlg), !text.isEmpty());
    if (!text.isEmpty())
        QCOMPARE(pInfo->text(), text);
}

void TstDlgTableColumnsSetting::doubleClickMoves()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable, nullptr, QVector<int> {});
    m_pDlg->setEstimate(100, 30000);
    // The clicks below are aimed at item rectangles, which need a window that has been laid out.
    m_pDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
    QListWidget *pVisible = list("listWidgetVisible");
    QListWidget *pHidden = list("listWidgetInvisible");
    const QRect rect = pVisible->visualItemRect(pVisible->item(4));
    // Qt's item views report a double click only on an item that was pressed before, so a single
    // click goes first.
    QTest::mouseClick(pVisible->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(pVisible->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(titles("listWidgetInvisible"), QStringList {"Call"});
    // One column fewer: 37 x 100 x 30000 us is 111 seconds. The estimate has to follow each move
    // without another setEstimate().
    QCOMPARE(m_pDlg->findChild<QLabel *>("lblInfo")->text(), QStringLiteral("Estimated time 111 seconds"));
    const QRect back = pHidden->visualItemRect(pHidden->item(0));
    QTest::mouseClick(pHidden->viewport(), Qt::LeftButton, {}, back.center());
    QTest::mouseDClick(pHidden->viewport(), Qt::LeftButton, {}, back.center());
    QCOMPARE(pHidden->count(), 0);
    // Back in its place among the visible columns.
    QCOMPARE(pVisible->item(4)->text(), QStringLiteral("Call"));
}

void TstDlgTableColumnsSetting::allHiddenAndAccepted()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable, nullptr, QVector<int> {});
    m_pDlg->setEstimate(100, 30000);
    QListWidget *pVisible = list("listWidgetVisible");
    QToolButton *pHide = m_pDlg->findChild<QToolButton *>("toolButtonHide");
    // Ends only because each click takes one row out of the list; a button that moved nothing
    // would keep the loop running.
    while (pVisible->count() > 0) {
        pVisible->setCurrentRow(0);
        pHide->click();
    }
    QCOMPARE(m_pDlg->findChild<QLabel *>("lblInfo")->text(), QStringLiteral("Estimated time 0 seconds"));
    m_pDlg->accept();
    QCOMPARE(m_pDlg->hiddenColumns().size(), 38);
    QVERIFY(!m_pDlg->hiddenColumns().contains(qsolist::ColRecId));
    // The hidden columns come back in order of position, starting with column 0.
    QCOMPARE(m_pDlg->hiddenColumns().first(), 0);
}

void TstDlgTableColumnsSetting::spinBoxStopsAtTen()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable);
    m_pDlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pDlg));
    QSpinBox *pSpin = m_pDlg->findChild<QSpinBox *>("spinBoxNumberFixedFields");
    QCOMPARE(pSpin->value(), 0);
    // Four presses more than the ten that count, to show that the value stops at the limit and
    // does not wrap round.
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(pSpin, Qt::Key_Up);
    QCOMPARE(pSpin->value(), 10);
    m_pDlg->accept();
    QCOMPARE(m_pDlg->fixedColumns(), 10);
}

void TstDlgTableColumnsSetting::upAndDownSwapPositions()
{
    m_pDlg = new CDlgTableColumnsSetting(m_pTable);
    QListWidget *pVisible = list("listWidgetVisible");
    pVisible->setCurrentRow(2);
    // Called directly, since the dialog keeps the up and down buttons hidden when it is opened
    // this way. Mode in row 2 changes places with Freq (Band) in row 1.
    m_pDlg->onUp();
    QCOMPARE(pVisible->item(1)->text(), QStringLiteral("Mode"));
    QCOMPARE(pVisible->item(2)->text(), QStringLiteral("Freq (Band)"));
    pVisible->setCurrentRow(0);
    m_pDlg->onUp(); // the first row stays
    QCOMPARE(pVisible->item(0)->text(), QStringLiteral("UTC"));
    pVisible->setCurrentRow(pVisible->count() - 1);
    m_pDlg->onDn(); // the last row stays
    QCOMPARE(pVisible->item(pVisible->count() - 1)->text(), QStringLiteral("Custom"));
    m_pDlg->accept();
    QCOMPARE(m_pDlg->columnPositions().at(1), qMakePair(0, 0));
    QCOMPARE(m_pDlg->columnPositions().first(), qMakePair(7, 7));
    // Column 2, Mode, now holds position 1, and column 1, Freq (Band), holds position 2. Hidden
    // column 7 keeps its place at the front of the result, so the visible rows start at index 1.
    QCOMPARE(m_pDlg->columnPositions().at(2), qMakePair(2, 1));
    QCOMPARE(m_pDlg->columnPositions().at(3), qMakePair(1, 2));
}

QTEST_MAIN(TstDlgTableColumnsSetting)
#include "tst_dlgtablecolumnssetting.moc"

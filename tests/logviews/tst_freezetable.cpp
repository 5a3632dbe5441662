// The frozen-column table: which columns the overlay shows and how wide it
// is, widths and rows kept in step, scrolling, the overlay's signals reaching
// the table, and the cursor coming out from under the overlay.

#include "../common/messagerecorder.h"
#include "logviews/freezetablewidget.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// starts with a new table and may change widths, scrolling and hidden columns freely.
class TstFreezeTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void overlayColumns_data();
    void overlayColumns();
    void widthsFollow_data();
    void widthsFollow();
    void rowsAndVerticalScrollInStep();
    void overlaySignalsReachTheTable();
    void leftOntoCoveredCellScrollsClear();
    void frozenColumnDoesNotScrollSideways();
    void hidingTwiceChangesNothing();

private:
    // Qt's warnings (a failed connect among them) fail the test function.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // Asks the overlay itself which columns it shows, while sumOfWidths() adds up the widths of
    // the main table. Comparing the two shows whether both views agree.
    QList<int> overlayShown() const;
    int sumOfWidths(const QList<int> &lstColumns) const;

    // Both are created in init() and deleted in cleanup(); the null values stand only until the
    // first init().
    QStandardItemModel *m_pModel = nullptr;
    FreezeTableWidget *m_pTable = nullptr;
};

// Builds a table larger than its window both ways: 200 rows in 300 pixels of height, and twelve
// columns that add up to 1050 pixels in a width of 500. Without that, the scroll tests would have
// nothing to scroll.
void TstFreezeTable::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    m_pModel = new QStandardItemModel(200, 12, this);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 12; ++c)
            m_pModel->setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    m_pTable = new FreezeTableWidget;
    m_pTable->setModel(m_pModel);
    // With this policy Qt turns a context menu event into the customContextMenuRequested signal,
    // which overlaySignalsReachTheTable waits for. Selecting by rows, set next, lets its click on
    // one cell select row 3.
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each column gets its own width, from 60 to 115, so a width taken from the wrong column is
    // noticed. The first five add up to 350, the usual width of the overlay.
    for (int c = 0; c < 12; ++c)
        m_pTable->setColumnWidth(c, 60 + 5 * c);
    m_pTable->resize(500, 300);
    m_pTable->initFrozenView();
    m_pTable->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pTable));
}

void TstFreezeTable::cleanup()
{
    // The recorder goes first and so does not watch the deletions. The table is then deleted
    // before the model it shows.
    m_pRecorder.reset();
    delete m_pTable;
    delete m_pModel;
}

QList<int> TstFreezeTable::overlayShown() const
{
    QList<int> lst;
    for (int c = 0; c < m_pModel->columnCount(); ++c)
        if (!m_pTable->frozenView()->isColumnHidden(c))
            lst << c;
    return lst;
}

int TstFreezeTable::sumOfWidths(const QList<int> &lstColumns) const
{
    int iSum = 0;
    for (int c : lstColumns)
        iSum += m_pTable->columnWidth(c);
    return iSum;
}

void TstFreezeTable::overlayColumns_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QList<int>>("shown");
    // Hidden columns do not count towards the frozen ones: with column 2 hidden, column 5 moves
    // up, and the overlay still shows five.
    QTest::newRow("5, column 2 hidden") << 5 << QList<int> {2} << QList<int> {0, 1, 3, 4, 5};
    QTest::newRow("none frozen") << 0 << QList<int> {} << QList<int> {};
    // More than there are: the overlay shows the ten columns left of twelve, while
    // frozenColumnCount() still returns the 20 that was set.
    QTest::newRow("more than shown") << 20 << QList<int> {1, 7} << QList<int> {0, 2, 3, 4, 5, 6, 8, 9, 10, 11};
    QTest::newRow("default 5") << 5 << QList<int> {} << QList<int> {0, 1, 2, 3, 4};
}

void TstFreezeTable::overlayColumns()
{
    QFETCH(int, frozen);
    QFETCH(QList<int>, hidden);
    QFETCH(QList<int>, shown);
    // The count is set before the columns are hidden, so hiding has to rebuild the overlay's
    // choice of columns by itself.
    m_pTable->setFrozenColumnCount(frozen);
    for (int c : hidden)
        m_pTable->setColumnHiddenSynced(c, true);
    QCOMPARE(m_pTable->frozenColumnCount(), frozen);
    QCOMPARE(overlayShown(), shown);
    // Columns the overlay hides keep their widths in the table.
    for (int c = 0; c < m_pModel->columnCount(); ++c)
        if (!hidden.contains(c))
            QCOMPARE(m_pTable->columnWidth(c), 60 + 5 * c);
    // With column 2 hidden this is 60 + 65 + 75 + 80 + 85 = 365.
    QCOMPARE(m_pTable->frozenView()->width(), sumOfWidths(shown));
    // The overlay starts inside the frame, right of the row numbers, so that it lies exactly over
    // the table's first columns.
    QCOMPARE(m_pTable->frozenView()->x(), m_pTable->verticalHeader()->width() + m_pTable->frameWidth());
    QCOMPARE(m_pTable->frozenView()->height(),
             m_pTable->viewport()->height() + m_pTable->horizontalHeader()->height() + 2);
}

void TstFreezeTable::widthsFollow_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("inOverlayHeader");
    QTest::addColumn<bool>("bothChange");
    QTest::newRow("column 3 in the table") << 5 << 3 << false << true;
    QTest::newRow("column 3 in the overlay") << 5 << 3 << true << true;
    // Column 9 lies outside the frozen five. The overlay hides it, so the new width must not reach
    // the overlay's copy of the column.
    QTest::newRow("column 9 in the table") << 5 << 9 << false << false;
    QTest::newRow("none frozen") << 0 << 3 << false << false;
}

void TstFreezeTable::widthsFollow()
{
    QFETCH(int, frozen);
    QFETCH(int, column);
    QFETCH(bool, inOverlayHeader);
    QFETCH(bool, bothChange);
    m_pTable->setFrozenColumnCount(frozen);
    const int iOverlayBefore = m_pTable->frozenView()->columnWidth(column);
    QHeaderView *pHeader = inOverlayHeader ? m_pTable->frozenView()->horizontalHeader() : m_pTable->horizontalHeader();
    // Resizing a section from code emits the same signal as dragging its edge, so this follows the
    // route of a user's change without a mouse.
    pHeader->resizeSection(column, 123);
    QCOMPARE(m_pTable->frozenView()->columnWidth(column), bothChange ? 123 : iOverlayBefore);
    QCOMPARE(m_pTable->columnWidth(column), 123);
    QCOMPARE(m_pTable->frozenView()->width(), m_pTable->frozenWidth());
    QCOMPARE(m_pTable->frozenWidth(), sumOfWidths(overlayShown()));
}

void TstFreezeTable::rowsAndVerticalScrollInStep()
{
    // With 200 rows, a value of 400 can only be reached if the bars count pixels and not rows.
    // Each direction is tried with a value of its own, so the second check cannot pass on what the
    // first left behind.
    m_pTable->verticalScrollBar()->setValue(400);
    QCOMPARE(m_pTable->frozenView()->verticalScrollBar()->value(), 400);
    m_pTable->frozenView()->verticalScrollBar()->setValue(150);
    QCOMPARE(m_pTable->verticalScrollBar()->value(), 150);
    m_pTable->setRowHeight(2, 47);
    QCOMPARE(m_pTable->frozenView()->rowHeight(2), 47);
}

// The spies sit on the table while the events go to the overlay, so a count of 1 means that the
// signal was passed on, and passed on once.
void TstFreezeTable::overlaySignalsReachTheTable()
{
    QSignalSpy clicked(m_pTable, &QAbstractItemView::clicked);
    QSignalSpy doubleClicked(m_pTable, &QAbstractItemView::doubleClicked);
    QSignalSpy menu(m_pTable, &QWidget::customContextMenuRequested);
    QSignalSpy title(m_pTable->horizontalHeader(), &QHeaderView::sectionClicked);
    QTableView *pOverlay = m_pTable->frozenView();
    const QRect cell = pOverlay->visualRect(m_pModel->index(3, 1));
    QTest::mouseClick(pOverlay->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toModelIndex(), m_pModel->index(3, 1));
    // The overlay shares the table's selection.
    QVERIFY(m_pTable->selectionModel()->isRowSelected(3, QModelIndex()));
    QTest::mouseDClick(pOverlay->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.at(0).at(0).toModelIndex(), m_pModel->index(3, 1));
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center());
    QApplication::sendEvent(pOverlay->viewport(), &event);
    QCOMPARE(menu.count(), 1);
    // The position arrives unchanged, in the coordinates of the overlay's viewport.
    QCOMPARE(menu.at(0).at(0).toPoint(), cell.center());
    QHeaderView *pOverlayHeader = pOverlay->horizontalHeader();
    // Ten pixels into the section keeps clear of its edge, where a press would start a resize
    // instead of a click.
    QTest::mouseClick(pOverlayHeader->viewport(), Qt::LeftButton, {},
                      QPoint(pOverlayHeader->sectionViewportPosition(2) + 10, pOverlayHeader->height() / 2));
    QCOMPARE(title.count(), 1);
    QCOMPARE(title.at(0).at(0).toInt(), 2);
}

void TstFreezeTable::leftOntoCoveredCellScrollsClear()
{
    // Column 5 is the first one right of the overlay; scrolled so that it
    // lies half under the overlay, the cursor in column 6 moves left.
    m_pTable->horizontalScrollBar()->setValue(m_pTable->columnViewportPosition(5) + 30);
    m_pTable->setFocus();
    m_pTable->setCurrentIndex(m_pModel->index(4, 6));
    // Makes sure that the cell really starts under the overlay; otherwise the key press would have
    // nothing to correct.
    QVERIFY(m_pTable->visualRect(m_pModel->index(4, 5)).x() < m_pTable->frozenWidth());
    QTest::keyClick(m_pTable, Qt::Key_Left);
    QCOMPARE(m_pTable->currentIndex(), m_pModel->index(4, 5));
    // The left edge of the cell ends exactly at the right edge of the overlay: clear of it, and
    // scrolled no further than needed.
    QCOMPARE(m_pTable->visualRect(m_pModel->index(4, 5)).x(), m_pTable->frozenWidth());
}

void TstFreezeTable::frozenColumnDoesNotScrollSideways()
{
    m_pTable->horizontalScrollBar()->setValue(200);
    // Column 0 is visible in the overlay wherever the table is scrolled, so reaching row 150 may
    // move the vertical bar but not the horizontal one.
    m_pTable->scrollTo(m_pModel->index(150, 0));
    QCOMPARE(m_pTable->horizontalScrollBar()->value(), 200);
    QVERIFY(m_pTable->verticalScrollBar()->value() > 0);
    // The counter-check: column 11 is not frozen and begins at pixel 935, outside the view at 200,
    // so sideways scrolling must still work.
    m_pTable->scrollTo(m_pModel->index(150, 11));
    QVERIFY(m_pTable->horizontalScrollBar()->value() > 200);
}

void TstFreezeTable::hidingTwiceChangesNothing()
{
    m_pTable->setColumnHiddenSynced(3, true);
    const QList<int> lstShown = overlayShown();
    const int iWidth = m_pTable->frozenView()->width();
    // A repeated hide must not pull another column into the overlay or change its width. Hides are
    // not counted either: one call with false below undoes both.
    m_pTable->setColumnHiddenSynced(3, true);
    QCOMPARE(overlayShown(), lstShown);
    QCOMPARE(m_pTable->frozenView()->width(), iWidth);
    QVERIFY(m_pTable->isColumnHidden(3));
    m_pTable->setColumnHiddenSynced(3, false);
    QCOMPARE(overlayShown(), (QList<int> {0, 1, 2, 3, 4}));
}

QTEST_MAIN(TstFreezeTable)
#include "tst_freezetable.moc"

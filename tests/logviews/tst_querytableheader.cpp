// The filtering query header over a table: its controls follow scrolling
// and resizing, filter texts and group-by clicks come out as its signals,
// and the order marks are drawn into the titles.

#include "../common/messagerecorder.h"
#include "logviews/querytableheader.h"
#include "qsoedit/filterfields.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The place of a name in this list is its column number, both in the model and for the header's
// controls.
const QStringList kFields = {"stCall", "stMode", "band", "iDxcc", "stName"};

} // namespace

// Each function gets a new view with five columns of 150 pixels. The header has no controls until
// slotGenerateHeaderFilters() is called, so every test but beforeGeneration() calls it first.
// Results are read from the geometry of the controls, from signal spies, and for the order marks
// from a picture of the header.
class TstQueryTableHeader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void beforeGeneration();
    void generatesOneEditAndBoxPerName();
    void scrollMovesEveryControl();
    void resizeRelaysControls();
    void clearEmitsEmptyValues();
    void setFilterData();
    void typedTextSettles();
    void groupByClicksOnly();
    void orderMarks();
    void clicksAndMoves();

private:
    // Qt's warnings (a failed connect among them) fail the test function.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    // The header painted, and the 16 x 16 mark square of a column.
    QImage markSquare(int iColumn);

    QStandardItemModel *m_pModel = nullptr;
    QTableView *m_pView = nullptr;
    // Belongs to m_pView, which deletes it; cleanup() must not do so a second time.
    CQueryTableHeader *m_pHeader = nullptr;
};

void TstQueryTableHeader::init()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    // QSignalSpy keeps signal arguments as QVariants, and needs the type registered to record the
    // state that groupByClicksOnly() reads back.
    qRegisterMetaType<Qt::CheckState>();
    m_pModel = new QStandardItemModel(20, kFields.size(), this);
    m_pModel->setHorizontalHeaderLabels(kFields);
    m_pView = new QTableView;
    m_pHeader = new CQueryTableHeader(m_pView);
    m_pView->setHorizontalHeader(m_pHeader);
    m_pView->setModel(m_pModel);
    // Makes the scroll bar count in pixels. By default it would count columns, and the value 50 in
    // scrollMovesEveryControl() would not mean 50 pixels.
    m_pView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = 0; c < kFields.size(); ++c)
        m_pView->setColumnWidth(c, 150);
    // The five columns take 750 pixels, so a width of 400 leaves something to scroll, while column
    // 2, from 300 on, is still in sight for its mark.
    m_pView->resize(400, 300);
    m_pView->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pView));
}

void TstQueryTableHeader::cleanup()
{
    m_pRecorder.reset();
    // The view goes before the model it shows and takes the header along.
    delete m_pView;
    delete m_pModel;
}

void TstQueryTableHeader::beforeGeneration()
{
    // An ordinary header over the same model is the measure: without controls, no height may be
    // reserved for them.
    QHeaderView plain(Qt::Horizontal);
    plain.setModel(m_pModel);
    QCOMPARE(m_pHeader->sizeHint(), plain.sizeHint());
    QCOMPARE(m_pHeader->viewport()->geometry().bottom(), m_pHeader->rect().bottom());
    QVERIFY(m_pHeader->filterEdits().isEmpty());
    QVERIFY(m_pHeader->sectionsClickable());
    // The view decides the indicator once the header is installed.
    QTableView other;
    // This header is created for a view but never installed in it, so the checks see what its own
    // constructor sets.
    const CQueryTableHeader fresh(&other);
    QVERIFY(fresh.isSortIndicatorShown());
    QVERIFY(fresh.sectionsClickable());
    // No mark before the controls exist: column 2 looks like column 2 of a
    // header that never gets any.
    const QImage before = markSquare(2);
    // Setting an order type is allowed this early; it just must not draw anything.
    m_pHeader->slotSetOrderType(2, 2);
    QCOMPARE(markSquare(2), before);
}

void TstQueryTableHeader::generatesOneEditAndBoxPerName()
{
    // Taken before the controls exist, since the size hint grows by the height of an edit plus 4
    // pixels when they are made.
    const int iBase = m_pHeader->sizeHint().height();
    m_pHeader->slotGenerateHeaderFilters(kFields);
    const QList<CFilterFieldEdit *> edits = m_pHeader->filterEdits();
    const QList<CFilterFieldCheckBox *> boxes = m_pHeader->groupByBoxes();
    QCOMPARE(edits.size(), kFields.size());
    QCOMPARE(boxes.size(), kFields.size());
    const int iH = edits.first()->sizeHint().height();
    QCOMPARE(m_pHeader->sizeHint().height(), iBase + iH + 4);
    for (int i = 0; i < kFields.size(); ++i) {
        QCOMPARE(edits.at(i)->property("columnNr").toInt(), i);
        QCOMPARE(edits.at(i)->property("fieldName").toString(), kFields.at(i));
        QCOMPARE(boxes.at(i)->property("fieldName").toString(), kFields.at(i));
        QCOMPARE(edits.at(i)->parentWidget(), m_pHeader);
        // Order type 1 is the starting value, which orderMarks() sees as the ascending mark.
        QCOMPARE(edits.at(i)->m_iOrderType, 1);
        QCOMPARE(edits.at(i)->y(), iH + 4);
        QCOMPARE(edits.at(i)->height(), iH);
        // Within a section come 4 pixels, the box, 4 more pixels and then the edit, which fills
        // the rest. With a box 16 pixels wide the edit starts at 24 and is 150 - 16 - 8 = 126
        // wide, so it ends exactly where the section does.
        QCOMPARE(edits.at(i)->x(), m_pHeader->sectionPosition(i) + 8 + boxes.at(i)->width());
        QCOMPARE(edits.at(i)->width(), 150 - boxes.at(i)->width() - 8);
        QCOMPARE(boxes.at(i)->x(), m_pHeader->sectionPosition(i) + 4);
        // The box is centred on the edit's row: with an edit 24 high and a box 16 high, it sits 4
        // pixels below the edit's top at 28, that is at 32.
        QCOMPARE(boxes.at(i)->y(), (iH - boxes.at(i)->sizeHint().height()) / 2 + iH + 4);
    }
    // Generating again replaces every control.
    QPointer<CFilterFieldEdit> pOld = edits.first();
    m_pHeader->slotGenerateHeaderFilters(kFields.mid(0, 2));
    // The pointer is null right after the call, so the old controls are deleted at once and not
    // left to a later turn of the event loop.
    QVERIFY(pOld.isNull());
    QCOMPARE(m_pHeader->filterEdits().size(), 2);
}

// The controls are placed by section, so they have to follow the header's offset. The positions
// are noted first and must then differ by exactly the scrolled 50 pixels, also for columns outside
// the visible part.
void TstQueryTableHeader::scrollMovesEveryControl()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    QList<int> lstEditX, lstBoxX;
    for (int i = 0; i < kFields.size(); ++i) {
        lstEditX << m_pHeader->filterEdits().at(i)->x();
        lstBoxX << m_pHeader->groupByBoxes().at(i)->x();
    }
    m_pView->horizontalScrollBar()->setValue(50);
    QCOMPARE(m_pHeader->offset(), 50);
    for (int i = 0; i < kFields.size(); ++i) {
        QCOMPARE(m_pHeader->filterEdits().at(i)->x(), lstEditX.at(i) - 50);
        QCOMPARE(m_pHeader->groupByBoxes().at(i)->x(), lstBoxX.at(i) - 50);
    }
}

void TstQueryTableHeader::resizeRelaysControls()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    const CFilterFieldCheckBox *pBox = m_pHeader->groupByBoxes().at(0);
    m_pHeader->resizeSection(0, 200);
    QCOMPARE(m_pHeader->filterEdits().at(0)->width(), 200 - pBox->width() - 8);
    // Widening column 0 moves the start of column 1 to 200, and its edit has to move along.
    QCOMPARE(m_pHeader->filterEdits().at(1)->x(), 200 + 8 + m_pHeader->groupByBoxes().at(1)->width());
    // Without this the header would not let the section become as narrow as the next line asks.
    m_pHeader->setMinimumSectionSize(1);
    // The section has room for the box and 4 pixels only. The edit's width would come out as -4
    // and has to stop at 0.
    m_pHeader->resizeSection(0, pBox->width() + 4);
    QCOMPARE(m_pHeader->filterEdits().at(0)->width(), 0);
}

// Only column 3 holds a text, yet clearing reports an empty value for all five columns, once each
// and in column order.
void TstQueryTableHeader::clearEmitsEmptyValues()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    m_pHeader->filterEdits().at(3)->setText(QStringLiteral("230"));
    QSignalSpy spy(m_pHeader, &CQueryTableHeader::signalFilterDataChanged);
    m_pHeader->slotClearHeaderFilters();
    QCOMPARE(spy.count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(spy.at(i).at(0).toInt(), i);
        QCOMPARE(spy.at(i).at(1).toString(), QString());
    }
}

void TstQueryTableHeader::setFilterData()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    QSignalSpy spy(m_pHeader, &CQueryTableHeader::signalFilterDataChanged);
    // A text set by the program is reported at once, unlike a typed one, which typedTextSettles()
    // has to wait for.
    m_pHeader->slotSetFilterData(1, QStringLiteral("FT8"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("FT8"));
    QCOMPARE(m_pHeader->filterEdits().at(1)->text(), QStringLiteral("FT8"));
    // There are only five columns: 7 and -1 match no edit and must pass without a signal.
    m_pHeader->slotSetFilterData(7, QStringLiteral("x"));
    m_pHeader->slotSetFilterData(-1, QStringLiteral("x"));
    QCOMPARE(spy.count(), 1);
}

void TstQueryTableHeader::typedTextSettles()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    QSignalSpy spy(m_pHeader, &CQueryTableHeader::signalFilterDataChanged);
    CFilterFieldEdit *pEdit = m_pHeader->filterEdits().at(4);
    // Three keys are pressed, but the header waits for a pause in typing and then sends a single
    // signal with the whole text.
    QTest::keyClicks(pEdit, QStringLiteral("Bob"));
    QCOMPARE(spy.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QCOMPARE(spy.at(0).at(0).toInt(), 4);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Bob"));
}

void TstQueryTableHeader::groupByClicksOnly()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    QSignalSpy spy(m_pHeader, &CQueryTableHeader::signalFilterGrouptByChanged);
    // Setting the box from the program changes its state silently. Only the click below is
    // reported, and as the box was checked before, it reports Unchecked.
    m_pHeader->slotSetGroupBy(2, Qt::Checked);
    QCOMPARE(m_pHeader->groupByBoxes().at(2)->checkState(), Qt::Checked);
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(m_pHeader->groupByBoxes().at(2), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(spy.at(0).at(1).value<Qt::CheckState>(), Qt::Unchecked);
}

QImage TstQueryTableHeader::markSquare(int iColumn)
{
    const QImage header = m_pHeader->viewport()->grab().toImage();
    // The position in the viewport already allows for scrolling. The square starts 4 pixels into
    // the section and is centred in the height of the title area, which does not include the
    // controls.
    const int iX = m_pHeader->sectionViewportPosition(iColumn) + 4;
    const int iY = (m_pHeader->viewport()->height() - 16) / 2;
    return header.copy(iX, iY, 16, 16);
}

void TstQueryTableHeader::orderMarks()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    // Nothing was set yet, so this is the mark that a newly made control starts with.
    const QImage ascending = markSquare(2);
    m_pHeader->slotSetOrderType(2, 0);
    m_pHeader->viewport()->update();
    // The same square without a mark, title text included, serves as the background for the
    // comparisons.
    const QImage none = markSquare(2);
    m_pHeader->slotSetOrderType(2, 2);
    const QImage descending = markSquare(2);
    QVERIFY(ascending != none);
    QVERIFY(descending != none);
    QVERIFY(descending != ascending);
    // The marks are the pictures: the ascending triangle is wide at the
    // bottom, the descending one at the top.
    const QColor kMark(70, 130, 200);
    // Counts the pixels of exactly the mark's colour in the rows from iY0 up to but not including
    // iY1; blended edge pixels and the title do not count.
    auto markedIn = [&kMark](const QImage &img, int iY0, int iY1) {
        int n = 0;
        for (int y = iY0; y < iY1; ++y)
            for (int x = 0; x < 16; ++x)
                n += QColor(img.pixel(x, y)) == kMark ? 1 : 0;
        return n;
    };
    // In a triangle as tall as the square, the half at the tip holds a quarter of the area and the
    // other half three quarters. The true ratio is thus about 3, and asking for more than 2 leaves
    // room for rounding.
    QVERIFY(markedIn(ascending, 8, 16) > 2 * markedIn(ascending, 0, 8));
    QVERIFY(markedIn(descending, 0, 8) > 2 * markedIn(descending, 8, 16));
    // Column 1 keeps its ascending mark; order type 0 removes column 2's.
    QCOMPARE(markSquare(1), ascending);
    m_pHeader->slotSetOrderType(2, 0);
    QCOMPARE(markSquare(2), none);
}

void TstQueryTableHeader::clicksAndMoves()
{
    m_pHeader->slotGenerateHeaderFilters(kFields);
    QSignalSpy clicked(m_pHeader, &CQueryTableHeader::signalColumnClicked);
    QSignalSpy moved(m_pHeader, &CQueryTableHeader::signalColumnMoved);
    // The point is 100 pixels into a section of 150 and near the top, so it hits the title and not
    // the edge, where a press would start resizing.
    QTest::mouseClick(m_pHeader->viewport(), Qt::LeftButton, {},
                      QPoint(m_pHeader->sectionViewportPosition(1) + 100, 5));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    // The three values sent are the column's logical number, its old place and its new place.
    m_pHeader->moveSection(0, 3);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 0);
    QCOMPARE(moved.at(0).at(1).toInt(), 0);
    QCOMPARE(moved.at(0).at(2).toInt(), 3);
}

QTEST_MAIN(TstQueryTableHeader)
#include "tst_querytableheader.moc"

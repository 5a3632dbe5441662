// The page-list painter drawn into an image: the pressed look of a selected
// row and the raised look of the others, the icon 8 px below the top, the
// text 8 px above the bottom, and one size for every row.
#include "config/listdelegate.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QtTest>

namespace {

// Each role has a colour of its own, so the colour of one pixel tells which part of the painter
// drew it.
const QColor kHighlight(0, 0, 200);
const QColor kButton(128, 128, 128);
const QColor kDark(255, 0, 255);
const QColor kHighlightedText(255, 255, 255);
const QColor kButtonText(0, 255, 0);
const QColor kIcon(255, 0, 0);
const QSize kRow(120, 90);

// One solid colour makes the icon's painted area measurable to the pixel, since no transparent
// border blurs where it begins.
QIcon solidIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(kIcon);
    return QIcon(pixmap);
}

// The start values are the wrong way round on purpose, so the first matching pixel sets all four
// sides. Checking one side is enough for emptiness, because a match updates them together.
struct SBox
{
    int iTop = INT_MAX;
    int iBottom = -1;
    int iLeft = INT_MAX;
    int iRight = -1;
    bool isEmpty() const { return iBottom < 0; }
};

// The bounding box of the pixels inside the edges that pass the test.
template <class F> SBox boxOf(const QImage &image, F test)
{
    SBox box;
    // The outermost ring of pixels is skipped, as the dark and light edges are painted there and
    // could otherwise count as text or icon.
    for (int y = 1; y < image.height() - 1; ++y) {
        for (int x = 1; x < image.width() - 1; ++x) {
            if (!test(image.pixelColor(x, y)))
                continue;
            box.iTop = std::min(box.iTop, y);
            box.iBottom = std::max(box.iBottom, y);
            box.iLeft = std::min(box.iLeft, x);
            box.iRight = std::max(box.iRight, x);
        }
    }
    return box;
}

} // namespace

class TestListDelegate : public QObject
{
    Q_OBJECT

private:
    // Declared before the delegate, which is given a pointer to it: members are destroyed in
    // reverse order, so the delegate goes first.
    QListWidget m_list;
    QScopedPointer<CListDelegate> m_pDelegate;

    QImage paintRow(int iRow, bool bSelected)
    {
        QImage image(kRow, QImage::Format_ARGB32);
        // Pixels the delegate leaves unpainted stay transparent and match none of the test
        // colours.
        image.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), kRow);
        option.state = QStyle::State_Enabled | (bSelected ? QStyle::State_Selected : QStyle::State_None);
        QPainter painter(&image);
        m_pDelegate->paint(&painter, option, m_list.model()->index(iRow, 0));
        return image;
    }

private slots:
    void initTestCase()
    {
        // The colours go into the application's palette because paintRow sets no palette in its
        // option. This has to happen before the first row is painted.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Highlight, kHighlight);
        palette.setColor(QPalette::Button, kButton);
        palette.setColor(QPalette::Dark, kDark);
        palette.setColor(QPalette::HighlightedText, kHighlightedText);
        palette.setColor(QPalette::ButtonText, kButtonText);
        QApplication::setPalette(palette);
        // Row 0 has an icon and a short text, row 1 has no icon and a text wider than the row. The
        // tests pick them by these numbers, so the order matters. The list owns both items.
        new QListWidgetItem(solidIcon(), QStringLiteral("Filters"), &m_list);
        new QListWidgetItem(QStringLiteral("A much longer page name than fits"), &m_list);
        m_pDelegate.reset(new CListDelegate(&m_list, kRow));
    }

    void edgesShowPressedAndRaisedRows_data()
    {
        QTest::addColumn<bool>("bSelected");
        QTest::newRow("selected") << true;
        QTest::newRow("not selected") << false;
    }
    void edgesShowPressedAndRaisedRows()
    {
        QFETCH(bool, bSelected);
        const QImage image = paintRow(1, bSelected);
        const QColor fill = bSelected ? kHighlight : kButton;
        const int iMidX = kRow.width() / 2;
        const int iMidY = kRow.height() / 2;
        // Dark at the top and left when pressed, at the right and bottom
        // when raised; the other two edges are not dark.
        QCOMPARE(image.pixelColor(iMidX, 0) == kDark, bSelected);
        QCOMPARE(image.pixelColor(0, iMidY) == kDark, bSelected);
        QCOMPARE(image.pixelColor(kRow.width() - 1, iMidY) == kDark, !bSelected);
        QCOMPARE(image.pixelColor(iMidX, kRow.height() - 1) == kDark, !bSelected);
        // The probe is at (60, 25). In row 0 the icon would cover that point, as it spans 8 to 39
        // downwards and 44 to 75 across, so the test paints row 1.
        QCOMPARE(image.pixelColor(iMidX, iMidY - 20), fill);
    }

    void iconAtTheTopTextAtTheBottom_data()
    {
        QTest::addColumn<int>("iRow");
        QTest::addColumn<bool>("bSelected");
        QTest::newRow("icon, selected") << 0 << true;
        QTest::newRow("icon, not selected") << 0 << false;
        QTest::newRow("no icon") << 1 << false;
    }
    void iconAtTheTopTextAtTheBottom()
    {
        QFETCH(int, iRow);
        QFETCH(bool, bSelected);
        const QImage image = paintRow(iRow, bSelected);
        const SBox icon = boxOf(image, [](const QColor &c) { return c == kIcon; });
        if (iRow == 0) {
            QCOMPARE(icon.iTop, 8);
            QCOMPARE(icon.iBottom, 8 + 31);
            // An icon 32 px wide, centred in 120 px, covers columns 44 to 75, and 44 + 75 = 119.
            QCOMPARE(icon.iLeft + icon.iRight, kRow.width() - 1); // centred
        } else {
            QVERIFY(icon.isEmpty());
        }
        const QColor textColor = bSelected ? kHighlightedText : kButtonText;
        const SBox text = boxOf(image, [&](const QColor &c) {
            // Antialiased glyphs: the text colour's channel without the red of the icon.
            return c != kIcon
                   && (textColor == kButtonText ? c.green() > 200 && c.red() < 100 : c.red() > 200 && c.green() > 200);
        });
        QVERIFY(!text.isEmpty());
        const QFontMetrics metrics(QApplication::font());
        // The text's box ends at 90 - 1 - 8 = 81. Letters without a descender, as in "Filters",
        // end on the baseline above that, so the lower bound gives way by the descent and 2 px for
        // rounding.
        const int iTextBottom = kRow.height() - 1 - 8;
        QVERIFY2(text.iBottom <= iTextBottom && text.iBottom >= iTextBottom - metrics.descent() - 2,
                 qPrintable(QString::number(text.iBottom)));
        QVERIFY(text.iTop > (iRow == 0 ? 8 + 31 : 1));
    }

    // The option is left at its defaults, and the two rows differ in icon and text length, so the
    // size can only come from the one given to the constructor.
    void everyRowHasTheGivenSize()
    {
        QStyleOptionViewItem option;
        for (int i = 0; i < m_list.count(); ++i)
            QCOMPARE(m_pDelegate->sizeHint(option, m_list.model()->index(i, 0)), kRow);
    }
};

// The list widget and the palette need a full QApplication, which this macro creates.
QTEST_MAIN(TestListDelegate)
#include "tst_listdelegate.moc"

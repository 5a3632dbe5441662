// The FT4 panel offscreen: its widget tree, texts, tool tips, initial states
// and geometries as tables; the decode lists' frame and cursor on enter and
// leave (grabbed pictures); the status animator's sweep and progress; and
// the shared widgets under FT4's names.

#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"
#include "tests/common/cutwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <iterator>

namespace {

// The widget's child of this object name, or, for the unnamed ones, the
// member of that name (the table names both the same way).
QWidget *child(FT4_Widget &w, const QString &name)
{
    // These members are looked up through the panel's own pointers because a search by object name
    // cannot find a widget that has none. The hash is built anew on each call, since the pointers
    // belong to the one panel passed in.
    const QHash<QString, QWidget *> unnamed = {
        {"CheckBoxOnlyCQ", w.CheckBoxOnlyCQ},
        {"CheckBoxAutoScroll", w.CheckBoxAutoScroll},
        {"CheckBoxTuneOnClick", w.CheckBoxTuneOnClick},
        {"ButtonClearAllMessages", w.ButtonClearAllMessages},
        {"ButtonToEndAllMessages", w.ButtonToEndAllMessages},
        {"CheckBoxRxFrequencyOn", w.CheckBoxRxFrequencyOn},
        {"ButtonClearQSOMessages", w.ButtonClearQSOMessages},
        {"ButtonToEndQSOMessages", w.ButtonToEndQSOMessages},
        {"LabelHound", w.LabelHound},
        {"StatusAnimator", w.StatusAnimator},
        {"LabelExchangeState", w.LabelExchangeState},
    };
    // Asking contains() first means that a listed name returns its member even when that pointer
    // is null, so the caller's null check fails on it.
    if (unnamed.contains(name))
        return unnamed.value(name);
    // findChild searches the whole tree below the panel and gives nullptr when nothing matches, so
    // callers must check the result before using it.
    return w.findChild<QWidget *>(name);
}

// Gives the caption or content of a control by trying the widget classes that carry one.
// QAbstractButton covers push buttons, check boxes and radio buttons alike. Other classes, such as
// the combo box and the list, give an empty string, which is why their rows in controls_data()
// have an empty text.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QString();
}

// Counts the pixels that match the colour exactly, alpha included. Callers pass QColor::rgb(),
// which is opaque, and blended edge pixels of a nearby shade do not count.
int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

// Each test slot builds its own widgets, so the slots can run alone or in another order. The one
// thing they share is the application font, which geometries() changes and puts back. Qt Test runs
// a slot ending in _data first and then calls the slot of the same name once for each row.
class TstFt4Panel : public QObject
{
    Q_OBJECT

private slots:
    void controls_data();
    void controls();
    void geometries_data();
    void geometries();
    void treeAndMembers();
    void rightColumnSizes();
    void listFrameOnEnterAndLeave();
    void rangeChangeDoesNotScroll();
    void animatorTurns();
    void animatorProgress_data();
    void animatorProgress();
    void toolBarUnderFt4Names();
    void delegateDrawsNothingWhileOff();
    void logQsoDialog();
};

void TstFt4Panel::controls_data()
{
    // The columns must stay in the order in which the row helper streams its values, and their
    // types must match those values. QFETCH in controls() then picks them up by name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hidden");
    // The name serves twice, as the row's label in the test output and as the key for child(). The
    // two defaults describe a control that is unchecked and not hidden, so only the rows that
    // differ spell the flags out.
    auto row = [](const char *name, const char *cls, const QString &text, const QString &tip, bool checked = false,
                  bool hidden = false) { QTest::newRow(name) << name << cls << text << tip << checked << hidden; };
    // Texts and tool tips are compared character by character, spelling, line breaks and trailing
    // spaces included. A change to a text in the panel needs the same change here.
    row("CheckBoxOnlyCQ", "QCheckBox", "Only CQ", "Display only CQ-messages in the list");
    row("CheckBoxAutoScroll", "QCheckBox", "Auto Scroll",
        "Automatic scroll to end\nNot scrolling when the list is focused or mouse cursor is over");
    row("CheckBoxTuneOnClick", "QCheckBox", "Tune on click  ", "Tune Rx and Tx frequencies on click");
    row("ButtonClearAllMessages", "QPushButton", "Clear", "Clear the all decodes list");
    row("ButtonToEndAllMessages", "QPushButton", "To end", "Scroll to end of all decodes list");
    row("CheckBoxRxFrequencyOn", "QCheckBox", "Rx Frequency On  ", "Rx Frequency On");
    row("ButtonClearQSOMessages", "QPushButton", "Clear", "Clear the my activity list");
    row("ButtonToEndQSOMessages", "QPushButton", "To end", "Scroll to end of all QSO activity list");
    row("CheckBoxAutomatedQSO", "QCheckBox", "Automated",
        "Automated QSO Passage\nCheck it BEFORE sending any QSO messages!!!", true);
    row("CheckBoxRespondToFirstCall", "QCheckBox", "Respond To First Call", "Autonated respond to first call for my CQ",
        true);
    // The last two values read checked, then hidden. A label has no checked state, so its false
    // only fills the place before the hidden flag.
    row("LabelHound", "QLabel", "HOUND", "", false, true);
    row("RadioButtonEven", "QRadioButton", "Even", "Start Tx in Even timeslots (00, 15, 30, 45 second)");
    row("RadioButtonOdd", "QRadioButton", "Odd", "Start Tx in Odd timeslots (07.5, 22.5, 37.5, 52.5 second)");
    row("RadioButtonAny", "QRadioButton", "Any",
        "Any Nearest Next timeslot\nAfter Tx started the proper timeslot for next transmission will be checked "
        "automaticaly",
        true);
    row("EditHisCall", "QLineEdit", "", "Interlocutor station callsign");
    row("EditHisGrID", "QLineEdit", "", "Interlocutor station locator");
    row("EditMyReport", "QLineEdit", "", "Report: Signal to Noise Ratio (dB) in 2500 Hz band");
    row("ButtonManualGenegate", "QPushButton", "Generate", "Generate standart messages for standart QSO");
    row("ListWidgetManualMessages", "QListWidget", "",
        "List of standart QSO messages\nSelect the item and push -Send- or DoubleClick the item");
    row("ComboBoxFreeText", "QComboBox", "", "Test message to send (13 chars long max)");
    row("ButtonFreeTextSend", "QPushButton", "Send", "Send specified text message");
    row("StatusAnimator", "FT4_StatusAnimator", "", "", false, true);
    row("LabelExchangeState", "QLabel", "", "");
    row("ButtonTerminateExchange", "QPushButton", "Halt Tx", "Terminate current exchange");
    row("ButtonClearQSO", "QPushButton", "Clear QSO", "Clear whole QSO data");
    row("ButtonLogQSO", "QPushButton", "Log QSO", "Log QSO data");
    row("CheckBoxEnableTx", "QCheckBox", "Enable Tx", "Enable transmission - sending out the generated waveform");
    row("LabelBandActivity", "QLabel", "All decodes", "");
    row("LabelQSOActivity", "QLabel", "My activity", "");
    row("LabelDX", "QLabel", "DX:", "");
    row("LabelStandartMessages", "QLabel", "Standart Messages:", "");
    row("GroupBoxQSOPassage", "QGroupBox", "QSO controls", "");
    row("GroupBoxTimeSlotToTransmit", "QGroupBox", "Time Slot To Transmit", "");
}

void TstFt4Panel::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, checked);
    QFETCH(bool, hidden);
    // A new panel for each row means the checks see the state left by construction and showing,
    // untouched by any other row.
    FT4_Widget w;
    // Wide enough for both lists' tool bars to show every control.
    w.resize(1800, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *c = child(w, name);
    QVERIFY2(c, qPrintable(name));
    // className() names the object's actual class, so a control replaced by a subclass with its
    // own Q_OBJECT fails here even though a qobject_cast to the base would still succeed.
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    QCOMPARE(textOf(c), text);
    QCOMPARE(c->toolTip(), toolTip);
    // The checked column is compared only for buttons. For labels, edits and the rest it has no
    // effect.
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        QCOMPARE(b->isChecked(), checked);
    // isHidden() asks whether this widget itself was hidden, not whether it can be seen at the
    // moment, so a hidden parent would not make this true.
    QCOMPARE(c->isHidden(), hidden);
}

// The fixed places of the right column's children.
struct Ft4Place
{
    // The key by which child() finds the widget, whether it comes from an object name or from a
    // member.
    const char *name;
    // The object name of the direct parent. The geometry is relative to that parent, so it means
    // nothing without it.
    const char *parentName;
    QRect geometry;
};
// The table has two uses: each entry becomes a test row, and geometries() also walks all entries
// to see whether the captions of one box fit. LabelHound lies over the place of
// CheckBoxRespondToFirstCall, both starting at x 150, and starts hidden.
const Ft4Place kPlaces[] = {
    {"CheckBoxAutomatedQSO", "GroupBoxQSOPassage", QRect(20, 17, 101, 17)},
    {"CheckBoxRespondToFirstCall", "GroupBoxQSOPassage", QRect(150, 17, 131, 17)},
    {"LabelHound", "GroupBoxQSOPassage", QRect(150, 15, 131, 19)},
    {"RadioButtonEven", "GroupBoxTimeSlotToTransmit", QRect(27, 17, 75, 17)},
    {"RadioButtonOdd", "GroupBoxTimeSlotToTransmit", QRect(108, 17, 82, 17)},
    {"RadioButtonAny", "GroupBoxTimeSlotToTransmit", QRect(193, 17, 82, 17)},
    {"StatusAnimator", "FrameQSO", QRect(5, 5, 210, 24)},
    {"LabelExchangeState", "FrameQSO", QRect(10, 7, 210, 19)},
    {"ButtonTerminateExchange", "FrameQSO", QRect(225, 5, 75, 23)},
    {"ButtonClearQSO", "FrameQSO", QRect(5, 38, 75, 23)},
    {"ButtonLogQSO", "FrameQSO", QRect(85, 38, 75, 23)},
    {"CheckBoxEnableTx", "FrameQSO", QRect(180, 42, 100, 17)},
};

// A check box or radio button, whose place widens to its caption.
bool fitsCaption(QWidget *w)
{
    // The other widgets in the table, such as the push buttons and labels, are held to their exact
    // place whatever the font.
    return qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w);
}

void TstFt4Panel::geometries_data()
{
    QTest::addColumn<QString>("name");
    // A point size of 0 means that the application font is left as it is.
    QTest::addColumn<int>("pointSize");
    for (const Ft4Place &place : kPlaces)
        QTest::newRow(place.name) << place.name << 0;
    // The caption in a small font, in the screen's usual one (a line: the
    // boxes move left) and in a larger one (two lines: the box grows).
    for (int pointSize : {7, 9, 12})
        QTest::addRow("CheckBoxRespondToFirstCall at %d pt", pointSize) << "CheckBoxRespondToFirstCall" << pointSize;
}

void TstFt4Panel::geometries()
{
    QFETCH(QString, name);
    QFETCH(int, pointSize);
    const QFont appFont = QApplication::font();
    // The font belongs to the whole application, and a failing QVERIFY or QCOMPARE returns from
    // the function at once. The guard puts the font back on every way out, so later rows and tests
    // do not inherit it.
    const auto restoreFont = qScopeGuard([&appFont] { QApplication::setFont(appFont); });
    // The font has to be set before the panel is built below, so that the panel takes its size
    // hints from it from the start.
    if (pointSize > 0) {
        QFont font = appFont;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    // Returns the end of the table when no entry has the name, so the result must be compared with
    // that end before it is dereferenced.
    const auto place = [](const QString &childName) {
        return std::find_if(std::begin(kPlaces), std::end(kPlaces),
                            [&childName](const Ft4Place &p) { return childName == QLatin1String(p.name); });
    };
    const Ft4Place *own = place(name);
    QVERIFY(own != std::end(kPlaces));
    FT4_Widget w;
    w.resize(1200, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *c = child(w, name);
    QVERIFY(c);
    QWidget *box = c->parentWidget();
    QCOMPARE(box->objectName(), QLatin1String(own->parentName));
    // Every place is kept while the captions of its box fit in theirs.
    bool boxFits = true;
    // One caption that is too wide releases all the check boxes and radio buttons of the same
    // parent from their exact places, because its neighbours may have to move. If
    // CheckBoxRespondToFirstCall asks for 140 pixels against its 131, CheckBoxAutomatedQSO is
    // released too, while the radio buttons in the other group box are not.
    for (const Ft4Place &p : kPlaces) {
        QWidget *other = child(w, QLatin1String(p.name));
        if (other->parentWidget() == box && fitsCaption(other))
            boxFits = boxFits && other->sizeHint().width() <= p.geometry.width();
    }
    // LabelHound and the push buttons take this branch even when the captions beside them do not
    // fit.
    if (boxFits || !fitsCaption(c)) {
        QCOMPARE(c->geometry(), own->geometry);
        return;
    }
    // A wider caption is shown whole: the box is as wide as its caption,
    // within the column's width and the box's height, and covers no other
    // button.
    const QRect g = c->geometry();
    const QString where =
        kovatest::describe(c, textOf(c))
        + QStringLiteral(" at %1,%2 in %3x%4").arg(g.x()).arg(g.y()).arg(box->width()).arg(box->height());
    QVERIFY2(g.width() >= c->sizeHint().width(), qPrintable(where));
    // Only the width and position may give way to a wide caption. The height stays that of the
    // table.
    QCOMPARE(g.height(), own->geometry.height());
    // QRect::right() is left + width - 1, the last pixel inside, so it is compared with < against
    // the room. RadioButtonAny in its table place ends at 193 + 82 - 1 = 274, well below 292.
    const int room = qobject_cast<QGroupBox *>(box) ? 292 : box->width() - 2;
    QVERIFY2(g.left() >= 0 && g.right() < room && g.bottom() < box->height(), qPrintable(where));
    // Only direct children share the coordinates of g, so only they can be compared with it.
    // Hidden buttons are passed over because they cover nothing.
    for (QAbstractButton *other : box->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != c && !other->isHidden())
            QVERIFY2(!other->geometry().intersects(g), qPrintable(where + QStringLiteral(" covers ") + other->text()));
    }
    // Wider captions must be dealt with inside the box and not by widening the whole column.
    // rightColumnSizes() holds the column to the same limit.
    QVERIFY(w.FrameRight->width() <= 302);
}

void TstFt4Panel::treeAndMembers()
{
    // The panel is not shown here, so these are the values set by its construction alone.
    FT4_Widget w;
    QCOMPARE(w.GlobalLayout->spacing(), 3);
    QCOMPARE(w.GlobalLayout->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(w.GlobalLayout->sizeConstraint(), QLayout::SetMinAndMaxSize);
    // The order of the items is the order on screen: the splitter with the two lists first, then
    // the right column.
    QCOMPARE(w.GlobalLayout->itemAt(0)->widget(), w.Splitter);
    QCOMPARE(w.GlobalLayout->itemAt(1)->widget(), w.FrameRight);
    QCOMPARE(w.Splitter->orientation(), Qt::Horizontal);
    QCOMPARE(w.Splitter->widget(0), w.WidgetBandActivity);
    QCOMPARE(w.Splitter->widget(1), w.WidgetQSOActiviry);
    QCOMPARE(w.WidgetQSOActiviry->objectName(), QStringLiteral("WidgetQSOActiviry"));
    QCOMPARE(w.LayoutFrameRight->sizeConstraint(), QLayout::SetMinimumSize);
    QCOMPARE(w.LayoutDX->spacing(), 6);
    QCOMPARE(w.LayoutDX->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(w.LayoutManualControls->spacing(), 3);
    QCOMPARE(w.LayoutTextToSendControls->spacing(), 6);
    QCOMPARE(w.FrameRight->frameShape(), QFrame::StyledPanel);
    QCOMPARE(w.FrameRight->frameShadow(), QFrame::Raised);
    // Equal minimum and maximum widths fix this button at 75 pixels, while for the next two
    // buttons only the upper limit is checked.
    QCOMPARE(w.ButtonManualGenegate->minimumWidth(), 75);
    QCOMPARE(w.ButtonManualGenegate->maximumWidth(), 75);
    QCOMPARE(w.ButtonFreeTextSend->maximumWidth(), 75);
    QCOMPARE(w.ButtonClearAllMessages->maximumWidth(), 50);
    QVERIFY(w.ComboBoxFreeText->isEditable());
    QCOMPARE(w.ListWidgetManualMessages->font().family(), QStringLiteral("Courier New"));
    QVERIFY(w.LabelExchangeState->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(w.ListWidgetAllMessages->itemDelegate(), w.ItemDelegate);
    // A view does not take ownership of the delegate set on it, so this parent is what deletes the
    // delegate together with the list.
    QCOMPARE(w.ItemDelegate->parent(), w.ListWidgetAllMessages);
    QVERIFY(w.ItemDelegate->paintingEnabled);
    QVERIFY(w.ItemDelegate->rowDecorations.isEmpty());
    // The label lies on the animator (made after it).
    const QObjectList kids = w.FrameQSO->children();
    // Among siblings a later child is drawn over an earlier one. Together with the label's
    // translucent background this lets the animator show behind the text, so swapping the two
    // creations would cover the label.
    QVERIFY(kids.indexOf(w.StatusAnimator) < kids.indexOf(w.LabelExchangeState));
    QVERIFY(!w.ListWidgetAllMessages->mouseInside);
    QCOMPARE(w.ListWidgetAllMessages->frameColor, QColor(Qt::black));
}

void TstFt4Panel::rightColumnSizes()
{
    FT4_Widget w;
    // One panel goes through all three sizes, large, small and larger still, so a column that grew
    // in one step and kept its width would be caught in the next.
    for (const QSize &size : {QSize(1800, 700), QSize(700, 500), QSize(2400, 900)}) {
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The layout may settle only after some turns of the event loop, so the width is polled.
        // The message gives the limits and frame width that explain a failure.
        QTRY_VERIFY2(w.FrameRight->width() <= 302, qPrintable(QStringLiteral("%1 min %2 max %3 fw %4")
                                                                  .arg(w.FrameRight->width())
                                                                  .arg(w.FrameRight->minimumWidth())
                                                                  .arg(w.FrameRight->maximumWidth())
                                                                  .arg(w.FrameRight->frameWidth())));
        QCOMPARE(w.FrameQSO->size(), QSize(300, 70));
    }
}

void TstFt4Panel::listFrameOnEnterAndLeave()
{
    FT4_Widget w;
    w.resize(1000, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (FT4_ListWidget *list : {w.ListWidgetAllMessages, w.ListWidgetQSOMessages}) {
        const QRgb red = QColor(Qt::red).rgb();
        QImage before = list->viewport()->grab().toImage();
        // With no red in the picture beforehand, all the red counted later belongs to the frame.
        QCOMPARE(pixelsOf(before, red), 0);
        // The events are sent straight to the list, so the test does not depend on where the real
        // mouse pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(list, &enter);
        QVERIFY(list->mouseInside);
        QCOMPARE(list->cursor().shape(), Qt::PointingHandCursor);
        const QImage inside = list->viewport()->grab().toImage();
        const int wdt = inside.width(), hgt = inside.height();
        // A one-pixel frame on the inner edge of the viewport.
        QCOMPARE(inside.pixel(0, 0), red);
        QCOMPARE(inside.pixel(wdt - 1, hgt - 1), red);
        QCOMPARE(inside.pixel(wdt / 2, 0), red);
        // The next pixel inwards is free of red, which shows that the frame is one pixel thick.
        QVERIFY(inside.pixel(1, 1) != red);
        // Two widths and two heights count each corner twice, hence the 4 taken off. For a
        // viewport of 10 by 5 that gives 20 + 10 - 4 = 26, the 50 pixels less the 8 by 3 inside.
        // An equal count also rules out red anywhere else.
        QCOMPARE(pixelsOf(inside, red), 2 * wdt + 2 * hgt - 4);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list, &leave);
        QVERIFY(!list->mouseInside);
        QCOMPARE(list->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(pixelsOf(list->viewport()->grab().toImage(), red), 0);
    }
}

void TstFt4Panel::rangeChangeDoesNotScroll()
{
    FT4_Widget w;
    w.resize(1000, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FT4_ListWidget *list = w.ListWidgetQSOMessages;
    for (int i = 0; i < 100; ++i)
        list->addItem(QStringLiteral("row %1").arg(i));
    QScrollBar *bar = list->verticalScrollBar();
    // The scroll bar gets its range only when the list lays out its items, which happens later in
    // the event loop. Setting a value before that would clamp it to the old range.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(3);
    const int max = bar->maximum();
    for (int i = 0; i < 100; ++i)
        list->addItem(QStringLiteral("more %1").arg(i));
    // Waiting for the larger range is what gives the next check its meaning. Without it the value
    // would be read before the change that might have moved it.
    QTRY_VERIFY(bar->maximum() > max);
    QCOMPARE(bar->value(), 3);
}

void TstFt4Panel::animatorTurns()
{
    FT4_StatusAnimator a;
    a.resize(210, 24);
    a.animationMode = 1;
    QCOMPARE(a.position, 0.0f);
    QCOMPARE(a.step, 1.0f);
    // The step keeps its sign for 19 repaints, turns to -1 at the 20th and back to 1 at the 40th.
    // No event loop runs here, so the grabs alone drive the sweep.
    for (int n = 1; n <= 40; ++n) {
        a.grab();
        const float expected = n < 20 ? 1.0f : n < 40 ? -1.0f : 1.0f;
        QVERIFY2(a.step == expected, qPrintable(QStringLiteral("repaint %1: step %2").arg(n).arg(a.step)));
    }
}

void TstFt4Panel::animatorProgress_data()
{
    QTest::addColumn<float>("position");
    // The type must be float, as in QFETCH and in the animator's position, because Qt Test
    // requires the fetched type to match the column's.
    QTest::addColumn<int>("filled");
    // Inner rectangle (1, 1, 208, 22): the bar runs from x 2 to its right
    // edge, x 208, over (right - left) x position pixels.
    QTest::newRow("0") << 0.0f << 0;
    // The inner rectangle has left 1 and right 208, so half of 207 is 103.5, cut down to 103 whole
    // pixels.
    QTest::newRow("0.5") << 0.5f << 103;
    QTest::newRow("1") << 1.0f << 207;
}

void TstFt4Panel::animatorProgress()
{
    QFETCH(float, position);
    QFETCH(int, filled);
    FT4_StatusAnimator a;
    a.resize(210, 24);
    a.animationMode = 2;
    a.position = position;
    const QImage image = a.grab().toImage();
    const QRgb yellow = QColor(Qt::yellow).rgb();
    // Pixels are counted along y 12, halfway down the 24 pixels of height, away from the border at
    // top and bottom.
    int row = 0;
    for (int x = 0; x < image.width(); ++x)
        row += image.pixel(x, 12) == yellow;
    QCOMPARE(row, filled);
    // The bar starts at x 2, so its last pixel is at 1 + filled: 104 for the half bar and 208 for
    // the full one. These checks pin down where the bar lies, which the count alone does not. At 0
    // there is no bar to look at.
    if (filled > 0) {
        QCOMPARE(image.pixel(2, 12), yellow);
        QCOMPARE(image.pixel(1 + filled, 12), yellow);
        QVERIFY(image.pixel(1, 12) != yellow);
    }
    QCOMPARE(image.pixel(1, 1), QColor(Qt::black).rgb());
    // In this mode painting only shows the position and must leave it as set, whereas in mode 1
    // the repaints themselves drive the animation.
    QCOMPARE(a.position, position);
}

void TstFt4Panel::toolBarUnderFt4Names()
{
    FT4_ToolBar bar;
    // The two names must point to one object. The cast brings both sides to the same pointer type,
    // as QCOMPARE needs.
    QCOMPARE(static_cast<FT8V2_AudioLevelBar *>(bar.levelBar), bar.LevelBar);
    QCOMPARE(bar.levelBar->Level, -80.0);
    QCOMPARE(bar.slotTimeLabel, bar.LabelSlotSecond);
    QVERIFY(bar.slotTimeLabel->text().isEmpty());
    QCOMPARE(bar.slotProgressBar, bar.ProgressSlot);
    QVERIFY(bar.slotProgressBar->format().isEmpty());
    QCOMPARE(bar.rxSpinBox, bar.SpinBoxRxFrequency);
    QCOMPARE(bar.rxLockButton, bar.ToolButtonRxFrequencyLocked);
    QCOMPARE(bar.rxLockButton->toolTip(), QStringLiteral("Lock/Unlock Rx Frequency"));
    QVERIFY(bar.rxLockButton->isCheckable());
    QCOMPARE(bar.toTxButton->text(), QStringLiteral("To Tx"));
    QCOMPARE(bar.toTxButton->toolTip(), QStringLiteral("Set Rx Frequency to Tx"));
    QCOMPARE(bar.txSpinBox, bar.SpinBoxTxFrequency);
    QCOMPARE(bar.txLockButton->toolTip(), QStringLiteral("Lock/Unlock Tx Frequency"));
    QCOMPARE(bar.toRxButton->text(), QStringLiteral("To Rx"));
    QCOMPARE(bar.toRxButton->toolTip(), QStringLiteral("Set Tx Frequency to Rx"));
    // Set through one name and read through the other, the level shows that there is a single bar
    // behind both.
    bar.levelBar->setLevel(-20.0);
    QCOMPARE(bar.LevelBar->Level, -20.0);
    // FT4's picture names are the shared pictures.
    for (const char *name : {"lock.png", "unlock.png", "unlock_grey.png"})
        QVERIFY2(!QImage(QStringLiteral(":/Res/16x16/") + QLatin1String(name)).isNull(), name);
    // Resource paths are case sensitive, so /Res and /res are separate entries. Two null images
    // would compare equal, which is why the loop above first makes sure that the picture loads.
    QCOMPARE(QImage(QStringLiteral(":/Res/16x16/lock.png")), QImage(QStringLiteral(":/res/16x16/lock.png")));
    // The grey picture must differ from the plain one, so the two names cannot stand for the same
    // image.
    QVERIFY(QImage(QStringLiteral(":/Res/16x16/unlock_grey.png")) != QImage(QStringLiteral(":/Res/16x16/unlock.png")));
}

void TstFt4Panel::delegateDrawsNothingWhileOff()
{
    FT4_Widget w;
    w.resize(1000, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FT4_ListWidget *list = w.ListWidgetAllMessages;
    list->autoScroll = false;
    // This picture of the list without rows is the reference for the last check, so the panel must
    // keep its size until then.
    const QImage empty = list->viewport()->grab().toImage();
    FT8V2_RowColours record;
    record.fillRow = 1;
    record.rowColour = Qt::red;
    // The record asks for a red row with one blue stretch from 10 to 40. Both colours are then
    // looked for separately, since the segment could be missing while the row fill is there.
    record.segments[0].segmentOn = 1;
    record.segments[0].segmentLeft = 10;
    record.segments[0].segmentRight = 40;
    record.segments[0].segmentColour = Qt::blue;
    list->AddRow(QStringLiteral("000000 -12 + 1500 CQ K1ABC FN42"), record);
    // AddRow hands the colour record to the delegate, one for the one row added.
    QCOMPARE(w.ItemDelegate->rowDecorations.size(), 1);
    // The list lays its rows out on its next turn of the event loop.
    QTRY_VERIFY(pixelsOf(list->viewport()->grab().toImage(), QColor(Qt::red).rgb()) > 0);
    QVERIFY(pixelsOf(list->viewport()->grab().toImage(), QColor(Qt::blue).rgb()) > 0);
    w.ItemDelegate->paintingEnabled = false;
    // The row is still in the list, yet the picture equals the empty one pixel for pixel, so with
    // painting off the delegate leaves out the text as well as the colours. No update is needed,
    // because grab() paints afresh.
    QCOMPARE(list->viewport()->grab().toImage(), empty);
}

void TstFt4Panel::logQsoDialog()
{
    FT4_LogQSODialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Log QSO Dialog"));
    QCOMPARE(d.findChild<QLineEdit *>(QStringLiteral("EditMode"))->text(), QStringLiteral("FT4"));
    // The call is set before show(), and the edit field is expected to hold it once the dialog is
    // shown.
    d.HisCall = QStringLiteral("K1ABC");
    d.show();
    // The spy is made after show(), so filling the field at the start is not counted and the
    // single edit below must give exactly one signal.
    QSignalSpy spy(&d, &FT8V2_LogQSODialog::onCallChanged);
    auto *call = d.findChild<QLineEdit *>(QStringLiteral("EditHisCall"));
    QVERIFY(call);
    QCOMPARE(call->text(), QStringLiteral("K1ABC"));
    call->setText(QStringLiteral("K1ABD"));
    QCOMPARE(spy.count(), 1);
    // accept() carries the edited text back into HisCall. Until then the change lives in the edit
    // field, so callers should read the member after the dialog has been accepted.
    d.accept();
    QCOMPARE(d.HisCall, QStringLiteral("K1ABD"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

// The macro supplies main() with a QApplication, which widgets need. The moc file is included
// below it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TstFt4Panel)
#include "tst_ft4panel.moc"

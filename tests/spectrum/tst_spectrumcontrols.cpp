// The overlay panel of the spectrum offscreen: where it sits collapsed and
// open for each placement, its sliders and tooltips, its five settings and
// the hover, click and leave cycle with its animations.

#include "config/settings.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/messagerecorder.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A spectrum with its panel, shown at a size.
struct Panel
{
    // Shows the spectrum first and then collapses the panel with a resize event of the wanted
    // size, so each test starts from a closed panel placed for that size.
    explicit Panel(const QSize &size)
    {
        spectrum.resize(size);
        spectrum.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spectrum));
        pControls = spectrum.controls();
        QVERIFY(pControls);
        QResizeEvent event(size, size);
        pControls->collapse(&event);
    }
    SpectrumWidget spectrum;
    // Borrowed from the spectrum, so it is valid just as long as the member above.
    SpectrumControls *pControls = nullptr;
};

// Runs the event loop until the animation has stopped, for two seconds at most. An animation that
// is already stopped passes at once, so call this after the action that starts it.
void finish(QPropertyAnimation *pAnimation)
{
    QTRY_COMPARE_WITH_TIMEOUT(pAnimation->state(), QAbstractAnimation::Stopped, 2000);
}

// Counts the paint events of the widgets it filters.
class PaintCounter : public QObject
{
public:
    int iPaints = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++iPaints;
        // Returning false lets the event go on to the widget, so counting does not change what is
        // painted.
        return false;
    }
};

} // namespace

// Each test builds its own Panel, so slider values, placement and opacity do not carry over from
// one to the next. What they share is the message recorder, checked after each function and data
// row.
class TestSpectrumControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void builtAsGiven();
    void collapsedCorner_data();
    void collapsedCorner();
    void expandedRectangle_data();
    void expandedRectangle();
    void samePlacementKeepsTheGrid();
    void settingsRoundTrip();
    void hoverClickLeave();
    void slidersReachTheSpectrum();
    void dimmedPanelPaintsFromItsPicture();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

// Pins the panel as it is before any settings are read: object names, slider ranges and defaults,
// captions and grid rows. The names matter because other tests here find child widgets by them.
void TestSpectrumControls::builtAsGiven()
{
    Panel p(QSize(800, 400));
    SpectrumControls *c = p.pControls;
    QCOMPARE(c->container()->objectName(), QStringLiteral("gridLayoutWidget"));
    QCOMPARE(c->grid()->objectName(), QStringLiteral("gridLayout"));
    QCOMPARE(c->arrowLabel()->objectName(), QStringLiteral("labelPanelControl"));
    const struct
    {
        QSlider *pSlider;
        int iMin, iMax, iValue;
        QString stTip;
    } sliders[] = {{c->brightnessSlider(), 0, 180, 120, "Brightness 120"},
                   {c->contrastSlider(), 0, 140, 50, "Contrast 50"},
                   {c->speedSlider(), 2, 62, 5, "Speed 5"}};
    for (const auto &s : sliders) {
        QCOMPARE(s.pSlider->minimum(), s.iMin);
        QCOMPARE(s.pSlider->maximum(), s.iMax);
        QCOMPARE(s.pSlider->value(), s.iValue);
        QCOMPARE(s.pSlider->tickInterval(), 10);
        QCOMPARE(s.pSlider->tickPosition(), QSlider::NoTicks);
        QCOMPARE(s.pSlider->orientation(), Qt::Vertical);
        QCOMPARE(s.pSlider->maximumSize(), QSize(80, 80));
        QCOMPARE(s.pSlider->toolTip(), s.stTip);
    }
    const struct
    {
        const char *pszName;
        const char *pszText;
        int iRow;
    } buttons[] = {{"btnLoadBookMarks", "Load bookmarks ...", 4},
                   {"btnSaveBookMarks", "Save bookmarks ...", 5},
                   {"btnDeleteBookMarks", "Delete all bookmarks", 6}};
    // The buttons are looked up by object name and their place is read back from the grid. A span
    // of 3 makes each button as wide as the three columns together.
    for (const auto &b : buttons) {
        auto *pButton = c->findChild<QPushButton *>(QLatin1String(b.pszName));
        QVERIFY(pButton);
        QCOMPARE(pButton->text(), QLatin1String(b.pszText));
        int iRow, iColumn, iRowSpan, iColumnSpan;
        c->grid()->getItemPosition(c->grid()->indexOf(pButton), &iRow, &iColumn, &iRowSpan, &iColumnSpan);
        QCOMPARE(iRow, b.iRow);
        QCOMPARE(iColumnSpan, 3);
    }
    for (const char *pszIcon : {"labelBrightness", "labelContrast", "labelWaterFallSpeed"}) {
        auto *pLabel = c->findChild<QLabel *>(QLatin1String(pszIcon));
        QVERIFY(pLabel);
        QVERIFY(!pLabel->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(pLabel->text().isEmpty());
    }
    QCOMPARE(c->opacityEffect()->opacity(), 0.35);
    QCOMPARE(c->panelAnimation()->duration(), 250);
    // The speed slider at its lower end.
    c->speedSlider()->setValue(0);
    QCOMPARE(c->speedSlider()->toolTip(), QStringLiteral("Speed 2"));
    // Deleting empties the spectrum's markers.
    p.spectrum.bookmarks().append(Bookmark(1000, QStringLiteral("A"), CKovDxData(), 4));
    QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("btnDeleteBookMarks")), Qt::LeftButton);
    QVERIFY(p.spectrum.bookmarks().isEmpty());
}

// The numbers are Qt's own flags: orientation 1 is horizontal and 2 vertical, alignment 1 is left,
// 2 right, 0x20 top and 0x40 bottom. The collapsed panel is a 32-pixel square, so on the right of
// an 800-pixel spectrum it starts at 768. The last column is the index of the arrow shown.
void TestSpectrumControls::collapsedCorner_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("arrow");
    QTest::newRow("vertical right") << 2 << 2 << QRect(800 - 32, 0, 32, 32) << 0;
    QTest::newRow("vertical left") << 2 << 1 << QRect(0, 0, 32, 32) << 2;
    QTest::newRow("horizontal top") << 1 << 0x20 << QRect(0, 0, 32, 32) << 1;
    QTest::newRow("horizontal bottom") << 1 << 0x40 << QRect(0, 400 - 32, 32, 32) << 3;
}

void TestSpectrumControls::collapsedCorner()
{
    QFETCH(int, orientation);
    QFETCH(int, alignment);
    Panel p(QSize(800, 400));
    p.pControls->setPlacement(orientation, alignment);
    // Going to 801 and back produces real size changes. Asking for the 800 the spectrum already
    // has would send no resize event, and the new placement would not be tested against one.
    p.spectrum.resize(801, 400);
    p.spectrum.resize(800, 400);
    QTEST(p.pControls->geometry(), "geometry");
    QTEST(p.pControls->arrowIndex(), "arrow");
    const Qt::Orientation sliders = orientation == 2 ? Qt::Vertical : Qt::Horizontal;
    QCOMPARE(p.pControls->brightnessSlider()->orientation(), sliders);
    QCOMPARE(p.pControls->contrastSlider()->orientation(), sliders);
    // The speed slider stays vertical in both orientations; just brightness and contrast turn.
    QCOMPARE(p.pControls->speedSlider()->orientation(), Qt::Vertical);
}

// The figures hold for a panel 150 pixels wide: x is 800 - 150 = 650 on the right, and the arrow
// sits at 150 - 32 = 118. A spectrum of 100 pixels gives x = -50, so the panel keeps its width and
// sticks out on the left.
void TestSpectrumControls::expandedRectangle_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("arrowX");
    QTest::newRow("right") << 800 << 2 << 650 << 118;
    QTest::newRow("left") << 800 << 1 << 0 << 0;
    QTest::newRow("narrow") << 100 << 2 << -50 << 118;
}

// Font metrics vary between systems, so the expected size is worked out from the widgets as laid
// out and the places in the table are corrected for the real width.
void TestSpectrumControls::expandedRectangle()
{
    QFETCH(int, width);
    QFETCH(int, alignment);
    Panel p(QSize(width, 400));
    p.pControls->setPlacement(2, alignment);
    p.pControls->expand();
    QVERIFY(p.pControls->isExpanded());
    SpectrumControls *c = p.pControls;
    // The content height is the slider's height, capped at 80, plus three buttons, the icon label
    // and a fixed 48 pixels. It is worked out before the wait for the animation.
    const int iC = qMin(c->brightnessSlider()->height(), 80) + 3 * c->findChild<QPushButton *>()->height()
                   + c->findChild<QLabel *>(QStringLiteral("labelBrightness"))->height() + 48;
    finish(c->panelAnimation());
    QFETCH(int, x);
    // Wide enough for the buttons' captions.
    const int iWidth = c->expandedWidth();
    QVERIFY(iWidth >= 150);
    // The rows give the places at the narrowest width; a wider panel on
    // the right starts that much further left.
    const int iMore = alignment == 2 ? iWidth - 150 : 0;
    QCOMPARE(c->geometry(), QRect(x - iMore, 0, iWidth, iC + 32));
    QFETCH(int, arrowX);
    // Polled, unlike the panel's own geometry, because the arrow may settle a little after the
    // panel's animation has stopped.
    QTRY_COMPARE(c->arrowLabel()->geometry(), QRect(arrowX + iMore, 0, 32, 32));
    // The container begins below the 32-pixel strip of the arrow, which is why the panel is iC +
    // 32 high.
    QCOMPARE(c->container()->geometry(), QRect(0, 32, iWidth, iC));
    for (QPushButton *pButton : c->findChildren<QPushButton *>())
        QVERIFY2(pButton->width() >= pButton->sizeHint().width(), qPrintable(pButton->text()));
    // Open twice is open once.
    c->expand();
    // A second expand must not start the animation again, so it is still stopped right after the
    // call.
    QCOMPARE(c->panelAnimation()->state(), QAbstractAnimation::Stopped);
}

// Setting the placement already in force keeps the grid object, while a real change destroys it
// and builds another. Code that holds a grid pointer has to fetch it again after such a change;
// pGrid is not used past that point.
void TestSpectrumControls::samePlacementKeepsTheGrid()
{
    Panel p(QSize(800, 400));
    QGridLayout *pGrid = p.pControls->grid();
    QSignalSpy gone(pGrid, &QObject::destroyed);
    p.pControls->setPlacement(2, 2);
    QCOMPARE(p.pControls->grid(), pGrid);
    QCOMPARE(gone.size(), 0);
    p.pControls->setPlacement(1, 0x20);
    // The count is read without running the event loop, so the old grid has to be deleted within
    // the call and not later.
    QCOMPARE(gone.size(), 1);
    QVERIFY(p.pControls->grid() != nullptr);
}

void TestSpectrumControls::settingsRoundTrip()
{
    QTemporaryDir dir;
    const QString stFile = dir.filePath(QStringLiteral("s.ini"));
    {
        // The inner scope destroys this object before the file is read again, which writes the
        // values out to disk.
        QSettings ini(stFile, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Spectrum 1"));
        ini.setValue(QStringLiteral("Alignment"), 1);
        ini.setValue(QStringLiteral("Orientation"), 1);
        ini.setValue(QStringLiteral("Brightness"), 90);
        ini.setValue(QStringLiteral("Contrast"), 70);
        ini.setValue(QStringLiteral("WaterFallSpeed"), 12);
    }
    Panel p(QSize(800, 400));
    QSettings ini(stFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Spectrum 1"));
    // The caller has already entered the group, so the panel reads and writes plain key names and
    // does not know which spectrum it belongs to.
    p.pControls->restoreSettings(&ini);
    // Alignment 1 is kept beside orientation 1 just as it was stored, although the collapsed
    // placements tested above pair a horizontal panel with top or bottom.
    QCOMPARE(p.pControls->alignment(), 1);
    QCOMPARE(p.pControls->orientation(), 1);
    QCOMPARE(p.pControls->brightnessSlider()->orientation(), Qt::Horizontal);
    QCOMPARE(p.pControls->speedSlider()->orientation(), Qt::Vertical);
    QCOMPARE(p.pControls->brightnessSlider()->value(), 90);
    QCOMPARE(p.pControls->contrastSlider()->toolTip(), QStringLiteral("Contrast 70"));
    QCOMPARE(p.pControls->speedSlider()->value(), 12);

    // Written back as read, none while saving is off.
    ini.remove(QString());
    // The switch is global to the program. It is turned back on right after the call, because the
    // next save has to get through.
    Settings::setSavingDisabled(true);
    p.pControls->saveSettings(&ini);
    Settings::setSavingDisabled(false);
    QVERIFY(ini.childKeys().isEmpty());
    // Contrast is moved from the 70 that was read to 30, which shows that saving takes the
    // sliders' present values and not the ones last loaded.
    p.pControls->contrastSlider()->setValue(30);
    p.pControls->saveSettings(&ini);
    QCOMPARE(ini.childKeys().size(), 5);
    const struct
    {
        const char *pszKey;
        int iValue;
    } keys[] = {{"Alignment", 1}, {"Orientation", 1}, {"Brightness", 90}, {"Contrast", 30}, {"WaterFallSpeed", 12}};
    for (const auto &k : keys)
        QCOMPARE(ini.value(QLatin1String(k.pszKey)).toInt(), k.iValue);

    // Missing keys give the defaults.
    ini.remove(QString());
    // An empty group puts the defaults back over the present values: the panel had contrast 30 and
    // speed 12 and now has 50 and 5.
    p.pControls->restoreSettings(&ini);
    QCOMPARE(p.pControls->alignment(), 2);
    QCOMPARE(p.pControls->orientation(), 2);
    QCOMPARE(p.pControls->brightnessSlider()->value(), 120);
    QCOMPARE(p.pControls->contrastSlider()->value(), 50);
    QCOMPARE(p.pControls->speedSlider()->value(), 5);
}

// Follows one full cycle: the pointer enters, a click opens, a press holds, and leaving closes.
// Each step relies on the state the one before it left, so the order cannot be changed.
void TestSpectrumControls::hoverClickLeave()
{
    Panel p(QSize(800, 400));
    SpectrumControls *c = p.pControls;
    // The enter and leave events are sent by hand, so the test does not depend on where a real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(c, &enter);
    finish(c->opacityAnimation());
    QCOMPARE(c->opacityEffect()->opacity(), 1.0);

    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    QVERIFY(c->isExpanded());
    QCOMPARE(c->opacityEffect()->opacity(), 1.0);
    finish(c->panelAnimation());
    QCOMPARE(c->geometry().x(), 800 - c->expandedWidth());
    QCOMPARE(c->geometry().width(), c->expandedWidth());

    // While a button is held a resize keeps the panel where it is.
    QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    // Pressing dims the panel at once and releasing makes it opaque at once. Neither check waits
    // for an animation, unlike the fade on entering.
    QCOMPARE(c->opacityEffect()->opacity(), 0.35);
    const QRect held = c->geometry();
    p.spectrum.resize(700, 400);
    // The spectrum is now 700 wide while the open panel keeps its place worked out for 800. The
    // new width shows up after collapsing, at 700 - 32 = 668.
    QCOMPARE(c->geometry(), held);
    QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    QCOMPARE(c->opacityEffect()->opacity(), 1.0);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c, &leave);
    // The panel counts as closed as soon as the pointer leaves, while the fade and the shrinking
    // still run; geometry and opacity are therefore read after both have finished.
    QVERIFY(!c->isExpanded());
    finish(c->opacityAnimation());
    finish(c->panelAnimation());
    QCOMPARE(c->opacityEffect()->opacity(), 0.35);
    QCOMPARE(c->geometry(), QRect(700 - 32, 0, 32, 32));
    QCOMPARE(c->arrowLabel()->geometry(), QRect(0, 0, 32, 32));
}

// The new value differs from the default of 5 and lies within 2 to 62, so exactly one signal with
// the value unchanged is expected.
void TestSpectrumControls::slidersReachTheSpectrum()
{
    Panel p(QSize(800, 400));
    QSignalSpy speed(&p.spectrum, &SpectrumWidget::signalWaterFallSpeed);
    p.pControls->speedSlider()->setValue(20);
    QCOMPARE(speed.size(), 1);
    QCOMPARE(speed.at(0).at(0).toInt(), 20);
}

void TestSpectrumControls::dimmedPanelPaintsFromItsPicture()
{
    // The spectrum under the dimmed panel paints ten times a second; the
    // panel's own look changes seldom. Each paint used to render the panel
    // and its arrow anew; the picture is now kept until the panel changes.
    Panel p(QSize(800, 400));
    SpectrumControls *c = p.pControls;
    QVERIFY(c->isResting());
    PaintCounter arrow;
    // The arrow stands in for the whole panel: rendering the panel paints its arrow too, so the
    // count tells how often the picture was made. The filter goes in after the window is shown,
    // which leaves the earlier paints out.
    c->arrowLabel()->installEventFilter(&arrow);
    // The first grab renders the panel once and keeps the picture. The five that follow must look
    // the same and leave the count at 1.
    const QImage first = p.spectrum.grab().toImage();
    QVERIFY(c->keepsDimmedPicture());
    QCOMPARE(arrow.iPaints, 1);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(p.spectrum.grab().toImage(), first);
    QCOMPARE(arrow.iPaints, 1);

    // A change of the panel's look is painted: the same as a panel that
    // never kept a picture shows.
    const QString stRed = QStringLiteral("background-color: rgb(255, 0, 0);");
    // A new style sheet changes the arrow's look, so the kept picture has to be dropped and made
    // once more, which brings the count to 2.
    c->arrowLabel()->setStyleSheet(stRed);
    const QImage reddened = p.spectrum.grab().toImage();
    QCOMPARE(arrow.iPaints, 2);
    QVERIFY(reddened != first);
    // Comparing with an untouched second panel catches a picture that was renewed but is wrong,
    // which the count alone would not show.
    Panel fresh(QSize(800, 400));
    fresh.pControls->arrowLabel()->setStyleSheet(stRed);
    QCOMPARE(fresh.spectrum.grab().toImage(), reddened);

    // Under the pointer the panel fades to opaque and is painted as it is;
    // dimmed again once the pointer has left, it keeps a picture again.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(c, &enter);
    // The resting state ends with the enter event itself, before the fade has got anywhere, so no
    // frame of the fade is taken from the kept picture.
    QVERIFY(!c->isResting());
    finish(c->opacityAnimation());
    p.spectrum.grab();
    QVERIFY(!c->keepsDimmedPicture());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c, &leave);
    // Leaving does not bring the rest back at once: the panel is still fading and moving. It
    // counts as resting after both animations have ended, and the next paint then makes a picture
    // to keep.
    QVERIFY(!c->isResting());
    finish(c->opacityAnimation());
    finish(c->panelAnimation());
    QVERIFY(c->isResting());
    QCOMPARE(p.spectrum.grab().toImage(), reddened);
    QVERIFY(c->keepsDimmedPicture());
}

QTEST_MAIN(TestSpectrumControls)
#include "tst_spectrumcontrols.moc"

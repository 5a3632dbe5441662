// The general dock: its vertical title bar, the docking toggle remembered in
// the ini file, hiding and closing, and the ID badge with its style sheets.

#include "app/widgets/kovdocktitlewidget.h"
#include "app/widgets/kovdockwidget.h"
#include "app/widgets/labelid.h"
#include "app/widgets/titledocbar.h"
#include "config/settings.h"
#include "tests/common/messagerecorder.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Drives real docks, title bars and ID badges, and compares what they show and store with exact
// expected values. Settings go to an ini file in a temporary folder, set once before the first
// test. The Dock_State group is emptied before each test, and recorded messages are checked after
// it. Tests that need floating, clicking or hiding build a DockedWindow with a shown main window;
// the others work on a bare dock, title label or badge that is mostly never shown. Dock tests read
// the stored toggle back through dockState, and drawing is judged on grabbed images.
QVariant dockState(const QString &stName)
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Dock_State"));
    // No default is given, so a missing key comes back as an invalid QVariant. That is how a test
    // tells "never written" from a stored false.
    return settings.value(stName);
}

// The box around the dark pixels of a picture; invalid when there are none.
QRect inkBox(const QImage &image)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel. Dark pixels at
    // (2,5) and (4,9) end as a box at (2,5), 3 wide and 5 high.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Grey runs from 0 to 255, so only the darker half counts as ink; the pale edge pixels
            // of smoothed text are left out.
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

void removeDockState()
{
    Settings settings;
    // Removing the group's name removes the keys under it too, so a test need not know which docks
    // wrote an entry.
    settings.remove(QStringLiteral("Dock_State"));
}

// A main window with one dock of the given name, floating or docked.
struct DockedWindow
{
    // Must stay declared before pDock: members are built in this order, and the dock takes the
    // window as its parent. The window also deletes the dock, so there is no delete here.
    QMainWindow window;
    CKovDockWidget *pDock;

    DockedWindow(const QString &stName, bool bClosable, bool bFloating) : pDock(new CKovDockWidget(bClosable, &window))
    {
        // The object name is the dock's key under Dock_State. It has to be set before anything is
        // shown, because showing reads the entry.
        pDock->setObjectName(stName);
        pDock->setWindowTitle(QStringLiteral("Log"));
        pDock->setWidget(new QLabel(QStringLiteral("content")));
        window.addDockWidget(Qt::LeftDockWidgetArea, pDock);
        window.resize(400, 300);
        window.show();
        if (bFloating)
            pDock->setFloating(true);
        pDock->show();
    }
};
} // namespace

class TstDockWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test and each data row. Without it an entry left by one test would decide
    // whether a dock of the same name in the next may dock; ShortLogDock is used twice.
    void init() { removeDockState(); }
    // QtTest calls this after a failed test as well, and after each row of labelStyleSheets.
    void cleanup() { m_pWarnings->check(); }

    void titleBarIsBuiltAsDescribed();
    void floatingDockWithoutEntryIsHeldFloating();
    void floatingDockWithFalseEntryMayDock();
    void dockButtonTogglesAndWrites();
    void notClosableDockHidesAndSignals();
    void closeButtonHidesTheDock();
    void titleColourWithoutBadgeLeavesTheBadge();
    void titleTextAndColourReachTheShownBadge();
    void floatingTitleTurnsGrey();
    void titleBarReadsBottomToTop();
    void destructionIsTraced();

    void labelStyleSheets_data();
    void labelStyleSheets();
    void labelSameColourOnlyChangesText();
    void labelOutlinedTakesEffectAtTheNextRebuild();

private:
    // Holds the ini file and deletes it with the folder, so it has to live as long as the test
    // object.
    QTemporaryDir m_dir;
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

void TstDockWidgets::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_dir.isValid());
    // Has to come before the first init(), which deletes a whole settings group from whatever file
    // is then in use.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstDockWidgets::titleBarIsBuiltAsDescribed()
{
    CKovDockWidget dock(true);
    CKovDockTitleWidget *pTitle = dock.titleWidget();
    // QCOMPARE wants both sides of one type, hence the cast to the base class.
    QCOMPARE(dock.titleBarWidget(), static_cast<QWidget *>(pTitle));
    QVERIFY(dock.features() & QDockWidget::DockWidgetVerticalTitleBar);
    QCOMPARE(dock.styleSheet(),
             QStringLiteral("QDockWidget { background-color: gray; border-style: outset; border-width: 2px; } "));
    QCOMPARE(pTitle->sizeHint(), QSize(26, 12));
    QCOMPARE(pTitle->minimumSizeHint(), QSize(26, 12));
    QCOMPARE(pTitle->titleLabel()->text(), QStringLiteral("Title"));
    QCOMPARE(pTitle->labelID()->text(), QStringLiteral("#"));
    QCOMPARE(pTitle->labelID()->size(), QSize(24, 24));
    QVERIFY(pTitle->labelID()->isHidden());
    QVERIFY(!dock.showsID());
    // The button exists because the dock was built with true; built with false, closeButton()
    // gives null, as notClosableDockHidesAndSignals checks.
    QVERIFY(pTitle->closeButton());
    QCOMPARE(pTitle->closeButton()->toolTip(), QStringLiteral("Close"));
    QCOMPARE(pTitle->hideButton()->toolTip(), QStringLiteral("Hide"));
    QVERIFY(pTitle->dockButton()->toolTip().isEmpty());
    for (QPushButton *pButton : {pTitle->closeButton(), pTitle->hideButton(), pTitle->dockButton()}) {
        QVERIFY(pButton->isFlat());
        // Names the button in the failure text, as the loop's line number alone would not tell
        // which one lacks its icon.
        QVERIFY2(!pButton->icon().isNull(), qPrintable(pButton->objectName()));
        QCOMPARE(pButton->iconSize(), QSize(16, 16));
    }

    // The window title reaches the bar's label.
    dock.setWindowTitle(QStringLiteral("Short log"));
    QCOMPARE(pTitle->titleLabel()->text(), QStringLiteral("Short log"));
}

// A stored true means "held floating", and a missing entry counts the same. Being held shows as no
// allowed dock area, with a tooltip offering the opposite action.
void TstDockWidgets::floatingDockWithoutEntryIsHeldFloating()
{
    DockedWindow w(QStringLiteral("ShortLogDock"), true, true);
    QVERIFY(w.pDock->isFloating());
    QCOMPARE(w.pDock->allowedAreas(), Qt::NoDockWidgetArea);
    QCOMPARE(w.pDock->titleWidget()->dockButton()->toolTip(), QStringLiteral("Allow dock"));
    // Showing reads the entry; only the toggle writes it.
    QVERIFY(!dockState(QStringLiteral("ShortLogDock")).isValid());
}

void TstDockWidgets::floatingDockWithFalseEntryMayDock()
{
    {
        Settings settings;
        // The path with a slash names the same key that dockState reads by way of beginGroup.
        settings.setValue(QStringLiteral("Dock_State/ShortLogDock"), false);
    }
    DockedWindow w(QStringLiteral("ShortLogDock"), true, true);
    QVERIFY(w.pDock->isFloating());
    QCOMPARE(w.pDock->allowedAreas(), Qt::AllDockWidgetAreas);
    // Empty rather than "Disable dock": that text appears after a click on the button, not from
    // reading a stored false.
    QVERIFY(w.pDock->titleWidget()->dockButton()->toolTip().isEmpty());
}

// Starts without an entry, so held. The first click allows docking and stores false, the second
// holds the dock again and stores true: the stored value is the reverse of "may dock".
void TstDockWidgets::dockButtonTogglesAndWrites()
{
    DockedWindow w(QStringLiteral("QsoStatDock"), false, true);
    QPushButton *pDockButton = w.pDock->findChild<QPushButton *>(QStringLiteral("dockButton"));
    QVERIFY(pDockButton);
    QCOMPARE(w.pDock->allowedAreas(), Qt::NoDockWidgetArea);

    QTest::mouseClick(pDockButton, Qt::LeftButton);
    QCOMPARE(w.pDock->allowedAreas(), Qt::AllDockWidgetAreas);
    QCOMPARE(pDockButton->toolTip(), QStringLiteral("Disable dock"));
    // Compared as a QVariant because toBool() would also give false for a missing entry, and the
    // test would pass with nothing written.
    QCOMPARE(dockState(QStringLiteral("QsoStatDock")), QVariant(false));

    QTest::mouseClick(pDockButton, Qt::LeftButton);
    QCOMPARE(w.pDock->allowedAreas(), Qt::NoDockWidgetArea);
    QCOMPARE(pDockButton->toolTip(), QStringLiteral("Allow dock"));
    QCOMPARE(dockState(QStringLiteral("QsoStatDock")), QVariant(true));
    // Forbidding docking leaves the dock where it is.
    QVERIFY(w.pDock->isFloating());
}

void TstDockWidgets::notClosableDockHidesAndSignals()
{
    DockedWindow w(QStringLiteral("TxDock"), false, false);
    QVERIFY(!w.pDock->isFloating());
    // A dock that may not be closed has no close button at all, not just a hidden one.
    QVERIFY(!w.pDock->findChild<QPushButton *>(QStringLiteral("closeButton")));
    QVERIFY(!w.pDock->titleWidget()->closeButton());
    QSignalSpy spy(w.pDock, &CKovDockWidget::signalHideKovDockWidget);

    QPushButton *pHide = w.pDock->findChild<QPushButton *>(QStringLiteral("hideButton"));
    QVERIFY(pHide);
    QVERIFY(pHide->isVisible());
    QTest::mouseClick(pHide, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QVERIFY(w.pDock->isHidden());
}

void TstDockWidgets::closeButtonHidesTheDock()
{
    DockedWindow w(QStringLiteral("RxDock"), true, false);
    QSignalSpy spy(w.pDock, &CKovDockWidget::signalHideKovDockWidget);
    // Turns null by itself if the dock is deleted, where the raw pointer would keep its old value.
    QPointer<CKovDockWidget> pGuard(w.pDock);
    QPushButton *pClose = w.pDock->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QVERIFY(pClose);
    QVERIFY(pClose->isVisible());
    QTest::mouseClick(pClose, Qt::LeftButton);
    QVERIFY(w.pDock->isHidden());
    // Closing is not hiding by the hide button, and deletes nothing.
    QCOMPARE(spy.count(), 0);
    QCoreApplication::processEvents();
    QVERIFY(pGuard);
}

// While the badge is not switched on, the dock keeps the text and colour for its own getters but
// passes neither to the badge, which stays at "#" with no colour.
void TstDockWidgets::titleColourWithoutBadgeLeavesTheBadge()
{
    CKovDockWidget dock(true);
    CLabelID *pBadge = dock.titleWidget()->labelID();
    const QString stSheet = pBadge->styleSheet();
    dock.setTitleText(QStringLiteral("2"));
    dock.setTitleColor(QStringLiteral("red"));
    QCOMPARE(dock.titleColor(), QStringLiteral("red"));
    QCOMPARE(dock.titleText(), QStringLiteral("2"));
    QVERIFY(pBadge->isHidden());
    QCOMPARE(pBadge->text(), QStringLiteral("#"));
    QCOMPARE(pBadge->color(), QString());
    QCOMPARE(pBadge->styleSheet(), stSheet);
}

void TstDockWidgets::titleTextAndColourReachTheShownBadge()
{
    CKovDockWidget dock(true);
    CLabelID *pBadge = dock.titleWidget()->labelID();
    dock.setCustomTitleBar(true);
    QVERIFY(dock.showsID());
    // isHidden() tells the badge's own state. isVisible() would be false here in any case, since
    // the dock around it is never shown.
    QVERIFY(!pBadge->isHidden());
    dock.setTitleColor(QStringLiteral("#ff8000"));
    dock.setTitleText(QStringLiteral("3"));
    QCOMPARE(pBadge->text(), QStringLiteral("3"));
    // The colour appears twice, for the border and the text, over a transparent background. The
    // 14px comes with the title bar; a bare CLabelID starts at 8px.
    QCOMPARE(pBadge->styleSheet(), QStringLiteral("QPushButton { font-size: 14px; border-radius: 12px; border: 2px "
                                                  "solid #ff8000; background-color: rgba(0, 0, 0, 0); "
                                                  "color: #ff8000;  } "));
    dock.setCustomTitleBar(false);
    QVERIFY(pBadge->isHidden());
}

void TstDockWidgets::floatingTitleTurnsGrey()
{
    DockedWindow w(QStringLiteral("MapDock"), true, false);
    CTitleDocBar *pLabel = w.pDock->titleWidget()->titleLabel();
    QVERIFY(pLabel->styleSheet().isEmpty());
    w.pDock->setFloating(true);
    QCOMPARE(pLabel->styleSheet(), QStringLiteral("background-color: gray; color: black; "));
    // Docking again must clear the sheet altogether, not just change its colours.
    w.pDock->setFloating(false);
    QVERIFY(pLabel->styleSheet().isEmpty());
}

void TstDockWidgets::titleBarReadsBottomToTop()
{
    CTitleDocBar label(QStringLiteral("Receive window"));
    QLabel plain(QStringLiteral("Receive window"));
    // Turned text swaps the two sides: a plain hint of 90 x 15 has to become 15 x 90.
    QCOMPARE(label.sizeHint(), plain.sizeHint().transposed());
    QCOMPARE(label.minimumSizeHint(), plain.minimumSizeHint().transposed());

    // Black text on white: the text runs along the height, not the width.
    label.setStyleSheet(QStringLiteral("background-color: white; color: black; "));
    label.resize(label.sizeHint() + QSize(0, 10));
    const QRect ink = inkBox(label.grab().toImage());
    QVERIFY(ink.isValid());
    // Upright ink of 10 x 84 passes, as 84 > 30; the same text lying flat would be far wider than
    // high.
    QVERIFY2(ink.height() > 3 * ink.width(), qPrintable(QStringLiteral("%1 x %2").arg(ink.width()).arg(ink.height())));

    // Squeezed below its title, the bar shows the title's beginning: titles
    // that differ only at the end look the same, others do not.
    const auto squeezed = [&label](const QString &stTitle) {
        CTitleDocBar bar(stTitle);
        bar.setStyleSheet(label.styleSheet());
        // Sized from the first label, not from the bar's own title, so the pictures are equally
        // large and can be compared pixel by pixel.
        bar.resize(label.sizeHint().width(), label.sizeHint().height() / 2);
        return bar.grab().toImage();
    };
    const QImage first = squeezed(QStringLiteral("Receive window 1"));
    // Without ink, two blank pictures would match and the next check would prove nothing.
    QVERIFY(inkBox(first).isValid());
    QCOMPARE(squeezed(QStringLiteral("Receive window 2")), first);
    QVERIFY(squeezed(QStringLiteral("Transmit window 1")) != first);
}

void TstDockWidgets::destructionIsTraced()
{
    auto *pDock = new CKovDockWidget(false);
    pDock->setObjectName(QStringLiteral("StatDock"));
    // Must be announced before the delete. QtTest fails the test if the message does not come, so
    // this checks the trace as well as silencing it.
    QTest::ignoreMessage(QtInfoMsg, "CKovDockWidget::~CKovDockWidget(): StatDock");
    delete pDock;
}

void TstDockWidgets::labelStyleSheets_data()
{
    QTest::addColumn<bool>("outlined");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("outlined") << true << "red"
                              << "QPushButton { font-size: 8px; border-radius: 12px; border: 2px solid red; "
                                 "background-color: rgba(0, 0, 0, 0); color: red;  } ";
    QTest::newRow("outlined, no colour") << true << ""
                                         << "QPushButton { font-size: 8px; border-radius: 12px; border: 2px solid "
                                            "background-color: rgba(0, 0, 0, 0);  } ";
    // Not outlined, the colour moves from border and text to the background, the sheet's text
    // colour becomes fully transparent, and a hover rule is added.
    QTest::newRow("plate") << false << "rgb(0, 128, 255)"
                           << "QPushButton { font-size: 8px; border-radius: 12px; border: 2px solid  rgba(0, 0, 0, "
                              "255); background-color: rgb(0, 128, 255); color:  rgba(255, 255, 255, 0);  }  "
                              ":hover{border: 2px solid rgba(255, 255, 255, 100);}";
}

void TstDockWidgets::labelStyleSheets()
{
    QFETCH(bool, outlined);
    QFETCH(QString, colour);
    QFETCH(QString, sheet);
    CLabelID badge;
    badge.setObjectName(QStringLiteral("labelID"));
    QVERIFY(badge.isOutlined());
    // Sets the flag only; it has to precede setFontSize, whose rebuild picks it up.
    badge.setOutlined(outlined);
    // setFontSize rebuilds with the flag and applies through setTextAndColor.
    badge.setFontSize(QStringLiteral("8"));
    badge.setTextAndColor(colour, QStringLiteral("1"));
    QCOMPARE(badge.styleSheet(), sheet);
    QCOMPARE(badge.text(), QStringLiteral("1"));
    QCOMPARE(badge.color(), colour);
    badge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&badge));
    // Painted without a parser complaint (checked in cleanup).
    badge.grab();
}

void TstDockWidgets::labelSameColourOnlyChangesText()
{
    CLabelID badge;
    badge.setTextAndColor(QStringLiteral("green"), QStringLiteral("1"));
    const QString stSheet = badge.styleSheet();
    // Wiped on purpose: only a sheet that is really applied again can make the last comparison
    // pass.
    badge.setStyleSheet(QString());
    badge.setTextAndColor(QStringLiteral("green"), QStringLiteral("2"));
    QCOMPARE(badge.text(), QStringLiteral("2"));
    QCOMPARE(badge.labelText(), QStringLiteral("2"));
    // The same sheet is applied again.
    QCOMPARE(badge.styleSheet(), stSheet);
}

void TstDockWidgets::labelOutlinedTakesEffectAtTheNextRebuild()
{
    CLabelID badge;
    badge.setTextAndColor(QStringLiteral("green"), QStringLiteral("1"));
    const QString stOutlined = badge.styleSheet();
    badge.setOutlined(false);
    // Same colour as before, so the stored sheet is reused and the changed flag does not show yet.
    badge.setTextAndColor(QStringLiteral("green"), QStringLiteral("1"));
    QCOMPARE(badge.styleSheet(), stOutlined);
    // Changing the border style rebuilds the sheet. Now the flag counts: green becomes the
    // background, and "dashed" goes into both the normal and the hover border.
    badge.setBorderStyle(QStringLiteral("dashed"));
    QCOMPARE(badge.styleSheet(), QStringLiteral("QPushButton { font-size: 8px; border-radius: 12px; border: 2px "
                                                "dashed  rgba(0, 0, 0, 255); background-color: green; color:  "
                                                "rgba(255, 255, 255, 0);  }  :hover{border: 2px dashed rgba(255, "
                                                "255, 255, 100);}"));
}

QTEST_MAIN(TstDockWidgets)
#include "tst_dockwidgets.moc"

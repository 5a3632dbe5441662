// The small shared widgets: the timed line edit, the menu button, the tool
// button that reports right presses, the hit-area label and the link test.

#include "app/widgets/editlinetimed.h"
#include "app/widgets/hitarealabel.h"
#include "app/widgets/islink.h"
#include "app/widgets/menubutton.h"
#include "app/widgets/rightclicktoolbutton.h"
#include "tests/common/messagerecorder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// Drives each small widget with synthetic key and mouse events and checks the signals, text and
// icons that follow, then runs isLink over a table of texts. Widgets are built afresh in each
// test, so the message recorder, made once before the first test and checked after every one, is
// the state they share. Solid-colour icons let a single pixel tell which menu entry is on a
// button's face. An event filter on the parent window shows whether a child kept a mouse press or
// let it pass. Delays and menus depend on a running event loop, so the order of waits, timers and
// presses inside a test matters.
QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pm(16, 16);
    pm.fill(colour);
    return QIcon(pm);
}

// Counts right-button presses that reach a widget (those the child let pass).
class PressCounter : public QObject
{
public:
    // A subset of m_iPresses: a right press raises both counters.
    int m_iRightPresses = 0;
    int m_iPresses = 0;

protected:
    // Qt offers a mouse press that a child ignores to its parent, and filters on the parent see it
    // then. Installed on the window, this counts nothing for a press the child accepts. It returns
    // the base result, so it watches events without swallowing them.
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::MouseButtonPress) {
            ++m_iPresses;
            // The cast is valid only because the event type was tested first.
            if (static_cast<QMouseEvent *>(pEvent)->button() == Qt::RightButton)
                ++m_iRightPresses;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }
};
} // namespace

class TstSharedWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pWarnings = std::make_unique<kovatest::MessageRecorder>(); }
    // QtTest calls this after every test function and after every data row, so messages are
    // checked next to the test that caused them.
    void cleanup() { m_pWarnings->check(); }

    void editLineReportsOnceAfterTheQuietDelay();
    void editLineReturnReportsAtOnceAndCancelsTheDelay();
    void editLineFinishedWithoutChangeStillReports();

    void menuButtonEntriesAndFace();
    void menuButtonUnknownDataChangesNothing();
    void menuButtonUncheckingTheCurrentEntryClearsTheFace();
    void menuButtonManualLeavesTheFaceToItsOwner();
    void menuButtonPressOpensTheMenuThenSignals();

    void rightClickButtonReportsOnlyRightPresses();

    void hitAreaLabelReportsHoverInAndOut();
    void hitAreaLabelReportsEveryButton_data();
    void hitAreaLabelReportsEveryButton();

    void linkTest_data();
    void linkTest();

private:
    // Null until initTestCase runs. cleanup dereferences it without a test, which relies on QtTest
    // calling initTestCase first.
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
};

// Keys go in at about 0, 100 and 200 ms and each must restart the 500 ms delay, so the report is
// due near 700 ms. A delay counted from the first key would end about 300 ms after the last one,
// inside the 400 ms wait, and fail the zero count there.
void TstSharedWidgets::editLineReportsOnceAfterTheQuietDelay()
{
    CEditLineTimed edit(nullptr, 500);
    edit.setObjectName(QStringLiteral("filterEdit"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &CEditLineTimed::signalEditFinished);

    QTest::keyClick(&edit, Qt::Key_A);
    QTest::qWait(100);
    QTest::keyClick(&edit, Qt::Key_B);
    QTest::qWait(100);
    QTest::keyClick(&edit, Qt::Key_C);
    QElapsedTimer sinceLast;
    sinceLast.start();
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    QCOMPARE(spy.count(), 0);

    // Nothing while the operator might still type...
    QTest::qWait(400);
    QCOMPARE(spy.count(), 0);
    // ...then one report, the delay after the last keystroke.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    // Qt's ordinary (coarse) timers may fire up to 5 % early, and the clock
    // here started after the edit's timer did.
    QVERIFY2(sinceLast.elapsed() >= 475, qPrintable(QString::number(sinceLast.elapsed())));
    QVERIFY2(sinceLast.elapsed() < 1000, qPrintable(QString::number(sinceLast.elapsed())));
    // Longer than the 500 ms delay, so a timer that repeated would show up as a second report.
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1);
}

// Typing starts the delay and Return must report without waiting for it. The 800 ms wait then
// outlasts the 500 ms delay, so a timer left running would raise the count to 2.
void TstSharedWidgets::editLineReturnReportsAtOnceAndCancelsTheDelay()
{
    CEditLineTimed edit(nullptr, 500);
    edit.setObjectName(QStringLiteral("filterEdit"));
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &CEditLineTimed::signalEditFinished);

    QTest::keyClicks(&edit, QStringLiteral("dl1"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QTest::qWait(800);
    QCOMPARE(spy.count(), 1);
}

// Return is pressed in an edit nobody typed in, so no delay is pending. It must still report once,
// and the 500 ms wait shows that Return itself did not start the 300 ms delay.
void TstSharedWidgets::editLineFinishedWithoutChangeStillReports()
{
    CEditLineTimed edit(nullptr, 300);
    edit.setObjectName(QStringLiteral("filterEdit"));
    QCOMPARE(edit.delay(), 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &CEditLineTimed::signalEditFinished);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    QTest::qWait(500);
    QCOMPARE(spy.count(), 1);
}

void TstSharedWidgets::menuButtonEntriesAndFace()
{
    MenuButton button(QStringLiteral("Mode"));
    button.setObjectName(QStringLiteral("modeButton"));
    QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
    // The cast calls menu() through the base type: the menu the tool button pops up and the one
    // MenuButton hands out must be the same object.
    QCOMPARE(static_cast<QToolButton &>(button).menu(), button.menu());
    QVERIFY(button.actionGroup()->isExclusive());

    // The last argument becomes the action's data, the key that checkActionByData looks for. The
    // values 8 and 3 differ from the positions 0 and 1, so a lookup by position would fail.
    QAction *pFt8 = button.addAction(colourIcon(Qt::red), QStringLiteral("FT8"), 8);
    QAction *pRtty = button.addAction(colourIcon(Qt::blue), QStringLiteral("RTTY"), 3);
    QVERIFY(pFt8->isCheckable());
    QCOMPARE(pFt8->data(), QVariant(8));
    QCOMPARE(pFt8->toolTip(), QStringLiteral("Mode"));
    QCOMPARE(button.actionGroup()->actions(), (QList<QAction *> {pFt8, pRtty}));
    QCOMPARE(button.menu()->actions(), (QList<QAction *> {pFt8, pRtty}));
    // Adding entries selects none of them, not even the first.
    QVERIFY(!button.currentAction());

    // Choosing an entry from the menu puts it on the face.
    pRtty->trigger();
    QVERIFY(pRtty->isChecked());
    QCOMPARE(button.text(), QStringLiteral("RTTY"));
    QCOMPARE(button.toolTip(), QStringLiteral("Mode"));
    // The icon is one solid colour, so its centre pixel is enough to tell RTTY's blue from FT8's
    // red.
    QCOMPARE(button.icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    QCOMPARE(button.currentAction(), pRtty);

    // The group is exclusive; checking by data shows the other entry.
    button.checkActionByData(true, 8);
    QVERIFY(pFt8->isChecked());
    QVERIFY(!pRtty->isChecked());
    // Checking FT8 also unchecks RTTY. That unchecking must not leave the face empty, as
    // unchecking the current entry on its own does.
    QCOMPARE(button.text(), QStringLiteral("FT8"));
    QCOMPARE(button.currentAction(), pFt8);

    // Without an entry tooltip an entry keeps its own (its text).
    MenuButton plain {QString()};
    QAction *pPlain = plain.addAction(QIcon(), QStringLiteral("PSK31"), 1);
    QCOMPARE(pPlain->toolTip(), QStringLiteral("PSK31"));
}

void TstSharedWidgets::menuButtonUnknownDataChangesNothing()
{
    MenuButton button(QStringLiteral("Mode"));
    button.setObjectName(QStringLiteral("modeButton"));
    QAction *pFt8 = button.addAction(colourIcon(Qt::red), QStringLiteral("FT8"), 8);
    QAction *pRtty = button.addAction(colourIcon(Qt::blue), QStringLiteral("RTTY"), 3);
    // Starts from a checked entry, so a lookup that fails and clears or changes something becomes
    // visible below.
    button.checkActionByData(true, 3);

    button.checkActionByData(true, 99);
    // Unchecking normally empties the face, so with data no entry carries it must be ignored as
    // well.
    button.checkActionByData(false, 99);
    QVERIFY(!pFt8->isChecked());
    QVERIFY(pRtty->isChecked());
    QCOMPARE(button.text(), QStringLiteral("RTTY"));
    QCOMPARE(button.toolTip(), QStringLiteral("Mode"));
    QVERIFY(!button.icon().isNull());
    QCOMPARE(button.currentAction(), pRtty);
}

// Triggering the checked entry of an exclusive Qt group leaves it checked, so the empty state is
// reached here through checkActionByData with false.
void TstSharedWidgets::menuButtonUncheckingTheCurrentEntryClearsTheFace()
{
    MenuButton button(QStringLiteral("Mode"));
    button.setObjectName(QStringLiteral("modeButton"));
    button.addAction(colourIcon(Qt::red), QStringLiteral("FT8"), 8);
    QAction *pRtty = button.addAction(colourIcon(Qt::blue), QStringLiteral("RTTY"), 3);
    button.checkActionByData(true, 3);

    button.checkActionByData(false, 3);
    QVERIFY(!pRtty->isChecked());
    QVERIFY(button.icon().isNull());
    QVERIFY(button.text().isEmpty());
    QVERIFY(button.toolTip().isEmpty());
}

// The third constructor argument turns on manual mode: triggering still checks the entry and emits
// the group's signal, but the face waits until onAction is called.
void TstSharedWidgets::menuButtonManualLeavesTheFaceToItsOwner()
{
    MenuButton button(QStringLiteral("Mode"), nullptr, true);
    button.setObjectName(QStringLiteral("modeButton"));
    QAction *pFt8 = button.addAction(colourIcon(Qt::red), QStringLiteral("FT8"), 8);
    QSignalSpy spy(button.actionGroup(), &QActionGroup::triggered);

    pFt8->trigger();
    QCOMPARE(spy.count(), 1);
    QVERIFY(pFt8->isChecked());
    QVERIFY(button.text().isEmpty());
    // The entry is checked, yet currentAction is null: it follows what the face shows, not the
    // group's checked action.
    QVERIFY(!button.currentAction());

    button.onAction(pFt8);
    QCOMPARE(button.text(), QStringLiteral("FT8"));
    QCOMPARE(button.currentAction(), pFt8);
}

// The press does not return until the menu closes, so whatever picks an entry must be scheduled
// beforehand and run inside the menu's own loop. The signal is expected only after that loop has
// ended.
void TstSharedWidgets::menuButtonPressOpensTheMenuThenSignals()
{
    QWidget window;
    auto *pButton = new MenuButton(QStringLiteral("Mode"), &window);
    pButton->setObjectName(QStringLiteral("modeButton"));
    pButton->addAction(QIcon(), QStringLiteral("FT8"), 8);
    QAction *pRtty = pButton->addAction(QIcon(), QStringLiteral("RTTY"), 3);
    // Starts on FT8, so RTTY on the face at the end can only come from the pick in the menu.
    pButton->checkActionByData(true, 8);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int iSignals = 0;
    QMouseEvent::Type pressType = QEvent::None;
    connect(pButton, &MenuButton::signalOnMousePress, this, [&](QMouseEvent *ev) {
        ++iSignals;
        // The type is copied out because the event pointer is not to be kept after the slot
        // returns.
        pressType = ev->type();
    });

    // The press opens the menu in a local loop; the operator picks an entry.
    QPointer<QWidget> pOpened;
    // The -1 tells a timer that never ran from one that ran and saw no signal.
    int iSignalsWhileOpen = -1;
    QTimer::singleShot(100, [&] {
        pOpened = QApplication::activePopupWidget();
        iSignalsWhileOpen = iSignals;
        if (auto *pMenu = qobject_cast<QMenu *>(pOpened.data()))
            QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pRtty).center());
        // A popup still open after the click is closed here; otherwise the press below would stay
        // in the menu's loop and the test would hang.
        if (pOpened && pOpened->isVisible())
            pOpened->close();
    });
    QTest::mousePress(pButton, Qt::LeftButton);
    QTRY_COMPARE(iSignals, 1);
    QCOMPARE(pressType, QEvent::MouseButtonPress);
    QCOMPARE(pOpened.data(), static_cast<QWidget *>(pButton->menu()));
    QCOMPARE(iSignalsWhileOpen, 0);
    QTest::mouseRelease(pButton, Qt::LeftButton);
    QVERIFY(pRtty->isChecked());
    QCOMPARE(pButton->text(), QStringLiteral("RTTY"));
    QCOMPARE(pButton->currentAction(), pRtty);
}

void TstSharedWidgets::hitAreaLabelReportsHoverInAndOut()
{
    QWidget window;
    window.resize(200, 100);
    auto *pLabel = new CHitAreaLabel(&window);
    pLabel->setObjectName(QStringLiteral("hitArea"));
    // Covers x 10 to 69 and y 10 to 39 of the window, so (30, 20) lies inside and (150, 80)
    // outside.
    pLabel->setGeometry(10, 10, 60, 30);
    QVERIFY(pLabel->text().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy hoverSpy(pLabel, &CHitAreaLabel::hovered);
    QSignalSpy clickSpy(pLabel, &CHitAreaLabel::clicked);

    // Puts the pointer outside first, so the next move is a real entry into the label.
    QTest::mouseMove(&window, QPoint(150, 80));
    QTest::mouseMove(&window, QPoint(30, 20));
    QTRY_COMPARE(hoverSpy.count(), 1);
    QCOMPARE(hoverSpy.at(0).at(0).toBool(), true);
    QTest::mouseMove(&window, QPoint(150, 80));
    QTRY_COMPARE(hoverSpy.count(), 2);
    QCOMPARE(hoverSpy.at(1).at(0).toBool(), false);
    QCOMPARE(clickSpy.count(), 0);
}

void TstSharedWidgets::hitAreaLabelReportsEveryButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

// Runs once per row of the data function. The click is counted right after the press, and the
// release must not add a second one.
void TstSharedWidgets::hitAreaLabelReportsEveryButton()
{
    QFETCH(int, button);
    QWidget window;
    PressCounter counter;
    window.installEventFilter(&counter);
    auto *pLabel = new CHitAreaLabel(&window);
    pLabel->setText(QStringLiteral("card"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clickSpy(pLabel, &CHitAreaLabel::clicked);

    QTest::mousePress(pLabel, Qt::MouseButton(button));
    QCOMPARE(clickSpy.count(), 1);
    // The label takes the press: its form does not see it as well.
    QCOMPARE(counter.m_iPresses, 0);
    QTest::mouseRelease(pLabel, Qt::MouseButton(button));
    QCOMPARE(clickSpy.count(), 1);
}

// Unlike the hit-area label, this button lets the right press go on to its parent after reporting
// it. The window's counter at 1 proves that, while the left press gives the ordinary pressed
// signal and down state.
void TstSharedWidgets::rightClickButtonReportsOnlyRightPresses()
{
    QWidget window;
    PressCounter counter;
    window.installEventFilter(&counter);
    auto *pButton = new QRightClickToolButton(&window);
    pButton->setObjectName(QStringLiteral("rightClickButton"));
    pButton->setText(QStringLiteral("Rx"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy rightSpy(pButton, &QRightClickToolButton::rightClicked);
    QSignalSpy pressedSpy(pButton, &QToolButton::pressed);

    QTest::mousePress(pButton, Qt::LeftButton);
    QCOMPARE(rightSpy.count(), 0);
    QCOMPARE(pressedSpy.count(), 1);
    QVERIFY(pButton->isDown());
    QTest::mouseRelease(pButton, Qt::LeftButton);
    QVERIFY(!pButton->isDown());

    // The right press is reported and still runs the tool button's own
    // handling, which leaves right presses to the parent.
    QTest::mousePress(pButton, Qt::RightButton);
    QCOMPARE(rightSpy.count(), 1);
    QCOMPARE(counter.m_iRightPresses, 1);
    QTest::mouseRelease(pButton, Qt::RightButton);
}

// The accepted rows hold no blank and end in a letter. A bare scheme, a trailing slash or a blank
// at either end is refused.
void TstSharedWidgets::linkTest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");
    QTest::newRow("e-mail address") << "dl1abc@darc.de" << true;
    QTest::newRow("mailto") << "mailto:dl1abc@darc.de" << true;
    QTest::newRow("http") << "http://www.darc.de" << true;
    QTest::newRow("https with path") << "https://example.org/a/b.html" << true;
    QTest::newRow("ftp") << "ftp://ftp.example.org" << true;
    QTest::newRow("ftps") << "ftps://host" << true;
    QTest::newRow("news") << "news://comp.lang" << true;
    // A letter directly before the scheme is accepted, while the bracket row further down is
    // refused.
    QTest::newRow("text before the scheme") << "Xhttp://host" << true;
    // The text ends in a letter outside ASCII, so matching limited to ASCII word characters would
    // fail this row.
    QTest::newRow("unicode word at the end") << "mail@daß" << true;
    QTest::newRow("blank before") << "see http://www.darc.de" << false;
    QTest::newRow("blank after") << "http://www.darc.de now" << false;
    QTest::newRow("trailing blank") << "dl1abc@darc.de " << false;
    QTest::newRow("scheme alone") << "http://" << false;
    QTest::newRow("at sign alone") << "dl1abc@" << false;
    QTest::newRow("mailto alone") << "mailto:" << false;
    QTest::newRow("ends with a slash") << "http://www.darc.de/" << false;
    QTest::newRow("begins with a bracket") << "(http://www.darc.de" << false;
    QTest::newRow("other scheme") << "gopher://host" << false;
    QTest::newRow("no scheme") << "www.darc.de" << false;
    QTest::newRow("upper-case scheme") << "HTTP://HOST" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("call sign") << "DL1ABC" << false;
}

void TstSharedWidgets::linkTest()
{
    QFETCH(QString, text);
    QFETCH(bool, link);
    QCOMPARE(isLink(text), link);
}

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstSharedWidgets)
#include "tst_sharedwidgets.moc"

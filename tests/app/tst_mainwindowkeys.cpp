// The main window's keyboard, offscreen: the 48 function keys reach the
// macro slots, Escape's and Delete's double presses, Pause on the active
// receive window, Insert, Tab, the debug prompt, and the desktop-wide Escape
// handed in as a key code.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"
#include "macros/controlbarex.h"
#include "macros/macrosmanager.h"
#include "modehost/kovmode.h"
#include "platform/globalkeysource.h"
#include "platform/scriptedprompt.h"
#include "tests/common/dialogprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalMapper>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Finds the call field by object name on the log bar's DX page. findChild gives null when no child
// has that name, and most callers use the result unchecked.
QLineEdit *callEdit(MainWindow &window)
{
    return window.logBar()->dxPage()->findChild<QLineEdit *>(QStringLiteral("edit_Call"));
}

// Counts the synthetic (program-made) key presses of one key that reach a widget.
class PostedKeyCounter : public QObject
{
public:
    explicit PostedKeyCounter(int iKey) : m_iKey(iKey) {}
    int m_iCount = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        // QTest::keyClick marks its events as spontaneous, as if they came from the window system,
        // so a test's own click isn't counted, while an event the program sends or posts is. The
        // type test must come first, because the cast to QKeyEvent holds for key events.
        if (pEvent->type() == QEvent::KeyPress && !pEvent->spontaneous()
            && static_cast<QKeyEvent *>(pEvent)->key() == m_iKey)
            ++m_iCount;
        // Passing the event on keeps the counter a mere observer: the watched widget still handles
        // the key.
        return false;
    }

private:
    int m_iKey;
};

// Runs a name prompt the way a user does: reads its title and label, types
// a value and presses OK (the dialog's own accept takes the text).
class TypingPrompt final : public kovatest::DialogPrompt
{
public:
    // Returns true when the dialog ended as accepted. An object that is no dialog, or a dialog
    // without a line edit, gives false with nothing typed.
    bool runDialog(QObject *pObject) override
    {
        auto *pDialog = qobject_cast<QDialog *>(pObject);
        if (!pDialog)
            return false;
        m_stTitle = pDialog->windowTitle();
        // The labels are appended and not cleared, so a second prompt adds its texts to those of
        // the first.
        for (QLabel *pLabel : pDialog->findChildren<QLabel *>())
            m_lstLabels << pLabel->text();
        auto *pEdit = pDialog->findChild<QLineEdit *>();
        if (!pEdit)
            return false;
        // Must be read before setText() overwrites it; debugPrompt() uses it to see what value the
        // dialog opened with.
        m_stShown = pEdit->text();
        pEdit->setText(m_stType);
        // Invoked by name, so the dialog's own override runs whatever its access level. The call
        // is direct within one thread, so result() is already set on the next line.
        QMetaObject::invokeMethod(pDialog, "accept");
        return pDialog->result() == QDialog::Accepted;
    }
    QString m_stType;
    QString m_stTitle;
    QString m_stShown;
    QStringList m_lstLabels;
};

// Set once in initTestCase() and read by activeCwView(), which is a free function and can't reach
// the test object's scratch folder.
QString g_stPluginFolder;

// A receive window of the test mode CW, marked active; its library comes
// from the test modes' folder, scanned again after the window scanned the
// program's.
CRxView *activeCwView(MainWindow &window)
{
    loadModePlugins(g_stPluginFolder);
    auto *pDock = qobject_cast<CRxViewDock *>(window.createRxView(QStringLiteral("CW"), true, nullptr));
    if (!pDock)
        return nullptr;
    // Reports the dock as visible by hand instead of waiting for the window system; this is what
    // makes it the active receive window. Returns null earlier if no receive dock was made.
    pDock->onVisibilityChanged(true, false);
    return pDock->findChild<CRxView *>();
}

} // namespace

// QtTest runs initTestCase() once, and init() and cleanup() around each test function and each
// data row. The scratch folder, the settings file and the open logbook are therefore shared by all
// tests, while the recorder and the prompt are new for each. Each test builds its own main window.
class TstMainWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void functionKeysReachTheMacroSlots();
    void functionKeyRunsItsMacro();
    void escapeTwice();
    void deleteTwiceClearsThePage();
    void doublePressIsTimedFromTheFirstPress();
    void pauseSwitchesTransmission();
    void insertTakesTheGrabbedCall();
    void tabGoesToTheLogBar();
    void debugPrompt();
    void globalEscape_data();
    void globalEscape();
    void keySourcePassesEscapeOnly();
    void modifiersShowTheBarPage_data();
    void modifiersShowTheBarPage();

private:
    QTemporaryDir m_scratch;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Lives from init() to cleanup(), except in debugPrompt(), which replaces it for a while with
    // a prompt that types.
    ScriptedUserPrompt *m_pPrompt = nullptr;
};

void TstMainWindowKeys::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    const QString stError = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    g_stPluginFolder = m_scratch.filePath(QStringLiteral("plugins"));
    // The settings file is redirected before the first Settings object is made, so the call sign
    // below lands in the scratch folder and not in the user's own configuration.
    setSettingsFile(m_scratch.filePath(QStringLiteral("Kova4.ini")));
    Settings settings;
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    QVERIFY(CDBQuorvel::instance()->open());
}

void TstMainWindowKeys::init()
{
    m_pRecorder = new kovatest::MessageRecorder;
    m_pRecorder->allow(QStringLiteral("PulseAudioService"));
    m_pPrompt = new ScriptedUserPrompt;
}

void TstMainWindowKeys::cleanup()
{
    // If debugPrompt() stops at a failed check, the pointer is still null here and the delete does
    // nothing. The recorder goes last, so it is still there while the prompt is destroyed.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    m_pRecorder->check();
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

void TstMainWindowKeys::functionKeysReachTheMacroSlots()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *pMapper = window.findChild<QSignalMapper *>(QStringLiteral("functionKeyMapper"));
    QVERIFY(pMapper);
    QSignalSpy mapped(pMapper, &QSignalMapper::mappedInt);
    // The order of the rows fixes the slot numbers: slot = row * 12 + key index. Shift+F12 is row
    // 2, index 11, so 2 * 12 + 11 = 35; Ctrl+Shift+F12 is 3 * 12 + 11 = 47.
    const Qt::KeyboardModifiers kRows[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier,
                                           Qt::ControlModifier | Qt::ShiftModifier};
    QList<int> lstExpected;
    for (int iRow = 0; iRow < 4; ++iRow) {
        for (int i = 0; i < 12; ++i) {
            // Qt numbers the function keys consecutively, so Key_F1 + i runs from F1 to F12.
            QTest::keyClick(&window, Qt::Key(Qt::Key_F1 + i), kRows[iRow]);
            lstExpected << iRow * 12 + i;
        }
    }
    QList<int> lstSeen;
    for (const QList<QVariant> &args : qAsConst(mapped))
        lstSeen << args.at(0).toInt();
    QCOMPARE(lstSeen, lstExpected);
    QCOMPARE(lstSeen.at(4), 4); // F5
    QCOMPARE(lstSeen.last(), 47); // Ctrl+Shift+F12
    // The keys work from another window of the program too.
    QWidget other;
    // A top-level widget without a parent, so the main window is neither active nor an ancestor of
    // the key's target.
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Drops the 48 signals of the loop, so the size check below counts this one key.
    mapped.clear();
    QTest::keyClick(&other, Qt::Key_F12, Qt::ShiftModifier);
    QCOMPARE(mapped.size(), 1);
    QCOMPARE(mapped.at(0).at(0).toInt(), 35);
}

// F5 runs macro slot 4 in the focused receive window's transmit window.
void TstMainWindowKeys::functionKeyRunsItsMacro()
{
    MainWindow window;
    CRxView *pView = activeCwView(window);
    QVERIFY(pView);
    CTxView *pTx = pView->txView();
    QVERIFY(pTx);
    // The active list is edited in place, with no rebuildActiveMacros() afterwards. Slots 4 and 47
    // are reached by F5 and Ctrl+Shift+F12.
    window.macrosManager()->activeMacros()[4].m_stText = QStringLiteral("slot four");
    window.macrosManager()->activeMacros()[47].m_stText = QStringLiteral("slot forty-seven");
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F5);
    // Polled, since the text may need the event loop to get to the transmit window; the parts are
    // joined because the pending text comes as a list.
    QTRY_VERIFY(pTx->pendingText().join(QString()).contains(QStringLiteral("slot four")));
    QTest::keyClick(&window, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(pTx->pendingText().join(QString()).contains(QStringLiteral("slot forty-seven")));
}

void TstMainWindowKeys::escapeTwice()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy set(&window, &MainWindow::signalSetFocusTxView);
    QSignalSpy stop(&window, &MainWindow::signalStopFocusTxView);
    QSignalSpy clear(&window, &MainWindow::signalClearFocusTxView);
    // Separate spies can count signals but not tell which of two came first, so both lambdas write
    // into one list.
    QStringList lstOrder;
    connect(&window, &MainWindow::signalStopFocusTxView, this, [&lstOrder] { lstOrder << "stop"; });
    connect(&window, &MainWindow::signalClearFocusTxView, this, [&lstOrder] { lstOrder << "clear"; });

    // 100 ms apart: stop, then clear.
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::qWait(100);
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(lstOrder, (QStringList {"stop", "clear"}));
    // Each press also asks for the focus, whether it stops or clears, and the signal names the
    // sending window as its first argument.
    QCOMPARE(set.size(), 2);
    QCOMPARE(set.at(0).at(0).value<QObject *>(), static_cast<QObject *>(&window));

    // 1.5 s apart: stop both times.
    QTest::qWait(1100);
    // The wait above lets the second press of the first pair expire; otherwise the next Escape
    // could count as its partner.
    lstOrder.clear();
    window.slotEscape();
    QTest::qWait(1500);
    window.slotEscape();
    QCOMPARE(lstOrder, (QStringList {"stop", "stop"}));
    // Still the one clear from the first pair: the presses 1.5 s apart added none.
    QCOMPARE(clear.size(), 1);
}

// Emits the signal of the Delete key directly. The presses fall at about 0, 1100 and 1300 ms: the
// second comes too late for the first and starts a new pair, and the third completes it after 200
// ms and clears the page.
void TstMainWindowKeys::deleteTwiceClearsThePage()
{
    MainWindow window;
    callEdit(window)->setText(QStringLiteral("F5ABC"));
    emit window.signalKeyDelActivated();
    QCOMPARE(callEdit(window)->text(), QStringLiteral("F5ABC"));
    QTest::qWait(1100); // the first press has expired
    emit window.signalKeyDelActivated();
    QCOMPARE(callEdit(window)->text(), QStringLiteral("F5ABC"));
    QTest::qWait(200);
    emit window.signalKeyDelActivated();
    QVERIFY(callEdit(window)->text().isEmpty());
}

void TstMainWindowKeys::doublePressIsTimedFromTheFirstPress()
{
    // A busy program runs no timer for a while: presses 1.1 s apart are
    // still two single presses, not a double one.
    MainWindow window;
    callEdit(window)->setText(QStringLiteral("F5ABC"));
    emit window.signalKeyDelActivated();
    // msleep() blocks the thread without running events, unlike qWait(), so a timer meant to
    // expire the first press can't fire. The result is right only if the time between the presses
    // is itself measured.
    QThread::msleep(1100);
    emit window.signalKeyDelActivated();
    QCOMPARE(callEdit(window)->text(), QStringLiteral("F5ABC"));
}

void TstMainWindowKeys::pauseSwitchesTransmission()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // No active receive window: nothing happens.
    QVERIFY(!g_pFocusedRxDock);
    // Remembered because the check is that Pause leaves the focus where it was, wherever that is.
    QWidget *pFocusBefore = QApplication::focusWidget();
    QTest::keyClick(&window, Qt::Key_Pause);
    QCOMPARE(QApplication::focusWidget(), pFocusBefore);

    CRxView *pView = activeCwView(window);
    QVERIFY(pView && pView->mode());
    QVERIFY(!pView->mode()->isTxOn());
    QSignalSpy ptt(pView->mode(), &CKovMode::signalPTTChanged);
    // The first Pause starts transmission and moves the focus to the transmit text; the second,
    // called as a slot below, stops it and moves the focus to the call field. Each switch gives
    // one PTT signal, hence 1 and then 2.
    QTest::keyClick(&window, Qt::Key_Pause);
    QVERIFY(pView->mode()->isTxOn());
    QCOMPARE(ptt.size(), 1);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(pView->txView()->textEdit()));
    window.slotPause();
    QVERIFY(!pView->mode()->isTxOn());
    QCOMPARE(ptt.size(), 2);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(callEdit(window)));
}

void TstMainWindowKeys::insertTakesTheGrabbedCall()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    PostedKeyCounter counter(Qt::Key_Insert);
    // The counter is declared after the window and so is destroyed first; Qt drops a destroyed
    // event filter by itself.
    window.installEventFilter(&counter);
    QTest::keyClick(&window, Qt::Key_Insert);
    // Delivers key events the window has posted. The counted press is the program's own, since the
    // click above is spontaneous and skipped by the counter.
    QCoreApplication::processEvents();
    QCOMPARE(counter.m_iCount, 1);
    window.slotInsert();
    QCoreApplication::processEvents();
    QCOMPARE(counter.m_iCount, 2);
}

void TstMainWindowKeys::tabGoesToTheLogBar()
{
    MainWindow window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.logBarDock()->show();
    // Starts with the focus outside the log bar, which is the case where Tab must jump to the call
    // field.
    window.setFocus();
    window.slotTab();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(callEdit(window)));
    // From a field of the bar the bar moves the cursor on itself.
    window.slotTab();
    QTRY_VERIFY(QApplication::focusWidget() != static_cast<QWidget *>(callEdit(window)));
    // The next field isn't named, so the tab order within the bar can change without breaking this
    // test.
    QVERIFY(window.logBar()->isAncestorOf(QApplication::focusWidget()));
}

void TstMainWindowKeys::debugPrompt()
{
    // The scripted prompt from init() is removed first so that the typing prompt answers the
    // dialog in its place.
    delete m_pPrompt;
    m_pPrompt = nullptr;
    TypingPrompt prompt;
    MainWindow window;
    QCOMPARE(window.debugValue(), QString());
    prompt.m_stType = QStringLiteral("42");
    window.slotDebugAlgorithm();
    QCOMPARE(prompt.m_stTitle, QStringLiteral("Debug Algorithm"));
    QVERIFY(prompt.m_lstLabels.contains(QStringLiteral("Enter value")));
    QCOMPARE(window.debugValue(), QStringLiteral("42"));
    // The next prompt starts from the kept value.
    prompt.m_stType = QStringLiteral("7");
    window.slotDebugAlgorithm();
    // m_stShown was read before "7" was typed, so it holds the value kept from the first prompt.
    QCOMPARE(prompt.m_stShown, QStringLiteral("42"));
    QCOMPARE(window.debugValue(), QStringLiteral("7"));
    m_pPrompt = new ScriptedUserPrompt;
}

void TstMainWindowKeys::globalEscape_data()
{
    QTest::addColumn<bool>("hook");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<bool>("otherProgramActive");
    QTest::addColumn<bool>("raised");
    // The one row that raises the window. Each of the other three changes a single condition: the
    // hook setting, the key code or which program is active.
    QTest::newRow("on, Escape, another program") << true << quint32(27) << true << true;
    QTest::newRow("off") << false << quint32(27) << true << false;
    QTest::newRow("on, another key") << true << quint32(13) << true << false;
    QTest::newRow("on, the program active") << true << quint32(27) << false << false;
}

void TstMainWindowKeys::globalEscape()
{
    QFETCH(bool, hook);
    QFETCH(quint32, code);
    QFETCH(bool, otherProgramActive);
    QFETCH(bool, raised);
    MainWindow window;
    // Offscreen there is no desktop-wide source; the code is handed in.
    QVERIFY(!window.globalKeySource());
    // Changes one field of the current settings and hands the whole set back, so the others keep
    // their values.
    SGeneralSettings settings = window.generalSettings();
    settings.m_bEnableHook = hook;
    window.setGeneralSettings(settings);
    window.logBarDock()->show();
    QWidget mine;
    mine.show();
    QApplication::setActiveWindow(&mine);
    QVERIFY(QTest::qWaitForWindowActive(&mine));
    if (otherProgramActive) {
        // With no active window left, the program looks as if another one had the focus. In the
        // last data row this is skipped and the helper widget stays active.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!QApplication::activeWindow());
    }
    window.onGlobalKeyDown(code);
    if (raised) {
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(callEdit(window)));
    } else {
        // A negative result can't be polled for, since it would pass at once; the wait gives a
        // queued activation time to show up.
        QTest::qWait(50);
        QVERIFY(!window.isActiveWindow());
        QVERIFY(QApplication::focusWidget() != static_cast<QWidget *>(callEdit(window)));
    }
}

// Whatever a source sees, only Escape leaves it.
void TstMainWindowKeys::keySourcePassesEscapeOnly()
{
    class InjectedSource : public GlobalKeySource
    {
    };
    InjectedSource source;
    QSignalSpy keys(&source, &GlobalKeySource::keyDown);
    // Six codes go in and 27 occurs twice among them, so two signals must come out: equal codes in
    // turn are not merged.
    for (quint32 uiCode : {65u, 13u, 27u, 112u, 27u, 0u})
        source.deliverKeyDown(uiCode);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(0).at(0).toUInt(), 27u);
    // Offscreen and on Wayland there is none.
    QVERIFY(!GlobalKeySource::create(QStringLiteral("offscreen")));
    QVERIFY(!GlobalKeySource::create(QStringLiteral("wayland")));
}

// The two functions below may follow this line because the class above already declares them; the
// generated main() finds the tests through the meta-object.
QTEST_MAIN(TstMainWindowKeys)
#include "tst_mainwindowkeys.moc"

void TstMainWindowKeys::modifiersShowTheBarPage_data()
{
    // The modifiers travel as an int and are turned back into Qt::KeyboardModifiers in the test.
    QTest::addColumn<int>("iModifiers");
    QTest::addColumn<QString>("stMarked");
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << QStringLiteral("lblCtrl");
    QTest::newRow("Shift") << int(Qt::ShiftModifier) << QStringLiteral("lblShift");
    QTest::newRow("Ctrl+Shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << QStringLiteral("lblCtrlShift");
}

// A modifier held while the focus is in the log bar marks its page label on
// the macro bar; letting it go unmarks it.
void TstMainWindowKeys::modifiersShowTheBarPage()
{
    QFETCH(int, iModifiers);
    QFETCH(QString, stMarked);
    MainWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ControlBarEx *pBar = window.controlBar();
    QVERIFY(pBar);
    QVERIFY(pBar->isExtMode());
    QLineEdit *pCall = callEdit(window);
    QVERIFY(pCall);
    pCall->setFocus();
    QVERIFY(QTest::qWaitFor([pCall] { return pCall->hasFocus(); }));
    // A label counts as marked when its font is both italic and underlined. A label that isn't
    // found counts as unmarked, so a wrong name fails the check for the expected one.
    const auto marked = [pBar](const QString &stName) {
        QLabel *pLabel = pBar->findChild<QLabel *>(stName);
        return pLabel && pLabel->font().italic() && pLabel->font().underline();
    };
    const Qt::KeyboardModifiers mods(iModifiers);
    const bool bCtrl = mods & Qt::ControlModifier;
    const Qt::Key key = bCtrl ? Qt::Key_Control : Qt::Key_Shift;
    // For Ctrl+Shift the key pressed is Ctrl and Shift remains as the state before it, as if Shift
    // had been held first. For a single modifier nothing remains.
    const Qt::KeyboardModifiers before = mods & ~(bCtrl ? Qt::ControlModifier : Qt::ShiftModifier);
    // As the keyboard reports a modifier key: its press carries the state
    // before it, its release the state while it was held (Qt flips the key's
    // own modifier in what it reports).
    QKeyEvent press(QEvent::KeyPress, key, before);
    QApplication::sendEvent(pCall, &press);
    // Exactly one label may be marked: with Ctrl+Shift held, the labels for Ctrl and for Shift
    // alone must stay plain. sendEvent() returns after the event is handled, so no wait is needed.
    for (const QString &stName :
         {QStringLiteral("lblCtrl"), QStringLiteral("lblShift"), QStringLiteral("lblCtrlShift")})
        QCOMPARE(marked(stName), stName == stMarked);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(pCall, &release);
    // In the Ctrl+Shift row Shift is still down after this release, so the check there is that the
    // combined label is no longer marked.
    QVERIFY(!marked(stMarked));
}

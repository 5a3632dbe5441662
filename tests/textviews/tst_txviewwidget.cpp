// The transmit window as the operator uses it, offscreen: docked under its
// receive window, typed into, pasted into, its context menu, the keys that
// switch transmission on, and the "No sound card selected!" label.

#include "app/widgets/hitarealabel.h"
#include "app/widgets/kovdockwidget.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevices.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/sound/fakesoundbackend.h"
#include "tests/textviews/rxviewfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

#include <memory>

// QtTest calls initTestCase() once, then init(), one test and cleanup() for each test and each
// data row, and cleanupTestCase() at the end. So the scratch directory and the recorder last for
// the whole run, while the services, the window and the pointers into it are made anew each time.
class TestTxViewWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void typingReturnAndTab();
    void pasteArrivesAsPlainText();
    void contextMenu();
    void contextMenuFromTheMouse();
    void typingStartsTransmission_data();
    void typingStartsTransmission();
    void noSoundCardLabel();
    void hideAndShowTxControls();

private:
    QAction *action(QMenu *pMenu, const QString &stText);

    // Kept as a member because a QTemporaryDir removes its directory when it is destroyed, and the
    // directory prepared in initTestCase() has to last for all tests.
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<FakeMainServices> m_pMain;
    std::unique_ptr<QMainWindow> m_pWindow;
    // These three point into the widget tree of m_pWindow and own nothing. After cleanup() they
    // dangle until the next init() sets them again.
    CRxView *m_pView = nullptr;
    CTxView *m_pTx = nullptr;
    CTxViewTextEdit *m_pEdit = nullptr;
};

void TestTxViewWidget::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    // The helper reports failure as text: an empty string means the plugins are in place, anything
    // else is shown as the reason of the failed run.
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // SetMode() ends by sleeping for this pause, 500 ms by default; zero spares contextMenu(),
    // which switches the mode, that wait.
    CRxView::setModeSwitchPauseMs(0);
}

void TestTxViewWidget::init()
{
    // Made before the view, since the CRxView constructor already asks for
    // CMainServices::instance() on its way through InitMode() and settles for defaults when there
    // is none.
    m_pMain = std::make_unique<FakeMainServices>();
    m_pWindow = std::make_unique<QMainWindow>();
    auto *pDock = new CRxViewDock(m_pWindow.get());
    // As the main window builds it: the dock's widget, not a window of its own.
    m_pView = new CRxView(m_pWindow.get(), QStringLiteral("PSK"));
    pDock->setWidget(m_pView);
    m_pWindow->addDockWidget(Qt::TopDockWidgetArea, pDock);
    m_pWindow->resize(700, 500);
    m_pWindow->show();
    // Keyboard focus needs an active window, so both waits come before setFocus(); without them
    // the focus check in hideAndShowTxControls() could fail by timing alone.
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    m_pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_pTx = m_pView->txView();
    m_pEdit = m_pTx->textEdit();
    QVERIFY(m_pEdit->isVisible());
    // The editor sits in a dock of CRxView, which is itself a QMainWindow inside a dock. Getting
    // the outer window here shows that neither level floats or has stayed a window of its own.
    QCOMPARE(m_pEdit->window(), m_pWindow.get());
    m_pEdit->setFocus();
}

// The window goes first, so the view's destructor still runs with the services alive. The recorder
// is checked last, after both teardowns.
void TestTxViewWidget::cleanup()
{
    m_pWindow.reset();
    m_pMain.reset();
    m_pRecorder->check();
}

void TestTxViewWidget::cleanupTestCase()
{
    m_pRecorder.reset();
}

// Compares the whole visible text, so an entry with a mnemonic ampersand in it would not match,
// and looks at the top level of the menu only. Null means no such entry, which the tests also use
// to prove one absent.
QAction *TestTxViewWidget::action(QMenu *pMenu, const QString &stText)
{
    for (QAction *pAction : pMenu->actions()) {
        if (pAction->text() == stText)
            return pAction;
    }
    return nullptr;
}

void TestTxViewWidget::typingReturnAndTab()
{
    QTest::keyClicks(m_pEdit, QStringLiteral("CQ TEST"));
    QCOMPARE(m_pEdit->toPlainText(), QStringLiteral("CQ TEST"));
    QVERIFY(!m_pView->mode()->isTxOn()); // typing alone does not switch on
    QTest::keyClick(m_pEdit, Qt::Key_Tab);
    QCOMPARE(m_pEdit->toPlainText(), QStringLiteral("CQ TEST"));
    QVERIFY(!m_pView->mode()->isTxOn());
    // Shift+Return is a line break only.
    QTest::keyClick(m_pEdit, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(!m_pView->mode()->isTxOn());
    QTest::keyClick(m_pEdit, Qt::Key_Return);
    QVERIFY(m_pView->mode()->isTxOn());
    QCOMPARE(m_pEdit->toPlainText().count(QLatin1Char('\t')), 0);
    // What was typed before the line break goes out once the tick set the
    // send limit.
    QTRY_COMPARE(m_pTx->sendLimit(), m_pEdit->textCursor().position());
    QString stSent;
    // Each pull yields at most one character, and a pull that leaves uData at zero adds nothing.
    // Twenty pulls are ample for the seven characters and what follows them.
    for (int i = 0; i < 20; ++i) {
        uint32_t uData = 0;
        uint32_t uCommand = 0;
        m_pTx->slotGetData(&uData, &uCommand);
        if (uData)
            stSent += QChar(static_cast<ushort>(uData));
    }
    // Only the first seven characters are compared, so the test does not depend on how the line
    // breaks are sent.
    QCOMPARE(stSent.left(7), QStringLiteral("CQ TEST"));
    // The sent characters get underlined at the next tick; new typing not.
    QTRY_VERIFY(m_pEdit->document()->begin().begin().fragment().charFormat().fontUnderline());
    QTest::keyClicks(m_pEdit, QStringLiteral("X"));
    // charFormat() describes the character before the cursor, so at the end of the document it
    // tells the format of the X just typed.
    QTextCursor cursor(m_pEdit->document());
    cursor.movePosition(QTextCursor::End);
    QVERIFY(!cursor.charFormat().fontUnderline());
}

void TestTxViewWidget::pasteArrivesAsPlainText()
{
    // Both forms are offered on purpose: an editor that preferred the HTML would bring in the bold
    // and italic runs. The clipboard takes ownership of the object, so it is not deleted here.
    auto *pMime = new QMimeData;
    pMime->setHtml(QStringLiteral("<b style=\"color:#00ff00\">BOLD</b> <i>TEXT</i>"));
    pMime->setText(QStringLiteral("BOLD TEXT"));
    QApplication::clipboard()->setMimeData(pMime);
    m_pEdit->paste();
    QCOMPARE(m_pEdit->toPlainText(), QStringLiteral("BOLD TEXT"));
    // A run of equal format is one fragment. Had the formats survived, the bold and the italic
    // word would be fragments of their own, so each fragment is checked, not just the first.
    for (QTextBlock::iterator it = m_pEdit->document()->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        QVERIFY(format.fontWeight() != QFont::Bold);
        QVERIFY(!format.fontItalic());
    }
}

void TestTxViewWidget::contextMenu()
{
    m_pTx->AddTxText(QStringLiteral("SOME TEXT"), 0);
    QTRY_COMPARE(m_pEdit->toPlainText(), QStringLiteral("SOME TEXT"));

    // The caller owns the returned menu, hence the unique_ptr, whose reset() also deletes the
    // previous menu below.
    std::unique_ptr<QMenu> pMenu(m_pTx->createContextMenu());
    QVERIFY(action(pMenu.get(), QStringLiteral("Clear")));
    QVERIFY(action(pMenu.get(), QStringLiteral("Send")));
    QVERIFY(!action(pMenu.get(), QStringLiteral("Stop")));
    QVERIFY(pMenu->actions().size() > 4); // the editor's own entries are there
    // The data stays Send/Stop whichever text is shown, so the entry can be recognised in both
    // states.
    QCOMPARE(action(pMenu.get(), QStringLiteral("Send"))->data().toString(), QStringLiteral("Send/Stop"));
    action(pMenu.get(), QStringLiteral("Send"))->trigger();
    QVERIFY(m_pView->mode()->isTxOn());

    // Built anew because the transmitter is on now and the entry is expected under its other text.
    pMenu.reset(m_pTx->createContextMenu());
    QAction *pStop = action(pMenu.get(), QStringLiteral("Stop"));
    QVERIFY(pStop);
    QCOMPARE(pStop->data().toString(), QStringLiteral("Send/Stop"));
    pStop->trigger();
    QVERIFY(!m_pView->mode()->isTxOn());

    action(pMenu.get(), QStringLiteral("Clear"))->trigger();
    QTRY_COMPARE(m_pEdit->toPlainText(), QString());

    QAction *pHide = action(pMenu.get(), QStringLiteral("Hide TX controls"));
    QVERIFY(pHide);
    QCOMPARE(pHide->data().toString(), QStringLiteral("Hide TX controls"));
    // Switches transmission on again, so that hiding the controls has something to end.
    m_pView->setModeTx(1);
    pHide->trigger();
    QVERIFY(m_pView->txDock()->isHidden());
    QVERIFY(!m_pView->mode()->isTxOn()); // hiding ends the transmission
    QVERIFY(m_pView->trace().contains(QStringLiteral("HideTxControls")));

    // Without a mode there is no Send/Stop entry.
    m_pView->SetMode(QStringLiteral("NOINIT"));
    // SetMode() acts only on registered names, so NOINIT has to be in the registry for the switch
    // to happen; the entry yields no mode object.
    pMenu.reset(m_pTx->createContextMenu());
    QVERIFY(action(pMenu.get(), QStringLiteral("Clear")));
    QVERIFY(!action(pMenu.get(), QStringLiteral("Send")));
    QVERIFY(action(pMenu.get(), QStringLiteral("Hide TX controls")));
}

void TestTxViewWidget::contextMenuFromTheMouse()
{
    m_pTx->AddTxText(QStringLiteral("GONE"), 0);
    QTRY_COMPARE(m_pEdit->toPlainText(), QStringLiteral("GONE"));
    bool bSeen = false;
    // Set up before the event is sent: bSeen is checked right after sendEvent() without waiting,
    // so the callback has to run while the menu still holds that call in its own event loop.
    QTimer::singleShot(50, this, [&] {
        auto *pMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        bSeen = true;
        if (QAction *pClear = action(pMenu, QStringLiteral("Clear")))
            pClear->trigger();
        // trigger() runs the action but does not close the popup; left open, the menu would keep
        // sendEvent() from returning.
        pMenu->close();
    });
    // Sent to the viewport, which is the widget under the mouse in a scroll area, with the same
    // point given in local and in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), m_pEdit->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(m_pEdit->viewport(), &event);
    QVERIFY(bSeen);
    QTRY_COMPARE(m_pEdit->toPlainText(), QString());
}

void TestTxViewWidget::typingStartsTransmission_data()
{
    // An invalid QVariant stands for a flag never set on the mode. The rows pin the defaults: an
    // unset onTyping counts as off, an unset wordEndOnly as on, so with typing enabled a letter
    // does nothing and a space starts. Enter starts even with the flag off.
    QTest::addColumn<QVariant>("onTyping");
    QTest::addColumn<QVariant>("wordEndOnly");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("txOn");
    QTest::newRow("flags unset: a letter") << QVariant() << QVariant() << int(Qt::Key_A) << false;
    QTest::newRow("flags unset: space") << QVariant() << QVariant() << int(Qt::Key_Space) << false;
    QTest::newRow("on typing, word end: a letter") << QVariant(true) << QVariant() << int(Qt::Key_A) << false;
    QTest::newRow("on typing, word end: space") << QVariant(true) << QVariant() << int(Qt::Key_Space) << true;
    QTest::newRow("on typing, any key: a letter") << QVariant(true) << QVariant(false) << int(Qt::Key_A) << true;
    QTest::newRow("off: enter still switches on") << QVariant(false) << QVariant() << int(Qt::Key_Enter) << true;
}

void TestTxViewWidget::typingStartsTransmission()
{
    QFETCH(QVariant, onTyping);
    QFETCH(QVariant, wordEndOnly);
    QFETCH(int, key);
    QFETCH(bool, txOn);
    // Setting an invalid QVariant removes a dynamic property, so the unset rows leave the mode
    // without it.
    m_pView->mode()->setProperty("m_bTxOnTyping", onTyping);
    m_pView->mode()->setProperty("m_bTxOnWordEndOnly", wordEndOnly);
    QTest::keyClick(m_pEdit, static_cast<Qt::Key>(key));
    QCOMPARE(m_pView->mode()->isTxOn(), txOn);
}

void TestTxViewWidget::noSoundCardLabel()
{
    auto *pLabel = m_pEdit->findChild<CHitAreaLabel *>(QStringLiteral("NoSoundLabel"));
    QVERIFY(pLabel);
    // A fresh view has no output device. The label may appear later than the window, hence the
    // wait.
    QTRY_VERIFY(pLabel->isVisible());
    QVERIFY(pLabel->text().contains(QStringLiteral("No sound card selected!")));
    // Centred across, a quarter down.
    QVERIFY(qAbs(pLabel->geometry().center().x() - m_pEdit->width() / 2) <= 2);
    // The top edge, not the centre, lies at a quarter of the height, rounded down: an editor 203
    // high puts it at 50.
    QCOMPARE(pLabel->y(), m_pEdit->height() / 4);
    // A press on it reaches the sound-device choice.
    QSignalSpy clicks(pLabel, &CHitAreaLabel::clicked);
    QTest::mouseClick(pLabel, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    // disconnect() returns true only if the connection existed, which proves the wiring to the
    // slot; it is then restored.
    QVERIFY(disconnect(pLabel, &CHitAreaLabel::clicked, m_pTx, &CTxView::slotSetSoundDevice));
    connect(pLabel, &CHitAreaLabel::clicked, m_pTx, &CTxView::slotSetSoundDevice);

    // With an output device it goes.
    FakeFactoryScope fake;
    SoundDevices reg({}, {rxtest::monoOutputCard()});
    SoundDeviceInfo *pOut = rxtest::outputAt48k(reg);
    QVERIFY(pOut);
    m_pView->SetOutputDevice(nullptr, pOut);
    QVERIFY(m_pView->hasTxSoundDevice());
    QTRY_VERIFY(!pLabel->isVisible());
    // The fake backend and the device list are locals that go when the test returns, before
    // cleanup() destroys the view, so the output has to stop while they exist.
    m_pView->audioOut()->stop();
}

void TestTxViewWidget::hideAndShowTxControls()
{
    CKovDockWidget *pDock = m_pView->txDock();
    QVERIFY(!pDock->isHidden());
    m_pView->ShowHideTxControls();
    QVERIFY(pDock->isHidden());
    m_pView->ShowHideTxControls();
    QVERIFY(!pDock->isHidden());
    // showTxDock() sets the focus from a zero timer, so it arrives only once the event loop runs.
    QTRY_VERIFY(m_pEdit->hasFocus());
    QVERIFY(m_pView->trace().contains(QStringLiteral("ShowTxControls")));
    pDock->hide();
    // Unlike the toggle above, this call only ever shows; the dock was hidden directly to give it
    // something to do.
    m_pView->ShowTxControls();
    QVERIFY(!pDock->isHidden());
}

QTEST_MAIN(TestTxViewWidget)
#include "tst_txviewwidget.moc"

// The main window's keyboard: the shortcut table (the 48 function-key macro
// slots, the debug prompt, Escape, Insert and Pause), the key-counting
// double presses of Escape and Delete, and the desktop-wide Escape that
// brings the program back to the front.

#include "app/mainwindow.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include "app/widgets/selectnamedlg.h"
#include "logbar/logbar.h"
#include "modehost/kovmode.h"
#include "platform/globalkeysource.h"
#include "platform/windowraiser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QShortcut>
#include <QSignalMapper>

namespace {
Q_LOGGING_CATEGORY(lcMainWindowKeys, "kova.app.keys")

constexpr int kDoublePressMs = 1000;
constexpr int kDoubleEscapeLogBarMs = 2000;

// The four rows of function keys, in slot order: F1..F12 of each row are
// slots row * 12 + 0 .. 11.
const int kFunctionKeyModifiers[] = {0, Qt::CTRL, Qt::SHIFT, Qt::CTRL | Qt::SHIFT};

bool g_bMissingSourceLogged = false;

const char kEscapeShortcut[] = "shortcutEscape";
const char kInsertShortcut[] = "shortcutInsert";

// Hands a synthetic key press (no modifiers, no text) to a widget. A key
// press the program makes goes through the shortcut map like a typed one,
// so the shortcut that called this is switched off meanwhile: the widget
// gets the key, and the shortcut does not fire again.
void sendKey(QObject *pTarget, int iKey, QShortcut *pOwnShortcut)
{
    QKeyEvent event(QEvent::KeyPress, iKey, Qt::NoModifier, QString());
    const bool bWasEnabled = pOwnShortcut && pOwnShortcut->isEnabled();
    if (pOwnShortcut)
        pOwnShortcut->setEnabled(false);
    QCoreApplication::sendEvent(pTarget, &event);
    if (pOwnShortcut)
        pOwnShortcut->setEnabled(bWasEnabled);
}
} // namespace

void MainWindow::createShortcuts()
{
    auto *pMapper = new QSignalMapper(this);
    pMapper->setObjectName(QStringLiteral("functionKeyMapper"));
    int iSlot = 0;
    for (int iModifiers : kFunctionKeyModifiers) {
        for (int i = 0; i < 12; ++i, ++iSlot) {
            auto *pShortcut = new QShortcut(QKeySequence(iModifiers | (Qt::Key_F1 + i)), this);
            pShortcut->setContext(Qt::ApplicationShortcut);
            connect(pShortcut, &QShortcut::activated, pMapper, qOverload<>(&QSignalMapper::map));
            pMapper->setMapping(pShortcut, iSlot);
        }
    }
    connect(pMapper, &QSignalMapper::mappedInt, this, &MainWindow::slotControlBar);

    struct SShortcut
    {
        const char *pszName;
        QKeySequence keys;
        Qt::ShortcutContext context;
        void (MainWindow::*pSlot)();
    };
    const SShortcut kShortcuts[] = {
        {"shortcutDebug", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_D), Qt::ApplicationShortcut,
         &MainWindow::slotDebugAlgorithm},
        {"shortcutLayoutRight", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_PageUp), Qt::ApplicationShortcut,
         &MainWindow::slotRestoreLayoutRight},
        {"shortcutLayoutLeft", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_PageDown), Qt::ApplicationShortcut,
         &MainWindow::slotRestoreLayoutLeft},
        {kEscapeShortcut, QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, &MainWindow::slotEscape},
        {kInsertShortcut, QKeySequence(Qt::Key_Insert), Qt::WindowShortcut, &MainWindow::slotInsert},
        {"shortcutPause", QKeySequence(Qt::Key_Pause), Qt::WindowShortcut, &MainWindow::slotPause},
    };
    for (const SShortcut &s : kShortcuts) {
        auto *pShortcut = new QShortcut(s.keys, this);
        pShortcut->setObjectName(QLatin1String(s.pszName));
        pShortcut->setContext(s.context);
        connect(pShortcut, &QShortcut::activated, this, s.pSlot);
    }
    connect(this, &MainWindow::signalKeyDelActivated, this, &MainWindow::slotDel, Qt::UniqueConnection);
}

void MainWindow::slotEscape()
{
    QWidget *pFocus = QApplication::focusWidget();
    sendKey(pFocus ? static_cast<QObject *>(pFocus) : this, Qt::Key_Escape,
            findChild<QShortcut *>(QLatin1String(kEscapeShortcut)));
    if (m_pContestMode)
        focusLogBar();
    else
        emit signalSetFocusTxView(this);
    if (m_escapePress.secondOf(kDoublePressMs)) {
        emit signalClearFocusTxView(this);
        return;
    }
    emit signalStopFocusTxView(this);
}

void MainWindow::slotDblEscape()
{
    if (m_escapePress.secondOf(kDoubleEscapeLogBarMs) && m_pLogBar)
        m_pLogBar->setFocusField(-1);
}

void MainWindow::slotDel()
{
    if (m_delPress.secondOf(kDoublePressMs) && m_pLogBar)
        m_pLogBar->clear();
}

bool MainWindow::SPress::secondOf(int iMs)
{
    if (since.isValid() && since.elapsed() < iWithinMs) {
        since.invalidate();
        return true;
    }
    since.start();
    iWithinMs = iMs;
    return false;
}

void MainWindow::slotInsert()
{
    // Takes the last grabbed call into the log bar.
    slotRunMacroByName(QStringLiteral("<ABSGRABCALL>"));
    sendKey(this, Qt::Key_Insert, findChild<QShortcut *>(QLatin1String(kInsertShortcut)));
}

void MainWindow::slotPause()
{
    if (!g_pFocusedRxDock)
        return;
    auto *pView = qobject_cast<CRxView *>(g_pFocusedRxDock->widget());
    if (!pView)
        pView = g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView"));
    if (!pView || !pView->mode())
        return;
    CKovMode *pMode = pView->mode();
    if (pMode->isTxOn()) {
        pMode->setTxOn(false, true);
        focusLogBar();
        return;
    }
    pMode->setTxOn(true, true);
    if (CTxView *pTx = pView->txView()) {
        if (pTx->textEdit())
            pTx->textEdit()->setFocus();
    }
}

void MainWindow::slotTab()
{
    if (!m_pLogBar)
        return;
    QWidget *pFocus = QApplication::focusWidget();
    // A field of the log bar has the focus when a widget of its name lives
    // in the bar (an unnamed widget is never taken for one).
    if (pFocus && !pFocus->objectName().isEmpty() && m_pLogBar->findChild<QWidget *>(pFocus->objectName()))
        m_pLogBar->slotTabPressed();
    else
        m_pLogBar->setFocusField(-1);
}

void MainWindow::slotDebugAlgorithm()
{
    QString stValue;
    if (SelectNameDlg::ask(tr("Debug Algorithm"), tr("Enter value"), m_stDebugValue, false, this,
                           QStringLiteral("All files (*.*)"), QString(), &stValue))
        m_stDebugValue = stValue;
}

void MainWindow::slotRestoreLayoutRight() {}
void MainWindow::slotRestoreLayoutLeft() {}

void MainWindow::installGlobalKeySource()
{
    m_pGlobalKeySource = GlobalKeySource::create(QGuiApplication::platformName());
    if (m_pGlobalKeySource)
        connect(m_pGlobalKeySource.get(), &GlobalKeySource::keyDown, this, &MainWindow::onGlobalKeyDown);
    if (m_generalSettings.m_bEnableHook)
        noteMissingKeySource();
}

void MainWindow::removeGlobalKeySource()
{
    m_pGlobalKeySource.reset();
}

void MainWindow::noteMissingKeySource()
{
    if (m_pGlobalKeySource || g_bMissingSourceLogged)
        return;
    g_bMissingSourceLogged = true;
    qCInfo(lcMainWindowKeys) << "the global Escape key is switched on, but this session offers no key source"
                             << QGuiApplication::platformName();
}

void MainWindow::onGlobalKeyDown(quint32 uiVirtualKey)
{
    if (!m_generalSettings.m_bEnableHook || uiVirtualKey != GlobalKeySource::kEscape)
        return;
    // In the program's own windows the Escape shortcut answers.
    if (QApplication::activeWindow())
        return;
    WindowRaiser::bringToFront(this);
    focusLogBar();
}

// The receive window's place among the main window's panels: its dock, its
// records "Rx%1" and "Tx%1" in the saved panels, and the hosted mode's own
// settings file.

#include "config/settings.h"
#include "modehost/kovmode.h"
#include "modehost/modesettings.h"
#include "modehost/sounddevices.h"
#include "textviews/popupstatusbar.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QDockWidget>
#include <QSettings>

namespace {

// A write of the window's records, skipped while the no-save flag is set.
void put(QSettings *pSettings, const QString &stKey, const QVariant &value)
{
    // The flag is read anew for each value and stops only the write; the callers still open and
    // close their groups.
    if (!Settings::isSavingDisabled())
        pSettings->setValue(stKey, value);
}

} // namespace

// Climbs from the view's parent and lets the nearest CRxViewDock decide: if that one has another
// object name or holds another widget, the answer is null and the climb goes no further. A null
// view also gives null.
CRxViewDock *CRxView::findDock(const CRxView *pView)
{
    for (QWidget *pWidget = pView ? pView->parentWidget() : nullptr; pWidget; pWidget = pWidget->parentWidget()) {
        if (auto *pDock = qobject_cast<CRxViewDock *>(pWidget))
            return pDock->objectName() == QLatin1String("RxViewDock") && pDock->widget() == pView ? pDock : nullptr;
    }
    return nullptr;
}

CRxViewDock *CRxView::findDock() const
{
    return findDock(this);
}

// Reads back part of what saveSettings wrote under "Rx" and the index, so both need the same
// number for the same window. m_stModeName must be set before the call, since the dock title is
// built from it.
void CRxView::restoreSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock)
{
    pSettings->beginGroup(QStringLiteral("Rx%1").arg(iIndex));
    m_stSoundInfoKey = pSettings->value(QStringLiteral("soundInfoKey"), QString()).toString();
    m_iChannel = pSettings->value(QStringLiteral("soundChannel"), 1).toInt();
    m_iSampleRate = pSettings->value(QStringLiteral("soundSampleRate"), 12000).toInt();
    const QString stDeviceId = pSettings->value(QStringLiteral("deviceID"), QStringLiteral("1")).toString();
    // The number of the feeding spectrum: the dock's badge, and the head of
    // its title ("3: PSK"), which the device binding below keeps.
    if (auto *pKovDock = qobject_cast<CKovDockWidget *>(pDock ? pDock : parentWidget())) {
        pKovDock->setTitleText(stDeviceId);
        pKovDock->setWindowTitle(tr("%1: %2").arg(stDeviceId, m_stModeName));
    }
    // The device is found by its key, not by the saved "soundInfoIndex". Without a device list the
    // index is -1, and CreateInputDevice returns at once for a negative index, leaving the mode
    // and the title as they are.
    m_iDeviceIndex = g_pSoundDevices ? g_pSoundDevices->deviceIdByKey(m_stSoundInfoKey) : -1;
    // createUuid makes version 4 ids, whose third group begins with hex 4, so a group drawn below
    // cannot be zero and is kept once it has been saved.
    m_uuid = pSettings->value(QStringLiteral("UUID"), QUuid()).toUuid();
    // The third group tells windows apart; a missing one is drawn anew.
    if (m_uuid.data3 == 0)
        m_uuid.data3 = QUuid::createUuid().data3;
    if (auto *pBar = qobject_cast<PopupStatusBar *>(statusBar()))
        pBar->setAutoHide(pSettings->value(QStringLiteral("autohide"), true).toBool());
    m_colorRx = QColor(pSettings->value(QStringLiteral("colorRx"), QStringLiteral("#000000")).toString());
    m_colorTx = QColor(pSettings->value(QStringLiteral("colorTx"), QStringLiteral("#808080")).toString());
    const QString stFont = pSettings->value(QStringLiteral("font"), QString()).toString();
    // An empty record leaves the present font and style sheet alone.
    if (!stFont.isEmpty()) {
        m_stFont = stFont;
        setStyleSheet(QStringLiteral("QTextEdit{ ") + m_stFont + QStringLiteral(" }"));
    }
    pSettings->endGroup();
    // Comes last because it takes the index and channel read above and rebuilds the title from the
    // head set above: "3: PSK" keeps its "3".
    CreateInputDevice(m_iDeviceIndex, m_iChannel);
}

void CRxView::saveSettings(int iIndex, QSettings *pSettings, QDockWidget *pDock)
{
    pSettings->beginGroup(QStringLiteral("Rx%1").arg(iIndex));
    put(pSettings, QStringLiteral("ModeName"), m_stModeName);
    put(pSettings, QStringLiteral("geometry"), pDock ? pDock->saveGeometry() : QByteArray());
    put(pSettings, QStringLiteral("state"), saveState(0));
    put(pSettings, QStringLiteral("soundInfoIndex"), m_pMode ? m_pMode->m_iInputDevice : -1);
    put(pSettings, QStringLiteral("soundInfoKey"), m_stSoundInfoKey);
    put(pSettings, QStringLiteral("soundChannel"), m_iChannel);
    put(pSettings, QStringLiteral("soundSampleRate"), m_iSampleRate);
    auto *pKovDock = qobject_cast<CKovDockWidget *>(pDock);
    // A badge text of "3" is stored as 3; text that is not a number, or a dock of another type,
    // gives 0.
    put(pSettings, QStringLiteral("deviceID"), pKovDock ? pKovDock->titleText().toInt() : 0);
    put(pSettings, QStringLiteral("UUID"), m_uuid);
    auto *pBar = qobject_cast<PopupStatusBar *>(statusBar());
    put(pSettings, QStringLiteral("autohide"), pBar ? pBar->isAutoHide() : false);
    put(pSettings, QStringLiteral("colorRx"), m_colorRx.name());
    put(pSettings, QStringLiteral("colorTx"), m_colorTx.name());
    put(pSettings, QStringLiteral("script"), QString());
    put(pSettings, QStringLiteral("font"), m_stFont);
    put(pSettings, QStringLiteral("fq"), m_pMode ? m_pMode->rxFrequency() : 0.0);
    put(pSettings, QStringLiteral("fqTx"), m_pMode ? m_pMode->txFrequency() : 0.0);
    put(pSettings, QStringLiteral("rxFqFixed"), m_pMode && m_pMode->isRxLocked() ? 1 : 0);
    put(pSettings, QStringLiteral("txFqFixed"), m_pMode && m_pMode->isTxLocked() ? 1 : 0);
    put(pSettings, QStringLiteral("ModeIdx"), m_pMode ? m_pMode->m_iModeIndex : 0);
    pSettings->endGroup();
    // QSettings groups nest, so the Rx group has to be closed first; otherwise these keys would
    // land under "Rx1/Tx1".
    if (m_pTxView) {
        pSettings->beginGroup(QStringLiteral("Tx%1").arg(iIndex));
        put(pSettings, QStringLiteral("geometry"), m_pTxDock ? m_pTxDock->saveGeometry() : QByteArray());
        put(pSettings, QStringLiteral("state"), m_pTxView->saveState(0));
        pSettings->endGroup();
    }
    saveModeSettings(m_pMode);
}

void CRxView::LoadModeSettings(CKovMode *pMode)
{
    // The settings file is read with the C numeric locale (the engine sets
    // and resets it).
    ::loadModeSettings(pMode);
    if (pMode)
        addLogNote(QStringLiteral("LoadModeSettings"), pMode->objectName() + QLatin1Char(' ') + pMode->description());
}

// The leading :: in the body picks the global function; without it the method would call itself
// without end.
void CRxView::saveModeSettings(CKovMode *pMode)
{
    ::saveModeSettings(pMode);
}

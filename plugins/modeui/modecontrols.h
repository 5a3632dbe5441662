#pragma once

// Widgets the mode plug-ins' tool bars, scopes and dialogs share: the window
// their scopes float over, an icon-only tool button, an audio-frequency spin
// box, the host window's own status bar and the refill of a dialog's combo
// box. Header only: each plug-in library carries its own copy.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QString>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace modeui {

// The host's central widget, or the host itself when it has none.
inline QWidget *scopeParent(QWidget *pHost)
{
    if (auto *pMain = qobject_cast<QMainWindow *>(pHost)) {
        if (pMain->centralWidget())
            return pMain->centralWidget();
    }
    return pHost;
}

inline QToolButton *iconButton(QWidget *pParent, const QIcon &icon, const QString &stTip)
{
    auto *pButton = new QToolButton(pParent);
    pButton->setIcon(icon);
    pButton->setToolTip(stTip);
    pButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return pButton;
}

// 65 pixels wide, 0 to 100 MHz.
inline QSpinBox *frequencySpin(QWidget *pParent, const QString &stTip)
{
    auto *pSpin = new QSpinBox(pParent);
    pSpin->setFixedWidth(65);
    pSpin->setRange(0, 100000000);
    pSpin->setToolTip(stTip);
    return pSpin;
}

// The host's own status bar (not one of a child window); null without one.
inline QStatusBar *statusBarOf(QMainWindow *pHost)
{
    return pHost ? pHost->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A mode's tool bar into the host's status bar (stretch 0), shown.
inline void installBar(QMainWindow *pHost, QWidget *pBar)
{
    if (!pBar || !pHost)
        return;
    pHost->statusBar()->addWidget(pBar, 0);
    pBar->show();
}

// Takes a mode's tool bar out of the host's status bar and deletes it; the
// pointer is cleared. True when there was one.
inline bool removeBar(QMainWindow *pHost, QPointer<QToolBar> &bar)
{
    if (!bar)
        return false;
    if (QStatusBar *pStatus = statusBarOf(pHost))
        pStatus->removeWidget(bar);
    delete bar.data();
    bar = nullptr;
    return true;
}

// The audio-frequency box of a mode's tool bar: whole hertz, any value.
inline QDoubleSpinBox *toolFrequencyBox(const QString &stTip, int iMaxWidth)
{
    auto *pSpin = new QDoubleSpinBox;
    pSpin->setToolTip(stTip);
    pSpin->setRange(0.0, 9.223372036854776e18);
    pSpin->setDecimals(0);
    pSpin->setMaximumWidth(iMaxWidth);
    return pSpin;
}

// The Send button of a transmit tool bar: its text beside the icon, no tip.
inline QToolButton *sendButton(const QString &stText, const QIcon &icon)
{
    auto *pSend = new QToolButton;
    pSend->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pSend->setText(stText);
    pSend->setToolTip(QString());
    pSend->setIcon(icon);
    return pSend;
}

// A frequency's lock as its tool bar shows it: the spin box enabled only
// while unlocked, the lock button pressed and with the lock or unlock icon.
inline void showLock(QWidget *pSpin, QToolButton *pButton, bool bLocked, const QIcon &lock, const QIcon &unlock)
{
    if (pSpin)
        pSpin->setEnabled(!bLocked);
    if (pButton) {
        pButton->setChecked(bLocked);
        pButton->setIcon(bLocked ? lock : unlock);
    }
}

// The box emptied and refilled with the names (no item data), index
// selected; an index outside the list leaves no current item. The box is
// never narrower than its longest name, so that a dialog's grid cannot
// squeeze one into a cut-off.
inline void fillCombo(QComboBox *pBox, const QStringList &names, int index)
{
    pBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pBox->clear();
    pBox->addItems(names);
    pBox->setCurrentIndex(index);
    pBox->setMinimumWidth(std::max(pBox->minimumWidth(), pBox->sizeHint().width()));
}

} // namespace modeui

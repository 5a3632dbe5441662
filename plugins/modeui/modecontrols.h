#pragma once

// Widgets the mode plug-ins' tool bars, scopes and dialogs share: the window
// their scopes float over, an icon-only tool button, an audio-frequency spin
// box, the host window's own status bar and the refill of a dialog's combo
// box. Header only: each plug-in library carries its own copy.

#include <QComboBox>
#include <QIcon>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QString>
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

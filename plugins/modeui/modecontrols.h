#pragma once

// Widgets the mode plug-ins' tool bars and scopes share: the window their
// scopes float over, an icon-only tool button, an audio-frequency spin box
// and the host window's own status bar. Header only: each plug-in library
// carries its own copy.

#include <QIcon>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QString>
#include <QToolButton>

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

} // namespace modeui

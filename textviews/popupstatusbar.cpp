#include "textviews/popupstatusbar.h"

#include <QLayout>
#include <QToolBar>
#include <QToolButton>

PopupStatusBar::PopupStatusBar(QWidget *parent, const QIcon &iconAutoHide, const QIcon &iconPinned)
    : QStatusBar(parent), m_iconAutoHide(iconAutoHide), m_iconPinned(iconPinned)
{
    m_pAutoHideButton = new QToolButton(this);
    m_pAutoHideButton->setObjectName(QStringLiteral("autoHideButton"));
    m_pAutoHideButton->setToolTip(tr("Auto hide"));
    connect(m_pAutoHideButton, &QToolButton::clicked, this, &PopupStatusBar::click);
    addWidget(m_pAutoHideButton);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("popupToolBar"));
    m_pToolBar->layout()->setContentsMargins(10, 10, 10, 10);
    addWidget(m_pToolBar);
    updateAutoHideIcon();
}

PopupStatusBar::~PopupStatusBar()
{
    // The tool bar may live in the main window's status bar by now.
    delete m_pToolBar.data();
}

void PopupStatusBar::setAutoHide(bool bAutoHide)
{
    m_bAutoHide = bAutoHide;
    updateAutoHideIcon();
}

void PopupStatusBar::click(bool)
{
    setAutoHide(!m_bAutoHide);
}

void PopupStatusBar::updateAutoHideIcon()
{
    m_pAutoHideButton->setIcon(m_bAutoHide ? m_iconAutoHide : m_iconPinned);
}

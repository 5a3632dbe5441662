/*
 * Shows and hides a thin bar by the pointer's position. Moves reported by the owner hide it at
 * once but show it only after a delay, when showControls() looks at the pointer afresh; the bar's
 * own enter event shows it whatever the auto-hide flag says.
 */
#include "textviews/popupstatusbar.h"

#include <QCursor>
#include <QLayout>
#include <QTimer>
#include <QToolButton>

PopupStatusBar::PopupStatusBar(QWidget *parent, const QIcon &iconAutoHide, const QIcon &iconPinned)
    : QStatusBar(parent), m_iconAutoHide(iconAutoHide), m_iconPinned(iconPinned)
{
    if (QLayout *pLayout = layout()) {
        pLayout->setMargin(1);
        pLayout->setSpacing(1);
        pLayout->setContentsMargins(0, 0, 0, 0);
    }
    setStyleSheet(QStringLiteral("QStatusBar::item {border: 1px solid red; border-radius: 3px;  }"));

    m_pAutoHideButton = new QToolButton(this);
    m_pAutoHideButton->setObjectName(QStringLiteral("autoHideButton"));
    m_pAutoHideButton->setToolTip(tr("Auto hide"));
    connect(m_pAutoHideButton, &QToolButton::clicked, this, &PopupStatusBar::click);
    addWidget(m_pAutoHideButton);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("popupToolBar"));
    m_pToolBar->layout()->setMargin(10);
    m_pToolBar->layout()->setContentsMargins(10, 10, 10, 10);
    addWidget(m_pToolBar);
    // During construction this virtual call runs this class's version, not an override.
    updateAutoHideIcon();
}

// The QPointer is null if another parent has already deleted the tool bar, and deleting null does
// nothing.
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

bool PopupStatusBar::inStrip(int iY, bool bBelowBottom) const
{
    const QWidget *pParent = parentWidget();
    if (!pParent)
        return false;
    const int b = pParent->rect().bottom();
    const int h = height();
    // bottom() is the height minus one: with a parent 400 high and a bar of 6, y must exceed 393,
    // and with bBelowBottom also stay under 399.
    return iY > b - h && (!bBelowBottom || iY < b);
}

void PopupStatusBar::trackMousePos(const QPoint &pos)
{
    if (!m_bAutoHide)
        return;
    const bool bInStrip = inStrip(pos.y(), false);
    // While hidden, each move in the strip starts its own timer; each one checks the position
    // again.
    if (isVisible())
        setVisible(bInStrip);
    else if (bInStrip)
        QTimer::singleShot(kShowDelayMs, this, &PopupStatusBar::showControls);
}

void PopupStatusBar::showControls()
{
    const QWidget *pParent = parentWidget();
    if (!pParent)
        return;
    setVisible(inStrip(pParent->mapFromGlobal(QCursor::pos()).y(), true));
}

void PopupStatusBar::enterEvent(QEvent *pEvent)
{
    show();
    QStatusBar::enterEvent(pEvent);
}

void PopupStatusBar::leaveEvent(QEvent *pEvent)
{
    if (m_bAutoHide)
        hide();
    QStatusBar::leaveEvent(pEvent);
}

void PopupStatusBar::paintEvent(QPaintEvent *pEvent)
{
    // The bar's own item frames are not drawn.
    QWidget::paintEvent(pEvent);
}

QSize PopupStatusBar::sizeHint() const
{
    QSize size = QStatusBar::sizeHint();
    // Fixed at six pixels, whatever the items ask for.
    size.setHeight(6);
    return size;
}

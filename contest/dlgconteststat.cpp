/*
 * Embeds a Qt Quick view in a widget window and gives the surrounding layout a usable preferred
 * size.
 */
#include "contest/dlgconteststat.h"

#include <QQuickView>
#include <QVBoxLayout>

CDlgContestStat::CDlgContestStat(QWidget *parent, QQuickView *view) : QMainWindow(parent)
{
    auto *pCentral = new QWidget(this);
    auto *pLayout = new QVBoxLayout(pCentral);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_pContainer = QWidget::createWindowContainer(view, pCentral);
    m_pContainer->setMinimumSize(view->size());
    m_viewSize = view->size();
    m_pContainer->setFocusPolicy(Qt::TabFocus);
    pLayout->addWidget(m_pContainer);
    setCentralWidget(pCentral);
}

CDlgContestStat::~CDlgContestStat() = default;

bool CDlgContestStat::viewHasSize() const
{
    // Both limits must be met: 300 x 80 counts as no size, so sizeHint starts from 480 x 300.
    return m_viewSize.width() >= 200 && m_viewSize.height() >= 100;
}

QSize CDlgContestStat::sizeHint() const
{
    // expandedTo takes the larger value for width and height separately.
    return (viewHasSize() ? m_viewSize : QSize(480, 300)).expandedTo(QMainWindow::sizeHint());
}

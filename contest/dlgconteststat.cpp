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
    m_pContainer->setFocusPolicy(Qt::TabFocus);
    pLayout->addWidget(m_pContainer);
    setCentralWidget(pCentral);
}

CDlgContestStat::~CDlgContestStat() = default;

#include "app/mainwindow.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "app/widgets/kovdockwidget.h"

#include <QScrollArea>

// Every panel is a dock; this common builder wraps a content widget in a
// scroll area inside a CKovDockWidget.
QDockWidget *MainWindow::createDock(const QString &stObjectName, const QString &stTitle, Qt::DockWidgetArea area,
                                    QWidget *pContent, bool bDeleteOnClose, bool bClosable)
{
    if (!pContent)
        return nullptr;
    pContent->adjustSize();
    auto *pDock = new CKovDockWidget(bClosable, this);
    auto *pScroll = new QScrollArea(pDock);
    pScroll->setWidget(pContent);
    pScroll->setWidgetResizable(true);
    pScroll->setObjectName(QStringLiteral("Sroll_") + stObjectName);
    pScroll->setMinimumHeight(24);
    pDock->setWidget(pScroll);
    pDock->setObjectName(stObjectName);
    pDock->setWindowTitle(stTitle);
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    pDock->setAttribute(Qt::WA_DeleteOnClose, bDeleteOnClose);
    pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                       | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    setDockOptions(QMainWindow::AllowNestedDocks);
    addDockWidget(area, pDock);
    pDock->adjustSize();
    return pDock;
}

QDockWidget *MainWindow::createRxView(const QString &stModeName, bool bDeleteOnClose, QObject *)
{
    const QString stMode = stModeName.isEmpty() ? m_stCurrentModeName : stModeName;
    auto *pView = new CRxView(this, stMode);
    pView->adjustSize();
    auto *pDock = new CRxViewDock(this);
    pDock->setObjectName(QStringLiteral("RxViewDock"));
    pDock->setWindowTitle(tr("RX"));
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    pDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                       | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetVerticalTitleBar);
    pDock->setWidget(pView);
    pDock->setAttribute(Qt::WA_DeleteOnClose, bDeleteOnClose);
    addDockWidget(Qt::TopDockWidgetArea, pDock);
    return pDock;
}

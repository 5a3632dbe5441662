#pragma once

// What the contest tests, the contest demo and the contest bench share: an
// engine set up for a fixture module, the module item the host document
// shows, and a main window's part that builds the contest docks as the
// window does (a floating dock around the result frame).

#include "contest/contestmode.h"
#include "contest/dlgconteststat.h"
#include "tests/common/fakemainservices.h"

#include <QDockWidget>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>

#include <memory>

namespace kovatest {

// An engine of that kind for the module file of the contests folder.
inline std::unique_ptr<CContestMode> makeContestEngine(const QString &stModule, const QString &stVersion, int iKind,
                                                       const QString &stName = QStringLiteral("Test Cup"))
{
    auto pEngine = std::make_unique<CContestMode>();
    SContestSettings settings;
    settings.setContestVerion(stVersion);
    settings.setFileName(stModule);
    pEngine->setDefinition(settings);
    pEngine->setModuleFile(stModule);
    pEngine->setContestName(stName);
    pEngine->setKind(iKind);
    return pEngine;
}

// The module's root item that the host's loader holds, or null.
inline QQuickItem *contestModuleItem(const CContestMode &engine)
{
    QQuickItem *pRoot = engine.view() ? engine.view()->rootObject() : nullptr;
    if (!pRoot)
        return nullptr;
    for (QQuickItem *p : pRoot->findChildren<QQuickItem *>()) {
        if (p->property("tabViewState").isValid())
            return p->property("item").value<QQuickItem *>();
    }
    return nullptr;
}

class ContestDockServices : public FakeMainServices
{
public:
    QObject *createContestStatDock(QQuickView *pView, bool bMainContest, const QString &stTitle) override
    {
        auto *pFrame = new CDlgContestStat(&window, pView);
        auto *pDock = new QDockWidget(stTitle, &window);
        pDock->setObjectName(QStringLiteral("dockContestStat"));
        pDock->setWidget(pFrame);
        pDock->setAttribute(Qt::WA_DeleteOnClose, bMainContest);
        window.addDockWidget(Qt::TopDockWidgetArea, pDock);
        pDock->setFloating(true);
        docks << pDock;
        return pFrame;
    }

    QMainWindow window;
    QList<QPointer<QDockWidget>> docks;
};

} // namespace kovatest

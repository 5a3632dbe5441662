// The main window with a contest module running in its floating contest
// dock (the 3.00 fixture, asked once through an exchange record so that it
// shows an answer), for a look at the dock (scripts/screenshot-contest).
// Not a test; run it in a temporary home.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/qmlexchange.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    {
        Settings settings;
        settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    }
    CDBQuorvel::instance()->open();
    QDir().mkpath(contestsDir());
    QFile::copy(testdirs::testData("/contest/v3.qml"), contestsDir() + QStringLiteral("/v3.qml"));
    MainWindow window;
    window.resize(1200, 700);
    window.show();

    CContestMode engine(&window);
    SContestSettings settings;
    settings.setContestVerion(QStringLiteral("3.00"));
    engine.setDefinition(settings);
    engine.setModuleFile(QStringLiteral("v3.qml"));
    engine.setContestName(QStringLiteral("Fixture Cup"));
    engine.setKind(1);
    engine.startContest();
    if (auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("dockContestStat"))) {
        pDock->resize(520, 320);
        pDock->move(window.geometry().topLeft() + QPoint(300, 200));
    }
    QTimer::singleShot(1000, &engine, [&engine] {
        QObject *pRoot = engine.view() ? engine.view()->rootObject() : nullptr;
        if (QObject *pAnswerer = findMethodObject(pRoot, "cmdVariant(QVariant)")) {
            const CQMLExchange request(CQMLExchange::SET_BAND, QStringLiteral("20m"));
            QVariant answer;
            QMetaObject::invokeMethod(pAnswerer, "cmdVariant", Q_RETURN_ARG(QVariant, answer),
                                      Q_ARG(QVariant, request.varData()));
        }
    });
    return app.exec();
}

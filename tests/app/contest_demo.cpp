// The main window with a contest module running in its floating contest
// dock (the 3.00 fixture, asked once through an exchange record so that it
// shows an answer), for a look at the dock (scripts/screenshot-contest).
// With the argument "recording": the recording fixture as a 2.5 module after
// the contest start replayed three logged QSOs into it.
// Not a test; run it in a temporary home.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/qmlexchange.h"
#include "logbook/cdbquorvel.h"
#include "logbook/qsodata.h"
#include "platform/folders.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDateTime>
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
    QFile::copy(testdirs::testData("/contest/recording.qml"), contestsDir() + QStringLiteral("/recording.qml"));
    const bool bRecording = app.arguments().contains(QStringLiteral("recording"));
    if (bRecording) {
        for (int i = 0; i < 3; ++i) {
            QsoData qso;
            qso.stCall = QStringLiteral("DL%1ABC").arg(i + 1);
            qso.stMode = QStringLiteral("CW");
            qso.stBand = QStringLiteral("20m");
            qso.uiFqRx = qso.uiFqTx = 14020000;
            qso.setStartTime(QDateTime(QDate(2024, 1, 1), QTime(0, i), Qt::UTC));
            qso.setEndTime(QDateTime(QDate(2024, 1, 1), QTime(0, i, 30), Qt::UTC));
            CDBQuorvel::instance()->addQso(&qso);
        }
    }
    MainWindow window;
    window.resize(1200, 700);
    window.show();

    CContestMode engine(&window);
    SContestSettings settings;
    settings.setContestVerion(bRecording ? QStringLiteral("2.5") : QStringLiteral("3.00"));
    engine.setDefinition(settings);
    engine.setModuleFile(bRecording ? QStringLiteral("recording.qml") : QStringLiteral("v3.qml"));
    engine.setStartDate(QStringLiteral("2024-01-01 00:00:00"));
    engine.setEndDate(QStringLiteral("2024-01-02 00:00:00"));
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

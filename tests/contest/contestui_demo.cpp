// The contest windows of the contest folder for a look
// (scripts/screenshot-contest): with "cabrillo" the Cabrillo header dialog
// over a filled-in contest definition; with "extraview" a running module
// (the extra-view fixture) in its floating dock that opened the 3.00
// fixture beside itself as an extra view of 360 x 240.
// Not a test; run it in a temporary home.

#include "config/settings.h"
#include "contest/cabrillodlg.h"
#include "contest/contestqmltypes.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "tests/common/contestfixture.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

int main(int argc, char *argv[])
{
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    {
        Settings settings;
        settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    }
    CDBQuorvel::instance()->open();
    if (app.arguments().contains(QStringLiteral("cabrillo"))) {
        SContestSettings contest;
        contest.setYourCall(QStringLiteral("DL0KOV"));
        contest.setMyName(QStringLiteral("Jan Novak"));
        contest.setMyLocator(QStringLiteral("JO62QM"));
        contest.setTransiverPower(QStringLiteral("LOW"));
        CabrilloDlg dlg(contest);
        dlg.show();
        return app.exec();
    }
    registerContestQmlTypes();
    QDir().mkpath(contestsDir());
    for (const char *sz : {"/extraview.qml", "/v3.qml"})
        QFile::copy(testdirs::testData("/contest") + QLatin1String(sz), contestsDir() + QLatin1String(sz));
    kovatest::ContestDockServices services;
    services.window.resize(900, 600);
    services.window.show();
    std::unique_ptr<CContestMode> pMain = kovatest::makeContestEngine(
        QStringLiteral("extraview.qml"), QStringLiteral("3.00"), 1, QStringLiteral("Opener"));
    services.m_pContestMode = pMain.get();
    pMain->startContest();
    QTimer::singleShot(800, &app, [&] {
        if (QQuickItem *pModule = kovatest::contestModuleItem(*pMain)) {
            QVariant ok;
            QMetaObject::invokeMethod(pModule, "openExtra", Q_RETURN_ARG(QVariant, ok),
                                      Q_ARG(QVariant, QStringLiteral("v3.qml")), Q_ARG(QVariant, 360),
                                      Q_ARG(QVariant, 240));
        }
        for (int i = 0; i < services.docks.size(); ++i)
            if (services.docks.at(i))
                services.docks.at(i)->move(services.window.geometry().topLeft() + QPoint(60 + 420 * i, 80));
    });
    const int iResult = app.exec();
    services.m_pContestMode = nullptr;
    return iResult;
}

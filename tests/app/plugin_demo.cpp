// The main window with a user QML plug-in started into its floating dock
// and told a call sign, or, with the argument "page", the configuration
// dialog on its plug-in table, for a look at both
// (scripts/screenshot-plugins). Not a test; run it in a temporary home.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "config/dlgquorvelconfig.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QTimer>

namespace {

// QFile does not create missing folders, so the path is made first. A file that cannot be opened
// is left out without a message.
void writeFile(const QString &stPath, const QByteArray &ba)
{
    QDir().mkpath(QFileInfo(stPath).absolutePath());
    QFile f(stPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(ba);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    {
        Settings settings;
        settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
        settings.setValue(QStringLiteral("Personal data/locator"), QStringLiteral("JO62QM"));
    }
    CDBQuorvel::instance()->open();
    const QString stRotor = userPluginDir() + QStringLiteral("/rotor/rotor.qml");
    // The needle is 4 by 56 at (58, 4) and turns about its own point (2, 56), which is (60, 60),
    // the centre of the 120 wide dial, so az 90 points right. Params is not declared in the QML
    // and has to come from the host's context.
    writeFile(stRotor, "// Plugin for Kova4\n//Name:Rotor view\nimport QtQuick 2.5\n"
                       "Rectangle {\n  width: 300; height: 180; color: '#1d2b3a'\n"
                       "  property string call: '-'\n  property real az: 0\n"
                       "  function runCmd(text) {\n    var m = JSON.parse(text)\n"
                       "    if (m.type === 'call') { call = m.call; az = m.az }\n    return true\n  }\n"
                       "  Rectangle { id: dial; width: 120; height: 120; radius: 60; x: 20; y: 30\n"
                       "    color: '#2f4f6f'; border.color: '#c6e1fa'; border.width: 2\n"
                       "    Rectangle { width: 4; height: 56; color: '#ffb040'; x: 58; y: 4\n"
                       "      transform: Rotation { origin.x: 2; origin.y: 56; angle: az } } }\n"
                       "  Column { x: 160; y: 50; spacing: 8\n"
                       "    Text { color: 'white'; font.pixelSize: 18; text: 'Call: ' + call }\n"
                       "    Text { color: 'white'; font.pixelSize: 18; text: 'Az: ' + az.toFixed(1) + '\\u00b0' }\n"
                       "    Text { color: '#c6e1fa'; text: 'Params: ' + Params } }\n}\n");
    // A second plug-in two folders down, where the first lies one folder down. It is only put on
    // disk, not registered here.
    writeFile(userPluginDir() + QStringLiteral("/tools/deep/clock.qml"),
              "// Plugin for Kova4\n//Name:Clock\nimport QtQuick 2.5\nItem {}\n");
    MainWindow window;
    window.resize(1200, 700);
    window.show();

    SPluginRecord record;
    record.stPathFileName = stRotor;
    // The path has to be set before the check. The alias, parameters and autorun flag follow it,
    // so the check cannot overwrite them.
    globalSettings->checkPluginFile(record);
    record.stAliasName = QStringLiteral("ROT");
    record.stParams = QStringLiteral("COM3 4800");
    record.bAutoRun = true;
    globalSettings->updatePlugin(record);

    if (app.arguments().contains(QStringLiteral("page"))) {
        // The dialog is shown without a loop of its own; app.exec() below serves it and the main
        // window together. This branch returns before the plug-in is started.
        auto *pDlg = new CDlgQuorvelConfig(&window, 0);
        pDlg->show();
        pDlg->findChild<QListWidget *>(QStringLiteral("listPages"))
            ->setCurrentRow(CDlgQuorvelConfig::PluginSettingsPage);
        return app.exec();
    }
    globalSettings->startPlugin(record);
    // The dock is found by its object name, so the spelling here must match the one it was given.
    // Without a match the picture is taken with the dock where it stands.
    if (auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("pluging_window"))) {
        pDock->resize(340, 220);
        pDock->move(window.geometry().topLeft() + QPoint(350, 200));
    }
    // The call is sent from the running event loop, half a second after it starts. With the window
    // as context, the timer does nothing once the window is gone.
    QTimer::singleShot(500, &window, [] {
        emit CManagerSlotSignal::instance()->signalLogBarCallChanged(nullptr, QStringLiteral("JA1XYZ"));
    });
    return app.exec();
}

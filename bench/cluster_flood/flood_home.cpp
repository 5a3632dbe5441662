// Writes what bench/cluster_flood/run.py starts the program from: a user
// data folder where nothing but the operator's call and locator and the
// cluster settings are set, as the settings dialog stores them: one telnet
// cluster, the bench's node on 127.0.0.1, switched on, logged in with the
// operator's call, and the table's refresh countdown. Everything else is a
// first start. Run it with the program's environment (XDG folders): the
// user data folder is found the way the program finds it.
//
//   flood_home PORT [REFRESH_SECONDS]
#include "cluster/clustersettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: flood_home PORT [REFRESH_SECONDS]\n");
        return 2;
    }
    const int iPort = QString::fromLocal8Bit(argv[1]).toInt();
    const int iRefresh = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 60;
    const QString stDir = userDataDir();
    if (!QDir().mkpath(stDir))
        return 1;
    {
        QSettings ini(stDir + QStringLiteral("/Kova4.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
        ini.setValue(QStringLiteral("Personal data/stLocator"), QStringLiteral("JO62QM"));
        ini.setValue(QStringLiteral("Panels/DxClusterSettingsDlg/refreshDelay"), iRefresh);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return 1;
    }
    ScriptedUserPrompt prompt;
    CDBQuorvel db;
    if (!db.openFile(stDir + QStringLiteral("/quorvel.db3")))
        return 1;
    SDxClusterSettings settings;
    settings.telnetServers.insert(QStringLiteral("bench node"), {QStringLiteral("127.0.0.1"), iPort});
    settings.stTelnetServer = QStringLiteral("bench node");
    settings.stTelnetUser = QStringLiteral("DL1TST");
    settings.bTelnetEnable = true;
    settings.bKeepStoredPassword = true; // no password: the secret store is left alone
    if (!settings.writeTable(db))
        return 1;
    std::printf("%s\n", qPrintable(stDir));
    return 0;
}

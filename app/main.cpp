#include "app/mainwindow.h"
#include "app/settings.h"
#include "modehost/folders.h"
#include "platform/qtuserprompt.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Pelmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVA_VERSION));

    QtUserPrompt prompt;
    UserPrompt::setInstance(&prompt);

    createUserFolders();
    setSettingsFile(userDataDir() + QStringLiteral("/Kova4.ini"));

    MainWindow::instance()->show();
    const int iResult = app.exec();
    MainWindow::destroyInstance();
    UserPrompt::setInstance(nullptr);
    return iResult;
}

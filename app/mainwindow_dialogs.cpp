// The main window's commands that open the shared small dialogs.

#include "app/mainwindow.h"

#include "app/widgets/importkova32dlg.h"
#include "app/widgets/settingsviewdlg.h"
#include "logbook/cdbquorvel.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QFileInfo>

void MainWindow::slotShowImport32Dialog()
{
    if (m_bFirstInstallation)
        importOlderEditionLogs();
    m_bFirstInstallation = false;
}

void MainWindow::importOlderEditionLogs()
{
    const QString stFolder = InstallRegistry::oldEditionUserData();
    if (stFolder.isEmpty())
        return;
    const QDir dir(stFolder);
    QStringList lstFiles;
    const QFileInfoList entries = dir.entryInfoList(QStringList {QStringLiteral("*.log")}, QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : entries)
        lstFiles.append(info.absoluteFilePath());
    if (lstFiles.isEmpty())
        return;
    CImportKova32Dlg dialog(lstFiles, this);
    // A title bar, but no close or help button: the prompt ends by its own buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setWindowModality(Qt::ApplicationModal);
    UserPrompt::instance()->runDialog(&dialog);
    // The QSO statistic bar reloads its short log here once it exists.
}

void MainWindow::slotQuorvelSettings()
{
    CSettingsViewDlg dialog(*CDBQuorvel::instance(), this);
    UserPrompt::instance()->runDialog(&dialog);
}

// The main window's commands: the configuration dialog and the first-run
// chain, the shared small dialogs, the fixed docks' toggles, the view menu,
// the end of the program, and the callbook's test look-up.

#include "app/mainwindow.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include "app/widgets/importkova32dlg.h"
#include "app/widgets/settingsviewdlg.h"
#include "config/configurationpage.h"
#include "config/dlgquorvelconfig.h"
#include "logbook/cdbquorvel.h"
#include "logviews/qsostatisticbar.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"
#include "qsoedit/dlgquerybuilder.h"
#include "services/searchcallbookdata.h"

#include <QCursor>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>

namespace {
// The fixed docks the toggles show and hide.
const char kDxClusterDock[] = "dockDxClusterDlg";
const char kEarthMapDock[] = "DockEarthView";
const char kQsoStatisticDock[] = "dockQsoStatisticBar";
} // namespace

bool MainWindow::runConfigDialog(int iStartPage)
{
    CDlgQuorvelConfig dialog(this, iStartPage);
    return UserPrompt::instance()->runDialog(&dialog);
}

void MainWindow::prepareConfigDialog(CDlgQuorvelConfig *pDialog)
{
    pDialog->setGeneralSettings(m_generalSettings);
    if (CConfigurationPage *pPage = pDialog->configurationPage())
        connectConfigurationPage(pPage);
    connect(pDialog, &CDlgQuorvelConfig::signalPersonalData, this, &MainWindow::slotPersonalData);
    connect(pDialog, &CDlgQuorvelConfig::signalSoundCardConfiguration, this, &MainWindow::slotSoundCardConfiguration);
    // Save hands the general settings over between the pages' saves.
    connect(pDialog, &CDlgQuorvelConfig::signalGeneralSettings, this,
            [this](const SGeneralSettings &settings) { setGeneralSettings(settings); });
    connect(pDialog, &QDialog::accepted, this, &MainWindow::configSaved);
}

void MainWindow::configSaved()
{
    // Every receive window takes the new colours, font limits and log switch.
    for (CRxView *pView : findChildren<CRxView *>())
        pView->applyTextStyles();
    if (pCallBookData)
        pCallBookData->reLoadSettings();
    // The active receive window shows itself as the active one again.
    if (g_pFocusedRxDock)
        g_pFocusedRxDock->onVisibilityChanged(true, false);
}

void MainWindow::connectConfigurationPage(CConfigurationPage *pPage)
{
    connect(pPage, &CConfigurationPage::signalResetLayout, this,
            QOverload<const QString &>::of(&MainWindow::onResetLayout));
    connect(pPage, &CConfigurationPage::signalUpdateCty, this, &MainWindow::updateCty);
    // The report builder lies above the page's library: the page is handed
    // the way to open it.
    pPage->setQueryBuilderOpener([](QWidget *pParent) {
        CDlgQueryBuilder dialog(CDBQuorvel::instance()->database(), pParent);
        UserPrompt::instance()->runDialog(&dialog);
    });
}

void MainWindow::slotShowConfigDialog()
{
    runConfigDialog(CDlgQuorvelConfig::AboutPage);
    focusLogBar();
}

void MainWindow::slotShowPersonalDataDialog()
{
    runConfigDialog(CDlgQuorvelConfig::PersonalDataPage);
    // Whatever the answer, a first installation offers the older edition's
    // logs next (queued: after this dialog has gone).
    if (m_bFirstInstallation)
        emit signalShowImport32Dialog();
}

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
    if (m_pQsoStatisticBar)
        m_pQsoStatisticBar->OnNewQSO(this, QsoData());
}

void MainWindow::slotQuorvelSettings()
{
    CSettingsViewDlg dialog(*CDBQuorvel::instance(), this);
    UserPrompt::instance()->runDialog(&dialog);
}

void MainWindow::toggleDock(const char *pszName)
{
    if (auto *pDock = findChild<QDockWidget *>(QLatin1String(pszName)))
        pDock->setVisible(pDock->isHidden());
}

void MainWindow::slotShowDXCluster()
{
    toggleDock(kDxClusterDock);
}

void MainWindow::slotShowEarhMap()
{
    toggleDock(kEarthMapDock);
}

void MainWindow::slotQSOStatistics()
{
    toggleDock(kQsoStatisticDock);
}

void MainWindow::slotView()
{
    // Not run modally: the menu deletes itself when it closes.
    QMenu *pMenu = createPopupMenu();
    if (!pMenu)
        return;
    pMenu->setObjectName(QStringLiteral("viewMenu"));
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->popup(QCursor::pos());
}

void MainWindow::slotOnExit(bool)
{
    if (UserPrompt::instance()->question(tr("Quit"), tr("Do you want close Kova?")))
        close();
}

QString MainWindow::lookupCallbook(const QString &stCall)
{
    if (!pCallBookData)
        return QStringLiteral("Callbook is not initialized");
    pCallBookData->reLoadSettings();
    pCallBookData->OnCallChanged(nullptr, stCall);
    return QString();
}

// Slots other parts connect to by name; they take no action.
void MainWindow::slotSoundCardConfiguration() {}
void MainWindow::slotCallBookSettings() {}
void MainWindow::slotQSLServiceSettings() {}
void MainWindow::showViewMenu() {}
void MainWindow::getTxChar(quint32 &) {}
void MainWindow::slotRxFqNotified(double) {}
void MainWindow::slotTxFqNotified(double) {}
void MainWindow::inTextChanged() {}
void MainWindow::OnCallChanged(QObject *, QString) {}
void MainWindow::slotTXEcho(bool) {}
void MainWindow::slotRunDebugAction() {}

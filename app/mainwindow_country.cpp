// The main window's country data refresh: the prefix files of the data
// folder read again, the mirror tables rebuilt when asked, the entity list
// kept complete and mirrored into the logbook when it changed; and the
// re-check of the logged QSOs' countries.

#include "app/mainwindow.h"

#include "app/widgets/progressdlg.h"
#include "country/countrymirror.h"
#include "country/defaultdata.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/folders.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMainWindowCountry, "kova.app.country")
} // namespace

void MainWindow::updateCty(bool bSkipInitCtyData)
{
    // The refresh processes events while it runs; a second request that
    // arrives meanwhile is not started inside the first.
    if (m_bCountryRefreshRunning) {
        qCInfo(lcMainWindowCountry) << "country data refresh already running";
        return;
    }
    m_bCountryRefreshRunning = true;

    auto *pDialog = new CProgressDlg(this);
    pDialog->updateActionInfo(tr("please wait ...."));
    pDialog->updateStatusInfo(tr("Reading .dat files"));
    if (!bSkipInitCtyData)
        pDialog->show();
    pDialog->setWindowModality(Qt::WindowModal);
    QCoreApplication::processEvents();

    // The shipped country files stand in for missing ones (existing files
    // are kept), so a window built before the entry point copied them still
    // resolves calls.
    const QString stData = dataDir();
    installDefaultDataFiles(stData);
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (pDb->database().isOpen()) {
        const MirrorResult result = runCountryDataSequence(*pDb, stData, pDialog, bSkipInitCtyData);
        qCInfo(lcMainWindowCountry) << "country data loaded; entity mirror"
                                    << (result == MirrorResult::Unchanged ? "unchanged"
                                        : result == MirrorResult::Rebuilt ? "rebuilt"
                                                                          : "failed");
    } else {
        // Without a logbook only the look-up tables can be filled.
        loadCountryDataFiles(stData);
        qCInfo(lcMainWindowCountry) << "country data loaded; no logbook for the mirror tables";
    }

    pDialog->hide();
    delete pDialog;
    m_bCountryRefreshRunning = false;
}

void MainWindow::initCty()
{
    updateCty(true);
}

bool MainWindow::makeDxCC()
{
    CLogDb log(this);
    log.runVerifyCallsTask();
    return false;
}

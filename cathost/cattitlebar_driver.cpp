// The CAT bar's driver binding: loading and releasing the CAT's driver
// library, the default modes it describes, the CAT mode the bar shows and
// announces, and the process-wide list of CATs in use.

#include "cathost/bandswidget.h"
#include "cathost/catdrivercatalogue.h"
#include "cathost/cathostlog.h"
#include "cathost/cattitlebar.h"
#include "cathost/dlgcattlist.h"
#include "contest/globalsettings.h"

#include <QLibrary>
#include <QThread>

namespace {

// How long the driver thread may take to end its event loop before the
// unload says so (and goes on waiting: it is never destroyed running).
constexpr unsigned long kThreadQuitMs = 1000;

} // namespace

QMap<QString, bool> CCatTitleBar::s_mapCatsInUse;

const QMap<QString, bool> &CCatTitleBar::catsInUse()
{
    return s_mapCatsInUse;
}

bool CCatTitleBar::isDriverLoaded() const
{
    return m_pLibrary && m_pLibrary->isLoaded();
}

void CCatTitleBar::loadCatDriver()
{
    unloadCatDriver();
    m_pDriverThread = new QThread;
    m_pDriverThread->setObjectName(QStringLiteral("CatDriver ") + m_stCatName);
    m_pLibrary = new QLibrary;
    m_pLibrary->moveToThread(m_pDriverThread);
    m_pDriverThread->start(QThread::HighestPriority);

    // Only a bare driver file of the driver folder names a library, and so
    // a settings file.
    CDlgCattList::getCatField(m_stCatName, m_stLibFile, 0);
    const QString stPath = CatDriverCatalogue::libraryPath(m_stLibFile);
    m_stLibBase = stPath.isEmpty() ? QString() : catLibraryBaseName(m_stLibFile);
    m_pLibrary->setFileName(stPath);
    // Until this library describes them, no default modes.
    m_defModes = SCatDefaultModes();
    slotCatError(CAT_STATE_OFF);
    if (stPath.isEmpty() || !m_pLibrary->load()) {
        if (!stPath.isEmpty())
            qCWarning(lcCatHost) << "driver library not loaded:" << m_pLibrary->errorString();
        slotCatError(CAT_STATE_OFF);
        return;
    }
    m_pfnShortName = reinterpret_cast<PFN_getShortName>(m_pLibrary->resolve(kCatExportShortName));
    m_pfnVersionInfo = reinterpret_cast<PFN_getVersionInfo>(m_pLibrary->resolve(kCatExportVersionInfo));
    m_pfnDescription = reinterpret_cast<PFN_getDescription>(m_pLibrary->resolve(kCatExportDescription));
    m_pfnConnect = reinterpret_cast<PFN_CatConnect>(m_pLibrary->resolve(kCatExportConnect));
    m_pfnDisconnect = reinterpret_cast<PFN_CatDisonnect>(m_pLibrary->resolve(kCatExportDisconnect));
    m_pfnSetup = reinterpret_cast<PFN_CatSetup>(m_pLibrary->resolve(kCatExportSetup));
    slotCatError(CAT_STATE_INIT);
    if (!m_pfnConnect)
        return;

    QString stName = m_stCatName;
    int iErr = 0;
    m_pfnConnect(&stName, this, &m_uHandle, &iErr);
    if (m_uuid.data1 == 0)
        m_uuid.data1 = m_uHandle;
    saveBarSettings();
    QString stListedName;
    CDlgCattList::getCatField(m_stCatName, stListedName, 1);
    loadSettings(commandsFile(), stListedName);
    s_mapCatsInUse[m_stCatName] = true;
    if (m_pfnDescription) {
        QStringList lines;
        m_pfnDescription(m_uHandle, &lines);
        catReadDefaultModes(lines, m_defModes);
    }
}

void CCatTitleBar::unloadCatDriver()
{
    if (m_pLibrary && m_pLibrary->isLoaded()) {
        if (m_pfnDisconnect)
            m_pfnDisconnect(m_uHandle);
        QString stFile;
        QString stListedName;
        CDlgCattList::getCatField(m_stCatName, stFile, 0);
        CDlgCattList::getCatField(m_stCatName, stListedName, 1);
        m_pLibrary->unload();
        // The driver has closed the instance; the commands go into the
        // settings file of the CAT's library as the list names it now.
        if (!CatDriverCatalogue::libraryPath(stFile).isEmpty())
            saveSettings(catLibraryBaseName(stFile) + QStringLiteral(".json"), stListedName);
    }
    m_pfnShortName = nullptr;
    m_pfnVersionInfo = nullptr;
    m_pfnDescription = nullptr;
    m_pfnConnect = nullptr;
    m_pfnDisconnect = nullptr;
    m_pfnSetup = nullptr;
    if (m_pDriverThread) {
        m_pDriverThread->quit();
        if (!m_pDriverThread->wait(kThreadQuitMs)) {
            qCWarning(lcCatHost) << "the driver thread of" << m_stCatName << "did not end in" << kThreadQuitMs
                                 << "ms; waiting on";
            m_pDriverThread->wait();
        }
    }
    // The thread has ended, so its library object takes no events any more.
    delete m_pLibrary;
    m_pLibrary = nullptr;
    delete m_pDriverThread;
    m_pDriverThread = nullptr;
    if (!m_pSpectrum)
        s_mapCatsInUse[m_stCatName] = false;
}

void CCatTitleBar::applyCatMode()
{
    refreshModeButtons();
}

void CCatTitleBar::applyDefaultMode()
{
    // A spectrum's bar drives no radio.
    if (m_pSpectrum || !globalSettings)
        return;
    const int iCode = catModeForOperatingMode(globalSettings->currentMode(), m_defModes, m_pBands != nullptr,
                                              m_pBands ? m_pBands->currentVfoFq() : 0.0);
    if (iCode >= 0)
        setCatModeAndApply(iCode);
}

void CCatTitleBar::slotModeChanged(uint uiMode, const QString &stName)
{
    setCatModeAndApply(int(uiMode));
    emit signalCatModeChaged(uiMode, stName);
}

void CCatTitleBar::slotGlobalModeChanged()
{
    applyDefaultMode();
}

void CCatTitleBar::slotCatBarBandChanged(QObject *, double)
{
    applyDefaultMode();
}

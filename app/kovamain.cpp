#include "app/kovamain.h"

#include "country/countrymirror.h"
#include "country/defaultdata.h"

#include "app/appstyle.h"
#include "app/instancelock.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "cluster/workedpreload.h"
#include "config/settings.h"
#include "contest/contestsettings.h"
#include "logbook/cdbquorvel.h"
#include "modehost/kovaudio.h"
#include "modehost/moderegistry.h"
#include "modehost/soundlibrarylog.h"
#include "platform/folders.h"
#include "platform/openglwarmup.h"
#include "platform/qtuserprompt.h"
#include "platform/screenfit.h"

#include <QApplication>
#include <QDir>
#include <QException>
#include <QFont>
#include <QLocale>
#include <QPixmap>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QTranslator>

// Outside any namespace: the resource initialiser is a global function.
static void initResources()
{
    Q_INIT_RESOURCE(app);
}

int loadTranslators(QTranslator &qtTranslator, QTranslator &programTranslator, const QString &stLanguage,
                    const QString &stFolder)
{
    int n = 0;
    if (qtTranslator.load(QStringLiteral("qt_") + stLanguage, stFolder))
        ++n;
    const QString stProgram = (QCoreApplication::applicationName() + QLatin1Char('_') + stLanguage).toLower();
    if (programTranslator.load(stProgram, stFolder))
        ++n;
    return n;
}

namespace {
// How long the end of a run waits for a log that another program holds
// before it keeps the QSOs that still wait in a file.
constexpr int kEndLockWaitMs = 10000;

// The platform's sound device lists, with a phase line when the worker has
// read them.
CKovAudio::Lists timedDeviceLists()
{
    CKovAudio::Lists lists = CKovAudio::platformLists();
    logStartupPhase("sound device lists read (worker)");
    return lists;
}
} // namespace

int kovaMain(int argc, char *argv[], const SKovaRunHooks &hooks)
{
    int iResult = 0;
    bool bLoopReturned = false;
    QtMessageHandler previousHandler = nullptr;
    bool bHandlerInstalled = false;
    try {
        CDBQuorvel::configureSqlite();
        initResources();
        // No widget of the program draws through OpenGL inside a window of
        // widgets (the OpenGL views are native windows of their own), so the
        // windows are plain raster ones: the first of them, the splash, no
        // longer waits for the display's OpenGL driver to load.
        QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
        QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QApplication app(argc, argv);
        // Every window opens on its screen, whatever size it asks for.
        ScreenFit screenFit;
        app.installEventFilter(&screenFit);
        QtUserPrompt prompt;
        UserPrompt::setInstance(hooks.pPrompt ? hooks.pPrompt : &prompt);
        // Before anything is written into the user data folder (the debug
        // log, data files, the logbook, the settings): a second start on a
        // folder whose station runs is told so and ends, changing nothing.
        CInstanceLock instanceLock(userDataDir());
        switch (instanceLock.acquire()) {
        case CInstanceLock::Outcome::HeldByOther:
            qWarning("Kova4 is already running on this user data folder; this start ends");
            UserPrompt::instance()->critical(QStringLiteral("Kova4"), instanceLock.heldMessage());
            UserPrompt::setInstance(nullptr);
            return 1;
        case CInstanceLock::Outcome::Unavailable:
            qWarning("no instance lock: %s", qPrintable(instanceLock.errorText()));
            break;
        case CInstanceLock::Outcome::Taken:
            break;
        }
        // The logbook's check before writing reads the whole file: it runs
        // on a worker while the splash shows and the data files go in.
        CDBQuorvel *pDb = CDBQuorvel::instance();
        pDb->checkAhead(CDBQuorvel::defaultFile());
        logStartupPhase("application");
        // Before any device probe: the sound libraries' start-up chatter stays
        // off the terminal.
        routeSoundLibraryMessages();

        applyCommandLine(parseCommandLine(QCoreApplication::arguments()));
        g_stDebugLogFile = QStringLiteral("kova4-debug.log");
        applyTerminalRules(g_bDebugLog);
        if (g_bDebugLog) {
            previousHandler = startDebugLog();
            bHandlerInstalled = true;
        }
        logCommandLine();

        QCoreApplication::setOrganizationName(QStringLiteral("Pelmark"));
        QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("pelmark.example"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));

        QStringList lstPaths = QCoreApplication::libraryPaths();
        lstPaths << QDir(qtPathDir()).absolutePath();
        QCoreApplication::setLibraryPaths(lstPaths);
        // Once the plug-in folders are known: the sound device lists are read
        // on a worker while the splash shows, the logbook opens and the
        // window is built; the sound device registry takes them (waiting if
        // need be).
        CKovAudio::startRefresh(&timedDeviceLists);
        // The OpenGL driver loads on a worker meanwhile, once the sound
        // device lists are read: while it loads, the splash's first show
        // waited 40-60 ms and the lists came 20-50 ms later, which the
        // window's build then waited for. The world map's OpenGL probe waits
        // for it.
        startOpenGlDriverWarmUp(&CKovAudio::waitForListing);
        logStartupPhase("sound device lists started");

        QSplashScreen splash(QPixmap(QStringLiteral(":/res/splash.png")));
        splash.show();
        logStartupPhase("splash");

        setSettingsFile(userDataDir() + QLatin1Char('/') + QCoreApplication::applicationName()
                        + QStringLiteral(".ini"));

        // The logbook needs its folder; the main window creates the rest again.
        createUserFolders();
        // A first run must resolve calls and know its bands: the shipped
        // country files and base band plan go in when missing (existing files
        // are kept). The CAT list starts empty: without it each look-up of
        // the CAT panel warned that it could not open the file.
        installDefaultDataFiles(dataDir());
        // Parsed on a worker while the logbook opens; the window's country
        // data step takes the tables from it.
        startCountryDataPreload(dataDir());
        // So is the probe of the mode plug-ins.
        startModePluginScan();
        installDefaultFile(QStringLiteral("bands.dat"), userDataDir());
        installDefaultFile(QStringLiteral("CatList.json"), userDataDir());
        // A new contest takes a copy of one of the default macro sets.
        installDefaultContestMacroSets();
        // A contest must run offline on a fresh install: the shipped modules.
        installDefaultContestModules();
        logStartupPhase("folders and data files");
        pDb->open();
        logStartupPhase("logbook open");
        // Read on a worker while the window is built, from once the window's
        // start-up writes to the logbook are done (a write would wait for the
        // read's lock); the index waits for it wherever it is asked first.
        prepareWorkedIndexPreload(pDb->database().databaseName());

        // The forms name the Windows dialog font.
        QFont::insertSubstitution(QStringLiteral("MS Shell Dlg 2"), QStringLiteral("DejaVu Sans"));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
        QApplication::setPalette(kovaPalette());
        app.setStyleSheet(kovaStyleSheet());

        {
            // Destroyed in reverse order: the translators, the settings, then
            // the window, whose destructor is the ordered teardown.
            MainWindow window;
            logStartupPhase("main window built");

            Settings settings;
            const QString stLanguage = settings.value(QStringLiteral("language"), QLocale::system().name()).toString();

            QTranslator qtTranslator;
            QTranslator programTranslator;
            loadTranslators(qtTranslator, programTranslator, stLanguage, QDir(translationsDir()).absolutePath());
            QCoreApplication::installTranslator(&qtTranslator);
            QCoreApplication::installTranslator(&programTranslator);
            window.setTranslators(&qtTranslator, &programTranslator);

            logFirstFrame(&window);
            window.show();
            splash.finish(&window);
            logStartupPhase("main window shown");
            QTimer::singleShot(0, [] { logStartupPhase("event loop"); });

            if (hooks.onRunning)
                hooks.onRunning(&window);
            iResult = app.exec();
            bLoopReturned = true;
            // QSOs still waiting for the log's lock are stored now, or kept.
            pDb->storeWaitingSaves(kEndLockWaitMs);
            qInfo("Kova4 done!");
            window.setTranslators(nullptr, nullptr);
        }
        UserPrompt::setInstance(nullptr);
    } catch (const QException &) {
        if (!bLoopReturned)
            iResult = 0;
    }
    if (bHandlerInstalled)
        qInstallMessageHandler(previousHandler);
    return iResult;
}

#pragma once

// What the whole-QSO tests of the weak-signal modes share: a scratch user
// folder with the built plug-in alone in its plug-in folder, the station's
// call and locator, an empty logbook; and the mode bound in a receive
// window of the real main window, its engine on the test's clock.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbook/cdbquorvel.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "tests/common/modelibrary.h"
#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace modewindowtest {

inline QString logFile()
{
    return userDataDir() + QStringLiteral("/quorvel.db3");
}

// The peers the tests need (jt9 hears the transmit audio, sqlite3 reads the
// logbook); the scratch folders under scratch with pluginFile ("FT8.so")
// copied alone, so that its mode is the real one; the station DL1TST in
// JO62QM; the logbook open and empty.
inline void prepare(const QTemporaryDir &scratch, const QString &pluginFile)
{
    QVERIFY2(peer::available(QStringLiteral("sqlite3")), "sqlite3 is missing (scripts/install-deps)");
    QVERIFY2(peer::available(QStringLiteral("jt9")), "jt9 is missing (scripts/install-deps)");
    QVERIFY(scratch.isValid());
    const QString user = scratch.filePath(QStringLiteral("user"));
    const QString plugins = scratch.filePath(QStringLiteral("plugins"));
    QVERIFY(QDir().mkpath(user) && QDir().mkpath(plugins));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), user);
    resetFolderCache();
    QVERIFY(QFile::copy(testdirs::binDir("/plugins/") + pluginFile, plugins + QLatin1Char('/') + pluginFile));
    setSettingsFile(scratch.filePath(QStringLiteral("Kova4.ini")));
    Settings settings;
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    settings.setValue(QStringLiteral("Personal data/stLocator"), QStringLiteral("JO62QM"));
    settings.sync();
    QVERIFY(CDBQuorvel::instance()->open());
    QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DELETE FROM tbl_logQSO"));
}

// A mode bound in a receive window of window. Declared before the window,
// so that the plug-in's clock is put back after the window (and with it the
// mode) has gone.
struct BoundMode
{
    using SetClockFunc = void (*)(const FT8V2_Clock *);

    QLibrary library;
    SetClockFunc setClock = nullptr;
    CRxView *view = nullptr;
    CKovMode *mode = nullptr;

    ~BoundMode()
    {
        if (setClock)
            setClock(nullptr);
    }

    // Loads the plug-ins of scratch, installs clock into the bound
    // library's own copy of the engine, opens the receive window of name,
    // names its mode to the log bar and shows the window; transmit audio
    // at 12 kHz for jt9.
    void bind(MainWindow &window, const QTemporaryDir &scratch, const QString &name, const FT8V2_Clock *clock)
    {
        const QString plugins = scratch.filePath(QStringLiteral("plugins"));
        loadModePlugins(plugins);
        QVERIFY(modeRegistry().contains(name));
        library.setFileName(modePluginPath(modeRegistry().value(name)));
        QCOMPARE(QFileInfo(library.fileName()).canonicalPath(), QFileInfo(plugins).canonicalFilePath());
        setClock = reinterpret_cast<SetClockFunc>(library.resolve("SetEngineClock"));
        QVERIFY2(setClock, qPrintable(library.errorString()));
        setClock(clock);
        auto *dock = qobject_cast<CRxViewDock *>(window.createRxView(name, true, nullptr));
        QVERIFY(dock);
        dock->onVisibilityChanged(true, false);
        view = dock->findChild<CRxView *>(QStringLiteral("rxView"));
        QVERIFY(view);
        mode = view->mode();
        QVERIFY(mode);
        QCOMPARE(mode->objectName(), name);
        // The active receive dock names its mode through its spectrum
        // window's signalSetModeToLogBar, which nothing connects to the log
        // bar yet; the test names it as that connection would.
        window.logBar()->slotSetModeToLogBar(view->modeName(), QString());
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        mode->setTxSampleRate(12000.0);
    }
};

} // namespace modewindowtest

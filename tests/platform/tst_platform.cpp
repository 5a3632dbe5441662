/*
 * Checks where the program keeps its data and settings, and how the scripted prompt stands in for
 * a real one. The folder functions take their paths from the install registry file if it has a
 * value and from the XDG folders if not, and keep the result for the process. That is shared
 * state, so init() deletes the file and resets the cache before each test. The current settings
 * file is a global too, and a Settings object opens whichever file is set when it is made. The
 * tests read XDG_CONFIG_HOME and XDG_DATA_HOME, so both have to be set by whoever runs them.
 */
#include "config/settings.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TstPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Both steps are needed: without the file's removal the next test would read old values
        // from disk, and without the reset it would get the old folders from the cache.
        QFile::remove(InstallRegistry::filePath());
        resetFolderCache();
    }

    void registryFileLivesInXdgConfig()
    {
        const QString stConfig = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
        QVERIFY(!stConfig.isEmpty());
        QCOMPARE(InstallRegistry::filePath(), stConfig + QStringLiteral("/Pelmark/Kova4-install.ini"));
    }

    void userDataDefaultsToXdgData()
    {
        const QString stData = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        // No value is recorded at this point, because init() removed the file; this is the
        // fallback path.
        QCOMPARE(userDataDir(), stData + QStringLiteral("/Pelmark/Kova4"));
        QCOMPARE(dataDir(), stData + QStringLiteral("/Pelmark/Kova4/Data"));
        QCOMPARE(qtPathDir(), QCoreApplication::applicationDirPath());
        QVERIFY(InstallRegistry::oldEditionUserData().isEmpty());
        QVERIFY(!InstallRegistry::firstInstallation());
    }

    void registryValuesWinAndAreCached()
    {
        QTemporaryDir tmp;
        // The trailing slash is recorded on purpose; userDataDir() is expected to give the path
        // back without it.
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"),
                                  tmp.path() + QStringLiteral("/"));
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("QtPath"), QStringLiteral("/opt/qt"));
        InstallRegistry::setValue(QStringLiteral("Kova-3.2"), QStringLiteral("UserData"), QStringLiteral("/old/kova"));
        // Qt path first, then the root: both come from the record.
        QCOMPARE(qtPathDir(), QStringLiteral("/opt/qt"));
        QCOMPARE(userDataDir(), tmp.path()); // no trailing separator
        QCOMPARE(InstallRegistry::oldEditionUserData(), QStringLiteral("/old/kova"));

        // This changes the file but not the answer already given: the folder moves only after
        // resetFolderCache(), or in a new process.
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), QStringLiteral("/elsewhere"));
        QCOMPARE(userDataDir(), tmp.path()); // cached for the process
        resetFolderCache();
        QCOMPARE(userDataDir(), QStringLiteral("/elsewhere"));
    }

    void firstInstallationFlag()
    {
        InstallRegistry::setFirstInstallation(true);
        QVERIFY(InstallRegistry::firstInstallation());
        InstallRegistry::setFirstInstallation(false);
        QVERIFY(!InstallRegistry::firstInstallation());
    }

    void createUserFoldersMakesTheTree()
    {
        QTemporaryDir tmp;
        // The root itself does not exist yet, so createUserFolders() has to make it along with the
        // nested folders such as Contests/Macros.
        const QString stRoot = tmp.path() + QStringLiteral("/root");
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stRoot);
        createUserFolders();
        const char *expected[] = {
            "Macros",   "KovPlugins", "RxLog",           "AudioLog",         "JS", "translations", "Data", "CWT",
            "Contests", "ecards",     "Contests/Macros", "Contests/Cabrillo"};
        for (const char *st : expected)
            QVERIFY2(QDir(stRoot + QLatin1Char('/') + QLatin1String(st)).exists(), st);
        // These two belong to the program and not to the user: they stay beside the executable
        // although the user data root was moved.
        QCOMPARE(catDllDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/CatDLLs"));
        QCOMPARE(modePluginDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    }

    void settingsFileNames()
    {
        // A bare file name is placed in the local data folder, while an absolute path is taken as
        // it is.
        setSettingsFile(QStringLiteral("panels.ini"));
        QCOMPARE(g_stSettingsFile, localAppDataDir() + QStringLiteral("/panels.ini"));
        setSettingsFile(QStringLiteral("/tmp/x/Kova4.ini"));
        QCOMPARE(g_stSettingsFile, QStringLiteral("/tmp/x/Kova4.ini"));
    }

    void settingsDefaultsAndSwitchBack()
    {
        QTemporaryDir tmp;
        const QString stMain = tmp.filePath(QStringLiteral("Kova4.ini"));
        setSettingsFile(stMain);
        {
            // Each Settings lives in a block of its own, so it is gone before the file is looked
            // for on disk or another one is chosen.
            Settings s;
            s.beginGroup(QStringLiteral("Panels"));
            QCOMPARE(s.value(QStringLiteral("missing"), 42).toInt(), 42);
            s.endGroup();
        }
        QVERIFY(!QFile::exists(stMain)); // reading does not create the file

        // Switching back works by keeping the full path and setting it again; being absolute, it
        // comes through setSettingsFile() unchanged.
        const QString stRemembered = g_stSettingsFile;
        setSettingsFile(tmp.filePath(QStringLiteral("layout.ini")));
        {
            Settings s;
            s.setValue(QStringLiteral("Panels/geometry"), QStringLiteral("x"));
        }
        setSettingsFile(stRemembered);
        {
            Settings s;
            QCOMPARE(s.fileName(), stMain);
            // The geometry went to layout.ini, so finding it here would mean that the switch back
            // had not taken effect.
            QVERIFY(!s.contains(QStringLiteral("Panels/geometry")));
            s.setValue(QStringLiteral("language"), QStringLiteral("de"));
        }
        QVERIFY(QFile::exists(stMain));
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("layout.ini"))));
    }

    void scriptedPromptRecordsAndAnswers()
    {
        ScriptedUserPrompt prompt;
        // Making a ScriptedUserPrompt is enough to install it; nothing else in the test registers
        // it.
        QCOMPARE(UserPrompt::instance(), static_cast<UserPrompt *>(&prompt));
        // One answer for two questions: the first gets true, the second finds the queue empty and
        // gets false. Both are recorded, hence the count of 2.
        prompt.m_qAnswers.enqueue(true);
        QVERIFY(UserPrompt::instance()->question(QStringLiteral("t"), QStringLiteral("q1")));
        QVERIFY(!UserPrompt::instance()->question(QStringLiteral("t"), QStringLiteral("q2")));
        UserPrompt::instance()->critical(QStringLiteral("t"), QStringLiteral("boom"));
        QCOMPARE(prompt.count(QStringLiteral("question")), 2);
        QCOMPARE(prompt.count(QStringLiteral("critical")), 1);
        QCOMPARE(prompt.m_lEntries.last().stText, QStringLiteral("boom"));
    }

    void fileNamePromptCancelsUnlessAnswered()
    {
        // Without an installed prompt the logging prompt cancels.
        QVERIFY(
            UserPrompt::instance()->getFileName(QString(), QStringLiteral("/tmp"), QStringLiteral("*.adi")).isEmpty());

        ScriptedUserPrompt prompt;
        // The check above has to come before this prompt is made, since making it replaces the
        // logging one. With one file queued, the second request comes back empty, as if cancelled.
        prompt.m_qFiles.enqueue(QStringLiteral("/tmp/new.adi"));
        QCOMPARE(UserPrompt::instance()->getFileName(QStringLiteral("t"), QStringLiteral("/tmp"),
                                                     QStringLiteral("ADIF files (*.adi)")),
                 QStringLiteral("/tmp/new.adi"));
        QVERIFY(UserPrompt::instance()->getFileName(QString(), QString(), QString()).isEmpty());
        QCOMPARE(prompt.count(QStringLiteral("file")), 2);
        // For a file request the entry keeps the folder as its text and the filter in a field of
        // its own.
        QCOMPARE(prompt.m_lEntries.first().stText, QStringLiteral("/tmp"));
        QCOMPARE(prompt.m_lEntries.first().stFilter, QStringLiteral("ADIF files (*.adi)"));
    }
};

QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"

#pragma once

// What the main-window tests over the real logbook file share: a settings
// file in the test's folder with the operator's call, the logbook opened,
// the country data of cty.dat loaded, the sqlite3 tool as an independent
// reader, and per test function a scripted prompt, an emptied log and a
// cleared worked-calls index, with the whole test's messages checked after
// each function.
//
//     LogbookFixture m_log;
//     void initTestCase() { m_log.start(m_dir.path()); }  // then QVERIFY(!QTest::currentTestFailed())
//     void init() { m_log.init(); }
//     void cleanup() { m_log.cleanup(); }
//     void cleanupTestCase() { m_log.finish(); }

#include "cluster/workedindex.h"
#include "config/settings.h"
#include "country/dxccdatabase.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

#include <memory>

namespace logtest {

inline QString logFile()
{
    return userDataDir() + QStringLiteral("/quorvel.db3");
}

// One sqlite3 run on the logbook file; its output lines.
inline QStringList sqlite(const QString &stSql)
{
    return peer::sqliteRows(logFile(), stSql);
}

class LogbookFixture
{
public:
    // In initTestCase: the settings file "Kova4.ini" in stFolder, the
    // logbook and the country data. Fails the running test when sqlite3 is
    // missing or a file cannot be read.
    void start(const QString &stFolder)
    {
        QVERIFY2(peer::available(QStringLiteral("sqlite3")), "sqlite3 is missing (scripts/install-deps)");
        m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
        setSettingsFile(QDir(stFolder).filePath(QStringLiteral("Kova4.ini")));
        Settings settings;
        settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
        settings.sync();
        QVERIFY(CDBQuorvel::instance()->open());
        clearDxccTables();
        CDxccDatabase db;
        QVERIFY(db.loadCtyFile(testdirs::testData("/../../resources/data/cty.dat")));
    }
    void init()
    {
        m_pPrompt = std::make_unique<ScriptedUserPrompt>();
        // The sound device list finds no sound server in a test's home.
        m_pRecorder->allow(QStringLiteral("PulseAudioService"));
        QSqlQuery(QSqlDatabase::database()).exec(QStringLiteral("DELETE FROM tbl_logQSO"));
        CWorkedIndex::instance().clear();
    }
    void cleanup()
    {
        m_pPrompt.reset();
        m_pRecorder->check();
    }
    // In cleanupTestCase: the recorder ends with the test's last function.
    void finish() { m_pRecorder.reset(); }

    kovatest::MessageRecorder &recorder() { return *m_pRecorder; }
    ScriptedUserPrompt &prompt() { return *m_pPrompt; }

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
    std::unique_ptr<ScriptedUserPrompt> m_pPrompt;
};

} // namespace logtest

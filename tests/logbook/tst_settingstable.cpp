// The key/value settings table: group protocol, value encodings and the
// store lock.

#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"

#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Puts a raw row into tbl_settings, as another program or an older version
// might have written it.
void insertRaw(const QString &stSection, const QString &stKey, const QVariant &value)
{
    QSqlQuery q;
    QVERIFY(q.prepare(QStringLiteral("insert into tbl_settings (sectionName, propertyName, propertyvalue) "
                                     "values (:s, :k, :v)")));
    q.bindValue(QStringLiteral(":s"), stSection);
    q.bindValue(QStringLiteral(":k"), stKey);
    q.bindValue(QStringLiteral(":v"), value);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Returns the text of each matching row, duplicates included, by plain SQL that goes around the
// store's own read and write methods. With no order clause the row order isn't fixed. A failed
// query gives an empty list, and a NULL reads as empty text, so neither case stands out here.
QStringList storedValues(const QString &stSection, const QString &stKey)
{
    QStringList values;
    QSqlQuery q;
    q.prepare(QStringLiteral("select propertyvalue from tbl_settings where sectionName=:s and propertyName=:k"));
    q.bindValue(QStringLiteral(":s"), stSection);
    q.bindValue(QStringLiteral(":k"), stKey);
    q.exec();
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// Counts the rows of every section. A query that fails gives -1, which can't be mistaken for an
// empty table.
int settingsRowCount()
{
    QSqlQuery q(QStringLiteral("select count(*) from tbl_settings"));
    return q.next() ? q.value(0).toInt() : -1;
}

bool waitFor(QThread *pThread)
{
    // A generous bound only so that a lock that is never released fails the
    // test instead of hanging it; no speed is measured.
    return pThread->wait(60000);
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, apart from the special
// names: initTestCase and cleanupTestCase run once around the whole set, init and cleanup around
// each test and each data row, and a slot ending in _data fills the table for the slot it is named
// after. One open store is shared by all tests, so isolation rests on init and cleanup.
class TstSettingsTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void readRules_data();
    void readRules();
    void writeEncodings_data();
    void writeEncodings();
    void writingTwiceLeavesOneRow();
    void sectionsAreSeparate();
    void withoutGroupNothingIsReadOrWritten();
    void endGroupWithoutBeginDoesNothing();
    void emptySectionIsRefusedAndLeavesStoreFree();
    void nestedGroupIsRefused();
    void secondThreadWaitsForEndGroup();
    void groupBelongsToItsThread();
    void quotesAndSqlAreData();
    void failedDeleteFailsTheWrite();
    void failedInsertFailsTheWrite();
    void allSettingsQueryOrdersBySection();

private:
    // Holds the database file, so it has to outlive m_db. It is deleted by hand in
    // cleanupTestCase, after the store is gone.
    QTemporaryDir *m_pDir = nullptr;
    std::unique_ptr<ScriptedUserPrompt> m_prompt;
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstSettingsTable::initTestCase()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    m_prompt.reset(new ScriptedUserPrompt);
    m_db.reset(new CDBQuorvel);
    QVERIFY(m_db->openFile(m_pDir->filePath(QStringLiteral("quorvel.db3"))));
}

// Undoes initTestCase in reverse: the store goes first, while the prompt and the directory with
// its file still exist.
void TstSettingsTable::cleanupTestCase()
{
    m_db.reset();
    m_prompt.reset();
    delete m_pDir;
    m_pDir = nullptr;
}

// Every test runs in a transaction that is rolled back afterwards, so each
// starts from the same empty settings table (triggers included).
void TstSettingsTable::init()
{
    // Opened on the store's own connection, so whatever a test writes, through the store or by raw
    // SQL on that connection, is undone together in cleanup.
    QVERIFY(m_db->database().transaction());
    QCOMPARE(settingsRowCount(), 0);
}

void TstSettingsTable::cleanup()
{
    // A failed check returns from the test at once and may leave its group open. Closing it here
    // keeps the next test's beginGroup from being refused as nested. After a test that closed its
    // group, the call does nothing.
    m_db->endGroup();
    QVERIFY(m_db->database().rollback());
}

// Defaults and results are kept as text so that one table serves all three kinds; readRules
// converts them. Where a row is stored, the default mostly differs from the expected result, so a
// read that wrongly fell back to the default would show up.
void TstSettingsTable::readRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("stored"); // invalid: no row at all
    QTest::addColumn<QString>("def");
    QTest::addColumn<QString>("expected");

    const QVariant none;
    QTest::newRow("bool 1 over default false") << "bool" << QVariant("1") << "0"
                                               << "1";
    // Only the exact text 1 counts as true. Any other stored text is false, even against a default
    // of true: the default is for a missing row, not for odd content.
    QTest::newRow("bool true is not 1") << "bool" << QVariant("true") << "1"
                                        << "0";
    QTest::newRow("bool 0 over default true") << "bool" << QVariant("0") << "1"
                                              << "0";
    QTest::newRow("bool 01 is not 1") << "bool" << QVariant("01") << "1"
                                      << "0";
    QTest::newRow("bool empty over default true") << "bool" << QVariant("") << "1"
                                                  << "0";
    QTest::newRow("bool missing, default true") << "bool" << none << "1"
                                                << "1";
    QTest::newRow("bool missing, default false") << "bool" << none << "0"
                                                 << "0";
    QTest::newRow("int decimal") << "int" << QVariant("42") << "7"
                                 << "42";
    // The value is signed in spite of the method's name: -4095 has to come back as -4095.
    QTest::newRow("int negative") << "int" << QVariant("-4095") << "7"
                                  << "-4095";
    // Text that is present but doesn't convert gives 0, not the default 7. The same goes for
    // 4294967296, which is 2 to the power 32 and doesn't fit an int.
    QTest::newRow("int not a number") << "int" << QVariant("abc") << "7"
                                      << "0";
    QTest::newRow("int beyond 32 bits") << "int" << QVariant("4294967296") << "7"
                                        << "0";
    // Integers differ from the other kinds here: an empty stored text counts as missing and gives
    // 7, whereas a bool reads it as false and a string returns it as it is.
    QTest::newRow("int empty gives default") << "int" << QVariant("") << "7"
                                             << "7";
    QTest::newRow("int missing gives default") << "int" << none << "65535"
                                               << "65535";
    QTest::newRow("string stored") << "string" << QVariant("hello world") << "def"
                                   << "hello world";
    QTest::newRow("string stored empty") << "string" << QVariant("") << "def"
                                         << "";
    QTest::newRow("string missing") << "string" << none << "def"
                                    << "def";
}

void TstSettingsTable::readRules()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    QFETCH(QString, def);
    QFETCH(QString, expected);
    // An invalid variant stands for a missing row, so nothing is inserted and the read has to fall
    // back to the default.
    if (stored.isValid())
        insertRaw(QStringLiteral("S"), QStringLiteral("key"), stored);

    QVERIFY(m_db->beginGroup(QStringLiteral("S")));
    QString got;
    if (kind == QLatin1String("bool"))
        got = m_db->valueBool(QStringLiteral("key"), def == QLatin1String("1")) ? QStringLiteral("1")
                                                                                : QStringLiteral("0");
    else if (kind == QLatin1String("int"))
        got = QString::number(m_db->valueUInt(QStringLiteral("key"), def.toInt()));
    else
        got = m_db->value(QStringLiteral("key"), def);
    m_db->endGroup();
    QCOMPARE(got, expected);
}

void TstSettingsTable::writeEncodings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");
    QTest::newRow("bool true") << "bool"
                               << "1"
                               << "1";
    QTest::newRow("bool false") << "bool"
                                << "0"
                                << "0";
    QTest::newRow("int zero") << "int"
                              << "0"
                              << "0";
    QTest::newRow("int negative") << "int"
                                  << "-17"
                                  << "-17";
    QTest::newRow("int max") << "int"
                             << "2147483647"
                             << "2147483647";
    QTest::newRow("string") << "string"
                            << "a b;c"
                            << "a b;c";
    QTest::newRow("string empty") << "string"
                                  << ""
                                  << "";
}

// Writes a value, reads it back by the same kind, then looks at the raw row. The read passes a
// default unlike the input (the opposite bool, 99, or def), so a write that stored nothing can't
// pass by way of the default.
void TstSettingsTable::writeEncodings()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QVERIFY(m_db->beginGroup(QStringLiteral("Enc")));
    bool bOk = false;
    if (kind == QLatin1String("bool"))
        bOk = m_db->setValueBool(QStringLiteral("k"), input == QLatin1String("1"));
    else if (kind == QLatin1String("int"))
        bOk = m_db->setValueUInt(QStringLiteral("k"), input.toInt());
    else
        bOk = m_db->setValue(QStringLiteral("k"), input);
    QVERIFY(bOk);
    // Read back through the same kind.
    if (kind == QLatin1String("bool"))
        QCOMPARE(m_db->valueBool(QStringLiteral("k"), input != QLatin1String("1")), input == QLatin1String("1"));
    else if (kind == QLatin1String("int"))
        QCOMPARE(m_db->valueUInt(QStringLiteral("k"), 99), input.toInt());
    else
        QCOMPARE(m_db->value(QStringLiteral("k"), QStringLiteral("def")), input);
    m_db->endGroup();

    const QStringList rows = storedValues(QStringLiteral("Enc"), QStringLiteral("k"));
    // Comparing the whole list checks the text and also that there is exactly one row.
    QCOMPARE(rows, QStringList {stored});
    // Stored as text, never as NULL.
    QSqlQuery q(QStringLiteral("select count(*) from tbl_settings where propertyvalue is null"));
    // storedValues can't tell NULL from empty text, hence this separate count over the table.
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TstSettingsTable::writingTwiceLeavesOneRow()
{
    // Duplicates written by other means are all replaced by one write.
    insertRaw(QStringLiteral("Dlg"), QStringLiteral("geometry"), QStringLiteral("old1"));
    // The table accepts the same section and key twice, so a write can't rely on there being at
    // most one old row.
    insertRaw(QStringLiteral("Dlg"), QStringLiteral("geometry"), QStringLiteral("old2"));
    QVERIFY(m_db->beginGroup(QStringLiteral("Dlg")));
    QVERIFY(m_db->setValue(QStringLiteral("geometry"), QStringLiteral("first")));
    QVERIFY(m_db->setValue(QStringLiteral("geometry"), QStringLiteral("second")));
    QCOMPARE(m_db->value(QStringLiteral("geometry")), QStringLiteral("second"));
    m_db->endGroup();
    QCOMPARE(storedValues(QStringLiteral("Dlg"), QStringLiteral("geometry")), QStringList {QStringLiteral("second")});
}

void TstSettingsTable::sectionsAreSeparate()
{
    QVERIFY(m_db->beginGroup(QStringLiteral("A")));
    QVERIFY(m_db->setValue(QStringLiteral("k"), QStringLiteral("in A")));
    m_db->endGroup();
    QVERIFY(m_db->beginGroup(QStringLiteral("B")));
    // The key exists in A at this point, so getting the default shows that the lookup is bound to
    // the open section.
    QCOMPARE(m_db->value(QStringLiteral("k"), QStringLiteral("none")), QStringLiteral("none"));
    QVERIFY(m_db->setValue(QStringLiteral("k"), QStringLiteral("in B")));
    m_db->endGroup();
    QVERIFY(m_db->beginGroup(QStringLiteral("A")));
    QCOMPARE(m_db->value(QStringLiteral("k")), QStringLiteral("in A"));
    m_db->endGroup();
}

void TstSettingsTable::withoutGroupNothingIsReadOrWritten()
{
    // Gives the calls below a row for k. Had they read it, the text would convert to false and 0
    // by the rules in readRules_data, not to the defaults true and 3.
    insertRaw(QStringLiteral(""), QStringLiteral("k"), QStringLiteral("stored"));
    QCOMPARE(m_db->currentSection(), QString());
    QCOMPARE(m_db->value(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(m_db->valueBool(QStringLiteral("k"), true), true);
    QCOMPARE(m_db->valueUInt(QStringLiteral("k"), 3), 3);
    QString st = QStringLiteral("keep");
    QVERIFY(!m_db->readValue(QStringLiteral("k"), st));
    // A refused readValue leaves the caller's string as it was, so a preset value survives.
    QCOMPARE(st, QStringLiteral("keep"));

    const int before = settingsRowCount();
    QVERIFY(!m_db->setValue(QStringLiteral("k2"), QStringLiteral("v")));
    QVERIFY(!m_db->setValueBool(QStringLiteral("k2"), true));
    QVERIFY(!m_db->setValueUInt(QStringLiteral("k2"), 1));
    QVERIFY(!m_db->writeValue(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(settingsRowCount(), before);
    // The row count alone would miss an overwrite of k, since replacing a row keeps the number the
    // same. The content is checked as well.
    QCOMPARE(storedValues(QStringLiteral(""), QStringLiteral("k")), QStringList {QStringLiteral("stored")});
}

void TstSettingsTable::endGroupWithoutBeginDoesNothing()
{
    m_db->endGroup();
    m_db->endGroup();
    QCOMPARE(m_db->currentSection(), QString());
    QVERIFY(m_db->beginGroup(QStringLiteral("X")));
    QCOMPARE(m_db->currentSection(), QStringLiteral("X"));
    m_db->endGroup();
    // A surplus endGroup must be harmless, because cleanup calls it after every test, whether or
    // not a group is open.
    m_db->endGroup();
    QCOMPARE(m_db->currentSection(), QString());
}

void TstSettingsTable::emptySectionIsRefusedAndLeavesStoreFree()
{
    QVERIFY(!m_db->beginGroup(QString()));
    QVERIFY(!m_db->beginGroup(QStringLiteral("")));
    QCOMPARE(m_db->currentSection(), QString());
    QVERIFY(!m_db->setValue(QStringLiteral("k"), QStringLiteral("v"))); // no group was opened

    // If the refused call had kept the lock, this thread could never enter.
    std::atomic<bool> bEntered {false};
    CDBQuorvel *pDb = m_db.get();
    // The lambda only opens and closes a group. Qt ties an SQL connection to its thread, so keep
    // value reads and writes out of it.
    std::unique_ptr<QThread> t(QThread::create([pDb, &bEntered] {
        if (pDb->beginGroup(QStringLiteral("Other"))) {
            bEntered = true;
            pDb->endGroup();
        }
    }));
    t->start();
    QVERIFY(waitFor(t.get()));
    QVERIFY(bEntered);

    // And this thread still can, too.
    QVERIFY(m_db->beginGroup(QStringLiteral("Mine")));
    m_db->endGroup();
}

void TstSettingsTable::nestedGroupIsRefused()
{
    QVERIFY(m_db->beginGroup(QStringLiteral("Outer")));
    QVERIFY(!m_db->beginGroup(QStringLiteral("Inner"))); // must not block this thread
    QCOMPARE(m_db->currentSection(), QStringLiteral("Outer"));
    // The refused inner call must leave the outer group fully usable: this write has to land in
    // Outer, and one endGroup is enough to close it.
    QVERIFY(m_db->setValue(QStringLiteral("k"), QStringLiteral("v")));
    m_db->endGroup();
    QCOMPARE(m_db->currentSection(), QString());
    QCOMPARE(storedValues(QStringLiteral("Outer"), QStringLiteral("k")), QStringList {QStringLiteral("v")});
    QVERIFY(storedValues(QStringLiteral("Inner"), QStringLiteral("k")).isEmpty());
}

void TstSettingsTable::secondThreadWaitsForEndGroup()
{
    std::atomic<bool> bFirstEnded {false};
    std::atomic<bool> bEntered {false};
    std::atomic<bool> bSawFirstEnded {false};
    QSemaphore started;
    CDBQuorvel *pDb = m_db.get();

    QVERIFY(m_db->beginGroup(QStringLiteral("First")));
    std::unique_ptr<QThread> t(QThread::create([&] {
        // Signalled before beginGroup, which is expected to block. Signalled afterwards, the main
        // thread would wait in acquire while still holding the group, and neither could go on.
        started.release();
        if (pDb->beginGroup(QStringLiteral("Second"))) {
            bSawFirstEnded = bFirstEnded.load();
            bEntered = true;
            pDb->endGroup();
        }
    }));
    t->start();
    // Returns once the second thread is running. The loop after it allows up to 20 times 5 ms,
    // about 100 ms, and stops early if the thread gets in.
    started.acquire();
    // Give the second thread every chance to run into the lock.
    for (int i = 0; i < 20 && !bEntered; ++i)
        QThread::msleep(5);
    QVERIFY(!bEntered);
    // Set before endGroup on purpose. The other way round, the second thread could enter between
    // the two lines, see false and fail the test although the lock worked.
    bFirstEnded = true;
    m_db->endGroup();
    QVERIFY(waitFor(t.get()));
    QVERIFY(bEntered);
    QVERIFY(bSawFirstEnded);
}

void TstSettingsTable::groupBelongsToItsThread()
{
    QVERIFY(m_db->beginGroup(QStringLiteral("Gui")));
    // A plain string is enough, as it is read only after the thread has finished. The preset text
    // shows whether the lambda ran at all.
    QString stSeen = QStringLiteral("unset");
    CDBQuorvel *pDb = m_db.get();
    std::unique_ptr<QThread> t(QThread::create([pDb, &stSeen] {
        stSeen = pDb->currentSection();
        pDb->endGroup(); // not this thread's group: ignored
    }));
    t->start();
    QVERIFY(waitFor(t.get()));
    QCOMPARE(stSeen, QString());
    // The other thread's endGroup must not have closed this group.
    QCOMPARE(m_db->currentSection(), QStringLiteral("Gui"));
    m_db->endGroup();
}

void TstSettingsTable::quotesAndSqlAreData()
{
    const QString stSection = QStringLiteral("it's \"quoted\"; --");
    // Pasted into the SQL text, this key would close the condition and add one that is always
    // true. Bound as a parameter, it is only an odd name.
    const QString stKey = QStringLiteral("key') OR ('1'='1");
    const QString stValue = QStringLiteral("'); DROP TABLE tbl_settings; --");
    QVERIFY(m_db->beginGroup(stSection));
    QVERIFY(m_db->setValue(stKey, stValue));
    QCOMPARE(m_db->value(stKey), stValue);
    // The stored key merely begins with this text, so it must not match.
    QCOMPARE(m_db->value(QStringLiteral("key"), QStringLiteral("def")), QStringLiteral("def"));
    m_db->endGroup();
    QCOMPARE(storedValues(stSection, stKey), QStringList {stValue});
    // Also shows that the table still exists, since a failed count would give -1.
    QCOMPARE(settingsRowCount(), 1);
}

void TstSettingsTable::failedDeleteFailsTheWrite()
{
    // The trigger fires per deleted row, so there has to be an old row for it to block.
    insertRaw(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("old"));
    QSqlQuery q;
    // In SQLite, raise(abort) undoes only the failing statement and keeps the transaction open.
    // The old row and the transaction from init both survive.
    QVERIFY(q.exec(QStringLiteral("create trigger noDelete before delete on tbl_settings "
                                  "begin select raise(abort, 'locked'); end")));
    QVERIFY(m_db->beginGroup(QStringLiteral("S")));
    QVERIFY(!m_db->setValue(QStringLiteral("k"), QStringLiteral("new")));
    QCOMPARE(m_db->value(QStringLiteral("k")), QStringLiteral("old"));
    m_db->endGroup();
    // Had the write carried on after the failed delete, new would stand here as a second row.
    QCOMPARE(storedValues(QStringLiteral("S"), QStringLiteral("k")), QStringList {QStringLiteral("old")});
}

void TstSettingsTable::failedInsertFailsTheWrite()
{
    QSqlQuery q;
    // No row exists beforehand, so there is nothing to delete and the failure can come only from
    // the insert.
    QVERIFY(q.exec(QStringLiteral("create trigger noInsert before insert on tbl_settings "
                                  "begin select raise(abort, 'locked'); end")));
    QVERIFY(m_db->beginGroup(QStringLiteral("S")));
    QVERIFY(!m_db->setValue(QStringLiteral("k"), QStringLiteral("new")));
    QVERIFY(!m_db->setValueBool(QStringLiteral("b"), true));
    QCOMPARE(m_db->value(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
    m_db->endGroup();
}

void TstSettingsTable::allSettingsQueryOrdersBySection()
{
    // Written in an order that is not alphabetical, so insertion order can't pass for sorted
    // order.
    const QStringList sections {QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("mid")};
    for (const QString &st : sections) {
        QVERIFY(m_db->beginGroup(st));
        QVERIFY(m_db->setValue(QStringLiteral("k"), st));
        // Needed in each round, since the next beginGroup would otherwise be refused as nested.
        m_db->endGroup();
    }
    QSqlQuery all = m_db->allSettingsQuery(); // no group needed
    QStringList seen;
    while (all.next())
        seen << all.value(QStringLiteral("sectionName")).toString();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE(seen, (QStringList {QStringLiteral("alpha"), QStringLiteral("mid"), QStringLiteral("zeta")}));
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include has to stay
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstSettingsTable)
#include "tst_settingstable.moc"

// The scripting library as a host sees it: loaded by QLibrary, driven only
// through its six C exports, with scripts in a temporary "JS" folder.

#include "tests/common/testdirs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstdio>

namespace {

using InitFn = int (*)(int, char **, bool, void *);
using LoadFn = int (*)(const char *, void *);
using GetFn = int (*)(const char *, const char *, const char *, char *, int, void *);
using ExistsFn = bool (*)(const char *, void *);
using LastErrorFn = int (*)(char *, int, void *);
using CleanupFn = void (*)(void *);

} // namespace

// Every test talks to the library through the function pointers below and names an engine by the
// address of an int: &m_iHandleA or &m_iHandleB. Scripts are files in the JS folder of a temporary
// directory, results come back as text in a caller's buffer, and failures are read both from the
// return codes and from the log file in that directory.
class TstKovscript : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around each test function and
    // each data row. Every row therefore starts with a new folder, an empty log and two fresh
    // engines.
    void initTestCase();
    void init();
    void cleanup();

    void freshContextRefusesGet();
    void resultCodes_data();
    void resultCodes();
    void failedGetSticksUntilLoad_data();
    void failedGetSticksUntilLoad();
    void resultIsCutToBuffer();
    void lastErrorIsCutToBuffer();
    void textsCrossAsLatin1();
    void twoHandlesHaveSeparateEngines();
    void unknownHandle();
    void missingScriptLoadsEmpty();
    void existingApplicationIsUsed();
    void failedCallRunsProgramAgain();
    void errorLogEntriesFollowEachOther();
    void includes_data();
    void includes();
    void badInput_data();
    void badInput();
    void repeatedInitAndCleanup();

    void constructorParentsAndOwnership();
    void fileWritesLatin1();
    void inputDialogDefaults();
    void setPosition_data();
    void setPosition();
    void dialogClosedByWindowSignalsOnce();
    void qsoListStartsEmpty();
    void callingAnObjectMakesAnother_data();
    void callingAnObjectMakesAnother();
    void processRunsWithoutShell();
    void commandLineWords_data();
    void commandLineWords();
    void processWaitTimesOut();
    void webViewLoadsDataUrl();
    void debuggerStopsAtStatement();

private:
    void writeScript(const QString &stName, const QByteArray &text);
    // A null handle stands for engine A, here and in the helpers below.
    int loadScript(const QByteArray &text, void *pHandle = nullptr);
    int get(const char *pFunction, QByteArray *pOut = nullptr, int iMaxLen = 256, void *pHandle = nullptr,
            const char *pFirst = "", const char *pSecond = "");
    QString lastError(void *pHandle = nullptr);
    QByteArray errorLog() const;
    int logEntries() const;

    QLibrary m_library;
    InitFn m_init = nullptr;
    LoadFn m_load = nullptr;
    GetFn m_get = nullptr;
    ExistsFn m_exists = nullptr;
    LastErrorFn m_lastError = nullptr;
    CleanupFn m_cleanup = nullptr;
    // Replaced in init(), which deletes the folder of the test before. cleanup() has ended both
    // engines by then.
    std::unique_ptr<QTemporaryDir> m_pAppDir;
    // Only the addresses of these two matter; the tests do not read the numbers in them. They are
    // members so that the addresses stay the same for the whole run.
    int m_iHandleA = 0;
    int m_iHandleB = 0;
};

void TstKovscript::initTestCase()
{
    // No headless run may stop in the debugger's window.
    qputenv("KOVSCRIPT_NO_DEBUGGER", "1");
    m_library.setFileName(testdirs::binDir("/kovscript"));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_init = reinterpret_cast<InitFn>(m_library.resolve("init"));
    m_load = reinterpret_cast<LoadFn>(m_library.resolve("load"));
    m_get = reinterpret_cast<GetFn>(m_library.resolve("get"));
    m_exists = reinterpret_cast<ExistsFn>(m_library.resolve("exists"));
    m_lastError = reinterpret_cast<LastErrorFn>(m_library.resolve("last_error"));
    m_cleanup = reinterpret_cast<CleanupFn>(m_library.resolve("cleanup"));
    // All six exports are needed, and stopping here keeps the tests from calling a null pointer.
    QVERIFY(m_init && m_load && m_get && m_exists && m_lastError && m_cleanup);
}

// Sets up the folder before the engines: scripts belong in its JS subfolder, and the error log is
// expected directly in it.
void TstKovscript::init()
{
    m_pAppDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pAppDir->isValid());
    QVERIFY(QDir(m_pAppDir->path()).mkdir(QStringLiteral("JS")));
    qputenv("KOVSCRIPT_APP_DIR", m_pAppDir->path().toUtf8());
    // No arguments and no request for an application object, since main() has already made one.
    QCOMPARE(m_init(0, nullptr, false, &m_iHandleA), 0);
    QCOMPARE(m_init(0, nullptr, false, &m_iHandleB), 0);
}

// Runs after failed tests too. Some tests have already cleaned up a handle themselves; a second
// cleanup of the same handle is allowed, as unknownHandle() shows.
void TstKovscript::cleanup()
{
    m_cleanup(&m_iHandleA);
    m_cleanup(&m_iHandleB);
}

// Replaces a file of the same name. A failing check in here leaves only this helper: the test that
// called it carries on, though it is marked as failed.
void TstKovscript::writeScript(const QString &stName, const QByteArray &text)
{
    QFile file(m_pAppDir->path() + QStringLiteral("/JS/") + stName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), qint64(text.size()));
}

// The script is always called main.js, which is why the expected error texts begin with that name.
// Loading repeatedly with the same handle adds to the same engine.
int TstKovscript::loadScript(const QByteArray &text, void *pHandle)
{
    writeScript(QStringLiteral("main.js"), text);
    return m_load("main.js", pHandle ? pHandle : &m_iHandleA);
}

// Calls a script function with two text arguments and returns the library's code. The text is
// handed on only for code 0; after a failure pOut is emptied, so a result from an earlier call
// cannot be taken for a new one.
int TstKovscript::get(const char *pFunction, QByteArray *pOut, int iMaxLen, void *pHandle, const char *pFirst,
                      const char *pSecond)
{
    // At least 9 bytes, also for a zero or negative iMaxLen, which is passed on unchanged. The
    // filler is not zero, so the text ends only where the library has ended it.
    QByteArray buffer(qMax(iMaxLen, 1) + 8, '\x7f');
    const int iCode = m_get(pFunction, pFirst, pSecond, buffer.data(), iMaxLen, pHandle ? pHandle : &m_iHandleA);
    if (pOut)
        *pOut = iCode == 0 ? QByteArray(buffer.constData()) : QByteArray();
    return iCode;
}

// Only for a handle that init has set up: for an unknown one last_error leaves the buffer as it
// is, and this one starts without contents. The code is dropped; tests that need it call
// m_lastError directly.
QString TstKovscript::lastError(void *pHandle)
{
    char buffer[4096];
    m_lastError(buffer, int(sizeof buffer), pHandle ? pHandle : &m_iHandleA);
    return QString::fromLatin1(buffer);
}

QByteArray TstKovscript::errorLog() const
{
    // A log that was never created reads as an empty one, so isEmpty() also covers the case that
    // no file exists.
    QFile log(m_pAppDir->path() + QStringLiteral("/kovscript_error.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Entries by their time stamps (error texts may hold "> " themselves).
int TstKovscript::logEntries() const
{
    static const QRegularExpression stamp(QStringLiteral("\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d> "));
    // Counts time stamps, not lines, because the library writes its entries one after the other
    // without line breaks.
    int iCount = 0;
    for (auto it = stamp.globalMatch(QString::fromLatin1(errorLog())); it.hasNext(); it.next())
        ++iCount;
    return iCount;
}

// --- the host and its exports ---

void TstKovscript::freshContextRefusesGet()
{
    writeScript(QStringLiteral("main.js"), "function f() { return 1; }\n");
    // Before the first load a get is refused with -1. That is a state and not an error of the
    // script, so nothing is logged, and exists answers false although the file is already in the
    // folder.
    QCOMPARE(get("f"), -1);
    QVERIFY(!m_exists("f", &m_iHandleA));
    QVERIFY(!m_exists("nothingAtAll", &m_iHandleA));
    QCOMPARE(get("f"), -1);
    // last_error accepts a null buffer and then only reports the code.
    QCOMPARE(m_lastError(nullptr, 0, &m_iHandleA), -1);
    // Loading is what leaves the refused state; the same get then succeeds.
    QCOMPARE(m_load("main.js", &m_iHandleA), 0);
    QVERIFY(m_exists("f", &m_iHandleA));
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    QCOMPARE(out, QByteArray("1"));
    QVERIFY(errorLog().isEmpty());
}

// The codes met here: load gives 0, -3 when the script does not parse or throws, and -2 when its
// last value is an Error. get gives 0, -2 for a returned Error, -3 for a thrown one, -6 when the
// name is no function, and -1 after a failed load.
void TstKovscript::resultCodes_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<int>("loadCode");
    QTest::addColumn<int>("getCode");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("errorPattern");
    QTest::addColumn<int>("entries");

    QTest::newRow("number") << QByteArray("function f(a, b) { return 42; }") << QByteArray("f") << 0 << 0
                            << QByteArray("42") << QString() << 0;
    QTest::newRow("arguments in order") << QByteArray("function f(a, b) { return a + '|' + b; }") << QByteArray("f")
                                        << 0 << 0 << QByteArray("one|two") << QString() << 0;
    // A function without a return value is no failure: its result arrives as the word "undefined".
    QTest::newRow("undefined result") << QByteArray("function f() {}") << QByteArray("f") << 0 << 0
                                      << QByteArray("undefined") << QString() << 0;
    // The message names the line on which parsing failed, here the second one.
    QTest::newRow("syntax error") << QByteArray("var a = 1;\nfunction f( {\n") << QByteArray("f") << -3 << -1
                                  << QByteArray() << QStringLiteral("^main\\.js:2: SyntaxError") << 1;
    QTest::newRow("thrown at top level") << QByteArray("\n\nthrow new Error('top');") << QByteArray("f") << -3 << -1
                                         << QByteArray() << QStringLiteral("^main\\.js:3: Error: top$") << 1;
    // An Error that was never thrown carries no line number.
    QTest::newRow("returned Error") << QByteArray("function f() {\n  return new Error('soft');\n}") << QByteArray("f")
                                    << 0 << -2 << QByteArray() << QStringLiteral("^main\\.js:0: Error: soft$") << 1;
    QTest::newRow("thrown in call") << QByteArray("function f() {\n throw new TypeError('hard');\n}") << QByteArray("f")
                                    << 0 << -3 << QByteArray() << QStringLiteral("^main\\.js:2: TypeError: hard$") << 1;
    // The name exists but holds a number. What counts is whether it can be called, so the code is
    // the same as for a name that is not defined at all.
    QTest::newRow("unknown function") << QByteArray("var f = 3;") << QByteArray("f") << 0 << -6 << QByteArray()
                                      << QStringLiteral("^Try to call unknown function f$") << 1;
    QTest::newRow("undefined name") << QByteArray("") << QByteArray("nope") << 0 << -6 << QByteArray()
                                    << QStringLiteral("^Try to call unknown function nope$") << 1;
    QTest::newRow("Error returned at top level")
        << QByteArray("function f() { return 1; }\nnew Error('last value');") << QByteArray("f") << -2 << -1
        << QByteArray() << QStringLiteral("^main\\.js:0: Error: last value$") << 1;
}

void TstKovscript::resultCodes()
{
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, function);
    QFETCH(int, loadCode);
    QFETCH(int, getCode);
    QFETCH(QByteArray, result);
    QFETCH(QString, errorPattern);
    QFETCH(int, entries);

    QCOMPARE(loadScript(script), loadCode);
    QByteArray buffer(256, '\0');
    // Calls the library directly and not through get(), so that both arguments are filled and
    // their order shows in the "one|two" row.
    QCOMPARE(m_get(function.constData(), "one", "two", buffer.data(), buffer.size(), &m_iHandleA), getCode);
    if (getCode == 0)
        QCOMPARE(QByteArray(buffer.constData()), result);
    // Read after the get. In the rows whose load failed, the get returns -1 but leaves the load's
    // message in place and adds no second log entry, hence 1 in the last column.
    const QString stError = lastError();
    if (errorPattern.isEmpty())
        QVERIFY2(stError.isEmpty(), qPrintable(stError));
    else
        QVERIFY2(QRegularExpression(errorPattern).match(stError).hasMatch(), qPrintable(stError));
    QCOMPARE(logEntries(), entries);
}

void TstKovscript::failedGetSticksUntilLoad_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("maxLen");
    QTest::addColumn<int>("code");

    // A buffer length below 1 is refused with -5 before any result can be written, even though the
    // function itself is fine.
    QTest::newRow("maxLen 0") << QByteArray("function f() { return 1; }") << 0 << -5;
    QTest::newRow("maxLen negative") << QByteArray("function f() { return 1; }") << -4 << -5;
    // An Error that was never thrown carries no line number.
    QTest::newRow("returned Error") << QByteArray("function f() { return new Error('e'); }") << 16 << -2;
    QTest::newRow("thrown") << QByteArray("function f() { throw 'x'; }") << 16 << -3;
}

void TstKovscript::failedGetSticksUntilLoad()
{
    QFETCH(QByteArray, script);
    QFETCH(int, maxLen);
    QFETCH(int, code);
    // A second function that works is added to each script. It shows later that the refusal
    // belongs to the engine and not to the function that failed.
    QByteArray scriptWithGood = script + "\nfunction good() { return 'fine'; }\n";
    QCOMPARE(loadScript(scriptWithGood), 0);
    QCOMPARE(get("f", nullptr, maxLen), code);
    QCOMPARE(logEntries(), 1);
    // The code can be asked for repeatedly; reading it does not clear it.
    QCOMPARE(m_lastError(nullptr, 0, &m_iHandleA), code);
    // Every later get, valid or not, returns the same code without a call
    // and without logging again.
    QByteArray out;
    QCOMPARE(get("good", &out), code);
    QCOMPARE(get("nothing", &out), code);
    QCOMPARE(logEntries(), 1);
    // Only this code has a fixed message of its own; the other rows take their text from the
    // script.
    if (code == -5)
        QCOMPARE(lastError(), QStringLiteral("get():Invalid parameter: result == 0 || max_len <= 0"));
    // Loading the unchanged file is enough to clear the failure, after which the good function
    // gives its result.
    QCOMPARE(m_load("main.js", &m_iHandleA), 0);
    QCOMPARE(get("good", &out), 0);
    QCOMPARE(out, QByteArray("fine"));
}

void TstKovscript::resultIsCutToBuffer()
{
    QCOMPARE(loadScript("function f() { return 42; }\nfunction g() { return 'abcdef'; }"), 0);
    // The length includes the closing zero: 1 gives an empty text, 4 gives "abc", and 7 is the
    // first that holds all of "abcdef". A cut result still counts as success.
    for (int iMaxLen : {1, 2, 3, 4, 7, 8}) {
        QByteArray buffer(16, '\x7f');
        QCOMPARE(m_get("g", "", "", buffer.data(), iMaxLen, &m_iHandleA), 0);
        const QByteArray expected = QByteArray("abcdef").left(iMaxLen - 1);
        QCOMPARE(QByteArray(buffer.constData()), expected);
        // Nothing beyond the zero is touched.
        QCOMPARE(buffer.at(expected.size() + 1), '\x7f');
    }
    QByteArray out;
    // Numbers are cut like any other text: with room for one character, 42 arrives as "4" and the
    // code gives no hint of it.
    QCOMPARE(get("f", &out, 2), 0);
    QCOMPARE(out, QByteArray("4"));
    QCOMPARE(get("f", &out, 3), 0);
    QCOMPARE(out, QByteArray("42"));
}

void TstKovscript::lastErrorIsCutToBuffer()
{
    QCOMPARE(loadScript("function f() { return 1; }"), 0);
    QCOMPARE(get("unknownName"), -6);
    char buffer[16];
    std::memset(buffer, 0x7f, sizeof buffer);
    // Five bytes hold four characters and the zero: "Try " from "Try to call unknown function".
    // The byte after them stays untouched.
    QCOMPARE(m_lastError(buffer, 5, &m_iHandleA), -6);
    QCOMPARE(QByteArray(buffer), QByteArray("Try "));
    QCOMPARE(buffer[5], '\x7f');
    std::memset(buffer, 0x7f, sizeof buffer);
    // A length of 1 leaves room for the zero only.
    QCOMPARE(m_lastError(buffer, 1, &m_iHandleA), -6);
    QCOMPARE(buffer[0], '\0');
    QCOMPARE(buffer[1], '\x7f');
    // With length 0 or without a buffer nothing can be written, but the code is still returned.
    QCOMPARE(m_lastError(buffer, 0, &m_iHandleA), -6);
    QCOMPARE(m_lastError(nullptr, 100, &m_iHandleA), -6);
}

void TstKovscript::textsCrossAsLatin1()
{
    // The first character exists in Latin-1 and becomes the single byte 0xE9; the euro sign does
    // not and becomes a question mark.
    QCOMPARE(loadScript("function f() { return '\\u00e9'; }\n"
                        "function g() { return '\\u20ac'; }\n"
                        "function echo(a, b) { return a + b; }\n"),
             0);
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    QCOMPARE(out, QByteArray("\xE9"));
    QCOMPARE(get("g", &out), 0);
    QCOMPARE(out, QByteArray("?"));
    // Incoming texts are UTF-8.
    QCOMPARE(get("echo", &out, 256, nullptr, "\xC3\xA9", "\xE2\x82\xAC"), 0);
    // Two and three bytes went in, one came out for each character: the arguments are decoded from
    // UTF-8, joined in the script, and the result is written as Latin-1.
    QCOMPARE(out, QByteArray("\xE9?"));
}

void TstKovscript::twoHandlesHaveSeparateEngines()
{
    writeScript(QStringLiteral("a.js"), "function onlyA() { return 'A'; }");
    writeScript(QStringLiteral("b.js"), "function onlyB() { return 'B'; }");
    // Each handle loads its own file, and exists must then see only the functions of its own
    // engine.
    QCOMPARE(m_load("a.js", &m_iHandleA), 0);
    QCOMPARE(m_load("b.js", &m_iHandleB), 0);
    QVERIFY(m_exists("onlyA", &m_iHandleA));
    QVERIFY(!m_exists("onlyA", &m_iHandleB));
    QVERIFY(m_exists("onlyB", &m_iHandleB));
    QVERIFY(!m_exists("onlyB", &m_iHandleA));
    QByteArray out;
    // The name is known to engine B only. The failed call blocks engine A but has no effect on B,
    // whose call comes next.
    QCOMPARE(get("onlyB", &out, 16, &m_iHandleA), -6);
    QCOMPARE(get("onlyB", &out, 16, &m_iHandleB), 0);
    QCOMPARE(out, QByteArray("B"));
    // A second load in the same engine keeps the earlier definitions.
    QCOMPARE(m_load("b.js", &m_iHandleA), 0);
    QVERIFY(m_exists("onlyA", &m_iHandleA));
    QVERIFY(m_exists("onlyB", &m_iHandleA));
}

void TstKovscript::unknownHandle()
{
    // Its address was never given to init, so the library cannot know it as a handle.
    int iStranger = 0;
    // The text shows that calls with an unknown handle leave the caller's buffer alone.
    char buffer[8] = "keep";
    QCOMPARE(m_load("main.js", &iStranger), -7);
    QCOMPARE(m_get("f", "", "", buffer, int(sizeof buffer), &iStranger), -7);
    QCOMPARE(QByteArray(buffer), QByteArray("keep"));
    QVERIFY(!m_exists("f", &iStranger));
    QCOMPARE(m_lastError(buffer, int(sizeof buffer), &iStranger), -7);
    QCOMPARE(QByteArray(buffer), QByteArray("keep"));
    // Cleaning up an unknown or null handle must do nothing; cleanup() above relies on this.
    m_cleanup(&iStranger);
    m_cleanup(nullptr);
    // After cleanup a handle is unknown again.
    m_cleanup(&m_iHandleB);
    QCOMPARE(m_load("main.js", &m_iHandleB), -7);
    // There is no engine to blame, so the refused calls must not leave a log entry.
    QVERIFY(errorLog().isEmpty());
}

// A script that is not there loads as an empty program: success, nothing
// defined, nothing logged; an absolute name is taken as it stands.
void TstKovscript::missingScriptLoadsEmpty()
{
    writeScript(QStringLiteral("here.js"), "function f() { return 'here'; }");
    // Once a plain name looked up in the script folder, once an absolute path whose folder does
    // not exist either.
    for (const QByteArray &name : {QByteArray("absent.js"), (m_pAppDir->path() + "/JS/none/absent.js").toUtf8()}) {
        QCOMPARE(m_load(name.constData(), &m_iHandleA), 0);
        QVERIFY(!m_exists("f", &m_iHandleA));
        QCOMPARE(lastError(), QString());
        QVERIFY(errorLog().isEmpty());
    }
    // -6 and not -1: the empty program did load, it just defines no such function. This failed
    // call is the first thing to be logged.
    QCOMPARE(get("f"), -6);
    QCOMPARE(logEntries(), 1);
    const QByteArray absolute = (m_pAppDir->path() + "/JS/here.js").toUtf8();
    // The absolute path reaches the same folder directly, and this load also ends the refusal left
    // by the call above.
    QCOMPARE(m_load(absolute.constData(), &m_iHandleA), 0);
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    QCOMPARE(out, QByteArray("here"));
}

void TstKovscript::existingApplicationIsUsed()
{
    QCoreApplication *pApp = QCoreApplication::instance();
    char arg0[] = "host";
    char *argv[] = {arg0, nullptr};
    // init() has already set up this handle, and a second init on it is accepted. Asking for an
    // application object when there is one must leave the existing one in place.
    QCOMPARE(m_init(1, argv, true, &m_iHandleB), 0);
    QCOMPARE(QCoreApplication::instance(), pApp);
    // Making a dialog needs a working QApplication, so this shows that the host's own one serves
    // the scripts.
    QCOMPARE(loadScript("function f() { var d = new QDialog(); return d.modal; }", &m_iHandleB), 0);
    QByteArray out;
    QCOMPARE(get("f", &out, 16, &m_iHandleB), 0);
    QCOMPARE(out, QByteArray("false"));
    // cleanup must not delete an application object that the library did not make.
    m_cleanup(&m_iHandleB);
    QCOMPARE(QCoreApplication::instance(), pApp);
}

void TstKovscript::failedCallRunsProgramAgain()
{
    const QString stCount = m_pAppDir->path() + QStringLiteral("/count.txt");
    // The script leaves a trace each time its top level runs: it opens the file with 4 | 2 (append
    // and write-only) and adds one byte. The file size is thus the number of runs.
    const QByteArray script = "var f = new QFile();\n"
                              "f.setFileName('"
                              + stCount.toUtf8()
                              + "');\n"
                                "f.open(4 | 2);\n"
                                "f.write('x');\n"
                                "f.close();\n"
                                "function bad() { throw new Error('no'); }\n";
    QCOMPARE(loadScript(script), 0);
    QCOMPARE(QFileInfo(stCount).size(), qint64(1));
    // A function that throws makes the library run the whole program a second time, so top-level
    // side effects happen again and the size goes from 1 to 2.
    QCOMPARE(get("bad"), -3);
    QCOMPARE(QFileInfo(stCount).size(), qint64(2));
    // The refused get runs nothing.
    QCOMPARE(get("bad"), -3);
    QCOMPARE(QFileInfo(stCount).size(), qint64(2));
}

void TstKovscript::errorLogEntriesFollowEachOther()
{
    QCOMPARE(loadScript("function f() { return new Error('first'); }"), 0);
    QCOMPARE(get("f"), -2);
    // The new load is needed between the two failures, since otherwise the second get would only
    // repeat the first code and log nothing.
    QCOMPARE(loadScript("function f() { return 1; }"), 0);
    QCOMPARE(get("g"), -6);
    const QByteArray log = errorLog();
    // Entries have no line end, so a reader of the log has to look for the next time stamp, as
    // logEntries() does.
    QVERIFY2(!log.contains('\n'), log.constData());
    const QRegularExpression entries(
        QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d> main\\.js:0: Error: first"
                       "\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d> Try to call unknown function g$"));
    QVERIFY2(entries.match(QString::fromLatin1(log)).hasMatch(), log.constData());
}

void TstKovscript::includes_data()
{
    QTest::addColumn<QStringList>("files"); // name=text pairs; the first is loaded
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("errorPattern");

    // Three files deep, with blanks and tabs before the directives. An included file is expanded
    // in the place of its directive, so all functions end up in one program.
    QTest::newRow("nested, leading blanks go")
        << QStringList {QStringLiteral("main.js=   Qt.include(\"a.js\");\n  function f() { return g() + h(); }"),
                        QStringLiteral("a.js=\t\tQt.include(\"b.js\")\n   function g() { return 'g'; }"),
                        QStringLiteral("b.js=  function h() { return 'h'; }")}
        << 0 << QByteArray("f") << QByteArray("gh") << QString();
    // Without brackets and quotes, everything between "Qt.include" and the semicolon is the name,
    // here b.js.
    QTest::newRow("name without quotes, up to the semicolon")
        << QStringList {QStringLiteral("main.js=Qt.includeb.js; var ignored = 1;\nfunction f() { return h(); }"),
                        QStringLiteral("b.js=function h() { return 'bare'; }")}
        << 0 << QByteArray("f") << QByteArray("bare") << QString();
    // Like a missing main script, a missing include is no error: the rest of the file still runs.
    QTest::newRow("missing include expands to nothing")
        << QStringList {QStringLiteral("main.js=Qt.include(\"gone.js\");\nfunction f() { return 'ok'; }")} << 0
        << QByteArray("f") << QByteArray("ok") << QString();
    // Only a file that is still being expanded makes a cycle. The second include comes after the
    // first has ended, so the function is simply defined twice.
    QTest::newRow("same file twice is no cycle")
        << QStringList {QStringLiteral("main.js=Qt.include(\"b.js\");\nQt.include(\"b.js\");\n"
                                       "function f() { return h(); }"),
                        QStringLiteral("b.js=function h() { return 'twice'; }")}
        << 0 << QByteArray("f") << QByteArray("twice") << QString();
    // The message gives the file and line of the directive that closes the circle, then the whole
    // chain from the first file back to itself.
    QTest::newRow("includes itself") << QStringList {QStringLiteral("main.js=var a = 1;\nQt.include(\"main.js\");")}
                                     << -3 << QByteArray() << QByteArray()
                                     << QStringLiteral("^main\\.js: .*/JS/main\\.js:2: Include cycle at "
                                                       "\"Qt\\.include\\(\"main\\.js\"\\);\": .*/JS/main\\.js -> "
                                                       ".*/JS/main\\.js$");
    QTest::newRow("a -> b -> a") << QStringList {QStringLiteral("a.js=Qt.include(\"b.js\");"),
                                                 QStringLiteral("b.js=\n\nQt.include(\"a.js\");")}
                                 << -3 << QByteArray() << QByteArray()
                                 << QStringLiteral(
                                        "^a\\.js: .*/JS/b\\.js:3: Include cycle at \"Qt\\.include\\(\"a\\.js\"\\);\": "
                                        ".*/JS/a\\.js -> .*/JS/b\\.js -> .*/JS/a\\.js$");
    // The spelling differs but the path leads back to a.js, so the cycle check has to compare
    // resolved paths and not names.
    QTest::newRow("through another name of the same file")
        << QStringList {QStringLiteral("a.js=Qt.include(\"./sub/../a.js\");")} << -3 << QByteArray() << QByteArray()
        << QStringLiteral("Include cycle");
    QStringList deep;
    // Writes d0.js to d39.js, each including the next. d0 to d31 are 32 files and still allowed;
    // the directive in d31.js that asks for d32.js is the one refused.
    for (int i = 0; i < 40; ++i)
        deep << QStringLiteral("d%1.js=Qt.include(\"d%2.js\");").arg(i).arg(i + 1);
    QTest::newRow("chain deeper than 32") << deep << -3 << QByteArray() << QByteArray()
                                          << QStringLiteral("^d0\\.js: .*/JS/d31\\.js:1: Includes nested deeper "
                                                            "than 32 at \"Qt\\.include\\(\"d32\\.js\"\\);\": ");
}

void TstKovscript::includes()
{
    QFETCH(QStringList, files);
    QFETCH(int, code);
    QFETCH(QByteArray, function);
    QFETCH(QByteArray, result);
    QFETCH(QString, errorPattern);
    // The row that goes through "./sub/../a.js" needs this folder to exist for its path to resolve
    // on disk.
    QDir(m_pAppDir->path() + QStringLiteral("/JS")).mkdir(QStringLiteral("sub"));
    for (const QString &stFile : files) {
        // Splits at the first equals sign, so the script text may contain more of them.
        const int iEq = stFile.indexOf(QLatin1Char('='));
        writeScript(stFile.left(iEq), stFile.mid(iEq + 1).toUtf8());
    }
    const QByteArray first = files.first().left(files.first().indexOf(QLatin1Char('='))).toUtf8();
    QCOMPARE(m_load(first.constData(), &m_iHandleA), code);
    // Taken before the gets below, so this is the message of the load itself.
    const QString stError = lastError();
    if (code == 0) {
        QByteArray out;
        QCOMPARE(get(function.constData(), &out), 0);
        QCOMPARE(out, result);
        QVERIFY(errorLog().isEmpty());
    } else {
        QVERIFY2(QRegularExpression(errorPattern).match(stError).hasMatch(), qPrintable(stError));
        // A failed include counts as a failed load: the get is refused and adds no entry of its
        // own.
        QCOMPARE(get("f"), -1);
        QCOMPARE(logEntries(), 1);
        QVERIFY(errorLog().contains(stError.toLatin1()));
    }
}

void TstKovscript::badInput_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("code");

    // Whole lines are added until 10 MB are reached, then the function that the test calls is put
    // at the very end, so a script cut short on the way would not pass.
    QByteArray big;
    big.reserve(10 * 1024 * 1024 + 100);
    while (big.size() < 10 * 1024 * 1024)
        big += "var v = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx';\n";
    big += "function f() { return 'big'; }\n";
    QTest::newRow("10 MB script") << big << 0;
    // A single line of more than 1 MB. The function returns the length of the text, not the text,
    // so the result stays short.
    QTest::newRow("1 MB line") << QByteArray("function f() { return '" + QByteArray(1024 * 1024, 'y') + "'.length; }")
                               << 0;
    QByteArray noise(4096, '\0');
    // Noise that is the same in every run: 7, 158, 53 and so on. As 151 is odd, each stretch of
    // 256 bytes holds every byte value once.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 151 + 7) & 0xff);
    QTest::newRow("bytes that are no text") << noise << -3;
    QTest::newRow("only a zero byte") << QByteArray(1, '\0') << -3;
}

void TstKovscript::badInput()
{
    QFETCH(QByteArray, script);
    QFETCH(int, code);
    const int iLoad = loadScript(script);
    if (code == 0) {
        QCOMPARE(iLoad, 0);
        QByteArray out;
        // A buffer of 2 MB, far more than either result needs.
        QCOMPARE(get("f", &out, 1 << 21), 0);
        QVERIFY(!out.isEmpty());
    } else {
        // Noise may happen to parse; what it must not do is crash or pass
        // silently with an error.
        if (iLoad != 0) {
            QCOMPARE(iLoad, code);
            QVERIFY(errorLog().contains("main.js:"));
        }
        // Holds in both cases: after a failed load the get is refused with -1, and if the noise
        // did load, it would have to define a function named f to succeed.
        QVERIFY(get("f") < 0);
    }
    // A null output buffer is refused and logged, never written.
    QCOMPARE(loadScript("function f() { return 1; }"), 0);
    // Null arguments are accepted as such; the missing result buffer is what gives -5.
    QCOMPARE(m_get("f", nullptr, nullptr, nullptr, 10, &m_iHandleA), -5);
    // Null names are empty ones: no function, and the script folder itself
    // (no file) loads as an empty program.
    QCOMPARE(m_load(nullptr, &m_iHandleA), 0);
    char buffer[8];
    QCOMPARE(m_get(nullptr, nullptr, nullptr, buffer, int(sizeof buffer), &m_iHandleA), -6);
    QVERIFY(!m_exists(nullptr, &m_iHandleA));
}

void TstKovscript::repeatedInitAndCleanup()
{
    writeScript(QStringLiteral("main.js"), "var list = new CListQSO(); var d = new QDialog();\n"
                                           "function f(a) { return a + list.size(); }");
    // Even rounds use handle B, odd ones A, and only every third round cleans up. The next init of
    // a handle therefore meets both cases: one that was cleaned up and one whose engine is still
    // there, with the script's list and dialog in it.
    for (int i = 0; i < 100; ++i) {
        void *pHandle = (i % 2) ? static_cast<void *>(&m_iHandleA) : static_cast<void *>(&m_iHandleB);
        QCOMPARE(m_init(0, nullptr, false, pHandle), 0);
        QCOMPARE(m_load("main.js", pHandle), 0);
        QByteArray out;
        QCOMPARE(get("f", &out, 16, pHandle, "n"), 0);
        // The argument "n" is joined with the size of the empty list, which gives "n0".
        QCOMPARE(out, QByteArray("n0"));
        if (i % 3 == 0)
            m_cleanup(pHandle);
    }
}

// --- the wrapper classes, from scripts ---

// The first argument becomes the parent when it is of the right kind; what
// the script made ends with its engine.
void TstKovscript::constructorParentsAndOwnership()
{
    // Covers a constructor called with and without new, a widget on a dialog, a file on a dialog,
    // and two labels whose argument cannot be a widget's parent: a file and a number. The names
    // are set so that the objects can be found from C++.
    QCOMPARE(loadScript("var dlg = new QDialog(); dlg.objectName = 'parentDialog';\n"
                        "var lbl = new QLabel(dlg); lbl.objectName = 'childLabel';\n"
                        "var file = new QFile(dlg); file.objectName = 'childFile';\n"
                        "var plain = QTextEdit(dlg); plain.objectName = 'plainChild';\n"
                        "var stray = new QLabel(file); stray.objectName = 'strayLabel';\n"
                        "var none = new QLabel(42); none.objectName = 'noParent';\n"
                        "function f() { return lbl.text; }\n"),
             0);
    // QPointer turns null when its object is destroyed, which the checks after the cleanup rely
    // on.
    QPointer<QWidget> pDialog;
    QPointer<QWidget> pStray;
    QPointer<QWidget> pNone;
    // Only widgets without a parent widget are in this list. Finding the two odd labels here
    // already shows that they were not attached to the dialog.
    for (QWidget *pTop : QApplication::topLevelWidgets()) {
        if (pTop->objectName() == QStringLiteral("noParent"))
            pNone = pTop;
        if (pTop->objectName() == QStringLiteral("parentDialog"))
            pDialog = pTop;
        if (pTop->objectName() == QStringLiteral("strayLabel"))
            pStray = pTop;
    }
    QVERIFY(pDialog);
    QVERIFY(pDialog->findChild<QLabel *>(QStringLiteral("childLabel")));
    QVERIFY(pDialog->findChild<QFile *>(QStringLiteral("childFile")));
    QVERIFY(pDialog->findChild<QTextEdit *>(QStringLiteral("plainChild")));
    // A file is no widget: the label made on it has no parent.
    QVERIFY(pStray);
    QVERIFY(!pStray->parent());
    QVERIFY(pNone);
    QVERIFY(!pNone->parent());
    // Ending the engine has to destroy the objects at once: no event loop runs between this call
    // and the checks that follow.
    m_cleanup(&m_iHandleA);
    QVERIFY(!pDialog);
    QVERIFY(!pStray);
    QVERIFY(!pNone);
}

void TstKovscript::fileWritesLatin1()
{
    const QString stPath = m_pAppDir->path() + QStringLiteral("/out.txt");
    // The script passes Qt's open modes as plain numbers: 1 is read-only, 2 is write-only. "back"
    // puts several values into one text, since a call can return only one.
    QCOMPARE(loadScript("function f(name) {\n"
                        "  var file = new QFile();\n"
                        "  file.setFileName(name);\n"
                        "  if (!file.open(2)) return 'not open';\n"
                        "  var n = file.write('a\\u00e9\\u20ac');\n"
                        "  file.close();\n"
                        "  return n;\n"
                        "}\n"
                        "function back(name) {\n"
                        "  var file = QFile();\n"
                        "  file.setFileName(name);\n"
                        "  file.open(1);\n"
                        "  var line = file.readLine(100);\n"
                        "  var r = [file.size(), file.pos(), file.atEnd(), line.length, file.seek(1)].join(',');\n"
                        "  file.close();\n"
                        "  return r;\n"
                        "}\n"
                        "function missing(name) { var file = new QFile(); file.setFileName(name);\n"
                        "  return file.open(1) + ',' + String(file.readAll()).length; }\n"),
             0);
    QByteArray out;
    QCOMPARE(get("f", &out, 16, nullptr, stPath.toUtf8().constData()), 0);
    // write() returns bytes written: three characters, one byte each, with the euro sign replaced
    // by a question mark.
    QCOMPARE(out, QByteArray("3"));
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a\xE9?"));
    QCOMPARE(get("back", &out, 64, nullptr, stPath.toUtf8().constData()), 0);
    // The byte 0xE9 alone is no UTF-8: it reads back as one replacement.
    QCOMPARE(out, QByteArray("3,3,true,3,true"));
    // A file that cannot be opened gives false, and reading it all the same gives an empty text
    // and no exception.
    QCOMPARE(get("missing", &out, 64, nullptr, (stPath + QStringLiteral(".none")).toUtf8().constData()), 0);
    QCOMPARE(out, QByteArray("false,0"));
}

void TstKovscript::inputDialogDefaults()
{
    // Each function opens a modal dialog and returns only when it is closed, so get() blocks
    // meanwhile. The answers have to come from a timer that runs inside the dialog's own event
    // loop.
    QCOMPARE(loadScript("function f() { var d = new QInputDialog(); return d.getInt('Title', 'Label'); }\n"
                        "function g() { return QInputDialog().getDouble('T', 'L', 2.5); }\n"
                        "function h() { return QInputDialog().getText('T', 'L', 'start'); }\n"),
             0);
    QString stSeen;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        // Until the dialog is up there is nothing to answer; the timer then simply tries again 10
        // ms later.
        auto *pDialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        // Stopped at the first dialog found, so each one is answered once. The test starts the
        // timer again before each call.
        poll.stop();
        if (pDialog->inputMode() == QInputDialog::IntInput) {
            stSeen = QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(pDialog->windowTitle(), pDialog->labelText())
                         .arg(pDialog->intValue())
                         .arg(pDialog->intStep())
                         .arg(pDialog->intMinimum())
                         .arg(pDialog->intMaximum());
            // Accepting a value other than the default shows that the script receives what was
            // entered.
            pDialog->setIntValue(7);
            pDialog->accept();
        } else if (pDialog->inputMode() == QInputDialog::DoubleInput) {
            stSeen = QStringLiteral("%1 %2 %3 %4")
                         .arg(pDialog->doubleValue())
                         .arg(pDialog->doubleDecimals())
                         .arg(pDialog->doubleMinimum())
                         .arg(pDialog->doubleMaximum());
            // Cancelled on purpose, to see what the script gets back in that case.
            pDialog->reject();
        } else {
            stSeen = pDialog->textValue();
            pDialog->setTextValue(QStringLiteral("typed"));
            pDialog->accept();
        }
    });
    QByteArray out;
    poll.start();
    QCOMPARE(get("f", &out), 0);
    // Value 0, step 1 and the full range are what the script gets when it passes only a title and
    // a label.
    QCOMPARE(stSeen, QStringLiteral("Title Label 0 1 -2147483647 2147483647"));
    QCOMPARE(out, QByteArray("7"));
    poll.start();
    QCOMPARE(get("g", &out), 0);
    // The value offered, one decimal place, and the range as arg() prints it with six significant
    // digits.
    QCOMPARE(stSeen, QStringLiteral("2.5 1 -2.14748e+09 2.14748e+09"));
    // Cancel gives back the value offered.
    QCOMPARE(out, QByteArray("2.5"));
    poll.start();
    QCOMPARE(get("h", &out), 0);
    QCOMPARE(stSeen, QStringLiteral("start"));
    QCOMPARE(out, QByteArray("typed"));
}

void TstKovscript::setPosition_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("QDialog") << QByteArray("QDialog");
    QTest::newRow("QLabel") << QByteArray("QLabel");
    QTest::newRow("QTextEdit") << QByteArray("QTextEdit");
}

void TstKovscript::setPosition()
{
    QFETCH(QByteArray, className);
    // The script converts both coordinates with Number() because the arguments of a call always
    // arrive as text.
    QCOMPARE(loadScript("var w = new " + className
                        + "();\n"
                          "function place(x, y) {\n"
                          "  w.setPosition(Number(x), Number(y), 300, 200);\n"
                          "  return [w.x, w.y, w.width, w.height].join(',');\n"
                          "}\n"),
             0);
    QByteArray out;
    QCOMPARE(get("place", &out, 64, nullptr, "50", "60"), 0);
    QCOMPARE(out, QByteArray("50,60,300,200"));
    // A coordinate of 0 or below makes setPosition() ignore the whole call: the size and the other
    // coordinate keep their values too. Here x is 0, in the next call y is -1.
    QCOMPARE(get("place", &out, 64, nullptr, "0", "100"), 0);
    QCOMPARE(out, QByteArray("50,60,300,200"));
    QCOMPARE(get("place", &out, 64, nullptr, "10", "-1"), 0);
    QCOMPARE(out, QByteArray("50,60,300,200"));
    // A valid position is taken again afterwards, so the ignored calls have left nothing behind.
    QCOMPARE(get("place", &out, 64, nullptr, "10", "20"), 0);
    QCOMPARE(out, QByteArray("10,20,300,200"));
}

void TstKovscript::dialogClosedByWindowSignalsOnce()
{
    // The script counts the dialog's close signal in a variable of its own, which count() reports
    // together with the visibility.
    QCOMPARE(loadScript("var closed = 0;\n"
                        "var dlg = new QDialog();\n"
                        "dlg.windowTitle = 'ScriptDialog';\n"
                        "dlg.statWindowClosed.connect(function() { ++closed; });\n"
                        "function show() { dlg.show(); return dlg.visible; }\n"
                        "function count() { return closed + ',' + dlg.visible; }\n"),
             0);
    QByteArray out;
    // show() returns while the dialog stays open; otherwise this get would not come back.
    QCOMPARE(get("show", &out), 0);
    QCOMPARE(out, QByteArray("true"));
    QWidget *pDialog = nullptr;
    for (QWidget *pTop : QApplication::topLevelWidgets())
        if (pTop->windowTitle() == QStringLiteral("ScriptDialog"))
            pDialog = pTop;
    QVERIFY(pDialog);
    QVERIFY(!qobject_cast<QDialog *>(pDialog)->isModal());
    // The window must really be on screen before a close event from the window system makes sense.
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    // The window system's close, as the title bar's button sends it.
    QCloseEvent close;
    QApplication::sendEvent(pDialog->windowHandle(), &close);
    QCOMPARE(get("count", &out), 0);
    // Exactly one signal, although closing also hides the dialog.
    QCOMPARE(out, QByteArray("1,false"));
}

void TstKovscript::qsoListStartsEmpty()
{
    // The constructor's argument does not change the size, clearing an empty list twice is
    // allowed, and a list made without new works the same. Unlike the widget classes below, a list
    // returns itself from qscript_call().
    QCOMPARE(loadScript("function f() {\n"
                        "  var l = new CListQSO(12);\n"
                        "  var s = l.size();\n"
                        "  l.Clear(); l.Clear();\n"
                        "  var m = CListQSO();\n"
                        "  return [s, l.size(), m.size(), l.qscript_call() === l, typeof QMessageBox.Ok].join(',');\n"
                        "}\n"),
             0);
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    QCOMPARE(out, QByteArray("0,0,0,true,number"));
}

// Qt 5's script engine does not call an object as a function: scripts
// reach qscript_call by name.
void TstKovscript::callingAnObjectMakesAnother_data()
{
    QTest::addColumn<QByteArray>("className");
    for (const char *pName : {"QInputDialog", "QWebView", "QFile", "QTextEdit", "QDialog", "QLabel", "QProcess"})
        QTest::newRow(pName) << QByteArray(pName);
}

void TstKovscript::callingAnObjectMakesAnother()
{
    QFETCH(QByteArray, className);
    // Calls the method without an argument and with the object itself. Both times a new object has
    // to come back.
    QCOMPARE(loadScript("function f() {\n"
                        "  var a = new "
                        + className
                        + "();\n"
                          "  var b = a.qscript_call();\n"
                          "  var c = a.qscript_call(a);\n"
                          "  return [b !== a, typeof b.qscript_call, c !== a && c !== b,\n"
                          "          b instanceof "
                        + className + ", a instanceof " + className
                        + "].join(',');\n"
                          "}\n"),
             0);
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    // The objects are all different, and the new one can be called in turn. The false is part of
    // the present behaviour: an object from qscript_call() is no instanceof its class for the
    // script, while one made with new is.
    QCOMPARE(out, QByteArray("true,function,true,false,true"));
}

void TstKovscript::processRunsWithoutShell()
{
    const QString stWork = m_pAppDir->path() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(stWork));
    // exit3 shows that the exit code comes through. touch sets the working directory before the
    // start, since the files are to appear there. missing starts a program that does not exist, so
    // both waits must give false.
    QCOMPARE(loadScript("function exit3() {\n"
                        "  var p = new QProcess();\n"
                        "  p.start(\"sh -c 'exit 3'\");\n"
                        "  var f = p.waitForFinished();\n"
                        "  return f + ',' + p.exitCode();\n"
                        "}\n"
                        "function touch(dir) {\n"
                        "  var p = QProcess();\n"
                        "  var before = p.workingDirectory();\n"
                        "  p.setWorkingDirectory(dir);\n"
                        "  p.start(\"touch 'a b' x;touch $(id)\");\n"
                        "  return [before === '', p.waitForStarted(), p.waitForFinished(), p.exitCode(),\n"
                        "          p.workingDirectory() === dir].join(',');\n"
                        "}\n"
                        "function missing() { var p = new QProcess(); p.start('no-such-program-here');\n"
                        "  return p.waitForStarted(2000) + ',' + p.waitForFinished(100); }\n"),
             0);
    QByteArray out;
    QCOMPARE(get("exit3", &out), 0);
    QCOMPARE(out, QByteArray("true,3"));
    QCOMPARE(get("touch", &out, 64, nullptr, stWork.toUtf8().constData()), 0);
    QCOMPARE(out, QByteArray("true,true,true,0,true"));
    // Words as a shell would group them, but nothing a shell would run.
    QStringList made = QDir(stWork).entryList(QDir::Files, QDir::Name);
    // The three words after the program name became three files. The semicolon and $(id) have no
    // special meaning and end up in the file names.
    QCOMPARE(made, (QStringList {QStringLiteral("$(id)"), QStringLiteral("a b"), QStringLiteral("x;touch")}));
    QCOMPARE(get("missing", &out), 0);
    QCOMPARE(out, QByteArray("false,false"));
}

// How start() splits its text, seen by the program it starts: "exit $#"
// counts the words after the first, "exit ${#1}" measures the first.
void TstKovscript::commandLineWords_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("exitCode");

    // sh takes the word after the script as its own name, so z is not counted and a, b and c give
    // 3. The single quotes around the script are removed by start() itself; otherwise sh would not
    // get it as one word.
    QTest::newRow("plain words") << QByteArray("sh -c 'exit $#' z a b c") << 3;
    // Blanks before, between and after the words, and a tab among them, only separate: a is the
    // one word counted.
    QTest::newRow("runs of blanks") << QByteArray("  sh   -c 'exit $#'  z \t a  ") << 1;
    QTest::newRow("double quotes group") << QByteArray("sh -c 'exit $#' z \"a b\" c") << 2;
    QTest::newRow("quote inside the other quote") << QByteArray("sh -c 'exit $#' z 'a \"b' c") << 2;
    QTest::newRow("escaped blank") << QByteArray("sh -c 'exit $#' z a\\ b") << 1;
    // Quotes with nothing between them still make a word, so two empty arguments are counted.
    QTest::newRow("empty quotes are a word") << QByteArray("sh -c 'exit $#' z '' \"\"") << 2;
    // Quotes in the middle of a word do not end it: a, "b c" and d join to "ab cd", no longer "a"
    // and "d" on their own... five characters.
    QTest::newRow("quotes join a word") << QByteArray("sh -c 'exit ${#1}' z a'b c'd") << 5;
    // The backslash protects the quote and disappears, leaving three characters: a, the quote and
    // b.
    QTest::newRow("escaped quote in double quotes") << QByteArray("sh -c 'exit ${#1}' z \"a\\\"b\"") << 3;
    // Within single quotes the backslash is an ordinary character and is counted.
    QTest::newRow("backslash literal in single quotes") << QByteArray("sh -c 'exit ${#1}' z 'a\\b'") << 3;
    // Five characters are the literal text $HOME; an expanded path would in general have another
    // length.
    QTest::newRow("nothing expanded") << QByteArray("sh -c 'exit ${#1}' z \"$HOME\"") << 5;
    QTest::newRow("no command substitution") << QByteArray("sh -c 'exit ${#1}' z $(id)") << 5;
    // A missing end quote is no error: the word takes everything up to the end, "abc def", 7
    // characters.
    QTest::newRow("unclosed quote runs to the end") << QByteArray("sh -c 'exit ${#1}' z 'abc def") << 7;
}

void TstKovscript::commandLineWords()
{
    QFETCH(QByteArray, command);
    QFETCH(int, exitCode);
    // A program that does not finish within 10 seconds gives the word "hung", which cannot match
    // any expected number.
    QCOMPARE(loadScript("function run(cmd) {\n"
                        "  var p = new QProcess(); p.start(cmd);\n"
                        "  return p.waitForFinished(10000) ? p.exitCode() : 'hung';\n"
                        "}\n"),
             0);
    QByteArray out;
    QCOMPARE(get("run", &out, 16, nullptr, command.constData()), 0);
    QCOMPARE(out, QByteArray::number(exitCode));
}

void TstKovscript::processWaitTimesOut()
{
    if (!qEnvironmentVariableIsSet("KOVSCRIPT_SLOW_TESTS"))
        QSKIP("waits 30 s: its own ctest entry runs it");
    // The process is kept in a variable outside the functions, so that stop() can reach the one
    // that f() started.
    QCOMPARE(loadScript("var p;\n"
                        "function f() { p = new QProcess(); p.start('sleep 60'); return p.waitForFinished(); }\n"
                        "function stop() { p.kill(); return p.waitForFinished(5000); }\n"),
             0);
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    const qint64 iWaited = timer.elapsed();
    QCOMPARE(out, QByteArray("false"));
    // Called without an argument, waitForFinished() gives up after 30 s. The lower limit leaves
    // 100 ms for inexact timers, the upper one allows for a slow machine and still lies well below
    // the 60 s of the sleep.
    QVERIFY2(iWaited >= 29900 && iWaited < 40000, qPrintable(QString::number(iWaited)));
    // Ends the sleeping process, so that it does not outlive the test.
    QCOMPARE(get("stop", &out), 0);
    QCOMPARE(out, QByteArray("true"));
}

void TstKovscript::webViewLoadsDataUrl()
{
    // load() only starts the loading; the result comes later through loadFinished, which the
    // script notes in a variable for state() to report.
    QCOMPARE(loadScript("var done = 'none';\n"
                        "var view = new QWebView();\n"
                        "view.loadFinished.connect(function(ok) { done = String(ok); });\n"
                        "function open() { view.load('data:text/html,<title>hi</title><p>x</p>'); return 1; }\n"
                        "function state() { return done + ',' + view.title; }\n"),
             0);
    QByteArray out;
    QCOMPARE(get("open", &out), 0);
    // Each try calls state() again and then looks at the new text; the events that finish the page
    // are handled between the tries. The extra brackets keep the comma from splitting the macro's
    // arguments.
    QTRY_VERIFY_WITH_TIMEOUT((get("state", &out), out.startsWith("true")), 20000);
    QCOMPARE(out, QByteArray("true,hi"));
}

// The default: the script debugger attached while a program runs. Needs a
// display (its own ctest entry on Xvfb); the window is found, photographed
// and told to continue.
void TstKovscript::debuggerStopsAtStatement()
{
    if (!qEnvironmentVariableIsSet("KOVA_XVFB_READY"))
        QSKIP("needs the Xvfb display of tests/common/with-xvfb");
    qunsetenv("KOVSCRIPT_NO_DEBUGGER");
    // Sets the variable again when the function is left, also through a failing check, so that no
    // later test stops in the debugger.
    struct Restore
    {
        ~Restore() { qputenv("KOVSCRIPT_NO_DEBUGGER", "1"); }
    } restore;
    QSize seen;
    bool bShot = false;
    bool bContinued = false;
    QTimer poll;
    poll.setInterval(50);
    // The load below does not return while the debugger holds the script, so the window has to be
    // found and operated from this timer, which runs in the debugger's event loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *pTop : QApplication::topLevelWidgets()) {
            auto *pWindow = qobject_cast<QMainWindow *>(pTop);
            if (!pWindow || !pWindow->isVisible())
                continue;
            QAction *pContinue = nullptr;
            // The debugger owns its actions; its tool bar shows them.
            for (QWidget *pChild : pWindow->findChildren<QWidget *>())
                for (QAction *pAction : pChild->actions())
                    if (pAction->text().remove(QLatin1Char('&')) == QStringLiteral("Continue") && pAction->isEnabled())
                        pContinue = pAction;
            // Without an enabled Continue action this is another window, or the script has not
            // stopped yet; the timer looks again after 50 ms.
            if (!pContinue)
                continue;
            poll.stop();
            // Size and picture are taken before Continue is triggered, while the debugger is sure
            // to be stopped at the statement.
            seen = pWindow->size();
            const QPixmap shot = pWindow->grab();
            bShot = shot.save(m_pAppDir->path() + QStringLiteral("/debugger.png"));
            // An extra copy outside the temporary folder, which is deleted later; made only on
            // request.
            if (!qEnvironmentVariableIsEmpty("KOVA_SCREENSHOTS"))
                shot.save(qEnvironmentVariable("KOVA_SCREENSHOTS") + QStringLiteral("/kovscript-debugger.png"));
            bContinued = true;
            pContinue->trigger();
            return;
        }
    });
    poll.start();
    QCOMPARE(loadScript("var a = 'before';\ndebugger;\nfunction f() { return a + ',after'; }\n"), 0);
    QVERIFY(bContinued);
    QCOMPARE(seen, QSize(1024, 640));
    QVERIFY(bShot);
    QByteArray out;
    QCOMPARE(get("f", &out), 0);
    QCOMPARE(out, QByteArray("before,after"));
}

// A host without an application object: init makes one (with shared OpenGL
// contexts, so that a web view works), and cleanup destroys it again.
static int hostWithoutApplication(int argc, char **argv)
{
    // Reports to stderr and gives the exit status for main(): Qt Test is not used in this mode,
    // because the whole run has to start without an application object.
    auto fail = [](const char *pWhat) {
        std::fprintf(stderr, "FAIL: %s\n", pWhat);
        return 1;
    };
    qputenv("KOVSCRIPT_NO_DEBUGGER", "1");
    QTemporaryDir appDir;
    QDir(appDir.path()).mkdir(QStringLiteral("JS"));
    qputenv("KOVSCRIPT_APP_DIR", appDir.path().toUtf8());
    QFile script(appDir.path() + QStringLiteral("/JS/web.js"));
    // Written here by hand, as the helpers of the test class are not available. write() returns a
    // negative number on failure.
    if (!script.open(QIODevice::WriteOnly)
        || script.write("var done = 'none';\n"
                        "var view = new QWebView();\n"
                        "view.loadFinished.connect(function(ok) { done = String(ok); });\n"
                        "view.load('data:text/html,<title>own</title>');\n"
                        "function state() { return done + ',' + view.title; }\n")
               < 0)
        return fail("script not written");
    script.close();
    // The library's path before any application object exists.
    const QString stLibrary = testdirs::binDir("/kovscript");
    QLibrary library(stLibrary);
    if (!library.load())
        return fail("library not loaded");
    auto init = reinterpret_cast<InitFn>(library.resolve("init"));
    auto load = reinterpret_cast<LoadFn>(library.resolve("load"));
    auto get = reinterpret_cast<GetFn>(library.resolve("get"));
    auto cleanup = reinterpret_cast<CleanupFn>(library.resolve("cleanup"));
    if (!init || !load || !get || !cleanup)
        return fail("exports missing");
    int iHandle = 0;
    // The first half checks the starting condition: with an application object already there, the
    // rest would prove nothing. The third argument of init asks for one to be made.
    if (QCoreApplication::instance() || init(argc, argv, true, &iHandle) != 0)
        return fail("init");
    // A plain QCoreApplication would not do, since scripts make widgets.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return fail("no QApplication made");
    // (Qt WebEngine, loaded with the library before the application, also
    // sets it; the check holds the result, not who set it.)
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return fail("OpenGL contexts not shared");
    if (load("web.js", &iHandle) != 0)
        return fail("load");
    char result[64] = "";
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        // Nobody runs an event loop in this mode, so events are handled here, for up to 50 ms at a
        // time; without this the page would never finish loading.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (get("state", "", "", result, int(sizeof result), &iHandle) != 0)
            return fail("get");
        if (QByteArray(result).startsWith("true"))
            break;
    }
    // Also reached when the 20 s are over; the text then printed, such as "none," with no title,
    // shows how far the page got.
    if (QByteArray(result) != "true,own")
        return fail(result);
    cleanup(&iHandle);
    // Here the library made the application object, so it also has to remove it, unlike in
    // existingApplicationIsUsed().
    if (QCoreApplication::instance())
        return fail("application object left after cleanup");
    std::printf("PASS: host without an application object\n");
    return 0;
}

int main(int argc, char **argv)
{
    // Has to be decided before the QApplication below is made, because this mode needs a process
    // without one.
    if (argc > 1 && qstrcmp(argv[1], "--host-without-app") == 0)
        return hostWithoutApplication(argc, argv);
    // Web views share OpenGL contexts, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstKovscript test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kovscript.moc"

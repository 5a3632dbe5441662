#pragma once

#include <QScriptValue>
#include <QString>
#include <QStringList>

#include <memory>

class QApplication;
class QScriptEngine;

// The folder the library works in: the running executable's folder, or the
// folder named by the environment variable KOVSCRIPT_APP_DIR (tests). Scripts
// are read from its "JS" folder; errors go to its "kovscript_error.log".
// While a program is loaded the interactive script debugger is attached (it
// stops at an uncaught exception or a "debugger;" statement) unless the
// environment sets KOVSCRIPT_NO_DEBUGGER, as unattended runs must.
QString kovscriptAppFolder();
QString kovscriptScriptFolder();

// One caller's script engine with the loaded program and the last result.
// Result codes: 0 success, -1 get before a successful load, -2 an Error value
// returned, -3 an uncaught exception (also an include cycle), -5 a bad output
// buffer, -6 an unknown function. A failed get (or one refused with -1)
// sticks: every later get returns the same code until the next load.
// Not thread-safe: used from the thread that owns the application object.
class ScriptContext
{
public:
    ScriptContext();
    ~ScriptContext();
    ScriptContext(const ScriptContext &) = delete;
    ScriptContext &operator=(const ScriptContext &) = delete;

    // Creates the application object from argc/argv unless one exists
    // already; the context then owns it.
    void createApplication(int argc, char **argv);
    // A fresh engine with the nine global constructors of the wrappers.
    void setUpEngine();

    int load(const QString &stFile);
    // Calls a global function with two string arguments; the result goes
    // to pResult as Latin-1, at most iMaxLen - 1 characters and a zero.
    int call(const QString &stFunction, const QString &stFirst, const QString &stSecond, char *pResult, int iMaxLen);
    int checkResult(const QScriptValue &value);
    bool hasFunction(const QString &stName) const;
    void writeErrorLog() const;
    // The text of a script file with its include lines expanded; a file
    // that cannot be opened gives an empty text. An include cycle or a
    // chain deeper than kMaxIncludeDepth sets stError and stops.
    QString preprocessScript(const QString &stName, QString *pError) const;
    // cleanup: aborts, reports a pending exception.
    void finish();

    int lastCode() const { return m_iLastCode; }
    const QString &lastError() const { return m_stLastError; }
    QScriptEngine *engine() const { return m_pEngine.get(); }

    static constexpr int kMaxIncludeDepth = 32;

private:
    bool expand(const QString &stName, QStringList &chain, QString &stOut, QString *pError) const;
    QString errorText(const QScriptValue &value) const;
    QScriptValue evaluateProgram();

    std::unique_ptr<QApplication> m_pApp;
    std::unique_ptr<QScriptEngine> m_pEngine;
    QString m_stProgram;
    QString m_stFileName;
    int m_iLastCode = -1;
    QString m_stLastError;
    bool m_bLoaded = false;
    QScriptValue m_lastResult;
};

// Copies stText as Latin-1 into pOut: at most iLen - 1 characters and a
// terminating zero. Nothing happens for a null buffer or iLen <= 0.
void kovscriptCopyOut(const QString &stText, char *pOut, int iLen);

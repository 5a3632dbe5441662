/*
 * Runs one host's script program in its own Qt Script engine. load() flattens a file and its
 * includes into m_stProgram and evaluates it; call() then invokes a global function of that
 * program. setUpEngine() must come before both, since they work on the engine it makes. Script
 * outcomes go through checkResult(), which records a code and a text and logs failures. A nonzero
 * code sticks: call() keeps returning it until load() or setUpEngine() sets it back to 0.
 */
#include "scripting/scriptcontext.h"

#include "scripting/scriptwrappers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptEngineDebugger>
#include <QTextStream>

#include <cstring>

namespace {

// The application object's argc must outlive it; the library keeps its own.
int g_iAppArgc = 0;

const char kIncludeWord[] = "Qt.include";

// The name inside an include line: between "Qt.include" and the first ";",
// and in that between the first two double quotes (the whole part without).
QString includedName(const QString &stLine)
{
    // sizeof counts the closing zero byte, hence the -1. For Qt.include("a.js"); the part is
    // ("a.js") and the name a.js.
    QString stPart = stLine.mid(int(sizeof(kIncludeWord)) - 1);
    const int iSemi = stPart.indexOf(QLatin1Char(';'));
    if (iSemi >= 0)
        stPart.truncate(iSemi);
    const int iOpen = stPart.indexOf(QLatin1Char('"'));
    if (iOpen < 0)
        return stPart;
    const int iClose = stPart.indexOf(QLatin1Char('"'), iOpen + 1);
    return iClose < 0 ? stPart.mid(iOpen + 1) : stPart.mid(iOpen + 1, iClose - iOpen - 1);
}

QString resolveScript(const QString &stName)
{
    // filePath() returns an absolute name unchanged, so only relative names are looked up in the
    // script folder.
    return QDir(kovscriptScriptFolder()).filePath(stName);
}

// The identity of a file in an include chain: its canonical path, or the
// resolved path of a file that does not exist (it expands to nothing).
QString chainKey(const QString &stPath)
{
    // The canonical path resolves links and "..", so two spellings of one file give the same key
    // and a cycle through them is noticed.
    const QString stCanonical = QFileInfo(stPath).canonicalFilePath();
    return stCanonical.isEmpty() ? QFileInfo(stPath).absoluteFilePath() : stCanonical;
}

} // namespace

QString kovscriptAppFolder()
{
    const QString stOverride = qEnvironmentVariable("KOVSCRIPT_APP_DIR");
    if (!stOverride.isEmpty())
        return stOverride;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath() needs an application object; without one the folder is taken from the
    // link to the running executable.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString kovscriptScriptFolder()
{
    return kovscriptAppFolder() + QStringLiteral("/JS");
}

void kovscriptCopyOut(const QString &stText, char *pOut, int iLen)
{
    if (!pOut || iLen <= 0)
        return;
    // Latin-1 has one byte per character, so cutting never splits one. With iLen 5, "ABCDEFG"
    // leaves "ABCD" and the zero byte.
    const QByteArray bytes = stText.toLatin1();
    const int iCount = qMin(bytes.size(), iLen - 1);
    if (iCount > 0)
        std::memcpy(pOut, bytes.constData(), size_t(iCount));
    pOut[iCount] = '\0';
}

ScriptContext::ScriptContext() = default;

ScriptContext::~ScriptContext()
{
    // The engine first: it deletes the objects scripts made, some of them
    // widgets that need the application object.
    m_lastResult = QScriptValue();
    m_pEngine.reset();
    m_pApp.reset();
}

void ScriptContext::createApplication(int argc, char **argv)
{
    // An application made by the host is used as it is; m_pApp stays empty, so the destructor does
    // not delete it.
    if (QCoreApplication::instance())
        return;
    // Web views share OpenGL contexts; the attribute must precede the
    // application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_iAppArgc = argc;
    m_pApp = std::make_unique<QApplication>(g_iAppArgc, argv);
}

void ScriptContext::setUpEngine()
{
    m_lastResult = QScriptValue();
    m_pEngine = std::make_unique<QScriptEngine>();
    installScriptConstructors(m_pEngine.get());
    m_iLastCode = 0;
    m_stLastError.clear();
}

// Appends the file to stOut depth first, putting an included file's text where its include line
// stood. chain lists the files being expanded, outermost first; each adds itself after opening and
// removes itself at its end. A file that cannot be opened adds nothing and counts as success.
// False means a cycle or too deep nesting; chain and stOut are then left partly filled, and
// preprocessScript() drops them.
bool ScriptContext::expand(const QString &stName, QStringList &chain, QString &stOut, QString *pError) const
{
    const QString stPath = resolveScript(stName);
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return true;
    chain.append(chainKey(stPath));
    QTextStream in(&file);
    int iLineNo = 0;
    QString stLine;
    while (in.readLineInto(&stLine)) {
        ++iLineNo;
        stLine = stLine.trimmed();
        if (stLine.startsWith(QLatin1String(kIncludeWord))) {
            const QString stIncluded = includedName(stLine);
            if (!stIncluded.isEmpty()) {
                const QString stKey = chainKey(resolveScript(stIncluded));
                // Only files still being expanded are in chain, so including one file twice in a
                // row is allowed and inserts it twice. The size counts the current file, so at
                // kMaxIncludeDepth open files a further include is refused.
                const bool bCycle = chain.contains(stKey);
                if (bCycle || chain.size() >= kMaxIncludeDepth) {
                    if (pError) {
                        const QString stWhy =
                            bCycle ? QStringLiteral("Include cycle")
                                   : QStringLiteral("Includes nested deeper than %1").arg(kMaxIncludeDepth);
                        *pError = QStringLiteral("%1:%2: %3 at \"%4\": %5")
                                      .arg(file.fileName())
                                      .arg(iLineNo)
                                      .arg(stWhy, stLine, (QStringList(chain) << stKey).join(QStringLiteral(" -> ")));
                    }
                    return false;
                }
                if (!expand(stIncluded, chain, stOut, pError))
                    return false;
                continue;
            }
        }
        stOut += stLine;
        stOut += QLatin1Char('\n');
    }
    chain.removeLast();
    return true;
}

QString ScriptContext::preprocessScript(const QString &stName, QString *pError) const
{
    QStringList chain;
    QString stOut;
    if (!expand(stName, chain, stOut, pError))
        return QString();
    return stOut;
}

QScriptValue ScriptContext::evaluateProgram()
{
    // The path is only the program's name in the engine's error information; evaluate() does not
    // open it.
    return m_pEngine->evaluate(m_stProgram, kovscriptScriptFolder() + QStringLiteral("/err_log.txt"), 1);
}

int ScriptContext::load(const QString &stFile)
{
    m_stLastError.clear();
    m_iLastCode = 0;
    m_stFileName = stFile;
    // Cleared before anything can fail, so that after a failed load call() answers -1 instead of
    // running functions of an earlier program.
    m_bLoaded = false;

    QString stIncludeError;
    m_stProgram = preprocessScript(stFile, &stIncludeError);
    if (!stIncludeError.isEmpty()) {
        m_stProgram.clear();
        m_stLastError = QStringLiteral("%1: %2").arg(m_stFileName, stIncludeError);
        m_iLastCode = -3;
        writeErrorLog();
        return m_iLastCode;
    }

    QScriptContext *pCurrent = m_pEngine->currentContext();
    // A parent context means load() runs inside a function called by a script. Borrowing the
    // caller's activation and this objects puts the program's variables and functions into the
    // caller's scope, not into that of the ending call.
    if (pCurrent && pCurrent->parentContext()) {
        pCurrent->setActivationObject(pCurrent->parentContext()->activationObject());
        pCurrent->setThisObject(pCurrent->parentContext()->thisObject());
    }

    // The interactive debugger stops at an uncaught exception or a
    // "debugger;" statement; KOVSCRIPT_NO_DEBUGGER leaves it out, so that
    // unattended runs never wait on its window.
    std::unique_ptr<QScriptEngineDebugger> pDebugger;
    // The debugger's window is a widget and needs a QApplication; the cast gives null for a plain
    // QCoreApplication or none. It is attached during load() only, so later calls run without it.
    if (!qEnvironmentVariableIsSet("KOVSCRIPT_NO_DEBUGGER")
        && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        pDebugger = std::make_unique<QScriptEngineDebugger>();
        pDebugger->attachTo(m_pEngine.get());
        pDebugger->standardWindow()->resize(1024, 640);
    }
    const int iCode = checkResult(evaluateProgram());
    m_bLoaded = (iCode == 0);
    if (pDebugger)
        pDebugger->detach();
    return iCode;
}

QString ScriptContext::errorText(const QScriptValue &value) const
{
    return QStringLiteral("%0:%1: %2")
        .arg(m_stFileName)
        .arg(value.property(QStringLiteral("lineNumber")).toInt32())
        .arg(value.toString());
}

int ScriptContext::checkResult(const QScriptValue &value)
{
    m_stLastError.clear();
    int iCode = 0;
    // Tested first because a thrown Error also comes back as the value: thrown gives -3, an Error
    // object merely returned gives -2.
    if (m_pEngine->hasUncaughtException()) {
        m_stLastError = errorText(m_pEngine->uncaughtException());
        iCode = -3;
    } else if (value.isError()) {
        m_stLastError = errorText(value);
        iCode = -2;
    }
    m_iLastCode = iCode;
    if (iCode != 0)
        writeErrorLog();
    return iCode;
}

int ScriptContext::call(const QString &stFunction, const QString &stFirst, const QString &stSecond, char *pResult,
                        int iMaxLen)
{
    if (!m_bLoaded) {
        m_iLastCode = -1;
        return -1;
    }
    // An earlier failure blocks the call before the script is touched, and its text stays
    // readable.
    if (m_iLastCode != 0)
        return m_iLastCode;
    if (!pResult || iMaxLen <= 0) {
        m_stLastError = QStringLiteral("get():Invalid parameter: result == 0 || max_len <= 0");
        m_iLastCode = -5;
        writeErrorLog();
        return -5;
    }
    m_stLastError.clear();
    m_iLastCode = 0;
    QScriptValue function = m_pEngine->globalObject().property(stFunction);
    if (!function.isFunction()) {
        m_stLastError = QStringLiteral("Try to call unknown function %1").arg(stFunction);
        m_iLastCode = -6;
        writeErrorLog();
        return -6;
    }
    // The invalid this value makes the global object this. Both arguments arrive as strings, so a
    // script adding "1" and "2" gets "12" unless it converts them.
    m_lastResult = function.call(QScriptValue(), QScriptValueList() << stFirst << stSecond);
    const int iCode = checkResult(m_lastResult);
    if (iCode != 0) {
        // The failed call may have left the program's state half-changed:
        // its top-level code runs again (its result is not checked).
        m_pEngine->abortEvaluation();
        // evaluateProgram() leaves the last code and text alone, so the host still sees why the
        // call failed; pResult is not written.
        evaluateProgram();
        return iCode;
    }
    kovscriptCopyOut(m_lastResult.toString(), pResult, iMaxLen);
    return 0;
}

bool ScriptContext::hasFunction(const QString &stName) const
{
    const QScriptValue value = m_pEngine->globalObject().property(stName);
    return value.isValid() && value.isFunction();
}

void ScriptContext::writeErrorLog() const
{
    QFile log(kovscriptAppFolder() + QStringLiteral("/kovscript_error.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    const QString stEntry = QStringLiteral("%1> %2").arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")), m_stLastError);
    log.write(stEntry.toLatin1());
}

void ScriptContext::finish()
{
    if (!m_pEngine)
        return;
    m_pEngine->abortEvaluation();
    // The invalid value is no error itself, so this records and logs only an exception still
    // pending in the engine.
    checkResult(QScriptValue());
}

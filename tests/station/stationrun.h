#pragma once

// The program run as an operator runs it: through its entry point, cold,
// from the files in the user data folder, with the debug log on; the
// scenario runs inside the program's event loop once the main window is
// up, then the window is closed as the operator closes it. Outside
// processes (players, recorders, modems) are owned by guards that stop
// them however the scenario ends.

#include "app/kovamain.h"
#include "app/mainwindow.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "tests/common/programargs.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace station {

// A process that is stopped when the guard goes, also when a check fails.
class Process
{
public:
    Process() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~Process() { stop(); }
    bool start(const QString &stProgram, const QStringList &args)
    {
        m_process.start(stProgram, args);
        return m_process.waitForStarted(5000);
    }
    // An interrupt first (recorders close their files on it), then a kill.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGINT);
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// Runs a tool to its end; its exit code, -1 when it did not start or end.
inline int runTool(const QString &stProgram, const QStringList &args, QByteArray *pOutput = nullptr,
                   const QByteArray &baInput = QByteArray(), int iTimeoutMs = 60000)
{
    QProcess p;
    p.start(stProgram, args);
    if (!p.waitForStarted(5000))
        return -1;
    p.write(baInput);
    p.closeWriteChannel();
    if (!p.waitForFinished(iTimeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return -1;
    }
    if (pOutput)
        *pOutput = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Runs the program (with "-log" unless other arguments are given); the
// scenario gets its main window and the prompt that answers its questions.
// Returns the program's exit code.
inline int runProgram(const std::function<void(MainWindow &, ScriptedUserPrompt &)> &scenario,
                      const QList<QByteArray> &lArgs = {QByteArray("-log")})
{
    ProgramArgs args(lArgs);
    ScriptedUserPrompt prompt;
    SKovaRunHooks hooks;
    hooks.pPrompt = &prompt;
    hooks.onRunning = [&](MainWindow *pWindow) {
        QTimer::singleShot(0, pWindow, [&, pWindow] {
            scenario(*pWindow, prompt);
            pWindow->close();
            // Windows of a mode that are still open do not hold the program.
            QCoreApplication::quit();
        });
    };
    return kovaMain(args.argc, args.argv(), hooks);
}

// What the program writes to the terminal while the guard lives: standard
// error goes into a file, and Qt's messages reach it as Qt's own handler
// writes them (the test framework's handler would take them away).
class TerminalCapture
{
public:
    explicit TerminalCapture(const QString &stPath) : m_stPath(stPath)
    {
        std::fflush(stderr);
        m_iSaved = ::dup(2);
        const int fd = ::open(QFile::encodeName(stPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
        m_previous = qInstallMessageHandler(&TerminalCapture::write);
    }
    ~TerminalCapture() { release(); }
    // The lines written so far; the capture ends.
    QStringList lines()
    {
        release();
        QFile file(m_stPath);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no capture>")};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    static void write(QtMsgType type, const QMessageLogContext &context, const QString &stMessage)
    {
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, stMessage).toLocal8Bit().constData());
        std::fflush(stderr);
    }
    void release()
    {
        if (m_iSaved < 0)
            return;
        qInstallMessageHandler(m_previous);
        std::fflush(stderr);
        ::dup2(m_iSaved, 2);
        ::close(m_iSaved);
        m_iSaved = -1;
    }
    QString m_stPath;
    int m_iSaved = -1;
    QtMessageHandler m_previous = nullptr;
};

// The folder screenshots go to (build/screenshots).
inline QString screenshotDir()
{
    const QString st = testdirs::binDir("/../screenshots");
    QDir().mkpath(st);
    return QDir(st).absolutePath();
}

inline void screenshot(QWidget *pWidget, const QString &stName)
{
    if (pWidget)
        pWidget->grab().save(screenshotDir() + QLatin1Char('/') + stName + QStringLiteral(".png"));
}

inline QString debugLog()
{
    QFile file(userDataDir() + QStringLiteral("/kova4-debug.log"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

inline CRxView *rxView(MainWindow &window)
{
    return window.findChild<CRxView *>();
}

// What a receive window shows, without the empty characters a message
// start leaves and with blanks folded.
inline QString shownText(CRxView *pView)
{
    auto *pText = pView ? pView->findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral")) : nullptr;
    if (!pText)
        return QStringLiteral("<no view>");
    QString st = pText->toPlainText();
    st.remove(QChar(0));
    return st.simplified();
}

// The next UTC 15-s slot start at least iLeadMs away.
inline qint64 nextSlotStart(qint64 iLeadMs)
{
    const qint64 iNow = QDateTime::currentMSecsSinceEpoch();
    qint64 iStart = (iNow / 15000 + 1) * 15000;
    while (iStart - iNow < iLeadMs)
        iStart += 15000;
    return iStart;
}

inline void waitUntil(qint64 iEpochMs)
{
    const qint64 iLeft = iEpochMs - QDateTime::currentMSecsSinceEpoch();
    if (iLeft > 0)
        QTest::qWait(int(iLeft));
}

} // namespace station

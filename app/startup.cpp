/*
 * Turns the argument list into process-wide values, sends Qt's messages to a log file and standard
 * error, and times the steps of start-up. parseCommandLine only fills a struct; the globals change
 * when applyCommandLine copies it. startDebugLog settles the log path before it installs
 * messageHandler, which opens that path for each message. The phase functions share one clock and
 * stay silent unless their category is enabled.
 */
#include "app/startup.h"

#include "platform/folders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <ctime>

Q_LOGGING_CATEGORY(lcStartupPhases, "kova.startup.phases", QtWarningMsg)

bool g_bDebugLog = false;
int g_iDebugMask = 0;
QString g_stTcpHost;
int g_iTcpPort = 0;
QString g_stDebugLogFile = QStringLiteral("kova4-debug.log");

namespace {
QMutex g_logLock;

// Started while the program's static objects are built, before main.
const QElapsedTimer &startupClock()
{
    static const QElapsedTimer s_timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return s_timer;
}
// Asking for the clock here starts it before main; otherwise the first logged phase would start it
// and read about 0 ms.
[[maybe_unused]] const bool g_bStartupClockStarted = startupClock().isValid();

// Indexed by the numeric value of QtMsgType, in which QtInfoMsg is 4, after QtFatalMsg: hence Info
// stands last and not by severity.
const char *const kLevelNames[] = {"Debug", "Warning", "Critical", "Fatal", "Info"};

const QString &serverPrefix()
{
    static const QString st = QStringLiteral("/server=");
    return st;
}
} // namespace

SCommandLine parseCommandLine(const QStringList &lstArgs)
{
    SCommandLine cmd;
    for (const QString &stArg : lstArgs) {
        if (stArg.contains(QLatin1String("-log")))
            cmd.bDebugLog = true;
        if (stArg.startsWith(QLatin1String("-bd"))) {
            // The first part still holds "-bd" and so counts 0.
            const QStringList parts = stArg.split(QLatin1Char(';'));
            // "-bd;1;128" gives 0 | 1 | 128 = 129, and a further "-bd" argument adds its bits to
            // these.
            for (const QString &stPart : parts)
                cmd.iDebugMask |= stPart.toInt(); // 0 for a part that is no number
        }
        if (stArg.startsWith(serverPrefix())) {
            QString st = stArg;
            st.remove(serverPrefix());
            const QString stFirst = st.split(QLatin1Char(';')).first();
            const QStringList pieces = stFirst.split(QLatin1Char(':'));
            if (pieces.size() == 2) {
                bool bOk = false;
                const int iPort = pieces.at(1).toInt(&bOk);
                QHostAddress address;
                // setAddress takes numeric addresses only and looks up no name. Host and port are
                // set together, so a non-empty host has a parsed port beside it; of several valid
                // arguments the last one wins.
                if (bOk && address.setAddress(pieces.at(0))) {
                    cmd.stTcpHost = pieces.at(0);
                    cmd.iTcpPort = iPort;
                }
            }
        }
    }
    return cmd;
}

void applyCommandLine(const SCommandLine &cmd)
{
    g_bDebugLog = cmd.bDebugLog;
    g_iDebugMask = cmd.iDebugMask;
    g_stTcpHost = cmd.stTcpHost;
    g_iTcpPort = cmd.iTcpPort;
}

void logCommandLine()
{
    if (!g_stTcpHost.isEmpty())
        qInfo() << "TCP host:" << g_stTcpHost << g_iTcpPort;
}

QString debugLevelName(QtMsgType type)
{
    const int i = static_cast<int>(type);
    if (i < 0 || i >= static_cast<int>(sizeof(kLevelNames) / sizeof(kLevelNames[0])))
        return QString();
    return QString::fromLatin1(kLevelNames[i]);
}

QString formatDebugLogLine(QtMsgType type, const char *pszFile, const QString &stMessage, const QTime &time)
{
    // This form of arg() fills all four places in one pass, so a "%1" inside the message stays as
    // text. Without a file name the line ends in "()".
    return QStringLiteral("%1 %2: %3 (%4)")
        .arg(time.toString(QStringLiteral("hh:mm:ss.zzz")), debugLevelName(type), stMessage,
             QString::fromLocal8Bit(pszFile ? pszFile : ""));
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &stMessage)
{
    const QString stLine = formatDebugLogLine(type, context.file, stMessage, QTime::currentTime());
    QMutexLocker lock(&g_logLock);
    QFile file(g_stDebugLogFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QTextStream out(&file);
        out.setCodec(QTextCodec::codecForLocale());
        out << stLine << '\n';
        out.flush();
        file.close();
    }
    const QByteArray baLine = stLine.toLocal8Bit();
    std::fprintf(stderr, "%s\n", baLine.constData());
    std::fflush(stderr);
}

QString quietTerminalRules()
{
    return QStringLiteral("kova.*.debug=false\nkova.*.info=false\ndefault.debug=false\ndefault.info=false");
}

void applyTerminalRules(bool bDebugLog)
{
    QLoggingCategory::setFilterRules(bDebugLog ? QString() : quietTerminalRules());
}

QtMessageHandler startDebugLog()
{
    g_stDebugLogFile = QDir(userDataDir()).absoluteFilePath(QStringLiteral("kova4-debug.log"));
    QDir().mkpath(QFileInfo(g_stDebugLogFile).absolutePath());
    QFile file(g_stDebugLogFile);
    // Opening is enough: Truncate creates or empties the file, and messageHandler appends from
    // then on.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
    return qInstallMessageHandler(messageHandler);
}

namespace {

// A widget of the window paints inside the backing store's sync, which
// flushes the frame to the screen right after: a zero timer posted from the
// first such paint runs once that frame is out. One shot, then it goes.
class CFirstFrameWatch : public QObject
{
public:
    explicit CFirstFrameWatch(QWidget *pWindow) : m_pWindow(pWindow) {}

protected:
    bool eventFilter(QObject *pObject, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint && pObject->isWidgetType()
            && static_cast<QWidget *>(pObject)->window() == m_pWindow) {
            // Removed first, so that a second paint cannot post another timer. The timer's lambda
            // uses nothing of this object, and deleteLater puts off the deletion until the filter
            // call is over.
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, [] { logStartupPhase("first frame"); });
            deleteLater();
        }
        return false;
    }

private:
    // Only compared, never dereferenced. window() yields a top-level widget, so pWindow must be
    // one for a match.
    QWidget *m_pWindow;
};

} // namespace

void logFirstFrame(QWidget *pWindow)
{
    // On the application object the filter sees events of all GUI thread objects; a run without
    // phase logging is spared that.
    if (lcStartupPhases().isInfoEnabled() && qApp)
        qApp->installEventFilter(new CFirstFrameWatch(pWindow));
}

void logStartupPhase(const char *pszPhase)
{
    if (!lcStartupPhases().isInfoEnabled())
        return;
    // The calling thread's CPU time beside the clock: on a busy machine the
    // clock counts the waits for a core too.
    timespec cpu {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    // For the CPU time, 1 s and 250000000 ns give 1000 + 250 = 1250 ms.
    qCInfo(lcStartupPhases, "start-up phase %s at %lld ms, thread CPU %lld ms", pszPhase, startupClock().elapsed(),
           static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
}

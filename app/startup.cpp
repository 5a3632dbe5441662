#include "app/startup.h"

#include "cluster/workedindex.h"
#include "logbook/qsodata.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>
#include <QTextStream>

#include <cmath>
#include <cstdio>

Q_LOGGING_CATEGORY(lcStartup, "kova.app.startup")

bool g_bDebugLog = false;
int g_iDebugMask = 0;
QString g_stTcpHost;
int g_iTcpPort = 0;
QString g_stDebugLogFile = QStringLiteral("kova4-debug.log");

namespace {
QMutex g_logLock;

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
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
    return qInstallMessageHandler(messageHandler);
}

int preloadWorkedIndex(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    const QString stSql = QStringLiteral(
        "Select DISTINCT stCall, bandName, stMode, dxPfx  FROM  tbl_logQSO AS t1  JOIN tbl_bandsList AS t2 "
        "ON(t1.frTx >= (t2.startFq * 1000) AND t1.frTx <= (t2.endFq * 1000) AND t2.ModeName = 'ALL')");
    if (!query.exec(stSql)) {
        qCWarning(lcStartup) << "worked-before query failed:" << query.lastError().text();
        return -1;
    }
    CWorkedIndex &index = CWorkedIndex::instance();
    QsoData qso;
    int n = 0;
    while (query.next()) {
        qso.stCall = query.value(0).toString();
        qso.stBand = query.value(1).toString();
        qso.stMode = query.value(2).toString();
        qso.uiDxPfx = query.value(3).toUInt();
        index.addQso(qso);
        ++n;
    }
    return n;
}

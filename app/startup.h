#pragma once

#include "platform/sintable.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

class QWidget;

// Process-wide values the entry point owns. Written once at start-up in
// the GUI thread; readers elsewhere only read them.
extern bool g_bDebugLog; // "-log"
extern int g_iDebugMask; // "-bd;..." bit mask; bit 7 (128) adds the WAV tools
extern QString g_stTcpHost; // "/server=host:port": the TCP audio server
extern int g_iTcpPort;
extern QString g_stDebugLogFile; // "kova4-debug.log"; with "-log" its absolute path
// g_iSinTable, the sine table, lives in platform; this module holds its own
// copy, read by the tune dialog.

// What the command line asks for.
struct SCommandLine
{
    bool bDebugLog = false;
    int iDebugMask = 0;
    QString stTcpHost;
    int iTcpPort = 0;
};

// Applies every rule to every argument (the program path included), in
// order: an argument containing "-log" switches logging on; one beginning
// with "-bd" is split at ";" and each part that reads as a decimal number
// is OR-ed into the mask; one beginning with "/server=" names a numeric IP
// address and a port separated by ":" (only the part before a ";" counts).
// Anything else, and any value that does not parse, is ignored.
SCommandLine parseCommandLine(const QStringList &lstArgs);

// Copies the parsed values into the process-wide ones, starting from their
// defaults.
void applyCommandLine(const SCommandLine &cmd);
// Logs "TCP host:" with host and port when a server was named. Called once
// the debug log exists, so that the line reaches its file.
void logCommandLine();

// The Qt level name of the debug log ("Debug", "Info", ...).
QString debugLevelName(QtMsgType type);
// One debug-log line: "hh:mm:ss.zzz Level: message (file)".
QString formatDebugLogLine(QtMsgType type, const char *pszFile, const QString &stMessage, const QTime &time);

// The Qt message handler of "-log": appends the line to g_stDebugLogFile
// (opened and closed per message, local 8-bit encoding) and mirrors it to
// standard error. Safe from any thread: one lock keeps lines whole. A file
// that cannot be opened loses the line without a report.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &stMessage);

// The logging rules of a run without "-log": debug and info messages of the
// program's own categories ("kova.*" and plain qDebug/qInfo) stay off the
// terminal, warnings and worse stay on. Rules in QT_LOGGING_RULES still
// switch any category on.
QString quietTerminalRules();
// Installs those rules for a plain run; a "-log" run takes them away again,
// so its debug log gets every message.
void applyTerminalRules(bool bDebugLog);

// Points g_stDebugLogFile at "kova4-debug.log" in the user data folder,
// empties that file and installs messageHandler. Returns the handler that
// was installed before, so a caller that runs the start-up more than once
// in a process can put it back.
QtMessageHandler startDebugLog();

// The steps of the start-up road, timed: with the logging category
// "kova.startup.phases" switched on at info level (it is off unless
// QT_LOGGING_RULES asks for it; bench/startup.sh does), one line
// "start-up phase <name> at <ms> ms, thread CPU <ms> ms" per step, counted
// from the program's static initialisation (the CPU time is the calling
// thread's).
void logStartupPhase(const char *pszPhase);
// Logs the phase "first frame" once the first frame of pWindow (a widget of
// it painted and flushed to the screen) is out, when the phases are logged.
void logFirstFrame(QWidget *pWindow);

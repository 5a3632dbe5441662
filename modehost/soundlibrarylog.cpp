/*
 * Sends the messages of the ALSA and JACK libraries to one Qt logging category as debug lines.
 * routeSoundLibraryMessages() installs the handlers for the whole process, so it catches only what
 * the libraries report after it was called.
 */
#include "modehost/soundlibrarylog.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>

// The QtInfoMsg threshold keeps the debug lines off until a logging rule enables them.
Q_LOGGING_CATEGORY(lcSoundLibrary, "kova.sound.library", QtInfoMsg)

namespace {
// ALSA's handler is variadic: the text is formatted here, and the error
// code's own text added when there is one.
void alsaMessage(const char *pszFile, int iLine, const char *pszFunction, int iErr, const char *pszFormat, ...)
{
    // Leaves before the formatting work when nobody would see the line.
    if (!lcSoundLibrary().isDebugEnabled())
        return;
    // A longer message is cut to 1023 bytes plus the terminator.
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    QString stLine = QStringLiteral("ALSA %1:%2 (%3) %4")
                         .arg(QString::fromLocal8Bit(pszFile ? pszFile : ""))
                         .arg(iLine)
                         .arg(QString::fromLocal8Bit(pszFunction ? pszFunction : ""), QString::fromLocal8Bit(szText));
    if (iErr != 0)
        stLine += QStringLiteral(": ") + QString::fromLocal8Bit(snd_strerror(iErr));
    qCDebug(lcSoundLibrary).noquote() << stLine;
}

void jackMessage(const char *pszText)
{
    qCDebug(lcSoundLibrary).noquote() << QStringLiteral("JACK ") + QString::fromLocal8Bit(pszText ? pszText : "");
}
} // namespace

void routeSoundLibraryMessages()
{
    snd_lib_error_set_handler(&alsaMessage);
    jack_set_error_function(&jackMessage);
    jack_set_info_function(&jackMessage);
}

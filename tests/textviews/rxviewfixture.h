#pragma once

// The plug-in folder of the receive-window tests: the test modes registered
// as CW, PSK, FT8, ft8, HELL and SSB, and two names whose library changed
// after the scan: NOINIT (now a library without Init) and CORRUPT (now a
// file that is no library). The user data folder is a temporary one.

#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"

#include "tests/modehost/testmodeops.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace rxtest {

inline bool copyFile(const QString &stFrom, const QString &stTo)
{
    QFile::remove(stTo); // a new file: a mapped library is never rewritten in place
    return QFile::copy(stFrom, stTo);
}

// Returns an empty text when the folder is ready, else what went wrong.
inline QString preparePlugins(const QTemporaryDir &scratch)
{
    const QString stUser = scratch.filePath(QStringLiteral("user"));
    const QString stPlugins = scratch.filePath(QStringLiteral("plugins"));
    if (!QDir().mkpath(stUser) || !QDir().mkpath(stPlugins))
        return QStringLiteral("no folders");
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    resetFolderCache();
    const QString stBuilt = testdirs::rxviewPluginDir();
    for (const char *pszMode : {"CW", "PSK", "FT8", "ft8", "HELL", "SSB"}) {
        const QString stFile = QStringLiteral("RxMode_%1.so").arg(QLatin1String(pszMode));
        if (!copyFile(stBuilt + QLatin1Char('/') + stFile, stPlugins + QLatin1Char('/') + stFile))
            return QStringLiteral("missing ") + stFile;
    }
    // Without GetName a library is registered under its file name.
    const QString stNoName = testdirs::testPluginDir("/TestModeNoName.so");
    if (!copyFile(stNoName, stPlugins + QStringLiteral("/NOINIT.so"))
        || !copyFile(stNoName, stPlugins + QStringLiteral("/CORRUPT.so")))
        return QStringLiteral("missing TestModeNoName.so");
    loadModePlugins(stPlugins);
    if (!copyFile(stBuilt + QStringLiteral("/RxModeNoInit.so"), stPlugins + QStringLiteral("/NOINIT.so")))
        return QStringLiteral("missing RxModeNoInit.so");
    QFile::remove(stPlugins + QStringLiteral("/CORRUPT.so"));
    QFile corrupt(stPlugins + QStringLiteral("/CORRUPT.so"));
    if (!corrupt.open(QIODevice::WriteOnly)
        || corrupt.write("\x7f"
                         "ELF but nothing more")
               < 0)
        return QStringLiteral("no corrupt file");
    corrupt.close();
    for (const char *pszMode : {"CW", "PSK", "FT8", "ft8", "HELL", "SSB", "NOINIT", "CORRUPT"}) {
        if (!modeRegistry().contains(QLatin1String(pszMode)))
            return QStringLiteral("not registered: ") + QLatin1String(pszMode);
    }
    return QString();
}

// The operations called on the mode since the last call (onCommand as
// 1000 + the command code).
inline QList<int> takeOps(CKovMode *pMode)
{
    QList<int> l;
    pMode->onCommand(TestCmd::TakeOpList, quint64(quintptr(&l)), 0, 0);
    return l;
}

inline QString lastParameter(CKovMode *pMode)
{
    QString st;
    pMode->onCommand(TestCmd::LastParameterText, quint64(quintptr(&st)), 0, 0);
    return st;
}

// The trace without the times: one "what [text]" entry per line.
// What a window has logged: its receive-text log files (of every day, in
// name order) and then the buffer not yet written.
inline QString loggedText(const CRxView &view)
{
    QString st;
    const QDir dir(rxLogDir());
    const QStringList names =
        dir.entryList({QStringLiteral("Kova4.Rx%1.*.txt").arg(view.viewNumber())}, QDir::Files, QDir::Name);
    for (const QString &stName : names) {
        QFile file(dir.filePath(stName));
        if (file.open(QIODevice::ReadOnly))
            st += QString::fromLatin1(file.readAll());
    }
    return st + view.rxLog();
}

inline QStringList traceLines(const QString &stTrace)
{
    QStringList l;
    for (QString st : stTrace.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        st = st.trimmed();
        if (st.size() > 11 && st.at(2) == QLatin1Char(':') && st.mid(8, 3) == QLatin1String(" - "))
            l << st.mid(11);
        else if (st.size() >= 8 && st.at(2) == QLatin1Char(':'))
            l << st.mid(8).trimmed();
        else if (!st.isEmpty())
            l << st;
    }
    return l;
}

// A sound card with one mono output, "OUT", of 48 kHz (for a registry).
inline SoundCardEntry monoOutputCard()
{
    SoundCardEntry out;
    out.name = QStringLiteral("OUT");
    out.channelCounts = 1;
    out.preferredRate = 48000;
    out.sampleRates = {48000};
    return out;
}

// The registry's last output, set to 48 kHz; null when it lists none.
inline SoundDeviceInfo *outputAt48k(SoundDevices &reg)
{
    SoundDeviceInfo *pOut = nullptr;
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (!d.input)
            pOut = &d;
    }
    if (pOut)
        pOut->sampleRate = 48000;
    return pOut;
}

} // namespace rxtest

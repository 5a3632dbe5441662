// libFuzzer target for the WAV reader (built only with clang).
#include "wavfuzzentry.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Each input is written to a real file because the reader is exercised through a path; if the file
// can't be opened, the input is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The name is built once and holds the process id, so fuzzing processes running side by side
    // keep to separate files.
    static const QString path =
        QDir::temp().filePath(QStringLiteral("kova4-fuzz-%1.wav").arg(QString::number(qint64(getpid()))));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    const QString error = exerciseWavFile(path);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // Aborting makes libFuzzer report the input as a crash.
        std::abort();
    }
    return 0;
}

#include "platform/wholefile.h"

#include <QSaveFile>

bool commitWholeFile(QSaveFile &file, const QByteArray &data)
{
    // A write larger than the file buffer goes straight to the disk and may
    // come back short; a smaller one sits in the buffer, whose short flush
    // only flush() itself reports.
    if (file.write(data) != data.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

#pragma once

#include <QByteArray>

class QSaveFile;

// Writes data into an open QSaveFile and commits it only when every byte
// reached the disk. On a full disk a write can come back short without an
// error, and QSaveFile::commit() would then put the cut file in the old
// one's place: neither a short count nor a failed flush of the buffer is
// seen by commit(). On any failure the writing is cancelled, the old file
// stays whole and false is returned; the file's errorString() tells why
// when the system said so.
bool commitWholeFile(QSaveFile &file, const QByteArray &data);

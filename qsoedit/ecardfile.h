#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Received eQSL card files in ecardsDir(): the picture as a byte array in
// Qt's data-stream form (32-bit big-endian byte count, then the bytes).
// Readers skip leading bytes until a picture decodes, so older files with
// other bytes in front still show.

// The card picture in a file that may carry bytes before it (a saved
// service reply): the first place where a picture signature begins and the
// rest decodes. A null picture when there is none.
QImage decodeCardPicture(const QByteArray &data);

// The card file of a stored name: its file-name part in the e-card folder;
// empty when the name leads out of that folder.
QString cardFilePath(const QString &stCardFileName);

// The name a card picture is stored under: the last path segment of its
// address cut to the characters [A-Za-z0-9._-]; empty when nothing usable
// is left ("", "." or "..").
QString cardFileNameFor(const QString &stLastSegment);

// Writes the picture under the name (see cardFileNameFor) through a save
// file, so a failed write leaves an older card whole. Only bytes that decode
// as a picture are stored. The stored bare file name, or empty when nothing
// was written.
QString storeCardFile(const QString &stLastSegment, const QByteArray &picture);

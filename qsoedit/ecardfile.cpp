/*
 * Finds pictures inside card files, maps card names to paths in the e-cards folder and stores
 * pictures there. storeCardFile() uses the other functions in turn: it reduces the name, checks
 * that the bytes decode, gets the path and writes the file. The length written before the picture
 * does no harm on reading, as decodeCardPicture() searches for the signature.
 */
#include "qsoedit/ecardfile.h"

#include "platform/folders.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QVector>

#include <algorithm>

namespace {

// Offsets where a picture may begin: the JPEG, PNG, GIF and BMP signatures.
QVector<int> pictureStarts(const QByteArray &data)
{
    static const QByteArray kSignatures[] = {QByteArray("\xFF\xD8\xFF", 3), QByteArray("\x89PNG\r\n\x1A\n", 8),
                                             QByteArray("GIF87a"), QByteArray("GIF89a"), QByteArray("BM")};
    QVector<int> vStarts;
    for (const QByteArray &sig : kSignatures) {
        for (int i = data.indexOf(sig); i >= 0; i = data.indexOf(sig, i + 1))
            vStarts.append(i);
    }
    // Hits were gathered per signature; sorted, a PNG at 4 is tried before a JPEG at 40.
    std::sort(vStarts.begin(), vStarts.end());
    return vStarts;
}

} // namespace

QImage decodeCardPicture(const QByteArray &data)
{
    for (int iStart : pictureStarts(data)) {
        QImage image;
        // A view, not a copy: a large file may hold many false starts.
        if (image.loadFromData(QByteArray::fromRawData(data.constData() + iStart, data.size() - iStart)))
            return image;
    }
    return QImage();
}

QString cardFilePath(const QString &stCardFileName)
{
    // Only the last path part counts: "a/b.jpg" gives "b.jpg".
    const QString stName =
        stCardFileName.isEmpty() ? QStringLiteral("__none__.jpg") : QFileInfo(stCardFileName).fileName();
    if (stName.isEmpty() || stName == QLatin1String(".") || stName == QLatin1String(".."))
        return QString();
    const QString stDir = ecardsDir();
    const QString stPath = stDir + QLatin1Char('/') + stName;
    const QFileInfo file(stPath);
    // A file still to be created has no canonical path to check.
    if (!file.exists())
        return stPath;
    // A link may still point elsewhere.
    const QString stCanonDir = QFileInfo(stDir).canonicalFilePath();
    const QString stCanon = file.canonicalFilePath();
    // The slash keeps a sibling such as "cards2" from matching "cards".
    if (stCanonDir.isEmpty() || !stCanon.startsWith(stCanonDir + QLatin1Char('/')))
        return QString();
    return stPath;
}

// Drops every other character: "my card/1.jpg" becomes "mycard1.jpg". The result can be empty.
QString cardFileNameFor(const QString &stLastSegment)
{
    QString stName;
    for (const QChar c : stLastSegment) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
            || u == '-')
            stName += c;
    }
    if (stName == QLatin1String(".") || stName == QLatin1String(".."))
        return QString();
    return stName;
}

QString storeCardFile(const QString &stLastSegment, const QByteArray &picture)
{
    const QString stName = cardFileNameFor(stLastSegment);
    if (stName.isEmpty() || decodeCardPicture(picture).isNull())
        return QString();
    const QString stDir = ecardsDir();
    if (!QDir().mkpath(stDir))
        return QString();
    const QString stPath = cardFilePath(stName);
    if (stPath.isEmpty() || QFileInfo(stPath).absolutePath() != QFileInfo(stDir).absoluteFilePath())
        return QString();
    // The target is replaced only by commit(), so an earlier return leaves an old file whole.
    QSaveFile file(stPath);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QDataStream out(&file);
    out.setByteOrder(QDataStream::BigEndian);
    // Writes a four-byte length, high byte first, then the bytes.
    out << picture;
    if (out.status() != QDataStream::Ok || !file.commit())
        return QString();
    return stName;
}

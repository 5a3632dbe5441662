/*
 * Applies add-on files in two ways: an SQL script is cut into statements and run on the logbook,
 * and a ZIP archive is measured, checked member by member and then moved into place. Both report
 * through SResult, which starts as not applied and carries the texts for the caller. A script
 * passes through backup, transaction, commit and a check that can bring the backup back, in that
 * order. The start-up path compares each update script with its recorded hash, renames it and
 * hands it to the same script runner. The settings store links downloads to later runs through the
 * verified and installed groups.
 */
#include "extentionpackage.h"

#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/progresscontract.h"
#include "services/addonplaces.h"
#include "services/scriptguard.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace {

void pumpEvents()
{
    // Pending events of the whole program are handled here, so the progress display can repaint,
    // but other code may also run between two steps of an update.
    QCoreApplication::processEvents();
}

// True when the member name stays below the destination by its text alone.
bool isRelativeMemberName(const QString &stName)
{
    // A backslash is refused anywhere because Windows takes it as a separator. The colon test
    // catches a drive letter such as "C:maps" on every platform.
    if (stName.isEmpty() || stName.startsWith(QLatin1Char('/')) || stName.startsWith(QLatin1Char('\\'))
        || stName.contains(QLatin1Char('\\')) || QDir::isAbsolutePath(stName)
        || (stName.size() > 1 && stName.at(1) == QLatin1Char(':')))
        return false;
    // Compared part by part, so "maps/../x" is refused while a name such as "a..b" is allowed.
    for (const QString &stPart : stName.split(QLatin1Char('/')))
        if (stPart == QLatin1String(".."))
            return false;
    return true;
}

// Why a member cannot be put at stTarget below stFolder, empty when it can:
// a part of the path that exists as a link (the member would land where it
// points), or a file or folder in the way, found before anything is moved.
QString pathProblem(const QString &stTarget, const QString &stFolder, bool bDir)
{
    // Walks down from the folder one part at a time. For the folder "/d/maps" and the target
    // "/d/maps/eu/a.txt" it looks at "/d/maps/eu" and then at "/d/maps/eu/a.txt".
    QString stPath = stFolder;
    const QStringList parts = stTarget.mid(stFolder.size() + 1).split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        stPath += QLatin1Char('/') + parts.at(i);
        const QFileInfo info(stPath);
        // Must come before exists(), which follows links: a link that points to nothing would
        // otherwise count as a free place.
        if (info.isSymLink())
            return QStringLiteral("it would be written through a link (%1)").arg(stPath);
        // Below the first missing part nothing can exist, so the rest of the path is free.
        if (!info.exists())
            return {};
        const bool bLast = i == parts.size() - 1;
        // Parts before the last must be folders, and the last must be of the member's own kind. An
        // existing file where a file member goes is no problem, as it gets replaced.
        if (info.isDir() != (bDir || !bLast))
            return QStringLiteral("%1 is in the way").arg(stPath);
    }
    return {};
}

// The default also takes NoError, which unpackArchive passes when the reader lists no members but
// reports no error.
QString zipStatusText(QZipReader::Status eStatus, const QString &stPath)
{
    switch (eStatus) {
    case QZipReader::FileReadError:
        return QStringLiteral("Error reading %1 file").arg(stPath);
    case QZipReader::FileOpenError:
        return QStringLiteral("Can't open %1 file").arg(stPath);
    case QZipReader::FilePermissionsError:
        return QStringLiteral("Have no permissions %1 file").arg(stPath);
    default:
        return QStringLiteral("%1 file corrupted").arg(stPath);
    }
}

// Built byte by byte, so the result depends on neither the machine's byte order nor alignment; the
// hex bytes 10 27 00 00 give 10000. Going through uchar keeps bytes above 127 from turning
// negative. The caller must supply four bytes.
quint32 le32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint16 le16(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint16(u[0] | u[1] << 8);
}

// How many bytes a raw deflate stream of iCompressed bytes at the file's
// position expands to, counting no further than iLimit + 1; -1 when the
// stream is damaged. Nothing is kept.
qint64 inflatedSize(QFile &file, qint64 iCompressed, qint64 iLimit)
{
    z_stream stream = {};
    // Negative window bits select a raw deflate stream without the zlib header and checksum, which
    // is how ZIP members are stored.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return -1;
    QByteArray in(64 * 1024, Qt::Uninitialized);
    QByteArray out(64 * 1024, Qt::Uninitialized);
    qint64 iTotal = 0;
    int iResult = Z_OK;
    // Equality keeps the loop going, so that data beyond the declared size is still noticed. The
    // total can pass the limit by up to one output buffer: with a limit of 100 and a stream that
    // expands to megabytes, the first round gives 65536 and the loop ends. That is enough for the
    // caller, which only tests for equality.
    while (iResult != Z_STREAM_END && iTotal <= iLimit) {
        if (stream.avail_in == 0) {
            if (iCompressed <= 0)
                break;
            // Bounded by what is left of this member, so the bytes of the next one are not fed to
            // the stream.
            const qint64 iRead = file.read(in.data(), qMin<qint64>(in.size(), iCompressed));
            if (iRead <= 0)
                break;
            iCompressed -= iRead;
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(iRead);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        iResult = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible in this round; it is not damage.
        if (iResult != Z_OK && iResult != Z_STREAM_END && iResult != Z_BUF_ERROR) {
            inflateEnd(&stream);
            return -1;
        }
        // avail_out is the room inflate left unused, so the difference is what this round
        // produced. The buffer is overwritten in the next round.
        iTotal += out.size() - qint64(stream.avail_out);
        if (iResult == Z_BUF_ERROR && stream.avail_in == 0 && iCompressed <= 0)
            break;
    }
    inflateEnd(&stream);
    return iTotal;
}

// The zip reader trusts each member's declared size and grows its buffer
// for data that expands further; so every member is inflated once here,
// without keeping anything, and must come out at its declared size.
// Empty when every member does; else the reason. storedNames gets each
// member's name as stored (the reader lists names without their leading
// dots and slashes), decoded as the reader decodes it.
QString membersKeepTheirSizes(const QString &stPath, QStringList &storedNames)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    const qint64 iSize = file.size();
    // The end record is 22 bytes followed by a comment of at most 65535, so it must start within
    // this tail. The search runs from the back and takes the last match.
    const qint64 iTail = qMin<qint64>(iSize, 22 + 65535);
    file.seek(iSize - iTail);
    const QByteArray tail = file.read(iTail);
    const int iEnd = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (iEnd < 0 || iEnd + 22 > tail.size())
        return QStringLiteral("no central directory");
    const int iEntries = le16(tail.constData() + iEnd + 10);
    qint64 iOffset = le32(tail.constData() + iEnd + 16);
    for (int i = 0; i < iEntries; ++i) {
        if (!file.seek(iOffset))
            return QStringLiteral("damaged central directory");
        const QByteArray entry = file.read(46);
        if (entry.size() != 46 || !entry.startsWith(QByteArray("PK\x01\x02", 4)))
            return QStringLiteral("damaged central directory");
        const quint16 uMethod = le16(entry.constData() + 10);
        const qint64 iCompressed = le32(entry.constData() + 20);
        const qint64 iDeclared = le32(entry.constData() + 24);
        const qint64 iLocal = le32(entry.constData() + 42);
        const QByteArray name = file.read(le16(entry.constData() + 28));
        // The flag bit marks a name stored as UTF-8. The decoded text must equal the reader's for
        // an ordinary name, because memberRefusal compares the two.
        storedNames << ((le16(entry.constData() + 8) & 0x0800) ? QString::fromUtf8(name)
                                                               : QString::fromLocal8Bit(name));
        // The next entry follows this one's name, extra field and comment: a 9-byte name with
        // neither of the others moves on by 55. The offset is kept apart from the file position,
        // which the seeks below move to the member's data.
        iOffset += 46 + le16(entry.constData() + 28) + le16(entry.constData() + 30) + le16(entry.constData() + 32);
        if (!file.seek(iLocal))
            return QStringLiteral("damaged member");
        const QByteArray local = file.read(30);
        // The local header has its own name and extra lengths, which can differ from those in the
        // directory, so the start of the data is worked out from these.
        if (local.size() != 30 || !local.startsWith(QByteArray("PK\x03\x04", 4))
            || !file.seek(iLocal + 30 + le16(local.constData() + 26) + le16(local.constData() + 28)))
            return QStringLiteral("damaged member");
        // A stored member is not compressed, so its two sizes must simply agree.
        qint64 iReal = iCompressed;
        if (uMethod == 8)
            iReal = inflatedSize(file, iCompressed, iDeclared);
        else if (uMethod != 0)
            continue; // the reader gives no data for it: skipped later
        // A damaged stream ends here too: inflatedSize gives -1 for it, and a declared size is
        // never negative.
        if (iReal != iDeclared)
            return QStringLiteral("a member expands to more or less than it declares");
    }
    return {};
}

// Why the member may not land, empty when it may.
QString memberRefusal(const QZipReader::FileInfo &member, const QString &stStoredName, const QString &stRoot,
                      const QStringList &served)
{
    if (member.isSymLink)
        return QStringLiteral("it is a link");
    // The comparison refuses names the reader has altered. "./x.dat" passes the text test, but the
    // reader lists it as "x.dat", so the file would land under a name other than the stored one.
    if (!isRelativeMemberName(stStoredName) || stStoredName != member.filePath)
        return QStringLiteral("its name leads outside %1").arg(stRoot);
    const QString stTarget = QDir::cleanPath(stRoot + QLatin1Char('/') + member.filePath);
    const QString stState = AddOnPlaces::stateKeptIn(stTarget);
    if (!stState.isEmpty())
        return QStringLiteral("it would replace %1 (%2)").arg(stState, stTarget);
    // The added slash keeps a folder "/d/maps" from also admitting "/d/maps2/x". Only a folder
    // member may be the served folder itself.
    const auto folder = std::find_if(served.cbegin(), served.cend(), [&](const QString &stFolder) {
        return stTarget.startsWith(stFolder + QLatin1Char('/')) || (member.isDir && stTarget == stFolder);
    });
    if (folder == served.cend())
        return QStringLiteral("it would land outside the add-on folders (%1)").arg(stTarget);
    return pathProblem(stTarget, *folder, member.isDir);
}

// Writes checked members to their targets.
CExtentionPackage::SResult unpackChecked(QZipReader &reader, const QVector<QZipReader::FileInfo> &members,
                                         const QStringList &targets, const QString &stRoot, const QString &stPath)
{
    // Unpacked beside the destination first, on the same file system, so
    // that a member that cannot be read or written leaves nothing behind
    // and the rest is renamed into place.
    CExtentionPackage::SResult result;
    // Removed with its contents when this function returns, so the early returns below need no
    // clean-up of their own.
    QTemporaryDir staging(stRoot + QStringLiteral("/.addon-unpack-XXXXXX"));
    if (!staging.isValid()) {
        result.errors << QStringLiteral("Have no permissions %1 file").arg(stRoot);
        return result;
    }
    QStringList staged;
    staged.reserve(members.size());
    for (int i = 0; i < members.size(); ++i) {
        const QZipReader::FileInfo &member = members.at(i);
        // The empty entry keeps this list in step with members and targets. For a folder it stays
        // empty, which tells the second loop that there is nothing to rename.
        staged << QString();
        if (member.isDir)
            continue;
        const QByteArray data = reader.fileData(member.filePath);
        // Data that could not be read in full shows up as a wrong length, so it is caught before a
        // file is written.
        if (data.size() != member.size) {
            result.errors << zipStatusText(QZipReader::FileError, stPath);
            return result;
        }
        // Named by index, so members with the same file name in different folders do not collide
        // here.
        staged[i] = staging.filePath(QString::number(i));
        QFile out(staged.at(i));
        // flush() brings out an error of a buffered write, such as a full disk, while it can still
        // be reported. The file is closed at the end of each round, before the renames begin.
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()) {
            result.errors << QStringLiteral("Have no permissions %1 file").arg(staged.at(i));
            return result;
        }
    }
    for (int i = 0; i < members.size(); ++i) {
        // A folder member is made itself; for a file its parent is made, since rename() does not
        // create folders.
        const QString stFolder = members.at(i).isDir ? targets.at(i) : QFileInfo(targets.at(i)).absolutePath();
        // rename() replaces a file of the same name in one step.
        if (!QDir().mkpath(stFolder)
            || (!staged.at(i).isEmpty()
                && ::rename(QFile::encodeName(staged.at(i)).constData(), QFile::encodeName(targets.at(i)).constData())
                       != 0)) {
            result.errors << QStringLiteral("Have no permissions %1 file").arg(targets.at(i));
            return result;
        }
    }
    result.bApplied = true;
    return result;
}

} // namespace

QString CExtentionPackage::verifiedGroup()
{
    return QStringLiteral("ExtrasVerified");
}

// The copied QSqlDatabase refers to the same connection as the caller's. pProgress is not owned
// and may be null, hence the test before each use.
CExtentionPackage::CExtentionPackage(QSqlDatabase db, CLogProgress *pProgress) : m_db(db), m_pProgress(pProgress) {}

CExtentionPackage::SResult CExtentionPackage::apply(const QString &stPath)
{
    if (stPath.endsWith(QLatin1String(".sql")))
        return runScript(stPath);
    if (stPath.endsWith(QLatin1String(".zip"))) {
        // For "/data/dl/x.zip" this gives "/data/dl/..", which cleanPath turns into "/data".
        const QString stDestination = QFileInfo(stPath).absoluteDir().absolutePath() + QStringLiteral("/..");
        SResult result = unpackArchive(stPath, QDir::cleanPath(stDestination));
        // Removed whatever the outcome, and only after unpackArchive has returned and its reader
        // is gone. runScript deletes its file itself.
        QFile::remove(stPath);
        return result;
    }
    return {};
}

QStringList CExtentionPackage::scriptPieces(const QString &stText)
{
    // One pass with three states: in a quote, in a comment, or neither. In a quote only its
    // closing character counts, and in a comment only the line end, so the apostrophe in "--
    // don't" opens nothing. A doubled quote as in 'it''s' closes and reopens at once.
    QStringList pieces;
    QString stPiece;
    QChar quote; // the open quote's closing character, null outside quotes
    bool bComment = false;
    for (int i = 0; i < stText.size(); ++i) {
        const QChar c = stText.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (bComment) {
            if (c == QLatin1Char('\n'))
                bComment = false;
        } else if (c == QLatin1Char('-') && i + 1 < stText.size() && stText.at(i + 1) == QLatin1Char('-')) {
            bComment = true;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        }
        // With "INSERT INTO t VALUES('a;b');" the first semicolon is inside a quote and stays; the
        // second one cuts. The semicolon itself is not kept in the piece.
        if (c == QLatin1Char(';') && quote.isNull()) {
            pieces.append(stPiece.trimmed());
            stPiece.clear();
            bComment = false;
            continue;
        }
        stPiece.append(c);
    }
    // What follows the last semicolon is a piece too, so the list has at least one entry: "a;b;"
    // gives "a", "b" and an empty one.
    pieces.append(stPiece.trimmed());
    return pieces;
}

CExtentionPackage::SResult CExtentionPackage::runScript(const QString &stPath)
{
    SResult result;
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Tested before readAll(), so an oversized script is not loaded into memory.
    if (file.size() > kMaxPackageBytes) {
        file.close();
        QFile::remove(stPath);
        result.errors << QStringLiteral("%1 file is too large").arg(stPath);
        return result;
    }
    const QStringList pieces = scriptPieces(QString::fromUtf8(file.readAll()));
    file.close();

    if (m_pProgress) {
        m_pProgress->updateActionInfo(QStringLiteral("Database updating ... "));
        // The total counts skipped pieces as well, matching setValue(i + 1) in the loop, so the
        // display reaches its end.
        m_pProgress->setProgressData(0, pieces.size(), 1);
    }
    pumpEvents();
    const QString stName = QFileInfo(stPath).fileName();
    // A copy of the logbook as it was comes first: the check after the
    // script brings it back, and the operator has it whatever follows.
    QString stBackupError;
    const QString stBackup = m_db.isOpen() ? ScriptGuard::backup(m_db, userDataDir(), &stBackupError) : QString();
    // An empty path stands for a closed connection as well as a failed backup. Either way no
    // statement runs, since there would be nothing to go back to.
    if (stBackup.isEmpty()) {
        QFile::remove(stPath);
        result.errors << QStringLiteral("%1 was not run: the logbook could not be backed up first: %2")
                             .arg(stName, m_db.isOpen() ? stBackupError : m_db.lastError().text());
        return result;
    }
    if (!m_db.transaction()) {
        QFile::remove(stPath);
        result.errors << QStringLiteral("%1: the logbook refused the update: %2").arg(stName, m_db.lastError().text());
        return result;
    }
    // Counts the pieces that are run, not their place in the list. In "a;;b" a failure of b is
    // reported as statement 2, although it is the third piece.
    int iStatement = 0;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString &stPiece = pieces.at(i);
        if (m_pProgress)
            m_pProgress->setValue(i + 1);
        pumpEvents();
        if (stPiece.isEmpty() || stPiece.startsWith(QLatin1String("--"))
            || stPiece.startsWith(QLatin1String("<table:")))
            continue;
        ++iStatement;
        QSqlQuery query(m_db);
        QString stError;
        bool bRefused = false;
        {
            // Only while the statement is compiled and run: statements of
            // the program itself in the pumped events are not the script's.
            ScriptGuard::CStatementCheck check(m_db);
            // A refusal can show in two ways: refusal() names a reason before the statement runs,
            // or exec() fails and lastDenial() holds one. A failure without a denial is an
            // ordinary SQL error and is reported as "failed".
            stError = check.refusal(stPiece);
            bRefused = !stError.isEmpty();
            if (!bRefused && !query.exec(stPiece)) {
                bRefused = !check.lastDenial().isEmpty();
                stError = bRefused ? check.lastDenial() : query.lastError().text();
            }
        }
        if (!stError.isEmpty()) {
            // Ends the statement first, so that it is no longer active on the connection when the
            // transaction is rolled back.
            query.finish();
            m_db.rollback();
            QFile::remove(stPath);
            result.errors << QStringLiteral("%1: statement %2 %3: %4")
                                 .arg(stName)
                                 .arg(iStatement)
                                 .arg(bRefused ? QStringLiteral("refused") : QStringLiteral("failed"), stError);
            return result;
        }
    }
    result.bApplied = m_db.commit();
    if (!result.bApplied) {
        result.errors << QStringLiteral("%1: the update was not committed: %2").arg(stName, m_db.lastError().text());
        // A failed commit can leave the transaction open; this ends it, so the connection can be
        // used again.
        m_db.rollback();
    }
    QFile::remove(stPath);
    // Needed only after a commit, since a rolled-back script left no changes. The check can set
    // bApplied back to false.
    if (result.bApplied)
        checkAfterScript(stName, stBackup, result);
    return result;
}

void CExtentionPackage::checkAfterScript(const QString &stName, const QString &stBackup, SResult &result)
{
    const QString stProblems = ScriptGuard::quickCheckProblems(m_db);
    if (stProblems.isEmpty())
        return;
    // Set before the restore is tried: even when it succeeds, the script's changes are gone and
    // the add-on is not installed.
    result.bApplied = false;
    qWarning("Add-ons: the logbook failed its check after %s: %s", qPrintable(stName), qPrintable(stProblems));
    QString stError;
    // The restored logbook has to pass the check as well. If restore() worked but the check still
    // fails, stError is empty, and the last message says "it fails the check too" instead.
    if (ScriptGuard::restore(m_db, stBackup, &stError) && ScriptGuard::quickCheckProblems(m_db).isEmpty()) {
        qWarning("Add-ons: the logbook was restored from %s", qPrintable(stBackup));
        result.errors << QStringLiteral("%1: the logbook failed its check after the update (%2); it was restored "
                                        "from %3, taken before the update.")
                             .arg(stName, stProblems, stBackup);
        return;
    }
    qWarning("Add-ons: the logbook could not be restored from %s: %s", qPrintable(stBackup), qPrintable(stError));
    result.errors << QStringLiteral("%1: the logbook failed its check after the update (%2) and could not be "
                                    "restored (%3). The copy taken before the update is %4: close the program "
                                    "and copy it over %5.")
                         .arg(stName, stProblems,
                              stError.isEmpty() ? QStringLiteral("it fails the check too") : stError, stBackup,
                              m_db.databaseName());
}

CExtentionPackage::SResult CExtentionPackage::unpackArchive(const QString &stPath, const QString &stDestination)
{
    SResult result;
    if (m_pProgress) {
        m_pProgress->updateActionInfo(QStringLiteral("Data updating ... "));
        m_pProgress->setProgressData(0, 1, 1);
    }
    pumpEvents();
    // The order of the tests matters: the archive's own size, the declared sizes, the real sizes,
    // then the targets. Each step relies on the limits set by the one before, and writing starts
    // after the last.
    if (QFileInfo(stPath).size() > kMaxPackageBytes) {
        result.errors << QStringLiteral("%1 file is too large").arg(stPath);
        return result;
    }
    QZipReader reader(stPath);
    const QVector<QZipReader::FileInfo> members = reader.fileInfoList();
    // An archive without members is 22 bytes long. An empty list from a longer file therefore
    // counts as corrupted, even when the reader reports no error.
    if (reader.status() != QZipReader::NoError || (members.isEmpty() && QFileInfo(stPath).size() > 22)) {
        result.errors << zipStatusText(reader.status(), stPath);
        return result;
    }
    qint64 iTotal = 0;
    for (const QZipReader::FileInfo &member : members) {
        // Each size is bounded before it is added, so a negative or huge one cannot distort the
        // sum. Five members of 60 MiB pass here, but their 300 MiB exceed the package cap of 256
        // MiB below.
        if (member.size < 0 || member.size > kMaxMemberBytes) {
            result.errors << QStringLiteral("%1 file refused: member %2 declares %3 bytes, more than %4")
                                 .arg(stPath, member.filePath)
                                 .arg(member.size)
                                 .arg(kMaxMemberBytes);
            return result;
        }
        iTotal += member.size;
    }
    if (iTotal > kMaxPackageBytes) {
        result.errors << QStringLiteral("%1 file refused: it unpacks to %2 bytes, more than %3")
                             .arg(stPath)
                             .arg(iTotal)
                             .arg(kMaxPackageBytes);
        return result;
    }

    QStringList storedNames;
    const QString stWhy = membersKeepTheirSizes(stPath, storedNames);
    // Names and members are paired by index further down, so their counts must agree. The exact
    // reason goes to the log, while the user gets the general text for a corrupted file.
    if (!stWhy.isEmpty() || storedNames.size() != members.size()) {
        qWarning("Add-ons: %s refused: %s", qPrintable(stPath), qPrintable(stWhy));
        result.errors << zipStatusText(QZipReader::FileError, stPath);
        return result;
    }

    // Every member is checked before anything is written: one that may not
    // land refuses the whole archive.
    const QString stRoot = AddOnPlaces::resolvedPath(stDestination);
    const QStringList served = AddOnPlaces::servedFolders();
    QStringList refusals;
    QStringList targets;
    // Goes through all members instead of stopping at the first refusal, so that the message can
    // name several at once.
    for (int i = 0; i < members.size(); ++i) {
        const QString stRefusal = memberRefusal(members.at(i), storedNames.at(i), stRoot, served);
        if (!stRefusal.isEmpty())
            refusals << QStringLiteral("%1: %2").arg(storedNames.at(i), stRefusal);
        targets << QDir::cleanPath(stRoot + QLatin1Char('/') + members.at(i).filePath);
    }
    if (!refusals.isEmpty()) {
        // One box; a long list is cut so that it still fits a screen.
        constexpr int kListed = 10;
        // With 13 refusals the first 10 are listed, followed by "and 3 more".
        const int iMore = int(refusals.size()) - kListed;
        if (iMore > 0)
            refusals = refusals.mid(0, kListed) << QStringLiteral("and %1 more").arg(iMore);
        result.errors << QStringLiteral("%1 file refused, nothing was installed:\n%2")
                             .arg(stPath, refusals.join(QLatin1Char('\n')));
        return result;
    }
    // The reader must stay open until this returns, because the members' data is read in there.
    result = unpackChecked(reader, members, targets, stRoot, stPath);
    reader.close();
    if (m_pProgress)
        m_pProgress->setValue(1);
    return result;
}

void CExtentionPackage::forgetInstalled(const QString &stFileName)
{
    // The download recorded its entry as installed; a script that rolled
    // back installed nothing, so the entry is offered again.
    CDBQuorvel *pStore = CDBQuorvel::instance();
    if (!pStore->beginGroup(QStringLiteral("ExtrasInstalled")))
        return;
    // A copy of the group's values, so the writes in the loop do not disturb the iteration.
    const QMap<QString, QString> installed = pStore->groupValues();
    // Only the last part of the key is compared, so "a/b/x.sql_upd" matches "x.sql_upd". An empty
    // value means not installed, and entries that are already empty are left alone.
    for (auto it = installed.cbegin(); it != installed.cend(); ++it)
        if (!it.value().isEmpty() && it.key().section(QLatin1Char('/'), -1) == stFileName)
            pStore->setValue(it.key(), QString());
    pStore->endGroup();
}

QString CExtentionPackage::fileSha256(const QString &stPath)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData() reads the file piece by piece and returns false if it does not get to the end, so
    // the hash of a partly read file is not returned.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

CExtentionPackage::SResult CExtentionPackage::applySqlUpdates(const QString &stFolder)
{
    SResult all;
    const QDir folder(stFolder);
    const QStringList names =
        folder.entryList({QStringLiteral("*.sql_upd")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    CDBQuorvel *pStore = CDBQuorvel::instance();
    for (const QString &stName : names) {
        const QString stPath = folder.filePath(stName);
        QString stRecorded;
        if (pStore->beginGroup(verifiedGroup())) {
            stRecorded = pStore->value(stName);
            pStore->endGroup();
        }
        const QString stSha = fileSha256(stPath);
        // The two tests for empty text are needed: with no record and an unreadable file, both
        // texts would be empty and compare as equal.
        if (stRecorded.isEmpty() || stSha.isEmpty() || stRecorded.compare(stSha, Qt::CaseInsensitive) != 0) {
            qInfo("Add-ons: update script %s is not a verified download; left unapplied", qPrintable(stPath));
            all.notes << QStringLiteral("%1 left unapplied: not verified").arg(stPath);
            continue;
        }
        // Drops the last four characters: "fix1.sql_upd" becomes "fix1.sql".
        const QString stScript = stPath.left(stPath.size() - 4);
        if (QFileInfo::exists(stScript) || !QFile::rename(stPath, stScript)) {
            // A file of that name was not verified: neither runs.
            qWarning("Add-ons: update script %s not run: %s is in the way", qPrintable(stPath), qPrintable(stScript));
            all.notes << QStringLiteral("%1 left unapplied: %2 exists").arg(stPath, stScript);
            continue;
        }
        // The record is cleared before the script runs, so it serves for one run. A later file of
        // the same name is applied only after a new record has been made.
        if (pStore->beginGroup(verifiedGroup())) {
            pStore->setValue(stName, QString());
            pStore->endGroup();
        }
        const SResult one = runScript(stScript);
        if (!one.bApplied)
            forgetInstalled(stName);
        all.errors << one.errors;
        // True as soon as one script was applied; the errors of those that failed are still
        // gathered beside it.
        all.bApplied = all.bApplied || one.bApplied;
    }
    return all;
}

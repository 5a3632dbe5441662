/*
 * Guards a user data folder with a QLockFile so that a start can tell whether another process
 * already works there. acquire() makes the attempt and sorts the result into an outcome;
 * heldMessage() and errorText() then question the same lock object, so they are meaningful only
 * after it.
 */
#include "app/instancelock.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const char kLockFileName[] = "Kova4.lock";

QString tr(const char *sz)
{
    return QCoreApplication::translate("CInstanceLock", sz);
}

} // namespace

// The initialisers depend on the member order: the path must be built before the lock that takes
// it.
CInstanceLock::CInstanceLock(const QString &stFolder)
    : m_stFolder(stFolder), m_stPath(QDir(stFolder).absoluteFilePath(QLatin1String(kLockFileName))), m_lock(m_stPath)
{
    // Only a holder that no longer runs makes a lock stale.
    m_lock.setStaleLockTime(0);
}

CInstanceLock::~CInstanceLock() = default;

CInstanceLock::Outcome CInstanceLock::acquire()
{
    QDir().mkpath(m_stFolder);
    if (m_lock.tryLock(0))
        return Outcome::Taken;
    return m_lock.error() == QLockFile::LockFailedError ? Outcome::HeldByOther : Outcome::Unavailable;
}

QString CInstanceLock::heldMessage() const
{
    qint64 iPid = 0;
    QString stHost;
    QString stApp;
    QString stHolder;
    // If the lock's details cannot be read, the holder stays empty and the message simply omits
    // it.
    if (m_lock.getLockInfo(&iPid, &stHost, &stApp))
        stHolder = tr(" (process %1 on %2)").arg(iPid).arg(stHost);
    return tr("The station is already running%1 on the user data folder\n%2\n\nOnly one station can use a user "
              "data folder and its logbook at a time. This start ends here and changes nothing.")
        .arg(stHolder, QDir::toNativeSeparators(m_stFolder));
}

QString CInstanceLock::errorText() const
{
    switch (m_lock.error()) {
    case QLockFile::NoError:
        return QString();
    case QLockFile::LockFailedError:
        return tr("held by another process");
    case QLockFile::PermissionError:
        return tr("no permission to create %1").arg(m_stPath);
    case QLockFile::UnknownError:
        break;
    }
    return tr("cannot create %1").arg(m_stPath);
}

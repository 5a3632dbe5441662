#pragma once

#include <QLockFile>
#include <QString>

// One running station per user data folder: the lock file "Kova4.lock" in
// the folder, held from before the program writes anything there (debug
// log, data files, logbook, settings) until it ends. A second start on the
// same folder finds the lock held and ends without touching anything; a
// lock left by a process that no longer runs (a crash, a kill) is taken
// over. A lock is never taken over by age alone: a station runs for days.
class CInstanceLock
{
public:
    enum class Outcome {
        Taken, // this process holds the lock now
        HeldByOther, // another running process holds it: do not start
        Unavailable // the lock file cannot be made (e.g. a read-only folder)
    };

    explicit CInstanceLock(const QString &stFolder);
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock &) = delete;
    CInstanceLock &operator=(const CInstanceLock &) = delete;

    // Makes the folder when missing, then tries the lock once, without
    // waiting.
    Outcome acquire();
    // The operator's message for HeldByOther: which process holds the
    // folder and that this start changes nothing.
    QString heldMessage() const;
    // The lock file's reason for Unavailable.
    QString errorText() const;

private:
    QString m_stFolder;
    QString m_stPath;
    QLockFile m_lock;
};

#pragma once

// Bytes SQLite writes, by kind of file, counted by a thin layer over the
// default file-system layer (VFS) of the process: every connection opened
// after installSqliteWriteCount(), ours through Qt's driver as well as the
// bench's own, writes through it. Nothing else changes: every call goes on
// to the layer below as it came.

#include <sqlite3.h>

#include <atomic>
#include <cstring>

struct SSqliteWrites
{
    std::atomic<long long> llMain {0}; // the database file itself
    std::atomic<long long> llWal {0}; // "-wal"
    std::atomic<long long> llJournal {0}; // "-journal" (rollback journal)
    std::atomic<long> lSyncs {0}; // xSync on any of them

    void reset()
    {
        llMain = 0;
        llWal = 0;
        llJournal = 0;
        lSyncs = 0;
    }
};

namespace sqlitecount {

inline SSqliteWrites &counts()
{
    static SSqliteWrites s;
    return s;
}

struct File
{
    sqlite3_file base;
    std::atomic<long long> *pCounter; // null: not counted
    sqlite3_file *pReal; // follows this struct in the same allocation
};

inline sqlite3_vfs *&realVfs()
{
    static sqlite3_vfs *p = nullptr;
    return p;
}

inline sqlite3_file *real(sqlite3_file *p)
{
    return reinterpret_cast<File *>(p)->pReal;
}

inline int xClose(sqlite3_file *p)
{
    sqlite3_file *pReal = real(p);
    return pReal->pMethods ? pReal->pMethods->xClose(pReal) : SQLITE_OK;
}
inline int xRead(sqlite3_file *p, void *pBuf, int iAmt, sqlite3_int64 iOfst)
{
    return real(p)->pMethods->xRead(real(p), pBuf, iAmt, iOfst);
}
inline int xWrite(sqlite3_file *p, const void *pBuf, int iAmt, sqlite3_int64 iOfst)
{
    if (File *pFile = reinterpret_cast<File *>(p); pFile->pCounter)
        *pFile->pCounter += iAmt;
    return real(p)->pMethods->xWrite(real(p), pBuf, iAmt, iOfst);
}
inline int xTruncate(sqlite3_file *p, sqlite3_int64 iSize)
{
    return real(p)->pMethods->xTruncate(real(p), iSize);
}
inline int xSync(sqlite3_file *p, int iFlags)
{
    ++counts().lSyncs;
    return real(p)->pMethods->xSync(real(p), iFlags);
}
inline int xFileSize(sqlite3_file *p, sqlite3_int64 *piSize)
{
    return real(p)->pMethods->xFileSize(real(p), piSize);
}
inline int xLock(sqlite3_file *p, int i)
{
    return real(p)->pMethods->xLock(real(p), i);
}
inline int xUnlock(sqlite3_file *p, int i)
{
    return real(p)->pMethods->xUnlock(real(p), i);
}
inline int xCheckReservedLock(sqlite3_file *p, int *pi)
{
    return real(p)->pMethods->xCheckReservedLock(real(p), pi);
}
inline int xFileControl(sqlite3_file *p, int iOp, void *pArg)
{
    return real(p)->pMethods->xFileControl(real(p), iOp, pArg);
}
inline int xSectorSize(sqlite3_file *p)
{
    return real(p)->pMethods->xSectorSize(real(p));
}
inline int xDeviceCharacteristics(sqlite3_file *p)
{
    return real(p)->pMethods->xDeviceCharacteristics(real(p));
}
inline int xShmMap(sqlite3_file *p, int iPg, int pgsz, int bExtend, void volatile **pp)
{
    return real(p)->pMethods->xShmMap(real(p), iPg, pgsz, bExtend, pp);
}
inline int xShmLock(sqlite3_file *p, int iOffset, int n, int iFlags)
{
    return real(p)->pMethods->xShmLock(real(p), iOffset, n, iFlags);
}
inline void xShmBarrier(sqlite3_file *p)
{
    real(p)->pMethods->xShmBarrier(real(p));
}
inline int xShmUnmap(sqlite3_file *p, int bDelete)
{
    return real(p)->pMethods->xShmUnmap(real(p), bDelete);
}
inline int xFetch(sqlite3_file *p, sqlite3_int64 iOfst, int iAmt, void **pp)
{
    return real(p)->pMethods->xFetch(real(p), iOfst, iAmt, pp);
}
inline int xUnfetch(sqlite3_file *p, sqlite3_int64 iOfst, void *pv)
{
    return real(p)->pMethods->xUnfetch(real(p), iOfst, pv);
}

inline int xOpen(sqlite3_vfs *pVfs, const char *zName, sqlite3_file *p, int iFlags, int *piOutFlags)
{
    // The version 3 methods, less those the real file does not have.
    static sqlite3_io_methods s_methods = {3,
                                           xClose,
                                           xRead,
                                           xWrite,
                                           xTruncate,
                                           xSync,
                                           xFileSize,
                                           xLock,
                                           xUnlock,
                                           xCheckReservedLock,
                                           xFileControl,
                                           xSectorSize,
                                           xDeviceCharacteristics,
                                           xShmMap,
                                           xShmLock,
                                           xShmBarrier,
                                           xShmUnmap,
                                           xFetch,
                                           xUnfetch};
    (void)pVfs;
    File *pFile = reinterpret_cast<File *>(p);
    pFile->pReal = reinterpret_cast<sqlite3_file *>(pFile + 1);
    pFile->pCounter = nullptr;
    SSqliteWrites &c = counts();
    if (iFlags & SQLITE_OPEN_MAIN_DB)
        pFile->pCounter = &c.llMain;
    else if (iFlags & SQLITE_OPEN_WAL)
        pFile->pCounter = &c.llWal;
    else if (iFlags & SQLITE_OPEN_MAIN_JOURNAL)
        pFile->pCounter = &c.llJournal;
    const int rc = realVfs()->xOpen(realVfs(), zName, pFile->pReal, iFlags, piOutFlags);
    if (!pFile->pReal->pMethods) {
        p->pMethods = nullptr;
        return rc;
    }
    static sqlite3_io_methods s_v1 = s_methods;
    static sqlite3_io_methods s_v2 = s_methods;
    s_v1.iVersion = 1;
    s_v2.iVersion = 2;
    const int iVersion = pFile->pReal->pMethods->iVersion;
    p->pMethods = iVersion >= 3 ? &s_methods : iVersion == 2 ? &s_v2 : &s_v1;
    return rc;
}

} // namespace sqlitecount

// Puts the counting layer in as the process's default; false when SQLite
// has no default layer to wrap. Call before any connection is opened.
inline bool installSqliteWriteCount()
{
    static sqlite3_vfs s_vfs;
    sqlite3_vfs *pReal = sqlite3_vfs_find(nullptr);
    if (!pReal)
        return false;
    sqlitecount::realVfs() = pReal;
    s_vfs = *pReal;
    s_vfs.zName = "kova4-count";
    s_vfs.szOsFile = int(sizeof(sqlitecount::File)) + pReal->szOsFile;
    s_vfs.xOpen = sqlitecount::xOpen;
    // Other methods (delete, access, time, ...) act on no open file and go
    // to the real layer: pVfs is handed on as ours, which they do not use
    // beyond its pAppData, copied from the real one.
    return sqlite3_vfs_register(&s_vfs, 1) == SQLITE_OK;
}

#pragma once

#include <QString>

class QSqlDatabase;
struct SWorkedCounts;

// The worked-before read of start-up: call, band, mode and prefix of every
// distinct logged QSO whose transmit frequency lies in an "ALL" band,
// counted as the worked-calls index counts them.

// Reads the log on the given connection into counts. Returns the number of
// rows read; a failing query adds nothing and returns -1.
int countWorkedQsos(const QSqlDatabase &db, SWorkedCounts &counts);

// Fills the worked-calls index at once from the given connection. Returns
// what countWorkedQsos returns.
int preloadWorkedIndex(const QSqlDatabase &db);

// Starts the same read of the logbook file on a worker thread, with a
// read-only connection of its own, and hands it to the worked-calls index
// as its pending load: the index takes the counts as soon as they are read
// (in the GUI thread's event loop), and any use of the index before that
// waits for them. Call from the GUI thread, after the logbook is open.
void startWorkedIndexPreload(const QString &stDbFile);

// The same read, handed to the index as its pending load at once but begun
// only by startPreparedWorkedIndexPreload, or by the index's first use if
// that comes first (which then waits for it). Lets the start-up finish its
// writes to the logbook before the read takes the file's read lock. Call
// both from the GUI thread; the start does nothing when no read is
// prepared or it has begun.
void prepareWorkedIndexPreload(const QString &stDbFile);
void startPreparedWorkedIndexPreload();

#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;

// One row of the band plan that a new logbook file starts with.
struct DefaultBandRow
{
    const char *szBand;
    const char *szMode;
    const char *szTrcvr;
    quint32 uiStartFq; // kHz
    quint32 uiEndFq; // kHz
    quint32 uiDefFq; // kHz
};

// Creation and per-open maintenance of the logbook tables. All operations are
// static and run on the connection they are given (the logbook's default
// connection unless stated). Failures of CREATE, band-row INSERT, PRAGMA and
// ALTER statements are shown through showInitError and the caller goes on;
// failed index creation and failed main-mode inserts are silent.
class CInitDB
{
public:
    CInitDB() = delete;

    static void createLogQso(QSqlDatabase db = QSqlDatabase::database());
    static void createBandsList(QSqlDatabase db = QSqlDatabase::database());
    static void createContest(QSqlDatabase db = QSqlDatabase::database());
    static void createCty2Dxcc(QSqlDatabase db = QSqlDatabase::database());
    static void createMainMode(QSqlDatabase db = QSqlDatabase::database());
    static void createQsoContest(QSqlDatabase db = QSqlDatabase::database());

    // Adds the start-time index to tbl_logQSO when missing.
    static void upgradeLogQso(QSqlDatabase db);
    // Creates the view vwLogData over tbl_logQSO when missing (silently
    // nothing on a read-only file).
    static void createLogDataView(QSqlDatabase db);
    // Adds the columns isActive and isModified to tbl_bandsList when missing.
    static void upgradeBandsList(QSqlDatabase db);
    // Replaces the rows of tbl_mainMode with one (mode, submode) row for every
    // entry of the mode table, modes in key order, each list in its order.
    static void refillMainModes(QSqlDatabase db, const QMap<QString, QStringList> &modeTable);

    // Critical box "Unable to initialize Database" naming the failed statement.
    static void showInitError(const QSqlError &error, const QString &stStatement);

    // The CREATE statements of the two tables that CDBQuorvel creates itself.
    static QString settingsTableSql();
    static QString dbVersionTableSql();

    // The 56 rows a new tbl_bandsList receives, in insert order.
    static const DefaultBandRow *defaultBandPlan(int *pCount);
};

#pragma once

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A worker's own connection to the logbook file, opened in the worker's
// thread and removed there before the worker returns (a connection serves
// only the thread that made it). A read-only one opens the file read-only;
// none creates a missing file.
class ScanConnection
{
public:
    ScanConnection(const QString &stFile, bool bWrite)
    {
        static QAtomicInt s_iSerial;
        m_stName = QStringLiteral("kova_logscan_%1").arg(s_iSerial.fetchAndAddRelaxed(1));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_stName);
        m_db.setDatabaseName(stFile);
        if (!bWrite)
            m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (stFile.isEmpty() || !QFileInfo(stFile).isFile())
            m_stError = QStringLiteral("logbook file not found: \"%1\"").arg(stFile);
        else if (!m_db.open())
            m_stError = m_db.lastError().text();
    }
    ~ScanConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_stName);
    }
    ScanConnection(const ScanConnection &) = delete;
    ScanConnection &operator=(const ScanConnection &) = delete;

    bool isOpen() const { return m_stError.isEmpty(); }
    QString error() const { return m_stError; }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_stName;
    QSqlDatabase m_db;
    QString m_stError;
};

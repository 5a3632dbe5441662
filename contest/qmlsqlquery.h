#pragma once

#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// SQL of a QML module's own on the logbook (QML type "Query" of module
// "SQLQUERY" 1.0): setSql, execSql, then next and value until next answers
// false. The text runs unchanged on the program's logbook connection, in
// the GUI thread; a failed statement only makes execSql answer false.
class CQMLSqlQuery : public QObject, public QSqlQuery
{
    Q_OBJECT
public:
    explicit CQMLSqlQuery(QObject *parent = nullptr);
    ~CQMLSqlQuery() override;

    // Column _idx of the current row; invalid without a row or column.
    Q_INVOKABLE QVariant value(int _idx);
    // Runs the stored text; the result stands before its first row.
    Q_INVOKABLE bool execSql();
    Q_INVOKABLE QString sqlRequest();
    Q_INVOKABLE void setSql(QString _st);
    // False after the last row or without a result.
    Q_INVOKABLE bool next();

private:
    QString m_stSql;
};

// The current mode, band and frequencies for a module (QML type
// "QmlModeData" 1.0). Read-only in QML; the main window fills it. The baud
// rate is never set and reads 0.
class CQmlModeData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sMode READ sMode CONSTANT)
    Q_PROPERTY(uint uiBaudrate READ uiBaudrate CONSTANT)
    Q_PROPERTY(QString sBand READ sBand CONSTANT)
    Q_PROPERTY(uint uiFqRx READ uiFqRx CONSTANT)
    Q_PROPERTY(uint uiFqTx READ uiFqTx CONSTANT)
public:
    explicit CQmlModeData(QObject *parent = nullptr) : QObject(parent) {}

    QString sMode() const { return m_stMode; }
    uint uiBaudrate() const { return m_uiBaudrate; }
    QString sBand() const { return m_stBand; }
    uint uiFqRx() const { return m_uiFqRx; }
    uint uiFqTx() const { return m_uiFqTx; }

    // The fill: mode name, band and frequencies (Hz) of the QSO being entered.
    void fill(const QString &stMode, const QString &stBand, uint uiFqRx, uint uiFqTx)
    {
        m_stMode = stMode;
        m_stBand = stBand;
        m_uiFqRx = uiFqRx;
        m_uiFqTx = uiFqTx;
    }

private:
    QString m_stMode;
    uint m_uiBaudrate = 0;
    QString m_stBand;
    uint m_uiFqRx = 0;
    uint m_uiFqTx = 0;
};

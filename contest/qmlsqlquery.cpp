/*
 * Lets QML run SQL on the logbook connection in two steps, storing the text first and running it
 * later, so sqlRequest may name a statement that has not run yet.
 */
#include "contest/qmlsqlquery.h"

#include "logbook/cdbquorvel.h"

#include <QSqlRecord>

CQMLSqlQuery::CQMLSqlQuery(QObject *parent) : QObject(parent), QSqlQuery(CDBQuorvel::instance()->database()) {}

CQMLSqlQuery::~CQMLSqlQuery() = default;

QVariant CQMLSqlQuery::value(int _idx)
{
    // Asked only where an answer exists: Qt warns about the rest.
    if (!isActive() || !isValid() || _idx < 0 || _idx >= record().count())
        return QVariant();
    return QSqlQuery::value(_idx);
}

bool CQMLSqlQuery::execSql()
{
    return QSqlQuery::exec(m_stSql);
}

QString CQMLSqlQuery::sqlRequest()
{
    return m_stSql;
}

void CQMLSqlQuery::setSql(QString _st)
{
    m_stSql = _st;
}

bool CQMLSqlQuery::next()
{
    // An INSERT or UPDATE may have succeeded and be active, yet it has no rows to step through.
    if (!isActive() || !isSelect())
        return false;
    return QSqlQuery::next();
}

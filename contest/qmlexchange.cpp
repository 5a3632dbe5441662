/*
 * Carries requests and answers between the program and QML modules as values in a QVariant, and
 * finds the object in a module's tree that declares a given method. A write through varData ends
 * in fromVariant(), which turns either form of a record into a copy.
 */
#include "contest/qmlexchange.h"

#include <QMetaMethod>

CQMLExchange::CQMLExchange(QObject *parent) : QObject(parent) {}

CQMLExchange::CQMLExchange(QMLExchangeType eType, const QVariant &data) : m_eType(eType), m_data(data) {}

CQMLExchange::CQMLExchange(const CQMLExchange &other)
    : QObject(nullptr), m_eType(other.m_eType), m_eErr(other.m_eErr), m_data(other.m_data)
{
}

CQMLExchange &CQMLExchange::operator=(const CQMLExchange &other)
{
    m_eType = other.m_eType;
    m_eErr = other.m_eErr;
    m_data = other.m_data;
    return *this;
}

CQMLExchange::~CQMLExchange() = default;

QVariant CQMLExchange::varData() const
{
    return QVariant::fromValue(*this);
}

void CQMLExchange::setVarData(const QVariant &v)
{
    *this = fromVariant(v);
}

CQMLExchange CQMLExchange::fromVariant(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<CQMLExchange>())
        return v.value<CQMLExchange>();
    if (v.canConvert<QObject *>()) {
        if (auto *pRecord = qobject_cast<CQMLExchange *>(v.value<QObject *>()))
            return *pRecord;
    }
    // A null object pointer ends here too. Writing such a value to varData resets the record to
    // UNKNOWN, ERROR_UNKNOWN and no data.
    return CQMLExchange();
}

CQmlCheckCallData::CQmlCheckCallData(const QsoData &qso, QObject *parent)
    : QObject(parent), m_stCall(qso.stCall), m_stMode(qso.stMode), m_uiFrRx(qso.uiFqRx), m_uiFrTx(qso.uiFqTx)
{
}

QObject *findMethodObject(QObject *pObject, const char *pszSignature)
{
    if (!pObject)
        return nullptr;
    const QMetaObject *pMeta = pObject->metaObject();
    int nMatches = 0;
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        // This is a substring test: for "cmd(QVariant)", an object declaring cmd(QVariant) and
        // xcmd(QVariant) counts 2, so the search goes on in its children.
        if (pMeta->method(i).methodSignature().contains(pszSignature))
            ++nMatches;
    }
    if (nMatches == 1)
        return pObject;
    for (QObject *pChild : pObject->children()) {
        if (QObject *pFound = findMethodObject(pChild, pszSignature))
            return pFound;
    }
    return nullptr;
}

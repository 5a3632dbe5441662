#pragma once

#include "logbook/qsodata.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// The request and answer record of the newest module generation: a request
// type, an outcome and one value. Travels by value inside a QVariant; a copy
// takes type, err and data and never a parent, so a copy of a record that
// QML made outlives it. QML type "QMLExchange" 1.0.
//
// In QML a module reads a request through varData (writing a wrapped
// record copies its three fields) and answers with its own record or that
// record's varData.
class CQMLExchange : public QObject
{
    Q_OBJECT
public:
    enum QMLExchangeType {
        UNKNOWN = 0,
        ADD_QSO = 1,
        ADD_QSOS = 2,
        DEL_QSO = 3,
        DEL_QSOS = 4,
        CHECK_CALL = 5,
        CHECK_CALLS = 6,
        CHECK_CALL_PARTIAL = 7,
        CHECK_CALLS_PARTIAL = 8,
        GET_QSO_EXCH_SENT = 9,
        GET_QSO_EXCH_RCVD = 10,
        GET_QSO_EXCH_VALID = 11,
        SET_MODE = 12,
        SET_FQ = 13,
        SET_BAND = 14,
        GET_COUNT_QSO = 15,
        GET_SCORE = 16,
    };
    Q_ENUM(QMLExchangeType)
    enum QMLExchangeErrorCode {
        OK = 0,
        ERROR_BADCALL = 1001,
        ERROR_TYPE = 1002,
        ERROR_UNKNOWN_DXCC = 1003,
        ERROR_UNKNOWN = 2001,
    };
    Q_ENUM(QMLExchangeErrorCode)

    Q_PROPERTY(QMLExchangeType type READ type WRITE setType)
    Q_PROPERTY(QMLExchangeErrorCode err READ err WRITE setErr)
    Q_PROPERTY(QVariant data READ data WRITE setData)
    Q_PROPERTY(QVariant varData READ varData WRITE setVarData)

    explicit CQMLExchange(QObject *parent = nullptr);
    CQMLExchange(QMLExchangeType eType, const QVariant &data);
    CQMLExchange(const CQMLExchange &other);
    CQMLExchange &operator=(const CQMLExchange &other);
    ~CQMLExchange() override;

    QMLExchangeType type() const { return m_eType; }
    void setType(QMLExchangeType e) { m_eType = e; }
    QMLExchangeErrorCode err() const { return m_eErr; }
    void setErr(QMLExchangeErrorCode e) { m_eErr = e; }
    QVariant data() const { return m_data; }
    void setData(const QVariant &v) { m_data = v; }
    QVariant varData() const;
    void setVarData(const QVariant &v);

    // The record a value holds: a wrapped record, or a record object that
    // QML handed over; anything else gives a default record.
    static CQMLExchange fromVariant(const QVariant &v);

private:
    QMLExchangeType m_eType = UNKNOWN;
    QMLExchangeErrorCode m_eErr = ERROR_UNKNOWN;
    QVariant m_data;
};

Q_DECLARE_METATYPE(CQMLExchange)

// A call check handed to a module for the length of one signal: the call,
// mode and frequencies of a QSO. The module answers from its handler and
// keeps no reference.
class CQmlCheckCallData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sCall READ sCall CONSTANT)
    Q_PROPERTY(QString sMode READ sMode CONSTANT)
    Q_PROPERTY(uint uiFrRx READ uiFrRx CONSTANT)
    Q_PROPERTY(uint uiFrTx READ uiFrTx CONSTANT)
public:
    explicit CQmlCheckCallData(const QsoData &qso, QObject *parent = nullptr);

    QString sCall() const { return m_stCall; }
    QString sMode() const { return m_stMode; }
    uint uiFrRx() const { return m_uiFrRx; }
    uint uiFrTx() const { return m_uiFrTx; }

private:
    QString m_stCall;
    QString m_stMode;
    uint m_uiFrRx = 0;
    uint m_uiFrTx = 0;
};

// The first object of a module's item tree whose own class declares exactly
// one method whose signature contains stSignature ("cmd(QVariant)",
// "cmdVariant(QVariant)"); inherited methods do not count. Depth first in
// child order; an object with two matching methods is passed over. Null
// when none answers.
QObject *findMethodObject(QObject *pObject, const char *pszSignature);

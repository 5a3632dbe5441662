#pragma once

#include "logbook/qsodata.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// The running contest, as the windows ask it. So far without a contest
// module behind it: the rules come with the contest engine, and until then
// the contest knows no QSO state and accepts no exchange.
class CContestMode : public QObject
{
    Q_OBJECT
public:
    explicit CContestMode(QObject *parent = nullptr);
    ~CContestMode() override;

    // Record id to QSO state of each QSO (type 0: the plain state check;
    // state 0 is a QSO before). Empty without a module.
    virtual QMap<uint, int> checkQsoState(const QList<QsoData> &qsos, const QJsonObject &extra, int iType);
    // Non-zero when the contest module accepts the exchange.
    virtual int isExchValid(const QString &stExchange);
    // The exchange the module expects from the QSO's station; empty
    // without a module.
    virtual QString getQsoExch(const QsoData &qso);
    // Hands a command (JSON text) to the contest module's command entry and
    // checks its reply for an error, a status and a message. Without a
    // module nothing runs.
    virtual void runCmd(const QString &stJson);
    // The running contest's name; empty without a module.
    virtual QString contestName() const;
};

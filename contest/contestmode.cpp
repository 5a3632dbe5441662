#include "contest/contestmode.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcContestMode, "kova.contest")

CContestMode::CContestMode(QObject *parent) : QObject(parent) {}

CContestMode::~CContestMode() = default;

QMap<uint, int> CContestMode::checkQsoState(const QList<QsoData> &, const QJsonObject &, int)
{
    return {};
}

int CContestMode::isExchValid(const QString &)
{
    return 0;
}

QString CContestMode::getQsoExch(const QsoData &)
{
    return QString();
}

void CContestMode::runCmd(const QString &stJson)
{
    qCDebug(lcContestMode) << "no contest module for the command" << stJson;
}

QString CContestMode::contestName() const
{
    return QString();
}

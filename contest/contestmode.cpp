#include "contest/contestmode.h"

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

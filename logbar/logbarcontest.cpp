#include "logbar/logbarcontest.h"

CLogbarContest::CLogbarContest(QWidget *parent) : CLogbarBaseWidget(parent)
{
    setObjectName(QStringLiteral("LogBarContest"));
    hide();
}

CLogbarContest::~CLogbarContest() = default;

void CLogbarContest::addWorkedContestQso(const QsoData &) {}

QChar CLogbarContest::nextCallTxChar()
{
    return QChar(187);
}

void CLogbarContest::commitContestCall() {}
void CLogbarContest::beginCallTransmit(bool) {}

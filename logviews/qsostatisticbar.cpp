#include "logviews/qsostatisticbar.h"

CQsoStatisticBar::CQsoStatisticBar(QWidget *parent) : QWidget(parent) {}

CQsoStatisticBar::~CQsoStatisticBar() = default;

void CQsoStatisticBar::OnCallChanged(QObject *, QString stCall)
{
    m_stCall = stCall;
}

void CQsoStatisticBar::OnContestCallChanged(QObject *, QList<QsoData> list)
{
    m_stCall = list.isEmpty() ? QString() : list.first().stCall;
}

void CQsoStatisticBar::OnLocatorChanged(QObject *, QString, QString) {}

void CQsoStatisticBar::OnNewQSO(QObject *, QsoData) {}

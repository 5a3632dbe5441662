#include "services/searchcallbookdata.h"

CSearchCallBookData::CSearchCallBookData(QObject *parent) : QObject(parent) {}

CSearchCallBookData::~CSearchCallBookData() = default;

void CSearchCallBookData::reLoadSettings()
{
    // No callbook service exists yet, so there is nothing to read.
}

void CSearchCallBookData::OnCallChanged(QObject *sender, QString call)
{
    // With no service enabled no look-up starts, whatever the call.
    Q_UNUSED(sender);
    Q_UNUSED(call);
}

#pragma once

#include <QString>

// What the long log operations (import, export, bulk insert, write-back)
// report while they run. The progress dialog of the GUI implements it; the
// engines never touch a widget. Every call comes from the thread that runs
// the operation (the GUI thread for all of them). A null pointer where an
// operation takes one means "no progress display".
class CLogProgress
{
public:
    virtual ~CLogProgress() = default;
    virtual void setProgressData(int iMinimum, int iMaximum, int iStep) = 0;
    virtual void setValue(int iValue) = 0;
    virtual void updateActionInfo(const QString &stText) = 0;
    virtual void updateStatusInfo(const QString &stText) = 0;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Reaches the shared progress dialog through its slots by name, so that the
// country engines drive it without linking the widget library. Any object
// with the slots of the relay's rows in platform/progresscontract.h
// (setProgressData(int,int,int), setValue(int), updateStatusInfo(QString))
// serves; a null object makes every call a no-op. A call the object cannot
// take is logged and otherwise ignored. GUI thread only.
class ProgressRelay
{
public:
    explicit ProgressRelay(QObject *pDialog) : m_pDialog(pDialog) {}

    bool present() const { return !m_pDialog.isNull(); }
    void setRange(int iMinimum, int iMaximum, int iStep = 1);
    void setValue(int iValue);
    void setStatus(const QString &stText);
    // Lets the window repaint and react while a long step runs.
    static void processEvents();

private:
    void reportFailure(const char *pszSignature) const;

    QPointer<QObject> m_pDialog;
};

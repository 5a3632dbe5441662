/*
 * Turns each progress step into a slot call by name on the dialog, which is held through a
 * QPointer and so reads as null once it is destroyed.
 */
#include "country/progressrelay.h"

#include "country/dxccdatabase.h"
#include "platform/progresscontract.h"

#include <QCoreApplication>

void ProgressRelay::setRange(int iMinimum, int iMaximum, int iStep)
{
    // Without a dialog the test stops here, so nothing is invoked or logged.
    if (m_pDialog
        && !progressInvoke(m_pDialog, kProgressSetRangeStep, Q_ARG(int, iMinimum), Q_ARG(int, iMaximum),
                           Q_ARG(int, iStep)))
        reportFailure(kProgressSetRangeStep);
}

void ProgressRelay::setValue(int iValue)
{
    if (m_pDialog && !progressInvoke(m_pDialog, kProgressSetValue, Q_ARG(int, iValue)))
        reportFailure(kProgressSetValue);
}

void ProgressRelay::setStatus(const QString &stText)
{
    if (m_pDialog && !progressInvoke(m_pDialog, kProgressStatusInfo, Q_ARG(QString, stText)))
        reportFailure(kProgressStatusInfo);
}

void ProgressRelay::reportFailure(const char *pszSignature) const
{
    qCWarning(lcCountry) << "progress dialog" << m_pDialog->metaObject()->className() << "did not take" << pszSignature;
}

void ProgressRelay::processEvents()
{
    // Runs pending events before returning, so other slots may run in the middle of the caller's
    // step.
    QCoreApplication::processEvents();
}

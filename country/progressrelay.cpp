#include "country/progressrelay.h"

#include <QCoreApplication>

void ProgressRelay::setRange(int iMinimum, int iMaximum, int iStep)
{
    if (m_pDialog)
        QMetaObject::invokeMethod(m_pDialog, "setProgressData", Qt::DirectConnection, Q_ARG(int, iMinimum),
                                  Q_ARG(int, iMaximum), Q_ARG(int, iStep));
}

void ProgressRelay::setValue(int iValue)
{
    if (m_pDialog)
        QMetaObject::invokeMethod(m_pDialog, "setValue", Qt::DirectConnection, Q_ARG(int, iValue));
}

void ProgressRelay::setStatus(const QString &stText)
{
    if (m_pDialog)
        QMetaObject::invokeMethod(m_pDialog, "updateStatusInfo", Qt::DirectConnection, Q_ARG(QString, stText));
}

void ProgressRelay::processEvents()
{
    QCoreApplication::processEvents();
}

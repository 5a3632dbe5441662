#pragma once

// A CAT host object as the CAT bar is one: it declares every host-side
// signal and slot of the driver connections and records what arrives, in
// order, as short texts ("state 1", "fqA 14074000", "mode 0 USB", "vfo 2",
// "cw 0 0 1 650").

#include "catdrivers/framework/catinterface.h"

#include <QObject>
#include <QStringList>
#include <QtTest>

class FakeCatHost : public QObject
{
    Q_OBJECT
public:
    QStringList m_listEvents;
    QList<int> m_listStates;

    QStringList eventsWithout(const QString &stPrefix) const
    {
        QStringList list;
        for (const QString &st : m_listEvents) {
            if (!st.startsWith(stPrefix))
                list << st;
        }
        return list;
    }

    // Connections made to one of this host's signals, by its SIGNAL() text.
    int receiversOf(const char *pszSignal) const { return receivers(pszSignal); }

signals:
    void signalRXGetCatSettings();
    void signalOnModeChanged(quint32 uCode, const QString &stName);
    void signalSetPttOn();
    void signalSetPttOff();
    void signalSetDtrState(bool bState);
    void signalOnFqChanged_A(quint32 uHz);
    void signalOnFqChanged_B(quint32 uHz);
    void signalSetVfoIndex(QObject *pSender, int iVfo);
    void signalSendCatCommand(QString stCmd, bool bHex);

public slots:
    void slotCatError(qint32 iState)
    {
        m_listStates << iState;
        m_listEvents << QStringLiteral("state %1").arg(iState);
    }
    void slotSWSetCatSettings(CCatSettings &s)
    {
        m_listEvents << QStringLiteral("cw %1 %2 %3 %4")
                            .arg(int(s.m_bCwViaSoundCard))
                            .arg(int(s.m_bCwViaCatCommand))
                            .arg(int(s.m_bCwInLSB))
                            .arg(s.m_iCwPitch);
    }
    void slotModeChanged(quint32 uCode, const QString &stName)
    {
        m_listEvents << QStringLiteral("mode %1 %2").arg(uCode).arg(stName);
    }
    void slotFqChanged_A(quint32 uHz) { m_listEvents << QStringLiteral("fqA %1").arg(uHz); }
    void slotFqChanged_B(quint32 uHz) { m_listEvents << QStringLiteral("fqB %1").arg(uHz); }
    void slotVFOchanged(int iVfo) { m_listEvents << QStringLiteral("vfo %1").arg(iVfo); }
};

// The host's request of an action text: "fqA 14074000", "fqB ...",
// "mode 2", "vfo 2", "ptt", "pttoff", "cw" and "cwoff" (the key line),
// "raw FA;", "hex 46 41 3b". An unknown text fails the running test.
inline void request(FakeCatHost &host, const QString &stAction)
{
    const QString stVerb = stAction.section(' ', 0, 0);
    const QString stArg = stAction.section(' ', 1);
    if (stVerb == "fqA")
        emit host.signalOnFqChanged_A(stArg.toUInt());
    else if (stVerb == "fqB")
        emit host.signalOnFqChanged_B(stArg.toUInt());
    else if (stVerb == "mode")
        emit host.signalOnModeChanged(quint32(stArg.toLongLong()), QStringLiteral("ignored"));
    else if (stVerb == "vfo")
        emit host.signalSetVfoIndex(&host, stArg.toInt());
    else if (stVerb == "ptt")
        emit host.signalSetPttOn();
    else if (stVerb == "pttoff")
        emit host.signalSetPttOff();
    else if (stVerb == "cw")
        emit host.signalSetDtrState(true);
    else if (stVerb == "cwoff")
        emit host.signalSetDtrState(false);
    else if (stVerb == "raw")
        emit host.signalSendCatCommand(stArg, false);
    else if (stVerb == "hex")
        emit host.signalSendCatCommand(stArg, true);
    else
        QFAIL(qPrintable("unknown action " + stAction));
}

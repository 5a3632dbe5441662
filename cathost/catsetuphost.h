#pragma once

#include "catdrivers/framework/catinterface.h"

#include <QObject>

// The host side of the driver contract with nothing behind it: the object a
// driver instance attaches to while only its settings are shown (from the
// CAT list, without a CAT bar), so that every connection the driver makes
// by text finds its end.
class CatSetupHost : public QObject
{
    Q_OBJECT
public:
    explicit CatSetupHost(QObject *pParent = nullptr) : QObject(pParent) {}

    int settingsReceived() const { return m_iSettings; }

signals:
    void signalRXGetCatSettings();
    void signalOnModeChanged(quint32, const QString &);
    void signalSetPttOn();
    void signalSetPttOff();
    void signalSetDtrState(bool);
    void signalOnFqChanged_A(quint32);
    void signalOnFqChanged_B(quint32);
    void signalSetVfoIndex(QObject *, int);
    void signalSendCatCommand(QString, bool);

public slots:
    void slotCatError(qint32) {}
    void slotSWSetCatSettings(CCatSettings &) { ++m_iSettings; }
    void slotModeChanged(quint32, const QString &) {}
    void slotFqChanged_A(quint32) {}
    void slotFqChanged_B(quint32) {}
    void slotVFOchanged(int) {}

private:
    int m_iSettings = 0;
};

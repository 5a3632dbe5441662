#pragma once

// What every cluster panel test starts from: a temporary home holding the
// ini file and the logbook, an empty spot store, and spots as the telnet
// cluster stores them.

#include "cluster/kovdxdata.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"

#include <QDateTime>
#include <QScopedPointer>
#include <QTemporaryDir>

namespace clustertest {

// A new folder for the ini file and the logbook, opened, and a new store;
// false when the logbook does not open.
inline bool openPanelHome(QScopedPointer<QTemporaryDir> &pDir, QScopedPointer<CDBQuorvel> &pDb,
                          QScopedPointer<CKovDxDataContainer> &pStore)
{
    pDir.reset(new QTemporaryDir);
    setSettingsFile(pDir->filePath(QStringLiteral("kova.ini")));
    pDb.reset(new CDBQuorvel);
    if (!pDb->openFile(pDir->filePath(QStringLiteral("log.db3"))))
        return false;
    pStore.reset(new CKovDxDataContainer);
    return true;
}

// One key of the cluster settings in the ini file ("Panels"/"DxClusterSettingsDlg").
inline void setClusterSetting(const QString &stKey, const QVariant &value)
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
    settings.setValue(stKey, value);
}

// A valid spot of the call on dFq kHz, heard now by DL1AA.
inline CKovDxData storedSpot(const QString &stCall, double dFq, int iSource = DxSourceTelnet)
{
    CKovDxData d;
    d.setValid(true);
    d.m_stCall = stCall;
    d.m_iFq = dFq;
    d.m_dxQSOSource = iSource;
    d.m_timeUTC = QDateTime::currentDateTimeUtc();
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = QStringLiteral("DL1AA");
    d.addSpotter(spotter);
    return d;
}

} // namespace clustertest

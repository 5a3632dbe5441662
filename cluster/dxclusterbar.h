#pragma once

#include "cluster/kovdxdata.h"

#include <QList>
#include <QMainWindow>

class CKovDxDataContainer;
class CdxClusterSettingsDlg;
class CdxClusterWidget;
class CDBQuorvel;

// The window in the DX cluster's dock that carries the cluster panel: it
// hands the program's own spots to the panel and reports the spot the
// operator picks there. GUI thread only.
class CdxClusterBar : public QMainWindow
{
    Q_OBJECT
public:
    // The store is the process-wide one unless given.
    explicit CdxClusterBar(QWidget *parent = nullptr, CKovDxDataContainer *pStore = nullptr, CDBQuorvel *pDb = nullptr);
    ~CdxClusterBar() override;

    // Stamps the spot with the UTC time it arrived and stores it.
    void addDxData(const CKovDxData &spot);
    // Every spot of the store, the program's own included.
    QList<CKovDxData> spots() const;
    CdxClusterWidget *clusterWidget() const { return m_clusterWidget; }

signals:
    void signalDxSelected(CKovDxData spot);

public slots:
    // Redraws the QSO-state buttons in the new colours.
    void slotColorsChanged();

private:
    CdxClusterWidget *m_clusterWidget;
    CdxClusterSettingsDlg *m_dlgSettings;
};

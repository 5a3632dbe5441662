#pragma once

#include "logbook/qsodata.h"

#include <QMainWindow>

class CDxClusterModel;

// The band map window in the cluster bar's dock "DX_BAND_MAP": it shows
// nothing of its own; it keeps the states of the spots listed in the
// cluster table current as QSOs are saved and deleted, and keeps its
// geometry (ini group "Panels"/"DxClusterBandMap"). The main window counts
// a stored QSO in the worked-calls index, since only it knows whether the
// logbook took it; a deleted QSO leaves the index here. GUI thread only.
class CQmlBandMap : public QMainWindow
{
    Q_OBJECT
public:
    explicit CQmlBandMap(QWidget *parentBar);
    ~CQmlBandMap() override;

    // The cluster table's model (not owned), set once by the panel.
    void setTableModel(CDxClusterModel *pModel) { m_tableModel = pModel; }

signals:
    // The listed spots have their new states; the panel repaints and, after
    // a save, forgets its selection.
    void signalStatesChanged(bool bAfterSave);

public slots:
    void slotSaveQSO(QObject *sender, QsoData &qsoData);
    void slotDeleteQSO(QObject *sender, const QsoData &qsoData);

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;

private:
    void recheckStates(bool bAfterSave);

    QWidget *m_parentBar;
    CDxClusterModel *m_tableModel = nullptr;
    bool m_bRecheckPending = false; // a recheck after saved QSOs is due
};

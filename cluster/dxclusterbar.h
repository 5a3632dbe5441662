#pragma once

#include "cluster/kovdxdata.h"

#include <QList>
#include <QWidget>

// The DX cluster's panel in its dock: it keeps the spots handed to it,
// each stamped with the UTC time it arrived, and reports the spot the
// operator chooses. The cluster connection itself comes with its client.
// GUI thread only.
class CdxClusterBar : public QWidget
{
    Q_OBJECT
public:
    explicit CdxClusterBar(QWidget *parent = nullptr);
    ~CdxClusterBar() override;

    void addDxData(const CKovDxData &spot);
    const QList<CKovDxData> &spots() const { return m_spots; }

signals:
    void signalDxSelected(CKovDxData spot);

private:
    QList<CKovDxData> m_spots;
};

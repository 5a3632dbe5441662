#include "cluster/dxclusterbar.h"

CdxClusterBar::CdxClusterBar(QWidget *parent) : QWidget(parent) {}

CdxClusterBar::~CdxClusterBar() = default;

void CdxClusterBar::addDxData(const CKovDxData &spot)
{
    CKovDxData stamped(spot);
    stamped.m_timeReceived = QDateTime::currentDateTimeUtc();
    m_spots.append(stamped);
}

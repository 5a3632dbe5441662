#include "cluster/dxclusterbar.h"

#include "cluster/dxclusterwidget.h"
#include "cluster/kovdxdatacontainer.h"
#include "contest/globalsettings.h"

CdxClusterBar::CdxClusterBar(QWidget *parent, CKovDxDataContainer *pStore, CDBQuorvel *pDb) : QMainWindow(parent)
{
    // Made inside the panel that shows it, it is a child widget from the
    // start: turned into one there later, all of it was polished again.
    if (parent)
        setWindowFlags(Qt::Widget);
    m_clusterWidget = new CdxClusterWidget(this, pStore, pDb);
    m_dlgSettings = m_clusterWidget->settingsDialog();
    setCentralWidget(m_clusterWidget);
    connect(m_clusterWidget, &CdxClusterWidget::signalDxSelected, this, &CdxClusterBar::signalDxSelected);
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalColorsChanged, this, &CdxClusterBar::slotColorsChanged);
}

CdxClusterBar::~CdxClusterBar() = default;

void CdxClusterBar::addDxData(const CKovDxData &spot)
{
    if (m_clusterWidget)
        m_clusterWidget->addDxData(spot);
}

QList<CKovDxData> CdxClusterBar::spots() const
{
    CKovDxDataContainer *pStore = m_clusterWidget->store();
    return pStore ? pStore->getDxDataList(0, 0, 0, false) : QList<CKovDxData>();
}

void CdxClusterBar::slotColorsChanged()
{
    m_clusterWidget->updateStateIcons();
}

#pragma once

#include "cluster/dxclustermodel.h"
#include "config/frmfontsettings.h"

// The font and colour page of the DX cluster's spot table: its second text
// colour is that of spots that did not come from the Reverse Beacon
// Network. The preview is the spot table's own model and painter on five
// sample spots; the not-RBN colour follows every change of the second text
// colour at once. Shows the QSO-state swatches. GUI thread only.
class CFrmFontDXClusert : public CFrmFontSettings
{
    Q_OBJECT
public:
    explicit CFrmFontDXClusert(QWidget *parent = nullptr);
    ~CFrmFontDXClusert() override;

    const CDxClusterModel &previewModel() const { return m_model; }

public slots:
    void slotBtnDlgFontColorClicked2() override;

protected:
    void fillPreview() override;
    void setupLabels() override;
    void secondTextColorChanged() override;

private:
    CDxClusterModel m_model;
};

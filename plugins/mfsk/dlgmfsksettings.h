#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

// The least MFSK settings dialog: AFC, inversion, squelch, the two audio
// frequencies and the squelch threshold. The mode fills the public members
// before exec() and reads them back when it was accepted.
class CDlgMfskSettings : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgMfskSettings(QWidget *pParent = nullptr);
    int exec() override;

    bool m_bUseAfc = false;
    bool m_bUseInv = false;
    bool m_bUseSquelch = false;
    double m_dRxFrequency = 1000.0;
    double m_dTxFrequency = 1000.0;
    int m_iSqThresh = 15;

    QCheckBox *m_pAfc;
    QCheckBox *m_pInv;
    QCheckBox *m_pSquelch;
    QDoubleSpinBox *m_pRx;
    QDoubleSpinBox *m_pTx;
    QSpinBox *m_pThresh;

    void accept() override;
};

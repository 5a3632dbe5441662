#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CDlgMfskSettings;
}

// The MFSK settings dialog: AFC, inversion, squelch and its threshold, and
// the two audio frequencies as whole hertz. The mode fills the public
// members before exec() and reads them back only when it was accepted.
class CDlgMfskSettings : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgMfskSettings(QWidget *pParent = nullptr);
    ~CDlgMfskSettings() override;

    bool m_bUseAfc = false;
    bool m_bUseInv = false;
    bool m_bUseSquelch = false;
    double m_dRxFrequency = 1000.0;
    double m_dTxFrequency = 1000.0;
    int m_iSqThresh = 15;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    std::unique_ptr<Ui::CDlgMfskSettings> m_pUi;
};

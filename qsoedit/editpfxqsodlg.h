#pragma once

#include "logbook/qsodata.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

// Re-assigns the DXCC entity of one QSO and its zones ("Edit PFX QSO"). It
// works on a copy of the record: choosing a country fills entity, prefix
// index, zones, country name, continent and state from the resolver;
// "Default" puts back the call's own; zones typed by hand win on OK. Cancel
// leaves the caller's record as it was. GUI thread only.
class CEditPfxQsoDlg : public QDialog
{
    Q_OBJECT
public:
    CEditPfxQsoDlg(QWidget *parent, QsoData qso);
    ~CEditPfxQsoDlg() override;

    QsoData qso() const { return m_qso; }

private slots:
    void on_buttonBox_accepted();
    void onChengeCountry(int iDxcc);
    void on_btnDefault_clicked();
    void on_cmbCountryList_currentIndexChanged(int index);

private:
    void fillCountries();
    void showZones();

    QsoData m_qso;
    QComboBox *m_pCountries = nullptr;
    QLineEdit *m_pItu = nullptr;
    QLineEdit *m_pCq = nullptr;
};

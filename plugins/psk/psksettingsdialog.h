#pragma once

// The PSK mode's settings dialog on four tabs: it edits a copy of the
// mode's settings held in its public members; the mode fills them, opens
// the dialog and on OK takes them back. The attenuation slider acts on the
// running mode at once through the attenuation target.
//
// Threading: GUI thread only. The target points at the mode's GUI-side
// attenuation; the mode clears it or takes the dialog along when it goes.

#include <QDialog>
#include <QStringList>

#include <vector>

namespace Ui {
class PSK_SettingsDialog;
}

class PSK_SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PSK_SettingsDialog(QWidget *pParent = nullptr);
    ~PSK_SettingsDialog() override;
    PSK_SettingsDialog(const PSK_SettingsDialog &) = delete;
    PSK_SettingsDialog &operator=(const PSK_SettingsDialog &) = delete;

    std::vector<double> m_adRates;
    int m_iRateIndex = 0;
    QStringList m_lstPhases;
    int m_iPhasesIndex = 0;
    QStringList m_lstEncodings;
    int m_iEncodingIndex = 0;
    bool m_bInverted = false;
    double m_dTxFrequency = 1000.0;
    bool m_bTxLocked = false;
    QStringList m_lstShapes;
    int m_iShapeIndex = 0;
    QStringList m_lstPreambles;
    int m_iPreambleIndex = 1;
    float m_fTxAttenuation = 0.0f;
    float *m_pTxAttenuationTarget = nullptr;
    double m_dRxFrequency = 1000.0;
    bool m_bRxLocked = false;
    QStringList m_lstDemodulators;
    int m_iDemodulatorIndex = 0;
    QStringList m_lstAfcModes;
    int m_iAfcIndex = 1;
    bool m_bSnapCarrier = false;
    bool m_bSnapRate = false;
    bool m_bSnapClearView = true;
    bool m_bShowScatter = true;
    bool m_bShowSpectrum = true;
    bool m_bPickOutMessage = true;

public slots:
    // Reads the controls into the members, then closes with Accepted.
    void accept() override;

protected:
    // Puts the members into the controls, on the "General" tab.
    void showEvent(QShowEvent *pEvent) override;

private slots:
    void on_HorizontalSlider_TxAttenuation_valueChanged(int value);

private:
    Ui::PSK_SettingsDialog *m_pUi;
};

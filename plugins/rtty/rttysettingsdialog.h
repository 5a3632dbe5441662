#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

namespace Ui {
class RTTY_SettingsDialog;
}

// The modal RTTY settings dialog: edits a copy of the mode's parameters on
// four tabs and shows the live receive signal-to-noise figure as a level
// bar. The attenuation and threshold sliders act on the running mode at
// once through the links; everything else is read back by the caller only
// when the dialog is accepted.
//
// Threading: GUI thread only. The links point at the mode's GUI-side
// fields; the mode keeps them alive while the dialog runs.
class RTTY_SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit RTTY_SettingsDialog(QWidget *parent = nullptr);
    ~RTTY_SettingsDialog() override;

    std::vector<double> m_adRates;
    int m_iRateIndex = 0;
    std::vector<double> m_adShifts;
    int m_iShiftIndex = 0;
    QStringList m_lstCodes;
    int m_iCodeIndex = 0;
    std::vector<double> m_adStopBits;
    int m_iStopIndex = 0;
    QStringList m_lstParities;
    int m_iParityIndex = 0;
    bool m_bInverted = false;
    double m_dTxFrequency = 0.0;
    bool m_bTxLocked = false;
    bool m_bTxUnshiftOnSpace = true;
    QStringList m_lstShapings;
    int m_iShapingIndex = 0;
    float m_fTxAttenuation = 0.0f;
    float *m_pTxAttenuationLink = nullptr;
    double m_dRxFrequency = 0.0;
    bool m_bRxLocked = false;
    bool m_bRxUnshiftOnSpace = true;
    bool m_bAfc = true;
    QStringList m_lstDemodulators;
    int m_iDemodulatorIndex = 0;
    QStringList m_lstFilters;
    int m_iFilterIndex = 0;
    QStringList m_lstDecoders;
    int m_iDecoderIndex = 0;
    bool m_bSnapCarrier = true;
    bool m_bSnapParameters = false;
    bool m_bSnapInversion = false;
    bool m_bSnapClearView = true;
    const float *m_pSnrLink = nullptr;
    float m_fRxThreshold = 0.0f;
    float *m_pRxThresholdLink = nullptr;
    int m_iAtcMode = 1;
    bool m_bShowEye = true;
    bool m_bShowSpectrum = true;
    bool m_bPickOutMessage = false;

    // The level bar's style for a signal-to-noise figure in dB.
    static QString levelStyle(float fSnrDb);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *pEvent) override;
    void timerEvent(QTimerEvent *pEvent) override;

private slots:
    void on_HorizontalSlider_TxAttenuation_valueChanged(int value);
    void on_Slider_RxThreshold_valueChanged(int value);

private:
    int m_iLevelTimer = 0;
    Ui::RTTY_SettingsDialog *m_pUi = nullptr;
};

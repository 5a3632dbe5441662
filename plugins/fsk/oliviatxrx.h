#pragma once

#include "plugins/fsk/mtfsktxrx.h"

// The Olivia mode object: 7-bit text as 128 code words of 64 symbols on the
// multi-tone shell (oliviaProfile()). Its own settings keys ("m_iTonesIdx",
// "m_bUseSquelch", ...), the threshold scale 0.2..0.35, and manual tuning
// allowed by default; manual tuning is what isRxTunable answers. The
// receive start frequency is set by whatever moves the receive frequency;
// the set-up derives only the transmit start. Text bytes of 128 and above
// are sent as '?'.
class COliviaTxRx : public CMtFskTxRx
{
    Q_OBJECT

public:
    explicit COliviaTxRx(QObject *pParent);

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    void setTxOn(bool bOn, bool bNotify) override;
    QString subModeName() override;
    bool isRxTunable() override;

    int thresholdToSlider(float fThreshold) const override;
    float sliderToThreshold(int iPosition) const override;
    int snrToSlider(float fSnr) const override;

public slots:
    void slotSpinboxRxFqChanged(double dHz) override;
    void slotSpinboxTxFqChanged(double dHz) override;

protected:
    void refreshControls() override;
    CDlgRttyMSettings *createSettingsDialog() override;
    void dialogApplied() override;
};

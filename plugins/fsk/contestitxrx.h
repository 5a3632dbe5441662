#pragma once

#include "plugins/fsk/mtfsktxrx.h"

class CContestiaMapper;

// The Contestia mode object: 6-bit text (contestiamapper.h) as 64 code
// words of 32 symbols on the multi-tone shell (contestiaProfile()). The
// settings object keeps the centre frequencies, the shape selector and a
// boolean squelch; the threshold scale runs 0.35..0.60 (command 81 is not
// clamped, so the default 0.27 answers 40). Frequency requests are taken
// only with manual tuning and that frequency unlocked, or forced; manual
// tuning is what isRxTunable answers. Switching transmission off never
// reports 45 up the chain.
class CContestiTxRx : public CMtFskTxRx
{
    Q_OBJECT

public:
    explicit CContestiTxRx(QObject *pParent);

    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override;
    void setTxFrequency(double dHz, bool bForce) override;
    void setRxFrequency(double dHz, bool bForce) override;
    void setTxOn(bool bOn, bool bNotify) override;
    bool isRxTunable() override;

    int thresholdToSlider(float fThreshold) const override;
    float sliderToThreshold(int iPosition) const override;
    int snrToSlider(float fSnr) const override;

    int txShape() const { return m_iTxShape; }

public slots:
    void slotSpinboxRxFqChanged(double dHz) override;
    void slotSpinboxTxFqChanged(double dHz) override;

protected:
    void refreshControls() override;
    CDlgRttyMSettings *createSettingsDialog() override;
    void applyDialogCentres(bool bRx, double dRxCentre, bool bTx, double dTxCentre) override;
};

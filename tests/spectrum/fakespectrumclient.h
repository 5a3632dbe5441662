#pragma once

// A receive window as the spectrum sees one: named "rxView", with the feed
// and spectrum reference a test sets, recording the devices it is given.

#include "spectrum/spectrumclient.h"

#include <QList>
#include <QPair>
#include <QWidget>

class FakeSpectrumClient : public QWidget, public CSpectrumClient
{
public:
    explicit FakeSpectrumClient(QWidget *pParent) : QWidget(pParent) { setObjectName(QStringLiteral("rxView")); }
    CRxView *spectrumClientView() override { return reinterpret_cast<CRxView *>(this); }
    CKovMode *spectrumClientMode() const override { return nullptr; }
    QString spectrumClientSoundKey() const override { return m_stKey; }
    int spectrumClientChannel() const override { return 1; }
    int spectrumClientSampleRate() const override { return 48000; }
    SpectrumWidget *spectrumClientSpectrum() const override { return m_pSpectrum; }
    void spectrumClientSetOutputDevice(SoundDevice *pInput, SoundDeviceInfo *pOutput) override
    {
        m_lBound << qMakePair(pInput, pOutput);
    }
    void spectrumClientSetDial(double, const QString &) override {}
    void spectrumClientSetDockTitle(const QString &, const QString &) override {}

    QString m_stKey;
    SpectrumWidget *m_pSpectrum = nullptr;
    QList<QPair<SoundDevice *, SoundDeviceInfo *>> m_lBound;
};

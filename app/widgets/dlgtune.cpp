#include "app/widgets/dlgtune.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kAmplitude = 0.5 * 32767.0; // half scale: no clipping in the transmitter's input
constexpr double kTwoPi = 6.283185307179586;
} // namespace

CDlgTune::CDlgTune(QWidget *parent, int iAudioFrequency, double dSampleRate)
    : QDialog(parent), m_iFrequency(iAudioFrequency), m_dSampleRate(dSampleRate > 0 ? dSampleRate : 48000.0)
{
    setObjectName(QStringLiteral("DlgTune"));
    setWindowTitle(tr("Tune"));
    auto *pLayout = new QVBoxLayout(this);
    auto *pLabel = new QLabel(tr("Tuning at %1 Hz").arg(m_iFrequency), this);
    pLabel->setObjectName(QStringLiteral("TuneLabel"));
    pLayout->addWidget(pLabel);
    auto *pStop = new QPushButton(tr("Stop"), this);
    pStop->setObjectName(QStringLiteral("TuneStop"));
    pLayout->addWidget(pStop);
    connect(pStop, &QPushButton::clicked, this, &QDialog::reject);
}

int CDlgTune::getTxSamples(short *pBuffer, int iCount)
{
    if (!pBuffer || iCount <= 0)
        return 0;
    const bool bActive = m_bActive.load();
    const double dStep = kTwoPi * m_iFrequency / m_dSampleRate;
    for (int i = 0; i < iCount; ++i) {
        pBuffer[i] = bActive ? static_cast<short>(std::lround(kAmplitude * std::sin(m_dPhase))) : 0;
        m_dPhase += dStep;
        if (m_dPhase >= kTwoPi)
            m_dPhase -= kTwoPi;
    }
    return iCount;
}

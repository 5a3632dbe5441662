/*
 * Lets the operator set up a test tone in the GUI thread and produces it sample by sample in the
 * playback thread. The constructor restores the saved controls, works out the phase steps once for
 * the fixed frequency and rate, and copies the controls into atomics; each later change of a
 * control copies them again. getTxSamples() reads those atomics at the start of a block and never
 * touches a widget. Tones come from 32-bit phases that wrap by themselves, with an envelope that
 * follows the level; the debug sweep has its own phase in floating point and bypasses the
 * envelope.
 */
#include "app/widgets/dlgtune.h"

#include "config/settings.h"
#include "platform/sintable.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The three check box keys also serve as the boxes' object names, so renaming one loses the stored
// value and changes the name the widget is found by.
const char kGroup[] = "TuneDialog";
const char kLevelKey[] = "m_iAmplitudePercent";
const char kTwoToneKey[] = "m_pChkTwoTone";
const char kPulseKey[] = "m_pChkPulseTone";
const char kDebugKey[] = "m_pChkDebugTone";

constexpr int kTwoToneOffset = 250; // Hz below and above the audio frequency
constexpr int kPulseClock = 5; // Hz
constexpr double kSweepSpan = 200.0; // Hz above the audio frequency
constexpr double kDebugPeak = 10000.0;
// Half a cycle of a 32-bit phase.
constexpr uint32_t kPulseHalf = 0x80000000u;
// An output that reports no rate yet still gets a tone rather than a division by zero.
constexpr double kFallbackRate = 48000.0;
} // namespace

CDlgTune::CDlgTune(QWidget *parent, int iAudioFrequency, double dSampleRate)
    : QDialog(parent), m_iFrequency(iAudioFrequency), m_dSampleRate(dSampleRate > 0 ? dSampleRate : kFallbackRate)
{
    setObjectName(QStringLiteral("DlgTune"));
    setWindowTitle(tr("Tuning"));
    setWindowOpacity(0.95);
    auto *pLayout = new QVBoxLayout(this);

    m_pLevelBox = new QGroupBox(tr("Audio level"), this);
    m_pLevelBox->setObjectName(QStringLiteral("TuneLevelBox"));
    auto *pLevelLayout = new QHBoxLayout(m_pLevelBox);
    m_pLevel = new QSlider(Qt::Horizontal, m_pLevelBox);
    m_pLevel->setObjectName(QStringLiteral("TuneLevel"));
    m_pLevel->setRange(0, 100);
    m_pLevel->setTickPosition(QSlider::TicksAbove);
    m_pLevel->setTickInterval(10);
    m_pLevel->setValue(100);
    pLevelLayout->addWidget(m_pLevel);
    pLayout->addWidget(m_pLevelBox);

    auto *pRow = new QHBoxLayout;
    m_pChkDebugTone = new QCheckBox(tr("Debug tone"), this);
    m_pChkDebugTone->setObjectName(QString::fromLatin1(kDebugKey));
    m_pChkTwoTone = new QCheckBox(tr("Two tone"), this);
    m_pChkTwoTone->setObjectName(QString::fromLatin1(kTwoToneKey));
    m_pChkPulseTone = new QCheckBox(tr("Pulsed"), this);
    m_pChkPulseTone->setObjectName(QString::fromLatin1(kPulseKey));
    m_pStop = new QPushButton(tr("Stop"), this);
    m_pStop->setObjectName(QStringLiteral("TuneStop"));
    pRow->addWidget(m_pChkDebugTone);
    pRow->addWidget(m_pChkTwoTone);
    pRow->addWidget(m_pChkPulseTone);
    pRow->addWidget(m_pStop);
    pLayout->addLayout(pRow);

    connect(m_pStop, &QPushButton::clicked, this, &CDlgTune::slotStopTuning);
    // Loaded before the change signals are connected, so the restored values raise no slot;
    // publishControls() and showLevel() below must therefore be called once by hand.
    loadSettings();

    // Plain members may be written here because the generator returns silence before reading them
    // until setActive(true). Nothing recalculates them later: another frequency or rate needs a
    // new dialog.
    m_uIncSingle = phaseIncrement(m_iFrequency, m_dSampleRate);
    m_uIncLow = phaseIncrement(m_iFrequency - kTwoToneOffset, m_dSampleRate);
    m_uIncHigh = phaseIncrement(m_iFrequency + kTwoToneOffset, m_dSampleRate);
    m_uIncPulse = phaseIncrement(kPulseClock, m_dSampleRate);
    m_dSweepStart = m_iFrequency;
    m_dSweepEnd = m_iFrequency + kSweepSpan;
    m_dSweepFrequency = m_iFrequency;

    publishControls();
    showLevel(m_pLevel->value());
    connect(m_pLevel, &QSlider::valueChanged, this, [this](int iLevel) {
        publishControls();
        showLevel(iLevel);
    });
    for (QCheckBox *pBox : {m_pChkDebugTone, m_pChkTwoTone, m_pChkPulseTone})
        connect(pBox, &QCheckBox::toggled, this, &CDlgTune::publishControls);
    adjustSize();
}

CDlgTune::~CDlgTune() = default;

// Scales a cycle to 2^32. For 1500 Hz at 48000 Hz: 1500 * 65536 / 48000 = 2048, times 65536 =
// 134217728, which is 2^32 / 32, so a cycle takes 32 samples. The detour through a signed 64-bit
// integer gives a negative frequency a defined wrap-around.
uint32_t CDlgTune::phaseIncrement(double dFrequency, double dSampleRate)
{
    // Written as a negation so that a NaN rate is caught along with zero and negative ones.
    if (!(dSampleRate > 0))
        return 0;
    // Kept modulo 2^32: a negative step is a phase that runs backwards.
    return static_cast<uint32_t>(static_cast<int64_t>(((dFrequency * 65536.0) / dSampleRate) * 65536.0));
}

void CDlgTune::publishControls()
{
    m_bTwoTone.store(m_pChkTwoTone->isChecked());
    m_bPulsed.store(m_pChkPulseTone->isChecked());
    m_bDebugTone.store(m_pChkDebugTone->isChecked());
    m_iLevelSetting.store(m_pLevel->value());
}

void CDlgTune::showLevel(int iLevel)
{
    if (iLevel == m_iShownLevel)
        return;
    m_iShownLevel = iLevel;
    m_pLevelBox->setTitle(tr("Audio level %1 %").arg(iLevel));
}

void CDlgTune::loadSettings()
{
    Settings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    // The slider clamps to its range: a stored 150 becomes 100. Text that is no number reads as 0.
    m_pLevel->setValue(settings.value(QString::fromLatin1(kLevelKey), 100).toInt());
    m_pChkTwoTone->setChecked(settings.value(QString::fromLatin1(kTwoToneKey), false).toBool());
    m_pChkPulseTone->setChecked(settings.value(QString::fromLatin1(kPulseKey), false).toBool());
    m_pChkDebugTone->setChecked(settings.value(QString::fromLatin1(kDebugKey), false).toBool());
    settings.endGroup();
}

void CDlgTune::saveSettings() const
{
    Settings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    settings.setValue(QString::fromLatin1(kLevelKey), m_pLevel->value());
    settings.setValue(QString::fromLatin1(kTwoToneKey), m_pChkTwoTone->isChecked());
    settings.setValue(QString::fromLatin1(kPulseKey), m_pChkPulseTone->isChecked());
    settings.setValue(QString::fromLatin1(kDebugKey), m_pChkDebugTone->isChecked());
    settings.endGroup();
}

void CDlgTune::slotStopTuning()
{
    // Saved first, so slots run by accept() already find the new values stored.
    saveSettings();
    accept();
}

int CDlgTune::getTxSamples(short *pBuffer, int iCount)
{
    if (!pBuffer || iCount <= 0)
        return 0;
    // Phases and envelope stay as they are while inactive, and the tone resumes from them.
    if (!m_bActive.load()) {
        std::fill(pBuffer, pBuffer + iCount, short(0));
        return iCount;
    }
    const bool bTwoTone = m_bTwoTone.load();
    const bool bPulsed = m_bPulsed.load();
    const bool bDebugTone = m_bDebugTone.load();
    const int iTarget = m_iLevelSetting.load();
    // The debug tone overrides the other options and the level, and leaves their phases and
    // envelope untouched.
    if (bDebugTone) {
        // At 48000 Hz this is 200 / (5 * 48000), about 0.00083 Hz per sample.
        const double dSweepStep = (m_dSweepEnd - m_dSweepStart) / (m_iSweepTime * m_dSampleRate);
        for (int i = 0; i < iCount; ++i) {
            m_dSweepFrequency += dSweepStep;
            if (m_dSweepFrequency > m_dSweepEnd)
                m_dSweepFrequency = m_dSweepStart;
            // The phase is accumulated and not reset when the frequency jumps back to the start,
            // so the wave has no break there.
            m_dSweepPhase += m_dSweepFrequency / m_dSampleRate;
            if (m_dSweepPhase >= 1.0)
                m_dSweepPhase -= 1.0;
            pBuffer[i] = static_cast<short>(std::sin(m_dSweepPhase * 2 * 3.1415926) * kDebugPeak);
        }
        return iCount;
    }
    for (int i = 0; i < iCount; ++i) {
        // The table is read before the phases step: a tone starts at 0.
        int v = g_iSinTable[m_uPhaseA >> 16];
        // Phase A carries the single tone or the lower of two; phase B moves only in two-tone
        // mode.
        if (bTwoTone) {
            v += g_iSinTable[m_uPhaseB >> 16];
            m_uPhaseA += m_uIncLow;
            m_uPhaseB += m_uIncHigh;
        } else {
            m_uPhaseA += m_uIncSingle;
        }
        // The pulse clock runs even when pulsing is off, so switching it on may start anywhere in
        // the cycle.
        m_uPulsePhase += m_uIncPulse;
        // The first half of the cycle fades to 0, the second climbs back to the target. At 48000
        // Hz a cycle is about 9600 samples, and a full ramp takes 100 of them.
        if (m_uPulsePhase <= kPulseHalf && bPulsed) {
            if (m_iLevel > 0)
                --m_iLevel;
        } else if (m_iLevel < iTarget) {
            ++m_iLevel;
        } else if (m_iLevel > iTarget) {
            --m_iLevel;
        }
        int iSample = v * m_iLevel / 100;
        // Halving keeps two tones within the peak of one: 8000 + 8000 at 50 % gives 8000, then
        // 4000, the same as a single 8000 at 50 %.
        if (bTwoTone)
            iSample /= 2;
        pBuffer[i] = static_cast<short>(iSample);
    }
    return iCount;
}

#pragma once

#include <QDialog>

#include <atomic>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSlider;

// The transmitter-tuning window of a receive window. While it is open and
// active it is the source of the transmit audio: a steady tone at the given
// audio frequency, two tones 250 Hz below and above it, a tone pulsed by a
// 5 Hz clock, or a debug tone sweeping from the frequency to 200 Hz above
// it in 5 s, at the level of the slider (the debug tone at a fixed peak of
// 10,000). The envelope moves one percent per sample, so every change of
// level and every pulse edge is a ramp. "Stop" stores the controls in the
// ini group "TuneDialog" and closes the window; any other way of closing
// stores nothing.
//
// Threading: built, shown and closed in the GUI thread; getTxSamples runs
// in the playback thread. The GUI thread publishes the active flag, the
// three options and the slider level as atomics, read once per block; the
// tone's phases, envelope and sweep belong to the generator alone. The
// owner sets, clears and deletes the dialog under its transmit lock, so the
// dialog never goes while a block is being produced.
class CDlgTune : public QDialog
{
    Q_OBJECT
public:
    CDlgTune(QWidget *parent, int iAudioFrequency, double dSampleRate);
    ~CDlgTune() override;

    void setActive(bool bActive) { m_bActive.store(bActive); }
    bool isActive() const { return m_bActive.load(); }
    int audioFrequency() const { return m_iFrequency; }

    // Fills count samples and returns count. An inactive generator writes
    // silence, so the output never replays an old block. No allocation.
    int getTxSamples(short *pBuffer, int iCount);

    // The phase step of a tone of iFrequency Hz (one cycle is 2^32), as the
    // generator computes it: a negative frequency runs backwards.
    static uint32_t phaseIncrement(double dFrequency, double dSampleRate);

public slots:
    // Stores the controls, then accepts the dialog.
    void slotStopTuning();

private:
    void loadSettings();
    void saveSettings() const;
    // Copies the controls into the atomics the generator reads.
    void publishControls();
    void showLevel(int iLevel);

    QGroupBox *m_pLevelBox = nullptr;
    QSlider *m_pLevel = nullptr;
    QCheckBox *m_pChkDebugTone = nullptr;
    QCheckBox *m_pChkTwoTone = nullptr;
    QCheckBox *m_pChkPulseTone = nullptr;
    QPushButton *m_pStop = nullptr;
    int m_iShownLevel = -1; // GUI thread: the level in the box's title; -1: none yet

    // Published by the GUI thread, read by the generator per block.
    std::atomic<bool> m_bActive {false};
    std::atomic<bool> m_bTwoTone {false};
    std::atomic<bool> m_bPulsed {false};
    std::atomic<bool> m_bDebugTone {false};
    std::atomic<int> m_iLevelSetting {100};

    // The generator's own state (playback thread once active).
    int m_iFrequency;
    double m_dSampleRate;
    uint32_t m_uPhaseA = 0;
    uint32_t m_uPhaseB = 0;
    uint32_t m_uIncSingle = 0;
    uint32_t m_uIncLow = 0;
    uint32_t m_uIncHigh = 0;
    uint32_t m_uIncPulse = 0;
    uint32_t m_uPulsePhase = 0;
    int m_iLevel = 0; // envelope in percent
    double m_dSweepStart = 0;
    double m_dSweepEnd = 0;
    double m_dSweepFrequency = 0;
    double m_dSweepPhase = 0; // cycles, 0 <= phase < 1
    int m_iSweepTime = 5; // seconds
};

#pragma once

#include <QDialog>

#include <atomic>

// The tune dialog: while it is open and active, the channel's audio output
// plays a steady sine tone at the given audio frequency instead of the
// mode's transmit audio. Modal; Escape or the button closes it.
//
// Threading: built, shown and closed in the GUI thread; getTxSamples runs in
// the playback thread and touches only the tone's own state.
class CDlgTune : public QDialog
{
    Q_OBJECT
public:
    CDlgTune(QWidget *parent, int iAudioFrequency, double dSampleRate);

    void setActive(bool bActive) { m_bActive.store(bActive); }
    bool isActive() const { return m_bActive.load(); }
    int audioFrequency() const { return m_iFrequency; }

    // Fills all count samples with the tone (silence while inactive).
    int getTxSamples(short *pBuffer, int iCount);

private:
    int m_iFrequency;
    double m_dSampleRate;
    double m_dPhase = 0.0; // playback thread only
    std::atomic<bool> m_bActive {false};
};

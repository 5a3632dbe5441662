#pragma once

#include <QString>
#include <QtGlobal>

class CKovMode;
class CRxView;
class SoundDevice;
class SpectrumWidget;
struct SoundDeviceInfo;

// What a spectrum window asks of a receive window it feeds. The receive
// windows live in a library above the spectrum, so a receive window hands
// itself down through this interface: the spectrum finds the widgets named
// "rxView" below the main window and takes those that implement it.
//
// Threading: GUI thread only.
class CSpectrumClient
{
public:
    CSpectrumClient();
    CSpectrumClient(const CSpectrumClient &) = delete;
    CSpectrumClient &operator=(const CSpectrumClient &) = delete;
    virtual ~CSpectrumClient();

    // Changes whenever a receive window comes or goes: a spectrum window
    // keeps the windows it found below the main window until it changes
    // (a search of the whole widget tree at every frame cost more than the
    // frame's drawing on an idle station).
    static quint64 generation();

    // The receive window itself (the spectrum only passes the pointer on).
    virtual CRxView *spectrumClientView() = 0;
    // The hosted mode, or null.
    virtual CKovMode *spectrumClientMode() const = 0;
    // The feed as the receive window recorded it when it was bound: the
    // descriptor key, the input channel (counted from 1) and the whole-Hz
    // sample rate.
    virtual QString spectrumClientSoundKey() const = 0;
    virtual int spectrumClientChannel() const = 0;
    virtual int spectrumClientSampleRate() const = 0;
    // The spectrum the receive window was put under, or null.
    virtual SpectrumWidget *spectrumClientSpectrum() const = 0;
    // Binds the receive window to the spectrum's input and output.
    virtual void spectrumClientSetOutputDevice(SoundDevice *pInput, SoundDeviceInfo *pOutput) = 0;
    // The radio's dial frequency in kHz and its band.
    virtual void spectrumClientSetDial(double dFrequencyKHz, const QString &stBand) = 0;
    // Number and colour of the receive window's dock title.
    virtual void spectrumClientSetDockTitle(const QString &stText, const QString &stColor) = 0;

    // Whether its dock is the current receive dock (activated last).
    virtual bool spectrumClientIsCurrent() const { return false; }
    // Whether the hosted mode is a CW mode, or a voice mode (SSB, AM, FM).
    virtual bool spectrumClientIsCW() const { return false; }
    virtual bool spectrumClientIsVoice() const { return false; }
    // The name of the hosted mode, shown in the pin tool tips.
    virtual QString spectrumClientModeName() const { return QString(); }
    // The number the spectrum's pins give the receive window (counted from
    // 1 in pin order); a changed number retitles its dock.
    virtual void spectrumClientSetViewNumber(short iNumber) { Q_UNUSED(iNumber) }
};

// The dock title of a numbered receive window: "#1: PSK" (a BPSK mode name
// is shown as PSK).
QString spectrumClientDockTitle(short iNumber, const QString &stModeName);

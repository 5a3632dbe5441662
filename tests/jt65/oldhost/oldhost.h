#pragma once

// A host of the older mode interface, for the tests of JT65.so: a main
// window with a status bar and the signals and slot the plug-in connects by
// name. It loads the library, resolves every export by name, feeds audio
// blocks on a stepped clock, pulls transmit audio and records what the
// plug-in tells it. It includes the older interface only for its
// declarations and never links the current one.

#include "plugins/jt65/jt65exports.h"

#include <QDateTime>
#include <QLibrary>
#include <QMainWindow>
#include <QStringList>

#include <vector>

class QResizeEvent;
class QTableWidget;

using kovold::CKovMode;

namespace oldhost {

// 16-bit PCM RIFF/WAVE, mono only. False (with a reason) for anything else.
bool readWav(const QString &path, std::vector<short> &samples, int &rate, QString *error);
bool writeWav(const QString &path, const std::vector<short> &samples, int rate);
// A minute of noise (about -10 dB in 2500 Hz) with the waveform of our own
// transmitter for `message` at `hz` a second in, as a sound card would hear
// it; the same for the same seed.
std::vector<short> noisyPeriod(const QString &message, double hz, quint32 seed);

class COldHost : public QMainWindow
{
    Q_OBJECT
public:
    explicit COldHost(QWidget *parent = nullptr);
    ~COldHost() override;

    // Loads the library and resolves all eight exports; false when one is
    // missing.
    bool load(const QString &path, QString *error);
    // Init with this window; false when the plug-in returned nothing.
    bool start();
    void stop();

    // Feeds samples in blocks of `block`, the plug-in's clock standing at
    // `at` plus the samples fed so far; the panel ticks at each new second.
    void feed(const std::vector<short> &samples, const QDateTime &at, int block);
    // A WAV file fed as above; refused (false) unless 16-bit mono 11025 Hz.
    bool feedWav(const QString &path, const QDateTime &at, int block, QString *error);
    // Sets the clock and runs one tick of the panel.
    void tickAt(const QDateTime &at);
    void setClock(const QDateTime &at);

    // Pulls transmit audio in blocks until FillSoundBuffer answers 0; the
    // sizes of the blocks written go to `blocks`.
    std::vector<short> pullAudio(int block, std::vector<int> *blocks);

    QWidget *panel() const;
    QTableWidget *decodeTable() const;
    // "hh:mm:ss|freq|dB|message" per row of the decode table.
    QStringList decodeRows() const;

    QLibrary m_library;
    Jt65InitFunc m_init = nullptr;
    Jt65DeleteFunc m_delete = nullptr;
    Jt65AddRxSamplesFunc m_addRxSamples = nullptr;
    Jt65FillSoundBufferFunc m_fillSoundBuffer = nullptr;
    Jt65ModeCommandFunc m_modeCommand = nullptr;
    Jt65SetPttFunc m_setPtt = nullptr;
    Jt65SetSampleRateFunc m_setSampleRate = nullptr;
    Jt65GetMacrosFunc m_getMacros = nullptr;

    CKovMode *m_pMode = nullptr;
    // "start", "stop", "log <type> <data>", "waiting <call> <my> <grid>"
    QStringList m_notices;

signals:
    void signalRxResizeEvent(QResizeEvent *event);
    void signalJTSetLogData(CKovMode *mode, QString data, qint32 dataType);

public slots:
    void slotJTSetLogData(CKovMode *mode, QString data, qint32 dataType);
    void slotStartAudio(CKovMode *mode);
    void slotStopAudio(CKovMode *mode);
    void slotWaiting(QString myCall, QString call, QString grid);

private:
    QDateTime m_lastTick;
};

} // namespace oldhost

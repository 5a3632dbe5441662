#pragma once

// Helpers of the RTTY mode tests: a host window, the timer tick run by
// hand, the signals recorded, and RTTY audio from our own transmitter.

#include "platform/userprompt.h"
#include "plugins/rtty/rttykovmode.h"

#include "tests/common/dialogprompt.h"
#include "tests/rtty/rttytestutil.h"

#include <QCoreApplication>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QTextEdit>
#include <QTimerEvent>

namespace rttymodetest {

// A receive window stand-in: a main window with a central widget.
struct Host
{
    QMainWindow window;
    Host()
    {
        window.setCentralWidget(new QTextEdit(&window));
        window.resize(600, 300);
    }
};

// Runs the mode's 100 ms duties once, without the event loop.
inline void tick(RTTY_KovMode &mode)
{
    QTimerEvent ev(mode.m_iTimer);
    QCoreApplication::sendEvent(&mode, &ev);
}

// Everything the mode emits, in order.
struct Recorder
{
    QList<QPair<uint32_t, uint32_t>> data;
    int modeChanged = 0;
    int stopCq = 0;
    QList<QPair<QString, bool>> tx; // "ptt" / "tx" with the state
    explicit Recorder(RTTY_KovMode &mode)
    {
        QObject::connect(
            &mode, &CKovMode::signalDataReceived, &mode,
            [this](uint32_t d, uint32_t s) {
                data.append({d, s});
            },
            Qt::DirectConnection);
        QObject::connect(&mode, &CKovMode::signalModeChanged, &mode, [this](CKovMode *) { ++modeChanged; });
        QObject::connect(
            &mode, &CKovMode::signalStopAutoCQ, &mode, [this] { ++stopCq; }, Qt::DirectConnection);
        QObject::connect(
            &mode, &CKovMode::signalPTTChanged, &mode,
            [this](QObject *, bool b) {
                tx.append({QStringLiteral("ptt"), b});
            },
            Qt::DirectConnection);
        QObject::connect(
            &mode, &CKovMode::signalTxChanged, &mode,
            [this](QObject *, bool b) {
                tx.append({QStringLiteral("tx"), b});
            },
            Qt::DirectConnection);
    }
};

// Our transmitter's RTTY of text at the given carrier, 33.33 Bd, 170 Hz
// (the mode's initial parameters).
inline std::vector<int16_t> signal(double carrier, const QByteArray &text, double rate = 12000.0)
{
    rttytest::Settings s;
    s.rate = rate;
    s.baud = 33.33;
    s.shift = 170.0;
    s.carrier = carrier;
    return rttytest::transmit(s, text);
}

// Feeds audio in blocks; returns the number of blocks.
inline int feed(RTTY_KovMode &mode, std::vector<int16_t> audio, int block = 1200)
{
    int n = 0;
    for (size_t i = 0; i < audio.size(); i += size_t(block), ++n)
        mode.processRxSamples(audio.data() + i, int(std::min(audio.size() - i, size_t(block))));
    return n;
}

// The shared prompt base that runs the dialogs itself.
using DialogPrompt = kovatest::DialogPrompt;

} // namespace rttymodetest

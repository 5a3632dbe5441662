#pragma once

// Helpers of the mode-object tests: a receive-window stand-in, the mode's
// 100 ms timer tick run by hand, everything the mode emits recorded, and
// audio fed in blocks.

#include "modehost/kovmode.h"

#include <QCoreApplication>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QTextEdit>
#include <QTimerEvent>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace modetest {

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
template <class Mode> void tick(Mode &mode)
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
    explicit Recorder(CKovMode &mode)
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

// Feeds audio in blocks; returns the number of blocks.
inline int feed(CKovMode &mode, std::vector<int16_t> audio, int block = 1200)
{
    int n = 0;
    for (size_t i = 0; i < audio.size(); i += size_t(block), ++n)
        mode.processRxSamples(audio.data() + i, int(std::min(audio.size() - i, size_t(block))));
    return n;
}

} // namespace modetest

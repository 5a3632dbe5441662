#pragma once

// Helpers of the RTTYM mode tests: a host window, a text source on the
// mode's get-data signal, a command target that records the reports, and
// text sent from one mode object into another.

#include "plugins/fsk/ita2mapper.h"
#include "plugins/fsk/rttymtxrx.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QStringList>
#include <QTextEdit>

#include <vector>

namespace rttymtest {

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

// Everything in order: reports up the chain ("45", "164:<a>"), the
// transmit signals ("ptt:1", "tx:0"), received characters.
struct Log
{
    QStringList events;
    QByteArray received;
    int modeChanged = 0;
    int reports73 = 0;
};

class ReportSink : public CKovCmdTarget
{
public:
    explicit ReportSink(Log &log) : m_log(log) {}
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64, quint64) override
    {
        if (uCommand == 73 || uCommand == 75) {
            m_log.reports73 += uCommand == 73;
            return 1;
        }
        m_log.events << (uCommand == 164 ? QStringLiteral("164:%1").arg(qint64(uP1)) : QString::number(uCommand));
        return 1;
    }
    Log &m_log;
};

// Connects the recorder and the report sink to a mode.
inline void watch(CMtFskTxRx &mode, Log &log, ReportSink &sink)
{
    mode.onCommand(0, quint64(static_cast<CKovCmdTarget *>(&sink)), 0, 0);
    QObject::connect(
        &mode, &CKovMode::signalPTTChanged, &mode,
        [&log](QObject *, bool b) { log.events << QStringLiteral("ptt:%1").arg(int(b)); }, Qt::DirectConnection);
    QObject::connect(
        &mode, &CKovMode::signalTxChanged, &mode,
        [&log](QObject *, bool b) { log.events << QStringLiteral("tx:%1").arg(int(b)); }, Qt::DirectConnection);
    QObject::connect(
        &mode, &CKovMode::signalDataReceived, &mode, [&log](uint32_t d, uint32_t) { log.received.append(char(d)); },
        Qt::DirectConnection);
    QObject::connect(&mode, &CKovMode::signalModeChanged, &mode, [&log](CKovMode *) { ++log.modeChanged; });
}

// The transmit window stand-in: hands out the text, then the end command.
class TextSource : public QObject
{
public:
    TextSource(CKovMode &mode, const QByteArray &text) : m_text(text)
    {
        QObject::connect(
            &mode, &CKovMode::signalGetData, this,
            [this](uint32_t *pData, uint32_t *pCommand) {
                if (m_iPos >= m_text.size()) {
                    *pData = 0;
                    *pCommand = 1;
                    ++m_iEnds;
                    return;
                }
                *pData = quint8(m_text.at(m_iPos++));
            },
            Qt::DirectConnection);
    }
    QByteArray m_text;
    int m_iPos = 0;
    int m_iEnds = 0;
};

// Transmits until the mode ends the transmission (at most dMaxSeconds of
// audio) and returns the audio with a second of silence before and, after
// it, two seconds and one and a half blocks more, so that the last block is
// decided.
inline std::vector<short> transmit(CMtFskTxRx &mode, double dRate, double dMaxSeconds = 200.0)
{
    std::vector<short> audio(size_t(dRate), 0);
    std::vector<short> block(1024);
    mode.setTxOn(true, false);
    const size_t iMax = size_t(dMaxSeconds * dRate);
    while (audio.size() < iMax) {
        const int n = mode.getTxSamples(block.data(), int(block.size()));
        if (n <= 0)
            break;
        // A quarter of full scale, as a sound card would be driven.
        for (int i = 0; i < n; ++i)
            audio.push_back(short(block[size_t(i)] / 4));
    }
    const double dBlockSeconds = mode.modem().profile().iCodeLength / mode.settings().spacing();
    audio.resize(audio.size() + size_t((2.0 + 1.5 * dBlockSeconds) * dRate), 0);
    return audio;
}

inline void receive(CMtFskTxRx &mode, std::vector<short> audio, int iBlock = 1024)
{
    for (size_t i = 0; i < audio.size(); i += size_t(iBlock))
        mode.processRxSamples(audio.data() + i, int(std::min(audio.size() - i, size_t(iBlock))));
}

inline QByteArray withoutZeros(QByteArray b)
{
    b.replace(char(0), QByteArray());
    return b;
}

} // namespace rttymtest

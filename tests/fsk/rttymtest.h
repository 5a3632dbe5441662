#pragma once

// Helpers of the RTTYM mode tests: a host window, a text source on the
// mode's get-data signal, a command target that records the reports, and
// text sent from one mode object into another.

#include "plugins/fsk/ita2mapper.h"
#include "plugins/fsk/rttymtxrx.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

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

// A tool-bar control by its name after the mode's prefix ("RxLock", ...).
template <typename T> T *control(CMtFskTxRx &mode, QToolBar *pBar, const char *pszName)
{
    return pBar ? pBar->findChild<T *>(mode.modeName() + QLatin1Char('_') + QLatin1String(pszName)) : nullptr;
}

inline void pressOk(QDialog *pDialog)
{
    auto *pBox = pDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(pBox);
    QTest::mouseClick(pBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Rows of every tone count and bandwidth; the offset alternates between
// +m and -m half spacings, the pulse shape between 0 and 1.
inline void addLoopbackRows()
{
    QTest::addColumn<int>("tonesIdx");
    QTest::addColumn<int>("bw");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("shape");
    int row = 0;
    for (int t = 0; t < 8; ++t) {
        for (int bw : CMtFskTxRx::kBandwidths) {
            const int offset = (row % 2) ? -2 : 2;
            const int shape = (row / 2) % 2;
            ++row;
            QTest::addRow("%d/%d %+d shape %d", 2 << t, bw, offset, shape) << t << bw << offset << shape;
        }
    }
}

// One row of addLoopbackRows through two objects of a mode: what the
// receiver gave for text, code 0 left out.
template <typename Mode> QByteArray loopbackRow(const QByteArray &text)
{
    QFETCH(int, tonesIdx);
    QFETCH(int, bw);
    QFETCH(int, offset);
    QFETCH(int, shape);
    const double dRate = bw == 2000 ? 48000.0 : 8000.0;
    Host host;
    Mode tx(&host.window);
    Mode rx(&host.window);
    for (Mode *p : {&tx, &rx}) {
        p->setRxSampleRate(dRate);
        p->setTxSampleRate(dRate);
        p->setParameter(QString::number(2 << tonesIdx), KovModeParam::Tones);
        p->setParameter(QString::number(bw), KovModeParam::Bandwidth);
    }
    tx.modem().buildTables(shape);
    const double dCentre = 300.0 + bw / 2.0 + bw / double(2 << tonesIdx);
    rx.setRxFrequency(dCentre, true);
    tx.setTxFrequency(dCentre + offset * tx.settings().spacing() / 2.0, true);
    Log log;
    ReportSink sink(log);
    watch(rx, log, sink);
    TextSource source(tx, text);
    receive(rx, transmit(tx, dRate, 2000.0));
    return withoutZeros(log.received);
}

} // namespace rttymtest

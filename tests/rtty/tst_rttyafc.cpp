// The mode's automatic frequency correction on an independent modem's
// signal: minimodem's RTTY whose tones lie 8 Hz above the receive frequency
// is pulled within 1 Hz, and an on-frequency signal is held within 1 Hz for
// 60 s. Blocks of 100 ms go through processRxSamples with one timer tick
// each, as on the air. A carrier bin taken at n/2 instead of where the
// analyser's axis reads 0 Hz would be a bin off, which the hold check sees.

#include "plugins/rtty/rttykovmode.h"

#include "tests/common/messagerecorder.h"
#include "tests/rtty/rttymodetest.h"
#include "tests/rtty/rttypeer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace rttymodetest;

namespace {

constexpr double kRate = 12000.0;

// About 70 s of text at 45.45 Bd.
QByteArray longText()
{
    QByteArray text;
    while (text.size() < 420)
        text += "CQ CQ DE DL9XYZ DL9XYZ THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ";
    return text;
}

} // namespace

class TestRttyAfc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pullsIn_data();
    void pullsIn();
    void holdsOnFrequency();

private:
    std::vector<int16_t> peerAudio(double centre);
    QTemporaryDir m_dir;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRttyAfc::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    if (rttytest::peer().isEmpty())
        QFAIL("minimodem is not installed (scripts/install-deps installs it)");
    QVERIFY(m_dir.isValid());
}

std::vector<int16_t> TestRttyAfc::peerAudio(double centre)
{
    const QString path = m_dir.filePath(QStringLiteral("peer_%1.wav").arg(centre));
    const QStringList args {QStringLiteral("--tx"),         QStringLiteral("-f"),   path,
                            QStringLiteral("-R"),           QString::number(kRate), QStringLiteral("-M"),
                            QString::number(centre + 85.0), QStringLiteral("-S"),   QString::number(centre - 85.0),
                            QStringLiteral("rtty")};
    if (!rttytest::runPeer(args, longText(), nullptr))
        return {};
    double rate = 0.0;
    std::vector<int16_t> audio = rttytest::readWav(path, &rate);
    return rate == kRate ? audio : std::vector<int16_t>();
}

void TestRttyAfc::pullsIn_data()
{
    QTest::addColumn<double>("offset");
    QTest::newRow("8 Hz above") << 8.0;
    QTest::newRow("8 Hz below") << -8.0;
}

void TestRttyAfc::pullsIn()
{
    QFETCH(double, offset);
    const double rx = 1500.0;
    const std::vector<int16_t> audio = peerAudio(rx + offset);
    QVERIFY(audio.size() > size_t(60 * kRate));
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.setParameter(QStringLiteral("45.45"), KovModeParam::BaudRate);
    mode.setRxFrequency(rx, false);
    mode.setTxLocked(true);
    QString text;
    connect(&mode, &CKovMode::signalDataReceived, &mode, [&](uint32_t d, uint32_t) {
        if (d >= 32)
            text += QChar(d);
    });
    const int block = int(kRate / 10);
    double worstLate = 0.0;
    for (size_t i = 0; i + size_t(block) <= audio.size(); i += size_t(block)) {
        mode.processRxSamples(const_cast<int16_t *>(audio.data() + i), block);
        tick(mode);
        // From 20 s on it stays within 1 Hz of the signal.
        if (i > size_t(20 * kRate))
            worstLate = std::max(worstLate, std::fabs(mode.rxFrequency() - (rx + offset)));
    }
    QVERIFY2(worstLate < 1.0, qPrintable(QStringLiteral("worst %1 Hz after 20 s").arg(worstLate)));
    QVERIFY2(std::fabs(mode.rxFrequency() - (rx + offset)) < 1.0, qPrintable(QString::number(mode.rxFrequency())));
    QCOMPARE(mode.txFrequency(), 1000.0);
    QVERIFY2(text.contains(QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG")), qPrintable(text));
}

void TestRttyAfc::holdsOnFrequency()
{
    const double rx = 1500.0;
    const std::vector<int16_t> audio = peerAudio(rx);
    QVERIFY(audio.size() > size_t(60 * kRate));
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.setParameter(QStringLiteral("45.45"), KovModeParam::BaudRate);
    mode.setRxFrequency(rx, false);
    const int block = int(kRate / 10);
    double worst = 0.0;
    int ticks = 0;
    for (size_t i = 0; i + size_t(block) <= audio.size() && ticks < 600; i += size_t(block), ++ticks) {
        mode.processRxSamples(const_cast<int16_t *>(audio.data() + i), block);
        tick(mode);
        worst = std::max(worst, std::fabs(mode.rxFrequency() - rx));
    }
    QCOMPARE(ticks, 600);
    QVERIFY2(worst <= 1.0, qPrintable(QStringLiteral("worst %1 Hz").arg(worst)));

    // The carrier where the axis reads 0 Hz estimates this signal within a
    // fraction of a hertz; a carrier taken at bin n/2 is one bin off, which
    // the correction would follow out of the 1 Hz window.
    const int n = int(mode.m_afSpectrum.size());
    QCOMPARE(n, 256);
    const float right = mode.estimateFrequencyError();
    std::vector<float> atHalf(static_cast<size_t>(n));
    const float step = mode.m_afAxis[1] - mode.m_afAxis[0];
    for (int j = 0; j < n; ++j)
        atHalf[size_t(j)] = float(j - n / 2) * step;
    const float wrong = RTTY_KovMode::estimateFrequencyError(mode.m_afSpectrum.data(), atHalf.data(), n,
                                                             mode.m_dWorkingRate, 170.0, 45.45);
    QVERIFY2(std::fabs(right) < 1.0f, qPrintable(QString::number(right)));
    QVERIFY2(std::fabs(wrong) > 2.0f, qPrintable(QString::number(wrong)));
}

QTEST_MAIN(TestRttyAfc)
#include "tst_rttyafc.moc"

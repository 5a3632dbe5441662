// The tune dialog: its generator driven block by block without showing the
// window (phase steps, the envelope ramp, two tones, the backwards low tone,
// the pulse clock, the debug sweep, silence while inactive), the controls
// that reach the generator, the level in the box's title, and what "Stop"
// stores for the next tuning.

#include "app/widgets/dlgtune.h"
#include "config/settings.h"
#include "platform/sintable.h"
#include "tests/common/messagerecorder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {
std::vector<short> generate(CDlgTune &dlg, int iSamples, int iBlock = 480)
{
    std::vector<short> v(static_cast<size_t>(iSamples));
    for (int i = 0; i < iSamples; i += iBlock) {
        const int n = std::min(iBlock, iSamples - i);
        if (dlg.getTxSamples(v.data() + i, n) != n)
            return {};
    }
    return v;
}

QSlider *level(CDlgTune &dlg)
{
    return dlg.findChild<QSlider *>(QStringLiteral("TuneLevel"));
}

QCheckBox *box(CDlgTune &dlg, const char *pszName)
{
    return dlg.findChild<QCheckBox *>(QString::fromLatin1(pszName));
}

int peak(const std::vector<short> &v, size_t from = 0)
{
    int m = 0;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max(m, std::abs(int(v[i])));
    return m;
}
} // namespace

class TstDlgTune : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_pWarnings->check(); }

    void phaseIncrements_data();
    void phaseIncrements();
    void steadyToneRampsToTheTable();
    void twoTonesStayInRange();
    void lowToneRunsBackwards();
    void pulsedToneFollowsTheClock();
    void debugToneSweeps();
    void inactiveGivesSilence();
    void sliderLowersTheLevelOnePercentPerSample();
    void titleShowsTheLevel();
    void stopStoresForTheNextTuning();
    void closingOtherwiseStoresNothing();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    QTemporaryDir m_dir;
};

void TstDlgTune::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_dir.isValid());
}

void TstDlgTune::init()
{
    // Each test starts from the defaults.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QFile::remove(g_stSettingsFile);
}

void TstDlgTune::phaseIncrements_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<uint>("increment");
    QTest::newRow("1000 Hz at 48 kHz") << 1000.0 << 48000.0 << 89478485u;
    QTest::newRow("5 Hz pulse clock at 48 kHz") << 5.0 << 48000.0 << 447392u;
    QTest::newRow("-50 Hz runs backwards") << -50.0 << 48000.0 << uint(0x100000000LL - 4473924LL);
    QTest::newRow("750 Hz at 8 kHz") << 750.0 << 8000.0 << 402653184u;
}

void TstDlgTune::phaseIncrements()
{
    QFETCH(double, frequency);
    QFETCH(double, rate);
    QFETCH(uint, increment);
    QCOMPARE(uint(CDlgTune::phaseIncrement(frequency, rate)), increment);
}

void TstDlgTune::steadyToneRampsToTheTable()
{
    CDlgTune dlg(nullptr, 1000, 48000.0);
    dlg.setActive(true);
    const std::vector<short> v = generate(dlg, 4800);
    QCOMPARE(v.size(), size_t(4800));
    QCOMPARE(v[0], short(0));
    // The envelope rises by one percent per sample, reaching 100 at sample 99.
    uint32_t uPhase = 0;
    for (int i = 0; i < 4800; ++i) {
        const int iLevel = std::min(i + 1, 100);
        QCOMPARE(int(v[size_t(i)]), g_iSinTable[uPhase >> 16] * iLevel / 100);
        uPhase += 89478485u;
    }
    QCOMPARE(peak(v), 32767);
}

void TstDlgTune::twoTonesStayInRange()
{
    Settings().setValue(QStringLiteral("TuneDialog/m_pChkTwoTone"), true);
    CDlgTune dlg(nullptr, 1000, 48000.0);
    QVERIFY(box(dlg, "m_pChkTwoTone")->isChecked());
    dlg.setActive(true);
    const std::vector<short> v = generate(dlg, 48000);
    QCOMPARE(v[0], short(0));
    uint32_t a = 0;
    uint32_t b = 0;
    for (size_t i = 0; i < 2000; ++i) {
        const int iLevel = std::min(int(i) + 1, 100);
        QCOMPARE(int(v[i]), (g_iSinTable[a >> 16] + g_iSinTable[b >> 16]) * iLevel / 100 / 2);
        a += CDlgTune::phaseIncrement(750, 48000.0);
        b += CDlgTune::phaseIncrement(1250, 48000.0);
    }
    // Both tones at half amplitude: together they touch full scale, never beyond.
    QVERIFY(peak(v) <= 32767);
    QVERIFY(peak(v) > 30000);
}

void TstDlgTune::lowToneRunsBackwards()
{
    Settings().setValue(QStringLiteral("TuneDialog/m_pChkTwoTone"), true);
    CDlgTune dlg(nullptr, 200, 48000.0);
    dlg.setActive(true);
    const std::vector<short> v = generate(dlg, 960);
    // The low tone is the 50 Hz one, its phase stepping down from 0, so its
    // first half cycle is negative; the 450 Hz tone adds on top.
    uint32_t a = 0;
    uint32_t b = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const int iLevel = std::min(int(i) + 1, 100);
        QCOMPARE(int(v[i]), (g_iSinTable[a >> 16] + g_iSinTable[b >> 16]) * iLevel / 100 / 2);
        a -= CDlgTune::phaseIncrement(50, 48000.0);
        b += CDlgTune::phaseIncrement(450, 48000.0);
    }
}

void TstDlgTune::pulsedToneFollowsTheClock()
{
    Settings().setValue(QStringLiteral("TuneDialog/m_pChkPulseTone"), true);
    CDlgTune dlg(nullptr, 1000, 48000.0);
    dlg.setActive(true);
    const std::vector<short> v = generate(dlg, 48000);
    // The pulse phase passes 2^31 after 4800 samples (100 ms): silent until
    // then, rising to full level over 100 samples, full until the next
    // period begins at 9600, then falling to silence over 100 samples.
    QCOMPARE(peak(std::vector<short>(v.begin(), v.begin() + 4800)), 0);
    QCOMPARE(peak(std::vector<short>(v.begin() + 4900, v.begin() + 9600)), 32767);
    QCOMPARE(peak(std::vector<short>(v.begin() + 9700, v.begin() + 14400)), 0);
    QCOMPARE(peak(std::vector<short>(v.begin() + 14500, v.begin() + 19200)), 32767);
    // Five periods in one second.
    int iRises = 0;
    for (size_t i = 1; i + 480 <= v.size(); i += 480)
        iRises += peak(std::vector<short>(v.begin() + long(i - 1), v.begin() + long(i - 1 + 480))) == 0
                  && peak(std::vector<short>(v.begin() + long(i - 1 + 480), v.begin() + long(i - 1 + 960))) > 0;
    QCOMPARE(iRises, 5);
}

void TstDlgTune::debugToneSweeps()
{
    // The debug tone ignores the level, the pulse and the two-tone option.
    Settings settings;
    settings.setValue(QStringLiteral("TuneDialog/m_pChkDebugTone"), true);
    settings.setValue(QStringLiteral("TuneDialog/m_pChkTwoTone"), true);
    settings.setValue(QStringLiteral("TuneDialog/m_pChkPulseTone"), true);
    settings.setValue(QStringLiteral("TuneDialog/m_iAmplitudePercent"), 20);
    settings.sync();
    CDlgTune dlg(nullptr, 1000, 48000.0);
    dlg.setActive(true);
    const int iRate = 48000;
    const std::vector<short> v = generate(dlg, 11 * iRate);
    // sin() times 10,000, truncated: the crest reads 9,999 or 10,000.
    QVERIFY2(peak(v) >= 9999 && peak(v) <= 10000, qPrintable(QString::number(peak(v))));
    // Zero-crossing frequency per 0.5 s window: from 1000 Hz up to 1200 Hz
    // in 5 s, then back to 1000 Hz.
    const auto frequencyAt = [&](double dSeconds) {
        const size_t from = size_t(dSeconds * iRate);
        const size_t to = from + iRate / 10;
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += v[i - 1] < 0 && v[i] >= 0;
        return n * 10.0;
    };
    QVERIFY(std::abs(frequencyAt(0.0) - 1000) <= 10);
    QVERIFY(std::abs(frequencyAt(2.5) - 1100) <= 10);
    QVERIFY(std::abs(frequencyAt(4.85) - 1195) <= 10);
    QVERIFY(std::abs(frequencyAt(5.05) - 1005) <= 10);
    QVERIFY(std::abs(frequencyAt(7.5) - 1100) <= 10);
    QVERIFY(std::abs(frequencyAt(10.05) - 1005) <= 10);
}

void TstDlgTune::inactiveGivesSilence()
{
    CDlgTune dlg(nullptr, 1000, 48000.0);
    std::vector<short> v(256, short(1234));
    QCOMPARE(dlg.getTxSamples(v.data(), 256), 256);
    QCOMPARE(peak(v), 0);
    // Active, then off again: the next block is silent, not the last tone.
    dlg.setActive(true);
    QCOMPARE(dlg.getTxSamples(v.data(), 256), 256);
    QVERIFY(peak(v) > 0);
    dlg.setActive(false);
    QCOMPARE(dlg.getTxSamples(v.data(), 256), 256);
    QCOMPARE(peak(v), 0);
    QCOMPARE(dlg.getTxSamples(nullptr, 256), 0);
}

void TstDlgTune::sliderLowersTheLevelOnePercentPerSample()
{
    CDlgTune dlg(nullptr, 1000, 48000.0);
    dlg.setActive(true);
    std::vector<short> v = generate(dlg, 200);
    uint32_t uPhase = 200u * 89478485u;
    level(dlg)->setValue(50);
    v = generate(dlg, 200);
    for (size_t i = 0; i < v.size(); ++i) {
        const int iLevel = std::max(100 - int(i) - 1, 50);
        QCOMPARE(int(v[i]), g_iSinTable[uPhase >> 16] * iLevel / 100);
        uPhase += 89478485u;
    }
    QVERIFY(peak(v, 50) <= 16384);
}

void TstDlgTune::titleShowsTheLevel()
{
    CDlgTune dlg(nullptr, 1000, 48000.0);
    auto *pBox = dlg.findChild<QGroupBox *>(QStringLiteral("TuneLevelBox"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Tuning"));
    QCOMPARE(pBox->title(), QStringLiteral("Audio level 100 %"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    level(dlg)->setFocus();
    // Page Down moves the slider by its page step (10).
    QTest::keyClick(level(dlg), Qt::Key_PageDown);
    QTest::keyClick(level(dlg), Qt::Key_PageDown);
    QCOMPARE(level(dlg)->value(), 80);
    QCOMPARE(pBox->title(), QStringLiteral("Audio level 80 %"));
    level(dlg)->setValue(30);
    QCOMPARE(pBox->title(), QStringLiteral("Audio level 30 %"));
}

void TstDlgTune::stopStoresForTheNextTuning()
{
    {
        CDlgTune dlg(nullptr, 1000, 48000.0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        level(dlg)->setValue(30);
        QTest::mouseClick(box(dlg, "m_pChkPulseTone"), Qt::LeftButton);
        QVERIFY(box(dlg, "m_pChkPulseTone")->isChecked());
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("TuneStop")), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dlg.isVisible());
    }
    Settings settings;
    QCOMPARE(settings.value(QStringLiteral("TuneDialog/m_iAmplitudePercent")).toInt(), 30);
    QCOMPARE(settings.value(QStringLiteral("TuneDialog/m_pChkPulseTone")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("TuneDialog/m_pChkTwoTone")).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("TuneDialog/m_pChkDebugTone")).toBool(), false);

    CDlgTune next(nullptr, 1000, 48000.0);
    QCOMPARE(level(next)->value(), 30);
    QVERIFY(box(next, "m_pChkPulseTone")->isChecked());
    QCOMPARE(next.findChild<QGroupBox *>(QStringLiteral("TuneLevelBox"))->title(), QStringLiteral("Audio level 30 %"));
    // The generator took the stored values: pulsed, at 30 %.
    next.setActive(true);
    const std::vector<short> v = generate(next, 9600);
    QCOMPARE(peak(std::vector<short>(v.begin(), v.begin() + 4800)), 0);
    QCOMPARE(peak(std::vector<short>(v.begin() + 4900, v.end())), 32767 * 30 / 100);
}

void TstDlgTune::closingOtherwiseStoresNothing()
{
    {
        CDlgTune dlg(nullptr, 1000, 48000.0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        level(dlg)->setValue(40);
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
    }
    QVERIFY(!Settings().contains(QStringLiteral("TuneDialog/m_iAmplitudePercent")));
    CDlgTune next(nullptr, 1000, 48000.0);
    QCOMPARE(level(next)->value(), 100);
}

QTEST_MAIN(TstDlgTune)
#include "tst_dlgtune.moc"

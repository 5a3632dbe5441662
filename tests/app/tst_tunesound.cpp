// The tune dialog as the source of a sound output. On a fake card (also
// the race checker's case, scripts/tsan-sound): the playback thread pulls
// the generator while the GUI moves the slider and ticks the boxes. On the
// real path (under tests/sound/with-pulse, skipped without its daemon):
// played into the PulseAudio null sink, captured from its monitor by
// PulseAudio's own parec and measured by sox: the steady tone at 1000 Hz,
// the two tones at 750 and 1250 Hz.

#include "app/widgets/dlgtune.h"
#include "config/settings.h"
#include "modehost/audioout.h"
#include "modehost/kovaudio.h"
#include "modehost/sounddevices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/peertools.h"
#include "tests/sound/fakesoundbackend.h"

#include <QCheckBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {
constexpr int kRate = 48000;

class TuneSource : public TxSampleSource
{
public:
    explicit TuneSource(CDlgTune &dlg) : m_dlg(dlg) {}
    int getTxSamples(qint16 *buffer, int count) override { return m_dlg.getTxSamples(buffer, count); }

private:
    CDlgTune &m_dlg;
};

SoundDeviceInfo *findByName(SoundDevices &reg, const QString &name, bool input)
{
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (d.name == name && d.input == input)
            return &d;
    }
    return nullptr;
}

// The frequencies and powers of sox's spectrum (stat -freq).
QList<QPair<double, double>> soxSpectrum(const QString &stText)
{
    QList<QPair<double, double>> l;
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9.]+)\\s+([0-9.eE+-]+)\\s*$"));
    for (const QString &stLine : stText.split(QLatin1Char('\n'))) {
        const auto m = re.match(stLine);
        if (m.hasMatch())
            l << qMakePair(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return l;
}

// The strongest bin of the spectrum between two frequencies.
double peakBetween(const QList<QPair<double, double>> &spectrum, double dFrom, double dTo)
{
    double dBest = -1;
    double dAt = 0;
    for (const auto &bin : spectrum) {
        if (bin.first >= dFrom && bin.first <= dTo && bin.second > dBest) {
            dBest = bin.second;
            dAt = bin.first;
        }
    }
    return dAt;
}

double powerBetween(const QList<QPair<double, double>> &spectrum, double dFrom, double dTo)
{
    double d = 0;
    for (const auto &bin : spectrum) {
        if (bin.first >= dFrom && bin.first <= dTo)
            d += bin.second;
    }
    return d;
}
} // namespace

class TstTuneSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_pWarnings->check(); }

    void controlsMoveWhilePlaying();
    void tonesThroughTheNullSink();

private:
    // Captures seconds of the null sink's monitor into a raw 16-bit mono file.
    bool capture(const QString &stFile, int iMilliseconds);
    QString sox(const QString &stFile, const QStringList &lstEffects);

    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    QTemporaryDir m_dir;
};

void TstTuneSound::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstTuneSound::controlsMoveWhilePlaying()
{
    FakeFactoryScope fake;
    SoundCardEntry entry;
    entry.name = QStringLiteral("B");
    entry.channelCounts = 1;
    entry.preferredRate = kRate;
    entry.sampleRates = {kRate};
    SoundDevices reg({}, {entry});
    SoundDeviceInfo device = *reg.deviceInfo(0);
    device.sampleRate = kRate;

    CDlgTune dlg(nullptr, 1000, kRate);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    TuneSource source(dlg);
    AudioOut out;
    out.setSource(&source);
    QVERIFY(out.CreateAudio(device));
    dlg.setActive(true);
    QVERIFY(out.start());
    auto *pSlider = dlg.findChild<QSlider *>(QStringLiteral("TuneLevel"));
    const QList<QCheckBox *> boxes = {dlg.findChild<QCheckBox *>(QStringLiteral("m_pChkTwoTone")),
                                      dlg.findChild<QCheckBox *>(QStringLiteral("m_pChkPulseTone")),
                                      dlg.findChild<QCheckBox *>(QStringLiteral("m_pChkDebugTone"))};
    for (int i = 0; i < 60; ++i) {
        pSlider->setValue((i * 37) % 101);
        QTest::mouseClick(boxes.at(i % 3), Qt::LeftButton);
        if (i % 10 == 5)
            dlg.setActive(i % 20 != 5);
        QTest::qWait(5);
    }
    // Settle on a steady tone at half level, then let it play a while.
    for (QCheckBox *pBox : boxes) {
        if (pBox->isChecked())
            QTest::mouseClick(pBox, Qt::LeftButton);
    }
    pSlider->setValue(50);
    dlg.setActive(true);
    qint64 iPlayedBefore = 0;
    {
        std::lock_guard<std::mutex> lock(fake.factory.card.mutex);
        iPlayedBefore = fake.factory.card.played.size();
    }
    QTest::qWait(300);
    out.stop();
    std::lock_guard<std::mutex> lock(fake.factory.card.mutex);
    const QByteArray played = fake.factory.card.played;
    QVERIFY(played.size() > iPlayedBefore + 4000);
    // The last second of play (or what there is): the steady tone at 50 %.
    const auto *pSamples = reinterpret_cast<const qint16 *>(played.constData());
    const int n = played.size() / 2;
    int iPeak = 0;
    for (int i = std::max(0, n - 2000); i < n; ++i)
        iPeak = std::max(iPeak, std::abs(int(pSamples[i])));
    QVERIFY2(iPeak > 16000 && iPeak <= 32767 * 50 / 100, qPrintable(QString::number(iPeak)));
}

bool TstTuneSound::capture(const QString &stFile, int iMilliseconds)
{
    QProcess parec;
    parec.setStandardOutputFile(stFile);
    parec.setStandardErrorFile(stFile + QStringLiteral(".err"));
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QStringLiteral("kova_null.monitor"), QStringLiteral("--rate=48000"),
                 QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--raw")});
    if (!parec.waitForStarted(5000))
        return false;
    QTest::qWait(iMilliseconds);
    // A loaded machine starts parec late: record on until the file holds
    // the whole stretch (at most 10 s more).
    const qint64 iWanted = qint64(iMilliseconds) * kRate * 2 / 1000;
    for (int i = 0; i < 100 && QFileInfo(stFile).size() < iWanted; ++i)
        QTest::qWait(100);
    parec.terminate();
    if (!parec.waitForFinished(3000)) {
        parec.kill();
        parec.waitForFinished(1000);
    }
    return QFileInfo(stFile).size() > qint64(kRate) * 2 * iMilliseconds / 1000 / 2;
}

QString TstTuneSound::sox(const QString &stFile, const QStringList &lstEffects)
{
    return peer::run(QStringLiteral("sox"),
                     QStringList {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
                                  QString::number(kRate), QStringLiteral("-e"), QStringLiteral("signed"),
                                  QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"),
                                  stFile, QStringLiteral("-n")}
                         + lstEffects);
}

void TstTuneSound::tonesThroughTheNullSink()
{
    if (qgetenv("KOVA_PULSE_READY") != "1")
        QSKIP("needs the private PulseAudio daemon that tests/sound/with-pulse starts");
    if (!peer::available(QStringLiteral("parec")) || !peer::available(QStringLiteral("sox")))
        QSKIP("needs parec and sox");
    CKovAudio audio; // the devices of this run, the daemon's null sink among them
    SoundDevices reg;
    SoundDeviceInfo *sink = findByName(reg, QStringLiteral("kova_null"), false);
    QVERIFY2(sink, "the null sink is listed");
    sink->sampleRate = kRate;

    CDlgTune dlg(nullptr, 1000, kRate);
    TuneSource source(dlg);
    AudioOut out;
    out.setSource(&source);
    QVERIFY(out.CreateAudio(*sink));
    dlg.setActive(true);
    QVERIFY(out.start());
    QTest::qWait(300);
    const QString stSteady = m_dir.filePath(QStringLiteral("steady.raw"));
    QVERIFY(capture(stSteady, 3500));
    dlg.findChild<QCheckBox *>(QStringLiteral("m_pChkTwoTone"))->setChecked(true);
    QTest::qWait(300);
    const QString stTwo = m_dir.filePath(QStringLiteral("two.raw"));
    QVERIFY(capture(stTwo, 3500));
    out.stop();

    // sox's own reading of the steady tone: its zero-crossing frequency
    // (whole hertz) and the strongest bin of its spectrum.
    const QString stStat = sox(stSteady, {QStringLiteral("trim"), QStringLiteral("0.5"), QStringLiteral("2.5"),
                                          QStringLiteral("stat"), QStringLiteral("-freq")});
    const QRegularExpression reRough(QStringLiteral("Rough\\s+frequency:\\s+(\\d+)"));
    const auto mRough = reRough.match(stStat);
    QVERIFY2(mRough.hasMatch(), qPrintable(stStat.right(800)));
    const int iRough = mRough.captured(1).toInt();
    qInfo("sox: steady tone, rough frequency %d Hz", iRough);
    QVERIFY2(std::abs(iRough - 1000) <= 1, qPrintable(QString::number(iRough)));
    const auto steady = soxSpectrum(stStat);
    QVERIFY(steady.size() > 1000);
    const double dBinWidth = steady.at(1).first - steady.at(0).first;
    const double dSteadyPeak = peakBetween(steady, 0, 24000);
    qInfo("sox: steady tone, strongest bin %.2f Hz (bins of %.2f Hz)", dSteadyPeak, dBinWidth);
    QVERIFY(std::abs(dSteadyPeak - 1000) <= dBinWidth);
    // Nearly all the power lies within a few bins of the tone (sox's
    // spectrum leaks: a synthetic sine of its own keeps 95 % there).
    QVERIFY(powerBetween(steady, 1000 - 3 * dBinWidth, 1000 + 3 * dBinWidth) > 0.9 * powerBetween(steady, 0, 24000));
    // Finer than sox's whole hertz: rising zero crossings of the captured
    // file, interpolated between samples, over the same 2.5 s.
    QFile raw(stSteady);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray ba = raw.readAll();
    const auto *pSamples = reinterpret_cast<const qint16 *>(ba.constData());
    const int iFirst = kRate / 2;
    const int iLast = std::min(int(ba.size() / 2), iFirst + 5 * kRate / 2);
    double dFirstCrossing = -1;
    double dLastCrossing = -1;
    int iCrossings = 0;
    for (int i = iFirst + 1; i < iLast; ++i) {
        if (pSamples[i - 1] < 0 && pSamples[i] >= 0) {
            const double d = i - 1 + double(-pSamples[i - 1]) / (pSamples[i] - pSamples[i - 1]);
            if (dFirstCrossing < 0)
                dFirstCrossing = d;
            dLastCrossing = d;
            ++iCrossings;
        }
    }
    QVERIFY(iCrossings > 2000);
    const double dMeasured = (iCrossings - 1) * kRate / (dLastCrossing - dFirstCrossing);
    qInfo("steady tone from zero crossings: %.3f Hz", dMeasured);
    QVERIFY2(std::abs(dMeasured - 1000) < 1.0, qPrintable(QString::number(dMeasured)));

    const auto two = soxSpectrum(sox(stTwo, {QStringLiteral("trim"), QStringLiteral("0.5"), QStringLiteral("2.5"),
                                             QStringLiteral("stat"), QStringLiteral("-freq")}));
    QVERIFY(two.size() > 1000);
    const double dLow = peakBetween(two, 0, 1000);
    const double dHigh = peakBetween(two, 1000, 24000);
    qInfo("sox: two tone, strongest bins %.2f Hz and %.2f Hz", dLow, dHigh);
    QVERIFY(std::abs(dLow - 750) <= dBinWidth);
    QVERIFY(std::abs(dHigh - 1250) <= dBinWidth);
    // Equal halves, and nothing left at the audio frequency itself.
    const double dPowerLow = powerBetween(two, 750 - 3 * dBinWidth, 750 + 3 * dBinWidth);
    const double dPowerHigh = powerBetween(two, 1250 - 3 * dBinWidth, 1250 + 3 * dBinWidth);
    QVERIFY(dPowerLow > 0.8 * dPowerHigh && dPowerHigh > 0.8 * dPowerLow);
    QVERIFY(powerBetween(two, 1000 - 2 * dBinWidth, 1000 + 2 * dBinWidth) < 0.01 * dPowerLow);
}

QTEST_MAIN(TstTuneSound)
#include "tst_tunesound.moc"

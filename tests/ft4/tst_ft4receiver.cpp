// The FT4 receiver and its decoding workers: hand-off timing, the result
// list and its info texts, the threaded path, and slots from the peer's
// simulator (ft4sim_mult, package wsjtx) decoded through the receiver.

#include "ft4testsignal.h"

#include "modehost/wavfile.h"
#include "plugins/ft4/ft4receiver.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace ft4test;

namespace {

std::vector<short> toShorts(const std::vector<float> &x, float scale)
{
    std::vector<short> out(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        out[i] = short(std::clamp(std::lround(x[i] * scale), -32768L, 32767L));
    return out;
}

// The receiver as the transceiver sets it up, decoding in the caller's
// thread unless threaded is set.
std::unique_ptr<FT4_Receiver> makeReceiver(bool threaded)
{
    auto r = std::make_unique<FT4_Receiver>();
    r->m_bThreadedDecoding = threaded;
    r->m_pStepWorker->SetParameters(1.1f, 100, 1, false);
    r->m_pStepWorker->m_bEnabled = true;
    r->m_pSlotWorker->SetParameters(1.1f, 150, 3, true);
    r->m_pSlotWorker->m_bEnabled = true;
    return r;
}

FT4_DecodeResult result(const QString &text, const QString &kind, int pass, double snr)
{
    FT4_DecodeResult r;
    r.m_sText = text;
    r.m_sDecoderKind = kind;
    r.m_nPass = pass;
    r.m_dSnr = snr;
    r.m_nDecodedAtMs = QDateTime::currentMSecsSinceEpoch();
    return r;
}

struct PeerDecode
{
    QString m_sText;
    int m_nPass;
};

// One slot file of the simulator through a fresh slot of the receiver.
QVector<PeerDecode> decodeFile(FT4_Receiver *receiver, const QString &path)
{
    WAVFile wav;
    if (wav.open(path, WAVFile::Read) != WAVFile::Ok)
        return {};
    std::vector<float> f(size_t(wav.samples()));
    wav.readFloat(f.data(), int(f.size()));
    f.resize(90000 + 1200, 0.0f); // 7.5 s and a little
    receiver->m_dRequestedRate = wav.sampleRate();
    receiver->m_Ring.Clear();
    receiver->m_nSlotSampleCounter = 0;
    receiver->m_pStepWorker->ClearResults();
    const std::vector<short> s = toShorts(f, 32768.0f);
    receiver->AddSamples(s.data(), int(s.size()));
    QVector<PeerDecode> out;
    for (const FT4_DecodeResult &r : receiver->m_pSlotWorker->Results())
        out.push_back({r.m_sText, r.m_nPass});
    return out;
}

struct PeerSignal
{
    int m_nSnr;
    int m_nFrequency; // Hz
    QString m_sMessage;
};

// Writes the simulator's message file, one "File n" block per slot with a
// line of SNR, frequency field and message per signal (the simulator places
// a signal at 5/3 of its field and draws its DT itself), and runs it.
bool runSimulator(const QString &dir, int files, const QVector<PeerSignal> &signalsPerFile)
{
    QFile list(QDir(dir).filePath(QStringLiteral("messages.txt")));
    if (!list.open(QIODevice::WriteOnly))
        return false;
    for (int i = 1; i <= files; ++i) {
        list.write(QStringLiteral("File%1\n").arg(i, 2).toLatin1());
        for (const PeerSignal &s : signalsPerFile) {
            const QString line = QStringLiteral("%1%2  0.0%3 %4\n")
                                     .arg(QString(34, QLatin1Char(' ')))
                                     .arg(s.m_nSnr, 3)
                                     .arg(s.m_nFrequency * 3 / 5, 5)
                                     .arg(s.m_sMessage);
            list.write(line.toLatin1());
        }
    }
    list.close();
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("ft4sim_mult"), {QString::number(signalsPerFile.size()), QString::number(files)});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

class TstFt4Receiver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void handOffTiming();
    void rateChangeAtNextBlock();
    void infoText_data();
    void infoText();
    void duplicatesAndLimits();
    void removeOldResults();
    void slotWorkerStartsFromStepResults();
    void threadedReceiverDecodes();
    void peerSlotsDecode();
    void peerOverlappingSignals();
};

void TstFt4Receiver::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
}

void TstFt4Receiver::construction()
{
    FT4_Receiver r;
    QCOMPARE(r.m_pStepWorker->objectName(), QStringLiteral("StepProcessor"));
    QCOMPARE(r.m_pSlotWorker->objectName(), QStringLiteral("TimeSlotProcessor"));
    QVERIFY(r.m_pStepWorker->isRunning());
    QVERIFY(r.m_pSlotWorker->isRunning());
    QVERIFY(r.m_pStepWorker->m_bEnabled);
    QVERIFY(!r.m_pSlotWorker->m_bEnabled);
    QVERIFY(!r.m_bThreadedDecoding);
    QCOMPARE(r.m_dLowFrequency, 100.0);
    QCOMPARE(r.m_dHighFrequency, 5000.0);
    QCOMPARE(r.m_pSlotWorker->Passes(), 2);
    QCOMPARE(r.m_pSlotWorker->MaxCandidates(), 250);
    QVERIFY(r.m_pSlotWorker->OsdEnabled());
}

void TstFt4Receiver::handOffTiming()
{
    // Silence at the internal rate: every hand-off runs, nothing decodes.
    FT4_Receiver r;
    r.m_pSlotWorker->m_bEnabled = true;
    QSignalSpy done(r.m_pStepWorker, &FT4_StepProcessor::SignalOnDone);
    std::vector<short> silence(66400, 0);
    r.AddSamples(silence.data(), 66400);
    QCOMPARE(r.m_nStepSampleCounter, 66400 % 8192);
    QCOMPARE(r.m_nSlotSampleCounter, 66400);
    r.AddSamples(silence.data(), 1);
    QCOMPARE(r.m_nSlotSampleCounter, -1); // handed off once
    r.AddSamples(silence.data(), 66400);
    QCOMPARE(r.m_nSlotSampleCounter, -1); // and not again until the boundary
    r.m_nSlotSampleCounter = 0;
    r.AddSamples(silence.data(), 100);
    QCOMPARE(r.m_nSlotSampleCounter, 100);
    // A band outside 0 .. 5333.33 Hz is clamped at the step hand-off.
    r.m_dLowFrequency = -50.0;
    r.m_dHighFrequency = 9000.0;
    r.AddSamples(silence.data(), 8192);
    QCOMPARE(r.m_dLowFrequency, 0.0);
    QCOMPARE(r.m_dHighFrequency, kFt4SampleRate / 2.0);
    QCOMPARE(done.size(), 0); // without threads the loop never runs Process
}

void TstFt4Receiver::rateChangeAtNextBlock()
{
    FT4_Receiver r;
    r.m_pStepWorker->m_bEnabled = false;
    std::vector<short> block(1200, 100);
    r.m_dRequestedRate = kFt4SampleRate + 0.0009;
    r.AddSamples(block.data(), int(block.size()));
    QCOMPARE(r.m_dRateInUse, kFt4SampleRate);
    QCOMPARE(r.m_nStepSampleCounter, 1200);
    r.m_dRequestedRate = 12000.0;
    r.AddSamples(block.data(), int(block.size()));
    QCOMPARE(r.m_dRateInUse, 12000.0);
    QVERIFY(std::abs(r.m_nStepSampleCounter - (1200 + 1067)) <= 2);
    // The level follows |x| with weight 0.001 per sample.
    QVERIFY(r.m_fInputLevel > 0.0f && r.m_fInputLevel < 100.0f / 32768.0f);
}

void TstFt4Receiver::infoText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pass");
    QTest::addColumn<QString>("info");
    QTest::newRow("BP pass 1") << "BP" << 1 << "";
    QTest::newRow("BP pass 2") << "BP" << 2 << "s";
    QTest::newRow("BP pass 3") << "BP" << 3 << "ss";
    QTest::newRow("BP pass 4") << "BP" << 4 << "";
    QTest::newRow("OSD pass 1") << "OSD" << 1 << "O";
    QTest::newRow("OSD pass 2") << "OSD" << 2 << "Os";
    QTest::newRow("OSD pass 3") << "OSD" << 3 << "Oss";
}

void TstFt4Receiver::infoText()
{
    QFETCH(QString, kind);
    QFETCH(int, pass);
    QFETCH(QString, info);
    FT4_StepProcessor w;
    QSignalSpy spy(&w, &FT4_StepProcessor::SignalOnNewMessage);
    FT4_DecodeResult r = result(QStringLiteral("CQ K1ABC FN42"), kind, pass, -12.0);
    r.m_dFrequency = 1234.5;
    r.m_dQuality = 0.75;
    QVERIFY(w.AddResult(r));
    QCOMPARE(spy.size(), 1);
    const QList<QVariant> args = spy.first();
    QCOMPARE(args.at(0).toString(), QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(args.at(1).toDouble(), 1234.5);
    QCOMPARE(args.at(2).toDouble(), -12.0);
    QCOMPARE(args.at(3).toDouble(), 0.75);
    QCOMPARE(args.at(4).toString(), info);
}

void TstFt4Receiver::duplicatesAndLimits()
{
    FT4_StepProcessor w;
    QSignalSpy spy(&w, &FT4_StepProcessor::SignalOnNewMessage);
    QVERIFY(w.AddResult(result(QStringLiteral("A"), QStringLiteral("BP"), 1, -15.0)));
    QVERIFY(!w.AddResult(result(QStringLiteral("A"), QStringLiteral("BP"), 1, -18.0)));
    QCOMPARE(w.Results().first().m_dSnr, -15.0);
    // A better SNR replaces the stored record without a new emission.
    QVERIFY(!w.AddResult(result(QStringLiteral("A"), QStringLiteral("OSD"), 2, -9.0)));
    QCOMPARE(w.Results().first().m_dSnr, -9.0);
    QCOMPARE(spy.size(), 1);
    for (int i = 1; i < 99; ++i)
        QVERIFY(w.AddResult(result(QString::number(i), QStringLiteral("BP"), 1, 0.0)));
    QCOMPARE(w.Results().size(), 99);
    // With 99 stored, a new message is emitted but not remembered.
    QVERIFY(w.AddResult(result(QStringLiteral("hundredth"), QStringLiteral("BP"), 1, 0.0)));
    QVERIFY(w.AddResult(result(QStringLiteral("hundredth"), QStringLiteral("BP"), 1, 0.0)));
    QCOMPARE(w.Results().size(), 99);
    QCOMPARE(spy.size(), 101);
    w.ClearResults();
    QCOMPARE(w.Results().size(), 0);
    QVERIFY(w.AddResult(result(QStringLiteral("A"), QStringLiteral("BP"), 1, -15.0)));
}

void TstFt4Receiver::removeOldResults()
{
    FT4_StepProcessor w;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 ages[] = {6000, 100, 5000, 4000, 60000};
    for (int i = 0; i < 5; ++i) {
        FT4_DecodeResult r = result(QString::number(i), QStringLiteral("BP"), 1, 0.0);
        r.m_nDecodedAtMs = now - ages[i];
        w.AddResult(r);
    }
    QCOMPARE(w.RemoveOldResults(5000), 3);
    const QVector<FT4_DecodeResult> kept = w.Results();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).m_sText, QStringLiteral("1"));
    QCOMPARE(kept.at(1).m_sText, QStringLiteral("3"));
    QCOMPARE(w.RemoveOldResults(5000), 0);
}

void TstFt4Receiver::slotWorkerStartsFromStepResults()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> slot(90000, 0.0f);
    const std::vector<float> noise = gaussianNoise(21, 90000);
    std::copy(noise.begin(), noise.end(), slot.begin());
    addSignal(context.get(), slot, QStringLiteral("CQ K1ABC FN42"), 1500.0, 0.5, amplitudeFor(-8.0));
    auto r = makeReceiver(false);
    r->m_dLowFrequency = 1300.0; // around the signal: no time on noise elsewhere
    r->m_dHighFrequency = 1700.0;
    QSignalSpy step(r->m_pStepWorker, &FT4_StepProcessor::SignalOnNewMessage);
    QSignalSpy slotSpy(r->m_pSlotWorker, &FT4_StepProcessor::SignalOnNewMessage);
    const std::vector<short> s = toShorts(slot, 1000.0f);
    r->AddSamples(s.data(), 66401);
    // The step worker found it (its window of the 8th hand-off holds the
    // whole transmission); the slot worker's seeding emits it again and its
    // own decode of the same text adds nothing.
    QCOMPARE(step.size(), 1);
    QCOMPARE(slotSpy.size(), 1);
    QCOMPARE(slotSpy.first().at(0).toString(), QStringLiteral("CQ K1ABC FN42"));
    QCOMPARE(r->m_pSlotWorker->Results().size(), 1);
    QCOMPARE(r->m_nSlotSampleCounter, -1);
}

void TstFt4Receiver::threadedReceiverDecodes()
{
    auto context = std::make_unique<FT4_DecoderContext>();
    std::vector<float> slot = gaussianNoise(22, 90000);
    addSignal(context.get(), slot, QStringLiteral("K1ABC W9XYZ RR73"), 2000.0, 0.55, amplitudeFor(-10.0));
    auto r = makeReceiver(true);
    r->m_dLowFrequency = 1800.0;
    r->m_dHighFrequency = 2200.0;
    QStringList fromSlot, fromStep;
    QObject sink;
    connect(
        r->m_pSlotWorker, &FT4_StepProcessor::SignalOnNewMessage, &sink, [&](const QString &text) { fromSlot << text; },
        Qt::QueuedConnection);
    connect(
        r->m_pStepWorker, &FT4_StepProcessor::SignalOnNewMessage, &sink, [&](const QString &text) { fromStep << text; },
        Qt::QueuedConnection);
    // Delivered in blocks of 20 ms, as a sound card would, but all at once:
    // the step worker, busy with an early window, takes the newest one next
    // (the 8th, which holds the whole transmission); the slot hand-off comes
    // with the last sample.
    const std::vector<short> s = toShorts(slot, 1000.0f);
    for (int at = 0; at < 66401; at += 213)
        r->AddSamples(s.data() + at, std::min(213, 66401 - at));
    QTRY_VERIFY_WITH_TIMEOUT(fromSlot.contains(QStringLiteral("K1ABC W9XYZ RR73")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fromStep.contains(QStringLiteral("K1ABC W9XYZ RR73")), 20000);
}

void TstFt4Receiver::peerSlotsDecode()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ft4sim_mult")).isEmpty())
        QSKIP("ft4sim_mult is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Three signals a slot at -12 dB (the simulator adds its own noise):
    // the receiver decoded all 630 of 210 such slots; 8 of 12 is the margin.
    const int files = 4;
    QVERIFY(runSimulator(dir.path(), files,
                         {{-12, 1000, QStringLiteral("CQ K1ABC FN42")},
                          {-12, 2000, QStringLiteral("K1ABC W9XYZ -11")},
                          {-12, 3000, QStringLiteral("W9XYZ K1ABC RR73")}}));
    auto r = makeReceiver(false);
    r->m_pStepWorker->m_bEnabled = false;
    int decoded = 0;
    for (int i = 1; i <= files; ++i) {
        const QString path = dir.filePath(QStringLiteral("000000_%1.wav").arg(i, 6, 10, QLatin1Char('0')));
        // A stray decode of the simulator's random noise is not counted (none
        // came in 420 slots, which does not make one impossible).
        for (const PeerDecode &d : decodeFile(r.get(), path)) {
            if (d.m_sText == QLatin1String("CQ K1ABC FN42") || d.m_sText == QLatin1String("K1ABC W9XYZ -11")
                || d.m_sText == QLatin1String("W9XYZ K1ABC RR73"))
                ++decoded;
        }
    }
    QVERIFY2(decoded >= 8, qPrintable(QString::number(decoded)));
}

void TstFt4Receiver::peerOverlappingSignals()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ft4sim_mult")).isEmpty())
        QSKIP("ft4sim_mult is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A strong signal at 1500 Hz and a weak one 10 Hz above it. Over 210
    // such slots the strong one decoded in pass 1 every time and the weak one
    // in pass 2 in 201 (never in pass 1).
    const int files = 6;
    QVERIFY(
        runSimulator(dir.path(), files,
                     {{-6, 1500, QStringLiteral("CQ K1ABC FN42")}, {-14, 1510, QStringLiteral("W9XYZ K1ABC R-09")}}));
    auto r = makeReceiver(false);
    r->m_pStepWorker->m_bEnabled = false;
    r->m_dLowFrequency = 1300.0;
    r->m_dHighFrequency = 1700.0;
    int strongFirst = 0, weakSecond = 0, weakFirst = 0;
    for (int i = 1; i <= files; ++i) {
        const QString path = dir.filePath(QStringLiteral("000000_%1.wav").arg(i, 6, 10, QLatin1Char('0')));
        for (const PeerDecode &d : decodeFile(r.get(), path)) {
            if (d.m_sText == QLatin1String("CQ K1ABC FN42") && d.m_nPass == 1)
                ++strongFirst;
            if (d.m_sText == QLatin1String("W9XYZ K1ABC R-09") && d.m_nPass == 2)
                ++weakSecond;
            if (d.m_sText == QLatin1String("W9XYZ K1ABC R-09") && d.m_nPass == 1)
                ++weakFirst;
        }
    }
    QVERIFY2(strongFirst >= 4, qPrintable(QString::number(strongFirst)));
    QVERIFY2(weakSecond >= 1, qPrintable(QString::number(weakSecond)));
    QVERIFY2(weakFirst <= 2, qPrintable(QString::number(weakFirst)));
}

QTEST_GUILESS_MAIN(TstFt4Receiver)
#include "tst_ft4receiver.moc"

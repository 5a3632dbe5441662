// The SSB voice keyer: its clips (a sox-made stereo file converted to the
// transmit rate, the rate's whole part deciding whether to convert, the
// sample conversion, the format tags, and names that must not load: a FIFO,
// a device, a folder, a huge sparse file, a cut header, without hanging),
// and the mode object: names from the transmit text, the states, the keys,
// the tool bars and the plug-in's exports.

#include "plugins/ssb/ssbtxrx.h"
#include "plugins/ssb/ssbvoice.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLibrary>
#include <QMainWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>

namespace {

// Power of one frequency over the samples (Goertzel), per sample.
double tonePower(const std::vector<float> &x, double f, double rate)
{
    // w is the phase step per sample. Over the one-second clips used here the bins lie 1 Hz apart,
    // so 440 and 1000 Hz both fall on a bin and neither tone leaks into the other's reading.
    const double w = 2.0 * M_PI * f / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float v : x) {
        const double s = double(v) + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double p = s1 * s1 + s2 * s2 - c * s1 * s2;
    // Dividing by the squared length makes the result independent of clip length: a sine of
    // amplitude A gives A * A / 4, so 0.5 gives 0.0625. An empty clip gives NaN, which fails the
    // comparisons the callers make.
    return p / double(x.size() * x.size());
}

// RIFF numbers are stored low byte first, so tag 0xFFFE becomes the bytes FE FF.
void put16(QByteArray *b, int v)
{
    b->append(char(v & 0xff));
    b->append(char((v >> 8) & 0xff));
}

// Takes 64 bits so that sizes near 2 GiB reach it without int overflow; only the low 32 bits are
// written.
void put32(QByteArray *b, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b->append(char((v >> (8 * i)) & 0xff));
}

// A WAV file with the given format tag and sample width, one channel at
// 8000 Hz, holding `frames` samples of a ramp; dataBytes, when given, is
// what the header claims.
QByteArray wavBytes(int tag, int bits, int frames, qint64 dataBytes = -1)
{
    const int bytes = bits / 8;
    // A claimed size changes the header only. The samples written still follow `frames`, so a file
    // can promise more than it holds.
    const qint64 data = dataBytes >= 0 ? dataBytes : qint64(frames) * bytes;
    QByteArray b("RIFF");
    // The RIFF size counts what follows its own eight bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data chunk's header make 36. The whole header is therefore 44 bytes.
    put32(&b, 36 + data);
    b.append("WAVEfmt ");
    put32(&b, 16);
    put16(&b, tag);
    put16(&b, 1);
    put32(&b, 8000);
    put32(&b, 8000 * bytes);
    put16(&b, bytes);
    put16(&b, bits);
    b.append("data");
    put32(&b, data);
    for (int i = 0; i < frames; ++i) {
        // The ramp value goes into the top byte, so it keeps its level at either width: 99 becomes
        // 25344 in 16 bits, about 0.77 of full scale. Samples 0, 100, 200 and so on are zero,
        // which the tests rely on when they count non-zero output.
        const qint64 v = qint64(i % 100) << (bits - 8);
        for (int k = 0; k < bytes; ++k)
            b.append(char((v >> (8 * k)) & 0xff));
    }
    return b;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as failure too. A relative path is resolved against the current folder,
    // which names() sets beforehand.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The transmit window's text source: the characters of the text, a command
// 1 where the text holds U+0001, then NUL.
struct TextSource
{
    QString text;
    int pos = 0;
    void connect(CKovMode &mode)
    {
        // The lambda keeps this object's address, so the source must not be copied or moved once
        // connected. The connection has to be direct because the mode passes pointers that must be
        // filled before the emit returns.
        QObject::connect(
            &mode, &CKovMode::signalGetData, &mode,
            [this](uint32_t *data, uint32_t *command) {
                // At the end of the text both targets are left as the mode set them.
                if (pos >= text.size())
                    return;
                const QChar ch = text.at(pos++);
                if (ch.unicode() == 1)
                    *command = 1;
                else
                    *data = ch.unicode();
            },
            Qt::DirectConnection);
    }
};

// The PTT changes the mode reports, in order.
struct PttLog
{
    QList<bool> states;
    void connect(CKovMode &mode)
    {
        // Direct, so a change is in the list as soon as the call that caused it returns;
        // stopDiscards() reads it without running the event loop.
        QObject::connect(
            &mode, &CKovMode::signalPTTChanged, &mode, [this](QObject *, bool on) { states << on; },
            Qt::DirectConnection);
    }
};

// Requests blocks of 480 samples, letting the loader finish between them;
// the non-zero samples sent.
int run(CSSBTxRx &mode, int blocks)
{
    int loud = 0;
    std::vector<short> buf(480);
    for (int b = 0; b < blocks; ++b) {
        // A short block gives -1, which no caller expects, so silence has to come as full blocks
        // of zeros and not as missing samples.
        if (mode.getTxSamples(buf.data(), int(buf.size())) != int(buf.size()))
            return -1;
        for (short v : buf)
            loud += v != 0;
        // Waiting first and handling events afterwards lets whatever the loader has posted take
        // effect before the next block. Without this the number of silent blocks ahead of a clip
        // would depend on timing.
        mode.waitForLoader();
        QCoreApplication::processEvents();
    }
    return loud;
}

} // namespace

// QtTest runs the private slots in the order declared, after initTestCase(), and calls each test
// once for every row of its _data slot. The tests share one temporary folder, so a new test needs
// file names that do not clash with theirs.
class TestSsbVoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stereoResampled();
    void wholeRatePlaysUnresampled();
    void samples_data();
    void samples();
    void formats_data();
    void formats();
    void hostileNames_data();
    void hostileNames();
    void names_data();
    void names();
    void stopDiscards();
    void kind13PlaysOnce();
    void keysRoundTrip();
    void toolBars();
    void installAfterRemoval();
    void barsGoWithTheMode();
    void pluginExports();

private:
    QTemporaryDir m_dir;
    QString m_stSox;
};

// Makes the stereo clip once for both loader tests. If sox is missing or fails, QtTest runs none
// of the tests.
void TestSsbVoice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Left 440 Hz, right 1000 Hz, one second at 22050 Hz, 16 bits.
    m_stSox = m_dir.filePath(QStringLiteral("stereo.wav"));
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
               QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), m_stSox, QStringLiteral("synth"),
               QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("sine"),
               QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")});
    // waitForFinished() also returns false when sox cannot be started, so the exit code is read
    // only after a real run.
    QVERIFY2(sox.waitForFinished(20000) && sox.exitCode() == 0, sox.readAllStandardError().constData());
}

void TestSsbVoice::stereoResampled()
{
    std::vector<float> clip;
    QString why;
    QVERIFY2(loadVoiceClip(m_stSox, 48000.0, &clip, &why), qPrintable(why));
    // 22050 frames at 48000 / 22050.
    QVERIFY2(std::abs(int(clip.size()) - 48000) <= 2, QByteArray::number(int(clip.size())).constData());
    // The channels carry different tones so that a mix of both, or the right one taken by mistake,
    // shows up as power at 1000 Hz.
    const double p440 = tonePower(clip, 440.0, 48000.0);
    const double p1000 = tonePower(clip, 1000.0, 48000.0);
    QVERIFY2(p440 > 0.01, QByteArray::number(p440).constData());
    // -40 dB is a power ratio of 1 to 10000: with 0.0625 at 440 Hz, less than 0.00000625 may
    // remain at 1000 Hz.
    QVERIFY2(10.0 * std::log10(p1000 / p440) < -40.0, QByteArray::number(p1000).constData());
}

void TestSsbVoice::wholeRatePlaysUnresampled()
{
    std::vector<float> clip;
    QString why;
    // The whole part of 22050.7 equals the file's rate, so nothing is converted. The frame count
    // must then match exactly, where the converted clip is allowed two samples either way.
    QVERIFY(loadVoiceClip(m_stSox, 22050.7, &clip, &why));
    QCOMPARE(int(clip.size()), 22050);
    // The first channel only, as the file holds it.
    const double p440 = tonePower(clip, 440.0, 22050.0);
    QVERIFY(p440 > 0.01);
    QVERIFY(10.0 * std::log10(tonePower(clip, 1000.0, 22050.0) / p440) < -40.0);
}

void TestSsbVoice::samples_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("sample");
    QTest::newRow("1.0") << 1.0f << 32000;
    QTest::newRow("1.1") << 1.1f << 32767;
    QTest::newRow("-1.5") << -1.5f << -32768;
    QTest::newRow("0.00002") << 0.00002f << 0;
    QTest::newRow("-0.5") << -0.5f << -16000;
    QTest::newRow("truncated") << 0.99999f << 31999;
}

void TestSsbVoice::samples()
{
    QFETCH(float, x);
    QFETCH(int, sample);
    QCOMPARE(int(voiceSample(x)), sample);
}

void TestSsbVoice::formats_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("frames");
    // The frame count the clip must have, or -1 when loading must fail.
    QTest::addColumn<int>("expected");
    QTest::newRow("16-bit PCM") << 1 << 16 << 800 << 800;
    QTest::newRow("16-bit extensible plays") << 0xFFFE << 16 << 800 << 800;
    QTest::newRow("32-bit PCM") << 1 << 32 << 800 << 800;
    QTest::newRow("32-bit extensible loads nothing") << 0xFFFE << 32 << 800 << -1;
    // This file is a complete 44-byte header with no samples: well formed, yet still a failure.
    QTest::newRow("no frames") << 1 << 16 << 0 << -1;
}

void TestSsbVoice::formats()
{
    QFETCH(int, tag);
    QFETCH(int, bits);
    QFETCH(int, frames);
    QFETCH(int, expected);
    // Tag, width and frame count are all in the name, so no row reads another row's file.
    const QString path = m_dir.filePath(QStringLiteral("f%1_%2_%3.wav").arg(tag).arg(bits).arg(frames));
    QVERIFY(writeFile(path, wavBytes(tag, bits, frames)));
    // Three samples are put in beforehand to tell the outcomes apart: success must replace them,
    // giving 800 and not 803, and failure must leave them.
    std::vector<float> clip(3, 0.5f);
    QString why;
    const bool ok = loadVoiceClip(path, 8000.0, &clip, &why);
    QCOMPARE(ok, expected >= 0);
    // A file that yields nothing leaves the clip as it was.
    QCOMPARE(int(clip.size()), expected >= 0 ? expected : 3);
}

void TestSsbVoice::hostileNames_data()
{
    QTest::addColumn<QString>("kind");
    // The exact text the loader returns, which must also appear in the log line. Rewording it in
    // the loader means changing it here.
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "no such file";
    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("/dev/zero") << "device"
                               << "not a regular file";
    QTest::newRow("folder") << "folder"
                            << "not a regular file";
    QTest::newRow("2-GB sparse file") << "sparse"
                                      << "larger than 64 MiB of samples";
    QTest::newRow("truncated header") << "truncated"
                                      << "not a readable WAV file";
}

// Each kind is tried twice, first directly on the loader and then as a name in the transmit text.
// "missing" has no branch below because nothing must exist at that path.
void TestSsbVoice::hostileNames()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QString path = m_dir.filePath(kind);
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does here, so the loader has to reject it without such an open.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("device")) {
        // A read from this device never reaches an end.
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir.path()).mkpath(kind));
    } else if (kind == QLatin1String("sparse")) {
        const qint64 size = qint64(2) * 1024 * 1024 * 1024;
        // The header claims 2147483604 bytes of data, and with its own 44 bytes that is exactly
        // the size set below. Header and file agree, so only the size limit can reject it.
        QVERIFY(writeFile(path, wavBytes(1, 16, 0, size - 44)));
        QFile f(path);
        // Extending the file writes no data, so on a file system with sparse files it takes almost
        // no space.
        QVERIFY(f.resize(size));
    } else if (kind == QLatin1String("truncated")) {
        // Thirty of the 44 header bytes remain, which cuts the fmt chunk in the middle of its byte
        // rate.
        QVERIFY(writeFile(path, wavBytes(1, 16, 100).left(30)));
    }
    std::vector<float> clip;
    QString why;
    QElapsedTimer t;
    t.start();
    QVERIFY(!loadVoiceClip(path, 48000.0, &clip, &why));
    QCOMPARE(why, reason);
    QVERIFY(clip.empty());
    QVERIFY2(t.elapsed() < 1000, QByteArray::number(t.elapsed()).constData());

    // The same name from the transmit text: silence goes on, transmission
    // stays on, and one log line names it.
    kovatest::MessageRecorder messages;
    // Declared before the mode so that it outlives it.
    QObject host;
    CSSBTxRx mode(&host);
    mode.setTxSampleRate(48000.0);
    TextSource source;
    // The line feed ends the name; only then is there something to load.
    source.text = path + QStringLiteral("\n");
    source.connect(mode);
    mode.setTxOn(true, false);
    t.restart();
    // Zero means twenty full blocks of silence, since a short block would give -1.
    QCOMPARE(run(mode, 20), 0);
    QVERIFY2(t.elapsed() < 2000, QByteArray::number(t.elapsed()).constData());
    QVERIFY(mode.isTxOn());
    const QStringList lines = messages.texts("kova.ssb").filter(QStringLiteral("skipped"));
    // One line for the whole run, not one for each block requested.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(path) && lines.first().contains(reason), qPrintable(lines.first()));
}

void TestSsbVoice::names_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plays");
    // The changes expected after transmission is on. setTxOn(true, false) itself is not reported,
    // so a row that plays nothing expects an empty list, and one that plays expects a single true.
    QTest::addColumn<QList<bool>>("ptt");
    const QList<bool> on {true};
    QTest::newRow("spaces then LF") << ""
                                    << "    \n"
                                    << false << QList<bool>();
    QTest::newRow("trimmed") << "cq.wav"
                             << "   cq.wav  \n"
                             << true << on;
    // A tab ends a name just as a line feed does, while the space inside it is kept.
    QTest::newRow("inner space") << "my cq.wav"
                                 << "my cq.wav\t" << true << on;
    // This row and the next two set the limits of trimming: U+00FF survives at the end of a name,
    // U+0100 is dropped there but kept in the middle.
    QTest::newRow("U+00FF stays") << QStringLiteral("cq\u00ff") << QStringLiteral("cq\u00ff\n") << true << on;
    QTest::newRow("U+0100 dropped") << "cq.wav" << QStringLiteral("cq.wav\u0100\n") << true << on;
    QTest::newRow("U+0100 inside stays") << QStringLiteral("c\u0100q") << QStringLiteral("c\u0100q\n") << true << on;
    // TextSource turns U+0001 into command 1. The characters on both sides still join to cq.wav,
    // and PTT is reported off before the clip turns it on.
    QTest::newRow("end inside a name") << "cq.wav" << QStringLiteral("cq\u0001.wav\n") << true
                                       << QList<bool>({false, true});
    QTest::newRow("missing file") << ""
                                  << "nothing.wav\n"
                                  << false << QList<bool>();
    // More than one request's worth of characters: the name still completes.
    const QString longName = QStringLiteral("./").repeated(150) + QStringLiteral("cq.wav");
    // 150 times "./" and "cq.wav" make 306 characters that still lead to cq.wav in the current
    // folder.
    QTest::newRow("long name") << "cq.wav" << longName + "\n" << true << on;
}

void TestSsbVoice::names()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(bool, plays);
    QFETCH(QList<bool>, ptt);
    kovatest::MessageRecorder messages;
    const QString old = QDir::currentPath();
    // The names in the text are relative, so the current folder has to be the temporary one while
    // the file is written and while the loader runs.
    QDir::setCurrent(m_dir.path());
    if (!file.isEmpty())
        QVERIFY(writeFile(file, wavBytes(1, 16, 800)));
    QObject host;
    CSSBTxRx mode(&host);
    // The file's own rate, so the 800 samples go out unconverted and can be counted.
    mode.setTxSampleRate(8000.0);
    TextSource source;
    source.text = text;
    source.connect(mode);
    PttLog log;
    log.connect(mode);
    mode.setTxOn(true, false);
    const int loud = run(mode, 20);
    // Restored before the checks below, because a failing check returns at once and the folder
    // belongs to the whole process.
    QDir::setCurrent(old);
    // The ramp has one zero in every hundred samples.
    QCOMPARE(loud, plays ? 792 : 0);
    QCOMPARE(log.states, ptt);
    QVERIFY(mode.isTxOn());
    // Text of nothing but spaces holds no name, so no log line is asked for in that row.
    if (!plays && !text.trimmed().isEmpty())
        QCOMPARE(messages.texts("kova.ssb").filter(QStringLiteral("skipped")).size(), 1);
}

void TestSsbVoice::stopDiscards()
{
    const QString path = m_dir.filePath(QStringLiteral("long.wav"));
    QVERIFY(writeFile(path, wavBytes(1, 16, 8000)));
    QObject host;
    CSSBTxRx mode(&host);
    mode.setTxSampleRate(8000.0);
    TextSource source;
    source.text = path + "\n";
    source.connect(mode);
    PttLog log;
    log.connect(mode);
    mode.setTxOn(true, false);
    // Four blocks are 1920 samples, so at least 6080 of the clip's 8000 are still unsent when it
    // is stopped.
    QVERIFY(run(mode, 4) > 0);
    // Stop tells the host and the rest of the clip goes.
    mode.slotSendStop(false);
    QCOMPARE(log.states.last(), false);
    mode.setTxOn(true, false);
    // 14400 samples are more than the whole clip, so any remainder kept over the stop would be
    // heard here. The text source is used up and cannot start another clip.
    QCOMPARE(run(mode, 30), 0);
}

void TestSsbVoice::kind13PlaysOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("once.wav"));
    QVERIFY(writeFile(path, wavBytes(1, 16, 1000)));
    QObject host;
    CSSBTxRx mode(&host);
    mode.setTxSampleRate(8000.0);
    PttLog log;
    log.connect(mode);
    // No text source and no setTxOn() here: the call itself has to load the file and switch
    // transmission on.
    mode.setParameter(path, 13);
    mode.waitForLoader();
    QCoreApplication::processEvents();
    QVERIFY(mode.isTxOn());
    // 1000 samples less 10 zeros. The clip ends 40 samples into the third block, and the two
    // blocks after it must still come back full.
    QCOMPARE(run(mode, 5), 990);
    // It switched itself off, with notification, inside the last block.
    QVERIFY(!mode.isTxOn());
    QCOMPARE(log.states, QList<bool>({true, false}));
    // Another kind is ignored.
    mode.setParameter(path, 12);
    mode.waitForLoader();
    QCoreApplication::processEvents();
    QVERIFY(!mode.isTxOn());
}

void TestSsbVoice::keysRoundTrip()
{
    QObject host;
    CSSBTxRx a(&host);
    // An empty object must give the defaults checked next.
    a.loadSettings(QJsonObject());
    QCOMPARE(a.rxFrequency(), 1000.0);
    QCOMPARE(a.txFrequency(), 0.0);
    QVERIFY(!a.isRxLocked() && !a.isTxLocked());
    // Set before the lock, since an unforced change does not move a locked frequency.
    a.setTxFrequency(1234.0, false);
    a.setRxFrequency(1500.0, false);
    a.setTxLocked(true);
    QJsonObject jo;
    a.saveSettings(jo);
    // QJsonObject returns its keys sorted, so the list is alphabetical. It is complete as well: a
    // key added to the settings fails here.
    QCOMPARE(jo.keys(), QStringList({"Name", "RxCarrierFrequency", "RxCarrierFrequencyLocked", "TxCarrierFrequency",
                                     "TxCarrierFrequencyLocked"}));
    QCOMPARE(jo.value("Name").toString(), QStringLiteral("SSB"));
    CSSBTxRx b(&host);
    b.loadSettings(jo);
    QCOMPARE(b.txFrequency(), 1234.0);
    QCOMPARE(b.rxFrequency(), 1500.0);
    QVERIFY(b.isTxLocked());
    QVERIFY(!b.isRxLocked());
    // A locked frequency moves only when forced.
    b.setTxFrequency(10.0, false);
    QCOMPARE(b.txFrequency(), 1234.0);
    b.setTxFrequency(10.0, true);
    QCOMPARE(b.txFrequency(), 10.0);
}

void TestSsbVoice::toolBars()
{
    QMainWindow rx;
    QMainWindow tx;
    // The first call to statusBar() creates the bar.
    rx.statusBar();
    tx.statusBar();
    rx.resize(500, 200);
    tx.resize(500, 200);
    CSSBTxRx mode(&rx);
    mode.installControls(&rx, false);
    mode.installControls(&tx, true);
    rx.show();
    tx.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tx));
    PttLog log;
    log.connect(mode);
    QCOMPARE(mode.m_pRxSpin->toolTip(), QStringLiteral("RX frequency"));
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Send"));
    // A lock click disables its spin box at the next tick.
    QTest::mouseClick(mode.m_pTxLockButton, Qt::LeftButton);
    QVERIFY(mode.isTxLocked());
    // Still enabled, because the click only sets the lock and no event loop has run since for the
    // mode's timer to fire.
    QVERIFY(mode.m_pTxSpin->isEnabled());
    // A hand-made event with the mode's own timer id stands for a tick, so the test need not wait
    // for the interval. It is sent again after each Send click, as the button's text and icon are
    // checked only after a tick.
    QTimerEvent tick(mode.m_iTimer);
    QCoreApplication::sendEvent(&mode, &tick);
    QVERIFY(!mode.m_pTxSpin->isEnabled());
    QVERIFY(mode.m_pRxSpin->isEnabled());
    // Both spin boxes set their frequencies.
    mode.m_pRxSpin->setValue(1700.0);
    QCOMPARE(mode.rxFrequency(), 1700.0);
    // Send: "Stop", the red ball, and PTT keyed.
    const QImage grey = mode.m_pSendButton->icon().pixmap(16).toImage();
    QVERIFY(!grey.isNull());
    QTest::mouseClick(mode.m_pSendButton, Qt::LeftButton);
    QCoreApplication::sendEvent(&mode, &tick);
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Stop"));
    QVERIFY(mode.m_pSendButton->icon().pixmap(16).toImage() != grey);
    QCOMPARE(log.states, QList<bool>({true}));
    // SSB_SCREENSHOT_DIR, when set, receives both bars while sending
    // (scripts/screenshot-ssb).
    const QString stDir = qEnvironmentVariable("SSB_SCREENSHOT_DIR");
    if (!stDir.isEmpty()) {
        rx.statusBar()->grab().save(stDir + QStringLiteral("/ssb_rxbar.png"));
        tx.statusBar()->grab().save(stDir + QStringLiteral("/ssb_txbar.png"));
    }
    QTest::mouseClick(mode.m_pSendButton, Qt::LeftButton);
    QCoreApplication::sendEvent(&mode, &tick);
    QCOMPARE(mode.m_pSendButton->text(), QStringLiteral("Send"));
    QCOMPARE(log.states, QList<bool>({true, false}));
    mode.removeControls(&tx, true);
    mode.removeControls(&rx, false);
}

void TestSsbVoice::installAfterRemoval()
{
    QMainWindow rx;
    QMainWindow tx;
    CSSBTxRx mode(&rx);
    // Only the transmit bar is installed, so the receive bar is still free for the second call.
    mode.installControls(&tx, true);
    mode.removeControls(&tx, true);
    // The pointer must be null at once, with no event loop run in between.
    QVERIFY(!mode.m_pTxBar);
    QVERIFY(!mode.txControlWidget());
    // With the transmit bar gone the receive bar goes there.
    mode.installControls(&tx, true);
    QCOMPARE(mode.m_pRxBar->parentWidget(), tx.statusBar());
    // Removal with the transmit flag must take away whichever bar that window was given, here the
    // receive bar.
    mode.removeControls(&tx, true);
    QVERIFY(!mode.m_pRxBar);
}

void TestSsbVoice::barsGoWithTheMode()
{
    // Bars never installed are the mode's; one in a status bar is the
    // status bar's.
    QMainWindow host;
    // QPointer turns null when its object is destroyed, so these still tell after the scope ends
    // whether each bar was deleted.
    QPointer<QToolBar> rxBar;
    QPointer<QToolBar> txBar;
    {
        CSSBTxRx mode(&host);
        rxBar = mode.m_pRxBar.data();
        txBar = mode.m_pTxBar.data();
        QVERIFY(rxBar && txBar);
    }
    QVERIFY(!rxBar);
    QVERIFY(!txBar);
    {
        CSSBTxRx mode(&host);
        mode.installControls(&host, false);
        rxBar = mode.m_pRxBar.data();
        txBar = mode.m_pTxBar.data();
    }
    QVERIFY(rxBar);
    QCOMPARE(rxBar->parentWidget(), host.statusBar());
    // The transmit bar was not installed this time, so it goes with the mode while the receive bar
    // stays.
    QVERIFY(!txBar);
}

void TestSsbVoice::pluginExports()
{
    QLibrary lib(testdirs::binDir("/plugins/SSB.so"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    using InitFn = CKovMode *(*)(int, QObject *, const char *);
    using DeleteFn = void (*)(CKovMode *);
    // Symbols are looked up by plain name and nothing checks their type, so both aliases above
    // must match the plug-in's signatures exactly.
    auto init = reinterpret_cast<InitFn>(lib.resolve("Init"));
    auto del = reinterpret_cast<DeleteFn>(lib.resolve("Delete"));
    QVERIFY(init && del);
    // Without a host object Init must return null and not a mode.
    QVERIFY(!init(0, nullptr, nullptr));
    QObject host;
    CKovMode *mode = init(0, &host, "");
    QVERIFY(mode);
    QCOMPARE(mode->modeName(), QStringLiteral("SSB"));
    QCOMPARE(mode->subModeName(), QStringLiteral("SSB"));
    // The mode goes back through the plug-in's own Delete, so it is freed by the module that
    // created it. A null pointer must be accepted too.
    del(mode);
    del(nullptr);
}

// With widgets enabled this creates the QApplication that the tool bars need. The moc output is
// included after it because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSsbVoice)
#include "tst_ssbvoice.moc"

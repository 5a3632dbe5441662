/*
 * Checks WAVFile from both sides: what it writes is compared with computed bytes and values, files
 * assembled with the wavfix helpers are read back, and sox serves as an independent reader and
 * writer. Writing follows one order: open, set the format, writeHeader(), write samples, then
 * close() or the destructor, which leaves the final sizes in the header. The tests share one
 * temporary directory but use different file names, which their data rows overwrite. testSignal()
 * supplies the input where whole signals are compared, with lsb() and writeTolerance() as the
 * allowed error.
 */
#include "modehost/wavfile.h"
#include "wavfixtures.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <vector>

using namespace wavfix;

namespace {

// A test signal well inside -1 ... 1 with every sample different.
std::vector<float> testSignal(int samples, int channels)
{
    // Interleaved: channel c of frame i is at i * channels + c. With two channels the peak is at
    // most 0.8 + 0.05 = 0.85, so no value reaches the clamping range.
    std::vector<float> v(size_t(samples) * size_t(channels));
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i * channels + c)] = float(0.8 * std::sin(0.0123 * i * (c + 1)) + 0.05 * c);
    return v;
}

// One step of the sample format on the -1 ... 1 scale: 1/128 for 1 byte, 1/32768 for 2, 1/8388608
// for 3. Four bytes need their own value, because a float has 24 significant bits and cannot
// resolve 32-bit steps, and 1 << 31 would not fit an int. The same figure serves 32-bit float
// files.
double lsb(int bytes)
{
    return bytes == 4 ? 1e-6 : 1.0 / double(1 << (8 * bytes - 1));
}

// Writing truncates x * scale + 0.5 toward zero, so a negative value lands up
// to 1.5 steps above the exact one (-1.0 gives -32767); positive values round
// to nearest.
double writeTolerance(int bytes)
{
    return 1.5 * lsb(bytes);
}

// Runs a program to its end and returns its standard output. ok becomes true when it finished
// within 30 seconds, did not crash and returned 0; a program that cannot be started fails
// waitForFinished() too. On failure its error output goes into the test log.
QByteArray run(const QString &program, const QStringList &args, bool *ok)
{
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning() << program << args << p.readAllStandardError();
    return p.readAllStandardOutput();
}

// Asks soxi for one header field. A failure comes back as a marker text, so the caller's QCOMPARE
// fails and shows the reason.
QString soxi(const QString &flag, const QString &path)
{
    bool ok = false;
    const QByteArray out = run(QStringLiteral("soxi"), {flag, path}, &ok);
    return ok ? QString::fromLatin1(out).trimmed() : QStringLiteral("<soxi failed>");
}

// Reads headerless floats in the machine's own byte order. memcpy makes no demand on the alignment
// of the byte buffer, and the division drops an incomplete last value.
std::vector<float> readRawFloats(const QString &path)
{
    const QByteArray raw = readFile(path);
    std::vector<float> v(size_t(raw.size()) / 4);
    std::memcpy(v.data(), raw.constData(), v.size() * 4);
    return v;
}

} // namespace

class TestWavFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void headerLayout();
    void writeConversions_data();
    void writeConversions();
    void readConversions_data();
    void readConversions();
    void roundTrip_data();
    void roundTrip();
    void unknownDataSize();
    void oddListChunkSkipped();
    void headerErrors_data();
    void headerErrors();
    void hostileChunks_data();
    void hostileChunks();
    void readPastEnd();
    void indexedReads();
    void closeAfterReadLeavesFile();
    void updateAppends();
    void updateCreatesMissingFile();
    void writeHeaderKeepsPosition();

    void soxReadsOurFiles_data();
    void soxReadsOurFiles();
    void weReadSoxFiles_data();
    void weReadSoxFiles();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void requireSox();

    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // True when both programs were found: sox converts samples, soxi reports header fields.
    bool m_haveSox = false;
};

void TestWavFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_haveSox = !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
                && !QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty();
}

void TestWavFile::requireSox()
{
    if (!m_haveSox)
        QSKIP("sox/soxi not installed");
}

void TestWavFile::headerLayout()
{
    const QString p = path(QStringLiteral("header.wav"));
    WAVFile w;
    w.open(p, WAVFile::Write);
    QVERIFY(w.isOpen());
    w.setChannels(1);
    w.setBytesPerSample(2);
    w.setSampleRate(12000);
    w.writeHeader();
    const QByteArray samples(24000, '\x11');
    // 24000 bytes at 2 bytes per mono sample make 12000 frames, and with one channel as many
    // samples.
    QCOMPARE(w.writeBytes(samples.constData(), samples.size()), 24000);
    QCOMPARE(w.frames(), 12000u);
    QCOMPARE(w.samples(), 12000u);
    w.close();
    // close() resets the counts, so they have to be read before it.
    QCOMPARE(w.frames(), 0u);
    QCOMPARE(w.fileLength(), 0u);

    const QByteArray f = readFile(p);
    // 44 header bytes + 24000 data bytes. The RIFF size leaves out the first 8 bytes, hence 24044
    // - 8 = 24036, while the size at offset 40 counts the samples alone. writeHeader() ran before
    // there were samples, so these numbers show that the header was brought up to date later.
    QCOMPARE(f.size(), 24044);
    QCOMPARE(f.left(4), QByteArray("RIFF"));
    QCOMPARE(readLe32(f, 4), 24036u);
    QCOMPARE(f.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(readLe32(f, 16), 16u);
    QCOMPARE(readLe16(f, 20), 1u);
    QCOMPARE(readLe16(f, 22), 1u);
    QCOMPARE(readLe32(f, 24), 12000u);
    // Byte rate is 12000 frames * 2 bytes; the block align at offset 32 is 1 channel * 2 bytes.
    QCOMPARE(readLe32(f, 28), 24000u);
    QCOMPARE(readLe16(f, 32), 2u);
    QCOMPARE(readLe16(f, 34), 16u);
    QCOMPARE(f.mid(36, 4), QByteArray("data"));
    QCOMPARE(readLe32(f, 40), 24000u);
    QCOMPARE(f.mid(44), samples);
}

// The 16-bit numbers follow from x * 32768 + 0.5 cut toward zero: 0.5 gives 16384.5 and is stored
// as 16384, -1.0 gives -32767.5 and is stored as -32767, and 1.0 gives 32768.5, which is held at
// 32767. For 24 bits the scale is 8388608, so -0.25 gives -2097151.5 and then -2097151.
void TestWavFile::writeConversions_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<float>("value");
    QTest::addColumn<qint64>("stored"); // signed value, or the unsigned byte for 8 bits

    QTest::newRow("16: 1.0 -> 32767") << 2 << 1 << 1.0f << qint64(32767);
    QTest::newRow("16: -1.0 -> -32767 (truncation)") << 2 << 1 << -1.0f << qint64(-32767);
    QTest::newRow("16: 0.5") << 2 << 1 << 0.5f << qint64(16384);
    QTest::newRow("16: clamp high") << 2 << 1 << 3.0f << qint64(32767);
    QTest::newRow("16: clamp low") << 2 << 1 << -3.0f << qint64(-32768);
    QTest::newRow("16: NaN is silence") << 2 << 1 << std::nanf("") << qint64(0);
    QTest::newRow("32: 1.0 -> 2147483647") << 4 << 1 << 1.0f << qint64(2147483647);
    // In single precision the 0.5 is lost beside 2147483648, so here -1.0 reaches the lowest
    // value. It is spelled -2147483647 - 1 because 2147483648 does not fit an int.
    QTest::newRow("32: -1.0 (single precision)") << 4 << 1 << -1.0f << qint64(-2147483647 - 1);
    QTest::newRow("32: clamp low") << 4 << 1 << -9.0f << qint64(-2147483647 - 1);
    QTest::newRow("24: 1.0 -> 8388607") << 3 << 1 << 1.0f << qint64(8388607);
    QTest::newRow("24: -1.0 -> -8388607") << 3 << 1 << -1.0f << qint64(-8388607);
    QTest::newRow("24: -0.25") << 3 << 1 << -0.25f << qint64(-2097151);
    QTest::newRow("8: 1.0 -> 255") << 1 << 1 << 1.0f << qint64(255);
    // 8-bit WAV samples are unsigned with silence at 128: 1.0 would be 128 + 128 = 256 and is held
    // at 255, while -1.0 lands on 0.
    QTest::newRow("8: 0 -> 128") << 1 << 1 << 0.0f << qint64(128);
    QTest::newRow("8: -1.0 -> 0") << 1 << 1 << -1.0f << qint64(0);
    QTest::newRow("8: clamp low") << 1 << 1 << -4.0f << qint64(0);
}

void TestWavFile::writeConversions()
{
    QFETCH(int, bytes);
    QFETCH(int, tag);
    QFETCH(float, value);
    QFETCH(qint64, stored);
    const QString p = path(QStringLiteral("conv.wav"));
    WAVFile w;
    w.open(p, WAVFile::Write);
    w.setBytesPerSample(uint32_t(bytes));
    w.setFormatTag(uint32_t(tag));
    w.setSampleRate(8000);
    w.writeHeader();
    // writeFloat() takes a number of samples but returns bytes, so one sample yields the sample
    // width.
    QCOMPARE(w.writeFloat(&value, 1), bytes);
    w.close();

    const QByteArray f = readFile(p);
    QCOMPARE(f.size(), 44 + bytes);
    qint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | uchar(f.at(44 + i));
    // A set top bit means a negative value, which is moved down by the full range: the bytes 01 80
    // are 32769, and 32769 - 65536 = -32767. A single byte is unsigned and stays as it is.
    if (bytes > 1 && (v & (qint64(1) << (8 * bytes - 1))))
        v -= qint64(1) << (8 * bytes); // sign-extend
    QCOMPARE(v, stored);
}

// Reading divides by half the range: 0x4000 is 16384 / 32768 = 0.5, and an 8-bit value is centred
// first, (0xC0 - 128) / 128 = 0.5. The hex strings are in file order, low byte first, so 0080 is
// the sample 0x8000.
void TestWavFile::readConversions_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<float>("expected");

    QTest::newRow("24: 00 00 80 -> -1") << 24 << 1 << QByteArray::fromHex("000080") << -1.0f;
    QTest::newRow("24: FF FF 7F") << 24 << 1 << QByteArray::fromHex("ffff7f") << 0.99999988f;
    QTest::newRow("24: FF FF FF -> -1 LSB") << 24 << 1 << QByteArray::fromHex("ffffff") << float(-1.0 / 8388608.0);
    // 0xFFFE is the tag of the extensible format. 24-bit data is decoded under it, but the 32-bit
    // row below expects nothing: the width alone does not tell integers from floats.
    QTest::newRow("24 with extensible tag") << 24 << 0xFFFE << QByteArray::fromHex("000040") << 0.5f;
    QTest::newRow("16: 0x8000 -> -1") << 16 << 1 << QByteArray::fromHex("0080") << -1.0f;
    QTest::newRow("16: 0x4000") << 16 << 1 << QByteArray::fromHex("0040") << 0.5f;
    QTest::newRow("8: 0 -> -1") << 8 << 1 << QByteArray::fromHex("00") << -1.0f;
    QTest::newRow("8: 0xC0") << 8 << 1 << QByteArray::fromHex("c0") << 0.5f;
    QTest::newRow("32 int: min -> -1") << 32 << 1 << QByteArray::fromHex("00000080") << -1.0f;
    QTest::newRow("32 float") << 32 << 3 << QByteArray::fromHex("0000803e") << 0.25f;
    QTest::newRow("32 unknown tag gives nothing") << 32 << 0xFFFE << QByteArray::fromHex("0000803e") << 0.0f;
}

void TestWavFile::readConversions()
{
    QFETCH(int, bits);
    QFETCH(int, tag);
    QFETCH(QByteArray, sample);
    QFETCH(float, expected);
    const QString p = path(QStringLiteral("readconv.wav"));
    QVERIFY(writeFile(p, riff(chunk("fmt ", fmtBody(uint32_t(tag), 1, 8000, uint32_t(bits))) + chunk("data", sample))));

    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), 0);
    QCOMPARE(w.frames(), 1u);
    QCOMPARE(w.readSample(), expected);
    // Going back lets readFloat() decode the same bytes as readSample(). The 42 is none of the
    // expected values, so a call that reports a sample without storing it is noticed.
    w.seekBlock(0);
    float got = 42.0f;
    const int n = w.readFloat(&got, 1);
    // The file still counts as one frame in this case, but no sample is decoded from it.
    if (tag == 0xFFFE && bits == 32) {
        QCOMPARE(n, 0);
    } else {
        QCOMPARE(n, 1);
        QCOMPARE(got, expected);
    }
}

void TestWavFile::roundTrip_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::newRow("8-bit mono") << 1 << 1 << 1 << 8000;
    QTest::newRow("16-bit mono") << 2 << 1 << 1 << 12000;
    QTest::newRow("16-bit stereo") << 2 << 1 << 2 << 48000;
    QTest::newRow("24-bit stereo") << 3 << 1 << 2 << 44100;
    QTest::newRow("32-bit int mono") << 4 << 1 << 1 << 96000;
    QTest::newRow("32-bit float stereo") << 4 << 3 << 2 << 192000;
}

void TestWavFile::roundTrip()
{
    QFETCH(int, bytes);
    QFETCH(int, tag);
    QFETCH(int, channels);
    QFETCH(int, rate);
    const QString p = path(QStringLiteral("round.wav"));
    const int frames = 1000;
    const std::vector<float> in = testSignal(frames, channels);
    {
        WAVFile w;
        QCOMPARE(w.open(p, WAVFile::Write), 0);
        w.setChannels(uint32_t(channels));
        w.setBytesPerSample(uint32_t(bytes));
        w.setFormatTag(uint32_t(tag));
        w.setSampleRate(uint32_t(rate));
        w.writeHeader();
        // Two blocks, so the conversion buffer is reused.
        const int half = frames / 2 * channels;
        // Counts are samples over both channels: for stereo, half is 500 * 2 = 1000, and 16-bit
        // data then returns 2000 bytes.
        QCOMPARE(w.writeFloat(in.data(), half), half * bytes);
        QCOMPARE(w.writeFloat(in.data() + half, int(in.size()) - half), (int(in.size()) - half) * bytes);
        QCOMPARE(w.frames(), uint32_t(frames));
    } // the destructor rewrites the header

    WAVFile r;
    QCOMPARE(r.open(p, WAVFile::Read), 0);
    QCOMPARE(r.channels(), uint32_t(channels));
    QCOMPARE(r.sampleRate(), uint32_t(rate));
    QCOMPARE(r.bytesPerSample(), uint32_t(bytes));
    QCOMPARE(r.formatTag(), uint32_t(tag));
    QCOMPARE(r.blockAlign(), uint32_t(bytes * channels));
    QCOMPARE(r.byteRate(), uint32_t(bytes * channels * rate));
    QCOMPARE(r.frames(), uint32_t(frames));
    QCOMPARE(r.samples(), uint32_t(frames * channels));
    QCOMPARE(r.dataOffset(), 44u);
    std::vector<float> out(in.size());
    QCOMPARE(r.readFloat(out.data(), int(out.size())), int(out.size()));
    // Writing is the lossier side, so its tolerance applies; for 16 bits that is 1.5 / 32768,
    // about 0.000046.
    for (size_t i = 0; i < in.size(); ++i)
        QVERIFY2(std::fabs(out[i] - in[i]) <= writeTolerance(bytes), qPrintable(QString::number(i)));
}

void TestWavFile::unknownDataSize()
{
    const QString p = path(QStringLiteral("stream.wav"));
    QByteArray samples(600, '\x01');
    // The claimed data size is the largest 32-bit number, so the length has to come from the file:
    // 600 bytes / 4 per stereo frame = 150 frames.
    QVERIFY(writeFile(p, riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", samples, 0xFFFFFFFF))));
    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), 0);
    QCOMPARE(w.frames(), 150u); // (file length - 44) / 4
    QCOMPARE(w.samples(), 300u);
}

void TestWavFile::oddListChunkSkipped()
{
    const QString p = path(QStringLiteral("list.wav"));
    // 4 + 4 + 4 + 5 = 17 bytes. RIFF chunks start at even offsets, so a pad byte follows that the
    // chunk size does not count; a reader that skipped just 17 bytes would look for the next chunk
    // one byte early.
    const QByteArray info("INFOISFT\x05\0\0\0abcd\0", 17);
    QVERIFY(info.size() % 2 == 1);
    const QByteArray data = le16(0x4000) + le16(0xC000);
    QVERIFY(writeFile(p, riff(chunk("fmt ", fmtBody(1, 1, 11025, 16)) + chunk("LIST", info) + chunk("data", data))));
    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), 0);
    // RIFF header 12, fmt chunk 8 + 16, LIST header 8, its padded body 18 and data header 8: the
    // samples start at byte 70.
    QCOMPARE(w.dataOffset(), uint32_t(12 + 24 + 8 + 18 + 8));
    QCOMPARE(w.frames(), 2u);
    float s[2];
    QCOMPARE(w.readFloat(s, 2), 2);
    QCOMPARE(s[0], 0.5f);
    QCOMPARE(s[1], -0.5f);
}

// The code tells how far open() got: -1 the file cannot be opened, -2 no RIFF mark, -3 no WAVE
// mark, -4 no complete data chunk header. exists separates the missing file from the empty one,
// since both rows have empty content.
void TestWavFile::headerErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("result");
    const QByteArray fmt = chunk("fmt ", fmtBody(1, 1, 8000, 16));
    QTest::newRow("no file") << QByteArray() << false << -1;
    QTest::newRow("empty file") << QByteArray() << true << -2;
    QTest::newRow("not RIFF") << QByteArray("RIFX\4\0\0\0WAVE", 12) << true << -2;
    QTest::newRow("not WAVE") << QByteArray("RIFF\4\0\0\0AVI ", 12) << true << -3;
    QTest::newRow("RIFF only") << QByteArray("RIFF", 4) << true << -3;
    QTest::newRow("no data chunk") << riff(fmt) << true << -4;
    QTest::newRow("data header cut short") << riff(fmt) + QByteArray("data\x10\0", 6) << true << -4;
}

void TestWavFile::headerErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(int, result);
    const QString p = path(QStringLiteral("err.wav"));
    // A file left by an earlier row or run would spoil the row that needs it missing.
    QFile::remove(p);
    if (exists)
        QVERIFY(writeFile(p, content));
    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), result);
    // An existing file stays open even when its header is rejected, so isOpen() does not replace a
    // look at the result of open().
    QCOMPARE(w.isOpen(), exists);
    QCOMPARE(w.frames(), 0u);
    QCOMPARE(w.samples(), 0u);
}

// Sizes near the 32-bit limit matter because a sum with them can wrap: 0xFFFFFFFE + 8 is 6 in 32
// bits, and 0xFFFFFFFF plus a pad byte is 0. A reader that stepped by such a sum would stay near
// the same chunk instead of passing the end of the file.
void TestWavFile::hostileChunks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("frames");

    const QByteArray fmt = chunk("fmt ", fmtBody(1, 1, 8000, 16));
    const QByteArray data10 = chunk("data", QByteArray(10, '\x02'));
    QTest::newRow("junk chunk of 0xFFFFFFFF bytes")
        << riff(fmt + chunk("junk", QByteArray(4, 'x'), 0xFFFFFFFF, false) + data10) << -4 << 0u;
    QTest::newRow("junk chunk of 0xFFFFFFFE bytes")
        << riff(fmt + chunk("junk", QByteArray(4, 'x'), 0xFFFFFFFE, false) + data10) << -4 << 0u;
    QTest::newRow("fmt chunk of 0x7FFFFFFF bytes")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 16), 0x7FFFFFFF, false) + data10) << -4 << 0u;

    // An empty chunk moves the reader on by its 8 header bytes alone, so 16000 bytes have to be
    // walked before the data chunk is found.
    QByteArray zeros;
    for (int i = 0; i < 2000; ++i)
        zeros += chunk("zero", QByteArray());
    QTest::newRow("2000 zero-size chunks") << riff(fmt + zeros + data10) << 0 << 5u;
    QTest::newRow("chunk ending exactly at file end") << riff(fmt + chunk("tail", QByteArray(20, 'y'))) << -4 << 0u;
    // Frames are counted from the bytes present: 10 / 2 = 5 whatever the chunk claims. In the next
    // row 7 / 2 = 3, and the odd byte is left out.
    QTest::newRow("data claims more than the file holds")
        << riff(fmt + chunk("data", QByteArray(10, '\x03'), 1000000000)) << 0 << 5u;
    QTest::newRow("data claims odd bytes") << riff(fmt + chunk("data", QByteArray(7, '\x03'), 7, false)) << 0 << 3u;
    QTest::newRow("truncated inside fmt") << riff(fmt.left(14)) << -4 << 0u;
    // Five frames from 10 bytes mean 2 bytes per frame, which is the 16-bit mono default.
    QTest::newRow("block align and bits 0 keep the defaults")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 0, 0)) + data10) << 0 << 5u;
    QTest::newRow("zero channels") << riff(chunk("fmt ", fmtBody(1, 0, 8000, 16, 2)) + data10) << 0 << 5u;
    QTest::newRow("RIFF size lies") << riff(fmt + data10, 0xFFFFFFFF) << 0 << 5u;
}

void TestWavFile::hostileChunks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(uint, frames);
    const QString p = path(QStringLiteral("hostile.wav"));
    QVERIFY(writeFile(p, content));

    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), result);
    QCOMPARE(w.frames(), uint32_t(frames));
    QCOMPARE(w.fileLength(), uint32_t(content.size()));
    if (result == 0) {
        QVERIFY(w.dataOffset() <= w.fileLength());
        // Widened to 64 bits, so the product cannot wrap inside the check itself.
        QVERIFY(qint64(w.frames()) * w.blockAlign() <= qint64(w.fileLength()) - w.dataOffset());
    }
    // Reading until the reader says no more stays inside the file.
    std::vector<float> buf(16);
    qint64 got = 0;
    // The limit ends the loop if readFloat() keeps returning samples. The largest file here has 12
    // + 24 + 16000 + 18 = 16054 bytes, about 8000 samples of 2 bytes, so the limit is far from a
    // normal end.
    for (int guard = 0; guard < 100000; ++guard) {
        const int n = w.readFloat(buf.data(), 1);
        if (n == 0)
            break;
        got += n;
    }
    QVERIFY(got * w.bytesPerSample() <= content.size());

    // Updating a hostile file (zero channels included) must not fault either.
    WAVFile u;
    // The result is not checked, because some rows hold headers that open() rejects; writing and
    // closing are tried on those as well.
    u.open(p, WAVFile::Update);
    const float more[3] = {0.1f, 0.2f, 0.3f};
    u.writeFloat(more, 3);
    u.close();
}

void TestWavFile::readPastEnd()
{
    const QString p = path(QStringLiteral("short.wav"));
    QVERIFY(writeFile(p, riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", le16(1) + le16(2) + le16(3)))));
    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), 0);
    std::vector<float> buf(4, 7.0f);
    // Three samples are there and four are asked for: the request returns 0 instead of a part. The
    // seek after it sets a known position, from which samples 2 and 3 remain.
    QCOMPARE(w.readFloat(buf.data(), 4), 0);
    w.seekBlock(1);
    QCOMPARE(w.readFloat(buf.data(), 2), 2);
    QCOMPARE(buf[0], 2.0f / 32768.0f);
    QCOMPARE(w.readFloat(buf.data(), 1), 0); // at the end
    QCOMPARE(w.readSample(), 0.0f);
    // Valid indexes are 0 to 2 here; one outside them gives 0.0, the same value as silence.
    QCOMPARE(w.readSampleAt(3), 0.0f);
    QCOMPARE(w.readSampleAt(-1), 0.0f);
    QCOMPARE(w.readSampleAt(2), 3.0f / 32768.0f);
}

void TestWavFile::indexedReads()
{
    const QString p = path(QStringLiteral("indexed.wav"));
    // Sample n holds n * 100, so a value read back tells the position it came from.
    QByteArray mono;
    for (int i = 0; i < 12; ++i)
        mono += le16(uint32_t(i * 100));
    QVERIFY(writeFile(p, riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("data", mono))));
    WAVFile w;
    QCOMPARE(w.open(p, WAVFile::Read), 0);
    QCOMPARE(w.readSampleAt(7), 700.0f / 32768.0f);
    QCOMPARE(w.readSampleAt(2, 3), 500.0f / 32768.0f); // i + j * channels
    // Row 4 * block align 2 * 1 channel = 8 bytes in, which is sample 4.
    w.seekBlockRow(4);
    QCOMPARE(w.readSample(), 400.0f / 32768.0f);
    w.close();

    // Stereo: a block is one frame; sample reads take its first channel.
    const QString s = path(QStringLiteral("indexed2.wav"));
    QVERIFY(writeFile(s, riff(chunk("fmt ", fmtBody(1, 2, 8000, 16)) + chunk("data", mono))));
    QCOMPARE(w.open(s, WAVFile::Read), 0);
    QCOMPARE(w.frames(), 6u);
    QCOMPARE(w.readSampleAt(3), 600.0f / 32768.0f);
    QCOMPARE(w.readSampleAt(0, 2), 800.0f / 32768.0f);
    // With block align 4 and two channels that is 8 bytes, two frames in, so value 4 comes next.
    w.seekBlockRow(1); // 1 * block align * channels bytes in
    QCOMPARE(w.readSample(), 400.0f / 32768.0f);
}

void TestWavFile::closeAfterReadLeavesFile()
{
    const QString p = path(QStringLiteral("keep.wav"));
    // A header that this class would write differently (extra chunk, RIFF size off).
    const QByteArray content = riff(chunk("fmt ", fmtBody(1, 1, 8000, 16)) + chunk("fact", le32(3))
                                        + chunk("data", le16(5) + le16(6) + le16(7)),
                                    99);
    QVERIFY(writeFile(p, content));
    {
        WAVFile w;
        QCOMPARE(w.open(p, WAVFile::Read), 0);
        float s[3];
        QCOMPARE(w.readFloat(s, 3), 3);
        w.close();
        QVERIFY(!w.isOpen());
    }
    // The bytes must be identical, RIFF size 99 included: closing after Read may not refresh the
    // header.
    QCOMPARE(readFile(p), content);
}

void TestWavFile::updateAppends()
{
    const QString p = path(QStringLiteral("update.wav"));
    const std::vector<float> in = testSignal(300, 1);
    {
        WAVFile w;
        w.open(p, WAVFile::Write);
        w.setSampleRate(8000);
        w.writeHeader();
        // Neither channels nor sample width were set, so the defaults apply: mono and 16 bits,
        // which agrees with the 400 bytes returned for 200 samples below. The end of the scope
        // closes the file.
        w.writeFloat(in.data(), 100);
    }
    {
        WAVFile u;
        QCOMPARE(u.open(p, WAVFile::Update), 0);
        QCOMPARE(u.frames(), 100u);
        // Places the write behind the 100 existing frames, so it extends the file instead of
        // replacing samples.
        u.seekBlock(100);
        QCOMPARE(u.writeFloat(in.data() + 100, 200), 400);
        QCOMPARE(u.frames(), 300u);
    }
    WAVFile r;
    QCOMPARE(r.open(p, WAVFile::Read), 0);
    QCOMPARE(r.frames(), 300u);
    std::vector<float> out(300);
    QCOMPARE(r.readFloat(out.data(), 300), 300);
    for (int i = 0; i < 300; ++i)
        QVERIFY(std::fabs(out[size_t(i)] - in[size_t(i)]) <= writeTolerance(2));
    // 36 header bytes after the RIFF size field + 300 samples * 2 bytes, so the appended part is
    // included.
    QCOMPARE(readLe32(readFile(p), 4), uint32_t(36 + 600));
}

void TestWavFile::updateCreatesMissingFile()
{
    const QString p = path(QStringLiteral("fresh-update.wav"));
    QFile::remove(p);
    WAVFile u;
    // Update creates a missing file, and closing it without samples leaves a bare 44-byte header.
    // Missing directories are not created, which is why the path further down gives -1.
    QCOMPARE(u.open(p, WAVFile::Update), 0);
    QVERIFY(u.isOpen());
    u.close();
    QVERIFY(QFile::exists(p));
    QCOMPARE(readFile(p).size(), 44);

    WAVFile bad;
    QCOMPARE(bad.open(path(QStringLiteral("no/such/dir/x.wav")), WAVFile::Update), -1);
    QVERIFY(!bad.isOpen());
    // An unknown mode returns 0 yet opens nothing, so here isOpen() is what tells.
    QCOMPARE(bad.open(p, 7), 0);
    QVERIFY(!bad.isOpen());
}

void TestWavFile::writeHeaderKeepsPosition()
{
    const QString p = path(QStringLiteral("pos.wav"));
    WAVFile w;
    w.open(p, WAVFile::Write);
    w.setSampleRate(8000);
    w.writeHeader();
    const float a[2] = {0.25f, -0.25f};
    w.writeFloat(a, 2);
    w.writeHeader(); // mid-file refresh: later samples continue after the first two
    w.writeFloat(a, 2);
    w.close();
    WAVFile r;
    QCOMPARE(r.open(p, WAVFile::Read), 0);
    // Four frames show that the second pair went behind the first and did not overwrite it.
    QCOMPARE(r.frames(), 4u);
    QCOMPARE(r.readSampleAt(2), 0.25f);
    // -0.25 * 32768 + 0.5 = -8191.5 is stored as -8191, while 0.25 is stored as 8192 and comes
    // back exactly.
    QCOMPARE(r.readSampleAt(3), -8191.0f / 32768.0f);
}

void TestWavFile::soxReadsOurFiles_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    // The text has to match what soxi prints for -e word for word; of the integer widths, 8 bits
    // is the unsigned one.
    QTest::addColumn<QString>("encoding");
    QTest::newRow("8-bit mono 8000") << 1 << 1 << 1 << 8000 << QStringLiteral("Unsigned Integer PCM");
    QTest::newRow("16-bit mono 12000") << 2 << 1 << 1 << 12000 << QStringLiteral("Signed Integer PCM");
    QTest::newRow("16-bit stereo 48000") << 2 << 1 << 2 << 48000 << QStringLiteral("Signed Integer PCM");
    QTest::newRow("24-bit stereo 44100") << 3 << 1 << 2 << 44100 << QStringLiteral("Signed Integer PCM");
    QTest::newRow("32-bit int mono 96000") << 4 << 1 << 1 << 96000 << QStringLiteral("Signed Integer PCM");
    QTest::newRow("32-bit float stereo 22050") << 4 << 3 << 2 << 22050 << QStringLiteral("Floating Point PCM");
}

void TestWavFile::soxReadsOurFiles()
{
    requireSox();
    QFETCH(int, bytes);
    QFETCH(int, tag);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QString, encoding);
    const QString p = path(QStringLiteral("ours.wav"));
    const int frames = 1234;
    const std::vector<float> in = testSignal(frames, channels);
    {
        WAVFile w;
        w.open(p, WAVFile::Write);
        QVERIFY(w.isOpen());
        w.setChannels(uint32_t(channels));
        w.setBytesPerSample(uint32_t(bytes));
        w.setFormatTag(uint32_t(tag));
        w.setSampleRate(uint32_t(rate));
        w.writeHeader();
        QVERIFY(w.writeFloat(in.data(), int(in.size())) > 0);
        // Closed before soxi looks at the file, so the sizes in the header are final.
        w.close();
    }
    QCOMPARE(soxi(QStringLiteral("-r"), p), QString::number(rate));
    QCOMPARE(soxi(QStringLiteral("-c"), p), QString::number(channels));
    // soxi counts samples per channel for -s, so the result is compared with frames and is 1234
    // for stereo too.
    QCOMPARE(soxi(QStringLiteral("-s"), p), QString::number(frames));
    QCOMPARE(soxi(QStringLiteral("-b"), p), QString::number(bytes * 8));
    QCOMPARE(soxi(QStringLiteral("-e"), p), encoding);

    // sox's own decoding of the samples agrees with what was written.
    const QString raw = path(QStringLiteral("ours.f32"));
    bool ok = false;
    // The output is headerless 32-bit floats, interleaved like the input, so both vectors can be
    // compared index by index.
    run(QStringLiteral("sox"), {p, QStringLiteral("-t"), QStringLiteral("f32"), raw}, &ok);
    QVERIFY(ok);
    const std::vector<float> back = readRawFloats(raw);
    QCOMPARE(back.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        QVERIFY2(std::fabs(back[i] - in[i]) <= writeTolerance(bytes),
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(back[i]).arg(in[i])));
}

void TestWavFile::weReadSoxFiles_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    const QString t = QStringLiteral("-t");
    QTest::newRow("8-bit unsigned mono") << QStringList {"-b", "8", "-e", "unsigned-integer"} << 1 << 1 << 8000;
    QTest::newRow("16-bit stereo") << QStringList {"-b", "16", "-e", "signed-integer"} << 2 << 2 << 48000;
    // sox writes 24 bits with the extensible fmt chunk (40 bytes) and a fact chunk.
    QTest::newRow("24-bit extensible mono") << QStringList {"-b", "24", "-e", "signed-integer"} << 3 << 1 << 12000;
    // The wavpcm type makes sox write the plain format tag. Under the extensible one WAVFile
    // returns no 32-bit samples, as readConversions_data() shows.
    QTest::newRow("32-bit int") << QStringList {"-b", "32", "-e", "signed-integer", t, "wavpcm"} << 4 << 1 << 44100;
    // Float: 18-byte fmt chunk and a fact chunk before the data.
    QTest::newRow("32-bit float stereo") << QStringList {"-b", "32", "-e", "floating-point", t, "wavpcm"} << 4 << 2
                                         << 96000;
}

void TestWavFile::weReadSoxFiles()
{
    requireSox();
    QFETCH(QStringList, format);
    QFETCH(int, bytes);
    QFETCH(int, channels);
    QFETCH(int, rate);
    const int frames = 2000;
    const std::vector<float> in = testSignal(frames, channels);
    const QString raw = path(QStringLiteral("src.f32"));
    QVERIFY(writeFile(raw, QByteArray(reinterpret_cast<const char *>(in.data()), int(in.size() * 4))));
    const QString p = path(QStringLiteral("sox.wav"));
    // sox applies options to the file named after them: this first set describes the raw input,
    // which has no header to tell its rate or channels, and format belongs to the output. -D turns
    // off dithering, whose noise could exceed the tolerance below.
    QStringList args {QStringLiteral("-D"),  QStringLiteral("-t"), QStringLiteral("f32"),     QStringLiteral("-r"),
                      QString::number(rate), QStringLiteral("-c"), QString::number(channels), raw};
    args += format;
    args << p;
    bool ok = false;
    run(QStringLiteral("sox"), args, &ok);
    QVERIFY(ok);

    WAVFile r;
    QCOMPARE(r.open(p, WAVFile::Read), 0);
    QCOMPARE(r.channels(), uint32_t(channels));
    QCOMPARE(r.sampleRate(), uint32_t(rate));
    QCOMPARE(r.bytesPerSample(), uint32_t(bytes));
    QCOMPARE(r.frames(), uint32_t(frames));
    std::vector<float> out(in.size());
    QCOMPARE(r.readFloat(out.data(), int(out.size())), int(out.size()));
    // One step is enough here, without the factor of writeTolerance(), because sox did the
    // rounding and WAVFile just reads.
    for (size_t i = 0; i < in.size(); ++i)
        QVERIFY2(std::fabs(out[i] - in[i]) <= lsb(bytes),
                 qPrintable(QStringLiteral("%1: %2 vs %3").arg(i).arg(out[i]).arg(in[i])));
}

QTEST_GUILESS_MAIN(TestWavFile)
#include "tst_wavfile.moc"

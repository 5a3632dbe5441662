// Interoperation with an independent RTTY modem (minimodem): its audio must
// decode to exactly its text in our receiver, and our transmitter's audio
// must decode to exactly our text in its receiver.

#include "rttypeer.h"
#include "rttytestutil.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using rttytest::peer;
using rttytest::readWav;
using rttytest::runPeer;
using rttytest::writeWav;

const QByteArray kText("CQ CQ DE TEST TEST 599 5NN QTH BERLIN 73 K");

// minimodem arguments for Baudot at the given settings.
QStringList peerArgs(const rttytest::Settings &s)
{
    const double mark = s.carrier + s.shift / 2.0;
    const double space = s.carrier - s.shift / 2.0;
    return {QStringLiteral("-R"),       QString::number(s.rate),      QStringLiteral("-M"),
            QString::number(mark),      QStringLiteral("-S"),         QString::number(space),
            QStringLiteral("--baudot"), QStringLiteral("--stopbits"), QString::number(s.stopBits),
            QString::number(s.baud)};
}

// The current row's rate, baud rate and shift, centred on 1500 Hz.
rttytest::Settings rowSettings()
{
    QFETCH(double, rate);
    QFETCH(double, baud);
    QFETCH(double, shift);
    rttytest::Settings s;
    s.rate = rate;
    s.baud = baud;
    s.shift = shift;
    s.carrier = 1500.0;
    return s;
}

// The peer's audio of the text at the settings, through a WAV file at
// path; empty when the peer failed or wrote another rate.
std::vector<int16_t> peerAudio(const QString &path, const rttytest::Settings &s, const QByteArray &text)
{
    if (!runPeer(QStringList {QStringLiteral("--tx"), QStringLiteral("-f"), path} + peerArgs(s), text, nullptr))
        return {};
    double fileRate = 0.0;
    std::vector<int16_t> audio = readWav(path, &fileRate);
    return fileRate == s.rate ? audio : std::vector<int16_t>();
}

} // namespace

class TestRttyInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void peerToUs_data();
    void peerToUs();
    void usToPeer_data();
    void usToPeer();
    void peerToUsWithNoise();
    void usToPeerWithNoise();
    void carrierEndIsNoCharacter_data();
    void carrierEndIsNoCharacter();

private:
    void addRows();
    QTemporaryDir m_dir;
};

void TestRttyInterop::initTestCase()
{
    if (peer().isEmpty())
        QSKIP("minimodem is not installed (Debian package minimodem); interoperation not checked");
    QVERIFY(m_dir.isValid());
}

void TestRttyInterop::addRows()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("baud");
    QTest::addColumn<double>("shift");
    for (double rate : {8000.0, 11025.0, 12000.0, 44100.0, 48000.0}) {
        QTest::newRow(qPrintable(QStringLiteral("45.45 Bd 170 Hz at %1").arg(rate))) << rate << 45.45 << 170.0;
        QTest::newRow(qPrintable(QStringLiteral("50 Bd 450 Hz at %1").arg(rate))) << rate << 50.0 << 450.0;
    }
}

void TestRttyInterop::peerToUs_data()
{
    addRows();
}

void TestRttyInterop::peerToUs()
{
    const rttytest::Settings s = rowSettings();
    const QString path = m_dir.filePath(QStringLiteral("peer_%1_%2_%3.wav").arg(s.rate).arg(s.baud).arg(s.shift));
    // The peer's file stops right after its last character, which our
    // receiver frames only when a following start edge arrives: the line
    // end is that last character and is not expected back.
    const std::vector<int16_t> audio = peerAudio(path, s, kText + '\n');
    QVERIFY(!audio.empty());
    QCOMPARE(rttytest::receive(s, audio), QString::fromLatin1(kText));
}

void TestRttyInterop::usToPeer_data()
{
    addRows();
}

void TestRttyInterop::usToPeer()
{
    const rttytest::Settings s = rowSettings();
    const QString path = m_dir.filePath(QStringLiteral("ours_%1_%2_%3.wav").arg(s.rate).arg(s.baud).arg(s.shift));
    QVERIFY(writeWav(path, rttytest::transmit(s, kText), s.rate));
    QByteArray decoded;
    QVERIFY(
        runPeer(QStringList {QStringLiteral("--rx"), QStringLiteral("-q"), QStringLiteral("-f"), path} + peerArgs(s),
                QByteArray(), &decoded));
    QCOMPARE(QString::fromLatin1(decoded), QString::fromLatin1(kText));
}

void TestRttyInterop::peerToUsWithNoise()
{
    // 10 dB SNR in 3 kHz on the peer's audio: a few character errors are
    // allowed; the rate is printed.
    rttytest::Settings s;
    s.carrier = 1500.0;
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 ";
    const QString path = m_dir.filePath(QStringLiteral("peer_noise.wav"));
    QVERIFY(
        runPeer(QStringList {QStringLiteral("--tx"), QStringLiteral("-f"), path} + peerArgs(s), text + '\n', nullptr));
    double fileRate = 0.0;
    const std::vector<int16_t> noisy = rttytest::addNoise(readWav(path, &fileRate), fileRate, 10.0, 5);
    const QString got = rttytest::receive(s, noisy);
    const int errors = rttytest::editDistance(got, QString::fromLatin1(text));
    const double rate = double(errors) / text.size();
    qInfo("character error rate at 10 dB SNR: %d of %d (%.1f %%)", errors, int(text.size()), 100.0 * rate);
    QVERIFY2(rate < 0.05, qPrintable(got));
}

void TestRttyInterop::usToPeerWithNoise()
{
    rttytest::Settings s;
    s.carrier = 1500.0;
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 ";
    const QString path = m_dir.filePath(QStringLiteral("ours_noise.wav"));
    QVERIFY(writeWav(path, rttytest::addNoise(rttytest::transmit(s, text), s.rate, 10.0, 6), s.rate));
    QByteArray decoded;
    QVERIFY(
        runPeer(QStringList {QStringLiteral("--rx"), QStringLiteral("-q"), QStringLiteral("-f"), path} + peerArgs(s),
                QByteArray(), &decoded));
    const int errors = rttytest::editDistance(QString::fromLatin1(decoded), QString::fromLatin1(text));
    const double rate = double(errors) / text.size();
    qInfo("peer's character error rate at 10 dB SNR: %d of %d (%.1f %%)", errors, int(text.size()), 100.0 * rate);
    QVERIFY2(rate < 0.05, decoded.constData());
}

void TestRttyInterop::carrierEndIsNoCharacter_data()
{
    addRows();
}

void TestRttyInterop::carrierEndIsNoCharacter()
{
    rttytest::Settings s = rowSettings();
    const QString path = m_dir.filePath(QStringLiteral("end_%1_%2_%3.wav").arg(s.rate).arg(s.baud).arg(s.shift));
    std::vector<int16_t> audio = peerAudio(path, s, kText + "\n\n");
    QVERIFY(!audio.empty());
    // Two seconds of digital silence after it, as a sound server plays
    // when the peer's stream ends.
    audio.insert(audio.end(), size_t(2.0 * s.rate), int16_t(0));
    // The first line end is framed by the second one's start edge; the
    // second has none after it. The carrier's end, where both tones fade
    // out, is no start edge: nothing more may be read. With the tone
    // balance (ATC) off and on, over the block sizes sound devices hand over.
    for (int atc : {0, 1}) {
        s.atcMode = atc;
        for (int block : {512, 1024, 4096})
            QCOMPARE(rttytest::receive(s, audio.data(), int(audio.size()), block), QString::fromLatin1(kText + '\n'));
    }
}

QTEST_GUILESS_MAIN(TestRttyInterop)
#include "tst_rttyinterop.moc"

// Olivia and Contestia against fldigi, one preset and one direction a run.
//
//     fldigi_multitone ENCODE DECODE MODE TONES BW DIRECTION [OPTIONS]
//
// MODE is OLIVIA or CONTESTI (our plug-in), DIRECTION "to-fldigi" (our
// mtfsk_encode WAV at 1500 Hz, played into the null sink, must appear whole
// in fldigi's received text) or "from-fldigi" (two whole recordings of
// fldigi's transmission from the monitor must each decode in mtfsk_decode
// to exactly the text, after at most one block's characters: with the
// squelch off, the block the signal's start only partly fills is read too,
// as garbage in about a third of the phases the start can take against our
// blocks).
// --offset H: the peer sits H half spacings above our centre.
// --snr DB: white noise (sox) at DB in 3 kHz is mixed into the WAV that is
// played or decoded; the noise before and after the signal may decode as a
// few characters, so then the text must come through whole as one unbroken
// substring. --text T sends T instead of the standard text. --save-wav PATH
// keeps a copy of that WAV.
// Runs inside tests/common/with-fldigi (null sink at 8000 Hz) and drives
// fldigi through tests/common/fldigipeer.h. Prints "PASS:"/"FAIL:" lines
// and a result line for the run table (scripts/fldigi-multitone).
// KOVA_FLDIGI_CONFIG_EXTRA adds lines to fldigi's settings;
// KOVA_KEEP_PEER=1 keeps fldigi's folder (log, recordings).

#include "../common/fldigipeer.h"
#include "bench/mtfsk_tools/mtfsktool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const double kCentre = 1500.0;
const int kRate = 8000;

struct Failure : std::runtime_error
{
    explicit Failure(const QString &why) : std::runtime_error(why.toStdString()) {}
};

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A text as it reads between quotes: printable characters as they are,
// the others escaped, so that noise that decoded as control characters
// shows in the log.
QString quoted(const QString &s)
{
    QString out = QStringLiteral("'");
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u <= 0xa0) || u == 0xad)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('\'');
}

// Runs a tool to its end; its standard output, or a Failure naming the
// tool when it cannot start, overruns or exits with an error.
QByteArray runTool(const QString &tool, const QStringList &args, int timeoutMs = 120000,
                   QByteArray *standardError = nullptr)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(tool, args);
    if (!p.waitForStarted(10000))
        throw Failure(tool + QStringLiteral(" did not start"));
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        throw Failure(tool + QStringLiteral(" did not end"));
    }
    const QByteArray err = p.readAllStandardError();
    if (standardError)
        *standardError = err;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Failure(QStringLiteral("%1 %2 failed (exit %3): %4")
                          .arg(tool, args.join(QLatin1Char(' ')))
                          .arg(p.exitCode())
                          .arg(QString::fromLocal8Bit(err.left(300))));
    return p.readAllStandardOutput();
}

// fldigi's name of a mode and preset: OLIVIA-8/250, Cont-32/1K.
QString fldigiName(const QString &mode, int tones, int bw)
{
    const QString kind = mode == QLatin1String("OLIVIA") ? QStringLiteral("OLIVIA") : QStringLiteral("Cont");
    const QString bwName = bw >= 1000 ? QStringLiteral("%1K").arg(bw / 1000) : QString::number(bw);
    return QStringLiteral("%1-%2/%3").arg(kind).arg(tones).arg(bwName);
}

// RMS (full scale 1) of a mono 16-bit WAV between its first and last
// sample above 1 % of its peak: the signal without the silence around it,
// as bench/mtfsk_loop measures the signal it sets the noise against.
double signalRms(const QString &path)
{
    std::vector<short> audio;
    int rate = 0;
    if (!mtfsktool::readWav(path.toLocal8Bit().constData(), audio, rate))
        throw Failure(path + QStringLiteral(" is not a readable WAV"));
    int peak = 0;
    for (const short x : audio)
        peak = std::max(peak, std::abs(int(x)));
    const double floor = peak / 100.0;
    size_t first = audio.size(), last = 0;
    for (size_t i = 0; i < audio.size(); ++i)
        if (std::abs(int(audio[i])) > floor) {
            first = std::min(first, i);
            last = i;
        }
    if (first == audio.size())
        throw Failure(path + QStringLiteral(" holds no signal"));
    double sum = 0.0;
    for (size_t i = first; i <= last; ++i)
        sum += double(audio[i]) * audio[i];
    return std::sqrt(sum / double(last - first + 1)) / 32768.0;
}

// Mixes white noise at snr dB in 3 kHz into src.
void addNoise(const QString &src, const QString &dst, double snr, fldigipeer::Peer &peer)
{
    const QString quiet = peer.scratch(QStringLiteral("quiet.wav"));
    runTool(QStringLiteral("sox"), {src, quiet, QStringLiteral("vol"), QStringLiteral("0.05")});
    const double sig = signalRms(quiet);
    const QString dur = QString::fromLatin1(runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), quiet})).trimmed();
    const QString white = peer.scratch(QStringLiteral("white.wav"));
    runTool(QStringLiteral("sox"),
            {QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QString::number(kRate),
             QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), white,
             QStringLiteral("synth"), dur, QStringLiteral("whitenoise"), QStringLiteral("vol"), QStringLiteral("0.1")});
    QByteArray stat;
    runTool(QStringLiteral("sox"), {white, QStringLiteral("-n"), QStringLiteral("stat")}, 120000, &stat);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.]+)")).match(QString::fromLatin1(stat));
    if (!m.hasMatch())
        throw Failure(QStringLiteral("sox stat gave no RMS amplitude"));
    const double wrms = m.captured(1).toDouble();
    // White noise of variance v holds v * 3000 / (rate / 2) of its power in 3 kHz.
    const double v = sig * sig / (std::pow(10.0, snr / 10.0) * 6000.0 / kRate);
    const double gain = std::sqrt(v) / wrms;
    runTool(QStringLiteral("sox"), {QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("1"), quiet,
                                    QStringLiteral("-v"), QString::number(gain, 'f', 6), white, dst});
}

// One recording of fldigi's transmission of a text from the null sink's
// monitor: the WAV, the samples from its first to its last sound and the
// longest run of silence between them.
struct Take
{
    QString wav;
    int span = 0;
    int longestSilence = 0;
};

Take record(fldigipeer::Peer &peer, const QString &text, int tones, int bw, int attempt)
{
    if (!peer.startRecording(kRate))
        throw Failure(peer.error());
    fldigipeer::pause(500);
    const double limit = 60.0 + 40.0 * text.size() * tones / bw * 8;
    const bool sent = peer.transmit(text, int(limit * 1000.0));
    if (sent)
        fldigipeer::pause(1500); // the tail drains into the monitor
    const QByteArray raw = peer.stopRecording();
    if (!sent)
        throw Failure(peer.error());
    if (raw.isEmpty())
        throw Failure(QStringLiteral("parec recorded nothing"));
    const QString wav = peer.scratch(QStringLiteral("fldigi%1.wav").arg(attempt));
    runTool(QStringLiteral("sox"),
            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
             QString::number(kRate), QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-b"),
             QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), peer.scratch(QStringLiteral("rec.raw")),
             wav});
    Take take;
    take.wav = wav;
    const int n = raw.size() / 2;
    const auto sample = [&raw](int i) {
        return qint16(quint16(quint8(raw[2 * i])) | quint16(quint8(raw[2 * i + 1])) << 8);
    };
    int first = -1, last = -1, run = 0;
    for (int i = 0; i < n; ++i) {
        if (sample(i) == 0) {
            ++run;
            continue;
        }
        if (first >= 0)
            take.longestSilence = std::max(take.longestSilence, run);
        else
            first = i;
        last = i;
        run = 0;
    }
    take.span = first >= 0 ? last - first : 0;
    return take;
}

// Characters of expected that did not come through in got: the least edit
// distance between expected and any substring of got. Returns it with the
// number of characters of got outside that substring.
std::pair<int, int> textErrors(const QString &expected, const QString &got)
{
    const int n = got.size();
    // row[j]: distance of expected[:i] to the best substring ending at
    // got[j]; start[j]: where that substring begins. Ties go to the
    // smaller distance, then the earlier start.
    std::vector<int> row(size_t(n + 1), 0), start(size_t(n + 1));
    for (int j = 0; j <= n; ++j)
        start[size_t(j)] = j;
    for (int i = 1; i <= expected.size(); ++i) {
        std::vector<int> next(size_t(n + 1), 0), nstart(size_t(n + 1), 0);
        next[0] = i;
        for (int j = 1; j <= n; ++j) {
            const size_t u = size_t(j);
            std::pair<int, int> best(row[u - 1] + (expected[i - 1] != got[j - 1] ? 1 : 0), start[u - 1]);
            best = std::min(best, std::make_pair(row[u] + 1, start[u]));
            best = std::min(best, std::make_pair(next[u - 1] + 1, nstart[u - 1]));
            next[u] = best.first;
            nstart[u] = best.second;
        }
        row.swap(next);
        start.swap(nstart);
    }
    // The end with the least distance and, of those, the longest substring.
    int best = 0;
    for (int j = 1; j <= n; ++j) {
        const size_t u = size_t(j), b = size_t(best);
        if (row[u] < row[b] || (row[u] == row[b] && j - start[u] > best - start[b]))
            best = j;
    }
    return {row[size_t(best)], n - (best - start[size_t(best)])};
}

// fldigi's whole received text once it has not changed for quiet seconds
// (at most limit seconds).
QByteArray waitQuiet(fldigipeer::Peer &peer, double quiet, double limit)
{
    QElapsedTimer t0, seen;
    t0.start();
    seen.start();
    QByteArray last;
    bool any = false;
    while (t0.elapsed() < qint64(limit * 1000.0)) {
        const QByteArray text = peer.rxText(0);
        if (!peer.error().isEmpty())
            throw Failure(peer.error());
        if (!any || text != last) {
            last = text;
            any = true;
            seen.restart();
        } else if (seen.elapsed() >= qint64(quiet * 1000.0)) {
            break;
        }
        fldigipeer::pause(500);
    }
    return last;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addPositionalArgument(QStringLiteral("encode"), QStringLiteral("mtfsk_encode"));
    cl.addPositionalArgument(QStringLiteral("decode"), QStringLiteral("mtfsk_decode"));
    cl.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("OLIVIA or CONTESTI"));
    cl.addPositionalArgument(QStringLiteral("tones"), QStringLiteral("tone count"));
    cl.addPositionalArgument(QStringLiteral("bw"), QStringLiteral("bandwidth in Hz"));
    cl.addPositionalArgument(QStringLiteral("direction"), QStringLiteral("to-fldigi or from-fldigi"));
    const QCommandLineOption offsetOpt(QStringLiteral("offset"), QStringLiteral("half spacings"), QStringLiteral("H"),
                                       QStringLiteral("0"));
    const QCommandLineOption snrOpt(QStringLiteral("snr"), QStringLiteral("dB in 3 kHz"), QStringLiteral("DB"));
    const QCommandLineOption textOpt(QStringLiteral("text"), QStringLiteral("the text"), QStringLiteral("T"));
    const QCommandLineOption saveOpt(QStringLiteral("save-wav"),
                                     QStringLiteral("keeps a copy of the WAV that was played or decoded"),
                                     QStringLiteral("PATH"));
    cl.addOptions({offsetOpt, snrOpt, textOpt, saveOpt});
    cl.addHelpOption();
    cl.process(app);
    const QStringList pos = cl.positionalArguments();
    bool tonesOk = false, bwOk = false, offsetOk = false, snrOk = true;
    const int tones = pos.size() == 6 ? pos[3].toInt(&tonesOk) : 0;
    const int bw = pos.size() == 6 ? pos[4].toInt(&bwOk) : 0;
    const double offset = cl.value(offsetOpt).toDouble(&offsetOk);
    const bool noisy = cl.isSet(snrOpt);
    const double snrDb = noisy ? cl.value(snrOpt).toDouble(&snrOk) : 0.0;
    if (pos.size() != 6 || !tonesOk || !bwOk || tones <= 0 || bw <= 0 || !offsetOk || !snrOk
        || (pos[2] != QLatin1String("OLIVIA") && pos[2] != QLatin1String("CONTESTI"))
        || (pos[5] != QLatin1String("to-fldigi") && pos[5] != QLatin1String("from-fldigi"))) {
        std::fputs(qPrintable(cl.helpText()), stderr);
        return 2;
    }
    const QString encode = pos[0], decode = pos[1], mode = pos[2], direction = pos[5];
    const QString name = fldigiName(mode, tones, bw);
    for (const char *tool : {"sox", "soxi"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            say(QStringLiteral("FAIL: %1 is not installed").arg(QLatin1String(tool)));
            return 1;
        }
    const QString text = cl.isSet(textOpt) ? cl.value(textOpt) : QStringLiteral("cq cq de K1ABC, 73!");
    // Contestia carries capitals only: the lower case arrives upper-cased.
    const QString expected = mode == QLatin1String("OLIVIA") ? text : text.toUpper();
    const double spacing = double(bw) / tones;
    const double peerCarrier = kCentre + offset * spacing / 2.0;
    const QString centre = QStringLiteral("1500.0");

    fldigipeer::Peer peer;
    if (qEnvironmentVariable("KOVA_KEEP_PEER") == QLatin1String("1"))
        peer.keepScratch();
    try {
        // No start and stop tones before and after Contestia: at its
        // default threshold our receiver takes them for a few characters.
        // fldigi's streams keep PulseAudio's default buffers (see start()).
        if (!peer.start(QStringLiteral("<CONTESTIASTARTTONES>0</CONTESTIASTARTTONES>\n")
                            + qEnvironmentVariable("KOVA_FLDIGI_CONFIG_EXTRA"),
                        false))
            throw Failure(peer.error());
        const QString version = peer.call(QStringLiteral("fldigi.name_version")).toString();
        say(QStringLiteral("# %1, %2 %3, peer at %4 Hz, our centre %5 Hz")
                .arg(version, name, direction)
                .arg(peerCarrier, 0, 'f', 2)
                .arg(kCentre, 0, 'f', 0));
        if (qEnvironmentVariable("KOVA_KEEP_PEER") == QLatin1String("1"))
            say(QStringLiteral("# fldigi's folder is kept: ") + peer.scratch(QString()));
        // Contestia's squelch loses the first character; it stays off.
        if (!peer.setup(name, int(std::lround(peerCarrier)), mode == QLatin1String("OLIVIA")))
            throw Failure(peer.error());
        QString got;
        bool ok = false;
        const auto noiseAndCopy = [&](QString wav) {
            if (noisy) {
                addNoise(wav, peer.scratch(QStringLiteral("noisy.wav")), snrDb, peer);
                wav = peer.scratch(QStringLiteral("noisy.wav"));
            }
            if (cl.isSet(saveOpt)) {
                QFile::remove(cl.value(saveOpt));
                if (!QFile::copy(wav, cl.value(saveOpt)))
                    throw Failure(QStringLiteral("cannot copy the WAV to ") + cl.value(saveOpt));
            }
            return wav;
        };
        if (direction == QLatin1String("to-fldigi")) {
            const QString ours = peer.scratch(QStringLiteral("ours.wav"));
            runTool(encode,
                    {mode, QString::number(tones), QString::number(bw), centre, QString::number(kRate), text, ours});
            const QString wav = noiseAndCopy(ours);
            if (!peer.call(QStringLiteral("text.clear_rx")).isValid())
                throw Failure(peer.error());
            if (!peer.play(wav, 900000))
                throw Failure(peer.error());
            got = QString::fromLatin1(waitQuiet(peer, 4.0 + 2.0 * 64 / spacing, 120));
            ok = got.contains(expected);
        } else {
            // A real-time recording can break on a loaded machine: fldigi's
            // playback or the capture misses its deadline, and the signal
            // gets a hole or loses a stretch (a block's characters went in
            // three recordings in a row so). fldigi's transmission of a
            // text is the same length each time, so a recording is whole
            // when no silence of 40 ms lies inside it and it is as long as
            // another such one (within 10 ms). Up to five are made until two
            // whole ones agree; both must decode exactly. Every attempt is
            // printed.
            const int blockChars = int(std::lround(std::log2(double(tones))));
            const auto exact = [&](const QString &g) {
                return noisy ? g.contains(expected) : g.endsWith(expected) && g.size() - expected.size() <= blockChars;
            };
            struct Heard
            {
                int span;
                QString text;
            };
            std::vector<Heard> whole;
            QStringList pair; // what the two agreeing recordings decoded to
            for (int attempt = 1; attempt <= 5 && pair.isEmpty(); ++attempt) {
                const Take take = record(peer, text, tones, bw, attempt);
                const QString wav = noiseAndCopy(take.wav);
                QString heard = QString::fromLatin1(
                    runTool(decode, {mode, QString::number(tones), QString::number(bw), centre, wav}, 600000));
                while (heard.endsWith(QLatin1Char('\n')))
                    heard.chop(1);
                say(QStringLiteral("# recording %1: %2 s of signal, longest silence %3 ms: %4")
                        .arg(attempt)
                        .arg(double(take.span) / kRate, 0, 'f', 3)
                        .arg(take.longestSilence * 1000 / kRate)
                        .arg(quoted(heard)));
                if (take.longestSilence >= kRate / 25)
                    continue;
                for (const Heard &other : whole) {
                    if (pair.isEmpty() && std::abs(other.span - take.span) <= kRate / 100)
                        pair = QStringList {other.text, heard};
                }
                whole.push_back({take.span, heard});
            }
            if (pair.isEmpty())
                throw Failure(QStringLiteral("no two whole recordings of fldigi's transmission in five"));
            got = exact(pair[0]) ? pair[1] : pair[0];
            ok = exact(pair[0]) && exact(pair[1]);
        }
        const std::pair<int, int> errors = textErrors(expected, got);
        const QString snr = noisy ? QString::asprintf("%+.0fdB", snrDb) : QStringLiteral("clean");
        say(QString::asprintf("RESULT: %s %d/%d %s offset %+g snr %s wrong %d extra %d", qPrintable(mode), tones, bw,
                              qPrintable(direction), offset, qPrintable(snr), errors.first, errors.second));
        say((ok ? QStringLiteral("PASS: ") : QStringLiteral("FAIL: "))
            + QStringLiteral("%1 %2: %3").arg(name, direction, quoted(got)));
        return ok ? 0 : 1;
    } catch (const Failure &e) {
        say(QStringLiteral("FAIL: %1 %2: %3").arg(name, direction, QString::fromStdString(e.what())));
        return 1;
    }
}

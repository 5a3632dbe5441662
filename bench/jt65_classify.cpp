// jt65_classify [-d DEPTH] DIR...: for every period of a set made by
// tests/data/jt65/make-set.sh (DIR holds truth.txt, NN.wav at 12000 Hz and
// rNN.wav at 11025 Hz), decodes rNN.wav with our collector and NN.wav with
// jt9 -6 -d DEPTH, and names the first stage of our receiver that lost each
// period jt9 decodes and we do not:
//   sync   the true channel's best ratio stays below 5.0, or the ring and
//          window it was found in give more than 25 symbol errors in every
//          pass while another ring or window of the same channel gives 25
//          or fewer;
//   demod  more than 25 symbol errors in the best pass even so;
//   rs     the Reed-Solomon decoder refuses 25 or fewer errors;
//   pass   all stages pass on the true channel (lost elsewhere).
// A tone between two channels is classified on the neighbour where some
// window demodulates with the fewest errors (where the signal is). The
// transmitted tones come from jt65code. One line per lost period, then the
// count per stage, and of the sync losses those where some window of the
// true channel held 25 or fewer errors (a better search would decode them;
// the others fail with any window).

#include "bench/jt65_feed.h"
#include "plugins/jt65/jt65decoder.h"
#include "plugins/jt65/jt65rs.h"
#include "plugins/jt65/jt65sync.h"
#include "plugins/jt65/jt65tx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <map>

using namespace jt65;

namespace {
const char *const kMessage = "PY2QRS SM5ABC JO89";
constexpr int kCorrectable = 25;

// The 63 data tones jt65code lists as the information-carrying channel
// symbols; empty when jt65code is missing or its output is not understood.
std::vector<int> peerTones(const QString &message)
{
    QProcess p;
    p.start(QStringLiteral("jt65code"), {message});
    if (!p.waitForFinished(10000))
        return {};
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const int at = out.indexOf(QStringLiteral("Information-carrying channel symbols"));
    if (at < 0)
        return {};
    std::vector<int> tones;
    const QStringList words =
        out.mid(at).section(QLatin1Char('\n'), 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &w : words) {
        bool ok = false;
        const int v = w.toInt(&ok);
        if (!ok || int(tones.size()) == 63)
            break;
        tones.push_back(v);
    }
    return tones.size() == 63 ? tones : std::vector<int>();
}

bool peerDecodes(const QString &wav, int depth)
{
    QTemporaryDir tmp;
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start(QStringLiteral("jt9"),
            {QStringLiteral("-6"), QStringLiteral("-d"), QString::number(depth), QStringLiteral("-a"), tmp.path(),
             QStringLiteral("-t"), tmp.path(), QFileInfo(wav).absoluteFilePath()});
    if (!p.waitForFinished(120000))
        return false;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).contains(QLatin1String(kMessage));
}

struct Stage
{
    int rank = 0; // 0 sync, 1 demod, 2 rs, 3 pass
    int fewest = 64; // symbol errors of the channel's best window (any plane, ring, row)
    QString detail;
};

// The demodulated tones of a channel over one window of a ring.
void demodulate(const CJTDecoderThread &dec, int plane, int ring, int first, int channel, int *tones)
{
    const float *rows[kSymbols];
    dec.windowRows(plane, ring, first, rows);
    const float *bins[kSymbols];
    for (int i = 0; i < kSymbols; ++i)
        bins[i] = rows[i] + channel;
    demodulateSymbols(bins, tones);
}

int symbolErrors(const CJTDecoderThread &dec, int plane, int ring, int first, int channel, const std::vector<int> &sent)
{
    int tones[63];
    demodulate(dec, plane, ring, first, channel, tones);
    int errors = 0;
    for (int i = 0; i < 63; ++i)
        errors += tones[i] != sent[size_t(i)];
    return errors;
}

bool rsAccepts(const CJTDecoderThread &dec, int plane, int ring, int first, int channel)
{
    int tones[63];
    demodulate(dec, plane, ring, first, channel, tones);
    for (int &t : tones)
        t = grayDecode(t);
    deinterleaveSymbols(tones);
    int data[12];
    QString text;
    return decodeChannelSymbols(tones, data, text) >= 0;
}

Stage classify(const CJTDecoderThread &dec, int channel, const std::vector<int> &sent)
{
    const SyncRecord &rec = dec.record(channel);
    int oracle = 64, oraclePlane = 0, oracleRing = 0, oracleFirst = 0;
    for (int plane = 0; plane < dec.planes(); ++plane)
        for (int ring = 0; ring < CJTDecoderThread::Rings; ++ring)
            for (int first = 0; first + kSymbols <= CJTDecoderThread::RingRows; ++first) {
                const int e = symbolErrors(dec, plane, ring, first, channel, sent);
                if (e < oracle) {
                    oracle = e;
                    oraclePlane = plane;
                    oracleRing = ring;
                    oracleFirst = first;
                }
            }
    // The windows the period-end step demodulates: the seven passes, or the
    // one window of a record found by the late search.
    int best = 64, bestFirst = 8;
    for (int n = 0; n < (rec.lateRow > 0 ? 1 : 7); ++n) {
        const int first = rec.lateRow > 0 ? rec.lateRow : 8 - n;
        const int e = symbolErrors(dec, rec.plane, rec.ring, first, channel, sent);
        if (e < best) {
            best = e;
            bestFirst = first;
        }
    }
    const QString where = QString::asprintf("chan %d score %.2f plane %d ring %d row %d errors %d; any window %d "
                                            "(plane %d ring %d row %d)",
                                            channel, double(rec.score), rec.plane, rec.ring, bestFirst, best, oracle,
                                            oraclePlane, oracleRing, oracleFirst);
    if (rec.score < CJTDecoderThread::kMinScore)
        return {0, oracle, QStringLiteral("sync: score below 5.0; ") + where};
    if (best > kCorrectable && oracle <= kCorrectable)
        return {0, oracle, QStringLiteral("sync: wrong ring or window; ") + where};
    if (best > kCorrectable)
        return {1, oracle, QStringLiteral("demod: ") + where};
    if (!rsAccepts(dec, rec.plane, rec.ring, bestFirst, channel))
        return {2, oracle, QStringLiteral("rs: refused; ") + where};
    return {3, oracle, QStringLiteral("pass: ") + where};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int depth = 1;
    if (args.size() >= 2 && args.first() == QLatin1String("-d")) {
        depth = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: jt65_classify [-d DEPTH] DIR...  (sets of tests/data/jt65/make-set.sh)\n");
        return 2;
    }
    const std::vector<int> sent = peerTones(QLatin1String(kMessage));
    if (sent.empty()) {
        std::fprintf(stderr, "jt65code is missing or its output was not understood\n");
        return 2;
    }
    CJT65Tx tx;
    tx.encodeChannelSymbols(QLatin1String(kMessage));
    if (!std::equal(sent.begin(), sent.end(), tx.channelSymbols()))
        std::fprintf(stderr, "warning: jt65code's tones differ from our transmitter's\n");

    const char *const names[] = {"sync", "demod", "rs", "pass"};
    std::map<int, int> counts;
    int files = 0, ours = 0, peer = 0, lost = 0, syncWithWindow = 0;
    for (const QString &dirName : args) {
        QFile truth(QDir(dirName).filePath(QStringLiteral("truth.txt")));
        if (!truth.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: no truth.txt\n", qPrintable(dirName));
            return 2;
        }
        QTextStream in(&truth);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(QLatin1Char('\t'));
            if (f.size() < 3)
                continue;
            ++files;
            const QString name = f.at(0);
            const double hz = f.at(1).toDouble();
            std::vector<short> audio;
            int rate = 0;
            if (!jt65bench::readWav(QDir(dirName).filePath(QLatin1Char('r') + name + QStringLiteral(".wav")), audio,
                                    rate)
                || rate != 11025) {
                std::fprintf(stderr, "%s/r%s.wav: not an 11025 Hz WAV file\n", qPrintable(dirName), qPrintable(name));
                return 2;
            }
            CFFTCollector collector;
            int second = 0;
            jt65bench::feedPeriod(collector, second, audio);
            // The true channel, or both neighbours when the tone sits between.
            const double x = hz / kBinHz;
            const int nearest = int(std::lround(x));
            std::vector<int> channels {nearest};
            if (std::abs(x - nearest) > 0.25)
                channels = {int(std::floor(x)), int(std::floor(x)) + 1};
            Stage stage;
            stage.rank = -1;
            if (CJTDecoderThread *dec = collector.decoder()) {
                dec->completeSearch(CFFTCollector::frameCounter() / 8);
                for (int c : channels) {
                    const Stage s = classify(*dec, c, sent);
                    if (stage.rank < 0 || s.fewest < stage.fewest || (s.fewest == stage.fewest && s.rank > stage.rank))
                        stage = s;
                }
            }
            jt65bench::closePeriod(collector, second);
            bool decoded = false;
            for (const CJT65Decode &d : collector.lastDecodes())
                decoded |= (d.c1.trimmed() + QLatin1Char(' ') + d.c2.trimmed() + QLatin1Char(' ') + d.c3.trimmed())
                               .simplified()
                           == QLatin1String(kMessage);
            const bool peerOk = peerDecodes(QDir(dirName).filePath(name + QStringLiteral(".wav")), depth);
            ours += decoded;
            peer += peerOk;
            if (peerOk && !decoded && stage.rank >= 0) {
                ++lost;
                ++counts[stage.rank];
                syncWithWindow += stage.rank == 0 && stage.fewest <= kCorrectable;
                std::printf("%s/%s\tDT %s\t%s\n", qPrintable(dirName), qPrintable(name), qPrintable(f.at(2)),
                            qPrintable(stage.detail));
            }
        }
    }
    std::printf("# files %d, ours %d, jt9 -6 -d %d %d, lost by us only %d:", files, ours, depth, peer, lost);
    for (int r = 0; r < 4; ++r)
        std::printf(" %s %d", names[r], counts[r]);
    std::printf("; sync losses with a window of %d or fewer errors %d\n", kCorrectable, syncWithWindow);
    return 0;
}

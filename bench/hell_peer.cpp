// hell_peer: our Hellschreiber against fldigi on the real sound path, under
// tests/common/with-fldigi. For Feld Hell and FSK-Hell 245: fldigi sends a
// text, the null sink's monitor is recorded, and our receiver's pixel values
// are set beside those of a plain reference detector (the carrier's envelope
// for Feld Hell, the instantaneous frequency for FSK) - the best correlation
// over the receivers' delays is printed, and both rasters go to PNG files.
// Then our transmission of the same text is played into fldigi and a
// picture of the display (fldigi's receive raster) is taken with import.
//
//   hell_peer OUTDIR

#include "tests/common/fldigipeer.h"
#include "tests/hell/hellpeer.h"
#include "tests/rtty/rttypeer.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace hellpeer;

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for our glyphs
    if (argc != 2) {
        std::fprintf(stderr, "usage: hell_peer OUTDIR (under tests/common/with-fldigi)\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    fldigipeer::Peer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "fldigi: %s\n", qPrintable(peer.error()));
        return 1;
    }
    struct SCase
    {
        const char *fldigiMode;
        int submode;
        const char *file;
    };
    const SCase cases[] = {{"FELDHELL", HellFeld, "feld"}, {"FSKH245", HellFm245, "fsk245"}};
    int status = 0;
    std::printf("mode correlation_with_reference lag_values\n");
    for (const SCase &c : cases) {
        if (!peer.setup(QString::fromLatin1(c.fldigiMode), int(kCarrier))) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        const QString now = peer.call(QStringLiteral("modem.get_name")).toString();
        if (now != QLatin1String(c.fldigiMode)) {
            std::fprintf(stderr, "fldigi stays in %s; its modes: %s\n", qPrintable(now),
                         qPrintable(peer.call(QStringLiteral("modem.get_names")).toString()));
            status = 1;
            continue;
        }
        peer.startRecording(int(kRate));
        fldigipeer::pause(1000);
        const bool sent = peer.transmit(QString::fromLatin1(kText).trimmed(), 120000);
        fldigipeer::pause(1000);
        const QByteArray raw = peer.stopRecording();
        if (!sent) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        std::vector<short> audio(size_t(raw.size()) / 2);
        std::memcpy(audio.data(), raw.constData(), audio.size() * 2);
        rttytest::writeWav(out.filePath(QStringLiteral("%1-fldigi.wav").arg(c.file)), audio, kRate);
        const std::vector<int> ours = ourValues(audio, c.submode);
        const std::vector<int> reference = referenceValues(audio, c.submode != HellFeld);
        int lag = 0;
        const double r = bestCorrelation(ours, reference, &lag);
        std::printf("%s %.3f %d\n", c.fldigiMode, r, lag);
        writeRaster(ours, out.filePath(QStringLiteral("%1-ours.png").arg(c.file)));
        writeRaster(reference, out.filePath(QStringLiteral("%1-reference.png").arg(c.file)));

        // Ours into fldigi, and a picture of its raster.
        const QString wav = out.filePath(QStringLiteral("%1-ours.wav").arg(c.file));
        const std::vector<short> mine = ourTransmission(c.submode);
        rttytest::writeWav(wav, mine, kRate);
        peer.setup(QString::fromLatin1(c.fldigiMode), int(kCarrier));
        if (!peer.play(wav, 60000)) {
            std::fprintf(stderr, "%s: %s\n", c.fldigiMode, qPrintable(peer.error()));
            status = 1;
            continue;
        }
        fldigipeer::pause(1000);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     out.filePath(QStringLiteral("%1-in-fldigi.png").arg(c.file))});
        std::fflush(stdout);
    }
    peer.stop();
    return status;
}

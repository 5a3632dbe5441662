/*
 * Turns a recorded WAV file into a mono clip at the transmit rate, and a clip's samples into
 * 16-bit transmit audio. The load rejects unsuitable paths and oversized files before it allocates
 * memory, then takes the first channel and, if the rates differ, passes it through a Resampler.
 * The caller's clip is swapped in only at the two successful ends, so no failure can leave it half
 * changed.
 */
#include "plugins/ssb/ssbvoice.h"

#include "modehost/wavfile.h"
#include "plugins/dsp/dspblocks.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

int16_t voiceSample(float x)
{
    // 0.5 gives 16000; 1.03 gives 32960, which is clamped to 32767. The clamp comes before the
    // cast because converting an out-of-range float to an integer is undefined.
    const float v = std::trunc(x * 32000.0f);
    return int16_t(std::max(-32768.0f, std::min(32767.0f, v)));
}

bool loadVoiceClip(const QString &path, double txRate, std::vector<float> *pClip, QString *pWhy)
{
    auto fail = [&](const QString &reason) {
        if (pWhy)
            *pWhy = reason;
        return false;
    };
    // Opening a FIFO would block, a device never ends: look before opening.
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("no such file"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    QWAVFile wav;
    if (wav.open(path, 0) != 0)
        return fail(QStringLiteral("not a readable WAV file"));
    const uint32_t channels = wav.channels();
    const qint64 frames = qint64(wav.frames());
    if (channels == 0)
        return fail(QStringLiteral("no channels"));
    if (frames <= 0)
        return fail(QStringLiteral("no samples"));
    // A reported width of 0 counts as one byte, so the limit still bounds the number of samples,
    // and the int cast of the buffer size below fits.
    const qint64 bytes = frames * qint64(channels) * qint64(std::max<uint32_t>(1, wav.bytesPerSample()));
    if (bytes > kMaxVoiceSampleBytes)
        return fail(QStringLiteral("larger than 64 MiB of samples"));
    std::vector<float> interleaved(size_t(frames * channels));
    const int got = wav.readFloat(interleaved.data(), int(interleaved.size()));
    wav.close();
    // The division drops an incomplete last frame: 7 samples of a stereo file give 3 frames.
    const int framesRead = got > 0 ? got / int(channels) : 0;
    if (framesRead <= 0)
        return fail(QStringLiteral("no samples in its encoding"));
    std::vector<float> mono(static_cast<size_t>(framesRead));
    for (int i = 0; i < framesRead; ++i)
        mono[size_t(i)] = interleaved[size_t(i) * channels];
    interleaved.clear();
    interleaved.shrink_to_fit();

    const double fileRate = double(wav.sampleRate());
    // A transmit rate of 11025.5 plays an 11025 file unchanged; so does any transmit rate when the
    // file states no rate.
    if (std::trunc(txRate) == fileRate || fileRate <= 0.0) {
        pClip->swap(mono);
        return true;
    }
    const double ratio = txRate / fileRate;
    // Written as a negation so that a NaN ratio is refused too.
    if (!(ratio > 0.0) || ratio >= double(Resampler::kBufferSize))
        return fail(QStringLiteral("a sample rate that cannot be converted"));
    // The resampler's own bound: count × ceil(ratio) + 1; the clip too stays
    // within 64 MiB.
    const qint64 outSize = qint64(framesRead) * qint64(std::ceil(ratio)) + 1;
    if (outSize * qint64(sizeof(float)) > kMaxVoiceSampleBytes)
        return fail(QStringLiteral("larger than 64 MiB of samples at the transmit rate"));
    Resampler resampler;
    resampler.m_dRatio = ratio;
    resampler.SetRatio();
    // Sized for the bound, then cut to the count produced: 8000 frames from 8000 to 11025 Hz have
    // ratio 1.378, so 16001 places.
    std::vector<float> out(static_cast<size_t>(outSize));
    const int n = resampler.ProcessBlock(mono.data(), framesRead, out.data());
    if (n <= 0)
        return fail(QStringLiteral("no samples after resampling"));
    out.resize(size_t(n));
    pClip->swap(out);
    return true;
}

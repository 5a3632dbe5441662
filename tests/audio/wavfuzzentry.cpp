/*
 * Puts one file through the reader twice and returns text at the first check that fails. The first
 * pass compares what the reader reports and delivers with the size on disk, then asks for
 * positions outside the data. The second opens the file for update, writes five samples, closes it
 * and opens it again. A refused open is no failure, and the calls after it still run.
 */
#include "wavfuzzentry.h"

#include "modehost/wavfile.h"

#include <QFileInfo>

#include <vector>

QString exerciseWavFile(const QString &path)
{
    // Taken before the update pass, which can change the file.
    const qint64 size = QFileInfo(path).size();
    {
        WAVFile w;
        const int result = w.open(path, WAVFile::Read);
        if (result < -4 || result > 0)
            return QStringLiteral("unexpected result %1").arg(result);
        if (result == 0) {
            if (w.dataOffset() > w.fileLength())
                return QStringLiteral("data offset %1 beyond length %2").arg(w.dataOffset()).arg(w.fileLength());
            // Widened to 64 bits so that a huge frame count cannot wrap. With 108 bytes and data
            // at 44, 16-bit mono may claim at most 32 frames.
            if (qint64(w.frames()) * w.blockAlign() > size - qint64(w.dataOffset()))
                return QStringLiteral("%1 frames claimed, file holds fewer").arg(w.frames());
        }
        if (w.blockAlign() == 0 || w.bytesPerSample() == 0)
            return QStringLiteral("zero block align or sample size");

        // Read everything the reader will give, in blocks; every sample read
        // must come from a byte of the file.
        std::vector<float> buf(257);
        qint64 got = 0;
        // Each pass that goes on should yield at least one sample of at least one byte, so this
        // bound stops a reader that never reports the end.
        const qint64 limit = size + 1;
        for (qint64 pass = 0; pass < limit; ++pass) {
            const int n = w.readFloat(buf.data(), int(buf.size()));
            if (n == 0)
                break;
            got += n;
        }
        while (w.readFloat(buf.data(), 1) == 1)
            ++got;
        if (got * qint64(w.bytesPerSample()) > size)
            return QStringLiteral("read %1 samples from %2 bytes").arg(got).arg(size);

        const qint64 frames = w.frames();
        // The values are ignored; the calls only have to return. 1 << 40 does not fit in 32 bits.
        for (qint64 i : {qint64(0), frames / 2, frames - 1, frames, frames + 1, qint64(-1), qint64(1) << 40})
            (void)w.readSampleAt(i);
        (void)w.readSampleAt(1, 1);
        w.seekBlockRow(frames);
        (void)w.readSample();
    }
    {
        // An update pass over the same bytes (hostile headers included).
        WAVFile u;
        u.open(path, WAVFile::Update);
        const float more[5] = {0.5f, -0.5f, 1.0f, -1.0f, 0.0f};
        u.writeFloat(more, 5);
        u.close();
        WAVFile again;
        const int result = again.open(path, WAVFile::Read);
        if (result < -4 || result > 0)
            return QStringLiteral("unexpected result after update %1").arg(result);
    }
    return QString();
}

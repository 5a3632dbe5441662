#pragma once

// The shared frame of mtfsk_encode and mtfsk_decode: a multi-tone mode
// plug-in (RTTYM.so, ...) loaded with QLibrary as the receive window loads
// it, set to a tone count, bandwidth and centre through the mode interface
// only, and the 16-bit mono WAV files they write and read.

#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/wavfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <cstdio>
#include <ctime>
#include <vector>

namespace mtfsktool {

// Exit codes: 0 done, 1 the library or an output file failed, 2 the
// command line or the input WAV is not usable.
constexpr int kUsage = 2;

struct Settings
{
    QString stMode;
    int iTones = 0;
    int iBandwidth = 0;
    double dCentre = 0.0;
};

// MODE TONES BW CENTRE from argv[1..4]; prints the reason on failure.
inline bool parseSettings(char **argv, Settings &s)
{
    bool bTones = false, bBw = false, bCentre = false;
    s.stMode = QString::fromLocal8Bit(argv[1]);
    s.iTones = QString::fromLocal8Bit(argv[2]).toInt(&bTones);
    s.iBandwidth = QString::fromLocal8Bit(argv[3]).toInt(&bBw);
    s.dCentre = QString::fromLocal8Bit(argv[4]).toDouble(&bCentre);
    if (!bTones || !bBw || !bCentre || s.iTones <= 0 || s.iBandwidth <= 0 || !(s.dCentre > 0.0)) {
        std::fprintf(stderr, "TONES, BW and CENTRE must be positive numbers\n");
        return false;
    }
    return true;
}

// The plug-in library: a path as given, or MODE.so in the build's plug-in
// folder beside this tool's folder.
inline QString libraryPath(const QString &stMode)
{
    if (stMode.contains(QLatin1Char('/')))
        return stMode;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/") + stMode + QStringLiteral(".so");
}

class Plugin
{
public:
    explicit Plugin(const QString &stPath) : m_lib(stPath) {}
    ~Plugin()
    {
        if (m_pMode && m_del)
            m_del(m_pMode);
    }
    // Loads the library and makes a mode set to s at rate; null on failure.
    CKovMode *load(const Settings &s, double dRate)
    {
        if (!m_lib.load()) {
            std::fprintf(stderr, "%s\n", qPrintable(m_lib.errorString()));
            return nullptr;
        }
        const auto init = reinterpret_cast<KovModeInitFunc>(m_lib.resolve(KOVA_MODE_INIT_SYMBOL));
        m_del = reinterpret_cast<KovModeDeleteFunc>(m_lib.resolve(KOVA_MODE_DELETE_SYMBOL));
        if (!init || !m_del) {
            std::fprintf(stderr, "%s: no Init/Delete\n", qPrintable(m_lib.fileName()));
            return nullptr;
        }
        m_pMode = init(0, &m_host, "");
        if (!m_pMode)
            return nullptr;
        m_pMode->setRxSampleRate(dRate);
        m_pMode->setTxSampleRate(dRate);
        m_pMode->setParameter(QString::number(s.iTones), KovModeParam::Tones);
        m_pMode->setParameter(QString::number(s.iBandwidth), KovModeParam::Bandwidth);
        // Both centres (command 70: receive and, unlocked, transmit).
        m_pMode->onCommand(70, quint64(s.dCentre + 0.5), 0, 0);
        const QString stWanted = QStringLiteral("%1/%2").arg(s.iTones).arg(s.iBandwidth);
        if (m_pMode->description() != stWanted) {
            std::fprintf(stderr, "%s does not take %s (it runs %s)\n", qPrintable(s.stMode), qPrintable(stWanted),
                         qPrintable(m_pMode->description()));
            return nullptr;
        }
        return m_pMode;
    }

private:
    QLibrary m_lib;
    QObject m_host;
    KovModeDeleteFunc m_del = nullptr;
    CKovMode *m_pMode = nullptr;
};

inline double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

inline int writeWav(const char *pszPath, int iRate, const std::vector<short> &audio)
{
    WAVFile f;
    f.setFormatTag(WAVFile::PcmInteger);
    f.setChannels(1);
    f.setSampleRate(uint32_t(iRate));
    f.setBytesPerSample(2);
    f.open(QString::fromLocal8Bit(pszPath), WAVFile::Write);
    if (!f.isOpen()) {
        std::fprintf(stderr, "%s: cannot write\n", pszPath);
        return 1;
    }
    // The header's 44 bytes first; close() writes it again with the counts.
    f.writeHeader();
    std::vector<float> samples(audio.size());
    for (size_t i = 0; i < audio.size(); ++i)
        samples[i] = float(audio[i]) / 32768.0f;
    const int iBytes = f.writeFloat(samples.data(), int(samples.size()));
    f.close();
    return iBytes == int(samples.size() * 2) ? 0 : 1;
}

// Reads a mono 16-bit PCM WAV whole; anything else, or a data chunk that
// claims more bytes than the file holds, is refused with the reason.
inline bool readWav(const char *pszPath, std::vector<short> &audio, int &iRate)
{
    const QString stPath = QString::fromLocal8Bit(pszPath);
    WAVFile f;
    if (f.open(stPath, WAVFile::Read) != WAVFile::Ok) {
        std::fprintf(stderr, "%s: not a readable WAV file\n", pszPath);
        return false;
    }
    if (f.formatTag() != WAVFile::PcmInteger || f.bytesPerSample() != 2 || f.channels() != 1) {
        std::fprintf(stderr, "%s: %u channel(s), %u-bit samples, format tag %u; mono 16-bit PCM (tag 1) needed\n",
                     pszPath, f.channels(), 8 * f.bytesPerSample(), f.formatTag());
        return false;
    }
    // The data chunk's own length, just before its first sample.
    QFile raw(stPath);
    unsigned char size[4] = {};
    if (f.dataOffset() < 8 || !raw.open(QIODevice::ReadOnly) || !raw.seek(qint64(f.dataOffset()) - 4)
        || raw.read(reinterpret_cast<char *>(size), 4) != 4) {
        std::fprintf(stderr, "%s: no data chunk\n", pszPath);
        return false;
    }
    const qint64 iDeclared = qint64(size[0]) | qint64(size[1]) << 8 | qint64(size[2]) << 16 | qint64(size[3]) << 24;
    const qint64 iHeld = raw.size() - qint64(f.dataOffset());
    if (iDeclared > iHeld) {
        std::fprintf(stderr, "%s: cut short: %lld of %lld data bytes\n", pszPath, static_cast<long long>(iHeld),
                     static_cast<long long>(iDeclared));
        return false;
    }
    iRate = int(f.sampleRate());
    const int n = int(f.frames());
    std::vector<float> samples(static_cast<size_t>(n));
    if (n > 0 && f.readFloat(samples.data(), n) != n) {
        std::fprintf(stderr, "%s: cut short\n", pszPath);
        return false;
    }
    audio.resize(size_t(n));
    for (size_t i = 0; i < audio.size(); ++i) {
        const float v = samples[i] * 32768.0f;
        audio[i] = short(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : v);
    }
    return iRate > 0;
}

// The tool runs the mode's widgets without a screen, and without the
// modem's debug lines.
inline void headless()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false"));
}

} // namespace mtfsktool

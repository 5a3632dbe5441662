/*
 * Drives a JT65 plug-in library from the host side and prepares the audio for it, either from WAV
 * files or as seeded noise with a transmit signal mixed in. The calls have an order: load() fills
 * the function pointers, start() creates the mode and connects its panel, feed() then passes
 * sample blocks while stepping a frozen clock, and stop() deletes the mode. Panel signals end up
 * as text in m_notices, and decodes are read back from the panel's table. Clock, ticks and samples
 * share one time line of 11025 samples a second.
 */
#include "tests/jt65/oldhost/oldhost.h"

#include "plugins/jt65/jt65oldmode.h"
#include "plugins/jt65/jt65tx.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTableWidget>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace oldhost {

namespace {

constexpr int kRate = 11025;

// Takes a byte pointer, so the field needs no alignment; the caller must have checked that the
// bytes exist.
quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(p));
}

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(p));
}

} // namespace

// Loads the whole file and walks its chunks until "data" is found. `error` must not be null,
// `samples` changes only on success, and `rate` may be overwritten even when the result is false.
bool readWav(const QString &path, std::vector<short> &samples, int &rate, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open");
        return false;
    }
    const QByteArray all = f.readAll();
    if (all.size() < 12 || std::memcmp(all.constData(), "RIFF", 4) != 0
        || std::memcmp(all.constData() + 8, "WAVE", 4) != 0) {
        *error = QStringLiteral("not RIFF/WAVE");
        return false;
    }
    int channels = 0, bits = 0;
    rate = 0;
    bool haveFormat = false;
    qint64 pos = 12;
    while (pos + 8 <= all.size()) {
        const char *chunk = all.constData() + pos;
        // Widened to 64 bits so that adding a 32-bit chunk size to the position cannot overflow in
        // the check below.
        const qint64 size = le32(chunk + 4);
        const qint64 body = pos + 8;
        if (body + size > all.size()) {
            *error = QStringLiteral("truncated chunk");
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // Offsets count from the chunk header, so +8 is the first body byte. The test for 16
            // body bytes covers the last field read, at +22 and +23.
            haveFormat = le16(chunk + 8) == 1;
            channels = le16(chunk + 10);
            rate = int(le32(chunk + 12));
            bits = le16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format must come before the data: a "data" chunk met first is refused, even if a
            // "fmt " chunk follows it.
            if (!haveFormat || channels != 1 || bits != 16) {
                *error = QStringLiteral("not 16-bit mono PCM");
                return false;
            }
            // An odd trailing byte is dropped by the division.
            samples.resize(size_t(size / 2));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = short(le16(all.constData() + body + qint64(2 * i)));
            return true;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a chunk at 12
        // with size 5 has its body at 20 and the next chunk at 26.
        pos = body + size + (size & 1);
    }
    *error = QStringLiteral("no data chunk");
    return false;
}

bool writeWav(const QString &path, const std::vector<short> &samples, int rate)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    auto put32 = [&f](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        f.write(reinterpret_cast<const char *>(&le), 4);
    };
    auto put16 = [&f](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        f.write(reinterpret_cast<const char *>(&le), 2);
    };
    const quint32 bytes = quint32(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. Two-byte samples keep the data length even, so no pad byte is
    // needed.
    put32(36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(quint32(rate));
    put32(quint32(rate * 2));
    put16(2);
    put16(16);
    f.write("data", 4);
    put32(bytes);
    for (short s : samples)
        put16(quint16(s));
    return f.error() == QFile::NoError;
}

// The noise is Gaussian with a standard deviation of 3300, made from pairs of uniform numbers. The
// transmitter's waveform must fit in the 59 seconds after its start, because the mixing loop does
// not check the index.
std::vector<short> noisyPeriod(const QString &message, double hz, quint32 seed)
{
    jt65::CJT65Tx tx;
    tx.setTxFrequency(hz);
    tx.slotGenOutputBuffer(message);
    QRandomGenerator rng(seed);
    std::vector<short> period(size_t(60 * kRate));
    for (short &v : period) {
        // generateDouble() can return 0 but not 1, so u1 stays above 0 and the logarithm is
        // finite.
        const double u1 = 1.0 - rng.generateDouble(), u2 = rng.generateDouble();
        v = short(std::lround(3300.0 * std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * M_PI * u2)));
    }
    // Dividing by 32 brings a peak of 32765 down to 1023. The noise cannot pass about 28300, since
    // u1 is at least 2 to the power -53, so the sum fits a short.
    for (size_t i = 0; i < tx.samples().size(); ++i)
        period[size_t(kRate) + i] = short(period[size_t(kRate) + i] + tx.samples()[i] / 32);
    return period;
}

COldHost::COldHost(QWidget *parent) : QMainWindow(parent)
{
    setCentralWidget(new QWidget(this));
    statusBar()->show();
    resize(1300, 600);
}

COldHost::~COldHost()
{
    // The mode is deleted here, while the window's child widgets and members still exist.
    stop();
}

bool COldHost::load(const QString &path, QString *error)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        *error = m_library.errorString();
        return false;
    }
    // Pairs each export name with the member that receives its address. GetMacros is looked up by
    // its mangled C++ name, the others by plain names.
    struct
    {
        const char *name;
        QFunctionPointer *target;
    } exports[] = {
        {"Init", reinterpret_cast<QFunctionPointer *>(&m_init)},
        {"Delete", reinterpret_cast<QFunctionPointer *>(&m_delete)},
        {"AddRxSamples", reinterpret_cast<QFunctionPointer *>(&m_addRxSamples)},
        {"FillSoundBuffer", reinterpret_cast<QFunctionPointer *>(&m_fillSoundBuffer)},
        {"ModeCommand", reinterpret_cast<QFunctionPointer *>(&m_modeCommand)},
        {"SetPtt", reinterpret_cast<QFunctionPointer *>(&m_setPtt)},
        {"SetSampleRate", reinterpret_cast<QFunctionPointer *>(&m_setSampleRate)},
        {"_Z9GetMacrosv", reinterpret_cast<QFunctionPointer *>(&m_getMacros)},
    };
    // Stops at the first missing name, leaving the pointers resolved before it set.
    for (const auto &e : exports) {
        *e.target = m_library.resolve(e.name);
        if (!*e.target) {
            *error = QStringLiteral("missing export %1").arg(QLatin1String(e.name));
            return false;
        }
    }
    return true;
}

// Needs a successful load() first, as m_init is called unchecked. A mode without a panel still
// counts as started, but then no panel signal is recorded.
bool COldHost::start()
{
    m_pMode = m_init(0, this);
    if (!m_pMode)
        return false;
    QObject *p = panel();
    if (p) {
        // These connections match signatures as text at run time, so the type must be spelled as
        // the plug-in's own signal spells it. Signals sent during Init come too early to be noted.
        connect(p, SIGNAL(signalJTStartAudioOut(CKovMode *)), this, SLOT(slotStartAudio(CKovMode *)));
        connect(p, SIGNAL(signalJTStopAudioOut(CKovMode *)), this, SLOT(slotStopAudio(CKovMode *)));
        connect(p, SIGNAL(signalJTwaitingData(QString, QString, QString)), this,
                SLOT(slotWaiting(QString, QString, QString)));
    }
    return true;
}

void COldHost::stop()
{
    if (m_pMode && m_delete)
        m_delete(m_pMode);
    // Clearing the pointer makes a second stop() do nothing, which the destructor relies on after
    // an explicit stop.
    m_pMode = nullptr;
}

QWidget *COldHost::panel() const
{
    // Looked up by object name on each call, so no pointer to a deleted panel is kept; null when
    // there is none.
    return findChild<QWidget *>(QStringLiteral("CJTWidget"));
}

QTableWidget *COldHost::decodeTable() const
{
    QWidget *p = panel();
    return p ? p->findChild<QTableWidget *>() : nullptr;
}

QStringList COldHost::decodeRows() const
{
    QStringList rows;
    const QTableWidget *t = decodeTable();
    for (int r = 0; t && r < t->rowCount(); ++r) {
        QStringList cells;
        // A cell without an item becomes an empty string, so each row keeps the same number of
        // fields.
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void COldHost::setClock(const QDateTime &at)
{
    // Called by name, so no plug-in symbol has to be linked. The direct connection runs it before
    // this returns, and the next call into the plug-in sees the new time.
    QMetaObject::invokeMethod(m_pMode, "setFrozenClock", Qt::DirectConnection, Q_ARG(QDateTime, at));
}

void COldHost::tickAt(const QDateTime &at)
{
    // The clock is set first because the tick has to see this time.
    setClock(at);
    if (QObject *p = panel())
        QMetaObject::invokeMethod(p, "slotTickTimer", Qt::DirectConnection);
    m_lastTick = at;
}

// `block` must be positive, or the loop never advances. There is at most one tick per block, so
// blocks longer than a second skip ticks.
void COldHost::feed(const std::vector<short> &samples, const QDateTime &at, int block)
{
    for (size_t pos = 0; pos < samples.size(); pos += size_t(block)) {
        // Time of the block's first sample: with blocks of 4096 the offsets are 0, 371, 743 and
        // 1114 ms, so from a whole second the next tick falls at 1114 ms.
        const QDateTime t = at.addMSecs(qint64(pos) * 1000 / kRate);
        if (!m_lastTick.isValid() || t.toSecsSinceEpoch() != m_lastTick.toSecsSinceEpoch())
            tickAt(QDateTime::fromSecsSinceEpoch(t.toSecsSinceEpoch(), Qt::UTC).addMSecs(t.time().msec()));
        setClock(t);
        const int n = int(qMin(size_t(block), samples.size() - pos));
        m_addRxSamples(m_pMode, samples.data() + pos, n);
    }
}

bool COldHost::feedWav(const QString &path, const QDateTime &at, int block, QString *error)
{
    std::vector<short> samples;
    int rate = 0;
    if (!readWav(path, samples, rate, error))
        return false;
    // feed() derives its times from kRate, so another rate would make the clock drift from the
    // audio.
    if (rate != kRate) {
        *error = QStringLiteral("sample rate %1, the plug-in takes %2 only").arg(rate).arg(kRate);
        return false;
    }
    feed(samples, at, block);
    return true;
}

std::vector<short> COldHost::pullAudio(int block, std::vector<int> *blocks)
{
    // The loudest sample of the transmitter is 32765, so 32767 marks the
    // part of a block that it left untouched.
    constexpr short kUntouched = 32767;
    std::vector<short> out;
    std::vector<short> buf(static_cast<size_t>(block));
    for (;;) {
        std::fill(buf.begin(), buf.end(), kUntouched);
        // An answer of 0 ends the pull, and whatever that last call wrote is discarded.
        if (m_fillSoundBuffer(m_pMode, buf.data(), block) == 0)
            break;
        int n = 0;
        // Counts the written part up to the first marker. A block accepted but left untouched is
        // recorded with size 0.
        while (n < block && buf[size_t(n)] != kUntouched)
            ++n;
        if (blocks)
            blocks->push_back(n);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

void COldHost::slotJTSetLogData(CKovMode *, QString data, qint32 dataType)
{
    m_notices << QStringLiteral("log %1 %2").arg(dataType).arg(data);
}

void COldHost::slotStartAudio(CKovMode *)
{
    m_notices << QStringLiteral("start");
}

void COldHost::slotStopAudio(CKovMode *)
{
    m_notices << QStringLiteral("stop");
}

void COldHost::slotWaiting(QString myCall, QString call, QString grid)
{
    // The notice puts the other call first, although the signal delivers myCall first. The three
    // texts are filled in one pass, so a percent sign in one of them is not expanded again.
    m_notices << QStringLiteral("waiting %1 %2 %3").arg(call, myCall, grid);
}

} // namespace oldhost

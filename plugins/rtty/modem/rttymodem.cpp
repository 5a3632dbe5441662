/*
 * Connects 16-bit audio to the RTTY receiver and transmitter. processRx feeds scaled samples to
 * the receiver, marks squelch crossings in its text and collects that text; fillTx draws
 * characters from a callback, encodes them and passes the samples through a byte FIFO that evens
 * out character and block lengths. Both first copy the public settings into their block and
 * rebuild it only if a relevant one has changed.
 */
#include "plugins/rtty/modem/rttymodem.h"

#include "plugins/rtty/modem/rttylog.h"

#include <cmath>
#include <vector>

RTTY_Modem::RTTY_Modem()
{
    m_pTransmitter = new RTTY_Transmitter;
    m_pFifo = new FIFO;
    m_pFifo->m_nCapacity = kFifoBytes;
    // The FIFO has to exist before applyTxParameters, which clears its storage.
    m_pFifo->Allocate();
    m_pReceiver = new RTTY_Receiver;
    m_pHistory = new ComplexDoubleBufferVariativeDelay;
    m_pHistory->m_nLength = kHistoryLength;
    m_pHistory->Update();
    // Forced, so both blocks are set up even if their defaults already match the settings.
    applyRxParameters(true);
    applyTxParameters(true);
}

RTTY_Modem::~RTTY_Modem()
{
    delete m_pTransmitter;
    delete m_pFifo;
    delete m_pReceiver;
    delete m_pHistory;
}

namespace {

// Copies a parameter when it moved by more than its tolerance and remembers
// that something changed, so the block is rebuilt only when needed.
struct ParameterCopy
{
    bool changed = false;
    void copy(double &dst, double src, double tolerance)
    {
        // Compares with the value in use, so small moves add up: with a tolerance of 0.5, a change
        // from 45.45 to 45.9 is ignored, but a later 46.0 is copied.
        if (std::fabs(dst - src) > tolerance) {
            dst = src;
            changed = true;
        }
    }
    void copyInt(int32_t &dst, int32_t src)
    {
        if (dst != src) {
            dst = src;
            changed = true;
        }
    }
};

} // namespace

void RTTY_Modem::setCharacterSource(CharacterSource source, void *user)
{
    m_pSource = source;
    m_pSourceUser = user;
}

void RTTY_Modem::applyRxParameters(bool force)
{
    RTTY_Receiver *r = m_pReceiver;
    if (!r)
        return;
    ParameterCopy p;
    p.copy(r->m_dSampleRate, m_Rx.dSampleRate, 0.5);
    p.copy(r->m_dCarrier, m_Rx.dCarrier, 0.5);
    p.copy(r->m_dBaudRate, m_Rx.dBaudRate, 0.5);
    p.copy(r->m_dShift, m_Rx.dShift, 0.5);
    p.copy(r->m_dStopBits, m_Rx.dStopBits, 0.1);
    p.copy(r->m_dFilterWidth, m_Rx.dFilterWidth, 0.1);
    p.copyInt(r->m_nCodeType, m_Rx.nCodeType);
    p.copyInt(r->m_nParity, m_Rx.nParity);
    p.copyInt(r->m_nDemodulator, m_Rx.nDemodulator);
    p.copyInt(r->m_nFilterType, m_Rx.nFilterType);
    // These settings are copied on each call without marking a change, so they alone do not cause
    // an Update.
    r->m_bReverse = m_Rx.bReverse;
    r->m_nParityAction = m_Rx.nParityAction;
    r->m_bUnshiftOnSpace = m_Rx.bUnshiftOnSpace;
    r->m_Codec.m_bUnshiftOnSpace = m_Rx.bUnshiftOnSpace;
    if (p.changed || force) {
        qCDebug(lcRtty) << "receiver set-up: rate" << r->m_dSampleRate << "baud" << r->m_dBaudRate << "shift"
                        << r->m_dShift;
        r->Update();
    }
}

void RTTY_Modem::applyTxParameters(bool force)
{
    RTTY_Transmitter *t = m_pTransmitter;
    if (!t)
        return;
    ParameterCopy p;
    p.copy(t->m_dSampleRate, m_Tx.dSampleRate, 5.0);
    p.copy(t->m_dCarrier, m_Tx.dCarrier, 5.0);
    p.copy(t->m_dBaudRate, m_Tx.dBaudRate, 1.0);
    p.copy(t->m_dShift, m_Tx.dShift, 1.0);
    p.copy(t->m_dStopBits, m_Tx.dStopBits, 0.1);
    p.copyInt(t->m_nCodeType, m_Tx.nCodeType);
    p.copyInt(t->m_nParity, m_Tx.nParity);
    if (t->m_bUnshiftOnSpace != m_Tx.bUnshiftOnSpace) {
        t->m_bUnshiftOnSpace = m_Tx.bUnshiftOnSpace;
        p.changed = true;
    }
    t->m_fAmplitude = m_Tx.fAmplitude;
    t->m_bReverse = m_Tx.bReverse;
    if (p.changed || force) {
        t->Update();
        // Zeroes the bytes but keeps the fill, so samples queued under the old settings turn into
        // silence of the same length.
        if (m_pFifo)
            m_pFifo->ClearStorage();
    }
}

int RTTY_Modem::processRx(const int16_t *samples, int count)
{
    m_bSignalBegins = false;
    m_bSignalEnds = false;
    if (!samples || count <= 0)
        return count;
    applyRxParameters(false);
    RTTY_Receiver *r = m_pReceiver;
    for (int i = 0; i < count; ++i) {
        const float x = float(samples[i]) / 32768.0f;
        // Running mean of the magnitude, with a time constant of about 1000 samples.
        m_fInputLevel = 0.999f * m_fInputLevel + 0.001f * std::fabs(x);
        if (!r)
            continue;
        r->Process(10.0f * x);
        if (!r->m_bProcessed)
            continue;
        const float T = m_fSquelchDb;
        const float P = m_fPrevSnrDb;
        const float Q = r->m_fSnrDb;
        m_bAboveThreshold = T <= Q;
        // Detects an upward crossing of the threshold T between the previous ratio P and the
        // current Q: T = 6, P = 4, Q = 7 marks a beginning, and a following Q = 5 marks an end. Q
        // equal to T counts as above. The marks go into the receiver's own text so that they keep
        // their place among the decoded characters.
        if (T <= Q && T > P) {
            r->m_Text.append('\x02');
            m_bSignalBegins = true;
        }
        if (T <= P && T > Q) {
            r->m_Text.append('\x03');
            m_bSignalEnds = true;
        }
        m_fPrevSnrDb = Q;
        m_pHistory->Push(r->m_Baseband);
    }
    if (r) {
        // Latin-1 maps each byte to one character, so the control marks survive; the text must be
        // taken before the receiver's buffer is cleared.
        m_OutputText += QString::fromLatin1(r->m_Text);
        r->ClearBuffer();
    }
    return count;
}

// Grows the FIFO and keeps what it holds, oldest first.
void RTTY_Modem::growFifo(int capacity)
{
    std::vector<unsigned char> held(size_t(m_pFifo->m_nFill));
    // Allocate frees the storage and resets the fill, so the content is taken out first. The new
    // capacity must cover it, or Write would keep only the newest part.
    const int n = held.empty() ? 0 : m_pFifo->Read(held.data(), int(held.size()), true);
    m_pFifo->m_nCapacity = capacity;
    m_pFifo->Allocate();
    if (n > 0)
        m_pFifo->Write(held.data(), n);
}

void RTTY_Modem::queueSamples(int samples)
{
    // The FIFO would overwrite its oldest bytes, i.e. samples not yet sent:
    // make room first.
    const int64_t needed = int64_t(m_pFifo->m_nFill) + 2 * int64_t(samples);
    if (needed > m_pFifo->m_nCapacity)
        growFifo(int(std::min<int64_t>(needed, 0x7FFFFFF0)));
    std::vector<unsigned char> bytes(size_t(std::max(samples, 0)) * 2);
    for (int i = 0; i < samples; ++i) {
        // A value of 1.0 becomes 32000, which leaves a little headroom below the 16-bit limit. The
        // low byte goes first, matching an int16_t on a little-endian host, because fillTx reads
        // the bytes straight into its sample buffer.
        const int v = int(m_pTransmitter->m_aSamples[size_t(i)].real() * 32000.0f + 0.5f);
        bytes[size_t(2 * i)] = static_cast<unsigned char>(v & 0xFF);
        bytes[size_t(2 * i + 1)] = static_cast<unsigned char>((v >> 8) & 0xFF);
    }
    if (!bytes.empty())
        m_pFifo->Write(bytes.data(), int(bytes.size()));
}

int RTTY_Modem::fillTx(int16_t *out, int count)
{
    if (!out || count <= 0)
        return count;
    applyTxParameters(false);
    if (!m_pTransmitter || !m_bTxOn) {
        // Switching off re-arms the lead-in, so the next transmission starts with it again.
        m_bLeadInSent = false;
        std::fill(out, out + count, int16_t(0));
        return count;
    }
    const int64_t wanted = 2 * int64_t(count);
    const int n = int(std::min<int64_t>(wanted, 0x7FFFFFF0));
    if (m_pFifo->m_nCapacity < n) {
        m_pFifo->m_nCapacity = n;
        m_pFifo->Allocate();
    }
    if (!m_bLeadInSent) {
        m_bLeadInSent = true;
        queueSamples(m_pTransmitter->EncodeLeadIn());
    }
    // Encodes whole characters until the block is covered; the surplus waits for the next call.
    // For 512 samples, 1024 bytes are needed; a character of 1320 samples queues 2640 and leaves
    // 1616. With no source set, character 0 is encoded.
    while (m_pFifo->m_nFill < n) {
        unsigned char ch = 0;
        unsigned char flag = 0;
        if (m_pSource)
            m_pSource(m_pSourceUser, &ch, &flag);
        const int samples = m_pTransmitter->EncodeCharacter(char(ch));
        queueSamples(samples);
        // Without this exit, a character that yields no samples could keep the loop running
        // forever; the rest of the block is then filled with silence below.
        if (samples == 0)
            break;
    }
    const int got = m_pFifo->Read(reinterpret_cast<unsigned char *>(out), n, true);
    if (got < n)
        std::fill(reinterpret_cast<unsigned char *>(out) + got, reinterpret_cast<unsigned char *>(out) + n,
                  static_cast<unsigned char>(0));
    return count;
}

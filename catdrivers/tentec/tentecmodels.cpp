/*
 * Translates between the host's frequencies and mode codes and the bytes on the wire, using
 * constant tables and free functions that keep no state. A row found by model() supplies
 * modeFrames(), pttFrame() and pollFrame() with their bytes and lengths. In the other direction
 * takeReplies() cuts a receive buffer into frames, and modeFromByte() turns a mode frame's code
 * byte into a host code. Lengths are stored beside the strings because some frames contain zero
 * bytes.
 */
#include "catdrivers/tentec/tentecmodels.h"

#include "catdrivers/framework/catbase.h"

#include <cstring>

const CCatModelTable &tentecModels()
{
    static const CCatModelTable table {
        {"Jupiter 538", 2, "all_tentec.png"}, {"Argo 516", 3, "all_tentec.png"},    {"Orion 565", 4, "all_tentec.png"},
        {"RX350", 5, "all_tentec.png"},       {"Omni VI 588", 6, "all_tentec.png"}, {"Orion II", 7, "all_tentec.png"},
    };
    return table;
}

namespace TenTec {

namespace {

// The polls ask VFO A, VFO B and the mode. The Orion models ask VFO B too:
// without its read-back a VFO B request would never be sent.
constexpr char kPoll[] = "?A\r?B\r?M\r";
constexpr char kPollOrion[] = "?A\r?B\r?RMM\r";

// clang-format off
constexpr SModel kModels[] = {
    // id  column               Orion  PTT on                PTT off              length  poll
    {2, COLUMN_JUPITER_ARGO, false, nullptr,               nullptr,             0, kPoll,      9},  // Jupiter 538
    {3, COLUMN_JUPITER_ARGO, false, "#1\r",                "#0\r",              3, kPoll,      9},  // Argo 516
    {4, COLUMN_ORION,        true,  "*TK\r",               "*TU\r",             4, kPollOrion, 11}, // Orion 565
    {5, COLUMN_RX350,        false, nullptr,               nullptr,             0, kPoll,      9},  // RX350
    {6, COLUMN_OMNI_VI,      false, "*T\x02\x00\r",        "*T\x00\x00\r",      5, kPoll,      9},  // Omni VI 588
    {7, COLUMN_ORION,        true,  "*TK\r",               "*TU\r",             4, kPollOrion, 11}, // Orion II
};

// CAT mode code -> code byte per column (Orion, RX350, Omni VI, Jupiter/Argo).
struct SModeRow
{
    quint32 uCode;
    quint8 uByte[4];
};
// The bytes stand in the order of EModeColumn, which indexes them directly. Several codes can
// share a byte within a column, so this table cannot be inverted for the read-back; kModesIn
// serves that.
constexpr SModeRow kModeBytes[] = {
    {0,  {0x30, 0x31, 0x31, 0x31}}, // USB
    {1,  {0x31, 0x32, 0x32, 0x32}}, // LSB
    {2,  {0x32, 0x33, 0x33, 0x33}}, // CW
    {11, {0x33, 0x31, 0x35, 0x31}}, // CWR
    {3,  {0x34, 0x30, 0x30, 0x30}}, // AM
    {4,  {0x35, 0x34, 0x34, 0x34}}, // FM
    {9,  {0x36, 0x31, 0x36, 0x31}}, // FSK
    {25, {0x30, 0x38, 0x31, 0x31}},
    {26, {0x30, 0x35, 0x31, 0x31}},
    {27, {0x30, 0x36, 0x31, 0x31}},
    {28, {0x30, 0x37, 0x31, 0x31}},
};
// Every other code.
constexpr quint8 kModeByteOther[4] = {0x30, 0x31, 0x31, 0x31};

// Read-back code byte -> CAT mode code (Orion reply, reply of the others).
struct SModeIn
{
    quint8 uByte;
    quint32 uOrion;
    quint32 uOthers;
};
// One byte can mean different modes: 0x33 reads as 11 (CWR) in Orion frames and as 2 (CW) in the
// others.
constexpr SModeIn kModesIn[] = {
    {0x30, 0, 3}, {0x31, 1, 0}, {0x32, 2, 1}, {0x33, 11, 2}, {0x34, 3, 4}, {0x35, 4, 11}, {0x36, 9, 9},
};
// clang-format on

// A reply frame: its leading bytes and its whole length.
struct SReplyForm
{
    const char *pszLead;
    int iLength;
    SReply::EKind eKind;
};
// takeReplies() loops over exactly three entries, so this table and the next must both keep that
// size.
constexpr SReplyForm kRepliesOrion[] = {
    {"RMM", 5, SReply::MODE}, {"A", 6, SReply::FREQUENCY_A}, {"B", 6, SReply::FREQUENCY_B}};
constexpr SReplyForm kRepliesOthers[] = {
    {"M", 4, SReply::MODE}, {"A", 6, SReply::FREQUENCY_A}, {"B", 6, SReply::FREQUENCY_B}};

constexpr char kCr = '\r';

} // namespace

const SModel *model(int iModelId)
{
    for (const SModel &m : kModels) {
        if (m.iModelId == iModelId)
            return &m;
    }
    return nullptr;
}

quint8 modeByte(const SModel &m, quint32 uCode)
{
    for (const SModeRow &row : kModeBytes) {
        if (row.uCode == uCode)
            return row.uByte[m.eColumn];
    }
    // A code without a row goes out as 0x30 in the Orion column and 0x31 in the others, the byte
    // of USB.
    return kModeByteOther[m.eColumn];
}

int modeFromByte(bool bOrionFrames, quint8 uByte)
{
    for (const SModeIn &row : kModesIn) {
        if (row.uByte == uByte)
            return int(bOrionFrames ? row.uOrion : row.uOthers);
    }
    return -1;
}

QByteArray frequencyFrame(bool bVfoB, quint32 uHz)
{
    // The explicit length keeps the zero bytes, at which a plain literal would end. For VFO A,
    // 14,074,000 Hz is 0x00D6C090 and gives 2A 41 00 D6 C0 90 0D.
    QByteArray ba("*A\0\0\0\0\r", 7);
    ba[1] = bVfoB ? 'B' : 'A';
    for (int i = 0; i < 4; ++i)
        ba[2 + i] = char((uHz >> (24 - 8 * i)) & 0xFF);
    return ba;
}

QList<QByteArray> modeFrames(const SModel &m, quint32 uCode)
{
    // CW (code 2) becomes "*RMM2" and "*RSM2" on an Orion and "*M33" on a Jupiter, each ended by
    // CR.
    const char c = char(modeByte(m, uCode));
    if (m.bOrionFrames)
        return {QByteArray("*RMM") + c + kCr, QByteArray("*RSM") + c + kCr};
    return {QByteArray("*M") + c + c + kCr};
}

QByteArray pttFrame(const SModel &m, bool bOn)
{
    const char *psz = bOn ? m.pszPttOn : m.pszPttOff;
    return psz ? QByteArray(psz, m.iPttLength) : QByteArray();
}

QByteArray pollFrame(const SModel &m)
{
    return QByteArray(m.pszPoll, m.iPollLength);
}

void takeReplies(QByteArray &baBuffer, bool bOrionFrames, const std::function<void(const SReply &)> &fnReply)
{
    const SReplyForm *pForms = bOrionFrames ? kRepliesOrion : kRepliesOthers;
    while (!baBuffer.isEmpty()) {
        bool bArriving = false;
        bool bTaken = false;
        for (int i = 0; i < 3 && !bTaken; ++i) {
            const SReplyForm &form = pForms[i];
            const int iLead = int(std::strlen(form.pszLead));
            // Compares no more than has arrived, so a buffer holding just "RM" still counts as the
            // start of an "RMM" frame.
            if (std::memcmp(baBuffer.constData(), form.pszLead, size_t(qMin(iLead, baBuffer.size()))) != 0)
                continue;
            if (baBuffer.size() < form.iLength) {
                bArriving = true;
                continue;
            }
            // The end is checked by length, not found by searching for CR, since a raw frequency
            // byte may itself be 0x0D.
            if (baBuffer.at(form.iLength - 1) != kCr)
                continue;
            SReply reply {form.eKind, 0, 0};
            const QByteArray baFrame = baBuffer.left(form.iLength);
            baBuffer.remove(0, form.iLength);
            if (form.eKind == SReply::MODE)
                reply.uCodeByte = quint8(baFrame.at(iLead));
            else
                reply.uHz = CatBcd::fourBytesBigEndian(quint8(baFrame.at(1)), quint8(baFrame.at(2)),
                                                       quint8(baFrame.at(3)), quint8(baFrame.at(4)));
            fnReply(reply);
            bTaken = true;
        }
        if (bTaken)
            continue;
        if (bArriving)
            return;
        // Dropping one byte and retrying finds the next frame start: "xM11" plus CR loses the x,
        // then yields a mode reply with code byte 0x31.
        baBuffer.remove(0, 1);
    }
}

} // namespace TenTec

/*
 * Holds the driver's per-model data as constant tables, with the small functions that read them. A
 * model id picks a row through profile(), and that row points to the status record layout, the
 * mode byte map and the mode names that belong to the model. Outgoing modes go from a mode code,
 * after the optional swapCw(), through modeByte() for binary models or modeChar() for text models.
 * Incoming modes return through modeFromRecord(), steered by the layout's map, or through
 * modeFromChar(). The functions keep no changing state, so they can be called in any order.
 */
#include "catdrivers/yaesu/yaesumodels.h"

#include <iterator>

const CCatModelTable &yaesuModels()
{
    // Built on the first call and then shared, so callers may hold the reference. The ids must
    // agree with kProfiles below: they jump from 24 to 30, and 39 stands twice because the
    // FTdx-101MP and FTdx-101D differ in name and picture but share one profile.
    static const CCatModelTable table {
        {"use PTT only", 0, "yaesu_dlg.png"},      {"FT-990", 1, "ft_990_dlg.png"},
        {"FT-1000", 2, "ft_1000_dlg.png"},         {"FT-1000mp", 3, "ft_1000m_dlg.png"},
        {"FT-900", 4, "ft_900_dlg.png"},           {"FT-847", 5, "ft_847_dlg.png"},
        {"FT-890", 6, "ft_890_dlg.png"},           {"FT-920", 7, "ft_920_dlg.png"},
        {"FT-817", 8, "ft_817_dlg.png"},           {"FT-100", 9, "ft_100_dlg.png"},
        {"FT-840", 10, "ft_840_dlg.png"},          {"FT-1000m", 11, "ft_1000m_dlg.png"},
        {"FT-1000mp(2)", 12, "ft_1000m_dlg.png"},  {"FT-1000mp(3)", 13, "ft_1000m_dlg.png"},
        {"FT-897", 14, "ft_897_dlg.png"},          {"FT-857", 15, "ft_857_dlg.png"},
        {"FT-757GXII", 16, "ft_757GX_dlg.png"},    {"FT-757GX", 17, "ft_757GX_dlg.png"},
        {"FT-1000mp 2ch", 18, "ft_1000m_dlg.png"}, {"FT-980", 19, "ft_980_dlg.png"},
        {"FT-747GX", 20, "ft_747GX_dlg.png"},      {"FT-767GX", 21, "ft_767GX_dlg.png"},
        {"FT-736R", 22, "ft_736R_dlg.png"},        {"FT-1011", 23, "ft_1011_dlg.png"},
        {"FT-600", 24, "ft_600_dlg.png"},          {"FT-9000D", 30, "ft_9000D_dlg.png"},
        {"FT-2000", 31, "ft_2000_dlg.png"},        {"FT-450", 32, "ft_450_dlg.png"},
        {"FT-950", 33, "ft_950_dlg.png"},          {"FT-5000", 34, "ft_5000_dlg.png"},
        {"FT-991", 35, "ft_991_dlg.png"},          {"FT-1200(DX)", 36, "ft_1200_DX_dlg.png"},
        {"FT-3000(DX)", 37, "ft_3000_DX_dlg.png"}, {"FT-891", 38, "yaesu_dlg.png"},
        {"FTdx-101MP", 39, "ftdx_101mp_dlg.png"},  {"FTdx-101D", 39, "ftdx_101d_dlg.png"},
        {"FTdx-10", 40, "ftdx_10_dlg.png"},
    };
    return table;
}

namespace YaesuCat {

namespace {

// CAT mode codes by name, for the tables below.
enum : quint32 {
    USB = 0,
    LSB = 1,
    CW = 2,
    AM = 3,
    FM = 4,
    PKT = 5,
    PKTR = 6,
    RTTY = 7,
    RTTYR = 8,
    FSK = 9,
    FSKR = 10,
    CWR = 11,
    CWN = 12,
    CWW = 13,
    C14 = 14,
    CWNR = 15,
    AMN = 16,
    AMW = 17,
    FMN = 18,
    FMW = 19,
    // Codes 20 and 21 are sent as USB and 22 and 23 as LSB. The text table has rows for all four;
    // the kBytesMp table lists only 22 and 23 and lets 20 and 21 reach the USB byte through its
    // default.
    C20 = 20,
    C21 = 21,
    C22 = 22,
    C23 = 23,
    PKTFM = 24,
    DIG = 25,
    NONE = 30,
};

// The count comes from the array's type, so a list can grow without a second place to edit. The
// result only points at the array, which must therefore outlive it, as the namespace-scope arrays
// below do.
template <size_t N> constexpr SModeNames names(const quint32 (&a)[N])
{
    return {a, int(N)};
}
// The default is the byte sent for a code that has no row, so a map always yields some byte and
// has no way to report an unknown code.
template <size_t N> constexpr SByteMap bytes(const SCodeByte (&a)[N], quint8 uDefault)
{
    return {a, int(N), uDefault};
}

// Mode names inserted at set-up, per model group.
constexpr quint32 kNames12[] = {USB, LSB, CW, AM, FM, PKT, FSK, FSKR, CWN, AMN, PKTFM};
constexpr quint32 kNamesMp[] = {USB, LSB, CW, CWR, AM, AMN, FM, FMW, FSK, FSKR, PKT, PKTFM};
// The digits in these array names do not tell which models use them: this list serves ids 4, 6 and
// 10, and kNames11 serves 11 and 23. Look at kProfiles before changing one.
constexpr quint32 kNames4[] = {USB, LSB, CW, CWN, AM, AMN, FM};
constexpr quint32 kNames5[] = {USB, LSB, CW, CWR, CWN, CWNR, AM, AMN, FM, FMN};
constexpr quint32 kNames7[] = {USB, LSB, CW, CWR, AM, FM, FMN, RTTY, RTTYR, PKTFM};
constexpr quint32 kNames8[] = {USB, LSB, CW, CWR, AM, FM, FMW, DIG, PKT};
constexpr quint32 kNames9[] = {USB, LSB, CW, CWR, AM, FM, FMW, DIG};
constexpr quint32 kNames11[] = {USB, LSB, CW, CWN, AM, AMN, FM, FSK, FSKR, PKT, PKTFM};
constexpr quint32 kNames14[] = {USB, LSB, CW, CWR, AM, FM, FMW, DIG, PKTFM};
constexpr quint32 kNames16[] = {USB, LSB, CW, CWN, AM, FM};
constexpr quint32 kNames19[] = {USB, LSB, CW, CWW, AM, AMW, FSK, FM};
constexpr quint32 kNames20[] = {USB, LSB, CW, CWN, AM, AMN, FM, FMN};
constexpr quint32 kNames21[] = {USB, LSB, CW, AM, FM, FSK};
constexpr quint32 kNames22[] = {USB, LSB, CW, CWN, FM, FMN};
constexpr quint32 kNames24[] = {USB, LSB, CW, CWN, AM, PKT, PKTR};
// Shared by the text models, id 0 and the default profile, so a change here reaches all of them.
constexpr quint32 kNamesAll[] = {USB, LSB, CW, CWR, CWN, AM, AMN, FM, FSK, FSKR, PKT, PKTFM};

constexpr SModeNames kN12 = names(kNames12), kNMp = names(kNamesMp), kN4 = names(kNames4), kN5 = names(kNames5),
                     kN7 = names(kNames7), kN8 = names(kNames8), kN9 = names(kNames9), kN11 = names(kNames11),
                     kN14 = names(kNames14), kN16 = names(kNames16), kN19 = names(kNames19), kN20 = names(kNames20),
                     kN21 = names(kNames21), kN22 = names(kNames22), kN24 = names(kNames24), kNAll = names(kNamesAll);

// Mode code to the radio's mode byte; every other code takes the default.
constexpr SCodeByte kBytes990[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02},   {CWN, 0x03}, {AM, 0x04},   {AMN, 0x05},
                                   {FM, 0x06},  {FSK, 0x08}, {FSKR, 0x09}, {PKT, 0x0A}, {PKTFM, 0x0B}};
// The rows are a macro because the two tables differ in one byte only, the one for FMW. Several
// codes share a byte: CW, CWN and CWW all send 0x02, so the finer distinction is lost on the way
// to the radio.
#define KOVA_YAESU_MP_BYTES(fmw)                                                                                       \
    {LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {CWN, 0x02}, {CWW, 0x02}, {CWR, 0x03}, {CWNR, 0x03}, {C14, 0x03},            \
        {AM, 0x04}, {AMW, 0x04}, {AMN, 0x05}, {DIG, 0x05}, {FM, 0x06}, {FMN, 0x06}, {FMW, fmw}, {FSK, 0x08},           \
        {FSKR, 0x09}, {PKT, 0x0A}, {PKTFM, 0x0B}, {C22, 0x00},                                                         \
    {                                                                                                                  \
        C23, 0x00                                                                                                      \
    }
constexpr SCodeByte kBytesMp[] = {KOVA_YAESU_MP_BYTES(0x07)};
// For id 18 only: FMW goes out as 0x06, the same byte as FM, where kBytesMp sends 0x07.
constexpr SCodeByte kBytesMp2ch[] = {KOVA_YAESU_MP_BYTES(0x06)};
#undef KOVA_YAESU_MP_BYTES
constexpr SCodeByte kBytes900[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {CWN, 0x03},
                                   {AM, 0x04},  {AMN, 0x05}, {FM, 0x06}};
// The narrow codes are the plain byte with bit 7 set: CW 0x02 becomes CWN 0x82 and FM 0x08 becomes
// FMN 0x88. kMapR10 reads the same bytes back, so the two tables must change together.
constexpr SCodeByte kBytes847[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02},  {CWW, 0x02},  {CWR, 0x03}, {C14, 0x03},
                                   {AM, 0x04},  {FM, 0x08},  {CWN, 0x82}, {CWNR, 0x83}, {AMN, 0x84}, {FMN, 0x88}};
// Four data codes share 0x0A, so the byte alone cannot tell them apart when it is read back. For
// ids 14 and 15 modeFromRecord() settles that with iDig.
constexpr SCodeByte kBytes890[] = {{LSB, 0x00}, {USB, 0x01},  {CW, 0x02},    {CWR, 0x03}, {AM, 0x04}, {FM, 0x08},
                                   {PKT, 0x0A}, {PKTR, 0x0A}, {PKTFM, 0x0A}, {DIG, 0x0A}, {FMW, 0x88}};
constexpr SCodeByte kBytes920[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02},   {CWR, 0x03},   {AM, 0x04},
                                   {FM, 0x06},  {FMN, 0x07}, {RTTY, 0x08}, {RTTYR, 0x0A}, {PKTFM, 0x0B}};
constexpr SCodeByte kBytes817[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {CWW, 0x02}, {CWR, 0x03}, {C14, 0x03},
                                   {AM, 0x04},  {FMW, 0x06}, {FM, 0x08}, {DIG, 0x0A}, {PKT, 0x0C}};
constexpr SCodeByte kBytes757[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {CWN, 0x03}, {AM, 0x04}, {FM, 0x05}};
// This map and kBytes767 number their modes from 0x10, which is why their default is 0x11 and not
// 0x01.
constexpr SCodeByte kBytes980[] = {{LSB, 0x10}, {USB, 0x11}, {CWW, 0x12}, {CW, 0x13},
                                   {AMW, 0x14}, {AM, 0x15},  {FSK, 0x16}, {FM, 0x17}};
constexpr SCodeByte kBytes747[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {CWN, 0x03},
                                   {AM, 0x04},  {AMN, 0x05}, {FM, 0x06}, {FMN, 0x07}};
constexpr SCodeByte kBytes767[] = {{LSB, 0x10}, {USB, 0x11}, {CW, 0x12}, {AM, 0x13}, {FM, 0x14}, {FSK, 0x15}};
constexpr SCodeByte kBytes736[] = {{LSB, 0x00}, {USB, 0x01}, {CW, 0x02}, {FM, 0x08}, {CWN, 0x82}, {FMN, 0x88}};
constexpr SCodeByte kBytes600[] = {{LSB, 0x00}, {USB, 0x01},  {CW, 0x02}, {CWN, 0x03},
                                   {AM, 0x04},  {PKTR, 0x0E}, {PKT, 0x0F}};

// Each default equals the map's own USB byte, so a code without a row is sent as USB. With kB757,
// for instance, PKT has no row and gives 0x01.
constexpr SByteMap kB990 = bytes(kBytes990, 0x01), kBMp = bytes(kBytesMp, 0x01), kBMp2ch = bytes(kBytesMp2ch, 0x01),
                   kB900 = bytes(kBytes900, 0x01), kB847 = bytes(kBytes847, 0x01), kB890 = bytes(kBytes890, 0x01),
                   kB920 = bytes(kBytes920, 0x01), kB817 = bytes(kBytes817, 0x01), kB757 = bytes(kBytes757, 0x01),
                   kB980 = bytes(kBytes980, 0x11), kB747 = bytes(kBytes747, 0x01), kB767 = bytes(kBytes767, 0x11),
                   kB736 = bytes(kBytes736, 0x01), kB600 = bytes(kBytes600, 0x01);

// Stands for "no second frequency" in records that carry one VFO. The coding FqNone marks it; the
// 1/1 scale is only a neutral filler.
constexpr SFqField kNoFq {FqNone, 0, 1, 1};

// Status record layouts (byte positions from 0).
constexpr SRecordLayout kR1 {"R1",           37, 0,  3,    0x09, 0x90, {FqBytes24, 6, 10, 1}, {FqBytes24, 22, 10, 1},
                             ClarUnsigned10, 12, 13, MapR1};
// The three bytes count in steps of 10 Hz. Bytes 15 AA E0 are 1420000, which times 10 is
// 14,200,000 Hz.
constexpr SRecordLayout kR2 {"R2", 11, 0, -1, 0, 0, {FqBytes24, 1, 10, 1}, kNoFq, ClarNone, 7, 8, MapR1};
constexpr SRecordLayout kR3 {"R3", 21, 0, -1, 0, 0, {FqBytes24, 5, 10, 1}, kNoFq, ClarNone, 11, 12, MapR3};
// Here the digits come in pairs with the lowest pair first: bytes 00 00 42 01 read as 01420000,
// and times 10 that is 14,200,000 Hz.
constexpr SRecordLayout kR4Bcd {"R4", 16, 0, -1, 0, 0, {FqBcdLsb, 1, 10, 1}, kNoFq, ClarNone, 7, 8, MapR4};
// The scale 5/8 means steps of 0.625 Hz: a count of 22,720,000 gives 14,200,000 Hz. The record has
// no frequency of its own for VFO B, so FqAsA repeats A's value as it was before the clarifier
// from bytes 5 and 6 was added.
constexpr SRecordLayout kR4Mp {"R4",           16, 0, -1,   0, 0, {FqBytes32, 1, 5, 8}, {FqAsA, 1, 5, 8},
                               ClarSigned0625, 7,  8, MapR4};
// Two blocks of 16 bytes, one per VFO, so B's frequency sits at 16 + 1 = 17. The mode and flag
// bytes are taken from the first block only.
constexpr SRecordLayout kR4Mp2ch {"R4",           32, 0, -1,   0, 0, {FqBytes32, 1, 5, 8}, {FqBytes32, 17, 5, 8},
                                  ClarSigned0625, 7,  8, MapR4};
// The flag byte is at 9, the last of the ten bytes required, so the minimum length cannot be
// lowered. kR6 uses the same positions but asks for eleven bytes.
constexpr SRecordLayout kR5 {"R5", 10, 0, -1, 0, 0, {FqBytes24, 2, 10, 1}, kNoFq, ClarNone, 7, 9, MapR56};
constexpr SRecordLayout kR6 {"R6", 11, 0, -1, 0, 0, {FqBytes24, 2, 10, 1}, kNoFq, ClarNone, 7, 9, MapR56};
// The scale 5/4 means steps of 1.25 Hz: a count of 11,360,000 gives 14,200,000 Hz.
constexpr SRecordLayout kR7 {"R7", 11, 0, -1, 0, 0, {FqBytes32, 1, 5, 4}, kNoFq, ClarNone, 5, -1, MapR7};
constexpr SRecordLayout kR8 {"R8", 11, 0, -1, 0, 0, {FqBytes32, 1, 1, 1}, kNoFq, ClarNone, 7, -1, MapR8};
// Exactly five bytes, four of BCD and then the mode: 01 42 00 00 is 1420000, times 10 Hz. kR10 and
// kR11 have the same shape and differ only in the map that reads the mode byte.
constexpr SRecordLayout kR9 {"R9", 5, 5, -1, 0, 0, {FqBcdMsb, 0, 10, 1}, kNoFq, ClarNone, 4, -1, MapR9};
constexpr SRecordLayout kR10 {"R10", 5, 5, -1, 0, 0, {FqBcdMsb, 0, 10, 1}, kNoFq, ClarNone, 4, -1, MapR10};
constexpr SRecordLayout kR11 {"R11", 5, 5, -1, 0, 0, {FqBcdMsb, 0, 10, 1}, kNoFq, ClarNone, 4, -1, MapR11};
// The mode byte follows the frequency's four bytes, so ten bytes are read.
constexpr SRecordLayout kR12 {"R12", 10, 0, -1, 0, 0, {FqBcdLsb, 5, 1, 1}, kNoFq, ClarNone, 9, -1, MapR12};
// There is no mode byte in this layout; the flag byte at 24 names the mode by itself through
// MapR13. The BCD value is already in Hz.
constexpr SRecordLayout kR13 {"R13", 341, 0, -1, 0, 0, {FqBcdMsb, 2, 1, 1}, kNoFq, ClarNone, -1, 24, MapR13};
constexpr SRecordLayout kR14 {"R14", 8, 0, -1, 0, 0, {FqBytes24, 2, 10, 1}, kNoFq, ClarNone, 7, -1, MapR14};

// Leaves the two trailing flags false, because they choose between text commands and mean nothing
// for binary frames.
constexpr SProfile binary(EFreqSet f, EModeSet m, EPtt p, EPoll q, EReplyKind r, const SRecordLayout *pRec,
                          const SByteMap *pBytes, const SModeNames *pNames)
{
    return {f, m, p, q, r, pRec, pBytes, pNames, false, false};
}
// Text models have no record layout and no byte map, so both pointers are null. Code that follows
// pRecord or pBytes has to look at eReply or eMode first.
constexpr SProfile text(EFreqSet f, bool bSub, bool bVs)
{
    return {f, ModeText, PttText, PollText, ReplyText, nullptr, nullptr, &kNAll, bSub, bVs};
}

// Ids outside the table: the binary default variants, nothing parsed.
constexpr SProfile kDefault = binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyKeep, nullptr, &kB990, &kNAll);

// Carries its id because the ids have gaps and cannot serve as an array index.
struct SProfileRow
{
    int iId;
    SProfile profile;
};

// One row per model id.
constexpr SProfileRow kProfiles[] = {
    {0, binary(FreqNoneGuard, ModeNone, PttP1, PollQ1, ReplyDiscard, nullptr, nullptr, &kNAll)},
    {1, binary(FreqF1, ModeM1, PttP1, PollQ2, ReplyRecord, &kR1, &kB990, &kN12)},
    {2, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR2, &kB990, &kN12)},
    {3, binary(FreqF3, ModeM1, PttP1, PollQ1, ReplyRecord, &kR4Mp, &kBMp, &kNMp)},
    {4, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR5, &kB900, &kN4)},
    {5, binary(FreqF2, ModeM2, PttP2, PollQ3, ReplyRecord, &kR10, &kB847, &kN5)},
    {6, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR6, &kB890, &kN4)},
    {7, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR8, &kB920, &kN7)},
    {8, binary(FreqF2, ModeM2, PttP2, PollQ3, ReplyRecord, &kR9, &kB817, &kN8)},
    {9, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR7, &kBMp, &kN9)},
    {10, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR6, &kBMp, &kN4)},
    {11, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR3, &kB990, &kN11)},
    {12, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR4Bcd, &kBMp, &kNMp)},
    {13, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR4Bcd, &kBMp, &kNMp)},
    {14, binary(FreqF2, ModeM2, PttP2, PollQ3, ReplyRecord, &kR11, &kB890, &kN14)},
    {15, binary(FreqF2, ModeM2, PttP2, PollQ3, ReplyRecord, &kR11, &kB890, &kN14)},
    {16, binary(FreqNone, ModeM1, PttP1, PollQ1, ReplyRecord, &kR12, &kB757, &kN16)},
    {17, binary(FreqNone, ModeNone, PttP1, PollQ1, ReplyDiscard, nullptr, nullptr, &kN16)},
    {18, binary(FreqF3, ModeM1, PttP1, PollQ1, ReplyRecord, &kR4Mp2ch, &kBMp2ch, &kNMp)},
    {19, binary(FreqNone, ModeM3, PttP1, PollNone, ReplyDiscard, nullptr, &kB980, &kN19)},
    {20, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR13, &kB747, &kN20)},
    {21, binary(FreqNone, ModeM3, PttP3, PollNone, ReplyKeep, nullptr, &kB767, &kN21)},
    {22, binary(FreqF2, ModeM2, PttP2, PollQ1, ReplyDiscard, nullptr, &kB736, &kN22)},
    {23, binary(FreqF1, ModeM1, PttP1, PollNone, ReplyDiscard, nullptr, &kB990, &kN11)},
    {24, binary(FreqF1, ModeM1, PttP1, PollQ1, ReplyRecord, &kR14, &kB600, &kN24)},
    {30, text(FreqT8, true, false)},
    {31, text(FreqT8, false, false)},
    {32, text(FreqT8, false, false)},
    {33, text(FreqT8, false, false)},
    {34, text(FreqT8, true, false)},
    {35, text(FreqT9, false, false)},
    {36, text(FreqT8, false, false)},
    {37, text(FreqT8, false, false)},
    {38, text(FreqT9, false, false)},
    {39, text(FreqT9, true, false)},
    {40, text(FreqT9, true, true)},
};

// Code to text mode character.
struct SCodeChar
{
    quint32 uCode;
    char c;
};
// Many codes fall onto one character, such as CW, CWN and CWW onto '3'. DIG and NONE have no row,
// so modeChar() returns 0 for them.
constexpr SCodeChar kTextChars[] = {
    {LSB, '1'}, {C22, '1'},   {C23, '1'},  {USB, '2'},   {C20, '2'},  {C21, '2'},  {CW, '3'},  {CWN, '3'}, {CWW, '3'},
    {FM, '4'},  {FMW, '4'},   {AM, '5'},   {AMW, '5'},   {RTTY, '6'}, {FSK, '6'},  {CWR, '7'}, {C14, '7'}, {CWNR, '7'},
    {PKT, '8'}, {RTTYR, '9'}, {FSKR, '9'}, {PKTFM, 'A'}, {FMN, 'B'},  {PKTR, 'C'}, {AMN, 'D'},
};
// Text mode character read back to code.
constexpr SCodeChar kTextReadBack[] = {
    {LSB, '1'}, {USB, '2'}, {CW, '3'},   {FM, '4'},  {AM, '5'},   {FSK, '6'},
    {CWR, '7'}, {PKT, '8'}, {FSKR, '9'}, {FMN, 'B'}, {PKTR, 'C'}, {AM, 'D'},
};

// Mode byte to code of the families whose byte alone (or its low three
// bits) names the mode; -1 where the byte names none.
constexpr int kMapR1[] = {int(LSB), int(USB), int(CW), int(AM), int(FM), int(FSK), int(PKT)};
// Indexed with three bits of the mode byte, so it needs exactly eight entries; 7 names no mode.
constexpr int kMapR4[] = {int(LSB), int(USB), int(CW), int(AM), int(FM), int(FSK), int(PKT), -1};
constexpr int kMapR56[] = {int(LSB), int(USB), int(CW), int(AM), int(FM)};
constexpr int kMapR7[] = {int(LSB), int(USB), int(CW), int(CWR), int(AM), int(DIG), int(FM), int(FMW)};
// USB and CWR are absent because they share an entry with LSB and CW; bit 6 of the mode byte tells
// the pair apart in modeFromRecord().
constexpr int kMapR8[] = {int(LSB), int(CW), int(AM), int(FM), int(RTTY), int(RTTYR), int(PKTFM), -1};
constexpr int kMapR12[] = {int(LSB), int(USB), int(CW), int(CWN), int(AM), int(FM)};
constexpr int kMapR14[] = {int(LSB), int(USB), int(CW), int(CWN), int(AM), int(FSK)};

// For mode bytes too sparse for a plain array, reaching up to 0x88. The code is a signed int so
// that it can also hold markers such as -2.
struct SByteCode
{
    quint8 uByte;
    int iCode;
};
// 0x06 and 0x08 both read as FM, so an FMW sent as 0x06 through kBytes817 comes back as FM.
constexpr SByteCode kMapR9[] = {{0x00, LSB}, {0x01, USB}, {0x02, CW},  {0x03, CWR}, {0x04, AM},
                                {0x06, FM},  {0x08, FM},  {0x0A, DIG}, {0x0C, PKT}};
constexpr SByteCode kMapR10[] = {{0x00, LSB}, {0x01, USB}, {0x02, CW},   {0x03, CWR}, {0x04, AM},
                                 {0x08, FM},  {0x82, CWN}, {0x83, CWNR}, {0x84, AMN}, {0x88, FMN}};
// 0A and 0C are the data mode, told by iDIG (code -2 here).
constexpr SByteCode kMapR11[] = {{0x00, LSB}, {0x01, USB}, {0x02, CW},  {0x03, CWR}, {0x04, AM},
                                 {0x06, FMW}, {0x08, FM},  {0x88, FMW}, {0x0A, -2},  {0x0C, -2}};

// Answers -1 for an index outside the array, so the callers can pass a raw byte from the radio.
template <size_t N> int indexed(const int (&a)[N], int i)
{
    return i >= 0 && i < int(N) ? a[i] : -1;
}
template <size_t N> int lookedUp(const SByteCode (&a)[N], quint8 u)
{
    for (const SByteCode &r : a) {
        if (r.uByte == u)
            return r.iCode;
    }
    return -1;
}

// R13's flag byte, first match wins.
struct SFlagRule
{
    quint8 uMask;
    int iCode;
};
// The two-bit masks must stand before the single bit they contain. A flag of 0x84 matches CWN
// first; with 0x04 ahead of it the result would be CW and the narrow form would never be found.
constexpr SFlagRule kFlagsR13[] = {{0x10, LSB}, {0x08, USB}, {0x84, CWN}, {0x04, CW},
                                   {0x82, AMN}, {0x02, AM},  {0x81, FMN}, {0x01, FM}};

} // namespace

// A plain search by id. The reference points into constant tables and stays valid. Ids 25 to 29,
// for example, have no row and get kDefault.
const SProfile &profile(int iModelId)
{
    if (iModelId < 0)
        iModelId = 1;
    for (const SProfileRow &row : kProfiles) {
        if (row.iId == iModelId)
            return row.profile;
    }
    return kDefault;
}

// Swapping twice gives the first code back, so the same call serves modes going out and coming in.
// The other CW variants, such as CWN and CWW, pass through unchanged.
quint32 swapCw(quint32 uCode, bool bSwap)
{
    if (!bSwap)
        return uCode;
    if (uCode == CW)
        return CWR;
    if (uCode == CWR)
        return CW;
    return uCode;
}

// The first matching row wins. With kB980, CW gives 0x13, while PKT has no row and gives the
// default 0x11.
quint8 modeByte(const SByteMap &map, quint32 uCode)
{
    for (int i = 0; i < map.iCount; ++i) {
        if (map.pRows[i].uCode == uCode)
            return map.pRows[i].uByte;
    }
    return map.uDefault;
}

char modeChar(quint32 uCode)
{
    for (const SCodeChar &r : kTextChars) {
        if (r.uCode == uCode)
            return r.c;
    }
    return 0;
}

// Not an exact inverse of modeChar(): RTTY and FSK are both sent as '6', which reads back as FSK.
// A character without a row gives -1, which callers must check before using the result as a code.
int modeFromChar(char c)
{
    for (const SCodeChar &r : kTextReadBack) {
        if (r.c == c)
            return int(r.uCode);
    }
    return -1;
}

// The caller passes the bytes found at the layout's iModePos and iFlagPos. Maps paired with a
// layout that has no flag position do not read f, MapR13 does not read m, and iDig matters to
// MapR11 alone; keep it so when pairing a map with a layout.
int modeFromRecord(EModeMap eMap, quint8 m, quint8 f, int iDig)
{
    const bool bF7 = (f & 0x80) != 0;
    switch (eMap) {
    case MapR1:
    case MapR3: {
        const int i = indexed(kMapR1, m);
        // The low three bits of the flag byte carry the filter: m = 2 with f = 0x03 is CWN, while
        // m = 2 with f = 0x00 stays CW.
        if (i == int(CW) && ((f & 7) == 2 || (f & 7) == 3))
            return CWN;
        // The two maps read the same filter value in opposite ways. With m = 3 and f = 4, MapR1
        // gives AMN and MapR3 gives AM.
        if (i == int(AM) && (eMap == MapR1 ? (f & 7) == 4 : (f & 7) != 4))
            return AMN;
        if (i == int(FSK) && bF7)
            return FSKR;
        if (i == int(PKT) && bF7)
            return PKTFM;
        return i;
    }
    case MapR4: {
        // The mask drops the upper five bits of the mode byte, so the index is always 0 to 7.
        const int i = indexed(kMapR4, m & 7);
        if (!bF7)
            return i;
        // The uByte column holds a mode code here, not a radio byte. With bit 7 of the flag set, m
        // = 2 turns from CW into CWR; LSB, USB and -1 have no row and are returned as they are.
        const SByteCode kWide[] = {{CW, CWR}, {AM, AMN}, {FM, FMW}, {FSK, FSKR}, {PKT, PKTFM}};
        for (const SByteCode &r : kWide) {
            if (int(r.uByte) == i)
                return r.iCode;
        }
        return i;
    }
    case MapR56: {
        const int i = indexed(kMapR56, m);
        if (i == int(CW) && bF7)
            return CWN;
        // AM takes its narrow mark from bit 6, while CW above takes it from bit 7: m = 3 with f =
        // 0x40 is AMN.
        if (i == int(AM) && (f & 0x40))
            return AMN;
        return i;
    }
    case MapR7:
        return indexed(kMapR7, m & 7);
    case MapR8: {
        int i = indexed(kMapR8, m & 7);
        if (i == int(FM) && (m & 0x80))
            i = FMN;
        // Bit 6 picks the other member of a pair: m = 0x40 is USB and m = 0x41 is CWR. The
        // remaining modes ignore the bit.
        if (m & 0x40) {
            if (i == int(LSB))
                i = USB;
            else if (i == int(CW))
                i = CWR;
        }
        return i;
    }
    case MapR9:
        return lookedUp(kMapR9, m);
    case MapR10:
        return lookedUp(kMapR10, m);
    case MapR11: {
        const int i = lookedUp(kMapR11, m);
        // -2 marks the shared data bytes, so it has to be resolved here and must not reach the
        // caller. For m = 0x0A, iDig 1 gives PKT, 2 gives PKTFM and any other value PKTR.
        if (i != -2)
            return i;
        return iDig == 1 ? int(PKT) : iDig == 2 ? int(PKTFM) : int(PKTR);
    }
    case MapR12:
        return indexed(kMapR12, m);
    case MapR13:
        for (const SFlagRule &r : kFlagsR13) {
            // The whole mask must be present: f = 0x04 fails 0x84 and goes on to match 0x04,
            // giving CW. If the low five bits are all clear, no rule matches and the result is -1.
            if ((f & r.uMask) == r.uMask)
                return r.iCode;
        }
        return -1;
    case MapR14:
        return indexed(kMapR14, m);
    }
    return -1;
}

} // namespace YaesuCat

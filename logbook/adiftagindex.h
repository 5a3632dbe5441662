#pragma once

#include <QString>

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

// The first of the units uA and uB at or after i and before n, or -1. Texts
// are mostly long runs without either: eight units are looked at a step
// where the processor allows.
inline int nextOfEither(const QChar *p, int i, int n, ushort uA, ushort uB)
{
    const ushort *pu = reinterpret_cast<const ushort *>(p);
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi16(short(uA));
    const __m128i b = _mm_set1_epi16(short(uB));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pu + i));
        const int iMask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, a), _mm_cmpeq_epi16(v, b)));
        if (iMask != 0)
            return i + __builtin_ctz(uint(iMask)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (pu[i] == uA || pu[i] == uB)
            return i;
    return -1;
}

// Where each tag of one ADIF record starts, found in one pass, so that a
// record's many tag look-ups do not each search the whole text again.
//
// The answers are those of a case-insensitive search for "<TAG:" from the
// start of the record: every '<' counts (also one inside another field's
// value), the first one of a name wins, and names compare by Unicode case
// folding. The record must outlive the index. Names that hold a '<' are not
// indexed: a tag with one is answered by that search itself.
class AdifTagIndex
{
public:
    // A fixed list of ASCII names whose first places the pass notes as it
    // meets them, for a reader that asks for the same names in every
    // record: a look-up is then one array read, not a search. Names are
    // found by their length and first and last letters in a table made
    // once, then compared in full; none may hold a '<' or a ':'.
    class NameSet
    {
    public:
        NameSet(const char *const *pszNames, int nNames);
        int size() const { return int(m_names.size()); }

    private:
        friend class AdifTagIndex;
        static constexpr int kBuckets = 256;
        static uint bucketOf(int iLength, ushort uFirst, ushort uLast)
        {
            return (uint(iLength) * 31 + uint(uFirst) * 7 + uint(uLast)) % kBuckets;
        }
        // The set's name that the iLength units at pName are (first and
        // last already folded), or -1.
        int find(const QChar *pName, int iLength, ushort uFirst, ushort uLast) const;

        std::vector<const char *> m_names;
        std::vector<QString> m_names16; // the same names as UTF-16, compared as they stand first
        std::array<qint8, kBuckets> m_buckets; // a name's index, -1: empty; open addressing
    };
    static constexpr int kMaxSetNames = 64;

    // With pSet, the first place of each of its names is noted too; the
    // set must outlive the index.
    explicit AdifTagIndex(const QString &stRecord, const NameSet *pSet = nullptr);

    // An ASCII tag name as a look-up needs it.
    struct Name
    {
        explicit Name(const char *szTag);

        const char *sz;
        int iLength;
        uint uiSlot;
    };

    // Position of the '<' of the first "<TAG:", or -1. szTag is ASCII.
    int position(const char *szTag) const { return position(Name(szTag)); }
    int position(const Name &name) const;
    // The same for the name iName of the set given to the constructor;
    // *piColon (when given) receives the position of the ':' that ends the
    // name there.
    int position(int iName, int *piColon = nullptr) const
    {
        const int iAt = m_known[size_t(iName)];
        if (piColon)
            *piColon = iAt < 0 ? -1 : iAt + 1 + m_pSet->m_names16[size_t(iName)].size();
        return iAt;
    }
    // QsoData::adifTagValue(stRecord, szTag).
    QString value(const char *szTag) const;

private:
    static constexpr int kSlots = 64;
    // The slot of a name: its length and its first and last letters, folded
    // (ASCII letters to lower case; the constructor folds other units, which
    // is the same for the ASCII names asked for). A slot's names are then
    // compared in full.
    static constexpr ushort lower(ushort u) { return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u; }
    static constexpr uint slotOf(size_t uiLength, ushort uFirst, ushort uLast)
    {
        return uint(uiLength * 7 + lower(uFirst) * 3 + lower(uLast)) % kSlots;
    }

    struct Entry
    {
        int iAt; // the '<'
        int iLength; // of the name between '<' and the first ':'
        int iNext; // the next entry of the same slot, in record order; -1 at the end
    };
    // Calls f(iAt, iLength, first, last) for the names of the record in
    // order: the '<', the name's length, its first and last units folded.
    template <class F> void forEachName(F f) const;
    void buildChains() const;

    const QString &m_stRecord;
    // The chains are made when first needed (see the constructor).
    mutable bool m_bChains = false;
    mutable std::vector<Entry> m_entries;
    mutable std::array<int, kSlots> m_first; // per slot its first entry, or -1
    std::array<int, kMaxSetNames> m_known; // per name of the set its first '<', or -1
    const NameSet *m_pSet;
    // A '<' whose name ran into another '<': only then can a name holding
    // a '<' be found in the record at all.
    mutable bool m_bNameWithLt = false;
};

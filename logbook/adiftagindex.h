#pragma once

#include <QString>

#include <array>
#include <vector>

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
    explicit AdifTagIndex(const QString &stRecord);

    // An ASCII tag name as a look-up needs it. A reader asks for constant
    // names, whose length and end letters the compiler then knows.
    struct Name
    {
        template <size_t N>
        constexpr Name(const char (&szTag)[N]) // NOLINT: literals convert implicitly
            : sz(szTag), iLength(int(N) - 1), uiSlot(slotOf(N - 1, szTag[0], N > 1 ? szTag[N - 2] : '\0'))
        {
        }
        explicit Name(const char *szTag);

        const char *sz;
        int iLength;
        uint uiSlot;
    };

    // Position of the '<' of the first "<TAG:", or -1. szTag is ASCII.
    int position(const char *szTag) const { return position(Name(szTag)); }
    // The same; *piColon (when given) receives the position of the ':'
    // that ends the name there.
    int position(const Name &name, int *piColon = nullptr) const;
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
    const QString &m_stRecord;
    std::vector<Entry> m_entries;
    std::array<int, kSlots> m_first; // per slot its first entry, or -1
    // A '<' whose name ran into another '<': only then can a name holding
    // a '<' be found in the record at all.
    bool m_bNameWithLt = false;
};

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

    // Position of the '<' of the first "<TAG:", or -1. szTag is ASCII.
    int position(const char *szTag) const;
    // QsoData::adifTagValue(stRecord, szTag).
    QString value(const char *szTag) const;

private:
    struct Entry
    {
        int iAt; // the '<'
        int iLength; // of the name between '<' and the first ':'
        uint uiHash; // of the folded name
        int iNext; // the next entry of the same slot, in record order; -1 at the end
    };
    static constexpr int kSlots = 64;
    const QString &m_stRecord;
    std::vector<Entry> m_entries;
    std::array<int, kSlots> m_first; // per hash slot its first entry, or -1
};

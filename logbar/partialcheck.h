#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;

// The partial-check index of the contest bar: every known call is stored
// under a fixed set of fragments derived from it, and a typed text is looked
// up under a fixed set of patterns derived from it, so that a search costs a
// few hash look-ups however many calls are known.
//
// Texts (calls and fragments alike) are interned once in a string table and
// named by their 32-bit id; a fragment's calls are a chain of ids in the
// order of insertion, each call at most once per fragment.
//
// Threading: not guarded; one thread at a time. The bar's index is reached
// on the GUI thread only (partialCheckIndex()); a worker may build a private
// index and hand it over (swap).
class CPartialCheckIndex
{
public:
    CPartialCheckIndex();

    // The id of the text, appending a copy to the string table when new.
    int internString(const QByteArray &text);
    // The id of the text, or -1 when the table does not hold it.
    int findString(const QByteArray &text) const;
    // Stores the call under the fragment (fragments under 2 bytes and calls
    // under 3 are not stored).
    void addFragment(const QByteArray &fragment, const QByteArray &call);
    // Stores the call under all its fragments; extended adds the first two
    // and three characters and the call without its first two and three,
    // which worked calls are found by as well.
    void indexCall(const QByteArray &call, bool bExtended);
    // The calls stored under the fragment, in the order of insertion; never
    // adds to the string table.
    QList<QByteArray> lookupFragment(const QByteArray &fragment) const;
    // Every distinct call that the typed text could be, sorted ascending.
    QStringList search(const QByteArray &text) const;

    // Figures of the table and the index.
    int textCount() const { return int(m_offsets.size()); }
    // Call ids in all fragment chains together.
    qint64 fragmentIdCount() const { return qint64(m_links.size()); }
    // Bytes held by the table and the index (capacity, not counting the
    // allocator's overhead).
    qint64 memoryBytes() const;

    void swap(CPartialCheckIndex &other) noexcept;
    // Room for about that many more calls (a list about to be read).
    void reserve(int iCalls);

private:
    struct Link
    {
        uint32_t callId;
        uint32_t next;
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    const char *text(uint32_t id) const { return m_arena.data() + m_offsets[id]; }
    uint32_t intern(const char *data, int len);
    // Appends the call to the fragment's chain unless it is there.
    void link(uint32_t fragmentId, uint32_t callId);
    uint32_t slotOf(const char *data, int len) const;
    void grow();

    std::vector<char> m_arena; // zero-terminated texts, back to back
    std::vector<uint32_t> m_offsets; // id -> start in m_arena
    std::vector<uint32_t> m_lengths; // id -> length in bytes
    std::vector<uint32_t> m_slots; // open addressing: id + 1, 0 free
    std::vector<uint32_t> m_heads; // id -> first link of its chain
    std::vector<uint32_t> m_tails; // id -> last link of its chain
    std::vector<Link> m_links;
};

// The process-wide index of the contest bar (GUI thread). While a list
// started by startMasterListLoad is being read, the first use waits for it
// and takes it over, so a typed call always sees every known call.
CPartialCheckIndex &partialCheckIndex();
// Reads the master call list (loadMasterList) on a worker into a private
// index, off the start-up of the window; GUI thread, once per process
// (later calls do nothing).
void startMasterListLoad(const QString &stPath);

// What reading a master call list did.
struct SMasterListLoad
{
    int iCalls = 0; // entries indexed
    int iLongLines = 0; // lines over 64 characters, skipped
    bool bBuiltIn = false; // the built-in list was used instead
    QString stReason; // why, for the one log line
};

// Indexes the entries of a master call list (not extended). A line is read
// 30 bytes at a time, the rest of a longer line being the next entry; pieces
// of 3 bytes or fewer (line end included) and comment lines ("#") are
// skipped; an entry ends at the first control or non-ASCII byte from its
// fourth byte on. Lines over 64 characters are no call list and are skipped.
// Returns what was read; a device that holds no entry or is not text (a
// zero byte) indexes nothing and says so in stReason.
SMasterListLoad readMasterList(QIODevice &device, CPartialCheckIndex &index);
// Opens the file and reads it; a missing, empty or non-text file indexes
// the built-in list instead. Logs one line when it fell back or skipped.
SMasterListLoad loadMasterList(const QString &stPath, CPartialCheckIndex &index);
// Calls taken evenly from a public master call list (3 to 12 capital
// letters, digits and "/"), for a data folder without master.dat.
const QList<QByteArray> &builtInCallList();

// The partial-check list as HTML: the exact match as an <h3> heading, calls
// of state 0 (worked) in the dupe colour put in front (so in descending
// order), the rest after them; calls are HTML-escaped. stateOf may be empty
// (no contest engine: nothing coloured).
QString partialListHtml(const QStringList &calls, const QString &stTyped, const QString &stDupeColor,
                        const std::function<int(const QString &)> &stateOf);
// The list while stepping: the entry at iSelected as the heading, every
// entry in sorted order, worked ones coloured in place.
QString partialStepHtml(const QStringList &calls, int iSelected, const QString &stDupeColor,
                        const std::function<int(const QString &)> &stateOf);
// The index after Up (bUp) or Down from iIndex in a list of iSize, wrapping;
// -1 for an empty list.
int stepPartialIndex(int iIndex, int iSize, bool bUp);

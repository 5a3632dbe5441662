/*
 * Finds known calls from a partly typed one by storing each call under fragments of itself, some
 * with "*" in place of a character, and looking up the same kind of patterns made from the typed
 * text. Calls and fragments share one table of ids: a hash slot leads to an id, the id to its text
 * and to a chain of call ids. Nothing is ever removed, so ids stay valid while the vectors grow.
 * The master list is read on a worker into a private index, which partialCheckIndex() waits for
 * and takes over. The calls found are finally turned into HTML.
 */
#include "logbar/partialcheck.h"

#include <QFile>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcPartialCheck, "kova.logbar.partial")

CPartialCheckIndex::CPartialCheckIndex()
{
    // The slot count must stay a power of two, as the hash is cut down with size - 1; grow() keeps
    // this by doubling.
    m_slots.assign(1024, 0);
}

// Returns the slot holding the text or, if it is unknown, the free slot where it belongs. The
// probing ends because intern() keeps at least half of the slots free.
uint32_t CPartialCheckIndex::slotOf(const char *data, int len) const
{
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    uint32_t i = uint32_t(qHashBits(data, size_t(len), 0)) & mask;
    while (m_slots[i] != 0) {
        const uint32_t id = m_slots[i] - 1;
        // Comparing the lengths first keeps memcmp inside the stored text.
        if (int(m_lengths[id]) == len && std::memcmp(text(id), data, size_t(len)) == 0)
            return i;
        i = (i + 1) & mask;
    }
    return i;
}

void CPartialCheckIndex::grow()
{
    std::vector<uint32_t> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, 0);
    const uint32_t mask = uint32_t(m_slots.size() - 1);
    // Only the slots are rebuilt; ids and texts stay put. The texts are all different, so the
    // first free slot will do without comparing.
    for (uint32_t v : old) {
        if (v == 0)
            continue;
        const uint32_t id = v - 1;
        uint32_t i = uint32_t(qHashBits(text(id), m_lengths[id], 0)) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = v;
    }
}

int CPartialCheckIndex::findString(const QByteArray &stText) const
{
    const uint32_t v = m_slots[slotOf(stText.constData(), stText.size())];
    return v == 0 ? -1 : int(v - 1);
}

int CPartialCheckIndex::internString(const QByteArray &stText)
{
    return int(intern(stText.constData(), stText.size()));
}

uint32_t CPartialCheckIndex::intern(const char *data, int len)
{
    uint32_t slot = slotOf(data, len);
    if (m_slots[slot] != 0)
        return m_slots[slot] - 1;
    const uint32_t id = uint32_t(m_offsets.size());
    m_offsets.push_back(uint32_t(m_arena.size()));
    m_lengths.push_back(uint32_t(len));
    // The data must not point into m_arena itself, since the insert may move the buffer it is
    // reading from.
    m_arena.insert(m_arena.end(), data, data + len);
    m_arena.push_back('\0');
    m_heads.push_back(kNone);
    m_tails.push_back(kNone);
    m_slots[slot] = id + 1;
    // Grows once more than half the slots are taken: the 513th text makes 1026 > 1024 and doubles
    // the table to 2048. The slot number found above is stale after that, so it is filled
    // beforehand.
    if (m_offsets.size() * 2 > m_slots.size())
        grow();
    return id;
}

void CPartialCheckIndex::addFragment(const QByteArray &fragment, const QByteArray &call)
{
    if (fragment.size() < 2 || call.size() < 3)
        return;
    const uint32_t f = intern(fragment.constData(), fragment.size());
    link(f, intern(call.constData(), call.size()));
}

void CPartialCheckIndex::link(uint32_t f, uint32_t c)
{
    // One call can yield the same fragment twice, as "AAA" does with "AA" from either end; walking
    // the chain keeps the call in it once.
    for (uint32_t l = m_heads[f]; l != kNone; l = m_links[l].next) {
        if (m_links[l].callId == c)
            return;
    }
    const uint32_t next = uint32_t(m_links.size());
    m_links.push_back({c, kNone});
    // The tail lets a new link be appended without another walk and keeps the order of insertion.
    if (m_tails[f] == kNone)
        m_heads[f] = next;
    else
        m_links[m_tails[f]].next = next;
    m_tails[f] = next;
}

void CPartialCheckIndex::indexCall(const QByteArray &call, bool bExtended)
{
    const int n = call.size();
    if (n < 3)
        return;
    const char *p = call.constData();
    // The call is interned before its fragments, as addFragment would.
    const uint32_t c = intern(p, n);
    // Short calls produce pieces too small to be useful: a three-character call without its last
    // two leaves one byte, which is dropped here.
    auto add = [&](const char *data, int len) {
        if (len >= 2)
            link(intern(data, len), c);
    };
    // For "K1ABC" these are "K1ABC", "1ABC", "K1AB" and "K1A".
    add(p, n);
    add(p + 1, n - 1);
    add(p, n - 1);
    add(p, n - 2);
    QVarLengthArray<char, 64> masked(n + 1);
    std::memcpy(masked.data(), p, size_t(n));
    // Masks one position at a time and restores it: "*1ABC", "K*ABC" and so on up to "K1AB*".
    // search() builds its patterns the same way, so the two must be changed together.
    for (int i = 0; i < n; ++i) {
        masked[i] = '*';
        add(masked.constData(), n);
        masked[i] = p[i];
    }
    // The extra place gives "K1ABC*", by which a typed "K1ABCD" with its last character masked
    // still finds the shorter call.
    masked[n] = '*';
    add(masked.constData(), n + 1);
    // For "K1ABC" this adds "K1", "ABC" and "BC"; "K1A" is there already and link() drops the
    // repeat.
    if (bExtended) {
        add(p, 2);
        add(p, 3);
        add(p + 2, n - 2);
        add(p + 3, n - 3);
    }
}

QList<QByteArray> CPartialCheckIndex::lookupFragment(const QByteArray &fragment) const
{
    QList<QByteArray> calls;
    const int f = findString(fragment);
    if (f < 0)
        return calls;
    for (uint32_t l = m_heads[uint32_t(f)]; l != kNone; l = m_links[l].next) {
        const uint32_t c = m_links[l].callId;
        calls.append(QByteArray(text(c), int(m_lengths[c])));
    }
    return calls;
}

// Typing "K1AB" finds "K1ABC" directly as the call without its last character, and "K1AB*" finds
// it again; the set merges such repeats. An empty text finds nothing, as no call is stored under
// fewer than two bytes.
QStringList CPartialCheckIndex::search(const QByteArray &typed) const
{
    QSet<QString> found;
    auto collect = [&](const QByteArray &pattern) {
        for (const QByteArray &call : lookupFragment(pattern))
            found.insert(QString::fromLatin1(call));
    };
    collect(typed);
    for (int i = 0; i < typed.size(); ++i) {
        QByteArray masked = typed;
        masked[i] = '*';
        collect(masked);
    }
    collect(typed + '*');
    QStringList calls(found.begin(), found.end());
    // The set has no order of its own, while partialListHtml and the stepping count on sorted
    // calls.
    std::sort(calls.begin(), calls.end());
    return calls;
}

qint64 CPartialCheckIndex::memoryBytes() const
{
    return qint64(m_arena.capacity())
           + 4
                 * qint64(m_offsets.capacity() + m_lengths.capacity() + m_slots.capacity() + m_heads.capacity()
                          + m_tails.capacity())
           + qint64(sizeof(Link)) * qint64(m_links.capacity());
}

void CPartialCheckIndex::reserve(int iCalls)
{
    // About eight new texts and ten chain links per call of a master list.
    const size_t texts = m_offsets.size() + size_t(iCalls) * 8;
    m_offsets.reserve(texts);
    m_lengths.reserve(texts);
    m_heads.reserve(texts);
    m_tails.reserve(texts);
    m_arena.reserve(m_arena.size() + size_t(iCalls) * 60);
    m_links.reserve(m_links.size() + size_t(iCalls) * 10);
    // Makes the slots large enough beforehand, so reading the list does not rehash repeatedly:
    // 1000 calls on an empty index mean 8000 texts and 16384 slots.
    while (texts * 2 > m_slots.size())
        grow();
}

void CPartialCheckIndex::swap(CPartialCheckIndex &other) noexcept
{
    // All the vectors refer to each other by id or offset, so they have to change hands together.
    m_arena.swap(other.m_arena);
    m_offsets.swap(other.m_offsets);
    m_lengths.swap(other.m_lengths);
    m_slots.swap(other.m_slots);
    m_heads.swap(other.m_heads);
    m_tails.swap(other.m_tails);
    m_links.swap(other.m_links);
}

namespace {

// The master call list being read on a worker, and where it goes.
struct SPendingMasterList
{
    // The worker writes into index through a plain pointer, so the object must outlive it.
    ~SPendingMasterList() { future.waitForFinished(); }
    QFuture<void> future;
    CPartialCheckIndex index;
    QString stPath;
    bool bStarted = false;
    bool bPending = false;
};

SPendingMasterList &pendingMasterList()
{
    static SPendingMasterList pending;
    return pending;
}

} // namespace

CPartialCheckIndex &partialCheckIndex()
{
    static CPartialCheckIndex index;
    SPendingMasterList &pending = pendingMasterList();
    if (pending.bPending) {
        pending.bPending = false;
        // After this wait the worker is done with pending.index, and only then may this thread
        // touch it.
        pending.future.waitForFinished();
        // An empty live index simply trades contents with the finished one. Otherwise the file is
        // read again into the live index, because ids of two indexes have nothing in common.
        if (index.textCount() == 0) {
            index.swap(pending.index);
        } else {
            // Calls were indexed before the list was asked for: they stay,
            // and the list joins them.
            loadMasterList(pending.stPath, index);
        }
        // Frees what the worker built or what the swap left there.
        pending.index = CPartialCheckIndex();
    }
    return index;
}

void startMasterListLoad(const QString &stPath)
{
    SPendingMasterList &pending = pendingMasterList();
    if (pending.bStarted)
        return;
    pending.bStarted = true;
    pending.bPending = true;
    pending.stPath = stPath;
    // The worker gets only this pointer and its own copy of the path; the flags stay with the
    // calling thread.
    CPartialCheckIndex *pIndex = &pending.index;
    pending.future =
        QtConcurrent::run(QThreadPool::globalInstance(), [stPath, pIndex] { loadMasterList(stPath, *pIndex); });
}

namespace {

constexpr int kMasterPieceBytes = 30;
constexpr int kMasterLongLine = 64;

// One entry of a piece: the bytes up to the first control or non-ASCII byte
// from the fourth byte on.
QByteArray masterEntry(const char *piece, int len)
{
    // The first three bytes are taken unchecked, and the caller passes only pieces longer than
    // that. "K1ABC" with its line end stops at index 5 and gives "K1ABC".
    int end = 3;
    while (end < len && uchar(piece[end]) >= 0x20 && uchar(piece[end]) < 0x80)
        ++end;
    return QByteArray(piece, std::min(end, len));
}

} // namespace

SMasterListLoad readMasterList(QIODevice &device, CPartialCheckIndex &index)
{
    SMasterListLoad result;
    QByteArray data = device.readAll();
    // Checked before anything is indexed, so a binary file leaves the index untouched.
    if (data.contains('\0')) {
        result.stReason = QStringLiteral("not a text file");
        return result;
    }
    data.replace("\r\n", "\n");
    // One more than the line ends, for a last line without one.
    index.reserve(data.count('\n') + 1);
    int pos = 0;
    while (pos < data.size()) {
        int eol = data.indexOf('\n', pos);
        const int lineEnd = eol < 0 ? data.size() : eol + 1; // line end included
        const int lineLen = (eol < 0 ? data.size() : eol) - pos;
        if (data.at(pos) != '#' && lineLen > kMasterLongLine) {
            ++result.iLongLines;
        } else {
            // The line end counts towards the piece: "K1A" plus its line end is 4 bytes and is
            // kept, while a line of 40 characters gives pieces of 30 and 11 bytes.
            for (int p = pos; p < lineEnd; p += kMasterPieceBytes) {
                const int len = std::min(kMasterPieceBytes, lineEnd - p);
                if (len <= 3 || data.at(p) == '#')
                    continue;
                index.indexCall(masterEntry(data.constData() + p, len), false);
                ++result.iCalls;
            }
        }
        pos = lineEnd;
    }
    if (result.iCalls == 0)
        result.stReason = QStringLiteral("no calls in it");
    return result;
}

SMasterListLoad loadMasterList(const QString &stPath, CPartialCheckIndex &index)
{
    SMasterListLoad result;
    QFile file(stPath);
    if (file.open(QIODevice::ReadOnly)) {
        result = readMasterList(file, index);
        if (result.iLongLines > 0)
            qCInfo(lcPartialCheck) << stPath << ":" << result.iLongLines << "lines over" << kMasterLongLine
                                   << "characters skipped";
        // A file that opened but gave no entry falls through to the built-in list, with the reason
        // already set by readMasterList.
        if (result.iCalls > 0)
            return result;
    } else {
        result.stReason = file.errorString();
    }
    qCInfo(lcPartialCheck) << "master call list" << stPath << "not used (" << result.stReason
                           << "): the built-in list is checked instead";
    for (const QByteArray &call : builtInCallList())
        index.indexCall(call, false);
    result.iCalls = builtInCallList().size();
    result.bBuiltIn = true;
    return result;
}

// Q_INIT_RESOURCE must stand outside any namespace.
static void initPartialCheckResources()
{
    Q_INIT_RESOURCE(partialcheck);
}

const QList<QByteArray> &builtInCallList()
{
    // Filled once, on first use. The language guards this initialisation, which matters because
    // the worker can get here as well as the GUI thread.
    static const QList<QByteArray> calls = [] {
        initPartialCheckResources();
        QFile file(QStringLiteral(":/data/builtincalls.txt"));
        QList<QByteArray> list;
        if (file.open(QIODevice::ReadOnly))
            list = file.readAll().split('\n');
        // The final line end leaves an empty item after the split, which would otherwise count as
        // a call.
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    }();
    return calls;
}

namespace {

QString partialEntry(const QString &stCall, bool bHeading)
{
    // Escaped before the tags are added, since an entry read from a file may contain "<" or "&".
    const QString escaped = stCall.toHtmlEscaped();
    return bHeading ? QStringLiteral("<h3>") + escaped + QStringLiteral("</h3> ") : escaped + QLatin1Char(' ');
}

QString dupeColoured(const QString &stEntry, const QString &stDupeColor)
{
    return QStringLiteral("<font color='") + stDupeColor.toHtmlEscaped() + QStringLiteral("'>") + stEntry
           + QStringLiteral("</font>");
}

} // namespace

QString partialListHtml(const QStringList &calls, const QString &stTyped, const QString &stDupeColor,
                        const std::function<int(const QString &)> &stateOf)
{
    QString html;
    html.reserve(2000);
    for (const QString &call : calls) {
        const QString w = partialEntry(call, call == stTyped);
        // The empty function is tested first, as calling it would throw. With A1A and C1C worked
        // out of A1A, B1B, C1C, the list reads C1C, A1A, B1B.
        if (stateOf && stateOf(call) == 0)
            html.prepend(dupeColoured(w, stDupeColor));
        else
            html.append(w);
    }
    return html;
}

QString partialStepHtml(const QStringList &calls, int iSelected, const QString &stDupeColor,
                        const std::function<int(const QString &)> &stateOf)
{
    QString html;
    html.reserve(2000);
    for (int i = 0; i < calls.size(); ++i) {
        const QString w = partialEntry(calls.at(i), i == iSelected);
        // Worked calls keep their place here, so the heading moves evenly through the list; an
        // iSelected outside the list gives no heading.
        html.append(stateOf && stateOf(calls.at(i)) == 0 ? dupeColoured(w, stDupeColor) : w);
    }
    return html;
}

int stepPartialIndex(int iIndex, int iSize, bool bUp)
{
    if (iSize <= 0)
        return -1;
    // In a list of 3, Up from 0 goes to 2 and Down from 2 goes to 0. Starting from -1, Up gives
    // the last entry and Down the first.
    if (bUp)
        return iIndex - 1 < 0 ? iSize - 1 : iIndex - 1;
    return iIndex + 1 >= iSize ? 0 : iIndex + 1;
}

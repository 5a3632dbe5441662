#include "logbook/adiftagindex.h"

#include "logbook/qsodata.h"

#include <cstring>

namespace {

ushort folded(ushort u)
{
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u;
    return QChar(u).toCaseFolded().unicode();
}

uint mix(uint h, ushort u)
{
    return (h ^ u) * 16777619u;
}

constexpr uint kHashSeed = 2166136261u;

} // namespace

AdifTagIndex::AdifTagIndex(const QString &stRecord) : m_stRecord(stRecord)
{
    const QChar *p = stRecord.constData();
    const int n = stRecord.size();
    m_entries.reserve(64);
    m_first.fill(-1);
    std::array<int, kSlots> last {};
    for (int i = 0; i < n; ++i) {
        if (p[i] != QLatin1Char('<'))
            continue;
        uint h = kHashSeed;
        int j = i + 1;
        // A name with a '<' inside is left out (no tag the reader asks for
        // has one): the next '<' starts a name of its own, so every
        // character is looked at once, however many '<' a damaged record
        // holds.
        while (j < n && p[j] != QLatin1Char(':') && p[j] != QLatin1Char('<')) {
            h = mix(h, folded(p[j].unicode()));
            ++j;
        }
        if (j >= n)
            break; // no ':' after this '<', so none after any later one
        if (p[j] == QLatin1Char('<')) {
            i = j - 1;
            continue;
        }
        // Each slot chains its entries in record order, so the first
        // match along a chain is the first one in the record.
        const size_t uiSlot = h % kSlots;
        const int iEntry = int(m_entries.size());
        m_entries.push_back({i, j - i - 1, h, -1});
        if (m_first[uiSlot] < 0)
            m_first[uiSlot] = iEntry;
        else
            m_entries[size_t(last[uiSlot])].iNext = iEntry;
        last[uiSlot] = iEntry;
    }
}

int AdifTagIndex::position(const char *szTag) const
{
    // Names holding a '<' are not indexed (see the constructor); such a tag
    // is looked for the slow way, as the answer would be.
    if (std::strchr(szTag, '<'))
        return m_stRecord.indexOf(QLatin1Char('<') + QLatin1String(szTag) + QLatin1Char(':'), 0, Qt::CaseInsensitive);
    const int iLength = int(std::strlen(szTag));
    uint h = kHashSeed;
    for (int k = 0; k < iLength; ++k)
        h = mix(h, folded(uchar(szTag[k])));
    const QChar *p = m_stRecord.constData();
    for (int iEntry = m_first[h % kSlots]; iEntry >= 0; iEntry = m_entries[size_t(iEntry)].iNext) {
        const Entry &e = m_entries[size_t(iEntry)];
        if (e.uiHash != h || e.iLength != iLength)
            continue;
        int k = 0;
        while (k < iLength && folded(p[e.iAt + 1 + k].unicode()) == folded(uchar(szTag[k])))
            ++k;
        if (k == iLength)
            return e.iAt;
    }
    return -1;
}

QString AdifTagIndex::value(const char *szTag) const
{
    // The value is read in the whole record: whether its lengths count
    // characters or UTF-8 bytes is a property of the record, not of the
    // text after one tag.
    return position(szTag) < 0 ? QString() : QsoData::adifTagValue(m_stRecord, QLatin1String(szTag));
}

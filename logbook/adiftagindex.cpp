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
        int j = i + 1;
        // A name with a '<' inside is left out (no tag the reader asks for
        // has one): the next '<' starts a name of its own, so every
        // character is looked at once, however many '<' a damaged record
        // holds.
        while (j < n && p[j] != QLatin1Char(':') && p[j] != QLatin1Char('<'))
            ++j;
        if (j >= n)
            break; // no ':' after this '<', so none after any later one
        if (p[j] == QLatin1Char('<')) {
            m_bNameWithLt = true;
            i = j - 1;
            continue;
        }
        const int iLength = j - i - 1;
        const uint uiSlot = iLength == 0
                                ? slotOf(0, 0, 0)
                                : slotOf(size_t(iLength), folded(p[i + 1].unicode()), folded(p[j - 1].unicode()));
        // Each slot chains its entries in record order, so the first
        // match along a chain is the first one in the record.
        const int iEntry = int(m_entries.size());
        m_entries.push_back({i, iLength, -1});
        if (m_first[uiSlot] < 0)
            m_first[uiSlot] = iEntry;
        else
            m_entries[size_t(last[uiSlot])].iNext = iEntry;
        last[uiSlot] = iEntry;
        // The name holds no '<': the next one comes after its ':'.
        i = j;
    }
}

AdifTagIndex::Name::Name(const char *szTag)
    : sz(szTag), iLength(int(std::strlen(szTag))),
      uiSlot(slotOf(size_t(iLength), szTag[0], iLength > 0 ? szTag[iLength - 1] : '\0'))
{
}

int AdifTagIndex::position(const Name &name, int *piColon) const
{
    const QChar *p = m_stRecord.constData();
    for (int iEntry = m_first[name.uiSlot]; iEntry >= 0; iEntry = m_entries[size_t(iEntry)].iNext) {
        const Entry &e = m_entries[size_t(iEntry)];
        if (e.iLength != name.iLength)
            continue;
        // Names are mostly written in the case asked for.
        const QChar *pName = p + e.iAt + 1;
        int k = 0;
        while (k < name.iLength
               && (pName[k].unicode() == uchar(name.sz[k]) || folded(pName[k].unicode()) == lower(uchar(name.sz[k]))))
            ++k;
        if (k == name.iLength) {
            if (piColon)
                *piColon = e.iAt + 1 + e.iLength;
            return e.iAt;
        }
    }
    // Names holding a '<' are not indexed (see the constructor); such a tag
    // is looked for the slow way, as the answer would be, when the record
    // has such a name at all.
    int iAt = -1;
    if (m_bNameWithLt && std::strchr(name.sz, '<'))
        iAt = m_stRecord.indexOf(QLatin1Char('<') + QLatin1String(name.sz) + QLatin1Char(':'), 0, Qt::CaseInsensitive);
    if (piColon)
        *piColon = iAt < 0 ? -1 : iAt + 1 + name.iLength;
    return iAt;
}

QString AdifTagIndex::value(const char *szTag) const
{
    // The value is read in the whole record: whether its lengths count
    // characters or UTF-8 bytes is a property of the record, not of the
    // text after one tag.
    return position(szTag) < 0 ? QString() : QsoData::adifTagValue(m_stRecord, QLatin1String(szTag));
}

#include "logbook/adiftagindex.h"

#include "logbook/qsodata.h"

#include <algorithm>
#include <cstring>

namespace {

ushort folded(ushort u)
{
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? ushort(u + ('a' - 'A')) : u;
    return QChar(u).toCaseFolded().unicode();
}

// Whether the iLength units at pName are the ASCII name sz, letters in
// either case (pName's units compared by case folding).
bool sameName(const QChar *pName, const char *sz, int iLength)
{
    int k = 0;
    while (k < iLength && (pName[k].unicode() == uchar(sz[k]) || folded(pName[k].unicode()) == folded(uchar(sz[k]))))
        ++k;
    return k == iLength;
}

} // namespace

AdifTagIndex::NameSet::NameSet(const char *const *pszNames, int nNames)
{
    Q_ASSERT(nNames <= kMaxSetNames);
    m_buckets.fill(-1);
    for (int i = 0; i < nNames; ++i) {
        const char *sz = pszNames[i];
        const int iLength = int(std::strlen(sz));
        Q_ASSERT(iLength > 0 && !std::strpbrk(sz, "<:"));
        m_names.push_back(sz);
        m_names16.push_back(QString::fromLatin1(sz));
        uint b = bucketOf(iLength, lower(uchar(sz[0])), lower(uchar(sz[iLength - 1])));
        while (m_buckets[b] >= 0)
            b = (b + 1) % kBuckets;
        m_buckets[b] = qint8(i);
    }
}

int AdifTagIndex::NameSet::find(const QChar *pName, int iLength, ushort uFirst, ushort uLast) const
{
    for (uint b = bucketOf(iLength, uFirst, uLast); m_buckets[b] >= 0; b = (b + 1) % kBuckets) {
        const int iName = m_buckets[b];
        if (m_names16[size_t(iName)].size() != iLength)
            continue;
        // Names are mostly written in the case asked for.
        if (std::memcmp(pName, m_names16[size_t(iName)].constData(), size_t(iLength) * sizeof(QChar)) == 0)
            return iName;
        if (sameName(pName, m_names[size_t(iName)], iLength))
            return iName;
    }
    return -1;
}

AdifTagIndex::AdifTagIndex(const QString &stRecord, const NameSet *pSet) : m_stRecord(stRecord), m_pSet(pSet)
{
    // A reader of the set's names needs no chains: they are made on the
    // first look-up of another name.
    if (!pSet) {
        buildChains();
        return;
    }
    std::fill_n(m_known.begin(), pSet->size(), -1);
    const QChar *p = stRecord.constData();
    forEachName([this, pSet, p](int iAt, int iLength, ushort uFirst, ushort uLast) {
        if (iLength == 0)
            return;
        const int iName = pSet->find(p + iAt + 1, iLength, uFirst, uLast);
        if (iName >= 0 && m_known[size_t(iName)] < 0)
            m_known[size_t(iName)] = iAt;
    });
}

template <class F> void AdifTagIndex::forEachName(F f) const
{
    const QChar *p = m_stRecord.constData();
    const int n = m_stRecord.size();
    for (int i = 0; i < n; ++i) {
        i = nextOfEither(p, i, n, '<', '<');
        if (i < 0)
            break;
        // A name with a '<' inside is left out (no tag the reader asks for
        // has one): the next '<' starts a name of its own, so every
        // character is looked at once, however many '<' a damaged record
        // holds.
        const int j = nextOfEither(p, i + 1, n, ':', '<');
        if (j < 0)
            break; // no ':' after this '<', so none after any later one
        if (p[j] == QLatin1Char('<')) {
            m_bNameWithLt = true;
            i = j - 1;
            continue;
        }
        const int iLength = j - i - 1;
        f(i, iLength, iLength == 0 ? ushort(0) : folded(p[i + 1].unicode()),
          iLength == 0 ? ushort(0) : folded(p[j - 1].unicode()));
        // The name holds no '<': the next one comes after its ':'.
        i = j;
    }
}

void AdifTagIndex::buildChains() const
{
    m_bChains = true;
    m_entries.reserve(64);
    m_first.fill(-1);
    std::array<int, kSlots> last {};
    forEachName([this, &last](int iAt, int iLength, ushort uFirst, ushort uLast) {
        const uint uiSlot = slotOf(size_t(iLength), uFirst, uLast);
        // Each slot chains its entries in record order, so the first
        // match along a chain is the first one in the record.
        const int iEntry = int(m_entries.size());
        m_entries.push_back({iAt, iLength, -1});
        if (m_first[uiSlot] < 0)
            m_first[uiSlot] = iEntry;
        else
            m_entries[size_t(last[uiSlot])].iNext = iEntry;
        last[uiSlot] = iEntry;
    });
}

AdifTagIndex::Name::Name(const char *szTag)
    : sz(szTag), iLength(int(std::strlen(szTag))),
      uiSlot(slotOf(size_t(iLength), szTag[0], iLength > 0 ? szTag[iLength - 1] : '\0'))
{
}

int AdifTagIndex::position(const Name &name) const
{
    if (!m_bChains)
        buildChains();
    const QChar *p = m_stRecord.constData();
    for (int iEntry = m_first[name.uiSlot]; iEntry >= 0; iEntry = m_entries[size_t(iEntry)].iNext) {
        const Entry &e = m_entries[size_t(iEntry)];
        if (e.iLength != name.iLength)
            continue;
        if (sameName(p + e.iAt + 1, name.sz, name.iLength))
            return e.iAt;
    }
    // Names holding a '<' are not indexed (see the constructor); such a tag
    // is looked for the slow way, as the answer would be, when the record
    // has such a name at all.
    int iAt = -1;
    if (m_bNameWithLt && std::strchr(name.sz, '<'))
        iAt = m_stRecord.indexOf(QLatin1Char('<') + QLatin1String(name.sz) + QLatin1Char(':'), 0, Qt::CaseInsensitive);
    return iAt;
}

QString AdifTagIndex::value(const char *szTag) const
{
    // The value is read in the whole record: whether its lengths count
    // characters or UTF-8 bytes is a property of the record, not of the
    // text after one tag.
    return position(szTag) < 0 ? QString() : QsoData::adifTagValue(m_stRecord, QLatin1String(szTag));
}

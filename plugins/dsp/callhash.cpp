/*
 * Keeps a newest-first list of calls with three hashes of different widths and turns a hash back
 * into a bracketed call. RememberCall() cleans a decoded call and passes it to InsertHashedCall(),
 * which gets the hashes from HashCall() and shifts the array; the three lookups share one template
 * and differ only in the field they compare.
 */
#include "plugins/dsp/callhash.h"

#include "plugins/dsp/msg77tables.h"

#include <utility>

namespace {

QString stripBrackets(QString call)
{
    call.replace(QLatin1Char('<'), QLatin1Char(' '));
    call.replace(QLatin1Char('>'), QLatin1Char(' '));
    return call.trimmed();
}

bool isEmptyEntry(const CallHashEntry &e)
{
    // Keeps a search for -1 from matching unused entries, whose hashes start at -1.
    return e.m_nHash22 < 0 || e.m_sCall == QLatin1String(" ");
}

template <typename Field> void lookup(const CallHashTable *table, int hash, QString &text, Field field)
{
    for (const CallHashEntry &e : table->m_aEntries) {
        if (!isEmptyEntry(e) && e.*field == hash) {
            text = QLatin1Char('<') + e.m_sCall + QLatin1Char('>');
            return;
        }
    }
    text = QStringLiteral("<...>");
}

} // namespace

int HashCall(const QString &call, int m)
{
    const QString text = (stripBrackets(call) + QString(11, QLatin1Char(' '))).left(11);
    quint64 n = 0;
    for (const QChar c : text) {
        const int j = AlphabetIndex(HashAlphabet, c);
        if (j >= 0)
            n = 38 * n + quint64(j);
    }
    const quint64 product = 47055833459ULL * n; // wraps modulo 2^64
    // Keeps the top m bits of the product, so m = 10 shifts by 54 and gives 0 to 1023.
    return int(product >> (64 - m));
}

void InsertHashedCall(CallHashTable *table, const QString &call, int *h10, int *h12, int *h22)
{
    if (call.isEmpty() || call.at(0) == QLatin1Char(' ') || call.startsWith(QLatin1String("<...>")))
        return;
    const QString text = stripBrackets(call);
    if (text.isEmpty())
        return;
    const int a = HashCall(text, 10);
    const int b = HashCall(text, 12);
    const int c = HashCall(text, 22);
    if (h10)
        *h10 = a;
    if (h12)
        *h12 = b;
    if (h22)
        *h22 = c;
    // Only the 22-bit hash decides what is a duplicate, and a repeated call keeps its old
    // position.
    for (const CallHashEntry &e : table->m_aEntries) {
        if (e.m_nHash22 == c)
            return;
    }
    // Runs from the end so that no entry is overwritten before it has moved; the oldest, at 499,
    // drops out.
    for (int i = CallHashTable::kSize - 1; i > 0; --i)
        table->m_aEntries[i] = std::move(table->m_aEntries[i - 1]);
    CallHashEntry &first = table->m_aEntries[0];
    first.m_nHash10 = a;
    first.m_nHash12 = b;
    first.m_nHash22 = c;
    first.m_sCall = text;
}

void LookupHash10(const CallHashTable *table, int hash, QString &text)
{
    lookup(table, hash, text, &CallHashEntry::m_nHash10);
}

void LookupHash12(const CallHashTable *table, int hash, QString &text)
{
    lookup(table, hash, text, &CallHashEntry::m_nHash12);
}

void LookupHash22(const CallHashTable *table, int hash, QString &text)
{
    lookup(table, hash, text, &CallHashEntry::m_nHash22);
}

void RememberCall(CallHashTable *table, const QString &call)
{
    // Tested before the brackets go: stripped, the text would be "..." and InsertHashedCall()
    // would enter it.
    if (call.trimmed().startsWith(QLatin1String("<...>")))
        return;
    int h10 = 0, h12 = 0, h22 = 0;
    InsertHashedCall(table, stripBrackets(call), &h10, &h12, &h22);
}

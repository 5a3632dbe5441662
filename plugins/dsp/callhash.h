#pragma once

// Memory of the call signs behind the 10-, 12- and 22-bit hashes of the
// 77-bit message format: the 500 most recently entered calls, newest first.
// The packer enters every call it encodes, the unpacker the full calls it
// decodes; look-ups turn a hash back into "<call>" or "<...>".
//
// Threading: one table per decoder context, used only by the thread running
// that context; no locks. Packing and unpacking on one table never overlap.

#include <QString>
#include <cstdint>

struct CallHashEntry
{
    int32_t m_nHash10 = -1;
    int32_t m_nHash12 = -1;
    int32_t m_nHash22 = -1;
    QString m_sCall = QStringLiteral(" "); // " " marks an empty entry
};

class CallHashTable
{
public:
    static constexpr int kSize = 500;

    CallHashEntry m_aEntries[kSize]; // entry 0 is the newest
};

// The m-bit hash (m = 10, 12 or 22) of a call; "<" and ">" are ignored.
int HashCall(const QString &call, int m);

// Enters a call unless it is empty, begins with a space or with "<...>";
// a call whose 22-bit hash is already present leaves the table unchanged.
// The hashes are written whenever the call is not refused; when it is
// refused the outputs are left as they were.
void InsertHashedCall(CallHashTable *table, const QString &call, int *h10, int *h12, int *h22);

// "<call>" of the newest entry with that hash, else "<...>".
void LookupHash10(const CallHashTable *table, int hash, QString &text);
void LookupHash12(const CallHashTable *table, int hash, QString &text);
void LookupHash22(const CallHashTable *table, int hash, QString &text);

// Enters a decoded call (angle brackets removed).
void RememberCall(CallHashTable *table, const QString &call);

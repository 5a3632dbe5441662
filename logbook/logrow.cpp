/*
 * Holds one row of typed cells and binds it to a prepared SQLite statement. Text is converted on
 * entry and packed end to end in one shared buffer; a text cell keeps only an offset and a byte
 * length into it. Rows are filled cell by cell or from a variant list, then compared, keyed,
 * turned back into variants or bound. Binding passes SQLite pointers into the shared buffer, so a
 * bound row must stay alive and unchanged while the statement may still read it.
 */
#include "logbook/logrow.h"

#include <sqlite3.h>

#include <cstring>

// Both go together: text cells are offsets into the buffer and mean nothing once it is emptied.
void CLogRow::clear()
{
    m_cells.clear();
    m_text.clear();
}

void CLogRow::reserve(int nCells, int nBytes)
{
    m_cells.reserve(size_t(nCells));
    m_text.reserve(size_t(nBytes));
}

void CLogRow::addNull()
{
    Cell c;
    c.kind = Kind::Null;
    c.iValue = 0;
    m_cells.push_back(c);
}

void CLogRow::addInteger(qint64 iValue)
{
    Cell c;
    c.kind = Kind::Integer;
    c.iValue = iValue;
    m_cells.push_back(c);
}

void CLogRow::addDouble(double dValue)
{
    Cell c;
    c.kind = Kind::Double;
    c.dValue = dValue;
    m_cells.push_back(c);
}

// A null string becomes a NULL cell, while an empty one stays a text cell of zero bytes, so the
// two remain distinct when bound.
void CLogRow::addText(const QString &st)
{
    if (st.isNull()) {
        addNull();
        return;
    }
    const ushort *p = st.utf16();
    const int n = st.size();
    Cell c;
    c.kind = Kind::Text;
    // An offset, not a pointer, because later texts can make the buffer grow and move.
    c.text.uiOffset = quint32(m_text.size());
    // At most three bytes for each UTF-16 unit outside the surrogates.
    const size_t iStart = m_text.size();
    // Room for the worst case is made first and the surplus cut off after the loop: "a€" gets 6
    // bytes, uses 1 + 3 and is trimmed to 4.
    m_text.resize(iStart + size_t(n) * 3);
    char *pOut = &m_text[iStart];
    char *const pBegin = pOut;
    for (int i = 0; i < n; ++i) {
        const ushort u = p[i];
        if (u < 0x80) {
            *pOut++ = char(u);
        } else if (u < 0x800) {
            *pOut++ = char(0xC0 | (u >> 6));
            *pOut++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Surrogates: SQLite converts the UTF-16 itself, as before.
            m_text.resize(iStart);
            // The UTF-8 written so far has been dropped, so the whole text is stored again as
            // UTF-16 from the same offset.
            c.kind = Kind::Text16;
            m_text.append(reinterpret_cast<const char *>(p), size_t(n) * sizeof(ushort));
            c.text.uiBytes = quint32(size_t(n) * sizeof(ushort));
            m_cells.push_back(c);
            return;
        } else {
            *pOut++ = char(0xE0 | (u >> 12));
            *pOut++ = char(0x80 | ((u >> 6) & 0x3F));
            *pOut++ = char(0x80 | (u & 0x3F));
        }
    }
    c.text.uiBytes = quint32(pOut - pBegin);
    m_text.resize(iStart + c.text.uiBytes);
    m_cells.push_back(c);
}

// Overwrites an existing cell in place; bytes of a text it replaces stay in the buffer until
// clear().
void CLogRow::setInteger(int iColumn, qint64 iValue)
{
    Cell &c = m_cells.at(size_t(iColumn));
    c.kind = Kind::Integer;
    c.iValue = iValue;
}

// NULL and empty text count as equal here; a number on either side gives false, even against an
// equal number.
bool CLogRow::sameText(int iColumn, const CLogRow &o) const
{
    const Cell &a = m_cells.at(size_t(iColumn));
    const Cell &b = o.m_cells.at(size_t(iColumn));
    const auto bytes = [](const Cell &c) { return c.kind == Kind::Null ? 0u : c.text.uiBytes; };
    const auto isText = [](const Cell &c) {
        return c.kind == Kind::Null || c.kind == Kind::Text || c.kind == Kind::Text16;
    };
    if (!isText(a) || !isText(b))
        return false;
    if (bytes(a) == 0 || bytes(b) == 0)
        return bytes(a) == bytes(b);
    // A text with a surrogate is kept as UTF-16, any other as UTF-8: one
    // text is always kept the same way.
    return a.kind == b.kind && a.text.uiBytes == b.text.uiBytes
           && std::memcmp(m_text.data() + a.text.uiOffset, o.m_text.data() + b.text.uiOffset, a.text.uiBytes) == 0;
}

// The leading letter keeps UTF-8 and UTF-16 texts with identical bytes from sharing a key. NULL,
// empty text and numbers all give the empty key.
std::string CLogRow::textKey(int iColumn) const
{
    const Cell &c = m_cells.at(size_t(iColumn));
    if ((c.kind != Kind::Text && c.kind != Kind::Text16) || c.text.uiBytes == 0)
        return std::string();
    std::string st(1, c.kind == Kind::Text ? 'u' : 'w');
    st.append(m_text, c.text.uiOffset, c.text.uiBytes);
    return st;
}

// On false the row is left holding the values before the unsupported one, so it must not be used
// as complete.
bool CLogRow::assign(const QVariantList &values)
{
    clear();
    for (const QVariant &v : values) {
        switch (v.userType()) {
        case QMetaType::QString:
            addText(*static_cast<const QString *>(v.constData()));
            break;
        case QMetaType::Int:
            addInteger(*static_cast<const int *>(v.constData()));
            break;
        case QMetaType::UInt:
            addInteger(*static_cast<const uint *>(v.constData()));
            break;
        case QMetaType::LongLong:
            addInteger(*static_cast<const qlonglong *>(v.constData()));
            break;
        case QMetaType::Double:
            addDouble(*static_cast<const double *>(v.constData()));
            break;
        default:
            return false;
        }
    }
    return true;
}

// NULL comes back as a null string variant, which assign() turns into NULL again; every integer
// comes back as qlonglong, whatever its type was.
QVariantList CLogRow::values() const
{
    QVariantList l;
    l.reserve(size());
    for (const Cell &c : m_cells) {
        switch (c.kind) {
        case Kind::Null:
            l.append(QVariant(QVariant::String));
            break;
        case Kind::Integer:
            l.append(qlonglong(c.iValue));
            break;
        case Kind::Double:
            l.append(c.dValue);
            break;
        case Kind::Text:
            l.append(QString::fromUtf8(m_text.data() + c.text.uiOffset, int(c.text.uiBytes)));
            break;
        case Kind::Text16: {
            QString st(int(c.text.uiBytes / sizeof(QChar)), Qt::Uninitialized);
            std::memcpy(st.data(), m_text.data() + c.text.uiOffset, c.text.uiBytes);
            l.append(st);
            break;
        }
        }
    }
    return l;
}

// Parameters count from 1, columns from 0. SQLITE_STATIC means SQLite makes no copy of the text.
int CLogRow::bindColumn(sqlite3_stmt *pStmt, int iParam, int iColumn) const
{
    const Cell &c = m_cells[size_t(iColumn)];
    switch (c.kind) {
    case Kind::Null:
        return sqlite3_bind_null(pStmt, iParam);
    case Kind::Integer:
        return sqlite3_bind_int64(pStmt, iParam, c.iValue);
    case Kind::Double:
        return sqlite3_bind_double(pStmt, iParam, c.dValue);
    case Kind::Text:
        // The empty text needs a pointer too: a null one would bind NULL.
        return sqlite3_bind_text(pStmt, iParam, c.text.uiBytes ? m_text.data() + c.text.uiOffset : "",
                                 int(c.text.uiBytes), SQLITE_STATIC);
    case Kind::Text16:
        return sqlite3_bind_text16(pStmt, iParam, m_text.data() + c.text.uiOffset, int(c.text.uiBytes), SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

// Requires that pPrevious is the row last bound to this statement and that its bindings were not
// cleared since, as skipped parameters keep their old values.
int CLogRow::bindOver(sqlite3_stmt *pStmt, const CLogRow *pPrevious) const
{
    if (!pPrevious || pPrevious->size() != size())
        return bind(pStmt);
    for (int i = 0; i < size(); ++i) {
        const Cell &c = m_cells[size_t(i)];
        const Cell &p = pPrevious->m_cells[size_t(i)];
        // Only NULLs and equal integers can be skipped. Text is bound again even when equal,
        // because the old binding points into the other row's buffer.
        if (c.kind == p.kind && (c.kind == Kind::Null || (c.kind == Kind::Integer && c.iValue == p.iValue)))
            continue;
        const int rc = bindColumn(pStmt, i + 1, i);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Stops at the first error, leaving the later parameters as they were.
int CLogRow::bind(sqlite3_stmt *pStmt) const
{
    for (int i = 0; i < size(); ++i) {
        const int rc = bindColumn(pStmt, i + 1, i);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

#pragma once

#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

struct sqlite3_stmt;

// One row of values made ready for SQLite: each column NULL, a 64-bit
// integer, a double or a text, the texts already UTF-8 in one buffer of the
// row. Binding it hands SQLite the bytes as they are (no copy, no encoding
// change, no allocation per value), as a program written against SQLite
// itself would; a row built on one thread may be bound on another.
//
// The values bind exactly as Qt's SQLite driver binds the QVariant they come
// from: a null QString as NULL, an empty one as the empty text, unsigned and
// 64-bit numbers as 64-bit integers. A text holding a UTF-16 surrogate is
// kept as UTF-16 and left to SQLite's own conversion, so that no text reads
// back differently from what Qt would store.
class CLogRow
{
public:
    // Empties the row; the buffers keep their room for the next one.
    void clear();
    // Room for nCells columns and nBytes of text without reallocating.
    void reserve(int nCells, int nBytes);

    void addNull();
    void addInteger(qint64 iValue);
    void addDouble(double dValue);
    void addText(const QString &st);
    // Replaces column iColumn (0-based) by an integer.
    void setInteger(int iColumn, qint64 iValue);

    int size() const { return int(m_cells.size()); }
    // Whether column iColumn holds the same text as that of o, as QString's
    // == compares them (NULL and the empty text are equal); numbers are not
    // texts and compare unequal.
    bool sameText(int iColumn, const CLogRow &o) const;
    // For a column holding a text or NULL: bytes that are equal for two
    // rows exactly when sameText holds.
    std::string textKey(int iColumn) const;

    // The row of a value list whose values are all QString, Int, UInt,
    // LongLong or Double; false (the row then undefined) for any other type.
    bool assign(const QVariantList &values);
    // The row as values Qt binds the same way (NULL as a null QString).
    QVariantList values() const;

    // Binds every column to parameters 1..size(); SQLITE_OK or the first
    // error. The row must stay unchanged until the statement is reset.
    int bind(sqlite3_stmt *pStmt) const;
    // The same over the bindings pPrevious left (null: binds every column):
    // a statement keeps its bindings through sqlite3_reset, so a NULL or an
    // integer that pPrevious bound to the same parameter is not bound again.
    // pPrevious must be the row bound last, still unchanged.
    int bindOver(sqlite3_stmt *pStmt, const CLogRow *pPrevious) const;
    // Binds column iColumn alone to parameter iParam.
    int bindColumn(sqlite3_stmt *pStmt, int iParam, int iColumn) const;

private:
    enum class Kind : unsigned char { Null, Integer, Double, Text, Text16 };
    struct Cell
    {
        Kind kind;
        union {
            qint64 iValue;
            double dValue;
            struct
            {
                quint32 uiOffset; // into m_text
                quint32 uiBytes;
            } text;
        };
    };
    std::vector<Cell> m_cells;
    std::string m_text;
};

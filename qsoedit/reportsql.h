#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The statements of the SQL report builder, composed without widgets. Table
// and field names are taken only from the database's own lists (the schema
// list and the table's column list), checked against them and written as
// quoted identifiers; every value an operator typed is bound (placeholders
// ":f1", ":f2", ... for the values of binds in order).
namespace reportsql {

// "name" with inner double quotes doubled.
QString quoteIdentifier(const QString &stName);

// A name of lKnown, compared as SQLite compares identifiers (ASCII case
// ignored).
bool isKnownName(const QStringList &lKnown, const QString &stName);

struct SOrderItem
{
    QString stField;
    bool bDescending = false;
};

// The parts of a report statement; stError names the refused table or field
// (and the parts are empty) when one is not in the database's lists.
struct SStatementParts
{
    QString stSelect; // "SELECT ... FROM table"
    QString stGroup; // " GROUP BY ..." or empty
    QString stOrder; // " ORDER BY ..." or empty
    QString stError;
    bool isValid() const { return stError.isEmpty(); }
    QString statement() const { return stSelect + stGroup + stOrder; }
};

// The select list in grid order, a Count column after the fields when
// grouped; lSchemaTables the schema list, lColumns the table's column list.
SStatementParts composeStatement(const QString &stTable, const QStringList &lSchemaTables, const QStringList &lColumns,
                                 const QStringList &lSelect, const QStringList &lGroup,
                                 const QList<SOrderItem> &lOrder);

// The placeholder of the value binds[iIndex].
QString placeholder(int iIndex);

// A statement that counts the rows of stStatement.
QString countStatement(const QString &stStatement);

// One term of a filter text.
enum class TermKind { Comparison, ExactMatch, PrefixMatch, Invalid };
enum class Joiner { None, And, Or };

struct STerm
{
    TermKind kind = TermKind::PrefixMatch;
    QString stOperator; // of a comparison: ">=", "<=", "<>", ">", "<" or "="
    QVariant value; // a comparison's number (qlonglong or double), a match's text
    QString stTerm; // the term as split (trimmed)
    Joiner joiner = Joiner::None;
};

// Classifies one trimmed term (its joiner stays None).
STerm classifyTerm(const QString &stTerm);
// Splits a trimmed filter text at "&" and "|" and classifies every term.
QList<STerm> splitTerms(const QString &stText);

// One result column's filter: its field name and editor text.
struct SColumnFilter
{
    QString stField;
    QString stText;
};

struct SCondition
{
    QString stSql; // " WHERE 1=1 ..." text
    QVariantList binds;
    QString stError; // description of a refused term or field; then not run
    bool isValid() const { return stError.isEmpty(); }
};

// The condition of all columns' filters: an always-true condition, then
// "AND" and each non-blank column's condition. A column's condition is its
// terms, each a parenthesised condition on its field followed by its
// joiner, enclosed together: "&" and "|" join the terms of one column only,
// so one column's "|" never escapes into the others' conditions. Values are
// bound in order. lColumns is the table's column list.
SCondition composeCondition(const QList<SColumnFilter> &lFilters, const QStringList &lColumns);

} // namespace reportsql

/*
 * Builds the SELECT of a report and the WHERE clause of its filters. The two are composed apart,
 * because SQL wants the condition between the FROM part and GROUP BY. A filter text is cut into
 * terms, each term is classified, and columnCondition() turns them into SQL while appending their
 * values to one list shared by the columns. A placeholder's number comes from that list's size, so
 * text and values must grow in step. A refusal is reported in stError and leaves the SQL text
 * empty.
 */
#include "qsoedit/reportsql.h"

#include <QRegularExpression>

namespace reportsql {

QString quoteIdentifier(const QString &stName)
{
    QString st = stName;
    // Doubling keeps a quote inside the name from ending the identifier: a"b comes out as "a""b".
    st.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + st + QLatin1Char('"');
}

bool isKnownName(const QStringList &lKnown, const QString &stName)
{
    // SQLite folds ASCII letters only when it compares identifiers.
    const auto fold = [](const QString &st) {
        QString out = st;
        for (QChar &c : out) {
            // Without this limit toLower() would also fold letters such as Ä and ä, which SQLite
            // keeps apart.
            if (c.unicode() < 128)
                c = c.toLower();
        }
        return out;
    };
    const QString stWanted = fold(stName);
    for (const QString &st : lKnown) {
        if (fold(st) == stWanted)
            return true;
    }
    return false;
}

SStatementParts composeStatement(const QString &stTable, const QStringList &lSchemaTables, const QStringList &lColumns,
                                 const QStringList &lSelect, const QStringList &lGroup, const QList<SOrderItem> &lOrder)
{
    SStatementParts parts;
    if (!isKnownName(lSchemaTables, stTable)) {
        parts.stError = QStringLiteral("The database has no table or view \"%1\".").arg(stTable);
        return parts;
    }
    // Names from the three lists are checked before any SQL is put together, so a refused field
    // leaves no half-built part.
    QStringList lAll = lSelect + lGroup;
    for (const SOrderItem &o : lOrder)
        lAll << o.stField;
    for (const QString &stField : lAll) {
        if (!isKnownName(lColumns, stField)) {
            parts.stError = QStringLiteral("The table \"%1\" has no field \"%2\".").arg(stTable, stField);
            return parts;
        }
    }
    QStringList lSelected;
    for (const QString &st : lSelect)
        lSelected << quoteIdentifier(st);
    if (!lGroup.isEmpty())
        lSelected << QStringLiteral("COUNT(*) AS \"Count\"");
    parts.stSelect = QStringLiteral("SELECT ") + lSelected.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                     + quoteIdentifier(stTable);
    if (!lGroup.isEmpty()) {
        QStringList lGrouped;
        for (const QString &st : lGroup)
            lGrouped << quoteIdentifier(st);
        parts.stGroup = QStringLiteral(" GROUP BY ") + lGrouped.join(QStringLiteral(", "));
    }
    if (!lOrder.isEmpty()) {
        QStringList lOrdered;
        for (const SOrderItem &o : lOrder)
            lOrdered << quoteIdentifier(o.stField) + (o.bDescending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        parts.stOrder = QStringLiteral(" ORDER BY ") + lOrdered.join(QStringLiteral(", "));
    }
    return parts;
}

QString placeholder(int iIndex)
{
    return QStringLiteral(":f%1").arg(iIndex + 1);
}

QString countStatement(const QString &stStatement)
{
    // The subquery makes a grouped statement count its groups; COUNT(*) put straight into it would
    // give one number per group.
    return QStringLiteral("SELECT COUNT(*) FROM (") + stStatement + QLatin1Char(')');
}

namespace {

// A number as the C locale writes it, blanks around allowed; an integer when
// written without decimal point or exponent (a real when too long for one).
bool parseNumber(const QString &stText, QVariant *pValue)
{
    static const QRegularExpression reNumber(QStringLiteral("^\\s*([+-]?\\d+(\\.\\d*)?([eE][+-]?\\d+)?)\\s*$"));
    const QRegularExpressionMatch m = reNumber.match(stText);
    if (!m.hasMatch())
        return false;
    const QString stNumber = m.captured(1);
    if (m.capturedLength(2) == 0 && m.capturedLength(3) == 0) {
        bool bOk = false;
        const qlonglong iValue = stNumber.toLongLong(&bOk);
        if (bOk) {
            *pValue = iValue;
            return true;
        }
    }
    bool bOk = false;
    const double dValue = stNumber.toDouble(&bOk);
    if (bOk)
        *pValue = dValue;
    return bOk;
}

} // namespace

STerm classifyTerm(const QString &stTerm)
{
    STerm term;
    term.stTerm = stTerm;
    static const char *const twoLetter[] = {">=", "<=", "<>"};
    static const char *const oneLetter[] = {">", "<"};
    // The two-letter operators must be tried first: ">=5" also starts with ">", which would leave
    // "=5", no number, and make the term Invalid.
    for (const auto *list : {&twoLetter[0], &oneLetter[0]}) {
        const int n = list == &twoLetter[0] ? 3 : 2;
        for (int i = 0; i < n; ++i) {
            const QLatin1String op(list[i]);
            if (!stTerm.startsWith(op))
                continue;
            term.stOperator = op;
            term.kind = parseNumber(stTerm.mid(op.size()), &term.value) ? TermKind::Comparison : TermKind::Invalid;
            return term;
        }
    }
    // "=14" compares as a number, while "=DL" becomes an exact text match. Unlike the operators
    // above, "=" accepts text.
    if (stTerm.startsWith(QLatin1Char('='))) {
        const QString stRest = stTerm.mid(1);
        if (parseNumber(stRest, &term.value)) {
            term.kind = TermKind::Comparison;
            term.stOperator = QStringLiteral("=");
        } else {
            term.kind = TermKind::ExactMatch;
            term.value = stRest;
        }
        return term;
    }
    // A bare number lands here too: "14" is not compared but matches values whose text begins with
    // 14.
    term.kind = TermKind::PrefixMatch;
    term.value = stTerm;
    return term;
}

QList<STerm> splitTerms(const QString &stText)
{
    QList<STerm> lTerms;
    QString stRest = stText;
    while (!stRest.isEmpty()) {
        const int iAnd = stRest.indexOf(QLatin1Char('&'));
        const int iOr = stRest.indexOf(QLatin1Char('|'));
        int iAt = -1;
        // Cuts at whichever sign comes first. ">10&<20|5" has "&" at 3 and "|" at 7, giving ">10"
        // with And, then "<20" with Or, then "5" with None.
        if (iAnd >= 0 && (iOr < 0 || iAnd < iOr))
            iAt = iAnd;
        else if (iOr >= 0)
            iAt = iOr;
        if (iAt < 0) {
            lTerms << classifyTerm(stRest.trimmed());
            stRest.clear();
            continue;
        }
        STerm term = classifyTerm(stRest.left(iAt).trimmed());
        term.joiner = stRest.at(iAt) == QLatin1Char('&') ? Joiner::And : Joiner::Or;
        lTerms << term;
        stRest = stRest.mid(iAt + 1);
    }
    return lTerms;
}

namespace {

// One column's terms as one parenthesised condition, its values appended to
// binds: whatever "&" or "|" the column's text holds joins that column's
// terms only, never the other columns' conditions.
QString columnCondition(const QString &stField, const QString &stText, QVariantList &binds, QString *pstError)
{
    const QString stQuoted = quoteIdentifier(stField);
    QString stSql = QStringLiteral("(");
    for (const STerm &t : splitTerms(stText)) {
        switch (t.kind) {
        case TermKind::Invalid:
            *pstError = QStringLiteral("The filter term \"%1\" of the field \"%2\" is refused: \"%3\" must be "
                                       "followed by a number.")
                            .arg(t.stTerm, stField, t.stOperator);
            return QString();
        case TermKind::Comparison:
            // The size is read before the value is appended, so the first value, at index 0, gets
            // ":f1". Passing the texts in one arg() call keeps a "%2" inside a field name from
            // being taken for a marker.
            stSql += QStringLiteral(" (%1 %2 %3)").arg(stQuoted, t.stOperator, placeholder(binds.size()));
            binds << t.value;
            break;
        case TermKind::ExactMatch:
            // LIKE without an added "%" must match the whole value, but by SQLite's default it
            // ignores ASCII case, so "=dl" also finds "DL".
            stSql += QStringLiteral(" (%1 LIKE %2)").arg(stQuoted, placeholder(binds.size()));
            binds << t.value.toString();
            break;
        case TermKind::PrefixMatch:
            stSql += QStringLiteral(" (%1 LIKE %2)").arg(stQuoted, placeholder(binds.size()));
            binds << QVariant(t.value.toString() + QLatin1Char('%'));
            break;
        }
        // No inner grouping is added, so SQL's own precedence applies: in "a|b&c" the AND binds b
        // and c first.
        if (t.joiner == Joiner::And)
            stSql += QStringLiteral(" AND");
        else if (t.joiner == Joiner::Or)
            stSql += QStringLiteral(" OR");
    }
    return stSql + QStringLiteral(" )");
}

} // namespace

SCondition composeCondition(const QList<SColumnFilter> &lFilters, const QStringList &lColumns)
{
    SCondition cond;
    QString stSql = QStringLiteral(" WHERE 1=1");
    for (const SColumnFilter &f : lFilters) {
        const QString stText = f.stText.trimmed();
        if (stText.isEmpty())
            continue;
        // Checked only after the blank test, so an unknown field with a blank filter is passed
        // over, not refused.
        if (!isKnownName(lColumns, f.stField)) {
            cond.stError = QStringLiteral("The table has no field \"%1\" to filter.").arg(f.stField);
            return cond;
        }
        // Sharing cond.binds carries the numbering on: after a column with two values the next one
        // starts at ":f3".
        const QString stColumn = columnCondition(f.stField, stText, cond.binds, &cond.stError);
        if (!cond.isValid())
            return cond;
        stSql += QStringLiteral(" AND ") + stColumn;
    }
    cond.stSql = stSql;
    return cond;
}

} // namespace reportsql

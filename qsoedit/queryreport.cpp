/*
 * Holds the column layout of a table report and converts it to and from JSON. addField appends
 * columns, the setters change one column found by its field name, and toJson writes the shown
 * columns in visible order before the others. fromJson passes each saved object back through
 * addField, so a reloaded report numbers its fields in the saved order, which may differ from the
 * order they were first added in. iShown and iGrouped count as on only at 2, and the JSON keeps
 * just a boolean for each.
 */
#include "qsoedit/queryreport.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>

SQueryField::SQueryField(const QString &stName, const QString &stDisplay, int iPos)
    : stFieldName(stName), stDisplayName(stDisplay), iPosition(iPos), iVisiblePos(iPos)
{
}

SQueryReport::SQueryReport(const QString &stTableName, const QString &stReportName)
    : m_stTableName(stTableName), m_stReportName(stReportName)
{
}

const QMap<QString, QString> &SQueryReport::defaultDisplayNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QMap<QString, QString> names = [] {
        const char *const rows[][2] = {{"recId", "RecID"},
                                       {"uiMyIdx", "Idx"},
                                       {"myCall", "My Call"},
                                       {"stCall", "Call"},
                                       {"startTime", "Time start"},
                                       {"endTime", "Time end"},
                                       {"qslSent", "QSL sent"},
                                       {"qslRecv", "QSL recv."},
                                       {"frRx", "Fr RX"},
                                       {"frTx", "Fr TX"},
                                       {"dxPfx", "DX pfx"},
                                       {"stMode", "Mode"},
                                       {"stRstSent", "Rst sent"},
                                       {"stRstRcvd", "Rst rcvd"},
                                       {"stExchgSent", "Exchg sent"},
                                       {"stExchgRcvd", "Exchg rcvd"},
                                       {"stName", "Name"},
                                       {"stQTH", "QTH"},
                                       {"stInfo", "Info"},
                                       {"stQslTo", "Qsl to"},
                                       {"stDom", "Dom"},
                                       {"stCardFileName", "Card filename"},
                                       {"bandName", "Band"},
                                       {"eQslRecv", "eQSL recv"},
                                       {"eQslSent", "eQSL sent"},
                                       {"loTWQslRecv", "LoTW QSL recv"},
                                       {"loTWQslSent", "LoTW QSL sent"},
                                       {"qslFlags", "QSL sent/recv state"}};
        QMap<QString, QString> m;
        for (const auto &r : rows)
            m.insert(QLatin1String(r[0]), QLatin1String(r[1]));
        return m;
    }();
    return names;
}

// An empty display name is looked up in the defaults, and a field unknown there shows its own
// name: "frRx" gives "Fr RX", "foo" stays "foo". A saved object that is not empty takes precedence
// over both names passed in.
void SQueryReport::addField(QString stDisplayName, const QString &stFieldName, const QJsonObject &saved)
{
    if (stDisplayName.isEmpty())
        stDisplayName = defaultDisplayNames().value(stFieldName, stFieldName);
    // Read before the insert, the count is the new field's index: the third field gets 2.
    const int iPos = m_fields.size();
    if (saved.isEmpty()) {
        m_fields.insert(iPos, SQueryField(stFieldName, stDisplayName, iPos));
        return;
    }
    SQueryField field = readField(saved);
    // The JSON has no key for iPosition, so it is set here; iVisiblePos keeps its saved value.
    field.iPosition = iPos;
    m_fields.insert(iPos, field);
}

// Compares names case-sensitively and returns the first match, so a second field of the same name
// is out of the setters' reach. The pointer leads to the element in m_fields itself, which lets
// the setters change it in place.
SQueryField *SQueryReport::find(const QString &stField)
{
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it->stFieldName == stField)
            return &*it;
    }
    return nullptr;
}

const SQueryField *SQueryReport::find(const QString &stField) const
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (it->stFieldName == stField)
            return &*it;
    }
    return nullptr;
}

// An unknown field name is ignored without notice, as in the other setters.
void SQueryReport::setFieldVisible(const QString &stField, int iState)
{
    if (SQueryField *p = find(stField))
        p->iShown = iState;
}

void SQueryReport::setFieldGrouped(const QString &stField, int iState)
{
    if (SQueryField *p = find(stField))
        p->iGrouped = iState;
}

void SQueryReport::setFieldSortOrder(const QString &stField, int iType)
{
    if (SQueryField *p = find(stField))
        p->iSortOrder = iType;
}

// The other fields are not shifted, so two may share a position; fieldsForSaving settles such
// ties.
void SQueryReport::setFieldVisiblePos(const QString &stField, int iPos)
{
    if (SQueryField *p = find(stField))
        p->iVisiblePos = iPos;
}

void SQueryReport::setFieldFilter(const QString &stField, const QString &stFilter)
{
    if (SQueryField *p = find(stField))
        p->stFilter = stFilter;
}

QString SQueryReport::fieldFilter(const QString &stField) const
{
    const SQueryField *p = find(stField);
    // An unknown field and a field without a filter both give an empty string.
    return p ? p->stFilter : QString();
}

// A key that is missing or of the wrong type falls back to empty text, 0 or false, so reading
// never fails. The key names must match those in writeField.
SQueryField SQueryReport::readField(const QJsonObject &obj)
{
    SQueryField f;
    f.stFieldName = obj.value(QLatin1String("fieldName")).toString();
    f.stDisplayName = obj.value(QLatin1String("AliasName")).toString();
    f.iVisiblePos = obj.value(QLatin1String("VisiblePos")).toInt(0);
    f.iShown = obj.value(QLatin1String("isVisible")).toBool() ? 2 : 0;
    f.iGrouped = obj.value(QLatin1String("isGrouped")).toBool() ? 2 : 0;
    f.iSortOrder = obj.value(QLatin1String("SortOrderType")).toInt(0);
    f.stFilter = obj.value(QLatin1String("Filter")).toString();
    return f;
}

QJsonObject SQueryReport::writeField(const SQueryField &field)
{
    QJsonObject obj;
    obj.insert(QLatin1String("fieldName"), field.stFieldName);
    obj.insert(QLatin1String("AliasName"), field.stDisplayName);
    obj.insert(QLatin1String("VisiblePos"), field.iVisiblePos);
    // A state of 1 is written as false and comes back from readField as 0.
    obj.insert(QLatin1String("isVisible"), field.iShown == 2);
    obj.insert(QLatin1String("isGrouped"), field.iGrouped == 2);
    obj.insert(QLatin1String("SortOrderType"), field.iSortOrder);
    obj.insert(QLatin1String("Filter"), field.stFilter);
    return obj;
}

QList<SQueryField> SQueryReport::fieldsForSaving() const
{
    QList<SQueryField> lShown;
    QList<SQueryField> lHidden;
    // Fields that are not shown keep their m_fields order; their iVisiblePos plays no part here.
    for (const SQueryField &f : m_fields)
        (f.iShown == 2 ? lShown : lHidden).append(f);
    // Stable, so shown fields with equal positions keep their m_fields order. Shown A at 2, shown
    // B at 0 and hidden C at 1 come out as B, A, C.
    std::stable_sort(lShown.begin(), lShown.end(),
                     [](const SQueryField &a, const SQueryField &b) { return a.iVisiblePos < b.iVisiblePos; });
    return lShown + lHidden;
}

// The saved name is the argument, not m_stReportName, so a report can be stored under another name
// without being changed.
QJsonObject SQueryReport::toJson(const QString &stName) const
{
    QJsonArray fields;
    for (const SQueryField &f : fieldsForSaving())
        fields.append(writeField(f));
    QJsonObject obj;
    obj.insert(QLatin1String("AliasName"), stName);
    obj.insert(QLatin1String("TableName"), m_stTableName);
    obj.insert(QLatin1String("Fields"), fields);
    return obj;
}

// Fails only when "Fields" is missing or no array. The report is built in a local object and
// assigned at the end, so on failure *pReport keeps its old content.
bool SQueryReport::fromJson(const QJsonObject &obj, SQueryReport *pReport)
{
    const QJsonValue fields = obj.value(QLatin1String("Fields"));
    if (!fields.isArray())
        return false;
    SQueryReport report(obj.value(QLatin1String("TableName")).toString(),
                        obj.value(QLatin1String("AliasName")).toString());
    for (const QJsonValue &v : fields.toArray()) {
        const QJsonObject field = v.toObject();
        // Not an object (or an empty one): a new field without a name.
        report.addField(QString(), field.value(QLatin1String("fieldName")).toString(), field);
    }
    *pReport = report;
    return true;
}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// One field of a report of the SQL report builder: a column of the report's
// table with the grid's settings for it. A plain record owned by its report.
struct SQueryField
{
    SQueryField() = default;
    // Hidden, not grouped, no sort order, empty filter, VisiblePos = position.
    SQueryField(const QString &stName, const QString &stDisplay, int iPos);

    QString stFieldName;
    QString stDisplayName;
    int iPosition = -1; // order of adding, key of the report's map; never saved
    int iVisiblePos = -1; // place among the shown fields, -1 when hidden
    int iShown = 0; // Qt check state: 0 hidden, 2 shown
    int iGrouped = 0; // Qt check state: 0 not grouped, 2 grouped
    int iSortOrder = 0; // 0 none, 1 ascending, 2 descending
    QString stFilter; // the text of the field's filter editor
};

// One entry of the builder's list: the log view itself or a saved report.
// Its fields are kept by position; the setters change the first field (in
// position order) of the given name and ignore a name no field carries.
class SQueryReport
{
public:
    explicit SQueryReport(const QString &stTableName = QString(), const QString &stReportName = QString());

    // Field name -> display name, the same 28 rows for every report.
    static const QMap<QString, QString> &defaultDisplayNames();

    // An empty display name becomes the default one of the field, else the
    // field name. With an empty saved object the field is made new at the
    // next position; otherwise it is read from the object (readField).
    void addField(QString stDisplayName, const QString &stFieldName, const QJsonObject &saved = QJsonObject());

    void setFieldVisible(const QString &stField, int iState);
    void setFieldGrouped(const QString &stField, int iState);
    void setFieldSortOrder(const QString &stField, int iType);
    void setFieldVisiblePos(const QString &stField, int iPos);
    void setFieldFilter(const QString &stField, const QString &stFilter);
    QString fieldFilter(const QString &stField) const;

    QString tableName() const { return m_stTableName; }
    QString reportName() const { return m_stReportName; }
    QMap<int, SQueryField> fields() const { return m_fields; }

    // A field from a saved field object; missing keys read as the empty
    // text, 0 or false. The position is not in the object.
    static SQueryField readField(const QJsonObject &obj);
    static QJsonObject writeField(const SQueryField &field);
    // Every field once: the shown ones by ascending VisiblePos (ties in
    // position order), then the hidden ones in position order.
    QList<SQueryField> fieldsForSaving() const;

    // The saved form: "AliasName" stName, "TableName" and "Fields".
    QJsonObject toJson(const QString &stName) const;
    // A report from a saved object; false (report untouched) unless its
    // "Fields" is an array.
    static bool fromJson(const QJsonObject &obj, SQueryReport *pReport);

private:
    SQueryField *find(const QString &stField);
    const SQueryField *find(const QString &stField) const;

    QString m_stTableName;
    QString m_stReportName;
    QMap<int, SQueryField> m_fields;
};

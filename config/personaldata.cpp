/*
 * Moves the station record between memory and its settings group. Two tables of key and member
 * pointer drive both directions, so a text field added to a table is loaded and saved alike, while
 * the two coordinates are handled by name. Construction loads and destruction saves, so the object
 * destroyed last decides what stays in the group.
 */
#include "config/personaldata.h"

#include "config/settings.h"

namespace {

// The text fields with their keys, in the order the group is written; the
// coordinates stand between "stLocator" and "state".
struct TextField
{
    const char *key;
    QString PersonalData::*field;
};

const TextField kLeadingFields[] = {
    {"call", &PersonalData::call},
    {"name", &PersonalData::name},
    {"qth", &PersonalData::qth},
    {"equipments", &PersonalData::equipments},
    {"rst", &PersonalData::rst},
    {"info", &PersonalData::info},
    {"stLocator", &PersonalData::stLocator},
};

const TextField kTrailingFields[] = {
    {"state", &PersonalData::state},
    {"cnty", &PersonalData::cnty},
    {"iota", &PersonalData::iota},
};

} // namespace

QString PersonalData::groupName()
{
    return QStringLiteral("Personal data");
}

QString PersonalData::defaultReport()
{
    return QStringLiteral("599");
}

PersonalData::PersonalData()
{
    load();
}

PersonalData::~PersonalData()
{
    save();
}

void PersonalData::load()
{
    Settings s;
    s.sync();
    s.beginGroup(groupName());
    for (const TextField &f : kLeadingFields)
        this->*f.field = s.value(QLatin1String(f.key)).toString();
    for (const TextField &f : kTrailingFields)
        this->*f.field = s.value(QLatin1String(f.key)).toString();
    // The loop above has already read this key, without a default; this second read must come
    // after it, or a missing report would end up empty instead of "599".
    rst = s.value(QStringLiteral("rst"), defaultReport()).toString();
    longitude = s.value(QStringLiteral("longitude"), 0.0).toDouble();
    latitude = s.value(QStringLiteral("latitude"), 0.0).toDouble();
    s.endGroup();
}

void PersonalData::save() const
{
    Settings s;
    s.beginGroup(groupName());
    for (const TextField &f : kLeadingFields)
        s.setValue(QLatin1String(f.key), this->*f.field);
    s.setValue(QStringLiteral("longitude"), longitude);
    s.setValue(QStringLiteral("latitude"), latitude);
    for (const TextField &f : kTrailingFields)
        s.setValue(QLatin1String(f.key), this->*f.field);
    s.endGroup();
    s.sync();
}

#pragma once

#include <QString>

// The operator's own station data, kept in the ini file (Settings) as the
// group "Personal data".
//
// A value record: default construction loads the group (every missing key
// gives its default), copying and assigning copy every field, and every
// object, copies included, writes the whole group when it is destroyed, so
// a copy that goes out of scope leaves its values in the file.
//
// Threading: GUI thread only.
struct PersonalData
{
    PersonalData();
    PersonalData(const PersonalData &other) = default;
    PersonalData &operator=(const PersonalData &other) = default;
    ~PersonalData();

    void load();
    void save() const;

    static QString groupName();
    static QString defaultReport();

    QString call;
    QString name;
    QString qth;
    QString rst;
    QString info;
    QString stLocator;
    QString equipments;
    double longitude = 0; // degrees
    double latitude = 0; // degrees
    QString state;
    QString cnty;
    QString iota;
};

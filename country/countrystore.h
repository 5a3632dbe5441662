#pragma once

#include <QSqlDatabase>
#include <QString>

// What the country mirror needs of the logbook database: its connection and
// one number in the grouped settings table. The logbook database object
// implements it, so the country code writes to the logbook without linking
// the logbook. Same threading and group rules as that object (groups do not
// nest; GUI thread for the connection).
class CountryStore
{
public:
    virtual ~CountryStore() = default;

    virtual QSqlDatabase database() const = 0;
    virtual bool beginGroup(const QString &stSection) = 0;
    virtual void endGroup() = 0;
    virtual int valueUInt(const QString &stKey, int iDefault = 0) = 0;
    virtual bool setValueUInt(const QString &stKey, int iValue) = 0;
};

#pragma once

#include <QObject>
#include <QString>

// Country flag names: the base name of a 24 x 24 flag picture,
// ":/res/flags/24x24/flag_<name>.png", for a prefix entry of the country data
// or for a call sign. The name is the entity's country name, lower-cased with
// blanks turned into "_", unless the override table gives another; an entity
// whose name matches no picture gets a name without one, and so no flag.
//
// Threading: the look-ups hold the country data's lock (dxccMutex()) and may
// run in any thread; the override table is filled under the same lock.

// Constructing one fills the process-wide override table, which outlives it.
// The main window makes one, as a temporary, after the country data.
class CCountryMap : public QObject
{
    Q_OBJECT
public:
    explicit CCountryMap(QObject *parent = nullptr);
    ~CCountryMap() override;
};

// The flag name of the entity of a prefix entry, or empty for an index that
// names no prefix entry.
QString countryFlagName(int iPrefixIndex);
// The flag name for a call: its prefix entry as the resolver finds it; empty
// for a call that resolves to none.
QString countryFlagNameForCall(const QString &stCall);
// The picture of a flag name (lower-cased again); an empty name gives a path
// that names no picture.
QString countryFlagPath(const QString &stFlagName);

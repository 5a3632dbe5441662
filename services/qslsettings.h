#pragma once

#include <QString>

class CDBQuorvel;

// One protected login password as the settings table holds it: the secret
// in memory, the text stored under its key (a marker of the secret store,
// empty, or the clear text an older installation left) and whether the
// stored text must be kept because the secret behind it could not be read.
struct SProtectedPassword
{
    QString stSecret; // in memory only; never logged
    QString stStored; // what the key held when read
    bool bKeep = false; // unreadable: a save keeps stStored
    bool bClearText = false; // stStored was the clear text itself
    bool bChanged = false; // edited since it was read

    // Reads the secret behind stStored (entry stName of the secret store).
    void load(const QString &stName, const QString &stStoredValue);
    // The operator's new password.
    void edit(const QString &stNewSecret);
    // What to write under the key: unchanged since a marker (or an
    // unreadable secret) was read, the stored text as it was; otherwise the
    // secret goes to the secret store and its marker is returned. Never the
    // clear text: when the store refuses, an earlier marker or nothing.
    QString storedValue(const QString &stName);
};

// The logins of the three QSL services in the settings table: section
// "QSLSettingsDlg" (eQSL, with the legacy LoTW pair of an older two-way
// choice), "ClubLogSettingsDlg" and "LoTwSettings". The settings page writes
// them; the service clients read them when they are made. Passwords live in
// the secret store, under the entry "<section>/<key>"; the table holds only
// its marker.
struct SQslSettings
{
    static QString eQslSection();
    static QString clubLogSection();
    static QString loTwSection();
    // "/usr/bin/tqsl": where Debian's trustedqsl puts the signing program.
    static QString defaultSigningProgram();
    // The secret store's entry for a password key of a section.
    static QString entryName(const QString &stSection, const QString &stKey);

    // "QSLSettingsDlg"
    bool bUseQslService = false;
    QString stQslServiceType = QStringLiteral("eqsl"); // "eqsl" or "lotw"
    QString stLoginEQsl;
    SProtectedPassword pwdEQsl;
    QString stLegacyLoginLoTW;
    SProtectedPassword pwdLegacyLoTW;
    // "ClubLogSettingsDlg"
    bool bUseClubLogService = false;
    QString stLoginClubLog; // the account's e-mail address
    SProtectedPassword pwdClubLog;
    // "LoTwSettings"
    bool bUseLoTwService = false;
    QString stLoginLoTW;
    SProtectedPassword pwdLoTW;
    QString stLocationLoTW;
    QString stProgramLoTW = defaultSigningProgram();

    // Reads the three sections; the secret store is asked once they are
    // closed (it may wait on D-Bus). A closed logbook leaves the defaults.
    void load(CDBQuorvel &db);
    // Writes the three sections, each key in its order. The eQSL login and
    // password are always written; with the service type "lotw" the legacy
    // pair as well. False when the table refused a key or the logbook is
    // closed. With the no-save flag nothing is written, to the table or the
    // secret store.
    bool save(CDBQuorvel &db);
};

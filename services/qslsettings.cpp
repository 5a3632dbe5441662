/*
 * Moves the logins of the QSL services between memory and the settings table, sending each
 * password through the secret store. Loading reads the table sections first and then resolves the
 * passwords; saving obtains the texts to store first and then writes the sections. Each password
 * carries flags from load to save that decide whether its old text is written back or the secret
 * is stored anew. A save therefore needs a load before it: on a fresh object the unedited
 * passwords would be written as empty.
 */
#include "services/qslsettings.h"

#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/secretstore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQslSettings, "kova.services.qslsettings")

void SProtectedPassword::load(const QString &stName, const QString &stStoredValue)
{
    stStored = stStoredValue;
    const SecretStore::SStoredSecret secret = SecretStore::instance().readSetting(stName, stStored);
    stSecret = secret.stSecret;
    bKeep = !secret.bReadable;
    bClearText = secret.bClearText;
}

void SProtectedPassword::edit(const QString &stNewSecret)
{
    // Marks the password as changed even when the text is the same. This flag outranks bKeep, so
    // the operator can replace a secret that could not be read.
    stSecret = stNewSecret;
    bChanged = true;
}

QString SProtectedPassword::storedValue(const QString &stName)
{
    // An unedited marker or unreadable secret goes back as it was, without asking the store.
    // Unedited clear text that was readable falls through and is moved into the store, as does
    // every edited password.
    if (!bChanged && (bKeep || !bClearText))
        return stStored;
    QString stNew;
    QString stError;
    if (!SecretStore::instance().storeSetting(stName, stSecret, stNew, &stError)) {
        qCWarning(lcQslSettings).noquote() << "the password" << stName << "is not saved:" << stError;
        // The flags stay as they are, so the next save tries the store again with the secret still
        // in memory.
        return SecretStore::isMarker(stStored) ? stStored : QString();
    }
    // From here the object looks as if the new marker had just been loaded: another save without
    // an edit returns it without storing again.
    stStored = stNew;
    bKeep = false;
    bClearText = false;
    bChanged = false;
    return stNew;
}

QString SQslSettings::eQslSection()
{
    return QStringLiteral("QSLSettingsDlg");
}

QString SQslSettings::clubLogSection()
{
    return QStringLiteral("ClubLogSettingsDlg");
}

QString SQslSettings::loTwSection()
{
    return QStringLiteral("LoTwSettings");
}

QString SQslSettings::defaultSigningProgram()
{
    return QStringLiteral("/usr/bin/tqsl");
}

QString SQslSettings::entryName(const QString &stSection, const QString &stKey)
{
    // Load and save must build the same name or the secret is not found again. The section keeps
    // the two "pwdLoTW" keys apart: "QSLSettingsDlg/pwdLoTW" and "LoTwSettings/pwdLoTW".
    return stSection + QLatin1Char('/') + stKey;
}

void SQslSettings::load(CDBQuorvel &db)
{
    // A logbook that did not open gives the defaults (and no SQL warnings).
    if (!db.isOpen())
        return;
    QString stEQslPwd;
    QString stLegacyPwd;
    // A section that cannot be opened leaves its fields at their present values, and its passwords
    // are then loaded from an empty text.
    if (db.beginGroup(eQslSection())) {
        bUseQslService = db.valueBool(QStringLiteral("bUseQSLService"), false);
        stQslServiceType = db.value(QStringLiteral("qslServiceType"), QStringLiteral("eqsl"));
        stEQslPwd = db.value(QStringLiteral("pwdEQSL"));
        stLegacyPwd = db.value(QStringLiteral("pwdLoTW"));
        stLoginEQsl = db.value(QStringLiteral("loginEQSL"));
        stLegacyLoginLoTW = db.value(QStringLiteral("loginLoTW"));
        db.endGroup();
    }
    QString stClubLogPwd;
    if (db.beginGroup(clubLogSection())) {
        bUseClubLogService = db.valueBool(QStringLiteral("bUseClubLogService"), false);
        stLoginClubLog = db.value(QStringLiteral("loginClubLog"));
        stClubLogPwd = db.value(QStringLiteral("pwdClubLog"));
        db.endGroup();
    }
    QString stLoTwPwd;
    if (db.beginGroup(loTwSection())) {
        bUseLoTwService = db.valueBool(QStringLiteral("bUseLoTwService"), false);
        stLoginLoTW = db.value(QStringLiteral("loginLoTW"));
        stLoTwPwd = db.value(QStringLiteral("pwdLoTW"));
        stLocationLoTW = db.value(QStringLiteral("locationLoTW"));
        stProgramLoTW = db.value(QStringLiteral("programLoTW"), defaultSigningProgram());
        db.endGroup();
    }
    pwdEQsl.load(entryName(eQslSection(), QStringLiteral("pwdEQSL")), stEQslPwd);
    pwdLegacyLoTW.load(entryName(eQslSection(), QStringLiteral("pwdLoTW")), stLegacyPwd);
    pwdClubLog.load(entryName(clubLogSection(), QStringLiteral("pwdClubLog")), stClubLogPwd);
    pwdLoTW.load(entryName(loTwSection(), QStringLiteral("pwdLoTW")), stLoTwPwd);
}

bool SQslSettings::save(CDBQuorvel &db)
{
    // Must come before the storedValue calls, which can already write to the secret store.
    if (Settings::isSavingDisabled() || !db.isOpen())
        return false;
    // The secret store first, outside the sections.
    const QString stEQslPwd = pwdEQsl.storedValue(entryName(eQslSection(), QStringLiteral("pwdEQSL")));
    // Any type other than "eqsl" counts as the legacy choice and is written back as "lotw". With
    // "eqsl" the legacy password is not sent to the store and its two keys in the table stay
    // untouched.
    const bool bLegacy = stQslServiceType != QLatin1String("eqsl");
    const QString stLegacyPwd =
        bLegacy ? pwdLegacyLoTW.storedValue(entryName(eQslSection(), QStringLiteral("pwdLoTW"))) : QString();
    const QString stClubLogPwd = pwdClubLog.storedValue(entryName(clubLogSection(), QStringLiteral("pwdClubLog")));
    const QString stLoTwPwd = pwdLoTW.storedValue(entryName(loTwSection(), QStringLiteral("pwdLoTW")));

    bool bOk = db.beginGroup(eQslSection());
    if (bOk) {
        bOk = db.setValueBool(QStringLiteral("bUseQSLService"), bUseQslService);
        // The call stands left of && so that it runs even after an earlier failure: one refused
        // key does not keep the later ones from being written.
        bOk = db.setValue(QStringLiteral("qslServiceType"), bLegacy ? QStringLiteral("lotw") : QStringLiteral("eqsl"))
              && bOk;
        bOk = db.setValue(QStringLiteral("pwdEQSL"), stEQslPwd) && bOk;
        bOk = db.setValue(QStringLiteral("loginEQSL"), stLoginEQsl) && bOk;
        if (bLegacy) {
            bOk = db.setValue(QStringLiteral("pwdLoTW"), stLegacyPwd) && bOk;
            bOk = db.setValue(QStringLiteral("loginLoTW"), stLegacyLoginLoTW) && bOk;
        }
        db.endGroup();
    }
    // Tried even when the section before it failed; a section that does not open only turns the
    // result to false.
    if (db.beginGroup(clubLogSection())) {
        bOk = db.setValueBool(QStringLiteral("bUseClubLogService"), bUseClubLogService) && bOk;
        bOk = db.setValue(QStringLiteral("loginClubLog"), stLoginClubLog) && bOk;
        bOk = db.setValue(QStringLiteral("pwdClubLog"), stClubLogPwd) && bOk;
        db.endGroup();
    } else {
        bOk = false;
    }
    if (db.beginGroup(loTwSection())) {
        bOk = db.setValueBool(QStringLiteral("bUseLoTwService"), bUseLoTwService) && bOk;
        bOk = db.setValue(QStringLiteral("loginLoTW"), stLoginLoTW) && bOk;
        bOk = db.setValue(QStringLiteral("pwdLoTW"), stLoTwPwd) && bOk;
        bOk = db.setValue(QStringLiteral("locationLoTW"), stLocationLoTW) && bOk;
        bOk = db.setValue(QStringLiteral("programLoTW"), stProgramLoTW) && bOk;
        db.endGroup();
    } else {
        bOk = false;
    }
    return bOk;
}

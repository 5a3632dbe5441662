// Not a test: the QSL services settings page with the eQSL, ClubLog and LoTW
// logins filled in, in a logbook and ini file of the current home, for
// scripts/screenshot-qslsettings. The argument "small" shows it at a small
// size.
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "services/qslsettingsdlg.h"

#include "../common/demolook.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const bool bSmall = argc > 1 && QByteArray(argv[1]) == "small";
    ScriptedUserPrompt prompt;
    const QString stHome = QDir::homePath();
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    struct SRow
    {
        const char *section, *key, *value;
    };
    const SRow rows[] = {
        {"QSLSettingsDlg", "bUseQSLService", "1"},         {"QSLSettingsDlg", "loginEQSL", "DL1ABC"},
        {"ClubLogSettingsDlg", "bUseClubLogService", "1"}, {"ClubLogSettingsDlg", "loginClubLog", "dl1abc@example.org"},
        {"LoTwSettings", "bUseLoTwService", "1"},          {"LoTwSettings", "loginLoTW", "dl1abc"},
        {"LoTwSettings", "locationLoTW", "Home QTH JO62"},
    };
    for (const SRow &row : rows) {
        db.beginGroup(QLatin1String(row.section));
        db.setValue(QLatin1String(row.key), QLatin1String(row.value));
        db.endGroup();
    }
    CQSLSettingsDlg page(nullptr, &db, &prompt);
    // Passwords typed in, as the operator would.
    for (const char *pszPwd : {"pwdEQSL", "pwdClubLog", "pwdLoTW"})
        page.findChild<QLineEdit *>(QLatin1String(pszPwd))->setText(QStringLiteral("demo-password"));
    page.move(20, 20);
    if (bSmall)
        page.resize(page.minimumSizeHint());
    page.show();
    return app.exec();
}

// Not a test: the callbook settings page with look-ups on, HamQTH chosen and
// two logins filled in, in a logbook and ini file of the current home, for
// scripts/screenshot-callbook. The argument "small" shows it at a small size.
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "services/callbooksettingsdlg.h"

#include "../common/demolook.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const bool bSmall = argc > 1 && QByteArray(argv[1]) == "small";
    const QString stHome = QDir::homePath();
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    CDBQuorvel db;
    if (!db.openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    const char *const rows[][2] = {
        {"bUseCallbok", "1"}, {"siteName", "hamQTH"}, {"loginHamQTH", "DL1ABC"}, {"loginQRZ", "DL1ABC"}};
    for (const auto &row : rows) {
        db.beginGroup(QStringLiteral("callBookSettingsDlg"));
        db.setValue(QLatin1String(row[0]), QLatin1String(row[1]));
        db.endGroup();
    }
    CCallBookSettingsDlg page(nullptr, &db);
    // A password typed in, as the operator would.
    page.findChild<QLineEdit *>(QStringLiteral("pwdHamQTH"))->setText(QStringLiteral("demo-password"));
    page.move(20, 20);
    if (bSmall)
        page.resize(page.minimumSizeHint());
    page.show();
    return app.exec();
}

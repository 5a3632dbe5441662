// Not a test: the add-on dialog over a list with entries of every category,
// one already installed and one SQL update, in a logbook and ini file of the
// current home, for scripts/screenshot-addons. The argument "small" shows
// it at a small size.
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "services/dlglistextentions.h"
#include "services/extentionmodel.h"

#include "../common/demolook.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const bool bSmall = argc > 1 && QByteArray(argv[1]) == "small";
    ScriptedUserPrompt prompt;
    const QString stHome = QDir::homePath();
    setSettingsFile(stHome + QStringLiteral("/Kova4.ini"));
    if (!CDBQuorvel::instance()->openFile(stHome + QStringLiteral("/quorvel.db3")))
        return 1;
    struct SRow
    {
        const char *type, *title, *path, *date, *installed;
    };
    const SRow rows[] = {
        {"mode", "FT8 mode, decoder update", "modes/FT8.zip", "01.12.2026", "01.02.2026"},
        {"mode", "Olivia and Contestia", "modes/OLIVIA.zip", "14.11.2026", ""},
        {"stats", "Contest statistics", "stats/stats.zip", "02.10.2026", ""},
        {"contests", "CQ WW DX contest", "contests/CQWW.zip", "20.09.2026", "01.09.2025"},
        {"lang", "German translation", "lang/de.zip", "05.12.2026", ""},
        {"sql", "tbl_bandsList", "patches/bands.sql", "", ""},
        {"other", "Country files", "data/cty.zip", "15.12.2026", ""},
    };
    static QList<CExtentionData> list;
    for (const SRow &row : rows) {
        CExtentionData entry;
        entry.m_stType = QLatin1String(row.type);
        entry.m_stTitle = QLatin1String(row.title);
        entry.m_stWebPath = QLatin1String(row.path);
        entry.m_dtDate = row.date[0] ? QDate::fromString(QLatin1String(row.date), QStringLiteral("dd.MM.yyyy"))
                                     : QDate(2026, 12, 18);
        entry.m_dtInstalled = QDate::fromString(QLatin1String(row.installed), QStringLiteral("dd.MM.yyyy"));
        entry.m_stSha256 = QStringLiteral("00");
        list << entry;
    }
    CDlgListExtentions dialog(&list);
    // The contest shows as installed, as after a download in this showing.
    CExtentionTreeItem *pContests = dialog.model()->rootItem()->child(1);
    pContests->child(1)->setData(CExtentionTreeItem::ColInstalled, true);
    dialog.move(20, 20);
    if (bSmall)
        dialog.resize(dialog.minimumSizeHint());
    dialog.show();
    // One more entry picked by the user.
    dialog.onItemClicked(dialog.model()->index(1, CExtentionTreeItem::ColInstall, dialog.model()->index(0, 0)));
    return app.exec();
}

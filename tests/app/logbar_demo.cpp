// The main window with its log dock, a QSO being typed and the column menu
// open, for a look at the log bar (scripts/screenshot-logbar). Not a test;
// run it in a temporary home.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    {
        Settings settings;
        settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
    }
    CDBQuorvel::instance()->open();
    MainWindow window;
    LogBar *pBar = window.logBar();
    window.logBarDock()->show();
    CLogbarDx *pPage = pBar->dxPage();
    pBar->slotSetModeToLogBar(QStringLiteral("FT8"), QString());
    pBar->slotSetFqToLogBar(14074000);
    const struct
    {
        const char *pszField;
        const char *pszText;
    } kTyped[] = {{"edit_Name", "Hans"}, {"edit_QTH", "Bonn"}, {"edit_Locator", "JO30"}};
    pPage->findChild<QLineEdit *>(QStringLiteral("edit_Call"))->setText(QStringLiteral("DL1ABC"));
    window.resize(1600, 560);
    // After the call is reported (which empties the callbook's fields).
    // "--no-menu" leaves the column menu closed (the buttons under it show).
    const bool bMenu = !app.arguments().contains(QStringLiteral("--no-menu"));
    QTimer::singleShot(1500, pPage, [pPage, &kTyped, bMenu] {
        for (const auto &typed : kTyped)
            pPage->findChild<QLineEdit *>(QLatin1String(typed.pszField))->setText(QLatin1String(typed.pszText));
        if (!bMenu)
            return;
        auto *pButton = pPage->findChild<QToolButton *>(QStringLiteral("toolButtonCallBook"));
        pPage->columnMenu()->popup(pButton->mapToGlobal(QPoint(0, pButton->height())));
    });
    return app.exec();
}

// The main window with its log dock, a QSO being typed and the column menu
// open, for a look at the log bar (scripts/screenshot-logbar). Not a test;
// run it in a temporary home.

#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "logbook/cdbquorvel.h"

#include <QApplication>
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
    CLogbarDx *pPage = pBar->dxPage();
    pBar->slotSetModeToLogBar(QStringLiteral("FT8"), QString());
    pBar->slotSetFqToLogBar(14074000);
    const struct
    {
        const char *pszField;
        const char *pszText;
    } kTyped[] = {{"edit_Call", "DL1ABC"}, {"edit_Name", "Hans"}, {"edit_QTH", "Bonn"}, {"edit_Locator", "JO30"}};
    for (const auto &typed : kTyped)
        pPage->findChild<QLineEdit *>(QLatin1String(typed.pszField))->setText(QLatin1String(typed.pszText));
    window.resize(1100, 420);
    QTimer::singleShot(1500, pPage, [pPage] {
        auto *pButton = pPage->findChild<QToolButton *>(QStringLiteral("toolButtonCallBook"));
        pPage->columnMenu()->popup(pButton->mapToGlobal(QPoint(0, pButton->height())));
    });
    return app.exec();
}

// Shows the dialog "Contests" on a contests folder of its own: one contest
// module with four extra fields (a line edit, a list, a check box and a
// period list) and custom rules, and two definitions of it, the first
// selected. With the argument "macros" the first definition's contest macro
// editor is opened too. With "new" it shows the module selection of a new
// contest instead (the module selected, a broken module beside it), with
// "custom" the custom contest rules dialog. Used by scripts/screenshot-contest
// and scripts/screenshot-contest-new; the caller gives it a temporary home.
#include "contest/contestsettings.h"
#include "contest/dlgcontestlist.h"
#include "contest/dlgcontestnew.h"
#include "contest/dlgcustomcontest.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// Each extFields entry is a name, its values and a last number for the kind of input: 0 the line
// edit, 1 the check box, 2 the list, 3 the period list. In "Operators;SO#MO#MS;2" the choices are
// split by #. The period entry has its labels before the & and one start_end_1 range per label
// after it, in the same order, so three labels need three ranges.
const char kDemoModule[] = R"(import QtQuick 2.5
Item {
    property string contestVersion: "3.00"
    property string contestName: "DEMO-CW"
    property string contestShortDescription: "Demo CW contest, 48 hours"
    property string contestStartDateTime: "2024-11-30 00:00:00"
    property string contestEndDateTime: "2024-12-01 23:59:59"
    property var validBand: ["80m", "40m", "20m", "15m", "10m"]
    property var validMode: ["CW"]
    property var extFields: ["Power;100;0", "Operators;SO#MO#MS;2", "Assisted;0;1",
        "Period;Both days#Saturday#Sunday&2024-11-30 00:00:00_2024-12-01 23:59:59_1#2024-11-30 00:00:00_2024-11-30 23:59:59_1#2024-12-01 00:00:00_2024-12-01 23:59:59_1;3"]
    property bool userDefined: true
}
)";

// The dialogs are built on these files, so main calls this before it creates one. Both files are
// opened with Truncate, so a second run in the same home starts from the same contents.
void writeDemoFolder()
{
    // QFile does not create missing folders, so the path comes first; mkpath also makes the
    // missing parents.
    QDir().mkpath(contestMacrosDir());
    installDefaultContestMacroSets();
    // Both definitions name this file in FileName, so the two names have to change together.
    QFile module(contestsDir() + QStringLiteral("/democw.qml"));
    if (module.open(QIODevice::WriteOnly | QIODevice::Truncate))
        module.write(kDemoModule);
    // Builds one entry of contest.json. Each extField_n repeats entry n of the module's extFields
    // and adds the chosen value as a fourth part: with stPower "5", extField_0 becomes
    // "Power;100;0;5". A changed entry in kDemoModule needs the same change here. The dates are
    // the module's start and end, written day first.
    auto definition = [](const QString &stName, const QString &stPower, const QString &stOperators) {
        return QJsonObject {{QStringLiteral("Name"), stName},
                            {QStringLiteral("YourCall"), QStringLiteral("DL1ABC")},
                            {QStringLiteral("FileName"), QStringLiteral("democw.qml")},
                            {QStringLiteral("ContestInfo"), QStringLiteral("Demo CW contest, 48 hours\r\n3.00")},
                            {QStringLiteral("Macros"), QStringLiteral("DEMO-CW.json")},
                            {QStringLiteral("startDate"), QStringLiteral("30.11.2024 00:00:00")},
                            {QStringLiteral("endDate"), QStringLiteral("01.12.2024 23:59:59")},
                            {QStringLiteral("validModes"), QStringLiteral("CW;")},
                            {QStringLiteral("validBands"), QStringLiteral("80m;40m;20m;15m;10m;")},
                            {QStringLiteral("bMergeDefaultMacros"), true},
                            {QStringLiteral("bUserDefined"), true},
                            {QStringLiteral("stContestVerion"), QStringLiteral("3.00")},
                            {QStringLiteral("extField_0"), QStringLiteral("Power;100;0;%1").arg(stPower)},
                            {QStringLiteral("extField_1"), QStringLiteral("Operators;SO#MO#MS;2;%1").arg(stOperators)},
                            {QStringLiteral("extField_2"), QStringLiteral("Assisted;0;1;1")},
                            {QStringLiteral("extField_3"),
                             QStringLiteral("Period;Both days#Saturday#Sunday&2024-11-30 00:00:00_2024-12-01 "
                                            "23:59:59_1#2024-11-30 00:00:00_2024-11-30 23:59:59_1#2024-12-01 "
                                            "00:00:00_2024-12-01 23:59:59_1;3;Both days")}};
    };
    QFile list(contestsDir() + QStringLiteral("/contest.json"));
    if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        list.write(
            QJsonDocument(
                QJsonArray {definition(QStringLiteral("2024 DEMO-CW"), QStringLiteral("5"), QStringLiteral("MO")),
                            definition(QStringLiteral("2024 DEMO-CW QRP"), QStringLiteral("1"), QStringLiteral("SO"))})
                .toJson());
}

} // namespace

// "new" is tested before "custom", and both return from their own event loop, so "macros" takes
// effect only when neither of them is given.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CDBQuorvel::instance()->open();
    writeDemoFolder();
    const bool bMacros = app.arguments().contains(QStringLiteral("macros"));
    if (app.arguments().contains(QStringLiteral("new"))) {
        // The property has no value and the braces stay open, so QML cannot compile this module.
        // It is written after writeDemoFolder, which has made the folder.
        QFile broken(contestsDir() + QStringLiteral("/broken.qml"));
        if (broken.open(QIODevice::WriteOnly | QIODevice::Truncate))
            broken.write("import QtQuick 2.5\nItem { property string x: \n");
        CDlgContestNew dlgNew(nullptr);
        dlgNew.move(20, 20);
        dlgNew.show();
        auto *pModules = dlgNew.findChild<QListWidget *>(QStringLiteral("listContest"));
        const QList<QListWidgetItem *> items = pModules->findItems(QStringLiteral("DEMO-CW"), Qt::MatchExactly);
        if (!items.isEmpty()) {
            pModules->setCurrentItem(items.first());
            // setCurrentItem does not emit itemClicked, so the signal is sent by hand to run what
            // a mouse click on the item would run.
            emit pModules->itemClicked(items.first());
        }
        return app.exec();
    }
    if (app.arguments().contains(QStringLiteral("custom"))) {
        reloadBandLists();
        CUserDefined rules;
        rules.nrSent = QStringLiteral("001");
        rules.suggestHintsIn = userDataDir() + QStringLiteral("/states.lst");
        rules.suggestDXCC = true;
        rules.dupeBand = true;
        rules.multCountry = true;
        // Bands and modes are joined by semicolons without a closing one, unlike validBands and
        // validModes in the definitions above.
        rules.bands = QStringLiteral("80m;40m;20m");
        rules.modes = QStringLiteral("CW;RTTY");
        CDlgCustomContest dlgCustom(rules, nullptr);
        dlgCustom.move(20, 20);
        dlgCustom.show();
        return app.exec();
    }

    CDlgContestList dlg(nullptr, true);
    dlg.move(20, 20);
    dlg.show();
    auto *pList = dlg.findChild<QListWidget *>(QStringLiteral("listCustomContest"));
    // Stands in for the user's click on the first definition. It comes before the macro button is
    // pressed, so that the definition is already chosen by then.
    if (pList && pList->count() > 0)
        emit pList->itemClicked(pList->item(0));
    if (bMacros) {
        // The click is delayed until the event loop runs and the window is up. With the button as
        // context object, the timer does nothing if the button is gone by then.
        if (auto *pButton = dlg.findChild<QToolButton *>(QStringLiteral("toolButtonEditMacros")))
            QTimer::singleShot(300, pButton, &QToolButton::click);
    }
    return app.exec();
}

// Not a test: one of the three macro editors with sample macros to look at
// ("edit": the edit dialog with the keyword list filtered; "cat": the same
// on a CAT command; "table": the set table editor as the configuration page
// shows it, a row selected; "smart": the smart-macro editor in its window);
// a second argument "small" shows it at a small size.

#include "config/settings.h"
#include "macros/controlbarex.h"
#include "macros/dlgmacrosformodes.h"
#include "macros/editmacrodlg.h"
#include "macros/macrosmanager.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/qtuserprompt.h"
#include "tests/common/demolook.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Fills the first eight slots of the default set and writes the set to disk. Editing goes through
// a reference into macros(), so the set itself changes; the list must already have eight entries,
// hence the call after manager.load().
void fillSamples(CMacrosManager &manager)
{
    static const char *const kLabels[] = {"CQ", "QRZ?", "TU", "73", "RST", "NAME", "QTH", "AGN"};
    static const char *const kTexts[] = {"<TX>CQ CQ de <MYCALL> <MYCALL> pse K<RXANDCLEAR>",
                                         "<TX>QRZ? de <MYCALL><RXANDCLEAR>",
                                         "<TX><CALL> TU 73 de <MYCALL><SAVEQSO><RXANDCLEAR>",
                                         "<TX>73 and good luck, <NAME>. <CALL> de <MYCALL> SK<RXANDCLEAR>",
                                         "<TX><CALL> de <MYCALL> UR RST <RSTS> <RSTS>\nNAME <MYNAME> QTH <MYQTH> "
                                         "<MYQTH> HW? <CALL> de <MYCALL> KN<RXANDCLEAR>",
                                         "<TX>NAME <MYNAME> <MYNAME><RX>",
                                         "<TX>QTH <MYQTH> LOC <MYWWLOC><RX>",
                                         "<TX>AGN PSE<RX>"};
    // Read in step with kLabels and kTexts by the same index: slot 2 gets the label TU, the TU 73
    // text and #1565c0.
    static const char *const kColors[] = {"#2e7d32", "#c62828", "#1565c0", "#f9a825",
                                          "#6a1b9a", "#00838f", "#ffffff", "#000000"};
    CMacroSet *pSet = manager.defaultSet();
    for (int i = 0; i < 8; ++i) {
        SMacro &m = pSet->macros()[i];
        m.m_stLabel = QLatin1String(kLabels[i]);
        m.m_stText = QLatin1String(kTexts[i]);
        m.m_color = QColor(QLatin1String(kColors[i]));
    }
    pSet->save();
}

} // namespace

// The locals are destroyed in reverse order, so the editors go before the manager and the
// services, and the application goes last.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Comes before the first use of macrosDir() and contestMacrosDir() here, so that the samples
    // are saved under the temporary home and not among the user's own macros.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    setSettingsFile(home.filePath(QStringLiteral("Kova4.ini")));
    kovatest::applyDemoLook(app);
    QtUserPrompt prompt;
    UserPrompt::setInstance(&prompt);
    QDir().mkpath(macrosDir());
    QDir().mkpath(contestMacrosDir());
    loadModePlugins(testdirs::macroPluginDir());
    CMacrosManager manager;
    manager.load();
    fillSamples(manager);
    FakeMainServices services;
    services.m_pMacrosManager = &manager;
    const QString stWhat = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("edit");

    // Stays null for the smart-macro editor, whose window is reached through bar.
    std::unique_ptr<QWidget> pShown;
    ControlBarEx bar;
    if (stWhat == QLatin1String("edit") || stWhat == QLatin1String("cat")) {
        const bool bCat = stWhat == QLatin1String("cat");
        // A copy, so the sample label and text set below do not change the active list. at() needs
        // an existing index, so the list must hold more than 16 entries for "edit".
        SMacro macro = manager.activeMacros().at(bCat ? 2 : 16);
        if (bCat) {
            macro = SMacro(2, QStringLiteral("Tuner"), QStringLiteral("00 00 00 00 82"), QString(),
                           QColor(QStringLiteral("#f9a825")), false, MacroSetCat);
        } else {
            macro.m_stLabel = QStringLiteral("CQ TEST");
            macro.m_stText = QStringLiteral("<TX>CQ TEST <MYCALL> <MYCALL> TEST<RXANDCLEAR>");
        }
        auto *pDlg = new EditMacroDlg(macro, nullptr, false, bCat ? MacroSetCat : MacroSetDefault);
        // Choosing a row filters the keyword list. The lookup goes by object name, so the name
        // must match the dialog's list widget.
        pDlg->findChild<QListWidget *>(QStringLiteral("listWidget"))->setCurrentRow(bCat ? 4 : 1);
        pShown.reset(pDlg);
        pDlg->move(10, 10);
        pDlg->show();
    } else if (stWhat == QLatin1String("table")) {
        auto *pDlg = new CDlgMacrosForModes(nullptr, false, 0, QStringLiteral("Macros.json"), 0);
        pDlg->resize(760, 420);
        pDlg->move(10, 10);
        pDlg->tableView()->selectRow(2);
        pShown.reset(pDlg);
        pDlg->show();
    } else {
        // Any word other than edit, cat and table ends up here. The slot has to run first, because
        // smartMacrosWindow() is used right after it to size and place the window.
        bar.slotEditSmartMacro();
        bar.smartMacrosWindow()->resize(640, 480);
        bar.smartMacrosWindow()->move(10, 10);
    }
    // The editor name must come first: "edit small" works, while "small" alone is taken as an
    // editor name. This runs after the sizes set above and replaces them.
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("small")) {
        QWidget *pWindow = pShown ? pShown.get() : bar.smartMacrosWindow();
        pWindow->resize(440, 300);
    }
    return app.exec();
}

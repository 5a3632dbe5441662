// Shows the configuration dialog at one page ("page N", N 0 to 10) on a
// fresh logbook, or one of the font and colour editors ("shortlog",
// "cluster", "contest"), for pictures (scripts/screenshot-config). Not a
// test.

#include "cluster/frmfontdxcluster.h"
#include "config/dlgquorvelconfig.h"
#include "config/frmfontlogbarcontest.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logviews/shortlogsettingspages.h"
#include "macros/dlgmacrosformodes.h"
#include "services/callbooksettingsdlg.h"
#include "services/qslsettingsdlg.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QTemporaryDir>

namespace {
// The pages the main window's host would make.
class DemoHost : public IConfigDialogHost
{
public:
    // Makes a new page at every call and hands it to pParent, so the host keeps no pointer of its
    // own. Page numbers outside the three cases give null, which is how the host says that it has
    // no page for them.
    QWidget *createPage(int iPage, QWidget *pParent) override
    {
        switch (iPage) {
        case CDlgQuorvelConfig::MacrosPage:
            return new CDlgMacrosForModes(pParent, false, 0, QStringLiteral("Macros.json"), 0);
        case CDlgQuorvelConfig::CallbookPage:
            return new CCallBookSettingsDlg(pParent);
        case CDlgQuorvelConfig::QslSettingsPage:
            return new CQSLSettingsDlg(pParent);
        default:
            return nullptr;
        }
    }
    // An empty list, so a scheduler page opened through this host starts without tasks.
    QVector<SSchedulerTask> schedulerTasks() override { return {}; }
    // Both lists are dropped: changes to the tasks made in the demo are stored nowhere.
    void applySchedulerTasks(const QVector<SSchedulerTask> &, const QVector<SSchedulerTask> &) override {}
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kovatest::applyDemoLook(app);
    const QString stWhich = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("page");
    // The directory is removed with its contents when main returns, so the logbook opened below is
    // a new file in every run.
    QTemporaryDir dir;
    if (!CDBQuorvel::instance()->openFile(dir.filePath(QStringLiteral("quorvel.db3"))))
        return 1;
    // Needs the open logbook, since the band lists are read again from its rows.
    reloadBandLists();
    CGlobalSettings global;
    // The global pointer refers to a local of main and holds only as long as main runs. The shown
    // widget is deleted before that, at the end of main.
    globalSettings = &global;
    DemoHost host;
    // Set before the dialog is made, so that the dialog finds a host when it needs one of the
    // pages above.
    CDlgQuorvelConfig::setHost(&host);

    QWidget *pShown = nullptr;
    if (stWhich == QLatin1String("shortlog")) {
        auto *pEditor = new CFrmFontShortLog;
        // Nothing is loaded from stored settings here; the editor's own reset slot fills it, so
        // the picture is the same in every run.
        pEditor->slotBtnResetToDefault();
        pShown = pEditor;
    } else if (stWhich == QLatin1String("cluster")) {
        auto *pEditor = new CFrmFontDXClusert;
        pEditor->setTableFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        pEditor->setTextColor(QColor(QStringLiteral("#ffff00")));
        pEditor->setSecondTextColor(QColor(QStringLiteral("#ff80ff")));
        pEditor->setBackgroundColor(QColor(QStringLiteral("#202020")));
        pEditor->setAlternateColor(QColor(QStringLiteral("#303030")));
        pShown = pEditor;
    } else if (stWhich == QLatin1String("contest")) {
        auto *pEditor = new CFrmFontLogBarContest;
        pEditor->setFontStyle(QStringLiteral("100 10pt \"MS Shell Dlg 2\""));
        pEditor->setFontColor(QStringLiteral("#000000"));
        pEditor->setBackgroundColor(QStringLiteral("#fffee2"));
        pEditor->setInputFontStyle(QStringLiteral("100 37pt \"MS Shell Dlg 2\""));
        pEditor->setInputBackgroundColor(QStringLiteral("#fffee2"));
        pShown = pEditor;
    } else {
        // "page 7" gives 7. A missing number gives 0, and so does one that cannot be read, because
        // toInt() returns 0 on failure. An unknown first argument ends up in this branch too.
        const int iPage = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 0;
        pShown = new CDlgQuorvelConfig(nullptr, iPage);
    }
    pShown->resize(1100, 800);
    pShown->show();
    const int iResult = app.exec();
    // Deleted by hand because it has no parent, and here rather than later because app, host and
    // global must still exist while its destructor runs.
    delete pShown;
    // The host is a local, so its pointer is withdrawn before it goes out of scope.
    CDlgQuorvelConfig::setHost(nullptr);
    return iResult;
}

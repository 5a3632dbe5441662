// The cluster settings dialog offscreen: what a fresh installation shows,
// the band list's "All bands" row, the exclusive web and telnet sources, the
// telnet list buttons, the user check of accept, cancel, a band-plan change,
// and the filter and presets of the Filters page.
#include "app/hub/managerslotsignal.h"
#include "cluster/dxclustersettingsdlg.h"
#include "cluster/frmfontdxcluster.h"
#include "cluster/spotfilterpresets.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "platform/scriptedprompt.h"
#include "platform/secretstore.h"

#include "../common/fakemainservices.h"
#include "../common/messagerecorder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds an active band-plan record for mode ALL that ends 300 above its start, so 3500 gives 3500
// to 3800. The record id is passed in because the band list keeps it as the item data of the
// band's row.
BandRecord band(const QString &stName, quint32 uiStart, quint32 uiRecId)
{
    BandRecord b;
    b.bandName = stName;
    b.modeName = QStringLiteral("ALL");
    b.startFq = uiStart;
    b.endFq = uiStart + 300;
    b.recId = uiRecId;
    b.isActive = true;
    return b;
}

// Clicks a row's check box, as the operator does.
void clickCheck(QListWidget *pList, int iRow)
{
    // visualItemRect() answers in viewport coordinates, which is why the click below goes to the
    // viewport and not to the list itself. The list must have been shown, or the rectangle has no
    // useful geometry.
    const QRect r = pList->visualItemRect(pList->item(iRow));
    QStyleOptionViewItem opt;
    opt.initFrom(pList);
    opt.rect = r;
    // The style reserves room for a check box only when the option says there is one; without this
    // flag the indicator rectangle would not lie where the box is drawn.
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect check = pList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, pList);
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, check.center());
}

// Returns the states in row order, so element 0 is the "all" row and the single bands or modes
// follow from element 1.
QList<Qt::CheckState> checkStates(const QListWidget *pList)
{
    QList<Qt::CheckState> l;
    for (int i = 0; i < pList->count(); ++i)
        l.append(pList->item(i)->checkState());
    return l;
}

// A file that does not exist reads as an empty array. Comparing two calls therefore also notices a
// file that was created in between.
QByteArray fileBytes(const QString &stPath)
{
    QFile file(stPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test function runs between init() and cleanup() on its own directory, database and spot
// store, while the recorder, the prompt and the fake services live for the whole run. A test
// builds its dialog itself, after any preparation of the stored values that the dialog is to read.
class TestDxClusterSettingsDlg : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_pDir;
    QScopedPointer<CDBQuorvel> m_pDb;
    QScopedPointer<CKovDxDataContainer> m_pStore;
    // These three are owned by hand: initTestCase() creates them and cleanupTestCase() deletes
    // them, while the application object still exists.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    FakeMainServices *m_pServices = nullptr;
    kovatest::MessageRecorder *m_pRecorder = nullptr;

    // Both paths are worked out from the current temporary directory at each call, so they follow
    // the new directory that init() sets up.
    QString dbPath() const { return m_pDir->filePath(QStringLiteral("quorvel.db3")); }
    QString iniPath() const { return m_pDir->filePath(QStringLiteral("Kova4.ini")); }

    // The dialog gets plain pointers to the store and the database and must be gone before they
    // are replaced. Callers meet this by keeping it in a local variable, which ends before
    // cleanup() runs.
    std::unique_ptr<CdxClusterSettingsDlg> makeDialog()
    {
        auto p = std::make_unique<CdxClusterSettingsDlg>(nullptr, m_pStore.data(), m_pDb.data());
        p->show();
        // A window that is not exposed in time only causes a warning; the caller still gets the
        // dialog.
        if (!QTest::qWaitForWindowExposed(p.get()))
            qWarning("the dialog was not exposed");
        return p;
    }

    QByteArray dump()
    {
        // A separate process reads the database file, so the result shows what has really been
        // written and not what the open connection holds in memory. The sqlite3 program must be on
        // the search path, as a failed start yields an empty array.
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {dbPath(), QStringLiteral(".dump")});
        sqlite.waitForFinished();
        return sqlite.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        // The recorder comes first so that it is already there when the prompt and the services
        // are created.
        m_pRecorder = new kovatest::MessageRecorder;
        m_pPrompt = new ScriptedUserPrompt;
        m_pServices = new FakeMainServices;
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of creation, so the recorder outlives the other two.
        delete m_pServices;
        delete m_pPrompt;
        delete m_pRecorder;
    }
    void init()
    {
        // The directory has to be replaced first, because the settings path and the database path
        // below are both taken from it. Resetting the pointer also removes the directory of the
        // previous test, whose database cleanup() has closed by then.
        m_pDir.reset(new QTemporaryDir);
        setSettingsFile(iniPath());
        m_pDb.reset(new CDBQuorvel);
        QVERIFY(m_pDb->openFile(dbPath()));
        m_pStore.reset(new CKovDxDataContainer);
        // The band plan is a global list, so it is set anew for each test;
        // bandPlanChangeRewritesAndKeepsStates() appends to it. 40m appears twice on purpose, with
        // the ids 5 and 6, to show how rows of one band are merged.
        activeBandsList = {band(QStringLiteral("80m"), 3500, 3), band(QStringLiteral("40m"), 7000, 5),
                           band(QStringLiteral("40m"), 7100, 6), band(QStringLiteral("20m"), 14000, 9)};
        m_pPrompt->m_lEntries.clear();
    }
    void cleanup()
    {
        // Closes the database while its directory still exists; the directory itself goes only
        // with the next init() or with the test object.
        m_pDb.reset();
        // Nothing but the program's own log lines, and no prompt unasked.
        m_pRecorder->check();
    }

    void freshInstallationShowsTheDefaults()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        QCOMPARE(pDlg->windowTitle(), QStringLiteral("DX Cluster Settings"));
        QCOMPARE(ui.stackedSettingPages->currentIndex(), 0);
        QCOMPARE(ui.listSettingsPage->count(), 4);
        QCOMPARE(ui.cmbServer->text(), SDxClusterSettings::defaultServerAddress());
        QCOMPARE(ui.cmdPage->text(), QStringLiteral("text/dx50.html"));
        QCOMPARE(ui.cmb_TelnetServer->count(), 2);
        QCOMPARE(ui.cmb_TelnetServer->currentIndex(), 0);
        const STelnetServer first = SDxClusterSettings::defaultTelnetServers().first();
        QCOMPARE(ui.edt_TelNetHost->text(), first.host);
        QCOMPARE(ui.edt_TelNetPort->value(), first.port);
        QCOMPARE(ui.edt_TelNetUser->text(), QStringLiteral("DL9XYZ"));
        QVERIFY(!ui.chkTelNetEnable->isChecked() && !ui.chkWebClusterEnable->isChecked() && !ui.chkRBN->isChecked());
        QVERIFY(ui.chkShow_Refresh->isChecked());
        QCOMPARE(ui.spinRefresh->value(), 60);
        QCOMPARE(ui.spinExpiration->value(), 0);
        // isHidden() is true only for a widget that was hidden itself. isVisible() would also be
        // false for a widget that merely lies on a page that is not current.
        QVERIFY(ui.spinPort->isHidden());
        QVERIFY(ui.chkShow_QSL->isHidden());
        // One row per band, the first record id of a band with two rows.
        QCOMPARE(ui.lstBand->count(), 4);
        // Row 0 is the "All bands" row, then come 80m, 40m and 20m: four records make three band
        // rows, four rows in all.
        QCOMPARE(ui.lstBand->item(2)->text(), QStringLiteral("40m"));
        QCOMPARE(ui.lstBand->item(2)->data(Qt::UserRole).toUInt(), 5u);
        // The first row starts half checked although bands such as 80m and 40m start checked, so
        // its state is not simply the sum of the rows below it.
        QCOMPARE(ui.lstBand->item(0)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(ui.lstMode->item(0)->text(), QStringLiteral("All modes"));
        QCOMPARE(ui.lstMode->count(), 7);
        QCOMPARE(ui.lstMode->item(6)->text(), QStringLiteral("OTHER"));
        // Index 1 is the reverse beacon source, as the default host compared next shows.
        QCOMPARE(pDlg->sourcePort(1), 7000);
        QCOMPARE(pDlg->sourceHost(1), SDxClusterSettings::defaultRbnHost());
        QVERIFY(pDlg->tableStyleSheet().startsWith(QStringLiteral("QTableView { ")));
        // The page list switches the pages.
        ui.listSettingsPage->setCurrentRow(2);
        QCOMPARE(ui.stackedSettingPages->currentIndex(), 2);
        ui.listSettingsPage->setCurrentRow(3);
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(ui.stackedSettingPages->currentWidget(), static_cast<QWidget *>(pDlg->displayPage()));
    }

    void allBandsRow()
    {
        auto pDlg = makeDialog();
        QListWidget *pList = pDlg->ui.lstBand;
        using L = QList<Qt::CheckState>;
        const Qt::CheckState C = Qt::Checked, U = Qt::Unchecked, P = Qt::PartiallyChecked;
        // From the half-checked start, a click on row 0 checks all rows and the next click clears
        // them all.
        clickCheck(pList, 0);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(checkStates(pList), (L {C, C, C, C}));
        clickCheck(pList, 0);
        QCOMPARE(checkStates(pList), (L {U, U, U, U}));
        // Three values for four rows: the map holds the bands only, not the "All bands" row.
        QCOMPARE(pDlg->bandStates().values(), (QList<bool> {false, false, false}));
        // Starts again from all checked and then takes the bands away one by one. Without 80m the
        // first row is half checked, it stays so without 40m, and it is cleared when 20m, the last
        // one, goes.
        clickCheck(pList, 0);
        clickCheck(pList, 1);
        QCOMPARE(checkStates(pList), (L {P, U, C, C}));
        QCOMPARE(pDlg->bandStates().value(QStringLiteral("80m")), false);
        clickCheck(pList, 2);
        QCOMPARE(pList->item(0)->checkState(), P);
        clickCheck(pList, 3);
        QCOMPARE(checkStates(pList), (L {U, U, U, U}));
        // The mode list works alike.
        clickCheck(pDlg->ui.lstMode, 1);
        QCOMPARE(pDlg->ui.lstMode->item(0)->checkState(), P);
        QCOMPARE(pDlg->modeStates().value(QStringLiteral("CW")), false);
    }

    void telnetAndWebExcludeEachOther()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        // Switching on either source switches the other off. click() is used because, unlike
        // setChecked(), it also sends the clicked signal, as a press by the operator does.
        ui.chkWebClusterEnable->click();
        QVERIFY(ui.chkWebClusterEnable->isChecked());
        ui.chkTelNetEnable->click();
        QVERIFY(ui.chkTelNetEnable->isChecked());
        QVERIFY(!ui.chkWebClusterEnable->isChecked());
        ui.chkWebClusterEnable->click();
        QVERIFY(!ui.chkTelNetEnable->isChecked());
        // Switching the web source off again leaves both off; it does not bring telnet back.
        ui.chkWebClusterEnable->click();
        QVERIFY(!ui.chkTelNetEnable->isChecked() && !ui.chkWebClusterEnable->isChecked());
        // The reverse beacon network is outside this exclusion and stays on when telnet is
        // switched on.
        ui.chkRBN->click();
        ui.chkTelNetEnable->click();
        QVERIFY(ui.chkRBN->isChecked());
    }

    void telnetListButtons()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        // Qt gives the keyboard focus only to a visible widget of the active window, so the page
        // is brought up and the dialog activated before keys are sent and the focus is checked.
        ui.listSettingsPage->setCurrentRow(2);
        QApplication::setActiveWindow(pDlg.get());
        // "+": empty host, port 7300, empty name with the focus.
        ui.btn_TelNetServerAdd->click();
        QCOMPARE(ui.edt_TelNetHost->text(), QString());
        QCOMPARE(ui.edt_TelNetPort->value(), 7300);
        QCOMPARE(ui.cmb_TelnetServer->currentText(), QString());
        // The name is typed into the combo box itself; it becomes the key under which the server
        // is saved.
        QTest::keyClicks(ui.cmb_TelnetServer, QStringLiteral("local"));
        // An empty host: only the focus moves.
        ui.btn_TelNetServerSave->click();
        // Still the two default servers: a save without a host adds nothing, even though a name
        // has been typed.
        QCOMPARE(pDlg->telnetServers().size(), 2);
        QCOMPARE(pDlg->focusWidget(), static_cast<QWidget *>(ui.edt_TelNetHost));
        QTest::keyClicks(ui.edt_TelNetHost, QStringLiteral("127.0.0.1"));
        ui.edt_TelNetPort->setValue(7373);
        ui.btn_TelNetServerSave->click();
        QCOMPARE(pDlg->telnetServers().size(), 3);
        QCOMPARE(ui.cmb_TelnetServer->currentText(), QStringLiteral("local"));
        QCOMPARE(ui.cmb_TelnetServer->count(), 3);
        // The same name again replaces host and port; any TCP port is kept as
        // it is, none clamped to a lower one.
        ui.edt_TelNetPort->setValue(40000);
        ui.btn_TelNetServerSave->click();
        QCOMPARE(pDlg->telnetServers().value(QStringLiteral("local")).port, 40000);
        ui.edt_TelNetHost->setText(QStringLiteral("127.0.0.2"));
        // 23 and the 40000 above try a low and a high port, and the list still has three entries
        // afterwards because the name "local" is reused.
        ui.edt_TelNetPort->setValue(23);
        ui.btn_TelNetServerSave->click();
        QCOMPARE(pDlg->telnetServers().size(), 3);
        QCOMPARE(pDlg->telnetServers().value(QStringLiteral("local")),
                 (STelnetServer {QStringLiteral("127.0.0.2"), 23}));
        // Removing the first of three selects the second remaining name.
        const QStringList names = pDlg->telnetServers().keys();
        // The names were copied before the removal. With a, b, c the list becomes b, c, and the
        // selected index 1 is c, which is names.at(2) in the old copy.
        ui.cmb_TelnetServer->setCurrentIndex(0);
        ui.btn_TelNetServerRemove->click();
        QCOMPARE(ui.cmb_TelnetServer->count(), 2);
        QCOMPARE(ui.cmb_TelnetServer->currentIndex(), 1);
        QCOMPARE(ui.cmb_TelnetServer->currentText(), names.at(2));
        QCOMPARE(ui.edt_TelNetHost->text(), pDlg->telnetServers().value(names.at(2)).host);
        // Removes the last two entries as well, to reach the empty list: no selection, an empty
        // host and port 0.
        ui.btn_TelNetServerRemove->click();
        ui.cmb_TelnetServer->setCurrentIndex(0);
        ui.btn_TelNetServerRemove->click();
        QCOMPARE(ui.cmb_TelnetServer->count(), 0);
        QCOMPARE(ui.cmb_TelnetServer->currentIndex(), -1);
        QCOMPARE(ui.edt_TelNetHost->text(), QString());
        QCOMPARE(ui.edt_TelNetPort->value(), 0);
    }

    void acceptNeedsAUserForALoginSource_data()
    {
        // The column names must match the names in the QFETCH lines of the test function, which
        // looks the values up by name.
        QTest::addColumn<bool>("bTelnet");
        QTest::addColumn<bool>("bRbn");
        QTest::addColumn<bool>("bAccepted");
        QTest::newRow("telnet") << true << false << false;
        QTest::newRow("reverse beacon network") << false << true << false;
        // With neither login source on, the empty user is no obstacle and the dialog closes as
        // accepted.
        QTest::newRow("both sources off") << false << false << true;
    }
    void acceptNeedsAUserForALoginSource()
    {
        QFETCH(bool, bTelnet);
        QFETCH(bool, bRbn);
        QFETCH(bool, bAccepted);
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        QApplication::setActiveWindow(pDlg.get());
        ui.chkTelNetEnable->setChecked(bTelnet);
        ui.chkRBN->setChecked(bRbn);
        ui.edt_TelNetUser->clear();
        // An edit that an accept would write, so that the unchanged files in the refused cases
        // mean something.
        ui.chkShow_AutoLoad->setChecked(true);
        // Both snapshots are taken after the edits and directly before the click, so any
        // difference comes from the accept alone.
        const QByteArray baDump = dump();
        const QByteArray baIni = fileBytes(iniPath());
        ui.pushButton_2->click();
        if (bAccepted) {
            QCOMPARE(pDlg->result(), int(QDialog::Accepted));
            QVERIFY(m_pPrompt->m_lEntries.isEmpty());
            QVERIFY(fileBytes(iniPath()) != baIni);
            // The checks below belong to the refused cases only: one warning, the dialog still
            // open with the focus in the user field, and nothing written to the database or the
            // settings file.
            return;
        }
        QCOMPARE(m_pPrompt->count(QStringLiteral("warning")), 1);
        QCOMPARE(m_pPrompt->m_lEntries.first().stTitle, QStringLiteral("Warning!!!"));
        QCOMPARE(m_pPrompt->m_lEntries.first().stText, QStringLiteral("User must be filled!!! Often your call..."));
        QVERIFY(pDlg->isVisible());
        QCOMPARE(pDlg->focusWidget(), static_cast<QWidget *>(ui.edt_TelNetUser));
        QCOMPARE(dump(), baDump);
        QCOMPARE(fileBytes(iniPath()), baIni);
    }

    void cancelPutsTheStoredValuesBack()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        ui.spinRefresh->setValue(300);
        ui.chkTelNetEnable->setChecked(true);
        ui.edt_TelNetUser->setText(QStringLiteral("CHANGED"));
        clickCheck(ui.lstBand, 1);
        // pushButton is the cancel button, pushButton_2 the one that accepts.
        ui.pushButton->click();
        QCOMPARE(pDlg->result(), int(QDialog::Rejected));
        // The widgets themselves must be set back, since a later save in the same dialog takes its
        // values from them.
        QCOMPARE(ui.spinRefresh->value(), 60);
        QVERIFY(!ui.chkTelNetEnable->isChecked());
        QCOMPARE(ui.edt_TelNetUser->text(), QStringLiteral("DL9XYZ"));
        QCOMPARE(ui.lstBand->item(1)->checkState(), Qt::Checked);
        // init() starts without a settings file, so its absence shows that the cancel wrote
        // nothing at all.
        QVERIFY(!QFile::exists(iniPath()));
        // A band-plan save after the cancel writes the stored values.
        emit CManagerSlotSignal::instance()->signalSSUpdateBandList(nullptr);
        // Opened only after the signal, so that it reads the file as the dialog has just written
        // it.
        QSettings raw(iniPath(), QSettings::IniFormat);
        // 60 is the value from before the edit; 300 here would mean that the cancelled edit had
        // been kept in the dialog and then saved.
        QCOMPARE(raw.value(QStringLiteral("Panels/DxClusterSettingsDlg/refreshDelay")).toInt(), 60);
    }

    void bandPlanChangeRewritesAndKeepsStates()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        clickCheck(ui.lstBand, 2); // 40m off
        // This edit is never accepted, yet 45 is found in the file below: a band-plan change saves
        // the dialog's current values, confirmed or not.
        ui.spinExpiration->setValue(45);
        const SDxSpotFilter before = m_pStore->filter();
        // The list has to be extended before the signal, because the dialog rebuilds its rows from
        // it when the signal arrives.
        activeBandsList.append(band(QStringLiteral("15m"), 21000, 12));
        emit CManagerSlotSignal::instance()->signalSSUpdateBandList(nullptr);
        QCOMPARE(ui.lstBand->count(), 5);
        // States are carried over for the existing bands, while a band that is new to the plan,
        // here 15m, starts checked.
        QCOMPARE(ui.lstBand->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(ui.lstBand->item(4)->text(), QStringLiteral("15m"));
        QCOMPARE(ui.lstBand->item(4)->checkState(), Qt::Checked);
        QSettings raw(iniPath(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Panels/DxClusterSettingsDlg"));
        QCOMPARE(raw.value(QStringLiteral("expirateIn")).toInt(), 45);
        QCOMPARE(raw.value(QStringLiteral("filter_40m")).toBool(), false);
        QCOMPARE(raw.value(QStringLiteral("filter_80m")).toBool(), true);
        // The change reaches the list and the file, but the band filter in use in the store stays
        // as it was.
        QCOMPARE(m_pStore->filter().m_lstBands, before.m_lstBands);
    }

    void anyItemSetsNoCriterion()
    {
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        // The radio button decides which combo box counts. DXCC is chosen and its box stands on
        // "Any", so the zones 14 and 28 set in the other two boxes are ignored.
        ui.rbnDX[kStationDxcc]->setChecked(true);
        ui.cmbDX[kStationCq]->setCurrentIndex(14);
        ui.cmbDX[kStationItu]->setCurrentIndex(28);
        const SDxSpotFilter f = pDlg->buildFilter();
        QVERIFY(f.m_lstDxccDx.isEmpty() && f.m_lstCqDx.isEmpty() && f.m_lstItuDx.isEmpty()
                && f.m_lstContinentDx.isEmpty());
        // Now the CQ box counts, and the 14 left there earlier takes effect without being set
        // again. The index equals the zone number because item 0 is "Any".
        ui.rbnDX[kStationCq]->setChecked(true);
        ui.rbnDE[kStationContinent]->setChecked(true);
        ui.cmbDE[kStationContinent]->setCurrentIndex(3);
        ui.sbCountSpotters->setValue(4);
        const SDxSpotFilter g = pDlg->buildFilter();
        QCOMPARE(g.m_lstCqDx, (QList<int> {14}));
        QCOMPARE(g.m_lstContinentDe, (QStringList {QStringLiteral("EU")}));
        QCOMPARE(g.m_iCountSpotters, 4);
        QCOMPARE(g.m_lstKnownModes, SDxSpotFilter().m_lstKnownModes);
    }

    void presetsOfThePage()
    {
        {
            // The inner block destroys this dialog before the second one is built, so the second
            // can know the presets only from what was stored.
            auto pDlg = makeDialog();
            const auto &ui = pDlg->ui;
            ui.rbnDX[kStationCq]->setChecked(true);
            ui.cmbDX[kStationCq]->setCurrentIndex(14);
            // The first row is half checked in a new dialog, so one click checks all bands.
            clickCheck(ui.lstBand, 0); // all bands on
            ui.btnAddPresest->click();
            QCOMPARE(ui.lstPreset->count(), 1);
            // The text shown for a preset has one line per part, separated by CR and LF.
            const QStringList lines = ui.lstPreset->item(0)->text().split(QStringLiteral("\r\n"));
            QCOMPARE(lines.first(), QStringLiteral("DX cq: 14 - western zone of EU"));
            QCOMPARE(lines.at(1), QStringLiteral("DE dxcc: Any"));
            QCOMPARE(lines.at(2), QStringLiteral("Bands: All bands, 80m, 40m, 20m"));
            const QJsonObject o =
                QJsonDocument::fromJson(ui.lstPreset->item(0)->data(Qt::UserRole).toString().toUtf8()).object();
            // The part before the semicolon tells whether the radio button is set, the part after
            // it is the combo index: "1;14" is chosen at 14, "0;0" is not chosen and on "Any".
            QCOMPARE(o.value(QStringLiteral("DX_cq")).toString(), QStringLiteral("1;14"));
            QCOMPARE(o.value(QStringLiteral("DX_dxcc")).toString(), QStringLiteral("0;0"));
            ui.rbnDE[kStationItu]->setChecked(true);
            ui.cmbDE[kStationItu]->setCurrentIndex(28);
            // Takes 80m out of the second preset only, which is what tells the two apart after
            // reloading.
            clickCheck(ui.lstBand, 1);
            ui.btnAddPresest->click();
            ui.edt_TelNetUser->setText(QStringLiteral("DL9XYZ"));
            // Adding a preset changes the list on the page; this accept is followed by a new
            // dialog that has to find both presets again.
            ui.pushButton_2->click();
            QCOMPARE(pDlg->result(), int(QDialog::Accepted));
        }
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        QCOMPARE(ui.lstPreset->count(), 2);
        QVERIFY(ui.lstPreset->item(0)->text().startsWith(QStringLiteral("DX cq: 14 - western zone of EU")));
        QVERIFY(ui.lstPreset->item(1)->text().contains(QStringLiteral("DE itu: 28")));
        QVERIFY(!ui.lstPreset->item(1)->text().contains(QStringLiteral("80m")));
        // The combo and radio positions came back too.
        QVERIFY(ui.rbnDX[kStationCq]->isChecked());
        QCOMPARE(ui.cmbDE[kStationItu]->currentIndex(), 28);

        // Applying the first preset puts its page back.
        ui.rbnDX[kStationDxcc]->setChecked(true);
        // Moves the page away from the first preset, so that the values checked afterwards can
        // come only from applying it.
        ui.cmbDX[kStationCq]->setCurrentIndex(2);
        const QModelIndex first = ui.lstPreset->model()->index(0, 0);
        pDlg->slotPresetActivate(first);
        QVERIFY(ui.rbnDX[kStationCq]->isChecked());
        QVERIFY(!ui.rbnDX[kStationDxcc]->isChecked());
        QCOMPARE(ui.cmbDX[kStationCq]->currentIndex(), 14);
        // 80m was unchecked when the settings were stored, so it is the preset that has checked it
        // again.
        QCOMPARE(ui.lstBand->item(1)->checkState(), Qt::Checked);
        QCOMPARE(ui.lstBand->item(0)->checkState(), Qt::Unchecked); // not a band
        // Not an object: nothing changes.
        pDlg->applyPreset(QStringLiteral("[1, 2]"));
        // Valid text that names a known key but is a string, not an object; like the array before
        // it, it must leave the combo box and the bands alone.
        pDlg->applyPreset(QStringLiteral("\"DX_cq\""));
        QCOMPARE(ui.cmbDX[kStationCq]->currentIndex(), 14);
        QCOMPARE(ui.lstBand->item(1)->checkState(), Qt::Checked);
        // Deleting the selected preset.
        ui.lstPreset->setCurrentRow(0);
        // The button works on the current row, which therefore has to be set first.
        ui.btnDeletePresest->click();
        QCOMPARE(ui.lstPreset->count(), 1);
    }

    void radioBandIsTheFilterWhileNoBandIsChecked()
    {
        auto pDlg = makeDialog();
        SClusterRadioState radio;
        radio.currentBand = band(QStringLiteral("80m"), 3500, 3);
        radio.stCurrentMode = QStringLiteral("CW");
        pDlg->setRadioState(&radio);
        // Two clicks are needed: the first goes from half checked to all on, and only the second
        // clears all bands.
        clickCheck(pDlg->ui.lstBand, 0); // all on
        clickCheck(pDlg->ui.lstBand, 0); // all off
        pDlg->ui.edt_TelNetUser->setText(QStringLiteral("DL9XYZ"));
        pDlg->ui.pushButton_2->click();
        // With no band checked, the accept puts the radio's band into the filter instead of
        // leaving the band list empty.
        QCOMPARE(m_pStore->filter().m_lstBands, (QStringList {QStringLiteral("80m")}));
        // Returns true because 20m differs from 80m, and the filter follows at once without
        // another accept. The same band a second time returns false.
        QVERIFY(pDlg->setCurrentBand(band(QStringLiteral("20m"), 14000, 9)));
        QCOMPARE(m_pStore->filter().m_lstBands, (QStringList {QStringLiteral("20m")}));
        QVERIFY(!pDlg->setCurrentBand(band(QStringLiteral("20m"), 14000, 9)));
        // A dialog that is not the panel's changes nothing.
        pDlg->setRadioState(nullptr);
        // Without a radio state the call still reports a change of band, but the filter keeps 20m.
        QVERIFY(pDlg->setCurrentBand(band(QStringLiteral("40m"), 7000, 5)));
        QCOMPARE(m_pStore->filter().m_lstBands, (QStringList {QStringLiteral("20m")}));
    }

    void passwordOnlyAsMarkerAndKeptWhenUnreadable()
    {
        // A secret that cannot be read (its keyring is not there).
        const QString stForeign = SecretStore::markerFor(SecretStore::Backend::Keyring);
        // The marker is written directly into the logbook before the dialog exists, so the dialog
        // meets it as a stored value while loading.
        QVERIFY(m_pDb->beginGroup(QStringLiteral("DxClusterSettingsDlg")));
        m_pDb->setValue(QStringLiteral("telNetPWD_0"), stForeign);
        m_pDb->endGroup();
        // Drops what was recorded up to here, so that the count below covers only messages from
        // building the dialog.
        m_pRecorder->clear();
        auto pDlg = makeDialog();
        const auto &ui = pDlg->ui;
        // Neither the marker nor any other text appears in the field when the secret cannot be
        // read.
        QVERIFY(ui.edt_TelNetPWD->text().isEmpty());
        QCOMPARE(ui.edt_TelNetPWD->echoMode(), QLineEdit::Password);
        QCOMPARE(m_pRecorder->texts("kova.secrets").filter(QStringLiteral("cannot be read")).size(), 1);
        // An accept that leaves the field alone keeps the stored secret.
        ui.pushButton_2->click();
        // An untouched empty field must not count as an empty password: the keyring marker stays
        // and no file marker takes its place.
        QVERIFY(!dump().contains("@secret-store:file"));
        QVERIFY(dump().contains(stForeign.toUtf8()));
        // A typed password replaces it; the logbook holds the marker only.
        ui.edt_TelNetPWD->setFocus();
        // The ampersand and the space at the end are there to show that the password is taken
        // exactly as typed, without trimming.
        QTest::keyClicks(ui.edt_TelNetPWD, QStringLiteral("s3cr&t "));
        // The accented letter is sent as a key event built by hand that carries its text, as there
        // is no plain key code for it here.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("é"));
        QApplication::sendEvent(ui.edt_TelNetPWD, &accented);
        ui.pushButton_2->click();
        const QByteArray baDump = dump();
        QVERIFY(baDump.contains("@secret-store:file"));
        QVERIFY(!baDump.contains("s3cr"));
        QCOMPARE(pDlg->telnetPassword(), QStringLiteral("s3cr&t é"));
        // The message about the unreadable secret was expected; it is cleared so that the check in
        // cleanup() does not object to it.
        m_pRecorder->clear();
    }

    void noSaveFlagStoresNothing()
    {
        auto pDlg = makeDialog();
        pDlg->ui.spinRefresh->setValue(120);
        pDlg->ui.edt_TelNetPWD->setText(QStringLiteral("never stored"));
        const QByteArray baDump = dump();
        Settings::setSavingDisabled(true);
        pDlg->ui.pushButton_2->click();
        // The band-plan change is the second way to a save, so it is tried under the same flag as
        // the accept.
        emit CManagerSlotSignal::instance()->signalSSUpdateBandList(nullptr);
        // The flag is global and must be reset before the first check: a failed QCOMPARE leaves
        // the function at once, and the following tests would run with saving disabled.
        Settings::setSavingDisabled(false);
        QCOMPARE(pDlg->result(), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(dump(), baDump);
        QString stSecret;
        // The secret store is separate from the logbook, so the unchanged dump alone does not show
        // that the password was held back.
        SecretStore::instance().read(SDxClusterSettings::passwordEntryName(), stSecret);
        QVERIFY(stSecret != QStringLiteral("never stored"));
    }

    void displayPageStyleSheet()
    {
        auto pDlg = makeDialog();
        CFrmFontDXClusert *pPage = pDlg->displayPage();
        QFont font(QStringLiteral("DejaVu Sans"), 13);
        // Bold appears in the style sheet as the weight 600.
        font.setBold(true);
        pPage->setTableFont(font);
        pPage->setTextColor(QColor(0x11, 0x22, 0x33));
        pPage->setBackgroundColor(QColor(0x44, 0x55, 0x66));
        pPage->setAlternateColor(QColor(0x77, 0x88, 0x99));
        pPage->setSecondTextColor(QColor(0xaa, 0xbb, 0xcc));
        const QString stSheet = pDlg->tableStyleSheet();
        // The section size is computed and not fixed, as the font height depends on the fonts
        // installed: a height of 16 would give 24.
        QCOMPARE(stSheet, QStringLiteral("QTableView {  font: 600 13pt \"DejaVu Sans\";   color: #112233;   "
                                         "background-color: #445566;   alternate-background-color: #778899;  } "
                                         "QHeaderView {  qproperty-defaultSectionSize: %1;   } ")
                              .arg(QFontMetrics(font).height() + 8));
        // The second text colour is not part of the sheet; callers get it through colorNotRBN().
        QVERIFY(!stSheet.contains(QStringLiteral("aabbcc")));
        // The colour chooser goes through the prompt; accepted, it is kept.
        m_pPrompt->m_qColors.enqueue(QStringLiteral("#010203"));
        // The answer must already be queued when the button is clicked, because the chooser takes
        // it from the prompt during the click.
        pPage->findChild<QPushButton *>(QStringLiteral("btnDlgFontColor2"))->click();
        QCOMPARE(pPage->secondTextColor(), QColor(1, 2, 3));
        pDlg->ui.edt_TelNetUser->setText(QStringLiteral("DL9XYZ"));
        pDlg->ui.pushButton_2->click();
        QCOMPARE(pDlg->colorNotRBN(), QColor(1, 2, 3));
        QSettings raw(iniPath(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Panels/DxClusterSettingsDlg/colorNotRBN")).toString(),
                 QStringLiteral("#010203"));
        // The chooser has left its entry in the prompt's list; it is removed so that the list is
        // empty again.
        m_pPrompt->m_lEntries.clear();
    }
};

int main(int argc, char *argv[])
{
    // The password goes to the file backend: no test reaches a keyring.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The environment is changed before the application object is created, and the test object
    // comes after it, so it is also destroyed before it. Widgets need a living QApplication.
    QApplication app(argc, argv);
    TestDxClusterSettingsDlg test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dxclustersettingsdlg.moc"

// The cluster panel and its connections against real peers on 127.0.0.1:
// the telnet cluster script of fakecluster.py (its log holds every byte
// the client sent) and the web page of httpstub.py; the line buffer on its
// own; the panel's countdown, reload, broadcast and followers; the
// send-spot dialog with its stored keys read back by sqlite3.
#include "app/hub/managerslotsignal.h"
#include "cluster/clusterclient.h"
#include "cluster/dlgdxspot.h"
#include "cluster/dxclusterbar.h"
#include "cluster/dxclustermodel.h"
#include "cluster/dxclusterwidget.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/qmlbandmap.h"
#include "cluster/spotparse.h"
#include "cluster/spotsend.h"
#include "cluster/workedindex.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "modehost/adifmodes.h"
#include "platform/scriptedprompt.h"
#include "tests/cluster/bandrows.h"
#include "tests/cluster/fakespotcontest.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/filledlogbook.h"

#include "tests/cluster/clusterpeers.h"
#include "tests/cluster/panelhome.h"
#include "tests/common/localtcp.h"
#include "tests/common/testdirs.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace clustertest;

namespace {

// The line that telnetDialogue and rbnDialogue have the fake cluster send last. Data on one
// connection arrives in order, so once this line has come through the spotLine signal, everything
// sent before it has been handled. It is a spot line itself, so it adds one to the expected
// counts.
const QString kEnd = QStringLiteral("DX de END-0:      1.0  END          end marker          0000Z");

// Global because a Qt message handler is a plain function pointer with no room for an object.
// telnetDialogue empties it before it installs recordMessage, so it holds the messages of one data
// row.
QStringList g_messages;

// While installed it takes the place of the former handler, so messages are collected here and not
// printed. Severity and source position are dropped; the checks search the text only.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &st)
{
    g_messages << st;
}

// A telnet spot of K<i>ABC in the cluster's columns.
QString spotLine(int i)
{
    // Both %1 markers take the same number: i = 1 gives spotter W1AW and call K1ABC, i = 12 gives
    // W12AW and K12ABC. Frequency, time and locator are the same for each i, so lines differ in
    // the two calls only. More digits make the line longer and move the later columns.
    return QStringLiteral("DX de W%1AW:      14074.0  K%1ABC        FT8 -12 dB                     1200Z FN42").arg(i);
}

// The store takes a pointer; the temporary lives to the end of the call.
const CKovDxData *ptr(const CKovDxData &d)
{
    return &d;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. initTestCase and
// cleanupTestCase frame the whole run; init and cleanup frame each test and, where a slot named
// like the test plus _data gives rows, each row. A test therefore gets its own directory, database
// and store, while the fake services, the fake contest, the band lists and the static sort state
// of the table model are carried from test to test and must be reset or put back by hand.
class TestClusterPanel : public QObject
{
    Q_OBJECT

private slots:
    // --- The panel ---

    void initTestCase()
    {
        // Lives for the whole run and is not emptied by init. A test that reads m_lCommands has to
        // clear the list first, or it sees the status lines of earlier tests.
        m_pServices.reset(new FakeMainServices);
        QVERIFY(kovatest::loadFixtureCountries());
        fillSubModeMap();
        // Limits in kHz. 20m has two rows on purpose: bandFollower needs a change of row inside
        // one band. Bands without a row here, such as those of 50313 or 21074 kHz, come out with
        // an empty band name in corpusThroughThePanel.
        allBandsList = {bandRow(QStringLiteral("20m"), QStringLiteral("CW"), 14000, 14100),
                        bandRow(QStringLiteral("20m"), QStringLiteral("DIGI"), 14100, 14350),
                        bandRow(QStringLiteral("40m"), QStringLiteral("ALL"), 7000, 7300)};
        activeBandsList = allBandsList;
        // What is installed is the address of a member, so the contest has to be taken out again
        // while this object still exists; cleanupTestCase does that.
        ISpotContest::install(&m_contest);
    }

    void cleanupTestCase()
    {
        // Ends the use of the pointer to m_contest before the test object and its member are
        // destroyed.
        ISpotContest::install(nullptr);
        allBandsList.clear();
        activeBandsList.clear();
    }

    void init()
    {
        // Fills the three pointers anew for each test and each data row. If it fails, QtTest does
        // not run the test itself, so the tests may use m_pStore and m_pDb without asking for
        // null.
        QVERIFY(openPanelHome(m_pDir, m_pDb, m_pStore));
        // The contest object outlives the test. Without this, calls given a state earlier would
        // still have it, and checks on the absolute number of questions, such as the 1 in
        // reloadFiltersByState, would depend on the order of the tests.
        m_contest.states.clear();
        m_contest.questions.clear();
    }

    void cleanup()
    {
        // The store goes first, then the database. The panels are local to the tests and are gone
        // by now, so none is left with a pointer to either. m_pDir is kept until init replaces it
        // or the test object ends.
        m_pStore.reset();
        m_pDb.reset();
    }

    // 60 down to 0, a reload, 60 again; the first reload at the sixth tick.
    void countdown()
    {
        // The countdown is stepped by calling autoRefresh directly. The test does not wait for
        // events, so the panel's own timer adds no ticks between the checks.
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // Set after the panel was built, and the first countdown does not follow it: that one
        // still starts at 5. The 60 counts from the first reload on.
        panel.settingsDialog()->ui.spinRefresh->setValue(60);
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("K1ABC"), 14074)));
        QVERIFY(panel.refreshTimer()->isActive());
        // Five ticks show 4, 3, 2, 1 and 0. The spot is in the store from the start, and the table
        // stays empty until the reload, also at the tick that shows 0.
        for (int i = 4; i >= 0; --i) {
            panel.autoRefresh();
            QCOMPARE(panel.statusText(), QStringLiteral("Refresh in %1 sec's").arg(i));
            QCOMPARE(panel.model()->rowCount(), 0);
        }
        // The tick after 0 does the reload and sets the text back to the full 60 in one step. A
        // period of 60 therefore takes 61 ticks: sixty that count from 59 to 0 and one that
        // reloads.
        panel.autoRefresh();
        QCOMPARE(panel.model()->rowCount(), 1);
        QCOMPARE(panel.statusText(), QStringLiteral("Refresh in 60 sec's"));
        for (int i = 59; i >= 0; --i) {
            panel.autoRefresh();
            QCOMPARE(panel.statusText(), QStringLiteral("Refresh in %1 sec's").arg(i));
        }
        // Added while the countdown stands at 0, so the next tick has to pick it up. The old row
        // stays and the count goes from 1 to 2.
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("K2ABC"), 14075)));
        panel.autoRefresh();
        QCOMPARE(panel.model()->rowCount(), 2);
        QCOMPARE(panel.statusText(), QStringLiteral("Refresh in 60 sec's"));
        // Transmitting stops the countdown, the end of it starts it again.
        CManagerSlotSignal::instance()->signalSSSendState(nullptr, true);
        QVERIFY(!panel.refreshTimer()->isActive());
        CManagerSlotSignal::instance()->signalSSSendState(nullptr, false);
        QVERIFY(panel.refreshTimer()->isActive());
        // With the switch off, the next tick stops the timer and shows that it has stopped, where
        // it would otherwise have counted down from 60.
        panel.settingsDialog()->ui.chkShow_Refresh->setChecked(false);
        panel.autoRefresh();
        QCOMPARE(panel.statusText(), QStringLiteral("Stopped"));
        QVERIFY(!panel.refreshTimer()->isActive());
    }

    // With the three show switches off a reload keeps states 2, 3 and 101;
    // spots new since the last reload are shaded.
    void reloadFiltersByState()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // Each call is paired with the state the contest will answer for it. The -7 is a mark of
        // this test: QU1A is not entered in the contest at all and stands for a call it does not
        // know.
        const QList<QPair<QString, int>> calls {{"QB1A", 0}, {"QN1A", 1},   {"QM1A", 2}, {"QM2A", 3},
                                                {"QO1A", 4}, {"QD1A", 101}, {"QU1A", -7}};
        for (const auto &call : calls) {
            if (call.second != -7)
                m_contest.states.insert(call.first, call.second);
            m_pStore->addDxData(ptr(storedSpot(call.first, 14074)));
        }
        // The eighth spot in the store, marked as coming from a saved QSO. The reload has to leave
        // it out by its source, so seven rows are expected.
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QS1A"), 14074, DxSourceSavedQso)));
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 7); // the program's own spot is left out
        // One entry for seven spots: the contest is asked once for the whole reload and not once
        // for each row.
        QCOMPARE(m_contest.questions.size(), 1);
        for (int iRow = 0; iRow < 7; ++iRow) // the first fill shows nothing as new
            QVERIFY(!panel.model()->data(panel.model()->index(iRow, 1), Qt::BackgroundRole).isValid());
        // The state buttons are switches of the same filter.
        const auto &ui = panel.settingsDialog()->ui;
        // The buttons are found by object name, so renaming one in the form breaks this test. Each
        // starts switched on, and one click turns it off.
        for (const char *pszName : {"btnShowQsoNew", "btnShowQsoBefore", "btnShowQsoNotAllowed"}) {
            QToolButton *pButton = panel.findChild<QToolButton *>(QLatin1String(pszName));
            QVERIFY(pButton && pButton->isChecked());
            pButton->click();
        }
        // The buttons and the check boxes of the settings dialog show the same three switches, so
        // a click on a button must reach the box as well.
        QVERIFY(!ui.chkShow_QSO_new->isChecked() && !ui.chkShow_QSO_before->isChecked()
                && !ui.chkShow_QSO_not_allowed->isChecked());
        // No reload is called after the clicks; they filter the table themselves. Of the seven
        // rows QM1A, QM2A and QD1A remain. The states 0, 1 and 4 and the unknown call are gone.
        QSet<int> states;
        for (const CKovDxData &d : panel.model()->spots())
            states << d.m_dxQSOState;
        QCOMPARE(states, (QSet<int> {2, 3, 101}));
        // Shade only above the last highest id.
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QM3A"), 14080)));
        // The contest has to know the new call before the reload asks for it. Without a state QM3A
        // would be filtered out, because the three switches are still off.
        m_contest.states.insert(QStringLiteral("QM3A"), 2);
        panel.reLoadData(false);
        // Counts the shaded rows and names the one allowed. Checking the call alone would also
        // pass with no shaded row, so the count after the loop is needed as well.
        int iShaded = 0;
        for (int iRow = 0; iRow < panel.model()->rowCount(); ++iRow) {
            if (panel.model()->data(panel.model()->index(iRow, 1), Qt::BackgroundRole).isValid()) {
                ++iShaded;
                QCOMPARE(panel.model()->spotAt(iRow).m_stCall, QStringLiteral("QM3A"));
            }
        }
        QCOMPARE(iShaded, 1);
        QToolButton *pBefore = panel.findChild<QToolButton *>(QStringLiteral("btnShowQsoBefore"));
        // Four rows are listed now: QM1A, QM2A, QD1A and QM3A. Switching one state back on brings
        // in one more row, and the click does it without a call to reLoadData.
        pBefore->click();
        QVERIFY(ui.chkShow_QSO_before->isChecked());
        QCOMPARE(panel.model()->rowCount(), 5);
    }

    void broadcastWhatChanged()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // The spy stands on the hub and not on the panel, because other parts receive the spots
        // from there. Its arguments are the sending object and the list of spots.
        QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSNewListDxData);
        panel.slotTimerSend();
        QCOMPARE(spy.count(), 0); // nothing stored, nothing sent
        m_contest.states.insert(QStringLiteral("QM1A"), 2);
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QM1A"), 14074)));
        // Left out of the table by a reload, but part of the broadcast. The contest has no entry
        // for it, so it goes out with state -1.
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QS1A"), 7074, DxSourceSavedQso)));
        panel.slotTimerSend();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), &panel);
        const auto spots = spy.at(0).at(1).value<QList<CKovDxData>>();
        QCOMPARE(spots.size(), 2);
        // A map by call makes the comparison independent of the order in which the two spots were
        // sent.
        QMap<QString, int> got;
        for (const CKovDxData &d : spots)
            got.insert(d.m_stCall, d.m_dxQSOState);
        QCOMPARE(got, (QMap<QString, int> {{"QM1A", 2}, {"QS1A", -1}}));
        // Nothing new, nothing sent; then only what came since.
        panel.slotTimerSend();
        // The count is still 1: an empty list is not sent as a signal. Receivers are called only
        // when there is something new.
        QCOMPARE(spy.count(), 1);
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QM2A"), 14075)));
        panel.slotTimerSend();
        QCOMPARE(spy.count(), 2);
        const auto next = spy.at(1).at(1).value<QList<CKovDxData>>();
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first().m_stCall, QStringLiteral("QM2A"));
        // A flood: the newest kBroadcastMax of it.
        for (int i = 0; i < CdxClusterWidget::kBroadcastMax + 500; ++i)
            m_pStore->addDxData(ptr(storedSpot(kovatest::fixtureCall(i), 7000 + i % 300)));
        // 500 more spots were added than one signal may carry. The size is cut to kBroadcastMax,
        // and the last entry is the last call added, number kBroadcastMax + 499, so the spots that
        // fall away are older ones.
        panel.slotTimerSend();
        const auto flood = spy.at(2).at(1).value<QList<CKovDxData>>();
        QCOMPARE(flood.size(), CdxClusterWidget::kBroadcastMax);
        QCOMPARE(flood.last().m_stCall, kovatest::fixtureCall(CdxClusterWidget::kBroadcastMax + 499));
    }

    // Skimmer lines: with the first start's threshold of two skimmers, a
    // call that one skimmer heard is stored but stays out of the table, and
    // shows once a second skimmer hears it; the Sources page, where the feed
    // is switched on, says what the threshold is.
    void skimmerLinesWaitForTheThreshold()
    {
        // A spot line holds hours and minutes but no date. Taking the present minute gives the
        // spots a fresh age, so the store's expiry has no reason to drop them during the test.
        const QString stHhmm = QDateTime::currentDateTimeUtc().toString(QStringLiteral("hhmm"));
        // Builds a skimmer line by columns: the spotter part is filled up to 15 characters, the
        // frequency is set right in the next 9, then come two blanks and the call in 15. A name of
        // another length thus leaves the later fields where they are.
        const auto rbnLine = [&stHhmm](const QString &stSkimmer, const QString &stCall) {
            return QStringLiteral("DX de %1-#:").arg(stSkimmer).leftJustified(15)
                   + QStringLiteral("14025.0").rightJustified(9) + QStringLiteral("  ") + stCall.leftJustified(15)
                   + QStringLiteral("CW    24 dB 28 WPM   CQ      ") + stHhmm + QStringLiteral("Z");
        };
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        auto &ui = panel.settingsDialog()->ui;
        // The dialog and the store must start with the same threshold. If they differed, the table
        // would filter by another number than the one the settings page shows.
        QCOMPARE(ui.sbCountSpotters->value(), 2);
        QCOMPARE(m_pStore->filter().m_iCountSpotters, 2);
        // Two lines in one text, the second without a line end. Both are stored, so the parser
        // takes the end of the text as the end of a line.
        panel.parseRbnSpot(rbnLine(QStringLiteral("W3LPL"), QStringLiteral("K1ABC")) + QStringLiteral("\r\n")
                           + rbnLine(QStringLiteral("DK9IP"), QStringLiteral("OK1XYZ")));
        panel.reLoadData(false);
        // Two in the store and none in the table: the threshold is applied when the spots are
        // read, not when they come in. A later second skimmer needs the stored first one to count
        // up to two.
        QCOMPARE(m_pStore->count(), 2);
        QCOMPARE(panel.model()->rowCount(), 0);
        // Same call and frequency from another skimmer. It is merged into the stored spot, which
        // then has two spotters and reaches the threshold, while OK1XYZ with its one skimmer stays
        // hidden.
        panel.parseRbnSpot(rbnLine(QStringLiteral("DL8LAS"), QStringLiteral("K1ABC")));
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 1);
        QCOMPARE(panel.model()->spotAt(0).m_stCall, QStringLiteral("K1ABC"));
        QCOMPARE(panel.model()->spotAt(0).spotterCount(), 2);
        // The information column keeps the signal strength and the speed of the line. The CQ and
        // the time that follow in the line are not part of it.
        QCOMPARE(panel.model()->data(panel.model()->index(0, CDxClusterModel::ColInfo)).toString(),
                 QStringLiteral("24 dB 28 WPM"));

        ui.listSettingsPage->setCurrentRow(2);
        QCOMPARE(ui.stackedSettingPages->currentWidget()->objectName(), QStringLiteral("pageSources"));
        // The dialog is not shown in this test, so isVisible would be false for each widget in it.
        // isVisibleTo asks whether the label would show together with its page.
        QVERIFY(ui.lblRbnThreshold->isVisibleTo(ui.stackedSettingPages->currentWidget()));
        QVERIFY2(ui.lblRbnThreshold->text().startsWith(QLatin1String("A skimmer spot is shown once 2 skimmers")),
                 qPrintable(ui.lblRbnThreshold->text()));
        QCOMPARE(ui.chkRBN->toolTip(), ui.lblRbnThreshold->text());
        // At 1 there is nothing to wait for, so the sentence changes and not only its number. The
        // label follows the spin box at once, without a reload.
        ui.sbCountSpotters->setValue(1);
        QVERIFY(ui.lblRbnThreshold->text().startsWith(QLatin1String("Every skimmer spot is shown")));
        ui.sbCountSpotters->setValue(3);
        QVERIFY(ui.lblRbnThreshold->text().startsWith(QLatin1String("A skimmer spot is shown once 3 skimmers")));
    }

    // The countdown's reload reads what changed: a spot the store dropped
    // or aged leaves the table, an updated one stands in one row under its
    // new id, new ones come; a filter change reads the whole store again.
    void reloadByWhatChanged()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // The limit is chosen so that the second batch overflows it: 40 + 1 + 20 spots are 61,
        // which is 11 too many.
        m_pStore->setMaxSpots(50);
        for (int i = 0; i < 40; ++i)
            m_pStore->addDxData(ptr(storedSpot(kovatest::fixtureCall(i), 7000 + i)));
        // Kept in a variable because the same spot is changed and added a second time below. The
        // first start's threshold of two would hide it with its single skimmer, hence the filter
        // with no minimum set next.
        CKovDxData rbn = storedSpot(QStringLiteral("K1RBN"), 14025, DxSourceRbn);
        m_pStore->addDxData(&rbn);
        SDxSpotFilter filter;
        m_pStore->setFilter(filter); // no minimum of skimmers
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 41);
        // Only the spotter changes. Call and frequency stay the same, so the store merges the spot
        // into the one it has instead of adding another.
        rbn.spotters().first().m_stCallSpotter = QStringLiteral("DL8LAS");
        m_pStore->addDxData(&rbn); // merges: a new id
        for (int i = 40; i < 60; ++i)
            m_pStore->addDxData(ptr(storedSpot(kovatest::fixtureCall(i), 7000 + i)));
        panel.reLoadData(false);
        // 61 different spots came in and 50 may stay, so the 11 oldest, fixture calls 0 to 10, are
        // dropped. K1RBN was added after calls 0 to 39 and renewed by the merge, so it is not
        // among them.
        QCOMPARE(panel.model()->rowCount(), 50);
        QStringList calls;
        int nRbn = 0;
        for (const CKovDxData &d : panel.model()->spots()) {
            calls << d.m_stCall;
            if (d.m_stCall == QLatin1String("K1RBN")) {
                ++nRbn;
                QCOMPARE(d.spotterCount(), 2);
            }
        }
        // After the merge the spot has a new id. If the table did not remove the row under the old
        // id, K1RBN would stand in it twice.
        QCOMPARE(nRbn, 1);
        // Both sides of the edge: call 10 is the last one dropped and call 11 the oldest one kept.
        // A limit that is off by one would fail here.
        QVERIFY(!calls.contains(kovatest::fixtureCall(10)) && calls.contains(kovatest::fixtureCall(11)));
        // The newest first, as after a whole reload.
        QCOMPARE(panel.model()->spotAt(0).m_stCall, kovatest::fixtureCall(59));
        // K1RBN has two skimmers, so a minimum of three hides it and leaves the 49 fixture calls
        // 11 to 59. Those are not skimmer spots and the minimum does not touch them.
        filter.m_iCountSpotters = 3;
        m_pStore->setFilter(filter);
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 49);
        // Empties the store without adding anything. The reload must notice removals on their own,
        // not just when new spots arrive with them.
        m_pStore->removeOld(0);
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 0);
    }

    void bandFollower()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // The hub sends the frequency in Hz while the band rows are in kHz: 14074000 Hz is 14074
        // kHz and lies in the row from 14000 to 14100.
        CManagerSlotSignal::instance()->signalSSCatBarbandChanged(nullptr, 14074000);
        QCOMPARE(panel.radioState().currentBand.bandName, QStringLiteral("20m"));
        QCOMPARE(panel.radioState().currentBand.startFq, 14000u);
        // Another row of the same band changes nothing.
        CManagerSlotSignal::instance()->signalSSCatBarbandChanged(nullptr, 14200000);
        // 14200 kHz lies in the second 20m row, which starts at 14100. The start stays at 14000
        // because the panel compares the band name and keeps the row it has.
        QCOMPARE(panel.radioState().currentBand.startFq, 14000u);
        // 7074.999 kHz, a frequency that is not a whole number of kHz, still has to find the 40m
        // row.
        CManagerSlotSignal::instance()->signalSSCatBarbandChanged(nullptr, 7074999);
        QCOMPARE(panel.radioState().currentBand.bandName, QStringLiteral("40m"));
        // The signal carries two mode texts. The first wins when it is not empty: an empty first
        // and FT8 give FT8, CW and FT8 give CW.
        CManagerSlotSignal::instance()->signalSSCatBarModeChanged(QString(), QStringLiteral("FT8"));
        QCOMPARE(panel.radioState().stCurrentMode, QStringLiteral("FT8"));
        CManagerSlotSignal::instance()->signalSSCatBarModeChanged(QStringLiteral("CW"), QStringLiteral("FT8"));
        QCOMPARE(panel.radioState().stCurrentMode, QStringLiteral("CW"));
    }

    // Switching the contest gives the listed rows their new states and
    // reloads at once.
    void contestSwitch()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // Differs from the 60 of a first start, so the 30 expected at the end can only come from
        // this field.
        panel.settingsDialog()->ui.spinRefresh->setValue(30);
        m_contest.states.insert(QStringLiteral("QM1A"), 1);
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QM1A"), 14074)));
        panel.reLoadData(false);
        QCOMPARE(panel.model()->spotAt(0).m_dxQSOState, 1);
        // The contest now has another answer for a call that is already listed. QM2A, stored next,
        // is given no state and must end up with -1.
        m_contest.states.insert(QStringLiteral("QM1A"), 2);
        m_pStore->addDxData(ptr(storedSpot(QStringLiteral("QM2A"), 14075)));
        // The earlier reload set the countdown to 30 and this tick takes it to 29. That makes the
        // return to 30 below a proof that the switch did a reload and did not just change the
        // rows.
        panel.autoRefresh();
        QCOMPARE(panel.refreshCountdown(), 29);
        // The number is noted here so that the check counts only the questions asked because of
        // the switch.
        const int iAsked = m_contest.questions.size();
        CManagerSlotSignal::instance()->signalSetContestMode(nullptr, true);
        QCOMPARE(m_contest.questions.size(), iAsked + 2); // the table's rows, then the reload
        QCOMPARE(panel.model()->rowCount(), 2);
        QCOMPARE(panel.refreshCountdown(), 30);
        for (const CKovDxData &d : panel.model()->spots())
            QCOMPARE(d.m_dxQSOState, d.m_stCall == QLatin1String("QM1A") ? 2 : -1);
    }

    // The telnet switch: on connects at the reload, off closes, on again
    // reconnects at the next reload; a refused port leaves the panel live.
    // The telnet fixture behind the hostile lines (NUL, escape sequences,
    // bad UTF-8, "password:" in a comment, "DX de " at a line end) and a
    // 100 KB line, whole or in random splits: exactly the fixture's spots
    // are stored, and nothing but the login is sent.
    void corpusThroughThePanel_data()
    {
        // -1 has the fixture sent as one piece; another value is the seed for cutting it at random
        // places. Seven gives the same cuts in each run, so a failure can be repeated.
        QTest::addColumn<int>("iSeed");
        QTest::newRow("whole") << -1;
        QTest::newRow("random splits") << 7;
    }

    void corpusThroughThePanel()
    {
        QFETCH(int, iSeed);
        QTemporaryDir dir;
        QFile longLine(dir.filePath(QStringLiteral("long.bin")));
        QVERIFY(longLine.open(QIODevice::WriteOnly));
        // Makes a file of n letters x and puts a whole spot line in place of each. The division
        // rounds down and the + 1 makes up for it, so the file is longer than 100 KB. It has no
        // line end inside: it starts like a good spot of K9ABC, and that call must not be stored.
        longLine.write(QByteArray(100 * 1024 / spotLine(9).size() + 1, 'x').replace("x", spotLine(9).toLatin1()));
        // Closed before the cluster is started, so that the bytes are in the file when the script
        // reads it.
        longLine.close();
        Peer peer;
        // The order matters. The hostile text and the long line come before the good fixture, so
        // the spots below are found only if the connection recovers from both. The single line end
        // after the long file closes its line; without it the first fixture line would be part of
        // it.
        QVERIFY(startCluster(peer, dir,
                             {{send("login: "), waitFor("\r\n"), sendFile(testdirs::testData("/cluster/hostile.txt")),
                               sendFile(longLine.fileName()), send("\r\n"),
                               sendFile(testdirs::testData("/cluster/telnet.txt"), iSeed)}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        m_pStore->setExpiration(2 * 86400); // the fixture's times lie up to a day back
        connectTelnet(panel, peer.port());
        QTRY_COMPARE_WITH_TIMEOUT(storedCalls().size(), 7, 10000);
        // Each spot becomes one text with its fields joined by a bar, so that a failed comparison
        // shows the whole record. value(0) gives an empty spotter where a spot has none, so the
        // test fails on the text and does not crash.
        QStringList got;
        for (const CKovDxData &d : m_pStore->getDxDataList(0, 0, 0, false))
            got << QStringList {d.m_stCall,
                                QString::number(d.m_iFq, 'f', 1),
                                d.spotters().value(0).m_stCallSpotter,
                                d.m_stMode,
                                d.m_stBand,
                                d.m_timeUTC.toString(QStringLiteral("hh:mm")),
                                d.m_stLoc}
                       .join(QLatin1Char('|'));
        got.sort();
        // An empty field between two bars is part of the expectation. The band is empty for 50313,
        // 1296000, 21074 and 3525.5 kHz because initTestCase has no row for them, and PY2AAA comes
        // without a locator.
        const QStringList want {
            QStringLiteral("JA1XYZ|7074.0|W3LPL|FT8|40m|09:31|FM19"),
            QStringLiteral("K1ABC|14025.0|DL1ABC|CW|20m|12:00|JO31"),
            QStringLiteral("LU1XX|50313.0|N0CALL|NONE||18:00|FN42"),
            QStringLiteral("OH2AB|1296000.0|OK1DX|NONE||10:00|KP20"),
            QStringLiteral("PY2AAA|21074.0|F5ABC|PSK||15:30|"),
            QStringLiteral("VK2XX|3525.5|G4ABC|CW||23:59|IO91"),
            QStringLiteral("ZS6ABC|14195.0|EA5XYZABC-2|DIGI|20m|00:05|IM98"),
        };
        QCOMPARE(got, want);
        // That nothing more is sent cannot be polled for, since the log is right from the start.
        // The short wait gives an unwanted answer, say to a password prompt inside a comment, time
        // to reach the log.
        QTest::qWait(50);
        QCOMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
    }

    // 1,000 spots cut at random read boundaries: every one stored whole
    // (its locator, the last field, read), never a short piece.
    void thousandLinesInRandomSplits()
    {
        QTemporaryDir dir;
        QFile corpus(dir.filePath(QStringLiteral("corpus.txt")));
        QVERIFY(corpus.open(QIODevice::WriteOnly));
        for (int i = 0; i < 1000; ++i) {
            // Makes a different five-character call for each i: the last digit of i, then two
            // letters from i / 10 counted in base 26. For i = 273 the digit is 3 and 27 gives B
            // and B, so the call is W3BBA. The calls must differ, because the frequency is the
            // same in all lines and equal spots would be merged.
            const QString stCall =
                QStringLiteral("W%1%2%3A").arg(i % 10).arg(QChar('A' + i / 10 / 26)).arg(QChar('A' + i / 10 % 26));
            // The new call is as long as the K1ABC it replaces, so the columns behind it do not
            // move.
            corpus.write(QString(spotLine(1)).replace(QStringLiteral("K1ABC"), stCall.leftJustified(5)).toLatin1()
                         + "\r\n");
        }
        corpus.close();
        Peer peer;
        // The 3 is the seed of the cuts, fixed so that each run splits the text at the same
        // places.
        QVERIFY(startCluster(peer, dir, {{send("login: "), waitFor("\r\n"), sendFile(corpus.fileName(), 3)}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        m_pStore->setExpiration(2 * 86400);
        connectTelnet(panel, peer.port());
        QTRY_COMPARE_WITH_TIMEOUT(storedCalls().size(), 1000, 20000);
        // The count alone would also pass if a line were stored without its tail. A spot that lost
        // the end of its line would lack the locator.
        for (const CKovDxData &d : m_pStore->getDxDataList(0, 0, 0, false)) {
            QCOMPARE(d.m_stLoc, QStringLiteral("FN42"));
            QCOMPARE(d.spotters().value(0).m_stInfo, QStringLiteral("FT8 -12 dB"));
        }
    }

    // Telnet sending, read from the cluster's log: the own call sends "dx"
    // without a question; another spotter asks, Yes gives "dx by", No the
    // plain form, Cancel nothing.
    void sendByTelnet_data()
    {
        QTest::addColumn<QString>("stSpotter");
        QTest::addColumn<double>("dFq");
        QTest::addColumn<int>("iChoice"); // -1: no question expected
        QTest::addColumn<QString>("stSent");
        // The test later writes the user name in small letters. The spotter still counts as the
        // own call, so the comparison must ignore case.
        QTest::newRow("own call, other case") << "DL1ABC" << 14025.0 << -1 << "dx K1ABC 14025 TNX";
        QTest::newRow("other spotter, Yes")
            << "W9XYZ" << 14025.0 << int(UserPrompt::Yes) << "dx by W9XYZ 14025 K1ABC TNX";
        QTest::newRow("other spotter, No") << "W9XYZ" << 14025.0 << int(UserPrompt::No) << "dx K1ABC 14025 TNX";
        QTest::newRow("other spotter, Cancel") << "W9XYZ" << 14025.0 << int(UserPrompt::Cancel) << "";
        // The frequency is written with six significant digits. 14025 fits, but 1296000 has seven
        // and turns into the exponent form.
        QTest::newRow("1296000 kHz") << "DL1ABC" << 1296000.0 << -1 << "dx K1ABC 1.296e+06 TNX";
    }

    void sendByTelnet()
    {
        QFETCH(QString, stSpotter);
        QFETCH(double, dFq);
        QFETCH(int, iChoice);
        QFETCH(QString, stSent);
        ScriptedUserPrompt prompt;
        // Queued only when a question is expected; the count of question3 below is then compared
        // with 0 or 1.
        if (iChoice >= 0)
            prompt.m_qChoices.enqueue(UserPrompt::Answer(iChoice));
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startCluster(peer, dir, {{send("login: "), waitFor("\r\n")}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        connectTelnet(panel, peer.port());
        // From here on the user field differs from the spotter DL1ABC in case only, which is what
        // the first data row is about.
        panel.settingsDialog()->ui.edt_TelNetUser->setText(QStringLiteral("dl1abc"));
        // The command can be sent only on a connection that is up. Waiting for the login also
        // fixes the start of the log, so what follows it is the spot.
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        m_pServices->m_lCommands.clear();
        CKovDxData spot = storedSpot(QStringLiteral("K1ABC"), dFq);
        spot.m_listSpotters.last().m_stCallSpotter = stSpotter;
        spot.m_listSpotters.last().m_stInfo = QStringLiteral("TNX");
        // Sent through the hub and not by calling the slot, so the test also covers the panel's
        // connection to that signal.
        emit CManagerSlotSignal::instance()->signalSSSendSpot(nullptr, spot);
        QCOMPARE(prompt.count(QStringLiteral("question3")), iChoice >= 0 ? 1 : 0);
        if (iChoice >= 0) {
            // The dialog text is compared letter by letter as the program shows it. Changing its
            // wording means changing it here as well.
            QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("Send spot?"));
            QCOMPARE(prompt.m_lEntries.last().stText,
                     QStringLiteral("You are looged into dx-cluster as other user. Please, check dx-cluster "
                                    "settings. Send in any case?"));
        }
        // The log holds all bytes of the connection, so the login stands in front. After Cancel
        // nothing may follow it, not even an empty line.
        const QByteArray want = "DL1ABC\r\n" + stSent.toUtf8() + (stSent.isEmpty() ? "" : "\r\n");
        QTRY_COMPARE(received(dir, 0), want);
        // In the Cancel row the comparison above is true at once, because the login is already
        // there. The wait and the second comparison catch a command that comes late or twice.
        QTest::qWait(50);
        QCOMPARE(received(dir, 0), want);
        // Exactly one status line per attempt. Cancel is reported as a failure, the same as a send
        // that did not work.
        QCOMPARE(m_pServices->m_lCommands,
                 QStringList {stSent.isEmpty() ? QStringLiteral("status Spot sending - FAILED")
                                               : QStringLiteral("status Spot was sent")});
    }

    // A telnet source that is not connected fails and keeps nothing.
    void sendByTelnetClosedSocket()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // Switched on without a reload, so no connection is opened. The panel must report the
        // failure at once and not wait for a connection. With this switch off the spot would go to
        // the web, as in sendToWeb.
        panel.settingsDialog()->ui.chkTelNetEnable->setChecked(true);
        panel.settingsDialog()->ui.edt_TelNetUser->setText(QStringLiteral("DL1AA"));
        m_pServices->m_lCommands.clear();
        panel.slotSendSpot(nullptr, storedSpot(QStringLiteral("K1ABC"), 14025));
        QCOMPARE(m_pServices->m_lCommands, QStringList {QStringLiteral("status Spot sending - FAILED")});
    }

    // Web sending against the stub: every value percent-encoded, the reply
    // rule, errors and a stub that never answers.
    void sendToWeb_data()
    {
        QTest::addColumn<QString>("stCall");
        QTest::addColumn<QString>("stComment");
        QTest::addColumn<QString>("stAnswer");
        QTest::addColumn<QString>("stQuery");
        QTest::addColumn<bool>("bOk");
        // The answer file of the stub is JSON that names the HTTP status and the body. The body is
        // JSON too, packed as a string, hence the doubly escaped quotes.
        const QString stOk = QStringLiteral("{\"status\": 200, \"body\": \"{\\\"status\\\":\\\"ok\\\"}\"}");
        // In the query the percent sign becomes %25, the blank +, the exclamation mark %21 and the
        // plus sign %2B. If the plus were left as it is, the server would read it as a blank.
        QTest::newRow("comment encoded") << "K1ABC"
                                         << "100% !+ a" << stOk
                                         << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=100%25+%21%2B+a"
                                         << true;
        // Left as they are, & and = would end the call field and start another one, and # would
        // cut the query off.
        QTest::newRow("call with & and =, blanks in the reply")
            << "A&B=C"
            << "#x"
            << "{\"status\": 200, \"body\": \"{ \\\"status\\\" : \\\"ok\\\" }\"}"
            << "callSign=DL1AA&dxCallSign=A%26B%3DC&frequency=14025&info=%23x" << true;
        // The word ok is in the reply, but next to a second member. The rule accepts an object
        // with the status alone, so this counts as a failure.
        QTest::newRow("second member") << "K1ABC"
                                       << ""
                                       << "{\"status\": 200, \"body\": \"{\\\"status\\\":\\\"ok\\\",\\\"id\\\":1}\"}"
                                       << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=" << false;
        QTest::newRow("fail") << "K1ABC"
                              << ""
                              << "{\"status\": 200, \"body\": \"{\\\"status\\\":\\\"fail\\\"}\"}"
                              << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=" << false;
        // The body says ok, but the HTTP status decides first.
        QTest::newRow("HTTP 500") << "K1ABC"
                                  << ""
                                  << "{\"status\": 500, \"body\": \"{\\\"status\\\":\\\"ok\\\"}\"}"
                                  << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=" << false;
        QTest::newRow("empty body") << "K1ABC"
                                    << ""
                                    << "{\"status\": 200, \"body\": \"\"}"
                                    << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=" << false;
        QTest::newRow("never answers") << "K1ABC"
                                       << ""
                                       << "{\"hang\": true}"
                                       << "callSign=DL1AA&dxCallSign=K1ABC&frequency=14025&info=" << false;
    }

    void sendToWeb()
    {
        QFETCH(QString, stCall);
        QFETCH(QString, stComment);
        QFETCH(QString, stAnswer);
        QFETCH(QString, stQuery);
        QFETCH(bool, bOk);
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startHttpStub(peer, dir));
        // The stub finds its reply for the spot page in this file beside its log. It is written
        // and closed before the panel sends.
        QFile answer(dir.filePath(QStringLiteral("paths.log.spot")));
        QVERIFY(answer.open(QIODevice::WriteOnly));
        answer.write(stAnswer.toUtf8());
        answer.close();
        // Written before the panel is built. The /dx/ is there to be dropped: the request checked
        // at the end goes to /SendSpot.aspx at the root, so only host and port of the address are
        // used.
        setClusterSetting(QStringLiteral("server_address"), QStringLiteral("http://127.0.0.1:%1/dx/").arg(peer.port()));
        // Both switches off: the web path all the same.
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // The row that never answers ends by this timeout. 300 ms keeps it well inside the 5
        // seconds the test waits for the second status.
        panel.spotSubmitter()->setTimeout(300);
        m_pServices->m_lCommands.clear();
        CKovDxData spot = storedSpot(stCall, 14025);
        spot.m_listSpotters.last().m_stInfo = stComment;
        panel.slotSendSpot(nullptr, spot);
        // No status yet: the send goes on in the background and reports when the reply or the
        // timeout comes.
        QVERIFY(m_pServices->m_lCommands.isEmpty());
        panel.slotSendSpot(nullptr, spot); // one at a time
        // The second spot is refused at once while the first is still out. The refusal must not
        // disturb the first, whose own status arrives later as the second entry.
        QCOMPARE(m_pServices->m_lCommands, QStringList {QStringLiteral("status Spot sending - FAILED")});
        QTRY_COMPARE_WITH_TIMEOUT(m_pServices->m_lCommands.size(), 2, 5000);
        QCOMPARE(m_pServices->m_lCommands.last(),
                 bOk ? QStringLiteral("status Spot was sent") : QStringLiteral("status Spot sending - FAILED"));
        // A single path in the log shows that the refused spot did not reach the server. The query
        // is compared in its encoded form.
        QCOMPARE(requestedPaths(dir), QStringList {QStringLiteral("/SendSpot.aspx?") + stQuery});
    }

    // A spot without spotter sends nothing.
    void sendWithoutSpotter()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        m_pServices->m_lCommands.clear();
        CKovDxData spot = storedSpot(QStringLiteral("K1ABC"), 14025);
        // The spotter is needed as the sender in the request. With the list empty the panel has to
        // stop before it starts one, which is why the submitter is not busy afterwards.
        spot.m_listSpotters.clear();
        panel.slotSendSpot(nullptr, spot);
        QVERIFY(!panel.spotSubmitter()->isBusy());
        QCOMPARE(m_pServices->m_lCommands, QStringList {QStringLiteral("status Spot sending - FAILED")});
    }

    // The reply rule and the frequency text on their own.
    void replyAndFrequencyText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("bOk");
        QTest::newRow("ok") << QByteArray("{\"status\":\"ok\"}") << true;
        QTest::newRow("ok, blanks") << QByteArray("{ \"status\" : \"ok\" }") << true;
        // The member order does not matter for the refusal: status first or last, any second
        // member makes the reply count as failed.
        QTest::newRow("second member") << QByteArray("{\"status\":\"ok\",\"x\":\"y\"}") << false;
        QTest::newRow("member first") << QByteArray("{\"x\":\"y\",\"status\":\"ok\"}") << false;
        QTest::newRow("fail") << QByteArray("{\"status\":\"fail\"}") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void replyAndFrequencyText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, bOk);
        QCOMPARE(isSpotSubmitReplyOk(reply), bOk);
        // Whole numbers are written without a decimal point, halves with one digit, and numbers of
        // seven digits in exponent form, since only six significant digits are written. Both ways
        // of sending use the same form.
        QCOMPARE(spotFrequencyText(14025.0), QStringLiteral("14025"));
        QCOMPARE(spotFrequencyText(14025.5), QStringLiteral("14025.5"));
        QCOMPARE(spotFrequencyText(1296000.0), QStringLiteral("1.296e+06"));
    }

    void telnetThroughThePanel()
    {
        QTemporaryDir dir;
        Peer peer;
        // One list of steps for each connection, in the order in which the clients connect. K1ABC
        // therefore proves the first connection and K2ABC the second.
        QVERIFY(startCluster(
            peer, dir,
            {{send("login: "), waitFor("\r\n"), send("\r\n" + spotLine(1) + "\r\n")}, {send(spotLine(2) + "\r\n")}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        connectTelnet(panel, peer.port());
        auto &ui = panel.settingsDialog()->ui;
        QTRY_COMPARE(storedCalls(), QStringList {QStringLiteral("K1ABC")});
        QCOMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        panel.reLoadData(false); // open: no second connection
        ui.chkTelNetEnable->setChecked(false);
        panel.reLoadData(false);
        QVERIFY(!panel.telnet()->isOpen());
        // The switch alone must not connect; only a reload does. The wait gives a wrong connection
        // time to show up, which would create the file received.1.
        ui.chkTelNetEnable->setChecked(true);
        QTest::qWait(100);
        QVERIFY(received(dir, 1).isNull() && !QFile::exists(dir.filePath(QStringLiteral("received.1"))));
        panel.reLoadData(false);
        QTRY_COMPARE(storedCalls(), (QStringList {QStringLiteral("K1ABC"), QStringLiteral("K2ABC")}));

        peer.stop();
        // The true asks for a new connection even if the old one still counts as open. With false
        // an open connection is left as it is, as the reload after the first spot shows.
        panel.reLoadData(true);
        QTRY_VERIFY(panel.findChild<QLabel *>(QStringLiteral("lblRefreshStatus"))
                        ->toolTip()
                        .contains(QLatin1String("refused")));
        QVERIFY(!panel.telnet()->isOpen());
        QVERIFY(panel.refreshTimer()->isActive());
        // The failed connection does not hold up the countdown: the reload set it to the default
        // of 60, and the next tick shows 59.
        panel.autoRefresh();
        QCOMPARE(panel.statusText(), QStringLiteral("Refresh in 59 sec's"));
    }

    // The web page: fetched without its query, once per reload with at
    // most one request out; a page that is too long stores nothing.
    void webThroughThePanel_data()
    {
        QTest::addColumn<QString>("stKind");
        QTest::addColumn<bool>("bPage");
        QTest::newRow("page") << "ok" << true;
        QTest::newRow("10 MB") << "huge" << false;
        QTest::newRow("500") << "err500" << false;
    }

    void webThroughThePanel()
    {
        QFETCH(QString, stKind);
        QFETCH(bool, bPage);
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startHttpStub(peer, dir));
        // Both settings are written before the panel is built. The first part of the page path
        // selects what the stub answers, and the ?x=1 is there so that the log can show it was
        // removed.
        setClusterSetting(QStringLiteral("server_address"), QStringLiteral("http://127.0.0.1:%1/").arg(peer.port()));
        setClusterSetting(QStringLiteral("server_page"), stKind + QStringLiteral("/text/dx50.html?x=1"));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.settingsDialog()->ui.chkWebClusterEnable->setChecked(true);
        QSignalSpy finished(panel.webReader(), &CWebClusterReader::finished);
        panel.reLoadData(false);
        // Called while the first request is still out. It must neither start a second one nor
        // queue it, or finished would count further and the log would hold two paths.
        panel.reLoadData(false); // one request at most
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        for (int i = 0; i < 3; ++i)
            panel.autoRefresh(); // ticks between reloads fetch nothing
        QTest::qWait(100);
        QCOMPARE(requestedPaths(dir), QStringList {QStringLiteral("/%1/text/dx50.html").arg(stKind)});
        // The stub's page holds four spots. A page that is too long or comes with an error is
        // thrown away whole; no part of it is stored.
        QCOMPARE(storedCalls().size(), bPage ? 4 : 0);
        // After the first request has ended, well or not, the next reload fetches again. A failed
        // page must not block the source.
        panel.reLoadData(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
        QCOMPARE(requestedPaths(dir).size(), 2);
        QVERIFY(panel.refreshTimer()->isActive());
    }

    void complementaryColour_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("bar");
        // Red has lightness 127, so its cyan has 128.
        QTest::newRow("red gets cyan") << QColor(255, 0, 0) << QColor(0, 254, 254);
        // Plain inversion would turn 127 into 128, which the eye cannot tell from it. The three
        // grey rows pin results that stand well apart or at least differ: 127 to 255, 200 to 182,
        // 27 to 100.
        QTest::newRow("grey 127 gets white") << QColor(127, 127, 127) << QColor(255, 255, 255);
        QTest::newRow("grey 200 gets 182") << QColor(200, 200, 200) << QColor(182, 182, 182);
        QTest::newRow("grey 27 gets 100") << QColor(27, 27, 27) << QColor(100, 100, 100);
    }

    void complementaryColour()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, bar);
        // QColor compares the colour model along with the numbers, so a colour given in another
        // model would not equal the expected RGB one. toRgb brings the result to the same model
        // first.
        QCOMPARE(CdxClusterWidget::complementaryColor(colour).toRgb(), bar);
    }

    // The header: the time column again flips the order, another column
    // sorts ascending; the bar stores the program's own spots stamped.
    void headerSortsAndBarStores()
    {
        CdxClusterBar bar(nullptr, m_pStore.get(), m_pDb.get());
        CdxClusterWidget &panel = *bar.clusterWidget();
        CKovDxData first = storedSpot(QStringLiteral("QM1A"), 14074);
        CKovDxData second = storedSpot(QStringLiteral("QM2A"), 7074);
        // A minute apart, so that the order by time is certain and a flip of it changes the first
        // row.
        second.m_timeUTC = first.m_timeUTC.addSecs(60);
        bar.addDxData(first);
        bar.addDxData(second);
        QCOMPARE(bar.spots().size(), 2);
        for (const CKovDxData &d : bar.spots())
            QVERIFY(d.m_timeReceived.isValid());
        panel.reLoadData(false);
        // Sort column and direction are static and shared by all panels of the program. The test
        // notes the direction it finds and compares with that instead of assuming one.
        const bool bAscending = CDxClusterModel::sortAscending();
        QCOMPARE(CDxClusterModel::sortColumn(), int(CDxClusterModel::ColTime));
        QHeaderView *pHeader = panel.table()->horizontalHeader();
        auto firstCall = [&panel] { return panel.model()->spotAt(0).m_stCall; };
        const QString stBefore = firstCall();
        emit pHeader->sectionClicked(CDxClusterModel::ColTime);
        QCOMPARE(CDxClusterModel::sortAscending(), !bAscending);
        QVERIFY(firstCall() != stBefore);
        emit pHeader->sectionClicked(CDxClusterModel::ColFq);
        QCOMPARE(CDxClusterModel::sortColumn(), int(CDxClusterModel::ColFq));
        QVERIFY(CDxClusterModel::sortAscending());
        // Ascending by frequency puts 7074 before 14074, so QM2A comes first.
        QCOMPARE(firstCall(), QStringLiteral("QM2A"));
        emit pHeader->sectionClicked(42); // no such column: the time
        QCOMPARE(CDxClusterModel::sortColumn(), int(CDxClusterModel::ColTime));
        // Setting the column that is already chosen flips the direction. That restores the shared
        // state found at the start, which later tests see.
        if (CDxClusterModel::sortAscending() != bAscending)
            CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
    }

    // --- The band map ---

    // Without a contest: a saved QSO turns a listed spot of its call, band
    // and mode into "QSO before" without a reload; deleting it turns it back.
    void bandMapKeepsStatesCurrent()
    {
        QVERIFY(kovatest::loadFixtureCountries());
        // With no contest installed the states come from CWorkedIndex, which is what this test is
        // about. The fake one is installed again at the end because later tests count on it.
        ISpotContest::install(nullptr);
        CWorkedIndex::instance().clear();
        // What the main window does with a QSO the logbook took.
        QMetaObject::Connection counting =
            connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSaveQSO, this,
                    [](QObject *, QsoData &qso) { CWorkedIndex::instance().addQso(qso); });
        CdxClusterBar bar(nullptr, m_pStore.get(), m_pDb.get());
        CdxClusterWidget &panel = *bar.clusterWidget();
        QVERIFY(bar.findChild<QDockWidget *>(QStringLiteral("DX_BAND_MAP")));
        CKovDxData listed = storedSpot(QStringLiteral("K1ABC"), 14074);
        // The mode has to equal that of the QSO saved below. The state depends on call, band and
        // mode together.
        listed.m_stMode = QStringLiteral("FT8");
        m_pStore->addDxData(&listed);
        panel.reLoadData(false);
        QCOMPARE(panel.model()->spotAt(0).m_dxQSOState, int(DxNewDxcc));
        panel.onItemDxClicked(panel.model()->index(0, 1));
        QVERIFY(panel.selectedSpot().isValid());

        QsoData qso;
        qso.stCall = QStringLiteral("K1ABC");
        qso.stBand = QStringLiteral("20m");
        qso.stMode = QStringLiteral("FT8");
        qso.uiDxPfx = uint(lookupDxcc(qso.stCall));
        // The index is filled by the connection made above. A rise of exactly 1 shows that the
        // panel and its bar do not count the same QSO a second time.
        const int iCalls = CWorkedIndex::instance().callCount();
        CManagerSlotSignal::instance()->slotSaveQSO(nullptr, {qso});
        QCOMPARE(CWorkedIndex::instance().callCount(), iCalls + 1); // counted once
        // No reload is called between saving and this check, so the listed row must change by
        // itself. The waiting form allows for an update that arrives through the event loop.
        QTRY_COMPARE(panel.model()->spotAt(0).m_dxQSOState, int(DxQsoBefore));
        // The row that was chosen has changed to a worked one, and the choice is dropped with it.
        QVERIFY(!panel.selectedSpot().isValid());
        CManagerSlotSignal::instance()->slotSSDeleteQSO(nullptr, qso, 1);
        QCOMPARE(panel.model()->spotAt(0).m_dxQSOState, int(DxNewDxcc));

        // A call not listed changes no row, but counts for later spots.
        QsoData other = qso;
        other.stCall = QStringLiteral("JA1XYZ");
        other.uiDxPfx = uint(lookupDxcc(other.stCall));
        CManagerSlotSignal::instance()->slotSaveQSO(nullptr, {other});
        // Lets a delayed update run before checking that none has touched the row of K1ABC.
        QTest::qWait(20);
        QCOMPARE(panel.model()->rowCount(), 1);
        QCOMPARE(panel.model()->spotAt(0).m_dxQSOState, int(DxNewDxcc));
        // The QSO was saved before this spot existed. The state is worked out from the index at
        // the reload, so the new row comes in as worked already, while K1ABC keeps its own state.
        CKovDxData later = storedSpot(QStringLiteral("JA1XYZ"), 14075);
        later.m_stMode = QStringLiteral("FT8");
        m_pStore->addDxData(&later);
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 2);
        for (const CKovDxData &d : panel.model()->spots())
            QCOMPARE(d.m_dxQSOState, d.m_stCall == QLatin1String("JA1XYZ") ? int(DxQsoBefore) : int(DxNewDxcc));
        disconnect(counting);
        CWorkedIndex::instance().clear();
        ISpotContest::install(&m_contest);
    }

    void bandMapGeometryRoundTrip()
    {
        QRect geometry;
        {
            CQmlBandMap map(nullptr);
            map.setGeometry(60, 70, 320, 180);
            // Read back and not assumed, because the window system may place the window
            // differently from what was asked.
            geometry = map.geometry();
        }
        {
            // The map is gone by now, so its values must have been written. They are read from the
            // file itself: both keys have to be plain lowercase hexadecimal text of at least 16
            // digits.
            QSettings ini(m_pDir->filePath(QStringLiteral("kova.ini")), QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Panels"));
            ini.beginGroup(QStringLiteral("DxClusterBandMap"));
            for (const char *pszKey : {"geometry", "state"})
                QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{16,}$"))
                            .match(ini.value(QLatin1String(pszKey)).toString())
                            .hasMatch());
        }
        // A second map built from the same file must come up where the first one was.
        CQmlBandMap again(nullptr);
        QCOMPARE(again.geometry(), geometry);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&again, &key);
        QVERIFY(key.isAccepted());
    }

    // --- The send-spot dialog ---

    void sendSpotDialog()
    {
        // Counts over the whole test. The first dialog sends one spot and the second is only
        // closed, so the count must still be 1 at the end.
        QSignalSpy hub(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendSpot);
        QRect geometry;
        {
            CDlgDxSpot dlg(nullptr, m_pDb.get());
            QVERIFY(dlg.promptBeforeSent()); // a first start: the default
            QCOMPARE(dlg.size(), QSize(424, 254));
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Send spot"));
            // The switch is kept in the dialog and in the database but is hidden from the user.
            // The test changes it by code further down.
            QVERIFY(!dlg.findChild<QCheckBox *>(QStringLiteral("chckPromptBeforeSent"))->isVisibleTo(&dlg));
            auto *pFq = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtFq"));
            QCOMPARE(pFq->decimals(), 1);
            QCOMPARE(pFq->minimum(), 0.0);
            QCOMPARE(pFq->maximum(), 999999.0);
            dlg.show();
            // Typed keys need a window that is really shown, so the test waits for that first.
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // Typed in: the call stays empty, which is still sent.
            QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("edtDXDE")), QStringLiteral("DL1ABC"));
            pFq->clear();
            // The field has one decimal, so the last key is refused while typing. The spot carries
            // 14074.5; rounding the whole text would have given 14074.6.
            QTest::keyClicks(pFq, QStringLiteral("14074.56"));
            QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("edtInfo")), QStringLiteral("FT8 +05"));
            QSignalSpy spy(&dlg, &CDlgDxSpot::signalSendSpot);
            QTest::mouseClick(dlg.findChild<QToolButton *>(QStringLiteral("okButton")), Qt::LeftButton);
            QCOMPARE(spy.count(), 1);
            QCOMPARE(hub.count(), 1);
            QVERIFY(!dlg.isVisible());
            QCOMPARE(spy.at(0).at(0).value<QObject *>(), &dlg);
            const auto spot = spy.at(0).at(1).value<CKovDxData>();
            // A spot is valid even with an empty call. Receivers of the signal can therefore not
            // take a valid spot as one that has a call.
            QVERIFY(spot.isValid());
            QVERIFY(spot.m_stCall.isEmpty());
            QCOMPARE(spot.m_iFq, 14074.5);
            QCOMPARE(spot.spotterCount(), 1);
            QCOMPARE(spot.farthestSpotter()->m_stCallSpotter, QStringLiteral("DL1ABC"));
            QCOMPARE(spot.farthestSpotter()->m_stInfo, QStringLiteral("FT8 +05"));
            // Changed after the dialog has sent and hidden itself. Both the switch and the
            // geometry must be stored by the time the dialog is destroyed at the end of this
            // block.
            dlg.findChild<QCheckBox *>(QStringLiteral("chckPromptBeforeSent"))->setChecked(false);
            dlg.setGeometry(40, 50, 430, 200);
            geometry = dlg.geometry();
        }
        // The keys as stored: hexadecimal geometry and a switch.
        QProcess sqlite;
        // A separate process reads the database file, so the check sees what has really reached
        // the disk. The test needs the sqlite3 program in the search path; without it
        // waitForFinished gives false and the test fails there.
        sqlite.start(QStringLiteral("sqlite3"),
                     {m_pDir->filePath(QStringLiteral("log.db3")),
                      QStringLiteral("SELECT propertyName || '=' || propertyValue FROM tbl_settings WHERE "
                                     "sectionName = 'dlgDxSpot' ORDER BY propertyName")});
        QVERIFY(sqlite.waitForFinished(10000));
        const QStringList rows = QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Exactly two keys, sorted by name, so geometry stands before m_bPromptBeforeSent and the
        // rows can be addressed by number.
        QCOMPARE(rows.size(), 2);
        QVERIFY(QRegularExpression(QStringLiteral("^geometry=[0-9a-f]{40,}$")).match(rows.at(0)).hasMatch());
        QCOMPARE(rows.at(1), QStringLiteral("m_bPromptBeforeSent=0"));
        CDlgDxSpot again(nullptr, m_pDb.get());
        QVERIFY(!again.promptBeforeSent());
        QCOMPARE(again.geometry(), geometry);
        QTest::mouseClick(again.findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        QCOMPARE(hub.count(), 1);
    }

    // --- The connections ---

    void lineBuffer_data()
    {
        // Each row gives the chunks as they are read, the lines that must come out, the text still
        // waiting for its line end and the number of lines thrown away.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stPending");
        QTest::addColumn<int>("iDropped");
        QTest::newRow("two lines") << QList<QByteArray> {"a\r\nb\r\n"} << QStringList {"a", "b"} << "" << 0;
        QTest::newRow("partial waits") << QList<QByteArray> {"a\r\nb"} << QStringList {"a"} << "b" << 0;
        QTest::newRow("split line") << QList<QByteArray> {"ab", "c\r\nd"} << QStringList {"abc"} << "d" << 0;
        // CR and LF in different reads are still one line end. The buffer has to remember the CR,
        // or the LF would give an empty line between abc and d.
        QTest::newRow("split line end") << QList<QByteArray> {"abc\r", "\nd\r\n"} << QStringList {"abc", "d"} << ""
                                        << 0;
        QTest::newRow("bare LF") << QList<QByteArray> {"a\nb\n"} << QStringList {"a", "b"} << "" << 0;
        QTest::newRow("bare CR") << QList<QByteArray> {"a\rb\r"} << QStringList {"a", "b"} << "" << 0;
        QTest::newRow("mixed") << QList<QByteArray> {"a\r\nb\nc\rd\r\ne"} << QStringList {"a", "b", "c", "d"} << "e"
                               << 0;
        QTest::newRow("LF does not join the next line")
            << QList<QByteArray> {"a\nb\r\n"} << QStringList {"a", "b"} << "" << 0;
        // The opposite case: after a CR at the end of a read the next byte is not LF and belongs
        // to the next line. It must not be swallowed.
        QTest::newRow("CR ends, next read no LF")
            << QList<QByteArray> {"a\r", "b\n"} << QStringList {"a", "b"} << "" << 0;
        QTest::newRow("LF LF is an empty line")
            << QList<QByteArray> {"a\n\nb\n"} << QStringList {"a", "", "b"} << "" << 0;
        QTest::newRow("empty line") << QList<QByteArray> {"\r\n"} << QStringList {""} << "" << 0;
        // The two bytes of one character come in different reads. Decoding each read by itself
        // would give two broken characters, so the bytes have to be joined before they are
        // decoded.
        QTest::newRow("utf-8 split") << QList<QByteArray> {"\xc3", "\xa4\r\n"}
                                     << QStringList {QString::fromUtf8("\xc3\xa4")} << "" << 0;
        // The limit counts the text without its line end: 4096 bytes pass, the 5000 of the next
        // row are dropped.
        QTest::newRow("4 KiB exactly") << QList<QByteArray> {QByteArray(4096, 'x') + "\r\n"}
                                       << QStringList {QString(4096, 'x')} << "" << 0;
        QTest::newRow("too long in one") << QList<QByteArray> {QByteArray(5000, 'x') + "\r\nok\r\n"}
                                         << QStringList {"ok"} << "" << 1;
        // 9000 bytes in three reads go over the limit on the way but count as one dropped line.
        // The rest of the line is skipped up to its end, which is itself split between two reads.
        QTest::newRow("too long in pieces") << QList<QByteArray> {QByteArray(3000, 'x'), QByteArray(3000, 'x'),
                                                                  QByteArray(3000, 'x') + "\r", "\nok\r\n"}
                                            << QStringList {"ok"} << "" << 1;
        // The second long line begins in one read and ends in the next. Both are counted, and the
        // text after them is read as usual, with log left waiting.
        QTest::newRow("two too long") << QList<QByteArray> {QByteArray(5000, 'x') + "\r\n" + QByteArray(5000, 'y'),
                                                            "\r\nok\r\nlog"}
                                      << QStringList {"ok"} << "log" << 2;
    }

    void lineBuffer()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QString, stPending);
        QFETCH(int, iDropped);
        CClusterLineBuffer buffer;
        QStringList got;
        // One buffer takes all chunks in turn, so what is left over from one read is carried into
        // the next.
        for (const QByteArray &chunk : chunks)
            got += buffer.append(chunk);
        QCOMPARE(got, lines);
        QCOMPARE(buffer.pendingText(), stPending);
        QCOMPARE(buffer.droppedLines(), iDropped);
    }

    // Twenty spots through a node that ends its lines with CRLF, LF, CR or a
    // mix of them: every spot reaches the store.
    void lineEndsThroughTheNode_data()
    {
        QTest::addColumn<QStringList>("ends");
        QTest::newRow("CRLF") << QStringList {"\r\n"};
        QTest::newRow("LF") << QStringList {"\n"};
        QTest::newRow("CR") << QStringList {"\r"};
        QTest::newRow("mixed") << QStringList {"\n", "\r\n", "\r", "\n", "\r\n"};
    }

    void lineEndsThroughTheNode()
    {
        QFETCH(QStringList, ends);
        QString stText;
        QStringList expected;
        for (int i = 1; i <= 20; ++i) {
            stText += spotLine(i) + ends.at(i % ends.size());
            expected << QStringLiteral("K%1ABC").arg(i);
        }
        // Sorted as text, like the list it is compared with. K10ABC comes before K1ABC, because
        // the digit 0 sorts before the letter A.
        expected.sort();
        QTemporaryDir dir;
        Peer peer;
        // There is no login here; the spots come at once. In the CR row the last line must be
        // stored although no further byte follows its CR.
        QVERIFY(startCluster(peer, dir, {{send(stText)}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        connectTelnet(panel, peer.port());
        QTRY_COMPARE(storedCalls(), expected);
        // The same text handed to the parser at once.
        QCOMPARE(::parseTelnetSpot(stText, QDateTime::currentDateTimeUtc()).size(), 20);
    }

    // A node that drops the connection comes back at the next reload, and
    // its spots after the drop are stored like the ones before.
    void nodeDropsAndComesBack()
    {
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startCluster(peer, dir,
                             {{send("login: "), waitFor("\r\n"), send(spotLine(1) + "\r\n"), pause(100), closeIt()},
                              {send("login: "), waitFor("\r\n"), send(spotLine(2) + "\r\n")}}));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        // The reload inside connectTelnet starts the countdown at 2. Two ticks then show 1 and 0
        // and the third reloads, which is why the loop below runs three times.
        panel.settingsDialog()->ui.spinRefresh->setValue(2);
        connectTelnet(panel, peer.port());
        QTRY_COMPARE(storedCalls(), QStringList {QStringLiteral("K1ABC")});
        QTRY_COMPARE(panel.telnet()->statusText(), QStringLiteral("Disconnected"));
        QVERIFY(!panel.telnet()->isOpen());
        // The countdown's reload reconnects.
        for (int i = 0; i < 3; ++i)
            panel.autoRefresh();
        QTRY_COMPARE(storedCalls(), (QStringList {QStringLiteral("K1ABC"), QStringLiteral("K2ABC")}));
        QCOMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        // The login is sent again on the new connection. That it was already answered must be
        // forgotten when the connection drops.
        QCOMPARE(received(dir, 1), QByteArray("DL1ABC\r\n"));
        panel.reLoadData(false);
        QTRY_COMPARE(panel.model()->rowCount(), 2);
    }

    // A burst of 1,000 lines cut anywhere, through the buffer and through
    // a real socket, gives back the lines that were written.
    void burstSplitAtRandom()
    {
        QStringList lines;
        QByteArray all;
        for (int i = 0; i < 1000; ++i) {
            lines << spotLine(i);
            all += spotLine(i).toUtf8() + "\r\n";
        }
        // A fixed seed, so the cuts are the same in each run and a failure can be repeated.
        QRandomGenerator random(52);
        QList<QByteArray> chunks;
        for (int iFrom = 0; iFrom < all.size();) {
            // Pieces of 1 to 700 bytes, so some end inside a line, some between CR and LF and some
            // hold several lines. The last piece may be shorter, since mid stops at the end of the
            // data.
            const int n = 1 + int(random.bounded(700));
            chunks << all.mid(iFrom, n);
            iFrom += n;
        }
        CClusterLineBuffer buffer;
        QStringList got;
        for (const QByteArray &chunk : chunks)
            got += buffer.append(chunk);
        QCOMPARE(got, lines);

        QTemporaryDir dir;
        QJsonArray steps;
        for (const QByteArray &chunk : chunks)
            steps.append(send(QString::fromUtf8(chunk)));
        // Send steps are text: the cuts must fall between characters, which
        // they do in this ASCII burst.
        Peer peer;
        QVERIFY(startCluster(peer, dir, {steps}));
        CClusterConnection connection(CClusterConnection::Telnet);
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1000, 10000);
        QStringList viaSocket;
        for (const QList<QVariant> &args : spy)
            viaSocket << args.at(0).toString();
        // Compares text and order, not just the number, so a line joined wrongly or two lines
        // swapped would be found.
        QCOMPARE(viaSocket, lines);
    }

    void telnetDialogue_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("iSpots");
        // The second spot has a password request in its comment and is reported as a spot without
        // an answer. The last two prompts come after the cluster prompt, when the login is over,
        // and get no answer either.
        QTest::newRow("login, password, cluster prompt")
            << QJsonArray {send("Welcome to the test cluster\r\nPlease enter your login: "),
                           waitFor("DL1ABC\r\n"),
                           send("password: "),
                           waitFor("s3cret!\r\n"),
                           send("Hello Ann\r\nDL1ABC de TEST-1 18-Dec-2026 0145Z Cluster: "),
                           waitFor("SH/FDX 100\r\n"),
                           send(spotLine(1) + "\r\n"),
                           send("DX de W1AW:     14074.0  K1ABC     send your password:  1200Z\r\n"),
                           send("password: "),
                           send("login: ")}
            << QByteArray("DL1ABC\r\ns3cret!\r\nSH/FDX 100\r\n") << 2;
        // The prompt is matched with its exact case: a capital L is not answered. The cluster
        // prompt is found in both spellings used in these rows, Cluster and CLUSTER.
        QTest::newRow("capital Login is no prompt") << QJsonArray {send("Login: ")} << QByteArray() << 0;
        QTest::newRow("prompts inside a spot line")
            << QJsonArray {send("DX de W1AW:     14074.0  K1ABC   login: password: cluster: 1200Z\r\n")} << QByteArray()
            << 1;
        QTest::newRow("spot and prompt in one chunk")
            << QJsonArray {send(spotLine(2) + "\r\nlogin: "), waitFor("\r\n")} << QByteArray("DL1ABC\r\n") << 1;
        QTest::newRow("login asked twice")
            << QJsonArray {send("login: "), waitFor("\r\n"), send("login: ")} << QByteArray("DL1ABC\r\n") << 0;
        // The pause makes the two halves arrive in separate reads. A prompt has no line end, so it
        // has to be looked for in the text collected so far and not in the last read alone.
        QTest::newRow("prompt split between reads")
            << QJsonArray {send("log"), pause(100), send("in: ")} << QByteArray("DL1ABC\r\n") << 0;
        // The cluster prompt may come without any login before it. It gets its command and closes
        // the login, so the two prompts after it stay unanswered.
        QTest::newRow("cluster prompt ends the login")
            << QJsonArray {send("DL1ABC de TEST-1 CLUSTER: "), waitFor("SH/FDX 100\r\n"), send("login: "),
                           send("password: ")}
            << QByteArray("SH/FDX 100\r\n") << 0;
        QTest::newRow("overlong line dropped, then lines again")
            << QJsonArray {send(QString(6000, 'x')), send("\r\n" + spotLine(3) + "\r\n")} << QByteArray() << 1;
    }

    void telnetDialogue()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QByteArray, sent);
        QFETCH(int, iSpots);
        QTemporaryDir dir;
        steps.append(pause(150));
        // The line end in front closes whatever prompt is still open, so that the marker stands on
        // a line of its own and equals kEnd exactly. The pause before it gives the last prompt
        // time to be answered.
        steps.append(send("\r\n" + kEnd + "\r\n"));
        Peer peer;
        QVERIFY(startCluster(peer, dir, {steps}));
        g_messages.clear();
        // Installed before the connection exists, so that its messages are recorded from the first
        // one on.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        CClusterConnection connection(CClusterConnection::Telnet);
        connection.setLogin(QStringLiteral("DL1ABC"), QStringLiteral("s3cret!"));
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(0).toString() == kEnd, 10000);
        // The marker shows that the client has read everything; the cluster's log may still be
        // behind, hence the waiting comparison. The second one after 100 ms catches an answer too
        // many.
        QTRY_COMPARE(received(dir, 0), sent);
        QTest::qWait(100);
        // The former handler is put back before the list is read, so the list does not change
        // under the checks.
        qInstallMessageHandler(previous);
        QCOMPARE(received(dir, 0), sent);
        // The marker is a spot line too and accounts for the extra one.
        QCOMPARE(spy.count(), iSpots + 1);
        QVERIFY(connection.statusText().startsWith(QLatin1String("Connected to 127.0.0.1:")));
        // The password goes over the wire but must not appear in a log message. The search uses
        // its beginning, so a message that shows only part of it may be found as well.
        for (const QString &st : qAsConst(g_messages))
            QVERIFY2(!st.contains(QLatin1String("s3cret")), qPrintable(st));
        // Tied to the name of the data row: if the row is renamed, this text has to follow, or the
        // row would be expected to log no dropped line.
        const bool bDropped = QTest::currentDataTag() == QByteArray("overlong line dropped, then lines again");
        QCOMPARE(g_messages.filter(QStringLiteral("dropped a line")).size(), bDropped ? 1 : 0);
    }

    void rbnDialogue()
    {
        QTemporaryDir dir;
        const QString stRbn1 =
            QStringLiteral("DX de DK9IP-#:    7023.5  OK1XYZ       CW    14 dB  22 WPM  CQ      1201Z");
        const QString stRbn2 =
            QStringLiteral("DX de W3LPL-#:   14025.0  K1ABC        CW    12 dB  25 WPM  CQ      1201Z");
        Peer peer;
        // The skimmer feed sends spots before the login is done, and they must come through. The
        // prompt is given twice and answered once. The end marker follows the second prompt with
        // no line end between them and is still expected as the third spot line.
        QVERIFY(
            startCluster(peer, dir,
                         {{send("Welcome to the RBN\r\n" + stRbn1 + "\r\n" + stRbn2 + "\r\nPlease enter your call: "),
                           waitFor("\r\n"), send("Please enter your call: "), pause(150), send(kEnd + "\r\n")}}));
        CClusterConnection connection(CClusterConnection::Rbn);
        // The feed asks only for a call. The password is set to show that it is not sent: the log
        // must hold the call alone.
        connection.setLogin(QStringLiteral("DL1ABC"), QStringLiteral("unused"));
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
        QCOMPARE(spy.at(0).at(0).toString(), stRbn1);
        QCOMPARE(spy.at(1).at(0).toString(), stRbn2);
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        QTest::qWait(100);
        QCOMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
    }

    // A refused port leaves the connection closed with the reason in its
    // status; the next open tries again, and then reaches the server.
    void refusedThenReached()
    {
        // A port on which nothing listens, so the connection is turned down at once and the test
        // does not wait for a timeout.
        const quint16 uFree = hamlib::freeTcpPort();
        QVERIFY(uFree != 0);
        CClusterConnection connection(CClusterConnection::Telnet);
        QSignalSpy status(&connection, &CClusterConnection::statusChanged);
        connection.open(QStringLiteral("127.0.0.1"), uFree, false);
        QTRY_VERIFY(connection.statusText().contains(QLatin1String("refused")));
        QVERIFY(!connection.isOpen());
        // On a closed connection sendLine reports the failure through its result, so callers can
        // tell the user.
        QVERIFY(!connection.sendLine(QStringLiteral("nothing")));
        const int iChanges = status.count();
        QTest::qWait(200);
        QCOMPARE(status.count(), iChanges); // no retry of its own
        // Without a host there is nothing to try, and the status says so before open returns; no
        // waiting is needed.
        connection.open(QString(), 23, false);
        QCOMPARE(connection.statusText(), QStringLiteral("Telnet: no server set"));

        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startCluster(peer, dir, {{send("login: ")}}));
        connection.setLogin(QStringLiteral("DL1ABC"), QString());
        // The same object is used again after a refusal and after an open without a host. Neither
        // may leave something behind that blocks this one.
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
    }

    // A server that closes in the middle of a line: the piece is never
    // parsed; the next open reconnects and starts a clean line.
    void closedMidLine()
    {
        QTemporaryDir dir;
        Peer peer;
        // The first connection ends inside the call, so the piece looks like a spot of K1AB. If it
        // stayed in the buffer, the line of the next connection would be joined to it and the
        // exact comparison below would fail.
        QVERIFY(startCluster(
            peer, dir, {{send("DX de W1AW:     14074.0  K1AB"), pause(100), closeIt()}, {send(spotLine(7) + "\r\n")}}));
        CClusterConnection connection(CClusterConnection::Telnet);
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE(connection.statusText(), QStringLiteral("Disconnected"));
        QVERIFY(!connection.isOpen());
        QCOMPARE(spy.count(), 0);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), spotLine(7));
        // A reconnect closes the open socket and opens a third connection.
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), true);
        // The peer has two lists of steps, and this third connection is served like the second
        // one: one more spot line arrives.
        QTRY_COMPARE(spy.count(), 2);
        connection.close();
        QVERIFY(!connection.isOpen());
    }

    void pageUrl_data()
    {
        QTest::addColumn<QString>("stAddress");
        QTest::addColumn<QString>("stPage");
        QTest::addColumn<QString>("stUrl");
        QTest::newRow("plain") << "http://127.0.0.1:8/"
                               << "text/dx50.html"
                               << "http://127.0.0.1:8/text/dx50.html";
        QTest::newRow("query dropped") << "http://127.0.0.1:8/"
                                       << "text/dx50.html?x=1"
                                       << "http://127.0.0.1:8/text/dx50.html";
        // Address and page are joined as text first and the query is cut after that. From a?b=2/
        // and c comes a?b=2/c, and all from the question mark on is dropped, the page name
        // included.
        QTest::newRow("query in the address") << "http://127.0.0.1:8/a?b=2/"
                                              << "c"
                                              << "http://127.0.0.1:8/a";
    }

    void pageUrl()
    {
        QFETCH(QString, stAddress);
        QFETCH(QString, stPage);
        QFETCH(QString, stUrl);
        QCOMPARE(CWebClusterReader::pageUrl(stAddress, stPage).toString(), stUrl);
    }

    void webPage_data()
    {
        QTest::addColumn<QString>("stKind");
        QTest::addColumn<bool>("bPage");
        QTest::addColumn<QString>("stStatus");
        // An empty status here means that the reader must have nothing to report. In the other
        // rows the text is only the beginning of the status.
        QTest::newRow("page") << "ok" << true << "";
        QTest::newRow("status 500") << "err500" << false << "Web cluster: ";
        QTest::newRow("empty body") << "empty" << false << "Web cluster: empty page";
        QTest::newRow("10 MB body") << "huge" << false << "Web cluster: page too long";
    }

    void webPage()
    {
        QFETCH(QString, stKind);
        QFETCH(bool, bPage);
        QFETCH(QString, stStatus);
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startHttpStub(peer, dir));
        CWebClusterReader reader;
        QSignalSpy pages(&reader, &CWebClusterReader::pageRead);
        QSignalSpy finished(&reader, &CWebClusterReader::finished);
        const QUrl url = CWebClusterReader::pageUrl(QStringLiteral("http://127.0.0.1:%1/").arg(peer.port()),
                                                    stKind + QStringLiteral("/text/dx50.html?x=1"));
        // fetch returns true when it has started a request and false when one is still out. The
        // second call therefore changes nothing for the first.
        QVERIFY(reader.fetch(url));
        QVERIFY(!reader.fetch(url)); // one request at most
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        // finished comes after each request, good or bad; pageRead comes only with a usable page.
        // Whoever waits for the end has to listen to finished.
        QCOMPARE(pages.count(), bPage ? 1 : 0);
        if (bPage)
            QVERIFY(pages.at(0).at(0).toString().contains(QLatin1String("K1ABC")));
        if (stStatus.isEmpty())
            QVERIFY2(reader.statusText().isEmpty(), qPrintable(reader.statusText()));
        else
            QVERIFY2(reader.statusText().startsWith(stStatus), qPrintable(reader.statusText()));
        QVERIFY(!reader.isBusy());
        QCOMPARE(requestedPaths(dir), QStringList {QStringLiteral("/%1/text/dx50.html").arg(stKind)});
        // Tried after the failures too, since this runs for each row: an error or a page cut off
        // for its length must leave the reader ready for the next request.
        QVERIFY(reader.fetch(url)); // free again
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    }

private:
    // The panel's telnet source on the local cluster, logged in as DL1ABC,
    // connected by a reload.
    static void connectTelnet(CdxClusterWidget &panel, quint16 uPort)
    {
        // The fields are set first and the reload comes last, because it is the reload that reads
        // them and connects. The function returns before the login is done, so callers have to
        // wait for the log or the store.
        auto &ui = panel.settingsDialog()->ui;
        ui.chkTelNetEnable->setChecked(true);
        ui.edt_TelNetHost->setText(QStringLiteral("127.0.0.1"));
        ui.edt_TelNetPort->setValue(uPort);
        ui.edt_TelNetUser->setText(QStringLiteral("DL1ABC"));
        panel.reLoadData(false);
    }

    // The calls in the store, sorted.
    QStringList storedCalls() const
    {
        QStringList lst;
        // Sorting frees the callers from the order the store uses. Calls are not made unique, so a
        // spot stored twice shows up as a wrong list.
        for (const CKovDxData &d : m_pStore->getDxDataList(0, 0, 0, false))
            lst << d.m_stCall;
        lst.sort();
        return lst;
    }

    // Members are destroyed from the last to the first: the store, then the database, then the
    // directory with the database file in it. Changing the order would remove the directory while
    // the database is still open.
    QScopedPointer<FakeMainServices> m_pServices;
    QScopedPointer<QTemporaryDir> m_pDir;
    QScopedPointer<CDBQuorvel> m_pDb;
    QScopedPointer<CKovDxDataContainer> m_pStore;
    FakeContest m_contest;
};

// Creates the application object that widgets, timers and sockets need and then runs the slots
// above. The class is declared in a source file, so the moc output has to be included below it.
QTEST_MAIN(TestClusterPanel)
#include "tst_clusterpanel.moc"

// The DX page of the log bar: its columns and settings, the mapping between
// fields and record, and what it does while a QSO is typed and saved.

#include "app/hub/managerslotsignal.h"
#include "cluster/dlgdxspot.h"
#include "config/generalsettings.h"
#include "contest/contestmode.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbar/logbardx.h"
#include "tests/common/cutwidgets.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/logbar/logbartesthelpers.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using logbartest::edit;

// Drives the DX page of a real LogBar against fake main services and checks its fields, its
// signals and the records it builds. Each test gets a fresh services and bar pair from init, the
// services first because cleanup also lets them outlive the bar. Tests feed the page through the
// bar's slots, the hub singleton or simulated keys, then read the outcome from the line edits,
// currentQso or signal spies. Column ticks live in Settings, so cleanup erases them between tests.
// Tests that depend on focus or key presses call showBar first.
class TstLogbarDx : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void columns_data();
    void columns();
    void captionsWhole_data();
    void captionsWhole();
    void showAllKeepsContestVisibility();
    void columnTicksAreStored();
    void frequencyField_data();
    void frequencyField();
    void utcField_data();
    void utcField();
    void recordRoundTrip();
    void clearFillsDefaultReport();
    void focusField_data();
    void focusField();
    void callReportedOnceAfterTyping();
    void escapeEmptiesCall();
    void newFrequencyStartsNewQso();
    void tabOutOfCallAddsSpot();
    void modeChangeSetsReports_data();
    void modeChangeSetsReports();
    void callFromReceiveWindow();
    void callbookFillsEmptyFields();
    void fillLogbar_data();
    void fillLogbar();
    void dxSelected();
    void saveBuildsRecord();
    void saveWithEmptyCallDoesNothing();
    void refusedSaveKeepsFields();
    void altSSavesWhileContestPageShows();
    void spotDialogInfo_data();
    void spotDialogInfo();
    void spotDialogFromSpot();
    void contestCheckWhileTyping();
    void exchangesFromTheHub();

private:
    void showBar();
    QStringList shownEdits() const;

    logbartest::Environment m_env;
    // Owned by hand: made once in initTestCase, checked after each test and deleted in
    // cleanupTestCase.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Declared before the bar, so that even plain member destruction would remove the bar first
    // and the services after it.
    std::unique_ptr<FakeMainServices> m_pServices;
    std::unique_ptr<LogBar> m_pBar;
    // Borrowed from m_pBar. It dangles once cleanup resets the bar and becomes valid again with
    // the next init.
    CLogbarDx *m_pPage = nullptr;
};

void TstLogbarDx::initTestCase()
{
    logtest::quietLogbookLog();
    m_pRecorder = new kovatest::MessageRecorder;
    QVERIFY(m_env.setUp());
}

void TstLogbarDx::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstLogbarDx::init()
{
    // The services must be in place before the bar is built; the reverse order applies when both
    // are dropped.
    m_pServices = std::make_unique<FakeMainServices>();
    m_pBar = std::make_unique<LogBar>();
    m_pPage = m_pBar->dxPage();
}

void TstLogbarDx::cleanup()
{
    // The bar goes first, so that its teardown still finds the services alive.
    m_pBar.reset();
    m_pServices.reset();
    Settings settings;
    // A new LogBar reads the stored column ticks while it is constructed, so ticks left by one
    // test would hide fields in the next.
    settings.remove(QStringLiteral("Panels"));
    // Done last, when the bar and the services are already gone, so that their teardown comes
    // before the check.
    m_pRecorder->check();
}

// A failing QVERIFY in here marks the test as failed but returns only from this helper; the
// calling test runs on.
void TstLogbarDx::showBar()
{
    m_pBar->show();
    m_pBar->activateWindow();
    // Window activation is asynchronous. Focus checks and simulated typing give dependable results
    // only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_pBar.get()));
}

// The shown line edits in grid order: column by column, top row first.
QStringList TstLogbarDx::shownEdits() const
{
    auto *pGrid = m_pPage->findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    // The position is stored as column before row, so that the plain pair sort yields the
    // column-by-column order. The text built from it names the row first: "edit_fq@3,1" is row 3,
    // column 1.
    QList<QPair<QPair<int, int>, QString>> cells;
    for (QLineEdit *pEdit : m_pPage->findChildren<QLineEdit *>()) {
        const int iIndex = pGrid->indexOf(pEdit);
        // An index of -1 means that the edit is not in this grid. The test is isHidden and not
        // isVisible, because the bar itself need not be shown here and every child would then
        // count as invisible.
        if (iIndex < 0 || pEdit->isHidden())
            continue;
        int iRow = 0, iColumn = 0, iRowSpan = 0, iColumnSpan = 0;
        pGrid->getItemPosition(iIndex, &iRow, &iColumn, &iRowSpan, &iColumnSpan);
        cells.append({{iColumn, iRow}, pEdit->objectName()});
    }
    std::sort(cells.begin(), cells.end());
    QStringList names;
    for (const auto &cell : cells)
        names << QStringLiteral("%1@%2,%3").arg(cell.second).arg(cell.first.second).arg(cell.first.first);
    return names;
}

// Edits occupy grid rows 1 and 3 and fill a column from top to bottom before the next one starts.
// An entry that is absent closes the gap, so all later entries move by one place.
void TstLogbarDx::columns_data()
{
    QTest::addColumn<bool>("contest");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("twelve fields in six columns")
        << false << QStringList()
        << QStringList {"edit_Call@1,0",     "edit_Mode@3,0", "edit_Name@1,1",     "edit_fq@3,1",
                        "edit_QTH@1,2",      "edit_UTC@3,2",  "edit_RST_Sent@1,3", "edit_Locator@3,3",
                        "edit_RST_Recv@1,4", "edit_IOTA@3,4", "edit_Notes@1,5",    "edit_Manager@3,5"};
    // With Name gone, eleven fields remain: edit_fq moves from 3,1 to 1,1, edit_QTH takes the
    // place below it, and edit_Manager ends alone in the last column at 1,5.
    QTest::newRow("Name unticked moves the later ones up or left")
        << false << QStringList {"Name"}
        << QStringList {"edit_Call@1,0", "edit_Mode@3,0",     "edit_fq@1,1",      "edit_QTH@3,1",
                        "edit_UTC@1,2",  "edit_RST_Sent@3,2", "edit_Locator@1,3", "edit_RST_Recv@3,3",
                        "edit_IOTA@1,4", "edit_Notes@3,4",    "edit_Manager@1,5"};
    // Contest mode has its own set of eight fields in four columns: name, QTH, locator, IOTA,
    // notes and manager give way to the two exchanges, although their ticks are still set.
    QTest::newRow("contest mode whatever the ticks")
        << true << QStringList()
        << QStringList {"edit_Call@1,0",     "edit_Mode@3,0",     "edit_fq@1,1",      "edit_UTC@3,1",
                        "edit_RST_Sent@1,2", "edit_RST_Recv@3,2", "editExchSent@1,3", "editExchRecv@3,3"};
    // Unticking still works for a field that belongs to the contest set. The Name tick makes no
    // difference here, because that field is away in contest mode anyway.
    QTest::newRow("contest mode, received exchange unticked")
        << true << QStringList {"Exch_Recv", "Name"}
        << QStringList {"edit_Call@1,0",     "edit_Mode@3,0",     "edit_fq@1,1",     "edit_UTC@3,1",
                        "edit_RST_Sent@1,2", "edit_RST_Recv@3,2", "editExchSent@1,3"};
}

void TstLogbarDx::columns()
{
    QFETCH(bool, contest);
    QFETCH(QStringList, unticked);
    QFETCH(QStringList, shown);
    if (contest)
        m_pPage->setContestActive(true);
    // The ticks start out set, so one trigger unticks a column. The loop runs after the switch to
    // contest mode, which shows that the layout is rebuilt in that mode as well.
    for (QAction *pAction : m_pPage->columnMenu()->actions()) {
        if (unticked.contains(pAction->text()))
            pAction->trigger();
    }
    QCOMPARE(shownEdits(), shown);
    // State and County never show.
    QVERIFY(edit(m_pPage, "edit_Dom")->isHidden());
    QVERIFY(edit(m_pPage, "edit_County")->isHidden());
}

void TstLogbarDx::captionsWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("contest");
    for (const char *pszName : {"lbl_Call", "lbl_Name", "lbl_QTH", "lbl_RST_Sent", "lbl_RST_Recv", "lbl_fq",
                                "lbl_Notes", "lbl_Mode", "lbl_Locator", "lbl_IOTA", "lbl_Manager", "lbl_UTC"})
        QTest::newRow(pszName) << pszName << false;
    // The exchange captions are shown only in contest mode, so these two rows have to switch it
    // on.
    QTest::newRow("label_ExchSent") << "label_ExchSent" << true;
    QTest::newRow("label_ExchRecv") << "label_ExchRecv" << true;
}

// Each shown caption has the width and the height of its text in the bar's
// font (the form's sizes suit a smaller one), and the form keeps its height.
void TstLogbarDx::captionsWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, contest);
    if (contest)
        m_pPage->setContestActive(true);
    // Enough width for the layout to give the columns their preferred size; in a narrow bar a
    // caption could be squeezed for lack of room.
    m_pBar->resize(1300, m_pBar->height());
    // The layout assigns final sizes only to a shown window, and isVisible below is true only when
    // all parents are shown.
    showBar();
    QLabel *pLabel = logbartest::label(m_pPage, qPrintable(name));
    QVERIFY(pLabel->isVisible());
    const QString stWhat = kovatest::describe(pLabel, pLabel->text());
    QVERIFY2(pLabel->width() >= pLabel->sizeHint().width(), qPrintable(stWhat));
    // The text's line, with the underlined letter and the letters' tails.
    QVERIFY2(pLabel->height() >= pLabel->fontMetrics().height(), qPrintable(stWhat));
    QCOMPARE(m_pPage->height(), 80);
}

void TstLogbarDx::showAllKeepsContestVisibility()
{
    QMenu *pMenu = m_pPage->columnMenu();
    QStringList texts;
    for (QAction *pAction : pMenu->actions())
        texts << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
    QCOMPARE(texts, (QStringList {"Show all columns", "-", "Call", "Mode", "Name", "Frequency", "QTH", "UTC", "RST-S",
                                  "Locator", "RST-R", "IOTA", "Notes", "QSl via", "Exch_Sent", "Exch_Recv"}));
    // One ordinary column and one exchange are unticked, so that the reset has to restore a tick
    // with a visible effect and one without.
    for (QAction *pAction : pMenu->actions()) {
        if (pAction->text() == QLatin1String("Call") || pAction->text() == QLatin1String("Exch_Sent"))
            pAction->trigger();
    }
    QVERIFY(edit(m_pPage, "edit_Call")->isHidden());
    // The first entry is "Show all columns"; triggering it sets the ticks again and lays the
    // fields out anew.
    pMenu->actions().first()->trigger();
    QVERIFY(!edit(m_pPage, "edit_Call")->isHidden());
    // Entries that cannot be ticked, such as the separator, are passed over.
    for (QAction *pAction : pMenu->actions())
        QVERIFY(!pAction->isCheckable() || pAction->isChecked());
    // Outside contest mode the exchanges stay away although ticked.
    QVERIFY(edit(m_pPage, "editExchSent")->isHidden());
    // The menu has fourteen column entries; without the two exchanges twelve fields are left.
    QCOMPARE(shownEdits().size(), 12);
}

void TstLogbarDx::columnTicksAreStored()
{
    for (QAction *pAction : m_pPage->columnMenu()->actions()) {
        if (pAction->text() == QLatin1String("QTH"))
            pAction->trigger();
    }
    // The ticks are written by an explicit save, which the second bar below then picks up.
    m_pBar->saveSettings();
    {
        Settings settings;
        QCOMPARE(settings.value(QStringLiteral("Panels/LogBar/QTHShow")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("Panels/LogBar/NameShow")).toBool(), true);
        // County has no menu entry, so no tick is stored for it.
        QVERIFY(!settings.contains(QStringLiteral("Panels/LogBar/CountyShow")));
    }
    // A second bar beside the first one: its constructor alone must restore the ticks, as no load
    // call follows.
    LogBar second;
    QVERIFY(edit(second.dxPage(), "edit_QTH")->isHidden());
    QVERIFY(!edit(second.dxPage(), "edit_Name")->isHidden());
}

void TstLogbarDx::frequencyField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("hz");
    QTest::addColumn<QString>("band");
    QTest::newRow("bare digits") << "14074000" << 14074000u << "20m";
    QTest::newRow("blanks") << "14 074 000" << 14074000u << "20m";
    QTest::newRow("commas") << "14,074,000" << 14074000u << "20m";
    // The frequency is kept even when it belongs to no band; only the band name stays empty.
    QTest::newRow("outside every band") << "99000" << 99000u << "";
    QTest::newRow("empty") << "" << 0u << "";
}

void TstLogbarDx::frequencyField()
{
    QFETCH(QString, text);
    QFETCH(uint, hz);
    QFETCH(QString, band);
    edit(m_pPage, "edit_fq")->setText(text);
    // The record is built from the form's current text, so setting the field is enough. The page
    // has a single frequency field, and its value goes to both receive and transmit.
    const QsoData *pQso = m_pBar->currentQso();
    QCOMPARE(pQso->uiFqRx, hz);
    QCOMPARE(pQso->uiFqTx, hz);
    QCOMPARE(pQso->stBand, band);
}

void TstLogbarDx::utcField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::newRow("read as UTC") << "17.12.2026 10:15:00"
                                 << "2026-12-17T10:15:00Z";
    // On this night clocks in Central Europe jump from 02:00 to 03:00, so 02:30 does not exist as
    // local time there. Only a reading as UTC gives 02:30 back unchanged.
    QTest::newRow("summer date as UTC") << "29.03.2026 02:30:00"
                                        << "2026-03-29T02:30:00Z";
    // The seconds are missing, and the field accepts only the full form with seconds.
    QTest::newRow("does not parse") << "17.12.2026 10:15"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstLogbarDx::utcField()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    edit(m_pPage, "edit_UTC")->setText(text);
    const QsoData *pQso = m_pBar->currentQso();
    if (start.isEmpty()) {
        // Without a usable time the record gets the current time as both start and end. The five
        // seconds below allow for the time that passes between building the record and comparing
        // it.
        QCOMPARE(pQso->startTime(), pQso->endTime());
        QVERIFY(qAbs(pQso->endTime().secsTo(QDateTime::currentDateTimeUtc())) < 5);
    } else {
        QCOMPARE(pQso->startTime().toUTC().toString(Qt::ISODate), start);
    }
}

// Writes a full record into the form and reads it back. What has a field survives; what has none
// is lost, so the record read back is not a copy of the one set.
void TstLogbarDx::recordRoundTrip()
{
    QsoData qso;
    qso.stCall = QStringLiteral("DL1ABC");
    qso.stName = QStringLiteral("Hans");
    qso.stQTH = QStringLiteral("Bonn");
    qso.stRstSent = QStringLiteral("599");
    qso.stRstRcvd = QStringLiteral("579");
    qso.stInfo = QStringLiteral("TNX");
    qso.stMode = QStringLiteral("FT8");
    qso.stState = QStringLiteral("NW");
    qso.stLoc = QStringLiteral("JO30");
    qso.stIota = QStringLiteral("EU-042");
    qso.stQslVia = QStringLiteral("DL0QSL");
    qso.stCnty = QStringLiteral("Rhein");
    qso.uiFqRx = 14074000;
    // Differs from the receive frequency on purpose: the one field shows the receive value, so
    // 14075000 comes back as 14074000.
    qso.uiFqTx = 14075000;
    qso.setStartTime(QDateTime(QDate(2026, 12, 17), QTime(10, 15, 0), Qt::UTC));
    qso.uiRecId = 77;
    qso.iDxcc = 230;
    qso.qslFlags = QsoData::QslSentPaper;
    qso.stExchgRcvd = QStringLiteral("15");
    m_pBar->setQso(qso);
    // setQso writes the frequency with commas, while slotSetFqToLogBar writes bare digits; the
    // page reads both forms.
    QCOMPARE(edit(m_pPage, "edit_fq")->text(), QStringLiteral("14,074,000"));
    QCOMPARE(edit(m_pPage, "edit_UTC")->text(), QStringLiteral("17.12.2026 10:15:00"));
    // Outside contest mode the exchange stays out of the form.
    QVERIFY(edit(m_pPage, "editExchRecv")->text().isEmpty());

    // Copied rather than kept as a pointer, so the checks do not depend on what the bar does with
    // its own record afterwards.
    const QsoData back = *m_pBar->currentQso();
    const QStringList texts = {back.stCall, back.stName,  back.stQTH, back.stRstSent, back.stRstRcvd, back.stInfo,
                               back.stMode, back.stState, back.stLoc, back.stIota,    back.stQslVia,  back.stCnty};
    QCOMPARE(texts, (QStringList {"DL1ABC", "Hans", "Bonn", "599", "579", "TNX", "FT8", "NW", "JO30", "EU-042",
                                  "DL0QSL", "Rhein"}));
    QCOMPARE(back.startTime(), qso.startTime());
    QCOMPARE(back.uiFqRx, 14074000u);
    QCOMPARE(back.uiFqTx, 14074000u);
    // The source record had no band; this one is worked out from the frequency in the form.
    QCOMPARE(back.stBand, QStringLiteral("20m"));
    // Record id, DXCC number and QSL flags have no field on the page, so 77, 230 and the paper
    // flag come back as zero.
    QCOMPARE(back.uiRecId, 0u);
    QCOMPARE(back.iDxcc, 0u);
    QCOMPARE(back.qslFlags, 0u);
    QVERIFY(back.stExchgRcvd.isEmpty());
}

void TstLogbarDx::clearFillsDefaultReport()
{
    // The mode decides the default report: SSB leads to the 59 expected further down.
    m_pBar->slotSetModeToLogBar(QStringLiteral("SSB"), QString());
    edit(m_pPage, "edit_RST_Sent")->setText(QStringLiteral("57"));
    edit(m_pPage, "edit_Notes")->setText(QStringLiteral("TNX"));
    edit(m_pPage, "edit_fq")->setText(QStringLiteral("14200000"));
    m_pPage->clear();
    // Without a general-settings record: no default report.
    QVERIFY(edit(m_pPage, "edit_RST_Sent")->text().isEmpty());
    QVERIFY(edit(m_pPage, "edit_RST_Recv")->text().isEmpty());
    SGeneralSettings settings;
    settings.m_bUseRTS = true;
    // Handing over the settings is enough to fill in the reports; clear is not called a second
    // time.
    m_pBar->setGeneralSettings(&settings);
    QCOMPARE(edit(m_pPage, "edit_RST_Sent")->text(), QStringLiteral("59"));
    QCOMPARE(edit(m_pPage, "edit_RST_Recv")->text(), QStringLiteral("59"));
    QVERIFY(edit(m_pPage, "edit_Notes")->text().isEmpty());
    // Frequency and mode stay.
    QCOMPARE(edit(m_pPage, "edit_fq")->text(), QStringLiteral("14200000"));
    QCOMPARE(edit(m_pPage, "edit_Mode")->text(), QStringLiteral("SSB"));
    // The bar works with the caller's settings object, so it has to let go of it before this local
    // one is destroyed.
    m_pBar->setGeneralSettings(nullptr);
}

// Ids 2, 6 and 14 pick a field of their own. The others in the table, including the negative one
// and 17, lead to the call field.
void TstLogbarDx::focusField_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("field");
    QTest::newRow("0") << 0 << "edit_Call";
    QTest::newRow("1") << 1 << "edit_Call";
    QTest::newRow("17") << 17 << "edit_Call";
    QTest::newRow("-1") << -1 << "edit_Call";
    QTest::newRow("2") << 2 << "edit_Name";
    QTest::newRow("6") << 6 << "edit_fq";
    QTest::newRow("14") << 14 << "edit_UTC";
}

void TstLogbarDx::focusField()
{
    QFETCH(int, id);
    QFETCH(QString, field);
    showBar();
    // Focus starts in a field that no row expects, so arriving at the call field proves that focus
    // was really moved.
    edit(m_pPage, "edit_IOTA")->setFocus();
    m_pBar->setFocusField(id);
    QCOMPARE(QApplication::focusWidget()->objectName(), field);
    // The getter does not return the id just used: it reads -1 after each of these requests.
    QCOMPARE(m_pBar->curentfocusField(), -1);
}

void TstLogbarDx::callReportedOnceAfterTyping()
{
    showBar();
    QSignalSpy spyHub(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalLogBarCallChanged);
    QLineEdit *pCall = edit(m_pPage, "edit_Call");
    pCall->setFocus();
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    // The field turns typed letters into capitals at once, whereas the report to the hub waits for
    // a pause in typing.
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(spyHub.count(), 0);
    // The wait runs the event loop, without which the delayed report could not fire.
    QTRY_COMPARE_WITH_TIMEOUT(spyHub.count(), 1, 3000);
    QCOMPARE(spyHub.at(0).at(0).value<QObject *>(), static_cast<QObject *>(m_pPage));
    QCOMPARE(spyHub.at(0).at(1).toString(), QStringLiteral("DL1ABC"));
    // The UTC field shows the time of the last change.
    QVERIFY(m_pPage->utcFieldValue().isValid());
    // Time for a second, unwanted report to show up before the count is checked again.
    QTest::qWait(700);
    QCOMPARE(spyHub.count(), 1);
    // The same call typed again is not reported.
    pCall->clear();
    // Emptying and retyping follow each other without a pause, so the empty state in between is
    // never reported, and the final text equals the call already reported.
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    QTest::qWait(800);
    QCOMPARE(spyHub.count(), 1);
}

// Escape works in two steps. The call and the time are emptied at once; the other fields follow
// only when the delayed report of the empty call goes out.
void TstLogbarDx::escapeEmptiesCall()
{
    showBar();
    QSignalSpy spy(m_pPage, &CLogbarBaseWidget::signalLogBarCallChanged);
    QLineEdit *pCall = edit(m_pPage, "edit_Call");
    pCall->setFocus();
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    edit(m_pPage, "edit_IOTA")->setText(QStringLiteral("EU-042"));
    edit(m_pPage, "edit_RST_Sent")->setText(QStringLiteral("579"));
    pCall->setFocus();
    QTest::keyClick(pCall, Qt::Key_Escape);
    QVERIFY(pCall->text().isEmpty());
    QVERIFY(edit(m_pPage, "edit_UTC")->text().isEmpty());
    // Still filled at this point, because the delayed report has not been sent yet.
    QCOMPARE(edit(m_pPage, "edit_IOTA")->text(), QStringLiteral("EU-042"));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
    QCOMPARE(spy.at(1).at(1).toString(), QString());
    QVERIFY(edit(m_pPage, "edit_IOTA")->text().isEmpty());
    QVERIFY(edit(m_pPage, "edit_RST_Sent")->text().isEmpty());
    QTest::qWait(700);
    QCOMPARE(spy.count(), 2);
}

void TstLogbarDx::newFrequencyStartsNewQso()
{
    SGeneralSettings settings;
    settings.m_bNewQsoOnNewFq = true;
    m_pBar->setGeneralSettings(&settings);
    m_pBar->slotSetFqToLogBar(14074000);
    QLineEdit *pCall = edit(m_pPage, "edit_Call");
    pCall->setText(QStringLiteral("DL1ABC"));
    // Seen from 14074000, the three moves lie at +300, -300 and +301 Hz. The first two keep the
    // call; the last, one hertz further out, empties it.
    m_pBar->slotSetFqToLogBar(14074300);
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    m_pBar->slotSetFqToLogBar(14073700);
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    m_pBar->slotSetFqToLogBar(14074301);
    QVERIFY(pCall->text().isEmpty());
    // The new QSO starts with the new frequency already in its field.
    QCOMPARE(edit(m_pPage, "edit_fq")->text(), QStringLiteral("14074301"));
    // Without the setting the dial moves freely.
    settings.m_bNewQsoOnNewFq = false;
    // The flag was changed in the object that the bar already holds, so it takes effect without
    // another setGeneralSettings call.
    pCall->setText(QStringLiteral("DL1ABC"));
    m_pBar->slotSetFqToLogBar(7074000);
    QCOMPARE(pCall->text(), QStringLiteral("DL1ABC"));
    m_pBar->setGeneralSettings(nullptr);
}

void TstLogbarDx::tabOutOfCallAddsSpot()
{
    showBar();
    m_pBar->slotSetModeToLogBar(QStringLiteral("PSK31"), QString());
    m_pBar->slotSetFqToLogBar(14070000);
    m_pBar->slotSetAudioFqToLogBar(1500);
    // The sideband decides the sign of the audio offset: on USB the signal is at 14070000 + 1500 =
    // 14071500 Hz.
    m_pBar->slotCatSubModeChanged(nullptr, CAT_SUBMODE_USB);
    QCOMPARE(edit(m_pPage, "edit_fq")->text(), QStringLiteral("14071500"));
    QLineEdit *pCall = edit(m_pPage, "edit_Call");
    pCall->setFocus();
    QTest::keyClicks(pCall, QStringLiteral("dl1abc"));
    // Return leaves the spot list alone; only leaving the field with Tab adds the entry.
    QTest::keyClick(pCall, Qt::Key_Return);
    QVERIFY(m_pServices->m_lSpots.isEmpty());
    QTest::keyClick(pCall, Qt::Key_Tab);
    QVERIFY(!pCall->hasFocus());
    QCOMPARE(m_pServices->m_lSpots, (QStringList {"DL1ABC|0|4|14071500|20m|PSK31"}));
    // On LSB the signal lies below the dial.
    m_pBar->slotCatSubModeChanged(nullptr, CAT_SUBMODE_LSB);
    pCall->setFocus();
    // Selecting the old call makes the typed one replace it instead of being appended.
    pCall->selectAll();
    QTest::keyClicks(pCall, QStringLiteral("ea8aa"));
    QTest::keyClick(pCall, Qt::Key_Tab);
    QCOMPARE(m_pServices->m_lSpots.size(), 2);
    QCOMPARE(m_pServices->m_lSpots.last(), QStringLiteral("EA8AA|0|4|14068500|20m|PSK31"));
}

// A sub-mode, when given, is shown in place of the mode. The report goes by the shown text: SSB,
// AM and FM get 59, while the other texts in this table, USB among them, get 599.
void TstLogbarDx::modeChangeSetsReports_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subMode");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("rst");
    QTest::newRow("USB") << "SSB"
                         << "USB"
                         << "USB"
                         << "599";
    QTest::newRow("SSB") << "SSB"
                         << ""
                         << "SSB"
                         << "59";
    QTest::newRow("AM") << "AM"
                        << ""
                        << "AM"
                        << "59";
    QTest::newRow("FM") << "FM"
                        << ""
                        << "FM"
                        << "59";
    QTest::newRow("CW") << "CW"
                        << ""
                        << "CW"
                        << "599";
    QTest::newRow("PSK sub-mode") << "PSK"
                                  << "PSK31"
                                  << "PSK31"
                                  << "599";
}

void TstLogbarDx::modeChangeSetsReports()
{
    QFETCH(QString, mode);
    QFETCH(QString, subMode);
    QFETCH(QString, shown);
    QFETCH(QString, rst);
    // No general settings are set in this test: a mode change fills both reports without them,
    // unlike clear, which then leaves them empty.
    m_pBar->slotSetModeToLogBar(mode, subMode);
    QCOMPARE(edit(m_pPage, "edit_Mode")->text(), shown);
    QCOMPARE(edit(m_pPage, "edit_RST_Sent")->text(), rst);
    QCOMPARE(edit(m_pPage, "edit_RST_Recv")->text(), rst);
}

void TstLogbarDx::callFromReceiveWindow()
{
    SGeneralSettings settings;
    settings.m_bNewQsoOnNewCall = true;
    m_pBar->setGeneralSettings(&settings);
    edit(m_pPage, "edit_Notes")->setText(QStringLiteral("old QSO"));
    // Blanks and the comma around a call picked from received text are stripped, and the letters
    // become capitals. With m_bNewQsoOnNewCall set, the call also starts a new QSO, which drops
    // the old notes.
    m_pBar->slotLogCallChanged(QStringLiteral(" dl1abc, "));
    QCOMPARE(edit(m_pPage, "edit_Call")->text(), QStringLiteral("DL1ABC"));
    QVERIFY(edit(m_pPage, "edit_Notes")->text().isEmpty());
    // The first slot fills the sent report, the second the received one.
    m_pBar->slotLogRstChanged(QStringLiteral("579"));
    m_pBar->slotRxRstChanged(QStringLiteral("-12"));
    m_pBar->slotLogLocatorChanged(QStringLiteral("JO22"));
    QCOMPARE(edit(m_pPage, "edit_RST_Sent")->text(), QStringLiteral("579"));
    QCOMPARE(edit(m_pPage, "edit_RST_Recv")->text(), QStringLiteral("-12"));
    QCOMPARE(edit(m_pPage, "edit_Locator")->text(), QStringLiteral("JO22"));
    m_pBar->setGeneralSettings(nullptr);
}

void TstLogbarDx::callbookFillsEmptyFields()
{
    // Filled beforehand, so the callbook's "Berlin" must not replace it; name and notes are empty
    // and take the callbook's text.
    edit(m_pPage, "edit_QTH")->setText(QStringLiteral("Bonn"));
    m_pBar->onNameChaned(QStringLiteral("Hans Meier"));
    m_pBar->onQTHChaned(QStringLiteral("Berlin"));
    m_pBar->onNotesChaned(QStringLiteral("from the callbook"));
    QCOMPARE(edit(m_pPage, "edit_Name")->text(), QStringLiteral("Hans Meier"));
    // With the cursor at the start, a long name shows its beginning rather than its end.
    QCOMPARE(edit(m_pPage, "edit_Name")->cursorPosition(), 0);
    QCOMPARE(edit(m_pPage, "edit_QTH")->text(), QStringLiteral("Bonn"));
    QCOMPARE(edit(m_pPage, "edit_Notes")->text(), QStringLiteral("from the callbook"));
}

// The list is read by position. Surplus entries are ignored, and a missing entry leaves its field
// as it was. The kept locator reads "KEPT" because that field turns its text into capitals.
void TstLogbarDx::fillLogbar_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("shown"); // call, QTH, locator
    QTest::newRow("three") << QStringList {"DL1ABC", "Bonn", "JO30"} << QStringList {"DL1ABC", "Bonn", "JO30"};
    QTest::newRow("more than three") << QStringList {"DL1ABC", "Bonn", "JO30", "x"}
                                     << QStringList {"DL1ABC", "Bonn", "JO30"};
    QTest::newRow("two") << QStringList {"DL1ABC", "Bonn"} << QStringList {"DL1ABC", "Bonn", "KEPT"};
    QTest::newRow("one") << QStringList {"DL1ABC"} << QStringList {"DL1ABC", "kept", "KEPT"};
    QTest::newRow("none") << QStringList() << QStringList {"", "kept", "KEPT"};
}

void TstLogbarDx::fillLogbar()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, shown);
    edit(m_pPage, "edit_QTH")->setText(QStringLiteral("kept"));
    edit(m_pPage, "edit_Locator")->setText(QStringLiteral("kept"));
    m_pBar->slotFillLogbar(fields);
    QCOMPARE((QStringList {edit(m_pPage, "edit_Call")->text(), edit(m_pPage, "edit_QTH")->text(),
                           edit(m_pPage, "edit_Locator")->text()}),
             shown);
}

void TstLogbarDx::dxSelected()
{
    CKovDxData spot;
    spot.m_stCall = QStringLiteral("EA8AA");
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = QStringLiteral("DL9ZZ");
    spotter.m_stInfo = QStringLiteral("CQ up 2");
    spot.addSpotter(spotter);
    // The text of the spotter goes into the notes; the spotter's own call is not used there.
    m_pBar->slotLogBarDxSelected(spot);
    QCOMPARE(edit(m_pPage, "edit_Call")->text(), QStringLiteral("EA8AA"));
    QCOMPARE(edit(m_pPage, "edit_Notes")->text(), QStringLiteral("CQ up 2"));
    // Without spotters: the call, and no notes.
    CKovDxData bare;
    bare.m_stCall = QStringLiteral("K1ABC");
    // The notes of the earlier spot must not stay beside the new call, so a spot without text
    // empties them.
    m_pBar->slotLogBarDxSelected(bare);
    QCOMPARE(edit(m_pPage, "edit_Call")->text(), QStringLiteral("K1ABC"));
    QVERIFY(edit(m_pPage, "edit_Notes")->text().isEmpty());
    // A spot without call changes nothing.
    m_pBar->slotLogBarDxSelected(CKovDxData());
    QCOMPARE(edit(m_pPage, "edit_Call")->text(), QStringLiteral("K1ABC"));
}

void TstLogbarDx::saveBuildsRecord()
{
    QList<QsoData> saved;
    // The lambda writes into a local list, so the connection is cut again before the test ends.
    auto conn = connect(m_pPage, &CLogbarBaseWidget::signalSaveQSOLogBar, this,
                        [&saved](QObject *, QList<QsoData> list) { saved << list; });
    m_pBar->slotSetModeToLogBar(QStringLiteral("FT8"), QString());
    m_pBar->slotSetFqToLogBar(14074000);
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    edit(m_pPage, "edit_Locator")->setText(QStringLiteral("jo22"));
    edit(m_pPage, "edit_Name")->setText(QStringLiteral("Hans"));
    edit(m_pPage, "edit_UTC")->setText(QStringLiteral("17.12.2026 10:15:00"));
    // Marks just the QSO being entered: the save stores the flag and today's date in the record
    // and then resets the mark.
    m_pBar->setEQslSent(true);
    m_pBar->slotSaveQSO();
    QCOMPARE(saved.size(), 1);
    // A reference into the list, valid only until the second save appends to it; the later checks
    // use saved.last() instead.
    const QsoData &q = saved.first();
    QCOMPARE(q.stMyCall, QStringLiteral("DL9XYZ"));
    QCOMPARE(q.stCall, QStringLiteral("DL1ABC"));
    QCOMPARE(q.stBand, QStringLiteral("20m"));
    QCOMPARE(q.uiFqRx, 14074000u);
    QCOMPARE(q.uiFqTx, 14074000u);
    QCOMPARE(q.stLoc, QStringLiteral("JO22"));
    // The middle of the square JO22. Longitude: J gives 0, the digit 2 adds 4 degrees, half a
    // square adds 1, so 5. Latitude: O gives 50, the digit 2 adds 2, half a square adds 0.5, so
    // 52.5.
    QCOMPARE(q.stLat, QStringLiteral("52.5"));
    QCOMPARE(q.stLon, QStringLiteral("5"));
    // DXCC number, zones and continent have no field on the page; the save adds them to the
    // record.
    QCOMPARE(q.iDxcc, 230u);
    QCOMPARE(q.iCqz, 14u);
    QCOMPARE(q.iItuz, 28u);
    QCOMPARE(q.stCont, QStringLiteral("EU"));
    QCOMPARE(q.startTime().toUTC().toString(Qt::ISODate), QStringLiteral("2026-12-17T10:15:00Z"));
    QCOMPARE(q.dateEQslSent, QDate::currentDate());
    QVERIFY(q.qslFlags & QsoData::QslSentEQsl);
    // Cleared afterwards, apart from mode, frequency and exchanges.
    for (const char *pszName : {"edit_Call", "edit_UTC", "edit_Name", "edit_Locator", "edit_Notes", "edit_IOTA"})
        QVERIFY2(edit(m_pPage, pszName)->text().isEmpty(), pszName);
    QCOMPARE(edit(m_pPage, "edit_Mode")->text(), QStringLiteral("FT8"));
    QCOMPARE(edit(m_pPage, "edit_fq")->text(), QStringLiteral("14074000"));
    QVERIFY(!m_pPage->isEQslSent());

    // Without locator no coordinates.
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("EA8AA"));
    // Mode and frequency are still there from the first save, while the locator was emptied by it,
    // so this record has none to compute from.
    m_pBar->slotSaveQSO();
    QCOMPARE(saved.size(), 2);
    QVERIFY(saved.last().stLat.isEmpty());
    QVERIFY(saved.last().stLon.isEmpty());
    QVERIFY(!(saved.last().qslFlags & QsoData::QslSentEQsl));
    disconnect(conn);
}

void TstLogbarDx::saveWithEmptyCallDoesNothing()
{
    QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalContestSaveQSO);
    edit(m_pPage, "edit_Name")->setText(QStringLiteral("Hans"));
    // With no call the save stops before anything is sent, and the form is not cleared either.
    m_pBar->slotSaveQSO();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(edit(m_pPage, "edit_Name")->text(), QStringLiteral("Hans"));
}

void TstLogbarDx::refusedSaveKeepsFields()
{
    // The fake now reports a failed save. The flag needs no reset, since init creates new services
    // for each test.
    m_pServices->m_bSaveFailed = true;
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    edit(m_pPage, "edit_Name")->setText(QStringLiteral("Hans"));
    QSignalSpy spy(m_pPage, &CLogbarBaseWidget::signalSaveQSOLogBar);
    m_pBar->slotSaveQSO();
    // The record is still offered once. Only the clearing afterwards depends on the outcome, so
    // the operator can try again with the same entries.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edit(m_pPage, "edit_Call")->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(edit(m_pPage, "edit_Name")->text(), QStringLiteral("Hans"));
}

void TstLogbarDx::altSSavesWhileContestPageShows()
{
    showBar();
    QSignalSpy spy(m_pPage, &CLogbarBaseWidget::signalSaveQSOLogBar);
    m_pBar->setContestMode(true);
    QCOMPARE(m_pBar->currentWidget(), static_cast<QWidget *>(m_pBar->contestPage()));
    // The contest page shows: an empty DX call field saves nothing.
    QTest::keyClick(m_pBar->contestPage(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(spy.count(), 0);
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    QTest::keyClick(m_pBar->contestPage(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<QList<QsoData>>().first().stCall, QStringLiteral("DL1ABC"));
    // Plain S and Ctrl+Alt+S are keys like others.
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    QTest::keyClick(m_pBar->contestPage(), Qt::Key_S, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(m_pBar->contestPage(), Qt::Key_S);
    QCOMPARE(spy.count(), 1);
}

// Mode, notes and name are joined in this order, each followed by a blank, and empty parts are
// left out. FT8 with "TNX" gives "FT8 TNX " including the last blank; USB, LSB and CW do not
// appear.
void TstLogbarDx::spotDialogInfo_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("info");
    QTest::newRow("FT8 with notes") << "FT8"
                                    << "TNX"
                                    << ""
                                    << "FT8 TNX ";
    QTest::newRow("USB left out") << "USB"
                                  << "TNX"
                                  << "Hans"
                                  << "TNX Hans ";
    QTest::newRow("LSB left out") << "LSB"
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("CW left out") << "CW"
                                 << ""
                                 << "Hans"
                                 << "Hans ";
}

void TstLogbarDx::spotDialogInfo()
{
    QFETCH(QString, mode);
    QFETCH(QString, notes);
    QFETCH(QString, name);
    QFETCH(QString, info);
    showBar();
    edit(m_pPage, "edit_Mode")->setText(mode);
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    edit(m_pPage, "edit_Notes")->setText(notes);
    edit(m_pPage, "edit_Name")->setText(name);
    edit(m_pPage, "edit_fq")->setText(QStringLiteral("14 074 000"));
    m_pPage->findChild<QToolButton *>(QStringLiteral("toolButtonSearch"))->click();
    // The dialog is a child of the page, which is how it can be found here and why it goes away
    // with the page.
    auto *pDlg = m_pPage->findChild<CDlgDxSpot *>();
    QVERIFY(pDlg);
    QVERIFY(pDlg->isVisible());
    QVERIFY(!pDlg->isModal());
    QCOMPARE(pDlg->call(), QStringLiteral("DL1ABC"));
    QCOMPARE(pDlg->dxDe(), QStringLiteral("DL9XYZ"));
    // The field holds hertz and the dialog kilohertz: 14 074 000 becomes 14074.0.
    QCOMPARE(pDlg->frequency(), 14074.0);
    QCOMPARE(pDlg->info(), info);
    QVERIFY(edit(m_pPage, "edit_Call")->hasFocus());
    // The dialog sends through the hub.
    QSignalSpy spy(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendSpot);
    // Confirming sends the spot through the hub and hides the dialog.
    pDlg->findChild<QToolButton *>(QStringLiteral("okButton"))->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).value<CKovDxData>().m_stCall, QStringLiteral("DL1ABC"));
    QVERIFY(!pDlg->isVisible());
}

void TstLogbarDx::spotDialogFromSpot()
{
    CKovDxData spot;
    spot.m_stCall = QStringLiteral("EA8AA");
    spot.m_iFq = 7012.5;
    spot.m_dxQSOSource = DxSourceTelnet;
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = QStringLiteral("DL9ZZ");
    spotter.m_stInfo = QStringLiteral("CQ up 2");
    spot.addSpotter(spotter);
    // The second way to the dialog: a request over the hub. The values then come from the spot
    // instead of the form, with the spotter as "DX de" and the frequency taken over unchanged, as
    // it is in kilohertz already.
    emit CManagerSlotSignal::instance()->signalSSSendSpotDlg(nullptr, spot);
    auto *pDlg = m_pPage->findChild<CDlgDxSpot *>();
    QVERIFY(pDlg);
    QCOMPARE(pDlg->call(), QStringLiteral("EA8AA"));
    QCOMPARE(pDlg->dxDe(), QStringLiteral("DL9ZZ"));
    QCOMPARE(pDlg->frequency(), 7012.5);
    QCOMPARE(pDlg->info(), QStringLiteral("CQ up 2"));
    // A spot without spotters: the call, no "DX de" and no info.
    CKovDxData bare;
    bare.m_stCall = QStringLiteral("K1ABC");
    bare.m_dxQSOSource = DxSourceTelnet;
    // The same dialog is filled again, so pDlg stays valid and must show nothing left over from
    // the first spot.
    emit CManagerSlotSignal::instance()->signalSSSendSpotDlg(nullptr, bare);
    QCOMPARE(pDlg->call(), QStringLiteral("K1ABC"));
    QVERIFY(pDlg->dxDe().isEmpty());
    QVERIFY(pDlg->info().isEmpty());
    pDlg->hide();
}

namespace {
// A contest engine that records what the page asks it.
class RecordingContest : public CContestMode
{
public:
    QList<QsoData> probes;
    QMap<uint, int> checkQsoState(const QList<QsoData> &qsos, QJsonObject &extra, int iType) override
    {
        // Only plain checks, with no extra data and type 0, are recorded; other requests do not
        // disturb the counts below.
        if (extra.isEmpty() && iType == 0)
            probes << qsos;
        // An empty map reports no state for the QSO asked about.
        return {};
    }
};
} // namespace

void TstLogbarDx::contestCheckWhileTyping()
{
    RecordingContest contest;
    QSignalSpy spyHub(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSCheckCall);
    // Outside contest mode, or without an engine, nothing is asked.
    m_pServices->m_pContestMode = &contest;
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1ABC"));
    QVERIFY(contest.probes.isEmpty());
    m_pPage->setContestActive(true);
    m_pServices->m_pContestMode = nullptr;
    // The text must change for the page to react, so one letter is dropped; this is also the call
    // that the later probes carry.
    edit(m_pPage, "edit_Call")->setText(QStringLiteral("DL1AB"));
    QVERIFY(contest.probes.isEmpty());
    m_pServices->m_pContestMode = &contest;
    // From here each of the three edits asks the engine once, which makes three probes. Every
    // probe is built from the whole form, so the last one holds all the values.
    edit(m_pPage, "edit_Mode")->setText(QStringLiteral("CW"));
    edit(m_pPage, "edit_UTC")->setText(QStringLiteral("17.12.2026 10:15:00"));
    edit(m_pPage, "edit_fq")->setText(QStringLiteral("7,025,000"));
    QCOMPARE(contest.probes.size(), 3);
    const QsoData &probe = contest.probes.last();
    // As an unsigned number this is 4294967296 - 40000 = 4294927296, which keeps the probe apart
    // from a new record with id 0.
    QCOMPARE(probe.uiRecId, static_cast<uint>(-40000));
    QCOMPARE(probe.stCall, QStringLiteral("DL1AB"));
    QCOMPARE(probe.stMode, QStringLiteral("CW"));
    QCOMPARE(probe.uiFqRx, 7025000u);
    QCOMPARE(probe.uiFqTx, 7025000u);
    QCOMPARE(probe.stBand, QStringLiteral("40m"));
    QCOMPARE(probe.startTime().toUTC().toString(Qt::ISODate), QStringLiteral("2026-12-17T10:15:00Z"));
    // One hub signal goes out per probe; the edits made before the engine was available sent none.
    QCOMPARE(spyHub.count(), 3);
    QCOMPARE(spyHub.last().at(0).value<QObject *>(), static_cast<QObject *>(m_pPage));
    // An empty call asks nothing.
    edit(m_pPage, "edit_Call")->clear();
    QCOMPARE(contest.probes.size(), 3);
    // The engine lives on this function's stack, so the services must drop their pointer before it
    // is destroyed.
    m_pServices->m_pContestMode = nullptr;
}

void TstLogbarDx::exchangesFromTheHub()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // The first argument names the sender; null stands for somebody other than the page, so both
    // values are taken over.
    pHub->slotLogBarExchChanged(nullptr, QStringLiteral("001"), QStringLiteral("15"));
    QCOMPARE(edit(m_pPage, "editExchSent")->text(), QStringLiteral("001"));
    QCOMPARE(edit(m_pPage, "editExchRecv")->text(), QStringLiteral("15"));
    // Its own report comes back through the hub and is left alone.
    pHub->slotLogBarExchChanged(m_pPage, QStringLiteral("002"), QStringLiteral("16"));
    QCOMPARE(edit(m_pPage, "editExchRecv")->text(), QStringLiteral("15"));
    // This slot brings only a received exchange and replaces the one shown.
    m_pBar->slotLogExchChanged(QStringLiteral("17"));
    QCOMPARE(edit(m_pPage, "editExchRecv")->text(), QStringLiteral("17"));
    // The contest check's answer puts the call label back.
    m_pPage->findChild<QLabel *>(QStringLiteral("lbl_Call"))->setText(QStringLiteral("NEW"));
    pHub->slotSSCheckCallResult(nullptr, QsoData(), 1, QString());
    QCOMPARE(m_pPage->findChild<QLabel *>(QStringLiteral("lbl_Call"))->text(), QStringLiteral("&amp;Call"));
}

// Provides main with a QApplication, which the widgets need, and runs the private slots in the
// order of their declaration.
QTEST_MAIN(TstLogbarDx)
#include "tst_logbardx.moc"

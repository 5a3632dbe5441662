/*
 * Drives the stacked log bar from outside and checks what reaches its two pages, the DX page at
 * index 0 and the contest page at index 1, and what comes back out through the hub. Apart from the
 * interface and frequency tables, each test builds its own LogBar, while the hub, the settings and
 * the country data are shared by the process. The environment is therefore set up once, before the
 * first bar is made. setContestMode() is the switch most of the tests turn on: it picks the page
 * shown, and with it the page that answers for the bar.
 */
#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "logbar/logbar.h"
#include "logbar/logbarcontest.h"
#include "logbar/logbardx.h"
#include "platform/metacontract.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/logbar/logbartesthelpers.h"

#include <QToolButton>

#include <QSignalSpy>
#include <QtTest>

// The stacked log bar as the rest of the program sees it: the slots and
// signals others connect to, and its wiring to the hub.
class TstLogBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void declaresInterface_data();
    void declaresInterface();
    void pagesSignalsReachHub();
    void contestModeIsAnnounced();
    void startsInDxMode();
    void feedsReachBothPages();
    void contestModeKeepsSixFields();
    void leavingContestClearsDxPage();
    void contestPageAsksToStop();
    void currentQsoFollowsFields();
    void contestOperationsOutsideContest();
    void contestOperationsInContest();
    void eQslFlagReachesDxPage();
    void stackFitsShownPage();
    void rfFrequency_data();
    void rfFrequency();

private:
    // Owns the temporary folder and the logbook, so it has to outlive the bars made in the tests.
    // As a member it lasts until the test object is destroyed.
    logbartest::Environment m_env;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstLogBar::initTestCase()
{
    logtest::quietLogbookLog();
    m_pRecorder = new kovatest::MessageRecorder;
    // If the set-up fails here, Qt Test runs none of the test functions, so they may take the band
    // plan and country tables for granted.
    QVERIFY(m_env.setUp());
}

void TstLogBar::cleanupTestCase()
{
    delete m_pRecorder;
}

// Called after every data row as well as after every plain test function.
void TstLogBar::cleanup()
{
    m_pRecorder->check();
}

// The signatures are plain text, so the compiler does not notice when LogBar drifts away from
// them. Spelling counts, as in slotLogRstExhnageChanged: renaming a method or changing a parameter
// in LogBar must be matched here and wherever the name is used as text.
void TstLogBar::declaresInterface_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("isSignal");
    const char *const slotList[] = {
        "onShowHideColumn(QAction*)",
        "toUpper(QString)",
        "clear()",
        "slotSentSpot()",
        "onNameChaned(QString)",
        "onQTHChaned(QString)",
        "onLocatorChaned(QString)",
        "onQslManagerChaned(QString)",
        "onNotesChaned(QString)",
        "slotLogCallChanged(QString)",
        "slotLogRstChanged(QString)",
        "slotLogExchChanged(QString)",
        "slotLogBarDxSelected(CKovDxData)",
        "slotChangeCallBookSettings(bool)",
        "slotContestActive()",
        "slotSetFqToLogBar(uint)",
        "slotSetAudioFqToLogBar(uint)",
        "slotSetModeToLogBar(QString,QString)",
        "slotCatSubModeChanged(QObject*,CatSubModes)",
        "slotSetSP(QObject*,bool)",
        "slotSaveQSO()",
        "slotRxRstChanged(QString)",
        "slotTxRstChanged(QString)",
        "slotLogLocatorChanged(QString)",
        "slotLogRstExhnageChanged(QObject*,QString,QString)",
        "slotCatBarbandChanged(QObject*,int)",
        "slotCheckCallResult(QObject*,QsoData,int)",
        "slotFillLogbar(QStringList)",
        "slotTabPressed()",
    };
    for (const char *psz : slotList)
        QTest::newRow(psz) << QByteArray(psz) << false;
    const char *const signalList[] = {
        "signalLogBarCallChanged(QObject*,QString)",
        "signalContestCallChanged(QObject*,QList<QsoData>)",
        "signalSaveQSOLogBar(QObject*,QList<QsoData>)",
        "signalCheckCall(QObject*,QsoData)",
        "signalLogBarLocatorChanged(QObject*,QString,QString)",
        "signalSetContestMode(bool)",
    };
    for (const char *psz : signalList)
        QTest::newRow(psz) << QByteArray(psz) << true;
}

void TstLogBar::declaresInterface()
{
    QFETCH(QByteArray, signature);
    QFETCH(bool, isSignal);
    // Needs no LogBar object: the static meta-object already knows the signatures. The flag
    // decides whether the name is looked for among signals or slots.
    QVERIFY(metaDeclares(LogBar::staticMetaObject, signature.constData(), isSignal ? MetaEnd::Signal : MetaEnd::Slot));
}

// The bar's own signals carry the pages' signatures and go straight to the
// hub's relays.
void TstLogBar::pagesSignalsReachHub()
{
    // Building the bar is all it takes to be wired to the hub; the test makes no connection
    // itself.
    LogBar bar;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    // The hub is one object for the whole process, but a spy counts only from its own creation, so
    // signals from earlier tests do not disturb the counts.
    QSignalSpy spyCall(pHub, &CManagerSlotSignal::signalLogBarCallChanged);
    QSignalSpy spyLocator(pHub, &CManagerSlotSignal::signalLogBarLocatorChanged);
    // Two signals change their name on the way: signalSaveQSOLogBar arrives as
    // signalContestSaveQSO, and signalCheckCall as signalSSCheckCall.
    QSignalSpy spySave(pHub, &CManagerSlotSignal::signalContestSaveQSO);
    QSignalSpy spyCheck(pHub, &CManagerSlotSignal::signalSSCheckCall);
    emit bar.signalLogBarCallChanged(&bar, "DL1ABC");
    emit bar.signalLogBarLocatorChanged(&bar, "DL1ABC", "JO62");
    QsoData qso;
    qso.stCall = "DL1ABC";
    emit bar.signalSaveQSOLogBar(&bar, {qso});
    emit bar.signalCheckCall(&bar, qso);
    // No event loop runs between the emits and these checks, so the relays have to deliver
    // directly. A queued connection would leave the counts at 0.
    QCOMPARE(spyCall.count(), 1);
    QCOMPARE(spyCall.at(0).at(1).toString(), QString("DL1ABC"));
    QCOMPARE(spyLocator.count(), 1);
    QCOMPARE(spyLocator.at(0).at(2).toString(), QString("JO62"));
    QCOMPARE(spySave.count(), 1);
    QCOMPARE(spyCheck.count(), 1);
    QCOMPARE(spyCheck.at(0).at(0).value<QObject *>(), static_cast<QObject *>(&bar));
}

// Both directions are announced, once per call and with the new state as argument.
void TstLogBar::contestModeIsAnnounced()
{
    LogBar bar;
    QSignalSpy spy(&bar, &LogBar::signalSetContestMode);
    bar.setContestMode(true);
    bar.setContestMode(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TstLogBar::startsInDxMode()
{
    LogBar bar;
    QCOMPARE(bar.count(), 2);
    // The page order is fixed: other code may reach a page by its index in the stack.
    QCOMPARE(bar.widget(0), static_cast<QWidget *>(bar.dxPage()));
    QCOMPARE(bar.widget(1), static_cast<QWidget *>(bar.contestPage()));
    QCOMPARE(bar.currentWidget(), static_cast<QWidget *>(bar.dxPage()));
    QVERIFY(!bar.isContestActive());
    QVERIFY(!bar.contestPage()->isContestActive());
    QVERIFY(bar.dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonContest"))->isEnabled());
    // With its pages the bar never gives the "no page" answers.
    QVERIFY(bar.isCallEmpty());
    QCOMPARE(bar.defaultRst(QStringLiteral("FM")), QStringLiteral("59"));
}

void TstLogBar::feedsReachBothPages()
{
    LogBar bar;
    // Fed while the DX page is shown. The contest page must take the values too, or it would open
    // with stale ones when the mode is switched.
    bar.slotSetFqToLogBar(7074000);
    bar.slotSetModeToLogBar(QStringLiteral("SSB"), QStringLiteral("LSB"));
    bar.slotSetSP(nullptr, true);
    bar.setContestMode(true);
    const QsoData *pContest = bar.contestPage()->currentQso();
    QCOMPARE(pContest->uiFqRx, 7074000u);
    // The second argument, the side band, wins over the general mode: SSB with LSB is kept as LSB.
    // The band comes from the frequency, 7074000 Hz giving 40m.
    QCOMPARE(pContest->stMode, QStringLiteral("LSB"));
    QCOMPARE(pContest->stBand, QStringLiteral("40m"));
    bar.setContestMode(false);
    QCOMPARE(logbartest::edit(bar.dxPage(), "edit_fq")->text(), QStringLiteral("7074000"));
    QCOMPARE(logbartest::edit(bar.dxPage(), "edit_Mode")->text(), QStringLiteral("LSB"));
    // The side band only reaches the page shown.
    bar.slotCatSubModeChanged(nullptr, CAT_SUBMODE_LSB);
    QVERIFY(bar.dxPage()->isCatLsb());
    QVERIFY(!bar.contestPage()->isCatLsb());
}

// Entering contest mode starts a new QSO on the contest page but carries over own call, mode,
// band, sent exchange and both frequencies. What belongs to the previous contact (call, received
// exchange, name, record id) has to go.
void TstLogBar::contestModeKeepsSixFields()
{
    LogBar bar;
    QsoData qso;
    qso.stMyCall = QStringLiteral("DL9XYZ");
    qso.stCall = QStringLiteral("EA8AA");
    qso.stMode = QStringLiteral("CW");
    qso.stBand = QStringLiteral("20m");
    // Receive and transmit frequency differ on purpose, so that swapping or merging them shows up.
    qso.uiFqRx = 14025000;
    qso.uiFqTx = 14026000;
    qso.stExchgSent = QStringLiteral("001");
    qso.stExchgRcvd = QStringLiteral("123");
    qso.stName = QStringLiteral("Juan");
    qso.uiRecId = 9;
    bar.contestPage()->setQsoData(qso);
    logbartest::edit(bar.dxPage(), "edit_Call")->setText(QStringLiteral("DL1ABC"));
    QSignalSpy spy(&bar, &LogBar::signalSetContestMode);
    bar.setContestMode(true);
    QCOMPARE(bar.currentWidget(), static_cast<QWidget *>(bar.contestPage()));
    QVERIFY(bar.isContestActive());
    QVERIFY(bar.dxPage()->isContestActive());
    QVERIFY(!bar.dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonContest"))->isEnabled());
    // In contest mode currentQso() answers from the contest page, so this is the QSO set above
    // after the switch.
    const QsoData *pKept = bar.currentQso();
    QCOMPARE((QStringList {pKept->stMyCall, pKept->stMode, pKept->stBand, pKept->stExchgSent}),
             (QStringList {"DL9XYZ", "CW", "20m", "001"}));
    QCOMPARE(pKept->uiFqRx, 14025000u);
    QCOMPARE(pKept->uiFqTx, 14026000u);
    QVERIFY(pKept->stCall.isEmpty());
    QVERIFY(pKept->stExchgRcvd.isEmpty());
    QVERIFY(pKept->stName.isEmpty());
    QCOMPARE(pKept->uiRecId, 0u);
    // The DX page keeps its fields.
    QCOMPARE(logbartest::edit(bar.dxPage(), "edit_Call")->text(), QStringLiteral("DL1ABC"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TstLogBar::leavingContestClearsDxPage()
{
    LogBar bar;
    logbartest::edit(bar.dxPage(), "edit_Call")->setText(QStringLiteral("DL1ABC"));
    // The bar was not in contest mode, yet the call must still clear the DX page: clearing hangs
    // on the call, not on a change of state.
    bar.setContestMode(false);
    QVERIFY(logbartest::edit(bar.dxPage(), "edit_Call")->text().isEmpty());
    QCOMPARE(bar.currentWidget(), static_cast<QWidget *>(bar.dxPage()));
    bar.setContestMode(true);
    // Text put into the hidden DX page during a contest is cleared on leaving as well.
    logbartest::edit(bar.dxPage(), "edit_Call")->setText(QStringLiteral("DL1ABC"));
    bar.setContestMode(false);
    QVERIFY(logbartest::edit(bar.dxPage(), "edit_Call")->text().isEmpty());
    QVERIFY(bar.dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonContest"))->isEnabled());
    QVERIFY(!bar.contestPage()->isContestActive());
}

void TstLogBar::contestPageAsksToStop()
{
    LogBar bar;
    bar.setContestMode(true);
    QSignalSpy spy(&bar, &LogBar::signalSetContestMode);
    // The bar itself answers the page's request: it goes back to the DX page and announces the
    // change once.
    emit bar.contestPage()->signalCancelContestMode();
    QCOMPARE(bar.currentWidget(), static_cast<QWidget *>(bar.dxPage()));
    QVERIFY(!bar.isContestActive());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // The DX page's contest button asks the main window through the hub.
    QSignalSpy spyHub(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSetContestMode);
    bar.dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonContest"))->click();
    QCOMPARE(spyHub.count(), 1);
    QCOMPARE(spyHub.at(0).at(1).toBool(), true);
    // The click is only a request. The bar must not switch on its own before it is told to.
    QVERIFY(!bar.isContestActive());
}

void TstLogBar::currentQsoFollowsFields()
{
    LogBar bar;
    QsoData saved;
    saved.stCall = QStringLiteral("EA8AA");
    bar.setQso(saved);
    // What stands in the fields wins over the QSO that was set: EA8AA gives way to DL1ABC.
    logbartest::edit(bar.dxPage(), "edit_Call")->setText(QStringLiteral("DL1ABC"));
    logbartest::edit(bar.dxPage(), "edit_Name")->setText(QStringLiteral("Hans"));
    QCOMPARE(bar.currentQso()->stCall, QStringLiteral("DL1ABC"));
    QCOMPARE(bar.currentQso()->stName, QStringLiteral("Hans"));
    QVERIFY(!bar.isCallEmpty());
    QCOMPARE(bar.callText(), QStringLiteral("DL1ABC"));
}

void TstLogBar::contestOperationsOutsideContest()
{
    LogBar bar;
    QCOMPARE(bar.currentCallState(), -1);
    // No contest page to send from: the call as typed ends at once.
    QCOMPARE(bar.nextCallTxChar(), QChar(0xBB));
    QVERIFY(!bar.isManualNr());
    QVERIFY(!bar.isContestRunning());
    QVERIFY(bar.isExchangeEmpty());
    QVERIFY(bar.pendingCallText().isEmpty());
    // These three must do nothing without a contest, so the next character is still the end mark
    // 0xBB afterwards.
    bar.beginCallTransmit(true);
    bar.commitContestCall();
    bar.addWorkedContestQso(QsoData());
    QCOMPARE(bar.nextCallTxChar(), QChar(0xBB));
}

void TstLogBar::contestOperationsInContest()
{
    LogBar bar;
    bar.setContestMode(true);
    QCOMPARE(bar.currentCallState(), -1);
    // Nothing buffered: the sending ends at once.
    bar.beginCallTransmit(true);
    // 187 is 0xBB, the same end mark as outside a contest.
    QCOMPARE(bar.nextCallTxChar(), QChar(187));
    // A new QSO shows the placeholder "Exch": not empty.
    QVERIFY(!bar.isExchangeEmpty());
    QVERIFY(!bar.isManualNr());
    QVERIFY(bar.isContestRunning());
    QCOMPARE(bar.curentfocusField(), -1);
}

// The dock is as tall as the page it shows, not as the taller contest page.
void TstLogBar::stackFitsShownPage()
{
    LogBar bar;
    // Measured before the switch, so that the bar's answers can be compared with the pages' own
    // sizes.
    const int iContest = bar.contestPage()->minimumSizeHint().height();
    // A fixed minimum size and the one worked out from the layout may differ; the larger one
    // counts.
    const int iDx = qMax(bar.dxPage()->minimumSize().height(), bar.dxPage()->minimumSizeHint().height());
    // Guards the test: if the pages were equally tall, the checks below would pass even with a
    // plain QStackedWidget, which asks for the size of its largest page.
    QVERIFY(iDx < iContest);
    QCOMPARE(bar.minimumSizeHint().height(), iDx);
    bar.setContestMode(true);
    QCOMPARE(bar.minimumSizeHint().height(), iContest);
    bar.setContestMode(false);
    QCOMPARE(bar.minimumSizeHint().height(), iDx);
}

void TstLogBar::eQslFlagReachesDxPage()
{
    LogBar bar;
    bar.setContestMode(true);
    // Set while the contest page is shown: the flag goes to the DX page all the same, and lasts
    // until that page is cleared.
    bar.setEQslSent(true);
    QVERIFY(bar.dxPage()->isEQslSent());
    bar.dxPage()->clear();
    QVERIFY(!bar.dxPage()->isEQslSent());
}

void TstLogBar::rfFrequency_data()
{
    QTest::addColumn<double>("dial");
    QTest::addColumn<double>("audio");
    QTest::addColumn<bool>("lsb");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("rf");
    // The audio offset is subtracted on the lower side band, 700 - 2 = 698, and added otherwise,
    // 700 + 2 = 702.
    QTest::newRow("PSK31 on LSB") << 700.0 << 2.0 << true << "PSK31" << 698.0;
    QTest::newRow("PSK31 on USB") << 700.0 << 2.0 << false << "PSK31" << 702.0;
    // For CW, SSB, AM and FM the dial already is the answer, so neither the audio offset nor the
    // side band may change it.
    QTest::newRow("CW") << 700.0 << 2.0 << true << "CW" << 700.0;
    QTest::newRow("SSB") << 700.0 << 2.0 << false << "SSB" << 700.0;
    QTest::newRow("AM") << 700.0 << 2.0 << true << "AM" << 700.0;
    QTest::newRow("FM") << 700.0 << 2.0 << true << "FM" << 700.0;
    // Only those exact names are left alone. USB gets the offset, 14074000 + 1500 = 14075500, and
    // so does "cw", because the comparison is case-sensitive.
    QTest::newRow("USB is no dial mode") << 14074000.0 << 1500.0 << false << "USB" << 14075500.0;
    QTest::newRow("cw in small letters") << 700.0 << 2.0 << false << "cw" << 702.0;
}

void TstLogBar::rfFrequency()
{
    QFETCH(double, dial);
    QFETCH(double, audio);
    QFETCH(bool, lsb);
    QFETCH(QString, mode);
    QFETCH(double, rf);
    // A static function, so no services object is needed. QCOMPARE allows doubles a tiny relative
    // difference, so rounding does not fail a row.
    QCOMPARE(CMainServices::rfFrequency(dial, audio, lsb, mode), rf);
}

QTEST_MAIN(TstLogBar)
#include "tst_logbar.moc"

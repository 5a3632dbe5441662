#include "app/hub/managerslotsignal.h"
#include "logbar/logbar.h"
#include "platform/metacontract.h"
#include "tests/common/messagerecorder.h"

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

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstLogBar::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstLogBar::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstLogBar::cleanup()
{
    m_pRecorder->check();
}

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
    QVERIFY(metaDeclares(LogBar::staticMetaObject, signature.constData(), isSignal ? MetaEnd::Signal : MetaEnd::Slot));
}

// The bar's own signals carry the pages' signatures and go straight to the
// hub's relays.
void TstLogBar::pagesSignalsReachHub()
{
    LogBar bar;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QSignalSpy spyCall(pHub, &CManagerSlotSignal::signalLogBarCallChanged);
    QSignalSpy spyLocator(pHub, &CManagerSlotSignal::signalLogBarLocatorChanged);
    QSignalSpy spySave(pHub, &CManagerSlotSignal::signalContestSaveQSO);
    QSignalSpy spyCheck(pHub, &CManagerSlotSignal::signalSSCheckCall);
    emit bar.signalLogBarCallChanged(&bar, "DL1ABC");
    emit bar.signalLogBarLocatorChanged(&bar, "DL1ABC", "JO62");
    QsoData qso;
    qso.stCall = "DL1ABC";
    emit bar.signalSaveQSOLogBar(&bar, {qso});
    emit bar.signalCheckCall(&bar, qso);
    QCOMPARE(spyCall.count(), 1);
    QCOMPARE(spyCall.at(0).at(1).toString(), QString("DL1ABC"));
    QCOMPARE(spyLocator.count(), 1);
    QCOMPARE(spyLocator.at(0).at(2).toString(), QString("JO62"));
    QCOMPARE(spySave.count(), 1);
    QCOMPARE(spyCheck.count(), 1);
    QCOMPARE(spyCheck.at(0).at(0).value<QObject *>(), static_cast<QObject *>(&bar));
}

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

QTEST_MAIN(TstLogBar)
#include "tst_logbar.moc"

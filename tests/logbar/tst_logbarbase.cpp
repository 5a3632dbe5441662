// The base behaviour every log bar page inherits.

#include "app/hub/managerslotsignal.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "logbar/logbarbasewidget.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/logbar/logbartesthelpers.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// A page that counts its clears.
class CountingPage : public CLogbarBaseWidget
{
public:
    // CountingPage overrides clear() only to count, so a test can tell how often the base class
    // calls it. The count starts at 0 for each page and is compared as a running total.
    int iClears = 0;
    void clear() override { ++iClears; }
};
} // namespace

// Each test function builds its own page on the stack, while the environment, the message recorder
// and the hub singleton are shared by the whole run. A test that changes shared state has to put
// it back before it ends.
class TstLogbarBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void defaultRst_data();
    void defaultRst();
    void modeToLogBar_data();
    void modeToLogBar();
    void frequencyToLogBar();
    void catSubMode_data();
    void catSubMode();
    void catSubModeThroughHub();
    void callSpot_data();
    void callSpot();
    void generalSettingsEndWithClear();
    void contestActiveIsAnnounced();
    void qsoStateStyle_data();
    void qsoStateStyle();
    void pageSignalsReachHub();

private:
    logbartest::Environment m_env;
    // Created in initTestCase(), checked after each test function or data row by cleanup(), and
    // deleted in cleanupTestCase().
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TstLogbarBase::initTestCase()
{
    logtest::quietLogbookLog();
    m_pRecorder = new kovatest::MessageRecorder;
    QVERIFY(m_env.setUp());
}

void TstLogbarBase::cleanupTestCase()
{
    delete m_pRecorder;
}

void TstLogbarBase::cleanup()
{
    m_pRecorder->check();
}

void TstLogbarBase::defaultRst_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("rst");
    QTest::addColumn<bool>("voice");
    QTest::newRow("SSB") << "SSB"
                         << "59" << true;
    QTest::newRow("AM") << "AM"
                        << "59" << true;
    QTest::newRow("FM") << "FM"
                        << "59" << true;
    QTest::newRow("CW") << "CW"
                        << "599" << false;
    // Only the exact names SSB, AM and FM count as voice here. "USB", lower-case "ssb" and the
    // empty text all fall through to 599, so the match is case-sensitive and knows no sub-modes.
    QTest::newRow("USB") << "USB"
                         << "599" << false;
    QTest::newRow("ssb") << "ssb"
                         << "599" << false;
    QTest::newRow("empty") << ""
                           << "599" << false;
}

void TstLogbarBase::defaultRst()
{
    QFETCH(QString, mode);
    QFETCH(QString, rst);
    QFETCH(bool, voice);
    CLogbarBaseWidget page;
    QCOMPARE(page.isVoiceMode(mode), voice);
    QCOMPARE(page.defaultRst(mode), rst);
}

void TstLogbarBase::modeToLogBar_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subMode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("sub-mode wins") << "SSB"
                                   << "USB"
                                   << "USB";
    QTest::newRow("no sub-mode") << "PSK"
                                 << ""
                                 << "PSK";
}

void TstLogbarBase::modeToLogBar()
{
    QFETCH(QString, mode);
    QFETCH(QString, subMode);
    QFETCH(QString, stored);
    CLogbarBaseWidget page;
    // The record has one mode field for both arguments: "SSB" with "USB" stores "USB", while "PSK"
    // with an empty sub-mode stores "PSK".
    page.slotSetModeToLogBar(mode, subMode);
    QCOMPARE(page.currentQso()->stMode, stored);
}

void TstLogbarBase::frequencyToLogBar()
{
    CLogbarBaseWidget page;
    page.slotSetFqToLogBar(14074000);
    // One dial report sets both the receive and the transmit frequency, in Hz, and derives the
    // band from it: 14074000 gives "20m".
    QCOMPARE(page.currentQso()->uiFqRx, 14074000u);
    QCOMPARE(page.currentQso()->uiFqTx, 14074000u);
    QCOMPARE(page.currentQso()->stBand, QStringLiteral("20m"));
    // Outside every band: both frequencies, the band as it was.
    page.slotSetFqToLogBar(99000);
    QCOMPARE(page.currentQso()->uiFqRx, 99000u);
    QCOMPARE(page.currentQso()->uiFqTx, 99000u);
    QCOMPARE(page.currentQso()->stBand, QStringLiteral("20m"));
}

void TstLogbarBase::catSubMode_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("subMode");
    QTest::addColumn<bool>("after");
    QTest::newRow("1 sets") << false << 1 << true;
    QTest::newRow("0 clears") << true << 0 << false;
    QTest::newRow("-1 clears") << true << -1 << false;
    // Only 1 sets the flag, and 0 and -1 clear it. A value such as 2 leaves the flag alone, which
    // takes two rows to show, one from each starting state.
    QTest::newRow("2 leaves it set") << true << 2 << true;
    QTest::newRow("2 leaves it clear") << false << 2 << false;
}

void TstLogbarBase::catSubMode()
{
    QFETCH(bool, before);
    QFETCH(int, subMode);
    QFETCH(bool, after);
    CLogbarBaseWidget page;
    // The starting state is reached through the slot under test, and the compare that follows
    // confirms it before the row's own value is sent.
    page.slotCatSubModeChanged(nullptr, before ? CAT_SUBMODE_LSB : CAT_SUBMODE_USB);
    QCOMPARE(page.isCatLsb(), before);
    page.slotCatSubModeChanged(nullptr, static_cast<CatSubModes>(subMode));
    QCOMPARE(page.isCatLsb(), after);
}

void TstLogbarBase::catSubModeThroughHub()
{
    CLogbarBaseWidget page;
    // Nothing is called on the page itself: the flag can change only if a newly built page is
    // already connected to the hub's relay of this signal.
    CManagerSlotSignal::instance()->slotSSCatSubModeChanged(nullptr, CAT_SUBMODE_LSB);
    QVERIFY(page.isCatLsb());
    CManagerSlotSignal::instance()->slotSSCatSubModeChanged(nullptr, CAT_SUBMODE_NONE);
    QVERIFY(!page.isCatLsb());
}

void TstLogbarBase::callSpot_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("spots");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("no call shape") << "HELLO" << QStringList();
    // The frequency in the spot text is the argument's 7074000, not the record's 14074000, while
    // 20m and FT8 are taken from the record.
    QTest::newRow("the record's call") << "DL1ABC" << QStringList {"DL1ABC|0|4|7074000|20m|FT8"};
    QTest::newRow("another call") << "EA8AA" << QStringList {"EA8AA|0|4|7074000|20m|FT8"};
}

void TstLogbarBase::callSpot()
{
    QFETCH(QString, call);
    QFETCH(QStringList, spots);
    // Declared before the page, so it is destroyed after it and can take the page's spots for as
    // long as the page lives.
    FakeMainServices services;
    CLogbarBaseWidget page;
    QsoData qso;
    qso.stCall = QStringLiteral("DL1ABC");
    qso.stBand = QStringLiteral("20m");
    qso.stMode = QStringLiteral("FT8");
    qso.uiFqRx = 14074000;
    page.setQsoData(qso);
    page.addCallSpot(call, 7074000);
    QCOMPARE(services.m_lSpots, spots);
    // The record itself is untouched.
    QCOMPARE(page.currentQso()->uiFqRx, 14074000u);
    QCOMPARE(page.currentQso()->stCall, QStringLiteral("DL1ABC"));
}

void TstLogbarBase::generalSettingsEndWithClear()
{
    CountingPage page;
    QVERIFY(!page.useDefaultRst());
    QVERIFY(!page.newQsoOnNewCall());
    QVERIFY(!page.newQsoOnNewFq());
    SGeneralSettings settings;
    settings.m_bNewQsoOnNewFq = true;
    page.setGeneralSettings(&settings);
    // Handing over settings ends with one clear() each time, even when the same settings come
    // again: the count goes 1, 2 and then 3 for the null pointer.
    QCOMPARE(page.iClears, 1);
    page.setGeneralSettings(&settings);
    QCOMPARE(page.iClears, 2);
    QVERIFY(page.newQsoOnNewFq());
    QCOMPARE(page.useDefaultRst(), settings.m_bUseRTS);
    // A null pointer is valid input: it switches the options off again and still clears the page.
    page.setGeneralSettings(nullptr);
    QCOMPARE(page.iClears, 3);
    QVERIFY(!page.newQsoOnNewFq());
}

void TstLogbarBase::contestActiveIsAnnounced()
{
    CLogbarBaseWidget page;
    QSignalSpy spyHub(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSActiveContestMode);
    page.setContestActive(true);
    QVERIFY(page.isContestActive());
    QCOMPARE(spyHub.count(), 1);
    // The first argument carries the page as sender, so a listener on the hub can tell which page
    // became active.
    QCOMPARE(spyHub.at(0).at(0).value<QObject *>(), static_cast<QObject *>(&page));
    QCOMPARE(spyHub.at(0).at(1).toBool(), true);
}

void TstLogbarBase::qsoStateStyle_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("style");
    // The styles are compared as whole strings, including the blanks at both ends. State -1 has a
    // grey of its own, whereas a number without a colour, such as 5, falls back to black.
    QTest::newRow("QSO before") << 0 << " color: #800000; ";
    QTest::newRow("new DXCC") << 101 << " color: #c1c100; ";
    QTest::newRow("unknown") << -1 << " color: #888888; ";
    QTest::newRow("no such state") << 5 << " color: #000000; ";
}

void TstLogbarBase::qsoStateStyle()
{
    QFETCH(int, state);
    QFETCH(QString, style);
    CLogbarBaseWidget page;
    QVERIFY(!globalSettings);
    // Without global settings there is no colour table to ask, so the style is empty rather than a
    // default colour.
    QVERIFY(page.qsoStateStyle(state).isEmpty());
    // The sound snapshot of the settings finds no sound server here.
    m_pRecorder->allow(QStringLiteral("PulseAudioService"));
    CGlobalSettings settings;
    globalSettings = &settings;
    QCOMPARE(page.qsoStateStyle(state), style);
    // The global pointer refers to a local object, so it is reset before that object goes out of
    // scope.
    globalSettings = nullptr;
}

void TstLogbarBase::pageSignalsReachHub()
{
    CLogbarBaseWidget page;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QSignalSpy spyMode(pHub, &CManagerSlotSignal::signalSetContestMode);
    QSignalSpy spyCall(pHub, &CManagerSlotSignal::signalLogBarCallChanged);
    QSignalSpy spyContestCall(pHub, &CManagerSlotSignal::signalContestCallChanged);
    emit page.signalSetContestMode(&page, true);
    emit page.signalLogBarCallChanged(&page, QStringLiteral("DL1ABC"));
    // The contest page wires this one itself.
    emit page.signalContestCallChanged(&page, {});
    QCOMPARE(spyMode.count(), 1);
    QCOMPARE(spyCall.count(), 1);
    // A count of 0 shows that the base page does not connect this signal to the hub, so the
    // contest page's own connection does not relay it twice.
    QCOMPARE(spyContestCall.count(), 0);
}

QTEST_MAIN(TstLogbarBase)
#include "tst_logbarbase.moc"

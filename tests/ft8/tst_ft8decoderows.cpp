// The FT8 mode object's decode rows under a hand-stepped clock: the row
// text, reports, separators and the routing to the lists; the call colours
// from a fake host answering the call check; the panel's coloured runs; and
// the single and double clicks on a row.

#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"

#include "tests/ft8/ft8enginetest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSpinBox>
#include <QTextBlock>
#include <QtTest>

#include <cmath>

using namespace ft8test;

namespace {

// 2026-12-17 12:00:14 UTC.
constexpr qint64 kAt120014 = 1797508814000;

// One mode object in a window of its own, wired to a log that the test fills. Build it after the
// FakeClock in each test, and set states before the row whose colours are to be checked, since the
// call check is answered while the row is being handled.
struct Host
{
    // Must stay declared above mode: members are constructed in declaration order, and the mode's
    // constructor is given the address of this window.
    QMainWindow window;
    FT8V2_KovMode mode;
    // The fake log: the state of each call, and what was asked.
    QMap<QString, int> states;
    // Every call asked about since construction, in order and with repeats, so a test can check
    // both which words were taken for calls and that nothing else was looked up. The frequency
    // below keeps the last question only.
    QStringList asked;
    double askedFrequency = 0.0;

    Host() : mode(&window)
    {
        window.setCentralWidget(mode.Container);
        // The second argument selects the parameter: 1 is the own call, 2 the own grid and 7 the
        // band name shown in separators. Tests that need another station overwrite these after
        // construction.
        mode.setParameter(QStringLiteral("K1ABC"), 1);
        mode.setParameter(QStringLiteral("FN42"), 2);
        mode.setParameter(QStringLiteral("20m"), 7);
        // The answer goes back through the reference result, so the slot has to run inside the
        // emit. A queued call would come too late for the mode to read the value, hence the
        // explicit direct connection.
        QObject::connect(
            &mode, &CKovMode::signalCheckCall, &mode,
            [this](QString call, double frequency, bool, int &result) {
                asked << call;
                askedFrequency = frequency;
                // A call with no entry in states gets 0, the worked-before answer, so a test only
                // lists the calls whose state matters.
                result = states.value(call, 0);
            },
            Qt::DirectConnection);
    }
    // A row is shown twice, as a text block in the panel and as an item in the main widget's list.
    // The last... helpers read the panel, the ...Rows helpers count the list, and separators count
    // as rows there.
    QString lastBand() const { return mode.JTWidget->ListWidgetAll->document()->lastBlock().text(); }
    QString lastQso() const { return mode.JTWidget->ListWidgetQSO->document()->lastBlock().text(); }
    int bandRows() const { return mode.MainWidget->ListWidgetAllMessages->count(); }
    int qsoRows() const { return mode.MainWidget->ListWidgetQSOMessages->count(); }
};

} // namespace

// The class has no fields: each test makes its own clock and Host, so no test depends on what
// another left behind. Qt Test runs a slot ending in _data before the test of the same name to
// fill its table, not as a test.
class TestFt8DecodeRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowText();
    void separators();
    void routing_data();
    void routing();
    void emptyOwnCall();
    void callStates_data();
    void callStates();
    void callCandidates_data();
    void callCandidates();
    void panelRuns();
    void ownTransmission();
    void singleClick();
    void doubleClick();
    void doubleClickHound();
    void doubleClickCQWW();
};

void TestFt8DecodeRows::initTestCase()
{
    // Filter rules hold for the whole process, so setting them once before the first test is
    // enough.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
}

void TestFt8DecodeRows::rowText()
{
    FakeClock clock(kAt120014);
    Host h;
    // With separators off the first row is also item 0 and the first block, so the text can be
    // compared directly.
    h.mode.AddSeparator = false;
    h.mode.slotOnNewMessage(QStringLiteral("CQ K2AAA FN42"), 1200.0, -5.0, 1.0, QString());
    const QString row = QStringLiteral("12:00:14  -05 ~  1200 CQ K2AAA FN42      ");
    // The fixed layout is 8 characters of time, 2 spaces, 3 of report, the tilde, and the
    // frequency ending at index 20. The message starts at index 22, is padded to 18 and is
    // followed by one space: 22 + 18 + 1 = 41. The segment positions in later tests count on this.
    QCOMPARE(row.size(), 41);
    QCOMPARE(h.lastBand(), row);
    QCOMPARE(h.mode.MainWidget->ListWidgetAllMessages->item(0)->text(), row);
    // Long texts are not cut; the info follows.
    h.mode.slotOnNewMessage(QStringLiteral("CQ DX PJ4/K2AAA FN42AB"), 312.4, -21.5, 1.0, QStringLiteral("a2"));
    QCOMPARE(h.lastBand(), QStringLiteral("12:00:14  -22 ~   312 CQ DX PJ4/K2AAA FN42AB a2"));
}

void TestFt8DecodeRows::separators()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.slotOnNewMessage(QStringLiteral("CQ K2AAA FN42"), 1200.0, -5.0, 1.0, QString());
    h.mode.slotOnNewMessage(QStringLiteral("CQ K3BBB FN20"), 1300.0, -5.0, 1.0, QString());
    // One separator naming the band before the slot's first row.
    QCOMPARE(h.bandRows(), 3);
    const QString separator = QStringLiteral("---- 2026.12.17 12:00:14 ---- 20m ---");
    QCOMPARE(h.mode.MainWidget->ListWidgetAllMessages->item(0)->text(), separator);
    QCOMPARE(h.mode.JTWidget->ListWidgetAll->document()->firstBlock().text(), separator);
    QCOMPARE(h.mode.JTWidget->ListWidgetAll->document()->blockCount(), 3);
    // The separator itself is not counted. It is written when the counter is 0, and each decode
    // then adds one, so two decodes give 2.
    QCOMPARE(h.mode.RowsSinceSeparator, 2);
    // A new slot opens with another one; none with the option off.
    h.mode.RowsSinceSeparator = 0;
    h.mode.slotOnNewMessage(QStringLiteral("CQ K4CCC EM10"), 1400.0, -5.0, 1.0, QString());
    QCOMPARE(h.bandRows(), 5);
    h.mode.RowsSinceSeparator = 0;
    h.mode.AddSeparator = false;
    h.mode.slotOnNewMessage(QStringLiteral("CQ K5DDD EM12"), 1500.0, -5.0, 1.0, QString());
    QCOMPARE(h.bandRows(), 6);
    // The counter goes on counting with the option off, so switching separators on in the middle
    // of a slot would not put one there.
    QCOMPARE(h.mode.RowsSinceSeparator, 1);
}

void TestFt8DecodeRows::routing_data()
{
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("qso");
    // Receive frequency 1000 Hz; own call K1ABC.
    QTest::newRow("CQ") << 0 << true << "CQ K2AAA FN42" << 1500.0 << true << false;
    // The capture window is open at its edge: 1024 Hz is 24 Hz away and is taken, while 1025 Hz in
    // the next case is exactly 25 Hz away and is not.
    QTest::newRow("CQ on the rx frequency") << 0 << true << "CQ K2AAA FN42" << 1024.0 << true << true;
    QTest::newRow("25 Hz off") << 0 << true << "CQ K2AAA FN42" << 1025.0 << true << false;
    QTest::newRow("capture off") << 0 << false << "CQ K2AAA FN42" << 1010.0 << true << false;
    // A row addressed to the own call reaches the QSO list even with capture off and 500 Hz away
    // from the receive frequency.
    QTest::newRow("to me") << 0 << false << "K1ABC K2AAA -12" << 1500.0 << true << true;
    // Display mode 1 filters the band list only. The next two cases show that a row kept out of it
    // still reaches the QSO list by its address or its frequency.
    QTest::newRow("only CQ, other") << 1 << true << "K3BBB K2AAA R-12" << 1500.0 << false << false;
    QTest::newRow("only CQ, to me") << 1 << true << "K1ABC K2AAA R-12" << 1500.0 << false << true;
    QTest::newRow("only CQ, rx frequency") << 1 << true << "K3BBB K2AAA R-12" << 990.0 << false << true;
    QTest::newRow("only CQ, CQ") << 1 << true << "CQ K2AAA FN42" << 1500.0 << true << false;
}

void TestFt8DecodeRows::routing()
{
    QFETCH(int, displayMode);
    QFETCH(bool, capture);
    QFETCH(QString, message);
    QFETCH(double, frequency);
    QFETCH(bool, band);
    QFETCH(bool, qso);
    FakeClock clock(kAt120014);
    Host h;
    h.mode.AddSeparator = false;
    h.mode.DisplayMode = displayMode;
    h.mode.CaptureMessagesOnRxFrequency = capture;
    h.mode.slotOnNewMessage(message, frequency, -5.0, 1.0, QString());
    QCOMPARE(h.bandRows(), band ? 1 : 0);
    QCOMPARE(h.qsoRows(), qso ? 1 : 0);
    // The panel and the main widget's list must agree, so each routing decision is checked in both
    // places.
    QCOMPARE(h.mode.JTWidget->ListWidgetAll->document()->isEmpty(), !band);
    QCOMPARE(h.mode.JTWidget->ListWidgetQSO->document()->isEmpty(), !qso);
}

void TestFt8DecodeRows::emptyOwnCall()
{
    FakeClock clock(kAt120014);
    Host h;
    // Takes away the call that Host has set, to get the state before the station is configured.
    h.mode.setParameter(QString(), 1);
    h.mode.AddSeparator = false;
    h.mode.slotOnNewMessage(QStringLiteral("K2AAA K3BBB -12"), 1500.0, -5.0, 1.0, QString());
    // Before the own call is set no row is addressed to this station.
    QCOMPARE(h.qsoRows(), 0);
    const QTextBlock b = h.mode.JTWidget->ListWidgetAll->document()->lastBlock();
    QCOMPARE(b.blockFormat().background().color(), QColor(Qt::white));
    // Setting the call takes effect from the next row on. The same kind of message that was white
    // before is now copied to the QSO list and gets the own-call background.
    h.mode.setParameter(QStringLiteral("K2AAA"), 1);
    h.mode.slotOnNewMessage(QStringLiteral("K2AAA K3BBB -13"), 1500.0, -5.0, 1.0, QString());
    QCOMPARE(h.qsoRows(), 1);
    QCOMPARE(h.mode.JTWidget->ListWidgetAll->document()->lastBlock().blockFormat().background().color(),
             h.mode.ColorMyCall);
}

void TestFt8DecodeRows::callStates_data()
{
    QTest::addColumn<int>("state");
    // The colours are given by name because the real ones are members of the mode, which does not
    // exist yet when the table is filled. callStates() turns the names into colours.
    QTest::addColumn<QString>("colour"); // empty: the segment stays off
    QTest::newRow("worked before") << 0 << "before";
    QTest::newRow("new call") << 1 << "new";
    QTest::newRow("new multiplier") << 2 << "mult";
    QTest::newRow("new multiplier 3") << 3 << "mult";
    QTest::newRow("out of the rules") << 4 << "unknown";
    QTest::newRow("not determined") << -1 << "unknown";
    QTest::newRow("new DXCC") << 101 << "dxcc";
    // A state outside the known set leaves the call uncoloured instead of falling back to one of
    // the other colours.
    QTest::newRow("other") << 7 << "";
}

void TestFt8DecodeRows::callStates()
{
    QFETCH(int, state);
    QFETCH(QString, colour);
    FakeClock clock(kAt120014);
    Host h;
    h.mode.DialFrequency = 14074.0;
    h.states[QStringLiteral("K2AAA")] = state;
    const QMap<QString, QColor> colours {{"before", h.mode.ColorBefore},
                                         {"new", h.mode.ColorNew},
                                         {"mult", h.mode.ColorNewMult},
                                         {"unknown", h.mode.ColorUnknown},
                                         {"dxcc", h.mode.ColorNewDxcc}};
    const QString row = QStringLiteral("12:00:14  -05 ~  1200 K2AAA W9XYZ EN37        ");
    const FT8V2_RowColours r = h.mode.ComputeRowColours(row, 1200.0, h.mode.DisplayFont);
    // Both calls are looked up, left to right, and the grid EN37 is not taken for a call.
    QCOMPARE(h.asked, QStringList({"K2AAA", "W9XYZ"}));
    // The radio frequency in kHz.
    QCOMPARE(h.askedFrequency, 14075.2);
    const FT8V2_RowColours::Segment &s = r.segments[0];
    QCOMPARE(s.segmentOn, colour.isEmpty() ? 0 : 1);
    if (!colour.isEmpty())
        QCOMPARE(s.segmentColour, colours.value(colour));
    // Placed either way.
    QCOMPARE(s.segmentStart, 22);
    QCOMPARE(s.segmentLength, 5);
    const QFontMetrics m(h.mode.DisplayFont);
    // The pixel edges come from the width of the 22 characters before the call plus a 3 pixel
    // margin, so they are right only when measured with the font passed to ComputeRowColours.
    QCOMPARE(s.segmentLeft, m.horizontalAdvance(row.left(22)) + 3);
    QCOMPARE(s.segmentRight, s.segmentLeft + m.horizontalAdvance(QStringLiteral("K2AAA")));
    // Nobody answering: worked before.
    QCOMPARE(r.segments[1].segmentOn, 1);
    QCOMPARE(r.segments[1].segmentColour, h.mode.ColorBefore);
    QCOMPARE(r.segments[1].segmentStart, 28);
    QCOMPARE(r.segments[2].segmentOn, 0);
}

void TestFt8DecodeRows::callCandidates_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("start"); // of segment 1, 0 when none
    // Starts count from the beginning of the row: the message begins at 22 and "CQ " takes 3
    // characters, giving 25. With "CQ DX " it is 22 + 6 = 28.
    QTest::newRow("CQ") << "CQ K2AAA FN42" << QStringList {"K2AAA"} << 25;
    QTest::newRow("CQ DX") << "CQ DX K2AAA FN42" << QStringList {"K2AAA"} << 28;
    QTest::newRow("CQ POTA") << "CQ POTA K2AAA FN42" << QStringList {} << 0;
    // The brackets belong neither to the call that is looked up nor to the coloured segment, so
    // the start is 23, one past the opening bracket at 22.
    QTest::newRow("brackets") << "<PJ4/K2AAA> W9XYZ R-10" << QStringList {"PJ4/K2AAA", "W9XYZ"} << 23;
    // Three characters are too few for a call. The first segment then stays empty; the second call
    // is still looked up but does not move into it.
    QTest::newRow("short call") << "K2A W9XYZ R-10" << QStringList {"W9XYZ"} << 0;
    QTest::newRow("report") << "K2AAA -10" << QStringList {"K2AAA"} << 22;
    QTest::newRow("free text") << "TNX BOB 73 GL" << QStringList {} << 0;
}

void TestFt8DecodeRows::callCandidates()
{
    QFETCH(QString, message);
    QFETCH(QStringList, asked);
    QFETCH(int, start);
    FakeClock clock(kAt120014);
    Host h;
    // Builds the row with the same prefix and padding as the mode does, so that the start
    // positions match real rows.
    const QString row = QStringLiteral("12:00:14  -05 ~  1200 ") + message.leftJustified(18) + QLatin1Char(' ');
    const FT8V2_RowColours r = h.mode.ComputeRowColours(row, 1200.0, h.mode.DisplayFont);
    QCOMPARE(h.asked, asked);
    QCOMPARE(r.segments[0].segmentStart, start);
    QCOMPARE(r.segments[0].segmentOn, start > 0 ? 1 : 0);
    // Separators and empty rows are never coloured.
    QCOMPARE(h.mode.ComputeRowColours(QStringLiteral("---- 2026 K2AAA"), 1, h.mode.DisplayFont).segments[0].segmentOn,
             0);
    QCOMPARE(h.mode.ComputeRowColours(QStringLiteral("  "), 1, h.mode.DisplayFont).fillRow, 0);
}

void TestFt8DecodeRows::panelRuns()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.AddSeparator = false;
    h.states[QStringLiteral("K2AAA")] = 1;
    h.states[QStringLiteral("W9XYZ")] = 101;
    h.mode.slotOnNewMessage(QStringLiteral("K2AAA W9XYZ EN37"), 1500.0, -5.0, 1.0, QString());
    const QTextBlock b = h.mode.JTWidget->ListWidgetAll->document()->lastBlock();
    QCOMPARE(b.text(), QStringLiteral("12:00:14  -05 ~  1500 K2AAA W9XYZ EN37   "));
    QCOMPARE(b.blockFormat().background().color(), QColor(Qt::white));
    // A cursor reports the format of the character before it, so character i has to be read from
    // position i + 1.
    auto backgroundAt = [&b](int i) {
        QTextCursor c(b);
        c.setPosition(b.position() + i + 1); // the format of character i
        return c.charFormat().background().color();
    };
    // The runs must fit the words exactly: K2AAA covers 22 to 26 and W9XYZ 28 to 32. The
    // characters around them are transparent, which lets the row's own background show through.
    QCOMPARE(backgroundAt(21), QColor(Qt::transparent));
    QCOMPARE(backgroundAt(22), h.mode.ColorNew);
    QCOMPARE(backgroundAt(26), h.mode.ColorNew);
    QCOMPARE(backgroundAt(27), QColor(Qt::transparent));
    QCOMPARE(backgroundAt(28), h.mode.ColorNewDxcc);
    QCOMPARE(backgroundAt(32), h.mode.ColorNewDxcc);
    QCOMPARE(backgroundAt(33), QColor(Qt::transparent));
    // The runs joined together must give back the whole row, padding included.
    QCOMPARE(h.mode.JTWidget->ListWidgetAll->LastColoredLine, b.text());
    // A CQ row: one segment, the CQ colour.
    h.mode.slotOnNewMessage(QStringLiteral("CQ K2AAA FN42"), 1500.0, -5.0, 1.0, QString());
    const QTextBlock cq = h.mode.JTWidget->ListWidgetAll->document()->lastBlock();
    QCOMPARE(cq.blockFormat().background().color(), h.mode.ColorCQ);
    QCOMPARE(cq.text(), QStringLiteral("12:00:14  -05 ~  1500 CQ K2AAA FN42      "));
}

void TestFt8DecodeRows::ownTransmission()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.AddSeparator = false;
    h.mode.setTxFrequency(1010.0, true);
    h.mode.AddDecodeRow(QStringLiteral("CQ K1ABC FN42"), 1010.0, QStringLiteral(" Tx"), QString(), true);
    // Not band activity; in the QSO view (the own call, and the rx frequency).
    QCOMPARE(h.bandRows(), 0);
    QCOMPARE(h.qsoRows(), 1);
    QCOMPARE(h.lastQso(), QStringLiteral("12:00:14   Tx ~  1010 CQ K1ABC FN42      "));
    // The transmit colour wins, although the text is a CQ and also holds the own call.
    QCOMPARE(h.mode.JTWidget->ListWidgetQSO->document()->lastBlock().blockFormat().background().color(),
             h.mode.ColorTX);
    // Own transmissions are not checked against the log.
    QVERIFY(h.asked.isEmpty());
}

void TestFt8DecodeRows::singleClick()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.setTxFrequency(1000.0, true);
    h.mode.setRxFrequency(1000.0, true);
    const QString row = QStringLiteral("12:00:14  -05 ~  1500 CQ K2AAA FN42");
    // TuneOnClick has not been switched on yet, so the click must leave both frequencies alone.
    h.mode.slotDecodingClicked(row, QStringLiteral("K2AAA"));
    QCOMPARE(h.mode.m_dTxFrequency, 1000.0);
    QCOMPARE(h.mode.m_dRxFrequency, 1000.0);
    h.mode.TuneOnClick = true;
    // A frequency field that is not a number is ignored; without that check the click could tune
    // to 0.
    h.mode.slotDecodingClicked(QStringLiteral("12:00:14  -05 ~  abc CQ"), QString());
    QCOMPARE(h.mode.m_dRxFrequency, 1000.0);
    // The clicked word is empty here: the frequency is read from the row text, not from the word.
    h.mode.slotDecodingClicked(row, QString());
    QCOMPARE(h.mode.m_dTxFrequency, 1500.0);
    QCOMPARE(h.mode.m_dRxFrequency, 1500.0);
    // The Hound keeps its transmit frequency.
    h.mode.setQSOMode(1, false);
    h.mode.slotDecodingClicked(QStringLiteral("12:00:14  -05 ~   600 CQ K2AAA FN42"), QString());
    QCOMPARE(h.mode.m_dTxFrequency, 1500.0);
    QCOMPARE(h.mode.m_dRxFrequency, 600.0);
}

void TestFt8DecodeRows::doubleClick()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.setTxFrequency(1000.0, true);
    h.mode.setRxFrequency(1000.0, true);
    // With this own call the clicked row is between two other stations. The answer still goes to
    // its sender W9XYZ, the second call.
    h.mode.setParameter(QStringLiteral("K2AAA"), 1);
    const QString row = QStringLiteral("12:00:29  +03 ~  1500 K1ABC W9XYZ EN52     ");
    h.mode.slotDecodingDoubleClicked(row, true);
    QCOMPARE(h.mode.m_dTxFrequency, 1500.0);
    QCOMPARE(h.mode.m_dRxFrequency, 1500.0);
    // Second 29: the even slots.
    QVERIFY(h.mode.Transceiver->SlotTxEnabled[0] && !h.mode.Transceiver->SlotTxEnabled[1]);
    QVERIFY(h.mode.JTWidget->CheckBoxTxEven->isChecked());
    FT8V2_Session *s = h.mode.Session;
    QVERIFY(s->Running);
    QCOMPARE(s->HisCall, QStringLiteral("W9XYZ"));
    // The report to send is the strength at which the clicked row was heard, +03, and the spin box
    // further down shows the same value as 3.
    QCOMPARE(s->ReportSent, QStringLiteral("+03"));
    QCOMPARE(h.mode.HisCall, QStringLiteral("W9XYZ"));
    QCOMPARE(h.mode.HisGrid, QStringLiteral("EN52"));
    QCOMPARE(h.mode.Transceiver->Message, QStringLiteral("W9XYZ K2AAA FN42"));
    QVERIFY(h.mode.Transceiver->TxEnabled.load());
    QCOMPARE(h.mode.JTWidget->EditHisCall->text(), QStringLiteral("W9XYZ"));
    QCOMPARE(h.mode.JTWidget->SpinBoxMyReport->value(), 3);
    QCOMPARE(h.mode.JTWidget->EditMessage[0]->text(), QStringLiteral("W9XYZ K2AAA FN42"));
    QCOMPARE(h.mode.JTWidget->currentEdit, h.mode.JTWidget->EditMessage[0]);
    // The row is copied into the QSO lists once.
    QCOMPARE(h.qsoRows(), 1);
    QCOMPARE(h.lastQso(), row);
    h.mode.slotDecodingDoubleClicked(row, true);
    QCOMPARE(h.qsoRows(), 1);
    // The own message's row answers nothing.
    h.mode.TerminateExchange();
    h.mode.slotDecodingDoubleClicked(QStringLiteral("12:00:44  Tx ~  1500 W9XYZ K2AAA FN42"), true);
    QVERIFY(!s->Running);
}

void TestFt8DecodeRows::doubleClickHound()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.setQSOMode(1, false);
    h.mode.setTxFrequency(800.0, true);
    h.mode.setRxFrequency(1500.0, true);
    // Locked beforehand so that the check below shows the double click releasing it.
    h.mode.m_bTxLocked = true;
    h.mode.slotDecodingDoubleClicked(QStringLiteral("12:00:14  -10 ~   400 CQ K1FOX FN42"), false);
    QCOMPARE(h.mode.m_dRxFrequency, 400.0);
    // Unlike a single click, a double click also moves the Hound's transmit frequency, from 800 to
    // 1400 Hz, and not onto the row's own 400 Hz.
    QCOMPARE(h.mode.m_dTxFrequency, 1400.0);
    QVERIFY(!h.mode.m_bTxLocked);
    // The Hound's answer is the Fox's own start: nothing is accepted here.
    QVERIFY(!h.mode.Session->Running);
}

void TestFt8DecodeRows::doubleClickCQWW()
{
    FakeClock clock(kAt120014);
    Host h;
    h.mode.setParameter(QStringLiteral("W9XYZ"), 1);
    h.mode.setParameter(QStringLiteral("EN37"), 2);
    FT8V2_Session *standard = h.mode.Session;
    QVERIFY(qobject_cast<FT8V2_StandardSession *>(standard));
    h.mode.slotDecodingDoubleClicked(QStringLiteral("12:00:14  -10 ~  1200 CQ WW K1ABC FN42"), true);
    QCOMPARE(h.mode.QSOMode, 2);
    // The switch changes which object Session points to, so it is read from the mode again; the
    // pointer taken before the double click is not used any more. The own call has to carry over
    // into the new session.
    QVERIFY(qobject_cast<FT8V2_CQWWSession *>(h.mode.Session));
    QCOMPARE(h.mode.Session->MyCall, QStringLiteral("W9XYZ"));
    QCOMPARE(h.mode.Session->HisCall, QStringLiteral("K1ABC"));
    QCOMPARE(h.mode.Transceiver->Message, QStringLiteral("K1ABC W9XYZ EN37"));
    // Without the option the standard session answers.
    Host g;
    // This Host keeps the default own call K1ABC, which is why the caller in its row is K2AAA.
    g.mode.CQWWAutoTurn = false;
    g.mode.slotDecodingDoubleClicked(QStringLiteral("12:00:14  -10 ~  1200 CQ WW K2AAA FN42"), true);
    QCOMPARE(g.mode.QSOMode, 0);
}

// Supplies main() with the application object that the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFt8DecodeRows)
#include "tst_ft8decoderows.moc"

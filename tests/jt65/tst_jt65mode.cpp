// The JT65 mode object, its settings profiles and file, the QSO panel and
// its sequencing on a stepped clock, linked directly (jt65_ui).

#include "platform/folders.h"
#include "plugins/fsk/modesettingsstore.h"
#include "plugins/jt65/jt65collector.h"
#include "plugins/jt65/jt65tx.h"
#include "plugins/jt65/jt65txrx.h"
#include "plugins/jt65/jt65widget.h"
#include "tests/common/peertools.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <memory>
#include <thread>

using namespace jt65;

namespace {

// A command target that counts what reaches it and answers 135 with
// `answer`.
class CountingTarget : public kovold::CKovCmdTarget
{
public:
    // Every code is noted in order before the answer is chosen. The fixed 4321 for code 139 lets
    // command55AsksTheNextTarget() recognise a value that came through from here.
    qint64 onCommand(quint64 uCommand, quint64, quint64, quint64) override
    {
        codes << int(uCommand);
        return uCommand == 135 ? answer : uCommand == 139 ? 4321 : 0;
    }
    QList<int> codes;
    qint64 answer = 0;
};

// All times fall on one fixed day, so they can be compared and stepped freely. The milliseconds
// serve the tests with uneven ticks.
QDateTime utc(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 18), QTime(h, m, s, ms), Qt::UTC);
}

} // namespace

// Drives a real mode object and its panel inside a main window, with time under the test's
// control. init() builds both afresh and stops the panel's timer; after that setTime() moves the
// frozen clock and tick() also runs the panel's timer slot. Start and stop signals land in
// m_events stamped with the frozen time, and log entries land in m_log, so a test compares whole
// lists and notices extra signals as well as absent ones.
class TestJt65Mode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // mode object
    void rxFrequencySlotSetsBoth();
    void txFrequencySlotAddsTheOffset();
    void fqChangedForAnotherModeChangesNothing();
    void txLockHoldsCommands55And64();
    void command55AsksTheNextTarget();
    void commandTable_data();
    void commandTable();
    void refreshChangesNoFrequency();
    void controlsAreRemovedOnce();
    void panelDestroyedByTheHostFirst();
    void toolBarGoesWithTheMode();
    void sendStopAndCloseSignals();
    void transmitterSwapsWholeMessages();

    // settings profiles and file
    void baudRateAndRateText();
    void charsetNames_data();
    void charsetNames();
    void afcSetsAllFourProfiles();
    void squelchThreshold();
    void profileFlags_data();
    void profileFlags();
    void settingsFileHasFiftyMembers();
    void settingsFileUnderAGermanLocale();

    // panel
    void txEnableTurnsRedAndEvenOdd();
    void iconsLoad();
    void delegateColours_data();
    void delegateColours();
    void separatorsShareOneRow();
    void decodesAgeOutAfterFifteenMinutes();
    void decodeFiledUnderItsSendingMinute();
    void addressedDecodesMakeSessionLines();
    void clockColonBlinks();
    void followsTheHostResize();

    // sequencing
    void cqPeriodGrid();
    void jitteredTicksStillStart();
    void stopWaitsForTheLastSampleAtMost48();
    void txOffMidTransmission();
    void doubleClickOnCqFillsTheTexts();
    void doubleClickOnCqWithTxDisabledStartsNothing();
    void doubleClickAnswersInTheOtherParity();
    void cqWithReplyFrequency();
    void messageToUsWithReport_data();
    void messageToUsWithReport();
    void autoTextRowZeroNeedsTx();
    void textsNeedCallAndLocator();

private:
    CJTWidget *panel() const { return m_mode->panel(); }
    // A reference into the panel's indicator, valid only as long as the panel lives. panel() turns
    // null once the host has destroyed the panel, so this must not be called after that.
    CJTSession &session() const { return panel()->m_pIndicator->m_session; }
    // Moves the clock without running the timer slot, so nothing that is due at that second
    // happens yet.
    void setTime(const QDateTime &t) { m_mode->setFrozenClock(t); }
    void tick(const QDateTime &t)
    {
        setTime(t);
        panel()->slotTickTimer();
    }
    // Both ends are included: 12:00:28 to 12:00:29 is two ticks. Sequencing depends on the seconds
    // that are ticked, so jumping over a range is not the same as stepping through it.
    void tickRange(const QDateTime &from, const QDateTime &to)
    {
        for (QDateTime t = from; t <= to; t = t.addSecs(1))
            tick(t);
    }
    // The button is a toggle, so a second call switches transmission off again, which
    // txOffMidTransmission() relies on.
    void enableTx() { QTest::mouseClick(panel()->m_pTxEnable, Qt::LeftButton); }
    // Type 1 carries the own call and type 2 the own locator. Neither shows up in m_log, where the
    // double-click tests find only what the click itself sends.
    void setOwn(const QString &call, const QString &grid)
    {
        panel()->slotJTSetLogData(nullptr, call, 1);
        panel()->slotJTSetLogData(nullptr, grid, 2);
    }
    // A decode received at `at` and shown in the table.
    void addDecode(const QDateTime &at, const QString &c1, const QString &c2, const QString &c3,
                   const QString &fq = QStringLiteral("1234"), const QString &db = QStringLiteral("-14"))
    {
        setTime(at);
        panel()->slotOnNewMessage(c1, c2, c3, fq, db);
        // Outside of a tick in seconds 45 to 59 the table is not rebuilt by itself, so it is
        // refreshed here to make the row visible at once.
        panel()->refreshDecodeTable();
    }
    void doubleClickRow(int row);
    QStringList sessionRows() const;
    QStringList autoTexts() const;
    QStringList logData() const { return m_log; }
    QString readSettingsFile() const;

    std::unique_ptr<QMainWindow> m_host;
    // A plain pointer, cleared in cleanup() once the window is gone. A test that deletes the mode
    // itself must set it to null.
    jt65::CJt65TxRx *m_mode = nullptr;
    // Entries look like "start 12:02:00" and give the frozen clock, not the real time at which the
    // signal came.
    QStringList m_events;
    // Entries are the type number, a blank and the data, such as "5 Q2BB".
    QStringList m_log;
};

// The host makes the user data folder at start; the test's fresh home has
// none yet.
void TestJt65Mode::initTestCase()
{
    QVERIFY(QDir().mkpath(userDataDir()));
}

void TestJt65Mode::init()
{
    m_host.reset(new QMainWindow);
    // The panel lives below the central widget, which is what panelDestroyedByTheHostFirst() makes
    // use of.
    m_host->setCentralWidget(new QWidget);
    m_host->resize(1300, 600);
    m_mode = new CJt65TxRx(m_host.get());
    // A running timer would add ticks of its own between those of the test and make starts and
    // stops appear at unplanned seconds.
    m_mode->panel()->m_pTimer->stop(); // the tests tick by hand
    m_events.clear();
    m_log.clear();
    connect(panel(), &CJTWidget::signalJTStartAudioOut, this,
            [this] { m_events << QStringLiteral("start ") + panel()->now().toString(QStringLiteral("hh:mm:ss")); });
    connect(panel(), &CJTWidget::signalJTStopAudioOut, this,
            [this] { m_events << QStringLiteral("stop ") + panel()->now().toString(QStringLiteral("hh:mm:ss")); });
    connect(panel(), &CJTWidget::signalJTSetLogData, this,
            [this](CKovMode *, QString data, qint32 type) { m_log << QStringLiteral("%1 %2").arg(type).arg(data); });
}

// Nothing but the end of the window is relied on to end the mode here. The pointer is then cleared
// so that nothing can follow it between two tests.
void TestJt65Mode::cleanup()
{
    m_host.reset();
    m_mode = nullptr;
}

void TestJt65Mode::doubleClickRow(int row)
{
    // The click needs a position, and the cell has a usable rectangle only after the window is
    // shown and the panel has been given its size.
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QResizeEvent resize(QSize(1300, 600), QSize(400, 300));
    panel()->slotRxResizeEvent(&resize);
    QTableWidget *table = panel()->m_pDecodeTable;
    // A failed check leaves only this helper, not the test that called it; the test is marked as
    // failed but runs on.
    QVERIFY(table->item(row, 3));
    const QPoint at = table->visualItemRect(table->item(row, 3)).center();
    // An item view accepts a double click only on the item that was pressed just before, so a
    // plain click on the same point goes first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Each row becomes "time|rx or tx|text", taken from two user roles and the display text. A
// separator is a received row with empty text, for example "12:01:00|rx|".
QStringList TestJt65Mode::sessionRows() const
{
    QStringList rows;
    const QStandardItemModel *m = panel()->m_pSessionModel;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        // The form of arg() with three texts fills all places in one pass, so a percent sign
        // inside a message cannot be mistaken for a place to fill.
        rows << QStringLiteral("%1|%2|%3")
                    .arg(i.data(Qt::UserRole + 2).toString(), i.data(Qt::UserRole).toBool() ? "rx" : "tx",
                         i.data().toString());
    }
    return rows;
}

// The six rows follow the order of a contact: CQ, call with locator, report, R with report, RRR
// and 73.
QStringList TestJt65Mode::autoTexts() const
{
    QStringList texts;
    for (int r = 0; r < 6; ++r)
        texts << panel()->m_pAutoTextModel->index(r, 0).data().toString();
    return texts;
}

// Gives an empty text when the file cannot be opened. Parsed as JSON that is an empty object, so
// the caller's comparison fails instead of reading something stale.
QString TestJt65Mode::readSettingsFile() const
{
    QFile f(ModeSettingsStore(QStringLiteral("JT65")).filePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void TestJt65Mode::rxFrequencySlotSetsBoth()
{
    m_mode->slotRxFqChanged(1234.5);
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1234.5);
    QCOMPARE(m_mode->rxFrequency(), 1234.5);
    // Command 68 gives whole hertz, cutting 1234.5 to 1234, while command 69 gives tenths and
    // keeps the half as 12345.
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(1234));
    QCOMPARE(m_mode->modeCommand(69, 0, 0, 0), intptr_t(12345));
}

void TestJt65Mode::txFrequencySlotAddsTheOffset()
{
    // Command 63 sets the offset. It enters the value read by command 68, 1500 + 200 = 1700, but
    // not the frequency of the transmitter, which stays at 1500.
    QCOMPARE(m_mode->modeCommand(63, 200, 0, 0), intptr_t(1));
    m_mode->slotTxFqChanged(1500.0);
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1500.0);
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(1700));
}

void TestJt65Mode::fqChangedForAnotherModeChangesNothing()
{
    QMainWindow other;
    other.setCentralWidget(new QWidget);
    // Declared after its window, so it is destroyed first while that window still exists.
    CJt65TxRx second(&other);
    // The slot compares its first argument with its own mode. A call meant for the second mode
    // must leave the starting values, 0 for receive and 1000 for transmit.
    m_mode->slotFqChanged(&second, 900.0, 950.0);
    QCOMPARE(m_mode->rxFrequency(), 0.0);
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1000.0);
    m_mode->slotFqChanged(m_mode, 900.0, 950.0);
    QCOMPARE(m_mode->rxFrequency(), 900.0);
    QCOMPARE(m_mode->transmitter()->txFrequency(), 950.0);
}

void TestJt65Mode::txLockHoldsCommands55And64()
{
    CountingTarget next;
    next.answer = 1;
    m_mode->modeCommand(0, intptr_t(&next), 0, 0);
    QCOMPARE(m_mode->modeCommand(67, 800, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(54, 1, 0, 0), intptr_t(1));
    QVERIFY(m_mode->isTxLocked());
    // While locked, command 64 still answers 1 but changes nothing: the following read gives 800,
    // not 1500. The answer is therefore no proof that the frequency was taken.
    QCOMPARE(m_mode->modeCommand(64, 1500, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(800));
    // With the lock set the answer comes from the mode itself, and the next target is not asked,
    // as its empty list shows.
    QCOMPARE(m_mode->modeCommand(55, 0, 0, 0), intptr_t(1));
    QVERIFY(next.codes.isEmpty());
    QCOMPARE(m_mode->modeCommand(54, 0, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(64, 1500, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(1500));
    // Command 57 sets the receive lock, saved as m_rxFqFixed, and command 58 reads it back.
    QCOMPARE(m_mode->modeCommand(57, 1, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(58, 0, 0, 0), intptr_t(1));
}

void TestJt65Mode::command55AsksTheNextTarget()
{
    // Without a next target the answer is 0; there must be no call through the missing pointer.
    QCOMPARE(m_mode->modeCommand(55, 0, 0, 0), intptr_t(0));
    CountingTarget next;
    m_mode->modeCommand(0, intptr_t(&next), 0, 0);
    QCOMPARE(m_mode->modeCommand(55, 0, 0, 0), intptr_t(0));
    next.answer = 7;
    // Command 55 reduces the target's 7 to a plain 1, while command 135 hands the 7 through
    // unchanged.
    QCOMPARE(m_mode->modeCommand(55, 0, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(135, 0, 0, 0), intptr_t(7));
    QCOMPARE(m_mode->modeCommand(66, 0, 0, 0), intptr_t(4321));
    // The two 55 commands and the 135 account for three of the 135 codes. The fourth belongs to
    // command 66, which asks 135 first and then fetches its value with 139.
    QCOMPARE(next.codes, (QList<int> {135, 135, 135, 135, 139}));
}

// Rows are named after their command code. Codes such as 1000 and -1, far outside the others, must
// give 0 as well.
void TestJt65Mode::commandTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("1000") << 1000 << 0;
    QTest::newRow("93") << 93 << 200;
    QTest::newRow("62") << 62 << 11025;
    QTest::newRow("10") << 10 << 10000;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("87") << 87 << 1;
    QTest::newRow("7") << 7 << 1;
    QTest::newRow("89") << 89 << 1;
    QTest::newRow("151") << 151 << 1;
    QTest::newRow("150") << 150 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void TestJt65Mode::commandTable()
{
    QFETCH(int, type);
    QFETCH(int, result);
    QCOMPARE(m_mode->modeCommand(type, 0, 0, 0), intptr_t(result));
}

void TestJt65Mode::refreshChangesNoFrequency()
{
    m_mode->slotRxFqChanged(1270.0);
    // Repeated a hundred times so that even a tiny feedback from the controls, such as a rounded
    // value written back or an offset added again, would add up and show.
    for (int i = 0; i < 100; ++i)
        m_mode->refreshControls();
    QCOMPARE(m_mode->rxFrequency(), 1270.0);
    QCOMPARE(m_mode->txFrequency(), 1270.0);
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1270.0);
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(1270));
}

void TestJt65Mode::controlsAreRemovedOnce()
{
    QToolBar *bar = panel()->m_pToolBar;
    QCOMPARE(m_mode->rxControlWidget(), static_cast<QWidget *>(bar));
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(m_host->statusBar()));
    // Installing a second time changes nothing: the bar stays the same object below the status
    // bar.
    m_mode->installControls(m_host.get(), true);
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(m_host->statusBar()));
    QPointer<QToolBar> guard(bar);
    m_mode->removeControls(m_host.get(), true);
    // The bar has to be gone as soon as removeControls() returns. A deferred deletion would leave
    // the pointer set, since no event loop runs in between.
    QVERIFY(guard.isNull());
    QVERIFY(!m_mode->rxControlWidget());
    m_mode->removeControls(m_host.get(), false);
    // Once removed the controls stay removed; a later install must not build a second tool bar.
    m_mode->installControls(m_host.get(), false);
    QVERIFY(m_host->statusBar()->findChildren<QToolBar *>().isEmpty());
}

void TestJt65Mode::panelDestroyedByTheHostFirst()
{
    QPointer<CJTWidget> p(panel());
    // takeCentralWidget() hands ownership to the caller, so the delete is needed, and it takes the
    // panel along. The mode has to notice this and report a null panel.
    delete m_host->takeCentralWidget();
    QVERIFY(p.isNull());
    QVERIFY(!m_mode->panel());
    delete m_mode; // must not delete the panel again
    m_mode = nullptr;
}

void TestJt65Mode::toolBarGoesWithTheMode()
{
    QPointer<QToolBar> bar(panel()->m_pToolBar);
    // Here the order is reversed, mode first and window later. The bar belongs to the window's
    // status bar by then, so the mode must remove it itself.
    delete m_mode;
    m_mode = nullptr;
    QVERIFY(bar.isNull());
    QVERIFY(m_host->statusBar()->findChildren<QToolBar *>().isEmpty());
    // The host's status bar destroyed first: the mode forgets the tool bar.
    m_mode = new CJt65TxRx(m_host.get());
    delete m_host->statusBar();
    // Searches below the window instead of asking statusBar(), which would create a new status bar
    // when there is none.
    QVERIFY(!m_host->findChild<QToolBar *>());
    m_mode->removeControls(m_host.get(), false);
    m_mode->installControls(m_host.get(), false);
    QVERIFY(!m_mode->rxControlWidget());
}

void TestJt65Mode::sendStopAndCloseSignals()
{
    QStringList seen;
    connect(m_mode, &CJt65TxRx::startAudioOut, this, [&seen] { seen << QStringLiteral("start"); });
    connect(m_mode, &CJt65TxRx::stopAudioOut, this, [&seen] { seen << QStringLiteral("stop"); });
    connect(m_mode, &CJt65TxRx::close, this, [&seen] { seen << QStringLiteral("close"); });
    connect(m_mode, &CJt65TxRx::signalShowTxWnd, this, [&seen] { seen << QStringLiteral("show"); });
    m_mode->slotSendStop(true);
    m_mode->slotSendStop(false);
    m_mode->slotBtClose();
    m_mode->slotShowTxWnd();
    QCOMPARE(seen, (QStringList {"start", "stop", "close", "show"}));
    // The sender is compared here too: with the test object as sender the lock stays off, with the
    // mode it is set.
    m_mode->slotRxFqFixed(this, true);
    QVERIFY(!m_mode->isRxLocked());
    m_mode->slotRxFqFixed(m_mode, true);
    QVERIFY(m_mode->isRxLocked());
    m_mode->slotTxFqFixed(m_mode, true);
    QVERIFY(m_mode->isTxLocked());
}

// While the audio thread reads, a new message replaces the waveform whole:
// every block read is a block of one of the two waveforms, from the start
// of its buffer, never a part still being built.
void TestJt65Mode::transmitterSwapsWholeMessages()
{
    // Both waveforms are made beforehand by a separate transmitter. The same text has to give the
    // same samples again, or the blocks read later could not be compared with them.
    CJT65Tx reference;
    reference.slotGenOutputBuffer(QStringLiteral("CQ Q1AA FN42"));
    const std::vector<short> a = reference.samples();
    reference.slotGenOutputBuffer(QStringLiteral("Q2BB Q1AA FN42"));
    const std::vector<short> b = reference.samples();
    QCOMPARE(int(a.size()), int(CJT65Tx::BufferSamples));

    CJT65Tx tx;
    tx.slotGenOutputBuffer(QStringLiteral("CQ Q1AA FN42"));
    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0}, torn {0};
    std::thread reader([&] {
        std::vector<short> buf(4096);
        while (!stop) {
            bool finished = false;
            const int n = tx.readSamples(buf.data(), 4096, &finished);
            // Nothing to read at the moment, either before a swap is ready or after the end; the
            // loop simply tries again and does not count a block.
            if (n == 0)
                continue;
            ++blocks;
            bool whole = false;
            // Comparing at multiples of 4096 is enough because each read asks for 4096 samples and
            // a new waveform is read from its start. A shorter last block is compared over its n
            // samples only.
            for (const std::vector<short> *w : {&a, &b})
                for (size_t at = 0; !whole && at + size_t(n) <= w->size(); at += 4096)
                    whole = std::equal(buf.begin(), buf.begin() + n, w->begin() + long(at));
            if (!whole)
                ++torn;
        }
    });
    // Six swaps in turn, from the second message back to the first, while the reader keeps pulling
    // blocks.
    for (int i = 0; i < 6; ++i)
        tx.slotGenOutputBuffer(i % 2 ? QStringLiteral("CQ Q1AA FN42") : QStringLiteral("Q2BB Q1AA FN42"));
    QTRY_VERIFY_WITH_TIMEOUT(!tx.hasSamples() || blocks > 200, 10000);
    // The flag must be set before join(), as the reader leaves its loop only when it sees it.
    stop = true;
    reader.join();
    // Without this check the test would also pass if the reader had never received a block, with
    // nothing compared.
    QVERIFY(blocks > 0);
    QCOMPARE(int(torn), 0);
}

void TestJt65Mode::baudRateAndRateText()
{
    // The rate is given in hundredths of a baud: 4545 means 45.45. The display text cuts it to 45,
    // while the file keeps the full value as a string.
    QCOMPARE(m_mode->modeCommand(90, 4545, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(91, 0, 0, 0), intptr_t(4545));
    // The command returns the address of a text as a number. QByteArray makes its own copy at
    // once, so the comparison does not depend on how long that text stays valid.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m_mode->modeCommand(132, 0, 0, 0))),
             QByteArray("45 bd, 200 Hz"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(m_mode->modeCommand(133, 0, 0, 0))),
             QByteArray("45 bd, 200 Hz"));
    QCOMPARE(m_mode->modeCommand(5, 0, 0, 0), intptr_t(1));
    const QJsonObject data =
        QJsonDocument::fromJson(readSettingsFile().toUtf8()).object().value(QStringLiteral("ModeData")).toObject();
    QCOMPARE(data.value(QStringLiteral("m_fBaudRate0")).toString(), QStringLiteral("45.45"));
}

void TestJt65Mode::charsetNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("r149");
    QTest::addColumn<int>("r145");
    QTest::newRow("ASC7") << QByteArray("ASC7") << 7 << 1;
    QTest::newRow("ASC8") << QByteArray("ASC8") << 8 << 1;
    QTest::newRow("UNI") << QByteArray("UNI") << 0 << 1;
    QTest::newRow("ENG") << QByteArray("ENG") << 0 << 0;
    // Names are matched with their case: the lower-case form is not in the list and leaves the
    // starting values.
    QTest::newRow("asc7") << QByteArray("asc7") << 0 << 0;
    QTest::newRow("empty") << QByteArray("") << 0 << 0;
}

void TestJt65Mode::charsetNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, r149);
    QFETCH(int, r145);
    // Commands 122 and 155 must behave alike. Both answer 1 even for a name that is not in the
    // list, so only the reads through 149 and 145 tell whether it was taken.
    for (int type : {122, 155}) {
        QCOMPARE(m_mode->modeCommand(type, intptr_t(name.constData()), 0, 0), intptr_t(1));
        QCOMPARE(m_mode->modeCommand(149, 0, 0, 0), intptr_t(r149));
        QCOMPARE(m_mode->modeCommand(145, 0, 0, 0), intptr_t(r145));
        // A name that is not in the list leaves the set as it is.
        m_mode->modeCommand(type, intptr_t("asc7"), 0, 0);
        QCOMPARE(m_mode->modeCommand(149, 0, 0, 0), intptr_t(r149));
        // Puts the set back to ENG so that the second command starts from the same state as the
        // first.
        m_mode->modeCommand(type, intptr_t("ENG"), 0, 0);
    }
}

void TestJt65Mode::afcSetsAllFourProfiles()
{
    m_mode->onAFC(true);
    QCOMPARE(m_mode->modeCommand(52, 0, 0, 0), intptr_t(1));
    // Command 52 shows a single value, so the four profiles are looked at one by one, first in
    // memory and then in the saved file.
    for (int k = 0; k < 4; ++k)
        QVERIFY(m_mode->profile(k).m_bUseAfc);
    m_mode->modeCommand(5, 0, 0, 0);
    const QJsonObject data =
        QJsonDocument::fromJson(readSettingsFile().toUtf8()).object().value(QStringLiteral("ModeData")).toObject();
    for (int k = 0; k < 4; ++k)
        QCOMPARE(data.value(QStringLiteral("m_bUseAfc%1").arg(k)).toBool(), true);
    // A call from another sender is ignored and the value stays 1; only the mode's own call
    // switches it off.
    m_mode->slotOnAFC(this, false);
    QCOMPARE(m_mode->modeCommand(52, 0, 0, 0), intptr_t(1));
    m_mode->slotOnAFC(m_mode, false);
    QCOMPARE(m_mode->modeCommand(52, 0, 0, 0), intptr_t(0));
}

void TestJt65Mode::squelchThreshold()
{
    QCOMPARE(m_mode->modeCommand(80, 20, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(81, 0, 0, 0), intptr_t(20));
    m_mode->modeCommand(5, 0, 0, 0);
    const QJsonObject data =
        QJsonDocument::fromJson(readSettingsFile().toUtf8()).object().value(QStringLiteral("ModeData")).toObject();
    // The threshold is stored in the active profile, whose number ends the member's name.
    QCOMPARE(data.value(QStringLiteral("m_iSqThresh%1").arg(m_mode->activeSet())).toInt(), 20);
}

void TestJt65Mode::profileFlags_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("get");
    QTest::addColumn<QString>("key");
    // The member names end in 0, so these rows assume that profile 0 is the active one in a new
    // mode.
    QTest::newRow("snap") << 47 << 48 << QStringLiteral("m_bUseSnap0");
    QTest::newRow("afc") << 51 << 52 << QStringLiteral("m_bUseAfc0");
    QTest::newRow("invert") << 60 << 61 << QStringLiteral("m_bUseInv0");
    QTest::newRow("squelch") << 77 << 78 << QStringLiteral("m_bUseSquelch0");
}

void TestJt65Mode::profileFlags()
{
    QFETCH(int, set);
    QFETCH(int, get);
    QFETCH(QString, key);
    QCOMPARE(m_mode->modeCommand(get, 0, 0, 0), intptr_t(0));
    // Any value other than zero counts as on: 5 is stored as a flag and read back as 1.
    QCOMPARE(m_mode->modeCommand(set, 5, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(get, 0, 0, 0), intptr_t(1));
    QVERIFY(m_mode->settingsData().value(key).toBool());
    QCOMPARE(m_mode->modeCommand(set, 0, 0, 0), intptr_t(1));
    QCOMPARE(m_mode->modeCommand(get, 0, 0, 0), intptr_t(0));
}

void TestJt65Mode::settingsFileHasFiftyMembers()
{
    m_mode->slotRxFqChanged(1270.0);
    m_mode->modeCommand(57, 1, 0, 0);
    QCOMPARE(m_mode->modeCommand(5, 0, 0, 0), intptr_t(1));
    const QJsonObject root = QJsonDocument::fromJson(readSettingsFile().toUtf8()).object();
    QCOMPARE(root.value(QStringLiteral("ModeName")).toString(), QStringLiteral("JT65"));
    const QJsonObject data = root.value(QStringLiteral("ModeData")).toObject();
    // Four profiles with eleven members each make 44. Name, both frequencies, both locks and the
    // number of the active profile add six, which gives 50. A new member in a profile raises the
    // total by four.
    QCOMPARE(data.size(), 50);
    QCOMPARE(data.value(QStringLiteral("Name")).toString(), QStringLiteral("JT65"));
    for (int k = 0; k < 4; ++k) {
        // The default of -1 separates a member that is absent from one that is really 0.
        QCOMPARE(data.value(QStringLiteral("CharEncoding%1").arg(k)).toInt(-1), 0);
        for (const char *key : {"m_bUseInv", "m_bUseAfc", "m_bUseSnap", "m_bUseUos", "m_bUseSquelch", "m_iSqThresh",
                                "m_fShift", "m_fBaudRate", "m_iReceiverType", "m_iCharset"})
            QVERIFY2(data.contains(QLatin1String(key) + QString::number(k)), key);
    }
    QCOMPARE(data.value(QStringLiteral("m_fRxFreq")).toDouble(), 1270.0);
    QCOMPARE(data.value(QStringLiteral("m_rxFqFixed")).toBool(), true);
    QCOMPARE(data.value(QStringLiteral("m_txFqFixed")).toBool(), false);
    QVERIFY(data.contains(QStringLiteral("m_fTxFreq")));
    QVERIFY(data.contains(QStringLiteral("m_iActiveSet")));
}

// The file is written with a decimal point, and the process's numeric
// locale stays what the host set.
void TestJt65Mode::settingsFileUnderAGermanLocale()
{
    if (!peer::available(QStringLiteral("localedef")))
        QSKIP("localedef (Debian package libc-bin) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    peer::run(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                            QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("de_DE.UTF-8"))});
    // The C library looks for locales in this folder, so the variable must be set before
    // setlocale() is asked for the new one.
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    // Copied at once, because the text that setlocale() returns may be overwritten by the next
    // call.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        qunsetenv("LOCPATH");
        QSKIP("the de_DE locale could not be built");
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 45.45);
    QCOMPARE(QByteArray(probe), QByteArray("45,45")); // the locale is in force
    m_mode->modeCommand(90, 4545, 0, 0);
    m_mode->modeCommand(92, 170, 0, 0);
    QCOMPARE(m_mode->modeCommand(5, 0, 0, 0), intptr_t(1));
    // The locale is read before it is put back, to see that saving did not change it, and it is
    // put back before the file is checked.
    const QByteArray now = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, before.constData());
    qunsetenv("LOCPATH");
    QCOMPARE(now, QByteArray("de_DE.UTF-8"));
    const QString text = readSettingsFile();
    // Formatting that follows the locale would have written 45,45 here, which a later read could
    // not take as a number.
    QVERIFY2(text.contains(QLatin1String("\"m_fBaudRate0\": \"45.45\"")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("\"m_fShift0\": 170")), qPrintable(text));
}

void TestJt65Mode::txEnableTurnsRedAndEvenOdd()
{
    // QIcon has no comparison of its own. Copies of one icon share a cache key, so equal keys show
    // which of the panel's icons the button carries.
    QCOMPARE(panel()->m_pTxEnable->icon().cacheKey(), panel()->m_iconGrey.cacheKey());
    enableTx();
    QVERIFY(panel()->m_pIndicator->m_bTxEnabled);
    QCOMPARE(panel()->m_pTxEnable->icon().cacheKey(), panel()->m_iconRed.cacheKey());
    enableTx();
    QCOMPARE(panel()->m_pTxEnable->icon().cacheKey(), panel()->m_iconGrey.cacheKey());
    QCOMPARE(panel()->m_pEvenOdd->text(), QStringLiteral("Tx even"));
    QTest::mouseClick(panel()->m_pEvenOdd, Qt::LeftButton);
    QCOMPARE(panel()->m_pEvenOdd->text(), QStringLiteral("Tx Odd"));
    QVERIFY(!panel()->m_pIndicator->m_bTxEven);
    QTest::mouseClick(panel()->m_pEvenOdd, Qt::LeftButton);
    QCOMPARE(panel()->m_pEvenOdd->text(), QStringLiteral("Tx even"));
    // The tool bar: the two switches, the clock, the second bar.
    QToolBar *bar = panel()->m_pToolBar;
    QCOMPARE(bar->actions().size(), 4);
    QCOMPARE(bar->widgetForAction(bar->actions().at(2)), static_cast<QWidget *>(panel()->m_pClock));
}

void TestJt65Mode::iconsLoad()
{
    for (const QIcon *icon : {&panel()->m_iconRed, &panel()->m_iconGreen, &panel()->m_iconGrey}) {
        QVERIFY(!icon->isNull());
        // An icon made from a file name is not null even when the picture cannot be read, so a
        // pixmap is requested as well.
        QVERIFY(!icon->pixmap(16, 16).isNull());
    }
}

void TestJt65Mode::delegateColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("myCall");
    QTest::addColumn<QColor>("colour");
    const QColor yellow(230, 230, 0), green(102, 255, 153), plain(Qt::black);
    QTest::newRow("cq") << QStringLiteral("CQ Q2BB EN61") << QStringLiteral("Q1AA") << yellow;
    // The CQ colour goes before the own-call colour, even when the CQ carries our call.
    QTest::newRow("cq naming us") << QStringLiteral("CQ Q1AA FN42") << QStringLiteral("Q1AA") << yellow;
    QTest::newRow("to us") << QStringLiteral("Q1AA Q2BB EN61") << QStringLiteral("Q1AA") << green;
    QTest::newRow("from us") << QStringLiteral("Q2BB Q1AA -11") << QStringLiteral("Q1AA") << green;
    // The own call must match a whole word: Q1AA is not found in Q1AAB. An empty own call matches
    // nothing, so those rows keep the default colour.
    QTest::newRow("longer call") << QStringLiteral("Q1AAB Q2BB EN61") << QStringLiteral("Q1AA") << plain;
    QTest::newRow("other") << QStringLiteral("Q3CC Q2BB RRR") << QStringLiteral("Q1AA") << plain;
    QTest::newRow("empty own call") << QStringLiteral("Q3CC Q2BB RRR") << QString() << plain;
    QTest::newRow("time cell") << QStringLiteral("12:00:00") << QString() << plain;
}

void TestJt65Mode::delegateColours()
{
    QFETCH(QString, text);
    QFETCH(QString, myCall);
    QFETCH(QColor, colour);
    QCOMPARE(CListDelegate::textColor(text, myCall, Qt::black), colour);
}

void TestJt65Mode::separatorsShareOneRow()
{
    // A new panel already shows one separator, so the counts below start from one row and not from
    // zero.
    QCOMPARE(sessionRows().size(), 1); // the first separator
    setTime(utc(12, 0, 0));
    panel()->addSessionLine(QString(), true);
    setTime(utc(12, 0, 45));
    // A separator that follows a separator only moves the time of the last row, here from 12:00:00
    // to 12:00:45. This keeps idle minutes from filling the list.
    panel()->addSessionLine(QString(), true);
    QCOMPARE(sessionRows(), QStringList {QStringLiteral("12:00:45|rx|")});
    setTime(utc(12, 1, 0));
    panel()->addSessionLine(QStringLiteral("Q2BB Q1AA FN42"), false);
    panel()->addSessionLine(QString(), true);
    // The message took over the row of the waiting separator, which is why 12:00:45 is gone. Only
    // the separator after it needed a new row.
    QCOMPARE(sessionRows(), (QStringList {"12:01:00|tx|Q2BB Q1AA FN42", "12:01:00|rx|"}));
}

void TestJt65Mode::decodesAgeOutAfterFifteenMinutes()
{
    addDecode(utc(12, 0, 51), QStringLiteral("CQ"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    // Age counts from the minute the decode is filed under, 12:00:00, and not from its arrival at
    // 12:00:51. Exactly fifteen minutes is still shown; one second more removes it from the table
    // and from the stored list.
    setTime(utc(12, 15, 0));
    panel()->refreshDecodeTable();
    QCOMPARE(panel()->m_pDecodeTable->rowCount(), 1);
    QCOMPARE(panel()->m_pDecodeTable->item(0, 0)->text(), QStringLiteral("12:00:00"));
    setTime(utc(12, 15, 1));
    panel()->refreshDecodeTable();
    QCOMPARE(panel()->m_pDecodeTable->rowCount(), 0);
    QVERIFY(panel()->m_decodes.isEmpty());
}

void TestJt65Mode::decodeFiledUnderItsSendingMinute()
{
    // The blanks around the fields are removed before the text is put together, and 12:01:51.3 is
    // filed under 12:01:00, the minute in which it was sent.
    addDecode(utc(12, 1, 51, 300), QStringLiteral(" CQ "), QStringLiteral("Q2BB "), QStringLiteral(" EN61"),
              QStringLiteral(" 1270 "), QStringLiteral(" -12"));
    QTableWidget *t = panel()->m_pDecodeTable;
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("12:01:00"));
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("1270"));
    QCOMPARE(t->item(0, 2)->text(), QStringLiteral("-12"));
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("CQ Q2BB EN61"));
    // The table is rebuilt at the tick of seconds 45..59 once the count changed.
    setTime(utc(12, 2, 51));
    panel()->slotOnNewMessage(QStringLiteral("Q3CC"), QStringLiteral("Q2BB"), QStringLiteral("RRR"),
                              QStringLiteral("900"), QStringLiteral("-20"));
    tick(utc(12, 2, 52));
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("12:02:00"));
}

void TestJt65Mode::addressedDecodesMakeSessionLines()
{
    // No own call: nothing is addressed to us.
    addDecode(utc(12, 0, 51), QStringLiteral("Q1AA"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    // The single row is still the first separator.
    QCOMPARE(sessionRows().size(), 1);
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    addDecode(utc(12, 1, 51), QStringLiteral("Q1AAB"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    QCOMPARE(sessionRows().size(), 1);
    addDecode(utc(12, 2, 51), QStringLiteral("Q1AA"), QStringLiteral("Q2BB"), QStringLiteral("-15"));
    // The session line carries the time of arrival, 12:02:51, unlike the decode table, which shows
    // the start of the minute.
    QCOMPARE(sessionRows().last(), QStringLiteral("12:02:51|rx|Q1AA Q2BB -15"));
}

void TestJt65Mode::clockColonBlinks()
{
    // Even seconds show a blank in place of the first colon and odd seconds show the colon, so a
    // tick each second makes it blink.
    QCOMPARE(CJTWidget::clockText(utc(12, 34, 56)), QStringLiteral("12 34:56"));
    QCOMPARE(CJTWidget::clockText(utc(12, 34, 57)), QStringLiteral("12:34:57"));
    tick(utc(12, 34, 57));
    QCOMPARE(panel()->m_pPeriodBar->value(), 57);
}

void TestJt65Mode::followsTheHostResize()
{
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // A fixed height makes the sums exact: 600 - 20 - 8 = 572 with the status bar and 600 - 8 =
    // 592 once it is hidden.
    m_host->statusBar()->setFixedHeight(20);
    QResizeEvent big(QSize(1300, 600), QSize(400, 300));
    panel()->slotRxResizeEvent(&big);
    QCOMPARE(panel()->size(), QSize(1000, 572));
    m_host->statusBar()->hide();
    panel()->slotRxResizeEvent(&big);
    QCOMPARE(panel()->size(), QSize(1000, 592));
    QResizeEvent narrow(QSize(1000, 600), QSize(1300, 600));
    panel()->slotRxResizeEvent(&narrow);
    // The width is the host's divided by 1.3 and cut to whole pixels: 1300 gives 1000 and 1000
    // gives 769.
    QCOMPARE(panel()->width(), 769);
}

void TestJt65Mode::cqPeriodGrid()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tickRange(utc(12, 0, 28), utc(12, 0, 29));
    setTime(utc(12, 0, 30));
    QCOMPARE(autoTexts().first(), QStringLiteral("CQ Q1AA FN42"));
    // Called by name, so the test also depends on the handler being a slot under exactly this
    // name. If the call did not get through, the state check that follows would fail.
    QMetaObject::invokeMethod(panel(), "slotItemAutoTextClicked",
                              Q_ARG(QModelIndex, panel()->m_pAutoTextModel->index(0, 0)));
    QCOMPARE(session().currentState(), int(STATE_CQ));
    // The CQ was chosen at 12:00:30, inside an even minute that has already begun. Minute 12:01 is
    // odd, so the first start can come at 12:02:00, and 12:01 leaves only its separator.
    tickRange(utc(12, 0, 30), utc(12, 1, 59));
    QCOMPARE(sessionRows().last(), QStringLiteral("12:01:00|rx|"));
    QVERIFY(m_events.isEmpty());
    tick(utc(12, 2, 0));
    QCOMPARE(m_events, QStringList {QStringLiteral("start 12:02:00")});
    QCOMPARE(sessionRows().last(), QStringLiteral("12:02:00|tx|CQ Q1AA FN42"));
    QCOMPARE(session().currentPhase(), int(PHASE_STATE_SENDING));
    QVERIFY(panel()->m_pPeriodBar->styleSheet().contains(QLatin1String("rgb(128, 32, 0)")));
    // The host pulls the waveform while the minute runs.
    tickRange(utc(12, 2, 1), utc(12, 2, 46));
    QCOMPARE(m_events.size(), 1); // the transmitter has samples left
    short buf[4096];
    // Empties the transmitter as the audio output would, until no samples are left. The next tick
    // then stops at second 47, before the limit of 48.
    while (m_mode->fillSoundBuffer(buf, 4096)) {}
    tick(utc(12, 2, 47));
    QCOMPARE(m_events.last(), QStringLiteral("stop 12:02:47"));
    QCOMPARE(sessionRows().last(), QStringLiteral("12:02:47|rx|"));
    tickRange(utc(12, 2, 48), utc(12, 3, 0));
    QCOMPARE(sessionRows().last(), QStringLiteral("12:03:00|rx|"));
    const int rows = sessionRows().size();
    tickRange(utc(12, 3, 1), utc(12, 4, 5));
    // The two events are the start and the stop of 12:02. The separators of the quiet minutes
    // share one row, so the number of rows does not grow either.
    QCOMPARE(m_events.size(), 2); // nothing at 12:04: the CQ went out once
    QCOMPARE(sessionRows().size(), rows);
    // The colour marks the minute in which we may send: it is back at 12:04 although nothing goes
    // out.
    QVERIFY(panel()->m_pPeriodBar->styleSheet().contains(QLatin1String("rgb(128, 32, 0)")));
}

void TestJt65Mode::jitteredTicksStillStart()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 0, 58, 600));
    panel()->slotTx1Clicked();
    // This first tick of 12:01 must not start anything, as the minute is odd. The start has to
    // hang on the change of minute, since a check for second 0 would miss 12:02:01.1 altogether.
    tick(utc(12, 1, 0, 100));
    tick(utc(12, 1, 59, 600));
    tick(utc(12, 2, 1, 100)); // the tick of second 0 never came
    QCOMPARE(m_events, QStringList {QStringLiteral("start 12:02:01")});
    // A further tick in the same minute must not start a second time.
    tick(utc(12, 2, 2, 100));
    QCOMPARE(m_events.size(), 1);
}

void TestJt65Mode::stopWaitsForTheLastSampleAtMost48()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 1, 30));
    panel()->slotTx1Clicked();
    // Up to second 47 the transmitter still has samples, so the panel keeps waiting and the start
    // is the only event.
    tickRange(utc(12, 1, 31), utc(12, 2, 47));
    QCOMPARE(m_events, QStringList {QStringLiteral("start 12:02:00")});
    tick(utc(12, 2, 48)); // nobody read the waveform: stop anyway
    QCOMPARE(m_events.last(), QStringLiteral("stop 12:02:48"));
}

void TestJt65Mode::txOffMidTransmission()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 1, 30));
    panel()->slotTx1Clicked();
    tickRange(utc(12, 1, 31), utc(12, 2, 10));
    QVERIFY(panel()->audioActive());
    enableTx(); // off
    // The session is idle at once, but the stop signal waits for the next tick. Until then the
    // list holds the start only.
    QCOMPARE(session().currentState(), int(STATE_IDLE));
    QCOMPARE(m_events.size(), 1);
    tick(utc(12, 2, 11));
    QCOMPARE(m_events.last(), QStringLiteral("stop 12:02:11"));
    QVERIFY(!panel()->audioActive());
    // Runs past 12:04:00, the next even minute, to show that the cancelled CQ does not come back.
    tickRange(utc(12, 2, 12), utc(12, 4, 2));
    QCOMPARE(m_events.size(), 2);
    QCOMPARE(autoTexts().first(), QStringLiteral("CQ Q1AA FN42")); // the CQ text survives the reset
}

void TestJt65Mode::doubleClickOnCqFillsTheTexts()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 0, 50));
    addDecode(utc(12, 0, 51), QStringLiteral("CQ"), QStringLiteral("Q2BB"), QStringLiteral("EN61"),
              QStringLiteral("1270"), QStringLiteral("-14"));
    doubleClickRow(0);
    // Type 5 is the other call, 6 its locator and 4 the strength of the decode. The texts offer
    // -11 for a decode at -14, three higher.
    QCOMPARE(logData(), (QStringList {"5 Q2BB", "6 EN61", "4 -14"}));
    QCOMPARE(autoTexts(), (QStringList {"CQ Q1AA FN42", "Q2BB Q1AA FN42", "Q2BB Q1AA -11", "Q2BB Q1AA R-11",
                                        "Q2BB Q1AA RRR", "Q2BB Q1AA 73"}));
    QCOMPARE(session().currentState(), int(STATE_CALL));
    // The transmitter moves to the frequency of the decode, so the answer goes out where the CQ
    // was heard.
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1270.0);
    QCOMPARE(m_mode->modeCommand(68, 0, 0, 0), intptr_t(1270));
    // Row 1 is the call with our locator. If nothing were selected, value(0) would give an invalid
    // index with row -1 and a failed comparison instead of a crash.
    QCOMPARE(panel()->m_pAutoTextView->selectionModel()->selectedRows().value(0).row(), 1);
}

void TestJt65Mode::doubleClickOnCqWithTxDisabledStartsNothing()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    tick(utc(12, 0, 50));
    addDecode(utc(12, 0, 51), QStringLiteral("CQ"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    doubleClickRow(0);
    QCOMPARE(logData(), (QStringList {"5 Q2BB", "6 EN61", "4 -14"}));
    QCOMPARE(session().currentState(), int(STATE_IDLE));
    // With Tx off the log entries and the frequency still follow the click; only the state stays
    // idle, and no start comes in the even minute 12:02.
    QCOMPARE(m_mode->transmitter()->txFrequency(), 1234.0);
    tickRange(utc(12, 0, 52), utc(12, 2, 5));
    QVERIFY(m_events.isEmpty());
}

// A CQ sent in an even minute is answered in the odd one, and the other way
// round, whatever the period switch said before.
void TestJt65Mode::doubleClickAnswersInTheOtherParity()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 1, 50));
    addDecode(utc(12, 1, 51), QStringLiteral("CQ"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    // Even is already the starting value, so this half shows only that the click keeps it. The
    // second half below shows the change.
    QVERIFY(panel()->m_pIndicator->m_bTxEven);
    doubleClickRow(0);
    QVERIFY(panel()->m_pIndicator->m_bTxEven); // sent in 12:01 (odd): we send even
    QCOMPARE(panel()->m_pEvenOdd->text(), QStringLiteral("Tx even"));
    tickRange(utc(12, 1, 52), utc(12, 2, 0));
    QCOMPARE(m_events, QStringList {QStringLiteral("start 12:02:00")});
    QCOMPARE(sessionRows().last(), QStringLiteral("12:02:00|tx|Q2BB Q1AA FN42"));

    // Ticks past second 48, so the first transmission has been stopped before the next double
    // click.
    tickRange(utc(12, 2, 1), utc(12, 2, 50));
    addDecode(utc(12, 2, 51), QStringLiteral("CQ"), QStringLiteral("Q3CC"), QStringLiteral("JO22"));
    // The second decode is row 1, as the newest goes to the end of the table.
    doubleClickRow(1);
    QVERIFY(!panel()->m_pIndicator->m_bTxEven); // sent in 12:02 (even): we send odd
    QCOMPARE(panel()->m_pEvenOdd->text(), QStringLiteral("Tx Odd"));
    tickRange(utc(12, 2, 52), utc(12, 3, 0));
    QCOMPARE(m_events.last(), QStringLiteral("start 12:03:00"));
    QCOMPARE(sessionRows().last(), QStringLiteral("12:03:00|tx|Q3CC Q1AA FN42"));
}

void TestJt65Mode::cqWithReplyFrequency()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    tick(utc(12, 0, 50));
    addDecode(utc(12, 0, 51), QStringLiteral("CQ 123"), QStringLiteral("Q2BB"), QStringLiteral("EN61"));
    doubleClickRow(0);
    // The number after CQ is skipped and the call is taken from the part that follows it.
    QCOMPARE(session().dxCall(), QStringLiteral("Q2BB"));
    QCOMPARE(session().dxGrid(), QStringLiteral("EN61"));
    // "CQ  12 ..." (reply frequency below 100) splits into five parts.
    CJTSession s;
    s.setFromMessage(QStringLiteral("CQ  12 Q3CC JO22"));
    QVERIFY(s.dxCall().isEmpty());
    s.setFromMessage(QStringLiteral("CQ9Q3CC JO22"));
    QVERIFY(s.dxCall().isEmpty());
}

void TestJt65Mode::messageToUsWithReport_data()
{
    QTest::addColumn<QString>("c3");
    QTest::addColumn<QStringList>("log");
    // Type 3 carries the report given to us. It is logged only in the form with R, so the plain
    // -15 leaves just the call.
    QTest::newRow("R-15") << QStringLiteral("R-15") << QStringList {"5 Q2BB", "3 -15"};
    QTest::newRow("-15") << QStringLiteral("-15") << QStringList {"5 Q2BB"};
}

void TestJt65Mode::messageToUsWithReport()
{
    QFETCH(QString, c3);
    QFETCH(QStringList, log);
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    enableTx();
    tick(utc(12, 0, 50));
    addDecode(utc(12, 0, 51), QStringLiteral("Q1AA"), QStringLiteral("Q2BB"), c3);
    doubleClickRow(0);
    QCOMPARE(logData(), log);
    QCOMPARE(session().dxCall(), QStringLiteral("Q2BB"));
    QCOMPARE(session().currentState(), int(STATE_IDLE)); // no transmission is started
}

void TestJt65Mode::autoTextRowZeroNeedsTx()
{
    setOwn(QStringLiteral("Q1AA"), QStringLiteral("FN42"));
    QStringList waiting;
    connect(panel(), &CJTWidget::signalJTwaitingData, this,
            [&waiting](QString my, QString call, QString grid) { waiting << my + call + grid; });
    // With Tx off a click on the CQ row does nothing and sends no signal.
    panel()->slotItemAutoTextClicked(panel()->m_pAutoTextModel->index(0, 0));
    QCOMPARE(session().currentState(), int(STATE_IDLE));
    QVERIFY(waiting.isEmpty());
    enableTx();
    // Row 3 leaves the state idle even with Tx on; only row 0 starts a CQ.
    panel()->slotItemAutoTextClicked(panel()->m_pAutoTextModel->index(3, 0));
    QCOMPARE(session().currentState(), int(STATE_IDLE));
    panel()->slotItemAutoTextClicked(panel()->m_pAutoTextModel->index(0, 0));
    QCOMPARE(session().currentState(), int(STATE_CQ));
    // A CQ has no partner yet, so the three texts of the signal join to ### and listeners can tell
    // that from real data.
    QCOMPARE(waiting, QStringList {QStringLiteral("###")});
    // Tx2..Tx6 copy their text into the message line.
    session().setFromMessage(QStringLiteral("CQ Q2BB EN61"));
    // Buttons count from 0 in the order of the texts, so index 4 is the RRR message.
    panel()->m_pTxButtons[4]->click();
    QCOMPARE(panel()->m_pMessageLine->text(), QStringLiteral("Q2BB Q1AA RRR"));
}

void TestJt65Mode::textsNeedCallAndLocator()
{
    CJTSession s;
    QVERIFY(s.textOf(STATE_CQ).isEmpty());
    s.setMyGrid(QStringLiteral("FN42"));
    // Call and locator are both needed: with the locator alone the CQ text stays empty.
    QVERIFY(s.textOf(STATE_CQ).isEmpty());
    s.setMyCall(QStringLiteral("Q1AA"));
    QCOMPARE(s.textOf(STATE_CQ), QStringLiteral("CQ Q1AA FN42"));
    QVERIFY(s.textOf(STATE_CALL).isEmpty()); // no DX station yet
    QVERIFY(s.textOf(STATE_IDLE).isEmpty());
    // A blank inside the call would split the message into an extra word, so no text is offered at
    // all.
    s.setMyCall(QStringLiteral("Q1 AA"));
    QVERIFY(s.textOf(STATE_CQ).isEmpty());
    // A number outside the known states gives a placeholder name rather than an empty one.
    QCOMPARE(stateName(9), QStringLiteral("***"));
    QCOMPARE(phaseName(PHASE_STATE_SENDING), QStringLiteral("PHASE_STATE_SENDING"));
}

// Unlike the other two tests this one creates widgets, so it needs the full QApplication that this
// macro sets up.
QTEST_MAIN(TestJt65Mode)
#include "tst_jt65mode.moc"

// JT65.so through a host of the older mode interface: the exports, a
// period of audio decoded into the panel, a double click that answers a CQ,
// and the transmitted waveform checked with the peer decoder.

#include "plugins/jt65/jt65oldmode.h"
#include "tests/common/peertools.h"
#include "tests/common/testdirs.h"
#include "tests/jt65/oldhost/oldhost.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using oldhost::COldHost;

namespace {
// Passed to peer::firstMissing() along with the tools a test needs. A non-empty answer from it
// becomes the text of the QSKIP.
const QString kPackages = QStringLiteral("wsjtx, sox");
}

// Every test gets its own COldHost with JT65.so freshly loaded, so nothing set in one test carries
// over to the next. The tests call the library either through the host's function pointers
// (m_init, m_modeCommand, m_fillSoundBuffer and so on) or through the mode object that start()
// leaves in m_pMode. Tests that need an outside tool skip when it is absent instead of failing.
class TestJt65Plugin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportsAreListed();
    void initWithoutHostReturnsNull();
    void commandsWithoutObject_data();
    void commandsWithoutObject();
    void commandsOfTheBase();
    void command32768DestroysTheObject();
    void fillSoundBufferBeforeAMessage();
    void getMacrosIsTheSameTwice();
    void refusedInputsCrashNothing();
    void decodesPeerSimulation();
    void answersACqAndThePeerDecodesTheReply();

private:
    QString library() const { return testdirs::binDir("/jt65/JT65.so"); }

    // Owned by the fixture: created in init(), deleted in cleanup() and null in between.
    COldHost *m_host = nullptr;
};

// Qt Test calls this before each test function and before each data row. The host is stored in
// m_host before the load is checked, because a failing QVERIFY2 returns at once and cleanup() must
// still be able to delete it.
void TestJt65Plugin::init()
{
    m_host = new COldHost;
    QString error;
    QVERIFY2(m_host->load(library(), &error), qPrintable(error));
}

void TestJt65Plugin::cleanup()
{
    delete m_host;
    m_host = nullptr;
}

// Reads the library's symbol tables with nm instead of calling it. The first pass checks the
// exported names, some of them in mangled form: _Z9GetMacrosv is GetMacros(), _ZN4JT65C1Ev the
// JT65 constructor, and the two aS names its copy and move assignment.
void TestJt65Plugin::exportsAreListed()
{
    if (!peer::available(QStringLiteral("nm")))
        QSKIP("nm (binutils) is not installed");
    const QString out =
        peer::run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library()});
    // With the leading space and the newline added below, a name must match to both ends, so a
    // longer symbol that merely contains "Init" does not count.
    for (const char *name :
         {" Init", " Delete", " AddRxSamples", " FillSoundBuffer", " ModeCommand", " SetPtt", " SetSampleRate",
          " _Z9GetMacrosv", " _ZN4JT65C1Ev", " _ZN4JT65aSERKS_", " _ZN4JT65aSEOS_"})
        QVERIFY2(out.contains(QLatin1String(name) + QLatin1Char('\n')), name);
    // The current interface never enters the library: every mode class in
    // it is the older one.
    const QStringList symbols =
        peer::run(QStringLiteral("nm"), {QStringLiteral("-C"), library()}).split(QLatin1Char('\n'));
    // This pass runs nm without -D, so it needs the full symbol table. On a stripped library the
    // count would stay 0 and the last check would fail.
    int older = 0;
    for (const QString &line : symbols) {
        if (!line.contains(QLatin1String("CKovMode::")) && !line.contains(QLatin1String("CKovCmdTarget::")))
            continue;
        QVERIFY2(line.contains(QLatin1String("kovold::")), qPrintable(line));
        ++older;
    }
    // Without a lower bound the loop would also pass when no line matched at all.
    QVERIFY(older > 40);
}

void TestJt65Plugin::initWithoutHostReturnsNull()
{
    QVERIFY(!m_host->m_init(0, nullptr));
    // A refused Init must not spoil the library for a proper start afterwards.
    QVERIFY(m_host->start());
    QVERIFY(m_host->panel());
    // QPointer turns null when the object is destroyed, which shows that stop() really deletes the
    // mode and not just forgets it.
    QPointer<QObject> mode(m_host->m_pMode);
    m_host->stop();
    QVERIFY(mode.isNull());
    QVERIFY(!m_host->panel());
    // Nothing is compared here; the call only has to return when given null.
    m_host->m_delete(nullptr);
}

// Qt Test runs this before init(), while m_host is still null, so the rows may hold plain values
// only. An empty text marks a command that must answer 0.
void TestJt65Plugin::commandsWithoutObject_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("23") << 23 << QStringLiteral("JT65");
    QTest::newRow("24") << 24 << QStringLiteral("JT65");
    QTest::newRow("5") << 5 << QString();
    QTest::newRow("62") << 62 << QString();
    QTest::newRow("32768") << 32768 << QString();
}

void TestJt65Plugin::commandsWithoutObject()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    // The answer is one pointer-sized integer. For 23 and 24 it carries the address of a C string,
    // for the other rows a number. Command 62 gives 0 here but 11025 once an object exists.
    const intptr_t r = m_host->m_modeCommand(nullptr, type, 0, 0, 0);
    if (text.isEmpty())
        QCOMPARE(r, intptr_t(0));
    else
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char *>(r)), text);
}

void TestJt65Plugin::commandsOfTheBase()
{
    QVERIFY(m_host->start());
    CKovMode *mode = m_host->m_pMode;
    QCOMPARE(m_host->m_modeCommand(mode, 62, 0, 0, 0), intptr_t(11025));
    QCOMPARE(m_host->m_modeCommand(mode, 10, 0, 0, 0), intptr_t(10000));
    QCOMPARE(QString::fromLatin1(reinterpret_cast<const char *>(m_host->m_modeCommand(mode, 23, 0, 0, 0))),
             QStringLiteral("JT65"));
    // 0 sets the next command target (a pointer-sized value), 1 reads it.
    QObject target;
    QCOMPARE(m_host->m_modeCommand(mode, 0, intptr_t(&target), 0, 0), intptr_t(1));
    QCOMPARE(m_host->m_modeCommand(mode, 1, 0, 0, 0), intptr_t(&target));
    // The target is a local variable, so it is taken out again before it goes out of scope and the
    // mode is left holding no dangling pointer.
    QCOMPARE(m_host->m_modeCommand(mode, 0, 0, 0, 0), intptr_t(1));
    QCOMPARE(m_host->m_modeCommand(mode, 1, 0, 0, 0), intptr_t(0));
    // Virtual operations of the older interface through the object.
    QCOMPARE(mode->wpm(), -1.0);
    QVERIFY(mode->modeName().isEmpty());
    QVERIFY(mode->rxControlWidget());
    QCOMPARE(mode->txControlWidget(), static_cast<QWidget *>(nullptr));
    // Text that is not a command comes back unchanged, while a command that was carried out gives
    // null. "rxfq:1500" therefore returns null and shows its effect in rxFrequency().
    QCOMPARE(QByteArray(mode->handleTextCommand("HELLO")), QByteArray("HELLO"));
    QCOMPARE(mode->handleTextCommand("rxfq:1500"), static_cast<const char *>(nullptr));
    QCOMPARE(mode->rxFrequency(), 1500.0);
    QCOMPARE(m_host->m_modeCommand(mode, 67, 1250, 0, 0), intptr_t(1));
    QCOMPARE(m_host->m_modeCommand(mode, 68, 0, 0, 0), intptr_t(1250));
    // refreshControls is the base's one slot and can be invoked by name.
    QVERIFY(QMetaObject::invokeMethod(mode, "refreshControls"));
    m_host->m_setPtt(1);
    m_host->m_setSampleRate(48000);
    // Telling the library 48000 does not change the rate the mode reports; it stays at 11025.
    QCOMPARE(m_host->m_modeCommand(mode, 62, 0, 0, 0), intptr_t(11025));
}

void TestJt65Plugin::command32768DestroysTheObject()
{
    QVERIFY(m_host->start());
    QPointer<QObject> mode(m_host->m_pMode);
    // The answer is 0 with or without an object, so only the QPointer shows that the mode was
    // destroyed.
    QCOMPARE(m_host->m_modeCommand(m_host->m_pMode, 32768, 0, 0, 0), intptr_t(0));
    QVERIFY(mode.isNull());
    // The host's pointer dangles after the command and is cleared before cleanup() deletes the
    // host.
    m_host->m_pMode = nullptr;
}

void TestJt65Plugin::fillSoundBufferBeforeAMessage()
{
    QVERIFY(m_host->start());
    short buf[64];
    // 77 is a marker. It tells an untouched buffer from one filled with silence, which would hold
    // zeros.
    std::fill(std::begin(buf), std::end(buf), short(77));
    QCOMPARE(m_host->m_fillSoundBuffer(m_host->m_pMode, buf, 64), 0);
    for (short s : buf)
        QCOMPARE(s, short(77));
}

void TestJt65Plugin::getMacrosIsTheSameTwice()
{
    const QStringList first = m_host->m_getMacros();
    QCOMPARE(first.size(), 6);
    QCOMPARE(first.first(), QStringLiteral("-Olivia"));
    QCOMPARE(first.last(), QStringLiteral("<GET RATE> - get sample rate difference"));
    // A second call must not append to the list of the first; that would give 12 entries instead
    // of 6.
    QCOMPARE(m_host->m_getMacros(), first);
}

// Wrong input from a host is refused and leaves the plug-in working: the
// next period still decodes.
void TestJt65Plugin::refusedInputsCrashNothing()
{
    QVERIFY(m_host->start());
    CKovMode *mode = m_host->m_pMode;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("8k.wav"));
    QVERIFY(oldhost::writeWav(other, std::vector<short>(8000, 100), 8000));
    QString error;
    // The host itself turns this file down because of its rate, and the error text has to name the
    // 8000.
    QVERIFY(!m_host->feedWav(other, QDateTime(QDate(2026, 12, 18), QTime(11, 58, 0), Qt::UTC), 4096, &error));
    QVERIFY2(error.contains(QLatin1String("8000")), qPrintable(error));

    const QDateTime t(QDate(2026, 12, 18), QTime(11, 59, 10), Qt::UTC);
    m_host->setClock(t);
    short one = 0;
    m_host->m_addRxSamples(mode, &one, 0);
    m_host->m_addRxSamples(mode, nullptr, 100);
    m_host->m_addRxSamples(mode, &one, -5);
    // About nine seconds of silence at 11025 in a single call, far more than the 4096 samples per
    // block used elsewhere.
    std::vector<short> big(100000, 0);
    m_host->m_addRxSamples(mode, big.data(), int(big.size()));
    QCOMPARE(m_host->m_fillSoundBuffer(mode, nullptr, 100), 0);
    QCOMPARE(m_host->m_fillSoundBuffer(mode, &one, 0), 0);
    QCOMPARE(m_host->m_modeCommand(mode, 3, 0, 0, 0), intptr_t(0));
    QCOMPARE(m_host->m_modeCommand(mode, 1000, 0, 0, 0), intptr_t(0));
    QCOMPARE(m_host->m_modeCommand(mode, -7, 0, 0, 0), intptr_t(0));
    QCOMPARE(m_host->m_modeCommand(mode, 122, 0, 0, 0), intptr_t(0));
    QCOMPARE(m_host->m_modeCommand(mode, 155, 0, 0, 0), intptr_t(0));
    QCOMPARE(m_host->m_modeCommand(mode, 114, 0, 0, 0), intptr_t(0));
    // A name without its terminator within 16 bytes is no name.
    const char longName[20] = {'A', 'S', 'C', '7', 'A', 'A', 'A', 'A', 'A', 'A',
                               'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'};
    // The array has 20 characters and no zero byte. The command still answers 1, so the refusal
    // shows only in the 149 that follows, which gives 0.
    QCOMPARE(m_host->m_modeCommand(mode, 122, intptr_t(longName), 0, 0), intptr_t(1));
    QCOMPARE(m_host->m_modeCommand(mode, 149, 0, 0, 0), intptr_t(0));

    const QDateTime period(QDate(2026, 12, 18), QTime(12, 0, 0), Qt::UTC);
    m_host->feed(oldhost::noisyPeriod(QStringLiteral("CQ Q2BB EN61"), 1270.0, 65), period, 4096);
    QVERIFY2(m_host->decodeRows().join(QLatin1Char('\n')).contains(QLatin1String("CQ Q2BB EN61")),
             qPrintable(m_host->decodeRows().join(QLatin1Char('\n'))));
}

void TestJt65Plugin::decodesPeerSimulation()
{
    const QString missing = peer::firstMissing({QStringLiteral("jt65sim"), QStringLiteral("sox")}, kPackages);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The level is passed as \-12, with the backslash, so that the simulator does not take the
    // negative number for another option.
    peer::run(QStringLiteral("jt65sim"),
              {QStringLiteral("-p"), QStringLiteral("-n"), QStringLiteral("10"), QStringLiteral("-s"),
               QStringLiteral("\\-12"), QStringLiteral("-f"), QStringLiteral("1")},
              dir.path());
    const QString sim = dir.filePath(QStringLiteral("000000_0001.wav"));
    QVERIFY2(QFile::exists(sim), "jt65sim wrote no file");
    // Converts to 16 bits at 11025, the rate the mode reports for command 62; feedWav() refuses a
    // file at 8000.
    peer::run(QStringLiteral("sox"),
              {sim, QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-r"), QStringLiteral("11025"),
               QStringLiteral("sim11k.wav")},
              dir.path());
    QVERIFY(m_host->start());
    QString error;
    // The simulator's file is a whole minute; it is fed as the period 12:00.
    QVERIFY2(m_host->feedWav(dir.filePath(QStringLiteral("sim11k.wav")),
                             QDateTime(QDate(2026, 12, 18), QTime(12, 0, 0), Qt::UTC), 2048, &error),
             qPrintable(error));
    m_host->tickAt(QDateTime(QDate(2026, 12, 18), QTime(12, 0, 59), Qt::UTC));
    const QStringList rows = m_host->decodeRows();
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().startsWith(QLatin1String("12:00:00|")), qPrintable(rows.first()));
    QVERIFY2(rows.first().endsWith(QLatin1String("|K1ABC W9XYZ EN37")), qPrintable(rows.first()));
}

void TestJt65Plugin::answersACqAndThePeerDecodesTheReply()
{
    QVERIFY(m_host->start());
    // Item 1 is the own call and item 2 the own grid. Both must be set before the double click,
    // since the reply decoded at the end, "Q2BB Q1AA FN42", is built from them.
    emit m_host->signalJTSetLogData(nullptr, QStringLiteral("Q1AA"), 1);
    emit m_host->signalJTSetLogData(nullptr, QStringLiteral("FN42"), 2);
    const QDateTime period(QDate(2026, 12, 18), QTime(12, 0, 0), Qt::UTC);
    m_host->feed(oldhost::noisyPeriod(QStringLiteral("CQ Q2BB EN61"), 1270.0, 1270), period, 4096);
    m_host->tickAt(period.addSecs(59));
    const QStringList rows = m_host->decodeRows();
    QCOMPARE(rows.size(), 1);
    // The signal is made at 1270.0. Matching only "127" leaves the last digit open, so 1270 to
    // 1279 pass.
    QVERIFY2(rows.first().startsWith(QLatin1String("12:00:00|127")), qPrintable(rows.first()));
    QVERIFY2(rows.first().endsWith(QLatin1String("|CQ Q2BB EN61")), qPrintable(rows.first()));

    QPushButton *txEnable = nullptr;
    // The panel's button is found by its visible label, so renaming the label breaks this test at
    // the check below.
    for (QPushButton *b : m_host->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("TX enable"))
            txEnable = b;
    QVERIFY(txEnable);
    QTest::mouseClick(txEnable, Qt::LeftButton);

    m_host->show();
    // The table needs a real layout before the position of a cell means anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_host));
    // The event is made by hand and only sent through the signal; the host window keeps its size.
    // For a width of 1300 the panel is expected to take 1000.
    QResizeEvent resize(QSize(1300, 600), QSize(400, 300));
    emit m_host->signalRxResizeEvent(&resize);
    QCOMPARE(m_host->panel()->width(), 1000);
    QTableWidget *table = m_host->decodeTable();
    // Lets pending layout events run before the cell's rectangle is read.
    QTest::qWait(20);
    const QRect cell = table->visualItemRect(table->item(0, 3));
    int clicks = 0;
    // Counting the table's own signal separates a click that missed the cell from a plug-in that
    // did not react to it.
    connect(table, &QTableWidget::itemDoubleClicked, this, [&clicks] { ++clicks; });
    QVERIFY(table->viewport()->isVisible());
    QVERIFY2(table->viewport()->rect().contains(cell.center()),
             qPrintable(QString::number(table->viewport()->width())));
    // An item view takes mouse input on its viewport, and visualItemRect() gives viewport
    // coordinates, so the centre of the cell can be used as it is.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(clicks, 1);
    // Items 5 and 6 carry the other station's call and grid, both taken from the decoded CQ.
    QVERIFY2(m_host->m_notices.contains(QStringLiteral("log 5 Q2BB")),
             qPrintable(m_host->m_notices.join(QLatin1Char(',')) + QLatin1Char(' ') + table->item(0, 3)->text()
                        + QString::number(cell.x()) + QLatin1Char(',') + QString::number(cell.y())));
    QVERIFY(m_host->m_notices.contains(QStringLiteral("log 6 EN61")));

    // The CQ went out in an even minute: the reply goes out at 12:01.
    m_host->tickAt(period.addSecs(60));
    QCOMPARE(m_host->m_notices.last(), QStringLiteral("start"));
    std::vector<int> blocks;
    const std::vector<short> audio = m_host->pullAudio(4096, &blocks);
    // 126 full blocks and a last one of 2079 make 126 * 4096 + 2079 = 518175 samples, which is
    // exactly 47 seconds at 11025. That is why the stop is expected at 12:01:47.
    QCOMPARE(int(blocks.size()), 127);
    // std::count returns a signed long type here and QCOMPARE wants both sides of one type, hence
    // the L.
    QCOMPARE(std::count(blocks.begin(), blocks.end(), 4096), 126L);
    QCOMPARE(blocks.back(), 2079);
    m_host->tickAt(period.addSecs(60 + 47));
    QCOMPARE(m_host->m_notices.last(), QStringLiteral("stop"));

    // The tools are looked for only now, so the double click and the length of the audio are
    // checked even where they are not installed.
    const QString missing = peer::firstMissing({QStringLiteral("jt9"), QStringLiteral("sox")}, kPackages);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // As a peer would hear it: a second into a minute of weak noise.
    std::vector<short> minute(size_t(60 * 11025));
    // The fixed seed gives the same noise on every run.
    QRandomGenerator rng(42);
    for (short &v : minute)
        v = short(rng.bounded(601) - 300);
    // The noise lies within 300 either way and the audio, divided by 16, within 2048, so the sum
    // fits a short. The last index is 11025 + 518175 - 1 = 529199, inside the 661500 samples of
    // the minute.
    for (size_t i = 0; i < audio.size(); ++i)
        minute[11025 + i] = short(minute[11025 + i] + audio[i] / 16);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(oldhost::writeWav(dir.filePath(QStringLiteral("reply.wav")), minute, 11025));
    // jt9 works on audio at 12000 samples a second, so the reply is resampled first; -6 then
    // selects JT65.
    peer::run(
        QStringLiteral("sox"),
        {QStringLiteral("reply.wav"), QStringLiteral("-r"), QStringLiteral("12000"), QStringLiteral("reply12k.wav")},
        dir.path());
    const QString out =
        peer::run(QStringLiteral("jt9"), {QStringLiteral("-6"), QStringLiteral("reply12k.wav")}, dir.path());
    QVERIFY2(out.contains(QLatin1String("Q2BB Q1AA FN42")), qPrintable(out));
}

QTEST_MAIN(TestJt65Plugin)
#include "tst_jt65plugin.moc"

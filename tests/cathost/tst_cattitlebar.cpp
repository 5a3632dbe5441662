// The CAT bar and its base, the spectrum title bar: the host members every
// driver connects to by signature text, the real FlexRadio driver keying a
// fake radio with the transmit shift, the shift rules, the mode buttons,
// the identity, the stored state and the two layouts.

#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "platform/installregistry.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/catdrivers/catlibraryloader.h"
#include "tests/catdrivers/fakeradio.h"
#include "tests/common/fakemainservices.h"

#include "tests/common/messagerecorder.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A VFO panel as the bar sees one.
class TestPanel : public QWidget, public CSpectrumCatPanel
{
public:
    QWidget *catPanelWidget() override { return this; }
    int catPanelCurrentVfo() const override { return m_iVfo; }
    // VFO 2 is B, and any other number reads A. Number 0, which the shift table uses for no VFO,
    // would therefore also give A's frequency, so the bar has to look at the number itself.
    double catPanelVfoFq(int iVfo) const override { return iVfo == 2 ? m_dB : m_dA; }
    void catPanelSetVfoFq(double dHz, int iVfo) override { (iVfo == 2 ? m_dB : m_dA) = dHz; }
    void catPanelWheel(QWheelEvent *) override {}
    void catPanelSpot(CKovDxData &) override {}
    // The callback is dropped, so the bar is not told when the panel goes. The tests declare the
    // panel before the bar, which makes the bar go first.
    QMetaObject::Connection catPanelOnClose(QObject *, std::function<void()>) override
    {
        return QMetaObject::Connection();
    }
    int m_iVfo = 1;
    double m_dA = 0;
    double m_dB = 0;
};

// The transmit shift of the general settings as a test sets it.
class ShiftServices : public FakeMainServices
{
public:
    bool shiftTxEnabled() const override { return m_bShift; }
    double shiftTxOptimalAudioFq() const override { return m_dOptimal; }
    bool m_bShift = true;
    // The audio frequency that needs no shift. With 1500 Hz of transmit audio the dial has to move
    // by 1500 - 1000 = 500 Hz.
    double m_dOptimal = 1000.0;
};

} // namespace

// Tests the bars on their signals and slots, mostly without a driver. The settings file lies in a
// temporary folder shared by the run. A bar may save its state when it is destroyed, so tests that
// are not about saving switch that off with setSaveSettingsOnDestroy(false).
class TestCatTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase();

    void hostSignaturesResolve();
    void flexRadioKeysWithTheShift();
    void shiftTable_data();
    void shiftTable();
    void shiftNeedsAFrequency();
    void modeButtonStates_data();
    void modeButtonStates();
    void modeSlots();
    void freshUuid();
    void stateRoundTrip();
    void widths();
    void vfoFromTheDriver();

private:
    QTemporaryDir m_dir;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestCatTitleBar::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    // Set before the first bar or Settings object exists, so that none of them opens the user's
    // own settings.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_pRecorder = new kovatest::MessageRecorder;
}

void TestCatTitleBar::cleanupTestCase()
{
    delete m_pRecorder;
}

// The fifteen host members a driver connects to, as their texts stand.
void TestCatTitleBar::hostSignaturesResolve()
{
    // The static meta-object is enough to look up names, so no bar is created. A driver connects
    // by text, which the compiler does not check: a renamed or retyped member would still build
    // and would fail only here or at run time.
    const QMetaObject &mo = CCatTitleBar::staticMetaObject;
    QList<SCatConnection> rows {kCatErrorConnection};
    for (const SCatConnection &row : kCatHostConnections)
        rows << row;
    // One error connection and fourteen from the table. The count guards against a row dropped by
    // accident, which the loop below could not notice.
    QCOMPARE(rows.size(), 15);
    for (const SCatConnection &row : rows) {
        // The host is the sender in one direction and the receiver in the other, so the name is
        // looked up among its signals or among its slots.
        if (row.eDirection == CAT_HOST_TO_DRIVER) {
            // The look-up needs the text in Qt's normalized form, where for instance "const
            // QString &" becomes "QString".
            const QByteArray sig = QMetaObject::normalizedSignature(row.pszSignal);
            QVERIFY2(mo.indexOfSignal(sig.constData()) >= 0, row.pszSignal);
        } else {
            const QByteArray sig = QMetaObject::normalizedSignature(row.pszSlot);
            QVERIFY2(mo.indexOfSlot(sig.constData()) >= 0, row.pszSlot);
        }
    }
}

// The real driver library, given the bar through CatConnect, on a fake radio
// that answers every poll with the last frequency it was given.
void TestCatTitleBar::flexRadioKeysWithTheShift()
{
    FakeRadio radio;
    QVERIFY(radio.isValid());
    {
        // The block ends the life of the QSettings object, which writes the file before the driver
        // looks up its port. The key "COM42" matches "iComPort" 42 below and leads to the fake
        // radio's device.
        QSettings ini(m_dir.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM42", radio.slaveName());
    }
    const QJsonArray settings {QJsonObject {
        {"Flex 5000", QJsonObject {{"imodelID", 3}, {"iComPort", 42}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}}};
    QFile file(m_dir.filePath("RigFlexRadio.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject {{"Settings", settings}}).toJson());
    // Closed so that the settings are complete on disk before the driver is asked for "Flex 5000".
    file.close();

    CatLibraryLoader loader;
    QVERIFY2(loader.load(QStringLiteral("RigFlexRadio.so")), qPrintable(loader.errorString()));
    // Not handed to the bar. It has to be alive while SetPTT() asks for the shift settings, so it
    // is declared before the bar.
    ShiftServices services;
    TestPanel panel;
    CCatTitleBar bar(nullptr, nullptr);
    bar.setCatPanel(&panel);
    bar.setSaveSettingsOnDestroy(false);

    bool bOpen = false;
    // Both results count: the id says that the driver made an instance, and bOpen says that it
    // opened the port.
    const quint32 uId = loader.connectCat(QStringLiteral("Flex 5000"), &bar, &bOpen);
    QVERIFY(uId != 0);
    QVERIFY(bOpen);
    // A connection by text that does not match fails with a logged "QObject::connect" message and
    // no other sign. No such message means that the driver's signatures fit the bar.
    QVERIFY(m_pRecorder->texts().filter(QStringLiteral("QObject::connect")).isEmpty());

    // The radio answers polls with the frequency it was set to last.
    QByteArray baFq = "00014074000";
    // The number of received bytes already looked at. Each pass takes just the new ones, so a set
    // command is not applied again later.
    int iSeen = 0;
    // Plays the radio for at least iMs, and for one pass in any case. Set commands are applied
    // before a poll is answered, so the reply has the newest frequency. The two do not mix: a set
    // has 11 digits between "ZZFA" and ";", a poll has none.
    auto serve = [&](int iMs) {
        QElapsedTimer t;
        t.start();
        do {
            radio.drain(20);
            const QByteArray baNew = radio.m_baReceived.mid(iSeen);
            iSeen = radio.m_baReceived.size();
            const QRegularExpression reSet(QStringLiteral("ZZFA(\\d{11});"));
            auto it = reSet.globalMatch(QString::fromLatin1(baNew));
            while (it.hasNext())
                baFq = it.next().captured(1).toLatin1();
            if (baNew.contains("ZZFA;"))
                radio.reply("ZZFA" + baFq + ";");
        } while (t.elapsed() < iMs);
    };
    // The comma expression serves the radio again on each retry. Waiting alone would not do, since
    // the panel gets its frequency from replies that are sent inside serve().
    QTRY_COMPARE_WITH_TIMEOUT((serve(50), panel.m_dA), 14074000.0, 3000);

    for (int i = 0; i < 3; ++i) {
        // Marks where this round begins, so the searches below cannot match commands of an earlier
        // round.
        const int iFrom = radio.m_baReceived.size();
        // The audio is 500 Hz above the optimum of 1000, so the dial goes from 14074000 to
        // 14074500 before the transmitter is keyed.
        bar.SetPTT(nullptr, true, 1500.0);
        serve(200);
        bar.SetPTT(nullptr, false, 1500.0);
        // The next transmission starts after the radio was polled back.
        QTRY_COMPARE_WITH_TIMEOUT((serve(50), panel.m_dA), 14074000.0, 3000);
        const QByteArray baRound = radio.m_baReceived.mid(iFrom);
        const int a = baRound.indexOf("ZZFA00014074500;");
        const int b = baRound.indexOf("ZZTX1;");
        const int c = baRound.indexOf("ZZTX0;");
        // Searched from "ZZTX0;" on, so that the frequency counts as restored only when it is sent
        // after the transmission has ended.
        const int d = baRound.indexOf("ZZFA00014074000;", c);
        QVERIFY2(a >= 0 && a < b && b < c && c < d, baRound.constData());
    }
    // The driver's instance is closed while the bar is still alive and before the library is
    // unloaded, as its code cannot run once the library is gone.
    loader.exports().pfnDisconnect(uId);
    loader.unload();
}

void TestCatTitleBar::shiftTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<double>("txAudio");
    QTest::addColumn<int>("vfo");
    // The frequency sent before PTT on; 0 for none.
    QTest::addColumn<uint>("shifted");
    // 14074000 + (1500 - 1000) = 14074500. The modes that subtract turn the sign round and give
    // 14073500.
    QTest::newRow("USB adds") << 0 << true << 1500.0 << 1 << 14074500u;
    QTest::newRow("LSB subtracts") << 1 << true << 1500.0 << 1 << 14073500u;
    QTest::newRow("PKT subtracts") << 5 << true << 1500.0 << 2 << 14073500u;
    QTest::newRow("FSK adds") << 9 << true << 1500.0 << 1 << 14074500u;
    QTest::newRow("CWR adds") << 11 << true << 1500.0 << 2 << 14074500u;
    // 700.4 - 1000 = -299.6, which leads to 14073700.4. The signal carries whole hertz, so
    // 14073700 is expected.
    QTest::newRow("below the optimum") << 0 << true << 700.4 << 1 << 14073700u;
    QTest::newRow("shift off") << 0 << false << 1500.0 << 1 << 0u;
    // The difference is 0, so no frequency is sent, neither before nor after the transmission.
    QTest::newRow("at the optimum") << 1 << true << 1000.0 << 1 << 0u;
    // Without a VFO there is nothing to move, but PTT still goes on and off.
    QTest::newRow("no VFO") << 0 << true << 1500.0 << 0 << 0u;
}

void TestCatTitleBar::shiftTable()
{
    QFETCH(int, code);
    QFETCH(bool, shift);
    QFETCH(double, txAudio);
    QFETCH(int, vfo);
    QFETCH(uint, shifted);
    ShiftServices services;
    services.m_bShift = shift;
    TestPanel panel;
    panel.m_iVfo = vfo;
    // Both VFOs hold the same frequency, so the letter in the event is what shows which of them
    // was moved.
    panel.m_dA = panel.m_dB = 14074000;
    CSpectrumTitleBar bar(nullptr, nullptr);
    bar.setCatPanel(&panel);
    bar.slotModeChanged(uint(code), QString());

    // One list for all four signals keeps their order relative to each other, which separate spies
    // would lose.
    QStringList events;
    connect(&bar, &CSpectrumTitleBar::signalOnFqChanged_A, &bar,
            [&](uint f) { events << QStringLiteral("A %1").arg(f); });
    connect(&bar, &CSpectrumTitleBar::signalOnFqChanged_B, &bar,
            [&](uint f) { events << QStringLiteral("B %1").arg(f); });
    connect(&bar, &CSpectrumTitleBar::signalSetPttOn, &bar, [&] { events << QStringLiteral("on"); });
    connect(&bar, &CSpectrumTitleBar::signalSetPttOff, &bar, [&] { events << QStringLiteral("off"); });
    bar.SetPTT(nullptr, true, txAudio);
    bar.SetPTT(nullptr, false, txAudio);
    const QString stVfo = vfo == 2 ? QStringLiteral("B") : QStringLiteral("A");
    QStringList expected;
    // The shift comes before PTT on and the return after PTT off, so the frequency does not change
    // while transmitting. For the first row the list is "A 14074500", "on", "off", "A 14074000".
    if (shifted)
        expected << QStringLiteral("%1 %2").arg(stVfo).arg(shifted);
    expected << QStringLiteral("on") << QStringLiteral("off");
    if (shifted)
        expected << QStringLiteral("%1 14074000").arg(stVfo);
    QCOMPARE(events, expected);
}

// A frequency of 0, or a shift that would end at 0 or below, moves nothing.
void TestCatTitleBar::shiftNeedsAFrequency()
{
    ShiftServices services;
    TestPanel panel;
    CSpectrumTitleBar bar(nullptr, nullptr);
    bar.setCatPanel(&panel);
    QSignalSpy fqA(&bar, &CSpectrumTitleBar::signalOnFqChanged_A);
    QSignalSpy on(&bar, &CSpectrumTitleBar::signalSetPttOn);
    // The panel still reports 0 here, so there is no frequency to start from.
    bar.SetPTT(nullptr, true, 1500.0);
    bar.SetPTT(nullptr, false, 1500.0);
    // 300 - 500 = -200 in the lower-side mode. The signal carries an unsigned number, which cannot
    // hold such a frequency.
    panel.m_dA = 300;
    bar.slotModeChanged(1, QString());
    bar.SetPTT(nullptr, true, 1500.0);
    bar.SetPTT(nullptr, false, 1500.0);
    QCOMPARE(fqA.size(), 0);
    // The transmitter is keyed both times. A shift that cannot be done does not hold back PTT.
    QCOMPARE(on.size(), 2);
}

void TestCatTitleBar::modeButtonStates_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("checked"); // one digit per button, 1 to 7
    QTest::addColumn<QString>("side");
    // Button order LSB USB CW AM FM RTTY PKT.
    const struct
    {
        int code;
        const char *checked;
        const char *side;
    } rows[] = {
        {0, "0100000", "USB"},  {1, "1000000", "LSB"},  {2, "0110000", "USB"},  {3, "0001000", "USB"},
        {4, "0000100", "USB"},  {5, "1000001", "LSB"},  {6, "0100001", "USB"},  {7, "0000000", "USB"},
        {8, "0000000", "USB"},  {9, "1000010", "LSB"},  {10, "0100010", "USB"}, {11, "1010000", "LSB"},
        {12, "0010000", "USB"}, {13, "0010000", "USB"}, {16, "0001000", "USB"}, {24, "0000101", "USB"},
        {29, "0000000", "USB"}, {30, "0000000", "USB"},
    };
    for (const auto &r : rows)
        QTest::newRow(qPrintable(QString::number(r.code))) << r.code << r.checked << r.side;
    // The codes no button names: nothing checked, the USB side.
    for (int iCode : {14, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28})
        QTest::newRow(qPrintable(QString::number(iCode)))
            << iCode << QStringLiteral("0000000") << QStringLiteral("USB");
}

void TestCatTitleBar::modeButtonStates()
{
    QFETCH(int, code);
    QFETCH(QString, checked);
    QFETCH(QString, side);
    CCatTitleBar bar(nullptr, nullptr);
    bar.setSaveSettingsOnDestroy(false);
    QSignalSpy sw(&bar, &CSpectrumTitleBar::signalSWModeChanged);
    QSignalSpy mode(&bar, &CSpectrumTitleBar::signalOnModeChanged);
    QSignalSpy sub(&bar, &CSpectrumTitleBar::signalCatSubModeChanged);
    // The text handed in must not come out again. The signals below carry the side that the bar
    // works out from the code.
    bar.slotModeChanged(uint(code), QStringLiteral("ignored"));
    QString got;
    // Button 0 gives the first digit, so the text reads in the button order LSB to PKT.
    for (int i = 0; i < CSpectrumTitleBar::kModeButtons; ++i)
        got += bar.modeButton(i)->isChecked() ? '1' : '0';
    QCOMPARE(got, checked);
    QCOMPARE(sw.size(), 1);
    QCOMPARE(sw.at(0).at(1).toString(), side);
    QCOMPARE(mode.at(0).at(0).toUInt(), uint(code));
    QCOMPARE(mode.at(0).at(1).toString(), side);
    QCOMPARE(sub.at(0).at(1).value<CatSubModes>(), side == "LSB" ? CAT_SUBMODE_LSB : CAT_SUBMODE_USB);
}

void TestCatTitleBar::modeSlots()
{
    CSpectrumTitleBar bar(nullptr, nullptr);
    QSignalSpy mode(&bar, &CSpectrumTitleBar::signalOnModeChanged);
    bar.slotModeChanged(5, QString());
    QList<int> codes;
    // The PKT button steps through 5, 6 and 24 and starts again, so four presses from 5 give 6,
    // 24, 5, 6.
    for (int i = 0; i < 4; ++i) {
        bar.slotCatMode7(false);
        codes << bar.catMode();
    }
    QCOMPARE(codes, (QList<int> {6, 24, 5, 6}));
    bar.slotModeChanged(2, QString());
    // The CW button switches between 2 and 11 in the same way.
    bar.slotCatMode3(false);
    QCOMPARE(bar.catMode(), 11);
    bar.slotCatMode3(false);
    QCOMPARE(bar.catMode(), 2);

    // The lower-side and RTTY buttons announce the present mode first.
    mode.clear();
    bar.slotCatMode1(false);
    // Two announcements for one press: first 2, the mode in force, and then 1, the new one.
    QCOMPARE(mode.size(), 2);
    QCOMPARE(mode.at(0).at(0).toUInt(), 2u);
    QCOMPARE(mode.at(1).at(0).toUInt(), 1u);
    mode.clear();
    bar.slotCatMode6(false);
    bar.slotCatMode6(false);
    // Two presses with two announcements each. The new modes stand at positions 1 and 3 and show
    // that RTTY goes to 9 first and then to 10.
    QCOMPARE(mode.size(), 4);
    QCOMPARE(mode.at(1).at(0).toUInt(), 9u);
    QCOMPARE(mode.at(3).at(0).toUInt(), 10u);
    mode.clear();
    // These three slots announce just the new mode, so three calls give three signals, and the
    // last call leaves the bar in mode 4.
    for (auto slot :
         {&CSpectrumTitleBar::slotCatMode2, &CSpectrumTitleBar::slotCatMode4, &CSpectrumTitleBar::slotCatMode5})
        (bar.*slot)(false);
    QCOMPARE(mode.size(), 3);
    QCOMPARE(bar.catMode(), 4);

    // User CAT commands by button name.
    QSignalSpy cmd(&bar, &CSpectrumTitleBar::signalSendCatCommand);
    // catCommands() gives access to the bar's own list, so this adds the command to the bar. It is
    // the only one, which makes 0 the only valid index.
    bar.catCommands() << SCatCommand {QStringLiteral("one"), QStringLiteral("FA;")};
    bar.slotCatCmdClicked(QStringLiteral("catCmd_0"));
    // The remaining names must send nothing: index 1 is past the end of the list, "catCmd" has no
    // number, and "cat_Cmd_0" has one underscore too many.
    bar.slotCatCmdClicked(QStringLiteral("catCmd_1"));
    bar.slotCatCmdClicked(QStringLiteral("catCmd"));
    bar.slotCatCmdClicked(QStringLiteral("cat_Cmd_0"));
    QCOMPARE(cmd.size(), 1);
    QCOMPARE(cmd.at(0).at(0).toString(), QStringLiteral("FA;"));
    QCOMPARE(cmd.at(0).at(1).toBool(), true);
}

// Without a stored identity only the second field is drawn at random.
void TestCatTitleBar::freshUuid()
{
    SpectrumWidget spectrum;
    // No file of this name is written, so the bar finds no stored identity and has to make one.
    QSettings empty(m_dir.filePath("empty.ini"), QSettings::IniFormat);
    CCatTitleBar bar(&empty, nullptr, &spectrum);
    bar.setSaveSettingsOnDestroy(false);
    const QUuid uuid = bar.uuid(7);
    QCOMPARE(uuid.data1, 0u);
    QVERIFY(uuid.data2 != 0);
    QCOMPARE(uuid.data3, ushort(0));
    // A bar without an owner keeps the null identity.
    CCatTitleBar lone(&empty, nullptr);
    lone.setSaveSettingsOnDestroy(false);
    QVERIFY(lone.uuid(7).isNull());
}

void TestCatTitleBar::stateRoundTrip()
{
    QFile::remove(g_stSettingsFile);
    const QUuid stored(QStringLiteral("{12345678-9abc-def0-0000-000000000000}"));
    QString stName;
    {
        // Declared before the bar, so it is destroyed after it and can still take what the bar
        // saves at its end.
        Settings settings;
        settings.beginGroup(QStringLiteral("CatBar 1"));
        settings.setValue(QStringLiteral("minimized"), true);
        settings.setValue(QStringLiteral("UUID"), stored.toString());
        settings.setValue(QStringLiteral("dllCatName"), QStringLiteral("IC-7300"));
        settings.setValue(QStringLiteral("titleColor"), QStringLiteral("#ff8000"));
        settings.setValue(QStringLiteral("Stage"), 2);
        SpectrumWidget spectrum;
        CCatTitleBar bar(&settings, nullptr, &spectrum);
        // Kept because the dock state is stored under the bar's object name, and the bar is gone
        // when the file is read back.
        stName = bar.objectName();
        QVERIFY(bar.isMinimized());
        QCOMPARE(bar.uuid(7), stored);
        QCOMPARE(bar.catName(), QStringLiteral("IC-7300"));
        QCOMPARE(bar.baseColor(), QStringLiteral("#ff8000"));
        QCOMPARE(bar.stage(), 2);
        // No stored dock key: docking starts disabled.
        QVERIFY(bar.isDockingDisabled());
        // The bar started minimized, so this restores it, and the stored true has to become false.
        bar.slotMinimize();
        bar.slotFloating();
        bar.setBaseColor(QStringLiteral("#00ff00"));
        // The group is closed before the bar is destroyed, so the bar has to find its way back to
        // "CatBar 1" for whatever it saves at that point. The next block looks for the values
        // there.
        settings.endGroup();
    }
    {
        Settings settings;
        settings.beginGroup(QStringLiteral("CatBar 1"));
        QCOMPARE(settings.value(QStringLiteral("minimized")).toBool(), false);
        // The identity and the CAT name were not changed, and must come through the saving as they
        // were.
        QCOMPARE(QUuid(settings.value(QStringLiteral("UUID")).toString()), stored);
        QCOMPARE(settings.value(stName).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("titleColor")).toString(), QStringLiteral("#00ff00"));
        QCOMPARE(settings.value(QStringLiteral("dllCatName")).toString(), QStringLiteral("IC-7300"));
    }
    // Under the no-save flag, and after the operator closed the dock,
    // nothing is written.
    for (int iCase = 0; iCase < 2; ++iCase) {
        // Starts each case without a file, so that any key found at the end was written by this
        // bar.
        QFile::remove(g_stSettingsFile);
        // Case 0 uses the flag for the whole program, case 1 the one of the single bar, so each is
        // seen to be enough without the other.
        Settings::setSavingDisabled(iCase == 0);
        {
            Settings settings;
            settings.beginGroup(QStringLiteral("CatBar 2"));
            CCatTitleBar bar(&settings, nullptr);
            if (iCase == 1)
                bar.setSaveSettingsOnDestroy(false);
            settings.endGroup();
        }
        // The flag is static and outlives the bar, so it is taken back at once. Otherwise later
        // tests would run without saving.
        Settings::setSavingDisabled(false);
        Settings settings;
        QCOMPARE(settings.allKeys(), QStringList());
    }
}

void TestCatTitleBar::widths()
{
    QMainWindow main;
    // The window owns the dock and the dock owns the bars, so all of them are deleted with the
    // window at the end of the test.
    auto *pDock = new QDockWidget(QStringLiteral("IC-7300"), &main);
    auto *pBar = new CCatTitleBar(nullptr, pDock);
    pBar->setSaveSettingsOnDestroy(false);
    pDock->setTitleBarWidget(pBar);
    // Page 1 of the stack is the full bar, 180 wide. Page 0 is the rotated title, 24 wide.
    // slotMinimize() switches between the two in both directions.
    QCOMPARE(pBar->sizeHint().width(), 180);
    QCOMPARE(pBar->stack()->currentIndex(), 1);
    pBar->slotMinimize();
    QVERIFY(pBar->isMinimized());
    QCOMPARE(pBar->sizeHint().width(), 24);
    QCOMPARE(pBar->stack()->currentIndex(), 0);
    QCOMPARE(pBar->titleText(), QStringLiteral("IC-7300"));
    pBar->slotMinimize();
    QCOMPARE(pBar->sizeHint().width(), 180);
    QCOMPARE(pBar->stack()->currentIndex(), 1);

    // A bar with the rotated title as its only page stays on it.
    auto *pLone = new CSpectrumTitleBar(nullptr, pDock);
    pLone->slotMinimize();
    pLone->slotMinimize();
    QCOMPARE(pLone->stack()->currentIndex(), 0);
}

// The spectrum's VFO choice: a spectrum bound to no CAT follows it alone
// (the VFO list shows it); no driver hears of it.
void TestCatTitleBar::vfoFromTheDriver()
{
    SpectrumWidget spectrum;
    CCatTitleBar bar(nullptr, nullptr, &spectrum);
    bar.setSaveSettingsOnDestroy(false);
    spectrum.setTitleBar(&bar);
    QSignalSpy index(&bar, &CSpectrumTitleBar::signalSetVfoIndex);
    // The slot counts the VFOs from 0 and the spectrum counts them from 1, so index 1 is VFO 2.
    // The list of the bar uses the index from 0 as well.
    bar.slotVFOchanged(1);
    QCOMPARE(spectrum.curVfo(), 2);
    QCOMPARE(bar.vfoList()->currentIndex(), 1);
    QCOMPARE(index.size(), 0);

    // The spectrum's DTR line and its mode follow the bar.
    QSignalSpy dtr(&bar, &CSpectrumTitleBar::signalSetDtrState);
    // Emitted on the spectrum itself. It reaches the spy through the link that setTitleBar() has
    // made.
    emit spectrum.signalCATSetDtrState(nullptr, true);
    QCOMPARE(dtr.size(), 1);
    // Mode 1 is a lower-side mode and mode 0 an upper-side one, so going there and back shows that
    // the spectrum follows both ways.
    bar.slotModeChanged(1, QString());
    QVERIFY(spectrum.isLsb());
    bar.slotModeChanged(0, QString());
    QVERIFY(!spectrum.isLsb());
}

QTEST_MAIN(TestCatTitleBar)
#include "tst_cattitlebar.moc"

// The CAT bar in a CAT dock: it loads its CAT's driver library (the real
// RigFlexRadio.so on fake radios on pseudo-terminals, and a library without
// CatConnect), shows the driver's state, picks default modes, and keeps its
// user CAT commands in the driver's settings file; its choice of CAT.

#include "app/hub/managerslotsignal.h"
#include "cathost/bandswidget.h"
#include "cathost/catdrivercatalogue.h"
#include "cathost/cattitlebar.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "macros/editmacrodlg.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumhost.h"
#include "tests/common/testdirs.h"

#include "tests/catdrivers/fakeradio.h"
#include "tests/cathost/panelhost.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/typingprompt.h"

#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Runs CAT bars through loading, radio traffic, mode choice, command editing and unloading, and
// checks the labels, signals, bytes at the fake radio and files on disk. initTestCase() sets up
// one temporary folder with a CAT list and port map for the whole run, and init() rewrites the
// driver's settings file before each test. makeBar() puts a bar and its panel into a dock and
// enters both in PanelHost, which bars ask for their panel. Tests of the display alone build a
// bare bar without settings. cleanup() unloads the drivers, deletes the docks and checks the
// recorded messages.
QJsonObject command(const QString &stLabel, const QString &stText, const QString &stColor)
{
    return QJsonObject {{"label", stLabel}, {"text", stText}, {"color", stColor}, {"name", stLabel + " name"}};
}

// Sends the press straight to the widget. sendEvent() returns only when the handlers are done, so
// a dialog answered through m_fnDialog is already closed when the caller goes on. No release is
// sent, as the press alone opens the command editor.
void rightClick(QWidget *pWidget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before and
// cleanup() after each test and each data row. The tests share the folder, the radio and the
// services, so whatever a test changes there must be put back by init(), by cleanup() or by the
// test itself.
class TestCatBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void realDriverFollowsTheRadio();
    void libraryWithoutCatConnect();
    // Qt Test pairs a slot with its rows by name: refusedLibraryName_data() fills the table and
    // refusedLibraryName() runs once for each row.
    void refusedLibraryName_data();
    void refusedLibraryName();
    void stateDisplay_data();
    void stateDisplay();
    void modeButtonsAndDriverModes();
    void defaultModesOfTheDriver();
    void removeSecondOfThree();
    void commandAtPositionZero();
    void addedCommandLabels();
    void commandColours_data();
    void commandColours();
    void commandGridAndClick();
    void freshCatKeepsItsCommands();
    void chooseCatForStartUpDock();

private:
    void writeSettingsFile(const QJsonArray &elements);
    QJsonObject driverFile() const;
    // A bar in a dock of its own, for the CAT in its settings group.
    CCatTitleBar *makeBar(const QString &stCat);

    // Holds the driver's settings, the CAT list, the port map and Kova4.ini; it is removed with
    // the test object.
    QTemporaryDir m_dir;
    FakeRadio m_radio;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Answers dialogs in place of a user: m_fnDialog acts on an opened dialog, and m_lBoxes
    // collects the texts of message boxes. While m_fnDialog is unset a dialog counts as cancelled.
    TypingPrompt *m_pPrompt = nullptr;
    CGlobalSettings *m_pGlobal = nullptr;
    CManagerSlotSignal *m_pHub = nullptr;
    SGeneralSettings *m_pGeneral = nullptr;
    FakeMainServices *m_pMain = nullptr;
    PanelHost *m_pHost = nullptr;
    // The docks that cleanup() still has to delete. A test that deletes a dock itself must take it
    // out of this list first, or it would be deleted twice.
    QList<QDockWidget *> m_lDocks;
};

void TestCatBar::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_radio.isValid());
    // The user data folder is pointed at the temporary one, then the folder cache is reset so that
    // no path found earlier stays in use. This comes before the database is opened and before the
    // files are written.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    resetFolderCache();
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    CatDriverCatalogue::setFolder(testdirs::binDir("/CatDLLs"));
    QVERIFY(CDBQuorvel::instance()->open());
    {
        // The driver's port map: 41 is the fake radio, 49 names no device.
        QSettings ini(m_dir.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        // The number in the key matches iComPort in the driver's settings: a CAT with iComPort 41
        // opens the pseudo-terminal of the fake radio, one with 49 fails to open its port.
        ini.setValue("CatSerialPorts/COM41", m_radio.slaveName());
        ini.setValue("CatSerialPorts/COM49", m_dir.filePath("no-such-tty"));
    }
    auto entry = [](const char *pszName, const char *pszDll) {
        return QJsonObject {{"Name", pszName}, {"DllName", pszDll}, {"Description", "test"}};
    };
    // Kenwood, Broken and Fresh use the same library and therefore the same RigFlexRadio.json,
    // where each CAT has an element of its own. The last three entries are names that must be
    // refused.
    const QJsonArray list {
        entry("Kenwood", "RigFlexRadio.so"),
        entry("Broken", "RigFlexRadio.so"),
        entry("Fresh", "RigFlexRadio.so"),
        entry("NoConnect", "RigNoConnect.so"),
        entry("Outside", "../CatDLLs/RigFlexRadio.so"),
        entry("Missing", "RigNothing.so"),
        entry("Empty", ""),
    };
    QFile file(m_dir.filePath("CatList.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(list).toJson());
    file.close();

    m_pPrompt = new TypingPrompt;
    // Questions are answered with yes, which removeSecondOfThree() needs to get past the
    // confirmation.
    m_pPrompt->m_bAnswer = true;
    m_pGlobal = new CGlobalSettings;
    globalSettings = m_pGlobal;
    // Made after the global settings, so that messages from their construction are not held
    // against the tests.
    m_pRecorder = new kovatest::MessageRecorder;
    m_pHub = CManagerSlotSignal::instance();
    m_pGeneral = new SGeneralSettings;
    m_pMain = new FakeMainServices;
    m_pMain->m_pSettings = m_pGeneral;
    // The constructor registers the object as the spectrum host, so it must exist before the first
    // bar looks for its panel.
    m_pHost = new PanelHost;
}

void TestCatBar::cleanupTestCase()
{
    // The host goes first, and its destructor withdraws it as the spectrum host. FakeMainServices
    // points at the general settings, so it is deleted before them.
    delete m_pHost;
    delete m_pMain;
    delete m_pGeneral;
    delete m_pHub;
    delete m_pRecorder;
    delete m_pGlobal;
    delete m_pPrompt;
}

void TestCatBar::init()
{
    // Scripts and boxes left by the previous test would otherwise answer this test's dialogs or
    // spoil its comparison of m_lBoxes.
    m_pPrompt->m_fnDialog = nullptr;
    m_pPrompt->m_lBoxes.clear();
    // Each test starts in a digital mode, so a later switch to SSB or CW is a real change of mode.
    m_pGlobal->setCurrentMode(QStringLiteral("FT8"), QStringLiteral("FT8"));
    // Without the old file no bar finds a group that a bar of an earlier test saved.
    // chooseCatForStartUpDock() relies on this when it lists all groups.
    QFile::remove(g_stSettingsFile);
    // The keys in the file count from 1 while the buttons count from 0, so Macros_1 becomes
    // catCmd_0.
    const QJsonArray three {QJsonObject {{"Macros_1", command("one", "01 02", "#ff0000")}},
                            QJsonObject {{"Macros_2", command("two", "03", "#00ff00")}},
                            QJsonObject {{"Macros_3", command("three", "04 05", "#0000ff")}}};
    // The order matters: removeSecondOfThree() reads Broken as element 1, and
    // freshCatKeepsItsCommands() expects its new element behind these two. The idef values are not
    // mode codes: for 7, 1 and 0 the loaded bar gives the codes 0, 11 and 29.
    writeSettingsFile({
        QJsonObject {{"Kenwood", QJsonObject {{"imodelID", 0},
                                              {"iComPort", 41},
                                              {"iBaudRate", 3},
                                              {"idefDIG", 7},
                                              {"idefCW", 1},
                                              {"idefVoice", 0},
                                              {"bPTTviaCat", true}}}},
        QJsonObject {{"Broken", QJsonObject {{"imodelID", 0}, {"iComPort", 49}, {"CatCommands", three}}}},
    });
}

void TestCatBar::cleanup()
{
    // As the CAT dock does: the driver goes before the dock's widgets.
    for (QDockWidget *pDock : qAsConst(m_lDocks)) {
        // Several tests have already unloaded their driver, so unloadCatDriver() has to bear a
        // second call. The cast gives null for a dock without a CAT bar.
        if (auto *pBar = qobject_cast<CCatTitleBar *>(pDock->titleBarWidget()))
            pBar->unloadCatDriver();
    }
    qDeleteAll(m_lDocks);
    m_lDocks.clear();
    // The maps hold plain pointers to bars and panels that went with their docks, so they are
    // emptied before the next test can look one up.
    m_pHost->m_mapBars.clear();
    m_pHost->m_mapPanels.clear();
    // Checked last, so that messages from unloading and from the destructors count too.
    m_pRecorder->check();
}

// Replaces the whole file, so the elements passed are all that is left in it. A bar must be made
// after this call to see them. When the file can't be opened, QVERIFY marks the test as failed but
// leaves only this helper; the test itself runs on.
void TestCatBar::writeSettingsFile(const QJsonArray &elements)
{
    QFile file(m_dir.filePath("RigFlexRadio.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject {{"Settings", elements}}).toJson());
}

// Reads the file afresh on each call, so two results can be compared as before and after. A file
// that can't be opened gives an empty object.
QJsonObject TestCatBar::driverFile() const
{
    QFile file(m_dir.filePath("RigFlexRadio.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The panel is entered under the CAT name because PanelHost finds panels by window title. It is
// entered before the bar is built, and the bar is bound only when both are known to the host. The
// CAT name reaches the bar through dllCatName in its settings group, and the bar comes back with
// its driver loaded if the library was accepted. The dock joins m_lDocks at once, so cleanup()
// deletes it even when the test fails early.
CCatTitleBar *TestCatBar::makeBar(const QString &stCat)
{
    auto *pDock = new QDockWidget;
    m_lDocks << pDock;
    auto *pPanel = new CBandsWidget(*m_pHub, pDock);
    pDock->setWidget(pPanel);
    m_pHost->m_mapPanels.insert(stCat, pPanel);
    Settings settings;
    settings.beginGroup(catBarGroupPath(stCat));
    settings.setValue(QStringLiteral("dllCatName"), stCat);
    auto *pBar = new CCatTitleBar(&settings, pDock);
    settings.endGroup();
    pDock->setTitleBarWidget(pBar);
    m_pHost->m_mapBars.insert(stCat, pBar);
    pBar->bindCatPanel();
    return pBar;
}

// The real driver on a fake radio that speaks the Kenwood-style commands:
// reports reach the panel, the bar's modes and PTT reach the radio.
void TestCatBar::realDriverFollowsTheRadio()
{
    CCatTitleBar *pBar = makeBar(QStringLiteral("Kenwood"));
    QVERIFY(pBar->isDriverLoaded());
    QVERIFY(pBar->driverHandle() != 0);
    QVERIFY(pBar->bandsPanel());
    QCOMPARE(pBar->nameLabel()->styleSheet(), QStringLiteral("color: #99ff99"));
    QCOMPARE(pBar->nameLabel()->toolTip(), QStringLiteral("CAT \"Kenwood\"  is ON"));
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is ON"));
    QCOMPARE(CCatTitleBar::catsInUse().value(QStringLiteral("Kenwood")), true);
    // The defaults come from the stored idefDIG, idefCW and idefVoice, translated into the bar's
    // mode codes.
    QCOMPARE(pBar->defaultModes().uDig, 0u);
    QCOMPARE(pBar->defaultModes().uCw, 11u);
    QCOMPARE(pBar->defaultModes().uVoice, 29u);
    QCOMPARE(pBar->uuid(1).data1, pBar->driverHandle());
    // Qt only prints a warning starting with this text when a connection made by signal and slot
    // name fails, so the recorded messages are the one place where it shows.
    QVERIFY(m_pRecorder->texts().filter(QStringLiteral("QObject::connect")).isEmpty());

    // The radio's reports, before any spectrum is bound.
    QVERIFY(m_radio.waitFor("FA;"));
    // One write with four reports: VFO A at 14074000 Hz, VFO B at 7074000 Hz, mode 2, which the
    // bar holds as code 0 (USB), and FT1, which makes VFO B the current one. The checks retry,
    // because the reports arrive through the event loop.
    m_radio.reply("FA00014074000;FB00007074000;MD2;FT1;");
    QTRY_COMPARE(pBar->bandsPanel()->vfoFq(1), 14074000.0);
    QTRY_COMPARE(pBar->bandsPanel()->vfoFq(2), 7074000.0);
    QTRY_COMPARE(pBar->bandsPanel()->currentVfo(), 2);
    QTRY_COMPARE(pBar->catMode(), 0);

    // The CW button twice: CW, then CW reversed.
    m_radio.m_baReceived.clear();
    pBar->modeButton(2)->click();
    QCOMPARE(pBar->catMode(), 2);
    pBar->modeButton(2)->click();
    QCOMPARE(pBar->catMode(), 11);
    QVERIFY2(m_radio.waitFor("MD3;"), m_radio.m_baReceived.constData());
    QVERIFY2(m_radio.waitFor("MD7;"), m_radio.m_baReceived.constData());
    // indexOf() gives -1 for a missing text, which would pass as earlier, so both waits must
    // succeed before the order is compared.
    QVERIFY(m_radio.m_baReceived.indexOf("MD3;") < m_radio.m_baReceived.indexOf("MD7;"));

    // Push-to-talk and a raw command.
    m_radio.m_baReceived.clear();
    // The commands TX; and RX; go out over the CAT port because bPTTviaCat is true in the element
    // for Kenwood.
    pBar->SetPTT(nullptr, true, 1500.0);
    QVERIFY(m_radio.waitFor("TX;"));
    pBar->SetPTT(nullptr, false, 1500.0);
    QVERIFY(m_radio.waitFor("RX;"));
    // With true the text is read as hexadecimal: the spaces drop out and five bytes reach the
    // radio as they are, without any Kenwood framing.
    pBar->slotCatSendCatCommand(QStringLiteral("fe fe 94 e0 03 fd"), true);
    QVERIFY(m_radio.waitFor(QByteArray::fromHex("fefe94e003fd")));

    // Operating mode SSB: the side from the current VFO's frequency (B).
    QSignalSpy modes(pBar, &CSpectrumTitleBar::signalOnModeChanged);
    // VFO B is current at 7074000 Hz, below 10 MHz, so the voice default becomes LSB with code 1.
    m_pGlobal->setCurrentMode(QStringLiteral("SSB"), QString());
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.at(0).at(0).toUInt(), 1u);
    QCOMPARE(modes.at(0).at(1).toString(), QStringLiteral("LSB"));
    QVERIFY(m_radio.waitFor("MD1;"));
    pBar->bandsPanel()->setVfoFq(14074000, 2);
    pBar->slotCatBarBandChanged(pBar->bandsPanel(), 14074000);
    // Looks at the last signal instead of a count, as setting the frequency may already announce a
    // mode before the direct call does.
    QCOMPARE(modes.last().at(0).toUInt(), 0u);
    QCOMPARE(modes.last().at(1).toString(), QStringLiteral("USB"));
    pBar->bandsPanel()->setVfoFq(10000000, 2);
    pBar->slotCatBarBandChanged(pBar->bandsPanel(), 10000000);
    // Exactly 10 MHz still belongs to the lower side: code 1, where 14074000 Hz gave 0.
    QCOMPARE(modes.last().at(0).toUInt(), 1u);
    // Digital operation takes the driver's digital default.
    m_pGlobal->setCurrentMode(QStringLiteral("RTTY"), QString());
    QCOMPARE(modes.last().at(0).toUInt(), 0u);

    // A frequency set on the panel for VFO B goes to the radio's VFO B.
    m_radio.m_baReceived.clear();
    pBar->bandsPanel()->setVfoFq(7075000, 2);
    // The command carries eleven digits, so 7075000 is filled up with four zeros in front. Waiting
    // for FB first gives the check for a wrong FA command something to rest on.
    QVERIFY2(m_radio.waitFor("FB00007075000;"), m_radio.m_baReceived.constData());
    QVERIFY(!m_radio.m_baReceived.contains("FA00007075000;"));

    // Unloaded: "CAT is OFF", no thread left, the CAT not in use.
    pBar->unloadCatDriver();
    QVERIFY(!pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    QCOMPARE(pBar->nameLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    QCOMPARE(CCatTitleBar::catsInUse().value(QStringLiteral("Kenwood")), false);
    // value() also gives false for a missing key, so contains() is what proves that the CAT is
    // still listed, merely not in use.
    QVERIFY(CCatTitleBar::catsInUse().contains(QStringLiteral("Kenwood")));
    QVERIFY(m_pRecorder->texts().filter(QStringLiteral("QObject::connect")).isEmpty());
}

// The library loads, but without CatConnect no instance is made.
void TestCatBar::libraryWithoutCatConnect()
{
    // A bar that ran a driver with default modes first.
    CCatTitleBar *pBar = makeBar(QStringLiteral("Broken"));
    QCOMPARE(pBar->defaultModes().uVoice, 29u);
    pBar->unloadCatDriver();
    // The fallback true makes a missing entry fail: the CAT must be listed and marked as not in
    // use.
    QCOMPARE(CCatTitleBar::catsInUse().value(QStringLiteral("Broken"), true), false);
    pBar->setCatName(QStringLiteral("NoConnect"));
    // RigNoConnect.so lies in a folder of its own. The catalogue is set back right after loading
    // and before any check, because a failed check leaves the test and later tests would then
    // search the wrong folder.
    CatDriverCatalogue::setFolder(testdirs::catbarDrivers());
    pBar->loadCatDriver();
    CatDriverCatalogue::setFolder(testdirs::binDir("/CatDLLs"));
    // Loaded refers to the library, not to a running instance: the bar stays in its init state and
    // the CAT is not marked as in use.
    QVERIFY(pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT init ..."));
    QCOMPARE(pBar->nameLabel()->styleSheet(), QStringLiteral("color: yellow"));
    QCOMPARE(CCatTitleBar::catsInUse().value(QStringLiteral("NoConnect"), true), false);
    // Both defaults stand at 30 although the bar held 29 for voice while it ran Broken, so loading
    // must not keep the values of the previous driver.
    QCOMPARE(pBar->defaultModes().uDig, 30u);
    QCOMPARE(pBar->defaultModes().uVoice, 30u);
    pBar->unloadCatDriver();
    QVERIFY(!pBar->isDriverLoaded());
    QCOMPARE(CCatTitleBar::catsInUse().value(QStringLiteral("NoConnect"), true), false);
}

void TestCatBar::refusedLibraryName_data()
{
    QTest::addColumn<QString>("cat");
    // This path leads back to the library that Kenwood loads from the same folder, so the refusal
    // comes from the folder part and not from a missing file.
    QTest::newRow("folder part") << "Outside";
    QTest::newRow("no such file") << "Missing";
    QTest::newRow("empty DllName") << "Empty";
    QTest::newRow("not in the list") << "Unknown";
}

// Nothing loads, "CAT is OFF", and no settings file is named after it.
void TestCatBar::refusedLibraryName()
{
    QFETCH(QString, cat);
    // Taken before the bar exists, so anything written by loading, adding a command, unloading or
    // deleting would show up as a difference.
    const QJsonObject before = driverFile();
    const QStringList filesBefore = QDir(m_dir.path()).entryList(QDir::Files);
    CCatTitleBar *pBar = makeBar(cat);
    QVERIFY(!pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    QCOMPARE(pBar->nameLabel()->styleSheet(), QStringLiteral("color: gray"));
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) { static_cast<EditMacroDlg *>(pDlg)->accept(); };
    pBar->slotAddCatCommand();
    // A command can be added without a driver; it lives in the bar alone, and the comparison below
    // shows that it reaches no driver file.
    QCOMPARE(pBar->catCommandButtons().size(), 1);
    pBar->unloadCatDriver();
    // Deleted here so that whatever the bar writes on its way out is done before the files are
    // compared. takeLast() keeps cleanup() from deleting the dock again.
    delete m_lDocks.takeLast();

    QCOMPARE(driverFile(), before);
    QStringList filesAfter = QDir(m_dir.path()).entryList(QDir::Files);
    // The bar may save its own group in Kova4.ini, so that file is left out on both sides.
    filesAfter.removeAll(QStringLiteral("Kova4.ini"));
    QStringList expected = filesBefore;
    expected.removeAll(QStringLiteral("Kova4.ini"));
    QCOMPARE(filesAfter, expected);
}

void TestCatBar::stateDisplay_data()
{
    // Here pixmap is the index given to statePixmap(). Codes 2, 100 and 200 share a tooltip but
    // not a colour and picture, so all of them need a row.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<QString>("tip");
    QTest::newRow("0") << 0 << "color: #99ff99" << 2 << "CAT is ON";
    QTest::newRow("1") << 1 << "color: yellow" << 1 << "CAT init ...";
    QTest::newRow("2") << 2 << "color: red" << 3 << "CAT comport error";
    QTest::newRow("100") << 100 << "color: yellow" << 1 << "CAT comport error";
    QTest::newRow("200") << 200 << "color: yellow" << 1 << "CAT comport error";
    QTest::newRow("300") << 300 << "color: yellow" << 1 << "CAT  not answer from comport";
    QTest::newRow("-1") << -1 << "color: gray" << 0 << "CAT is OFF";
    // A code the bar does not know: gray like -1, but with picture 1 and an empty tooltip.
    QTest::newRow("7") << 7 << "color: gray" << 1 << "";
}

void TestCatBar::stateDisplay()
{
    QFETCH(int, code);
    QFETCH(QString, style);
    QFETCH(int, pixmap);
    QFETCH(QString, tip);
    QDockWidget dock;
    // The bar is declared after its dock and is therefore destroyed first; the other way round the
    // dock would delete a bar that lives on the stack.
    CCatTitleBar bar(nullptr, &dock);
    bar.setSaveOnDestroy(false);
    bar.setCatName(QStringLiteral("IC-7300"));
    bar.slotCatError(code);
    QCOMPARE(bar.nameLabel()->styleSheet(), style);
    QCOMPARE(bar.stateLabel()->pixmap(Qt::ReturnByValue).toImage(), bar.statePixmap(pixmap).toImage());
    QCOMPARE(bar.stateLabel()->toolTip(), tip);
    // The name label has a text for state 0 and one for all the other rows, even where the state
    // label tells of an error.
    QCOMPARE(bar.nameLabel()->toolTip(),
             code == 0 ? QStringLiteral("CAT \"IC-7300\"  is ON") : QStringLiteral("CAT is OFF"));
    QCOMPARE(dock.windowTitle(), QStringLiteral("IC-7300"));
}

// The buttons' modes, and a mode reported by the driver.
void TestCatBar::modeButtonsAndDriverModes()
{
    CCatTitleBar bar(nullptr, nullptr);
    bar.setSaveOnDestroy(false);
    QSignalSpy toDriver(&bar, &CSpectrumTitleBar::signalOnModeChanged);
    QSignalSpy reported(&bar, &CCatTitleBar::signalCatModeChaged);
    // Collects the mode after each click, so a whole cycle can be compared in one line.
    auto press = [&](int iButton, int iTimes) {
        QList<int> codes;
        for (int i = 0; i < iTimes; ++i) {
            bar.modeButton(iButton)->click();
            codes << bar.catMode();
        }
        return codes;
    };
    bar.slotCatMode2(false);
    // A button with several modes steps through them. Button 2 goes from 2 to 11; button 6 runs
    // through 5, 6 and 24 and is back at 5 on the fourth press.
    QCOMPARE(press(2, 2), (QList<int> {2, 11}));
    bar.slotCatMode2(false);
    QCOMPARE(press(6, 4), (QList<int> {5, 6, 24, 5}));
    bar.slotCatMode2(false);
    QCOMPARE(press(5, 2), (QList<int> {9, 10}));
    // Every press announces its mode once.
    toDriver.clear();
    QCOMPARE(press(0, 1), QList<int> {1});
    QCOMPARE(press(3, 1), QList<int> {3});
    QCOMPARE(press(4, 1), QList<int> {4});
    QCOMPARE(toDriver.size(), 3);
    // Clicks announce a mode towards the driver only; signalCatModeChaged is kept for modes that
    // the driver reports.
    QCOMPARE(reported.size(), 0);

    toDriver.clear();
    bar.slotModeChanged(11, QStringLiteral("CW-R"));
    QVERIFY(bar.modeButton(0)->isChecked());
    QVERIFY(bar.modeButton(2)->isChecked());
    QCOMPARE(toDriver.size(), 1);
    QCOMPARE(toDriver.at(0).at(0).toUInt(), 11u);
    // A reported mode goes out on both signals with different texts: here the side chosen by the
    // bar, on signalCatModeChaged the driver's own text.
    QCOMPARE(toDriver.at(0).at(1).toString(), QStringLiteral("LSB"));
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.at(0).at(0).toUInt(), 11u);
    QCOMPARE(reported.at(0).at(1).toString(), QStringLiteral("CW-R"));
    bar.slotModeChanged(24, QString());
    // One character for each button, button 0 first. Mode 24 lights buttons 4 and 6, and mode 16
    // below lights button 3 alone, so the earlier lights must go out.
    QString lit;
    for (int i = 0; i < CSpectrumTitleBar::kModeButtons; ++i)
        lit += bar.modeButton(i)->isChecked() ? '1' : '0';
    QCOMPARE(lit, QStringLiteral("0000101"));
    bar.slotModeChanged(16, QString());
    lit.clear();
    for (int i = 0; i < CSpectrumTitleBar::kModeButtons; ++i)
        lit += bar.modeButton(i)->isChecked() ? '1' : '0';
    QCOMPARE(lit, QStringLiteral("0001000"));
}

// Without a panel, or with a panel at 0 Hz, voice operation changes nothing.
void TestCatBar::defaultModesOfTheDriver()
{
    CCatTitleBar *pBar = makeBar(QStringLiteral("Broken"));
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT comport error"));
    // Broken stores no idefVoice and still gets 29, the same as the stored 0 of Kenwood.
    QCOMPARE(pBar->defaultModes().uVoice, 29u);
    // Mode 4 is neither a side band nor CW, so any default wrongly applied below would change it.
    pBar->slotModeChanged(4, QString());
    // The choice between USB and LSB needs a frequency, and 0 Hz gives none.
    pBar->bandsPanel()->setVfoFq(0, 1);
    pBar->bandsPanel()->setCurrentVfo(1);
    QSignalSpy modes(pBar, &CSpectrumTitleBar::signalOnModeChanged);
    m_pGlobal->setCurrentMode(QStringLiteral("SSB"), QString());
    QCOMPARE(modes.size(), 0);
    // The panel itself lives on in its dock; the host just no longer finds it, and
    // refreshPanelBinding() has to let go of it.
    m_pHost->m_mapPanels.clear();
    pBar->refreshPanelBinding();
    QVERIFY(!pBar->bandsPanel());
    // Called directly, since the operating mode is SSB already and no change would set it off.
    pBar->slotGlobalModeChanged();
    QCOMPARE(modes.size(), 0);
    QCOMPARE(pBar->catMode(), 4);
    m_pGlobal->setCurrentMode(QStringLiteral("CW"), QString());
    // CW needs no side, so its default applies even without a panel. Broken stores no idefCW and
    // gets 2, where the stored 1 of Kenwood gives 11.
    QCOMPARE(pBar->catMode(), 2);
}

// Three commands; the second removed: the file keeps the stored numbers,
// the buttons are numbered anew.
void TestCatBar::removeSecondOfThree()
{
    CCatTitleBar *pBar = makeBar(QStringLiteral("Broken"));
    QCOMPARE(pBar->catCommandButtons().size(), 3);
    QCOMPARE(pBar->catCommandButtons().at(1)->text(), QStringLiteral("two"));
    // Cancelled first, then removed and confirmed.
    rightClick(pBar->catCommandButtons().at(1));
    QCOMPARE(pBar->catCommandButtons().size(), 3);
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) { static_cast<EditMacroDlg *>(pDlg)->slotRemoveCommand(); };
    rightClick(pBar->catCommandButtons().at(1));
    QCOMPARE(m_pPrompt->m_lBoxes, QStringList {"Are you sure you want to delete the macro?"});
    // The removed button may still be waiting for its deferred deletion, as it was handling the
    // click. Carrying that out now lets findChildren() below count only living buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QJsonArray stored = driverFile()
                                  .value("Settings")
                                  .toArray()
                                  .at(1)
                                  .toObject()
                                  .value("Broken")
                                  .toObject()
                                  .value("CatCommands")
                                  .toArray();
    QCOMPARE(stored.size(), 2);
    // The first command keeps its key and the third stays Macros_3; the gap at 2 is not closed in
    // the file, though the third button becomes catCmd_1.
    QCOMPARE(stored.at(0).toObject().keys(), QStringList {"Macros_1"});
    QCOMPARE(stored.at(1).toObject().keys(), QStringList {"Macros_3"});
    QCOMPARE(stored.at(1).toObject().value("Macros_3").toObject(), command("three", "04 05", "#0000ff"));
    // Only the commands are rewritten; the other settings of the CAT must survive.
    QCOMPARE(driverFile().value("Settings").toArray().at(1).toObject().value("Broken").toObject().value("iComPort"),
             QJsonValue(49));
    QStringList names;
    for (QPushButton *pButton : pBar->catCommandButtons())
        names << pButton->objectName() + ' ' + pButton->text();
    QCOMPARE(names, (QStringList {"catCmd_0 one", "catCmd_1 three"}));
    QCOMPARE(pBar->findChildren<QPushButton *>(QRegularExpression("^catCmd_")).size(), 2);

    // An accepted edit changes the button only; the file stays.
    const QJsonObject before = driverFile();
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) {
        pDlg->findChild<QLineEdit *>("lineEdit")->setText("edited");
        static_cast<EditMacroDlg *>(pDlg)->accept();
    };
    rightClick(pBar->catCommandButtons().at(0));
    QCOMPARE(pBar->catCommandButtons().at(0)->text(), QStringLiteral("edited"));
    QCOMPARE(driverFile(), before);
}

// An element holding another number is read by its position.
void TestCatBar::commandAtPositionZero()
{
    const QJsonArray odd {QJsonObject {{"Macros_7", command("seven", "07", "#123456")}},
                          QJsonObject {{"Macros_2", QJsonObject {{"text", "08"}}}}};
    // Replaces the file from init() before the bar is made, since the commands are read when the
    // driver loads.
    writeSettingsFile({QJsonObject {{"Broken", QJsonObject {{"iComPort", 49}, {"CatCommands", odd}}}}});
    CCatTitleBar *pBar = makeBar(QStringLiteral("Broken"));
    QCOMPARE(pBar->catMacros().size(), 2);
    // The stored key says 7, but the element stands first, so its number is 0.
    QCOMPARE(pBar->catMacros().at(0).m_iId, 0);
    QCOMPARE(pBar->catMacros().at(0).m_stLabel, QStringLiteral("seven"));
    QCOMPARE(pBar->catMacros().at(0).m_stText, QStringLiteral("07"));
    QCOMPARE(pBar->catMacros().at(1).m_stLabel, QString());
    // A stored command without a colour becomes white, and one without a label keeps an empty one.
    QCOMPARE(pBar->catMacros().at(1).m_color, QColor("#ffffff"));
    // A command without a label: the tooltip has no title part.
    const QString stTip = pBar->catCommandButtons().at(1)->toolTip();
    QCOMPARE(stTip, QStringLiteral("<img style='float:left;' src=':/res/16x16/scroll.png'><br/>User CAT command ( "
                                   "<b>1</b> ).<br/>Right - click to edit."));
    QVERIFY(pBar->catCommandButtons().at(0)->toolTip().contains(
        "<div align='center'><b><u>seven</u><b/></div><br/>User CAT command ( <b>0</b> )"));
}

void TestCatBar::addedCommandLabels()
{
    CCatTitleBar *pBar = makeBar(QStringLiteral("Fresh"));
    QStringList labels;
    m_pPrompt->m_fnDialog = [&labels](QDialog *pDlg) {
        // Reads the label that the editor proposes before accepting it. Fresh has no stored
        // commands, so the numbers start at 0 and grow with each button.
        labels << pDlg->findChild<QLineEdit *>("lineEdit")->text();
        static_cast<EditMacroDlg *>(pDlg)->accept();
    };
    pBar->slotAddCatCommand();
    pBar->slotAddCatCommand();
    pBar->slotAddCatCommand();
    QCOMPARE(labels, (QStringList {"Command 0", "Command 1", "Command 2"}));
    QCOMPARE(pBar->catCommandButtons().size(), 3);
    // A closed dialog adds nothing; an empty label is refused with a box.
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) { pDlg->reject(); };
    pBar->slotAddCatCommand();
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) {
        pDlg->findChild<QLineEdit *>("lineEdit")->clear();
        static_cast<EditMacroDlg *>(pDlg)->accept();
    };
    pBar->slotAddCatCommand();
    // Also shows that the three accepted dialogs and the closed one raised no box.
    QCOMPARE(m_pPrompt->m_lBoxes, QStringList {"The label is required"});
    QCOMPARE(pBar->catCommandButtons().size(), 3);
}

void TestCatBar::commandColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("light1");
    QTest::addColumn<QColor>("light2");
    QTest::addColumn<QColor>("text");
    // A colour counts as light or dark by 11 * red + 16 * green + 5 * blue. Light ones get shades
    // 8 and 24 lower, dark ones 24 and 8 higher, so light1 is the brighter in each row. The text
    // is the inverse colour: white gives 255 - 255 = 0.
    QTest::newRow("white") << QColor(255, 255, 255) << QColor("#f7f7f7") << QColor("#e7e7e7") << QColor("#000000");
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(24, 24, 24) << QColor(8, 8, 8) << QColor("#ffffff");
    // 11 * 100 + 16 * 150 + 5 * 100 = 4000: dark, capped shades.
    QTest::newRow("just dark") << QColor(100, 150, 100) << QColor(124, 174, 124) << QColor(108, 158, 108)
                               << QColor(155, 105, 155);
    // 11 * 0 + 16 * 255 + 5 * 4 = 4100: light.
    QTest::newRow("just light") << QColor(0, 255, 4) << QColor(0, 247, 0) << QColor(0, 231, 0) << QColor(255, 0, 251);
    // 11 * 250 = 2750: dark, and the shades stop at 255.
    QTest::newRow("bright red") << QColor(250, 0, 0) << QColor(255, 24, 24) << QColor(255, 8, 8) << QColor(5, 255, 255);
}

void TestCatBar::commandColours()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, light1);
    QFETCH(QColor, light2);
    QFETCH(QColor, text);
    CCatTitleBar bar(nullptr, nullptr);
    bar.setSaveOnDestroy(false);
    SMacro macro(0, MacroSetCat);
    macro.m_stLabel = QStringLiteral("c");
    macro.m_color = colour;
    bar.createCatCommandButtons(macro);
    const QString stSheet = bar.catCommandButtons().at(0)->styleSheet();
    // The whole sheet is compared as text, so a changed space fails too. Placeholder 3 is light2
    // and 4 is light1: the pressed gradient runs from light2 to light1 and the hover gradient the
    // other way.
    const QString stExpected =
        QStringLiteral("QPushButton { background-color: %1;color: %2;border-radius: 4px;border: 2px solid #1d1d1d; "
                       "outline: 1px;} QPushButton:pressed {background-color:qlineargradient(x1: 0, y1: 0, x2: 0, "
                       "y2: 1, stop : 0 %3, stop: 1 %4);border-style: outset;} QPushButton:hover:!pressed "
                       "{background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 %4, stop: 1 "
                       "%3);border-color: 0x646464; }")
            .arg(colour.name(), text.name(), light2.name(), light1.name());
    QCOMPARE(stSheet, stExpected);
}

void TestCatBar::commandGridAndClick()
{
    CCatTitleBar bar(nullptr, nullptr);
    bar.setSaveOnDestroy(false);
    for (int i = 0; i < 5; ++i) {
        SMacro macro(i, MacroSetCat);
        macro.m_stLabel = QStringLiteral("c%1").arg(i);
        // Gives the fourth command the text 03, which the click below must send.
        macro.m_stText = QStringLiteral("0%1").arg(i);
        bar.createCatCommandButtons(macro);
    }
    QPushButton *pFifth = bar.catCommandButtons().at(4);
    QCOMPARE(pFifth->objectName(), QStringLiteral("catCmd_4"));
    QCOMPARE(pFifth->size(), QSize(54, 24));
    auto *pGrid = qobject_cast<QGridLayout *>(pFifth->parentWidget()->layout());
    QVERIFY(pGrid);
    int iRow = -1, iColumn = -1, iRowSpan = 0, iColumnSpan = 0;
    pGrid->getItemPosition(pGrid->indexOf(pFifth), &iRow, &iColumn, &iRowSpan, &iColumnSpan);
    // The grid has two columns: button 4 lands in row 4 / 2 = 2, column 4 % 2 = 0, and button 3 in
    // row 1, column 1.
    QCOMPARE(iRow, 2);
    QCOMPARE(iColumn, 0);
    pGrid->getItemPosition(pGrid->indexOf(bar.catCommandButtons().at(3)), &iRow, &iColumn, &iRowSpan, &iColumnSpan);
    QCOMPARE(iRow, 1);
    QCOMPARE(iColumn, 1);

    // A click sends the command's text as hexadecimal; odd names do nothing.
    QSignalSpy sent(&bar, &CSpectrumTitleBar::signalSendCatCommand);
    bar.catCommandButtons().at(3)->click();
    // There is no ninth command, and the next two names do not have the form catCmd_ and a number.
    // The single signal counted below is the one from the click.
    bar.slotCatCmdClicked(QStringLiteral("catCmd_9"));
    bar.slotCatCmdClicked(QStringLiteral("cat_Cmd_1"));
    bar.slotCatCmdClicked(QStringLiteral("catCmd"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("03"));
    QCOMPARE(sent.at(0).at(1).toBool(), true);

    // The two pages.
    QCOMPARE(bar.stack()->currentIndex(), 1);
    bar.findChild<QToolButton *>("btnShowCatCommands")->click();
    QCOMPARE(bar.stack()->currentIndex(), 2);
    QCOMPARE(bar.stage(), 2);
    bar.findChild<QToolButton *>("btnShowCatModes")->click();
    QCOMPARE(bar.stack()->currentIndex(), 1);
    QCOMPARE(bar.stage(), 1);
}

// A CAT whose driver file has no element yet: its commands are written at
// unload, beside what the file held.
void TestCatBar::freshCatKeepsItsCommands()
{
    CCatTitleBar *pBar = makeBar(QStringLiteral("Fresh"));
    QVERIFY(pBar->isDriverLoaded());
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) {
        // Only the text is filled in; the label stays as proposed and the colour stays white, as
        // the stored values below show.
        pDlg->findChild<QPlainTextEdit *>("plainTextEdit")->setPlainText("fe fe");
        static_cast<EditMacroDlg *>(pDlg)->accept();
    };
    pBar->slotAddCatCommand();
    pBar->unloadCatDriver();
    const QJsonArray settings = driverFile().value("Settings").toArray();
    // The two elements from init() keep their places and Fresh is added as the third.
    QCOMPARE(settings.size(), 3);
    QCOMPARE(settings.at(0).toObject().keys(), QStringList {"Kenwood"});
    QCOMPARE(settings.at(1).toObject().value("Broken").toObject().value("CatCommands").toArray().size(), 3);
    const QJsonArray fresh = settings.at(2).toObject().value("Fresh").toObject().value("CatCommands").toArray();
    QCOMPARE(fresh.size(), 1);
    // The first command, number 0 in the bar, is stored as Macros_1, just like the commands that
    // init() writes.
    const QJsonObject first = fresh.at(0).toObject().value("Macros_1").toObject();
    QCOMPARE(first.value("label").toString(), QStringLiteral("Command 0"));
    QCOMPARE(first.value("text").toString(), QStringLiteral("fe fe"));
    QCOMPARE(first.value("color").toString(), QStringLiteral("#ffffff"));
    // QJsonObject gives its keys in alphabetical order, so the list does not depend on the order
    // of writing.
    QCOMPARE(first.keys(), (QStringList {"color", "label", "name", "text"}));

    // Loaded again, the command is back.
    pBar->loadCatDriver();
    // One button, not two: loading must replace the buttons of the previous run instead of adding
    // to them.
    QCOMPARE(pBar->catCommandButtons().size(), 1);
    QCOMPARE(pBar->catMacros().at(0).m_stText, QStringLiteral("fe fe"));
}

// The start-up dock " N/A " takes a CAT: its group goes, the CAT's group
// comes, the driver loads.
void TestCatBar::chooseCatForStartUpDock()
{
    // Built by hand because makeBar() would write a dllCatName and enter a panel, and the start-up
    // dock has neither.
    auto *pDock = new QDockWidget;
    m_lDocks << pDock;
    {
        Settings settings;
        settings.beginGroup(catBarGroupPath(QStringLiteral(" N/A ")));
        // A stage other than the usual 1, so that the checks can follow it into the bar and later
        // into the group of the chosen CAT.
        settings.setValue(QStringLiteral("Stage"), 2);
        auto *pBar = new CCatTitleBar(&settings, pDock);
        settings.endGroup();
        pDock->setTitleBarWidget(pBar);
        pBar->setCatName(QStringLiteral(" N/A "));
    }
    // The Settings object ended with the block above, so from here on the bar has to manage
    // without the pointer it was given.
    auto *pBar = qobject_cast<CCatTitleBar *>(pDock->titleBarWidget());
    QVERIFY(!pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    QCOMPARE(pBar->stage(), 2);
    // Puts the group of the start-up dock into the file; otherwise its absence at the end would
    // prove nothing.
    pBar->saveBarSettings();

    QSignalSpy bound(pBar, &CCatTitleBar::signalBindCatChanged);
    QSignalSpy relayed(m_pHub, &CManagerSlotSignal::signalSSBindCatChanged);
    // Cancelled: nothing changes.
    pBar->slotShowCat();
    QCOMPARE(pBar->catName(), QStringLiteral(" N/A "));
    m_pPrompt->m_fnDialog = [](QDialog *pDlg) {
        auto *pList = pDlg->findChild<QListWidget *>("listCats");
        // value(0) gives null when the name is not in the list, so the test then fails at the
        // checks below instead of reading past the end.
        pList->setCurrentItem(pList->findItems("Broken", Qt::MatchExactly).value(0));
        pDlg->accept();
    };
    pBar->slotShowCat();
    QCOMPARE(pBar->catName(), QStringLiteral("Broken"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("Broken"));
    // The dock's object name has to follow the CAT as well as its title, since Qt uses it to
    // recognise a dock when a saved window layout is restored.
    QCOMPARE(pDock->objectName(), QStringLiteral("Broken"));
    QVERIFY(pBar->isDriverLoaded());
    QCOMPARE(pBar->catCommandButtons().size(), 3);
    QCOMPARE(bound.size(), 1);
    QCOMPARE(bound.at(0).at(1).toString(), QStringLiteral("Broken"));
    // The hub passes the bar's signal on once, so listeners at the hub learn of the change without
    // knowing the bar.
    QCOMPARE(relayed.size(), 1);

    Settings settings;
    settings.beginGroup(QStringLiteral("CAT_SettingsData/SpectrumTitleBar"));
    QCOMPARE(settings.childGroups(), QStringList {"Broken"});
    QCOMPARE(settings.value("Broken/dllCatName").toString(), QStringLiteral("Broken"));
    // The new group takes over the stage of the start-up dock rather than starting at 1.
    QCOMPARE(settings.value("Broken/Stage").toInt(), 2);
}

QTEST_MAIN(TestCatBar)
#include "tst_catbar.moc"

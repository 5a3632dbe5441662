// The receive window's panel records and mode settings file, and how the
// operator works it: the tool bar in the main window's status-bar stacks,
// the mode list and the keys typed into the window.

#include "app/widgets/menubutton.h"
#include "config/settings.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "textviews/popupstatusbar.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"
#include "textviews/txviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/modehost/commalocale.h"
#include "tests/sound/descriptortools.h"
#include "tests/sound/fakesoundbackend.h"
#include "tests/textviews/rxviewfixture.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <clocale>
#include <memory>

namespace {

// The main window as the receive windows see it: docks, and a status bar
// with the two stacks.
struct MainRig
{
    // Declared before the window, so it is destroyed after it: the docks go first in the
    // destructor body, then the window, then these services, which the receive windows may use
    // until their end.
    FakeMainServices services;
    QMainWindow window;
    // Both stacks belong to widgets inside the status bar; the rig keeps plain pointers to them
    // for the tests to look at.
    QStackedLayout *pRxStack = nullptr;
    QStackedLayout *pModeStack = nullptr;

    // Builds the status bar with the object names the receive windows search for. A stack under
    // another name is not found, which stacksShowTheWindowsBar uses, so these strings must match
    // the ones the window looks up.
    MainRig()
    {
        auto *pBar = new QStatusBar(&window);
        window.setStatusBar(pBar);
        auto *pRx = new QWidget(pBar);
        pRx->setObjectName(QStringLiteral("rxControlWidget"));
        pRxStack = new QStackedLayout(pRx);
        pRxStack->setObjectName(QStringLiteral("RxStackControls"));
        // A blank page holds index 0, so the stack is never empty and each window's tool bar adds
        // one to the count: two windows make 3.
        pRxStack->addWidget(new QWidget);
        pBar->addPermanentWidget(pRx);
        auto *pControls = new QWidget(pBar);
        pControls->setObjectName(QStringLiteral("controlWidget"));
        pModeStack = new QStackedLayout(pControls);
        pModeStack->setObjectName(QStringLiteral("StackControls"));
        // Page 0 is what the mode stack falls back to for a window without a mode; the control
        // widgets of real modes come after it.
        pModeStack->addWidget(new QWidget);
        pBar->addPermanentWidget(pControls);
    }
    // The receive windows go before the status bar, as in the main
    // window's teardown.
    ~MainRig() { qDeleteAll(window.findChildren<CRxViewDock *>(QString(), Qt::FindDirectChildrenOnly)); }
    // Hands back a view owned by its dock, which the main window owns. The dock has to be a direct
    // child of the window, because that is where the rig's destructor searches for docks to
    // delete.
    CRxView *addView(const QString &stMode)
    {
        auto *pView = new CRxView(&window, stMode);
        auto *pDock = new CRxViewDock(&window);
        // Reparents the view from the window to the dock. From here on parentWidget() is the dock,
        // which the tests cast to CRxViewDock.
        pDock->setWidget(pView);
        window.addDockWidget(Qt::TopDockWidgetArea, pDock);
        return pView;
    }
};

// A fake sound card registry for the window's input binding.
struct Registry
{
    // Comes before the device list so that the fake is in place while the list is built and is
    // still there when the list is destroyed.
    FakeFactoryScope fake;
    SoundDevices devices {{cardEntry(QStringLiteral("Line in"))}, {cardEntry(QStringLiteral("Speakers"))}};
    // The receive windows reach the registry through this global. It is set only while a Registry
    // lives, so tests without one, such as restoreDefaults, find no device to bind.
    Registry() { g_pSoundDevices = &devices; }
    ~Registry() { g_pSoundDevices = nullptr; }
};

// Lists bare file names, not paths. The list is empty both for a folder without such files and for
// a folder that does not exist yet.
QStringList jsonFiles()
{
    return QDir(userDataDir()).entryList({QStringLiteral("*.JSON")}, QDir::Files);
}

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray fileBytes(const QString &stPath)
{
    QFile file(stPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds its own MainRig, drives a receive window through its public calls or simulated
// input, and then looks at the ini file, the mode's JSON file, the trace or the operations the
// test mode recorded. What outlives a single test is the scratch folder, the user data folder, the
// saving flag and the message recorder; cleanup() resets the flag and removes the JSON files.
class TestRxViewSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // Runs once after the last test, when no further check() can follow.
    void cleanupTestCase() { m_pRecorder.reset(); }

    void roundTrip();
    void restoreDefaults();
    void uuidThirdGroup_data();
    void uuidThirdGroup();
    void windowWithoutMode();
    void noSaveFlagKeepsTheIni();
    void modeSettingsWithDecimalPoints();
    void loadIsTraced();
    void toolBarButtons();
    void stacksShowTheWindowsBar();
    void rightClickOpensModeSettings();
    void choosingTheHostedMode();
    void hidingTxControlsEndsTransmission();
    void keys_data();
    void keys();
    void weakSignalHidesClearAndTx();

private:
    // One folder for the whole run. Ini files written by one test stay there for the next, so each
    // test uses its own file names or removes the file first.
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

// A failure here makes Qt Test skip every test function, so the tests can rely on the plugins
// being in place.
void TestRxViewSettings::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    // The helper reports a problem as text; an empty string means the plugins are ready.
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // A static setting that holds for the whole process, so no test waits through the pause when
    // it switches modes.
    CRxView::setModeSwitchPauseMs(0);
}

// Runs after every test and every data row, also after a failed one. Tests can therefore return
// early from a failed check without leaving the saving flag set or a mode file behind.
void TestRxViewSettings::cleanup()
{
    Settings::setSavingDisabled(false);
    // Several tests compare the complete list of JSON files, for instance exactly one after a save
    // or none without a mode, so each has to start from a folder without them.
    for (const QString &stName : jsonFiles())
        QFile::remove(QDir(userDataDir()).filePath(stName));
    m_pRecorder->check();
}

// Writes a panel record by hand, restores a window from it, changes the mode's state and saves to
// a second file. Reading that second file shows which values were carried through and which were
// taken from the live window.
void TestRxViewSettings::roundTrip()
{
    // Created before the rig so that it outlives the windows bound to its device.
    Registry registry;
    const QUuid uuid(QStringLiteral("{12345678-9abc-4def-8123-456789abcdef}"));
    const QString stIn = m_scratch.filePath(QStringLiteral("in.ini"));
    {
        // The inner block ends the QSettings object, which writes the values to disk before the
        // file is opened again for the restore.
        QSettings ini(stIn, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Rx0"));
        ini.setValue(QStringLiteral("soundInfoKey"), registry.devices.deviceInfo(0)->key);
        ini.setValue(QStringLiteral("soundChannel"), 2);
        ini.setValue(QStringLiteral("soundSampleRate"), 48000);
        ini.setValue(QStringLiteral("deviceID"), 3);
        ini.setValue(QStringLiteral("UUID"), uuid);
        // The opposite of the default, which restoreDefaults shows to be true; a value that was
        // not read would be noticed.
        ini.setValue(QStringLiteral("autohide"), false);
        ini.setValue(QStringLiteral("colorRx"), QStringLiteral("#112233"));
        ini.setValue(QStringLiteral("colorTx"), QStringLiteral("#445566"));
        // Only the declarations are stored. The window wraps them as "QTextEdit{ font-size:12pt;
        // }" for its style sheet, and the save has to give back the bare text.
        ini.setValue(QStringLiteral("font"), QStringLiteral("font-size:12pt;"));
        ini.endGroup();
    }
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    auto *pDock = qobject_cast<CRxViewDock *>(pView->parentWidget());
    {
        QSettings ini(stIn, QSettings::IniFormat);
        pView->restoreSettings(0, &ini, pDock);
    }
    // The stored deviceID 3 becomes the dock's title text, and the window title adds the mode: "3:
    // PSK".
    QCOMPARE(pDock->titleText(), QStringLiteral("3"));
    QCOMPARE(pDock->windowTitle(), QStringLiteral("3: PSK"));
    QCOMPARE(pView->styleSheet(), QStringLiteral("QTextEdit{ font-size:12pt; }"));
    QCOMPARE(pView->deviceIndex(), 0);
    QCOMPARE(pView->channel(), 2);
    QVERIFY(pView->ownInputDevice());
    QVERIFY(!qobject_cast<PopupStatusBar *>(pView->statusBar())->isAutoHide());
    // These values are not in the input record. They are set on the mode itself, so the save must
    // fetch them from there.
    pView->mode()->setRxFrequency(1500.0, true);
    pView->mode()->setRxLocked(true);
    pView->mode()->setTxLocked(true);
    pView->mode()->m_iModeIndex = 7;

    const QString stOut = m_scratch.filePath(QStringLiteral("out.ini"));
    QSettings ini(stOut, QSettings::IniFormat);
    pView->saveSettings(0, &ini, pDock);
    ini.beginGroup(QStringLiteral("Rx0"));
    QStringList keys = ini.childKeys();
    // The complete set of keys: a key added to or dropped from the record makes the comparison
    // fail and has to be changed here too.
    QStringList expected {"ModeName",     "geometry",        "state",     "soundInfoIndex", "soundInfoKey",
                          "soundChannel", "soundSampleRate", "deviceID",  "UUID",           "autohide",
                          "colorRx",      "colorTx",         "script",    "font",           "fq",
                          "fqTx",         "rxFqFixed",       "txFqFixed", "ModeIdx"};
    // childKeys() does not follow the order of this list, so both sides are sorted before they are
    // compared.
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(ini.value("ModeName").toString(), QStringLiteral("PSK"));
    // The input named the device by key only; the index is written from the device the window
    // actually bound.
    QCOMPARE(ini.value("soundInfoIndex").toInt(), 0);
    QCOMPARE(ini.value("soundInfoKey").toString(), registry.devices.deviceInfo(0)->key);
    QCOMPARE(ini.value("soundChannel").toInt(), 2);
    QCOMPARE(ini.value("soundSampleRate").toInt(), 48000);
    QCOMPARE(ini.value("deviceID").toInt(), 3);
    QCOMPARE(ini.value("UUID").toUuid(), uuid);
    QCOMPARE(ini.value("autohide").toBool(), false);
    QCOMPARE(ini.value("colorRx").toString(), QStringLiteral("#112233"));
    QCOMPARE(ini.value("colorTx").toString(), QStringLiteral("#445566"));
    QCOMPARE(ini.value("script").toString(), QString());
    QCOMPARE(ini.value("font").toString(), QStringLiteral("font-size:12pt;"));
    QCOMPARE(ini.value("fq").toDouble(), 1500.0);
    QCOMPARE(ini.value("rxFqFixed").toInt(), 1);
    QCOMPARE(ini.value("txFqFixed").toInt(), 1);
    QCOMPARE(ini.value("ModeIdx").toInt(), 7);
    ini.endGroup();
    // The transmit panel has a group of its own under the same number, with nothing but its
    // geometry and state.
    ini.beginGroup(QStringLiteral("Tx0"));
    keys = ini.childKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList {"geometry", "state"}));
    QVERIFY(!ini.value("state").toByteArray().isEmpty());
    ini.endGroup();
    // The mode's own file is written with the panels.
    QCOMPARE(jsonFiles(), QStringList {QStringLiteral("RxModePSK.JSON")});
}

// Restores from a file that does not exist, so each value falls back to its default. Defaults
// without a getter, such as the colours and the UUID, are read from the record the window then
// saves.
void TestRxViewSettings::restoreDefaults()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    auto *pDock = qobject_cast<CRxViewDock *>(pView->parentWidget());
    QSettings ini(m_scratch.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    // Panel 4 rather than 0 shows that the number only picks the group: the save below goes to
    // "Rx4", while the title is still "1".
    pView->restoreSettings(4, &ini, pDock);
    QCOMPARE(pDock->titleText(), QStringLiteral("1"));
    QVERIFY(qobject_cast<PopupStatusBar *>(pView->statusBar())->isAutoHide());
    QVERIFY(pView->styleSheet().isEmpty());
    QCOMPARE(pView->channel(), 1);
    QCOMPARE(pView->sampleRate(), 12000);
    // Without a registry no device is bound.
    QCOMPARE(pView->deviceIndex(), -1);
    QVERIFY(!pView->ownInputDevice());
    // A separate output file keeps empty.ini unwritten.
    const QString stSaved = m_scratch.filePath(QStringLiteral("defaults.ini"));
    QSettings out(stSaved, QSettings::IniFormat);
    pView->saveSettings(4, &out, pDock);
    out.beginGroup(QStringLiteral("Rx4"));
    QCOMPARE(out.value("colorRx").toString(), QStringLiteral("#000000"));
    QCOMPARE(out.value("colorTx").toString(), QStringLiteral("#808080"));
    QCOMPARE(out.value("deviceID").toInt(), 1);
    // A first start: all zero but the random third group (version 4).
    QVERIFY2(QRegularExpression(QStringLiteral("^\\{00000000-0000-4[0-9a-f]{3}-0000-000000000000\\}$"))
                 .match(out.value("UUID").toUuid().toString())
                 .hasMatch(),
             qPrintable(out.value("UUID").toUuid().toString()));
}

// The two rows differ only in the third group, which decides whether a stored UUID is kept or
// completed.
void TestRxViewSettings::uuidThirdGroup_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("third group set") << "{11111111-2222-3333-4444-555555555555}" << true;
    QTest::newRow("third group zero") << "{11111111-2222-0000-4444-555555555555}" << false;
}

// Restores from Rx0 and saves to Rx1 of the same file, so the stored UUID and the one the window
// ended up with can be compared.
void TestRxViewSettings::uuidThirdGroup()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("CW"));
    auto *pDock = qobject_cast<CRxViewDock *>(pView->parentWidget());
    const QString stIni = m_scratch.filePath(QStringLiteral("uuid.ini"));
    // The file of the previous row is still in the scratch folder and would bring its Rx1 record
    // along.
    QFile::remove(stIni);
    QSettings ini(stIni, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Rx0/UUID"), QUuid(stored));
    pView->restoreSettings(0, &ini, pDock);
    pView->saveSettings(1, &ini, pDock);
    const QUuid saved = ini.value(QStringLiteral("Rx1/UUID")).toUuid();
    const QUuid original(stored);
    if (kept) {
        QCOMPARE(saved, original);
    } else {
        // Only the third group may change. For the row with 0000 there, data1 stays 0x11111111,
        // data2 stays 0x2222, the eight bytes of data4 stay as they were, and data3 becomes
        // something other than zero.
        QCOMPARE(saved.data1, original.data1);
        QCOMPARE(saved.data2, original.data2);
        QVERIFY(saved.data3 != 0);
        QVERIFY(std::equal(saved.data4, saved.data4 + 8, original.data4));
    }
}

// With "NONE" the window hosts no mode, so mode() is null. Saving must still work: no device is
// index -1, the frequencies, locks and mode index are zero, and no mode file is written.
void TestRxViewSettings::windowWithoutMode()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("NONE"));
    QVERIFY(!pView->mode());
    QSettings ini(m_scratch.filePath(QStringLiteral("nomode.ini")), QSettings::IniFormat);
    pView->saveSettings(0, &ini, pView->findDock());
    ini.beginGroup(QStringLiteral("Rx0"));
    QCOMPARE(ini.value("soundInfoIndex").toInt(), -1);
    QCOMPARE(ini.value("fq").toDouble(), 0.0);
    QCOMPARE(ini.value("fqTx").toDouble(), 0.0);
    QCOMPARE(ini.value("rxFqFixed").toInt(), 0);
    QCOMPARE(ini.value("txFqFixed").toInt(), 0);
    QCOMPARE(ini.value("ModeIdx").toInt(), 0);
    QVERIFY(jsonFiles().isEmpty());
}

// The saving flag covers the ini file only. The mode's own JSON file is written all the same, as
// the last check shows.
void TestRxViewSettings::noSaveFlagKeepsTheIni()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    const QString stIni = m_scratch.filePath(QStringLiteral("nosave.ini"));
    {
        QSettings ini(stIni, QSettings::IniFormat);
        // CW is stored while the window hosts PSK, so a save that got through would change the
        // file's bytes.
        ini.setValue(QStringLiteral("Rx0/ModeName"), QStringLiteral("CW"));
    }
    const QByteArray baBefore = fileBytes(stIni);
    Settings::setSavingDisabled(true);
    {
        // Closed before the comparison, because QSettings may hold changes back until it is
        // destroyed.
        QSettings ini(stIni, QSettings::IniFormat);
        pView->saveSettings(0, &ini, pView->findDock());
    }
    QCOMPARE(fileBytes(stIni), baBefore);
    QCOMPARE(jsonFiles(), QStringList {QStringLiteral("RxModePSK.JSON")});
}

// The mode's settings must come out with a decimal point even when the C library's numeric locale
// uses a comma: 1234.5 has to be stored as "1234.50", not "1234,50".
void TestRxViewSettings::modeSettingsWithDecimalPoints()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    pView->mode()->setRxFrequency(1234.5, true);
    // Changes LC_NUMERIC for the whole process and returns the locale's name, or an empty array
    // when no such locale is installed; the test is skipped then.
    const QByteArray baLocale = selectCommaNumericLocale(m_scratch.path());
    if (baLocale.isEmpty())
        QSKIP("no numeric locale with a decimal comma");
    QSettings ini(m_scratch.filePath(QStringLiteral("locale.ini")), QSettings::IniFormat);
    pView->saveSettings(0, &ini, pView->findDock());
    // Remembers whether the caller's locale was still in force after the save, then goes back to
    // "C" before the first check. A failing QVERIFY returns at once and would otherwise leave the
    // comma locale to the tests that follow.
    const bool bCommaAfter = QByteArray(std::setlocale(LC_NUMERIC, nullptr)) == baLocale;
    std::setlocale(LC_NUMERIC, "C");
    QVERIFY(bCommaAfter);
    const QByteArray baJson = fileBytes(QDir(userDataDir()).filePath(QStringLiteral("RxModePSK.JSON")));
    const QJsonObject jo = QJsonDocument::fromJson(baJson).object();
    QCOMPARE(jo.value(QStringLiteral("rxText")).toString(), QStringLiteral("1234.50"));
    // Indented as before.
    QVERIFY(baJson.startsWith("{\n    \""));
}

// Trace lines may be in the log file already or still in the window's buffer, so the logged text
// and trace() are joined before searching.
void TestRxViewSettings::loadIsTraced()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    // The construction's line end moved the trace into the receive log.
    QVERIFY(rxtest::traceLines(rxtest::loggedText(*pView) + pView->trace())
                .contains(QStringLiteral("LoadModeSettings [RxModePSK test mode]")));
    CRxView *pNone = rig.addView(QStringLiteral("NONE"));
    // Without a mode the call must come back without doing anything, leaving no trace line either.
    pNone->LoadModeSettings(nullptr);
    QVERIFY(!(rxtest::loggedText(*pNone) + pNone->trace()).contains(QStringLiteral("LoadModeSettings")));
}

void TestRxViewSettings::toolBarButtons()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    QToolBar *pBar = pView->toolBar();
    QVERIFY(pBar);
    struct SButton
    {
        const char *pszName;
        QString stToolTip;
        bool bCheckable;
    };
    // In the order of the bar: entry i is compared with the bar's action i, so a button added or
    // moved there needs the same change here.
    const QList<SButton> buttons {
        {"btnModeList", QString(), false},
        {"btnModeSettings", QStringLiteral("Mode settings..."), false},
        {"btnClear", QStringLiteral("Clear RX window"), false},
        {"btnTune", QStringLiteral("Tune"), true},
        {"btnTxControls", QStringLiteral("Show/hide Tx controls"), true},
        {"btnAudioHistory", QStringLiteral("Save audio history (40 sec)\nRight click to browse files"), false},
    };
    const QList<QAction *> actions = pBar->actions();
    QCOMPARE(actions.size(), buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        // The bar holds actions; the button made for each has to be asked for through
        // widgetForAction().
        auto *pButton = qobject_cast<QToolButton *>(pBar->widgetForAction(actions.at(i)));
        QVERIFY(pButton);
        QCOMPARE(pButton->objectName(), QLatin1String(buttons.at(i).pszName));
        QCOMPARE(pButton->isCheckable(), buttons.at(i).bCheckable);
        // The mode list button at index 0 shows text and is checked separately below, so tool tip,
        // icon and style are compared from index 1 on.
        if (i > 0) {
            QCOMPARE(pButton->toolTip(), buttons.at(i).stToolTip);
            QVERIFY2(!pButton->icon().isNull(), buttons.at(i).pszName);
            QCOMPARE(pButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }
    // Action 2 is btnClear in the table above; it carries its icon size as a property.
    QCOMPARE(pBar->widgetForAction(actions.at(2))->property("iconSize").toSize(), QSize(32, 32));
    MenuButton *pModes = pView->modeListButton();
    QCOMPARE(pModes->minimumHeight(), 26);
    QCOMPARE(pModes->minimumWidth(), 120);
    QStringList names;
    for (QAction *pAction : pModes->actionGroup()->actions()) {
        names << pAction->data().toString();
        QCOMPARE(pAction->toolTip(), QStringLiteral("Change Mode \nRight click for Mode settings"));
        QVERIFY(!pAction->icon().isNull());
    }
    // The menu must offer every registered mode, in the registry's own key order.
    QCOMPARE(names, QStringList(modeRegistry().keys()));
    QCOMPARE(pModes->currentAction()->data().toString(), QStringLiteral("PSK"));
    QCOMPARE(pModes->text(), QStringLiteral("PSK"));
    // The window's own status bar stays hidden.
    QVERIFY(qobject_cast<PopupStatusBar *>(pView->statusBar()));
    QVERIFY(pView->statusBar()->isHidden());
}

// Follows which window's tool bar and mode controls the two shared stacks show as windows are
// added, brought forward and deleted.
void TestRxViewSettings::stacksShowTheWindowsBar()
{
    MainRig rig;
    CRxView *pFirst = rig.addView(QStringLiteral("PSK"));
    CRxView *pSecond = rig.addView(QStringLiteral("CW"));
    // The window added last is the one shown, without a call to updateStackControls().
    QCOMPARE(rig.pRxStack->currentWidget(), pSecond->toolBar());
    QCOMPARE(rig.pModeStack->currentWidget(), pSecond->mode()->rxControlWidget());
    pFirst->updateStackControls();
    QCOMPARE(rig.pRxStack->currentWidget(), pFirst->toolBar());
    QCOMPARE(rig.pModeStack->currentWidget(), pFirst->mode()->rxControlWidget());
    // Shown again: the bar moves to the end of the stack.
    pSecond->updateStackControls();
    pFirst->updateStackControls();
    QCOMPARE(rig.pRxStack->indexOf(pFirst->toolBar()), rig.pRxStack->count() - 1);
    // The blank page and two tool bars: showing a bar again moves it and does not add a second
    // entry.
    QCOMPARE(rig.pRxStack->count(), 3);
    // A window without a mode shows the first mode page.
    CRxView *pNone = rig.addView(QStringLiteral("NONE"));
    QCOMPARE(rig.pModeStack->currentIndex(), 0);
    QCOMPARE(rig.pRxStack->currentWidget(), pNone->toolBar());
    // A window that goes takes its bar along.
    delete pNone->findDock();
    // The third window had raised the count to 4; its deletion brings it back to 3.
    QCOMPARE(rig.pRxStack->count(), 3);
    pFirst->updateStackControls();
    QCOMPARE(rig.pRxStack->currentWidget(), pFirst->toolBar());

    // A stack under another name is not touched.
    rig.pModeStack->setObjectName(QStringLiteral("Other"));
    pSecond->updateStackControls();
    // Only the mode stack was renamed, yet the receive stack stays with the first window too: the
    // call switches neither unless it finds the one it needs.
    QCOMPARE(rig.pRxStack->currentWidget(), pFirst->toolBar());
}

void TestRxViewSettings::rightClickOpensModeSettings()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    rig.window.show();
    // The click below goes to a button that has to be visible, so the test waits until the window
    // is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QVERIFY(pView->modeListButton()->isVisible());
    // Takes away the operations recorded while the mode was loaded, so that what is found after
    // the click comes from the click.
    rxtest::takeOps(pView->mode());
    QTest::mouseClick(pView->modeListButton(), Qt::RightButton);
    QVERIFY(rxtest::takeOps(pView->mode()).contains(TestOp::ShowSettingsDialog));
    QVERIFY(rxtest::traceLines(rxtest::loggedText(*pView) + pView->trace()).contains(QStringLiteral("SettingsDialog")));

    // The gear button does the same.
    auto *pGear = pView->toolBar()->findChild<QToolButton *>(QStringLiteral("btnModeSettings"));
    QTest::mouseClick(pGear, Qt::LeftButton);
    QVERIFY(rxtest::takeOps(pView->mode()).contains(TestOp::ShowSettingsDialog));

    // A right click with no mode hosted must do nothing, not even leave a trace line.
    CRxView *pNone = rig.addView(QStringLiteral("NONE"));
    QTest::mouseClick(pNone->modeListButton(), Qt::RightButton);
    QVERIFY(!(rxtest::loggedText(*pNone) + pNone->trace()).contains(QStringLiteral("SettingsDialog")));
}

// Picking the mode that is already hosted must not load it again, while picking another one
// switches and updates the button and both stacks.
void TestRxViewSettings::choosingTheHostedMode()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    CKovMode *pMode = pView->mode();
    QAction *pAction = pView->modeListButton()->currentAction();
    QList<bool> states;
    // Notes the enabled state at every change of the action. The list must end up as exactly
    // false, true: the entry is disabled while the choice is handled and enabled again afterwards.
    connect(pAction, &QAction::changed, this, [&] { states << pAction->isEnabled(); });
    pAction->trigger();
    QCOMPARE(states, (QList<bool> {false, true}));
    // The same object as before, so the mode was kept and not replaced by a new one of the same
    // name.
    QCOMPARE(pView->mode(), pMode);
    QCOMPARE(
        rxtest::traceLines(rxtest::loggedText(*pView) + pView->trace()).count(QStringLiteral("SetMode [Mode = PSK]")),
        1);

    // Another entry switches the mode; the button shows it.
    for (QAction *p : pView->modeListButton()->actionGroup()->actions()) {
        if (p->data().toString() == QLatin1String("CW"))
            p->trigger();
    }
    QCOMPARE(pView->modeName(), QStringLiteral("CW"));
    QCOMPARE(pView->modeListButton()->currentAction()->data().toString(), QStringLiteral("CW"));
    QCOMPARE(rig.pRxStack->currentWidget(), pView->toolBar());
    QCOMPARE(rig.pModeStack->currentWidget(), pView->mode()->rxControlWidget());
}

// The transmit controls button works as a toggle. Hiding the controls while the mode is sending
// has to switch the transmission off as well.
void TestRxViewSettings::hidingTxControlsEndsTransmission()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    pView->ShowTxControls();
    QVERIFY(!pView->txDock()->isHidden());
    // With the update timer stopped, nothing but the calls made here moves the transmit state.
    pView->txView()->updateTimer().stop();
    pView->setModeTx(1);
    QVERIFY(pView->mode()->isTxOn());
    // setModeTx(1) has left operations of its own; without emptying the record the SetTxOn found
    // below might be that one.
    rxtest::takeOps(pView->mode());
    auto *pButton = pView->toolBar()->findChild<QToolButton *>(QStringLiteral("btnTxControls"));
    pButton->click();
    QVERIFY(pView->txDock()->isHidden());
    QVERIFY(!pView->mode()->isTxOn());
    QVERIFY(rxtest::takeOps(pView->mode()).contains(TestOp::SetTxOn));
    QVERIFY(rxtest::traceLines(rxtest::loggedText(*pView) + pView->trace()).contains(QStringLiteral("HideTxControls")));
    pButton->click();
    QVERIFY(!pView->txDock()->isHidden());
}

// A typed key goes on to the transmit window only for PSK and with no modifier at all; even Shift
// or the keypad flag stops it. FT8, SSB and a window without a mode forward nothing.
void TestRxViewSettings::keys_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("forwarded");
    QTest::newRow("PSK plain") << "PSK" << int(Qt::NoModifier) << true;
    QTest::newRow("PSK Ctrl") << "PSK" << int(Qt::ControlModifier) << false;
    QTest::newRow("PSK Alt") << "PSK" << int(Qt::AltModifier) << false;
    QTest::newRow("PSK Shift") << "PSK" << int(Qt::ShiftModifier) << false;
    QTest::newRow("PSK keypad") << "PSK" << int(Qt::KeypadModifier) << false;
    QTest::newRow("FT8 plain") << "FT8" << int(Qt::NoModifier) << false;
    QTest::newRow("SSB plain") << "SSB" << int(Qt::NoModifier) << false;
    QTest::newRow("no mode") << "NONE" << int(Qt::NoModifier) << false;
}

void TestRxViewSettings::keys()
{
    QFETCH(QString, mode);
    QFETCH(int, modifiers);
    QFETCH(bool, forwarded);
    MainRig rig;
    CRxView *pView = rig.addView(mode);
    // The timer must not take the typed character out of the text field before it is read.
    pView->txView()->updateTimer().stop();
    // A hidden transmit window comes back for a forwarded key.
    if (mode == QLatin1String("PSK"))
        pView->txDock()->hide();
    // The key is sent to the receive window itself, so a "5" in the transmit text can only have
    // come through forwarding.
    QTest::keyClick(pView, Qt::Key_5, Qt::KeyboardModifiers(modifiers));
    const QString stTyped = pView->txView()->textEdit()->toPlainText();
    QCOMPARE(stTyped.contains(QLatin1Char('5')), forwarded);
    if (forwarded)
        QVERIFY(!pView->txDock()->isHidden());
}

// Switches from PSK to FT8 and on to CW, because the two actions must come back after a
// weak-signal mode and not just disappear with it.
void TestRxViewSettings::weakSignalHidesClearAndTx()
{
    MainRig rig;
    CRxView *pView = rig.addView(QStringLiteral("PSK"));
    QVERIFY(pView->clearAction()->isVisible());
    QVERIFY(pView->txControlsAction()->isVisible());
    pView->SetMode(QStringLiteral("FT8"));
    QVERIFY(!pView->clearAction()->isVisible());
    QVERIFY(!pView->txControlsAction()->isVisible());
    pView->SetMode(QStringLiteral("CW"));
    QVERIFY(pView->clearAction()->isVisible());
    QVERIFY(pView->txControlsAction()->isVisible());

    // Clear reaches the mode.
    rxtest::takeOps(pView->mode());
    // Clicks the real button belonging to the action, so the path from the tool bar to the mode is
    // covered.
    qobject_cast<QToolButton *>(pView->toolBar()->widgetForAction(pView->clearAction()))->click();
    QVERIFY(rxtest::takeOps(pView->mode()).contains(TestOp::ClearReceiver));
}

// Creates the QApplication that the widgets need and runs the private slots. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestRxViewSettings)
#include "tst_rxviewsettings.moc"

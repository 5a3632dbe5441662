// The KiwiSDR title bar offscreen: its pages, the presets file, the server
// and port it connects to, the state display, gain, compression, sub-mode
// and frequency requests, its ini settings, the CAT panel from the host, and
// its eight requests reaching a real KiwiSDR input by signature.

#include "../common/messagerecorder.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "modehost/audioin.h"
#include "modehost/kiwisdr.h"
#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using kovatest::MessageRecorder;

namespace {

// A CAT panel the host hands out.
class FakePanel : public QWidget, public CSpectrumCatPanel
{
    Q_OBJECT
public:
    QWidget *catPanelWidget() override { return this; }
    // Fixed at 1, so the frequency that slotFqChanged() passes on must arrive at the panel with
    // VFO index 1.
    int catPanelCurrentVfo() const override { return 1; }
    // The index is ignored, so the fake holds one frequency for all VFOs, 0 until the first set.
    double catPanelVfoFq(int) const override { return m_dFq; }
    // Keeps the last frequency together with the VFO it was meant for, so a test can check both
    // after one call.
    void catPanelSetVfoFq(double dHz, int iVfo) override
    {
        m_dFq = dHz;
        m_iVfo = iVfo;
    }
    void catPanelWheel(QWheelEvent *) override {}
    void catPanelSpot(CKovDxData &) override { ++m_iSpots; }
    // The context object bounds the life of the connection: Qt drops it when either the panel or
    // pContext is destroyed. The handle goes back to the caller so that it can also disconnect
    // earlier.
    QMetaObject::Connection catPanelOnClose(QObject *pContext, std::function<void()> fn) override
    {
        return connect(this, &FakePanel::closedByUser, pContext, std::move(fn));
    }
    double m_dFq = 0;
    int m_iVfo = 0;
    int m_iSpots = 0;

signals:
    void closedByUser();
};

// Registers itself as the host for as long as it lives. A test can therefore check the bar first
// without a host and then with one, simply by declaring the host halfway through.
class FakeHost : public CSpectrumHost
{
public:
    FakeHost() { setInstance(this); }
    ~FakeHost() override
    {
        // The instance is cleared before the panels are deleted, so a lookup made while they are
        // being destroyed finds no host. The panels have no parent at creation, which leaves their
        // deletion to this destructor.
        setInstance(nullptr);
        qDeleteAll(m_panels);
    }
    CSpectrumTitleBar *catTitleBar(const QString &) override { return nullptr; }
    QDockWidget *createRxView(const QString &, SpectrumWidget *) override { return nullptr; }
    void focusLogBar() override {}
    // Makes a new panel at each call and keeps the closed ones in the list too. The length of
    // m_panels is thus the number of times a panel was asked for.
    CSpectrumCatPanel *createCatPanel(SpectrumWidget *pSpectrum) override
    {
        m_lastSpectrum = pSpectrum;
        m_panels << new FakePanel;
        return m_panels.last();
    }
    QList<FakePanel *> m_panels;
    SpectrumWidget *m_lastSpectrum = nullptr;
};

// A KiwiSDR spectrum in its dock with its bar, as the main window builds it.
struct KiwiWindow
{
    // The dock is the one member held by value. The spectrum and the bar are raw pointers that
    // Qt's parent ownership deletes with the dock, so neither may be used after the window is
    // gone.
    SpectrumWidgetDock dock;
    SpectrumWidget *pSpectrum;
    CSpectrumKiwiTitleBar *pBar;
    KiwiWindow()
    {
        // The spectrum has to exist before the bar, whose constructor takes it. The bar attaches
        // itself there: construction() finds it through titleBar() without any further call.
        pSpectrum = new SpectrumWidget(&dock);
        pSpectrum->setObjectName(QStringLiteral("SpectrumWidgetKiwiSDR"));
        pBar = new CSpectrumKiwiTitleBar(pSpectrum, &dock);
        dock.setTitleBarWidget(pBar);
        dock.setWidget(pSpectrum);
    }
};

// Copies of a QPixmap share their cache key. An equal key therefore shows that the label holds the
// same pixmap that statePixmap() returns, with no comparison of pixels.
qint64 bulletKey(CSpectrumKiwiTitleBar &bar)
{
    return bar.stateLabel()->pixmap(Qt::ReturnByValue).cacheKey();
}

// QVERIFY returns from the function it stands in, which is why this one is void. A failure here
// marks the test as failed, but the calling test still runs on.
void writePresets(const QByteArray &text)
{
    // Opening for writing creates the file but not its folder, so the folder must be there first.
    QDir().mkpath(userDataDir());
    QFile f(CSpectrumKiwiTitleBar::presetsPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// One card with two channels and 48000 Hz gives the device registry something to be built from.
// requestsReachTheKiwiInput() then opens device 999, not this card.
SoundCardEntry cardEntry()
{
    SoundCardEntry e;
    e.name = QStringLiteral("A");
    e.channelCounts = 2;
    e.preferredRate = 48000;
    e.sampleRates = {48000};
    return e;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, calls init() and cleanup()
// around each test and each data row, and takes the rows from the slot with the same name plus
// _data.
class TestSpectrumKiwiTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void presetLines_data();
    void presetLines();
    void presetsFile();
    void missingPresetsStillApplySettings();
    void missingPortReadsTheFieldDefault();
    void savedAtDestruction();
    void connectTargets_data();
    void connectTargets();
    void stateTable_data();
    void stateTable();
    void failedStateDisconnectsFirst();
    void gainCompressionAndCutoff();
    void subModeAndFrequency();
    void pagesAndCollapse();
    void catPanelFromTheHost();
    void requestsReachTheKiwiInput();

private:
    // Holds the ini file and is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<MessageRecorder> m_recorder;
};

void TestSpectrumKiwiTitleBar::initTestCase()
{
    // QSignalSpy can store an argument only if its type is registered. Without this,
    // subModeAndFrequency() could not read the sub-mode back from its spy.
    qRegisterMetaType<CatSubModes>("CatSubModes");
    QVERIFY(m_dir.isValid());
    // Must come before the first window: the bars read the settings while they are built and write
    // them when they are destroyed, and both have to happen in the temporary folder.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    m_recorder.reset(new MessageRecorder);
}

void TestSpectrumKiwiTitleBar::init()
{
    // The bar of the previous test wrote its server, port and stage here on exit. Left in place,
    // they would replace the defaults that the next test expects.
    QFile::remove(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QFile::remove(CSpectrumKiwiTitleBar::presetsPath());
    // An empty file rather than none, because a bar that can't open the file logs a message.
    // missingPresetsStillApplySettings() removes it again to provoke just that.
    writePresets("");
}

void TestSpectrumKiwiTitleBar::cleanup()
{
    // Runs after the test's local objects are gone, so messages logged while a window was being
    // destroyed count too. A failure here is charged to the test that just ran.
    QVERIFY(m_recorder->check());
}

void TestSpectrumKiwiTitleBar::construction()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    QCOMPARE(bar.objectName(), QStringLiteral("CSpectrumKiwiTitleBar"));
    QCOMPARE(w.pSpectrum->titleBar(), static_cast<CSpectrumTitleBar *>(&bar));
    // The pages of the operator start at 1. Index 0 is the page shown while the bar is collapsed,
    // as pagesAndCollapse() checks.
    QCOMPARE(bar.stack()->indexOf(bar.serverPage()), 1);
    QCOMPARE(bar.stack()->indexOf(bar.settingsPage()), 2);
    // With no saved stage the bar opens on the server page, and stage() carries the same number as
    // the index of the page.
    QCOMPARE(bar.stack()->currentIndex(), 1);
    QCOMPARE(bar.stage(), 1);
    QVERIFY(bar.barWidgets().contains(bar.kiwiLabel()));
    QCOMPARE(bar.kiwiLabel()->text(), QStringLiteral("Kiwi SDR"));
    QCOMPARE(bar.serverField()->text(), QString());
    QCOMPARE(bar.portField()->value(), 8073);
    QCOMPARE(bar.portField()->minimum(), 0);
    QCOMPARE(bar.portField()->maximum(), 16000);
    QCOMPARE(bar.lowCutField()->text(), QStringLiteral("300"));
    QCOMPARE(bar.highCutField()->text(), QStringLiteral("2700"));
    QCOMPARE(bar.shiftField()->text(), QStringLiteral("0"));
    QCOMPARE(bar.gainSlider()->objectName(), QStringLiteral("sliderBrightness"));
    QCOMPARE(bar.gainSlider()->value(), 75);
    QCOMPARE(bar.gainSlider()->maximum(), 120);
    QCOMPARE(bar.gainLabel()->text(), QStringLiteral("75 dB"));
    QVERIFY(!bar.compressBox()->isChecked());
    QVERIFY(!bar.agcBox()->isChecked());
    QCOMPARE(bar.connectButton()->toolTip(), QStringLiteral("Connect ...."));
    QVERIFY(!bar.connectButton()->icon().isNull());
    QVERIFY(!bar.disconnectButton()->icon().isNull());
    // The idle pattern.
    QVERIFY(bar.connectButton()->isEnabled());
    QVERIFY(!bar.disconnectButton()->isEnabled());
    // The list type is spelled out because the fields have different pointer types, from which the
    // compiler could not deduce a common one.
    for (QWidget *p : std::initializer_list<QWidget *> {bar.lowCutField(), bar.highCutField(), bar.setButton(),
                                                        bar.agcBox(), bar.gainSlider()})
        QVERIFY(!p->isEnabled());
    QCOMPARE(bulletKey(bar), bar.statePixmap(0).cacheKey());
    // Number fields take integers of their ranges only.
    QTest::keyClicks(bar.lowCutField(), QStringLiteral("x12345"));
    QCOMPARE(bar.lowCutField()->text(), QStringLiteral("300"));
}

void TestSpectrumKiwiTitleBar::presetLines_data()
{
    QTest::addColumn<QString>("line");
    // A line that parses gives four strings: scheme, host with its leading slashes, port, and the
    // text to display. An empty list means the line is no preset.
    QTest::addColumn<QStringList>("parts");
    // What follows the semicolon is dropped. With no description left, the host without its
    // slashes serves as the display text.
    QTest::newRow("host, comment") << "http://kiwi.example.org:8073 ; my receiver"
                                   << QStringList {"http", "//kiwi.example.org", "8073", "kiwi.example.org"};
    // The outer blanks are trimmed, while the blanks inside the description are kept.
    QTest::newRow("description") << "  http://kiwi.example.org:8074 Kiwi in the hills  "
                                 << QStringList {"http", "//kiwi.example.org", "8074", "Kiwi in the hills"};
    // A colon more than those after the scheme and the host rejects the whole line, even though
    // its address is well formed.
    QTest::newRow("description with a colon") << "http://k.example:8073 Site: north" << QStringList();
    QTest::newRow("no port") << "http://k.example" << QStringList();
    QTest::newRow("comment only") << "; nothing here" << QStringList();
    QTest::newRow("empty") << "   " << QStringList();
}

void TestSpectrumKiwiTitleBar::presetLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, parts);
    QCOMPARE(CSpectrumKiwiTitleBar::parsePresetLine(line), parts);
}

void TestSpectrumKiwiTitleBar::presetsFile()
{
    // These two lengths stand on either side of the limit for display. 36 characters are shown
    // whole; 37 are cut to the first 32 plus the four of " ...", which makes 36 again.
    const QString d36 = QString(36, QLatin1Char('a'));
    const QString d37 = QStringLiteral("b") + QString(36, QLatin1Char('c'));
    // Five lines that give three entries: the comment line and the last one, with its extra colon,
    // are skipped without leaving a gap in the list.
    writePresets("; KiwiSDR receivers\n"
                 "http://first.example:8073 ; the first\n"
                 "http://second.example:8074 "
                 + d36.toLatin1() + "\nhttp://third.example:8075 " + d37.toLatin1()
                 + "\nhttp://bad.example:8073 a: b\n");
    KiwiWindow w;
    QComboBox *box = w.pBar->presetsBox();
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("first.example"));
    QCOMPARE(box->itemText(1), d36);
    QCOMPARE(box->itemText(2), d37.left(32) + QStringLiteral(" ..."));
    // The tooltip keeps the full text, so cutting the visible one loses nothing for the operator.
    QCOMPARE(box->itemData(2, Qt::ToolTipRole).toString(), d37);
    // Each entry tested here carries its parsed parts as item data, the four strings described at
    // presetLines_data().
    QCOMPARE(box->itemData(1).toStringList().size(), 4);
    // Choosing a receiver fills the server and port fields.
    box->setCurrentIndex(2);
    QCOMPARE(w.pBar->serverField()->text(), QStringLiteral("third.example"));
    // QLineEdit::setText() leaves the cursor at the end, so the bar must move it back. A name
    // longer than the field then shows from its beginning.
    QCOMPARE(w.pBar->serverField()->cursorPosition(), 0);
    QCOMPARE(w.pBar->portField()->value(), 8075);
    box->setCurrentIndex(1);
    QCOMPARE(w.pBar->serverField()->text(), QStringLiteral("second.example"));
    QCOMPARE(w.pBar->portField()->value(), 8074);
}

void TestSpectrumKiwiTitleBar::missingPresetsStillApplySettings()
{
    // Takes away the empty file that init() has just written, so that opening it fails.
    QFile::remove(CSpectrumKiwiTitleBar::presetsPath());
    {
        // The inner block ends this Settings object before the window is built, so the values are
        // in place when the bar loads them.
        Settings s;
        s.setValue(QStringLiteral("KIWI_SettingsData/ServerName"), QStringLiteral("kiwi.saved"));
        s.setValue(QStringLiteral("KIWI_SettingsData/ServerPort"), 8074);
        s.setValue(QStringLiteral("CAT_SettingsData/KiwiTitleBar/Stage"), 2);
    }
    // Forgets earlier messages, so the one searched for below must come from building this window.
    m_recorder->clear();
    // Held by pointer so that reset() can destroy it in the middle of the test, which is when the
    // bar saves.
    std::unique_ptr<KiwiWindow> w(new KiwiWindow);
    // Other messages may stand before or after the expected one, so the whole list is searched.
    // Only the start and the end of the text are compared, the end being the absolute path of the
    // file.
    bool bWarned = false;
    for (const QString &t : m_recorder->texts())
        bWarned = bWarned
                  || (t.startsWith(QLatin1String("CSpectrumKiwiTitleBar::loadSettings::: Couldn't open "))
                      && t.endsWith(QFileInfo(CSpectrumKiwiTitleBar::presetsPath()).absoluteFilePath()
                                    + QStringLiteral(" file.")));
    QVERIFY(bWarned);
    QCOMPARE(w->pBar->presetsBox()->count(), 0);
    QCOMPARE(w->pBar->serverField()->text(), QStringLiteral("kiwi.saved"));
    QCOMPARE(w->pBar->portField()->value(), 8074);
    QCOMPARE(w->pBar->stage(), 2);
    QCOMPARE(w->pBar->stack()->currentIndex(), 2);
    // And so the next exit writes back what it read.
    w.reset();
    Settings s;
    QCOMPARE(s.value(QStringLiteral("KIWI_SettingsData/ServerName")).toString(), QStringLiteral("kiwi.saved"));
    QCOMPARE(s.value(QStringLiteral("KIWI_SettingsData/ServerPort")).toInt(), 8074);
    QCOMPARE(s.value(QStringLiteral("CAT_SettingsData/KiwiTitleBar/Stage")).toInt(), 2);
}

void TestSpectrumKiwiTitleBar::missingPortReadsTheFieldDefault()
{
    {
        Settings s;
        // A name with no port beside it: the absent key must give the field's default of 8073, not
        // the 0 that a plain integer conversion of a missing value would give.
        s.setValue(QStringLiteral("KIWI_SettingsData/ServerName"), QStringLiteral("kiwi.saved"));
        // A stage that is no page changes nothing.
        s.setValue(QStringLiteral("CAT_SettingsData/KiwiTitleBar/Stage"), 7);
    }
    KiwiWindow w;
    QCOMPARE(w.pBar->portField()->value(), 8073);
    QCOMPARE(w.pBar->stage(), 1);
    QCOMPARE(w.pBar->stack()->currentIndex(), 1);
}

void TestSpectrumKiwiTitleBar::savedAtDestruction()
{
    writePresets("http://first.example:8073\n");
    {
        KiwiWindow w;
        // The blanks around the name are trimmed on saving: "typed.example" is what arrives in the
        // ini file.
        w.pBar->serverField()->setText(QStringLiteral("  typed.example  "));
        w.pBar->portField()->setValue(8099);
        QTest::mouseClick(w.pBar->settingsButton(), Qt::LeftButton);
    }
    Settings s;
    QCOMPARE(s.value(QStringLiteral("KIWI_SettingsData/ServerName")).toString(), QStringLiteral("typed.example"));
    QCOMPARE(s.value(QStringLiteral("KIWI_SettingsData/ServerPort")).toInt(), 8099);
    // The stage is saved under two keys. The one under CAT_SettingsData is enough to restore it:
    // missingPresetsStillApplySettings() sets that key alone and the bar comes up on page 2.
    QCOMPARE(s.value(QStringLiteral("KIWI_SettingsData/CurrentStage")).toInt(), 2);
    QCOMPARE(s.value(QStringLiteral("CAT_SettingsData/KiwiTitleBar/Stage")).toInt(), 2);
    QVERIFY(!s.value(QStringLiteral("KIWI_SettingsData/geometry")).toString().isEmpty());
    // The presets file is only read.
    QFile f(CSpectrumKiwiTitleBar::presetsPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("http://first.example:8073\n"));
    // The next bar comes back on that page with that receiver.
    KiwiWindow again;
    QCOMPARE(again.pBar->stage(), 2);
    QCOMPARE(again.pBar->serverField()->text(), QStringLiteral("typed.example"));
    QCOMPARE(again.pBar->portField()->value(), 8099);
}

void TestSpectrumKiwiTitleBar::connectTargets_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("hostPort");
    QTest::newRow("host") << "  kiwi.example  " << 8073 << true << "kiwi.example" << 8073;
    // A port inside the URL wins over the field, so 8074 is sent although the field says 8073.
    QTest::newRow("URL with port") << "http://kiwi.example:8074" << 8073 << true << "kiwi.example" << 8074;
    // Without one in the URL, the port of the field is used, here 8075.
    QTest::newRow("URL without port") << "http://kiwi.example" << 8075 << true << "kiwi.example" << 8075;
    // With no name and port 0 there is nothing to connect to, and neither signal is sent.
    QTest::newRow("nothing") << "" << 0 << false << "" << 0;
    // A port other than 0 is enough by itself: both signals go out, with an empty host.
    QTest::newRow("port only") << "" << 8073 << true << "" << 8073;
}

void TestSpectrumKiwiTitleBar::connectTargets()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(bool, emitted);
    QFETCH(QString, host);
    QFETCH(int, hostPort);
    KiwiWindow w;
    QStringList order;
    QString gotHost;
    int iGotPort = -1;
    // The signal passes the host by non-const reference, so the text is copied while the call
    // lasts. Both lambdas add to one list, which records the order between the two signals.
    connect(w.pBar, &CSpectrumKiwiTitleBar::signalKiwiSetServer, w.pBar, [&](QString &stServer, int iPort) {
        order << QStringLiteral("server");
        gotHost = stServer;
        iGotPort = iPort;
    });
    connect(w.pBar, &CSpectrumKiwiTitleBar::signalKiwiConnect, w.pBar, [&] { order << QStringLiteral("connect"); });
    w.pBar->serverField()->setText(server);
    w.pBar->portField()->setValue(port);
    QTest::mouseClick(w.pBar->connectButton(), Qt::LeftButton);
    if (!emitted) {
        QVERIFY(order.isEmpty());
        return;
    }
    // The address must go out before the request to connect, or the input would start out with the
    // address it held before.
    QCOMPARE(order, QStringList({"server", "connect"}));
    QCOMPARE(gotHost, host);
    QCOMPARE(iGotPort, hostPort);
}

void TestSpectrumKiwiTitleBar::stateTable_data()
{
    QTest::addColumn<int>("state");
    // The number of the pixmap, which is not always the state: the failed state -1 and the unknown
    // state 5 both show pixmap 3.
    QTest::addColumn<int>("bullet");
    QTest::addColumn<bool>("disconnect");
    QTest::addColumn<bool>("settings");
    QTest::newRow("idle") << 0 << 0 << false << false;
    QTest::newRow("receiving") << 2 << 2 << true << true;
    QTest::newRow("failed") << -1 << 3 << false << false;
    QTest::newRow("unknown") << 5 << 3 << false << false;
}

void TestSpectrumKiwiTitleBar::stateTable()
{
    QFETCH(int, state);
    QFETCH(int, bullet);
    QFETCH(bool, disconnect);
    QFETCH(bool, settings);
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    // From receiving, so every control has somewhere to go.
    CManagerSlotSignal::instance()->slotKiwiDeviceState(nullptr, 2);
    QVERIFY(bar.disconnectButton()->isEnabled());
    // Connecting changes nothing but the bullet.
    CManagerSlotSignal::instance()->slotKiwiDeviceState(nullptr, 1);
    QCOMPARE(bulletKey(bar), bar.statePixmap(1).cacheKey());
    QVERIFY(bar.disconnectButton()->isEnabled());
    QVERIFY(bar.gainSlider()->isEnabled());
    // The state arrives through the hub.
    CManagerSlotSignal::instance()->slotKiwiDeviceState(nullptr, state);
    QCOMPARE(bulletKey(bar), bar.statePixmap(bullet).cacheKey());
    // Connect stays available in each state of the table, including receiving.
    QVERIFY(bar.connectButton()->isEnabled());
    QCOMPARE(bar.disconnectButton()->isEnabled(), disconnect);
    QVERIFY(bar.presetsBox()->isEnabled());
    QVERIFY(bar.portField()->isEnabled());
    for (QWidget *p : std::initializer_list<QWidget *> {bar.lowCutField(), bar.highCutField(), bar.setButton(),
                                                        bar.agcBox(), bar.gainSlider()})
        QCOMPARE(p->isEnabled(), settings);
    // Never disabled.
    QVERIFY(bar.serverField()->isEnabled());
    QVERIFY(bar.shiftField()->isEnabled());
    QVERIFY(bar.compressBox()->isEnabled());
}

void TestSpectrumKiwiTitleBar::failedStateDisconnectsFirst()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    // Starts from receiving, so that pixmap 2 is on show and an early change to pixmap 3 would be
    // noticed.
    bar.slotKiwiSounDeviceChanged(nullptr, 2);
    qint64 keyAtDisconnect = -1;
    int iDisconnects = 0;
    connect(&bar, &CSpectrumKiwiTitleBar::signalKiwiDisConnect, &bar, [&] {
        ++iDisconnects;
        // Read inside the signal handler, this tells which bullet was showing when the disconnect
        // request went out. Pixmap 2 there means the request precedes the change of the display.
        keyAtDisconnect = bulletKey(bar);
    });
    bar.slotKiwiSounDeviceChanged(nullptr, -1);
    QCOMPARE(iDisconnects, 1);
    QCOMPARE(keyAtDisconnect, bar.statePixmap(2).cacheKey());
    QCOMPARE(bulletKey(bar), bar.statePixmap(3).cacheKey());
    // The operator's Disconnect: the idle pattern, then the request.
    bar.slotKiwiSounDeviceChanged(nullptr, 2);
    QTest::mouseClick(bar.disconnectButton(), Qt::LeftButton);
    // The counter runs on from the failure above, so 2 means exactly one request from the click.
    QCOMPARE(iDisconnects, 2);
    QVERIFY(!bar.disconnectButton()->isEnabled());
    QVERIFY(!bar.setButton()->isEnabled());
}

void TestSpectrumKiwiTitleBar::gainCompressionAndCutoff()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    // click() has no effect on a disabled box, and the AGC box, the slider and the Set button are
    // disabled while idle.
    bar.slotKiwiSounDeviceChanged(nullptr, 2);
    QList<QPair<bool, int>> gains;
    connect(&bar, &CSpectrumKiwiTitleBar::signalKiwiSetGAIN, &bar,
            [&](bool bAgc, int iGain) { gains << qMakePair(bAgc, iGain); });
    QSignalSpy compress(&bar, &CSpectrumKiwiTitleBar::signalKiwiSetCompress);
    QSignalSpy cut(&bar, &CSpectrumKiwiTitleBar::signalKiwiSetCutRange);

    bar.agcBox()->click();
    // Switching AGC sends the flag together with the current slider value, here still the default
    // of 75, and does so once.
    QCOMPARE(gains, (QList<QPair<bool, int>> {{true, 75}}));
    QVERIFY(!bar.gainSlider()->isEnabled());
    // The slider still speaks with AGC on, and says so.
    bar.gainSlider()->setValue(90);
    QCOMPARE(gains.last(), qMakePair(true, 90));
    QCOMPARE(bar.gainLabel()->text(), QStringLiteral("90 dB"));
    // Receiving enables the slider even with AGC on.
    bar.slotKiwiSounDeviceChanged(nullptr, 2);
    QVERIFY(bar.gainSlider()->isEnabled());
    bar.agcBox()->click();
    QCOMPARE(gains.last(), qMakePair(false, 90));
    QVERIFY(bar.gainSlider()->isEnabled());

    bar.compressBox()->click();
    QCOMPARE(compress.size(), 1);
    QCOMPARE(compress.at(0).at(0).toBool(), true);

    // The field is emptied first and then typed into, because keys pass through the field's
    // validator while setText() does not. The shift below also shows that a leading minus sign is
    // accepted.
    bar.lowCutField()->setText(QString());
    QTest::keyClicks(bar.lowCutField(), QStringLiteral("200"));
    bar.highCutField()->setText(QString());
    QTest::keyClicks(bar.highCutField(), QStringLiteral("3100"));
    bar.shiftField()->setText(QString());
    QTest::keyClicks(bar.shiftField(), QStringLiteral("-1500"));
    QTest::mouseClick(bar.setButton(), Qt::LeftButton);
    QCOMPARE(cut.size(), 1);
    // The order of the arguments is low cut, high cut and shift, all sent as integers, followed by
    // a flag.
    QCOMPARE(cut.at(0), (QList<QVariant> {200, 3100, -1500, true}));
}

void TestSpectrumKiwiTitleBar::subModeAndFrequency()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    QSignalSpy sub(&bar, &CSpectrumKiwiTitleBar::signalKiwiSetSubModes);
    // The second argument of this signal is the name of the sideband, "LSB" or "USB".
    QSignalSpy side(&bar, &CSpectrumTitleBar::signalSWModeChanged);
    QSignalSpy fq(&bar, &CSpectrumKiwiTitleBar::signalKiwiSetFq);
    QSignalSpy log(&bar, &CSpectrumTitleBar::signalSetFqToLogBar);

    CManagerSlotSignal::instance()->slotSSCatSubModeChanged(nullptr, CAT_SUBMODE_LSB);
    QCOMPARE(sub.size(), 1);
    QCOMPARE(sub.at(0).at(0).value<CatSubModes>(), CAT_SUBMODE_LSB);
    QCOMPARE(side.last().at(1).toString(), QStringLiteral("LSB"));
    QVERIFY(w.pSpectrum->isLsb());
    // These codes are shown as USB, but the request to the input carries the code unchanged. The
    // display and the request are therefore checked separately.
    for (int code : {0, -1, 5}) {
        CManagerSlotSignal::instance()->slotSSCatSubModeChanged(nullptr, CatSubModes(code));
        QCOMPARE(side.last().at(1).toString(), QStringLiteral("USB"));
        QCOMPARE(sub.last().at(0).value<CatSubModes>(), CatSubModes(code));
    }
    QVERIFY(!w.pSpectrum->isLsb());

    bar.slotOnFqChangedKiwiSDR(14074000u);
    QCOMPARE(fq.size(), 1);
    QCOMPARE(fq.at(0).at(0).toUInt(), 14074000u);
    // A frequency from the hub is cached, and without a CAT panel getVfoFq() answers from that
    // cache.
    CManagerSlotSignal::instance()->slotSSCatBarFqChanged(7074000u);
    QCOMPARE(bar.cachedVfoFq(), 7074000u);
    QCOMPARE(bar.getVfoFq(1), 7074000u);
    bar.slotFqChanged(3573000u);
    // The spy has been listening since the start of the test, so a count of 1 also shows that the
    // two frequency changes above sent nothing to the log bar.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).at(0).toUInt(), 3573000u);
}

void TestSpectrumKiwiTitleBar::pagesAndCollapse()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    w.dock.show();
    QTest::mouseClick(bar.settingsButton(), Qt::LeftButton);
    QCOMPARE(bar.stack()->currentIndex(), 2);
    QCOMPARE(bar.stage(), 2);
    QTest::mouseClick(bar.serversButton(), Qt::LeftButton);
    QCOMPARE(bar.stack()->currentIndex(), 1);
    QCOMPARE(bar.stage(), 1);
    // Leaves the bar on page 2 before collapsing, so that expanding has to restore the stage and
    // cannot pass by falling back to the default page 1.
    QTest::mouseClick(bar.settingsButton(), Qt::LeftButton);
    // Collapsed: the title page, the extra title widgets hidden.
    bar.slotMinimize();
    QVERIFY(bar.isMinimized());
    QCOMPARE(bar.stack()->currentIndex(), 0);
    QVERIFY(bar.kiwiLabel()->isHidden());
    // Expanded again on the page of the stage.
    bar.slotMinimize();
    QCOMPARE(bar.stack()->currentIndex(), 2);
    QVERIFY(!bar.kiwiLabel()->isHidden());
    // Highlighting leaves the pages unstyled.
    bar.serverPage()->setStyleSheet(QStringLiteral("color: red"));
    bar.setHighlighted(true);
    QCOMPARE(bar.serverPage()->styleSheet(), QString());
    QCOMPARE(bar.stack()->currentIndex(), 2);
}

void TestSpectrumKiwiTitleBar::catPanelFromTheHost()
{
    KiwiWindow w;
    CSpectrumKiwiTitleBar &bar = *w.pBar;
    // Without a host there is no panel to show.
    bar.slotShowCatBar();
    QVERIFY(!bar.catPanel());
    // Created after the window and therefore destroyed before it, together with the panels it
    // made.
    FakeHost host;
    bar.slotShowCatBar();
    QCOMPARE(host.m_panels.size(), 1);
    QCOMPARE(host.m_lastSpectrum, w.pSpectrum);
    FakePanel *panel = host.m_panels.first();
    // FakePanel has two base classes, so the two pointers may differ in address. The cast adjusts
    // the pointer and gives QCOMPARE two operands of one type.
    QCOMPARE(bar.catPanel(), static_cast<CSpectrumCatPanel *>(panel));
    // Shown again, not made again.
    panel->hide();
    bar.slotShowCatBar();
    QCOMPARE(host.m_panels.size(), 1);
    QVERIFY(panel->isVisible());
    // VFO A follows the bar's frequency; spots reach the panel.
    bar.slotFqChanged(10136000u);
    QCOMPARE(panel->m_dFq, 10136000.0);
    QCOMPARE(panel->m_iVfo, 1);
    CKovDxData spot;
    emit w.pSpectrum->signalDxClusterDataSW(spot);
    QCOMPARE(panel->m_iSpots, 1);
    // Closed: forgotten, the next request makes a new one.
    emit panel->closedByUser();
    QVERIFY(!bar.catPanel());
    emit w.pSpectrum->signalDxClusterDataSW(spot);
    // The panel object still exists, as the host keeps it. An unchanged count shows that the bar
    // has stopped passing spots to it.
    QCOMPARE(panel->m_iSpots, 1);
    bar.slotShowCatBar();
    QCOMPARE(host.m_panels.size(), 2);
}

void TestSpectrumKiwiTitleBar::requestsReachTheKiwiInput()
{
    // Any "QObject::connect" warning fails this test through the recorder.
    SoundDevices reg({cardEntry()}, {});
    // Entry 999 of the registry is the one whose input holds a KiwiSDR client. The device is
    // borrowed and goes back through releaseDevice() at the end.
    SoundDevice *dev = reg.openDevice(*reg.deviceInfo(999), nullptr);
    QVERIFY(dev && dev->isKiwi());
    CKiwiSDR *client = dev->soundInput()->kiwi();
    QVERIFY(client);
    {
        // A bar that can count the receivers of its requests.
        class CountingBar : public CSpectrumKiwiTitleBar
        {
        public:
            using CSpectrumKiwiTitleBar::CSpectrumKiwiTitleBar;
            // QObject::receivers() is protected, so it takes a derived class to call it. The
            // signals themselves are inherited from the bar.
            int count(const char *pszSignal) const { return receivers(pszSignal); }
        };
        SpectrumWidgetDock dock;
        auto *pSpectrum = new SpectrumWidget(&dock);
        auto *pBar = new CountingBar(pSpectrum, &dock);
        dock.setTitleBarWidget(pBar);
        dock.setWidget(pSpectrum);
        CountingBar &bar = *pBar;
        // Binding the device to the spectrum also connects the bar's requests to the input. These
        // connections are matched by signature at run time, so a mismatch shows up as a Qt warning
        // and not as a compile error.
        pSpectrum->setSoundDevice(dev, 0, 1);
        QVERIFY(m_recorder->check());
        // Connected once only, however often it is bound.
        QVERIFY(bar.connectSoundInput(dev->soundInput()));
        QVERIFY(m_recorder->check());
        for (const char *pszSignal :
             {SIGNAL(signalKiwiConnect()), SIGNAL(signalKiwiDisConnect()), SIGNAL(signalKiwiSetServer(QString &, int)),
              SIGNAL(signalKiwiSetCutRange(int, int, int, bool)), SIGNAL(signalKiwiSetGAIN(bool, int)),
              SIGNAL(signalKiwiSetCompress(bool)), SIGNAL(signalKiwiSetFq(uint)),
              SIGNAL(signalKiwiSetSubModes(CatSubModes))})
            QCOMPARE(bar.count(pszSignal), 1);

        // The loopback address keeps the attempt on this machine, and port 1 from the URL replaces
        // the default 8073 of the field.
        bar.serverField()->setText(QStringLiteral("http://127.0.0.1:1"));
        bar.slotConnect();
        QCOMPARE(client->host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client->port(), QStringLiteral("1"));
        // Read directly after the call, without running the event loop, so it shows the client as
        // connecting before any answer could have been handled.
        QCOMPARE(client->state(), 1);
        bar.slotDisConnect();
        QCOMPARE(client->state(), 0);

        // Tells only the bar that it is receiving, with no live connection behind it. Set, the
        // slider and the AGC box must be enabled for the clicks below to work.
        bar.slotKiwiSounDeviceChanged(nullptr, 2);
        bar.lowCutField()->setText(QStringLiteral("200"));
        bar.highCutField()->setText(QStringLiteral("3000"));
        bar.shiftField()->setText(QStringLiteral("500"));
        QTest::mouseClick(bar.setButton(), Qt::LeftButton);
        QCOMPARE(client->lowCut(), 200);
        QCOMPARE(client->highCut(), 3000);
        // The bar sends the shift as an integer and the client holds it as a floating-point
        // number.
        QCOMPARE(client->shift(), 500.0);
        bar.gainSlider()->setValue(42);
        QCOMPARE(client->manualGain(), 42);
        bar.agcBox()->click();
        QVERIFY(client->agc());
        bar.compressBox()->click();
        QVERIFY(client->compression());
        bar.slotOnFqChangedKiwiSDR(7074000u);
        // The bar sends hertz and the client keeps kilohertz: 7074000 / 1000 = 7074.0.
        QCOMPARE(client->frequency(), 7074.0);
        bar.slotCatBarSubMode(nullptr, CAT_SUBMODE_LSB);
        QCOMPARE(client->sideband(), CAT_SUBMODE_LSB);
        QCOMPARE(client->modeName(), QStringLiteral("lsb"));
        // A wrong peer is refused, with Qt's warning.
        QObject plain;
        // Has to come before the attempt. A plain QObject lacks the slots asked for, and the
        // warnings Qt then prints would otherwise fail the check.
        m_recorder->allow(QRegularExpression(QStringLiteral("^QObject::(dis)?connect")));
        QVERIFY(!bar.connectSoundInput(&plain));
        QVERIFY(m_recorder->check());
        // Bound to no device, the bar no longer reaches the input.
        pSpectrum->setSoundDevice(nullptr, -1, 0);
        // The count drops from 1 to 0, so unbinding removes the connection and a later Connect
        // could not reach the old input.
        QCOMPARE(bar.count(SIGNAL(signalKiwiConnect())), 0);
    }
    // Comes after the inner block, so the bar and the spectrum are gone before the device they
    // were bound to is released.
    reg.releaseDevice(dev);
}

// With the widgets module in use this creates a QApplication, which the widgets need. The moc file
// is included below because classes with Q_OBJECT are defined in this source file itself.
QTEST_MAIN(TestSpectrumKiwiTitleBar)
#include "tst_spectrumkiwititlebar.moc"

// The spectrum's settings group, its binding to the sound devices of the
// registry (on the fake sound card), its device titles, the device dialog
// and the WAV file of its audio history (read back by soxi and Python's wave).

#include "config/settings.h"
#include "modehost/audiohistory.h"
#include "modehost/audioin.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/scriptedprompt.h"
#include "spectrum/historywav.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/sound/descriptortools.h"
#include "tests/sound/fakesoundbackend.h"
#include "tests/spectrum/fakespectrumclient.h"

#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>
#include <mutex>

namespace {

using FakeClient = FakeSpectrumClient;

// The number of connections to one signal of an object: QObject::receivers
// (protected) through a member pointer named here, called on the object as
// the QObject it is, never cast to a type it is not.
class ReceiverCount : public QObject
{
public:
    // Counts connections, not receiving objects: the same slot connected twice to a signal counts
    // as 2, which is how the tests below notice a doubled binding. The signal must be passed
    // through the SIGNAL() macro, as receivers() expects its string form.
    static int of(const QObject *pObject, const char *pszSignal)
    {
        // Naming the member through ReceiverCount satisfies the protected access check, while the
        // pointer's type stays that of a QObject member. It can therefore be applied to a plain
        // QObject.
        return (pObject->*(&ReceiverCount::receivers))(pszSignal);
    }
};

// A spectrum in its dock inside a main window, over a fake registry with
// two inputs ("Line in", "USB codec"), one output ("Speakers") and the
// KiwiSDR pseudo device.
struct Rig
{
    // The order of these members matters. They are destroyed in reverse, so the main window and
    // the widgets still parented to it go first, then the registry, and the fake factory last.
    FakeFactoryScope fake;
    std::unique_ptr<SoundDevices> pRegistry;
    QMainWindow main;
    SpectrumWidgetDock *pDock = nullptr;
    SpectrumWidget *pSpectrum = nullptr;

    // Builds the registry first and publishes it through g_pSoundDevices before the spectrum is
    // created. The tests address the descriptors by position: 0 is "Line in", 1 is "USB codec" and
    // 2 is "Speakers".
    Rig()
    {
        pRegistry.reset(new SoundDevices({cardEntry(QStringLiteral("Line in")), cardEntry(QStringLiteral("USB codec"))},
                                         {cardEntry(QStringLiteral("Speakers"))}));
        // Each card gets rate adjustment 0, rate 48000 and channel 1, the values that the titles
        // and rates expected below come from. The KiwiSDR entry keeps its own parameters.
        for (SoundDeviceInfo &d : pRegistry->descriptors()) {
            if (d.deviceId != kKiwiSdrDeviceId)
                d.setParams(0, 48000, 1);
        }
        g_pSoundDevices = pRegistry.get();
        pDock = new SpectrumWidgetDock(&main);
        pSpectrum = addSpectrum(pDock, QStringLiteral("SpectrumWidget"));
    }
    // The dock takes its spectrum with it while the registry is still published; the global
    // pointer is cleared after that. Deleting the dock also removes it from the main window, so it
    // is not deleted twice. Extra docks that a test adds are not handled here and would live until
    // the main window goes.
    ~Rig()
    {
        delete pDock;
        g_pSoundDevices = nullptr;
    }
    // The dock becomes the owner of the new spectrum, so callers delete the dock and not the
    // widget. The object name is set before the widget goes into the dock.
    SpectrumWidget *addSpectrum(SpectrumWidgetDock *pHolder, const QString &stName)
    {
        auto *p = new SpectrumWidget(pHolder);
        p->setObjectName(stName);
        pHolder->setWidget(p);
        return p;
    }
    // Takes a position in the registry. The tests also pass kKiwiSdrDeviceId here to get the
    // KiwiSDR entry.
    SoundDeviceInfo *info(int i) { return pRegistry->deviceInfo(i); }
};

// Python's wave module: "rate channels bits frames".
QString pythonWave(const QString &stPath)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, wave\nw = wave.open(sys.argv[1])\n"
                            "print(w.getframerate(), w.getnchannels(), 8 * w.getsampwidth(), w.getnframes())"),
             stPath});
    // Failure is not reported separately: if python3 is missing or rejects the file, standard
    // output is empty and the caller's comparison fails on the empty string.
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Asks for one property per call: -r is the rate, -c the channels, -b the bits and -s the samples.
// As with pythonWave, a failed run ends in an empty string.
QString soxi(const QString &stOption, const QString &stPath)
{
    QProcess p;
    p.start(QStringLiteral("soxi"), {stOption, stPath});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// A folder that does not exist gives an empty list, so this also serves to check that nothing was
// written.
QStringList audioLogFiles()
{
    return QDir(audioLogDir()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
}

// Removes the folder itself and not just its files, so the next save starts without one.
void clearAudioLog()
{
    QDir(audioLogDir()).removeRecursively();
}

} // namespace

// Each test builds its own Rig, or a bare spectrum, so the registry and the windows are never
// carried from one test to the next. What the tests share is the message recorder, the temporary
// folder, the scripted dialog answers and the fixed clock, and cleanup() puts the changeable part
// of that back after each test and data row.
class TestSpectrumSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { delete m_pRecorder; }

    void saveRestoreRoundTrip();
    void kiwiGroupKeys();
    void zoomFactorFollowsTheRate();
    void noSaveFlagWritesNothing();
    void deviceTitles_data();
    void deviceTitles();
    void titleFollowsBindingAndRelease();
    void lostDeviceIsNamedAndReopened();
    void bindingTwiceKeepsOneConnection();
    void boundWindowsTakeTheDevices();
    void kiwiBarReachesTheInput();
    void deviceDialog();
    void historyWav_data();
    void historyWav();
    void twoSavesInOneSecond();
    void wavHeaderLayout();

private:
    // Created in initTestCase(), checked after every test and deleted in cleanupTestCase().
    kovatest::MessageRecorder *m_pRecorder = nullptr;
    // Holds the ini files. Every test uses a file name of its own, so no test reads the keys of
    // another.
    QTemporaryDir m_dir;
    // Answers the dialogs from a queue. Answers left over by a failed test are dropped in
    // cleanup().
    ScriptedUserPrompt m_prompt;
};

void TestSpectrumSettings::initTestCase()
{
    m_pRecorder = new kovatest::MessageRecorder;
    QVERIFY(m_dir.isValid());
    // With the clock standing still, file names and the time in the WAV header can be compared as
    // fixed text: 2024-05-17_120000 in the name and 240517120000 in the header. It also makes
    // several saves fall into the same second.
    SpectrumWidget::setLocalClock([] { return QDateTime(QDate(2024, 5, 17), QTime(12, 0, 0), Qt::LocalTime); });
}

// Qt Test runs this after each data row too, and also when a check has failed and the test
// returned early. The saving flag is therefore reset here and not at the end of the test that sets
// it. The audio folder must be emptied because the clock does not move: a leftover file would hold
// the name that the next row expects.
void TestSpectrumSettings::cleanup()
{
    Settings::setSavingDisabled(false);
    m_prompt.m_qDialogs.clear();
    clearAudioLog();
    m_pRecorder->check();
}

void TestSpectrumSettings::saveRestoreRoundTrip()
{
    FakeMainServices services;
    const QString stIni = m_dir.filePath(QStringLiteral("roundtrip.ini"));
    QByteArray baGeometry;
    {
        // This rig has to end before the next one is created, because its destructor sets the
        // global registry pointer to null and would otherwise take away the registry of the newer
        // rig.
        Rig rig;
        // Input 1 and output 2 are neither the first descriptor nor the same one, so a restore
        // that fell back to a default or swapped the two would be noticed.
        rig.pSpectrum->hookUpSoundDevices(rig.info(1), rig.info(2));
        rig.pSpectrum->onLock(true);
        rig.pSpectrum->setZeroBeat(true);
        rig.pSpectrum->setBindCatName(QStringLiteral("K3"));
        rig.pSpectrum->setCurVfo(2);
        Bookmark spot;
        spot.m_iSource = 0;
        spot.m_stText = QStringLiteral("DL1ABC");
        spot.m_dFq = 1234.5;
        Bookmark menu;
        menu.m_stText = QStringLiteral("A");
        menu.m_dFq = 800;
        rig.pSpectrum->bookmarks() << spot << menu;
        rig.pSpectrum->controls()->brightnessSlider()->setValue(90);
        rig.pSpectrum->controls()->setPlacement(SpectrumControls::kVertical, SpectrumControls::kLeft);
        QSettings ini(stIni, QSettings::IniFormat);
        rig.pSpectrum->saveSettings(0, &ini, rig.pDock);
        ini.sync();
        ini.beginGroup(QStringLiteral("Spectrum 0"));
        QStringList keys = ini.childKeys();
        // The whole set of keys is compared, sorted on both sides. An additional key fails the
        // test just as a missing one does, so a new setting has to be entered here.
        QStringList expected {"geometry",        "state",        "SampleRate",      "Lock",
                              "soundInfoIndex",  "soundInfoKey", "soundInfoKeyOut", "soundOutInfoIndex",
                              "soundOutChannel", "bindCat",      "curVFO",          "soundChannel",
                              "Bookmark",        "ZoomFactor",   "ZeroBeat",        "Alignment",
                              "Orientation",     "Brightness",   "Contrast",        "WaterFallSpeed"};
        keys.sort();
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(ini.value("soundInfoKey").toString(), rig.info(1)->key);
        QCOMPARE(ini.value("soundInfoKeyOut").toString(), rig.info(2)->key);
        QCOMPARE(ini.value("soundInfoIndex").toInt(), 1);
        QCOMPARE(ini.value("soundOutInfoIndex").toInt(), 2);
        // Only the spot marker of source 0 is kept.
        QCOMPARE(ini.value("Bookmark").toString(), QStringLiteral("DL1ABC;1234.50;#ffffff;#007f00;#ffffff;N^"));
        // The start's zoom: user factor 1, which the Zoom menu calls 4.
        QCOMPARE(ini.value("ZoomFactor").toDouble(), 4.0);
        baGeometry = ini.value("geometry").toByteArray();
        QVERIFY(!baGeometry.isEmpty());
    }
    // A new start: the keys choose the same devices, whatever their order.
    Rig rig;
    QSettings ini(stIni, QSettings::IniFormat);
    // The new rig has the same cards and thus the same keys. Restoring also binds the device, as
    // the checks of soundDevice() below need it without a call to hookUpSoundDevices().
    rig.pSpectrum->restoreSettings(0, &ini, rig.pDock);
    QCOMPARE(rig.pSpectrum->inputDeviceIndex(), 1);
    QCOMPARE(rig.pSpectrum->outputDeviceIndex(), 2);
    QCOMPARE(rig.pSpectrum->outputChannel(), 1);
    QCOMPARE(rig.pSpectrum->inputChannel(), 1);
    QVERIFY(rig.pSpectrum->soundDevice());
    QCOMPARE(rig.pSpectrum->soundDevice()->deviceInfo().name, QStringLiteral("USB codec"));
    QCOMPARE(rig.pSpectrum->sampleRate(), 48000.0);
    QVERIFY(rig.pSpectrum->isLocked());
    QVERIFY(rig.pSpectrum->isZeroBeat());
    QCOMPARE(rig.pSpectrum->bindCatName(), QStringLiteral("K3"));
    QCOMPARE(rig.pSpectrum->curVfo(), 2);
    QCOMPARE(rig.pSpectrum->bookmarks().size(), 1);
    QCOMPARE(rig.pSpectrum->bookmarks().first().m_stText, QStringLiteral("DL1ABC"));
    QCOMPARE(rig.pSpectrum->bookmarks().first().m_dFq, 1234.5);
    // The saved text holds no source, so the marker comes back with -1 and not with the 0 it had
    // when it was saved.
    QCOMPARE(rig.pSpectrum->bookmarks().first().m_iSource, -1);
    // The saved factor 4.0 is scaled by 48000 / 44100, which is the same as 48000 / 11025, about
    // 4.3537.
    QCOMPARE(rig.pSpectrum->zoom(), 48000.0 / 11025);
    // The overlay panel's keys in the same group, its brightness applied.
    QCOMPARE(rig.pSpectrum->controls()->brightnessSlider()->value(), 90);
    QCOMPARE(rig.pSpectrum->controls()->alignment(), int(SpectrumControls::kLeft));
    QVERIFY(services.m_lCommands.contains(QStringLiteral("status Brightness 90")));
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("USB codec (channel 1)"));

    // Keys no descriptor has: the registry's first descriptor.
    ini.beginGroup(QStringLiteral("Spectrum 0"));
    // The saved soundInfoIndex still says 1, but the test expects input 0 below: when a key
    // matches no descriptor, the stored index does not take its place.
    ini.setValue(QStringLiteral("soundInfoKey"), QStringLiteral("gone"));
    ini.setValue(QStringLiteral("soundInfoKeyOut"), QStringLiteral("gone"));
    ini.endGroup();
    // Creating this rig points the global registry to its own descriptors. The older rig is still
    // alive but is not used from here on.
    Rig other;
    other.pSpectrum->restoreSettings(0, &ini, other.pDock);
    QCOMPARE(other.pSpectrum->inputDeviceIndex(), 0);
    // That first descriptor is an input: the first output plays instead.
    QCOMPARE(other.pSpectrum->outputDeviceIndex(), 2);
}

// Checks both directions for slot 999: a KiwiSDR spectrum restores to its fixed rate whatever the
// group says, and saves a smaller set of keys under a group name of its own.
void TestSpectrumSettings::kiwiGroupKeys()
{
    FakeMainServices services;
    const QString stIni = m_dir.filePath(QStringLiteral("kiwi.ini"));
    Rig rig;
    auto *pKiwiDock = new SpectrumWidgetDock(&rig.main);
    SpectrumWidget *pKiwi = rig.addSpectrum(pKiwiDock, QStringLiteral("SpectrumWidgetKiwiSDR"));
    auto *pBar = new CSpectrumKiwiTitleBar(pKiwi, pKiwiDock);
    pKiwiDock->setTitleBarWidget(pBar);
    {
        QSettings ini(stIni, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("SpectrumKiwiSDR 999"));
        // Deliberately not the KiwiSDR rate: after the restore the spectrum has to report 12000.
        ini.setValue(QStringLiteral("SampleRate"), 48000.0);
        ini.endGroup();
        pKiwi->restoreSettings(999, &ini, pKiwiDock);
    }
    QVERIFY(pKiwi->isKiwi());
    QCOMPARE(pKiwi->sampleRate(), 12000.0);
    QCOMPARE(pKiwi->inputDeviceIndex(), kKiwiSdrDeviceId);
    QVERIFY(pKiwi->soundDevice() && pKiwi->soundDevice()->isKiwi());

    // The file is removed so that the keys examined below come from saveSettings() and not from
    // the group prepared above.
    QFile::remove(stIni);
    QSettings ini(stIni, QSettings::IniFormat);
    pKiwi->saveSettings(999, &ini, pKiwiDock);
    ini.beginGroup(QStringLiteral("SpectrumKiwiSDR 999"));
    const QStringList keys = ini.childKeys();
    // The CAT binding, the VFO and the output device have no place in this group.
    for (const char *psz : {"bindCat", "curVFO", "soundInfoKeyOut", "soundOutInfoIndex", "soundOutChannel"})
        QVERIFY2(!keys.contains(QLatin1String(psz)), psz);
    for (const char *psz : {"SampleRate", "soundInfoKey", "soundChannel", "ZoomFactor", "ZeroBeat", "Lock"})
        QVERIFY2(keys.contains(QLatin1String(psz)), psz);
    QCOMPARE(ini.value("soundInfoKey").toString(), rig.info(kKiwiSdrDeviceId)->key);
    QCOMPARE(ini.value("SampleRate").toDouble(), 12000.0);
    ini.endGroup();
    // Deleted here, while the registry is still published. Left to the main window, the dock would
    // go only after the rig has cleared the global pointer.
    delete pKiwiDock;
}

void TestSpectrumSettings::zoomFactorFollowsTheRate()
{
    QSettings ini(m_dir.filePath(QStringLiteral("zoom.ini")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Spectrum 0"));
    ini.setValue(QStringLiteral("SampleRate"), 48000.0);
    ini.setValue(QStringLiteral("ZoomFactor"), 2.0);
    ini.endGroup();
    SpectrumWidget spectrum; // no registry: nothing is bound
    spectrum.restoreSettings(0, &ini, nullptr);
    // The factor 2.0 is scaled by 48000 / 44100: 2 * 1.0884354 = 2.176871.
    QVERIFY(std::abs(spectrum.zoom() - 2.176871) < 1e-6);
    QCOMPARE(spectrum.inputDeviceIndex(), -1);
    QVERIFY(!spectrum.soundDevice());
    // The group has neither a curVFO nor a soundOutChannel key, so these two are the defaults.
    QCOMPARE(spectrum.curVfo(), 1);
    QCOMPARE(spectrum.outputChannel(), 1);
}

void TestSpectrumSettings::noSaveFlagWritesNothing()
{
    const QString stIni = m_dir.filePath(QStringLiteral("nosave.ini"));
    Rig rig;
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), rig.info(2));
    Settings::setSavingDisabled(true);
    QSettings ini(stIni, QSettings::IniFormat);
    // Both kinds of slot are tried, the ordinary 0 and the KiwiSDR's 999, as each has to respect
    // the flag.
    rig.pSpectrum->saveSettings(0, &ini, rig.pDock);
    rig.pSpectrum->saveSettings(999, &ini, rig.pDock);
    // QSettings writes late. The sync makes a key that was set in spite of the flag reach the file
    // before its absence is checked.
    ini.sync();
    QVERIFY(ini.allKeys().isEmpty());
    QVERIFY(!QFile::exists(stIni));
}

// A channel value holds up to two channels, one in each group of four bits, the low one named
// first. 0x21 has 1 in the low bits and 2 in the high bits and reads "1+2"; 0x12 reads "2+1". With
// the high bits zero, as in 2, a single channel is named.
void TestSpectrumSettings::deviceTitles_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("title");
    QTest::newRow("pair") << 0x21 << "Name (channel 1+2)";
    QTest::newRow("second") << 2 << "Name (channel 2)";
    QTest::newRow("first") << 1 << "Name (channel 1)";
    QTest::newRow("pair reversed") << 0x12 << "Name (channel 2+1)";
}

void TestSpectrumSettings::deviceTitles()
{
    QFETCH(int, channel);
    QFETCH(QString, title);
    QCOMPARE(SpectrumWidget::deviceTitleText(QStringLiteral("Name"), channel), title);
}

void TestSpectrumSettings::titleFollowsBindingAndRelease()
{
    Rig rig;
    rig.pSpectrum->updateDeviceTitle();
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Unknown sound!"));
    // The third parameter is the channel. It has to be set before binding, since the spectrum
    // takes its channel from the descriptor at that moment.
    rig.info(0)->setParams(0, 48000, 2);
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), nullptr);
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Line in (channel 2)"));
    QCOMPARE(rig.pDock->toolTip(), QStringLiteral("Line in (channel 2)"));
    QCOMPARE(rig.pSpectrum->deviceTitle(), QStringLiteral("Line in (channel 2)"));
    // A null output is allowed and leaves index -1 and channel 0.
    QCOMPARE(rig.pSpectrum->outputDeviceIndex(), -1);
    QCOMPARE(rig.pSpectrum->outputChannel(), 0);

    // The registry destroys the device: no device, the title says so.
    rig.pRegistry->releaseDevice(rig.pSpectrum->soundDevice());
    QVERIFY(!rig.pSpectrum->soundDevice());
    QCOMPARE(rig.pSpectrum->inputDeviceIndex(), -1);
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Unknown sound!"));
    QVERIFY(rig.pDock->toolTip().isEmpty());
}

void TestSpectrumSettings::lostDeviceIsNamedAndReopened()
{
    FakeMainServices services;
    Rig rig;
    // The fake card needs its data before the binding below, because binding starts the capture.
    rig.fake.factory.card.captureSource = QByteArray(4 * 48000, '\1');
    rig.fake.factory.card.chunk = 480;
    rig.info(0)->setParams(0, 48000, 1);
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), nullptr);
    SoundDevice *pDevice = rig.pSpectrum->soundDevice();
    QVERIFY(pDevice);
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Line in (channel 1)"));
    // The capture does not have to be running when the binding returns, so the test polls. Pulling
    // the card out before the first start would not test the loss of a running input.
    QTRY_VERIFY(rig.fake.factory.card.captureStartCount() >= 1);

    // Pulled out: the title and the status line name the device, and it is
    // looked for.
    rig.fake.factory.card.gone = true;
    // A lost input is not a released one: the same device object stays bound, which is why pDevice
    // can be used through the rest of the test.
    QTRY_VERIFY(pDevice->isInputLost());
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Line in (channel 1): sound device lost"));
    QCOMPARE(rig.pSpectrum->deviceTitle(), QStringLiteral("Line in (channel 1): sound device lost"));
    QVERIFY2(services.m_lCommands.contains(QStringLiteral("status Sound device lost: Line in")),
             qPrintable(services.m_lCommands.join('|')));
    // While it is gone, nothing is opened again.
    const int iStarts = rig.fake.factory.card.captureStartCount();
    // The wait is longer than AudioIn::kLostCheckMs by 300 ms, to leave time for a check to happen
    // while the card is gone. The start count must not move.
    QTest::qWait(AudioIn::kLostCheckMs + 300);
    QCOMPARE(rig.fake.factory.card.captureStartCount(), iStarts);

    // Back: the input is reopened by itself and captures again.
    {
        std::lock_guard<std::mutex> lock(rig.fake.factory.card.mutex);
        // Reset before the card comes back, so that the reopened input finds the source unread.
        // The lock is held because the capture side uses the same counter.
        rig.fake.factory.card.captureConsumed = 0;
    }
    rig.fake.factory.card.gone = false;
    // No binding call is made here: the device has to find its card again without help from the
    // spectrum.
    QTRY_VERIFY_WITH_TIMEOUT(!pDevice->isInputLost(), 5000);
    QVERIFY(rig.fake.factory.card.captureStartCount() > iStarts);
    QCOMPARE(rig.pDock->windowTitle(), QStringLiteral("Line in (channel 1)"));
    QVERIFY2(services.m_lCommands.contains(QStringLiteral("status Sound device back: Line in")),
             qPrintable(services.m_lCommands.join('|')));
}

void TestSpectrumSettings::bindingTwiceKeepsOneConnection()
{
    Rig rig;
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), rig.info(2));
    SoundDevice *pFirst = rig.pSpectrum->soundDevice();
    QVERIFY(pFirst);
    // The same pair again must neither open a second device nor connect a second time. A doubled
    // signalSpectrumReady would run its slot twice for each block.
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), rig.info(2));
    QCOMPARE(rig.pSpectrum->soundDevice(), pFirst);
    QCOMPARE(int(rig.pRegistry->openDevices().size()), 1);
    for (const char *psz :
         {SIGNAL(signalSpectrumReady(SoundDevice *, int, short *)), SIGNAL(released()), SIGNAL(changed())})
        QVERIFY2(ReceiverCount::of(pFirst, psz) == 1,
                 qPrintable(QString::number(ReceiverCount::of(pFirst, psz)) + psz));
    for (const char *psz : {SIGNAL(signalPlayHistory(int)), SIGNAL(signalWaterFallSpeed(int))})
        QCOMPARE(ReceiverCount::of(rig.pSpectrum, psz), 1);

    // Another input: the old device is released once, the new one bound once.
    QSignalSpy released(pFirst, &SoundDevice::released);
    // From here on pFirst is used only as an address to compare with, because the registry no
    // longer lists it among the open devices.
    rig.pSpectrum->hookUpSoundDevices(rig.info(1), rig.info(2));
    QCOMPARE(released.size(), 1);
    SoundDevice *pSecond = rig.pSpectrum->soundDevice();
    QVERIFY(pSecond && pSecond != pFirst);
    QCOMPARE(int(rig.pRegistry->openDevices().size()), 1);
    QCOMPARE(rig.pRegistry->openDevices().front(), pSecond);
    QCOMPARE(ReceiverCount::of(pSecond, SIGNAL(released())), 1);
    QCOMPARE(ReceiverCount::of(pSecond, SIGNAL(signalSpectrumReady(SoundDevice *, int, short *))), 1);
    QCOMPARE(ReceiverCount::of(rig.pSpectrum, SIGNAL(signalPlayHistory(int))), 1);
    QCOMPARE(rig.pSpectrum->inputDeviceIndex(), 1);

    // A changed descriptor gives the spectrum its rate plus adjustment.
    SoundDeviceInfo changedInfo = pSecond->deviceInfo();
    // The rate reported by the spectrum is the nominal rate plus the adjustment: 12000 - 2.5 =
    // 11997.5.
    changedInfo.setParams(-2.5, 12000, 1);
    pSecond->setDeviceInfo(changedInfo);
    QCOMPARE(rig.pSpectrum->sampleRate(), 11997.5);

    // Outputs and pseudo devices without a host device are no inputs.
    rig.pSpectrum->hookUpSoundDevices(rig.info(2), nullptr);
    // The refused output leaves the earlier binding as it was, instead of unbinding the spectrum.
    QCOMPARE(rig.pSpectrum->soundDevice(), pSecond);
}

// A window belongs to the spectrum if its key is that of the bound device, if it was put under
// this spectrum, or if it is under no spectrum at all. The four clients cover these three cases
// and the one that is left out.
void TestSpectrumSettings::boundWindowsTakeTheDevices()
{
    Rig rig;
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), rig.info(2));
    auto *pFed = new FakeClient(&rig.main);
    pFed->m_stKey = rig.info(0)->key;
    // Fed by the device though put under another spectrum.
    pFed->m_pSpectrum = new SpectrumWidget(&rig.main);
    auto *pUnder = new FakeClient(&rig.main);
    pUnder->m_stKey = QStringLiteral("other");
    pUnder->m_pSpectrum = rig.pSpectrum;
    auto *pFree = new FakeClient(&rig.main);
    pFree->m_stKey = QStringLiteral("other");
    auto *pElse = new FakeClient(&rig.main);
    pElse->m_stKey = QStringLiteral("other");
    // Another key and another spectrum: none of the three reasons applies, so this window must get
    // nothing.
    pElse->m_pSpectrum = pFed->m_pSpectrum;

    const QList<CRxView *> views = rig.pSpectrum->rxViews(rig.pSpectrum);
    QCOMPARE(views.size(), 3);
    QVERIFY(views.contains(pFed->spectrumClientView()));
    QVERIFY(views.contains(pUnder->spectrumClientView()));
    QVERIFY(views.contains(pFree->spectrumClientView()));
    QVERIFY(rig.pSpectrum->rxViews(nullptr).isEmpty());

    // The first binding took place before the clients existed, so the single entry expected in
    // each list comes from this call. It also shows that binding an unchanged pair still hands the
    // devices to the windows.
    rig.pSpectrum->hookUpSoundDevices(rig.info(0), rig.info(2));
    SoundDevice *pDevice = rig.pSpectrum->soundDevice();
    for (FakeClient *pClient : {pFed, pUnder, pFree}) {
        QCOMPARE(pClient->m_lBound.size(), 1);
        QCOMPARE(pClient->m_lBound.last().first, pDevice);
        QCOMPARE(pClient->m_lBound.last().second, rig.info(2));
    }
    QVERIFY(pElse->m_lBound.isEmpty());

    // Without a device nothing is bound to the spectrum.
    rig.pRegistry->releaseDevice(pDevice);
    QVERIFY(rig.pSpectrum->rxViews(rig.pSpectrum).isEmpty());
}

void TestSpectrumSettings::kiwiBarReachesTheInput()
{
    Rig rig;
    auto *pKiwiDock = new SpectrumWidgetDock(&rig.main);
    SpectrumWidget *pKiwi = rig.addSpectrum(pKiwiDock, QStringLiteral("SpectrumWidgetKiwiSDR"));
    auto *pBar = new CSpectrumKiwiTitleBar(pKiwi, pKiwiDock);
    pKiwiDock->setTitleBarWidget(pBar);
    pKiwi->hookUpSoundDevices(rig.info(kKiwiSdrDeviceId), nullptr);
    QVERIFY(pKiwi->isKiwi());
    SoundDevice *pDevice = pKiwi->soundDevice();
    QVERIFY(pDevice);
    // Once a KiwiSDR spectrum, always: later bindings do nothing.
    pKiwi->hookUpSoundDevices(rig.info(0), nullptr);
    // Neither an explicit binding to a sound card nor a restore may move the spectrum away from
    // its KiwiSDR device.
    pKiwi->restoreSoundDevices();
    QCOMPARE(pKiwi->soundDevice(), pDevice);
    const char *aszSignals[] = {SIGNAL(signalKiwiConnect()),
                                SIGNAL(signalKiwiDisConnect()),
                                SIGNAL(signalKiwiSetServer(QString &, int)),
                                SIGNAL(signalKiwiSetCutRange(int, int, int, bool)),
                                SIGNAL(signalKiwiSetGAIN(bool, int)),
                                SIGNAL(signalKiwiSetCompress(bool)),
                                SIGNAL(signalKiwiSetFq(uint)),
                                SIGNAL(signalKiwiSetSubModes(CatSubModes))};
    // Exactly one connection each, after three calls that could have made one: none would leave
    // the bar without effect, and two would carry out each command twice.
    for (const char *psz : aszSignals)
        QVERIFY2(ReceiverCount::of(pBar, psz) == 1, psz);
    delete pKiwiDock;
}

void TestSpectrumSettings::deviceDialog()
{
    Rig rig;
    // Sets the index alone, without opening a device, so the cancelled dialog has a choice that it
    // must leave untouched.
    rig.pSpectrum->setInputDeviceIndex(1);
    // One queued answer for each dialog: false cancels, true accepts.
    m_prompt.m_qDialogs.enqueue(false);
    rig.pSpectrum->selectSoundDevice();
    QCOMPARE(m_prompt.count(QStringLiteral("dialog")), 1);
    QVERIFY(!rig.pSpectrum->soundDevice());
    QCOMPARE(rig.pSpectrum->inputDeviceIndex(), 1);
    QVERIFY(rig.pRegistry->openDevices().empty());

    // Accepted: the chosen (here the current) input is bound.
    m_prompt.m_qDialogs.enqueue(true);
    rig.pSpectrum->selectSoundDevice();
    QVERIFY(rig.pSpectrum->soundDevice());
    QCOMPARE(rig.pSpectrum->soundDevice()->deviceInfo().name, QStringLiteral("USB codec"));
}

// A fileRate of 0 marks the rows in which no file may appear. The rate 44100.4 has to end as the
// whole number 44100, since a WAV header has no room for a fraction.
void TestSpectrumSettings::historyWav_data()
{
    QTest::addColumn<bool>("kiwi");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("fileRate");
    QTest::newRow("KiwiSDR 12000") << true << 12000.0 << 1 << 12000;
    QTest::newRow("card 44100.4") << false << 44100.4 << 1 << 44100;
    QTest::newRow("card second channel") << false << 48000.0 << 2 << 48000;
    QTest::newRow("channel 0") << false << 48000.0 << 0 << 0;
    QTest::newRow("no ring") << false << 48000.0 << 3 << 0;
}

void TestSpectrumSettings::historyWav()
{
    QFETCH(bool, kiwi);
    QFETCH(double, rate);
    QFETCH(int, channel);
    QFETCH(int, fileRate);
    Rig rig;
    // Without a device nothing is written.
    rig.pSpectrum->saveAudioHistoryWav();
    QVERIFY(audioLogFiles().isEmpty());

    SoundDeviceInfo *pInfo = rig.info(kiwi ? kKiwiSdrDeviceId : 0);
    if (!kiwi)
        pInfo->setParams(0, rate, 1);
    rig.pSpectrum->hookUpSoundDevices(pInfo, nullptr);
    QVERIFY(rig.pSpectrum->soundDevice());
    // Has to follow the binding, which sets the channel from the descriptor and would overwrite
    // this value.
    rig.pSpectrum->setInputChannel(channel);

    // 40 s of a ramp in the ring of the channel, the newest 30 s expected.
    QByteArray baExpected;
    {
        // The rings are shared by all devices, so they are filled and read under the history
        // mutex. The block gives the lock back before the save below.
        std::lock_guard<std::mutex> lock(*SoundDevice::historyMutex());
        AudioHistoryRing *pRing = kiwi ? SoundDevice::kiwiRing() : SoundDevice::soundCardRing(channel - 1);
        if (pRing) {
            // 40 s at the ring's 12000 samples per second are 480000 samples, more than the 30 s
            // that are saved, so nothing left in the ring by an earlier row can reach the file.
            std::vector<qint16> ramp(size_t(40 * 12000));
            // The remainder keeps the values below 32767, so they fit into qint16. The newest 30 s
            // begin at sample 120000, whose value is 120000 % 30011 = 29967, while the ramp starts
            // at 0: saving the oldest 30 s instead would be noticed.
            for (size_t i = 0; i < ramp.size(); ++i)
                ramp[i] = qint16(i % 30011);
            pRing->append(ramp.data(), int(ramp.size()));
            baExpected = pRing->lastSeconds(30, fileRate);
        }
    }
    rig.pSpectrum->saveAudioHistoryWav();
    const QStringList files = audioLogFiles();
    // A bound device is not enough: without a ring for the channel there is no file, not even an
    // empty one.
    if (fileRate == 0) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files,
             QStringList {QStringLiteral("2024-05-17_120000_S%1_ch%2.wav").arg(rig.pSpectrum->number()).arg(channel)});
    const QString stPath = QDir(audioLogDir()).filePath(files.first());
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ba = file.readAll();
    // 30 s of 16-bit mono: at 12000 Hz this is 720000 bytes, and with the 68 bytes of header the
    // file has 720068.
    const quint32 n = quint32(30 * fileRate * 2);
    QCOMPARE(ba.size(), int(n) + 68);
    QCOMPARE(ba.left(4), QByteArray("RIFF"));
    // RIFF counts the bytes after its own tag and size field, so it is the file size less 8: n +
    // 68 - 8 = n + 60.
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 4), n + 60);
    QCOMPARE(ba.mid(12, 4), QByteArray("TIME"));
    // Twelve digits of date and time, filled up with zero bytes to 16. The length is given
    // explicitly because the text would otherwise end at the first zero byte.
    QCOMPARE(ba.mid(20, 16), QByteArray("240517120000\0\0\0\0", 16));
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 48), quint32(fileRate));
    // Bytes per second: one channel of two bytes per sample.
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 52), quint32(2 * fileRate));
    QCOMPARE(ba.mid(60, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 64), n);
    QVERIFY(ba.mid(68) == baExpected);

    // Two independent readers.
    QCOMPARE(pythonWave(stPath), QStringLiteral("%1 1 16 %2").arg(fileRate).arg(30 * fileRate));
    // soxi is optional and skipped when not installed, whereas the check with Python above always
    // runs.
    if (!QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty()) {
        QCOMPARE(soxi(QStringLiteral("-r"), stPath), QString::number(fileRate));
        QCOMPARE(soxi(QStringLiteral("-c"), stPath), QStringLiteral("1"));
        QCOMPARE(soxi(QStringLiteral("-b"), stPath), QStringLiteral("16"));
        QCOMPARE(soxi(QStringLiteral("-s"), stPath), QString::number(30 * fileRate));
    }
}

void TestSpectrumSettings::twoSavesInOneSecond()
{
    Rig rig;
    auto *pOtherDock = new SpectrumWidgetDock(&rig.main);
    SpectrumWidget *pOther = rig.addSpectrum(pOtherDock, QStringLiteral("SpectrumWidget"));
    // Both spectrums share the one KiwiSDR device and its history, so their files differ only by
    // the spectrum's number in the name.
    rig.pSpectrum->hookUpSoundDevices(rig.info(kKiwiSdrDeviceId), nullptr);
    pOther->hookUpSoundDevices(rig.info(kKiwiSdrDeviceId), nullptr);
    // What the macro runs: the slot by name, on every spectrum.
    QVERIFY(QMetaObject::invokeMethod(rig.pSpectrum, "saveAudioHistoryWav"));
    QVERIFY(QMetaObject::invokeMethod(pOther, "saveAudioHistoryWav"));
    QVERIFY(QMetaObject::invokeMethod(rig.pSpectrum, "saveAudioHistoryWav"));
    QVERIFY(QMetaObject::invokeMethod(rig.pSpectrum, "saveAudioHistoryWav"));
    const QString stA = QStringLiteral("2024-05-17_120000_S%1_ch1").arg(rig.pSpectrum->number());
    const QString stB = QStringLiteral("2024-05-17_120000_S%1_ch1").arg(pOther->number());
    // Three saves of the first spectrum and one of the second. A name already taken gets _2, then
    // _3, and the earlier file stays; the count is separate for each spectrum.
    QStringList expected {stA + ".wav", stA + "_2.wav", stA + "_3.wav", stB + ".wav"};
    // Makes the comparison independent of which of the two spectrums has the lower number.
    expected.sort();
    QCOMPARE(audioLogFiles(), expected);
    // Each file is complete, the repeated ones included: 68 bytes of header and 30 * 12000 * 2 =
    // 720000 bytes of samples.
    for (const QString &stName : expected)
        QCOMPARE(QFileInfo(QDir(audioLogDir()).filePath(stName)).size(), qint64(68 + 720000));
    delete pOtherDock;
}

// Checks the fields that historyWav() does not look at. The parts follow each other as RIFF and
// WAVE (12 bytes), TIME (8 + 16), fmt (8 + 16) and the head of data (8), 68 bytes together.
void TestSpectrumSettings::wavHeaderLayout()
{
    const QByteArray ba = HistoryWav::header(10, 8000, QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
    QCOMPARE(ba.size(), HistoryWav::kHeaderBytes);
    QCOMPARE(ba.mid(8, 4), QByteArray("WAVE"));
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 16), 16u);
    // Two digits each for year, month, day, hour, minute and second; the single-digit parts of
    // this date show that the leading zeros are kept.
    QCOMPARE(ba.mid(20, 12), QByteArray("310102030405"));
    QCOMPARE(ba.mid(36, 4), QByteArray("fmt "));
    QCOMPARE(qFromLittleEndian<quint32>(ba.constData() + 40), 16u);
    // Format 1 is uncompressed PCM; the next fields are one channel, two bytes per frame and 16
    // bits per sample.
    QCOMPARE(qFromLittleEndian<quint16>(ba.constData() + 44), quint16(1));
    QCOMPARE(qFromLittleEndian<quint16>(ba.constData() + 46), quint16(1));
    QCOMPARE(qFromLittleEndian<quint16>(ba.constData() + 56), quint16(2));
    QCOMPARE(qFromLittleEndian<quint16>(ba.constData() + 58), quint16(16));
    // An unwritable folder: no file, nothing reported as written.
    QVERIFY(HistoryWav::writeNew(m_dir.filePath(QStringLiteral("missing/folder")), QStringLiteral("x"), ba,
                                 QByteArray(10, '\0'))
                .isEmpty());
}

QTEST_MAIN(TestSpectrumSettings)
#include "tst_spectrumsettings.moc"

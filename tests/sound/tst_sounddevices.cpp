// The device registry: descriptor list, lookups, keys, settings and the
// sharing of open device objects (on the fake sound card).

#include "fakesoundbackend.h"

#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "modehost/tcpaudiofeed.h"

#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds a card description with fixed rates. The channel count goes in as given, without a cap,
// so entry("B", 3) can show which places keep the 3 and which limit it to 2.
SoundCardEntry entry(const QString &name, int channels = 2)
{
    SoundCardEntry e;
    e.name = name;
    e.channelCounts = channels;
    e.preferredRate = 48000;
    e.sampleRates = {8000, 12000, 48000};
    return e;
}

// A prober that counts what it is asked and answers like a stereo card.
QStringList g_probedNames;
// The argument is ignored: every device gets the same stereo answer. A plain function has no state
// of its own, so the calls are counted in the global list, which a test has to clear before it
// counts.
SoundCardEntry countingProber(const QAudioDeviceInfo &)
{
    // The word is the same for every call, so the size of the list tells how often a device was
    // asked, not which one.
    g_probedNames << QStringLiteral("probe");
    SoundCardEntry e = entry(QString(), 2);
    // The list differs from entry()'s, which also has 8000, so rates found in a descriptor can be
    // recognised as this answer.
    e.sampleRates = {12000, 48000};
    return e;
}

// Sets just the name and the flag. Channel count and rates stay at the struct's defaults, which
// the registry shows as 0 channels and an empty rate list until the prober has answered.
SoundCardEntry unprobedEntry(const QString &name)
{
    SoundCardEntry e;
    e.name = name;
    e.probed = false;
    return e;
}
} // namespace

// Test functions that need a registry build their own, so no descriptor carries over. What can
// outlast a function is reached through globals and static calls: g_probedNames, the CKovAudio
// snapshot and the TcpAudioFeed instance.
class TestSoundDevices : public QObject
{
    Q_OBJECT
private slots:
    void deviceKey_data();
    void deviceKey();
    void listOfOneInputOneOutput();
    void lookups();
    void emptyList();
    void outputsOnly();
    void sameNameBothDirections();
    void channelCountRule_data();
    void channelCountRule();
    void copyClearsChanged();
    void setParamsChanged();
    void saveRestoreRoundTrip();
    void restoreDefaults();
    void saveReplacesTheGroup();
    void kiwiRestoreFixed();
    void openSharesAndRestarts();
    void openOutputTwiceRequestsStop();
    void releaseUnknownDoesNothing();
    void releaseEmitsReleased();
    void emptySnapshotGivesEmptyRegistry();
    void openInputTakesTcpServer_data();
    void openInputTakesTcpServer();
    void stopInputDeviceStopsOnlyThatInput();
    void destructionDeletesOpenDevices();
    void unprobedDeviceIsAskedOnFirstUse();
};

void TestSoundDevices::deviceKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("key");
    // Expected digests computed with md5sum over name + word.
    QTest::newRow("kiwi") << "KiwiSDR" << QByteArray("kiwi_sdr") << "1aa7b9d9953955ada525996c62d2d3d7";
    // This row and the next share the name "A" and differ in the direction word alone, which must
    // be enough to give another key.
    QTest::newRow("input") << "A" << QByteArray("audio_in") << "ffbc065306dae028ef9e5e0bb93883cd";
    QTest::newRow("output") << "A" << QByteArray("audio_out") << "9c94db5130325b46035d359fc8b71006";
    // A name outside ASCII pins the encoding: the digest matches when the UTF-8 bytes of the name
    // are hashed, not some local 8-bit form.
    QTest::newRow("utf8 name") << QString::fromUtf8("Mikrofon äöü") << QByteArray("audio_in")
                               << "b2ff2c1f10cbc44505aae14e0d15d857";
}

void TestSoundDevices::deviceKey()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, word);
    QFETCH(QString, key);
    // Saved settings are filed under this key, so a change in how it is computed would leave the
    // values in existing ini files unfound.
    QCOMPARE(soundDeviceKey(name, word.constData()), key);
}

void TestSoundDevices::listOfOneInputOneOutput()
{
    // Descriptors come in the order inputs, outputs, KiwiSDR: A gets index 0, B index 1 and the
    // pseudo-device index 2. For sound cards the device id equals the index; the KiwiSDR has the
    // fixed id 999 instead.
    SoundDevices reg({entry("A")}, {entry("B", 3)});
    const auto &d = reg.descriptors();
    QCOMPARE(int(d.size()), 3);
    QCOMPARE(d[0].name, QString("A"));
    QCOMPARE(d[0].index, 0);
    QCOMPARE(d[0].deviceId, 0);
    QVERIFY(d[0].input);
    QCOMPARE(d[0].key, QString("ffbc065306dae028ef9e5e0bb93883cd"));
    QCOMPARE(d[0].deviceRecord->structVersion, 1000);
    QCOMPARE(d[0].deviceRecord->maxInputChannels, 2);
    QCOMPARE(QByteArray(d[0].deviceRecord->name), QByteArray("A"));
    QCOMPARE(d[0].deviceRecord->defaultSampleRate, 48000.0);
    QCOMPARE(d[1].name, QString("B"));
    QCOMPARE(d[1].index, 1);
    QCOMPARE(d[1].deviceId, 1);
    QVERIFY(!d[1].input);
    QCOMPARE(d[1].deviceRecord->structVersion, 1001);
    QCOMPARE(d[1].deviceRecord->maxOutputChannels, 3); // not capped in the record
    QCOMPARE(d[2].name, QString("KiwiSDR"));
    QCOMPARE(d[2].index, 2);
    QCOMPARE(d[2].deviceId, 999);
    QVERIFY(d[2].input);
    // The KiwiSDR descriptor starts out marked as changed, with its rate and channel already
    // filled in, although nothing here has called setParams() on it.
    QVERIFY(d[2].changed);
    QCOMPARE(d[2].sampleRate, 12000.0);
    QCOMPARE(d[2].channel, 1);
    QCOMPARE(d[2].deviceRecord->structVersion, 999);
    QCOMPARE(d[2].deviceRecord->maxInputChannels, 1);
    QCOMPARE(d[2].key, QString("1aa7b9d9953955ada525996c62d2d3d7"));
    // The KiwiSDR counts as an input here, so one card input gives 2.
    QCOMPARE(reg.inputDeviceCount(), 2);
    QCOMPARE(reg.outputDeviceCount(), 1);
    QVERIFY(reg.hasInputDevice());
}

void TestSoundDevices::lookups()
{
    SoundDevices reg({entry("A")}, {entry("B")});
    QCOMPARE(reg.deviceInfo(999)->name, QString("KiwiSDR"));
    // Index 2 and id 999 lead to the same descriptor, so callers may pass either number.
    QCOMPARE(reg.deviceInfo(2)->name, QString("KiwiSDR"));
    // 57 is neither an index nor an id in this list. The lookup then falls back to the first
    // descriptor instead of failing, as deviceId(57) and the unknown key "nope" below do with
    // their 0. A result of 0 therefore does not prove that a device was found.
    QCOMPARE(reg.deviceInfo(57)->name, QString("A"));
    QCOMPARE(reg.deviceInfo(1)->name, QString("B"));
    QCOMPARE(reg.deviceId(2), 999);
    QCOMPARE(reg.deviceId(57), 0);
    QCOMPARE(reg.deviceIdByKey(soundDeviceKey("B", "audio_out")), 1);
    QCOMPARE(reg.deviceIdByKey(soundDeviceKey("KiwiSDR", "kiwi_sdr")), 999);
    QCOMPARE(reg.deviceIdByKey("nope"), 0);
    QCOMPARE(reg.defaultInputInfo()->name, QString("A"));
}

void TestSoundDevices::emptyList()
{
    SoundDevices reg(std::vector<SoundCardEntry> {}, std::vector<SoundCardEntry> {});
    QVERIFY(reg.descriptors().empty()); // not even the KiwiSDR descriptor
    // With no descriptors there is no first one to fall back on. The lookup still returns an
    // object, marked by index and id -1 and without a device record, so a caller can read the
    // index but must check deviceRecord before using it.
    SoundDeviceInfo *d = reg.deviceInfo(0);
    QVERIFY(d);
    QCOMPARE(d->index, -1);
    QCOMPARE(d->deviceId, -1);
    QVERIFY(!d->deviceRecord);
    QVERIFY(d->key.isEmpty());
    // The id lookups report -1 here, where a registry with devices would answer an unknown number
    // or key with its first device.
    QCOMPARE(reg.deviceId(0), -1);
    QCOMPARE(reg.deviceIdByKey("x"), -1);
    QCOMPARE(reg.defaultInputInfo()->index, -1);
    QVERIFY(!reg.hasInputDevice());
    QCOMPARE(reg.inputDeviceCount(), 0);
}

void TestSoundDevices::outputsOnly()
{
    // One listed device of either direction is enough for the KiwiSDR descriptor to be added: B, C
    // and the KiwiSDR make 3.
    SoundDevices reg({}, {entry("B"), entry("C")});
    QCOMPARE(int(reg.descriptors().size()), 3);
    // hasInputDevice() asks for a real sound card input and leaves the KiwiSDR out, while
    // inputDeviceCount() includes it. A count above zero is thus no substitute for this call.
    QVERIFY(!reg.hasInputDevice());
    QCOMPARE(reg.inputDeviceCount(), 1); // the KiwiSDR descriptor
    QCOMPARE(reg.outputDeviceCount(), 2);
}

void TestSoundDevices::sameNameBothDirections()
{
    SoundDevices reg({entry("Card")}, {entry("Card")});
    // With equal keys both directions of one card would share a single settings group and
    // overwrite each other's rate and channel.
    QVERIFY(reg.descriptors()[0].key != reg.descriptors()[1].key);
}

void TestSoundDevices::channelCountRule_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("counts");
    QTest::addColumn<int>("expected");
    QTest::newRow("input mono") << true << 1 << 1;
    // channelCount() limits to two: 6 becomes 2, while 1 and 0 pass through unchanged. The device
    // record keeps the card's own number, as the 3 in listOfOneInputOneOutput() shows.
    QTest::newRow("input many") << true << 6 << 2;
    QTest::newRow("output many") << false << 6 << 2;
    QTest::newRow("output none") << false << 0 << 0;
}

void TestSoundDevices::channelCountRule()
{
    QFETCH(bool, input);
    QFETCH(int, counts);
    QFETCH(int, expected);
    // The entry goes into one list and the other stays empty, so descriptor 0 is the device under
    // test in both directions; the KiwiSDR comes after it.
    SoundDevices reg(input ? std::vector<SoundCardEntry> {entry("X", counts)} : std::vector<SoundCardEntry> {},
                     input ? std::vector<SoundCardEntry> {} : std::vector<SoundCardEntry> {entry("X", counts)});
    QCOMPARE(reg.descriptors()[0].channelCount(), expected);
}

void TestSoundDevices::copyClearsChanged()
{
    SoundDeviceInfo a;
    a.setParams(1, 2, 3);
    QVERIFY(a.changed);
    SoundDeviceInfo b;
    // b is declared first so that this runs the assignment operator and not the copy constructor.
    // Assignment takes over adjustment, rate and channel but leaves the copy unmarked, even though
    // a itself is marked.
    b = a;
    QVERIFY(!b.changed);
    QCOMPARE(b.sampleRate, 2.0);
    QCOMPARE(b.channel, 3);
}

void TestSoundDevices::setParamsChanged()
{
    SoundDeviceInfo a;
    a.setParams(0, 48000, 1);
    QVERIFY(a.changed);
    // The flag describes the latest call and does not add up: the same values a second time clear
    // it. Code that applies the same values twice must therefore remember an earlier change
    // itself.
    a.setParams(0, 48000, 1);
    QVERIFY(!a.changed);
    a.setParams(0.5, 48000, 1);
    QVERIFY(a.changed);
}

void TestSoundDevices::saveRestoreRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kova4.ini");
    {
        // The inner scope ends the first registry and its QSettings, whose destructor writes
        // pending values to the file. The second half then reads what was really stored.
        SoundDevices reg({entry("A"), entry("C")}, {entry("B")});
        reg.descriptors()[0].setParams(0.25, 48000, 2);
        reg.descriptors()[0].visible = false;
        reg.descriptors()[1].setParams(-1.5, 8000, 1);
        // 96000 is not among the rates entry() offers. It must still come back unchanged below, so
        // stored rates are not checked against the device's list.
        reg.descriptors()[2].setParams(0, 96000, 2);
        QSettings s(path, QSettings::IniFormat);
        reg.saveSettings(&s);
    }
    // Another order of the same devices: values follow the key.
    SoundDevices reg({entry("C"), entry("A")}, {entry("B")});
    QSettings s(path, QSettings::IniFormat);
    reg.restoreSettings(&s);
    const auto &d = reg.descriptors();
    // A was descriptor 0 when it was saved and is descriptor 1 now. Restoring by position would
    // give it C's values: -1.5, 8000 and channel 1.
    QCOMPARE(d[1].name, QString("A"));
    QCOMPARE(d[1].adjustment, 0.25);
    QCOMPARE(d[1].sampleRate, 48000.0);
    QCOMPARE(d[1].channel, 2);
    QVERIFY(!d[1].visible);
    QCOMPARE(d[0].adjustment, -1.5);
    QCOMPARE(d[0].sampleRate, 8000.0);
    QVERIFY(d[0].visible);
    QCOMPARE(d[2].sampleRate, 96000.0);
    // Reads the file entry directly, which pins the layout of group, key and value name that
    // existing ini files rely on.
    QCOMPARE(s.value("Sound devices/" + d[2].key + "/channel").toInt(), 2);
}

void TestSoundDevices::restoreDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kova4.ini");
    SoundDevices reg({entry("A")}, {});
    {
        QSettings s(path, QSettings::IniFormat);
        // Stores a channel of 0 and nothing else. The restore must lift the 0 to 1 and fill the
        // missing values with 12000 Hz, adjustment 0 and visible.
        s.setValue("Sound devices/" + reg.descriptors()[0].key + "/channel", 0);
    }
    QSettings s(path, QSettings::IniFormat);
    reg.restoreSettings(&s);
    QCOMPARE(reg.descriptors()[0].channel, 1);
    QCOMPARE(reg.descriptors()[0].sampleRate, 12000.0);
    QCOMPARE(reg.descriptors()[0].adjustment, 0.0);
    QVERIFY(reg.descriptors()[0].visible);
}

void TestSoundDevices::saveReplacesTheGroup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kova4.ini");
    // The key of a device that the registry below does not contain. Its group must be gone after
    // the save, whereas "Other/kept", outside the device group, must survive.
    const QString stale = soundDeviceKey("Unplugged", "audio_in");
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue("Sound devices/" + stale + "/sampleRate", 44100.0);
        s.setValue("Other/kept", 1);
    }
    SoundDevices reg({entry("A")}, {});
    {
        QSettings s(path, QSettings::IniFormat);
        reg.saveSettings(&s);
    }
    QSettings s(path, QSettings::IniFormat);
    // childGroups() returns the names sorted, not in descriptor order. The KiwiSDR key begins with
    // "1aa7" and A's with "ffbc", so descriptor 1 is expected before descriptor 0.
    s.beginGroup("Sound devices");
    // Every descriptor, the KiwiSDR one included, and nothing else.
    QCOMPARE(s.childGroups(), QStringList({reg.descriptors()[1].key, reg.descriptors()[0].key}));
    s.endGroup();
    QCOMPARE(s.value("Other/kept").toInt(), 1);

    // A restore stores the values without marking the descriptor changed.
    s.setValue("Sound devices/" + reg.descriptors()[0].key + "/sampleRate", 24000.0);
    reg.restoreSettings(&s);
    QCOMPARE(reg.descriptors()[0].sampleRate, 24000.0);
    QVERIFY(!reg.descriptors()[0].changed);
}

void TestSoundDevices::kiwiRestoreFixed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Kova4.ini");
    SoundDevices reg({entry("A")}, {});
    const QString kiwiKey = soundDeviceKey("KiwiSDR", "kiwi_sdr");
    {
        QSettings s(path, QSettings::IniFormat);
        // Each stored value differs from the fixed one (48000 against 12000, 2 against 1, true
        // against false, 3.0 against 0), so any value taken from the file would show in the
        // comparisons.
        s.setValue("Sound devices/" + kiwiKey + "/sampleRate", 48000.0);
        s.setValue("Sound devices/" + kiwiKey + "/channel", 2);
        s.setValue("Sound devices/" + kiwiKey + "/Visible", true);
        s.setValue("Sound devices/" + kiwiKey + "/adjustment", 3.0);
    }
    QSettings s(path, QSettings::IniFormat);
    reg.restoreSettings(&s);
    const SoundDeviceInfo *k = reg.deviceInfo(999);
    QCOMPARE(k->sampleRate, 12000.0);
    QCOMPARE(k->channel, 1);
    QVERIFY(!k->visible);
    QCOMPARE(k->adjustment, 0.0);
}

void TestSoundDevices::openSharesAndRestarts()
{
    // Declared before the registry and so destroyed after it: the devices the registry deletes at
    // the end of the function still find the fake card in place. The other functions that open
    // devices keep the same order.
    FakeFactoryScope fake;
    fake.factory.card.captureSource = toneBytes(48000, 2, 1000, 48000);
    SoundDevices reg({entry("A")}, {});
    SoundDeviceInfo *d = reg.deviceInfo(0);
    d->sampleRate = 48000;
    SoundDevice *first = reg.openDevice(*d, nullptr);
    QVERIFY(first->soundInput()->isRunning());
    // Opened by the device object, then started again by the registry.
    QTRY_COMPARE(fake.factory.card.captureStartCount(), 2);
    // Opening the same descriptor again hands out the existing object and restarts its capture. No
    // second object opens itself, so the start count rises by one, from 2 to 3, and not by two.
    SoundDevice *second = reg.openDevice(*d, nullptr);
    QCOMPARE(second, first);
    QCOMPARE(int(reg.openDevices().size()), 1);
    QVERIFY(second->soundInput()->isRunning());
    QTRY_COMPARE(fake.factory.card.captureStartCount(), 3);
}

void TestSoundDevices::openOutputTwiceRequestsStop()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDeviceInfo *d = reg.deviceInfo(0);
    d->sampleRate = 48000;
    SoundDevice *dev = reg.openDevice(*d, nullptr);
    QVERIFY(!dev->isInput());
    QVERIFY(!dev->soundOutput()->stopRequested());
    // An output is shared in the same way, but the second open leaves a stop request on it where
    // an input would be started again.
    QCOMPARE(reg.openDevice(*d, nullptr), dev);
    QVERIFY(dev->soundOutput()->stopRequested());
}

void TestSoundDevices::releaseUnknownDoesNothing()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDevice *dev = reg.openDevice(*reg.deviceInfo(0), nullptr);
    // Built from the same descriptor as the open device but not by the registry. Release must
    // compare object addresses: matching by descriptor would drop dev, and deleting this object
    // would free something on the stack.
    SoundDevice stranger(*reg.deviceInfo(0));
    reg.releaseDevice(&stranger);
    QCOMPARE(int(reg.openDevices().size()), 1);
    QCOMPARE(reg.openDevices()[0], dev);
}

void TestSoundDevices::releaseEmitsReleased()
{
    FakeFactoryScope fake;
    SoundDevices reg({}, {entry("B")});
    SoundDevice *dev = reg.openDevice(*reg.deviceInfo(0), nullptr);
    // The signal has to come before the deletion. The spy keeps its own record, so its count can
    // still be read after dev is gone, and the QPointer turning null shows that release deletes
    // the object at once.
    QSignalSpy spy(dev, &SoundDevice::released);
    QPointer<SoundDevice> guard(dev);
    reg.releaseDevice(dev);
    QCOMPARE(spy.count(), 1);
    QVERIFY(guard.isNull());
    QVERIFY(reg.openDevices().empty());
}

void TestSoundDevices::emptySnapshotGivesEmptyRegistry()
{
    QList<QAudioDeviceInfo> none;
    // The snapshot is set through a static call and read by the registry constructor without
    // arguments, so it has to be in place before reg is built. The other functions hand their
    // lists to the constructor and do not depend on it.
    CKovAudio::setSnapshot(none, none);
    QCOMPARE(CKovAudio::deviceCount(), 0);
    QVERIFY(CKovAudio::devices(0).isEmpty());
    // An index beyond the list gives an empty answer too.
    QVERIFY(CKovAudio::devices(5).isEmpty());
    SoundDevices reg;
    QVERIFY(reg.descriptors().empty());
}

void TestSoundDevices::openInputTakesTcpServer_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("port");
    QTest::addColumn<bool>("feed");
    QTest::newRow("host and port") << true << true << true;
    // Host and port are both needed. If either is missing the input falls back to capturing from
    // the sound card.
    QTest::newRow("no host") << false << true << false;
    QTest::newRow("port 0") << true << false << false;
}

void TestSoundDevices::openInputTakesTcpServer()
{
    QFETCH(bool, host);
    QFETCH(bool, port);
    QFETCH(bool, feed);
    QTcpServer server;
    // Without a port argument the system picks a free one, so the port is known after this call at
    // the earliest. This is why the data rows carry flags and not the values themselves.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    FakeFactoryScope fake;
    fake.factory.card.captureSource = toneBytes(48000, 2, 1000, 48000);
    SoundDevices reg({entry("A")}, {entry("B")});
    // Must come before the devices are opened, since opening an input is what attaches it to the
    // feed.
    reg.setTcpServer(host ? QStringLiteral("127.0.0.1") : QString(), port ? int(server.serverPort()) : 0);
    SoundDeviceInfo *in = reg.deviceInfo(0);
    in->sampleRate = 48000;
    SoundDevice *input = reg.openDevice(*in, nullptr);
    SoundDevice *output = reg.openDevice(*reg.deviceInfo(1), nullptr);
    SoundDevice *kiwi = reg.openDevice(*reg.deviceInfo(999), nullptr);
    QCOMPARE(TcpAudioFeed::instance()->isAttached(input->soundInput()), feed);
    // The feed replaces the sound-card capture; neither an output nor the
    // KiwiSDR pseudo-device ever takes it.
    QCOMPARE(input->soundInput()->isRunning(), !feed);
    QVERIFY(!TcpAudioFeed::instance()->isAttached(output->soundInput()));
    QVERIFY(!TcpAudioFeed::instance()->isAttached(kiwi->soundInput()));
    if (feed) {
        QCOMPARE(TcpAudioFeed::instance()->port(), int(server.serverPort()));
        // Being attached does not yet show that a connection was made, so this waits up to five
        // seconds for one to reach the server.
        QVERIFY(server.waitForNewConnection(5000));
    }
    // Releasing the device ends its feed.
    const TcpAudioSink *sink = input->soundInput();
    // input is deleted by this call, so its sink pointer was taken beforehand. Afterwards it
    // serves as an address to look up and must not be dereferenced.
    reg.releaseDevice(input);
    QVERIFY(!TcpAudioFeed::instance()->isAttached(sink));
}

void TestSoundDevices::stopInputDeviceStopsOnlyThatInput()
{
    FakeFactoryScope fake;
    fake.factory.card.captureSource = toneBytes(48000, 2, 1000, 48000);
    SoundDevices reg({entry("A"), entry("C")}, {entry("B")});
    SoundDeviceInfo *a = reg.deviceInfo(0);
    SoundDeviceInfo *c = reg.deviceInfo(1);
    a->sampleRate = c->sampleRate = 48000;
    SoundDevice *devA = reg.openDevice(*a, nullptr);
    SoundDevice *devC = reg.openDevice(*c, nullptr);
    SoundDevice *devB = reg.openDevice(*reg.deviceInfo(2), nullptr);
    QVERIFY(devA->soundInput()->isRunning());
    QVERIFY(devC->soundInput()->isRunning());

    // An output descriptor and one that is not open change nothing.
    reg.stopInputDevice(*reg.deviceInfo(2));
    // A default descriptor matches no open device, so the call has to return without stopping some
    // first or best match.
    reg.stopInputDevice(SoundDeviceInfo());
    QVERIFY(devA->soundInput()->isRunning());
    QVERIFY(devC->soundInput()->isRunning());
    QVERIFY(!devB->soundOutput()->stopRequested());

    reg.stopInputDevice(*a);
    QVERIFY(!devA->soundInput()->isRunning());
    QVERIFY(devC->soundInput()->isRunning());
    // Stopped, not released: the next open starts it again.
    QCOMPARE(int(reg.openDevices().size()), 3);
    // Stopping kept the object in the open list, so this returns devA itself and not a new device.
    QCOMPARE(reg.openDevice(*a, nullptr), devA);
    QVERIFY(devA->soundInput()->isRunning());
}

void TestSoundDevices::destructionDeletesOpenDevices()
{
    FakeFactoryScope fake;
    fake.factory.card.captureSource = toneBytes(48000, 2, 1000, 48000);
    // Lives longer than the registry. If the registry left deletion to the Qt parent, both devices
    // would still exist after the inner scope and owner would still have children.
    QObject owner;
    QPointer<SoundDevice> input;
    QPointer<SoundDevice> output;
    {
        SoundDevices reg({entry("A")}, {entry("B")});
        reg.deviceInfo(0)->sampleRate = 48000;
        // The owner is only the Qt parent: the registry deletes the objects.
        input = reg.openDevice(*reg.deviceInfo(0), &owner);
        output = reg.openDevice(*reg.deviceInfo(1), &owner);
        QCOMPARE(input->parent(), &owner);
        QVERIFY(input->soundInput()->isRunning());
    }
    QVERIFY(input.isNull());
    QVERIFY(output.isNull());
    QVERIFY(owner.children().isEmpty());
}

void TestSoundDevices::unprobedDeviceIsAskedOnFirstUse()
{
    FakeFactoryScope fake;
    g_probedNames.clear();
    SoundDevices reg({unprobedEntry("In A"), unprobedEntry("In B")}, {unprobedEntry("Out")}, &countingProber);
    // Listing, looking up keys, restoring and saving ask no device.
    QCOMPARE(int(reg.listedDescriptors().size()), 4); // and the KiwiSDR
    // Keys are made from name and direction, both known without asking the card. In B has index 1,
    // and as for other sound cards that is also its id.
    const int iB = reg.deviceIdByKey(soundDeviceKey("In B", "audio_in"));
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    reg.restoreSettings(&settings);
    reg.saveSettings(&settings);
    QVERIFY(g_probedNames.isEmpty());
    QVERIFY(!reg.isProbed(iB));

    // The first hand-out asks that device once; its copies carry the answer.
    const SoundDeviceInfo copy = *reg.deviceInfo(iB);
    QCOMPARE(g_probedNames.size(), 1);
    QVERIFY(reg.isProbed(iB));
    QCOMPARE(copy.sampleRates, (std::vector<double> {12000, 48000}));
    QCOMPARE(copy.channelCount(), 2);
    // The result is not needed; the call is there to show that a second hand-out does not ask
    // again.
    reg.deviceInfo(iB);
    QCOMPARE(g_probedNames.size(), 1);

    // A copy taken from the list before the probe gets the rates on opening.
    SoundDeviceInfo out = reg.listedDescriptors().at(2);
    // Index 2 is "Out", after the two inputs. listedDescriptors() gives the list as it stands,
    // unlike descriptors() and deviceInfo(), which ask the device first.
    QCOMPARE(out.channelCount(), 0);
    QVERIFY(out.sampleRates.empty());
    out.sampleRate = 48000;
    // Opening asks the device and fills in the caller's own copy as well, so out has its rates and
    // channel count afterwards. This is the second question in total, after In B.
    reg.openDevice(out, nullptr);
    QCOMPARE(g_probedNames.size(), 2);
    QCOMPARE(out.sampleRates, (std::vector<double> {12000, 48000}));
    QCOMPARE(out.channelCount(), 2);

    // The whole list for a dialog: every device asked, none twice.
    reg.descriptors();
    // In B and Out have already answered, so In A adds the third call. The KiwiSDR descriptor has
    // no card behind it and adds none.
    QCOMPARE(g_probedNames.size(), 3);
    reg.descriptors();
    QCOMPARE(g_probedNames.size(), 3);
}

QTEST_GUILESS_MAIN(TestSoundDevices)
#include "tst_sounddevices.moc"

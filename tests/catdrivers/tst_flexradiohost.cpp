// A CAT host built apart from the driver: loads RigFlexRadio.so from the
// build's CatDLLs folder with QLibrary, drives it only through its exports
// and the signal/slot connections, with fake radios on pseudo-terminals.

#include "catdrivers/framework/catinterface.h"

#include "platform/installregistry.h"

#include "catlibraryloader.h"
#include "dialogtools.h"
#include "fakecathost.h"
#include "fakeradio.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The settings are written to disk first, then the library is loaded once and shared by the test
// slots, which QtTest runs in the order they are declared. Each test makes its own host, connects
// by the name of a settings element, and must release the ids it got: the Kenwood port, for
// example, is used by kenwoodRadio and again by hostWithoutTheHostSlots.
class TestFlexRadioHost : public QObject
{
    Q_OBJECT

private:
    // Holds both the ini and the JSON settings file. Declared first, so it is destroyed last and
    // the folder outlives the loader and the radios.
    QTemporaryDir m_dirData;
    CatLibraryLoader m_loader;
    // Function pointers into the loaded library, filled at the end of initTestCase and not to be
    // called after cleanupTestCase unloads it.
    SDriverLibrary m_lib;
    FakeRadio m_radioKenwood;
    FakeRadio m_radioZz3;
    FakeRadio m_radioZz4;
    // Fails the test on any Qt warning, a connection the driver could not
    // make among them.
    CatMessageWatch m_watch;

    QStringList connectWarnings() const { return m_watch.connectWarnings(); }

    // Returns the instance id, which is nonzero even when the port fails to open; pOpen tells the
    // two cases apart and may be left out.
    quint32 connectCat(const QString &stName, FakeCatHost &host, bool *pOpen = nullptr)
    {
        return m_loader.connectCat(stName, &host, pOpen);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        QVERIFY(m_radioKenwood.isValid() && m_radioZz3.isValid() && m_radioZz4.isValid());
        // The data folder has to be redirected before a driver connects, so that settings come
        // from the temporary folder and not from the user's own.
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());

        // Ports 41 to 43 are the fake radios; 49 names no device.
        QSettings ini(m_dirData.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM41", m_radioKenwood.slaveName());
        ini.setValue("CatSerialPorts/COM42", m_radioZz3.slaveName());
        ini.setValue("CatSerialPorts/COM43", m_radioZz4.slaveName());
        ini.setValue("CatSerialPorts/COM49", m_dirData.filePath("no-such-tty"));
        // Forces the port map onto disk now. The QSettings object lives until the end of this
        // function, and the library is loaded before that.
        ini.sync();

        // Takes the values by copy, adds the common baud rate index and wraps them under the name,
        // giving for instance {"Flex 5000": {"imodelID": 3, "iComPort": 42, "iBaudRate": 3}}.
        auto element = [](const QString &stName, QJsonObject values) {
            values.insert("iBaudRate", 3);
            return QJsonObject {{stName, values}};
        };
        const QJsonArray settings {
            element("Kenwood", {{"imodelID", 0},
                                {"iComPort", 41},
                                {"idefDIG", 7},
                                {"idefCW", 1},
                                {"idefVoice", 0},
                                {"bCWout", true},
                                {"iCWPitch", 700}}),
            element("Flex 5000", {{"imodelID", 3}, {"iComPort", 42}}),
            element("Flex 6000", {{"imodelID", 4}, {"iComPort", 43}}),
            element("Broken", {{"imodelID", 0}, {"iComPort", 49}}),
        };
        QFile file(m_dirData.filePath("RigFlexRadio.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject {{"Settings", settings}}).toJson());
        file.close();

        // Started before the load, so warnings raised while the library comes in count too.
        m_watch.start();

        QVERIFY2(m_loader.load(QStringLiteral("RigFlexRadio.so")), qPrintable(m_loader.errorString()));
        m_lib = m_loader.exports();
    }

    void cleanupTestCase()
    {
        m_watch.stop();
        m_loader.unload();
    }

    // QtTest calls this after each test function, so an unexpected warning is charged to the test
    // that caused it.
    void cleanup() { m_watch.recorder().check(); }

    void libraryIdentity()
    {
        // Prefilled so that an export which leaves its argument untouched fails the comparison.
        QString stShort = QStringLiteral("something else");
        m_lib.pfnShortName(&stShort);
        QCOMPARE(stShort, QStringLiteral("FlexRadio"));
        double dVersion = 0;
        m_lib.pfnVersion(&dVersion);
        QCOMPARE(dVersion, 1.0);
        QVERIFY(m_lib.pfnDoSettings());
        QVERIFY(m_lib.pfnDoSettingsDecorated());

        // Two stale lines go in and exactly two must come out: the export replaces the list, where
        // appending would give four.
        QStringList list {"old", "lines"};
        m_lib.pfnDescription(0, &list);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), QStringLiteral("FullName=Transiver FlexRadio"));
        QVERIFY(list.at(1).startsWith("ModelList="));
        // Skips the 10 characters of "ModelList=". The list ends in ';', so split() yields an
        // empty last item, which is taken off before sorting; the order of the models is not
        // checked.
        QStringList names = list.at(1).mid(10).split(';');
        QCOMPARE(names.takeLast(), QString());
        names.sort();
        QCOMPARE(names, (QStringList {"1000 series", "3000 series", "5000 series", "6000 series",
                                      "All models (Kenwood commands)"}));
    }

    void kenwoodRadio()
    {
        FakeCatHost host;
        host.setObjectName("CAT bar");
        bool bOpen = false;
        const quint32 uId = connectCat("Kenwood", host, &bOpen);
        QVERIFY(uId != 0);
        QVERIFY(bOpen);
        // The states seen by a host: 1 then 0 when the port opens, 1 then 2 when it does not, and
        // -1 on release.
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(connectWarnings(), QStringList());

        QStringList list;
        m_lib.pfnDescription(uId, &list);
        // The first two lines are the general ones that id 0 also gets; the defaults of the
        // connected instance follow, here from idefDIG 7, idefCW 1 and idefVoice 0.
        QCOMPARE(list.mid(2), (QStringList {"DefDIG=USB", "DefCW=CWR", "DefVoice=SSB"}));

        emit host.signalRXGetCatSettings();
        QCOMPARE(host.m_listEvents.last(), QStringLiteral("cw 1 0 0 700"));

        // A mode request goes out at once.
        emit host.signalOnModeChanged(0, QStringLiteral("USB"));
        QVERIFY2(m_radioKenwood.waitFor("MD2;"), m_radioKenwood.m_baReceived.constData());
        // The driver polls on its own.
        QVERIFY(m_radioKenwood.waitFor("FA;FB;MD;FT;"));

        // The radio's replies reach the host in order.
        host.m_listEvents.clear();
        // Four replies in one write, which the driver must split at the semicolons. Leading zeros
        // are dropped, MD3 becomes mode 2, and FT1 becomes VFO 2 because the host counts VFOs from
        // 1.
        m_radioKenwood.reply("FA00014074000;FB00007074000;MD3;FT1;");
        QTRY_COMPARE(host.m_listEvents, (QStringList {"fqA 14074000", "fqB 7074000", "mode 2 CW", "vfo 2"}));

        // Raw commands and the VFO.
        m_radioKenwood.m_baReceived.clear();
        emit host.signalSendCatCommand("fe fe 94 e0 03 fd", true);
        emit host.signalSetVfoIndex(&host, 1);
        // The hex text arrives as six raw bytes, and VFO 1 as FT0. Searching for them joined
        // together checks their order as well.
        QVERIFY(m_radioKenwood.waitFor(QByteArray::fromHex("fefe94e003fd") + "FT0;"));

        m_lib.pfnDisconnect(uId);
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
        // Released: nothing of the host reaches a driver any more, and a
        // second release does nothing.
        m_radioKenwood.drain(400);
        m_radioKenwood.m_baReceived.clear();
        emit host.signalOnModeChanged(3, QString());
        m_lib.pfnDisconnect(uId);
        // A released id must not bring up the settings dialog: nothing here would close it.
        m_lib.pfnSetup(uId);
        m_radioKenwood.drain(400);
        QCOMPARE(m_radioKenwood.m_baReceived, QByteArray());
        QCOMPARE(host.m_listStates, (QList<int> {1, 0, -1}));
    }

    void zzRadios()
    {
        FakeCatHost host5;
        FakeCatHost host6;
        const quint32 uId5 = connectCat("Flex 5000", host5);
        const quint32 uId6 = connectCat("Flex 6000", host6);
        // Two instances of the same library run side by side, told apart by their ids.
        QVERIFY(uId5 != 0 && uId6 != 0 && uId5 != uId6);
        QCOMPARE(host5.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(host6.m_listStates, (QList<int> {1, 0}));
        QCOMPARE(connectWarnings(), QStringList());

        // Model 3: a frequency is set once the radio has reported one.
        m_radioZz3.reply("ZZFA00007074000;");
        // State changes are filtered out because this list, unlike the one in kenwoodRadio, is not
        // cleared after connecting.
        QTRY_COMPARE(host5.eventsWithout("state"), QStringList {"fqA 7074000"});
        emit host5.signalOnFqChanged_A(14074000);
        QVERIFY2(m_radioZz3.waitFor("ZZFA00014074000;"), m_radioZz3.m_baReceived.constData());

        // Model 4 on VFO B: the mode goes to VFO B.
        m_radioZz4.reply("ZZSW1;");
        QTRY_COMPARE(host6.eventsWithout("state"), QStringList {"vfo 2"});
        emit host6.signalOnModeChanged(0, QString());
        QVERIFY2(m_radioZz4.waitFor("ZZME01;"), m_radioZz4.m_baReceived.constData());
        QVERIFY(m_radioZz4.waitFor("ZZFA;ZZFB;ZZMD;ZZME;ZZSW;"));

        // Releasing one leaves the other working.
        m_lib.pfnDisconnect(uId5);
        QCOMPARE(host5.m_listStates.last(), -1);
        m_radioZz4.reply("ZZFB00021074000;");
        // Events accumulate, so the earlier "vfo 2" is still expected in front of the new
        // frequency.
        QTRY_COMPARE(host6.eventsWithout("state"), (QStringList {"vfo 2", "fqB 21074000"}));
        m_lib.pfnDisconnect(uId6);
        QCOMPARE(host6.m_listStates, (QList<int> {1, 0, -1}));
    }

    void portThatDoesNotOpen()
    {
        FakeCatHost host;
        // Starts as true so that the failed open has to write false.
        bool bOpen = true;
        const quint32 uId = connectCat("Broken", host, &bOpen);
        QVERIFY(uId != 0);
        QVERIFY(!bOpen);
        QCOMPARE(host.m_listStates, (QList<int> {1, 2}));
        // The settings dialog opens whatever the port's state; Cancel
        // leaves the instance as it was.
        QString stShown;
        // pfnSetup does not return while the dialog is open, so the answer must come from a timer
        // running in the dialog's event loop. It repeats every 20 ms until a dialog is found, then
        // records the title and cancels.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&]() {
            if (QDialog *pDialog = catdialog::shownDialog()) {
                stShown = pDialog->windowTitle();
                pDialog->reject();
            }
        });
        answer.start();
        m_lib.pfnSetup(uId);
        answer.stop();
        QCOMPARE(stShown, QStringLiteral("FlexRadio CAT settings - "));
        QCOMPARE(host.m_listStates, (QList<int> {1, 2}));
        m_lib.pfnDisconnect(uId);
        QCOMPARE(host.m_listStates, (QList<int> {1, 2, -1}));
    }

    void hostWithoutTheHostSlots()
    {
        // The settings dialog is such a host: the connections it lacks are
        // not made, the instance works all the same.
        m_watch.recorder().allow(QStringLiteral("QObject::connect:"));
        QObject dialog;
        QString stCat = QStringLiteral("Kenwood");
        quint32 uId = 0;
        int iErr = -1;
        // Called directly because connectCat accepts just a FakeCatHost, while this host is a bare
        // QObject. iErr starts at -1, so the 0 must come from the driver.
        QVERIFY(m_lib.pfnConnect(&stCat, &dialog, &uId, &iErr));
        QCOMPARE(iErr, 0);
        // Proves that connections really were missing; without the allowance above, these warnings
        // would fail the test in cleanup().
        QVERIFY(!connectWarnings().isEmpty());
        m_watch.recorder().clear();
        m_lib.pfnDisconnect(uId);
    }
};

// With QtWidgets in use this creates a QApplication, which the settings dialog needs.
QTEST_MAIN(TestFlexRadioHost)
#include "tst_flexradiohost.moc"

// The CAT bar against hamlib: rigctld runs its dummy radio on 127.0.0.1,
// rigctlcom emulates a Kenwood-command radio of it on one end of a socat
// pseudo-terminal pair, and the bar's driver (RigFlexRadio.so, model "All
// models (Kenwood commands)") sits on the other end. A proxy in a thread of
// its own between the two answers "MD;" and "FT;" itself from the last mode
// and VFO it saw set (rigctlcom 4.5.4 crashes on the first and ignores the
// second) and passes everything else through. rigctl reads and sets the
// dummy radio over TCP; rigctld has the dummy's own push-to-talk (-P RIG).

#include "app/hub/managerslotsignal.h"
#include "cathost/bandswidget.h"
#include "cathost/catdrivercatalogue.h"
#include "cathost/cattitlebar.h"
#include "cathost/vfodigits.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"

#include "tests/catdrivers/hamlibtools.h"
#include "tests/cathost/panelhost.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/localtcp.h"
#include "tests/common/messagerecorder.h"

#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

} // namespace

class TestCatBarHamlib : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void barAgainstRigctlcom();

private:
    // rigctl's answer to one command on the dummy radio, its first line.
    QString ask(const QStringList &args) const
    {
        return hamlib::rigctl(QStringList {"-m", "2", "-r", m_stRigctld} + args).section('\n', 0, 0).trimmed();
    }

    QTemporaryDir m_dir;
    QString m_stRigctld;
};

void TestCatBarHamlib::initTestCase()
{
    if (!hamlib::toolsAvailable())
        QSKIP("hamlib's tools or socat are not installed (scripts/install-deps installs them)");
    QVERIFY(m_dir.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    resetFolderCache();
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings::setSavingDisabled(true);
    CatDriverCatalogue::setFolder(testdirs::binDir("/CatDLLs"));
    {
        QSettings ini(m_dir.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM61", m_dir.filePath("drv-rig"));
    }
    QFile list(m_dir.filePath("CatList.json"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QJsonDocument(QJsonArray {QJsonObject {{"Name", "Hamlib"}, {"DllName", "RigFlexRadio.so"}}}).toJson());
    list.close();
    const QJsonObject values {{"imodelID", 0}, {"iComPort", 61}, {"iBaudRate", 4}, {"bPTTviaCat", true}};
    QFile file(m_dir.filePath("RigFlexRadio.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{"Hamlib", values}}}}}).toJson());
}

void TestCatBarHamlib::barAgainstRigctlcom()
{
    const quint16 uPort = hamlib::freeTcpPort();
    QVERIFY(uPort != 0);
    m_stRigctld = QStringLiteral("127.0.0.1:%1").arg(uPort);
    hamlib::Daemon rigctld("rigctld", {"-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", QString::number(uPort)},
                           m_dir.filePath("rigctld.txt"));
    QVERIFY(hamlib::waitForTcp(uPort));
    hamlib::PtyPair com(m_dir.path(), "com");
    hamlib::PtyPair drv(m_dir.path(), "drv");
    QVERIFY(com.isValid() && drv.isValid());
    hamlib::Daemon rigctlcom("rigctlcom", {"-m", "2", "-r", m_stRigctld, "-R", com.rigEnd(), "-S", "19200"},
                             m_dir.filePath("rigctlcom.txt"));
    QVERIFY(rigctlcom.isRunning());
    hamlib::ScriptedResponder proxy({{"MD;", "MD2;"}, {"FT;", "FT0;"}});
    QVERIFY(proxy.start(drv.radioEnd(), com.radioEnd()));

    kovatest::MessageRecorder recorder;
    recorder.allow(QStringLiteral("pa_context_connect() failed"));
    CGlobalSettings global;
    globalSettings = &global;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    SGeneralSettings general;
    FakeMainServices main;
    main.m_pSettings = &general;
    PanelHost host;

    QDockWidget dock;
    auto *pPanel = new CBandsWidget(*pHub, &dock);
    dock.setWidget(pPanel);
    host.m_mapPanels.insert(QStringLiteral("Hamlib"), pPanel);
    Settings settings;
    settings.beginGroup(catBarGroupPath(QStringLiteral("Hamlib")));
    settings.setValue(QStringLiteral("dllCatName"), QStringLiteral("Hamlib"));
    auto *pBar = new CCatTitleBar(&settings, &dock);
    settings.endGroup();
    dock.setTitleBarWidget(pBar);
    pBar->bindCatPanel();
    QVERIFY(pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is ON"));
    QCOMPARE(pBar->bandsPanel(), pPanel);

    // rigctl tunes the dummy radio; the panel follows within 2 s.
    hamlib::rigctl({"-m", "2", "-r", m_stRigctld, "F", "7074000"});
    QTRY_COMPARE_WITH_TIMEOUT(pPanel->vfoFq(1), 7074000.0, 2000);
    QCOMPARE(VfoDigits::lcdText(pPanel->vfoFq(1)), QStringLiteral("7.074.000"));

    // Push-to-talk through the emulator to the dummy radio.
    pBar->SetPTT(nullptr, true, 1000.0);
    QVERIFY(proxy.waitFor("TX;"));
    QString stPtt;
    for (int i = 0; i < 20 && stPtt != "1"; ++i) {
        QTest::qWait(100);
        stPtt = ask({"t"});
    }
    QCOMPARE(stPtt, QStringLiteral("1"));
    pBar->SetPTT(nullptr, false, 1000.0);
    QVERIFY(proxy.waitFor("RX;"));
    for (int i = 0; i < 20 && stPtt != "0"; ++i) {
        QTest::qWait(100);
        stPtt = ask({"t"});
    }
    QCOMPARE(stPtt, QStringLiteral("0"));

    // The CW button: the Kenwood command for CW reaches the emulator's line.
    // (rigctlcom 4.5.4 answers a mode setting with a record of its own and
    // never passes it to the radio, so the dummy's mode cannot follow.)
    const QString stModeBefore = ask({"m"});
    pBar->modeButton(2)->click();
    QVERIFY(proxy.waitFor("MD3;"));
    QVERIFY(rigctlcom.isRunning());
    QCOMPARE(ask({"m"}), stModeBefore);
    // The proxy answers the driver's poll from what it saw set: the bar
    // stays in CW.
    QTest::qWait(700);
    QCOMPARE(pBar->catMode(), 2);
    QVERIFY(rigctlcom.isRunning());

    pBar->unloadCatDriver();
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    QVERIFY(recorder.texts().filter(QStringLiteral("QObject::connect")).isEmpty());
}

QTEST_MAIN(TestCatBarHamlib)
#include "tst_catbarhamlib.moc"

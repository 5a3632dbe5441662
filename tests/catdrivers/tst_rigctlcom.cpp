// The Kenwood driver on a real serial line to hamlib: rigctlcom emulates a
// TS-2000 on a socat pseudo-terminal pair and passes frequencies to
// rigctld's dummy radio, which rigctl reads and sets over TCP on
// 127.0.0.1. A proxy in a thread of its own sits between the driver and
// rigctlcom and answers "MD;" and "FT;" itself (rigctlcom 4.5.4 crashes on
// the first and ignores the second).

#include "catdrivers/kenwood/rigkenwood.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "fakecathost.h"
#include "hamlibtools.h"
#include "tests/common/localtcp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QMap<QByteArray, QByteArray> kProxyAnswers {{"MD;", "MD2;"}, {"FT;", "FT0;"}};

} // namespace

class TestRigctlcom : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dirData;

    void writeSettings(const QString &stName, int iComPort)
    {
        QSettings ini(m_dirData.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CatSerialPorts/COM%1").arg(iComPort),
                     m_dirData.filePath(QStringLiteral("drv%1-rig").arg(iComPort)));
        ini.sync();
        QFile file(m_dirData.filePath("RigKenwood.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QJsonObject values {{"imodelID", 4}, {"iComPort", iComPort}, {"iBaudRate", 3}};
        file.write(QJsonDocument(QJsonObject {{"Settings", QJsonArray {QJsonObject {{stName, values}}}}}).toJson());
    }

    // rigctl's frequency of the dummy radio behind rigctld.
    static QString readFrequency(quint16 uPort)
    {
        return hamlib::rigctl({"-m", "2", "-r", QStringLiteral("127.0.0.1:%1").arg(uPort), "f"}).trimmed();
    }

private slots:
    void initTestCase()
    {
        if (!hamlib::toolsAvailable())
            QSKIP("hamlib's tools or socat are not installed (scripts/install-deps installs them)");
        QVERIFY(m_dirData.isValid());
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        resetFolderCache();
    }

    void frequencyBothWays()
    {
        const quint16 uPort = hamlib::freeTcpPort();
        QVERIFY(uPort != 0);
        const QString stRigctld = QStringLiteral("127.0.0.1:%1").arg(uPort);
        hamlib::Daemon rigctld("rigctld", {"-m", "1", "-T", "127.0.0.1", "-t", QString::number(uPort)},
                               m_dirData.filePath("rigctld.txt"));
        QVERIFY(hamlib::waitForTcp(uPort));

        hamlib::PtyPair com(m_dirData.path(), "com");
        hamlib::PtyPair drv(m_dirData.path(), "drv61");
        QVERIFY(com.isValid() && drv.isValid());
        hamlib::Daemon rigctlcom("rigctlcom", {"-m", "2", "-r", stRigctld, "-R", com.rigEnd(), "-S", "9600"},
                                 m_dirData.filePath("rigctlcom.txt"));
        QVERIFY(rigctlcom.isRunning());
        hamlib::ScriptedResponder proxy(kProxyAnswers);
        QVERIFY(proxy.start(drv.radioEnd(), com.radioEnd()));

        writeSettings("TS-2000 bar", 61);
        FakeCatHost host;
        CRigKenwood rig("TS-2000 bar");
        QVERIFY(rig.attachHost(&host));
        QCOMPARE(host.m_listStates, (QList<int> {1, 0}));

        // rigctl sets the dummy; the driver's poll reads it back.
        hamlib::rigctl({"-m", "2", "-r", stRigctld, "F", "7074000"});
        QTRY_VERIFY_WITH_TIMEOUT(host.m_listEvents.contains("fqA 7074000"), 10000);
        QVERIFY(host.m_listEvents.contains("mode 0 USB"));
        QVERIFY(host.m_listEvents.contains("vfo 1"));

        // The host's frequency reaches the dummy.
        emit host.signalOnFqChanged_A(14074000);
        QVERIFY(proxy.waitFor("FA00014074000;"));
        QString stRead;
        for (int i = 0; i < 20 && stRead != "14074000"; ++i) {
            QTest::qWait(100);
            stRead = readFrequency(uPort);
        }
        QCOMPARE(stRead, QStringLiteral("14074000"));
        QVERIFY(rigctlcom.isRunning());
        rig.closeConnection();
        QCOMPARE(host.m_listStates.last(), -1);
    }

    void vfoBFromRigctlcomsOwnDummy()
    {
        // rigctlcom -m 1 answers "FB;" from its own dummy radio.
        hamlib::PtyPair com(m_dirData.path(), "com1");
        hamlib::PtyPair drv(m_dirData.path(), "drv62");
        QVERIFY(com.isValid() && drv.isValid());
        hamlib::Daemon rigctlcom("rigctlcom", {"-m", "1", "-R", com.rigEnd(), "-S", "9600"},
                                 m_dirData.filePath("rigctlcom1.txt"));
        QVERIFY(rigctlcom.isRunning());
        hamlib::ScriptedResponder proxy(kProxyAnswers);
        QVERIFY(proxy.start(drv.radioEnd(), com.radioEnd()));

        writeSettings("dummy bar", 62);
        FakeCatHost host;
        CRigKenwood rig("dummy bar");
        QVERIFY(rig.attachHost(&host));
        QTRY_VERIFY_WITH_TIMEOUT(!host.eventsWithout("state").filter("fqB ").isEmpty(), 10000);
        const QString stFqB = host.eventsWithout("state").filter("fqB ").first();
        QVERIFY2(stFqB.mid(4).toUInt() > 0, qPrintable(stFqB));
        QVERIFY(proxy.received().contains("FB;"));
        rig.closeConnection();
    }
};

QTEST_MAIN(TestRigctlcom)
#include "tst_rigctlcom.moc"

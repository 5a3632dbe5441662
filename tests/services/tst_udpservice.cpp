#include "app/hub/managerslotsignal.h"
#include "services/udpservice.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

class TstUdpService : public QObject
{
    Q_OBJECT
private slots:
    void constructionBindsNothing();
    void reBindUsesAddressAndPort();
    void reBindSharesThePort();
    void closeAndSettersTakeEffectAtReBind();
    void addressThatIsNoAddressStaysClosed();
    void datagramsAreDropped();
    void savedQsosReachTheHub();
};

void TstUdpService::constructionBindsNothing()
{
    CUdpService service(nullptr, "127.0.0.1", 2333);
    QCOMPARE(service.hostAddress(), QString("127.0.0.1"));
    QCOMPARE(service.port(), quint16(2333));
    QVERIFY(!service.isBound());
}

void TstUdpService::reBindUsesAddressAndPort()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    QVERIFY(service.isBound());
    QVERIFY(service.boundPort() != 0);
    // Binding again (close first) keeps working.
    service.setPort(service.boundPort());
    const quint16 iPort = service.port();
    QVERIFY(service.reBind());
    QCOMPARE(service.boundPort(), iPort);
}

void TstUdpService::reBindSharesThePort()
{
    CUdpService first(nullptr, "127.0.0.1", 0);
    QVERIFY(first.reBind());
    CUdpService second(nullptr, "127.0.0.1", first.boundPort());
    QVERIFY(second.reBind());
    QCOMPARE(second.boundPort(), first.boundPort());
}

void TstUdpService::closeAndSettersTakeEffectAtReBind()
{
    QUdpSocket probe; // finds a free port
    QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 iFree = probe.localPort();
    probe.close();

    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    service.close();
    QVERIFY(!service.isBound());
    service.setHostAddress("127.0.0.1");
    service.setPort(iFree);
    QVERIFY(!service.isBound());
    QVERIFY(service.reBind());
    QCOMPARE(service.boundPort(), iFree);
}

void TstUdpService::addressThatIsNoAddressStaysClosed()
{
    CUdpService service(nullptr, "127.0.0.1", 0);
    QVERIFY(service.reBind());
    service.setHostAddress("localhost:2333");
    QVERIFY(!service.reBind());
    QVERIFY(!service.isBound());
}

void TstUdpService::datagramsAreDropped()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 0, &hub);
    QVERIFY(service.reBind());
    QSignalSpy saved(&service, &CUdpService::signalSaveQSO);
    QSignalSpy hubSaved(&hub, &CManagerSlotSignal::signalContestSaveQSO);

    QUdpSocket sender;
    const QByteArray adif("<call:6>DL1ABC<band:3>20m<mode:3>FT8<eor>");
    const QByteArray own = QByteArray("KV2") + char(1) + QByteArray(20, 'x');
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sender.writeDatagram(adif, QHostAddress::LocalHost, service.boundPort()), qint64(adif.size()));
        QCOMPARE(sender.writeDatagram(own, QHostAddress::LocalHost, service.boundPort()), qint64(own.size()));
    }
    QTest::qWait(200);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(hubSaved.count(), 0);
    QVERIFY(service.isBound());
}

void TstUdpService::savedQsosReachTheHub()
{
    CManagerSlotSignal hub;
    CUdpService service(nullptr, "127.0.0.1", 2333, &hub);
    QSignalSpy contest(&hub, &CManagerSlotSignal::signalContestSaveQSO);
    QList<QsoData> lQsos;
    lQsos << QsoData() << QsoData();
    emit service.signalSaveQSO(&service, lQsos);
    QCOMPARE(contest.count(), 1);
    QCOMPARE(contest.at(0).at(0).value<QObject *>(), &service);
    QCOMPARE(contest.at(0).at(1).value<QList<QsoData>>().size(), 2);

    // Without a hub the service connects nothing.
    CUdpService alone(nullptr, "127.0.0.1", 2333);
    emit alone.signalSaveQSO(&alone, lQsos);
    QCOMPARE(contest.count(), 1);
}

QTEST_GUILESS_MAIN(TstUdpService)
#include "tst_udpservice.moc"

/*
 * Runs ServiceNetwork against a TLS server created inside the test program, and ServiceAddresses
 * against a settings file in a temporary directory. Before each test function init() starts a new
 * server and registers its certificate, and cleanup() deletes the server afterwards. A test queues
 * answers on the server, sends through a ServiceNetwork of its own, then compares the ServiceReply
 * with what was queued and the server's record with what was sent. The certificates and the test
 * time-outs are set through static calls and so outlive a single ServiceNetwork, which is why
 * init() puts the time-outs back to 0.
 */
#include "config/settings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "tests/common/peakmemory.h"
#include "tests/common/testhttpsserver.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using kovatest::TestHttpsServer;

// The service layer against a local HTTPS server whose certificate only this
// test trusts.
class TstServiceNetwork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getArrivesWithQueryItems();
    void postSendsItsBodyAndType();
    void multipartPostSendsItsParts();
    void onlyHttpsIsSpoken_data();
    void onlyHttpsIsSpoken();
    void untrustedCertificateFails();
    void redirectIsNotFollowed();
    void silentServerEndsAtTheTimeout();
    void slowAnswerWithinTheTimeoutArrives();
    void tricklingBodyEndsAtTheDeadline();
    void hugeAnswerIsCutWhileItArrives_data();
    void hugeAnswerIsCutWhileItArrives();
    void abortedRequestReportsNothing();
    void answersPastTheLimitAreCutOff_data();
    void answersPastTheLimitAreCutOff();
    void cutShortAnswerFails();
    void errorTextsCarryNoQuery();
    void finishedComesAfterTheCall();

    void addressesDefaultToPublicHttps();
    void storedAddressWinsAndEmptyRestores();

private:
    // Holds the redirected settings file for the whole run and is removed together with the test
    // object.
    QTemporaryDir m_dir;
    // Owned by the test. It is replaced for each test function and data row, so recorded requests
    // and unused answers never carry over.
    TestHttpsServer *m_pServer = nullptr;
};

// The redirection has to come before any test reads or writes an address, so that what
// storedAddressWinsAndEmptyRestores() stores lands in the temporary directory.
void TstServiceNetwork::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
}

void TstServiceNetwork::init()
{
    m_pServer = new TestHttpsServer;
    QVERIFY2(m_pServer->start(), qPrintable(m_pServer->errorString()));
    // Must follow start() and precede the first request, because without this certificate the
    // handshake fails as in untrustedCertificateFails().
    ServiceNetwork::addTestCaCertificates({m_pServer->certificate()});
    // 0 takes the override away: silentServerEndsAtTheTimeout() reads 60000 ms from a new
    // ServiceNetwork after the same call.
    ServiceNetwork::setTestTransferTimeout(0);
    ServiceNetwork::setTestTransferDeadline(0);
}

void TstServiceNetwork::cleanup()
{
    delete m_pServer;
    m_pServer = nullptr;
}

void TstServiceNetwork::getArrivesWithQueryItems()
{
    m_pServer->addAnswer({200, {{"Content-Type", "text/xml"}, {"X-Session", "abc"}}, "<ok/>"});
    ServiceNetwork net;
    QUrl url = m_pServer->url(QStringLiteral("/xml/current/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"), QStringLiteral("DL1ABC"));
    // The value holds a space and a slash because a query treats them differently: the space has
    // to be escaped as %20, the slash may stand as it is.
    query.addQueryItem(QStringLiteral("callsign"), QStringLiteral("K1 AB/P"));
    url.setQuery(query);

    const ServiceReply reply = net.getAndWait(url);
    QVERIFY2(reply.bOk, qPrintable(reply.stError));
    QCOMPARE(reply.iStatus, 200);
    QCOMPARE(reply.body, QByteArray("<ok/>"));
    // Sent as X-Session and asked for in lower case, since HTTP header names do not depend on
    // case.
    QCOMPARE(reply.header("x-session"), QByteArray("abc"));

    QCOMPARE(m_pServer->requests().size(), 1);
    const TestHttpsServer::Request &request = m_pServer->requests().at(0);
    QCOMPARE(request.method, QByteArray("GET"));
    // The raw request line is compared as well as the parsed query below. Parsing back would hide
    // a change in the escaping, while this line pins the exact bytes.
    QVERIFY2(request.raw.startsWith("GET /xml/current/?username=DL1ABC&callsign=K1%20AB/P HTTP/1.1\r\n"),
             request.raw.constData());
    const QUrlQuery arrived(request.url());
    QCOMPARE(arrived.queryItemValue(QStringLiteral("username")), QStringLiteral("DL1ABC"));
    QCOMPARE(arrived.queryItemValue(QStringLiteral("callsign")), QStringLiteral("K1 AB/P"));
    // The port belongs in Host because the test server does not listen on the default HTTPS port.
    QCOMPARE(request.header("Host"), QByteArray("127.0.0.1:") + QByteArray::number(m_pServer->serverPort()));
}

void TstServiceNetwork::postSendsItsBodyAndType()
{
    m_pServer->addAnswer({200, {}, "Result: 1 out of 1 records added"});
    ServiceNetwork net;
    const QByteArray body("<CALL:5>DL1AB<EOR>\r\n\x01\xff", 21);
    const ServiceReply reply = net.postAndWait(m_pServer->url(QStringLiteral("/qslcard/ImportADIF.cfm")), body,
                                               "application/octet-stream", {{"X-Client", "Kova4"}});
    QVERIFY2(reply.bOk, qPrintable(reply.stError));
    QCOMPARE(m_pServer->requests().size(), 1);
    const TestHttpsServer::Request &request = m_pServer->requests().at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, body);
    // The body must also be the very end of the raw request, so nothing may be added after it on
    // the way.
    QVERIFY(request.raw.endsWith(body));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(request.header("X-Client"), QByteArray("Kova4"));
}

void TstServiceNetwork::multipartPostSendsItsParts()
{
    m_pServer->addAnswer({200, {}, "OK"});
    auto *pParts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QVariant(QStringLiteral("form-data; name=\"Filename\"; filename=\"upload.adi\"")));
    file.setBody("<CALL:5>DL1AB<EOR>");
    pParts->append(file);
    // Watches the multipart object without owning it. The test never deletes pParts, so the
    // pointer can turn null only if the service took ownership and let the object go.
    QPointer<QHttpMultiPart> pGuard(pParts);
    ServiceNetwork net;
    const ServiceReply reply = net.postAndWait(m_pServer->url(QStringLiteral("/upload")), pParts);
    QVERIFY2(reply.bOk, qPrintable(reply.stError));
    const TestHttpsServer::Request &request = m_pServer->requests().at(0);
    // Only the start is compared, because the boundary text after it is generated for each
    // request.
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QVERIFY(request.body.contains("filename=\"upload.adi\""));
    QVERIFY(request.body.contains("<CALL:5>DL1AB<EOR>"));
    // The parts go with their request.
    QTRY_VERIFY(pGuard.isNull());
}

void TstServiceNetwork::onlyHttpsIsSpoken_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << QStringLiteral("http");
    QTest::newRow("ftp") << QStringLiteral("ftp");
    QTest::newRow("file") << QStringLiteral("file");
}

// Only the scheme of a working server address is changed, so the refusal has to come from the
// service and not from an unreachable host. Status 0 means that no HTTP answer was involved.
void TstServiceNetwork::onlyHttpsIsSpoken()
{
    QFETCH(QString, scheme);
    // The test server itself: a request in the clear would reach it.
    QUrl url = m_pServer->url(QStringLiteral("/login?password=secret"));
    url.setScheme(scheme);
    ServiceNetwork net;
    const ServiceReply reply = net.getAndWait(url);
    QVERIFY(!reply.bOk);
    QCOMPARE(reply.eError, QNetworkReply::ProtocolUnknownError);
    QCOMPARE(reply.iStatus, 0);
    QVERIFY(!reply.stError.isEmpty());
    // Gives a connection that was opened in spite of the error time to show up at the server
    // before the count is read.
    QTest::qWait(50);
    // Counts connections and not just requests: plain HTTP sent to a TLS port would fail the
    // handshake and never become a request.
    QCOMPARE(m_pServer->connectionCount(), 0);
    QVERIFY(m_pServer->requests().isEmpty());
}

void TstServiceNetwork::untrustedCertificateFails()
{
    // A second server with a certificate of its own that nobody added.
    TestHttpsServer stranger;
    QVERIFY2(stranger.start(), qPrintable(stranger.errorString()));
    // An answer is ready, so the failure below cannot come from a server with nothing to say.
    stranger.setDefaultAnswer({200, {}, "should not be read"});
    ServiceNetwork net;
    const ServiceReply reply = net.getAndWait(stranger.url(QStringLiteral("/?pwd=secret")));
    QVERIFY(!reply.bOk);
    QCOMPARE(reply.eError, QNetworkReply::SslHandshakeFailedError);
    QVERIFY2(reply.stError.contains(QStringLiteral("certificate")), qPrintable(reply.stError));
    QVERIFY(!reply.stError.contains(QStringLiteral("secret")));
    QVERIFY(reply.body.isEmpty());
    // The handshake fails before any HTTP is sent, so the query with its password never leaves the
    // client.
    QVERIFY(stranger.requests().isEmpty());
}

void TstServiceNetwork::redirectIsNotFollowed()
{
    m_pServer->addAnswer({302, {{"Location", m_pServer->url(QStringLiteral("/elsewhere")).toEncoded()}}, {}});
    // A second answer waits for a client that does follow: it would get status 200 and raise the
    // request count to 2, and both are checked.
    m_pServer->addAnswer({200, {}, "followed"});
    ServiceNetwork net;
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/start")));
    QVERIFY(!reply.bOk);
    QCOMPARE(reply.iStatus, 302);
    QVERIFY(reply.header("Location").endsWith("/elsewhere"));
    QVERIFY2(reply.stError.contains(QStringLiteral("not followed")), qPrintable(reply.stError));
    QTest::qWait(100);
    QCOMPARE(m_pServer->requests().size(), 1);
}

void TstServiceNetwork::silentServerEndsAtTheTimeout()
{
    // The last value keeps the server silent after it has taken the request, so only the time-out
    // can end the call.
    m_pServer->addAnswer({200, {}, {}, 0, true});
    // Long enough for the connection and its TLS handshake, so that the
    // request is surely at the server when the wait ends: in the sanitizer
    // build the handshake alone took longer than 400 ms.
    ServiceNetwork::setTestTransferTimeout(2000);
    ServiceNetwork net;
    QCOMPARE(net.transferTimeout(), 2000);
    QElapsedTimer clock;
    clock.start();
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/never")));
    const qint64 iElapsed = clock.elapsed();
    QVERIFY(!reply.bOk);
    QCOMPARE(reply.eError, QNetworkReply::TimeoutError);
    QCOMPARE(m_pServer->requests().size(), 1);
    // A coarse timer may end up to 5 % early.
    QVERIFY2(iElapsed >= 1900 && iElapsed < 10000, qPrintable(QString::number(iElapsed)));

    // With the override gone a new object is back at its built-in 60000 ms.
    ServiceNetwork::setTestTransferTimeout(0);
    QCOMPARE(ServiceNetwork().transferTimeout(), 60000);
}

void TstServiceNetwork::abortedRequestReportsNothing()
{
    // The 300 ms delay keeps the first request unanswered while it is aborted.
    m_pServer->addAnswer({200, {}, "first", 300, false});
    m_pServer->addAnswer({200, {}, "second", 0, false});
    ServiceNetwork net;
    QSignalSpy finished(&net, &ServiceNetwork::finished);
    const quint64 uFirst = net.get(m_pServer->url(QStringLiteral("/first")));
    // Without this wait the abort could come before the request has left, and the case of a
    // transfer under way would not be tested.
    QVERIFY(m_pServer->waitForRequests(1));
    net.abort(uFirst);
    net.abort(uFirst); // done: ignored
    net.abort(12345); // unknown: ignored
    const quint64 uSecond = net.get(m_pServer->url(QStringLiteral("/second")));
    QTRY_COMPARE(finished.count(), 1);
    // Outlasts the 300 ms delay of the first answer, so that a late report of the aborted request
    // would raise the count to 2.
    QTest::qWait(500);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<quint64>(), uSecond);
    QCOMPARE(finished.at(0).at(1).value<ServiceReply>().body, QByteArray("second"));
}

void TstServiceNetwork::answersPastTheLimitAreCutOff_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("declared"); // -1: the body's own length
    QTest::addColumn<bool>("ok");
    // The limit is inclusive: 64 * 1024 = 65536 bytes still arrive whole, and the next row with
    // 65537 bytes fails.
    QTest::newRow("at the limit") << QByteArray(64 * 1024, 'a') << qint64(-1) << true;
    QTest::newRow("one byte past") << QByteArray(64 * 1024 + 1, 'a') << qint64(-1) << false;
    // Just 100 bytes are sent, well under the limit, but 1 GiB is announced. The row expects a
    // refusal on the announced length alone.
    QTest::newRow("announces more") << QByteArray(100, 'a') << qint64(1024 * 1024 * 1024) << false;
    QTest::newRow("far past") << QByteArray(3 * 1024 * 1024, 'a') << qint64(-1) << false;
}

void TstServiceNetwork::answersPastTheLimitAreCutOff()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, declared);
    QFETCH(bool, ok);
    TestHttpsServer::Answer answer {200, {}, body};
    answer.iDeclaredLength = declared;
    m_pServer->addAnswer(answer);
    ServiceNetwork net;
    net.setMaxBodyBytes(64 * 1024);
    // Collects the highest count that downloadProgress reports. It must stay within the limit even
    // when more is on its way, and must reach the full size for an accepted answer.
    qint64 iMostReported = 0;
    connect(&net, &ServiceNetwork::downloadProgress, this,
            [&](quint64, qint64 iReceived, qint64) { iMostReported = qMax(iMostReported, iReceived); });
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/big")));
    QCOMPARE(reply.bOk, ok);
    QCOMPARE(reply.bTooLarge, !ok);
    QVERIFY(iMostReported <= 64 * 1024);
    if (ok) {
        QCOMPARE(reply.body, body);
        QCOMPARE(iMostReported, qint64(body.size()));
    } else {
        // A cut-off answer yields no partial body, so a caller cannot take a fragment for the
        // whole.
        QVERIFY(reply.body.isEmpty());
        QVERIFY2(reply.stError.contains(QStringLiteral("larger than 65536 bytes and was cut off (127.0.0.1)")),
                 qPrintable(reply.stError));
    }
}

void TstServiceNetwork::cutShortAnswerFails()
{
    TestHttpsServer::Answer answer {200, {}, QByteArray(1000, 'a')};
    // 5000 bytes are announced and 1000 sent. The status is 200 all the same, so success has to be
    // judged by the length as well.
    answer.iDeclaredLength = 5000;
    m_pServer->addAnswer(answer);
    ServiceNetwork net;
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/cut")));
    QVERIFY(!reply.bOk);
    QVERIFY(!reply.stError.isEmpty());
}

// Counterpart of silentServerEndsAtTheTimeout(): an answer 200 ms late is well inside the 2000 ms
// and must not be cut.
void TstServiceNetwork::slowAnswerWithinTheTimeoutArrives()
{
    m_pServer->addAnswer({200, {}, "late", 200, false});
    ServiceNetwork::setTestTransferTimeout(2000);
    ServiceNetwork net;
    const ServiceReply reply = net.getAndWait(m_pServer->url());
    QVERIFY2(reply.bOk, qPrintable(reply.stError));
    QCOMPARE(reply.body, QByteArray("late"));
}

void TstServiceNetwork::tricklingBodyEndsAtTheDeadline()
{
    // A byte every 100 ms never leaves the 2 s inactivity time-out idle.
    TestHttpsServer::Answer answer {200, {}, QByteArray(1000, 'a')};
    // 1000 bytes at 100 ms each would take about 100 s, far longer than the 3 s deadline, so
    // roughly 30 bytes have arrived when it strikes.
    answer.iTrickleMs = 100;
    m_pServer->addAnswer(answer);
    ServiceNetwork::setTestTransferTimeout(2000);
    // The values are the body limit in bytes, the inactivity time-out and the deadline for the
    // whole transfer, both in milliseconds.
    ServiceNetwork net(ServiceLimits {0, 60000, 3000});
    QElapsedTimer clock;
    clock.start();
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/trickle")));
    const qint64 iElapsed = clock.elapsed();
    QVERIFY(!reply.bOk);
    QVERIFY(reply.bTimedOut);
    QCOMPARE(reply.eError, QNetworkReply::TimeoutError);
    QVERIFY2(reply.stError.contains(QStringLiteral("did not end within 3 s (127.0.0.1)")), qPrintable(reply.stError));
    QVERIFY(reply.iReceivedBytes > 0 && reply.iReceivedBytes < 1000);
    // The lower bound is 3000 ms less 5 % for a coarse timer; the upper one leaves room for a slow
    // machine.
    QVERIFY2(iElapsed >= 2850 && iElapsed < 10000, qPrintable(QString::number(iElapsed)));
}

void TstServiceNetwork::hugeAnswerIsCutWhileItArrives_data()
{
    QTest::addColumn<bool>("bNoLength");
    QTest::newRow("500 MB announced") << false;
    // Without an announced length the limit can be enforced only by counting the bytes as they
    // arrive.
    QTest::newRow("500 MB, no length") << true;
}

void TstServiceNetwork::hugeAnswerIsCutWhileItArrives()
{
    QFETCH(bool, bNoLength);
    TestHttpsServer::Answer answer;
    // The server generates these bytes instead of being handed a body. It shares the process with
    // the client, so a 500 MB body held in memory would spoil the measurement below.
    answer.iGeneratedBytes = 500LL * 1000 * 1000;
    answer.bNoLength = bNoLength;
    m_pServer->addAnswer(answer);
    ServiceNetwork net(ServiceLimits {256 * 1024, 60000, 60000});
    const qint64 iBefore = kovatest::residentBytes();
    // Reset right before the request, or the peak of an earlier test would be counted.
    QVERIFY(kovatest::resetPeakResident());
    const ServiceReply reply = net.getAndWait(m_pServer->url(QStringLiteral("/huge")));
    const qint64 iPeakGrowth = kovatest::peakResidentBytes() - iBefore;
    QVERIFY(reply.bTooLarge);
    QVERIFY(reply.body.isEmpty());
    // Allows 1 MiB beyond the 256 KiB limit for data already in transit, 1310720 bytes in all.
    QVERIFY2(reply.iReceivedBytes <= 256 * 1024 + 1024 * 1024, qPrintable(QString::number(reply.iReceivedBytes)));
    QVERIFY2(iPeakGrowth < 32 * 1024 * 1024, qPrintable(QString::number(iPeakGrowth)));
}

void TstServiceNetwork::errorTextsCarryNoQuery()
{
    m_pServer->addAnswer({404, {}, "gone"});
    ServiceNetwork net;
    const ServiceReply notFound = net.getAndWait(m_pServer->url(QStringLiteral("/login?password=secret")));
    QVERIFY(!notFound.bOk);
    QCOMPARE(notFound.iStatus, 404);
    // Unlike a cut-off answer, an error status keeps its body, so the caller can read the server's
    // explanation.
    QCOMPARE(notFound.body, QByteArray("gone"));
    QVERIFY(notFound.stError.contains(QStringLiteral("404")));
    QVERIFY(!notFound.stError.contains(QStringLiteral("secret")));

    // Nothing listens on the port of a server that has gone.
    const QUrl closed = m_pServer->url(QStringLiteral("/login?password=secret"));
    // The address above is built first, while the server still has its port. From here on a
    // connection to it is refused.
    m_pServer->close();
    const ServiceReply refused = net.getAndWait(closed);
    QVERIFY(!refused.bOk);
    QCOMPARE(refused.eError, QNetworkReply::ConnectionRefusedError);
    QVERIFY(refused.stError.contains(QStringLiteral("127.0.0.1")));
    QVERIFY(!refused.stError.contains(QStringLiteral("secret")));
}

// A caller can match finished() to its request only by the number get() returns, so the signal
// must not come before that return. The http address, which is refused without any network
// traffic, is the case where it easily could.
void TstServiceNetwork::finishedComesAfterTheCall()
{
    m_pServer->addAnswer({200, {}, "a"});
    ServiceNetwork net;
    QSignalSpy spy(&net, &ServiceNetwork::finished);
    const quint64 uHttp = net.get(QUrl(QStringLiteral("http://127.0.0.1/")));
    const quint64 uHttps = net.get(m_pServer->url());
    // No event loop has run since the two calls, so a count above 0 would mean that get() emitted
    // the signal itself.
    QCOMPARE(spy.count(), 0);
    QVERIFY(uHttp != 0 && uHttps != uHttp);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(spy.at(0).at(0).toULongLong(), uHttp);
    QCOMPARE(spy.at(1).at(0).toULongLong(), uHttps);
    QVERIFY(spy.at(1).at(1).value<ServiceReply>().bOk);
}

// Reads the defaults and so needs settings without stored addresses. Qt Test runs the functions in
// the order of their declaration, which puts this one before the test that stores one.
void TstServiceNetwork::addressesDefaultToPublicHttps()
{
    using S = ServiceAddresses::Service;
    for (S e : {S::EQsl, S::LoTW, S::ClubLog, S::QrzCom, S::HamQth, S::QrzRu, S::QrzCq}) {
        const QString stAddress = ServiceAddresses::address(e);
        QVERIFY2(stAddress.startsWith(QStringLiteral("https://")) && stAddress.endsWith(QLatin1Char('/')),
                 qPrintable(stAddress));
    }
    // These two have no default address, so a caller has to cope with an empty string.
    QVERIFY(ServiceAddresses::address(S::AddOnList).isEmpty());
    QVERIFY(ServiceAddresses::address(S::UpdateList).isEmpty());
}

void TstServiceNetwork::storedAddressWinsAndEmptyRestores()
{
    using S = ServiceAddresses::Service;
    const QString stLocal = m_pServer->url().toString();
    ServiceAddresses::setAddress(S::EQsl, stLocal);
    QCOMPARE(ServiceAddresses::address(S::EQsl), stLocal);
    {
        Settings ini;
        ini.beginGroup(QStringLiteral("ServiceAddresses"));
        // Reads the file by its literal key, because the key names are what existing settings
        // files contain: a renamed key would lose the stored addresses.
        QCOMPARE(ini.value(QStringLiteral("eQSL")).toString(), stLocal);
        // Storing one address must not write the defaults of the others into the file.
        QVERIFY(!ini.contains(QStringLiteral("LoTW")));
    }
    QCOMPARE(ServiceAddresses::address(S::LoTW), ServiceAddresses::defaultAddress(S::LoTW));
    ServiceAddresses::setAddress(S::EQsl, QString());
    QCOMPARE(ServiceAddresses::address(S::EQsl), ServiceAddresses::defaultAddress(S::EQsl));
}

// A QCoreApplication is enough for sockets and timers, so no display is needed. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TstServiceNetwork)
#include "tst_servicenetwork.moc"

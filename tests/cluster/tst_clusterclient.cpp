// The cluster connections against real peers on 127.0.0.1: the telnet
// cluster script of fakecluster.py (its log holds every byte the client
// sent) and the web page of httpstub.py; the line buffer on its own.
#include "cluster/clusterclient.h"

#include "tests/cluster/clusterpeers.h"
#include "tests/common/localtcp.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace clustertest;

namespace {

// Tests a line buffer fed with byte chunks, a socket connection talking to a scripted peer, and a
// reader that fetches pages from a stub web server. A socket test writes its steps as a script,
// starts the peer, and opens the connection on the port the peer printed, so the peer has to come
// first. Signal spies and the QTRY macros keep the event loop running until the data arrives.
// Incoming lines are judged by the spotLine signal, outgoing bytes by the peer's log. This
// constant is the spot line sent last, to show that everything before it was read.
const QString kEnd = QStringLiteral("DX de END-0:      1.0  END          end marker          0000Z");

// Global because a Qt message handler is a plain function and cannot carry an object. It is
// cleared before each row of telnetDialogue().
QStringList g_messages;

// While installed it replaces the previous handler, so messages are collected here and not
// printed.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &st)
{
    g_messages << st;
}

// The number goes into both calls: spotLine(2) holds W2AW and K2ABC. Lines with different numbers
// therefore differ, and a lost or swapped line shows up in a comparison.
QString spotLine(int i)
{
    return QStringLiteral("DX de W%1AW:     14074.0  K%1ABC        FT8 -12 dB               1200Z").arg(i);
}

} // namespace

// Each test builds its own folder, peer and connection; g_messages is the only state that outlives
// a test.
class TestClusterClient : public QObject
{
    Q_OBJECT

private slots:
    void lineBuffer_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stPending");
        // Counts lines thrown away, not bytes or chunks.
        QTest::addColumn<int>("iDropped");
        QTest::newRow("two lines") << QList<QByteArray> {"a\r\nb\r\n"} << QStringList {"a", "b"} << "" << 0;
        QTest::newRow("partial waits") << QList<QByteArray> {"a\r\nb"} << QStringList {"a"} << "b" << 0;
        QTest::newRow("split line") << QList<QByteArray> {"ab", "c\r\nd"} << QStringList {"abc"} << "d" << 0;
        // The two bytes of the line end come in different chunks and must still count as one end.
        QTest::newRow("split line end") << QList<QByteArray> {"abc\r", "\nd\r\n"} << QStringList {"abc", "d"} << ""
                                        << 0;
        // Only the pair \r\n ends a line; a lone \n stays inside the text.
        QTest::newRow("bare newline is no end") << QList<QByteArray> {"a\nb\r\n"} << QStringList {"a\nb"} << "" << 0;
        QTest::newRow("empty line") << QList<QByteArray> {"\r\n"} << QStringList {""} << "" << 0;
        // The two bytes of one character arrive apart. Decoding each chunk by itself would turn
        // them into replacement characters, so bytes must be joined before they become text.
        QTest::newRow("utf-8 split") << QList<QByteArray> {"\xc3", "\xa4\r\n"}
                                     << QStringList {QString::fromUtf8("\xc3\xa4")} << "" << 0;
        // 4096 bytes before the line end are still accepted; the limit does not count the line
        // end.
        QTest::newRow("4 KiB exactly") << QList<QByteArray> {QByteArray(4096, 'x') + "\r\n"}
                                       << QStringList {QString(4096, 'x')} << "" << 0;
        QTest::newRow("too long in one") << QList<QByteArray> {QByteArray(5000, 'x') + "\r\nok\r\n"}
                                         << QStringList {"ok"} << "" << 1;
        // The second chunk brings the line to 6000 bytes, over the limit. Everything up to the
        // next line end then belongs to the same dropped line, so the count is 1 even though a
        // third piece follows.
        QTest::newRow("too long in pieces") << QList<QByteArray> {QByteArray(3000, 'x'), QByteArray(3000, 'x'),
                                                                  QByteArray(3000, 'x') + "\r", "\nok\r\n"}
                                            << QStringList {"ok"} << "" << 1;
        // The second chunk ends the first long line and the third ends the next one, giving two
        // drops. The trailing "log" has no line end and stays pending.
        QTest::newRow("two too long") << QList<QByteArray> {QByteArray(5000, 'x') + "\r\n" + QByteArray(5000, 'y'),
                                                            "\r\nok\r\nlog"}
                                      << QStringList {"ok"} << "log" << 2;
    }

    void lineBuffer()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QString, stPending);
        QFETCH(int, iDropped);
        CClusterLineBuffer buffer;
        QStringList got;
        // Each append() returns just the lines which that chunk completed, so the results are
        // joined in order.
        for (const QByteArray &chunk : chunks)
            got += buffer.append(chunk);
        QCOMPARE(got, lines);
        QCOMPARE(buffer.pendingText(), stPending);
        QCOMPARE(buffer.droppedLines(), iDropped);
    }

    // A burst of 1,000 lines cut anywhere, through the buffer and through
    // a real socket, gives back the lines that were written.
    void burstSplitAtRandom()
    {
        QStringList lines;
        QByteArray all;
        for (int i = 0; i < 1000; ++i) {
            lines << spotLine(i);
            all += spotLine(i).toUtf8() + "\r\n";
        }
        // A fixed seed makes the same cuts on every run, so a failure can be repeated.
        QRandomGenerator random(52);
        QList<QByteArray> chunks;
        for (int iFrom = 0; iFrom < all.size();) {
            // The length runs from 1 to 700 and is never 0, which would keep the loop from ending.
            // The last piece may be shorter, since mid() stops at the end of the data.
            const int n = 1 + int(random.bounded(700));
            chunks << all.mid(iFrom, n);
            iFrom += n;
        }
        CClusterLineBuffer buffer;
        QStringList got;
        for (const QByteArray &chunk : chunks)
            got += buffer.append(chunk);
        QCOMPARE(got, lines);

        QTemporaryDir dir;
        QJsonArray steps;
        for (const QByteArray &chunk : chunks)
            steps.append(send(QString::fromUtf8(chunk)));
        // Send steps are text: the cuts must fall between characters, which
        // they do in this ASCII burst.
        Peer peer;
        QVERIFY(startCluster(peer, dir, {steps}));
        CClusterConnection connection(CClusterConnection::Telnet);
        // The spy is attached before open(), so no early line can be missed.
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1000, 10000);
        QStringList viaSocket;
        for (const QList<QVariant> &args : spy)
            viaSocket << args.at(0).toString();
        QCOMPARE(viaSocket, lines);
    }

    void telnetDialogue_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        // All bytes the client may send over the whole dialogue, in order; an extra answer fails
        // the row as much as a missing one.
        QTest::addColumn<QByteArray>("sent");
        // The spots of the row itself, without the end marker.
        QTest::addColumn<int>("iSpots");
        // Both spot lines count, even the one with "password:" in its text. The two prompts after
        // them get no answer, because the cluster prompt has already ended the login.
        QTest::newRow("login, password, cluster prompt")
            << QJsonArray {send("Welcome to the test cluster\r\nPlease enter your login: "),
                           waitFor("DL1ABC\r\n"),
                           send("password: "),
                           waitFor("s3cret!\r\n"),
                           send("Hello Ann\r\nDL1ABC de TEST-1 18-Dec-2026 0145Z Cluster: "),
                           waitFor("SH/FDX 100\r\n"),
                           send(spotLine(1) + "\r\n"),
                           send("DX de W1AW:     14074.0  K1ABC     send your password:  1200Z\r\n"),
                           send("password: "),
                           send("login: ")}
            << QByteArray("DL1ABC\r\ns3cret!\r\nSH/FDX 100\r\n") << 2;
        // The match is case-sensitive for this prompt, so nothing is sent.
        QTest::newRow("capital Login is no prompt") << QJsonArray {send("Login: ")} << QByteArray() << 0;
        QTest::newRow("prompts inside a spot line")
            << QJsonArray {send("DX de W1AW:     14074.0  K1ABC   login: password: cluster: 1200Z\r\n")} << QByteArray()
            << 1;
        // One read holds a finished line and an unfinished prompt: the line must be reported and
        // the rest still answered.
        QTest::newRow("spot and prompt in one chunk")
            << QJsonArray {send(spotLine(2) + "\r\nlogin: "), waitFor("\r\n")} << QByteArray("DL1ABC\r\n") << 1;
        QTest::newRow("login asked twice")
            << QJsonArray {send("login: "), waitFor("\r\n"), send("login: ")} << QByteArray("DL1ABC\r\n") << 0;
        // The pause makes "log" and "in: " arrive in separate reads, so the prompt has to be
        // looked for in the collected text and not in the last chunk.
        QTest::newRow("prompt split between reads")
            << QJsonArray {send("log"), pause(100), send("in: ")} << QByteArray("DL1ABC\r\n") << 0;
        // No login was asked for before the cluster prompt, yet later login and password prompts
        // stay unanswered. The capitals show that this prompt also matches in upper case.
        QTest::newRow("cluster prompt ends the login")
            << QJsonArray {send("DL1ABC de TEST-1 CLUSTER: "), waitFor("SH/FDX 100\r\n"), send("login: "),
                           send("password: ")}
            << QByteArray("SH/FDX 100\r\n") << 0;
        // 6000 bytes without a line end pass the 4096 limit. The line end in the next step closes
        // the dropped line, and the spot after it must come through.
        QTest::newRow("overlong line dropped, then lines again")
            << QJsonArray {send(QString(6000, 'x')), send("\r\n" + spotLine(3) + "\r\n")} << QByteArray() << 1;
    }

    void telnetDialogue()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QByteArray, sent);
        QFETCH(int, iSpots);
        QTemporaryDir dir;
        // Gives the client time to read a trailing prompt by itself, before the next step adds a
        // line end to it.
        steps.append(pause(150));
        // The leading line end finishes any half line, such as an unanswered "login: ", so that
        // the marker starts a line of its own.
        steps.append(send("\r\n" + kEnd + "\r\n"));
        Peer peer;
        QVERIFY(startCluster(peer, dir, {steps}));
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        CClusterConnection connection(CClusterConnection::Telnet);
        // Set before open(), since the peer may ask for the login as soon as it is connected.
        connection.setLogin(QStringLiteral("DL1ABC"), QStringLiteral("s3cret!"));
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        // Waits for the marker and not for a number of spots, so that too many or too few show up
        // in the count below.
        QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(0).toString() == kEnd, 10000);
        // The reply reaches the peer's log some time after the client sent it, hence the retry.
        QTRY_COMPARE(received(dir, 0), sent);
        // QTRY_COMPARE stops at the first match; this wait leaves time for a surplus answer to
        // arrive before the log is compared again.
        QTest::qWait(100);
        qInstallMessageHandler(previous);
        QCOMPARE(received(dir, 0), sent);
        // One more than the row's own spots, for the end marker.
        QCOMPARE(spy.count(), iSpots + 1);
        QVERIFY(connection.statusText().startsWith(QLatin1String("Connected to 127.0.0.1:")));
        // The password must not appear in any message logged during the dialogue.
        for (const QString &st : qAsConst(g_messages))
            QVERIFY2(!st.contains(QLatin1String("s3cret")), qPrintable(st));
        // The tag is a C string; comparing it with a QByteArray compares the text and not the
        // pointers.
        const bool bDropped = QTest::currentDataTag() == QByteArray("overlong line dropped, then lines again");
        QCOMPARE(g_messages.filter(QStringLiteral("dropped a line")).size(), bDropped ? 1 : 0);
    }

    void rbnDialogue()
    {
        QTemporaryDir dir;
        const QString stRbn1 =
            QStringLiteral("DX de DK9IP-#:    7023.5  OK1XYZ       CW    14 dB  22 WPM  CQ      1201Z");
        const QString stRbn2 =
            QStringLiteral("DX de W3LPL-#:   14025.0  K1ABC        CW    12 dB  25 WPM  CQ      1201Z");
        Peer peer;
        // The peer asks for the call twice, but one answer is expected. The marker follows the
        // second prompt without a line end between them, unlike in telnetDialogue().
        QVERIFY(
            startCluster(peer, dir,
                         {{send("Welcome to the RBN\r\n" + stRbn1 + "\r\n" + stRbn2 + "\r\nPlease enter your call: "),
                           waitFor("\r\n"), send("Please enter your call: "), pause(150), send(kEnd + "\r\n")}}));
        CClusterConnection connection(CClusterConnection::Rbn);
        // The password is set to show that this kind of connection does not send it: the log may
        // hold the call alone.
        connection.setLogin(QStringLiteral("DL1ABC"), QStringLiteral("unused"));
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        // Two spots and the marker. Only the first two texts are compared.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
        QCOMPARE(spy.at(0).at(0).toString(), stRbn1);
        QCOMPARE(spy.at(1).at(0).toString(), stRbn2);
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        QTest::qWait(100);
        QCOMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
    }

    // A refused port leaves the connection closed with the reason in its
    // status; the next open tries again, and then reaches the server.
    void refusedThenReached()
    {
        const quint16 uFree = hamlib::freeTcpPort();
        QVERIFY(uFree != 0);
        CClusterConnection connection(CClusterConnection::Telnet);
        QSignalSpy status(&connection, &CClusterConnection::statusChanged);
        // Nothing is expected to listen on this port, so the attempt must fail and leave its
        // reason in the status text.
        connection.open(QStringLiteral("127.0.0.1"), uFree, false);
        QTRY_VERIFY(connection.statusText().contains(QLatin1String("refused")));
        QVERIFY(!connection.isOpen());
        // sendLine() reports failure on a closed connection instead of keeping the text for later.
        QVERIFY(!connection.sendLine(QStringLiteral("nothing")));
        const int iChanges = status.count();
        QTest::qWait(200);
        QCOMPARE(status.count(), iChanges); // no retry of its own
        // An empty host name is answered at once by the status text, without waiting for the event
        // loop.
        connection.open(QString(), 23, false);
        QCOMPARE(connection.statusText(), QStringLiteral("Telnet: no server set"));

        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startCluster(peer, dir, {{send("login: ")}}));
        connection.setLogin(QStringLiteral("DL1ABC"), QString());
        // The same object is used again after the refusal, so a failed attempt must leave nothing
        // behind that blocks the next one.
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
    }

    // A server that closes in the middle of a line: the piece is never
    // parsed; the next open reconnects and starts a clean line.
    void closedMidLine()
    {
        QTemporaryDir dir;
        Peer peer;
        // The outer list holds one script per connection: the first breaks off inside a call, the
        // second sends a whole line.
        QVERIFY(startCluster(
            peer, dir, {{send("DX de W1AW:     14074.0  K1AB"), pause(100), closeIt()}, {send(spotLine(7) + "\r\n")}}));
        CClusterConnection connection(CClusterConnection::Telnet);
        QSignalSpy spy(&connection, &CClusterConnection::spotLine);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        // The peer closes the socket here, not the client, so the change has to be waited for.
        QTRY_COMPARE(connection.statusText(), QStringLiteral("Disconnected"));
        QVERIFY(!connection.isOpen());
        QCOMPARE(spy.count(), 0);
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), false);
        QTRY_COMPARE(spy.count(), 1);
        // Had the old piece been kept, the text would begin with the first W1AW fragment and run
        // on into the new line.
        QCOMPARE(spy.at(0).at(0).toString(), spotLine(7));
        // A reconnect closes the open socket and opens a third connection.
        connection.open(QStringLiteral("127.0.0.1"), peer.port(), true);
        // The second script sends a single line, so another signal can only come from the new
        // connection.
        QTRY_COMPARE(spy.count(), 2);
        // close() takes effect at once; the check below does not wait for the event loop.
        connection.close();
        QVERIFY(!connection.isOpen());
    }

    void pageUrl_data()
    {
        QTest::addColumn<QString>("stAddress");
        QTest::addColumn<QString>("stPage");
        QTest::addColumn<QString>("stUrl");
        QTest::newRow("plain") << "http://127.0.0.1:8/"
                               << "text/dx50.html"
                               << "http://127.0.0.1:8/text/dx50.html";
        QTest::newRow("query dropped") << "http://127.0.0.1:8/"
                                       << "text/dx50.html?x=1"
                                       << "http://127.0.0.1:8/text/dx50.html";
        QTest::newRow("query in the address") << "http://127.0.0.1:8/a?b=2/"
                                              << "c"
                                              << "http://127.0.0.1:8/a";
    }

    void pageUrl()
    {
        QFETCH(QString, stAddress);
        QFETCH(QString, stPage);
        QFETCH(QString, stUrl);
        QCOMPARE(CWebClusterReader::pageUrl(stAddress, stPage).toString(), stUrl);
    }

    void webPage_data()
    {
        QTest::addColumn<QString>("stKind");
        QTest::addColumn<bool>("bPage");
        // The beginning of the expected status; an empty text means that the status itself must be
        // empty.
        QTest::addColumn<QString>("stStatus");
        QTest::newRow("page") << "ok" << true << "";
        QTest::newRow("status 500") << "err500" << false << "Web cluster: ";
        QTest::newRow("empty body") << "empty" << false << "Web cluster: empty page";
        // The request must end with finished() and an error, without passing any part of the body
        // on as a page.
        QTest::newRow("10 MB body") << "huge" << false << "Web cluster: page too long";
    }

    void webPage()
    {
        QFETCH(QString, stKind);
        QFETCH(bool, bPage);
        QFETCH(QString, stStatus);
        QTemporaryDir dir;
        Peer peer;
        QVERIFY(startHttpStub(peer, dir));
        CWebClusterReader reader;
        QSignalSpy pages(&reader, &CWebClusterReader::pageRead);
        QSignalSpy finished(&reader, &CWebClusterReader::finished);
        // The kind becomes the first part of the path and so selects the stub's answer.
        const QUrl url = CWebClusterReader::pageUrl(QStringLiteral("http://127.0.0.1:%1/").arg(peer.port()),
                                                    stKind + QStringLiteral("/text/dx50.html?x=1"));
        QVERIFY(reader.fetch(url));
        QVERIFY(!reader.fetch(url)); // one request at most
        // finished() is awaited because it comes after failures too, while pageRead() comes for a
        // good page only.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(pages.count(), bPage ? 1 : 0);
        if (bPage)
            QVERIFY(pages.at(0).at(0).toString().contains(QLatin1String("K1ABC")));
        if (stStatus.isEmpty())
            QVERIFY2(reader.statusText().isEmpty(), qPrintable(reader.statusText()));
        else
            QVERIFY2(reader.statusText().startsWith(stStatus), qPrintable(reader.statusText()));
        QVERIFY(!reader.isBusy());
        // One entry shows that the rejected second fetch() never reached the server, and that the
        // query was cut off before the request.
        QCOMPARE(requestedPaths(dir), QStringList {QStringLiteral("/%1/text/dx50.html").arg(stKind)});
        QVERIFY(reader.fetch(url)); // free again
        // Waits for the second request to end, so that none is still running when the reader and
        // the peer are destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    }
};

// Creates the application object that the sockets, the child processes and their event loop need
// before any test runs.
QTEST_MAIN(TestClusterClient)
#include "tst_clusterclient.moc"

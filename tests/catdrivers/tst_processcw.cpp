// The CW keying process: the UDP link on 127.0.0.1, the keying timeline
// played by the 1 ms keying thread, WinKey-mode text handling, the
// watchdog, and what the link refuses (foreign senders, undecodable
// datagrams).

#include "catdrivers/framework/processcw.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Qt marks its binary JSON calls as deprecated, but the keying link speaks that format, so the
// warning is silenced for these two helpers and stays on elsewhere.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
QByteArray binary(const QJsonObject &obj)
{
    return QJsonDocument(obj).toBinaryData();
}
// Bytes that do not decode give a null document and so an empty object; receiveUntil then marks
// the message as having a bad header.
QJsonObject fromBinary(const QByteArray &ba)
{
    return QJsonDocument::fromBinaryData(ba).object();
}
QT_WARNING_POP

QByteArray message(const QString &stSub, const QJsonValue &data)
{
    // The data is a QJsonValue because its type differs by subcommand: text for CH, a boolean for
    // PT, a number or text for WPM.
    return binary(
        QJsonObject {{"appInfo", "keyer"}, {"procVer", 1}, {"command", "CW"}, {"subcommand", stSub}, {"data", data}});
}

// Records what the keying thread drives, with the time of each edge on
// one clock, as the driver's slots would receive it (direct connection).
class EdgeRecorder : public QObject
{
    Q_OBJECT
public:
    struct SEdge
    {
        QString stWhat;
        // Nanoseconds since the recorder was constructed; clear() does not restart the clock.
        qint64 iNs;
    };
    explicit EdgeRecorder(CProcessCW *pCw)
    {
        // Started before the connections are made, so an edge can't be stamped from a clock that
        // is not running.
        m_clock.start();
        // A direct connection runs the slot in the thread that emits. A queued one would stamp the
        // time at which the event loop got round to it, and the spacing checks would measure the
        // wrong thing.
        connect(pCw, &CProcessCW::stateCwChanged, this, &EdgeRecorder::onKey, Qt::DirectConnection);
        connect(pCw, &CProcessCW::statePttChanged, this, &EdgeRecorder::onPtt, Qt::DirectConnection);
    }
    QList<SEdge> edges() const
    {
        // Plain records under the lock (the keying thread appends to them);
        // the Qt values are made in the reading thread.
        std::vector<std::pair<const char *, qint64>> copy;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            copy = m_vecEdges;
        }
        QList<SEdge> list;
        for (const auto &e : copy)
            list.append(SEdge {QString::fromLatin1(e.first), e.second});
        return list;
    }
    // The edges with repeated key states folded (a key-up element after a
    // key-up is no edge).
    QList<SEdge> keyEdges() const
    {
        QList<SEdge> list;
        for (const SEdge &e : edges()) {
            // PTT edges are left out before folding, so "key down, ptt on, key down" folds to a
            // single key down.
            if (!e.stWhat.startsWith(QLatin1String("key")))
                continue;
            if (!list.isEmpty() && list.last().stWhat == e.stWhat)
                continue;
            list << e;
        }
        return list;
    }
    // Unlike keyEdges(), this keeps PTT edges and repeated key states, in the order they were
    // recorded.
    QStringList names() const
    {
        QStringList list;
        for (const SEdge &e : edges())
            list << e.stWhat;
        return list;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vecEdges.clear();
    }

private slots:
    void onKey(bool b) { add(b ? "key down" : "key up"); }
    void onPtt(bool b) { add(b ? "ptt on" : "ptt off"); }

private:
    // Stores the pointer and not the text, so callers must pass string literals or other text that
    // outlives the recorder.
    void add(const char *pszWhat)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The time is read while the lock is held, which keeps the entries in time order even if
        // two threads add edges.
        m_vecEdges.emplace_back(pszWhat, m_clock.nsecsElapsed());
    }
    // Mutable because edges() is const and still has to lock.
    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<std::pair<const char *, qint64>> m_vecEdges;
};

// The keyer program's end of the link.
class KeyerEnd
{
public:
    // Port 0 lets the system choose a free port. The socket is bound at construction because the
    // tests hand port() to CProcessCW right afterwards.
    KeyerEnd() { m_socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return m_socket.localPort(); }
    void send(const QByteArray &ba, quint16 uTo)
    {
        m_socket.writeDatagram(ba, QHostAddress(QHostAddress::LocalHost), uTo);
    }
    // Every message received within iMs, as "SUB data". With stUntil, stops
    // 50 ms after that message arrived (or after 5 s), so slow machines get
    // the time they need.
    QStringList receive(int iMs, const QString &stUntil = QString())
    {
        // With stUntil given, iMs has no effect and the limit is 5 s, so receive(0, "NC ") still
        // waits. The text must equal a whole entry, including the trailing space of a message
        // without data.
        return receiveUntil(stUntil.isEmpty() ? iMs : 5000,
                            [&](const QStringList &list) { return !stUntil.isEmpty() && list.contains(stUntil); });
    }
    // Every message received until iCount have come, and 50 ms more (or
    // until 5 s have passed).
    QStringList receiveCount(int iCount)
    {
        return receiveUntil(5000, [&](const QStringList &list) { return list.size() >= iCount; });
    }

private:
    // Polls until iEnd, a limit in milliseconds from the start that is pulled in once bDone
    // accepts the list. It returns what has arrived even when the limit passes first, so a timeout
    // shows up as a failed comparison in the caller.
    template <typename Done> QStringList receiveUntil(qint64 iEnd, Done bDone)
    {
        QStringList list;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < iEnd) {
            // The first round that finds the list complete fixes the end, and qMin keeps later
            // rounds from moving it: done at 120 ms sets 170, and at 130 ms the smaller 170 stays.
            if (bDone(list))
                iEnd = qMin(iEnd, t.elapsed() + 50);
            // Objects living in this thread, such as the link under test, get their socket events
            // here; a plain sleep would starve them.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            while (m_socket.hasPendingDatagrams()) {
                const QJsonObject obj = fromBinary(m_socket.receiveDatagram().data());
                // Subcommand EC with data "CQ" becomes "EC CQ", the number 18 becomes "WPM 18",
                // and empty data leaves "NC " with its space.
                QString st =
                    obj.value("subcommand").toString() + QLatin1Char(' ') + obj.value("data").toVariant().toString();
                // A wrong header is written into the entry itself, so any test comparing the list
                // fails and shows which message was wrong.
                if (obj.value("command").toString() != QLatin1String("CW")
                    || obj.value("appInfo").toString() != QLatin1String("Kova4") || obj.value("procVer").toInt() != 1)
                    st += QStringLiteral(" (bad header)");
                list << st;
            }
            QThread::msleep(1);
        }
        return list;
    }

    QUdpSocket m_socket;
};

} // namespace

// Each test builds its own link, usually with a KeyerEnd that sends datagrams to inPort() and
// reads the answers, and an EdgeRecorder that notes what the keying thread does. Tests that pass 0
// as the keyer port call handleDatagram() directly or need no answers. A CH message holds
// "kind,value" items split by semicolons: 0 is key up and 1 key down for that many ms, 2 asks the
// keyer for more with "NC", 3 echoes its text as "EC", and 4 switches PTT.
class TestProcessCW : public QObject
{
    Q_OBJECT

private:
    // Runs one "CH" timeline and returns the key edges.
    static QList<EdgeRecorder::SEdge> play(const QString &stData, QStringList *pReceived = nullptr, int iWaitMs = 600)
    {
        // The keyer comes first because the link needs its port, and the recorder is connected
        // before the message goes out so that no edge is missed.
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        keyer.send(message("CH", stData), cw.inPort());
        // "NC " answers the 2 item at the end of the timeline, so once it is in, the key edges
        // before it have been recorded.
        const QStringList received = keyer.receive(iWaitMs, QStringLiteral("NC "));
        if (pReceived)
            *pReceived = received;
        return rec.keyEdges();
    }

private slots:
    void keyingTimeline()
    {
        // The keying thread runs at the highest priority, but a loaded
        // machine can still hold it off now and then; the spacing must come
        // out right in one of three runs, the order and the "NC" every time.
        const qint64 expected[] = {60, 60, 180};
        qint64 iWorstMs = 0;
        bool bInTolerance = false;
        for (int iRun = 0; iRun < 3 && !bInTolerance; ++iRun) {
            QStringList received;
            // Four key items give four edges but three measured spans; the last 0,60 is followed
            // by no further edge.
            const QList<EdgeRecorder::SEdge> edges = play("1,60;0,60;1,180;0,60;2,0", &received);
            QStringList names;
            for (const EdgeRecorder::SEdge &e : edges)
                names << e.stWhat;
            QCOMPARE(names, (QStringList {"key down", "key up", "key down", "key up"}));
            QCOMPARE(received, QStringList {"NC "});
            // Reset for each run, so one bad run does not spoil the next and the message reports
            // the latest run.
            iWorstMs = 0;
            for (int i = 0; i < 3; ++i) {
                const qint64 iSpanNs = edges.at(i + 1).iNs - edges.at(i).iNs;
                // The division drops fractions: a span of 62.9 ms is off by 2.9 ms, counts as 2
                // and passes, while 63 ms fails.
                iWorstMs = qMax(iWorstMs, qAbs(iSpanNs - expected[i] * 1000000) / 1000000);
            }
            bInTolerance = iWorstMs <= 2;
        }
        QVERIFY2(bInTolerance, qPrintable(QStringLiteral("edge spacing off by %1 ms").arg(iWorstMs)));
    }

    void echoThenPtt()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        keyer.send(message("CH", "3,CQ;4,1"), cw.inPort());
        QCOMPARE(keyer.receive(300, "EC CQ"), QStringList {"EC CQ"});
        // PTT follows the echo in the timeline and may still be on its way when the echo is read,
        // hence the retry.
        QTRY_COMPARE(rec.names(), QStringList {"ptt on"});
    }

    void echoTakesTextUpToComma()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        // The second comma ends the value, so " WORLD" is not echoed.
        keyer.send(message("CH", "3,HELLO, WORLD"), cw.inPort());
        QCOMPARE(keyer.receive(300, "EC HELLO"), QStringList {"EC HELLO"});
    }

    void twoDatagramsPlayInArrivalOrder()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        // The first datagram ends in a key-down with no key-up item. The key up expected before
        // "ptt on" therefore comes from the 20 ms running out, not from an item.
        keyer.send(message("CH", "3,A;1,20"), cw.inPort());
        keyer.send(message("CH", "3,B;4,1;2,0"), cw.inPort());
        QCOMPARE(keyer.receive(400, "NC "), (QStringList {"EC A", "EC B", "NC "}));
        QCOMPARE(rec.names(), (QStringList {"key down", "key up", "ptt on"}));
    }

    void ptMessageQueuesPtt()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        keyer.send(message("PT", true), cw.inPort());
        // Sent right behind the first; both must show, so the queue may not merge them into the
        // final state.
        keyer.send(message("PT", false), cw.inPort());
        QTRY_COMPARE(rec.names(), (QStringList {"ptt on", "ptt off"}));
    }

    void ignoredItemsAndMessages_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        // Rows built on "1,20;2,0" would key and send "NC" if the link acted on them, so silence
        // proves they were ignored.
        QTest::newRow("other command") << binary(
            QJsonObject {{"command", "XX"}, {"subcommand", "CH"}, {"data", "1,20;2,0"}});
        QTest::newRow("no subcommand") << binary(QJsonObject {{"command", "CW"}, {"data", "1,20;2,0"}});
        QTest::newRow("other subcommand") << message("ZZ", "1,20;2,0");
        QTest::newRow("items without comma") << message("CH", ";;1;20");
        QTest::newRow("kind outside 0 to 4") << message("CH", "7,20;9,1");
        // The same message as JSON text; the link takes the binary form.
        QTest::newRow("not binary JSON") << QByteArray("{\"command\":\"CW\",\"subcommand\":\"CH\",\"data\":\"1,20\"}");
        QByteArray cut = message("CH", "1,20;2,0");
        // Four missing bytes leave the stored size larger than what is there.
        cut.chop(4);
        QTest::newRow("truncated") << cut;
        QByteArray badSize = message("CH", "1,20;2,0");
        // Bytes 8 and 9 lie in the size that follows the eight bytes of tag and version. Setting
        // both to 0xFF makes it at least 65535, far beyond this short message.
        badSize[8] = char(0xFF);
        badSize[9] = char(0xFF);
        QTest::newRow("size beyond the datagram") << badSize;
        QTest::newRow("garbage") << QByteArray(64, char(0x5A));
    }
    void ignoredItemsAndMessages()
    {
        QFETCH(QByteArray, datagram);
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        keyer.send(datagram, cw.inPort());
        // No message is expected, so there is nothing to wait for and the full 250 ms have to
        // pass.
        QCOMPARE(keyer.receive(250), QStringList());
        QCOMPARE(rec.names(), QStringList());
        // The link keeps working after it.
        keyer.send(message("CH", "3,OK"), cw.inPort());
        QCOMPARE(keyer.receive(250, "EC OK"), QStringList {"EC OK"});
    }

    void badTailOfDatagramIsDropped()
    {
        // One good document followed by bytes that do not decode: the good
        // one acts, the rest is dropped whole.
        CProcessCW cw(0, 0);
        EdgeRecorder rec(&cw);
        // The length 15 is given because the literal contains zero bytes: 4 for the tag, 4 for the
        // version, 7 for "garbage". Without it the array would end at the first zero.
        cw.handleDatagram(message("CH", "4,1") + QByteArray("qbjs\x01\0\0\0garbage", 15));
        QTRY_COMPARE(rec.names(), QStringList {"ptt on"});
    }

    void floodIsCapped()
    {
        // A sender that floods the link: 1,500 datagrams of 20 s of keying
        // each. The queue keeps its bound, the excess is logged once, and
        // what was kept still keys.
        static QAtomicInt s_iFullWarnings;
        // Static, because a lambda passed as a message handler must be a plain function and cannot
        // capture locals.
        static QtMessageHandler s_previous = nullptr;
        s_iFullWarnings = 0;
        s_previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &c, const QString &st) {
            if (st.contains(QLatin1String("keying queue full")))
                ++s_iFullWarnings;
            else if (s_previous)
                s_previous(t, c, st);
        });
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        QStringList items;
        for (int i = 0; i < 100; ++i)
            items << QStringLiteral("1,100;0,100");
        // Each of the 100 entries is 100 ms down and 100 ms up, so a datagram carries 20 s and all
        // 1,500 offer 30,000 s.
        const QByteArray ba = message("CH", items.join(QLatin1Char(';')));
        for (int i = 0; i < 1500; ++i) {
            keyer.send(ba, cw.inPort());
            // Lets the link read its socket every 50 datagrams; otherwise the system's receive
            // buffer could overflow and the queue might never fill.
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        // Everything that arrived has been read once the socket is quiet.
        for (int i = 0; i < 20; ++i)
            QTest::qWait(20);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the handler installed for later tests.
        qInstallMessageHandler(s_previous);
        QVERIFY2(cw.queuedKeyingMs() <= CProcessCW::kMaxQueuedMs, qPrintable(QString::number(cw.queuedKeyingMs())));
        // The queue keeps draining while the test waits, at least 400 ms in the loop above, so up
        // to 1,000 ms below the bound is accepted.
        QVERIFY(cw.queuedKeyingMs() >= CProcessCW::kMaxQueuedMs - 1000);
        QVERIFY(cw.queuedElements() <= CProcessCW::kMaxQueuedElements);
        QCOMPARE(int(s_iFullWarnings), 1);
        QTRY_VERIFY(rec.names().contains(QStringLiteral("key down")));
    }

    void queueBoundsCountElementsAndBytes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("expected");
        // Elements that take no keying time are bounded by number, long
        // values by their bytes.
        QTest::newRow("echo elements") << "3,E" << CProcessCW::kMaxQueuedElements;
        // Each value is 1,000 bytes long, so the byte bound is reached after kMaxQueuedBytes /
        // 1000 elements.
        QTest::newRow("long echoes") << QStringLiteral("3,") + QString(1000, QLatin1Char('X'))
                                     << CProcessCW::kMaxQueuedBytes / 1000;
    }

    void queueBoundsCountElementsAndBytes()
    {
        QFETCH(QString, item);
        QFETCH(int, expected);
        CProcessCW cw(0, 0);
        // Keep the keying thread from draining: a long key-down first.
        cw.handleDatagram(message("CH", "1,10000"));
        // Zero means the keying thread has taken the key-down out of the queue and is busy with it
        // for 10 s. What is queued next stays queued and can be counted exactly.
        QTRY_COMPARE(cw.queuedElements(), 0);
        QStringList items;
        for (int i = 0; i < 100; ++i)
            items << item;
        // Must be set up before the elements are queued. QtTest also fails the test if the message
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg, "CW link: keying queue full, further elements dropped");
        // Offers 10,000 elements in all; the count must stop at the bound.
        for (int i = 0; i < 100; ++i)
            cw.handleDatagram(message("CH", items.join(QLatin1Char(';'))));
        QCOMPARE(cw.queuedElements(), expected);
    }

    void nonLoopbackSenderKeysNothing()
    {
        QHostAddress foreign;
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            // There is no break, so with several addresses the last one is used.
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                foreign = a;
        }
        if (foreign.isNull())
            QSKIP("no non-loopback IPv4 address on this machine");

        CProcessCW cw(0, 0);
        EdgeRecorder rec(&cw);
        QUdpSocket sender;
        // Binding to the foreign address makes it the source address of the datagram, even though
        // the target is loopback.
        QVERIFY(sender.bind(foreign, 0));
        const QByteArray ba = message("CH", "4,1;1,20");
        if (sender.writeDatagram(ba, QHostAddress(QHostAddress::LocalHost), cw.inPort()) != ba.size())
            QSKIP("this machine does not route a foreign source address to 127.0.0.1");
        // Nothing should happen, so there is no event to wait for; a fixed time has to pass.
        QTest::qWait(300);
        QCOMPARE(rec.names(), QStringList());

        // The system may discard such a datagram itself, in which case the empty list says nothing
        // about the link, so the sender rule is also checked directly.
        QVERIFY(!CProcessCW::isAcceptedSender(foreign));
        QVERIFY(CProcessCW::isAcceptedSender(QHostAddress(QHostAddress::LocalHost)));
    }

    void elementDuration_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ns");
        QTest::newRow("60 ms") << QByteArray("60") << qint64(60000000);
        QTest::newRow("3 s") << QByteArray("3000") << qint64(3000000000);
        QTest::newRow("cap 10 s") << QByteArray("10000") << qint64(10000000000);
        // 600,000 ms is cut to the 10,000 ms cap, which is 10,000,000,000 ns.
        QTest::newRow("above the cap") << QByteArray("600000") << qint64(10000000000);
        // Twenty nines do not fit in 64 bits, so this counts as no number and gives 0 rather than
        // the cap.
        QTest::newRow("huge") << QByteArray("99999999999999999999") << qint64(0);
        QTest::newRow("negative") << QByteArray("-5") << qint64(0);
        QTest::newRow("not a number") << QByteArray("x") << qint64(0);
    }
    void elementDuration()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, ns);
        QCOMPARE(CProcessCW::elementNanoseconds(value), ns);
    }

    void longElementKeepsKeyDown()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        EdgeRecorder rec(&cw);
        // There is no key-up item; the key has to come up when the 3,000 ms are over.
        keyer.send(message("CH", "1,3000;2,0"), cw.inPort());
        // Judged by the times of the edges, not by when this thread looks:
        // a loaded machine may hold this thread off past the key-up.
        const QStringList received = keyer.receive(0, "NC ");
        QCOMPARE(received, QStringList {"NC "});
        QCOMPARE(rec.names(), (QStringList {"key down", "key up"}));
        const QList<EdgeRecorder::SEdge> edges = rec.keyEdges();
        const qint64 iDownMs = (edges.at(1).iNs - edges.at(0).iNs) / 1000000;
        // Two milliseconds early are tolerated, as in keyingTimeline, but half a second late,
        // because a loaded machine can delay the release.
        QVERIFY2(iDownMs >= 2998 && iDownMs <= 3500, qPrintable(QString::number(iDownMs)));
    }

    void watchdogReleasesPtt()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        // Set before anything is sent, so the PTT below already runs under the short timeout.
        cw.setWatchdogTimeout(200);
        EdgeRecorder rec(&cw);
        // No 4,0 follows, so the "ptt off" expected below can come from nothing but the watchdog.
        keyer.send(message("CH", "4,1;1,50"), cw.inPort());
        QTRY_COMPARE(rec.names(), (QStringList {"ptt on", "key down", "key up", "ptt off"}));
        // PTT that nobody turned on is left alone.
        rec.clear();
        // Twice the watchdog timeout, long enough for a second, unwanted release to show.
        keyer.receive(400);
        QCOMPARE(rec.names(), QStringList());
    }

    void speedMessages()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        QSignalSpy spySpeed(&cw, &CProcessCW::speedCW);
        keyer.send(message("WPM", 0), cw.inPort());
        keyer.send(message("WPM", "fast"), cw.inPort());
        keyer.send(message("WPM", 22.5), cw.inPort());
        keyer.send(message("WPM", 25), cw.inPort());
        // The valid 25 is sent last. When its signal arrives the others have been read, so a count
        // of 1 shows that 0, "fast" and 22.5 were refused.
        QTRY_COMPARE(spySpeed.count(), 1);
        QCOMPARE(spySpeed.at(0).at(0).toInt(), 25);

        cw.getCwSpeed();
        cw.setCwSpeed(18);
        // Asking for the speed sends GWPM without data; setting it sends the number.
        QCOMPARE(keyer.receive(200, "WPM 18"), (QStringList {"GWPM ", "WPM 18"}));
    }

    // --- WinKey mode ----------------------------------------------------

    void winKeyTakesEchoText()
    {
        CProcessCW cw(0, 0);
        cw.setUseWinKey(true);
        QSignalSpy spyChar(&cw, &CProcessCW::charCw);
        EdgeRecorder rec(&cw);
        // In this mode the 1,60 item is passed over and the echo text is what gets sent, in upper
        // case. The spy is checked without waiting, so charCw has to be emitted within the call.
        cw.handleDatagram(message("CH", "1,60;3,cq test"));
        QCOMPARE(spyChar.count(), 1);
        QCOMPARE(spyChar.at(0).at(0).toByteArray(), QByteArray("CQ TEST"));
        QCOMPARE(cw.pendingWinKeyText(), QByteArray("CQ TEST"));
        // Twice the length of the 60 ms element, so a key-down that was wrongly queued would have
        // shown.
        QTest::qWait(120);
        QCOMPARE(rec.names(), QStringList());
    }

    void winKeyEchoRemovesCharacters()
    {
        CProcessCW cw(0, 0);
        cw.setUseWinKey(true);
        cw.handleDatagram(message("CH", "3,ab\r\nc"));
        // Carriage return and line feed each become a space, hence two of them before C.
        QCOMPARE(cw.pendingWinKeyText(), QByteArray("AB  C"));
        // The echo matches regardless of case and removes the character where it stands, even
        // though A is still ahead of it.
        cw.setCharEcho("b");
        QCOMPARE(cw.pendingWinKeyText(), QByteArray("A  C"));
        cw.setCharEcho("x");
        QCOMPARE(cw.pendingWinKeyText(), QByteArray("A  C"));
    }

    void winKeyAsksForMoreOnLastCharacter()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        cw.setUseWinKey(true);
        cw.handleDatagram(message("CH", "3,E"));
        const QStringList received = keyer.receiveCount(2);
        QVERIFY(received.size() >= 2);
        // Requests for more may come more than twice; the set checks that they are all the same
        // "NC ".
        QCOMPARE(QSet<QString>(received.begin(), received.end()), QSet<QString> {"NC "});
    }

    void winKeyLongTextIsCleared()
    {
        KeyerEnd keyer;
        CProcessCW cw(0, keyer.port());
        cw.setUseWinKey(true);
        cw.handleDatagram(message("CH", "3,ABCDEFGHIJKL"));
        // Twelve characters are not kept, and the check below shows that clearing them sends the
        // keyer nothing.
        QTRY_COMPARE(cw.pendingWinKeyText(), QByteArray());
        QCOMPARE(keyer.receive(100), QStringList());
    }

    void winKeyPtGoesToTheKeyer()
    {
        CProcessCW cw(0, 0);
        cw.setUseWinKey(true);
        QSignalSpy spyPtt(&cw, &CProcessCW::charPtt);
        EdgeRecorder rec(&cw);
        cw.handleDatagram(message("PT", true));
        QCOMPARE(spyPtt.count(), 1);
        QCOMPARE(spyPtt.at(0).at(0).toBool(), true);
        QTest::qWait(50);
        // PTT went out through charPtt alone; the keying thread must not switch it as well.
        QCOMPARE(rec.names(), QStringList());
    }
};

// The moc output is included in this file because its Q_OBJECT classes are defined here, one of
// them in an unnamed namespace that no other source file can see.
QTEST_MAIN(TestProcessCW)
#include "tst_processcw.moc"

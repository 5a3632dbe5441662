// Our Icom frames beside hamlib's for the same request: rigctl (IC-7300)
// drives a CI-V radio on a socat pseudo-terminal pair, our driver the same
// request over a recording port. The radio echoes every frame as the bus
// does, answers the frequency, mode, data-mode and selected-VFO mode reads,
// refuses the selected-VFO frequency read and acknowledges the rest. The
// frame of the operation is picked from among hamlib's open-time reads and
// compared field by field; the known differences are asserted.

#include "catdrivers/icom/rigicom.h"

#include "driverhome.h"
#include "fakecathost.h"
#include "hamlibtools.h"
#include "recordingdriver.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

constexpr char kRadio = char(0x94);
constexpr char kController = char(0xE0);

QByteArray answer(const QByteArray &baBody)
{
    return QByteArray("\xFE\xFE") + kController + kRadio + baBody + char(0xFD);
}

// A CI-V IC-7300 at 14 074 000 Hz, USB, data mode off, in a thread of its
// own; it records every frame it receives (whole, FE FE to FD).
class CivResponder
{
public:
    ~CivResponder() { stop(); }
    bool start(const QString &stPath)
    {
        m_fd = hamlib::openRaw(stPath);
        if (m_fd < 0)
            return false;
        m_bRun = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop()
    {
        m_bRun = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    QList<QByteArray> received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listReceived;
    }

private:
    QByteArray reply(const QByteArray &baFrame) const
    {
        const QByteArray baCmd = baFrame.mid(4, baFrame.size() - 5);
        const QByteArray baFq = QByteArray::fromHex("0040071400");
        if (baCmd == QByteArray::fromHex("03"))
            return answer("\x03" + baFq);
        if (baCmd == QByteArray::fromHex("04"))
            return answer(QByteArray::fromHex("040101"));
        if (baCmd == QByteArray::fromHex("1a06"))
            return answer(QByteArray::fromHex("1a060000"));
        if (baCmd == QByteArray::fromHex("2600"))
            return answer(QByteArray::fromHex("2600010001"));
        if (baCmd == QByteArray::fromHex("2500"))
            return answer(QByteArray::fromHex("fa"));
        return answer(QByteArray::fromHex("fb"));
    }
    void run()
    {
        QByteArray baBuffer;
        while (m_bRun) {
            pollfd p {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[512];
            const ssize_t r = ::read(m_fd, buf, sizeof(buf));
            if (r > 0)
                baBuffer.append(buf, int(r));
            int iEnd;
            while ((iEnd = baBuffer.indexOf(char(0xFD))) >= 0) {
                const QByteArray baFrame = baBuffer.left(iEnd + 1);
                baBuffer.remove(0, iEnd + 1);
                if (!baFrame.startsWith("\xFE\xFE") || baFrame.size() < 6 || baFrame.at(2) != kRadio)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_listReceived << baFrame;
                }
                hamlib::writeAll(m_fd, baFrame + reply(baFrame));
            }
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_bRun {false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_listReceived;
};

// The command part (from the command byte, without FD) of every frame.
QList<QByteArray> commandParts(const QList<QByteArray> &frames)
{
    QList<QByteArray> out;
    for (const QByteArray &ba : frames)
        out << ba.mid(4, ba.size() - 5);
    return out;
}

// The frames that set something: hamlib's reads at open carry no data
// after their command (and sub-command) bytes.
QList<QByteArray> framesStarting(const QList<QByteArray> &parts, const QByteArray &baPrefix, int iMinSize)
{
    QList<QByteArray> out;
    for (const QByteArray &ba : parts) {
        if (ba.startsWith(baPrefix) && ba.size() >= iMinSize)
            out << ba;
    }
    return out;
}

} // namespace

class TestHamlibIcom : public QObject
{
    Q_OBJECT

private:
    DriverDataFolder m_data;
    QString m_stNoOpen;

    // The command parts our driver writes for the request, the IC-7300
    // having reported 14 000 000 Hz.
    QList<QByteArray> ours(const QString &stAction)
    {
        const QString stName = m_data.cat("RigIcom.json", "icom", {{"imodelID", 63}, {"bPTTviaCat", true}});
        if (stName.isEmpty())
            return {};
        RecordingDriver<CRigIcom> rig(stName);
        FakeCatHost host;
        if (!rig.attachHost(&host))
            return {};
        rig.m_pCat->feed(QByteArray::fromHex("FEFEE094030000001400FD"));
        rig.m_pCat->clearRecords();
        request(host, stAction);
        // The mode frames are queued; the caller checks how many came.
        const int iWant = stAction.startsWith("mode") ? 2 : 1;
        QElapsedTimer t;
        t.start();
        QTest::qWait(40);
        while (rig.m_pCat->writes().size() < iWant && t.elapsed() < 3000)
            QTest::qWait(10);
        return commandParts(rig.m_pCat->writes());
    }

    // hamlib's command parts for the rigctl arguments; empty with the reason
    // in m_stNoOpen when rigctl did not get through the open.
    QList<QByteArray> hamlibs(const QStringList &args, QString *pOut)
    {
        hamlib::PtyPair pair(m_data.path(), m_data.freshName(QStringLiteral("icom")));
        if (!pair.isValid())
            return {};
        CivResponder radio;
        if (!radio.start(pair.radioEnd()))
            return {};
        *pOut = hamlib::rigctl(QStringList {"-m", "3073", "-r", pair.rigEnd(), "-s", "19200"} + args, 20000);
        radio.stop();
        return commandParts(radio.received());
    }

private slots:
    void initTestCase() { hamlib::prepare(m_data); }

    void ptt_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("action");
        QTest::newRow("T 1") << "1"
                             << "ptt";
        QTest::newRow("T 0") << "0"
                             << "pttoff";
    }
    void ptt()
    {
        QFETCH(QString, arg);
        QFETCH(QString, action);
        const QList<QByteArray> mine = ours(action);
        QCOMPARE(mine.size(), 1);
        QString stOut;
        const QList<QByteArray> theirs = hamlibs({"T", arg}, &stOut);
        qInfo().noquote() << "hamlib:" << hamlib::hexFrames(theirs) << "/" << stOut.simplified();
        if (theirs.isEmpty())
            QSKIP(qPrintable("rigctl -m 3073 sent no frame: " + stOut.simplified()));
        const QList<QByteArray> sets = framesStarting(theirs, QByteArray::fromHex("1c00"), 3);
        QVERIFY2(!sets.isEmpty(), qPrintable(hamlib::hexFrames(theirs) + " / " + stOut.simplified()));
        QCOMPARE(sets.last().toHex(' '), mine.first().toHex(' '));
    }

    void frequency()
    {
        const QList<QByteArray> mine = ours("fqA 14074000");
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().left(1), QByteArray::fromHex("00"));
        QString stOut;
        const QList<QByteArray> theirs = hamlibs({"F", "14074000"}, &stOut);
        qInfo().noquote() << "hamlib:" << hamlib::hexFrames(theirs) << "/" << stOut.simplified();
        if (theirs.isEmpty())
            QSKIP(qPrintable("rigctl -m 3073 sent no frame: " + stOut.simplified()));
        QList<QByteArray> sets;
        for (const QByteArray &ba : theirs) {
            if (ba.endsWith(QByteArray::fromHex("0040071400")))
                sets << ba;
        }
        QVERIFY2(!sets.isEmpty(), qPrintable(hamlib::hexFrames(theirs) + " / " + stOut.simplified()));
        QCOMPARE(sets.last().right(5).toHex(' '), mine.first().mid(1).toHex(' '));
        // Known difference: hamlib sets the selected VFO (25 00), ours the
        // current one (00).
        QCOMPARE(sets.last().left(2), QByteArray::fromHex("2500"));
    }

    void mode_data()
    {
        QTest::addColumn<QString>("hamlibMode");
        QTest::addColumn<QString>("action");
        QTest::newRow("USB") << "USB"
                             << "mode 0";
        QTest::newRow("CW") << "CW"
                            << "mode 2";
        QTest::newRow("FM") << "FM"
                            << "mode 4";
        QTest::newRow("PKTUSB") << "PKTUSB"
                                << "mode 6";
        QTest::newRow("PKTLSB") << "PKTLSB"
                                << "mode 5";
        QTest::newRow("CWR") << "CWR"
                             << "mode 11";
    }
    void mode()
    {
        QFETCH(QString, hamlibMode);
        QFETCH(QString, action);
        const QList<QByteArray> mine = ours(action);
        QCOMPARE(mine.size(), 2);
        QString stOut;
        const QList<QByteArray> theirs = hamlibs({"M", hamlibMode, "0"}, &stOut);
        qInfo().noquote() << "hamlib:" << hamlib::hexFrames(theirs) << "/" << stOut.simplified();
        if (theirs.isEmpty())
            QSKIP(qPrintable("rigctl -m 3073 sent no frame: " + stOut.simplified()));
        const QList<QByteArray> sets = framesStarting(theirs, QByteArray::fromHex("2600"), 5);
        QVERIFY2(!sets.isEmpty(), qPrintable(hamlib::hexFrames(theirs) + " / " + stOut.simplified()));
        const QByteArray baTheirs = sets.last();
        // Ours: 01 m (the CW codes with a filter byte only when narrow),
        // then 1A 06 d.
        QCOMPARE(mine.at(0).size(), 2);
        QCOMPARE(mine.at(0).at(0), char(0x01));
        QCOMPARE(mine.at(1).left(2), QByteArray::fromHex("1a06"));
        QCOMPARE(mine.at(1).size(), 3);
        if (hamlibMode == "CWR") {
            // Known difference: hamlib selects CW-R (07), ours sends the CW
            // byte for every CW code.
            QCOMPARE(baTheirs.at(2), char(0x07));
            QCOMPARE(mine.at(0).at(1), char(0x03));
        } else {
            QCOMPARE(baTheirs.at(2), mine.at(0).at(1));
        }
        QCOMPARE(baTheirs.at(3), mine.at(1).at(2));
        // Known differences: hamlib adds its filter byte and may follow
        // with 1A 03 (filter width); ours sends neither.
        QCOMPARE(baTheirs.size(), 5);
        for (const QByteArray &ba : mine)
            QVERIFY(!ba.startsWith(QByteArray::fromHex("1a03")) && !ba.startsWith(QByteArray::fromHex("2600")));
    }
};

QTEST_MAIN(TestHamlibIcom)
#include "tst_hamlibicom.moc"

#pragma once

// Hamlib's tools as peers of the CAT drivers: a socat pseudo-terminal pair
// inside the test's folder, a scripted radio (or proxy) on one end in a
// thread of its own, and rigctl, rigctld and rigctlcom runs with their
// output in files (peertools.h).
//
//     hamlib::PtyPair pair;            // pair.radioEnd(), pair.rigEnd()
//     hamlib::ScriptedResponder radio({{"FA;", "FA00007000000;"}});
//     radio.start(pair.radioEnd());
//     hamlib::rigctl({"-m", "2014", "-r", pair.rigEnd(), "F", "14074000"});
//     radio.received();                // every record the peer wrote

#include "driverhome.h"

#include "tests/common/peertools.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace hamlib {

inline bool toolsAvailable()
{
    return peer::available("rigctl") && peer::available("rigctld") && peer::available("rigctlcom")
           && peer::available("socat");
}

// The start of a comparison test, in initTestCase: the running function
// skipped when the tools are missing, else the driver data folder
// installed (a failure fails it).
inline void prepare(DriverDataFolder &data)
{
    if (!toolsAvailable()) {
        QTest::qSkip("hamlib's tools or socat are not installed (scripts/install-deps installs them)", __FILE__,
                     __LINE__);
        return;
    }
    QVERIFY(data.install());
}

// Frames as upper-case hexadecimal pairs, a frame after another with " | ".
inline QString hexFrames(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &ba : list)
        out << QString::fromLatin1(ba.toHex(' ').toUpper());
    return out.join(QStringLiteral(" | "));
}

// Two linked pseudo-terminals made by socat, their links in a folder.
class PtyPair
{
public:
    PtyPair(const QString &stDir, const QString &stTag)
        : m_stRadio(QDir(stDir).filePath(stTag + "-radio")), m_stRig(QDir(stDir).filePath(stTag + "-rig"))
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QDir(stDir).filePath(stTag + "-socat.txt"));
        m_process.start("socat", {"pty,raw,echo=0,link=" + m_stRadio, "pty,raw,echo=0,link=" + m_stRig});
        QElapsedTimer t;
        t.start();
        while (!(QFileInfo::exists(m_stRadio) && QFileInfo::exists(m_stRig)) && t.elapsed() < 5000)
            QThread::msleep(10);
    }
    ~PtyPair()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool isValid() const { return QFileInfo::exists(m_stRadio) && QFileInfo::exists(m_stRig); }
    // The end a scripted radio opens, and the end a rig program opens.
    const QString &radioEnd() const { return m_stRadio; }
    const QString &rigEnd() const { return m_stRig; }

private:
    QString m_stRadio;
    QString m_stRig;
    QProcess m_process;
};

// The poll of a reader thread's loop. What a peer wrote just before it
// ended can still be on its way through socat when its run returns and the
// reader is stopped; so a stopped reader reads on until its line has been
// quiet for kDrainQuietMs since the stop and since the last bytes it took
// (at most kDrainLimitMs), and the last frame, often the one under test, is
// not lost on a loaded machine.
class ReaderPoll
{
public:
    static constexpr int kDrainQuietMs = 100;
    static constexpr int kDrainLimitMs = 3000;

    ReaderPoll() { m_lastData.start(); }
    // Polls p (20 ms while bRun, read before this call); false once a
    // stopped reader is done. *pReady: poll's result.
    bool poll(pollfd *p, int iCount, bool bRun, int *pReady)
    {
        *pReady = 0;
        if (bRun) {
            *pReady = ::poll(p, nfds_t(iCount), 20);
            return true;
        }
        if (!m_stopped.isValid())
            m_stopped.start();
        const qint64 iLeft = kDrainQuietMs - std::min(m_lastData.elapsed(), m_stopped.elapsed());
        if (iLeft <= 0 || m_stopped.elapsed() >= kDrainLimitMs)
            return false;
        *pReady = ::poll(p, nfds_t(iCount), int(iLeft));
        return *pReady == 0 || (p[0].revents & POLLIN);
    }
    // Bytes were taken.
    void took() { m_lastData.restart(); }

private:
    QElapsedTimer m_lastData;
    QElapsedTimer m_stopped;
};

inline int openRaw(const QString &stPath)
{
    const int fd = ::open(QFile::encodeName(stPath).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios tio {};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

inline void writeAll(int fd, const QByteArray &ba)
{
    qint64 iDone = 0;
    while (iDone < ba.size()) {
        const ssize_t r = ::write(fd, ba.constData() + iDone, size_t(ba.size() - iDone));
        if (r > 0)
            iDone += r;
        else
            QThread::msleep(1);
    }
}

// A radio that answers records ending in ";" from a table, in a thread of
// its own. A record that begins with the name of a query of the table
// ("FA00014074000;" for "FA;") becomes that query's answer. A query the table does not know gets "?;"; other records no
// answer. With an upstream terminal it is a proxy: only the records of
// the table are answered here, everything else goes upstream, and
// upstream's bytes come back unchanged; a setting that goes upstream also
// becomes the answer of the query its name begins ("MD3;" for "MD;"), so
// the proxy answers from the last mode and VFO it saw set.
class ScriptedResponder
{
public:
    // cEnd ends a record: ";" for the text command sets, CR for byte
    // frames. With CR, a frame sent without one of its own runs into the
    // next query, so a record that ends in a query of the table is answered
    // as that query.
    explicit ScriptedResponder(QMap<QByteArray, QByteArray> mapAnswers, char cEnd = ';')
        : m_mapAnswers(std::move(mapAnswers)), m_cEnd(cEnd)
    {
    }
    ~ScriptedResponder() { stop(); }

    bool start(const QString &stPath, const QString &stUpstream = QString())
    {
        m_fd = openRaw(stPath);
        if (!stUpstream.isEmpty())
            m_fdUp = openRaw(stUpstream);
        if (m_fd < 0 || (!stUpstream.isEmpty() && m_fdUp < 0))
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
        for (int *p : {&m_fd, &m_fdUp}) {
            if (*p >= 0)
                ::close(*p);
            *p = -1;
        }
    }
    QList<QByteArray> received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listReceived;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listReceived.clear();
    }
    // Waits up to iMs for a record.
    bool waitFor(const QByteArray &baRecord, int iMs = 5000) const
    {
        QElapsedTimer t;
        t.start();
        while (!received().contains(baRecord) && t.elapsed() < iMs)
            QThread::msleep(10);
        return received().contains(baRecord);
    }

private:
    static bool isQuery(const QByteArray &ba)
    {
        for (int i = 0; i + 1 < ba.size(); ++i) {
            if (!(ba.at(i) >= 'A' && ba.at(i) <= 'Z'))
                return false;
        }
        return true;
    }

    void take(const QByteArray &baRecord)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listReceived << baRecord;
        }
        if (m_mapAnswers.contains(baRecord)) {
            if (!m_mapAnswers.value(baRecord).isEmpty())
                writeAll(m_fd, m_mapAnswers.value(baRecord));
            return;
        }
        if (m_cEnd != ';') {
            for (auto it = m_mapAnswers.cbegin(); it != m_mapAnswers.cend(); ++it) {
                if (baRecord.endsWith(it.key())) {
                    writeAll(m_fd, it.value());
                    return;
                }
            }
            return;
        }
        if (m_fdUp < 0 && isQuery(baRecord)) {
            writeAll(m_fd, "?;");
            return;
        }
        // A setting: the query whose name begins it reads it back.
        for (auto it = m_mapAnswers.begin(); it != m_mapAnswers.end(); ++it) {
            if (baRecord.startsWith(it.key().chopped(1)))
                it.value() = baRecord;
        }
        if (m_fdUp >= 0)
            writeAll(m_fdUp, baRecord);
    }

    void run()
    {
        QByteArray baBuffer;
        ReaderPoll reader;
        for (;;) {
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_fdUp, POLLIN, 0}};
            int iReady = 0;
            if (!reader.poll(p, m_fdUp >= 0 ? 2 : 1, m_bRun, &iReady))
                break;
            if (iReady <= 0)
                continue;
            char buf[512];
            if (p[0].revents & POLLIN) {
                const ssize_t r = ::read(m_fd, buf, sizeof(buf));
                if (r > 0) {
                    baBuffer.append(buf, int(r));
                    reader.took();
                }
            }
            if (m_fdUp >= 0 && (p[1].revents & POLLIN)) {
                const ssize_t r = ::read(m_fdUp, buf, sizeof(buf));
                if (r > 0)
                    writeAll(m_fd, QByteArray(buf, int(r)));
            }
            int iEnd;
            while ((iEnd = baBuffer.indexOf(m_cEnd)) >= 0) {
                QByteArray baRecord = baBuffer.left(iEnd + 1);
                baBuffer.remove(0, iEnd + 1);
                // Line ends some programs add before a record are not part of it.
                while (m_cEnd == ';' && !baRecord.isEmpty() && (baRecord.at(0) == '\r' || baRecord.at(0) == '\n'))
                    baRecord.remove(0, 1);
                take(baRecord);
            }
        }
    }

    QMap<QByteArray, QByteArray> m_mapAnswers;
    char m_cEnd;
    int m_fd = -1;
    int m_fdUp = -1;
    std::atomic<bool> m_bRun {false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_listReceived;
};

// A radio of the binary command sets that answers nothing: it records
// every byte the peer writes, in a thread of its own, so that the peer's
// 5-byte frames can be read back in order.
class ByteRecorder
{
public:
    ~ByteRecorder() { stop(); }
    bool start(const QString &stPath)
    {
        m_fd = openRaw(stPath);
        if (m_fd < 0)
            return false;
        m_bRun = true;
        m_thread = std::thread([this] {
            ReaderPoll reader;
            for (;;) {
                pollfd p {m_fd, POLLIN, 0};
                int iReady = 0;
                if (!reader.poll(&p, 1, m_bRun, &iReady))
                    break;
                if (iReady <= 0)
                    continue;
                char buf[512];
                const ssize_t r = ::read(m_fd, buf, sizeof(buf));
                if (r > 0) {
                    reader.took();
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_baReceived.append(buf, int(r));
                }
            }
        });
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
    // The bytes received, cut into frames of iSize from the first byte.
    QList<QByteArray> frames(int iSize = 5) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QList<QByteArray> list;
        for (int i = 0; i + iSize <= m_baReceived.size(); i += iSize)
            list << m_baReceived.mid(i, iSize);
        return list;
    }

private:
    int m_fd = -1;
    std::atomic<bool> m_bRun {false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_baReceived;
};

// rigctl with the arguments; its output, null when it did not end in time.
inline QString rigctl(const QStringList &args, int iTimeoutMs = 30000)
{
    return peer::run("rigctl", args, QString(), iTimeoutMs);
}

// A long-running hamlib program (rigctld, rigctlcom), its output in a file.
class Daemon
{
public:
    Daemon(const QString &stTool, const QStringList &args, const QString &stLog)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(stLog);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(stTool, args);
        m_process.waitForStarted(5000);
    }
    ~Daemon()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

} // namespace hamlib

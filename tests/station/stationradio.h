#pragma once

// The station's radio: a transceiver of the Kenwood-style command set on a
// pseudo-terminal. It answers the driver's polls for frequency, mode and
// VFO from a state the test sets, takes settings into that state, and
// records every command with the time it came, push-to-talk included. It
// answers from a thread of its own, as a radio does whatever the program
// is busy with. It can fall silent: it then reads and records but answers
// nothing, as a radio switched off behind its cable.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class StationRadio
{
public:
    struct Record
    {
        qint64 iMs; // UTC epoch milliseconds when it arrived
        QByteArray baText; // the command with its ";"
    };

    StationRadio()
    {
        m_iMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_iMaster < 0 || grantpt(m_iMaster) != 0 || unlockpt(m_iMaster) != 0)
            return;
        m_stSlave = QString::fromLocal8Bit(ptsname(m_iMaster));
        // Kept open so the terminal outlives the driver's port; raw, so no
        // line discipline turns the replies into something else.
        m_iSlave = ::open(ptsname(m_iMaster), O_RDWR | O_NOCTTY);
        termios tio {};
        if (m_iSlave >= 0 && tcgetattr(m_iSlave, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_iSlave, TCSANOW, &tio);
        }
        m_bRun = true;
        m_thread = std::thread([this] { run(); });
    }
    ~StationRadio()
    {
        m_bRun = false;
        if (m_thread.joinable())
            m_thread.join();
        if (m_iSlave >= 0)
            ::close(m_iSlave);
        if (m_iMaster >= 0)
            ::close(m_iMaster);
    }
    bool isValid() const { return m_iMaster >= 0 && m_iSlave >= 0; }
    const QString &slaveName() const { return m_stSlave; }

    void setFrequency(qint64 iHz) { m_iFqA = iHz; }
    qint64 frequency() const { return m_iFqA; }
    void setSilent(bool b) { m_bSilent = b; }

    QList<Record> records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    int count(const QByteArray &baCommand, qint64 iSinceMs = 0) const
    {
        int n = 0;
        for (const Record &r : records())
            n += r.baText == baCommand && r.iMs >= iSinceMs;
        return n;
    }
    // Times of the push-to-talk commands since a moment: "TX;" on, "RX;" off.
    QList<Record> ptt(qint64 iSinceMs = 0) const
    {
        QList<Record> out;
        for (const Record &r : records()) {
            if (r.iMs >= iSinceMs && (r.baText.startsWith("TX") || r.baText == "RX;"))
                out << r;
        }
        return out;
    }
    // Whether push-to-talk is on after everything received so far.
    bool transmitting() const
    {
        const QList<Record> events = ptt();
        return !events.isEmpty() && events.last().baText.startsWith("TX");
    }
    qint64 lastPollMs() const { return m_iLastPollMs; }

private:
    void run()
    {
        while (m_bRun) {
            pollfd p {m_iMaster, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN))
                readCommands();
        }
    }

    void readCommands()
    {
        char buf[512];
        for (;;) {
            const ssize_t r = ::read(m_iMaster, buf, sizeof(buf));
            if (r <= 0)
                break;
            m_baBuffer.append(buf, int(r));
        }
        int iEnd;
        while ((iEnd = m_baBuffer.indexOf(';')) >= 0) {
            QByteArray baCommand = m_baBuffer.left(iEnd + 1).trimmed();
            m_baBuffer.remove(0, iEnd + 1);
            take(baCommand);
        }
    }

    void take(const QByteArray &baCommand)
    {
        const qint64 iNow = QDateTime::currentMSecsSinceEpoch();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_records.append({iNow, baCommand});
        }
        if (m_bSilent)
            return;
        QByteArray baAnswer;
        if (baCommand == "FA;") {
            baAnswer = "FA" + QByteArray::number(m_iFqA.load()).rightJustified(11, '0') + ';';
            m_iLastPollMs = iNow;
        } else if (baCommand == "FB;") {
            baAnswer = "FB" + QByteArray::number(m_iFqB.load()).rightJustified(11, '0') + ';';
        } else if (baCommand == "MD;") {
            baAnswer = "MD" + QByteArray::number(m_iMode.load()) + ';';
        } else if (baCommand == "FT;") {
            baAnswer = "FT" + QByteArray::number(m_iVfo.load()) + ';';
        } else if (baCommand.startsWith("FA") && baCommand.size() > 3) {
            m_iFqA = baCommand.mid(2, baCommand.size() - 3).toLongLong();
        } else if (baCommand.startsWith("FB") && baCommand.size() > 3) {
            m_iFqB = baCommand.mid(2, baCommand.size() - 3).toLongLong();
        } else if (baCommand.startsWith("MD") && baCommand.size() > 3) {
            m_iMode = baCommand.mid(2, baCommand.size() - 3).toInt();
        } else if (baCommand.startsWith("FT") && baCommand.size() > 3) {
            m_iVfo = baCommand.mid(2, baCommand.size() - 3).toInt();
        }
        if (!baAnswer.isEmpty())
            (void)::write(m_iMaster, baAnswer.constData(), size_t(baAnswer.size()));
    }

    int m_iMaster = -1;
    int m_iSlave = -1;
    QString m_stSlave;
    QByteArray m_baBuffer;
    mutable std::mutex m_mutex;
    QList<Record> m_records;
    std::atomic<bool> m_bSilent {false};
    std::atomic<qint64> m_iFqA {14080000};
    std::atomic<qint64> m_iFqB {14080000};
    std::atomic<int> m_iMode {2}; // USB
    std::atomic<int> m_iVfo {0};
    std::atomic<qint64> m_iLastPollMs {0};
    std::atomic<bool> m_bRun {false};
    std::thread m_thread;
};

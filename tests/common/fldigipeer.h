#pragma once

// fldigi as an independent peer modem for the tests, run by the test under
// tests/common/with-fldigi (a loopback-only network namespace, a private
// Xvfb and a private PulseAudio null sink, which fldigi plays to and
// captures from as its default devices). The peer:
//
// - writes fldigi's settings file before its first start: without one
//   fldigi opens its first-run wizard and never opens XML-RPC;
// - starts fldigi with XML-RPC on a free 127.0.0.1 port and waits for it;
// - calls XML-RPC methods (modem.get_names, modem.set_by_name,
//   modem.set_carrier, main.set_squelch, text.add_tx, main.tx,
//   main.get_trx_state, text.get_rx, ...);
// - plays WAV files into the null sink (paplay) and records it (parec);
// - stops everything it started by its own process handles.
//
// Every failure is reported as a text in error(); the tests fail on it,
// they never skip.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <QVariantList>
#include <QXmlStreamReader>

#include <memory>

namespace fldigipeer {

// Whether the test runs where with-fldigi put it.
inline QString environmentProblem()
{
    if (qEnvironmentVariable("KOVA_FLDIGI_NETNS_READY") != QLatin1String("1"))
        return QStringLiteral("not inside tests/common/with-fldigi's network namespace");
    if (qEnvironmentVariable("KOVA_XVFB_READY") != QLatin1String("1"))
        return QStringLiteral("no private Xvfb display");
    if (qEnvironmentVariable("KOVA_PULSE_READY") != QLatin1String("1"))
        return QStringLiteral("no private PulseAudio daemon");
    for (const char *tool : {"fldigi", "paplay", "parec"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is not installed (bash scripts/install-deps)").arg(QLatin1String(tool));
    return QString();
}

// Waits with the caller's event loop running (a receive window in the same
// thread keeps taking its audio meanwhile).
inline void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

inline int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

inline QString xmlEscape(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

inline QString encodeValue(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Bool:
        return QStringLiteral("<value><boolean>%1</boolean></value>").arg(v.toBool() ? 1 : 0);
    case QMetaType::Int:
        return QStringLiteral("<value><i4>%1</i4></value>").arg(v.toInt());
    case QMetaType::Double:
        return QStringLiteral("<value><double>%1</double></value>").arg(v.toDouble(), 0, 'g', 17);
    default:
        return QStringLiteral("<value><string>%1</string></value>").arg(xmlEscape(v.toString()));
    }
}

// One value, the reader standing on its <value> element; leaves the reader
// on the matching </value>. Arrays become lists, base64 bytes; a value
// without a type element is a string.
inline QVariant readValue(QXmlStreamReader &r)
{
    QString text;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isCharacters()) {
            text += r.text();
        } else if (r.isEndElement()) {
            return text;
        } else if (r.isStartElement()) {
            const QString type = r.name().toString();
            QVariant v;
            if (type == QLatin1String("array")) {
                QVariantList list;
                while (!r.atEnd()) {
                    r.readNext();
                    if (r.isStartElement() && r.name() == QLatin1String("value"))
                        list.append(readValue(r));
                    else if (r.isEndElement() && r.name() == QLatin1String("array"))
                        break;
                }
                v = list;
            } else if (type == QLatin1String("base64")) {
                v = QByteArray::fromBase64(r.readElementText().toLatin1());
            } else if (type == QLatin1String("int") || type == QLatin1String("i4")) {
                v = r.readElementText().toInt();
            } else if (type == QLatin1String("double")) {
                v = r.readElementText().toDouble();
            } else if (type == QLatin1String("boolean")) {
                v = r.readElementText() == QLatin1String("1");
            } else {
                v = r.readElementText(QXmlStreamReader::IncludeChildElements);
            }
            while (!r.atEnd() && !(r.isEndElement() && r.name() == QLatin1String("value")))
                r.readNext();
            return v;
        }
    }
    return QVariant();
}

// The first value of a method response; a fault or a reply that does not
// parse gives an invalid variant and *fault.
inline QVariant decodeResponse(const QByteArray &xml, QString *fault)
{
    QXmlStreamReader r(xml);
    bool inFault = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("fault"))
            inFault = true;
        if (inFault || r.name() != QLatin1String("value"))
            continue;
        const QVariant v = readValue(r);
        if (v.isValid())
            return v;
        break;
    }
    *fault = inFault ? QString::fromUtf8(xml) : QStringLiteral("unreadable reply: ") + QString::fromUtf8(xml.left(200));
    return QVariant();
}

class Peer
{
public:
    Peer() = default;
    ~Peer() { stop(); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    QString error() const { return m_error; }
    int port() const { return m_port; }

    // Starts fldigi with its settings written first; extraConfig holds
    // further lines of fldigi_def.xml. longBuffers: fldigi's sound streams
    // get the longer buffer described below; without it they keep
    // PulseAudio's default.
    bool start(const QString &extraConfig = QString(), bool longBuffers = true)
    {
        m_error = environmentProblem();
        if (!m_error.isEmpty())
            return false;
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        QDir(m_dir.path()).mkpath(QStringLiteral("cfg"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QFile cfg(m_dir.filePath(QStringLiteral("cfg/fldigi_def.xml")));
        if (!cfg.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write fldigi's settings"));
        const QString pulse = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native");
        cfg.write(QStringLiteral("<FLDIGI_DEFS>\n"
                                 "<AUDIOIO>2</AUDIOIO>\n"
                                 "<PULSESERVER>unix:%1</PULSESERVER>\n"
                                 "<CONFIRMEXIT>0</CONFIRMEXIT>\n"
                                 "<SAVECONFIG>0</SAVECONFIG>\n"
                                 "<CHECK_FOR_UPDATES>0</CHECK_FOR_UPDATES>\n"
                                 "<KMLSERVER_ENABLED>0</KMLSERVER_ENABLED>\n"
                                 "<RECEIVERSID>0</RECEIVERSID>\n"
                                 "<TRANSMITRSID>0</TRANSMITRSID>\n"
                                 "<TX_TIMEOUT>30</TX_TIMEOUT>\n"
                                 "%2\n"
                                 "</FLDIGI_DEFS>\n")
                      .arg(pulse, extraConfig)
                      .toUtf8());
        cfg.close();
        m_port = freePort();
        const int arq = freePort();
        const int kiss = freePort();
        const int kissOut = freePort();
        if (!m_port || !arq || !kiss || !kissOut)
            return fail(QStringLiteral("no free 127.0.0.1 port"));
        m_fldigi.reset(new QProcess);
        m_fldigi->setProcessChannelMode(QProcess::MergedChannels);
        // fldigi writes its transmit audio in real time into a short stream
        // buffer; on a loaded machine that underran into stretches of
        // silence (2 to 5 of them, 30 to 270 ms in all, in a 13-s PSK63
        // transmission at a load average of 25 on 13 cores), which cost
        // characters. A longer buffer for fldigi's own streams keeps its
        // signal whole; the program's sound path is not touched. The same
        // buffer on fldigi's capture made its Contestia 32/1000 receiver
        // print a few characters before a clean signal in 4 of 7 runs
        // (none of 6 without), so the multi-tone runs go without it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (longBuffers)
            env.insert(QStringLiteral("PULSE_LATENCY_MSEC"), QStringLiteral("300"));
        m_fldigi->setProcessEnvironment(env);
        m_fldigi->setStandardOutputFile(m_dir.filePath(QStringLiteral("fldigi.log")));
        m_fldigi->start(QStringLiteral("fldigi"),
                        {QStringLiteral("--config-dir"), m_dir.filePath(QStringLiteral("cfg")) + QLatin1Char('/'),
                         QStringLiteral("--home-dir"), m_dir.filePath(QStringLiteral("home")) + QLatin1Char('/'),
                         QStringLiteral("--xmlrpc-server-address"), QStringLiteral("127.0.0.1"),
                         QStringLiteral("--xmlrpc-server-port"), QString::number(m_port),
                         QStringLiteral("--arq-server-port"), QString::number(arq),
                         QStringLiteral("--kiss-server-port-io"), QString::number(kiss),
                         QStringLiteral("--kiss-server-port-o"), QString::number(kissOut),
                         QStringLiteral("--rx-ipc-key"), QString::number(0x4000 + m_port % 4096),
                         QStringLiteral("--tx-ipc-key"), QString::number(0x5000 + m_port % 4096)});
        if (!m_fldigi->waitForStarted(10000))
            return fail(QStringLiteral("fldigi did not start"));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 40000) {
            QString fault;
            if (rawCall(QStringLiteral("fldigi.name_version"), {}, &fault).isValid())
                return true;
            if (m_fldigi->state() != QProcess::Running)
                return fail(QStringLiteral("fldigi ended: ") + log());
            QThread::msleep(250);
        }
        return fail(QStringLiteral("fldigi's XML-RPC did not answer within 40 s: ") + log());
    }

    // The method's result; an invalid variant (and error()) on a fault.
    QVariant call(const QString &method, const QVariantList &params = {})
    {
        QString fault;
        const QVariant v = rawCall(method, params, &fault);
        if (!v.isValid())
            m_error = method + QStringLiteral(": ") + fault;
        return v;
    }

    // Mode by fldigi's name (BPSK31, OLIVIA-8/250, ...), which fldigi must
    // list, carrier in Hz, squelch on or off, cleared texts. fldigi switches
    // its modem in its own thread: the carrier and squelch follow a moment
    // later, and the caller goes on once they have settled.
    bool setup(const QString &mode, int carrier, bool squelch = false)
    {
        const QVariant names = call(QStringLiteral("modem.get_names"));
        if (!names.isValid())
            return false;
        if (!names.toStringList().contains(mode))
            return fail(QStringLiteral("fldigi knows no mode ") + mode);
        if (!call(QStringLiteral("modem.set_by_name"), {mode}).isValid())
            return false;
        pause(500);
        if (!call(QStringLiteral("modem.set_carrier"), {carrier}).isValid()
            || !call(QStringLiteral("main.set_squelch"), {squelch}).isValid())
            return false;
        pause(300);
        return call(QStringLiteral("text.clear_rx")).isValid() && call(QStringLiteral("text.clear_tx")).isValid();
    }

    // Sends the text and waits until fldigi is back to receive.
    bool transmit(const QString &text, int timeoutMs)
    {
        // "^r": back to receive after the text.
        if (!call(QStringLiteral("text.clear_tx")).isValid()
            || !call(QStringLiteral("text.add_tx"), {text + QStringLiteral("^r")}).isValid()
            || !call(QStringLiteral("main.tx")).isValid())
            return false;
        QElapsedTimer t;
        t.start();
        bool sawTx = false;
        while (t.elapsed() < timeoutMs) {
            const QVariant state = call(QStringLiteral("main.get_trx_state"));
            if (!state.isValid())
                return false;
            if (state.toString() == QLatin1String("TX"))
                sawTx = true;
            else if (sawTx && state.toString() == QLatin1String("RX"))
                return true;
            else if (!sawTx && t.elapsed() > 8000)
                return fail(QStringLiteral("fldigi did not transmit"));
            pause(200);
        }
        call(QStringLiteral("main.abort"));
        call(QStringLiteral("main.rx"));
        return fail(QStringLiteral("fldigi did not finish transmitting"));
    }

    // Everything fldigi has decoded since the last call.
    QByteArray received() { return call(QStringLiteral("rx.get_data")).toByteArray(); }

    // The length of fldigi's receive text, and the text from a position on
    // (base64 on the wire, so that the control characters a decoder makes
    // of noise reach us as they are; rx.get_data sends them in a string,
    // which then does not parse as XML).
    int rxLength() { return call(QStringLiteral("text.get_rx_length")).toInt(); }
    QByteArray rxText(int from)
    {
        const int length = rxLength();
        return length > from ? call(QStringLiteral("text.get_rx"), {from, length - from}).toByteArray() : QByteArray();
    }

    // Records the null sink's monitor (16-bit mono at rate) until
    // stopRecording; returns the raw samples.
    bool startRecording(int rate)
    {
        const int before = countSourceOutputs();
        m_recording.reset(new QProcess);
        m_recording->setStandardOutputFile(m_dir.filePath(QStringLiteral("rec.raw")));
        m_recording->start(QStringLiteral("parec"),
                           {QStringLiteral("--device=kova_null.monitor"), QStringLiteral("--rate=%1").arg(rate),
                            QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"), QStringLiteral("--raw")});
        if (!m_recording->waitForStarted(5000))
            return fail(QStringLiteral("parec did not start"));
        // The recording begins when the server has parec's stream, which on a
        // loaded machine came after the caller's short pause and fldigi's
        // first tones: the cut preamble decoded as stray characters before
        // the text. Waits (at most 5 s) until the server lists the stream.
        QElapsedTimer waited;
        waited.start();
        while (before >= 0 && countSourceOutputs() <= before && waited.elapsed() < 5000)
            QThread::msleep(20);
        return true;
    }

    QByteArray stopRecording()
    {
        if (!m_recording)
            return QByteArray();
        m_recording->terminate();
        if (!m_recording->waitForFinished(5000)) {
            m_recording->kill();
            m_recording->waitForFinished(2000);
        }
        m_recording.reset();
        QFile f(m_dir.filePath(QStringLiteral("rec.raw")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Plays a WAV file into the null sink and returns when it has played.
    bool play(const QString &wavPath, int timeoutMs)
    {
        QProcess p;
        p.start(QStringLiteral("paplay"), {QStringLiteral("--device=kova_null"), wavPath});
        if (!p.waitForStarted(5000))
            return fail(QStringLiteral("paplay did not start"));
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(2000);
            return fail(QStringLiteral("paplay did not end"));
        }
        if (p.exitCode() != 0)
            return fail(QStringLiteral("paplay failed: ") + QString::fromLocal8Bit(p.readAllStandardError()));
        return true;
    }

    QString scratch(const QString &name) const { return m_dir.filePath(name); }
    // Keeps fldigi's folder, its log and the recordings after the run.
    void keepScratch() { m_dir.setAutoRemove(false); }

    void stop()
    {
        stopRecording();
        if (m_fldigi && m_fldigi->state() == QProcess::Running) {
            QString fault;
            rawCall(QStringLiteral("fldigi.terminate"), {0}, &fault);
            if (!m_fldigi->waitForFinished(8000)) {
                m_fldigi->terminate();
                if (!m_fldigi->waitForFinished(3000)) {
                    m_fldigi->kill();
                    m_fldigi->waitForFinished(2000);
                }
            }
            waitForServerToDropFldigi();
        }
        m_fldigi.reset();
    }

private:
    // The sound server's recording streams, or -1 when pactl does not answer.
    static int countSourceOutputs()
    {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        if (!pactl.waitForFinished(2000) || pactl.exitCode() != 0)
            return -1;
        return int(pactl.readAllStandardOutput().count('\n'));
    }

    // fldigi's streams end with it, and the sound server then tells every
    // client of this process that the sink and its monitor changed state;
    // Qt's sound engine asks back and reads the answers in its own thread.
    // A test that exits while that thread is at work can abort in the
    // engine's teardown after main (it disconnects without taking its
    // loop's lock), so this waits until the server has dropped fldigi's
    // client, then a moment for those answers.
    static void waitForServerToDropFldigi()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"),
                        {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("clients")});
            if (!pactl.waitForFinished(2000) || pactl.exitCode() != 0)
                break;
            bool listed = false;
            for (const QByteArray &line : pactl.readAllStandardOutput().split('\n'))
                listed = listed || line.endsWith("\tfldigi");
            if (!listed)
                break;
            QThread::msleep(20);
        }
        QThread::msleep(200);
    }

    bool fail(const QString &why)
    {
        m_error = why;
        return false;
    }

    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("fldigi.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(1500)) : QString();
    }

    QVariant rawCall(const QString &method, const QVariantList &params, QString *fault)
    {
        QString body =
            QStringLiteral("<?xml version=\"1.0\"?><methodCall><methodName>%1</methodName><params>").arg(method);
        for (const QVariant &p : params)
            body += QStringLiteral("<param>") + encodeValue(p) + QStringLiteral("</param>");
        body += QStringLiteral("</params></methodCall>");
        const QByteArray payload = body.toUtf8();
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (!s.waitForConnected(2000)) {
            *fault = QStringLiteral("no connection");
            return QVariant();
        }
        s.write("POST /RPC2 HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                + QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
        QByteArray reply;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000) {
            if (s.waitForReadyRead(500))
                reply += s.readAll();
            else if (s.state() != QAbstractSocket::ConnectedState)
                break;
            const int head = reply.indexOf("\r\n\r\n");
            if (head >= 0) {
                const int lenAt = reply.toLower().indexOf("content-length:");
                if (lenAt >= 0 && lenAt < head) {
                    const int eol = reply.indexOf("\r\n", lenAt);
                    const int length = reply.mid(lenAt + 15, eol - lenAt - 15).trimmed().toInt();
                    if (reply.size() >= head + 4 + length)
                        break;
                }
            }
        }
        reply += s.readAll();
        const int head = reply.indexOf("\r\n\r\n");
        if (head < 0) {
            *fault = QStringLiteral("no reply");
            return QVariant();
        }
        return decodeResponse(reply.mid(head + 4), fault);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_fldigi;
    std::unique_ptr<QProcess> m_recording;
    int m_port = 0;
    QString m_error;
};

} // namespace fldigipeer

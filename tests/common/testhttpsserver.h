#pragma once

// A local HTTPS server for tests of the online-service clients.
//
//   kovatest::TestHttpsServer server;
//   QVERIFY2(server.start(), qPrintable(server.errorString()));
//   ServiceNetwork::addTestCaCertificates({server.certificate()});
//   server.addAnswer({200, {{"Content-Type", "text/plain"}}, "OK"});
//   ... client requests server.url("/path?x=1") ...
//   QVERIFY(server.waitForRequests(1));
//   server.requests().at(0).raw   // the request, byte for byte
//
// - Listens on 127.0.0.1, port 0 (a free one); url() gives the address.
// - Its key and certificate are made by start() with `openssl req -x509`
//   (EC P-256, CN and SAN IP:127.0.0.1, valid two days) in a temporary
//   folder that goes with the server. Nothing trusts the certificate until
//   the test hands certificate() to the code under test.
// - Each request (request line, headers and a Content-Length body) is kept
//   as it arrived and answered by the next scripted answer; when the script
//   is used up, the default answer (404, empty) is sent. Every answer closes
//   the connection.
// - An answer may wait iDelayMs before it is sent, or stay silent (the
//   connection is held open and nothing is sent, until the server goes).
// - A body may be made while it is sent, never held whole: iGeneratedBytes
//   filler bytes ('x') written as fast as the peer takes them (the server
//   keeps at most about 1 MiB queued), for answers of hundreds of megabytes;
//   or the body trickled one byte every iTrickleMs after the headers. With
//   bNoLength no Content-Length is sent (the body ends when the connection
//   closes).
//
// Threading: the test's thread; answers are sent from its event loop, so
// the test waits with waitForRequests() or QTRY_ macros, never by sleeping.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QProcess>
#include <QSharedPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace kovatest {

class TestHttpsServer : public QTcpServer
{
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // One scripted answer. Content-Length and "Connection: close" are added.
    struct Answer
    {
        int iStatus = 200;
        HeaderList headers;
        QByteArray body;
        int iDelayMs = 0; // wait this long before answering
        bool bSilent = false; // never answer
        // The Content-Length sent when not the body's own (-1): a larger one
        // makes an answer that is cut off when the connection closes.
        qint64 iDeclaredLength = -1;
        qint64 iGeneratedBytes = 0; // a made-up body of this many bytes, in place of body
        int iTrickleMs = 0; // the body one byte every so many ms
        bool bNoLength = false; // no Content-Length header
    };

    // One request as it arrived.
    struct Request
    {
        QByteArray raw; // every byte, request line to body end
        QByteArray method; // "GET", "POST", ...
        QByteArray target; // the request target: path and query
        HeaderList headers;
        QByteArray body;

        // The target as an address (path and query items).
        QUrl url() const { return QUrl(QString::fromLatin1(target)); }
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            return {};
        }
    };

    // An answer of a server that misbehaves, by name: "huge" (500 MB made
    // while sent), "trickle" (100 bytes, one every 200 ms: never idle for a
    // second, done only after 20 s), "silent" (no headers ever), "page" (an
    // error page of the given status holding the given HTML), anything else
    // the status without a body.
    static Answer misbehaving(const QString &stKind, int iStatus = 503, const QByteArray &page = {})
    {
        Answer answer;
        if (stKind == QLatin1String("huge")) {
            answer.iGeneratedBytes = 500LL * 1000 * 1000;
        } else if (stKind == QLatin1String("trickle")) {
            answer.body = QByteArray(100, ' ');
            answer.iTrickleMs = 200;
        } else if (stKind == QLatin1String("silent")) {
            answer.bSilent = true;
        } else {
            answer.iStatus = iStatus;
            if (stKind == QLatin1String("page")) {
                answer.headers = {{"Content-Type", "text/html"}};
                answer.body = page;
            }
        }
        return answer;
    }

    explicit TestHttpsServer(QObject *parent = nullptr) : QTcpServer(parent) {}
    ~TestHttpsServer() override { close(); }

    // Makes the certificate and listens. False, with errorString(), when
    // openssl or the socket failed.
    bool start()
    {
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary folder"));
        const QString stKey = m_dir.filePath(QStringLiteral("key.pem"));
        const QString stCert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), stKey,
                       QStringLiteral("-out"), stCert});
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
            return fail(QStringLiteral("openssl req failed: ") + QString::fromLocal8Bit(openssl.readAll()));
        QFile certFile(stCert);
        QFile keyFile(stKey);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("openssl left no key or certificate"));
        m_certificate = QSslCertificate(certFile.readAll(), QSsl::Pem);
        m_key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
        if (m_certificate.isNull() || m_key.isNull())
            return fail(QStringLiteral("the key or certificate openssl made does not load"));
        if (!listen(QHostAddress::LocalHost, 0))
            return fail(QStringLiteral("listen failed: ") + QTcpServer::errorString());
        return true;
    }

    QString errorString() const { return m_stError; }

    // The certificate to trust (ServiceNetwork::addTestCaCertificates).
    QSslCertificate certificate() const { return m_certificate; }

    // "https://127.0.0.1:<port>" followed by the path (which may carry a query).
    QUrl url(const QString &stPathAndQuery = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(stPathAndQuery));
    }

    // Appends an answer to the script; answers are used in order.
    void addAnswer(const Answer &answer) { m_script.append(answer); }
    // The answer once the script is used up.
    void setDefaultAnswer(const Answer &answer) { m_default = answer; }

    // The requests so far, in order of arrival.
    const QList<Request> &requests() const { return m_requests; }
    // Connections accepted so far, including those that never sent a request.
    int connectionCount() const { return m_iConnections; }

    // Runs the event loop until at least n requests arrived, or iMs passed.
    bool waitForRequests(int n, int iMs = 10000)
    {
        QDeadlineTimer deadline(iMs);
        while (m_requests.size() < n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_requests.size() >= n;
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *pSocket = new QSslSocket(this);
        if (!pSocket->setSocketDescriptor(handle)) {
            delete pSocket;
            return;
        }
        ++m_iConnections;
        pSocket->setLocalCertificate(m_certificate);
        pSocket->setPrivateKey(m_key);
        pSocket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
        auto pBuffer = QSharedPointer<QByteArray>::create();
        QObject::connect(pSocket, &QSslSocket::readyRead, pSocket, [this, pSocket, pBuffer]() {
            pBuffer->append(pSocket->readAll());
            Request request;
            if (parse(*pBuffer, request)) {
                pBuffer->clear();
                m_requests.append(request);
                answer(pSocket, m_script.isEmpty() ? m_default : m_script.takeFirst());
            }
        });
        QObject::connect(pSocket, &QSslSocket::disconnected, pSocket, &QObject::deleteLater);
        pSocket->startServerEncryption();
    }

private:
    bool fail(const QString &stError)
    {
        m_stError = stError;
        return false;
    }

    // A whole request at the start of buf, split into its parts.
    static bool parse(const QByteArray &buf, Request &request)
    {
        const int iHeadEnd = buf.indexOf("\r\n\r\n");
        if (iHeadEnd < 0)
            return false;
        const QList<QByteArray> lines = buf.left(iHeadEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        int iLength = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const int iColon = lines[i].indexOf(':');
            if (iColon < 0)
                continue;
            const QByteArray name = lines[i].left(iColon).trimmed();
            const QByteArray value = lines[i].mid(iColon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                iLength = value.toInt();
        }
        const int iBodyStart = iHeadEnd + 4;
        if (buf.size() < iBodyStart + iLength)
            return false;
        request.body = buf.mid(iBodyStart, iLength);
        request.raw = buf.left(iBodyStart + iLength);
        return true;
    }

    void answer(QSslSocket *pSocket, const Answer &answer)
    {
        if (answer.bSilent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.iStatus) + " " + reason(answer.iStatus) + "\r\n";
        for (const auto &h : answer.headers)
            out += h.first + ": " + h.second + "\r\n";
        const qint64 iBodySize = answer.iGeneratedBytes > 0 ? answer.iGeneratedBytes : answer.body.size();
        const qint64 iLength = answer.iDeclaredLength >= 0 ? answer.iDeclaredLength : iBodySize;
        if (!answer.bNoLength)
            out += "Content-Length: " + QByteArray::number(iLength) + "\r\n";
        out += "Connection: close\r\n\r\n";
        const bool bStreamed = answer.iGeneratedBytes > 0 || answer.iTrickleMs > 0;
        if (!bStreamed)
            out += answer.body;
        QPointer<QSslSocket> pGuard(pSocket);
        QTimer::singleShot(answer.iDelayMs, pSocket, [pGuard, out, bStreamed, answer]() {
            if (!pGuard)
                return;
            pGuard->write(out);
            if (!bStreamed)
                pGuard->disconnectFromHost();
            else if (answer.iGeneratedBytes > 0)
                generate(pGuard, answer.iGeneratedBytes);
            else
                trickle(pGuard, answer.body, answer.iTrickleMs);
        });
    }

    // Writes n filler bytes, topping the socket's queue up as it drains.
    static void generate(QSslSocket *pSocket, qint64 n)
    {
        auto pnLeft = QSharedPointer<qint64>::create(n);
        auto refill = [pSocket, pnLeft]() {
            static const QByteArray chunk(64 * 1024, 'x');
            while (*pnLeft > 0 && pSocket->bytesToWrite() + pSocket->encryptedBytesToWrite() < 1024 * 1024) {
                const qint64 iNow = qMin<qint64>(*pnLeft, chunk.size());
                pSocket->write(chunk.constData(), iNow);
                *pnLeft -= iNow;
            }
            if (*pnLeft == 0 && pSocket->bytesToWrite() + pSocket->encryptedBytesToWrite() == 0) {
                *pnLeft = -1;
                pSocket->disconnectFromHost();
            }
        };
        QObject::connect(pSocket, &QSslSocket::encryptedBytesWritten, pSocket, refill);
        refill();
    }

    // Sends the body one byte every iMs, then closes.
    static void trickle(QSslSocket *pSocket, const QByteArray &body, int iMs)
    {
        auto *pTimer = new QTimer(pSocket);
        auto pnSent = QSharedPointer<int>::create(0);
        QObject::connect(pTimer, &QTimer::timeout, pSocket, [pSocket, pTimer, pnSent, body]() {
            if (*pnSent >= body.size()) {
                pTimer->stop();
                pSocket->disconnectFromHost();
                return;
            }
            pSocket->write(body.constData() + *pnSent, 1);
            ++*pnSent;
        });
        pTimer->start(iMs);
    }

    static QByteArray reason(int iStatus)
    {
        switch (iStatus) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_stError;
    QList<Answer> m_script;
    Answer m_default {404, {}, {}, 0, false};
    QList<Request> m_requests;
    int m_iConnections = 0;
};

} // namespace kovatest

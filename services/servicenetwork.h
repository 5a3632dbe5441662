#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

// The outcome of one service request.
struct ServiceReply
{
    // True when the transfer completed and the server answered 2xx.
    bool bOk = false;
    // The network error; NoError also for a non-2xx answer (see iStatus).
    QNetworkReply::NetworkError eError = QNetworkReply::NoError;
    // Why it failed, for the operator or the log: names the host at most,
    // never the path or query (which may carry a login).
    QString stError;
    // The HTTP status, 0 when no answer arrived. A redirect (3xx) is
    // reported here and never followed.
    int iStatus = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;
    // True when the answer was cut off for passing the body limit
    // (ServiceNetwork::setMaxBodyBytes); the body is then empty.
    bool bTooLarge = false;

    // The value of the named header (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The one maker of online-service requests. Speaks only HTTPS with the
// peer's certificate checked against the system's trusted roots: a plain
// http:// (or any other) address sends nothing and fails like a network
// error; a redirect is reported, never followed; a transfer with no
// progress for the timeout (60 s) is cut off. No request is ever told to
// ignore certificate errors. Nothing here logs an address or a body.
//
// Threading: the thread that owns the object (it needs an event loop).
class ServiceNetwork : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    static constexpr int kDefaultTimeoutMs = 60000;

    explicit ServiceNetwork(QObject *parent = nullptr);
    ~ServiceNetwork() override;

    // Start a request and return its id (never 0); finished() reports it
    // once, never before the call returns.
    quint64 get(const QUrl &url, const HeaderList &headers = {});
    quint64 post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                 const HeaderList &headers = {});
    // Takes ownership of pParts (deleted with the request).
    quint64 post(const QUrl &url, QHttpMultiPart *pParts, const HeaderList &headers = {});

    // The same, waiting in a local event loop for the outcome.
    ServiceReply getAndWait(const QUrl &url, const HeaderList &headers = {});
    ServiceReply postAndWait(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                             const HeaderList &headers = {});
    ServiceReply postAndWait(const QUrl &url, QHttpMultiPart *pParts, const HeaderList &headers = {});

    // Cancels a request in flight: its reply is released and finished() is
    // never emitted for it. An id that is done or unknown is ignored.
    void abort(quint64 uId);

    // The inactivity timeout of this object's requests (ms).
    int transferTimeout() const { return m_iTimeoutMs; }

    // The largest answer body the requests started from now on may bring
    // (0: no limit, the default). A larger one, announced or arriving, is
    // cut off and fails, so nothing past the limit is held in memory.
    void setMaxBodyBytes(qint64 iBytes) { m_iMaxBodyBytes = iBytes; }
    qint64 maxBodyBytes() const { return m_iMaxBodyBytes; }

    // Test hooks, process-wide, for tests that reach a client's network only
    // through the client. Not a setting: the program never calls them.
    // Trust these certificates in addition to the system's roots.
    static void addTestCaCertificates(const QList<QSslCertificate> &certificates);
    // The timeout of objects made from now on; 0 restores 60 s.
    static void setTestTransferTimeout(int iMs);

signals:
    void finished(quint64 uId, const ServiceReply &reply);
    // Bytes of the answer body received so far, and the announced total
    // (-1 when unknown).
    void downloadProgress(quint64 uId, qint64 iReceived, qint64 iTotal);

private:
    struct SPending;
    quint64 start(const QUrl &url, const HeaderList &headers, const QByteArray &verb, const QByteArray &body,
                  const QByteArray &contentType, QHttpMultiPart *pParts);
    void failLater(quint64 uId, QNetworkReply::NetworkError eError, const QString &stError);
    void onReplyFinished(quint64 uId);
    ServiceReply waitFor(quint64 uId);

    QNetworkAccessManager *m_pManager = nullptr;
    QHash<quint64, SPending *> m_pending;
    quint64 m_uNextId = 1;
    int m_iTimeoutMs = kDefaultTimeoutMs;
    qint64 m_iMaxBodyBytes = 0;
};

Q_DECLARE_METATYPE(ServiceReply)

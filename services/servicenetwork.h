#pragma once

#include "services/servicelimits.h"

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
    // True when it was cut off for a time limit: no progress for the
    // inactivity time-out, or the whole transfer past its deadline.
    bool bTimedOut = false;
    // Bytes of the answer body that had arrived when it ended or was cut off
    // (at most the body limit and one network read more).
    qint64 iReceivedBytes = 0;

    // The value of the named header (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The one maker of online-service requests. Speaks only HTTPS with the
// peer's certificate checked against the system's trusted roots: a plain
// http:// (or any other) address sends nothing and fails like a network
// error; a redirect is reported, never followed. Each request runs within
// the limits set (ServiceLimits, the defaults until a client sets its own):
// a transfer with no progress for the inactivity time-out, one that runs
// past its deadline, and an answer larger than the body limit are cut off
// while they run and fail with a text that says which. No request is ever
// told to ignore certificate errors. Nothing here logs an address or a body.
//
// Threading: the thread that owns the object (it needs an event loop).
class ServiceNetwork : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    static constexpr int kDefaultTimeoutMs = ServiceLimits().iInactivityMs;

    explicit ServiceNetwork(QObject *parent = nullptr);
    // With the limits of one kind of request.
    explicit ServiceNetwork(const ServiceLimits &limits, QObject *parent = nullptr);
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

    // The inactivity timeout of this object's requests (ms), the test
    // hook's where one is set.
    int transferTimeout() const;
    // The limits of the requests started from now on.
    void setLimits(const ServiceLimits &limits) { m_limits = limits; }
    ServiceLimits limits() const { return m_limits; }

    // The largest answer body the requests started from now on may bring
    // (0: no limit, the default). A larger one, announced or arriving, is
    // cut off and fails, so nothing past the limit is held in memory.
    void setMaxBodyBytes(qint64 iBytes) { m_limits.iMaxBodyBytes = iBytes; }
    qint64 maxBodyBytes() const { return m_limits.iMaxBodyBytes; }

    // Test hooks, process-wide, for tests that reach a client's network only
    // through the client. Not a setting: the program never calls them.
    // Trust these certificates in addition to the system's roots.
    static void addTestCaCertificates(const QList<QSslCertificate> &certificates);
    // The inactivity timeout of requests started from now on, in place of
    // every object's own; 0 restores their own.
    static void setTestTransferTimeout(int iMs);
    // The same for the whole-transfer deadline.
    static void setTestTransferDeadline(int iMs);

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
    ServiceLimits m_limits;
};

// What the operator is told of a failed request: why it failed (cut off for
// its size or a time limit, refused, unreachable; the host at most, never the
// query), followed by the service's own text where its answer carries one
// (an error page's text without its markup, at most 300 characters).
QString serviceFailureText(const ServiceReply &reply);
// The text of an answer body as a person reads it: markup and surplus blanks
// removed, cut to iMax characters; empty when it holds no text.
QString serviceAnswerText(const QByteArray &body, int iMax = 300);

Q_DECLARE_METATYPE(ServiceReply)

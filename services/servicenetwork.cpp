/*
 * Runs HTTPS requests through one QNetworkAccessManager and turns each outcome into a
 * ServiceReply. get() and post() end in start(), which records the request in m_pending under its
 * id, arms two timers and connects the reply's signals. A timer or the size check marks the record
 * and aborts the reply; onReplyFinished() then takes the record out, reads the marks and emits
 * finished(). The waiting variants run the same path inside a local event loop. The text helpers
 * turn a reply into a sentence for the operator, and the test hooks keep process-wide values that
 * start() reads for each request.
 */
#include "servicenetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

namespace {

QList<QSslCertificate> &testCaCertificates()
{
    static QList<QSslCertificate> s_certificates;
    return s_certificates;
}

int &testTimeoutMs()
{
    // 0 means that no test value is set; start() and transferTimeout() then use the object's own
    // limit.
    static int s_iMs = 0;
    return s_iMs;
}

int &testDeadlineMs()
{
    static int s_iMs = 0;
    return s_iMs;
}

// A failure text that names the host only: Qt's own error strings carry the
// whole address, query included.
QString networkErrorText(QNetworkReply::NetworkError eError, const QString &stHost)
{
    QString stWhat;
    switch (eError) {
    case QNetworkReply::ConnectionRefusedError:
        stWhat = QStringLiteral("connection refused");
        break;
    case QNetworkReply::RemoteHostClosedError:
        stWhat = QStringLiteral("connection closed by the server");
        break;
    case QNetworkReply::HostNotFoundError:
        stWhat = QStringLiteral("host not found");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        stWhat = QStringLiteral("secure connection failed");
        break;
    default:
        // The remaining errors are named by their enumerator, such as "TimeoutError"; a value
        // outside the enum gives an empty name.
        stWhat = QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(eError));
        break;
    }
    return QStringLiteral("%1 (%2)").arg(stWhat, stHost);
}

} // namespace

QString serviceAnswerText(const QByteArray &body, int iMax)
{
    // Cutting the body first bounds the work of the expressions below, however large the answer
    // is.
    QString st = QString::fromUtf8(body.left(64 * 1024));
    // The back reference \1 ties the end tag to the element that was opened, and the lazy .*?
    // stops at the first such end tag. This has to run before reTag: with the tags gone, script
    // and style text could no longer be told from the page's own.
    static const QRegularExpression reHidden(QStringLiteral("<(script|style|head)[^>]*>.*?</\\1>"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression reTag(QStringLiteral("<[^>]*>"));
    st.remove(reHidden);
    // A blank takes the tag's place so that words stay apart: "one<br>two" becomes "one two".
    // simplified() then folds the surplus blanks.
    st.replace(reTag, QStringLiteral(" "));
    st = st.simplified();
    // The ellipsis counts towards the limit: with iMax 300, a text of 301 characters becomes 299
    // characters and the ellipsis.
    if (st.size() > iMax)
        st = st.left(iMax - 1) + QChar(0x2026);
    return st;
}

QString serviceFailureText(const ServiceReply &reply)
{
    QString stReason = reply.stError;
    if (stReason.isEmpty())
        stReason = QCoreApplication::translate("ServiceNetwork", "no usable answer");
    // A reply cut off for size or time has an empty body, so its reason stands alone.
    const QString stService = serviceAnswerText(reply.body);
    return stService.isEmpty() ? stReason : stReason + QLatin1Char(' ') + stService;
}

QByteArray ServiceReply::header(const QByteArray &name) const
{
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    return {};
}

// The state of one running request. m_pending owns it until abort(), onReplyFinished() or the
// destructor deletes it. Both timers are children of the reply, so they may be touched only while
// pReply is not null.
struct ServiceNetwork::SPending
{
    QPointer<QNetworkReply> pReply;
    QTimer *pTimer = nullptr; // inactivity
    QTimer *pDeadline = nullptr; // the whole transfer
    QString stHost;
    QStringList sslErrors;
    bool bTimedOut = false;
    bool bPastDeadline = false;
    // A copy taken at the start: setLimits() does not change a request that is already running.
    ServiceLimits limits;
    bool bTooLarge = false;
    qint64 iReceived = 0;
};

ServiceNetwork::ServiceNetwork(QObject *parent) : ServiceNetwork(ServiceLimits(), parent) {}

ServiceNetwork::ServiceNetwork(const ServiceLimits &limits, QObject *parent)
    : QObject(parent), m_pManager(new QNetworkAccessManager(this)), m_limits(limits)
{
    qRegisterMetaType<ServiceReply>();
    m_pManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_pManager->setStrictTransportSecurityEnabled(false);
}

ServiceNetwork::~ServiceNetwork()
{
    for (SPending *pPending : qAsConst(m_pending)) {
        if (pPending->pReply) {
            // abort() emits the reply's finished signal at once. Were it still connected,
            // onReplyFinished() would take entries out of m_pending during this loop and delete
            // the record under it.
            pPending->pReply->disconnect(this);
            pPending->pReply->abort();
            pPending->pReply->deleteLater();
        }
        delete pPending;
    }
}

void ServiceNetwork::addTestCaCertificates(const QList<QSslCertificate> &certificates)
{
    testCaCertificates().append(certificates);
}

void ServiceNetwork::setTestTransferTimeout(int iMs)
{
    testTimeoutMs() = iMs > 0 ? iMs : 0;
}

int ServiceNetwork::transferTimeout() const
{
    // This follows the same precedence as start(): a test value above 0 wins over the object's own
    // limit.
    return testTimeoutMs() > 0 ? testTimeoutMs() : m_limits.iInactivityMs;
}

void ServiceNetwork::setTestTransferDeadline(int iMs)
{
    testDeadlineMs() = iMs > 0 ? iMs : 0;
}

quint64 ServiceNetwork::get(const QUrl &url, const HeaderList &headers)
{
    return start(url, headers, QByteArrayLiteral("GET"), {}, {}, nullptr);
}

quint64 ServiceNetwork::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                             const HeaderList &headers)
{
    return start(url, headers, QByteArrayLiteral("POST"), body, contentType, nullptr);
}

quint64 ServiceNetwork::post(const QUrl &url, QHttpMultiPart *pParts, const HeaderList &headers)
{
    return start(url, headers, QByteArrayLiteral("POST"), {}, {}, pParts);
}

ServiceReply ServiceNetwork::getAndWait(const QUrl &url, const HeaderList &headers)
{
    return waitFor(get(url, headers));
}

ServiceReply ServiceNetwork::postAndWait(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                         const HeaderList &headers)
{
    return waitFor(post(url, body, contentType, headers));
}

ServiceReply ServiceNetwork::postAndWait(const QUrl &url, QHttpMultiPart *pParts, const HeaderList &headers)
{
    return waitFor(post(url, pParts, headers));
}

ServiceReply ServiceNetwork::waitFor(quint64 uId)
{
    ServiceReply result;
    bool bDone = false;
    QEventLoop loop;
    // Other requests of this object may finish while the loop runs, so the id is compared. The
    // reply is copied because the reference is valid only during the signal.
    const auto conn = connect(this, &ServiceNetwork::finished, &loop, [&](quint64 uDone, const ServiceReply &reply) {
        if (uDone != uId)
            return;
        result = reply;
        bDone = true;
        loop.quit();
    });
    // User input is held back while waiting, so a click cannot start the same action again from
    // inside this loop; timers and network events still run.
    if (!bDone)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(conn);
    return result;
}

quint64 ServiceNetwork::start(const QUrl &url, const HeaderList &headers, const QByteArray &verb,
                              const QByteArray &body, const QByteArray &contentType, QHttpMultiPart *pParts)
{
    // The id is used up even when the address is refused below, so that the caller can match the
    // failure to its call.
    const quint64 uId = m_uNextId++;
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        delete pParts;
        failLater(uId, QNetworkReply::ProtocolUnknownError,
                  QStringLiteral("only secure (https) service addresses are used"));
        return uId;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // This is a copy of the default configuration, so the test certificates added below apply to
    // this request and leave the process default as it was.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    if (!testCaCertificates().isEmpty())
        ssl.addCaCertificates(testCaCertificates());
    request.setSslConfiguration(ssl);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // These come after the content type, so a Content-Type in the caller's list replaces it.
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);

    QNetworkReply *pReply = nullptr;
    if (pParts) {
        pReply = m_pManager->post(request, pParts);
        // The manager does not take ownership of the parts, and the upload reads from them while
        // it runs. As a child of the reply they live exactly long enough.
        pParts->setParent(pReply);
    } else if (verb == "POST") {
        pReply = m_pManager->post(request, body);
    } else {
        pReply = m_pManager->get(request);
    }

    auto *pPending = new SPending;
    pPending->pReply = pReply;
    pPending->stHost = url.host();
    pPending->limits = m_limits;
    // The test values go into this request's copy only; m_limits keeps the object's own, which
    // apply again once the hook is set back to 0.
    if (testTimeoutMs() > 0)
        pPending->limits.iInactivityMs = testTimeoutMs();
    if (testDeadlineMs() > 0)
        pPending->limits.iDeadlineMs = testDeadlineMs();
    // As a child of the reply the timer dies with it and cannot fire for a deleted request.
    pPending->pTimer = new QTimer(pReply);
    pPending->pTimer->setSingleShot(true);
    pPending->pTimer->setInterval(pPending->limits.iInactivityMs);
    // A body that trickles in keeps the inactivity timer alive for ever:
    // the deadline ends it all the same.
    pPending->pDeadline = new QTimer(pReply);
    pPending->pDeadline->setSingleShot(true);
    pPending->pDeadline->setInterval(pPending->limits.iDeadlineMs);
    m_pending.insert(uId, pPending);

    for (QTimer *pLimit : {pPending->pTimer, pPending->pDeadline}) {
        const bool bDeadline = pLimit == pPending->pDeadline;
        connect(pLimit, &QTimer::timeout, this, [this, uId, bDeadline]() {
            // The record is looked up by id and not captured as a pointer: after abort() or the
            // normal end it is deleted, and the lookup then gives null.
            SPending *p = m_pending.value(uId);
            if (p && p->pReply) {
                // The marks must be set before abort(), which emits finished synchronously:
                // onReplyFinished() reads them there and deletes the record. For the same reason p
                // must not be used after abort().
                p->bTimedOut = true;
                p->bPastDeadline = bDeadline;
                p->pReply->abort();
            }
        });
    }
    // The timeout counts time without progress, so a long upload that keeps
    // moving is not cut off.
    QTimer *pTimer = pPending->pTimer;
    // start() on a running timer begins its interval anew, so each sign of progress pushes the
    // time-out back.
    auto restart = [pTimer]() { pTimer->start(); };
    connect(pReply, &QNetworkReply::uploadProgress, pTimer, restart);
    connect(pReply, &QNetworkReply::downloadProgress, pTimer, restart);
    // The size is checked at every chunk (Qt reports progress at most every
    // 100 ms, in which a fast line brings tens of megabytes), and the reply
    // reads no more from the network than one byte past the limit.
    const qint64 iMax = pPending->limits.iMaxBodyBytes;
    // One byte more than the limit is enough to notice an excess: with a limit of 1000 the buffer
    // holds 1001 bytes, and 1001 > 1000 cuts the answer off. A limit of 0 leaves the buffer
    // unbounded.
    if (iMax > 0)
        pReply->setReadBufferSize(iMax + 1);
    auto checkSize = [this, uId](qint64 iReceived, qint64 iTotal) {
        SPending *p = m_pending.value(uId);
        // Progress queued before a cut-off may still come: nothing counts then.
        if (!p || !p->pReply || p->bTooLarge || p->bTimedOut)
            return false;
        // Two sources report here, the buffered bytes and Qt's progress count. The body is not
        // read before the end, so both count from its start, and the larger one is kept.
        p->iReceived = qMax(p->iReceived, iReceived);
        const qint64 iLimit = p->limits.iMaxBodyBytes;
        // An announced size is enough: with a limit of 1000, a Content-Length of 5000 ends the
        // request before the body has come. An unknown total (-1, or 0 from a missing header)
        // never exceeds the limit.
        if (iLimit > 0 && (p->iReceived > iLimit || iTotal > iLimit)) {
            // Set before abort(), because onReplyFinished() runs inside that call and deletes the
            // record.
            p->bTooLarge = true;
            p->pReply->abort();
            return false;
        }
        return true;
    };
    connect(pReply, &QNetworkReply::readyRead, this, [pReply, pTimer, checkSize]() {
        pTimer->start();
        checkSize(pReply->bytesAvailable(), pReply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(pReply, &QNetworkReply::downloadProgress, this, [this, uId, checkSize](qint64 iReceived, qint64 iTotal) {
        if (checkSize(iReceived, iTotal))
            emit downloadProgress(uId, iReceived, iTotal);
    });
    // The errors are only collected for the message. As ignoreSslErrors() is not called, Qt fails
    // the handshake and the finished signal follows.
    connect(pReply, &QNetworkReply::sslErrors, this, [pPending](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            pPending->sslErrors << error.errorString();
    });
    connect(pReply, &QNetworkReply::finished, this, [this, uId]() { onReplyFinished(uId); });
    // Both clocks start with the request and not with the first byte, so time spent on connecting
    // counts as well.
    pPending->pTimer->start();
    pPending->pDeadline->start();
    return uId;
}

void ServiceNetwork::abort(quint64 uId)
{
    SPending *pPending = m_pending.take(uId);
    if (!pPending)
        return;
    if (pPending->pReply) {
        // The connection is cut before the abort, so the finished signal that abort() emits does
        // not reach onReplyFinished().
        pPending->pReply->disconnect(this);
        pPending->pReply->abort();
        pPending->pReply->deleteLater();
    }
    delete pPending;
}

void ServiceNetwork::failLater(quint64 uId, QNetworkReply::NetworkError eError, const QString &stError)
{
    ServiceReply reply;
    reply.eError = eError;
    reply.stError = stError;
    // The queued call runs from the event loop, after start() has returned the id. waitFor()
    // relies on this: it connects to finished() only once it has the id. The reply is captured by
    // value because the local is gone by then.
    QMetaObject::invokeMethod(
        this, [this, uId, reply]() { emit finished(uId, reply); }, Qt::QueuedConnection);
}

void ServiceNetwork::onReplyFinished(quint64 uId)
{
    // Taking the record out first makes a second call for the same id do nothing, and the id
    // already counts as done when finished() is emitted.
    SPending *pPending = m_pending.take(uId);
    if (!pPending)
        return;
    QNetworkReply *pReply = pPending->pReply;
    ServiceReply reply;
    if (pReply) {
        pPending->pTimer->stop();
        pPending->pDeadline->stop();
        reply.iStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply.headers = pReply->rawHeaderPairs();
        // An answer cut off (for its size or at the timeout) is closed:
        // nothing of it can be read.
        if (!pPending->bTooLarge && !pPending->bTimedOut)
            reply.body = pReply->readAll();
        reply.eError = pReply->error();
        // This runs inside a signal of the reply, so the reply may not be deleted directly.
        pReply->deleteLater();
    } else {
        reply.eError = QNetworkReply::UnknownNetworkError;
    }

    // For a cut-off answer the body was not read, so the count kept by the size check stands in
    // for it.
    reply.iReceivedBytes = qMax(pPending->iReceived, qint64(reply.body.size()));
    // The first cause that applies names the failure. The cut-offs come first because abort()
    // leaves only a general "canceled" error, and the status may already be 200.
    if (pPending->bTooLarge) {
        reply.body.clear();
        reply.bTooLarge = true;
        reply.eError = QNetworkReply::OperationCanceledError;
        reply.stError = QStringLiteral("the answer is larger than %1 bytes and was cut off (%2)")
                            .arg(pPending->limits.iMaxBodyBytes)
                            .arg(pPending->stHost);
    } else if (pPending->bTimedOut) {
        reply.bTimedOut = true;
        reply.eError = QNetworkReply::TimeoutError;
        // Dividing by 1000.0 keeps fractions: 1500 ms reads "1.5 s".
        reply.stError = pPending->bPastDeadline ? QStringLiteral("the transfer did not end within %1 s (%2)")
                                                      .arg(pPending->limits.iDeadlineMs / 1000.0)
                                                      .arg(pPending->stHost)
                                                : QStringLiteral("no answer within %1 s (%2)")
                                                      .arg(pPending->limits.iInactivityMs / 1000.0)
                                                      .arg(pPending->stHost);
    } else if (!pPending->sslErrors.isEmpty()) {
        reply.eError = QNetworkReply::SslHandshakeFailedError;
        reply.stError = QStringLiteral("certificate check failed: %1 (%2)")
                            .arg(pPending->sslErrors.join(QStringLiteral("; ")), pPending->stHost);
    } else if (reply.iStatus >= 300 && reply.iStatus < 400) {
        // Qt reports no error for a redirect that is not followed.
        reply.stError = QStringLiteral("redirected (%1), not followed (%2)").arg(reply.iStatus).arg(pPending->stHost);
    } else if (reply.iStatus >= 400) {
        reply.stError = QStringLiteral("server answered %1 (%2)").arg(reply.iStatus).arg(pPending->stHost);
    } else if (reply.eError != QNetworkReply::NoError) {
        reply.stError = networkErrorText(reply.eError, pPending->stHost);
    }
    // An HTTP error status also sets a content error; the status says it.
    if (reply.iStatus >= 400 && !pPending->bTimedOut && !pPending->bTooLarge)
        reply.eError = QNetworkReply::NoError;
    // The status alone is not enough: a connection lost in the middle of a 200 answer has set
    // stError above and so counts as failed.
    reply.bOk = reply.stError.isEmpty() && reply.iStatus >= 200 && reply.iStatus < 300;
    if (!reply.bOk && reply.stError.isEmpty())
        reply.stError = QStringLiteral("no usable answer (%1)").arg(pPending->stHost);
    delete pPending;
    // This comes last, after the record is freed: a slot may start another request or delete this
    // object, and no member is used afterwards.
    emit finished(uId, reply);
}

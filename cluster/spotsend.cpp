/*
 * Turns a spot into the text that announces it, a telnet command or a web submission address, and
 * sends the latter by HTTP GET. Both texts take the spotter and comment from the spot's last
 * spotter. A submitter holds at most one reply: submit stores it, and onFinished lets go of it,
 * judges its body and signals the outcome.
 */
#include "cluster/spotsend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

// Percent-encoded as a form value: everything but letters, digits and
// "-._~" as "%XX", a blank as "+".
QString formValue(const QString &st)
{
    // A "%" in the text is already "%25" here, so the replacement meets encoded blanks alone:
    // "a%20b" becomes "a%2520b" and stays so.
    return QString::fromLatin1(QUrl::toPercentEncoding(st).replace("%20", "+"));
}

const CDxSpotterData &lastSpotter(const CKovDxData &spot)
{
    // Static, because the function returns a reference: it must stay valid when the spot has no
    // spotter.
    static const CDxSpotterData none;
    return spot.m_listSpotters.isEmpty() ? none : spot.m_listSpotters.last();
}

} // namespace

QString spotFrequencyText(double dKHz)
{
    return QString::number(dKHz, 'g', 6);
}

QString telnetSpotCommand(const CKovDxData &spot, bool bBySpotter)
{
    const CDxSpotterData &s = lastSpotter(spot);
    const QString stFq = spotFrequencyText(spot.m_iFq);
    if (bBySpotter)
        return QStringLiteral("dx by %1 %2 %3 %4").arg(s.m_stCallSpotter, stFq, spot.m_stCall, s.m_stInfo);
    return QStringLiteral("dx %1 %2 %3").arg(spot.m_stCall, stFq, s.m_stInfo);
}

QUrl spotSubmitUrl(const QString &stServerAddress, const CKovDxData &spot)
{
    const CDxSpotterData &s = lastSpotter(spot);
    QUrl url(stServerAddress, QUrl::TolerantMode);
    // Replaces whatever path the server address carries; setQuery below does the same to its
    // query.
    url.setPath(QStringLiteral("/SendSpot.aspx"));
    url.setFragment(QString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("callSign"), formValue(s.m_stCallSpotter));
    query.addQueryItem(QStringLiteral("dxCallSign"), formValue(spot.m_stCall));
    query.addQueryItem(QStringLiteral("frequency"), formValue(spotFrequencyText(spot.m_iFq)));
    query.addQueryItem(QStringLiteral("info"), formValue(s.m_stInfo));
    url.setQuery(query);
    return url;
}

bool isSpotSubmitReplyOk(const QByteArray &reply)
{
    // Traced: {"status": "ok"} is stripped to status:ok and splits into "status" and "ok".
    QString st = QString::fromUtf8(reply);
    for (const QChar ch : {QChar('{'), QChar('}'), QChar('"'), QChar(' ')})
        st.remove(ch);
    const QStringList parts = st.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // A second member would leave a "," in the value.
    return parts.size() >= 2 && parts.at(0) == QLatin1String("status") && parts.at(1) == QLatin1String("ok");
}

CSpotSubmitter::CSpotSubmitter(QObject *parent) : QObject(parent), m_pNet(new QNetworkAccessManager(this)) {}

CSpotSubmitter::~CSpotSubmitter()
{
    if (m_pReply) {
        // Disconnected first, since abort emits finished at once and would run onFinished in a
        // half-destroyed object.
        m_pReply->disconnect(this);
        m_pReply->abort();
        m_pReply->deleteLater();
    }
}

bool CSpotSubmitter::submit(const QUrl &url)
{
    if (m_pReply || !url.isValid())
        return false;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_iTimeoutMs);
    m_pReply = m_pNet->get(request);
    connect(m_pReply, &QNetworkReply::finished, this, &CSpotSubmitter::onFinished);
    return true;
}

void CSpotSubmitter::onFinished()
{
    if (!m_pReply)
        return;
    QNetworkReply *pReply = m_pReply;
    // Cleared before the signal, so that a slot connected to finished can call submit again
    // straight away.
    m_pReply = nullptr;
    const bool bOk = pReply->error() == QNetworkReply::NoError && isSpotSubmitReplyOk(pReply->readAll());
    pReply->close();
    pReply->deleteLater();
    emit finished(bOk);
}

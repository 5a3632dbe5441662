#include "cluster/clusterclient.h"

#include "cluster/spotparse.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

Q_LOGGING_CATEGORY(lcCluster, "kova.cluster")

// What the socket takes from the system ahead of the parser: beyond it the
// node waits (TCP holds its lines back) instead of the memory growing.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// What one turn of the event loop parses (some 350 spot lines); the rest
// waits for the next turn, so a burst never holds the GUI thread long.
constexpr qint64 kReadSliceBytes = 32 * 1024;

// The received text without the blanks a prompt is followed by.
QString promptTail(const QString &stPending)
{
    int n = stPending.size();
    while (n > 0 && stPending.at(n - 1).isSpace())
        --n;
    return stPending.left(n);
}

} // namespace

QStringList CClusterLineBuffer::append(const QByteArray &bytes)
{
    QStringList lines;
    m_pending.append(bytes);
    int iFrom = 0;
    // "\r\n", a bare "\n" and a bare "\r" each end a line: nodes and
    // skimmers use all three.
    for (int i = 0; i < m_pending.size(); ++i) {
        const char ch = m_pending.at(i);
        if (ch != '\r' && ch != '\n')
            continue;
        if (ch == '\n' && m_bAfterCr && i == iFrom) {
            // The second half of a "\r\n" whose "\r" ended the line.
            m_bAfterCr = false;
            iFrom = i + 1;
            continue;
        }
        if (!m_bDiscarding) {
            if (i - iFrom > kMaxLine)
                ++m_iDropped;
            else
                lines << decodeSpotLine(m_pending.mid(iFrom, i - iFrom));
        }
        m_bDiscarding = false;
        m_bAfterCr = ch == '\r';
        iFrom = i + 1;
    }
    if (iFrom < m_pending.size())
        m_bAfterCr = false;
    m_pending.remove(0, iFrom);
    if (m_pending.size() > kMaxLine) {
        if (!m_bDiscarding)
            ++m_iDropped;
        m_bDiscarding = true;
        m_pending.clear();
    }
    return lines;
}

void CClusterLineBuffer::dropPending()
{
    if (!m_bDiscarding)
        m_pending.clear();
}

void CClusterLineBuffer::clear()
{
    m_pending.clear();
    m_bDiscarding = false;
    m_bAfterCr = false;
    m_iDropped = 0;
}

CClusterConnection::CClusterConnection(EKind kind, QObject *parent)
    : QObject(parent), m_kind(kind), m_pSocket(new QTcpSocket(this)), m_stStatus(tr("Not connected"))
{
    m_pSocket->setReadBufferSize(kReadBufferBytes);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CClusterConnection::onReadyRead);
    connect(m_pSocket, &QTcpSocket::connected, this, [this] {
        m_buffer.clear();
        m_bLoginSent = m_bPasswordSent = m_bClusterPrompt = m_bDropLogged = false;
        setStatus(tr("Connected to %1:%2").arg(m_pSocket->peerName()).arg(m_pSocket->peerPort()));
    });
    connect(m_pSocket, &QTcpSocket::disconnected, this, [this] { setStatus(tr("Disconnected")); });
    connect(m_pSocket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { setStatus(tr("%1: %2").arg(name(), m_pSocket->errorString())); });
}

CClusterConnection::~CClusterConnection() = default;

QString CClusterConnection::name() const
{
    return m_kind == Rbn ? QStringLiteral("RBN") : QStringLiteral("Telnet");
}

void CClusterConnection::setLogin(const QString &stUser, const QString &stPassword)
{
    m_stUser = stUser;
    m_stPassword = stPassword;
}

bool CClusterConnection::isOpen() const
{
    return m_pSocket->state() != QAbstractSocket::UnconnectedState;
}

void CClusterConnection::open(const QString &stHost, quint16 iPort, bool bReconnect)
{
    if (bReconnect && isOpen())
        close();
    if (isOpen())
        return;
    if (stHost.isEmpty() || iPort == 0) {
        setStatus(tr("%1: no server set").arg(name()));
        return;
    }
    m_buffer.clear();
    setStatus(tr("Connecting to %1:%2").arg(stHost).arg(iPort));
    m_pSocket->connectToHost(stHost, iPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void CClusterConnection::close()
{
    m_pSocket->abort();
    m_buffer.clear();
    setStatus(tr("Not connected"));
}

bool CClusterConnection::sendLine(const QString &stText)
{
    if (m_pSocket->state() != QAbstractSocket::ConnectedState)
        return false;
    m_pSocket->write(stText.toUtf8() + "\r\n");
    return true;
}

void CClusterConnection::setStatus(const QString &stStatus)
{
    if (stStatus == m_stStatus)
        return;
    m_stStatus = stStatus;
    emit statusChanged(stStatus);
}

void CClusterConnection::onReadyRead()
{
    const QStringList lines = m_buffer.append(m_pSocket->read(kReadSliceBytes));
    // The socket tells of new bytes only: what stays buffered is read at
    // the next turn of the event loop.
    if (m_pSocket->bytesAvailable() > 0 && !m_bReadQueued) {
        m_bReadQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_bReadQueued = false;
            onReadyRead();
        });
    }
    if (m_buffer.droppedLines() > 0 && !m_bDropLogged) {
        m_bDropLogged = true;
        qCWarning(lcCluster).noquote() << name() << "dropped a line longer than" << CClusterLineBuffer::kMaxLine
                                       << "bytes from" << m_pSocket->peerName();
    }
    answerPrompt();
    for (const QString &stLine : lines) {
        if (stLine.contains(QLatin1String("DX de ")))
            emit spotLine(stLine);
    }
}

void CClusterConnection::answerPrompt()
{
    const QString stTail = promptTail(m_buffer.pendingText());
    if (stTail.isEmpty())
        return;
    QString stAnswer;
    bool bAnswer = false;
    if (m_kind == Rbn) {
        if (!m_bLoginSent && stTail.endsWith(QLatin1String("enter your call:"))) {
            m_bLoginSent = true;
            stAnswer = m_stUser;
            bAnswer = true;
        }
    } else if (m_bClusterPrompt) {
        return;
    } else if (!m_bLoginSent && stTail.endsWith(QLatin1String("login:"))) {
        m_bLoginSent = true;
        stAnswer = m_stUser;
        bAnswer = true;
    } else if (!m_bPasswordSent && stTail.endsWith(QLatin1String("password:"))) {
        m_bPasswordSent = true;
        stAnswer = m_stPassword;
        bAnswer = true;
    } else if (stTail.endsWith(QLatin1String("cluster:"), Qt::CaseInsensitive)) {
        m_bClusterPrompt = true;
        stAnswer = QStringLiteral("SH/FDX 100");
        bAnswer = true;
    }
    if (!bAnswer)
        return;
    sendLine(stAnswer);
    // The answered prompt has no line end of its own: left waiting, it
    // would stand in front of the first spot line and shift its columns.
    m_buffer.dropPending();
}

CWebClusterReader::CWebClusterReader(QObject *parent) : QObject(parent), m_pNet(new QNetworkAccessManager(this)) {}

CWebClusterReader::~CWebClusterReader()
{
    if (m_pReply) {
        m_pReply->disconnect(this);
        m_pReply->abort();
    }
    abandon();
}

QUrl CWebClusterReader::pageUrl(const QString &stAddress, const QString &stPage)
{
    QUrl url(stAddress + stPage);
    url.setQuery(QUrlQuery());
    return url;
}

bool CWebClusterReader::fetch(const QUrl &url)
{
    if (m_pReply)
        return false;
    m_bTooLong = false;
    m_pReply = m_pNet->get(QNetworkRequest(url));
    connect(m_pReply, &QNetworkReply::readyRead, this, &CWebClusterReader::onReadyRead);
    connect(m_pReply, &QNetworkReply::finished, this, &CWebClusterReader::onFinished);
    return true;
}

void CWebClusterReader::abandon()
{
    if (!m_pReply)
        return;
    m_pReply->disconnect(this);
    m_pReply->deleteLater();
    m_pReply = nullptr;
}

void CWebClusterReader::onReadyRead()
{
    // The body is read at the end; a page that outgrows the limit is cut
    // off here, so an odd server never fills the memory.
    if (m_pReply && !m_bTooLong && m_pReply->bytesAvailable() > kMaxBody) {
        m_bTooLong = true;
        m_pReply->abort();
    }
}

void CWebClusterReader::onFinished()
{
    QNetworkReply *pReply = m_pReply;
    if (!pReply)
        return;
    m_pReply = nullptr;
    const int iStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = m_bTooLong ? QByteArray() : pReply->readAll();
    if (m_bTooLong)
        m_stStatus = tr("Web cluster: page too long");
    else if (pReply->error() != QNetworkReply::NoError)
        m_stStatus = tr("Web cluster: %1").arg(pReply->errorString());
    else if (iStatus < 200 || iStatus >= 300)
        m_stStatus = tr("Web cluster: HTTP %1").arg(iStatus);
    else if (body.isEmpty())
        m_stStatus = tr("Web cluster: empty page");
    else
        m_stStatus = QString();
    pReply->close();
    pReply->deleteLater();
    if (m_stStatus.isEmpty())
        emit pageRead(QString::fromUtf8(body));
    emit finished();
}

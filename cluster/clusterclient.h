#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

// Cuts a byte stream into whole lines, each ended by "\r\n", "\n" or "\r"
// (a "\r\n" split between two reads is one end). A partial line waits for
// the rest; a line that grows beyond the limit is dropped up to its end.
class CClusterLineBuffer
{
public:
    static constexpr int kMaxLine = 4096;

    // The complete lines the bytes end, without their line ends.
    QStringList append(const QByteArray &bytes);
    // The text received since the last line end (what a prompt stands in).
    QString pendingText() const { return QString::fromUtf8(m_pending); }
    // Lines dropped for their length since the last clear.
    int droppedLines() const { return m_iDropped; }
    // Forgets the text since the last line end (a prompt just answered).
    void dropPending();
    void clear();

private:
    QByteArray m_pending;
    bool m_bDiscarding = false; // inside an overlong line: skip to its end
    bool m_bAfterCr = false; // the last line ended with "\r": a "\n" next belongs to it
    int m_iDropped = 0;
};

// One telnet connection of the cluster panel: a DX cluster or the Reverse
// Beacon Network feed. It answers the login dialogue once per connection
// (the call at "login:", the password at "password:", "SH/FDX 100" at the
// cluster prompt; the RBN's "enter your call:"), and only while the
// prompt is the text last received, so a prompt word inside a spot line is
// never answered. Whole lines holding "DX de " go out as spotLine, at most
// 32 KB of them per turn of the event loop, with at most 256 KB buffered
// ahead (a faster node is held back by TCP). The password is never written
// to the log. GUI thread only.
class CClusterConnection : public QObject
{
    Q_OBJECT
public:
    enum EKind { Telnet, Rbn };

    explicit CClusterConnection(EKind kind, QObject *parent = nullptr);
    ~CClusterConnection() override;

    void setLogin(const QString &stUser, const QString &stPassword);
    // Connects to the endpoint unless open; with bReconnect an open socket
    // is closed first. A failure shows in the status text and is tried
    // again at the next call.
    void open(const QString &stHost, quint16 iPort, bool bReconnect);
    void close();
    bool isOpen() const;
    // Writes the text and "\r\n" while connected; nothing otherwise.
    bool sendLine(const QString &stText);
    // "Connected", "Connecting", "Not connected", or the last error.
    QString statusText() const { return m_stStatus; }
    QTcpSocket *socket() const { return m_pSocket; }

signals:
    void spotLine(const QString &stLine);
    void statusChanged(const QString &stStatus);

private:
    void onReadyRead();
    void answerPrompt();
    void setStatus(const QString &stStatus);
    QString name() const;

    EKind m_kind;
    QTcpSocket *m_pSocket;
    CClusterLineBuffer m_buffer;
    QString m_stUser;
    QString m_stPassword;
    bool m_bLoginSent = false;
    bool m_bPasswordSent = false;
    bool m_bClusterPrompt = false; // the first cluster prompt came: the login is over
    bool m_bDropLogged = false;
    bool m_bReadQueued = false; // a read of the bytes left buffered waits in the event loop
    QString m_stStatus;
};

// Reads the web cluster page: at most one request outstanding; a failed
// reply, an error status, an empty body or a body beyond the limit gives
// nothing. GUI thread only.
class CWebClusterReader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBody = 2 * 1024 * 1024;

    explicit CWebClusterReader(QObject *parent = nullptr);
    ~CWebClusterReader() override;

    // The address followed by the page, its query part dropped.
    static QUrl pageUrl(const QString &stAddress, const QString &stPage);
    // Sends the request unless one is outstanding; false then.
    bool fetch(const QUrl &url);
    bool isBusy() const { return m_pReply != nullptr; }
    // Forgets the outstanding request (it is deleted later, unread).
    void abandon();
    QString statusText() const { return m_stStatus; }

signals:
    void pageRead(const QString &stText);
    // The request is over, with or without a page.
    void finished();

private:
    void onFinished();
    void onReadyRead();

    QNetworkAccessManager *m_pNet;
    QNetworkReply *m_pReply = nullptr;
    bool m_bTooLong = false;
    QString m_stStatus;
};

/*
 * Gives a QML engine a network manager whose replies have already failed when they are handed out.
 * The factory creates the manager, the manager's createRequest builds the reply, and the reply
 * sets its error at once but signals it from the event loop.
 */
#include "contest/refusingnetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

// Module code is given no network: every request it makes fails at once,
// before any connection is opened.
class CRefusedReply : public QNetworkReply
{
public:
    CRefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *pParent)
        : QNetworkReply(pParent)
    {
        setOperation(op);
        setRequest(request);
        setUrl(request.url());
        setError(ContentAccessDenied, QStringLiteral("Contest modules have no network access"));
        open(QIODevice::ReadOnly);
        setFinished(true);
        // Nobody can connect to the reply while its constructor runs, so signals emitted directly
        // would be lost and the requester would wait forever. With the reply as context, the
        // queued call is dropped if the reply is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit errorOccurred(ContentAccessDenied);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class CRefusingManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *) override
    {
        // The manager is the parent, so a reply nobody deletes goes with it.
        return new CRefusedReply(op, request, this);
    }
};

} // namespace

QNetworkAccessManager *CRefusingNetworkFactory::create(QObject *pParent)
{
    return new CRefusingManager(pParent);
}

CRefusingNetworkFactory *CRefusingNetworkFactory::instance()
{
    static CRefusingNetworkFactory factory;
    return &factory;
}

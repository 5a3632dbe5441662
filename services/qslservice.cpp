/*
 * Turns a finished transfer into checked text, and lets a caller wait for one request as if the
 * call were synchronous. Both report failure through their return value.
 */
#include "services/qslservice.h"

#include "services/servicenetwork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTextCodec>

namespace qslservice {

bool replyText(const ServiceReply &reply, QString &stText, QString &stError, qint64 iMaxBytes)
{
    stText.clear();
    stError.clear();
    if (reply.body.size() > iMaxBytes) {
        stError = QCoreApplication::translate("qslservice", "the answer is larger than %1 MiB")
                      .arg(iMaxBytes / (1024 * 1024));
        return false;
    }
    // The state counts invalid bytes and a character cut off at the end; without it the codec
    // would replace them unnoticed.
    QTextCodec::ConverterState state;
    stText = QTextCodec::codecForName("UTF-8")->toUnicode(reply.body.constData(), reply.body.size(), &state);
    // Checked after decoding, so that stText holds the body of a failed transfer too.
    if (!reply.bOk) {
        stError = serviceFailureText(reply);
        return false;
    }
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        stError = QCoreApplication::translate("qslservice", "the answer is not UTF-8 text");
        return false;
    }
    return true;
}

bool waitForReply(ServiceNetwork &network, quint64 uId, QObject *pOwner, ServiceReply &reply)
{
    QPointer<QObject> pGuard(pOwner);
    bool bDone = false;
    QEventLoop loop;
    QObject::connect(&network, &ServiceNetwork::finished, &loop, [&](quint64 uDone, const ServiceReply &done) {
        // The network object may report other requests; only the awaited one ends the loop.
        if (uDone != uId)
            return;
        reply = done;
        bDone = true;
        loop.quit();
    });
    QObject::connect(pOwner, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop also ends when the owner is destroyed, so its end alone does not prove an answer.
    return pGuard && bDone;
}

} // namespace qslservice

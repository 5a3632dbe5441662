#pragma once

#include <QString>

class QObject;
class ServiceNetwork;
struct ServiceReply;

// What the three QSL service clients (eQSL, LoTW, ClubLog) share: the
// checks of an answer's text and the wait for it.
namespace qslservice {

// The largest answer a client reads: a longer one is refused as a whole.
constexpr int kMaxReplyBytes = 4 * 1024 * 1024;

// The answer's body as text. False, with the reason in stError, when the
// transfer failed (serviceFailureText: the network layer's reason, which names
// the host only, and the service's own text where it sent one), the
// body is larger than iMaxBytes (kMaxReplyBytes unless the caller takes
// more) or is not UTF-8; stText is then the body as far as it could be read
// (empty when it was too large).
bool replyText(const ServiceReply &reply, QString &stText, QString &stError, qint64 iMaxBytes = kMaxReplyBytes);

// Waits in a local event loop (the windows keep working) for the outcome of
// request uId of the network object. False when pOwner, which owns the
// network object, was deleted meanwhile: its caller then returns at once,
// touching nothing of it.
bool waitForReply(ServiceNetwork &network, quint64 uId, QObject *pOwner, ServiceReply &reply);

} // namespace qslservice

/*
 * Keeps a chain of command targets: code 0 stores the neighbour's address, carried as a number,
 * code 1 hands it back, and forwarding calls that neighbour's virtual onCommand, so the neighbour
 * must outlive the link.
 */
#include "modehost/kovcmdtarget.h"

CKovCmdTarget::CKovCmdTarget(QObject *pParent) : QObject(pParent), m_pNextTarget(nullptr) {}

CKovCmdTarget::~CKovCmdTarget() = default;

qint64 CKovCmdTarget::onCommand(quint64 uCommand, quint64 uP1, quint64, quint64)
{
    switch (uCommand) {
    case 0:
        m_pNextTarget = reinterpret_cast<CKovCmdTarget *>(static_cast<quintptr>(uP1));
        return 1;
    case 1:
        return static_cast<qint64>(reinterpret_cast<quintptr>(m_pNextTarget));
    default:
        return 0;
    }
}

qint64 CKovCmdTarget::forwardCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3)
{
    if (!m_pNextTarget)
        return 0;
    return m_pNextTarget->onCommand(uCommand, uP1, uP2, uP3);
}

#pragma once

// The connections a mode plug-in makes to its receive window by signature
// text, in its Init export, beyond those the window makes itself through
// CKovMode's signals (the window is passed to Init as a plain QObject, so
// the plug-in cannot name its class). The weak-signal modes hand the log
// bar's QSO fields to the window this way. The receive window, and every
// host that stands in for it, must declare the slot of each row; a mode
// object that uses a row must declare its signal. Header only.

#include "platform/metacontract.h"

#include <QObject>
#include <QStringList>

struct SRxViewConnection
{
    const char *pszSignal; // declared by the mode object
    const char *pszSlot; // declared by the receive window
};

// QSO data for the log bar (DataType 1-3 received report, 4 sent report,
// 5 call, 6 locator, 7 clear the QSO, 8 save it; Info is not used).
inline constexpr SRxViewConnection kRxViewLogDataConnection = {"SignalOnLogQSOData(qint32,QString,QString)",
                                                               "slotJTSetLogData(qint32,QString,QString)"};

inline constexpr SRxViewConnection kRxViewConnections[] = {
    kRxViewLogDataConnection,
};

// The slots of the rows that a host class lacks; empty when it serves them all.
inline QStringList rxViewMissingSlots(const QMetaObject &host)
{
    QStringList l;
    for (const SRxViewConnection &row : kRxViewConnections) {
        if (!metaDeclares(host, row.pszSlot, MetaEnd::Slot))
            l << QString::fromLatin1(row.pszSlot);
    }
    return l;
}

// The signals of the rows that a mode class lacks.
inline QStringList rxViewMissingSignals(const QMetaObject &mode)
{
    QStringList l;
    for (const SRxViewConnection &row : kRxViewConnections) {
        if (!metaDeclares(mode, row.pszSignal, MetaEnd::Signal))
            l << QString::fromLatin1(row.pszSignal);
    }
    return l;
}

// Whether the host's class declares the row's slot: a plug-in connects only
// to a host that has it, so that hosts that are no receive window (a
// settings dialog, a test) take the mode without warnings.
inline bool rxViewHostServes(const SRxViewConnection &row, const QObject *pHost)
{
    return pHost && metaDeclares(*pHost->metaObject(), row.pszSlot, MetaEnd::Slot);
}

// Connects the mode object's signal to the host's slot (automatic type).
// An invalid handle comes back when one side lacks its end (Qt then warns).
inline QMetaObject::Connection rxViewConnect(const SRxViewConnection &row, QObject *pMode, QObject *pHost)
{
    return QObject::connect(pMode, metaSignalText(row.pszSignal).constData(), pHost,
                            metaSlotText(row.pszSlot).constData(), Qt::AutoConnection);
}

// What a plug-in's Init and Delete do with a row: connect it when the host
// serves it (a warning naming the mode when that fails), and undo it.
inline void rxViewConnectIfServed(const SRxViewConnection &row, QObject *pMode, QObject *pHost, const char *pszMode)
{
    if (rxViewHostServes(row, pHost) && !rxViewConnect(row, pMode, pHost))
        qWarning("%s: the connection %s to the receive window failed", pszMode, row.pszSignal);
}

inline void rxViewDisconnectFromParent(const SRxViewConnection &row, QObject *pMode)
{
    if (QObject *pHost = pMode->parent(); rxViewHostServes(row, pHost))
        QObject::disconnect(pMode, metaSignalText(row.pszSignal).constData(), pHost,
                            metaSlotText(row.pszSlot).constData());
}

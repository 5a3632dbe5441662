/*
 * Passes events between windows by turning slot calls into signals, mostly with the same
 * arguments. With direct connections a slot returns only after the receivers have run, in the
 * order they connected. Nothing is stored, so a receiver connected later misses what went before.
 * Saving, deleting and the call check result can emit more than one signal, and there the order
 * matters.
 */
#include "app/hub/managerslotsignal.h"

#include <QPointer>

// Not set by the constructor: a hub built directly becomes the shared one only when its builder
// stores it here.
CManagerSlotSignal *m_pManagerSS = nullptr;

namespace {
// Turns null by itself when the parent object is destroyed, so instance() cannot pass on a
// dangling pointer.
QPointer<QObject> g_pDefaultParent;
} // namespace

CManagerSlotSignal::CManagerSlotSignal(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("CManagerSlotSignal"));
}

CManagerSlotSignal::~CManagerSlotSignal()
{
    // Another hub going away leaves the shared pointer alone. Once the shared hub is gone, the
    // next instance() call builds one with none of the old connections.
    if (m_pManagerSS == this)
        m_pManagerSS = nullptr;
}

CManagerSlotSignal *CManagerSlotSignal::instance()
{
    if (!m_pManagerSS)
        m_pManagerSS = new CManagerSlotSignal(g_pDefaultParent.data());
    return m_pManagerSS;
}

void CManagerSlotSignal::setDefaultParent(QObject *pParent)
{
    g_pDefaultParent = pParent;
}

void CManagerSlotSignal::slotTestConnectionFinished(QObject *sender, QString _lastError)
{
    emit siganlTestConnectionCallBook(sender, _lastError);
}

void CManagerSlotSignal::slotSaveQSO(QObject *sender, QList<QsoData> qsoData)
{
    // Runs by reference over this slot's own copy of the list: what a signalSaveQSO receiver
    // changes in a QSO also reaches signalContestSaveQSO, while the caller's list stays as it was.
    // Two QSOs give three signals.
    for (QsoData &q : qsoData)
        emit signalSaveQSO(sender, q);
    emit signalContestSaveQSO(sender, qsoData);
}

void CManagerSlotSignal::slotSSDeleteQSO(QObject *sender, QsoData qsoData, int recId)
{
    // Hands the record out by reference, so a change made by a receiver is also in the copy below
    // that goes out with signalSSDeleteQSO.
    emit signalContestDeleteQSO(sender, qsoData, recId);
    const QsoData copy(qsoData);
    emit signalSSDeleteQSO(sender, copy, recId);
}

// Carries only the record id; a receiver that needs the record must fetch it.
void CManagerSlotSignal::slotChangeQSO(QObject *sender, uint recID)
{
    emit signalChangeQSO(sender, recID);
}
void CManagerSlotSignal::slotSSCheckCall(QObject *sender, QsoData qsoData)
{
    emit signalSSCheckCall(sender, qsoData);
}
void CManagerSlotSignal::slotLogBarCallChanged(QObject *sender, QString call)
{
    emit signalLogBarCallChanged(sender, call);
}
void CManagerSlotSignal::slotContestCallChanged(QObject *sender, QList<QsoData> qsoList)
{
    emit signalContestCallChanged(sender, qsoList);
}
void CManagerSlotSignal::slotLogBarLocatorChanged(QObject *sender, QString call, QString locator)
{
    emit signalLogBarLocatorChanged(sender, call, locator);
}
void CManagerSlotSignal::slotLogBarExchChanged(QObject *sender, QString _exchange, QString _exchRecv)
{
    emit signalLogBarExchChanged(sender, _exchange, _exchRecv);
}
void CManagerSlotSignal::slotSetContestMode(QObject *sender, bool _bActivate)
{
    emit signalSetContestMode(sender, _bActivate);
}
void CManagerSlotSignal::slotSSActiveContestMode(QObject *sender, bool _bModeContest)
{
    emit signalSSActiveContestMode(sender, _bModeContest);
}

void CManagerSlotSignal::slotSSCheckCallResult(QObject *sender, QsoData qsoData, int result, QString _newExchRecv)
{
    emit signalSSCheckCallResult(sender, qsoData, result);
    // The result has gone out by now. An empty new exchange sends nothing more, so it is not
    // announced as a blank one.
    if (!_newExchRecv.isEmpty())
        emit signalLogBarExchChanged(sender, QString(), _newExchRecv);
}

void CManagerSlotSignal::slotAudioRxFqChangedSS(QObject *sender, double rxFq)
{
    emit signalAudioRxFqChangedSS(sender, rxFq);
}
void CManagerSlotSignal::slotKiwiDeviceState(QObject *sender, int _state)
{
    emit signalKiwiDeviceStateChanged(sender, _state);
}
// No sender here or in the mode relay below, so receivers cannot tell their own events apart.
void CManagerSlotSignal::slotSSCatBarFqChanged(uint _fq)
{
    emit signalSSCatBarFqChanged(_fq);
}
void CManagerSlotSignal::slotSSCatBarModeChanged(QString mode, QString subModeName)
{
    emit signalSSCatBarModeChanged(mode, subModeName);
}
void CManagerSlotSignal::slotSSCatSubModeChanged(QObject *sender, CatSubModes _subMode)
{
    emit signalSSCatSubModeChanged(sender, _subMode);
}
void CManagerSlotSignal::slotSSCatBarbandChanged(QObject *sender, uint _fq)
{
    emit signalSSCatBarbandChanged(sender, _fq);
}
void CManagerSlotSignal::slotSSBindCatChanged(QObject *sender, QString catName)
{
    emit signalSSBindCatChanged(sender, catName);
}
void CManagerSlotSignal::slotSSSendState(QObject *sender, bool bStatte)
{
    emit signalSSSendState(sender, bStatte);
}
void CManagerSlotSignal::slotSSUpdateBandList(QObject *sender)
{
    emit signalSSUpdateBandList(sender);
}
void CManagerSlotSignal::slotSSRxFqFixed(QObject *sender, bool state)
{
    emit signalSSRxFqFixed(sender, state);
}
void CManagerSlotSignal::slotSSTxFqFixed(QObject *sender, bool state)
{
    emit signalSSTxFqFixed(sender, state);
}
void CManagerSlotSignal::slotSSSetFocusTxView(QObject *sender)
{
    emit signalSSSetFocusTxView(sender);
}
void CManagerSlotSignal::slotSSStopFocusTxView(QObject *sender)
{
    emit signalSSStopFocusTxView(sender);
}
void CManagerSlotSignal::slotSSClearFocusTxView(QObject *sender)
{
    emit signalSSClearFocusTxView(sender);
}
void CManagerSlotSignal::slotSSOnAFC(QObject *sender, bool state)
{
    emit signalSSOnAFC(sender, state);
}
void CManagerSlotSignal::slotSSChangeReversePaddle(QObject *sender)
{
    emit signalSSChangeReversePaddle(sender);
}
void CManagerSlotSignal::slotSSNewDxData(QObject *sender, CKovDxData _dxData)
{
    emit signalSSNewDxData(sender, _dxData);
}
// One signal for the whole list, not repeated per entry through signalSSNewDxData, so a receiver
// that wants single and listed data connects to both.
void CManagerSlotSignal::slotSSNewListDxData(QObject *sender, QList<CKovDxData> lst)
{
    emit signalSSNewListDxData(sender, lst);
}
void CManagerSlotSignal::slotSSSendSpot(QObject *sender, CKovDxData dxData)
{
    emit signalSSSendSpot(sender, dxData);
}
void CManagerSlotSignal::slotSSSendSpotDlg(QObject *sender, CKovDxData dxData)
{
    emit signalSSSendSpotDlg(sender, dxData);
}

#pragma once

#include "catdrivers/framework/catinterface.h"
#include "cluster/kovdxdata.h"
#include "logbook/qsodata.h"

#include <QList>
#include <QObject>
#include <QString>

// The process-wide relay between windows that must not know each other:
// a sender calls (or connects its signal to) a relay slot, the slot
// re-emits the matching hub signal, receivers connect to the hub's signals.
// The first argument of most signals is the sender, so receivers can ignore
// their own events.
//
// Threading: the hub and everything connected to it live in the GUI thread;
// connections are automatic, so a relay runs synchronously in the caller.
class CManagerSlotSignal : public QObject
{
    Q_OBJECT
public:
    explicit CManagerSlotSignal(QObject *parent = nullptr);
    ~CManagerSlotSignal() override;

    // m_pManagerSS; when null, first creates a hub whose parent is the
    // main-window object registered with setDefaultParent (null while the
    // main window is still being built) and stores it there.
    static CManagerSlotSignal *instance();
    // The parent that instance() gives a hub it creates itself.
    static void setDefaultParent(QObject *pParent);

signals:
    void siganlTestConnectionCallBook(QObject *sender, QString _lastError);
    void signalContestSaveQSO(QObject *sender, QList<QsoData> qsoData);
    void signalSaveQSO(QObject *sender, QsoData &qsoData);
    void signalSSDeleteQSO(QObject *sender, QsoData qsoData, int recId);
    void signalContestDeleteQSO(QObject *sender, QsoData &qsoData, int recId);
    void signalChangeQSO(QObject *sender, uint recID);
    void signalSSCheckCall(QObject *sender, QsoData qsoData);
    void signalLogBarCallChanged(QObject *sender, QString call);
    void signalContestCallChanged(QObject *sender, QList<QsoData> qsoList);
    void signalLogBarLocatorChanged(QObject *sender, QString call, QString locator);
    void signalLogBarExchChanged(QObject *sender, QString _exchange, QString _exchRecv);
    void signalSetContestMode(QObject *sender, bool _bActivate);
    void signalSSActiveContestMode(QObject *sender, bool _bModeContest);
    void signalSSCheckCallResult(QObject *sender, QsoData qsoData, int result);
    void signalAudioRxFqChangedSS(QObject *sender, double rxFq);
    void signalKiwiDeviceStateChanged(QObject *sender, int _state);
    void signalSSCatBarFqChanged(uint _fq);
    void signalSSCatBarModeChanged(QString mode, QString subModeName);
    void signalSSCatSubModeChanged(QObject *sender, CatSubModes _subMode);
    void signalSSCatBarbandChanged(QObject *sender, uint _fq);
    void signalSSBindCatChanged(QObject *sender, QString catName);
    void signalSSSendState(QObject *sender, bool bStatte);
    void signalSSUpdateBandList(QObject *sender);
    void signalSSRxFqFixed(QObject *sender, bool state);
    void signalSSTxFqFixed(QObject *sender, bool state);
    void signalSSSetFocusTxView(QObject *sender);
    void signalSSStopFocusTxView(QObject *sender);
    void signalSSClearFocusTxView(QObject *sender);
    void signalSSOnAFC(QObject *sender, bool state);
    void signalSSChangeReversePaddle(QObject *sender);
    void signalSSNewDxData(QObject *sender, CKovDxData _dxData);
    void signalSSNewListDxData(QObject *sender, QList<CKovDxData> lst);
    void signalSSSendSpot(QObject *sender, CKovDxData dxData);
    void signalSSSendSpotDlg(QObject *sender, CKovDxData dxData);

public slots:
    void slotTestConnectionFinished(QObject *sender, QString _lastError);
    // signalSaveQSO once per QSO in list order, then signalContestSaveQSO
    // once with the whole list (also for an empty list).
    void slotSaveQSO(QObject *sender, QList<QsoData> qsoData);
    // signalContestDeleteQSO first, so the contest engine hears of a
    // deletion before the statistic window and the band map.
    void slotSSDeleteQSO(QObject *sender, QsoData qsoData, int recId);
    void slotChangeQSO(QObject *sender, uint recID);
    void slotSSCheckCall(QObject *sender, QsoData qsoData);
    void slotLogBarCallChanged(QObject *sender, QString call);
    void slotContestCallChanged(QObject *sender, QList<QsoData> qsoList);
    void slotLogBarLocatorChanged(QObject *sender, QString call, QString locator);
    void slotLogBarExchChanged(QObject *sender, QString _exchange, QString _exchRecv);
    void slotSetContestMode(QObject *sender, bool _bActivate);
    void slotSSActiveContestMode(QObject *sender, bool _bModeContest);
    // signalSSCheckCallResult; then, for a non-empty new received exchange,
    // signalLogBarExchChanged with an empty sent exchange.
    void slotSSCheckCallResult(QObject *sender, QsoData qsoData, int result, QString _newExchRecv);
    void slotAudioRxFqChangedSS(QObject *sender, double rxFq);
    void slotKiwiDeviceState(QObject *sender, int _state);
    void slotSSCatBarFqChanged(uint _fq);
    void slotSSCatBarModeChanged(QString mode, QString subModeName);
    void slotSSCatSubModeChanged(QObject *sender, CatSubModes _subMode);
    void slotSSCatBarbandChanged(QObject *sender, uint _fq);
    void slotSSBindCatChanged(QObject *sender, QString catName);
    void slotSSSendState(QObject *sender, bool bStatte);
    void slotSSUpdateBandList(QObject *sender);
    void slotSSRxFqFixed(QObject *sender, bool state);
    void slotSSTxFqFixed(QObject *sender, bool state);
    void slotSSSetFocusTxView(QObject *sender);
    void slotSSStopFocusTxView(QObject *sender);
    void slotSSClearFocusTxView(QObject *sender);
    void slotSSOnAFC(QObject *sender, bool state);
    void slotSSChangeReversePaddle(QObject *sender);
    void slotSSNewDxData(QObject *sender, CKovDxData _dxData);
    void slotSSNewListDxData(QObject *sender, QList<CKovDxData> lst);
    void slotSSSendSpot(QObject *sender, CKovDxData dxData);
    void slotSSSendSpotDlg(QObject *sender, CKovDxData dxData);
};

// The process-wide hub: set by the main window while it builds itself,
// cleared when its teardown deletes the hub.
extern CManagerSlotSignal *m_pManagerSS;

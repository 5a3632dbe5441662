/*
 * Keeps the states of the listed spots in step with the logbook, driven by the hub's save and
 * delete signals. A save defers one recheck to the event loop, while a delete updates the worked
 * index and rechecks at once. Both end in recheckStates, which announces the result by signal.
 */
#include "cluster/qmlbandmap.h"

#include "app/hub/managerslotsignal.h"
#include "cluster/dxclustermodel.h"
#include "cluster/workedindex.h"
#include "config/settings.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

void beginBandMapGroup(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("DxClusterBandMap"));
}

} // namespace

CQmlBandMap::CQmlBandMap(QWidget *parentBar) : QMainWindow(parentBar), m_parentBar(parentBar)
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, &CQmlBandMap::slotSaveQSO);
    connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this,
            [this](QObject *sender, const QsoData &qso, int) { slotDeleteQSO(sender, qso); });
    Settings settings;
    beginBandMapGroup(settings);
    // Geometry and state are stored as hex text. A missing key decodes to an empty array, and the
    // window then keeps its default layout.
    const QByteArray geometry = QByteArray::fromHex(settings.value(QStringLiteral("geometry")).toByteArray());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = QByteArray::fromHex(settings.value(QStringLiteral("state")).toByteArray());
    if (!state.isEmpty())
        restoreState(state);
    setFocusPolicy(Qt::StrongFocus);
}

CQmlBandMap::~CQmlBandMap()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    beginBandMapGroup(settings);
    settings.setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
    settings.setValue(QStringLiteral("state"), QString::fromLatin1(saveState().toHex()));
}

void CQmlBandMap::slotSaveQSO(QObject *, QsoData &)
{
    // The main window counts the QSO once the logbook has taken it; the
    // states follow when this round of the hub's notices is over, once for
    // all the QSOs of the round (a list from another program holds 100).
    if (m_bRecheckPending)
        return;
    m_bRecheckPending = true;
    // The timer fires once control is back in the event loop. With this as context, a window
    // destroyed earlier cancels the call.
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so a save arriving during the recheck schedules another.
        m_bRecheckPending = false;
        recheckStates(true);
    });
}

void CQmlBandMap::slotDeleteQSO(QObject *, const QsoData &qsoData)
{
    // Goes first, so the recheck runs after the QSO has left the index.
    CWorkedIndex::instance().removeQso(qsoData);
    recheckStates(false);
}

void CQmlBandMap::recheckStates(bool bAfterSave)
{
    if (!m_tableModel)
        return;
    CKovDxData::checkQsoStates(m_tableModel->spots());
    emit signalStatesChanged(bAfterSave);
}

void CQmlBandMap::keyPressEvent(QKeyEvent *pEvent)
{
    // Accepting the event without calling the base class keeps the key from travelling on to the
    // parent widget.
    pEvent->accept();
}

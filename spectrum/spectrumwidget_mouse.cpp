// Tuning with the mouse: clicks and drags in the waterfall set the mode's
// frequencies, a drag in the scale strip scrolls the view, pins and markers
// react to hovering and clicks, the wheel steps the VFO, and the context
// menu offers new receive windows, the zoom and the lock.

#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevices.h"
#include "spectrum/magnifierwidget.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

// The factors of the zoom menu.
constexpr double kZoomFactors[] = {0.5, 1, 2, 4};
// The data of the sound device entry.
constexpr int kSoundDeviceAction = 999999;

// Rounds to the nearest whole hertz, halves away from zero, so 1500.5 becomes 1501. The log bar
// signal takes an unsigned number, hence the cast; callers have to pass a frequency that is not
// negative.
uint roundedHz(double dHz)
{
    return uint(std::lround(dHz));
}

} // namespace

// Turns a widget pixel into an audio frequency: clamp to the widget, flip if mirrored, add the
// scroll offset, then scale. With offset 100 and zoom 2, pixel 300 gives (300 + 100) / 2 = 200
// spectrum steps of m_dSampleRate / kSamples hertz each. The result is not rounded to a step,
// unlike the one that goes through dividedPoint().
double SpectrumWidget::frequencyAt(int iX) const
{
    double x = qBound(0, iX, width());
    if (isMirrored())
        x = width() - x;
    return (x + m_dOffset) * (m_dSampleRate / SpectrumLine::kSamples) / m_dZoom;
}

// Gives the pointer in spectrum steps instead of pixels. QPoint division rounds to whole numbers:
// x 301 with offset 100 and zoom 2 gives 401 / 2, rounded to 201. The y value is divided by the
// zoom as well, so anything compared with it has to be divided too.
QPoint SpectrumWidget::dividedPoint(const QPoint &pt) const
{
    int x = qBound(0, pt.x(), width());
    if (isMirrored())
        x = width() - x;
    const QPoint p(int(std::lround(x + m_dOffset)), pt.y());
    return p / m_dZoom;
}

// Picks the number to show or pass on, not the one to set. A mode that cannot be tuned or is
// locked stays where it is, so its present receive frequency is reported instead of the pointer's.
// Without a mode the pointer's frequency is returned.
double SpectrumWidget::reportedFrequency(CKovMode *pMode, double dF) const
{
    if (pMode && (!pMode->isRxTunable() || pMode->isRxLocked()))
        return pMode->rxFrequency();
    return dF;
}

// Finds the receiver nearest to the pointer, in one of two ways. A positive tolerance is a hit
// test in pixels near the top of the widget and also finds locked receivers. A tolerance of 0
// accepts a receiver at nearly any distance, ignores y and skips the locked ones, because its
// caller wants something to tune.
CSpectrumClient *SpectrumWidget::viewAtFrequency(const QPoint &ptDivided, int iTolerance) const
{
    // The y value was divided by the zoom in dividedPoint(), so the limit of 43 pixels is divided
    // likewise.
    if (iTolerance > 0 && ptDivided.y() > 43 / m_dZoom)
        return nullptr;
    const double dPointer = ptDivided.x() * m_dSampleRate / SpectrumLine::kSamples;
    // Converts the tolerance from pixels to hertz: 16 pixels at zoom 2 are 8 spectrum steps. The
    // 1e10 stands for no limit.
    double dBest = iTolerance > 0 ? iTolerance * (m_dSampleRate / SpectrumLine::kSamples) / m_dZoom : 1e10;
    CSpectrumClient *pFound = nullptr;
    for (CSpectrumClient *pClient : m_lstPinViews) {
        CKovMode *pMode = pClient->spectrumClientMode();
        if (iTolerance <= 0 && pMode && pMode->isRxLocked())
            continue;
        // A view without a mode counts as standing at 0 Hz. As the comparison below is strict, the
        // earlier view in the list wins a tie.
        const double d = std::fabs((pMode ? pMode->rxFrequency() : 0.0) - dPointer);
        if (d < dBest) {
            dBest = d;
            pFound = pClient;
        }
    }
    return pFound;
}

// Returns the index of the first marker whose label holds the point, or -1. The label rectangle
// alone does not decide: the marker's frequency must also lie in the span now shown, above the
// base frequency or, when mirrored, below it.
int SpectrumWidget::markerAt(const QPoint &pt) const
{
    const double s = (width() + m_dOffset) * (m_dSampleRate / SpectrumLine::kSamples) / m_dZoom;
    // Rounds the base frequency down to a full 100 Hz, so 14074056 counts as 14074000. A marker
    // exactly on that value is not hit, since both comparisons with it are strict.
    const qint64 d = (qint64(m_uBaseFq) / 100) * 100;
    for (int i = 0; i < m_Bookmarks.size(); ++i) {
        const Bookmark &b = m_Bookmarks.at(i);
        const qint64 m = std::llround(b.m_dFq);
        const bool bVisible = isMirrored() ? (m < d && d - m <= s) : (d < m && m - d <= s);
        if (bVisible && b.m_rectLabel.contains(pt))
            return i;
    }
    return -1;
}

// Tunes the view in m_pTuneView to a marker. The index must be valid, as it is when it comes from
// markerAt(), and the view must have been chosen at the mouse press; without one, at most the
// cluster data is sent.
void SpectrumWidget::clickMarker(int iMarker)
{
    Bookmark &marker = m_Bookmarks[iMarker];
    const double dPitch = cwPitch();
    double dAudio;
    // With a CW pitch set, the audio frequency is the size of the pitch, whatever the marker's
    // distance from the base. Otherwise it is that distance: marker 14075500 over base 14074000
    // gives 1500 Hz.
    if (dPitch != 0) {
        emit signalDxClusterDataSW(marker.m_dxData);
        dAudio = std::fabs(dPitch);
    } else {
        dAudio = std::fabs(marker.m_dFq - double(m_uBaseFq));
    }
    if (!m_pTuneView)
        return;
    // A Kiwi view is tuned through the signal alone; neither the mode nor the log bar is touched
    // here.
    if (m_bKiwi) {
        emit signalAudioFqChangedToSS(dynamic_cast<QObject *>(m_pTuneView), dAudio);
        return;
    }
    if (CKovMode *pMode = m_pTuneView->spectrumClientMode()) {
        pMode->setRxFrequency(dAudio, false);
        pMode->setTxFrequency(dAudio, false);
    }
    emit signalSetAudioFqToLogBar(roundedHz(dAudio));
}

// Spreads one frequency over receive and transmit according to the keys held. Press and drag
// differ on purpose of the branches below: Ctrl+Shift at the press forces both, Alt alone at the
// press changes nothing, but either combination during a drag or at the release sets both without
// force.
void SpectrumWidget::tuneMode(CKovMode *pMode, double dF, Qt::KeyboardModifiers mods, bool bPress)
{
    // Drops flags such as the keypad one, which would otherwise make the exact comparisons below
    // fail.
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (bPress) {
        // At the press the keys are tested one by one and force the change.
        if (mods & Qt::ControlModifier)
            pMode->setTxFrequency(dF, true);
        if (mods & Qt::ShiftModifier)
            pMode->setRxFrequency(dF, true);
        if (mods == Qt::NoModifier) {
            pMode->setRxFrequency(dF, false);
            pMode->setTxFrequency(dF, false);
        }
        return;
    }
    if (mods == Qt::ControlModifier) {
        pMode->setTxFrequency(dF, false);
    } else if (mods == Qt::ShiftModifier) {
        pMode->setRxFrequency(dF, false);
    } else {
        pMode->setRxFrequency(dF, false);
        pMode->setTxFrequency(dF, false);
    }
}

// Starts one of several gestures, tested in this order: marker, pin, waterfall, scale strip. The
// flags and m_pTuneView set here steer mouseMoveEvent() and mouseReleaseEvent(), so a drag keeps
// its receiver even when it crosses another pin. A right press just records its position, which
// slotCreateNewRX() uses later.
void SpectrumWidget::mousePressEvent(QMouseEvent *pEvent)
{
    m_iMouseState = 0;
    m_ptLastPress = pEvent->pos();
    if (pEvent->button() == Qt::LeftButton) {
        // A press on a marker tunes nothing yet. It stores the view to tune, and the release calls
        // clickMarker() with it.
        if (markerAt(pEvent->pos()) >= 0) {
            m_bTuning = m_bScaleDrag = false;
            m_pTuneView = tuningClient();
            return;
        }
        // Kept for onMagnifier(), which places the magnifier at the menu position.
        if (pEvent->modifiers() & Qt::ControlModifier)
            m_ptMenuPos = pEvent->pos();
        // m_pHoverView comes from the last mouse move. A press on a pin brings up its receiver
        // without moving it to the pointer.
        if (m_pHoverView) {
            emit signalRxVisibilityChanged(m_pHoverView->spectrumClientMode());
            return;
        }
        if (pEvent->pos().y() >= kScaleHeight) {
            m_bTuning = true;
            m_bScaleDrag = false;
            m_pTuneView = tuningClient();
            const double f = frequencyAt(pEvent->pos().x());
            CKovMode *pMode = m_pTuneView ? m_pTuneView->spectrumClientMode() : nullptr;
            if (pMode) {
                emit signalRxVisibilityChanged(pMode);
                const double dReported = reportedFrequency(pMode, f);
                if (m_bKiwi) {
                    emit signalAudioFqChangedToSS(dynamic_cast<QObject *>(m_pTuneView), dReported);
                    // For a Kiwi the modifier keys play no part: receive and transmit are both
                    // set, without force.
                    pMode->setRxFrequency(f, false);
                    pMode->setTxFrequency(f, false);
                } else {
                    tuneMode(pMode, f, pEvent->modifiers(), true);
                    emit signalSetAudioFqToLogBar(roundedHz(dReported));
                }
            }
        } else {
            m_bScaleDrag = true;
            // The drag start is kept in zoom-divided units, the same ones mouseMoveEvent() uses
            // for its difference.
            m_ptDragStart = pEvent->pos() / m_dZoom;
        }
    } else if (pEvent->button() != Qt::RightButton) {
        m_iMouseState = 2;
    }
}

// Updates the hovered pin and the cursor first, then serves a tuning drag and a scale drag. The
// frequency is taken from dividedPoint(), so a drag moves in whole spectrum steps, while press and
// release use the finer frequencyAt().
void SpectrumWidget::mouseMoveEvent(QMouseEvent *pEvent)
{
    const QPoint ptDivided = dividedPoint(pEvent->pos());
    const double f = ptDivided.x() * m_dSampleRate / SpectrumLine::kSamples;
    m_pHoverView = viewAtFrequency(ptDivided, 16);
    if (m_pHoverView)
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(pEvent->pos().y() < kScaleHeight ? Qt::ClosedHandCursor : Qt::ArrowCursor);
    if (m_bTuning) {
        CKovMode *pMode = m_pTuneView ? m_pTuneView->spectrumClientMode() : nullptr;
        if (pMode) {
            const double dReported = reportedFrequency(pMode, f);
            if (m_bKiwi) {
                pMode->setRxFrequency(f, false);
                pMode->setTxFrequency(f, false);
                emit signalAudioFqChangedToSS(dynamic_cast<QObject *>(m_pTuneView), dReported);
            } else {
                tuneMode(pMode, f, pEvent->modifiers(), false);
                emit signalSetAudioFqToLogBar(roundedHz(dReported));
            }
        }
        if (m_pMagnifier && m_pMagnifier->isVisible())
            emit signalMagnify(pEvent->pos(), f);
        // Without a drag, the magnifier follows the pointer just in mouse state 0; a middle press
        // or a double click suspends that until the next left or right press.
        repaint();
    } else if (m_pMagnifier && m_pMagnifier->isVisible() && m_iMouseState == 0) {
        emit signalMagnify(pEvent->pos(), f);
    }
    if (m_bScaleDrag) {
        const QPoint ptNow = pEvent->pos() / m_dZoom;
        // At zoom 2 a move from pixel 100 to 110 is 50 to 55 in divided units, so the offset falls
        // by 5 * 2 = 10 pixels. Both ends are rounded the same way and the new point becomes the
        // next start, so rounding errors do not add up over a long drag.
        m_dOffset -= (ptNow.x() - m_ptDragStart.x()) * m_dZoom;
        m_ptDragStart = ptNow;
        // Keeps the offset at 0 or above in the normal view and at 0 or below in the mirrored one.
        // The far end is not limited here.
        if (isMirrored() ? m_dOffset > 0 : m_dOffset < 0)
            m_dOffset = 0;
        repaint();
    }
    QMainWindow::mouseMoveEvent(pEvent);
}

// Ends the gesture begun at the press. The marker test looks at the point where the button is let
// go, so a drag that ends on a label tunes to that marker. m_pTuneView must be cleared after
// clickMarker(), which still needs it.
void SpectrumWidget::mouseReleaseEvent(QMouseEvent *pEvent)
{
    const int iMarker = markerAt(pEvent->pos());
    if (iMarker >= 0) {
        m_bTuning = m_bScaleDrag = false;
        clickMarker(iMarker);
        m_pTuneView = nullptr;
        return;
    }
    if (pEvent->button() == Qt::LeftButton && m_bTuning) {
        const double f = frequencyAt(pEvent->pos().x());
        CKovMode *pMode = m_pTuneView ? m_pTuneView->spectrumClientMode() : nullptr;
        if (pMode) {
            const double dReported = reportedFrequency(pMode, f);
            if (m_bKiwi) {
                emit signalAudioFqChangedToSS(dynamic_cast<QObject *>(m_pTuneView), dReported);
            } else {
                tuneMode(pMode, f, pEvent->modifiers(), false);
                emit signalSetAudioFqToLogBar(roundedHz(dReported));
            }
            // Sends the distance in pixels below the scale strip; hookUpSoundDevices() connects
            // this signal to the device's history playback. It is sent when a mode was there to
            // tune.
            emit signalPlayHistory(pEvent->pos().y() - kScaleHeight);
        }
        m_bTuning = false;
        m_pTuneView = nullptr;
    } else if (pEvent->button() == Qt::LeftButton && m_bScaleDrag) {
        m_bScaleDrag = false;
    }
    if (CSpectrumHost *pHost = CSpectrumHost::instance())
        pHost->focusLogBar();
}

// Qt delivers this in place of the second press, so no new tuning starts. A pin with a mode opens
// its settings and comes before a marker under the same point.
void SpectrumWidget::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    const int iMarker = markerAt(pEvent->pos());
    if (m_pHoverView && m_pHoverView->spectrumClientMode())
        m_pHoverView->spectrumClientMode()->showSettingsDialog();
    else if (iMarker >= 0)
        emit signalDxDataSelectedSW(m_Bookmarks.at(iMarker).m_dxData);
    m_iMouseState = 1;
    if (CSpectrumHost *pHost = CSpectrumHost::instance())
        pHost->focusLogBar();
}

void SpectrumWidget::wheelEvent(QWheelEvent *pEvent)
{
    // m_iCurVfo counts from 1 and the slot from 0, so VFO 1 is passed as 0. The bar is updated
    // before the signal goes out.
    if (m_pTitleBar)
        m_pTitleBar->slotVFOchanged(m_iCurVfo - 1);
    // The event lives only until this handler returns, so receivers have to use it directly and
    // must not keep the pointer.
    emit signalWheelEvent(pEvent);
}

// Looks at the pins before the markers; an empty string means there is nothing to show. A pin
// answers with its receive frequency to two decimals, a marker with its own tooltip or, if that is
// empty, its text.
QString SpectrumWidget::tooltipAt(const QPoint &pt)
{
    for (CSpectrumClient *pClient : qAsConst(m_lstPinViews)) {
        CKovMode *pMode = pClient->spectrumClientMode();
        const double a = pMode ? pMode->rxFrequency() : 0.0;
        // The reverse of the scaling in frequencyAt(), from hertz to a pixel. The pin's area
        // reaches 8 pixels to each side of it.
        const double c = a * SpectrumLine::kSamples / m_dSampleRate * m_dZoom - m_dOffset;
        const QRectF pin(QPointF(c - 8, kScaleHeight), QPointF(c + 8, kPinBottom));
        if (!pin.contains(pt))
            continue;
        QString stText = QStringLiteral("%1").arg(a, 0, 'f', 2);
        if (m_pHoverView)
            stText = m_pHoverView->spectrumClientModeName() + QStringLiteral(" - ") + stText;
        return stText;
    }
    const int iMarker = markerAt(pt);
    if (iMarker < 0)
        return QString();
    const Bookmark &marker = m_Bookmarks.at(iMarker);
    return marker.m_stToolTip.isEmpty() ? marker.text() : marker.m_stToolTip;
}

// Handles tooltip requests here because the text depends on the point inside the widget. With no
// text, an old tooltip is hidden and the event ignored, yet true is returned, as the request has
// been dealt with.
bool SpectrumWidget::event(QEvent *pEvent)
{
    if (pEvent->type() != QEvent::ToolTip)
        return QMainWindow::event(pEvent);
    auto *pHelp = static_cast<QHelpEvent *>(pEvent);
    const QString stText = tooltipAt(pHelp->pos());
    if (stText.isEmpty()) {
        QToolTip::hideText();
        pEvent->ignore();
    } else {
        QToolTip::showText(pHelp->globalPos(), stText);
    }
    return true;
}

// Fills a fresh menu from the current state, so the check marks are right each time it opens. A
// Kiwi spectrum gets no entry for new receive windows.
void SpectrumWidget::buildContextMenu(QMenu *pMenu)
{
    if (!m_bKiwi) {
        QMenu *pNew = pMenu->addMenu(tr("New Rx view"));
        auto *pGroup = new QActionGroup(pNew);
        for (const QString &stMode : modeRegistry().keys()) {
            QAction *pAction = pNew->addAction(stMode);
            pAction->setData(stMode);
            pGroup->addAction(pAction);
        }
        connect(pGroup, &QActionGroup::triggered, this, &SpectrumWidget::slotCreateNewRX);
    }
    QMenu *pZoom = pMenu->addMenu(tr("Zoom"));
    auto *pZoomGroup = new QActionGroup(pZoom);
    pZoomGroup->setExclusive(true);
    for (double dFactor : kZoomFactors) {
        QAction *pAction = pZoom->addAction(tr("x%1").arg(dFactor));
        pAction->setData(dFactor);
        pAction->setCheckable(true);
        // Compares doubles exactly, so the product has to be formed as in restoreSettings(). With
        // a zoom scale of 1, the entry x2 is checked when m_dZoom is 2 * 0.25 = 0.5.
        pAction->setChecked(m_dZoom == dFactor * 0.25 * m_dZoomScale);
        pZoomGroup->addAction(pAction);
    }
    connect(pZoomGroup, &QActionGroup::triggered, this, &SpectrumWidget::slotChangeZoom);
    QAction *pLock = pMenu->addAction(tr("Lock"));
    pLock->setCheckable(true);
    pLock->setChecked(m_bLock);
    connect(pLock, &QAction::triggered, this, &SpectrumWidget::onLock);
    QAction *pMagnifier = pMenu->addAction(tr("Magnifier"));
    pMagnifier->setCheckable(true);
    pMagnifier->setChecked(m_bMagnifier);
    connect(pMagnifier, &QAction::triggered, this, &SpectrumWidget::onMagnifier);
    pMenu->addSeparator();
    auto *pDeviceGroup = new QActionGroup(pMenu);
    QAction *pDevice = pMenu->addAction(QIcon(QStringLiteral(":/res/32x32/gears.png")), tr("Sound device settings"));
    pDevice->setData(kSoundDeviceAction);
    pDeviceGroup->addAction(pDevice);
    connect(pDeviceGroup, &QActionGroup::triggered, this, &SpectrumWidget::contextMenu);
}

void SpectrumWidget::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (!g_pSoundDevices)
        return;
    QMenu menu(this);
    buildContextMenu(&menu);
    // Must be stored before exec(), which runs the chosen entry's slot before it returns;
    // onMagnifier() reads this position.
    m_ptMenuPos = pEvent->pos();
    menu.exec(pEvent->globalPos());
}

void SpectrumWidget::contextMenu(QAction *pAction)
{
    if (pAction && pAction->data().toInt() == kSoundDeviceAction)
        selectSoundDevice();
}

// Opens a receive window for the chosen mode and tunes it to the last mouse press, normally the
// right click that opened the menu. The first child named rxView that has a mode gets the
// frequency, with force. The log bar receives the frequency even if no window was made.
void SpectrumWidget::slotCreateNewRX(QAction *pAction)
{
    const double f = frequencyAt(m_ptLastPress.x());
    CSpectrumHost *pHost = CSpectrumHost::instance();
    QDockWidget *pDock = pHost ? pHost->createRxView(pAction->text(), this) : nullptr;
    if (pDock) {
        for (QWidget *pWidget : pDock->findChildren<QWidget *>(QStringLiteral("rxView"))) {
            auto *pClient = dynamic_cast<CSpectrumClient *>(pWidget);
            if (CKovMode *pMode = pClient ? pClient->spectrumClientMode() : nullptr) {
                pMode->setRxFrequency(f, true);
                pMode->setTxFrequency(f, true);
                break;
            }
        }
    }
    emit signalSetAudioFqToLogBar(roundedHz(f));
}

void SpectrumWidget::onLock(bool bState)
{
    m_bLock = bState;
}

// Creates the magnifier on first use and connects it before signalMagnify goes out, so it already
// has its frequency when it becomes visible. Mirroring is passed on at each call, as it may have
// changed since the window was made.
void SpectrumWidget::onMagnifier(bool bState)
{
    if (!m_pMagnifier) {
        m_pMagnifier = new MagnifierWidget(this, m_dSampleRate, m_dZoom);
        m_pMagnifier->hide();
        connect(this, &SpectrumWidget::signalMagnify, m_pMagnifier, &MagnifierWidget::slotFqChanged);
        connect(m_pMagnifier, &MagnifierWidget::signalClosed, this, &SpectrumWidget::magnifierClosed);
        connect(m_pMagnifier, &MagnifierWidget::signalFqChanged, this, &SpectrumWidget::slotFqChanged);
    }
    m_pMagnifier->setMirrored(isMirrored());
    if (bState) {
        const QPoint ptDivided = dividedPoint(m_ptMenuPos);
        emit signalMagnify(m_ptMenuPos, ptDivided.x() * m_dSampleRate / SpectrumLine::kSamples);
    }
    m_pMagnifier->setVisible(bState);
    m_bMagnifier = bState;
}

void SpectrumWidget::magnifierClosed()
{
    // The window closes itself and goes with its parent; the next request
    // makes a new one.
    if (m_pMagnifier)
        m_pMagnifier->deleteLater();
    m_pMagnifier = nullptr;
    m_bMagnifier = false;
}

void SpectrumWidget::slotLock(int iValue)
{
    // Just the value 2 turns the lock on; 0 and 1 both turn it off.
    m_bLock = iValue == 2;
}

// Takes a frequency picked in the magnifier. It ends a running tuning drag, then tunes the nearest
// receiver that is not locked.
void SpectrumWidget::slotFqChanged(double dFq)
{
    m_bTuning = false;
    // The step number is rounded just for the search; the mode gets the exact dFq below. The y
    // value of 0 is unused with tolerance 0.
    const QPoint ptDivided(int(std::lround(dFq * SpectrumLine::kSamples / m_dSampleRate)), 0);
    m_pTuneView = viewAtFrequency(ptDivided, 0);
    if (!m_pTuneView)
        return;
    CKovMode *pMode = m_pTuneView->spectrumClientMode();
    if (!pMode)
        return;
    const double dReported = reportedFrequency(pMode, dFq);
    if (m_bKiwi) {
        emit signalAudioFqChangedToSS(dynamic_cast<QObject *>(m_pTuneView), dReported);
    } else {
        pMode->setRxFrequency(dFq, true);
        pMode->setTxFrequency(dFq, true);
    }
}

// Passes a receive frequency on together with the transmit frequency that belongs to it. A locked
// transmitter keeps its own: receive 1500 with transmit locked at 1200 sends 1500 and 1200,
// unlocked it sends 1500 twice. A sender that is no spectrum client, or has no mode, is ignored.
void SpectrumWidget::slotAudioFqChangedToSS(QObject *sender, double fqRx)
{
    auto *pClient = dynamic_cast<CSpectrumClient *>(sender);
    CKovMode *pMode = pClient ? pClient->spectrumClientMode() : nullptr;
    if (!pMode)
        return;
    const double dTx = pMode->isTxLocked() ? pMode->txFrequency() : fqRx;
    emit signalFqChanged(pMode, fqRx, dTx);
    emit signalSetAudioFqToLogBar(roundedHz(fqRx));
}

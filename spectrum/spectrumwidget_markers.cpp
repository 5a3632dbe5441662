// The overlays of the spectrum: spot tags at the bottom edge coloured by
// QSO state, the receive windows' pins on the scale, the bookmarks set from
// the menu, loaded and saved as text files.

#include "app/hub/mainservices.h"
#include "app/widgets/selectnamedlg.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "modehost/kovmode.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrummarkers.h"
#include "spectrum/spectrumwidget.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

// Keeps one list, m_Bookmarks, for both cluster spots and the user's bookmarks, and paints it
// together with the receive and transmit pins. updateDxSpots refills the list for the visible
// range and mergeDxSpots adds the QSO states. Painting is also part of the control flow:
// drawBookmarkTags sorts the list and stores the label rectangles that toggleBookmark later tests,
// while drawRxTxPins picks the m_pTuningView that decides how tags are placed. Both take their
// geometry from a markerView snapshot. The tag brushes and the last announced client are shared by
// all spectra in the program.
Q_DECLARE_LOGGING_CATEGORY(lcSpectrum)

namespace {

// The QSO states that have a brush of their own; any other state takes the
// last one's (not determined).
constexpr int kBrushStates[] = {0, 1, 101, 4, 2, -1};
// Taken from the array, so the brush array and both loops follow when a state is added.
constexpr int kBrushCount = int(sizeof(kBrushStates) / sizeof(kBrushStates[0]));

// The tag brushes every spectrum shares, rebuilt from the global colours.
struct TagBrushes
{
    QBrush states[kBrushCount];
    QBrush moving {QColor(255, 255, 255, 128)};
    QColor cluster;
};

TagBrushes &tagBrushes()
{
    // Built on the first call. Until rebuildTagBrushes has run, the state brushes are default ones
    // that paint nothing.
    static TagBrushes s_brushes;
    return s_brushes;
}

void rebuildTagBrushes()
{
    TagBrushes &b = tagBrushes();
    for (int i = 0; i < kBrushCount; ++i) {
        // Without global settings the built-in default colours are used, so tags can be coloured
        // before the settings exist.
        b.states[i] = QBrush(globalSettings ? globalSettings->qsoStateColor(kBrushStates[i])
                                            : CGlobalSettings::defaultQsoStateColor(kBrushStates[i]));
    }
    b.cluster = globalSettings ? globalSettings->dxColor(CGlobalSettings::kDxColorSlot) : QColor();
}

const QBrush &stateBrush(int iState)
{
    const TagBrushes &b = tagBrushes();
    // Stops before the last entry, which is the fallback. State 101 matches at index 2 and gets
    // states[2]; state 7 matches nothing and gets states[5].
    for (int i = 0; i < kBrushCount - 1; ++i) {
        if (kBrushStates[i] == iState)
            return b.states[i];
    }
    return b.states[kBrushCount - 1];
}

// The lock pins, loaded on the first pin drawing and kept.
const QPixmap &pinPicture(bool bRx)
{
    // A QPixmap needs the application object, so these are local statics created on first use, not
    // globals set up before main.
    static const QPixmap s_rx(QStringLiteral(":/res/16x16/pin_red.png"));
    static const QPixmap s_tx(QStringLiteral(":/res/16x16/pin_blue.png"));
    return bRx ? s_rx : s_tx;
}

// The receive window whose frequency the log bar was told last; one for the
// whole program, so a window is announced once when it becomes active.
const void *s_pAnnounced = nullptr;

bool isClusterSource(int iSource)
{
    return iSource == DxSourceTelnet || iSource == DxSourceWeb;
}

QPolygonF triangle(QPointF a, QPointF b, QPointF c)
{
    return QPolygonF({a, b, c});
}

QPolygonF rxTriangle(double x)
{
    // With y growing downwards this one points up from its base at 34, and txTriangle points down
    // from the same base, so the two meet there without overlapping.
    return triangle({x, 26}, {x - 4, 34}, {x + 4, 34});
}

QPolygonF txTriangle(double x)
{
    return triangle({x - 4, 34}, {x, 42}, {x + 4, 34});
}

} // namespace

namespace {
// GUI thread only, like the clients themselves.
quint64 s_uClientGeneration = 0;
} // namespace

CSpectrumClient::CSpectrumClient()
{
    // Construction and destruction both count up, so a caller that keeps an earlier number can
    // tell that clients came or went, even when their total is the same again.
    ++s_uClientGeneration;
}

CSpectrumClient::~CSpectrumClient()
{
    ++s_uClientGeneration;
}

quint64 CSpectrumClient::generation()
{
    return s_uClientGeneration;
}

QString spectrumClientDockTitle(short iNumber, const QString &stModeName)
{
    // Shortens a name such as BPSK31 to PSK; number 2 then gives "#2: PSK".
    const QString stMode = stModeName.contains(QLatin1String("BPSK")) ? QStringLiteral("PSK") : stModeName;
    // Both texts go into one arg call, so a percent sign in the mode name is not taken for a
    // placeholder.
    return QStringLiteral("%1: %2").arg(QLatin1Char('#') + QString::number(iNumber), stMode);
}

SpectrumMarkers::View SpectrumWidget::markerView() const
{
    // A copy of the present geometry, so it must be taken again after the offset, zoom or width
    // changes.
    SpectrumMarkers::View view;
    view.dBaseFq = m_uBaseFq;
    view.iWidth = width();
    view.dOffset = m_dOffset;
    view.dSampleRate = m_dSampleRate;
    view.dZoom = m_dZoom;
    view.bMirrored = isMirrored();
    return view;
}

void SpectrumWidget::slotColorsChanged()
{
    // The brushes are shared, but update() repaints just this spectrum.
    rebuildTagBrushes();
    update();
}

// ---------------------------------------------------------------------------
// Spots

void SpectrumWidget::updateDxSpots()
{
    // An invalid range leaves the present bookmarks as they are.
    const SpectrumMarkers::SpotRange range = SpectrumMarkers::spotRange(markerView());
    if (!range.isValid())
        return;
    // The old markers are remembered by call before the list is emptied, since mergeDxSpots needs
    // their frequencies. If a call occurs twice, the later marker in the list wins.
    QMap<QString, Bookmark> previous;
    for (const Bookmark &marker : qAsConst(m_Bookmarks))
        previous.insert(marker.m_dxData.m_stCall, marker);
    m_Bookmarks.clear();
    QList<CKovDxData> spots;
    // A query function, when set, replaces the shared store completely, even if it returns no
    // spots.
    if (m_spotQuery)
        spots = m_spotQuery(range.dLowKHz, range.dHighKHz);
    else if (CKovDxDataContainer *pStore = CKovDxDataContainer::instance())
        spots = pStore->getDxDataByFq(range.dLowKHz, range.dHighKHz, -1, 600, true);
    mergeDxSpots(spots, previous);
}

void SpectrumWidget::mergeDxSpots(const QList<CKovDxData> &spots, const QMap<QString, Bookmark> &previous)
{
    CMainServices *pServices = CMainServices::instance();
    const QString stMyCall = pServices ? pServices->myCall() : QString();
    QList<QsoData> qsos;
    QList<Bookmark> kept;
    for (const CKovDxData &spot : spots) {
        // The spot's frequency is scaled by 1000 to the unit of the markers, so 14074 becomes
        // 14074000.
        Bookmark marker(spot.m_iFq * 1000.0, spot.m_stCall, spot, spot.m_dxQSOState);
        if (marker.isExpired())
            continue;
        QsoData qso;
        // The record id is the key by which the answer is matched to its marker further down.
        qso.uiRecId = uint(spot.m_IDdata);
        qso.stCall = spot.m_stCall;
        qso.stBand = spot.m_stBand;
        qso.stMode = spot.m_stMode;
        qso.stMyCall = stMyCall;
        qsos.append(qso);
        kept.append(marker);
    }
    QMap<uint, int> states;
    // All states are asked for in one call after the loop, not spot by spot. Without services the
    // map stays empty and each marker gets state 0.
    if (!qsos.isEmpty() && pServices)
        states = pServices->getQsoStates(qsos);
    for (Bookmark &marker : kept) {
        const auto it = previous.constFind(marker.m_dxData.m_stCall);
        // A call that was at rest and now shows up elsewhere first keeps its old place: with
        // 14074000 before and 14075000 now, m_dFq goes back to 14074000. The spot data in m_dxData
        // is not changed here. If the old marker was already moving, the new frequency stands.
        if (it != previous.constEnd() && it->m_dFq != marker.m_dFq && it->moveDistance() == 0)
            marker.m_dFq = it->m_dFq;
        const int iState = states.value(uint(marker.m_dxData.m_IDdata), 0);
        // The state is written to the marker, which chooses the brush, and to its spot data, so
        // that the two agree.
        marker.m_iState = iState;
        marker.m_dxData.m_dxQSOState = iState;
        m_Bookmarks.append(marker);
    }
}

// ---------------------------------------------------------------------------
// Tags

void SpectrumWidget::drawBookmarkTags(QPainter *pPainter)
{
    // Sorts the member list itself. The id breaks ties between equal frequencies, so tags are
    // placed in the same order at each repaint and don't swap rows.
    std::stable_sort(m_Bookmarks.begin(), m_Bookmarks.end(), [](const Bookmark &a, const Bookmark &b) {
        if (a.m_dFq != b.m_dFq)
            return a.m_dFq < b.m_dFq;
        return a.m_dxData.m_IDdata < b.m_dxData.m_IDdata;
    });
    const SpectrumMarkers::View view = markerView();
    const TagBrushes &brushes = tagBrushes();
    pPainter->save();
    QFont tagFont = font();
    tagFont.setBold(false);
    pPainter->setFont(tagFont);
    pPainter->setPen(Qt::black);
    const int iBase = height() - 12;
    // From here y = 0 is 12 pixels above the bottom edge, and the tags extend upwards into
    // negative y.
    pPainter->translate(0, iBase);
    const QFontMetrics fm(tagFont);
    SpectrumMarkers::TagRows rows;
    for (Bookmark &marker : m_Bookmarks) {
        const QString stText = marker.text();
        const int w = fm.horizontalAdvance(stText);
        const int h = fm.height();
        QRectF rect(-w / 2 - 3, 0, w + 6, h + 4);
        const bool bMoving = marker.moveDistance() != 0;
        const int m = SpectrumMarkers::tagAnchor(view, marker.m_dFq, bMoving);
        // With a tuning view the tag is centred on its anchor. Without one it stands beside it, to
        // the right or, when mirrored, to the left: a text 40 wide shifts the centre by 23.
        int iCentre = m;
        if (!m_pTuningView)
            iCentre += view.bMirrored ? -(w + 6) / 2 : (w + 6) / 2;
        rect.translate(iCentre, -h - 4);
        const QBrush &brush = bMoving ? brushes.moving : stateBrush(marker.m_iState);
        const int iSource = marker.m_dxData.m_dxQSOSource;
        // Comes before the edges are read below, so the outline follows wherever the rectangle
        // ends up. The rows are kept for a single pass.
        rows.place(rect, h, isClusterSource(iSource));
        if (isClusterSource(iSource)) {
            pPainter->setBrush(brushes.cluster);
            // Starts 3 pixels higher than the tag. The tag is painted over it afterwards, which
            // leaves a strip in the cluster colour along the top.
            pPainter->drawRect(rect.adjusted(0, -3, 0, 0));
        }
        const double l = rect.left();
        const double r = rect.right();
        const double t = rect.top();
        const double b = rect.bottom();
        const double mid = (t + b) / 2;
        // The pointer's foot lies a fifth of the way from the anchor to each side edge. With l =
        // 100, r = 146 and m = 123 it runs from 118.4 to 127.6, and the tip is 7 pixels below at
        // 123.
        const QPointF leftBase(0.2 * l + 0.8 * m, b);
        const QPointF rightBase(0.2 * r + 0.8 * m, b);
        const QPointF tip(m, b + 7);
        QPolygonF outline;
        if (iSource == DxSourceSavedQso || iSource == DxSourceGrabbed) {
            outline << QPointF(l, t) << QPointF(l - 4, mid) << QPointF(l, b) << leftBase << tip << rightBase
                    << QPointF(r, b) << QPointF(r + 4, mid) << QPointF(r, t);
        } else if (bMoving) {
            // Both side points shift the same way, which turns the tag into an arrow: a distance
            // of -3 bends it left, 3 bends it right.
            const double d = marker.moveDistance() < 1 ? -6 : 6;
            outline << QPointF(l, t) << QPointF(l + d, mid) << QPointF(l, b) << leftBase << tip << rightBase
                    << QPointF(r, b) << QPointF(r + d, mid) << QPointF(r, t);
        } else {
            outline << QPointF(l, t) << QPointF(l, b) << leftBase << tip << rightBase << QPointF(r, b) << QPointF(r, t);
        }
        pPainter->setBrush(brush);
        pPainter->drawPolygon(outline);
        pPainter->drawText(rect, Qt::AlignCenter, stText);
        if (iSource == DxSourceGrabbed) {
            // A second, white copy of the text is laid 2 pixels up and left, so the black one
            // looks like its shadow. The pen must go back to black for the next tag.
            pPainter->setPen(Qt::white);
            pPainter->drawText(rect.translated(-2, -2), Qt::AlignCenter, stText);
            pPainter->setPen(Qt::black);
        }
        // Adds iBase to undo the translation, because toggleBookmark compares this rectangle with
        // a menu position in widget coordinates. At a height of 500, y = -18 is stored as 470. The
        // pointer below the tag is not part of it.
        marker.m_rectLabel = QRectF(rect.x(), rect.y() + iBase, rect.width(), h + 4);
    }
    pPainter->restore();
}

// ---------------------------------------------------------------------------
// Pins

void SpectrumWidget::drawRxTxPins(QPainter *pPainter)
{
    // Found anew on each pass, so it is null when no client is current; if several were, the last
    // in the list would be kept.
    m_pTuningView = nullptr;
    m_lPinTexts.clear();
    const SpectrumMarkers::View view = markerView();
    const CMainServices *pServices = CMainServices::instance();
    const bool bHairLines = pServices && pServices->generalSettings().m_bShowHairLines;
    const int iBottom = height();
    const QFontMetrics fm = pPainter->fontMetrics();
    pPainter->save();
    for (int i = 0; i < m_lstPinViews.size(); ++i) {
        CSpectrumClient *pClient = m_lstPinViews.at(i);
        CKovMode *pMode = pClient->spectrumClientMode();
        // A client without a mode is skipped but still uses up its index, so the numbers of the
        // pins after it don't shift.
        if (!pMode)
            continue;
        if (!m_bKiwi)
            pClient->spectrumClientSetViewNumber(short(i + 1));
        const double rx = pMode->rxFrequency();
        const double tx = pMode->txFrequency();
        const double bw = pMode->bandwidth();
        const double co = pMode->centerOffset();
        const SpectrumMarkers::Pins pins = SpectrumMarkers::pins(view, rx, tx, bw, co);
        const double xr = pins.dRx;
        const double xt = pins.dTx;
        const double l = pins.left();
        const double r = pins.right();
        const bool bActive = pClient->spectrumClientIsCurrent();
        if (bActive) {
            m_pTuningView = pClient;
            // Announces a client when it becomes the current one, not at each repaint. Later
            // changes of its frequency are not sent from here.
            if (s_pAnnounced != pClient) {
                s_pAnnounced = pClient;
                emit signalSetAudioFqToLogBar(uint(std::lround(rx + co)));
            }
            pPainter->setBrush(Qt::yellow);
            pPainter->setPen(Qt::white);
            // The transmit marks appear by distance from the receive frequency. With 1500 and 1510
            // a locked transmitter gets its pin but no label; with 1520 it gets both.
            if (pMode->isTxLocked() && std::fabs(rx - tx) > 5)
                pPainter->drawPixmap(QPointF(xt - 8, 10), pinPicture(false));
            if (std::fabs(rx - tx) > 16) {
                const QString stTx = QStringLiteral("Tx(%1)").arg(i + 1);
                const int w = fm.horizontalAdvance(stTx);
                const QRectF rect(QPointF(xt - w / 2.0, 43), QPointF(xt + w / 2.0, fm.height() + 43));
                pPainter->drawText(rect, Qt::AlignCenter, stTx);
                m_lPinTexts.append(qMakePair(rect.center(), stTx));
            }
            if (bw > 0) {
                pPainter->save();
                pPainter->setPen(QPen(Qt::white, 1, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
                if (bHairLines) {
                    // The frame is open at the bottom: up the left edge, across at y = 35 and down
                    // the right edge.
                    const QPointF outline[] = {{l, double(iBottom)}, {l, 35}, {r, 35}, {r, double(iBottom)}};
                    pPainter->drawPolyline(outline, 4);
                } else {
                    pPainter->drawLine(QLineF(l, 35, r, 35));
                }
                pPainter->drawLine(QLineF(xt - pins.dHalf, 35, xt + pins.dHalf, 35));
                pPainter->restore();
                pPainter->setBrush(Qt::blue);
                pPainter->drawPolygon(txTriangle(xt - pins.dHalf));
                pPainter->drawPolygon(txTriangle(xt + pins.dHalf));
                // Yellow is put back because the receive triangles further down use the brush that
                // is set at that point.
                pPainter->setBrush(Qt::yellow);
            } else if (!m_bKiwi) {
                pPainter->setBrush(Qt::blue);
                pPainter->drawPolygon(txTriangle(xt));
                pPainter->setBrush(Qt::yellow);
            }
        } else {
            pPainter->setBrush(Qt::darkYellow);
            pPainter->setPen(Qt::black);
        }
        if (pMode->isRxLocked())
            pPainter->drawPixmap(QPointF(xr - 8, 10), pinPicture(true));
        // Comes after the current and non-current pens are set, so hovering overrides either of
        // them.
        if (pClient == m_pHoverView)
            pPainter->setPen(QPen(QColor(250, 255, 153), 2));
        // A current client with a bandwidth is marked at both edges of its band; otherwise one
        // triangle marks the receive position.
        if (bActive && bw > 0) {
            pPainter->drawPolygon(rxTriangle(l));
            pPainter->drawPolygon(rxTriangle(r));
        } else {
            pPainter->drawPolygon(rxTriangle(xr));
        }
        pPainter->setPen(Qt::white);
        const QString stNumber = QStringLiteral("%1").arg(i + 1);
        const QRectF numberRect(QPointF(xr - 8, 43), QPointF(xr + 8, fm.height() + 43));
        pPainter->drawText(numberRect, Qt::AlignCenter, stNumber);
        m_lPinTexts.append(qMakePair(numberRect.center(), stNumber));
    }
    pPainter->restore();
}

// ---------------------------------------------------------------------------
// Bookmarks

void SpectrumWidget::onBookmark()
{
    // The labels in use, those of the spots included, are collected so that the next one can be
    // chosen against them.
    QStringList labels;
    for (const Bookmark &marker : qAsConst(m_Bookmarks))
        labels.append(marker.text());
    toggleBookmark(frequencyAt(m_ptMenuPos.x()), SpectrumMarkers::nextBookmarkLabel(labels));
}

void SpectrumWidget::toggleBookmark(double dFq, const QString &stLabel)
{
    for (int i = 0; i < m_Bookmarks.size(); ++i) {
        // The rectangles date from the last drawing. The first tag under the menu position is
        // removed, and dFq and stLabel then go unused.
        if (m_Bookmarks.at(i).m_rectLabel.contains(QPointF(m_ptMenuPos))) {
            m_Bookmarks.removeAt(i);
            update();
            return;
        }
    }
    // State 4 has a brush of its own. The label rectangle is filled in when the tag is next drawn.
    m_Bookmarks.append(Bookmark(dFq, stLabel, CKovDxData(), 4));
    update();
}

void SpectrumWidget::onLoadBookmarks()
{
    QString stName;
    // A cancelled dialog and an empty name both leave the bookmarks untouched.
    if (!SelectNameDlg::ask(tr("Open file bookmarks"), tr("Enter file name"), QString(), true, this,
                            tr("Text files (*.txt);; All files (*.*)"), QString(), &stName)
        || stName.isEmpty())
        return;
    // A failed load is just logged, whereas a failed save is shown to the user.
    if (!m_Bookmarks.load(stName))
        qCWarning(lcSpectrum) << "SpectrumWidget::onLoadBookmarks: cannot read" << stName;
    update();
}

void SpectrumWidget::onSaveBookmarks()
{
    const QString stName = UserPrompt::instance()->getSaveFileName(tr("Load bookmarks"), dataDir(),
                                                                   tr("Text files (*.txt);;All files (*.*)"));
    // An empty name means that the dialog was cancelled.
    if (stName.isEmpty())
        return;
    if (!m_Bookmarks.save(stName))
        UserPrompt::instance()->warning(tr("Save bookmarks"), tr("Cannot write %1").arg(stName));
}

void SpectrumWidget::onDeleteBookmarks()
{
    // Spot tags live in the same list, so they vanish as well until updateDxSpots fills it again.
    m_Bookmarks.clear();
    update();
}

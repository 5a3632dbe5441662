/*
 * Draws an azimuthal world map centred on the own station, with cluster spots as dots and a line
 * to the marked call. updateTerminator shades the night side on a copy of the base image,
 * updateImage projects that copy to a disc that fits the scene, and drawBackground paints the
 * disc, the dots and the line. Painting also stores each dot's pixel position, which
 * mouseMoveEvent needs to place the spot label. A 50 ms ticker decides when the call label may
 * show, counting ticks since the mouse last moved.
 */
#include "country/earthscene.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cluster/kovdxdatacontainer.h"
#include "contest/globalsettings.h"
#include "country/azimuthalmap.h"
#include "country/dlgworldmapsettings.h"
#include "country/earthbutton.h"
#include "country/earthview.h"
#include "country/resolver.h"
#include "country/sunterminator.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QtDebug>

#include <cmath>

void initEarthMapResources();

namespace {
const char *const kSpotLabelStyle = "QLabel { background-color : #444444;color : white;padding : 2px;border: 1px "
                                    "solid yellow;border-radius: 5px}";
// Style of the label for the marked call; the one above is for the spot under the mouse.
const char *const kCallLabelStyle = "QLabel { background-color : #223322;color : yellow;padding : 2px;border: 1px "
                                    "solid yellow;font-size: 16px;text-align: center;border-radius: 15px}";
// The QSO states that have a colour of their own (DxQSOStates).
const int kQsoStates[] = {0, 1, 2, 3, 4, 101, -1};
// Squared pixel distance under which the mouse is on a dot.
constexpr double kHoverDistance2 = 25.0;
} // namespace

EarthScene::EarthScene(EarthView *pView) : QGraphicsScene(pView), m_pView(pView), m_dots(this)
{
    initEarthMapResources();
    const EarthMapSettings stored = EarthMapSettings::load();
    m_dSpotSize = stored.m_dSpotSize;
    m_iSpotsLimit = stored.m_iSpotsLimit;
    m_bTuneOnClick = stored.m_iTuneOnClick != 0;

    const QImage loaded(QStringLiteral(":/earthmap.png"));
    // The picture is painted into an ARGB32 image whatever format the file has, because the night
    // mask and the projection work on the pixels as quint32 values.
    m_baseImage = QImage(loaded.size(), QImage::Format_ARGB32);
    m_baseImage.fill(Qt::transparent);
    {
        QPainter p(&m_baseImage);
        p.drawImage(0, 0, loaded);
    }
    m_nightImage = m_baseImage;

    m_pBtnLeft = addButton(QStringLiteral(":/res/24x24/navigate_left.png"), &EarthScene::onLeft);
    m_pBtnRight = addButton(QStringLiteral(":/res/24x24/navigate_right.png"), &EarthScene::onRight);
    m_pBtnUp = addButton(QStringLiteral(":/res/24x24/navigate_up.png"), &EarthScene::onUp);
    m_pBtnDown = addButton(QStringLiteral(":/res/24x24/navigate_down.png"), &EarthScene::onDown);
    m_pBtnSettings = addButton(QStringLiteral(":/res/32x32/gear.png"), &EarthScene::slotBtnSettings);
    m_pBtnLeft->setObjectName(QStringLiteral("btnEarthLeft"));
    m_pBtnRight->setObjectName(QStringLiteral("btnEarthRight"));
    m_pBtnUp->setObjectName(QStringLiteral("btnEarthUp"));
    m_pBtnDown->setObjectName(QStringLiteral("btnEarthDown"));
    m_pBtnSettings->setObjectName(QStringLiteral("btnEarthSettings"));

    // The night side depends on the current UTC time, so the map is rendered again every 60
    // seconds even if nothing else changes.
    connect(&m_greyLineTimer, &QTimer::timeout, this, &EarthScene::updateTerminator);
    m_greyLineTimer.start(60000);
    m_pLabelTimer = new QTimer(this);
    connect(m_pLabelTimer, &QTimer::timeout, this, &EarthScene::onTimer);
    // Started even though no call is marked yet: the first tick also fills the brushes, and after
    // it onTimer() stops the ticker.
    m_pLabelTimer->start(50);

    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSNewListDxData, this,
            &EarthScene::slotNewDxClusterList);
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalColorsChanged, this, &EarthScene::slotColorsChanged);

    // A provisional size. No map is rendered here, so the disc stays empty until resizeEvent() or
    // another caller runs updateTerminator().
    setSceneRect(0, 0, 200, 200);
    m_dots.reserve(qMax(0, m_iSpotsLimit));
    // Qt::ToolTip makes both labels top-level windows, so they are moved in screen coordinates,
    // not scene coordinates.
    m_pSpotLabel = new QLabel(viewWidget(), Qt::ToolTip);
    m_pSpotLabel->setObjectName(QStringLiteral("lblEarthSpot"));
    m_pSpotLabel->setStyleSheet(QLatin1String(kSpotLabelStyle));
    m_pCallLabel = new QLabel(viewWidget(), Qt::ToolTip);
    m_pCallLabel->setObjectName(QStringLiteral("lblEarthCall"));
    m_pCallLabel->setStyleSheet(QLatin1String(kCallLabelStyle));
}

EarthScene::~EarthScene()
{
    // The labels are windows of the view; they go with the scene.
    delete m_pSpotLabel;
    delete m_pCallLabel;
}

// The button is created without a parent, as addWidget() requires of a widget it embeds; the proxy
// then owns it and the scene owns the proxy.
EarthButton *EarthScene::addButton(const QString &stIcon, void (EarthScene::*pSlot)())
{
    auto *pButton = new EarthButton;
    pButton->setIcon(QIcon(stIcon));
    pButton->setIconSize(QSize(24, 24));
    connect(pButton, &QToolButton::clicked, this, pSlot);
    QGraphicsProxyWidget *pProxy = addWidget(pButton);
    // The EarthButton constructor set its opacity before a proxy existed, so the value is handed
    // on here. Without this the button would look solid until the mouse had entered and left it.
    pProxy->setOpacity(pButton->windowOpacity());
    return pButton;
}

QList<EarthButton *> EarthScene::buttons() const
{
    return {m_pBtnLeft, m_pBtnUp, m_pBtnRight, m_pBtnDown, m_pBtnSettings};
}

QWidget *EarthScene::viewWidget() const
{
    return m_pView;
}

bool EarthScene::viewShown() const
{
    const QList<QGraphicsView *> lViews = views();
    return QGuiApplication::applicationState() == Qt::ApplicationActive && !lViews.isEmpty()
           && lViews.first()->isVisible();
}

// Takes longitude first, unlike updateImage(). The values last only while there is no
// CMainServices instance; otherwise updateTerminator() replaces them at once with the own
// station's position.
void EarthScene::setCoordinates(double lon, double lat)
{
    m_dCentreLon = lon;
    m_dCentreLat = lat;
    updateTerminator();
}

// QGraphicsScene has no such handler, so Qt does not call this by itself; it has to be called with
// the resize event of the view.
void EarthScene::resizeEvent(QResizeEvent *pEvent)
{
    const QSize size = pEvent->size();
    setSceneRect(0, 0, size.width(), size.height());
    const double w = sceneRect().width();
    const double h = sceneRect().height();
    m_pBtnLeft->graphicsProxyWidget()->setPos(0, 0);
    m_pBtnRight->graphicsProxyWidget()->setPos(w - m_pBtnRight->width(), 0);
    m_pBtnUp->graphicsProxyWidget()->setPos(0, h - m_pBtnUp->height());
    m_pBtnDown->graphicsProxyWidget()->setPos(w - m_pBtnDown->width(), h - m_pBtnDown->height());
    // Left of the Down button with a gap of 4: at scene width 600 and buttons 30 wide, Down stands
    // at 570 and this one at 536, ending at 566.
    m_pBtnSettings->graphicsProxyWidget()->setPos(w - (2 * m_pBtnDown->width() + 4), h - m_pBtnDown->height());
    updateTerminator();
}

// The arrows only redraw the map: the centre is always the own station.
void EarthScene::onLeft()
{
    updateTerminator();
}

void EarthScene::onRight()
{
    updateTerminator();
}

void EarthScene::onUp()
{
    updateTerminator();
}

void EarthScene::onDown()
{
    updateTerminator();
}

void EarthScene::slotBtnSettings()
{
    CDlgWorldMapSettings dialog(m_pView);
    dialog.setObjectName(QStringLiteral("dlgWorldMapSettings"));
    if (!UserPrompt::instance()->runDialog(&dialog))
        return;
    applySettings(dialog.spotSize(), dialog.spotsLimit(), dialog.tuneOnClick());
    invalidate();
}

// Changes only the fields of this scene and stores nothing. A lower spot limit shows its effect
// when the next spot arrives, as slotNewDxClusterData() does the trimming.
void EarthScene::applySettings(double dSpotSize, int iSpotsLimit, int iTuneOnClick)
{
    m_dSpotSize = dSpotSize;
    m_iSpotsLimit = iSpotsLimit;
    m_bTuneOnClick = iTuneOnClick != 0;
}

// Gives callers the mutex under which updateTerminator() and updateImage() rebuild the pictures;
// each lock() needs its unlock().
void EarthScene::lock()
{
    m_pictureLock.lock();
}

void EarthScene::unlock()
{
    m_pictureLock.unlock();
}

void EarthScene::updateTerminator()
{
    m_pictureLock.lock();
    if (const CMainServices *pServices = CMainServices::instance()) {
        m_dCentreLon = pServices->myLongitude();
        m_dCentreLat = pServices->myLatitude();
    }
    const SunTerminator sun(m_baseImage.width(), m_baseImage.height(), QDateTime::currentDateTimeUtc());
    // Starts from the unshaded image each time, as the mask is applied in place and would
    // otherwise add up from minute to minute. The non-const bits() call detaches the shared copy,
    // so m_baseImage stays as it was.
    m_nightImage = m_baseImage;
    applyNightMask(reinterpret_cast<quint32 *>(m_nightImage.bits()), m_nightImage.width(), m_nightImage.height(),
                   sun.mask());
    // The centre is copied out while the lock is held, because updateImage() takes the same lock
    // itself and the lock is released first.
    const double dLat = m_dCentreLat;
    const double dLon = m_dCentreLon;
    m_pictureLock.unlock();
    updateImage(dLat, dLon);
}

// Despite their names, the first parameter is the latitude and the second the longitude of the map
// centre.
void EarthScene::updateImage(double _WorldMapX, double _WorldMapY)
{
    QMutexLocker locker(&m_pictureLock);
    m_dCentreLat = _WorldMapX;
    m_dCentreLon = _WorldMapY;
    // Radius of the disc, from the shorter side of the scene: 600 x 400 gives 200 and a picture of
    // 400 x 400. A side below 2 gives 0, and the map is then emptied instead of rendered.
    const int a = int(std::trunc(qMin(sceneRect().width() / 2, sceneRect().height() / 2)));
    if (a <= 0) {
        m_mapImage = QImage();
        m_mapPixmap = QPixmap();
        return;
    }
    m_mapImage = QImage(2 * a, 2 * a, QImage::Format_ARGB32);
    renderAzimuthalMap(reinterpret_cast<const quint32 *>(m_nightImage.constBits()), m_nightImage.width(),
                       m_nightImage.height(), reinterpret_cast<quint32 *>(m_mapImage.bits()), a, _WorldMapX,
                       _WorldMapY);
    // Painting uses this pixmap; the QImage is kept for its width and for exportPicture().
    m_mapPixmap = QPixmap::fromImage(m_mapImage);
}

void EarthScene::drawBackground(QPainter *pPainter, const QRectF &)
{
    const QRectF scene = sceneRect();
    pPainter->fillRect(scene, Qt::black);
    QRect target(QPoint(0, 0), m_mapPixmap.size());
    target.moveCenter(scene.toRect().center());
    pPainter->drawPixmap(target.topLeft(), m_mapPixmap);

    // Turns coordinates on the unit map into pixels. It is 0.99 of the disc's radius: a picture
    // 400 wide gives 198, so a point at distance 1 still falls just inside the edge.
    const double R = 0.495 * m_mapImage.width();
    const double cx = std::trunc(scene.center().x());
    const double cy = std::trunc(scene.center().y());
    QBrush fill(Qt::white);
    for (int i = 0; i < m_dots.size(); ++i) {
        CWorldDot &dot = m_dots[i];
        // Outlines are white while nothing is highlighted; otherwise the highlighted dot is red
        // and the others yellow.
        QColor outline = m_iHighlighted < 0 ? Qt::white : Qt::yellow;
        if (i == m_iHighlighted) {
            outline = Qt::red;
            qDebug() << "Draw:" << dot.m_stLabel << " # " << i;
        }
        QPen pen(outline, 1);
        // A cosmetic pen stays one pixel wide whatever the view's scale.
        pen.setCosmetic(true);
        pPainter->setPen(pen);
        // Kept in the dot for mouseMoveEvent(), so hover positions are those of the last paint. Y
        // is subtracted because scene coordinates grow downwards while m_fBearY grows upwards.
        dot.m_dPixelX = dot.m_fBearX * R + cx;
        dot.m_dPixelY = cy - dot.m_fBearY * R;
        const auto it = m_brushes.constFind(dot.m_iQsoState);
        if (it != m_brushes.constEnd())
            fill = it.value();
        pPainter->setBrush(fill);
        pPainter->drawRect(
            QRectF(dot.m_dPixelX - m_dSpotSize / 2, dot.m_dPixelY - m_dSpotSize / 2, m_dSpotSize, m_dSpotSize));
    }

    // An empty continent means that no call is marked. The label step is still queued, since it is
    // what hides the label.
    if (m_marker.m_stContinent.isEmpty()) {
        placeCallLabelAfterPaint(QPointF());
        return;
    }
    const double ex = scene.center().x();
    const double ey = scene.center().y();
    const QPointF end(ex + m_marker.m_dBearX * R, ey - m_marker.m_dBearY * R);
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setPen(QPen(QBrush(Qt::red), 3, Qt::SolidLine));
    pPainter->drawLine(QPointF(ex, ey), end);
    // The label goes to the side of the centre away from the line. With the centre at y = 200, R =
    // 198 and m_dBearY = -0.5 the line ends at y = 299, so the label's anchor is at y = 100; for a
    // line going up or level it is at 220.
    placeCallLabelAfterPaint(ey < end.y() ? QPointF(std::trunc(ex - 20), std::trunc(ey - 100))
                                          : QPointF(std::trunc(ex - 20), std::trunc(ey + 20)));
}

void EarthScene::placeCallLabelAfterPaint(const QPointF &anchor)
{
    // The label is a window of its own. Shown from inside a paint, its
    // first show hands on the window events still due, and an exposure of
    // the map's window among them paints that window again while this
    // painter is still open on it. So it is placed once the paint is over.
    m_callLabelAnchor = anchor;
    // Several paints may come before the queued call runs. They share that one call, which uses
    // the anchor of the latest paint.
    if (m_bCallLabelDue)
        return;
    m_bCallLabelDue = true;
    QMetaObject::invokeMethod(this, &EarthScene::placeCallLabel, Qt::QueuedConnection);
}

void EarthScene::placeCallLabel()
{
    m_bCallLabelDue = false;
    // The mark may have been cleared between the paint and this queued call, so it is tested
    // again.
    if (m_marker.m_stContinent.isEmpty()) {
        m_pCallLabel->hide();
        return;
    }
    m_pCallLabel->setText(m_stMarkerLabel);
    const QList<QGraphicsView *> lViews = views();
    if (!lViews.isEmpty()) {
        QGraphicsView *pFirst = lViews.first();
        m_pCallLabel->move(pFirst->viewport()->mapToGlobal(pFirst->mapFromScene(m_callLabelAnchor)));
    }
    if (viewShown() && m_pCallLabel->isHidden())
        m_pCallLabel->show();
}

void EarthScene::slotNewDxClusterList(QObject *sender, QList<CKovDxData> spots)
{
    // m_iHighlighted is an index, and removing old dots shifts the indexes. The dot's id is
    // remembered across the batch and looked up again afterwards, so the highlight does not jump
    // to another spot.
    const int iHighlightedId =
        m_iHighlighted >= 0 && m_iHighlighted < m_dots.size() ? m_dots.at(m_iHighlighted).m_iIdData : -1;
    for (const CKovDxData &spot : spots)
        slotNewDxClusterData(sender, spot);
    m_iHighlighted = iHighlightedId == -1 ? -1 : m_dots.indexOfId(iHighlightedId);
    invalidate();
}

void EarthScene::slotNewDxClusterData(QObject *, CKovDxData spot)
{
    // Old dots are dropped before the new one is added; a negative limit counts as 0.
    while (m_dots.size() > qMax(0, m_iSpotsLimit))
        m_dots.removeOldest();
    double dBearX = 0, dBearY = 0;
    QString stCountry;
    // Only the map position and the country name are wanted; the null arguments stand for results
    // not needed here. The position is on a map of radius 1, so a resize needs no new look-up,
    // only the scaling in drawBackground().
    lookupDxcc(spot.m_stCall, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               &dBearX, &dBearY, nullptr, &stCountry);
    CWorldDot dot;
    dot.m_fBearX = float(dBearX);
    dot.m_fBearY = float(dBearY);
    dot.m_iQsoState = spot.m_dxQSOState;
    dot.m_iIdData = spot.m_IDdata;
    dot.m_stLabel = QStringLiteral("%1<br>%2").arg(spot.m_stCall, stCountry);
    m_dots.append(dot);
}

// Rebuilds the brush for each listed QSO state. Without global settings the old brushes stay, and
// while there are none onTimer() tries again at every tick.
void EarthScene::slotColorsChanged()
{
    qDebug() << "EarthScene::slotColorsChanged";
    if (!globalSettings)
        return;
    m_brushes.clear();
    for (int iState : kQsoStates) {
        const QColor colour = globalSettings->qsoStateColor(iState);
        m_brushes.insert(iState, QBrush(colour, Qt::SolidPattern));
        qDebug() << iState << colour;
    }
}

void EarthScene::setSelectedCall(const QString &stCall, const EarthMarker &marker)
{
    // Far above the 101 ticks that onTimer() waits for, so the label need not wait for the mouse
    // to rest.
    m_iTicks = 1000;
    m_marker = marker;
    wakeLabelTimer();
    // Gives, for example, the call in bold, its prefix, "AS-25-45" and "44°" for continent AS,
    // zones 25 and 45 and a direction of 43.6. The call and texts go in through one arg() call, so
    // a percent sign in one of them is not taken for a placeholder.
    m_stMarkerLabel = QStringLiteral("<b>%1</b><br> %2<br>%3-%4-%5<br>%6%7")
                          .arg(stCall, marker.m_stDxccPfx, marker.m_stContinent)
                          .arg(marker.m_iWaz)
                          .arg(marker.m_iItu)
                          .arg(marker.m_dDirection, 0, 'f', 0)
                          .arg(QChar(0x00B0));
    invalidate();
}

void EarthScene::mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent)
{
    // Moving the mouse hides the call label from the next tick on; it returns after about five
    // seconds of rest (101 ticks of 50 ms).
    m_iTicks = 0;
    wakeLabelTimer();
    if (!m_dots.isEmpty()) {
        const QPointF pos = pEvent->scenePos();
        double d2 = 0;
        const int iNearest = m_dots.nearest(pos.x(), pos.y(), &d2);
        // The limit is squared: a dot counts as hit when it is less than 5 pixels away.
        if (d2 >= kHoverDistance2) {
            m_pSpotLabel->hide();
            m_iHighlighted = -1;
        } else if (iNearest != m_iHighlighted) {
            m_iHighlighted = iNearest;
            const CWorldDot &dot = m_dots.at(iNearest);
            m_pSpotLabel->setText(dot.m_stLabel);
            const QPointF screen = pEvent->screenPos();
            // Screen minus scene position is the offset between the two systems, which holds for
            // an unscaled view. Mouse at screen x 900 and scene x 100, dot at 103.4: 800 + 103.4
            // rounds to 903, and 9 more puts the label at 912, right of the dot. Vertically it is
            // raised by 35.
            const int x = int(std::round(std::trunc(screen.x() - pos.x()) + dot.m_dPixelX)) + 9;
            const int y = int(std::round(std::trunc(screen.y() - pos.y()) + dot.m_dPixelY)) - 35;
            m_pSpotLabel->move(x, y);
            if (m_pSpotLabel->isHidden())
                m_pSpotLabel->show();
        }
    }
    QGraphicsScene::mouseMoveEvent(pEvent);
}

void EarthScene::mousePressEvent(QGraphicsSceneMouseEvent *pEvent)
{
    const CKovDxDataContainer *pStore = CKovDxDataContainer::instance();
    if (m_bTuneOnClick && m_iHighlighted >= 0 && m_iHighlighted < m_dots.size() && pStore) {
        const int iId = m_dots.at(m_iHighlighted).m_iIdData;
        const CKovDxData spot = pStore->getDxData(iId);
        // The store may no longer have the spot behind a dot, so the signal goes out only if the
        // record returned carries the id asked for.
        if (spot.m_IDdata == iId && m_pView)
            emit m_pView->signalDxSelected(spot);
    }
    QGraphicsScene::mousePressEvent(pEvent);
}

void EarthScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent)
{
    // The scene finishes its own handling first; only then does the keyboard focus go back to the
    // log bar, so a click on the map does not keep it.
    QGraphicsScene::mouseReleaseEvent(pEvent);
    if (CMainServices *pServices = CMainServices::instance())
        pServices->focusLogBar();
}

bool EarthScene::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::Leave) {
        // Once the mouse has left the map, the call label may return at the next tick instead of
        // after the full wait.
        m_iTicks = 1000;
        wakeLabelTimer();
    }
    return QGraphicsScene::event(pEvent);
}

// Runs every 50 ms while a call is marked. The label shows only after 101 ticks without mouse
// movement, with the application active and the view visible, so it does not float over other
// programs.
void EarthScene::onTimer()
{
    if (m_brushes.isEmpty())
        slotColorsChanged();
    ++m_iTicks;
    if (m_iTicks < 101 || !viewShown() || m_marker.m_stContinent.isEmpty())
        m_pCallLabel->hide();
    else if (m_pCallLabel->isHidden())
        m_pCallLabel->show();
    // Without a marked call there is no label to show or hide: the ticker
    // rests until a call is marked or the pointer moves (wakeLabelTimer).
    if (m_marker.m_stContinent.isEmpty())
        m_pLabelTimer->stop();
}

bool EarthScene::labelTickerRunning() const
{
    return m_pLabelTimer->isActive();
}

void EarthScene::wakeLabelTimer()
{
    if (!m_pLabelTimer->isActive())
        m_pLabelTimer->start();
}

// Saves the bare map without dots or line, as those exist only in drawBackground(). A side of 0 or
// less saves the current picture in its present size.
void EarthScene::exportPicture(const QString &stPath, const QString &stFormat, int iSide)
{
    if (iSide > 4096) {
        qDebug("EarthScene::exportPicture: side %d is above 4096, nothing saved", iSide);
        return;
    }
    if (iSide <= 0) {
        m_mapImage.save(stPath, stFormat.toLatin1().constData());
        return;
    }
    const QRectF remembered = sceneRect();
    // Corners (0, 0) and (side, side) inclusive.
    setSceneRect(0, 0, iSide + 1, iSide + 1);
    // Renders at the export size: side 1000 makes the scene 1001 wide, the radius 500 and the
    // picture 1000 x 1000. An odd side comes out one pixel larger, 999 also giving 1000.
    updateTerminator();
    m_mapImage.save(stPath, stFormat.toLatin1().constData());
    setSceneRect(remembered);
    // Renders once more, so that the screen gets back a map that fits the restored scene.
    updateTerminator();
}

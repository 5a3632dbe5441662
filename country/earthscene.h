#pragma once

#include "cluster/kovdxdata.h"
#include "country/worlddotarray.h"

#include <QBrush>
#include <QGraphicsScene>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QTimer>

class EarthButton;
class EarthView;
class QLabel;
class QResizeEvent;

// What the map shows of the station being logged: its place on a map of
// radius 1, azimuth, zones, continent and prefix. An empty continent marks
// nothing.
struct EarthMarker
{
    double m_dBearX = 0;
    double m_dBearY = 0;
    double m_dDirection = 0;
    int m_iWaz = 0;
    int m_iItu = 0;
    QString m_stContinent;
    QString m_stDxccPfx;
};

// The world map scene: the whole Earth as an azimuthal equidistant map
// centred on the own station, with the night side darkened (redrawn once a
// minute and on demand), the cluster's spots as squares coloured by QSO
// state, and the station being logged as a red line with a label.
//
// It asks the main window (CMainServices) for the own station's position and
// to give the focus back to the log bar; spots come through the hub, spot
// records from the spot store, colours from the global settings. Each is
// skipped while it does not exist.
//
// Threading: GUI thread only. The picture lock is not recursive and is
// never held across the call from updateTerminator to updateImage.
class EarthScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit EarthScene(EarthView *pView);
    ~EarthScene() override;

    // Marks the station being logged (an empty continent removes the mark).
    void setSelectedCall(const QString &stCall, const EarthMarker &marker);
    // Saves the map picture alone; with a side above 0 it is first redrawn
    // for a square scene of side + 1 and the scene's rectangle is restored
    // afterwards. A side above 4096 saves nothing. Failures are silent.
    void exportPicture(const QString &stPath, const QString &stFormat, int iSide);

    // Read access for the view and for tests.
    double centreLongitude() const { return m_dCentreLon; }
    double centreLatitude() const { return m_dCentreLat; }
    QImage mapPicture() const { return m_mapImage; }
    QImage nightPicture() const { return m_nightImage; }
    const CWorldDotArray &dots() const { return m_dots; }
    int highlightedDot() const { return m_iHighlighted; }
    double spotSize() const { return m_dSpotSize; }
    int spotsLimit() const { return m_iSpotsLimit; }
    bool tuneOnClick() const { return m_bTuneOnClick; }
    QString callLabelText() const { return m_stMarkerLabel; }
    const EarthMarker &marker() const { return m_marker; }
    QLabel *spotLabel() const { return m_pSpotLabel; }
    QLabel *callLabel() const { return m_pCallLabel; }
    // The 50-ms ticker of the call label; it rests while no call is marked.
    bool labelTickerRunning() const;
    QList<EarthButton *> buttons() const;
    bool hasBrush(int iState) const { return m_brushes.contains(iState); }
    QColor brushColor(int iState) const { return m_brushes.value(iState).color(); }

public slots:
    void setCoordinates(double lon, double lat);
    void resizeEvent(QResizeEvent *pEvent);
    void onLeft();
    void onRight();
    void onUp();
    void onDown();
    void slotBtnSettings();
    void lock();
    void unlock();
    void updateTerminator();
    // The first argument is the centre latitude, the second its longitude.
    void updateImage(double _WorldMapX, double _WorldMapY);
    void slotNewDxClusterData(QObject *sender, CKovDxData spot);
    void slotNewDxClusterList(QObject *sender, QList<CKovDxData> spots);
    void slotColorsChanged();
    void onTimer();

protected:
    bool event(QEvent *pEvent) override;
    void drawBackground(QPainter *pPainter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;

private:
    EarthButton *addButton(const QString &stIcon, void (EarthScene::*pSlot)());
    QWidget *viewWidget() const;
    bool viewShown() const;
    void applySettings(double dSpotSize, int iSpotsLimit, int iTuneOnClick);
    // The call label at that scene point (ignored without a marker), set
    // once the running paint is over.
    void placeCallLabelAfterPaint(const QPointF &anchor);
    void placeCallLabel();
    void wakeLabelTimer();

    EarthView *m_pView;
    EarthButton *m_pBtnLeft = nullptr;
    EarthButton *m_pBtnUp = nullptr;
    EarthButton *m_pBtnRight = nullptr;
    EarthButton *m_pBtnDown = nullptr;
    EarthButton *m_pBtnSettings = nullptr;
    QImage m_baseImage; // equirectangular, south-up
    QImage m_nightImage; // the base picture with the night side 75 % opaque
    QImage m_mapImage; // 2a x 2a, the azimuthal map
    QPixmap m_mapPixmap; // what the background paints
    QMutex m_pictureLock;
    QTimer m_greyLineTimer;
    QTimer *m_pLabelTimer = nullptr;
    double m_dCentreLon = 0;
    double m_dCentreLat = 0;
    EarthMarker m_marker;
    QString m_stMarkerLabel;
    CWorldDotArray m_dots;
    int m_iHighlighted = -1;
    QMap<int, QBrush> m_brushes;
    QLabel *m_pSpotLabel = nullptr;
    QLabel *m_pCallLabel = nullptr;
    QPointF m_callLabelAnchor; // scene point of the call label's corner
    bool m_bCallLabelDue = false;
    int m_iTicks = 0;
    double m_dSpotSize = 5;
    int m_iSpotsLimit = 50;
    bool m_bTuneOnClick = true;
};

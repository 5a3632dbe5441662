#pragma once

#include "cluster/kovdxdata.h"
#include "logbook/qsodata.h"

#include <QGraphicsView>
#include <QList>
#include <QString>

class EarthScene;

// The world map window: a graphics view over the azimuthal map scene, on an
// OpenGL viewport with multisampling where a display can give one with a
// graphics driver (a plain viewport otherwise, e.g. on the offscreen
// platform of the tests or a software renderer; logged once). It marks the call being logged (DX or contest bar,
// through the hub), re-centres on the own station when told, saves the map picture on request and passes a clicked spot
// on.
//
// Threading: GUI thread only.
class EarthView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit EarthView(QWidget *parent = nullptr);
    ~EarthView() override;

    EarthScene *earthScene() const { return m_pScene; }
    // Whether the viewport is the OpenGL one.
    bool hasGlViewport() const { return m_bGl; }
    // Lets maps made later draw through a software OpenGL renderer too (the
    // test of the OpenGL viewport on a virtual display).
    static void setSoftwareOpenGlAllowed(bool bAllowed);

    // Sets the scene's centre, redraws the grey line at once and announces
    // the new position. The scene centres on the own station's stored
    // position, so the caller stores new personal data first.
    void setHomeCoordinates(double lon, double lat);

signals:
    void signalClosed();
    void signalDxSelected(CKovDxData spot);
    void signalSetCoordinates(double lon, double lat);

public slots:
    void slotLogBarCallChanged(QObject *sender, QString call);
    // The first QSO's call; an empty list changes nothing.
    void slotContestCallChanged(QObject *sender, QList<QsoData> qsoList);
    void exportEarthMap(QString strFilePathName, QString strFormat, int side);

protected:
    void resizeEvent(QResizeEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    EarthScene *m_pScene = nullptr;
    bool m_bGl = false;
};

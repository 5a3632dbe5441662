// The world map dock of the main window on a real display: under Xvfb with
// Mesa's software renderer (allowed for the test) the map draws through its
// OpenGL viewport; not allowed, it takes the plain one. The
// grabs are saved in build/screenshots (earthmap-dock.png, earthmap-settings.png).

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cluster/kovdxdatacontainer.h"
#include "country/dlgworldmapsettings.h"
#include "country/dxccdatabase.h"
#include "country/earthscene.h"
#include "country/earthview.h"
#include "platform/scriptedprompt.h"
#include "tests/common/testdirs.h"

#include <QDir>
#include <QDockWidget>
#include <QGLWidget>
#include <QtTest>

#include <cmath>

namespace {
QString screenshotDir()
{
    const QString stDir = testdirs::binDir("/../screenshots");
    QDir().mkpath(stDir);
    return stDir;
}

bool isYellow(QRgb px)
{
    return qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) < 60;
}
} // namespace

class TstEarthMapGl : public QObject
{
    Q_OBJECT
private slots:
    void softwareRendererTakesPlainViewport();
    void mapDrawsThroughGl();
    void settingsDialogPicture();
};

// Xvfb renders OpenGL in software only: the map draws on the plain viewport.
void TstEarthMapGl::softwareRendererTakesPlainViewport()
{
    if (!qEnvironmentVariableIsSet("KOVA_XVFB_READY"))
        QSKIP("no Xvfb display (tests/common/with-xvfb starts one)");
    EarthView::setSoftwareOpenGlAllowed(false);
    EarthView view;
    QVERIFY(!view.hasGlViewport());
    QVERIFY(!qobject_cast<QGLWidget *>(view.viewport()));
}

void TstEarthMapGl::mapDrawsThroughGl()
{
    if (!qEnvironmentVariableIsSet("KOVA_XVFB_READY"))
        QSKIP("no Xvfb display (tests/common/with-xvfb starts one)");
    ScriptedUserPrompt prompt;
    // Xvfb has Mesa's software renderer only, which the map leaves alone
    // unless told.
    EarthView::setSoftwareOpenGlAllowed(true);
    {
        CDxccDatabase db;
        db.loadCtyFile(testdirs::testData("/../../resources/data/cty.dat"));
    }
    MainWindow window;
    PersonalData data = window.personalData();
    data.call = QStringLiteral("DL1TST");
    data.longitude = 13.4;
    data.latitude = 52.5;
    window.slotPersonalData(data);
    window.resize(1200, 800);
    auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("DockEarthView"));
    QVERIFY(pDock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The map is sized once whatever the first show queued has run.
    QTest::qWait(700);
    window.resizeDocks({pDock}, {520}, Qt::Horizontal);
    QTest::qWait(100);

    EarthView *pMap = window.earthView();
    QVERIFY(pMap);
    QVERIFY(pMap->hasGlViewport());
    auto *pGl = qobject_cast<QGLWidget *>(pMap->viewport());
    QVERIFY(pGl);
    QVERIFY(pGl->format().sampleBuffers() || pGl->isValid());

    QTest::qWait(100);
    const QImage frame = pGl->grabFrameBuffer();
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), pGl->size());

    // The yellow centre point within a pixel of the middle of the view.
    const QPoint centre = QRect(QPoint(0, 0), frame.size()).center();
    bool bYellow = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            bYellow = bYellow || isYellow(frame.pixel(centre + QPoint(dx, dy)));
    QVERIFY2(bYellow, qPrintable(QColor(frame.pixel(centre)).name()));
    // Black outside the disk: four points at 1.05 a on the diagonals.
    const int a = qMin(frame.width(), frame.height()) / 2;
    for (const QPoint sign : {QPoint(1, 1), QPoint(1, -1), QPoint(-1, 1), QPoint(-1, -1)}) {
        const double d = 1.05 * a / std::sqrt(2.0);
        const QPoint p = centre + QPoint(int(sign.x() * d), int(sign.y() * d));
        QCOMPARE(QColor(frame.pixel(p)), QColor(Qt::black));
    }
    // Inside the disk the world picture shows: hardly a pixel is black.
    int iBlack = 0, iSamples = 0;
    for (int y = centre.y() - a / 2; y < centre.y() + a / 2; y += 7) {
        for (int x = centre.x() - a / 2; x < centre.x() + a / 2; x += 7) {
            ++iSamples;
            iBlack += (frame.pixel(x, y) & 0xffffffu) == 0;
        }
    }
    QVERIFY2(iBlack < iSamples / 20, qPrintable(QStringLiteral("%1 of %2 black").arg(iBlack).arg(iSamples)));

    // Spots of several states and the call being logged.
    QList<CKovDxData> spots;
    const QStringList calls = {"JA1XYZ", "W1AW", "VK2ABC", "ZS6AB", "PY2XX", "UA9AA", "VE3ABC", "LU1AA"};
    for (int i = 0; i < calls.size(); ++i) {
        CKovDxData d;
        d.setValid(true);
        d.m_stCall = calls.at(i);
        d.m_iFq = 14000 + i;
        d.m_stBand = QStringLiteral("20m");
        d.m_timeUTC = QDateTime::currentDateTimeUtc();
        d.m_dxQSOSource = DxSourceTelnet;
        d.m_dxQSOState = QList<int> {0, 1, 2, 101, -1, 4, 1, 101}.at(i);
        CDxSpotterData s;
        s.m_stCallSpotter = QStringLiteral("DL0XX");
        d.addSpotter(s);
        spots << CKovDxDataContainer::instance()->getDxData(CKovDxDataContainer::instance()->addDxData(&d));
    }
    m_pManagerSS->slotSSNewListDxData(nullptr, spots);
    m_pManagerSS->slotLogBarCallChanged(nullptr, QStringLiteral("VK2ABC"));
    QTest::qWait(300);

    const QImage marked = pGl->grabFrameBuffer();
    marked.save(screenshotDir() + QStringLiteral("/earthmap-dock.png"));
    window.grab().save(screenshotDir() + QStringLiteral("/earthmap-window.png"));
    // The red line towards Australia now starts at the centre.
    bool bRed = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const QRgb px = marked.pixel(centre + QPoint(4, dy));
        bRed = bRed || (qRed(px) > 180 && qGreen(px) < 80 && qBlue(px) < 80);
    }
    QVERIFY(bRed);
}

void TstEarthMapGl::settingsDialogPicture()
{
    if (!qEnvironmentVariableIsSet("KOVA_XVFB_READY"))
        QSKIP("no Xvfb display (tests/common/with-xvfb starts one)");
    CDlgWorldMapSettings dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QImage picture = dlg.grab().toImage();
    QCOMPARE(picture.size(), dlg.size());
    QVERIFY(picture.save(screenshotDir() + QStringLiteral("/earthmap-settings.png")));
}

QTEST_MAIN(TstEarthMapGl)
#include "tst_earthmapgl.moc"

// Time of the world map's two picture steps: the night mask of the 635 x 317
// world picture (SunTerminator) and the azimuthal map (EarthScene::updateImage)
// at a = 100, 200 and 400. With "--picture OUT.png" it also saves the scene
// as the view would paint it, with a few spots and a marked call.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_earthmap [--picture OUT.png]
#include "contest/globalsettings.h"
#include "country/dxccdatabase.h"
#include "country/earthscene.h"
#include "country/earthview.h"
#include "country/resolver.h"
#include "country/sunterminator.h"
#include "tests/common/testdirs.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstdio>

namespace {
// Median of n runs, in milliseconds.
template <typename F> double medianMs(int n, F f)
{
    QVector<double> v;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        v << t.nsecsElapsed() / 1e6;
    }
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void savePicture(const QString &stPath)
{
    CGlobalSettings global;
    globalSettings = &global;
    {
        CDxccDatabase db;
        db.loadCtyFile(testdirs::sourceDir("/resources/data/cty.dat"));
    }
    setHomePosition(52.5, 13.4);
    EarthView view;
    EarthScene *pScene = view.earthScene();
    QResizeEvent resize(QSize(640, 560), QSize(200, 200));
    pScene->resizeEvent(&resize);
    pScene->updateImage(52.5, 13.4);
    pScene->onTimer();
    const QStringList calls = {"JA1XYZ", "W1AW", "VK2ABC", "ZS6AB", "PY2XX", "UA9AA", "VE3ABC", "LU1AA", "EA8AA"};
    const int states[] = {0, 1, 2, 101, -1, 4, 1, 101, 3};
    for (int i = 0; i < calls.size(); ++i) {
        CKovDxData d;
        d.m_IDdata = i + 1;
        d.m_stCall = calls.at(i);
        d.m_dxQSOState = states[i];
        pScene->slotNewDxClusterData(nullptr, d);
    }
    view.slotLogBarCallChanged(nullptr, QStringLiteral("VK2ABC"));
    QImage image(pScene->sceneRect().size().toSize(), QImage::Format_ARGB32);
    QPainter p(&image);
    pScene->render(&p);
    p.end();
    image.save(stPath);
    std::printf("picture: %s (centre %.2f, %.2f)\n", qPrintable(stPath), pScene->centreLatitude(),
                pScene->centreLongitude());
    globalSettings = nullptr;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int iPicture = args.indexOf(QStringLiteral("--picture"));
    if (iPicture > 0 && iPicture + 1 < args.size()) {
        savePicture(args.at(iPicture + 1));
        return 0;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const double dSun = medianMs(21, [&] { SunTerminator sun(635, 317, now); });
    std::printf("SunTerminator 635 x 317: %.2f ms\n", dSun);

    EarthView view;
    EarthScene *pScene = view.earthScene();
    for (int a : {100, 200, 400}) {
        pScene->setSceneRect(0, 0, 2 * a, 2 * a);
        const double d = medianMs(11, [&] { pScene->updateImage(55.75, 37.6); });
        std::printf("updateImage a = %d (%d x %d): %.2f ms\n", a, 2 * a, 2 * a, d);
    }
    return 0;
}

// The magnifier on a real OpenGL context (Mesa's software renderer on a
// private Xvfb display): the picture it grabs stands upright, the green
// scale ticks and the cross sit where the arithmetic puts them, and a click
// tunes the spectrum window it belongs to.

#include "spectrum/magnifierwidget.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/testdirs.h"

#include <QAction>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A parent with four coloured quadrants around (200, 200).
class Quadrants : public QWidget
{
public:
    Quadrants() { resize(400, 400); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(0, 0, 200, 200, Qt::red);
        p.fillRect(200, 0, 200, 200, Qt::blue);
        p.fillRect(0, 200, 200, 200, Qt::yellow);
        p.fillRect(200, 200, 200, 200, Qt::magenta);
    }
};

bool isGreen(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 255, 0);
}

// Whether a pure green pixel lies within one pixel of column x in the row.
bool greenNear(const QImage &image, double x, int y)
{
    for (int c = int(std::floor(x - 1)); c <= int(std::ceil(x + 1)); ++c) {
        if (c >= 0 && c < image.width() && isGreen(image, c, y))
            return true;
    }
    return false;
}

} // namespace

class TestMagnifierGl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_pRecorder = new kovatest::MessageRecorder; }
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { delete m_pRecorder; }

    void picture();
    void clickTunes();

private:
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestMagnifierGl::picture()
{
    QVERIFY2(qEnvironmentVariableIsSet("KOVA_XVFB_READY"), "no Xvfb display");
    Quadrants parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    MagnifierWidget::setLastSpectrumZoom(0.25);
    MagnifierWidget magnifier(&parent, 11025, 0.25);
    magnifier.resize(200, 200);
    magnifier.show();
    QVERIFY(QTest::qWaitForWindowExposed(&magnifier));
    magnifier.makeCurrent();
    const QString stRenderer = QString::fromLatin1(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    qInfo() << "GL_RENDERER" << stRenderer;
    QVERIFY2(stRenderer.contains(QLatin1String("llvmpipe")) || stRenderer.contains(QLatin1String("softpipe")),
             qPrintable(stRenderer));

    magnifier.slotFqChanged(QPoint(200, 200), 1500);
    QCOMPARE(magnifier.grabbed().size(), QSize(101, 101));
    QCOMPARE(magnifier.frequencyText(), QStringLiteral("1500.00"));
    magnifier.repaint();
    const QImage frame = magnifier.grabFrameBuffer();
    QCOMPARE(frame.size(), QSize(200, 200));
    const QString stShots = testdirs::binDir("/../screenshots");
    QDir().mkpath(stShots);
    QVERIFY(frame.save(stShots + QStringLiteral("/magnifier.png")));

    // Upright and unmirrored: red top left, blue top right, yellow bottom
    // left, magenta bottom right.
    QCOMPARE(frame.pixelColor(40, 60), QColor(Qt::red));
    QCOMPARE(frame.pixelColor(160, 60), QColor(Qt::blue));
    QCOMPARE(frame.pixelColor(40, 160), QColor(Qt::yellow));
    QCOMPARE(frame.pixelColor(160, 160), QColor(Qt::magenta));

    const double longTicks[] = {27.4, 63.7, 100, 136.3, 172.6};
    const double shortTicks[] = {9.3, 45.6, 81.9, 118.1, 154.4, 190.7};
    for (double x : longTicks) {
        for (int y : {1, 7, 14})
            QVERIFY2(greenNear(frame, x, y), qPrintable(QStringLiteral("long tick %1 row %2").arg(x).arg(y)));
        QVERIFY(!greenNear(frame, x, 18));
    }
    for (double x : shortTicks) {
        for (int y : {1, 7})
            QVERIFY2(greenNear(frame, x, y), qPrintable(QStringLiteral("short tick %1 row %2").arg(x).arg(y)));
        QVERIFY2(!greenNear(frame, x, 11), qPrintable(QStringLiteral("short tick %1 too long").arg(x)));
    }
    // Between the ticks the picture shows.
    QVERIFY(!greenNear(frame, 18, 5));
    // The cross at (100, 85).
    QVERIFY(greenNear(frame, 100, 85));
    QVERIFY(greenNear(frame, 92, 85));
    QVERIFY(greenNear(frame, 100, 77));
    QVERIFY(!greenNear(frame, 100, 70));
}

void TestMagnifierGl::clickTunes()
{
    QVERIFY2(qEnvironmentVariableIsSet("KOVA_XVFB_READY"), "no Xvfb display");
    SpectrumWidget spectrum;
    spectrum.resize(600, 300);
    spectrum.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spectrum));
    QAction x1;
    x1.setData(1.0);
    spectrum.slotChangeZoom(&x1);
    QCOMPARE(spectrum.zoom(), 0.25);
    spectrum.setOffset(300);
    spectrum.setMenuPos(QPoint(300, 100));
    spectrum.onMagnifier(true);
    MagnifierWidget *pMagnifier = spectrum.magnifier();
    QVERIFY(pMagnifier);
    QVERIFY(pMagnifier->isVisible());
    // The menu position on the bin grid: (300 + 300) / 0.25 bins.
    QCOMPARE(pMagnifier->frequency(), 2400 * 11025.0 / 8192);
    // Shown at its first size; the new size is asked for once the window
    // system has mapped it, and the click waits for the size to arrive: a
    // late notice of the first size would otherwise undo it, and the click
    // would be read against a 100-pixel window.
    QVERIFY(QTest::qWaitForWindowExposed(pMagnifier));
    pMagnifier->resize(200, 200);
    QTRY_COMPARE(pMagnifier->windowHandle()->geometry().size(), QSize(200, 200));
    QTRY_COMPARE(pMagnifier->size(), QSize(200, 200));

    emit spectrum.signalMagnify(QPoint(300, 100), 1500);
    QSignalSpy tuned(pMagnifier, &MagnifierWidget::signalFqChanged);
    QTest::mouseClick(pMagnifier, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QCOMPARE(tuned.size(), 1);
    QCOMPARE(QString::number(tuned.at(0).at(0).toDouble(), 'f', 2), QStringLiteral("1635.93"));
    QCOMPARE(pMagnifier->cursor(), QPoint(325, 100));
    QCOMPARE(pMagnifier->frequencyText(), QStringLiteral("1635.93"));

    // A mirrored spectrum tunes the other way.
    emit spectrum.signalMagnify(QPoint(300, 100), 1500);
    pMagnifier->setMirrored(true);
    QTest::mouseClick(pMagnifier, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    QCOMPARE(QString::number(tuned.at(1).at(0).toDouble(), 'f', 2), QStringLiteral("1364.07"));
    // The spectrum's own paint says it is not mirrored.
    spectrum.repaint();
    emit spectrum.signalMagnify(QPoint(300, 100), 1500);
    QTest::mouseClick(pMagnifier, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCOMPARE(tuned.at(2).at(0).toDouble(), 1500.0);

    // A negative cursor keeps the last position and text.
    emit spectrum.signalMagnify(QPoint(-1, -1), 0.0);
    QCOMPARE(pMagnifier->cursor(), QPoint(300, 100));
    QCOMPARE(pMagnifier->frequencyText(), QStringLiteral("1500.00"));

    // The wheel magnifies; closing makes the spectrum forget the window.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pMagnifier, &wheel);
    QVERIFY(qAbs(pMagnifier->magZoom() - (1 + 5.0 / 120)) < 1e-12);
    QSignalSpy closed(pMagnifier, &MagnifierWidget::signalClosed);
    pMagnifier->close();
    QCOMPARE(closed.size(), 1);
    QVERIFY(!spectrum.magnifier());
    spectrum.onMagnifier(false);
    QVERIFY(spectrum.magnifier());
    QVERIFY(!spectrum.magnifier()->isVisible());
}

QTEST_MAIN(TestMagnifierGl)
#include "tst_magnifiergl.moc"

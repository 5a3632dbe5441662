// The arithmetic of the VFO readouts: the text, the cell under the mouse of
// a real 16-cell LCD, the weight of each cell and the range every step
// keeps.

#include "cathost/vfodigits.h"

#include <QLCDNumber>
#include <QtTest>

// Checks the frequency readout helpers, which take and return plain numbers and text, so no test
// leaves state for another. Each test body runs once for every row of the _data() function that
// shares its name. Most expected values stand in those tables; only the cell lookup is measured,
// against the pixels of a rendered QLCDNumber.
class TestVfoDigits : public QObject
{
    Q_OBJECT

private slots:
    void lcdText_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<QString>("text");
        QTest::newRow("20 m") << 14071000.0 << "14.071.000";
        // Short values are padded to seven digits, so 500 gives 0.000.500 and not just 500.
        QTest::newRow("500 Hz") << 500.0 << "0.000.500";
        QTest::newRow("40 m") << 7040000.0 << "7.040.000";
        // Rounding would give 7.040.001 here; the fraction has to be cut off.
        QTest::newRow("fraction dropped") << 7040000.9 << "7.040.000";
        QTest::newRow("zero") << 0.0 << "0.000.000";
        QTest::newRow("top of range") << 999999999.0 << "999.999.999";
    }
    void lcdText()
    {
        QFETCH(double, hz);
        QFETCH(QString, text);
        QCOMPARE(VfoDigits::lcdText(hz), text);
    }

    // The cells against the drawing of a real LCD: sixteen "8" leave
    // sixteen runs of lit columns, and every column of run n lies in cell n.
    void cellAtRealLcd_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(300, 40);
        QTest::newRow("high") << QSize(180, 60);
        QTest::newRow("odd") << QSize(257, 33);
    }
    void cellAtRealLcd()
    {
        QFETCH(QSize, size);
        QLCDNumber lcd(VfoDigits::kCells);
        // The decimal point now takes a digit position of its own instead of sharing one.
        lcd.setSmallDecimalPoint(false);
        lcd.setSegmentStyle(QLCDNumber::Flat);
        // A frame would put lit pixels in the corner and along the edges, and both the background
        // sample and the run count would be wrong.
        lcd.setFrameStyle(QFrame::NoFrame);
        lcd.resize(size);
        lcd.display(QStringLiteral("8888888888888888"));
        const QImage img = lcd.grab().toImage();
        const QRgb background = img.pixel(0, 0);
        int iRuns = 0;
        bool bInRun = false;
        for (int x = 0; x < img.width(); ++x) {
            bool bLit = false;
            for (int y = 0; y < img.height() && !bLit; ++y)
                bLit = img.pixel(x, y) != background;
            // A run begins where a lit column follows a dark one. The first run makes iRuns 1
            // while its cell is 0, hence the minus one in the comparison below.
            if (bLit && !bInRun)
                ++iRuns;
            bInRun = bLit;
            if (bLit)
                QCOMPARE(VfoDigits::cellAt(size.width(), size.height(), 16, false, x), iRuns - 1);
        }
        // Without this count a blank picture would pass, because the loop compares lit columns
        // only.
        QCOMPARE(iRuns, 16);
        QCOMPARE(VfoDigits::cellAt(size.width(), size.height(), 16, false, -1), -1);
        QCOMPARE(VfoDigits::cellAt(size.width(), size.height(), 16, false, size.width()), -1);
        QCOMPARE(VfoDigits::cellAt(0, 0, 16, false, 0), -1);
    }

    // Tuning a cell at 14071000 Hz: cell 11 is 1 kHz, 15 is 1 Hz, 7 is
    // 1 MHz; the points and the leading cell change nothing.
    void tuneCell_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("result");
        QTest::newRow("cell 11 up: +1 kHz") << 14071000.0 << 11 << 120 << 14072000.0;
        QTest::newRow("cell 15 up: +1 Hz") << 14071000.0 << 15 << 120 << 14071001.0;
        // The text is right-aligned in 16 cells, so the points fall on cells 12, 8 and 4 and carry
        // no weight.
        QTest::newRow("cell 12 (point): unchanged") << 14071000.0 << 12 << 120 << 14071000.0;
        QTest::newRow("cell 7 down: -1 MHz") << 14071000.0 << 7 << -120 << 13071000.0;
        QTest::newRow("cell 0: unchanged") << 14071000.0 << 0 << 120 << 14071000.0;
        QTest::newRow("cell 16: unchanged") << 14071000.0 << 16 << 120 << 14071000.0;
        QTest::newRow("delta 0 counts as down") << 14071000.0 << 15 << 0 << 14070999.0;
        // 500000 - 1000000 is negative, so the old value comes back; it is not clamped to 0.
        QTest::newRow("below 0 refused") << 500000.0 << 7 << -120 << 500000.0;
        QTest::newRow("to exactly 0 allowed") << 1000000.0 << 7 << -120 << 0.0;
        QTest::newRow("1 GHz refused") << 950000000.0 << 5 << 120 << 950000000.0;
        QTest::newRow("just under 1 GHz allowed") << 999999998.0 << 15 << 120 << 999999999.0;
        QTest::newRow("999999999 + 1 Hz refused") << 999999999.0 << 15 << 120 << 999999999.0;
        QTest::newRow("cell 1 (100 GHz) refused") << 14071000.0 << 1 << 120 << 14071000.0;
    }
    void tuneCell()
    {
        QFETCH(double, hz);
        QFETCH(int, cell);
        QFETCH(int, delta);
        QFETCH(double, result);
        // QCOMPARE on doubles is fuzzy by about one part in 10^12, far below 1 Hz at these values.
        QCOMPARE(VfoDigits::tuneCell(hz, cell, delta), result);
    }

    void step_data()
    {
        QTest::addColumn<double>("hz");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("result");
        QTest::newRow("up") << 7000000.0 << 10.0 << true << 7000010.0;
        QTest::newRow("down to 0") << 10.0 << -10.0 << true << 0.0;
        QTest::newRow("below 0") << 5.0 << -10.0 << false << 5.0;
        QTest::newRow("to 1 GHz") << 999999990.0 << 10.0 << false << 999999990.0;
    }
    void step()
    {
        QFETCH(double, hz);
        QFETCH(double, step);
        QFETCH(bool, done);
        QFETCH(double, result);
        // step() changes hz in place, so it has to run before hz is compared. A refused step must
        // leave hz as it was.
        QCOMPARE(VfoDigits::step(hz, step), done);
        QCOMPARE(hz, result);
    }
};

QTEST_MAIN(TestVfoDigits)
#include "tst_vfodigits.moc"

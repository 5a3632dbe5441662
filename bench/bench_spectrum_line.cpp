// Milliseconds per waterfall line (the line and a repaint of a shown
// spectrum window) at 5 and 62 lines per second, against the budget of
// 1000 / speed ms a line. Run under a display (Xvfb or offscreen).

#include "config/settings.h"
#include "spectrum/spectrumwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setSettingsFile(QDir::temp().filePath(QStringLiteral("bench_spectrum_line.ini")));
    QMainWindow main;
    auto *pSpectrum = new SpectrumWidget(&main);
    main.setCentralWidget(pSpectrum);
    pSpectrum->setSampleRate(11025);
    pSpectrum->setInputDeviceIndex(0);
    main.resize(1600, 700);
    main.show();
    app.processEvents();

    std::vector<short> block(8192);
    for (int i = 0; i < 8192; ++i)
        block[size_t(i)] = short(8000 * std::sin(2 * M_PI * 1000.0 * i / 11025.0) + (i * 7919 % 401) - 200);

    for (int iSpeed : {5, 62}) {
        const double dBudget = 1000.0 / iSpeed;
        const int iLines = iSpeed * 4;
        double dWorst = 0;
        double dSum = 0;
        for (int n = 0; n < iLines; ++n) {
            QElapsedTimer t;
            t.start();
            pSpectrum->processSpectrumLine(block.data());
            pSpectrum->repaint();
            app.processEvents();
            const double dMs = t.nsecsElapsed() / 1e6;
            dSum += dMs;
            dWorst = std::max(dWorst, dMs);
            const double dRest = dBudget - dMs;
            if (dRest > 0)
                QThread::usleep((unsigned long)(dRest * 1000));
        }
        std::printf("%2d lines/s: mean %.2f ms, worst %.2f ms a line, budget %.1f ms: %s\n", iSpeed, dSum / iLines,
                    dWorst, dBudget, dWorst < dBudget ? "within" : "OVER");
    }
    return 0;
}

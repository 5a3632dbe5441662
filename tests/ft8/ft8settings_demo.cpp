// The FT8 settings dialog over the mode's window, for pictures
// (scripts/screenshot-ft8settings): "receiver" shows the Receiver tab with
// Custom open; "sync FILE.wav..." feeds the 15-s slots of the files (12 kHz
// mono, as ft8sim writes them) to the receiver one after the other under a
// stepped clock and shows the Synchronization tab with their traces; the
// object name of another tab ("TabGeneral") shows that tab.

#include "bench/ft8_harness.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8settingsdialog.h"
#include "plugins/weaksignal/engine/ft8clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool sync = !args.isEmpty() && args.first() == QLatin1String("sync");
    // A minute start, so that each file fills one slot.
    FT8V2_SteppedClock clock(1797508800000);
    QMainWindow window;
    auto *mode = new FT8V2_KovMode(&window);
    window.setCentralWidget(mode->Container);
    window.resize(880, 520);
    mode->setParameter(QStringLiteral("K1ABC"), 1);
    mode->setParameter(QStringLiteral("FN42"), 2);
    mode->DecoderPreset = sync ? 1 : 3;
    if (sync) {
        std::vector<short> block(600);
        for (const QString &path : args.mid(1)) {
            QVector<float> samples;
            double rate = 0.0;
            if (!Ft8Harness::ReadWav(path, samples, &rate) || rate != 12000.0) {
                std::fprintf(stderr, "%s: not a 12 kHz mono WAV file\n", qPrintable(path));
                return 2;
            }
            for (int n = 0; n < 300; ++n) {
                for (int i = 0; i < 600; ++i) {
                    const int k = n * 600 + i;
                    const float x = k < samples.size() ? samples[k] : 0.0f;
                    block[size_t(i)] = short(std::lround(std::clamp(x * 32767.0f, -32768.0f, 32767.0f)));
                }
                mode->processRxSamples(block.data(), 600);
                clock.Advance(50);
            }
        }
    }
    window.show();
    mode->showSettingsDialog();
    auto *dialog = window.findChild<FT8V2_SettingsDialog *>();
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("TabWidgetSettings"));
    const QString tab = sync                                             ? QStringLiteral("TabSync")
                        : args.value(0).startsWith(QLatin1String("Tab")) ? args.first()
                                                                         : QStringLiteral("TabReceiver");
    tabs->setCurrentWidget(dialog->findChild<QWidget *>(tab));
    if (tab == QLatin1String("TabReceiver"))
        dialog->findChild<QAbstractButton *>(QStringLiteral("RadioButtonDecoderCustom"))->click();
    return app.exec();
}

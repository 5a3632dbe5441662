// The FT8 six-row QSO panel with a decoded slot and a QSO under way, for
// pictures (scripts/screenshot-ft8); with "dialog" the log-QSO dialog is
// open over it.

#include "plugins/ft8/ft8kovmode.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *mode = new FT8V2_KovMode(&window);
    window.setCentralWidget(mode->Container);
    window.resize(880, 520);
    mode->installControls(&window, false);
    mode->setParameter(QStringLiteral("K1ABC"), 1);
    mode->setParameter(QStringLiteral("FN42"), 2);
    mode->setParameter(QStringLiteral("20m"), 7);
    // A fake log: W9XYZ new, K2AAA worked before, PJ4/K3CCC a new country.
    QObject::connect(
        mode, &CKovMode::signalCheckCall, mode,
        [](QString call, double, bool, int &result) {
            result = call == QLatin1String("W9XYZ") ? 1 : call == QLatin1String("PJ4/K3CCC") ? 101 : 0;
        },
        Qt::DirectConnection);
    const struct
    {
        const char *text;
        double hz, snr;
    } decodes[] = {{"CQ K2AAA FN20", 612, -12},    {"CQ DX PJ4/K3CCC", 1830, -18},  {"K2AAA W4DDD EM73", 2210, -7},
                   {"K1ABC W9XYZ EN37", 1000, -9}, {"CQ POTA K5EEE EM12", 1470, 3}, {"W4DDD K2AAA R-10", 612, -11},
                   {"K6FFF N7GGG RR73", 2450, -20}};
    for (const auto &d : decodes)
        mode->slotOnNewMessage(QString::fromLatin1(d.text), d.hz, d.snr, 1.0, QString());
    mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    mode->OfferDecodeToSession(QStringLiteral("K1ABC W9XYZ EN37"), 1000, -9, QStringLiteral("-09"), 1, QString());
    window.show();
    if (app.arguments().contains(QStringLiteral("dialog")))
        QTimer::singleShot(300, mode, [mode]() { mode->LogQSO(true); });
    return app.exec();
}

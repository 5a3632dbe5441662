// Not a test: the macro button bar with coloured macros to look at, in the
// row arrangement ("rows", the default) or the column one ("columns"),
// inside a scroll area as the main window's dock holds it
// (scripts/screenshot-controlbar).

#include "config/settings.h"
#include "macros/controlbarex.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setSettingsFile(QDir::temp().filePath(QStringLiteral("controlbar_demo.ini")));
    Settings::setSavingDisabled(true);
    kovatest::applyDemoLook(app);
    const bool bColumns = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("columns");

    static const char *const kLabels[] = {"CQ",  "QRZ?", "TU",    "73",   "RST", "NAME", "QTH", "AGN",
                                          "BTU", "SK",   "CQ DX", "TEST", "DE",  "R R",  "QSL", "PSE",
                                          "NR?", "CL?",  "RIG",   "ANT",  "WX",  "HW?",  "GL",  "BK"};
    static const char *const kColors[] = {"#2e7d32", "#c62828", "#1565c0", "#f9a825", "#6a1b9a", "#00838f",
                                          "#ef6c00", "#37474f", "#ffffff", "#000000", "#aed581", "#ffcdd2"};
    QList<SMacro> list;
    for (int i = 0; i < 65; ++i)
        list << SMacro(i, QLatin1String(kLabels[i % 24]) + (i >= 24 ? QStringLiteral("'") : QString()),
                       QStringLiteral("text"), QString(), QColor(QLatin1String(kColors[i % 12])), false, 0);

    QScrollArea area;
    area.setObjectName(QStringLiteral("Sroll_ControlBar"));
    area.setWidgetResizable(true);
    auto *pBar = new ControlBarEx;
    area.setWidget(pBar);
    area.setWindowTitle(QStringLiteral("Macros"));
    area.resize(bColumns ? QSize(260, 720) : QSize(1100, 150));
    area.move(10, 10);
    area.show();
    pBar->updateButtons(list);
    return app.exec();
}

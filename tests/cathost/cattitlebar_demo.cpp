// Not a test: CAT bars to look at (scripts/screenshot-catbar): a CAT dock
// on its mode page with the driver on, one on its command page with user
// CAT commands, one collapsed to its strip, and a spectrum dock with its
// spectrum title bar.

#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>

// Builds a main window with four docks, each carrying a CCatTitleBar as its vertical title bar,
// and runs until the window is closed. A table gives three of the docks their name, colour, mode,
// driver state and number of commands. No driver is loaded: the loop calls the slots a driver
// would trigger, so the bars show the wanted state. The fourth dock pairs a bar with a
// SpectrumWidget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Named before the first bar is built. With a file in the temporary folder and saving off, the
    // bars have no part in the settings of the real program.
    setSettingsFile(QDir::temp().filePath(QStringLiteral("cattitlebar_demo.ini")));
    Settings::setSavingDisabled(true);
    kovatest::applyDemoLook(app);
    QMainWindow main;
    auto *pCentral = new QLabel(QStringLiteral("main window"), &main);
    pCentral->setAlignment(Qt::AlignCenter);
    main.setCentralWidget(pCentral);
    const struct
    {
        const char *pszName;
        const char *pszColor;
        int iMode;
        int iState;
        int iCommands;
        bool bCollapse;
    } docks[] = {
        {"IC-7300", "#ff8000", 1, CAT_STATE_ON, 0, false},
        {"FT-991", "#40a0ff", 5, CAT_STATE_INIT, 5, false},
        {"TS-590", "#60c060", 0, CAT_STATE_PORT_ERROR, 0, true},
    };
    const char *const apszColours[] = {"#ffffff", "#202020", "#ff4040", "#40c0ff", "#ffd040"};
    for (const auto &d : docks) {
        auto *pDock = new QDockWidget(QString::fromLatin1(d.pszName), &main);
        // Sets the title bar at the side of the dock. Without the closable feature a dock cannot
        // be shut by mistake while it is looked at.
        pDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
        auto *pBar = new CCatTitleBar(nullptr, pDock);
        pBar->setCatName(QString::fromLatin1(d.pszName));
        pBar->setName(QStringLiteral("1"));
        pBar->setBaseColor(QString::fromLatin1(d.pszColor));
        pBar->slotModeChanged(uint(d.iMode), QString());
        pBar->slotCatError(d.iState);
        for (int i = 0; i < d.iCommands; ++i) {
            SMacro macro(i, MacroSetCat);
            macro.m_stLabel = QStringLiteral("Cmd %1").arg(i);
            // The index wraps at the five entries of apszColours, so a sixth command would be
            // white again.
            macro.m_color = QColor(QLatin1String(apszColours[i % 5]));
            pBar->createCatCommandButtons(macro);
        }
        // The commands must exist before the bar turns to their page; bars without commands stay
        // on the mode page.
        if (d.iCommands > 0)
            pBar->slotMacroStage();
        pDock->setTitleBarWidget(pBar);
        // Collapsed only once the bar sits in its dock as the title bar.
        if (d.bCollapse)
            pBar->slotMinimize();
        // As tall as a VFO and band panel.
        auto *pPanel = new QLabel(QStringLiteral("VFO panel"), pDock);
        pPanel->setMinimumHeight(d.bCollapse ? 120 : 200);
        pDock->setWidget(pPanel);
        // Only FT-991 has commands, so it stands alone on the right; IC-7300 and TS-590 share the
        // left side.
        main.addDockWidget(d.iCommands > 0 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, pDock);
    }
    auto *pSpectrumDock = new QDockWidget(QStringLiteral("IC-7300"), &main);
    pSpectrumDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
    auto *pSpectrum = new SpectrumWidget(pSpectrumDock);
    auto *pSpectrumBar = new CCatTitleBar(nullptr, pSpectrumDock, pSpectrum);
    pSpectrumBar->setName(QStringLiteral("2"));
    pSpectrumBar->setBaseColor(QStringLiteral("#ff8000"));
    pSpectrumDock->setTitleBarWidget(pSpectrumBar);
    // The link runs both ways: the bar got the spectrum in its constructor, and the spectrum
    // learns of its bar here.
    pSpectrum->setTitleBar(pSpectrumBar);
    pSpectrum->setMinimumHeight(160);
    pSpectrumDock->setWidget(pSpectrum);
    main.addDockWidget(Qt::BottomDockWidgetArea, pSpectrumDock);
    main.resize(900, 720);
    main.show();
    return app.exec();
}

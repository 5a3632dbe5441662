// Not a test: two KiwiSDR spectrum docks to look at, one on the server page
// with its receiver presets, one on the settings page while receiving
// (scripts/screenshot-kiwibar).

#include "config/settings.h"
#include "platform/folders.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>

namespace {

// Builds one dock and hands its title bar back through ppBar. The dock belongs to the main window,
// and the spectrum and bar to the dock, so callers delete nothing.
SpectrumWidgetDock *kiwiDock(QMainWindow &main, const QString &stTitle, CSpectrumKiwiTitleBar **ppBar)
{
    auto *pDock = new SpectrumWidgetDock(&main);
    // This replaces the default feature set: the dock can be moved but neither closed nor floated,
    // and its title bar stands upright at the side.
    pDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
    pDock->setWindowTitle(stTitle);
    auto *pSpectrum = new SpectrumWidget(pDock);
    pSpectrum->setObjectName(QStringLiteral("SpectrumWidgetKiwiSDR"));
    pSpectrum->setSampleRate(12000);
    *ppBar = new CSpectrumKiwiTitleBar(pSpectrum, pDock);
    pDock->setTitleBarWidget(*ppBar);
    pDock->setWidget(pSpectrum);
    main.addDockWidget(Qt::BottomDockWidgetArea, pDock);
    return pDock;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Settings are pointed at a temporary file before the look is applied or a dock exists, and
    // saving is turned off as well.
    setSettingsFile(QDir::temp().filePath(QStringLiteral("kiwibar_demo.ini")));
    Settings::setSavingDisabled(true);
    kovatest::applyDemoLook(app);

    // QFile does not create missing directories, so the folder has to exist before the presets are
    // opened for writing. They are complete and closed before either bar is built.
    QDir().mkpath(userDataDir());
    QFile presets(CSpectrumKiwiTitleBar::presetsPath());
    if (presets.open(QIODevice::WriteOnly | QIODevice::Truncate))
        presets.write("; receivers\n"
                      "http://kiwi-north.example.org:8073 Kiwi North, 10 m loop on the hill above the valley\n"
                      "http://kiwi-south.example.org:8074 Kiwi South\n"
                      "http://192.0.2.17:8073 ; the club station\n");
    presets.close();

    // Declared after the application object, so the window and its docks are destroyed before it,
    // as Qt requires of widgets.
    QMainWindow main;
    CSpectrumKiwiTitleBar *pServer = nullptr;
    CSpectrumKiwiTitleBar *pSettings = nullptr;
    SpectrumWidgetDock *pFirst = kiwiDock(main, QStringLiteral("Spectrum kiwiSDR"), &pServer);
    SpectrumWidgetDock *pSecond = kiwiDock(main, QStringLiteral("Spectrum kiwiSDR"), &pSettings);
    // The first dock must already sit in a dock area to be split, which kiwiDock has seen to.
    main.splitDockWidget(pFirst, pSecond, Qt::Horizontal);
    pServer->presetsBox()->setCurrentIndex(1);
    pSettings->slotStageSettings();
    pSettings->slotKiwiSounDeviceChanged(nullptr, 2);
    main.resize(1100, 420);
    main.show();
    return app.exec();
}

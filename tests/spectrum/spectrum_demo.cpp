// Not a test: a spectrum dock to look at, its waterfall filled from a WAV
// file given on the command line (scripts/screenshot-spectrum makes one
// with sox), its scale on a CAT dial frequency and its CAT title bar.

#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "modehost/wavfile.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/common/demolook.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include <cmath>
#include <vector>

namespace {

// A VFO panel showing a fixed dial frequency.
class DialPanel : public QWidget, public CSpectrumCatPanel
{
public:
    QWidget *catPanelWidget() override { return this; }
    int catPanelCurrentVfo() const override { return 1; }
    double catPanelVfoFq(int) const override { return 14074000; }
    void catPanelSetVfoFq(double, int) override {}
    void catPanelWheel(QWheelEvent *) override {}
    void catPanelSpot(CKovDxData &) override {}
    QMetaObject::Connection catPanelOnClose(QObject *, std::function<void()>) override
    {
        return QMetaObject::Connection();
    }
};

class DemoHost : public CSpectrumHost
{
public:
    CSpectrumTitleBar *catTitleBar(const QString &) override { return m_pBar; }
    QDockWidget *createRxView(const QString &, SpectrumWidget *) override { return nullptr; }
    void focusLogBar() override {}
    CSpectrumTitleBar *m_pBar = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setSettingsFile(QDir::temp().filePath(QStringLiteral("spectrum_demo.ini")));
    Settings::setSavingDisabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    kovatest::applyDemoLook(app);

    QMainWindow main;
    DialPanel panel;
    CCatTitleBar cat(nullptr, nullptr);
    cat.setSaveSettingsOnDestroy(false);
    cat.setCatPanel(&panel);
    cat.setBaseColor(QStringLiteral("#ff8000"));
    DemoHost host;
    host.m_pBar = &cat;
    CSpectrumHost::setInstance(&host);

    auto *pDock = new SpectrumWidgetDock(&main);
    pDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
    pDock->setWindowTitle(QStringLiteral("Demo input (channel 1)"));
    auto *pSpectrum = new SpectrumWidget(pDock);
    pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
    auto *pBar = new CCatTitleBar(nullptr, pDock, pSpectrum);
    pBar->setSaveSettingsOnDestroy(false);
    pDock->setTitleBarWidget(pBar);
    pDock->setWidget(pSpectrum);
    pSpectrum->setTitleBar(pBar);
    pSpectrum->setSampleRate(11025);
    pSpectrum->setInputDeviceIndex(0);
    pSpectrum->slotSWBindCatChanged(QStringLiteral("IC-7300"));
    pSpectrum->setCurVfo(1);
    main.addDockWidget(Qt::BottomDockWidgetArea, pDock);

    // Ten lines a second of the file, newest at the top.
    if (argc > 1) {
        WAVFile wav;
        if (wav.open(QString::fromLocal8Bit(argv[1]), WAVFile::Read) == 0) {
            std::vector<float> f(11025 * 30);
            const int n = wav.readFloat(f.data(), int(f.size()));
            std::vector<short> s(size_t(qMax(n, 0)));
            for (int i = 0; i < n; ++i)
                s[size_t(i)] = short(std::lround(qBound(-1.0f, f[size_t(i)], 1.0f) * 32767.0f));
            for (int i = 0; i + 8192 <= n; i += 1102)
                pSpectrum->processSpectrumLine(s.data() + i);
        }
    }
    main.resize(1100, 520);
    main.show();
    main.resizeDocks({pDock}, {520}, Qt::Vertical);
    return app.exec();
}

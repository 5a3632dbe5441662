// Not a test: a spectrum dock to look at, its waterfall filled from a WAV
// file given on the command line (scripts/screenshot-spectrum makes one
// with sox), its scale on a CAT dial frequency and its CAT title bar, spot
// tags in several QSO states, the pins of two receive windows and the
// overlay panel open.

#include "cathost/cattitlebar.h"
#include "config/settings.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddeviceinfo.h"
#include "modehost/wavfile.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/common/demolook.h"
#include "tests/common/fakemainservices.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>

#include <cmath>
#include <vector>

namespace {

// A VFO panel showing a fixed dial frequency.
class DialPanel : public QWidget, public CSpectrumCatPanel
{
public:
    QWidget *catPanelWidget() override { return this; }
    int catPanelCurrentVfo() const override { return 1; }
    // The dial in Hz, whereas the spots in main carry kHz: 14074000 here is 14074.0 there, so the
    // spot at 14074.6 lies 600 Hz above the dial.
    double catPanelVfoFq(int) const override { return 14074000; }
    void catPanelSetVfoFq(double, int) override {}
    void catPanelWheel(QWheelEvent *) override {}
    void catPanelSpot(CKovDxData &) override {}
    // The callback is dropped and an unconnected handle returned, so closing this panel tells
    // nobody.
    QMetaObject::Connection catPanelOnClose(QObject *, std::function<void()>) override
    {
        return QMetaObject::Connection();
    }
};

// A mode at fixed frequencies.
class DemoMode : public CKovMode
{
public:
    // The three figures are fixed at construction. The getters just hand them back, so the pins
    // stay where main puts them.
    DemoMode(double dRx, double dTx, double dBandwidth) : m_dRx(dRx), m_dTx(dTx), m_dBandwidth(dBandwidth) {}
    double rxFrequency() override { return m_dRx; }
    double txFrequency() override { return m_dTx; }
    double bandwidth() override { return m_dBandwidth; }
    // Reports the transmit frequency as locked, which suits a mode whose two frequencies may
    // differ, as 700 and 900 do in main.
    bool isTxLocked() override { return true; }
    QString modeName() override { return QStringLiteral("BPSK31"); }
    double m_dRx, m_dTx, m_dBandwidth;
};

// A receive window as the spectrum sees it.
class DemoClient : public QWidget, public CSpectrumClient
{
public:
    // The parent owns the window through Qt's object tree and it stays hidden, since it serves as
    // a source of answers and not as something to look at. The mode is borrowed and has to outlive
    // any use of it.
    DemoClient(QWidget *pParent, CKovMode *pMode, bool bCurrent)
        : QWidget(pParent), m_pMode(pMode), m_bCurrent(bCurrent)
    {
        setObjectName(QStringLiteral("rxView"));
        hide();
    }
    CRxView *spectrumClientView() override { return nullptr; }
    CKovMode *spectrumClientMode() const override { return m_pMode; }
    // The sound key, channel and sample rate given here repeat those of the input device built in
    // main. Change them together, or the windows no longer describe the same input.
    QString spectrumClientSoundKey() const override { return QStringLiteral("demo"); }
    int spectrumClientChannel() const override { return 1; }
    int spectrumClientSampleRate() const override { return 11025; }
    SpectrumWidget *spectrumClientSpectrum() const override { return nullptr; }
    void spectrumClientSetOutputDevice(SoundDevice *, SoundDeviceInfo *) override {}
    void spectrumClientSetDial(double, const QString &) override {}
    void spectrumClientSetDockTitle(const QString &, const QString &) override {}
    bool spectrumClientIsCurrent() const override { return m_bCurrent; }
    CKovMode *m_pMode;
    bool m_bCurrent;
};

// The frequency is in kHz, fractions included, despite the prefix of the field it goes into.
// Fields not set here keep their defaults.
CKovDxData demoSpot(int iId, const char *pszCall, double dKHz, int iState, int iSource)
{
    CKovDxData d;
    d.m_IDdata = iId;
    d.m_stCall = QLatin1String(pszCall);
    d.m_iFq = dKHz;
    d.m_dxQSOState = iState;
    d.m_dxQSOSource = iSource;
    return d;
}

class DemoHost : public CSpectrumHost
{
public:
    // The name is ignored, so a request for any CAT bar gets the one main stored. Until m_pBar is
    // set the answer is null.
    CSpectrumTitleBar *catTitleBar(const QString &) override { return m_pBar; }
    QDockWidget *createRxView(const QString &, SpectrumWidget *) override { return nullptr; }
    void focusLogBar() override {}
    CSpectrumTitleBar *m_pBar = nullptr;
};

} // namespace

// The order matters: settings and look come before the widgets, the host before the CAT binding
// that needs it, and the device and receive windows before the spectrum is first shown.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Settings point to a file in the temp directory and saving is switched off before the first
    // widget exists, so a run of the demo leaves no changed settings behind.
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
    // The bar is filled in before the host becomes the global instance, so a lookup through the
    // instance cannot meet the null default.
    host.m_pBar = &cat;
    CSpectrumHost::setInstance(&host);

    auto *pDock = new SpectrumWidgetDock(&main);
    pDock->setFeatures(QDockWidget::DockWidgetVerticalTitleBar | QDockWidget::DockWidgetMovable);
    pDock->setWindowTitle(QStringLiteral("Demo input (channel 1)"));
    auto *pSpectrum = new SpectrumWidget(pDock);
    pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
    // This is the dock's own title bar. The bar named cat above is a separate one, which the host
    // hands out when the spectrum is bound to a CAT name.
    auto *pBar = new CCatTitleBar(nullptr, pDock, pSpectrum);
    pBar->setSaveSettingsOnDestroy(false);
    pDock->setTitleBarWidget(pBar);
    pDock->setWidget(pSpectrum);
    pSpectrum->setTitleBar(pBar);
    pSpectrum->setSampleRate(11025);
    SoundDeviceInfo input;
    input.key = QStringLiteral("demo");
    input.sampleRate = 11025;
    input.channel = 1;
    SoundDevice device(input);
    pSpectrum->setSoundDevice(&device, 0, 1);
    // One mode receives at 700 Hz and transmits at 900 Hz with no bandwidth, so its two pins stand
    // apart. The other has both at 350 Hz and a bandwidth of 250 Hz.
    DemoMode psk(700, 900, 0);
    DemoMode wide(350, 350, 250);
    // The pointers are not kept because the main window owns both clients. Just the first reports
    // itself as the current one.
    new DemoClient(&main, &psk, true);
    new DemoClient(&main, &wide, false);
    // Spots as the spot store would give them, their QSO states answered by
    // a stand-in main window.
    FakeMainServices services;
    // The states are keyed by call and may differ from the one in the spot: W1AW carries 0 in its
    // spot but 2 here. DL1ABC has no entry.
    services.m_states = {{QStringLiteral("EA8AA"), 1}, {QStringLiteral("JA1XYZ"), 101}, {QStringLiteral("W1AW"), 2}};
    // The requested range is ignored and the same four spots come back each time. They lie 600 to
    // 1150 Hz above the dial, with DL1ABC and JA1XYZ 50 Hz apart so that two tags crowd each
    // other.
    pSpectrum->setSpotQuery([](double, double) {
        return QList<CKovDxData> {
            demoSpot(1, "EA8AA", 14074.6, 1, DxSourceTelnet), demoSpot(2, "DL1ABC", 14075.1, 0, DxSourceRbn),
            demoSpot(3, "JA1XYZ", 14075.15, 101, DxSourceGrabbed), demoSpot(4, "W1AW", 14074.95, 0, DxSourceSavedQso)};
    });
    // The name needs no matching entry, because DemoHost answers any name with the same bar.
    pSpectrum->slotSWBindCatChanged(QStringLiteral("IC-7300"));
    pSpectrum->setCurVfo(1);
    main.addDockWidget(Qt::BottomDockWidgetArea, pDock);

    // Ten lines a second of the file, newest at the top.
    if (argc > 1) {
        WAVFile wav;
        // Zero means the file was opened. Otherwise the waterfall gets no lines and the window
        // still comes up.
        if (wav.open(QString::fromLocal8Bit(argv[1]), WAVFile::Read) == 0) {
            // Room for 30 seconds at 11025 samples a second, 330750 in all; what follows in a
            // longer file is not read.
            std::vector<float> f(11025 * 30);
            const int n = wav.readFloat(f.data(), int(f.size()));
            // A negative count would turn into a huge size, so it is raised to 0. Both loops below
            // then run zero times.
            std::vector<short> s(size_t(qMax(n, 0)));
            for (int i = 0; i < n; ++i)
                s[size_t(i)] = short(std::lround(qBound(-1.0f, f[size_t(i)], 1.0f) * 32767.0f));
            // Lines start 1102 samples apart, a tenth of a second, and each has 8192 samples from
            // its start to the end of the data or more. With n = 11025 the starts are 0, 1102 and
            // 2204; the next, 3306, would need 11498 samples.
            for (int i = 0; i + 8192 <= n; i += 1102)
                pSpectrum->processSpectrumLine(s.data() + i);
        }
    }
    main.resize(1100, 520);
    main.show();
    main.resizeDocks({pDock}, {520}, Qt::Vertical);
    // Runs once the event loop has been going for 300 ms, when the window has had time to get its
    // size. With the spectrum as context object the call is dropped if the spectrum is gone by
    // then.
    QTimer::singleShot(300, pSpectrum, [pSpectrum] {
        pSpectrum->updateDxSpots();
        // Opened under the pointer: opaque.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(pSpectrum->controls(), &enter);
        pSpectrum->controls()->expand();
        pSpectrum->update();
    });
    return app.exec();
}

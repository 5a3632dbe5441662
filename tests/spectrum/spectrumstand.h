#pragma once

// A spectrum window to work with in tests: a test mode, a receive window as
// the spectrum sees one, a VFO panel, the main window's CAT bars by name and
// a stand that puts them together (optionally on a CAT bar at 14074 kHz).

#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddeviceinfo.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumhost.h"
#include "spectrum/spectrumtitlebar.h"
#include "spectrum/spectrumwidget.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QtTest>

#include <memory>

namespace spectrumtest {

// A mode that records what the spectrum asks of it and keeps a locked
// frequency unless forced.
class TestMode : public CKovMode
{
public:
    void setRxFrequency(double dHz, bool bForce) override
    {
        m_lCalls << QStringLiteral("rx %1%2").arg(dHz, 0, 'f', 2).arg(bForce ? " force" : "");
        if (!m_bRxLocked || bForce)
            m_dRx = dHz;
    }
    void setTxFrequency(double dHz, bool bForce) override
    {
        m_lCalls << QStringLiteral("tx %1%2").arg(dHz, 0, 'f', 2).arg(bForce ? " force" : "");
        if (!m_bTxLocked || bForce)
            m_dTx = dHz;
    }
    double rxFrequency() override { return m_dRx; }
    double txFrequency() override { return m_dTx; }
    bool isRxLocked() override { return m_bRxLocked; }
    bool isTxLocked() override { return m_bTxLocked; }
    QString modeName() override { return m_stName; }
    double bandwidth() override { return m_dBandwidth; }

    QStringList m_lCalls;
    double m_dRx = 1500;
    double m_dTx = 1500;
    bool m_bRxLocked = false;
    bool m_bTxLocked = false;
    double m_dBandwidth = 0;
    QString m_stName = QStringLiteral("RTTY");
};

// A receive window as the spectrum sees one.
class FakeClient : public QWidget, public CSpectrumClient
{
public:
    explicit FakeClient(QWidget *pParent) : QWidget(pParent) { setObjectName(QStringLiteral("rxView")); }
    CRxView *spectrumClientView() override { return reinterpret_cast<CRxView *>(this); }
    CKovMode *spectrumClientMode() const override { return m_pMode; }
    QString spectrumClientSoundKey() const override { return QString(); }
    int spectrumClientChannel() const override { return 0; }
    int spectrumClientSampleRate() const override { return 0; }
    SpectrumWidget *spectrumClientSpectrum() const override { return nullptr; }
    void spectrumClientSetOutputDevice(SoundDevice *, SoundDeviceInfo *) override {}
    void spectrumClientSetDial(double dKHz, const QString &) override { m_dDialKHz = dKHz; }
    void spectrumClientSetDockTitle(const QString &stText, const QString &stColor) override
    {
        m_stTitle = stText + QLatin1Char(' ') + stColor;
    }
    bool spectrumClientIsCurrent() const override { return m_bCurrent; }
    bool spectrumClientIsCW() const override { return m_bCW; }
    QString spectrumClientModeName() const override { return m_pMode ? m_pMode->modeName() : QString(); }
    void spectrumClientSetViewNumber(short iNumber) override
    {
        if (iNumber == m_iNumber)
            return;
        m_iNumber = iNumber;
        m_stDockTitle = spectrumClientDockTitle(iNumber, spectrumClientModeName());
    }

    CKovMode *m_pMode = nullptr;
    bool m_bCurrent = false;
    bool m_bCW = false;
    double m_dDialKHz = -1;
    QString m_stTitle;
    short m_iNumber = 0;
    QString m_stDockTitle;
};

// A VFO panel.
class TestPanel : public QWidget, public CSpectrumCatPanel
{
public:
    QWidget *catPanelWidget() override { return this; }
    int catPanelCurrentVfo() const override { return 1; }
    double catPanelVfoFq(int) const override { return m_dFq; }
    void catPanelSetVfoFq(double dHz, int) override { m_dFq = dHz; }
    void catPanelWheel(QWheelEvent *) override { ++m_iWheels; }
    void catPanelSpot(CKovDxData &) override {}
    QMetaObject::Connection catPanelOnClose(QObject *, std::function<void()>) override
    {
        return QMetaObject::Connection();
    }
    double m_dFq = 14074000;
    int m_iWheels = 0;
};

// The main window's CAT bars by name.
class TestHost : public CSpectrumHost
{
public:
    TestHost() { setInstance(this); }
    ~TestHost() override { setInstance(nullptr); }
    CSpectrumTitleBar *catTitleBar(const QString &stName) override
    {
        ++m_iLookups;
        return m_mapBars.value(stName);
    }
    QDockWidget *createRxView(const QString &, SpectrumWidget *) override { return nullptr; }
    void focusLogBar() override { ++m_iFocus; }
    QMap<QString, CSpectrumTitleBar *> m_mapBars;
    int m_iLookups = 0;
    int m_iFocus = 0;
};

// Runs a paint now (the pins and the tuning window come from the last one).
inline void paintNow(SpectrumWidget *pSpectrum)
{
    pSpectrum->grab();
}

// A move with the left button held or none.
inline void moveTo(QWidget *pWidget, const QPoint &pt, Qt::MouseButtons buttons = Qt::NoButton,
                   Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pt), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(pWidget, &event);
}

inline QAction *zoomAction(double dFactor)
{
    auto *pAction = new QAction;
    pAction->setData(dFactor);
    return pAction;
}

// A spectrum with a device (so receive windows count as bound) and one
// receive window with a test mode.
struct Stand
{
    Stand() : device(info())
    {
        pSpectrum = new SpectrumWidget(&main);
        main.setCentralWidget(pSpectrum);
        pClient = new FakeClient(&main);
        pClient->m_pMode = &mode;
        pClient->hide();
        pSpectrum->setSampleRate(11025);
        std::unique_ptr<QAction> x1(zoomAction(1));
        pSpectrum->slotChangeZoom(x1.get());
        pSpectrum->setSoundDevice(&device, 0, 1);
        pSpectrum->setFixedSize(1024, 400);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        paintNow(pSpectrum);
    }
    static SoundDeviceInfo info()
    {
        SoundDeviceInfo d;
        d.key = QStringLiteral("test-input");
        d.sampleRate = 11025;
        d.channel = 1;
        return d;
    }
    QMainWindow main;
    SoundDevice device;
    SpectrumWidget *pSpectrum = nullptr;
    FakeClient *pClient = nullptr;
    TestMode mode;
};

// The stand with its spectrum bound to a CAT bar "IC-7300" on a panel at
// 14074000 Hz.
struct BoundStand
{
    BoundStand()
    {
        bar.setCatPanel(&panel);
        host.m_mapBars.insert(QStringLiteral("IC-7300"), &bar);
        s.pSpectrum->slotSWBindCatChanged(QStringLiteral("IC-7300"));
    }
    Stand s;
    TestHost host;
    TestPanel panel;
    CSpectrumTitleBar bar {nullptr, nullptr};
};

} // namespace spectrumtest

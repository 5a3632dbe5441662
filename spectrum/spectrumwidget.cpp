/*
 * Turns sample blocks from one channel of a sound device into a scrolling waterfall and draws it
 * under a radio-frequency scale with pins and bookmark tags. setSoundDevice() connects the device,
 * slotSpectrumReady() compares each block with the last one, processSpectrumLine() puts a new line
 * into a mirrored ring, and paintEvent() shows the newest lines. A repaint is left out while
 * neither the visible lines nor the values listed by scene() have changed. The scale strip is
 * cached and must be dropped whenever base frequency, sample rate or zoom changes. Bound receive
 * windows supply the pins and the CW pitch that moves the scale, so paintEvent() looks up the
 * tuning window before it draws the scale.
 */
#include "spectrum/spectrumwidget.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "modehost/fft.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "spectrum/magnifierwidget.h"
#include "spectrum/spectrumclient.h"
#include "spectrum/spectrumcontrols.h"
#include "spectrum/spectrumkiwititlebar.h"
#include "spectrum/spectrumtitlebar.h"

#include <QAction>
#include <QDockWidget>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QSlider>
#include <algorithm>

#include <cmath>
#include <cstring>
#include <new>

Q_LOGGING_CATEGORY(lcSpectrum, "kova.spectrum")

int SpectrumWidget::s_iInstances = 0;

namespace {

// The bin values of the line last processed by any spectrum.
float s_afBins[SpectrumLine::kBins];

// Pixels in one copy of the waterfall, 4096 x 1200 = 4,915,200. The ring holds two copies, so this
// is also the distance from a line to its mirror.
constexpr int kImagePixels = SpectrumLine::kBins * SpectrumWidget::kLines;

} // namespace

// The array belongs to all spectra together: the next line computed by another spectrum overwrites
// it, while a line copied for unchanged input leaves it alone. Callers that need the values later
// must copy them.
const float *SpectrumWidget::lastBins()
{
    return s_afBins;
}

// Buffers, window, FFT and palette are made here, before a device can be connected, because the
// first sample block uses all of them.
SpectrumWidget::SpectrumWidget(QWidget *parent) : QMainWindow(parent)
{
    // A QMainWindow is a window of its own unless told otherwise; the
    // spectrum lives inside its dock.
    setWindowFlags(Qt::Widget);
    m_iNumber = ++s_iInstances;
    m_afWindow.reset(new float[SpectrumLine::kSamples]);
    SpectrumLine::analysisWindow(m_afWindow.get());
    m_pFft = std::make_unique<Cfft>(Cfft::Hann);
    setMinimumSize(0, 0);
    setAutoFillBackground(false);
    // paintEvent() covers the whole window, so nothing under it (the dock,
    // the main window) is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_psSamples.reset(new short[SpectrumLine::kSamples]());
    m_afX.reset(new float[SpectrumLine::kSamples]());
    // calloc() reports failure by returning null instead of throwing, so the check below turns
    // that into the exception a failed new would give.
    m_pRing.reset(static_cast<quint32 *>(std::calloc(2 * size_t(kImagePixels), sizeof(quint32))));
    if (!m_pRing)
        throw std::bad_alloc();
    // The bins are shared, so opening another spectrum also clears what lastBins() shows until the
    // next line is computed.
    std::memset(s_afBins, 0, sizeof(s_afBins));
    createPalette();
    int iRate = 11025;
    {
        Settings settings;
        settings.beginGroup(QStringLiteral("Audio"));
        settings.beginGroup(QStringLiteral("Input"));
        iRate = settings.value(QStringLiteral("SampleRate"), 11025).toInt();
    }
    setStyleSheet(QStringLiteral("background-color: #000;"));
    // On this first call the member defaults give a user zoom of 0.25 / 0.25 = 1, so the zoom
    // becomes rate / 11025: 1 at 11025 Hz, 4 at 44100 Hz.
    setSampleRate(iRate);
    m_pControls = new SpectrumControls(this);
    m_pControls->show();
    // Each line reads the panel's slider values.
    m_iBrightness = m_pControls->brightnessSlider()->value();
    m_iContrast = m_pControls->contrastSlider()->value();
    // The sliders are connected after their values were read, so taking over the start values
    // writes no status messages.
    connect(m_pControls->brightnessSlider(), &QSlider::valueChanged, this, &SpectrumWidget::slotBrightness);
    connect(m_pControls->contrastSlider(), &QSlider::valueChanged, this, &SpectrumWidget::slotContrast);
    connect(m_pControls->speedSlider(), &QSlider::valueChanged, this, &SpectrumWidget::slotWaterFallSpeed);
    if (globalSettings)
        connect(globalSettings, &CGlobalSettings::signalGlobalColorsChanged, this, &SpectrumWidget::slotColorsChanged);
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSActiveContestMode, this,
            &SpectrumWidget::slotActiveContestMode);
    // Without tracking, Qt sends move events only while a button is held, and a plain hover would
    // go unnoticed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    slotColorsChanged();
    startTimer(2000, Qt::CoarseTimer);
}

// The process-wide map from CAT bars to spectra holds plain pointers, so the entry must go before
// this object does.
SpectrumWidget::~SpectrumWidget()
{
    CSpectrumTitleBar::removeSpectrum(this);
    --s_iInstances;
}

QWidget *SpectrumWidget::topWindow() const
{
    // The main window is the top ancestor, also while the dock floats.
    QWidget *pTop = const_cast<SpectrumWidget *>(this);
    while (pTop->parentWidget())
        pTop = pTop->parentWidget();
    return pTop;
}

void SpectrumWidget::showEvent(QShowEvent *pEvent)
{
    QMainWindow::showEvent(pEvent);
}

void SpectrumWidget::resizeEvent(QResizeEvent *pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    if (m_pControls)
        m_pControls->collapse(pEvent);
}

// The timer started in the constructor refreshes the spot markers every two seconds, also when no
// samples arrive.
void SpectrumWidget::timerEvent(QTimerEvent *)
{
    updateDxSpots();
}

// ---------------------------------------------------------------------------
// Lines

void SpectrumWidget::createPalette()
{
    m_palette.resize(SpectrumLine::kPaletteSize);
    SpectrumLine::palette(reinterpret_cast<quint32 *>(m_palette.data()));
}

void SpectrumWidget::processSpectrumLine(const short *pSamples, bool bSameInput)
{
    constexpr size_t kLineBytes = sizeof(quint32) * SpectrumLine::kBins;
    const bool bHadLine = m_pImage != nullptr;
    // One line up the ring: the lines below it are the older ones, read on
    // into the mirror.
    m_iRingLine = (m_iRingLine + kLines - 1) % kLines;
    quint32 *pLine = m_pRing.get() + size_t(m_iRingLine) * SpectrumLine::kBins;
    const quint32 *pPrevious = pLine + SpectrumLine::kBins;
    // A copy is right only if the previous line exists and was coloured with the present
    // brightness and contrast; otherwise a slider move would not show while the input stays the
    // same.
    if (bSameInput && bHadLine && m_iLineBrightness == m_iBrightness && m_iLineContrast == m_iContrast) {
        std::memcpy(pLine, pPrevious, kLineBytes);
        // The cap is one above the ring height because slotSpectrumReady() asks for more equal
        // lines than are visible, and up to 1200 can be visible.
        m_iSameLines = std::min(m_iSameLines + 1, kLines + 1);
    } else {
        SpectrumLine::process(pSamples, m_afWindow.get(), *m_pFft, m_afX.get(), s_afBins,
                              reinterpret_cast<const quint32 *>(m_palette.constData()), m_iBrightness, m_iContrast,
                              pLine);
        m_iLineBrightness = m_iBrightness;
        m_iLineContrast = m_iContrast;
        // New samples may still draw the line under it (a level below the
        // palette's floor in every bin).
        m_iSameLines = std::memcmp(pLine, pPrevious, kLineBytes) == 0 ? std::min(m_iSameLines + 1, kLines + 1) : 1;
    }
    std::memcpy(pLine + size_t(kImagePixels), pLine, kLineBytes);
    m_pImage = pLine;
}

// Blocks from another device or channel are dropped, as the device's signal is not tied to one
// channel. The data must hold a full block of kSamples values; it is copied here, so the sender's
// buffer need not outlive the call.
void SpectrumWidget::slotSpectrumReady(SoundDevice *sender, int chan, short *data)
{
    if (!sender || !data || sender != m_pSoundDevice || chan != m_iSoundChannel)
        return;
    const bool bSameInput = std::memcmp(m_psSamples.get(), data, sizeof(short) * SpectrumLine::kSamples) == 0;
    if (!bSameInput)
        std::memcpy(m_psSamples.get(), data, sizeof(short) * SpectrumLine::kSamples);
    processSpectrumLine(m_psSamples.get(), bSameInput);
    // The visible lines all equal the one under them: the scroll shows the
    // same picture, so unless the scene around it moved there is nothing to
    // paint.
    const int iVisible = qBound(0, height() - kScaleHeight, kLines);
    // With a height of 426 pixels, 400 lines are visible and 401 equal ones are needed, because
    // the line scrolling out must match too. scene() stands last since it searches the receive
    // windows, and the cheaper tests usually settle the matter first.
    const bool bStill = m_iSameLines > iVisible && m_sincePaint.isValid() && m_sincePaint.elapsed() < kStillRepaintMs
                        && scene() == m_lastScene;
    if (!bStill)
        repaint();
    // This is sent for skipped repaints as well; the point (-1, -1) stands in place of a pointer
    // position.
    if (m_pMagnifier && m_pMagnifier->isVisible() && m_iMouseState != 2)
        emit signalMagnify(QPoint(-1, -1), 0.0);
}

// Keeps the user's zoom while the rate changes, so a hertz keeps its width on screen: 8192 / 11025
// x 1 and 8192 / 44100 x 4 both give about 0.743 pixels.
void SpectrumWidget::setSampleRate(double dValue)
{
    // The user's factor must be taken out with the old scale, before the scale is replaced below.
    const double dUser = m_dZoom / m_dZoomScale;
    m_dSampleRate = dValue;
    m_dZoomScale = dValue / 11025;
    m_dZoom = dUser * 4 * 0.25 * m_dZoomScale;
    dropScale();
    repaint();
    if (m_pMagnifier) {
        m_pMagnifier->setSampleRate(m_dSampleRate);
        m_pMagnifier->setSpectrumZoom(m_dZoom);
        m_pMagnifier->update();
    }
}

// The action carries the zoom in quarters: a value of 4 at 44100 Hz gives 4 x 0.25 x 4 = 4, the
// same as the start zoom at that rate.
void SpectrumWidget::slotChangeZoom(QAction *pAction)
{
    m_dZoom = pAction->data().toDouble() * 0.25 * m_dZoomScale;
    MagnifierWidget::setLastSpectrumZoom(m_dZoom);
    if (m_pMagnifier) {
        m_pMagnifier->setSpectrumZoom(m_dZoom);
        m_pMagnifier->update();
    }
    dropScale();
    // The offset counts drawn pixels, so a value from the old zoom would point at another
    // frequency.
    m_dOffset = 0;
    repaint();
}

// The new level colours lines from the next one on; those already in the ring keep their colours.
void SpectrumWidget::slotBrightness(int iValue)
{
    m_iBrightness = iValue;
    if (CMainServices *pServices = CMainServices::instance())
        pServices->statusMessage(tr("Brightness ") + QString::number(iValue));
}

void SpectrumWidget::slotContrast(int iValue)
{
    m_iContrast = iValue;
    if (CMainServices *pServices = CMainServices::instance())
        pServices->statusMessage(tr("Contrast ") + QString::number(iValue));
}

// No speed is stored here; the signal carries the value to whoever sets the line rate.
void SpectrumWidget::slotWaterFallSpeed(int iValue)
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->statusMessage(tr("Waterfall speed ") + QString::number(iValue));
    emit signalWaterFallSpeed(iValue);
}

void SpectrumWidget::slotActiveContestMode(QObject *, bool)
{
    updateDxSpots();
}

// ---------------------------------------------------------------------------
// Paint

void SpectrumWidget::dropScale()
{
    // An empty pointer marks the strip as stale, and the next drawScale() builds it again.
    m_pScalePixmap.reset();
}

// Collects the bound windows that are not voice ones and hands them the dial frequency in kHz with
// its band name. The name is empty outside the known bands, and the dial is 0 without a CAT bar.
// On a KiwiSDR spectrum the windows are listed but their dial is left untouched.
void SpectrumWidget::rebuildPinViews()
{
    m_lstPinViews.clear();
    double dDialKHz = 0;
    if (!m_bKiwi && m_pCatBar)
        dDialKHz = m_pCatBar->getVfoFq(m_iCurVfo) / 1000.0;
    BandRecord band;
    const bool bBand = !m_bKiwi && findBandByFrequency(dDialKHz, band);
    for (CSpectrumClient *pClient : boundClients(this)) {
        if (pClient->spectrumClientIsVoice())
            continue;
        m_lstPinViews.append(pClient);
        if (!m_bKiwi)
            pClient->spectrumClientSetDial(dDialKHz, bBand ? band.bandName : QString());
    }
}

// Brings the base frequency up to date first, since a change makes the strip, the spot markers and
// the audio history stale. Ticks are cached in a pixmap as wide as the drawn spectrum or the
// window, whichever is larger; labels are placed at each paint.
void SpectrumWidget::drawScale(QPainter &painter)
{
    // Signed 64-bit arithmetic lets the CW pitch take the sum below zero, for example with no dial
    // frequency; it is then clamped to 0 instead of wrapping.
    qint64 iBase = 0;
    if (m_pCatBar)
        iBase = qint64(m_pCatBar->getVfoFq(m_iCurVfo));
    iBase += qint64(cwPitch());
    const quint32 uBase = quint32(qMax<qint64>(0, iBase));
    if (uBase != m_uBaseFq) {
        m_uBaseFq = uBase;
        dropScale();
        updateDxSpots();
        // Audio recorded so far belongs to the old base frequency. Channels count from 1 here,
        // while the history index counts from 0.
        if (m_pSoundDevice && m_iSoundChannel > 0)
            m_pSoundDevice->clearHistory(m_iSoundChannel - 1);
    }
    const int iDrawn = int(std::lround(SpectrumLine::kBins * m_dZoom));
    const int pw = qMax(width(), iDrawn);
    const bool bMirrored = isMirrored();
    if (!m_pScalePixmap) {
        m_pScalePixmap = std::make_unique<QPixmap>(pw, kScaleHeight);
        m_pScalePixmap->fill(Qt::black);
        m_lScaleLabels.clear();
        QPainter p(m_pScalePixmap.get());
        p.setPen(Qt::white);
        // In zero beat the scale starts at 0 and so reads audio frequency instead of radio
        // frequency.
        const qint64 b0 = m_bZeroBeat ? 0 : qint64(m_uBaseFq);
        // Starts at a multiple of 100 Hz just outside the edge: a base of 14,074,050 gives
        // 14,073,900, or 14,074,100 when mirrored. Multiples of 100 are what the tests for 500 and
        // 1000 below rely on.
        qint64 t = (b0 / 100) * 100 + (bMirrored ? 100 : -100);
        const qint64 step = bMirrored ? -100 : 100;
        QVector<QLine> ticks;
        // At most 500 ticks are made, which spans 50 kHz; normally the break at the strip's edge
        // ends the loop earlier.
        for (int n = 0; n < 500; ++n, t += step) {
            const qint64 a = bMirrored ? b0 - t : t - b0;
            // kSamples / rate is the number of bins per hertz. At 11025 Hz and zoom 1, a tone 1000
            // Hz above the base lands in column 743.
            int x = int(SpectrumLine::kSamples / m_dSampleRate * double(a) * m_dZoom);
            if (bMirrored) {
                x = pw - x;
                if (x < 0)
                    break;
            } else if (x >= pw) {
                break;
            }
            if (t % 1000 == 0)
                m_lScaleLabels.append(qMakePair(x, QStringLiteral("%L1").arg(t / 1000)));
            if (t % 500 == 0)
                ticks << QLine(x, 20, x, 30);
            else
                ticks << QLine(x, 23, x, 25);
        }
        p.drawLines(ticks);
    }
    // A mirrored strip has its origin at the right edge, so at offset 0 its right end meets the
    // window's: a strip of 4096 in a window of 1000 starts at -3096. The waterfall image in
    // paintEvent() is placed by the same rule.
    const int x = bMirrored ? int(std::lround(-m_dOffset - (pw - width()))) : int(std::lround(-m_dOffset));
    painter.drawPixmap(x, 0, *m_pScalePixmap);
    // The labels go over the ticks at every paint: each centred on its
    // tick, one that would run over an edge of the window stands against
    // that edge, so the last one shown reads whole.
    painter.save();
    painter.setPen(Qt::white);
    const QFontMetrics fm = painter.fontMetrics();
    for (const auto &label : qAsConst(m_lScaleLabels)) {
        const int iTick = x + label.first;
        if (iTick < 0 || iTick >= width())
            continue;
        const int w = fm.horizontalAdvance(label.second) + 2;
        QRect r(iTick - w / 2, 7, w, 10);
        if (r.right() >= width())
            r.moveRight(width() - 1);
        // The left edge is tested last, so a label wider than the window shows its beginning.
        if (r.left() < 0)
            r.moveLeft(0);
        painter.drawText(r, Qt::AlignCenter | Qt::TextDontClip, label.second);
    }
    painter.restore();
}

// Lists as numbers what a paint depends on besides the waterfall, and refreshes the list of pin
// windows on the way. Anything new that gets drawn should be added here, or its change may wait
// for the timed repaint while the input is silent. A window without a mode adds fewer values, so
// gaining or losing one changes the key too.
QVector<double> SpectrumWidget::scene()
{
    rebuildPinViews();
    const CMainServices *pServices = CMainServices::instance();
    QVector<double> key({double(width()), double(height()), m_dOffset, m_dZoom, double(isMirrored()),
                         m_pCatBar ? double(m_pCatBar->getVfoFq(m_iCurVfo)) : 0.0, cwPitch(),
                         double(m_Bookmarks.size()), double(qHash(m_stDeviceTitle)), double(m_iSoundInfoIndex),
                         double(pServices && pServices->generalSettings().m_bShowHairLines),
                         double(m_lstPinViews.size())});
    for (CSpectrumClient *pClient : qAsConst(m_lstPinViews)) {
        CKovMode *pMode = pClient->spectrumClientMode();
        key << double(quintptr(pClient)) << double(pClient->spectrumClientIsCurrent());
        if (pMode)
            key << pMode->rxFrequency() << pMode->txFrequency() << pMode->bandwidth() << pMode->centerOffset()
                << double(pMode->isTxLocked());
    }
    return key;
}

void SpectrumWidget::paintEvent(QPaintEvent *)
{
    // The key is stored with the time of the paint, so slotSpectrumReady() compares against what
    // is really on screen, whatever caused the paint.
    m_lastScene = scene();
    m_sincePaint.start();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_pImage) {
        painter.setClipRect(rect());
        const int iHeight = qBound(0, height() - kScaleHeight, kLines);
        if (iHeight > 0) {
            // The image wraps the ring memory without copying it. The clamped height keeps it
            // within the 1200 lines that lie in one piece from m_pImage on.
            const QImage image(reinterpret_cast<const uchar *>(m_pImage), SpectrumLine::kBins, iHeight,
                               SpectrumLine::kBins * 4, QImage::Format_RGB32);
            const int e = int(std::lround(SpectrumLine::kBins * m_dZoom));
            // Stops the view at the end of the spectrum: with 4096 pixels drawn and a window of
            // 1000, an offset of 3500 becomes 3096. A window wider than the spectrum keeps its
            // offset.
            if (width() + m_dOffset >= e && width() < e)
                m_dOffset = e - width();
            QRect target(int(std::lround(-m_dOffset)), kScaleHeight, e, iHeight);
            if (isMirrored()) {
                target.moveLeft(int(std::lround(width() - (e + m_dOffset))));
                painter.drawImage(target, image.mirrored(true, false));
            } else {
                painter.drawImage(target, image);
            }
        }
    }
    // Must come before drawScale(), whose base frequency uses the CW pitch of this window. The
    // lookup may also change the current VFO that the scale reads.
    m_pTuningView = tuningClient();
    drawScale(painter);
    if (m_pMagnifier)
        m_pMagnifier->setMirrored(isMirrored());
    drawRxTxPins(&painter);
    drawBookmarkTags(&painter);
    if (!m_stDeviceTitle.isEmpty()) {
        painter.setPen(QPen(QColor(255, 255, 127, 200), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawText(rect(), 0xC4,
                         m_stDeviceTitle + QStringLiteral(" bookmarks:") + QString::number(m_Bookmarks.size()));
    }
    if (m_iSoundInfoIndex == -1) {
        painter.setPen(Qt::red);
        painter.drawText(rect(), Qt::AlignCenter, tr("No audio source attached."));
    }
}

// ---------------------------------------------------------------------------
// Devices

void SpectrumWidget::setSoundDevice(SoundDevice *pDevice, int iInfoIndex, int iChannel)
{
    // The KiwiSDR bar's requests go to the relays of the KiwiSDR input.
    auto *pKiwiBar = qobject_cast<CSpectrumKiwiTitleBar *>(m_pTitleBar);
    // The old input is still in m_pSoundDevice here, so its relays have to be released before the
    // member is replaced. Setting the same device again keeps them.
    if (pKiwiBar && m_pSoundDevice && m_pSoundDevice->isKiwi() && m_pSoundDevice != pDevice)
        pKiwiBar->disconnectSoundInput(m_pSoundDevice->soundInput());
    if (pKiwiBar && pDevice && pDevice->isKiwi() && !pKiwiBar->connectSoundInput(pDevice->soundInput()))
        qCWarning(lcSpectrum) << "SpectrumWidget::setSoundDevice: the KiwiSDR bar did not reach its input";
    // Also needed when the same device is set again: a second connection would process each block
    // twice and scroll at double speed.
    if (m_pSoundDevice)
        disconnect(m_pSoundDevice, &SoundDevice::signalSpectrumReady, this, &SpectrumWidget::slotSpectrumReady);
    m_pSoundDevice = pDevice;
    // A spectrum of the KiwiSDR input stays the KiwiSDR spectrum: its clicks
    // go to the KiwiSDR receiver and it numbers no receive windows.
    if (pDevice && pDevice->isKiwi())
        setKiwi(true);
    m_iSoundInfoIndex = pDevice ? iInfoIndex : -1;
    m_iSoundChannel = iChannel;
    // A direct connection runs the slot inside the device's emit, while the sample pointer is
    // still valid.
    if (pDevice)
        connect(pDevice, &SoundDevice::signalSpectrumReady, this, &SpectrumWidget::slotSpectrumReady,
                Qt::DirectConnection);
}

// Returns the windows fed by this device, channel and rate, those placed under the filter and
// those under no spectrum. Without a filter or an open device the list is empty.
QList<CSpectrumClient *> SpectrumWidget::boundClients(QObject *pFilter) const
{
    QList<CSpectrumClient *> result;
    if (!pFilter || !m_pSoundDevice)
        return result;
    const SoundDeviceInfo &device = m_pSoundDevice->deviceInfo();
    const QWidget *pTop = topWindow();
    // Searching the whole widget tree is costly and happens at every paint, so the result is kept
    // until the client generation or the top window changes. The cached pointers turn null when a
    // widget is destroyed, hence the test in the loop below.
    if (m_uCachedGeneration != CSpectrumClient::generation() || m_pCachedTop != pTop) {
        m_lCachedViews.clear();
        for (QWidget *pWidget : pTop->findChildren<QWidget *>(QStringLiteral("rxView")))
            m_lCachedViews.append(pWidget);
        m_uCachedGeneration = CSpectrumClient::generation();
        m_pCachedTop = pTop;
    }
    for (const QPointer<QWidget> &pWidget : qAsConst(m_lCachedViews)) {
        if (!pWidget)
            continue;
        // The object name alone does not prove the type, so a widget that is no spectrum client is
        // passed over.
        auto *pClient = dynamic_cast<CSpectrumClient *>(pWidget.data());
        if (!pClient)
            continue;
        const bool bFed = pClient->spectrumClientSoundKey() == device.key
                          && pClient->spectrumClientChannel() == m_iSoundChannel
                          && pClient->spectrumClientSampleRate() == int(device.sampleRate);
        SpectrumWidget *pOwn = pClient->spectrumClientSpectrum();
        if (bFed || pOwn == pFilter || !pOwn)
            result.append(pClient);
    }
    return result;
}

QList<CRxView *> SpectrumWidget::rxViews(QObject *pFilter) const
{
    QList<CRxView *> result;
    for (CSpectrumClient *pClient : boundClients(pFilter))
        result.append(pClient->spectrumClientView());
    return result;
}

// Walks up from each bound window to the nearest dock and closes that one, not a dock further out.
// A window outside a dock stays open.
void SpectrumWidget::closeRxViews()
{
    for (CSpectrumClient *pClient : boundClients(this)) {
        auto *pWidget = dynamic_cast<QWidget *>(pClient);
        for (QWidget *p = pWidget; p; p = p->parentWidget()) {
            if (auto *pDock = qobject_cast<QDockWidget *>(p)) {
                pDock->close();
                break;
            }
        }
    }
}

// Picks the current receive window if it is bound here, else the first bound one, else null. This
// is more than a lookup: for a current window it also takes over the CAT bar's VFO and tells the
// title bar, which counts VFOs from 0.
CSpectrumClient *SpectrumWidget::tuningClient()
{
    const QList<CSpectrumClient *> clients = boundClients(this);
    for (CSpectrumClient *pClient : clients) {
        if (!pClient->spectrumClientIsCurrent())
            continue;
        if (m_pCatBar && m_pCatBar->currentVfo() != m_iCurVfo) {
            m_iCurVfo = m_pCatBar->currentVfo();
            if (m_pTitleBar)
                m_pTitleBar->slotVFOchanged(m_iCurVfo - 1);
        }
        return pClient;
    }
    return clients.isEmpty() ? nullptr : clients.first();
}

CRxView *SpectrumWidget::tuningView()
{
    CSpectrumClient *pClient = tuningClient();
    return pClient ? pClient->spectrumClientView() : nullptr;
}

// Uses the tuning window found by the last paint. With a dial of 14,000,000 and a transmit tone of
// 700 Hz the base becomes 13,999,300, so the tone itself reads 14,000,000; on lower sideband the
// base is 14,000,700 and the scale counts down to the same reading.
double SpectrumWidget::cwPitch() const
{
    if (!m_pTuningView || !m_pTuningView->spectrumClientIsCW() || !m_pTuningView->spectrumClientMode())
        return 0;
    const double dTx = m_pTuningView->spectrumClientMode()->txFrequency();
    return m_bReversed ? dTx : -dTx;
}

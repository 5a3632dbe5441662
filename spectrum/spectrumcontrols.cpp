/*
 * Lays a panel of sliders and bookmark buttons over the edge of a spectrum, where it rests as a
 * dimmed 32 x 32 arrow. Entering with the mouse brightens it, releasing a button opens it and
 * leaving closes and dims it again. Three animations of equal length move the panel, move the
 * arrow inside it and fade the whole. collapse() computes the resting place, setPlacement()
 * rebuilds the grid for an edge, and expand() needs that grid for its width. The opacity effect
 * reuses one picture for as long as isResting() holds.
 */
#include "spectrum/spectrumcontrols.h"

#include "config/settings.h"
#include "spectrum/spectrumwidget.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QSlider>

#include <algorithm>

// Shared by all panels: while one is held down, collapse() does nothing in any of them.
bool SpectrumControls::s_bPressed = false;

namespace {

// One duration for all three animations, so that panel and arrow keep step.
constexpr int kAnimationMs = 250;
constexpr double kDimmed = 0.35;
// Indexes into m_aArrows; setPlacement() picks the arrow that points away from the panel's edge,
// the way it opens.
constexpr int kArrowLeft = 0;
constexpr int kArrowDown = 1;
constexpr int kArrowRight = 2;
constexpr int kArrowUp = 3;

// The id selector keeps the frame off the children; it matches the object name given to the
// container in the constructor.
const char kContainerStyle[] = "#gridLayoutWidget {border-radius: 5px; border: 1px solid rgb(120, 135, 149); }";
const char kSliderStyle[] =
    "QSlider::groove:vertical {border: 1px solid #bbb; background: #0099e6; border-radius: 4px; width: 6px; } "
    "QSlider::handle:vertical{ background: #00ace6; border: 1px solid #5c5c5c; height: 12px; margin-left: -6px; "
    "margin-right: -6px; border-radius: 6px; } QSlider::sub-page:vertical { background: qlineargradient(x1: 0, y1: "
    "0,    x2: 0, y2: 1, stop: 0 #336600, stop: 1 #59b300); border: 1px solid #777; border-radius: 4px; }  "
    "QSlider::add-page:vertical { background: qlineargradient(x1: 0, y1: 0,    x2: 0, y2: 1,     stop: 0 #73e600, "
    "stop: 1 #bfff80); border: 1px solid #777; border-radius: 4px; }  QSlider::handle:vertical:hover { background: "
    "#ccf2ff; border: 1px solid #444; border-radius: 4px; } ";
const char kButtonStyle[] =
    "QPushButton{ border: 1px solid #bbb; background: rgb(89, 89, 89); border-radius: 4px; height: 22px; } "
    "QPushButton::hover { background: rgb(104, 104, 104); border: 1px solid #444; border-radius: 4px; height: "
    "22px; } ";
const char kArrowStyle[] = "background-color:rgba(255, 255, 255, 0);";

// The settings keys with their defaults.
const char kAlignmentKey[] = "Alignment";
const char kOrientationKey[] = "Orientation";
const char kBrightnessKey[] = "Brightness";
const char kContrastKey[] = "Contrast";
const char kSpeedKey[] = "WaterFallSpeed";
// These serve twice, for new sliders and for keys missing from the settings, and have to lie
// within the ranges given to makeSlider().
constexpr int kDefaultBrightness = 120;
constexpr int kDefaultContrast = 50;
constexpr int kDefaultSpeed = 5;

} // namespace

// QGraphicsOpacityEffect renders its widget into a new pixmap at every paint
// of whatever lies under it: under the dimmed arrow the spectrum scrolls ten
// times a second, and each time the panel, its layout and its children were
// rendered anew to the same picture. This effect keeps the picture while the
// panel rests collapsed and dimmed (it shows only its background and the
// arrow then) and renders it again after any event of the panel or the
// arrow, a change of the arrow or of the painter's place; while the panel
// moves, fades or is open it draws as QGraphicsOpacityEffect does.
class SpectrumControls::DimmedPicture : public QGraphicsOpacityEffect
{
public:
    // The arrow label has to exist already, since its events are filtered from here on.
    explicit DimmedPicture(SpectrumControls *pControls) : QGraphicsOpacityEffect(pControls), m_pControls(pControls)
    {
        pControls->installEventFilter(this);
        pControls->m_pArrow->installEventFilter(this);
    }
    // A null picture doubles as the mark that nothing is kept.
    void invalidate() { m_picture = QPixmap(); }
    bool isKept() const { return !m_picture.isNull(); }

protected:
    void draw(QPainter *pPainter) override
    {
        // At the ends of the range, and while anything moves, the base class draws. The kept
        // picture is dropped so that the next rest does not start with an old one.
        if (!m_pControls->isResting() || opacity() <= 0.0 || opacity() >= 1.0) {
            invalidate();
            QGraphicsOpacityEffect::draw(pPainter);
            return;
        }
        // The picture and its offset are in device coordinates, so they hold only for the
        // transform they were made under; a moved panel or a painter on another target needs a new
        // one.
        if (m_picture.isNull() || pPainter->worldTransform() != m_transform) {
            m_picture = sourcePixmap(Qt::DeviceCoordinates, &m_offset, QGraphicsEffect::NoPad);
            m_transform = pPainter->worldTransform();
        }
        if (m_picture.isNull())
            return;
        pPainter->save();
        pPainter->setOpacity(opacity());
        // m_offset already includes the painter's transform; leaving that in place would apply it
        // twice. restore() gives the painter back as it came.
        pPainter->setWorldTransform(QTransform());
        pPainter->drawPixmap(m_offset, m_picture);
        pPainter->restore();
    }
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        // Painting is what the picture is made of; every other event may
        // change what it shows.
        if (pEvent->type() != QEvent::Paint)
            invalidate();
        // Returning false lets the event go on to its widget: the filter only watches.
        return false;
    }

private:
    SpectrumControls *m_pControls;
    QPixmap m_picture;
    QPoint m_offset;
    QTransform m_transform;
};

SpectrumControls::SpectrumControls(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SpectrumControls"));
    m_aArrows[kArrowLeft] = QPixmap(QStringLiteral(":/res/widget_navigate_left.png"));
    m_aArrows[kArrowDown] = QPixmap(QStringLiteral(":/res/32x32/navigate_down2.png"));
    m_aArrows[kArrowRight] = QPixmap(QStringLiteral(":/res/widget_navigate_right.png"));
    m_aArrows[kArrowUp] = QPixmap(QStringLiteral(":/res/32x32/navigate_up2.png"));

    m_pContainer = new QWidget(this);
    m_pContainer->setObjectName(QStringLiteral("gridLayoutWidget"));
    m_pContainer->setStyleSheet(QLatin1String(kContainerStyle));
    m_pArrow = new QLabel(this);
    m_pArrow->setObjectName(QStringLiteral("labelPanelControl"));
    m_pArrow->setStyleSheet(QLatin1String(kArrowStyle));
    // Runs before the effect is made, which is why setArrow() tests m_pOpacity.
    setArrow(kArrowLeft);

    m_pBrightnessIcon = makeIcon(QStringLiteral(":/res/24x24/monitor_brush.png"), QStringLiteral("labelBrightness"));
    m_pContrastIcon = makeIcon(QStringLiteral(":/res/24x24/monitor_rgb.png"), QStringLiteral("labelContrast"));
    m_pSpeedIcon = makeIcon(QStringLiteral(":/res/24x24/monitor_sleep.png"), QStringLiteral("labelWaterFallSpeed"));
    m_pBrightness = makeSlider(0, 180, kDefaultBrightness, QStringLiteral("sliderBrightness"));
    m_pContrast = makeSlider(0, 140, kDefaultContrast, QStringLiteral("sliderContrast"));
    m_pSpeed = makeSlider(2, 62, kDefaultSpeed, QStringLiteral("sliderWaterFallSpeed"));
    m_pLoad = makeButton(QStringLiteral("btnLoadBookMarks"));
    m_pSave = makeButton(QStringLiteral("btnSaveBookMarks"));
    m_pDelete = makeButton(QStringLiteral("btnDeleteBookMarks"));
    // Under any other parent the three buttons stay unconnected.
    if (auto *pSpectrum = qobject_cast<SpectrumWidget *>(parent)) {
        connect(m_pLoad, &QPushButton::clicked, pSpectrum, &SpectrumWidget::onLoadBookmarks);
        connect(m_pSave, &QPushButton::clicked, pSpectrum, &SpectrumWidget::onSaveBookmarks);
        connect(m_pDelete, &QPushButton::clicked, pSpectrum, &SpectrumWidget::onDeleteBookmarks);
    }
    retranslate();
    // makeSlider() connects its slot after setting the value, so the first tool tips have to be
    // written here.
    updateToolTips();
    setAutoFillBackground(true);

    // Comes after the arrow, whose events the effect filters, and before the opacity animation,
    // which needs it as its target.
    m_pOpacity = new DimmedPicture(this);
    m_pOpacity->setOpacity(kDimmed);
    setGraphicsEffect(m_pOpacity);
    m_pOpacityAnimation = new QPropertyAnimation(m_pOpacity, "opacity", this);
    m_pOpacityAnimation->setDuration(kAnimationMs);
    m_pPanelAnimation = new QPropertyAnimation(this, "geometry", this);
    m_pPanelAnimation->setDuration(kAnimationMs);
    m_pArrowAnimation = new QPropertyAnimation(m_pArrow, "geometry", this);
    m_pArrowAnimation->setDuration(kAnimationMs);
    // Qt emits finished() when an animation reaches its end, not when stop() cuts it short, so a
    // panel reopened while closing is not collapsed under way.
    connect(m_pPanelAnimation, &QPropertyAnimation::finished, this, &SpectrumControls::animationDone);
    setPlacement(kVertical, kRight);
}

// A panel destroyed while held gets no release event. Without this the shared flag would stay set
// and the other panels could not collapse; a panel that is not held leaves the flag to its holder.
SpectrumControls::~SpectrumControls()
{
    if (m_bPressed)
        s_bPressed = false;
}

QSlider *SpectrumControls::makeSlider(int iMin, int iMax, int iValue, const QString &stName)
{
    auto *pSlider = new QSlider(Qt::Vertical, m_pContainer);
    pSlider->setObjectName(stName);
    pSlider->setRange(iMin, iMax);
    pSlider->setTickInterval(10);
    pSlider->setTickPosition(QSlider::NoTicks);
    // expand() counts on this limit when it caps the slider's height at 80.
    pSlider->setMaximumSize(80, 80);
    pSlider->setStyleSheet(QLatin1String(kSliderStyle));
    pSlider->setValue(iValue);
    // Connected last on purpose: the slot reads all three sliders, and while the first is being
    // made the others do not exist yet.
    connect(pSlider, &QSlider::valueChanged, this, &SpectrumControls::slotSliderValueChanged);
    return pSlider;
}

QLabel *SpectrumControls::makeIcon(const QString &stPicture, const QString &stName)
{
    auto *pLabel = new QLabel(m_pContainer);
    pLabel->setObjectName(stName);
    pLabel->setPixmap(QPixmap(stPicture));
    pLabel->setMaximumHeight(24);
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

QPushButton *SpectrumControls::makeButton(const QString &stName)
{
    auto *pButton = new QPushButton(m_pContainer);
    pButton->setObjectName(stName);
    pButton->setStyleSheet(QLatin1String(kButtonStyle));
    return pButton;
}

// Runs at construction and at each language change. The button texts it sets can alter the grid's
// size hint and with it expandedWidth().
void SpectrumControls::retranslate()
{
    m_pBrightnessIcon->setText(QString());
    m_pContrastIcon->setText(QString());
    m_pSpeedIcon->setText(QString());
    // An empty text clears a label's picture too.
    m_pBrightnessIcon->setPixmap(QPixmap(QStringLiteral(":/res/24x24/monitor_brush.png")));
    m_pContrastIcon->setPixmap(QPixmap(QStringLiteral(":/res/24x24/monitor_rgb.png")));
    m_pSpeedIcon->setPixmap(QPixmap(QStringLiteral(":/res/24x24/monitor_sleep.png")));
    m_pBrightnessIcon->setToolTip(tr("Brightness"));
    m_pContrastIcon->setToolTip(tr("Contrast"));
    m_pSpeedIcon->setToolTip(tr("Waterfall speed"));
    m_pLoad->setText(tr("Load bookmarks ..."));
    m_pSave->setText(tr("Save bookmarks ..."));
    m_pDelete->setText(tr("Delete all bookmarks"));
}

void SpectrumControls::changeEvent(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(pEvent);
}

void SpectrumControls::updateToolTips()
{
    m_stToolTips[0] = tr("Brightness %1").arg(m_pBrightness->value());
    m_stToolTips[1] = tr("Contrast %1").arg(m_pContrast->value());
    m_stToolTips[2] = tr("Speed %1").arg(m_pSpeed->value());
    m_pBrightness->setToolTip(m_stToolTips[0]);
    m_pContrast->setToolTip(m_stToolTips[1]);
    m_pSpeed->setToolTip(m_stToolTips[2]);
}

// One slot serves the three sliders, so the value passed is ignored and all the tool tips are
// written anew.
void SpectrumControls::slotSliderValueChanged(int)
{
    updateToolTips();
}

// A slider clamps what it is given: a stored speed of 100 becomes 62, and a text that is no number
// reads as 0 and becomes 2. The placement is not checked; an orientation other than kVertical
// counts as horizontal.
void SpectrumControls::restoreSettings(QSettings *pSettings)
{
    m_pBrightness->setValue(pSettings->value(QLatin1String(kBrightnessKey), kDefaultBrightness).toInt());
    m_pContrast->setValue(pSettings->value(QLatin1String(kContrastKey), kDefaultContrast).toInt());
    m_pSpeed->setValue(pSettings->value(QLatin1String(kSpeedKey), kDefaultSpeed).toInt());
    setPlacement(pSettings->value(QLatin1String(kOrientationKey), kVertical).toInt(),
                 pSettings->value(QLatin1String(kAlignmentKey), kRight).toInt());
    // A slider whose value did not change emits nothing, so the tool tips are refreshed once
    // regardless.
    updateToolTips();
}

void SpectrumControls::saveSettings(QSettings *pSettings)
{
    // With saving disabled the stored values stay as they are.
    if (Settings::isSavingDisabled())
        return;
    pSettings->setValue(QLatin1String(kAlignmentKey), m_iAlignment);
    pSettings->setValue(QLatin1String(kOrientationKey), m_iOrientation);
    pSettings->setValue(QLatin1String(kBrightnessKey), m_pBrightness->value());
    pSettings->setValue(QLatin1String(kContrastKey), m_pContrast->value());
    pSettings->setValue(QLatin1String(kSpeedKey), m_pSpeed->value());
}

void SpectrumControls::setArrow(int iIndex)
{
    m_iArrow = iIndex;
    m_pArrow->setPixmap(m_aArrows[iIndex]);
    // The event filter passes over paint events, and a new pixmap may cause nothing else, so the
    // kept picture is dropped by hand.
    if (m_pOpacity)
        m_pOpacity->invalidate();
}

// Each of these changes how the panel looks or where it lies. After the mouse has left, the
// picture is thus kept only once the 250 ms of fading and moving are over.
bool SpectrumControls::isResting() const
{
    return !m_bExpanded && !m_bPressed && m_pOpacityAnimation->state() != QAbstractAnimation::Running
           && m_pPanelAnimation->state() != QAbstractAnimation::Running
           && m_pArrowAnimation->state() != QAbstractAnimation::Running;
}

QGraphicsOpacityEffect *SpectrumControls::opacityEffect() const
{
    return m_pOpacity;
}

bool SpectrumControls::keepsDimmedPicture() const
{
    return m_pOpacity->isKept();
}

// Rebuilds the grid for one edge of the spectrum. It does not move the panel itself: the new edge
// takes effect with the next collapse() or expand().
void SpectrumControls::setPlacement(int iOrientation, int iAlignment)
{
    // An unchanged placement keeps its grid.
    if (iOrientation == m_iOrientation && iAlignment == m_iAlignment)
        return;
    m_iOrientation = iOrientation;
    m_iAlignment = iAlignment;
    const Qt::Orientation sliders = iOrientation == kVertical ? Qt::Vertical : Qt::Horizontal;
    m_pBrightness->setOrientation(sliders);
    m_pContrast->setOrientation(sliders);
    // The speed slider stays vertical in both orientations.
    m_pSpeed->setOrientation(Qt::Vertical);
    m_iCollapsedWidth = 32;
    m_iCollapsedHeight = 32;

    // A widget takes only one layout, so the old one goes first. Deleting it leaves the icons,
    // sliders and buttons alive: they are children of the container and are put into the new grid
    // below.
    delete m_pGrid;
    m_pContainer->setGeometry(0, 32, kExpandedWidth, 320);
    m_pGrid = new QGridLayout(m_pContainer);
    m_pGrid->setObjectName(QStringLiteral("gridLayout"));
    m_pGrid->setContentsMargins(6, 6, 6, 6);
    if (iOrientation == kVertical)
        setArrow(iAlignment == kLeft ? kArrowRight : kArrowLeft);
    else
        setArrow(iAlignment == kBottom ? kArrowUp : kArrowDown);
    m_pArrow->setGeometry(0, 0, 32, 32);
    m_pArrow->setStyleSheet(QLatin1String(kArrowStyle));
    m_pGrid->addWidget(m_pBrightnessIcon, 0, 0);
    m_pGrid->addWidget(m_pContrastIcon, 0, 1);
    m_pGrid->addWidget(m_pSpeedIcon, 0, 2);
    m_pGrid->addWidget(m_pBrightness, 1, 0);
    m_pGrid->addWidget(m_pContrast, 1, 1);
    m_pGrid->addWidget(m_pSpeed, 1, 2);
    m_pGrid->addWidget(m_pLoad, 4, 0, 1, 3);
    m_pGrid->addWidget(m_pSave, 5, 0, 1, 3);
    m_pGrid->addWidget(m_pDelete, 6, 0, 1, 3);
    // Only the filled grid has a size hint that counts, so the width is set again here, after the
    // provisional one above.
    m_pContainer->setGeometry(0, 32, expandedWidth(), 320);
}

QSize SpectrumControls::spectrumSize() const
{
    return parentWidget() ? parentWidget()->size() : size();
}

// Puts the panel at its edge as a 32 x 32 square. It is first stretched along the edge and then
// placed by its own width or height: right-aligned in a spectrum 800 wide it lands at x = 800 - 32
// = 768. The size comes from the resize event if there is one, else from the parent. Before the
// first grid exists, or while any panel is held, nothing happens.
void SpectrumControls::collapse(QResizeEvent *pEvent)
{
    if (!m_pGrid || s_bPressed)
        return;
    const QSize spectrum = pEvent ? pEvent->size() : spectrumSize();
    int x = 0;
    int y = 0;
    if (m_iOrientation == kVertical) {
        resize(m_iCollapsedWidth, spectrum.height());
        x = m_iAlignment == kLeft ? 0 : spectrum.width() - width();
    } else {
        resize(spectrum.width(), m_iCollapsedHeight);
        y = m_iAlignment == kTop ? 0 : spectrum.height() - height();
    }
    move(x, y);
    setGeometry(x, y, 32, 32);
}

// Long button texts, as in some translations, may need more than kExpandedWidth; without a grid
// that constant is the answer.
int SpectrumControls::expandedWidth() const
{
    return std::max(kExpandedWidth, m_pGrid ? m_pGrid->sizeHint().width() : 0);
}

// Starts the opening animations and returns at once; the panel reaches its full size 250 ms later.
// An open panel is left alone, so a second click does not restart the movement.
void SpectrumControls::expand()
{
    if (m_bExpanded)
        return;
    // Height of the content: one slider, three buttons, one icon and a fixed 48. With a slider of
    // 80, buttons of 22 and an icon of 24 that makes 80 + 66 + 24 + 48 = 218, and the vertical
    // panel adds 32 for the arrow above it.
    const int c = qMin(m_pBrightness->height(), 80) + m_pLoad->height() + m_pSave->height() + m_pDelete->height()
                  + m_pBrightnessIcon->height() + 48;
    const QSize spectrum = spectrumSize();
    const int iWidth = expandedWidth();
    QRect panel;
    QRect arrow;
    if (m_iOrientation == kVertical) {
        const bool bLeft = m_iAlignment == kLeft;
        // A right-aligned panel keeps its right edge on the spectrum's. In a spectrum 800 wide a
        // panel of 200 starts at 600.
        panel = QRect(bLeft ? 0 : spectrum.width() - iWidth, 0, iWidth, c + 32);
        // The arrow moves inside the panel by as much as the panel moves left, so it seems to
        // stand still: 600 + 168 = 768, its place when collapsed.
        arrow = QRect(bLeft ? 0 : iWidth - 32, 0, 32, 32);
        m_pContainer->setGeometry(0, 32, iWidth, c);
    } else {
        const bool bBottom = m_iAlignment == kBottom;
        panel = QRect(0, 0, iWidth, c);
        arrow = QRect(0, bBottom ? 0 : c - 32, 32, 32);
        m_pContainer->setGeometry(32, bBottom ? c : 0, iWidth, c);
    }
    m_pPanelAnimation->stop();
    // Starting from the present geometry avoids a jump when a closing panel is opened again
    // halfway.
    m_pPanelAnimation->setStartValue(geometry());
    m_pPanelAnimation->setEndValue(panel);
    m_pArrowAnimation->stop();
    m_pArrowAnimation->setStartValue(QRect(0, 0, 32, 32));
    m_pArrowAnimation->setEndValue(arrow);
    m_pPanelAnimation->start();
    m_pArrowAnimation->start();
    // Makes isResting() false, and animationDone() then leaves the open panel where it is.
    m_bExpanded = true;
}

void SpectrumControls::animationDone()
{
    // The closing movement ran to a target worked out when the mouse left. collapse() now sets the
    // place that the alignment and the present spectrum size call for, even if the spectrum was
    // resized meanwhile.
    if (!m_bExpanded) {
        QResizeEvent event(spectrumSize(), spectrumSize());
        collapse(&event);
    }
}

// Fades from the present opacity, so turning round in mid-fade shows no jump.
void SpectrumControls::fadeTo(double dOpacity)
{
    m_pOpacityAnimation->stop();
    m_pOpacityAnimation->setStartValue(m_pOpacity->opacity());
    m_pOpacityAnimation->setEndValue(dOpacity);
    m_pOpacityAnimation->start();
}

// The fade in begins at kDimmed whatever the opacity is. While it runs the panel does not count as
// resting, so the kept picture is given up.
void SpectrumControls::enterEvent(QEvent *pEvent)
{
    m_pOpacityAnimation->stop();
    m_pOpacityAnimation->setStartValue(kDimmed);
    m_pOpacityAnimation->setEndValue(1.0);
    m_pOpacityAnimation->start();
    QWidget::enterEvent(pEvent);
}

// Only marks the panel as held and dims it; opening waits for the release. A click on the arrow
// arrives here too, because a plain picture label ignores mouse presses and Qt passes them to the
// parent.
void SpectrumControls::mousePressEvent(QMouseEvent *pEvent)
{
    // A fade still running would overwrite the opacity set next.
    m_pOpacityAnimation->stop();
    m_pOpacity->setOpacity(kDimmed);
    setCursor(Qt::SizeAllCursor);
    m_bPressed = true;
    s_bPressed = true;
    m_ptPress = pEvent->globalPos();
    pEvent->accept();
}

void SpectrumControls::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (s_bPressed)
        expand();
    m_ptPress = pEvent->globalPos();
    // Stops a fade here as well, so that the open panel stays fully opaque.
    m_pOpacityAnimation->stop();
    m_pOpacity->setOpacity(1.0);
    // Cleared only now: until the release collapse() was blocked in all panels, and from here on
    // it works again.
    s_bPressed = false;
    m_bPressed = false;
    pEvent->accept();
    unsetCursor();
    // Paints at once instead of waiting for the event loop.
    repaint();
}

void SpectrumControls::mouseMoveEvent(QMouseEvent *pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
}

// Sets the closed state first and then animates towards it from the old one. Both old rectangles
// therefore have to be read before anything is moved.
void SpectrumControls::leaveEvent(QEvent *pEvent)
{
    const QRect old = geometry();
    const QRect oldArrow = m_pArrow->geometry();
    const QRect target(old.x() + expandedWidth() - 32, 0, 32, 32);
    m_pArrow->setGeometry(0, 0, 32, 32);
    setGeometry(target);
    // collapse() reads nothing but the new size from the event, so one made up on the spot will
    // do.
    QResizeEvent event(spectrumSize(), spectrumSize());
    collapse(&event);
    fadeTo(kDimmed);
    m_pPanelAnimation->stop();
    m_pPanelAnimation->setStartValue(old);
    m_pPanelAnimation->setEndValue(target);
    m_pArrowAnimation->stop();
    m_pArrowAnimation->setStartValue(oldArrow);
    m_pArrowAnimation->setEndValue(QRect(0, 0, 32, 32));
    // Starting applies the start value, which puts the panel back to its old rectangle before it
    // is seen collapsed.
    m_pPanelAnimation->start();
    m_pArrowAnimation->start();
    // Has to be false before the movement ends, or animationDone() would skip the final
    // collapse(). The animations finish from the event loop, so clearing it after their start is
    // early enough.
    m_bExpanded = false;
    QWidget::leaveEvent(pEvent);
}

#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsOpacityEffect;
class QGridLayout;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QResizeEvent;
class QSettings;
class QSlider;

// The small panel floating over a corner of a spectrum window: collapsed a
// half-transparent 32 x 32 arrow, opaque under the pointer, opened by a
// click into a 150-pixel-wide panel with the brightness, contrast and
// waterfall speed sliders and the three bookmark buttons, closed again when
// the pointer leaves. The spectrum connects the sliders to its own slots;
// the panel presents and stores the values and its placement.
//
// Threading: GUI thread only.
class SpectrumControls : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kVertical = 2;
    static constexpr int kHorizontal = 1;
    static constexpr int kLeft = 1;
    static constexpr int kRight = 2;
    static constexpr int kTop = 0x20;
    static constexpr int kBottom = 0x40;
    static constexpr int kExpandedWidth = 150;
    // The width of the open panel: kExpandedWidth, or more when the buttons'
    // captions need it.
    int expandedWidth() const;

    // The buttons call the parent spectrum's bookmark slots.
    explicit SpectrumControls(QWidget *parent);
    ~SpectrumControls() override;

    // The five keys inside the spectrum's group: slider values, placement.
    void restoreSettings(QSettings *pSettings);
    // Nothing while the settings' no-save flag is set.
    void saveSettings(QSettings *pSettings);

    // Orientation (2 vertical, 1 horizontal) and the corner's alignment; the
    // grid is rebuilt only when either changes.
    void setPlacement(int iOrientation, int iAlignment);
    // The collapsed arrow square in its corner of the spectrum (of the size
    // the event gives); nothing while a button is held on a panel.
    void collapse(QResizeEvent *pEvent);
    // Opens the panel with its animation; nothing when already open.
    void expand();
    void updateToolTips();
    void retranslate();

    int orientation() const { return m_iOrientation; }
    int alignment() const { return m_iAlignment; }
    bool isExpanded() const { return m_bExpanded; }
    QSlider *brightnessSlider() const { return m_pBrightness; }
    QSlider *contrastSlider() const { return m_pContrast; }
    QSlider *speedSlider() const { return m_pSpeed; }
    QLabel *arrowLabel() const { return m_pArrow; }
    QWidget *container() const { return m_pContainer; }
    QGridLayout *grid() const { return m_pGrid; }
    QGraphicsOpacityEffect *opacityEffect() const;
    QPropertyAnimation *panelAnimation() const { return m_pPanelAnimation; }
    QPropertyAnimation *opacityAnimation() const { return m_pOpacityAnimation; }
    // Which arrow the handle shows: 0 left, 1 down, 2 right, 3 up.
    int arrowIndex() const { return m_iArrow; }
    // Collapsed, and neither held, moving nor fading: the dimmed panel then
    // is painted from a picture kept since its last change.
    bool isResting() const;
    bool keepsDimmedPicture() const;

public slots:
    void animationDone();
    void slotSliderValueChanged(int iValue);

protected:
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;

private:
    QSlider *makeSlider(int iMin, int iMax, int iValue, const QString &stName);
    QLabel *makeIcon(const QString &stPicture, const QString &stName);
    QPushButton *makeButton(const QString &stName);
    void setArrow(int iIndex);
    QSize spectrumSize() const;
    void fadeTo(double dOpacity);

    bool m_bPressed = false;
    QPoint m_ptPress;
    int m_iOrientation = kVertical;
    int m_iAlignment = 8;
    bool m_bExpanded = false;
    QWidget *m_pContainer = nullptr;
    QGridLayout *m_pGrid = nullptr;
    QLabel *m_pArrow = nullptr;
    QPixmap m_aArrows[4];
    int m_iArrow = 0;
    QLabel *m_pBrightnessIcon = nullptr;
    QLabel *m_pContrastIcon = nullptr;
    QLabel *m_pSpeedIcon = nullptr;
    QSlider *m_pBrightness = nullptr;
    QSlider *m_pContrast = nullptr;
    QSlider *m_pSpeed = nullptr;
    QPushButton *m_pLoad = nullptr;
    QPushButton *m_pSave = nullptr;
    QPushButton *m_pDelete = nullptr;
    int m_iCollapsedWidth = 32;
    int m_iCollapsedHeight = 32;
    class DimmedPicture;
    DimmedPicture *m_pOpacity = nullptr;
    QPropertyAnimation *m_pOpacityAnimation = nullptr;
    QPropertyAnimation *m_pPanelAnimation = nullptr;
    QPropertyAnimation *m_pArrowAnimation = nullptr;
    QString m_stToolTips[3];

    // A mouse button is held on one of the panels.
    static bool s_bPressed;
};

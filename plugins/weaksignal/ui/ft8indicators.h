#pragma once

// Two small painted indicators of the FT8 and FT4 windows. Each fills its
// background with the Base role and draws a frame inset from its edges
// (5 pixels for the level bar, 1 for the animator); FT8's sync display
// (plugins/ft8/ft8syncwidget.h) paints the same way.
//
// - FT8V2_AudioLevelBar: the receive level in dB on a -80..0 dB scale,
//   green below -10 dB, red from there on.
// - FT8V2_StatusAnimator: the transmit exchange at a glance; mode 1 bounces
//   a block one step per paint (so it moves at the owner's update rate),
//   mode 2 shows Position as a progress bar.
//
// Both live in the GUI thread; their owners write the public fields
// and call update() or repaint().

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The frame: the painter's viewport (or a widget's rectangle) shrunk by
// margin on every side.
QRect FT8V2_FrameOf(const QPainter &painter, int margin);
QRect FT8V2_FrameOf(const QRect &r, int margin);
// The Base role, filled automatically.
void FT8V2_UseBaseBackground(QWidget *widget);

class FT8V2_AudioLevelBar : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_AudioLevelBar(QWidget *parent = nullptr);

    // Paints again only when the new level changes what the bar shows.
    void setLevel(double dB);
    // What the bar writes: a blank, the level rounded half away from zero,
    // and " dB".
    QString LevelText() const;

    double BottomOfScale = -80.0;
    double TopOfScale = 0.0;
    double FilledFraction = 0.0;
    double Level = -100.0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kFrameMargin = 5;
    struct Picture
    {
        int filled; // pixels, -1 for none
        bool red;
        QString text;
        bool operator==(const Picture &o) const { return filled == o.filled && red == o.red && text == o.text; }
    };
    Picture picture() const;
};

class FT8V2_StatusAnimator : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_StatusAnimator(QWidget *parent = nullptr);

    // 0 frame only, 1 bouncing block, 2 progress bar.
    int DisplayMode = 0;
    float Position = 0.0f;
    float StepDirection = 1.0f;
    QColor FrameColour {Qt::black};

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

#pragma once

// Three small painted indicators of the FT8 windows. Each fills its
// background with the Base role and draws a frame inset from its edges
// (5 pixels for the sync display and the level bar, 1 for the animator).
//
// - FT8V2_SyncWidget: the receiver's sync history (ten 15-s traces of the
//   band-pass envelope drawn over each other) with a red marker where the
//   computer clock's slot boundary falls. It reads the history straight from
//   the receiver's atomics while the receive thread writes them, so a paint
//   may mix two passes; it computes nothing from it.
// - FT8V2_AudioLevelBar: the receive level in dB on a -80..0 dB scale,
//   green below -10 dB, red from there on.
// - FT8V2_StatusAnimator: the transmit exchange at a glance; mode 1 bounces
//   a block one step per paint (so it moves at the owner's update rate),
//   mode 2 shows Position as a progress bar.
//
// All three live in the GUI thread; their owners write the public fields
// and call update() or repaint().

#include <QColor>
#include <QString>
#include <QWidget>

class FT8V2_Transceiver;

class FT8V2_SyncWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_SyncWidget(QWidget *parent = nullptr);

    // The source of the history, or null; set and cleared by the owner.
    FT8V2_Transceiver *Transceiver = nullptr;
    // Pixels per history point and per envelope unit, from the last paint.
    float XScale = 0.0f;
    float YScale = 0.0f;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class FT8V2_AudioLevelBar : public QWidget
{
    Q_OBJECT

public:
    explicit FT8V2_AudioLevelBar(QWidget *parent = nullptr);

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

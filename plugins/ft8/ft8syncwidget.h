#pragma once

// FT8's sync display: the receiver's sync history (ten 15-s traces of the
// band-pass envelope drawn over each other) with a red marker where the
// computer clock's slot boundary falls. It reads the history straight from
// the receiver's atomics while the receive thread writes them, so a paint
// may mix two passes; it computes nothing from it. Base background and a
// frame 5 pixels in, like the shared indicators. GUI thread only.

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

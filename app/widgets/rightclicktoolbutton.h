#pragma once

#include <QToolButton>

// A tool button that also reports presses of the right mouse button; every
// press then takes the normal tool-button handling. GUI thread only.
class QRightClickToolButton : public QToolButton
{
    Q_OBJECT
public:
    using QToolButton::QToolButton;

signals:
    void rightClicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

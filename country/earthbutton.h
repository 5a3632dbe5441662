#pragma once

#include <QToolButton>

// A button over the world map: faint (opacity 0.25) until the mouse is on
// it. Inside the map scene the opacity goes to its proxy item as well, as an
// embedded widget has no window of its own to fade.
class EarthButton : public QToolButton
{
    Q_OBJECT
public:
    explicit EarthButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;

private:
    void setOpacity(double dOpacity);
};

#pragma once

#include <QLabel>

// A label that reports the mouse entering and leaving it and a press on it,
// for pictures and texts that act as buttons. GUI thread only.
class CHitAreaLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CHitAreaLabel(QWidget *parent = nullptr);

signals:
    void hovered(bool bInside);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
};

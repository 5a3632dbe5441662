#pragma once

// Counts the paint events of the widgets it watches and gathers the area
// they covered (in each widget's own coordinates; watch one widget to read
// the area), for tests of what a change paints again and what it leaves
// alone.
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace kovatest {

struct PaintCounter : QObject
{
    PaintCounter() = default;
    explicit PaintCounter(QWidget *pWatched) { pWatched->installEventFilter(this); }

    int paints = 0;
    QRegion painted;

    void reset()
    {
        paints = 0;
        painted = QRegion();
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }
};

} // namespace kovatest

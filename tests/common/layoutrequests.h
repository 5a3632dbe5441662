#pragma once

// Counts the layout requests that reach the widgets it watches: a widget
// whose size hint may have changed asks its parent's layout to be redone,
// and a new layout of a window costs a pass over all its widgets.
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <initializer_list>

namespace kovatest {

struct LayoutRequests : QObject
{
    explicit LayoutRequests(std::initializer_list<QWidget *> watched)
    {
        for (QWidget *w : watched)
            w->installEventFilter(this);
    }

    int count = 0;

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace kovatest

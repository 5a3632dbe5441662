#pragma once

#include <QMainWindow>

class QQuickView;

// The frame in which a contest module's or a QML plug-in's view is shown
// inside a dock: the view in a window container that follows the frame's
// size, with the view's size at building as its minimum. Where the view
// has no size yet (a module that declares none) it asks for 480 x 300, so
// its text is readable: the dock around it opened 96 px wide. The
// container owns the view from then on.
class CDlgContestStat : public QMainWindow
{
    Q_OBJECT
public:
    CDlgContestStat(QWidget *parent, QQuickView *view);
    ~CDlgContestStat() override;

    // The container that shows the view.
    QWidget *viewContainer() const { return m_pContainer; }
    QSize sizeHint() const override;

private:
    QWidget *m_pContainer = nullptr;
    QSize m_viewSize;
    bool viewHasSize() const;
};

#pragma once

#include <QMainWindow>

class QQuickView;

// The frame in which a contest module's or a QML plug-in's view is shown
// inside a dock: the view in a window container that follows the frame's
// size, with the view's size at building as its minimum. The container
// owns the view from then on.
class CDlgContestStat : public QMainWindow
{
    Q_OBJECT
public:
    CDlgContestStat(QWidget *parent, QQuickView *view);
    ~CDlgContestStat() override;

    // The container that shows the view.
    QWidget *viewContainer() const { return m_pContainer; }

private:
    QWidget *m_pContainer = nullptr;
};

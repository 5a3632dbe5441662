#pragma once

#include <QDateTime>
#include <QLabel>

class QAction;
class QMenu;

// The clock pane of the status bar: the date and time in UTC or in local
// time, as the operator chooses from the menu that a left or right press
// on the pane opens. The choice is read from the ini key "LocalTime" at
// construction and written back when the pane is destroyed.
//
// Threading: GUI thread.
class StatusPaneTime : public QLabel
{
    Q_OBJECT
public:
    explicit StatusPaneTime(QWidget *parent = nullptr);
    ~StatusPaneTime() override;

    bool isLocalTime() const { return m_bLocalTime; }
    // Shows the moment in the chosen time base, in the system locale's
    // short date-and-time format (the main window's clock calls it).
    void showTime(const QDateTime &now);

    QMenu *menu() const { return m_pMenu; }
    QAction *localAction() const { return m_pLocal; }
    QAction *utcAction() const { return m_pUtc; }

public slots:
    void slotUpdateViewMenu();
    void slotLocal(bool checked);
    void slotUTC(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenu *m_pMenu = nullptr;
    QAction *m_pLocal = nullptr;
    QAction *m_pUtc = nullptr;
    bool m_bLocalTime = false;
};

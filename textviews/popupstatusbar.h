#pragma once

#include <QIcon>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

class QToolButton;

// The status bar of the receive and transmit windows: an auto-hide button
// and a tool bar that the owning window fills with its buttons. The main
// window may take the tool bar into its own status bar; it stays this bar's
// and goes with it. With auto-hide on, the bar hides when the pointer leaves
// it and comes back 500 ms after the pointer reaches the bottom strip of the
// owning window (the owner reports its pointer moves to trackMousePos).
//
// Threading: GUI thread only.
class PopupStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    static constexpr int kShowDelayMs = 500;

    PopupStatusBar(QWidget *parent, const QIcon &iconAutoHide, const QIcon &iconPinned);
    ~PopupStatusBar() override;

    QToolBar *toolBar() const { return m_pToolBar; }
    QToolButton *autoHideButton() const { return m_pAutoHideButton; }
    bool isAutoHide() const { return m_bAutoHide; }
    // Sets the flag and shows its icon.
    void setAutoHide(bool bAutoHide);
    // A pointer move in the parent (its coordinates).
    void trackMousePos(const QPoint &pos);

    QSize sizeHint() const override;

public slots:
    // Toggles the auto-hide flag.
    void click(bool bChecked);
    // Shows the bar when the pointer is still in the bottom strip.
    void showControls();

protected:
    virtual void updateAutoHideIcon();
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    // Whether a y of the parent lies below the strip's top (the parent's
    // bottom minus the bar's height), and with bBelowBottom above the bottom.
    bool inStrip(int iY, bool bBelowBottom) const;

    bool m_bAutoHide = false;
    QIcon m_iconAutoHide;
    QIcon m_iconPinned;
    QToolButton *m_pAutoHideButton = nullptr;
    QPointer<QToolBar> m_pToolBar;
};

#pragma once

#include <QIcon>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

class QToolButton;

// The status bar of the receive and transmit windows: an auto-hide button
// and a tool bar that the owning window fills with its buttons. The main
// window may take the tool bar into its own status bar; it stays this bar's
// and goes with it.
//
// Threading: GUI thread only.
class PopupStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    PopupStatusBar(QWidget *parent, const QIcon &iconAutoHide, const QIcon &iconPinned);
    ~PopupStatusBar() override;

    QToolBar *toolBar() const { return m_pToolBar; }
    QToolButton *autoHideButton() const { return m_pAutoHideButton; }
    bool isAutoHide() const { return m_bAutoHide; }
    // Sets the flag and shows its icon.
    void setAutoHide(bool bAutoHide);

public slots:
    // Toggles the auto-hide flag.
    void click(bool bChecked);

protected:
    virtual void updateAutoHideIcon();

private:
    bool m_bAutoHide = false;
    QIcon m_iconAutoHide;
    QIcon m_iconPinned;
    QToolButton *m_pAutoHideButton = nullptr;
    QPointer<QToolBar> m_pToolBar;
};

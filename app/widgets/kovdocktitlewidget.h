#pragma once

#include <QIcon>
#include <QWidget>

class CLabelID;
class CTitleDocBar;
class QPushButton;

// The narrow vertical title bar of a CKovDockWidget: the rotated title, the
// button that allows or forbids docking, the hide button, an optional close
// button and the ID badge. Mouse and hover events pass through to the dock,
// so the bar still drags and floats the dock. GUI thread only.
class CKovDockTitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKovDockTitleWidget(bool bClosable, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Grey title while floating; then re-applies the dock's badge.
    void setFloatingStyle(bool bFloating);
    // The dock button's face: the dock icon and "Disable dock" while the dock
    // may dock, the float icon and "Allow dock" while it is held floating.
    void showDockingAllowed(bool bAllowed);

    CLabelID *labelID() const { return m_pLabelID; }
    CTitleDocBar *titleLabel() const { return m_pTitle; }
    QPushButton *dockButton() const { return m_pDockButton; }
    QPushButton *hideButton() const { return m_pHideButton; }
    // Null when the dock was built without a close button.
    QPushButton *closeButton() const { return m_pCloseButton; }

signals:
    void allowDocking();

public slots:
    void setDockable();
    void hideParent();
    void closeDocWidget();
    void slotWindowTitleChanged(const QString &title);

protected:
    bool event(QEvent *pEvent) override;

private:
    QIcon m_iconHide;
    QIcon m_iconClose;
    QIcon m_iconDock;
    QIcon m_iconFloat;
    QPushButton *m_pCloseButton = nullptr;
    QPushButton *m_pHideButton = nullptr;
    QPushButton *m_pDockButton = nullptr;
    CTitleDocBar *m_pTitle = nullptr;
    CLabelID *m_pLabelID = nullptr;
};

#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>
#include <QVariant>

class QAction;
class QActionGroup;
class QMenu;
class QMouseEvent;

// A tool button whose drop-down menu is a list of checkable, mutually
// exclusive entries; the button shows the chosen entry (icon, text and
// tooltip) on its face. The menu opens on any press. A manual button leaves
// its face to its owner, who calls onAction or checkActionByData itself.
// Owners follow choices through their own connection to actionGroup()'s
// triggered(QAction*).
//
// Threading: GUI thread.
class MenuButton : public QToolButton
{
    Q_OBJECT
public:
    // stEntryToolTip becomes the tooltip of every entry (none when empty).
    explicit MenuButton(const QString &stEntryToolTip, QWidget *parent = nullptr, bool bManual = false);
    ~MenuButton() override;

    // Adds a checkable entry of the exclusive group to the menu.
    QAction *addAction(const QIcon &icon, const QString &stText, const QVariant &data);
    // The first entry carrying data gets the check state; checked, it is
    // shown on the face, unchecked, the face is cleared. No match: nothing.
    void checkActionByData(bool bChecked, const QVariant &data);

    QMenu *menu() const { return m_pMenu; }
    QActionGroup *actionGroup() const { return m_pGroup; }
    QAction *currentAction() const { return m_pCurrent; }

signals:
    void signalOnMousePress(QMouseEvent *ev);

public slots:
    void onAction(QAction *act);

protected:
    void mousePressEvent(QMouseEvent *ev) override;

private:
    QString m_stEntryToolTip;
    bool m_bManual = false;
    QAction *m_pCurrent = nullptr;
    QMenu *m_pMenu = nullptr;
    QActionGroup *m_pGroup = nullptr;
};

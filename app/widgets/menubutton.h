#pragma once

#include <QToolButton>
#include <QVariant>

class QAction;
class QActionGroup;
class QMenu;

// A tool button whose drop-down menu is a list of checkable, mutually
// exclusive entries; the chosen entry's icon, text and tooltip show on the
// button's face. A manual button leaves its face to its owner, who calls
// onAction or checkActionByData itself. Owners learn of choices through their
// own connection to actionGroup()'s triggered(QAction*). GUI thread only.
class MenuButton : public QToolButton
{
    Q_OBJECT
public:
    explicit MenuButton(const QString &stEntryTooltip, QWidget *parent = nullptr, bool bManual = false);

    // Adds a checkable entry carrying data, in the exclusive group; its
    // tooltip is the entry tooltip given at construction, when not empty.
    QAction *addAction(const QIcon &icon, const QString &stText, const QVariant &data);
    // Checks or unchecks the first entry whose data equals data. Checking
    // shows it on the face; unchecking clears the face. No match: nothing.
    void checkActionByData(bool bChecked, const QVariant &data);

    QAction *currentAction() const { return m_pCurrent; }
    QActionGroup *actionGroup() const { return m_pGroup; }
    QMenu *entryMenu() const { return m_pMenu; }

signals:
    void signalOnMousePress(QMouseEvent *ev);

public slots:
    void onAction(QAction *act);

protected:
    void mousePressEvent(QMouseEvent *ev) override;

private:
    QString m_stEntryTooltip;
    bool m_bManual = false;
    QAction *m_pCurrent = nullptr;
    QMenu *m_pMenu = nullptr;
    QActionGroup *m_pGroup = nullptr;
};

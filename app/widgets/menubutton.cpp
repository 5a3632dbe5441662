/*
 * Mirrors the picked menu entry on the button's face. A user's pick reaches onAction through the
 * group's triggered signal, unless the button is manual; a choice made in code goes through
 * checkActionByData, which calls onAction itself, manual or not.
 */
#include "app/widgets/menubutton.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

MenuButton::MenuButton(const QString &stEntryTooltip, QWidget *parent, bool bManual)
    : QToolButton(parent), m_stEntryTooltip(stEntryTooltip), m_bManual(bManual), m_pMenu(new QMenu(this))
{
    m_pMenu->setObjectName(QStringLiteral("MenuButtonMenu"));
    m_pGroup = new QActionGroup(m_pMenu);
    m_pGroup->setExclusive(true);
    setMenu(m_pMenu);
    setPopupMode(QToolButton::InstantPopup);
    if (!m_bManual)
        connect(m_pGroup, &QActionGroup::triggered, this, &MenuButton::onAction);
}

QAction *MenuButton::addAction(const QIcon &icon, const QString &stText, const QVariant &data)
{
    QAction *pAction = m_pMenu->addAction(icon, stText);
    pAction->setCheckable(true);
    pAction->setData(data);
    if (!m_stEntryTooltip.isEmpty())
        pAction->setToolTip(m_stEntryTooltip);
    m_pGroup->addAction(pAction);
    return pAction;
}

void MenuButton::checkActionByData(bool bChecked, const QVariant &data)
{
    const QList<QAction *> lActions = m_pGroup->actions();
    for (QAction *pAction : lActions) {
        if (pAction->data() != data)
            continue;
        // setChecked does not emit triggered, so the face has to be updated by hand below, and
        // owners listening to the group's triggered signal are not told of this change.
        pAction->setChecked(bChecked);
        if (bChecked) {
            onAction(pAction);
        } else {
            setIcon(QIcon());
            setText(QString());
            setToolTip(QString());
        }
        return;
    }
}

void MenuButton::onAction(QAction *act)
{
    if (!act)
        return;
    setIcon(act->icon());
    setText(act->text());
    setToolTip(act->toolTip());
    m_pCurrent = act;
}

void MenuButton::mousePressEvent(QMouseEvent *ev)
{
    // The normal handling opens the menu (and returns when it closes).
    QToolButton::mousePressEvent(ev);
    // The event lives only for the length of this call, so receivers need a direct connection, not
    // a queued one.
    emit signalOnMousePress(ev);
}

#pragma once

#include <QMenu>

// The menu class of the log views' context menus; made without a parent and
// styled by the application's style sheet like any QMenu.
class CStyledMenu : public QMenu
{
public:
    CStyledMenu() : QMenu(nullptr) {}
};

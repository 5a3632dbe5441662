#pragma once

// The dark colours of the program's panels for the pictures of the demo
// programs (the program's own style lives in the composition root, which
// the demos do not link).

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace kovatest {

inline void applyDemoLook(QApplication &app)
{
    app.setStyle(QStringLiteral("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(79, 79, 79));
    palette.setColor(QPalette::Button, QColor(99, 99, 99));
    palette.setColor(QPalette::WindowText, QColor(180, 205, 229));
    palette.setColor(QPalette::ButtonText, QColor(180, 205, 229));
    app.setPalette(palette);
}

} // namespace kovatest

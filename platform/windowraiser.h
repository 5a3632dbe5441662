#pragma once

class QWidget;

// Stands in for bringing a top-level window to the front the way the
// system's window calls do it (minimise it, restore it, raise it and give
// it the activation), so that a window behind another program's comes
// forward even where the window manager refuses a plain raise.
// GUI thread only.
namespace WindowRaiser {
// Nothing for a null window; a maximised window comes back maximised.
void bringToFront(QWidget *pWindow);
} // namespace WindowRaiser

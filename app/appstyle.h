#pragma once

#include <QPalette>
#include <QString>

// The program's dark look: the application palette and style sheet that
// start-up installs after choosing the Fusion style.
QPalette kovaPalette();
QString kovaStyleSheet();
// The main window's own style sheet (yellow separators).
QString kovaMainWindowStyleSheet();

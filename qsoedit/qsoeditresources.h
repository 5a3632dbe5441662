#pragma once

// Registers the pictures of the QSO dialogs (window icon, buttons, the card
// placeholder and cursors) and the shared widgets' flags. A static library's
// resources are only linked in when something calls this; the dialogs do so
// when built. Safe to call more than once.
void initQsoEditResources();

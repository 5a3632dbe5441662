#pragma once

// Help lines for a CAT bar's user command buttons: examples of raw CAT
// commands (hexadecimal bytes, the text before " - " is what is sent), ended
// by an empty entry. The macro edit dialog lists them in place of the macro
// keywords when it edits such a button. Not translated.
extern const char *const g_catCommandExampleLines[];

#pragma once

#include <QLoggingCategory>

// The sound libraries under PortAudio and Qt Multimedia (ALSA and JACK)
// print their probing of absent cards and servers straight to the terminal:
// hundreds of lines at every start on a machine without JACK or with few
// cards. Once routed, their messages go to the logging category
// "kova.sound.library" instead, which is off by default; with
// QT_LOGGING_RULES="kova.sound.library.debug=true" they reach the debug log
// and the terminal like any other message. The program's own messages are
// untouched.
Q_DECLARE_LOGGING_CATEGORY(lcSoundLibrary)

// Installs the libraries' message handlers; safe to call more than once.
// Call it before the first device probe (PortAudio's initialisation or Qt
// Multimedia's device list).
void routeSoundLibraryMessages();

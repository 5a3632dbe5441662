#pragma once

#include <functional>

// The X display's OpenGL driver (the GLX vendor library and the driver it
// loads, with its compiler: tens of milliseconds of loading and
// relocation) brought into the process on a worker thread while the start
// goes on, over an X connection of the worker's own. It draws nothing and
// decides nothing: the program's first OpenGL use in the GUI thread then
// finds the libraries loaded. Does nothing off X11 ("xcb") or when the
// display or its GLX cannot be opened.

// Starts it. Call from the GUI thread once the application object exists.
// The worker calls fnFirst (when given) before it loads anything.
void startOpenGlDriverWarmUp(std::function<void()> fnFirst = {});
// Waits for it to end (at once when none was started). Call before the
// GUI thread's first OpenGL use, so that only one thread sets the driver up.
void waitForOpenGlDriverWarmUp();

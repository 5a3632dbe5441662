#pragma once

#include <QString>

#include <functional>

class MainWindow;
class QTranslator;
class UserPrompt;

// What a caller other than main() may add to a run.
struct SKovaRunHooks
{
    // Called once the main window is shown, just before the event loop
    // starts (tests schedule the window's close from here).
    std::function<void(MainWindow *)> onRunning;
    // The prompt for the run's messages; the Qt dialogs when null.
    UserPrompt *pPrompt = nullptr;
};

// The whole life of the program: start-up in its fixed order, the event
// loop, and the ordered teardown. Returns the event loop's result.
//
// A process may run this more than once, one run after another: the
// process-wide start-up values begin from their defaults each time and the
// message handler in force before the run is put back after it.
int kovaMain(int argc, char *argv[], const SKovaRunHooks &hooks = SKovaRunHooks());

// Loads "qt_<language>" and "kova4_<language>" (lower-cased) from the
// folder into the two translators, with the translator's usual search that
// shortens the name at "_" and "." until a file is found. A missing file
// leaves the translator empty. Returns how many were loaded.
int loadTranslators(QTranslator &qtTranslator, QTranslator &programTranslator, const QString &stLanguage,
                    const QString &stFolder);

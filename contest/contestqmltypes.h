#pragma once

// The QML types of contest modules and plug-ins, each version 1.0 in its
// own module, then the meta-types they travel as. Once per process (later
// calls do nothing), in the GUI thread, before any module loads. The types
// of the window layer (the file dialog and serial port of KovDialogs) come
// in through pRegisterDialogTypes, in their place in the list.
void registerContestQmlTypes(void (*pRegisterDialogTypes)() = nullptr);

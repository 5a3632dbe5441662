#pragma once

// Registers the pictures of this library (dock icons, flags) with the
// resource system. A static library's resources are only linked in when
// something calls this; the widgets that use them do so when built. Safe to
// call more than once.
void initWidgetResources();

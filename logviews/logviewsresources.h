#pragma once

// Registers the pictures of the log views (QSL cards, order marks, the
// column organiser's arrows) and the shared widgets' flags. A static
// library's resources are only linked in when something calls this; the
// widgets that draw them do so when built. Safe to call more than once.
void initLogViewsResources();

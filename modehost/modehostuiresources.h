#pragma once

// Registers the pictures of modehost_ui with the resource system (a static
// library's resources are linked in only when something calls this). Safe
// to call more than once.
void initModeHostUiResources();

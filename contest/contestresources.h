#pragma once

// Registers the contest resources (the host document of contest modules and
// the default contest macro sets); the library is static, so users call it
// before they open one. Later calls do nothing.
void initContestResources();

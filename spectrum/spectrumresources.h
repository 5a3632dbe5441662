#pragma once

// Registers the pictures of the spectrum library (state bullets, collapse
// arrows) and those of the shared widgets it uses. Safe to call more than
// once.
void initSpectrumResources();

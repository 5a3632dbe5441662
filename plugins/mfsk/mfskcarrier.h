#pragma once

// Carrier-frequency estimate of an MFSK-style signal over a block of
// received samples. This least form keeps the caller's current centre:
// *estimateHz = currentCentreHz. The spectral search over fftSize blocks
// belongs to the MFSK plug-in and replaces the body without changing the
// signature. Re-entrant.
void MFSK_EstimateCarrierFrequency(const short *samples, int count, int fftSize, double sampleRate, double bandwidthHz,
                                   double toneSpacingHz, double thresholdDb, double currentCentreHz,
                                   double *estimateHz);

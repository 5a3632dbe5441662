#pragma once

// Where an MFSK signal lies below the current receive frequency, from the
// power spectrum averaged over count / fftSize blocks of fftSize samples
// (the rest ignored): the strongest bin between currentCentreHz -
// bandwidthHz and currentCentreHz, moved up by half the bandwidth, when it
// stands thresholdDb or more above the mean of all bins. Otherwise, and
// for fewer samples than one block, *estimateHz = currentCentreHz.
// toneSpacingHz plays no part. Re-entrant; allocates per call.
void MFSK_EstimateCarrierFrequency(const short *samples, int count, int fftSize, double sampleRate, double bandwidthHz,
                                   double toneSpacingHz, double thresholdDb, double currentCentreHz,
                                   double *estimateHz);

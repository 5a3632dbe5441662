#include "plugins/mfsk/mfskcarrier.h"

void MFSK_EstimateCarrierFrequency(const short * /*samples*/, int /*count*/, int /*fftSize*/, double /*sampleRate*/,
                                   double /*bandwidthHz*/, double /*toneSpacingHz*/, double /*thresholdDb*/,
                                   double currentCentreHz, double *estimateHz)
{
    if (estimateHz)
        *estimateHz = currentCentreHz;
}

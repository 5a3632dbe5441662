#pragma once

// Finds a PSK signal in a long receive block: its carrier near the receive
// frequency and its symbol rate. This form finds none yet, so snapping
// leaves the frequencies and the rate as they are.

#include <cstdint>

class PSK_SnapAnalyser
{
public:
    void prepare() {}
    void load(const int16_t *, int) {}
    void analyse() {}
    bool signalPresent() const { return false; }
    bool estimateCarrier()
    {
        m_dCarrier = m_dCentre;
        return false;
    }
    bool estimateRate()
    {
        m_dResultRate = m_dSymbolRate;
        return false;
    }

    int m_nSize = 512;
    double m_dSampleRate = 12000.0;
    double m_dSymbolRate = 31.25;
    float m_fThreshold = 10.0f;
    double m_dCentre = 1000.0;
    double m_dCarrier = 1000.0;
    double m_dResultRate = 31.25;
};

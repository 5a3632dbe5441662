#pragma once

namespace jt65 {

// CJTFirFilter: fixed-point FIR in two forms fed with 16-bit samples: a
// Hilbert transformer (type 4, Q15 coefficients, odd taps only) and a pure
// delay of the same length (type 5). A pair fed alike gives the quadrature
// and in-phase parts of an analytic signal, aligned sample by sample: both
// outputs of a call belong to the sample pushed `length` calls earlier.
//
// The ring stores every sample twice (i and i + taps) so any run of taps
// consecutive entries reads without wrapping.
class CJTFirFilter
{
public:
    enum Type { Hilbert = 4, Delay = 5 };

    CJTFirFilter() = default;
    ~CJTFirFilter();
    CJTFirFilter(const CJTFirFilter &) = delete;
    CJTFirFilter &operator=(const CJTFirFilter &) = delete;

    // f1 and f2 are band edges of other filter types; types 4 and 5 ignore
    // them. Redesigning with the same length keeps the ring and position.
    void design(int length, int type, double f1, double f2);
    int process(int sample);

    int type() const { return m_iType; }
    int half() const { return m_iHalf; }
    int taps() const { return m_iTaps; }
    int coefficient(int k) const { return m_pCoef[k]; }

private:
    int m_iType = 0;
    int *m_pCoef = nullptr;
    int *m_pRing = nullptr;
    int m_iHalf = -1;
    int m_iTaps = 0;
    int m_iPosition = 0;
};

} // namespace jt65

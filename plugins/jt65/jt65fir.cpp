/*
 * Builds the coefficient table and runs the filter one sample per call. design has to come first,
 * as process returns 0 until the ring exists; each call reads the ring before storing its own
 * sample.
 */
#include "plugins/jt65/jt65fir.h"

#include <cmath>
#include <cstdint>

namespace jt65 {

CJTFirFilter::~CJTFirFilter()
{
    delete[] m_pCoef;
    delete[] m_pRing;
}

void CJTFirFilter::design(int length, int type, double f1, double f2)
{
    (void)f1;
    (void)f2;
    m_iType = type;
    const int half = length - 1;
    if (half < 0)
        return;
    if (half != m_iHalf) {
        delete[] m_pCoef;
        delete[] m_pRing;
        m_iHalf = half;
        m_iTaps = 2 * half + 1;
        m_pCoef = new int[half + 1]();
        m_pRing = new int[2 * m_iTaps]();
        m_iPosition = 0;
    }
    if (type != Hilbert)
        return;
    for (int k = 0; k <= half; ++k) {
        const double h = (k % 2) ? 0.6373 / k : 0.0;
        double w = 1.0;
        if (k >= 1) {
            const double x = M_PI * k / half;
            w = std::sin(x) / x;
        }
        m_pCoef[k] = int(w * h * 32767.0); // truncated toward zero
    }
}

int CJTFirFilter::process(int sample)
{
    if (!m_pRing) // never designed
        return 0;
    int out = 0;
    if (m_iType == Hilbert) {
        int64_t acc = int64_t(m_pCoef[0]) * m_pRing[m_iPosition];
        // Entries at +k are newer than the centre, those at +taps-k equally older; the response is
        // antisymmetric, so one multiply serves each pair.
        for (int k = 1; k <= m_iHalf; ++k)
            acc += int64_t(m_pCoef[k]) * (m_pRing[m_iPosition + k] - m_pRing[m_iPosition + m_iTaps - k]);
        // Shifting the magnitude rounds negative sums toward zero as well; -1 >> 15 would give -1.
        out = acc < 0 ? int(-((-acc) >> 15)) : int(acc >> 15);
    } else if (m_iType == Delay) {
        out = m_pRing[m_iPosition];
    }
    if (++m_iPosition >= m_iTaps)
        m_iPosition = 0;
    // The newest sample lies half entries after the centre: with length 3 and position 0, j is -3
    // and wraps to 2.
    int j = m_iPosition - m_iHalf - 1;
    if (j < 0)
        j += m_iTaps;
    m_pRing[j] = m_pRing[j + m_iTaps] = sample;
    return out;
}

} // namespace jt65

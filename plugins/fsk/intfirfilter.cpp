/*
 * Designs symmetric FIR filters as windowed sinc sums and runs them over a doubled ring of integer
 * samples. The design methods fill an array h of ideal coefficients, and windowTaps turns it into
 * the integer taps. filter, filterWide and delay all advance the line through push, so one call to
 * one of them moves it by a sample.
 */
#include "plugins/fsk/intfirfilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const double kPi = 3.14159265358979323846;

// Coefficient k of the ideal low-pass; at k = 0 the quotient would be 0/0, so its limit 2f is
// used.
double sincTerm(double f, int k)
{
    return k == 0 ? 2.0 * f : std::sin(2.0 * kPi * f * k) / (kPi * k);
}
} // namespace

CIntFirFilter::~CIntFirFilter()
{
    delete[] m_piTaps;
    delete[] m_piRing;
}

void CIntFirFilter::allocate(int n)
{
    if (n < 1)
        n = 1;
    if (n == m_iCount && m_piTaps)
        return;
    delete[] m_piTaps;
    delete[] m_piRing;
    m_iCount = n;
    m_iLength = 2 * n - 1;
    m_piTaps = new int[size_t(n)]();
    m_piRing = new int[size_t(2 * m_iLength)]();
    m_iPos = 0;
}

void CIntFirFilter::windowTaps(const double *h)
{
    const int n = m_iCount;
    for (int k = 0; k < n; ++k) {
        // The window is 1 at the centre tap k = 0 and falls towards 0.08 at the outermost one.
        const double w = 0.54 - 0.46 * std::cos((double(k) / n - 1.0) * kPi);
        m_piTaps[k] = int(w * h[k] * 32767.0);
    }
}

void CIntFirFilter::design(int n, int type, double f1, double /*f2*/)
{
    allocate(n);
    m_iType = type;
    std::vector<double> h(size_t(m_iCount), 0.0);
    if (type == 0) {
        for (int k = 0; k < m_iCount; ++k)
            h[size_t(k)] = sincTerm(f1, k);
    }
    windowTaps(h.data());
}

void CIntFirFilter::designMultiBand(int n, bool startAllPass, int edgeCount, const double *edges)
{
    allocate(n);
    m_iType = 2;
    std::vector<double> h(size_t(m_iCount), 0.0);
    if (startAllPass)
        h[0] = 1.0;
    // Starting from the top edge with a minus gives 1 - low(b) + low(a) for one band a..b, which
    // removes just that band.
    double sign = -1.0;
    for (int e = edgeCount - 1; e >= 0; --e) {
        for (int k = 0; k < m_iCount; ++k)
            h[size_t(k)] += sign * sincTerm(edges[e], k);
        sign = -sign;
    }
    windowTaps(h.data());
}

void CIntFirFilter::designBands(int n, int count, double width, const double *centres)
{
    std::vector<double> sorted(centres, centres + std::max(0, count));
    std::sort(sorted.begin(), sorted.end());
    const double half = width / 2.0;
    std::vector<double> edges;
    for (double f : sorted) {
        // Centres 0.10 and 0.12 with width 0.04 give 0.08..0.12 and 0.10..0.14, merged into
        // 0.08..0.14.
        if (!edges.empty() && f - half < edges.back())
            edges.back() = f + half;
        else {
            edges.push_back(f - half);
            edges.push_back(f + half);
        }
    }
    designMultiBand(n, true, int(edges.size()), edges.data());
}

int CIntFirFilter::push(int x)
{
    if (m_iPos == 0)
        m_iPos = m_iLength;
    --m_iPos;
    const int old = m_piRing[m_iPos];
    m_piRing[m_iPos] = x;
    m_piRing[m_iPos + m_iLength] = x;
    return old;
}

int16_t CIntFirFilter::filter(int16_t x)
{
    push(x);
    // push leaves m_iPos in 0..L-1, so the oldest sample read, at m_iPos + L - 1, stays inside the
    // 2L entries.
    const int c = m_iPos + m_iCount - 1;
    // 32-bit sum that wraps on overflow, as the fixed-point design intends;
    // done in unsigned arithmetic so that the wrap is defined behaviour.
    uint32_t acc = uint32_t(m_piRing[c]) * uint32_t(m_piTaps[0]);
    for (int k = 1; k < m_iCount; ++k)
        acc += uint32_t(m_piRing[c - k] + m_piRing[c + k]) * uint32_t(m_piTaps[k]);
    const int32_t s = int32_t(acc);
    // 2^30 / 32768 is 32768, the first result too large for int16_t.
    if (s >= (1 << 30))
        return 32767;
    if (s < -(1 << 30))
        return -32768;
    return int16_t(s / 32768);
}

int CIntFirFilter::filterWide(int x)
{
    push(x);
    const int c = m_iPos + m_iCount - 1;
    int64_t acc = int64_t(m_piRing[c]) * m_piTaps[0];
    for (int k = 1; k < m_iCount; ++k)
        acc += (int64_t(m_piRing[c - k]) + m_piRing[c + k]) * m_piTaps[k];
    return int(acc / 32768);
}

int CIntFirFilter::delay(int x)
{
    return push(x);
}

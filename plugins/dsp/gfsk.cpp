/*
 * Evaluates a one-symbol rectangle smoothed by a Gaussian, using two erf steps.
 */
#include "plugins/dsp/gfsk.h"

#include <cmath>

double GfskPulse(double bt, double t)
{
    const double c = M_PI * std::sqrt(2.0 / std::log(2.0));
    return 0.5 * (std::erf(c * bt * (t + 0.5)) - std::erf(c * bt * (t - 0.5)));
}

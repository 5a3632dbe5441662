#pragma once

// Frequency pulse of Gaussian-filtered FSK.

// The pulse at t symbol periods from its centre for bandwidth-time product bt:
// 0.5 * (erf(c*bt*(t + 0.5)) - erf(c*bt*(t - 0.5))), c = pi * sqrt(2 / ln 2).
// Its integral over all t is one symbol period, so a full tone step needs
// a phase increment per sample of 2*pi*pulse / samplesPerSymbol.
double GfskPulse(double bt, double t);

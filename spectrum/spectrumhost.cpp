/*
 * Holds the one registered host pointer, null until set, without owning it.
 */
#include "spectrum/spectrumhost.h"

namespace {
CSpectrumHost *s_pHost = nullptr;
}

CSpectrumHost *CSpectrumHost::instance()
{
    return s_pHost;
}

void CSpectrumHost::setInstance(CSpectrumHost *pHost)
{
    s_pHost = pHost;
}

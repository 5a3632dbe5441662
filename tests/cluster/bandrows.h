#pragma once

#include "logbook/bandplan.h"

namespace clustertest {

// An active band-plan row for the process-wide band lists of a test.
inline BandRecord bandRow(const QString &stBand, const QString &stMode, quint32 uStart, quint32 uEnd)
{
    BandRecord band;
    band.bandName = stBand;
    band.modeName = stMode;
    band.startFq = uStart;
    band.endFq = uEnd;
    band.isActive = true;
    return band;
}

} // namespace clustertest

#pragma once

#include "plugins/fsk/mtfsktxrx.h"

class CIta2Mapper;

// The RTTYM mode object: teleprinter text in ITA2 with letters and figures
// shifts, 16-symbol code words, on the multi-tone shell. Everything else is
// the shell's with RTTYM's profile (rttymProfile()).
class CRttyMTxRx : public CMtFskTxRx
{
    Q_OBJECT

public:
    explicit CRttyMTxRx(QObject *pParent);

    CIta2Mapper &ita2();
};

/*
 * Hands the multi-tone shell an ITA2 mapper, so ita2() can cast without a check.
 */
#include "plugins/fsk/rttymtxrx.h"

#include "plugins/fsk/ita2mapper.h"

CRttyMTxRx::CRttyMTxRx(QObject *pParent) : CMtFskTxRx(pParent, rttymProfile(), std::make_unique<CIta2Mapper>()) {}

CIta2Mapper &CRttyMTxRx::ita2()
{
    return *static_cast<CIta2Mapper *>(mapper());
}

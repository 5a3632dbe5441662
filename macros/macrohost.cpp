/*
 * Answers the macro engine's questions about past QSOs, country time offsets and registered modes
 * from the program's own logbook, country lookup and mode registry.
 */
#include "macros/macrohost.h"

#include "country/resolver.h"
#include "logbook/logdb.h"
#include "modehost/moderegistry.h"

QsoData CLogDbMacroLogbook::lastQsoWithCall(const QString &stCall, const QString &stMyCall)
{
    return CLogDb().lastQsoWithCall(stCall, stMyCall);
}

int CLogDbMacroLogbook::countQsos(const QString &stMode, const QString &stBand)
{
    return CLogDb().countQsos(stMode, stBand);
}

bool CMacroHost::countryTimeOffset(const QString &stCall, int *pMinutes) const
{
    qint32 iOffset = 0;
    // A negative result means no country was found; *pMinutes then keeps its old value.
    if (lookupDxcc(stCall, nullptr, nullptr, nullptr, nullptr, nullptr, &iOffset) < 0)
        return false;
    *pMinutes = iOffset;
    return true;
}

bool CMacroHost::isModeRegistered(const QString &stModeName) const
{
    return modeRegistry().contains(stModeName);
}

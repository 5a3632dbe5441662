#pragma once

#include "country/dxccinfo.h"
#include "country/locator.h"

#include <QString>

// The call-sign resolver: call -> prefix entry, entity, zones, position, and
// azimuth and distance from the own station.
//
// Threading: every function here takes dxccMutex() (recursive) for its whole
// run, so look-ups from the GUI thread and from background log scans can run
// at the same time as each other; loads of the country files take the same
// mutex while they change the tables.

// Records of one generation of the look-up cache (see lookupDxcc).
constexpr int kDxccCacheGeneration = 4096;

// Looks a call up. The outputs are optional (nullptr: not wanted); a record
// fills only what is asked for. Returns the prefix index, or -1.
// Results are cached by the call text exactly as given, at most
// 2 * kDxccCacheGeneration of them: a call not looked up while
// kDxccCacheGeneration to twice that many others were is dropped and computed
// afresh (with the home position of then) on its next look-up. With a grid position
// the look-up is always computed afresh (and replaces the cached record); a
// grid position of level below 3 replaces the target of the bearing.
// An unresolved call leaves the outputs untouched the first time; a repeated
// look-up of it from the cache writes empty and zero values.
qint32 lookupDxcc(const QString &stCall, QString *pDxccPfx = nullptr, qint32 *pCountryIdx = nullptr,
                  qint32 *pContinentIdx = nullptr, qint32 *pWaz = nullptr, qint32 *pItu = nullptr,
                  qint32 *pTimeZone = nullptr, double *pLat = nullptr, double *pLong = nullptr,
                  double *pDirection = nullptr, double *pDistance = nullptr, double *pBearX = nullptr,
                  double *pBearY = nullptr, QString *pBearing = nullptr, QString *pCountryName = nullptr,
                  QString *pContinent = nullptr, QString *pFullContinent = nullptr, QString *pDomainInfo = nullptr,
                  QString *pDomainId = nullptr, const GridPosition *pGridPos = nullptr);

// The record lookupDxcc makes for a call (no grid position, no bearing
// text), computed afresh and not cached: for bulk work such as a log
// import, whose tens of thousands of calls, each seen once, would only cost
// the cache's upkeep and push the calls in use out of it. Returns the
// prefix index, or -1 (info then holds only the call).
qint32 lookupDxccUncached(const QString &stCall, DxccInfoData &info);

// lookupDxcc with every field of a record as output; also sets its sCall and
// prefixIndex.
qint32 lookupDxccInfo(const QString &stCall, DxccInfoData &info, const GridPosition *pGridPos = nullptr);

// Entity index of a call, or -1; stMatchedKey receives the index key that
// matched (untouched on failure).
qint32 dxccEntityOfCall(const QString &stCall, QString &stMatchedKey);

// The prefix entry of a call: the call normalised (upper case, "!" gone,
// "/QRP", "/MM" and "/AM" cut, the slash rules), shortened from the right
// until a key matches. Answers the entry's index into the prefix-entry list
// (whose m_iDxccEntry leads to the entity) with the matched text in
// stMatched, or -1 with stMatched untouched.
qint32 prefixIndexForCall(const QString &stCall, QString &stMatched);

void clearDxccCache();
// Position of the own station (degrees north, east); (0, 0) until set.
// Cached results keep the bearing they were computed with.
void setHomePosition(double dLat, double dLon);

// Whether a text has the shape of a call-sign prefix ("DL", "2E", "UA9",
// "VP2E", "DL1ABC"); false for "ABC" or a text with "/".
bool isPrefixLike(const QString &stText);
// Call pattern of the country files' exceptions: "*" any run, "?" any one
// character; inner runs may use "@" (letter) and "#" (digit).
bool matchCallPattern(const QString &stPattern, const QString &stCall);

// "%1°, %2 km (%3 miles)" with the decimals the distance calls for.
QString bearingText(double dAzimuth, double dKm);

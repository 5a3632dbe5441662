#pragma once

#include <QString>

// Positions and call-sign shapes: Maidenhead locators to and from
// coordinates, azimuth and distance between two positions, the WPX prefix of
// a call, and the shape checks used when text is recognised in received text
// and cluster lines. Pure functions (thread-safe) except where noted.

// Latitude and longitude of a locator; level 0 for six characters, 1 for
// four, 2 for two, 3 for an invalid locator.
struct GridPosition
{
    double dLat = 0.0; // degrees north
    double dLon = 0.0; // degrees east
    quint8 cLevel = 3;
};

// Two- and four-character locators give the centre of the field or square,
// six characters the south-west corner of the subsquare. Case-insensitive.
GridPosition locatorToGrid(const QString &stLocator);

// Six-character locator (subsquare letters upper case), or empty when a
// degree, minute or second value is out of range (negatives count as such).
QString locatorFromDms(int iLonDeg, int iLonMin, int iLonSec, bool bEast, int iLatDeg, int iLatMin, int iLatSec,
                       bool bNorth);
// Rounded to whole seconds first; latitude 90 or longitude 180 gives empty.
QString locatorFromLatLon(double dLat, double dLon);

// Great-circle azimuth (degrees, 0..360) from one position to another; the
// optional outputs receive the distance in km and the azimuth again.
// Levels of the positions are not looked at.
double bearingDistance(const GridPosition &from, const GridPosition &to, double *pDistance = nullptr,
                       double *pAzimuth = nullptr);

// WPX prefix of a call, taken as given (no upper-casing).
QString wpxPrefix(const QString &stCall);

// Cuts a longer text at "-" or "," and trims it (stText is left so), then
// checks the shape of a four- or six-character locator.
bool isValidLocator(QString &stText);

// Shape check of a call sign (with "/" parts). isValidCallCached gives the
// same answer through a process-wide cache of accepted calls, bounded in two
// generations of 8,192 calls (a flood of distinct calls from a cluster would
// grow a plain set without end); the cache has a lock of its own that is
// never held across the recursion of the two functions.
bool isValidCallsign(const QString &stText);
bool isValidCallCached(const QString &stText);

// Exactly three digits reading as 111..599.
bool isRstText(const QString &stText);

// True when the text begins with the first entry of the built-in list of
// blocked calls.
bool isBlockedCall(const QString &stText);

namespace country_detail {
// Decodes a scrambled list (each byte XOR cMask; a byte equal to cMask ends
// an entry) and tells whether stText begins with its whole first entry. An
// empty list, or an empty first entry, blocks nothing.
bool beginsWithFirstScrambledEntry(const QByteArray &baList, quint8 cMask, const QString &stText);
} // namespace country_detail

namespace country_detail {
// Great-circle arc (radians) and azimuth (degrees, 0..360) from position 1 to
// position 2, degrees in; dEps is the small term that keeps the azimuth's
// divisor away from zero at the poles.
void greatCircle(double dLat1, double dLon1, double dLat2, double dLon2, double dEps, double &dArc, double &dAzimuth);
// Kilometres of an arc in radians.
double arcToKm(double dArc);
} // namespace country_detail

#pragma once

#include <QByteArray>
#include <QDateTime>

// Where the sun stands over the rotating Earth at one moment, and which
// cells of an equirectangular latitude/longitude grid lie in daylight.
// Everything is computed in the constructor; the object only answers.
//
// Grid: row 0 is the northern edge (+90°), the last row the southern edge;
// column 0 is longitude -180° and longitudes grow eastwards. Cell (column,
// row) lies at offset row * width + column of the mask; 1 is day, 0 night.
//
// Threading: none; a value that one caller builds, reads and drops.
class SunTerminator
{
public:
    SunTerminator(int iWidth, int iHeight, const QDateTime &utc);
    virtual ~SunTerminator();

    SunTerminator(const SunTerminator &) = delete;
    SunTerminator &operator=(const SunTerminator &) = delete;

    int width() const { return m_iWidth; }
    int height() const { return m_iHeight; }
    QDateTime moment() const { return m_moment; }
    // width * height bytes; empty when either side is zero.
    const QByteArray &mask() const { return m_mask; }
    bool isDay(int iColumn, int iRow) const;

    // The Earth-fixed unit vector towards the sun: x towards latitude 0 /
    // longitude 0, y towards longitude 90° E, z towards the north pole.
    double sunX() const { return m_dSun[0]; }
    double sunY() const { return m_dSun[1]; }
    double sunZ() const { return m_dSun[2]; }

    // Modified Julian Date of a moment (seconds included, milliseconds not);
    // dates up to 4 October 1582 count in the Julian calendar.
    static double modifiedJulianDate(const QDateTime &utc);

private:
    void computeSun();
    void computeMask();

    int m_iWidth;
    int m_iHeight;
    QDateTime m_moment;
    double m_dSun[3] = {0, 0, 0};
    QByteArray m_mask;
};

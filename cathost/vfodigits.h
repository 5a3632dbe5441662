#pragma once

#include <QString>

// The arithmetic of the VFO readouts: the text of a frequency, the digit
// cell under a point of a 16-cell LCD, the weight of each cell and the
// range every VFO stays in (0 Hz up to, not including, 1 GHz). Pure
// functions, no widgets.
namespace VfoDigits {

constexpr int kCells = 16;
constexpr double kUpperLimitHz = 1e9;

// "MHz.kHz.Hz" of the whole hertz, e.g. 14071000 -> "14.071.000",
// 500 -> "0.000.500". Only frequencies in range are ever stored.
QString lcdText(double dHz);

// The cell at x of an LCD of the given size drawn by QLCDNumber with
// iCells cells (a point takes a full cell unless bSmallPoint), or -1.
int cellAt(int iWidth, int iHeight, int iCells, bool bSmallPoint, int iX);

// The power of ten plus one that cell iCell (0-15) of the right-aligned
// text changes; 0 for a point, a leading cell or a cell outside 0-15.
int cellWeight(int iCell);

bool inRange(double dHz);

// dHz moved by dStepHz when the result stays in range; false (and dHz
// unchanged) otherwise.
bool step(double &dHz, double dStepHz);

// The frequency that tuning cell iCell up (iDelta > 0) or down gives, or
// the frequency unchanged when the cell changes nothing or the step would
// leave the range.
double tuneCell(double dHz, int iCell, int iDelta);

} // namespace VfoDigits

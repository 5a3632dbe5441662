#pragma once

// The colour record of one FT8 decode row: the row's background and up to
// three segments (call signs) painted behind the text, each with its edges
// in pixels (the main window's lists) and its characters in the row text
// (the six-row QSO panel's coloured runs).

#include <QColor>

struct FT8V2_RowColours
{
    struct Segment
    {
        qint32 segmentOn = 0;
        qint32 segmentLeft = 0;
        qint32 segmentRight = 0;
        qint32 segmentStart = 0;
        qint32 segmentLength = 0;
        QColor segmentColour {Qt::transparent};
    };

    qint32 fillRow = 0;
    QColor rowColour {Qt::transparent};
    Segment segments[3];
};

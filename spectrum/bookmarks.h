#pragma once

#include "cluster/kovdxdata.h"

#include <QList>
#include <QRect>
#include <QString>

// A marker on the waterfall: a DX spot or a user bookmark, drawn as a label
// at its frequency.
struct Bookmark
{
    int m_iSource = -1; // the spot's source; -1 for a bookmark
    double m_dFq = 0; // Hz
    QString m_stLabel;
    CKovDxData m_dxData;
    int m_iState = 4;
    bool m_bMoving = false;
    QRect m_rectLabel; // where the last paint drew the label
    QString m_stToolTip;
};

// The visible markers of a spectrum, in drawing order.
class CBookmarks : public QList<Bookmark>
{
};

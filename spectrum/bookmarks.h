#pragma once

#include "cluster/kovdxdata.h"

#include <QColor>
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
    // Carried in the text line only.
    QColor m_colorText {Qt::white};
    QColor m_colorBack {QColor(Qt::green).darker(200)};
    QColor m_colorFrame {Qt::white};
    bool m_bW = false;

    // One line "label;Hz with 2 decimals;text colour;back colour;frame
    // colour;W or N".
    QString toString() const;
    // Reads such a line into this marker: the parts split at ";" with empty
    // ones dropped; label and frequency from 2 parts on, the rest from 6
    // parts on (fewer keep their values). The marker has no source after it.
    void fromString(const QString &stLine);
};

// The visible markers of a spectrum, in drawing order.
class CBookmarks : public QList<Bookmark>
{
};

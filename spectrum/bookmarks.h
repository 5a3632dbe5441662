#pragma once

#include "cluster/kovdxdata.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>

// A marker on the waterfall: a DX spot or a user bookmark, drawn as a tag
// at its frequency. A spot that moved is drawn one refresh at its old
// frequency (m_dFq) while it belongs at the new one (m_dTargetFq).
struct Bookmark
{
    Bookmark();
    Bookmark(double dFq, const QString &stText, const CKovDxData &spot, int iState);

    int m_iSource = -1; // the spot's source; -1 without a spot or read from text
    int m_iState = 4; // QSO state (DxQSOStates); 4 for bookmarks
    QDateTime m_dtCreated; // UTC; invalid for a marker read from text
    int m_iLifeTime = 600; // seconds
    double m_dTargetFq = 0; // Hz
    double m_dFq = 0; // Hz, where the tag is drawn
    QString m_stText; // the spot's call or the bookmark letter
    // Carried in the text line only.
    QColor m_colorText;
    QColor m_colorBack;
    QColor m_colorFrame;
    bool m_bW = false;
    QRectF m_rectLabel {0, 0, 10, 16}; // where the last paint drew the tag
    CKovDxData m_dxData;
    QString m_stToolTip; // empty: the tag's text

    // Older than its lifetime (a marker without a creation time never is).
    bool isExpired() const;
    // Whole Hz still to go to the target; non-zero draws the tag as moving.
    int moveDistance() const { return int(m_dTargetFq - m_dFq); }
    QString text() const { return m_stText; }

    // One line "label;Hz with 2 decimals;text colour;back colour;frame
    // colour;W or N".
    QString toString() const;
    // Reads such a line into this marker: the parts split at ";" with empty
    // ones dropped; label and frequency (also the target) from 2 parts on,
    // the rest from 6 parts on (fewer keep their values).
    void fromString(const QString &stLine);
};

// The visible markers of a spectrum, in drawing order.
class CBookmarks : public QList<Bookmark>
{
public:
    // Appends a default marker read from each line of the text file; false
    // (and nothing added) when it cannot be opened.
    bool load(const QString &stPath);
    // Writes every marker in list order, one line each, the file truncated;
    // false when it cannot be written.
    bool save(const QString &stPath) const;
};

#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One spot on the world map: where it lies on a map of radius 1, its QSO
// state (a DxQSOStates value), the pixel where it was drawn last (written by
// every paint), the spot's store id and the text of its hover label.
struct CWorldDot
{
    float m_fBearX = 0;
    float m_fBearY = 0;
    int m_iQsoState = -1;
    double m_dPixelX = 0;
    double m_dPixelY = 0;
    int m_iIdData = -1;
    QString m_stLabel;
};

// The map's spots, oldest first. Spots leave only from the front.
//
// Threading: GUI thread only.
class CWorldDotArray : public QObject
{
    Q_OBJECT
public:
    explicit CWorldDotArray(QObject *parent = nullptr);

    int size() const { return m_dots.size(); }
    bool isEmpty() const { return m_dots.isEmpty(); }
    const CWorldDot &at(int i) const { return m_dots.at(i); }
    CWorldDot &operator[](int i) { return m_dots[i]; }
    void reserve(int iCount) { m_dots.reserve(iCount); }

    void append(const CWorldDot &dot) { m_dots.append(dot); }
    void removeOldest() { m_dots.removeFirst(); }
    // The index of the first dot with that store id; -1 when none has it.
    int indexOfId(int iIdData) const;
    // The dot whose drawn pixel lies nearest to (x, y) (the earlier one on a
    // tie) and its squared distance; -1 when there are no dots.
    int nearest(double x, double y, double *pSquaredDistance) const;

private:
    QList<CWorldDot> m_dots;
};

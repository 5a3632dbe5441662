/*
 * Holds frequency markers and keeps them in a text file, one line each with fields parted by
 * semicolons. save writes lines with toString and load reads them back with fromString, so the two
 * must agree on the order of fields. Source, state, creation time and spot data are not written.
 */
#include "spectrum/bookmarks.h"

#include "platform/wholefile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace {

const QColor kText(Qt::white);
const QColor kBack = QColor(Qt::green).darker(200);
const QColor kFrame(Qt::white);

} // namespace

Bookmark::Bookmark() : m_colorText(kText), m_colorBack(kBack), m_colorFrame(kFrame) {}

Bookmark::Bookmark(double dFq, const QString &stText, const CKovDxData &spot, int iState)
    : m_iSource(spot.m_dxQSOSource), m_iState(iState), m_dtCreated(QDateTime::currentDateTimeUtc()), m_dTargetFq(dFq),
      m_dFq(dFq), m_stText(stText), m_colorText(kText), m_colorBack(kBack), m_colorFrame(kFrame), m_dxData(spot)
{
}

bool Bookmark::isExpired() const
{
    // A marker without a valid creation time never expires. The lifetime counts in seconds.
    return m_dtCreated.isValid() && m_dtCreated.secsTo(QDateTime::currentDateTimeUtc()) > m_iLifeTime;
}

QString Bookmark::toString() const
{
    // All texts go into one arg call, so a "%2" inside the marker's text is not replaced. The
    // frequency keeps two decimals: 14074.256 is written as 14074.26.
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(m_stText, QString::number(m_dFq, 'f', 2), m_colorText.name(), m_colorBack.name(), m_colorFrame.name(),
             m_bW ? QStringLiteral("W") : QStringLiteral("N"));
}

void Bookmark::fromString(const QString &stLine)
{
    const QStringList parts = stLine.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() >= 2) {
        m_stText = parts.at(0);
        m_dFq = m_dTargetFq = parts.at(1).toDouble();
    }
    // A line with two to five parts sets text and frequency only; colours and width flag stay as
    // they were.
    if (parts.size() >= 6) {
        m_colorText.setNamedColor(parts.at(2));
        m_colorBack.setNamedColor(parts.at(3));
        m_colorFrame.setNamedColor(parts.at(4));
        m_bW = parts.at(5) == QLatin1String("W");
    }
}

bool CBookmarks::load(const QString &stPath)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        Bookmark marker;
        marker.fromString(in.readLine());
        // Adds to the markers already held; the list is not cleared first.
        append(marker);
    }
    return true;
}

bool CBookmarks::save(const QString &stPath) const
{
    // Written whole or not at all: a failed write keeps the old file.
    QSaveFile file(stPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QByteArray baText;
    QTextStream out(&baText, QIODevice::WriteOnly);
    for (const Bookmark &marker : *this)
        out << marker.toString() << "\n";
    // The stream buffers its output, so baText is complete only after this.
    out.flush();
    return commitWholeFile(file, baText);
}

#include "spectrum/bookmarks.h"

#include <QStringList>

QString Bookmark::toString() const
{
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(m_stLabel, QString::number(m_dFq, 'f', 2), m_colorText.name(), m_colorBack.name(), m_colorFrame.name(),
             m_bW ? QStringLiteral("W") : QStringLiteral("N"));
}

void Bookmark::fromString(const QString &stLine)
{
    const QStringList parts = stLine.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_iSource = -1;
    if (parts.size() >= 2) {
        m_stLabel = parts.at(0);
        m_dFq = parts.at(1).toDouble();
    }
    if (parts.size() >= 6) {
        m_colorText.setNamedColor(parts.at(2));
        m_colorBack.setNamedColor(parts.at(3));
        m_colorFrame.setNamedColor(parts.at(4));
        m_bW = parts.at(5) == QLatin1String("W");
    }
}

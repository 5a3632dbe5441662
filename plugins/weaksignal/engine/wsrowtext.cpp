/*
 * Formats signal reports and splits decode rows into a padded list of words.
 */
#include "plugins/weaksignal/engine/wsrowtext.h"

#include <cmath>

QString WS_ReportText(double snrDb)
{
    QString text = QString::number(std::round(snrDb), 'g', 6);
    // 5.4 goes from "5" to "05" to "+05"; -5 skips this step and gets its zero after the sign.
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    if (!text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    else if (text.size() == 2)
        text.insert(1, QLatin1Char('0'));
    // Tested last, as it replaces the whole text, sign included.
    if (text.contains(QLatin1String("nan")))
        text = QStringLiteral("+00");
    return text;
}

QStringList WS_RowWords(const QString &row)
{
    QString work = row;
    work.replace(QLatin1Char('<'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
    work = work.simplified();
    if (work.isEmpty())
        return {};
    QStringList words = work.split(QLatin1Char(' '));
    for (QString &w : words)
        w = w.trimmed();
    // Rows of more than ten words are not cut.
    while (words.size() < 10)
        words.append(QString());
    return words;
}

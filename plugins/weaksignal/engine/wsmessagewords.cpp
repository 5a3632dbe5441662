/*
 * Splits decoded messages into words, classifies single words and builds outgoing messages from
 * templates. WS_FillTemplate relies on WS_IsCompoundCall to choose the column, so a change to that
 * test also changes which texts are sent.
 */
#include "plugins/weaksignal/engine/wsmessagewords.h"

bool WS_ParseWords(const QString &message, int count, const QString &padding, QStringList &words)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return false;
    words = trimmed.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    // Brackets are replaced after the split, so they add no words: "CQ <K1ABC>" gives two, where
    // replacing first would put an empty one between them.
    for (QString &w : words) {
        w.replace(QLatin1Char('<'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
        w = w.simplified().trimmed();
    }
    // Only pads; a longer message keeps its extra words.
    while (words.size() < count)
        words.append(padding);
    return true;
}

bool WS_IsCompoundCall(const QString &call)
{
    const int slash = call.indexOf(QLatin1Char('/'));
    // "PJ4/K1ABC" is compound. "/K1ABCD" is not, although it has seven characters, because the
    // length is tested only when there is no slash.
    if (slash >= 0)
        return slash != 0;
    return call.size() > 6;
}

bool WS_StartsWithSign(const QString &word)
{
    return word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-'));
}

bool WS_IsRogerReport(const QString &word)
{
    return word.size() >= 2 && word.at(0) == QLatin1Char('R')
           && (word.at(1) == QLatin1Char('+') || word.at(1) == QLatin1Char('-'));
}

bool WS_IsOneOf(const QString &word, std::initializer_list<const char *> texts)
{
    for (const char *t : texts) {
        if (word == QLatin1String(t))
            return true;
    }
    return false;
}

QString WS_FillTemplate(const WS_MessageRow &row, const WS_TemplateFields &fields)
{
    // The own call weighs 2 and the other 1: K1ABC working PJ4/K1ABC gives 2 + 0, column 2.
    // Columns must keep this order.
    const int column = (WS_IsCompoundCall(fields.MyCall) ? 0 : 2) + (WS_IsCompoundCall(fields.HisCall) ? 0 : 1);
    const QString pattern = QLatin1String(row.Columns[column]);
    QString text;
    for (int i = 0; i < pattern.size(); ++i) {
        // A "%" at the very end has no letter after it and is copied as it is.
        if (pattern.at(i) != QLatin1Char('%') || i + 1 == pattern.size()) {
            text += pattern.at(i);
            continue;
        }
        switch (pattern.at(++i).toLatin1()) {
        case 'M':
            text += fields.MyCall;
            break;
        case 'G':
        case 'X':
            text += fields.MyGrid;
            break;
        case 'H':
            text += fields.HisCall;
            break;
        case 'R':
            text += fields.Report;
            break;
        case 'W':
            text += fields.RogerWord;
            break;
        default:
            // An unknown letter loses its "%" but is kept, so "%%" gives a single "%".
            text += pattern.at(i);
            break;
        }
    }
    return text;
}

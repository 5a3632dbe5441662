#include "app/widgets/islink.h"

#include <QRegExp>

bool isLink(const QString &stText)
{
    // The classic syntax on purpose: its \b and \S treat every Unicode letter
    // as a word character, and exactMatch covers the whole text. A local copy
    // per call, since QRegExp keeps its match state inside the object.
    QRegExp rx(QStringLiteral("\\b(((\\S+)?)(@|mailto:|(news|(ht|f)tp(s?))://)\\S+)\\b"), Qt::CaseSensitive,
               QRegExp::RegExp2);
    return rx.exactMatch(stText);
}

#pragma once

#include <QString>

// Whether the whole text is an e-mail address or a link: no blank anywhere,
// an optional run of non-blank characters, then "@", "mailto:" or one of the
// schemes news, http, https, ftp, ftps followed by "://", then at least one
// more character; the text begins and ends with a word character.
// Case-sensitive. Safe from any thread.
bool isLink(const QString &stText);

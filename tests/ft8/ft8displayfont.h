#pragma once

// The display font of the FT8 window tests: DejaVu Sans Mono from Debian's
// fonts-dejavu-core (scripts/install-deps), loaded from its file into the
// application's font database, so that widths and glyphs do not depend on
// which fonts the machine's fontconfig happens to offer. Needs a
// QGuiApplication.

#include <QFont>
#include <QFontDatabase>
#include <QString>

namespace ft8test {

constexpr const char *kDisplayFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The family name of the loaded font; empty when the file is missing or Qt
// cannot read it.
inline QString loadDisplayFontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kDisplayFontFile));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// The display font at points size; the caller QVERIFYs that its family is
// not empty.
inline QFont displayFont(int points = 12)
{
    QFont font(loadDisplayFontFamily(), points);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace ft8test

#pragma once

#include <QChar>
#include <QList>
#include <QMetaType>
#include <QString>

// One piece of an expanded macro on its way to the transmit window: a text
// to send (kind 0) or a command tag with its brackets (kind 1).
struct SMacroPart
{
    enum Kind : int { Text = 0, Command = 1 };
    int kind = Text;
    QString text;

    bool operator==(const SMacroPart &o) const { return kind == o.kind && text == o.text; }
};
Q_DECLARE_METATYPE(SMacroPart)

// A variable's value travels through the transmit window's tag scan
// unseen: its angle brackets are carried as two private-use characters,
// which the window turns back into "<" and ">" once the scan is done. So a
// name "<TX>" taken from the log bar is sent as those four characters and
// keys nothing.
namespace MacroValue {
constexpr ushort kOpenMark = 0xF03C;
constexpr ushort kCloseMark = 0xF03E;

inline QString opaque(QString st)
{
    st.replace(QLatin1Char('<'), QChar(kOpenMark));
    st.replace(QLatin1Char('>'), QChar(kCloseMark));
    return st;
}

inline QString plain(QString st)
{
    st.replace(QChar(kOpenMark), QLatin1Char('<'));
    st.replace(QChar(kCloseMark), QLatin1Char('>'));
    return st;
}
} // namespace MacroValue

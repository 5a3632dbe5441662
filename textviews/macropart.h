#pragma once

#include <QChar>
#include <QList>
#include <QString>

// The expanded macro's pieces are the macro engine's own record.
#include "macros/macro.h"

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

#pragma once

#include <QChar>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One programmable macro: a button of the macro bar (label, colour), a name
// other macros and the smart interpreter find it by, and a text in the macro
// language. A value type, copied freely and carried by value in signals.
struct SMacro
{
    SMacro() = default;
    // A blank macro of one slot and kind of set.
    SMacro(int iId, int iSetType);
    SMacro(int iId, const QString &stLabel, const QString &stText, const QString &stName, const QColor &color,
           bool bModeMacro, int iSetType);

    // Reads label, text, name and colour of a file element and keeps the
    // element; an element without an object-valued member leaves the fields.
    void fromJson(const QJsonObject &element, bool bModeMacro, int iSetType);
    // The element written into a file of set type iSetType (blank values
    // when the macro does not belong to such a set); kept and returned.
    QJsonObject &toJson(int iSetType);
    bool isValid() const { return m_iId >= 0 && !m_stLabel.isEmpty(); }

    int m_iId = -1;
    QString m_stName;
    QString m_stLabel;
    QColor m_color = QColor(QStringLiteral("#ffffff"));
    QString m_stText;
    bool m_bModeMacro = false;
    int m_iSetType = 0;
    QJsonObject m_jsObj;
};

Q_DECLARE_METATYPE(SMacro)

// The kinds of macro set (the value of SMacro::m_iSetType).
enum MacroSetType {
    MacroSetDefault = 0, // for all modes, 48 slots
    MacroSetMode = 1, // per mode, 48 slots
    MacroSetContest = 2, // a contest's, 65 slots (48-64 the smart macros)
    MacroSetCat = 3, // a CAT bar's command buttons
    MacroSetSmart = 4, // the interactive smart macros, 17
    MacroSetEmptySlot = 5, // an empty slot of the active list
};

// One piece of an expanded macro on its way to the transmit window: a text
// to send, or a command tag (brackets included) to execute once the text
// before it has been sent.
struct SMacroPart
{
    enum Kind { Text = 0, Command = 1 };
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

// Character codes the macro engine puts into transmit text.
namespace MacroChars {
constexpr ushort EndOfPart = 26; // the next part starts once the mode pulled this
constexpr ushort Picture = 155;
constexpr ushort PendingCall = 166;
constexpr ushort EndTx = 174;
constexpr ushort EndTxAndClear = 176;
constexpr ushort CallAsTyped = 177;
} // namespace MacroChars

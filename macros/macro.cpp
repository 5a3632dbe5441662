/*
 * Converts one macro between its fields and the JSON element that stores it in a set's file.
 * Reading takes the values from a nested object, and writing blanks them when the macro does not
 * belong to the set being written. Both directions keep the element in the macro.
 */
#include "macros/macro.h"

namespace {

const QString kWhite = QStringLiteral("#ffffff");

QString elementKey(int iId)
{
    // Keys count from 1 while slots count from 0, so slot 0 is "Macros_1".
    return QStringLiteral("Macros_%1").arg(iId + 1);
}

} // namespace

SMacro::SMacro(int iId, int iSetType) : m_iId(iId), m_color(kWhite), m_iSetType(iSetType) {}

SMacro::SMacro(int iId, const QString &stLabel, const QString &stText, const QString &stName, const QColor &color,
               bool bModeMacro, int iSetType)
    : m_iId(iId), m_stName(stName), m_stLabel(stLabel), m_color(color), m_stText(stText), m_bModeMacro(bModeMacro),
      m_iSetType(iSetType)
{
}

void SMacro::fromJson(const QJsonObject &element, bool bModeMacro, int iSetType)
{
    m_jsObj = element;
    // Files whose elements carry other numbers still load by position: the
    // own key when present, else the first object-valued member.
    bool bFound = false;
    QJsonObject inner;
    for (auto it = element.begin(); it != element.end(); ++it) {
        if (it.value().isObject()) {
            bFound = true;
            inner = it.value().toObject();
            break;
        }
    }
    if (!bFound)
        return;
    const QString stKey = elementKey(m_iId);
    if (element.contains(stKey))
        inner = element.value(stKey).toObject();
    m_stLabel = inner.value(QStringLiteral("label")).toString();
    m_stText = inner.value(QStringLiteral("text")).toString();
    m_stName = inner.value(QStringLiteral("name")).toString();
    m_color = QColor();
    // White stands in only when the colour is absent or not a string.
    m_color.setNamedColor(inner.value(QStringLiteral("color")).toString(kWhite));
    m_bModeMacro = bModeMacro;
    m_iSetType = iSetType;
}

QJsonObject &SMacro::toJson(int iSetType)
{
    bool bBelongs = true;
    // Only default and per-mode files filter by the flag. A macro with m_bModeMacro set, written
    // as type 0, keeps its key but gets empty strings and white.
    if (iSetType != MacroSetCat && iSetType != MacroSetSmart && iSetType != MacroSetContest)
        bBelongs = (m_bModeMacro && iSetType == MacroSetMode) || (!m_bModeMacro && iSetType == MacroSetDefault);
    QJsonObject inner;
    inner.insert(QStringLiteral("label"), bBelongs ? m_stLabel : QString());
    inner.insert(QStringLiteral("color"), bBelongs ? m_color.name() : kWhite);
    inner.insert(QStringLiteral("text"), bBelongs ? m_stText : QString());
    inner.insert(QStringLiteral("name"), bBelongs ? m_stName : QString());
    QJsonObject element;
    element.insert(elementKey(m_iId), inner);
    m_jsObj = element;
    // The reference points into this macro, so it lives no longer than the macro and changes with
    // the next call.
    return m_jsObj;
}

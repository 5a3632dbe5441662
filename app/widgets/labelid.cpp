/*
 * Turns stored style values and a colour into a style sheet for the button. Building and applying
 * are separate steps: rebuildStyleSheet only fills m_stStyleSheet, and the constructor or
 * setTextAndColor hands it to Qt. A changed value therefore shows only after both steps, in that
 * order.
 */
#include "app/widgets/labelid.h"

CLabelID::CLabelID(QWidget *parent) : QPushButton(parent)
{
    rebuildStyleSheet();
    setStyleSheet(m_stStyleSheet);
}

void CLabelID::setTextAndColor(const QString &stColor, const QString &stText)
{
    m_stText = stText;
    setText(stText);
    // An unchanged colour skips the rebuild, so a new outline setting is not picked up by such a
    // call alone.
    if (stColor != m_stColor) {
        m_stColor = stColor;
        rebuildStyleSheet();
    }
    setStyleSheet(m_stStyleSheet);
}

void CLabelID::setFontSize(const QString &stFontSize)
{
    m_stFontSize = stFontSize;
    rebuildStyleSheet();
    setTextAndColor(m_stColor, m_stText);
}

void CLabelID::setBorderStyle(const QString &stBorderStyle)
{
    m_stBorderStyle = stBorderStyle;
    rebuildStyleSheet();
    setTextAndColor(m_stColor, m_stText);
}

void CLabelID::setOutlined(bool bOutlined)
{
    m_bOutlined = bOutlined;
}

void CLabelID::rebuildStyleSheet()
{
    // A piece whose value is empty is left out.
    QString stBody;
    QString stHover;
    const auto append = [&stBody](const QString &stValue, const QString &stBefore, const QString &stAfter) {
        if (!stValue.isEmpty())
            stBody += stBefore + stValue + stAfter;
    };
    append(m_stFontSize, QStringLiteral("font-size: "), QStringLiteral("px; "));
    append(m_stBorderRadius, QStringLiteral("border-radius: "), QStringLiteral("px; "));
    append(m_stBorderWidth, QStringLiteral("border: "), QStringLiteral("px "));
    append(m_stBorderStyle, QString(), QStringLiteral(" "));
    // Outlined with font size 14 and colour red, the body asks for 14px text, radius 12px, a
    // border of 2px solid red, a clear ground and red text. The colour ends the border
    // declaration, so it must directly follow the border style.
    if (m_bOutlined) {
        append(m_stColor, QString(), QStringLiteral("; "));
        stBody += QStringLiteral("background-color: rgba(0, 0, 0, 0); ");
        append(m_stColor, QStringLiteral("color: "), QStringLiteral("; "));
    } else {
        stBody += QStringLiteral(" rgba(0, 0, 0, 255); ");
        // Kept apart from the body because it is a rule of its own and must follow the closing
        // brace.
        stHover = QStringLiteral(" :hover{border: ") + m_stBorderWidth + QStringLiteral("px ") + m_stBorderStyle
                  + QStringLiteral(" rgba(255, 255, 255, 100);}");
        append(m_stColor, QStringLiteral("background-color: "), QStringLiteral("; "));
        // The text is invisible: the badge is a coloured plate.
        stBody += QStringLiteral("color:  rgba(255, 255, 255, 0); ");
    }
    m_stStyleSheet = QStringLiteral("QPushButton { ") + stBody + QStringLiteral(" } ") + stHover;
}

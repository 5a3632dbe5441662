#pragma once

#include <QPushButton>
#include <QString>

// The ID badge of dock title bars and spectrum title bars: a small round
// button that shows a number in a colour. Outlined, the number and the ring
// take the colour on a clear ground; not outlined, the badge is a plate of
// the colour with the text hidden. Every style value is kept as text and the
// style sheet is rebuilt from them. GUI thread only.
class CLabelID : public QPushButton
{
    Q_OBJECT
public:
    explicit CLabelID(QWidget *parent = nullptr);

    // Shows the text; a colour other than the stored one rebuilds the sheet.
    // The sheet is applied in every case.
    void setTextAndColor(const QString &stColor, const QString &stText);
    // Store the value, rebuild, then setTextAndColor with the stored values.
    void setFontSize(const QString &stFontSize);
    void setBorderStyle(const QString &stBorderStyle);
    // Takes effect at the next rebuild.
    void setOutlined(bool bOutlined);

    QString color() const { return m_stColor; }
    QString labelText() const { return m_stText; }
    bool isOutlined() const { return m_bOutlined; }
    // The sheet as last built (applied by setTextAndColor).
    QString builtStyleSheet() const { return m_stStyleSheet; }

private:
    void rebuildStyleSheet();

    QString m_stFontSize = QStringLiteral("8");
    QString m_stBorderRadius = QStringLiteral("12");
    QString m_stBorderWidth = QStringLiteral("2");
    QString m_stBorderStyle = QStringLiteral("solid");
    QString m_stColor;
    QString m_stText;
    QString m_stStyleSheet;
    bool m_bOutlined = true;
};

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// A page that edits the font and colours of a table: the table font, a text
// colour, a second text colour (for rows a subclass marks apart), a
// background colour and an alternate row colour, shown on a preview table.
// The owner hands the stored values in with the setters and reads them back
// when its own dialog is accepted; buildStyleSheet gives the table's style
// sheet. The choosers run through UserPrompt (getFont, getColor), so tests
// answer them. GUI thread only.
class CFrmFontSettings : public QWidget
{
    Q_OBJECT
public:
    explicit CFrmFontSettings(QWidget *parent = nullptr, bool bSecondTextColor = false);
    ~CFrmFontSettings() override;

    // Each setter stores the value and its part of the style sheet and
    // refreshes the preview; the second text colour has no style-sheet part.
    void setTableFont(const QFont &font);
    void setTextColor(const QColor &color);
    void setSecondTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setAlternateColor(const QColor &color);

    QFont tableFont() const { return m_tableFont; }
    QColor textColor() const { return m_textColor; }
    QColor secondTextColor() const { return m_secondTextColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor alternateColor() const { return m_alternateColor; }

    // "QTableView { <font> <text colour> <background> <alternate> }
    // QHeaderView {  qproperty-defaultSectionSize: <line height + 8>;   } "
    QString buildStyleSheet() const;

protected:
    // The caption of the second colour's button (a subclass names its rows).
    void setSecondTextColorCaption(const QString &stCaption);
    // Preview rows drawn in the second text colour (none by default).
    void setSecondColorRows(const QList<int> &rows);

private:
    void chooseFont();
    void chooseColor(QColor CFrmFontSettings::*pColor, void (CFrmFontSettings::*pSetter)(const QColor &),
                     const QString &stTitle);
    void refreshPreview();

    QFont m_tableFont;
    QColor m_textColor;
    QColor m_secondTextColor;
    QColor m_backgroundColor;
    QColor m_alternateColor;
    QString m_stFontPart;
    QString m_stTextPart;
    QString m_stBackgroundPart;
    QString m_stAlternatePart;
    QList<int> m_secondColorRows;

    QPushButton *m_pSecondButton = nullptr;
    QLabel *m_pFontLabel = nullptr;
    QTableWidget *m_pPreview = nullptr;
};

// The font and colour page of the DX cluster's spot table; its second text
// colour is that of spots that did not come from the Reverse Beacon Network.
class CFrmFontDXClusert : public CFrmFontSettings
{
    Q_OBJECT
public:
    explicit CFrmFontDXClusert(QWidget *parent = nullptr);
};

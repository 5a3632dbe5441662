#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

// The font and colour dialog of the contest log bar: the font and text
// colour of all its styled widgets, the background of the partial-check
// list, clock and date, and the font and background of the input fields,
// each held as a style-sheet value ("100 37pt \"MS Shell Dlg 2\"",
// "#fffee2"). A preview shows calls from the partial check's built-in list
// in the chosen style. The choosers run through UserPrompt, so tests answer
// them. GUI thread only.
class CFrmFontLogBarContest : public QDialog
{
    Q_OBJECT
public:
    explicit CFrmFontLogBarContest(QWidget *parent = nullptr);
    ~CFrmFontLogBarContest() override;

    void setFontStyle(const QString &st);
    void setFontColor(const QString &st);
    void setBackgroundColor(const QString &st);
    void setInputFontStyle(const QString &st);
    void setInputBackgroundColor(const QString &st);
    QString fontStyle() const { return m_stFontStyle; }
    QString fontColor() const { return m_stFontColor; }
    QString backgroundColor() const { return m_stBackground; }
    QString inputFontStyle() const { return m_stInputFontStyle; }
    QString inputBackgroundColor() const { return m_stInputBackground; }

    // The contest bar's style sheet for the current values.
    QString buildStyleSheet() const;
    static QString buildStyleSheet(const QString &stFontStyle, const QString &stFontColor, const QString &stBackground,
                                   const QString &stInputFontStyle, const QString &stInputBackground);
    // A font as a style-sheet font value and back.
    static QString fontToStyle(const QFont &font);
    static QFont styleToFont(const QString &stStyle);

private:
    void chooseFont(QString *pStyle, const QString &stTitle);
    void chooseColor(QString *pColor, const QString &stTitle);
    void refreshPreview();

    QString m_stFontStyle;
    QString m_stFontColor;
    QString m_stBackground;
    QString m_stInputFontStyle;
    QString m_stInputBackground;
    QWidget *m_pPreview = nullptr;
    QLabel *m_pPreviewList = nullptr;
    QLineEdit *m_pPreviewCall = nullptr;
};

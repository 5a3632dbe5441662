#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class QFontDialog;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTextEdit;

// The common base of the font and colour editors of the short log, the
// cluster table and the contest log bar: two fonts, two text colours, a
// background and an alternate-row background, a picker button for each, a
// live preview (three preview pages; each subclass shows one) and the
// style sheet built from the choice. The editor stores nothing: the callers
// hand their values in through the setters, read the six public values back
// and keep them in their own settings.
//
// The font picker is a QFontDialog without effect boxes, the colour picker
// the prompt's colour dialog, both run through UserPrompt so tests answer
// them. A row of four QSO-state swatches (hidden unless a subclass shows
// it) with a button that opens the configuration dialog at its text colour
// page. GUI thread only.
class CFrmFontSettings : public QDialog
{
    Q_OBJECT
public:
    // The preview pages of stackedWidget.
    enum PreviewPage { TableWidgetPage = 0, TableViewPage = 1, ContestBarPage = 2 };

    explicit CFrmFontSettings(QWidget *parent = nullptr);
    ~CFrmFontSettings() override;

    // Each setter stores the value and its style-sheet part, then
    // applyStyleSheet; a font button then shows the font's family.
    void setTableFont(const QFont &font);
    void setSecondFont(const QFont &font);
    void setTextColor(const QColor &color);
    void setSecondTextColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    void setAlternateColor(const QColor &color);

    QFont tableFont() const { return m_tableFont; }
    QFont secondFont() const { return m_secondFont; }
    QColor textColor() const { return m_textColor; }
    QColor secondTextColor() const { return m_secondTextColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor alternateColor() const { return m_alternateColor; }

    // "QTableView { <font> <text colour> <background> <alternate> }
    // QHeaderView {  qproperty-defaultSectionSize: <line height + 8>;   } "
    // with the font as " font: <CSS weight> <size>pt \"<family>\"; " (the
    // CSS weight is 8 times QFont's, which is how Qt 5 reads it back).
    virtual QString buildStyleSheet();
    // Sets buildStyleSheet on both preview tables; within a StyleBatch, once
    // when the batch ends.
    void applyStyleSheet();
    // While one lives, the setters store their values and parts, and the
    // sheet is set once when the last one ends (each setting polishes both
    // tables anew); the same sheet as without it.
    class StyleBatch
    {
    public:
        explicit StyleBatch(CFrmFontSettings *pFrame) : m_pFrame(pFrame) { ++m_pFrame->m_iStyleBatch; }
        ~StyleBatch()
        {
            if (--m_pFrame->m_iStyleBatch == 0 && m_pFrame->m_bStylePending)
                m_pFrame->applyStyleSheet();
        }
        StyleBatch(const StyleBatch &) = delete;
        StyleBatch &operator=(const StyleBatch &) = delete;

    private:
        CFrmFontSettings *m_pFrame;
    };
    // Shows or hides the four swatches, their captions and the button.
    void showStateColors(bool bShow);
    // Paints the swatches in the current QSO-state colours.
    void updateStateColors();

    // " font: 600 12pt \"Family\"; "
    static QString fontPart(const QFont &font);

    QFont m_tableFont;
    QFont m_secondFont;
    QColor m_textColor;
    QColor m_secondTextColor;
    QColor m_backgroundColor;
    QColor m_alternateColor;

public slots:
    virtual void slotBtnDlgFontClicked1();
    virtual void slotBtnDlgFontClicked2();
    virtual void slotBtnDlgFontColorClicked1();
    virtual void slotBtnDlgFontColorClicked2();
    virtual void slotBtnDlgBackgroundColorClicked1();
    virtual void slotBtnDlgBackgroundColorClicked2();
    void slotBtnGlobalSettings();
    virtual void slotBtnResetToDefault();

protected:
    // Selects and fills the subclass's preview page.
    virtual void fillPreview() = 0;
    // Captions of the pickers; hides those the subclass does not offer.
    virtual void setupLabels() = 0;
    // The second text colour changed (through its setter).
    virtual void secondTextColorChanged() {}
    // Embedded as a page of another dialog, Escape and Enter belong to
    // that dialog (a page that rejected itself would only vanish).
    void keyPressEvent(QKeyEvent *pEvent) override;

    // A font dialog on font (its effect boxes disabled), run through the
    // prompt: true and the chosen font when accepted.
    bool pickFont(const QFont &font, QFont *pChosen);
    // The prompt's colour dialog on color: true and the colour (alpha
    // dropped) when accepted.
    bool pickColor(const QColor &color, QColor *pChosen);

    QLabel *m_pLblFont1 = nullptr;
    QLabel *m_pLblFont2 = nullptr;
    QLabel *m_pLblFontColor1 = nullptr;
    QLabel *m_pLblFontColor2 = nullptr;
    QLabel *m_pLblBackground1 = nullptr;
    QLabel *m_pLblBackground2 = nullptr;
    QPushButton *m_pBtnFont1 = nullptr;
    QPushButton *m_pBtnFont2 = nullptr;
    QPushButton *m_pBtnFontColor1 = nullptr;
    QPushButton *m_pBtnFontColor2 = nullptr;
    QPushButton *m_pBtnBackColor1 = nullptr;
    QPushButton *m_pBtnBackColor2 = nullptr;
    QStackedWidget *m_pStack = nullptr;
    QTableWidget *m_pTblPreview = nullptr;
    QTableView *m_pTableView = nullptr;
    QWidget *m_pContestPage = nullptr;
    QTextEdit *m_pLabelPartial = nullptr;
    QLCDNumber *m_pLcd = nullptr;
    QLabel *m_pLabelText = nullptr;
    QLineEdit *m_pLineRstSent = nullptr;
    QLineEdit *m_pLineNrSent = nullptr;
    QLineEdit *m_pLineCall = nullptr;
    QLineEdit *m_pLineRst = nullptr;
    QLineEdit *m_pLineExchg = nullptr;
    QLineEdit *m_pLineExchgExt = nullptr;

    QString m_stFont;
    QString m_stTextColor;
    QString m_stBackground;
    QString m_stAlternate;

private:
    void buildForm();
    QWidget *buildContestPage();

    int m_iStyleBatch = 0;
    bool m_bStylePending = false;

    QList<QWidget *> m_lstStateRow;
    QLabel *m_apSwatches[4] = {};
};

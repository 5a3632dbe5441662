#pragma once

#include "config/frmfontsettings.h"

#include <QString>

class CSettingsViewModel;

// The font and colour editor of the contest log bar: its five values are
// style-sheet texts ("100 37pt \"MS Shell Dlg 2\"", "#fffee2"), kept as the
// caller gave them (the stored set) and as edited. The preview is a small
// contest bar whose partial-check sample is drawn from the built-in call
// list, its highlighted words and input lines in the QSO-state colours of
// the text colour settings. Font texts carry QFont's weight numbers, as the
// bar has always stored them. GUI thread only.
class CFrmFontLogBarContest : public CFrmFontSettings
{
    Q_OBJECT
public:
    explicit CFrmFontLogBarContest(QWidget *parent = nullptr);
    ~CFrmFontLogBarContest() override;

    // Each stores the value in the edited and the stored set; nothing is
    // refreshed.
    void setFontStyle(const QString &st);
    void setFontColor(const QString &st);
    void setBackgroundColor(const QString &st);
    void setInputFontStyle(const QString &st);
    void setInputBackgroundColor(const QString &st);
    using CFrmFontSettings::setBackgroundColor;
    QString fontStyle() const { return m_stFontStyle; }
    QString fontColor() const { return m_stFontColor; }
    QString backgroundColor() const { return m_stColorBackground; }
    QString inputFontStyle() const { return m_stInputFontStyle; }
    QString inputBackgroundColor() const { return m_stInputColorBackground; }

    // The contest bar's seven rules from the edited (false) or the stored
    // (true) set.
    QString buildContestStyleSheet(bool bStored) const;
    QString buildStyleSheet() override;
    // The same rules from five given values.
    static QString buildStyleSheet(const QString &stFontStyle, const QString &stFontColor, const QString &stBackground,
                                   const QString &stInputFontStyle, const QString &stInputBackground);
    // A font as the bar's font text ("<QFont weight> <size>pt \"<family>\"")
    // and back; a weight outside QFont's 0 to 99 (the defaults' 100) reads
    // as normal.
    static QString fontToStyle(const QFont &font);
    static QFont styleToFont(const QString &stStyle);
    void fillPartialSample();

    QString partialSample() const;

public slots:
    void slotBtnDlgFontClicked1() override;
    void slotBtnDlgFontClicked2() override;
    void slotBtnDlgFontColorClicked1() override;
    void slotBtnDlgFontColorClicked2() override;
    void slotBtnDlgBackgroundColorClicked1() override;
    void slotBtnDlgBackgroundColorClicked2() override;
    void slotBtnResetToDefault() override;
    void showEvent(QShowEvent *pEvent) override;

protected:
    void fillPreview() override;
    void setupLabels() override;

private:
    void restyle() { setStyleSheet(buildContestStyleSheet(false)); }

    QString m_stFontColor;
    QString m_stFontStyle;
    QString m_stColorBackground;
    QString m_stInputFontStyle;
    QString m_stInputColorBackground;
    QString m_stFontColorStored;
    QString m_stFontStyleStored;
    QString m_stColorBackgroundStored;
    QString m_stInputFontStyleStored;
    QString m_stInputColorBackgroundStored;
    QString m_stColorQsoNewMult;
    QString m_stColorQsoBefore;
    QString m_stColorQsoNew;
    QString m_stColorQsoNotAllowed;
    CSettingsViewModel *m_pSettingsModel = nullptr;
};

/*
 * Edits the fonts and colours of the contest bar as style-sheet texts and shows them on a sample
 * bar. A picker slot lets the base class open its dialog and update a font or colour member, then
 * turns that member into text in the edited set and restyles the whole dialog. The stored set
 * changes only through the five text setters; reset and showing copy it back over the edited set.
 * The sheet reaches the sample widgets by object name, so the names given in fillPreview and the
 * selectors in buildStyleSheet have to agree.
 */
#include "config/frmfontlogbarcontest.h"

#include "config/settingsviewmodel.h"
#include "logbar/partialcheck.h"

#include <QDateTime>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextEdit>

namespace {
// Sample calls come from the front of the built-in list.
constexpr int kSamplePool = 30000;
// Has to stay above 20, or the highlighted word at index 20 in fillPartialSample drops out.
constexpr int kSampleWords = 50;

QString sampleWord(const QString &stColor, const QString &stCall)
{
    return QStringLiteral("<font color= '") + stColor + QStringLiteral("';><h3>") + stCall
           + QStringLiteral("</h3></font>") + QStringLiteral(" ");
}
} // namespace

// The base constructor has already built the widgets, but a virtual call made there would not
// reach this class, so labels and preview are set up here. The settings model comes first because
// fillPreview reads its colours.
CFrmFontLogBarContest::CFrmFontLogBarContest(QWidget *parent) : CFrmFontSettings(parent)
{
    setObjectName(QStringLiteral("CFrmFontLogBarContest"));
    m_pSettingsModel = new CSettingsViewModel(QStringLiteral("DlgTextSettings"), this);
    setupLabels();
    fillPreview();
}

CFrmFontLogBarContest::~CFrmFontLogBarContest() = default;

void CFrmFontLogBarContest::setupLabels()
{
    m_pLblFont1->setText(tr("Input controls"));
    m_pBtnFont1->setText(tr("Font"));
    m_pLblFont2->setText(tr("Partial check and information controls"));
    m_pBtnFont2->setText(tr("Font"));
    m_pLblFontColor1->setText(tr("Input controls"));
    m_pBtnFontColor1->setText(tr("Color"));
    // One text colour serves all seven rules, so only the second colour button is offered.
    m_pLblFontColor1->hide();
    m_pBtnFontColor1->hide();
    m_pLblFontColor2->setText(tr("Partial check and information controls"));
    m_pBtnFontColor2->setText(tr("Color"));
    m_pLblBackground1->setText(tr("Input controls"));
    m_pBtnBackColor1->setText(tr("Color"));
    m_pLblBackground2->setText(tr("Partial check and information controls"));
    m_pBtnBackColor2->setText(tr("Color"));
}

void CFrmFontLogBarContest::fillPreview()
{
    m_pStack->setCurrentIndex(ContestBarPage);
    // The names the contest bar's style sheet addresses.
    m_pLabelPartial->setObjectName(QStringLiteral("labelPartial"));
    // These replace the names from buildContestPage. The clock and the text label keep theirs,
    // lcdNumber and label_TextLebel, which the selectors use as spelled.
    m_pLineCall->setObjectName(QStringLiteral("editCall"));
    m_pLineRst->setObjectName(QStringLiteral("editRst"));
    m_pLineExchg->setObjectName(QStringLiteral("editExchg"));
    m_pLineExchgExt->setObjectName(QStringLiteral("editExchgExt"));
    m_pLcd->setStyleSheet(QString());
    // Loaded before fillPartialSample asks the model for the state colours.
    m_pSettingsModel->loadSection();
    m_pLcd->setSegmentStyle(QLCDNumber::Flat);
    fillPartialSample();
}

void CFrmFontLogBarContest::fillPartialSample()
{
    m_stColorQsoNewMult = m_pSettingsModel->colorSets(QStringLiteral("QSO"), 2);
    m_stColorQsoBefore = m_pSettingsModel->colorSets(QStringLiteral("QSO"), 0);
    m_stColorQsoNew = m_pSettingsModel->colorSets(QStringLiteral("QSO"), 1);
    m_stColorQsoNotAllowed = m_pSettingsModel->colorSets(QStringLiteral("QSO"), 3);

    const QList<QByteArray> &calls = builtInCallList();
    const int iPool = qMin(kSamplePool, calls.size());
    QString stText;
    // Calls are drawn independently, so one may appear twice. With an empty list the iPool test
    // ends the loop before bounded() is reached, and the sample stays empty.
    for (int i = 0; i < kSampleWords && iPool > 0; ++i) {
        const QString stCall = QString::fromLatin1(calls.at(QRandomGenerator::global()->bounded(iPool)));
        if (i == 10)
            stText += sampleWord(m_stColorQsoBefore, stCall);
        else if (i == 20)
            stText += sampleWord(m_stColorQsoNewMult, stCall);
        else
            stText += stCall + QStringLiteral(" ");
    }
    m_pLabelPartial->setHtml(stText);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Gives hh:mm:ss, eight characters, which fills the eight digits the LCD was built with. The
    // time stands still until the sample is filled again.
    m_pLcd->display(now.time().toString(Qt::TextDate));
    m_pLabelText->setText(now.date().toString(QStringLiteral("dddd, d MMMM yyyy")));
    const auto lineColor = [](const QString &stColor) {
        return QStringLiteral("color: ") + stColor + QStringLiteral(";");
    };
    // A sheet on the widget itself wins over the dialog's sheet, so these four lines show the
    // state colours instead of the edited text colour, while font and background still come from
    // the dialog.
    m_pLineCall->setStyleSheet(lineColor(m_stColorQsoNewMult));
    m_pLineRst->setStyleSheet(lineColor(m_stColorQsoBefore));
    m_pLineExchg->setStyleSheet(lineColor(m_stColorQsoNew));
    m_pLineExchgExt->setStyleSheet(lineColor(m_stColorQsoNotAllowed));
}

QString CFrmFontLogBarContest::partialSample() const
{
    return m_pLabelPartial->toPlainText();
}

// Like the other four text setters, this shows on screen only when the dialog is next shown or
// reset.
void CFrmFontLogBarContest::setFontStyle(const QString &st)
{
    m_stFontStyle = m_stFontStyleStored = st;
}

void CFrmFontLogBarContest::setFontColor(const QString &st)
{
    m_stFontColor = m_stFontColorStored = st;
}

void CFrmFontLogBarContest::setBackgroundColor(const QString &st)
{
    m_stColorBackground = m_stColorBackgroundStored = st;
}

void CFrmFontLogBarContest::setInputFontStyle(const QString &st)
{
    m_stInputFontStyle = m_stInputFontStyleStored = st;
}

void CFrmFontLogBarContest::setInputBackgroundColor(const QString &st)
{
    m_stInputColorBackground = m_stInputColorBackgroundStored = st;
}

QString CFrmFontLogBarContest::buildContestStyleSheet(bool bStored) const
{
    if (bStored)
        return buildStyleSheet(m_stFontStyleStored, m_stFontColorStored, m_stColorBackgroundStored,
                               m_stInputFontStyleStored, m_stInputColorBackgroundStored);
    return buildStyleSheet(m_stFontStyle, m_stFontColor, m_stColorBackground, m_stInputFontStyle,
                           m_stInputColorBackground);
}

// The base class's applyStyleSheet calls this for its table previews; the visible contest bar gets
// its sheet from restyle instead.
QString CFrmFontLogBarContest::buildStyleSheet()
{
    return buildContestStyleSheet(false);
}

// Three information widgets take the first font and background, four input lines the second pair.
// With background #fffee2, font 50 12pt "Arial" and colour #000000 the call line's rule reads:
// QLineEdit#editCall { background-color: #fffee2; font: 50 12pt "Arial"; color:#000000; }
QString CFrmFontLogBarContest::buildStyleSheet(const QString &stFontStyle, const QString &stFontColor,
                                               const QString &stBackground, const QString &stInputFontStyle,
                                               const QString &stInputBackground)
{
    QString stSheet;
    const auto rule = [&](const char *pszSelector, const QString &stBack, const QString &stFont) {
        stSheet += QLatin1String(pszSelector) + QStringLiteral(" { background-color: ") + stBack
                   + QStringLiteral("; font: ") + stFont + QStringLiteral("; color:") + stFontColor
                   + QStringLiteral("; }");
    };
    rule("QTextEdit#labelPartial", stBackground, stFontStyle);
    rule("QLCDNumber#lcdNumber", stBackground, stFontStyle);
    rule("QLabel#label_TextLebel", stBackground, stFontStyle);
    rule("QLineEdit#editCall", stInputBackground, stInputFontStyle);
    rule("QLineEdit#editRst", stInputBackground, stInputFontStyle);
    rule("QLineEdit#editExchg", stInputBackground, stInputFontStyle);
    rule("QLineEdit#editExchgExt", stInputBackground, stInputFontStyle);
    return stSheet;
}

QString CFrmFontLogBarContest::fontToStyle(const QFont &font)
{
    // pointSize() is -1 for a font sized in pixels; such a font is written as 10pt.
    const int iSize = font.pointSize() > 0 ? font.pointSize() : 10;
    return QStringLiteral("%1 %2pt \"%3\"").arg(font.weight()).arg(iSize).arg(font.family());
}

QFont CFrmFontLogBarContest::styleToFont(const QString &stStyle)
{
    // For 100 37pt "MS Shell Dlg 2" the groups are 100, 37, pt and MS Shell Dlg 2; the weight 100
    // then becomes QFont::Normal. Text that does not match gives a default QFont.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)?\\s*(\\d+)(pt|px)\\s*\"?([^\"]*)\"?\\s*$"));
    QFont font;
    const QRegularExpressionMatch m = re.match(stStyle);
    if (!m.hasMatch())
        return font;
    if (!m.captured(4).isEmpty())
        font.setFamily(m.captured(4));
    if (m.captured(3) == QLatin1String("pt"))
        font.setPointSize(m.captured(2).toInt());
    else
        font.setPixelSize(m.captured(2).toInt());
    const int iWeight = m.captured(1).isEmpty() ? QFont::Normal : m.captured(1).toInt();
    font.setWeight(iWeight >= 0 && iWeight <= 99 ? iWeight : int(QFont::Normal));
    return font;
}

// The base slot returns after the dialog closes and leaves m_tableFont alone on cancel, so the
// text is then made from the font the picker opened with. The other picker slots follow the same
// pattern.
void CFrmFontLogBarContest::slotBtnDlgFontClicked1()
{
    CFrmFontSettings::slotBtnDlgFontClicked1();
    m_stInputFontStyle = fontToStyle(m_tableFont);
    restyle();
}

void CFrmFontLogBarContest::slotBtnDlgFontClicked2()
{
    CFrmFontSettings::slotBtnDlgFontClicked2();
    m_stFontStyle = fontToStyle(m_secondFont);
    restyle();
}

void CFrmFontLogBarContest::slotBtnDlgFontColorClicked1()
{
    CFrmFontSettings::slotBtnDlgFontColorClicked1();
    m_stFontColor = m_textColor.name();
    restyle();
}

void CFrmFontLogBarContest::slotBtnDlgFontColorClicked2()
{
    CFrmFontSettings::slotBtnDlgFontColorClicked2();
    m_stFontColor = m_secondTextColor.name();
    restyle();
}

void CFrmFontLogBarContest::slotBtnDlgBackgroundColorClicked1()
{
    CFrmFontSettings::slotBtnDlgBackgroundColorClicked1();
    m_stInputColorBackground = m_backgroundColor.name();
    restyle();
}

void CFrmFontLogBarContest::slotBtnDlgBackgroundColorClicked2()
{
    CFrmFontSettings::slotBtnDlgBackgroundColorClicked2();
    m_stColorBackground = m_alternateColor.name();
    restyle();
}

// Returns to the values the caller gave, not to the application font and palette the base class
// uses, so the base slot is not called. The sample is drawn anew with other calls.
void CFrmFontLogBarContest::slotBtnResetToDefault()
{
    m_stFontColor = m_stFontColorStored;
    m_stFontStyle = m_stFontStyleStored;
    m_stColorBackground = m_stColorBackgroundStored;
    m_stInputFontStyle = m_stInputFontStyleStored;
    m_stInputColorBackground = m_stInputColorBackgroundStored;
    setStyleSheet(buildContestStyleSheet(true));
    fillPartialSample();
}

// The reset runs first, since the pickers below are set from the edited texts and must not pick up
// edits left from an earlier showing.
void CFrmFontLogBarContest::showEvent(QShowEvent *pEvent)
{
    slotBtnResetToDefault();
    // Every picker opens at the value in use; the font texts read with
    // QFont's weights, as they are stored.
    setTableFont(styleToFont(m_stInputFontStyle));
    setSecondFont(styleToFont(m_stFontStyle));
    CFrmFontSettings::setBackgroundColor(QColor(m_stInputColorBackground));
    setAlternateColor(QColor(m_stColorBackground));
    setTextColor(QColor(m_stFontColor));
    setSecondTextColor(QColor(m_stFontColor));
    CFrmFontSettings::showEvent(pEvent);
}

/*
 * Builds a form of font and colour pickers above a stack of three previews, and keeps the previews
 * in step with the choices. A button's slot asks pickFont or pickColor, and only a confirmed
 * choice goes on to a setter, which stores the value, rewrites its style-sheet fragment where it
 * has one, and calls applyStyleSheet. That method gets the text from the virtual buildStyleSheet,
 * so a derived form can supply its own rules, as it can replace the picker slots. A separate row
 * of swatches shows the QSO state colours and is hidden until showStateColors asks for it.
 */
#include "config/frmfontsettings.h"

#include "config/dlgquorvelconfig.h"
#include "contest/globalsettings.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
const char kFontIcon[] = ":/res/32x32/font.png";
const char kColorIcon[] = ":/res/32x32/color_wheel.png";

// The swatches: object name, caption, QSO state.
struct SStateSwatch
{
    // Object name of the coloured square; captionName is that of the text label beside it.
    const char *name;
    const char *captionName;
    // Kept untranslated; QT_TRANSLATE_NOOP only marks the text for extraction, and buildForm
    // passes it through tr() when the label is made.
    const char *caption;
    // The number handed to qsoStateColor. It is not the array index: the first swatch shows state
    // 2.
    int state;
};
// The order here is the order on screen. The loops in buildForm and updateStateColors count to 4
// and pair entry i with m_apSwatches[i], so the table, the array and both loops change together.
const SStateSwatch kSwatches[4] = {
    {"lbl_QsoNewMult_clr", "lbl_QsoNewMult", QT_TRANSLATE_NOOP("CFrmFontSettings", "QSO Mult"), 2},
    {"lbl_QsoNew_clr", "lbl_QsoNew", QT_TRANSLATE_NOOP("CFrmFontSettings", "New QSO"), 1},
    {"lbl_QsoBefore_clr", "lbl_QsoBefore", QT_TRANSLATE_NOOP("CFrmFontSettings", "QSO before"), 0},
    {"lbl_QsoNotAllowed_clr", "lbl_QsoNotAllowed", QT_TRANSLATE_NOOP("CFrmFontSettings", "QSO not allowed"), 4},
};

// The object name matters beyond debugging: findChild and style-sheet selectors look widgets up by
// it. The parent owns the button.
QPushButton *pickerButton(const char *pszName, const QString &stText, const char *pszIcon, QWidget *pParent)
{
    auto *pButton = new QPushButton(QIcon(QLatin1String(pszIcon)), stText, pParent);
    pButton->setObjectName(QLatin1String(pszName));
    return pButton;
}

QLabel *namedLabel(const char *pszName, const QString &stText, QWidget *pParent)
{
    auto *pLabel = new QLabel(stText, pParent);
    pLabel->setObjectName(QLatin1String(pszName));
    return pLabel;
}

// Makes a sample line that cannot be typed into. The font set here gives way to any style sheet
// that names a font for the line.
QLineEdit *contestLine(const char *pszName, const QString &stText, const QString &stPlaceholder, QWidget *pParent)
{
    auto *pLine = new QLineEdit(stText, pParent);
    pLine->setObjectName(QLatin1String(pszName));
    pLine->setPlaceholderText(stPlaceholder);
    pLine->setReadOnly(true);
    pLine->setFont(QFont(QStringLiteral("Lucida Console"), 28));
    return pLine;
}
} // namespace

// buildForm has to run first, because the connections use the button members it fills and look the
// remaining buttons up by the names it gives them. Connecting to the slots of this class still
// runs an override in a derived class, as the call is virtual.
CFrmFontSettings::CFrmFontSettings(QWidget *parent) : QDialog(parent)
{
    buildForm();
    connect(m_pBtnFont1, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgFontClicked1);
    connect(m_pBtnFont2, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgFontClicked2);
    connect(m_pBtnFontColor1, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgFontColorClicked1);
    connect(m_pBtnFontColor2, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgFontColorClicked2);
    connect(m_pBtnBackColor1, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgBackgroundColorClicked1);
    connect(m_pBtnBackColor2, &QPushButton::clicked, this, &CFrmFontSettings::slotBtnDlgBackgroundColorClicked2);
    // The reset, Apply, Cancel and settings buttons have no member, so the names here must match
    // those in buildForm and buildContestPage letter for letter; a mismatch compiles and leaves
    // the button without effect.
    connect(findChild<QPushButton *>(QStringLiteral("btnResetTodef")), &QPushButton::clicked, this,
            &CFrmFontSettings::slotBtnResetToDefault);
    connect(findChild<QPushButton *>(QStringLiteral("btnContestOk")), &QPushButton::clicked, this, &QDialog::accept);
    connect(findChild<QPushButton *>(QStringLiteral("btnContestCancel")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(findChild<QPushButton *>(QStringLiteral("btnGlobalSettings")), &QPushButton::clicked, this,
            &CFrmFontSettings::slotBtnGlobalSettings);
    m_pTblPreview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    updateStateColors();
    // The row starts hidden, and the gears button with it, since that button is in the same list.
    showStateColors(false);
}

CFrmFontSettings::~CFrmFontSettings() = default;

void CFrmFontSettings::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CFrmFontSettings"));
    setWindowTitle(tr("Form"));
    setWindowIcon(QIcon(QLatin1String(kFontIcon)));
    auto *pLayout = new QVBoxLayout(this);

    auto *pGroups = new QHBoxLayout;
    auto *pFontGroup = new QGroupBox(tr("Font"), this);
    pFontGroup->setObjectName(QStringLiteral("grbFont"));
    auto *pFontForm = new QFormLayout(pFontGroup);
    // The captions and button texts set from here on are placeholders that a derived form may
    // replace in its own setupLabels. The first button of each pair belongs to the slots ending in
    // 1, the second to those ending in 2.
    m_pLblFont1 = namedLabel("lblFont1", tr("Font1"), pFontGroup);
    m_pBtnFont1 = pickerButton("btnDlgFont1", tr("PushButton"), kFontIcon, pFontGroup);
    m_pLblFont2 = namedLabel("lblFont2", tr("Font2"), pFontGroup);
    m_pBtnFont2 = pickerButton("btnDlgFont2", tr("PushButton"), kFontIcon, pFontGroup);
    m_pLblFontColor1 = namedLabel("lblFontColor1", tr("Color 1"), pFontGroup);
    m_pBtnFontColor1 = pickerButton("btnDlgFontColor1", tr("Text color 1"), kColorIcon, pFontGroup);
    m_pLblFontColor2 = namedLabel("lblFontColor2", tr("Color 2"), pFontGroup);
    m_pBtnFontColor2 = pickerButton("btnDlgFontColor2", tr("Text color 2"), kColorIcon, pFontGroup);
    pFontForm->addRow(m_pLblFont1, m_pBtnFont1);
    pFontForm->addRow(m_pLblFont2, m_pBtnFont2);
    pFontForm->addRow(m_pLblFontColor1, m_pBtnFontColor1);
    pFontForm->addRow(m_pLblFontColor2, m_pBtnFontColor2);
    auto *pColorGroup = new QGroupBox(tr("Colors"), this);
    pColorGroup->setObjectName(QStringLiteral("grbColor"));
    auto *pColorForm = new QFormLayout(pColorGroup);
    m_pLblBackground1 = namedLabel("lblBackground1", tr("Background 1"), pColorGroup);
    m_pBtnBackColor1 = pickerButton("btnBackColor1", tr("Background color 1"), kColorIcon, pColorGroup);
    m_pLblBackground2 = namedLabel("lblBackground2", tr("Background 2"), pColorGroup);
    m_pBtnBackColor2 = pickerButton("btnBackColor2", tr("Background color 2"), kColorIcon, pColorGroup);
    pColorForm->addRow(m_pLblBackground1, m_pBtnBackColor1);
    pColorForm->addRow(m_pLblBackground2, m_pBtnBackColor2);
    pGroups->addWidget(pFontGroup);
    pGroups->addWidget(pColorGroup);
    pLayout->addLayout(pGroups);

    auto *pPreviewRow = new QHBoxLayout;
    pPreviewRow->addStretch(1);
    pPreviewRow->addWidget(namedLabel("lblPreview", tr("Preview"), this));
    auto *pReset = new QPushButton(tr("Reset to default"), this);
    pReset->setObjectName(QStringLiteral("btnResetTodef"));
    pPreviewRow->addWidget(pReset);
    pLayout->addLayout(pPreviewRow);

    // The stack must exist before buildContestPage runs, which uses it as the parent of its page.
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    // Go by the contents and not the object names here: pageTableView holds the QTableWidget,
    // pageTableWidget the QTableView.
    auto *pTablePage = new QWidget(m_pStack);
    pTablePage->setObjectName(QStringLiteral("pageTableView"));
    m_pTblPreview = new QTableWidget(pTablePage);
    m_pTblPreview->setObjectName(QStringLiteral("tblPreview"));
    (new QVBoxLayout(pTablePage))->addWidget(m_pTblPreview);
    auto *pViewPage = new QWidget(m_pStack);
    pViewPage->setObjectName(QStringLiteral("pageTableWidget"));
    m_pTableView = new QTableView(pViewPage);
    m_pTableView->setObjectName(QStringLiteral("tableView"));
    (new QVBoxLayout(pViewPage))->addWidget(m_pTableView);
    // The order of these three calls sets the page indexes, so the contest page has to stay at the
    // position ContestBarPage stands for.
    m_pStack->addWidget(pTablePage);
    m_pStack->addWidget(pViewPage);
    m_pStack->addWidget(buildContestPage());
    m_pStack->setCurrentIndex(ContestBarPage);
    pLayout->addWidget(m_pStack, 1);

    auto *pStateRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_apSwatches[i] = namedLabel(kSwatches[i].name, QString(), this);
        m_apSwatches[i]->setFixedSize(32, 32);
        m_apSwatches[i]->setFrameShape(QFrame::Box);
        m_apSwatches[i]->setLineWidth(2);
        QLabel *pCaption = namedLabel(kSwatches[i].captionName, tr(kSwatches[i].caption), this);
        pStateRow->addWidget(m_apSwatches[i]);
        pStateRow->addWidget(pCaption);
        // Everything showStateColors is to switch goes into this list: four squares, four captions
        // and, after the loop, the gears button. The stretch needs no entry as it is not a widget.
        m_lstStateRow << m_apSwatches[i] << pCaption;
    }
    pStateRow->addStretch(1);
    auto *pGlobal = new QPushButton(QIcon(QStringLiteral(":/res/32x32/gears.png")), QString(), this);
    pGlobal->setObjectName(QStringLiteral("btnGlobalSettings"));
    pGlobal->setIconSize(QSize(32, 32));
    pStateRow->addWidget(pGlobal);
    m_lstStateRow << pGlobal;
    pLayout->addLayout(pStateRow);
}

// Builds the sample contest bar: the partial-check text on top, then clock, information text and
// sent values, then the four input lines and the Apply and Cancel buttons. Those two buttons sit
// on this page and so are seen only while it is the current one.
QWidget *CFrmFontSettings::buildContestPage()
{
    m_pContestPage = new QWidget(m_pStack);
    m_pContestPage->setObjectName(QStringLiteral("pageContestBar"));
    auto *pLayout = new QVBoxLayout(m_pContestPage);
    m_pLabelPartial = new QTextEdit(m_pContestPage);
    m_pLabelPartial->setObjectName(QStringLiteral("label_partial"));
    m_pLabelPartial->setReadOnly(true);
    m_pLabelPartial->setFont(QFont(QStringLiteral("Lucida Console"), 14));
    m_pLabelPartial->setMinimumHeight(120);
    pLayout->addWidget(m_pLabelPartial);

    auto *pInfoRow = new QHBoxLayout;
    // Eight digits leave room for a time written as hh:mm:ss.
    m_pLcd = new QLCDNumber(8, m_pContestPage);
    m_pLcd->setObjectName(QStringLiteral("lcdNumber"));
    m_pLcd->setSegmentStyle(QLCDNumber::Flat);
    m_pLabelText = namedLabel("label_TextLebel", tr("TextLabel"), m_pContestPage);
    QFont labelFont = m_pLabelText->font();
    labelFont.setPointSize(11);
    m_pLabelText->setFont(labelFont);
    m_pLabelText->setFrameShape(QFrame::Panel);
    m_pLabelText->setFrameShadow(QFrame::Sunken);
    m_pLineRstSent = new QLineEdit(QStringLiteral("599"), m_pContestPage);
    m_pLineRstSent->setObjectName(QStringLiteral("lineRstSent"));
    m_pLineRstSent->setToolTip(tr("RST sent"));
    m_pLineNrSent = new QLineEdit(m_pContestPage);
    m_pLineNrSent->setObjectName(QStringLiteral("lineEditNrSent"));
    m_pLineNrSent->setToolTip(tr("Nr. sent"));
    pInfoRow->addWidget(m_pLcd);
    pInfoRow->addWidget(m_pLabelText);
    pInfoRow->addStretch(1);
    pInfoRow->addWidget(m_pLineRstSent);
    pInfoRow->addWidget(m_pLineNrSent);
    pLayout->addLayout(pInfoRow);

    auto *pInputRow = new QHBoxLayout;
    // The words stand for QSO states, so that each line can show one state colour: the contest
    // form colours them as new multiplier, worked before, new and not allowed, in this order.
    m_pLineCall = contestLine("lineEditCall", QStringLiteral("MULT"), tr("Call"), m_pContestPage);
    m_pLineRst = contestLine("lineEditRst", QStringLiteral("QSO4"), tr("RST"), m_pContestPage);
    m_pLineExchg = contestLine("lineEditExchg", QStringLiteral("NEW"), tr("EXCHG"), m_pContestPage);
    m_pLineExchgExt = contestLine("lineEditExchgExt", QStringLiteral("NONE"), tr("EXCHG"), m_pContestPage);
    for (QLineEdit *pLine : {m_pLineCall, m_pLineRst, m_pLineExchg, m_pLineExchgExt})
        pInputRow->addWidget(pLine);
    pLayout->addLayout(pInputRow);

    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    auto *pOk = new QPushButton(QIcon(QStringLiteral(":/res/32x32/ok.png")), tr("Apply"), m_pContestPage);
    pOk->setObjectName(QStringLiteral("btnContestOk"));
    pOk->setIconSize(QSize(32, 32));
    auto *pCancel = new QPushButton(QIcon(QStringLiteral(":/res/32x32/error.png")), tr("Cancel"), m_pContestPage);
    pCancel->setObjectName(QStringLiteral("btnContestCancel"));
    pCancel->setIconSize(QSize(32, 32));
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    return m_pContestPage;
}

// Turns QFont's weight scale of 0 to 99 into the style sheet's by multiplying by eight: Normal,
// 50, becomes 400 and a bold 75 becomes 600, so a normal 10 point Arial gives font: 400 10pt
// "Arial";. The font has to be sized in points, as pointSize() is -1 otherwise. The contest form's
// font texts carry the weight unscaled, so the two forms of text are not interchangeable.
QString CFrmFontSettings::fontPart(const QFont &font)
{
    return QStringLiteral(" font: %1 %2pt \"%3\"; ").arg(font.weight() * 8).arg(font.pointSize()).arg(font.family());
}

void CFrmFontSettings::setTableFont(const QFont &font)
{
    // Stored before the sheet is applied, because buildStyleSheet measures this font for the
    // header's section size.
    m_tableFont = font;
    m_stFont = fontPart(font);
    applyStyleSheet();
    m_pBtnFont1->setText(font.family());
}

// There is no fragment for the second font, since the sheet built in this class does not use it.
// The call to applyStyleSheet serves derived forms whose buildStyleSheet does.
void CFrmFontSettings::setSecondFont(const QFont &font)
{
    m_secondFont = font;
    applyStyleSheet();
    m_pBtnFont2->setText(font.family());
}

void CFrmFontSettings::setTextColor(const QColor &color)
{
    m_textColor = color;
    // name() gives #rrggbb without the alpha part, so a transparent colour is written as an opaque
    // one.
    m_stTextColor = QStringLiteral(" color: %1; ").arg(color.name());
    applyStyleSheet();
}

void CFrmFontSettings::setSecondTextColor(const QColor &color)
{
    m_secondTextColor = color;
    applyStyleSheet();
    secondTextColorChanged();
}

void CFrmFontSettings::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    m_stBackground = QStringLiteral(" background-color: %1; ").arg(color.name());
    applyStyleSheet();
}

void CFrmFontSettings::setAlternateColor(const QColor &color)
{
    m_alternateColor = color;
    m_stAlternate = QStringLiteral(" alternate-background-color: %1; ").arg(color.name());
    applyStyleSheet();
}

// Joins the four fragments into one rule for the tables; a fragment that is still empty simply
// leaves its property out. The header sections are eight pixels larger than the height of the
// table font: a height of 16 gives 24.
QString CFrmFontSettings::buildStyleSheet()
{
    return QStringLiteral("QTableView { %1 %2 %3 %4 } QHeaderView {  qproperty-defaultSectionSize: %5;   } ")
        .arg(m_stFont, m_stTextColor, m_stBackground, m_stAlternate)
        .arg(QFontMetrics(m_tableFont).height() + 8);
}

// While m_iStyleBatch is above zero this only notes in m_bStylePending that a sheet is due, which
// spares the tables a restyle for each of several changes. Otherwise it clears the note and gives
// both tables the same sheet, whichever of them is visible.
void CFrmFontSettings::applyStyleSheet()
{
    m_bStylePending = m_iStyleBatch > 0;
    if (m_bStylePending)
        return;
    const QString stSheet = buildStyleSheet();
    m_pTblPreview->setStyleSheet(stSheet);
    m_pTableView->setStyleSheet(stSheet);
}

void CFrmFontSettings::showStateColors(bool bShow)
{
    for (QWidget *pWidget : qAsConst(m_lstStateRow))
        pWidget->setVisible(bShow);
}

void CFrmFontSettings::updateStateColors()
{
    for (int i = 0; i < 4; ++i) {
        // Without a global settings object the built-in default colours are shown, so the form
        // also works before the settings exist.
        const QColor color = globalSettings ? globalSettings->qsoStateColor(kSwatches[i].state)
                                            : CGlobalSettings::defaultQsoStateColor(kSwatches[i].state);
        m_apSwatches[i]->setStyleSheet(QStringLiteral(" background-color: %1; ").arg(color.name()));
    }
}

// QDialog acts on Enter and Escape itself, and Escape would hide the form. When the form is
// embedded in another widget, QWidget's handler is used instead, which lets the keys pass on to
// the parent.
void CFrmFontSettings::keyPressEvent(QKeyEvent *pEvent)
{
    if (isWindow())
        QDialog::keyPressEvent(pEvent);
    else
        QWidget::keyPressEvent(pEvent);
}

// Returns true and fills pChosen only when the dialog is confirmed; on cancel pChosen is left
// untouched, so callers must test the result before using the font.
bool CFrmFontSettings::pickFont(const QFont &font, QFont *pChosen)
{
    QFontDialog dialog(font, this);
    dialog.setObjectName(QStringLiteral("fontDialog"));
    // Effects such as strike-out and underline cannot be chosen.
    for (QCheckBox *pBox : dialog.findChildren<QCheckBox *>())
        pBox->setEnabled(false);
    if (!UserPrompt::instance()->runDialog(&dialog))
        return false;
    *pChosen = dialog.currentFont();
    return true;
}

// The colour travels as text in both directions. An empty answer, or one QColor cannot read,
// counts as no choice and leaves pChosen untouched.
bool CFrmFontSettings::pickColor(const QColor &color, QColor *pChosen)
{
    const QString stChosen = UserPrompt::instance()->getColor(tr("Select color"), color.name());
    const QColor chosen(stChosen);
    if (stChosen.isEmpty() || !chosen.isValid())
        return false;
    // The sheets carry red, green and blue only.
    *pChosen = QColor(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

// A cancelled dialog changes nothing and restyles nothing. The setter has finished when this
// returns, so an override can call it and then read m_tableFont; the other five picker slots work
// the same way with their own members.
void CFrmFontSettings::slotBtnDlgFontClicked1()
{
    QFont font;
    if (pickFont(m_tableFont, &font))
        setTableFont(font);
}

void CFrmFontSettings::slotBtnDlgFontClicked2()
{
    QFont font;
    if (pickFont(m_secondFont, &font))
        setSecondFont(font);
}

void CFrmFontSettings::slotBtnDlgFontColorClicked1()
{
    QColor color;
    if (pickColor(m_textColor, &color))
        setTextColor(color);
}

void CFrmFontSettings::slotBtnDlgFontColorClicked2()
{
    QColor color;
    if (pickColor(m_secondTextColor, &color))
        setSecondTextColor(color);
}

void CFrmFontSettings::slotBtnDlgBackgroundColorClicked1()
{
    QColor color;
    if (pickColor(m_backgroundColor, &color))
        setBackgroundColor(color);
}

void CFrmFontSettings::slotBtnDlgBackgroundColorClicked2()
{
    QColor color;
    if (pickColor(m_alternateColor, &color))
        setAlternateColor(color);
}

void CFrmFontSettings::slotBtnGlobalSettings()
{
    CDlgQuorvelConfig::addPendingPage(CDlgQuorvelConfig::TextSettingsPage);
    CDlgQuorvelConfig dialog(this, CDlgQuorvelConfig::AboutPage);
    UserPrompt::instance()->runDialog(&dialog);
    // Run whatever the dialog's result was, so the swatches show the state colours now in force.
    updateStateColors();
}

// Goes back to the application's font at 10 points and to its palette: text, window and alternate
// row colours. The second font and the second text colour stay as they are.
void CFrmFontSettings::slotBtnResetToDefault()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    const QPalette palette = QGuiApplication::palette();
    // Must be a named local: a temporary would be destroyed at the end of this statement, before
    // the first of the four setters calls applyStyleSheet.
    const StyleBatch batch(this);
    setTableFont(font);
    setTextColor(palette.color(QPalette::Text));
    setBackgroundColor(palette.color(QPalette::Window));
    setAlternateColor(palette.color(QPalette::AlternateBase));
}

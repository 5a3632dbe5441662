#include "config/frmfontlogbarcontest.h"

#include "logbar/partialcheck.h"
#include "platform/userprompt.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Preview calls come from the front of the built-in list.
constexpr int kPreviewPool = 30000;

QString previewCall()
{
    const QList<QByteArray> &calls = builtInCallList();
    const int iPool = qMin(kPreviewPool, calls.size());
    if (iPool == 0)
        return QStringLiteral("DL1ABC");
    return QString::fromLatin1(calls.at(QRandomGenerator::global()->bounded(iPool)));
}

} // namespace

CFrmFontLogBarContest::CFrmFontLogBarContest(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFrmFontLogBarContest"));
    setWindowTitle(tr("Contest log bar fonts and colours"));
    auto *pLayout = new QVBoxLayout(this);
    auto *pGrid = new QGridLayout;
    const struct
    {
        const char *pszText;
        std::function<void()> action;
    } buttons[] = {
        {QT_TR_NOOP("Font..."), [this] { chooseFont(&m_stFontStyle, tr("Font")); }},
        {QT_TR_NOOP("Text colour..."), [this] { chooseColor(&m_stFontColor, tr("Text colour")); }},
        {QT_TR_NOOP("Background..."), [this] { chooseColor(&m_stBackground, tr("Background")); }},
        {QT_TR_NOOP("Input font..."), [this] { chooseFont(&m_stInputFontStyle, tr("Input font")); }},
        {QT_TR_NOOP("Input background..."), [this] { chooseColor(&m_stInputBackground, tr("Input background")); }},
    };
    int iRow = 0;
    for (const auto &button : buttons) {
        auto *pButton = new QPushButton(tr(button.pszText), this);
        pButton->setObjectName(QString::fromLatin1(button.pszText).remove(QStringLiteral("...")));
        connect(pButton, &QPushButton::clicked, this, button.action);
        pGrid->addWidget(pButton, iRow / 3, iRow % 3);
        ++iRow;
    }
    pLayout->addLayout(pGrid);

    // The preview carries the bar's object names, so the sheet styles it.
    m_pPreview = new QWidget(this);
    auto *pPreviewLayout = new QVBoxLayout(m_pPreview);
    auto *pList = new QTextEdit(m_pPreview);
    pList->setObjectName(QStringLiteral("labelPartial"));
    pList->setReadOnly(true);
    pList->setFixedHeight(80);
    QStringList calls;
    for (int i = 0; i < 8; ++i)
        calls << previewCall();
    pList->setPlainText(calls.join(QLatin1Char(' ')));
    m_pPreviewList = new QLabel(QStringLiteral("10:15:00"), m_pPreview);
    m_pPreviewList->setObjectName(QStringLiteral("label_TextLebel"));
    m_pPreviewCall = new QLineEdit(previewCall(), m_pPreview);
    m_pPreviewCall->setObjectName(QStringLiteral("editCall"));
    pPreviewLayout->addWidget(pList);
    pPreviewLayout->addWidget(m_pPreviewList);
    pPreviewLayout->addWidget(m_pPreviewCall);
    pLayout->addWidget(m_pPreview);

    auto *pBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pBox);
}

CFrmFontLogBarContest::~CFrmFontLogBarContest() = default;

void CFrmFontLogBarContest::setFontStyle(const QString &st)
{
    m_stFontStyle = st;
    refreshPreview();
}

void CFrmFontLogBarContest::setFontColor(const QString &st)
{
    m_stFontColor = st;
    refreshPreview();
}

void CFrmFontLogBarContest::setBackgroundColor(const QString &st)
{
    m_stBackground = st;
    refreshPreview();
}

void CFrmFontLogBarContest::setInputFontStyle(const QString &st)
{
    m_stInputFontStyle = st;
    refreshPreview();
}

void CFrmFontLogBarContest::setInputBackgroundColor(const QString &st)
{
    m_stInputBackground = st;
    refreshPreview();
}

QString CFrmFontLogBarContest::buildStyleSheet() const
{
    return buildStyleSheet(m_stFontStyle, m_stFontColor, m_stBackground, m_stInputFontStyle, m_stInputBackground);
}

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
    // Style sheets read a weight of 8 times Qt's scale (400 normal, 600 bold).
    const int iSize = font.pointSize() > 0 ? font.pointSize() : 10;
    return QStringLiteral("%1 %2pt \"%3\"").arg(font.weight() * 8).arg(iSize).arg(font.family());
}

QFont CFrmFontLogBarContest::styleToFont(const QString &stStyle)
{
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
    if (!m.captured(1).isEmpty())
        font.setWeight(qBound(0, m.captured(1).toInt() / 8, 99));
    return font;
}

void CFrmFontLogBarContest::chooseFont(QString *pStyle, const QString &stTitle)
{
    const QString stFont = UserPrompt::instance()->getFont(stTitle, styleToFont(*pStyle).toString());
    if (stFont.isEmpty())
        return;
    QFont font;
    if (!font.fromString(stFont))
        return;
    *pStyle = fontToStyle(font);
    refreshPreview();
}

void CFrmFontLogBarContest::chooseColor(QString *pColor, const QString &stTitle)
{
    const QString stColor = UserPrompt::instance()->getColor(stTitle, *pColor);
    if (stColor.isEmpty())
        return;
    *pColor = stColor;
    refreshPreview();
}

void CFrmFontLogBarContest::refreshPreview()
{
    m_pPreview->setStyleSheet(buildStyleSheet());
}

#include "config/frmfontsettings.h"

#include "platform/userprompt.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton *addFontPageButton(QGridLayout *pGrid, int iRow, const QString &stName, const QString &stText)
{
    auto *pButton = new QPushButton(stText);
    pButton->setObjectName(stName);
    pGrid->addWidget(pButton, iRow, 0);
    return pButton;
}

} // namespace

CFrmFontSettings::CFrmFontSettings(QWidget *parent, bool bSecondTextColor) : QWidget(parent)
{
    setObjectName(QStringLiteral("CFrmFontSettings"));
    auto *pLayout = new QVBoxLayout(this);
    auto *pGrid = new QGridLayout;
    pLayout->addLayout(pGrid);

    QPushButton *pFont = addFontPageButton(pGrid, 0, QStringLiteral("btnFont"), tr("Font..."));
    m_pFontLabel = new QLabel;
    m_pFontLabel->setObjectName(QStringLiteral("lblFont"));
    pGrid->addWidget(m_pFontLabel, 0, 1);
    QPushButton *pText = addFontPageButton(pGrid, 1, QStringLiteral("btnTextColor"), tr("Text color..."));
    m_pSecondButton = addFontPageButton(pGrid, 2, QStringLiteral("btnSecondTextColor"), tr("Second text color..."));
    m_pSecondButton->setVisible(bSecondTextColor);
    QPushButton *pBack = addFontPageButton(pGrid, 3, QStringLiteral("btnBackgroundColor"), tr("Background color..."));
    QPushButton *pAlt = addFontPageButton(pGrid, 4, QStringLiteral("btnAlternateColor"), tr("Alternate color..."));
    pGrid->setColumnStretch(1, 1);

    m_pPreview = new QTableWidget(4, 3, this);
    m_pPreview->setObjectName(QStringLiteral("tblPreview"));
    m_pPreview->setHorizontalHeaderLabels({tr("Time"), tr("Call"), tr("Info")});
    m_pPreview->setAlternatingRowColors(true);
    m_pPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The style sheet's section size is the rows' height; the preview's
    // columns take their contents' width.
    m_pPreview->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pPreview->horizontalHeader()->setStretchLastSection(true);
    static const char *const kRows[4][3] = {
        {"1200", "DL1ABC", "CQ"}, {"1201", "K1XYZ", "TNX QSO"}, {"1202", "JA1AAA", "UP 2"}, {"1203", "VK2BBB", "599"}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c)
            m_pPreview->setItem(r, c, new QTableWidgetItem(QString::fromLatin1(kRows[r][c])));
    }
    pLayout->addWidget(m_pPreview, 1);

    connect(pFont, &QPushButton::clicked, this, &CFrmFontSettings::chooseFont);
    connect(pText, &QPushButton::clicked, this,
            [this] { chooseColor(&CFrmFontSettings::m_textColor, &CFrmFontSettings::setTextColor, tr("Text color")); });
    connect(m_pSecondButton, &QPushButton::clicked, this, [this] {
        chooseColor(&CFrmFontSettings::m_secondTextColor, &CFrmFontSettings::setSecondTextColor,
                    tr("Second text color"));
    });
    connect(pBack, &QPushButton::clicked, this, [this] {
        chooseColor(&CFrmFontSettings::m_backgroundColor, &CFrmFontSettings::setBackgroundColor,
                    tr("Background color"));
    });
    connect(pAlt, &QPushButton::clicked, this, [this] {
        chooseColor(&CFrmFontSettings::m_alternateColor, &CFrmFontSettings::setAlternateColor, tr("Alternate color"));
    });
    setTableFont(font());
}

CFrmFontSettings::~CFrmFontSettings() = default;

void CFrmFontSettings::setTableFont(const QFont &font)
{
    m_tableFont = font;
    m_stFontPart = QStringLiteral(" font: %1 %2pt \"%3\"; ")
                       .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                       .arg(font.pointSize())
                       .arg(font.family());
    m_pFontLabel->setText(QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize()));
    refreshPreview();
}

void CFrmFontSettings::setTextColor(const QColor &color)
{
    m_textColor = color;
    m_stTextPart = QStringLiteral(" color: %1; ").arg(color.name());
    refreshPreview();
}

void CFrmFontSettings::setSecondTextColor(const QColor &color)
{
    m_secondTextColor = color;
    refreshPreview();
}

void CFrmFontSettings::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    m_stBackgroundPart = QStringLiteral(" background-color: %1; ").arg(color.name());
    refreshPreview();
}

void CFrmFontSettings::setAlternateColor(const QColor &color)
{
    m_alternateColor = color;
    m_stAlternatePart = QStringLiteral(" alternate-background-color: %1; ").arg(color.name());
    refreshPreview();
}

QString CFrmFontSettings::buildStyleSheet() const
{
    return QStringLiteral("QTableView { %1 %2 %3 %4 } QHeaderView {  qproperty-defaultSectionSize: %5;   } ")
        .arg(m_stFontPart, m_stTextPart, m_stBackgroundPart, m_stAlternatePart)
        .arg(QFontMetrics(m_tableFont).height() + 8);
}

void CFrmFontSettings::setSecondTextColorCaption(const QString &stCaption)
{
    m_pSecondButton->setText(stCaption);
    m_pSecondButton->setVisible(true);
}

void CFrmFontSettings::setSecondColorRows(const QList<int> &rows)
{
    m_secondColorRows = rows;
    refreshPreview();
}

void CFrmFontSettings::chooseFont()
{
    const QString stFont = UserPrompt::instance()->getFont(tr("Table font"), m_tableFont.toString());
    QFont font;
    if (!stFont.isEmpty() && font.fromString(stFont))
        setTableFont(font);
}

void CFrmFontSettings::chooseColor(QColor CFrmFontSettings::*pColor, void (CFrmFontSettings::*pSetter)(const QColor &),
                                   const QString &stTitle)
{
    const QString stColor = UserPrompt::instance()->getColor(stTitle, (this->*pColor).name());
    const QColor color(stColor);
    if (!stColor.isEmpty() && color.isValid())
        (this->*pSetter)(color);
}

void CFrmFontSettings::refreshPreview()
{
    if (!m_pPreview)
        return;
    m_pPreview->setStyleSheet(buildStyleSheet());
    for (int r = 0; r < m_pPreview->rowCount(); ++r) {
        const bool bSecond = m_secondColorRows.contains(r) && m_secondTextColor.isValid();
        for (int c = 0; c < m_pPreview->columnCount(); ++c) {
            if (QTableWidgetItem *pItem = m_pPreview->item(r, c))
                pItem->setForeground(bSecond ? QBrush(m_secondTextColor) : QBrush());
        }
    }
}

CFrmFontDXClusert::CFrmFontDXClusert(QWidget *parent) : CFrmFontSettings(parent, true)
{
    setObjectName(QStringLiteral("CFrmFontDXClusert"));
    setSecondTextColorCaption(tr("Color of spots not from RBN..."));
    // Rows 1 and 3 stand for spots from other sources than the RBN.
    setSecondColorRows({1, 3});
}

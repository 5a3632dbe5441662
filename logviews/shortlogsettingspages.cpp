/*
 * Builds parts of the short log's settings dialog: a grid of check boxes over a list of show
 * flags, a delegate that draws the page list as buttons, and a font page with a sample table. A
 * check-box page edits the caller's list through a pointer, so that list must outlive the page or
 * be replaced with setEntries. The flags go into the boxes when these are built and come back only
 * in readChecks; until then a click changes the box alone.
 */
#include "logviews/shortlogsettingspages.h"

#include "logviews/logtabledelegate.h"

#include "logviews/dlgqsostatisticconfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

// The grid must exist before setEntries runs, as the boxes are placed into it. A type outside 0 to
// 4 gets an empty caption instead of a read past the array.
CWidgetColumnSettings::CWidgetColumnSettings(int iType, CDlgQsoStatisticConfig *pDialog, QList<SShowItem> &list)
    : QWidget(pDialog), m_iType(iType), m_pList(&list)
{
    static const char *const captions[] = {
        QT_TR_NOOP("Show columns in shortlog data table"),
        QT_TR_NOOP("Show columns in shortlog data table in contest mode"), QT_TR_NOOP("Show bands in statistics"),
        QT_TR_NOOP("Show modes in statistics"), QT_TR_NOOP("Show/Hide data in short log")};
    auto *pBox = new QVBoxLayout(this);
    auto *pCaption = new QLabel(iType >= 0 && iType < 5 ? tr(captions[iType]) : QString(), this);
    pCaption->setObjectName(QStringLiteral("lblCaption"));
    pCaption->setWordWrap(false);
    pBox->addWidget(pCaption);
    pBox->addSpacerItem(new QSpacerItem(10, 20));
    m_pGrid = new QGridLayout();
    pBox->addLayout(m_pGrid);
    pBox->setAlignment(Qt::AlignTop);
    setEntries(iType, list);
}

QString CWidgetColumnSettings::boxName(const QString &stEntry) const
{
    // The name is filled in last, so a percent sign in it is not taken for another place marker.
    // Type 1 with the entry "Call" gives "1_Call".
    return QStringLiteral("%1_%2").arg(m_iType).arg(stEntry);
}

void CWidgetColumnSettings::setEntries(int iType, QList<SShowItem> &list)
{
    // Deleting the old boxes also takes them out of the grid and out of this widget's children, so
    // findChild cannot return one of them later.
    qDeleteAll(m_lBoxes);
    m_lBoxes.clear();
    // Set before the loop, because boxName builds the object names from the type.
    m_iType = iType;
    m_pList = &list;
    for (int i = 0; i < list.size(); ++i) {
        auto *pCheck = new QCheckBox(list.at(i).name, this);
        pCheck->setObjectName(boxName(list.at(i).name));
        pCheck->setChecked(list.at(i).show);
        // Filled row by row: entry 4 lands in row 1, column 1.
        m_pGrid->addWidget(pCheck, i / 3, i % 3);
        m_lBoxes.append(pCheck);
    }
}

// Changes the box only; the list's flag follows at the next readChecks. A name that is not in the
// list does nothing.
void CWidgetColumnSettings::setChecked(const QString &stName, bool bState)
{
    for (const SShowItem &item : *m_pList) {
        if (item.name != stName)
            continue;
        if (auto *pCheck = findChild<QCheckBox *>(boxName(stName)))
            pCheck->setChecked(bState);
        return;
    }
}

void CWidgetColumnSettings::readChecks()
{
    for (SShowItem &item : *m_pList) {
        if (auto *pCheck = findChild<QCheckBox *>(boxName(item.name)))
            item.show = pCheck->isChecked();
    }
}

CListQSODelegate::CListQSODelegate(CDlgQsoStatisticConfig *pDialog, const QSize &size)
    : QAbstractItemDelegate(pDialog), m_pDialog(pDialog), m_size(size)
{
}

QSize CListQSODelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_size;
}

void CListQSODelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPalette pal = QApplication::palette();
    QPen edge(pal.color(QPalette::Dark));
    QPen outline = painter->pen();
    // The contest page is recognised by its position, row 1, so moving it in the list means
    // changing this test.
    if (index.row() == 1 && m_pDialog && m_pDialog->contestMode()) {
        edge.setColor(QColor(255, 0, 0));
        outline.setColor(QColor(255, 128, 128));
    }
    // The view's painter is used for other items too, so the pen and brush set below must not
    // outlast this call.
    painter->save();
    const QRect r = option.rect;
    const bool bSelected = option.state & QStyle::State_Selected;
    painter->setPen(outline);
    painter->setBrush(bSelected ? pal.highlight() : pal.button());
    painter->drawRect(r);
    painter->setPen(edge);
    // The dark lines go over the finished frame: top and left make a selected button look pressed,
    // right and bottom make the others look raised.
    if (bSelected) {
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
    } else {
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QSize iconSize(32, 32);
        // Centred across, 8 pixels below the top: with the centre at x = 100 the icon starts at
        // 84.
        const QRect iconRect(r.center().x() - iconSize.width() / 2, r.top() + 8, iconSize.width(), iconSize.height());
        icon.paint(painter, iconRect);
    }
    painter->setPen(pal.color(bSelected ? QPalette::HighlightedText : QPalette::ButtonText));
    painter->drawText(r.adjusted(4, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, index.data().toString());
    painter->restore();
}

// Both overrides are called from here because a virtual call in the base class's constructor would
// not reach them.
CFrmFontShortLog::CFrmFontShortLog(QWidget *parent) : CFrmFontSettings(parent)
{
    setObjectName(QStringLiteral("CFrmFontShortLog"));
    setupLabels();
    fillPreview();
}

void CFrmFontShortLog::setupLabels()
{
    m_pLblFont1->setText(tr("Font"));
    m_pLblFont2->hide();
    m_pBtnFont2->hide();
    m_pLblFontColor1->setText(tr("Text color"));
    m_pBtnFontColor1->setText(tr("Color"));
    m_pLblFontColor2->hide();
    m_pBtnFontColor2->hide();
    m_pLblBackground1->setText(tr("Background"));
    m_pBtnBackColor1->setText(tr("Color"));
    m_pLblBackground2->setText(tr("Alternative"));
    m_pBtnBackColor2->setText(tr("Color"));
}

void CFrmFontShortLog::fillPreview()
{
    m_pStack->setCurrentIndex(TableWidgetPage);
    // The size comes first, since setItem does not place an item outside the table's rows and
    // columns.
    m_pTblPreview->setRowCount(5);
    m_pTblPreview->setColumnCount(7);
    // A view does not own its delegate; the table as parent deletes it.
    m_pTblPreview->setItemDelegate(new CLogTableDelegate(m_pTblPreview, QSize(200, 60)));
    static const char *const kFrequencies[5] = {"14 006 879", "14 032 000", "1 831 300", "7 070 000", "7 111 000"};
    static const char *const kCalls[5] = {"DL1ABC", "K1XYZ", "JA1AAA", "VK2BBB", "PY3CCC"};
    const QString stTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    for (int iRow = 0; iRow < 5; ++iRow) {
        const QStringList lstCells = {stTime, QLatin1String(kFrequencies[iRow]),
                                      iRow == 0 ? QStringLiteral("BPSRK31") : QStringLiteral("CW"),
                                      QLatin1String(kCalls[iRow]), QStringLiteral("599")};
        // The five texts fill columns 2 to 6; columns 0 and 1, "Del." and "Edt.", get no item.
        for (int i = 0; i < lstCells.size(); ++i) {
            auto *pItem = new QTableWidgetItem;
            pItem->setData(Qt::EditRole, lstCells.at(i));
            m_pTblPreview->setItem(iRow, i + 2, pItem);
        }
    }
    m_pTblPreview->setHorizontalHeaderLabels(
        {tr("Del."), tr("Edt."), tr("Time"), tr("Freq.(Hz)"), tr("Mode"), tr("Call"), tr("RST-S")});
    m_pTblPreview->setAlternatingRowColors(true);
}

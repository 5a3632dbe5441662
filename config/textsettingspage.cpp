/*
 * Shows the text colours as a two-column tree whose second column previews each colour on the
 * background it will be seen against. The delegate paints the cells from the model's roles. A
 * double click on a colour row asks for a colour and puts it into both the model's list and its
 * tree; Apply stores the list, and Default stores the default set. initView() discards the model
 * and loads a new one from the table, so edits that were not applied are lost whenever it runs.
 */
#include "config/textsettingspage.h"

#include "config/settingsviewmodel.h"
#include "platform/userprompt.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Names the section of tbl_settings that holds these colours; with another value the rows already
// stored would no longer be found.
const char kTextSection[] = "DlgTextSettings";
const char kQsoPreviewBackground[] = "#4f4f4f";

QPushButton *textPageButton(const QString &stText, const QString &stTip, const char *pszIcon, QWidget *pParent)
{
    auto *pButton = new QPushButton(QIcon(QLatin1String(pszIcon)), stText, pParent);
    pButton->setToolTip(stTip);
    pButton->setIconSize(QSize(32, 32));
    pButton->setMaximumSize(120, 120);
    return pButton;
}
} // namespace

CDlgTextSettingsDelegate::CDlgTextSettingsDelegate(QObject *parent) : QItemDelegate(parent) {}

// The width rule needs the tree view as the delegate's parent; under another parent the base class
// width stays. With a section of 100 pixels and a text of 120 the width is 136.
QSize CDlgTextSettingsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    if (auto *pTree = qobject_cast<QTreeView *>(parent())) {
        // The section's width, or the text's where that is wider, so that
        // fitting the column to its contents shows every description.
        const int iText = option.fontMetrics.horizontalAdvance(index.data().toString()) + 16;
        size.setWidth(qMax(pTree->header()->sectionSize(index.column()), iText));
    }
    size.setHeight(32);
    return size;
}

void CDlgTextSettingsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QRect rect = option.rect;
    const QString stText = index.data(Qt::DisplayRole).toString();
    const bool bSelected = option.state & QStyle::State_Selected;
    // The painter is shared with the cells drawn after this one, so its pen must be put back by
    // restore().
    painter->save();
    QColor textColor;
    // The preview column skips the selection gradient, so the chosen colour stays visible on its
    // real background while the row is selected.
    if (bSelected && index.column() != 1) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor(119, 213, 247));
        gradient.setColorAt(0.9, QColor(27, 134, 183));
        gradient.setColorAt(1, QColor(0, 120, 174));
        painter->fillRect(rect, gradient);
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
        textColor = option.palette.color(QPalette::HighlightedText);
    } else {
        textColor = option.palette.color(QPalette::ButtonText);
        QBrush background = option.palette.button();
        if (index.column() == 1) {
            // White remains for the headings, which have no parent and no colour of their own.
            background = QColor(Qt::white);
            if (index.parent().isValid()) {
                // The group's first row tells the background: the receive
                // window's own for RX rows.
                const QModelIndex first = index.sibling(0, 1);
                background = first.data(CSettingsViewModel::GroupRole).toString() == QLatin1String("RX")
                                 ? QColor(first.data(CSettingsViewModel::ColorRole).toString())
                                 : QColor(QLatin1String(kQsoPreviewBackground));
                textColor = QColor(index.data(CSettingsViewModel::ColorRole).toString());
            }
        }
        painter->fillRect(rect, background);
        painter->setPen(option.palette.color(QPalette::Dark));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->setPen(textColor);
    // Raising the bottom edge by 8 pixels keeps the text clear of the line drawn there.
    painter->drawText(rect.adjusted(0, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, stText);
    painter->restore();
}

CDlgTextSettings::CDlgTextSettings(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DlgTextSettings"));
    setWindowTitle(tr("Text color settings"));
    auto *pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    auto *pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *pColumn = new QVBoxLayout;
    pColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *pLabel = new QLabel(tr("Text color settings"), this);
    pLabel->setObjectName(QStringLiteral("label"));
    m_pTree = new QTreeView(this);
    m_pTree->setObjectName(QStringLiteral("treeListSettings"));
    m_pTree->setAllColumnsShowFocus(true);
    m_pTree->setWordWrap(false);
    auto *pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("horizontalLayout_btn"));
    auto *pSave = textPageButton(tr("Apply"), tr("Save settings"), ":/res/32x32/scroll_ok.png", this);
    pSave->setObjectName(QStringLiteral("btnSave"));
    auto *pDefault = textPageButton(tr("Default"), tr("Default settings"), ":/res/32x32/scroll_replace.png", this);
    pDefault->setObjectName(QStringLiteral("btnDefault"));
    pButtons->addWidget(pSave);
    pButtons->addWidget(pDefault);
    pColumn->addWidget(pLabel);
    pColumn->addWidget(m_pTree);
    pColumn->addLayout(pButtons);
    pRow->addLayout(pColumn);
    pGrid->addLayout(pRow, 0, 0);

    connect(m_pTree, &QTreeView::doubleClicked, this, &CDlgTextSettings::slotMacrosItemClicked);
    connect(pSave, &QPushButton::clicked, this, &CDlgTextSettings::slotSaveTextSettings);
    connect(pDefault, &QPushButton::clicked, this, &CDlgTextSettings::slotDefaultTextSettings);
    // Comes last because it works on m_pTree, which has to exist by then.
    initView();
}

void CDlgTextSettings::initView()
{
    // Keeps the view's own signals quiet while delegate and model are exchanged; the former
    // blocking state is put back at the end.
    const bool bBlocked = m_pTree->blockSignals(true);
    m_pTree->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_pTree->setFrameShape(QFrame::Panel);
    m_pTree->setFrameShadow(QFrame::Sunken);
    m_pTree->setLineWidth(3);
    m_pTree->setMidLineWidth(0);
    m_pTree->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    m_pTree->setAlternatingRowColors(false);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTree->setMaximumHeight(999999);
    // The view does not own a delegate set on it, so the previous one is released here, but only
    // when it is of this page's type: on the first call it is the view's built-in delegate.
    QAbstractItemDelegate *pOldDelegate = m_pTree->itemDelegate();
    m_pTree->setItemDelegate(new CDlgTextSettingsDelegate(m_pTree));
    if (qobject_cast<CDlgTextSettingsDelegate *>(pOldDelegate))
        pOldDelegate->deleteLater();
    CSettingsViewModel *pOld = m_pModel;
    // The view gets the new model before the old one is deleted, so it is never left on a
    // destroyed model. Building the model also applies the stored colours, if there are any.
    m_pModel = new CSettingsViewModel(QLatin1String(kTextSection), this);
    m_pTree->setModel(m_pModel);
    delete pOld;
    m_pTree->expandAll();
    // Done after expandAll(), so the descriptions of the colour rows count towards the width that
    // sizeHint() reports.
    m_pTree->resizeColumnToContents(0);
    m_pTree->blockSignals(bBlocked);
}

void CDlgTextSettings::accept() {}

void CDlgTextSettings::slotCurrentModeIndexChanged(int iIndex)
{
    // The index plays no part; a change of mode simply reloads the stored colours.
    Q_UNUSED(iIndex)
    initView();
}

void CDlgTextSettings::slotMacrosItemClicked(const QModelIndex &index)
{
    // Headings have no parent and carry no colour, so a double click on them does nothing here.
    if (!index.isValid() || !index.parent().isValid())
        return;
    const QString stCurrent = index.data(CSettingsViewModel::ColorRole).toString();
    const QString stChosen = UserPrompt::instance()->getColor(tr("Text color settings"),
                                                              QColor(stCurrent).isValid() ? stCurrent : QString());
    const QColor chosen(stChosen);
    // An empty or unreadable answer leaves the colour as it was.
    if (stChosen.isEmpty() || !chosen.isValid())
        return;
    // Brings the answer into the "#rrggbb" form that the defaults use, so "red" becomes "#ff0000".
    const QString stName = chosen.name();
    const bool bRx = index.data(CSettingsViewModel::GroupRole).toString() == QLatin1String("RX");
    // The list is what gets saved and the tree is what is shown, so both are set. Row 2 under the
    // QSO heading is list item 2 + 12 = 14; an RX row is its own index.
    m_pModel->setItemColor(index.row() + (bRx ? 0 : CSettingsViewModel::kRxColors), stName);
    m_pModel->setRowColor(index, stName);
}

void CDlgTextSettings::slotSaveTextSettings()
{
    m_pModel->saveSection();
    emit signalQSOColorsChanged(this);
}

void CDlgTextSettings::slotDefaultTextSettings()
{
    // This changes the list and the table but not the tree's nodes, so initView() has to follow to
    // show the defaults. If storing failed, the reload shows what the table still holds.
    m_pModel->resetToDefaults();
    initView();
    emit signalQSOColorsChanged(this);
}

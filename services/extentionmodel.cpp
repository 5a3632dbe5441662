/*
 * Presents the offered entries as a two-level tree for a view: categories on top, the offers below
 * them. The constructor sorts the list into the categories once, and the tree's shape stays the
 * same afterwards. Model indexes carry plain pointers to the tree items, which the root owns
 * through its children. Code that changes an item directly has to call itemChanged(), because the
 * items know nothing of the model and can't tell the view themselves.
 */
#include "extentionmodel.h"

#include <QColor>
#include <QIcon>

// Q_INIT_RESOURCE must stand outside any namespace.
void initExtentionResources()
{
    // Makes sure the resources are registered when this code is linked as a static library, where
    // the linker may otherwise leave them out. Repeated calls do no harm.
    Q_INIT_RESOURCE(services);
}

namespace {

const QString kDate = QStringLiteral("dd.MM.yyyy");

bool isEntry(const CExtentionTreeItem *pItem)
{
    // Categories hold just the five visible columns, offers hold further values behind them, so
    // the column count tells the two apart even for a category without children.
    return pItem && pItem->childCount() == 0 && pItem->columnCount() > CExtentionTreeItem::ColInstalled;
}

} // namespace

CExtentionTreeItem::CExtentionTreeItem(const QList<QVariant> &data, CExtentionTreeItem *pParent)
    : m_listData(data), m_pParent(pParent)
{
}

CExtentionTreeItem::~CExtentionTreeItem()
{
    // Deleting an item deletes everything below it, so a child must not be deleted separately
    // while it is still in the list.
    qDeleteAll(m_listChildren);
}

void CExtentionTreeItem::appendChild(CExtentionTreeItem *pChild)
{
    // Takes ownership but doesn't set the child's parent. The child must have been built with this
    // item as its parent, or its row() searches the wrong list.
    m_listChildren.append(pChild);
}

CExtentionTreeItem *CExtentionTreeItem::child(int iRow) const
{
    return iRow >= 0 && iRow < m_listChildren.size() ? m_listChildren.at(iRow) : nullptr;
}

int CExtentionTreeItem::childCount() const
{
    return m_listChildren.size();
}

int CExtentionTreeItem::columnCount() const
{
    return m_listData.size();
}

QVariant CExtentionTreeItem::data(int iColumn) const
{
    return iColumn >= 0 && iColumn < m_listData.size() ? m_listData.at(iColumn) : QVariant();
}

void CExtentionTreeItem::setData(int iColumn, const QVariant &value)
{
    // A column out of range is ignored; columns are never added here.
    if (iColumn >= 0 && iColumn < m_listData.size())
        m_listData[iColumn] = value;
}

int CExtentionTreeItem::row() const
{
    if (!m_pParent)
        return 0;
    // Searches the parent's list, so the cost grows with the number of siblings. An item not
    // appended yet gives -1. The cast is needed because the list holds non-const pointers.
    return m_pParent->m_listChildren.indexOf(const_cast<CExtentionTreeItem *>(this));
}

CModelExtentions::CModelExtentions(const QList<CExtentionData> &list, QObject *parent) : QAbstractItemModel(parent)
{
    initExtentionResources();
    // The root is never shown as a row. Its five texts are the header, and their number is the
    // column count of the top level.
    m_pRoot = new CExtentionTreeItem(
        {tr("Extras"), tr("Description"), tr("Current version"), tr("New version"), tr("Install")});
    setupModelData(list);
}

CModelExtentions::~CModelExtentions()
{
    // Frees the whole tree, so item pointers kept elsewhere are invalid from here on.
    delete m_pRoot;
}

void CModelExtentions::setupModelData(const QList<CExtentionData> &list)
{
    const QString stEmpty;
    QList<CExtentionTreeItem *> categories;
    // The order of the names fixes the numbers used below: 0 modes, 1 contests, 2 languages, 3
    // other. The root is already their parent, but they join its children only if they get
    // entries.
    for (const QString &stName : {tr("Kov Modes"), tr("Contests"), tr("Languages"), tr("Other")})
        categories << new CExtentionTreeItem({stName, stEmpty, stEmpty, stEmpty, stEmpty}, m_pRoot);
    for (const CExtentionData &entry : list) {
        if (entry.m_stType.isEmpty())
            continue;
        // Kinds without a category of their own, such as "sql", stay at 3.
        int iCategory = 3;
        if (entry.m_stType == QLatin1String("mode"))
            iCategory = 0;
        else if (entry.m_stType == QLatin1String("contests") || entry.m_stType == QLatin1String("stats"))
            iCategory = 1;
        else if (entry.m_stType == QLatin1String("lang"))
            iCategory = 2;
        // The place of a value is its column number, so this order must agree with the Col
        // constants. The first five stand under the header; the rest are read through the item. An
        // offer without a date gives an empty text.
        const QList<QVariant> values = {
            entry.m_stType,
            entry.m_stTitle,
            entry.m_dtInstalled.isValid() ? entry.m_dtInstalled.toString(kDate) : QStringLiteral("-"),
            entry.m_dtDate.toString(kDate),
            stEmpty,
            entry.m_stWebPath,
            entry.m_bInstalled,
            entry.m_stVersion,
            entry.m_bFromUpdateList,
            entry.m_stVersion,
            entry.m_stSha256,
        };
        categories.at(iCategory)->appendChild(new CExtentionTreeItem(values, categories.at(iCategory)));
    }
    for (CExtentionTreeItem *pCategory : qAsConst(categories)) {
        // An empty category was never appended, so the root doesn't own it and it has to be
        // deleted here.
        if (pCategory->childCount() > 0)
            m_pRoot->appendChild(pCategory);
        else
            delete pCategory;
    }
}

CExtentionTreeItem *CModelExtentions::itemAt(const QModelIndex &index) const
{
    // The invalid index stands for the invisible root, as is usual in Qt models, so callers need
    // no special case for the top level.
    return index.isValid() ? static_cast<CExtentionTreeItem *>(index.internalPointer()) : m_pRoot;
}

QModelIndex CModelExtentions::index(int row, int column, const QModelIndex &parent) const
{
    // Also checks the column against columnCount(parent), which is five for the root and the
    // categories. The values behind the visible columns therefore get no index.
    if (!hasIndex(row, column, parent))
        return {};
    CExtentionTreeItem *pChild = itemAt(parent)->child(row);
    return pChild ? createIndex(row, column, pChild) : QModelIndex();
}

QModelIndex CModelExtentions::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    CExtentionTreeItem *pParent = itemAt(index)->parentItem();
    // Categories are top-level rows, so their parent is the invalid index; the root itself is
    // never handed out.
    if (!pParent || pParent == m_pRoot)
        return {};
    // Column 0 because only first-column cells have children, which rowCount() keeps to as well.
    return createIndex(pParent->row(), 0, pParent);
}

int CModelExtentions::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return itemAt(parent)->childCount();
}

int CModelExtentions::columnCount(const QModelIndex &parent) const
{
    return itemAt(parent)->columnCount();
}

QVariant CModelExtentions::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_pRoot->data(section);
    return {};
}

Qt::ItemFlags CModelExtentions::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const CExtentionTreeItem *pItem = itemAt(index);
    // Just these cells of an offer get a check box; categories and other cells keep the default
    // flags.
    if (isEntry(pItem)
        && (index.column() == CExtentionTreeItem::ColInstall || index.column() == CExtentionTreeItem::ColInstalled))
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return QAbstractItemModel::flags(index);
}

QVariant CModelExtentions::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const CExtentionTreeItem *pItem = itemAt(index);
    const int iColumn = index.column();
    const bool bEntry = isEntry(pItem);
    const bool bInstalled = bEntry && pItem->data(CExtentionTreeItem::ColInstalled).toBool();
    const QString stKind = pItem->data(CExtentionTreeItem::ColType).toString();
    switch (role) {
    case Qt::DisplayRole:
        if (iColumn == CExtentionTreeItem::ColType) {
            static const QStringList kIconOnly = {"mode", "lang", "stats", "other"};
            // These kinds are shown by their icon alone. Others, such as "sql" or a category's
            // name, keep their text.
            return kIconOnly.contains(stKind) ? QVariant() : pItem->data(iColumn);
        }
        if (iColumn == CExtentionTreeItem::ColOfferedDate) {
            if (pItem->childCount() > 0)
                return {};
            // An installed offer shows this word in place of its date.
            if (bInstalled)
                return QStringLiteral("Installed");
        }
        return pItem->data(iColumn);
    case Qt::DecorationRole:
        if (iColumn != CExtentionTreeItem::ColType)
            return {};
        if (stKind == QLatin1String("mode"))
            return QIcon(QStringLiteral(":/res/16x16/memory2_yellow.png"));
        if (stKind == QLatin1String("lang"))
            return QIcon(QStringLiteral(":/res/16x16/folder2_yellow.png"));
        if (stKind == QLatin1String("stats"))
            return QIcon(QStringLiteral(":/res/16x16/history.png"));
        if (stKind == QLatin1String("other"))
            return QIcon(QStringLiteral(":/res/16x16/folder3.png"));
        if (stKind == QLatin1String("sql"))
            return QIcon(QStringLiteral(":/res/16x16/scroll.png"));
        // Reached only by kinds without an icon of their own: an installed "contests" entry gets
        // the green ball, an installed "lang" entry keeps its folder.
        if (bInstalled)
            return QIcon(QStringLiteral(":/res/16x16/bullet_ball_green.png"));
        return {};
    case Qt::BackgroundRole:
        if (iColumn == CExtentionTreeItem::ColOfferedDate && bInstalled)
            return QColor(79, 109, 79);
        return {};
    case Qt::CheckStateRole:
        if (bEntry && (iColumn == CExtentionTreeItem::ColInstall || iColumn == CExtentionTreeItem::ColInstalled))
            return (!bInstalled && pItem->m_bChecked) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

void CModelExtentions::itemChanged(CExtentionTreeItem *pItem)
{
    if (!pItem || !pItem->parentItem())
        return;
    const int iRow = pItem->row();
    // Reports the whole row, since installing changes the icon, text, colour and check box in
    // different columns.
    emit dataChanged(createIndex(iRow, 0, pItem), createIndex(iRow, columnCount() - 1, pItem));
}

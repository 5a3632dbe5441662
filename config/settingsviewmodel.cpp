/*
 * Keeps the text colours in three places: the list m_listItems, which is loaded and saved, a tree
 * of nodes, which views read, and the ITextColorSink, which receives applied colours. The
 * constructor loads the list, applies it if a stored row was found, and then copies it into the
 * tree. After that the two copies are separate, so an edit needs setItemColor() for the list and
 * setRowColor() for the tree. Property names such as "RX_color_3" link a list item to its default
 * row, its stored row and its number in the sink.
 */
#include "config/settingsviewmodel.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcTextColors, "kova.config.textcolors")

namespace {
// A function-local static, so the source is constructed on first use, even when that use comes
// from another file's static initialisation. It is an empty function until setSource() is called.
std::function<ITextColorSink *()> &colorSinkSource()
{
    static std::function<ITextColorSink *()> source;
    return source;
}

// One default: the texts are kept untranslated here and go through colorText() when an item is
// made, so they follow the translator installed at that moment.
struct SDefaultColor
{
    const char *description;
    const char *sample;
    const char *sample2;
    const char *color;
};

// The position in this table is the number in the property name and the kind passed to
// setTextColor(): entry 4 is "RX_color_4". Reordering entries would attach stored colours to other
// texts.
const SDefaultColor kRxDefaults[CSettingsViewModel::kRxColors] = {
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "Background"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#fffee2"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "Received text"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#000000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "Transmited text"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#008080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "Your own call"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#000000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "New call"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#008080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "New Country"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#808000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "New multiplier"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#008000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "New WPX"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#800080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO Before"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#800000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO not allowed"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "#808080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "URI"), QT_TRANSLATE_NOOP("CSettingsViewModel", "URI"),
     "operator@example.org", "#000080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "URL"), QT_TRANSLATE_NOOP("CSettingsViewModel", "URL"),
     "https://example.org/index", "#000080"},
};

// Runs parallel to kQsoStates, so both tables must change together: entry 4 here, "QSO_color_4",
// belongs to state 101 there.
const SDefaultColor kQsoDefaults[CSettingsViewModel::kQsoColors] = {
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO before"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "CALL",
     "#800000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO new"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "CALL",
     "#008080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO new mult"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "CALL",
     "#008000"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO not allowed"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     "CALL", "#808080"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "QSO new DXCC"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"), "CALL",
     "#C1C100"},
    {QT_TRANSLATE_NOOP("CSettingsViewModel", "Unknown state"), QT_TRANSLATE_NOOP("CSettingsViewModel", "Sample"),
     "CALL", "#888888"},
};

// The QSO state of each QSO colour; the new-multiplier colour also paints
// the second new-multiplier state.
const int kQsoStates[CSettingsViewModel::kQsoColors] = {0, 1, 2, 4, 101, -1};
constexpr int kSecondMultiplierState = 3;

// The context has to equal the one in the QT_TRANSLATE_NOOP marks above; a text without a
// translation comes back as it is.
QString colorText(const char *psz)
{
    return QCoreApplication::translate("CSettingsViewModel", psz);
}

QString rxName(int i)
{
    return QStringLiteral("RX_color_%1").arg(i);
}

QString qsoName(int i)
{
    return QStringLiteral("QSO_color_%1").arg(i);
}

// The default row of a name: its table and index, or null.
const SDefaultColor *defaultRow(const QStringList &lstParts, int *pIndex = nullptr)
{
    // "RX_color_7" splits into "RX", "color" and "7" and gives row 7 of the RX table;
    // "RX_color_12" is past its end and gives null.
    if (lstParts.size() != 3 || lstParts.at(1) != QLatin1String("color"))
        return nullptr;
    const int i = lstParts.at(2).toInt();
    // Written before the range check, so a caller may use the index only when a row was returned.
    if (pIndex)
        *pIndex = i;
    if (lstParts.at(0) == QLatin1String("RX"))
        return i >= 0 && i < CSettingsViewModel::kRxColors ? &kRxDefaults[i] : nullptr;
    if (lstParts.at(0) == QLatin1String("QSO"))
        return i >= 0 && i < CSettingsViewModel::kQsoColors ? &kQsoDefaults[i] : nullptr;
    return nullptr;
}

QSqlDatabase openDatabase(bool *pOpen)
{
    // The false argument keeps database() from opening a closed connection. A missing connection
    // yields an invalid object, which counts as not open.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    *pOpen = db.isValid() && db.isOpen();
    return db;
}
} // namespace

ITextColorSink *ITextColorSink::instance()
{
    const auto &source = colorSinkSource();
    return source ? source() : nullptr;
}

void ITextColorSink::setSource(std::function<ITextColorSink *()> source)
{
    colorSinkSource() = std::move(source);
}

CSettingsTreeItem::CSettingsTreeItem(const QList<QVariant> &lstData, CSettingsTreeItem *pParent)
    : m_listData(lstData), m_pParent(pParent)
{
}

CSettingsTreeItem::~CSettingsTreeItem()
{
    // Deleting a node deletes its whole subtree, so children must come from new and belong to one
    // parent only.
    qDeleteAll(m_listChildren);
}

void CSettingsTreeItem::appendChild(CSettingsTreeItem *pChild)
{
    // Takes ownership but does not set the child's parent pointer: the child must have been
    // constructed with this node as its parent, or row() and the model's parent() will not agree
    // with the tree.
    m_listChildren.append(pChild);
}

void CSettingsTreeItem::setData(int iColumn, const QVariant &value)
{
    if (iColumn >= 0 && iColumn < m_listData.size())
        m_listData[iColumn] = value;
}

int CSettingsTreeItem::row() const
{
    if (!m_pParent)
        return 0;
    // The cast only matches the list's element type; the search compares addresses and changes
    // nothing.
    return m_pParent->m_listChildren.indexOf(const_cast<CSettingsTreeItem *>(this));
}

CSettingsViewModel::CSettingsViewModel(const QString &stSectionName, QObject *parent)
    : QAbstractItemModel(parent), m_stSectionName(stSectionName)
{
    // The order matters: buildTree() fills the root made here with copies of what loadSection()
    // put into the list.
    m_pRootItem = new CSettingsTreeItem({colorText("Description"), colorText("Preview")});
    loadSection();
    buildTree(m_pRootItem);
}

CSettingsViewModel::~CSettingsViewModel()
{
    // The nodes hold copies of the texts and colours and no pointers into the list, so tree and
    // list can be freed in either order.
    delete m_pRootItem;
    clearItems();
}

void CSettingsViewModel::clearItems()
{
    qDeleteAll(m_listItems);
    m_listItems.clear();
}

STextColorSetting CSettingsViewModel::itemByName(const QString &stSection, const QString &stName,
                                                 const QString &stValue)
{
    STextColorSetting item;
    item.sectionName = stSection;
    item.propertyName = stName;
    item.propertyValue = stValue;
    // A name that does not have three parts keeps id 0 and empty texts.
    const QStringList lstParts = stName.split(QLatin1Char('_'));
    if (lstParts.size() != 3)
        return item;
    // A fallback for a known prefix without a default row: "RX_color_12" gets the description "RX
    // window" and no samples. When a row is found, its own description replaces this one.
    if (lstParts.at(0) == QLatin1String("RX"))
        item.description = colorText("RX window");
    else if (lstParts.at(0) == QLatin1String("QSO"))
        item.description = colorText("QSO window");
    int iIndex = 0;
    if (const SDefaultColor *pRow = defaultRow(lstParts, &iIndex)) {
        item.id = iIndex;
        item.description = colorText(pRow->description);
        item.sampleText = colorText(pRow->sample);
        item.sampleText2 = colorText(pRow->sample2);
    }
    return item;
}

QString CSettingsViewModel::defaultColor(const QString &stName)
{
    const SDefaultColor *pRow = defaultRow(stName.split(QLatin1Char('_')));
    return pRow ? QString::fromLatin1(pRow->color) : QString();
}

void CSettingsViewModel::defaultColorSets()
{
    clearItems();
    // Indexes 0 to 11 become RX names and 12 to 17 QSO names, so i = 14 gives "QSO_color_2". The
    // text settings page relies on this order to turn a tree row into a list index.
    for (int i = 0; i < kRxColors + kQsoColors; ++i) {
        const QString stName = i < kRxColors ? rxName(i) : qsoName(i - kRxColors);
        m_listItems.append(new STextColorSetting(itemByName(m_stSectionName, stName, defaultColor(stName))));
    }
}

void CSettingsViewModel::loadSection()
{
    clearItems();
    bool bOpen = false;
    QSqlDatabase db = openDatabase(&bOpen);
    // The list stays empty here, without defaults; the tree then has two headings and no colours,
    // and saveSection() refuses to write.
    if (m_stSectionName.isEmpty() || !bOpen)
        return;
    QSqlQuery query(db);
    QHash<QString, QPair<quint32, QString>> stored;
    if (!query.prepare(QStringLiteral("SELECT recId, propertyName, propertyvalue FROM tbl_settings "
                                      "WHERE sectionName LIKE ?"))) {
        qCWarning(lcTextColors) << "colours not read:" << query.lastError().text();
    } else {
        query.addBindValue(m_stSectionName);
        if (!query.exec())
            qCWarning(lcTextColors) << "colours not read:" << query.lastError().text();
        // After a failed exec() next() returns false, so nothing is collected and the defaults
        // below stand.
        while (query.next()) {
            const QString stName = query.value(1).toString();
            if (!stored.contains(stName))
                stored.insert(stName, qMakePair(query.value(0).toUInt(), query.value(2).toString()));
        }
    }
    // Defaults come first and stored values are laid over them by name. A stored name outside the
    // 18 is never looked up and so has no effect.
    defaultColorSets();
    bool bRead = false;
    for (STextColorSetting *pItem : qAsConst(m_listItems)) {
        const auto it = stored.constFind(pItem->propertyName);
        if (it == stored.constEnd())
            continue;
        // From here id is the table's recId, while an item without a stored row keeps its index
        // within RX or QSO. Code that needs the index must therefore take it from the name, as
        // applyColors() does.
        pItem->id = static_cast<qint32>(it->first);
        pItem->propertyValue = it->second;
        bRead = true;
    }
    // With no stored row the sink is left with the colours it has.
    if (bRead)
        applyColors();
}

bool CSettingsViewModel::saveSection()
{
    bool bOpen = false;
    QSqlDatabase db = openDatabase(&bOpen);
    // An empty list must stop here: the DELETE below would otherwise clear the section with
    // nothing to put back.
    if (m_stSectionName.isEmpty() || m_listItems.isEmpty() || !bOpen)
        return false;
    if (!db.transaction()) {
        qCWarning(lcTextColors) << "colours not stored:" << db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    // Doubles as the state of the sequence: once it holds a text, the remaining steps are skipped
    // and control reaches the rollback below.
    QString stError;
    if (!query.prepare(QStringLiteral("DELETE FROM tbl_settings WHERE sectionName LIKE ?")))
        stError = query.lastError().text();
    if (stError.isEmpty()) {
        query.addBindValue(m_stSectionName);
        if (!query.exec())
            stError = query.lastError().text();
    }
    if (stError.isEmpty()
        && !query.prepare(QStringLiteral("INSERT INTO tbl_settings (sectionName, propertyName, propertyvalue) "
                                         "VALUES (?, ?, ?)")))
        stError = query.lastError().text();
    for (int i = 0; stError.isEmpty() && i < m_listItems.size(); ++i) {
        // The values go to the placeholders in the order of the INSERT's columns. exec() sets the
        // bind position back to the start, so one prepared statement serves every item.
        query.addBindValue(m_stSectionName);
        query.addBindValue(m_listItems.at(i)->propertyName);
        query.addBindValue(m_listItems.at(i)->propertyValue);
        if (!query.exec())
            stError = query.lastError().text();
    }
    if (stError.isEmpty() && !db.commit())
        stError = db.lastError().text();
    if (!stError.isEmpty()) {
        db.rollback();
        qCWarning(lcTextColors) << "colours not stored, the stored set stays:" << stError;
        return false;
    }
    // Applied after the commit, so a failed save does not push colours that were not stored.
    applyColors();
    return true;
}

bool CSettingsViewModel::resetToDefaults()
{
    // Tested before the list is touched, so a closed database leaves the current colours in place.
    bool bOpen = false;
    openDatabase(&bOpen);
    if (!bOpen)
        return false;
    beginResetModel();
    defaultColorSets();
    // Also applies the defaults when it succeeds. When it fails, the list already holds the
    // defaults while the table keeps the old set.
    const bool bOk = saveSection();
    endResetModel();
    return bOk;
}

void CSettingsViewModel::applyColors()
{
    ITextColorSink *pSink = ITextColorSink::instance();
    if (!pSink)
        return;
    for (const STextColorSetting *pItem : qAsConst(m_listItems)) {
        const QStringList lstParts = pItem->propertyName.split(QLatin1Char('_'));
        int iIndex = 0;
        if (!defaultRow(lstParts, &iIndex))
            continue;
        const QColor color(pItem->propertyValue);
        if (lstParts.at(0) == QLatin1String("RX")) {
            pSink->setTextColor(iIndex, color);
        } else {
            // The index becomes a state number here: "QSO_color_2" sets states 2 and 3,
            // "QSO_color_4" sets state 101 and "QSO_color_5" sets state -1.
            pSink->setQsoStateColor(kQsoStates[iIndex], color);
            if (kQsoStates[iIndex] == 2)
                pSink->setQsoStateColor(kSecondMultiplierState, color);
        }
    }
    // Called once after the loop, so listeners do not react to a half-applied set.
    pSink->notifyChanged();
}

QString CSettingsViewModel::colorSets(const QString &stGroup, uint uiIndex) const
{
    if (m_listItems.isEmpty())
        return QString();
    QString stKey;
    if (stGroup == QLatin1String("RX"))
        stKey = QStringLiteral("RX_color_%1").arg(uiIndex);
    else if (stGroup == QLatin1String("QSO"))
        stKey = QStringLiteral("QSO_color_%1").arg(uiIndex);
    else
        return QString();
    // Searches the list in memory, so a colour changed by setItemColor() is returned even before
    // it is saved.
    for (const STextColorSetting *pItem : m_listItems) {
        if (pItem->propertyName == stKey)
            return pItem->propertyValue;
    }
    return QString();
}

void CSettingsViewModel::setItemColor(int iIndex, const QString &stColorName)
{
    if (iIndex >= 0 && iIndex < m_listItems.size())
        m_listItems.at(iIndex)->propertyValue = stColorName;
}

void CSettingsViewModel::setRowColor(const QModelIndex &index, const QString &stColorName)
{
    // nodeOf() answers the root for an invalid index, hence the separate isValid() test, which
    // keeps the root from being edited.
    CSettingsTreeItem *pNode = nodeOf(index);
    if (!index.isValid() || !pNode)
        return;
    // A heading has two columns, so for it setData() ignores column 2.
    pNode->setData(2, stColorName);
    // Covers the two columns a view shows; the colour itself is reached through ColorRole.
    emit dataChanged(index.sibling(index.row(), 0), index.sibling(index.row(), 1));
}

void CSettingsViewModel::buildTree(CSettingsTreeItem *pRoot)
{
    // Both groups take pRoot as parent now and are appended at the end. A second call on the same
    // root would add another pair of headings.
    auto *pRx = new CSettingsTreeItem({colorText("RX view"), QString()}, pRoot);
    auto *pQso = new CSettingsTreeItem({colorText("QSO states"), QString()}, pRoot);
    for (const STextColorSetting *pItem : qAsConst(m_listItems)) {
        const bool bRx = pItem->propertyName.startsWith(QLatin1String("RX_"));
        if (!bRx && !pItem->propertyName.startsWith(QLatin1String("QSO_")))
            continue;
        CSettingsTreeItem *pGroup = bRx ? pRx : pQso;
        // The order of these four values is fixed by data(): column 1 answers SampleRole, 2
        // ColorRole and 3 GroupRole, and setRowColor() writes column 2.
        pGroup->appendChild(new CSettingsTreeItem({pItem->description, pItem->sampleText, pItem->propertyValue,
                                                   bRx ? QStringLiteral("RX") : QStringLiteral("QSO")},
                                                  pGroup));
    }
    pRoot->appendChild(pRx);
    pRoot->appendChild(pQso);
}

CSettingsTreeItem *CSettingsViewModel::nodeOf(const QModelIndex &index) const
{
    // The pointer was stored by createIndex() in index() or parent(), so an index must not outlive
    // the model's tree.
    return index.isValid() ? static_cast<CSettingsTreeItem *>(index.internalPointer()) : m_pRootItem;
}

QModelIndex CSettingsViewModel::index(int iRow, int iColumn, const QModelIndex &parent) const
{
    CSettingsTreeItem *pParent = nodeOf(parent);
    if (iRow < 0 || iColumn < 0 || iRow >= pParent->childCount() || iColumn >= columnCount(parent))
        return QModelIndex();
    // The cells of a row share one node, so a role gives the same answer from either column.
    return createIndex(iRow, iColumn, pParent->child(iRow));
}

QModelIndex CSettingsViewModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    // A colour row leads to its heading. A heading's parent is the root, which has no index of its
    // own, so headings report no parent and appear at top level.
    CSettingsTreeItem *pParent = nodeOf(index)->parentItem();
    if (!pParent || pParent == m_pRootItem)
        return QModelIndex();
    return createIndex(pParent->row(), 0, pParent);
}

int CSettingsViewModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention children hang under column 0 alone.
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->childCount();
}

int CSettingsViewModel::columnCount(const QModelIndex &parent) const
{
    // The view shows the root's two columns; the rows carry two more.
    return parent.isValid() ? nodeOf(parent)->columnCount() : m_pRootItem->columnCount();
}

QVariant CSettingsViewModel::data(const QModelIndex &index, int iRole) const
{
    if (!index.isValid())
        return QVariant();
    const CSettingsTreeItem *pNode = nodeOf(index);
    int iColumn = -1;
    // Only the display role depends on the column; the other three pick a fixed one. For a
    // heading, ColorRole and GroupRole lie past its two columns and give an empty QVariant.
    if (iRole == Qt::DisplayRole)
        iColumn = index.column();
    else if (iRole == SampleRole)
        iColumn = 1;
    else if (iRole == ColorRole)
        iColumn = 2;
    else if (iRole == GroupRole)
        iColumn = 3;
    if (iColumn < 0 || iColumn >= pNode->columnCount())
        return QVariant();
    return pNode->data(iColumn);
}

QVariant CSettingsViewModel::headerData(int iSection, Qt::Orientation orientation, int iRole) const
{
    if (orientation == Qt::Horizontal && iRole == Qt::DisplayRole)
        return m_pRootItem->data(iSection);
    return QVariant();
}

Qt::ItemFlags CSettingsViewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without ItemIsEditable no editor opens in the view; a colour is changed through
    // setRowColor().
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

// Where the text colours go when they are applied: the process-wide global
// colour table. Its owner installs a source that answers the current table
// (or none); without one, applying changes nothing outside the store.
class ITextColorSink
{
public:
    virtual ~ITextColorSink() = default;
    // Text colour 0 to 11 of the receive windows.
    virtual void setTextColor(int iKind, const QColor &color) = 0;
    // The colour of a QSO state (0 to 4, 101, -1).
    virtual void setQsoStateColor(int iState, const QColor &color) = 0;
    // Tells the listeners once, when a colour changed.
    virtual void notifyChanged() = 0;

    // The current sink, or null.
    static ITextColorSink *instance();
    static void setSource(std::function<ITextColorSink *()> source);
};

// One colour of the set: only the section, the name and the colour are
// stored; the three texts always follow from the name.
struct STextColorSetting
{
    qint32 id = 0;
    QString sectionName;
    QString propertyName;
    QString propertyValue;
    QString description;
    QString sampleText;
    QString sampleText2;
};

// A node of the colour tree: the root (the header texts), a group heading
// or one colour row (description, sample, colour name, group tag).
class CSettingsTreeItem
{
public:
    explicit CSettingsTreeItem(const QList<QVariant> &lstData, CSettingsTreeItem *pParent = nullptr);
    ~CSettingsTreeItem();
    CSettingsTreeItem(const CSettingsTreeItem &) = delete;
    CSettingsTreeItem &operator=(const CSettingsTreeItem &) = delete;

    void appendChild(CSettingsTreeItem *pChild);
    CSettingsTreeItem *child(int iRow) const { return m_listChildren.value(iRow); }
    int childCount() const { return m_listChildren.size(); }
    int columnCount() const { return m_listData.size(); }
    QVariant data(int iColumn) const { return m_listData.value(iColumn); }
    // A column at or beyond the node's count is left alone.
    void setData(int iColumn, const QVariant &value);
    // The position in the parent's children: 0 for the root, -1 when the
    // parent does not hold it.
    int row() const;
    CSettingsTreeItem *parentItem() const { return m_pParent; }

private:
    QList<CSettingsTreeItem *> m_listChildren;
    QList<QVariant> m_listData;
    CSettingsTreeItem *m_pParent;
};

// The 18 text colours (12 of the receive windows, "RX_color_0" to 11, then
// 6 of the QSO states, "QSO_color_0" to 5) kept as rows of one section of
// tbl_settings, shown as a read-only tree: "RX view" and "QSO states", a
// row per colour. Loading reads the rows by name: the first of a repeated
// name counts, a missing name takes its default, nothing is deleted, and
// the list always holds the 18 in their fixed order (so a tree row maps to
// a list index: the RX row, or the QSO row plus 12). Saving replaces the
// section in one transaction. Applying pushes the colours into the
// ITextColorSink.
//
// GUI thread only, on the application's default database connection.
class CSettingsViewModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role { SampleRole = Qt::UserRole + 1, ColorRole = Qt::UserRole + 2, GroupRole = Qt::UserRole + 3 };
    static constexpr int kRxColors = 12;
    static constexpr int kQsoColors = 6;

    explicit CSettingsViewModel(const QString &stSectionName, QObject *parent = nullptr);
    ~CSettingsViewModel() override;

    // Reloads the list from the table (the tree is not rebuilt); applies the
    // colours when at least one stored row was read.
    void loadSection();
    // Replaces the list by the 18 defaults (the table is not touched).
    void defaultColorSets();
    // Writes the list as the section's rows in one transaction and applies
    // the colours; false (and the stored set as it was) on any failure.
    bool saveSection();
    // Makes the defaults the list and the stored set.
    bool resetToDefaults();
    void applyColors();
    // The colour name of "RX" or "QSO" item iIndex; "" when there is none.
    QString colorSets(const QString &stGroup, uint uiIndex) const;
    // Sets the colour of list item iIndex; outside the list nothing.
    void setItemColor(int iIndex, const QString &stColorName);
    // Sets the colour shown by a tree row (column 2 of its node).
    void setRowColor(const QModelIndex &index, const QString &stColorName);
    void buildTree(CSettingsTreeItem *pRoot);

    const QList<STextColorSetting *> &items() const { return m_listItems; }
    // The item of a name with its three texts, as the defaults and the
    // stored rows get them.
    static STextColorSetting itemByName(const QString &stSection, const QString &stName, const QString &stValue);
    static QString defaultColor(const QString &stName);

    QModelIndex index(int iRow, int iColumn, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int iRole = Qt::DisplayRole) const override;
    QVariant headerData(int iSection, Qt::Orientation orientation, int iRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void clearItems();
    CSettingsTreeItem *nodeOf(const QModelIndex &index) const;

    CSettingsTreeItem *m_pRootItem = nullptr;
    QString m_stSectionName;
    QList<STextColorSetting *> m_listItems;
};

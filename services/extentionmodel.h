#pragma once

#include "services/extentioncheck.h"

#include <QAbstractItemModel>
#include <QList>
#include <QVariant>

// Registers the icons of the add-on tree and dialog (a static library's
// resources need it); any number of calls.
void initExtentionResources();

// One node of the add-on tree: the root (header texts), a category (its
// name and four empty texts) or an entry (eleven values, see
// CModelExtentions). Owns its children.
class CExtentionTreeItem
{
public:
    // The columns of an entry item.
    enum EColumn {
        ColType = 0,
        ColTitle = 1,
        ColInstalledDate = 2,
        ColOfferedDate = 3,
        ColInstall = 4,
        ColWebPath = 5,
        ColInstalled = 6,
        ColDigest = 7, // the MD5 text (update list) or version
        ColFromUpdateList = 8,
        ColVersion = 9,
        ColSha256 = 10,
    };

    explicit CExtentionTreeItem(const QList<QVariant> &data, CExtentionTreeItem *pParent = nullptr);
    ~CExtentionTreeItem();
    CExtentionTreeItem(const CExtentionTreeItem &) = delete;
    CExtentionTreeItem &operator=(const CExtentionTreeItem &) = delete;

    void appendChild(CExtentionTreeItem *pChild);
    CExtentionTreeItem *child(int iRow) const;
    int childCount() const;
    int columnCount() const;
    QVariant data(int iColumn) const;
    void setData(int iColumn, const QVariant &value);
    int row() const;
    CExtentionTreeItem *parentItem() const { return m_pParent; }

    QList<CExtentionTreeItem *> m_listChildren;
    QList<QVariant> m_listData;
    CExtentionTreeItem *m_pParent = nullptr;
    bool m_bChecked = false;
};

// The offered entries as a two-level tree: the categories "Kov Modes",
// "Contests", "Languages" and "Other" (empty ones left out), five visible
// columns and a check mark in "Install". Read-only for views: the dialog
// changes check marks and the installed flag on the items and repaints.
class CModelExtentions : public QAbstractItemModel
{
    Q_OBJECT
public:
    CModelExtentions(const QList<CExtentionData> &list, QObject *parent = nullptr);
    ~CModelExtentions() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    CExtentionTreeItem *rootItem() const { return m_pRoot; }
    CExtentionTreeItem *itemAt(const QModelIndex &index) const;
    // Tells the views that an entry's cells changed.
    void itemChanged(CExtentionTreeItem *pItem);

private:
    void setupModelData(const QList<CExtentionData> &list);

    CExtentionTreeItem *m_pRoot = nullptr;
};

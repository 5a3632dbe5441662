#pragma once

#include "config/frmfontsettings.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QSize>
#include <QWidget>

class CDlgQsoStatisticConfig;
class QCheckBox;
class QGridLayout;
struct SShowItem;

// One check-box page of the short log's settings: a caption and one box per
// entry of the list it edits, three per row, each named "%1_%2" (page type,
// entry name). Types: 0 short-log columns, 1 the same in contest mode,
// 2 bands, 3 modes, 4 panel options.
class CWidgetColumnSettings : public QWidget
{
    Q_OBJECT
public:
    CWidgetColumnSettings(int iType, CDlgQsoStatisticConfig *pDialog, QList<SShowItem> &list);

    void setEntries(int iType, QList<SShowItem> &list);
    void setChecked(const QString &stName, bool bState);
    // The boxes' states into the list's show flags; an entry without a box
    // keeps its flag.
    void readChecks();
    int type() const { return m_iType; }

private:
    QString boxName(const QString &stEntry) const;

    int m_iType;
    QList<SShowItem> *m_pList;
    QGridLayout *m_pGrid = nullptr;
    QList<QCheckBox *> m_lBoxes;
};

// Paints the settings dialog's page list as buttons; the contest page's
// button has red edges while the dialog is in contest mode. The dialog owns
// it.
class CListQSODelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    CListQSODelegate(CDlgQsoStatisticConfig *pDialog, const QSize &size);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    CDlgQsoStatisticConfig *m_pDialog;
    QSize m_size;
};

// The Display page: the short-log table's font, text colour, background
// and alternate colour on the shared font editor, previewed on five sample
// rows drawn by the short log's own painter.
class CFrmFontShortLog : public CFrmFontSettings
{
    Q_OBJECT
public:
    explicit CFrmFontShortLog(QWidget *parent = nullptr);

protected:
    void fillPreview() override;
    void setupLabels() override;
};

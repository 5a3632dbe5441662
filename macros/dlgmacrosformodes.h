#pragma once

#include "macros/macro.h"
#include "macros/macroset.h"
#include "macros/macrosetlist.h"

#include <QItemDelegate>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <memory>

class CMacrosManager;
class QModelIndex;
class QStandardItemModel;
class QTableView;

namespace Ui {
class DlgMacrosForModes;
}

// Paints the table of a macro set: the label column in the macro's colour
// with its text in the inverse colour, the text column on one line, cut with
// "..." at the column's width, selected cells in a blue gradient.
class CMacrosForModesDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *pPainter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The editor of one macro set as a table (key or name, label, text): a
// double click edits a row's macro in EditMacroDlg, copy, cut, paste and
// clear move macros between slots, "Load macros" imports a file, "Save
// as..." writes a copy and " Apply " saves the set and puts it into the
// active macro list (CMainServices' macro manager). Without a fixed set a
// combo chooses the set: the running contest's, the default, the smart one
// and one per mode; the copy buffer is shared by all of them. Row r shows
// slot r, or slot r + 48 in the smart-macro editor on a contest set.
// Geometry in ini group "DlgMacrosForModes". Prompts through UserPrompt.
// GUI thread only.
class CDlgMacrosForModes : public QWidget
{
    Q_OBJECT
public:
    // iSetType: 0 default, 1 per mode, 2 contest, 4 smart; iDialogKind 4
    // marks the smart-macro editor.
    CDlgMacrosForModes(QWidget *pParent, bool bFixedSet, int iSetType, const QString &stFileName, int iDialogKind);
    ~CDlgMacrosForModes() override;

    virtual void loadMacroSet(const QString &stFile, int iType);
    virtual void setSaveFileName(const QString &stName);
    virtual void setMacroFileName(const QString &stName);
    virtual void fillMacroTable();
    virtual void restoreDialogGeometry();
    virtual void saveDialogGeometry();
    // As the macro set converts an older file's auto-CQ tags.
    virtual QString convertAutoCqTags(const QString &stText);

    CMacroSet &macroSet() { return m_macroSet; }
    const QList<SMacro> &clipboard() const { return m_listClipboard; }
    QString saveFileName() const { return m_stSaveFileName; }
    QTableView *tableView() const;
    QStandardItemModel *tableModel() const { return m_pModel; }
    // The slot shown in row 0.
    int rowOffset() const;

public slots:
    // " Apply ": slotSaveCurrentMacros, then saveDialogGeometry; stays open.
    virtual void accept();
    virtual void slotSaveCurrentMacros();
    virtual void slotSaveAs(bool bForContest);

    void slotCurrentModeIndexChanged(int iIndex);
    void slotMacrosItemClicked(const QModelIndex &index);
    void slotImportMacros();
    void customMenuRequested(QPoint pos);
    void slotCopyMacro();
    void slotPasteMacro();
    void slotCutMacro();
    void slotClearMacro();
    void slotLoadFrom();

protected:
    CMacroSet m_macroSet;
    QList<SMacro> m_listClipboard;
    bool m_bFixedSet = false;
    int m_iSetType = 0;
    int m_iDialogKind = 0;
    std::unique_ptr<Ui::DlgMacrosForModes> m_pUi;
    QString m_stSaveFileName;

private:
    static CMacrosManager *macrosManager();
    // The set's blank macro for a slot (as cut and clear leave it).
    SMacro blankSlot(int iSlot) const;
    // The slots of the selected rows, in the order of the selection.
    QList<int> selectedSlots() const;

    CMacroSetList m_setList;
    CMacrosForModesDelegate *m_pDelegate = nullptr;
    QStandardItemModel *m_pModel = nullptr;
};

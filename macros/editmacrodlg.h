#pragma once

#include "macros/macro.h"

#include <QDialog>
#include <QString>

#include <memory>

class QListWidgetItem;

namespace Ui {
class EditMacro;
}

// The editor of one macro: its button label, text and colour, and which set
// it belongs to (the scope: 2 the running contest's, 1 this mode's, 0 the
// default set, 3 a CAT bar's command, 4 the smart macros). Beside the text
// a filterable help list: the macro keywords, or for a CAT command the CAT
// command examples; a double click or "<<" inserts the selected lines. Run
// modally (through UserPrompt::runDialog); the result code is 1 when saved,
// 0 when closed and -1 when the operator removed the macro and confirmed
// it. Whether a contest runs comes from CMainServices. GUI thread only.
class EditMacroDlg : public QDialog
{
    Q_OBJECT
public:
    EditMacroDlg(const SMacro &macro, QWidget *pParent, bool bFixedScope, int iScope);
    ~EditMacroDlg() override;

    SMacro macro() const { return m_macro; }

    // The caption of a slot's label: function keys in rows of twelve.
    static QString labelCaption(int iSlot);

public slots:
    void accept() override;
    // Every selected help line, in the order of the selection.
    void add();
    void add(QListWidgetItem *pItem);
    void slotChooseColor();
    void slotRemoveCommand();
    void slotFilterEditFinished();

private:
    void fillHelpList();

    std::unique_ptr<Ui::EditMacro> m_pUi;
    SMacro m_macro;
    QString m_stFilter;
    bool m_bCatMacro = false;
    bool m_bFixedScope = false;
    int m_iScope = 0;
};

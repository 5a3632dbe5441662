#pragma once

#include "macros/macro.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The editor of one macro: its button label, text and colour, and which set
// it belongs to. So far the form a CAT bar's user CAT commands need (scope
// 3, "CAT macros"). Run modally (through UserPrompt::runDialog); the result
// code is 1 when saved, 0 when closed and -1 when the operator removed the
// macro and confirmed it. GUI thread only.
class EditMacroDlg : public QDialog
{
    Q_OBJECT
public:
    EditMacroDlg(const SMacro &macro, QWidget *pParent, bool bFixedScope, int iScope);

    SMacro macro() const { return m_macro; }

public slots:
    void accept() override;
    void slotChooseColor();
    void slotRemoveCommand();

private:
    SMacro m_macro;
    bool m_bCatMacro = false;
    bool m_bFixedScope = false;
    int m_iScope = 0;
    QLineEdit *m_pLineEdit = nullptr;
    QPlainTextEdit *m_pTextEdit = nullptr;
    QComboBox *m_pCmbScope = nullptr;
    QToolButton *m_pBtnColors = nullptr;
    QPushButton *m_pBtnRemove = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnClose = nullptr;
};

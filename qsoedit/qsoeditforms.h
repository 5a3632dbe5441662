#pragma once

#include "logbook/qsodata.h"

#include <QList>

class QDialog;
class QGridLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QValidator;
class QWidget;

// What the QSO dialogs share: text lines bound to record members, the
// Save and Cancel buttons, and the geometry kept in the settings table.
namespace qsoedit {

// One text line of a form: object name, label, record member, upper case.
struct STextFieldSpec
{
    const char *pszObject;
    const char *pszLabel;
    QString QsoData::*pMember;
    bool bUpper;
};

// A line made from its field description, and the member it edits.
struct STextField
{
    QLineEdit *pEdit = nullptr;
    QString QsoData::*pMember = nullptr;
};

// The look both QSO dialogs share: object name, English (United States)
// locale, 95 % opacity, the blue form icon.
void setupQsoDialog(QDialog *pDlg, const char *pszObjectName);

// A grid of label and control pairs, iPairs pairs to a row, filled in
// reading order; each control column stretches.
class CFormGrid
{
public:
    CFormGrid(QWidget *pParent, int iPairs);
    QGridLayout *layout() const { return m_pGrid; }
    void place(const QString &stLabel, QWidget *pControl);
    void place(const QString &stLabel, QLayout *pControls);
    // The next pair starts a row of its own.
    void newRow();

private:
    void placeLabel(const QString &stLabel, QWidget *pBuddy);

    QWidget *m_pParent;
    QGridLayout *m_pGrid;
    int m_iPairs;
    int m_iCell = 0;
};

// The line a field description asks for (with pUpper when it asks for upper case).
STextField makeTextField(const STextFieldSpec &spec, QValidator *pUpper, QWidget *pParent);
// Every line's text as typed into its member of qso.
void readTextFields(const QList<STextField> &lstFields, QsoData &qso);

// " Save" (okButton, the default) and "Cancel" (cancelButton), connected to
// the dialog's accept and reject.
void makeSaveCancel(QDialog *pDlg, QPushButton **ppOk, QPushButton **ppCancel);

// The dialog's geometry in the settings table, section stSection, key
// "geometry", as hexadecimal text; nothing without a logbook.
void restoreGeometryFromSettings(QWidget *pDlg, const char *pszSection);
void storeGeometryInSettings(const QWidget *pDlg, const char *pszSection);

} // namespace qsoedit

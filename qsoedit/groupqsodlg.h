#pragma once

#include "logbook/qsodata.h"
#include "qsoedit/qsoeditforms.h"

#include <QDialog>
#include <QList>

class CHertzSpinBox;
class CUpperCaseValidator;
class QComboBox;
class QLineEdit;

// "Edit QSO(s)": collects the values a group edit writes into several QSOs
// at once. It reads and writes no QSO itself; the caller takes qso() after
// an accepted dialog and applies it with applyTo to each stored record.
// Every field starts empty (frequencies 0); texts are taken as typed, so a
// field of blanks is not empty. The call, name, times, zones, coordinates
// and QSL states are never part of it. GUI thread only; the geometry is
// kept in the settings table, group "CGroupQSODlg", key "geometry".
class CGroupQSODlg : public QDialog
{
    Q_OBJECT
public:
    explicit CGroupQSODlg(QWidget *parent = nullptr);
    ~CGroupQSODlg() override;

    // The carrier of the entered values (after an accepted exec).
    QsoData qso() const { return m_qso; }
    // Copies every carrier text that is not empty, and each frequency that
    // is not 0, into qso.
    static void applyTo(const QsoData &carrier, QsoData &qso);

public slots:
    void accept() override;

private:
    CUpperCaseValidator *m_pUpper;
    QsoData m_qso;
    CHertzSpinBox *m_pFrRx = nullptr;
    CHertzSpinBox *m_pFrTx = nullptr;
    QComboBox *m_pMode = nullptr;
    QList<qsoedit::STextField> m_textFields;
};

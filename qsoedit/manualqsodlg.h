#pragma once

#include "logbook/qsodata.h"

#include <QDialog>
#include <QString>
#include <QValidator>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CUpperCaseValidator;

// Locator field rule: the first four characters upper case, the rest as
// typed; nothing is ever refused (ko85ab becomes KO85ab).
class CAdifLocatorValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// The QSO dialog: a QSO typed in by hand ("New QSO") or a logged one
// corrected ("Edit QSO"). Every editable column of the record in one form;
// locator and coordinates kept consistent; the six QSL states with their
// dates. OK writes the row itself (insert in new mode, update by record id
// in edit mode) and the dialog is Accepted only when that write succeeded;
// a refused write shows the log's error text and closes as Rejected. The
// caller reads the saved record with qso() and refreshes what it shows.
//
// New mode fills the form from the log bar's current QSO (through
// CMainServices, when a main window is there) and the own call; the QSL
// states come from the record handed in.
//
// GUI thread only. The geometry is kept in the settings table, group
// "dlgManualQSO", key "geometry".
class CManualQSODlg : public QDialog
{
    Q_OBJECT
public:
    CManualQSODlg(bool isNew, QsoData qso, QWidget *parent = nullptr);
    ~CManualQSODlg() override;

    QsoData qso() const { return m_qso; }
    bool isNewQso() const { return m_bNew; }
    // Switches the card preview off (a dialog opened from the list of
    // downloaded confirmations); call before exec.
    void disableECard() { m_bECardOff = true; }

public slots:
    void accept() override;
    bool saveQSO();

    void onQslSentStateChanged(int iState);
    void onEQslSentStateChanged(int iState);
    void onLoTwQslSentStateChanged(int iState);
    void onQslRecvStateChanged(int iState);
    void onEQslRecvStateChanged(int iState);
    void onLoTwQslRecvStateChanged(int iState);

    void slotEditingLoc();
    void slotEditingLat();
    void slotEditingLon();
    void slotLocationFormat();

private:
    struct QslRow
    {
        QCheckBox *pBox = nullptr;
        QDateEdit *pDate = nullptr;
        uint uBit = 0;
        QDate QsoData::*pRecordDate = nullptr;
    };
    struct TextField
    {
        QLineEdit *pEdit = nullptr;
        QString QsoData::*pMember = nullptr;
    };

    void buildForm();
    void fillForm();
    void makeLocationConsistent(QsoData &qso) const;
    void setQslControls(bool bChecked, const QDate &recordDate, QDateEdit *pDate, QCheckBox *pBox);
    void qslStateChanged(int iRow, int iState);
    int locationFormat() const;
    void restoreGeometryFromStore();
    void storeGeometry();

    bool m_bNew;
    bool m_bECardOff = false;
    QsoData m_qso; // working record: what is saved
    QsoData m_shownQso; // what the form shows; previous values of an update
    int m_iLocationFormat = 2;
    CUpperCaseValidator *m_pUpper;
    CAdifLocatorValidator *m_pLocValidator;

    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pEnd = nullptr;
    QDoubleSpinBox *m_pFqRx = nullptr;
    QDoubleSpinBox *m_pFqTx = nullptr;
    QComboBox *m_pMode = nullptr;
    QLineEdit *m_pLat = nullptr;
    QLineEdit *m_pLon = nullptr;
    QLineEdit *m_pLoc = nullptr;
    QLineEdit *m_pItu = nullptr;
    QLineEdit *m_pCq = nullptr;
    QLineEdit *m_pCountry = nullptr;
    QRadioButton *m_pFormatString = nullptr;
    QRadioButton *m_pFormatDouble = nullptr;
    QPushButton *m_pChangePfx = nullptr;
    QPushButton *m_pSendQsl = nullptr;
    QList<TextField> m_textFields;
    QslRow m_qsl[6];
};

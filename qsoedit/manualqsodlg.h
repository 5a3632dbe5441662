#pragma once

#include "logbook/qsodata.h"
#include "qsoedit/qsoeditforms.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QValidator>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CHertzSpinBox;
class CHitAreaLabel;
class CLoTwManager;
class CSQSLManager;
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
// dates; the received eQSL card as a small preview. OK writes the row
// itself (insert in new mode, update by record id in edit mode, and update
// once a row has been inserted) and the dialog is Accepted only when that
// write succeeded. A duplicate shows "QSO exists!" and closes as Rejected;
// a write the logbook refuses (closed or failing database) shows the
// database's text and keeps the dialog open with everything typed. The
// caller reads the saved record with qso() and refreshes what it shows.
//
// Send QSL asks which services get the QSO (eQSL, LoTW), uploads the form
// as it stands and ticks a service's "Sent" box with today's date only when
// that service took the QSO; then it saves, and the dialog stays open.
//
// The card file is the file-name part of stCardFileName in ecardsDir();
// a name that leads out of that folder, or a missing file, gives the
// placeholder picture, whose click asks a parent QSO list to fetch the
// card (its signalShowQSLCard).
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
    // The record is no QSO of the log (a downloaded confirmation the log
    // lacks): Save takes the form into it and writes nothing, so qso() holds
    // the edit; call before exec.
    void keepOutOfLog() { m_bOutOfLog = true; }
    // A card was stored for this QSO (by the QSO list): takes its file name
    // and shows the new picture.
    void takeCardFile(const QsoData &qso);
    // Shows, reloads or hides the card preview after the eQSL-received mark.
    void updateECardPreview();
    // The card preview (nullptr while none was ever shown).
    CHitAreaLabel *cardLabel() const { return m_pCardLabel; }
    const QImage &cardPicture() const { return m_card; }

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
    void onECardClicked();
    void slotBtnSendQsl();

protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;

private slots:
    void on_btnChangePfx_clicked();

private:
    enum class StoreResult { Stored, Duplicate, Refused };

    struct QslRow
    {
        QCheckBox *pBox = nullptr;
        QDateEdit *pDate = nullptr;
        uint uBit = 0;
        QDate QsoData::*pRecordDate = nullptr;
    };

    void buildForm();
    void fillForm();
    void makeLocationConsistent(QsoData &qso) const;
    void setQslControls(bool bChecked, const QDate &recordDate, QDateEdit *pDate, QCheckBox *pBox);
    void qslStateChanged(int iRow, int iState);
    int locationFormat() const;
    // The form's values into the working record (what a save writes).
    void takeForm();
    void loadECard();
    // The "Send via:" chooser; false when cancelled.
    bool chooseServices(bool &bEQsl, bool &bLoTw);
    // Ticks the QSL state of row iRow with today's date.
    void markSentToday(int iRow);
    void showCountry();
    StoreResult storeRecord();

    bool m_bNew;
    bool m_bECardOff = false;
    bool m_bOutOfLog = false;
    bool m_bInserted = false; // a new QSO's row exists: later saves update it
    StoreResult m_lastStore = StoreResult::Stored;
    QsoData m_qso; // working record: what is saved
    QsoData m_shownQso; // what the form shows; previous values of an update
    int m_iLocationFormat = 2;
    CUpperCaseValidator *m_pUpper;
    CAdifLocatorValidator *m_pLocValidator;

    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pEnd = nullptr;
    CHertzSpinBox *m_pFqRx = nullptr;
    CHertzSpinBox *m_pFqTx = nullptr;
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
    QList<qsoedit::STextField> m_textFields;
    QslRow m_qsl[6];
    CHitAreaLabel *m_pCardLabel = nullptr;
    QImage m_card;
    bool m_bCardPlaceholder = false;
    CSQSLManager *m_pEQsl = nullptr; // child, made at the first eQSL send
    CLoTwManager *m_pLoTw = nullptr; // child, made at the first LoTW send
};

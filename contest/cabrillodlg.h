#pragma once

#include "contest/cabrillowriter.h"
#include "contest/contestsettings.h"
#include "logbook/hamlog.h"

#include <QDialog>
#include <QString>

class CUpperCaseValidator;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTextEdit;

// The Cabrillo 3.0 header dialog: call, location, contest, the category
// fields, certificate, claimed score, name, address, e-mail, operators,
// club, soapbox and one of eight exchange formats. It is the header step of
// the log's Cabrillo export (CHamLog::exportCabrillo): confirmHeader() runs
// it modally (through UserPrompt), exportCabrillo hands the form's values to the Cabrillo writer,
// which writes the file.
//
// The fields are remembered in "cabrilloSettings.json" of the Cabrillo
// folder: read after the initial values at construction, written (safely,
// all or nothing) when the dialog is destroyed. A file that does not parse
// keeps the initial values, with one warning, and is rewritten only when
// the dialog was accepted.
//
// GUI thread only.
class CabrilloDlg : public QDialog, public CCabrilloHeader
{
    Q_OBJECT
public:
    CabrilloDlg(const SContestSettings &contest, QWidget *parent = nullptr);
    ~CabrilloDlg() override;

    // Writes the file for an accepted dialog; false (after a warning "Error")
    // when it cannot be written.
    bool exportCabrillo(const QString &stFileName, const QString &stCriteria);
    QString headerText();
    QString qsoLine(const QsoData &qso);
    // The own state of the "CQ/RJ WW RTTY" format for a call in the USA or
    // Canada, asked once per export; empty otherwise or when cancelled.
    QString askState();

    void fillLists();
    void readSettings();
    void saveSettings();

    // The form's values as the writer takes them.
    SCabrilloSettings settings() const;
    // The settings file's path.
    static QString settingsFile();

    // CCabrilloHeader
    bool confirmHeader() override;
    QString contestCall() const override;
    bool exportCabrillo(const QString &stFileName, const QString &stCriteria, int iReserved) override;

private:
    void buildForm();
    void setInitialValues();
    // Asks the operator through the one-line input dialog.
    QString promptState();

    SContestSettings m_contest;
    CUpperCaseValidator *m_pValidator = nullptr;
    CCabrilloWriter m_writer;
    bool m_bBrokenFile = false; // the settings file did not parse

    QLineEdit *m_pCall = nullptr;
    QLineEdit *m_pLocation = nullptr;
    QComboBox *m_pContest = nullptr;
    QComboBox *m_pFormat = nullptr;
    QLineEdit *m_pSntName = nullptr;
    QLineEdit *m_pDomain = nullptr;
    QComboBox *m_pAssisted = nullptr;
    QComboBox *m_pOperator = nullptr;
    QComboBox *m_pBand = nullptr;
    QComboBox *m_pStation = nullptr;
    QComboBox *m_pMode = nullptr;
    QComboBox *m_pTransmitter = nullptr;
    QComboBox *m_pPower = nullptr;
    QComboBox *m_pOverlay = nullptr;
    QComboBox *m_pTime = nullptr;
    QRadioButton *m_pYes = nullptr;
    QRadioButton *m_pNo = nullptr;
    QSpinBox *m_pScore = nullptr;
    QLineEdit *m_pName = nullptr;
    QTextEdit *m_pAddress = nullptr;
    QLineEdit *m_pEmail = nullptr;
    QLineEdit *m_pOperators = nullptr;
    QLineEdit *m_pClub = nullptr;
    QTextEdit *m_pSoapBox = nullptr;
    QDialogButtonBox *m_pButtons = nullptr;
};

#pragma once

#include "contest/userdefined.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// "Custom contest": edits a copy of a custom contest's rules (the number
// sent, the exchange the rules go by, dupe and multiplier checking, bands,
// modes and the hint list file); the caller copies rules() after the dialog
// was accepted and keeps its own record otherwise. The auto-grab group is
// hidden but its buttons carry their flags through. The band list offers
// the active bands of the band plan, the mode list the ADIF modes: names
// that are neither are dropped on OK. Nothing is written to disk here.
// GUI thread only.
class CDlgCustomContest : public QDialog
{
    Q_OBJECT
public:
    CDlgCustomContest(const CUserDefined &rules, QWidget *pParent);
    ~CDlgCustomContest() override;

    const CUserDefined &rules() const { return m_rules; }
    void setRules(const CUserDefined &rules) { m_rules = rules; }

public slots:
    void slotBoxAutoIncChanged(int iState);
    void slotBoxGrabNumberChanged(int iState);
    void slotDomainIn(bool bChecked);
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    void buildForm();
    void fillForm();

    CUserDefined m_rules;
    QLineEdit *m_pNrSent = nullptr;
    QCheckBox *m_pAutoInc = nullptr;
    QLineEdit *m_pHintsIn = nullptr;
    QListWidget *m_pBands = nullptr;
    QListWidget *m_pModes = nullptr;
    QGroupBox *m_pAutoGrab = nullptr;
    QCheckBox *m_pGrabNumber = nullptr;
    QCheckBox *m_pGrabTime = nullptr;
    QCheckBox *m_pGrabDomain = nullptr;
    QRadioButton *m_pGrabSerial = nullptr;
    QRadioButton *m_pGrabITU = nullptr;
    QRadioButton *m_pGrabCQ = nullptr;
    QRadioButton *m_pSuggestCQ = nullptr;
    QRadioButton *m_pSuggestITU = nullptr;
    QRadioButton *m_pSuggestDomain = nullptr;
    QRadioButton *m_pSuggestDXCC = nullptr;
    QRadioButton *m_pSuggestNumber = nullptr;
    QCheckBox *m_pDupeBand = nullptr;
    QCheckBox *m_pDupeMode = nullptr;
    QCheckBox *m_pMultBand = nullptr;
    QCheckBox *m_pMultMode = nullptr;
    QCheckBox *m_pMultCountry = nullptr;
    QCheckBox *m_pMultPrefix = nullptr;
};

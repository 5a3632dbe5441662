#pragma once

#include "services/qslsettings.h"

#include <QWidget>

class CDBQuorvel;
class CUpperCaseValidator;
class UserPrompt;

namespace Ui {
class dlgQSLSetting;
}

// The "QSL settings" page of the configuration dialog: the eQSL, ClubLog and
// LoTW logins and the path of the LoTW signing program. Reads its three
// sections of the settings table when built and writes them on accept();
// the passwords go through the secret store (SQslSettings), and a password
// field the operator did not touch keeps what is stored.
//
// The eQSL group keeps two hidden controls of an older eQSL-or-LoTW choice
// (rbtnEQsl/rbtnHamQTH and the legacy pair loginLotW/pwdLotW), because they
// carry stored values: a stored "lotw" stays "lotw" and its pair is kept.
//
// Threading: GUI thread.
class CQSLSettingsDlg : public QWidget
{
    Q_OBJECT
public:
    // The settings table is the logbook's and the prompt the program's
    // (their instance()) when null.
    explicit CQSLSettingsDlg(QWidget *parent = nullptr, CDBQuorvel *pDb = nullptr, UserPrompt *pPrompt = nullptr);
    ~CQSLSettingsDlg() override;

    // What was read, updated by each accept().
    const SQslSettings &settings() const { return m_settings; }

public slots:
    // Writes the three sections.
    void accept();
    // Enables the logins of the services that are switched on.
    void doSelection();

private slots:
    void on_btnProgramLoTW_clicked();

private:
    Ui::dlgQSLSetting *m_pUi = nullptr;
    CUpperCaseValidator *m_pUpperCase = nullptr;
    CDBQuorvel *m_pDb = nullptr;
    UserPrompt *m_pPrompt = nullptr;
    SQslSettings m_settings;
};

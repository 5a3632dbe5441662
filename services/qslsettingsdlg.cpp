/*
 * Shows the stored QSL logins for editing and writes them back on request. The constructor loads
 * m_settings and fills the widgets, accept() copies the widgets into the same object and saves it,
 * and doSelection() greys out the fields of services that are switched off. The settings object
 * lives as long as the page because its passwords remember what was stored, which lets an
 * untouched field be saved without change.
 */
#include "services/qslsettingsdlg.h"

#include "logbar/uppercasevalidator.h"
#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"
#include "services/secretstorenote.h"
#include "ui_qslsettingsdlg.h"

#include <QFileInfo>

// The database and the prompt are borrowed and used again by accept() and the browse button, so
// both must outlive the page. The validator is a child of the page and goes with it.
CQSLSettingsDlg::CQSLSettingsDlg(QWidget *parent, CDBQuorvel *pDb, UserPrompt *pPrompt)
    : QWidget(parent), m_pUi(new Ui::dlgQSLSetting), m_pUpperCase(new CUpperCaseValidator(this)),
      m_pDb(pDb ? pDb : CDBQuorvel::instance()), m_pPrompt(pPrompt ? pPrompt : UserPrompt::instance())
{
    m_pUi->setupUi(this);
    m_pUi->loginEQSL->setValidator(m_pUpperCase);

    m_settings.load(*m_pDb);
    m_pUi->chkUseQSL->setChecked(m_settings.bUseQslService);
    // Any type but "eqsl" selects the second button, the same split that SQslSettings::save makes.
    if (m_settings.stQslServiceType == QLatin1String("eqsl"))
        m_pUi->rbtnEQsl->setChecked(true);
    else
        m_pUi->rbtnHamQTH->setChecked(true);
    // setText() clears the line edit's modified flag, so filling a password field here does not
    // count as an edit in accept().
    m_pUi->pwdEQSL->setText(m_settings.pwdEQsl.stSecret);
    m_pUi->pwdLotW->setText(m_settings.pwdLegacyLoTW.stSecret);
    m_pUi->loginEQSL->setText(m_settings.stLoginEQsl);
    m_pUi->loginLotW->setText(m_settings.stLegacyLoginLoTW);
    // Hidden but still filled above, because accept() reads these widgets back; left empty, they
    // would overwrite the stored legacy values in m_settings.
    for (QWidget *pHidden : {static_cast<QWidget *>(m_pUi->rbtnEQsl), static_cast<QWidget *>(m_pUi->lblEQslService),
                             static_cast<QWidget *>(m_pUi->rbtnHamQTH), static_cast<QWidget *>(m_pUi->loginLotW),
                             static_cast<QWidget *>(m_pUi->pwdLotW), static_cast<QWidget *>(m_pUi->lblLoginLotW),
                             static_cast<QWidget *>(m_pUi->lblPwdLotW)})
        pHidden->hide();
    m_pUi->loginEQSL->setFocus();

    m_pUi->chkUseClubLog->setChecked(m_settings.bUseClubLogService);
    m_pUi->loginClubLog->setText(m_settings.stLoginClubLog);
    m_pUi->pwdClubLog->setText(m_settings.pwdClubLog.stSecret);

    m_pUi->chkUseLoTW->setChecked(m_settings.bUseLoTwService);
    m_pUi->loginLoTW->setText(m_settings.stLoginLoTW);
    m_pUi->pwdLoTW->setText(m_settings.pwdLoTW.stSecret);
    m_pUi->locationLoTW->setText(m_settings.stLocationLoTW);
    m_pUi->programLoTW->setText(m_settings.stProgramLoTW);
    m_pUi->programLoTW->setEnabled(false);

    for (QAbstractButton *pButton :
         {static_cast<QAbstractButton *>(m_pUi->chkUseQSL), static_cast<QAbstractButton *>(m_pUi->rbtnEQsl),
          static_cast<QAbstractButton *>(m_pUi->rbtnHamQTH), static_cast<QAbstractButton *>(m_pUi->chkUseClubLog),
          static_cast<QAbstractButton *>(m_pUi->chkUseLoTW)})
        connect(pButton, &QAbstractButton::clicked, this, &CQSLSettingsDlg::doSelection);
    addSecretStoreNote(this);
    // The clicked signal comes from the operator and not from setChecked(), so the state filled in
    // above needs this first call.
    doSelection();
}

CQSLSettingsDlg::~CQSLSettingsDlg()
{
    // Frees only the structure of pointers; the widgets are children of the page and are deleted
    // by the QWidget destructor afterwards.
    delete m_pUi;
}

void CQSLSettingsDlg::accept()
{
    // A password field counts as changed only when the operator edited it,
    // so an untouched field keeps the secret behind the stored marker.
    auto take = [](SProtectedPassword &password, QLineEdit *pEdit) {
        // Emptying a field is an edit too and passes on an empty secret.
        if (pEdit->isModified())
            password.edit(pEdit->text());
    };
    m_settings.bUseQslService = m_pUi->chkUseQSL->isChecked();
    m_settings.stQslServiceType = m_pUi->rbtnEQsl->isChecked() ? QStringLiteral("eqsl") : QStringLiteral("lotw");
    m_settings.stLoginEQsl = m_pUi->loginEQSL->text();
    take(m_settings.pwdEQsl, m_pUi->pwdEQSL);
    m_settings.stLegacyLoginLoTW = m_pUi->loginLotW->text();
    take(m_settings.pwdLegacyLoTW, m_pUi->pwdLotW);

    m_settings.bUseClubLogService = m_pUi->chkUseClubLog->isChecked();
    m_settings.stLoginClubLog = m_pUi->loginClubLog->text();
    take(m_settings.pwdClubLog, m_pUi->pwdClubLog);

    m_settings.bUseLoTwService = m_pUi->chkUseLoTW->isChecked();
    m_settings.stLoginLoTW = m_pUi->loginLoTW->text();
    take(m_settings.pwdLoTW, m_pUi->pwdLoTW);
    m_settings.stLocationLoTW = m_pUi->locationLoTW->text();
    m_settings.stProgramLoTW = m_pUi->programLoTW->text();

    m_settings.save(*m_pDb);
    // Without this reset a second accept() would take the same text for a new edit and store it
    // again. A password the store refused keeps its own bChanged flag and is still retried.
    for (QLineEdit *pEdit : {m_pUi->pwdEQSL, m_pUi->pwdLotW, m_pUi->pwdClubLog, m_pUi->pwdLoTW})
        pEdit->setModified(false);
}

void CQSLSettingsDlg::doSelection()
{
    // The eQSL-or-LoTW choice is hidden, so the visible eQSL login follows
    // its switch alone: with a stored "lotw" the operator could otherwise
    // never reach it. The hidden legacy pair follows the hidden choice.
    const bool bUseQsl = m_pUi->chkUseQSL->isChecked();
    const bool bEQsl = m_pUi->rbtnEQsl->isChecked();
    // Disabling a field does not clear it: accept() reads it all the same, so a service that is
    // switched off keeps its login.
    m_pUi->rbtnEQsl->setEnabled(bUseQsl);
    m_pUi->rbtnHamQTH->setEnabled(bUseQsl);
    m_pUi->loginEQSL->setEnabled(bUseQsl);
    m_pUi->pwdEQSL->setEnabled(bUseQsl);
    // Needs both the switch and the legacy choice: with the switch on and "eqsl" chosen, the eQSL
    // fields are enabled and this pair is not.
    m_pUi->loginLotW->setEnabled(bUseQsl && !bEQsl);
    m_pUi->pwdLotW->setEnabled(bUseQsl && !bEQsl);

    const bool bClubLog = m_pUi->chkUseClubLog->isChecked();
    m_pUi->loginClubLog->setEnabled(bClubLog);
    m_pUi->pwdClubLog->setEnabled(bClubLog);

    // The LoTW logins follow their switch as the ClubLog ones do; the path
    // changes only through the browse button, which follows it as well.
    const bool bLoTW = m_pUi->chkUseLoTW->isChecked();
    m_pUi->loginLoTW->setEnabled(bLoTW);
    m_pUi->pwdLoTW->setEnabled(bLoTW);
    m_pUi->locationLoTW->setEnabled(bLoTW);
    m_pUi->btnProgramLoTW->setEnabled(bLoTW);
}

void CQSLSettingsDlg::on_btnProgramLoTW_clicked()
{
    const QString stFile =
        m_pPrompt->getOpenFileName(tr("Open TQSL"), m_pUi->programLoTW->text(), tr("TQSL program (tqsl)"));
    // A cancelled dialog gives an empty name and leaves the path as it was. A chosen path reaches
    // m_settings only with the next accept().
    if (!stFile.isEmpty())
        m_pUi->programLoTW->setText(stFile);
}

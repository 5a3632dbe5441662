/*
 * Fills a settings page with the callbook logins, writes it back on accept() and runs a login
 * test. serviceControls() gives one row per service, and the row's index also picks its entry in
 * m_aPasswords, so the loading and saving loops depend on one order. The constructor reads the
 * settings section, closes it and then asks the secret store; accept() goes the other way, secrets
 * first and then the section. slotTestCallbook() saves through accept() before it starts the
 * look-up, and the outcome arrives later in slotTestConnection().
 */
#include "services/callbooksettingsdlg.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "logbook/cdbquorvel.h"
#include "services/callbookreplies.h"
#include "services/secretstorenote.h"
#include "ui_callbooksettingsdlg.h"

#include <QCoreApplication>

// One service's controls, in the order of ECallbookService from Qrz on.
struct CCallBookSettingsDlg::SServiceControls
{
    ECallbookService eService;
    QRadioButton *pButton;
    QLineEdit *pLogin;
    QLineEdit *pPassword;
};

CCallBookSettingsDlg::CCallBookSettingsDlg(QWidget *parent, CDBQuorvel *pDb, CManagerSlotSignal *pHub)
    : QWidget(parent), m_pUi(new Ui::dlgCallBookSettings), m_pDb(pDb ? pDb : CDBQuorvel::instance())
{
    m_pUi->setupUi(this);
    connect(m_pUi->chkUseCallbook, &QAbstractButton::clicked, this, &CCallBookSettingsDlg::doSelection);
    for (const SServiceControls &controls : serviceControls())
        connect(controls.pButton, &QAbstractButton::clicked, this, &CCallBookSettingsDlg::doSelection);
    connect(m_pUi->btnTestLogin, &QAbstractButton::clicked, this, &CCallBookSettingsDlg::slotTestCallbook);
    CManagerSlotSignal *pSignals = pHub ? pHub : CManagerSlotSignal::instance();
    connect(pSignals, &CManagerSlotSignal::siganlTestConnectionCallBook, this,
            &CCallBookSettingsDlg::slotTestConnection);

    // A logbook that did not open shows the defaults.
    const QList<SServiceControls> lControls = serviceControls();
    // Stays empty when the section could not be opened; the loop over the passwords then runs zero
    // times.
    QStringList lStored;
    if (m_pDb->isOpen() && m_pDb->beginGroup(callbookSection())) {
        m_pUi->chkUseCallbook->setChecked(m_pDb->valueBool(QStringLiteral("bUseCallbok"), false));
        // A stored name that is none of the four gives Unknown, which matches no row below, so no
        // button is switched on.
        const ECallbookService eChosen = callbookServiceByName(m_pDb->value(QStringLiteral("siteName"), "qrz"));
        for (const SServiceControls &controls : lControls) {
            const SCallbookKeys keys = callbookKeys(controls.eService);
            controls.pButton->setChecked(controls.eService == eChosen);
            lStored << m_pDb->value(QLatin1String(keys.password));
            controls.pLogin->setText(m_pDb->value(QLatin1String(keys.login)));
        }
        m_pDb->endGroup();
    }
    // The secret store once the section is closed (it may wait on D-Bus).
    for (int i = 0; i < lControls.size() && i < lStored.size(); ++i) {
        const SCallbookKeys keys = callbookKeys(lControls.at(i).eService);
        m_aPasswords[i].load(SQslSettings::entryName(callbookSection(), QLatin1String(keys.password)), lStored.at(i));
        lControls.at(i).pPassword->setText(m_aPasswords[i].stSecret);
        // accept() takes the modified flag as the sign of an edit, so loaded text has to start
        // unmodified.
        lControls.at(i).pPassword->setModified(false);
    }
    addSecretStoreNote(this);
    // setChecked() does not emit clicked, so the enabled states must be set once by hand.
    doSelection();
}

CCallBookSettingsDlg::~CCallBookSettingsDlg()
{
    delete m_pUi;
}

QString CCallBookSettingsDlg::testCall()
{
    return QStringLiteral("K1ABC");
}

QList<CCallBookSettingsDlg::SServiceControls> CCallBookSettingsDlg::serviceControls() const
{
    // The position is a key elsewhere: m_aPasswords has four entries in this order, and accept()
    // writes by the indices 1, 0, 2, 3. A new or moved row needs both changed.
    return {{ECallbookService::Qrz, m_pUi->rbtnQrz, m_pUi->loginQRZ, m_pUi->pwdQRZ},
            {ECallbookService::HamQth, m_pUi->rbtnHamQTH, m_pUi->loginHamQTH, m_pUi->pwdHamQTH},
            {ECallbookService::QrzRu, m_pUi->rbtnQrzRu, m_pUi->loginQrzRu, m_pUi->pwdQrzRu},
            {ECallbookService::QrzCq, m_pUi->rbtnQrzCq, m_pUi->loginQrzCq, m_pUi->pwdQrzCq}};
}

void CCallBookSettingsDlg::accept()
{
    if (!m_pDb->isOpen())
        return;
    const QList<SServiceControls> lControls = serviceControls();
    // The secret store first, outside the section. A password field counts
    // as changed only when the operator edited it.
    QStringList lStored;
    QString stSite;
    for (int i = 0; i < lControls.size(); ++i) {
        const SServiceControls &controls = lControls.at(i);
        if (controls.pPassword->isModified())
            m_aPasswords[i].edit(controls.pPassword->text());
        // Runs for unedited rows too, because lStored needs one entry per row for the at(i) below.
        lStored << m_aPasswords[i].storedValue(
            SQslSettings::entryName(callbookSection(), QLatin1String(callbookKeys(controls.eService).password)));
        // A second accept(), such as OK after a login test, must not take the same text for a new
        // edit.
        controls.pPassword->setModified(false);
        if (stSite.isEmpty() && controls.pButton->isChecked())
            stSite = QLatin1String(callbookKeys(controls.eService).service);
    }
    if (!m_pDb->beginGroup(callbookSection()))
        return;
    m_pDb->setValueBool(QStringLiteral("bUseCallbok"), m_pUi->chkUseCallbook->isChecked());
    m_pDb->setValue(QStringLiteral("siteName"), stSite);
    // The pairs in their stored order: HamQTH, QRZ, QRZ.ru, QRZCQ.
    for (int i : {1, 0, 2, 3}) {
        // One index picks the controls and the stored password: i = 1 is the HamQth row and
        // lStored.at(1).
        const SCallbookKeys keys = callbookKeys(lControls.at(i).eService);
        m_pDb->setValue(QLatin1String(keys.password), lStored.at(i));
        m_pDb->setValue(QLatin1String(keys.login), lControls.at(i).pLogin->text());
    }
    m_pDb->endGroup();
}

void CCallBookSettingsDlg::doSelection()
{
    // Switching look-ups off only disables the controls. Their texts and the chosen button remain,
    // and accept() still saves them.
    const bool bUse = m_pUi->chkUseCallbook->isChecked();
    if (bUse)
        m_pUi->lblTest->setText(tr("You can test connection"));
    else
        m_pUi->lblTest->clear();
    for (const SServiceControls &controls : serviceControls()) {
        controls.pButton->setEnabled(bUse);
        const bool bChosen = bUse && controls.pButton->isChecked();
        controls.pLogin->setEnabled(bChosen);
        controls.pPassword->setEnabled(bChosen);
    }
    m_pUi->btnTestLogin->setEnabled(bUse);
}

void CCallBookSettingsDlg::slotTestCallbook()
{
    m_pUi->lblTest->setText(tr("Please wait..."));
    // Lets the label repaint before the saving starts; user input is held back so that a second
    // click cannot start another test from here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The test reads the settings table, so the page goes there first (and
    // stays there, even when the configuration dialog is then cancelled).
    accept();
    if (CMainServices *pMain = CMainServices::instance())
        pMain->lookupCallbook(testCall());
}

void CCallBookSettingsDlg::slotTestConnection(QObject *sender, QString stText)
{
    Q_UNUSED(sender)
    m_pUi->lblTest->setText(stText);
}

/*
 * Builds a form of empty values and gathers what was entered into one carrier record, which
 * applyTo then lays over a stored QSO. The table of text fields drives building, reading and
 * applying alike, so a line added there takes part in all three. Mode and the two frequencies are
 * not in the table and are handled by hand in each place. An empty text or a frequency of 0 means
 * "leave as it is", so this form cannot blank a field.
 */
#include "qsoedit/groupqsodlg.h"

#include "logbar/uppercasevalidator.h"
#include "logbook/logdb.h"
#include "qsoedit/hertzspinbox.h"
#include "qsoedit/qsoeditresources.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kGroupDlgSection[] = "CGroupQSODlg";

// The text lines of the group edit.
const qsoedit::STextFieldSpec kGroupFields[] = {
    {"edtYourCall", "Your Call", &QsoData::stMyCall, true},
    {"edtQTH", "QTH", &QsoData::stQTH, false},
    {"edtDomain", "State", &QsoData::stState, false},
    {"edtLoc", "Loc", &QsoData::stLoc, true},
    {"edtCounty", "Cnty", &QsoData::stCnty, false},
    {"edtIota", "IOTA", &QsoData::stIota, false},
    // The QSL sent-via text here; the single-QSO dialog's field of the
    // same label edits the QSL manager.
    {"edtManager", "QSL via", &QsoData::stQslSentVia, false},
    {"edtRSTSent", "RST sent", &QsoData::stRstSent, false},
    {"edtRSTRecv", "RST rcvd", &QsoData::stRstRcvd, false},
    {"edtExchSent", "Exch sent", &QsoData::stExchgSent, false},
    {"edtExchRecv", "Exch rcvd", &QsoData::stExchgRcvd, false},
    {"edtCustom", "Custom", &QsoData::stCustom, false},
    {"edtNotes", "Notes", &QsoData::stInfo, false},
    {"edtQSLMsg", "QSL msg", &QsoData::stQslMessage, false},
};

} // namespace

CGroupQSODlg::CGroupQSODlg(QWidget *parent) : QDialog(parent), m_pUpper(new CUpperCaseValidator(this))
{
    initQsoEditResources();
    qsoedit::setupQsoDialog(this, "dlgGroupQSO");
    setWindowTitle(tr("Edit QSO(s)"));
    // Label and control pairs, two pairs to a row.
    qsoedit::CFormGrid grid(this, 2);
    m_pFrRx = new CHertzSpinBox(this);
    m_pFrRx->setObjectName(QStringLiteral("spnFrRx"));
    m_pFrTx = new CHertzSpinBox(this);
    m_pFrTx->setObjectName(QStringLiteral("spnFrTx"));
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("cmbMode"));
    // Editable, so a mode that the list lacks can be typed; the validator on the line edit covers
    // that typing.
    m_pMode->setEditable(true);
    m_pMode->lineEdit()->setValidator(m_pUpper);
    grid.place(tr("FqRx (Hz)"), m_pFrRx);
    grid.place(tr("FqTx (Hz)"), m_pFrTx);
    grid.place(tr("Mode"), m_pMode);
    for (const qsoedit::STextFieldSpec &spec : kGroupFields) {
        // The returned entry ties the edit to its record member; accept reads the texts back
        // through this list.
        m_textFields.append(qsoedit::makeTextField(spec, m_pUpper, this));
        grid.place(tr(spec.pszLabel), m_textFields.last().pEdit);
    }

    QPushButton *pOk = nullptr;
    QPushButton *pCancel = nullptr;
    qsoedit::makeSaveCancel(this, &pOk, &pCancel);
    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(grid.layout());
    pLayout->addStretch(1);
    pLayout->addLayout(pButtons);

    qsoedit::restoreGeometryFromSettings(this, kGroupDlgSection);

    m_pFrRx->setValue(0);
    m_pFrTx->setValue(0);
    QStringList lstModes = CLogDb().runDistinctListTask(false);
    lstModes.sort();
    // The empty first entry is the preselected one, so the mode stays unchanged unless the user
    // picks or types another.
    m_pMode->addItem(QString());
    m_pMode->addItems(lstModes);
    m_pMode->setCurrentIndex(0);
}

CGroupQSODlg::~CGroupQSODlg()
{
    // Runs after OK and Cancel alike, so the window geometry is kept either way.
    qsoedit::storeGeometryInSettings(this, kGroupDlgSection);
}

void CGroupQSODlg::accept()
{
    // The carrier is complete before QDialog::accept ends the dialog and the caller takes qso().
    m_qso.uiFqRx = m_pFrRx->wholeHertz();
    m_qso.uiFqTx = m_pFrTx->wholeHertz();
    qsoedit::readTextFields(m_textFields, m_qso);
    m_qso.stMode = m_pMode->currentText();
    QDialog::accept();
}

// For example, a carrier holding only mode "CW" and a receive frequency of 14074000 changes those
// two values in qso, and its transmit frequency, reports and notes stay.
void CGroupQSODlg::applyTo(const QsoData &carrier, QsoData &qso)
{
    for (const qsoedit::STextFieldSpec &spec : kGroupFields) {
        if (!(carrier.*spec.pMember).isEmpty())
            qso.*spec.pMember = carrier.*spec.pMember;
    }
    if (!carrier.stMode.isEmpty())
        qso.stMode = carrier.stMode;
    // Each frequency is tested by itself. An entry below 1 Hz also counts as none, because
    // wholeHertz has already cut it to 0.
    if (carrier.uiFqRx != 0)
        qso.uiFqRx = carrier.uiFqRx;
    if (carrier.uiFqTx != 0)
        qso.uiFqTx = carrier.uiFqTx;
}

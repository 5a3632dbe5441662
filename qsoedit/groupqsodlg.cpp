#include "qsoedit/groupqsodlg.h"

#include "logbook/qsodata.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Object names (and labels) of the text fields, in SGroupQsoValues order.
const struct
{
    const char *szName;
    const char *szLabel;
} kGroupFields[] = {{"editMyCall", "My Call"},
                    {"editMode", "Mode"},
                    {"editRstSent", "RST-S"},
                    {"editRstRcvd", "RST-R"},
                    {"editExchgSent", "Exchg-S"},
                    {"editExchgRcvd", "Exchg-R"},
                    {"editQth", "QTH"},
                    {"editState", "State"},
                    {"editCnty", "Cnty"},
                    {"editLoc", "Loc"},
                    {"editIota", "Iota"},
                    {"editNotes", "Notes"},
                    {"editQslMessage", "QSL message"},
                    {"editQslSentVia", "QSL-S via"},
                    {"editCustom", "Custom"}};

QString *groupField(SGroupQsoValues &v, int i)
{
    QString *const apFields[] = {&v.stMyCall,    &v.stMode, &v.stRstSent,    &v.stRstRcvd,    &v.stExchgSent,
                                 &v.stExchgRcvd, &v.stQTH,  &v.stState,      &v.stCnty,       &v.stLoc,
                                 &v.stIota,      &v.stInfo, &v.stQslMessage, &v.stQslSentVia, &v.stCustom};
    return apFields[i];
}

void replaceText(QString &stField, const QString &stValue)
{
    if (!stValue.isEmpty())
        stField = stValue;
}

QDoubleSpinBox *frequencyBox(const char *szName, QWidget *parent)
{
    auto *pBox = new QDoubleSpinBox(parent);
    pBox->setObjectName(QLatin1String(szName));
    pBox->setDecimals(0);
    pBox->setRange(0, 4e9);
    pBox->setSuffix(QStringLiteral(" Hz"));
    return pBox;
}

} // namespace

void SGroupQsoValues::applyTo(QsoData &qso) const
{
    replaceText(qso.stMyCall, stMyCall);
    replaceText(qso.stMode, stMode);
    replaceText(qso.stRstSent, stRstSent);
    replaceText(qso.stRstRcvd, stRstRcvd);
    replaceText(qso.stExchgSent, stExchgSent);
    replaceText(qso.stExchgRcvd, stExchgRcvd);
    replaceText(qso.stQTH, stQTH);
    replaceText(qso.stState, stState);
    replaceText(qso.stCnty, stCnty);
    replaceText(qso.stLoc, stLoc);
    replaceText(qso.stIota, stIota);
    replaceText(qso.stInfo, stInfo);
    replaceText(qso.stQslMessage, stQslMessage);
    replaceText(qso.stQslSentVia, stQslSentVia);
    replaceText(qso.stCustom, stCustom);
    if (uint(dFrRx) != 0)
        qso.uiFqRx = uint(dFrRx);
    if (uint(dFrTx) != 0)
        qso.uiFqTx = uint(dFrTx);
}

CGroupQSODlg::CGroupQSODlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CGroupQSODlg"));
    setWindowTitle(tr("Edit QSO(s)"));
    auto *pLayout = new QVBoxLayout(this);
    m_pForm = new QFormLayout;
    pLayout->addLayout(m_pForm);
    for (int i = 0; i < 15; ++i)
        m_apEdits[i] = addLine(kGroupFields[i].szName, tr(kGroupFields[i].szLabel));
    m_pFrRx = frequencyBox("spinFrRx", this);
    m_pFrTx = frequencyBox("spinFrTx", this);
    m_pForm->addRow(tr("Freq RX"), m_pFrRx);
    m_pForm->addRow(tr("Freq TX"), m_pFrTx);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

CGroupQSODlg::~CGroupQSODlg() = default;

QLineEdit *CGroupQSODlg::addLine(const char *szName, const QString &stLabel)
{
    auto *pEdit = new QLineEdit(this);
    pEdit->setObjectName(QLatin1String(szName));
    m_pForm->addRow(stLabel, pEdit);
    return pEdit;
}

SGroupQsoValues CGroupQSODlg::values() const
{
    SGroupQsoValues v;
    for (int i = 0; i < 15; ++i)
        *groupField(v, i) = m_apEdits[i]->text().trimmed();
    v.dFrRx = m_pFrRx->value();
    v.dFrTx = m_pFrTx->value();
    return v;
}

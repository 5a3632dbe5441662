/*
 * Builds the parts the QSO dialogs have in common: the window look, a grid of labels and controls,
 * text lines tied to record members, the two closing buttons and the stored geometry. A line from
 * makeTextField carries its member pointer, so readTextFields can copy the typed text into a
 * record without knowing the single fields.
 */
#include "qsoedit/qsoeditforms.h"

#include "logbook/cdbquorvel.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qsoedit {

void setupQsoDialog(QDialog *pDlg, const char *pszObjectName)
{
    pDlg->setObjectName(QString::fromLatin1(pszObjectName));
    pDlg->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    pDlg->setWindowOpacity(0.95);
    pDlg->setWindowIcon(QIcon(QStringLiteral(":/res/32x32/form_blue.png")));
}

// The grid is made without a parent, so the caller has to install layout() on a widget, which then
// owns it. iPairs is used as a divisor and must not be zero.
CFormGrid::CFormGrid(QWidget *pParent, int iPairs) : m_pParent(pParent), m_pGrid(new QGridLayout), m_iPairs(iPairs)
{
    for (int i = 0; i < iPairs; ++i)
        m_pGrid->setColumnStretch(2 * i + 1, 1);
}

void CFormGrid::placeLabel(const QString &stLabel, QWidget *pBuddy)
{
    auto *pLabel = new QLabel(stLabel, m_pParent);
    pLabel->setBuddy(pBuddy);
    // With two pairs to a row, cell 3 gives row 1 and label column 2, and the control goes to
    // column 3. The index stays put here; place advances it once both are in.
    m_pGrid->addWidget(pLabel, m_iCell / m_iPairs, (m_iCell % m_iPairs) * 2);
}

void CFormGrid::place(const QString &stLabel, QWidget *pControl)
{
    placeLabel(stLabel, pControl);
    m_pGrid->addWidget(pControl, m_iCell / m_iPairs, (m_iCell % m_iPairs) * 2 + 1);
    ++m_iCell;
}

void CFormGrid::place(const QString &stLabel, QLayout *pControls)
{
    // A buddy must be a widget, so the layout's first item supplies it; an empty layout leaves the
    // label without one.
    placeLabel(stLabel, pControls->count() > 0 ? pControls->itemAt(0)->widget() : nullptr);
    m_pGrid->addLayout(pControls, m_iCell / m_iPairs, (m_iCell % m_iPairs) * 2 + 1);
    ++m_iCell;
}

void CFormGrid::newRow()
{
    // Rounds up to a multiple of m_iPairs: with two pairs, 3 becomes 4 but 4 stays 4, so no empty
    // row arises.
    m_iCell = (m_iCell + m_iPairs - 1) / m_iPairs * m_iPairs;
}

STextField makeTextField(const STextFieldSpec &spec, QValidator *pUpper, QWidget *pParent)
{
    auto *pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::fromLatin1(spec.pszObject));
    if (spec.bUpper)
        pEdit->setValidator(pUpper);
    return {pEdit, spec.pMember};
}

void readTextFields(const QList<STextField> &lstFields, QsoData &qso)
{
    for (const STextField &field : lstFields)
        qso.*field.pMember = field.pEdit->text();
}

void makeSaveCancel(QDialog *pDlg, QPushButton **ppOk, QPushButton **ppCancel)
{
    auto *pOk = new QPushButton(QIcon(QStringLiteral(":/res/ok24x24.png")), QDialog::tr(" Save"), pDlg);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto *pCancel =
        new QPushButton(QIcon(QStringLiteral(":/res/sign_forbidden24x24.png")), QDialog::tr("Cancel"), pDlg);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    QObject::connect(pOk, &QPushButton::clicked, pDlg, &QDialog::accept);
    QObject::connect(pCancel, &QPushButton::clicked, pDlg, &QDialog::reject);
    *ppOk = pOk;
    *ppCancel = pCancel;
}

void restoreGeometryFromSettings(QWidget *pDlg, const char *pszSection)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    // endGroup is called only after a beginGroup that succeeded.
    if (!pDb || !pDb->beginGroup(QString::fromLatin1(pszSection)))
        return;
    const QString stGeometry = pDb->value(QStringLiteral("geometry"), QString());
    pDb->endGroup();
    if (!stGeometry.isEmpty())
        pDlg->restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
}

void storeGeometryInSettings(const QWidget *pDlg, const char *pszSection)
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (!pDb || !pDb->beginGroup(QString::fromLatin1(pszSection)))
        return;
    pDb->setValue(QStringLiteral("geometry"), QString::fromLatin1(pDlg->saveGeometry().toHex()));
    pDb->endGroup();
}

} // namespace qsoedit

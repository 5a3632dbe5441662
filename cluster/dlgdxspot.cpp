/*
 * Builds the form for one outgoing DX spot in code and turns its fields into a signal. The setters
 * write straight into the controls and the getters read them back, so the text on screen is the
 * state that counts until accept() copies it. accept() then packs one spot with one spotter and
 * emits it to the manager connected in the constructor. Settings are read once all controls exist
 * and written while they still exist.
 */
#include "cluster/dlgdxspot.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
const QString kGroup = QStringLiteral("dlgDxSpot");
} // namespace

CDlgDxSpot::CDlgDxSpot(QWidget *parent, CDBQuorvel *pDb) : QDialog(parent), m_pDb(pDb ? pDb : CDBQuorvel::instance())
{
    setObjectName(QStringLiteral("CDlgDxSpot"));
    setWindowTitle(tr("Send spot"));
    resize(424, 254);
    setMaximumHeight(254);
    setWindowOpacity(0.95);
    // The child controls inherit this locale, so the frequency is shown and typed with a decimal
    // point whatever the system uses.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *pGrid = new QGridLayout(this);
    pGrid->setSpacing(6);
    pGrid->setContentsMargins(9, 9, 12, 9);
    // Puts one caption and its field on a grid row. The label gets an object name because it is
    // not returned: a caller that needs it later has to look it up.
    auto addRow = [&](int iRow, const char *pszLabelName, const QString &stText, QWidget *pField) {
        auto *pLabel = new QLabel(stText, this);
        pLabel->setObjectName(QLatin1String(pszLabelName));
        pLabel->setBuddy(pField);
        pGrid->addWidget(pLabel, iRow, 0);
        pGrid->addWidget(pField, iRow, 1);
    };
    auto makeCallEdit = [this](const char *pszName) {
        auto *pEdit = new QLineEdit(this);
        pEdit->setObjectName(QLatin1String(pszName));
        pEdit->setMaximumSize(120, 24);
        // Only a hint to input methods: text typed on a keyboard or set by setCall() keeps its
        // case.
        pEdit->setInputMethodHints(Qt::ImhUppercaseOnly);
        pEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return pEdit;
    };
    m_pEdtCall = makeCallEdit("edtCall");
    m_pEdtDxDe = makeCallEdit("edtDXDE");
    m_pEdtFq = new QDoubleSpinBox(this);
    m_pEdtFq->setObjectName(QStringLiteral("edtFq"));
    m_pEdtFq->setFixedWidth(136);
    // The spin box rounds to one decimal, so setFrequency(14025.06) shows, and later sends,
    // 14025.1.
    m_pEdtFq->setDecimals(1);
    m_pEdtFq->setMaximum(999999);
    m_pEdtInfo = new QLineEdit(this);
    m_pEdtInfo->setObjectName(QStringLiteral("edtInfo"));
    m_pEdtInfo->setMaximumHeight(24);
    m_pEdtInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    addRow(0, "labelCall", tr("&Call"), m_pEdtCall);
    addRow(1, "labelDXDE", tr("&DX de"), m_pEdtDxDe);
    auto *pFqRow = new QWidget(this);
    auto *pFqLayout = new QHBoxLayout(pFqRow);
    pFqLayout->setContentsMargins(0, 0, 0, 0);
    m_pEdtFq->setParent(pFqRow);
    pFqLayout->addWidget(m_pEdtFq);
    pFqLayout->addWidget(new QLabel(tr("KHz"), pFqRow));
    pFqLayout->addStretch();
    addRow(2, "labelFq", tr("&Freq"), pFqRow);
    addRow(3, "labelInfo", tr("&Info"), m_pEdtInfo);
    // Kept and stored, but sending never asks: hidden.
    m_pChkPrompt = new QCheckBox(this);
    m_pChkPrompt->setObjectName(QStringLiteral("chckPromptBeforeSent"));
    addRow(4, "label", tr("Prompt before send"), m_pChkPrompt);
    // The name must be the one given to addRow just above: the result is used without a null
    // check.
    findChild<QLabel *>(QStringLiteral("label"))->hide();
    m_pChkPrompt->hide();

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(6);
    pButtons->setContentsMargins(0, 24, 0, 0);
    pButtons->addStretch();
    auto makeButton = [this](const char *pszName, const QString &stText, const QString &stTip, const char *pszIcon) {
        auto *pButton = new QToolButton(this);
        pButton->setObjectName(QLatin1String(pszName));
        pButton->setText(stText);
        pButton->setToolTip(stTip);
        pButton->setIcon(QIcon(QLatin1String(pszIcon)));
        pButton->setIconSize(QSize(32, 32));
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setCursor(Qt::PointingHandCursor);
        return pButton;
    };
    QToolButton *pOk = makeButton("okButton", tr("Accept "), tr("Send spot and close dialog"), ":/res/32x32/ok.png");
    QToolButton *pClose = makeButton("btnClose", tr("Close"), tr("Close"), ":/res/32x32/sign_forbidden.png");
    pButtons->addWidget(pOk);
    pButtons->addWidget(pClose);
    pGrid->addLayout(pButtons, 5, 0, 1, 3);
    connect(pOk, &QToolButton::clicked, this, &CDlgDxSpot::accept);
    // The inherited reject() closes the dialog without emitting a spot and leaves the fields as
    // they are.
    connect(pClose, &QToolButton::clicked, this, &CDlgDxSpot::reject);
    setTabOrder(m_pEdtCall, m_pEdtDxDe);
    setTabOrder(m_pEdtDxDe, m_pEdtFq);
    setTabOrder(m_pEdtFq, m_pEdtInfo);
    setTabOrder(m_pEdtInfo, m_pChkPrompt);
    setTabOrder(m_pChkPrompt, pOk);

    connect(this, &CDlgDxSpot::signalSendSpot, CManagerSlotSignal::instance(), &CManagerSlotSignal::slotSSSendSpot);
    // Has to come last, since it sets the check box created above.
    restoreSettings();
}

CDlgDxSpot::~CDlgDxSpot()
{
    // The controls are still alive here: Qt deletes child widgets in the base class destructor,
    // after this body.
    saveSettings();
}

void CDlgDxSpot::restoreSettings()
{
    // A group that opened must be closed with endGroup(), so nothing may return between the two
    // calls.
    if (!m_pDb || !m_pDb->beginGroup(kGroup))
        return;
    const QString stGeometry = m_pDb->value(QStringLiteral("geometry"));
    // The geometry is binary and is kept as hex text. When none is stored, the size set in the
    // constructor stands.
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
    m_bPromptBeforeSent = m_pDb->valueBool(QStringLiteral("m_bPromptBeforeSent"), true);
    m_pDb->endGroup();
    m_pChkPrompt->setChecked(m_bPromptBeforeSent);
}

void CDlgDxSpot::saveSettings()
{
    // Copied before the test below, so the member follows the box even when nothing may be
    // written.
    m_bPromptBeforeSent = m_pChkPrompt->isChecked();
    if (Settings::isSavingDisabled() || !m_pDb || !m_pDb->beginGroup(kGroup))
        return;
    m_pDb->setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
    m_pDb->setValueBool(QStringLiteral("m_bPromptBeforeSent"), m_bPromptBeforeSent);
    m_pDb->endGroup();
}

void CDlgDxSpot::setCall(const QString &stCall)
{
    m_pEdtCall->setText(stCall);
}

void CDlgDxSpot::setDxDe(const QString &stDxDe)
{
    m_pEdtDxDe->setText(stDxDe);
}

void CDlgDxSpot::setFrequency(double dKHz)
{
    m_pEdtFq->setValue(dKHz);
}

void CDlgDxSpot::setInfo(const QString &stInfo)
{
    m_pEdtInfo->setText(stInfo);
}

QString CDlgDxSpot::call() const
{
    return m_pEdtCall->text();
}

QString CDlgDxSpot::dxDe() const
{
    return m_pEdtDxDe->text();
}

double CDlgDxSpot::frequency() const
{
    return m_pEdtFq->value();
}

QString CDlgDxSpot::info() const
{
    return m_pEdtInfo->text();
}

void CDlgDxSpot::accept()
{
    CKovDxData spot;
    spot.setValid(true);
    // The fields are read through the getters and kept in members, so the last accepted values
    // outlive later edits.
    m_stCall = call();
    spot.m_stCall = m_stCall;
    CDxSpotterData spotter;
    m_stDxDe = dxDe();
    spotter.m_stCallSpotter = m_stDxDe;
    m_dFq = frequency();
    spot.m_iFq = m_dFq;
    m_stInfo = info();
    spotter.m_stInfo = m_stInfo;
    // The spotter must be complete before it is handed over, so its call and info are filled in
    // first.
    spot.addSpotter(spotter);
    emit signalSendSpot(this, spot);
    // Only hides: QDialog::accept() is not called, so accepted() and finished() are not emitted.
    // Code that wants to know about a sent spot must listen to signalSendSpot.
    hide();
}

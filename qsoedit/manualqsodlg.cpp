/*
 * Edits one new or stored QSO in a form and writes it to the logbook. m_qso is the working record
 * a save stores; m_shownQso fills the form and goes to updateQso beside it. The constructor builds
 * the widgets, chooses the record to show and the coordinate format, and fills the form before the
 * QSL boxes are connected. Saving runs through takeForm and storeRecord; sending a QSL takes the
 * form, uploads, ticks the sent boxes and then saves the same way. The card preview follows the
 * eQSL-received bit of m_qso.
 */
#include "qsoedit/manualqsodlg.h"

#include "app/hub/mainservices.h"
#include "app/widgets/hitarealabel.h"
#include "app/widgets/progressdlg.h"
#include "config/generalsettings.h"
#include "country/countrylist.h"
#include "country/dxccinfo.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "logbar/uppercasevalidator.h"
#include "logbook/bandplan.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "qsoedit/ecardfile.h"
#include "qsoedit/editpfxqsodlg.h"
#include "qsoedit/hertzspinbox.h"
#include "qsoedit/qsoeditforms.h"
#include "qsoedit/qsoeditresources.h"
#include "services/ecardviewer.h"
#include "services/lotwmanager.h"
#include "services/sqslmanager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {

// The geometry is read and stored under this name, so changing it drops the saved window position.
const char kGroup[] = "dlgManualQSO";
const char kDateTimeFormat[] = "dd.MM.yyyy HH:mm:ss";
// The QSL dates read like the start and end beside them.
const char kDateFormat[] = "dd.MM.yyyy";
// The card preview's side; a wider picture is a fetched card.
constexpr int kCardSize = 64;

// The form's text lines.
const qsoedit::STextFieldSpec kTextFields[] = {
    {"edtYourCall", "Your Call", &QsoData::stMyCall, true},
    {"edtCall", "Call", &QsoData::stCall, true},
    {"edtName", "Name", &QsoData::stName, false},
    {"edtQTH", "QTH", &QsoData::stQTH, false},
    {"edtDomain", "State", &QsoData::stState, false},
    {"edtCounty", "Cnty", &QsoData::stCnty, false},
    {"edtRegion", "Region", &QsoData::stRegion, false},
    {"edtIota", "IOTA", &QsoData::stIota, false},
    {"edtRSTSent", "RST sent", &QsoData::stRstSent, false},
    {"edtRSTRecv", "RST rcvd", &QsoData::stRstRcvd, false},
    {"edtExchSent", "Exch sent", &QsoData::stExchgSent, false},
    {"edtExchRecv", "Exch rcvd", &QsoData::stExchgRcvd, false},
    {"edtManager", "QSL via", &QsoData::stQslVia, false},
    {"edtQSLMsg", "QSL msg", &QsoData::stQslMessage, false},
    {"edtQslRecvVia", "QSL Recv via", &QsoData::stQslRcvdVia, false},
    {"edtQslSentVia", "QSL Sent via", &QsoData::stQslSentVia, false},
    {"edtCustom", "Custom", &QsoData::stCustom, false},
    {"edtNotes", "Notes", &QsoData::stInfo, false},
    {"edtLoc", "Loc", &QsoData::stLoc, false},
    {"edtLat", "Lat", &QsoData::stLat, true},
    {"edtLon", "Lon", &QsoData::stLon, true},
};

// The long texts are scrolled to their first character when shown.
const char *const kLongFields[] = {"edtName",   "edtQTH",    "edtNotes", "edtManager", "edtQSLMsg",
                                   "edtDomain", "edtCounty", "edtIota",  "edtCustom"};

// The six QSL states in the order a save applies them.
struct QslSpec
{
    const char *pszBox;
    const char *pszDate;
    const char *pszText;
    uint uBit;
    // Pointer to the date member that belongs to the bit, so one loop can serve all six states.
    QDate QsoData::*pDate;
};

// Positions matter: 1 and 2 are ticked after the uploads, 4 drives the card preview, and the grid
// takes 0 to 2 as sent and 3 to 5 as received. The state slots use the same numbers.
const QslSpec kQsl[6] = {
    {"chkQSLSent", "dtQSLSent", "QSL Sent", QsoData::QslSentPaper, &QsoData::dateQslSent},
    {"chkEQSLSent", "dtEQSLSent", "eQSL Sent", QsoData::QslSentEQsl, &QsoData::dateEQslSent},
    {"chkLoTWQSLSent", "dtLoTWQSLSent", "LoTW QSL Sent", QsoData::QslSentLoTW, &QsoData::dateLoTWQslSent},
    {"chkQSLRecv", "dtQSLRecv", "QSL Recv", QsoData::QslRcvdPaper, &QsoData::dateQslRcvd},
    {"chkEQSLRecv", "dtEQSLRecv", "eQSL Recv", QsoData::QslRcvdEQsl, &QsoData::dateEQslRcvd},
    {"chkLoTWQSLRecv", "dtLoTWQSLRecv", "LoTW QSL Recv", QsoData::QslRcvdLoTW, &QsoData::dateLoTWQslRcvd},
};

QDateTimeEdit *makeTimeEdit(const char *pszName, QWidget *pParent)
{
    auto *pEdit = new QDateTimeEdit(pParent);
    pEdit->setObjectName(QString::fromLatin1(pszName));
    pEdit->setDisplayFormat(QString::fromLatin1(kDateTimeFormat));
    pEdit->setCalendarPopup(true);
    // Typed digits count as UTC. As local time they would be shifted by toUTC in takeForm.
    pEdit->setTimeSpec(Qt::UTC);
    return pEdit;
}

CHertzSpinBox *makeFrequencyEdit(const char *pszName, QWidget *pParent)
{
    auto *pSpin = new CHertzSpinBox(pParent);
    pSpin->setObjectName(QString::fromLatin1(pszName));
    return pSpin;
}

} // namespace

QValidator::State CAdifLocatorValidator::validate(QString &input, int &) const
{
    // Only the first four characters are upper-cased: "jo31ab" becomes "JO31ab". The length does
    // not change, so the cursor position still fits, and since the answer is Acceptable for
    // whatever is typed, no input is blocked here.
    input = input.left(4).toUpper() + input.mid(4);
    return Acceptable;
}

CManualQSODlg::CManualQSODlg(bool isNew, QsoData qso, QWidget *parent)
    : QDialog(parent), m_bNew(isNew), m_qso(qso), m_shownQso(qso), m_pUpper(new CUpperCaseValidator(this)),
      m_pLocValidator(new CAdifLocatorValidator(this))
{
    initQsoEditResources();
    buildForm();
    CMainServices *pMain = CMainServices::instance();
    // Only the shown record comes from the log bar. m_qso remains the one passed in, so whatever
    // the form does not cover keeps that record's values.
    if (m_bNew && pMain && pMain->logBarQso())
        m_shownQso = *pMain->logBarQso();
    // 1 is the degrees-and-minutes text, 2 decimal degrees, which is also used when there are no
    // main services.
    m_iLocationFormat = pMain && pMain->generalSettings().m_bStringLocationFormat ? 1 : 2;
    setWindowTitle(m_bNew ? tr("New QSO") : tr("Edit QSO"));
    if (!m_bNew) {
        const QIcon flag(flagByDxccCode(qint32(m_qso.iDxcc)));
        if (!flag.isNull())
            setWindowIcon(flag);
    }
    qsoedit::restoreGeometryFromSettings(this, kGroup);
    // Needs the widgets of buildForm. The preview comes last because it is placed beside one of
    // the QSL dates.
    fillForm();
    updateECardPreview();
}

CManualQSODlg::~CManualQSODlg()
{
    qsoedit::storeGeometryInSettings(this, kGroup);
}

void CManualQSODlg::buildForm()
{
    qsoedit::setupQsoDialog(this, kGroup);
    // Label and control pairs, three pairs to a row.
    qsoedit::CFormGrid grid(this, 3);

    m_pStart = makeTimeEdit("dtStar", this);
    m_pEnd = makeTimeEdit("dtEnd", this);
    m_pFqRx = makeFrequencyEdit("spnFrRx", this);
    m_pFqTx = makeFrequencyEdit("spnFrTx", this);
    m_pMode = new QComboBox(this);
    m_pMode->setObjectName(QStringLiteral("cmbMode"));
    m_pMode->setEditable(true);
    m_pMode->lineEdit()->setValidator(m_pUpper);
    grid.place(tr("Start UTC"), m_pStart);
    grid.place(tr("End UTC"), m_pEnd);
    grid.place(tr("Submode"), m_pMode);
    grid.place(tr("FqRx (Hz)"), m_pFqRx);
    grid.place(tr("FqTx (Hz)"), m_pFqTx);

    for (const qsoedit::STextFieldSpec &spec : kTextFields) {
        // The location fields share a row of their own.
        if (spec.pMember == &QsoData::stLoc)
            grid.newRow();
        m_textFields.append(qsoedit::makeTextField(spec, m_pUpper, this));
        grid.place(tr(spec.pszLabel), m_textFields.last().pEdit);
    }
    // Found by the object names given in kTextFields. These three entries must stay in the table,
    // as the pointers are used without a null check.
    m_pLat = findChild<QLineEdit *>(QStringLiteral("edtLat"));
    m_pLon = findChild<QLineEdit *>(QStringLiteral("edtLon"));
    m_pLoc = findChild<QLineEdit *>(QStringLiteral("edtLoc"));
    // Takes the place of the upper-case rule for this line; its table entry therefore has that
    // flag off.
    m_pLoc->setValidator(m_pLocValidator);

    auto readOnly = [&](const char *pszName, const QString &stLabel) {
        auto *pEdit = new QLineEdit(this);
        pEdit->setObjectName(QString::fromLatin1(pszName));
        pEdit->setReadOnly(true);
        grid.place(stLabel, pEdit);
        return pEdit;
    };
    // Although read-only, this text is what takeForm stores as the zone, so code that changes the
    // record's zones must refresh both fields.
    m_pItu = readOnly("edtITU", tr("ITU zone"));
    m_pCq = readOnly("edtCQ", tr("CQ zone"));
    m_pCountry = new QLineEdit(this);
    m_pCountry->setObjectName(QStringLiteral("edtCountry"));
    m_pCountry->setReadOnly(true);
    // Long entity names beside the button.
    m_pCountry->setMinimumWidth(m_pCountry->fontMetrics().horizontalAdvance(QStringLiteral("United States")) + 12);
    m_pChangePfx = new QPushButton(tr("Change"), this);
    m_pChangePfx->setObjectName(QStringLiteral("btnChangePfx"));
    auto *pCountryRow = new QHBoxLayout;
    pCountryRow->setContentsMargins(0, 0, 0, 0);
    pCountryRow->addWidget(m_pCountry, 1);
    pCountryRow->addWidget(m_pChangePfx);
    grid.place(tr("Country"), pCountryRow);

    auto *pFormatBox = new QGroupBox(tr("Location format"), this);
    pFormatBox->setObjectName(QStringLiteral("groupBoxLocationFormat"));
    m_pFormatString = new QRadioButton(QStringLiteral("XDDD MM.MMM"), pFormatBox);
    m_pFormatString->setObjectName(QStringLiteral("radioButtonString"));
    m_pFormatDouble = new QRadioButton(tr("Degrees"), pFormatBox);
    m_pFormatDouble->setObjectName(QStringLiteral("radioButtonDouble"));
    auto *pFormatLayout = new QHBoxLayout(pFormatBox);
    pFormatLayout->addWidget(m_pFormatString);
    pFormatLayout->addWidget(m_pFormatDouble);

    auto *pQslBox = new QGroupBox(tr("QSL"), this);
    pQslBox->setObjectName(QStringLiteral("groupBoxQsl"));
    auto *pQslGrid = new QGridLayout(pQslBox);
    for (int i = 0; i < 6; ++i) {
        QslRow &row = m_qsl[i];
        row.pBox = new QCheckBox(tr(kQsl[i].pszText), pQslBox);
        row.pBox->setObjectName(QString::fromLatin1(kQsl[i].pszBox));
        row.pDate = new QDateEdit(pQslBox);
        row.pDate->setObjectName(QString::fromLatin1(kQsl[i].pszDate));
        row.pDate->setCalendarPopup(true);
        row.pDate->setDisplayFormat(QString::fromLatin1(kDateFormat));
        row.uBit = kQsl[i].uBit;
        row.pRecordDate = kQsl[i].pDate;
        // Sent states in the first row, received ones below; the column
        // after the eQSL states is kept free for the card preview.
        const int iCol = i % 3 == 2 ? 3 : i % 3;
        // Each state takes two grid rows, the box above its date. Index 5 gives 5 / 3 * 2 = 2 and
        // column 3: box in row 2, date in row 3.
        pQslGrid->addWidget(row.pBox, i / 3 * 2, iCol);
        pQslGrid->addWidget(row.pDate, i / 3 * 2 + 1, iCol);
    }
    pQslGrid->setColumnMinimumWidth(2, kCardSize + 8);
    // Belongs to the dialog and to no layout; updateECardPreview moves it over the column kept
    // free above.
    m_pCardLabel = new CHitAreaLabel(this);
    m_pCardLabel->setObjectName(QStringLiteral("labelECard"));
    m_pCardLabel->setScaledContents(true);
    m_pCardLabel->setFixedSize(kCardSize, kCardSize);
    m_pCardLabel->hide();

    QPushButton *pOk = nullptr;
    QPushButton *pCancel = nullptr;
    qsoedit::makeSaveCancel(this, &pOk, &pCancel);
    m_pSendQsl = new QPushButton(QIcon(QStringLiteral(":/res/id_card24x24.png")), tr(" Send QSL"), this);
    m_pSendQsl->setObjectName(QStringLiteral("btnSendQsl"));
    // Otherwise Enter in a field could press this button and start sending.
    m_pSendQsl->setAutoDefault(false);
    auto *pButtons = new QHBoxLayout;
    pButtons->addWidget(pFormatBox);
    pButtons->addStretch(1);
    pButtons->addWidget(m_pSendQsl);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(grid.layout());
    pLayout->addWidget(pQslBox);
    pLayout->addLayout(pButtons);
}

void CManualQSODlg::fillForm()
{
    m_pStart->setDateTime(m_shownQso.dtStartTime);
    m_pEnd->setDateTime(m_shownQso.dtEndTime);
    m_pFqRx->setValue(m_shownQso.uiFqRx);
    m_pFqTx->setValue(m_shownQso.uiFqTx);

    CMainServices *pMain = CMainServices::instance();
    QStringList lstModes = CLogDb().runDistinctListTask(false);
    lstModes.sort();
    m_pMode->addItems(lstModes);
    // The combo box is editable, so a mode missing from the list is still shown. It is set after
    // addItems, which may select an entry itself.
    m_pMode->setCurrentText(m_shownQso.stMode);

    // Fills in a missing locator or missing coordinates before the texts are copied to the fields.
    makeLocationConsistent(m_shownQso);
    for (const qsoedit::STextField &field : qAsConst(m_textFields)) {
        // A new QSO takes the station's own call from the main services, not from the shown
        // record, and stays empty without them.
        if (field.pMember == &QsoData::stMyCall)
            field.pEdit->setText(m_bNew ? (pMain ? pMain->myCall() : QString()) : m_shownQso.stMyCall);
        else
            field.pEdit->setText(m_shownQso.*field.pMember);
    }
    for (const char *pszName : kLongFields) {
        if (auto *pEdit = findChild<QLineEdit *>(QString::fromLatin1(pszName)))
            pEdit->setCursorPosition(0);
    }

    DxccInfoData info;
    lookupDxccInfo(m_shownQso.stCall, info);
    // The record's zone wins; the resolver's is shown only for a stored 0. With 0 in the record
    // and 14 from the resolver the field shows 14, and the next save stores that.
    m_pCq->setText(QString::number(m_shownQso.iCqz ? qint32(m_shownQso.iCqz) : info.Waz));
    m_pItu->setText(QString::number(m_shownQso.iItuz ? qint32(m_shownQso.iItuz) : info.Itu));
    showCountry();

    m_pFormatString->setChecked(m_iLocationFormat == 1);
    m_pFormatDouble->setChecked(m_iLocationFormat == 2);
    connect(m_pFormatString, &QRadioButton::clicked, this, &CManualQSODlg::slotLocationFormat);
    connect(m_pFormatDouble, &QRadioButton::clicked, this, &CManualQSODlg::slotLocationFormat);
    connect(m_pLoc, &QLineEdit::editingFinished, this, &CManualQSODlg::slotEditingLoc);
    connect(m_pLon, &QLineEdit::editingFinished, this, &CManualQSODlg::slotEditingLat);
    connect(m_pLat, &QLineEdit::editingFinished, this, &CManualQSODlg::slotEditingLon);
    // Run once by hand, as setChecked emits no clicked signal: it brings the coordinates just
    // filled in into the chosen format.
    slotLocationFormat();

    // Uses m_qso, not the shown record, so a new QSO does not take over QSL marks from the log
    // bar. The boxes are set before their signals are connected, since the eQSL-received slot
    // writes to the record.
    for (int i = 0; i < 6; ++i)
        setQslControls(m_qso.qslFlags & m_qsl[i].uBit, m_qso.*m_qsl[i].pRecordDate, m_qsl[i].pDate, m_qsl[i].pBox);
    connect(m_qsl[0].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onQslSentStateChanged);
    connect(m_qsl[1].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onEQslSentStateChanged);
    connect(m_qsl[2].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onLoTwQslSentStateChanged);
    connect(m_qsl[3].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onQslRecvStateChanged);
    connect(m_qsl[4].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onEQslRecvStateChanged);
    connect(m_qsl[5].pBox, &QCheckBox::stateChanged, this, &CManualQSODlg::onLoTwQslRecvStateChanged);
    connect(m_pCardLabel, &CHitAreaLabel::clicked, this, &CManualQSODlg::onECardClicked);
    connect(m_pChangePfx, &QPushButton::clicked, this, &CManualQSODlg::on_btnChangePfx_clicked);
    connect(m_pSendQsl, &QPushButton::clicked, this, &CManualQSODlg::slotBtnSendQsl);
}

// Derives the side that is missing. When locator and both coordinates are present, none is
// changed, even if they disagree.
void CManualQSODlg::makeLocationConsistent(QsoData &qso) const
{
    // One missing coordinate is enough to replace both, so the pair comes from a single source.
    if ((qso.stLat.isEmpty() || qso.stLon.isEmpty()) && !qso.stLoc.isEmpty()) {
        const GridPosition pos = locatorToGrid(qso.stLoc.toUpper());
        // Six significant digits: 50.479166 becomes "50.4792".
        qso.stLat = QString::number(pos.dLat, 'g', 6);
        qso.stLon = QString::number(pos.dLon, 'g', 6);
    } else if (!qso.stLat.isEmpty() && !qso.stLon.isEmpty() && qso.stLoc.isEmpty()) {
        const double dLat = QsoData::parseCoordinate(qso.stLat);
        const double dLon = QsoData::parseCoordinate(qso.stLon);
        // 0, 0 counts as "no position" throughout this dialog, so no locator is made from it.
        if (dLat != 0 || dLon != 0)
            qso.stLoc = locatorFromLatLon(dLat, dLon);
    }
}

int CManualQSODlg::locationFormat() const
{
    return m_pFormatString->isChecked() ? 1 : 2;
}

// Sets a box and its date together. Ticked with a recorded date shows that date, ticked without
// one shows today, and unticked shows 1970-01-01, disabled.
void CManualQSODlg::setQslControls(bool bChecked, const QDate &recordDate, QDateEdit *pDate, QCheckBox *pBox)
{
    if (!bChecked)
        pDate->setDate(QDate(1970, 1, 1));
    else
        pDate->setDate(recordDate.isValid() ? recordDate : QDate::currentDate());
    pDate->setEnabled(bChecked);
    // When called from the box's own signal the state is already the same, so no further signal is
    // sent and the calls end here.
    pBox->setChecked(bChecked);
}

void CManualQSODlg::qslStateChanged(int iRow, int iState)
{
    QslRow &row = m_qsl[iRow];
    // The date comes from the record, so unticking and ticking again brings the recorded date
    // back. A date typed in between is lost unless it has been taken into m_qso.
    setQslControls(iState == Qt::Checked, m_qso.*row.pRecordDate, row.pDate, row.pBox);
}

void CManualQSODlg::onQslSentStateChanged(int iState)
{
    qslStateChanged(0, iState);
}

void CManualQSODlg::onEQslSentStateChanged(int iState)
{
    qslStateChanged(1, iState);
}

void CManualQSODlg::onLoTwQslSentStateChanged(int iState)
{
    qslStateChanged(2, iState);
}

void CManualQSODlg::onQslRecvStateChanged(int iState)
{
    qslStateChanged(3, iState);
}

void CManualQSODlg::onEQslRecvStateChanged(int iState)
{
    qslStateChanged(4, iState);
    // The eQSL receipt alone reaches the record at once: the card preview
    // follows it.
    if (iState != Qt::Unchecked) {
        m_qso.qslFlags |= QsoData::QslRcvdEQsl;
        // Read after qslStateChanged, which has just put the recorded date or today into the
        // field.
        const QDate date = m_qsl[4].pDate->date();
        m_qso.dateEQslRcvd = date.isValid() ? date : QDate::currentDate();
    } else {
        // Only the bit goes; the date stays in the record, and a later tick offers it again.
        m_qso.qslFlags &= ~uint(QsoData::QslRcvdEQsl);
    }
    // Has to follow the change of the bit, which decides whether the preview is shown or hidden.
    updateECardPreview();
}

void CManualQSODlg::onLoTwQslRecvStateChanged(int iState)
{
    qslStateChanged(5, iState);
}

// The locator leads here: both coordinates are rewritten from it, or emptied when it is empty.
void CManualQSODlg::slotEditingLoc()
{
    const QString stLoc = m_pLoc->text().trimmed().toUpper();
    if (stLoc.isEmpty()) {
        m_pLat->clear();
        m_pLon->clear();
        return;
    }
    const GridPosition pos = locatorToGrid(stLoc);
    // A result of 0, 0 is taken as no position. The coordinates are emptied, while the typed
    // locator stays for correction.
    if (pos.dLat == 0 && pos.dLon == 0) {
        m_pLat->clear();
        m_pLon->clear();
        return;
    }
    const int iFormat = locationFormat();
    m_pLat->setText(QsoData::formatCoordinate(pos.dLat, true, iFormat));
    m_pLon->setText(QsoData::formatCoordinate(pos.dLon, false, iFormat));
}

// The reverse of slotEditingLoc: the locator is rebuilt from both coordinates.
void CManualQSODlg::slotEditingLat()
{
    const QString stLat = m_pLat->text().trimmed();
    const QString stLon = m_pLon->text().trimmed();
    // Half a position gives no locator, so an old one is removed rather than left beside
    // coordinates it does not match.
    if (stLat.isEmpty() || stLon.isEmpty()) {
        m_pLoc->clear();
        return;
    }
    const double dLat = QsoData::parseCoordinate(stLat);
    const double dLon = QsoData::parseCoordinate(stLon);
    m_pLoc->setText(dLat != 0 || dLon != 0 ? locatorFromLatLon(dLat, dLon) : QString());
}

void CManualQSODlg::slotEditingLon()
{
    // The work reads both coordinate fields, so it does not matter which of them was edited.
    slotEditingLat();
}

void CManualQSODlg::slotLocationFormat()
{
    // Converts through numbers: the shown texts are parsed and written again in the format of the
    // ticked button. Parsing must therefore understand either format, as the text still has the
    // earlier one.
    const double dLat = QsoData::parseCoordinate(m_pLat->text().trimmed());
    const double dLon = QsoData::parseCoordinate(m_pLon->text().trimmed());
    if (dLat == 0 && dLon == 0) {
        m_pLat->clear();
        m_pLon->clear();
    } else {
        const int iFormat = locationFormat();
        m_pLat->setText(QsoData::formatCoordinate(dLat, true, iFormat));
        m_pLon->setText(QsoData::formatCoordinate(dLon, false, iFormat));
    }
    m_pLat->update();
    m_pLon->update();
}

void CManualQSODlg::accept()
{
    // A stored record closes the dialog as accepted and a duplicate as rejected, after storeRecord
    // has shown its message.
    if (saveQSO())
        QDialog::accept();
    else if (m_lastStore == StoreResult::Duplicate)
        QDialog::reject();
    // A refused write keeps the form, so nothing typed is lost.
}

// Copies the form into m_qso without touching the logbook. Both saveQSO and slotBtnSendQsl start
// from it, and repeating it is harmless because it only overwrites.
void CManualQSODlg::takeForm()
{
    m_qso.setStartTime(m_pStart->dateTime().toUTC());
    m_qso.setEndTime(m_pEnd->dateTime().toUTC());
    m_qso.uiFqRx = m_pFqRx->wholeHertz();
    m_qso.uiFqTx = m_pFqTx->wholeHertz();
    qsoedit::readTextFields(m_textFields, m_qso);
    m_qso.stMode = m_pMode->currentText();
    m_qso.iCqz = m_pCq->text().toUInt();
    m_qso.iItuz = m_pItu->text().toUInt();
    m_qso.stCountry = m_pCountry->text();
    for (const QslRow &row : m_qsl) {
        // A ticked box sets bit and date together. An unticked one clears the bit alone, so m_qso
        // may still carry a date; the bit tells whether the mark holds.
        if (row.pBox->isChecked()) {
            m_qso.qslFlags |= row.uBit;
            const QDate date = row.pDate->date();
            m_qso.*row.pRecordDate = date.isValid() ? date : QDate::currentDate();
        } else {
            m_qso.qslFlags &= ~row.uBit;
        }
    }
}

bool CManualQSODlg::saveQSO()
{
    takeForm();

    CProgressDlg progress(this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setProgressData(0, 2, 1);
    progress.updateActionInfo(QStringLiteral("inserting QSO data ...."));
    progress.show();
    progress.stepIt();
    progress.updateStatusInfo(QString());
    // Lets the progress window paint before the logbook call holds up the GUI thread.
    QApplication::processEvents();

    m_lastStore = storeRecord();

    progress.stepIt();
    QApplication::processEvents();
    progress.close();
    if (m_lastStore != StoreResult::Stored)
        return false;
    // The stored state becomes the shown one, which the next updateQso gets as its second
    // argument. After a failure it stays as it was.
    m_shownQso = m_qso;
    return true;
}

CManualQSODlg::StoreResult CManualQSODlg::storeRecord()
{
    // Counts as stored without writing, so the dialog closes as accepted and the edits are left in
    // m_qso alone.
    if (m_bOutOfLog)
        return StoreResult::Stored;
    CLogDb log;
    // True until the first successful insert. A save after Send QSL then updates the same row,
    // instead of being turned away as a duplicate of itself.
    const bool bInsert = m_bNew && !m_bInserted;
    bool bStored = false;
    CLogDb::InsertOutcome outcome = CLogDb::InsertOutcome::Failed;
    if (bInsert) {
        // The insert works on a copy, and only the row id is taken back from it.
        QsoData inserted(m_qso);
        bStored = log.insertQsoIfNew(inserted, &outcome);
        if (bStored) {
            // Later saves (after Send QSL) rewrite this row.
            m_qso.uiRecId = inserted.uiRecId;
            m_bInserted = true;
        }
    } else {
        bStored = log.updateQso(m_qso, m_shownQso);
    }
    if (bStored)
        return StoreResult::Stored;
    // Only an insert can end as a duplicate. A failed update goes on to the message below and is
    // reported as refused.
    if (bInsert && outcome == CLogDb::InsertOutcome::Duplicate) {
        UserPrompt::instance()->critical(tr("Error"), tr("QSO exists!"));
        return StoreResult::Duplicate;
    }
    QString stText = bInsert ? tr("Insert new QSO FAILED!") : log.takeLastError();
    // The false argument keeps Qt from opening the connection by itself, so isOpen tells its
    // present state.
    const QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    const QString stReason = db.isOpen() ? log.lastSqlError() : tr("The logbook is not open.");
    if (!stReason.trimmed().isEmpty())
        stText += QLatin1Char('\n') + stReason;
    UserPrompt::instance()->critical(tr("Error"), stText);
    return StoreResult::Refused;
}

// Writes the two answers only on OK. OK with neither box ticked also returns true; slotBtnSendQsl
// then uploads nothing but still saves the record.
bool CManualQSODlg::chooseServices(bool &bEQsl, bool &bLoTw)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("dlgSendQslVia"));
    dlg.setWindowTitle(tr("Send QSL"));
    auto *pLabel = new QLabel(tr("Send via:"), &dlg);
    auto *pEQsl = new QCheckBox(tr("eQSL"), &dlg);
    pEQsl->setObjectName(QStringLiteral("chkSendEQsl"));
    auto *pLoTw = new QCheckBox(tr("LoTW"), &dlg);
    pLoTw->setObjectName(QStringLiteral("chkSendLoTW"));
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(pEQsl);
    pLayout->addWidget(pLoTw);
    pLayout->addWidget(pButtons);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return false;
    bEQsl = pEQsl->isChecked();
    bLoTw = pLoTw->isChecked();
    return true;
}

// Works on the form, not on m_qso, because the takeForm inside the following save would overwrite
// the record from the form. The tick comes first: its slot fills in the recorded date, which
// today's date then replaces. If the box was ticked already, no slot runs and just the date
// changes.
void CManualQSODlg::markSentToday(int iRow)
{
    m_qsl[iRow].pBox->setChecked(true);
    m_qsl[iRow].pDate->setDate(QDate::currentDate());
}

void CManualQSODlg::slotBtnSendQsl()
{
    bool bEQsl = false;
    bool bLoTw = false;
    if (!chooseServices(bEQsl, bLoTw))
        return;
    // The services get what the save below stores, with the band of the
    // frequency as the logbook reads it back (the band read with the row
    // would contradict an edited frequency).
    takeForm();
    m_qso.stBand = bandNameForFrequency(m_qso.uiFqTx, QStringLiteral("ALL"));

    // The uploads wait in event loops of their own, where the dialog (and
    // with it the progress window) may go.
    QPointer<CManualQSODlg> pThis(this);
    QPointer<CProgressDlg> pProgress(new CProgressDlg(this));
    pProgress->setWindowModality(Qt::WindowModal);
    pProgress->setProgressData(0, 0, 1);
    pProgress->updateActionInfo(tr("Sending QSL data ..."));
    pProgress->show();
    if (bEQsl) {
        pProgress->updateStatusInfo(tr("Load to eQSL"));
        QApplication::processEvents();
        // Created at the first upload and kept for later ones, with the dialog as parent.
        if (!m_pEQsl)
            m_pEQsl = new CSQSLManager(this, true);
        m_pEQsl->setQsoList(m_qso);
        const bool bSent = m_pEQsl->uploadToEqsl();
        // Null when the dialog was destroyed during the upload. No member may be touched then, and
        // the progress window, a child of the dialog, has gone with it.
        if (!pThis)
            return;
        // Only a successful upload leaves a mark, which the save at the end writes to the logbook.
        if (bSent)
            markSentToday(1);
    }
    if (bLoTw) {
        pProgress->updateStatusInfo(tr("Load to LoTW"));
        QApplication::processEvents();
        if (!m_pLoTw)
            m_pLoTw = new CLoTwManager(this);
        // The upload is a complete ADIF text: header, this one record and a line end.
        const bool bSent = m_pLoTw->uploadQso(QsoData::adifHeader() + m_qso.toAdif() + QLatin1Char('\n'));
        if (!pThis)
            return;
        if (bSent)
            markSentToday(2);
    }
    // Shows its own message when the logbook refuses; the dialog stays open.
    saveQSO();
    // The save has processed events in between. If the window is gone already, the pointer is null
    // and the delete does nothing.
    delete pProgress;
}

void CManualQSODlg::on_btnChangePfx_clicked()
{
    CEditPfxQsoDlg dlg(this, m_qso);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    // The dialog worked on a copy of m_qso, so replacing the whole record changes only what it
    // edited. On Cancel nothing is taken.
    m_qso = dlg.qso();
    // The State field stays as typed: Save writes it over the entity's.
    m_pCq->setText(QString::number(m_qso.iCqz));
    m_pItu->setText(QString::number(m_qso.iItuz));
    showCountry();
}

void CManualQSODlg::showCountry()
{
    // The name comes from the entity code, not from stCountry; takeForm later stores this text as
    // stCountry.
    m_pCountry->setText(countryNameByDxccCode(qint32(m_qso.iDxcc)));
}

void CManualQSODlg::loadECard()
{
    // A picture already loaded is kept, so the refresh on each resize does not read the file
    // again. To load another, m_card has to be emptied first.
    if (m_bECardOff || !m_card.isNull())
        return;
    const QString stPath = cardFilePath(m_qso.stCardFileName);
    QFile file(stPath);
    // An empty path stands for a name that leads out of the card folder. It gets the placeholder,
    // just like a card whose file does not exist.
    if (!stPath.isEmpty() && file.exists()) {
        m_bCardPlaceholder = false;
        if (file.open(QIODevice::ReadOnly))
            m_card = decodeCardPicture(file.readAll());
        m_pCardLabel->setCursor(QCursor(QPixmap(QStringLiteral(":/res/32x32/zoom_in.png")), 1, 1));
    } else {
        m_bCardPlaceholder = true;
        m_card = QImage(QStringLiteral(":/res/64x64/server_id_card.png"));
        m_pCardLabel->setCursor(QCursor(QPixmap(QStringLiteral(":/res/32x32/server_mail_download.png"))));
    }
}

void CManualQSODlg::updateECardPreview()
{
    if (m_bECardOff)
        return;
    if (!(m_qso.qslFlags & QsoData::QslRcvdEQsl)) {
        // Dropping the picture makes a later tick load it afresh.
        m_card = QImage();
        m_pCardLabel->clear();
        m_pCardLabel->hide();
        return;
    }
    loadECard();
    m_pCardLabel->setPixmap(QPixmap::fromImage(m_card));
    // Just right of the eQSL-sent date, above the form.
    QDateEdit *pDate = m_qsl[1].pDate;
    // The date edit lies inside the QSL group box, so its corner is converted to dialog
    // coordinates, in which the label is moved.
    const QPoint topRight = pDate->mapTo(this, QPoint(pDate->width(), 0));
    // Centres the label on the date's height: with a height of 24, the top is 12 - 32 = 20 pixels
    // above the date's top edge.
    m_pCardLabel->move(topRight.x() + 4, topRight.y() + pDate->height() / 2 - kCardSize / 2);
    m_pCardLabel->raise();
    m_pCardLabel->show();
    m_pCardLabel->update();
}

void CManualQSODlg::takeCardFile(const QsoData &qso)
{
    if (m_bECardOff || m_card.isNull())
        return;
    m_qso.stCardFileName = qso.stCardFileName;
    // loadECard returns early while a picture is held, so without this the old one, such as the
    // placeholder, would stay on display.
    m_card = QImage();
    updateECardPreview();
}

void CManualQSODlg::onECardClicked()
{
    if (m_bECardOff)
        return;
    // The width tells a card from the placeholder: up to 64 pixels counts as not fetched, and so
    // does a null picture with its width of 0.
    if (m_card.width() <= kCardSize) {
        // Not fetched yet: only the QSO list can fetch it.
        QObject *pParent = parent();
        // The parent is recognised by class name and called through the meta-object system. Being
        // direct, the call finishes before invokeMethod returns.
        if (pParent && pParent->inherits("SearchResultsDlg"))
            QMetaObject::invokeMethod(pParent, "signalShowQSLCard", Qt::DirectConnection, Q_ARG(QsoData, m_qso));
        return;
    }
    ECardViewer viewer(m_card, this);
    UserPrompt::instance()->runDialog(&viewer);
}

void CManualQSODlg::closeEvent(QCloseEvent *pEvent)
{
    QDialog::closeEvent(pEvent);
}

void CManualQSODlg::resizeEvent(QResizeEvent *pEvent)
{
    QDialog::resizeEvent(pEvent);
    // No layout moves the preview label, so its place is worked out again from the date edit.
    updateECardPreview();
}

void CManualQSODlg::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    // The position found in the constructor dates from before the dialog was shown, so it is
    // worked out again here.
    updateECardPreview();
}

/*
 * Shows a driver's settings in a form and hands back the edited copy when the operator accepts.
 * runCatSettingsDialog() stores the settings in the dialog and runs it; showing it emits
 * dialog_loaded, which makes init_settings() look for interfaces and ports and fill the controls
 * from m_settings. The slots in between change only what is shown, and accept() collects the
 * controls back into m_settings. List positions are themselves the stored values for line
 * settings, roles and modes, while ports are stored by item data and models by the id that belongs
 * to their name.
 */
#include "catdrivers/framework/dlgrigflexradio.h"

#include "catdrivers/framework/cathid.h"
#include "catdrivers/framework/catmodels.h"
#include "catdrivers/framework/catportnames.h"

#include "ui_dlgrigflexradio.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

// These texts are compared whole and case-sensitively with the manufacturer string an HID device
// reports: the short one marks the HID interface, the long one the dual-port interface.
const char *const kMakerShortManufacturer = "Kova";
const char *const kMakerLongManufacturer = "Kova Amateur Radio Interfaces";

namespace {

// The fixed lists of the port and line controls, in the order whose
// positions the settings store.
const char *const kBaudRates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
// The position is what gets stored and what catDataBits() maps: 0 is 7 bits, anything else 8.
// Reordering this list would change the meaning of settings already saved.
const char *const kDataBits[] = {"7", "8"};
const char *const kParities[] = {
    QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "None"),  QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Even"),
    QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Odd"),   QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Mark"),
    QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Space"),
};
// Position 2 lies outside the two-entry table behind catStopBits() and gets two stop bits from the
// fallback there, so the three texts still match what the port is opened with.
const char *const kStopBits[] = {"1", "1.5", "2"};
// The RTS list begins "PTT", "CW" and the DTR list "CW", "PTT": the same
// position in both means opposite roles.
const char *const kRtsRoles[] = {"PTT", "CW", QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Always ON"),
                                 QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Always OFF"), "CW + PTT"};
const char *const kDtrRoles[] = {"CW", "PTT", QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Always ON"),
                                 QT_TRANSLATE_NOOP("CDlgRigFlexRadio", "Always OFF"), "CW + PTT"};
const char *const kDigModes[] = {"USB", "LSB", "FM"};

const char *const kHidPicture = ":/res/usb_hid_interface.png";
const char *const kDualPicture = ":/res/usb_dual_interface.png";
constexpr int kTickMs = 5000;
constexpr int kInterfacePictureHeight = 75;

// The texts are translated in the base form's context, whatever vendor the dialog is for; one
// without a translation, such as "9600", is shown as it stands. A position outside the list leaves
// the box with no selection, which accept() would read back as -1.
template <size_t N> void fill(QComboBox *pCombo, const char *const (&texts)[N], int iSelected)
{
    pCombo->clear();
    for (const char *psz : texts)
        pCombo->addItem(QCoreApplication::translate("CDlgRigFlexRadio", psz));
    pCombo->setCurrentIndex(iSelected);
}

void fill(QComboBox *pCombo, const QStringList &texts, int iSelected)
{
    pCombo->clear();
    pCombo->addItems(texts);
    pCombo->setCurrentIndex(iSelected);
}

// The port number an item stands for: the HID interface's or the COM
// number (0 when there is none).
int portNumber(const QComboBox *pCombo)
{
    return pCombo->currentData().toInt();
}

// Takes the bare file name of a picture in the :/res/ resource folder. Callers handle an empty
// name themselves, since it would still produce a style with a broken image path.
QString styleForPicture(const QString &stPicture)
{
    return QStringLiteral("background-image:url(:/res/") + stPicture
           + QStringLiteral(");background-repeat: no-repeat;background-position: top;");
}

// The form's own texts are the FlexRadio ones.
const SCatDialogVendor &flexRadioVendor()
{
    // Built on first use and kept until the process ends, so no other static object's
    // initialisation order matters to it.
    static const SCatDialogVendor vendor("CDlgRigFlexRadio", nullptr, nullptr, "flex_logo_dlg.png");
    return vendor;
}

} // namespace

namespace {

// A port name ("COM3 — /dev/ttyUSB0 — FT232R USB UART (A1B2)") is how the
// operator tells adapters apart: the box is wide enough for a typical one
// whole, its list for the longest, and the chosen one is its tool tip.
constexpr int kPortNameChars = 48;

void fitPortBox(QComboBox *pBox)
{
    const QFontMetrics fm = pBox->fontMetrics();
    const int iRoom = pBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 3;
    int iWidest = 0;
    for (int i = 0; i < pBox->count(); ++i)
        iWidest = qMax(iWidest, fm.horizontalAdvance(pBox->itemText(i)));
    // The cap applies to the box but not to its list. With an average character of 7 pixels the
    // cap is 336: a widest name of 400 gives a box of 336 plus the room and a list of 400 plus the
    // room. An empty box gets the room alone.
    pBox->setMinimumWidth(qMin(iWidest, fm.averageCharWidth() * kPortNameChars) + iRoom);
    pBox->view()->setMinimumWidth(iWidest + iRoom);
    pBox->setToolTip(pBox->currentText());
}

} // namespace

CDlgRigFlexRadio::CDlgRigFlexRadio(const CCatModelTable &models, QWidget *pParent)
    : CDlgRigFlexRadio(models, flexRadioVendor(), pParent)
{
}

CDlgRigFlexRadio::CDlgRigFlexRadio(const CCatModelTable &models, const SCatDialogVendor &vendor, QWidget *pParent)
    : QDialog(pParent), m_pUi(std::make_unique<Ui::CDlgRigFlexRadio>()), m_models(models), m_vendor(vendor)
{
    // Registers the pictures by hand, which Qt requires when resources are linked in from a static
    // library. It comes before setupUi() and the first style sheet so that the :/res/ paths
    // resolve.
    Q_INIT_RESOURCE(catdialog);
    m_pUi->setupUi(this);
    if (m_vendor.pszClassName)
        setObjectName(QString::fromLatin1(m_vendor.pszClassName));
    if (m_vendor.pszVoiceLabelName)
        m_pUi->label_2->setObjectName(QString::fromLatin1(m_vendor.pszVoiceLabelName));
    // The vendor's logo, or no picture until a model is chosen. (The form
    // names no picture: each library carries only its own.)
    const QString stFirst = QString::fromLatin1(m_vendor.pszFirstPicture ? m_vendor.pszFirstPicture : "");
    if (!stFirst.isEmpty())
        m_pUi->labelIamge->setStyleSheet(styleForPicture(stFirst));
    // Runs after setupUi(), which writes the form's own texts, and before the caption is appended,
    // because a vendor title replaces the whole window title.
    applyVendorTexts();
    setWindowTitle(windowTitle() + QStringLiteral(" - ") + m_stCaption);
    {
        // A device the system does not list (a pseudo-terminal, a link of
        // the operator's own) gets the next free number from this row.
        QGridLayout *pGrid = m_pUi->portLayout;
        // rowCount() is the first row below those of the form, so the added widgets overlap
        // nothing there.
        const int iRow = pGrid->rowCount();
        auto *pLabel = new QLabel(tr("Device path"), m_pUi->groupBox_01);
        pLabel->setObjectName(QStringLiteral("labelDevicePath"));
        m_pDevicePath = new QLineEdit(m_pUi->groupBox_01);
        m_pDevicePath->setObjectName(QStringLiteral("editDevicePath"));
        m_pDevicePath->setPlaceholderText(QStringLiteral("/dev/..."));
        auto *pAdd = new QPushButton(tr("Add port"), m_pUi->groupBox_01);
        pAdd->setObjectName(QStringLiteral("btnAddDevice"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press this one.
        pAdd->setAutoDefault(false);
        pGrid->addWidget(pLabel, iRow, 0);
        pGrid->addWidget(m_pDevicePath, iRow, 1);
        pGrid->addWidget(pAdd, iRow, 2);
        connect(pAdd, &QPushButton::clicked, this, &CDlgRigFlexRadio::slotAddDevicePath);
    }

    // Both ends live in the same thread, so the emit in showEvent() runs init_settings() at once
    // and the controls are filled before the operator can use them.
    connect(this, &CDlgRigFlexRadio::dialog_loaded, this, &CDlgRigFlexRadio::init_settings);
    connect(m_pUi->buttonBox, &QDialogButtonBox::accepted, this, &CDlgRigFlexRadio::accept);
    connect(m_pUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const QSize sizeIcon(24, 24);
    QPushButton *pOk = m_pUi->buttonBox->button(QDialogButtonBox::Ok);
    pOk->setIcon(QIcon(QStringLiteral(":/res/ok24x24.png")));
    pOk->setIconSize(sizeIcon);
    pOk->setText(tr("  Ok"));
    QPushButton *pCancel = m_pUi->buttonBox->button(QDialogButtonBox::Cancel);
    pCancel->setIcon(QIcon(QStringLiteral(":/res/sign_forbidden24x24.png")));
    pCancel->setIconSize(sizeIcon);
    pCancel->setText(tr("  Cancel"));

    m_pModelItems = new QStandardItemModel(0, 1, this);
    auto *pProxy = new QSortFilterProxyModel(this);
    pProxy->setSourceModel(m_pModelItems);
    // The proxy keeps sorting as init_settings() appends names later. A row in the box is thus a
    // place in sorted order and not an index into the model table, which is why models are looked
    // up by their text.
    pProxy->sort(0, Qt::AscendingOrder);
    m_pUi->comboBoxModel->setModel(pProxy);
    connect(m_pUi->comboBoxModel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgRigFlexRadio::slotModelChanged);

    // Hidden controls still take part in init_settings() and accept(), so the stored values of
    // these two flags pass through the dialog unchanged.
    m_pUi->checkBoxCWviaCAT->hide();
    m_pUi->checkBoxAFSK->hide();
    m_pUi->comboBoxDIG->setVisible(m_vendor.bDigShown);
    m_pUi->labelDIG->setVisible(m_vendor.bDigShown);
    m_pUi->comboBoxDIG->setEnabled(m_vendor.bDigShown);
    m_pUi->labelDIG->setEnabled(m_vendor.bDigShown);
}

CDlgRigFlexRadio::~CDlgRigFlexRadio()
{
    if (m_pTickTimer)
        m_pTickTimer->stop();
}

// The vendor's class name is the translation context, so two vendors can translate the same source
// text differently. Without a translation the source text comes back.
QString CDlgRigFlexRadio::vendorText(const char *pszText) const
{
    return QCoreApplication::translate(m_vendor.pszClassName, pszText);
}

// A null entry keeps the text the form already has.
void CDlgRigFlexRadio::applyVendorTexts()
{
    if (m_vendor.pszTitle)
        setWindowTitle(vendorText(m_vendor.pszTitle));
    if (m_vendor.pszModelLabel)
        m_pUi->labelModel->setText(vendorText(m_vendor.pszModelLabel));
    if (m_vendor.pszDigLabel)
        m_pUi->labelDIG->setText(vendorText(m_vendor.pszDigLabel));
    if (m_vendor.pszVoiceLabel)
        m_pUi->label_2->setText(vendorText(m_vendor.pszVoiceLabel));
}

void CDlgRigFlexRadio::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    emit dialog_loaded();
}

void CDlgRigFlexRadio::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        // retranslateUi() puts the form's own texts back over the vendor's, so those have to be
        // applied again after it.
        m_pUi->retranslateUi(this);
        applyVendorTexts();
    }
}

// Runs at each show event and so has to be repeatable: lists, port texts and the interface count
// are emptied before they are filled again. It only reads m_settings; nothing is written back
// until accept().
void CDlgRigFlexRadio::init_settings()
{
    Ui::CDlgRigFlexRadio &ui = *m_pUi;
    const SCatDriverSettings &s = m_settings;

    ui.checkBoxZeroBeat->hide();
    ui.checkBoxSaveFq->setChecked(s.bSaveFq);
    ui.checkBoxPttViaCat->setChecked(s.bPTTviaCat);
    ui.checkBoxCWviaSoundCard->setChecked(s.bCWout);
    ui.checkBoxCWviaCAT->setChecked(s.bCWviaCat);
    ui.checkBoxCWisLSB->setChecked(s.bSWisLSB);
    ui.checkBoxZeroBeat->setChecked(s.bZeroBeat);
    ui.checkBoxAFSK->setChecked(s.bAFSKinFSK);
    fill(ui.comboBoxDIG, kDigModes, s.iDIG);
    fill(ui.comboBoxDefCW, listDefCW(), s.idefCW);
    fill(ui.comboBoxDefDIG, listDefDIG(), s.idefDIG);
    fill(ui.comboBoxDefVoice, listDefVoice(), s.idefVoice);
    ui.lineEditCWPitch->setText(QString::number(s.iCWPitch));
    ui.lineEditFSKCenter->setText(QString::number(s.iFqFSK));
    ui.checkWinKey->setChecked(s.bUseWinKeyPort);
    ui.checkUsePotSpeed->setChecked(s.bUseWinKeyPotSpeed);

    ui.comboPortNr->clear();
    ui.comboPortPttNr->clear();
    ui.comboPortWinKey->clear();
    m_iInterfaces = 0;
    m_stPortText.clear();
    // The order matters. Detecting the HID interface sets m_bDualHidSeen, which listSerialPorts()
    // needs to recognise the dual-port interface, and puts the HID entry at the top of its lists.
    // Stored ports can be selected only once the items exist, and the boxes are measured last.
    detectHidInterface();
    listSerialPorts();
    doSelection();
    fitPortBoxes();

    m_pModelItems->removeRows(0, m_pModelItems->rowCount());
    const QStringList names = m_models.modelNames();
    for (const QString &stName : names)
        m_pModelItems->appendRow(new QStandardItem(stName));
    // A stored id without a name keeps the first name in sorted order.
    const QString stModel = m_models.modelName(s.imodelID);
    // When the first name is shown in place of an unknown id, accepting the dialog stores the id
    // of that first name.
    const int iModel = stModel.isEmpty() ? -1 : ui.comboBoxModel->findText(stModel, Qt::MatchExactly);
    ui.comboBoxModel->setCurrentIndex(iModel >= 0 ? iModel : 0);

    fill(ui.comboBaudRate, kBaudRates, s.iBaudRate);
    fill(ui.comboDataBits, kDataBits, s.iDataBits);
    fill(ui.comboParity, kParities, s.iParity);
    fill(ui.comboStopBits, kStopBits, s.iStopBits);
    fill(ui.comboRTS, kRtsRoles, s.iRTS);
    fill(ui.comboDTR, kDtrRoles, s.iDTR);
    {
        // Each shows its setting as stored: the coupling of the two lists
        // is the operator's choice, not the filling's.
        const QSignalBlocker blockRts(ui.comboPttRts);
        const QSignalBlocker blockDtr(ui.comboPttDtr);
        fill(ui.comboPttRts, kRtsRoles, s.iPttRTS);
        fill(ui.comboPttDtr, kDtrRoles, s.iPttDTR);
    }
    ui.checkPttViaCOM->setChecked(s.bUsePttPort);
    ui.checkDisabled->setChecked(s.bDisabled);
    ui.checkDisabled->hide();
    ui.checkBoxFlow->setChecked(s.bFlowControl);

    if (m_pTickTimer)
        m_pTickTimer->stop();
    // Two means that both the HID and the dual-port interface were found. They share one label and
    // picture, so a timer alternates them. It is stopped first because a new pass may find fewer,
    // and created once so that its timeout is not connected twice.
    if (m_iInterfaces == 2) {
        if (!m_pTickTimer) {
            m_pTickTimer = new QTimer(this);
            connect(m_pTickTimer, &QTimer::timeout, this, &CDlgRigFlexRadio::slotTickTimer);
        }
        m_pTickTimer->setInterval(kTickMs);
        m_pTickTimer->start();
    }
}

void CDlgRigFlexRadio::detectHidInterface()
{
    Ui::CDlgRigFlexRadio &ui = *m_pUi;
    QList<SCatHidDeviceInfo> devices;
    CCatHidBackend *pBackend = catHidBackend();
    // The library is held only for the enumeration; the code below works on the list it returned.
    // If it cannot be acquired, the list stays empty and neither interface is recognised.
    if (pBackend->acquire()) {
        devices = pBackend->enumerate();
        pBackend->release();
    }
    m_stHidName.clear();
    bool bFound = false;
    for (const SCatHidDeviceInfo &device : qAsConst(devices)) {
        // Vendor id, product id and the short manufacturer text must all match, and the first such
        // device is taken. The dual-port test below goes by the manufacturer text alone.
        if (device.uVendorId == kMakerHidVendorId && device.uProductId == kMakerHidProductId
            && device.stManufacturer == QLatin1String(kMakerShortManufacturer)) {
            m_stHidName = device.stProduct.isEmpty() ? tr("USB HID interface") : device.stProduct;
            bFound = true;
            break;
        }
    }
    // The dual-port interface is known by an HID device of the maker that
    // reports the long manufacturer text.
    m_bDualHidSeen = false;
    for (const SCatHidDeviceInfo &device : qAsConst(devices))
        m_bDualHidSeen = m_bDualHidSeen || device.stManufacturer == QLatin1String(kMakerLongManufacturer);

    // Clears what an earlier pass may have shown and lets the picture's row shrink. The lists then
    // get no HID entry.
    if (!bFound) {
        ui.pixmapPelm->clear();
        ui.labelPelm->clear();
        ui.pixmapPelm->setMinimumHeight(0);
        return;
    }
    // The item data is the number that iComPort holds for this interface, so selectPort() finds it
    // just like a COM number. The WinKey list gets no such entry.
    ui.comboPortNr->addItem(m_stHidName, HID_INTERFACE_PORT);
    ui.comboPortPttNr->addItem(m_stHidName, HID_INTERFACE_PORT);
    showInterface(true);
    ++m_iInterfaces;
}

// Appends to the three port lists without emptying them; both callers clear them first and add the
// HID entry, if there is one, ahead of the serial ports.
void CDlgRigFlexRadio::listSerialPorts()
{
    Ui::CDlgRigFlexRadio &ui = *m_pUi;
    QList<SCatPortInfo> dual;
    const QList<SCatPortInfo> ports = CatPortNames::portInfos();
    for (const SCatPortInfo &port : ports) {
        if (port.stName.startsWith(QLatin1String("NULL_")))
            continue;
        // Ports of the dual-port interface are noted here and still listed below like any other
        // port.
        if (port.bUsb && port.uVendorId == kMakerDualVendorId && port.uProductId == kMakerDualProductId
            && m_bDualHidSeen)
            dual.append(port);
        // The number as "COMn", and the device behind it.
        const int iPort = port.stName.mid(3).toInt();
        const QString stLabel = CatPortNames::portLabel(port);
        ui.comboPortNr->addItem(stLabel, iPort);
        ui.comboPortPttNr->addItem(stLabel, iPort);
        ui.comboPortWinKey->addItem(stLabel, iPort);
    }
    // The roles can be told apart only with exactly two such ports; with one, or with two
    // interfaces plugged in, nothing is announced.
    if (dual.size() != 2)
        return;
    // The port with the smaller serial number carries CAT; with equal
    // numbers the second one listed does.
    const int iCat = dual.at(0).stSerialNumber < dual.at(1).stSerialNumber ? 0 : 1;
    m_stPortText = tr(". CAT - %1; PTT - %2").arg(dual.at(iCat).stName, dual.at(1 - iCat).stName);
    m_stDualName = dual.at(iCat).stProduct.isEmpty() ? tr("Dual-port USB interface") : dual.at(iCat).stProduct;
    // Replaces the HID text and picture if detectHidInterface() has just set them; the timer
    // brings those back in turn.
    ui.labelPelm->setText(m_stDualName + m_stPortText);
    ui.pixmapPelm->setPixmap(QPixmap(QString::fromLatin1(kDualPicture)));
    ui.pixmapPelm->setMinimumHeight(kInterfacePictureHeight);
    ++m_iInterfaces;
}

void CDlgRigFlexRadio::showInterface(bool bHid)
{
    Ui::CDlgRigFlexRadio &ui = *m_pUi;
    if (bHid) {
        ui.labelPelm->setText(tr("USB HID interface detected"));
        ui.pixmapPelm->setPixmap(QPixmap(QString::fromLatin1(kHidPicture)));
    } else {
        ui.labelPelm->setText(tr("Dual-port USB interface detected") + m_stPortText);
        ui.pixmapPelm->setPixmap(QPixmap(QString::fromLatin1(kDualPicture)));
    }
    ui.pixmapPelm->setMinimumHeight(kInterfacePictureHeight);
}

// A number that is not in the list leaves the box as it is, which after a refill means on its
// first item.
void CDlgRigFlexRadio::selectPort(QComboBox *pCombo, int iPort)
{
    const int i = pCombo->findData(iPort);
    if (i >= 0)
        pCombo->setCurrentIndex(i);
}

void CDlgRigFlexRadio::doSelection()
{
    selectPort(m_pUi->comboPortNr, m_settings.iComPort);
    selectPort(m_pUi->comboPortPttNr, m_settings.iComPortPtt);
    selectPort(m_pUi->comboPortWinKey, m_settings.iWinKeyPort);
}

void CDlgRigFlexRadio::slotAddDevicePath()
{
    Ui::CDlgRigFlexRadio &ui = *m_pUi;
    const int iPort = CatPortNames::addDevicePath(m_pDevicePath->text());
    // Without a valid number the lists and the typed path stay as they are, so the operator can
    // correct the text.
    if (iPort <= 0)
        return;
    m_pDevicePath->clear();
    // The lists again, each keeping its choice; the CAT port takes the new one.
    const int iPtt = portNumber(ui.comboPortPttNr);
    // Both choices are read before the lists are cleared; an empty box would give 0.
    const int iWinKey = portNumber(ui.comboPortWinKey);
    ui.comboPortNr->clear();
    ui.comboPortPttNr->clear();
    ui.comboPortWinKey->clear();
    // A non-empty name stands for an interface found by the last detection, so the entry returns
    // without asking the HID library again.
    if (!m_stHidName.isEmpty()) {
        ui.comboPortNr->addItem(m_stHidName, HID_INTERFACE_PORT);
        ui.comboPortPttNr->addItem(m_stHidName, HID_INTERFACE_PORT);
    }
    listSerialPorts();
    selectPort(ui.comboPortNr, iPort);
    selectPort(ui.comboPortPttNr, iPtt);
    selectPort(ui.comboPortWinKey, iWinKey);
    fitPortBoxes();
}

void CDlgRigFlexRadio::fitPortBoxes()
{
    for (QComboBox *pBox : {m_pUi->comboPortNr, m_pUi->comboPortPttNr, m_pUi->comboPortWinKey}) {
        fitPortBox(pBox);
        connect(
            pBox, QOverload<int>::of(&QComboBox::currentIndexChanged), pBox,
            [pBox] { pBox->setToolTip(pBox->currentText()); }, Qt::UniqueConnection);
    }
}

void CDlgRigFlexRadio::slotModelChanged(int iIndex)
{
    Q_UNUSED(iIndex)
    // While the list is refilled no name is chosen: no picture then.
    const QString stPicture = m_models.modelPicture(m_pUi->comboBoxModel->currentText());
    m_pUi->labelIamge->setStyleSheet(stPicture.isEmpty() ? QString() : styleForPicture(stPicture));
}

void CDlgRigFlexRadio::slotTickTimer()
{
    // The state is flipped before the next tick, so HID and dual-port pictures take turns every
    // kTickMs.
    const bool bHid = m_iTick == 0;
    m_iTick = bHid ? 1 : 0;
    showInterface(bHid);
}

// Connected by its name in setupUi(), so the name must follow the widget's. Equal positions mean
// opposite roles: RTS on 0 is PTT and puts DTR on 0, which is CW. Positions from 2 up are left
// independent. The two slots do not loop, because setting a box to the position it already has
// emits no signal.
void CDlgRigFlexRadio::on_comboPttRts_currentIndexChanged(int index)
{
    if (m_vendor.bPttLinesCoupled && (index == 0 || index == 1))
        m_pUi->comboPttDtr->setCurrentIndex(index);
}

// The mirror of the slot above: DTR on 1 is PTT and puts RTS on 1, which is CW.
void CDlgRigFlexRadio::on_comboPttDtr_currentIndexChanged(int index)
{
    if (m_vendor.bPttLinesCoupled && (index == 0 || index == 1))
        m_pUi->comboPttRts->setCurrentIndex(index);
}

// Fills only the dialog's own m_settings; cancelling skips this, so they stay as they were set.
void CDlgRigFlexRadio::accept()
{
    const Ui::CDlgRigFlexRadio &ui = *m_pUi;
    SCatDriverSettings &s = m_settings;
    s.bSaveFq = ui.checkBoxSaveFq->isChecked();
    s.bPTTviaCat = ui.checkBoxPttViaCat->isChecked();
    s.bCWout = ui.checkBoxCWviaSoundCard->isChecked();
    s.bCWviaCat = ui.checkBoxCWviaCAT->isChecked();
    s.bSWisLSB = ui.checkBoxCWisLSB->isChecked();
    s.bZeroBeat = ui.checkBoxZeroBeat->isChecked();
    s.bAFSKinFSK = ui.checkBoxAFSK->isChecked();
    s.bDisabled = ui.checkDisabled->isChecked();
    s.bFlowControl = ui.checkBoxFlow->isChecked();
    s.iDIG = ui.comboBoxDIG->currentIndex();
    s.idefCW = ui.comboBoxDefCW->currentIndex();
    s.idefDIG = ui.comboBoxDefDIG->currentIndex();
    s.idefVoice = ui.comboBoxDefVoice->currentIndex();
    // Empty text or text that is not a whole number is stored as 0, here and for the FSK centre.
    s.iCWPitch = ui.lineEditCWPitch->text().toInt();
    s.iFqFSK = ui.lineEditFSKCenter->text().toInt();
    s.iBaudRate = ui.comboBaudRate->currentIndex();
    s.iDataBits = ui.comboDataBits->currentIndex();
    s.iParity = ui.comboParity->currentIndex();
    s.iStopBits = ui.comboStopBits->currentIndex();
    s.iRTS = ui.comboRTS->currentIndex();
    s.iDTR = ui.comboDTR->currentIndex();
    s.iPttRTS = ui.comboPttRts->currentIndex();
    s.iPttDTR = ui.comboPttDtr->currentIndex();
    s.iComPort = portNumber(ui.comboPortNr);
    s.imodelID = m_models.modelId(ui.comboBoxModel->currentText());
    s.bUsePttPort = ui.checkPttViaCOM->isChecked();
    s.iComPortPtt = portNumber(ui.comboPortPttNr);
    s.bUseWinKeyPort = ui.checkWinKey->isChecked();
    s.bUseWinKeyPotSpeed = ui.checkUsePotSpeed->isChecked();
    s.iWinKeyPort = portNumber(ui.comboPortWinKey);
    // Comes last because it ends exec(), after which the caller reads settings().
    QDialog::accept();
}

bool runCatSettingsDialog(CDlgRigFlexRadio &dlg, SCatDriverSettings &settings)
{
    // The settings must be in place before exec(), since showing the dialog fills the controls
    // from them. The caller's struct changes only on acceptance, and writing it to the file is
    // left to the caller.
    dlg.setSettings(settings);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    settings = dlg.settings();
    return true;
}

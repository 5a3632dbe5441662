/*
 * Builds the port settings form in code and moves values between its controls and the dialog's
 * members. Showing the dialog emits dialog_loaded, which runs initData to fill the controls from
 * the members; accept copies them back. Values must therefore be in the members before the dialog
 * is shown, and results are there once it is accepted. The port is kept as its number, the other
 * combo boxes as an index into the fixed lists returned by the static functions, so the order of
 * those lists is part of the stored meaning.
 */
#include "app/widgets/selectportdlg.h"

#include "catdrivers/framework/catportnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// Shared by all dialogs of this class; null means that the ports come from CatPortNames.
SelectPortDlg::PortLister g_pPortLister = nullptr; // GUI thread

QLabel *makeLabel(QWidget *pParent, const char *pszName, const QString &stText)
{
    auto *pLabel = new QLabel(stText, pParent);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    return pLabel;
}

QCheckBox *makeCheck(QWidget *pParent, const char *pszName, const QString &stText)
{
    auto *pBox = new QCheckBox(stText, pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    return pBox;
}

// Clearing first lets the dialog be shown again without doubling the entries. An index outside the
// list leaves the box with nothing selected.
void fill(QComboBox *pCombo, const QStringList &lstItems, int iIndex)
{
    pCombo->clear();
    pCombo->addItems(lstItems);
    pCombo->setCurrentIndex(iIndex);
}

} // namespace

// Takes effect at the next listPorts call; a list already on screen is not refreshed.
void SelectPortDlg::setPortLister(PortLister pLister)
{
    g_pPortLister = pLister;
}

const QStringList &SelectPortDlg::baudRates()
{
    // The position is what the dialog stores: index 3 means 9600. Inserting or reordering entries
    // would change the meaning of indexes already kept. The list is built on the first call and
    // lives until the program ends, so the returned reference stays valid.
    static const QStringList l {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                                QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
                                QStringLiteral("57600"), QStringLiteral("115200")};
    return l;
}

const QStringList &SelectPortDlg::dataBits()
{
    static const QStringList l {QStringLiteral("7"), QStringLiteral("8")};
    return l;
}

const QStringList &SelectPortDlg::parities()
{
    static const QStringList l {QStringLiteral("None"), QStringLiteral("Even"), QStringLiteral("Odd"),
                                QStringLiteral("Mark"), QStringLiteral("Space")};
    return l;
}

const QStringList &SelectPortDlg::stopBits()
{
    static const QStringList l {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    return l;
}

const QStringList &SelectPortDlg::rtsUses()
{
    // The first two entries stand in the opposite order to dtrUses: index 0 is PTT here and CW
    // there. An index from one list must not be used with the other.
    static const QStringList l {QStringLiteral("PTT"), QStringLiteral("CW"), QStringLiteral("Always ON"),
                                QStringLiteral("Always OFF"), QStringLiteral("CW + PTT")};
    return l;
}

const QStringList &SelectPortDlg::dtrUses()
{
    static const QStringList l {QStringLiteral("CW"), QStringLiteral("PTT"), QStringLiteral("Always ON"),
                                QStringLiteral("Always OFF"), QStringLiteral("CW + PTT")};
    return l;
}

SelectPortDlg::SelectPortDlg(const QString &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectPort"));
    setWindowTitle(tr("Select port"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(422, 330);
    auto *pOuter = new QHBoxLayout(this);
    pOuter->setObjectName(QStringLiteral("horizontalLayout"));
    auto *pGroup = new QGroupBox(tr("Port settings"), this);
    pGroup->setObjectName(QStringLiteral("groupBox_01"));
    pOuter->addWidget(pGroup);
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    pButtons->setOrientation(Qt::Vertical);
    pOuter->addWidget(pButtons);

    // Creating the grid on the group box makes that box its parent widget, which addCombo relies
    // on.
    auto *pGrid = new QGridLayout(pGroup);
    pGrid->setObjectName(QStringLiteral("portLayout"));
    // addCombo puts the box into column 1 alone; adding it to the grid again below moves it to a
    // cell that spans columns 1 and 2.
    m_pPortNr = addCombo(pGrid, 0, "labelPortNr", tr("Port"), "comboPortNr");
    // A port's label names its device ("COM12 — /dev/ttyUSB0 — …"): the box
    // takes the row's free column and the width of its longest label.
    pGrid->addWidget(m_pPortNr, 0, 1, 1, 2);
    m_pPortNr->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pBaudRate = addCombo(pGrid, 1, "labelBaudRate", tr("Baud rate"), "comboBaudRate");
    m_pDataBits = addCombo(pGrid, 2, "labelDataBits", tr("Data bits"), "comboDataBits");
    // Column 2 of this row is free because addCombo uses only columns 0 and 1; the check box for
    // disabling the device sits the same way in row 4.
    m_pFlow = makeCheck(pGroup, "checkBoxFlow", tr("Hardware flow control"));
    pGrid->addWidget(m_pFlow, 2, 2);
    m_pParity = addCombo(pGrid, 4, "labelParity", tr("Parity"), "comboParity");
    m_pDisabled = makeCheck(pGroup, "checkDisabled", tr("Disable device"));
    pGrid->addWidget(m_pDisabled, 4, 2);
    // A device the system does not list (a pseudo-terminal, a link of the
    // operator's own) gets the next free number here.
    pGrid->addWidget(makeLabel(pGroup, "labelDevicePath", tr("Device path")), 3, 0);
    m_pDevicePath = new QLineEdit(pGroup);
    m_pDevicePath->setObjectName(QStringLiteral("editDevicePath"));
    m_pDevicePath->setPlaceholderText(QStringLiteral("/dev/..."));
    pGrid->addWidget(m_pDevicePath, 3, 1);
    auto *pAdd = new QPushButton(tr("Add port"), pGroup);
    pAdd->setObjectName(QStringLiteral("btnAddDevice"));
    pGrid->addWidget(pAdd, 3, 2);
    connect(pAdd, &QPushButton::clicked, this, &SelectPortDlg::slotAddDevicePath);
    m_pStopBits = addCombo(pGrid, 5, "labelStopBits", tr("Stop bits"), "comboStopBits");
    m_pRTS = addCombo(pGrid, 6, "labelRTS", tr("RTS"), "comboRTS");
    m_pDTR = addCombo(pGrid, 7, "labelDTR", tr("DTR"), "comboDTR");
    // The stretching spacer in row 8 takes up spare height and keeps the map options in rows 9 to
    // 11 apart from the port settings.
    pGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 1);

    const QString stOffsetTip = tr("Show offset on the earth map");
    // The labels of the map options are kept as members, unlike the other labels, because initData
    // shows or hides them together with their controls.
    m_pLabelShowOffset = makeLabel(pGroup, "labelShowOffset", tr("Show offset"));
    m_pShowOffset = makeCheck(pGroup, "checkBoxShowOffset", QString());
    m_pLabelShowOffset->setToolTip(stOffsetTip);
    m_pShowOffset->setToolTip(stOffsetTip);
    pGrid->addWidget(m_pLabelShowOffset, 9, 0);
    pGrid->addWidget(m_pShowOffset, 9, 1);
    const QString stMoveToTip = tr("Show moveTo on the earth map");
    m_pLabelShowMoveTo = makeLabel(pGroup, "labelShowMoveTo", tr("Show moveTo"));
    m_pShowMoveTo = makeCheck(pGroup, "checkBoxShowMoveTo", QString());
    m_pLabelShowMoveTo->setToolTip(stMoveToTip);
    m_pShowMoveTo->setToolTip(stMoveToTip);
    pGrid->addWidget(m_pLabelShowMoveTo, 10, 0);
    pGrid->addWidget(m_pShowMoveTo, 10, 1);
    m_pLabelAzimut = makeLabel(pGroup, "labelAzimut", tr("Azimuth Offset"));
    m_pAzimut = new QSpinBox(pGroup);
    m_pAzimut->setObjectName(QStringLiteral("editAzimut"));
    // The spin box holds its value to this range: a step up from 355 would give 360 and stops at
    // 359.
    m_pAzimut->setRange(-359, 359);
    m_pAzimut->setSingleStep(5);
    m_pAzimut->setSuffix(QStringLiteral(" \u00b0"));
    pGrid->addWidget(m_pLabelAzimut, 11, 0);
    pGrid->addWidget(m_pAzimut, 11, 1);

    connect(pButtons, &QDialogButtonBox::accepted, this, &SelectPortDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &SelectPortDlg::reject);
    // Both ends are this dialog, so the slot runs directly inside the emit and the controls are
    // filled before showEvent returns.
    connect(this, &SelectPortDlg::dialog_loaded, this, &SelectPortDlg::initData);
}

SelectPortDlg::~SelectPortDlg() = default;

// Adds one row, with the label in column 0 and an empty combo box in column 1. The entries come
// later, from listPorts or fill. The object names let the widgets be looked up by name.
QComboBox *SelectPortDlg::addCombo(QGridLayout *pGrid, int iRow, const char *pszLabelName, const QString &stLabel,
                                   const char *pszComboName)
{
    QWidget *pParent = pGrid->parentWidget();
    pGrid->addWidget(makeLabel(pParent, pszLabelName, stLabel), iRow, 0);
    auto *pCombo = new QComboBox(pParent);
    pCombo->setObjectName(QString::fromLatin1(pszComboName));
    pGrid->addWidget(pCombo, iRow, 1);
    return pCombo;
}

// Each show event reloads the controls from the members, so a dialog used again starts from the
// stored values and not from what was left in the controls.
void SelectPortDlg::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    emit dialog_loaded();
}

// Rebuilds the port box and selects the port with the given number. The number travels as item
// data, since the position in the list says nothing about it: with ports 3 and 12 listed,
// selecting 12 means index 1.
void SelectPortDlg::listPorts(int iSelected)
{
    m_pPortNr->clear();
    const auto ports = g_pPortLister ? g_pPortLister() : CatPortNames::availablePorts();
    for (const auto &port : ports) {
        // Looks at the last part of the device path only, so a directory with such a name does not
        // hide a port.
        if (QFileInfo(port.second).fileName().startsWith(QLatin1String("NULL_")))
            continue;
        // The number, and the device behind it.
        m_pPortNr->addItem(CatPortNames::portLabel(CatPortNames::describePort(port.first, port.second)), port.first);
    }
    // If the number is not listed, the box keeps the first entry, which Qt selects when items are
    // added to an empty box.
    const int iStored = m_pPortNr->findData(iSelected);
    if (iStored >= 0)
        m_pPortNr->setCurrentIndex(iStored);
}

void SelectPortDlg::slotAddDevicePath()
{
    const int iPort = CatPortNames::addDevicePath(m_pDevicePath->text());
    // Without a valid number the text stays in the field, so the operator can correct it.
    if (iPort <= 0)
        return;
    m_pDevicePath->clear();
    // Only the port list is rebuilt, with the new port selected. Calling initData here would throw
    // away what the operator has changed in the other controls.
    listPorts(iPort);
}

void SelectPortDlg::initData()
{
    // Runs on every show, so ports that have come or gone since the last time are picked up.
    listPorts(m_iPortNr);

    fill(m_pBaudRate, baudRates(), m_iBaudRate);
    fill(m_pDataBits, dataBits(), m_iDataBits);
    fill(m_pParity, parities(), m_iParity);
    fill(m_pStopBits, stopBits(), m_iStopBits);
    fill(m_pRTS, rtsUses(), m_iRTS);
    fill(m_pDTR, dtrUses(), m_iDTR);

    m_pFlow->setChecked(m_bFlowControl);
    m_pDisabled->setChecked(m_bDisabled);
    m_pAzimut->setValue(m_iAzimutOffset);
    m_pShowMoveTo->setChecked(m_bShowMoveTo);
    m_pShowOffset->setChecked(m_bShowOffset);

    // The casts give the list one element type; without them the mix of labels, check boxes and
    // spin box would not compile.
    for (QWidget *pWidget : {static_cast<QWidget *>(m_pLabelAzimut), static_cast<QWidget *>(m_pAzimut),
                             static_cast<QWidget *>(m_pLabelShowMoveTo), static_cast<QWidget *>(m_pShowMoveTo),
                             static_cast<QWidget *>(m_pLabelShowOffset), static_cast<QWidget *>(m_pShowOffset)})
        pWidget->setVisible(m_bShowMapOptions);
}

// Copies the controls into the members; a cancelled dialog goes to reject and does not pass
// through here.
void SelectPortDlg::accept()
{
    // With no port in the list there is no item data, and the number becomes 0.
    m_iPortNr = m_pPortNr->currentData().toInt();
    m_iBaudRate = m_pBaudRate->currentIndex();
    m_iDataBits = m_pDataBits->currentIndex();
    m_iParity = m_pParity->currentIndex();
    m_iStopBits = m_pStopBits->currentIndex();
    m_iRTS = m_pRTS->currentIndex();
    m_iDTR = m_pDTR->currentIndex();
    m_bFlowControl = m_pFlow->isChecked();
    m_bDisabled = m_pDisabled->isChecked();
    // The map options are read back even while hidden; they then carry the values that initData
    // put into them.
    m_iAzimutOffset = m_pAzimut->value();
    m_bShowMoveTo = m_pShowMoveTo->isChecked();
    m_bShowOffset = m_pShowOffset->isChecked();
    // Comes last because it ends the dialog: whoever reacts to the accepted signal must already
    // find the new values in the members.
    QDialog::accept();
}

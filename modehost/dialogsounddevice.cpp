/*
 * Shows the registry's descriptors in an input and an output table and copies the edits back.
 * setUpTable() has to run before fillTable(), which needs the model and the delegates; after that
 * fillTable() carries descriptors to rows and applyTable() rows to descriptors. Rows are tied to
 * descriptors by position in the registry's vector, because skipped devices make row and position
 * differ. An STable bundles what one direction needs, so both tables share the same code.
 */
#include "modehost/dialogsounddevice.h"

#include "modehost/comboboxdelegate.h"
#include "modehost/modehostuiresources.h"
#include "modehost/sounddevices.h"
#include "modehost/sounddevicetables.h"
#include "modehost/spinboxdelegate.h"
#include "ui_dlgsounddevice.h"

#include <QEvent>
#include <QStandardItemModel>

using namespace sounddevicetables;

CDialogSoundDevice::CDialogSoundDevice(SoundDevices *pDevices, QWidget *parent, int currentInput, int currentOutput)
    : QDialog(parent), m_pUi(new Ui::DlgSoundDevice), m_pDevices(pDevices), m_iCurrentInput(currentInput),
      m_iCurrentOutput(currentOutput)
{
    initModeHostUiResources();
    m_pUi->setupUi(this);
    setObjectName(QStringLiteral("CDialogSoundDevice"));
    m_iconChecked = QIcon(QStringLiteral(":/res/checkbox24x24.png"));
    m_iconUnchecked = QIcon(QStringLiteral(":/res/checkbox_unchecked24x24.png"));
    // retranslate() sets the text of item 0, so the item has to exist by then; setItemText() does
    // nothing for a missing index.
    m_pUi->comboBoxType->addItem(QString());
    retranslate();
    m_pUi->labelDevice->hide();
    m_pUi->comboBoxType->hide();

    connect(m_pUi->btnAccept, &QPushButton::clicked, this, &CDialogSoundDevice::slotBtnAccept);
    connect(m_pUi->btnCancel, &QPushButton::clicked, this, &CDialogSoundDevice::slotBtnCancel);
    connect(m_pUi->btnShowAll, &QPushButton::clicked, this, &CDialogSoundDevice::slotBtnShowHide);
    m_pUi->btnShowAll->setIcon(m_iconChecked);

    // The values follow the field order of STable. The last one points at the member behind
    // selectedInput(), so fillTable() and applyTable() update the dialog's result through it.
    m_tableIn = {true, m_pUi->tableViewIn, nullptr, nullptr, nullptr, nullptr, m_iCurrentInput, &m_iSelectedInput};
    m_tableOut = {false, m_pUi->tableViewOut, nullptr, nullptr, nullptr, nullptr, m_iCurrentOutput, &m_iSelectedOutput};
    setUpTable(m_tableIn);
    setUpTable(m_tableOut);
    fillTable(m_tableIn);
    fillTable(m_tableOut);
    // Connected after the first fill, so that the tick set there does not reach the slots. The
    // refills in slotBtnShowHide() run with the connections live.
    connect(m_tableIn.pModel, &QStandardItemModel::itemChanged, this, &CDialogSoundDevice::slotViewInChanged);
    connect(m_tableOut.pModel, &QStandardItemModel::itemChanged, this, &CDialogSoundDevice::slotViewOutChanged);
}

// Defined here because unique_ptr needs the complete Ui::DlgSoundDevice to delete it, and the
// header only declares that type.
CDialogSoundDevice::~CDialogSoundDevice() = default;

void CDialogSoundDevice::retranslate()
{
    m_pUi->retranslateUi(this);
    // The suffix is added to the title as retranslateUi() leaves it, so this has to follow that
    // call.
    setWindowTitle(windowTitle() + tr(" for spectrum #1"));
    m_pUi->comboBoxType->setItemText(0, QCoreApplication::translate("DlgSoundDevice", "Computer soundcard"));
    for (STable *pTable : {&m_tableIn, &m_tableOut}) {
        if (pTable->pModel)
            setHeaders(pTable->pModel);
    }
}

void CDialogSoundDevice::setUpTable(STable &table)
{
    table.pModel = newModel(table.pView, 5);
    table.pRates = new ComboBoxDelegate(table.pView);
    table.pAdjustment = new SpinBoxDelegate(table.pView);
    table.pChannels = new ComboBoxDelegate(table.pView);
    table.pView->setItemDelegateForColumn(kSampleRate, table.pRates);
    table.pView->setItemDelegateForColumn(kAdjustment, table.pAdjustment);
    table.pView->setItemDelegateForColumn(kChannels, table.pChannels);
    // Hidden but still in use: applyTable() reads the adjustment back from this column.
    table.pView->setColumnHidden(kAdjustment, true);
}

void CDialogSoundDevice::fillTable(STable &table)
{
    table.pModel->removeRows(0, table.pModel->rowCount());
    if (!m_pDevices)
        return;
    // The row to tick: the device chosen so far in this run, at first the
    // current one.
    const int iTick = *table.pSelected >= 0 ? *table.pSelected : table.iCurrent;
    int iTickRow = -1;
    const std::vector<SoundDeviceInfo> &devices = m_pDevices->descriptors();
    for (int p = 0; p < int(devices.size()); ++p) {
        const SoundDeviceInfo &d = devices[size_t(p)];
        if (d.input != table.bInput || d.deviceId == kKiwiSdrDeviceId)
            continue;
        // With current device 3 and device 5 chosen by an earlier apply, both stay listed even
        // when hidden, and 5 gets the tick.
        if (!(p == table.iCurrent || p == iTick || d.visible || m_bShowAll))
            continue;
        // The number the new row will have, taken before appendRow(): the channel delegate finds
        // its choices under it.
        const int iRow = table.pModel->rowCount();
        QList<QStandardItem *> items = rowItems(d, p, iRow, *table.pRates);
        items << new QStandardItem(QString::number(d.channel));
        QStringList channels;
        for (int c = 1; c <= d.channelCount(); ++c)
            channels << QString::number(c);
        table.pChannels->setItems(iRow, channels);
        auto *pVisible = new QStandardItem(tr("Visible"));
        pVisible->setCheckable(true);
        pVisible->setEditable(false);
        pVisible->setCheckState(d.visible ? Qt::Checked : Qt::Unchecked);
        items << pVisible;
        table.pModel->appendRow(items);
        // The choice is recorded only once its row is listed, so a current position of -1 or of
        // the other direction leaves it untouched.
        if (p == iTick) {
            iTickRow = iRow;
            *table.pSelected = p;
        }
    }
    if (iTickRow >= 0)
        checkOnly(*table.pModel, table.pModel->item(iTickRow, kName), table.pView);
    sizeTable(table.pView, this);
}

void CDialogSoundDevice::applyTable(const STable &table)
{
    std::vector<SoundDeviceInfo> &devices = m_pDevices->descriptors();
    const QStandardItemModel &model = *table.pModel;
    for (int r = 0; r < model.rowCount(); ++r) {
        const int p = positionOf(model, r);
        if (p < 0 || p >= int(devices.size()))
            continue;
        SoundDeviceInfo &d = devices[size_t(p)];
        // On the first apply of a run a mark left from before is dropped; on the second, the mark
        // of the first is kept even if setParams() sets none.
        const bool bEarlier = d.changed && m_setApplied.count(p) > 0;
        d.changed = false;
        if (isChecked(model, r, kName))
            *table.pSelected = p;
        d.setParams(model.item(r, kAdjustment)->data(Qt::EditRole).toDouble(),
                    model.item(r, kSampleRate)->data(Qt::EditRole).toDouble(),
                    int(model.item(r, kChannels)->data(Qt::EditRole).toDouble()));
        d.changed = d.changed || bEarlier;
        d.visible = isChecked(model, r, kVisible);
        m_setApplied.insert(p);
    }
}

bool CDialogSoundDevice::applyTables()
{
    if (!m_pDevices)
        return false;
    applyTable(m_tableIn);
    applyTable(m_tableOut);
    return true;
}

void CDialogSoundDevice::accept()
{
    applyTables();
}

void CDialogSoundDevice::slotViewInChanged(QStandardItem *item)
{
    checkOnly(*m_tableIn.pModel, item, m_tableIn.pView);
}

void CDialogSoundDevice::slotViewOutChanged(QStandardItem *item)
{
    checkOnly(*m_tableOut.pModel, item, m_tableOut.pView);
}

void CDialogSoundDevice::slotBtnAccept(bool)
{
    // The base class is named because this class's own accept() applies the tables but does not
    // close the dialog.
    if (applyTables())
        QDialog::accept();
    else
        QDialog::reject();
}

void CDialogSoundDevice::slotBtnCancel(bool)
{
    reject();
}

void CDialogSoundDevice::slotBtnShowHide(bool)
{
    m_bShowAll = !m_bShowAll;
    m_pUi->btnShowAll->setIcon(m_bShowAll ? m_iconUnchecked : m_iconChecked);
    // Has to precede the refill: fillTable() removes the rows and reads the descriptors again, so
    // edits still only in the cells would be lost.
    applyTables();
    fillTable(m_tableIn);
    fillTable(m_tableOut);
}

void CDialogSoundDevice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

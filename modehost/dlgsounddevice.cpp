/*
 * Builds the sound device page from the same form as the spectrum window's dialog, but for rates
 * only. The constructor fills both tables once from the registry; edits then stay in the item
 * models until accept() copies them to the descriptors. Rows are matched to descriptors by
 * position in the registry's vector. The page's geometry is read at the end of construction and
 * written back on destruction.
 */
#include "modehost/dlgsounddevice.h"

#include "config/settings.h"
#include "modehost/comboboxdelegate.h"
#include "modehost/sounddevices.h"
#include "modehost/sounddevicetables.h"
#include "modehost/spinboxdelegate.h"
#include "ui_dlgsounddevice.h"

#include <QEvent>
#include <QStandardItemModel>

using namespace sounddevicetables;

namespace {
const QString kGroup = QStringLiteral("Sound devices dialog");
const QString kKey = QStringLiteral("geometry");
// The page's geometry before the user moved it.
const char kDefaultGeometry[] =
    "01d9d0cb0001000000000135000000ab00000497000001eb00000139000000c200000493000001e700000000"
    "0000";
} // namespace

CDlgSoundDevice::CDlgSoundDevice(SoundDevices *pDevices, QWidget *parent)
    : QWidget(parent), m_pUi(new Ui::DlgSoundDevice), m_pDevices(pDevices)
{
    m_pUi->setupUi(this);
    // A placeholder for retranslate(), which can only set the text of an item that exists.
    m_pUi->comboBoxType->addItem(QString());
    retranslate();
    // The form's own buttons are hidden as well, since confirming comes from outside through
    // accept().
    for (QWidget *pHidden : {static_cast<QWidget *>(m_pUi->labelDevice), static_cast<QWidget *>(m_pUi->comboBoxType),
                             static_cast<QWidget *>(m_pUi->btnAccept), static_cast<QWidget *>(m_pUi->btnCancel),
                             static_cast<QWidget *>(m_pUi->btnShowAll)})
        pHidden->hide();
    m_tableIn.pView = m_pUi->tableViewIn;
    m_tableOut.pView = m_pUi->tableViewOut;
    fillTable(m_tableIn, true);
    fillTable(m_tableOut, false);

    Settings settings;
    settings.beginGroup(kGroup);
    // The hex default is used only while the key is absent; once the destructor has run, the saved
    // value takes its place.
    restoreGeometry(settings.value(kKey, QByteArray::fromHex(kDefaultGeometry)).toByteArray());
    settings.endGroup();
}

CDlgSoundDevice::~CDlgSoundDevice()
{
    Settings settings;
    settings.beginGroup(kGroup);
    settings.setValue(kKey, saveGeometry());
    settings.endGroup();
}

void CDlgSoundDevice::retranslate()
{
    m_pUi->retranslateUi(this);
    m_pUi->comboBoxType->setItemText(0, QCoreApplication::translate("DlgSoundDevice", "Computer soundcard"));
    for (STable *pTable : {&m_tableIn, &m_tableOut}) {
        if (pTable->pModel)
            setHeaders(pTable->pModel);
    }
}

// Meant to run once per table: it creates a new model and delegates and connects the model's
// signal. The model has 4 columns, one fewer than in the dialog, as there is no visibility column.
void CDlgSoundDevice::fillTable(STable &table, bool bInput)
{
    table.pModel = newModel(table.pView, 4);
    table.pRates = new ComboBoxDelegate(table.pView);
    table.pAdjustment = new SpinBoxDelegate(table.pView);
    table.pView->setItemDelegateForColumn(kSampleRate, table.pRates);
    table.pView->setItemDelegateForColumn(kAdjustment, table.pAdjustment);
    table.pView->setColumnHidden(kAdjustment, true);
    // Both hidden columns are still filled. The adjustment is read back by applyTable(), while the
    // channel column is display data that applyTable() does not read.
    table.pView->setColumnHidden(kChannels, true);
    if (m_pDevices) {
        const std::vector<SoundDeviceInfo> &devices = m_pDevices->descriptors();
        for (int p = 0; p < int(devices.size()); ++p) {
            const SoundDeviceInfo &d = devices[size_t(p)];
            // Visibility is not tested here, so hidden devices are listed too.
            if (d.input != bInput || d.deviceId == kKiwiSdrDeviceId)
                continue;
            QList<QStandardItem *> items = rowItems(d, p, table.pModel->rowCount(), *table.pRates);
            auto *pChannels = new QStandardItem(QString::number(d.channelCount()));
            pChannels->setEditable(false);
            items << pChannels;
            table.pModel->appendRow(items);
        }
    }
    sizeTable(table.pView, this);
    // Connected after the rows are in, so building the table does not trigger the slot.
    if (bInput)
        connect(table.pModel, &QStandardItemModel::itemChanged, this, &CDlgSoundDevice::slotViewInChanged);
    else
        connect(table.pModel, &QStandardItemModel::itemChanged, this, &CDlgSoundDevice::slotViewOutChanged);
}

void CDlgSoundDevice::applyTable(const STable &table)
{
    std::vector<SoundDeviceInfo> &devices = m_pDevices->descriptors();
    const QStandardItemModel &model = *table.pModel;
    for (int r = 0; r < model.rowCount(); ++r) {
        const int p = positionOf(model, r);
        // The position dates from when the page was built; the check skips rows whose position
        // lies beyond the vector's present end.
        if (p < 0 || p >= int(devices.size()))
            continue;
        SoundDeviceInfo &d = devices[size_t(p)];
        // Cleared before setParams(), so a mark from an earlier change does not carry over into
        // this apply.
        d.changed = false;
        // The channel and visibility are the spectrum windows' choice; the
        // page only sets rates.
        d.setParams(model.item(r, kAdjustment)->data(Qt::EditRole).toDouble(),
                    model.item(r, kSampleRate)->data(Qt::EditRole).toDouble(), d.channel);
    }
}

void CDlgSoundDevice::accept()
{
    // applyTable() dereferences the registry without a check of its own, so this test has to come
    // first.
    if (!m_pDevices)
        return;
    applyTable(m_tableIn);
    applyTable(m_tableOut);
}

void CDlgSoundDevice::slotViewInChanged(QStandardItem *item)
{
    checkOnly(*m_tableIn.pModel, item, m_tableIn.pView);
}

void CDlgSoundDevice::slotViewOutChanged(QStandardItem *item)
{
    checkOnly(*m_tableOut.pModel, item, m_tableOut.pView);
}

void CDlgSoundDevice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

/*
 * Lists the plug-in files under the user's plug-in folder in a table and carries edits back to the
 * registry. fillOnce runs a scan that recurses into subfolders, and each file the global settings
 * accept becomes one table row plus one entry in m_records. The row keeps the entry's position,
 * which is how saveRow finds the record to update. The button of a row goes through the signal
 * mapper to slotLoadAndRunPlugin, which saves that row before it may start the plug-in.
 */
#include "config/dlgpluginsettings.h"

#include "app/hub/mainservices.h"
#include "app/widgets/progressdlg.h"
#include "contest/globalsettings.h"
#include "platform/folders.h"

#include "ui_dlgpluginsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalMapper>
#include <QStandardItemModel>

CDlgPluginSettings::CDlgPluginSettings(QWidget *parent)
    : QWidget(parent), m_pUi(std::make_unique<Ui::DlgPluginSettings>())
{
    m_pUi->setupUi(this);
}

CDlgPluginSettings::~CDlgPluginSettings() = default;

void CDlgPluginSettings::fillOnce()
{
    // The flag is set before the scan because fillTable runs the event loop; a second call
    // arriving in that time returns here and does not build a second model.
    if (m_bFilled)
        return;
    m_bFilled = true;
    fillTable();
}

void CDlgPluginSettings::fillTable()
{
    const QDir folder(userPluginDir());
    const QFileInfoList entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::NoSort);

    m_pModel = new QStandardItemModel(0, ColumnCount, m_pUi->tableViewPlugins);
    m_pModel->setHorizontalHeaderLabels(
        {tr("Pluging name"), tr("Auto load"), tr("Name for macros"), tr("Parameters"), tr("Load")});
    m_pUi->tableViewPlugins->setModel(m_pModel);
    m_pUi->tableViewPlugins->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pUi->tableViewPlugins->setEditTriggers(QAbstractItemView::AllEditTriggers);

    // Stays null when there are no main services or their object is not a widget; the progress
    // dialog then has no parent.
    QWidget *pMain = nullptr;
    if (CMainServices *pServices = CMainServices::instance())
        pMain = qobject_cast<QWidget *>(pServices->mainWindowObject());
    CProgressDlg progress(pMain);
    progress.setValue(0);
    progress.setProgressData(0, entries.size(), 1);
    progress.updateActionInfo(tr("Looking for plugin modules"));
    progress.updateStatusInfo(tr("please wait ...."));
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    QCoreApplication::processEvents();

    // The mapper must exist before the scan, since addRow registers each button with it.
    m_pButtonMapper = new QSignalMapper(this);
    int iCount = 0;
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        ++iCount;
        progress.updateStatusInfo(
            tr("File %1, %2 file from %3 modules").arg(entry.fileName()).arg(iCount).arg(entries.size()));
        // Progress moves once per top-level entry; a subfolder counts as one step however many
        // files the recursion finds in it.
        scanEntry(folder.absolutePath() + QLatin1Char('/') + entry.fileName());
        progress.setValue(iCount);
    }
    connect(m_pButtonMapper, &QSignalMapper::mappedInt, this, &CDlgPluginSettings::slotLoadAndRunPlugin);
    progress.close();
}

// Depth-first walk: a file is offered to the registry and gets a row only when accepted, a folder
// is listed and each entry scanned in turn. Without global settings no file is accepted and the
// table stays empty.
void CDlgPluginSettings::scanEntry(const QString &stPath)
{
    const QFileInfo info(stPath);
    if (info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String(".."))
        return;
    if (info.isFile()) {
        SPluginRecord record;
        record.stPathFileName = stPath;
        if (globalSettings && globalSettings->checkPluginFile(record))
            addRow(record);
    } else if (info.isDir()) {
        const QDir folder(stPath);
        for (const QFileInfo &entry :
             folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort))
            scanEntry(folder.absoluteFilePath(entry.fileName()));
    }
}

void CDlgPluginSettings::addRow(const SPluginRecord &record)
{
    const int iRow = m_pModel->rowCount();
    auto *pName = new QStandardItem(record.stPluginName);
    pName->setEditable(false);
    // Taken before the record is appended at the end of this method, so the size is the index it
    // will get: with two records stored, the third row holds 2.
    pName->setData(m_records.size(), kRecordRole);
    auto *pAuto = new QStandardItem(tr("Start"));
    pAuto->setEditable(false);
    pAuto->setCheckable(true);
    pAuto->setCheckState(record.bAutoRun ? Qt::Checked : Qt::Unchecked);
    auto *pAlias = new QStandardItem;
    pAlias->setData(record.stAliasName, Qt::EditRole);
    auto *pParams = new QStandardItem;
    pParams->setData(record.stParams, Qt::EditRole);
    auto *pLoad = new QStandardItem;
    pLoad->setEditable(false);
    // The type role has the same number as the record role; they do not clash because they sit on
    // items of different columns.
    pLoad->setData(record.stPluginType, kTypeRole);
    pLoad->setData(record.stPathFileName, kPathRole);
    pLoad->setData(record.stPluginName, kNameRole);
    m_pModel->appendRow({pName, pAuto, pAlias, pParams, pLoad});

    auto *pButton = new QPushButton(tr("Load && Show"));
    pButton->setObjectName(QStringLiteral("buttonLoadAndShow"));
    // A widget can only be set on an index that exists, so the row is appended to the model first.
    m_pUi->tableViewPlugins->setIndexWidget(m_pModel->index(iRow, LoadColumn), pButton);
    m_pButtonMapper->setMapping(pButton, iRow);
    connect(pButton, &QPushButton::clicked, m_pButtonMapper, qOverload<>(&QSignalMapper::map));
    m_records.append(record);
}

void CDlgPluginSettings::saveSettings()
{
    if (!m_pModel || m_pModel->rowCount() == 0)
        return;
    for (int i = 0; i < m_pModel->rowCount(); ++i)
        saveRow(i);
}

// Copies the three editable cells into the record and passes it to the registry. The other fields,
// such as path and type, keep what the scan found.
void CDlgPluginSettings::saveRow(int iRow)
{
    const int iRecord = m_pModel->item(iRow, NameColumn)->data(kRecordRole).toInt();
    if (iRecord < 0 || iRecord >= m_records.size())
        return;
    SPluginRecord &record = m_records[iRecord];
    record.bAutoRun = m_pModel->item(iRow, AutoLoadColumn)->checkState() == Qt::Checked;
    record.stParams = m_pModel->item(iRow, ParamsColumn)->data(Qt::EditRole).toString();
    record.stAliasName = m_pModel->item(iRow, AliasColumn)->data(Qt::EditRole).toString();
    if (globalSettings)
        globalSettings->updatePlugin(record);
}

void CDlgPluginSettings::slotLoadAndRunPlugin(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->rowCount())
        return;
    // Saved first, so that the record read below carries the parameters and alias just typed in
    // the table. For any type other than QML, saving is all the button does.
    saveRow(row);
    const int iRecord = m_pModel->item(row, NameColumn)->data(kRecordRole).toInt();
    const SPluginRecord record = m_records.value(iRecord);
    if (record.stPluginType == QLatin1String("QML") && globalSettings)
        globalSettings->startPlugin(record);
}

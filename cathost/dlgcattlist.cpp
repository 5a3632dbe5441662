/*
 * Shows the CATs of the list file and lets the user pick, create, edit or delete one. Each row
 * carries its whole JSON entry, so the details, the edit dialog and the driver setup read from the
 * row and not from the file. After a change is saved the list is rebuilt from the file, which
 * deletes the old row items; the methods therefore remember row numbers, not item pointers. New,
 * edit and delete write to the file at once, while the chosen name and the window geometry are
 * stored only on accept.
 */
#include "cathost/dlgcattlist.h"

#include "cathost/catdrivercatalogue.h"
#include "cathost/catlistfile.h"
#include "cathost/dlgcatsettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The settings group shared by restoreDialogGeometry(), which reads it, and accept(), which writes
// it.
const QString kSection = QStringLiteral("dlgCatList");

// Returns a copy of the entry fillList() attached to the row, so it stays valid after the list is
// rebuilt. No item gives an empty object, whose fields read as empty strings.
QJsonObject entryOf(const QListWidgetItem *pItem)
{
    return pItem ? pItem->data(Qt::UserRole).toJsonObject() : QJsonObject();
}

} // namespace

CDlgCattList::CDlgCattList(const QString &stCurrentCat, QWidget *pParent)
    : QDialog(pParent), m_stCurrentCat(stCurrentCat)
{
    setObjectName(QStringLiteral("CDlgCattList"));
    setWindowTitle(tr("Kova CAT list"));
    resize(713, 443);
    setWindowOpacity(0.95);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *pGrid = new QGridLayout(this);
    pGrid->setSpacing(6);
    pGrid->setContentsMargins(11, 11, 11, 11);

    auto *pTop = new QHBoxLayout;
    pTop->setSpacing(6);
    m_pListCats = new QListWidget(this);
    m_pListCats->setObjectName(QStringLiteral("listCats"));
    pTop->addWidget(m_pListCats);
    auto *pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::VLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pTop->addWidget(pLine);
    auto *pInfo = new QVBoxLayout;
    pInfo->setSpacing(6);
    pInfo->setContentsMargins(0, 0, 0, 0);
    m_pLblInfo = new QLabel(this);
    m_pLblInfo->setObjectName(QStringLiteral("lblInfo"));
    m_pLblInfo->setMinimumWidth(280);
    m_pLblInfo->setAlignment(Qt::AlignCenter);
    m_pLblInfo->setWordWrap(true);
    m_pLblInfo->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);\ncolor: rgb(0, 0, 0);\n"
                                             "border-color: ;\nborder: 3px solid rgb(121, 121, 182); \n"
                                             "border-radius: 5px; \n"));
    pInfo->addWidget(m_pLblInfo);
    pTop->addLayout(pInfo);
    pGrid->addLayout(pTop, 0, 0);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(6);
    pButtons->setContentsMargins(0, 24, 0, 0);
    auto toolButton = [&](const char *pszName, const QString &stText, const QString &stTip) {
        auto *pButton = new QToolButton(this);
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setText(stText);
        pButton->setToolTip(stTip);
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setIconSize(QSize(32, 32));
        pButtons->addWidget(pButton);
        return pButton;
    };
    m_pBtnNewCat = toolButton("btnNewCat", tr("New"), tr("Create new CAT settings"));
    m_pBtnEditCat = toolButton("btnEditCat", tr("Edit"), tr("Edit Cat settings"));
    m_pBtnDeleteCat = toolButton("btnDeleteCat", tr("Delete"), tr("Delete Cat settings"));
    m_pBtnCatSettings = toolButton("btnCatSettings", tr("Settings"), tr("Settings of the CAT"));
    pButtons->addStretch();
    m_pOkButton = new QPushButton(tr("Accept "), this);
    m_pOkButton->setObjectName(QStringLiteral("okButton"));
    m_pOkButton->setToolTip(tr("Download selected modules"));
    // Stays off until a row is selected; onItemClicked() switches it.
    m_pOkButton->setEnabled(false);
    m_pBtnClose = new QPushButton(tr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("btnClose"));
    m_pBtnClose->setToolTip(tr("Close"));
    m_pBtnClose->setWhatsThis(tr("Close"));
    pButtons->addWidget(m_pOkButton);
    pButtons->addWidget(m_pBtnClose);
    pGrid->addLayout(pButtons, 1, 0);

    connect(m_pBtnNewCat, &QToolButton::clicked, this, &CDlgCattList::slotOnNewCat);
    connect(m_pBtnEditCat, &QToolButton::clicked, this, &CDlgCattList::slotOnEditCat);
    connect(m_pBtnDeleteCat, &QToolButton::clicked, this, &CDlgCattList::slotOnDeleteCat);
    connect(m_pBtnCatSettings, &QToolButton::clicked, this, &CDlgCattList::slotOnSettingsCat);
    connect(m_pOkButton, &QPushButton::clicked, this, &CDlgCattList::accept);
    connect(m_pBtnClose, &QPushButton::clicked, this, &CDlgCattList::reject);
    connect(m_pListCats, &QListWidget::itemClicked, this, &CDlgCattList::onItemClicked);
    connect(m_pListCats, &QListWidget::itemDoubleClicked, this, &CDlgCattList::onDoubleClicked);

    // The geometry overrides the default size set above. The list is filled last because
    // fillList() also writes to the info label and the Accept button, which must exist by then.
    restoreDialogGeometry();
    fillList();
}

bool CDlgCattList::getCatField(const QString &stName, QString &stOut, int iField)
{
    return CatListFile::getCatField(stName, stOut, iField);
}

// Rebuilds the rows from the file and selects the one named m_stCurrentCat. clear() deletes the
// items, so an item pointer taken before this call must not be used after it. An unreadable file
// leaves the list empty.
void CDlgCattList::fillList()
{
    m_pListCats->clear();
    QJsonArray arr;
    if (CatListFile::read(arr) == ECatListStatus::Unreadable)
        return;
    QListWidgetItem *pCurrent = nullptr;
    for (const QJsonValue &v : qAsConst(arr)) {
        // Elements that are not objects get no row, so a row number is not always the index in the
        // file's array; deleting therefore goes by name.
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        auto *pItem = new QListWidgetItem(o.value(QStringLiteral("Name")).toString(), m_pListCats);
        pItem->setData(Qt::UserRole, o);
        // No break here: among several CATs of the same name the last one is selected.
        if (pItem->text() == m_stCurrentCat)
            pCurrent = pItem;
    }
    m_pListCats->setCurrentItem(pCurrent);
    // itemClicked comes from the mouse only, so a selection made by code has to call the handler
    // itself. With null it clears the text and disables Accept.
    onItemClicked(pCurrent);
}

// The geometry is kept as hex text, as accept() writes it. A missing group or an empty value
// leaves the constructor's size. endGroup() is called only after a beginGroup() that succeeded.
void CDlgCattList::restoreDialogGeometry()
{
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (!pDb->beginGroup(kSection))
        return;
    const QString stGeometry = pDb->value(QStringLiteral("geometry"));
    pDb->endGroup();
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
}

void CDlgCattList::onItemClicked(QListWidgetItem *pItem)
{
    m_pOkButton->setEnabled(pItem != nullptr);
    m_pLblInfo->setText(pItem ? entryOf(pItem).value(QStringLiteral("Description")).toString() : QString());
}

// Nothing is reloaded when the entry dialog is cancelled. After a save the last row is taken for
// the new CAT and becomes the current one.
void CDlgCattList::slotOnNewCat()
{
    CDlgCatSettings dlg(QJsonObject(), this, true);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    fillList();
    m_pListCats->setCurrentRow(m_pListCats->count() - 1);
    onItemClicked(m_pListCats->currentItem());
    m_pOkButton->setEnabled(true);
}

// Returns true only if the entry was saved. The row number is read first because fillList()
// deletes pItem, and the row is restored by number because the edit may have changed the name.
bool CDlgCattList::editEntry(QListWidgetItem *pItem)
{
    const int iRow = m_pListCats->row(pItem);
    CDlgCatSettings dlg(entryOf(pItem), this, false);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return false;
    fillList();
    m_pListCats->setCurrentRow(iRow);
    onItemClicked(m_pListCats->currentItem());
    return true;
}

void CDlgCattList::slotOnEditCat()
{
    QListWidgetItem *pItem = m_pListCats->currentItem();
    if (pItem && editEntry(pItem))
        m_pOkButton->setEnabled(true);
}

void CDlgCattList::onDoubleClicked(QListWidgetItem *pItem)
{
    if (pItem)
        editEntry(pItem);
}

// The name is copied out before the file is changed and the list rebuilt. If the update fails, the
// rows stay as they are.
void CDlgCattList::slotOnDeleteCat()
{
    QListWidgetItem *pItem = m_pListCats->currentItem();
    if (!pItem)
        return;
    const int iRow = m_pListCats->currentRow();
    const QString stName = entryOf(pItem).value(QStringLiteral("Name")).toString();
    const ECatListStatus eStatus = CatListFile::update([&](QJsonArray &arr) { CatListFile::removeEntry(arr, stName); });
    if (eStatus == ECatListStatus::NotArray)
        UserPrompt::instance()->warning(tr("CAT list"), CatListFile::notArrayText());
    if (eStatus != ECatListStatus::Ok)
        return;
    fillList();
    if (m_pListCats->count() > 0) {
        // Selects the row above the deleted one: deleting row 2 selects row 1, and deleting row 0
        // stays at row 0.
        m_pListCats->setCurrentRow(qMax(iRow - 1, 0));
        m_pOkButton->setEnabled(true);
    }
}

// Passes the row's DllName and Name to the driver's own setup; the CAT list itself is not changed
// or reloaded here.
void CDlgCattList::slotOnSettingsCat()
{
    const QListWidgetItem *pItem = m_pListCats->currentItem();
    if (!pItem)
        return;
    const QJsonObject entry = entryOf(pItem);
    CatDriverCatalogue::runDriverSetup(entry.value(QStringLiteral("DllName")).toString(),
                                       entry.value(QStringLiteral("Name")).toString(), this);
}

// Takes the current row's name as the result of currentCat(); without a current row the name given
// to the constructor stays. If the settings group cannot be opened, nothing is stored but the
// dialog still closes as accepted.
void CDlgCattList::accept()
{
    if (const QListWidgetItem *pItem = m_pListCats->currentItem())
        m_stCurrentCat = pItem->text();
    CDBQuorvel *pDb = CDBQuorvel::instance();
    if (pDb->beginGroup(kSection)) {
        pDb->setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
        pDb->setValue(QStringLiteral("currentCat"), m_stCurrentCat);
        pDb->endGroup();
    }
    QDialog::accept();
}

// Leaves currentCat() and the stored geometry as they were. Entries already created, edited or
// deleted remain changed in the file.
void CDlgCattList::reject()
{
    QDialog::reject();
}

void CDlgCattList::showEvent(QShowEvent *) {}

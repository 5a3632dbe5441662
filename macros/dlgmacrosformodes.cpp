/*
 * Shows a macro set as a table of key, label and text and lets the user edit it. The editor works
 * on m_macroSet, its own copy; double click, cut, clear, paste and import change that copy and
 * then refill the table. Rows turn into slots through rowOffset(). Without a fixed set, a combo
 * box picks the file and type to load, and switching saves the set being left. Saving writes the
 * file, passes the content on to the matching set in use and has the active macros rebuilt. The
 * delegate paints the cells from the data fillMacroTable() stores.
 */
#include "macros/dlgmacrosformodes.h"

#include "app/hub/mainservices.h"
#include "config/settings.h"
#include "macros/editmacrodlg.h"
#include "macros/macrosmanager.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "ui_dlgmacrosformodes.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStandardItemModel>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initMacrosForModesQrc()
{
    Q_INIT_RESOURCE(macros);
}

namespace {

const QString kGeometryGroup = QStringLiteral("DlgMacrosForModes");
// This role and kRoleFile have the same value without clashing: the colour is stored in the
// table's items, the file name in the combo box's entries.
constexpr int kRoleColor = Qt::UserRole + 1;
constexpr int kRoleFile = Qt::UserRole + 1;
constexpr int kRoleIndex = Qt::UserRole + 2;
constexpr int kIndexDefault = 255;
constexpr int kIndexSmart = 257;
constexpr int kIndexContest = 258;
constexpr int kSmartOffset = 48;

// The key column of a button slot: the function key that runs it.
QString slotKey(int s)
{
    // Slot 14 gives 14 % 12 + 1 = 3 and so "Ctrl+F3". The last return serves slots 36 to 47; from
    // 48 on fillMacroTable() shows the macro's name instead.
    if (s <= 11)
        return QStringLiteral("F%1").arg(s % 12 + 1);
    if (s <= 23)
        return QStringLiteral("Ctrl+F%1").arg(s % 12 + 1);
    if (s <= 35)
        return QStringLiteral("Shift+F%1").arg(s % 12 + 1);
    return QStringLiteral("Ctrl-Shift+F%1").arg(s % 12 + 1);
}

} // namespace

// ---- the delegate ---------------------------------------------------------

void CMacrosForModesDelegate::paint(QPainter *pPainter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QString stText = index.data(Qt::DisplayRole).toString();
    const QRect rect = option.rect;
    // The painter is shared with the cells drawn after this one, so the pen is put back at the
    // end.
    const QPen oldPen = pPainter->pen();
    const QPalette &palette = option.palette;
    if (option.state & QStyle::State_Selected) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor(119, 213, 247));
        gradient.setColorAt(0.9, QColor(27, 134, 183));
        gradient.setColorAt(1, QColor(0, 120, 174));
        pPainter->fillRect(rect, gradient);
        pPainter->setPen(palette.color(QPalette::Dark));
        pPainter->drawLine(rect.topLeft(), rect.topRight());
        pPainter->drawLine(rect.topLeft(), rect.bottomLeft());
        pPainter->setPen(palette.color(QPalette::HighlightedText));
    } else {
        QPen textPen(palette.color(QPalette::ButtonText));
        if (index.column() == 1) {
            const QColor fill(index.data(kRoleColor).toString());
            pPainter->fillRect(rect, fill);
            textPen.setColor(QColor(255 - fill.red(), 255 - fill.green(), 255 - fill.blue()));
        } else {
            pPainter->fillRect(rect, palette.button());
        }
        pPainter->setPen(palette.color(QPalette::Dark));
        pPainter->drawLine(rect.topRight(), rect.bottomRight());
        pPainter->drawLine(rect.bottomLeft(), rect.bottomRight());
        pPainter->setPen(textPen);
    }
    const QRect textRect = rect.adjusted(0, 0, 0, -8);
    if (index.column() == 2) {
        // One line; what does not fit ends in "...".
        QString stLine = stText;
        stLine.remove(QLatin1Char('\r'));
        stLine.remove(QLatin1Char('\n'));
        const int iWidth = pPainter->fontMetrics().horizontalAdvance(stLine);
        if (iWidth > textRect.width() && iWidth > 0) {
            // Estimates how many characters fit from the average character width: 40 characters
            // taking 400 pixels in a 200 pixel cell give 40 * 0.5 - 3 = 17, the 3 making room for
            // the dots. In a very narrow cell the number turns negative, which qMax() below
            // catches.
            const int n = int(stLine.size() * (double(textRect.width()) / iWidth)) - 3;
            stLine = stLine.left(qMax(0, n)) + QStringLiteral("...");
        }
        pPainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, stLine);
    } else {
        pPainter->drawText(textRect, Qt::AlignCenter, stText);
    }
    pPainter->setPen(oldPen);
}

// ---- the editor -------------------------------------------------------------

CDlgMacrosForModes::CDlgMacrosForModes(QWidget *pParent, bool bFixedSet, int iSetType, const QString &stFileName,
                                       int iDialogKind)
    : QWidget(pParent), m_macroSet(stFileName, iSetType), m_bFixedSet(bFixedSet), m_iSetType(iSetType),
      m_iDialogKind(iDialogKind), m_pUi(std::make_unique<Ui::DlgMacrosForModes>())
{
    initMacrosForModesQrc();
    m_pUi->setupUi(this);
    m_pDelegate = new CMacrosForModesDelegate(this);

    if (bFixedSet) {
        m_pUi->labelMode->hide();
        m_pUi->comboBoxMode->hide();
    } else {
        CMacrosManager *pManager = macrosManager();
        if (pManager && pManager->contestSet()) {
            m_pUi->comboBoxMode->addItem(tr("For current contest"));
            const int i = m_pUi->comboBoxMode->count() - 1;
            m_pUi->comboBoxMode->setItemData(i, pManager->contestSet()->fileName(), kRoleFile);
            m_pUi->comboBoxMode->setItemData(i, kIndexContest, kRoleIndex);
        }
        for (const SMacroSetInfo &info : qAsConst(m_setList.m_mapSets)) {
            m_pUi->comboBoxMode->addItem(info.m_stTitle);
            const int i = m_pUi->comboBoxMode->count() - 1;
            m_pUi->comboBoxMode->setItemData(i, info.m_stFileName, kRoleFile);
            m_pUi->comboBoxMode->setItemData(i, info.m_iIndex, kRoleIndex);
        }
    }

    QTableView *pTable = m_pUi->tableViewMacroses;
    pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // Connected after the box is filled, because adding the first entry to an empty box changes
    // the current index and would load a set halfway through the filling. The first load is
    // therefore made by hand further down.
    connect(m_pUi->comboBoxMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDlgMacrosForModes::slotCurrentModeIndexChanged);
    connect(pTable, &QTableView::doubleClicked, this, &CDlgMacrosForModes::slotMacrosItemClicked);
    connect(m_pUi->btnSave, &QPushButton::clicked, this, &CDlgMacrosForModes::accept);
    connect(m_pUi->btnImport, &QPushButton::clicked, this, &CDlgMacrosForModes::slotImportMacros);
    // clicked() carries the button's checked state, which arrives as bForContest. For a button
    // that is not checkable it is false, so the file dialog starts in the general macro folder.
    connect(m_pUi->btnSaveAs, &QPushButton::clicked, this, &CDlgMacrosForModes::slotSaveAs);
    if (bFixedSet)
        connect(m_pUi->btnLoadFrom, &QPushButton::clicked, this, &CDlgMacrosForModes::slotImportMacros);
    else
        connect(m_pUi->btnLoadFrom, &QPushButton::clicked, this, &CDlgMacrosForModes::slotLoadFrom);
    connect(pTable, &QTableView::customContextMenuRequested, this, &CDlgMacrosForModes::customMenuRequested);
    m_pUi->btnLoadFrom->hide();

    const struct
    {
        QKeySequence key;
        void (CDlgMacrosForModes::*slot)();
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), &CDlgMacrosForModes::slotCopyMacro},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), &CDlgMacrosForModes::slotCopyMacro},
        {QKeySequence(Qt::CTRL | Qt::Key_V), &CDlgMacrosForModes::slotPasteMacro},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), &CDlgMacrosForModes::slotPasteMacro},
    };
    for (const auto &s : shortcuts) {
        auto *pShortcut = new QShortcut(s.key, this);
        // With the window context the keys work wherever the focus is in the window, not just in
        // the table.
        pShortcut->setContext(Qt::WindowShortcut);
        connect(pShortcut, &QShortcut::activated, this, s.slot);
    }

    if (!bFixedSet)
        slotCurrentModeIndexChanged(0);
    if (iDialogKind == 4) {
        m_pUi->label->setText(tr("Smart macros - %1").arg(stFileName));
        m_pUi->btnSaveAs->hide();
        m_pUi->btnLoadFrom->hide();
        m_pUi->btnImport->hide();
    }
    restoreDialogGeometry();
}

CDlgMacrosForModes::~CDlgMacrosForModes()
{
    saveDialogGeometry();
}

CMacrosManager *CDlgMacrosForModes::macrosManager()
{
    const CMainServices *pMain = CMainServices::instance();
    return pMain ? pMain->macrosManager() : nullptr;
}

QTableView *CDlgMacrosForModes::tableView() const
{
    return m_pUi->tableViewMacroses;
}

// Tells how far slots run ahead of table rows. In dialog kind 4 a set of more than 48 macros is
// shown from slot 48 on: with 60 macros, row 3 is slot 51. With 48 or fewer, or in another kind,
// row and slot are equal. Code that turns a row into a slot has to add this.
int CDlgMacrosForModes::rowOffset() const
{
    return m_iDialogKind == 4 && m_macroSet.macros().size() > kSmartOffset ? kSmartOffset : 0;
}

// load() takes no arguments, so the type and the file name have to be in place before it is
// called.
void CDlgMacrosForModes::loadMacroSet(const QString &stFile, int iType)
{
    m_macroSet.setType(iType);
    m_macroSet.setFileName(stFile);
    m_macroSet.load();
}

void CDlgMacrosForModes::setSaveFileName(const QString &stName)
{
    m_stSaveFileName = stName;
}

void CDlgMacrosForModes::setMacroFileName(const QString &stName)
{
    m_macroSet.setFileName(stName);
}

void CDlgMacrosForModes::slotCurrentModeIndexChanged(int iIndex)
{
    // The combo box reports -1 when it has no current entry; there is then nothing to load.
    if (iIndex < 0)
        return;
    // Leaving a set keeps its edits.
    m_macroSet.save();
    QString stFile = m_pUi->comboBoxMode->itemData(iIndex, kRoleFile).toString();
    // The entry's index decides the set type. An index other than the three constants leaves the
    // per-mode type set below, with the file name stored in the entry.
    const int iEntry = m_pUi->comboBoxMode->itemData(iIndex, kRoleIndex).toInt();
    int iType = MacroSetMode;
    if (iEntry == kIndexSmart) {
        m_macroSet.setType(MacroSetSmart);
        m_macroSet.setFileName(stFile);
        m_macroSet.reset();
        iType = MacroSetSmart;
    } else if (iEntry == kIndexContest) {
        iType = MacroSetContest;
    } else if (iEntry == kIndexDefault) {
        iType = MacroSetDefault;
        stFile = QStringLiteral("Macros.json");
    }
    loadMacroSet(stFile, iType);
    fillMacroTable();
    m_pUi->labelFileName->setText(m_macroSet.fileName());
}

// Builds a new model from m_macroSet and puts it in place of the old one. The edit slots call this
// after changing the set, as the table does not follow the set by itself. The selection is lost
// with the old model, so slots have to be read from it beforehand.
void CDlgMacrosForModes::fillMacroTable()
{
    QTableView *pTable = m_pUi->tableViewMacroses;
    const bool bBlocked = pTable->blockSignals(true);
    pTable->setFrameShape(QFrame::Panel);
    pTable->setFrameShadow(QFrame::Sunken);
    pTable->setLineWidth(3);
    pTable->setMidLineWidth(0);
    pTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    pTable->setAlternatingRowColors(false);
    pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setItemDelegate(m_pDelegate);

    QList<SMacro> &macros = m_macroSet.macros();
    const int n = macros.size();
    const int iFirst = rowOffset();
    auto *pModel = new QStandardItemModel(n - iFirst, 3, this);
    pModel->setHorizontalHeaderLabels({tr("Name"), tr("Label"), tr("Text")});
    const QString stTip = tr("Right-click for menu");
    int iRow = 0;
    for (int s = iFirst; s < n; ++s) {
        const SMacro &macro = macros.at(s);
        if (m_iSetType == MacroSetSmart && macro.m_iSetType != MacroSetSmart)
            continue;
        // Function keys reach slots 0 to 47 of a set that is not smart. Elsewhere the macro's own
        // name stands in the key column.
        const QString stKey = m_macroSet.type() == MacroSetSmart || s >= 48 ? macro.m_stName : slotKey(s);
        auto *pKey = new QStandardItem(stKey);
        auto *pLabel = new QStandardItem(macro.m_stLabel);
        // Stored as text such as "#ff0000", which the delegate turns back into a colour for the
        // cell's background.
        pLabel->setData(macro.m_color.name(), kRoleColor);
        auto *pText = new QStandardItem(macro.m_stText);
        for (QStandardItem *pItem : {pKey, pLabel, pText})
            pItem->setToolTip(stTip);
        pModel->setItem(iRow, 0, pKey);
        pModel->setItem(iRow, 1, pLabel);
        pModel->setItem(iRow, 2, pText);
        ++iRow;
    }
    // Both are fetched before setModel(), which installs a new selection model and does not delete
    // the old one. The old model is a child of this widget and would otherwise pile up with each
    // refill until the editor closes. The deletes come after the switch, when the view no longer
    // uses either.
    QAbstractItemModel *pOld = pTable->model();
    QItemSelectionModel *pOldSelection = pTable->selectionModel();
    pTable->setModel(pModel);
    delete pOldSelection;
    if (pOld != pModel)
        delete pOld;
    m_pModel = pModel;

    // The resize modes are set by section number, so they need the three columns of the model just
    // installed.
    QHeaderView *pHeader = pTable->horizontalHeader();
    pHeader->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pHeader->setSectionResizeMode(1, QHeaderView::Interactive);
    pHeader->setSectionResizeMode(2, QHeaderView::Stretch);
    pTable->blockSignals(bBlocked);
}

SMacro CDlgMacrosForModes::blankSlot(int iSlot) const
{
    SMacro blank(iSlot, m_macroSet.type());
    // As the set's own blank slots: a per-mode slot keeps its mark, so a
    // macro later edited into it is written to the file.
    blank.m_bModeMacro = m_macroSet.type() == MacroSetMode;
    return blank;
}

// Gives the slots of the fully selected rows in the order the selection model returns them,
// without sorting. Before the table has a selection model the list is empty.
QList<int> CDlgMacrosForModes::selectedSlots() const
{
    QList<int> lSlots;
    const QItemSelectionModel *pSelection = m_pUi->tableViewMacroses->selectionModel();
    if (!pSelection)
        return lSlots;
    const int iOffset = rowOffset();
    for (const QModelIndex &index : pSelection->selectedRows())
        lSlots << index.row() + iOffset;
    return lSlots;
}

void CDlgMacrosForModes::slotMacrosItemClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int iSlot = index.row() + rowOffset();
    const bool bInSet = iSlot >= 0 && iSlot < m_macroSet.macros().size();
    EditMacroDlg dlg(m_macroSet.macro(iSlot), this, true, m_macroSet.type());
    UserPrompt::instance()->runDialog(&dlg);
    // The dialog edits a copy of the macro, so leaving it with result 0 (rejected) needs no undo.
    if (dlg.result() == 0)
        return;
    // A row beyond the set's end has no slot to take the macro.
    if (bInSet)
        m_macroSet.macros()[iSlot] = dlg.macro();
    fillMacroTable();
}

void CDlgMacrosForModes::customMenuRequested(QPoint pos)
{
    auto *pMenu = new QMenu(this);
    pMenu->setObjectName(QStringLiteral("macroTableMenu"));
    // popup() returns at once, so the menu has to outlive this call; the attribute deletes it when
    // it closes.
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    pMenu->addAction(tr("Copy"), this, &CDlgMacrosForModes::slotCopyMacro);
    QAction *pPaste = pMenu->addAction(tr("Paste"), this, &CDlgMacrosForModes::slotPasteMacro);
    pPaste->setEnabled(!m_listClipboard.isEmpty());
    pMenu->addAction(tr("Cut"), this, &CDlgMacrosForModes::slotCutMacro);
    pMenu->addAction(tr("Clear"), this, &CDlgMacrosForModes::slotClearMacro);
    pMenu->popup(m_pUi->tableViewMacroses->viewport()->mapToGlobal(pos));
}

void CDlgMacrosForModes::slotCopyMacro()
{
    m_listClipboard.clear();
    for (int iSlot : selectedSlots()) {
        SMacro macro = m_macroSet.macro(iSlot);
        // A copied macro belongs to no slot, which -1 marks; slotPasteMacro() gives it the id of
        // its new place.
        macro.m_iId = -1;
        m_listClipboard << macro;
    }
    // This drops the selection but keeps the current index, so a paste right after a copy starts
    // at the current row.
    m_pUi->tableViewMacroses->clearSelection();
}

// Copies the selected macros to the clipboard, replacing what was there, and blanks their slots
// without asking. The slots are overwritten and not removed, because a macro's place in the list
// is its slot.
void CDlgMacrosForModes::slotCutMacro()
{
    m_listClipboard.clear();
    QList<SMacro> &macros = m_macroSet.macros();
    for (int iSlot : selectedSlots()) {
        SMacro macro = m_macroSet.macro(iSlot);
        macro.m_iId = -1;
        m_listClipboard << macro;
        if (iSlot >= 0 && iSlot < macros.size())
            macros[iSlot] = blankSlot(iSlot);
    }
    fillMacroTable();
}

// Like a cut, but after a question and without touching the clipboard.
void CDlgMacrosForModes::slotClearMacro()
{
    if (!UserPrompt::instance()->question(tr("Clear macro"),
                                          tr("Some macro will be cleared.\nAre You sure you want this?")))
        return;
    QList<SMacro> &macros = m_macroSet.macros();
    for (int iSlot : selectedSlots())
        if (iSlot >= 0 && iSlot < macros.size())
            macros[iSlot] = blankSlot(iSlot);
    fillMacroTable();
}

void CDlgMacrosForModes::slotPasteMacro()
{
    if (!UserPrompt::instance()->question(tr("Replace macros"),
                                          tr("Some macro will be replaced.\nAre You sure you want this?")))
        return;
    const QModelIndex current = m_pUi->tableViewMacroses->currentIndex();
    if (!current.isValid() || m_listClipboard.isEmpty())
        return;
    QList<SMacro> &macros = m_macroSet.macros();
    int iSlot = current.row() + rowOffset();
    // Pastes into consecutive slots from the current row, whatever rows are selected, and stops at
    // the end of the set. Three macros pasted at slot 46 of a set of 48 fill slots 46 and 47, and
    // the third is dropped.
    for (SMacro macro : qAsConst(m_listClipboard)) {
        if (iSlot < 0 || iSlot >= macros.size())
            break;
        macro.m_iId = iSlot;
        // The mark follows the set pasted into, not the one copied from, in line with blankSlot().
        macro.m_bModeMacro = m_macroSet.type() == MacroSetMode;
        macros[iSlot++] = macro;
    }
    fillMacroTable();
}

void CDlgMacrosForModes::slotImportMacros()
{
    const QString stDir = m_macroSet.type() == MacroSetContest ? contestMacrosDir() : macrosDir();
    // Both kinds of macro file: the older INI files and JSON sets.
    const QString stFile =
        UserPrompt::instance()->getOpenFileName(tr("Load macros"), stDir, tr("Macro files (*.mc *.json)"));
    if (stFile.isEmpty())
        return;
    m_macroSet.importOldMacros(stFile);
    fillMacroTable();
}

void CDlgMacrosForModes::slotLoadFrom()
{
    const QString stStart = macrosDir() + QLatin1Char('/') + QFileInfo(m_macroSet.fileName()).fileName();
    const QString stFile =
        UserPrompt::instance()->getOpenFileName(tr("Load macros"), stStart, QStringLiteral("*.json"));
    // The table is refilled when the import succeeds; a cancelled dialog or a failed import leaves
    // it as it is.
    if (!stFile.isEmpty() && m_macroSet.importOldMacros(stFile))
        fillMacroTable();
}

void CDlgMacrosForModes::slotSaveAs(bool bForContest)
{
    const QString stStart = (bForContest ? contestMacrosDir() : macrosDir()) + QLatin1Char('/')
                            + QFileInfo(m_macroSet.fileName()).fileName();
    const QString stFile =
        UserPrompt::instance()->getSaveFileName(tr("Save macros"), stStart, QStringLiteral("*.json"));
    if (stFile.isEmpty())
        return;
    m_stSaveFileName = QFileInfo(stFile).fileName();
    // The set takes the chosen name just for this one save. Its own name is put back afterwards,
    // so later saves go to the original file again.
    const QString stOwn = m_macroSet.fileName();
    m_macroSet.setFileName(stFile);
    m_macroSet.save();
    m_macroSet.setFileName(stOwn);
}

// The file is written first, because the default set in use is reloaded from it. The smart and
// contest sets in use take the editor's content as JSON instead. They are objects apart from
// m_macroSet, so writing the file alone would leave them as they were.
void CDlgMacrosForModes::slotSaveCurrentMacros()
{
    m_macroSet.save();
    const QByteArray json = m_macroSet.toJsonDocument().toJson();
    CMacrosManager *pManager = macrosManager();
    switch (m_macroSet.type()) {
    case MacroSetDefault:
        if (pManager)
            pManager->loadMacroSet(m_macroSet.fileName(), MacroSetDefault);
        break;
    case MacroSetSmart:
        if (g_pSmartMacroSet)
            g_pSmartMacroSet->fromJsonData(json);
        break;
    case MacroSetContest:
        if (pManager && pManager->contestSet())
            pManager->contestSet()->fromJsonData(json);
        break;
    default:
        // A per-mode set: its file alone changes.
        break;
    }
    // Comes last, so that the active list is rebuilt after the sets in use have taken the edits.
    if (pManager)
        pManager->rebuildActiveMacros();
}

// Saves without closing the window, so editing can go on afterwards.
void CDlgMacrosForModes::accept()
{
    slotSaveCurrentMacros();
    saveDialogGeometry();
}

void CDlgMacrosForModes::restoreDialogGeometry()
{
    Settings settings;
    settings.beginGroup(kGeometryGroup);
    const QString stGeometry = settings.value(QStringLiteral("geometry")).toString();
    const QString stHeader = settings.value(QStringLiteral("HH_geometry")).toString();
    settings.endGroup();
    // Geometry and header state are binary and are kept as hexadecimal text, as
    // saveDialogGeometry() writes them. With nothing stored yet, the default layout stays.
    if (!stGeometry.isEmpty())
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
    if (!stHeader.isEmpty())
        m_pUi->tableViewMacroses->horizontalHeader()->restoreState(QByteArray::fromHex(stHeader.toLatin1()));
}

void CDlgMacrosForModes::saveDialogGeometry()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(kGeometryGroup);
    settings.setValue(QStringLiteral("geometry"), QString::fromLatin1(saveGeometry().toHex()));
    settings.setValue(QStringLiteral("HH_geometry"),
                      QString::fromLatin1(m_pUi->tableViewMacroses->horizontalHeader()->saveState().toHex()));
    settings.endGroup();
}

QString CDlgMacrosForModes::convertAutoCqTags(const QString &stText)
{
    return CMacroSet::convertAutoCqTags(stText);
}

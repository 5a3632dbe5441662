/*
 * Builds, reads and sizes the tables of sound devices. newModel() makes the empty model,
 * rowItems() turns one descriptor into cells, and positionOf(), isChecked() and checkOnly() work
 * on rows built that way. A row finds its descriptor through the position stored in its name cell,
 * not through its row number, so a table may leave descriptors out. sizeTable() measures the rows
 * present and so belongs after filling.
 */
#include "modehost/sounddevicetables.h"

#include "modehost/comboboxdelegate.h"
#include "modehost/sounddeviceinfo.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace sounddevicetables {

namespace {
// In the order of the Column enum, as setHeaders() indexes it by column; a model can have at most
// these five columns. The texts are only marked here and translated in setHeaders(), so a language
// change can take effect.
const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("DlgSoundDevice", "Name"),       QT_TRANSLATE_NOOP("DlgSoundDevice", "Sample rate"),
    QT_TRANSLATE_NOOP("DlgSoundDevice", "Adjustment"), QT_TRANSLATE_NOOP("DlgSoundDevice", "Channels"),
    QT_TRANSLATE_NOOP("DlgSoundDevice", "Visible"),
};

// A table taller than this many rows scrolls.
constexpr int kMaxRowsShown = 10;
} // namespace

QStandardItemModel *newModel(QTableView *pView, int iColumns)
{
    // The view is the parent and deletes the model; setModel() alone would not take ownership.
    auto *pModel = new QStandardItemModel(0, iColumns, pView);
    setHeaders(pModel);
    pView->setModel(pModel);
    pView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The last column takes the width the window gives beyond the contents.
    pView->horizontalHeader()->setStretchLastSection(true);
    pView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    return pModel;
}

void setHeaders(QStandardItemModel *pModel)
{
    for (int c = 0; c < pModel->columnCount(); ++c)
        pModel->setHeaderData(c, Qt::Horizontal, QCoreApplication::translate("DlgSoundDevice", kHeaders[c]));
}

QString rateText(double dRate)
{
    // The cast cuts a fraction off: 44100.5 becomes "44100".
    return QString::number(qint64(dRate));
}

// iRow must be the row the caller will put these items in, because the delegate keeps the rate
// choices by row. The items belong to the caller until a model takes them.
QList<QStandardItem *> rowItems(const SoundDeviceInfo &device, int iPosition, int iRow, ComboBoxDelegate &rates)
{
    auto *pName = new QStandardItem(device.name);
    pName->setCheckable(true);
    pName->setEditable(false);
    pName->setCheckState(Qt::Unchecked);
    pName->setData(iPosition, kPositionRole);

    auto *pRate = new QStandardItem(rateText(device.sampleRate));
    QStringList choices;
    for (double dRate : device.sampleRates)
        choices << rateText(dRate);
    rates.setItems(iRow, choices);

    auto *pAdjustment = new QStandardItem;
    // Stored as a number, not text, so that an editor is given a double.
    pAdjustment->setData(device.adjustment, Qt::EditRole);
    return {pName, pRate, pAdjustment};
}

int positionOf(const QStandardItemModel &model, int iRow)
{
    // The row must exist and have its name item.
    return model.item(iRow, kName)->data(kPositionRole).toInt();
}

bool isChecked(const QStandardItemModel &model, int iRow, int iColumn)
{
    const QStandardItem *pItem = model.item(iRow, iColumn);
    // A cell without an item, such as one rowItems() did not fill, counts as unchecked.
    return pItem && pItem->checkState() == Qt::Checked;
}

void checkOnly(QStandardItemModel &model, QStandardItem *pItem, QTableView *pView)
{
    if (!pItem || !pItem->isCheckable() || pItem->column() != kName)
        return;
    // Otherwise each setCheckState() would emit itemChanged, and a handler calling this function
    // would enter it again. The view hears nothing either, hence the repaint at the end. The
    // earlier blocking state is put back, not simply switched off.
    const bool bBlocked = model.blockSignals(true);
    for (int r = 0; r < model.rowCount(); ++r)
        model.item(r, kName)->setCheckState(Qt::Unchecked);
    pItem->setCheckState(Qt::Checked);
    model.blockSignals(bBlocked);
    pView->viewport()->update();
}

void sizeTable(QTableView *pView, QWidget *pWindow)
{
    // Measured with the fonts and margins the window will be shown with.
    pWindow->ensurePolished();
    // The columns measured at their contents, the last one unstretched.
    pView->horizontalHeader()->setStretchLastSection(false);
    pView->resizeRowsToContents();
    pView->resizeColumnsToContents();
    const int iRows = pView->model()->rowCount();
    const int iRowHeight = pView->verticalHeader()->defaultSectionSize();
    const int iFrame = 2 * pView->frameWidth();
    int iWidth = pView->verticalHeader()->sizeHint().width() + iFrame + 4;
    for (int c = 0; c < pView->model()->columnCount(); ++c) {
        if (!pView->isColumnHidden(c))
            iWidth += pView->columnWidth(c);
    }
    const int iHeader = pView->horizontalHeader()->sizeHint().height();
    const int iContent = pView->verticalHeader()->length();
    // With rows of 30 pixels, 4 rows need min(120, 300) = 120, while 25 rows are held to 300 and
    // scroll, which is why the scroll bar's width is added below.
    const int iShown = std::min(iContent, kMaxRowsShown * iRowHeight);
    if (iRows > kMaxRowsShown)
        iWidth += pView->verticalScrollBar()->sizeHint().width();
    // Switched back on only after the widths are read; a stretched last column would add the
    // window's spare width to the minimum.
    pView->horizontalHeader()->setStretchLastSection(true);
    pView->setMinimumWidth(iWidth);
    // At least every row (up to the scrolling limit); a taller window gives
    // the tables the room.
    // Room for a horizontal scroll bar, so that a narrow window still shows
    // every row.
    pView->setMinimumHeight(iShown + iHeader + iFrame + pView->horizontalScrollBar()->sizeHint().height());
    // The window only ever grows here; a larger size chosen by the user is kept.
    pWindow->resize(std::max(pWindow->width(), iWidth + 50),
                    std::max(pWindow->height(), pWindow->minimumSizeHint().height()));
}

} // namespace sounddevicetables

#pragma once

// The parts both sound device windows share: the table columns, building a
// row of a descriptor, the one-of-many check of the name column and sizing a
// table to its rows. Internal to modehost_ui.

#include <QList>
#include <QString>

class ComboBoxDelegate;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QWidget;
struct SoundDeviceInfo;

namespace sounddevicetables {

// The item of column 0 carries the descriptor's position in the registry's
// list under this role.
constexpr int kPositionRole = Qt::UserRole + 1;

enum Column { kName = 0, kSampleRate = 1, kAdjustment = 2, kChannels = 3, kVisible = 4 };

// A model of iColumns columns with their headers, put on the view, whose
// header sizes its sections to their contents and where every edit trigger
// opens an editor.
QStandardItemModel *newModel(QTableView *pView, int iColumns);
// The headers again (after a language change).
void setHeaders(QStandardItemModel *pModel);

// The name, sample rate and adjustment cells of a row; the rate's choices
// go to the delegate's row.
QList<QStandardItem *> rowItems(const SoundDeviceInfo &device, int iPosition, int iRow, ComboBoxDelegate &rates);
// A descriptor's rates as integers in decimal text.
QString rateText(double dRate);

int positionOf(const QStandardItemModel &model, int iRow);
bool isChecked(const QStandardItemModel &model, int iRow, int iColumn);

// Column 0 as a one-of-many choice: every row unchecked, then the item
// checked, without signals; the view repainted. Items that are not
// checkable or not in column 0 are left alone.
void checkOnly(QStandardItemModel &model, QStandardItem *pItem, QTableView *pView);

// Sizes rows and columns to their contents and the table to its rows; the
// window grows to hold the table.
void sizeTable(QTableView *pView, QWidget *pWindow);

} // namespace sounddevicetables

/*
 * Runs the statistics window: the combos choose a table, a fill writes it into the one item model
 * the view shows, and the export copies that same model to a workbook. The queries and marks are
 * left to statfill, which gets this window's own log object. Fill and export both run in the
 * calling thread behind a modal progress dialog and handle events between rows, so the window
 * repaints while its controls stay blocked. In the country and mode combos index 0 is an empty
 * entry that stands for no choice.
 */
#include "logviews/statistics.h"

#include "app/widgets/progressdlg.h"
#include "country/countrylist.h"
#include "logbook/logdb.h"
#include "logviews/excelexport.h"
#include "logviews/statisticsfill.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QMetaEnum>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

// The order matters: buildForm creates the combos and connects their slots by name, so filling a
// combo afterwards already calls its slot.
CStatistics::CStatistics(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    m_pLog = new CLogDb(this);
    m_pModel = new QStandardItemModel(this);
    buildForm();
    setWindowTitle(tr("Statistics"));
    setWindowIcon(QIcon(QStringLiteral(":/res/main-icon/kova32.png")));
    tableView->setModel(m_pModel);

    // Maps a country name to its DXCC code. The code becomes the item's data, which is what the
    // fill is given later; a country without an official prefix is left out.
    m_hashCountries = m_pLog->runCountryListTask();
    for (auto it = m_hashCountries.constBegin(); it != m_hashCountries.constEnd(); ++it) {
        const QString stPrefix = officialPrefixByDxccCode(it.value());
        if (stPrefix.isEmpty())
            continue;
        comboBoxCountry->addItem(stPrefix + QStringLiteral(" (") + it.key() + QLatin1Char(')'), it.value());
    }
    // The texts start with the prefix, so this orders the list by prefix. The empty entry is
    // inserted after the sort, which fixes it at index 0, where runShow expects it.
    comboBoxCountry->model()->sort(0);
    comboBoxCountry->insertItem(0, QString(), -1);
    comboBoxCountry->setCurrentIndex(0);

    m_listBands = statfill::statisticsBands();

    // This combo must be complete before the statistics combo gets its first item, because that
    // item's slot selects index 1 here, MIXED.
    comboBoxMode->addItem(QString(), -1);
    // The modes come from the enum itself, so a new enum value appears here by itself but also
    // needs its entry in statfill's mode classes, which are indexed by the same number.
    const QMetaEnum modes = QMetaEnum::fromType<StatisticsMode>();
    for (int i = 0; i < modes.keyCount(); ++i) {
        const int iValue = modes.value(i);
        comboBoxMode->addItem(iValue == DIGRTTY ? QStringLiteral("DIG/RTTY") : QLatin1String(modes.key(i)), iValue);
    }

    // The first item becomes current and sets the other combos.
    comboBoxStatistics->addItem(tr("DXCC (all country)"), int(DxccAll));
    comboBoxStatistics->addItem(tr("DXCC (by country)"), int(DxccCountry));
    comboBoxStatistics->addItem(tr("CQ zones"), int(CQz));
}

CStatistics::~CStatistics()
{
    // The view lets go of the model before the members are torn down.
    tableView->setModel(nullptr);
    // The log object is also a child of this widget; deleting it here takes it off the child list,
    // so it is not deleted twice.
    delete m_pLog;
}

void CStatistics::buildForm()
{
    setObjectName(QStringLiteral("CStatistics"));
    resize(483, 655);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Makes one row of label and combo and returns the combo. The object names matter beyond
    // styling: the combos' slots are found through them.
    const auto comboRow = [&](const char *szLayout, const char *szLabel, const QString &stText, const char *szCombo) {
        auto *pLayout = new QHBoxLayout();
        pLayout->setObjectName(QLatin1String(szLayout));
        auto *pLabel = new QLabel(stText, this);
        pLabel->setObjectName(QLatin1String(szLabel));
        pLabel->setMinimumWidth(50);
        auto *pCombo = new QComboBox(this);
        pCombo->setObjectName(QLatin1String(szCombo));
        pCombo->setMinimumWidth(150);
        pLayout->addWidget(pLabel);
        pLayout->addWidget(pCombo);
        pLayout->addStretch(1);
        verticalLayout->addLayout(pLayout);
        return pCombo;
    };
    comboBoxStatistics = comboRow("horizontalLayout", "label", tr("Statistic:"), "comboBoxStatistics");
    comboBoxCountry = comboRow("horizontalLayout_2", "label_2", tr("Country:"), "comboBoxCountry");
    comboBoxMode = comboRow("horizontalLayout_3", "label_3", tr("Mode:"), "comboBoxMode");
    auto *horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    pushButtonShow = new QPushButton(tr("Show"), this);
    pushButtonShow->setObjectName(QStringLiteral("pushButtonShow"));
    pushButtonExcel = new QPushButton(tr("Export Excel"), this);
    pushButtonExcel->setObjectName(QStringLiteral("pushButtonExcel"));
    horizontalLayout_4->addWidget(pushButtonShow);
    horizontalLayout_4->addWidget(pushButtonExcel);
    horizontalLayout_4->addStretch(1);
    verticalLayout->addLayout(horizontalLayout_4);
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    verticalLayout->addWidget(tableView);
    // Must stay last: it matches slots named on_object_signal against the children that exist now,
    // so a widget created or named later would stay unconnected.
    QMetaObject::connectSlotsByName(this);
}

// --- the fills ---

char CStatistics::markCell(QStandardItem *pItem, const QString &stCriteria)
{
    return statfill::markCell(*m_pLog, pItem, stCriteria);
}

// The three fills share one signature so that runShow can take any of them as a member pointer.
// The number is a mode class here and for the CQ zones, but a DXCC code in fillDxccCountry.
bool CStatistics::fillDxccAll(QStandardItemModel *pModel, int iMode, CLogProgress *pProgress)
{
    return statfill::fillDxccAll(*m_pLog, pModel, iMode, pProgress);
}

bool CStatistics::fillDxccCountry(QStandardItemModel *pModel, int iDxcc, CLogProgress *pProgress)
{
    return statfill::fillDxccCountry(*m_pLog, pModel, iDxcc, pProgress);
}

bool CStatistics::fillCqZones(QStandardItemModel *pModel, int iMode, CLogProgress *pProgress)
{
    return statfill::fillCqZones(*m_pLog, pModel, iMode, pProgress);
}

// Asks for a choice and leaves the old table standing when the selector is on its empty entry;
// otherwise it empties the model and runs the given fill on the selected item's data.
void CStatistics::runShow(QComboBox *pSelector, const QString &stMissing,
                          bool (CStatistics::*fill)(QStandardItemModel *, int, CLogProgress *))
{
    if (pSelector->currentIndex() == 0) {
        UserPrompt::instance()->information(QString(), stMissing);
        return;
    }
    const int iSelector = pSelector->currentData().toInt();
    // The fills write only the cells and headers they need. Without the clear, the row headers of
    // a zone table would remain beside a following DXCC table, and the export would shift its
    // columns for them.
    m_pModel->clear();
    auto *pProgress = new CProgressDlg(this);
    pProgress->setModal(true);
    pProgress->updateActionInfo(tr("Prepare statistics ..."));
    pProgress->updateStatusInfo(QString());
    pProgress->show();
    // Lets the dialog paint itself before the fill takes over the thread.
    QCoreApplication::processEvents();
    (this->*fill)(m_pModel, iSelector, pProgress);
    tableView->resizeColumnsToContents();
    tableView->resizeRowsToContents();
    pProgress->close();
    delete pProgress;
}

void CStatistics::showDxcc()
{
    runShow(comboBoxMode, tr("Please select mode!"), &CStatistics::fillDxccAll);
}

void CStatistics::showDxccCountry()
{
    runShow(comboBoxCountry, tr("Please select country!"), &CStatistics::fillDxccCountry);
}

void CStatistics::showCQz()
{
    runShow(comboBoxMode, tr("Please select mode!"), &CStatistics::fillCqZones);
}

void CStatistics::exportExcel()
{
    if (m_pModel->rowCount() == 0) {
        UserPrompt::instance()->information(QString(), tr("Please prepare statistics first!"));
        return;
    }
    auto *pProgress = new CProgressDlg(this);
    pProgress->setModal(true);
    pProgress->updateActionInfo(tr("Prepare EXCEL ..."));
    pProgress->updateStatusInfo(QString());
    pProgress->show();
    QCoreApplication::processEvents();
    exportToExcel(m_pModel, pProgress);
    pProgress->close();
    delete pProgress;
}

// The model must not be null, while the progress may be. The layout is read from the model's
// headers, so the same code serves tables with and without row headers.
bool CStatistics::exportToExcel(QStandardItemModel *pModel, CLogProgress *pProgress)
{
    CExcelExport xls(false);
    if (!xls.isOpen())
        return false;
    if (pProgress)
        pProgress->setProgressData(0, pModel->rowCount(), 1);
    // A table with column headers starts below them; one with row headers
    // right of them.
    const int iFirstRow = pModel->horizontalHeaderItem(0) ? 2 : 1;
    // The first header item decides for the whole table. The table of all entities has column
    // headers only and starts at row 2, column 1; the zone table has both and starts at row 2,
    // column 2.
    const int iFirstColumn = pModel->verticalHeaderItem(0) ? 2 : 1;
    QMap<int, int> widths; // spreadsheet column -> longest text so far
    const auto write = [&](int iRow, int iColumn, const QStandardItem *pItem, bool bHeader) {
        // A reference into the map, starting at 0 for a new column. Every write passes the longest
        // text so far, so texts of 4, 9 and 6 characters pass 4, 9 and 9, and a short last cell
        // does not narrow the column.
        int &iWidth = widths[iColumn];
        iWidth = qMax(iWidth, pItem->text().size());
        if (bHeader) {
            xls.writeCell(iRow, iColumn, pItem->text(), true, Qt::black, QColor(165, 165, 165), iWidth,
                          int(pItem->textAlignment()), true);
            return;
        }
        // An item without a background brush reports black: written white.
        QColor background = pItem->background().color();
        if (background == QColor(Qt::black))
            background = Qt::white;
        xls.writeCell(iRow, iColumn, pItem->text(), false, pItem->foreground().color(), background, iWidth,
                      int(pItem->textAlignment()), true);
    };
    for (int c = 0; c < pModel->columnCount(); ++c) {
        if (const QStandardItem *pHeader = pModel->horizontalHeaderItem(c))
            write(1, iFirstColumn + c, pHeader, true);
    }
    for (int r = 0; r < pModel->rowCount(); ++r) {
        if (const QStandardItem *pHeader = pModel->verticalHeaderItem(r))
            write(iFirstRow + r, 1, pHeader, true);
        for (int c = 0; c < pModel->columnCount(); ++c) {
            // Cells without an item are skipped, as in the total rows of the entity table, which
            // fill only some columns.
            if (const QStandardItem *pItem = pModel->item(r, c))
                write(iFirstRow + r, iFirstColumn + c, pItem, false);
        }
        if (pProgress)
            pProgress->setValue(r + 1);
        QCoreApplication::processEvents();
    }
    xls.freezeHeader();
    return true;
}

// --- the form's slots ---

void CStatistics::on_comboBoxStatistics_currentIndexChanged(int index)
{
    // An index of -1 has no data and reads as 0, so it is treated like DxccAll.
    const bool bByCountry = comboBoxStatistics->itemData(index).toInt() == DxccCountry;
    comboBoxCountry->setEnabled(bByCountry);
    comboBoxMode->setEnabled(!bByCountry);
    // The combo that does not apply goes back to its empty entry. Any other statistic sets the
    // mode to index 1, MIXED, so Show works at once; switching from all entities to CQ zones
    // therefore also resets a chosen mode.
    if (bByCountry) {
        comboBoxMode->setCurrentIndex(0);
    } else {
        comboBoxCountry->setCurrentIndex(0);
        comboBoxMode->setCurrentIndex(1);
    }
}

// The show slots read the combos themselves; a change alone does nothing.
void CStatistics::on_comboBoxCountry_currentIndexChanged(int index)
{
    Q_UNUSED(index)
}

void CStatistics::on_comboBoxMode_currentIndexChanged(int index)
{
    Q_UNUSED(index)
}

void CStatistics::on_pushButtonShow_clicked()
{
    // Decides by the item's data, not its position, so the entries can be reordered without
    // touching this switch.
    switch (comboBoxStatistics->currentData().toInt()) {
    case DxccAll:
        showDxcc();
        break;
    case DxccCountry:
        showDxccCountry();
        break;
    case CQz:
        showCQz();
        break;
    default:
        break;
    }
}

void CStatistics::on_pushButtonExcel_clicked()
{
    exportExcel();
}

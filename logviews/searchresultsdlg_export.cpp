// The QSO list's exports: the listed or selected QSOs to an ADIF file, a
// Cabrillo file (both written by the log) and a workbook of the columns the
// operator chooses.
#include "logviews/searchresultsdlg.h"

#include "app/hub/mainservices.h"
#include "app/widgets/progressdlg.h"
#include "contest/cabrillodlg.h"
#include "logbook/hamlog.h"
#include "logviews/dlgtablecolumnssetting.h"
#include "logviews/excelexport.h"
#include "logviews/freezetablewidget.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsform.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>

namespace {

// What the spreadsheet export takes of the organiser's estimate: the time
// a cell takes, from the list to the written workbook, in microseconds
// (100,000 QSOs of 39 cells in about 7 s).
constexpr int kExportMicrosecondsPerCell = 2;

QString myCallSign()
{
    const CMainServices *pServices = CMainServices::instance();
    return pServices ? pServices->myCall() : QString();
}

// "14 074 000 (20m)" → 14074000 (a number), "20m". A text that does not
// split in two at "(" is the frequency alone, the band cell empty.
QVariantList frequencyAndBand(const QString &stText)
{
    const QStringList parts = stText.split(QLatin1Char('('));
    QString stBand = parts.size() == 2 ? parts.at(1) : QString();
    stBand.remove(QLatin1Char(')'));
    QString stFrequency = parts.size() == 2 ? parts.at(0) : stText;
    stFrequency.remove(QLatin1Char(' '));
    bool bOk = false;
    const qlonglong iHz = stFrequency.toLongLong(&bOk);
    return {bOk ? QVariant(iHz) : QVariant(), stBand.isEmpty() ? QVariant() : QVariant(stBand)};
}

// The header row: the frequency-and-band column in two, and a title the row
// holds already (the QSL date columns have the titles of the QSL columns)
// told apart, by "date" for a date column, else by a number.
QStringList exportHeaders(const QAbstractItemModel *pModel, const QVector<int> &columns, int *piFreqBandColumn)
{
    QStringList lTitles;
    for (int iColumn : columns) {
        const QString stTitle = pModel->headerData(iColumn, Qt::Horizontal).toString();
        if (stTitle.contains(QLatin1String("Band"))) {
            *piFreqBandColumn = iColumn;
            lTitles << SearchResultsDlg::tr("Frequency") << SearchResultsDlg::tr("Band");
            continue;
        }
        QString stUnique = stTitle;
        if (lTitles.contains(stUnique) && qsolist::dateColumnBit(iColumn))
            stUnique = stTitle.trimmed() + QLatin1Char(' ') + SearchResultsDlg::tr("date");
        for (int n = 2; lTitles.contains(stUnique); ++n)
            stUnique = stTitle.trimmed() + QString::number(n);
        lTitles << stUnique;
    }
    return lTitles;
}

} // namespace

QString SearchResultsDlg::selectedIdList() const
{
    QStringList ids;
    ids.reserve(m_setSelected.size());
    for (int iId : m_setSelected)
        ids << QString::number(iId);
    return ids.join(QLatin1Char(','));
}

void SearchResultsDlg::slotExportLogToADIF()
{
    QString stFile = UserPrompt::instance()->getSaveFileName(
        tr("EXPORT to ADIF file"), userDataDir() + QLatin1Char('/') + myCallSign(), tr("ADIF files (*.adi *.ADI)"));
    if (stFile.isEmpty())
        return;
    if (QFileInfo(stFile).suffix().isEmpty())
        stFile += QStringLiteral(".adi");
    const QString stIds = selectedIdList();
    m_pLoader->setPresetCriteria(QString());
    CProgressDlg progress(this);
    CHamLog hamLog;
    hamLog.exportAdif(stFile, buildCriteria(stIds), m_setSelected.size(), &progress);
}

void SearchResultsDlg::slotExportLogToCabrillo()
{
    const QString stIds = selectedIdList();
    SContestSettings contest;
    const SSearchResultForm &ui = *m_pUi;
    const int iContest = ui.cmbContestList->currentIndex();
    if (!m_lstContests.isEmpty() && ui.chkContest->isChecked() && iContest >= 0 && iContest < m_lstContests.size())
        contest = *m_lstContests.at(iContest);
    m_pLoader->setPresetCriteria(QString());
    CabrilloDlg header(contest, this);
    CHamLog hamLog;
    hamLog.exportCabrillo(buildCriteria(stIds), header, m_setSelected.size(), myCallSign());
}

void SearchResultsDlg::slotExportLogToExcel()
{
    SSearchResultForm &ui = *m_pUi;
    if (m_setSelected.isEmpty())
        ui.checkBoxSelectAll->setChecked(true);
    const int m = m_setSelected.size();
    if (m == 0)
        return;

    FreezeTableWidget *pTable = ui.tableView;
    CDlgTableColumnsSetting dlg(pTable, this, m_vecExportHidden);
    dlg.setWindowTitle(tr("Select columns for export %1 QSO(s)").arg(m));
    dlg.setEstimate(m, kExportMicrosecondsPerCell);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    m_vecExportHidden = dlg.hiddenColumns();
    m_bFormatAsTable = dlg.isFormatAsTable();

    CExcelExport xls(false);
    if (!xls.isOpen())
        return;

    QAbstractItemModel *pModel = pTable->model();
    // The exported columns: every titled column the operator kept (the
    // record id column has no title and is never offered).
    QVector<int> columns;
    for (int i = 0; pModel && i < pModel->columnCount(); ++i) {
        if (!m_vecExportHidden.contains(i) && !pModel->headerData(i, Qt::Horizontal).toString().isEmpty())
            columns << i;
    }

    // One step a QSO, shown every 50 ms: a step a cell of 100,000 QSOs
    // took longer than the export.
    CProgressDlg progress(this);
    progress.setProgressData(0, m, 1);
    progress.updateActionInfo(tr("Exporting QSO data ...."));
    progress.updateStatusInfo(QString());
    progress.show();
    QCoreApplication::processEvents();

    const QColor headerBackground(164, 164, 164);
    int iFreqBandColumn = -1;
    const QStringList lTitles = exportHeaders(pModel, columns, &iFreqBandColumn);
    int c = 0;
    for (int iColumn : qAsConst(columns)) {
        const QString stTitle = pModel->headerData(iColumn, Qt::Horizontal).toString();
        const int iWidth = stTitle.size() < 10 ? 32 : stTitle.size();
        for (int k = 0; k < (iColumn == iFreqBandColumn ? 2 : 1); ++k, ++c)
            xls.writeCell(1, c + 1, lTitles.at(c), true, Qt::black, headerBackground, iWidth, 0, false);
    }
    const QString stLastColumn = CExcelExport::columnName(c);

    QVariantList rows;
    rows.reserve(m);
    QElapsedTimer sinceShown;
    sinceShown.start();
    for (int r = 0; rows.size() < m; ++r) {
        while (r >= pModel->rowCount() && pModel->canFetchMore(QModelIndex()))
            pModel->fetchMore(QModelIndex());
        if (r >= pModel->rowCount())
            break;
        if (!m_setSelected.contains(pModel->index(r, qsolist::ColRecId).data().toInt()))
            continue;
        QVariantList cells;
        cells.reserve(c);
        for (int iColumn : qAsConst(columns)) {
            const QModelIndex index = pModel->index(r, iColumn);
            if (iColumn == iFreqBandColumn)
                cells << frequencyAndBand(index.data().toString());
            else
                cells << qsolist::shownValue(index);
        }
        rows << QVariant(cells);
        if (sinceShown.hasExpired(50) || rows.size() == m) {
            progress.setValue(rows.size());
            QCoreApplication::processEvents();
            sinceShown.restart();
        }
    }
    xls.writeRange(rows.size(), rows, stLastColumn);
    if (m_bFormatAsTable)
        xls.formatAsTable(rows.size(), stLastColumn);
    progress.close();
}

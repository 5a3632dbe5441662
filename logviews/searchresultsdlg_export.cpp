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
#include <QFileInfo>
#include <QHeaderView>

namespace {

// What the spreadsheet export takes of the organiser's estimate.
constexpr int kExportMsPerCell = 30;

QString myCallSign()
{
    const CMainServices *pServices = CMainServices::instance();
    return pServices ? pServices->myCall() : QString();
}

// "14 074 000 (20m)" → "14 074 000 ", "20m". A text that does not split in
// two at "(" stays whole in the first cell, the band cell empty.
QStringList splitFrequencyAndBand(const QString &stText)
{
    const QStringList parts = stText.split(QLatin1Char('('));
    if (parts.size() != 2)
        return {stText, QString()};
    QString stBand = parts.at(1);
    stBand.remove(QLatin1Char(')'));
    return {parts.at(0), stBand};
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
    dlg.setEstimate(m, kExportMsPerCell);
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

    CProgressDlg progress(this);
    progress.setProgressData(1, std::max(1, int(columns.size()) * m), 1);
    progress.updateActionInfo(tr("Exporting QSO data ...."));
    progress.updateStatusInfo(QString());
    progress.show();
    QCoreApplication::processEvents();

    const QColor headerBackground(164, 164, 164);
    int c = 0;
    int iFreqBandColumn = -1;
    for (int iColumn : qAsConst(columns)) {
        const QString stTitle = pModel->headerData(iColumn, Qt::Horizontal).toString();
        const int iWidth = stTitle.size() < 10 ? 32 : stTitle.size();
        if (stTitle.contains(QLatin1String("Band"))) {
            iFreqBandColumn = iColumn;
            xls.writeCell(1, c + 1, tr("Frequency"), true, Qt::black, headerBackground, iWidth, 0, false);
            xls.writeCell(1, c + 2, tr("Band"), true, Qt::black, headerBackground, iWidth, 0, false);
            c += 2;
        } else {
            xls.writeCell(1, c + 1, stTitle, true, Qt::black, headerBackground, iWidth, 0, false);
            c += 1;
        }
    }
    const QString stLastColumn = CExcelExport::columnName(c);

    QVariantList rows;
    for (int r = 0; rows.size() < m; ++r) {
        while (r >= pModel->rowCount() && pModel->canFetchMore(QModelIndex()))
            pModel->fetchMore(QModelIndex());
        if (r >= pModel->rowCount())
            break;
        if (!m_setSelected.contains(pModel->index(r, qsolist::ColRecId).data().toInt()))
            continue;
        QVariantList cells;
        for (int iColumn : qAsConst(columns)) {
            const QString stText = pModel->index(r, iColumn).data().toString();
            if (iColumn == iFreqBandColumn) {
                for (const QString &stPart : splitFrequencyAndBand(stText))
                    cells << stPart;
            } else {
                cells << stText;
            }
            progress.stepIt();
        }
        rows << QVariant(cells);
        QCoreApplication::processEvents();
    }
    xls.writeRange(rows.size(), rows, stLastColumn);
    if (m_bFormatAsTable)
        xls.formatAsTable(rows.size(), stLastColumn);
    progress.close();
}

// The QSO list window's actions that change the log: QSL marks, group edit,
// DXCC correction, new QSO, deletion, imports, and the filter lists.
#include "app/widgets/progressdlg.h"
#include "app/widgets/selectnamedlg.h"
#include "contest/contestsettings.h"
#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/hamlog.h"
#include "logbook/logdb.h"
#include "logviews/freezetablewidget.h"
#include "logviews/qsolistloader.h"
#include "logviews/searchmodel.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/searchresultsform.h"
#include "platform/userprompt.h"
#include "qsoedit/editqsldatedlg.h"
#include "qsoedit/groupqsodlg.h"
#include "qsoedit/manualqsodlg.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace {

// The popup of a list at least as wide as its widest item (with its icon).
void widenPopup(QComboBox *pBox, bool bWithIcon)
{
    // Measured in the popup view's own font, which can differ from that of the closed box.
    const QFontMetrics fm(pBox->view()->font());
    int iWidest = 0;
    for (int i = 0; i < pBox->count(); ++i)
        iWidest = std::max(iWidest, fm.horizontalAdvance(pBox->itemText(i)));
    if (bWithIcon)
        iWidest += pBox->iconSize().width();
    // Room for a vertical scroll bar and the view's margin is added, so the widest text is not cut
    // when the list is long enough to scroll.
    iWidest += pBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + pBox->view()->autoScrollMargin();
    pBox->view()->setMinimumWidth(iWidest);
}

// The progress of a change of n selected QSOs.
void showChangeProgress(CProgressDlg &progress, int n)
{
    progress.setProgressData(0, n, 1);
    progress.updateActionInfo(QCoreApplication::translate("SearchResultsDlg", "changing QSO data ...."));
    progress.updateStatusInfo(QString());
    // Modality must be set before show(); Qt ignores a change of it on a visible window. It keeps
    // input from the list window while the steps below process events.
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    // The work that follows runs on the GUI thread, so without this call the progress window could
    // stay unpainted.
    QCoreApplication::processEvents();
}

void stepProgress(CProgressDlg &progress)
{
    progress.stepIt();
    QCoreApplication::processEvents();
}

} // namespace

// Shared end of the actions that change listed QSOs. The preset must be cleared before
// buildCriteria() runs, because buildCriteria() returns the preset while there is one; after that
// the criteria come from the filter widgets.
void SearchResultsDlg::reloadAfterChange()
{
    m_pUi->checkBoxSelectAll->setChecked(false);
    m_pLoader->setPresetCriteria(QString());
    loadQsoList(buildCriteria());
}

// The ids are collected from the table first, so the marks go to what is selected at this moment
// and not to an older content of m_setSelected.
void SearchResultsDlg::setQslStateOfSelection(int flagBit, bool set, QDate date)
{
    collectSelection();
    setQslStateOfQsos(m_setSelected, flagBit, set, date);
}

// Reads each QSO from the log again, changes one flag bit and the date that belongs to it, and
// writes it back on its own. Unlike the group edit there is no common transaction here, so QSOs
// already written keep their change if a later one is not reached.
void SearchResultsDlg::setQslStateOfQsos(const QSet<int> &setIds, int flagBit, bool set, QDate date)
{
    // The set may be the window's own, which the reload below empties.
    const QSet<int> setMarked = setIds;
    CProgressDlg progress(this);
    showChangeProgress(progress, setMarked.size());

    CLogDb log(this);
    for (int iId : setMarked) {
        const QsoData oldQso = log.selectQsoByRecId(quint32(iId));
        // A record id of 0 means the log returned no such QSO. It is skipped, but the progress
        // still steps, so the count reaches the total.
        if (oldQso.uiRecId != 0) {
            QsoData qso = oldQso;
            QDate *pDate = nullptr;
            // Each bit has its own date field. The received marks are the sent marks shifted left
            // by 16 bits: 0x1 becomes 0x10000, 0x2 becomes 0x20000, 0x4 becomes 0x40000. For
            // another bit pDate stays null and only the flag changes.
            switch (flagBit) {
            case 0x1:
                pDate = &qso.dateQslSent;
                break;
            case 0x2:
                pDate = &qso.dateEQslSent;
                break;
            case 0x4:
                pDate = &qso.dateLoTWQslSent;
                break;
            case 0x10000:
                pDate = &qso.dateQslRcvd;
                break;
            case 0x20000:
                pDate = &qso.dateEQslRcvd;
                break;
            case 0x40000:
                pDate = &qso.dateLoTWQslRcvd;
                break;
            default:
                break;
            }
            // The other marks are kept: with flags 0x10001, setting 0x4 gives 0x10005, and
            // clearing 0x1 gives 0x10000.
            if (set)
                qso.qslFlags |= uint(flagBit);
            else
                qso.qslFlags &= ~uint(flagBit);
            // Clearing a mark also empties its date, whatever date the caller passed.
            if (pDate)
                *pDate = set ? date : QDate();
            log.updateQso(qso, oldQso);
        }
        stepProgress(progress);
    }
    progress.close();
    refreshFilterLists();
    reloadAfterChange();
}

// Common path of the six QSL mark actions. The field name only labels the dialog; flagBit decides
// what is changed. The dialog's check box chooses between setting and clearing, and a cancelled
// dialog leaves the log untouched.
void SearchResultsDlg::editQslMark(const QString &stField, int flagBit)
{
    CEditQSLDateDlg dlg(stField, this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    setQslStateOfSelection(flagBit, dlg.isChecked(), dlg.date());
}

void SearchResultsDlg::onEditQSLSent()
{
    editQslMark(tr("QSL Sent"), 0x1);
}

void SearchResultsDlg::onEditEQSLSent()
{
    editQslMark(tr("EQSL Sent"), 0x2);
}

void SearchResultsDlg::onEditLoTWQSLSent()
{
    editQslMark(tr("LoTW QSL Sent"), 0x4);
}

void SearchResultsDlg::onEditQSLRcvd()
{
    editQslMark(tr("QSL Rcvd"), 0x10000);
}

void SearchResultsDlg::onEditEQSLRcvd()
{
    editQslMark(tr("EQSL Rcvd"), 0x20000);
}

void SearchResultsDlg::onEditLoTWQSLRcvd()
{
    editQslMark(tr("LoTW QSL Rcvd"), 0x40000);
}

// Applies the values of one dialog to every selected QSO. The work runs in three stages: read and
// edit copies in memory, write them all at once, then announce the changes.
void SearchResultsDlg::onViewGroupEdit()
{
    CGroupQSODlg dlg(this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    const QsoData values = dlg.qso();
    collectSelection();
    CProgressDlg progress(this);
    showChangeProgress(progress, m_setSelected.size());

    // The edited records are made first, then written in one transaction:
    // a failure or a killed process leaves every QSO as it was. Events are
    // processed while the records are read, never while the transaction is
    // open, so no other save can join it.
    QList<QsoData> lstOld;
    // Runs parallel to lstOld: the same index in both lists is the same QSO before and after the
    // edit. Both must be appended to together, since the write and the signals below pair them by
    // position.
    QList<QsoData> lstNew;
    CLogDb log(this);
    for (int iId : qAsConst(m_setSelected)) {
        const QsoData oldQso = log.selectQsoByRecId(quint32(iId));
        if (oldQso.uiRecId != 0) {
            QsoData qso = oldQso;
            CGroupQSODlg::applyTo(values, qso);
            lstOld.append(oldQso);
            lstNew.append(qso);
        }
        stepProgress(progress);
    }
    progress.updateStatusInfo(tr("writing %1 QSO(s) ....").arg(lstNew.size()));
    // Last chance to paint the status text, as no events are processed during the write that
    // follows.
    QCoreApplication::processEvents();
    const bool bWritten = log.updateQsos(lstNew, lstOld);
    progress.close();
    if (!bWritten) {
        // The database's own message is preferred; the general error text is used when it is
        // blank.
        QString stReason = log.lastSqlError().trimmed();
        if (stReason.isEmpty())
            stReason = log.lastError();
        UserPrompt::instance()->warning(tr("Edit QSO(s)"),
                                        tr("The log could not be written; none of the %1 QSO(s) was changed.\n%2")
                                            .arg(lstNew.size())
                                            .arg(stReason));
    } else {
        // Announced only after the write succeeded. Each edit is reported as a deletion of the old
        // record followed by a save of the new one, so the order of the two signals matters.
        for (int i = 0; i < lstNew.size(); ++i) {
            emit signalLogViewDeleteQSO(this, lstOld.at(i), int(lstOld.at(i).uiRecId));
            emit signalLogViewSaveQSO(this, QList<QsoData> {lstNew.at(i)});
        }
    }
    refreshFilterLists();
    reloadAfterChange();
}

void SearchResultsDlg::slotCorrectQSO()
{
    // With nothing selected the action is meant for the whole list. Ticking the box has to fill
    // m_setSelected before setChecked() returns, because the set is tested again right after it.
    if (m_setSelected.isEmpty())
        m_pUi->checkBoxSelectAll->setChecked(true);
    if (m_setSelected.isEmpty())
        return;
    // A fixed copy of the ids, so the total shown and the loop stay in step even if the selection
    // changes while events are processed.
    const QList<int> lstIds = m_setSelected.values();
    CProgressDlg progress(this);
    progress.setProgressData(1, lstIds.size(), 1);
    progress.updateActionInfo(tr("Correction QSO data ...."));
    progress.updateStatusInfo(QString());
    progress.show();
    QCoreApplication::processEvents();

    // Every call is resolved anew.
    clearDxccCache();
    progress.updateStatusInfo(tr("Preparing data for %1 QSO's").arg(lstIds.size()));
    QList<QsoData> lstQsos;
    lstQsos.reserve(lstIds.size());
    {
        CLogDb log(this);
        for (int iId : lstIds) {
            QsoData qso = log.selectQsoByRecId(quint32(iId));
            if (qso.uiRecId != 0) {
                // The prefix entry and the entity come from the same look-up.
                qint32 iCode = -1;
                const qint32 iPfx = lookupDxcc(qso.stCall, nullptr, &iCode);
                // A look-up without a result gives a negative number. It is stored as 0, since
                // casting -1 to uint would store 4294967295.
                qso.uiDxPfx = iPfx >= 0 ? uint(iPfx) : 0;
                qso.iDxcc = iCode >= 0 ? uint(iCode) : 0;
                lstQsos.append(qso);
            }
            progress.stepIt();
        }
    }
    // The pointers lead into lstQsos, so they are taken only when it is complete; appending to it
    // later could leave them dangling.
    QList<QsoData *> lstPtrs;
    lstPtrs.reserve(lstQsos.size());
    for (QsoData &qso : lstQsos)
        lstPtrs.append(&qso);
    QList<int> lstWritten;
    CLogDb log(this);
    log.recoverQsoList(lstPtrs, lstWritten, &progress);
    progress.close();
    reloadAfterChange();
}

void SearchResultsDlg::onManualQSO()
{
    QsoData qso;
    qso.clear();
    // The dialog stores the QSO itself when it is accepted.
    CManualQSODlg dlg(true, qso, this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    // The new QSO may bring a band, mode or country that the log did not have, so the lists are
    // refilled before the search.
    refreshFilterLists();
    slotSearch();
}

void SearchResultsDlg::slotActionDelete()
{
    // slotDelete() works from m_setSelected, so the context menu's record has to be put there
    // first.
    m_setSelected = {int(m_currentRecord.uiRecId)};
    slotDelete();
}

void SearchResultsDlg::slotDelete()
{
    const QString stCriteria = buildCriteria();
    const int n = m_setSelected.size();
    // The counted total of the last load, not the rows fetched so far.
    const int iTotal = m_pLoader->lastCount();
    // The whole log is meant only when no filter narrows the list. With 250 QSOs counted and 100
    // selected, 100 differs from 250 and the ids are deleted one list at a time; with 250 selected
    // it counts as all. The test n > 0 keeps an empty selection in an empty log, 0 == 0, from
    // matching.
    const bool bWholeLog = stCriteria.isEmpty() && (m_pUi->checkBoxSelectAll->isChecked() || (n > 0 && n == iTotal));
    if (n == 0 && !bWholeLog)
        return;
    QString stText;
    if (bWholeLog)
        stText = tr("Delete all QSO?");
    else if (n == 1)
        stText = tr("Delete selected QSO?");
    else
        stText = tr("Delete %1 lines from the log?").arg(n);
    if (!UserPrompt::instance()->question(QCoreApplication::applicationName(), stText))
        return;

    CLogDb log(this);
    if (bWholeLog) {
        CProgressDlg progress;
        progress.setProgressData(0, 0, 1);
        progress.show();
        QCoreApplication::processEvents();
        log.deleteAllQsos();
        // An empty record with id -1 names no single QSO; the deletion by ids below sends the same
        // signal once for all its QSOs.
        emit signalLogViewDeleteQSO(this, QsoData(), -1);
        slotSearch();
        progress.close();
        return;
    }
    CProgressDlg progress(this);
    progress.setProgressData(0, n, 1);
    progress.setValue(0);
    progress.updateActionInfo(tr("Delete %1 QSO(s)").arg(n));
    progress.updateStatusInfo(tr("please wait ...."));
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    QCoreApplication::processEvents();
    QList<quint32> lstIds;
    lstIds.reserve(n);
    // This loop only gathers the ids, so the progress is full before the single deleteQsos() call
    // does the work.
    for (int iId : qAsConst(m_setSelected)) {
        lstIds.append(quint32(iId));
        progress.setValue(lstIds.size());
    }
    log.deleteQsos(lstIds);
    emit signalLogViewDeleteQSO(this, QsoData(), -1);
    progress.close();
    slotSearch();
}

void SearchResultsDlg::importLog(bool bAdif)
{
    SelectNameDlg dlg(bAdif ? tr("IMPORT from ADIF") : tr("IMPORT from Kova-3"), tr("Enter file name"), QString(), true,
                      this, bAdif ? tr("ADIF files (*.adi)") : tr("Kova-3 logs (*.log)"), QString());
    // The replace option exists for ADIF alone; bReplace below stays false for the other format.
    if (bAdif) {
        dlg.checkBox()->setText(tr("Replace existing"));
        dlg.checkBox()->setChecked(false);
        dlg.checkBox()->show();
    }
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    const bool bReplace = bAdif && dlg.checkBox()->isChecked();
    {
        CProgressDlg progress(this);
        progress.setWindowModality(Qt::WindowModal);
        progress.show();
        CHamLog hamLog;
        if (bAdif)
            hamLog.importAdif(dlg.fileName(), bReplace, &progress);
        else
            hamLog.importCsv(dlg.fileName(), &progress);
        progress.close();
    }
    refreshFilterLists();
    // Same reload as reloadAfterChange(), except that the select-all box keeps its state.
    m_pLoader->setPresetCriteria(QString());
    loadQsoList(buildCriteria());
}

void SearchResultsDlg::onImportFromADIF()
{
    importLog(true);
}

void SearchResultsDlg::onImportFromCSV()
{
    importLog(false);
}

void SearchResultsDlg::refreshFilterLists()
{
    SSearchResultForm &ui = *m_pUi;
    QComboBox *const apLists[] = {ui.cmbBandList, ui.cmbModeList, ui.cmbContestList, ui.cmbCountryList,
                                  ui.cmbPrefixList};
    for (QComboBox *pBox : apLists) {
        pBox->clear();
        pBox->setMaxVisibleItems(10);
    }
    CLogDb log(this);
    // The move gives the early read away, so later calls have none to hand over and the lists are
    // read anew.
    const CLogDb::FilterLists lists = log.runFilterListsTask(std::move(m_pListsRead));
    ui.cmbBandList->addItems(lists.lBands);
    for (const QString &stMode : lists.lModes) {
        // A submode is shown with its main mode: if FT4 belongs to MFSK, the entry reads "FT4
        // [MFSK]". The bare "FT4" is kept as item data, so the shown text can change without
        // affecting it.
        const QString stMain = QsoData::mainModeOfSubmode(stMode);
        const QString stText =
            stMain.isEmpty() || stMain == stMode ? stMode : stMode + QStringLiteral(" [") + stMain + QLatin1Char(']');
        ui.cmbModeList->addItem(stText, stMode);
    }
    // The entries must stay in the order of m_lstContests: the Cabrillo export uses the box's
    // current index directly as an index into that list. Do not sort this box.
    m_lstContests = loadContestList(QStringLiteral("contest.json"));
    for (int i = 0; i < m_lstContests.size(); ++i)
        ui.cmbContestList->addItem(m_lstContests.at(i)->Name(), i);

    const QHash<QString, int> &hCountries = lists.hCountries;
    // One country fills both boxes with the same code as item data. Germany with prefix DL and
    // code 230 becomes "Germany (DL)" in one and "DL (Germany)" in the other.
    for (auto it = hCountries.cbegin(); it != hCountries.cend(); ++it) {
        const QString &stName = it.key();
        const int iCode = it.value();
        const QString stPrefix = officialPrefixByDxccCode(iCode);
        ui.cmbCountryList->addItem(QIcon(flagByCountryName(stName)),
                                   stName + QStringLiteral(" (") + stPrefix + QLatin1Char(')'), iCode);
        ui.cmbCountryList->setItemData(ui.cmbCountryList->count() - 1, stName, Qt::ToolTipRole);
        ui.cmbPrefixList->addItem(stPrefix + QStringLiteral(" (") + stName + QLatin1Char(')'), iCode);
        ui.cmbPrefixList->setItemData(ui.cmbPrefixList->count() - 1, stName, Qt::ToolTipRole);
    }
    // The hash yields the countries in no useful order, so both boxes are sorted by text. This has
    // to wait until the loop is done, because the tooltips are set on the last row. Afterwards a
    // row number means nothing, and the code in the item data identifies the country.
    ui.cmbCountryList->model()->sort(0);
    ui.cmbPrefixList->model()->sort(0);

    widenPopup(ui.cmbModeList, false);
    widenPopup(ui.cmbContestList, false);
    widenPopup(ui.cmbCountryList, true);
    widenPopup(ui.cmbPrefixList, false);
    // Adding the first item to an empty combo box makes it current, so the index is reset to leave
    // nothing chosen in these boxes.
    for (QComboBox *pBox : {ui.cmbModeList, ui.cmbContestList, ui.cmbCountryList, ui.cmbPrefixList})
        pBox->setCurrentIndex(-1);
}

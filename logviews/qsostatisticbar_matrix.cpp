// The statistic bar's half that answers for the call being entered: the DXCC
// line, the band and mode matrix (with the contest module's verdicts in
// contest mode), the check-call star and the clicks into the QSO list.

#include "app/hub/mainservices.h"
#include "app/widgets/kovdockwidget.h"
#include "contest/contestmode.h"
#include "country/countrylist.h"
#include "country/resolver.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/qsostatisticbar.h"
#include "logviews/qsostatmatrix.h"
#include "logviews/searchresultsdlg.h"
#include "platform/userprompt.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

const char kMatrixHeaderStyle[] = "QHeaderView::section { background-color: rgba(79, 79, 79, 255); font: 75 14px "
                                  "\"MS Shell Dlg 2\"; color: rgba(180, 205, 229, 255); }";
// The record id of the one-QSO contest check of a cell (-80000 as unsigned).
const quint32 kMatrixCheckRecId = quint32(-80000);

// The function-local static is built on first use and shared by the whole process, so an opener
// set once applies to all statistic bars.
CQsoStatisticBarWdiget::QsoListOpener &qsoListOpener()
{
    static CQsoStatisticBarWdiget::QsoListOpener s_fn;
    return s_fn;
}

void matrixFocusLogBar()
{
    if (CMainServices *pServices = CMainServices::instance())
        pServices->focusLogBar();
}

// Null when the main services don't exist or have no contest mode, so callers must test the
// result.
CContestMode *runningContest()
{
    CMainServices *pServices = CMainServices::instance();
    return pServices ? pServices->contestMode() : nullptr;
}

// "'20m';'40m';" -> 20m, 40m: the trailing separator dropped, quotes taken off.
QStringList contestNameList(QString stText)
{
    if (stText.isEmpty())
        return {};
    stText.replace(QLatin1Char(';'), QLatin1Char(','));
    // The last character is dropped unchecked, so the text must end with a separator; without one,
    // the last name would lose a character.
    stText.chop(1);
    QStringList l = stText.split(QLatin1Char(','));
    for (QString &s : l) {
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
            s = s.mid(1, s.size() - 2);
    }
    return l;
}

} // namespace

void CQsoStatisticBarWdiget::setQsoListOpener(QsoListOpener fn)
{
    qsoListOpener() = std::move(fn);
}

// Puts the analysis back to "no call": prefix index -1 makes the band, mode, country and call
// clicks return early, and the emptied m_stCall lets OnCallChanged accept the same call again.
void CQsoStatisticBarWdiget::resetStatistics()
{
    m_stCountry.clear();
    m_stCall.clear();
    m_iPrefixIndex = -1;
    btnByCall->hide();
    btnByCountry->hide();
    // Passing the stored result back in keeps it and redraws the same star, so a reset doesn't
    // lose the last check result.
    slotCheckCallResult(nullptr, QsoData(), m_iCheckCallResult);
    listQSOStat->clear();
    listQSOStat->setRowCount(0);
    listQSOStat->setColumnCount(0);
    lblInfoData->clear();
}

// Fills the information line and sets m_iPrefixIndex and m_stCountry, even when the look-up fails.
// A negative index means no country was found and gives false. pGrid may be null when no position
// is known.
bool CQsoStatisticBarWdiget::lookUpCall(const QString &stCall, const GridPosition *pGrid)
{
    DxccInfoData info;
    m_iPrefixIndex = lookupDxccInfo(stCall, info, pGrid);
    m_stCountry = info.CountryName;
    if (m_iPrefixIndex < 0) {
        lblInfoData->setText(dxccNotFoundLine(stCall));
        return false;
    }
    lblInfoData->setText(dxccInfoLine(info));
    return true;
}

void CQsoStatisticBarWdiget::finishAnalysis()
{
    OnNewQSO();
    applyDisplaySettings();
}

void CQsoStatisticBarWdiget::OnCallChanged(QString _sCall)
{
    // This comparison must stay ahead of resetStatistics, which clears m_stCall.
    if (_sCall == m_stCall)
        return;
    resetStatistics();
    // Calls under two characters are not looked up: m_stCall stays empty after the reset and the
    // filter call is not touched.
    if (_sCall.size() < 2) {
        finishAnalysis();
        return;
    }
    lblCallState->hide();
    m_stCall = _sCall;
    setFilterCall(_sCall);
    if (!lookUpCall(_sCall, nullptr))
        return;
    // With the matrix dock hidden, the matrix is skipped, but the information line and the filter
    // are already up to date.
    if (m_pStatDock->isHidden()) {
        finishAnalysis();
        return;
    }
    if (buildMatrix(_sCall, false))
        finishAnalysis();
}

// Takes the call from the first QSO of the list. An empty list leaves the current statistics
// standing, because the reset comes after that test.
void CQsoStatisticBarWdiget::OnContestCallChanged(QList<QsoData> _qsoList)
{
    if (_qsoList.isEmpty()) {
        finishAnalysis();
        return;
    }
    const QString stCall = _qsoList.first().stCall;
    resetStatistics();
    lblCallState->hide();
    if (stCall.size() < 2) {
        finishAnalysis();
        return;
    }
    if (!lookUpCall(stCall, nullptr))
        return;
    if (buildMatrix(stCall, true))
        finishAnalysis();
}

// Repeats the look-up with a position once the locator has at least four characters. It renews the
// information line, prefix index and country; the matrix cells are not rebuilt.
void CQsoStatisticBarWdiget::OnLocatorChanged(QString _sCall, QString _sLoc)
{
    if (_sLoc.size() < 4)
        return;
    const GridPosition grid = locatorToGrid(_sLoc);
    lookUpCall(_sCall, &grid);
}

// Queries the log, overlays the contest verdicts, then fills the table. True tells the caller to
// run finishAnalysis; false means an error has already been shown. Needs m_iPrefixIndex from
// lookUpCall.
bool CQsoStatisticBarWdiget::buildMatrix(const QString &stCall, bool bContestList)
{
    CContestMode *pContest = nullptr;
    if (m_bContestMode) {
        lblCallState->show();
        pContest = runningContest();
    }
    SStatMatrixQuery query;
    query.stCall = stCall;
    query.iPrefixIndex = m_iPrefixIndex;
    // False just for a contest list outside contest mode: with bContestList true and
    // m_bContestMode false, both halves are false.
    query.bCallFilter = !bContestList || m_bContestMode;
    query.bContestOnly = m_bContestMode;
    query.lstBands = m_lstContestBands;
    query.lstModes = m_lstContestModes;
    for (const SShowItem &item : m_pSettingsDlg->modes()) {
        if (!item.show)
            query.lstHiddenModes.append(item.name);
    }
    SStatMatrix matrix = buildStatMatrix(query);
    if (matrix.failure == SStatMatrix::NoLogbook)
        return true; // an empty matrix; the short log says the rest
    if (matrix.failure == SStatMatrix::SizeQuery) {
        showDatabaseError(matrix.stError);
        return false;
    }
    if (!matrix.ok()) {
        lblInfoData->setText(QStringLiteral(" --> Error!!!"));
        return false;
    }
    // After the reset in OnContestCallChanged m_stCall is empty; it is set here only if the query
    // saw the call, the same condition that shows btnByCall below.
    if (bContestList && matrix.bCallSeen) {
        m_stCall = stCall;
        setFilterCall(stCall);
    }
    // Remember which cells the log filled before the contest verdicts are applied, so that the red
    // and blue icons below mark log entries only.
    QVector<QVector<bool>> vFromLog(matrix.lstModes.size());
    for (int r = 0; r < matrix.lstModes.size(); ++r) {
        for (int c = 0; c < matrix.lstBands.size(); ++c)
            vFromLog[r].append(matrix.cell(r, c).bFilled);
    }
    if (m_bContestMode && pContest) {
        if (bContestList) {
            QsoData qso;
            qso.stCall = stCall;
            // One check answers for the whole matrix. Its states are handed out in the order
            // applyContestStates asks for them, so both orders must agree. When the list runs out,
            // the rest get -1: with three states, a fourth request yields -1.
            const QList<qint32> lStates = pContest->checkWholeQsoState(qso);
            int iNext = 0;
            applyContestStates(matrix, [&](int, int) { return iNext < lStates.size() ? lStates.at(iNext++) : -1; });
        } else {
            // Here each requested cell gets its own check, with a QSO made of the call and that
            // cell's mode and band.
            applyContestStates(matrix, [&](int r, int c) {
                QsoData qso;
                qso.stCall = stCall;
                qso.stMode = matrix.lstModes.at(r);
                qso.stBand = matrix.lstBands.at(c);
                // The answer is a map keyed by record id, so the same constant must be used here
                // and when reading the verdict; as unsigned it is 4294887296.
                qso.uiRecId = kMatrixCheckRecId;
                QJsonObject extra;
                const QMap<quint32, QSO_STATE> answer = pContest->checkQsoState({qso}, extra, SubTypeCheckCall(0));
                return statCellStateOfAnswer(answer, kMatrixCheckRecId);
            });
        }
    }

    listQSOStat->setRowCount(matrix.lstModes.size());
    listQSOStat->setColumnCount(matrix.lstBands.size());
    // onSelectBand and onSelectMode read these header texts back as search criteria, so they must
    // remain the plain band and mode names.
    listQSOStat->setHorizontalHeaderLabels(matrix.lstBands);
    listQSOStat->setVerticalHeaderLabels(matrix.lstModes);
    const QIcon redIcon(QStringLiteral(":/res/document_plain_red24x24.png"));
    const QIcon blueIcon(QStringLiteral(":/res/document_plain_blue24x24.png"));
    for (int r = 0; r < matrix.lstModes.size(); ++r) {
        for (int c = 0; c < matrix.lstBands.size(); ++c) {
            const SStatMatrixCell &cell = matrix.cell(r, c);
            // A cell without an item has no criteria, so a click on it merely returns the focus to
            // the log bar.
            if (!cell.bFilled)
                continue;
            auto *pItem = new QTableWidgetItem();
            pItem->setTextAlignment(Qt::AlignVCenter);
            pItem->setData(Qt::DisplayRole, cell.iValue);
            pItem->setToolTip(tr("Amount QSO's %1").arg(cell.iCount));
            // OnShowDetails reads the cell's search criteria from this role.
            pItem->setData(Qt::UserRole, cell.stCriteria);
            if (vFromLog.at(r).at(c))
                pItem->setData(Qt::DecorationRole, cell.bHasCall ? redIcon : blueIcon);
            // The table takes ownership of the item; the clear() in resetStatistics deletes it.
            listQSOStat->setItem(r, c, pItem);
        }
    }
    btnByCall->setVisible(matrix.bCallSeen);
    btnByCountry->show();
    listQSOStat->horizontalHeader()->setStyleSheet(QLatin1String(kMatrixHeaderStyle));
    // Must follow the header labels and style, since the corner button is sized from the headers.
    resizeCorner();
    return true;
}

void CQsoStatisticBarWdiget::slotActiveContestMode(QObject *, bool bContetstMode)
{
    slotSetContestMode(bContetstMode);
}

void CQsoStatisticBarWdiget::slotSetContestMode(bool mode)
{
    m_bContestMode = mode;
    m_iCheckCallResult = -1;
    // Cleared first, so leaving contest mode, or entering it with no contest module present, gives
    // the matrix query empty band and mode lists.
    m_lstContestBands.clear();
    m_lstContestModes.clear();
    m_pSettingsDlg->setContestMode(mode);
    if (mode) {
        lblCallState->show();
        if (CContestMode *pContest = runningContest()) {
            m_lstContestBands = contestNameList(pContest->validBands());
            m_lstContestModes = contestNameList(pContest->validModes());
        }
    } else {
        lblCallState->hide();
    }
    updateLegendColors();
    OnNewQSO();
}

// Stores the result and draws its star. Results 2 and 3 share the yellow one; a value outside 0 to
// 4, such as the initial -1, clears the picture. Whether the label is visible is decided
// elsewhere.
void CQsoStatisticBarWdiget::slotCheckCallResult(QObject *, QsoData, int result)
{
    m_iCheckCallResult = result;
    const char *szPicture = nullptr;
    switch (result) {
    case 0:
        szPicture = ":/res/24x24/star_blue.png";
        break;
    case 1:
        szPicture = ":/res/24x24/star_green.png";
        break;
    case 2:
    case 3:
        szPicture = ":/res/24x24/star_yellow.png";
        break;
    case 4:
        szPicture = ":/res/24x24/star_grey.png";
        break;
    default:
        break;
    }
    lblCallState->setPixmap(szPicture ? QPixmap(QLatin1String(szPicture)) : QPixmap());
}

// Lays the country button over the table's top left corner, with the flag as icon or a general
// picture if no flag loads.
void CQsoStatisticBarWdiget::resizeCorner()
{
    const QString stFlag = flagByPrefixIndex(m_iPrefixIndex);
    const QPixmap flag = stFlag.isEmpty() ? QPixmap() : QPixmap(stFlag);
    if (flag.isNull()) {
        btnByCountry->setIcon(QIcon(QStringLiteral(":/res/environment_view24x24.png")));
    } else {
        btnByCountry->setIcon(QIcon(flag));
        const QString stName = countryNameByPrefixIndex(m_iPrefixIndex);
        if (!stName.isEmpty())
            btnByCountry->setToolTip(stName);
    }
    // At least 24 pixels wide: a 10 pixel row header still gives 24, one of 60 gives 60.
    const int w = qMax(24, listQSOStat->verticalHeader()->width());
    btnByCountry->setGeometry(1, 1, w, listQSOStat->horizontalHeader()->height());
}

// --- into the QSO list ---

void CQsoStatisticBarWdiget::openQsoList(const QString &stCriteria)
{
    // An installed opener replaces the dialog; the refresh and the return of focus below happen
    // either way.
    if (qsoListOpener()) {
        qsoListOpener()(this, stCriteria);
    } else {
        SearchResultsDlg dlg(this, stCriteria);
        UserPrompt::instance()->runDialog(&dlg);
    }
    OnNewQSO();
    matrixFocusLogBar();
}

void CQsoStatisticBarWdiget::OnShowDetails(QModelIndex index)
{
    const QString stCriteria = index.data(Qt::UserRole).toString();
    // A cell's criteria must have exactly three parts separated by semicolons. An empty text
    // splits into one part and so opens nothing.
    if (stCriteria.split(QLatin1Char(';')).size() == 3)
        openQsoList(stCriteria);
    else
        matrixFocusLogBar();
}

void CQsoStatisticBarWdiget::onSelectBand(int _iCol)
{
    const QTableWidgetItem *pHeader = _iCol >= 0 ? listQSOStat->horizontalHeaderItem(_iCol) : nullptr;
    if (m_iPrefixIndex < 0 || !pHeader || pHeader->text().isEmpty())
        return;
    // For a column headed 20m and prefix index 110 this gives "band=20m;dxccpfx=110".
    openQsoList(QStringLiteral("band=%1;dxccpfx=%2").arg(pHeader->text()).arg(m_iPrefixIndex));
}

void CQsoStatisticBarWdiget::onSelectMode(int _iRow)
{
    const QTableWidgetItem *pHeader = _iRow >= 0 ? listQSOStat->verticalHeaderItem(_iRow) : nullptr;
    if (m_iPrefixIndex < 0 || !pHeader || pHeader->text().isEmpty())
        return;
    openQsoList(QStringLiteral("mode=%1;dxccpfx=%2").arg(pHeader->text()).arg(m_iPrefixIndex));
}

void CQsoStatisticBarWdiget::onSelectAll()
{
    if (m_iPrefixIndex < 0)
        return;
    openQsoList(QStringLiteral("dxccpfx=%1").arg(m_iPrefixIndex));
}

void CQsoStatisticBarWdiget::onShowDetailsByCall()
{
    // The criteria use only the call, but a found prefix is still required, so nothing opens after
    // a reset or a failed look-up.
    if (m_iPrefixIndex < 0)
        return;
    openQsoList(QStringLiteral("stcall=%1").arg(m_stCall));
}

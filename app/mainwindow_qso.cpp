// The main window's shared QSO queries and its status line: QSO states for the windows that
// colour calls, spots of calls the program noticed, the cut numbers of the
// active CW window.

#include "app/mainwindow.h"
#include "cluster/kovdxdata.h"
#include "cluster/kovdxdatacontainer.h"
#include "cluster/workedindex.h"
#include "contest/contestmode.h"
#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStatusBar>

Q_LOGGING_CATEGORY(lcMainWindowMacros, "kova.app.macros")

QMap<uint, int> MainWindow::getQsoStates(const QList<QsoData> &list)
{
    if (m_pContestMode) {
        QMap<uint, int> states = m_pContestMode->checkQsoState(list, QJsonObject(), 0);
        states.remove(0);
        return states;
    }
    return CWorkedIndex::instance().qsoStates(list);
}

bool MainWindow::isExchValid(const QString &stExchange)
{
    return m_pContestMode && m_pContestMode->isExchValid(stExchange) != 0;
}

void MainWindow::addQsoSpot(const QsoData &qso, int iState, int iSource)
{
    CKovDxData spot;
    spot.m_stCall = qso.stCall;
    spot.m_iFq = qso.uiFqRx / 1000.0;
    spot.m_stMode = qso.stMode;
    spot.m_stBand = qso.stBand;
    spot.m_timeUTC = QDateTime::currentDateTimeUtc();
    spot.m_dxQSOSource = iSource;
    spot.m_dxQSOState = iState;
    spot.setValid(true);
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = qso.stMyCall;
    spot.addSpotter(spotter);
    // The cluster bar joins here when it exists; until then the store.
    if (m_pDxDataContainer)
        m_pDxDataContainer->addDxData(&spot);
}

void MainWindow::applyCutNumbers(QString &stText) const
{
    if (!g_pFocusedRxDock)
        return;
    auto *pView = g_pFocusedRxDock->findChild<CRxView *>(QStringLiteral("rxView"));
    if (!pView || !pView->mode() || pView->modeName() != QLatin1String("CW"))
        return;
    CKovMode *pMode = pView->mode();
    if (pMode->cutZeroAsT())
        stText.replace(QLatin1Char('0'), QLatin1Char('T'));
    if (pMode->cutOneAsA())
        stText.replace(QLatin1Char('1'), QLatin1Char('A'));
    if (pMode->cutNineAsN())
        stText.replace(QLatin1Char('9'), QLatin1Char('N'));
}

void MainWindow::statusMessage(const QString &stText)
{
    if (QStatusBar *pBar = statusBar())
        pBar->showMessage(stText, 5000);
}

void MainWindow::runSingleMacro(const QString &stTag)
{
    qCInfo(lcMainWindowMacros) << "runSingleMacro" << stTag;
    // A raw CAT command: the text up to the next ">" goes to every CAT bar.
    static const struct
    {
        const char *pszPrefix;
        bool bHex;
    } kCatTags[] = {{"<CATCMDHEX:", true}, {"<CATCMD:", false}};
    for (const auto &tag : kCatTags) {
        const QLatin1String prefix(tag.pszPrefix);
        const int iStart = stTag.indexOf(prefix);
        if (iStart < 0)
            continue;
        const int iFrom = iStart + prefix.size();
        const int iEnd = stTag.indexOf(QLatin1Char('>'), iFrom);
        emit signalCatSendCatCommand(stTag.mid(iFrom, iEnd < 0 ? -1 : iEnd - iFrom), tag.bHex);
        return;
    }
}

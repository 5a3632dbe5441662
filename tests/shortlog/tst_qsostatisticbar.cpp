// The statistic bar offscreen over the logbook fixture: its first start,
// saved state and the no-save flag, the page buttons, the Del. icon, the
// in-place edit through the hub, the matrix dock's hide request, the legend,
// the focus hand-back and how cells read.

#include "../common/fakemainservices.h"
#include "../common/filledlogbook.h"
#include "../common/peertools.h"
#include "app/hub/managerslotsignal.h"
#include "app/widgets/kovdockwidget.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/dlgqsostatisticconfig.h"
#include "logviews/logtabledelegate.h"
#include "logviews/qsostatisticbar.h"
#include "platform/scriptedprompt.h"
#include "qsoedit/manualqsodlg.h"
#include "tests/common/dialogprompt.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstQsoStatisticBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStart();
    void noSaveFlagWritesNothing();
    void refusedHeaderStateTakesDefault();
    void pageButtons();
    void deleteIcon();
    void inPlaceEditAnnouncedThroughHub();
    void editIconRunsQsoDialog();
    void dockHideRequestAndButton();
    void storedHiddenDockStaysHidden();
    void legendOnHover();
    void releaseHandsFocusBack();
    void cellsRead();
    void callChangeFiltersPage();
    void contestWindowOfRunningContest();

private:
    std::unique_ptr<CQsoStatisticBar> makeBar();
    QString iniFile() const { return m_dir->filePath(QStringLiteral("Kova4.ini")); }
    QString dbFile() const { return m_dir->filePath(QStringLiteral("log.db3")); }
    static QTableView *table(CQsoStatisticBar &bar) { return bar.findChild<QTableView *>(QStringLiteral("Short Log")); }

    ScriptedUserPrompt m_prompt;
    FakeMainServices m_services;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CDBQuorvel> m_db;
};

void TstQsoStatisticBar::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.*.debug=false\nkova.*.info=false"));
    QVERIFY(kovatest::loadFixtureCountries());
}

void TstQsoStatisticBar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    setSettingsFile(iniFile());
    Settings::setSavingDisabled(false);
    m_db = std::make_unique<CDBQuorvel>();
    QVERIFY(m_db->openFile(dbFile()));
    m_prompt.m_lEntries.clear();
    m_prompt.m_qAnswers.clear();
    m_services.m_lCommands.clear();
}

void TstQsoStatisticBar::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

std::unique_ptr<CQsoStatisticBar> TstQsoStatisticBar::makeBar()
{
    auto pBar = std::make_unique<CQsoStatisticBar>();
    pBar->resize(1200, 500);
    return pBar;
}

void TstQsoStatisticBar::firstStart()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QTableView *pTable = table(*pBar);
    QVERIFY(pTable);
    QCOMPARE(pTable->model()->columnCount(), int(kShortLogColumnCount));
    QCOMPARE(pTable->model()->rowCount(), 25);
    for (int i = 0; i < kShortLogColumnCount; ++i)
        QCOMPARE(pTable->isColumnHidden(i), i == kShortLogExchSent || i == kShortLogExchRcvd);
    QCOMPARE(pTable->model()->headerData(kShortLogCall, Qt::Horizontal).toString(), QStringLiteral("Call"));
    QCOMPARE(pTable->model()->headerData(kShortLogFreqRx, Qt::Horizontal).toString(), QStringLiteral("Freq.(Hz)"));
    auto *pDock = pBar->findChild<CKovDockWidget *>(QStringLiteral("QSO_SHORT_LOG"));
    QVERIFY(pDock);
    QVERIFY(pDock->isVisible());
    QCOMPARE(pDock->widget()->objectName(), QStringLiteral("QSO Stat"));
    auto *pLegend = pBar->findChild<QWidget *>(QStringLiteral("legendBar"));
    QVERIFY(pLegend);
    QMetaObject::invokeMethod(pBar->findChild<QLabel *>(QStringLiteral("lblInfo1")), "hovered", Q_ARG(bool, true));
    QVERIFY(!pLegend->isVisible());

    // Closing writes the widget's state and the bar's.
    pBar.reset();
    Settings settings;
    QVERIFY(!settings.value(QStringLiteral("Panels/QsoStatisticBarWdiget/table_state")).toString().isEmpty());
    QCOMPARE(settings.value(QStringLiteral("Panels/QsoStatisticBarWdiget/isHidden")).toBool(), false);
    QVERIFY(settings.contains(QStringLiteral("Panels/QsoStatisticBar/state")));
}

void TstQsoStatisticBar::noSaveFlagWritesNothing()
{
    Settings::setSavingDisabled(true);
    {
        auto pBar = makeBar();
        pBar->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
        pBar->hide();
        pBar->widget()->settingsDialog()->saveSettings();
    }
    Settings::setSavingDisabled(false);
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    QCOMPARE(settings.allKeys(), QStringList());
}

// A stored header state the header refuses gives the first start's header.
void TstQsoStatisticBar::refusedHeaderStateTakesDefault()
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QsoStatisticBarWdiget/table_state"), QStringLiteral("00ff12zz"));
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QVERIFY(table(*pBar)->isColumnHidden(kShortLogExchSent));
    QVERIFY(table(*pBar)->isColumnHidden(kShortLogExchRcvd));
    QVERIFY(!table(*pBar)->isColumnHidden(kShortLogCall));
}

// 30 QSOs: the page grows 25, 50, 75 and no further; it never shrinks below 25.
void TstQsoStatisticBar::pageButtons()
{
    QVERIFY(kovatest::fillLogbookFixture(30).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pUp = pBar->findChild<QPushButton *>(QStringLiteral("btnIncrementPageSize"));
    auto *pDown = pBar->findChild<QPushButton *>(QStringLiteral("btnDecrementPageSize"));
    QVERIFY(pUp && pDown);
    QCOMPARE(table(*pBar)->model()->rowCount(), 25);
    QList<int> lSizes;
    for (int i = 0; i < 4; ++i) {
        pUp->click();
        lSizes << pBar->widget()->pageSize();
    }
    QCOMPARE(lSizes, (QList<int> {50, 75, 75, 75}));
    QCOMPARE(table(*pBar)->model()->rowCount(), 30);
    for (int i = 0; i < 4; ++i)
        pDown->click();
    QCOMPARE(pBar->widget()->pageSize(), 25);
    // The buttons sit over the table's corner.
    const QHeaderView *pV = table(*pBar)->verticalHeader();
    QCOMPARE(pUp->geometry(), QRect(1, 1, pV->width(), table(*pBar)->horizontalHeader()->height() / 2));
}

// The Del. icon asks; No keeps the QSO, Yes deletes and announces it.
void TstQsoStatisticBar::deleteIcon()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QSignalSpy spyDelete(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSDeleteQSO);
    QTableView *pTable = table(*pBar);
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(1);
    const QString stCall = pTable->model()->index(1, kShortLogCall).data().toString();

    m_prompt.m_qAnswers.enqueue(false);
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogDel));
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("question"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("Delete"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stText, QStringLiteral("Do you want to delete this QSO?"));
    QCOMPARE(spyDelete.count(), 0);
    QCOMPARE(pTable->model()->rowCount(), 5);

    m_prompt.m_qAnswers.enqueue(true);
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogDel));
    QCOMPARE(spyDelete.count(), 1);
    QCOMPARE(spyDelete.at(0).at(2).toInt(), int(uiRecId));
    QCOMPARE(spyDelete.at(0).at(1).value<QsoData>().stCall, stCall);
    QCOMPARE(pTable->model()->rowCount(), 4);
    QCOMPARE(
        peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO where recId = %1").arg(uiRecId)),
        QStringList {"0"});
    QVERIFY(m_services.m_lCommands.contains(QStringLiteral("focusLogBar")));

    // The context menu's deletion is announced as well.
    m_prompt.m_qAnswers.enqueue(true);
    pTable->setCurrentIndex(pTable->model()->index(0, kShortLogCall));
    pBar->widget()->slotDataTableDeleteAction();
    QCOMPARE(spyDelete.count(), 2);
    QCOMPARE(pTable->model()->rowCount(), 3);
}

// An edit of the Call cell: the same record rewritten, announced as the
// old QSO's deletion followed by the new one's save.
void TstQsoStatisticBar::inPlaceEditAnnouncedThroughHub()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList lOrder;
    QList<QsoData> lSaved;
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, [&](QObject *, QsoData q, int iRecId) {
        lOrder << QStringLiteral("delete %1 %2").arg(q.stCall).arg(iRecId);
    });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, [&](QObject *, QsoData &q) {
        lOrder << QStringLiteral("save %1 %2").arg(q.stCall).arg(q.uiRecId);
        lSaved << q;
    });
    QTableView *pTable = table(*pBar);
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(2);
    const QString stOld = pTable->model()->index(2, kShortLogCall).data().toString();

    QVERIFY(pTable->model()->setData(pTable->model()->index(2, kShortLogTime), QStringLiteral("25:00:00")));
    QCOMPARE(lOrder, QStringList());
    QVERIFY(pTable->model()->setData(pTable->model()->index(2, kShortLogCall), QStringLiteral("k1abc")));
    QCOMPARE(lOrder, (QStringList {QStringLiteral("delete %1 %2").arg(stOld).arg(uiRecId),
                                   QStringLiteral("save K1ABC %1").arg(uiRecId)}));
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select recId, stCall from tbl_logQSO where recId = %1 or "
                                                       "stCall = 'K1ABC'")
                                            .arg(uiRecId)),
             QStringList {QStringLiteral("%1|K1ABC").arg(uiRecId)});
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO")), QStringList {"5"});
    // The page shows the stored call after the hub's reload.
    QCOMPARE(pTable->model()->index(pBar->widget()->model()->rowOfRecId(uiRecId), kShortLogCall).data().toString(),
             QStringLiteral("K1ABC"));
    disconnect(c1);
    disconnect(c2);
}

// The Edt. icon and the menu's "Edit QSO" open the QSO dialog on the row's
// QSO; only a dialog that saved is announced, as delete then save.
void TstQsoStatisticBar::editIconRunsQsoDialog()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList lOrder;
    auto c1 = connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this, [&](QObject *, QsoData q, int iRecId) {
        lOrder << QStringLiteral("delete %1 %2 %3").arg(q.stCall, q.stName).arg(iRecId);
    });
    auto c2 = connect(pHub, &CManagerSlotSignal::signalSaveQSO, this, [&](QObject *, QsoData &q) {
        lOrder << QStringLiteral("save %1 %2 %3").arg(q.stCall, q.stName).arg(q.uiRecId);
    });
    QTableView *pTable = table(*pBar);
    const quint32 uiRecId = pBar->widget()->model()->recIdAt(1);
    const QString stCall = pTable->model()->index(1, kShortLogCall).data().toString();

    // Cancelled: nothing written, nothing announced.
    pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogEdt));
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stKind, QStringLiteral("dialog"));
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("dlgManualQSO"));
    QCOMPARE(lOrder, QStringList());
    QVERIFY(m_services.m_lCommands.contains(QStringLiteral("focusLogBar")));

    // Saved: the name typed into the dialog is in the row and announced.
    struct SavingPrompt : kovatest::DialogPrompt
    {
        QString stShownCall;
        bool runDialog(QObject *pDialog) override
        {
            auto *pDlg = qobject_cast<CManualQSODlg *>(pDialog);
            if (!pDlg)
                return false;
            stShownCall = pDlg->findChild<QLineEdit *>(QStringLiteral("edtCall"))->text();
            pDlg->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("Hans"));
            pDlg->accept();
            return pDlg->result() == QDialog::Accepted;
        }
    };
    {
        SavingPrompt saving;
        pBar->widget()->OnSelectChanged(pTable->model()->index(1, kShortLogEdt));
        QCOMPARE(saving.stShownCall, stCall);
    }
    UserPrompt::setInstance(&m_prompt);
    QCOMPARE(lOrder, (QStringList {QStringLiteral("delete %1  %2").arg(stCall).arg(uiRecId),
                                   QStringLiteral("save %1 Hans %2").arg(stCall).arg(uiRecId)}));
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select stName from tbl_logQSO where recId = %1").arg(uiRecId)),
             QStringList {"Hans"});
    QCOMPARE(peer::sqliteRows(dbFile(), QStringLiteral("select count(*) from tbl_logQSO")), QStringList {"5"});

    // The context menu's "Edit QSO" takes the current row the same way.
    m_prompt.m_lEntries.clear();
    pTable->setCurrentIndex(pTable->model()->index(3, kShortLogCall));
    pBar->widget()->slotDataTableEditAction();
    QCOMPARE(m_prompt.m_lEntries.size(), 1);
    QCOMPARE(m_prompt.m_lEntries.at(0).stTitle, QStringLiteral("dlgManualQSO"));
    disconnect(c1);
    disconnect(c2);
}

void TstQsoStatisticBar::dockHideRequestAndButton()
{
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    CKovDockWidget *pDock = pBar->widget()->statDock();
    const auto panelShown = [&] {
        for (const SShowItem &item : pBar->widget()->settingsDialog()->panels())
            if (item.name == QLatin1String("QSO Stat"))
                return item.show;
        return false;
    };
    QVERIFY(pDock->isVisible());
    emit pDock->signalHideKovDockWidget();
    QVERIFY(!pDock->isVisible());
    QVERIFY(!panelShown());
    pBar->findChild<QPushButton *>(QStringLiteral("btnShowHideStats"))->click();
    QVERIFY(pDock->isVisible());
    QVERIFY(panelShown());
}

void TstQsoStatisticBar::storedHiddenDockStaysHidden()
{
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QsoStatisticBarWdiget/isHidden"), true);
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QVERIFY(!pBar->widget()->statDock()->isVisible());
}

// With "Legend" on, hovering shows the legend 4 px below lblInfo1 with the
// state colours, which follow a colour change.
void TstQsoStatisticBar::legendOnHover()
{
    CGlobalSettings colours;
    globalSettings = &colours;
    {
        Settings settings;
        settings.setValue(QStringLiteral("Panels/QSOStatBar/Settings/Legend"), true);
    }
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pInfo = pBar->findChild<QLabel *>(QStringLiteral("lblInfo1"));
    auto *pLegend = pBar->findChild<QWidget *>(QStringLiteral("legendBar"));
    QMetaObject::invokeMethod(pInfo, "hovered", Q_ARG(bool, true));
    QVERIFY(pLegend->isVisible());
    QVERIFY(pLegend->isWindow());
    QCOMPARE(pLegend->pos(), pInfo->mapToGlobal(pInfo->rect().bottomLeft()) + QPoint(0, 4));
    auto *pNew = pLegend->findChild<QLabel *>(QStringLiteral("iconLegend_New"));
    QVERIFY(pNew->styleSheet().contains(colours.qsoStateColor(1).name()));
    colours.setQsoStateColor(1, QColor(QStringLiteral("#123456")));
    colours.notifyChanged();
    QCOMPARE(pNew->styleSheet(), QStringLiteral("border: none; background-color: #123456;"));
    QMetaObject::invokeMethod(pInfo, "hovered", Q_ARG(bool, false));
    QVERIFY(!pLegend->isVisible());
    pBar.reset();
    globalSettings = nullptr;
}

void TstQsoStatisticBar::releaseHandsFocusBack()
{
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    auto *pInfoData = pBar->findChild<QLabel *>(QStringLiteral("lblInfoData"));
    QTest::mouseRelease(pInfoData, Qt::LeftButton);
    const int nAfterLabel = m_services.m_lCommands.count(QStringLiteral("focusLogBar"));
    QVERIFY(nAfterLabel >= 1);
    QTest::mouseClick(pBar->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(m_services.m_lCommands.count(QStringLiteral("focusLogBar")) > nAfterLabel);
}

// Frequencies with thousands separators, the call bold (read from the
// painted cells: the bold cell has more ink than a plain one of the text).
void TstQsoStatisticBar::cellsRead()
{
    QVERIFY(kovatest::fillLogbookFixture(5).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    QTableView *pTable = table(*pBar);
    const QModelIndex freq = pTable->model()->index(0, kShortLogFreqTx);
    QCOMPARE(CLogTableDelegate::displayText(freq),
             QLocale(QLocale::English, QLocale::UnitedStates).toString(freq.data().toULongLong()));
    QVERIFY(CLogTableDelegate::displayText(freq).contains(QLatin1Char(',')));
    QStandardItemModel other(1, 6);
    other.setData(other.index(0, 5), 14074000);
    QCOMPARE(CLogTableDelegate::displayText(other.index(0, 5)), QStringLiteral("14074000"));

    // Paint the call cell with the table's delegate, bold against plain.
    const auto ink = [&](const QModelIndex &idx) {
        QImage img(200, 30, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.rect = img.rect();
        opt.font = pTable->font();
        opt.palette.setColor(QPalette::Text, Qt::black);
        opt.backgroundBrush = Qt::white;
        p.setPen(Qt::NoPen);
        pTable->itemDelegate()->paint(&p, opt, idx);
        p.end();
        int n = 0;
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 6; x < img.width() - 2; ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    QStandardItemModel plain(1, 9);
    plain.setData(plain.index(0, 8), pTable->model()->index(0, kShortLogCall).data());
    QVERIFY(ink(pTable->model()->index(0, kShortLogCall)) > ink(plain.index(0, 8)));
}

// A call typed in the log bar narrows the page when the call filter is on
// (the default), and a saved QSO clears the analysed call.
void TstQsoStatisticBar::callChangeFiltersPage()
{
    QVERIFY(kovatest::fillLogbookFixture(120).bOk);
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    pBar->OnCallChanged(nullptr, kovatest::fixtureCall(0));
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    pBar->OnCallChanged(nullptr, QStringLiteral("ZZ9ZZZ"));
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    // The main window's connection: the bar reloads after the widget has
    // heard of the save.
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSaveQSO, pBar.get(),
            qOverload<QObject *, QsoData>(&CQsoStatisticBar::OnNewQSO));
    QsoData qso;
    emit CManagerSlotSignal::instance()->signalSaveQSO(nullptr, qso);
    QCOMPARE(pBar->currentCall(), QString());
    QCOMPARE(table(*pBar)->model()->rowCount(), 25);
}

// In contest mode the page holds the running contest's QSOs: a fake contest
// from 2024-03-05 00:00 to 2024-03-06 00:00 UTC lists the QSOs at both ends
// and not those one second outside.
void TstQsoStatisticBar::contestWindowOfRunningContest()
{
    const QDateTime dtStart(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    const QDateTime dtEnd = dtStart.addDays(1);
    CLogDb log;
    for (const auto &q :
         {qMakePair(QStringLiteral("K1BEF"), dtStart.addSecs(-1)), qMakePair(QStringLiteral("K1STA"), dtStart),
          qMakePair(QStringLiteral("K1END"), dtEnd), qMakePair(QStringLiteral("K1AFT"), dtEnd.addSecs(1))}) {
        QsoData qso;
        qso.stCall = q.first;
        qso.stMode = QStringLiteral("CW");
        qso.dtStartTime = q.second;
        qso.dtEndTime = q.second;
        QVERIFY(log.insertQso(qso));
    }
    CContestMode contest;
    SContestSettings definition;
    definition.setStartDate(dtStart);
    definition.setEndDate(dtEnd);
    contest.setDefinition(definition);
    m_services.m_pContestMode = &contest;
    auto pBar = makeBar();
    pBar->show();
    QVERIFY(QTest::qWaitForWindowExposed(pBar.get()));
    // The first page is loaded as in contest mode: a running contest limits it.
    QCOMPARE(table(*pBar)->model()->rowCount(), 2);
    pBar->OnNewQSO();
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
    QStringList lCalls;
    for (int i = 0; i < table(*pBar)->model()->rowCount(); ++i)
        lCalls << table(*pBar)->model()->index(i, kShortLogCall).data().toString();
    QCOMPARE(lCalls, (QStringList {"K1STA", "K1END"}));
    emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, false);
    QCOMPARE(table(*pBar)->model()->rowCount(), 4);
    pBar.reset();
    m_services.m_pContestMode = nullptr;
}

QTEST_MAIN(TstQsoStatisticBar)
#include "tst_qsostatisticbar.moc"

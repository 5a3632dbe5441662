// The cluster panel's controls, driven by clicks on the shown panel: the
// QSO-state buttons and their icons, the header, the table's clicks with
// "tuneRX" and "modeOnClick", the hold of the countdown by mouse moves,
// the settings button against a local telnet cluster and web page, the
// band map button, and the layout in the ini file.
#include "app/hub/managerslotsignal.h"
#include "cluster/clusterclient.h"
#include "cluster/clustersettings.h"
#include "cluster/dxclusterbar.h"
#include "cluster/dxclustermodel.h"
#include "cluster/dxclusterwidget.h"
#include "cluster/kovdxdatacontainer.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "tests/cluster/clusterpeers.h"
#include "tests/cluster/fakespotcontest.h"
#include "tests/cluster/panelhome.h"
#include "tests/common/fakemainservices.h"
#include "tests/common/filledlogbook.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace clustertest;

namespace {

CKovDxData controlSpot(const QString &stCall, double dFq, const QString &stMode = QString())
{
    CKovDxData d = storedSpot(stCall, dFq);
    d.m_stMode = stMode;
    return d;
}

QPoint sectionCentre(const QHeaderView *pHeader, int iSection)
{
    return {pHeader->sectionViewportPosition(iSection) + pHeader->sectionSize(iSection) / 2, pHeader->height() / 2};
}

// The hexadecimal text of a stored byte array.
bool isHex(const QVariant &value)
{
    return QRegularExpression(QStringLiteral("^[0-9a-f]{16,}$")).match(value.toString()).hasMatch();
}

} // namespace

class TestClusterControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_pServices.reset(new FakeMainServices);
        QVERIFY(kovatest::loadFixtureCountries());
        ISpotContest::install(&m_contest);
        m_iSortColumn = CDxClusterModel::sortColumn();
        m_bSortAscending = CDxClusterModel::sortAscending();
    }

    void cleanupTestCase() { ISpotContest::install(nullptr); }

    void init()
    {
        QVERIFY(openPanelHome(m_pDir, m_pDb, m_pStore));
        m_contest.states.clear();
        m_pServices->m_lCommands.clear();
    }

    void cleanup()
    {
        // The sort state is the process's: each test starts from the same.
        while (CDxClusterModel::sortColumn() != m_iSortColumn || CDxClusterModel::sortAscending() != m_bSortAscending)
            CDxClusterModel::setSortColumn(m_iSortColumn);
        m_pStore.reset();
        m_pDb.reset();
    }

    // The form: the panel, its layouts and the row of controls, left to
    // right, with their tips, icon sizes and least sizes.
    void form()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        QCOMPARE(panel.objectName(), QStringLiteral("CdxClusterDlg"));
        QCOMPARE(panel.windowTitle(), QStringLiteral("DX Cluster"));
        QCOMPARE(panel.size(), QSize(478, 639));
        QCOMPARE(panel.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(panel.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(panel.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        auto *pOuter = qobject_cast<QVBoxLayout *>(panel.layout());
        QVERIFY(pOuter);
        QCOMPARE(pOuter->objectName(), QStringLiteral("verticalLayout_2"));
        QCOMPARE(pOuter->contentsMargins(), QMargins(11, 11, 11, 11));
        QCOMPARE(pOuter->count(), 2);
        QCOMPARE(pOuter->itemAt(0)->layout()->objectName(), QStringLiteral("verticalLayout"));
        auto *pSplitter = panel.findChild<QSplitter *>(QStringLiteral("splitter"));
        QVERIFY(pSplitter && pSplitter->orientation() == Qt::Vertical && !pSplitter->childrenCollapsible());
        QCOMPARE(pSplitter->widget(0), static_cast<QWidget *>(panel.table()));
        QTableView *pTable = panel.table();
        QCOMPARE(pTable->objectName(), QStringLiteral("tblDxView"));
        QCOMPARE(pTable->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(pTable->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(pTable->verticalHeader()->isHidden() && pTable->alternatingRowColors());
        QVERIFY(pTable->isSortingEnabled());

        QLayout *pRow = pOuter->itemAt(1)->layout();
        QCOMPARE(pRow->objectName(), QStringLiteral("horizontalLayout"));
        QStringList order;
        for (int i = 0; i < pRow->count(); ++i)
            order << (pRow->itemAt(i)->widget() ? pRow->itemAt(i)->widget()->objectName() : QStringLiteral("spacer"));
        QCOMPARE(order, (QStringList {"btnSendSpot", "btnRefresh", "btnSettings", "lblIconRefresh", "lblRefreshStatus",
                                      "spacer", "btnShowQsoNew", "btnShowQsoBefore", "btnShowQsoNotAllowed", "spacer",
                                      "btnShowHideBandMap"}));
        QCOMPARE(pRow->itemAt(5)->spacerItem()->sizeHint(), QSize(40, 20));
        const struct
        {
            const char *pszName;
            const char *pszTip;
            int iIcon;
            int iLeast;
            bool bCheckable;
        } buttons[] = {{"btnSendSpot", "Send spot", 32, 0, false},
                       {"btnRefresh", "Refresh data", 32, 0, false},
                       {"btnSettings", "Settings DX cluster", 24, 36, false},
                       {"btnShowQsoNew", "", -1, 36, true},
                       {"btnShowQsoBefore", "", -1, 36, true},
                       {"btnShowQsoNotAllowed", "", -1, 36, true},
                       {"btnShowHideBandMap", "Show/Hide Band Map view", 32, 0, false}};
        for (const auto &b : buttons) {
            auto *pButton = panel.findChild<QToolButton *>(QLatin1String(b.pszName));
            QVERIFY2(pButton, b.pszName);
            QCOMPARE(pButton->toolTip(), QLatin1String(b.pszTip));
            if (b.iIcon > 0) {
                QCOMPARE(pButton->iconSize(), QSize(b.iIcon, b.iIcon));
                QVERIFY2(!pButton->icon().isNull(), b.pszName);
            }
            QCOMPARE(pButton->minimumSize(), QSize(b.iLeast, b.iLeast));
            QCOMPARE(pButton->isCheckable(), b.bCheckable);
            QCOMPARE(pButton->text(), qstrcmp(b.pszName, "btnSendSpot") ? QStringLiteral("...") : QString());
        }
        auto *pSend = panel.findChild<QToolButton *>(QStringLiteral("btnSendSpot"));
        QCOMPARE(pSend->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(pSend->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
        QVERIFY(!panel.findChild<QLabel *>(QStringLiteral("lblIconRefresh"))->pixmap(Qt::ReturnByValue).isNull());
    }

    // The icon of each state button: the state's dot when checked, the dot
    // crossed by a bar of the complementary colour when not; new colours
    // reach the buttons through the bar.
    void stateIcons_data()
    {
        QTest::addColumn<QString>("stButton");
        QTest::addColumn<int>("iState");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("bar");
        QTest::newRow("red gets cyan") << "btnShowQsoNew" << 1 << QColor(255, 0, 0) << QColor(0, 254, 254);
        QTest::newRow("grey 127 gets white")
            << "btnShowQsoBefore" << 0 << QColor(127, 127, 127) << QColor(255, 255, 255);
        QTest::newRow("grey 200 gets 182")
            << "btnShowQsoNotAllowed" << 4 << QColor(200, 200, 200) << QColor(182, 182, 182);
    }

    void stateIcons()
    {
        QFETCH(QString, stButton);
        QFETCH(int, iState);
        QFETCH(QColor, colour);
        QFETCH(QColor, bar);
        CGlobalSettings global;
        globalSettings = &global;
        {
            CdxClusterBar clusterBar(nullptr, m_pStore.get(), m_pDb.get());
            global.setQsoStateColor(iState, colour);
            global.notifyChanged();
            QToolButton *pButton = clusterBar.findChild<QToolButton *>(stButton);
            QVERIFY(pButton);
            const QImage on = pButton->icon().pixmap(QSize(48, 48), QIcon::Normal, QIcon::On).toImage();
            const QImage off = pButton->icon().pixmap(QSize(48, 48), QIcon::Normal, QIcon::Off).toImage();
            QCOMPARE(on.size(), QSize(48, 48));
            QCOMPARE(on.pixelColor(22, 24), colour);
            QCOMPARE(on.pixelColor(24, 8), colour);
            QCOMPARE(on.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(off.pixelColor(22, 24), bar);
            QCOMPARE(off.pixelColor(24, 8), colour); // the dot outside the bar
            QCOMPARE(off.pixelColor(3, 24), QColor(Qt::white)); // the bar's frame
        }
        globalSettings = nullptr;
    }

    // Unchecking "QSO before" drops its rows at once and stores the switch
    // in the dialog; checking it brings them back.
    void stateButtonFilters()
    {
        m_contest.states = {{QStringLiteral("QB1A"), 0}, {QStringLiteral("QB2A"), 0}, {QStringLiteral("QN1A"), 1}};
        for (const QString &stCall : m_contest.states.keys())
            store(controlSpot(stCall, 14074));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.reLoadData(false);
        QCOMPARE(panel.model()->rowCount(), 3);
        QToolButton *pBefore = panel.findChild<QToolButton *>(QStringLiteral("btnShowQsoBefore"));
        QVERIFY(pBefore->isChecked());
        QTest::mouseClick(pBefore, Qt::LeftButton);
        QVERIFY(!pBefore->isChecked());
        QVERIFY(!panel.settingsDialog()->ui.chkShow_QSO_before->isChecked());
        QCOMPARE(panel.model()->rowCount(), 1);
        QCOMPARE(panel.model()->spotAt(0).m_stCall, QStringLiteral("QN1A"));
        QTest::mouseClick(pBefore, Qt::LeftButton);
        QCOMPARE(panel.model()->rowCount(), 3);
    }

    // The header's time column twice flips the order; then the call column
    // sorts with the flag set; the arrow follows the model.
    void headerClicks()
    {
        const QStringList calls {QStringLiteral("QM2A"), QStringLiteral("QM1A"), QStringLiteral("QM3A")};
        QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-600);
        for (const QString &stCall : calls) {
            CKovDxData d = controlSpot(stCall, 14074);
            d.m_timeUTC = time = time.addSecs(60);
            store(d);
        }
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.resize(800, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.reLoadData(false);
        QHeaderView *pHeader = panel.table()->horizontalHeader();
        const bool bAscending = CDxClusterModel::sortAscending();
        QCOMPARE(CDxClusterModel::sortColumn(), int(CDxClusterModel::ColTime));
        auto firstCall = [&panel] { return panel.model()->spotAt(0).m_stCall; };
        const QString stFirst = firstCall();
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, sectionCentre(pHeader, CDxClusterModel::ColTime));
        QCOMPARE(CDxClusterModel::sortAscending(), !bAscending);
        QVERIFY(firstCall() != stFirst);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, sectionCentre(pHeader, CDxClusterModel::ColTime));
        QCOMPARE(CDxClusterModel::sortAscending(), bAscending);
        QCOMPARE(firstCall(), stFirst);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, sectionCentre(pHeader, CDxClusterModel::ColSpotter));
        QCOMPARE(CDxClusterModel::sortColumn(), int(CDxClusterModel::ColSpotter));
        QVERIFY(CDxClusterModel::sortAscending());
        QCOMPARE(pHeader->sortIndicatorSection(), int(CDxClusterModel::ColSpotter));
        QCOMPARE(pHeader->sortIndicatorOrder(), Qt::AscendingOrder);
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, sectionCentre(pHeader, CDxClusterModel::ColCall));
        QCOMPARE(firstCall(), QStringLiteral("QM1A"));
    }

    // Single and double clicks on a row with "tuneRX" on and off: what is
    // tuned, what is selected, and the log bar's focus every time.
    void tableClicks_data()
    {
        QTest::addColumn<bool>("bTuneRx");
        QTest::addColumn<bool>("bDouble");
        QTest::addColumn<bool>("bTuned");
        QTest::addColumn<bool>("bSelected");
        QTest::newRow("tuneRX on, single click") << true << false << true << true;
        QTest::newRow("tuneRX off, single click") << false << false << false << false;
        QTest::newRow("tuneRX off, double click") << false << true << true << false;
    }

    void tableClicks()
    {
        QFETCH(bool, bTuneRx);
        QFETCH(bool, bDouble);
        QFETCH(bool, bTuned);
        QFETCH(bool, bSelected);
        store(controlSpot(QStringLiteral("K1ABC"), 14025, QStringLiteral("CW")));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.settingsDialog()->ui.chkShow_TuneRX->setChecked(bTuneRx);
        QSignalSpy selected(&panel, &CdxClusterWidget::signalDxSelected);
        const QPoint at = shownRow(panel, 0);
        m_pServices->m_lCommands.clear();
        // A double click comes after a first click.
        QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {}, at);
        if (bDouble)
            QTest::mouseDClick(panel.table()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(selected.count(), bTuned ? 1 : 0);
        if (bTuned)
            QCOMPARE(selected.at(0).at(0).value<CKovDxData>().m_stCall, QStringLiteral("K1ABC"));
        QCOMPARE(panel.selectedSpot().isValid(), bSelected);
        QVERIFY(m_pServices->m_lCommands.contains(QStringLiteral("focusLogBar")));
        // A click on the panel itself also hands the focus back.
        m_pServices->m_lCommands.clear();
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_pServices->m_lCommands, QStringList {QStringLiteral("focusLogBar")});
    }

    // "modeOnClick" hands the spot's mode to the mode switch as it stands,
    // never as macro text.
    void modeOnClick_data()
    {
        QTest::addColumn<bool>("bModeOnClick");
        QTest::addColumn<QString>("stMode");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("PSK63") << true << "PSK63" << QStringList {"spotMode PSK63", "focusLogBar"};
        QTest::newRow("NONE unchanged") << true << "NONE" << QStringList {"spotMode NONE", "focusLogBar"};
        QTest::newRow("a tag stays a name")
            << true << "PSK63><FQ:7000" << QStringList {"spotMode PSK63><FQ:7000", "focusLogBar"};
        QTest::newRow("switch off") << false << "PSK63" << QStringList {"focusLogBar"};
    }

    void modeOnClick()
    {
        QFETCH(bool, bModeOnClick);
        QFETCH(QString, stMode);
        QFETCH(QStringList, commands);
        store(controlSpot(QStringLiteral("K1ABC"), 14070, stMode));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        auto &ui = panel.settingsDialog()->ui;
        ui.chkShow_TuneRX->setChecked(true);
        ui.checkBoxModeOnClick->setChecked(bModeOnClick);
        const QPoint at = shownRow(panel, 0);
        m_pServices->m_lCommands.clear();
        QTest::mouseClick(panel.table()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(m_pServices->m_lCommands, commands);
    }

    // A mouse move over the table or the panel holds the countdown; the
    // hold timer starts it again; leaving the panel resumes it at once.
    void mouseHoldsCountdown()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.refreshTimer()->isActive());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&panel, &enter);
        QVERIFY(panel.hasMouseTracking() && panel.table()->viewport()->hasMouseTracking());
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel.table()->viewport(), &move);
        QVERIFY(!panel.refreshTimer()->isActive());
        QVERIFY(panel.holdTimer()->isActive());
        QCOMPARE(panel.holdTimer()->interval(), 10000);

        panel.setHoldInterval(50);
        QCoreApplication::sendEvent(&panel, &move);
        QVERIFY(!panel.refreshTimer()->isActive());
        const QString stHeld = panel.statusText();
        QTest::qWait(20);
        QCOMPARE(panel.statusText(), stHeld);
        QTRY_VERIFY(panel.refreshTimer()->isActive());
        QCOMPARE(panel.refreshTimer()->interval(), 1000);

        panel.setHoldInterval(10000);
        QCoreApplication::sendEvent(panel.table()->viewport(), &move);
        QVERIFY(!panel.refreshTimer()->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&panel, &leave);
        QVERIFY(panel.refreshTimer()->isActive());
        QVERIFY(!panel.hasMouseTracking() && !panel.table()->viewport()->hasMouseTracking());
        // Hiding stops it; showing runs one tick and the timer again.
        panel.hide();
        QVERIFY(!panel.refreshTimer()->isActive());
        const int iCount = panel.refreshCountdown();
        panel.show();
        QCOMPARE(panel.refreshCountdown(), iCount - 1);
        QVERIFY(panel.refreshTimer()->isActive());
    }

    // The settings button: Cancel leaves the connections as they are;
    // accepting connects the telnet cluster and the Reverse Beacon Network
    // feed anew (its port is fixed: that half needs 7000 free on 127.0.0.1).
    void settingsButton()
    {
        QTemporaryDir dir;
        Peer cluster;
        QVERIFY(startCluster(cluster, dir, {{send("login: ")}}));
        QTcpServer rbn;
        const bool bRbn = rbn.listen(QHostAddress::LocalHost, quint16(SDxClusterSettings::kRbnPort));
        if (!bRbn)
            qWarning("port 7000 is taken: the feed's half is left out");
        QList<QTcpSocket *> rbnPeers;
        connect(&rbn, &QTcpServer::newConnection, this, [&rbn, &rbnPeers] {
            while (QTcpSocket *pPeer = rbn.nextPendingConnection())
                rbnPeers << pPeer;
        });
        setClusterSetting(QStringLiteral("rbnHost"), QStringLiteral("127.0.0.1"));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        auto &ui = panel.settingsDialog()->ui;
        auto fill = [&ui, &cluster, bRbn] {
            ui.chkTelNetEnable->setChecked(true);
            ui.chkRBN->setChecked(bRbn);
            ui.edt_TelNetHost->setText(QStringLiteral("127.0.0.1"));
            ui.edt_TelNetPort->setValue(cluster.port());
            ui.edt_TelNetUser->setText(QStringLiteral("DL1ABC"));
        };
        fill();
        panel.reLoadData(false);
        QTRY_COMPARE(received(dir, 0), QByteArray("DL1ABC\r\n"));
        QTRY_COMPARE(rbnPeers.size(), bRbn ? 1 : 0);
        QToolButton *pSettings = panel.findChild<QToolButton *>(QStringLiteral("btnSettings"));
        const QString stStyle = panel.table()->styleSheet();
        // The countdown goes on by a second at each tick of its timer, also
        // while the test waits (a slow or loaded machine has ticks in that
        // time): what the settings do to it is read beside the ticks.
        int iTicks = 0;
        connect(panel.refreshTimer(), &QTimer::timeout, this, [&iTicks] { ++iTicks; });
        const int iCountdown = panel.refreshCountdown();
        QVERIFY(iCountdown > 10);

        QTimer::singleShot(0, panel.settingsDialog(), &QDialog::reject);
        QTest::mouseClick(pSettings, Qt::LeftButton);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("received.1"))));
        QCOMPARE(rbnPeers.size(), bRbn ? 1 : 0);
        QVERIFY(panel.telnet()->isOpen());
        QCOMPARE(panel.refreshCountdown(), iCountdown - iTicks);
        QCOMPARE(panel.table()->styleSheet(), stStyle);

        fill();
        ui.spinRefresh->setValue(45);
        // Accepted, the countdown starts again from the new value as the
        // spot list is loaded anew; the ticks before went on from the old
        // one (one may come between the dialog's accept and the reload:
        // counted from the accept it made 44 of 45).
        connect(panel.table()->model(), &QAbstractItemModel::modelReset, this, [&iTicks] { iTicks = 0; });
        QTimer::singleShot(0, panel.settingsDialog(), &QDialog::accept);
        QTest::mouseClick(pSettings, Qt::LeftButton);
        QTRY_COMPARE(received(dir, 1), QByteArray("DL1ABC\r\n"));
        QTRY_COMPARE(rbnPeers.size(), bRbn ? 2 : 0);
        QCOMPARE(panel.refreshCountdown(), 45 - iTicks);
        QCOMPARE(panel.statusText(), QStringLiteral("Refresh in %1 sec's").arg(45 - iTicks));
        QVERIFY(panel.refreshTimer()->isActive());
        qDeleteAll(rbnPeers);
    }

    // A page request that never ends is forgotten when the settings are
    // accepted, so the reload after them asks again.
    void settingsForgetPageRequest()
    {
        QTemporaryDir dir;
        Peer web;
        QVERIFY(startHttpStub(web, dir));
        setClusterSetting(QStringLiteral("server_address"), QStringLiteral("http://127.0.0.1:%1/").arg(web.port()));
        setClusterSetting(QStringLiteral("server_page"), QStringLiteral("hang/text/dx50.html"));
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        panel.settingsDialog()->ui.chkWebClusterEnable->setChecked(true);
        panel.reLoadData(false);
        QTRY_COMPARE(requestedPaths(dir).size(), 1);
        QVERIFY(panel.webReader()->isBusy());
        panel.reLoadData(false); // still out: no second request
        QTimer::singleShot(0, panel.settingsDialog(), [&panel] {
            panel.settingsDialog()->ui.chkWebClusterEnable->setChecked(true);
            panel.settingsDialog()->accept();
        });
        QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("btnSettings")), Qt::LeftButton);
        QTRY_COMPARE(requestedPaths(dir).size(), 2);
        QVERIFY(panel.webReader()->isBusy());
    }

    // The band map button stays hidden; its slot shows and hides the dock.
    void bandMapButton()
    {
        CdxClusterBar clusterBar(nullptr, m_pStore.get(), m_pDb.get());
        CdxClusterWidget &panel = *clusterBar.clusterWidget();
        QToolButton *pButton = panel.findChild<QToolButton *>(QStringLiteral("btnShowHideBandMap"));
        QVERIFY(pButton && pButton->isHidden());
        QVERIFY(panel.bandMapDock()->isHidden());
        QVERIFY(!panel.isBandMapVisible());
        pButton->click();
        QVERIFY(!panel.bandMapDock()->isHidden());
        QVERIFY(panel.isBandMapVisible());
        panel.slotShowHideBandMap();
        QVERIFY(panel.bandMapDock()->isHidden());
        QVERIFY(!panel.isBandMapVisible());
    }

    // A first start: sorted by the time column, sections fitted to their
    // titles.
    void firstStartLayout()
    {
        CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
        QHeaderView *pHeader = panel.table()->horizontalHeader();
        QVERIFY(panel.table()->isSortingEnabled());
        QCOMPARE(pHeader->sortIndicatorSection(), int(CDxClusterModel::ColTime));
        QCOMPARE(panel.headerState(), pHeader->saveState());
        QList<int> sizes;
        for (int i = 0; i < CDxClusterModel::ColCount; ++i)
            sizes << pHeader->sectionSize(i);
        QVERIFY(sizes.count(pHeader->defaultSectionSize()) < sizes.size());
        pHeader->resizeSections(QHeaderView::ResizeToContents);
        for (int i = 0; i < CDxClusterModel::ColCount; ++i)
            QCOMPARE(pHeader->sectionSize(i), sizes.at(i));
    }

    // Closing saves the layout as hexadecimal text and hides the panel;
    // the next panel takes the header back.
    void layoutRoundTrip()
    {
        {
            CdxClusterWidget panel(nullptr, m_pStore.get(), m_pDb.get());
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            panel.table()->horizontalHeader()->resizeSection(CDxClusterModel::ColInfo, 233);
            QVERIFY(panel.close());
            QVERIFY(panel.isHidden());
            QVERIFY(!panel.refreshTimer()->isActive());
            Settings settings;
            settings.beginGroup(QStringLiteral("Panels"));
            QVERIFY(isHex(settings.value(QStringLiteral("DxClusterDlg/geometry"))));
            QVERIFY(isHex(settings.value(QStringLiteral("DxClusterDlg/HH_geometry"))));
            QVERIFY(isHex(settings.value(QStringLiteral("_DxClusterBandMap/geometry"))));
            QVERIFY(isHex(settings.value(QStringLiteral("_DxClusterBandMap/state"))));
            QCOMPARE(settings.value(QStringLiteral("_DxClusterBandMap/BandMapVisible")).toString(),
                     QStringLiteral("false"));
        }
        CdxClusterWidget again(nullptr, m_pStore.get(), m_pDb.get());
        QCOMPARE(again.table()->horizontalHeader()->sectionSize(CDxClusterModel::ColInfo), 233);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.table()->horizontalHeader()->sectionSize(CDxClusterModel::ColInfo), 233);
        // With saving switched off nothing is written.
        Settings::setSavingDisabled(true);
        again.table()->horizontalHeader()->resizeSection(CDxClusterModel::ColInfo, 150);
        again.saveLayout();
        Settings::setSavingDisabled(false);
        CdxClusterWidget third(nullptr, m_pStore.get(), m_pDb.get());
        QCOMPARE(third.table()->horizontalHeader()->sectionSize(CDxClusterModel::ColInfo), 233);
    }

private:
    void store(const CKovDxData &spot)
    {
        CKovDxData copy(spot);
        m_pStore->addDxData(&copy);
    }

    // Reloads the shown panel and answers the centre of the row's call cell.
    static QPoint shownRow(CdxClusterWidget &panel, int iRow)
    {
        panel.resize(800, 400);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            return {};
        panel.reLoadData(false);
        return panel.table()->visualRect(panel.model()->index(iRow, CDxClusterModel::ColCall)).center();
    }

    QScopedPointer<FakeMainServices> m_pServices;
    QScopedPointer<QTemporaryDir> m_pDir;
    QScopedPointer<CDBQuorvel> m_pDb;
    QScopedPointer<CKovDxDataContainer> m_pStore;
    FakeContest m_contest;
    int m_iSortColumn = 0;
    bool m_bSortAscending = false;
};

QTEST_MAIN(TestClusterControls)
#include "tst_clustercontrols.moc"

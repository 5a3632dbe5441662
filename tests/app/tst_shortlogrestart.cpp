// The short log in the main window across a restart, through the real ini
// file: its columns (shown, widths, order) come back as the operator left
// them, and at a first start its dock shows rows of the log.

#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "logviews/shortlogmodel.h"
#include "tests/app/logbookfixture.h"
#include "tests/common/filledlogbook.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QTableView *shortLog(MainWindow &window)
{
    return window.findChild<QTableView *>(QStringLiteral("Short Log"));
}

// Each column in the header's order: its number and its width, 0 when hidden.
QStringList columns(QTableView *pTable)
{
    QStringList l;
    const QHeaderView *pHeader = pTable->horizontalHeader();
    for (int v = 0; v < pHeader->count(); ++v) {
        const int i = pHeader->logicalIndex(v);
        l << QStringLiteral("%1:%2").arg(i).arg(pHeader->isSectionHidden(i) ? 0 : pHeader->sectionSize(i));
    }
    return l;
}

// The short log's dock brought to the front, as a click on its tab does.
QTableView *showShortLog(MainWindow &window)
{
    auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"));
    if (!pDock)
        return nullptr;
    pDock->show();
    pDock->raise();
    QTest::qWait(100);
    return shortLog(window);
}

} // namespace

class TstShortLogRestart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void firstStartShowsRows();
    void columnsComeBackAfterRestart_data();
    void columnsComeBackAfterRestart();

private:
    QTemporaryDir m_dir;
    logtest::LogbookFixture m_log;
};

void TstShortLogRestart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_log.start(m_dir.path());
}

void TstShortLogRestart::init()
{
    m_log.init();
    QVERIFY(kovatest::fillLogbookFixture(40).bOk);
}

void TstShortLogRestart::cleanup()
{
    m_log.cleanup();
}

void TstShortLogRestart::cleanupTestCase()
{
    m_log.finish();
}

void TstShortLogRestart::firstStartShowsRows()
{
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *pTable = showShortLog(window);
    QVERIFY(pTable);
    QTRY_VERIFY(pTable->isVisible());
    // Five rows at least.
    QVERIFY2(pTable->viewport()->height() >= 5 * pTable->rowHeight(0),
             qPrintable(QStringLiteral("%1 x %2").arg(pTable->width()).arg(pTable->height())));
}

// Four starts: the short log shown (a contest run and ended meanwhile) and
// left in front or behind the macros; shown and closed; a start in which it
// stays closed; opened again. Each time it shows its columns as first
// left, and rows.
void TstShortLogRestart::columnsComeBackAfterRestart_data()
{
    QTest::addColumn<bool>("bBehindAtClose"); // the macros' tab in front when the program closes
    QTest::newRow("in front") << false;
    QTest::newRow("behind the macros") << true;
}

void TstShortLogRestart::columnsComeBackAfterRestart()
{
    QFETCH(bool, bBehindAtClose);
    // A first start: no panels stored.
    Settings().remove(QStringLiteral("Panels"));
    QStringList lLeft;
    for (int iStart = 0; iStart < 4; ++iStart) {
        MainWindow window;
        window.resize(1280, 800);
        auto *pDock = window.findChild<QDockWidget *>(QStringLiteral("dockQsoStatisticBar"));
        QVERIFY(pDock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        // Closed at the end of the second start, the third never shows it.
        if (iStart == 2)
            QVERIFY(!pDock->isVisible());
        if (iStart != 2) {
            QTableView *pTable = showShortLog(window);
            QVERIFY(pTable);
            QTRY_VERIFY(pTable->isVisible());
            if (iStart == 0) {
                lLeft = columns(pTable);
                int nShown = 0;
                for (const QString &st : lLeft)
                    nShown += st.endsWith(QLatin1String(":0")) ? 0 : 1;
                QCOMPARE(nShown, int(kShortLogColumnCount) - 2);
                // A contest run and ended in between.
                emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, true);
                emit CManagerSlotSignal::instance()->signalSSActiveContestMode(nullptr, false);
            }
            QCOMPARE(columns(pTable), lLeft);
            QVERIFY2(pTable->viewport()->height() >= 5 * pTable->rowHeight(0),
                     qPrintable(QStringLiteral("%1 x %2").arg(pTable->width()).arg(pTable->height())));
            if (bBehindAtClose)
                window.findChild<QDockWidget *>(QStringLiteral("ControlBar"))->raise();
            if (iStart == 1)
                pDock->close();
        }
        QTest::qWait(50);
        window.close();
    }
}

QTEST_MAIN(TstShortLogRestart)
#include "tst_shortlogrestart.moc"

/*
 * Tests StatusPaneTime, a clock pane that shows a given time in UTC or local time and lets the
 * user switch through a menu. The choice is read from the "LocalTime" setting on construction and
 * written back on destruction, so tests store a value first or let a pane go out of scope before
 * reading it. Changing the choice is followed by showTime, which sets the text. The last test also
 * checks that a new text of the same size causes no layout work in the window around the pane.
 */
#include "app/statusbar/statuspanetime.h"
#include "config/settings.h"
#include "tests/common/layoutrequests.h"
#include "tests/common/messagerecorder.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TstStatusPaneTime : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutKeyStartsInUtc();
    void storedLocalTimeStartsLocal();
    void choosingAnEntry_data();
    void choosingAnEntry();
    void pressOpensMenu_data();
    void pressOpensMenu();
    void destructionWritesTheChoice();
    void showTimeFollowsTheChoice();
    void newSecondLeavesTheLayout();

private:
    QScopedPointer<kovatest::MessageRecorder> m_pWarnings;
    QScopedPointer<QTemporaryDir> m_pDir;
};

void TstStatusPaneTime::init()
{
    m_pWarnings.reset();
    m_pWarnings.reset(new kovatest::MessageRecorder);
    m_pDir.reset(new QTemporaryDir);
    QVERIFY(m_pDir->isValid());
    // A new file for each row keeps the choice that one pane writes when destroyed from becoming
    // the start value of the next.
    setSettingsFile(m_pDir->filePath(QStringLiteral("Kova4.ini")));
}

void TstStatusPaneTime::cleanup()
{
    // Fails the function on a Qt warning it provoked.
    m_pWarnings.reset();
}

void TstStatusPaneTime::withoutKeyStartsInUtc()
{
    StatusPaneTime pane;
    QVERIFY(!pane.isLocalTime());
    QCOMPARE(pane.toolTip(), QString("UTC time"));
    QCOMPARE(pane.menu()->actions(), QList<QAction *>({pane.localAction(), pane.utcAction()}));
    QCOMPARE(pane.localAction()->text(), QString("Local"));
    QCOMPARE(pane.utcAction()->text(), QString("UTC"));
    QCOMPARE(pane.localAction()->parent(), &pane);
    QCOMPARE(pane.utcAction()->parent(), &pane);
}

void TstStatusPaneTime::storedLocalTimeStartsLocal()
{
    // Has to be stored before the pane is constructed, since that is when the start value is
    // taken.
    Settings().setValue("LocalTime", true);
    StatusPaneTime pane;
    QVERIFY(pane.isLocalTime());
    QCOMPARE(pane.toolTip(), QString("Local time"));
    // The tooltip is set once: switching leaves it.
    pane.slotLocal(false);
    QCOMPARE(pane.toolTip(), QString("Local time"));
}

// Each row ends in the opposite of its start. Triggering the entry that is already checked
// unchecks it, and the row expects the pane to switch to the other time.
void TstStatusPaneTime::choosingAnEntry_data()
{
    QTest::addColumn<bool>("startLocal");
    QTest::addColumn<bool>("chooseUtc");
    QTest::addColumn<bool>("endLocal");
    QTest::newRow("UTC, choose UTC again") << false << true << true;
    QTest::newRow("UTC, choose Local") << false << false << true;
    QTest::newRow("local, choose Local again") << true << false << false;
    QTest::newRow("local, choose UTC") << true << true << false;
}

void TstStatusPaneTime::choosingAnEntry()
{
    QFETCH(bool, startLocal);
    QFETCH(bool, chooseUtc);
    QFETCH(bool, endLocal);
    Settings().setValue("LocalTime", startLocal);
    StatusPaneTime pane;
    // What the menu shows as it opens.
    emit pane.menu()->aboutToShow();
    QCOMPARE(pane.localAction()->isChecked(), startLocal);
    QCOMPARE(pane.utcAction()->isChecked(), !startLocal);
    (chooseUtc ? pane.utcAction() : pane.localAction())->trigger();
    QCOMPARE(pane.isLocalTime(), endLocal);
}

void TstStatusPaneTime::pressOpensMenu_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << int(Qt::LeftButton) << true;
    QTest::newRow("right") << int(Qt::RightButton) << true;
    QTest::newRow("middle") << int(Qt::MiddleButton) << false;
}

void TstStatusPaneTime::pressOpensMenu()
{
    QFETCH(int, button);
    QFETCH(bool, opens);
    StatusPaneTime pane;
    pane.setText("12.03.24 10:00");
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy shown(pane.menu(), &QMenu::aboutToShow);
    bool bSawPopup = false;
    // The menu runs its own loop; close it from inside.
    QTimer closer;
    closer.setInterval(20);
    // Closing the popup ends the menu's own loop. Without this the mouse press would not return
    // and the test would hang. The flag also confirms that the popup was this pane's menu.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *pPopup = QApplication::activePopupWidget()) {
            bSawPopup = pPopup == pane.menu();
            pPopup->close();
        }
    });
    closer.start();
    QTest::mousePress(&pane, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&pane, Qt::MouseButton(button), Qt::NoModifier, QPoint(5, 5));
    // Keeps the closer running a little longer, so that a popup opening late is still seen and
    // closed.
    QTest::qWait(100);
    closer.stop();
    QCOMPARE(shown.count(), opens ? 1 : 0);
    QCOMPARE(bSawPopup, opens);
    QVERIFY(!QApplication::activePopupWidget());
}

void TstStatusPaneTime::destructionWritesTheChoice()
{
    {
        StatusPaneTime pane;
        // Building a pane must not write the setting; only its destruction does.
        QVERIFY(!Settings().contains("LocalTime"));
        pane.slotLocal(true);
    }
    // Read after the inner block has ended, because the pane's destructor stores the value.
    QCOMPARE(Settings().value("LocalTime").toBool(), true);
    {
        StatusPaneTime pane;
        QVERIFY(pane.isLocalTime());
        pane.slotUTC(true);
    }
    QCOMPARE(Settings().value("LocalTime").toBool(), false);
}

void TstStatusPaneTime::showTimeFollowsTheChoice()
{
    // Half an hour before midnight, so an offset of one hour already gives 00:30 on 6 July as
    // local time.
    const QDateTime now(QDate(2024, 7, 5), QTime(23, 30), Qt::UTC);
    StatusPaneTime pane;
    pane.showTime(now);
    const QString stUtc = QLocale::system().toString(now, QLocale::ShortFormat);
    QCOMPARE(pane.text(), stUtc);
    pane.slotLocal(true);
    // The same moment is shown again, so a changed text can come only from the changed choice.
    pane.showTime(now);
    QCOMPARE(pane.text(), QLocale::system().toString(now.toLocalTime(), QLocale::ShortFormat));
    // In a zone east of Greenwich the local text names the next day.
    if (now.toLocalTime().offsetFromUtc() > 0)
        QVERIFY(pane.text() != stUtc);
}

void TstStatusPaneTime::newSecondLeavesTheLayout()
{
    // The clock ticks every second: a text of the size shown before asks
    // the window around it for no new layout, and the pane always has the
    // size of its text, also once another size came.
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *pane = new StatusPaneTime;
    row->addWidget(pane);
    row->addStretch();
    const QDateTime start(QDate(2026, 12, 27), QTime(16, 19, 18), Qt::UTC);
    pane->showTime(start);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Finishes the layout work of the first showing before the counter is attached, so that it
    // starts from a settled window.
    QCoreApplication::processEvents();
    kovatest::LayoutRequests requests({&window});
    int iUnchanged = 0;
    // The steps run from 16:19:19 to 16:19:38 and stay within one minute, so a format without
    // seconds gives the same text throughout.
    for (int s = 1; s <= 20; ++s) {
        const QSize before = pane->size();
        const int iBefore = requests.count;
        pane->showTime(start.addSecs(s));
        QCoreApplication::processEvents();
        QCOMPARE(pane->size(), pane->sizeHint());
        if (pane->size() == before) {
            // Checked only when the size stayed the same; a text of another size may ask for a new
            // layout.
            QCOMPARE(requests.count, iBefore);
            ++iUnchanged;
        }
    }
    // Without at least one step of unchanged size the request check above would not have run at
    // all.
    QVERIFY(iUnchanged > 0);
    QFont larger = pane->font();
    // Doubling the font makes the earlier text need a new size, so a size kept from before the
    // change would be noticed.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    pane->setFont(larger);
    pane->showTime(start);
    QCoreApplication::processEvents();
    QCOMPARE(pane->size(), pane->sizeHint());
    // Equal limits mean a fixed size, which the surrounding layout cannot stretch or shrink.
    QCOMPARE(pane->minimumSize(), pane->maximumSize());
}

QTEST_MAIN(TstStatusPaneTime)
#include "tst_statuspanetime.moc"

// The scheduler's reminder boxes, driven by the scheduler itself on a test
// clock: a reminder due every second for 60 s while its box stays open
// leaves one box that counts the other firings; after it closes, the next
// firing opens a box again; reminders of two tasks get a box each.

#include "config/reminderboxes.h"
#include "config/scheduler.h"
#include "tests/common/dialogprompt.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QDateTime kStart(QDate(2024, 5, 17), QTime(12, 0));

SSchedulerTask everySecond(const QString &stText)
{
    SSchedulerTask task(kStart.addSecs(-1));
    task.m_stLabel = stText;
    task.m_stText = stText;
    task.m_bRunOnce = false;
    task.m_tmPeriod = QTime(0, 0, 1);
    task.m_iDays = 127;
    task.m_dtFinish = kStart.addDays(1);
    return task;
}

// Runs each box as a shown box does: onOpen runs in its modal loop while it
// is open; the box closes when onOpen returns (at once without one).
class BoxPrompt final : public kovatest::DialogPrompt
{
public:
    bool runDialog(QObject *pDialog) override
    {
        auto *pBox = qobject_cast<QMessageBox *>(pDialog);
        if (!pBox)
            return false;
        lTitles << pBox->windowTitle();
        ++iOpen;
        iMostOpen = qMax(iMostOpen, iOpen);
        if (onOpen) {
            const std::function<void(QMessageBox *)> fn = std::exchange(onOpen, nullptr);
            fn(pBox);
        }
        lClosedTexts << pBox->text();
        --iOpen;
        return false;
    }

    std::function<void(QMessageBox *)> onOpen;
    QStringList lTitles;
    QStringList lClosedTexts;
    int iOpen = 0;
    int iMostOpen = 0;
};

} // namespace

class TstReminderBoxes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void everySecondForAMinuteLeavesOneBox();
    void twoTasksGetABoxEach();

private:
    // A scheduler on the test clock with the tasks given, wired to the boxes
    // as the main window wires it (queued).
    void wire(Scheduler &scheduler, CReminderBoxes &boxes, const QVector<SSchedulerTask> &vecTasks);
    // One pass a second of test time, iPasses times, from the event loop.
    void runPasses(Scheduler &scheduler, int iPasses);

    QDateTime m_dtNow;
};

void TstReminderBoxes::init()
{
    m_dtNow = kStart;
    QFile::remove(Scheduler::filePath());
}

void TstReminderBoxes::wire(Scheduler &scheduler, CReminderBoxes &boxes, const QVector<SSchedulerTask> &vecTasks)
{
    scheduler.setClock([this] { return m_dtNow; });
    scheduler.loadTasks();
    // The built-in update check leaves the list on its first pass.
    QVector<SSchedulerTask> vecEdited = vecTasks;
    scheduler.applyEdits(scheduler.tasks(), vecEdited);
    connect(&scheduler, &Scheduler::showMessage, &boxes, &CReminderBoxes::show, Qt::QueuedConnection);
}

void TstReminderBoxes::runPasses(Scheduler &scheduler, int iPasses)
{
    for (int i = 0; i < iPasses; ++i) {
        m_dtNow = m_dtNow.addSecs(1);
        scheduler.runPass();
        // The queued reminder is delivered.
        QCoreApplication::processEvents();
    }
}

void TstReminderBoxes::everySecondForAMinuteLeavesOneBox()
{
    BoxPrompt prompt;
    Scheduler scheduler;
    CReminderBoxes boxes(nullptr);
    wire(scheduler, boxes, {everySecond(QStringLiteral("Check the antenna"))});
    QString stWhileOpen;
    prompt.onOpen = [&](QMessageBox *pBox) {
        // The operator is away for the minute: the box stays open.
        runPasses(scheduler, 59);
        stWhileOpen = pBox->text();
        QCOMPARE(boxes.openBoxes(), 1);
    };
    runPasses(scheduler, 1);
    QCOMPARE(prompt.lTitles, QStringList {QStringLiteral("Scheduler reminder")});
    QCOMPARE(prompt.iMostOpen, 1);
    QCOMPARE(stWhileOpen, QStringLiteral("Check the antenna\n\nDue 59 more time(s) while this box was open."));
    QCOMPARE(boxes.openBoxes(), 0);
    // Closed, the next firing opens a box again, with the text alone.
    runPasses(scheduler, 1);
    QCOMPARE(prompt.lTitles.size(), 2);
    QCOMPARE(prompt.lClosedTexts.last(), QStringLiteral("Check the antenna"));
}

void TstReminderBoxes::twoTasksGetABoxEach()
{
    BoxPrompt prompt;
    Scheduler scheduler;
    CReminderBoxes boxes(nullptr);
    SSchedulerTask first = everySecond(QStringLiteral("first"));
    first.m_bRunOnce = true;
    SSchedulerTask second = first;
    second.m_stText = QStringLiteral("second");
    wire(scheduler, boxes, {first, second});
    QPointer<QMessageBox> pFirstBox;
    prompt.onOpen = [&](QMessageBox *pBox) {
        pFirstBox = pBox;
        runPasses(scheduler, 1);
    };
    runPasses(scheduler, 1);
    // The second task's box opened over the first one's.
    QCOMPARE(prompt.iMostOpen, 2);
    QCOMPARE(prompt.lClosedTexts, (QStringList {QStringLiteral("second"), QStringLiteral("first")}));
    QVERIFY(!pFirstBox);
}

QTEST_MAIN(TstReminderBoxes)
#include "tst_reminderboxes.moc"

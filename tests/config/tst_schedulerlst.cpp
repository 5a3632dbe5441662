// The scheduler page and its "Edit task" dialog offscreen: the table's
// texts, New, Edit, Delete and the enabled box on the page's own copy, the
// dialog's controls, the start that pushes the finish, and the list handed
// back to a scheduler after its loop fired a task.

#include "config/scheduler.h"
#include "config/schedulerdlg.h"
#include "config/schedulerlst.h"
#include "tests/common/messagerecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Fixed start time shared by the tasks in this file. rowTexts() expects the Time column to read
// "2024-05-17 12:00:00" and firedTaskNotBackAfterSave() sets the scheduler's clock to it, so a
// change here has to be carried over to both.
const QDateTime kNoon(QDate(2024, 5, 17), QTime(12, 0));

// The text is derived from the label: "a label" gives "a label text", which dialogShowsTheTask()
// relies on. Fields not set here keep what the SSchedulerTask constructor gives them, and the
// tests count on run once, enabled and no weekday.
SSchedulerTask task(const QString &stLabel, int iType = SSchedulerTask::Reminder)
{
    SSchedulerTask t(kNoon);
    t.m_stLabel = stLabel;
    t.m_stText = stLabel + QStringLiteral(" text");
    t.m_iType = iType;
    return t;
}

// iDays is a bit mask with Monday in bit 0 and Sunday in bit 6, so 0x01 | 0x04 | 0x10 means
// Monday, Wednesday and Friday. Run once has to be off, or the Hourly column would show "RunOnce"
// instead of days and period.
SSchedulerTask repeating(int iDays, const QTime &tmPeriod)
{
    SSchedulerTask t = task(QStringLiteral("r"));
    t.m_bRunOnce = false;
    t.m_iDays = iDays;
    t.m_tmPeriod = tmPeriod;
    return t;
}

// Looks the view up by object name, so the name has to match the one the page sets; findChild()
// returns null otherwise.
QTableView *table(QWidget &page)
{
    return page.findChild<QTableView *>(QStringLiteral("tableWidget"));
}

// Reads the display text through the model, so it sees what the view is given. A row or column out
// of range yields an empty string, which fails the comparison rather than crashing.
QString cell(QWidget &page, int iRow, int iColumn)
{
    return table(page)->model()->index(iRow, iColumn).data().toString();
}

// The click is delivered synchronously. When the button opens a modal dialog, this returns only
// after that dialog has closed, so answerDialog() must be called before press().
void press(QWidget &page, const char *pszButton)
{
    auto *p = page.findChild<QPushButton *>(QLatin1String(pszButton));
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test goes on
    // with its next line.
    QVERIFY(p);
    QTest::mouseClick(p, Qt::LeftButton);
}

// Gives null when either the name or the widget type W does not match, so replacing a control's
// class breaks the tests as surely as renaming it.
template <class W> W *child(QWidget &w, const char *pszName)
{
    return w.findChild<W *>(QLatin1String(pszName));
}

} // namespace

// Lets QTest::addColumn() and QFETCH carry a whole task through a QVariant. It has to stand at
// global scope, ahead of rowTexts_data().
Q_DECLARE_METATYPE(SSchedulerTask)

class TstSchedulerLst : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowTexts_data();
    void rowTexts();
    void pageLayout();
    void newAppendsLastRowAndTask();
    void editReplacesTheTask();
    void editAndDeleteWithoutCurrentRowDoNothing();
    void deleteRemovesTheCurrentRow();
    void labelBoxTogglesTheCopyOnly();
    void dialogShowsTheTask();
    void dialogOkCopiesTheControls();
    void updateCheckStaysOne();
    void startPushesFinishButNotBack();
    void firedTaskNotBackAfterSave();

private:
    // Runs fn on the next modal SchedulerDlg, then presses OK or Cancel.
    void answerDialog(std::function<void(SchedulerDlg &)> fn, bool bOk);
    // Dialogs answered in the current test function, raised when the dialog is found and before a
    // button is pressed.
    int m_iDialogs = 0;
    // Answers scheduled but not yet delivered. An answer that re-arms itself lowers and raises it
    // again, so one waiting answer counts as 1 however often its timer fires.
    int m_iPending = 0;
    // Number of the current test run. Unlike the two counters it is not reset, so a timer that
    // outlives its test can be told apart.
    int m_iGeneration = 0;
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

// Qt Test calls this before each test function and before each data row of rowTexts(), so each
// starts from zeroed counters and its own recorder.
void TstSchedulerLst::init()
{
    m_iDialogs = 0;
    m_iPending = 0;
    ++m_iGeneration;
    m_pRecorder = new kovatest::MessageRecorder;
}

void TstSchedulerLst::cleanup()
{
    // A test that scheduled an answer must also have opened a dialog for it. A value of 1 here
    // means the expected dialog did not appear.
    QCOMPARE(m_iPending, 0);
    m_pRecorder->check();
    delete m_pRecorder;
    m_pRecorder = nullptr;
}

// Schedules the answer before the dialog exists. The zero timer fires from the event loop, in
// practice the nested one the modal dialog runs, while the test itself is still inside press().
void TstSchedulerLst::answerDialog(std::function<void(SchedulerDlg &)> fn, bool bOk)
{
    ++m_iPending;
    // Captured by value, because m_iGeneration will already have moved on if the timer fires
    // during a later test. Such a timer returns before touching m_iPending, which init() has since
    // reset for the new test.
    const int iGeneration = m_iGeneration;
    QTimer::singleShot(0, this, [this, fn, bOk, iGeneration] {
        if (iGeneration != m_iGeneration)
            return; // left over from an earlier test function
        --m_iPending;
        // Null while no modal widget is open, and also null when the modal widget is of another
        // class. Either way the same answer is scheduled again, so it keeps polling until a
        // SchedulerDlg turns up.
        auto *pDlg = qobject_cast<SchedulerDlg *>(QApplication::activeModalWidget());
        if (!pDlg) {
            answerDialog(fn, bOk);
            return;
        }
        ++m_iDialogs;
        QCOMPARE(pDlg->windowTitle(), QStringLiteral("Edit task"));
        // Runs ahead of the button, so whatever fn enters is what OK takes over or Cancel throws
        // away. A failed QVERIFY inside fn leaves only fn, and the button is still pressed, so the
        // dialog closes.
        fn(*pDlg);
        auto *pBox = child<QDialogButtonBox>(*pDlg, "buttonBox");
        QTest::mouseClick(pBox->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    });
}

void TstSchedulerLst::rowTexts_data()
{
    QTest::addColumn<SSchedulerTask>("task");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("hourly");
    QTest::newRow("run once") << task(QStringLiteral("a")) << "Reminder"
                              << "RunOnce";
    QTest::newRow("macro") << task(QStringLiteral("a"), SSchedulerTask::Macro) << "Macro"
                           << "RunOnce";
    // An update check has no type text of its own and is shown as "Reminder".
    QTest::newRow("update check") << task(QStringLiteral("a"), SSchedulerTask::UpdateCheck) << "Reminder"
                                  << "RunOnce";
    // 0x01 | 0x04 | 0x10 sets bits 0, 2 and 4. Each of the seven positions shows its letter or a
    // dash, giving "M-W-F--", and the period follows after "each".
    QTest::newRow("Mon Wed Fri hourly") << repeating(0x01 | 0x04 | 0x10, QTime(1, 0)) << "Reminder"
                                        << "M-W-F-- each 01:00:00";
    // With a period of 00:00:00 the "each" part is left out, and the day pattern stays seven
    // characters long even with no day set.
    QTest::newRow("no day") << repeating(0, QTime(0, 0)) << "Reminder"
                            << "-------";
    // Together with the row above, this shows that the period alone decides about the "each" part,
    // not the days.
    QTest::newRow("no day, a period") << repeating(0, QTime(0, 30, 5)) << "Reminder"
                                      << "------- each 00:30:05";
    // Bits 1, 5 and 6 are Tuesday, Saturday and Sunday. The last two share the letter S and are
    // told apart by position only.
    QTest::newRow("period zero") << repeating(0x02 | 0x20 | 0x40, QTime(0, 0)) << "Reminder"
                                 << "-T---SS";
    // 127 is 0x7F, all seven day bits, paired with the last full second a QTime can hold.
    QTest::newRow("every day") << repeating(127, QTime(23, 59, 59)) << "Reminder"
                               << "MTWTFSS each 23:59:59";
}

void TstSchedulerLst::rowTexts()
{
    QFETCH(SSchedulerTask, task);
    QFETCH(QString, type);
    QFETCH(QString, hourly);
    CSchedulerLst page({task}, nullptr);
    auto *pModel = table(page)->model();
    QCOMPARE(pModel->rowCount(), 1);
    QCOMPARE(cell(page, 0, 0), task.m_stLabel);
    // The box means enabled, the inverse of m_bDisabled, so a task with the flag clear is Checked.
    QCOMPARE(pModel->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(cell(page, 0, 1), QStringLiteral("2024-05-17 12:00:00"));
    QCOMPARE(cell(page, 0, 2), type);
    QCOMPARE(cell(page, 0, 3), hourly);
    // No column may open an in-place editor. The check box in column 0 does not need
    // ItemIsEditable, so it can still be toggled.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!(pModel->flags(pModel->index(0, i)) & Qt::ItemIsEditable));
}

void TstSchedulerLst::pageLayout()
{
    SSchedulerTask disabled = task(QStringLiteral("off"));
    disabled.m_bDisabled = true;
    CSchedulerLst page({task(QStringLiteral("on")), disabled}, nullptr);
    page.resize(700, 400);
    page.show();
    // Fails if the window is not exposed within Qt's time limit, so the checks below run on a page
    // that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.objectName(), QStringLiteral("CSchedulerLstPage"));
    auto *pModel = table(page)->model();
    QStringList lstHeaders;
    for (int i = 0; i < pModel->columnCount(); ++i)
        lstHeaders << pModel->headerData(i, Qt::Horizontal).toString();
    QCOMPARE(lstHeaders, (QStringList {"Label", "Time", "Type", "Hourly"}));
    QCOMPARE(pModel->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(table(page)->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table(page)->selectionMode(), QAbstractItemView::SingleSelection);
    for (const char *psz : {"pushButtonNew", "pushButtonEdit", "pushButtonDelete"}) {
        auto *p = child<QPushButton>(page, psz);
        QVERIFY(p);
        QVERIFY2(!p->icon().isNull(), psz);
        QCOMPARE(p->iconSize(), QSize(24, 24));
    }
    QCOMPARE(child<QPushButton>(page, "pushButtonNew")->text(), QStringLiteral("New"));
    // The columns share the table's width.
    QCOMPARE(table(page)->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

// Runs New twice, first cancelled and then accepted, to show that the page adds a task only on OK.
void TstSchedulerLst::newAppendsLastRowAndTask()
{
    CSchedulerLst page({task(QStringLiteral("a")), task(QStringLiteral("b"))}, nullptr);
    page.show();
    // Typing a label before Cancel makes sure that even a changed dialog leaves the list at two
    // tasks.
    answerDialog([](SchedulerDlg &dlg) { QTest::keyClicks(child<QLineEdit>(dlg, "lineEditLabel"), "x"); }, false);
    press(page, "pushButtonNew");
    QCOMPARE(m_iDialogs, 1);
    QCOMPARE(page.tasks().size(), 2);

    answerDialog(
        [](SchedulerDlg &dlg) {
            // A new task: a reminder, run once, enabled, starting now.
            QVERIFY(child<QRadioButton>(dlg, "radioButtonRemainder")->isChecked());
            // An unchecked group box stands for run once; dialogShowsTheTask() covers the opposite
            // case.
            QVERIFY(!child<QGroupBox>(dlg, "groupBox")->isChecked());
            // The dialog takes the current time when it is created, slightly before this check, so
            // the difference is tested against a minute instead of for equality.
            QVERIFY(
                qAbs(child<QDateTimeEdit>(dlg, "dateTimeEditStart")->dateTime().secsTo(QDateTime::currentDateTime()))
                < 60);
            // The keys go into the field without clearing it. As the label later equals "New one"
            // exactly, this also proves that the field starts empty.
            QTest::keyClicks(child<QLineEdit>(dlg, "lineEditLabel"), "New one");
            QTest::keyClicks(child<QPlainTextEdit>(dlg, "textEditText"), "CQ");
        },
        true);
    press(page, "pushButtonNew");
    QCOMPARE(m_iDialogs, 2);
    QCOMPARE(page.tasks().size(), 3);
    QCOMPARE(page.tasks().last().m_stLabel, QStringLiteral("New one"));
    QCOMPARE(page.tasks().last().m_stText, QStringLiteral("CQ"));
    // A task that came from New still has id 0 on the page, whereas editReplacesTheTask() checks
    // that an existing id survives an edit.
    QCOMPARE(page.tasks().last().m_uiId, quint64(0));
    // The model and the task list are separate, and row i has to keep standing for task i. The new
    // entry must therefore be last in both.
    QCOMPARE(table(page)->model()->rowCount(), 3);
    QCOMPARE(cell(page, 2, 0), QStringLiteral("New one"));
    QCOMPARE(cell(page, 2, 3), QStringLiteral("RunOnce"));
}

void TstSchedulerLst::editReplacesTheTask()
{
    SSchedulerTask first = task(QStringLiteral("a"));
    // The last run and the id get recognisable values that the answer below does not touch, so
    // losing either one during the edit shows up.
    first.m_tmLastRun = QTime(8, 15);
    first.m_uiId = 7;
    CSchedulerLst page({first, task(QStringLiteral("b"))}, nullptr);
    page.show();
    // Column 1 is made current on purpose: Edit goes by the row, whichever column is current.
    table(page)->setCurrentIndex(table(page)->model()->index(0, 1));
    answerDialog(
        [](SchedulerDlg &dlg) {
            QCOMPARE(child<QLineEdit>(dlg, "lineEditLabel")->text(), QStringLiteral("a"));
            child<QLineEdit>(dlg, "lineEditLabel")->setText(QStringLiteral("changed"));
            child<QRadioButton>(dlg, "radioButtonMacro")->setChecked(true);
            // Checking the box turns run once off. Without it the last column would stay "RunOnce"
            // and Tuesday and the period would not show there.
            child<QGroupBox>(dlg, "groupBox")->setChecked(true);
            child<QCheckBox>(dlg, "checkBoxTue")->setChecked(true);
            child<QTimeEdit>(dlg, "timeEditRunEach")->setTime(QTime(2, 0));
        },
        true);
    press(page, "pushButtonEdit");
    QCOMPARE(m_iDialogs, 1);
    const SSchedulerTask edited = page.tasks().at(0);
    QCOMPARE(edited.m_stLabel, QStringLiteral("changed"));
    QCOMPARE(edited.m_iType, int(SSchedulerTask::Macro));
    // Replacing the task must carry these two through. A task built afresh from the controls alone
    // would come back without them.
    QCOMPARE(edited.m_tmLastRun, QTime(8, 15));
    QCOMPARE(edited.m_uiId, quint64(7));
    QCOMPARE(cell(page, 0, 0), QStringLiteral("changed"));
    QCOMPARE(cell(page, 0, 2), QStringLiteral("Macro"));
    QCOMPARE(cell(page, 0, 3), QStringLiteral("-T----- each 02:00:00"));

    // A double click edits that row; Cancel keeps it.
    answerDialog([](SchedulerDlg &dlg) { child<QLineEdit>(dlg, "lineEditLabel")->setText(QStringLiteral("no")); },
                 false);
    // A cell in column 1 keeps the clicks clear of the check box in column 0, which would toggle
    // the task.
    const QRect rect = table(page)->visualRect(table(page)->model()->index(1, 1));
    QTest::mouseClick(table(page)->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(table(page)->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(m_iDialogs, 2);
    QCOMPARE(page.tasks().at(1).m_stLabel, QStringLiteral("b"));
}

void TstSchedulerLst::editAndDeleteWithoutCurrentRowDoNothing()
{
    CSchedulerLst page({task(QStringLiteral("a")), task(QStringLiteral("b"))}, nullptr);
    page.show();
    // Removes any current row, whether or not the page set one itself.
    table(page)->setCurrentIndex(QModelIndex());
    // A dialog that opened anyway would be counted and closed.
    answerDialog([](SchedulerDlg &) {}, false);
    press(page, "pushButtonEdit");
    press(page, "pushButtonDelete");
    // Gives the scheduled answer time to fire and re-arm repeatedly, so a dialog opened late would
    // still be caught and counted.
    QTest::qWait(50);
    QCOMPARE(m_iDialogs, 0);
    QCOMPARE(page.tasks().size(), 2);
    QCOMPARE(table(page)->model()->rowCount(), 2);
    // The waiting answer closes the next dialog.
    press(page, "pushButtonNew");
    // Using up the answer also brings m_iPending back to 0, which cleanup() requires.
    QCOMPARE(m_iDialogs, 1);
}

void TstSchedulerLst::deleteRemovesTheCurrentRow()
{
    CSchedulerLst page({task(QStringLiteral("a")), task(QStringLiteral("b")), task(QStringLiteral("c"))}, nullptr);
    page.show();
    // The middle row is chosen so that a wrong index shows: "c" has to move from position 2 to 1
    // in the list and in the table alike.
    table(page)->setCurrentIndex(table(page)->model()->index(1, 0));
    press(page, "pushButtonDelete");
    QCOMPARE(page.tasks().size(), 2);
    QCOMPARE(page.tasks().at(1).m_stLabel, QStringLiteral("c"));
    QCOMPARE(table(page)->model()->rowCount(), 2);
    QCOMPARE(cell(page, 1, 0), QStringLiteral("c"));
}

void TstSchedulerLst::labelBoxTogglesTheCopyOnly()
{
    Scheduler scheduler;
    // With an empty list as the opened state, both tasks count as added, which fills the
    // scheduler.
    scheduler.applyEdits({}, {task(QStringLiteral("a")), task(QStringLiteral("b"))});
    CSchedulerLst page(scheduler.tasks(), nullptr);
    page.resize(600, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTableView *pTable = table(page);
    const QModelIndex index = pTable->model()->index(1, 0);
    // The position of the check box depends on the widget style, so it is asked from the style
    // with an option like the one used for painting, not given in fixed pixels.
    QStyleOptionViewItem option;
    option.initFrom(pTable->viewport());
    option.rect = pTable->visualRect(index);
    // The style works out the box only if the option says there is one. Without HasCheckIndicator
    // the rectangle would be of no use as a click target.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    const QRect box = pTable->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, pTable);
    // visualRect() gives viewport coordinates, so the click has to go to the viewport and not to
    // the table itself.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(page.tasks().at(1).m_bDisabled);
    QVERIFY(!page.tasks().at(0).m_bDisabled);
    // The page works on its own copy, so nothing reaches the scheduler until the list is handed
    // back through applyEdits().
    QVERIFY(!scheduler.tasks().at(1).m_bDisabled);
    // A click on another column toggles nothing; the box again enables.
    const QRect time = pTable->visualRect(pTable->model()->index(1, 1));
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, time.center());
    QVERIFY(page.tasks().at(1).m_bDisabled);
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QVERIFY(!page.tasks().at(1).m_bDisabled);
    // The space bar toggles the box of the current row, without a click.
    pTable->setFocus();
    pTable->setCurrentIndex(pTable->model()->index(0, 0));
    QTest::keyClick(pTable, Qt::Key_Space);
    QCOMPARE(pTable->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(page.tasks().at(0).m_bDisabled);
    QVERIFY(!scheduler.tasks().at(0).m_bDisabled);
}

// Most fields differ from what task() gives by default, so a control the dialog forgot to fill
// would show the wrong value.
void TstSchedulerLst::dialogShowsTheTask()
{
    SSchedulerTask t = task(QStringLiteral("a label"), SSchedulerTask::Macro);
    t.m_bDisabled = true;
    t.m_bRunOnce = false;
    t.m_dtFinish = kNoon.addDays(3);
    t.m_tmPeriod = QTime(1, 30);
    t.m_iDays = 0x01 | 0x40;
    SchedulerDlg dlg(t, nullptr);
    QCOMPARE(child<QLineEdit>(dlg, "lineEditLabel")->text(), QStringLiteral("a label"));
    // QLineEdit::setText() leaves the cursor at the end, so the dialog has to move it back for a
    // long label to show its beginning.
    QCOMPARE(child<QLineEdit>(dlg, "lineEditLabel")->cursorPosition(), 0);
    QCOMPARE(child<QPlainTextEdit>(dlg, "textEditText")->toPlainText(), QStringLiteral("a label text"));
    QVERIFY(child<QRadioButton>(dlg, "radioButtonMacro")->isChecked());
    QVERIFY(!child<QRadioButton>(dlg, "radioButtonRemainder")->isChecked());
    QCOMPARE(child<QDateTimeEdit>(dlg, "dateTimeEditStart")->dateTime(), kNoon);
    QCOMPARE(child<QDateTimeEdit>(dlg, "dateTimeEditFinish")->dateTime(), kNoon.addDays(3));
    QVERIFY(child<QCheckBox>(dlg, "checkBoxDisable")->isChecked());
    QVERIFY(child<QGroupBox>(dlg, "groupBox")->isChecked());
    QCOMPARE(child<QTimeEdit>(dlg, "timeEditRunEach")->time(), QTime(1, 30));
    const char *const days[] = {"checkBoxMon", "checkBoxTue", "checkBoxWed", "checkBoxThu",
                                "checkBoxFri", "checkBoxSat", "checkBoxSun"};
    // 0x01 | 0x40 sets bits 0 and 6, so only the first and last boxes of the array, Monday and
    // Sunday, are checked.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(child<QCheckBox>(dlg, days[i])->isChecked(), i == 0 || i == 6);
    QCOMPARE(child<QCheckBox>(dlg, "checkBoxSun")->text(), QStringLiteral("Sun"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit task"));
    // A fixed locale keeps the dialog's dates and times in one format whatever the system's
    // language is.
    QCOMPARE(dlg.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    // The focus order: label, kinds, text, start, finish, period, days,
    // Disable, the buttons.
    QStringList lstOrder;
    QWidget *pWidget = child<QLineEdit>(dlg, "lineEditLabel");
    // Walks 15 stops, adding each name before moving on, so the label comes first. The chain is
    // circular and never ends in null.
    for (int i = 0; i < 15; ++i) {
        lstOrder << pWidget->objectName();
        pWidget = pWidget->nextInFocusChain();
        // Passes over widgets that take no focus, have no name, or are Qt's own inner parts, such
        // as the line edit inside a date field, whose names begin with "qt_".
        while (pWidget->focusPolicy() == Qt::NoFocus || pWidget->objectName().isEmpty()
               || pWidget->objectName().startsWith(QLatin1String("qt_")))
            pWidget = pWidget->nextInFocusChain();
    }
    QCOMPARE(lstOrder, (QStringList {"lineEditLabel", "radioButtonRemainder", "radioButtonMacro", "textEditText",
                                     "dateTimeEditStart", "dateTimeEditFinish", "timeEditRunEach", "checkBoxMon",
                                     "checkBoxTue", "checkBoxWed", "checkBoxThu", "checkBoxFri", "checkBoxSat",
                                     "checkBoxSun", "checkBoxDisable"}));
}

void TstSchedulerLst::dialogOkCopiesTheControls()
{
    SSchedulerTask t = task(QStringLiteral("old"));
    t.m_iDays = 0x80 | 0x01; // a bit above Sunday stays
    t.m_tmLastRun = QTime(9, 9);
    SchedulerDlg dlg(t, nullptr);
    dlg.show();
    auto *pLabel = child<QLineEdit>(dlg, "lineEditLabel");
    // The cursor starts at 0 and typed keys are inserted there, so without clearing the old label
    // would remain behind the new one.
    pLabel->clear();
    QTest::keyClicks(pLabel, "Net reminder");
    auto *pText = child<QPlainTextEdit>(dlg, "textEditText");
    pText->clear();
    QTest::keyClicks(pText, "QST net on 3.650");
    child<QCheckBox>(dlg, "checkBoxDisable")->setChecked(true);
    child<QGroupBox>(dlg, "groupBox")->setChecked(true);
    child<QTimeEdit>(dlg, "timeEditRunEach")->setTime(QTime(0, 45));
    child<QCheckBox>(dlg, "checkBoxMon")->setChecked(false);
    child<QCheckBox>(dlg, "checkBoxFri")->setChecked(true);
    child<QDateTimeEdit>(dlg, "dateTimeEditFinish")->setDateTime(kNoon.addDays(10));
    QTest::mouseClick(child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_task.m_stLabel, QStringLiteral("Net reminder"));
    QCOMPARE(dlg.m_task.m_stText, QStringLiteral("QST net on 3.650"));
    QCOMPARE(dlg.m_task.m_iType, int(SSchedulerTask::Reminder));
    QVERIFY(dlg.m_task.m_bDisabled);
    QVERIFY(!dlg.m_task.m_bRunOnce);
    QCOMPARE(dlg.m_task.m_tmPeriod, QTime(0, 45));
    // The mask starts as 0x81. Clearing Monday removes 0x01 and checking Friday adds 0x10, giving
    // 0x90. Bit 0x80 has no box, so the dialog must change only the seven day bits and not rebuild
    // the mask from zero.
    QCOMPARE(dlg.m_task.m_iDays, 0x80 | 0x10);
    QCOMPARE(dlg.m_task.m_dtFinish, kNoon.addDays(10));
    QCOMPARE(dlg.m_task.m_tmLastRun, QTime(9, 9));
}

// Neither radio button stands for an update check, so both stay off. On accept the type must be
// kept when none is checked; falling back to Reminder would silently change the task.
void TstSchedulerLst::updateCheckStaysOne()
{
    SchedulerDlg dlg(task(QStringLiteral("Check new updates"), SSchedulerTask::UpdateCheck), nullptr);
    QVERIFY(!child<QRadioButton>(dlg, "radioButtonMacro")->isChecked());
    QVERIFY(!child<QRadioButton>(dlg, "radioButtonRemainder")->isChecked());
    // Called directly, without showing the dialog: accept() itself copies the controls into
    // m_task.
    dlg.accept();
    QCOMPARE(dlg.m_task.m_iType, int(SSchedulerTask::UpdateCheck));
    // Unchanged, it is the same task for the hand-back.
    QVERIFY(dlg.m_task.sameContent(task(QStringLiteral("Check new updates"), SSchedulerTask::UpdateCheck)));
}

void TstSchedulerLst::startPushesFinishButNotBack()
{
    SSchedulerTask t = task(QStringLiteral("a"));
    t.m_dtFinish = kNoon.addSecs(3600);
    SchedulerDlg dlg(t, nullptr);
    auto *pStart = child<QDateTimeEdit>(dlg, "dateTimeEditStart");
    auto *pFinish = child<QDateTimeEdit>(dlg, "dateTimeEditFinish");
    // 12:30 is still before the finish at 13:00, so the finish stays where it is.
    pStart->setDateTime(kNoon.addSecs(1800));
    QCOMPARE(pFinish->dateTime(), kNoon.addSecs(3600));
    // Now the start passes the finish, which is pulled up to exactly the same moment.
    pStart->setDateTime(kNoon.addDays(2));
    QCOMPARE(pFinish->dateTime(), kNoon.addDays(2));
    // The link works one way only: a finish set before the start does not move the start, and
    // accept() stores both as they stand.
    pFinish->setDateTime(kNoon.addDays(1));
    QCOMPARE(pStart->dateTime(), kNoon.addDays(2));
    dlg.accept();
    QCOMPARE(dlg.m_task.m_dtStart, kNoon.addDays(2));
    QCOMPARE(dlg.m_task.m_dtFinish, kNoon.addDays(1));
}

void TstSchedulerLst::firedTaskNotBackAfterSave()
{
    const QDateTime dtNow = kNoon;
    Scheduler scheduler;
    // The clock reads dtNow by reference, so dtNow is declared ahead of the scheduler and outlives
    // it. It equals the tasks' start time, so a task is due without waiting for real time.
    scheduler.setClock([&dtNow] { return dtNow; });
    scheduler.applyEdits({}, {task(QStringLiteral("fires")), task(QStringLiteral("edited"))});
    // The dialog opens on a copy; the second task is edited on the page.
    const QVector<SSchedulerTask> vecOpened = scheduler.tasks();
    CSchedulerLst page(vecOpened, nullptr);
    page.show();
    table(page)->setCurrentIndex(table(page)->model()->index(1, 0));
    answerDialog([](SchedulerDlg &dlg) { child<QLineEdit>(dlg, "lineEditLabel")->setText(QStringLiteral("edited!")); },
                 true);
    press(page, "pushButtonEdit");
    QCOMPARE(m_iDialogs, 1);
    // Meanwhile the loop fires the first one; then Save.
    QVERIFY(scheduler.runPass());
    // The opened list serves as the base for comparison. "fires" is unchanged between it and the
    // page's list but gone from the scheduler, so it stays gone; "edited" was changed on the page,
    // so that change is applied. Without the base, "fires" would look like a new task and come
    // back.
    scheduler.applyEdits(vecOpened, page.tasks());
    QStringList lst;
    for (const SSchedulerTask &t : scheduler.tasks())
        lst << t.m_stLabel;
    QCOMPARE(lst, QStringList {"edited!"});
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstSchedulerLst)
#include "tst_schedulerlst.moc"

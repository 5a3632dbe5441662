// The six-row QSO panel and the log-QSO dialog, offscreen, on a mode object
// under a hand-stepped clock: the rows filled and chosen, Tx buttons, Enable
// Tx, Erase, the right click on Tx4, Generate; the log hand-off with the
// dialog (typed call, OK, Cancel, the mode deleted while it is open) and the
// completion notice, both waiting without a nested event loop.

#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8logqsodialog.h"

#include "tests/common/cutwidgets.h"
#include "tests/ft8/ft8enginetest.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

using LogEntry = QPair<int, QString>;

// Owns a mode laid into a window and writes down what it sends to the log. The window is declared
// before the mode, because the mode's initializer already takes its address.
struct Host
{
    QMainWindow window;
    FT8V2_KovMode *mode;
    // What was sent to the log, as pairs of kind and text in the order of sending.
    QList<LogEntry> log;

    Host() : mode(new FT8V2_KovMode(&window))
    {
        window.setCentralWidget(mode->Container);
        window.resize(900, 400);
        // Kinds 1 and 2 set the operator's own call and locator. The messages in the rows are
        // built from them, such as CQ K1ABC FN42.
        mode->setParameter(QStringLiteral("K1ABC"), 1);
        mode->setParameter(QStringLiteral("FN42"), 2);
        // The third argument of the signal is not recorded, so the tests compare kind and data
        // alone.
        QObject::connect(mode, &FT8V2_KovMode::SignalOnLogQSOData, &window,
                         [this](qint32 kind, QString data, QString) { log << LogEntry(kind, data); });
    }
    // The mode goes first, while the log that its signal writes to and the window still exist.
    // Left to the window, it would be deleted after the log was already destroyed, as members go
    // in reverse order. A null mode is fine here.
    ~Host() { delete mode; }
    FT8V2_JT_Widget *panel() const { return mode->JTWidget; }
    // The kinds alone, for tests in which the order of the entries matters and not their text.
    QList<int> kinds() const
    {
        QList<int> k;
        for (const LogEntry &e : log)
            k << e.first;
        return k;
    }
};

QLineEdit *edit(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(name));
}

QDialogButtonBox *buttons(QWidget *dialog)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
}

// The dialog is a child of MainWidget even while the panel is the layout shown. The result is null
// before a dialog is opened and again once it has been deleted, so it also serves to wait for the
// deletion.
FT8V2_LogQSODialog *openDialog(Host &h)
{
    return h.mode->MainWidget->findChild<FT8V2_LogQSODialog *>();
}

} // namespace

class TestFt8Panel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout();
    void splitterKeepsBothSides();
    void sizeHintHoldsToolCaptions();
    void fillAndSelect();
    void txButtons();
    void enableTx();
    void erase();
    void rogerWord();
    void generate();
    void logDialogForm();
    void logWithDialog();
    void logCancelled();
    void modeDeletedWhileOpen();
    void completionNotice();
};

void TestFt8Panel::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
}

void TestFt8Panel::layout()
{
    FakeClock clock;
    Host h;
    h.window.show();
    FT8V2_JT_Widget *p = h.panel();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QVERIFY(p->isVisible());
    for (const char *name : {"ListWidgetAll", "ListWidgetQSO", "EditHisCall", "EditHisGrID", "SpinBoxMyReport",
                             "ButtonGenerate", "EditMessage1", "EditMessage6", "RadioButtonTx6", "ButtonTx4",
                             "CheckBoxTxEven", "ButtonEnableTx", "ButtonHaltTx", "ButtonErase", "ButtonLogQSO"})
        QVERIFY2(p->findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(p->CheckBoxTxEven->text(), QStringLiteral("Tx 00/30"));
    QCOMPARE(p->SpinBoxMyReport->minimum(), -50);
    QCOMPARE(p->SpinBoxMyReport->maximum(), 50);
    // isHidden() tells that the label itself was hidden, whether or not its parents are shown.
    QVERIFY(p->LabelQSOMode->isHidden());
    QVERIFY(p->ButtonEnableTx->isCheckable());
    // Tx6 chosen at construction.
    QVERIFY(p->RadioButtonTx[5]->isChecked());
    QCOMPARE(p->checkedEdit, p->EditMessage[5]);
    // The index is 0 here although Tx6 is checked. After SelectMessage it counts from one, as
    // fillAndSelect() shows.
    QCOMPARE(p->checkedIndex, 0);
    QCOMPARE(p->ownerMode, h.mode);
}

// The operator drags each list splitter as far as it goes, both ways:
// every side stays at least at its minimum size, none folds away.
void TestFt8Panel::splitterKeepsBothSides()
{
    FakeClock clock;
    Host h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Counts the splitters really dragged. Without the check at the end, a window showing neither
    // layout would pass with nothing tested.
    int iDragged = 0;
    for (QWidget *pOwner : std::initializer_list<QWidget *> {h.mode->JTWidget, h.mode->MainWidget}) {
        auto *pSplitter = pOwner->findChild<QSplitter *>(QStringLiteral("Splitter"));
        QVERIFY(pSplitter);
        // The window shows one of the two layouts.
        if (!pSplitter->isVisible())
            continue;
        ++iDragged;
        // Handle 0 of a QSplitter is always hidden; handle 1 is the one between the first two
        // sides.
        QSplitterHandle *pHandle = pSplitter->handle(1);
        // The window is 900 pixels wide, so 2000 either way goes beyond any position the handle
        // can take, and the splitter has to stop it at its limits.
        for (int iTo : {-2000, 2000}) {
            const QPoint from = pHandle->rect().center();
            const QPoint to = from + QPoint(iTo, 0);
            QMouseEvent press(QEvent::MouseButtonPress, from, pHandle->mapToGlobal(from), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers at once, so press, move and release reach the handle in this
            // order. The handle notes on the press where it was gripped, which a move alone would
            // lack.
            QApplication::sendEvent(pHandle, &press);
            // A move has no button of its own, but the left one must be given as held down, or the
            // handle does not follow.
            QMouseEvent move(QEvent::MouseMove, to, pHandle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(pHandle, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, pHandle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(pHandle, &release);
            // Lets posted layout events run before the widths are read.
            QCoreApplication::processEvents();
            for (int i = 0; i < pSplitter->count(); ++i) {
                QWidget *pSide = pSplitter->widget(i);
                // expandedTo takes the larger of the two minimums: a hint of 120 with no minimum
                // set gives 120. A widget without a hint reports -1, which comes out as 0 here, so
                // the check below also asks for a width above 0.
                const int iNeed = pSide->minimumSizeHint().expandedTo(pSide->minimumSize()).width();
                QVERIFY2(pSide->isVisible() && pSide->width() >= iNeed && pSide->width() > 0,
                         qPrintable(QStringLiteral("%1 dragged %2: %3 is %4 px, needs %5")
                                        .arg(pOwner->objectName())
                                        .arg(iTo)
                                        .arg(pSide->objectName())
                                        .arg(pSide->width())
                                        .arg(iNeed)));
            }
        }
    }
    QVERIFY(iDragged > 0);
}

// The panel's size hint is a width at which the row of switches and
// buttons under it shows every caption: the buttons share what the check
// boxes leave, so the window that places the panel asks it how wide.
void TestFt8Panel::sizeHintHoldsToolCaptions()
{
    FakeClock clock;
    Host h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    FT8V2_JT_Widget *p = h.panel();
    QVERIFY(p->isVisible());
    // The window sized so that the panel gets its hint's width.
    h.window.resize(h.window.width() + p->sizeHint().width() - p->width(), h.window.height());
    // The resize may reach the panel only after some events, so the width is waited for. The check
    // for cut captions means something only at exactly this width.
    QTRY_COMPARE(p->width(), p->sizeHint().width());
    const QStringList lCut = kovatest::cutWidgets(p);
    QVERIFY2(lCut.isEmpty(), qPrintable(QStringLiteral("at %1 px: ").arg(p->width()) + lCut.join(QLatin1Char('\n'))));
}

void TestFt8Panel::fillAndSelect()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    // The rows are built from the fields of the mode, so these are set before GenerateMessages.
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->ReportSent = QStringLiteral("-07");
    h.mode->GenerateMessages();
    // Rows Tx1 to Tx6 in order. The report goes into Tx2 as it is and into Tx3 with an R in front.
    // Tx6 is the CQ and does not depend on the other call.
    const QStringList expected {"W9XYZ K1ABC FN42", "W9XYZ K1ABC -07", "W9XYZ K1ABC R-07",
                                "W9XYZ K1ABC RRR",  "W9XYZ K1ABC 73",  "CQ K1ABC FN42"};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(p->EditMessage[i]->text(), expected.at(i));
    // A later match wins; the row choice is re-applied also without one.
    p->EditMessage[2]->setText(QStringLiteral("W9XYZ K1ABC -07"));
    // Rows 1 and 2 of the array now hold the same text. The later one is chosen, and checkedIndex
    // counts from one, so array index 2 gives 3.
    p->SelectMessage(QStringLiteral("W9XYZ K1ABC -07"));
    QVERIFY(p->RadioButtonTx[2]->isChecked());
    QCOMPARE(p->currentEdit, p->EditMessage[2]);
    QCOMPARE(p->checkedIndex, 3);
    QVERIFY(p->EditMessage[2]->styleSheet().contains(QLatin1String("yellow")));
    QVERIFY(p->EditMessage[1]->styleSheet().isEmpty());
    // Spoils the mark of the chosen row, so that the yellow seen after the next call can only have
    // been painted by it.
    p->EditMessage[2]->setStyleSheet(QStringLiteral("color: red;"));
    p->SelectMessage(QStringLiteral("nowhere"));
    QVERIFY(p->EditMessage[2]->styleSheet().contains(QLatin1String("yellow")));
}

void TestFt8Panel::txButtons()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    h.window.show();
    // The clicks go to widget positions, so the window has to be shown and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Tx1 on an empty row checks it and sends nothing.
    QTest::mouseClick(p->ButtonTx[0], Qt::LeftButton);
    QVERIFY(p->RadioButtonTx[0]->isChecked());
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::Idle));
    QVERIFY(!p->ButtonEnableTx->isChecked());
    // Tx6: the CQ, and the session runs.
    QTest::mouseClick(p->ButtonTx[5], Qt::LeftButton);
    QCOMPARE(h.mode->Transceiver->Message, QStringLiteral("CQ K1ABC FN42"));
    QVERIFY(h.mode->Session->Running);
    QVERIFY(p->ButtonEnableTx->isChecked());
    // Halt.
    QTest::mouseClick(p->ButtonHaltTx, Qt::LeftButton);
    // Halt has to undo all three together: the running session, the checked button and the
    // transceiver's permission to transmit.
    QVERIFY(!h.mode->Session->Running);
    QVERIFY(!p->ButtonEnableTx->isChecked());
    QVERIFY(!h.mode->Transceiver->TxEnabled.load());
    // While a message is on the air a chosen row becomes only the next step.
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->GenerateMessages();
    QTest::mouseClick(p->ButtonTx[0], Qt::LeftButton);
    QVERIFY(h.mode->Session->Running);
    // Set by hand to stand for a message on the air, without stepping the clock through a slot.
    h.mode->Transceiver->Transmitting = true;
    QTest::mouseClick(p->RadioButtonTx[2], Qt::LeftButton);
    // The step counts from one: the row at index 2 is step 3. The current row stays at Tx1,
    // because that is the message still going out.
    QCOMPARE(h.mode->Session->Step, 3);
    QCOMPARE(p->currentEdit, p->EditMessage[0]);
    h.mode->Transceiver->Transmitting = false;
}

void TestFt8Panel::enableTx()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Switched on beforehand, so that the false checked below is the panel's doing and not just
    // the initial value.
    h.mode->Transceiver->TxEnabled = true;
    // The checked row is empty (or blank): stays unchecked, transmission off.
    QTest::mouseClick(p->RadioButtonTx[1], Qt::LeftButton);
    // Three spaces are not an empty string, yet the row must count as having nothing to send.
    p->EditMessage[1]->setText(QStringLiteral("   "));
    // The button is checkable, so the click itself checks it. The panel has to take that back when
    // there is no message.
    QTest::mouseClick(p->ButtonEnableTx, Qt::LeftButton);
    QVERIFY(!p->ButtonEnableTx->isChecked());
    QVERIFY(!h.mode->Transceiver->TxEnabled.load());
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::Idle));
    // The CQ row: enabled and sent.
    QTest::mouseClick(p->RadioButtonTx[5], Qt::LeftButton);
    QTest::mouseClick(p->ButtonEnableTx, Qt::LeftButton);
    QVERIFY(p->ButtonEnableTx->isChecked());
    QVERIFY(h.mode->Transceiver->TxEnabled.load());
    QCOMPARE(h.mode->Transceiver->Message, QStringLiteral("CQ K1ABC FN42"));
    // Clear QSO unchecks it.
    QTest::mouseClick(p->ButtonClearQSO, Qt::LeftButton);
    QVERIFY(!p->ButtonEnableTx->isChecked());
    // Clearing after a started exchange ends in ExchangeDone, not in the Idle state seen before
    // anything was sent.
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::ExchangeDone));
}

void TestFt8Panel::erase()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Puts a line into both lists, so that each click shows which of them it empties.
    auto fill = [p]() {
        p->ListWidgetAll->AddLine(QStringLiteral("all"), Qt::black, QColor());
        p->ListWidgetQSO->AddLine(QStringLiteral("qso"), Qt::black, QColor());
    };
    fill();
    QTest::mouseClick(p->ButtonErase, Qt::LeftButton);
    QVERIFY(p->ListWidgetQSO->document()->isEmpty());
    QVERIFY(!p->ListWidgetAll->document()->isEmpty());
    // Keeps the next click from counting as the second of a pair. One click empties the QSO list
    // alone; another one soon after it empties the band's list as well.
    QTest::qWait(600);
    fill();
    QTest::mouseClick(p->ButtonErase, Qt::LeftButton);
    QVERIFY(!p->ListWidgetAll->document()->isEmpty());
    QTest::mouseClick(p->ButtonErase, Qt::LeftButton);
    QVERIFY(p->ListWidgetAll->document()->isEmpty());
    QVERIFY(p->ListWidgetQSO->document()->isEmpty());
}

void TestFt8Panel::rogerWord()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->GenerateMessages();
    // The roger word belongs to the standard session, which is the one a new mode starts with.
    auto *standard = qobject_cast<FT8V2_StandardSession *>(h.mode->Session);
    QVERIFY(standard);
    // Counts left clicks on the same button, which would send the row. The right click must not
    // pass for one.
    QSignalSpy clicked(p->ButtonTx[3], &QPushButton::clicked);
    // The word starts as RRR, as fillAndSelect() shows, so the first step gives RR73, then R73,
    // then RRR again. The fourth click shows that the cycle goes round.
    for (const char *word : {"RR73", "R73", "RRR", "RR73"}) {
        QTest::mouseClick(p->ButtonTx[3], Qt::RightButton);
        QCOMPARE(standard->RogerWord, QLatin1String(word));
        QCOMPARE(p->EditMessage[3]->text(), QStringLiteral("W9XYZ K1ABC ") + QLatin1String(word));
    }
    // A right click clicks nothing; nothing was sent.
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::Idle));
    // Not on the Hound or CQ WW sessions.
    for (int kind : {1, 2}) {
        // The mode now has a session of another class, so it is read anew from the mode below and
        // the pointer taken above is no longer used. The right click finds no roger word to change
        // and must do nothing.
        h.mode->setQSOMode(kind, false);
        QTest::mouseClick(p->ButtonTx[3], Qt::RightButton);
        QVERIFY(!qobject_cast<FT8V2_StandardSession *>(h.mode->Session));
    }
}

void TestFt8Panel::generate()
{
    FakeClock clock;
    Host h;
    FT8V2_JT_Widget *p = h.panel();
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Typed in lower case. Generate puts the upper-case form into the mode and writes it back into
    // the field, and the messages are built from it.
    QTest::keyClicks(p->EditHisCall, QStringLiteral("w9xyz"));
    QTest::keyClicks(p->EditHisGrID, QStringLiteral("en37"));
    QTest::mouseClick(p->ButtonGenerate, Qt::LeftButton);
    QCOMPARE(h.mode->HisCall, QStringLiteral("W9XYZ"));
    QCOMPARE(h.mode->HisGrid, QStringLiteral("EN37"));
    QCOMPARE(p->EditHisCall->text(), QStringLiteral("W9XYZ"));
    QCOMPARE(p->EditMessage[0]->text(), QStringLiteral("W9XYZ K1ABC FN42"));
}

void TestFt8Panel::logDialogForm()
{
    FT8V2_LogQSODialog d;
    QCOMPARE(d.objectName(), QStringLiteral("FT8V2_LogQSODialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Log QSO Dialog"));
    QCOMPARE(edit(&d, "EditMode")->text(), QStringLiteral("FT8"));
    QVERIFY(!edit(&d, "EditMode")->isEnabled());
    // The fields are set before show(), which copies them into the edits. A value set later would
    // not be in what the operator sees.
    d.HisCall = QStringLiteral("W9XYZ");
    d.HisGrid = QStringLiteral("EN37");
    d.ReportReceived = QStringLiteral("-07");
    d.ReportSent = QStringLiteral("-05");
    QSignalSpy changed(&d, &FT8V2_LogQSODialog::onCallChanged);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(!edit(&d, "EditName")->isVisible());
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("LabelName"))->isVisible());
    QCOMPARE(edit(&d, "EditHisCall")->text(), QStringLiteral("W9XYZ"));
    // The report named as mine in the edit is the one sent, not the one received.
    QCOMPARE(edit(&d, "EditMyReport")->text(), QStringLiteral("-05"));
    // Filling the form on show is not a change by the operator, so it must not be reported as one.
    QCOMPARE(changed.size(), 0);
    // Every change, also while the field is emptied.
    edit(&d, "EditHisCall")->clear();
    QTest::keyClicks(edit(&d, "EditHisCall"), QStringLiteral("K2"));
    // One signal for the clearing, one for K and one for 2. The first carries the empty text, the
    // last the whole call.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(0).at(0).toString(), QString());
    QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("K2"));
    // Accepting copies the edits back into the fields. Those left untouched return as they were
    // set.
    d.accept();
    QCOMPARE(d.HisCall, QStringLiteral("K2"));
    QCOMPARE(d.HisGrid, QStringLiteral("EN37"));
    QCOMPARE(d.ReportReceived, QStringLiteral("-07"));
}

void TestFt8Panel::logWithDialog()
{
    FakeClock clock;
    Host h;
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->HisGrid = QStringLiteral("EN37");
    h.mode->ReportSent = QStringLiteral("-05");
    h.mode->ReportReceived = QStringLiteral("-07");
    h.mode->LogQSO(true);
    // The call goes to the log at once, before the operator has answered the dialog.
    QCOMPARE(h.kinds(), QList<int>({5}));
    FT8V2_LogQSODialog *d = openDialog(h);
    QVERIFY(d);
    // LogQSO returns without waiting for the dialog, which becomes visible once the event loop
    // runs.
    QTRY_VERIFY(d->isVisible());
    QVERIFY(d->isModal());
    // Each change of the call reaches the log bar at once.
    edit(d, "EditHisCall")->selectAll();
    QTest::keyClicks(edit(d, "EditHisCall"), QStringLiteral("W9X"));
    QCOMPARE(h.log.last(), LogEntry(5, QStringLiteral("W9X")));
    edit(d, "EditHisGrID")->setText(QStringLiteral("EN38"));
    edit(d, "EditMyReport")->setText(QStringLiteral("-06"));
    // Forget the entries from typing, so that the comparison below sees just what OK sends.
    h.log.clear();
    buttons(d)->button(QDialogButtonBox::Ok)->click();
    // OK sends the locator, the report received, the report sent, and an entry of kind 8 without
    // text at the end. The call is not among them, because each change of it was already sent
    // while typing.
    QCOMPARE(h.log, QList<LogEntry>({{6, "EN38"}, {3, "-07"}, {4, "-06"}, {8, QString()}}));
    QCOMPARE(h.mode->HisGrid, QStringLiteral("EN38"));
    QCOMPARE(h.mode->ReportSent, QStringLiteral("-06"));
    // The call is not taken back.
    QCOMPARE(h.mode->HisCall, QStringLiteral("W9XYZ"));
    // The dialog may be deleted some time after the click, so its disappearance is waited for.
    QTRY_VERIFY(!openDialog(h));
}

void TestFt8Panel::logCancelled()
{
    FakeClock clock;
    Host h;
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->ReportSent = QStringLiteral("-05");
    h.mode->LogQSO(true);
    FT8V2_LogQSODialog *d = openDialog(h);
    QVERIFY(d);
    edit(d, "EditMyReport")->setText(QStringLiteral("+10"));
    buttons(d)->button(QDialogButtonBox::Cancel)->click();
    // Kind 7 follows the call in place of the entries that OK sends, and the edited report of +10
    // is thrown away.
    QCOMPARE(h.kinds(), QList<int>({5, 7}));
    QCOMPARE(h.mode->ReportSent, QStringLiteral("-05"));
    // The Log QSO button prompts.
    h.log.clear();
    h.panel()->ButtonLogQSO->click();
    QCOMPARE(h.kinds(), QList<int>({5}));
    // The cancelled dialog may still be among the children for a while. The wait ends when the one
    // found is a new one; the old pointer is compared but not used.
    QTRY_VERIFY(openDialog(h) && openDialog(h) != d);
}

void TestFt8Panel::modeDeletedWhileOpen()
{
    FakeClock clock;
    auto h = std::make_unique<Host>();
    h->mode->HisCall = QStringLiteral("W9XYZ");
    h->mode->LogQSO(true);
    // QPointer becomes null when the dialog is destroyed, so it can be asked afterwards, where a
    // bare pointer would dangle.
    QPointer<FT8V2_LogQSODialog> d = openDialog(*h);
    QVERIFY(d);
    delete h->mode;
    // The destructor of Host deletes the mode too; null makes that a no-op.
    h->mode = nullptr;
    // The dialog went with the mode's windows, and nothing more was sent.
    QVERIFY(!d);
    QCOMPARE(h->kinds(), QList<int>({5}));
    // Gives anything still queued for the dialog time to run. None of it may reach the deleted
    // mode or add an entry to the log.
    QTest::qWait(100);
    QCOMPARE(h->kinds(), QList<int>({5}));
}

void TestFt8Panel::completionNotice()
{
    FakeClock clock;
    Host h;
    h.mode->NotifyWhenComplete = true;
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->GenerateMessages();
    h.mode->SendMessage(QStringLiteral("W9XYZ K1ABC 73"), false);
    FT8V2_Session *s = h.mode->Session;
    QVERIFY(s->Running);
    // The other station's 73 answers ours and completes the QSO. The session records that but does
    // not stop by itself; the output tick below acts on it.
    QVERIFY(
        s->OnMessageReceived(QStringLiteral("K1ABC W9XYZ 73"), 1500, -3, QStringLiteral("-03"), 1, QString(), false));
    QVERIFY(s->IsComplete);
    // Called by hand, as no event loop has run for the timer to fire in.
    h.mode->slotSessionOutputTimerTick();
    // The notice is open; the QSO waits for it with the timer stopped.
    QMessageBox *box = h.mode->MainWidget->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), QStringLiteral("QSO Is Complete"));
    QCOMPARE(box->windowTitle(), QStringLiteral("QSO Is Complete"));
    QVERIFY(s->Running);
    // A stopped timer cannot tick while the notice is open, when the QSO is still complete and
    // running and a tick could open a second one.
    QVERIFY(!h.mode->SessionOutputTimer->isActive());
    box->button(QMessageBox::Ok)->click();
    // OK finishes what the tick had begun: the session ends, its status is set and the timer
    // starts again for the next QSO.
    QVERIFY(!s->Running);
    QVERIFY(h.mode->SessionOutputTimer->isActive());
    QCOMPARE(s->StatusText, QStringLiteral("Done."));
}

// The moc output is included after the class, which is declared in this .cpp and has no header of
// its own.
QTEST_MAIN(TestFt8Panel)
#include "tst_ft8panel.moc"

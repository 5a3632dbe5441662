// The FT8 main window offscreen, on a mode object under a hand-stepped
// clock: its controls by object name, the free-text Send, the word under a
// click on a row, single and double clicks reaching the mode, the list
// buttons, the manual messages, the QSO buttons, both lists filled by the
// mode's rows with their colour records, and a window without a mode.

#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8logqsodialog.h"

#include "tests/common/messagerecorder.h"
#include "tests/ft8/ft8displayfont.h"
#include "tests/ft8/ft8enginetest.h"
#include "tests/ft8/ft8testhost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

// 2026-12-17 12:00:14 UTC.
constexpr qint64 kAt120014 = 1797508814000;

// Each test that uses this declares its FakeClock first. The clock is then in place when the mode
// is built, and is destroyed after it.
struct Host : ModeHost
{
    Host()
    {
        window.resize(1100, 500);
        // These values come back in the expectations: K1ABC and FN42 as the own call and locator
        // in the messages, 20m in the separator row.
        mode->setParameter(QStringLiteral("K1ABC"), 1);
        mode->setParameter(QStringLiteral("FN42"), 2);
        mode->setParameter(QStringLiteral("20m"), 7);
        // Without separators the first message is row 0, which most tests index directly.
        // rowsIntoBothLists switches them on again.
        mode->AddSeparator = false;
        mode->setGUIType(1);
        // The rows in a font whose blank has a known width.
        mode->MainWidget->ListWidgetAllMessages->SetFont(displayFont(12));
        // The same font in both lists, so one blank width converts columns to pixels for either of
        // them.
        mode->MainWidget->ListWidgetQSOMessages->SetFont(displayFont(12));
    }
    FT8V2_Widget *w() const { return mode->MainWidget; }
    // Gives false if the window doesn't become active within Qt's time limit. Tests that rely on
    // keyboard focus or real clicks wrap it in QVERIFY and stop there.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
};

void enter(QWidget *w)
{
    // Makes the list note that the mouse is inside. WordUnderMouse() gives an empty word when
    // neither list has that flag.
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestFt8MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void controls();
    void send();
    // Qt Test pairs this with wordUnderMouse by the _data suffix and runs that test once for each
    // row of the table.
    void wordUnderMouse_data();
    void wordUnderMouse();
    void wordOutsideTheLists();
    void clicksReachTheMode();
    void listButtons();
    void autoScrollActs();
    void manualMessages();
    void qsoButtons();
    void rowsIntoBothLists();
    void withoutMode();

private:
    // Created in initTestCase, checked after each test and released in cleanupTestCase.
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
};

void TestFt8MainWindow::initTestCase()
{
    // Switches off the category's debug output before the recorder is created. Its warnings and
    // errors are not affected by this rule.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(!loadDisplayFontFamily().isEmpty());
}

void TestFt8MainWindow::cleanupTestCase()
{
    m_recorder.reset();
}

void TestFt8MainWindow::cleanup()
{
    m_recorder->check();
}

void TestFt8MainWindow::controls()
{
    FakeClock clock;
    Host h;
    FT8V2_Widget *w = h.w();
    // The window's pointer back to its mode. withoutMode covers the case where it is null.
    QCOMPARE(w->ownerMode, h.mode);
    // The controls that carry an object name, with text and tool tip.
    const struct
    {
        // The object name is the lookup key and is matched exactly, including case. Renaming a
        // control in the window therefore means changing this table too.
        const char *name;
        const char *text;
        const char *tip;
    } named[] = {
        {"LabelBandActivity", "All decodes", ""},
        {"LabelQSOActivity", "My activity", ""},
        {"CheckBoxAutomatedQSO", "Automated", "Automated QSO Passage\nCheck it BEFORE sending any QSO messages!!!"},
        {"CheckBoxRespondToFirstCall", "Respond To First Call", "Autonated respond to first call for my CQ"},
        {"RadioButtonEven", "Even", "Start Tx in Even timeslots (00, 30 second)"},
        {"RadioButtonOdd", "Odd", "Start Tx in Odd timeslots (15, 45 second)"},
        {"RadioButtonAny", "Any",
         "Any Nearest Next timeslot\nAfter Tx started the proper timeslot for next transmission will be checked "
         "automaticaly"},
        {"LabelDX", "DX:", ""},
        {"EditHisCall", "", "Interlocutor station callsign"},
        {"EditHisGrID", "", "Interlocutor station locator"},
        {"EditMyReport", "", "Report: Signal to Noise Ratio (dB) in 2500 Hz band"},
        {"LabelStandartMessages", "Standart Messages:", ""},
        {"ButtonManualGenegate", "Generate", "Generate standart messages for standart QSO"},
        {"ButtonFreeTextSend", "Send", "Send specified text message"},
        {"ButtonTerminateExchange", "Halt Tx", "Terminate current exchange"},
        {"ButtonClearQSO", "Clear QSO", "Clear whole QSO data"},
        {"ButtonLogQSO", "Log QSO", "Log QSO data"},
    };
    for (const auto &c : named) {
        // findChild searches the whole tree below the window, so a control is found whichever
        // frame or box holds it. A missing one gives null, and the failure message then shows its
        // name.
        QWidget *child = w->findChild<QWidget *>(QLatin1String(c.name));
        QVERIFY2(child, c.name);
        QCOMPARE(child->toolTip(), QString::fromLatin1(c.tip));
        // Stays empty for a widget of none of the three kinds below. The edits also expect an
        // empty text, which shows that they start without content.
        QString text;
        // QAbstractButton covers the push buttons, check boxes and radio buttons in the table.
        if (auto *b = qobject_cast<QAbstractButton *>(child))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(child))
            text = l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(child))
            text = e->text();
        QCOMPARE(text, QString::fromLatin1(c.text));
    }
    // These are containers, lists and a combo box; here it is enough that they exist under their
    // names.
    for (const char *name :
         {"Splitter", "WidgetBandActivity", "WidgetQSOActiviry", "ListWidgetAllMessages", "ListWidgetQSOMessages",
          "ToolBarAllMessages", "ToolBarQSOMessages", "FrameRight", "GroupBoxQSOPassage", "GroupBoxTimeSlotToTransmit",
          "ListWidgetManualMessages", "ComboBoxFreeText", "FrameQSO"})
        QVERIFY2(w->findChild<QWidget *>(QLatin1String(name)), name);
    // The unnamed ones, by member.
    QCOMPARE(w->CheckBoxOnlyCQ->toolTip(), QStringLiteral("Display only CQ-messages in the list"));
    QCOMPARE(w->CheckBoxAutoScroll->text(), QStringLiteral("Auto Scroll"));
    QCOMPARE(w->CheckBoxTuneOnClick->text(), QStringLiteral("Tune on click  "));
    QCOMPARE(w->CheckBoxCaptureMessagesOnRxFrequency->text(), QStringLiteral("Rx Frequency On  "));
    QCOMPARE(w->ButtonClearAllMessages->toolTip(), QStringLiteral("Clear the all decodes list"));
    QCOMPARE(w->ButtonToEndQSOMessages->toolTip(), QStringLiteral("Scroll to end of all QSO activity list"));
    // An actual width, while the next check is on an upper limit that the layout may stay below.
    QCOMPARE(w->ButtonClearAllMessages->width(), 50);
    QCOMPARE(w->ButtonManualGenegate->maximumWidth(), 75);
    QCOMPARE(w->GroupBoxTimeSlotToTransmit->title(), QStringLiteral("Time Slot To Transmit"));
    QCOMPARE(w->GroupBoxQSOPassage->title(), QStringLiteral("QSO controls"));
    QVERIFY(w->CheckBoxAutomatedQSO->isChecked() && w->CheckBoxRespondToFirstCall->isChecked());
    QVERIFY(w->RadioButtonAny->isChecked());
    // The group boxes' rows: in their places, no caption cut or covered.
    const QList<QList<QWidget *>> rows {{w->CheckBoxAutomatedQSO, w->CheckBoxRespondToFirstCall},
                                        {w->RadioButtonEven, w->RadioButtonOdd, w->RadioButtonAny}};
    for (const QList<QWidget *> &row : rows) {
        // The width the row would like: each control's size hint plus 5 pixels. Three controls of
        // 80 pixels need 255, which fits in 292 - 20 = 272, so none may reach x = 292. Three of
        // 100 need 315, and the limit is waived.
        int needed = 0;
        for (QWidget *b : row)
            needed += b->sizeHint().width() + 5;
        for (int i = 0; i < row.size(); ++i) {
            // Relative to the group box, so the numbers hold wherever the box stands in the
            // window.
            const QRect g = row.at(i)->geometry();
            QCOMPARE(g.y(), 17);
            QCOMPARE(g.height(), 17);
            // A control narrower than its size hint would have its caption cut.
            QVERIFY(g.width() >= row.at(i)->sizeHint().width());
            // Cut by the box only when the font leaves no other way.
            QVERIFY(g.right() < 292 || needed > 292 - 20);
            // QRect::right() is the last pixel inside. A control at x = 20 with a width of 101
            // ends at 120, so its neighbour has to start at 121 or later.
            if (i > 0)
                QVERIFY(g.left() > row.at(i - 1)->geometry().right());
        }
    }
    // The exact place is checked only when the caption fits into 101 pixels. With a wider font the
    // control has to grow, as the loop above demands.
    if (w->CheckBoxAutomatedQSO->sizeHint().width() <= 101)
        QCOMPARE(w->CheckBoxAutomatedQSO->geometry(), QRect(20, 17, 101, 17));
    QCOMPARE(w->ButtonLogQSO->geometry(), QRect(85, 38, 75, 23));
    QCOMPARE(w->FrameQSO->size(), QSize(300, 70));
    QCOMPARE(w->FrameRight->maximumWidth(), 302);
    QCOMPARE(w->StatusAnimator->parentWidget(), w->FrameQSO);
    QCOMPARE(w->StatusAnimator->geometry(), QRect(5, 5, 210, 24));
    // isHidden() reports that the widget itself was hidden. isVisible() would not do here, because
    // the window is never shown in this test and it would be false for any child.
    QVERIFY(w->StatusAnimator->isHidden());
    QVERIFY(w->LabelQSOMode->isHidden());
    QCOMPARE(w->LabelQSOMode->text(), QStringLiteral("HOUND"));
    QVERIFY(w->ComboBoxFreeText->isEditable());
    // The first entry of the list, which is separate from the text being edited.
    QCOMPARE(w->ComboBoxFreeText->itemText(0), QStringLiteral("TNX GL 73"));
    QCOMPARE(w->ListWidgetManualMessages->font().family(), QStringLiteral("Courier New"));
    // The layout's order on the right.
    QCOMPARE(w->LayoutFrameRight->indexOf(w->GroupBoxQSOPassage), 0);
    // Compared with the count, so the frame has to be last however many items lie between. An item
    // missing from the layout would give -1.
    QCOMPARE(w->LayoutFrameRight->indexOf(w->FrameQSO), w->LayoutFrameRight->count() - 1);
    QCOMPARE(w->Splitter->indexOf(w->WidgetQSOActiviry), 1);
}

void TestFt8MainWindow::send()
{
    FakeClock clock(kAt120014);
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    FT8V2_Transceiver *tx = h.mode->Transceiver;
    // Lower case with blanks at both ends: the click must leave the trimmed, upper-case text in
    // the box and pass the same text to the transceiver.
    w->ComboBoxFreeText->setEditText(QStringLiteral("  tnx gl 73 "));
    QTest::mouseClick(w->ButtonFreeTextSend, Qt::LeftButton);
    QCOMPARE(w->ComboBoxFreeText->currentText(), QStringLiteral("TNX GL 73"));
    QCOMPARE(tx->Message, QStringLiteral("TNX GL 73"));
    // State is loaded explicitly and compared as an int, since it holds the number of an XState
    // value. Waiting for the start means that the message was accepted but is not yet on the air.
    QCOMPARE(tx->State.load(), int(XState::WaitingForStart));
    QTest::mouseClick(w->ButtonTerminateExchange, Qt::LeftButton);
    // The state after the halt is kept as the reference for the refused texts below. The next
    // check makes sure it differs from waiting, or a wrongly started message would go unnoticed.
    const int stopped = tx->State.load();
    QVERIFY(stopped != int(XState::WaitingForStart));
    // Blanks send nothing and stay as typed.
    for (const char *blank : {"", "    "}) {
        w->ComboBoxFreeText->setEditText(QString::fromLatin1(blank));
        QTest::mouseClick(w->ButtonFreeTextSend, Qt::LeftButton);
        QCOMPARE(tx->State.load(), stopped);
        // The message of the earlier send must still be there, so a blank text may not even
        // replace it.
        QCOMPARE(tx->Message, QStringLiteral("TNX GL 73"));
        QCOMPARE(w->ComboBoxFreeText->currentText(), QString::fromLatin1(blank));
    }
    // The window does not cut a long text; the mode refuses it.
    w->ComboBoxFreeText->setEditText(QStringLiteral("this is far too long"));
    // The text has 20 characters, more than the 13 of an FT8 free text. It is still put into upper
    // case in the box, but the transceiver's state must not change.
    QTest::mouseClick(w->ButtonFreeTextSend, Qt::LeftButton);
    QCOMPARE(w->ComboBoxFreeText->currentText(), QStringLiteral("THIS IS FAR TOO LONG"));
    QCOMPARE(tx->State.load(), stopped);
}

void TestFt8MainWindow::wordUnderMouse_data()
{
    // The row: "12:00:14  -05 ~  1200 CQ DX K2AAA FN42    a1", clicked
    // in the middle of a column.
    QTest::addColumn<int>("column");
    // The expected word, empty where the click should find none.
    QTest::addColumn<QString>("word");
    QTest::newRow("time") << 3 << "12:00:14";
    // The click lands half a blank to the right of x = 0, so column 0 still belongs to the time.
    QTest::newRow("first character") << 0 << "12:00:14";
    QTest::newRow("report") << 11 << "-05";
    // Column 30 is the middle character of the call, which covers columns 28 to 32.
    QTest::newRow("call") << 30 << "K2AAA";
    // Column 27 is the single blank in front of the call, and the word to its right is taken.
    QTest::newRow("a blank: the word after it") << 27 << "K2AAA";
    // Column 9 is the second of two blanks, directly in front of the report at column 10.
    QTest::newRow("a blank before the report") << 9 << "-05";
    // Column 8 is the first of those two blanks. The character after it is also a blank, so no
    // word is found.
    QTest::newRow("between two blanks") << 8 << "";
    QTest::newRow("last word") << 41 << "a1";
    QTest::newRow("its last character") << 43 << "a1";
    // Far beyond the end of the text, where the last word is still returned.
    QTest::newRow("past the end") << 70 << "a1";
}

void TestFt8MainWindow::wordUnderMouse()
{
    QFETCH(int, column);
    QFETCH(QString, word);
    FakeClock clock(kAt120014);
    Host h;
    QVERIFY(h.show());
    FT8V2_ListWidget *list = h.w()->ListWidgetAllMessages;
    // The time in the row comes from the clock, and the other arguments supply the rest: 1200.0 is
    // shown as 1200, -5.0 as -05, and the last string follows the message after three blanks.
    h.mode->slotOnNewMessage(QStringLiteral("CQ DX K2AAA FN42"), 1200.0, -5.0, 1.0, QStringLiteral("a1"));
    QListWidgetItem *item = list->item(0);
    QCOMPARE(item->text(), QStringLiteral("12:00:14  -05 ~  1200 CQ DX K2AAA FN42   a1"));
    // Taken from the item's own font, as the column under a click is worked out from the width of
    // a blank.
    const int blank = QFontMetrics(item->font()).horizontalAdvance(QLatin1Char(' '));
    // With more than 2 pixels, blank / 2 is at least 1. Otherwise column 0 could be clicked at x =
    // 0, which counts as no word.
    QVERIFY(blank > 2);
    // The flag has to be set before the word is asked for, or the result would be empty whatever
    // was clicked.
    enter(list);
    const QRect rect = list->visualItemRect(item);
    // Aims at the middle of the column. With a blank of 7 pixels, column 30 is clicked at 30 * 7 +
    // 3 = 213. The press stores the position that WordUnderMouse() reads.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(column * blank + blank / 2, rect.center().y()));
    QCOMPARE(h.w()->WordUnderMouse(item), word);
    // At x = 0 the word is empty.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(0, rect.center().y()));
    QCOMPARE(h.w()->WordUnderMouse(item), QString());
}

void TestFt8MainWindow::wordOutsideTheLists()
{
    FakeClock clock(kAt120014);
    Host h;
    FT8V2_Widget *w = h.w();
    // Addressed to the own call, so the row goes into both lists. K1ABC covers columns 22 to 26
    // and W9XYZ columns 28 to 32.
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ EN37"), 1000.0, -9.0, 1.0, QString());
    // Both lists hold a usable press position, so the empty word below can only come from the
    // mouse being in neither.
    w->ListWidgetAllMessages->lastPress = QPoint(40, 5);
    w->ListWidgetQSOMessages->lastPress = QPoint(120, 5);
    // The same item is passed in all the calls below. What changes is which list supplies the
    // press position.
    QListWidgetItem *item = w->ListWidgetAllMessages->item(0);
    // The mouse in neither list: no word.
    QCOMPARE(w->WordUnderMouse(item), QString());
    // In the QSO list: its press counts.
    const int blank = QFontMetrics(item->font()).horizontalAdvance(QLatin1Char(' '));
    // The flags and positions are set by hand, because the window isn't shown in this test and no
    // events are sent.
    w->ListWidgetQSOMessages->mouseInside = true;
    // One pixel into column 23, inside K1ABC.
    w->ListWidgetQSOMessages->lastPress = QPoint(blank * 23 + 1, 5);
    QCOMPARE(w->WordUnderMouse(item), QStringLiteral("K1ABC"));
    // The other list's press is still at x = 40. With a blank of 7 pixels that is column 5, in the
    // time, so getting K1ABC shows whose position was used.
    w->ListWidgetAllMessages->mouseInside = true; // the QSO list still wins
    QCOMPARE(w->WordUnderMouse(item), QStringLiteral("K1ABC"));
    w->ListWidgetQSOMessages->mouseInside = false;
    // One pixel into column 29, inside W9XYZ. Now only the band list has the mouse.
    w->ListWidgetAllMessages->lastPress = QPoint(blank * 29 + 1, 5);
    QCOMPARE(w->WordUnderMouse(item), QStringLiteral("W9XYZ"));
    // A null item gives an empty word even though a list has the mouse and a valid press.
    QCOMPARE(w->WordUnderMouse(nullptr), QString());
}

void TestFt8MainWindow::clicksReachTheMode()
{
    FakeClock clock(kAt120014);
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    FT8V2_ListWidget *list = w->ListWidgetAllMessages;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K2AAA FN20"), 1450.0, -12.0, 1.0, QString());
    QListWidgetItem *item = list->item(0);
    const QPoint at = list->visualItemRect(item).center();
    // A single click tunes only with "Tune on click".
    h.mode->TuneOnClick = false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // Confirms that the frequency isn't 1450 beforehand, so the same click has to cause the change
    // below.
    QVERIFY(h.mode->rxFrequency() != 1450.0);
    h.mode->TuneOnClick = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    // A single click moves both the receive and the transmit frequency to that of the row.
    QCOMPARE(h.mode->rxFrequency(), 1450.0);
    QCOMPARE(h.mode->txFrequency(), 1450.0);
    // A double click in the focused band list answers the CQ and copies
    // the row into the QSO list.
    const int qsoRows = w->ListWidgetQSOMessages->count();
    // A QTest double click contains an ordinary press and release as well. The press gives the
    // list the focus, and single-click handling may run before the double click.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(list->hasFocus());
    QCOMPARE(h.mode->HisCall, QStringLiteral("K2AAA"));
    QCOMPARE(w->EditHisCall->text(), QStringLiteral("K2AAA"));
    QCOMPARE(w->EditHisGrID->text(), QStringLiteral("FN20"));
    QCOMPARE(w->EditMyReport->text(), QStringLiteral("-12"));
    QCOMPARE(w->ListWidgetQSOMessages->count(), qsoRows + 1);
    // The copy has its runs of blanks reduced to one: "12:00:14  -12 ~  1450 CQ K2AAA FN20"
    // becomes "12:00:14 -12 ~ 1450 CQ K2AAA FN20". Columns counted in the band list don't fit this
    // row.
    QCOMPARE(w->ListWidgetQSOMessages->item(qsoRows)->text(), item->text().simplified());
    // The selection in the manual list has to follow the message that was handed to the
    // transceiver.
    QCOMPARE(w->ListWidgetManualMessages->currentItem()->text(), h.mode->Transceiver->Message);
    // The other station's call comes first and the own call second, the usual order of a directed
    // message.
    QVERIFY(h.mode->Transceiver->Message.startsWith(QLatin1String("K2AAA K1ABC")));
}

void TestFt8MainWindow::listButtons()
{
    FakeClock clock(kAt120014);
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    // Messages to the own call, so both lists fill. Sixty rows are enough to need a scroll bar and
    // far below the limit at which a list trims.
    for (int i = 0; i < 60; ++i)
        h.mode->slotOnNewMessage(QStringLiteral("K1ABC W%1XYZ EN37").arg(i), 500.0 + 10 * i, -9.0, 1.0, QString());
    // The lists lay their rows out.
    QCoreApplication::processEvents();
    for (FT8V2_ListWidget *list : {w->ListWidgetAllMessages, w->ListWidgetQSOMessages}) {
        QCOMPARE(list->count(), 60);
        QCOMPARE(list->delegate->rowRecords.size(), 60);
    }
    const struct
    {
        // One entry for each list with its own two buttons, so a button wired to the wrong list is
        // noticed.
        FT8V2_ListWidget *list;
        QPushButton *toEnd, *clear;
    } sides[] = {{w->ListWidgetAllMessages, w->ButtonToEndAllMessages, w->ButtonClearAllMessages},
                 {w->ListWidgetQSOMessages, w->ButtonToEndQSOMessages, w->ButtonClearQSOMessages}};
    for (const auto &s : sides) {
        QScrollBar *bar = s.list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // At the top first, so the button has to move the bar for the check to pass.
        bar->setValue(0);
        QTest::mouseClick(s.toEnd, Qt::LeftButton);
        // To end also moves the focus to its list, and that focus is what stops the list from
        // following new rows.
        QVERIFY(s.list->hasFocus());
        QCOMPARE(bar->value(), bar->maximum());
        // Focused, it no longer follows new rows.
        bar->setValue(1);
        // This row goes into both lists. The list without the focus may scroll, which does no
        // harm, as the loop sets its bar to 0 before using it.
        h.mode->slotOnNewMessage(QStringLiteral("K1ABC K9ZZZ EN37"), 2500.0, -9.0, 1.0, QString());
        QCOMPARE(bar->value(), 1);
    }
    QTest::mouseClick(w->ButtonClearAllMessages, Qt::LeftButton);
    QCOMPARE(w->ListWidgetAllMessages->count(), 0);
    QVERIFY(w->ListWidgetAllMessages->delegate->rowRecords.isEmpty());
    // The two lists are cleared independently, so the first button must leave the other list
    // filled.
    QVERIFY(w->ListWidgetQSOMessages->count() > 0);
    QTest::mouseClick(w->ButtonClearQSOMessages, Qt::LeftButton);
    QCOMPARE(w->ListWidgetQSOMessages->count(), 0);
    QVERIFY(w->ListWidgetQSOMessages->delegate->rowRecords.isEmpty());
}

void TestFt8MainWindow::autoScrollActs()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    QVERIFY(w->CheckBoxAutoScroll->isChecked());
    QTest::mouseClick(w->CheckBoxAutoScroll, Qt::LeftButton);
    // The click reaches the two lists at once, before any timer tick.
    QVERIFY(!w->ListWidgetAllMessages->autoScroll && !w->ListWidgetQSOMessages->autoScroll);
    // The tick carries the state of the box into the mode's setting. It is called directly, so the
    // test doesn't wait for a timer.
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(!h.mode->AutoScroll);
    // The setting, changed elsewhere, reaches the lists through the box.
    w->EditHisCall->setFocus();
    h.mode->AutoScroll = true;
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(w->CheckBoxAutoScroll->isChecked());
    QVERIFY(w->ListWidgetAllMessages->autoScroll && w->ListWidgetQSOMessages->autoScroll);
}

void TestFt8MainWindow::manualMessages()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    QListWidget *manual = w->ListWidgetManualMessages;
    // Call and report are set on the mode itself. The generated texts must contain them, as in
    // "W9XYZ K1ABC -07".
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->ReportSent = QStringLiteral("-07");
    QTest::mouseClick(w->ButtonManualGenegate, Qt::LeftButton);
    QStringList shown;
    for (int i = 0; i < manual->count(); ++i)
        shown << manual->item(i)->text();
    // The list has to show the session's messages one to one and in the same order, so a row
    // number is also an index into them.
    QCOMPARE(shown, h.mode->Session->Messages);
    QVERIFY(shown.contains(QStringLiteral("W9XYZ K1ABC -07")));
    // Generating selects the first message.
    QCOMPARE(manual->currentRow(), 0);
    // The first of two equal rows; an unknown text changes nothing.
    manual->addItem(QStringLiteral("W9XYZ K1ABC -07"));
    w->SelectManualMessage(QStringLiteral("W9XYZ K1ABC -07"));
    // shown was filled before the duplicate was added, so indexOf gives the row of the original.
    QCOMPARE(manual->currentRow(), int(shown.indexOf(QStringLiteral("W9XYZ K1ABC -07"))));
    // The same text in lower case doesn't match. The selection must stay where it was and not be
    // cleared.
    w->SelectManualMessage(QStringLiteral("w9xyz k1abc -07"));
    QCOMPARE(manual->currentRow(), int(shown.indexOf(QStringLiteral("W9XYZ K1ABC -07"))));
    // A click puts the message into the free text; a double click sends it.
    QListWidgetItem *report = manual->item(int(shown.indexOf(QStringLiteral("W9XYZ K1ABC R-07"))));
    QTest::mouseClick(manual->viewport(), Qt::LeftButton, {}, manual->visualItemRect(report).center());
    QCOMPARE(w->ComboBoxFreeText->currentText(), QStringLiteral("W9XYZ K1ABC R-07"));
    // No session is running yet, so the single click may only copy the text.
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::Idle));
    QTest::mouseDClick(manual->viewport(), Qt::LeftButton, {}, manual->visualItemRect(report).center());
    QCOMPARE(h.mode->Transceiver->Message, QStringLiteral("W9XYZ K1ABC R-07"));
    // The double click has started a session, and this changes what the next single click does.
    QVERIFY(h.mode->Session->Running);
    // With a session running, a click makes the message the next one.
    QListWidgetItem *roger = manual->item(int(shown.indexOf(QStringLiteral("W9XYZ K1ABC RRR"))));
    QTest::mouseClick(manual->viewport(), Qt::LeftButton, {}, manual->visualItemRect(roger).center());
    QCOMPARE(h.mode->Transceiver->Message, QStringLiteral("W9XYZ K1ABC RRR"));
    // Compared by pointer. The click must select the existing item, and refilling the list would
    // have replaced it.
    QCOMPARE(manual->currentItem(), roger);
}

void TestFt8MainWindow::qsoButtons()
{
    FakeClock clock;
    Host h;
    QVERIFY(h.show());
    FT8V2_Widget *w = h.w();
    h.mode->SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    // Makes sure there is an exchange for Halt Tx to stop; otherwise the checks after the click
    // could pass without it.
    QVERIFY(h.mode->Session->Running);
    QTest::mouseClick(w->ButtonTerminateExchange, Qt::LeftButton);
    QVERIFY(!h.mode->Session->Running);
    QVERIFY(!h.mode->Transceiver->TxEnabled.load());
    // Halting ends in ExchangeDone and not in Idle, with transmission disabled as well.
    QCOMPARE(h.mode->Transceiver->State.load(), int(XState::ExchangeDone));
    // Contact data for the log dialog, set directly instead of running a whole exchange. Clear QSO
    // has to remove it again.
    h.mode->HisCall = QStringLiteral("W9XYZ");
    h.mode->HisGrid = QStringLiteral("EN37");
    h.mode->ReportSent = QStringLiteral("-07");
    QTest::mouseClick(w->ButtonLogQSO, Qt::LeftButton);
    FT8V2_LogQSODialog *dialog = w->findChild<FT8V2_LogQSODialog *>();
    // The click returns while the dialog is still open, so the button must show it without
    // blocking in exec(). The null check comes first, as the dialog is created as a child of the
    // window.
    QVERIFY(dialog && dialog->isVisible());
    // Closes the dialog, so that it is out of the way when the next button is clicked.
    dialog->reject();
    QTest::mouseClick(w->ButtonClearQSO, Qt::LeftButton);
    QVERIFY(h.mode->HisCall.isEmpty());
    QVERIFY(w->EditHisCall->text().isEmpty() && w->EditHisGrID->text().isEmpty() && w->EditMyReport->text().isEmpty());
    // Clearing also puts the selection back on the CQ message, the start of a new contact.
    QCOMPARE(w->ListWidgetManualMessages->currentItem()->text(), QStringLiteral("CQ K1ABC FN42"));
}

void TestFt8MainWindow::rowsIntoBothLists()
{
    FakeClock clock(kAt120014);
    Host h;
    FT8V2_Widget *w = h.w();
    // Stands in for the program's answer about a call: 1 for W9XYZ and 0 for others. The answer is
    // written through a reference into the emitting code, so the connection must be direct and
    // finish before the signal returns.
    QObject::connect(
        h.mode, &CKovMode::signalCheckCall, h.mode,
        [](QString call, double, bool, int &result) { result = call == QLatin1String("W9XYZ") ? 1 : 0; },
        Qt::DirectConnection);
    // Has to be on before the first message, since the separator goes in ahead of it. The clock
    // stands still, so the second message adds no other: one separator and two messages make three
    // rows.
    h.mode->AddSeparator = true;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K2AAA FN20"), 612.0, -12.0, 1.0, QString());
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ EN37"), 1700.0, -9.0, 1.0, QString());
    FT8V2_ListWidget *band = w->ListWidgetAllMessages;
    FT8V2_ListWidget *qso = w->ListWidgetQSOMessages;
    // The separator: a plain row, black on white.
    QCOMPARE(band->count(), 3);
    // The date and time come from the clock, and the band from the parameter set in Host.
    QVERIFY(band->item(0)->text().startsWith(QLatin1String("---- 2026.12.17 12:00:14 ---- 20m")));
    QCOMPARE(band->delegate->rowRecords.at(0).fillRow, 0);
    QCOMPARE(band->item(0)->foreground().color(), QColor(Qt::black));
    QCOMPARE(band->item(0)->background().color(), QColor(Qt::white));
    // Message rows: black on a transparent item, the record painted.
    const FT8V2_RowColours &cq = band->delegate->rowRecords.at(1);
    QCOMPARE(band->item(1)->foreground().color(), QColor(Qt::black));
    QCOMPARE(band->item(1)->background().color(), QColor(Qt::transparent));
    QCOMPARE(cq.fillRow, 1);
    QCOMPARE(cq.rowColour, h.mode->ColorCQ);
    // The lambda answers 0 for K2AAA, and its call segment then takes the "before" colour.
    QCOMPARE(cq.segments[0].segmentColour, h.mode->ColorBefore);
    const FT8V2_RowColours &mine = band->delegate->rowRecords.at(2);
    QCOMPARE(mine.rowColour, h.mode->ColorMyCall);
    // In a message to the own call the sender is the second call, so its colour is in segment 1.
    // The answer 1 for W9XYZ gives the "new" colour.
    QCOMPARE(mine.segments[1].segmentColour, h.mode->ColorNew);
    // The own call's row also in the QSO list, with its record.
    QCOMPARE(qso->count(), 1);
    // Here the text is identical to the band row, blanks included, so the segment's pixel edges
    // compared next are valid in both lists.
    QCOMPARE(qso->item(0)->text(), band->item(2)->text());
    QCOMPARE(qso->delegate->rowRecords.at(0).segments[1].segmentLeft, mine.segments[1].segmentLeft);
    // Hidden or shown, both windows get every row.
    h.mode->setGUIType(0);
    // Adding a record may move the list's storage, so the references cq and mine must not be used
    // from here on.
    h.mode->slotOnNewMessage(QStringLiteral("CQ K3CCC EM10"), 900.0, -3.0, 1.0, QString());
    QCOMPARE(band->count(), 4);
}

void TestFt8MainWindow::withoutMode()
{
    FakeClock clock;
    // Built on its own and not by a mode, so ownerMode is null and each handler that needs a mode
    // has to check for it.
    FT8V2_Widget w;
    w.resize(1000, 400);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.ownerMode);
    // The rows are added straight to the lists, as no mode delivers them, and forty of them make
    // both lists scroll.
    for (int i = 0; i < 40; ++i) {
        w.ListWidgetAllMessages->AddPlainRow(QStringLiteral("row %1").arg(i));
        w.ListWidgetQSOMessages->AddPlainRow(QStringLiteral("row %1").arg(i));
    }
    w.ListWidgetManualMessages->addItems({QStringLiteral("CQ K1ABC FN42"), QStringLiteral("W9XYZ K1ABC -07")});
    // With its blanks and lower case, this text would show a Send that tidies the box before
    // checking for a mode.
    w.ComboBoxFreeText->setEditText(QStringLiteral("  tnx "));
    // Everything that would reach a mode does nothing.
    for (QPushButton *b :
         {w.ButtonManualGenegate, w.ButtonFreeTextSend, w.ButtonLogQSO, w.ButtonClearQSO, w.ButtonTerminateExchange})
        QTest::mouseClick(b, Qt::LeftButton);
    QListWidget *manual = w.ListWidgetManualMessages;
    QTest::mouseClick(manual->viewport(), Qt::LeftButton, {}, manual->visualItemRect(manual->item(1)).center());
    QTest::mouseDClick(manual->viewport(), Qt::LeftButton, {}, manual->visualItemRect(manual->item(1)).center());
    // Unchanged by Send and by both kinds of click on the manual row, which with a mode would have
    // copied "W9XYZ K1ABC -07" here.
    QCOMPARE(w.ComboBoxFreeText->currentText(), QStringLiteral("  tnx "));
    // Generate must stop before it refills the list, because filling without a mode would have
    // emptied it, as the end of this test shows.
    QCOMPARE(manual->count(), 2);
    QVERIFY(!w.findChild<FT8V2_LogQSODialog *>());
    FT8V2_ListWidget *band = w.ListWidgetAllMessages;
    // Nothing is compared after these two clicks. The test only has to get past them without using
    // the missing mode.
    QTest::mouseClick(band->viewport(), Qt::LeftButton, {}, band->visualItemRect(band->item(3)).center());
    QTest::mouseDClick(band->viewport(), Qt::LeftButton, {}, band->visualItemRect(band->item(3)).center());
    // Clear and To end act.
    band->verticalScrollBar()->setValue(0);
    QTest::mouseClick(w.ButtonToEndAllMessages, Qt::LeftButton);
    // Scrolling, focus and clearing concern the lists alone and work as they do with a mode.
    QVERIFY(band->hasFocus());
    QCOMPARE(band->verticalScrollBar()->value(), band->verticalScrollBar()->maximum());
    QTest::mouseClick(w.ButtonToEndQSOMessages, Qt::LeftButton);
    QVERIFY(w.ListWidgetQSOMessages->hasFocus());
    QTest::mouseClick(w.ButtonClearAllMessages, Qt::LeftButton);
    QTest::mouseClick(w.ButtonClearQSOMessages, Qt::LeftButton);
    QCOMPARE(band->count(), 0);
    QCOMPARE(w.ListWidgetQSOMessages->count(), 0);
    // Filling without a mode only empties the list.
    w.FillManualMessages();
    // The two rows added by hand are gone and nothing takes their place.
    QCOMPARE(manual->count(), 0);
}

// Supplies main() with a QApplication, and the .moc included below it holds the meta-object code
// for the test class declared in this source file.
QTEST_MAIN(TestFt8MainWindow)
#include "tst_ft8mainwindow.moc"

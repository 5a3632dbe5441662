/*
 * Builds the FT8 mode's main panel in code and passes what the user does on it to the mode object.
 * The constructor puts two decode lists side by side in a splitter, with the QSO controls in a
 * frame to their right, and connects the signals once the widgets exist. The slots that need the
 * mode tidy the text and call ownerMode; while that is null they pass nothing on. Both decode
 * lists share the same click slots, which tell the lists apart by their mouse and focus state.
 * FillManualMessages() refills the manual message list from the session.
 */
#include "plugins/ft8/ft8widgets.h"

#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/wsplacerow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Returns its argument so that creation, naming and assignment fit in one expression. It takes
// widgets and layouts alike, as both have setObjectName().
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void setMargins(QLayout *layout, int spacing, int margin)
{
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
}

QPushButton *fixedButton(const QString &text, const QString &tip, int width, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(tip);
    button->setFixedWidth(width);
    return button;
}

QCheckBox *checkBox(const QString &text, const QString &tip, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setToolTip(tip);
    return box;
}

} // namespace

FT8V2_Widget::FT8V2_Widget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FT8V2_Widget"));
    GlobalLayout = named(new QHBoxLayout(this), "GlobalLayout");
    setMargins(GlobalLayout, 3, 1);
    GlobalLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    Splitter = named(new QSplitter(Qt::Horizontal, this), "Splitter");
    GlobalLayout->addWidget(Splitter);

    // All decodes, and my activity: each a column of a title, its list and
    // a tool bar below.
    const auto column = [this](const char *names[5], const QString &title, QWidget *&widget, QVBoxLayout *&layout,
                               QLabel *&label, FT8V2_ListWidget *&list, QToolBar *&bar) {
        // The names come in the order widget, layout, label, list, tool bar. The reference
        // parameters are bound to class members, so each new object is stored there at once; the
        // boxes and buttons made after a call need the tool bar member as their parent.
        widget = named(new QWidget(Splitter), names[0]);
        layout = named(new QVBoxLayout(widget), names[1]);
        setMargins(layout, 3, 1);
        label = named(new QLabel(title, widget), names[2]);
        list = named(new FT8V2_ListWidget(widget), names[3]);
        bar = named(new QToolBar(widget), names[4]);
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(list);
        layout->addWidget(bar);
    };
    const char *leftNames[5] = {"WidgetBandActivity", "LayoutLeft", "LabelBandActivity", "ListWidgetAllMessages",
                                "ToolBarAllMessages"};
    column(leftNames, tr("All decodes"), WidgetBandActivity, LayoutLeft, LabelBandActivity, ListWidgetAllMessages,
           ToolBarAllMessages);
    CheckBoxOnlyCQ = checkBox(tr("Only CQ"), tr("Display only CQ-messages in the list"), ToolBarAllMessages);
    CheckBoxAutoScroll =
        checkBox(tr("Auto Scroll"),
                 tr("Automatic scroll to end\nNot scrolling when the list is focused or mouse cursor is over"),
                 ToolBarAllMessages);
    CheckBoxTuneOnClick =
        checkBox(tr("Tune on click  "), tr("Tune Rx and Tx frequencies on click"), ToolBarAllMessages);
    ButtonClearAllMessages = fixedButton(tr("Clear"), tr("Clear the all decodes list"), 50, ToolBarAllMessages);
    ButtonToEndAllMessages = fixedButton(tr("To end"), tr("Scroll to end of all decodes list"), 50, ToolBarAllMessages);
    // The element type is spelled out because the list mixes check boxes and buttons, from which
    // no common type can be deduced. The order here is the order on the bar.
    for (QWidget *w : std::initializer_list<QWidget *> {CheckBoxOnlyCQ, CheckBoxAutoScroll, CheckBoxTuneOnClick,
                                                        ButtonClearAllMessages, ButtonToEndAllMessages})
        ToolBarAllMessages->addWidget(w);

    const char *centerNames[5] = {"WidgetQSOActiviry", "LayoutCenter", "LabelQSOActivity", "ListWidgetQSOMessages",
                                  "ToolBarQSOMessages"};
    column(centerNames, tr("My activity"), WidgetQSOActiviry, LayoutCenter, LabelQSOActivity, ListWidgetQSOMessages,
           ToolBarQSOMessages);
    CheckBoxCaptureMessagesOnRxFrequency = checkBox(tr("Rx Frequency On  "), tr("Rx Frequency On"), ToolBarQSOMessages);
    ButtonClearQSOMessages = fixedButton(tr("Clear"), tr("Clear the my activity list"), 50, ToolBarQSOMessages);
    ButtonToEndQSOMessages =
        fixedButton(tr("To end"), tr("Scroll to end of all QSO activity list"), 50, ToolBarQSOMessages);
    for (QWidget *w : std::initializer_list<QWidget *> {CheckBoxCaptureMessagesOnRxFrequency, ButtonClearQSOMessages,
                                                        ButtonToEndQSOMessages})
        ToolBarQSOMessages->addWidget(w);
    // addWidget() moves a widget to the end even if it is already in the splitter, so the order of
    // these two calls puts the band activity on the left.
    Splitter->addWidget(WidgetBandActivity);
    Splitter->addWidget(WidgetQSOActiviry);
    Splitter->setChildrenCollapsible(false);

    // The QSO controls.
    FrameRight = named(new QFrame(this), "FrameRight");
    FrameRight->setFrameShape(QFrame::StyledPanel);
    FrameRight->setFrameShadow(QFrame::Raised);
    // 302 equals the fixed 300 of FrameQSO plus the margin of 1 that LayoutFrameRight has on
    // either side; change them together.
    FrameRight->setMaximumWidth(302);
    GlobalLayout->addWidget(FrameRight);
    LayoutFrameRight = named(new QVBoxLayout(FrameRight), "LayoutFrameRight");
    setMargins(LayoutFrameRight, 3, 1);
    LayoutFrameRight->setSizeConstraint(QLayout::SetMinimumSize);

    GroupBoxQSOPassage = named(new QGroupBox(tr("QSO controls"), FrameRight), "GroupBoxQSOPassage");
    GroupBoxQSOPassage->setMinimumHeight(40);
    CheckBoxAutomatedQSO =
        named(checkBox(tr("Automated"), tr("Automated QSO Passage\nCheck it BEFORE sending any QSO messages!!!"),
                       GroupBoxQSOPassage),
              "CheckBoxAutomatedQSO");
    CheckBoxAutomatedQSO->setChecked(true);
    CheckBoxRespondToFirstCall = named(
        checkBox(tr("Respond To First Call"), tr("Autonated respond to first call for my CQ"), GroupBoxQSOPassage),
        "CheckBoxRespondToFirstCall");
    WS_PlaceRow(
        {{CheckBoxAutomatedQSO, QRect(20, 17, 101, 17)}, {CheckBoxRespondToFirstCall, QRect(150, 17, 131, 17)}});
    CheckBoxRespondToFirstCall->setChecked(true);
    LayoutFrameRight->addWidget(GroupBoxQSOPassage);

    GroupBoxTimeSlotToTransmit =
        named(new QGroupBox(tr("Time Slot To Transmit"), FrameRight), "GroupBoxTimeSlotToTransmit");
    GroupBoxTimeSlotToTransmit->setMinimumHeight(40);
    struct SlotButton
    {
        // Address of the member that receives the button, so that one loop can create all three
        // and fill RadioButtonEven, RadioButtonOdd and RadioButtonAny.
        QRadioButton **button;
        const char *name;
        QString text, tip;
        QRect geometry;
    };
    const SlotButton slotButtons[] = {
        {&RadioButtonEven, "RadioButtonEven", tr("Even"), tr("Start Tx in Even timeslots (00, 30 second)"),
         QRect(27, 17, 75, 17)},
        {&RadioButtonOdd, "RadioButtonOdd", tr("Odd"), tr("Start Tx in Odd timeslots (15, 45 second)"),
         QRect(108, 17, 82, 17)},
        {&RadioButtonAny, "RadioButtonAny", tr("Any"),
         tr("Any Nearest Next timeslot\nAfter Tx started the proper timeslot for next transmission will be checked "
            "automaticaly"),
         QRect(193, 17, 82, 17)},
    };
    std::vector<std::pair<QWidget *, QRect>> slotRow;
    for (const SlotButton &b : slotButtons) {
        *b.button = named(new QRadioButton(b.text, GroupBoxTimeSlotToTransmit), b.name);
        (*b.button)->setToolTip(b.tip);
        slotRow.emplace_back(*b.button, b.geometry);
    }
    WS_PlaceRow(slotRow);
    // The three buttons share a parent, so Qt keeps them exclusive: checking another one clears
    // this one.
    RadioButtonAny->setChecked(true);
    LayoutFrameRight->addWidget(GroupBoxTimeSlotToTransmit);

    // Made without a parent; addLayout() below hands it to LayoutFrameRight. The widgets in it
    // belong to FrameRight from the start.
    LayoutDX = named(new QHBoxLayout, "LayoutDX");
    setMargins(LayoutDX, 6, 5);
    LabelDX = named(new QLabel(tr("DX:"), FrameRight), "LabelDX");
    LabelDX->setMinimumWidth(30);
    EditHisCall = named(new QLineEdit(FrameRight), "EditHisCall");
    EditHisCall->setToolTip(tr("Interlocutor station callsign"));
    EditHisCall->setMinimumWidth(110);
    EditHisGrID = named(new QLineEdit(FrameRight), "EditHisGrID");
    EditHisGrID->setToolTip(tr("Interlocutor station locator"));
    EditMyReport = named(new QLineEdit(FrameRight), "EditMyReport");
    EditMyReport->setToolTip(tr("Report: Signal to Noise Ratio (dB) in 2500 Hz band"));
    LayoutDX->addWidget(LabelDX);
    LayoutDX->addWidget(EditHisCall);
    LayoutDX->addWidget(EditHisGrID);
    LayoutDX->addWidget(EditMyReport);
    LayoutFrameRight->addLayout(LayoutDX);

    LayoutManualControls = named(new QHBoxLayout, "LayoutManualControls");
    LayoutManualControls->setSpacing(3);
    LabelStandartMessages = named(new QLabel(tr("Standart Messages:"), FrameRight), "LabelStandartMessages");
    ButtonManualGenegate =
        named(fixedButton(tr("Generate"), tr("Generate standart messages for standart QSO"), 75, FrameRight),
              "ButtonManualGenegate");
    LayoutManualControls->addWidget(LabelStandartMessages);
    LayoutManualControls->addWidget(ButtonManualGenegate);
    LayoutFrameRight->addLayout(LayoutManualControls);

    ListWidgetManualMessages = named(new QListWidget(FrameRight), "ListWidgetManualMessages");
    ListWidgetManualMessages->setToolTip(
        tr("List of standart QSO messages\nSelect the item and push -Send- or DoubleClick the item"));
    // Heap text: Qt's font cache may keep the family longer than this
    // library stays loaded.
    QFont manualFont = ListWidgetManualMessages->font();
    manualFont.setFamily(QString::fromLatin1("Courier New"));
    ListWidgetManualMessages->setFont(manualFont);
    LayoutFrameRight->addWidget(ListWidgetManualMessages);

    LayoutTextToSendControls = named(new QHBoxLayout, "LayoutTextToSendControls");
    LayoutTextToSendControls->setSpacing(6);
    ComboBoxFreeText = named(new QComboBox(FrameRight), "ComboBoxFreeText");
    ComboBoxFreeText->setToolTip(tr("Test message to send (13 chars long max)"));
    ComboBoxFreeText->setEditable(true);
    ButtonFreeTextSend =
        named(fixedButton(tr("Send"), tr("Send specified text message"), 75, FrameRight), "ButtonFreeTextSend");
    LayoutTextToSendControls->addWidget(ComboBoxFreeText);
    LayoutTextToSendControls->addWidget(ButtonFreeTextSend);
    LayoutFrameRight->addLayout(LayoutTextToSendControls);

    FrameQSO = named(new QFrame(FrameRight), "FrameQSO");
    FrameQSO->setFrameShape(QFrame::StyledPanel);
    FrameQSO->setFrameShadow(QFrame::Raised);
    // No layout is set on this frame: its children stand at fixed pixel positions, and the fixed
    // size keeps those valid. The halt button, for example, runs from 225 to 300, the right edge.
    FrameQSO->setFixedSize(300, 70);
    // Made before LabelExchangeState because a later sibling is stacked on top; in the other order
    // the animator would cover the text.
    StatusAnimator = new FT8V2_StatusAnimator(FrameQSO);
    StatusAnimator->setGeometry(5, 5, 210, 24);
    StatusAnimator->hide();
    // Lies over the animator and lets it show through.
    LabelExchangeState = new QLabel(FrameQSO);
    LabelExchangeState->setGeometry(10, 7, 210, 19);
    LabelExchangeState->setAttribute(Qt::WA_TranslucentBackground);
    ButtonTerminateExchange = named(new QPushButton(tr("Halt Tx"), FrameQSO), "ButtonTerminateExchange");
    ButtonTerminateExchange->setToolTip(tr("Terminate current exchange"));
    ButtonTerminateExchange->setGeometry(225, 5, 75, 23);
    ButtonClearQSO = named(new QPushButton(tr("Clear QSO"), FrameQSO), "ButtonClearQSO");
    ButtonClearQSO->setToolTip(tr("Clear whole QSO data"));
    ButtonClearQSO->setGeometry(5, 38, 75, 23);
    ButtonLogQSO = named(new QPushButton(tr("Log QSO"), FrameQSO), "ButtonLogQSO");
    ButtonLogQSO->setToolTip(tr("Log QSO data"));
    ButtonLogQSO->setGeometry(85, 38, 75, 23);
    LabelQSOMode = new QLabel(tr("HOUND"), FrameQSO);
    LabelQSOMode->setGeometry(167, 38, 141, 23);
    LabelQSOMode->setAlignment(Qt::AlignCenter);
    LabelQSOMode->setStyleSheet(QString::fromLatin1("QLabel { font-family: MS Shell Dlg 2; font-size: 16pt; "
                                                    "color : yellow; background-color : green; }"));
    LabelQSOMode->hide();
    LayoutFrameRight->addWidget(FrameQSO);

    for (FT8V2_ListWidget *list : {ListWidgetAllMessages, ListWidgetQSOMessages}) {
        connect(list, &QListWidget::itemClicked, this, &FT8V2_Widget::slotOnDecodingClicked);
        connect(list, &QListWidget::itemDoubleClicked, this, &FT8V2_Widget::slotOnDecodingDoubleClicked);
    }
    connect(ButtonClearAllMessages, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonClearAllMessagesClicked);
    connect(ButtonClearQSOMessages, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonClearQSOMessagesClicked);
    connect(ButtonToEndAllMessages, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonToEndAllMessagesClicked);
    connect(ButtonToEndQSOMessages, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonToEndQSOMessagesClicked);
    connect(ButtonManualGenegate, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonGenegateClicked);
    connect(ButtonFreeTextSend, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonSendClicked);
    connect(ListWidgetManualMessages, &QListWidget::itemClicked, this,
            &FT8V2_Widget::slotOnListWidgetManualMessagesItemClicked);
    connect(ListWidgetManualMessages, &QListWidget::itemDoubleClicked, this,
            &FT8V2_Widget::slotOnListWidgetManualMessagesItemDoubleClicked);
    connect(ButtonLogQSO, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonLogQSOClicked);
    connect(ButtonClearQSO, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonClearQSOClicked);
    connect(ButtonTerminateExchange, &QPushButton::clicked, this, &FT8V2_Widget::slotOnButtonTerminateExchangeClicked);
    // "Auto Scroll" acts on both lists, whether the user or the settings
    // set it.
    connect(CheckBoxAutoScroll, &QCheckBox::toggled, this, [this](bool on) {
        ListWidgetAllMessages->autoScroll = on;
        ListWidgetQSOMessages->autoScroll = on;
    });
    // Comes after the connection above so that its handler can run. A new check box is unchecked
    // and toggled() fires only on a change: if the first list's autoScroll is true, both lists are
    // set to true; if it is false, nothing fires and both keep their values.
    CheckBoxAutoScroll->setChecked(ListWidgetAllMessages->autoScroll);
}

FT8V2_Widget::~FT8V2_Widget()
{
    // The lists are children of this widget and are deleted by the QWidget destructor, which runs
    // later, so they still exist here. Both take Clear(), a method of their own class and not
    // QListWidget::clear().
    ListWidgetAllMessages->Clear();
    ListWidgetQSOMessages->Clear();
}

// Makes the row whose text equals the given one current, case included; no match leaves the
// current row alone. Setting the current item from code emits no itemClicked, so
// slotOnListWidgetManualMessagesItemClicked() does not run in return.
void FT8V2_Widget::SelectManualMessage(const QString &text)
{
    const QList<QListWidgetItem *> found = ListWidgetManualMessages->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // findItems keeps the row order.
    ListWidgetManualMessages->setCurrentItem(found.first());
}

// Replaces the rows with the session's messages, in their order. With no mode or no session the
// list ends up empty and no row is current; otherwise row 0 becomes current.
void FT8V2_Widget::FillManualMessages()
{
    ListWidgetManualMessages->clear();
    if (ownerMode && ownerMode->Session)
        ListWidgetManualMessages->addItems(ownerMode->Session->Messages);
    if (ListWidgetManualMessages->count() > 0)
        ListWidgetManualMessages->setCurrentRow(0);
}

// Finds the word at the last press by turning its x into a character index, which fits only when
// each character is as wide as a blank, as in a monospaced font. With a blank of 8 pixels and x =
// 33 over "AB CDE FG", i is 4; it walks back to the blank at 2, so start is 3, end is 6 and the
// result is "CDE". A press on the blank at 6 gives the word to its right, "FG", and so does a
// press beyond the end of this text.
QString FT8V2_Widget::WordUnderMouse(const QListWidgetItem *item) const
{
    if (!item)
        return QString();
    int x = 0;
    if (ListWidgetAllMessages->mouseInside)
        x = ListWidgetAllMessages->lastPress.x();
    if (ListWidgetQSOMessages->mouseInside)
        x = ListWidgetQSOMessages->lastPress.x();
    // x is still 0 when the mouse is inside neither list, so 0 stands for no position; a press in
    // the leftmost pixel column counts as that too.
    if (x == 0)
        return QString();
    const int blank = QFontMetrics(item->font()).horizontalAdvance(QLatin1Char(' '));
    if (blank <= 0)
        return QString();
    const QString text = item->text();
    const auto isBlank = [&text](int i) { return i < text.size() && text.at(i) == QLatin1Char(' '); };
    int i = x / blank;
    while (i > 0 && !isBlank(i))
        --i;
    // The walk stops on a blank or at index 0. After a blank the word begins one further on; at 0
    // without a blank it is the first word and begins there.
    const int start = isBlank(i) ? i + 1 : 0;
    int end = text.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

void FT8V2_Widget::slotOnDecodingClicked(QListWidgetItem *Item)
{
    if (!Item)
        return;
    // The word is looked up in the unchanged text, because the pixel position counts its runs of
    // blanks. The mode gets the simplified text, with those runs cut to one blank.
    const QString word = WordUnderMouse(Item);
    if (ownerMode)
        ownerMode->slotDecodingClicked(Item->text().simplified(), word);
}

// The focus tells the mode which list was double-clicked: true for all decodes, false for my
// activity.
void FT8V2_Widget::slotOnDecodingDoubleClicked(QListWidgetItem *Item)
{
    if (Item && ownerMode)
        ownerMode->slotDecodingDoubleClicked(Item->text().simplified(), ListWidgetAllMessages->hasFocus());
}

void FT8V2_Widget::slotOnButtonClearAllMessagesClicked()
{
    ListWidgetAllMessages->Clear();
}

void FT8V2_Widget::slotOnButtonClearQSOMessagesClicked()
{
    ListWidgetQSOMessages->Clear();
}

void FT8V2_Widget::slotOnButtonToEndAllMessagesClicked()
{
    ListWidgetAllMessages->scrollToBottom();
    // Focus leaves the button, so that the arrow and page keys move through the list.
    ListWidgetAllMessages->setFocus();
}

void FT8V2_Widget::slotOnButtonToEndQSOMessagesClicked()
{
    ListWidgetQSOMessages->scrollToBottom();
    ListWidgetQSOMessages->setFocus();
}

void FT8V2_Widget::slotOnButtonGenegateClicked()
{
    if (ownerMode)
        ownerMode->GenerateMessages();
}

void FT8V2_Widget::slotOnButtonSendClicked()
{
    if (!ownerMode)
        return;
    // Trimmed before the check, so a box of blanks sends nothing. " tnx 73 " becomes "TNX 73", and
    // the box is then set to the text that is sent.
    const QString text = ComboBoxFreeText->currentText().trimmed().toUpper();
    if (text.isEmpty())
        return;
    ComboBoxFreeText->setCurrentText(text);
    ownerMode->SendMessage(text, false);
}

// A single click only selects: the text goes into the free text box and to the mode, and
// SendMessage() is not called.
void FT8V2_Widget::slotOnListWidgetManualMessagesItemClicked(QListWidgetItem *Item)
{
    if (!Item || !ownerMode)
        return;
    const QString text = Item->text().trimmed();
    ComboBoxFreeText->setCurrentText(text);
    ownerMode->SelectManualMessage(text);
}

// The first click of a double click has already run the slot above, so the mode has been told of
// the selection before the message is sent.
void FT8V2_Widget::slotOnListWidgetManualMessagesItemDoubleClicked(QListWidgetItem *Item)
{
    if (!Item || !ownerMode)
        return;
    const QString text = Item->text().trimmed();
    ComboBoxFreeText->setCurrentText(text);
    ownerMode->SendMessage(text, false);
}

void FT8V2_Widget::slotOnButtonLogQSOClicked()
{
    if (ownerMode)
        ownerMode->LogQSO(true);
}

void FT8V2_Widget::slotOnButtonClearQSOClicked()
{
    // This slot changes no field of the panel itself; the mode's ClearQSO() decides what is
    // emptied.
    if (ownerMode)
        ownerMode->ClearQSO();
}

void FT8V2_Widget::slotOnButtonTerminateExchangeClicked()
{
    if (ownerMode)
        ownerMode->HaltTx();
}

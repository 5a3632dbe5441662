/*
 * Builds the whole panel in the constructor, from the two list panes to the right column and its
 * status frame, and empties the lists in the destructor. Small helpers create, name and place the
 * controls, handing the pointer back so that calls can be nested. Many controls start without a
 * parent and gain their owner when a layout, splitter or toolbar takes them in; those in the group
 * boxes and the status frame are parented to their box and placed by coordinates. No signals are
 * connected here, so the initial check states set during building trigger nothing outside the
 * controls.
 */
#include "plugins/ft4/ft4widget.h"

#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/weaksignal/ui/wsplacerow.h"

#include <QCheckBox>
#include <QComboBox>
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

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Returns the same pointer with its own type, so a creation, a layout setup and a naming fit in
// one expression without a cast.
template <typename W> W *ft4Named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A negative margin leaves the style's default margins in place; the two control rows of the right
// column pass -1 for that. Zero is a real value and removes the margins.
template <typename L> L *ft4Layout(L *layout, int spacing, int margin)
{
    layout->setSpacing(spacing);
    if (margin >= 0)
        layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

QCheckBox *ft4CheckBox(const QString &text, const QString &toolTip, bool checked = false)
{
    auto *box = new QCheckBox(text);
    box->setToolTip(toolTip);
    box->setChecked(checked);
    return box;
}

// With the default width of 0 the size is left to the layout or to a later setGeometry. A positive
// width becomes both minimum and maximum, which pins the width while the height stays free.
QPushButton *ft4Button(const QString &text, const QString &toolTip, int fixedWidth = 0)
{
    auto *button = new QPushButton(text);
    button->setToolTip(toolTip);
    if (fixedWidth > 0) {
        button->setMinimumSize(fixedWidth, 0);
        button->setMaximumSize(fixedWidth, QWIDGETSIZE_MAX);
    }
    return button;
}

// For widgets outside any layout: the coordinates are relative to the parent, so the parent is set
// first. Nothing moves or resizes these widgets when the parent changes size.
template <typename W> W *ft4Placed(W *widget, QWidget *parent, int x, int y, int w, int h)
{
    widget->setParent(parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A row of buttons placed by position in a box of the right column: in
// their places where the captions fit, else as wide as their captions and,
// when one line cannot hold them in the column's width, on further lines,
// the box growing to show them.
void ft4Row(QWidget *box, const std::vector<std::pair<QWidget *, QRect>> &row, int limit = 292)
{
    for (const auto &b : row) {
        // The radio buttons arrive already parented to their box, the check boxes without a
        // parent. Both must be children of the box before placing, since the rectangles are in its
        // coordinates.
        if (b.first->parentWidget() != box)
            b.first->setParent(box);
    }
    const int bottom = WS_PlaceRow(row, limit, true);
    // Only ever raises the minimum height: a box set to 40 beforehand keeps 40 unless its last
    // line, plus 6 pixels of room below, needs more.
    box->setMinimumHeight(std::max(box->minimumHeight(), bottom + 6));
}

QFrame *ft4Frame(const char *name)
{
    auto *frame = ft4Named(new QFrame, name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    return frame;
}

} // namespace

FT4_Widget::FT4_Widget(QWidget *parent) : QWidget(parent)
{
    GlobalLayout = ft4Named(ft4Layout(new QHBoxLayout(this), 3, 3), "GlobalLayout");
    // Ties the panel's own minimum and maximum size to those of the layout, so limits set on the
    // children carry through to the whole panel.
    GlobalLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    Splitter = ft4Named(new QSplitter(Qt::Horizontal), "Splitter");

    WidgetBandActivity = ft4Named(new QWidget, "WidgetBandActivity");
    LayoutLeft = ft4Named(ft4Layout(new QVBoxLayout(WidgetBandActivity), 3, 3), "LayoutLeft");
    auto *labelBandActivity = ft4Named(new QLabel(tr("All decodes")), "LabelBandActivity");
    ListWidgetAllMessages = ft4Named(new FT4_ListWidget, "ListWidgetAllMessages");
    ToolBarAllMessages = new QToolBar;
    CheckBoxOnlyCQ = ft4CheckBox(tr("Only CQ"), tr("Display only CQ-messages in the list"));
    CheckBoxAutoScroll =
        ft4CheckBox(tr("Auto Scroll"),
                    tr("Automatic scroll to end\nNot scrolling when the list is focused or mouse cursor is over"));
    CheckBoxTuneOnClick = ft4CheckBox(tr("Tune on click  "), tr("Tune Rx and Tx frequencies on click"));
    ButtonClearAllMessages = ft4Button(tr("Clear"), tr("Clear the all decodes list"), 50);
    ButtonToEndAllMessages = ft4Button(tr("To end"), tr("Scroll to end of all decodes list"), 50);
    // The list order is the order on the bar. The toolbar wraps each widget in an action and takes
    // ownership; to hide one later, its action must be hidden, not the widget.
    for (QWidget *w : std::initializer_list<QWidget *> {CheckBoxOnlyCQ, CheckBoxAutoScroll, CheckBoxTuneOnClick,
                                                        ButtonClearAllMessages, ButtonToEndAllMessages})
        ToolBarAllMessages->addWidget(w);
    LayoutLeft->addWidget(labelBandActivity);
    LayoutLeft->addWidget(ListWidgetAllMessages);
    LayoutLeft->addWidget(ToolBarAllMessages);

    WidgetQSOActiviry = ft4Named(new QWidget, "WidgetQSOActiviry");
    LayoutCenter = ft4Named(ft4Layout(new QVBoxLayout(WidgetQSOActiviry), 3, 3), "LayoutCenter");
    auto *labelQsoActivity = ft4Named(new QLabel(tr("My activity")), "LabelQSOActivity");
    ListWidgetQSOMessages = ft4Named(new FT4_ListWidget, "ListWidgetQSOMessages");
    ToolBarQSOMessages = new QToolBar;
    CheckBoxRxFrequencyOn = ft4CheckBox(tr("Rx Frequency On  "), tr("Rx Frequency On"));
    ButtonClearQSOMessages = ft4Button(tr("Clear"), tr("Clear the my activity list"), 50);
    ButtonToEndQSOMessages = ft4Button(tr("To end"), tr("Scroll to end of all QSO activity list"), 50);
    for (QWidget *w :
         std::initializer_list<QWidget *> {CheckBoxRxFrequencyOn, ButtonClearQSOMessages, ButtonToEndQSOMessages})
        ToolBarQSOMessages->addWidget(w);
    LayoutCenter->addWidget(labelQsoActivity);
    LayoutCenter->addWidget(ListWidgetQSOMessages);
    LayoutCenter->addWidget(ToolBarQSOMessages);
    Splitter->addWidget(WidgetBandActivity);
    Splitter->addWidget(WidgetQSOActiviry);

    FrameRight = ft4Frame("FrameRight");
    FrameRight->setMaximumSize(302, QWIDGETSIZE_MAX);
    LayoutFrameRight = ft4Named(ft4Layout(new QVBoxLayout(FrameRight), 3, 3), "LayoutFrameRight");
    // The frame's minimum size follows its contents, so a group box that ft4Row has made taller
    // also raises the minimum of the column.
    LayoutFrameRight->setSizeConstraint(QLayout::SetMinimumSize);
    // The 300-pixel status frame and the frame's own line fill the 302 pixels
    // of the column: side margins would make the layout's minimum exceed
    // the column's maximum, and Qt would widen the column to 308.
    LayoutFrameRight->setContentsMargins(0, 3, 0, 3);

    GroupBoxQSOPassage = ft4Named(new QGroupBox(tr("QSO controls")), "GroupBoxQSOPassage");
    GroupBoxQSOPassage->setMinimumSize(0, 40);
    CheckBoxAutomatedQSO = ft4Named(
        ft4CheckBox(tr("Automated"), tr("Automated QSO Passage\nCheck it BEFORE sending any QSO messages!!!"), true),
        "CheckBoxAutomatedQSO");
    CheckBoxRespondToFirstCall =
        ft4Named(ft4CheckBox(tr("Respond To First Call"), tr("Autonated respond to first call for my CQ"), true),
                 "CheckBoxRespondToFirstCall");
    ft4Row(GroupBoxQSOPassage,
           {{CheckBoxAutomatedQSO, QRect(20, 17, 101, 17)}, {CheckBoxRespondToFirstCall, QRect(150, 17, 131, 17)}});
    // Shares the place of the Respond To First Call box: both are designed at x 150 and 131 wide.
    // Being added later, the label lies on top and covers the check box when shown.
    LabelHound = ft4Placed(new QLabel(tr("HOUND")), GroupBoxQSOPassage, 150, 15, 131, 19);
    LabelHound->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    LabelHound->setStyleSheet(QStringLiteral(
        "QLabel { font-family: MS Shell Dlg 2; font-size: 16pt; color : yellow; background-color : green; }"));
    // An explicit hide is needed, as a child that was never hidden appears together with its
    // parent.
    LabelHound->hide();

    GroupBoxTimeSlotToTransmit = ft4Named(new QGroupBox(tr("Time Slot To Transmit")), "GroupBoxTimeSlotToTransmit");
    GroupBoxTimeSlotToTransmit->setMinimumSize(0, 40);
    // The three radio buttons share one parent, which makes them mutually exclusive without a
    // button group. Slots last 7.5 s and count from 0 at the full minute: 22.5 s starts slot 3, an
    // odd one, and 30 s starts slot 4, an even one.
    RadioButtonOdd = ft4Named(new QRadioButton(tr("Odd"), GroupBoxTimeSlotToTransmit), "RadioButtonOdd");
    RadioButtonOdd->setToolTip(tr("Start Tx in Odd timeslots (07.5, 22.5, 37.5, 52.5 second)"));
    RadioButtonEven = ft4Named(new QRadioButton(tr("Even"), GroupBoxTimeSlotToTransmit), "RadioButtonEven");
    RadioButtonEven->setToolTip(tr("Start Tx in Even timeslots (00, 15, 30, 45 second)"));
    RadioButtonAny = ft4Named(new QRadioButton(tr("Any"), GroupBoxTimeSlotToTransmit), "RadioButtonAny");
    RadioButtonAny->setToolTip(tr("Any Nearest Next timeslot\nAfter Tx started the proper timeslot for next "
                                  "transmission will be checked automaticaly"));
    // Gives the group a defined choice from the start; without it none of the three would be
    // checked.
    RadioButtonAny->setChecked(true);
    ft4Row(GroupBoxTimeSlotToTransmit, {{RadioButtonEven, QRect(27, 17, 75, 17)},
                                        {RadioButtonOdd, QRect(108, 17, 82, 17)},
                                        {RadioButtonAny, QRect(193, 17, 82, 17)}});

    // This layout has no parent yet, so the widgets added to it stay unowned until addLayout
    // attaches it to the right column below.
    LayoutDX = ft4Named(ft4Layout(new QHBoxLayout, 6, 5), "LayoutDX");
    auto *labelDx = ft4Named(new QLabel(tr("DX:")), "LabelDX");
    labelDx->setMinimumWidth(30);
    EditHisCall = ft4Named(new QLineEdit, "EditHisCall");
    EditHisCall->setMinimumWidth(110);
    EditHisCall->setToolTip(tr("Interlocutor station callsign"));
    EditHisGrID = ft4Named(new QLineEdit, "EditHisGrID");
    EditHisGrID->setToolTip(tr("Interlocutor station locator"));
    EditMyReport = ft4Named(new QLineEdit, "EditMyReport");
    EditMyReport->setToolTip(tr("Report: Signal to Noise Ratio (dB) in 2500 Hz band"));
    for (QWidget *w : std::initializer_list<QWidget *> {labelDx, EditHisCall, EditHisGrID, EditMyReport})
        LayoutDX->addWidget(w);

    LayoutManualControls = ft4Named(ft4Layout(new QHBoxLayout, 3, -1), "LayoutManualControls");
    LayoutManualControls->addWidget(ft4Named(new QLabel(tr("Standart Messages:")), "LabelStandartMessages"));
    ButtonManualGenegate = ft4Named(ft4Button(tr("Generate"), tr("Generate standart messages for standart QSO"), 75),
                                    "ButtonManualGenegate");
    LayoutManualControls->addWidget(ButtonManualGenegate);

    ListWidgetManualMessages = ft4Named(new QListWidget, "ListWidgetManualMessages");
    // Changes a copy of the current font and sets it back, so that size and weight stay as they
    // were and only the family differs.
    QFont manualFont = ListWidgetManualMessages->font();
    manualFont.setFamily(QStringLiteral("Courier New"));
    ListWidgetManualMessages->setFont(manualFont);
    ListWidgetManualMessages->setToolTip(
        tr("List of standart QSO messages\nSelect the item and push -Send- or DoubleClick the item"));

    LayoutTextToSendControls = ft4Named(ft4Layout(new QHBoxLayout, 6, -1), "LayoutTextToSendControls");
    ComboBoxFreeText = ft4Named(new QComboBox, "ComboBoxFreeText");
    ComboBoxFreeText->setEditable(true);
    ComboBoxFreeText->setToolTip(tr("Test message to send (13 chars long max)"));
    ButtonFreeTextSend = ft4Named(ft4Button(tr("Send"), tr("Send specified text message"), 75), "ButtonFreeTextSend");
    LayoutTextToSendControls->addWidget(ComboBoxFreeText);
    LayoutTextToSendControls->addWidget(ButtonFreeTextSend);

    FrameQSO = ft4Frame("FrameQSO");
    // Equal minimum and maximum fix the frame at 300 x 70, which the coordinates below depend on,
    // as the frame has no layout.
    FrameQSO->setMinimumSize(300, 70);
    FrameQSO->setMaximumSize(300, 70);
    StatusAnimator = ft4Placed(new FT4_StatusAnimator, FrameQSO, 5, 5, 210, 24);
    StatusAnimator->hide();
    // Overlaps the animator almost entirely and must be created after it, so that the text is
    // stacked above the animation.
    LabelExchangeState = ft4Placed(new QLabel(QString()), FrameQSO, 10, 7, 210, 19);
    // Keeps the label from filling its background, which would hide the animator beneath it.
    LabelExchangeState->setAttribute(Qt::WA_TranslucentBackground);
    // Starts 5 pixels right of the state label, which ends at 220, and reaches the frame's edge:
    // 225 + 75 = 300.
    ButtonTerminateExchange =
        ft4Placed(ft4Named(ft4Button(tr("Halt Tx"), tr("Terminate current exchange")), "ButtonTerminateExchange"),
                  FrameQSO, 225, 5, 75, 23);
    ButtonClearQSO = ft4Placed(ft4Named(ft4Button(tr("Clear QSO"), tr("Clear whole QSO data")), "ButtonClearQSO"),
                               FrameQSO, 5, 38, 75, 23);
    ButtonLogQSO =
        ft4Placed(ft4Named(ft4Button(tr("Log QSO"), tr("Log QSO data")), "ButtonLogQSO"), FrameQSO, 85, 38, 75, 23);
    // Placed at 180 with a width of 100, it ends at 280, which leaves 18 pixels for a longer
    // caption before the limit of 298.
    CheckBoxEnableTx =
        ft4Named(ft4CheckBox(tr("Enable Tx"), tr("Enable transmission - sending out the generated waveform")),
                 "CheckBoxEnableTx");
    // The frame's width is fixed: the box may widen up to its right edge.
    ft4Row(FrameQSO, {{CheckBoxEnableTx, QRect(180, 42, 100, 17)}}, 298);

    // The order of these calls is the order from top to bottom. They also hand the widgets, and
    // those inside the nested layouts, to FrameRight as their parent.
    LayoutFrameRight->addWidget(GroupBoxQSOPassage);
    LayoutFrameRight->addWidget(GroupBoxTimeSlotToTransmit);
    LayoutFrameRight->addLayout(LayoutDX);
    LayoutFrameRight->addLayout(LayoutManualControls);
    LayoutFrameRight->addWidget(ListWidgetManualMessages);
    LayoutFrameRight->addLayout(LayoutTextToSendControls);
    LayoutFrameRight->addWidget(FrameQSO);

    // The right column stops at 302 pixels, so further width goes to the splitter and its two
    // lists.
    GlobalLayout->addWidget(Splitter);
    GlobalLayout->addWidget(FrameRight);

    // The all-decodes list paints its row decorations through its own
    // delegate, made with the list as its parent.
    ItemDelegate = static_cast<FT4_DrawItemDelegate *>(ListWidgetAllMessages->delegate);
}

// Runs before the QWidget destructor deletes the children, so the lists and the delegate still
// exist here and can be used.
FT4_Widget::~FT4_Widget()
{
    // No paint may reach the decorations while the rows go; the lists free
    // their delegates themselves.
    ItemDelegate->paintingEnabled = false;
    // A reference to the delegate's own records, so this empties what its painting reads; painting
    // has to be off by then, and the rows go only afterwards.
    ItemDelegate->rowDecorations.clear();
    ListWidgetAllMessages->Clear();
    ListWidgetQSOMessages->Clear();
}

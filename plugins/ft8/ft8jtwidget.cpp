/*
 * Builds the panel and turns its clicks into calls on the mode object. Two row pointers carry the
 * state: checkedEdit is the row whose radio button is on, currentEdit the row SendCurrentMessage
 * sends. They are the same while nothing is on the air; during a transmission a radio click moves
 * only checkedEdit and the session's step. The mode pushes texts in through FillMessages and
 * SelectMessage, and a send goes out through SendCurrentMessage to the mode's SendMessage.
 */
#include "plugins/ft8/ft8jtwidget.h"

#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8kovmode.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kEditStyle = "padding-left: 1px; padding-right: 1px;";
const char *const kCheckedStyle = "QLineEdit{ border-width: 1px; border-style: solid; border-color: yellow; }";

// The session's message index of row i (Tx1 to Tx5: 1 to 5, Tx6: 0).
int messageIndex(int row)
{
    return row < 5 ? row + 1 : 0;
}

} // namespace

void QRightClickButton::mousePressEvent(QMouseEvent *e)
{
    // The right press ends here: the base class does not see it, so the button is not drawn
    // pressed and clicked is not emitted. The signal comes on the press, not on the release.
    if (e->button() == Qt::RightButton) {
        emit rightClicked();
        return;
    }
    QPushButton::mousePressEvent(e);
}

FT8V2_JT_Widget::FT8V2_JT_Widget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FT8V2_JT_Widget"));
    auto named = [](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };
    LayoutGlobal = new QVBoxLayout(this);
    named(LayoutGlobal, "LayoutGlobal");
    LayoutGlobal->setContentsMargins(0, 0, 0, 0);
    WidgetTop = new QWidget(this);
    named(WidgetTop, "WidgetTop");
    WidgetTop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    LayoutTop = new QHBoxLayout(WidgetTop);
    named(LayoutTop, "LayoutTop");
    LayoutTop->setSpacing(0);
    LayoutTop->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Horizontal, WidgetTop);
    named(Splitter, "Splitter");
    Splitter->setLineWidth(0);
    LayoutTop->addWidget(Splitter);
    ListWidgetAll = new FT8V2_DisplayText(Splitter);
    named(ListWidgetAll, "ListWidgetAll");
    WidgetRight = new QWidget(Splitter);
    named(WidgetRight, "WidgetRight");
    // The order of these two calls fixes the splitter indices: 0 is the list of all decodes, which
    // the stretch factor below favours when the window grows.
    Splitter->addWidget(ListWidgetAll);
    Splitter->addWidget(WidgetRight);
    Splitter->setStretchFactor(0, 2);
    // A drag stops at either side's minimum: the transmit panel never
    // folds away under the list.
    Splitter->setChildrenCollapsible(false);
    LayoutRight = new QVBoxLayout(WidgetRight);
    named(LayoutRight, "LayoutRight");
    LayoutRight->setSpacing(0);
    LayoutRight->setContentsMargins(0, 0, 0, 0);
    ListWidgetQSO = new FT8V2_DisplayText(WidgetRight);
    named(ListWidgetQSO, "ListWidgetQSO");
    LayoutRight->addWidget(ListWidgetQSO);
    LayoutQSOControls = new QGridLayout;
    named(LayoutQSOControls, "LayoutQSOControls");
    LayoutQSOControls->setHorizontalSpacing(5);
    LayoutQSOControls->setVerticalSpacing(0);
    LayoutQSOControls->setColumnStretch(2, 10);
    LayoutRight->addLayout(LayoutQSOControls);

    LabelDX = new QLabel(tr("Dx:"), this);
    named(LabelDX, "LabelDX");
    LabelDX->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    EditHisCall = new QLineEdit(this);
    named(EditHisCall, "EditHisCall");
    EditHisCall->setFixedWidth(90);
    EditHisCall->setToolTip(tr("Callsign of the station to be worked with"));
    EditHisCall->setStyleSheet(QLatin1String(kEditStyle));
    EditHisGrID = new QLineEdit(this);
    named(EditHisGrID, "EditHisGrID");
    EditHisGrID->setMinimumWidth(60);
    EditHisGrID->setMaximumWidth(90);
    EditHisGrID->setToolTip(tr("Locator of the station to be worked with"));
    EditHisGrID->setStyleSheet(QLatin1String(kEditStyle));
    SpinBoxMyReport = new QSpinBox(this);
    named(SpinBoxMyReport, "SpinBoxMyReport");
    SpinBoxMyReport->setRange(-50, 50);
    SpinBoxMyReport->setMinimumWidth(30);
    SpinBoxMyReport->setMaximumWidth(60);
    SpinBoxMyReport->setStyleSheet(QLatin1String(kEditStyle));
    SpinBoxMyReport->setToolTip(tr("Signal report:") + QLatin1Char('\n')
                                + tr(" Signal-to-noise ratio in 2500 Hz reference bandwidth (dB)"));
    ButtonGenerate = new QPushButton(tr("Generate"), this);
    named(ButtonGenerate, "ButtonGenerate");
    ButtonGenerate->setMinimumWidth(60);
    ButtonGenerate->setMaximumWidth(90);
    ButtonGenerate->setToolTip(tr("Generate standard QSO messages"));
    LabelQSOMode = new QLabel(tr("HOUND"), this);
    LabelQSOMode->setAlignment(Qt::AlignCenter);
    LabelQSOMode->setStyleSheet(QStringLiteral(
        "QLabel { font-family: MS Shell Dlg 2; font-size: 12pt; color : white; background-color : red; }"));
    LabelQSOMode->hide();

    LayoutQSOControls->addWidget(LabelDX, 0, 0);
    LayoutQSOControls->addWidget(EditHisCall, 0, 1);
    LayoutQSOControls->addWidget(EditHisGrID, 1, 1);
    LayoutQSOControls->addWidget(SpinBoxMyReport, 2, 1);
    LayoutQSOControls->addWidget(ButtonGenerate, 4, 1);
    LayoutQSOControls->addWidget(LabelQSOMode, 5, 1);
    // Grid rows of Tx1 to Tx6 (row 3 stays empty).
    const int gridRow[kRows] = {0, 1, 2, 4, 5, 6};
    // These flags choose only the tooltip. The six radio buttons share one handler, which does not
    // look at them.
    const bool now[kRows] = {true, true, true, false, true, false};
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i + 1);
        EditMessage[i] = new QLineEdit(this);
        EditMessage[i]->setObjectName(QStringLiteral("EditMessage") + n);
        EditMessage[i]->setMinimumWidth(i == 0 ? 220 : 40);
        RadioButtonTx[i] = new QRadioButton(this);
        RadioButtonTx[i]->setObjectName(QStringLiteral("RadioButtonTx") + n);
        RadioButtonTx[i]->setMinimumWidth(15);
        RadioButtonTx[i]->setToolTip(now[i] ? tr("Send this message NOW") : tr("Send this message in next time slot"));
        ButtonTx[i] = new QRightClickButton(QStringLiteral("Tx") + n, this);
        ButtonTx[i]->setObjectName(QStringLiteral("ButtonTx") + n);
        ButtonTx[i]->setMinimumWidth(30);
        ButtonTx[i]->setMaximumWidth(45);
        LayoutQSOControls->addWidget(EditMessage[i], gridRow[i], 2);
        LayoutQSOControls->addWidget(RadioButtonTx[i], gridRow[i], 3);
        LayoutQSOControls->addWidget(ButtonTx[i], gridRow[i], 4);
    }
    ButtonTx[0]->setToolTip(tr("Send this message NOW"));

    LayoutTools = new QHBoxLayout;
    named(LayoutTools, "LayoutTools");
    LayoutTools->setSpacing(1);
    // Adds each box to LayoutTools as it is made, so the order of the calls below is the order on
    // screen, left to right. The button helper further down does the same.
    auto check = [this](const char *name, const QString &text) {
        auto *b = new QCheckBox(text, this);
        b->setObjectName(QLatin1String(name));
        LayoutTools->addWidget(b);
        return b;
    };
    CheckBoxOnlyCQ = check("CheckBoxOnlyCQ", tr("Only CQ"));
    CheckBoxTuneOnClick = check("CheckBoxTuneOnClick", tr("Tune on click"));
    CheckBoxCaptureMessagesOnRxFrequency = check("CheckBoxCaptureMessagesOnRxFrequency", tr("Rx fq. on"));
    CheckBoxQSOAutomated = check("CheckBoxQSOAutomated", tr("Auto seq"));
    CheckBoxQSORespondToFirstCall = check("CheckBoxQSORespondToFirstCall", tr("Call 1-st"));
    // Checked it selects the slots starting at 00 and 30 s.
    CheckBoxTxEven = check("CheckBoxTxEven", tr("Tx 00/30"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // The Ignored policy lets the buttons share the leftover width, and sizeHint() recognises
        // a button by it. A tool with another policy is counted there with the check boxes, at its
        // own width.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        LayoutTools->addWidget(b);
        return b;
    };
    ButtonErase = button("ButtonErase", tr("Erase"));
    ButtonLogQSO = button("ButtonLogQSO", tr("Log QSO"));
    ButtonClearQSO = button("ButtonClearQSO", tr("Clear QSO"));
    ButtonEnableTx = button("ButtonEnableTx", tr("Enable Tx"));
    ButtonEnableTx->setCheckable(true);
    ButtonEnableTx->setStyleSheet(
        QStringLiteral("QPushButton:checked { background-color: red; border-style: outset; border-width: 1px; "
                       "border-radius: 5px; border-color: black; min-width: 5em; padding: 3px; }"));
    ButtonHaltTx = button("ButtonHaltTx", tr("Halt Tx"));
    LayoutGlobal->addWidget(WidgetTop);
    LayoutGlobal->addLayout(LayoutTools);

    // The radio buttons are connected by clicked, which setChecked does not emit, so code that
    // checks a row calls slotRadioButtonClicked itself, as here and in SelectMessage and
    // txClicked. With ownerMode still null this call only makes Tx6 both the checked and the
    // current row.
    RadioButtonTx[5]->setChecked(true);
    slotRadioButtonClicked(true);

    for (FT8V2_DisplayText *view : {ListWidgetAll, ListWidgetQSO})
        connect(view, &FT8V2_DisplayText::signalLineClicked, this, &FT8V2_JT_Widget::slotDecodeClicked);
    connect(ListWidgetAll, &FT8V2_DisplayText::signalLineDoubleClicked, this,
            &FT8V2_JT_Widget::slotAllDecodeDoubleClicked);
    connect(ListWidgetQSO, &FT8V2_DisplayText::signalLineDoubleClicked, this,
            &FT8V2_JT_Widget::slotQSODecodeDoubleClicked);
    connect(ButtonErase, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonEraseClicked);
    connect(ButtonLogQSO, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonLogQSOClicked);
    connect(ButtonClearQSO, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonClearQSOClicked);
    connect(ButtonEnableTx, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonEnableTxClicked);
    connect(ButtonHaltTx, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonHaltTxClicked);
    for (QRadioButton *r : RadioButtonTx)
        connect(r, &QRadioButton::clicked, this, &FT8V2_JT_Widget::slotRadioButtonClicked);
    // In row order: entry i belongs to ButtonTx[i], and each handler passes that same row number
    // to txClicked.
    void (FT8V2_JT_Widget::*const tx[kRows])() = {
        &FT8V2_JT_Widget::ButtonTx1Clicked, &FT8V2_JT_Widget::ButtonTx2Clicked, &FT8V2_JT_Widget::ButtonTx3Clicked,
        &FT8V2_JT_Widget::ButtonTx4Clicked, &FT8V2_JT_Widget::ButtonTx5Clicked, &FT8V2_JT_Widget::ButtonTx6Clicked};
    for (int i = 0; i < kRows; ++i)
        connect(ButtonTx[i], &QPushButton::clicked, this, tx[i]);
    connect(ButtonTx[3], &QRightClickButton::rightClicked, this, &FT8V2_JT_Widget::ButtonTx4RightClicked);
    connect(ButtonGenerate, &QPushButton::clicked, this, &FT8V2_JT_Widget::slotButtonGenegateClicked);
}

void FT8V2_JT_Widget::FillMessages()
{
    // Cleared first, so a row the session has no message for stays empty instead of keeping an old
    // text. A list of three messages fills Tx6, Tx1 and Tx2 and leaves Tx3 to Tx5 blank.
    for (QLineEdit *e : EditMessage)
        e->clear();
    if (!ownerMode || !ownerMode->Session)
        return;
    const QStringList &messages = ownerMode->Session->Messages;
    for (int i = 0; i < kRows; ++i) {
        const int index = messageIndex(i);
        if (index < messages.size())
            EditMessage[i]->setText(messages.at(index));
    }
}

// Compares whole texts, so a row edited by hand no longer matches. Without a match the checked row
// stays as it was. During a transmission the closing call also sets the session's step to the
// checked row.
void FT8V2_JT_Widget::SelectMessage(const QString &text)
{
    for (int i = 0; i < kRows; ++i) {
        if (EditMessage[i]->text() == text) {
            RadioButtonTx[i]->setChecked(true);
            currentEdit = EditMessage[i];
        }
    }
    slotRadioButtonClicked(true);
}

void FT8V2_JT_Widget::SendCurrentMessage()
{
    if (!currentEdit)
        return;
    // The edited text of the row is sent, not the session's entry, so the operator's changes go
    // out. A row of blanks counts as empty and sends nothing.
    const QString text = currentEdit->text().trimmed();
    if (text.isEmpty() || !ownerMode)
        return;
    ownerMode->SendMessage(text, false);
    // setChecked does not emit clicked, so this does not run slotButtonEnableTxClicked and send
    // the message a second time.
    ButtonEnableTx->setChecked(true);
}

void FT8V2_JT_Widget::slotDecodeClicked(QString Text, QString Word)
{
    // Runs of blanks are squeezed to one before the row is handed over; the mode finds the
    // frequency by its place among the words.
    if (ownerMode)
        ownerMode->slotDecodingClicked(Text.simplified(), Word);
}

void FT8V2_JT_Widget::slotAllDecodeDoubleClicked(QString Text)
{
    // The row goes over unsimplified, because the mode compares it with the last line of the QSO
    // list to avoid a double entry. The flag tells it that the click came from the list of all
    // decodes.
    if (ownerMode)
        ownerMode->slotDecodingDoubleClicked(Text, true);
}

void FT8V2_JT_Widget::slotQSODecodeDoubleClicked(QString Text)
{
    if (ownerMode)
        ownerMode->slotDecodingDoubleClicked(Text, false);
}

QSize FT8V2_JT_Widget::sizeHint() const
{
    // The check boxes take their hints; the buttons share the rest in equal
    // parts, so each gets as much as the widest caption needs.
    QSize hint = QWidget::sizeHint();
    int iChecks = 0;
    int iWidestButton = 0;
    int iButtons = 0;
    int iShown = 0;
    for (int i = 0; i < LayoutTools->count(); ++i) {
        const QWidget *pTool = LayoutTools->itemAt(i)->widget();
        // isHidden() is true only for a tool hidden on purpose, so the width also comes out right
        // before the panel is first shown, when isVisible() would still be false.
        if (!pTool || pTool->isHidden())
            continue;
        ++iShown;
        if (pTool->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
            iWidestButton = std::max(iWidestButton, pTool->sizeHint().width());
            ++iButtons;
        } else {
            iChecks += pTool->sizeHint().width();
        }
    }
    const QMargins margins = LayoutGlobal->contentsMargins();
    // With check boxes of 480 pixels together, five buttons whose widest needs 70, eleven tools
    // shown and a spacing of 1, this is 480 + 350 + 10 = 840, plus the margins. The buttons count
    // at the widest one's width because the layout gives them equal parts.
    const int iTools = iChecks + iButtons * iWidestButton + std::max(0, iShown - 1) * LayoutTools->spacing()
                       + margins.left() + margins.right();
    hint.setWidth(std::max(hint.width(), iTools));
    return hint;
}

void FT8V2_JT_Widget::slotButtonEraseClicked()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ListWidgetQSO->clear();
    // One click clears the QSO view; a second one within half a second clears the list of all
    // decodes too. The initial time of 0 makes the first click a single one.
    if (now - lastEraseTime < 500)
        ListWidgetAll->clear();
    lastEraseTime = now;
}

void FT8V2_JT_Widget::slotButtonLogQSOClicked()
{
    if (ownerMode)
        ownerMode->LogQSO(true);
}

void FT8V2_JT_Widget::slotButtonClearQSOClicked()
{
    if (ownerMode)
        ownerMode->ClearQSO();
    ButtonEnableTx->setChecked(false);
}

void FT8V2_JT_Widget::slotButtonEnableTxClicked(bool Checked)
{
    // An empty chosen row cannot arm the transmitter: the button springs back, and the cleared
    // flag also switches TxEnabled off below.
    if (checkedEdit && checkedEdit->text().simplified().isEmpty()) {
        ButtonEnableTx->setChecked(false);
        Checked = false;
    }
    if (!ownerMode || !ownerMode->Transceiver)
        return;
    // The transmitter is enabled before the message is handed over. What is sent is the current
    // row, which during a transmission can differ from the checked one.
    ownerMode->Transceiver->TxEnabled = Checked;
    if (Checked)
        SendCurrentMessage();
}

void FT8V2_JT_Widget::slotButtonHaltTxClicked()
{
    if (ownerMode)
        ownerMode->HaltTx();
}

void FT8V2_JT_Widget::slotRadioButtonClicked(bool)
{
    // Every row loses its border before the checked one gets it, so no more than one is marked.
    for (QLineEdit *e : EditMessage)
        e->setStyleSheet(QString());
    checkedEdit = nullptr;
    for (int i = 0; i < kRows; ++i) {
        if (RadioButtonTx[i]->isChecked()) {
            checkedEdit = EditMessage[i];
            checkedIndex = messageIndex(i);
        }
    }
    if (checkedEdit)
        checkedEdit->setStyleSheet(QLatin1String(kCheckedStyle));
    // Sets a current row the first time, even when there is no mode object yet and the method
    // returns below.
    if (!currentEdit)
        currentEdit = checkedEdit;
    if (!ownerMode || !ownerMode->Transceiver)
        return;
    if (ownerMode->Transceiver->Transmitting.load()) {
        // The row on the air stays current; the chosen one goes next.
        FT8V2_Session *session = ownerMode->Session;
        // Steps and message indices are the same numbers: choosing Tx3 sets step 3, Tx6 sets 0. An
        // index beyond the session's list leaves the step alone.
        if (session && checkedIndex < session->Messages.size())
            session->Step = checkedIndex;
    } else {
        currentEdit = checkedEdit;
    }
}

void FT8V2_JT_Widget::txClicked(int row)
{
    RadioButtonTx[row]->setChecked(true);
    // Set here because slotRadioButtonClicked leaves currentEdit alone while a transmission runs;
    // without this line SendCurrentMessage would send the old row again.
    currentEdit = EditMessage[row];
    slotRadioButtonClicked(true);
    SendCurrentMessage();
}

void FT8V2_JT_Widget::ButtonTx1Clicked()
{
    txClicked(0);
}

void FT8V2_JT_Widget::ButtonTx2Clicked()
{
    txClicked(1);
}

void FT8V2_JT_Widget::ButtonTx3Clicked()
{
    txClicked(2);
}

void FT8V2_JT_Widget::ButtonTx4Clicked()
{
    txClicked(3);
}

void FT8V2_JT_Widget::ButtonTx5Clicked()
{
    txClicked(4);
}

void FT8V2_JT_Widget::ButtonTx6Clicked()
{
    txClicked(5);
}

void FT8V2_JT_Widget::ButtonTx4RightClicked()
{
    // Each right click moves the standard session's closing word one on, from RRR to RR73 to R73
    // and back, and rebuilds the rows. Nothing is sent.
    if (ownerMode)
        ownerMode->CycleRogerMessage();
}

void FT8V2_JT_Widget::slotClearAllMessages()
{
    ListWidgetAll->clear();
}

void FT8V2_JT_Widget::slotClearQSOMessages()
{
    ListWidgetQSO->clear();
}

void FT8V2_JT_Widget::slotButtonGenegateClicked()
{
    if (!ownerMode)
        return;
    // The mode takes the fields in upper case and hands them to the session while generating.
    // Writing them back afterwards shows the operator the form in use.
    ownerMode->HisCall = EditHisCall->text().toUpper();
    ownerMode->HisGrid = EditHisGrID->text().toUpper();
    ownerMode->GenerateMessages();
    EditHisCall->setText(ownerMode->HisCall);
    EditHisGrID->setText(ownerMode->HisGrid);
}

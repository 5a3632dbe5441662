/*
 * Ties the FT8 transceiver, a QSO session and two interchangeable windows into one mode. The host
 * moves audio through getTxSamples and processRxSamples; decodes and state changes come back as
 * transceiver signals. A decode is offered to the session first, then listed as a coloured row.
 * The session raises flags (complete, reports exchanged, other QSO seen) that a 200 ms timer
 * polls. The QSO fields exist here and in the session: giveQsoToSession copies them in before
 * messages are generated, takeQsoFromSession copies them back after the session has handled a
 * message.
 */
#include "plugins/ft8/ft8kovmode.h"

#include "plugins/dsp/callhash.h"
#include "plugins/dsp/msg77pack.h"
#include "plugins/dsp/msg77tables.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/engine/wsrowtext.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"
#include "plugins/weaksignal/ui/ft8logqsodialog.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"
#include "plugins/weaksignal/ui/wsloghandoff.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <cmath>
#include <memory>

FT8V2_KovMode::FT8V2_KovMode(QObject *host) : CKovMode(host)
{
    setObjectName(QStringLiteral("FT8"));
    // Made first because the sessions are built on it: setQSOMode further down passes this pointer
    // to their constructors.
    Transceiver = new FT8V2_Transceiver(host);
    Transceiver->TxSampleRate = 12000.0;
    Transceiver->RxSampleRate = 12000.0;
    // What a first start without a settings file shows and saves: the
    // transceiver's frequencies, as a load of an empty object gives.
    m_dTxFrequency = Transceiver->TxAudioFrequency;
    m_dRxFrequency = Transceiver->RxAudioFrequency;
    connect(Transceiver, &FT8V2_Transceiver::SignalOnNewMessage, this, &FT8V2_KovMode::slotOnNewMessage);
    connect(Transceiver, &FT8V2_Transceiver::SignalStateChanged, this, &FT8V2_KovMode::slotOnTransceiverStateChanged);
    // Heap text: Qt's font cache keeps the family after this library is
    // unloaded, so it must not point into the library's constant data.
    DisplayFont.setFamily(QString::fromLatin1("Courier New"));
    DisplayFont.setPointSize(12);

    // Null when the host is not a widget; the two windows then start without a parent. The panel
    // gets the container as its parent when it is laid into it below.
    QWidget *hostWidget = qobject_cast<QWidget *>(host);
    Container = new QWidget;
    Container->setObjectName(QStringLiteral("FT8V2_Container"));
    Layout = new QHBoxLayout(Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    MainWidget = new FT8V2_Widget(hostWidget);
    MainWidget->ownerMode = this;
    MainWidget->ComboBoxFreeText->addItem(QStringLiteral("TNX GL 73"), QVariant());
    MainWidget->ComboBoxFreeText->addItem(QStringLiteral("USE KOVA-4"), QVariant());
    MainWidget->ListWidgetAllMessages->SetFont(DisplayFont);
    MainWidget->ListWidgetQSOMessages->SetFont(DisplayFont);
    JTWidget = new FT8V2_JT_Widget(hostWidget);
    for (FT8V2_DisplayText *view : {JTWidget->ListWidgetAll, JTWidget->ListWidgetQSO}) {
        view->SetTextFont(DisplayFont);
        view->SetMaxLines(ShowRecentCount);
    }
    JTWidget->ListWidgetAll->SlotAtTop = StartNewTimeSlotAtTop;
    JTWidget->ownerMode = this;

    ToolBar = new FT8V2_ToolBar;
    // The toolbar is given the sixteen texts from 0 to 15 seconds to fit its field to, so it need
    // not change size while the count runs.
    QStringList counts;
    for (int second = 0; second <= 15; ++second)
        counts << SlotSecondText(second);
    ToolBar->fitSlotSecond(counts);
    connect(ToolBar->ToolButtonRxFrequencyLocked, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnToolButtonRxFrequencyLockedClicked);
    connect(ToolBar->ToolButtonTxFrequencyLocked, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnToolButtonTxFrequencyLockedClicked);
    connect(ToolBar->ButtonRxFrequecyToTx, &QAbstractButton::clicked, this,
            &FT8V2_KovMode::slotOnButtonRxFrequecyToTxClicked);
    connect(ToolBar->ButtonTxFrequecyToRx, &QAbstractButton::clicked, this,
            &FT8V2_KovMode::slotOnButtonTxFrequecyToRxClicked);
    LockIcon = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    UnlockIcon = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    ToolBar->ToolButtonRxFrequencyLocked->setIcon(UnlockIcon);
    ToolBar->ToolButtonTxFrequencyLocked->setIcon(UnlockIcon);

    RefreshControls();
    ControlsTimer = new QTimer(this);
    ControlsTimer->setInterval(100);
    connect(ControlsTimer, &QTimer::timeout, this, &FT8V2_KovMode::slotControlsUpdateTimerTick);
    ControlsTimer->start();
    // Forced, because the mode passed is the one already set and the call would otherwise create
    // no session.
    setQSOMode(QSOMode, true);
    SessionOutputTimer = new QTimer(this);
    SessionOutputTimer->setInterval(200);
    connect(SessionOutputTimer, &QTimer::timeout, this, &FT8V2_KovMode::slotSessionOutputTimerTick);
    SessionOutputTimer->start();
    AddSeparator = true;
    UdpSocket = new QUdpSocket(this);
    UdpSocket->open(QIODevice::WriteOnly);
    m_pRxControls = ToolBar;

    // The same steps as setGUIType(0), done here directly: the panel goes into the layout and the
    // main window is hidden.
    GUIType = -1;
    Layout->removeWidget(MainWidget);
    MainWidget->hide();
    Layout->addWidget(JTWidget);
    JTWidget->show();
    GUIType = 0;
    ShowTransceiverMessage();
}

FT8V2_KovMode::~FT8V2_KovMode()
{
    // The session goes before the transceiver it was built on, and the transceiver before the
    // windows its signals write to. The disconnect keeps a late state change from reaching an
    // object half taken down.
    delete Session;
    Session = nullptr;
    if (Transceiver) {
        disconnect(Transceiver, nullptr, this, nullptr);
        // Stops and joins the six decoding threads before the windows go.
        delete Transceiver;
        Transceiver = nullptr;
    }
    // The ticks use the session and both windows, so the timers are stopped and deleted before the
    // windows are.
    for (QTimer **timer : {&ControlsTimer, &SessionOutputTimer}) {
        (*timer)->stop();
        disconnect(*timer, nullptr, this, nullptr);
        delete *timer;
        *timer = nullptr;
    }
    // Deleted on its own. The panel needs no delete: it stays the container's child even while
    // setGUIType has taken it out of the layout.
    delete MainWidget;
    MainWidget = nullptr;
    delete Layout;
    Layout = nullptr;
    delete Container; // with the panel laid into it
    Container = nullptr;
    JTWidget = nullptr;
    disconnect(ToolBar->ToolButtonRxFrequencyLocked, nullptr, this, nullptr);
    disconnect(ToolBar->ToolButtonTxFrequencyLocked, nullptr, this, nullptr);
    disconnect(ToolBar->ButtonRxFrequecyToTx, nullptr, this, nullptr);
    disconnect(ToolBar->ButtonTxFrequecyToRx, nullptr, this, nullptr);
    m_pRxControls = nullptr;
    delete ToolBar;
    ToolBar = nullptr;
    UdpSocket->close();
    delete UdpSocket;
    UdpSocket = nullptr;
}

int FT8V2_KovMode::getTxSamples(short *pBuffer, int iCount)
{
    if (!Transceiver) {
        // Without a transceiver the host gets silence for the whole block instead of whatever the
        // buffer held. The clamp keeps a negative count from running the fill backwards.
        std::fill(pBuffer, pBuffer + std::max(0, iCount), short(0));
        return iCount;
    }
    // Decibels to an amplitude factor: 0 gives 1, -20 gives 0.1. Computed for every block, so a
    // changed setting takes effect with the next one.
    Transceiver->TxGain = std::pow(10.0f, TxAttenuationdB.load() * 0.05f);
    return Transceiver->PullTransmitAudio(pBuffer, iCount);
}

int FT8V2_KovMode::processRxSamples(short *pBuffer, int iCount)
{
    return Transceiver ? Transceiver->AddReceiveSamples(pBuffer, iCount) : iCount;
}

void FT8V2_KovMode::setTxSampleRate(double dRate)
{
    if (Transceiver)
        Transceiver->TxSampleRate = dRate;
}

void FT8V2_KovMode::setRxSampleRate(double dRate)
{
    if (Transceiver)
        Transceiver->RxSampleRate = dRate;
}

void FT8V2_KovMode::setRxFrequency(double dHz, bool bForce)
{
    // A lock refuses the change unless it is forced. Steps of up to 1 Hz are dropped even when
    // forced: from 1500, 1501 is ignored and 1502 is taken.
    if ((m_bRxLocked && !bForce) || std::fabs(m_dRxFrequency - dHz) <= 1.0)
        return;
    m_dRxFrequency = dHz;
    if (Transceiver)
        Transceiver->RxAudioFrequency = dHz;
    m_bChanged = true;
    emit signalModeChanged(this);
}

void FT8V2_KovMode::setTxFrequency(double dHz, bool bForce)
{
    if ((m_bTxLocked && !bForce) || std::fabs(m_dTxFrequency - dHz) <= 1.0)
        return;
    m_dTxFrequency = dHz;
    // With the shift enabled the transceiver sends on the shifted frequency, while m_dTxFrequency
    // keeps the requested one, which is what the rows of own transmissions show.
    if (Transceiver)
        Transceiver->TxAudioFrequency = m_bShiftTxEnabled ? m_dShiftTxOptimalAudioFq : dHz;
    m_bChanged = true;
}

double FT8V2_KovMode::bandwidth()
{
    return 43.75;
}

double FT8V2_KovMode::centerOffset()
{
    // Half of bandwidth(): 43.75 / 2. The two values have to change together.
    return 21.875;
}

void FT8V2_KovMode::setStateColors(const QJsonObject &) {}

void FT8V2_KovMode::setParameter(QString stValue, int iKind)
{
    switch (iKind) {
    case KovModeParam::OwnCall:
        MyCall = HostCall = stValue;
        // With the mode unchanged and no force this does not replace the session; it only copies
        // the new call and grid into it. GenerateMessages then rewrites the rows with them.
        setQSOMode(QSOMode, false);
        GenerateMessages();
        break;
    case KovModeParam::OwnLocator:
        // Only the first four characters are kept: JO62QM becomes JO62.
        MyGrid = stValue.left(4);
        HostGrid = MyGrid;
        setQSOMode(QSOMode, false);
        GenerateMessages();
        break;
    case KovModeParam::BandName:
        Band = stValue;
        break;
    case KovModeParam::DialFrequencyKHz: {
        bool ok = false;
        const double kHz = stValue.toDouble(&ok);
        // A text that is not a number leaves the last dial frequency in place; CheckCall adds it
        // to the audio frequency.
        if (ok)
            DialFrequency = kHz;
        break;
    }
    default:
        break;
    }
}

void FT8V2_KovMode::installControls(QMainWindow *pHost, bool bTx)
{
    // One toolbar serves both directions and is installed for the receive side only; a call for
    // the transmit side does nothing.
    if (!bTx && pHost && ToolBar)
        pHost->statusBar()->addWidget(ToolBar, 0);
}

void FT8V2_KovMode::removeControls(QMainWindow *pHost, bool bTx)
{
    if (!bTx && pHost && ToolBar)
        pHost->statusBar()->removeWidget(ToolBar);
}

void FT8V2_KovMode::setGUIType(int type)
{
    // Types other than 0 and 1 change neither the layout nor GUIType. Both windows are kept filled
    // all the time, so a switch only swaps which one is laid out and shown.
    if (type == GUIType)
        return;
    if (type == 0) {
        Layout->removeWidget(MainWidget);
        MainWidget->hide();
        Layout->addWidget(JTWidget);
        JTWidget->show();
        GUIType = 0;
    } else if (type == 1) {
        Layout->removeWidget(JTWidget);
        JTWidget->hide();
        Layout->addWidget(MainWidget);
        MainWidget->show();
        GUIType = 1;
    }
    ShowTransceiverMessage();
}

void FT8V2_KovMode::slotGIUTypeChanged(int Value)
{
    setGUIType(Value);
}

void FT8V2_KovMode::setQSOMode(int mode, bool force)
{
    // A new session is made only for a mode from 0 to 2 that differs from the present one, or when
    // forced; the old one is deleted with its progress. In other cases the call just refreshes the
    // session's own call and grid.
    if ((mode != QSOMode || force) && mode >= 0 && mode <= 2) {
        delete Session;
        QSOMode = mode;
        if (mode == 1)
            Session = new FT8V2_HoundSession(Transceiver);
        else if (mode == 2)
            Session = new FT8V2_CQWWSession(Transceiver);
        else
            Session = new FT8V2_StandardSession(Transceiver);
        m_bQsoLogged = false;
    }
    if (Session) {
        Session->MyCall = MyCall;
        Session->MyGrid = MyGrid;
    }
}

QString FT8V2_KovMode::ReportText(double snrDb)
{
    return WS_ReportText(snrDb);
}

void FT8V2_KovMode::DefineTimeSlotFromTime(const QString &time)
{
    if (!AutoDefineProperTimeSlotToTransmit || !Transceiver)
        return;
    bool ok = false;
    // Takes the seconds from hh:mm:ss. A text too short for that fails to convert, and the slots
    // stay as they are.
    const float s = time.mid(6).toFloat(&ok);
    if (!ok)
        return;
    // Finds the slot after the one the message came in, counting a time as the earlier slot's
    // until 6.3 s into the next. 14 s gives 7.7, slot 0, so k = 1: odd, sending at 15 and 45 s. 33
    // s gives 26.7, slot 1, so k = 2: even, sending at 00 and 30 s. Adding 60 keeps seconds below
    // 6.3 from going negative.
    const float b = std::fmod(s - 6.3f + 60.0f, 60.0f);
    const int k = (int(b / 15.0f) + 1) % 4;
    const bool odd = k & 1;
    (odd ? MainWidget->RadioButtonOdd : MainWidget->RadioButtonEven)->setChecked(true);
    JTWidget->CheckBoxTxEven->setChecked(!odd);
    for (int i = 0; i < 4; ++i)
        Transceiver->SlotTxEnabled[i] = (i & 1) == int(odd);
}

void FT8V2_KovMode::OfferDecodeToSession(const QString &message, double frequency, double snr, const QString &report,
                                         double quality, const QString &info)
{
    // Decodes reach the session only in automatic operation with the first-call answer on and a
    // session running; otherwise they are just listed.
    if (!Automated || !RespondToFirstCall || !Session || !Session->Running)
        return;
    const bool accepted = Session->OnMessageReceived(message, frequency, snr, report, quality, info, false);
    // Copied back even when the message was not accepted, so the fields and both windows agree
    // with what the session now holds.
    takeQsoFromSession();
    showQsoData();
    if (!accepted) {
        GenerateMessages();
        ShowMessage(Session->CurrentMessage());
        return;
    }
    if (QSOMode == 1 && Session->Step == 1 && AudioSplit) {
        // The lock is released first, because the unforced setTxFrequency would refuse to move. It
        // stays released afterwards.
        m_bTxLocked = false;
        setTxFrequency(frequency, false);
    }
    // The answer goes into the slot after the one just received.
    DefineTimeSlotFromTime(FT8V2_Clock::NowUtc().toString(QStringLiteral("hh:mm:ss")));
    // A complete QSO gets no further transmission here; its flag waits for the next tick of the
    // output timer.
    if (!Session->IsComplete) {
        Session->TransmitCurrentStep(true);
        Session->Running = true;
    }
    GenerateMessages();
    ShowTransceiverMessage();
}

void FT8V2_KovMode::giveQsoToSession(bool withReceived)
{
    Session->MyCall = MyCall;
    Session->MyGrid = MyGrid;
    Session->ReportSent = ReportSent;
    Session->HisCall = HisCall;
    Session->HisGrid = HisGrid;
    // StartSession leaves the received report out, so the session keeps its own value;
    // GenerateMessages hands it over.
    if (withReceived)
        Session->ReportReceived = ReportReceived;
}

void FT8V2_KovMode::takeQsoFromSession()
{
    HisCall = Session->HisCall;
    HisGrid = Session->HisGrid;
    ReportReceived = Session->ReportReceived;
    ReportSent = Session->ReportSent;
}

void FT8V2_KovMode::ShowTransceiverMessage()
{
    if (Transceiver)
        ShowMessage(Transceiver->Message);
}

void FT8V2_KovMode::ShowMessage(const QString &text)
{
    // Both windows are updated whichever is showing. During a transmission the panel's selection
    // also sets the session's step to its checked row.
    MainWidget->SelectManualMessage(text);
    JTWidget->SelectMessage(text);
}

void FT8V2_KovMode::GenerateMessages()
{
    if (!Session)
        return;
    giveQsoToSession(true);
    // The rows are refilled only when the session reports success; otherwise the old texts,
    // including hand edits, stay.
    if (Session->GenerateMessages()) {
        MainWidget->FillManualMessages();
        JTWidget->FillMessages();
    }
}

void FT8V2_KovMode::showQsoData()
{
    MainWidget->EditHisCall->setText(HisCall);
    MainWidget->EditHisGrID->setText(HisGrid);
    MainWidget->EditMyReport->setText(ReportSent);
    JTWidget->EditHisCall->setText(HisCall);
    JTWidget->EditHisGrID->setText(HisGrid);
    // A report of "-12" shows as -12 and "+05" as 5; an empty or unreadable one shows as 0.
    JTWidget->SpinBoxMyReport->setValue(ReportSent.toInt());
}

void FT8V2_KovMode::SendMessage(const QString &text, bool)
{
    if (!Transceiver || !Session || text.isEmpty())
        return;
    // A running session takes the text itself and nothing is started anew. The steps below are for
    // a session at rest.
    if (Session->Running) {
        if (Session->TransmitMessage(text, true))
            ShowTransceiverMessage();
        return;
    }
    bool started = false;
    const int i = Session->Messages.indexOf(text);
    // The session's own messages skip this test; only a text outside its list has to prove that it
    // can be sent.
    if (i < 0 && !IsSendableText(text)) {
        Session->StatusText = QStringLiteral("Not sent: a free text carries at most 13 characters of A-Z, 0-9, "
                                             "blank and + - . / ?");
        return;
    }
    if (i >= 0) {
        // A CQ begins a new QSO, so the old data can be dropped. This has to come before the
        // start, because ClearQSO ends the exchange and switches the transmitter off.
        if (text.startsWith(QLatin1String("CQ"))) {
            StartCQInNearestNextTimeSlot = false;
            if (ClearQsoDataWhenStartCQ)
                ClearQSO();
        }
        // In automatic operation the session takes over from this message; by hand only its step
        // is set, and the text goes out below as a single exchange.
        if (Automated)
            started = StartSession(text);
        else
            Session->Step = i;
    }
    // Reached for free text, for manual operation and when the session did not start.
    if (!started) {
        Transceiver->AnswerTimeoutMs = 15000;
        Transceiver->StartExchange(text, 1, false);
    }
    ShowTransceiverMessage();
    if (AutoEnableTx)
        Transceiver->TxEnabled = true;
    JTWidget->ButtonEnableTx->setChecked(Session->Running || Transceiver->TxEnabled.load());
}

bool FT8V2_KovMode::StartSession(const QString &text)
{
    if (!Transceiver || !Session)
        return false;
    Transceiver->AnswerTimeoutMs = 15000;
    Session->MaxRetries = MaxRetriesCount;
    giveQsoToSession(false);
    // Both calls must succeed before the session counts as running: the messages are built from
    // the fields just copied in, and only then is the text transmitted. On false, SendMessage
    // falls back to a single exchange.
    if (Session->GenerateMessages() && Session->TransmitMessage(text, false))
        Session->Running = true;
    if (Session->Running && AutoEnableTx)
        Transceiver->TxEnabled = true;
    m_bQsoLogged = false;
    return Session->Running;
}

int FT8V2_KovMode::stopExchange(const QString &status)
{
    if (Session && Session->Running) {
        // A null status keeps the session's text, which is how finishCompletion stops an exchange
        // without writing "Stopped" over it.
        if (!status.isNull())
            Session->StatusText = status;
        // Cleared before the transceiver is stopped, so a state change arriving meanwhile finds no
        // running session and does not call TerminateExchange again.
        Session->Running = false;
    }
    if (!Transceiver)
        return int(XState::ExchangeDone);
    const int state = Transceiver->TerminateExchange();
    Transceiver->TxEnabled = false;
    JTWidget->ButtonEnableTx->setChecked(false);
    return state;
}

int FT8V2_KovMode::TerminateExchange()
{
    return stopExchange(QStringLiteral("Stopped"));
}

void FT8V2_KovMode::HaltTx()
{
    TerminateExchange();
    // The difference from TerminateExchange: the host is also told to end its automatic CQ, so the
    // operator's halt is not undone by the next call.
    emit signalStopAutoCQ();
}

void FT8V2_KovMode::ClearQSO(bool)
{
    // The exchange is ended before the fields are emptied, so nothing goes on transmitting with
    // data being cleared.
    TerminateExchange();
    HisCall.clear();
    HisGrid.clear();
    ReportSent.clear();
    ReportReceived = QStringLiteral("+00");
    m_bQsoLogged = false;
    if (Session)
        Session->Reset();
    showQsoData();
    GenerateMessages();
    // Puts the first message, the CQ, into the transceiver, so the selection below moves to it
    // instead of staying on a message of the old QSO.
    if (Session && !Session->Messages.isEmpty() && Transceiver)
        Transceiver->Message = Session->Messages.first();
    ShowTransceiverMessage();
}

void FT8V2_KovMode::LogQSO(bool prompt)
{
    // Overridden personal data are not this station's log.
    if (OverridePersonalData)
        return;
    // Six fields go out, and after an edit in the dialog three come back: the sent report, the
    // grid and the received report. The two call signs and the own grid are not taken back.
    // Without prompting a null dialog is passed.
    WS_HandOffQSO(
        this, {MyCall, MyGrid, ReportSent, HisCall, HisGrid, ReportReceived},
        prompt ? new FT8V2_LogQSODialog(MainWidget) : nullptr, 5000,
        [this](int kind, const QString &data) { emit SignalOnLogQSOData(kind, data, QString()); },
        [this](const WS_LogQSOFields &edited) {
            ReportSent = edited.ReportSent;
            HisGrid = edited.HisGrid;
            ReportReceived = edited.ReportReceived;
        });
}

void FT8V2_KovMode::slotSessionOutputTimerTick()
{
    if (!Session || !Session->Running)
        return;
    // An incomplete QSO can still have reports to log or another QSO to yield to, so the other
    // flags are polled on each such tick.
    if (!Session->IsComplete) {
        tickRest(false);
        return;
    }
    qDebug() << "   Session->IsComplete";
    // Stopped and the flag cleared before anything else, so one completion is handled once.
    // finishCompletion starts the timer again.
    SessionOutputTimer->stop();
    Session->IsComplete = false;
    if (!NotifyWhenComplete) {
        finishCompletion();
        return;
    }
    // The notice waits for its OK without a nested event loop; the timer
    // stays stopped meanwhile.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("QSO Is Complete"),
                                QStringLiteral("QSO Is Complete"), QMessageBox::Ok, MainWidget);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FT8V2_KovMode> self(this);
    connect(box, &QDialog::finished, this, [self]() {
        if (self)
            self->finishCompletion();
    });
    box->open();
}

void FT8V2_KovMode::finishCompletion()
{
    if (!Session)
        return;
    // A receiver of SignalQSOComplete may delete this object. The guard is tested right after the
    // signal, before any member is used again.
    QPointer<FT8V2_KovMode> self(this);
    int intention = 0;
    if (ClearMessagesListAfterQSO && MainWidget)
        MainWidget->ListWidgetQSOMessages->Clear();
    if (ClearAfterComplete)
        ClearQSO();
    if (MainWidget && MainWidget->ListWidgetManualMessages->count() > 0)
        MainWidget->ListWidgetManualMessages->setCurrentRow(0);
    emit SignalQSOComplete(QStringLiteral("Correct"), intention);
    if (!self)
        return;
    // An intention still 0 after the signal stops the exchange; a value outside 0 to 2 leaves it
    // as it is.
    if (intention >= 0 && intention <= 2)
        stopExchange(QString());
    GenerateMessages();
    ShowMessage(Session->CurrentMessage());
    SessionOutputTimer->start();
    // Deals with reports still to be logged for the QSO just finished, then clears the logged mark
    // for the next one.
    tickRest(true);
}

void FT8V2_KovMode::tickRest(bool completed)
{
    // The session heard that the station is busy with another QSO, so this one is ended. The timer
    // rests meanwhile, as it does around logging below, so no tick can enter the same work twice.
    if (Session->OtherQsoSeen) {
        SessionOutputTimer->stop();
        Session->OtherQsoSeen = false;
        TerminateExchange();
        SessionOutputTimer->start();
    }
    if (Session->ReportsExchanged) {
        SessionOutputTimer->stop();
        // Fetched before the test, which compares the session's current call with the last one
        // logged. The same call in the same QSO is logged once, even if the reports are repeated;
        // another call is logged at once.
        takeQsoFromSession();
        if (!m_bQsoLogged || m_stLoggedCall != HisCall) {
            LogQSO(PromptToLog);
            m_bQsoLogged = true;
            m_stLoggedCall = HisCall;
        }
        Session->ReportsExchanged = false;
        SessionOutputTimer->start();
    }
    // The next exchange of reports belongs to a new QSO.
    if (completed)
        m_bQsoLogged = false;
}

void FT8V2_KovMode::slotOnTransceiverStateChanged(FT8V2_MessagesExchandeState Current, FT8V2_MessagesExchandeState Next)
{
    if (Next == XState::Starting) {
        if (AutoEnableTx) {
            setTxOn(true, true);
            Transceiver->TxEnabled = true;
            if (AutoDefineProperTimeSlotToTransmit) {
                // The buttons and the slot table follow the slot the transceiver is really
                // starting in, so repetitions stay on the same parity: a start in slot 3 enables
                // slots 1 and 3.
                const bool odd = Transceiver->SlotIndex & 1;
                (odd ? MainWidget->RadioButtonOdd : MainWidget->RadioButtonEven)->setChecked(true);
                for (int i = 0; i < 4; ++i)
                    Transceiver->SlotTxEnabled[i] = (i & 1) == int(odd);
            }
        }
        ShowTransceiverMessage();
    }
    // An own message is listed when its transmission ends. This has to come before the release
    // below, because it reads m_bTxOn to tell whether the transmitter was keyed.
    if (Current == XState::Transmitting && Transceiver->TxEnabled.load() && m_bTxOn)
        AddDecodeRow(Transceiver->Message, m_dTxFrequency, QStringLiteral(" Tx"), QString(), true);
    // The transmitter is keyed only while starting and transmitting; a
    // release is sent only for a key the plug-in made.
    if (Next != XState::Starting && Next != XState::Transmitting && m_bTxOn)
        setTxOn(false, true);
    // With no answer left to wait for, a running session is stopped too; otherwise it would stay
    // marked as running with nothing on the air.
    if (Next == XState::NoAnswer && Session && Session->Running)
        TerminateExchange();
}

void FT8V2_KovMode::slotOnNewMessage(QString Message, double Frequency, double SNRdB, double Quality, QString Info)
{
    // This station's own message heard back.
    if (Transceiver && Message == Transceiver->Message)
        return;
    // Without "Rx whole band" a Hound listens to the Fox's part of the band
    // only.
    if (QSOMode == 1 && !HoundRxWholeBand && Frequency > 1000.0)
        return;
    const QString report = ReportText(SNRdB);
    // The session gets the decode before the row is written, so an own call that the answer brings
    // up is already in the fields when the windows change.
    OfferDecodeToSession(Message, Frequency, SNRdB, report, Quality, Info);
    AddDecodeRow(Message, Frequency, report, Info, false);
    SendUDPDecode(Message, SNRdB, Frequency);
}

bool FT8V2_KovMode::IsSendableText(const QString &text)
{
    // A fresh hash table for the trial, so testing a text leaves no call sign behind in a table
    // used for real messages. The packed bits are thrown away; only the message type counts.
    auto table = std::make_unique<CallHashTable>();
    int i3 = -1, n3 = -1;
    unsigned char bits[77];
    PackMessage77(table.get(), text, &i3, &n3, bits);
    if (i3 != 0 || n3 != 0)
        return true;
    // Free text: the packer would send its first 13 characters, and only
    // those of its alphabet.
    return FreeTextFits(text);
}

void FT8V2_KovMode::slotOnToolButtonRxFrequencyLockedClicked(bool State)
{
    // A frequency box is open for typing exactly while its frequency is
    // unlocked.
    m_bRxLocked = State;
    ShowLocks();
}

void FT8V2_KovMode::slotOnToolButtonTxFrequencyLockedClicked(bool State)
{
    m_bTxLocked = State;
    ShowLocks();
}

void FT8V2_KovMode::slotOnButtonRxFrequecyToTxClicked()
{
    // Unforced, so a locked transmit frequency stays where it is; the opposite button treats the
    // receive lock the same way.
    setTxFrequency(ToolBar->SpinBoxRxFrequency->value(), false);
}

void FT8V2_KovMode::slotOnButtonTxFrequecyToRxClicked()
{
    setRxFrequency(ToolBar->SpinBoxTxFrequency->value(), false);
}

void FT8V2_KovMode::SelectManualMessage(const QString &text)
{
    if (!Session || !Session->Running || !Transceiver)
        return;
    // Late in a transmission the pick replaces the step's message and goes
    // out at the next repetition.
    if (Transceiver->Transmitting.load() && Transceiver->MsInSlot > Transceiver->AllowPartialTxStartMs
        && Session->Step >= 0 && Session->Step < Session->Messages.size())
        Session->Messages[Session->Step] = text;
    if (Session->TransmitMessage(text, true))
        ShowTransceiverMessage();
}

void FT8V2_KovMode::CycleRogerMessage()
{
    // The cast gives null for a missing session as well as for one of another class, so the word
    // changes only where the class has it.
    auto *standard = qobject_cast<FT8V2_StandardSession *>(Session);
    if (!standard)
        return;
    QString &w = standard->RogerWord;
    if (w == QLatin1String("RRR"))
        w = QStringLiteral("RR73");
    else if (w == QLatin1String("RR73"))
        w = QStringLiteral("R73");
    else
        w = QStringLiteral("RRR");
    GenerateMessages();
    ShowMessage(Session->CurrentMessage());
}

namespace {

QString utcNow(const char *format)
{
    return FT8V2_Clock::NowUtc().toString(QLatin1String(format));
}

// The segment colour of each call state of the host's log.
struct CallStateColour
{
    int state;
    QColor FT8V2_KovMode::*colour;
};
// Holds pointers to the colour members, not colours, so a colour changed in the settings applies
// to the next row. A state not in the table leaves the call sign uncoloured.
const CallStateColour kCallStateColours[] = {
    {0, &FT8V2_KovMode::ColorBefore},    {1, &FT8V2_KovMode::ColorNew},     {2, &FT8V2_KovMode::ColorNewMult},
    {3, &FT8V2_KovMode::ColorNewMult},   {4, &FT8V2_KovMode::ColorUnknown}, {-1, &FT8V2_KovMode::ColorUnknown},
    {101, &FT8V2_KovMode::ColorNewDxcc},
};

} // namespace

void FT8V2_KovMode::AddDecodeRow(const QString &message, double frequency, const QString &report, const QString &info,
                                 bool ownTransmission)
{
    // The layout other code reads back by word number: 12:30:15 -07 ~ 1500 CQ K1ABC FN42 splits
    // into time 0, report 1, tilde 2, frequency 3 and message words 4 to 6. ComputeRowColours and
    // both click handlers depend on this order. The padding sets the columns; in this row the
    // message begins at character 22.
    const QString row = utcNow("hh:mm:ss") + QLatin1Char(' ') + report.rightJustified(4) + QStringLiteral(" ~ ")
                        + QString::number(std::round(frequency), 'g', 6).rightJustified(5) + QLatin1Char(' ')
                        + message.leftJustified(18) + QLatin1Char(' ') + info;
    const bool startsWithCQ = message.startsWith(QLatin1String("CQ"));
    // An own call not set yet is in no message.
    const int callPosition = MyCall.isEmpty() ? -1 : message.indexOf(MyCall);
    const bool addressedToMe = callPosition == 0;
    // Own transmissions stay out of the band list, and display mode 1 admits only CQ messages to
    // it.
    const bool toBandActivity = !ownTransmission && !(DisplayMode == 1 && !startsWithCQ);
    // The QSO list takes a message with the own call anywhere in it or, if capturing is on, one
    // less than 25 Hz from the receive frequency: at 1500, 1524 is taken and 1525 is not.
    const bool toQsoList =
        callPosition >= 0
        || (CaptureMessagesOnRxFrequency && Transceiver && std::fabs(frequency - Transceiver->RxAudioFrequency) < 25.0);
    if (toBandActivity) {
        // The separator is written with the first listed row after the count is back at 0, so it
        // does not appear until there is a row to follow it.
        if (RowsSinceSeparator == 0 && AddSeparator) {
            const QString separator = QStringLiteral("---- ") + utcNow("yyyy.MM.dd hh:mm:ss") + QStringLiteral(" ---- ")
                                      + Band + QStringLiteral(" ---");
            MainWidget->ListWidgetAllMessages->textColour = Qt::black;
            MainWidget->ListWidgetAllMessages->backgroundColour = Qt::white;
            MainWidget->ListWidgetAllMessages->AddPlainRow(separator);
            // Called before the separator is added, so the separator itself becomes the top line
            // of the view.
            JTWidget->ListWidgetAll->StartSlotAtTop();
            JTWidget->ListWidgetAll->AddLine(separator, Qt::black, Qt::white);
            RowsSinceSeparator = 0;
        }
        RowsSinceSeparator += 1;
    }
    FT8V2_RowColours record;
    if (ownTransmission) {
        record.rowColour = ColorTX;
    } else {
        // The result replaces the whole record, so the row colour has to be set after this call. A
        // CQ is coloured last and wins.
        record = ComputeRowColours(row, frequency, DisplayFont);
        record.rowColour = Qt::white;
        if (addressedToMe)
            record.rowColour = ColorMyCall;
        if (startsWithCQ)
            record.rowColour = ColorCQ;
    }
    record.fillRow = 1;
    AppendRow(row, record, toBandActivity, toQsoList);
}

FT8V2_RowColours FT8V2_KovMode::ComputeRowColours(const QString &row, double frequency, const QFont &font)
{
    FT8V2_RowColours record;
    if (row.startsWith(QLatin1String("---")))
        return record;
    const QStringList words = WS_RowWords(row);
    if (words.isEmpty())
        return record;
    // A directed message names two stations in words 4 and 5, and both are looked up; a CQ names
    // one. A non-empty word list must reach index 6, since at() has no fallback.
    QString candidates[2];
    if (!words.at(4).startsWith(QLatin1String("CQ"))) {
        candidates[0] = words.at(4);
        candidates[1] = words.at(5);
    } else {
        // A CQ with a direction or region word ("CQ DX") names the call third.
        candidates[0] = words.at(5).size() > 2 ? words.at(5) : words.at(6);
    }
    const QFontMetrics metrics(font);
    for (int i = 0; i < 2; ++i) {
        const QString &call = candidates[i];
        // Leaves out words that cannot be looked up as a call: short ones, and reports such as -07
        // or R+05, known by their sign.
        if (!IsValidCall(call) || call.size() <= 3 || call.contains(QLatin1Char('-'))
            || call.contains(QLatin1Char('+')))
            continue;
        const int state = CheckCall(call, frequency);
        FT8V2_RowColours::Segment &segment = record.segments[i];
        // Off until a colour is found; AppendRow draws a segment that is off as plain text.
        segment.segmentOn = 0;
        for (const CallStateColour &c : kCallStateColours) {
            if (c.state == state) {
                segment.segmentColour = this->*c.colour;
                segment.segmentOn = 1;
            }
        }
        // The blanks on both sides keep K1AB from matching inside K1ABC. A call written in angle
        // brackets is searched for next. In the row 12:30:15 -07 ~ 1500 CQ K1ABC FN42, padded to
        // its columns, the blank is at 24, so the call starts at 25 with length 5.
        int p = row.indexOf(QLatin1Char(' ') + call + QLatin1Char(' '));
        if (p < 0)
            p = row.indexOf(QLatin1Char('<') + call + QLatin1Char('>'));
        p += 1;
        // The main window's lists use these pixel edges, so font has to be the one they draw with.
        // The panel's views use the character start and length below instead.
        segment.segmentLeft = metrics.horizontalAdvance(row.left(p)) + 3;
        segment.segmentRight = segment.segmentLeft + metrics.horizontalAdvance(call);
        segment.segmentStart = p;
        segment.segmentLength = call.size();
    }
    return record;
}

int FT8V2_KovMode::CheckCall(const QString &call, double audioFrequency)
{
    int result = 0;
    // Dial and audio frequency are joined in kHz: 14074 and 1500 Hz give 14075.5. If nobody sets
    // the result it stays 0, the first state in the colour table.
    emit signalCheckCall(call, audioFrequency / 1000.0 + DialFrequency, BookMarksShow, result);
    return result;
}

void FT8V2_KovMode::AppendRow(const QString &row, const FT8V2_RowColours &record, bool toBandActivity, bool toQsoList)
{
    // The main window's lists paint the record behind black text.
    for (FT8V2_ListWidget *list : {toBandActivity ? MainWidget->ListWidgetAllMessages : nullptr,
                                   toQsoList ? MainWidget->ListWidgetQSOMessages : nullptr}) {
        if (!list)
            continue;
        list->textColour = Qt::black;
        list->backgroundColour = Qt::transparent;
        list->AddRow(row, record);
    }
    // The panel's views: the row cut into runs at its call signs.
    const FT8V2_RowColours::Segment &first = record.segments[0];
    const FT8V2_RowColours::Segment &second = record.segments[1];
    QList<FT8V2_TextSegment> runs;
    // The clamp matters because mid() with a negative length returns the whole rest of the row.
    // The 100 passed below works as "the rest": mid() stops at the end of the string.
    auto plain = [&row, &runs](int from, int length) {
        runs.append({row.mid(from, std::max(0, length)), Qt::black, Qt::transparent});
    };
    auto coloured = [&row, &runs](const FT8V2_RowColours::Segment &s) {
        runs.append({row.mid(s.segmentStart, s.segmentLength), Qt::black, s.segmentColour});
    };
    if (!first.segmentOn) {
        plain(0, row.size());
    } else {
        const int firstEnd = first.segmentStart + first.segmentLength;
        plain(0, first.segmentStart);
        coloured(first);
        // The second call gets its own run only if it starts at or after the end of the first. If
        // the two overlapped or stood in reverse order, cutting there would repeat text, so the
        // remainder goes out plain.
        if (second.segmentOn && second.segmentStart >= firstEnd) {
            plain(firstEnd, second.segmentStart - firstEnd);
            coloured(second);
            plain(second.segmentStart + second.segmentLength, 100);
        } else {
            plain(firstEnd, 100);
        }
    }
    if (toBandActivity)
        JTWidget->ListWidgetAll->AddColoredLine(runs, record.rowColour);
    if (toQsoList)
        JTWidget->ListWidgetQSO->AddColoredLine(runs, record.rowColour);
}

void FT8V2_KovMode::slotDecodingClicked(QString Text, QString)
{
    if (Text.isEmpty())
        return;
    const QStringList words = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() <= 3 || !TuneOnClick)
        return;
    // Word 3 is the frequency of a decode row. A separator has dashes in that place, so the
    // conversion fails and a click on it changes nothing.
    bool ok = false;
    const double hz = words.at(3).trimmed().toDouble(&ok);
    if (!ok)
        return;
    // A Hound's click moves only the receive frequency. Both calls are unforced and respect the
    // locks.
    if (QSOMode != 1)
        setTxFrequency(hz, false);
    setRxFrequency(hz, false);
}

void FT8V2_KovMode::slotDecodingDoubleClicked(QString Text, bool IsPrimary)
{
    const QString simplified = Text.simplified();
    if (simplified.isEmpty() || !Session || !Transceiver)
        return;
    QStringList w = simplified.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : w)
        word = word.trimmed();
    // Padded to ten words, so the fixed positions read below exist even in a short row.
    while (w.size() < 10)
        w.append(QString());
    // A row of this station's own message.
    if (w.at(5) == MyCall)
        return;
    bool ok = false;
    const double f = w.at(3).toDouble(&ok);
    if (ok) {
        if (QSOMode == 1) {
            setRxFrequency(f, false);
            // A Hound calls from above 1000 Hz: with the transmit frequency at 600, a double click
            // on a Fox at 400 moves it to 1400. One already at 1000 or above stays.
            if (m_dTxFrequency < 1000.0) {
                m_bTxLocked = false;
                setTxFrequency(f + 1000.0, false);
            }
        } else {
            setTxFrequency(f, false);
            setRxFrequency(f, false);
        }
    }
    // Uses the time written in the row, not the present time, so the answer gets the right parity
    // even if an old row is clicked.
    DefineTimeSlotFromTime(w.at(0));
    // A CQ WW call switches to the contest session before the message is answered, so the answer
    // already follows its exchange. The new session starts empty and needs the own call and grid
    // again.
    if (w.at(4).startsWith(QLatin1String("CQ")) && w.at(5) == QLatin1String("WW") && CQWWAutoTurn && QSOMode != 2) {
        delete Session;
        QSOMode = 2;
        Session = new FT8V2_CQWWSession(Transceiver);
        Session->MyCall = MyCall;
        Session->MyGrid = MyGrid;
    }
    Session->UseExchange = true;
    // The session gets the three message words and the row's report. If it refuses, the method
    // ends here and the QSO fields, the rows and the transmitter switch are not touched.
    const bool accepted =
        Session->AnswerMessage(w.at(4) + QLatin1Char(' ') + w.at(5) + QLatin1Char(' ') + w.at(6), w.at(1));
    if (!accepted)
        return;
    if (AutoEnableTx)
        Transceiver->TxEnabled = true;
    // Taken back before GenerateMessages, which copies the fields into the session again and would
    // otherwise overwrite the new station with the old one.
    takeQsoFromSession();
    if (Automated)
        Session->Running = true;
    // A new QSO: its reports are logged when they are exchanged.
    m_bQsoLogged = false;
    GenerateMessages();
    ShowTransceiverMessage();
    showQsoData();
    const FT8V2_ListWidget *qsoList = MainWidget->ListWidgetQSOMessages;
    // Copies the clicked row to the QSO lists unless it is already the last one there. The focus
    // tells which window was used: the panel compares its last coloured line, the main window its
    // last item, and that one only for clicks in its primary list.
    const bool copy = JTWidget->ListWidgetAll->hasFocus()
                          ? JTWidget->ListWidgetQSO->LastColoredLine != Text
                          : IsPrimary && (qsoList->count() == 0 || qsoList->item(qsoList->count() - 1)->text() != Text);
    if (copy) {
        // Coloured afresh from the text, since a view hands over only the string. A row without a
        // readable frequency is looked up at 0 Hz audio, that is, at the dial frequency.
        FT8V2_RowColours record = ComputeRowColours(Text, ok ? f : 0.0, DisplayFont);
        record.fillRow = 1;
        record.rowColour = Qt::white;
        AppendRow(Text, record, false, true);
    }
}

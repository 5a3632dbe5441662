#include "plugins/ft8/ft8kovmode.h"

#include "plugins/ft8/engine/ft8clock.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8widgets.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <cmath>

FT8V2_KovMode::FT8V2_KovMode(QObject *host) : CKovMode(host)
{
    setObjectName(QStringLiteral("FT8"));
    Transceiver = new FT8V2_Transceiver(host);
    Transceiver->TxSampleRate = 12000.0;
    Transceiver->RxSampleRate = 12000.0;
    connect(Transceiver, &FT8V2_Transceiver::SignalOnNewMessage, this, &FT8V2_KovMode::slotOnNewMessage);
    connect(Transceiver, &FT8V2_Transceiver::SignalStateChanged, this, &FT8V2_KovMode::slotOnTransceiverStateChanged);
    // Heap text: Qt's font cache keeps the family after this library is
    // unloaded, so it must not point into the library's constant data.
    DisplayFont.setFamily(QString::fromLatin1("Courier New"));
    DisplayFont.setPointSize(12);

    QWidget *hostWidget = qobject_cast<QWidget *>(host);
    Container = new QWidget;
    Container->setObjectName(QStringLiteral("FT8V2_Container"));
    Layout = new QHBoxLayout(Container);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    MainWidget = new FT8V2_Widget(hostWidget);
    MainWidget->Mode = this;
    MainWidget->ComboBoxFreeText->addItem(QStringLiteral("TNX GL 73"), QVariant());
    MainWidget->ComboBoxFreeText->addItem(QStringLiteral("USE KOVA-4"), QVariant());
    MainWidget->ListBandActivity->setFont(DisplayFont);
    MainWidget->ListQSO->setFont(DisplayFont);
    JTWidget = new FT8V2_JT_Widget(hostWidget);
    JTWidget->BandActivityView->setFont(DisplayFont);
    JTWidget->RxFrequencyView->setFont(DisplayFont);
    JTWidget->NewTimeSlotAtTop = StartNewTimeSlotAtTop;
    JTWidget->Mode = this;

    ToolBar = new FT8V2_ToolBar;
    connect(ToolBar->ToolButtonRxFrequencyLocked, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnToolButtonRxFrequencyLockedClicked);
    connect(ToolBar->ToolButtonTxFrequencyLocked, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnToolButtonTxFrequencyLockedClicked);
    connect(ToolBar->ButtonRxFrequecyToTx, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnButtonRxFrequecyToTxClicked);
    connect(ToolBar->ButtonTxFrequecyToRx, &QToolButton::clicked, this,
            &FT8V2_KovMode::slotOnButtonTxFrequecyToRxClicked);
    LockIcon = QIcon(QStringLiteral(":/res/16x16/lock.png"));
    UnlockIcon = QIcon(QStringLiteral(":/res/16x16/unlock.png"));
    ToolBar->ToolButtonRxFrequencyLocked->setIcon(UnlockIcon);
    ToolBar->ToolButtonTxFrequencyLocked->setIcon(UnlockIcon);

    slotControlsUpdateTimerTick();
    ControlsTimer = new QTimer(this);
    ControlsTimer->setInterval(100);
    connect(ControlsTimer, &QTimer::timeout, this, &FT8V2_KovMode::slotControlsUpdateTimerTick);
    ControlsTimer->start();
    setQSOMode(QSOMode, true);
    SessionOutputTimer = new QTimer(this);
    SessionOutputTimer->setInterval(200);
    connect(SessionOutputTimer, &QTimer::timeout, this, &FT8V2_KovMode::slotSessionOutputTimerTick);
    SessionOutputTimer->start();
    AddSeparator = true;
    UdpSocket = new QUdpSocket(this);
    UdpSocket->open(QIODevice::WriteOnly);
    m_pRxControls = ToolBar;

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
    delete Session;
    Session = nullptr;
    if (Transceiver) {
        disconnect(Transceiver, nullptr, this, nullptr);
        // Stops and joins the six decoding threads before the windows go.
        delete Transceiver;
        Transceiver = nullptr;
    }
    for (QTimer **timer : {&ControlsTimer, &SessionOutputTimer}) {
        (*timer)->stop();
        disconnect(*timer, nullptr, this, nullptr);
        delete *timer;
        *timer = nullptr;
    }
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
        std::fill(pBuffer, pBuffer + std::max(0, iCount), short(0));
        return iCount;
    }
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
    return 21.875;
}

void FT8V2_KovMode::setStateColors(const QJsonObject &) {}

void FT8V2_KovMode::setParameter(QString stValue, int iKind)
{
    switch (iKind) {
    case KovModeParam::OwnCall:
        MyCall = HostCall = stValue;
        setQSOMode(QSOMode, false);
        GenerateMessages();
        break;
    case KovModeParam::OwnLocator:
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
    QString text = QString::number(std::round(snrDb), 'g', 6);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    if (!text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    else if (text.size() == 2)
        text.insert(1, QLatin1Char('0'));
    if (text.contains(QLatin1String("nan")))
        text = QStringLiteral("+00");
    return text;
}

void FT8V2_KovMode::DefineTimeSlotFromTime(const QString &time)
{
    if (!AutoDefineProperTimeSlotToTransmit || !Transceiver)
        return;
    bool ok = false;
    const float s = time.mid(6).toFloat(&ok);
    if (!ok)
        return;
    const float b = std::fmod(s - 6.3f + 60.0f, 60.0f);
    const int k = (int(b / 15.0f) + 1) % 4;
    const bool odd = k & 1;
    (odd ? MainWidget->RadioButtonOdd : MainWidget->RadioButtonEven)->setChecked(true);
    for (int i = 0; i < 4; ++i)
        Transceiver->SlotTxEnabled[i] = (i & 1) == int(odd);
}

void FT8V2_KovMode::OfferDecodeToSession(const QString &message, double frequency, double snr, const QString &report,
                                         double quality, const QString &info)
{
    if (!Automated || !RespondToFirstCall || !Session || !Session->Running)
        return;
    const bool accepted = Session->OnMessageReceived(message, frequency, snr, report, quality, info, false);
    takeQsoFromSession();
    if (!accepted) {
        GenerateMessages();
        ShowMessage(Session->CurrentMessage());
        return;
    }
    if (QSOMode == 1 && Session->Step == 1 && AudioSplit) {
        m_bTxLocked = false;
        setTxFrequency(frequency, false);
    }
    // The answer goes into the slot after the one just received.
    DefineTimeSlotFromTime(
        QDateTime::fromMSecsSinceEpoch(FT8V2_Clock::Now(), Qt::UTC).toString(QStringLiteral("hh:mm:ss")));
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
    MainWidget->SelectManualMessage(text);
    JTWidget->SelectMessage(text);
}

void FT8V2_KovMode::GenerateMessages()
{
    if (!Session)
        return;
    giveQsoToSession(true);
    // The windows' message lists follow the session's once they have them.
    Session->GenerateMessages();
}

void FT8V2_KovMode::SendMessage(const QString &text, bool)
{
    if (!Transceiver || !Session || text.isEmpty())
        return;
    if (Session->Running) {
        if (Session->TransmitMessage(text, true))
            ShowTransceiverMessage();
        return;
    }
    bool started = false;
    const int i = Session->Messages.indexOf(text);
    if (i >= 0) {
        if (text.startsWith(QLatin1String("CQ"))) {
            StartCQInNearestNextTimeSlot = false;
            if (ClearQsoDataWhenStartCQ)
                ClearQSO();
        }
        if (Automated)
            started = StartSession(text);
        else
            Session->Step = i;
    }
    if (!started) {
        Transceiver->AnswerTimeoutMs = 15000;
        Transceiver->StartExchange(text, 1, false);
    }
    ShowTransceiverMessage();
    if (AutoEnableTx)
        Transceiver->TxEnabled = true;
}

bool FT8V2_KovMode::StartSession(const QString &text)
{
    if (!Transceiver || !Session)
        return false;
    Transceiver->AnswerTimeoutMs = 15000;
    Session->MaxRetries = MaxRetriesCount;
    giveQsoToSession(false);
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
        if (!status.isNull())
            Session->StatusText = status;
        Session->Running = false;
    }
    if (!Transceiver)
        return int(XState::ExchangeDone);
    const int state = Transceiver->TerminateExchange();
    Transceiver->TxEnabled = false;
    return state;
}

int FT8V2_KovMode::TerminateExchange()
{
    return stopExchange(QStringLiteral("Stopped"));
}

void FT8V2_KovMode::ClearQSO(bool)
{
    TerminateExchange();
    HisCall.clear();
    HisGrid.clear();
    ReportSent.clear();
    ReportReceived = QStringLiteral("+00");
    m_bQsoLogged = false;
    if (Session)
        Session->Reset();
    GenerateMessages();
    if (Session && !Session->Messages.isEmpty() && Transceiver)
        Transceiver->Message = Session->Messages.first();
    ShowTransceiverMessage();
}

void FT8V2_KovMode::LogQSO(bool prompt)
{
    // Overridden personal data are not this station's log.
    if (OverridePersonalData)
        return;
    emit SignalOnLogQSOData(5, HisCall, QString());
    // Until the log dialog exists a prompted log goes out as an unprompted
    // one. The rest follows after a pause with the values of now, so a QSO
    // cleared or replaced meanwhile is logged as it was; a mode deleted
    // meanwhile sends nothing.
    Q_UNUSED(prompt);
    const QString grid = HisGrid, received = ReportReceived, sent = ReportSent;
    QPointer<FT8V2_KovMode> self(this);
    QTimer::singleShot(5000, this, [self, grid, received, sent]() {
        if (!self)
            return;
        emit self->SignalOnLogQSOData(6, grid, QString());
        emit self->SignalOnLogQSOData(3, received, QString());
        emit self->SignalOnLogQSOData(4, sent, QString());
        emit self->SignalOnLogQSOData(8, QString(), QString());
    });
}

void FT8V2_KovMode::slotSessionOutputTimerTick()
{
    if (!Session || !Session->Running)
        return;
    QPointer<FT8V2_KovMode> self(this);
    bool completed = false;
    if (Session->IsComplete) {
        qDebug() << "   Session->IsComplete";
        SessionOutputTimer->stop();
        Session->IsComplete = false;
        completed = true;
        int intention = 0;
        if (ClearMessagesListAfterQSO && MainWidget)
            MainWidget->ListQSO->clear();
        if (ClearAfterComplete)
            ClearQSO();
        emit SignalQSOComplete(QStringLiteral("Correct"), intention);
        if (!self)
            return;
        if (intention >= 0 && intention <= 2)
            stopExchange(QString());
        GenerateMessages();
        ShowMessage(Session->CurrentMessage());
        SessionOutputTimer->start();
    }
    if (Session->OtherQsoSeen) {
        SessionOutputTimer->stop();
        Session->OtherQsoSeen = false;
        TerminateExchange();
        SessionOutputTimer->start();
    }
    if (Session->ReportsExchanged) {
        SessionOutputTimer->stop();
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
                const bool odd = Transceiver->SlotIndex & 1;
                (odd ? MainWidget->RadioButtonOdd : MainWidget->RadioButtonEven)->setChecked(true);
                for (int i = 0; i < 4; ++i)
                    Transceiver->SlotTxEnabled[i] = (i & 1) == int(odd);
            }
        }
        ShowTransceiverMessage();
    }
    if (Current == XState::Transmitting && Transceiver->TxEnabled.load() && m_bTxOn)
        addRow(QStringLiteral("%1 %2  Tx").arg(Transceiver->Message).arg(m_dTxFrequency, 4, 'f', 0));
    // The transmitter is keyed only while starting and transmitting; a
    // release is sent only for a key the plug-in made.
    if (Next != XState::Starting && Next != XState::Transmitting && m_bTxOn)
        setTxOn(false, true);
    if (Next == XState::NoAnswer && Session && Session->Running)
        TerminateExchange();
}

void FT8V2_KovMode::addRow(const QString &row)
{
    MainWidget->AddRow(row);
    JTWidget->AddRow(row);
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
    OfferDecodeToSession(Message, Frequency, SNRdB, ReportText(SNRdB), Quality, Info);
    addRow(
        QStringLiteral("%1 %2 %3 %4").arg(SNRdB, 3, 'f', 0).arg(Frequency, 4, 'f', 0).arg(Message).arg(Info).trimmed());
}

void FT8V2_KovMode::slotControlsUpdateTimerTick()
{
    if (!ToolBar)
        return;
    for (auto pair : {qMakePair(ToolBar->SpinBoxRxFrequency, m_dRxFrequency),
                      qMakePair(ToolBar->SpinBoxTxFrequency, m_dTxFrequency)}) {
        if (!pair.first->hasFocus() && pair.first->value() != pair.second) {
            const QSignalBlocker block(pair.first);
            pair.first->setValue(pair.second);
        }
    }
}

void FT8V2_KovMode::slotOnToolButtonRxFrequencyLockedClicked(bool State)
{
    m_bRxLocked = State;
    ToolBar->SpinBoxRxFrequency->setEnabled(State);
    ToolBar->ToolButtonRxFrequencyLocked->setIcon(State ? LockIcon : UnlockIcon);
}

void FT8V2_KovMode::slotOnToolButtonTxFrequencyLockedClicked(bool State)
{
    m_bTxLocked = State;
    ToolBar->SpinBoxTxFrequency->setEnabled(State);
    ToolBar->ToolButtonTxFrequencyLocked->setIcon(State ? LockIcon : UnlockIcon);
}

void FT8V2_KovMode::slotOnButtonRxFrequecyToTxClicked()
{
    setTxFrequency(ToolBar->SpinBoxRxFrequency->value(), false);
}

void FT8V2_KovMode::slotOnButtonTxFrequecyToRxClicked()
{
    setRxFrequency(ToolBar->SpinBoxTxFrequency->value(), false);
}

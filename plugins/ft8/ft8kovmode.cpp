#include "plugins/ft8/ft8kovmode.h"

#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/ft8widgets.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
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
        GenerateMessages();
        break;
    case KovModeParam::OwnLocator:
        MyGrid = stValue.left(4);
        HostGrid = MyGrid;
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

void FT8V2_KovMode::ShowTransceiverMessage()
{
    if (!Transceiver)
        return;
    MainWidget->SelectManualMessage(Transceiver->Message);
    JTWidget->SelectMessage(Transceiver->Message);
}

void FT8V2_KovMode::GenerateMessages()
{
    // The standard messages come with the QSO sessions.
}

void FT8V2_KovMode::SendMessage(const QString &text, bool force)
{
    if (!Transceiver || text.trimmed().isEmpty())
        return;
    if (AutoEnableTx)
        Transceiver->TxEnabled = true;
    Transceiver->AnswerTimeoutMs = 15000;
    Transceiver->StartExchange(text, 1, force);
    ShowTransceiverMessage();
}

int FT8V2_KovMode::TerminateExchange()
{
    return Transceiver ? Transceiver->TerminateExchange() : int(XState::ExchangeDone);
}

void FT8V2_KovMode::slotSessionOutputTimerTick()
{
    // The QSO sessions' output is drained here once they exist.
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
}

void FT8V2_KovMode::addRow(const QString &row)
{
    MainWidget->AddRow(row);
    JTWidget->AddRow(row);
}

void FT8V2_KovMode::slotOnNewMessage(QString Message, double Frequency, double SNRdB, double, QString Info)
{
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

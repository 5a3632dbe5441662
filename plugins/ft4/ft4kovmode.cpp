/*
 * Ties an FT4 transceiver, its message panel and a status bar tool bar to the interface through
 * which the host drives a mode. Audio goes from the host's buffers straight to the transceiver,
 * while button clicks, list clicks and two timers lead into the mode's slots. The audio
 * frequencies are held twice, in the mode and in the transceiver, and the setters write both.
 * Widgets are filled from that state in one direction by UpdateControls. The transceiver and the
 * controls live from constructor to destructor, and most methods test their pointers before use.
 */
#include "plugins/ft4/ft4kovmode.h"

#include "plugins/ft4/engine/ft4session.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <algorithm>
#include <cmath>

// The order matters: the transceiver, the panel and the tool bar must all exist before
// UpdateControls fills them, and the timers start only after that.
FT4_KovMode::FT4_KovMode(QObject *host) : CKovMode(host)
{
    setObjectName(QStringLiteral("FT4"));
    transceiver = new FT4_Transceiver(host);
    transceiver->txSampleRate = 12000.0;
    transceiver->rxSampleRate = 12000.0;
    // A first start without a settings file shows and saves the
    // transceiver's frequencies, as a load of an empty object gives.
    m_dTxFrequency = transceiver->txAudioFrequency;
    m_dRxFrequency = transceiver->rxAudioFrequency;
    connect(transceiver, &FT4_Transceiver::SignalOnNewMessage, this, &FT4_KovMode::slotOnNewMessage);
    connect(transceiver, &FT4_Transceiver::SignalStateChanged, this, &FT4_KovMode::slotOnTransceiverStateChanged);

    // The cast gives null when the host is not a widget; the panel then has no parent, and the
    // destructor deletes it either way.
    widget = new FT4_Widget(qobject_cast<QWidget *>(host));
    widget->ComboBoxFreeText->addItem(QStringLiteral("TNX GL 73"));
    widget->ComboBoxFreeText->addItem(QStringLiteral("USE KOVA-4"));
    widget->CheckBoxEnableTx->hide();
    const auto button = [this](QPushButton *b, void (FT4_KovMode::*slot)()) {
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(widget->ButtonClearAllMessages, &FT4_KovMode::slotOnButtonClearAllMessagesClicked);
    button(widget->ButtonToEndAllMessages, &FT4_KovMode::slotOnButtonToEndAllMessagesClicked);
    button(widget->ButtonClearQSOMessages, &FT4_KovMode::slotOnButtonClearQSOMessagesClicked);
    button(widget->ButtonToEndQSOMessages, &FT4_KovMode::slotOnButtonToEndQSOMessagesClicked);
    button(widget->ButtonManualGenegate, &FT4_KovMode::slotOnButtonManualGenegateClicked);
    button(widget->ButtonFreeTextSend, &FT4_KovMode::slotOnButtonSendClicked);
    button(widget->ButtonTerminateExchange, &FT4_KovMode::slotOnButtonTerminateExchangeClicked);
    button(widget->ButtonClearQSO, &FT4_KovMode::slotOnButtonClearQSOClicked);
    button(widget->ButtonLogQSO, &FT4_KovMode::slotOnButtonLogQSOClicked);
    connect(widget->ListWidgetAllMessages, &QListWidget::itemClicked, this,
            &FT4_KovMode::slotOnListWidgetAllIncomingMessagesItemClicked);
    connect(widget->ListWidgetAllMessages, &QListWidget::itemDoubleClicked, this,
            &FT4_KovMode::slotOnListWidgetAllIncomingMessagesItemDoubleClicked);
    // Both message lists share one double-click slot, but a single click is connected only for the
    // list of all messages.
    connect(widget->ListWidgetQSOMessages, &QListWidget::itemDoubleClicked, this,
            &FT4_KovMode::slotOnListWidgetAllIncomingMessagesItemDoubleClicked);
    connect(widget->ListWidgetManualMessages, &QListWidget::itemClicked, this,
            &FT4_KovMode::slotOnListWidgetManualMessagesItemClicked);
    connect(widget->ListWidgetManualMessages, &QListWidget::itemDoubleClicked, this,
            &FT4_KovMode::slotOnListWidgetManualMessagesItemDoubleClicked);

    toolBar = new FT4_ToolBar;
    connect(toolBar->rxLockButton, &QToolButton::clicked, this, &FT4_KovMode::slotOnToolButtonRxFrequencyLockedClicked);
    connect(toolBar->txLockButton, &QToolButton::clicked, this, &FT4_KovMode::slotOnToolButtonTxFrequencyLockedClicked);
    connect(toolBar->toTxButton, &QPushButton::clicked, this, &FT4_KovMode::slotOnButtonTuneRxFrequecyToTxClicked);
    connect(toolBar->toRxButton, &QPushButton::clicked, this, &FT4_KovMode::slotOnButtonTuneTxFrequecyToRxClicked);
    lockIcon = QIcon(QStringLiteral(":/Res/16x16/lock.png"));
    unlockIcon = QIcon(QStringLiteral(":/Res/16x16/unlock.png"));

    UpdateControls();

    controlsTimer = new QTimer(this);
    controlsTimer->setInterval(100);
    connect(controlsTimer, &QTimer::timeout, this, &FT4_KovMode::slotControlsUpdateTimerTick);
    controlsTimer->start();
    sessionOutputTimer = new QTimer(this);
    sessionOutputTimer->setInterval(200);
    connect(sessionOutputTimer, &QTimer::timeout, this, &FT4_KovMode::slotSessionOutputTimerTick);
    sessionOutputTimer->start();

    udpSocket = new QUdpSocket(this);
    udpSocket->open(QIODevice::WriteOnly);
    // A second pointer to the same tool bar, not a second owner; the destructor clears it before
    // the tool bar is deleted.
    m_pRxControls = toolBar;
}

FT4_KovMode::~FT4_KovMode()
{
    // A session holds the transceiver and listens to its state: it goes
    // first.
    delete session;
    session = nullptr;
    if (transceiver) {
        // Cut first, so that nothing the transceiver emits while it shuts down reaches the slots
        // of a half-destroyed mode.
        disconnect(transceiver, nullptr, this, nullptr);
        // Joins the decoding workers before the panel goes.
        delete transceiver;
        transceiver = nullptr;
    }
    // The loop takes the addresses of the members, so that the members themselves become null and
    // not just a copy of each pointer.
    for (QTimer **timer : {&controlsTimer, &sessionOutputTimer}) {
        (*timer)->stop();
        disconnect(*timer, nullptr, this, nullptr);
        delete *timer;
        *timer = nullptr;
    }
    delete widget;
    widget = nullptr;
    // The casts give the braced list a single element type, since it mixes QToolButton and
    // QPushButton.
    for (QAbstractButton *b :
         {static_cast<QAbstractButton *>(toolBar->rxLockButton), static_cast<QAbstractButton *>(toolBar->txLockButton),
          static_cast<QAbstractButton *>(toolBar->toTxButton), static_cast<QAbstractButton *>(toolBar->toRxButton)})
        disconnect(b, nullptr, this, nullptr);
    m_pRxControls = nullptr;
    delete toolBar;
    toolBar = nullptr;
    udpSocket->close();
    delete udpSocket;
    udpSocket = nullptr;
}

// Without a transceiver the block is filled with silence and reported as complete. The max keeps a
// negative count from giving fill an end before its start.
int FT4_KovMode::getTxSamples(short *buffer, int count)
{
    if (!transceiver) {
        std::fill(buffer, buffer + std::max(0, count), short(0));
        return count;
    }
    // Decibels to an amplitude factor, 10^(dB / 20): 0 gives 1.0 and -20 gives 0.1. It is worked
    // out before each pull, so a changed setting applies from the next block.
    transceiver->gain = std::pow(10.0f, txAttenuationDb.load() * 0.05f);
    return transceiver->PullTransmitAudio(buffer, count);
}

int FT4_KovMode::processRxSamples(short *buffer, int count)
{
    // With no transceiver the samples are dropped but reported as taken.
    return transceiver ? transceiver->AddReceiveSamples(buffer, count) : count;
}

void FT4_KovMode::setTxSampleRate(double rate)
{
    if (transceiver)
        transceiver->txSampleRate = rate;
}

void FT4_KovMode::setRxSampleRate(double rate)
{
    if (transceiver)
        transceiver->rxSampleRate = rate;
}

void FT4_KovMode::setTxFrequency(double hz, bool force)
{
    // A locked frequency ignores the request silently unless force is set. Past this test the
    // mode's copy and the transceiver's change together.
    if (m_bTxLocked && !force)
        return;
    m_dTxFrequency = hz;
    if (transceiver)
        transceiver->txAudioFrequency = hz;
}

void FT4_KovMode::setRxFrequency(double hz, bool force)
{
    if (m_bRxLocked && !force)
        return;
    m_dRxFrequency = hz;
    if (transceiver)
        transceiver->rxAudioFrequency = hz;
}

double FT4_KovMode::bandwidth()
{
    // Three steps of FT4's 20.833 Hz tone spacing, from the lowest of the four tones to the
    // highest.
    return 62.5;
}

double FT4_KovMode::centerOffset()
{
    // Half of bandwidth(): the distance from tone 0, which the audio frequency denotes, up to the
    // middle of the signal.
    return 31.25;
}

void FT4_KovMode::setParameter(QString value, int kind)
{
    switch (kind) {
    case KovModeParam::OwnCall:
        // Both copies are set before the standard messages are generated again; the locator case
        // keeps the same order.
        myCall = hostCall = value;
        GenerateStandardMessages();
        break;
    case KovModeParam::OwnLocator:
        // Only the first four characters are kept, in both copies: "KO85TT" becomes "KO85", and a
        // shorter text stays whole.
        myGrid = value.left(4);
        hostGrid = myGrid;
        GenerateStandardMessages();
        break;
    case KovModeParam::BandName:
        bandName = value;
        break;
    case KovModeParam::DialFrequencyKHz: {
        bool ok = false;
        const double kHz = value.toDouble(&ok);
        if (ok)
            dialFrequency = kHz;
        break;
    }
    default:
        break;
    }
}

void FT4_KovMode::installControls(QMainWindow *host, bool tx)
{
    // The tool bar belongs to the receive side; a call for the transmit side does nothing, so the
    // same widget is not added twice.
    if (!tx && host && toolBar)
        host->statusBar()->addWidget(toolBar, 0);
}

void FT4_KovMode::removeControls(QMainWindow *host, bool tx)
{
    if (!tx && host && toolBar)
        host->statusBar()->removeWidget(toolBar);
}

void FT4_KovMode::UpdateControls()
{
    if (widget) {
        widget->CheckBoxOnlyCQ->setChecked(displayMode == 1);
        widget->CheckBoxAutoScroll->setChecked(autoScroll);
        widget->CheckBoxEnableTx->setChecked(transceiver && transceiver->audioEnabled.load());
        widget->CheckBoxAutomatedQSO->setChecked(automated);
        widget->CheckBoxRespondToFirstCall->setChecked(respondToFirstCall);
    }
    if (toolBar && transceiver) {
        // The range goes first because a spin box clamps its value to the range in force. The
        // limit is half the sample rate, so 12000 gives 0 to 6000; a fractional frequency is shown
        // truncated.
        toolBar->txSpinBox->setRange(0, int(transceiver->txSampleRate / 2));
        toolBar->txSpinBox->setValue(int(transceiver->txAudioFrequency));
        toolBar->rxSpinBox->setRange(0, int(transceiver->rxSampleRate / 2));
        toolBar->rxSpinBox->setValue(int(transceiver->rxAudioFrequency));
    }
    ShowLocks();
}

void FT4_KovMode::ShowLocks()
{
    if (!toolBar)
        return;
    // setChecked does not emit clicked, so showing a lock does not run the lock button's slot. A
    // disabled box refuses the user's input but still takes setValue, so a forced change can be
    // displayed.
    const auto show = [this](bool locked, QToolButton *button, QSpinBox *box) {
        button->setChecked(locked);
        button->setIcon(locked ? lockIcon : unlockIcon);
        box->setEnabled(!locked);
    };
    show(m_bRxLocked, toolBar->rxLockButton, toolBar->rxSpinBox);
    show(m_bTxLocked, toolBar->txLockButton, toolBar->txSpinBox);
}

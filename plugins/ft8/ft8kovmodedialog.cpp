// The FT8 mode object's side of the settings dialog: the record filled from
// the settings, the dialog opened without a nested event loop, and the
// record taken back on OK (or the attenuation put back on Cancel).

#include "plugins/ft8/engine/ft8decoderpreset.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8settingsdialog.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"

#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <iterator>

namespace {

// The colour table of the dialog, in its order.
struct ColourEntry
{
    const char *caption;
    // A pointer to member, not a colour: showSettingsDialog reads through it and
    // applySettingsDialog writes through it, so one entry serves both directions for whichever
    // mode object is at hand.
    QColor FT8V2_KovMode::*colour;
};
// The index is the only link between an entry and the dialog: Colors[2] is filled from ColorBefore
// and goes back into ColorBefore. The dialog's ColorCaptions and Colors must have room for as many
// entries as stand here.
const ColourEntry kColourTable[] = {
    {"My call in message", &FT8V2_KovMode::ColorMyCall}, {"New Call", &FT8V2_KovMode::ColorNew},
    {"QSO Before", &FT8V2_KovMode::ColorBefore},         {"New DXCC", &FT8V2_KovMode::ColorNewDxcc},
    {"New Mult", &FT8V2_KovMode::ColorNewMult},          {"Not Allowed", &FT8V2_KovMode::ColorNotAllowed},
    {"Unknown", &FT8V2_KovMode::ColorUnknown},           {"My Tx", &FT8V2_KovMode::ColorTX},
    {"CQ in message", &FT8V2_KovMode::ColorCQ},
};

} // namespace

// Works on copies of both banks and writes them back only once the preset has been applied, so a
// preset that is turned down leaves the receiver's banks as they were.
void FT8V2_KovMode::ApplyDecoderPresetToBanks(int preset)
{
    if (!Transceiver || !Transceiver->Receiver)
        return;
    FT8V2_Receiver &receiver = *Transceiver->Receiver;
    FT8V2_BankSettings fast = FT8V2_BankSettings::From(receiver.m_FastBank);
    FT8V2_BankSettings deep = FT8V2_BankSettings::From(receiver.m_DeepBank);
    // Custom is tested first, so the preset function is not even called for it.
    if (preset == DecoderPresetCustom || !FT8V2_ApplyDecoderPreset(preset, fast, deep))
        return;
    fast.ApplyTo(receiver.m_FastBank);
    deep.ApplyTo(receiver.m_DeepBank);
}

// Returns while the dialog is still open; the outcome arrives later in the finished handler. The
// transceiver and its receiver must exist by now, since both are read here without a test.
void FT8V2_KovMode::showSettingsDialog()
{
    auto *dialog = new FT8V2_SettingsDialog(qobject_cast<QWidget *>(parent()));
    FT8V2_SettingsRecord &s = dialog->Settings;
    s.GUIType = GUIType;
    connect(dialog, &FT8V2_SettingsDialog::signalGUITypeCganged, this, &FT8V2_KovMode::slotGIUTypeChanged);
    s.HostCall = HostCall;
    s.HostGrid = HostGrid;
    s.MyCall = MyCall;
    s.MyGrid = MyGrid;
    s.OverridePersonalData = OverridePersonalData;
    s.AddSeparator = AddSeparator;
    s.StartNewTimeSlotAtTop = StartNewTimeSlotAtTop;
    s.ShowRecentCount = ShowRecentCount;
    s.RxDelayMs = RxDelayMs;
    s.ClearMessagesListAfterQSO = ClearMessagesListAfterQSO;
    s.DisplayFont = DisplayFont;
    s.AutoEnableTx = AutoEnableTx;
    s.AutoDisableTx = AutoDisableTx;
    s.AllowPartialTxStartMs = Transceiver->AllowPartialTxStartMs;
    // The dialog gets the address of the live value and can change it before OK, so the value at
    // opening is kept here and travels by copy into the finished handler for Cancel.
    const float attenuationBefore = TxAttenuationdB.load();
    s.TxAttenuationdB = attenuationBefore;
    s.LiveAttenuationdB = &TxAttenuationdB;
    s.FastBank = FT8V2_BankSettings::From(Transceiver->Receiver->m_FastBank);
    s.DeepBank = FT8V2_BankSettings::From(Transceiver->Receiver->m_DeepBank);
    s.DecoderPreset = DecoderPreset;
    s.Interupt = Interupt;
    s.AutoDefineProperTimeSlotToTransmit = AutoDefineProperTimeSlotToTransmit;
    s.StartCQInNearestNextTimeSlot = StartCQInNearestNextTimeSlot;
    s.MaxRetriesCount = MaxRetriesCount;
    s.PromptToLog = PromptToLog;
    s.NotifyWhenComplete = NotifyWhenComplete;
    s.ClearAfterComplete = ClearAfterComplete;
    s.ClearQsoDataWhenStartCQ = ClearQsoDataWhenStartCQ;
    s.QSOMode = QSOMode;
    s.HoundRxWholeBand = HoundRxWholeBand;
    s.CQWWAutoTurn = CQWWAutoTurn;
    s.AudioSplit = AudioSplit;
    s.BookMarksShow = BookMarksShow;
    dialog->ColorCount = int(std::size(kColourTable));
    for (int i = 0; i < dialog->ColorCount; ++i) {
        dialog->ColorCaptions[i] = QString::fromLatin1(kColourTable[i].caption);
        dialog->Colors[i] = this->*kColourTable[i].colour;
    }
    dialog->SyncWidget->Transceiver = Transceiver;

    // A mode that goes while the dialog is open takes it along: nothing is
    // written to the attenuation or read from the transceiver afterwards.
    connect(this, &QObject::destroyed, dialog, [dialog]() {
        // Deletion waits for the event loop, so both borrowed pointers are cleared first. The
        // handler captures only the dialog, because the mode is already being destroyed when this
        // signal comes.
        dialog->Settings.LiveAttenuationdB = nullptr;
        dialog->SyncWidget->Transceiver = nullptr;
        dialog->deleteLater();
    });
    QPointer<FT8V2_KovMode> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog, attenuationBefore](int result) {
        // Asked for before the early return so that each way out frees the dialog. It stays valid
        // for the lines below, as the deletion happens only back in the event loop.
        dialog->deleteLater();
        if (!self)
            return;
        // Any result other than Accepted counts as Cancel: the record is dropped and just the
        // attenuation is restored.
        if (result == QDialog::Accepted)
            self->applySettingsDialog(*dialog);
        else
            self->TxAttenuationdB = attenuationBefore;
        disconnect(dialog, &FT8V2_SettingsDialog::signalGUITypeCganged, self, &FT8V2_KovMode::slotGIUTypeChanged);
        dialog->Settings.LiveAttenuationdB = nullptr;
        dialog->SyncWidget->Transceiver = nullptr;
    });
    dialog->open();
}

// Copies the accepted record into the mode, its windows and the transceiver. It runs inside the
// finished handler while the dialog still exists; MainWidget, JTWidget and the receiver must exist
// too.
void FT8V2_KovMode::applySettingsDialog(const FT8V2_SettingsDialog &dialog)
{
    const FT8V2_SettingsRecord &s = dialog.Settings;
    // A tick between these assignments could put a focused control's old state over a value just
    // taken.
    ControlsTimer->stop();
    setGUIType(s.GUIType);
    OverridePersonalData = s.OverridePersonalData;
    MyCall = OverridePersonalData ? s.MyCall : HostCall;
    // At most four characters are kept, as in the controls tick: "KO85AB" becomes "KO85", and a
    // shorter grid stays whole.
    MyGrid = (OverridePersonalData ? s.MyGrid : HostGrid).left(4);
    AddSeparator = s.AddSeparator;
    StartNewTimeSlotAtTop = s.StartNewTimeSlotAtTop;
    ShowRecentCount = s.ShowRecentCount;
    ClearMessagesListAfterQSO = s.ClearMessagesListAfterQSO;
    DisplayFont = s.DisplayFont;
    MainWidget->ListWidgetAllMessages->SetFont(DisplayFont);
    MainWidget->ListWidgetQSOMessages->SetFont(DisplayFont);
    for (FT8V2_DisplayText *view : {JTWidget->ListWidgetAll, JTWidget->ListWidgetQSO})
        view->SetTextFont(DisplayFont);
    // The list holds its own copy of this flag, and RefreshControls, which also sets it, is not
    // called here.
    JTWidget->ListWidgetAll->SlotAtTop = StartNewTimeSlotAtTop;
    AutoEnableTx = s.AutoEnableTx;
    AutoDisableTx = s.AutoDisableTx;
    Transceiver->AllowPartialTxStartMs = s.AllowPartialTxStartMs;
    TxAttenuationdB = s.TxAttenuationdB;
    // The banks come from the record itself, not from the preset number, so values set by hand
    // survive under Custom. A settings load goes the other way and derives the banks from the
    // stored preset.
    s.FastBank.ApplyTo(Transceiver->Receiver->m_FastBank);
    s.DeepBank.ApplyTo(Transceiver->Receiver->m_DeepBank);
    DecoderPreset = s.DecoderPreset;
    Interupt = s.Interupt;
    AutoDefineProperTimeSlotToTransmit = s.AutoDefineProperTimeSlotToTransmit;
    StartCQInNearestNextTimeSlot = s.StartCQInNearestNextTimeSlot;
    MaxRetriesCount = s.MaxRetriesCount;
    PromptToLog = s.PromptToLog;
    NotifyWhenComplete = s.NotifyWhenComplete;
    ClearAfterComplete = s.ClearAfterComplete;
    ClearQsoDataWhenStartCQ = s.ClearQsoDataWhenStartCQ;
    setQSOMode(s.QSOMode, false);
    HoundRxWholeBand = s.HoundRxWholeBand;
    CQWWAutoTurn = s.CQWWAutoTurn;
    AudioSplit = s.AudioSplit;
    BookMarksShow = s.BookMarksShow;
    for (int i = 0; i < int(std::size(kColourTable)); ++i)
        this->*kColourTable[i].colour = dialog.Colors[i];
    // Comes after the call, grid and QSO mode are in place, so that it works from the new values.
    GenerateMessages();
    // The next ticks bring the bound controls into line. If QSOMode is now 1, applyQsoMode also
    // turns Automated on and releases both frequency locks.
    ControlsTimer->start();
}

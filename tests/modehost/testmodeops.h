#pragma once

#include <QtGlobal>

// Shared between the test mode plug-in and the tests that drive it: the
// number of every virtual operation of the mode interface, in interface
// order, and the test-only commands the plug-in answers.
namespace TestOp {
enum : int {
    OnCommand = 1,
    ForwardCommand,
    GetTxSamples,
    ProcessRxSamples,
    SetTxSampleRate,
    SetRxSampleRate,
    SetTxFrequency,
    SetRxFrequency,
    TxFrequency,
    RxFrequency,
    SetRxLocked,
    SetTxLocked,
    IsRxLocked,
    IsTxLocked,
    IsRxTunable,
    SetScaleFactor,
    FloatValue,
    Bandwidth,
    CenterOffset,
    ClearReceiver,
    SetShiftTxEnabled,
    SetShiftTxOptimalAudioFq,
    ShowSettingsDialog,
    LoadSettings,
    SaveSettings,
    SetStateColors,
    SetParameter,
    ModeName,
    SubModeName,
    Description,
    CutZeroAsT,
    CutOneAsA,
    CutNineAsN,
    Wpm,
    Cpm,
    SetWpm,
    SetCpm,
    OptionFlag,
    InstallControls,
    RemoveControls,
    RxControlWidget,
    TxControlWidget,
    HandleTextCommand,
    SetTxOn,
    IsTxOn,
    Count = IsTxOn
};
} // namespace TestOp

namespace TestCmd {
// Returns the number of the last operation called and forgets it (0: none).
constexpr quint64 TakeLastOp = 9001;
// Returns the count of received samples (m_iRxSampleCount).
constexpr quint64 RxSamples = 9002;
// Returns the count of nonzero characters pulled for transmission.
constexpr quint64 TxChars = 9003;
// Returns the CW pitch last received with command 110.
constexpr quint64 CwPitch = 9004;
// Returns the last setParameter kind.
constexpr quint64 LastParameterKind = 9005;
// Returns the sample rate last set by setRxSampleRate, in whole hertz.
constexpr quint64 RxRate = 9006;
// Returns the sample rate last set by setTxSampleRate, in whole hertz.
constexpr quint64 TxRate = 9007;
// Emits SignalOnLogQSOData with p1 as DataType and the texts at the
// addresses p2 (Data) and p3 (Info).
constexpr quint64 EmitLogData = 9008;
// Moves the list of operations called since the last take (onCommand as
// 1000 + the command code) into the QList<int> at address p1.
constexpr quint64 TakeOpList = 9009;
// Copies the text of the last setParameter into the QString at address p1.
constexpr quint64 LastParameterText = 9010;
// Emits signalCheckCall with the call at address p1, p2 / 1000 kHz and
// ShowBookMarks = p3; returns the result the host wrote (-99 untouched).
constexpr quint64 EmitCheckCall = 9011;
// Emits signalCharReceived for every character of the UTF-8 text at p1.
constexpr quint64 EmitText = 9012;
// Copies the compact JSON text of the last setStateColors into the QString
// at address p1.
constexpr quint64 LastStateColors = 9013;
} // namespace TestCmd

// The first sample of every transmit block the test mode writes while it has
// a character; every later sample repeats the character's code.
constexpr short kTestTxMarker = 0x1234;

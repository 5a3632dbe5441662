#pragma once

#include "contest/globalobject.h"
#include "modehost/kovaudio.h"

#include <QAudioDeviceInfo>
#include <QColor>
#include <QList>
#include <QString>

#include <memory>

class CGlobalBands;

// The current mode of the receive windows, as the global settings last
// chose it, and the cluster's choice between the band plan's mode and the
// current mode for spots without a mode of their own.
class CGlobalMode : public CGlobalObject
{
    Q_OBJECT
public:
    explicit CGlobalMode(QObject *parent = nullptr);

    QString mode() const { return m_stMode; }
    void setMode(const QString &stMode);

    bool m_bImplicitModeByBandPlan = true; // changing it is not a change of the object

private:
    QString m_stMode;
};

// The global object for sounds: it holds the one snapshot of the Qt
// Multimedia devices (CKovAudio), taken when it is built, for the sound
// device registry and for QML plug-ins.
class CGlobalSounds : public CGlobalObject
{
    Q_OBJECT
public:
    explicit CGlobalSounds(QObject *parent = nullptr);

    // Input (0) or output (1) devices of the snapshot, in its own order.
    QList<QAudioDeviceInfo> devices(int iDirection) const { return CKovAudio::devices(iDirection); }
    int deviceCount() const { return CKovAudio::deviceCount(); }

private:
    CKovAudio m_audio;
};

// The process-wide global settings object. This is its mode part; the
// colour table, sound lists, plug-in registry and the band plan object join
// it with the contest and plug-in host. Created by the main window and
// stored in globalSettings; GUI thread only.
class CGlobalSettings : public QObject
{
    Q_OBJECT
public:
    explicit CGlobalSettings(QObject *parent = nullptr);
    ~CGlobalSettings() override;

    // The new current mode is subMode when it contains "BPSK" (case
    // sensitive), else mode. A real change emits signalGlobalModeChanged at
    // once.
    void setCurrentMode(const QString &stMode, const QString &stSubMode);
    QString currentMode() const { return m_mode.mode(); }

    // Inputs plus outputs of the device snapshot, and one direction's list
    // (0 input, 1 output), forwarded from the sounds object.
    int soundDeviceCount() const { return m_sounds.deviceCount(); }
    QList<QAudioDeviceInfo> soundDevices(int iDirection) const { return m_sounds.devices(iDirection); }

    // The global text colour of a kind (0 to 11; any other kind gives kind
    // 0). So far the defaults of the colour table.
    QColor textColor(int iKind) const { return defaultTextColor(iKind); }
    static QColor defaultTextColor(int iKind);
    // The colour of a QSO state (DxQSOStates: 0 to 4, 101, -1); opaque black
    // for any other value. So far the defaults of the colour table.
    QColor qsoStateColor(int iState) const { return defaultQsoStateColor(iState); }
    static QColor defaultQsoStateColor(int iState);
    // The colour of a slot of the table; only slot 19 (cluster spots not
    // from the Reverse Beacon Network) is held so far: invalid until set,
    // opaque black for any other slot.
    static constexpr int kDxColorSlot = 19;
    QColor dxColor(int iSlot) const { return iSlot == kDxColorSlot ? m_colorDx : QColor(0, 0, 0); }
    void setDxColor(int iSlot, const QColor &color);
    // The default frequency in kHz of the band plan's row for that band and
    // mode, 0 when the plan has none. The band plan object is made on first
    // use and owned here.
    int bandPlanValue(const QString &stBand, const QString &stMode);
    CGlobalBands &bands();

    bool implicitModeByBandPlan() const { return m_mode.m_bImplicitModeByBandPlan; }
    void setImplicitModeByBandPlan(bool b) { m_mode.m_bImplicitModeByBandPlan = b; }

signals:
    // The colour table changed (its editor comes with the text settings).
    void signalGlobalColorsChanged();
    void signalGlobalModeChanged();

private:
    CGlobalMode m_mode;
    CGlobalSounds m_sounds;
    std::unique_ptr<CGlobalBands> m_pBands;
    QColor m_colorDx;
};

// The one global settings object, or null while none exists (callers then
// skip what they would ask it). Set by its creator; the object clears it
// when it is destroyed.
extern CGlobalSettings *globalSettings;

#pragma once

#include "config/settingsviewmodel.h"
#include "contest/globalbands.h"
#include "contest/globalobject.h"
#include "contest/globalplugins.h"
#include "modehost/kovaudio.h"

#include <QAudioDeviceInfo>
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>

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

// The colour table: slots 0 to 6 hold the QSO-state colours (states 0 to 4,
// 101, -1), slots 7 to 18 the text colours 0 to 11 (background, received
// text, transmitted text, own call, new call, new country, new multiplier,
// new WPX, QSO before, QSO not allowed, URI, URL), slot 19 the colour of
// cluster spots not from the Reverse Beacon Network (none by default).
class CGlobalColors : public CGlobalObject
{
    Q_OBJECT
public:
    static constexpr int kSlotCount = 20;
    static constexpr int kFirstTextSlot = 7;
    static constexpr int kTextKinds = 12;
    static constexpr int kDxSlot = 19;

    explicit CGlobalColors(QObject *parent = nullptr);

    // Stores the defaults (a change, as every store that differs).
    void setDefaults();
    // A slot without a colour stores and returns an invalid colour.
    QColor color(int iSlot) const;
    // Marks the table changed when the colour differs from the stored one.
    void setColor(int iSlot, const QColor &color);

    // The default of a slot (invalid for slot 19 and outside 0 to 18).
    static QColor defaultColor(int iSlot);
    // The slot of a QSO state; -1 for any other value.
    static int stateSlot(int iState);

private:
    mutable QMap<int, QColor> m_colors;
};

// The global object for sounds: it holds the one snapshot of the Qt
// Multimedia devices (CKovAudio), taken when it is built (or, when the start
// has the lists read ahead, when they are first read), for the sound device
// registry and for QML plug-ins.
class CGlobalSounds : public CGlobalObject
{
    Q_OBJECT
public:
    explicit CGlobalSounds(QObject *parent = nullptr);

    // Input (0) or output (1) devices of the snapshot, in its own order.
    QList<QAudioDeviceInfo> devices(int iDirection) const { return CKovAudio::devices(iDirection); }
    int deviceCount() const { return CKovAudio::deviceCount(); }

    // The sound device registry lists devices from this snapshot rather
    // than through PortAudio; nothing changes it.
    const bool m_bQtDeviceLists = true;

private:
    CKovAudio m_audio;
};

// The process-wide global settings object: the colour table, the current
// mode, the sound lists, the plug-in registry and the band plan object.
// Created by the main window and stored in globalSettings; GUI thread only.
class CGlobalSettings : public QObject, public ITextColorSink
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
    bool qtDeviceListsInUse() const { return m_sounds.m_bQtDeviceLists; }

    // The global text colour of a kind: kinds 1 to 11 their own, every
    // other kind (0 and negative ones too) the background's.
    QColor textColor(int iKind) const { return m_colors.color(textSlot(iKind)); }
    static QColor defaultTextColor(int iKind) { return CGlobalColors::defaultColor(textSlot(iKind)); }
    // The colour of a QSO state (DxQSOStates: 0 to 4, 101, -1); opaque black
    // for any other value.
    QColor qsoStateColor(int iState) const;
    static QColor defaultQsoStateColor(int iState);
    // Slot 19: cluster spots not from the Reverse Beacon Network, invalid
    // until set; opaque black for any other slot.
    static constexpr int kDxColorSlot = CGlobalColors::kDxSlot;
    QColor dxColor(int iSlot) const { return iSlot == kDxColorSlot ? m_colors.color(kDxColorSlot) : QColor(0, 0, 0); }
    // The setters ignore what has no slot (text kinds outside 0 to 11,
    // values that are no QSO state, slots other than 19) and emit nothing;
    // notifyChanged tells the listeners once all colours are in.
    void setTextColor(int iKind, const QColor &color) override;
    void setQsoStateColor(int iState, const QColor &color) override;
    void setDxColor(int iSlot, const QColor &color);
    // Emits signalGlobalColorsChanged when the colour table changed since
    // the last notice, then signalGlobalModeChanged when the mode did.
    void notifyChanged() override;
    // The band plan (CGlobalBands, loaded when this object is built): the
    // default frequency in kHz of the row for that band and mode (0 when
    // the plan has none), a copy of the rows by key (band followed by mode),
    // and what the band plan editor calls after it changed the table: a
    // reload of the rows and maps after rows were added, changed or
    // deleted; the full reload after a table replaced from a file; the
    // reset after every row was deleted (writes the default plan back).
    quint32 bandPlanValue(const QString &stBand, const QString &stMode) const
    {
        return m_bands.defaultFrequency(stBand, stMode);
    }
    QMap<QString, BandRecord> bandsMap() const { return m_bands.tableMap(); }
    void reloadBands() { m_bands.refresh(); }
    bool reloadBandPlan() { return m_bands.reload(); }
    bool resetBandPlan() { return m_bands.clearModeMaps(); }

    // The five members in their order (colours, mode, sounds, plug-ins,
    // band plan), for tests that follow their lifetimes.
    QList<const QObject *> memberObjects() const { return {&m_colors, &m_mode, &m_sounds, &m_plugins, &m_bands}; }

    bool implicitModeByBandPlan() const { return m_mode.m_bImplicitModeByBandPlan; }
    void setImplicitModeByBandPlan(bool b) { m_mode.m_bImplicitModeByBandPlan = b; }

    // The plug-in registry (CGlobalPlugins): loaded once, last in the main
    // window's construction; the plug-in table checks and stores files; the
    // PLG macro tag hands over its text.
    void loadPlugins() { m_plugins.loadPlugins(); }
    bool checkPluginFile(SPluginRecord &record) { return m_plugins.checkPluginFile(record); }
    void updatePlugin(const SPluginRecord &record) { m_plugins.updatePlugin(record); }
    void startPlugin(const SPluginRecord &record) { m_plugins.startPlugin(record); }
    bool runPluginMacro(const QString &stText) { return m_plugins.runPluginMacro(stText); }
    // The registered record of a plug-in name, or null.
    const SPluginRecord *pluginRecord(const QString &stName) const { return m_plugins.record(stName); }

signals:
    // The colour table changed (its editor comes with the text settings).
    void signalGlobalColorsChanged();
    void signalGlobalModeChanged();

private:
    // The slot of a text kind the readers use: 1 to 11 their own, else 7.
    static int textSlot(int iKind)
    {
        return CGlobalColors::kFirstTextSlot + (iKind >= 1 && iKind < CGlobalColors::kTextKinds ? iKind : 0);
    }

    // Destroyed in the reverse order; colours and mode are children of this
    // object, the others have no parent.
    CGlobalColors m_colors;
    CGlobalMode m_mode;
    CGlobalSounds m_sounds;
    CGlobalPlugins m_plugins;
    CGlobalBands m_bands;
};

// The one global settings object, or null while none exists (callers then
// skip what they would ask it). Set by its creator; the object clears it
// when it is destroyed.
extern CGlobalSettings *globalSettings;

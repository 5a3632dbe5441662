#pragma once

#include "spectrum/spectrumtitlebar.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class SpectrumWidget;

// The title bar of the KiwiSDR spectrum window: the operator's panel for the
// KiwiSDR client of device 999. A server page picks a receiver (presets from
// "kiwisdr.ini" in the user data folder, or a typed host or URL and port)
// and connects or disconnects; a settings page sets the pass band, the
// shift, compression, AGC and the manual gain. The client's state comes
// from the hub and shows in the base's status bullet and in which controls
// are enabled; a failed connection is turned into a disconnect.
//
// Its first eight signals reach the relay slots of the device's sound input
// by signature (connectSoundInput). The bar keeps its server, port, page
// and geometry in ini group "KIWI_SettingsData" and its page also in
// "CAT_SettingsData"/"KiwiTitleBar"; the presets file is only read.
//
// Threading: GUI thread only.
class CSpectrumKiwiTitleBar : public CSpectrumTitleBar
{
    Q_OBJECT
public:
    CSpectrumKiwiTitleBar(SpectrumWidget *pSpectrum, QWidget *pParent);
    ~CSpectrumKiwiTitleBar() override;

    void setHighlighted(bool bOn) override;
    void updateLayout() override;

    // One line of the presets file as its four parts (scheme, "//" + host,
    // port, description); empty for a line that lists no receiver.
    static QStringList parsePresetLine(const QString &stLine);
    // The text a preset shows for its description.
    static QString presetText(const QString &stDescription);
    // Connects the bar's eight requests to the relay slots of a KiwiSDR
    // sound input by their signatures; false (and a logged warning from Qt)
    // when any of them fails. disconnectSoundInput undoes it.
    bool connectSoundInput(QObject *pInput);
    void disconnectSoundInput(QObject *pInput);
    // The path of the presets file.
    static QString presetsPath();

    int stage() const { return m_iStage; }
    QWidget *serverPage() const { return m_pServerPage; }
    QWidget *settingsPage() const { return m_pSettingsPage; }
    QPushButton *settingsButton() const { return m_btnSettings; }
    QPushButton *connectButton() const { return m_btnConnect; }
    QPushButton *disconnectButton() const { return m_btnDisconnect; }
    QComboBox *presetsBox() const { return m_cbPresets; }
    QLineEdit *serverField() const { return m_edServer; }
    QSpinBox *portField() const { return m_sbPort; }
    QPushButton *serversButton() const { return m_btnServers; }
    QLineEdit *lowCutField() const { return m_edLowCut; }
    QLineEdit *highCutField() const { return m_edHighCut; }
    QLineEdit *shiftField() const { return m_edShift; }
    QCheckBox *compressBox() const { return m_chkCompress; }
    QPushButton *setButton() const { return m_btnSet; }
    QCheckBox *agcBox() const { return m_chkAgc; }
    QSlider *gainSlider() const { return m_slGain; }
    QLabel *gainLabel() const { return m_lblGain; }
    QLabel *kiwiLabel() const { return m_lblKiwi; }

signals:
    void signalKiwiConnect();
    void signalKiwiDisConnect();
    void signalKiwiSetServer(QString &stServer, int iPort);
    void signalKiwiSetCutRange(int iFrom, int iTo, int iShift, bool bCompressed);
    void signalKiwiSetGAIN(bool bUseAgc, int iMainGain);
    void signalKiwiSetFq(uint uiFq);
    void signalKiwiSetCompress(bool bCompress);
    void signalKiwiSetSubModes(CatSubModes _subMode);

public slots:
    void slotConnect();
    void slotDisConnect();
    void slotServerSelected(QString stText);
    void slotSetCutoff();
    void slotChangedAGC(int _state);
    void slotChangedCompression(int _state);
    void slotValueChangedMainGain(int _value);
    void slotOnFqChangedKiwiSDR(uint uiFq);
    void slotKiwiSounDeviceChanged(QObject *sender, int _state);
    void slotFqChanged(uint _fq);
    void slotCatBarFqChanged(uint uiFq);
    void slotCatBarSubMode(QObject *sender, CatSubModes _subMode);
    // Shows the CAT panel, made and docked by the main window on first use.
    void slotShowCatBar();
    void slotStageServer();
    void slotStageSettings();

private:
    void buildServerPage();
    void buildSettingsPage();
    void setIdlePattern();
    void setSettingsControlsEnabled(bool bOn);
    void showStage(int iStage);
    void loadSettings();
    void readPresets();
    void saveSettings();

    SpectrumWidget *m_pSpectrum = nullptr;
    QWidget *m_pServerPage = nullptr;
    QWidget *m_pSettingsPage = nullptr;
    QPushButton *m_btnSettings = nullptr;
    QPushButton *m_btnConnect = nullptr;
    QPushButton *m_btnDisconnect = nullptr;
    QComboBox *m_cbPresets = nullptr;
    QLineEdit *m_edServer = nullptr;
    QSpinBox *m_sbPort = nullptr;
    QPushButton *m_btnServers = nullptr;
    QLineEdit *m_edLowCut = nullptr;
    QLineEdit *m_edHighCut = nullptr;
    QLineEdit *m_edShift = nullptr;
    QCheckBox *m_chkCompress = nullptr;
    QPushButton *m_btnSet = nullptr;
    QCheckBox *m_chkAgc = nullptr;
    QSlider *m_slGain = nullptr;
    QLabel *m_lblGain = nullptr;
    QLabel *m_lblKiwi = nullptr;
    int m_iStage = 1;
    QList<QMetaObject::Connection> m_lCatPanel;
};

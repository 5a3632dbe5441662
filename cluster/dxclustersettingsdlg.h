#pragma once

#include "cluster/clustersettings.h"
#include "cluster/kovdxdatacontainer.h"
#include "logbook/bandplan.h"

#include <QDialog>
#include <QMap>

#include <memory>

class CDBQuorvel;
class CFrmFontDXClusert;
class CListDelegate;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSettings;
class QSpinBox;
class QStackedWidget;

// What the cluster panel tells its settings dialog of the radio: the
// current band and mode. The panel owns it and hands it in; a dialog
// without one is not the panel's (a filter with nothing checked then stays
// empty instead of following the radio).
struct SClusterRadioState
{
    BandRecord currentBand;
    QString stCurrentMode;
};

// "DX Cluster Settings": the cluster panel's settings dialog and its live
// settings object. Four pages chosen from an icon list: Filters (bands,
// modes, DX and DE station filters, presets), Global, Sources (web cluster,
// telnet clusters with login, Reverse Beacon Network) and Display (table
// font and colours). Built once by the panel, which reads the controls at
// any time; it reads every key of SDxClusterSettings when built and writes
// them all when accepted. Cancel puts the stored values back into the
// controls. A band-plan change announced by the hub saves the settings as
// shown and rebuilds the band list. Prompts go through UserPrompt. GUI
// thread only.
class CdxClusterSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    // The store receives the filter at construction and at each accept; the
    // settings table is the logbook's (instance() when null).
    explicit CdxClusterSettingsDlg(QWidget *parent = nullptr,
                                   CKovDxDataContainer *pStore = CKovDxDataContainer::instance(),
                                   CDBQuorvel *pDb = nullptr);
    ~CdxClusterSettingsDlg() override;

    // The panel's radio state (not owned); set by the panel right after
    // construction.
    void setRadioState(SClusterRadioState *pState) { m_pRadio = pState; }

    // Kind 0: the telnet cluster of the Sources page; kind 1: the Reverse
    // Beacon Network (its host setting, port 7000).
    QString sourceHost(int iKind) const;
    int sourcePort(int iKind) const;
    QString telnetUser() const;
    QString telnetPassword() const;
    QString tableStyleSheet() const;
    QColor colorNotRBN() const { return m_settings.colorNotRBN; }
    bool isModeOnClick() const;
    const SDxClusterSettings &settings() const { return m_settings; }

    // The filter of the Filters page, kept as the dialog's current filter.
    SDxSpotFilter buildFilter();
    const SDxSpotFilter &currentFilter() const { return m_filter; }
    QStringList checkedBands() const;
    QStringList checkedModes() const;
    // The radio's new band or mode: true when it was not in the current
    // filter; then, for the panel's dialog, the filter follows it at once.
    bool setCurrentBand(const BandRecord &band);
    bool setCurrentMode(const QString &stMode);
    // On a settings object positioned on the cluster group.
    void loadFilterSettings(QSettings &group);
    void saveFilterSettings(QSettings &group);
    QString presetJson(const QStringList &lstBands, const QStringList &lstModes) const;
    void applyPreset(const QString &stJson);
    void initCqZoneAndContinentLists();
    void loadSettings();
    void saveSettings();
    void loadBandFilters();
    void setupPages();

    // The form's controls, by the object names they carry.
    struct Ui
    {
        QListWidget *listSettingsPage = nullptr;
        QStackedWidget *stackedSettingPages = nullptr;
        QGroupBox *grpDXfilters = nullptr;
        QGroupBox *grpDEfilters = nullptr;
        QRadioButton *rbnDX[kStationKinds] = {}; // rbnDxccDX, rbnCqDX, rbnItuDX, rbnContinentDX
        QComboBox *cmbDX[kStationKinds] = {};
        QRadioButton *rbnDE[kStationKinds] = {};
        QComboBox *cmbDE[kStationKinds] = {};
        QButtonGroup *grpDX = nullptr;
        QButtonGroup *grpDE = nullptr;
        QListWidget *lstBand = nullptr;
        QCheckBox *chkHideUndefBands = nullptr;
        QListWidget *lstMode = nullptr;
        QRadioButton *implicitByBandPlan = nullptr;
        QRadioButton *implicitByCurrentMode = nullptr;
        QListWidget *lstPreset = nullptr;
        QPushButton *btnAddPresest = nullptr;
        QPushButton *btnDeletePresest = nullptr;
        QSpinBox *sbCountSpotters = nullptr;
        QCheckBox *chkShow_TuneRX = nullptr;
        QCheckBox *chkShow_Spoting = nullptr;
        QCheckBox *chkShow_LoadOnStart = nullptr;
        QCheckBox *chkShow_AutoLoad = nullptr;
        QCheckBox *checkBoxModeOnClick = nullptr;
        QCheckBox *chkShow_QSO_new = nullptr;
        QCheckBox *chkShow_QSO_before = nullptr;
        QCheckBox *chkShow_QSO_not_allowed = nullptr;
        QCheckBox *chkShow_QSL = nullptr;
        QCheckBox *chkWebClusterEnable = nullptr;
        QLineEdit *cmbServer = nullptr;
        QLabel *lblPort = nullptr;
        QSpinBox *spinPort = nullptr;
        QLineEdit *cmdPage = nullptr;
        QCheckBox *chkTelNetEnable = nullptr;
        QLineEdit *edt_TelNetUser = nullptr;
        QLineEdit *edt_TelNetPWD = nullptr;
        QComboBox *cmb_TelnetServer = nullptr;
        QPushButton *btn_TelNetServerAdd = nullptr;
        QPushButton *btn_TelNetServerRemove = nullptr;
        QPushButton *btn_TelNetServerSave = nullptr;
        QLineEdit *edt_TelNetHost = nullptr;
        QSpinBox *edt_TelNetPort = nullptr;
        QCheckBox *chkRBN = nullptr;
        QLabel *lblRbnThreshold = nullptr; // the skimmer count spots need, beside chkRBN
        QCheckBox *chkShow_Refresh = nullptr;
        QSpinBox *spinRefresh = nullptr;
        QSpinBox *spinExpiration = nullptr;
        QPushButton *pushButton_2 = nullptr; // " Save"
        QPushButton *pushButton = nullptr; // " Cancel"
    } ui;

    CFrmFontDXClusert *displayPage() const { return m_pDisplay; }
    // What the Sources page says of the skimmer count (sbCountSpotters).
    static QString rbnThresholdText(int iCount);
    const QMap<QString, bool> &bandStates() const { return m_mapBandStates; }
    const QMap<QString, bool> &modeStates() const { return m_mapModeStates; }
    const TelnetServerMap &telnetServers() const { return m_settings.telnetServers; }

public slots:
    void accept() override;
    void reject() override;
    void onItemClicked(const QModelIndex &index);
    void slotModeItemClicked(const QModelIndex &index);
    void slotPresetActivate(const QModelIndex &index);
    void slotAddPreset();
    void slotDeletePreset();
    void slotSSUpdateBandList(QObject *pSender);
    void on_btn_TelNetServerSave_clicked();
    void on_cmb_TelnetServer_currentIndexChanged(const QString &stName);
    void on_btn_TelNetServerAdd_clicked();
    void on_btn_TelNetServerRemove_clicked();
    void changePageSettings(QListWidgetItem *pCurrent, QListWidgetItem *pPrevious);
    void on_chkWebClusterEnable_stateChanged(int iState);
    void on_chkTelNetEnable_stateChanged(int iState);

private:
    void buildForm();
    QWidget *buildFiltersPage();
    QWidget *buildGlobalPage();
    QWidget *buildSourcesPage();
    void showRbnThreshold(int iCount);
    void fillStationCombos();
    // Radios and combo positions of both sides; with pabGiven only the rows
    // it marks.
    void setStationRows(const SStationFilterKeys (&sides)[2], const bool (*pabGiven)[kStationKinds]);
    void readStationKeys(SStationFilterKeys &dx, SStationFilterKeys &de) const;
    void refillTelnetNames(const QString &stSelect);
    void clickedAllRow(QListWidget *pList, QMap<QString, bool> &states, const QModelIndex &index);
    bool followRadio(bool bMissing, QStringList SDxSpotFilter::*pList,
                     QStringList (CdxClusterSettingsDlg::*pChecked)() const);
    QStringList knownModes() const;
    QString ownCall() const;

    CKovDxDataContainer *m_pStore;
    CDBQuorvel *m_pDb;
    SClusterRadioState *m_pRadio = nullptr;
    SDxClusterSettings m_settings;
    SDxSpotFilter m_filter;
    QMap<QString, bool> m_mapBandStates;
    QMap<QString, bool> m_mapModeStates;
    CFrmFontDXClusert *m_pDisplay = nullptr;
    std::unique_ptr<CListDelegate> m_pDelegate;
};

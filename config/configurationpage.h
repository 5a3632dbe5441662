#pragma once

#include "config/generalsettings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QUrl;

// The "Settings" page of the configuration dialog: every field of the
// general settings record in controls built in code. The page works on its
// own record (the ini group loaded, then the given record over it); the
// controls reach it only through saveSettings, which also writes the group.
//
// What the page cannot reach below the main window it asks for: the main
// window connects the two signals (its default layout, a reload of the
// country files) and may give an opener for the report builder; the
// "Browse ..." button hands its folder URL to the URL opener (the desktop's
// file browser unless a test gives another).
//
// GUI thread only.
class CConfigurationPage : public QWidget
{
    Q_OBJECT
public:
    using QueryBuilderOpener = std::function<void(QWidget *pParent)>;
    using UrlOpener = std::function<void(const QUrl &url)>;

    explicit CConfigurationPage(SGeneralSettings settings, QWidget *parent = nullptr);
    ~CConfigurationPage() override;

    SGeneralSettings generalSettings() const { return m_settings; }
    // The controls into the page's record, which is then written.
    void saveSettings();

    void setQueryBuilderOpener(QueryBuilderOpener opener) { m_queryBuilderOpener = std::move(opener); }
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // The days kept for a choice of the "Keep logs for " list.
    static qint32 maxAgeDaysForKeepMode(int iKeepMode);

signals:
    // "Restore layout": the main window's default layout (an empty name).
    void signalResetLayout(const QString &stName);
    // "Update cty.dat": the country files read again.
    void signalUpdateCty(bool bSkipInitCtyData);

public slots:
    void slotOpenQueryBuilder();
    void slotOpenImageEditor();
    void slotResetSettings(bool bChecked);
    void slotBrowseRxViewLogDirectory();

protected:
    void changeEvent(QEvent *pEvent) override;

private:
    void buildControls();

    SGeneralSettings m_settings;
    QueryBuilderOpener m_queryBuilderOpener;
    UrlOpener m_urlOpener;

    QCheckBox *m_pEchoTx = nullptr;
    QCheckBox *m_pShiftTx = nullptr;
    QCheckBox *m_pUseRst = nullptr;
    QSpinBox *m_pOptimalTxFq = nullptr;
    QCheckBox *m_pNewQsoOnCall = nullptr;
    QCheckBox *m_pRxViewLog = nullptr;
    QPushButton *m_pBrowse = nullptr;
    QCheckBox *m_pNewQsoOnFq = nullptr;
    QComboBox *m_pKeepLogs = nullptr;
    QCheckBox *m_pHook = nullptr;
    QCheckBox *m_pAudioFq = nullptr;
    QCheckBox *m_pFqOnModeChange = nullptr;
    QLineEdit *m_pQsoDeltaTime = nullptr;
    QSpinBox *m_pTextBlocks = nullptr;
    QSpinBox *m_pFreeze = nullptr;
    QCheckBox *m_pShowFlags = nullptr;
    QRadioButton *m_pLocationString = nullptr;
    QRadioButton *m_pLocationDegrees = nullptr;
    QCheckBox *m_pUdpEnabled = nullptr;
    QLineEdit *m_pUdpHost = nullptr;
    QSpinBox *m_pUdpPort = nullptr;
    QGroupBox *m_pDataGroup = nullptr;
    QPushButton *m_pReportsBuilder = nullptr;
    QPushButton *m_pImageEditor = nullptr;
    QComboBox *m_pCursor = nullptr;
    QCheckBox *m_pHairLines = nullptr;
    QComboBox *m_pWheelStep = nullptr;
    QComboBox *m_pCtrlWheelStep = nullptr;
    QPushButton *m_pRestoreLayout = nullptr;
    QPushButton *m_pUpdateCty = nullptr;
};

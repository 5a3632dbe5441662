#pragma once

#include "catdrivers/framework/catinterface.h"

#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class CKovDxData;
class CLabelID;
class QWheelEvent;
class CRxView;
class CTxView;
class QHBoxLayout;
class QPushButton;
class QSettings;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The rotated title inside a spectrum or CAT title bar: the label text drawn
// bottom to top.
class CTitleBar : public QLabel
{
    Q_OBJECT
public:
    explicit CTitleBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *pEvent) override;
};

// What a title bar needs of its CAT panel (the VFO and band panel, which
// lives in a library above the spectrum and hands itself down through this).
class CSpectrumCatPanel
{
public:
    virtual ~CSpectrumCatPanel() = default;
    // The panel as a widget (shown, connected and docked through it).
    virtual QWidget *catPanelWidget() = 0;
    // 1 for VFO A, 2 for VFO B.
    virtual int catPanelCurrentVfo() const = 0;
    virtual double catPanelVfoFq(int iVfo) const = 0;
    virtual void catPanelSetVfoFq(double dHz, int iVfo) = 0;
    // The wheel over a spectrum steps the current VFO; a clicked spot tunes
    // it.
    virtual void catPanelWheel(QWheelEvent *pEvent) = 0;
    virtual void catPanelSpot(CKovDxData &dxData) = 0;
    // Calls fn (in the context's thread) when the panel closes.
    virtual QMetaObject::Connection catPanelOnClose(QObject *pContext, std::function<void()> fn) = 0;
};

// A user CAT command of a title bar: the text sent to the driver.
struct SCatCommand
{
    QString stName;
    QString stCommand;
};

// The title bar that the spectrum docks and the CAT docks put in place of
// the standard dock title: a vertical strip with a rotated title, a state
// bullet, an identity badge in the bar's base colour and minimize, float and
// close buttons, collapsed or expanded. It is also the host side of the CAT
// driver contract (catinterface.h): the signals a driver connects to and the
// slots it connects its signals to are declared here, so every bar type has
// them; the CAT bar adds the driver loading. It keeps the last known VFO
// frequency, the CAT mode code with its seven mode buttons and applies the
// transmit shift while push-to-talk is on.
//
// Threading: GUI thread only; the drivers' signals arrive directly.
class CSpectrumTitleBar : public QWidget
{
    Q_OBJECT
public:
    // Codes of the mode buttons, in button order.
    static constexpr int kModeButtons = 7;

    CSpectrumTitleBar(QObject *pOwner, QWidget *pParent);
    ~CSpectrumTitleBar() override;

    QSize sizeHint() const override;

    virtual void setHighlighted(bool bOn);
    virtual void updateLayout();
    virtual void connectSpectrum(QObject *pSpectrum);
    virtual void bindCatPanel();
    // The badge's name (a spectrum gives its own bar its number).
    virtual void setName(const QString &stName);
    virtual QString name() const;
    // Field mask: 1 the first 32-bit field, 2 the second and 4 the third
    // 16-bit field.
    virtual void setUuid(const QUuid &uuid, int iParts);
    virtual QUuid uuid(int iParts) const;

    // Whether the destructor writes the bar's state; a spectrum dock the
    // operator closed clears it.
    virtual void setSaveSettingsOnDestroy(bool bSave) { m_bSaveState = bSave; }
    bool saveSettingsOnDestroy() const { return m_bSaveState; }

    void restoreState(QSettings *pSettings);
    void saveState();
    // The frequency of a VFO (1 A, 2 B): the panel's when there is one,
    // else the cached one.
    uint getVfoFq(int iVfo);
    // The panel's current VFO; 0 without a panel.
    int currentVfo() const;
    QString baseColor() const { return m_stBaseColor; }
    void setBaseColor(const QString &stColor);
    void setCachedVfoFq(int iFq) { m_uiVfoFq = uint(iFq); }
    uint cachedVfoFq() const { return m_uiVfoFq; }
    int catMode() const { return m_iCatMode; }
    bool isMinimized() const { return m_bMinimized; }
    bool isDockingDisabled() const { return m_bDockingDisabled; }
    void setDockingDisabled(bool bDisabled) { m_bDockingDisabled = bDisabled; }
    QStackedWidget *stack() const { return m_pStack; }
    QLabel *stateLabel() { return &m_lblState; }
    CLabelID *idButton() const { return m_btnId; }
    QToolButton *modeButton(int i) const { return m_btnMode[i]; }
    CSpectrumCatPanel *catPanel() const { return m_pCatPanel; }
    void setCatPanel(CSpectrumCatPanel *pPanel) { m_pCatPanel = pPanel; }
    QObject *owner() const { return m_pOwner; }
    QList<QWidget *> &barWidgets() { return m_listBarWidgets; }
    QList<SCatCommand> &catCommands() { return m_listCatCommands; }
    QString titleText() const;
    // The pixmap of a state: 0 grey, 1 yellow, 2 green, 3 red.
    const QPixmap &statePixmap(int i) const { return m_pixState[i]; }

    static int titleBarCount() { return s_iTitleBarCount; }

    // The process-wide map from CAT bar to the spectra bound to it; a
    // spectrum is entered under one bar at most.
    static void enterSpectrum(const CSpectrumTitleBar *pBar, QObject *pSpectrum);
    static void removeSpectrum(QObject *pSpectrum);
    static QList<QObject *> spectraOf(const CSpectrumTitleBar *pBar);

signals:
    void signalOnModeChanged(uint uiMode, QString stSideband);
    void signalOnFqChanged_A(uint uiFq);
    void signalOnFqChanged_B(uint uiFq);
    void signalCatSubModeChanged(QObject *sender, CatSubModes _subMode);
    void signalSetFqToLogBar(uint uiFq);
    void signalSetPttOn();
    void signalSetPttOff();
    void signalSetDtrState(bool state);
    void signalRXGetCatSettings();
    void signalRXSetCatSettings(CRxView *pView, CCatSettings &settings);
    void signalSendCatCommand(QString stCommand, bool bHex);
    void signalSetVfoIndex(QObject *sender, int vfo_idx);
    void signalSWModeChanged(uint uiMode, QString stSideband);
    void signalAllowDocking();
    // The base colour was chosen anew (the CAT bar's colour picker).
    void signalBaseColorChanged();
    // The operator picked the CAT a spectrum is bound to (CAT bar only).
    void signalSWBindCatChanged(QString catName);

public slots:
    virtual void slotSelectBaseColor(bool bChecked);
    void slotWindowTitle(QString _title);
    virtual void slotModeChanged(uint uiMode, const QString &stName);
    void slotFqChanged_A(uint _fq);
    void slotFqChanged_B(uint _fq);
    virtual void slotCatError(int ErrCode);
    virtual void SetPTT(QObject *Sender, bool State, double TxAudioFQ);
    // The transmit window (not used) and the key line state.
    void slotTXSetDtrState(QObject *_txView, bool bState);
    void slotCatBarClosed();
    void slotCatBarFqChanged(uint uiFq, int vfo);
    void slotRXGetCatSettings(CRxView *pView);
    void slotRXSetCatSettings(CCatSettings &settings);
    void slotSWSetCatSettings(CCatSettings &settings);
    void slotVfoIndexChanged(QObject *sender, int vfo_idx);
    virtual void slotVFOchanged(int idx);
    void slotShowCatBar();
    // A CAT was chosen in some CAT bar (the hub's relay); the CAT bar acts.
    virtual void slotBindCatChanged(QObject *sender, QString catName);
    void slotCatMode1(bool);
    void slotCatMode2(bool);
    void slotCatMode3(bool);
    void slotCatMode4(bool);
    void slotCatMode5(bool);
    void slotCatMode6(bool);
    void slotCatMode7(bool);
    virtual void slotCatCmdClicked(QString stButtonName);
    void slotCatSendCatCommand(QString stCommand, bool bHex);
    void slotMinimize();
    void slotFloating();
    void slotCloseDocWidget();

protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void refreshModeButtons();
    void updateDockButton();
    void setCatModeCode(int iCode);

    QVBoxLayout *m_pMainLayout = nullptr;
    QHBoxLayout *m_pButtonLayout = nullptr;
    QIcon m_icoClose;
    QIcon m_icoDock;
    QIcon m_icoFloat;
    QList<QWidget *> m_listBarWidgets;
    QPixmap m_pixState[4];
    QLabel m_lblState;
    CLabelID *m_btnId = nullptr;
    uint m_uiVfoFq = 0;
    QToolButton *m_btnMode[kModeButtons] = {};
    bool m_bSaveState = false;
    QString m_stSettingsGroup;
    bool m_bMinimized = false;
    bool m_bDockingDisabled = false;
    QIcon m_icoState[7];
    int m_iCatId = 0;
    QUuid m_uuid;
    CSpectrumCatPanel *m_pCatPanel = nullptr;
    QString m_stCatName;
    QString m_stName;
    QString m_stCatFile;
    QStackedWidget *m_pStack = nullptr;
    int m_iLastPage = 0;
    CTitleBar *m_pTitle = nullptr;
    QList<QPushButton *> m_listCatCmdButtons;
    QList<SCatCommand> m_listCatCommands;
    QPushButton *m_btnMinimize = nullptr;
    QPushButton *m_btnFloat = nullptr;
    QPushButton *m_btnClose = nullptr;
    int m_iCatMode = int(CAT_MODE_NONE);
    QIcon m_icoNavigateLeft;
    QIcon m_icoNavigateRight;
    QString m_stBaseColor;
    QObject *m_pOwner = nullptr;
    // The frequency a transmission shifted from, and its VFO (0: none).
    uint m_uiShiftedFrom = 0;
    int m_iShiftedVfo = 0;

    static int s_iTitleBarCount;
    static QMap<const CSpectrumTitleBar *, QList<QObject *>> s_mapSpectra;
};

#pragma once

#include "spectrum/spectrumtitlebar.h"

#include <QMap>
#include <QString>

class CBandsWidget;
class QDockWidget;
class QSettings;
class SpectrumWidget;

// The CAT bar: the spectrum title bar of a CAT dock (it names the configured
// CAT and hosts that CAT's driver, which connects to the host signals and
// slots of the base by signature text) and of every spectrum dock (it shows
// which CAT the spectrum is bound to). Driver loading is not part of it
// yet; a driver is attached by handing the bar to its CatConnect.
//
// Its settings live in the group it was built in ("dllCatName", "Stage",
// "titleColor" beside the base's state); the destructor writes them while
// the save-on-destroy flag is set.
//
// Threading: GUI thread only.
class CCatTitleBar : public CSpectrumTitleBar
{
    Q_OBJECT
public:
    CCatTitleBar(QSettings *pSettings, QDockWidget *pDock, SpectrumWidget *pSpectrum = nullptr);
    ~CCatTitleBar() override;

    void setHighlighted(bool bOn) override;
    void updateLayout() override;
    void connectSpectrum(QObject *pSpectrum) override;
    void bindCatPanel() override;
    void setSaveSettingsOnDestroy(bool bSave) override;

    // The bar's own values in its settings group.
    virtual void restoreBarSettings(QSettings *pSettings);
    virtual void saveBarSettings();

    // The name of the configured CAT: the dock's title, object name and
    // the bar's title.
    void setCatName(const QString &stName);
    QString catName() const { return m_stCatName; }
    SpectrumWidget *spectrum() const { return m_pSpectrum; }
    int stage() const { return m_iStage; }

    // The process-wide map from CAT bar to the spectra bound to it. A
    // spectrum is entered under one bar at most.
    static void bindSpectrum(CCatTitleBar *pBar, SpectrumWidget *pSpectrum);
    static void unbindSpectrum(SpectrumWidget *pSpectrum);
    static QList<SpectrumWidget *> spectraOf(const CCatTitleBar *pBar);

signals:
    void signalSWBindCatChanged(QString catName);
    void signalBaseColorChanged();

public slots:
    void slotSelectBaseColor(bool bChecked) override;
    void slotCatError(int ErrCode) override;
    void slotVFOchanged(int idx) override;
    void slotBindCatChanged(QObject *sender, QString catName);
    void slotCatBarBandChanged(QObject *sender, double dStartFq);
    void slotZeroBeat(bool bOn);
    void slotSpectrunSettings(bool bChecked);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void buildCatPage();

    SpectrumWidget *m_pSpectrum = nullptr;
    QWidget *m_pCatPage = nullptr;
    QLabel *m_pLblStateText = nullptr;
    int m_iStage = 0;
    bool m_bSaveSettings = true;
    CBandsWidget *m_pBands = nullptr;

    static QMap<const CCatTitleBar *, QList<SpectrumWidget *>> s_mapSpectra;
};

#pragma once

#include <QDockWidget>
#include <QString>

class CSpectrumTitleBar;

// The dock of a CAT bar: its title bar widget is the CAT bar, its widget the
// CAT panel. A dock the operator closed makes the program forget the bar:
// the bar stops saving itself, and when the dock is destroyed its settings
// group under "CAT_SettingsData" / "SpectrumTitleBar" is removed. Showing
// the dock again takes the close back. GUI thread only.
class CCatWidgetDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit CCatWidgetDock(QWidget *parent = nullptr);
    ~CCatWidgetDock() override;

    bool isForgotten() const { return m_bForget; }

public slots:
    // The bar's dock button: forbids docking when some area is allowed,
    // else allows all four areas.
    void slotAllowDocking();
    void setBaseColor(QString strBaseColor);
    QString baseColor() const { return m_stBaseColor; }
    bool event(QEvent *pEvent) override;
    void slotTopLevelChanged();

protected:
    void closeEvent(QCloseEvent *pEvent) override;

private:
    CSpectrumTitleBar *spectrumTitleBar() const;
    void forgetSettingsGroup();

    QString m_stBaseColor;
    bool m_bForget = false;
};

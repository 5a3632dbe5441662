#pragma once

#include <QDockWidget>
#include <QString>

// The dock of a spectrum window: named "SpectrumDock" and holding the window
// named "SpectrumWidget", so the status bar finds spectra by these names.
// Its frame takes the colour of the CAT bar the spectrum is bound to.
//
// Threading: GUI thread only.
class SpectrumWidgetDock : public QDockWidget
{
    Q_OBJECT
public:
    explicit SpectrumWidgetDock(QWidget *parent = nullptr);

    // Stores the colour name and styles the frame with it.
    void applyColor(const QString &stColor);
    QString colorName() const { return m_stColor; }
    void setTitleText(const QString &stText) { m_stTitleText = stText; }
    QString titleText() const { return m_stTitleText; }

public slots:
    // Toggles between no and all four dock areas (the title bar's dock
    // button).
    void slotAllowDocking();

protected slots:
    void slotTopLevelChanged(bool bFloating);

protected:
    bool event(QEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    QString m_stColor;
    QString m_stTitleText;
};

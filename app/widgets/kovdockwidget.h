#pragma once

#include <QDockWidget>
#include <QString>

class CKovDockTitleWidget;

// The dock of every general panel: a vertical title bar of its own
// (CKovDockTitleWidget) with the ID badge, and a docking toggle remembered per
// dock under "Dock_State" / object name in the ini settings: true holds the
// floating dock floating (the default for a dock without an entry), false
// lets it dock. GUI thread only.
class CKovDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    // bClosable puts a close button into the title bar.
    explicit CKovDockWidget(bool bClosable, QWidget *parent = nullptr);
    ~CKovDockWidget() override;

    // Shows the badge (font 14 px, solid border) or hides it.
    void setCustomTitleBar(bool bShow);
    // Stores the colour; with the badge shown, the badge takes the title text
    // in that colour.
    void setTitleColor(const QString &stColor);
    void setTitleText(const QString &stText);
    QString titleColor() const { return m_stTitleColor; }
    QString titleText() const { return m_stTitleText; }
    bool showsID() const { return m_bShowID; }

    CKovDockTitleWidget *titleWidget() const { return m_pTitleWidget; }

signals:
    void signalHideKovDockWidget();

public slots:
    void slotTopLevelChanged();
    void slotAllowedAreasChanged();
    void slotDockLocationChanged();
    void slotFeaturesChanged();
    void slotVisibilityChanged();
    // The dock button: allow all four areas, or none; written at once.
    void slotAllowDocking();

protected:
    bool event(QEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    QString m_stTitleColor;
    QString m_stTitleText;
    bool m_bShowID = false;
    CKovDockTitleWidget *m_pTitleWidget = nullptr;
};

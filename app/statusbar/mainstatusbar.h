#pragma once

#include "modehost/moderegistry.h"

#include <QMap>
#include <QStatusBar>
#include <QString>
#include <QVector>

#include <optional>

class MenuButton;
class QAction;
class QMainWindow;
class QMenu;
class QPushButton;
class QStackedLayout;
class QLabel;
class StatusPaneTime;

// The main window's status bar. From left to right: the mode button that
// opens a new receive window, the stacked area of the active receive
// window's controls ("rxControlWidget" / "RxStackControls"), the stacked
// area of its mode's status widget ("controlWidget" / "StackControls"), an
// expanding spacer and the tool buttons (new updates, show or hide windows,
// layouts, settings, QSO log, statistics).
//
// The bar knows no main window: every button and menu entry is a signal,
// which the main window connects to its command slots. The mode list comes
// from the registry given at construction, limited to the valid modes of
// the running contest when there is one; it is filled once.
//
// Threading: GUI thread.
class CMainStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    // contestValidModes: the ";"-separated valid modes of the running
    // contest, or none when no contest runs.
    CMainStatusBar(const QMap<QString, SModePluginInfo> &modes, std::optional<QString> contestValidModes,
                   QWidget *parent = nullptr);
    ~CMainStatusBar() override;

    MenuButton *modeButton() const { return m_pModeButton; }
    QPushButton *updatesButton() const { return m_pUpdatesButton; }
    QMenu *layoutMenu() const { return m_pLayoutMenu; }

    // The data of the first mode entry, which opens nothing.
    static QString modeEntryData();

signals:
    // A mode was chosen: open a receive window for it, deleted when closed,
    // bound to that spectrum window (null: none open).
    void signalCreateRxView(QString stModeName, QWidget *pSpectrum);
    void signalShowExtentions();
    void signalView();
    void signalShowConfigDialog();
    void signalSearchLog();
    void signalStatistics();
    // Load and save ask for a file; reset uses the saved panels.
    void signalLoadLayout();
    void signalSaveLayout();
    void signalResetLayout();

public slots:
    void slotCreateNewRXView(QAction *action);
    void slotStackedLayoutChanged(int index);
    void slotShowLayoutMenu();
    void fillModesMenu();

protected:
    bool event(QEvent *pEvent) override;

private:
    // Where each item stands and what its height depends on: what decides
    // whether a new lay-out changed the bar's picture.
    struct ItemPlace
    {
        const QWidget *pWidget;
        QRect geometry;
        bool bVisible;
        QSize sizeHint;
        QSize minimumSizeHint;
        QSize minimumSize;
        QSize maximumSize;
        bool operator==(const ItemPlace &o) const
        {
            return pWidget == o.pWidget && geometry == o.geometry && bVisible == o.bVisible && sizeHint == o.sizeHint
                   && minimumSizeHint == o.minimumSizeHint && minimumSize == o.minimumSize
                   && maximumSize == o.maximumSize;
        }
    };
    QVector<ItemPlace> itemPlaces() const;
    QWidget *findSpectrum() const;

    QVector<ItemPlace> m_lastPlaces;

    QStringList m_lModes;
    std::optional<QString> m_contestValidModes;
    MenuButton *m_pModeButton = nullptr;
    QMenu *m_pLayoutMenu = nullptr;
    QPushButton *m_pUpdatesButton = nullptr;
    QPushButton *m_pLayoutButton = nullptr;
    QStackedLayout *m_pRxStack = nullptr;
};

// What installMainStatusBar puts into a main window.
struct MainStatusBarParts
{
    CMainStatusBar *bar = nullptr;
    QLabel *textPane = nullptr;
    StatusPaneTime *clock = nullptr;
};

// Builds the status bar of the main window: the bar named "MainStatusBar"
// as the window's status bar, then a plain text pane and the clock pane as
// permanent widgets to the right of the bar's own, the height fixed at 36
// pixels. The window owns all three.
MainStatusBarParts installMainStatusBar(QMainWindow &window, const QMap<QString, SModePluginInfo> &modes,
                                        std::optional<QString> contestValidModes);

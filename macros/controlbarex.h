#pragma once

#include "macros/macro.h"

#include <QFont>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSignalMapper;
class QToolButton;
class SmartMacrosDialog;

namespace Ui {
class ControlBar;
}

// The main window's row of 48 macro buttons, one for each of the first 48
// slots of the active macro list, in four pages of twelve that follow the
// function keys (none, Ctrl, Shift, Ctrl+Shift). It shows all four pages
// (48 mode) or the page of the held modifier keys (12 mode), as four rows
// when it is wider than tall and as four columns when taller than wide,
// rebuilding itself when that changes. It mirrors the list the main window
// last announced and reports clicks as slot indexes; it never reads macro
// files. "bExtMode" in ini group "Panels"/"ControlBar" keeps the mode.
//
// Threading: GUI thread only.
class ControlBarEx : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtons = 48;
    static constexpr int kPageSize = 12;

    explicit ControlBarEx(QWidget *parent = nullptr);
    ~ControlBarEx() override;

    bool isExtMode() const { return m_bExtMode; }
    // Height minus width of the measured widget at the last rebuild.
    int orientation() const { return m_iOrientation; }
    const QList<SMacro> &macros() const { return m_listMacros; }
    // The grid that holds the buttons, labels and spacers.
    QGridLayout *buttonGrid() const;
    // The holder window of the smart-macro editor and the editor in it;
    // null until the first opening.
    QMainWindow *smartMacrosWindow() const { return m_pSmartMacrosWindow; }
    SmartMacrosDialog *smartMacrosDialog() const;
    // Push button n (1 to 48); null before the first rebuild.
    QPushButton *button(int iNumber) const;

    // The style sheet and the rich-text tooltip of a macro's button.
    static QString buttonStyleSheet(const QColor &color);
    static QString buttonToolTip(const QString &stLabel, int iSlot);

    // Shows the page of the modifier keys a key press or release holds, as
    // when the bar itself receives it; the window that owns the bar hands
    // its own key events here so the pages follow the keyboard wherever the
    // focus is.
    void followKeyEvent(const QKeyEvent *pEvent);

signals:
    // A macro button was clicked, or right-pressed; the slot index 0-47.
    void signalButtonClicked(int index);
    void signalRightMouseClicked(int index);

public slots:
    // From the signal mapper: the button of that object name.
    void buttonClicked(const QString &stObjectName);
    void updateButtons(const QList<SMacro> &macros);
    void updateButton(const SMacro &macro);
    // 12/48 mode switch.
    void slotSettingsControlBar();
    // Opens the smart-macro editor anew: on the running contest's set, else
    // on "smart-input.json".
    void slotEditSmartMacro();
    void slotScrollBarRangeChanged(int iMin, int iMax);

protected:
    bool event(QEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void checkOrientation();
    void rebuildLayout();
    void connectButtons();
    void disconnectButtons();
    void styleButton(QPushButton *pButton, const SMacro &macro, int iSlot);
    void showPage(int iPage);
    QList<QPushButton *> pushButtons() const;
    static int slotIndex(const QObject *pButton);
    static bool isContestRunning();

    std::unique_ptr<Ui::ControlBar> m_pUi;
    bool m_bExtMode = true;
    int m_iOrientation = 0;
    QList<SMacro> m_listMacros;
    QSignalMapper *m_pMapper = nullptr;
    QToolButton *btnSettings = nullptr;
    QToolButton *btnEditSmartMacros = nullptr;
    QHBoxLayout *m_pToolBox = nullptr;
    QLabel *lblCtrl = nullptr;
    QLabel *lblShift = nullptr;
    QLabel *lblCtrlShift = nullptr;
    QFont m_fontNormal;
    QFont m_fontHighlight;
    QPointer<QScrollArea> m_pScrollArea;
    QList<QPointer<QScrollBar>> m_listConnectedBars;
    QIcon m_icoUp;
    QIcon m_icoDown;
    QIcon m_icoScroll;
    QMainWindow *m_pSmartMacrosWindow = nullptr; // a child of the bar
    QPointer<SmartMacrosDialog> m_pSmartMacrosDialog;
};

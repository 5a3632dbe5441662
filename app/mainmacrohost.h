#pragma once

#include "logbook/qsodata.h"
#include "macros/macrohost.h"

class LogBar;
class MainWindow;

// What the macro engine asks of the main window, answered from its parts:
// the personal data and own call, the focused receive window, the logbook,
// the status-bar clock, the shared name dialog and the spectrum windows.
// While there is no log bar, its stand-in keeps one QSO record of its own
// and answers as a log bar without an active page. GUI thread only.
class CMainMacroHost final : public CMacroHost
{
public:
    explicit CMainMacroHost(MainWindow &window);
    ~CMainMacroHost() override;

    // The log bar the macros read and fill instead of the window's own;
    // null gives the window's back. Without any, the stand-in without a
    // page answers.
    void setLogBar(LogBar *pBar);

    CMacroLogBar *macroLogBar() override;
    CMacroRxWindow *focusedRxWindow() override;
    CMacroLogbook *macroLogbook() override { return &m_logbook; }
    QString myCall() const override;
    const PersonalData &personalData() const override;
    bool isContestRunning() const override;
    bool isSearchAndPounce() const override;
    void applyCutNumbers(QString &stText) const override;
    bool clockShowsLocalTime() override;
    bool askName(const QString &stTitle, const QString &stLabel, const QString &stInitial, bool bFileList,
                 const QString &stFilter, const QString &stFolder, QString *pAnswer) override;
    void saveSpectrumWavs() override;
    int editMacro(SMacro *pMacro, int iScope) override;
    void macroChanged(const SMacro &macro) override;
    void setSearchAndPounce(bool bOn) override;
    void switchAfc(bool bOn) override;
    void sendCatCommand(const QString &stCommand, bool bHex) override;
    void sendSpot(const CKovDxData &spot) override;
    void saveQsoWithEqsl() override;
    CContestMode *contestMode() override;
    void runPlugin(const QString &stText) override;

    // The log bar without a page.
    class CNoPageLogBar final : public CMacroLogBar
    {
    public:
        QsoData *currentQso() override { return &m_qso; }
        bool isContestActive() override { return false; }
        bool isContestRunning() override { return false; }
        bool isCallEmpty() override { return false; }
        bool isExchangeEmpty() override { return m_qso.stExchgRcvd.isEmpty(); }
        int currentCallState() override { return -1; }
        QString defaultRst(const QString &) override { return QStringLiteral("599"); }
        void setDateTime(const QDateTime &) override {}
        void markCallSent() override {}
        void beginCallTransmit(bool) override {}
        void slotLogCallChanged(const QString &) override {}
        void setFocusField(int) override {}
        int focusedField() override { return -1; }
        void clear() override {}
        void save() override {}

    private:
        QsoData m_qso;
    };

private:
    class CRxWindowAdapter;
    class CLogBarAdapter;

    MainWindow &m_window;
    CNoPageLogBar m_noPage;
    CLogBarAdapter *m_pLogBar;
    CLogDbMacroLogbook m_logbook;
    CRxWindowAdapter *m_pRx;
};

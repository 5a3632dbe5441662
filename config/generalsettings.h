#pragma once

#include <QCursor>
#include <QString>

// The program's general options, stored in the ini file (Settings) as the
// group "KovSettings data", one key per field, spelled like the field.
//
// Every instance writes the whole group when it is destroyed, so each copy
// made by value rewrites the group as it goes out of scope; copying and
// assigning never touch the file. Only default construction loads.
//
// Threading: GUI thread only (the cursor is a GUI object).
struct SGeneralSettings
{
    SGeneralSettings();
    SGeneralSettings(const SGeneralSettings &other) = default;
    SGeneralSettings &operator=(const SGeneralSettings &other) = default;
    ~SGeneralSettings();

    void load();
    void save() const;

    // The ini group and the cursor picture that means "the standard arrow".
    static QString groupName();
    static QString defaultCursorName();

    bool m_bEchoTX = true;
    bool m_bUseRTS = true;
    bool m_bNewQsoOnNewCall = false;
    bool m_bNewQsoOnNewFq = false;
    bool m_bShowHairLines = false;
    bool m_bShowFlags = false;
    bool m_bStringLocationFormat = false; // true: "XDDD MM.MMM", false: degrees
    bool m_bEnableHook = false;
    bool m_bUseAudioFq = true;
    bool m_setFqOnModeChange = false;
    QString m_stCurWaterfallName;
    QCursor m_cursorWaterfall; // not stored; rebuilt from the name
    quint32 m_iQsoDeltaTime = 10; // minutes
    quint32 m_iTextBlockAmount = 500;
    qint32 m_iRxViewFreezeFor_sec = 5;
    bool m_bRxViewLogEnabled = true;
    qint32 m_iRxViewLogKeepMode = 3;
    qint32 m_iRxViewLogMaxAge_days = 31;
    double m_dWaterfallMouseWhellStep = 10; // Hz
    double m_dWaterfallMouseCtrlWhellStep = 100; // Hz
    bool m_bShiftTxEnabled = false;
    double m_dShiftTxOptimalAudioFq = 1000; // Hz
    QString m_strHostUDPServer;
    qint32 m_iPortUDPServer = 2333;
    bool m_bEnableUDPService = false;

private:
    void rebuildCursor();
};

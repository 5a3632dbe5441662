#pragma once

// What lower windows ask of the main window, answered by a test: a fixed own
// call and locator, QSO states from a table by call, the general settings the
// test gives (or a record of the fake's own), and a record of every spot,
// state query and QSO command.

#include "app/hub/mainservices.h"
#include "config/generalsettings.h"

#include <functional>
#include <memory>

#include <QHash>
#include <QStringList>

class FakeMainServices : public CMainServices
{
public:
    FakeMainServices() { setInstance(this); }
    ~FakeMainServices() override
    {
        if (instance() == this)
            setInstance(nullptr);
    }

    QString myCall() const override { return m_stMyCall; }
    QString currentModeName() const override { return m_stMode; }
    QString myLocator() const override { return QStringLiteral("JO62QM"); }
    bool shiftTxEnabled() const override { return true; }
    double shiftTxOptimalAudioFq() const override { return 1500.0; }
    bool isContestRunning() const override { return m_bContest; }
    bool isSearchAndPounce() const override { return m_bSP; }
    QString currentQsoBand() const override { return m_stBand; }
    const QsoData *logBarQso() const override { return m_pLogBarQso; }
    QMap<uint, int> getQsoStates(const QList<QsoData> &list) override
    {
        QMap<uint, int> states;
        for (const QsoData &qso : list) {
            m_lQueries << qso;
            if (m_states.contains(qso.stCall))
                states.insert(qso.uiRecId, m_states.value(qso.stCall));
        }
        return states;
    }
    void addQsoSpot(const QsoData &qso, int iState, int iSource) override
    {
        m_lSpots << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(qso.stCall)
                        .arg(iState)
                        .arg(iSource)
                        .arg(qso.uiFqRx)
                        .arg(qso.stBand)
                        .arg(qso.stMode);
    }
    void clearQSO() override { m_lCommands << QStringLiteral("clear"); }
    void saveQSO(bool bWithEQsl) override { m_lCommands << QStringLiteral("save %1").arg(bWithEQsl); }
    void statusMessage(const QString &st) override { m_lCommands << QStringLiteral("status ") + st; }
    void runSingleMacro(const QString &st) override { m_lCommands << QStringLiteral("macro ") + st; }
    void switchToSpotMode(const QString &st) override { m_lCommands << QStringLiteral("spotMode ") + st; }
    void setModeMacros(const QString &st) override { m_lModeMacros << st; }
    bool isExchValid(const QString &st) override { return !st.isEmpty(); }
    CContestMode *contestMode() const override { return m_pContestMode; }
    CMacrosManager *macrosManager() const override { return m_pMacrosManager; }
    void runContestKeyMacro(int iKey, int iModifiers) override
    {
        m_lCommands << QStringLiteral("key %1 %2").arg(iKey).arg(iModifiers, 0, 16);
    }
    bool logBarSaveFailed() const override { return m_bSaveFailed; }
    void keyDelActivated() override { m_lCommands << QStringLiteral("delete"); }
    void setSearchAndPounce(bool bOn) override
    {
        m_bSP = bOn;
        m_lCommands << QStringLiteral("sp %1").arg(bOn);
    }
    void showContestCallQsos(QObject *, const QList<QsoData> &qsos) override
    {
        m_lCommands << QStringLiteral("earlier %1").arg(qsos.size());
    }
    QObject *currentTxView() const override { return m_pTxView; }
    double myLongitude() const override { return m_dLongitude; }
    double myLatitude() const override { return m_dLatitude; }
    void focusLogBar() override { m_lCommands << QStringLiteral("focusLogBar"); }
    void runMacroByName(const QString &st) override { m_lCommands << QStringLiteral("macroByName ") + st; }
    void slotQmlGetModeData(CQmlModeData *modeData) override
    {
        if (m_fnModeData)
            m_fnModeData(modeData);
    }
    bool editQso(const QsoData &qso) override { return m_fnEditQso ? m_fnEditQso(qso) : false; }
    const SGeneralSettings &generalSettings() const override
    {
        if (m_pSettings)
            return *m_pSettings;
        if (!m_pOwnSettings)
            m_pOwnSettings = std::make_unique<SGeneralSettings>();
        return *m_pOwnSettings;
    }

    QString m_stMyCall = QStringLiteral("DL9XYZ");
    QString m_stMode;
    const SGeneralSettings *m_pSettings = nullptr; // the test's, when given
    QString m_stBand = QStringLiteral("20m");
    bool m_bContest = false;
    bool m_bSP = false;
    double m_dLongitude = 13.4; // the own station (degrees)
    double m_dLatitude = 52.5;
    QHash<QString, int> m_states; // by call; calls not listed get no entry
    QList<QsoData> m_lQueries;
    QStringList m_lSpots; // "call|state|source|fqRx|band|mode"
    QStringList m_lModeMacros; // the modes whose macro sets were asked for
    QStringList m_lCommands; // also "key <code> <hex modifiers>" of the contest keys
    CContestMode *m_pContestMode = nullptr;
    CMacrosManager *m_pMacrosManager = nullptr; // the test's active macro list
    bool m_bSaveFailed = false;
    QObject *m_pTxView = nullptr; // the test's transmit view
    const QsoData *m_pLogBarQso = nullptr; // the log bar's QSO, when the test has one
    std::function<void(CQmlModeData *)> m_fnModeData; // fills a module's mode data
    std::function<bool(const QsoData &)> m_fnEditQso; // the QSO dialog: true when accepted

private:
    mutable std::unique_ptr<SGeneralSettings> m_pOwnSettings;
};

#pragma once

#include "catdrivers/framework/catinterface.h"
#include "cluster/kovdxdata.h"
#include "logbook/qsodata.h"

#include <QChar>
#include <QDateTime>
#include <QList>
#include <QStackedWidget>
#include <QString>
#include <QStringList>

#include <atomic>

class CLogbarBaseWidget;
class CLogbarContest;
class CLogbarDx;
class QAction;
struct SGeneralSettings;

// The widget of the log dock: a stack of the DX page (index 0) and the
// contest page (index 1), one shown at a time. The rest of the program
// talks to the log bar only through this class: each call goes to the
// active page, frequency, mode and search-and-pounce changes go to both
// pages, and contest mode switches the pages.
//
// The active page is found at every call: the current widget when it is a
// page, else the contest page when it is in contest mode, else the DX page;
// without any page the operations give their "no page" answers.
//
// Threading: GUI thread only, except the transmit side's requests
// (nextCallTxChar, pendingCallText, callText, commitContestCall), which the
// audio output thread may make: they reach the contest page through an
// atomic copy of it (set while contest mode is on) and touch no widget.
class LogBar : public QStackedWidget
{
    Q_OBJECT
public:
    explicit LogBar(QWidget *parent = nullptr);
    ~LogBar() override;

    // The live record of the active page (the DX page refills it from its
    // fields); the bar's own default record without a page.
    QsoData *currentQso();
    void setQso(const QsoData &qso);
    // "599" without a page.
    QString defaultRst(const QString &stMode);
    void setFocusField(int iId);
    // The focused field's id; -1 without a page.
    int curentfocusField();
    // False without a page.
    bool isCallEmpty();
    bool isContestActive();
    void saveSettings();
    void setDateTime(const QDateTime &dt);
    // The call now counts as sent; the returned text is the page's copy.
    QString &callText();
    // The call when it differs from the one last sent; empty without a page.
    QString pendingCallText();
    // The contest page first, then the DX page; the record is not owned.
    void setGeneralSettings(SGeneralSettings *pSettings);
    // Marks the DX page's next save as eQSL sent, whichever page is shown.
    void setEQslSent(bool bOn);
    void setContestMode(bool bOn);
    // The contest page is the one shown.
    bool isContestMode() const;

    // Contest operations: they reach the contest page only while the
    // active page is in contest mode, else give the answer in brackets.
    void addWorkedContestQso(const QsoData &qso); // (nothing)
    bool isContestRunning(); // (false)
    int currentCallState(); // (-1)
    // Called from the audio output thread. (QChar 0)
    QChar nextCallTxChar();
    void commitContestCall(); // (nothing)
    void beginCallTransmit(bool bOn); // (nothing)
    bool isManualNr(); // (false)
    // (the active page's record has no received exchange)
    bool isExchangeEmpty();

    CLogbarDx *dxPage() const { return m_pLogbarDx; }
    CLogbarContest *contestPage() const { return m_pLogbarContest; }

signals:
    void signalLogBarCallChanged(QObject *sender, QString _call);
    void signalContestCallChanged(QObject *sender, QList<QsoData> qsoList);
    void signalSaveQSOLogBar(QObject *sender, QList<QsoData> pqso);
    void signalCheckCall(QObject *sender, QsoData pqso);
    void signalLogBarLocatorChanged(QObject *sender, QString _call, QString _locator);
    void signalSetContestMode(bool _bActivate);

public slots:
    void onShowHideColumn(QAction *act);
    void toUpper(QString str);
    void clear();
    void slotSentSpot();
    void onNameChaned(QString str);
    void onQTHChaned(QString str);
    void onLocatorChaned(QString str);
    void onQslManagerChaned(QString str);
    void onNotesChaned(QString str);
    void slotLogCallChanged(QString str);
    void slotLogRstChanged(QString str);
    void slotLogExchChanged(QString str);
    void slotLogBarDxSelected(CKovDxData data);
    void slotChangeCallBookSettings(bool _bUseCallBook);
    void slotContestActive();
    void slotSetFqToLogBar(uint fq);
    void slotSetAudioFqToLogBar(uint fq);
    void slotSetModeToLogBar(QString _mode, QString _stSubModeName);
    void slotCatSubModeChanged(QObject *sender, CatSubModes _subMode);
    void slotSetSP(QObject *sender, bool sp);
    void slotSaveQSO();
    void slotRxRstChanged(QString str);
    void slotTxRstChanged(QString str);
    void slotLogLocatorChanged(QString str);
    void slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv);
    void slotCatBarbandChanged(QObject *sender, int fq);
    void slotCheckCallResult(QObject *sender, QsoData qsoData, int result);
    void slotFillLogbar(QStringList fields);
    void slotTabPressed();

private slots:
    void activateContest();
    void cancelContest();

private:
    void showPage(QWidget *pPage);
    CLogbarBaseWidget *activePage() const;
    // The contest page while the active page is in contest mode, else null.
    CLogbarContest *activeContestPage() const;
    // The contest page first, then the DX page.
    template <typename F> void toBoth(F f);

    CLogbarContest *m_pLogbarContest = nullptr;
    CLogbarDx *m_pLogbarDx = nullptr;
    // The contest page while contest mode is on, for the audio thread.
    std::atomic<CLogbarContest *> m_pTxContestPage {nullptr};
    QsoData m_qsoDefault;
    QString m_stNoCallText;
};

#pragma once

#include "catdrivers/framework/catinterface.h"
#include "cluster/kovdxdata.h"
#include "logbook/qsodata.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
struct SGeneralSettings;

// The common base of the log bar's pages (the DX page and the contest
// page): the operations the stacked bar forwards to whichever page is
// active, the signals by which a page reports what the operator entered,
// the QSO record it edits, and its wiring to the hub. No form of its own.
//
// Field ids name a page's input fields for setFocusField; 0 is the call
// field on every page.
//
// Threading: GUI thread only.
class CLogbarBaseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CLogbarBaseWidget(QWidget *parent = nullptr);
    ~CLogbarBaseWidget() override;

    // Exact, case-sensitive: "SSB", "AM" and "FM".
    virtual bool isVoiceMode(const QString &stMode);
    // "59" for a voice mode, else "599".
    virtual QString defaultRst(const QString &stMode);
    virtual void saveSettings();
    virtual void loadSettings();
    virtual bool isCallEmpty();
    virtual QsoData *currentQso();
    virtual void setQsoData(const QsoData &qso);
    virtual void setFocusField(int iId);
    virtual int curentfocusField();
    virtual void setDateTime(const QDateTime &dt);
    virtual void setContestActive(bool bActive);
    // Stores the record (not owned) and clears the page.
    virtual void setGeneralSettings(SGeneralSettings *pSettings);
    // The call of the record, copied into m_stCallText.
    virtual QString &callText();
    virtual bool isContestActive();
    virtual bool isCatLsb();
    virtual QString pendingCallText();

    // Puts the call into the spot store as a spot of the operator's own
    // making, at fq (Hz); nothing for an empty or malformed call.
    void addCallSpot(const QString &stCall, uint uiFq);
    // " color: <name>; " for the colour of a QSO state.
    QString qsoStateStyle(int iState);

    // The general-settings flags; false without a record.
    bool useDefaultRst() const;
    bool newQsoOnNewCall() const;
    bool newQsoOnNewFq() const;

public slots:
    virtual void onShowHideColumn(QAction *act);
    virtual void toUpper(QString str);
    virtual void clear();
    virtual void slotSentSpot();
    virtual void onNameChaned(QString str);
    virtual void onQTHChaned(QString str);
    virtual void onLocatorChaned(QString str);
    virtual void onQslManagerChaned(QString str);
    virtual void onNotesChaned(QString str);
    virtual void slotLogCallChanged(QString str);
    virtual void slotLogRstChanged(QString str);
    virtual void slotLogExchChanged(QString str);
    virtual void slotLogBarDxSelected(CKovDxData data);
    virtual void slotChangeCallBookSettings(bool _bUseCallBook);
    virtual void slotContestActive();
    // Both record frequencies, and the band when the band plan has one.
    virtual void slotSetFqToLogBar(uint fq);
    virtual void slotSetAudioFqToLogBar(uint fq);
    // The record's mode: the sub-mode name, or the mode without one.
    virtual void slotSetModeToLogBar(QString _mode, QString _stSubModeName);
    virtual void slotSaveQSO();
    virtual void slotFontSettings();
    virtual void slotRxRstChanged(QString str);
    virtual void slotTxRstChanged(QString str);
    virtual void slotLogLocatorChanged(QString str);
    virtual void slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv);
    virtual void slotCatBarbandChanged(QObject *sender, int fq);
    virtual void slotSetSP(QObject *sender, bool sp);
    virtual void slotCheckCallResult(QObject *sender, QsoData qsoData, int result);
    virtual void slotFillLogbar(QStringList fields);
    virtual bool checkCall(QsoData qso);
    virtual void slotTabPressed();
    // 1 (LSB) sets the LSB flag, 0 and -1 clear it, other values leave it.
    virtual void slotCatSubModeChanged(QObject *sender, CatSubModes _subMode);

signals:
    void signalLogBarCallChanged(QObject *sender, QString _call);
    void signalContestCallChanged(QObject *sender, QList<QsoData> qsos);
    void signalSaveQSOLogBar(QObject *sender, QList<QsoData> pqso);
    void signalCheckCall(QObject *sender, QsoData pqso);
    void signalActiveContestMode(QObject *sender, bool _bModeContest);
    void signalLogBarLocatorChanged(QObject *sender, QString _call, QString _locator);
    void signalSetContestMode(QObject *sender, bool _bActivate);

protected:
    bool m_bContestActive = false;
    SGeneralSettings *m_pGeneralSettings = nullptr;
    QsoData m_qso;
    QString m_stCallText;
    bool m_bSP = false;
    bool m_bCatLsb = false;
    // Styling of the contest page, which loads them from its settings.
    QString m_stInputFontStyle = QStringLiteral(" 100 37px \"MS Shell Dlg 2\" ");
    QString m_stFontStyle = QStringLiteral(" 100 10pt \"MS Shell Dlg 2\" ");
    QString m_stFontColor;
    QString m_stColorBackground = QStringLiteral("#fffee2");
    QString m_stInputColorBackground;
};

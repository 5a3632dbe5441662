#pragma once

#include "contest/contestsettings.h"
#include "contest/modulewatchdog.h"
#include "contest/qmlexchange.h"
#include "logbook/qsodata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QDockWidget;
class QJsonDocument;
class QQmlEngine;
class QQmlError;

// The contest engine: one object runs one contest. It owns a QML engine
// and, once loaded, a view in which the built-in host document
// "qrc:///res/qml/main.qml" loads the contest's module (a QML file of the
// contests folder) and forwards the module generation's requests. Kind 1 is
// the main contest (its dock "Contest - " and the name; the main window
// owns the engine), kind 3 an extra view a module opened (a dock of its
// own, sized from the definition); kind 0 is a module that failed the
// contest list's check and never starts.
//
// The owner sets module file, definition, names, module info and kind, then
// calls startContest. Every engine connects itself to the signal hub at
// construction; its stop request reaches the hub queued, so a module that
// stops the contest from its own handler returns before its engine goes.
// The module's context: "mainwindow" (this object: its public slots and
// signals), "parentWindow" (the view) and, for custom contests,
// "userDefinedData" (the definition's rules).
//
// A module that hangs or eats memory in a call is stopped by the engine's
// watchdog (CModuleWatchdog): the call returns, the operator is told, and
// the module is unloaded (the main contest ends as by its Stop: the QSOs
// stay in the log).
//
// Threading: GUI thread only; every module call is synchronous.
// A QSO state (DxQSOStates, -1 for none) and the kind of a call check (0
// complete calls, 1 the partial-call list).
using QSO_STATE = int;
using SubTypeCheckCall = int;

class CContestMode : public QObject
{
    Q_OBJECT
public:
    explicit CContestMode(QObject *parent = nullptr);
    ~CContestMode() override;

    // Loads the module through the built-in host document.
    bool startContest();
    // Loads the module through that host document by kind. A missing module
    // answers true (nothing appears in the dock); a module that does not
    // compile is reported once with Qt's text, nothing of it runs, no dock
    // is made and the answer is false.
    bool loadContest(const QString &stHostUrl);

    // The module version as text (the definition's, kept in the cache) and
    // as a number (a text that is no number counts as 1).
    QString versionText();
    double versionNumber();

    // The definition's period (UTC) and its valid bands and modes (names
    // each followed by ";").
    QDateTime startDate() const { return m_definition.startDate(); }
    QDateTime endDate() const { return m_definition.endDate(); }
    QString validBands() const { return m_definition.validBands(); }
    QString validModes() const { return m_definition.validModes(); }
    // Setters of the definition from a module's loose declarations. A start
    // text holding "current" is today 00:00, an end text that is an integer N
    // is today 00:00 plus N hours; otherwise "yyyy-MM-dd hh:mm:ss". Clock
    // values are taken as UTC. True when the stored date-time is valid.
    bool setStartDate(const QString &stStart);
    bool setEndDate(const QString &stEnd);
    // Each value's text followed by ";".
    void setValidBands(const QVariantList &list);
    void setValidModes(const QVariantList &list);
    // Caption i becomes extra field i; the old fields go.
    void setExtFields(const QVariantList &list);
    QStringList extFieldCaptions() const { return m_lCaptions; }

    // The main contest's result refresh: a version-1.00 module is reloaded.
    void refreshResults();
    // Drops view, dock and frame of the running contest; the main contest
    // also empties the contest QSO rows.
    void unloadContest();

    // Commands a contest log bar sends as the operator changes band,
    // frequency (Hz) or mode; modules before "2.00" get none.
    void setBand(const QString &stBand);
    void setFq(int iFq);
    void setMode(const QString &stMode, const QString &stSubMode);

    // Writes one contest row per QSO (country data and prefix of its call,
    // its log record id) in one transaction and counts each in the
    // worked-calls index. A failed row rolls the whole list back and counts
    // nothing. True when the rows were written.
    bool insertContestQsos(const QList<QsoData> &qsos);
    // Empties the contest QSO rows.
    static void clearContestTable();

    // What the owner sets before startContest.
    void setModuleFile(const QString &st) { m_stModuleFile = st; }
    QString moduleFile() const { return m_stModuleFile; }
    void setDefinition(const SContestSettings &settings) { m_definition = settings; }
    const SContestSettings &definition() const { return m_definition; }
    void setContestName(const QString &st) { m_stContestName = st; }
    void setStoredName(const QString &st) { m_stStoredName = st; }
    QString storedName() const { return m_stStoredName; }
    void setModuleInfo(const QString &st) { m_stModuleInfo = st; }
    QString moduleInfo() const { return m_stModuleInfo; }
    void setKind(int iKind) { m_iKind = iKind; }
    int kind() const { return m_iKind; }
    // A contest record as a main contest (kind 1): module file, definition,
    // info, name, period, bands, modes and extra fields from the record.
    void takeRecord(const SContestSettings &record);
    // What describes another engine's contest (its module, definition,
    // names, kind, period, bands, modes and extra fields).
    void copyDescription(const CContestMode &other);

    QQuickView *view() const { return m_pView; }
    // The QML engine of the module, made on first use: an object that only
    // describes a module (the module selection lists hundreds) never has one.
    QQmlEngine *qmlEngine() const;
    // The watchdog of that engine's calls (null before the engine).
    CModuleWatchdog *watchdog() const { return m_pWatchdog; }
    // The frame that shows the view, and (kind 3) the dock around it.
    QObject *resultFrame() const { return m_pResultFrame; }
    QObject *dock() const { return m_pDock; }
    // The engines of the extra views this contest's module opened (not owned).
    QList<CContestMode *> &extraViews() { return m_lExtraViews; }

public slots:
    // Called by the host document when the module item is ready.
    void qmlLoaded();
    // Called by the host document when its loader goes; nothing to do.
    void closeQML();

    // Record id to QSO state of each QSO, asked of the module in the form
    // of its version (iType 1: a partial-call check); -1 where no state is
    // known. extra receives the last JSON answer of a version-2 module.
    virtual QMap<quint32, QSO_STATE> checkQsoState(const QList<QsoData> &qsos, QJsonObject &extra,
                                                   SubTypeCheckCall iType);
    QMap<quint32, QSO_STATE> checkQsoState(const QList<QsoData> &qsos, QJsonObject &extra);
    // Every state the module gives for the QSO's call; empty without one.
    virtual QList<qint32> checkWholeQsoState(const QsoData &qso);
    // The contest's state of a worked-calls key on band and mode.
    int checkCallState(const QString &stKey, const QString &stMode, const QString &stBand);
    // A module's answer to signalCheckCall, handed on to the log bars.
    void checkCallResult(CQmlCheckCallData *dataCall, int result, const QString &_newExchRecv);
    // Non-zero when the contest module accepts the exchange.
    virtual int isExchValid(const QString &stExchange);
    // The exchange the module expects from the QSO's station; empty
    // without a module.
    virtual QString getQsoExch(const QsoData &qso);
    // The prefix of a call from the country data ("K1ABC" gives "K1",
    // "DL/K1ABC" "DL0"); " " for a call it cannot resolve.
    QString checkCall(const QString &stCall);

    // Hands a JSON command to the module's cmd and answers its reply as
    // indented JSON text, or an error object {"Message", "Status": "Error"};
    // empty without a module.
    virtual QString runCmd(const QString &stJson);
    // Hands an exchange record to the module's cmdVariant; exchData takes the
    // answer. The second argument only picks the result type; a failure
    // answers false, "", -1 or an empty map.
    bool runCmdVariant(CQMLExchange &exchData, bool data);
    QMap<quint32, QSO_STATE> runCmdVariant(CQMLExchange &exchData, QList<int> data);
    QString runCmdVariant(CQMLExchange &exchData, QString data);
    int runCmdVariant(CQMLExchange &exchData, int data);
    // Asks the log bars to show both exchange texts.
    void slotSetNewExch(const QString &_newExch, const QString &_newExchRec);
    // The dock of an extra module view.
    void setParentDockWidget(QDockWidget *pContestWidget);
    void slotResultCheckCall(int) {}
    void slotResultValidExch(bool) {}

    // The module's file URL: the module file inside the contests folder.
    QString getNameQML();

    // Hub notifications: saved, deleted and changed QSOs, call checks, CAT
    // band and mode changes.
    void slotContestSaveQSO(QObject *sender, QList<QsoData> qsoData);
    void slotContestDeleteQSO(QObject *sender, QsoData &qsoData, int recId);
    void slotContestChangeQSO(QObject *sender, uint recID);
    void slotContestCheckCall(QObject *sender, QsoData qsoData);
    void slotContestCatBarbandChanged(QObject *sender, uint _fq);
    void slotContestCatBarModeChanged(QString mode, QString subModeName);

public:
    // The running contest's name; empty without a module.
    virtual QString contestName() const;

signals:
    void signalStopContest(QObject *sender, bool bStop);
    void signalTestQML();
    void signalShowResults();
    void signalSetStartDate(QString dateStart);
    void signalSetEndDate(QString dateEnd);
    void signalCheckCall(CQmlCheckCallData *dataCall);
    void signalCheckCallResult(QObject *sender, QsoData qsoData, int result, QString _exchRecv);
    void signalRstExchange(QObject *sender, QString _exchange, QString _exchRecv);

private:
    void connectHub();
    // Contest start: empties the contest rows, gives the worked-calls index
    // the contest's keys and replays the period's QSOs into version-1
    // modules (later versions replay in qmlLoaded).
    void resetContest();
    // The log's QSOs of the contest period, oldest first.
    QList<QsoData> periodQsos();
    // The reply of the module's cmd: false when no object declares it or the
    // call fails; bJson tells whether the reply parsed as JSON.
    bool callModuleCmd(const QString &stCmd, QJsonDocument &doc, bool &bJson);
    // The JSON answer of a check as an object (Latin-1 as it travels);
    // false, with one debug line, when the module gave none.
    bool moduleObject(const QString &stCmd, QJsonObject &obj);
    // The exchange reply of the module's cmdVariant; false when none came.
    bool callModuleVariant(CQMLExchange &exchData);
    QString ownCall() const;
    // A module function's answer with script values unwrapped.
    static QVariant plainValue(const QVariant &v);
    // {"TYPE": name} and a command's indented text.
    static QJsonObject jsonCommand(const char *pszType);
    static QString commandText(const QJsonObject &obj);
    // SET_BAND, SET_FQ or SET_MODE in the form the module's version takes.
    void sendSetCommand(CQMLExchange::QMLExchangeType eType, const char *pszType, const char *pszKey,
                        const QVariant &exchValue, const QJsonValue &jsonValue);
    // A QSO's mode or, when missing, the implicit one; ADIF name.
    static QString implicitMode(const QsoData &qso);
    // Compiles the module once so that a broken one is told before a view
    // exists; true when it compiles or is missing.
    bool moduleCompiles();
    void reportQmlWarnings(const QList<QQmlError> &errors);
    // The watchdog stopped a call: the module goes, the operator is told.
    void moduleStopped(const QString &stReason);

    mutable QQmlEngine *m_pQmlEngine = nullptr;
    mutable QPointer<CModuleWatchdog> m_pWatchdog;
    bool m_bModuleStopped = false;
    QPointer<QQuickView> m_pView;
    // A main contest's view that unloading dropped, until it is deleted: its
    // items need this QML engine until then.
    QPointer<QQuickView> m_pViewGoing;
    QList<CContestMode *> m_lExtraViews;
    int m_iKind = 0;
    QString m_stModuleFile;
    QString m_stContestName;
    QString m_stStoredName;
    QString m_stModuleInfo;
    QString m_stBands;
    QString m_stModes;
    QStringList m_lCaptions;
    QPointer<QObject> m_pResultFrame;
    QPointer<QObject> m_pDock;
    SContestSettings m_definition;
    QString m_stVersionCache;
    bool m_bStartReplay = false; // the contest start's replay is running
};

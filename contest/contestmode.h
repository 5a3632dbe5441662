#pragma once

#include "contest/contestsettings.h"
#include "contest/qmlexchange.h"
#include "logbook/qsodata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QString>
#include <QStringList>

class QDockWidget;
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
// Threading: GUI thread only; every module call is synchronous.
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

    // The definition's end of the contest period.
    QDateTime endDate() const { return m_definition.endDate(); }

    // The main contest's result refresh: a version-1.00 module is reloaded.
    void refreshResults();
    // Drops view, dock and frame of the running contest.
    void unloadContest();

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

    QQuickView *view() const { return m_pView; }
    QQmlEngine *qmlEngine() const { return m_pQmlEngine; }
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

    // Record id to QSO state of each QSO (type 0: the plain state check;
    // state 0 is a QSO before). Empty without a module.
    virtual QMap<uint, int> checkQsoState(const QList<QsoData> &qsos, const QJsonObject &extra, int iType);
    // Non-zero when the contest module accepts the exchange.
    virtual int isExchValid(const QString &stExchange);
    // The exchange the module expects from the QSO's station; empty
    // without a module.
    virtual QString getQsoExch(const QsoData &qso);
    // Hands a command (JSON text) to the contest module's command entry and
    // checks its reply for an error, a status and a message. Without a
    // module nothing runs.
    virtual void runCmd(const QString &stJson);

    // The module's file URL: the module file inside the contests folder.
    QString getNameQML();

    // Hub notifications; the module is not told of them yet.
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
    // Empties the contest QSO rows and replays the period's QSOs; nothing
    // is stored beside the log yet.
    void resetContest();
    // Compiles the module once so that a broken one is told before a view
    // exists; true when it compiles or is missing.
    bool moduleCompiles();
    void reportQmlWarnings(const QList<QQmlError> &errors);

    QQmlEngine *m_pQmlEngine = nullptr;
    QPointer<QQuickView> m_pView;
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
};

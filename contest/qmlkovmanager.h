#pragma once

#include "contest/contestsettings.h"

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class CContestMode;
class CMainServices;
class CQmlDxccInfo;
class CQmlModeData;

// A contest definition as QML properties (QML type "QmlContest"): a module
// fills one in and hands it to KovManager.loadExtraQml to open an extra
// view. Dates read and write as "yyyy-MM-dd  HH:mm:ss" (two blanks, UTC
// clock values); a text that does not parse stores an invalid date.
class SQmlContest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ContestName READ contestName WRITE setContestName)
    Q_PROPERTY(QString ContestYourCall READ contestYourCall WRITE setContestYourCall)
    Q_PROPERTY(QString ContestMyLocator READ contestMyLocator WRITE setContestMyLocator)
    Q_PROPERTY(QString ContestMyName READ contestMyName WRITE setContestMyName)
    Q_PROPERTY(QString ContestStartDate READ contestStartDate WRITE setContestStartDate)
    Q_PROPERTY(QString ContestEndDate READ contestEndDate WRITE setContestEndDate)
    Q_PROPERTY(QString ContestMacro READ contestMacro WRITE setContestMacro)
    Q_PROPERTY(QString ContestFileName READ contestFileName WRITE setContestFileName)
    Q_PROPERTY(QString TransiverPower READ transiverPower WRITE setTransiverPower)
    Q_PROPERTY(QString ValidModes READ validModes WRITE setValidModes)
    Q_PROPERTY(QString ValidBands READ validBands WRITE setValidBands)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
public:
    explicit SQmlContest(QObject *parent = nullptr) : QObject(parent) {}

    static QString dateText(const QDateTime &dt);
    static QDateTime dateFromText(const QString &st);

    QString contestName() const { return m_definition.Name(); }
    void setContestName(const QString &st) { m_definition.setName(st); }
    QString contestYourCall() const { return m_definition.YourCall(); }
    void setContestYourCall(const QString &st) { m_definition.setYourCall(st); }
    QString contestMyLocator() const { return m_definition.MyLocator(); }
    void setContestMyLocator(const QString &st) { m_definition.setMyLocator(st); }
    QString contestMyName() const { return m_definition.MyName(); }
    void setContestMyName(const QString &st) { m_definition.setMyName(st); }
    QString contestStartDate() const { return dateText(m_definition.startDate()); }
    void setContestStartDate(const QString &st) { m_definition.setStartDate(dateFromText(st)); }
    QString contestEndDate() const { return dateText(m_definition.endDate()); }
    void setContestEndDate(const QString &st) { m_definition.setEndDate(dateFromText(st)); }
    QString contestMacro() const { return m_definition.Macros(); }
    void setContestMacro(const QString &st) { m_definition.setMacros(st); }
    QString contestFileName() const { return m_definition.FileName(); }
    void setContestFileName(const QString &st) { m_definition.setFileName(st); }
    QString transiverPower() const { return m_definition.TransiverPower(); }
    void setTransiverPower(const QString &st) { m_definition.setTransiverPower(st); }
    QString validModes() const { return m_definition.validModes(); }
    void setValidModes(const QString &st) { m_definition.setValidModes(st); }
    QString validBands() const { return m_definition.validBands(); }
    void setValidBands(const QString &st) { m_definition.setValidBands(st); }
    int width() const { return m_definition.viewWidth(); }
    void setWidth(int i) { m_definition.setViewSize(i, m_definition.viewHeight()); }
    int height() const { return m_definition.viewHeight(); }
    void setHeight(int i) { m_definition.setViewSize(m_definition.viewWidth(), i); }

    const SContestSettings &definition() const { return m_definition; }

private:
    SContestSettings m_definition;
};

// A contest module's door to the program (QML type "KovManager"): the
// running contest's own-station data and period, country, prefix and
// locator calculations, files beside the modules, macros, the current mode
// data, the log's QSOs and the JSON request channel cmd.
//
// It takes the main window's services and the contest engine they hold at
// construction (either may be none) and keeps nothing else: every value
// comes fresh from those two. File calls stay inside the contests folder: a
// name resolves there, and its canonical path (symlinks followed) must lie
// in that tree; anything else reads "" and writes false. Files are UTF-8.
// Destroying a manager closes every extra view of the running contest.
//
// Threading: GUI thread only; "EDIT_QSO" blocks until its dialog closes.
class CQmlKovManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString myCall READ myCall CONSTANT)
    Q_PROPERTY(QString startDateTime READ startDateTime CONSTANT)
    Q_PROPERTY(QString endDateTime READ endDateTime CONSTANT)
    Q_PROPERTY(QDateTime startQDateTime READ startQDateTime CONSTANT)
    Q_PROPERTY(QDateTime endQDateTime READ endQDateTime CONSTANT)
    Q_PROPERTY(QString myLocator READ myLocator CONSTANT)
    Q_PROPERTY(QString myTransiverPower READ myTransiverPower CONSTANT)
    Q_PROPERTY(QString myName READ myName CONSTANT)
public:
    explicit CQmlKovManager(QObject *parent = nullptr);
    ~CQmlKovManager() override;

    QString myCall() const;
    QString startDateTime() const;
    QString endDateTime() const;
    QDateTime startQDateTime() const;
    QDateTime endQDateTime() const;
    QString myLocator() const;
    QString myTransiverPower() const;
    QString myName() const;

    Q_INVOKABLE int getDxccInfo(CQmlDxccInfo *dxccInfo);
    Q_INVOKABLE QString getPrefFromCall(QString _stCall);
    Q_INVOKABLE QString getWpx(QString _stCall);
    Q_INVOKABLE double getLocatorDistance(QString loc1, QString loc2);
    Q_INVOKABLE QString readAllFromFile(QString fName);
    Q_INVOKABLE bool writeAllToFile(QString fName, QString data);
    Q_INVOKABLE QString extFieldValue(int _iField);
    Q_INVOKABLE QString cabrilloFolder();
    Q_INVOKABLE bool loadExtraQml(SQmlContest *_qmlContest);
    Q_INVOKABLE void runMacro(QString _text);
    Q_INVOKABLE void getModeData(CQmlModeData *modeData);
    Q_INVOKABLE QVariantList getQsoList(QString filter);
    Q_INVOKABLE QVariantList getQsoList();
    Q_INVOKABLE QString cmd(QString strJson);

    // The contests-folder path a module's file name stands for, or empty
    // when it leads outside that tree.
    static QString contestFilePath(const QString &stName);

private:
    SContestSettings definition() const;
    // EDIT_QSO: the edit dialog on the record, then the hub told of the change.
    void editQso(const QJsonValue &id);

    QPointer<CContestMode> m_pContest;
};

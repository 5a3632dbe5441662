#pragma once

#include "contest/userdefined.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// One contest the operator has set up: its module, own call, name and
// locator, period, macro set, behaviour flags, extra-field values and the
// rules of a custom contest. One object of "contest.json" (keys are the
// field names below; dates "dd.MM.yyyy hh:mm:ss", always UTC clock values).
//
// A plain value: copies take every field but the JSON cache (a copy made by
// construction starts with an empty cache, an assigned record keeps its
// own). Absent or ill-typed keys read as empty texts, false, an invalid
// date; "extField_0", "extField_1", ... are read up to the first gap.
struct SContestSettings
{
    SContestSettings();
    SContestSettings(const SContestSettings &other);
    SContestSettings &operator=(const SContestSettings &other);

    SContestSettings &fromJson(const QJsonObject &obj);
    // The file's object; kept as jsonCache.
    QJsonObject toJson();

    const QString &Name() const { return m_stName; }
    const QString &YourCall() const { return m_stYourCall; }
    const QString &MyLocator() const { return m_stMyLocator; }
    const QString &MyName() const { return m_stMyName; }
    const QDateTime &startDate() const { return m_dtStart; }
    const QDateTime &endDate() const { return m_dtEnd; }
    const QString &Macros() const { return m_stMacros; }
    const QString &FileName() const { return m_stFileName; }
    const QString &ContestInfo() const { return m_stContestInfo; }
    const QString &TransiverPower() const { return m_stTransiverPower; }
    const QString &validModes() const { return m_stValidModes; }
    const QString &validBands() const { return m_stValidBands; }
    bool bAutoExchgCqZone() const { return m_bAutoExchgCqZone; }
    bool bMergeModeMacros() const { return m_bMergeModeMacros; }
    bool bMergeDefaultMacros() const { return m_bMergeDefaultMacros; }
    bool bManualNR() const { return m_bManualNR; }
    bool bSpaceNR() const { return m_bSpaceNR; }
    bool bUserDefined() const { return m_bUserDefined; }
    const CUserDefined &userDefinedData() const { return m_userDefinedData; }
    CUserDefined &userDefinedData() { return m_userDefinedData; }
    const QString &stContestVerion() const { return m_stContestVerion; }
    const QMap<int, QString> &extFields() const { return m_extFields; }
    int viewWidth() const { return m_iViewWidth; }
    int viewHeight() const { return m_iViewHeight; }
    const QJsonObject &jsonCache() const { return m_jsonCache; }

    void setName(const QString &st) { m_stName = st; }
    void setYourCall(const QString &st) { m_stYourCall = st; }
    void setMyLocator(const QString &st) { m_stMyLocator = st; }
    void setMyName(const QString &st) { m_stMyName = st; }
    void setStartDate(const QDateTime &dt) { m_dtStart = dt; }
    void setEndDate(const QDateTime &dt) { m_dtEnd = dt; }
    void setMacros(const QString &st) { m_stMacros = st; }
    void setFileName(const QString &st) { m_stFileName = st; }
    void setContestInfo(const QString &st) { m_stContestInfo = st; }
    void setTransiverPower(const QString &st) { m_stTransiverPower = st; }
    void setValidModes(const QString &st) { m_stValidModes = st; }
    void setValidBands(const QString &st) { m_stValidBands = st; }
    void setAutoExchgCqZone(bool b) { m_bAutoExchgCqZone = b; }
    void setMergeModeMacros(bool b) { m_bMergeModeMacros = b; }
    void setMergeDefaultMacros(bool b) { m_bMergeDefaultMacros = b; }
    void setManualNR(bool b) { m_bManualNR = b; }
    void setSpaceNR(bool b) { m_bSpaceNR = b; }
    void setUserDefined(bool b) { m_bUserDefined = b; }
    void setUserDefinedData(const CUserDefined &rules) { m_userDefinedData = rules; }
    void setContestVerion(const QString &st) { m_stContestVerion = st; }
    // Entry i of the list becomes the value of index i; the old map goes.
    void setExtFields(const QStringList &list);
    void setExtField(int i, const QString &st) { m_extFields.insert(i, st); }
    void setViewSize(int iWidth, int iHeight)
    {
        m_iViewWidth = iWidth;
        m_iViewHeight = iHeight;
    }

private:
    QString m_stName;
    QString m_stYourCall;
    QString m_stMyLocator;
    QString m_stMyName;
    QDateTime m_dtStart;
    QDateTime m_dtEnd;
    QString m_stMacros;
    QString m_stFileName;
    QString m_stContestInfo;
    QString m_stTransiverPower;
    QString m_stValidModes;
    QString m_stValidBands;
    bool m_bAutoExchgCqZone = false;
    bool m_bMergeModeMacros = false;
    bool m_bMergeDefaultMacros = false;
    bool m_bManualNR = false;
    bool m_bSpaceNR = false;
    bool m_bUserDefined = false;
    CUserDefined m_userDefinedData;
    QString m_stContestVerion = QStringLiteral("1.00.000");
    QMap<int, QString> m_extFields;
    int m_iViewWidth = 200;
    int m_iViewHeight = 100;
    QJsonObject m_jsonCache;

    void copyFields(const SContestSettings &other);
};

// The definitions of "contest.json", each on the heap and owned by the list.
using ContestList = QList<QSharedPointer<SContestSettings>>;

// Reads the list from that file of the contests folder (callers pass
// "contest.json"). A missing file is an empty list; a file that does not
// parse or holds no array is an empty list with one warning, and is left as
// it is. Elements that are not objects are skipped.
ContestList loadContestList(const QString &stFileName);

// Writes the records with a name (the others are dropped), indented UTF-8,
// through QSaveFile: a failed write leaves the old file whole and answers
// false (with a warning; the operator is not told).
bool saveContestList(const ContestList &list, const QString &stFileName);

// Makes sure the macro set named by Macros exists in the contest macros
// folder, copying the default set that fits validModes ("CW" anywhere:
// CW.json, else "SSB": SSB.json, else DIGI.json). Only the file part of
// Macros counts. True when it copied; false when the set exists, the name is
// empty or refused, or the default set is missing.
bool ensureContestMacroFile(const SContestSettings &settings);

// Copies the shipped default sets CW.json, SSB.json and DIGI.json into the
// contest macros folder where missing; sets already there are kept. Answers
// the names copied. Called at start-up.
QStringList installDefaultContestMacroSets();

// The contest modules the program ships (a custom contest, a DX contest with
// serial numbers, CQ zone, ITU zone and state/province contests) and the
// base they share in the contests folder's "kova" folder: copied where
// missing, so a fresh install can run a contest offline; files already
// there are kept. Answers the paths copied, relative to the contests
// folder. Called at start-up.
QStringList installDefaultContestModules();

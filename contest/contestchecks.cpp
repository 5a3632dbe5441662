// The contest engine's questions to its module: QSO states, the exchange to
// expect, the validity of a grabbed exchange, and the prefix of a call from
// the country data (no module needed).

#include "app/hub/mainservices.h"
#include "cluster/workedindex.h"
#include "contest/contestmode.h"
#include "contest/globalsettings.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcContestMode)

namespace {

// One call part of checkCall: the text, the prefix it matched and the
// prefix entry (-1 when the part resolves to nothing).
struct SCallPart
{
    QString stText;
    QString stMatched;
    // Stays -1 for an empty part too, such as the text before the slash in "/P".
    qint32 iEntry = -1;
};

} // namespace

QString CContestMode::ownCall() const
{
    // Without the main services the own call is empty, and that empty text then goes to the module
    // as stMyCall.
    CMainServices *pMain = CMainServices::instance();
    return pMain ? pMain->myCall() : QString();
}

// A QML function can hand back its result as a QJSValue inside the QVariant. It is unwrapped here
// so that the callers' toInt, toList and type tests see the number, list or map itself; other
// values pass unchanged.
QVariant CContestMode::plainValue(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<QJSValue>())
        return v.value<QJSValue>().toVariant();
    return v;
}

// Starts a command with its TYPE; the callers add their own keys and turn the object into text
// with commandText.
QJsonObject CContestMode::jsonCommand(const char *pszType)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("TYPE"), QLatin1String(pszType));
    return obj;
}

QString CContestMode::commandText(const QJsonObject &obj)
{
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

// Empty, "NONE" and "ALL" count as no mode. The mode then comes from the band plan at the receive
// frequency or from the global current mode, as the setting says. If no band matches or
// globalSettings is null, an empty text goes to normalizeModeName.
QString CContestMode::implicitMode(const QsoData &qso)
{
    QString stMode = qso.stMode;
    if (stMode.isEmpty() || stMode == QLatin1String("NONE") || stMode == QLatin1String("ALL")) {
        stMode.clear();
        if (globalSettings && globalSettings->implicitModeByBandPlan()) {
            BandRecord band;
            if (findBandByFrequency(double(qso.uiFqRx / 1000), band))
                stMode = band.modeName;
        } else if (globalSettings) {
            stMode = globalSettings->currentMode();
        }
    }
    return QsoData::normalizeModeName(stMode);
}

// Sends one JSON command and accepts nothing but an object as the answer. On false obj is left as
// it was, so callers must test the result before reading it.
bool CContestMode::moduleObject(const QString &stCmd, QJsonObject &obj)
{
    QJsonDocument doc;
    bool bJson = false;
    // Covers two failures: the module's function could not be called, or its answer did not parse
    // as JSON.
    if (!callModuleCmd(stCmd, doc, bJson) || !bJson) {
        qCDebug(lcContestMode) << "contest module gave no JSON answer to" << stCmd.left(60);
        return false;
    }
    // Answers travel as Latin-1 text, as they always have.
    const QString stAnswer = QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    const QJsonDocument answer = QJsonDocument::fromJson(stAnswer.toLatin1());
    if (!answer.isObject()) {
        qCDebug(lcContestMode) << "contest module answered no object to" << stCmd.left(60);
        return false;
    }
    obj = answer.object();
    return true;
}

QMap<quint32, QSO_STATE> CContestMode::checkQsoState(const QList<QsoData> &qsos, QJsonObject &extra)
{
    return checkQsoState(qsos, extra, 0);
}

// The module version picks one of three ways: from 3 on all QSOs travel in one exchange record,
// from 2 on each QSO is a JSON command, and below that each QSO is a direct call of a QML
// function. States are keyed by record id, so QSOs with the same id leave one entry.
QMap<quint32, QSO_STATE> CContestMode::checkQsoState(const QList<QsoData> &qsos, QJsonObject &extra,
                                                     SubTypeCheckCall iType)
{
    // Cleared before any return, so a caller never sees the answer of an earlier check.
    extra = QJsonObject();
    QMap<quint32, QSO_STATE> states;
    if ((m_iKind != 1 && m_iKind != 3) || !m_pView)
        return states;

    if (versionNumber() >= 3) {
        QVariantMap request;
        // Taken by value, because the mode is filled in for the module and the caller's QSO must
        // not change.
        for (QsoData qso : qsos) {
            qso.stMode = implicitMode(qso);
            request.insert(QString::number(qso.uiRecId), QVariant::fromValue(qso));
            // These -1 entries are returned only when the view has no root object. Once the module
            // is asked, its own map is returned instead, and that may lack ids.
            states.insert(qso.uiRecId, -1);
        }
        if (!m_pView->rootObject())
            return states;
        CQMLExchange exch(iType == 1 ? CQMLExchange::CHECK_CALLS_PARTIAL : CQMLExchange::CHECK_CALLS, request);
        // The empty list carries no data; its type selects the runCmdVariant overload that returns
        // a state map.
        return runCmdVariant(exch, QList<int>());
    }

    const bool bJsonForm = versionNumber() >= 2;
    const QString stOwnCall = bJsonForm ? ownCall() : QString();
    for (QsoData qso : qsos) {
        // Remains -1 for an empty call in the JSON form, and in the direct form when the call
        // fails or the answer is no number.
        QSO_STATE iState = -1;
        if (bJsonForm) {
            if (qso.stMode.isEmpty())
                qso.stMode = implicitMode(qso);
            qso.stMode = QsoData::normalizeModeName(qso.stMode);
            if (!qso.stCall.isEmpty()) {
                qso.stMyCall = stOwnCall;
                QJsonObject cmd = jsonCommand(iType == 1 ? "CHECK_CALL_PARTIAL" : "CHECK_CALL");
                cmd.insert(QStringLiteral("QSO"), qso.toJson());
                QJsonObject answer;
                if (moduleObject(commandText(cmd), answer)) {
                    // Each good answer replaces the one before, so after several QSOs extra holds
                    // the last good one.
                    extra = answer;
                    // Going through QVariant accepts the state as a number or as text such as "2";
                    // a missing STATE reads as 0.
                    iState = answer.value(QStringLiteral("STATE")).toVariant().toInt();
                } else {
                    // State 4 marks a QSO that was put to the module without getting an object
                    // back, which keeps it apart from the -1 of a QSO that was not asked about.
                    iState = 4;
                }
            }
        } else if (QObject *pRoot = m_pView->rootObject()) {
            QVariant answer;
            const CModuleWatchdog::Call call(m_pWatchdog);
            if (QMetaObject::invokeMethod(pRoot, "contestCheckQsoState", Q_RETURN_ARG(QVariant, answer),
                                          Q_ARG(QVariant, qso.stCall), Q_ARG(QVariant, qso.stBand),
                                          Q_ARG(QVariant, qso.stMode))) {
                bool bOk = false;
                const int i = plainValue(answer).toInt(&bOk);
                iState = bOk ? i : -1;
            }
        }
        states.insert(qso.uiRecId, iState);
    }
    return states;
}

// An empty list covers every case without states: another kind, no view, no such function in the
// module, or an answer that is no list.
QList<qint32> CContestMode::checkWholeQsoState(const QsoData &qso)
{
    QList<qint32> lStates;
    QObject *pRoot = ((m_iKind == 1 || m_iKind == 3) && m_pView) ? m_pView->rootObject() : nullptr;
    if (!pRoot)
        return lStates;
    QVariant answer;
    const CModuleWatchdog::Call call(m_pWatchdog);
    if (!QMetaObject::invokeMethod(pRoot, "contestCheckWholeQsoState", Q_RETURN_ARG(QVariant, answer),
                                   Q_ARG(QVariant, qso.stCall)))
        return lStates;
    // Must come before the type test, since a JavaScript array wrapped in a QJSValue would not
    // count as a QVariant list.
    answer = plainValue(answer);
    if (answer.type() != QVariant::List)
        return lStates;
    for (const QVariant &v : answer.toList())
        lStates << v.toInt();
    return lStates;
}

// Takes the same three ways by version as checkQsoState. Any failure gives an empty text, which
// callers cannot tell from an empty exchange.
QString CContestMode::getQsoExch(const QsoData &qsoIn)
{
    if ((m_iKind != 1 && m_iKind != 3) || !m_pView)
        return QString();
    if (versionText() >= QLatin1String("3.00")) {
        CQMLExchange exch(CQMLExchange::GET_QSO_EXCH_RCVD, QVariant::fromValue(qsoIn));
        return runCmdVariant(exch, QString());
    }
    if (versionText() >= QLatin1String("2.00")) {
        // Works on a copy, as the own call has to be filled in before the module sees the QSO.
        QsoData qso = qsoIn;
        qso.stMyCall = ownCall();
        QJsonObject cmd = jsonCommand("GET_QSO_EXCH");
        cmd.insert(QStringLiteral("QSO"), qso.toJson());
        QJsonObject answer;
        if (!moduleObject(commandText(cmd), answer))
            return QString();
        return answer.value(QStringLiteral("EXCH_RX")).toString();
    }
    QObject *pRoot = m_pView->rootObject();
    QVariant answer;
    const CModuleWatchdog::Call call(m_pWatchdog);
    if (!pRoot
        || !QMetaObject::invokeMethod(pRoot, "contestGetQsoExch", Q_RETURN_ARG(QVariant, answer),
                                      Q_ARG(QVariant, qsoIn.stCall)))
        return QString();
    answer = plainValue(answer);
    return answer.isValid() ? answer.toString() : QString();
}

// Passes on the module's number as it is. Failure differs by version: the JSON form gives 0, while
// from 3.00 on the int overload of runCmdVariant gives -1.
int CContestMode::isExchValid(const QString &stExchange)
{
    if ((m_iKind != 1 && m_iKind != 3) || !m_pView)
        return 0;
    if (versionText() >= QLatin1String("3.00")) {
        CQMLExchange exch(CQMLExchange::GET_QSO_EXCH_VALID, stExchange);
        return runCmdVariant(exch, 0);
    }
    if (versionText() >= QLatin1String("2.00")) {
        QJsonObject cmd = jsonCommand("IS_VALID_EXCH");
        cmd.insert(QStringLiteral("EXCH"), stExchange);
        QJsonObject answer;
        if (!moduleObject(commandText(cmd), answer))
            return 0;
        return answer.value(QStringLiteral("IS_VALID_EXCH")).toVariant().toInt();
    }
    // Modules of version 1.00 have no such function.
    return 0;
}

// Reduces a call to the prefix of its deciding part, so DL1ABC gives DL1. A single blank, not an
// empty text, means that no prefix was found.
QString CContestMode::checkCall(const QString &stCall)
{
    const QString stBlank = QStringLiteral(" ");
    if (lookupDxcc(stCall) < 0)
        return stBlank;

    QList<SCallPart> parts;
    for (const QString &st : stCall.split(QLatin1Char('/'))) {
        SCallPart part;
        part.stText = st;
        part.iEntry = st.isEmpty() ? -1 : prefixIndexForCall(st, part.stMatched);
        parts << part;
    }
    if (parts.size() >= 4)
        return stBlank;
    // The third part is dropped whatever it holds: F/DL1ABC/P goes on as F and DL1ABC.
    if (parts.size() == 3)
        parts.removeLast();
    if (parts.size() == 2) {
        const SCallPart &first = parts[0];
        const SCallPart &second = parts[1];
        if (second.iEntry < 0) {
            parts.removeLast();
        } else if (first.iEntry < 0) {
            parts.removeFirst();
        } else if (first.stMatched != second.stMatched && first.stText < second.stText) {
            // Both parts resolve, to different prefixes, and the first sorts before the second. If
            // LA/SM5XYZ comes here, LA has two characters and no digit, becomes LA0 and is
            // returned, as it contains the matched LA.
            QString stCandidate = first.stText;
            const bool bDigit =
                std::any_of(stCandidate.begin(), stCandidate.end(), [](QChar c) { return c.isDigit(); });
            if (stCandidate.size() == 2 && !bDigit)
                stCandidate += QLatin1Char('0');
            if (stCandidate.contains(first.stMatched))
                return stCandidate;
            parts.removeFirst();
        } else if (first.iEntry != second.iEntry) {
            // Both stay; the first is used.
        } else if (!(first.stText < second.stText)) {
            // Both parts belong to one entry: the part that sorts later is kept, and the first
            // when the texts are equal.
            parts.removeLast();
        } else {
            parts.removeFirst();
        }
    }

    // At least one part is left here, since split never gives an empty list and the branches above
    // remove one of two at most. In F/DL1ABC, F does not sort before DL1ABC, so with two different
    // entries F is used and ends as F0.
    const SCallPart &part = parts.first();
    // Still possible when neither part resolves, because the second is dropped before the first is
    // looked at.
    if (part.iEntry < 0)
        return stBlank;
    // The prefix ends at the last digit: DL1ABC has it at index 2 and gives DL1. Without a digit,
    // RAEM gives RA0; with the digit in front, 9A stays 9A.
    int k = -1;
    for (int i = part.stText.size() - 1; i >= 0; --i) {
        if (part.stText[i].isDigit()) {
            k = i;
            break;
        }
    }
    if (k < 0)
        return part.stText.left(2) + QLatin1Char('0');
    if (k == 0)
        return part.stText.left(2);
    return part.stText.left(k + 1);
}

// Answered from the shared worked index, so it needs neither a view nor a module.
int CContestMode::checkCallState(const QString &stKey, const QString &stMode, const QString &stBand)
{
    return CWorkedIndex::instance().contestState(stKey, stMode, stBand);
}

// Just the call, mode and two frequencies are carried over; the other fields of the reported QSO
// keep their defaults. A null dataCall still reports the result, with a default QSO.
void CContestMode::checkCallResult(CQmlCheckCallData *dataCall, int result, const QString &_newExchRecv)
{
    QsoData qso;
    if (dataCall) {
        qso.stCall = dataCall->sCall();
        qso.stMode = dataCall->sMode();
        qso.uiFqRx = dataCall->uiFrRx();
        qso.uiFqTx = dataCall->uiFrTx();
    }
    emit signalCheckCallResult(this, qso, result, _newExchRecv);
}

// The contest engine's two senders to its module (JSON commands through
// cmd, exchange records through cmdVariant) and the hub notifications that
// become module commands: CAT band and mode, changed QSOs, call checks, new
// exchanges.

#include "contest/contestmode.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QVariantMap>

Q_DECLARE_LOGGING_CATEGORY(lcContestMode)

namespace {

// Gives a failure the same JSON text form as a module answer, so the receiver of runCmd can parse
// both alike.
QString errorText(const char *pszMessage)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("Message"), QLatin1String(pszMessage));
    obj.insert(QStringLiteral("Status"), QStringLiteral("Error"));
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

} // namespace

// Keeps two outcomes apart: the return value tells whether the module's function was found and
// called, bJson whether its answer parsed. doc may be used only when both are true.
bool CContestMode::callModuleCmd(const QString &stCmd, QJsonDocument &doc, bool &bJson)
{
    bJson = false;
    QObject *pRoot = m_pView ? m_pView->rootObject() : nullptr;
    QObject *pTarget = pRoot ? findMethodObject(pRoot, "cmd(QVariant)") : nullptr;
    if (!pTarget)
        return false;
    QVariant answer;
    const CModuleWatchdog::Call call(m_pWatchdog);
    if (!QMetaObject::invokeMethod(pTarget, "cmd", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, stCmd)))
        return false;
    QJsonParseError error;
    // An empty answer is a parse error as well, so a module function that returns nothing leaves
    // bJson false.
    doc = QJsonDocument::fromJson(plainValue(answer).toByteArray(), &error);
    bJson = error.error == QJsonParseError::NoError;
    return true;
}

QString CContestMode::runCmd(const QString &stJson)
{
    if (!m_pView || (m_iKind != 1 && m_iKind != 3) || !m_pView->rootObject())
        return QString();
    QJsonDocument doc;
    bool bJson = false;
    if (!callModuleCmd(stJson, doc, bJson))
        return errorText("Function cmd(QVariant) not found!");
    if (!bJson)
        return errorText("Function cmd(QVariant) not failed!");
    // Written out again from the parsed document, so the layout is the same however the module
    // formatted its text.
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

// exchData is request and answer in one: after a completed call it holds the module's record and
// the request is gone. If the function is missing or the call fails, it still holds the request.
// True also needs the returned record to report OK.
bool CContestMode::callModuleVariant(CQMLExchange &exchData)
{
    QObject *pRoot = m_pView ? m_pView->rootObject() : nullptr;
    QObject *pTarget = pRoot ? findMethodObject(pRoot, "cmdVariant(QVariant)") : nullptr;
    if (!pTarget)
        return false;
    QVariant answer;
    const CModuleWatchdog::Call call(m_pWatchdog);
    if (!QMetaObject::invokeMethod(pTarget, "cmdVariant", Q_RETURN_ARG(QVariant, answer),
                                   Q_ARG(QVariant, QVariant::fromValue(exchData))))
        return false;
    exchData = CQMLExchange::fromVariant(plainValue(answer));
    return exchData.err() == CQMLExchange::OK;
}

// The unnamed last argument of these overloads only selects the result type. Here false means
// either a failed exchange or a module that answered false.
bool CContestMode::runCmdVariant(CQMLExchange &exchData, bool)
{
    return callModuleVariant(exchData) && plainValue(exchData.data()).toBool();
}

// Expects record ids as keys and numbers as values, such as "17" with 2. An entry that does not
// convert is logged and skipped while the rest is kept, so the result can be smaller than the
// request.
QMap<quint32, QSO_STATE> CContestMode::runCmdVariant(CQMLExchange &exchData, QList<int>)
{
    QMap<quint32, QSO_STATE> states;
    if (!callModuleVariant(exchData))
        return states;
    const QVariant data = plainValue(exchData.data());
    if (!data.canConvert<QVariantMap>()) {
        qCDebug(lcContestMode) << "contest module answered no state map";
        return states;
    }
    const QVariantMap map = data.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool bKey = false;
        const quint32 uiRecId = it.key().toUInt(&bKey);
        bool bValue = false;
        const int iState = it.value().toInt(&bValue);
        if (bKey && bValue)
            states.insert(uiRecId, iState);
        else
            qCDebug(lcContestMode) << "contest module answered an unusable state" << it.key();
    }
    return states;
}

QString CContestMode::runCmdVariant(CQMLExchange &exchData, QString)
{
    if (!callModuleVariant(exchData))
        return QString();
    return plainValue(exchData.data()).toString();
}

// -1 stands for a failed exchange and for an answer that is no number, so a module's own -1 looks
// the same.
int CContestMode::runCmdVariant(CQMLExchange &exchData, int)
{
    if (!callModuleVariant(exchData))
        return -1;
    bool bOk = false;
    const int i = plainValue(exchData.data()).toInt(&bOk);
    if (!bOk)
        qCDebug(lcContestMode) << "contest module answered no number";
    return bOk ? i : -1;
}

// The value comes twice because the two forms can need different types: setFq gives a 3.00 module
// an int and a 2.00 module a text. Older modules are sent nothing, and no result is reported.
void CContestMode::sendSetCommand(CQMLExchange::QMLExchangeType eType, const char *pszType, const char *pszKey,
                                  const QVariant &exchValue, const QJsonValue &jsonValue)
{
    if ((m_iKind != 1 && m_iKind != 3) || !m_pView)
        return;
    if (versionText() >= QLatin1String("3.00")) {
        CQMLExchange exch(eType, exchValue);
        runCmdVariant(exch, 0);
    } else if (versionText() >= QLatin1String("2.00")) {
        QJsonObject cmd = jsonCommand(pszType);
        cmd.insert(QLatin1String(pszKey), jsonValue);
        runCmd(commandText(cmd));
    }
}

void CContestMode::setBand(const QString &stBand)
{
    sendSetCommand(CQMLExchange::SET_BAND, "SET_BAND", "BAND", stBand, stBand);
}

void CContestMode::setFq(int iFq)
{
    sendSetCommand(CQMLExchange::SET_FQ, "SET_FQ", "FQ", iFq, QString::number(iFq));
}

void CContestMode::setMode(const QString &stMode, const QString &stSubMode)
{
    // The command has room for one name, so a submode takes the place of its mode: DIGI with RTTY
    // sends RTTY.
    const QString stSent = stSubMode.isEmpty() ? stMode : stSubMode;
    sendSetCommand(CQMLExchange::SET_MODE, "SET_MODE", "MODE", stSent, stSent);
}

// Sends both names, unlike setMode, and goes through runCmd whatever the module version. The
// answer is dropped, including the error text for a module without cmd.
void CContestMode::slotContestCatBarModeChanged(QString mode, QString subModeName)
{
    QJsonObject cmd = jsonCommand("CHANGE_MODE");
    cmd.insert(QStringLiteral("MODE"), mode);
    cmd.insert(QStringLiteral("SUBMODE"), subModeName);
    runCmd(commandText(cmd));
}

void CContestMode::slotContestCatBarbandChanged(QObject *, uint _fq)
{
    BandRecord band;
    // The integer division drops the remainder, so 14025500 is looked up as 14025. A frequency
    // outside the known bands sends no command.
    if (!findBandByFrequency(double(_fq / 1000), band))
        return;
    QJsonObject cmd = jsonCommand("CHANGE_BAND");
    cmd.insert(QStringLiteral("NAME"), band.bandName);
    // The undivided frequency is sent. The cast is needed because a uint fits several QJsonValue
    // constructors equally well.
    cmd.insert(QStringLiteral("FQ"), qint64(_fq));
    runCmd(commandText(cmd));
}

void CContestMode::slotContestChangeQSO(QObject *, uint recID)
{
    if (m_iKind != 1 && m_iKind != 3)
        return;
    // The signal brings just the record id, so the QSO is read from the log again with its changed
    // values.
    CLogDb db;
    // Lives on the stack while its address goes out with the signal: receivers must be connected
    // directly and must not keep the pointer.
    CQmlCheckCallData data(db.selectQsoByRecId(recID));
    const CModuleWatchdog::Call call(m_pWatchdog);
    emit signalCheckCall(&data);
}

void CContestMode::slotContestCheckCall(QObject *sender, QsoData qsoData)
{
    // Too short to ask the module about: it is answered at once with -1 and no exchange, even when
    // this object is the sender.
    if (qsoData.stCall.size() < 2) {
        emit signalCheckCallResult(this, qsoData, -1, QString());
        return;
    }
    // A check that this object sent itself stops here and does not reach the module's handlers.
    if (sender == this)
        return;
    CQmlCheckCallData data(qsoData);
    const CModuleWatchdog::Call call(m_pWatchdog);
    emit signalCheckCall(&data);
}

void CContestMode::slotSetNewExch(const QString &_newExch, const QString &_newExchRec)
{
    // connectHub ties this signal to the hub's slotLogBarExchChanged, with this object named as
    // the sender.
    emit signalRstExchange(this, _newExch, _newExchRec);
}

void CContestMode::setParentDockWidget(QDockWidget *pContestWidget)
{
    // The cast leaves the address as it is, which holds because QObject is the first base of
    // QWidget and so of QDockWidget.
    m_pDock = reinterpret_cast<QObject *>(pContestWidget);
}

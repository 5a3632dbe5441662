/*
 * Finds out which add-ons and updates the server offers that the logbook doesn't have yet.
 * CSessionExtention takes a snapshot of the installed state in its own thread, then starts a
 * CCheckExtention worker in a second thread. The worker walks its list of requests one reply at a
 * time, lets CExtentionListRules turn each body into entries, and emits the collected result once
 * at the end. A generation number ties a result to the check that produced it, so stopping or
 * restarting makes older results void.
 */
#include "extentioncheck.h"

#include "logbook/cdbquorvel.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrlQuery>
#include <QVersionNumber>

namespace {

// The order here is the order of the requests, and each name is sent as the "q" value.
const char *const kAddOnLists[] = {"stats", "modes", "lang", "datafiles", "macros", "extentions", "patches"};

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// True when the version text sorts before the application's, part by part
// (so 1.10 comes after 1.4.2).
bool versionBefore(const QString &stVersion, const QString &stApp)
{
    // Equal versions are not "before", so the result is false for them. With 1.4.2 against 1.10
    // the second parts decide: 4 is less than 10, so it is true.
    return QVersionNumber::compare(QVersionNumber::fromString(stVersion), QVersionNumber::fromString(stApp)) < 0;
}

// Reads one line of the form "Type=lang#Title=...#web_path=...". Unknown keys are ignored, and a
// missing key leaves its field empty for addOnEntries() to judge.
CExtentionData addOnLine(const QString &stLine)
{
    CExtentionData entry;
    for (const QString &stField : stLine.split(QLatin1Char('#'))) {
        const QStringList parts = stField.split(QLatin1Char('='));
        // Only a field with exactly one "=" counts; "a=b=c" splits into three parts and is
        // dropped.
        if (parts.size() != 2)
            continue;
        const QString &stKey = parts.at(0);
        const QString &stValue = parts.at(1);
        if (stKey == QLatin1String("Type")) {
            entry.m_stType = stValue;
        } else if (stKey == QLatin1String("Title")) {
            entry.m_stTitle = stValue;
        } else if (stKey == QLatin1String("web_path")) {
            entry.m_stWebPath = stValue;
        } else if (stKey == QLatin1String("date")) {
            entry.m_dtDate = QDate::fromString(stValue.trimmed(), kDateFormat);
        } else if (stKey == QLatin1String("version")) {
            entry.m_stVersion = stValue;
            // A line with a version and no date would fail the valid-date test in addOnEntries(),
            // so today's date stands in. A "date" field further along the line still replaces it.
            entry.m_dtDate = QDate::currentDate();
        } else if (stKey == QLatin1String("sha256")) {
            // Lower case and trimmed, so that the digest has one spelling whatever the list uses.
            entry.m_stSha256 = stValue.trimmed().toLower();
        }
    }
    return entry;
}

} // namespace

bool CExtentionData::operator==(const CExtentionData &o) const
{
    // Compares all the fields, the installed mark included, so the same offer before and after
    // installing is not equal. A new field has to be added here too.
    return m_stType == o.m_stType && m_stTitle == o.m_stTitle && m_stWebPath == o.m_stWebPath && m_dtDate == o.m_dtDate
           && m_dtInstalled == o.m_dtInstalled && m_stVersion == o.m_stVersion && m_bInstalled == o.m_bInstalled
           && m_bFromUpdateList == o.m_bFromUpdateList && m_stSha256 == o.m_stSha256;
}

SExtInstalledState SExtInstalledState::fromLogbook()
{
    SExtInstalledState state;
    state.stAppVersion = QCoreApplication::applicationVersion();
    CDBQuorvel *pDb = CDBQuorvel::instance();
    // Without an open logbook only the application version is filled in; the empty maps then make
    // every offer look not installed.
    if (!pDb || !pDb->isOpen())
        return state;
    if (pDb->beginGroup(QStringLiteral("ExtrasInstalled"))) {
        state.installed = pDb->groupValues();
        pDb->endGroup();
    }
    // Every recorded version, also of a table that is not (or no longer)
    // in the logbook: a recorded version alone keeps its script away.
    QSqlQuery query(pDb->database());
    if (query.exec(QStringLiteral("SELECT tableName, kovVersion FROM tbl_dbVersion")))
        while (query.next())
            state.tableVersions.insert(query.value(0).toString(), query.value(1).toString());
    return state;
}

QList<SExtCheckItem> CExtentionListRules::checkItems(const QString &stAddOnBase, const QString &stUpdateAddress)
{
    QList<SExtCheckItem> items;
    // The path is appended as it stands, so the base must bring its own slash: "app/" gives
    // "app/extras/x.php". An empty base stays empty instead of becoming a bare path, because
    // process() skips items by their empty address.
    const QString stList = stAddOnBase.isEmpty() ? QString() : stAddOnBase + QStringLiteral("extras/x.php");
    for (const char *szName : kAddOnLists)
        items.append({0, stList, QString::fromLatin1(szName)});
    items.append({1, stUpdateAddress, QString()});
    return items;
}

QUrl CExtentionListRules::requestUrl(const SExtCheckItem &item)
{
    QUrl url(item.m_stAddress);
    if (item.m_iKind == 0) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("v"), QStringLiteral("5.0"));
        query.addQueryItem(QStringLiteral("q"), item.m_stListName);
        url.setQuery(query);
    } else {
        // An empty query string removes whatever query the stored address carried.
        url.setQuery(QString());
    }
    return url;
}

QList<CExtentionData> CExtentionListRules::entries(int iKind, const QByteArray &body, const SExtInstalledState &state,
                                                   QStringList *pMessages)
{
    // A body of exactly 4 MiB (4194304 bytes) is still read; one byte more and the whole list is
    // refused, not cut.
    if (body.size() > kMaxListBytes) {
        if (pMessages)
            pMessages->append(
                QStringLiteral("list refused: %1 bytes, more than %2").arg(body.size()).arg(kMaxListBytes));
        return {};
    }
    // Up to the first zero byte, as UTF-8.
    const int iZero = body.indexOf('\0');
    const QByteArray text = iZero < 0 ? body : body.left(iZero);
    if (iKind == 0)
        return addOnEntries(QString::fromUtf8(text), state);
    return updateEntries(text, state, pMessages);
}

QList<CExtentionData> CExtentionListRules::addOnEntries(const QString &stText, const SExtInstalledState &state)
{
    QList<CExtentionData> result;
    for (const QString &stLine : stText.split(QLatin1Char('\n'))) {
        if (stLine.trimmed() == QLatin1String("<Begin_section>") || stLine == QLatin1String("<End_section>"))
            continue;
        CExtentionData entry = addOnLine(stLine);
        // Lines that lack a kind, title, path or valid date are dropped silently, which also
        // covers blank lines.
        if (entry.m_stType.isEmpty() || entry.m_stTitle.isEmpty() || entry.m_stWebPath.isEmpty()
            || !entry.m_dtDate.isValid())
            continue;
        if (entry.m_stType == QLatin1String("sql")) {
            // A script is offered only while its table has no recorded version and its own version
            // is older than the application's. With application 5.0, a script of version 4.9
            // passes and one of 5.0 doesn't.
            if (state.tableVersions.contains(entry.m_stTitle) || !versionBefore(entry.m_stVersion, state.stAppVersion))
                continue;
        } else {
            const QDate installed = QDate::fromString(state.installed.value(entry.m_stWebPath), kDateFormat);
            // Set before the comparison so that an outdated add-on shows the date it has now.
            // Installed 01.02.2020 and offered 01.03.2020 is kept with both dates; the same or a
            // later installed date drops the offer.
            if (installed.isValid())
                entry.m_dtInstalled = installed;
            if (installed.isValid() && installed >= entry.m_dtDate)
                continue;
        }
        result.append(entry);
    }
    return result;
}

QList<CExtentionData> CExtentionListRules::updateEntries(const QByteArray &body, const SExtInstalledState &state,
                                                         QStringList *pMessages)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toLatin1(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (pMessages)
            pMessages->append(QStringLiteral("update list refused: %1").arg(error.errorString()));
        return {};
    }
    if (!doc.isArray()) {
        if (pMessages)
            pMessages->append(QStringLiteral("update list refused: not an array"));
        return {};
    }
    QList<CExtentionData> result;
    const QJsonArray array = doc.array();
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        static const char *const kMembers[] = {"type", "md5", "file", "description"};
        bool bComplete = true;
        // Only the presence of the four members is tested. A value that is not a string reads as
        // empty text. "sha256" is optional and is not among them.
        for (const char *szMember : kMembers)
            bComplete = bComplete && object.contains(QLatin1String(szMember));
        if (!bComplete)
            continue;
        CExtentionData entry;
        entry.m_stType = object.value(QStringLiteral("type")).toString();
        entry.m_stVersion = object.value(QStringLiteral("md5")).toString();
        entry.m_stWebPath = object.value(QStringLiteral("file")).toString();
        entry.m_stTitle = object.value(QStringLiteral("description")).toString();
        entry.m_stSha256 = object.value(QStringLiteral("sha256")).toString().trimmed().toLower();
        entry.m_bFromUpdateList = true;
        // The installed record of an update is its MD5 text, so any difference offers the file
        // again. A path without a record reads as empty text.
        if (state.installed.value(entry.m_stWebPath) == entry.m_stVersion)
            continue;
        result.append(entry);
    }
    return result;
}

// iFirst is the position to begin at; earlier items are never asked. With the eight standard
// items, 7 would request the update list alone.
CCheckExtention::CCheckExtention(int iFirst, const SExtInstalledState &state, const QList<SExtCheckItem> &items)
    : m_items(items), m_iIndex(iFirst), m_state(state)
{
}

// The addresses are read here, in the thread that creates the worker, and not later in process().
CCheckExtention::CCheckExtention(int iFirst, const SExtInstalledState &state)
    : CCheckExtention(iFirst, state,
                      CExtentionListRules::checkItems(ServiceAddresses::address(ServiceAddresses::Service::AddOnList),
                                                      ServiceAddresses::address(ServiceAddresses::Service::UpdateList)))
{
}

CCheckExtention::~CCheckExtention() = default;

void CCheckExtention::process()
{
    if (m_bStopped)
        return;
    while (m_iIndex < m_items.size() && m_items.at(m_iIndex).m_stAddress.isEmpty())
        ++m_iIndex; // no address set: nothing is asked
    if (m_iIndex >= m_items.size()) {
        // The result goes out before finished(), which ends the thread. It is emitted even when
        // lists failed, so an empty result doesn't prove that nothing is offered.
        emit signalFinished(m_result);
        emit finished();
        return;
    }
    if (!m_pNetwork) {
        // Created on first use and not in the constructor: process() is called by the thread's
        // started() signal, so the network object belongs to the worker's thread.
        m_pNetwork = new ServiceNetwork(servicelimits::kAddOnList, this);
        // A list past the cap is cut off as it arrives, never held whole.
        m_pNetwork->setMaxBodyBytes(CExtentionListRules::kMaxListBytes);
        connect(m_pNetwork, &ServiceNetwork::finished, this, &CCheckExtention::processFinished);
    }
    const QUrl url = CExtentionListRules::requestUrl(m_items.at(m_iIndex));
    if (url.scheme() != QLatin1String("https"))
        qWarning("CCheckExtention: list address %s refused: only https is used", qPrintable(url.host()));
    m_uRequest = m_pNetwork->get(url);
}

void CCheckExtention::processFinished(quint64 uId, const ServiceReply &reply)
{
    // Only the reply to the latest request is taken; one that arrives after stop() or carries
    // another id must not move the index.
    if (m_bStopped || uId != m_uRequest)
        return;
    m_uRequest = 0;
    const SExtCheckItem &item = m_items.at(m_iIndex);
    if (reply.bOk) {
        QStringList messages;
        m_result.append(CExtentionListRules::entries(item.m_iKind, reply.body, m_state, &messages));
        for (const QString &stMessage : qAsConst(messages))
            qWarning("CCheckExtention: %s", qPrintable(stMessage));
    } else {
        // A failed list is logged and passed over, so the remaining lists are still asked.
        qWarning("CCheckExtention: list \"%s\" failed: %s", qPrintable(item.m_stListName), qPrintable(reply.stError));
    }
    advance();
}

void CCheckExtention::advance()
{
    ++m_iIndex;
    process();
}

void CCheckExtention::stop()
{
    m_bStopped = true;
    delete m_pNetwork; // aborts the request in flight
    m_pNetwork = nullptr;
}

CSessionExtention::CSessionExtention(QObject *parent) : QObject(parent) {}

CSessionExtention::~CSessionExtention()
{
    stop();
}

void CSessionExtention::start()
{
    // Queued signals can carry these types between threads only when the meta-type system knows
    // them.
    qRegisterMetaType<CExtentionData>("CExtentionData");
    qRegisterMetaType<QList<CExtentionData>>("QList<CExtentionData>");
    // A check in progress delivers its own result; a second worker in its
    // running thread would never be started.
    if (m_pThread)
        return;
    const SExtInstalledState state = SExtInstalledState::fromLogbook();
    // No parent is given, because an object with a parent can't be moved to another thread.
    auto *pWorker = new CCheckExtention(0, state);
    if (!m_pThread)
        m_pThread = new QThread(this);
    pWorker->moveToThread(m_pThread);

    const quint64 uGeneration = ++m_uGeneration;
    QThread *pThread = m_pThread;
    connect(pThread, &QThread::started, pWorker, &CCheckExtention::process);
    // The QThread object lives in the GUI thread, so a queued call would wait for that thread's
    // event loop. The direct call ends the worker's loop at once.
    connect(pWorker, &CCheckExtention::finished, pThread, &QThread::quit, Qt::DirectConnection);
    // A result from a check that was stopped meanwhile is dropped here.
    connect(
        pWorker, &CCheckExtention::signalFinished, this,
        [this, uGeneration](const QList<CExtentionData> &result) {
            if (uGeneration == m_uGeneration)
                slotFinished(result);
        },
        Qt::QueuedConnection);
    connect(this, &CSessionExtention::stopAll, pWorker, &CCheckExtention::stop);
    // Deferred deletes are run when the thread ends, in the thread.
    connect(pThread, &QThread::finished, pWorker, &QObject::deleteLater, Qt::DirectConnection);
    // Runs after the result was handed over, since both are queued to this object in that order.
    // While signalCheckExtFinished is handled, isRunning() is therefore still true and start()
    // does nothing. After stop() the guard is null or m_pThread is another thread, and nothing
    // happens.
    connect(
        pThread, &QThread::finished, this,
        [this, pGuard = QPointer<QThread>(pThread)]() {
            if (pGuard && m_pThread == pGuard) {
                m_pThread = nullptr;
                pGuard->deleteLater();
            }
        },
        Qt::QueuedConnection);
    pThread->start();
}

void CSessionExtention::restart()
{
    stop();
    start();
}

void CSessionExtention::stop()
{
    // Raised first, so a result already queued no longer matches: a check started as generation 1
    // finds 2 and is dropped.
    ++m_uGeneration;
    emit stopAll();
    if (!m_pThread)
        return;
    QThread *pThread = m_pThread;
    m_pThread = nullptr;
    pThread->quit();
    // Blocks the caller until the thread has ended; a QThread must not be deleted while it runs.
    pThread->wait();
    delete pThread;
}

void CSessionExtention::slotFinished(QList<CExtentionData> _result)
{
    emit signalCheckExtFinished(_result);
}

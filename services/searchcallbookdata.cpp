/*
 * Runs a callbook look-up as two chained requests, a login and then a search, and turns the answer
 * into one signal per field found. OnCallChanged sends the login, onFinished passes its answer to
 * logingFinished, and a session key found there starts search, whose answer ends in report.
 * m_uCurrent and m_ePhase describe the one request in flight and change together in send,
 * cancelCurrent and onFinished. The service and its credentials come from reLoadSettings, which
 * the constructor runs before any look-up can start.
 */
#include "services/searchcallbookdata.h"

#include "app/hub/mainservices.h"
#include "logbook/cdbquorvel.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QCoreApplication>

namespace {

// Unknown shares the QrzCom address only to give the switch a result: OnCallChanged and search
// both return on the null form of requestsOf before they ask for an address.
ServiceAddresses::Service addressOf(ECallbookService eService)
{
    switch (eService) {
    case ECallbookService::HamQth:
        return ServiceAddresses::Service::HamQth;
    case ECallbookService::QrzRu:
        return ServiceAddresses::Service::QrzRu;
    case ECallbookService::QrzCq:
        return ServiceAddresses::Service::QrzCq;
    case ECallbookService::Qrz:
    case ECallbookService::Unknown:
        break;
    }
    return ServiceAddresses::Service::QrzCom;
}

// A query value as the services read it: '+', '&' and '=' of a password
// must not turn into a blank or a new item.
QByteArray queryOf(const QList<QPair<QString, QString>> &lItems)
{
    QByteArray query;
    for (const auto &item : lItems) {
        if (!query.isEmpty())
            query += '&';
        // Names and values are encoded separately, so the '=' and '&' added here are the only bare
        // ones: a password "a+b&c" travels as "a%2Bb%26c".
        query += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return query;
}

// The requests of a service: paths and query item names, in their order
// (the login: user, password and, where asked, the agent; the search: the
// session key, "callsign" and, where asked, the agent).
struct SCallbookRequests
{
    const char *loginPath;
    const char *loginUser;
    const char *loginPassword;
    bool bLoginAgent;
    const char *searchPath;
    const char *searchKey;
    const char *searchAgent; // null: no agent item
};

// The forms are static, so the pointer stays valid; null means there is nothing to send. For
// HamQth the login asks /xml.php/ with u and p, and the search asks the same path with id,
// callsign and prg.
const SCallbookRequests *requestsOf(ECallbookService eService)
{
    static const SCallbookRequests kQrz {"/xml/1.33", "username", "password", true, "/xml/1.33", "s", nullptr};
    static const SCallbookRequests kHamQth {"/xml.php/", "u", "p", false, "/xml.php/", "id", "prg"};
    static const SCallbookRequests kQrzRu {"/login", "u", "p", true, "/callsign", "id", nullptr};
    static const SCallbookRequests kQrzCq {"/xml", "username", "password", true, "/xml", "s", "agent"};
    switch (eService) {
    case ECallbookService::Qrz:
        return &kQrz;
    case ECallbookService::HamQth:
        return &kHamQth;
    case ECallbookService::QrzRu:
        return &kQrzRu;
    case ECallbookService::QrzCq:
        return &kQrzCq;
    case ECallbookService::Unknown:
        break;
    }
    return nullptr;
}

// Without a CMainServices instance no contest counts as running, so look-ups stay possible.
bool contestRunning()
{
    const CMainServices *pMain = CMainServices::instance();
    return pMain && pMain->isContestRunning();
}

} // namespace

// The finished signal is connected before any request can be sent. The settings signal of this
// first read comes before anyone can connect to the new object; isEnabled() gives that state.
CSearchCallBookData::CSearchCallBookData(QObject *parent, CDBQuorvel *pDb)
    : QObject(parent), m_pDb(pDb ? pDb : CDBQuorvel::instance()),
      m_pNet(new ServiceNetwork(servicelimits::kCallbook, this)),
      m_stAgent(QStringLiteral("Kova4v.%1(%2)").arg(QCoreApplication::applicationVersion(), QStringLiteral("3117")))
{
    connect(m_pNet, &ServiceNetwork::finished, this, &CSearchCallBookData::onFinished);
    reLoadSettings();
}

CSearchCallBookData::~CSearchCallBookData()
{
    // m_pNet is a child of this object and is deleted only after this body, so it can still take
    // the abort.
    cancelCurrent();
}

QString CSearchCallBookData::insecureAddressText()
{
    return tr("Refused: the callbook address is not https");
}

void CSearchCallBookData::reLoadSettings()
{
    // Cleared before reading, so that a closed database, a missing section or a disabled callbook
    // leaves no credentials of the earlier settings behind. The service itself keeps its old value
    // then; m_bEnabled is what bars look-ups.
    m_stLogin.clear();
    m_stPassword.clear();
    m_stSessionKey.clear();
    m_bEnabled = false;
    QString stStoredPassword;
    if (m_pDb && m_pDb->isOpen() && m_pDb->beginGroup(callbookSection())) {
        m_bEnabled = m_pDb->valueBool(QStringLiteral("bUseCallbok"), false);
        if (m_bEnabled) {
            m_stService = m_pDb->value(QStringLiteral("siteName"));
            m_eService = callbookServiceByName(m_stService);
            const SCallbookKeys keys = callbookKeys(m_eService);
            if (m_eService != ECallbookService::Unknown) {
                stStoredPassword = m_pDb->value(QLatin1String(keys.password));
                m_stLogin = m_pDb->value(QLatin1String(keys.login));
            }
        }
        m_pDb->endGroup();
    }
    // The secret store once the section is closed (it may wait on D-Bus).
    if (!stStoredPassword.isEmpty()) {
        // The entry name is built from the section and the password key of the chosen service, so
        // each service has its own entry.
        SProtectedPassword password;
        password.load(SQslSettings::entryName(callbookSection(), QLatin1String(callbookKeys(m_eService).password)),
                      stStoredPassword);
        m_stPassword = password.stSecret;
    }
    emit signalChangeCallBookSettings(m_bEnabled);
    m_stStatus.clear();
    m_stLastFailure.clear();
}

void CSearchCallBookData::OnCallChanged(QObject *sender, QString call)
{
    if (contestRunning())
        return;
    m_bTest = sender == nullptr;
    m_stCall = call;
    m_stStatus.clear();
    // The look-up in flight is for a call that is no longer wanted.
    cancelCurrent();
    // Tested after the cancel, so that shortening a call from four characters to three also ends
    // the look-up of the longer one.
    if (!m_bEnabled || call.size() < 4)
        return;
    m_stSessionKey.clear();
    const SCallbookRequests *pForm = requestsOf(m_eService);
    if (!pForm) {
        m_stStatus = QStringLiteral("Unknown callbook type");
        return;
    }
    QList<QPair<QString, QString>> lItems = {{QLatin1String(pForm->loginUser), m_stLogin},
                                             {QLatin1String(pForm->loginPassword), m_stPassword}};
    if (pForm->bLoginAgent)
        lItems.append({QStringLiteral("agent"), m_stAgent});
    // A refused address brings no reply and so no onFinished: a test has to be given its result
    // here.
    if (!send(serviceUrl(QLatin1String(pForm->loginPath)), lItems, EPhase::Login) && m_bTest)
        finishTest();
}

void CSearchCallBookData::search()
{
    const SCallbookRequests *pForm = requestsOf(m_eService);
    if (!pForm)
        return;
    QList<QPair<QString, QString>> lItems = {{QLatin1String(pForm->searchKey), m_stSessionKey},
                                             {QStringLiteral("callsign"), m_stCall}};
    if (pForm->searchAgent)
        lItems.append({QLatin1String(pForm->searchAgent), m_stAgent});
    send(serviceUrl(QLatin1String(pForm->searchPath)), lItems, EPhase::Search);
}

// The address is read from the settings at each call, so a changed one counts from the next
// request on, without reLoadSettings.
QUrl CSearchCallBookData::serviceUrl(const QString &stPath) const
{
    return ServiceAddresses::url(addressOf(m_eService), stPath);
}

bool CSearchCallBookData::send(const QUrl &url, const QList<QPair<QString, QString>> &lItems, EPhase ePhase)
{
    // The login and the session key travel in the query: never in the clear.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        m_stStatus = insecureAddressText();
        return false;
    }
    QUrl request(url);
    // queryOf yields plain ASCII that is already percent-encoded, so Latin-1 loses nothing and
    // StrictMode has nothing to repair.
    request.setQuery(QString::fromLatin1(queryOf(lItems)), QUrl::StrictMode);
    m_ePhase = ePhase;
    m_uCurrent = m_pNet->get(request);
    return true;
}

void CSearchCallBookData::cancelCurrent()
{
    if (m_uCurrent)
        m_pNet->abort(m_uCurrent);
    m_uCurrent = 0;
    m_ePhase = EPhase::Idle;
}

void CSearchCallBookData::onFinished(quint64 uId, const ServiceReply &reply)
{
    // 0 stands for no request. A reply to an earlier one is dropped: with request 8 in flight, a
    // late reply to 7 changes nothing.
    if (uId == 0 || uId != m_uCurrent)
        return;
    // Id and phase are reset before the answer is handled, because logingFinished may call search,
    // which sets both for the next request; a reset afterwards would wipe them and the search's
    // answer would be dropped.
    m_uCurrent = 0;
    const EPhase ePhase = m_ePhase;
    m_ePhase = EPhase::Idle;
    if (!reply.bOk) {
        // A failed transfer is read as an empty reply; its reason is told.
        const QString stReason = serviceFailureText(reply);
        if (ePhase == EPhase::Login && m_bTest) {
            m_stStatus = QStringLiteral("Error Unknown: ") + stReason;
            finishTest();
        } else if (ePhase != EPhase::Idle) {
            // Only a failed login changes the status; when the search fails, it keeps the outcome
            // of the login that came before.
            if (ePhase == EPhase::Login)
                m_stStatus = QStringLiteral("Error Unknown");
            tellFailure(stReason);
        }
        return;
    }
    const QByteArray &body = reply.body;
    if (ePhase == EPhase::Login) {
        logingFinished(body);
        return;
    }
    if (ePhase != EPhase::Search)
        return;
    // A search answer that arrived whole counts as a look-up that worked, whatever fields it
    // holds, so the next failure is told even for the same reason.
    m_stLastFailure.clear();
    switch (m_eService) {
    case ECallbookService::Qrz:
        searchingQrzDataFinished(body);
        break;
    case ECallbookService::HamQth:
        searchingQthDataFinished(body);
        break;
    case ECallbookService::QrzRu:
        searchingQrzRuDataFinished(body);
        break;
    case ECallbookService::QrzCq:
        searchingQrzCqDataFinished(body);
        break;
    case ECallbookService::Unknown:
        break;
    }
}

// A test ends here with or without a key. Otherwise the key alone decides whether to search; the
// status only chooses the failure text, and "Error Unknown" must match the parser's wording
// exactly.
void CSearchCallBookData::logingFinished(const QByteArray &body)
{
    const SCallbookLogin login = walkCallbookLogin(m_eService, body);
    m_stSessionKey = login.stKey;
    m_stStatus = login.stStatus;
    if (m_bTest) {
        finishTest();
        return;
    }
    if (!m_stSessionKey.isEmpty())
        search();
    else if (m_stStatus == QLatin1String("Error Unknown"))
        tellFailure(tr("the service's answer to the login holds no session key"));
    else
        tellFailure(m_stStatus); // the service's own refusal
}

// Only the reason is compared, not the call: two calls in a row that fail for the same reason give
// one message, which names the first.
void CSearchCallBookData::tellFailure(const QString &stReason)
{
    if (stReason == m_stLastFailure)
        return;
    m_stLastFailure = stReason;
    emit signalLookupFailed(tr("Callbook look-up of %1 failed: %2").arg(m_stCall, stReason));
}

void CSearchCallBookData::finishTest()
{
    emit signalTestConnectionFinished(this, m_stStatus);
}

// The parser picks the reply format by m_eService, and the signals go out in the order in which it
// lists the fields. A field it does not list sends no signal.
void CSearchCallBookData::report(const QByteArray &body)
{
    for (const SCallbookField &field : walkCallbookSearch(m_eService, body)) {
        switch (field.eKind) {
        case SCallbookField::Name:
            emit callBookName(field.stValue);
            break;
        case SCallbookField::Qth:
            emit callBookQTH(field.stValue);
            break;
        case SCallbookField::Locator:
            emit callBookLocator(field.stValue);
            break;
        case SCallbookField::QslManager:
            emit callBookQslManager(field.stValue);
            break;
        case SCallbookField::Notes:
            emit callBookNotes(field.stValue);
            break;
        }
    }
}

// This and the three slots below differ in name only: report tells the services apart by itself.
void CSearchCallBookData::searchingQrzDataFinished(const QByteArray &body)
{
    report(body);
}

void CSearchCallBookData::searchingQthDataFinished(const QByteArray &body)
{
    report(body);
}

void CSearchCallBookData::searchingQrzRuDataFinished(const QByteArray &body)
{
    report(body);
}

void CSearchCallBookData::searchingQrzCqDataFinished(const QByteArray &body)
{
    report(body);
}

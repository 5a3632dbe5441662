#include "services/clublogmanager.h"

#include "app/hub/mainservices.h"
#include "config/personaldata.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"
#include "platform/installregistry.h"
#include "platform/userprompt.h"
#include "services/qslservice.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QHttpMultiPart>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcClubLog, "kova.services.clublog")

namespace {

QHttpPart clubLogPart(const QByteArray &type, const QByteArray &disposition, const QByteArray &body)
{
    QHttpPart part;
    part.setRawHeader("Content-Type", type);
    part.setRawHeader("Content-Disposition", disposition);
    part.setBody(body);
    return part;
}

// The own call: the main window's (the running contest's, else the personal
// one); without a main window the stored personal data's.
QString clubLogOwnCall()
{
    if (CMainServices *pMain = CMainServices::instance())
        return pMain->myCall();
    Settings settings;
    settings.beginGroup(PersonalData::groupName());
    return settings.value(QStringLiteral("call")).toString();
}

} // namespace

CClubLogManager::CClubLogManager(QObject *parent)
    : QObject(parent), m_clock([]() { return QDateTime::currentDateTimeUtc(); }), m_pNetwork(new ServiceNetwork(this))
{
    SQslSettings settings;
    settings.load(*CDBQuorvel::instance());
    m_bEnabled = settings.bUseClubLogService;
    m_stEmail = settings.stLoginClubLog;
    m_stPassword = settings.pwdClubLog.stSecret;
    m_stCall = clubLogOwnCall();
    m_stApiKey = InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey")).trimmed();
}

void CClubLogManager::setClock(std::function<QDateTime()> clock)
{
    if (clock)
        m_clock = std::move(clock);
}

bool CClubLogManager::uploadLog(const QString &stAdif, bool bClear)
{
    const char *pszMissing = nullptr;
    if (!m_bEnabled)
        pszMissing = "the service is switched off";
    else if (stAdif.isEmpty())
        pszMissing = "no QSOs";
    else if (m_stEmail.isEmpty())
        pszMissing = "the e-mail address is missing";
    else if (m_stPassword.isEmpty())
        pszMissing = "the password is missing";
    else if (m_stCall.isEmpty())
        pszMissing = "the own call is missing";
    else if (m_stApiKey.isEmpty())
        pszMissing = "the application key is missing in the installation record";
    if (pszMissing) {
        qCWarning(lcClubLog) << "no ClubLog upload:" << pszMissing;
        return false;
    }

    const QString stFile = QStringLiteral("kova4_clublog_")
                           + m_clock().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".adi");
    auto *pParts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    pParts->append(
        clubLogPart("file", "form-data; name=\"file\"; filename=\"" + stFile.toUtf8() + '"', stAdif.toUtf8()));
    pParts->append(clubLogPart("text", "form-data; name=\"email\";", m_stEmail.toUtf8()));
    pParts->append(clubLogPart("password", "form-data; name=\"password\";", m_stPassword.toUtf8()));
    pParts->append(clubLogPart("text", "form-data; name=\"callsign\";", m_stCall.toUtf8()));
    pParts->append(clubLogPart("text", "form-data; name=\"clear\";", bClear ? "1" : "0"));
    pParts->append(clubLogPart("text", "form-data; name=\"api\";", m_stApiKey.toUtf8()));

    const quint64 uId = m_pNetwork->post(
        ServiceAddresses::url(ServiceAddresses::Service::ClubLog, QStringLiteral("/putlogs.php")), pParts);
    ServiceReply reply;
    if (!qslservice::waitForReply(*m_pNetwork, uId, this, reply))
        return false; // deleted while waiting
    return slotNetworkReplyFinished(reply);
}

bool CClubLogManager::slotNetworkReplyFinished(const ServiceReply &reply)
{
    QString stBody;
    QString stError;
    const bool bOk = qslservice::replyText(reply, stBody, stError);
    if (!bOk)
        qCWarning(lcClubLog).noquote() << "the ClubLog upload failed:" << stError;
    UserPrompt::instance()->information(tr("ClubLog"), bOk ? stBody : stError + QLatin1Char(' ') + stBody);
    return bOk;
}

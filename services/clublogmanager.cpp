/*
 * Posts an ADIF text to ClubLog as a multipart form and shows the answer in a message box. The
 * constructor takes a snapshot of the login, own call and application key, so a later change of
 * the settings reaches only a newly made client. uploadLog() checks that snapshot, builds the
 * form, posts it and waits; slotNetworkReplyFinished() then turns the reply into a box and the
 * result.
 */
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

// The caller passes the whole disposition value, field name included; nothing is added or escaped
// here.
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
    : QObject(parent), m_clock([]() { return QDateTime::currentDateTimeUtc(); }),
      m_pNetwork(new ServiceNetwork(servicelimits::kClubLogUpload, this))
{
    SQslSettings settings;
    settings.load(*CDBQuorvel::instance());
    m_bEnabled = settings.bUseClubLogService;
    m_stEmail = settings.stLoginClubLog;
    m_stPassword = settings.pwdClubLog.stSecret;
    m_stCall = clubLogOwnCall();
    // Trimmed, so a key of nothing but blanks counts as missing in uploadLog().
    m_stApiKey = InstallRegistry::value(QStringLiteral("Kova4"), QStringLiteral("ClubLogApiKey")).trimmed();
}

void CClubLogManager::setClock(std::function<QDateTime()> clock)
{
    // An empty function is ignored and the old clock kept, since calling an empty std::function
    // throws.
    if (clock)
        m_clock = std::move(clock);
}

bool CClubLogManager::uploadLog(const QString &stAdif, bool bClear)
{
    QString stMissing;
    // The first hit wins and only that one is named: with the service off and the password empty,
    // the operator reads only about the switch.
    if (!m_bEnabled)
        stMissing = tr("the ClubLog service is switched off in the QSL settings");
    else if (stAdif.isEmpty())
        stMissing = tr("no QSOs");
    else if (m_stEmail.isEmpty())
        stMissing = tr("the e-mail address is missing in the QSL settings");
    else if (m_stPassword.isEmpty())
        stMissing = tr("the password is missing in the QSL settings");
    else if (m_stCall.isEmpty())
        stMissing = tr("the own call is missing");
    else if (m_stApiKey.isEmpty())
        stMissing = tr("the application key is missing in the installation record");
    if (!stMissing.isEmpty()) {
        qCWarning(lcClubLog).noquote() << "no ClubLog upload:" << stMissing;
        // The operator pressed the button: silence would look like success.
        UserPrompt::instance()->warning(tr("ClubLog"), tr("Nothing was sent to ClubLog: %1.").arg(stMissing));
        return false;
    }

    // A clock at 2024-03-05 07:08:09 UTC gives "kova4_clublog_20240305070809.adi". toUTC() makes a
    // clock that returns local time give the same name.
    const QString stFile = QStringLiteral("kova4_clublog_")
                           + m_clock().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".adi");
    auto *pParts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    pParts->append(
        clubLogPart("file", "form-data; name=\"file\"; filename=\"" + stFile.toUtf8() + '"', stAdif.toUtf8()));
    pParts->append(clubLogPart("text", "form-data; name=\"email\";", m_stEmail.toUtf8()));
    pParts->append(clubLogPart("password", "form-data; name=\"password\";", m_stPassword.toUtf8()));
    pParts->append(clubLogPart("text", "form-data; name=\"callsign\";", m_stCall.toUtf8()));
    // The flag travels as text: "1" asks for clearing, "0" does not.
    pParts->append(clubLogPart("text", "form-data; name=\"clear\";", bClear ? "1" : "0"));
    pParts->append(clubLogPart("text", "form-data; name=\"api\";", m_stApiKey.toUtf8()));

    // The number ties the wait below to this request; pParts is not touched again after this call.
    const quint64 uId = m_pNetwork->post(
        ServiceAddresses::url(ServiceAddresses::Service::ClubLog, QStringLiteral("/putlogs.php")), pParts);
    ServiceReply reply;
    // On false this object may already be gone, so no member may be used after it and the method
    // has to return at once.
    if (!qslservice::waitForReply(*m_pNetwork, uId, this, reply))
        return false; // deleted while waiting
    return slotNetworkReplyFinished(reply);
}

bool CClubLogManager::slotNetworkReplyFinished(const ServiceReply &reply)
{
    QString stBody;
    QString stError;
    // On success stBody holds the service's answer, which is shown to the operator as it came; on
    // failure stError holds the reason.
    const bool bOk = qslservice::replyText(reply, stBody, stError);
    if (!bOk) {
        // The reason already carries the service's own text.
        qCWarning(lcClubLog).noquote() << "the ClubLog upload failed:" << stError;
        UserPrompt::instance()->warning(tr("ClubLog"), tr("The upload to ClubLog failed: %1").arg(stError));
        return false;
    }
    UserPrompt::instance()->information(tr("ClubLog"), stBody);
    return true;
}

/*
 * Sends collected QSOs to eQSL as one ADIF file and reads the verdict out of the page that comes
 * back. setQsoList() fills m_lQsos, adifText() renders the list behind the login, and
 * uploadToEqsl() posts it through ServiceNetwork and waits. slotSQSLDataFinished() then searches
 * the page for its key words, informs the operator and yields the result.
 */
#include "services/sqslmanager.h"

#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"
#include "services/qslservice.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QHttpMultiPart>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEQsl, "kova.services.eqsl")

namespace {

// From the key word at iStart up to the next "<BR>" (without it), or to the
// end of the page; empty when the key word was not found.
QString eQslPiece(const QString &stPage, int iStart, const QString &stEnd)
{
    if (iStart < 0)
        return {};
    // The key word stays in the piece: "Result: 1 added<BR>Information: ..." gives "Result: 1
    // added". The comparison is case-sensitive, so a lower-case end tag is not seen and the piece
    // runs on to the end of the page.
    const int iEnd = stPage.indexOf(stEnd, iStart);
    return iEnd < 0 ? stPage.mid(iStart) : stPage.mid(iStart, iEnd - iStart);
}

} // namespace

CSQSLManager::CSQSLManager(QObject *parent, bool bAlwaysShow)
    : QObject(parent), m_bAlwaysShow(bAlwaysShow), m_pNetwork(new ServiceNetwork(servicelimits::kEQslUpload, this))
{
    SQslSettings settings;
    settings.load(*CDBQuorvel::instance());
    m_stLogin = settings.stLoginEQsl;
    m_stPassword = settings.pwdEQsl.stSecret;
}

bool CSQSLManager::setQsoList(const QsoData &qso)
{
    m_lQsos.append(qso);
    return true;
}

bool CSQSLManager::setQsoList(const QList<QsoData> &lQsos)
{
    m_lQsos.append(lQsos);
    return true;
}

QString CSQSLManager::adifText() const
{
    QString st = QsoData::adifHeader();
    // The login travels as plain fields inside the text, so the result of this method must not
    // reach a log.
    st += QsoData::adifField(QStringLiteral("EQSL_USER"), QString(), m_stLogin) + QLatin1Char('\n');
    st += QsoData::adifField(QStringLiteral("EQSL_PSWD"), QString(), m_stPassword) + QLatin1Char('\n');
    for (const QsoData &qso : m_lQsos)
        st += qso.toAdif() + QLatin1Char('\n');
    return st;
}

bool CSQSLManager::uploadToEqsl()
{
    auto *pParts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"Filename\"; filename=\"eqsl.adi\"");
    part.setBody(adifText().toUtf8());
    pParts->append(part);
    // Cleared once the text is built and before the wait: the local event loop may let other code
    // add QSOs, and those stay for the next upload.
    m_lQsos.clear();

    // post() takes over pParts in every case, also when it refuses the address, so nothing is
    // deleted here.
    const quint64 uId = m_pNetwork->post(
        ServiceAddresses::url(ServiceAddresses::Service::EQsl, QStringLiteral("/qslcard/ImportADIF.cfm")), pParts);
    ServiceReply reply;
    // On false this object no longer exists, so no member may be touched on the way out.
    if (!qslservice::waitForReply(*m_pNetwork, uId, this, reply))
        return false; // deleted while waiting
    return slotSQSLDataFinished(reply);
}

bool CSQSLManager::slotSQSLDataFinished(const ServiceReply &reply)
{
    bool bOk = false;
    QString stPage;
    QString stError;
    if (!qslservice::replyText(reply, stPage, stError)) {
        qCWarning(lcEQsl).noquote() << "the eQSL upload failed:" << stError;
        UserPrompt::instance()->warning(tr("eQSL error"), tr("The upload to eQSL failed: %1").arg(stError));
    } else {
        const QString stBr = QStringLiteral("<BR>");
        const int iResult = stPage.indexOf(QLatin1String("Result:"));
        const int iError = stPage.indexOf(QLatin1String("Error:"));
        const QString stResult = eQslPiece(stPage, iResult, stBr);
        const QString stInformation = eQslPiece(stPage, stPage.indexOf(QLatin1String("Information:")), stBr);
        const QString stErrorText = eQslPiece(stPage, iError, QStringLiteral("</BODY>"));
        QStringList lWarnings;
        // Each search begins one character past the last match, so every further warning gets its
        // own piece; indexOf() returns -1 after the last one and ends the loop.
        for (int i = stPage.indexOf(QLatin1String("Warning:"), 1); i >= 0;
             i = stPage.indexOf(QLatin1String("Warning:"), i + 1))
            lWarnings << eQslPiece(stPage, i, stBr);
        // Warnings do not make the upload fail; they only bring up the message below.
        bOk = iError < 0 && iResult >= 0;
        if (!bOk)
            qCWarning(lcEQsl) << "eQSL refused the upload or gave no result";
        if (iError >= 0 || !lWarnings.isEmpty() || m_bAlwaysShow) {
            const QString stCrLf = QStringLiteral("\r\n");
            // A key word that is missing from the page gives an empty piece, which shows as a
            // blank line.
            UserPrompt::instance()->warning(tr("eQSL success"), stResult + stCrLf + stInformation + stCrLf
                                                                    + lWarnings.join(stCrLf) + stCrLf + stErrorText
                                                                    + stCrLf);
        }
    }
    return bOk;
}

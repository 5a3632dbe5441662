/*
 * Talks to LoTW in two ways: an HTTP request for the report of confirmed QSOs, and an external
 * signing program for the upload. The login, location and program path are copied once in the
 * constructor, so later changes to the settings reach only clients made afterwards. Both
 * operations block their caller in a nested event loop in which this object may be deleted, so the
 * code after a wait touches members only once it knows that the client still exists. A download
 * leaves its failure reason in members until the next one; an upload's verdict is parsed from the
 * program's error output.
 */
#include "services/lotwmanager.h"

#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"
#include "services/qslservice.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QDir>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

Q_LOGGING_CATEGORY(lcLoTw, "kova.services.lotw")

namespace {

// One query item, both halves percent-encoded ("+" and "&" in a password
// stay what they are).
QString lotwQueryItem(const char *pszKey, const QString &stValue)
{
    return QString::fromLatin1(pszKey) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(stValue));
}

} // namespace

CLoTwManager::CLoTwManager(QObject *parent) : QObject(parent), m_iMaxReportBytes(qslservice::kMaxReplyBytes)
{
    // With a closed logbook load() returns early: login, password and location stay empty, so
    // downloadQsl and uploadQso both refuse before starting anything.
    SQslSettings settings;
    settings.load(*CDBQuorvel::instance());
    m_stLogin = settings.stLoginLoTW;
    m_stPassword = settings.pwdLoTW.stSecret;
    m_stLocation = settings.stLocationLoTW;
    m_stProgram = settings.stProgramLoTW;
}

void CLoTwManager::setProcessWaits(int iStartMs, int iFinishMs)
{
    // A value of zero or less resets that wait to the default instead of leaving an earlier
    // setting: (0, 500) gives 30000 and 500.
    m_iStartWaitMs = iStartMs > 0 ? iStartMs : kDefaultWaitMs;
    m_iFinishWaitMs = iFinishMs > 0 ? iFinishMs : kDefaultWaitMs;
}

QString CLoTwManager::downloadQsl(const QDateTime &since, const QDateTime &start, const QDateTime &end)
{
    // Cleared before the first return, so that the flag and the reason describe this call and not
    // an earlier one.
    m_bReportTooLarge = false;
    m_stDownloadError.clear();
    if (m_stLogin.isEmpty() || m_stPassword.isEmpty()) {
        m_stDownloadError = tr("the LoTW login or password is missing in the QSL settings");
        return {};
    }

    QStringList lItems {lotwQueryItem("login", m_stLogin), lotwQueryItem("password", m_stPassword),
                        lotwQueryItem("qso_query", QStringLiteral("1")),
                        lotwQueryItem("qso_qsl", QStringLiteral("yes"))};
    // An invalid bound adds no item. The times are formatted as they were passed, without
    // conversion to UTC, so the caller chooses the time zone. A space becomes %20 and a colon %3A:
    // "10:20:30" is sent as "10%3A20%3A30".
    if (since.isValid())
        lItems << lotwQueryItem("qso_qslsince", since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (start.isValid())
        lItems << lotwQueryItem("qso_startdate", start.toString(QStringLiteral("yyyy-MM-dd")))
               << lotwQueryItem("qso_starttime", start.toString(QStringLiteral("HH:mm:ss")));
    if (end.isValid())
        lItems << lotwQueryItem("qso_enddate", end.toString(QStringLiteral("yyyy-MM-dd")))
               << lotwQueryItem("qso_endtime", end.toString(QStringLiteral("HH:mm:ss")));
    QUrl url = ServiceAddresses::url(ServiceAddresses::Service::LoTW, QStringLiteral("/lotwuser/lotwreport.adi"));
    // The items are already percent-encoded; StrictMode takes the text as a finished query and
    // does not try to repair it as the tolerant mode would.
    url.setQuery(lItems.join(QLatin1Char('&')), QUrl::StrictMode);

    // The network object is this call's: a client deleted while it waits
    // takes it along, which ends the request.
    ServiceLimits limits = servicelimits::kConfirmationDownload;
    // The same limit goes to replyText below; left at its default, that check would still refuse a
    // report above 4 MiB.
    limits.iMaxBodyBytes = m_iMaxReportBytes;
    auto *pNetwork = new ServiceNetwork(limits, this);
    ServiceReply result;
    // After a deletion both this client and its child pNetwork are gone, so this path returns
    // without touching either.
    if (!qslservice::waitForReply(*pNetwork, pNetwork->get(url), this, result))
        return {};
    // The result is a copy of the reply, so it stays valid after the network object goes.
    pNetwork->deleteLater();

    QString stText;
    QString stError;
    if (!qslservice::replyText(result, stText, stError, m_iMaxReportBytes)) {
        // A transfer that was cut off may hold a body below the limit, so the size alone would not
        // tell; either sign is enough.
        m_bReportTooLarge = result.bTooLarge || result.body.size() > m_iMaxReportBytes;
        m_stDownloadError = stError;
        qCWarning(lcLoTw).noquote() << "the LoTW report download failed:" << stError;
        return {};
    }
    return stText;
}

bool CLoTwManager::uploadQso(const QString &stAdif)
{
    // Nothing starts without a location and a program to start.
    if (m_stLocation.isEmpty() || m_stProgram.isEmpty())
        return false;
    // Removed when this call returns, whichever way.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Kova4_LoTW_XXXXXX.adi"));
    if (!file.open())
        return false;
    const QByteArray adif = stAdif.toUtf8();
    // A short write shows in the count and a full disk often only in the flush, so both must
    // succeed before the program gets the file.
    const bool bWritten = file.write(adif) == adif.size() && file.flush();
    const QString stFile = file.fileName();
    // Closing lets the other program open the file; it stays on disk until the QTemporaryFile is
    // destroyed.
    file.close();
    if (!bWritten || stFile.isEmpty())
        return false;

    // Local, so that it outlives a client deleted while it waits; its
    // destructor kills a program still running.
    auto pProcess = std::make_unique<QProcess>();
    // Only the error output stays piped, because the verdict is read from it. The null input keeps
    // the program from waiting for typed text.
    pProcess->setStandardOutputFile(QProcess::nullDevice());
    pProcess->setStandardInputFile(QProcess::nullDevice());
    bool bStarted = false;
    bool bFinished = false;
    const int iFinishWaitMs = m_iFinishWaitMs; // no member is read once the wait may have outlived the client
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(pProcess.get(), &QProcess::started, &loop, [&]() {
        bStarted = true;
        // Restarts the one timer with the second wait, so by default an upload may take up to 30 +
        // 30 seconds.
        timer.start(iFinishWaitMs);
    });
    connect(pProcess.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [&]() {
        bFinished = true;
        loop.quit();
    });
    connect(pProcess.get(), &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError eError) {
        // No finished signal follows a failed start, so the wait must end here. A crash does emit
        // finished and is then judged by its output like a normal end.
        if (eError == QProcess::FailedToStart)
            loop.quit();
    });

    // A client deleted while it waits (its window closed) ends the wait.
    QPointer<CLoTwManager> pSelf(this);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Armed before start(), so that a started signal arriving inside that call replaces this wait
    // and is not overwritten by it.
    timer.start(m_iStartWaitMs);
    // The arguments go to the program as a list without a shell, so spaces in the location or path
    // need no quoting.
    pProcess->start(m_stProgram,
                    {QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-a"), QStringLiteral("all"),
                     QStringLiteral("-x"), QStringLiteral("-l"), m_stLocation, stFile});
    loop.exec();
    timer.stop();
    const bool bDeleted = !pSelf;

    if (!bStarted || !bFinished || bDeleted) {
        if (pProcess->state() != QProcess::NotRunning) {
            pProcess->kill();
            // Blocks without handling events, for at most 5 seconds.
            pProcess->waitForFinished(5000);
        }
        if (!bDeleted)
            qCWarning(lcLoTw) << (bStarted ? "the signing program did not end in time and was stopped"
                                           : "the signing program did not start");
        return false;
    }
    const QString stErr = QString::fromUtf8(pProcess->readAllStandardError());
    if (stErr.isEmpty())
        return false;

    QString stStatus;
    // The label has 13 characters and a blank follows, hence 14. For "Final Status:
    // Success(0)\r\n" at iKey 0 the newline is at 25, so mid(14, 11) gives "Success(0)\r" and the
    // chop removes the "\r". Without a newline stStatus stays empty and the upload counts as
    // failed.
    const int iKey = stErr.indexOf(QLatin1String("Final Status:"));
    if (iKey >= 0) {
        // The status line ends in "\r\n" where the signing program writes
        // text-mode output (Windows) and in "\n" on Linux: either ends it.
        const int iEnd = stErr.indexOf(QLatin1Char('\n'), iKey + 14);
        if (iEnd >= 0) {
            stStatus = stErr.mid(iKey + 14, iEnd - iKey - 14);
            if (stStatus.endsWith(QLatin1Char('\r')))
                stStatus.chop(1);
        }
    }
    if (stStatus.contains(QLatin1String("Success(0)"))) {
        UserPrompt::instance()->information(tr("LoTW result"), tr("Loading into LoTW successful"));
        return true;
    }
    // The log quotes the status line as the program wrote it, whatever ends it.
    QString stLine = iKey < 0 ? QStringLiteral("no status") : stErr.mid(iKey).section(QLatin1Char('\n'), 0, 0);
    if (stLine.endsWith(QLatin1Char('\r')))
        stLine.chop(1);
    qCWarning(lcLoTw).noquote() << "the signing program reported:" << stLine;
    UserPrompt::instance()->critical(tr("LoTW result"), tr("Loading into LoTW error"));
    return false;
}

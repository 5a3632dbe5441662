// The QSO list window's transfers with the QSL services: uploads of the
// chosen QSOs to ClubLog, eQSL and LoTW, the eQSL inbox and the LoTW report,
// card pictures and the single-QSO eQSL upload of a QSO dialog.
#include "app/widgets/progressdlg.h"
#include "config/dlgquorvelconfig.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logdb.h"
#include "logviews/qslconfirmations.h"
#include "logviews/searchresultsdlg.h"
#include "logviews/searchresultsform.h"
#include "platform/userprompt.h"
#include "qsoedit/ecardfile.h"
#include "qsoedit/manualqsodlg.h"
#include "services/clublogmanager.h"
#include "services/ecardviewer.h"
#include "services/lotwmanager.h"
#include "services/qslsettings.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"
#include "services/sqslmanager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Encodes the UTF-8 bytes, so a value cannot break up the query it is put into: "a&b" becomes
// "a%26b". The result is plain ASCII, which Latin-1 holds without loss.
QString enc(const QString &st)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(st));
}

QUrl eqslUrl(const QString &stPath)
{
    return ServiceAddresses::url(ServiceAddresses::Service::EQsl, stPath);
}

// A link taken from a page, refused when a segment of its path climbs.
bool linkClimbs(const QString &stLink)
{
    // The query is cut off first, as dots there are no path steps. Whole segments are compared:
    // "downloadedfiles/../x.adi" is refused, "downloadedfiles/a..b.adi" is not.
    QString stPath = stLink.section(QLatin1Char('?'), 0, 0);
    for (const QString &stSegment : stPath.split(QLatin1Char('/')))
        if (stSegment == QLatin1String(".") || stSegment == QLatin1String(".."))
            return true;
    return false;
}

} // namespace

void SearchResultsDlg::showProgress(CProgressDlg *pProgress, int iMax, int iStep, const QString &stAction)
{
    pProgress->setProgressData(0, iMax, iStep);
    // Null and empty differ here: a null action leaves the action text as it was, an empty one is
    // passed on.
    if (!stAction.isNull())
        pProgress->updateActionInfo(stAction);
    pProgress->updateStatusInfo(QString());
    pProgress->setWindowModality(Qt::WindowModal);
    pProgress->show();
    // Lets the dialog paint before the caller starts work that may keep the event loop waiting.
    QCoreApplication::processEvents();
}

void SearchResultsDlg::markUploaded(bool bTaken, const QSet<int> &setIds, int iFlagBit)
{
    // The marks go to the QSOs sent, and only when the service took them.
    if (bTaken)
        setQslStateOfQsos(setIds, iFlagBit, true, QDate::currentDate());
}

// Must run once, before the first eQSL request or LoTW download, as both rely on m_pProgress and
// the former on m_pNetwork. A second call would double the connections, and one click would then
// upload twice.
void SearchResultsDlg::connectQslActions()
{
    SSearchResultForm &ui = *m_pUi;
    m_pProgress = new CProgressDlg(this);
    // Each request sets the limits of its kind (eqslRequest): a page, inbox
    // or card larger than it may be is cut off while it arrives.
    m_pNetwork = new ServiceNetwork(this);
    connect(m_pNetwork, &ServiceNetwork::finished, this, &SearchResultsDlg::qslRequestFinished);
    connect(ui.btnExportLogToClubLog, &QPushButton::clicked, this, &SearchResultsDlg::slotSendClubLog);
    connect(ui.btnUploadQSL, &QPushButton::clicked, this, &SearchResultsDlg::slotSendEQSL);
    connect(ui.btnUploadLoTW, &QPushButton::clicked, this, &SearchResultsDlg::slotSendLoTW);
    connect(ui.btnDownloadQSL, &QPushButton::clicked, this, &SearchResultsDlg::onDownloadQSL);
    connect(ui.btnDownloadLoTW, &QPushButton::clicked, this, &SearchResultsDlg::onDownloadLoTW);
    // The window listens to its own signals. In the same thread these are direct calls, so the
    // slot has finished when emit returns; storeCardPicture's two signals are thus handled one
    // after the other.
    connect(this, &SearchResultsDlg::signalShowQSLCard, this, &SearchResultsDlg::slotShowQSLCard);
    connect(this, &SearchResultsDlg::signalStoreQSLCard, this, &SearchResultsDlg::slotStoreQSLCard);
    connect(this, &SearchResultsDlg::signalSendQSL, this, &SearchResultsDlg::slotSendQSL);
    connect(ui.checkBoxShowNew, &QCheckBox::stateChanged, this, &SearchResultsDlg::onChangedQSO);
    connect(ui.checkBoxShowUnknown, &QCheckBox::stateChanged, this, &SearchResultsDlg::onUnknownQSO);
    connect(ui.checkBoxSelectAllQsl, &QCheckBox::stateChanged, this, &SearchResultsDlg::onSelectAllQSL);
    connect(ui.pushButtonAddToLog, &QPushButton::clicked, this, &SearchResultsDlg::onAddToLog);
    connect(ui.pushButtonCloseQsl, &QPushButton::clicked, this, &SearchResultsDlg::onCloseQSLData);
}

// Returns false only when the user declines to upload the filtered records. Both outputs are
// filled in step: each id put into the set belongs to a QSO put into the list.
bool SearchResultsDlg::chooseUploadQsos(QList<QsoData> *pQsos, QSet<int> *pIds)
{
    collectSelection();
    // A copy, so that ids taken from the filter below do not become the user's selection.
    QSet<int> setIds = m_setSelected;
    if (setIds.isEmpty()) {
        if (!UserPrompt::instance()->question(tr("Log"), tr("No records selected! Upload all filterd records?")))
            return false;
        CLogDb log(this);
        for (quint32 uiId : log.selectRecIds(buildCriteria()))
            setIds.insert(int(uiId));
    }
    CLogDb log(this);
    for (int iId : qAsConst(setIds)) {
        const QsoData qso = log.selectQsoByRecId(quint32(iId));
        // An id whose QSO is gone is left out of both outputs, so markUploaded later marks just
        // what was sent. With 4, 7 and 9 chosen and 7 deleted, two QSOs and the ids 4 and 9 come
        // back.
        if (qso.uiRecId == 0)
            continue;
        pQsos->append(qso);
        pIds->insert(iId);
    }
    return true;
}

// The caller owns the dialog although it has a parent: deleting a child takes it off the parent's
// list, so it is not deleted twice.
std::unique_ptr<CProgressDlg> SearchResultsDlg::openUploadProgress(const QString &stAction)
{
    auto pProgress = std::make_unique<CProgressDlg>(this);
    showProgress(pProgress.get(), 0, 1, stAction);
    return pProgress;
}

namespace {

// One header for the whole upload, then one record per QSO. The order is that of a QSet, which is
// unspecified, so it need not follow time.
QString uploadAdif(const QList<QsoData> &lstQsos)
{
    QString st = QsoData::adifHeader();
    for (const QsoData &qso : lstQsos)
        st += qso.toAdif() + QLatin1Char('\n');
    return st;
}

} // namespace

void SearchResultsDlg::slotSendClubLog()
{
    QList<QsoData> lstQsos;
    QSet<int> setIds;
    if (!chooseUploadQsos(&lstQsos, &setIds))
        return;
    QMessageBox box(QMessageBox::Question, QStringLiteral("ClubLog"), tr("Upload selected records to ClubLog?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
    box.setDefaultButton(QMessageBox::No);
    box.setCheckBox(new QCheckBox(tr("Flush log before the new upload is processed")));
    UserPrompt::instance()->runDialog(&box);
    // The answer is read from the clicked button, not from runDialog's result, so anything but Yes
    // ends here without sending.
    if (box.clickedButton() != box.button(QMessageBox::Yes))
        return;
    const bool bClear = box.checkBox()->isChecked();
    const auto pProgress = openUploadProgress(tr("sending data to ClubLog service...."));
    auto *pClient = new CClubLogManager(this);
    // Unlike the eQSL and LoTW uploads, this one sets no sent marks afterwards.
    pClient->uploadLog(uploadAdif(lstQsos), bClear);
    pProgress->close();
}

void SearchResultsDlg::slotSendEQSL()
{
    QList<QsoData> lstQsos;
    QSet<int> setIds;
    if (!chooseUploadQsos(&lstQsos, &setIds))
        return;
    auto pProgress = openUploadProgress(tr("sending QSL data ...."));
    auto *pClient = new CSQSLManager(this, true);
    pClient->setQsoList(lstQsos);
    // The result decides about the marks: on false the QSOs keep their present state and can be
    // chosen again.
    const bool bOk = pClient->uploadToEqsl();
    pProgress->close();
    pProgress.reset();
    markUploaded(bOk, setIds, QsoData::QslSentEQsl);
}

void SearchResultsDlg::slotSendLoTW()
{
    QList<QsoData> lstQsos;
    QSet<int> setIds;
    if (!chooseUploadQsos(&lstQsos, &setIds))
        return;
    auto pProgress = openUploadProgress(tr("sending QSL data ...."));
    auto *pClient = new CLoTwManager(this);
    // LoTW gets the finished ADIF text, whereas the eQSL manager is given the records themselves.
    const bool bOk = pClient->uploadQso(uploadAdif(lstQsos));
    pProgress->close();
    pProgress.reset();
    markUploaded(bOk, setIds, QsoData::QslSentLoTW);
}

void SearchResultsDlg::onDownloadQSL()
{
    // The old rows go before the request starts, so a failed download leaves an empty list and not
    // the previous one.
    m_pUi->allQslTableWidget->setRowCount(0);
    eqslRequest(1);
}

// Starts one step of an eQSL exchange; qslRequestFinished takes the reply and calls back for the
// next. The inbox runs 1, 3, 5, a card 10, 11, and sending one QSO is 12 alone. Type 0 ends an
// exchange by closing the progress dialog. The address is chosen by m_iQslRequest, not by iType.
void SearchResultsDlg::eqslRequest(int iType, const QString &stLink)
{
    if (iType == 0) {
        m_pProgress->close();
        return;
    }
    SQslSettings settings;
    // Only the opening steps load the settings. For 5 and 11 they stay at their defaults, as those
    // addresses are built from the link alone.
    if (iType == 1 || iType == 10 || iType == 12) {
        settings.load(*CDBQuorvel::instance());
        // The request is not resumed after the settings dialog; the user has to start it again.
        if (!settings.bUseQslService) {
            if (UserPrompt::instance()->question(
                    tr("Warning"), tr("There are not settings for QSL Service.\nDo you want to set it right now?"))) {
                CDlgQuorvelConfig dlg(this, CDlgQuorvelConfig::QslSettingsPage);
                UserPrompt::instance()->runDialog(&dlg);
            }
            return;
        }
        if (settings.stQslServiceType != QLatin1String("eqsl")) {
            m_iQslRequest = 0;
            UserPrompt::instance()->warning(
                tr("Warning"), tr("eQSL is not the QSL service chosen in the settings: nothing was sent."));
            return;
        }
        // Only the inbox changes its number, from 1 to 3; 10 and 12 are kept, and the caller has
        // already put the QSO into m_currentRecord for them.
        m_iQslRequest = iType == 1 ? 3 : iType;
        m_pProgress->setProgressData(0, 5, 1);
        m_pProgress->updateStatusInfo(tr("Loading data QSL data...."));
        m_pProgress->setWindowModality(Qt::WindowModal);
        m_pProgress->show();
        m_pProgress->stepIt();
    }
    const QString &stLogin = settings.stLoginEQsl;
    const QString &stPassword = settings.pwdEQsl.stSecret;
    QUrl url;
    switch (m_iQslRequest) {
    // The answer is a page that names the inbox file, not the file itself; handleInboxPage looks
    // for the name.
    case 3:
        m_pProgress->updateActionInfo(tr("connecting ...."));
        url = eqslUrl(QStringLiteral("/qslcard/DownloadInBox.cfm/?UserName=") + enc(stLogin)
                      + QStringLiteral("&Password=") + enc(stPassword));
        break;
    // The link starts at "downloadedfiles", so "downloadedfiles/x1.adi" becomes
    // "/qslcard/downloadedfiles/x1.adi".
    case 5:
        m_pProgress->updateActionInfo(tr("data transfer ...."));
        url = eqslUrl(QStringLiteral("/qslcard/") + stLink);
        break;
    case 10: {
        m_pProgress->updateActionInfo(tr("connecting ...."));
        // All date and time parts come from the UTC value, since the conversion can change the
        // day: 01:30 on 1 May at UTC+2 is 23:30 on 30 April, and month and day are then sent as 4
        // and 30.
        const QDateTime dt = m_currentRecord.startTime().toUTC();
        // Joined, not arg()-filled: an encoded value holds "%" itself.
        const QString stQuery =
            QStringLiteral("?UserName=") + enc(stLogin) + QStringLiteral("&Password=") + enc(stPassword)
            + QStringLiteral("&CallsignFrom=") + enc(m_currentRecord.stCall) + QStringLiteral("&QSOYear=")
            + QString::number(dt.date().year()) + QStringLiteral("&QSOMonth=") + QString::number(dt.date().month())
            + QStringLiteral("&QSODay=") + QString::number(dt.date().day()) + QStringLiteral("&QSOHour=")
            + QString::number(dt.time().hour()) + QStringLiteral("&QSOMinute=") + QString::number(dt.time().minute())
            + QStringLiteral("&QSOBand=") + enc(m_currentRecord.stBand) + QStringLiteral("&QSOMode=")
            + enc(m_currentRecord.stMode);
        url = eqslUrl(QStringLiteral("/qslcard/GeteQSL.cfm/") + stQuery);
        break;
    }
    // The card link starts at "CFFileServlet" and hangs off the server's root, not off
    // "/qslcard/".
    case 11:
        m_pProgress->updateActionInfo(tr("data transfer ...."));
        url = eqslUrl(QStringLiteral("/") + stLink);
        break;
    case 12: {
        // An ADIF field states its length before the value: the login "USER1" gives
        // "<EQSL_USER:5>USER1". The values go in unencoded because the whole text is encoded once
        // below.
        const QString stText = QsoData::adifHeader() + QStringLiteral("<EQSL_USER:") + QString::number(stLogin.size())
                               + QLatin1Char('>') + stLogin + QStringLiteral("<EQSL_PSWD:")
                               + QString::number(stPassword.size()) + QLatin1Char('>') + stPassword
                               + QStringLiteral("<EOH>") + m_currentRecord.toAdif();
        url = eqslUrl(QStringLiteral("/qslcard//importADIF.cfm?ADIFData=") + enc(stText));
        break;
    }
    default:
        return;
    }
    QCoreApplication::processEvents();
    // The network object is shared by all steps, so the limit is set anew before each request.
    m_pNetwork->setLimits(m_iQslRequest == 5    ? servicelimits::kConfirmationDownload
                          : m_iQslRequest == 11 ? servicelimits::kEQslCard
                                                : servicelimits::kEQslPage);
    // The address carries the login: never logged or shown.
    m_urlPending = url;
    // Only the newest id is remembered; the reply to an earlier request that is still running will
    // be ignored.
    m_uPendingRequest = m_pNetwork->get(url);
}

// Leaves one of two results for qslRequestFinished: a link with m_iQslRequest at 5, or a warning
// already shown with m_iQslRequest at 0.
void SearchResultsDlg::handleInboxPage(const QString &stBody, QString *pstLink)
{
    const int a = stBody.indexOf(QLatin1String("downloadedfiles"));
    // The ending is searched from the folder name onwards, and the 4 below is the length of
    // ".adi". For "downloadedfiles/x1.adi" at 100, a is 100 and e is 118, so 22 characters are
    // taken.
    const int e = a < 0 ? -1 : stBody.indexOf(QLatin1String(".adi"), a, Qt::CaseInsensitive);
    if (a >= 0 && e >= 0 && !linkClimbs(stBody.mid(a, e + 4 - a))) {
        *pstLink = stBody.mid(a, e + 4 - a);
        m_pProgress->updateActionInfo(tr("Downloading data ..."));
        m_iQslRequest = 5;
        return;
    }
    QString stText = stBody;
    // Line ends become tags so that the search for "<" below stops at them too: "Error: bad
    // login\r\nNext" is cut to "Error: bad login".
    stText.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    const int b = stText.indexOf(QLatin1String("Error"), 0, Qt::CaseInsensitive);
    if (b >= 0) {
        const int iEnd = stText.indexOf(QLatin1Char('<'), b);
        stText = iEnd < 0 ? stText.mid(b) : stText.mid(b, iEnd - b);
    }
    // An answer with nothing to read still says what happened.
    if (serviceAnswerText(stText.toUtf8()).isEmpty())
        stText = tr("%1: the inbox could not be downloaded: the answer names no inbox file and gives no reason.")
                     .arg(qslconfirm::serviceName(qslconfirm::EQsl));
    UserPrompt::instance()->warning(tr("Download QSL"), stText);
    m_pProgress->stepIt();
    QCoreApplication::processEvents();
    m_iQslRequest = 0;
}

void SearchResultsDlg::storeCardPicture(const ServiceReply &reply)
{
    // Only a whole picture is named in the log; anything else leaves the
    // card to be fetched again.
    if (!reply.bOk || reply.iStatus != 200)
        return;
    // The file name is the last path segment of the address just requested, so m_urlPending must
    // still be that of the card step.
    const QString stName = storeCardFile(m_urlPending.fileName(), reply.body);
    if (stName.isEmpty())
        return;
    m_currentRecord.stCardFileName = stName;
    // One copy for both signals: they carry the same record even if m_currentRecord changes while
    // the viewer opened by the first is up. The name is set by now, so slotShowQSLCard opens the
    // file and does not fetch again.
    const QsoData qso = m_currentRecord;
    emit signalShowQSLCard(qso);
    emit signalStoreQSLCard(qso);
}

void SearchResultsDlg::failEQslRequest(const ServiceReply &reply)
{
    const QString stService = qslconfirm::serviceName(qslconfirm::EQsl);
    const QString stReason = serviceFailureText(reply);
    QString stText;
    // The step that failed picks the message, so the text has to be built before m_iQslRequest is
    // reset below; the default branch is for sending a QSO.
    switch (m_iQslRequest) {
    case 3:
    case 5:
        stText = tr("%1: the confirmations could not be downloaded (%2).").arg(stService, stReason);
        break;
    case 10:
    case 11:
        stText = tr("%1: the card of %2 could not be fetched (%3).").arg(stService, m_currentRecord.stCall, stReason);
        break;
    default:
        stText = tr("%1: the QSO with %2 was not sent (%3).").arg(stService, m_currentRecord.stCall, stReason);
        break;
    }
    m_iQslRequest = 0;
    // Closed before the warning, so that the window-modal progress dialog does not stay up behind
    // it.
    m_pProgress->close();
    UserPrompt::instance()->warning(tr("Download QSL"), stText);
}

void SearchResultsDlg::qslRequestFinished(quint64 uId, const ServiceReply &reply)
{
    // Drops the reply to a request that a newer one has replaced; its body would otherwise be read
    // as the answer to the wrong step.
    if (uId != m_uPendingRequest)
        return;
    m_uPendingRequest = 0;
    m_pProgress->stepIt();
    QCoreApplication::processEvents();
    if (!reply.bOk && m_iQslRequest != 0) {
        failEQslRequest(reply);
        return;
    }
    QString stLink;
    // Text is read up to the first zero byte. A card picture may well contain such bytes, so step
    // 11 uses reply.body and not stBody.
    const int iZero = reply.body.indexOf('\0');
    const QString stBody = QString::fromUtf8(iZero < 0 ? reply.body : reply.body.left(iZero));
    switch (m_iQslRequest) {
    case 3:
        handleInboxPage(stBody, &stLink);
        // The inbox page gave no link and the user has been told; what remains is closing the
        // progress dialog.
        if (m_iQslRequest == 0) {
            eqslRequest(0);
            return;
        }
        break;
    case 5:
        m_pProgress->close();
        // Measured on the raw bytes and before any parsing, so an oversized download never reaches
        // processQslAdif.
        if (reply.body.size() > qslconfirm::kMaxDownloadBytes) {
            m_iQslRequest = 0;
            UserPrompt::instance()->warning(tr("Download QSL"),
                                            tr("%1: the download is larger than 50 MB and was not taken.")
                                                .arg(qslconfirm::serviceName(qslconfirm::EQsl)));
            return;
        }
        // m_iQslRequest is still 5 while this runs; the LoTW path sets its own value before the
        // same call.
        processQslAdif(stBody);
        return;
    case 10: {
        const int a = stBody.indexOf(QLatin1String("CFFileServlet"));
        // Reset first and raised to 11 only when a usable picture link is found. Otherwise the
        // call at the end gets 0 and just closes the progress dialog.
        m_iQslRequest = 0;
        if (a >= 1) {
            int e = stBody.indexOf(QLatin1String(".JPG"), a, Qt::CaseInsensitive);
            if (e < 0)
                e = stBody.indexOf(QLatin1String(".PNG"), a, Qt::CaseInsensitive);
            if (e >= 0 && !linkClimbs(stBody.mid(a, e + 4 - a))) {
                // ".JPG" and ".PNG" both have four characters, so the same length serves either
                // ending.
                stLink = stBody.mid(a, e + 4 - a);
                m_pProgress->updateActionInfo(tr("Downloading data ..."));
                m_iQslRequest = 11;
            }
        }
        break;
    }
    case 11:
        // Closed first: the stored card may be shown at once.
        m_pProgress->close();
        m_iQslRequest = 0;
        storeCardPicture(reply);
        return;
    // The reply to a sent QSO ends here: with 0 the call below only closes the progress dialog.
    default:
        m_iQslRequest = 0;
        break;
    }
    m_pProgress->stepIt();
    QCoreApplication::processEvents();
    // Starts the following step, 5 or 11, with the link found, or ends the exchange with 0.
    eqslRequest(m_iQslRequest, stLink);
}

void SearchResultsDlg::onDownloadLoTW()
{
    showProgress(m_pProgress, 0, 0, tr("Downloading data from LoTW..."));
    auto pClient = std::make_unique<CLoTwManager>(this);
    // The report of a large log is many megabytes; it is cut off while it
    // arrives only past the limit of every confirmation download.
    pClient->setMaxReportBytes(qslconfirm::kMaxDownloadBytes);
    const QString stReport = pClient->downloadQsl(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
    // Both results live in the client, so they are fetched before it is destroyed.
    const bool bTooLarge = pClient->reportTooLarge();
    const QString stError = pClient->downloadError();
    pClient.reset();
    m_pProgress->close();
    // Names the service before processQslAdif runs, as this member is shared with the eQSL steps.
    m_iQslRequest = qslconfirm::LoTW;
    // Tested before the error text, so a report cut off for its size is reported as too large even
    // if an error is set as well.
    if (bTooLarge) {
        UserPrompt::instance()->warning(tr("Download QSL"),
                                        tr("%1: the download is larger than 50 MB and was not taken.")
                                            .arg(qslconfirm::serviceName(qslconfirm::LoTW)));
        return;
    }
    if (!stError.isEmpty()) {
        UserPrompt::instance()->warning(tr("Download QSL"),
                                        tr("%1: the confirmations could not be downloaded (%2).")
                                            .arg(qslconfirm::serviceName(qslconfirm::LoTW), stError));
        return;
    }
    processQslAdif(stReport);
}

// Can run twice for one card: without a file name it starts the fetch, and storeCardPicture then
// signals again with the name set, which leads to the part that shows the file.
void SearchResultsDlg::slotShowQSLCard(QsoData _qso)
{
    if (_qso.stCardFileName.isEmpty()) {
        // The request, the failure message and storeCardPicture all read the QSO from
        // m_currentRecord, so it is set first.
        m_currentRecord = _qso;
        eqslRequest(10);
        return;
    }
    // Named already: nothing is fetched. An open QSO dialog shows the
    // picture in its preview (takeCardFile); else the viewer shows it.
    if (m_pQsoDialog)
        return;
    // An empty path or a file that cannot be opened ends quietly, with no viewer and no message.
    QFile file(cardFilePath(_qso.stCardFileName));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Decoded before the viewer is made, so data that yields no image does not open an empty
    // window.
    const QImage card = decodeCardPicture(file.readAll());
    if (card.isNull())
        return;
    ECardViewer viewer(card, this);
    UserPrompt::instance()->runDialog(&viewer);
}

// List entries are matched by id, call and start time together, because QSOs the log lacks all
// share the id 0.
void SearchResultsDlg::slotStoreQSLCard(QsoData _qso)
{
    CLogDb log;
    // Only a QSO with a record id is in the log to be updated; for others the card name is kept in
    // the lists alone.
    if (_qso.uiRecId != 0)
        log.updateQso(_qso, _qso);
    // A downloaded confirmation keeps its card too (an unknown QSO takes
    // it into the log with Add to log).
    for (QList<QsoData> *pList : {&m_lstQslData, &m_lstQslShown})
        for (QsoData &qso : *pList)
            if (qso.uiRecId == _qso.uiRecId && qso.stCall == _qso.stCall && qso.startTime() == _qso.startTime())
                qso.stCardFileName = _qso.stCardFileName;
    // Told last, when log and lists already hold the name. This is how an open dialog gets its
    // picture, as slotShowQSLCard shows none then.
    if (m_pQsoDialog)
        m_pQsoDialog->takeCardFile(_qso);
}

void SearchResultsDlg::slotSendQSL(QsoData _qso)
{
    // Set before the request, which builds the ADIF record from m_currentRecord; a failure message
    // takes the call from it too.
    m_currentRecord = _qso;
    eqslRequest(12);
}

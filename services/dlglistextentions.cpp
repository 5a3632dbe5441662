/*
 * Lists add-ons in a tree, collects the ticked ones and installs them. Ticks pass through
 * onItemClicked(), which keeps m_picked in step; accept() then runs install() for the picked items
 * not yet installed. Each one is downloaded under a "_tmp" name, compared with the digest of its
 * list, renamed and, when it is a package, applied. The network client lives only while accept()
 * works, and install(), download() and fetch() rely on it and on the open progress window.
 * applySqlUpdates() is a separate way in that runs waiting updates without any download.
 */
#include "dlglistextentions.h"

#include "ui_dlglistextentions.h"

#include "app/widgets/progressdlg.h"
#include "logbook/cdbquorvel.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "services/addonplaces.h"
#include "services/extentionmodel.h"
#include "services/extentionpackage.h"
#include "services/serviceaddresses.h"
#include "services/servicenetwork.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShowEvent>

#include <limits>

namespace {

using Col = CExtentionTreeItem::EColumn;

// fetch() counts from 0 up to and including this number, so it sends at most six requests.
const int kMaxRedirects = 5;

// Gives an empty text when the file cannot be opened. install() then sees a mismatch, because it
// has already turned away entries with an empty digest.
QString fileDigest(const QString &stPath, QCryptographicHash::Algorithm eAlgorithm)
{
    QFile file(stPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(eAlgorithm);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The file name a download is kept under: the last part of its path, when
// that is a plain name.
QString downloadName(const QString &stWebPath)
{
    // "maps/world.zip" gives "world.zip", while "maps/" gives an empty name. A backslash is
    // refused because it separates folders on Windows and could lead out of the target folder.
    // download() reports an empty result as a missing file name.
    const QString stName = stWebPath.split(QLatin1Char('/')).last();
    if (stName.isEmpty() || stName == QLatin1String(".") || stName == QLatin1String("..")
        || stName.contains(QLatin1Char('\\')))
        return {};
    return stName;
}

} // namespace

// The list is borrowed and has to outlive the dialog, because install() marks entries in it. When
// it is null no model is made, and the other methods test m_pModel before they use the tree.
CDlgListExtentions::CDlgListExtentions(QList<CExtentionData> *pList, QWidget *parent)
    : QDialog(parent), m_pUi(std::make_unique<Ui::CDlgListExtentions>()), m_pList(pList)
{
    initExtentionResources();
    m_pUi->setupUi(this);
    m_pUi->btnSettings->hide();
    m_pUi->chkKeepInTray->setChecked(false);
    m_pUi->chkKeepInTray->hide();
    connect(m_pUi->okButton, &QPushButton::clicked, this, &CDlgListExtentions::accept);
    connect(m_pUi->btnClose, &QPushButton::clicked, this, &CDlgListExtentions::reject);
    if (!m_pList)
        return;
    m_pModel = new CModelExtentions(*m_pList, this);
    m_pUi->treeListExtentions->setModel(m_pModel);
    connect(m_pUi->treeListExtentions, &QTreeView::clicked, this, &CDlgListExtentions::onItemClicked);
    connect(this, &CDlgListExtentions::signalAutoStart, this, &CDlgListExtentions::slotAutoStart);
    m_pUi->treeListExtentions->expandAll();
    // The kind words and titles are read whole, not cut at a default width.
    for (int iColumn : {int(Col::ColType), int(Col::ColTitle), int(Col::ColOfferedDate)})
        m_pUi->treeListExtentions->resizeColumnToContents(iColumn);
}

CDlgListExtentions::~CDlgListExtentions() = default;

QString CDlgListExtentions::targetFolder(const QString &stKind)
{
    return AddOnPlaces::kindFolder(stKind);
}

void CDlgListExtentions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QCoreApplication::processEvents();
    if (!m_pModel)
        return;
    CExtentionTreeItem *pRoot = m_pModel->rootItem();
    for (int iCategory = 0; iCategory < pRoot->childCount(); ++iCategory) {
        CExtentionTreeItem *pCategory = pRoot->child(iCategory);
        const QModelIndex categoryIndex = m_pModel->index(iCategory, 0);
        for (int iRow = 0; iRow < pCategory->childCount(); ++iRow) {
            if (pCategory->child(iRow)->data(Col::ColType).toString() != QLatin1String("sql"))
                continue;
            // Uses the click handler so that the tick and m_picked change together. Showing the
            // dialog again does not untick the row, because the handler returns early for a ticked
            // "sql" row.
            onItemClicked(m_pModel->index(iRow, Col::ColInstall, categoryIndex));
            m_pUi->treeListExtentions->expand(categoryIndex);
            // From here on reject() asks before it closes, until accept() clears the flag.
            m_bCritical = true;
        }
    }
    // Rows count for the widths only once the view is laid out.
    m_pUi->treeListExtentions->resizeColumnToContents(Col::ColType);
    QCoreApplication::processEvents();
}

void CDlgListExtentions::onItemClicked(const QModelIndex &index)
{
    if (!m_pModel || !index.isValid() || index.column() != Col::ColInstall)
        return;
    CExtentionTreeItem *pItem = m_pModel->itemAt(index);
    // Rows with children, or with too few columns to hold the installed mark, are not add-ons and
    // cannot be ticked.
    if (pItem->childCount() > 0 || pItem->columnCount() <= Col::ColInstalled)
        return;
    // An "sql" row can be ticked but not unticked, so the operator cannot drop an update that
    // showEvent() has picked.
    if (pItem->data(Col::ColType).toString() == QLatin1String("sql") && pItem->m_bChecked)
        return;
    pItem->m_bChecked = !pItem->m_bChecked;
    m_pModel->itemChanged(pItem);
    // Items are appended as they are ticked, so they are installed in that order.
    if (pItem->m_bChecked)
        m_picked.append(pItem);
    else
        m_picked.removeAll(pItem);
}

void CDlgListExtentions::slotAutoStart()
{
    accept();
}

// Installs the picked add-ons and leaves the dialog open, since QDialog::accept() is not called;
// the operator sees the new marks and closes it with reject().
void CDlgListExtentions::accept()
{
    if (!m_picked.isEmpty()) {
        m_pProgress = new CProgressDlg(this);
        m_pProgress->setProgressData(0, 100, 1);
        m_pProgress->updateActionInfo(QString());
        m_pProgress->updateStatusInfo(QStringLiteral("please wait ...."));
        // Events are handled during the downloads. The modal window keeps clicks off the tree,
        // which would otherwise change m_picked while the loop below walks it.
        m_pProgress->setWindowModality(Qt::WindowModal);
        m_pProgress->show();
        QCoreApplication::processEvents();
        m_pNetwork = new ServiceNetwork(servicelimits::kAddOnPackage, this);
        // A file past the package cap is cut off as it arrives.
        m_pNetwork->setMaxBodyBytes(CExtentionPackage::kMaxPackageBytes);
        connect(m_pNetwork, &ServiceNetwork::downloadProgress, this,
                [this](quint64, qint64 iReceived, qint64 iTotal) { updateDownloadProgress(iReceived, iTotal); });
        // m_picked is not emptied afterwards. A later accept() passes over the items that were
        // installed and tries the failed ones again.
        for (CExtentionTreeItem *pItem : qAsConst(m_picked))
            if (!pItem->data(Col::ColInstalled).toBool())
                install(pItem);
        delete m_pNetwork;
        m_pNetwork = nullptr;
        m_pProgress->hide();
        delete m_pProgress;
        // Must be null again: runPackageStep() opens its own window only when this pointer is
        // null, and would otherwise use a deleted one.
        m_pProgress = nullptr;
    }
    m_bCritical = false;
    if (m_pModel)
        m_pUi->treeListExtentions->expandAll();
}

// Takes one add-on from download to installed mark. Each failure before the mark returns early, so
// the item stays uninstalled and can be tried again.
void CDlgListExtentions::install(CExtentionTreeItem *pItem)
{
    const QString stTitle = pItem->data(Col::ColTitle).toString();
    m_pProgress->updateActionInfo(QStringLiteral("Loading ") + stTitle);
    m_pProgress->setProgressData(0, 100, 1);
    QCoreApplication::processEvents();

    const bool bUpdateList = pItem->data(Col::ColFromUpdateList).toBool();
    const QString stSha256 = pItem->data(Col::ColSha256).toString();
    // ColDigest is taken as an MD5 only for rows of the update list; other rows need a SHA-256.
    // With neither, the add-on is turned away before anything is requested.
    const QString stMd5 = bUpdateList ? pItem->data(Col::ColDigest).toString() : QString();
    if (stSha256.isEmpty() && stMd5.isEmpty()) {
        UserPrompt::instance()->information(
            tr("Downloading error"),
            tr("%1 is listed without a digest and cannot be checked; it is not installed.").arg(stTitle));
        return;
    }
    const QString stPath = download(pItem);
    if (stPath.isEmpty())
        return;
    const QString stTmp = stPath + QStringLiteral("_tmp");
    // SHA-256 decides whenever the list gives one, and MD5 only without it. Case is ignored
    // because toHex() writes lower case while a list may write "AB12" for "ab12".
    const bool bGood = stSha256.isEmpty()
                           ? fileDigest(stTmp, QCryptographicHash::Md5).compare(stMd5, Qt::CaseInsensitive) == 0
                           : fileDigest(stTmp, QCryptographicHash::Sha256).compare(stSha256, Qt::CaseInsensitive) == 0;
    if (!bGood) {
        QFile::remove(stTmp);
        UserPrompt::instance()->information(
            tr("Downloading error"),
            tr("%1 does not match the digest of the list and was deleted; it is not installed.").arg(stTitle));
        return;
    }
    // A verified download replaces a file of the same name.
    QFile::remove(stPath);
    if (!QFile::rename(stTmp, stPath)) {
        QFile::remove(stTmp);
        UserPrompt::instance()->information(tr("Downloading error"),
                                            tr("Unable to save the file %1: %2.").arg(stPath, tr("rename failed")));
        return;
    }
    // The suffix decides what follows: ".sql_upd" waits for the next start, ".sql" and ".zip" are
    // applied now, and other files are finished once they lie in their folder.
    bool bDone = true;
    CDBQuorvel *pStore = CDBQuorvel::instance();
    if (stPath.endsWith(QLatin1String(".sql_upd"))) {
        // Run at the next start, which checks this record first.
        if (pStore->beginGroup(CExtentionPackage::verifiedGroup())) {
            // Keyed by the bare file name. The SHA-256 is computed from the saved file, as the
            // list may have given only an MD5.
            pStore->setValue(QFileInfo(stPath).fileName(), CExtentionPackage::fileSha256(stPath));
            pStore->endGroup();
        }
    } else if (stPath.endsWith(QLatin1String(".sql")) || stPath.endsWith(QLatin1String(".zip"))) {
        bDone = applyPackage(stPath);
    }
    if (!bDone)
        return;
    pItem->setData(Col::ColInstalled, true);
    m_pModel->itemChanged(pItem);
    const QString stWebPath = pItem->data(Col::ColWebPath).toString();
    if (pStore->beginGroup(QStringLiteral("ExtrasInstalled"))) {
        // Keyed by the web path; the value is the MD5 for a row of the update list and the offered
        // date for other rows.
        pStore->setValue(stWebPath, bUpdateList ? stMd5 : pItem->data(Col::ColOfferedDate).toString());
        pStore->endGroup();
    }
    if (m_pList) {
        const QString stKind = pItem->data(Col::ColType).toString();
        for (CExtentionData &entry : *m_pList) {
            // Kind and web path together identify the entry; the first match gets the mark, so
            // that the caller's list agrees with the tree.
            if (entry.m_stType == stKind && entry.m_stWebPath == stWebPath) {
                entry.m_bInstalled = true;
                break;
            }
        }
    }
}

// Returns the final path although the bytes lie in that path plus "_tmp"; install() renames the
// file after its check. An empty result means failure, and the operator has already been told or
// has declined a redirect.
QString CDlgListExtentions::download(CExtentionTreeItem *pItem)
{
    const QString stWebPath = pItem->data(Col::ColWebPath).toString();
    const QString stName = downloadName(stWebPath);
    const QString stFolder = targetFolder(pItem->data(Col::ColType).toString());
    const QString stPath = stFolder + QLatin1Char('/') + stName;
    const QString stTmp = stPath + QStringLiteral("_tmp");
    QDir().mkpath(stFolder);
    QFile probe(stTmp);
    // Creating the file first shows an unwritable folder before any data is loaded. With an empty
    // name the test stops early, so no file called just "_tmp" is made.
    if (stName.isEmpty() || !probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UserPrompt::instance()->information(
            tr("Downloading error"), tr("Unable to save the file %1: %2.")
                                         .arg(stTmp, stName.isEmpty() ? tr("no file name") : probe.errorString()));
        return {};
    }
    probe.close();
    // Rows of the update list carry a full address. For other rows the path is joined to the
    // list's address as plain text, so a slash between them must come from one of the two.
    const QUrl url = pItem->data(Col::ColFromUpdateList).toBool()
                         ? QUrl(stWebPath)
                         : QUrl(ServiceAddresses::address(ServiceAddresses::Service::AddOnList) + stWebPath);
    if (!fetch(url, stTmp)) {
        QFile::remove(stTmp);
        return {};
    }
    return stPath;
}

// Loads the address into stTmp, following redirects one at a time. When it returns false,
// download() removes the temporary file.
bool CDlgListExtentions::fetch(QUrl url, const QString &stTmp)
{
    for (int iRedirect = 0; iRedirect <= kMaxRedirects; ++iRedirect) {
        if (url.scheme() != QLatin1String("https"))
            qWarning("Add-ons: a file address on %s refused: only https is used", qPrintable(url.host()));
        const ServiceReply reply = m_pNetwork->getAndWait(url);
        // A 3xx answer without a Location header cannot be followed and drops to the checks below.
        if (reply.iStatus >= 300 && reply.iStatus < 400 && !reply.header("Location").isEmpty()) {
            // resolved() also handles a relative Location: "/new/a.zip" keeps the present scheme
            // and host.
            const QUrl target = url.resolved(QUrl(QString::fromUtf8(reply.header("Location"))));
            // port(443) fills in the default, so an address without a port equals one that names
            // 443. As each target is compared with the address before it, the whole chain stays on
            // the first host and port.
            if (target.scheme() != QLatin1String("https") || target.host() != url.host()
                || target.port(443) != url.port(443)) {
                qWarning("Add-ons: redirect from %s to another scheme or host refused", qPrintable(url.host()));
                UserPrompt::instance()->information(
                    QStringLiteral("HTTP"), tr("Download failed: %1.").arg(tr("redirect to another host refused")));
                return false;
            }
            // Asked anew for each redirect; a no ends the download without another message.
            if (!UserPrompt::instance()->question(QStringLiteral("HTTP"),
                                                  tr("Redirect to %1 ?").arg(target.toString())))
                return false;
            url = target;
            continue;
        }
        if (!reply.bOk) {
            UserPrompt::instance()->information(QStringLiteral("HTTP"), tr("Download failed: %1.").arg(reply.stError));
            return false;
        }
        // Tested before the file is opened, so a body above the cap is not written.
        if (reply.body.size() > CExtentionPackage::kMaxPackageBytes) {
            UserPrompt::instance()->information(QStringLiteral("HTTP"),
                                                tr("Download failed: %1.").arg(tr("the file is too large")));
            return false;
        }
        QFile file(stTmp);
        // write() returns the number of bytes taken or -1, so a short write, as on a full disk,
        // counts as a failure too.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reply.body) != reply.body.size()) {
            UserPrompt::instance()->information(tr("Downloading error"),
                                                tr("Unable to save the file %1: %2.").arg(stTmp, file.errorString()));
            return false;
        }
        return true;
    }
    // Reached only when the sixth request was answered with a redirect as well.
    UserPrompt::instance()->information(QStringLiteral("HTTP"),
                                        tr("Download failed: %1.").arg(tr("too many redirects")));
    return false;
}

void CDlgListExtentions::updateDownloadProgress(qlonglong iReceived, qlonglong iTotal)
{
    if (!m_pProgress)
        return;
    // The bar's range is an int: large files are shown in kilobytes.
    const int iShift = iTotal > std::numeric_limits<int>::max() / 2 ? 10 : 0;
    if (iTotal > 0)
        m_pProgress->setProgressData(0, int(iTotal >> iShift), 1);
    // Received bytes are held at the total. With an unknown total, zero or negative, the value
    // stays 0 and the range is left as it was.
    m_pProgress->setValue(int(qMin(iReceived, qMax<qlonglong>(iTotal, 0)) >> iShift));
    QCoreApplication::processEvents();
}

// Escape and the window's close button end up here too, so the warning about critical updates
// covers them. A no keeps the dialog open.
void CDlgListExtentions::reject()
{
    if (m_bCritical
        && !UserPrompt::instance()->question(
            tr("Warning"), tr("There are critical updates. If you ignore them the program may not work "
                              "correctly. Are you sure you want to ignore the updates?")))
        return;
    QDialog::reject();
}

CExtentionPackage::SResult
CDlgListExtentions::runPackageStep(const std::function<CExtentionPackage::SResult(CExtentionPackage &)> &step)
{
    // The step's own progress window when the dialog has none open.
    const bool bOwnProgress = !m_pProgress;
    // During accept() the open window is reused and left for accept() to delete; a call from
    // applySqlUpdates() makes one and removes it before the errors are shown.
    if (bOwnProgress) {
        m_pProgress = new CProgressDlg(this);
        m_pProgress->show();
    }
    CExtentionPackage package(CDBQuorvel::instance()->database(), m_pProgress);
    const CExtentionPackage::SResult result = step(package);
    if (bOwnProgress) {
        delete m_pProgress;
        m_pProgress = nullptr;
    }
    for (const QString &stError : result.errors)
        UserPrompt::instance()->warning(tr("Error"), stError);
    return result;
}

bool CDlgListExtentions::applyPackage(const QString &stPath)
{
    // Only bApplied decides whether install() marks the add-on; runPackageStep() has shown the
    // errors by then.
    return runPackageStep([&stPath](CExtentionPackage &package) { return package.apply(stPath); }).bApplied;
}

void CDlgListExtentions::applySqlUpdates()
{
    // A progress window only when there is something that may run.
    if (QDir(dataDir()).entryList({QStringLiteral("*.sql_upd")}, QDir::Files).isEmpty())
        return;
    // The result can be dropped, since its errors have already been shown.
    runPackageStep([](CExtentionPackage &package) { return package.applySqlUpdates(dataDir()); });
}

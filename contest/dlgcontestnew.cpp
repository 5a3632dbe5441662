/*
 * Builds the picker for a new contest: the constructor lays out the list and info box, then has
 * the contests folder checked and one list row made for each engine object the check returns. Each
 * row carries the index of its object in m_modules, and clicks turn that index back into
 * m_pSelected. Accepting closes the dialog only for a module that loaded, so the caller then finds
 * a usable object in selectedContest. The folder check itself is a static function, so it also
 * serves callers that have no such dialog.
 */
#include "contest/dlgcontestnew.h"

#include "app/widgets/progressdlg.h"
#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcContestList)

// Q_INIT_RESOURCE must stand outside any namespace.
static void initContestNewQrc()
{
    Q_INIT_RESOURCE(contestdialogs);
}

CDlgContestNew::CDlgContestNew(QWidget *pParent) : QDialog(pParent)
{
    // Registers the resource collection before the first ":/res" path is used for the button icons
    // below.
    initContestNewQrc();
    setObjectName(QStringLiteral("CDlgContestNew"));
    setWindowTitle(tr("Select contest"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setModal(true);
    resize(453, 589);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("listContest"));
    m_pList->setMinimumSize(220, 80);
    pLayout->addWidget(m_pList);
    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName(QStringLiteral("lblInfo"));
    m_pInfo->setMinimumSize(280, 130);
    m_pInfo->setAlignment(Qt::AlignCenter);
    m_pInfo->setWordWrap(true);
    m_pInfo->setStyleSheet(QStringLiteral("background-color: white; color: black; "
                                          "border: 3px solid rgb(121, 121, 182); border-radius: 5px;"));
    pLayout->addWidget(m_pInfo);
    auto *pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("horizontalLayout"));
    pButtons->addStretch();
    auto *pOk = new QPushButton(QIcon(QStringLiteral(":/res/32x32/ok.png")), tr("Accept "), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setToolTip(tr("Download selected modules"));
    pOk->setIconSize(QSize(32, 32));
    auto *pClose = new QPushButton(QIcon(QStringLiteral(":/res/32x32/sign_forbidden.png")), tr("Close"), this);
    pClose->setObjectName(QStringLiteral("btnClose"));
    pClose->setToolTip(tr("Close"));
    pClose->setWhatsThis(tr("Close"));
    pClose->setIconSize(QSize(32, 32));
    pButtons->addWidget(pOk);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);

    // Fills m_pList, so the list must exist by now. The check runs to its end inside the
    // constructor, and the dialog cannot be shown with a half-filled list.
    loadModules();
    connect(m_pList, &QListWidget::itemClicked, this, &CDlgContestNew::slotTemplateItemClicked);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CDlgContestNew::slotTemplateItemDoubleClicked);
    connect(pOk, &QPushButton::clicked, this, &CDlgContestNew::slotAccept);
    connect(pClose, &QPushButton::clicked, this, &CDlgContestNew::slotCancel);
}

CDlgContestNew::~CDlgContestNew() = default;

QList<CContestMode *> CDlgContestNew::verifyModules(QWidget *pProgressParent, QWidget *pOwner,
                                                    const std::function<void()> &onContestList)
{
    auto *pProgress = new CProgressDlg(pProgressParent);
    // An empty onContestList converts to false here. The flag widens the count when the contest
    // list is walked too, so that the progress range fits the run.
    const int iCount = CContestModuleCheck::listedFiles(bool(onContestList)).size();
    pProgress->setValue(0);
    pProgress->setProgressData(0, iCount, 1);
    pProgress->updateActionInfo(tr("Verifing contest modules"));
    pProgress->updateStatusInfo(tr("please wait ...."));
    pProgress->setWindowModality(Qt::WindowModal);
    pProgress->show();
    // Lets the progress window paint itself before the check occupies the GUI thread.
    QCoreApplication::processEvents();
    QList<CContestMode *> engines;
    {
        // One QML engine for the whole run, gone before the progress window.
        CContestModuleCheck check(pOwner, pOwner);
        engines = check.checkFolder(
            [&](int i, int iFiles, const QString &stName) {
                pProgress->setValue(i);
                // For name "a.qml", i = 3 and iFiles = 12 the text is "File a.qml, 3 file from 12
                // modules".
                const QString stStatus = tr("File %1, %2 file from %3 modules").arg(stName).arg(i).arg(iFiles);
                pProgress->updateStatusInfo(stStatus);
                qCDebug(lcContestList).noquote() << stStatus;
            },
            onContestList);
    }
    pProgress->close();
    // The window has a parent that may live much longer, so it is deleted here instead of piling
    // up with each run.
    delete pProgress;
    return engines;
}

void CDlgContestNew::loadModules()
{
    // The contest list dialog's parent is the main window.
    QWidget *pProgressParent = parentWidget() ? parentWidget() : this;
    // The empty braces pass no callback, so only the folder is checked. The objects become
    // children of this dialog and die with it.
    for (CContestMode *pEngine : verifyModules(pProgressParent, this, {})) {
        // Kind 0 marks a module that failed to load; its texts stay as the check left them.
        if (pEngine->kind() != 0) {
            // The shared cache holds description and version only (the contest
            // list shows them under its own name); a new contest's info text
            // is headed by the module's name.
            const QString stInfo = pEngine->contestName() + QStringLiteral("\r\n") + pEngine->moduleInfo();
            // The definition is changed in a local copy, which has to be handed back with
            // setDefinition to take effect.
            SContestSettings definition = pEngine->definition();
            definition.setContestInfo(stInfo);
            pEngine->setDefinition(definition);
            pEngine->setModuleInfo(stInfo);
        }
        auto *pItem = new QListWidgetItem(pEngine->contestName(), m_pList);
        // Must be read before the append below: the current size is the index the engine is about
        // to get, 0 for the first row.
        pItem->setData(Qt::UserRole, m_modules.size());
        m_modules << pEngine;
    }
}

bool CDlgContestNew::selectItem(QListWidgetItem *pItem)
{
    const int i = pItem ? pItem->data(Qt::UserRole).toInt() : -1;
    // An item without a match also clears the earlier selection, so slotAccept cannot act on a
    // stale one.
    m_pSelected = i >= 0 && i < m_modules.size() ? m_modules.at(i) : nullptr;
    return m_pSelected;
}

void CDlgContestNew::slotTemplateItemClicked(QListWidgetItem *pItem)
{
    if (!selectItem(pItem)) {
        m_pInfo->setText(QStringLiteral("Please select contest!"));
        return;
    }
    const QString stFormat = QStringLiteral("dd.MM.yyyy hh:mm");
    // The four texts go in with one arg call, so a "%2" inside the module's own info text is not
    // taken for a placeholder.
    m_pInfo->setText(QStringLiteral("%1\nStart date & time : %2\nEnd date & time : %3\n\n\nFile name: %4")
                         .arg(m_pSelected->moduleInfo(), m_pSelected->startDate().toString(stFormat),
                              m_pSelected->endDate().toString(stFormat), m_pSelected->moduleFile()));
}

void CDlgContestNew::slotTemplateItemDoubleClicked(QListWidgetItem *pItem)
{
    // A failed module gets through here as well; slotAccept then shows the warning.
    if (selectItem(pItem))
        slotAccept();
}

void CDlgContestNew::slotAccept()
{
    if (!m_pSelected)
        return;
    if (m_pSelected->kind() != 0) {
        accept();
        return;
    }
    // The dialog stays open after the warning, so another module can be picked.
    UserPrompt::instance()->warning(tr("Warning"), tr("There are errors in script.") + QStringLiteral("\r\n")
                                                       + tr("Please fix and try again."));
}

void CDlgContestNew::slotCancel()
{
    // The selection is not cleared, so the caller must look at the dialog's result before using
    // selectedContest.
    reject();
}

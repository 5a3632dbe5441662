/*
 * Offers a list of log files with check boxes and passes the path of each ticked one to
 * CHamLog::importCsv(), one after another, inside the button's slot. The constructor stores the
 * full path in each list entry, and onImport() reads it back from there. One progress dialog
 * serves a whole run and goes away when the slot returns. The three buttons lead to importing,
 * accepting the dialog, or leaving the event loop.
 */
#include "app/widgets/importkova32dlg.h"

#include "app/widgets/progressdlg.h"
#include "logbook/hamlog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <memory>

CImportKova32Dlg::CImportKova32Dlg(const QStringList &lstFiles, QWidget *parent) : QDialog(parent), m_lstFiles(lstFiles)
{
    setObjectName(QStringLiteral("ImportKova32Dlg"));
    setWindowTitle(tr("Import"));
    auto *pGrid = new QGridLayout(this);
    constexpr int kColumns = 4;

    m_pMessage = new QLabel(tr("Kova4 found installed Kova-3.2 on your computer.\n"
                               "Would You like to import QSO from Kova-3.2?"),
                            this);
    m_pMessage->setObjectName(QStringLiteral("lblMessage"));
    pGrid->addWidget(m_pMessage, 0, 0, 1, kColumns);

    m_pLogs = new QListWidget(this);
    m_pLogs->setObjectName(QStringLiteral("listLogs"));
    for (const QString &stPath : m_lstFiles) {
        // Giving the list as parent both appends the entry and hands over its ownership.
        // baseName() stops at the first dot, so "log.2019.csv" shows as "log"; two files may look
        // alike, and the path in the user data tells them apart.
        auto *pItem = new QListWidgetItem(QFileInfo(stPath).baseName(), m_pLogs);
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is also what makes the check box appear; the flag alone does not.
        pItem->setCheckState(Qt::Unchecked);
        pItem->setData(Qt::UserRole, stPath);
    }
    pGrid->addWidget(m_pLogs, 1, 0, 1, kColumns);

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("lblStatus"));
    pGrid->addWidget(m_pStatus, 2, 0, 1, kColumns);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progressBar"));
    m_pProgress->setValue(0);
    pGrid->addWidget(m_pProgress, 3, 0, 1, kColumns);
    m_pProgressText = new QLabel(this);
    m_pProgressText->setObjectName(QStringLiteral("lblProgress"));
    m_pProgressText->setAlignment(Qt::AlignCenter);
    // Same cell as the bar, so the text lies over it.
    pGrid->addWidget(m_pProgressText, 3, 0, 1, kColumns);
    pGrid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);

    m_pImport = new QPushButton(tr("Import"), this);
    m_pImport->setObjectName(QStringLiteral("btnImport"));
    m_pContinue = new QPushButton(tr("Continue"), this);
    m_pContinue->setObjectName(QStringLiteral("btnContinue"));
    m_pExit = new QPushButton(tr("Exit"), this);
    m_pExit->setObjectName(QStringLiteral("btnExit"));
    // Enter in the list must not close the prompt.
    for (QPushButton *pButton : {m_pImport, m_pContinue, m_pExit})
        pButton->setAutoDefault(false);
    pGrid->addWidget(m_pImport, 5, 1);
    pGrid->addWidget(m_pContinue, 5, 2);
    pGrid->addWidget(m_pExit, 5, 3);
    // The empty first column takes the spare width and keeps the buttons to the right.
    pGrid->setColumnStretch(0, 1);

    connect(m_pImport, &QPushButton::clicked, this, &CImportKova32Dlg::onImport);
    connect(m_pContinue, &QPushButton::clicked, this, &CImportKova32Dlg::onClose);
    connect(m_pExit, &QPushButton::clicked, this, &CImportKova32Dlg::onExit);
}

CImportKova32Dlg::~CImportKova32Dlg() = default;

void CImportKova32Dlg::showEvent(QShowEvent *pEvent)
{
    // Centres the frame, title bar included, in the area left free by task bars. With no screen
    // the position stays as it is. This runs on every show event, so a dialog moved by hand is
    // centred again when next shown.
    if (QScreen *pScreen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(pScreen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(pEvent);
}

void CImportKova32Dlg::onImport(bool)
{
    // Locked for the length of the run; the loop has no early return, so the last line unlocks it
    // in every normal case.
    m_pContinue->setEnabled(false);
    m_pStatus->setText(QString());
    m_pProgressText->setText(QString());
    // Declared before the progress dialog and so destroyed after it.
    auto pImporter = std::make_unique<CHamLog>();
    std::unique_ptr<CProgressDlg> pProgress;
    for (int i = 0; i < m_pLogs->count(); ++i) {
        const QListWidgetItem *pItem = m_pLogs->item(i);
        if (pItem->checkState() != Qt::Checked)
            continue;
        // Made at the first ticked entry: with nothing ticked no dialog appears. The modality has
        // to be set before show() to take effect.
        if (!pProgress) {
            pProgress = std::make_unique<CProgressDlg>(this);
            pProgress->setWindowModality(Qt::WindowModal);
            pProgress->show();
        }
        // Unreadable files and bad records are the importer's to report.
        pImporter->importCsv(pItem->data(Qt::UserRole).toString(), pProgress.get());
    }
    // The ticks are left in place, so a second press passes the same files to the importer again.
    m_pContinue->setEnabled(true);
}

void CImportKova32Dlg::onClose(bool)
{
    accept();
}

void CImportKova32Dlg::onExit(bool)
{
    // Returns at once: it tells the running event loops to leave with code 0, and the dialog is
    // not accepted.
    QCoreApplication::exit(0);
}

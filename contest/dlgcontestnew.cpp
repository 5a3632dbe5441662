#include "contest/dlgcontestnew.h"

#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initContestNewQrc()
{
    Q_INIT_RESOURCE(contestdialogs);
}

CDlgContestNew::CDlgContestNew(QWidget *pParent) : QDialog(pParent)
{
    initContestNewQrc();
    setObjectName(QStringLiteral("CDlgContestNew"));
    setWindowTitle(tr("Select contest"));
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
    pLayout->addWidget(m_pInfo);
    auto *pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("horizontalLayout"));
    pButtons->addStretch();
    auto *pOk = new QPushButton(QIcon(QStringLiteral(":/res/32x32/ok.png")), tr("Accept "), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    auto *pClose = new QPushButton(QIcon(QStringLiteral(":/res/32x32/sign_forbidden.png")), tr("Close"), this);
    pClose->setObjectName(QStringLiteral("btnClose"));
    pButtons->addWidget(pOk);
    pButtons->addWidget(pClose);
    pLayout->addLayout(pButtons);

    loadModules();
    connect(m_pList, &QListWidget::itemClicked, this, &CDlgContestNew::slotTemplateItemClicked);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CDlgContestNew::slotTemplateItemDoubleClicked);
    connect(pOk, &QPushButton::clicked, this, &CDlgContestNew::slotAccept);
    connect(pClose, &QPushButton::clicked, this, &CDlgContestNew::slotCancel);
}

CDlgContestNew::~CDlgContestNew() = default;

void CDlgContestNew::loadModules()
{
    CContestModuleCheck check(this, this);
    for (CContestMode *pEngine : check.checkFolder({}, {})) {
        if (pEngine->kind() == 0) {
            delete pEngine;
            continue;
        }
        auto *pItem = new QListWidgetItem(pEngine->contestName(), m_pList);
        pItem->setData(Qt::UserRole, m_modules.size());
        m_modules << pEngine;
    }
}

void CDlgContestNew::slotTemplateItemClicked(QListWidgetItem *pItem)
{
    const int i = pItem ? pItem->data(Qt::UserRole).toInt() : -1;
    m_pSelected = i >= 0 && i < m_modules.size() ? m_modules.at(i) : nullptr;
    m_pInfo->setText(m_pSelected ? m_pSelected->moduleInfo() : QStringLiteral("Please select contest!"));
}

void CDlgContestNew::slotTemplateItemDoubleClicked(QListWidgetItem *pItem)
{
    slotTemplateItemClicked(pItem);
    slotAccept();
}

void CDlgContestNew::slotAccept()
{
    if (!m_pSelected)
        slotTemplateItemClicked(m_pList->currentItem());
    if (m_pSelected)
        QDialog::accept();
}

void CDlgContestNew::slotCancel()
{
    m_pSelected = nullptr;
    reject();
}

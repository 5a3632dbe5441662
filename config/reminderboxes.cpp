#include "config/reminderboxes.h"

#include "platform/userprompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

CReminderBoxes::CReminderBoxes(QWidget *pParentWindow, QObject *parent)
    : QObject(parent), m_pParentWindow(pParentWindow)
{
}

CReminderBoxes::~CReminderBoxes()
{
    // A box still open (its modal loop runs below us) is closed; its show()
    // returns without touching this object again.
    for (const SOpenBox &open : qAsConst(m_openBoxes)) {
        if (open.pBox)
            open.pBox->reject();
    }
}

QString CReminderBoxes::boxText(const QString &stText, int iMore)
{
    if (iMore <= 0)
        return stText;
    return stText + QStringLiteral("\n\n") + tr("Due %n more time(s) while this box was open.", nullptr, iMore);
}

void CReminderBoxes::show(const QString &stText, quint64 uiTask)
{
    auto it = m_openBoxes.find(uiTask);
    if (it != m_openBoxes.end() && it->pBox) {
        ++it->iMore;
        it->pBox->setText(boxText(it->stText, it->iMore));
        return;
    }
    auto *pBox = new QMessageBox(QMessageBox::Warning, tr("Scheduler reminder"), stText, QMessageBox::Ok,
                                 m_pParentWindow.data());
    pBox->setObjectName(QStringLiteral("schedulerReminder"));
    const QPointer<QMessageBox> pGuard(pBox);
    m_openBoxes.insert(uiTask, SOpenBox {pGuard, stText, 0});
    QApplication::beep();
    const QPointer<CReminderBoxes> pSelf(this);
    UserPrompt::instance()->runDialog(pBox);
    if (pSelf)
        m_openBoxes.remove(uiTask);
    // Its parent window may have gone while it was open, and the box with it.
    delete pGuard.data();
}

QMessageBox *CReminderBoxes::openBox(quint64 uiTask) const
{
    const auto it = m_openBoxes.constFind(uiTask);
    return it == m_openBoxes.constEnd() ? nullptr : it->pBox.data();
}

int CReminderBoxes::openBoxes() const
{
    int n = 0;
    for (const SOpenBox &open : m_openBoxes)
        n += open.pBox ? 1 : 0;
    return n;
}

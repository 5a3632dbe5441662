#pragma once

#include <QDialog>
#include <QList>

class CContestMode;
class QLabel;
class QListWidget;
class QListWidgetItem;

// "Select contest": the contest modules of the contests folder (read
// through CContestModuleCheck, so unchanged modules come from the cache;
// disabled and failing ones are not listed), one of which the operator
// picks for a new contest. The engines describing them are children of the
// dialog; the caller copies what it needs from selectedContest before the
// dialog goes. GUI thread only.
class CDlgContestNew : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgContestNew(QWidget *pParent);
    ~CDlgContestNew() override;

    // The module chosen when the dialog was accepted, or null.
    CContestMode *selectedContest() const { return m_pSelected; }

public slots:
    void slotTemplateItemClicked(QListWidgetItem *pItem);
    void slotTemplateItemDoubleClicked(QListWidgetItem *pItem);
    void slotAccept();
    void slotCancel();

private:
    void loadModules();

    QListWidget *m_pList = nullptr;
    QLabel *m_pInfo = nullptr;
    QList<CContestMode *> m_modules;
    CContestMode *m_pSelected = nullptr;
};

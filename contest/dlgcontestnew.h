#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class CContestMode;
class QLabel;
class QListWidget;
class QListWidgetItem;

// "Select contest": the contest modules of the contests folder (read
// through CContestModuleCheck, so unchanged modules come from the cache and
// disabled ones are not listed), one of which the operator picks for a new
// contest. A listed module's info text (also its definition's ContestInfo)
// is its name, description and version on three lines. A module that failed
// to load is listed under its file name with the reason and cannot be
// accepted. The contest objects describing the
// modules are children of the dialog; the caller copies what it needs from
// selectedContest before the dialog goes. GUI thread only.
class CDlgContestNew : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgContestNew(QWidget *pParent);
    ~CDlgContestNew() override;

    // The selected contest object, or null.
    CContestMode *selectedContest() const { return m_pSelected; }

    // The module check of the contests folder behind the progress window
    // "Verifing contest modules" (parent pProgressParent, window-modal): the
    // objects made are children of pOwner, which is also the modules'
    // "mainwindow". With onContestList, "contest.json" is walked as well.
    static QList<CContestMode *> verifyModules(QWidget *pProgressParent, QWidget *pOwner,
                                               const std::function<void()> &onContestList);

public slots:
    void slotTemplateItemClicked(QListWidgetItem *pItem);
    void slotTemplateItemDoubleClicked(QListWidgetItem *pItem);
    void slotAccept();
    void slotCancel();

private:
    void loadModules();
    // Selects the object the item indexes (null for none); true when found.
    bool selectItem(QListWidgetItem *pItem);

    QListWidget *m_pList = nullptr;
    QLabel *m_pInfo = nullptr;
    QList<CContestMode *> m_modules;
    CContestMode *m_pSelected = nullptr;
};

#pragma once

#include "contest/contestsettings.h"
#include "logbar/uppercasevalidator.h"

#include <QDialog>
#include <QList>
#include <QString>

class CContestMode;
class ContestMacrosDialog;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMainWindow;
class QPushButton;
class QSettings;
class QToolButton;

// The modal dialog "Contests": the definitions of "contest.json" in a list,
// the selected one in a settings form (name, period, call, macro set and its
// merge flags, the module's extra fields, custom rules), and the buttons to
// create one from a contest module, clone, delete, import the older
// edition's contests and "Save and Go". Every change that is saved rewrites
// the whole file at once; "Close" leaves it as last saved.
//
// For the selected definition the dialog keeps an engine object that
// describes its module; after acceptance the opener reads the working
// record and that engine's module file, module info and kind. Opening with
// verify checks the contests folder's modules first (CContestModuleCheck,
// under a progress window), which also loads the list.
//
// Extra fields are "label;default;type;value": type 0 a line edit (which
// refuses ";", so a saved field always splits into its four parts), 1 a
// check box ("1"/"0"), 2 a drop-down list of the default's "#"-separated
// items, 3 such a list whose item data ("start_end_1", after "&" in the
// default) sets the period; fields of another type get no row and are
// saved back unchanged.
//
// Prompts go through UserPrompt. GUI thread only.
class CDlgContestList : public QDialog
{
    Q_OBJECT
public:
    CDlgContestList(QWidget *pParent, bool bVerify);
    ~CDlgContestList() override;

    // What the opener reads after acceptance.
    const SContestSettings &workingRecord() const { return m_work; }
    // After acceptance: the chosen contest handed to the opener's engine.
    void handTo(CContestMode *pEngine) const;
    CContestMode *currentEngine() const { return m_pCurrentEngine; }
    const ContestList &contestList() const { return m_contests; }
    QList<CContestMode *> engineList() const { return m_engines; }
    int currentIndex() const { return m_iCurrent; }

    // A display format with seconds: "dd.MM.yyyy hh:mm" gives
    // "dd.MM.yyyy hh:mm:ss"; a format that has "ss" stays.
    static QString formatWithSeconds(const QString &stFormat);
    // "<current local year> <contest name of the engine>".
    QString defaultContestName(const CContestMode *pEngine) const;

    void reloadContestList(const QString &stFileName);

public slots:
    void onItemClicked(QListWidgetItem *pItem);
    void onItemDoubleClicked(QListWidgetItem *pItem);
    void slotItemClickedCustomContest(QListWidgetItem *pItem);
    void slotNewContest(bool bChecked = false);
    void slotSaveContest(bool bChecked = false);
    void slotDeleteContest(bool bChecked = false);
    void slotCloneContest(bool bChecked = false);
    void slotImportContest(bool bChecked = false);
    void slotEditMacros(bool bChecked = false);
    void slotContestSettings(bool bChecked = false);
    void slotAcceptEditMacros(const QString &stName);
    void accept() override;

private:
    void setupUi();
    void verifyModules();
    void fillContestList();
    void fillPowerList();
    void applyToEngine();
    void copyModuleInfo(const CContestMode *pFrom);
    void showContestSettings();
    void buildExtraFields();
    void setPeriodFromItem(const QComboBox *pList);
    // Appends the working record and the current engine, makes the last
    // definition current, then applies, refills, refreshes and saves.
    void appendCurrent();
    // Forgets the current engine; one made only for a selection is deleted.
    void dropCurrentEngine();
    CContestMode *newCurrentEngine();
    void stopMacroEditor();
    // Reads one contest of an older edition's file, positioned in its group.
    void importOldContest(QSettings &old, int &iSkipped);

    CUpperCaseValidator m_validator;
    QList<CContestMode *> m_engines;
    CContestMode *m_pCurrentEngine = nullptr;
    int m_iCurrent = -1;
    ContestList m_contests;
    SContestSettings m_work;

    QListWidget *m_pList = nullptr;
    QFormLayout *m_pSets = nullptr;
    QLineEdit *m_pName = nullptr;
    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pEnd = nullptr;
    QLineEdit *m_pYourCall = nullptr;
    QLineEdit *m_pMacros = nullptr;
    QToolButton *m_pEditMacros = nullptr;
    QCheckBox *m_pDefaultMacros = nullptr;
    QCheckBox *m_pModeMacros = nullptr;
    QLabel *m_pLblContestSettings = nullptr;
    QToolButton *m_pContestSettings = nullptr;
    QLabel *m_pLblLocator = nullptr;
    QLineEdit *m_pLocator = nullptr;
    QLabel *m_pLblPower = nullptr;
    QComboBox *m_pPower = nullptr;
    QGroupBox *m_pAutoExchg = nullptr;
    QCheckBox *m_pCqZone = nullptr;
    QLabel *m_pInfo = nullptr;
    QPushButton *m_pImport = nullptr;
    QPushButton *m_pNew = nullptr;
    QPushButton *m_pClone = nullptr;
    QPushButton *m_pDelete = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pSaveAndGo = nullptr;
    QPushButton *m_pClose = nullptr;

    ContestMacrosDialog *m_pMacroEditor = nullptr;
    QMainWindow *m_pMacroWindow = nullptr;
};

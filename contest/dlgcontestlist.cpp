/*
 * Lets the user pick, edit, create, clone and delete the contests kept in contest.json. Three
 * members carry the state between the slots: m_iCurrent is the index into m_contests or -1, m_work
 * is a working copy of that entry, and m_pCurrentEngine is the engine set up from it. A click
 * copies the entry into m_work, gives it to an engine and fills the form; a save goes the other
 * way, from the form through m_work to the entry and the file. Because a save reads the widgets,
 * the form must show the current contest before slotSaveContest() runs.
 */
#include "contest/dlgcontestlist.h"

#include "app/widgets/progressdlg.h"
#include "config/personaldata.h"
#include "contest/contestmacrosdialog.h"
#include "contest/contestmode.h"
#include "contest/contestmodulecheck.h"
#include "contest/dlgcontestnew.h"
#include "contest/dlgcustomcontest.h"
#include "macros/macroset.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcContestList, "kova.contest.list")

// Q_INIT_RESOURCE must stand outside any namespace.
static void initContestListQrc()
{
    Q_INIT_RESOURCE(contestdialogs);
}

namespace {

const QString kContestFile = QStringLiteral("contest.json");
const QString kEngineDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// These two prefixes mark the rows made by buildExtraFields(). It finds its old rows by them, and
// slotSaveContest() uses them to tell extra fields from the fixed ones.
const QString kExtLabel = QStringLiteral("extLabel_");
const QString kExtField = QStringLiteral("extField_");

QVariantList listOfTexts(const QStringList &l)
{
    QVariantList v;
    for (const QString &st : l)
        v << st;
    return v;
}

QPushButton *iconButton(QWidget *pParent, const char *pszName, const QString &stText, const char *pszIcon)
{
    auto *p = new QPushButton(stText, pParent);
    p->setObjectName(QLatin1String(pszName));
    p->setIcon(QIcon(QLatin1String(pszIcon)));
    p->setIconSize(QSize(32, 32));
    return p;
}

} // namespace

CDlgContestList::CDlgContestList(QWidget *pParent, bool bVerify) : QDialog(pParent)
{
    // The resources are registered before setupUi() builds icons from resource paths.
    initContestListQrc();
    setupUi();
    const QString stFormat = formatWithSeconds(m_pStart->displayFormat());
    m_pStart->setDisplayFormat(stFormat);
    m_pEnd->setDisplayFormat(stFormat);
    // Needs the finished widgets: the callback passed on by verifyModules() reloads the contests
    // and fills m_pList.
    if (bVerify)
        verifyModules();
    m_pCurrentEngine = nullptr;
    // The entries must exist before showContestSettings() runs, since setCurrentText() on a combo
    // box that is not editable can select only an entry already there.
    fillPowerList();

    // The string form is resolved at run time, so a renamed slot or changed signature shows up as
    // a failed connection and not as a build error.
    connect(m_pList, SIGNAL(itemDoubleClicked(QListWidgetItem *)), this, SLOT(onItemDoubleClicked(QListWidgetItem *)));
    connect(m_pList, &QListWidget::itemClicked, this, &CDlgContestList::slotItemClickedCustomContest);
    connect(m_pNew, &QPushButton::clicked, this, &CDlgContestList::slotNewContest);
    connect(m_pSaveAndGo, &QPushButton::clicked, this, &CDlgContestList::accept);
    connect(m_pDelete, &QPushButton::clicked, this, &CDlgContestList::slotDeleteContest);
    connect(m_pClone, &QPushButton::clicked, this, &CDlgContestList::slotCloneContest);
    connect(m_pEditMacros, &QToolButton::clicked, this, &CDlgContestList::slotEditMacros);
    connect(m_pContestSettings, &QToolButton::clicked, this, &CDlgContestList::slotContestSettings);
    connect(m_pImport, &QPushButton::clicked, this, &CDlgContestList::slotImportContest);

    // Kept for their values only; the running contest no longer offers them.
    for (QWidget *p :
         std::initializer_list<QWidget *> {m_pOk, m_pAutoExchg, m_pLblPower, m_pPower, m_pLblLocator, m_pLocator})
        p->hide();
    showContestSettings();
}

CDlgContestList::~CDlgContestList() = default;

void CDlgContestList::setupUi()
{
    setObjectName(QStringLiteral("CDlgContestList"));
    resize(837, 513);
    setWindowOpacity(0.95);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setWindowTitle(tr("Contests"));

    auto *pGrid = new QGridLayout(this);
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pGrid->setContentsMargins(11, 11, 11, 11);
    pGrid->setSpacing(6);

    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("listCustomContest"));
    m_pList->setMinimumSize(220, 80);
    pGrid->addWidget(m_pList, 0, 0, 3, 1);

    m_pSets = new QFormLayout;
    m_pSets->setObjectName(QStringLiteral("setsLayout"));
    m_pSets->setSpacing(6);
    // Adds one captioned row and returns its label, so that a caller can keep the label and hide
    // it together with the field. m_pSets must already exist.
    auto addRow = [this](const char *pszLabel, const QString &stCaption, QWidget *pField) {
        auto *pLabel = new QLabel(stCaption, this);
        pLabel->setObjectName(QLatin1String(pszLabel));
        m_pSets->addRow(pLabel, pField);
        return pLabel;
    };
    auto lineEdit = [this](const char *pszName) {
        auto *p = new QLineEdit(this);
        p->setObjectName(QLatin1String(pszName));
        return p;
    };
    auto dateEdit = [this](const char *pszName) {
        auto *p = new QDateTimeEdit(this);
        p->setObjectName(QLatin1String(pszName));
        p->setWrapping(true);
        p->setCalendarPopup(true);
        // Contest times are held in UTC, so the editors work in UTC too and do not convert to the
        // local zone.
        p->setTimeSpec(Qt::UTC);
        return p;
    };
    m_pName = lineEdit("editContestName");
    addRow("lblContestName", tr("Contest name"), m_pName);
    m_pStart = dateEdit("dtStar");
    addRow("lblStartDate", tr("Start date"), m_pStart);
    m_pEnd = dateEdit("dtEnd");
    addRow("lblEndDate", tr("End date"), m_pEnd);
    m_pYourCall = lineEdit("editYourCall");
    m_pYourCall->setValidator(&m_validator);
    addRow("lblYourCall", tr("CALLSIGN"), m_pYourCall);

    auto *pMacroRow = new QHBoxLayout;
    pMacroRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pMacros = lineEdit("editMacros");
    m_pEditMacros = new QToolButton(this);
    m_pEditMacros->setObjectName(QStringLiteral("toolButtonEditMacros"));
    m_pEditMacros->setText(QStringLiteral("..."));
    pMacroRow->addWidget(m_pMacros);
    pMacroRow->addWidget(m_pEditMacros);
    auto *pLblMacros = new QLabel(tr("Macros"), this);
    pLblMacros->setObjectName(QStringLiteral("lblMacros"));
    m_pSets->addRow(pLblMacros, pMacroRow);

    m_pDefaultMacros = new QCheckBox(this);
    m_pDefaultMacros->setObjectName(QStringLiteral("chkDefaultMacros"));
    m_pDefaultMacros->setToolTip(tr("Merge contest macros with default macros"));
    addRow("lblDefaultMacros", tr("Merge with default macros"), m_pDefaultMacros);
    m_pModeMacros = new QCheckBox(this);
    m_pModeMacros->setObjectName(QStringLiteral("chkModeMacros"));
    m_pModeMacros->setLayoutDirection(Qt::LeftToRight);
    m_pModeMacros->setToolTip(tr("Merge contest macros with active mode macros"));
    addRow("lblModeMacros", tr("Merge with mode macros"), m_pModeMacros);

    m_pContestSettings = new QToolButton(this);
    m_pContestSettings->setObjectName(QStringLiteral("toolButtonContestSettings"));
    m_pContestSettings->setText(tr("Edit ..."));
    m_pContestSettings->setIcon(QIcon(QStringLiteral(":/res/32x32/user_edit.png")));
    m_pContestSettings->setIconSize(QSize(32, 32));
    m_pContestSettings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pLblContestSettings = addRow("lblContestSettings", tr("Contest settings"), m_pContestSettings);

    m_pLocator = lineEdit("editLocator");
    m_pLocator->setValidator(&m_validator);
    m_pLblLocator = addRow("lblLocator", tr("LOCATION"), m_pLocator);
    m_pPower = new QComboBox(this);
    m_pPower->setObjectName(QStringLiteral("cmbTrPower"));
    m_pLblPower = addRow("lblTrPower", tr("CATEGORY-POWER"), m_pPower);
    pGrid->addLayout(m_pSets, 0, 1);

    m_pAutoExchg = new QGroupBox(tr("Auto Exchg"), this);
    m_pAutoExchg->setObjectName(QStringLiteral("groupBoxAutoExchg"));
    m_pAutoExchg->setAlignment(Qt::AlignHCenter);
    auto *pExchgGrid = new QGridLayout(m_pAutoExchg);
    pExchgGrid->setObjectName(QStringLiteral("gridLayout_2"));
    pExchgGrid->setContentsMargins(11, 11, 11, 11);
    pExchgGrid->setSpacing(6);
    m_pCqZone = new QCheckBox(tr("CQ zone"), m_pAutoExchg);
    m_pCqZone->setObjectName(QStringLiteral("checkAutoExchgCqZone"));
    pExchgGrid->addWidget(m_pCqZone, 0, 0);
    pGrid->addWidget(m_pAutoExchg, 1, 1);
    pGrid->addItem(new QSpacerItem(20, 65, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    auto *pVert = new QVBoxLayout;
    pVert->setObjectName(QStringLiteral("vertLayout_1"));
    pGrid->addLayout(pVert, 0, 2, 3, 1);

    m_pInfo = new QLabel(this);
    m_pInfo->setObjectName(QStringLiteral("lblInfo"));
    m_pInfo->setMinimumSize(280, 130);
    m_pInfo->setStyleSheet(QStringLiteral("background-color: white; color: black; "
                                          "border: 3px solid rgb(121, 121, 182); border-radius: 5px;"));
    m_pInfo->setAlignment(Qt::AlignCenter);
    m_pInfo->setWordWrap(true);
    // The list covers rows 0 to 2 of the first column, this box sits below it in row 3, and the
    // buttons span all three columns in row 4.
    pGrid->addWidget(m_pInfo, 3, 0);

    auto *pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("horizontalLayout"));
    pButtons->setSpacing(6);
    pButtons->setContentsMargins(0, 6, 0, 0);
    m_pImport = iconButton(this, "btnImport", tr("Import Kova-3 contest"), ":/res/32x32/branch_add.png");
    m_pNew = iconButton(this, "btnAddNewContest", tr("New contest "), ":/res/32x32/branch_element_new.png");
    m_pNew->setToolTip(tr("Create a new contest"));
    m_pClone = iconButton(this, "btnCloneContest", tr("Clone contest"), ":/res/32x32/branch_element.png");
    m_pClone->setToolTip(tr("Create a new contest"));
    m_pDelete = iconButton(this, "btnDeleteContest", tr("Delete contest"), ":/res/32x32/branch_delete.png");
    m_pDelete->setToolTip(tr("Delete contest "));
    m_pOk = iconButton(this, "okButton", tr("Accept "), ":/res/32x32/ok.png");
    m_pOk->setToolTip(tr("Download selected modules"));
    m_pSaveAndGo = iconButton(this, "btnSaveContest", tr("Save and Go"), ":/res/32x32/branch_element.png");
    m_pSaveAndGo->setToolTip(tr("Save contest "));
    m_pClose = iconButton(this, "btnClose", tr("Close"), ":/res/32x32/sign_forbidden.png");
    m_pClose->setToolTip(tr("Close"));
    m_pClose->setWhatsThis(tr("Close"));
    pButtons->addWidget(m_pImport);
    pButtons->addWidget(m_pNew);
    pButtons->addWidget(m_pClone);
    pButtons->addWidget(m_pDelete);
    pButtons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pSaveAndGo);
    pButtons->addWidget(m_pClose);
    pGrid->addLayout(pButtons, 4, 0, 1, 3);

    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pOk, &QPushButton::clicked, this, &CDlgContestList::accept);

    const QList<QWidget *> tabs {m_pList,    m_pName,  m_pStart, m_pEnd,    m_pYourCall, m_pMacros,
                                 m_pLocator, m_pPower, m_pNew,   m_pDelete, m_pOk,       m_pClose};
    // setTabOrder() links one pair at a time, so the loop starts at 1 and joins each widget to the
    // one before it: twelve widgets make eleven links.
    for (int i = 1; i < tabs.size(); ++i)
        setTabOrder(tabs.at(i - 1), tabs.at(i));
}

// Adds seconds after the minutes of a display format, reusing the separator in front of the
// minutes. "h:mm AP" becomes "h:mm:ss AP" and "hhmm" becomes "hhmmss". A format that already has
// seconds, or has no "mm", comes back unchanged.
QString CDlgContestList::formatWithSeconds(const QString &stFormat)
{
    if (stFormat.contains(QLatin1String("ss")))
        return stFormat;
    const int iMinutes = stFormat.lastIndexOf(QLatin1String("mm"));
    if (iMinutes < 0)
        return stFormat;
    QString stSeparator;
    // An 'h' directly before the minutes means that hours and minutes are run together, so the
    // seconds get no separator either.
    if (iMinutes > 0 && stFormat.at(iMinutes - 1) != QLatin1Char('h'))
        stSeparator = stFormat.at(iMinutes - 1);
    QString st = stFormat;
    st.replace(iMinutes, 2, QStringLiteral("mm") + stSeparator + QStringLiteral("ss"));
    return st;
}

// Joins the current year and the contest name, such as "2024 Name". Without an engine the result
// is the year followed by a space.
QString CDlgContestList::defaultContestName(const CContestMode *pEngine) const
{
    return QStringLiteral("%1 %2").arg(QDate::currentDate().toString(QStringLiteral("yyyy")),
                                       pEngine ? pEngine->contestName() : QString());
}

void CDlgContestList::fillPowerList()
{
    m_pPower->clear();
    m_pPower->addItems({tr("HIGH"), tr("LOW"), tr("QRP")});
}

// The callback lets the module check reload the list from contest.json; the engines it returns
// become m_engines.
void CDlgContestList::verifyModules()
{
    m_engines = CDlgContestNew::verifyModules(parentWidget(), this, [this] { reloadContestList(kContestFile); });
}

// Replaces the contests with those of the file and drops the selection, because an old index could
// point at a different contest afterwards. The form is not redrawn here; a caller that needs that
// calls showContestSettings() next.
void CDlgContestList::reloadContestList(const QString &stFileName)
{
    m_contests = loadContestList(stFileName);
    fillContestList();
    m_iCurrent = -1;
    dropCurrentEngine();
}

void CDlgContestList::fillContestList()
{
    m_pList->clear();
    for (int i = 0; i < m_contests.size(); ++i) {
        if (m_contests.at(i)->Name().isEmpty())
            continue;
        auto *pItem = new QListWidgetItem(m_contests.at(i)->Name(), m_pList);
        // Unnamed contests get no row, so a row number is not an index into m_contests. With the
        // names "A", "" and "B" the rows 0 and 1 carry the indexes 0 and 2; code that handles an
        // item must read this value.
        pItem->setData(Qt::UserRole, i);
    }
}

// Lets go of the current engine. One that is also in m_engines stays alive, since that list still
// points to it; another one is deleted once control is back in the event loop. The pointer is null
// afterwards in both cases.
void CDlgContestList::dropCurrentEngine()
{
    if (m_pCurrentEngine && !m_engines.contains(m_pCurrentEngine))
        m_pCurrentEngine->deleteLater();
    m_pCurrentEngine = nullptr;
}

CContestMode *CDlgContestList::newCurrentEngine()
{
    // The dialog is the parent, so an engine not deleted earlier goes with it. The old pointer is
    // simply overwritten: a caller that still needs the previous engine must keep it, as
    // slotCloneContest() does.
    m_pCurrentEngine = new CContestMode(this);
    return m_pCurrentEngine;
}

// Passes m_work to the current engine and makes one if there is none. To get a fresh engine and
// not refill the old one, call dropCurrentEngine() first.
void CDlgContestList::applyToEngine()
{
    CContestMode *p = m_pCurrentEngine ? m_pCurrentEngine : newCurrentEngine();
    p->takeRecord(m_work);
}

// Copies a module's description into the current engine, while handTo() copies in the opposite
// direction. Both do nothing if either side is null, so the current engine has to be created
// before this call.
void CDlgContestList::copyModuleInfo(const CContestMode *pFrom)
{
    if (pFrom && m_pCurrentEngine)
        m_pCurrentEngine->copyDescription(*pFrom);
}

void CDlgContestList::handTo(CContestMode *pEngine) const
{
    if (pEngine && m_pCurrentEngine)
        pEngine->copyDescription(*m_pCurrentEngine);
}

// Fills the form from m_work when there is an engine, and otherwise with defaults: the personal
// call and locator and a period from now to two days ahead. It then rebuilds the extra rows and
// puts the list selection back in line with m_iCurrent. Edits not yet saved are overwritten.
void CDlgContestList::showContestSettings()
{
    // Hidden at first in every case; buildExtraFields() shows the pair again for a user-defined
    // contest.
    m_pLblContestSettings->hide();
    m_pContestSettings->hide();
    if (m_pCurrentEngine) {
        m_pName->setText(m_work.Name());
        m_pMacros->setText(m_work.Macros());
        m_pStart->setDateTime(m_work.startDate());
        m_pEnd->setDateTime(m_work.endDate());
        m_pYourCall->setText(m_work.YourCall());
        m_pLocator->setText(m_work.MyLocator());
        m_pPower->setCurrentText(m_work.TransiverPower());
        m_pDefaultMacros->setChecked(m_work.bMergeDefaultMacros());
        m_pModeMacros->setChecked(m_work.bMergeModeMacros());
        m_pCqZone->setChecked(m_work.bAutoExchgCqZone());
        const QString stDisplay = QStringLiteral("dd.MM.yyyy hh:mm");
        m_pInfo->setText(QStringLiteral("%1\nStart date & time : %2\nEnd date & time : %3\n\n\nFile name: %4")
                             .arg(m_pCurrentEngine->moduleInfo(), m_work.startDate().toString(stDisplay),
                                  m_work.endDate().toString(stDisplay), m_pCurrentEngine->moduleFile()));
        // A contest without a macro file gets a suggested name from its engine. This changes just
        // the field; m_work keeps the empty name until slotSaveContest() reads the field.
        m_pMacros->setText(m_work.Macros().isEmpty() ? QStringLiteral("%1.json").arg(m_pCurrentEngine->contestName())
                                                     : m_work.Macros());
    } else {
        const PersonalData personal;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_pName->clear();
        m_pStart->setDateTime(now);
        m_pEnd->setDateTime(now.addDays(2));
        m_pYourCall->setText(personal.call);
        m_pLocator->setText(personal.stLocator);
        m_pPower->setCurrentText(QString());
        m_pDefaultMacros->setChecked(false);
        m_pModeMacros->setChecked(false);
        m_pCqZone->setChecked(false);
        m_pInfo->clear();
        m_pMacros->clear();
    }
    buildExtraFields();

    m_pList->clearSelection();
    const bool bSelected = m_iCurrent >= 0;
    if (bSelected) {
        for (int row = 0; row < m_pList->count(); ++row) {
            QListWidgetItem *pItem = m_pList->item(row);
            // The match is on the stored index and not on the row, because unnamed contests have
            // no row.
            if (pItem->data(Qt::UserRole).toInt() == m_iCurrent) {
                // Selecting from code does not emit itemClicked, so slotItemClickedCustomContest()
                // is not entered again from here.
                m_pList->setCurrentItem(pItem);
                pItem->setSelected(true);
                break;
            }
        }
    }
    m_pDelete->setEnabled(bSelected);
    m_pClone->setEnabled(bSelected);
}

// Rebuilds the rows for the fields a contest module adds. Each text has the form
// "caption;default", "caption;default;type" or "caption;default;type;value". Type 0 is a text, 1 a
// check box, 2 a choice and 3 a choice whose entries carry data for the contest period. Texts of
// another shape get no row.
void CDlgContestList::buildExtraFields()
{
    // Runs from the bottom up, since removing a row renumbers those below it. removeRow() also
    // deletes the row's widgets.
    for (int row = m_pSets->rowCount() - 1; row >= 0; --row) {
        QLayoutItem *pLabel = m_pSets->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem *pField = m_pSets->itemAt(row, QFormLayout::FieldRole);
        // widget() is null for a row whose field is a layout, as with the macros, hence the check
        // before the name is read.
        const bool bLabel = pLabel && pLabel->widget() && pLabel->widget()->objectName().startsWith(kExtLabel);
        const bool bField = pField && pField->widget() && pField->widget()->objectName().startsWith(kExtField);
        if (bLabel || bField)
            m_pSets->removeRow(row);
    }
    if (m_pCurrentEngine && !m_pCurrentEngine->extFieldCaptions().isEmpty()) {
        // A semicolon typed into a value would add a part to the stored text. With five parts the
        // field would no longer match any form accepted below and would lose its row.
        static const QRegularExpressionValidator noSeparator(QRegularExpression(QStringLiteral("[^;]*")));
        for (int i = 0; i < m_work.extFields().size(); ++i) {
            const QStringList lParts = m_work.extFields().value(i).split(QLatin1Char(';'));
            QWidget *pField = nullptr;
            if (lParts.size() == 2) {
                auto *pEdit = new QLineEdit(lParts.at(1), this);
                pEdit->setValidator(&noSeparator);
                pField = pEdit;
            } else if (lParts.size() == 3 || lParts.size() == 4) {
                bool bOk = false;
                const int iType = lParts.at(2).toInt(&bOk);
                if (!bOk || iType < 0 || iType > 3)
                    continue;
                // A saved value wins over the default: "Zone;5;0;14" starts with 14, "Zone;5;0"
                // with 5.
                const bool bValue = lParts.size() == 4;
                const QString stInitial = bValue ? lParts.at(3) : lParts.at(1);
                if (iType == 0) {
                    auto *pEdit = new QLineEdit(stInitial, this);
                    pEdit->setValidator(&noSeparator);
                    pField = pEdit;
                } else if (iType == 1) {
                    auto *pBox = new QCheckBox(this);
                    // Text that is not a number converts to 0 and so leaves the box unchecked, as
                    // does an empty value.
                    pBox->setChecked(stInitial.toInt() > 0);
                    pField = pBox;
                } else if (iType == 2) {
                    auto *pList = new QComboBox(this);
                    // For a choice the second part holds the entries, so "A#B#C" gives three of
                    // them.
                    pList->addItems(lParts.at(1).split(QLatin1Char('#')));
                    if (bValue)
                        pList->setCurrentText(lParts.at(3));
                    pField = pList;
                } else {
                    auto *pList = new QComboBox(this);
                    // Names and data stand on either side of '&', each list split by '#':
                    // "A#B&x#y" gives A the data x and B the data y. A name without a counterpart
                    // gets empty data.
                    const QStringList lDefault = lParts.at(1).split(QLatin1Char('&'));
                    const QStringList lNames = lDefault.value(0).split(QLatin1Char('#'));
                    const QStringList lData = lDefault.value(1).split(QLatin1Char('#'));
                    for (int k = 0; k < lNames.size(); ++k)
                        pList->addItem(lNames.at(k), lData.value(k));
                    if (bValue)
                        pList->setCurrentText(lParts.at(3));
                    // Connected after the saved value has been selected, so that rebuilding the
                    // form leaves the contest's dates alone; a later change of the entry does move
                    // them.
                    connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                            [this, pList] { setPeriodFromItem(pList); });
                    pField = pList;
                }
            } else {
                continue;
            }
            auto *pLabel = new QLabel(lParts.at(0), this);
            // The name, not the row number, identifies the pair later on, because skipped texts
            // leave gaps in the numbering.
            pLabel->setObjectName(kExtLabel + QString::number(i));
            pField->setObjectName(kExtField + QString::number(i));
            m_pSets->addRow(pLabel, pField);
        }
    }
    if (m_pCurrentEngine && m_pCurrentEngine->definition().bUserDefined()) {
        m_pLblContestSettings->show();
        m_pContestSettings->show();
    }
}

// Sets the period from the data of the chosen entry, written as start, end and a flag joined by
// '_', for example "2024-01-27 12:00:00_2024-01-28 12:00:00_1". Nothing happens with fewer than
// three parts or a flag other than 1.
void CDlgContestList::setPeriodFromItem(const QComboBox *pList)
{
    const QStringList lParts = pList->currentData().toString().split(QLatin1Char('_'));
    if (lParts.size() <= 2 || lParts.at(2).toInt() != 1)
        return;
    // The text carries no zone. The parsed clock time is labelled UTC as it stands, which matches
    // the time spec of the editors.
    auto utc = [](const QString &st) {
        QDateTime dt = QDateTime::fromString(st, kEngineDateFormat);
        dt.setTimeSpec(Qt::UTC);
        return dt;
    };
    // Either end may be empty, and then that editor keeps its date.
    if (!lParts.at(0).isEmpty())
        m_pStart->setDateTime(utc(lParts.at(0)));
    if (!lParts.at(1).isEmpty())
        m_pEnd->setDateTime(utc(lParts.at(1)));
}

// The editor is created on the first use of slotEditMacros(), so until then there is nothing to
// stop.
void CDlgContestList::stopMacroEditor()
{
    if (m_pMacroEditor)
        m_pMacroEditor->stop();
}

void CDlgContestList::slotItemClickedCustomContest(QListWidgetItem *pItem)
{
    stopMacroEditor();
    const int i = pItem ? pItem->data(Qt::UserRole).toInt() : -1;
    m_iCurrent = -1;
    // Must come before applyToEngine(), which would otherwise load the new contest into the engine
    // of the previous one.
    dropCurrentEngine();
    if (i < 0 || i >= m_contests.size())
        return;
    m_iCurrent = i;
    // A copy, so changes to m_work reach the list entry only when slotSaveContest() writes them
    // back.
    m_work = *m_contests.at(i);
    applyToEngine();
    showContestSettings();
}

// Works on the contest selected by the single-click slot and ignores its own item: the contest is
// saved and the dialog closes if accept() allows it.
void CDlgContestList::onItemDoubleClicked(QListWidgetItem *)
{
    stopMacroEditor();
    accept();
}

void CDlgContestList::onItemClicked(QListWidgetItem *pItem)
{
    const int i = pItem ? pItem->data(Qt::UserRole).toInt() : -1;
    if (i < 0 || i >= m_engines.size()) {
        m_pInfo->setText(QStringLiteral("Please select contest!"));
        return;
    }
    // Engines in m_engines survive this call, so the one fetched next is valid even when it was
    // already the current one.
    dropCurrentEngine();
    m_pCurrentEngine = m_engines.at(i);
    if (i < m_contests.size()) {
        m_iCurrent = i;
        m_work = *m_contests.at(i);
    }
    showContestSettings();
}

// Moves the form into m_work, then into the entry at m_iCurrent, and saves the whole list. Without
// a valid index it does nothing. It calls neither the module nor the user for missing input; the
// texts are taken as typed.
void CDlgContestList::slotSaveContest(bool)
{
    if (m_iCurrent < 0 || m_iCurrent >= m_contests.size())
        return;
    m_work.setName(m_pName->text());
    m_work.setYourCall(m_pYourCall->text());
    QDateTime dtStart = m_pStart->dateTime();
    dtStart.setTimeSpec(Qt::UTC);
    QDateTime dtEnd = m_pEnd->dateTime();
    dtEnd.setTimeSpec(Qt::UTC);
    m_work.setStartDate(dtStart);
    m_work.setEndDate(dtEnd);
    m_work.setMacros(m_pMacros->text());
    m_work.setMyLocator(m_pLocator->text());
    m_work.setTransiverPower(m_pPower->currentText());
    m_work.setMergeDefaultMacros(m_pDefaultMacros->isChecked());
    m_work.setMergeModeMacros(m_pModeMacros->isChecked());
    m_work.setAutoExchgCqZone(m_pCqZone->isChecked());
    if (m_pCurrentEngine) {
        // Bands, modes and user-defined data have no widgets in this form, so they come from the
        // engine. This is also how rules changed in slotContestSettings() get into the record.
        m_work.setValidBands(m_pCurrentEngine->validBands());
        m_work.setValidModes(m_pCurrentEngine->validModes());
        m_work.setUserDefinedData(m_pCurrentEngine->definition().userDefinedData());
        QStringList lCaptions = m_pCurrentEngine->extFieldCaptions();
        for (int row = m_pSets->rowCount() - 1; row >= 0; --row) {
            QLayoutItem *pLabelItem = m_pSets->itemAt(row, QFormLayout::LabelRole);
            auto *pLabel = pLabelItem ? qobject_cast<QLabel *>(pLabelItem->widget()) : nullptr;
            if (!pLabel || !pLabel->objectName().startsWith(kExtLabel) || pLabel->text().isEmpty())
                continue;
            QLayoutItem *pFieldItem = m_pSets->itemAt(row, QFormLayout::FieldRole);
            QWidget *pField = pFieldItem ? pFieldItem->widget() : nullptr;
            for (QString &stCaption : lCaptions) {
                const QStringList lParts = stCaption.split(QLatin1Char(';'));
                // A row belongs to the caption whose first part equals its label. The index in the
                // object name is not used, so the captions of one contest need distinct first
                // parts.
                if (lParts.at(0) != pLabel->text())
                    continue;
                // Shorter texts have no type and count as plain text, just as buildExtraFields()
                // shows them.
                const int iType = lParts.size() < 3 ? 0 : lParts.at(2).toInt();
                QString stValue;
                if (!pField || !pField->objectName().startsWith(kExtField)) {
                    // a field of another name keeps no value
                } else if (iType == 0) {
                    if (auto *pEdit = qobject_cast<QLineEdit *>(pField))
                        stValue = pEdit->text();
                } else if (iType == 1) {
                    if (auto *pBox = qobject_cast<QCheckBox *>(pField))
                        stValue = pBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
                } else if (iType == 2 || iType == 3) {
                    if (auto *pList = qobject_cast<QComboBox *>(pField))
                        stValue = pList->currentText();
                }
                // The text is written back with all four parts: "Zone;5" with 14 typed in becomes
                // "Zone;5;0;14". The default is kept, and the next rebuild shows 14.
                stCaption = QStringLiteral("%1;%2;%3;%4").arg(lParts.at(0), lParts.value(1)).arg(iType).arg(stValue);
                break;
            }
        }
        // Engine and record receive the same texts, so the redraw below, which reads the values
        // from m_work, agrees with the engine.
        m_pCurrentEngine->setExtFields(listOfTexts(lCaptions));
        m_work.setExtFields(lCaptions);
        m_work.setFileName(m_pCurrentEngine->moduleFile());
    } else {
        m_work.setFileName(QStringLiteral("default.qml"));
    }
    *m_contests[m_iCurrent] = m_work;
    saveContestList(m_contests, kContestFile);
    // The name may have changed, so the rows are rebuilt. That drops the selection, which
    // showContestSettings() restores from m_iCurrent.
    fillContestList();
    showContestSettings();
}

// Saves first and closes only when there is an engine whose kind() is not 0. Otherwise the dialog
// stays open, though a selected contest has already been saved.
void CDlgContestList::accept()
{
    stopMacroEditor();
    slotSaveContest(true);
    if (m_pCurrentEngine && m_pCurrentEngine->kind() != 0)
        QDialog::accept();
}

// Adds m_work and m_pCurrentEngine as a new contest and makes it the selected one. The caller must
// have set up both; slotNewContest() and slotCloneContest() end here.
void CDlgContestList::appendCurrent()
{
    m_contests << QSharedPointer<SContestSettings>::create(m_work);
    // Being in this list protects the engine from deletion in dropCurrentEngine().
    m_engines << m_pCurrentEngine;
    m_iCurrent = m_contests.size() - 1;
    m_work = *m_contests.last();
    applyToEngine();
    fillContestList();
    // Must run before the save: slotSaveContest() reads the widgets, and values left from the
    // previous contest would otherwise overwrite the new one.
    showContestSettings();
    slotSaveContest(true);
}

void CDlgContestList::slotNewContest(bool)
{
    CDlgContestNew dlg(this);
    const PersonalData personal;
    // Cancelling, or leaving without a chosen module, returns before anything in this dialog has
    // changed.
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    CContestMode *pModule = dlg.selectedContest();
    if (!pModule)
        return;
    if (m_pCurrentEngine) {
        // Taken out of the list before the delete so that no dangling pointer stays behind in
        // m_engines.
        m_engines.removeAll(m_pCurrentEngine);
        delete m_pCurrentEngine;
        m_pCurrentEngine = nullptr;
    }
    // The module's definition is the base; personal data, period and file names are then laid over
    // it, so these setters must follow the assignment.
    m_work = pModule->definition();
    m_work.setMyLocator(personal.stLocator);
    m_work.setYourCall(personal.call);
    QDateTime dtStart = pModule->startDate();
    dtStart.setTimeSpec(Qt::UTC);
    QDateTime dtEnd = pModule->endDate();
    dtEnd.setTimeSpec(Qt::UTC);
    m_work.setStartDate(dtStart);
    m_work.setEndDate(dtEnd);
    m_work.setMyName(personal.name);
    m_work.setFileName(pModule->moduleFile());
    m_work.setMacros(QStringLiteral("%1.json").arg(pModule->contestName()));
    // Called once the record carries its macro file name.
    ensureContestMacroFile(m_work);
    m_work.setName(defaultContestName(pModule));
    newCurrentEngine();
    // Needs the engine made just above, as copyModuleInfo() does nothing without a current one.
    copyModuleInfo(pModule);
    appendCurrent();
}

// Duplicates m_work, not the form, so edits that were not saved are missing from the clone. The
// clone keeps the name and dates of its source.
void CDlgContestList::slotCloneContest(bool)
{
    const SContestSettings copy = m_work;
    // newCurrentEngine() overwrites the member, so the old engine is remembered here as the source
    // of the module description.
    CContestMode *pPrevious = m_pCurrentEngine;
    newCurrentEngine();
    copyModuleInfo(pPrevious);
    m_work = copy;
    appendCurrent();
}

void CDlgContestList::slotDeleteContest(bool)
{
    if (m_iCurrent >= 0 && m_iCurrent < m_engines.size())
        m_engines.removeAt(m_iCurrent);
    if (m_iCurrent >= 0 && m_iCurrent < m_contests.size()) {
        m_contests.removeAt(m_iCurrent);
        saveContestList(m_contests, kContestFile);
        fillContestList();
        m_pList->clearSelection();
        // Later contests have moved down by one, so the old index would now mean the next contest.
        m_iCurrent = -1;
        dropCurrentEngine();
        showContestSettings();
    }
}

void CDlgContestList::slotEditMacros(bool)
{
    if (!m_pCurrentEngine)
        return;
    // Without a stored name, the file is named after the engine's contest, the same suggestion
    // that showContestSettings() puts into the field.
    const bool bUnnamed = m_work.Macros().isEmpty();
    QString stFile;
    if (!bUnnamed) {
        stFile = m_work.Macros();
        ensureContestMacroFile(m_work);
    } else {
        stFile = QStringLiteral("%1.json").arg(m_pCurrentEngine->contestName());
    }
    if (!m_pMacroEditor) {
        // Child of the dialog and so destroyed with it, while the window flag makes it a separate
        // top-level window. Window and editor are created once and reused.
        m_pMacroWindow = new QMainWindow(this);
        m_pMacroWindow->setWindowFlag(Qt::Window);
        m_pMacroEditor = new ContestMacrosDialog(stFile, m_pMacroWindow);
        m_pMacroWindow->setCentralWidget(m_pMacroEditor);
        if (QScreen *pScreen = QGuiApplication::primaryScreen())
            m_pMacroWindow->move(pScreen->geometry().width() / 4, 100);
        // Connected only when the editor is created; doing it on each call would run the slot
        // several times for one accept.
        connect(m_pMacroEditor, &ContestMacrosDialog::signalAccept, this, &CDlgContestList::slotAcceptEditMacros);
    }
    m_pMacroEditor->loadContestMacros(stFile);
    if (bUnnamed) {
        m_pMacroEditor->setMacroFileName(stFile);
        m_pMacroEditor->setSaveFileName(stFile);
    }
    m_pMacroEditor->start(m_work.Macros());
}

void CDlgContestList::slotAcceptEditMacros(const QString &stName)
{
    stopMacroEditor();
    m_work.setMacros(stName);
    // The field has to be set before the save, because slotSaveContest() takes the macro name from
    // the field and not from m_work.
    m_pMacros->setText(stName);
    slotSaveContest(true);
    showContestSettings();
}

void CDlgContestList::slotContestSettings(bool)
{
    if (!m_pCurrentEngine)
        return;
    CDlgCustomContest dlg(m_pCurrentEngine->definition().userDefinedData(), this);
    if (!UserPrompt::instance()->runDialog(&dlg))
        return;
    // The definition is fetched, changed and put back, so all but the rules stays as it was. It
    // lands in the engine alone; the record and the file follow with the next slotSaveContest().
    SContestSettings definition = m_pCurrentEngine->definition();
    definition.setUserDefinedData(dlg.rules());
    m_pCurrentEngine->setDefinition(definition);
}

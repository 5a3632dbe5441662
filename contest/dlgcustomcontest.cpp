/*
 * Shows a set of contest rules as a form and writes the form back on OK. The constructor copies
 * the rules into m_rules, builds the widgets, fills them from that copy and only then connects the
 * signals. While the dialog is open the edits live in the widgets alone; the accepted slot moves
 * them into m_rules in one go, and cancelling leaves m_rules untouched. Bands and modes are kept
 * as ";"-joined names and shown as lists of check boxes.
 */
#include "contest/dlgcustomcontest.h"

#include "logbook/bandplan.h"
#include "modehost/adifmodes.h"
#include "platform/folders.h"
#include "platform/userprompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Works for any widget class whose constructor takes a text and then a parent. The object name
// matters beyond styling: the constructor looks up the browse button by it, and the button box
// slots are connected by it.
template <class T> T *namedButton(QWidget *pParent, const char *pszName, const QString &stText)
{
    auto *p = new T(stText, pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

QLabel *namedLabel(QWidget *pParent, const char *pszName, const QString &stText)
{
    // QLabel takes its text and parent in the same order as the buttons, so the template serves it
    // unchanged.
    return namedButton<QLabel>(pParent, pszName, stText);
}

// A group box with its buttons top to bottom.
QGroupBox *buttonGroup(QWidget *pParent, const char *pszName, const QString &stTitle, const QList<QWidget *> &buttons)
{
    auto *pGroup = new QGroupBox(stTitle, pParent);
    pGroup->setObjectName(QLatin1String(pszName));
    auto *pLayout = new QVBoxLayout(pGroup);
    for (QWidget *p : buttons) {
        // Radio buttons exclude one another among siblings of one parent. Moving them into the
        // group makes the "Contest rules by" buttons one exclusive set, independent of the radio
        // buttons in the auto-grab group.
        p->setParent(pGroup);
        pLayout->addWidget(p);
    }
    return pGroup;
}

// The checked items' texts in list order, joined by ";".
QString checkedNames(const QListWidget *pList)
{
    // With "80m" and "20m" ticked, in that list order, the result is "80m;20m"; with nothing
    // ticked it is an empty string. fillForm splits the same format again, so a name must not
    // contain ";".
    QStringList l;
    for (int i = 0; i < pList->count(); ++i) {
        if (pList->item(i)->checkState() == Qt::Checked)
            l << pList->item(i)->text();
    }
    return l.join(QLatin1Char(';'));
}

// The comparison with the saved names is exact and case-sensitive: a saved "cw" does not tick an
// entry "CW".
void addCheckable(QListWidget *pList, const QString &stName, const QStringList &lSelected)
{
    auto *pItem = new QListWidgetItem(stName, pList);
    pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
    pItem->setCheckState(lSelected.contains(stName) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// The form is filled before the signals are connected, so setting the check boxes does not run the
// slots. fillForm therefore sets the enabled state of the number field itself.
CDlgCustomContest::CDlgCustomContest(const CUserDefined &rules, QWidget *pParent) : QDialog(pParent), m_rules(rules)
{
    buildForm();
    fillForm();
    connect(m_pAutoInc, &QCheckBox::stateChanged, this, &CDlgCustomContest::slotBoxAutoIncChanged);
    connect(m_pGrabNumber, &QCheckBox::stateChanged, this, &CDlgCustomContest::slotBoxGrabNumberChanged);
    // The browse button has no member, so it is found by the object name given in buildForm. Its
    // slot does not follow the on_name_signal pattern and needs this explicit connection.
    connect(findChild<QPushButton *>(QStringLiteral("buttonDomainIn")), &QPushButton::clicked, this,
            &CDlgCustomContest::slotDomainIn);
    // Connects on_buttonBox_accepted and on_buttonBox_rejected to the child named "buttonBox". The
    // children must exist and carry their names by now; with a renamed button box, OK and Cancel
    // would do nothing.
    QMetaObject::connectSlotsByName(this);
}

CDlgCustomContest::~CDlgCustomContest() = default;

// Creates the widgets without any values; fillForm supplies those. The outer grid holds the form
// above the button box, and the inner grid places the fields by row and column.
void CDlgCustomContest::buildForm()
{
    setObjectName(QStringLiteral("CDlgCustomContest"));
    setWindowTitle(tr("Custom contest"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(627, 400);
    auto *pOuter = new QGridLayout(this);
    pOuter->setObjectName(QStringLiteral("gridLayout_3"));
    auto *pGrid = new QGridLayout;
    pGrid->setObjectName(QStringLiteral("gridLayout"));
    pOuter->addLayout(pGrid, 0, 0);
    auto *pBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pBox->setObjectName(QStringLiteral("buttonBox"));
    pOuter->addWidget(pBox, 1, 0);

    // Row 1: number sent, the headings of the lists.
    pGrid->addWidget(namedLabel(this, "labelNRSent", tr("NR Sent")), 1, 0);
    auto *pNr = new QHBoxLayout;
    pNr->setObjectName(QStringLiteral("horizontalLayout"));
    m_pNrSent = new QLineEdit(this);
    m_pNrSent->setObjectName(QStringLiteral("editNRSent"));
    m_pAutoInc = namedButton<QCheckBox>(this, "checkBoxAutoInc", tr("AutoInc"));
    pNr->addWidget(m_pNrSent);
    pNr->addWidget(m_pAutoInc);
    pGrid->addLayout(pNr, 1, 1, 1, 2);
    pGrid->addWidget(namedLabel(this, "lblBand", tr("Band")), 1, 4);
    pGrid->addWidget(namedLabel(this, "labelMode", tr("Mode")), 1, 5);

    // Row 2: hint file, the band and mode lists (rows 2 to 4).
    pGrid->addWidget(namedLabel(this, "label", tr("Hints listed in")), 2, 0);
    m_pHintsIn = new QLineEdit(this);
    m_pHintsIn->setObjectName(QStringLiteral("editHintsIn"));
    pGrid->addWidget(m_pHintsIn, 2, 1);
    // The browse button keeps its own width beside the wide "Mult checking"
    // group that shares its column.
    auto *pBrowse = namedButton<QPushButton>(this, "buttonDomainIn", tr("..."));
    pBrowse->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    pGrid->addWidget(pBrowse, 2, 2);
    m_pBands = new QListWidget(this);
    m_pBands->setObjectName(QStringLiteral("listBand"));
    m_pBands->setMaximumWidth(100);
    // Spans three rows and one column, so the list runs beside the hint file, the rule group and
    // the dupe group.
    pGrid->addWidget(m_pBands, 2, 4, 3, 1);
    m_pModes = new QListWidget(this);
    m_pModes->setObjectName(QStringLiteral("listMode"));
    m_pModes->setMaximumWidth(120);
    pGrid->addWidget(m_pModes, 2, 5, 3, 1);

    // Row 3: what the rules go by; the auto-grab buttons.
    m_pSuggestCQ = namedButton<QRadioButton>(this, "suggestCQ", tr("CQ zone"));
    m_pSuggestITU = namedButton<QRadioButton>(this, "suggestITU", tr("ITU zone"));
    m_pSuggestDomain = namedButton<QRadioButton>(this, "suggestDomain", tr("Domain"));
    m_pSuggestDXCC = namedButton<QRadioButton>(this, "suggestDXCC", tr("DXCC prefix"));
    m_pSuggestNumber = namedButton<QRadioButton>(this, "suggestNumber", tr("Number"));
    pGrid->addWidget(buttonGroup(this, "groupSuggest", tr("Contest rules by"),
                                 {m_pSuggestCQ, m_pSuggestITU, m_pSuggestDomain, m_pSuggestDXCC, m_pSuggestNumber}),
                     3, 0, 1, 2);
    m_pAutoGrab = new QGroupBox(tr("Auto grab"), this);
    m_pAutoGrab->setObjectName(QStringLiteral("groupAutoGrab"));
    // Built by hand instead of with buttonGroup because its buttons stand in pairs, two to a row.
    // The three radio buttons have this group as parent and so form an exclusive set of their own;
    // the check boxes stay independent.
    auto *pGrabForm = new QFormLayout(m_pAutoGrab);
    m_pGrabNumber = namedButton<QCheckBox>(m_pAutoGrab, "grabNumber", tr("Number"));
    m_pGrabSerial = namedButton<QRadioButton>(m_pAutoGrab, "grabSerial", tr("Serial"));
    m_pGrabTime = namedButton<QCheckBox>(m_pAutoGrab, "grabTime", tr("Time"));
    m_pGrabITU = namedButton<QRadioButton>(m_pAutoGrab, "grabITU", tr("ITU"));
    m_pGrabDomain = namedButton<QCheckBox>(m_pAutoGrab, "grabDomain", tr("Domain"));
    m_pGrabCQ = namedButton<QRadioButton>(m_pAutoGrab, "grabCQ", tr("CQ"));
    pGrabForm->addRow(m_pGrabNumber, m_pGrabSerial);
    pGrabForm->addRow(m_pGrabTime, m_pGrabITU);
    pGrabForm->addRow(m_pGrabDomain, m_pGrabCQ);
    pGrid->addWidget(m_pAutoGrab, 3, 2);

    // Row 4: dupe and multiplier checking.
    m_pDupeBand = namedButton<QCheckBox>(this, "dupeBand", tr("Regardless of band"));
    m_pDupeMode = namedButton<QCheckBox>(this, "dupeMode", tr("Regardless of mode"));
    pGrid->addWidget(buttonGroup(this, "groupDupe", tr("Dupe checking"), {m_pDupeBand, m_pDupeMode}), 4, 0, 1, 2);
    m_pMultBand = namedButton<QCheckBox>(this, "multBand", tr("Unique of band"));
    m_pMultMode = namedButton<QCheckBox>(this, "multMode", tr("Unique of mode"));
    m_pMultCountry = namedButton<QCheckBox>(this, "multCountry", tr("Unique of country"));
    m_pMultPrefix = namedButton<QCheckBox>(this, "multPrefix", tr("Unique prefix"));
    pGrid->addWidget(
        buttonGroup(this, "groupMult", tr("Mult checking"), {m_pMultBand, m_pMultMode, m_pMultCountry, m_pMultPrefix}),
        4, 2);
}

void CDlgCustomContest::fillForm()
{
    m_pAutoInc->setChecked(m_rules.autoInc);
    // The number is typed by hand only when it does not count up by itself. Later changes of the
    // box go through slotBoxAutoIncChanged, which keeps the same rule.
    m_pNrSent->setEnabled(!m_rules.autoInc);
    m_pNrSent->setText(m_rules.nrSent);
    m_pHintsIn->setText(m_rules.suggestHintsIn);
    // Setting a radio button false does not uncheck it: of each exclusive
    // group the last button whose flag is set stays checked.
    m_pGrabNumber->setChecked(m_rules.grabNumber);
    m_pGrabTime->setChecked(m_rules.grabTime);
    m_pGrabDomain->setChecked(m_rules.grabDomain);
    // With grabSerial and grabCQ both set, Serial is checked first, the false for ITU changes
    // nothing, and CQ then takes the check from Serial. OK would save only grabCQ as true. With no
    // flag set, none of the three is checked.
    m_pGrabSerial->setChecked(m_rules.grabSerial);
    m_pGrabITU->setChecked(m_rules.grabITU);
    m_pGrabCQ->setChecked(m_rules.grabCQ);
    m_pSuggestCQ->setChecked(m_rules.suggestCQ);
    m_pSuggestITU->setChecked(m_rules.suggestITU);
    m_pSuggestDomain->setChecked(m_rules.suggestDomain);
    m_pSuggestDXCC->setChecked(m_rules.suggestDXCC);
    m_pSuggestNumber->setChecked(m_rules.suggestNumber);
    m_pDupeBand->setChecked(m_rules.dupeBand);
    m_pDupeMode->setChecked(m_rules.dupeMode);
    m_pMultBand->setChecked(m_rules.multBand);
    m_pMultMode->setChecked(m_rules.multMode);
    m_pMultCountry->setChecked(m_rules.multCountry);
    m_pMultPrefix->setChecked(m_rules.multPrefix);
    m_pAutoGrab->hide();

    // Empty parts are skipped, so "80m;;20m;" gives two names, and an empty string gives an empty
    // list that ticks nothing.
    const QStringList lBands = m_rules.bands.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_pBands->clear();
    QSet<QString> listed;
    for (const BandRecord &band : activeBandsList) {
        // The band plan may hold several records with one band name. Only the first makes a row;
        // otherwise a ticked band would show up, and be saved, more than once.
        if (listed.contains(band.bandName))
            continue;
        listed.insert(band.bandName);
        addCheckable(m_pBands, band.bandName, lBands);
    }
    const QStringList lModes = m_rules.modes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_pModes->clear();
    // A QMap is walked in key order, so the modes appear sorted by name. Only the keys are
    // offered; the string lists stored with them are not used here.
    const QMap<QString, QStringList> &modes = adifModeTable();
    for (auto it = modes.cbegin(); it != modes.cend(); ++it)
        addCheckable(m_pModes, it.key(), lModes);
}

void CDlgCustomContest::slotBoxAutoIncChanged(int)
{
    // Reads the box instead of the state argument. Disabling the field keeps its text, which is
    // still saved on OK.
    m_pNrSent->setEnabled(!m_pAutoInc->isChecked());
}

void CDlgCustomContest::slotBoxGrabNumberChanged(int)
{
    // Ticking Number locks the three radio buttons but does not uncheck them, so their flags are
    // still saved as they stand.
    const bool bFree = !m_pGrabNumber->isChecked();
    m_pGrabSerial->setEnabled(bFree);
    m_pGrabITU->setEnabled(bFree);
    m_pGrabCQ->setEnabled(bFree);
}

// The chosen path replaces the whole field; it reaches m_rules only with OK. The file is not
// opened or checked here.
void CDlgCustomContest::slotDomainIn(bool)
{
    // A cancelled dialog answers an empty path, which empties the field.
    m_pHintsIn->setText(UserPrompt::instance()->getOpenFileName(
        tr("List of states, counties, cantons, etc."), userDataDir(), tr("List files (*.lst);;All files (*.*)")));
}

// Mirrors fillForm: a rule added to the form needs a line in both, or its edit is lost. The
// members are assigned one by one, so a member of the rules without a widget would keep its value.
void CDlgCustomContest::on_buttonBox_accepted()
{
    m_rules.autoInc = m_pAutoInc->isChecked();
    m_rules.nrSent = m_pNrSent->text();
    m_rules.suggestHintsIn = m_pHintsIn->text();
    m_rules.grabNumber = m_pGrabNumber->isChecked();
    m_rules.grabTime = m_pGrabTime->isChecked();
    m_rules.grabDomain = m_pGrabDomain->isChecked();
    m_rules.grabSerial = m_pGrabSerial->isChecked();
    m_rules.grabITU = m_pGrabITU->isChecked();
    m_rules.grabCQ = m_pGrabCQ->isChecked();
    m_rules.suggestCQ = m_pSuggestCQ->isChecked();
    m_rules.suggestITU = m_pSuggestITU->isChecked();
    m_rules.suggestDomain = m_pSuggestDomain->isChecked();
    m_rules.suggestDXCC = m_pSuggestDXCC->isChecked();
    m_rules.suggestNumber = m_pSuggestNumber->isChecked();
    m_rules.dupeBand = m_pDupeBand->isChecked();
    m_rules.dupeMode = m_pDupeMode->isChecked();
    m_rules.multBand = m_pMultBand->isChecked();
    m_rules.multMode = m_pMultMode->isChecked();
    m_rules.multCountry = m_pMultCountry->isChecked();
    m_rules.multPrefix = m_pMultPrefix->isChecked();
    m_rules.bands = checkedNames(m_pBands);
    m_rules.modes = checkedNames(m_pModes);
    // Comes last because it ends the dialog; the caller reads rules() after that and must find the
    // new values.
    accept();
}

void CDlgCustomContest::on_buttonBox_rejected()
{
    reject();
}

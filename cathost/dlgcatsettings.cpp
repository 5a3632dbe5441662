/*
 * Edits one CAT entry, a JSON object with DllName, Name and Description, and writes it to the CAT
 * list file. The constructor builds the form and then fills the driver box from the catalogue;
 * each selection there replaces the description with the driver's own text. Accepting checks the
 * name, assembles a new object and saves it through CatListFile. The dialog closes as accepted
 * only when that save reports Ok, so a caller may take acceptance as proof that the file has
 * changed.
 */
#include "cathost/dlgcatsettings.h"

#include "cathost/catdrivercatalogue.h"
#include "cathost/catlistfile.h"
#include "platform/userprompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QString key(const char *psz)
{
    return QString::fromLatin1(psz);
}

} // namespace

CDlgCatSettings::CDlgCatSettings(const QJsonObject &entry, QWidget *pParent, bool bNew)
    : QDialog(pParent), m_entry(entry), m_bNew(bNew)
{
    setObjectName(QStringLiteral("CDlgCatSettings"));
    setWindowTitle(tr("Kova modules list"));
    resize(424, 276);
    setWindowOpacity(0.95);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *pGrid = new QGridLayout(this);
    pGrid->setSpacing(6);
    pGrid->setContentsMargins(11, 11, 11, 11);
    auto *pForm = new QFormLayout;
    pForm->setSpacing(6);
    pForm->setContentsMargins(10, 10, 0, 0);

    auto addRow = [&](const char *pszLabelName, const QString &stText, QWidget *pField) {
        auto *pLabel = new QLabel(stText, this);
        pLabel->setObjectName(key(pszLabelName));
        pLabel->setBuddy(pField);
        pForm->addRow(pLabel, pField);
    };
    m_pCmbCatList = new QComboBox(this);
    m_pCmbCatList->setObjectName(QStringLiteral("cmbCatList"));
    addRow("lblListCat", tr("CAT list"), m_pCmbCatList);
    m_pEdtName = new QLineEdit(this);
    m_pEdtName->setObjectName(QStringLiteral("edtName"));
    addRow("lblName", tr("Name"), m_pEdtName);
    m_pEdtDescription = new QPlainTextEdit(this);
    m_pEdtDescription->setObjectName(QStringLiteral("edtDescription"));
    addRow("label", tr("Descriptiom"), m_pEdtDescription);
    pGrid->addLayout(pForm, 0, 0);

    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(6);
    pButtons->setContentsMargins(0, 24, 0, 0);
    pButtons->addStretch();
    m_pOkButton = new QPushButton(tr("Accept "), this);
    m_pOkButton->setObjectName(QStringLiteral("okButton"));
    m_pOkButton->setToolTip(tr("Download selected modules"));
    m_pBtnClose = new QPushButton(tr("Close"), this);
    m_pBtnClose->setObjectName(QStringLiteral("btnClose"));
    m_pBtnClose->setToolTip(tr("Close"));
    m_pBtnClose->setWhatsThis(tr("Close"));
    pButtons->addWidget(m_pOkButton);
    pButtons->addWidget(m_pBtnClose);
    pGrid->addLayout(pButtons, 1, 0);

    connect(m_pOkButton, &QPushButton::clicked, this, &CDlgCatSettings::accept);
    connect(m_pBtnClose, &QPushButton::clicked, this, &CDlgCatSettings::reject);
    connect(m_pCmbCatList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgCatSettings::slotCatSelected);
    // Comes after the connects on purpose: the first driver added becomes current and runs
    // slotCatSelected(), so a new entry starts with that driver's description.
    fillDriverList(entry);
}

// Fills the box and, for an existing entry, selects its driver. An entry without a Name, such as
// the empty object of a new CAT, leaves the first driver selected.
void CDlgCatSettings::fillDriverList(const QJsonObject &entry)
{
    QString stDllName, stDescription, stName;
    if (entry.contains(key("Name"))) {
        stDllName = entry.value(key("DllName")).toString();
        stDescription = entry.value(key("Description")).toString();
        stName = entry.value(key("Name")).toString();
    }
    int iNoted = -1;
    for (const SCatDriverItem &item : CatDriverCatalogue::scan()) {
        // The whole catalogue string travels as item data. slotCatSelected() shows all its fields,
        // accept() stores the first one as DllName.
        m_pCmbCatList->addItem(item.stShortName, item.stCatalogue);
        if (item.stFileName == stDllName)
            iNoted = m_pCmbCatList->count() - 1;
    }
    if (iNoted >= 0) {
        // Must precede the two texts: a changed index runs slotCatSelected(), which would
        // overwrite the stored description.
        m_pCmbCatList->setCurrentIndex(iNoted);
        m_pEdtDescription->setPlainText(stDescription);
        m_pEdtName->setText(stName);
    }
}

// Puts each field of the catalogue string on its own line: "a|b|c" becomes three lines, each ended
// by a newline. Text typed into the description before is replaced.
void CDlgCatSettings::slotCatSelected(int iIndex)
{
    const QStringList lParts = m_pCmbCatList->itemData(iIndex).toString().split(QLatin1Char('|'));
    QString st;
    for (const QString &stPart : lParts)
        st += stPart + QLatin1Char('\n');
    m_pEdtDescription->setPlainText(st);
}

void CDlgCatSettings::onItemClicked(QListWidgetItem *) {}

// Each early return skips QDialog::accept(), so the dialog stays open with the input kept for
// correction.
void CDlgCatSettings::accept()
{
    const QString stName = m_pEdtName->text();
    if (stName.isEmpty()) {
        UserPrompt::instance()->warning(tr("CAT settings"), tr("The CAT name is required."));
        return;
    }
    // The name becomes a group path of the ini file and a key of the
    // driver's settings; a separator there would open nested groups.
    if (stName.contains(QLatin1Char('/')) || stName.contains(QLatin1Char('\\'))) {
        UserPrompt::instance()->warning(tr("CAT settings"), tr("The CAT name may not contain \"/\" or \"\\\"."));
        return;
    }
    QJsonObject newEntry;
    // The part before the first '|' of the catalogue string. With an empty driver box the entry is
    // stored with an empty DllName.
    newEntry.insert(key("DllName"), m_pCmbCatList->count() > 0
                                        ? m_pCmbCatList->currentData().toString().section(QLatin1Char('|'), 0, 0)
                                        : QString());
    newEntry.insert(key("Name"), stName);
    newEntry.insert(key("Description"), m_pEdtDescription->toPlainText());
    // Taken from the entry the dialog was opened with, not from the edit field, so a renamed CAT
    // can still be found under its stored name. For a new CAT it is empty.
    const QString stOldName = m_entry.value(key("Name")).toString();
    const ECatListStatus eStatus =
        CatListFile::update([&](QJsonArray &arr) { CatListFile::saveEntry(arr, newEntry, stOldName, m_bNew); });
    if (eStatus == ECatListStatus::NotArray) {
        UserPrompt::instance()->warning(tr("CAT settings"), CatListFile::notArrayText());
        return;
    }
    if (eStatus != ECatListStatus::Ok)
        return;
    QDialog::accept();
}

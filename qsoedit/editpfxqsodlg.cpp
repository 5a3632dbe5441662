/*
 * Fills a country list and two zone fields from a working copy of a QSO, and rewrites that copy
 * when the user picks a country or asks for the default. Both paths run the country resolver on a
 * prefix or call, store its answer in the record and then show the zones again. The list is filled
 * before its slot is connected, and "Default" selects its entry under a signal blocker, so only
 * the user's own choice resolves by country. Zone text reaches the record when the button box
 * reports accepted.
 */
#include "qsoedit/editpfxqsodlg.h"

#include "country/countrylist.h"
#include "country/dxccdatabase.h"
#include "country/dxccinfo.h"
#include "country/resolver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct CountryItem
{
    QString stText;
    QString stName;
    qint32 iCode = 0;
};

// Fills the resolver's answer for stCall into the record's country fields
// (not iDxcc, which the callers set by their own rule).
void takeResolved(QsoData &qso, const QString &stCall)
{
    DxccInfoData info;
    const qint32 iPfx = lookupDxccInfo(stCall, info);
    // A negative index cannot go into the unsigned field, so it becomes 0.
    qso.uiDxPfx = iPfx >= 0 ? uint(iPfx) : 0;
    // Clamped before the cast: -1 would otherwise turn into 4294967295.
    qso.iCqz = uint(qMax(0, info.Waz));
    qso.iItuz = uint(qMax(0, info.Itu));
    qso.stCountry = info.CountryName;
    qso.stCont = info.Continent;
    qso.stState = info.DomainInfo;
}

} // namespace

CEditPfxQsoDlg::CEditPfxQsoDlg(QWidget *parent, QsoData qso) : QDialog(parent), m_qso(std::move(qso))
{
    setObjectName(QStringLiteral("CEditPfxQsoDlg"));
    setWindowTitle(tr("Edit PFX QSO"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pCountries = new QComboBox(this);
    m_pCountries->setObjectName(QStringLiteral("cmbCountryList"));
    m_pCountries->setEditable(false);
    m_pItu = new QLineEdit(this);
    m_pItu->setObjectName(QStringLiteral("edtITU"));
    m_pCq = new QLineEdit(this);
    m_pCq->setObjectName(QStringLiteral("edtCQ"));
    auto *pDefault = new QPushButton(tr("Default"), this);
    pDefault->setObjectName(QStringLiteral("btnDefault"));
    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));

    auto *pForm = new QFormLayout;
    pForm->addRow(tr("Country"), m_pCountries);
    pForm->addRow(tr("ITU zone"), m_pItu);
    pForm->addRow(tr("CQ zone"), m_pCq);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pDefault, 0, Qt::AlignLeft);
    pLayout->addWidget(pButtons);

    showZones();
    fillCountries();

    // By object name: the three slots follow their controls.
    QMetaObject::connectSlotsByName(this);
    // Must come after connectSlotsByName: Qt runs slots in connection order, so
    // on_buttonBox_accepted has read the zones before accept ends the dialog.
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CEditPfxQsoDlg::~CEditPfxQsoDlg() = default;

void CEditPfxQsoDlg::fillCountries()
{
    std::vector<CountryItem> vItems;
    {
        // Held while the shared entity tables are walked; sorting and filling the widget work on
        // the copied items after its release.
        DxccLock lock(dxccMutex());
        for (const DxccEntity &entity : dxccTables().vEntities) {
            if (entity.m_stCountryName.isEmpty())
                continue;
            CountryItem item;
            item.stName = entity.m_stCountryName;
            item.stText = item.stName;
            const QString stPfx = entity.dxccEntityNamePart(true);
            if (!stPfx.isEmpty())
                item.stText += QStringLiteral(" (") + stPfx + QLatin1Char(')');
            item.iCode = countryCodeByName(item.stName);
            vItems.push_back(item);
        }
    }
    std::stable_sort(vItems.begin(), vItems.end(),
                     [](const CountryItem &a, const CountryItem &b) { return a.stText < b.stText; });

    const QSignalBlocker block(m_pCountries);
    for (const CountryItem &item : vItems) {
        m_pCountries->addItem(QIcon(flagByDxccCode(item.iCode)), item.stText, item.iCode);
        m_pCountries->setItemData(m_pCountries->count() - 1, item.stName, Qt::ToolTipRole);
    }
    // The list is searched by the code stored as item data. An unknown code gives -1, which leaves
    // no country selected.
    m_pCountries->setCurrentIndex(m_pCountries->findData(qint32(m_qso.iDxcc)));
}

void CEditPfxQsoDlg::showZones()
{
    m_pCq->setText(QString::number(m_qso.iCqz));
    m_pItu->setText(QString::number(m_qso.iItuz));
}

void CEditPfxQsoDlg::on_cmbCountryList_currentIndexChanged(int index)
{
    if (index >= 0)
        onChengeCountry(m_pCountries->itemData(index).toInt());
}

void CEditPfxQsoDlg::onChengeCountry(int iDxcc)
{
    // The entity's official prefix is resolved as if it were a call.
    takeResolved(m_qso, officialPrefixByDxccCode(iDxcc));
    // The chosen code is stored itself, whatever entity the prefix resolved to.
    m_qso.iDxcc = uint(qMax(0, iDxcc));
    showZones();
}

void CEditPfxQsoDlg::on_btnDefault_clicked()
{
    takeResolved(m_qso, m_qso.stCall);
    // Looks up the country name that takeResolved has just written, so it has to follow that call.
    m_qso.iDxcc = uint(qMax(0, countryCodeByName(m_qso.stCountry)));
    showZones();
    // Unblocked, the new selection would resolve the entity's official prefix and overwrite the
    // answer found for the call.
    const QSignalBlocker block(m_pCountries);
    m_pCountries->setCurrentIndex(m_pCountries->findData(qint32(m_qso.iDxcc)));
}

void CEditPfxQsoDlg::on_buttonBox_accepted()
{
    // Zones typed by hand win over the resolved ones.
    m_qso.iCqz = m_pCq->text().toUInt();
    // Text that is not a whole number gives 0.
    m_qso.iItuz = m_pItu->text().toUInt();
}

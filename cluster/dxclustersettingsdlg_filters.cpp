// The Filters page of the cluster settings dialog: band and mode lists, the
// DX and DE station filters, the filter record and the presets.
#include "cluster/dxclustersettingsdlg.h"

#include "cluster/spotfilterpresets.h"
#include "config/settings.h"
#include "logbook/cdbquorvel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>

namespace {

// Passing the list to the item's constructor appends the row and gives the list ownership, so
// callers use the returned pointer only to attach data and never delete it.
QListWidgetItem *addCheckableRow(QListWidget *pList, const QString &stText, Qt::CheckState eState)
{
    auto *pItem = new QListWidgetItem(stText, pList);
    pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
    pItem->setCheckState(eState);
    return pItem;
}

// Counts fully checked rows only, so a half-checked "All" row stays out. Row 0 is not skipped:
// with everything ticked, the result starts with the "All bands" or "All modes" text itself.
QStringList checkedTexts(const QListWidget *pList)
{
    QStringList l;
    for (int i = 0; i < pList->count(); ++i) {
        if (pList->item(i)->checkState() == Qt::Checked)
            l.append(pList->item(i)->text());
    }
    return l;
}

// Clears first, so a second fill does not double the entries. The order of the choices matters,
// because rows are saved and restored by index.
void fillChoices(QComboBox *pCombo, const QList<SFilterChoice> &choices)
{
    pCombo->clear();
    for (const SFilterChoice &c : choices)
        pCombo->addItem(c.stText, c.data);
}

// The row's own state and the "All" row recomputed from the states.
void recomputeAllRow(QListWidget *pList, const QMap<QString, bool> &states)
{
    const int iTrue = int(std::count(states.cbegin(), states.cend(), true));
    // The zero test comes first, so an empty map gives an unchecked row rather than a checked one.
    // With 12 states, 0 true gives unchecked, 5 partially checked and 12 checked.
    Qt::CheckState e = Qt::PartiallyChecked;
    if (iTrue == 0)
        e = Qt::Unchecked;
    else if (iTrue == states.size())
        e = Qt::Checked;
    pList->item(0)->setCheckState(e);
}

} // namespace

void CdxClusterSettingsDlg::initCqZoneAndContinentLists()
{
    cqZoneChoices();
    continentChoices();
}

// Without a store the list comes from a default-constructed filter, so the mode rows can be built
// either way.
QStringList CdxClusterSettingsDlg::knownModes() const
{
    return m_pStore ? m_pStore->filter().m_lstKnownModes : SDxSpotFilter().m_lstKnownModes;
}

// Builds the band rows and m_mapBandStates together, from one saved flag per band name; a band
// with no saved flag starts checked. The map must hold exactly the listed bands, since the "All"
// row is worked out from its size and applyPreset uses it to tell bands from the "All" row.
void CdxClusterSettingsDlg::loadBandFilters()
{
    Settings ini;
    ini.beginGroup(QStringLiteral("Panels"));
    ini.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
    m_mapBandStates.clear();
    ui.lstBand->clear();
    QListWidgetItem *pAll = addCheckableRow(ui.lstBand, tr("All bands"), Qt::PartiallyChecked);
    // Row 0 must stay the "All" row: clickedAllRow, recomputeAllRow and the save loops all rely on
    // that position. The -1 marks it as no band, where the other rows carry their band's recId.
    pAll->setData(Qt::UserRole, -1);
    for (const BandRecord &band : activeBandsList) {
        // Two active band records can share a name, but the name is both the settings key and the
        // map key, so the first record gets the only row.
        if (m_mapBandStates.contains(band.bandName))
            continue;
        const bool bState = ini.value(QStringLiteral("filter_") + band.bandName, true).toBool();
        m_mapBandStates.insert(band.bandName, bState);
        QListWidgetItem *pItem = addCheckableRow(ui.lstBand, band.bandName, bState ? Qt::Checked : Qt::Unchecked);
        pItem->setData(Qt::UserRole, band.recId);
    }
    ini.endGroup();
    ini.endGroup();
}

// Needs m_settings.stPresets to be filled already. The combos are filled before the station rows
// are set, because setting a saved index on a combo without entries would select nothing.
void CdxClusterSettingsDlg::loadFilterSettings(QSettings &group)
{
    SDxClusterSettings keys;
    keys.readFilterKeys(group);

    ui.lstMode->clear();
    m_mapModeStates.clear();
    addCheckableRow(ui.lstMode, tr("All modes"), Qt::Unchecked);
    for (const QString &stMode : knownModes() + QStringList {tr("OTHER")}) {
        // The row's text is the key here and again in saveFilterSettings, so both must use the
        // same string for a mode to keep its flag.
        const bool bState = keys.filterChecked(stMode);
        addCheckableRow(ui.lstMode, stMode, bState ? Qt::Checked : Qt::Unchecked);
        m_mapModeStates.insert(stMode, bState);
    }

    fillStationCombos();
    const SStationFilterKeys sides[2] = {keys.dxKeys, keys.deKeys};
    setStationRows(sides, nullptr);

    // The presets come with the settings-table section (read by loadSettings).
    ui.lstPreset->clear();
    for (const SFilterPreset &preset : parseFilterPresets(m_settings.stPresets)) {
        auto *pItem = new QListWidgetItem(preset.stSummary, ui.lstPreset);
        // The visible text is only a summary. The JSON kept with the row is what applyPreset reads
        // and what saveFilterSettings writes back.
        pItem->setData(Qt::UserRole, preset.stJson);
    }
}

// Sets the radios and combos of both sides, sides[0] being DX and sides[1] DE. A null pabGiven
// sets every kind, as when loading; applyPreset passes flags, so that kinds its preset leaves out
// keep what the form shows.
void CdxClusterSettingsDlg::setStationRows(const SStationFilterKeys (&sides)[2], const bool (*pabGiven)[kStationKinds])
{
    for (int iSide = 0; iSide < 2; ++iSide) {
        QRadioButton **apRadio = iSide == 0 ? ui.rbnDX : ui.rbnDE;
        QComboBox **apCombo = iSide == 0 ? ui.cmbDX : ui.cmbDE;
        QButtonGroup *pGroup = iSide == 0 ? ui.grpDX : ui.grpDE;
        // Not exclusive meanwhile, so a radio can be unchecked as well.
        pGroup->setExclusive(false);
        for (int iKind = 0; iKind < kStationKinds; ++iKind) {
            if (pabGiven && !pabGiven[iSide][iKind])
                continue;
            apRadio[iKind]->setChecked(sides[iSide].abUse[iKind]);
            // The stored number is a row position, not a zone or country, so it finds the same
            // entry only while the choice lists keep their order.
            apCombo[iKind]->setCurrentIndex(sides[iSide].aiIndex[iKind]);
        }
        pGroup->setExclusive(true);
    }
}

void CdxClusterSettingsDlg::fillStationCombos()
{
    const QList<SFilterChoice> dxcc = dxccChoices();
    const QList<SFilterChoice> itu = ituZoneChoices();
    for (QComboBox **apCombo : {ui.cmbDX, ui.cmbDE}) {
        QComboBox *pDxcc = apCombo[kStationDxcc];
        fillChoices(pDxcc, dxcc);
        int iWidest = 0;
        for (const SFilterChoice &c : dxcc)
            iWidest = std::max(iWidest, pDxcc->fontMetrics().horizontalAdvance(c.stText));
        // Widens only the drop-down list to the longest country name plus room for a scroll bar.
        // The combo itself keeps its size in the layout.
        pDxcc->view()->setMinimumWidth(iWidest + pDxcc->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                       + pDxcc->view()->autoScrollMargin());
        // "Any" goes in after the fill, which would have cleared it. The insertion pushes the
        // selected first country to row 1, so row 0 has to be selected again. buildFilter treats
        // row 0 of a station combo as no restriction.
        pDxcc->insertItem(0, QStringLiteral("Any"), QStringLiteral("Any"));
        pDxcc->setCurrentIndex(0);
        fillChoices(apCombo[kStationItu], itu);
        fillChoices(apCombo[kStationCq], cqZoneChoices());
        fillChoices(apCombo[kStationContinent], continentChoices());
    }
}

// The reverse of setStationRows: takes over each radio and the row position of each combo,
// including combos whose radio is off, so their choice is kept too.
void CdxClusterSettingsDlg::readStationKeys(SStationFilterKeys &dx, SStationFilterKeys &de) const
{
    SStationFilterKeys *apKeys[2] = {&dx, &de};
    for (int iSide = 0; iSide < 2; ++iSide) {
        QRadioButton *const *apRadio = iSide == 0 ? ui.rbnDX : ui.rbnDE;
        QComboBox *const *apCombo = iSide == 0 ? ui.cmbDX : ui.cmbDE;
        for (int iKind = 0; iKind < kStationKinds; ++iKind) {
            apKeys[iSide]->abUse[iKind] = apRadio[iKind]->isChecked();
            apKeys[iSide]->aiIndex[iKind] = apCombo[iKind]->currentIndex();
        }
    }
}

// Copies the form into m_settings and the state maps first and writes it out last. Both loops
// start at 1 to leave out the "All" row, whose state follows from the others.
void CdxClusterSettingsDlg::saveFilterSettings(QSettings &group)
{
    // Bands and modes share this one map, keyed by row text. Clearing it drops the names that are
    // no longer listed.
    m_settings.mapFilterChecks.clear();
    for (int i = 1; i < ui.lstBand->count(); ++i) {
        const QListWidgetItem *pItem = ui.lstBand->item(i);
        const bool bChecked = pItem->checkState() == Qt::Checked;
        m_settings.mapFilterChecks.insert(pItem->text(), bChecked);
        m_mapBandStates.insert(pItem->text(), bChecked);
    }
    for (int i = 1; i < ui.lstMode->count(); ++i) {
        const QListWidgetItem *pItem = ui.lstMode->item(i);
        const bool bChecked = pItem->checkState() == Qt::Checked;
        m_settings.mapFilterChecks.insert(pItem->text(), bChecked);
        m_mapModeStates.insert(pItem->text(), bChecked);
    }
    readStationKeys(m_settings.dxKeys, m_settings.deKeys);
    QList<SFilterPreset> presets;
    for (int i = 0; i < ui.lstPreset->count(); ++i)
        presets.append({ui.lstPreset->item(i)->text(), ui.lstPreset->item(i)->data(Qt::UserRole).toString()});
    m_settings.stPresets = filterPresetsText(presets);
    // The return stands after the copying, so with saving disabled the new choices still hold in
    // memory and only the writing is skipped.
    if (Settings::isSavingDisabled())
        return;
    m_settings.writeFilterKeys(group);
    // The station, band and mode keys go to the settings group, the presets to the database. If
    // its group cannot be opened, the presets stay in m_settings only.
    if (m_pDb->beginGroup(QStringLiteral("DxClusterSettingsDlg"))) {
        m_pDb->setValue(QStringLiteral("DxClusterFilters"), m_settings.stPresets);
        m_pDb->endGroup();
    }
}

QStringList CdxClusterSettingsDlg::checkedBands() const
{
    QStringList l = checkedTexts(ui.lstBand);
    // With no band ticked the radio's current band stands in, so the list is empty only when no
    // radio state was set either.
    if (l.isEmpty() && m_pRadio)
        l.append(m_pRadio->currentBand.bandName);
    return l;
}

QStringList CdxClusterSettingsDlg::checkedModes() const
{
    QStringList l = checkedTexts(ui.lstMode);
    if (l.isEmpty() && m_pRadio) {
        // The radio's mode may have no row of its own. In that case the filter gets the "OTHER"
        // entry, the same text that loadFilterSettings gives its last row.
        const bool bOther = m_pStore ? m_pStore->filter().isOtherMode(m_pRadio->stCurrentMode)
                                     : m_filter.isOtherMode(m_pRadio->stCurrentMode);
        l.append(bOther ? tr("OTHER") : m_pRadio->stCurrentMode);
    }
    return l;
}

// Turns the form into a filter with at most one station restriction per side, and keeps a copy in
// m_filter, against which setCurrentBand and setCurrentMode compare. The store is not touched
// here; passing the result on is left to the caller.
SDxSpotFilter CdxClusterSettingsDlg::buildFilter()
{
    SDxSpotFilter filter;
    filter.m_lstBands = checkedBands();
    filter.m_lstModes = checkedModes();
    for (int iSide = 0; iSide < 2; ++iSide) {
        QRadioButton **apRadio = iSide == 0 ? ui.rbnDX : ui.rbnDE;
        QComboBox **apCombo = iSide == 0 ? ui.cmbDX : ui.cmbDE;
        // A kind counts only with its radio on and a row above 0. With the CQ radio on and row 5
        // chosen, the side gets that row's data as its one CQ zone; on row 0 the side stays
        // unrestricted.
        const auto picked = [&](int iKind) {
            return apRadio[iKind]->isChecked() && apCombo[iKind]->currentIndex() > 0;
        };
        const QVariant data = [&]() -> QVariant {
            // This order must match the if chain below, or the value of one kind would end up in
            // another kind's list.
            for (int iKind : {kStationDxcc, kStationItu, kStationCq, kStationContinent}) {
                if (picked(iKind))
                    return apCombo[iKind]->currentData();
            }
            return {};
        }();
        if (picked(kStationDxcc))
            (iSide == 0 ? filter.m_lstDxccDx : filter.m_lstDxccDe) = QStringList {data.toString()};
        else if (picked(kStationItu))
            (iSide == 0 ? filter.m_lstItuDx : filter.m_lstItuDe) = QList<int> {data.toInt()};
        else if (picked(kStationCq))
            (iSide == 0 ? filter.m_lstCqDx : filter.m_lstCqDe) = QList<int> {data.toInt()};
        else if (picked(kStationContinent))
            (iSide == 0 ? filter.m_lstContinentDx : filter.m_lstContinentDe) = QStringList {data.toString()};
    }
    filter.m_iCountSpotters = ui.sbCountSpotters->value();
    filter.m_bHideUndefBands = ui.chkHideUndefBands->isChecked();
    m_filter = filter;
    return m_filter;
}

// Shared by band and mode: pList names the filter list to replace, pChecked the method that
// rebuilds it. The ticks decide as before, and the radio's value enters only when no row is
// ticked. The result tells the caller whether the radio's value was missing from the filter, not
// whether the list changed.
bool CdxClusterSettingsDlg::followRadio(bool bMissing, QStringList SDxSpotFilter::*pList,
                                        QStringList (CdxClusterSettingsDlg::*pChecked)() const)
{
    if (bMissing) {
        m_filter.*pList = (this->*pChecked)();
        if (m_pStore)
            m_pStore->setFilter(m_filter);
    }
    return bMissing;
}

bool CdxClusterSettingsDlg::setCurrentBand(const BandRecord &band)
{
    const bool bMissing = !m_filter.m_lstBands.contains(band.bandName);
    if (!m_pRadio)
        return bMissing;
    // Must be set before followRadio, because checkedBands reads the current band from here when
    // nothing is ticked.
    m_pRadio->currentBand = band;
    return followRadio(bMissing, &SDxSpotFilter::m_lstBands, &CdxClusterSettingsDlg::checkedBands);
}

bool CdxClusterSettingsDlg::setCurrentMode(const QString &stMode)
{
    // Looks up the radio's own mode name, so a mode that the filter holds only as "OTHER" counts
    // as missing.
    const bool bMissing = !m_filter.m_lstModes.contains(stMode);
    if (!m_pRadio)
        return bMissing;
    m_pRadio->stCurrentMode = stMode;
    return followRadio(bMissing, &SDxSpotFilter::m_lstModes, &CdxClusterSettingsDlg::checkedModes);
}

void CdxClusterSettingsDlg::clickedAllRow(QListWidget *pList, QMap<QString, bool> &states, const QModelIndex &index)
{
    QListWidgetItem *pClicked = pList->item(index.row());
    if (!pClicked)
        return;
    const QString stKey = pClicked->text();
    if (index.row() == 0) {
        // A half-checked "All" row is taken as a wish for everything, so the click turns all rows
        // on rather than off.
        if (pClicked->checkState() == Qt::PartiallyChecked)
            pClicked->setCheckState(Qt::Checked);
        const bool bOn = pClicked->checkState() == Qt::Checked;
        for (int i = 1; i < pList->count(); ++i) {
            QListWidgetItem *pItem = pList->item(i);
            pItem->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
            if (states.contains(pItem->text()))
                states[pItem->text()] = bOn;
        }
    }
    // The "All" text is not a key of the map. Without this test, operator[] would insert it, and
    // recomputeAllRow would count it as one more band or mode.
    if (states.contains(stKey))
        states[stKey] = pClicked->checkState() == Qt::Checked;
    recomputeAllRow(pList, states);
}

void CdxClusterSettingsDlg::onItemClicked(const QModelIndex &index)
{
    clickedAllRow(ui.lstBand, m_mapBandStates, index);
}

void CdxClusterSettingsDlg::slotModeItemClicked(const QModelIndex &index)
{
    clickedAllRow(ui.lstMode, m_mapModeStates, index);
}

// Takes the station choices from the form but the bands and modes from the caller, unlike
// slotAddPreset, which reads the ticks.
QString CdxClusterSettingsDlg::presetJson(const QStringList &lstBands, const QStringList &lstModes) const
{
    SStationFilterKeys dx;
    SStationFilterKeys de;
    readStationKeys(dx, de);
    return presetJsonText(dx, de, lstBands, lstModes);
}

void CdxClusterSettingsDlg::slotAddPreset()
{
    SStationFilterKeys dx;
    SStationFilterKeys de;
    readStationKeys(dx, de);
    QString asDx[kStationKinds];
    QString asDe[kStationKinds];
    for (int iKind = 0; iKind < kStationKinds; ++iKind) {
        asDx[iKind] = ui.cmbDX[iKind]->currentText();
        asDe[iKind] = ui.cmbDE[iKind]->currentText();
    }
    // Uses the plain ticks, not checkedBands, so an empty selection is stored as empty and the
    // radio's momentary band does not slip into the preset.
    const QStringList lstBands = checkedTexts(ui.lstBand);
    const QStringList lstModes = checkedTexts(ui.lstMode);
    auto *pItem = new QListWidgetItem(presetSummary(dx, asDx, de, asDe, lstBands, lstModes), ui.lstPreset);
    pItem->setData(Qt::UserRole, presetJsonText(dx, de, lstBands, lstModes));
}

void CdxClusterSettingsDlg::slotDeletePreset()
{
    // A row can be current without being selected, hence the test on the selection. takeItem hands
    // the item over to the caller, so it has to be deleted here.
    if (!ui.lstPreset->selectedItems().isEmpty())
        delete ui.lstPreset->takeItem(ui.lstPreset->currentRow());
}

void CdxClusterSettingsDlg::slotPresetActivate(const QModelIndex &index)
{
    applyPreset(index.data(Qt::UserRole).toString());
}

void CdxClusterSettingsDlg::applyPreset(const QString &stJson)
{
    SPresetContent content;
    // Text that does not parse leaves the whole form as it was. After that, each section is
    // applied only if the preset names it.
    if (!parsePresetJson(stJson, content))
        return;
    setStationRows(content.sides, content.abGiven);
    if (content.bBandsGiven) {
        for (int i = 0; i < ui.lstBand->count(); ++i) {
            QListWidgetItem *pItem = ui.lstBand->item(i);
            // The map holds band names only, so a stored "All bands" text never checks row 0 here.
            // The mode rows below have no such test, and a stored "All modes" does check its row.
            const bool bOn = content.lstBands.contains(pItem->text()) && m_mapBandStates.contains(pItem->text());
            pItem->setCheckState(bOn ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (content.bModesGiven) {
        for (int i = 0; i < ui.lstMode->count(); ++i) {
            QListWidgetItem *pItem = ui.lstMode->item(i);
            pItem->setCheckState(content.lstModes.contains(pItem->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
}

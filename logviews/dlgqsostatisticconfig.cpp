/*
 * Runs the settings dialog of the short log: which columns, bands, modes and panels are shown, and
 * the font and colours of the table. loadSettings() builds the lists first, from the database and
 * fixed names, and lays the saved choices over the defaults; the pages are then created from these
 * lists. A page's position ties tile, stack and m_lPages together, and several methods use fixed
 * positions. Save collects the state of the pages into the members before writing them, while
 * Cancel writes nothing.
 */
#include "logviews/dlgqsostatisticconfig.h"

#include "config/settings.h"
#include "logviews/shortlogsettingspages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char kGroup[] = "Panels/QSOStatBar";

// Asks only for items already in the list, with each item's present flag as the default, so
// defaults have to be set before the call. The caller must have opened kGroup, because stSub is
// opened inside it.
void readList(Settings &settings, const QString &stSub, QList<SShowItem> &list)
{
    settings.beginGroup(stSub);
    for (SShowItem &item : list)
        item.show = settings.value(item.name, item.show).toBool();
    settings.endGroup();
}

void writeList(Settings &settings, const QString &stSub, const QList<SShowItem> &list)
{
    settings.beginGroup(stSub);
    for (const SShowItem &item : list)
        settings.setValue(item.name, item.show);
    settings.endGroup();
}

bool isExchange(const QString &stName)
{
    return stName == QLatin1String("Exch-S") || stName == QLatin1String("Exch-R");
}

} // namespace

CDlgQsoStatisticConfig::CDlgQsoStatisticConfig(bool bContestMode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgQsoStatisticConfig"));
    setWindowOpacity(0.95);
    // Comes before the pages are made, as they take the lists. loadModes() inside it finds
    // m_lPages empty and skips its update of the page.
    loadSettings();
    m_pPageList = new QListWidget(this);
    m_pPageList->setObjectName(QStringLiteral("pageList"));
    m_pPageList->setViewMode(QListView::IconMode);
    m_pPageList->setIconSize(QSize(32, 32));
    m_pPageList->setMovement(QListView::Static);
    m_pPageList->setFixedWidth(132);
    m_pPageList->setSpacing(8);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("pageStack"));
    // This order fixes the page numbers: 0 and 1 are used by setContestMode(), 3 by loadModes(),
    // and the tiles in createIcons() follow it. The display page goes behind these as number 5.
    QList<SShowItem> *lists[] = {&m_lstLogColumns, &m_lstLogContestColumns, &m_lstBands, &m_lstModes, &m_lstPanels};
    for (int i = 0; i < 5; ++i)
        m_lPages.append(new CWidgetColumnSettings(i, this, *lists[i]));
    m_pDisplay = new CFrmFontShortLog(this);
    {
        const CFrmFontSettings::StyleBatch batch(m_pDisplay);
        m_pDisplay->setTableFont(m_tableFont);
        m_pDisplay->setTextColor(m_fontColor);
        m_pDisplay->setBackgroundColor(m_backgroundColor);
        m_pDisplay->setAlternateColor(m_alternativeColor);
    }
    // Needs the pages in m_lPages. It overrides the loaded flags of the two exchange columns with
    // the mode the caller asks for.
    setContestMode(bContestMode);
    for (CWidgetColumnSettings *pPage : m_lPages)
        m_pStack->addWidget(pPage);
    m_pStack->addWidget(m_pDisplay);
    createIcons();
    m_pPageList->setCurrentRow(0);

    auto *pRow = new QHBoxLayout();
    pRow->addWidget(m_pPageList);
    pRow->addWidget(m_pStack, 1);
    auto *pButtons = new QHBoxLayout();
    pButtons->addStretch(1);
    auto *pSave = new QPushButton(QIcon(QStringLiteral(":/res/32x32/ok.png")), tr("Save"), this);
    pSave->setObjectName(QStringLiteral("btnSave"));
    pSave->setIconSize(QSize(32, 32));
    auto *pClose = new QPushButton(QIcon(QStringLiteral(":/res/32x32/sign_forbidden.png")), tr("Cancel"), this);
    pClose->setObjectName(QStringLiteral("btnClose"));
    pClose->setIconSize(QSize(32, 32));
    pButtons->addWidget(pSave);
    pButtons->addWidget(pClose);
    auto *pMain = new QVBoxLayout(this);
    pMain->addLayout(pRow);
    pMain->addStretch(1);
    pMain->addSpacing(12);
    pMain->addLayout(pButtons);
    connect(pSave, &QPushButton::clicked, this, &CDlgQsoStatisticConfig::slotAccept);
    connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(tr("Short Log Settings"));
}

void CDlgQsoStatisticConfig::createIcons()
{
    // Same order as the stack, since changePage() uses the row as the page index. QT_TR_NOOP only
    // marks the texts for translation; tr() fetches the translation when the tile is made.
    const struct
    {
        const char *szIcon;
        const char *szText;
        const char *szTip;
    } pages[] = {{":/res/32x32/scroll_edit.png", QT_TR_NOOP("Columns"), QT_TR_NOOP("Settings for LOG table")},
                 {":/res/32x32/scroll_edit.png", QT_TR_NOOP("Contest mode"),
                  QT_TR_NOOP("Settings for LOG table in contest mode")},
                 {":/res/32x32/scroll_edit.png", QT_TR_NOOP("Bands"), QT_TR_NOOP("Settings for bands")},
                 {":/res/32x32/scroll_edit.png", QT_TR_NOOP("Modes"), QT_TR_NOOP("Settings for modes")},
                 {":/res/32x32/gear.png", QT_TR_NOOP("Settings"), QT_TR_NOOP("Settings for QSO short log")},
                 {":/res/32x32/window_font.png", QT_TR_NOOP("Display"), QT_TR_NOOP("Display settings for short log")}};
    const QFontMetrics fm(m_pPageList->font());
    // The tiles fill the list's fixed width beside its vertical scroll bar
    // (six tiles are taller than the list): wider, a horizontal scroll bar
    // appeared under them.
    const int iScrollBar = m_pPageList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pPageList);
    // With a frame of 1 and a scroll bar of 16, the fixed 132 leave 132 - 2 - 16 - 16 - 1 = 97.
    // The loop widens this when a translated text plus 4 needs more.
    int iWidth = m_pPageList->width() - 2 * m_pPageList->frameWidth() - iScrollBar - 2 * m_pPageList->spacing() - 1;
    for (const auto &p : pages)
        iWidth = qMax(iWidth, fm.horizontalAdvance(tr(p.szText)) + 4);
    m_pPageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize size(iWidth, m_pPageList->iconSize().height() + fm.height() + 24);
    for (const auto &p : pages) {
        auto *pItem = new QListWidgetItem(QIcon(QLatin1String(p.szIcon)), tr(p.szText), m_pPageList);
        pItem->setToolTip(tr(p.szTip));
        pItem->setTextAlignment(Qt::AlignHCenter);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        pItem->setSizeHint(size);
    }
    m_pPageList->setItemDelegate(new CListQSODelegate(this, size));
    // Connected after the tiles are added, so filling the list does not call changePage().
    connect(m_pPageList, &QListWidget::currentItemChanged, this, &CDlgQsoStatisticConfig::changePage);
}

void CDlgQsoStatisticConfig::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    // current is null when the list loses its current tile; the page of the previous one is then
    // used.
    QListWidgetItem *pItem = current ? current : previous;
    if (pItem)
        m_pStack->setCurrentIndex(m_pPageList->row(pItem));
}

QStringList CDlgQsoStatisticConfig::columnNames()
{
    return {QStringLiteral("Del."),     QStringLiteral("Edt."),  QStringLiteral("Date"),     QStringLiteral("Time"),
            QStringLiteral("End Time"), QStringLiteral("Freq."), QStringLiteral("TX Freq."), QStringLiteral("Mode"),
            QStringLiteral("Call"),     QStringLiteral("RST-S"), QStringLiteral("Exch-S"),   QStringLiteral("RST-R"),
            QStringLiteral("Exch-R"),   QStringLiteral("Name"),  QStringLiteral("QTH"),      QStringLiteral("LOC"),
            QStringLiteral("State"),    QStringLiteral("Cnty"),  QStringLiteral("IOTA"),     QStringLiteral("Qsl via"),
            QStringLiteral("Notes")};
}

QList<QPair<const char *, QList<SShowItem> *>> CDlgQsoStatisticConfig::subgroups()
{
    // The names must match those given to readList() when loading, or saved choices would not be
    // found again.
    return {{"ShowBands", &m_lstBands},
            {"ShowModes", &m_lstModes},
            {"ShowLogColumns", &m_lstLogColumns},
            {"ShowLogContestColumns", &m_lstLogContestColumns},
            {"Settings", &m_lstPanels}};
}

void CDlgQsoStatisticConfig::loadDistinct(const QString &stSql, const char *szSubgroup, QList<SShowItem> &list)
{
    list.clear();
    QSqlQuery query;
    // The query runs on the default connection. A value without a saved choice starts as shown; a
    // failed query leaves the list empty.
    if (query.exec(stSql)) {
        while (query.next())
            list.append({query.value(0).toString(), true});
    }
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    readList(settings, QLatin1String(szSubgroup), list);
    settings.endGroup();
}

// Grouping gives one entry per band name even when the plan has several rows for it, placed by its
// lowest start frequency.
void CDlgQsoStatisticConfig::loadBands()
{
    // By frequency: the plan's rows are stored in the order of its keys,
    // which sorts the band names as texts ("10m" before "160m").
    loadDistinct(QStringLiteral("SELECT bandName FROM tbl_bandsList GROUP BY bandName ORDER BY min(startFq)"),
                 "ShowBands", m_lstBands);
}

void CDlgQsoStatisticConfig::loadModes()
{
    loadDistinct(QStringLiteral("SELECT DISTINCT stMode FROM tbl_logQSO"), "ShowModes", m_lstModes);
    // On the first load the pages do not exist yet. Later calls hand the new list to the modes
    // page, number 3.
    if (m_lPages.size() > 3)
        m_lPages.at(3)->setEntries(3, m_lstModes);
}

void CDlgQsoStatisticConfig::loadSettings()
{
    loadBands();
    loadModes();
    const QStringList lContestShown = {QStringLiteral("Date"),  QStringLiteral("End Time"), QStringLiteral("Freq."),
                                       QStringLiteral("Mode"),  QStringLiteral("Call"),     QStringLiteral("Exch-S"),
                                       QStringLiteral("Exch-R")};
    m_lstLogColumns.clear();
    m_lstLogContestColumns.clear();
    for (const QString &st : columnNames()) {
        // The translated name becomes the item's name and with it the key in the settings. The
        // tests use st because the names they compare with are untranslated.
        m_lstLogColumns.append({tr(qPrintable(st)), !isExchange(st)});
        m_lstLogContestColumns.append({tr(qPrintable(st)), lContestShown.contains(st)});
    }
    m_lstPanels = {{QStringLiteral("Short Log"), true},
                   {QStringLiteral("QSO Stat"), true},
                   {QStringLiteral("Legend"), false},
                   {QStringLiteral("Use filter for Call"), true}};
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    readList(settings, QStringLiteral("ShowLogColumns"), m_lstLogColumns);
    readList(settings, QStringLiteral("ShowLogContestColumns"), m_lstLogContestColumns);
    readList(settings, QStringLiteral("Settings"), m_lstPanels);
    const QPalette pal = QApplication::palette();
    m_tableFont = font();
    settings.beginGroup(QStringLiteral("ShortLog"));
    m_tableFont.setFamily(settings.value(QStringLiteral("tableFont"), m_tableFont.family()).toString());
    const int iSize = settings.value(QStringLiteral("tableFontSize"), m_tableFont.pixelSize()).toInt();
    // A size of 0 or less keeps the font's own.
    if (iSize > 0)
        m_tableFont.setPointSize(iSize);
    // Colours are stored as names such as "#ffffff", the form QColor::name() gives, so an alpha
    // part is not kept. Without a saved name the application's palette decides.
    m_fontColor = QColor(settings.value(QStringLiteral("fontColor"), pal.color(QPalette::Text).name()).toString());
    m_backgroundColor =
        QColor(settings.value(QStringLiteral("backgroundColor"), pal.color(QPalette::Window).name()).toString());
    m_alternativeColor = QColor(
        settings.value(QStringLiteral("alternativeColor"), pal.color(QPalette::AlternateBase).name()).toString());
    settings.endGroup();
    settings.endGroup();
}

void CDlgQsoStatisticConfig::saveSettings()
{
    // With saving disabled slotAccept() still closes the dialog as accepted, and the choices last
    // only in this object.
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    for (const auto &sub : subgroups())
        writeList(settings, QLatin1String(sub.first), *sub.second);
    settings.beginGroup(QStringLiteral("ShortLog"));
    settings.setValue(QStringLiteral("tableFont"), m_tableFont.family());
    settings.setValue(QStringLiteral("tableFontSize"), m_tableFont.pointSize());
    settings.setValue(QStringLiteral("fontColor"), m_fontColor.name());
    settings.setValue(QStringLiteral("backgroundColor"), m_backgroundColor.name());
    settings.setValue(QStringLiteral("alternativeColor"), m_alternativeColor.name());
    settings.endGroup();
    settings.endGroup();
}

// The flags of bands and modes are read from the saved settings again, so changes to these two
// lists that were not saved are lost.
void CDlgQsoStatisticConfig::reloadLists()
{
    loadBands();
    loadModes();
    // In contest mode an open page 0 gives way to page 1, the contest columns; the row change
    // moves the stack through changePage().
    if (m_bContestMode && m_pPageList->currentRow() == 0)
        m_pPageList->setCurrentRow(1);
}

void CDlgQsoStatisticConfig::setContestMode(bool bContestMode)
{
    m_bContestMode = bContestMode;
    for (const char *szName : {"Exch-S", "Exch-R"}) {
        const QString stName = tr(szName);
        for (int i = 0; i < 2 && i < m_lPages.size(); ++i)
            m_lPages.at(i)->setChecked(stName, bContestMode);
        // The list is changed as well as the pages, so code reading m_lstLogColumns sees the new
        // flag without waiting for readChecks(). Its items carry translated names, hence the
        // translated stName.
        for (SShowItem &item : m_lstLogColumns) {
            if (item.name == stName)
                item.show = bContestMode;
        }
    }
    if (m_pPageList)
        m_pPageList->viewport()->update();
}

// Goes to all pages, so a column listed on both column pages is changed on both. Nothing is saved
// here.
void CDlgQsoStatisticConfig::setItemChecked(const QString &stName, bool bState)
{
    for (CWidgetColumnSettings *pPage : m_lPages)
        pPage->setChecked(stName, bState);
}

QString CDlgQsoStatisticConfig::tableStyleSheet() const
{
    return m_pDisplay ? m_pDisplay->buildStyleSheet() : QString();
}

void CDlgQsoStatisticConfig::slotAccept()
{
    // The checks and display values are fetched first, because saveSettings() writes the members
    // and not the widgets. accept() comes last, so the saving is done before the dialog reports
    // success.
    for (CWidgetColumnSettings *pPage : m_lPages)
        pPage->readChecks();
    m_tableFont = m_pDisplay->tableFont();
    m_fontColor = m_pDisplay->textColor();
    m_backgroundColor = m_pDisplay->backgroundColor();
    m_alternativeColor = m_pDisplay->alternateColor();
    saveSettings();
    accept();
}

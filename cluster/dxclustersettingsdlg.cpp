/*
 * Builds the four-page settings form of the DX cluster in code and keeps the controls, m_settings
 * and the filter of the spot store in step. The constructor creates the controls first, then loads
 * the stored values into them, then hands a filter to the store. accept() checks the login name,
 * applies the filter and saves; reject() loads the stored values again. Several getters read the
 * controls directly, so what stands in the form counts at once for their callers, before
 * m_settings has it.
 */
#include "cluster/dxclustersettingsdlg.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cluster/frmfontdxcluster.h"
#include "config/listdelegate.h"
#include "config/settings.h"
#include "contest/globalsettings.h"
#include "logbook/cdbquorvel.h"
#include "platform/userprompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Without a parent the control belongs to nobody until a layout or a page takes it in. The object
// name is more than a label: the slots named on_<object>_<signal> are connected through it.
template <class W> W *namedControl(const char *pszName, QWidget *pParent = nullptr)
{
    auto *p = new W(pParent);
    p->setObjectName(QLatin1String(pszName));
    return p;
}

QCheckBox *namedCheck(const char *pszName, const QString &stText)
{
    auto *p = namedControl<QCheckBox>(pszName);
    p->setText(stText);
    return p;
}

QSpinBox *namedSpin(const char *pszName, int iMin, int iMax)
{
    auto *p = namedControl<QSpinBox>(pszName);
    p->setRange(iMin, iMax);
    return p;
}

} // namespace

// Q_INIT_RESOURCE must stand outside any namespace.
static void initClusterQrc()
{
    // Keeps the resources from being dropped when they come from a static library.
    Q_INIT_RESOURCE(cluster);
}

CdxClusterSettingsDlg::CdxClusterSettingsDlg(QWidget *parent, CKovDxDataContainer *pStore, CDBQuorvel *pDb)
    : QDialog(parent), m_pStore(pStore), m_pDb(pDb ? pDb : CDBQuorvel::instance())
{
    // Comes before buildForm(), which loads icons from the resources.
    initClusterQrc();
    setObjectName(QStringLiteral("CdxClusterSettingsDlg"));
    setWindowOpacity(0.95);
    buildForm();
    // Must exist before loadSettings(), which fills it. Added after the three pages of
    // buildForm(), it is page 3 and matches the fourth entry in setupPages().
    m_pDisplay = new CFrmFontDXClusert(this);
    ui.stackedSettingPages->addWidget(m_pDisplay);
    // Hidden, yet still loaded and saved with the rest, so a stored value is not lost.
    ui.chkShow_QSL->hide();
    ui.listSettingsPage->setViewMode(QListView::IconMode);
    ui.listSettingsPage->setIconSize(QSize(32, 32));
    ui.listSettingsPage->setMovement(QListView::Static);
    // Also sets the minimum width, from which setupPages() works out the size of the entries; so
    // it has to stand before that call.
    ui.listSettingsPage->setFixedWidth(132);
    ui.listSettingsPage->setSpacing(8);
    setWindowTitle(tr("DX Cluster Settings"));

    initCqZoneAndContinentLists();
    loadSettings();
    setupPages();

    connect(ui.listSettingsPage, &QListWidget::currentItemChanged, this, &CdxClusterSettingsDlg::changePageSettings);
    // Selecting the first entry fires the signal connected just above, which brings up the Filters
    // page.
    ui.listSettingsPage->setCurrentRow(0);
    connect(ui.lstBand, &QListWidget::clicked, this, &CdxClusterSettingsDlg::onItemClicked);
    connect(ui.lstMode, &QListWidget::clicked, this, &CdxClusterSettingsDlg::slotModeItemClicked);
    connect(ui.lstPreset, &QListWidget::doubleClicked, this, &CdxClusterSettingsDlg::slotPresetActivate);
    connect(ui.btnAddPresest, &QPushButton::clicked, this, &CdxClusterSettingsDlg::slotAddPreset);
    connect(ui.btnDeletePresest, &QPushButton::clicked, this, &CdxClusterSettingsDlg::slotDeletePreset);
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSUpdateBandList, this,
            &CdxClusterSettingsDlg::slotSSUpdateBandList);
    // An edited password replaces a stored one that could not be read.
    connect(ui.edt_TelNetPWD, &QLineEdit::textEdited, this, [this] { m_settings.bKeepStoredPassword = false; });

    // The store gets its filter at construction, so the stored choice is in force before the
    // dialog is ever opened.
    const SDxSpotFilter filter = buildFilter();
    if (m_pStore)
        m_pStore->setFilter(filter);
}

CdxClusterSettingsDlg::~CdxClusterSettingsDlg() = default;

void CdxClusterSettingsDlg::buildForm()
{
    setWindowIcon(QIcon(QStringLiteral(":/res/32x32/user_earth.png")));
    resize(933, 557);
    setSizeGripEnabled(false);
    auto *pTop = new QVBoxLayout(this);
    auto *pPages = new QHBoxLayout;
    pTop->addLayout(pPages, 1);
    ui.listSettingsPage = namedControl<QListWidget>("listSettingsPage");
    pPages->addWidget(ui.listSettingsPage);
    ui.stackedSettingPages = namedControl<QStackedWidget>("stackedSettingPages");
    ui.stackedSettingPages->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    pPages->addWidget(ui.stackedSettingPages, 1);
    // The order of these calls fixes the page numbers 0 to 2, and changePageSettings() uses the
    // row of the list as page number. A page inserted here needs its entry at the same place in
    // setupPages().
    ui.stackedSettingPages->addWidget(buildFiltersPage());
    ui.stackedSettingPages->addWidget(buildGlobalPage());
    ui.stackedSettingPages->addWidget(buildSourcesPage());

    auto *pBottom = new QHBoxLayout;
    pTop->addLayout(pBottom);
    ui.chkShow_Refresh = namedCheck("chkShow_Refresh", tr("Auto refresh (sec)"));
    ui.spinRefresh = namedSpin("spinRefresh", 1, 600);
    ui.spinRefresh->setValue(60);
    // The range starts at 0, unlike the refresh interval, which is at least one second.
    ui.spinExpiration = namedSpin("spinExpiration", 0, 600);
    // The object names say little: pushButton_2 saves and pushButton cancels.
    ui.pushButton_2 = namedControl<QPushButton>("pushButton_2");
    ui.pushButton_2->setText(tr(" Save"));
    ui.pushButton_2->setIcon(QIcon(QStringLiteral(":/res/ok24x24.png")));
    ui.pushButton_2->setIconSize(QSize(24, 24));
    ui.pushButton_2->setDefault(true);
    ui.pushButton = namedControl<QPushButton>("pushButton");
    ui.pushButton->setText(tr(" Cancel"));
    ui.pushButton->setIcon(QIcon(QStringLiteral(":/res/sign_forbidden24x24.png")));
    ui.pushButton->setIconSize(QSize(24, 24));
    pBottom->addWidget(ui.chkShow_Refresh);
    pBottom->addWidget(ui.spinRefresh);
    pBottom->addSpacing(16);
    pBottom->addWidget(new QLabel(tr("Expiration time (min)")));
    pBottom->addWidget(ui.spinExpiration);
    pBottom->addStretch(1);
    pBottom->addWidget(ui.pushButton_2);
    pBottom->addWidget(ui.pushButton);
    // All controls sit in layouts of the dialog by now. That matters for the connection by name
    // below, which finds only children of this dialog.
    connect(ui.pushButton_2, &QPushButton::clicked, this, &CdxClusterSettingsDlg::accept);
    connect(ui.pushButton, &QPushButton::clicked, this, &CdxClusterSettingsDlg::reject);
    // The on_<object>_<signal> slots, by object name as a form connects them.
    QMetaObject::connectSlotsByName(this);
}

QWidget *CdxClusterSettingsDlg::buildFiltersPage()
{
    // Made without a parent; the stacked widget takes ownership when buildForm() adds the page.
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("pageFilters"));
    auto *pGrid = new QGridLayout(pPage);

    static const char *const kSides[2] = {"DX", "DE"};
    // Indexed by station kind, as are the captions, so both must follow the values of the kStation
    // constants. The order on screen is set apart from that, by kShownOrder.
    static const char *const kStems[kStationKinds] = {"Dxcc", "Cq", "Itu", "Continent"};
    const QString asCaptions[kStationKinds] = {tr("dxcc"), tr("cq zone:"), tr("itu zone:"), tr("continent:")};
    // Shown in the order dxcc, itu, cq, continent.
    static const int kShownOrder[kStationKinds] = {kStationDxcc, kStationItu, kStationCq, kStationContinent};
    // Side 0 is the spotted station (DX), side 1 the spotting one (DE). Both get the same four
    // rows.
    for (int iSide = 0; iSide < 2; ++iSide) {
        auto *pBox = namedControl<QGroupBox>(iSide == 0 ? "grpDXfilters" : "grpDEfilters");
        pBox->setTitle(iSide == 0 ? tr("DX station") : tr("DE station"));
        auto *pBoxGrid = new QGridLayout(pBox);
        // One group per side, so the choice for the DX station does not clear the one for the DE
        // station.
        auto *pGroup = new QButtonGroup(pBox);
        for (int iRow = 0; iRow < kStationKinds; ++iRow) {
            const int iKind = kShownOrder[iRow];
            // Stem plus side gives the object names: the kind Dxcc on side 0 makes "rbnDxccDX" for
            // the button and "cmbDxccDX" for the list.
            const QByteArray baStem = QByteArray(kStems[iKind]) + kSides[iSide];
            auto *pRadio = namedControl<QRadioButton>(QByteArray("rbn" + baStem).constData());
            pRadio->setText(asCaptions[iKind]);
            auto *pCombo = namedControl<QComboBox>(QByteArray("cmb" + baStem).constData());
            // Sized for 16 characters rather than for the longest entry, so that a long name in
            // the list does not widen the whole page.
            pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            pCombo->setMinimumContentsLength(16);
            pGroup->addButton(pRadio);
            pBoxGrid->addWidget(pRadio, iRow, 0);
            pBoxGrid->addWidget(pCombo, iRow, 1);
            (iSide == 0 ? ui.rbnDX : ui.rbnDE)[iKind] = pRadio;
            (iSide == 0 ? ui.cmbDX : ui.cmbDE)[iKind] = pCombo;
        }
        pBoxGrid->setColumnStretch(1, 1);
        (iSide == 0 ? ui.grpDX : ui.grpDE) = pGroup;
        (iSide == 0 ? ui.grpDXfilters : ui.grpDEfilters) = pBox;
        // Each box spans two of the four grid columns. In the row below, bands and modes take one
        // column each and the presets the last two.
        pGrid->addWidget(pBox, 0, iSide * 2, 1, 2);
    }

    ui.lstBand = namedControl<QListWidget>("lstBand");
    ui.chkHideUndefBands = namedCheck("chkHideUndefBands", tr("Hide undefined bands"));
    ui.lstMode = namedControl<QListWidget>("lstMode");
    auto *pImplicit = new QGroupBox(tr("Implicit mode in Contest"));
    auto *pImplicitLayout = new QVBoxLayout(pImplicit);
    ui.implicitByBandPlan = namedControl<QRadioButton>("implicitByBandPlan");
    ui.implicitByBandPlan->setText(tr("by Band plan"));
    ui.implicitByCurrentMode = namedControl<QRadioButton>("implicitByCurrentMode");
    ui.implicitByCurrentMode->setText(tr("by current mode"));
    pImplicitLayout->addWidget(ui.implicitByBandPlan);
    pImplicitLayout->addWidget(ui.implicitByCurrentMode);
    ui.lstPreset = namedControl<QListWidget>("lstPreset");
    ui.btnAddPresest = namedControl<QPushButton>("btnAddPresest");
    ui.btnAddPresest->setText(tr("Add to presests"));
    ui.btnDeletePresest = namedControl<QPushButton>("btnDeletePresest");
    ui.btnDeletePresest->setText(tr("Delete preset"));
    ui.sbCountSpotters = namedSpin("sbCountSpotters", 0, 99);
    ui.sbCountSpotters->setToolTip(tr("Use the number of spots to avoid fake DX Call"));

    auto *pBandColumn = new QVBoxLayout;
    pBandColumn->addWidget(new QLabel(tr("Band")));
    pBandColumn->addWidget(ui.lstBand, 1);
    pBandColumn->addWidget(ui.chkHideUndefBands);
    auto *pModeColumn = new QVBoxLayout;
    pModeColumn->addWidget(new QLabel(tr("Mode")));
    pModeColumn->addWidget(ui.lstMode, 1);
    pModeColumn->addWidget(pImplicit);
    auto *pPresetColumn = new QVBoxLayout;
    pPresetColumn->addWidget(new QLabel(tr("Preset filters")));
    pPresetColumn->addWidget(ui.lstPreset, 1);
    auto *pPresetButtons = new QHBoxLayout;
    pPresetButtons->addWidget(ui.btnAddPresest);
    pPresetButtons->addWidget(ui.btnDeletePresest);
    pPresetColumn->addLayout(pPresetButtons);
    auto *pCount = new QHBoxLayout;
    pCount->addWidget(new QLabel(tr("Number of spots for a DX Call")));
    pCount->addWidget(ui.sbCountSpotters);
    pPresetColumn->addLayout(pCount);
    pGrid->addLayout(pBandColumn, 1, 0);
    pGrid->addLayout(pModeColumn, 1, 1);
    pGrid->addLayout(pPresetColumn, 1, 2, 1, 2);
    // The row with the lists takes the spare height; the boxes above keep theirs.
    pGrid->setRowStretch(1, 1);
    return pPage;
}

QWidget *CdxClusterSettingsDlg::buildGlobalPage()
{
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("pageGlobal"));
    auto *pLayout = new QVBoxLayout(pPage);
    ui.chkShow_TuneRX = namedCheck("chkShow_TuneRX", tr("Tune radio and listen on single click"));
    ui.chkShow_Spoting = namedCheck("chkShow_Spoting", tr("Enable spoting"));
    ui.chkShow_LoadOnStart = namedCheck("chkShow_LoadOnStart", tr("Reload on dialog open"));
    ui.chkShow_AutoLoad = namedCheck("chkShow_AutoLoad", tr("Auto reload"));
    ui.checkBoxModeOnClick = namedCheck("checkBoxModeOnClick", tr("Switch mode on click"));
    for (QCheckBox *p :
         {ui.chkShow_TuneRX, ui.chkShow_Spoting, ui.chkShow_LoadOnStart, ui.chkShow_AutoLoad, ui.checkBoxModeOnClick})
        pLayout->addWidget(p);
    auto *pShow = new QGroupBox(tr("Show"));
    auto *pShowLayout = new QVBoxLayout(pShow);
    ui.chkShow_QSO_new = namedCheck("chkShow_QSO_new", tr("Show QSO New"));
    ui.chkShow_QSO_before = namedCheck("chkShow_QSO_before", tr("Show QSO before"));
    ui.chkShow_QSO_not_allowed = namedCheck("chkShow_QSO_not_allowed", tr("Show QSO NotAllowed"));
    ui.chkShow_QSL = namedCheck("chkShow_QSL", tr("Check QSL"));
    // Disabled here and hidden by the constructor, so its value changes only through loading.
    ui.chkShow_QSL->setEnabled(false);
    for (QCheckBox *p : {ui.chkShow_QSO_new, ui.chkShow_QSO_before, ui.chkShow_QSO_not_allowed, ui.chkShow_QSL})
        pShowLayout->addWidget(p);
    pLayout->addWidget(pShow);
    pLayout->addStretch(1);
    return pPage;
}

QWidget *CdxClusterSettingsDlg::buildSourcesPage()
{
    auto *pPage = new QWidget;
    pPage->setObjectName(QStringLiteral("pageSources"));
    auto *pLayout = new QVBoxLayout(pPage);

    auto *pWeb = new QGroupBox(tr("Web cluster"));
    auto *pWebGrid = new QGridLayout(pWeb);
    ui.chkWebClusterEnable = namedCheck("chkWebClusterEnable", tr("Web Cluster"));
    ui.cmbServer = namedControl<QLineEdit>("cmbServer");
    // loadSettings() hides this control and its label; the value is still loaded and saved through
    // it.
    ui.spinPort = namedSpin("spinPort", 0, 99);
    ui.lblPort = new QLabel(tr("Port"));
    ui.cmdPage = namedControl<QLineEdit>("cmdPage");
    pWebGrid->addWidget(ui.chkWebClusterEnable, 0, 0, 1, 2);
    pWebGrid->addWidget(new QLabel(tr("Server")), 1, 0);
    pWebGrid->addWidget(ui.cmbServer, 1, 1);
    pWebGrid->addWidget(ui.lblPort, 2, 0);
    pWebGrid->addWidget(ui.spinPort, 2, 1);
    pWebGrid->addWidget(new QLabel(tr("Page")), 3, 0);
    pWebGrid->addWidget(ui.cmdPage, 3, 1);
    pLayout->addWidget(pWeb);

    auto *pTelnet = new QGroupBox(tr("Telnet clusters"));
    auto *pTelnetGrid = new QGridLayout(pTelnet);
    ui.chkTelNetEnable = namedCheck("chkTelNetEnable", tr("TelNet Cluster"));
    ui.edt_TelNetUser = namedControl<QLineEdit>("edt_TelNetUser");
    ui.edt_TelNetPWD = namedControl<QLineEdit>("edt_TelNetPWD");
    ui.edt_TelNetPWD->setEchoMode(QLineEdit::Password);
    ui.cmb_TelnetServer = namedControl<QComboBox>("cmb_TelnetServer");
    ui.cmb_TelnetServer->setEditable(true);
    // A typed name is not added to the list on its own. It becomes a cluster only through the Save
    // button, which needs a host as well.
    ui.cmb_TelnetServer->setInsertPolicy(QComboBox::NoInsert);
    ui.btn_TelNetServerAdd = namedControl<QPushButton>("btn_TelNetServerAdd");
    ui.btn_TelNetServerAdd->setText(tr("+"));
    ui.btn_TelNetServerRemove = namedControl<QPushButton>("btn_TelNetServerRemove");
    ui.btn_TelNetServerRemove->setText(tr("-"));
    ui.btn_TelNetServerSave = namedControl<QPushButton>("btn_TelNetServerSave");
    ui.btn_TelNetServerSave->setText(tr("Save"));
    ui.edt_TelNetHost = namedControl<QLineEdit>("edt_TelNetHost");
    // Every TCP port: a stored cluster on a port above 32000 must not be
    // shown, and saved, as another one.
    ui.edt_TelNetPort = namedSpin("edt_TelNetPort", 0, 65535);
    // The same port that the "+" button offers for a new cluster.
    ui.edt_TelNetPort->setValue(7300);
    pTelnetGrid->addWidget(ui.chkTelNetEnable, 0, 0, 1, 2);
    pTelnetGrid->addWidget(new QLabel(tr("User")), 1, 0);
    pTelnetGrid->addWidget(ui.edt_TelNetUser, 1, 1);
    pTelnetGrid->addWidget(new QLabel(tr("Password")), 2, 0);
    pTelnetGrid->addWidget(ui.edt_TelNetPWD, 2, 1);
    pTelnetGrid->addWidget(new QLabel(tr("Name")), 3, 0);
    auto *pName = new QHBoxLayout;
    pName->addWidget(ui.cmb_TelnetServer, 1);
    pName->addWidget(ui.btn_TelNetServerAdd);
    pName->addWidget(ui.btn_TelNetServerRemove);
    pName->addWidget(ui.btn_TelNetServerSave);
    pTelnetGrid->addLayout(pName, 3, 1);
    pTelnetGrid->addWidget(new QLabel(tr("Host")), 4, 0);
    pTelnetGrid->addWidget(ui.edt_TelNetHost, 4, 1);
    pTelnetGrid->addWidget(new QLabel(tr("Port")), 5, 0);
    pTelnetGrid->addWidget(ui.edt_TelNetPort, 5, 1, Qt::AlignLeft);
    pLayout->addWidget(pTelnet);

    auto *pRbn = new QGroupBox(tr("Reverse Beacon Network"));
    auto *pRbnLayout = new QVBoxLayout(pRbn);
    // A single & would mark a shortcut key; the doubled one shows as one character.
    ui.chkRBN = namedCheck("chkRBN", tr("Reverse Beacon Network (CW && RTTY)"));
    pRbnLayout->addWidget(ui.chkRBN);
    // Skimmer spots wait for the number of skimmers the Filters page asks
    // for: said here, where the feed is switched on, so that an operator who
    // sees none of them knows why.
    ui.lblRbnThreshold = namedControl<QLabel>("lblRbnThreshold");
    ui.lblRbnThreshold->setWordWrap(true);
    pRbnLayout->addWidget(ui.lblRbnThreshold);
    // The spin box belongs to the Filters page, so buildFiltersPage() must have run before this
    // page is built.
    connect(ui.sbCountSpotters, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CdxClusterSettingsDlg::showRbnThreshold);
    // valueChanged fires only on a change. Without this call the label would stay blank as long as
    // the count keeps its starting value.
    showRbnThreshold(ui.sbCountSpotters->value());
    pLayout->addWidget(pRbn);
    pLayout->addStretch(1);
    return pPage;
}

QString CdxClusterSettingsDlg::rbnThresholdText(int iCount)
{
    // 0 and 1 amount to the same thing, since a spot has been heard by one skimmer anyway; the
    // text names the number set. From 2 on it tells how many skimmers are needed, for example
    // "once 3 skimmers have heard the call".
    if (iCount <= 1)
        return tr("Every skimmer spot is shown (\"Number of spots for a DX Call\" on the Filters page: %1).")
            .arg(iCount);
    return tr("A skimmer spot is shown once %1 skimmers have heard the call; spots of a call heard by fewer "
              "stay hidden (\"Number of spots for a DX Call\" on the Filters page).")
        .arg(iCount);
}

void CdxClusterSettingsDlg::showRbnThreshold(int iCount)
{
    // The same text goes under the switch and into its tooltip, so the two cannot disagree.
    const QString st = rbnThresholdText(iCount);
    ui.lblRbnThreshold->setText(st);
    ui.chkRBN->setToolTip(st);
}

void CdxClusterSettingsDlg::setupPages()
{
    struct SPage
    {
        const char *pszText;
        const char *pszTip;
        const char *pszIcon;
    };
    // One entry per page, in the order of the stacked pages. QT_TR_NOOP only marks the texts for
    // translation; tr() below looks them up at run time, since a static table would keep the
    // language of the first call.
    static const SPage kPages[] = {
        {QT_TR_NOOP("Filters"), QT_TR_NOOP("Set filters for spots"), ":/res/32x32/note_edit.png"},
        {QT_TR_NOOP("Global"), QT_TR_NOOP("Set global settings"), ":/res/32x32/note_edit.png"},
        {QT_TR_NOOP("Sources"), QT_TR_NOOP("Set sources spots"), ":/res/32x32/note_edit.png"},
        {QT_TR_NOOP("Display"), QT_TR_NOOP("Display settings for short log"), ":/res/32x32/window_font.png"},
    };
    QListWidget *pList = ui.listSettingsPage;
    pList->clear();
    const QFontMetrics metrics(pList->font());
    // Room for the icon, one line of text and 24 px of margin: 32 + 16 + 24 = 72 for a font 16 px
    // high.
    const int iHeight = pList->iconSize().height() + metrics.height() + 24;
    int iWidth = pList->minimumWidth();
    for (const SPage &page : kPages) {
        auto *pItem = new QListWidgetItem(QIcon(QLatin1String(page.pszIcon)), tr(page.pszText), pList);
        pItem->setToolTip(tr(page.pszTip));
        pItem->setTextAlignment(Qt::AlignCenter);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Starts from the list's own width and grows with the longest translated caption, so all
        // entries end up equally wide.
        iWidth = std::max(iWidth, metrics.horizontalAdvance(pItem->text()));
    }
    // With the fixed width of 132 and short captions each entry becomes 116 px wide.
    const QSize size(iWidth - 16, iHeight);
    for (int i = 0; i < pList->count(); ++i)
        pList->item(i)->setSizeHint(size);
    // A view does not take ownership of its delegate, so m_pDelegate has to keep it alive as long
    // as the list uses it.
    m_pDelegate.reset(new CListDelegate(pList, size));
    pList->setItemDelegate(m_pDelegate.get());
}

void CdxClusterSettingsDlg::changePageSettings(QListWidgetItem *pCurrent, QListWidgetItem *pPrevious)
{
    // The current item is null when the selection goes away, for instance when the list is
    // cleared; the previous one then decides. With neither, the page stays.
    QListWidgetItem *pItem = pCurrent ? pCurrent : pPrevious;
    if (pItem)
        ui.stackedSettingPages->setCurrentIndex(ui.listSettingsPage->row(pItem));
}

QString CdxClusterSettingsDlg::ownCall() const
{
    CMainServices *pServices = CMainServices::instance();
    // An empty call stands for "not known" when the services do not exist.
    return pServices ? pServices->myCall() : QString();
}

void CdxClusterSettingsDlg::loadSettings()
{
    // Runs again after a cancel, so the maps and m_settings start from scratch and carry nothing
    // over from dropped edits.
    m_mapBandStates.clear();
    m_mapModeStates.clear();
    const QPalette palette = QApplication::palette();
    m_settings = SDxClusterSettings();
    {
        Settings ini;
        m_settings.readIni(ini, font(), palette.color(QPalette::Text), palette.color(QPalette::Window),
                           palette.color(QPalette::AlternateBase));
    }
    // The pointer is dereferenced without a test, here and in saveSettings(): a database must be
    // given to the constructor or exist as the instance.
    m_settings.readTable(*m_pDb, ownCall());

    loadBandFilters();
    ui.cmbServer->setText(m_settings.stServerAddress);
    ui.spinPort->setValue(m_settings.iServerPort);
    ui.cmdPage->setText(m_settings.stServerPage);
    ui.chkShow_LoadOnStart->setChecked(m_settings.bLoadOnStart);
    ui.chkShow_AutoLoad->setChecked(m_settings.bAutoLoad);
    ui.checkBoxModeOnClick->setChecked(m_settings.bModeOnClick);
    ui.chkShow_Refresh->setChecked(m_settings.bRefresh);
    ui.spinRefresh->setValue(m_settings.iRefreshDelay);
    ui.spinExpiration->setValue(m_settings.iExpirateIn);
    ui.chkShow_TuneRX->setChecked(m_settings.bTuneRX);
    ui.chkShow_Spoting->setChecked(m_settings.bEnableSpoting);
    {
        Settings ini;
        // The filter values live in this nested group. saveSettings() opens the same two groups,
        // so a change of name has to be made in both places.
        ini.beginGroup(QStringLiteral("Panels"));
        ini.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
        loadFilterSettings(ini);
    }
    ui.chkShow_QSO_new->setChecked(m_settings.bShowQSONew);
    ui.chkShow_QSO_before->setChecked(m_settings.bShowQSOBefore);
    ui.chkShow_QSO_not_allowed->setChecked(m_settings.bShowQSONotAllowed);
    ui.chkShow_QSL->setChecked(m_settings.bShowQSL);
    (m_settings.bImplicitModeByBandPlan ? ui.implicitByBandPlan : ui.implicitByCurrentMode)->setChecked(true);
    // These two values are shared with the rest of the program, which follows the loaded settings
    // without the dialog being opened.
    if (globalSettings) {
        globalSettings->setImplicitModeByBandPlan(m_settings.bImplicitModeByBandPlan);
        globalSettings->setDxColor(CGlobalSettings::kDxColorSlot, m_settings.colorNotRBN);
    }
    {
        const CFrmFontSettings::StyleBatch batch(m_pDisplay);
        m_pDisplay->setTableFont(m_settings.tableFont);
        m_pDisplay->setTextColor(m_settings.fontColor);
        m_pDisplay->setSecondTextColor(m_settings.colorNotRBN);
        m_pDisplay->setBackgroundColor(m_settings.backgroundColor);
        m_pDisplay->setAlternateColor(m_settings.alternativeColor);
    }
    // A value that differs from the present one also refreshes the RBN hint, through the
    // connection made in buildSourcesPage().
    ui.sbCountSpotters->setValue(m_settings.iCountSpotters);
    ui.chkHideUndefBands->setChecked(m_settings.bHideUndefBands);

    // Needs the cluster list that was read above. It also fills host and port, which have no load
    // of their own here.
    refillTelnetNames(m_settings.stTelnetServer);
    ui.edt_TelNetUser->setText(m_settings.stTelnetUser);
    // setText() does not emit textEdited, so loading leaves bKeepStoredPassword alone; only typing
    // by the operator clears it.
    ui.edt_TelNetPWD->setText(m_settings.stTelnetPassword);
    ui.chkTelNetEnable->setChecked(m_settings.bTelnetEnable);
    // The two sources exclude each other. If both are stored as on, Telnet wins: setting this box
    // to true would make its slot switch Telnet off again.
    ui.chkWebClusterEnable->setChecked(m_settings.bWebClusterEnable && !m_settings.bTelnetEnable);
    ui.chkRBN->setChecked(m_settings.bRbnEnable);
    ui.spinPort->hide();
    ui.lblPort->hide();
}

void CdxClusterSettingsDlg::saveSettings()
{
    // Takes over everything but the font and the colours. accept() copies those from the Display
    // page beforehand, so a save from elsewhere writes the last accepted look.
    SDxClusterSettings &s = m_settings;
    s.bLoadOnStart = ui.chkShow_LoadOnStart->isChecked();
    s.bAutoLoad = ui.chkShow_AutoLoad->isChecked();
    s.bModeOnClick = ui.checkBoxModeOnClick->isChecked();
    s.bRefresh = ui.chkShow_Refresh->isChecked();
    s.iRefreshDelay = ui.spinRefresh->value();
    s.iExpirateIn = ui.spinExpiration->value();
    s.bTuneRX = ui.chkShow_TuneRX->isChecked();
    s.bEnableSpoting = ui.chkShow_Spoting->isChecked();
    s.bShowQSONew = ui.chkShow_QSO_new->isChecked();
    s.bShowQSOBefore = ui.chkShow_QSO_before->isChecked();
    s.bShowQSONotAllowed = ui.chkShow_QSO_not_allowed->isChecked();
    s.bShowQSL = ui.chkShow_QSL->isChecked();
    s.bImplicitModeByBandPlan = ui.implicitByBandPlan->isChecked();
    s.stServerAddress = ui.cmbServer->text();
    s.iServerPort = ui.spinPort->value();
    s.stServerPage = ui.cmdPage->text();
    s.iCountSpotters = ui.sbCountSpotters->value();
    s.bHideUndefBands = ui.chkHideUndefBands->isChecked();
    // The box is editable, so this is the text in it, which may be a name that was never added to
    // the cluster list.
    s.stTelnetServer = ui.cmb_TelnetServer->currentText();
    s.stTelnetUser = ui.edt_TelNetUser->text();
    s.stTelnetPassword = ui.edt_TelNetPWD->text();
    s.bWebClusterEnable = ui.chkWebClusterEnable->isChecked();
    s.bTelnetEnable = ui.chkTelNetEnable->isChecked();
    s.bRbnEnable = ui.chkRBN->isChecked();
    // Done before the test below: the running program follows the new values even when nothing may
    // be written.
    if (globalSettings) {
        globalSettings->setImplicitModeByBandPlan(s.bImplicitModeByBandPlan);
        globalSettings->setDxColor(CGlobalSettings::kDxColorSlot, s.colorNotRBN);
    }
    if (Settings::isSavingDisabled())
        return;
    {
        // This object lives only in its block. The two groups it opens end with it.
        Settings ini;
        ini.beginGroup(QStringLiteral("Panels"));
        ini.beginGroup(QStringLiteral("DxClusterSettingsDlg"));
        saveFilterSettings(ini);
    }
    // A new object starts outside any group; going on with the one above would put these values
    // under the filter group.
    Settings ini;
    s.writeIni(ini);
    s.writeTable(*m_pDb);
}

void CdxClusterSettingsDlg::accept()
{
    // Both the Telnet cluster and the RBN need a login name. Nothing has been applied or saved at
    // this point, and without QDialog::accept() the dialog stays open for the correction.
    if (ui.edt_TelNetUser->text().isEmpty() && (ui.chkTelNetEnable->isChecked() || ui.chkRBN->isChecked())) {
        UserPrompt::instance()->warning(QStringLiteral("Warning!!!"), tr("User must be filled!!! Often your call..."));
        ui.edt_TelNetUser->setFocus();
        return;
    }
    // Built from the form as it stands and given to the store before saving, so it takes effect
    // even when saving is disabled.
    const SDxSpotFilter filter = buildFilter();
    if (m_pStore)
        m_pStore->setFilter(filter);
    // Must precede saveSettings(), which publishes colorNotRBN to the global settings and writes
    // the rest from m_settings.
    m_settings.tableFont = m_pDisplay->tableFont();
    m_settings.fontColor = m_pDisplay->textColor();
    m_settings.colorNotRBN = m_pDisplay->secondTextColor();
    m_settings.backgroundColor = m_pDisplay->backgroundColor();
    m_settings.alternativeColor = m_pDisplay->alternateColor();
    saveSettings();
    // Comes last, so whoever reacts to accepted() finds the filter applied and the settings up to
    // date.
    QDialog::accept();
}

void CdxClusterSettingsDlg::reject()
{
    // The panel reads the controls: put the stored values back, so it never
    // runs on cancelled edits and a later band-plan save never writes them.
    QDialog::reject();
    // Also drops clusters added or removed with the Telnet buttons since the last save, because
    // those buttons change m_settings only.
    loadSettings();
}

QString CdxClusterSettingsDlg::sourceHost(int iKind) const
{
    // Kind 1 is the RBN, whose host comes from the settings and whose port is a constant. Any
    // other value means the Telnet cluster in the form, with host and port as they stand in the
    // fields, saved or not.
    return iKind == 1 ? m_settings.stRbnHost : ui.edt_TelNetHost->text();
}

int CdxClusterSettingsDlg::sourcePort(int iKind) const
{
    return iKind == 1 ? SDxClusterSettings::kRbnPort : ui.edt_TelNetPort->value();
}

QString CdxClusterSettingsDlg::telnetUser() const
{
    return ui.edt_TelNetUser->text();
}

QString CdxClusterSettingsDlg::telnetPassword() const
{
    return ui.edt_TelNetPWD->text();
}

QString CdxClusterSettingsDlg::tableStyleSheet() const
{
    return m_pDisplay->buildStyleSheet();
}

bool CdxClusterSettingsDlg::isModeOnClick() const
{
    return ui.checkBoxModeOnClick->isChecked();
}

void CdxClusterSettingsDlg::slotSSUpdateBandList(QObject *)
{
    // The order matters: the present choices are taken from the controls before the band list is
    // loaded anew. Edits not yet accepted are saved along with them, except those on the Display
    // page.
    saveSettings();
    loadBandFilters();
}

void CdxClusterSettingsDlg::refillTelnetNames(const QString &stSelect)
{
    // clear() and addItems() change the current index and would run the slot below for each
    // passing state, overwriting host and port on the way.
    QSignalBlocker block(ui.cmb_TelnetServer);
    ui.cmb_TelnetServer->clear();
    ui.cmb_TelnetServer->addItems(m_settings.telnetServers.keys());
    block.unblock();
    const int iIndex = ui.cmb_TelnetServer->findText(stSelect, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Filling an empty box already selects row 0. Choosing row 0 here is then no change and emits
    // nothing, which is why the slot is called directly afterwards in both branches.
    ui.cmb_TelnetServer->setCurrentIndex(iIndex);
    if (iIndex < 0) {
        // No match, such as an empty name, leaves the box blank, and host and port are emptied
        // with it.
        ui.cmb_TelnetServer->setEditText(QString());
        on_cmb_TelnetServer_currentIndexChanged(QString());
    } else {
        on_cmb_TelnetServer_currentIndexChanged(stSelect);
    }
}

void CdxClusterSettingsDlg::on_cmb_TelnetServer_currentIndexChanged(const QString &stName)
{
    // Looked up with constFind(), which unlike operator[] adds no entry for an unknown name. Such
    // a name gives an empty host and port 0.
    const auto it = m_settings.telnetServers.constFind(stName);
    const bool bKnown = it != m_settings.telnetServers.constEnd();
    ui.edt_TelNetHost->setText(bKnown ? it->host : QString());
    ui.edt_TelNetPort->setValue(bKnown ? it->port : 0);
}

void CdxClusterSettingsDlg::on_btn_TelNetServerAdd_clicked()
{
    // Prepares the fields for a new entry only. The cluster list stays as it is until the Save
    // button is pressed.
    ui.edt_TelNetHost->clear();
    ui.edt_TelNetPort->setValue(7300);
    ui.cmb_TelnetServer->setEditText(QString());
    ui.cmb_TelnetServer->setFocus();
}

void CdxClusterSettingsDlg::on_btn_TelNetServerSave_clicked()
{
    const QString stName = ui.cmb_TelnetServer->currentText();
    // Name and host are both required; the focus goes to the first one missing and nothing is
    // stored.
    if (stName.isEmpty()) {
        ui.cmb_TelnetServer->setFocus();
        return;
    }
    if (ui.edt_TelNetHost->text().isEmpty()) {
        ui.edt_TelNetHost->setFocus();
        return;
    }
    // An existing name is overwritten. A changed name therefore adds a second entry, and the old
    // one stays until it is removed.
    m_settings.telnetServers.insert(stName, {ui.edt_TelNetHost->text(), ui.edt_TelNetPort->value()});
    // Rebuilds the box so that the new name is in it, and selects that name.
    refillTelnetNames(stName);
}

void CdxClusterSettingsDlg::on_btn_TelNetServerRemove_clicked()
{
    const QString stName = ui.cmb_TelnetServer->currentText();
    if (stName.isEmpty())
        return;
    const int iRemoved = m_settings.telnetServers.remove(stName);
    refillTelnetNames(QString());
    ui.cmb_TelnetServer->setCurrentIndex(iRemoved < ui.cmb_TelnetServer->count() ? iRemoved : -1);
    // Called directly, since the index may not have changed above; host and port then match the
    // name now shown.
    on_cmb_TelnetServer_currentIndexChanged(ui.cmb_TelnetServer->currentText());
}

void CdxClusterSettingsDlg::on_chkTelNetEnable_stateChanged(int iState)
{
    // Switching Telnet on switches the web cluster off. That change runs the other slot with
    // Qt::Unchecked, which does nothing, so the two do not call each other in a circle.
    if (iState != Qt::Unchecked)
        ui.chkWebClusterEnable->setChecked(false);
}

void CdxClusterSettingsDlg::on_chkWebClusterEnable_stateChanged(int iState)
{
    // The mirror of the slot above. Switching a source off leaves the other one alone, so both may
    // be off at the same time.
    if (iState != Qt::Unchecked)
        ui.chkTelNetEnable->setChecked(false);
}

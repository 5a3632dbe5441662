/*
 * Builds the configuration dialog: an icon list on the left selects a page of the stack on the
 * right, and list row, stack index and page number are the same value throughout. Pages come from
 * the host when it supplies one, otherwise from makePage. A set of pending pages, shared by all
 * dialogs of the run, makes Save and Cancel first lead through pages not yet seen. The final Save
 * calls the pages in a fixed order and emits the results as signals, while Cancel just rejects.
 */
#include "config/dlgquorvelconfig.h"

#include "app/widgets/aboutdlg.h"
#include "config/bandmappage.h"
#include "config/configurationpage.h"
#include "config/dlgpluginsettings.h"
#include "config/listdelegate.h"
#include "config/personaldatadlg.h"
#include "config/schedulerlst.h"
#include "config/settings.h"
#include "config/textsettingspage.h"
#include "modehost/dlgsounddevice.h"
#include "modehost/sounddevices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char kGroup[] = "QuorvelConfig";
const char kGeometry[] = "geometry";

// Not owned here, and may be null. It is read while the dialog is constructed, so a host set later
// has no part in the pages already built.
IConfigDialogHost *g_pConfigHost = nullptr;

// Page numbers still to be shown, for the whole run.
QMap<int, bool> &pendingPageSet()
{
    // Being static inside the function, the set is ready even when a page is added before any
    // dialog exists. The map keeps its keys sorted, so the first pending page is the one with the
    // lowest number; the bool value is not read.
    static QMap<int, bool> set;
    return set;
}

// The texts are only marked for translation in the table; fillPageList translates them when it
// makes the items, so they follow the translator installed by then.
struct SPageItem
{
    const char *text;
    const char *tip; // null: none
    const char *icon;
};

// Indexed by page number: entry i gives the caption, tip and icon of page i, so a new page needs
// its entry at the matching position.
const SPageItem kPageItems[CDlgQuorvelConfig::PageCount] = {
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "About"), QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "About"),
     ":/res/32x32/symbol_questionmark.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Personal data"),
     QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Set personal data"), ":/res/32x32/user_edit.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Settings"), QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Global Kova settings"),
     ":/res/32x32/gear.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Macros"), QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Macros settings"),
     ":/res/32x32/scroll_edit.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Sound card"),
     QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Sound card settings"), ":/res/32x32/pci_card_view.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Callbook settings"),
     QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Callbook data settings "), ":/res/32x32/environment_view.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "QSL settings"),
     QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "QSL service settings "), ":/res/32x32/id_card.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Scheduler"), QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Scheduler"),
     ":/res/32x32/date_time.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Band map"), nullptr, ":/res/32x32/note_edit.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Text settings"), nullptr, ":/res/32x32/palette2.png"},
    {QT_TRANSLATE_NOOP("CDlgQuorvelConfig", "Plugin settings"), nullptr, ":/res/32x32/window_dialog.png"},
};

// The order the pages are built in: the scheduler's list is copied just
// before its page.
const int kBuildOrder[CDlgQuorvelConfig::PageCount] = {
    CDlgQuorvelConfig::AboutPage,        CDlgQuorvelConfig::SoundCardPage,     CDlgQuorvelConfig::PersonalDataPage,
    CDlgQuorvelConfig::MacrosPage,       CDlgQuorvelConfig::SettingsPage,      CDlgQuorvelConfig::CallbookPage,
    CDlgQuorvelConfig::QslSettingsPage,  CDlgQuorvelConfig::SchedulerPage,     CDlgQuorvelConfig::BandMapPage,
    CDlgQuorvelConfig::TextSettingsPage, CDlgQuorvelConfig::PluginSettingsPage};

QPushButton *dialogButton(const QString &stText, const char *pszIcon, const char *pszName, QWidget *pParent)
{
    auto *pButton = new QPushButton(QIcon(QLatin1String(pszIcon)), stText, pParent);
    pButton->setObjectName(QLatin1String(pszName));
    pButton->setIconSize(QSize(32, 32));
    return pButton;
}
} // namespace

void CDlgQuorvelConfig::setHost(IConfigDialogHost *pHost)
{
    g_pConfigHost = pHost;
}

// Adding the same page twice leaves one entry. The number is not checked here; the constructor and
// stepToPendingPage cope with one that has no row.
void CDlgQuorvelConfig::addPendingPage(int iPage)
{
    pendingPageSet().insert(iPage, true);
}

QList<int> CDlgQuorvelConfig::pendingPages()
{
    return pendingPageSet().keys();
}

CDlgQuorvelConfig::CDlgQuorvelConfig(QWidget *parent, int iStartPage) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgQuorvelConfig"));
    setWindowOpacity(0.95);

    m_pPages = new QListWidget(this);
    m_pPages->setObjectName(QStringLiteral("listPages"));
    m_pPages->setViewMode(QListView::IconMode);
    m_pPages->setIconSize(QSize(32, 32));
    m_pPages->setMovement(QListView::Static);
    m_pPages->setFixedWidth(132);
    m_pPages->setSpacing(8);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackPages"));

    // Building order and display order differ: each page is stored under its own number, and the
    // loop after this one adds them to the stack by number. That keeps the stack index equal to
    // the page number.
    for (int iPage : kBuildOrder) {
        if (iPage == SchedulerPage && g_pConfigHost)
            m_vecOpenedTasks = g_pConfigHost->schedulerTasks();
        m_apPages[iPage] = makePage(iPage);
    }
    for (QWidget *pPage : m_apPages)
        m_pStack->addWidget(pPage);

    auto *pCancel = dialogButton(tr("Cancel"), ":/res/32x32/sign_forbidden.png", "btnClose", this);
    // Push buttons in a dialog are auto-default unless told otherwise; switched off here, Enter
    // goes to Save even while Cancel has the focus.
    pCancel->setAutoDefault(false);
    pCancel->setDefault(false);
    auto *pSave = dialogButton(tr("Save"), ":/res/32x32/ok.png", "btnSave", this);
    pSave->setAutoDefault(true);
    pSave->setDefault(true);

    // Must come before the row is chosen: it creates the rows and connects changePage, which then
    // switches the stack and takes the first page off the pending set.
    fillPageList();
    const QList<int> lstPending = pendingPages();
    // Pending pages win over the requested start page. With 3 and 7 pending and a start page of 2,
    // the dialog opens on 3; a number outside the page range falls back to the About page.
    const int iFirst = lstPending.isEmpty() ? iStartPage : lstPending.first();
    m_pPages->setCurrentRow(iFirst >= 0 && iFirst < PageCount ? iFirst : AboutPage);

    connect(pSave, &QPushButton::clicked, this, &CDlgQuorvelConfig::slotAccept);
    connect(pCancel, &QPushButton::clicked, this, &CDlgQuorvelConfig::slotCancel);

    auto *pPagesLayout = new QHBoxLayout;
    pPagesLayout->addWidget(m_pPages, 0);
    pPagesLayout->addWidget(m_pStack, 1);
    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(pSave);
    pButtons->addWidget(pCancel);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pPagesLayout);
    pLayout->addStretch(1);
    pLayout->addSpacing(12);
    pLayout->addLayout(pButtons);

    setWindowTitle(tr("Config Dialog"));
    loadGeometry();
    // Called last, so the host gets a dialog whose pages, buttons and layout are all in place.
    if (g_pConfigHost)
        g_pConfigHost->prepareDialog(this);
}

CDlgQuorvelConfig::~CDlgQuorvelConfig()
{
    saveGeometry();
}

// The host is asked first for each page, and a null answer falls through to the pages known here.
// The result is never null: a number without a case gets an empty widget, which callPage later
// passes over because it has no slot of the wanted name.
QWidget *CDlgQuorvelConfig::makePage(int iPage)
{
    if (g_pConfigHost) {
        if (QWidget *pPage = g_pConfigHost->createPage(iPage, this))
            return pPage;
    }
    switch (iPage) {
    case AboutPage:
        return new CAboutDlg(this);
    case PersonalDataPage:
        return new PersonalDataDlg(PersonalData(), this);
    case SettingsPage:
        return new CConfigurationPage(m_generalSettings, this);
    case SoundCardPage:
        return new CDlgSoundDevice(g_pSoundDevices, this);
    case SchedulerPage:
        return new CSchedulerLst(m_vecOpenedTasks, this);
    case BandMapPage:
        return new CBandMapPage(this);
    case TextSettingsPage:
        return new CDlgTextSettings(this);
    case PluginSettingsPage:
        return new CDlgPluginSettings(this);
    default:
        break;
    }
    // A page of a library above this one, and no host to make it.
    auto *pEmpty = new QWidget(this);
    pEmpty->setObjectName(QStringLiteral("emptyPage"));
    return pEmpty;
}

void CDlgQuorvelConfig::fillPageList()
{
    for (int i = 0; i < PageCount; ++i) {
        auto *pItem = new QListWidgetItem(QIcon(QLatin1String(kPageItems[i].icon)), tr(kPageItems[i].text));
        if (kPageItems[i].tip)
            pItem->setToolTip(tr(kPageItems[i].tip));
        pItem->setTextAlignment(Qt::AlignHCenter);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_pPages->insertItem(i, pItem);
        // The sound card row is hidden, not left out, so the rows after it keep their page
        // numbers. Its page is still built and still accepted on Save.
        if (i == SoundCardPage)
            pItem->setHidden(true);
        else if (i == PluginSettingsPage)
            pItem->setHidden(false);
    }
    // Every item gets the size of the largest one: the widest caption plus 24 pixels, and icon
    // height plus text height plus 24.
    const QFontMetrics metrics(m_pPages->font());
    int iWidest = 0;
    for (int i = 0; i < m_pPages->count(); ++i)
        iWidest = qMax(iWidest, metrics.horizontalAdvance(m_pPages->item(i)->text()));
    const QSize size(iWidest + 24, m_pPages->iconSize().height() + metrics.height() + 24);
    for (int i = 0; i < m_pPages->count(); ++i)
        m_pPages->item(i)->setSizeHint(size);
    m_pPages->setItemDelegate(new CListDelegate(m_pPages, size, this));
    // 132 pixels unless the widest caption needs more: no item is cut and
    // the list never scrolls sideways.
    m_pPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the item, spacing on both sides, the frame and a vertical scroll bar. For a 90
    // pixel caption, spacing 8, a frame of 1 and a 16 pixel bar this is 114 + 16 + 2 + 16 = 148,
    // so the list grows beyond 132; a 60 pixel caption needs 118 and leaves it at 132.
    const int iNeeded = size.width() + 2 * m_pPages->spacing() + 2 * m_pPages->frameWidth()
                        + m_pPages->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_pPages->setFixedWidth(qMax(132, iNeeded));
    connect(m_pPages, &QListWidget::currentItemChanged, this, &CDlgQuorvelConfig::changePage);
}

// Runs on each change of the current row, by click or from code. Reaching a page is what counts as
// having seen it, so its number leaves the pending set here.
void CDlgQuorvelConfig::changePage(QListWidgetItem *pCurrent, QListWidgetItem *pPrevious)
{
    const int iRow = pCurrent ? m_pPages->row(pCurrent) : -1;
    pendingPageSet().remove(iRow);
    if (iRow == PluginSettingsPage) {
        // The plug-in table scans the plug-in folder, so only once it is looked at.
        if (auto *pPlugins = qobject_cast<CDlgPluginSettings *>(m_pStack->widget(PluginSettingsPage)))
            pPlugins->fillOnce();
    }
    // When the list has no current item, the stack stays on the page that was shown before.
    QListWidgetItem *pShown = pCurrent ? pCurrent : pPrevious;
    if (pShown)
        m_pStack->setCurrentIndex(m_pPages->row(pShown));
}

// Returns true when it moved to another page, which tells Save and Cancel to leave the dialog
// open.
bool CDlgQuorvelConfig::stepToPendingPage()
{
    const QList<int> lstPending = pendingPages();
    if (lstPending.isEmpty())
        return false;
    const int iPage = lstPending.first();
    m_pPages->setCurrentRow(iPage);
    // changePage removes only the number of the row it lands on. A pending number without a row
    // would stay in the set, and Save and Cancel would come back here on every click.
    pendingPageSet().remove(iPage);
    return true;
}

// Calls a slot by name, so pages made by the host need no common base class. Only methods known to
// the meta-object are found, such as slots; a page without the method is skipped silently. The
// lookup wants the full signature, so "accept" becomes "accept()".
void CDlgQuorvelConfig::callPage(QWidget *pPage, const char *pszSlot)
{
    const QByteArray baSignature = QByteArray(pszSlot) + "()";
    // A direct connection finishes the page's work before returning, which keeps the saving order
    // in slotAccept.
    if (pPage && pPage->metaObject()->indexOfMethod(baSignature.constData()) >= 0)
        QMetaObject::invokeMethod(pPage, pszSlot, Qt::DirectConnection);
}

// Saves nothing while pages are pending. If 3 and 7 were pending, the dialog opened on 3; the
// first Save only moves to 7 and the second one saves everything.
void CDlgQuorvelConfig::slotAccept()
{
    pendingPageSet().remove(m_pPages->currentRow());
    if (stepToPendingPage())
        return;
    const QCursor oldCursor = cursor();
    setCursor(Qt::WaitCursor);
    callPage(m_apPages[PersonalDataPage], "accept");
    // Emitted after the page's accept, so the signal carries what the page holds once it has been
    // accepted.
    emit signalPersonalData(personalData());
    callPage(m_apPages[MacrosPage], "accept");
    callPage(m_apPages[SoundCardPage], "accept");
    emit signalSoundCardConfiguration();
    // The host gets both the list copied when the dialog was built and the page's present one, so
    // it can tell what changed. Without a host the edits are dropped.
    if (auto *pScheduler = qobject_cast<CSchedulerLst *>(m_apPages[SchedulerPage])) {
        if (g_pConfigHost)
            g_pConfigHost->applySchedulerTasks(m_vecOpenedTasks, pScheduler->tasks());
    }
    callPage(m_apPages[CallbookPage], "accept");
    callPage(m_apPages[QslSettingsPage], "accept");
    if (CConfigurationPage *pGeneral = configurationPage()) {
        pGeneral->saveSettings();
        // Read back only after saveSettings, because until then the page's record does not contain
        // what was entered in the controls.
        m_generalSettings = pGeneral->generalSettings();
    } else {
        callPage(m_apPages[SettingsPage], "saveSettings");
    }
    // Sent in both cases; when the host supplied a settings page of another class, it carries the
    // record last given to this dialog.
    emit signalGeneralSettings(m_generalSettings);
    if (CDlgPluginSettings *pPlugins = pluginSettingsPage())
        pPlugins->saveSettings();
    else
        callPage(m_apPages[PluginSettingsPage], "saveSettings");
    accept();
    setCursor(oldCursor);
}

// Cancel also leads through the pending pages first, and rejects only when none is left.
void CDlgQuorvelConfig::slotCancel()
{
    pendingPageSet().remove(m_pPages->currentRow());
    if (!stepToPendingPage())
        reject();
}

bool CDlgQuorvelConfig::event(QEvent *pEvent)
{
    return QDialog::event(pEvent);
}

void CDlgQuorvelConfig::changeEvent(QEvent *pEvent)
{
    QDialog::changeEvent(pEvent);
}

void CDlgQuorvelConfig::loadGeometry()
{
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // The geometry is kept as hex text; an empty string means nothing has been stored yet.
    const QString stGeometry = settings.value(QLatin1String(kGeometry)).toString();
    settings.endGroup();
    if (stGeometry.isEmpty()) {
        // A first open fits the screen it opens on: on a small one (a
        // netbook's 1024x600) Save and Cancel lay below its edge.
        QSize size(900, 640);
        // Takes the smaller value for each side: with 1024x560 available, 900x640 becomes 900x560,
        // while a large screen leaves it unchanged.
        if (const QScreen *pScreen = screen())
            size = size.boundedTo(pScreen->availableGeometry().size());
        resize(size);
    } else
        restoreGeometry(QByteArray::fromHex(stGeometry.toLatin1()));
}

void CDlgQuorvelConfig::saveGeometry()
{
    // Checked before anything is written, as the destructor calls this however the dialog was
    // closed.
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    // This method hides the base class function of the same name, so the qualified call is needed
    // to get the window's geometry bytes.
    settings.setValue(QLatin1String(kGeometry), QString::fromLatin1(QDialog::saveGeometry().toHex()));
    settings.endGroup();
}

int CDlgQuorvelConfig::currentPage() const
{
    return m_pStack->currentIndex();
}

// Captions in page order, already translated; the hidden sound card row is included, so an index
// in the list is a page number.
QStringList CDlgQuorvelConfig::pageNames() const
{
    QStringList lst;
    for (int i = 0; i < m_pPages->count(); ++i)
        lst << m_pPages->item(i)->text();
    return lst;
}

QWidget *CDlgQuorvelConfig::page(int iPage) const
{
    return iPage >= 0 && iPage < PageCount ? m_apPages[iPage] : nullptr;
}

// Null when the host supplied a page of another class; slotAccept then falls back to calling the
// slot by name.
CConfigurationPage *CDlgQuorvelConfig::configurationPage() const
{
    return qobject_cast<CConfigurationPage *>(m_apPages[SettingsPage]);
}

CDlgPluginSettings *CDlgQuorvelConfig::pluginSettingsPage() const
{
    return qobject_cast<CDlgPluginSettings *>(m_apPages[PluginSettingsPage]);
}

// A default record when the page is not the built-in one.
PersonalData CDlgQuorvelConfig::personalData() const
{
    if (auto *pPersonal = qobject_cast<PersonalDataDlg *>(m_apPages[PersonalDataPage]))
        return pPersonal->personalData();
    return PersonalData();
}

// The page takes its record only on construction, so a new one replaces it, and entries not yet
// saved in the old controls are lost. The old page is deleted at once, so this must not run from
// inside one of its own calls.
void CDlgQuorvelConfig::setGeneralSettings(const SGeneralSettings &settings)
{
    m_generalSettings = settings;
    CConfigurationPage *pOld = configurationPage();
    if (!pOld)
        return;
    // Noted before the removal, since taking out the shown page makes the stack choose another.
    const bool bShown = m_pStack->currentWidget() == pOld;
    m_pStack->removeWidget(pOld);
    delete pOld;
    m_apPages[SettingsPage] = new CConfigurationPage(m_generalSettings, this);
    // Inserted at its old index, which moves the pages behind it back to their own numbers after
    // the removal had shifted them down by one.
    m_pStack->insertWidget(SettingsPage, m_apPages[SettingsPage]);
    if (bShown)
        m_pStack->setCurrentIndex(SettingsPage);
}

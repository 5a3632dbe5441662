#include "config/dlgquorvelconfig.h"

#include "app/widgets/aboutdlg.h"
#include "config/bandmappage.h"
#include "config/configurationpage.h"
#include "config/dlgpluginsettings.h"
#include "config/personaldatadlg.h"
#include "config/schedulerlst.h"
#include "config/settings.h"
#include "modehost/dlgsounddevice.h"
#include "modehost/sounddevices.h"
#include "services/qslsettingsdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const char kGroup[] = "QuorvelConfig";
const char kGeometry[] = "geometry";
} // namespace

CDlgQuorvelConfig::CDlgQuorvelConfig(QWidget *parent, int iStartPage) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgQuorvelConfig"));
    setWindowTitle(tr("Settings"));
    setWindowOpacity(0.95);

    m_pPages = new QListWidget(this);
    m_pPages->setObjectName(QStringLiteral("listPages"));
    m_pPages->setMaximumWidth(180);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackPages"));

    // The About page is the first, made with the dialog as its parent.
    m_pAbout = new CAboutDlg(this);
    m_pPersonalData = new PersonalDataDlg(PersonalData(), this);
    m_pSoundDevices = new CDlgSoundDevice(g_pSoundDevices, this);
    m_pQslSettings = new CQSLSettingsDlg(this);
    m_pScheduler = new CSchedulerLst(QVector<SSchedulerTask>(), this);
    m_pPluginSettings = new CDlgPluginSettings(this);
    m_pConfiguration = new CConfigurationPage(m_generalSettings, this);
    m_pBandMap = new CBandMapPage(this);
    const QList<QPair<QString, QWidget *>> pages = {
        {tr("About"), m_pAbout},
        {tr("Personal data"), m_pPersonalData},
        {tr("Sound devices"), m_pSoundDevices},
        {tr("QSL settings"), m_pQslSettings},
        {tr("Scheduler"), m_pScheduler},
        {tr("Plugin settings"), m_pPluginSettings},
        {tr("Settings"), m_pConfiguration},
        {tr("Band map"), m_pBandMap},
    };
    for (const auto &page : pages) {
        m_pPages->addItem(page.first);
        m_pStack->addWidget(page.second);
    }
    connect(m_pPages, &QListWidget::currentRowChanged, m_pStack, &QStackedWidget::setCurrentIndex);
    // The plug-in table scans the plug-in folder, so only once it is looked at.
    connect(m_pPages, &QListWidget::currentRowChanged, this, [this](int iRow) {
        if (iRow == PluginSettingsPage)
            m_pPluginSettings->fillOnce();
    });

    auto *pButtons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));
    connect(pButtons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, &CDlgQuorvelConfig::slotSave);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *pPagesLayout = new QHBoxLayout;
    pPagesLayout->addWidget(m_pPages);
    pPagesLayout->addWidget(m_pStack, 1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pPagesLayout, 1);
    pLayout->addWidget(pButtons);

    m_pPages->setCurrentRow(iStartPage == PersonalDataPage || iStartPage == QslSettingsPage ? iStartPage : AboutPage);

    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QByteArray baGeometry = settings.value(QLatin1String(kGeometry)).toByteArray();
    settings.endGroup();
    if (baGeometry.isEmpty())
        resize(820, 560);
    else
        restoreGeometry(baGeometry);
}

CDlgQuorvelConfig::~CDlgQuorvelConfig()
{
    Settings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QLatin1String(kGeometry), saveGeometry());
    settings.endGroup();
}

int CDlgQuorvelConfig::currentPage() const
{
    return m_pStack->currentIndex();
}

QStringList CDlgQuorvelConfig::pageNames() const
{
    QStringList lst;
    for (int i = 0; i < m_pPages->count(); ++i)
        lst << m_pPages->item(i)->text();
    return lst;
}

PersonalData CDlgQuorvelConfig::personalData() const
{
    return m_pPersonalData->personalData();
}

void CDlgQuorvelConfig::setGeneralSettings(const SGeneralSettings &settings)
{
    m_generalSettings = settings;
    const bool bShown = m_pStack->currentWidget() == m_pConfiguration;
    m_pStack->removeWidget(m_pConfiguration);
    delete m_pConfiguration;
    m_pConfiguration = new CConfigurationPage(m_generalSettings, this);
    m_pStack->insertWidget(SettingsPage, m_pConfiguration);
    if (bShown)
        m_pStack->setCurrentIndex(SettingsPage);
}

void CDlgQuorvelConfig::slotSave()
{
    m_pPersonalData->accept();
    m_pSoundDevices->accept();
    m_pConfiguration->saveSettings();
    m_generalSettings = m_pConfiguration->generalSettings();
    m_pPluginSettings->saveSettings();
    emit signalPersonalData(m_pPersonalData->personalData());
    emit signalSoundCardConfiguration();
    m_pQslSettings->accept();
    accept();
}

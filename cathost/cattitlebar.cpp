#include "cathost/cattitlebar.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "cathost/bandswidget.h"
#include "config/settings.h"
#include "spectrum/spectrumwidget.h"

#include <QDockWidget>
#include <QGridLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>

QMap<const CCatTitleBar *, QList<SpectrumWidget *>> CCatTitleBar::s_mapSpectra;

namespace {

const char *const kStateIcons[7] = {
    ":/res/16x16/bullet_ball_green.png",
    ":/res/16x16/bullet_ball_grey.png",
    ":/res/16x16/bullet_ball_red.png",
    ":/res/16x16/bullet_square_green.png",
    ":/res/16x16/bullet_square_grey.png",
    ":/res/16x16/bullet_square_red.png",
    "",
};

const char *const kModeTexts[CSpectrumTitleBar::kModeButtons] = {"LSB", "USB", "CW", "AM", "FM", "RTTY", "PKT"};

// The state bullet and text of each driver state code.
struct SCatStateRow
{
    int iCode;
    int iPixmap; // 0 grey, 1 yellow, 2 green, 3 red
    const char *pszText;
};
constexpr SCatStateRow kCatStates[] = {
    {CAT_STATE_INIT, 1, QT_TRANSLATE_NOOP("CCatTitleBar", "Init")},
    {CAT_STATE_ON, 2, QT_TRANSLATE_NOOP("CCatTitleBar", "On")},
    {CAT_STATE_PORT_ERROR, 3, QT_TRANSLATE_NOOP("CCatTitleBar", "Port error")},
    {CAT_STATE_OFF, 0, QT_TRANSLATE_NOOP("CCatTitleBar", "Off")},
};

QWidget *topAncestor(QWidget *pWidget)
{
    while (pWidget && pWidget->parentWidget())
        pWidget = pWidget->parentWidget();
    return pWidget;
}

} // namespace

CCatTitleBar::CCatTitleBar(QSettings *pSettings, QDockWidget *pDock, SpectrumWidget *pSpectrum)
    : CSpectrumTitleBar(pSpectrum, pDock), m_pSpectrum(pSpectrum)
{
    setObjectName(QStringLiteral("CCatTitleBar_%1").arg(titleBarCount()));
    for (int i = 0; i < 7; ++i)
        m_icoState[i] = QIcon(QString::fromLatin1(kStateIcons[i]));
    m_bSaveState = true;
    buildCatPage();
    if (pSettings) {
        restoreState(pSettings);
        restoreBarSettings(pSettings);
    }
    refreshModeButtons();
}

CCatTitleBar::~CCatTitleBar()
{
    unbindSpectrum(m_pSpectrum);
    s_mapSpectra.remove(this);
    if (m_bSaveSettings)
        saveBarSettings();
}

void CCatTitleBar::buildCatPage()
{
    m_pCatPage = new QWidget(this);
    auto *pGrid = new QGridLayout(m_pCatPage);
    pGrid->setContentsMargins(1, 1, 1, 1);
    pGrid->setSpacing(2);
    void (CSpectrumTitleBar::*const apSlots[kModeButtons])(bool) = {
        &CSpectrumTitleBar::slotCatMode1, &CSpectrumTitleBar::slotCatMode2, &CSpectrumTitleBar::slotCatMode3,
        &CSpectrumTitleBar::slotCatMode4, &CSpectrumTitleBar::slotCatMode5, &CSpectrumTitleBar::slotCatMode6,
        &CSpectrumTitleBar::slotCatMode7,
    };
    for (int i = 0; i < kModeButtons; ++i) {
        QToolButton *pButton = m_btnMode[i];
        pButton->setParent(m_pCatPage);
        pButton->setText(QString::fromLatin1(kModeTexts[i]));
        pButton->setCheckable(true);
        pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pButton->setMinimumWidth(52);
        pGrid->addWidget(pButton, i / 2, i % 2);
        connect(pButton, &QToolButton::clicked, this, apSlots[i]);
    }
    m_pLblStateText = new QLabel(m_pCatPage);
    pGrid->addWidget(m_pLblStateText, 4, 0, 1, 2);
    m_pStack->insertWidget(1, m_pCatPage);
    m_pStack->setCurrentIndex(1);
    slotCatError(CAT_STATE_OFF);
}

void CCatTitleBar::setHighlighted(bool bOn)
{
    CSpectrumTitleBar::setHighlighted(bOn);
}

void CCatTitleBar::updateLayout()
{
    CSpectrumTitleBar::updateLayout();
}

void CCatTitleBar::connectSpectrum(QObject *pSpectrum)
{
    if (m_pSpectrum) {
        disconnect(m_pSpectrum, &SpectrumWidget::signalCATSetDtrState, this, &CSpectrumTitleBar::slotTXSetDtrState);
        disconnect(this, &CSpectrumTitleBar::signalSWModeChanged, m_pSpectrum, &SpectrumWidget::slotOnModeChanged);
        if (m_pBands) {
            disconnect(m_pSpectrum, &SpectrumWidget::signalWheelEvent, m_pBands, &CBandsWidget::onWheelEvent);
            disconnect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, m_pBands,
                       &CBandsWidget::slotFqDxChangedCAT);
        }
    }
    m_pSpectrum = qobject_cast<SpectrumWidget *>(pSpectrum);
    m_pOwner = m_pSpectrum;
    if (!m_pSpectrum) {
        m_pStack->setCurrentIndex(0);
        return;
    }
    connect(m_pSpectrum, &SpectrumWidget::signalCATSetDtrState, this, &CSpectrumTitleBar::slotTXSetDtrState);
    connect(this, &CSpectrumTitleBar::signalSWModeChanged, m_pSpectrum, &SpectrumWidget::slotOnModeChanged);
    if (m_pBands) {
        connect(m_pSpectrum, &SpectrumWidget::signalWheelEvent, m_pBands, &CBandsWidget::onWheelEvent);
        connect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, m_pBands, &CBandsWidget::slotFqDxChangedCAT);
    }
}

void CCatTitleBar::bindCatPanel()
{
    QWidget *pTop = topAncestor(this);
    auto *pBands = pTop ? pTop->findChild<CBandsWidget *>(QStringLiteral("Bands_") + m_stCatName) : nullptr;
    if (m_pBands) {
        disconnect(m_pBands, nullptr, this, nullptr);
        disconnect(m_pBands, &CBandsWidget::signalCatBarFqChanged, CManagerSlotSignal::instance(),
                   &CManagerSlotSignal::slotSSCatBarFqChanged);
    }
    m_pBands = pBands;
    setCatPanel(pBands);
    if (!pBands)
        return;
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    connect(pBands, &CBandsWidget::signalCatBarFqChanged, pHub, &CManagerSlotSignal::slotSSCatBarFqChanged);
    connect(this, &CSpectrumTitleBar::signalCatSubModeChanged, pHub, &CManagerSlotSignal::slotSSCatSubModeChanged,
            Qt::UniqueConnection);
    connect(pBands, &CBandsWidget::signalCatBarFqChanged, this, &CSpectrumTitleBar::slotCatBarFqChanged);
    connect(pBands, &CBandsWidget::signalCatBarbandChanged, this, &CCatTitleBar::slotCatBarBandChanged);
    connect(pBands, &CBandsWidget::signalCatBarClose, this, &CSpectrumTitleBar::slotCatBarClosed);
    if (m_pSpectrum)
        connect(m_pSpectrum, &SpectrumWidget::signalDxClusterDataSW, pBands, &CBandsWidget::slotFqDxChangedCAT,
                Qt::UniqueConnection);
}

void CCatTitleBar::setSaveSettingsOnDestroy(bool bSave)
{
    m_bSaveSettings = bSave;
    CSpectrumTitleBar::setSaveSettingsOnDestroy(bSave);
}

void CCatTitleBar::restoreBarSettings(QSettings *pSettings)
{
    m_iStage = pSettings->value(QStringLiteral("Stage"), 0).toInt();
    setBaseColor(pSettings->value(QStringLiteral("titleColor"), QString()).toString());
    const QString stName = pSettings->value(QStringLiteral("dllCatName"), QString()).toString();
    if (!stName.isEmpty())
        setCatName(stName);
}

void CCatTitleBar::saveBarSettings()
{
    if (Settings::isSavingDisabled())
        return;
    Settings settings;
    if (!m_stSettingsGroup.isEmpty())
        settings.beginGroup(m_stSettingsGroup);
    settings.setValue(QStringLiteral("dllCatName"), m_stCatName);
    settings.setValue(QStringLiteral("Stage"), m_iStage);
    settings.setValue(QStringLiteral("titleColor"), m_stBaseColor);
}

void CCatTitleBar::setCatName(const QString &stName)
{
    if (stName == m_stCatName)
        return;
    if (CMainServices *pServices = CMainServices::instance(); pServices && !m_pSpectrum)
        pServices->renameCatTitleBar(m_stCatName, stName);
    m_stCatName = stName;
    if (auto *pDock = qobject_cast<QDockWidget *>(parentWidget())) {
        pDock->setWindowTitle(stName);
        if (!m_pSpectrum)
            pDock->setObjectName(stName);
    }
    slotWindowTitle(stName);
}

void CCatTitleBar::bindSpectrum(CCatTitleBar *pBar, SpectrumWidget *pSpectrum)
{
    unbindSpectrum(pSpectrum);
    if (pBar && pSpectrum)
        s_mapSpectra[pBar].append(pSpectrum);
}

void CCatTitleBar::unbindSpectrum(SpectrumWidget *pSpectrum)
{
    if (!pSpectrum)
        return;
    for (auto it = s_mapSpectra.begin(); it != s_mapSpectra.end();) {
        it->removeAll(pSpectrum);
        it = it->isEmpty() ? s_mapSpectra.erase(it) : std::next(it);
    }
}

QList<SpectrumWidget *> CCatTitleBar::spectraOf(const CCatTitleBar *pBar)
{
    return s_mapSpectra.value(pBar);
}

void CCatTitleBar::slotSelectBaseColor(bool) {}

void CCatTitleBar::slotCatError(int ErrCode)
{
    for (const SCatStateRow &row : kCatStates) {
        if (row.iCode != ErrCode)
            continue;
        m_lblState.setPixmap(statePixmap(row.iPixmap));
        if (m_pLblStateText)
            m_pLblStateText->setText(tr(row.pszText));
        return;
    }
}

void CCatTitleBar::slotVFOchanged(int idx)
{
    if (m_pSpectrum)
        m_pSpectrum->setCurVfo(idx + 1);
    emit signalSetVfoIndex(this, idx + 1);
    if (m_pBands)
        m_pBands->setCurrentVfo(idx + 1);
}

void CCatTitleBar::slotBindCatChanged(QObject *, QString) {}

void CCatTitleBar::slotCatBarBandChanged(QObject *, double) {}

void CCatTitleBar::slotZeroBeat(bool bOn)
{
    if (m_pSpectrum)
        m_pSpectrum->setZeroBeat(bOn);
}

void CCatTitleBar::slotSpectrunSettings(bool)
{
    if (m_pSpectrum)
        m_pSpectrum->selectSoundDevice();
}

bool CCatTitleBar::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    return CSpectrumTitleBar::eventFilter(pWatched, pEvent);
}

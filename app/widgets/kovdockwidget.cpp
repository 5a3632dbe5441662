/*
 * Ties a dock to its vertical title bar and keeps its docking permission in the settings. The
 * title bar's button arrives at slotAllowDocking, which flips the allowed areas, changes the
 * button's face and writes the result under the object name; event reads that entry back when the
 * dock is shown floating. The allowed areas themselves hold the permission, so no separate flag
 * has to be kept in step. Badge text and colour are stored here and passed on while the badge is
 * on.
 */
#include "app/widgets/kovdockwidget.h"

#include "app/widgets/kovdocktitlewidget.h"
#include "app/widgets/labelid.h"
#include "config/settings.h"

#include <QCloseEvent>
#include <QLayout>
#include <QLoggingCategory>

namespace {
const char kDockStateGroup[] = "Dock_State";
const char kDockStyle[] = "QDockWidget { background-color: gray; border-style: outset; border-width: 2px; } ";
} // namespace

CKovDockWidget::CKovDockWidget(bool bClosable, QWidget *parent) : QDockWidget(parent)
{
    if (layout())
        layout()->setContentsMargins(0, 0, 0, 0);
    m_pTitleWidget = new CKovDockTitleWidget(bClosable, this);
    // The flag is added to the existing features, so those QDockWidget set by default stay on.
    setFeatures(features() | QDockWidget::DockWidgetVerticalTitleBar);
    setTitleBarWidget(m_pTitleWidget);

    connect(m_pTitleWidget, &CKovDockTitleWidget::allowDocking, this, &CKovDockWidget::slotAllowDocking);
    connect(this, &QDockWidget::windowTitleChanged, m_pTitleWidget, &CKovDockTitleWidget::slotWindowTitleChanged);
    connect(this, &QDockWidget::allowedAreasChanged, this, &CKovDockWidget::slotAllowedAreasChanged);
    connect(this, &QDockWidget::dockLocationChanged, this, &CKovDockWidget::slotDockLocationChanged);
    connect(this, &QDockWidget::featuresChanged, this, &CKovDockWidget::slotFeaturesChanged);
    connect(this, &QDockWidget::visibilityChanged, this, &CKovDockWidget::slotVisibilityChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CKovDockWidget::slotTopLevelChanged);

    // The flag and the badge's visibility start out matching; setCustomTitleBar changes both
    // together.
    m_bShowID = false;
    m_pTitleWidget->labelID()->hide();
    setStyleSheet(QString::fromLatin1(kDockStyle));
}

CKovDockWidget::~CKovDockWidget()
{
    qInfo().noquote() << "CKovDockWidget::~CKovDockWidget():" << objectName();
}

void CKovDockWidget::setCustomTitleBar(bool bShow)
{
    m_bShowID = bShow;
    CLabelID *pBadge = m_pTitleWidget->labelID();
    if (!bShow) {
        pBadge->hide();
        return;
    }
    pBadge->show();
    pBadge->setFontSize(QStringLiteral("14"));
    pBadge->setBorderStyle(QStringLiteral("solid"));
}

void CKovDockWidget::setTitleColor(const QString &stColor)
{
    m_stTitleColor = stColor;
    // With the badge off, the colour is only stored.
    if (m_bShowID)
        m_pTitleWidget->labelID()->setTextAndColor(m_stTitleColor, m_stTitleText);
}

void CKovDockWidget::setTitleText(const QString &stText)
{
    m_stTitleText = stText;
    // Passing the stored colour back in sends the new text to the badge by the same path, which is
    // why the text must be stored first.
    setTitleColor(m_stTitleColor);
}

void CKovDockWidget::slotTopLevelChanged()
{
    m_pTitleWidget->setFloatingStyle(isFloating());
    if (isFloating())
        setFocus();
}

void CKovDockWidget::slotAllowedAreasChanged() {}

void CKovDockWidget::slotDockLocationChanged() {}

void CKovDockWidget::slotFeaturesChanged() {}

void CKovDockWidget::slotVisibilityChanged() {}

void CKovDockWidget::slotAllowDocking()
{
    m_pTitleWidget->setFloatingStyle(isFloating());
    // Only "no area at all" counts as forbidden. A dock limited to the left side counts as
    // allowed: one press gives it no area, a second gives it all four.
    if (allowedAreas() == Qt::NoDockWidgetArea) {
        setAllowedAreas(Qt::AllDockWidgetAreas);
        m_pTitleWidget->showDockingAllowed(true);
    } else {
        // A docked dock stays where it is; it only cannot dock again once floated.
        setAllowedAreas(Qt::NoDockWidgetArea);
        m_pTitleWidget->showDockingAllowed(false);
    }
    // A dock without a name has no key to remember its state under.
    if (objectName().isEmpty())
        return;
    Settings settings;
    settings.beginGroup(QString::fromLatin1(kDockStateGroup));
    // Written after the switch, so it records the new state: going from all areas to none stores
    // true.
    settings.setValue(objectName(), allowedAreas() == Qt::NoDockWidgetArea);
    settings.endGroup();
}

bool CKovDockWidget::event(QEvent *pEvent)
{
    // A dock shown in its docked place keeps its allowed areas; the entry is read for a floating
    // one.
    if (pEvent->type() == QEvent::Show && isFloating()) {
        bool bHeldFloating = true;
        if (!objectName().isEmpty()) {
            Settings settings;
            settings.beginGroup(QString::fromLatin1(kDockStateGroup));
            bHeldFloating = settings.value(objectName(), true).toBool();
            settings.endGroup();
        }
        // A stored false changes nothing here: the areas stay as they were.
        if (bHeldFloating) {
            setAllowedAreas(Qt::NoDockWidgetArea);
            m_pTitleWidget->showDockingAllowed(false);
        }
    }
    return QDockWidget::event(pEvent);
}

void CKovDockWidget::closeEvent(QCloseEvent *pEvent)
{
    // The dock hides; it is deleted only when its creator asked for that.
    QDockWidget::closeEvent(pEvent);
}

/*
 * Builds the narrow upright title bar of a dock widget: the title, the dock, hide and optional
 * close buttons, and an ID label, stacked from top to bottom. Hide and close act on the parent
 * widget, which is looked up and cast at each call, while the dock button only emits a signal. The
 * remaining methods restyle the bar for a floating dock, swap the dock button's look and replace
 * the title text. Mouse and hover events are marked as ignored so that the dock can act on them.
 */
#include "app/widgets/kovdocktitlewidget.h"

#include "app/widgets/kovdockwidget.h"
#include "app/widgets/labelid.h"
#include "app/widgets/titledocbar.h"
#include "app/widgets/widgetresources.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Alpha 0 lets the bar's colour show through until the mouse is over the button; then close turns
// reddish and the others lighter.
const char kCloseStyle[] = "*{background-color: rgba(255, 255, 255, 0); border: 0px;}"
                           ":hover{background-color: rgba(255, 0, 0, 100);}";
const char kButtonStyle[] = "*{background-color: rgba(255, 255, 255, 0); border: 0px;}"
                            ":hover{background-color: rgba(255, 255, 255, 50);}";

// Reads the picture immediately; a path that names none yields an empty icon, not an error.
QIcon loadIcon(const char *pszPath)
{
    // Each icon at 16 x 16 pixels.
    return QIcon(QPixmap(QString::fromLatin1(pszPath)).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QPushButton *flatButton(QWidget *parent, const char *pszName, const QIcon &icon, const char *pszStyle)
{
    auto *pButton = new QPushButton(parent);
    pButton->setObjectName(QString::fromLatin1(pszName));
    pButton->setIcon(icon);
    pButton->setIconSize(QSize(16, 16));
    pButton->setFlat(true);
    pButton->setStyleSheet(QString::fromLatin1(pszStyle));
    return pButton;
}

// The events the bar leaves to the dock (dragging, floating, hover).
bool passesToDock(QEvent::Type type)
{
    // A press that a button accepts never reaches the bar, so this concerns events on the bar
    // itself and those its children ignore.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}
} // namespace

CKovDockTitleWidget::CKovDockTitleWidget(bool bClosable, QWidget *parent) : QWidget(parent)
{
    // Called ahead of loadIcon(), which needs the ":/res" pictures at that moment.
    initWidgetResources();
    setObjectName(QStringLiteral("KovDockTitleWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_iconHide = loadIcon(":/res/widget_hide.png");
    m_iconClose = loadIcon(":/res/widget_close.png");
    m_iconDock = loadIcon(":/res/widget_dock.png");
    m_iconFloat = loadIcon(":/res/widget_float.png");

    m_pTitle = new CTitleDocBar(QStringLiteral("Title"), this);
    m_pTitle->setObjectName(QStringLiteral("titleLabel"));
    m_pLabelID = new CLabelID(this);
    m_pLabelID->setObjectName(QStringLiteral("labelID"));

    // A bar that is not closable has no close button at all, hence the test of the pointer when
    // the layout is filled.
    if (bClosable) {
        m_pCloseButton = flatButton(this, "closeButton", m_iconClose, kCloseStyle);
        m_pCloseButton->setToolTip(tr("Close"));
        connect(m_pCloseButton, &QPushButton::clicked, this, &CKovDockTitleWidget::closeDocWidget);
    }
    m_pHideButton = flatButton(this, "hideButton", m_iconHide, kButtonStyle);
    m_pHideButton->setToolTip(tr("Hide"));
    connect(m_pHideButton, &QPushButton::clicked, this, &CKovDockTitleWidget::hideParent);
    // The button has no tooltip until showDockingAllowed() sets one together with the icon.
    m_pDockButton = flatButton(this, "dockButton", m_iconDock, kButtonStyle);
    connect(m_pDockButton, &QPushButton::clicked, this, &CKovDockTitleWidget::setDockable);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle, 0, Qt::AlignLeft);
    pLayout->addWidget(m_pDockButton, 0, Qt::AlignLeft);
    pLayout->addWidget(m_pHideButton, 0, Qt::AlignLeft);
    if (m_pCloseButton)
        pLayout->addWidget(m_pCloseButton, 0, Qt::AlignLeft);
    // Two pixels less than the width given by sizeHint().
    m_pLabelID->setFixedSize(24, 24);
    m_pLabelID->setTextAndColor(QString(), QStringLiteral("#"));
    pLayout->addWidget(m_pLabelID, 0, Qt::AlignLeft);
}

// Replaces the size QWidget would take from the layout, so that the children's sizes do not widen
// the bar.
QSize CKovDockTitleWidget::sizeHint() const
{
    return QSize(26, 12);
}

// Equal to the preferred size, so the bar asks for no more than 12 pixels of height even though
// its stacked children need more.
QSize CKovDockTitleWidget::minimumSizeHint() const
{
    return QSize(26, 12);
}

void CKovDockTitleWidget::setFloatingStyle(bool bFloating)
{
    // An empty style sheet removes the floating look again. The dock is then handed its present
    // title colour once more, after the sheet has been replaced.
    m_pTitle->setStyleSheet(bFloating ? QStringLiteral("background-color: gray; color: black; ") : QString());
    if (auto *pDock = qobject_cast<CKovDockWidget *>(parentWidget()))
        pDock->setTitleColor(pDock->titleColor());
}

void CKovDockTitleWidget::showDockingAllowed(bool bAllowed)
{
    // The icon shows the present state and the tooltip what a click is for: with docking allowed,
    // the dock icon and "Disable dock".
    m_pDockButton->setIcon(bAllowed ? m_iconDock : m_iconFloat);
    m_pDockButton->setToolTip(bAllowed ? tr("Disable dock") : tr("Allow dock"));
}

void CKovDockTitleWidget::setDockable()
{
    // Changes nothing in the bar itself; icon and tooltip follow only when showDockingAllowed() is
    // called.
    emit allowDocking();
}

void CKovDockTitleWidget::hideParent()
{
    QWidget *pParent = parentWidget();
    // Emitted before hiding, so directly connected slots still find the dock as it was. A parent
    // of another type is hidden without a signal.
    if (auto *pDock = qobject_cast<CKovDockWidget *>(pParent))
        emit pDock->signalHideKovDockWidget();
    if (pParent)
        pParent->hide();
}

void CKovDockTitleWidget::closeDocWidget()
{
    if (auto *pDock = qobject_cast<CKovDockWidget *>(parentWidget()))
        pDock->close();
}

void CKovDockTitleWidget::slotWindowTitleChanged(const QString &title)
{
    m_pTitle->setText(title);
}

bool CKovDockTitleWidget::event(QEvent *pEvent)
{
    // Qt offers an ignored mouse event to the parent widget next, which lets the dock be dragged
    // by its bar. The base class still gets the event, so its normal handling goes on.
    if (passesToDock(pEvent->type()))
        pEvent->ignore();
    return QWidget::event(pEvent);
}

#include "app/statusbar/statuspanetime.h"

#include "config/settings.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>

namespace {
const char *const kLocalTimeKey = "LocalTime";
} // namespace

StatusPaneTime::StatusPaneTime(QWidget *parent) : QLabel(parent)
{
    m_bLocalTime = Settings().value(QLatin1String(kLocalTimeKey), false).toBool();

    m_pLocal = new QAction(tr("Local"), this);
    m_pLocal->setCheckable(true);
    m_pUtc = new QAction(tr("UTC"), this);
    m_pUtc->setCheckable(true);
    m_pMenu = new QMenu(this);
    m_pMenu->addAction(m_pLocal);
    m_pMenu->addAction(m_pUtc);
    connect(m_pMenu, &QMenu::aboutToShow, this, &StatusPaneTime::slotUpdateViewMenu);
    connect(m_pLocal, &QAction::triggered, this, &StatusPaneTime::slotLocal);
    connect(m_pUtc, &QAction::triggered, this, &StatusPaneTime::slotUTC);

    // Set once: the tooltip names the time base the pane started with.
    setToolTip(m_bLocalTime ? tr("Local time") : tr("UTC time"));
    installEventFilter(this);
}

StatusPaneTime::~StatusPaneTime()
{
    Settings s;
    s.setValue(QLatin1String(kLocalTimeKey), m_bLocalTime);
    s.sync();
}

void StatusPaneTime::showTime(const QDateTime &now)
{
    const QDateTime shown = m_bLocalTime ? now.toLocalTime() : now.toUTC();
    setText(QLocale::system().toString(shown, QLocale::ShortFormat));
    // The pane is held at the size of its text: a new text of the same size
    // (the next second, as a rule) then leaves the window's layout alone,
    // which a label of a free size has redone at every text. Only a text of
    // another size sizes the pane anew.
    const QSize hint = sizeHint();
    if (minimumSize() != hint || maximumSize() != hint)
        setFixedSize(hint);
}

void StatusPaneTime::slotUpdateViewMenu()
{
    m_pLocal->setChecked(m_bLocalTime);
    m_pUtc->setChecked(!m_bLocalTime);
}

void StatusPaneTime::slotLocal(bool checked)
{
    m_bLocalTime = checked;
}

void StatusPaneTime::slotUTC(bool checked)
{
    // The two entries form no exclusive group: choosing the checked one
    // unchecks it and so switches to the other time base.
    m_bLocalTime = !checked;
}

bool StatusPaneTime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        auto *pMouse = static_cast<QMouseEvent *>(event);
        if (pMouse->button() == Qt::LeftButton || pMouse->button() == Qt::RightButton) {
            m_pMenu->exec(pMouse->globalPos());
            return true;
        }
    }
    return QLabel::eventFilter(watched, event);
}

/*
 * Draws the receive text with its overlays and holds the pause state. Pointer movement, entry and
 * the wheel start a pause; leaving the view, or enough idle timer ticks, ends it, and painting
 * only reads the flag. Hellschreiber values take another path: they fill a column, the full column
 * forces a repaint, and the paint moves it into the raster and draws that. Several handlers ask
 * the parent receive window for the mode or pass events on to it, so the view expects to be its
 * direct child.
 */
#include "textviews/rxviewtextedit.h"

#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int kTickMs = 100;
// 1000 / 100 gives 10 ticks, so 5 freeze seconds are 50 ticks.
constexpr int kTicksPerSecond = 1000 / kTickMs;
constexpr int kPauseIconSize = 64;

} // namespace

CRxViewTextEdit::CRxViewTextEdit(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(true);
    setUndoRedoEnabled(false);
    // Without tracking, move events come only while a button is held, and pointing alone would not
    // keep the pause alive.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Until the styles set the general limit.
    document()->setMaximumBlockCount(10);
    m_iTimer = startTimer(kTickMs);
    m_pauseIcon = QPixmap(QStringLiteral(":/pause64.png"));
}

CRxViewTextEdit::~CRxViewTextEdit() = default;

bool CRxViewTextEdit::isHell() const
{
    const auto *pView = qobject_cast<const CRxView *>(parentWidget());
    return pView && pView->isHell();
}

// Each call restarts the idle count, so the pause runs from the last movement, not the first.
void CRxViewTextEdit::pause()
{
    m_iIdleTicks = 0;
    m_bPaused = true;
    viewport()->setCursor(Qt::PointingHandCursor);
}

void CRxViewTextEdit::timerEvent(QTimerEvent *e)
{
    // Other timers (QTextEdit's own included) are not passed on.
    if (e->timerId() != m_iTimer)
        return;
    ++m_iIdleTicks;
    // The count is not reset here, so every later tick ends the pause again. One held by an open
    // menu therefore ends at the first tick after the menu closes.
    if (m_iIdleTicks >= m_iFreezeSeconds * kTicksPerSecond)
        leaveEvent(nullptr);
}

void CRxViewTextEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (auto *pView = qobject_cast<CRxView *>(parentWidget()))
        pView->slotMouseDoubleClick(e);
    QTextEdit::mouseDoubleClickEvent(e);
}

void CRxViewTextEdit::mouseMoveEvent(QMouseEvent *e)
{
    pause();
    // In Hellschreiber modes the text handling is skipped; arriving columns repaint the view.
    if (!isHell()) {
        QTextEdit::mouseMoveEvent(e);
        viewport()->update();
    }
}

void CRxViewTextEdit::wheelEvent(QWheelEvent *e)
{
    pause();
    viewport()->update();
    QTextEdit::wheelEvent(e);
}

void CRxViewTextEdit::focusInEvent(QFocusEvent *e)
{
    QTextEdit::focusInEvent(e);
    if (!e->gotFocus())
        return;
    // After the event, as the dock's own focus handling: the activation
    // moves widgets between status bars.
    QPointer<CRxViewTextEdit> pThis(this);
    // The view is the call's context, so Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [pThis] {
            if (!pThis)
                return;
            if (CRxViewDock *pDock = CRxView::findDock(qobject_cast<CRxView *>(pThis->parentWidget())))
                pDock->onVisibilityChanged(true, false);
        },
        Qt::QueuedConnection);
}

void CRxViewTextEdit::enterEvent(QEvent *e)
{
    pause();
    if (!isHell()) {
        QTextEdit::enterEvent(e);
        viewport()->update();
    }
}

void CRxViewTextEdit::leaveEvent(QEvent *e)
{
    // Opening a menu takes the pointer off the text, which must not end the pause.
    if (!m_bMenuOpen) {
        m_bPaused = false;
        viewport()->setCursor(Qt::ArrowCursor);
    }
    if (!isHell()) {
        // The idle timer calls this with null, which the base class must not get.
        if (e)
            QTextEdit::leaveEvent(e);
        viewport()->update();
    }
}

void CRxViewTextEdit::contextMenuEvent(QContextMenuEvent *e)
{
    auto *pView = qobject_cast<CRxView *>(parentWidget());
    if (!pView)
        return;
    m_bMenuOpen = true;
    QPointer<CRxViewTextEdit> pThis(this);
    pView->contextMenuEvent(e);
    // The view may be gone after the parent's handler, so the member is written only if it still
    // exists.
    if (pThis)
        m_bMenuOpen = false;
}

void CRxViewTextEdit::addColumnValue(quint32 uValue)
{
    m_aColumn[std::size_t(m_iColumnFill)] = uValue;
    if (++m_iColumnFill >= HellRaster::kColumnValues) {
        m_iColumnFill = 0;
        m_bColumnReady = true;
        // Painted at once, not with update(): the next value overwrites the column from index 0.
        viewport()->repaint();
    }
}

void CRxViewTextEdit::clear()
{
    // A half-received column is dropped, so the next value starts a new one.
    m_iColumnFill = 0;
    m_bColumnReady = false;
    m_aColumn.fill(0);
    m_raster.clear();
    QTextEdit::clear();
}

void CRxViewTextEdit::drawRaster(QPainter &painter)
{
    const QRect r = viewport()->rect();
    if (m_bColumnReady) {
        // Lowered first, so that further repaints do not add the same column again.
        m_bColumnReady = false;
        m_raster.addColumn(m_aColumn, r.width(), r.height());
    }
    const int iHeight = std::min(r.height(), HellRaster::kHeight);
    if (iHeight <= 0)
        return;
    // The image uses the raster's memory without copying it, so the raster must not change until
    // it is drawn.
    const QImage image(reinterpret_cast<const uchar *>(m_raster.data()), HellRaster::kWidth, iHeight,
                       HellRaster::kWidth * int(sizeof(quint32)), QImage::Format_RGB32);
    painter.save();
    painter.setClipRect(r);
    painter.drawImage(r, image, QRect(0, 0, std::min(r.width(), HellRaster::kWidth), iHeight));
    painter.restore();
}

QString CRxViewTextEdit::overlayText() const
{
    const auto *pView = qobject_cast<const CRxView *>(parentWidget());
    if (!pView)
        return QString();
    QString stText = pView->modeName() + QStringLiteral("<%1>").arg(pView->spectrumNumber());
    if (CKovMode *pMode = pView->mode())
        stText += QStringLiteral("\r\n") + pMode->description();
    return stText;
}

void CRxViewTextEdit::paintEvent(QPaintEvent *e)
{
    QTextEdit::paintEvent(e);
    auto *pView = qobject_cast<CRxView *>(parentWidget());
    if (!pView)
        return;
    const QString stText = overlayText();

    QPainter painter(viewport());
    QRect r = viewport()->rect();
    const QRect frame(r.left(), r.top(), r.width() - 1, r.height() - 1);
    // At fill 0 the column buffer holds no part of a newer column.
    if (pView->isHell() && m_iColumnFill == 0)
        drawRaster(painter);
    if (m_bPaused && verticalScrollBar()->isVisible()) {
        painter.setOpacity(0.5);
        painter.drawPixmap(width() / 2 - kPauseIconSize / 2, height() / 2 - kPauseIconSize / 2, m_pauseIcon);
        painter.setOpacity(1.0);
        painter.setPen(Qt::red);
        painter.drawRect(frame);
    }
    painter.setPen(QPen(QColor(0, 108, 0, 128), 4, Qt::SolidLine));
    r.setRight(r.right() - 5);
    painter.drawText(r, Qt::AlignRight | Qt::AlignTop, stText);
}

/*
 * Sits between Qt and a transmit window's editor: key and menu events are passed to the owning
 * CTxView, and gaining focus notifies the receive window's dock. The link to the window is taken
 * once from the constructor's parent and stays null for a parent of another type, so handlers test
 * it before use. The label has no change signal to follow here; its state is worked out afresh at
 * each paint and resize.
 */
#include "textviews/txviewtextedit.h"

#include "app/widgets/hitarealabel.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include <QKeyEvent>
#include <QMimeData>

CTxViewTextEdit::CTxViewTextEdit(QWidget *parent) : QTextEdit(parent), m_pTxView(qobject_cast<CTxView *>(parent))
{
    setReadOnly(false);
    setMouseTracking(true);
    document()->setDefaultStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    m_pNoSoundLabel = new CHitAreaLabel(this);
    m_pNoSoundLabel->setObjectName(QStringLiteral("NoSoundLabel"));
    m_pNoSoundLabel->setText(QStringLiteral("<p align=\"center\"><img src=\":/res/32x32/led_red.png\"/><br/>No sound "
                                            "card selected!<br/>Press to select.</p>"));
    m_pNoSoundLabel->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(200, 0, 0); background-color: rgb(240, 240, 240);"
                       " border: 2px outset rgb(160, 160, 160); border-radius: 4px; padding: 6px; }"));
    m_pNoSoundLabel->setCursor(Qt::PointingHandCursor);
    m_pNoSoundLabel->hide();
    if (m_pTxView)
        connect(m_pNoSoundLabel, &CHitAreaLabel::clicked, m_pTxView, &CTxView::slotSetSoundDevice);
}

void CTxViewTextEdit::updateNoSoundLabel()
{
    const bool bShow = m_pTxView && m_pTxView->m_pRxView && !m_pTxView->m_pRxView->hasTxSoundDevice();
    if (bShow) {
        m_pNoSoundLabel->adjustSize();
        const QSize size = m_pNoSoundLabel->sizeHint();
        // Centred across, a quarter of the way down: in a 400 x 200 editor a label 180 wide goes
        // to (110, 50).
        m_pNoSoundLabel->move((width() - size.width()) / 2, height() / 4);
    }
    // isVisibleTo ignores whether the editor itself is on screen. Acting only on a change matters
    // because this runs inside paintEvent, where needless show or hide calls would cause further
    // repaints.
    if (m_pNoSoundLabel->isVisibleTo(this) != bShow)
        m_pNoSoundLabel->setVisible(bShow);
}

void CTxViewTextEdit::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_Tab) {
        // An ignored key propagates to the parent widget; returning here keeps a tab character out
        // of the text.
        pEvent->ignore();
        return;
    }
    if (m_pTxView)
        m_pTxView->keyPressEvent(pEvent);
    // Reached whether or not the window accepted the key.
    QTextEdit::keyPressEvent(pEvent);
}

void CTxViewTextEdit::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_pTxView)
        m_pTxView->contextMenuEvent(pEvent);
    else
        QTextEdit::contextMenuEvent(pEvent);
}

void CTxViewTextEdit::focusInEvent(QFocusEvent *pEvent)
{
    // The receive window this editor sends for becomes the active one.
    if (m_pTxView && m_pTxView->m_pRxView) {
        if (auto *pDock = qobject_cast<CRxViewDock *>(m_pTxView->m_pRxView->parentWidget()))
            pDock->onVisibilityChanged(true, false);
    }
    QTextEdit::focusInEvent(pEvent);
}

void CTxViewTextEdit::insertFromMimeData(const QMimeData *pSource)
{
    // Drops come through here too; data without text inserts nothing.
    if (pSource && pSource->hasText())
        insertPlainText(pSource->text());
}

void CTxViewTextEdit::mouseMoveEvent(QMouseEvent *pEvent)
{
    QTextEdit::mouseMoveEvent(pEvent);
}

void CTxViewTextEdit::paintEvent(QPaintEvent *pEvent)
{
    updateNoSoundLabel();
    QTextEdit::paintEvent(pEvent);
}

void CTxViewTextEdit::resizeEvent(QResizeEvent *pEvent)
{
    QTextEdit::resizeEvent(pEvent);
    updateNoSoundLabel();
}

#pragma once

#include <QTextEdit>

class CHitAreaLabel;
class CTxView;

// The editor of a transmit window. Keys go to the window first (Tab is
// ignored), pastes arrive as plain text, and a label "No sound card
// selected!" covers it while the receive window has no output device; a
// press on the label opens the sound-device choice. GUI thread only.
class CTxViewTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CTxViewTextEdit(QWidget *parent);

    CTxView *m_pTxView = nullptr; // the parent window
    CHitAreaLabel *m_pNoSoundLabel = nullptr;

    // Shows the label exactly while the receive window has no output device.
    void updateNoSoundLabel();

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void focusInEvent(QFocusEvent *pEvent) override;
    void insertFromMimeData(const QMimeData *pSource) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
};

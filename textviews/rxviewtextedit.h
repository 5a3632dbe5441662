#pragma once

#include "textviews/hellraster.h"

#include <QPixmap>
#include <QTextEdit>

// The receive text of a receive window: read-only rich text that holds
// still while the operator points at it (the pause ends when the pointer
// leaves or after m_iFreezeSeconds idle seconds; a pause icon and a red
// frame show it while there is a vertical scroll bar), with the mode, the
// window's number and the mode's status in the top right corner, and for
// Hellschreiber modes the raster of received columns instead of text.
// GUI thread only.
class CRxViewTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CRxViewTextEdit(QWidget *parent = nullptr);
    ~CRxViewTextEdit() override;

    // One grey value of the Hellschreiber column being received; the 28th
    // completes the column and repaints the view.
    void addColumnValue(quint32 uValue);
    const HellRaster &raster() const { return m_raster; }
    int columnFill() const { return m_iColumnFill; }
    bool columnReady() const { return m_bColumnReady; }
    int idleTicks() const { return m_iIdleTicks; }
    // The corner text: mode name, "<number>" and the mode's status line.
    QString overlayText() const;

    bool m_bMenuOpen = false; // a context menu of the view is open
    bool m_bPaused = false; // the operator holds the text still
    int m_iFreezeSeconds = 5; // idle seconds that end a pause

public slots:
    // Empties the text and the Hellschreiber raster.
    void clear();

protected:
    void timerEvent(QTimerEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    bool isHell() const;
    void pause();
    void drawRaster(class QPainter &painter);

    int m_iIdleTicks = 0;
    int m_iTimer = 0;
    HellRaster::Column m_aColumn {};
    int m_iColumnFill = 0;
    bool m_bColumnReady = false;
    HellRaster m_raster;
    QPixmap m_pauseIcon;
};

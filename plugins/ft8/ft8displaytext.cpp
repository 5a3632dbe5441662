/*
 * Shows coloured lines in a read-only text view where each line is one text block with its own
 * formats. AddLine and AddColoredLine both append through startLine and then let scrollRule place
 * the view. With SlotAtTop set, StartSlotAtTop stretches the scroll range so that new lines begin
 * at the top edge, and added lines do not move the cursor while the mouse is inside. Clicks are
 * turned into signals that carry the text of the line.
 */
#include "plugins/ft8/ft8displaytext.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

FT8V2_DisplayText::FT8V2_DisplayText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    viewport()->setCursor(Qt::ArrowCursor);
    setLineWrapMode(QTextEdit::NoWrap);
    QFont f = font();
    // Heap text: Qt's font cache may outlive the plug-in library.
    f.setFamily(QString::fromLatin1("Courier New"));
    f.setPixelSize(14);
    SetTextFont(f);
}

QTextCursor FT8V2_DisplayText::startLine(const QTextBlockFormat &block, const QTextCharFormat &chars)
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    // An empty document already holds one block, so the first line takes that over instead of
    // leaving a blank line above it.
    if (c.position() != 0) {
        c.insertBlock(block, chars);
    } else {
        c.setBlockFormat(block);
        c.setBlockCharFormat(chars);
    }
    return c;
}

void FT8V2_DisplayText::scrollRule()
{
    if (MouseInside && SlotAtTop)
        return;
    // Lines are read from their start: the cursor waits at the start of the
    // last line, so neither this nor the first show pulls the view sideways
    // to the end of a long line.
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(c);
    ensureCursorVisible();
    horizontalScrollBar()->setValue(0);
}

void FT8V2_DisplayText::AddLine(const QString &text, const QColor &foreground, const QColor &background)
{
    // Fresh formats: a colour left out is the default, not the last line's.
    QTextBlockFormat block;
    QTextCharFormat chars;
    chars.setFont(TextFont);
    if (background.isValid())
        block.setBackground(background);
    if (foreground.isValid())
        chars.setForeground(foreground);
    QTextCursor c = startLine(block, chars);
    c.insertText(text, chars);
    scrollRule();
}

void FT8V2_DisplayText::AddColoredLine(const QList<FT8V2_TextSegment> &segments, const QColor &lineBackground)
{
    QTextBlockFormat block;
    QTextCharFormat chars;
    chars.setFont(TextFont);
    block.setBackground(lineBackground);
    QTextCursor c = startLine(block, chars);
    LastColoredLine.clear();
    for (const FT8V2_TextSegment &s : segments) {
        // Each segment starts from the plain format, so colours do not carry over to the next; the
        // joined text stays in LastColoredLine.
        QTextCharFormat run = chars;
        run.setBackground(s.background);
        run.setForeground(s.foreground);
        c.insertText(s.text, run);
        LastColoredLine += s.text;
    }
    scrollRule();
}

void FT8V2_DisplayText::SetTextFont(const QFont &font)
{
    if (font == TextFont)
        return;
    TextFont = font;
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    QTextCharFormat f;
    f.setFont(font);
    // Merging replaces the font alone and keeps the colours of the lines already shown.
    c.mergeCharFormat(f);
    c.clearSelection();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::Up);
    c.movePosition(QTextCursor::StartOfLine);
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

void FT8V2_DisplayText::AdjustScrollRange(int minimum, int maximum)
{
    if (!SlotAtTop)
        return;
    // setRange emits rangeChanged, which can call this method again with the stretched value;
    // comparing with ExtendedMaximum keeps it from growing twice. A maximum of 300 in a view 200
    // high without margins becomes 500, and the call with 500 leaves it so. At 0 all lines fit and
    // nothing is added.
    if (maximum != 0 && maximum != ExtendedMaximum) {
        const QMargins m = viewportMargins();
        maximum += viewport()->height() - m.top() - m.bottom();
        ExtendedMaximum = maximum;
    }
    verticalScrollBar()->setRange(minimum, maximum);
}

void FT8V2_DisplayText::StartSlotAtTop()
{
    QScrollBar *bar = verticalScrollBar();
    AdjustScrollRange(bar->minimum(), bar->maximum());
    // Connected once; from then on the ranges that the layout sets as lines arrive are stretched
    // too.
    if (SlotAtTop && !m_RangeConnection)
        m_RangeConnection = connect(bar, &QScrollBar::rangeChanged, this, &FT8V2_DisplayText::AdjustScrollRange);
    bar->setValue(bar->maximum());
}

void FT8V2_DisplayText::SetMaxLines(int lines)
{
    // Qt takes a limit of 0 or less as no limit, hence at least 1.
    document()->setMaximumBlockCount(std::max(1, lines));
}

void FT8V2_DisplayText::mousePressEvent(QMouseEvent *event)
{
    QTextCursor c = cursorForPosition(event->pos());
    QString text, word;
    // Other buttons send the signal with both texts empty.
    if (event->button() == Qt::LeftButton) {
        QTextCursor w = c;
        w.select(QTextCursor::WordUnderCursor);
        word = w.selectedText();
        text = c.block().text();
    }
    emit signalLineClicked(text, word);
}

void FT8V2_DisplayText::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit signalLineDoubleClicked(cursorForPosition(event->pos()).block().text());
}

void FT8V2_DisplayText::enterEvent(QEvent *event)
{
    MouseInside = true;
    setCursor(Qt::PointingHandCursor);
    update();
    repaint();
    emit OnMouseEnter();
    QTextEdit::enterEvent(event);
}

void FT8V2_DisplayText::leaveEvent(QEvent *event)
{
    MouseInside = false;
    setCursor(Qt::ArrowCursor);
    update();
    repaint();
    emit OnMouseLeave();
    QTextEdit::leaveEvent(event);
    // With SlotAtTop the cursor stays where it was when the mouse leaves; otherwise it returns to
    // the end of the text.
    if (!SlotAtTop) {
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
    }
}

#pragma once

// The read-only view of decoded FT8 lines in the six-row QSO panel: lines
// appended in one colour pair or as coloured runs (a call sign on the
// background of its state), clicks reported with the line and the word.
// With the slot-at-top flag each new time slot starts at the top of the
// view (the scroll range is extended by a viewport of empty room) and
// appends do not scroll while the mouse rests over the view, so a line
// does not move away from under the operator's pointer. The view keeps the
// newest MaxLines lines.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextEdit>

struct FT8V2_TextSegment
{
    QString text;
    QColor foreground;
    QColor background;
};

class FT8V2_DisplayText : public QTextEdit
{
    Q_OBJECT

public:
    explicit FT8V2_DisplayText(QWidget *parent = nullptr);

    void AddLine(const QString &text, const QColor &foreground, const QColor &background);
    void AddColoredLine(const QList<FT8V2_TextSegment> &segments, const QColor &lineBackground);
    void SetTextFont(const QFont &font);
    // Scrolls so that what is appended next starts at the top.
    void StartSlotAtTop();
    void AdjustScrollRange(int minimum, int maximum);
    // The newest lines kept (at least 1).
    void SetMaxLines(int lines);

    bool SlotAtTop = true;
    bool MouseInside = false;
    // The text of the line AddColoredLine appended last.
    QString LastColoredLine;
    QFont TextFont;
    int ExtendedMaximum = -1;

signals:
    void signalLineClicked(QString Text, QString Word);
    void signalLineDoubleClicked(QString Text);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // A new line at the end with these formats (the first line goes into
    // the document's first block).
    QTextCursor startLine(const QTextBlockFormat &block, const QTextCharFormat &chars);
    void scrollRule();

    QMetaObject::Connection m_RangeConnection;
};

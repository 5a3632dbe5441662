#pragma once

#include <QTextEdit>

// The receive text of a receive window: read-only rich text. The two flags
// let the text pipeline hold back scrolling while the operator reads.
// GUI thread only.
class CRxViewTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CRxViewTextEdit(QWidget *parent = nullptr);

    bool m_bMenuOpen = false; // a context menu of the view is open
    bool m_bPaused = false; // the operator holds the text still
};

#pragma once

#include <QLineEdit>

class QTimer;

// A line edit that reports the end of an edit once: after a quiet delay
// following the last change, or at once when the edit is finished (Return,
// focus lost), which cancels the pending report. Filter lines use it so that
// a search runs when the operator stops typing, not at every keystroke.
// GUI thread only.
class CEditLineTimed : public QLineEdit
{
    Q_OBJECT
public:
    // Designer forms build it with the parent alone: the usual half second.
    explicit CEditLineTimed(QWidget *parent = nullptr, int iDelayMs = 500);
    ~CEditLineTimed() override;

    int delay() const;

signals:
    void signalEditFinished();

public slots:
    void slotDelayedEditTimer();
    void slotEditingFinished();
    void slotTextChanged(const QString &_text);

private:
    QTimer *m_pTimer = nullptr;
};

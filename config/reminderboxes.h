#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// The scheduler's reminder boxes: one modal box "Scheduler reminder" per
// task at a time. A reminder of a task whose box is still open opens no
// second box; it is counted in the open one ("Due 3 more times while this
// box was open."), so a task that fires every second while the operator is
// away leaves one box, not one per second. Boxes of different tasks may be
// open together. Boxes are run through UserPrompt::runDialog.
//
// Threading: GUI thread (the scheduler's signal arrives queued).
class CReminderBoxes : public QObject
{
    Q_OBJECT
public:
    // Boxes are shown over pParentWindow (may be null).
    explicit CReminderBoxes(QWidget *pParentWindow, QObject *parent = nullptr);
    ~CReminderBoxes() override;

    // Task uiTask's reminder is due: a box with stText, or a count in the
    // box of that task that is open. Returns when the box it opened closes
    // (at once when it only counted).
    void show(const QString &stText, quint64 uiTask);

    // The open box of a task (null when none) and how many boxes are open.
    QMessageBox *openBox(quint64 uiTask) const;
    int openBoxes() const;

    // The box's text after iMore further firings.
    static QString boxText(const QString &stText, int iMore);

private:
    struct SOpenBox
    {
        QPointer<QMessageBox> pBox;
        QString stText;
        int iMore = 0;
    };

    QPointer<QWidget> m_pParentWindow;
    QHash<quint64, SOpenBox> m_openBoxes;
};

#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QString>

class QTimer;

// A column's filter editor in a table header: reports its text 300 ms after
// the last change, at the end of editing, or at once when set by code. Tab
// and Backtab move to the neighbouring column's editor, and stay in the
// first and last editor. Carries the
// properties "columnNr" and "fieldName".
class CFilterFieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    CFilterFieldEdit(QWidget *parent, QList<CFilterFieldEdit *> *pEdits, int iColumnNr, const QString &stFieldName);
    ~CFilterFieldEdit() override;

    void setFilterText(const QString &stText);
    void clearFilter();

    // Sort order of the column: 0 none, 2 descending, other ascending. The
    // header reads and writes it; the editor does not use it.
    int m_iOrderType = 1;

signals:
    void signalDelayedFilterChanged(QString _text);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    // Tab and Backtab move on their release: the press moves nothing, so a
    // keystroke moves one editor and stops at the ends of the row.
    bool focusNextPrevChild(bool bNext) override;

private slots:
    void slotDelayedEditTimer();

private:
    QTimer *m_pTimer = nullptr;
    QList<CFilterFieldEdit *> *m_pEdits = nullptr; // the header's, not owned
    int m_iColumnNr = 0;
};

// A column's group-by box: reports user clicks only (not states set by code).
class CFilterFieldCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CFilterFieldCheckBox(QWidget *parent, QList<CFilterFieldCheckBox *> *pBoxes, int iColumnNr,
                         const QString &stFieldName);
    ~CFilterFieldCheckBox() override;

signals:
    void signalFieldGroupByChanged(int _columnNr, Qt::CheckState _state);

private slots:
    void slotChkClicked();

private:
    QList<CFilterFieldCheckBox *> *m_pBoxes = nullptr; // the header's, not owned
    int m_iColumnNr = 0;
};

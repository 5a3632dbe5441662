/*
 * Reports edits in a table's filter row and clicks on its group-by boxes through signals. Text
 * changes run through a timer that restarts on each change, while code and the end of editing
 * report directly. Keyboard movement uses the shared editor list, in which an editor's position
 * must equal its column number.
 */
#include "qsoedit/filterfields.h"

#include <QKeyEvent>
#include <QTimer>

CFilterFieldEdit::CFilterFieldEdit(QWidget *parent, QList<CFilterFieldEdit *> *pEdits, int iColumnNr,
                                   const QString &stFieldName)
    : QLineEdit(parent), m_pEdits(pEdits), m_iColumnNr(iColumnNr)
{
    setProperty("columnNr", iColumnNr);
    setProperty("fieldName", stFieldName);
    setPlaceholderText(tr("Filter..."));
    setClearButtonEnabled(true);
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(300);
    // Starting a running timer begins the 300 ms again: changes at 0, 100 and 200 ms give one
    // report at 500 ms.
    connect(this, &QLineEdit::textChanged, m_pTimer, QOverload<>::of(&QTimer::start));
    connect(m_pTimer, &QTimer::timeout, this, &CFilterFieldEdit::slotDelayedEditTimer);
    connect(this, &QLineEdit::editingFinished, this, &CFilterFieldEdit::slotDelayedEditTimer);
}

CFilterFieldEdit::~CFilterFieldEdit() = default;

void CFilterFieldEdit::setFilterText(const QString &stText)
{
    setText(stText);
    // setText has started the timer when the text changed; reporting here stops it, so the change
    // is not reported twice.
    slotDelayedEditTimer();
}

void CFilterFieldEdit::clearFilter()
{
    clear();
    slotDelayedEditTimer();
}

void CFilterFieldEdit::slotDelayedEditTimer()
{
    // The timer repeats, so without this stop the same text would be reported every 300 ms.
    m_pTimer->stop();
    emit signalDelayedFilterChanged(text());
}

void CFilterFieldEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_pEdits)
        return;
    // With three editors the last has column 2, which is not below 2, so Tab stays there.
    if (event->key() == Qt::Key_Tab && m_iColumnNr < m_pEdits->size() - 1) {
        m_pEdits->at(m_iColumnNr + 1)->setFocus();
        event->accept();
    } else if (event->key() == Qt::Key_Backtab && m_iColumnNr >= 1 && m_iColumnNr <= m_pEdits->size()) {
        m_pEdits->at(m_iColumnNr - 1)->setFocus();
        event->accept();
    }
}

bool CFilterFieldEdit::focusNextPrevChild(bool bNext)
{
    if (!m_pEdits)
        return QLineEdit::focusNextPrevChild(bNext);
    // True tells Qt the key press is dealt with; keyReleaseEvent then moves the focus.
    return true;
}

CFilterFieldCheckBox::CFilterFieldCheckBox(QWidget *parent, QList<CFilterFieldCheckBox *> *pBoxes, int iColumnNr,
                                           const QString &stFieldName)
    : QCheckBox(parent), m_pBoxes(pBoxes), m_iColumnNr(iColumnNr)
{
    setProperty("columnNr", iColumnNr);
    setProperty("fieldName", stFieldName);
    connect(this, &QCheckBox::clicked, this, &CFilterFieldCheckBox::slotChkClicked);
}

CFilterFieldCheckBox::~CFilterFieldCheckBox() = default;

void CFilterFieldCheckBox::slotChkClicked()
{
    emit signalFieldGroupByChanged(m_iColumnNr, checkState());
}

#include "app/widgets/editlinetimed.h"

#include <QTimer>

CEditLineTimed::CEditLineTimed(QWidget *parent, int iDelayMs) : QLineEdit(parent), m_pTimer(new QTimer(this))
{
    m_pTimer->setInterval(iDelayMs);
    connect(this, &QLineEdit::textChanged, this, &CEditLineTimed::slotTextChanged);
    connect(this, &QLineEdit::editingFinished, this, &CEditLineTimed::slotEditingFinished);
    connect(m_pTimer, &QTimer::timeout, this, &CEditLineTimed::slotDelayedEditTimer);
}

CEditLineTimed::~CEditLineTimed()
{
    // A report must not fire into a half-destroyed line edit.
    m_pTimer->stop();
    delete m_pTimer;
    m_pTimer = nullptr;
}

int CEditLineTimed::delay() const
{
    return m_pTimer->interval();
}

void CEditLineTimed::slotDelayedEditTimer()
{
    m_pTimer->stop();
    emit signalEditFinished();
}

void CEditLineTimed::slotEditingFinished()
{
    m_pTimer->stop();
    emit signalEditFinished();
}

void CEditLineTimed::slotTextChanged(const QString &_text)
{
    Q_UNUSED(_text)
    // Every change pushes the report out by the whole delay again.
    m_pTimer->start();
}

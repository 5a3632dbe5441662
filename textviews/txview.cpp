#include "textviews/txview.h"

#include <QTextEdit>

CTxView::CTxView(QWidget *parent) : QMainWindow(parent)
{
    // The editor of the text to send; its editing comes with the window's
    // keys and macros.
    auto *pEdit = new QTextEdit(this);
    pEdit->setObjectName(QStringLiteral("TxEdit"));
    setCentralWidget(pEdit);
}

CTxView::~CTxView()
{
    SetMode(nullptr, QString());
}

void CTxView::SetMode(CKovMode *pMode, const QString &stModeName)
{
    if (m_pMode) {
        disconnect(m_pMode, &CKovMode::signalGetChar, this, &CTxView::slotGetChar);
        disconnect(m_pMode, &CKovMode::signalGetData, this, &CTxView::slotGetData);
    }
    m_pMode = pMode;
    m_stModeName = stModeName;
    if (m_pMode) {
        // The answer travels back through the pointers: never queued.
        connect(m_pMode, &CKovMode::signalGetChar, this, &CTxView::slotGetChar, Qt::DirectConnection);
        connect(m_pMode, &CKovMode::signalGetData, this, &CTxView::slotGetData, Qt::DirectConnection);
    }
}

void CTxView::queueText(const QString &st)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stQueue += st;
}

int CTxView::pending()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_stQueue.size();
}

void CTxView::slotGetChar(quint32 *pNextChar)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stQueue.isEmpty() || !pNextChar)
        return;
    *pNextChar = m_stQueue.at(0).unicode();
    m_stQueue.remove(0, 1);
}

void CTxView::slotGetData(uint32_t *pData, uint32_t *pCommand)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stQueue.isEmpty() || !pData)
        return;
    *pData = m_stQueue.at(0).unicode();
    if (pCommand)
        *pCommand = 0;
    m_stQueue.remove(0, 1);
}

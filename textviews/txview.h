#pragma once

#include "catdrivers/framework/catinterface.h"
#include "modehost/kovmode.h"
#include "textviews/macropart.h"

#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <mutex>

class CRxView;
class CTxViewTextEdit;
class LogBar;
class QMenu;

// The transmit window of one receive channel: the text buffer of its
// transmitter. The operator types into it, macros append text and command
// parts, and the bound mode pulls the text one character at a time while it
// transmits; pulled characters are underlined and echoed into the receive
// window. It also runs the transmit-side tags ("<TX>", "<TUNE>", the clear
// tags, auto-CQ) and starts the parts of a macro in turn.
//
// Control characters in the buffer steer the supply when it reaches them:
//   26   end of a text part a command follows: sent, then the next part starts
//   155  dropped               166  the log bar's pending call is sent next
//   174  end of transmission   176  end of transmission, window cleared
//   177  characters come from the log bar's send-as-you-type buffer
//   187  back to the window's own text
//   178, 167, 186  sent like text; U+2029 is sent as a line feed
// All but 174 and 176 (shown as pictures) are invisible in the view.
//
// Threading: slotGetChar and slotGetData run in the playback thread (direct
// connections from the mode, which the audio output asks for samples while
// the receive window holds its transmit lock); everything else runs in the
// GUI thread. The two sides meet in a plain-text snapshot of the document:
// the snapshot and the three positions (sent, marked, send limit) are read
// and written only under m_mutexTx, which both sides try for at most 10 ms;
// the flags and the auto-CQ state are atomics. What the supply asks of the
// GUI side (switching transmission off when auto-CQ runs dry, the log bar's
// commit and mark-sent) is queued to the GUI thread, never called from the
// playback thread.
class CTxView : public QMainWindow
{
    Q_OBJECT
public:
    explicit CTxView(QWidget *parent = nullptr);
    ~CTxView() override;

    // Unbinds the previous mode and binds pMode (null: none).
    void SetMode(CKovMode *pMode, const QString &stModeName);
    CKovMode *mode() const { return m_pMode; }
    QString modeName() const { return m_stModeName; }

    // Appends the parts to the queue and starts its head part.
    void AddMacro(const QList<SMacroPart> &parts);
    // Appends text to the buffer; the tags in it act once it is queued.
    // Values of variables inside it are in MacroValue::opaque form.
    void AddTxText(const QString &stText, int iKind = 0);
    // Runs a transmit-window tag; false when the tag is none of them.
    bool ProcessMacro(const QString &stTag);
    // Empties the buffer at the next tick (the supply sees it empty at once).
    void ClearTX();
    void stopAutoCq() { slotStopAutoCQ(); }
    void processNextPart();
    // Drops the macro parts not yet started.
    void dropQueuedParts() { m_listParts.clear(); }
    // The CAT's CW-in-LSB flag for the bound mode (mode command 113).
    void applyCatSettings(const CCatSettings &settings);
    // The log bar whose send-as-you-type buffer and pending call the supply
    // reads; null: none (the receive window sets it when it is bound).
    void setLogBar(LogBar *pLogBar);

    // The window's context menu: the editor's own entries, "Clear", "Send" or
    // "Stop" with a mode bound, and "Hide TX controls". The caller owns it.
    QMenu *createContextMenu();

    CTxViewTextEdit *textEdit() const { return m_pTextEdit; }
    QTimer &updateTimer() { return m_timerUpdate; }
    int autoCqState() const { return m_iAutoCqState.load(); }
    int autoCqPeriod() const { return m_iAutoCqPeriod.load(); }
    int autoCqCountdown() const { return m_iAutoCqCountdown.load(); }
    QString autoCqText() const { return m_stAutoCqText; }
    QStringList pendingText() const { return m_listPendingText; }
    QList<SMacroPart> queuedParts() const { return m_listParts; }
    bool isClearPending() const { return m_bClearPending.load(); }
    bool isLogBarSource() const { return m_bLogBarSource.load(); }
    // Copies read under the lock.
    QString snapshot();
    int sentPos();
    int sendLimit();

    CRxView *m_pRxView = nullptr; // the receive window that owns this one

public slots:
    // One character for the mode: code + code * 65536 (0: none).
    void slotGetChar(quint32 *pNextChar);
    // One character for the mode and whether the transmission is to end.
    void slotGetData(uint32_t *pData, uint32_t *pCommand);
    void slotStopAutoCQ();
    void slotCentralViewTextChanged();
    void AsyncUpdateTimerTick();
    void slotSetSoundDevice();

protected:
    void contextMenuEvent(QContextMenuEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;

    friend class CTxViewTextEdit;

private:
    void startAutoCq(const QString &stPart);
    void fireAutoCq();
    void setSendLimit(int iLimit);
    QString chunkToHtml(const QString &stChunk) const;
    // Queues the invokable method named pszMethod to the GUI thread (from the supply).
    void postToGui(const char *pszMethod);
    Q_INVOKABLE void switchTxOff();
    ushort logBarNextChar();
    QString logBarPendingCall();
    Q_INVOKABLE void commitLogBarCall();
    Q_INVOKABLE void markLogBarCallSent();

    QPointer<CKovMode> m_pMode;
    std::atomic<int> m_iAutoCqState {0};
    QString m_stAutoCqText; // GUI thread
    std::atomic<int> m_iAutoCqPeriod {-1};
    std::atomic<int> m_iAutoCqCountdown {0};
    bool m_bStatusDirty = false; // GUI thread
    std::atomic<bool> m_bClearPending {false};
    std::atomic<bool> m_bNextPartPending {false};
    QString m_stModeName;
    std::atomic<bool> m_bLogBarSource {false};
    QString m_stInsertText; // playback side, under m_mutexTx
    QString m_stTxSnapshot; // under m_mutexTx
    std::mutex m_mutexTx;
    int m_iSentPos = 0; // under m_mutexTx
    int m_iMarkedPos = 0; // under m_mutexTx
    int m_iSendLimit = 0; // under m_mutexTx
    CTxViewTextEdit *m_pTextEdit = nullptr;
    int m_iTickCount = 0;
    QTimer m_timerUpdate;
    QList<SMacroPart> m_listParts;
    QStringList m_listPendingText;
    std::atomic<LogBar *> m_pLogBar {nullptr}; // read by the supply too
    QMetaObject::Connection m_hubLink; // the voice modes' log-bar link
};

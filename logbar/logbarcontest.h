#pragma once

#include "logbar/logbarbasewidget.h"

#include <QChar>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QTimer>

#include <functional>
#include <limits>
#include <mutex>

class CContestMode;
class LineEdit;
class QLineEdit;

namespace Ui {
class LogbarContest;
}

// The contest page of the stacked log bar: call, received RST and received
// exchange in three key-command input lines, the sent RST and number, a UTC
// clock, the partial-check list of known calls, RUN and S&P, the manual-
// number and space-as-space toggles, Save QSO, Send Spot, Stop and Styles.
// Each key in an input line is a command that drives the contest workflow:
// commit the call, run the contest macro "OnCR", save, step through the
// partial-check list, feed send-as-you-type. While a contest engine runs
// the page asks it for the expected exchange and the call's QSO state and
// colours the call by it.
//
// Threading: GUI thread, except the transmit side's requests
// (nextCallTxChar, pendingCallText, callText, commitContestCall), which may
// come from the audio output thread: the send-as-you-type state is guarded
// by one mutex, and callText and commitContestCall are queued to the GUI
// thread when called from another one.
class CLogbarContest : public CLogbarBaseWidget
{
    Q_OBJECT
public:
    // The marker record id of the bar's own state queries.
    static constexpr uint kStateQueryId = uint(-40000);
    static constexpr uint kPartialQueryId = uint(-60000);

    explicit CLogbarContest(QWidget *parent = nullptr);
    ~CLogbarContest() override;

    void loadSettings() override;
    void saveSettings() override;
    void setFocusField(int iId) override;
    QString &callText() override;
    QString pendingCallText() override;

    // The stacked bar's contest operations.
    void startNewQso();
    void addWorkedQso(const QsoData &qso);
    // The engine's record of a QSO: appended unless it is the echo of the
    // last QSO this bar saved (same call, band, mode and start second).
    void addWorkedContestQso(const QsoData &qso);
    bool isExchangeEmpty() const;
    bool isManualNr() const { return m_bManualNr; }
    bool isSpaceAsSpace() const { return m_bSpaceAsSpace; }
    void commitContestCall();
    // Send-as-you-type: the call field's text becomes the buffer to send.
    void beginCallTransmit(bool bOn);
    // The next call character for the transmitter: a buffered character,
    // U+00BB at the end of the call, U+00B2 while waiting for more.
    QChar nextCallTxChar();
    // The QSO state of the current call (last state query), -1 for none.
    int callState() const { return m_iCallState; }
    bool isContestRunning() const { return m_bContestActive; }

    // The partial-check list's calls of the last search.
    QStringList partialCalls() const;
    int partialIndex() const { return m_iPartialIndex; }
    const QMap<QString, QList<QsoData>> &workedCalls() const { return m_workedCalls; }
    const QsoData &lastSavedQso() const { return m_lastSavedQso; }
    // The clock's source of the current UTC time (tests give a fixed one).
    void setClock(std::function<QDateTime()> clock);
    // The time text the clock shows last.
    QString shownTime() const { return m_stShownTime; }
    // Send-as-you-type: characters taken by the transmitter, and those
    // still waiting.
    QString callTxSent() const;
    QString callTxBuffer() const;
    Ui::LogbarContest *form() const { return ui; }

signals:
    // Declared for the stacked bar; the page itself never asks to leave.
    void signalCancelContestMode();
    void signalSaveQso(QsoData qso);
    void signalSendSpotDlg(QObject *object, CKovDxData dxData);

public slots:
    void setQsoData(const QsoData &qso) override;
    void slotSaveQSO() override;
    void slotFontSettings() override;
    void slotContestActive() override;
    void slotSetModeToLogBar(QString _mode, QString _stSubModeName) override;
    void slotSetFqToLogBar(uint fq) override;
    void slotSetAudioFqToLogBar(uint fq) override;
    void slotLogBarDxSelected(CKovDxData data) override;
    void slotCatBarbandChanged(QObject *sender, int fq) override;
    void slotLogRstExhnageChanged(QObject *sender, QString _exchange, QString _exchRecv) override;
    void clear() override;
    void setContestActive(bool bActive) override;
    void slotLogCallChanged(QString str) override;
    void slotLogRstChanged(QString str) override;
    void slotLogExchChanged(QString str) override;
    void slotSetSP(QObject *sender, bool sp) override;
    void setDateTime(const QDateTime &dt) override;
    void slotNrSentChanged();
    bool checkCall(QsoData qso) override;
    void slotTabPressed() override;
    void slotSentSpot() override;
    int curentfocusField() override;
    QString getStyleSheet();
    QString styleColor();
    QString styleColorQso();
    QString styleColorDupe();
    QString styleColorMult();
    QString styleColorNotAllowed();
    QString styleFont();
    QString styleFontEdit();

    void applyStyleSheet(const QString &stSheet);

protected:
    void showEvent(QShowEvent *pEvent) override;

private slots:
    void onUtcTimer();
    void onCallCommand(char *pszText, int iCode);
    void onExchgCommand(char *pszText, int iCode);
    void onRstCommand(char *pszText, int iCode);
    void stop(bool);
    void slotCQ(bool);
    void slotSP(bool);
    void on_lineEditCall_textChanged(const QString &stText);
    void on_toolButtonMNr_clicked();
    void on_toolButtonSpaceNr_clicked();
    void on_lineEditExchg_textChanged(const QString &stText);

private:
    CContestMode *engine() const;
    void fitFieldWidths();
    void setManualNr(bool bOn);
    void setSpaceAsSpace(bool bOn);
    void focusDeferred(QWidget *pWidget);
    // Delete, and Left, Shift+Tab and Right between the input lines: back
    // or forward when the cursor stands at the line's start or end (null:
    // no move that way).
    void moveBetweenFields(QLineEdit *pLine, int iCode, QWidget *pBack, QWidget *pForward);
    // Colours the call field by the engine's state of m_qso; answers it.
    int stateQuery(bool bEmptyIsNone = false);
    // The call field's own sheet: a state colour (or the exchange field's
    // border) with the bar's input font and background.
    void setCallFieldStyle(const QString &stStyle);
    void takeFieldsIntoQso();
    void announceCall(const QString &stCall);
    void commitCall(const QString &stCall, const QsoData &probe);
    double signalFrequency(uint uiDial) const;
    void runMacro(const QString &stName);
    // The partial-check list: search, step, clear (codes of the call field).
    void updatePartialList(const QByteArray &text, int iCode);
    int partialState(const QString &stCall, uint uiRecId);
    // Keeps the guarded copy of the call for the transmit side in step.
    void refreshGuardedCall();
    QString exchangePlaceholder(const QsoData &qso);

    Ui::LogbarContest *ui;
    int m_iCallState = -1;
    QsoData m_lastSavedQso;
    uint m_uiAudioFq = 0;
    uint m_uiRfFq = 0;
    QDateTime m_dtQsoStart;
    QTimer *m_pUtcTimer = nullptr;
    uint m_uiCallEntryFq = 0;
    uint m_uiSpFq = 0;
    QSet<QString> m_partialCalls;
    int m_iPartialIndex = -1;
    QMap<QString, QList<QsoData>> m_workedCalls;
    bool m_bCallTransmit = false;
    QString m_stCallTxBuffer;
    QString m_stCallTxSent;
    // The send-as-you-type hold-off: never started, so an empty buffer ends
    // the call at once. A guarded flag, not a timer, because the audio
    // thread reads it.
    bool m_bCallTxHoldOff = false;
    bool m_bCallPending = false;
    bool m_bManualNr = false;
    bool m_bSpaceAsSpace = false;
    QString m_stColorDupe = QStringLiteral("#ff0000");
    QString m_stColorQso = QStringLiteral("#000000");
    QString m_stColorMult = QStringLiteral("#0000ff");
    QString m_stColorNotAllowed = QStringLiteral("#997777");

    // Guards the send-as-you-type state, m_stCallText and m_stGuardedCall.
    // A standard mutex, so the race checker sees the hand-over to the
    // transmitting thread (Qt's uninstrumented QMutex hides it when the two
    // threads contend).
    mutable std::mutex m_txMutex;
    QString m_stGuardedCall;
    QString m_stShownTime;
    QString m_stShownDate;
    qint64 m_iShownSecond = std::numeric_limits<qint64>::min();
    QSize m_formDateWidths; // the form's least and most width of the date
    int m_iFormRstWidth = 0;
    std::function<QDateTime()> m_clock;
};

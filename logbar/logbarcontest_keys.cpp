// The contest page's key commands, the partial-check list, the coupling to
// the radio, spots and received text, and send-as-you-type.

#include "logbar/logbarcontest.h"

#include "app/hub/mainservices.h"
#include "contest/contestmode.h"
#include "country/resolver.h"
#include "logbar/partialcheck.h"
#include "logbook/bandplan.h"
#include "ui_logbarcontest.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPalette>
#include <QThread>

namespace {

// Command code that only moves the focus: from call and RST to the exchange, and from the exchange
// back to the call. slotTabPressed passes it in directly, without a key event.
constexpr int kCodeFocusExchange = 0x1000001;
const QChar kCallEnd(0x00BB);
const QChar kCallWait(0x00B2);

// The cursor stands at the end of the line's text.
bool cursorAtEnd(const QLineEdit *pLine)
{
    // An empty line has cursor position 0 and size 0, so Right leaves it at once, just as Left
    // does.
    return pLine->cursorPosition() >= pLine->text().size();
}

} // namespace

// --- call field ---------------------------------------------------------

void CLogbarContest::moveBetweenFields(QLineEdit *pLine, int iCode, QWidget *pBack, QWidget *pForward)
{
    if (iCode == Qt::Key_Delete) {
        if (CMainServices *pMain = CMainServices::instance())
            pMain->keyDelActivated();
    } else if (iCode == Qt::Key_Left && pBack) {
        if (pLine->cursorPosition() == 0)
            focusDeferred(pBack);
    } else if (iCode == 12 && pBack) {
        // Unlike Left, this code goes back wherever the cursor stands in the line.
        focusDeferred(pBack);
    } else if (iCode == Qt::Key_Right && pForward) {
        if (cursorAtEnd(pLine))
            focusDeferred(pForward);
    }
}

// Second half of entering a call: voice modes get here straight from the key, other modes through
// commitContestCall once "OnCR" has been started. The call comes from the caller, but whether the
// focus moves on to the exchange depends on the call field itself being filled.
void CLogbarContest::commitCall(const QString &stCall, const QsoData &probe)
{
    // Clearing the flag makes a commitContestCall that arrives later return without committing the
    // call again.
    m_bCallPending = false;
    m_iPartialIndex = -1;
    m_qso.stCall = stCall;
    takeFieldsIntoQso();
    announceCall(m_qso.stCall);
    if (ui->lineEditCall->text().isEmpty()) {
        focusDeferred(ui->lineEditCall);
    } else {
        ui->lineEditRst->setText(defaultRst(m_qso.stMode));
        // A placeholder set while the call was typed is kept. Only when text and placeholder are
        // both empty is the exchange worked out here, from the probe, which may carry the country
        // and zones looked up for this call.
        if (!m_bManualNr && ui->lineEditExchg->text().isEmpty() && ui->lineEditExchg->placeholderText().isEmpty())
            ui->lineEditExchg->setPlaceholderText(exchangePlaceholder(probe));
        focusDeferred(ui->lineEditExchg);
    }
    if (m_bSP)
        addCallSpot(m_qso.stCall, uint(signalFrequency(m_uiRfFq)));
}

// Central handler of the call field's commands. Each one works on the text passed in, and none has
// any effect beyond the frequency note below unless a contest engine is present.
void CLogbarContest::onCallCommand(char *pszText, int iCode)
{
    const QByteArray text(pszText ? pszText : "");
    const QString stCall = QString::fromLatin1(text);
    // Every call command notes the dial here, so slotSetFqToLogBar measures a retune from the last
    // key and not from the first letter of the call.
    m_uiCallEntryFq = m_uiRfFq;
    // Work on a copy: the marker record id and the looked-up country data must not end up in the
    // QSO that is saved later.
    QsoData probe(m_qso);
    probe.stCall = stCall;
    probe.uiRecId = kStateQueryId;
    CContestMode *pEngine = engine();
    if (!pEngine)
        return;
    if (pEngine->definition().bAutoExchgCqZone() && !stCall.isEmpty()) {
        qint32 iCountry = 0;
        qint32 iCq = 0;
        qint32 iItu = 0;
        QString stContinent;
        lookupDxcc(stCall, nullptr, &iCountry, nullptr, &iCq, &iItu, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &stContinent);
        probe.iDxcc = static_cast<uint>(iCountry);
        probe.iItuz = static_cast<uint>(iItu);
        probe.iCqz = static_cast<uint>(iCq);
        probe.stCont = stContinent;
    }
    switch (iCode) {
    case 1:
    case 4:
    case 12:
        m_qso.stCall = stCall;
        {
            // Both guarded copies get the same text under one lock, so pendingCallText has no
            // correction to report until the field changes or different characters have been sent.
            const std::lock_guard<std::mutex> lock(m_txMutex);
            m_stCallText = stCall;
            m_stGuardedCall = stCall;
        }
        // Outside the voice modes the macro goes first and the commit waits: the focus stays in
        // the call field, so the call can still be corrected, until commitContestCall finishes the
        // job with code 11.
        if (!isVoiceMode(m_qso.stMode)) {
            runMacro(QStringLiteral("OnCR"));
            focusDeferred(ui->lineEditCall);
            m_bCallPending = true;
            return;
        }
        commitCall(stCall, probe);
        return;
    case 2:
    case 11:
        commitCall(stCall, probe);
        return;
    case 5: {
        // Only characters still waiting can be taken back. With "DL" sent and "1A" waiting, one
        // deletion leaves "1"; with nothing waiting the buffer stays as it is. The braces release
        // the mutex before the list is searched and the call announced.
        const std::lock_guard<std::mutex> lock(m_txMutex);
        if (m_bCallTransmit && !m_stCallTxBuffer.isEmpty())
            m_stCallTxBuffer.chop(1);
    }
        updatePartialList(text, 5);
        return;
    case 10: {
        const std::lock_guard<std::mutex> lock(m_txMutex);
        if (m_bCallTransmit && !stCall.isEmpty()) {
            // Characters that feed nothing themselves ("/") go with the next
            // letter or digit, so "DL1AB/P" is sent whole.
            const QString stFed = m_stCallTxSent + m_stCallTxBuffer;
            // With "DL1" sent and "AB" waiting, the text "DL1AB/P" adds "/P". A text that no
            // longer begins with what was fed, say "DK1ABC", adds just its last character, "C".
            if (stCall.startsWith(stFed) && stCall.size() > stFed.size())
                m_stCallTxBuffer.append(stCall.mid(stFed.size()));
            else
                m_stCallTxBuffer.append(stCall.at(stCall.size() - 1));
        }
    }
        updatePartialList(text, 10);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        updatePartialList(text, iCode);
        return;
    case kCodeFocusExchange:
        focusDeferred(ui->lineEditExchg);
        return;
    default:
        // There is no field before the call, hence the null: Left does nothing here, and Right at
        // the end of the text goes to the RST.
        moveBetweenFields(ui->lineEditCall, iCode, nullptr, ui->lineEditRst);
        return;
    }
}

void CLogbarContest::commitContestCall()
{
    // Widgets may be touched only in the GUI thread. A call from another thread is queued and
    // returns before the commit has happened.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { commitContestCall(); }, Qt::QueuedConnection);
        return;
    }
    // The call may have been committed by another key before a queued request gets its turn; then
    // nothing is left to do.
    if (!m_bCallPending)
        return;
    // The field is read now and not when the macro started, so corrections typed in the meantime
    // are committed. Code 11 leads straight to commitCall and does not run the macro a second
    // time.
    QByteArray text = ui->lineEditCall->text().toLatin1();
    onCallCommand(text.data(), 11);
}

void CLogbarContest::on_lineEditCall_textChanged(const QString &stText)
{
    // The QSO must hold the new call before anything below runs, because the placeholder and the
    // state query both work from m_qso.
    m_qso.stCall = stText.toUpper();
    refreshGuardedCall();
    // An emptied field passes a null time, while every other change passes the current UTC time.
    setDateTime(stText.isEmpty() ? QDateTime() : m_clock().toUTC());
    emit signalLogBarCallChanged(this, m_qso.stCall);
    if (!engine())
        return;
    if (stText.isEmpty()) {
        // With no call there is no state to show: the field borrows the exchange field's look and
        // callState answers -1 again.
        setCallFieldStyle(ui->lineEditExchg->styleSheet());
        ui->lineEditExchg->setPlaceholderText(QStringLiteral("Exch"));
        m_iCallState = -1;
        return;
    }
    ui->lineEditExchg->setPlaceholderText(exchangePlaceholder(m_qso));
    stateQuery();
    // The exchange text is unchanged, but its placeholder may not be, and the border colour
    // depends on comparing the two.
    on_lineEditExchg_textChanged(ui->lineEditExchg->text());
}

// --- RST and exchange fields ------------------------------------------

void CLogbarContest::onRstCommand(char *, int iCode)
{
    // The passed text is ignored and the field is read instead. Editing codes only copy the RST
    // into the QSO; codes 1 and 4 take over the fields and run "OnCR", without saving from here.
    switch (iCode) {
    case 0:
    case 5:
    case 10:
        m_qso.stRstRcvd = ui->lineEditRst->text();
        return;
    case 1:
    case 4:
        m_iPartialIndex = -1;
        m_qso.stRstRcvd = ui->lineEditRst->text();
        takeFieldsIntoQso();
        runMacro(QStringLiteral("OnCR"));
        return;
    case 2:
    case kCodeFocusExchange:
        focusDeferred(ui->lineEditExchg);
        return;
    default:
        moveBetweenFields(ui->lineEditRst, iCode, ui->lineEditCall, ui->lineEditExchg);
        return;
    }
}

void CLogbarContest::onExchgCommand(char *, int iCode)
{
    switch (iCode) {
    case 0:
    case 5:
    case 10:
        m_qso.stExchgRcvd = ui->lineEditExchg->text();
        // The received exchange is part of m_qso, which the engine judges, so each edit asks for
        // the state again.
        if (engine())
            stateQuery();
        return;
    case 2:
    case kCodeFocusExchange:
        focusDeferred(ui->lineEditCall);
        return;
    case 4:
        // With space-as-space on, the first Space is text and a second one in a row logs. "59"
        // becomes "59 " and stays in the field; the next Space trims it back to "59" and goes on
        // as Enter does. With the toggle off, the first Space logs.
        if (m_bSpaceAsSpace) {
            const QString stText = ui->lineEditExchg->text();
            if (stText.isEmpty() || !stText.at(stText.size() - 1).isSpace()) {
                ui->lineEditExchg->setText(stText + QLatin1Char(' '));
                m_qso.stExchgRcvd = ui->lineEditExchg->text();
                return;
            }
            ui->lineEditExchg->setText(stText.trimmed());
            m_qso.stExchgRcvd = ui->lineEditExchg->text();
        }
        break;
    case 1:
        break;
    default:
        moveBetweenFields(ui->lineEditExchg, iCode, ui->lineEditRst, nullptr);
        return;
    }
    // Enter (and the logging Space).
    if (!m_bManualNr && ui->lineEditExchg->text().isEmpty())
        ui->lineEditExchg->setText(ui->lineEditExchg->placeholderText());
    // Read only after an empty field has been filled from the placeholder, so that an accepted
    // expected exchange is logged like a typed one.
    m_qso.stExchgRcvd = ui->lineEditExchg->text();
    takeFieldsIntoQso();
    QString stOnAir;
    {
        // The audio thread may be moving characters at this moment, so the text is copied under
        // the lock and compared outside it. Characters actually sent count before the committed
        // text.
        const std::lock_guard<std::mutex> lock(m_txMutex);
        stOnAir = m_stCallTxSent.isEmpty() ? m_stCallText : m_stCallTxSent;
    }
    // Keeps the call as it went out when it was corrected afterwards: "DL1AB" sent and "DL1AC" in
    // the QSO stores "DL1AB" in stCustom.
    if (m_qso.stCall != stOnAir)
        m_qso.stCustom = stOnAir;
    ui->lineEditExchg->setFocus();
    if (isVoiceMode(m_qso.stMode)) {
        // Manual numbers skip the check for filled fields. Otherwise both call and exchange are
        // needed: a missing call moves the focus there, and a missing exchange alone leaves it in
        // this field.
        if (m_bManualNr || (!ui->lineEditCall->text().isEmpty() && !ui->lineEditExchg->text().isEmpty()))
            slotSaveQSO();
        else if (ui->lineEditCall->text().isEmpty())
            ui->lineEditCall->setFocus();
    } else {
        runMacro(QStringLiteral("OnCR"));
    }
}

void CLogbarContest::on_lineEditExchg_textChanged(const QString &stText)
{
    QColor colour = QApplication::palette().color(QPalette::Light);
    // The second colour marks a received exchange that differs from the expected one, such as "15"
    // typed over a placeholder "14". With manual numbers on, there is no such comparison.
    if (!m_bManualNr && !stText.isEmpty() && stText != ui->lineEditExchg->placeholderText())
        colour = QApplication::palette().color(QPalette::LinkVisited);
    ui->lineEditExchg->setStyleSheet(QStringLiteral("border-color: %1; ").arg(colour.name()));
}

void CLogbarContest::slotTabPressed()
{
    // With no current input line, Tab is treated as if pressed in the call field.
    LineEdit *pLine = LineEdit::currentLine();
    if (!pLine || pLine == ui->lineEditCall) {
        // The handler takes a writable char pointer, so a local array stands in for a literal. The
        // empty text does no harm, since this code moves the focus without storing a call.
        char empty[] = "";
        onCallCommand(empty, kCodeFocusExchange);
    } else if (pLine == ui->lineEditExchg) {
        onExchgCommand(nullptr, kCodeFocusExchange);
    } else if (pLine == ui->lineEditRst) {
        focusDeferred(ui->lineEditExchg);
    }
}

// --- partial-check list -------------------------------------------------

int CLogbarContest::partialState(const QString &stCall, uint uiRecId)
{
    CContestMode *pEngine = engine();
    if (!pEngine)
        return -1;
    // The probe holds just call, mode and band, so the answer does not depend on the exchange
    // being typed for the current QSO.
    QsoData probe;
    probe.stCall = stCall;
    probe.stMode = m_qso.stMode;
    probe.stBand = m_qso.stBand;
    probe.uiRecId = uiRecId;
    QJsonObject extra;
    const QMap<quint32, QSO_STATE> states = pEngine->checkQsoState({probe}, extra, 1);
    // Three fallbacks: -1 above without an engine, 4 when the engine returns no states, and 0 when
    // it returns some but none under this record id.
    return states.isEmpty() ? 4 : states.value(uiRecId, 0);
}

QStringList CLogbarContest::partialCalls() const
{
    // A QSet has no defined order. Sorting on every call gives the same sequence for the same set,
    // which m_iPartialIndex relies on while stepping.
    QStringList calls(m_partialCalls.begin(), m_partialCalls.end());
    std::sort(calls.begin(), calls.end());
    return calls;
}

void CLogbarContest::updatePartialList(const QByteArray &text, int iCode)
{
    const bool bEngine = engine() != nullptr;
    if (iCode == 0 || iCode == 5 || iCode == 10) {
        // The old index pointed into the previous result and would select an unrelated call in the
        // new one.
        m_iPartialIndex = -1;
        const QStringList calls = partialCheckIndex().search(text);
        m_partialCalls = QSet<QString>(calls.begin(), calls.end());
        std::function<int(const QString &)> stateOf;
        if (bEngine)
            stateOf = [this](const QString &stCall) { return partialState(stCall, kPartialQueryId); };
        ui->label_partial->setHtml(partialListHtml(calls, QString::fromLatin1(text), styleColorDupe(), stateOf));
        announceCall(QString::fromLatin1(text));
    } else if (iCode == 3) {
        // Only the display is cleared; the calls found and the index stay, so Up and Down can
        // still step through them.
        ui->label_partial->clear();
    } else if (iCode == Qt::Key_Up || iCode == Qt::Key_Down) {
        const QStringList calls = partialCalls();
        m_iPartialIndex = stepPartialIndex(m_iPartialIndex, calls.size(), iCode == Qt::Key_Up);
        if (m_iPartialIndex < 0)
            return;
        const QString stChosen = calls.at(m_iPartialIndex);
        std::function<int(const QString &)> stateOf;
        if (bEngine)
            stateOf = [this](const QString &stCall) { return partialState(stCall, kStateQueryId); };
        const QString stHtml = partialStepHtml(calls, m_iPartialIndex, styleColorDupe(), stateOf);
        ui->lineEditCall->setText(stChosen);
        ui->label_partial->setHtml(stHtml);
        // The stepped-to call is announced only if the engine gives it state 0. After typing "DL1"
        // and stepping to "DL1AB", any other state, or no engine, announces "DL1".
        announceCall(bEngine && partialState(stChosen, kStateQueryId) == 0 ? stChosen : QString::fromLatin1(text));
    }
}

// --- radio, spots and received text --------------------------------------

void CLogbarContest::slotSetAudioFqToLogBar(uint fq)
{
    m_uiAudioFq = fq;
}

void CLogbarContest::slotSetFqToLogBar(uint fq)
{
    m_uiRfFq = fq;
    // Subtracting the unsigned values directly would wrap below zero. Widened to signed 64 bits,
    // 14025000 and 14025100 are 100 apart in either order.
    const auto distance = [](uint a, uint b) { return qAbs(qint64(qint32(a)) - qint64(qint32(b))); };
    // A call noted at 14025000 survives a move to 14025300 but not to 14025301. The spot is added
    // before clear() and uses the entry frequency, because m_uiRfFq already holds the new one.
    if (newQsoOnNewFq() && distance(m_uiCallEntryFq, fq) > 300) {
        addCallSpot(m_qso.stCall, uint(signalFrequency(m_uiCallEntryFq)));
        clear();
    }
    // The reference moves only when the limit is passed, so small steps add up: from 14025000, a
    // step to 14025200 does nothing, and the next to 14025400 switches to S&P.
    if (distance(m_uiSpFq, fq) > 300) {
        m_uiSpFq = fq;
        if (CMainServices *pMain = CMainServices::instance())
            pMain->setSearchAndPounce(true);
    }
    CLogbarBaseWidget::slotSetFqToLogBar(fq);
    if (CContestMode *pEngine = engine())
        pEngine->setFq(int(fq));
}

void CLogbarContest::slotCatBarbandChanged(QObject *, int fq)
{
    slotSetFqToLogBar(uint(fq));
    CContestMode *pEngine = engine();
    if (!pEngine) {
        // Without an engine, the bar's own checkCall decides between the two states, and the
        // engine updates below are skipped.
        setCallFieldStyle(qsoStateStyle(checkCall(m_qso) ? 0 : 1));
        return;
    }
    BandRecord band;
    // The lookup gets the dial in kHz, 14025000 as 14025.0. If no band matches, the engine keeps
    // the one it had.
    if (findBandByFrequency(uint(fq) / 1000.0, band, false))
        pEngine->setBand(band.bandName);
    if (!m_qso.stCall.isEmpty()) {
        ui->lineEditExchg->setPlaceholderText(exchangePlaceholder(m_qso));
        stateQuery();
    }
}

void CLogbarContest::slotSetModeToLogBar(QString _mode, QString _stSubModeName)
{
    CLogbarBaseWidget::slotSetModeToLogBar(_mode, _stSubModeName);
    CContestMode *pEngine = engine();
    if (!pEngine) {
        const QString stColour = checkCall(m_qso) ? styleColorDupe() : styleColorQso();
        setCallFieldStyle(QStringLiteral("color: ") + stColour + QStringLiteral("; "));
        return;
    }
    // The engine must know the new mode before it is asked for the placeholder and the call's
    // state further down.
    pEngine->setMode(_mode, _stSubModeName);
    const QString stRst = defaultRst(m_qso.stMode);
    ui->lineEditRst->setPlaceholderText(isVoiceMode(m_qso.stMode) ? QStringLiteral("RS") : QStringLiteral("RST"));
    ui->lineRstSent->setText(stRst);
    if (m_qso.stCall.isEmpty()) {
        setCallFieldStyle(ui->lineEditExchg->styleSheet());
        ui->lineEditExchg->setPlaceholderText(QStringLiteral("Exch"));
    } else {
        ui->lineEditExchg->setPlaceholderText(exchangePlaceholder(m_qso));
        stateQuery();
    }
}

void CLogbarContest::slotCQ(bool)
{
    // The macro only asks for the change; m_bSP and the button colours are set in slotSetSP.
    runMacro(QStringLiteral("<SP:0>"));
}

void CLogbarContest::slotSP(bool)
{
    CMainServices *pMain = CMainServices::instance();
    // The Escape is posted, not sent: the event loop delivers it later and Qt deletes the event,
    // so it must be allocated on the heap.
    if (QObject *pTx = pMain ? pMain->currentTxView() : nullptr)
        QCoreApplication::postEvent(pTx, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    runMacro(QStringLiteral("<SP:1>"));
}

void CLogbarContest::slotSetSP(QObject *, bool sp)
{
    m_bSP = sp;
    const QString stOn = QStringLiteral("background-color: green; color:white; font: bold;");
    const QString stOff = QStringLiteral("background-color: gray; color:white; font: normal;");
    ui->toolButtonSP->setStyleSheet(sp ? stOn : stOff);
    ui->toolButtonCQ->setStyleSheet(sp ? stOff : stOn);
    // Returns the keyboard to the input line, so that typing can go on after a click on a button.
    if (LineEdit *pLine = LineEdit::currentLine())
        pLine->setFocus();
}

void CLogbarContest::slotLogBarDxSelected(CKovDxData data)
{
    if (!data.m_bValid)
        return;
    if (newQsoOnNewCall() && !data.m_stCall.isEmpty())
        clear();
    // Spots hold kHz; the dial is in Hz.
    const uint uiSpotHz = uint(qRound64(data.m_iFq * 1000.0));
    // A spot on another frequency can clear the page even when it carries no call; the fields are
    // then left empty by the return below.
    if (uiSpotHz != m_uiRfFq && newQsoOnNewFq())
        clear();
    if (data.m_stCall.isEmpty())
        return;
    slotSP(true);
    ui->lineEditCall->setText(data.m_stCall);
    QByteArray text = data.m_stCall.toLatin1();
    // Handled as if its last character had just been typed, which searches the partial-check list
    // and announces the call. The second command then moves to the exchange; the call is not
    // committed and no "OnCR" macro runs.
    onCallCommand(text.data(), 10);
    onCallCommand(text.data(), kCodeFocusExchange);
}

void CLogbarContest::slotLogCallChanged(QString str)
{
    ui->lineEditCall->setText(str);
    ui->lineEditRst->setText(defaultRst(m_qso.stMode));
    focusDeferred(ui->lineEditCall);
}

void CLogbarContest::slotLogRstChanged(QString str)
{
    // A received report is taken only for a call already entered and never replaces an RST that is
    // in the field.
    if (!ui->lineEditRst->text().isEmpty() || ui->lineEditCall->text().isEmpty())
        return;
    ui->lineEditRst->setText(str);
    m_qso.stRstRcvd = str;
}

void CLogbarContest::slotLogExchChanged(QString str)
{
    if (ui->lineEditCall->text().isEmpty() || !ui->lineEditExchg->text().isEmpty())
        return;
    m_qso.stExchgRcvd = str;
    ui->lineEditExchg->setText(str);
    // Selected so that the operator's first keystroke replaces the received text if it is wrong.
    ui->lineEditExchg->selectAll();
}

void CLogbarContest::slotLogRstExhnageChanged(QObject *, QString _exchange, QString _exchRecv)
{
    // Each half is independent, and an empty string means no change. Unlike the two slots above,
    // this one overwrites what is in the fields.
    if (!_exchange.isEmpty()) {
        m_qso.stExchgSent = _exchange;
        ui->lineEditNrSent->setText(_exchange);
    }
    if (!_exchRecv.isEmpty()) {
        m_qso.stExchgRcvd = _exchRecv;
        ui->lineEditExchg->setText(_exchRecv);
    }
}

void CLogbarContest::slotNrSentChanged()
{
    m_qso.stExchgSent = ui->lineEditNrSent->text();
}

void CLogbarContest::slotSentSpot()
{
    CKovDxData spot;
    const bool bEmpty = ui->lineEditCall->text().isEmpty();
    spot.m_stCall = bEmpty ? m_lastSavedQso.stCall : ui->lineEditCall->text();
    // With the call field empty, the spot is for the last saved QSO on its own receive frequency.
    // If that is 0, or a call is typed, the present signal frequency is used.
    const uint uiFq = (bEmpty && m_lastSavedQso.uiFqRx != 0) ? m_lastSavedQso.uiFqRx : uint(signalFrequency(m_uiRfFq));
    spot.m_iFq = uiFq / 1000.0;
    QString stComment;
    if (CContestMode *pEngine = engine())
        stComment = pEngine->contestName().replace(QLatin1Char('-'), QLatin1Char(' '));
    CMainServices *pMain = CMainServices::instance();
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = pMain ? pMain->myCall() : QString();
    spotter.m_stInfo = stComment;
    spot.addSpotter(spotter);
    // A spot of the operator's own making: the dialog fills in its fields.
    spot.m_dxQSOSource = DxSourceSavedQso;
    spot.m_bValid = true;
    emit signalSendSpotDlg(this, spot);
}

// --- send-as-you-type -------------------------------------------------

void CLogbarContest::beginCallTransmit(bool bOn)
{
    const QString stCall = ui->lineEditCall->text();
    const std::lock_guard<std::mutex> lock(m_txMutex);
    m_bCallTransmit = bOn;
    // Switching on starts afresh with the whole call. Switching off only stops typed characters
    // from being fed; those already waiting can still be fetched by nextCallTxChar.
    if (bOn) {
        m_stCallTxBuffer = stCall;
        m_stCallTxSent.clear();
    }
}

QChar CLogbarContest::nextCallTxChar()
{
    const std::lock_guard<std::mutex> lock(m_txMutex);
    if (!m_stCallTxBuffer.isEmpty()) {
        // A character moves from buffer to sent in one locked step, so the two joined are what has
        // been fed so far. From "K1A", the first call returns "K" and leaves "1A" waiting.
        const QChar c = m_stCallTxBuffer.at(0);
        m_stCallTxBuffer.remove(0, 1);
        m_stCallTxSent.append(c);
        return c;
    }
    if (!m_bCallTxHoldOff) {
        // Once the end is reported, later typing is no longer appended until beginCallTransmit
        // switches feeding on again.
        m_bCallTransmit = false;
        return kCallEnd;
    }
    return kCallWait;
}

QString CLogbarContest::callTxSent() const
{
    const std::lock_guard<std::mutex> lock(m_txMutex);
    return m_stCallTxSent;
}

QString CLogbarContest::callTxBuffer() const
{
    const std::lock_guard<std::mutex> lock(m_txMutex);
    return m_stCallTxBuffer;
}

QString CLogbarContest::pendingCallText()
{
    const std::lock_guard<std::mutex> lock(m_txMutex);
    // Compares the field's call with what is on the air: after "DL1AB" was sent and changed to
    // "DL1AC" the answer is "DL1AC", and an empty string when both agree. The result is copied out
    // before the lock is released.
    const QString &stOnAir = m_stCallTxSent.isEmpty() ? m_stCallText : m_stCallTxSent;
    return m_stGuardedCall != stOnAir ? m_stGuardedCall : QString();
}

QString &CLogbarContest::callText()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this] { callText(); }, Qt::QueuedConnection);
        // The transmit side does not read the answer.
        thread_local QString stNone;
        return stNone;
    }
    const std::lock_guard<std::mutex> lock(m_txMutex);
    // Making both copies equal marks the current call as the one being sent, so pendingCallText
    // reports later changes against it.
    m_stCallText = m_qso.stCall;
    m_stGuardedCall = m_qso.stCall;
    return m_stCallText;
}

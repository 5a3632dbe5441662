// The receive text pipeline of CRxView: queueing from any thread, the
// GUI-thread drain into the log buffer and the text view, the line analysis
// at every blank, the grab slots, and the mode's call check and QSO data.

#include "app/hub/mainservices.h"
#include "contest/globalsettings.h"
#include "country/locator.h"
#include "logbook/bandplan.h"
#include "logbook/qsodata.h"
#include "modehost/kovmode.h"
#include "modehost/modesettings.h"
#include "platform/folders.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/trylock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Status bits of a queued entry.
constexpr quint32 kStatusStartOfMessage = 1;
constexpr quint32 kStatusEndOfMessage = 2;
constexpr quint32 kStatusClear = 4;

// Longest a sender waits for the queue; the drain waits longer.
constexpr std::chrono::milliseconds kQueueLockMs {10};
// A drain that runs into this limit loses nothing, since the entries stay queued for the next
// tick; a sender that runs into its own limit drops its character.
constexpr std::chrono::milliseconds kDrainLockMs {100};

// QSO state of a spot grabbed from the text and of a call check.
constexpr int kGrabSpotState = 1;
constexpr int kGrabSpotSource = 5;
constexpr int kCheckCallSpotState = 4;
constexpr int kCheckCallSpotSource = 6;
// stateFlags bit of records built for a state query or a spot.
constexpr uint kQsoQueryFlag = 2;
// The global text colour kind of sent text.
constexpr int kTextColorSent = 2;

// Line ends count as blanks too, so each of them closes a word and starts the line analysis. The
// zero character does not.
bool isBlank(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The word without its blanks and one trailing punctuation character.
QString bareWord(const QString &stWord)
{
    QString st = stWord.trimmed();
    // Only one character goes, so "ABC," becomes "ABC" but "ABC?!" becomes "ABC?".
    if (!st.isEmpty() && st.back().isPunct())
        st.chop(1);
    return st;
}

bool isLocatorWord(QString st)
{
    return isValidLocator(st);
}

bool isCallWord(const QString &st)
{
    // A word that passes both tests counts as a locator, not as a call.
    return isValidCallCached(st) && !isLocatorWord(st);
}

QString myCall()
{
    CMainServices *pMain = CMainServices::instance();
    return pMain ? pMain->myCall() : QString();
}

bool contestRunning()
{
    CMainServices *pMain = CMainServices::instance();
    return pMain && pMain->isContestRunning();
}

QString classForState(int iState)
{
    // States 2 and 3 share a class, and a state not listed here, such as 4, falls to
    // classNotAllowed. State 0 is also what the callers get when there are no main services to
    // ask.
    switch (iState) {
    case 0:
        return QStringLiteral("classQsoBefore");
    case 1:
        return QStringLiteral("classNewCall");
    case 2:
    case 3:
        return QStringLiteral("classNewMult");
    case 101:
        return QStringLiteral("classNewCountry");
    default:
        return QStringLiteral("classNotAllowed");
    }
}

} // namespace

QString CRxView::spanClassForState(int iState)
{
    return classForState(iState);
}

// Data and status go into two parallel vectors under one mutex, so entry i of one belongs to entry
// i of the other. Whoever appends or removes must treat both within the same lock.
void CRxView::queueRx(uint32_t uData, uint32_t uStatus)
{
    // The wait is short so that a decoding thread is not held up by the drain; after 10 ms without
    // the lock the character is given up.
    if (!tryLockFor(m_mutexRxQueue, kQueueLockMs))
        return;
    m_vecRxData.append(uData);
    m_vecRxStatus.append(uStatus);
    m_mutexRxQueue.unlock();
}

void CRxView::slotCharReceived(QChar ch)
{
    // A signal from a mode that is no longer the current one may still arrive, and its text must
    // not mix with the new mode's.
    if (sender() != m_pMode)
        return;
    // Received characters are dropped while transmitting. The echo slot has no such test, which is
    // how the sent text still gets into the queue.
    if (m_pMode && m_pMode->isTxOn())
        return;
    queueRx(ch.unicode(), 0);
}

void CRxView::slotEchoCharReceived(QChar ch)
{
    queueRx(ch.unicode(), 0);
}

void CRxView::slotModeDataReceived(uint32_t uData, uint32_t uStatus)
{
    if (sender() != m_pMode)
        return;
    if (m_pMode && m_pMode->isTxOn())
        return;
    // Hell values bypass the queue, so they reach neither the log buffer nor the line analysis,
    // and their status is ignored.
    if (m_bHell) {
        // One grey value of the raster's column; no text view, no raster.
        if (auto *pView = qobject_cast<CRxViewTextEdit *>(centralWidget()))
            pView->addColumnValue(uData);
        return;
    }
    queueRx(uData, uStatus);
}

void CRxView::onTimerTick()
{
    // Local and UTC time share their seconds; the window's clock lets tests
    // step into a new minute.
    const int iSecond = utcNow().time().second();
    // A second smaller than the last one means that a minute has passed: 59 then 0, or 58 then 1
    // when a tick came late. Waiting for exactly 0 would miss the second case.
    if (iSecond < m_iLastTickSecond) {
        addLogNote(QStringLiteral("Updale log"), QString());
        // The write precedes this tick's drain, so characters still queued now go to disk with a
        // later write.
        writeRxLog();
        if (m_pMode)
            saveModeSettings(m_pMode);
    }
    m_iLastTickSecond = iSecond;
    // The clear comes before the drain, so what is drained in this tick already appears in the
    // emptied view.
    if (m_bClearRequest) {
        m_bClearRequest = false;
        if (auto *pView = qobject_cast<CRxViewTextEdit *>(centralWidget()))
            pView->clear();
    }
    processRxQueues();
}

void CRxView::processRxQueues()
{
    // Swapping with empty vectors takes the whole queue in one step, so the lock is not held
    // during the slow text work below. If the lock is not obtained, both stay empty and nothing is
    // shown this time.
    QVector<quint32> vecData;
    QVector<quint32> vecStatus;
    if (tryLockFor(m_mutexRxQueue, kDrainLockMs)) {
        vecData.swap(m_vecRxData);
        vecStatus.swap(m_vecRxStatus);
        m_mutexRxQueue.unlock();
    }

    // The log pass comes first and needs no text view, so the log buffer fills even when the
    // central widget is of another kind.
    for (const quint32 uCode : qAsConst(vecData)) {
        // Only the low seven bits count, here and in the view: 0xE9 becomes 0x69, the letter "i".
        const char c = static_cast<char>(uCode & 0x7f);
        // The empty character a mode sends with a message's start marker
        // is no text: the log stays a text file.
        if (c == 0)
            continue;
        // A run of line ends gives one break in the log, so "\r\n" is not doubled and empty lines
        // vanish. The last character is a member, so this also holds for a pair split between two
        // drains.
        if (isLineEnd(c)) {
            if (!isLineEnd(m_chLastLogChar))
                m_stRxLog += QStringLiteral("\r\n");
        } else {
            m_stRxLog += QLatin1Char(c);
        }
        m_chLastLogChar = c;
        if (isLineEnd(c)) {
            // Trace text waits for a line end so that it does not cut a received line in two. It
            // is cleared at once, so the second half of a "\r\n" pair finds nothing more to add.
            const bool bHadTrace = !m_stTrace.isEmpty();
            m_stRxLog += m_stTrace;
            if (bHadTrace)
                m_stRxLog += QStringLiteral("\r\n");
            m_stTrace.clear();
        }
    }

    auto *pView = qobject_cast<CRxViewTextEdit *>(centralWidget());
    if (vecData.isEmpty() || !pView)
        return;
    QTextDocument *pDoc = pView->document();
    // A full document deletes its oldest blocks when new ones come in. With the menu open it gets
    // room for one more block per drain instead.
    if (pView->m_bMenuOpen && pDoc->maximumBlockCount() > 0 && pDoc->blockCount() == pDoc->maximumBlockCount())
        pDoc->setMaximumBlockCount(pDoc->maximumBlockCount() + 1);

    // The selection is kept as two plain numbers, because a cursor standing at the end of the
    // document would move along with the inserted text.
    const QTextCursor selection = pView->textCursor();
    const bool bSelection = selection.hasSelection();
    const int iSelStart = selection.selectionStart();
    const int iSelEnd = selection.selectionEnd();

    // The transmit state at drain time decides for the whole batch. Sent text goes in character by
    // character, without markers, clear requests or line analysis.
    if (m_pMode && m_pMode->isTxOn()) {
        QTextCursor cursor(pDoc);
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat format = cursor.charFormat();
        format.setForeground(globalSettings ? globalSettings->textColor(kTextColorSent)
                                            : CGlobalSettings::defaultTextColor(kTextColorSent));
        format.setFontWeight(QFont::Bold);
        format.setProperty(kSpanClassProperty, QStringLiteral("classSentText"));
        cursor.setCharFormat(format);
        for (const quint32 uCode : qAsConst(vecData))
            cursor.insertText(QString(QLatin1Char(static_cast<char>(uCode & 0x7f))));
    } else {
        for (int i = 0; i < vecData.size(); ++i)
            showReceived(pView, static_cast<char>(vecData.at(i) & 0x7f), vecStatus.value(i));
    }

    if (bSelection) {
        // The anchor goes to the start and the position to the end, so the restored selection runs
        // forward whichever way it was drawn.
        QTextCursor restore(pDoc);
        restore.setPosition(iSelStart);
        restore.setPosition(iSelEnd, QTextCursor::KeepAnchor);
        pView->setTextCursor(restore);
    }
    // Moving to the end drops a selection, so one outlives the drain only while the view is
    // paused.
    if (!pView->m_bPaused)
        pView->moveCursor(QTextCursor::End);
}

// Characters are appended plainly until a blank arrives. Then the finished word is cut out of the
// document and put back, as a coloured span if it is a call, and the blank follows. A word
// therefore gets its colour only once it is complete.
void CRxView::showReceived(CRxViewTextEdit *pView, char c, quint32 uStatus)
{
    QString stMarker;
    if (uStatus & kStatusStartOfMessage)
        stMarker = QStringLiteral("\n<SOM>\n");
    // With both bits set, the end marker replaces the start marker.
    if (uStatus & kStatusEndOfMessage)
        stMarker = QStringLiteral("\n<EOM>\n");
    // This must precede the cursor below, so that the character which carries the clear bit lands
    // in the emptied document.
    if (uStatus & kStatusClear) {
        pView->clear();
        addLogNote(QStringLiteral("Clear Rx"), QString());
    }
    QTextCursor cursor(pView->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format = cursor.charFormat();
    format.setForeground(m_colorRx);
    if (!isBlank(c)) {
        cursor.setCharFormat(format);
        // The empty character that starts a message has no glyph: the font
        // would draw a box. The receive-text log keeps it.
        cursor.insertText(c ? stMarker + QLatin1Char(c) : stMarker);
        return;
    }

    // The line up to the blank: what it holds, and its last word re-inserted.
    const SLineAnalysis line = analyseLine(cursor);
    static const QRegularExpression s_blanks(QStringLiteral("\\s+"));
    // The word begins one past the start of the last run of blanks. In "CQ ABC" that run starts at
    // 2, so the word starts at 3; with no blank, -1 + 1 gives the start of the line.
    int iLastBlank = -1;
    for (auto it = s_blanks.globalMatch(line.stText); it.hasNext();)
        iLastBlank = it.next().capturedStart();
    cursor.setPosition(line.iStart + iLastBlank + 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const QString stWord = cursor.selectedText();
    const QString stBare = bareWord(stWord);
    // The received text is text: only the span below is markup.
    QString stHtml = stWord.toHtmlEscaped();
    const QString stOwn = myCall();
    QString stClass;
    // The analysis skips the own call, so a line holding no other call leaves iLastCall at -1; the
    // comparison lets the own call be coloured all the same.
    if (isCallWord(stBare) && (line.iLastCall >= 0 || stBare == stOwn)) {
        stClass = stBare == stOwn ? QStringLiteral("classYourCall") : classForState(line.iState);
        stHtml = QStringLiteral("<span class=") + stClass + QLatin1Char('>') + stHtml + QStringLiteral("</span>");
    }
    // The word is empty at the second of two blanks or at a blank that opens a line. There is
    // nothing to put back then.
    if (stWord.isEmpty()) {
        cursor.clearSelection();
    } else {
        // The start must be read before insertHtml, which replaces the selection and leaves the
        // cursor behind the new text. Start and new position then enclose the word.
        const int iWordStart = cursor.selectionStart();
        cursor.insertHtml(stHtml);
        if (!stClass.isEmpty()) {
            // The class stays with the text for later colour changes.
            QTextCursor span(pView->document());
            span.setPosition(iWordStart);
            span.setPosition(cursor.position(), QTextCursor::KeepAnchor);
            QTextCharFormat tag;
            tag.setProperty(kSpanClassProperty, stClass);
            // Merging adds the property alone and leaves the look that came with the markup.
            span.mergeCharFormat(tag);
        }
    }
    // The blank as text: an HTML fragment would lose it at its edge.
    cursor.movePosition(QTextCursor::End);
    // Back to the receive format, or the blank and what follows would take on the look of the
    // span.
    cursor.setCharFormat(format);
    // A line end is held back until after the marker, so that the marker belongs to the line being
    // closed.
    if (!isLineEnd(c))
        cursor.insertText(QString(QLatin1Char(c)));
    if (!stMarker.isEmpty())
        cursor.insertText(stMarker);
    if (isLineEnd(c))
        cursor.insertText(QStringLiteral("\n"));
}

// Finds the last call in the line and its QSO state, and on the way passes calls, report and
// exchange to the log. It runs at each blank over the whole line so far, so the same word can be
// reported several times; receivers must tolerate repeats.
CRxView::SLineAnalysis CRxView::analyseLine(QTextCursor cursor)
{
    SLineAnalysis a;
    cursor.movePosition(QTextCursor::End);
    // In a wrapped paragraph this is the start of the row on screen, not of the paragraph.
    cursor.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
    a.stText = cursor.selectedText();
    a.iStart = cursor.selectionStart();
    // Splitting at single blanks keeps empty words, so a double blank adds one to the distances
    // measured below.
    QStringList words = a.stText.split(QLatin1Char(' '));

    const QString stOwn = myCall();
    const bool bContest = contestRunning();
    int iCQ = -1, iTU = -1, iTEST = -1, iCandidate = -1, iReport = -1, iExchange = -1;
    for (int i = 0; i < words.size(); ++i) {
        const QString &w = words.at(i);
        const QString t = bareWord(w);
        // Containing "CQ" is enough, so run-together text such as "CQCQ" counts. The order of
        // these tests matters: "CQTEST" is taken as CQ and not as TEST.
        if (w.size() >= 2 && w.contains(QLatin1String("CQ"))) {
            iCQ = i;
            continue;
        }
        if (w.size() >= 2 && w.contains(QLatin1String("TU"))) {
            iTU = i;
            continue;
        }
        if (w.size() >= 4 && w.contains(QLatin1String("TEST"))) {
            iTEST = i;
            continue;
        }
        if (t == stOwn)
            continue;
        if (t.size() >= 3 && isCallWord(t)) {
            a.iLastCall = i;
            // Each call in the line is looked up, and the last one's state remains in the result.
            QsoData query;
            query.uiRecId = kQsoStateQueryRecIdU;
            query.stCall = t.toUpper();
            query.stMyCall = stOwn;
            query.stMode = m_stSubModeName.isEmpty() ? m_stModeName : m_stSubModeName;
            CMainServices *pMain = CMainServices::instance();
            query.stBand = pMain ? pMain->currentQsoBand() : QString();
            const QMap<uint, int> states = pMain ? pMain->getQsoStates({query}) : QMap<uint, int>();
            a.iState = states.value(kQsoStateQueryRecIdU, 0);
            // After a CQ the call may be the next word or the one after, as in "CQ TEST ABC" with
            // CQ at 0 and the call at 2. With no CQ so far, only the word directly after TU
            // qualifies.
            if (iCQ >= 0) {
                if (i == iCQ + 1 || i == iCQ + 2)
                    iCandidate = i;
            } else if (iTU >= 0 && i == iTU + 1) {
                iCandidate = i;
            }
            continue;
        }
        if (!bContest) {
            // The test cuts "JO62-599"-like words; the cut word stays.
            if (isValidLocator(words[i]))
                continue;
        }
        // The first report in the line wins; its repeats are passed over below.
        if (iReport == -1 && (words.at(i) == QLatin1String("599") || words.at(i) == QLatin1String("5NN"))) {
            iReport = i;
            continue;
        }
        // The last word that differs from the report becomes the exchange: in "5NN 5NN 12" word 1
        // equals the report and word 2 is taken.
        if (bContest && iReport >= 0 && words.at(i) != words.at(iReport))
            iExchange = i;
    }

    CMainServices *pMain = CMainServices::instance();
    // Only search and pounce grabs calls by itself. A candidate after CQ or TU goes first;
    // otherwise the word before TEST is tried, which needs TEST at index 1 or later.
    if (pMain && pMain->isSearchAndPounce()) {
        if (iCandidate >= 0) {
            slotGraberCallsign(this, words.at(iCandidate).trimmed());
        } else if (iTEST >= 1) {
            const QString stBefore = words.at(iTEST - 1).trimmed();
            if (isValidCallCached(stBefore))
                slotGraberCallsign(this, stBefore);
        }
    }
    // This is kept outside search and pounce too; a line without a call leaves the former value.
    if (a.iLastCall >= 0)
        m_stGrabCall = words.at(a.iLastCall).trimmed();
    if (iReport >= 0) {
        QString stReport = words.at(iReport);
        stReport.replace(QLatin1String("5NN"), QLatin1String("599"));
        emit signalLogRstChanged(stReport);
    }
    if (iExchange >= 0)
        slotGraberExch(this, words.at(iExchange));
    return a;
}

void CRxView::writeRxLog()
{
    // With logging off the buffer must still be emptied, since the drain goes on filling it.
    if (!m_bRxViewLogEnabled) {
        m_stRxLog.clear();
        return;
    }
    if (m_stRxLog.isEmpty())
        return;
    const QString stDir = rxLogDir();
    if (!QDir().mkpath(stDir))
        return;
    // Each view gets one file per day; view 2 writes to names beginning with "Kova4.Rx2.". The day
    // is that of the write, not of the reception.
    const QString stName = QStringLiteral("Kova4.Rx") + QString::number(m_iViewNumber) + QLatin1Char('.')
                           + utcNow().date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral(".txt");
    QFile file(stDir + QLatin1Char('/') + stName);
    // ReadWrite creates a missing file and does not truncate an existing one; the seek to its end
    // then makes the write an append. On failure the buffer waits for the next minute.
    if (!file.open(QIODevice::ReadWrite))
        return;
    file.seek(file.size());
    const QByteArray bytes = m_stRxLog.toLatin1();
    // Only what reached the disk leaves the buffer.
    if (file.write(bytes) == bytes.size() && file.flush())
        m_stRxLog.clear();
    file.close();
}

void CRxView::slotGraberCallsign(QObject *, QString stCall)
{
    QsoData spot;
    spot.stateFlags |= kQsoQueryFlag;
    spot.uiRecId = kQsoStateQueryRecIdU;
    spot.stCall = stCall;
    spot.stMode = m_stSubModeName.isEmpty() ? m_stModeName : m_stSubModeName;
    CMainServices *pMain = CMainServices::instance();
    spot.stBand = pMain ? pMain->currentQsoBand() : QString();
    // The frequency stays 0 unless both a spectrum and a mode exist. Otherwise an origin of
    // 14070000 and an audio frequency of 1500 give 14071500.
    spot.uiFqRx = 0;
    // Where the call sits on the band: the mode's audio frequency above the
    // spectrum's scale origin.
    if (m_pSpectrum && m_pMode)
        spot.uiFqRx = static_cast<uint>(m_pMode->rxFrequency() + m_pSpectrum->baseFq());
    if (pMain)
        pMain->addQsoSpot(spot, kGrabSpotState, kGrabSpotSource);
}

void CRxView::slotGraberRST(QObject *, QString stRst)
{
    stRst.replace(QLatin1String("5NN"), QLatin1String("599"));
    emit signalLogRstChanged(stRst);
}

QString CRxView::mostFrequentPiece(const QString &stExchange)
{
    // Repeats joined by dashes are settled by majority: "123-123-128" yields "123".
    if (!stExchange.contains(QLatin1Char('-')))
        return stExchange;
    QMap<QString, int> counts; // ordered: the first of the most frequent is the smallest
    for (const QString &stPiece : stExchange.split(QLatin1Char('-')))
        ++counts[stPiece];
    QString stBest;
    int iBest = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        // The strict comparison keeps the earlier key on a tie, so "13-12" yields "12".
        if (it.value() > iBest) {
            iBest = it.value();
            stBest = it.key();
        }
    }
    return stBest;
}

void CRxView::slotGraberExch(QObject *, QString stExchange)
{
    // The repeats are reduced first, so that the contest's check sees one exchange and not the
    // joined string.
    stExchange = mostFrequentPiece(stExchange);
    CMainServices *pMain = CMainServices::instance();
    if (pMain && pMain->isContestRunning() && pMain->isExchValid(stExchange))
        emit signalLogExchChanged(stExchange);
}

// The answer goes back through iResult, so the signal must be connected directly for the mode to
// read it. A call from another sender leaves iResult as it was.
void CRxView::slotCheckCall(QString stCall, double dFrequency, bool bShowBookMarks, int &iResult)
{
    if (!m_pMode || sender() != m_pMode)
        return;
    QsoData query;
    query.stateFlags |= kQsoQueryFlag;
    query.uiRecId = kQsoStateQueryRecIdU;
    query.stCall = stCall;
    query.stMode = m_stModeName;
    // 14074.5 becomes 14074500. The band is derived from this value, not from the current QSO band
    // as for a grabbed call.
    query.uiFqRx = static_cast<uint>(dFrequency * 1000.0);
    query.stBand = bandNameForFrequency(query.uiFqRx, query.stMode);
    CMainServices *pMain = CMainServices::instance();
    // The state is read before the spot is added, so the answer cannot reflect this call's own
    // spot.
    const int iState = pMain ? pMain->getQsoStates({query}).value(kQsoStateQueryRecIdU, 0) : 0;
    if (bShowBookMarks && pMain)
        pMain->addQsoSpot(query, kCheckCallSpotState, kCheckCallSpotSource);
    iResult = iState;
}

void CRxView::slotJTSetLogData(qint32 DataType, QString Data, QString)
{
    CMainServices *pMain = CMainServices::instance();
    // Types 1 to 3 all set the received report, and unknown types are ignored. Types 7 and 8 act
    // on the QSO itself and do nothing without main services.
    switch (DataType) {
    case 1:
    case 2:
    case 3:
        emit signalRxRstChanged(Data);
        break;
    case 4:
        emit signalTxRstChanged(Data);
        break;
    case 5:
        emit signalLogCallChanged(Data);
        break;
    case 6:
        emit signalLogLocatorChanged(Data);
        break;
    case 7:
        if (pMain)
            pMain->clearQSO();
        break;
    case 8:
        if (pMain)
            pMain->saveQSO(false);
        break;
    default:
        break;
    }
}

/*
 * Feeds a mode's transmitter with text from an editor. Added text and macro parts wait in lists
 * until a 100 ms GUI timer inserts them; each change of the document refreshes a snapshot, and the
 * playback thread pulls characters from that snapshot up to the send limit, which follows the text
 * cursor. One mutex guards the snapshot, the positions and the inserted call; atomic flags and
 * queued calls carry the supply's results back to the GUI thread. Control characters in the text
 * end a transmission, start the next macro part or switch the source. Auto-CQ state 1 means
 * sending, 2 counting down to the next repetition.
 */
#include "textviews/txview.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "textviews/rxview.h"
#include "textviews/trylock.h"
#include "textviews/txviewtextedit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>

#include <chrono>
#include <mutex>

Q_LOGGING_CATEGORY(lcTxView, "kova.txview")

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerTxViewResources()
{
    Q_INIT_RESOURCE(textviews);
}

namespace {

// Limits how long the playback thread and the text-change handler wait for each other; both give
// up after it and rely on a later call.
constexpr std::chrono::milliseconds kLockWait {10};

// The control characters of the buffer and how the view shows them: a
// picture in front of the (transparent) character for the two ends of a
// transmission, the transparent character alone for the others.
struct SControlChar
{
    ushort code;
    const char *picture; // null: invisible only
};
// 178 and 186 have no case in slotGetData, so they are hidden in the view but still go to the mode
// as data, as 26 does.
constexpr SControlChar kControlChars[] = {
    {26, nullptr},
    {155, nullptr},
    {166, nullptr},
    {167, nullptr},
    {177, nullptr},
    {178, nullptr},
    {186, nullptr},
    {187, nullptr},
    {174, ":/res/RxTx/w_rx.png"},
    {176, ":/res/RxTx/w_rx_and_clear.png"},
};

enum : ushort {
    kEndOfPart = 26,
    kPicture = 155,
    kInsertCall = 166,
    kEndTx = 174,
    kEndTxAndClear = 176,
    kLogBarSourceOn = 177,
    kLogBarSourceOff = 187,
    kParagraph = 0x2029,
};

// The transmit-window tags, in the order they are looked for.
enum class TagAction { LineBreakAndTx, RemoveAndTx, RemoveAndClear };
struct STxTag
{
    const char *tag;
    TagAction action;
};
// AddTxText acts on the first entry found and ignores the rest, so the order decides. The closing
// bracket keeps <TX> from matching inside <TXCLEAR>.
constexpr STxTag kTxTags[] = {
    {"<TX>", TagAction::LineBreakAndTx},
    {"<TUNE>", TagAction::RemoveAndTx},
    {"<TXCLEAR>", TagAction::RemoveAndClear},
    {"<CLEARTX>", TagAction::RemoveAndClear},
    {"<CLEARTXWINDOW>", TagAction::RemoveAndClear},
};
// Left open at the end because a colon and the period follow, as in <AUTOCQ:30>.
constexpr const char *kAutoCqTags[] = {"<AUTOCQ", "<ASAUTOCQ"};

// Fully transparent, not removed: the character must stay in the document for the snapshot to hold
// it and the supply to act on it.
const QString kInvisibleOpen = QStringLiteral("<span style=\"color:rgba(0,0,0,0);\">");
const QString kInvisibleClose = QStringLiteral("</span>");

} // namespace

CTxView::CTxView(QWidget *parent) : QMainWindow(parent)
{
    static std::once_flag s_resources;
    // Once per process, however many transmit windows are made.
    std::call_once(s_resources, &registerTxViewResources);
    setWindowTitle(tr("TX"));
    m_pTextEdit = new CTxViewTextEdit(this);
    m_pTextEdit->setObjectName(QStringLiteral("TxEdit"));
    setCentralWidget(m_pTextEdit);
    connect(m_pTextEdit, &QTextEdit::textChanged, this, &CTxView::slotCentralViewTextChanged);
    if (!g_stSettingsFile.isEmpty()) {
        Settings settings;
        settings.beginGroup(QStringLiteral("TXview"));
        const QString stFont = settings.value(QStringLiteral("font")).toString();
        QFont font;
        // A stored string that does not parse leaves the editor's default font.
        if (!stFont.isEmpty() && font.fromString(stFont))
            m_pTextEdit->setFont(font);
    }
    statusBar()->layout()->setContentsMargins(1, 1, 1, 1);
    statusBar()->layout()->setSpacing(1);

    m_timerUpdate.setInterval(100);
    connect(&m_timerUpdate, &QTimer::timeout, this, &CTxView::AsyncUpdateTimerTick);
    m_timerUpdate.start();
}

CTxView::~CTxView()
{
    m_timerUpdate.stop();
    if (!g_stSettingsFile.isEmpty()) {
        Settings settings;
        settings.beginGroup(QStringLiteral("TXview"));
        settings.setValue(QStringLiteral("font"), m_pTextEdit->font().toString());
    }
    // Ends a running auto-CQ and transmission and cuts the mode's direct connections, which would
    // otherwise call into a destroyed object.
    SetMode(nullptr, QString());
    qCInfo(lcTxView) << "CTxView::~CTxView()";
}

// The old mode is switched off and loses its controls and connections before the new one is
// stored, so setting the same mode again does not connect it twice. Null just detaches.
void CTxView::SetMode(CKovMode *pMode, const QString &stModeName)
{
    // Comes first because stopping also switches the transmission off, which belongs to the old
    // mode.
    if (m_iAutoCqState.load() > 0)
        slotStopAutoCQ();
    m_stModeName = stModeName;
    if (m_pMode) {
        m_pMode->setTxOn(false, false);
        m_pMode->removeControls(this, true);
        disconnect(m_pMode, &CKovMode::signalGetChar, this, &CTxView::slotGetChar);
        disconnect(m_pMode, &CKovMode::signalGetData, this, &CTxView::slotGetData);
        disconnect(m_pMode, &CKovMode::signalStopAutoCQ, this, &CTxView::slotStopAutoCQ);
    }
    if (m_hubLink)
        disconnect(m_hubLink);
    m_hubLink = {};
    m_pMode = pMode;
    if (!m_pMode)
        return;
    // The answer travels back through the pointers: never queued.
    connect(m_pMode, &CKovMode::signalGetChar, this, &CTxView::slotGetChar, Qt::DirectConnection);
    connect(m_pMode, &CKovMode::signalGetData, this, &CTxView::slotGetData, Qt::DirectConnection);
    connect(m_pMode, &CKovMode::signalStopAutoCQ, this, &CTxView::slotStopAutoCQ);
    m_pMode->installControls(this, true);
    // Macro parts still waiting go on under the new mode.
    processNextPart();
    // A call typed into the log bar ends a voice auto-CQ.
    if (m_stModeName == QLatin1String("SSB"))
        m_hubLink = connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalLogBarCallChanged, this,
                            &CTxView::slotStopAutoCQ);
}

void CTxView::applyCatSettings(const CCatSettings &settings)
{
    if (m_pMode)
        m_pMode->onCommand(KovModeCmd::CwLowerSideband, settings.m_bCwInLSB ? 1 : 0, 0, 0);
}

void CTxView::setLogBar(LogBar *pLogBar)
{
    // The old bar's connection must go first, or its later destruction would set the pointer to
    // the new bar to null.
    if (LogBar *pOld = m_pLogBar.load())
        disconnect(pOld, &QObject::destroyed, this, nullptr);
    m_pLogBar.store(pLogBar);
    if (pLogBar)
        connect(pLogBar, &QObject::destroyed, this, [this] { m_pLogBar.store(nullptr); });
}

QString CTxView::snapshot()
{
    std::lock_guard<std::mutex> lock(m_mutexTx);
    return m_stTxSnapshot;
}

int CTxView::sentPos()
{
    std::lock_guard<std::mutex> lock(m_mutexTx);
    return m_iSentPos;
}

int CTxView::sendLimit()
{
    std::lock_guard<std::mutex> lock(m_mutexTx);
    return m_iSendLimit;
}

void CTxView::setSendLimit(int iLimit)
{
    std::lock_guard<std::mutex> lock(m_mutexTx);
    m_iSendLimit = iLimit;
}

// ---- text in -------------------------------------------------------------

void CTxView::AddTxText(const QString &stText, int iKind)
{
    qCInfo(lcTxView) << "AddTxText" << stText << iKind;
    // Text added while auto-CQ sends is what the next repetition sends.
    if (m_iAutoCqState.load() == 1)
        m_stAutoCqText = stText;
    // The tags are looked for in the unchanged text and edited in this copy.
    QString st = stText;
    bool bTxOn = false;
    for (const STxTag &tag : kTxTags) {
        const QString stTag = QLatin1String(tag.tag);
        if (!stText.contains(stTag))
            continue;
        switch (tag.action) {
        case TagAction::LineBreakAndTx:
            st.replace(stTag, QStringLiteral("\r\n"));
            bTxOn = true;
            break;
        case TagAction::RemoveAndTx:
            st.remove(stTag);
            bTxOn = true;
            break;
        case TagAction::RemoveAndClear:
            st.remove(stTag);
            // This only raises the clear flag and resets the positions. The timer clears the
            // editor before it inserts waiting text, so the text queued below survives.
            ClearTX();
            break;
        }
        break;
    }
    // Leading white space shrinks to one line break if it held one, else to nothing: "<TX>  CQ"
    // has become a line break, two blanks and CQ, and ends as a line break and CQ.
    int iBlank = 0;
    while (iBlank < st.size() && st.at(iBlank).isSpace())
        ++iBlank;
    if (iBlank > 0) {
        const bool bNewLine = st.left(iBlank).contains(QLatin1Char('\n'));
        st.remove(0, iBlank);
        if (bNewLine)
            st.prepend(QStringLiteral("\r\n"));
    }
    // The scan is done: variable values get their brackets back.
    m_listPendingText.append(MacroValue::plain(st));
    if (bTxOn && m_pRxView)
        m_pRxView->setModeTx(1);
}

// True means the tag was dealt with here; on false AddMacro hands it to the main services. The tag
// may stand anywhere in the string.
bool CTxView::ProcessMacro(const QString &stTag)
{
    if (m_pRxView)
        m_pRxView->addLogNote(QStringLiteral("ProcessMacro"), stTag);
    for (const STxTag &tag : kTxTags) {
        if (!stTag.contains(QLatin1String(tag.tag)))
            continue;
        if (tag.action == TagAction::RemoveAndClear)
            ClearTX();
        else if (m_pRxView)
            m_pRxView->setModeTx(1);
        return true;
    }
    for (const char *psz : kAutoCqTags) {
        if (stTag.contains(QLatin1String(psz))) {
            startAutoCq(stTag);
            return true;
        }
    }
    return false;
}

// Reads the period and keeps the text around the tag: "CQ CQ<AUTOCQ:30> DE" gives 30 seconds and
// "CQ CQ DE". Nothing is stored until every check has passed, so a malformed tag leaves a running
// auto-CQ as it was. The mode must be transmitting by the next timer tick, or that tick stops the
// auto-CQ.
void CTxView::startAutoCq(const QString &stPart)
{
    int iStart = -1;
    for (const char *psz : kAutoCqTags) {
        const int i = stPart.indexOf(QLatin1String(psz));
        if (i >= 0 && (iStart < 0 || i < iStart))
            iStart = i;
    }
    // With no tag found the search starts from -1; its result is then unused, as the check below
    // returns first.
    const int iEnd = stPart.indexOf(QLatin1Char('>'), iStart);
    if (iStart < 0 || iEnd < 0)
        return;
    const QString stInner = stPart.mid(iStart + 1, iEnd - iStart - 1);
    const int iColon = stInner.indexOf(QLatin1Char(':'), 1);
    if (iColon < 1)
        return;
    // Digits only, since toInt() would also take a sign or surrounding blanks.
    static const QRegularExpression s_reWhole(QStringLiteral("^[0-9]+$"));
    const QString stPeriod = stInner.mid(iColon + 1);
    if (!s_reWhole.match(stPeriod).hasMatch())
        return;
    bool bOk = false;
    const int iPeriod = stPeriod.toInt(&bOk);
    // toInt() fails on a number too large for an int; zero would leave nothing to count down.
    if (!bOk || iPeriod <= 0)
        return;
    // Stored before the state: once that is 1, the playback thread may copy the period into the
    // countdown.
    m_iAutoCqPeriod.store(iPeriod);
    m_stAutoCqText = stPart.left(iStart) + stPart.mid(iEnd + 1);
    m_iAutoCqState.store(1);
}

void CTxView::fireAutoCq()
{
    // Also reached after a stop, when the status refresh finds the countdown below 1. The text is
    // empty and the period -1 by then, so nothing is sent.
    if (m_stAutoCqText.isEmpty() || m_iAutoCqPeriod.load() < 1)
        return;
    // Set before AddTxText, which in state 1 stores its argument as the text to repeat. After the
    // first repetition that text contains <TX>, so the tag is not added twice.
    m_iAutoCqState.store(1);
    ClearTX();
    const QString stText = m_stAutoCqText;
    AddTxText(stText.contains(QLatin1String("<TX>")) ? stText : QStringLiteral("<TX>") + stText, 0);
}

void CTxView::slotStopAutoCQ()
{
    if (m_iAutoCqState.load() <= 0)
        return;
    m_iAutoCqState.store(0);
    m_iAutoCqPeriod.store(-1);
    m_stAutoCqText.clear();
    m_iAutoCqCountdown.store(0);
    // Makes the next tick replace the auto-CQ message with an empty one.
    m_bStatusDirty = true;
    if (m_pRxView)
        m_pRxView->setModeTx(0);
}

// Does not touch the document; the next timer tick empties it. The flag goes up first so that the
// supply stops reading the old snapshot at once. Takes the mutex, which is not recursive, so it
// must not be called with the mutex held.
void CTxView::ClearTX()
{
    m_bClearPending.store(true);
    std::lock_guard<std::mutex> lock(m_mutexTx);
    m_iSentPos = m_iMarkedPos = m_iSendLimit = 0;
}

// Appends the parts and runs the oldest one waiting. A command leads straight to the next part; a
// text stops the chain until the supply reads its end mark and the timer calls processNextPart.
// For text, command, text, the command therefore runs only after the first text was pulled.
void CTxView::AddMacro(const QList<SMacroPart> &parts)
{
    m_listParts += parts;
    if (m_listParts.isEmpty())
        return;
    // Taken off the list before it runs, because a command can lead back here, for instance
    // through SetMode, and would otherwise run again.
    const SMacroPart part = m_listParts.takeFirst();
    if (part.kind == SMacroPart::Text) {
        if (m_pRxView)
            m_pRxView->addLogNote(QStringLiteral("AddMacro"), part.text);
        // The next part starts once the supply pulls this part's end mark.
        AddTxText(part.text, 0);
    } else if (part.kind == SMacroPart::Command) {
        qCInfo(lcTxView) << "runSingleMacro first";
        if (!ProcessMacro(part.text)) {
            qCInfo(lcTxView) << "runSingleMacro second";
            if (CMainServices *pMain = CMainServices::instance())
                pMain->runSingleMacro(part.text);
        }
        processNextPart();
    }
}

void CTxView::processNextPart()
{
    if (!m_listParts.isEmpty())
        AddMacro({});
}

// ---- the view --------------------------------------------------------------

QString CTxView::chunkToHtml(const QString &stChunk) const
{
    QString st = stChunk;
    // One line break in the view (a bare CR would show as a blank); the
    // supply sends it as a line feed.
    st.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    st.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    st.replace(QChar(kParagraph), QLatin1Char('\n'));
    // Escapes the text, so that a typed "<" is not read as markup, and keeps runs of blanks. The
    // spans for control characters must be added after this, or they would be escaped too.
    QString stHtml = Qt::convertFromPlainText(st, Qt::WhiteSpacePre);
    for (const SControlChar &c : kControlChars) {
        const QChar ch(c.code);
        if (!stHtml.contains(ch))
            continue;
        // The picture is a character of its own in the document, so 174 takes two positions: an
        // object replacement character, which the supply skips, and 174 itself.
        QString stShown = kInvisibleOpen + ch + kInvisibleClose;
        if (c.picture)
            stShown.prepend(QStringLiteral("<img src = '%1'/>").arg(QLatin1String(c.picture)));
        stHtml.replace(ch, stShown);
    }
    return stHtml;
}

void CTxView::slotCentralViewTextChanged()
{
    // While a clear is waiting the old text counts as gone already.
    const QString stText = m_bClearPending.load() ? QString() : m_pTextEdit->toPlainText();
    if (!tryLockFor(m_mutexTx, kLockWait))
        return; // the next change refreshes it
    std::lock_guard<std::mutex> lock(m_mutexTx, std::adopt_lock);
    m_stTxSnapshot = stText;
    // Keeps marked <= sent <= length when text is deleted: with 12 characters sent and the text
    // cut to 8, both positions fall to at most 8.
    m_iSentPos = qMin(m_iSentPos, m_stTxSnapshot.size());
    m_iMarkedPos = qMin(m_iMarkedPos, m_iSentPos);
}

void CTxView::AsyncUpdateTimerTick()
{
    if (m_bClearPending.load()) {
        m_pTextEdit->clear();
        // Lowered only after the editor is empty, so the supply cannot read the old snapshot in
        // between.
        m_bClearPending.store(false);
    }
    if (!m_listPendingText.isEmpty()) {
        // One piece per tick, in the order added.
        const QString stChunk = m_listPendingText.takeFirst();
        m_pTextEdit->moveCursor(QTextCursor::End);
        m_pTextEdit->insertHtml(chunkToHtml(stChunk));
        // The cursor has to stand behind the new text, as its position becomes the send limit
        // below.
        m_pTextEdit->moveCursor(QTextCursor::End);
    }

    int iMarked = 0;
    int iSent = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutexTx);
        iMarked = m_iMarkedPos;
        iSent = m_iSentPos;
        // Read and moved forward under one lock, so characters sent meanwhile are left for the
        // next tick and none is skipped.
        m_iMarkedPos = m_iSentPos;
    }
    // The document changes outside the lock: its change signal takes it.
    if (iMarked < iSent) {
        // Positions in the snapshot match positions in the document. Marked 3 and sent 7 underline
        // the characters 3 to 6.
        QTextCursor cursor(m_pTextEdit->document());
        cursor.setPosition(iMarked);
        cursor.setPosition(iSent, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontUnderline(true);
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setUnderlineColor(Qt::black);
        // Merging changes the underline only; the transparent colour of control characters stays.
        cursor.mergeCharFormat(format);
    }
    // What the operator types next is not underlined.
    QTextCharFormat typing = m_pTextEdit->currentCharFormat();
    if (typing.fontUnderline()) {
        typing.setFontUnderline(false);
        m_pTextEdit->setCurrentCharFormat(typing);
    }
    setSendLimit(m_pTextEdit->textCursor().position());

    // Ten ticks make about a second, the step in which the countdown runs.
    if (++m_iTickCount >= 10) {
        m_iTickCount = 0;
        if (m_iAutoCqState.load() > 0)
            m_bStatusDirty = true;
    }
    // The operator ended the transmission while the CQ text was sent.
    if (m_pMode && m_iAutoCqState.load() == 1 && !m_pMode->isTxOn()) {
        slotStopAutoCQ();
        m_bStatusDirty = true;
    }
    if (m_bStatusDirty) {
        m_bStatusDirty = false;
        QString stStatus;
        if (m_iAutoCqState.load() == 1) {
            stStatus = QStringLiteral("Auto CQ: Running...");
        } else {
            // Falls by one per status refresh. A period of 30 shows 29 first, and the refresh that
            // reaches 0 sends the text again.
            const int iLeft = m_iAutoCqCountdown.fetch_sub(1) - 1;
            if (iLeft > 0)
                stStatus = QStringLiteral("Auto CQ:%1sec, ESC to cancel").arg(iLeft, 3);
            else
                fireAutoCq();
        }
        if (CMainServices *pMain = CMainServices::instance())
            pMain->statusMessage(stStatus);
    }
    // Read and lowered in one step, so a mark the playback thread sets meanwhile is kept for the
    // next tick.
    if (m_bNextPartPending.exchange(false))
        processNextPart();
}

// ---- the character supply (playback thread) -------------------------------

void CTxView::slotGetChar(quint32 *pNextChar)
{
    uint32_t uData = 0;
    uint32_t uCommand = 0;
    slotGetData(&uData, &uCommand);
    // Puts the same 16-bit character in both halves: 65 becomes 0x00410041. The command is not
    // passed on, so the caller sees an end mark as 0.
    if (pNextChar)
        *pNextChar = uData + uData * 65536u;
}

void CTxView::slotGetData(uint32_t *pData, uint32_t *pCommand)
{
    uint32_t uDummy = 0;
    if (!pData)
        pData = &uDummy;
    if (!pCommand)
        pCommand = &uDummy;
    *pData = 0;
    *pCommand = 0;
    if (!tryLockFor(m_mutexTx, kLockWait))
        return; // costs one call, changes nothing
    std::lock_guard<std::mutex> lock(m_mutexTx, std::adopt_lock);

    const bool bCqSending = m_iAutoCqState.load() == 1;
    ushort ch = 0;
    // The sources in order of rank: the log bar while it is switched on, then an inserted call,
    // then the view. Each call takes at most one character.
    if (m_bLogBarSource.load()) {
        ch = logBarNextChar();
    } else if (!m_stInsertText.isEmpty()) {
        ch = m_stInsertText.at(0).unicode();
        m_stInsertText.remove(0, 1);
    } else if (m_iSentPos < m_iSendLimit) {
        // The size is checked as well because the send limit can lie beyond a snapshot that has
        // just become shorter.
        if (!m_bClearPending.load() && m_iSentPos < m_stTxSnapshot.size())
            ch = m_stTxSnapshot.at(m_iSentPos++).unicode();
        else if (bCqSending)
            ch = ' ';
    } else if (bCqSending) {
        ch = ' '; // the transmitter idles on spaces while the CQ is sent
    }

    // An exhausted view gives a space while a CQ is sent, so a zero here is a character 0 handed
    // over by the source itself.
    if (ch == 0 && bCqSending) {
        // Stored before state 2, or the timer could see that state with an old countdown and send
        // again at once.
        m_iAutoCqCountdown.store(m_iAutoCqPeriod.load());
        m_iAutoCqState.store(2);
        postToGui("switchTxOff");
    }
    // Cases that set ch to 0 consume the character without giving data; the caller gets 0 and the
    // next call goes on behind it.
    switch (ch) {
    case kEndTx:
    case kEndTxAndClear:
        if (m_iAutoCqState.load() == 1) {
            m_iAutoCqCountdown.store(m_iAutoCqPeriod.load());
            m_iAutoCqState.store(2);
        }
        *pCommand = 1;
        if (ch == kEndTxAndClear) {
            m_bClearPending.store(true);
            // Done by hand and not through ClearTX, which would take the mutex already held here.
            m_iSentPos = m_iMarkedPos = m_iSendLimit = 0;
        }
        postToGui("commitLogBarCall");
        ch = 0;
        m_bNextPartPending.store(true);
        break;
    case kLogBarSourceOn:
        m_bLogBarSource.store(true);
        ch = 0;
        break;
    case kLogBarSourceOff:
        m_bLogBarSource.store(false);
        ch = 0;
        break;
    case kInsertCall:
        // The call goes out from the next request on, one character each, before the view's text
        // continues.
        m_stInsertText = logBarPendingCall();
        postToGui("markLogBarCallSent");
        ch = 0;
        break;
    case kPicture:
    case QChar::ObjectReplacementCharacter: // the picture in front of 174 and 176
        ch = 0;
        break;
    case kParagraph:
        ch = '\n';
        break;
    case kEndOfPart:
        // The end mark also goes on to the mode as data, unlike the other control characters
        // handled above.
        m_bNextPartPending.store(true);
        break;
    default:
        break;
    }
    if (ch == 0)
        return;
    *pData = ch;
    // Runs on the playback thread with the mutex held, so nothing it calls directly may ask this
    // view for its snapshot, sent position or send limit.
    if (m_pRxView)
        m_pRxView->slotEchoCharReceived(QChar(ch));
}

// By name, so that Qt itself builds the queued call's event: the playback
// thread then allocates nothing that the GUI thread reads outside Qt's
// posted-event queue (a functor posted from here would be built in this
// file, and the race checker cannot see Qt's queue lock hand it over).
void CTxView::postToGui(const char *pszMethod)
{
    // The name is looked up at run time, so the method must be a slot or invokable; a misspelt
    // name compiles and shows up only in the assertion.
    const bool bPosted = QMetaObject::invokeMethod(this, pszMethod, Qt::QueuedConnection);
    Q_ASSERT(bPosted);
    Q_UNUSED(bPosted);
}

void CTxView::switchTxOff()
{
    if (m_pRxView)
        m_pRxView->setModeTx(0);
}

// ---- the log bar -----------------------------------------------------------

// Playback thread: the log bar guards its send-as-you-type buffer and its
// pending call itself.
ushort CTxView::logBarNextChar()
{
    // No log bar: the source has nothing to give and ends at once.
    LogBar *pLogBar = m_pLogBar.load();
    // The value returned without a bar passes through the supply's own switch, which then turns
    // the log bar source off.
    return pLogBar ? pLogBar->nextCallTxChar().unicode() : ushort(kLogBarSourceOff);
}

QString CTxView::logBarPendingCall()
{
    LogBar *pLogBar = m_pLogBar.load();
    return pLogBar ? pLogBar->pendingCallText() : QString();
}

// Posted by the supply when it reads 174 or 176, so that the commit runs on the GUI thread.
void CTxView::commitLogBarCall()
{
    if (LogBar *pLogBar = m_pLogBar.load())
        pLogBar->commitContestCall();
}

void CTxView::markLogBarCallSent()
{
    // Asking the bar for its call text marks that call as sent.
    if (LogBar *pLogBar = m_pLogBar.load())
        pLogBar->callText();
}

// ---- keys and menu ---------------------------------------------------------

void CTxView::keyPressEvent(QKeyEvent *pEvent)
{
    // Does not wait for the next tick, so the supply can reach the new cursor position at once.
    setSendLimit(m_pTextEdit->textCursor().position());
    pEvent->accept();
    if (!m_pMode || !m_pRxView)
        return;
    const int iKey = pEvent->key();
    const bool bEnter = iKey == Qt::Key_Return || iKey == Qt::Key_Enter;
    // Enter on the number pad carries the keypad flag, which would make Shift+Enter there look
    // like another combination.
    const Qt::KeyboardModifiers mods = pEvent->modifiers() & ~Qt::KeypadModifier;
    if (bEnter && mods != Qt::ShiftModifier) {
        m_pRxView->setModeTx(1);
        return;
    }
    // The mode's own flags (dynamic properties: the mode's layout is fixed).
    const QVariant vTyping = m_pMode->property("m_bTxOnTyping");
    const QVariant vWordEnd = m_pMode->property("m_bTxOnWordEndOnly");
    const bool bTxOnTyping = vTyping.isValid() && vTyping.toBool();
    // A mode without these properties does not transmit on typing; one that has only the typing
    // flag waits for the end of a word.
    const bool bWordEndOnly = !vWordEnd.isValid() || vWordEnd.toBool();
    if (!bTxOnTyping)
        return;
    // Shift+Enter does not transmit by itself, but counts as the end of a word here.
    if (!bWordEndOnly || iKey == Qt::Key_Space || iKey == Qt::Key_Tab || bEnter)
        m_pRxView->setModeTx(1);
}

// The caller owns the menu and has to delete it.
QMenu *CTxView::createContextMenu()
{
    QMenu *pMenu = m_pTextEdit->createStandardContextMenu();
    pMenu->addSeparator();
    QPointer<CTxView> self(this);
    pMenu->addAction(tr("Clear"), this, [self] {
        if (self)
            self->ClearTX();
    });
    if (m_pMode) {
        // Kept from the moment the menu opens, so the entry does what its label says even if the
        // transmission ends meanwhile.
        const bool bOn = m_pMode->isTxOn();
        QAction *pSend = pMenu->addAction(bOn ? tr("Stop") : tr("Send"), this, [self, bOn] {
            if (self && self->m_pRxView)
                self->m_pRxView->setModeTx(bOn ? 0 : 1);
        });
        // An untranslated name, which stays the same whatever language or state the label shows.
        pSend->setData(QStringLiteral("Send/Stop"));
    }
    QAction *pHide = pMenu->addAction(tr("Hide TX controls"), this, [self] {
        if (self && self->m_pRxView)
            self->m_pRxView->ShowHideTxControls();
    });
    pHide->setData(QStringLiteral("Hide TX controls"));
    return pMenu;
}

void CTxView::contextMenuEvent(QContextMenuEvent *pEvent)
{
    QMenu *pMenu = createContextMenu();
    // Blocks until the menu closes, so the chosen action has run before the menu is deleted.
    pMenu->exec(pEvent->globalPos());
    delete pMenu;
}

void CTxView::slotSetSoundDevice()
{
    if (m_pRxView)
        m_pRxView->selectSoundDevice();
}

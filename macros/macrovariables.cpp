// The macro variables: tags that stand for a value (own data, the log
// bar's QSO, grabbed calls, earlier QSOs, counters, times, frequencies) and
// a few control characters for the transmit window. The steps run in a
// fixed order on one tag; every step replaces all occurrences of its tag.

#include "config/personaldata.h"
#include "logbook/bandplan.h"
#include "logbook/qsodata.h"
#include "macros/macroengine.h"
#include "macros/macrohost.h"
#include "macros/macrosmanager.h"
#include "platform/folders.h"

#include <QFile>
#include <QLocale>

namespace {

QLocale englishLocale()
{
    // Fixed so that transmitted numbers and month names do not change with the system's language
    // settings.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// printf's "%'.Nf": thousands grouped by ",", "." as decimal point.
QString groupedNumber(double d, int iDecimals)
{
    return englishLocale().toString(d, 'f', iDecimals);
}

QString dateText(const QDateTime &dt)
{
    // Gives text such as "05 March 2024".
    return englishLocale().toString(dt, QStringLiteral("dd MMMM yyyy"));
}

QString timeText(const QDateTime &dt)
{
    return englishLocale().toString(dt, QStringLiteral("hh:mm:ss"));
}

bool containsAny(const QString &st, std::initializer_list<const char *> tags)
{
    for (const char *psz : tags)
        if (st.contains(QLatin1String(psz)))
            return true;
    return false;
}

void put(QString &st, const char *pszTag, const QString &stValue)
{
    // The match is case-sensitive. Inserted text is not searched again here, but later steps do
    // see any tags it contains.
    st.replace(QLatin1String(pszTag), stValue);
}

// Cuts the first tag that starts with stStart, up to the next ">", out of
// the text and returns it; empty when there is none.
QString cutTag(QString &st, const QString &stStart, bool *pFound)
{
    *pFound = false;
    const int iStart = st.indexOf(stStart);
    if (iStart < 0)
        return QString();
    const int iEnd = st.indexOf(QLatin1Char('>'), iStart);
    // A tag without its closing ">" stays in the text and counts as not found.
    if (iEnd < 0)
        return QString();
    *pFound = true;
    const QString stTag = st.mid(iStart, iEnd - iStart + 1);
    st.remove(iStart, iEnd - iStart + 1);
    return stTag;
}

} // namespace

bool CMacroEngine::substituteMacroVariable(QString &stText)
{
    // Kept for the return value: removing a tag that only triggers an action also counts as a
    // change.
    const QString stBefore = stText;
    // The order has effects: <NOTES> is filled in before the reports step, so a <RSTS> inside the
    // notes is still replaced, whereas a <MYCALL> there is not in this pass.
    substituteOwnData(stText);
    substituteCalls(stText);
    substituteQsoData(stText);
    substituteTime(stText);
    substituteQsoBefore(stText);
    substitutePreviousQso(stText);
    substituteGreeting(stText);
    substituteModeAndFrequency(stText);
    substituteCounters(stText);
    substitutePlainValues(stText);
    substituteOnQsoBefore(stText);
    substituteReports(stText);
    if (stText.contains(QLatin1String("<SAVE_WAV>"))) {
        put(stText, "<SAVE_WAV>", QString());
        m_host.saveSpectrumWavs();
    }
    substituteWave(stText);
    return stText != stBefore;
}

void CMacroEngine::substituteOwnData(QString &st)
{
    const PersonalData &me = m_host.personalData();
    if (st.contains(QLatin1String("<MYCALL>")))
        put(st, "<MYCALL>", m_host.myCall());
    put(st, "<MYNAME>", me.name);
    put(st, "<MYQTH>", me.qth);
    put(st, "<MYWWLOC>", me.stLocator);
    put(st, "<MYEQUIPT>", me.equipments);
}

void CMacroEngine::substituteCalls(QString &st)
{
    CMacroLogBar *pBar = m_host.macroLogBar();
    QsoData *pQso = pBar->currentQso();
    // Runs before the grab tags below, so a <CALL> in the same text gets the call from before the
    // grab.
    put(st, "<CALL>", pQso->stCall);
    if (st.contains(QLatin1String("<ACALL>"))) {
        // In an active contest the log bar is told that the call's transmission begins, and a
        // control character takes the place of the call. Outside a contest the call is inserted as
        // plain text.
        if (pBar->isContestActive()) {
            pBar->beginCallTransmit(true);
            put(st, "<ACALL>", QString(QChar(MacroChars::CallAsTyped)));
        } else {
            put(st, "<ACALL>", pQso->stCall);
        }
    }
    if (st.contains(QLatin1String("<CCALL>"))) {
        pBar->markCallSent();
        put(st, "<CCALL>", QString(QChar(MacroChars::PendingCall)));
    }
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    const QString stGrab = pRx ? pRx->grabCall() : QString();
    if (st.contains(QLatin1String("<GRABCALL>"))) {
        put(st, "<GRABCALL>", QString());
        // Fills only an empty call field, whereas <ABSGRABCALL> below overwrites what is there.
        // Both tags vanish from the text even when no call was grabbed.
        if (!stGrab.isEmpty() && pBar->isCallEmpty())
            pBar->slotLogCallChanged(stGrab);
    }
    if (st.contains(QLatin1String("<ABSGRABCALL>"))) {
        put(st, "<ABSGRABCALL>", QString());
        if (!stGrab.isEmpty())
            pBar->slotLogCallChanged(stGrab);
    }
}

void CMacroEngine::substituteQsoData(QString &st)
{
    const QsoData *pQso = m_host.macroLogBar()->currentQso();
    put(st, "<NAME>", pQso->stName.isEmpty() ? QStringLiteral("my friend") : pQso->stName);
    put(st, "<QTH>", pQso->stQTH);
    put(st, "<WWLOC>", pQso->stLoc);
    put(st, "<VER>", QStringLiteral("Kova4-%1").arg(QCoreApplication::applicationVersion()));
}

void CMacroEngine::substituteTime(QString &st)
{
    if (!containsAny(st, {"<TIME>", "<DATE>", "<FIXSTARTTIME>"}))
        return;
    // The time is read once, so <DATE> and <TIME> in one text cannot fall on different sides of
    // midnight.
    const QDateTime utc = m_host.currentDateTimeUtc();
    const QDateTime clock = m_host.clockShowsLocalTime() ? utc.toLocalTime() : utc;
    put(st, "<TIME>", timeText(clock));
    put(st, "<DATE>", dateText(clock));
    if (st.contains(QLatin1String("<FIXSTARTTIME>"))) {
        put(st, "<FIXSTARTTIME>", QString());
        // The log bar gets UTC even when the clock shows local time.
        m_host.macroLogBar()->setDateTime(utc);
    }
}

void CMacroEngine::substituteQsoBefore(QString &st)
{
    if (!containsAny(st, {"<QSOBEFOREDATE>", "<QSOBEFORETIME>", "<QSOBEFOREBAND>", "<QSOBEFOREMODE>"}))
        return;
    const QString stCall = m_host.macroLogBar()->currentQso()->stCall;
    QsoData before;
    // With no call entered the logbook is not searched, and the default record goes through the
    // same test below.
    if (!stCall.isEmpty())
        before = m_host.macroLogbook()->lastQsoWithCall(stCall, m_host.myCall());
    // This bit of stateFlags decides whether the record counts as a hit; without it all four tags
    // become empty.
    const bool bFound = (before.stateFlags & 2) != 0;
    // These values are in UTC whatever the clock setting, unlike <TIME> and <DATE>.
    const QDateTime end = before.endTime(false).toUTC();
    put(st, "<QSOBEFOREDATE>", bFound ? dateText(end) : QString());
    put(st, "<QSOBEFORETIME>", bFound ? timeText(end) : QString());
    put(st, "<QSOBEFOREBAND>", bFound ? before.stBand : QString());
    put(st, "<QSOBEFOREMODE>", bFound ? before.stMode : QString());
}

void CMacroEngine::substitutePreviousQso(QString &st)
{
    if (!containsAny(st, {"<PREVCALL>", "<PREVNRS>", "<PREVNRR>", "<PREVRSTS>", "<PREVRSTR>"}))
        return;
    const QsoData prev = m_host.macroLogbook()->lastQsoWithCall(QString(), QString());
    const bool bFound = (prev.stateFlags & 2) != 0;
    // Takes its value by copy because applyCutNumbers changes the string in place. The call below
    // bypasses it, so its digits are not altered.
    auto cut = [&](QString stValue) {
        if (!bFound)
            return QString();
        m_host.applyCutNumbers(stValue);
        return stValue;
    };
    put(st, "<PREVCALL>", bFound ? prev.stCall : QString());
    put(st, "<PREVNRS>", cut(prev.stExchgSent));
    put(st, "<PREVNRR>", cut(prev.stExchgRcvd));
    put(st, "<PREVRSTS>", cut(prev.stRstSent));
    put(st, "<PREVRSTR>", cut(prev.stRstRcvd));
}

void CMacroEngine::substituteGreeting(QString &st)
{
    if (!st.contains(QLatin1String("<GA>")))
        return;
    // Stays in use when no call is entered or no time offset is known for it.
    QString stValue = QStringLiteral("Hello");
    const QString stCall = m_host.macroLogBar()->currentQso()->stCall;
    int iMinutes = 0;
    if (!stCall.isEmpty() && m_host.countryTimeOffset(stCall, &iMinutes)) {
        // The country data give the offset the other way round: local hour
        // is UTC minus it.
        int iHour = (m_host.currentDateTimeUtc().time().hour() - iMinutes / 60) % 24;
        // The remainder keeps its sign in C++: 2 UTC with an offset of 300 minutes gives 2 - 5 =
        // -3, which becomes 21 and so "GE".
        if (iHour < 0)
            iHour += 24;
        // Hours 0 to 11 give GM, 12 to 18 GA, and 19 to 23 GE.
        stValue = iHour < 12 ? QStringLiteral("GM") : iHour <= 18 ? QStringLiteral("GA") : QStringLiteral("GE");
    }
    put(st, "<GA>", stValue);
}

void CMacroEngine::substituteModeAndFrequency(QString &st)
{
    const QsoData *pQso = m_host.macroLogBar()->currentQso();
    put(st, "<MODE>", pQso->stMode);
    // A uiFqRx of 14070150 gives "14.07" here and "14,070.15" for <KHZ>.
    put(st, "<MHZ>", groupedNumber(pQso->uiFqRx / 1e6, 2));
    if (containsAny(st, {"<WPM>", "<CPM>"})) {
        CMacroRxWindow *pRx = m_host.focusedRxWindow();
        // Speeds are given only for a focused window in CW; otherwise both tags are removed.
        // hasMode() is asked before the mode's name is read.
        const bool bCw = pRx && pRx->hasMode() && pRx->modeName() == QLatin1String("CW");
        put(st, "<WPM>", bCw ? groupedNumber(pRx->wpm(), 0) : QString());
        put(st, "<CPM>", bCw ? groupedNumber(pRx->cpm(), 0) : QString());
    }
    put(st, "<KHZ>", groupedNumber(pQso->uiFqRx / 1e3, 2));
}

void CMacroEngine::substituteCounters(QString &st)
{
    const QsoData *pQso = m_host.macroLogBar()->currentQso();
    CMacroLogbook *pLog = m_host.macroLogbook();
    // The one added counts the QSO being entered: with 41 in the log the text gets 42.
    if (st.contains(QLatin1String("<QSONR>")))
        put(st, "<QSONR>", QString::number(pLog->countQsos(QString(), QString()) + 1));
    if (st.contains(QLatin1String("<QSONR:MODE>")))
        put(st, "<QSONR:MODE>", QString::number(pLog->countQsos(pQso->stMode, QString())));
    if (st.contains(QLatin1String("<QSONR:BAND>"))) {
        BandRecord band;
        QString stValue;
        // The lookup takes the frequency divided by 1000, so 14070150 is searched as 14070.
        // Outside any known band the tag is removed without a number.
        if (findBandByFrequency(double(pQso->uiFqRx / 1000), band, false))
            stValue = QString::number(pLog->countQsos(QString(), band.bandName));
        put(st, "<QSONR:BAND>", stValue);
    }
    // The whole tag, with whatever follows the colon, shrinks to a single control character. Only
    // the first picture tag is handled, and one without ">" stays as text.
    const int iPic = st.indexOf(QLatin1String("<PIC:"));
    const int iPicEnd = iPic >= 0 ? st.indexOf(QLatin1Char('>'), iPic) : -1;
    if (iPicEnd >= 0)
        st.replace(iPic, iPicEnd - iPic + 1, QChar(MacroChars::Picture));
}

void CMacroEngine::substitutePlainValues(QString &st)
{
    const QsoData *pQso = m_host.macroLogBar()->currentQso();
    put(st, "<MYRST>", pQso->stRstSent);
    put(st, "<NOTES>", pQso->stInfo);
    // The closing bracket is part of the search, so this does not touch <RXANDCLEAR>, nor does
    // <CR> below spoil a <CRLF>.
    put(st, "<RX>", QString(QChar(MacroChars::EndTx)));
    put(st, "<RXANDCLEAR>", QString(QChar(MacroChars::EndTxAndClear)));
    put(st, "<CRLF>", QStringLiteral("\r\n"));
    put(st, "<CR>", QStringLiteral("\r"));
    put(st, "<LF>", QStringLiteral("\n"));
}

void CMacroEngine::substituteOnQsoBefore(QString &st)
{
    bool bFound = false;
    // The tag is cut out before the conditions are checked, so it never reaches the transmit text
    // even when no macro follows.
    const QString stTag = cutTag(st, QStringLiteral("<ONQSOBEFORE"), &bFound);
    if (!bFound)
        return;
    const int iColon = stTag.indexOf(QLatin1Char(':'));
    if (m_host.macroLogBar()->currentCallState() != 0 || iColon < 1)
        return;
    // Drops the colon and the final ">": in "<ONQSOBEFORE:AGN>" the colon is at 12 and the size is
    // 17, so mid(13, 3) gives "AGN".
    const QString stLabel = stTag.mid(iColon + 1, stTag.size() - iColon - 2);
    for (const SMacro &m : m_manager.activeMacros()) {
        if (m.m_stLabel == stLabel) {
            // The text goes to the end, not to the tag's place, and the first slot with that label
            // wins. In this pass only the reports, <SAVE_WAV> and <WAVE: steps still see its tags.
            st += m.m_stText;
            break;
        }
    }
}

void CMacroEngine::substituteReports(QString &st)
{
    CMacroLogBar *pBar = m_host.macroLogBar();
    // This is the log bar's own record, so defaults and answers written through it remain in the
    // QSO after the macro.
    QsoData *pQso = pBar->currentQso();
    // Works on a copy, so cut numbers reach only the transmitted text and the QSO keeps its value
    // as entered.
    auto valueOf = [this](QString stValue) {
        m_host.applyCutNumbers(stValue);
        return stValue;
    };
    if (st.contains(QLatin1String("<RSTS>"))) {
        // The report to send is filled in without asking, unlike the received one below.
        if (pQso->stRstSent.isEmpty())
            pQso->stRstSent = pBar->defaultRst(pQso->stMode);
        put(st, "<RSTS>", valueOf(pQso->stRstSent));
    }
    if (st.contains(QLatin1String("<RSTR>"))) {
        QString stAnswer;
        // The dialog opens only for an empty report, with the mode's default offered. If askName
        // returns false, the record stays unchanged.
        if (pQso->stRstRcvd.isEmpty()
            && m_host.askName(tr("Enter RSTR"), tr("RST Received"), pBar->defaultRst(pQso->stMode), false, QString(),
                              QString(), &stAnswer))
            pQso->stRstRcvd = stAnswer;
        put(st, "<RSTR>", valueOf(pQso->stRstRcvd));
    }
    if (st.contains(QLatin1String("<NRS>"))) {
        QString stAnswer;
        // During a running contest no dialog interrupts the operator; the exchange is used as it
        // stands, even when empty. The same holds for <NRR> below.
        if (pQso->stExchgSent.isEmpty() && !pBar->isContestRunning()
            && m_host.askName(tr("Enter NRS"), tr("Exchange to Send"), pQso->stExchgSent, false, QString(), QString(),
                              &stAnswer))
            pQso->stExchgSent = stAnswer;
        put(st, "<NRS>", valueOf(pQso->stExchgSent));
    }
    if (st.contains(QLatin1String("<NRR>"))) {
        QString stAnswer;
        if (pBar->isExchangeEmpty() && !pBar->isContestRunning()
            && m_host.askName(tr("Enter NRR"), tr("Exchange Received"), QString(), false, QString(), QString(),
                              &stAnswer))
            pQso->stExchgRcvd = stAnswer;
        put(st, "<NRR>", valueOf(pQso->stExchgRcvd));
    }
}

void CMacroEngine::substituteWave(QString &st)
{
    const int iStart = st.indexOf(QLatin1String("<WAVE:"));
    if (iStart < 0)
        return;
    const int iEnd = st.indexOf(QLatin1Char('>'), iStart);
    if (iEnd < 0)
        return;
    // 6 is the length of "<WAVE:"; for "<WAVE:cq>" the ">" is at 8, so two characters remain and
    // the name becomes "cq.wav".
    QString stName = st.mid(iStart + 6, iEnd - iStart - 6);
    if (!stName.contains(QLatin1String(".wav")))
        stName += QStringLiteral(".wav");
    const QString stPath = macrosDir() + QLatin1Char('/') + stName;
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    // The tag becomes the file's full path only with an SSB window in focus and an existing file;
    // otherwise it is removed, so its name is not sent as text.
    const bool bPlay = pRx && pRx->modeName() == QLatin1String("SSB") && QFile::exists(stPath);
    st.replace(iStart, iEnd - iStart + 1, bPlay ? stPath : QString());
}

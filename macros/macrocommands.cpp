// The command tags of the macro language: what a tag cut out as a command
// part does to the focused receive window's mode, the radio, the log bar,
// the operating style and the running contest. The tags are one table,
// tried in order, the first row whose text the tag holds deciding.

#include "cluster/kovdxdata.h"
#include "contest/contestmode.h"
#include "logbook/qsodata.h"
#include "macros/macroengine.h"
#include "macros/macrohost.h"
#include "macros/macrolog.h"
#include "platform/userprompt.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace {

// The text from iFrom up to the next ">" (or the end).
QString upToClose(const QString &stTag, int iFrom)
{
    // A length of -1 makes mid() take the rest of the string. For "<FQ:14070>" and iFrom 4 the
    // closing bracket is at 9, so five characters, "14070", come back.
    const int iEnd = stTag.indexOf(QLatin1Char('>'), iFrom);
    return stTag.mid(iFrom, iEnd < 0 ? -1 : iEnd - iFrom);
}

// The value after the first ":" of the tag's inner text (from the row's
// "<" to the next ">"); a null string when there is no colon.
QString valueAfterColon(const QString &stTag, int iAt)
{
    // The search starts behind the row's own "<", so text ahead of the tag cannot supply the
    // colon. "<AUDIOFQ:+50>" gives "+50".
    const QString stInner = upToClose(stTag, iAt + 1);
    const int iColon = stInner.indexOf(QLatin1Char(':'));
    return iColon < 0 ? QString() : stInner.mid(iColon + 1);
}

// A mode name with "PSK" is the PSK mode; its speed, when the name gives
// one, goes to the mode afterwards.
QString pskRule(const QString &stName, QString *pSpeed)
{
    // Cleared first, because callers take an empty speed to mean that the name gave none.
    // "BPSK125" returns "PSK" with speed "125", while a name without "PSK" comes back unchanged.
    pSpeed->clear();
    if (!stName.contains(QLatin1String("PSK")))
        return stName;
    static const char *const kSpeeds[] = {"31", "63", "125", "250"};
    for (const char *pszSpeed : kSpeeds) {
        if (stName.contains(QLatin1String("PSK") + QLatin1String(pszSpeed))) {
            *pSpeed = QLatin1String(pszSpeed);
            break;
        }
    }
    return QStringLiteral("PSK");
}

} // namespace

// Each row joins the text to search for, its handler and an argument that lets one handler serve
// several tags. Entries without a closing bracket match tags that carry a value. The search is
// case-sensitive, and handlers rely on the exact length or the colon of their entry, so a changed
// tag text needs its handler checked too.
const CMacroEngine::SCommandRow *CMacroEngine::commandRows(int *pCount)
{
    // The order is the language's: "<SHIFTTOAUDIOFQ" before "<SHIFT:", the
    // spot and operating-style tags late, the contest last.
    static const SCommandRow kRows[] = {
        {"<AUDIOFQ", &CMacroEngine::cmdAudioFq, 0},
        {"<SHIFTTOAUDIOFQ", &CMacroEngine::cmdShiftToAudioFq, 0},
        {"<AFCON>", &CMacroEngine::cmdAfc, 1},
        {"<AFCOFF>", &CMacroEngine::cmdAfc, 0},
        {"<MODE:", &CMacroEngine::cmdMode, 0},
        {"<MODESETTINGS>", &CMacroEngine::cmdModeSettings, 0},
        {"<CLEARRXWINDOW>", &CMacroEngine::cmdClearRx, 0},
        {"<CLEARRX>", &CMacroEngine::cmdClearRx, 0},
        {"<SAVEQSO>", &CMacroEngine::cmdSaveQso, 0},
        {"<CLEARQSO>", &CMacroEngine::cmdClearQso, 0},
        {"<FQ:", &CMacroEngine::cmdFq, 0},
        {"<WPM:", &CMacroEngine::cmdSpeed, 0},
        {"<CPM:", &CMacroEngine::cmdSpeed, 1},
        {"<SHIFT:", &CMacroEngine::cmdParameter, 12},
        {"<BAUDRATE:", &CMacroEngine::cmdParameter, 11},
        {"<SET TONES:", &CMacroEngine::cmdParameter, 9},
        {"<SET BW:", &CMacroEngine::cmdParameter, 10},
        {"<CATCMD:", &CMacroEngine::cmdCat, 0},
        {"<CATCMDHEX:", &CMacroEngine::cmdCat, 1},
        // Argument: bit 0 the receive lock (else transmit), bit 1 unlock.
        {"<LOCKTX>", &CMacroEngine::cmdLock, 0},
        {"<LOCKRX>", &CMacroEngine::cmdLock, 1},
        {"<UNLOCKTX>", &CMacroEngine::cmdLock, 2},
        {"<UNLOCKRX>", &CMacroEngine::cmdLock, 3},
        {"<SENDSPOT>", &CMacroEngine::cmdSendSpot, 0},
        {"<CURSOR", &CMacroEngine::cmdCursor, 0},
        {"<S/P>", &CMacroEngine::cmdToggleSp, 0},
        {"<SP:1>", &CMacroEngine::cmdSetSp, 1},
        {"<SP:0>", &CMacroEngine::cmdSetSp, 0},
        {"<SP1>", &CMacroEngine::cmdSetSp, 1},
        {"<SP0>", &CMacroEngine::cmdSetSp, 0},
        {"<OnSP1", &CMacroEngine::cmdSetSp, 1},
        {"<OnSP0", &CMacroEngine::cmdSetSp, 0},
        {"<PLG:", &CMacroEngine::cmdPlugin, 0},
    };
    *pCount = int(sizeof(kRows) / sizeof(kRows[0]));
    // The array is static, so the pointer stays valid after the return, and the count follows from
    // its size when rows are added.
    return kRows;
}

void CMacroEngine::runSingleMacro(const QString &stTag)
{
    qCInfo(lcMacros) << "runSingleMacro" << stTag;
    // The handlers work on this copy, so the text stays intact even if one of them changes the
    // string stTag refers to.
    const QString stCopy = stTag;
    int iCount = 0;
    const SCommandRow *pRows = commandRows(&iCount);
    for (int i = 0; i < iCount; ++i) {
        // The tag may stand anywhere in the part. Its position goes to the handler, which cuts its
        // value out from there.
        const int iAt = stCopy.indexOf(QLatin1String(pRows[i].pszTag));
        if (iAt >= 0) {
            (this->*pRows[i].pAction)(stCopy, iAt, pRows[i].iArg);
            return;
        }
    }
    // A part that no row claims goes to the running contest; without a contest it has no effect.
    if (m_host.contestMode())
        contestCommand(stCopy);
}

// Gives the focused receive window only when it has a mode, so a handler needs just one null test
// before using mode settings.
CMacroRxWindow *CMacroEngine::modeWindow()
{
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    return pRx && pRx->hasMode() ? pRx : nullptr;
}

void CMacroEngine::cmdAudioFq(const QString &stTag, int iAt, int)
{
    CMacroRxWindow *pRx = modeWindow();
    const QString stValue = valueAfterColon(stTag, iAt);
    if (!pRx || stValue.isNull())
        return;
    bool bOk = false;
    const double dValue = stValue.trimmed().toDouble(&bOk);
    if (!bOk)
        return;
    // A sign makes the value a step from the present receive frequency: at 1000, "+50" leads to
    // 1050 and "-50" to 950, while "1500" is taken as it stands. A result of zero or less changes
    // nothing.
    const bool bRelative = stValue.contains(QLatin1Char('+')) || stValue.contains(QLatin1Char('-'));
    const double dNew = bRelative ? pRx->rxFrequency() + dValue : dValue;
    if (dNew <= 0)
        return;
    pRx->setRxFrequency(dNew, false);
    pRx->setTxFrequency(dNew, false);
}

// Brings the received signal to a given audio frequency by moving the dial the opposite way, so
// the same signal stays tuned. Without a mode, a tuner or a positive value nothing changes.
void CMacroEngine::cmdShiftToAudioFq(const QString &stTag, int iAt, int)
{
    CMacroRxWindow *pRx = modeWindow();
    bool bOk = false;
    const double dValue = valueAfterColon(stTag, iAt).trimmed().toDouble(&bOk);
    if (!pRx || !bOk || dValue <= 0)
        return;
    CMacroTuner *pTuner = pRx->tuner();
    if (!pTuner)
        return;
    const qint64 iOffset = std::llround(pRx->rxFrequency() - dValue);
    const int iVfo = pTuner->currentVfo();
    if (iVfo == 1 || iVfo == 2) {
        const int iCode = pTuner->catModeCode();
        const bool bLowerSide = iCode == 1 || iCode == 5;
        // With the signal at 1500 and a target of 1000 the offset is 500. A dial at 14070000 goes
        // to 14070500 on the upper side (14070000 + 1500 equals 14070500 + 1000) and to 14069500
        // on the lower. The signed 64-bit sum keeps a negative result from wrapping before the
        // range test.
        const qint64 iNew = qint64(pTuner->vfoFq(iVfo)) + (bLowerSide ? -iOffset : iOffset);
        // A dial outside what a VFO holds stays where it is.
        if (iNew > 0 && iNew <= qint64(UINT_MAX))
            pTuner->setVfoFq(iVfo, uint(iNew));
    }
    pRx->setRxFrequency(dValue, true);
    pRx->setTxFrequency(dValue, true);
}

void CMacroEngine::cmdAfc(const QString &, int, int iArg)
{
    m_host.switchAfc(iArg != 0);
}

void CMacroEngine::setModeWithSpeed(const QString &stName)
{
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    if (!pRx)
        return;
    QString stSpeed;
    const QString stMode = pskRule(stName, &stSpeed);
    // Tested before anything is set, so an unregistered mode name leaves both mode and speed
    // alone.
    if (!m_host.isModeRegistered(stMode))
        return;
    pRx->setMode(stMode);
    // The speed follows the mode change so that it applies to the new mode. Number 11 is the
    // parameter that "<BAUDRATE:" sets as well.
    if (!stSpeed.isEmpty())
        pRx->setParameter(stSpeed, 11);
}

void CMacroEngine::cmdMode(const QString &stTag, int iAt, int)
{
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    if (!pRx)
        return;
    // The receive window itself refuses a name that is not a mode.
    QString stSpeed;
    // The offset 6 is the length of "<MODE:". "<MODE:BPSK31>" sets mode "PSK" and then passes "31"
    // as parameter 11.
    pRx->setMode(pskRule(upToClose(stTag, iAt + 6), &stSpeed));
    if (!stSpeed.isEmpty())
        pRx->setParameter(stSpeed, 11);
}

void CMacroEngine::switchToSpotMode(const QString &stSpotMode)
{
    qCInfo(lcMacros) << "spot mode" << stSpotMode;
    setModeWithSpeed(stSpotMode);
}

void CMacroEngine::cmdModeSettings(const QString &, int, int)
{
    if (CMacroRxWindow *pRx = m_host.focusedRxWindow())
        pRx->showModeSettingsDialog();
}

void CMacroEngine::cmdClearRx(const QString &, int, int)
{
    if (CMacroRxWindow *pRx = m_host.focusedRxWindow())
        pRx->clearReceiver();
}

void CMacroEngine::cmdSaveQso(const QString &stTag, int, int)
{
    // The whole part is searched, so an eQSL tag may stand before or after "<SAVEQSO>". It takes
    // over the saving, and the log bar's own save is skipped.
    if (stTag.contains(QLatin1String("<SENDEQSL>")) || stTag.contains(QLatin1String("<SENDEQSLNP>"))) {
        m_host.saveQsoWithEqsl();
        return;
    }
    CMacroLogBar *pBar = m_host.macroLogBar();
    // With no call entered there is nothing to log, so the bar is only cleared.
    if (pBar->isCallEmpty())
        pBar->clear();
    else
        pBar->save();
}

void CMacroEngine::cmdClearQso(const QString &, int, int)
{
    m_host.macroLogBar()->clear();
}

void CMacroEngine::cmdFq(const QString &stTag, int iAt, int)
{
    QString stValue = upToClose(stTag, iAt + 4);
    // Spaces may group the digits: "14 070.5" becomes 14070.5 kHz, which is 14070500 Hz.
    stValue.remove(QLatin1Char(' '));
    bool bOk = false;
    const double dKHz = stValue.toDouble(&bOk);
    if (!bOk || dKHz == 0)
        return;
    CMacroRxWindow *pRx = m_host.focusedRxWindow();
    CMacroTuner *pTuner = pRx ? pRx->tuner() : nullptr;
    if (!pTuner)
        return;
    // A leading sign makes the value a step from the panel's VFO frequency. "+1.5" at 14070000 Hz
    // gives 14071500 Hz. The result goes to VFO 1.
    const bool bRelative = stValue.startsWith(QLatin1Char('+')) || stValue.startsWith(QLatin1Char('-'));
    const double dHz = dKHz * 1000.0 + (bRelative ? pTuner->panelVfoFq() : 0.0);
    const qint64 iHz = std::llround(dHz);
    // A dial below 0 Hz or beyond what a VFO holds is no frequency.
    if (iHz <= 0 || iHz > qint64(UINT_MAX))
        return;
    pTuner->setVfoFq(1, uint(iHz));
}

void CMacroEngine::cmdSpeed(const QString &stTag, int iAt, int iArg)
{
    CMacroRxWindow *pRx = modeWindow();
    // Speed tags act in CW only; in other modes they are ignored.
    if (!pRx || pRx->modeName() != QLatin1String("CW"))
        return;
    QString stValue = upToClose(stTag, iAt + 5);
    stValue.remove(QLatin1Char(' '));
    bool bOk = false;
    const double dValue = stValue.toDouble(&bOk);
    if (!bOk)
        return;
    const bool bRelative = stValue.startsWith(QLatin1Char('+')) || stValue.startsWith(QLatin1Char('-'));
    // Argument 0 is words per minute and 1 characters per minute. Signed values are steps from the
    // current speed in the same unit, so "<WPM:+2>" at 20 sets 22.
    if (iArg == 0)
        pRx->setWpm(bRelative ? pRx->wpm() + dValue : dValue);
    else
        pRx->setCpm(bRelative ? pRx->cpm() + dValue : dValue);
}

void CMacroEngine::cmdParameter(const QString &stTag, int iAt, int iArg)
{
    CMacroRxWindow *pRx = modeWindow();
    if (!pRx)
        return;
    // The tags sharing this handler differ in length, so the value is found by the colon, which
    // each of their table entries contains. It is handed on as text, without a number check.
    const int iColon = stTag.indexOf(QLatin1Char(':'), iAt);
    pRx->setParameter(upToClose(stTag, iColon + 1), iArg);
}

void CMacroEngine::cmdCat(const QString &stTag, int iAt, int iArg)
{
    const int iColon = stTag.indexOf(QLatin1Char(':'), iAt);
    // Argument 1, from "<CATCMDHEX:", marks the text as hexadecimal for the host. No receive
    // window is needed here.
    m_host.sendCatCommand(upToClose(stTag, iColon + 1), iArg != 0);
}

void CMacroEngine::cmdLock(const QString &, int, int iArg)
{
    CMacroRxWindow *pRx = modeWindow();
    if (!pRx)
        return;
    // For "<UNLOCKRX>" the argument is 3: bit 1 makes bLock false and bit 0 picks the receive
    // side. "<LOCKTX>" has neither bit, so it locks the transmit side.
    const bool bLock = !(iArg & 2);
    if (iArg & 1)
        pRx->setRxLocked(bLock);
    else
        pRx->setTxLocked(bLock);
}

void CMacroEngine::cmdSendSpot(const QString &, int, int)
{
    // A copy, so replacing it with the last logged contact below does not touch the log bar.
    QsoData qso = *m_host.macroLogBar()->currentQso();
    const QsoData last = m_host.macroLogbook()->lastQsoWithCall(QString(), QString());
    // The log bar's contact has priority; the logbook's last one is used only when the bar has no
    // call and the logbook returns one.
    if (qso.stCall.isEmpty() && !last.stCall.isEmpty())
        qso = last;
    CKovDxData spot;
    spot.setValid(true);
    spot.m_stCall = qso.stCall;
    // The spot carries the receive frequency divided by 1000, so 14074000 becomes 14074.
    spot.m_iFq = qso.uiFqRx / 1000.0;
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = m_host.myCall();
    CContestMode *pContest = m_host.contestMode();
    // In a contest the spot's remark is the contest name with hyphens turned into spaces;
    // otherwise it is a fixed thanks.
    spotter.m_stInfo =
        pContest ? pContest->contestName().replace(QLatin1Char('-'), QLatin1Char(' ')) : QStringLiteral("TNX 73");
    spot.addSpotter(spotter);
    m_host.sendSpot(spot);
}

void CMacroEngine::cmdCursor(const QString &stTag, int iAt, int)
{
    bool bOk = false;
    const int iField = valueAfterColon(stTag, iAt).trimmed().toInt(&bOk);
    // Fields count from 1, so "<CURSOR:3>" focuses field 3, while zero, a negative number or text
    // leaves the focus where it is.
    if (bOk && iField > 0)
        m_host.macroLogBar()->setFocusField(iField);
}

void CMacroEngine::cmdToggleSp(const QString &, int, int)
{
    m_host.setSearchAndPounce(!m_host.isSearchAndPounce());
}

void CMacroEngine::cmdSetSp(const QString &, int, int iArg)
{
    m_host.setSearchAndPounce(iArg != 0);
}

void CMacroEngine::cmdPlugin(const QString &stTag, int iAt, int)
{
    // The offset 5 skips "<PLG:", and everything up to the closing bracket goes to the host as one
    // string.
    m_host.runPlugin(upToClose(stTag, iAt + 5));
}

// Turns a contest tag into the command text the contest runs: the text inside the tag, the content
// of a file the operator picks, or the content of a file the tag names. A part with none of these
// tags is passed on whole, brackets included. The contest pointer is used without a test, so a
// contest must be running, as runSingleMacro checks before calling.
void CMacroEngine::contestCommand(const QString &stTag)
{
    CContestMode *pContest = m_host.contestMode();
    QString stCommand = stTag;
    // On an empty path or a failed open it returns false and leaves the target text as it was.
    const auto readWhole = [](const QString &stPath, QString *pText) {
        QFile file(stPath);
        if (stPath.isEmpty() || !file.open(QIODevice::ReadOnly))
            return false;
        *pText = QString::fromUtf8(file.readAll());
        return true;
    };
    // The three tags differ right after "CMD", so none is found inside another and their order is
    // free.
    int iAt = stCommand.indexOf(QLatin1String("<CONTESTCMD:"));
    if (iAt >= 0) {
        stCommand = upToClose(stCommand, iAt + 12);
    } else if ((iAt = stCommand.indexOf(QLatin1String("<CONTESTCMDF>"))) >= 0) {
        QString stPath;
        if (!m_host.askName(tr("Open SendFile"), tr("Enter file name"), QString(), true,
                            QStringLiteral("JSON files (*.json);; All files (*.*)"), QString(), &stPath)
            || stPath.isEmpty()) {
            // When the operator cancels or names no file, only the 13 characters of the tag are
            // cut out and the text around it remains the command.
            stCommand.remove(iAt, 13);
        } else if (!readWhole(stPath, &stCommand)) {
            UserPrompt::instance()->warning(QCoreApplication::applicationName(),
                                            QStringLiteral("Cannot open ") + stPath);
        }
    } else if ((iAt = stCommand.indexOf(QLatin1String("<CONTESTCMDF:"))) >= 0) {
        readWhole(upToClose(stCommand, iAt + 13), &stCommand);
    }
    pContest->runCmd(stCommand);
}

// The receive window's look from the settings (the span classes' colours,
// the font, the limits and the mode's state colours), its receive text's
// context menu and the double click that hands a word to the log bar.

#include "app/hub/mainservices.h"
#include "config/generalsettings.h"
#include "contest/globalsettings.h"
#include "country/locator.h"
#include "logbar/logbar.h"
#include "logbook/qsodata.h"
#include "modehost/kovmode.h"
#include "platform/userprompt.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <memory>

namespace {

// The span classes of the receive text and the text colour kind of each.
const struct
{
    // Serves twice: as the selector in the document's style sheet and as the value that
    // recolourSpans looks for in kSpanClassProperty. Both uses must keep the same spelling.
    const char *pszClass;
    int iKind;
} kSpanClasses[] = {{"classNewCall", 4},    {"classQsoBefore", 8},  {"classNewMult", 6},
                    {"classNewCountry", 5}, {"classNotAllowed", 9}, {"classSentText", 2}};

// The state colours a weak-signal mode receives: JSON key and text kind.
const struct
{
    const char *pszKey;
    // Where a state also has a span class the kind is the same in both tables (a new call is 4),
    // so the mode and the receive text show it in one colour.
    int iKind;
} kCallStateColors[] = {{"YourCall", 3}, {"NewCall", 4},   {"NewCountry", 5},   {"NewMult", 6},
                        {"NewWpx", 7},   {"QSOBefore", 8}, {"QSONotAllowed", 9}};

// ... and JSON key and QSO state.
const struct
{
    const char *pszKey;
    // These numbers go to stateColor, not textColor, and count differently: a new QSO is 1 here,
    // while a new call is kind 4 above.
    int iState;
} kQsoStateColors[] = {{"QsoColorNew", 1},        {"QsoColorBefore", 0},    {"QsoColorNewMult", 2},
                       {"QsoColorNotAllowed", 4}, {"QsoColorNewDxcc", 101}, {"QsoColorUnknow", -1}};

// Log bar field ids the menu and the double click focus.
constexpr int kFieldCall = 0;
constexpr int kFieldRstRcvd = 4;
constexpr int kFieldExchange = 15;

// Where a menu entry's word goes in the log bar's QSO, and the field it
// focuses.
const struct
{
    const char *pszData;
    // A pointer to member lets one loop in contextMenuEvent fill whichever field the chosen entry
    // names.
    QString QsoData::*pField;
    int iFocus;
} kMenuFields[] = {
    {"CALL", &QsoData::stCall, kFieldCall},          {"RST", &QsoData::stRstRcvd, kFieldRstRcvd},
    {"EXCH", &QsoData::stExchgRcvd, kFieldExchange}, {"QTH", &QsoData::stQTH, kFieldCall},
    {"Name", &QsoData::stName, kFieldCall},          {"Locator", &QsoData::stLoc, kFieldCall},
    {"IOTA", &QsoData::stIota, kFieldCall},          {"Notes", &QsoData::stInfo, kFieldCall},
    {"QSL", &QsoData::stQslVia, kFieldCall},
};

// Falls back to the built-in colours while there is no settings object, so callers need no null
// check.
QColor textColor(int iKind)
{
    return globalSettings ? globalSettings->textColor(iKind) : CGlobalSettings::defaultTextColor(iKind);
}

QColor stateColor(int iState)
{
    return globalSettings ? globalSettings->qsoStateColor(iState) : CGlobalSettings::defaultQsoStateColor(iState);
}

bool contestRunning()
{
    CMainServices *pMain = CMainServices::instance();
    return pMain && pMain->isContestRunning();
}

} // namespace

// Can be run again after each settings change. The text view's part works without a mode; what
// follows the m_pMode check is passed on to the mode.
void CRxView::applyTextStyles()
{
    CMainServices *pMain = CMainServices::instance();
    const SGeneralSettings defaults;
    // The defaults are a named local so that the reference stays valid to the end of the method
    // when there are no main services.
    const SGeneralSettings &settings = pMain ? pMain->generalSettings() : defaults;
    if (auto *pView = qobject_cast<CRxViewTextEdit *>(centralWidget())) {
        QString stSheet;
        for (const auto &span : kSpanClasses)
            stSheet += QLatin1Char('.') + QLatin1String(span.pszClass) + QStringLiteral("{ color:")
                       + textColor(span.iKind).name() + QStringLiteral("; font-weight: bold; } ");
        // A default style sheet acts only on HTML inserted after it is set, so it covers new text
        // and recolourSpans has to deal with the old.
        pView->document()->setDefaultStyleSheet(stSheet);
        // The spans already shown keep the formats their class gave them:
        // they take the new colours here.
        recolourSpans(pView);
        // Kept within 1 to 60 seconds: a stored 0 becomes 1 and a stored 300 becomes 60.
        pView->m_iFreezeSeconds = std::clamp(settings.m_iRxViewFreezeFor_sec, 1, 60);
        // Qt applies the limit at once, dropping the oldest blocks beyond it; 0 means no limit.
        pView->document()->setMaximumBlockCount(int(settings.m_iTextBlockAmount));
    }
    m_bRxViewLogEnabled = settings.m_bRxViewLogEnabled;
    if (g_pFocusedRxDock) {
        if (CRxViewDock *pDock = findDock())
            pDock->onRxVisibilityChanged(m_pMode);
    }
    if (!m_pMode)
        return;
    // The main window answers these from the same general settings.
    m_pMode->setShiftTxEnabled(pMain ? pMain->shiftTxEnabled() : settings.m_bShiftTxEnabled);
    m_pMode->setShiftTxOptimalAudioFq(pMain ? pMain->shiftTxOptimalAudioFq() : settings.m_dShiftTxOptimalAudioFq);
    sendStateColors(m_pMode);
    if (m_bWeakSignal) {
        m_pMode->setParameter(pMain ? pMain->myCall() : QString(), KovModeParam::OwnCall);
        m_pMode->setParameter(pMain ? pMain->myLocator() : QString(), KovModeParam::OwnLocator);
        m_pMode->setParameter(m_stBand, KovModeParam::BandName);
    }
}

// Works in two passes: it collects the position and new colour of each classed fragment, then
// applies them. Changing formats leaves the text length alone, so the collected positions still
// hold in the second pass.
void CRxView::recolourSpans(CRxViewTextEdit *pView)
{
    QHash<QString, QColor> colours;
    for (const auto &span : kSpanClasses)
        colours.insert(QLatin1String(span.pszClass), textColor(span.iKind));
    // The ranges first: a changed format may merge fragments.
    struct Range
    {
        int iStart;
        int iLength;
        QColor colour;
    };
    QVector<Range> ranges;
    QTextDocument *pDoc = pView->document();
    for (QTextBlock block = pDoc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Text without a span class yields an empty string here, which is not in the table, so
            // it keeps its colour.
            const auto found = colours.constFind(fragment.charFormat().property(kSpanClassProperty).toString());
            if (fragment.isValid() && found != colours.constEnd())
                ranges.append({fragment.position(), fragment.length(), found.value()});
        }
    }
    QTextCursor cursor(pDoc);
    for (const Range &range : qAsConst(ranges)) {
        cursor.setPosition(range.iStart);
        // The first setPosition drops the old selection and this one stretches the new: start 10
        // and length 5 select from 10 to 15.
        cursor.setPosition(range.iStart + range.iLength, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        // Only the foreground is set, and merging keeps the rest of the format. The class property
        // must survive, or the next colour change would not find the span.
        format.setForeground(range.colour);
        cursor.mergeCharFormat(format);
    }
}

// Does nothing for a null mode or outside weak-signal modes, so callers need not check. The mode
// gets one object with two inner ones, each mapping a key to a colour such as "#ff0000".
void CRxView::sendStateColors(CKovMode *pMode)
{
    if (!m_bWeakSignal || !pMode)
        return;
    QJsonObject joCall;
    for (const auto &entry : kCallStateColors)
        joCall.insert(QLatin1String(entry.pszKey), textColor(entry.iKind).name());
    QJsonObject joQso;
    for (const auto &entry : kQsoStateColors)
        joQso.insert(QLatin1String(entry.pszKey), stateColor(entry.iState).name());
    QJsonObject jo;
    jo.insert(QStringLiteral("CallStateColors"), joCall);
    jo.insert(QStringLiteral("QsoStateColors"), joQso);
    pMode->setStateColors(jo);
}

void CRxView::slotSelectFont()
{
    auto *pView = qobject_cast<QTextEdit *>(centralWidget());
    if (!pView)
        return;
    const QString stChosen = UserPrompt::instance()->getFont(QString(), pView->font().toString());
    if (stChosen.isEmpty())
        return;
    QFont font;
    if (!font.fromString(stChosen))
        return;
    // Kept as style sheet text, for example "font-family:'Arial'; font-size:10pt;
    // font-weight:bold; font-style:normal;", because restoreSettings wraps the saved string in the
    // same QTextEdit rule.
    m_stFont = QStringLiteral("font-family:'%1'; font-size:%2pt; font-weight:%3; font-style:%4;")
                   .arg(font.family())
                   .arg(font.pointSize())
                   .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                   .arg(font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
    pView->setFont(font);
    setStyleSheet(QStringLiteral("QTextEdit{ ") + m_stFont + QStringLiteral(" }"));
}

// Also changes the view: the word found is left selected. A second call therefore returns that
// selection, which is how the menu opened by a double click gets the same word.
QString CRxView::wordAt(const QPoint &position)
{
    auto *pView = qobject_cast<QTextEdit *>(centralWidget());
    if (!pView)
        return QString();
    // An existing selection wins over the position and is returned untrimmed.
    if (pView->textCursor().hasSelection())
        return pView->textCursor().selectedText();
    QTextCursor cursor = pView->cursorForPosition(position);
    cursor.select(QTextCursor::WordUnderCursor);
    QString stWord = cursor.selectedText().trimmed();
    if (stWord.startsWith(QChar(0)))
        stWord.remove(0, 1);
    pView->setTextCursor(cursor);
    return stWord;
}

// Tests the word against each kind in turn and may fill several fields; a later match overrides
// the focus of an earlier one. The context menu opens if there is no log bar, no word, or no match
// that sets bDone.
void CRxView::slotMouseDoubleClick(QMouseEvent *pEvent)
{
    QString stWord = wordAt(pEvent->pos());
    if (m_pLogBar && !stWord.isEmpty()) {
        QsoData *pCurrent = m_pLogBar->currentQso();
        // Edits a copy; the log bar sees the changes only through setQso below.
        QsoData q = pCurrent ? *pCurrent : QsoData();
        q.stMode = m_stSubModeName.isEmpty() ? m_stModeName : m_stSubModeName;
        int iFocus = m_pLogBar->curentfocusField();
        bool bDone = false;
        CMainServices *pMain = CMainServices::instance();
        QString stLocator = stWord;
        const bool bLocator = isValidLocator(stLocator);
        // A word that passes both tests counts as a locator, not as a callsign.
        if (isValidCallsign(stWord) && !bLocator) {
            q.stCall = stWord;
            addLogNote(QStringLiteral("SetQsoData"), QStringLiteral("Call = ") + stWord);
            bDone = true;
            if (pMain) {
                // The answer is keyed by record id, so the single QSO is looked up by its own; an
                // id that is absent counts as state 0.
                const int iState = pMain->getQsoStates({q}).value(q.uiRecId, 0);
                pMain->addQsoSpot(q, iState, 4);
            }
            iFocus = kFieldCall;
        }
        // Leaves bDone unset, so a word that is only an exchange is filled in and the menu still
        // opens.
        if (contestRunning() && pMain && pMain->isExchValid(stWord)) {
            q.stExchgRcvd = stWord;
            addLogNote(QStringLiteral("SetQsoData"), QStringLiteral("ExchgRcvd = ") + stWord);
            iFocus = kFieldExchange;
        }
        if (bLocator) {
            q.stLoc = stLocator;
            addLogNote(QStringLiteral("SetQsoData"), QStringLiteral("Loc = ") + stLocator);
            bDone = true;
        }
        // Tested last, so its focus wins: in a contest, a "599" that is also a valid exchange
        // fills both fields and focuses the RST.
        if (isRstText(stWord)) {
            q.stRstRcvd = stWord;
            addLogNote(QStringLiteral("SetQsoData"), QStringLiteral("RstRcvd = ") + stWord);
            bDone = true;
            iFocus = kFieldRstRcvd;
        }
        m_pLogBar->setQso(q);
        m_pLogBar->setFocusField(iFocus);
        if (bDone)
            return;
    }
    // The event can live on the stack because contextMenuEvent is called directly and is finished
    // with it on return.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pEvent->pos(), pEvent->globalPos(), pEvent->modifiers());
    contextMenuEvent(&menuEvent);
}

void CRxView::contextMenuEvent(QContextMenuEvent *pEvent)
{
    auto *pView = qobject_cast<CRxViewTextEdit *>(centralWidget());
    if (!pView)
        return;
    // The caller owns the menu Qt creates here. Its actions go with it, so pChosen below is valid
    // only inside this method.
    std::unique_ptr<QMenu> pMenu(pView->createStandardContextMenu(pEvent->pos()));
    pMenu->setObjectName(QStringLiteral("rxViewMenu"));
    connect(pMenu->addAction(tr("Clear")), &QAction::triggered, pView, &CRxViewTextEdit::clear);
    pMenu->addSeparator();
    const QString stWord = wordAt(pEvent->pos());
    if (m_pLogBar && !stWord.isEmpty()) {
        // The visible text carries the word ("599 - RST"), while the data holds the untranslated
        // key that must match a row of kMenuFields.
        auto add = [&](const QString &stSuffix, const char *pszData) {
            pMenu->addAction(stWord + stSuffix)->setData(QLatin1String(pszData));
        };
        add(tr(" - Callsign"), "CALL");
        add(tr(" - RST"), "RST");
        if (contestRunning()) {
            add(tr(" - EXCH"), "EXCH");
        } else {
            add(tr(" - QTH"), "QTH");
            add(tr(" - Name"), "Name");
            add(tr(" - Locator"), "Locator");
            add(tr(" - IOTA"), "IOTA");
            add(tr(" - Notes"), "Notes");
            add(tr(" - QSL via"), "QSL");
        }
    }
    pMenu->addSeparator();
    connect(pMenu->addAction(tr("Select font...")), &QAction::triggered, this, &CRxView::slotSelectFont);
    if (m_pMode) {
        connect(pMenu->addAction(tr("Mode settings...")), &QAction::triggered, this, &CRxView::ShowModeSettingsDialog);
        const bool bTxShown = m_pTxDock && m_pTxDock->isVisible();
        connect(pMenu->addAction(bTxShown ? tr("Hide TX controls") : tr("Show TX controls")), &QAction::triggered, this,
                &CRxView::ShowHideTxControls);
    }

    auto *pChosen = qobject_cast<QAction *>(UserPrompt::instance()->execMenu(pMenu.get(), pEvent->globalPos()));
    if (!pChosen)
        return;
    // The chosen entry has run already (the menu triggered it): what is
    // left is the log bar. Select all only selects.
    if (pChosen->objectName() == QLatin1String("select-all"))
        return;
    // Asked again after the menu closes: the log bar may have been destroyed meanwhile, and the
    // handler set in connectModeSignals then clears the pointer.
    if (!m_pLogBar)
        return;
    QsoData *pCurrent = m_pLogBar->currentQso();
    QsoData q = pCurrent ? *pCurrent : QsoData();
    int iFocus = kFieldCall;
    // An entry without data, such as Clear, matches no row: the QSO goes back as it was and the
    // callsign field gets the focus.
    const QString stData = pChosen->data().toString();
    for (const auto &entry : kMenuFields) {
        if (stData == QLatin1String(entry.pszData)) {
            q.*entry.pField = stWord;
            iFocus = entry.iFocus;
            break;
        }
    }
    m_pLogBar->setQso(q);
    m_pLogBar->setFocusField(iFocus);
}

// The base class paints first so that the white frame lies on top.
void CRxView::paintEvent(QPaintEvent *pEvent)
{
    QMainWindow::paintEvent(pEvent);
    QPainter painter(this);
    painter.setPen(Qt::white);
    const QRect r = rect();
    // An outline drawn with a one-pixel pen covers one pixel more than its width, hence the -1: a
    // window 200 wide gets 199, which fills columns 0 to 199.
    painter.drawRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

void CRxView::leaveEvent(QEvent *) {}

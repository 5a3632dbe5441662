// The contest page's form, settings and appearance, clock, toggles, the
// state query, loading, starting and saving a QSO. Key commands, the
// partial-check list, the radio and spot coupling and send-as-you-type are
// in logbarcontest_keys.cpp.

#include "logbar/logbarcontest.h"

#include "app/hub/mainservices.h"
#include "app/hub/managerslotsignal.h"
#include "config/frmfontlogbarcontest.h"
#include "config/settings.h"
#include "contest/contestmode.h"
#include "country/locator.h"
#include "country/resolver.h"
#include "logbar/lineedit.h"
#include "logbar/partialcheck.h"
#include "logbar/uppercasevalidator.h"
#include "platform/folders.h"
#include "platform/userprompt.h"
#include "ui_logbarcontest.h"

#include <QJsonObject>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QThread>

#include <algorithm>
#include <limits>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void initLogbarContestResources()
{
    // The pictures live in a static library: register them explicitly.
    Q_INIT_RESOURCE(logbar);
}

namespace {

const char kButtonOn[] = "background-color: red; color:white; font: bold;";
const char kButtonOff[] = "background-color: gray; color:white; font: normal;";

// The master call list goes into the process-wide index once, whichever
// bar is built first; it is read on a worker while the window is built.
void fillPartialIndexOnce()
{
    startMasterListLoad(dataDir() + QStringLiteral("/master.dat"));
}

} // namespace

CLogbarContest::CLogbarContest(QWidget *parent)
    : CLogbarBaseWidget(parent), ui(new Ui::LogbarContest), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    initLogbarContestResources();
    setObjectName(QStringLiteral("LogBarContest"));
    hide();
    // setupUi also connects slots named after an object and its signal, such as
    // on_toolButtonMNr_clicked, so the two toggles need no connect below. The fields are renamed
    // after that step.
    ui->setupUi(this);
    ui->label_partial->setObjectName(QStringLiteral("labelPartial"));
    ui->lineEditCall->setObjectName(QStringLiteral("editCall"));
    ui->lineEditRst->setObjectName(QStringLiteral("editRst"));
    ui->lineEditExchg->setObjectName(QStringLiteral("editExchg"));
    // The form's widths are the least these fields take (see fitFieldWidths).
    m_formDateWidths = QSize(ui->label_TextLebel->minimumWidth(), ui->label_TextLebel->maximumWidth());
    // Read before loadSettings, because fitFieldWidths, which runs from there, sets new widths on
    // these same widgets.
    m_iFormRstWidth = ui->lineEditRst->minimumWidth();

    // Defaults for a first start: loadSettings falls back on whatever these members hold, so they
    // must be set before it.
    m_stInputFontStyle = QStringLiteral("100 37pt \"MS Shell Dlg 2\"");
    m_stFontStyle = QStringLiteral("100 10pt \"MS Shell Dlg 2\"");
    m_stFontColor = QStringLiteral("#000000");
    m_stColorBackground = QStringLiteral("#fffee2");
    m_stInputColorBackground = QStringLiteral("#fffee2");
    loadSettings();

    ui->lcdNumber->setSegmentStyle(QLCDNumber::Flat);
    ui->toolButtonStop->setIcon(QIcon(QStringLiteral(":/res/32x32/exit.png")));
    ui->lineEditNrSent->setValidator(new CUpperCaseValidator(ui->lineEditNrSent));
    ui->lineEditCall->setValidator(new CUpperCaseValidator(ui->lineEditCall));

    // Without a parent, so the destructor has to delete it. At 100 ms a new second appears at most
    // about a tenth of a second late.
    m_pUtcTimer = new QTimer();
    m_pUtcTimer->setInterval(100);
    connect(m_pUtcTimer, &QTimer::timeout, this, &CLogbarContest::onUtcTimer);
    m_pUtcTimer->start();

    connect(ui->lineEditCall, &LineEdit::command, this, &CLogbarContest::onCallCommand);
    connect(ui->lineEditExchg, &LineEdit::command, this, &CLogbarContest::onExchgCommand);
    connect(ui->lineEditRst, &LineEdit::command, this, &CLogbarContest::onRstCommand);
    connect(ui->toolButtonStop, &QToolButton::clicked, this, &CLogbarContest::stop);
    connect(ui->toolButtonCQ, &QToolButton::clicked, this, &CLogbarContest::slotCQ);
    connect(ui->toolButtonSP, &QToolButton::clicked, this, &CLogbarContest::slotSP);
    connect(ui->lineEditNrSent, &QLineEdit::editingFinished, this, &CLogbarContest::slotNrSentChanged);
    connect(this, &CLogbarContest::signalSendSpotDlg, CManagerSlotSignal::instance(),
            &CManagerSlotSignal::slotSSSendSpotDlg);
    connect(ui->toolButtonSendSpot, &QPushButton::clicked, this, &CLogbarContest::slotSentSpot);
    connect(ui->pushButtonSaveQSO, &QPushButton::clicked, this, &CLogbarContest::slotSaveQSO);
    connect(ui->btnStyles, &QPushButton::clicked, this, &CLogbarContest::slotFontSettings);

    fillPartialIndexOnce();
    // Both toggles start as off, with button colour and tooltip to match; setContestActive later
    // sets them from the contest's definition.
    setManualNr(false);
    setSpaceAsSpace(false);
    m_iPartialIndex = -1;
    ui->lineEditCall->setFocus();
}

CLogbarContest::~CLogbarContest()
{
    // The timer goes before the form, as onUtcTimer writes to the form's widgets. Deleting ui
    // frees just the struct of pointers; the widgets are children of the page and go with it.
    m_pUtcTimer->disconnect();
    delete m_pUtcTimer;
    delete ui;
}

// Asked anew each time and not kept. Null when there are no main services or no contest engine, so
// each caller has to test it.
CContestMode *CLogbarContest::engine() const
{
    CMainServices *pMain = CMainServices::instance();
    return pMain ? pMain->contestMode() : nullptr;
}

void CLogbarContest::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    // A value that no clock reading matches makes the next tick go on to compare the texts, even
    // when the new clock stands at the second already shown.
    m_iShownSecond = std::numeric_limits<qint64>::min();
}

void CLogbarContest::focusDeferred(QWidget *pWidget)
{
    // Runs after the current event is handled, so focus changes made by that event cannot override
    // it. With the widget as context, the call is dropped if the widget dies first.
    QTimer::singleShot(0, pWidget, [pWidget] { pWidget->setFocus(); });
}

void CLogbarContest::runMacro(const QString &stName)
{
    if (CMainServices *pMain = CMainServices::instance())
        pMain->runMacroByName(stName);
}

double CLogbarContest::signalFrequency(uint uiDial) const
{
    // Besides the dial frequency, the audio offset, the sideband flag and the record's mode enter
    // the result, so the mode must be in m_qso before this is called.
    return CMainServices::rfFrequency(uiDial, m_uiAudioFq, m_bCatLsb, m_qso.stMode);
}

QString CLogbarContest::exchangePlaceholder(const QsoData &qso)
{
    CContestMode *pEngine = engine();
    if (!pEngine)
        return QString();
    // The engine works on a copy, so whatever it does to its argument, the caller's record stays
    // as it is.
    QsoData copy(qso);
    return pEngine->getQsoExch(copy);
}

// Must follow each change of m_qso.stCall, or the guarded copy keeps the old call. std::mutex is
// not recursive, so it must not be called with m_txMutex held; startNewQso therefore clears the
// copy itself inside its own locked block.
void CLogbarContest::refreshGuardedCall()
{
    const std::lock_guard<std::mutex> lock(m_txMutex);
    m_stGuardedCall = m_qso.stCall;
}

// --- settings and appearance -------------------------------------------

void CLogbarContest::loadSettings()
{
    // A key that is missing leaves the member's present value in place. The group path and key
    // names must match those in saveSettings, or a stored look is not found again.
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("ContestLogBar"));
    m_stInputFontStyle = settings.value(QStringLiteral("InputFontStyle"), m_stInputFontStyle).toString();
    m_stFontStyle = settings.value(QStringLiteral("FontStyle"), m_stFontStyle).toString();
    m_stFontColor = settings.value(QStringLiteral("FontColor"), m_stFontColor).toString();
    m_stColorBackground = settings.value(QStringLiteral("ColorBackground"), m_stColorBackground).toString();
    m_stInputColorBackground =
        settings.value(QStringLiteral("InputColorBackground"), m_stInputColorBackground).toString();
    settings.endGroup();
    settings.endGroup();
    // The sheet comes from an editor never shown; building it also brings
    // the stored text colours into the global colour table.
    CFrmFontLogBarContest editor(this);
    editor.setFontStyle(m_stFontStyle);
    editor.setFontColor(m_stFontColor);
    editor.setBackgroundColor(m_stColorBackground);
    editor.setInputFontStyle(m_stInputFontStyle);
    editor.setInputBackgroundColor(m_stInputColorBackground);
    applyStyleSheet(editor.buildStyleSheet());
}

// Writes what the members hold. The font dialog changes the members and the screen but stores
// nothing, so a new look lasts beyond this run only once this has been called.
void CLogbarContest::saveSettings()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("ContestLogBar"));
    settings.setValue(QStringLiteral("InputFontStyle"), m_stInputFontStyle);
    settings.setValue(QStringLiteral("FontStyle"), m_stFontStyle);
    settings.setValue(QStringLiteral("FontColor"), m_stFontColor);
    settings.setValue(QStringLiteral("ColorBackground"), m_stColorBackground);
    settings.setValue(QStringLiteral("InputColorBackground"), m_stInputColorBackground);
    settings.endGroup();
    settings.endGroup();
}

void CLogbarContest::slotFontSettings()
{
    CFrmFontLogBarContest dialog(this);
    dialog.setFontStyle(m_stFontStyle);
    dialog.setFontColor(m_stFontColor);
    dialog.setBackgroundColor(m_stColorBackground);
    dialog.setInputFontStyle(m_stInputFontStyle);
    dialog.setInputBackgroundColor(m_stInputColorBackground);
    // On cancel the members and the sheet on the screen stay as they were, since the dialog worked
    // on copies of the values.
    if (!UserPrompt::instance()->runDialog(&dialog))
        return;
    const QString stSheet = dialog.buildStyleSheet();
    m_stFontStyle = dialog.fontStyle();
    m_stFontColor = dialog.fontColor();
    m_stColorBackground = dialog.backgroundColor();
    m_stInputFontStyle = dialog.inputFontStyle();
    m_stInputColorBackground = dialog.inputBackgroundColor();
    applyStyleSheet(stSheet);
}

// The sheet is set on the bar and again on six of its widgets, replacing what each had. For the
// call field this wipes the state colour, which returns with the next setCallFieldStyle. The
// widths are fitted last because they depend on the new fonts.
void CLogbarContest::applyStyleSheet(const QString &stSheet)
{
    setStyleSheet(stSheet);
    for (QWidget *pWidget : {static_cast<QWidget *>(ui->lineEditCall), static_cast<QWidget *>(ui->lineEditExchg),
                             static_cast<QWidget *>(ui->lineEditRst), static_cast<QWidget *>(ui->label_TextLebel),
                             static_cast<QWidget *>(ui->lcdNumber), static_cast<QWidget *>(ui->label_partial)})
        pWidget->setStyleSheet(stSheet);
    fitFieldWidths();
}

void CLogbarContest::fitFieldWidths()
{
    // The form's widths suit its own fonts; in the larger fonts of the
    // bar's style sheet the date was cut and the RST field showed only the
    // start of "RST". Each gets at least what its contents need.
    QLabel *pDate = ui->label_TextLebel;
    // Applies the style sheet's font now; a widget not yet shown would otherwise be measured in
    // its old font.
    pDate->ensurePolished();
    const int iDate = pDate->sizeHint().width();
    // m_formDateWidths is a pair, not a size: width() is the form's minimum and height() its
    // maximum. With 100 and 200, a hint of 150 gives 150 and 200, and a hint of 260 gives 260 for
    // both.
    pDate->setMinimumWidth(std::max(m_formDateWidths.width(), iDate));
    pDate->setMaximumWidth(std::max(m_formDateWidths.height(), iDate));

    LineEdit *pRst = ui->lineEditRst;
    pRst->ensurePolished();
    const QFontMetrics metrics = pRst->fontMetrics();
    int iText = 0;
    // The widest of these counts, so the field does not change its width when the hint gives way
    // to a typed report or when the mode swaps "RST" for "RS".
    for (const QString &stShown : {QStringLiteral("RST"), QStringLiteral("599"), pRst->placeholderText()})
        iText = std::max(iText, metrics.horizontalAdvance(stShown));
    QStyleOptionFrame frame;
    frame.initFrom(pRst);
    frame.lineWidth = pRst->hasFrame() ? pRst->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, pRst) : 0;
    const QMargins margins = pRst->textMargins();
    // The field keeps two pixels free on either side of its text, and one
    // for the cursor after it.
    const QSize contents(iText + 5 + margins.left() + margins.right(), metrics.height());
    // The style adds the frame and any padding around the contents.
    const int iRst = pRst->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, contents, pRst).width();
    // Compared with the form's width and not the present one, so the field shrinks again after a
    // change to a smaller font. With a form width of 60, a need of 84 gives 84 and a need of 50
    // gives 60.
    pRst->setFixedWidth(std::max(m_iFormRstWidth, iRst));
}

// stStyle must be empty or end in a semicolon, as the rest is simply appended. State colour red
// gives " color: #ff0000; background-color: #fffee2; font: ...; " with the default background.
void CLogbarContest::setCallFieldStyle(const QString &stStyle)
{
    // A field that once had a sheet of its own no longer takes the input
    // font and background from the bar's sheet when its own is replaced,
    // so they go with the state colour.
    ui->lineEditCall->setStyleSheet(stStyle + QStringLiteral("background-color: ") + m_stInputColorBackground
                                    + QStringLiteral("; ") + styleFontEdit());
}

QString CLogbarContest::getStyleSheet()
{
    return QString();
}

QString CLogbarContest::styleColor()
{
    return QStringLiteral("background-color: ") + m_stColorBackground + QStringLiteral("; color: ") + m_stColorQso
           + QStringLiteral("; ");
}

QString CLogbarContest::styleColorQso()
{
    return m_stColorQso;
}

QString CLogbarContest::styleColorDupe()
{
    return m_stColorDupe;
}

QString CLogbarContest::styleColorMult()
{
    return m_stColorMult;
}

QString CLogbarContest::styleColorNotAllowed()
{
    return m_stColorNotAllowed;
}

// The member holds the bare value, such as 100 10pt and the family; the property name and
// semicolon are added here, so neither may be stored in it.
QString CLogbarContest::styleFont()
{
    return QStringLiteral("font: ") + m_stFontStyle + QStringLiteral("; ");
}

QString CLogbarContest::styleFontEdit()
{
    return QStringLiteral("font: ") + m_stInputFontStyle + QStringLiteral("; ");
}

// --- clock, toggles, Stop ---------------------------------------------

void CLogbarContest::onUtcTimer()
{
    // Converted here as well, so a clock set by setClock may answer in any time zone.
    const QDateTime now = m_clock().toUTC();
    // The bar shows whole seconds: the texts are made only when the second
    // turns, not at each of its ten looks a second.
    const qint64 iSecond = now.toSecsSinceEpoch();
    if (iSecond == m_iShownSecond)
        return;
    m_iShownSecond = iSecond;
    const QString stTime = now.time().toString(Qt::TextDate);
    // The C locale gives English day and month names whatever the system language is.
    const QString stDate = QLocale::c().toString(now.date(), QStringLiteral("dddd, d MMMM yyyy"));
    if (stDate != m_stShownDate) {
        m_stShownDate = stDate;
        ui->label_TextLebel->setText(stDate);
        // The needed width changes with the date: "Wednesday, 24 September" is much longer than
        // "Friday, 2 May".
        fitFieldWidths();
    }
    if (stTime != m_stShownTime) {
        m_stShownTime = stTime;
        ui->lcdNumber->display(stTime);
    }
}

// While this is on, slotSaveQSO does not fill an empty exchange field with the proposed exchange;
// the operator has to type it.
void CLogbarContest::setManualNr(bool bOn)
{
    m_bManualNr = bOn;
    ui->toolButtonMNr->setStyleSheet(QLatin1String(bOn ? kButtonOn : kButtonOff));
    ui->toolButtonMNr->setToolTip(bOn ? tr("Manual NR ON") : tr("Manual NR OFF"));
}

void CLogbarContest::setSpaceAsSpace(bool bOn)
{
    m_bSpaceAsSpace = bOn;
    ui->toolButtonSpaceNr->setStyleSheet(QLatin1String(bOn ? kButtonOn : kButtonOff));
    ui->toolButtonSpaceNr->setToolTip(bOn ? tr("Space as space NR ON") : tr("Space as space NR OFF"));
}

void CLogbarContest::on_toolButtonMNr_clicked()
{
    setManualNr(!m_bManualNr);
    // Gives the focus back to the line last typed in, so that typing can go on after the click. If
    // no line has had the focus yet, it stays where it is.
    if (LineEdit *pLine = LineEdit::currentLine())
        pLine->setFocus();
}

void CLogbarContest::on_toolButtonSpaceNr_clicked()
{
    setSpaceAsSpace(!m_bSpaceAsSpace);
    if (LineEdit *pLine = LineEdit::currentLine())
        pLine->setFocus();
}

void CLogbarContest::stop(bool)
{
    // Only asks for the opposite mode through the hub; nothing on the page changes until
    // setContestActive is called.
    emit signalSetContestMode(this, !m_bContestActive);
}

void CLogbarContest::showEvent(QShowEvent *pEvent)
{
    CLogbarBaseWidget::showEvent(pEvent);
    // Read at each showing, so a changed own call is taken over the next time the page appears.
    if (CMainServices *pMain = CMainServices::instance())
        m_qso.stMyCall = pMain->myCall();
    ui->lineEditCall->setFocus();
}

// --- page operations ---------------------------------------------------

void CLogbarContest::setFocusField(int iId)
{
    // Several ids share a field because this page has only three. The answers of curentfocusField,
    // 0, 15 and 4, lead back to the same fields; its -1 means the line that last lost the focus,
    // and any id not listed goes to the call field.
    if (iId == 4 || iId == 8) {
        ui->lineEditRst->setFocus();
    } else if (iId == 9 || iId == 15) {
        ui->lineEditExchg->setFocus();
    } else if (iId == -1) {
        if (LineEdit *pLine = LineEdit::previousLine())
            pLine->setFocus();
    } else {
        ui->lineEditCall->setFocus();
    }
}

int CLogbarContest::curentfocusField()
{
    // The current line is process-wide and may belong to another window, hence the comparison with
    // this page's own fields. It is the line that last got the focus, which need not have it at
    // this moment.
    LineEdit *pLine = LineEdit::currentLine();
    if (pLine && pLine == ui->lineEditCall)
        return 0;
    if (pLine && pLine == ui->lineEditExchg)
        return 15;
    if (pLine && pLine == ui->lineEditRst)
        return 4;
    return -1;
}

void CLogbarContest::setDateTime(const QDateTime &dt)
{
    // Used by slotSaveQSO as the start time; with an invalid value the moment of saving is taken.
    m_dtQsoStart = dt;
}

bool CLogbarContest::isExchangeEmpty() const
{
    // A placeholder counts as an exchange because slotSaveQSO takes it over for an empty field
    // unless manual numbering is on.
    return ui->lineEditExchg->text().isEmpty() && ui->lineEditExchg->placeholderText().isEmpty();
}

bool CLogbarContest::checkCall(QsoData qso)
{
    // An unknown call yields an empty list and adds no entry. Call, band and mode must all match:
    // a station worked on 20M in CW is not a duplicate on 40M in CW.
    for (const QsoData &worked : m_workedCalls.value(qso.stCall)) {
        if (worked.stBand == qso.stBand && worked.stMode == qso.stMode)
            return true;
    }
    return false;
}

// Empties what was entered but keeps band, mode, frequencies and the sent exchange. Unlike
// startNewQso it leaves the placeholders, the call state and the record of what was already sent.
void CLogbarContest::clear()
{
    ui->lineEditCall->clear();
    ui->lineEditExchg->clear();
    ui->lineEditRst->clear();
    m_qso.stCall.clear();
    m_qso.stRstRcvd.clear();
    m_qso.stExchgRcvd.clear();
    refreshGuardedCall();
    focusDeferred(ui->lineEditCall);
}

int CLogbarContest::stateQuery(bool bEmptyIsNone)
{
    // Without an engine the last known state is returned and the field keeps its colour.
    CContestMode *pEngine = engine();
    if (!pEngine)
        return m_iCallState;
    QsoData probe(m_qso);
    // The engine answers with a map keyed by record id, so the probe gets a fixed id under which
    // its own state can be found below.
    probe.uiRecId = kStateQueryId;
    // An empty exchange is asked about with the proposed one, so the state already fits what a
    // save would take over.
    if (probe.stExchgRcvd.isEmpty() && !ui->lineEditExchg->placeholderText().isEmpty())
        probe.stExchgRcvd = ui->lineEditExchg->placeholderText();
    QJsonObject extra;
    const QMap<quint32, QSO_STATE> states = pEngine->checkQsoState({probe}, extra, 0);
    // An answer of 2 for the probe gives 2. A map with entries but none for the probe gives 0. An
    // empty map gives -1 or 4, depending on what the caller asked for.
    int iState = states.isEmpty() ? (bEmptyIsNone ? -1 : 4) : states.value(kStateQueryId, 0);
    m_iCallState = iState;
    setCallFieldStyle(qsoStateStyle(iState));
    return iState;
}

// Copies just the typed text; placeholders do not count, so a field showing only its hint gives an
// empty value. slotSaveQSO later fills empty reports with the default.
void CLogbarContest::takeFieldsIntoQso()
{
    m_qso.stCall = ui->lineEditCall->text().trimmed();
    m_qso.stExchgRcvd = ui->lineEditExchg->text().trimmed();
    m_qso.stRstRcvd = ui->lineEditRst->text().trimmed();
    refreshGuardedCall();
}

void CLogbarContest::announceCall(const QString &stCall)
{
    if (stCall.isEmpty() || !isValidCallCached(stCall))
        return;
    // The call is captured by value, so typing on within the 5 ms does not change what is
    // announced. If the page is destroyed first, the timer is dropped.
    QTimer::singleShot(5, Qt::PreciseTimer, this, [this, stCall] { emit signalLogBarCallChanged(this, stCall); });
    // constFind leaves the map unchanged for a call not yet worked. A known call has its earlier
    // QSOs shown at once, before the delayed signal.
    const auto it = m_workedCalls.constFind(stCall);
    if (it != m_workedCalls.constEnd()) {
        if (CMainServices *pMain = CMainServices::instance())
            pMain->showContestCallQsos(this, it.value());
    }
}

void CLogbarContest::setQsoData(const QsoData &qso)
{
    // The record comes first, because the placeholder and the state query below are both worked
    // out from m_qso.
    m_qso = qso;
    refreshGuardedCall();
    int iState;
    if (engine()) {
        ui->lineEditExchg->setPlaceholderText(exchangePlaceholder(m_qso));
        iState = stateQuery(true);
    } else {
        // Without an engine the page's own worked list decides: 0 for a call already worked on
        // this band and mode, 1 for any other.
        iState = checkCall(m_qso) ? 0 : 1;
    }
    setCallFieldStyle(qsoStateStyle(iState));
    // setText emits textChanged at once, so the three texts come from a copy that a connected slot
    // cannot alter halfway.
    const QsoData shown(m_qso);
    ui->lineEditCall->setText(shown.stCall);
    ui->lineEditExchg->setText(shown.stExchgRcvd);
    ui->lineEditRst->setText(shown.stRstRcvd);
}

// Resets everything that belongs to one contact. Band, mode, frequencies and sent exchange stay,
// since the next contact normally shares them, and the mode is needed here to choose the report.
void CLogbarContest::startNewQso()
{
    m_iPartialIndex = -1;
    m_iCallState = -1;
    ui->lineEditRst->clear();
    const QString stRst = defaultRst(m_qso.stMode);
    ui->lineEditRst->setPlaceholderText(isVoiceMode(m_qso.stMode) ? QStringLiteral("RS") : QStringLiteral("RST"));
    // The sent report is real text, "59" or "599", while the received one is just a hint, so an
    // untouched field still reads as empty.
    ui->lineRstSent->setText(stRst);
    ui->lineEditExchg->clear();
    ui->lineEditExchg->setPlaceholderText(QStringLiteral("Exch"));
    ui->lineEditCall->clear();
    ui->lineEditCall->setPlaceholderText(QStringLiteral("Call"));
    m_qso.stCall.clear();
    m_qso.stExchgRcvd.clear();
    m_qso.stCustom.clear();
    {
        // The three strings are cleared under one lock, so a thread that takes the lock cannot see
        // the new call next to the old sent text. The block ends before the list update so that
        // the lock is not held during it.
        const std::lock_guard<std::mutex> lock(m_txMutex);
        m_stCallTxSent.clear();
        m_stCallText.clear();
        m_stGuardedCall.clear();
    }
    updatePartialList(QByteArray(), 3);
    focusDeferred(ui->lineEditCall);
}

void CLogbarContest::slotContestActive()
{
    // Turns on this page alone; the stack does not switch to it, which is the work of
    // LogBar::setContestMode.
    setContestActive(true);
}

void CLogbarContest::setContestActive(bool bActive)
{
    if (bActive) {
        CContestMode *pEngine = engine();
        // Without an engine both toggles go off. When the contest ends they are left as they are.
        setManualNr(pEngine && pEngine->definition().bManualNR());
        setSpaceAsSpace(pEngine && pEngine->definition().bSpaceNR());
    }
    // Emptied both on entering and on leaving, so worked QSOs have to be handed in again through
    // addWorkedContestQso after each switch.
    m_workedCalls.clear();
    startNewQso();
    // The base sets the flag and sends the signal, so by then the page is already empty for
    // whoever reacts to it.
    CLogbarBaseWidget::setContestActive(bActive);
    // Set once more, as a receiver of that signal may have run a state query in the meantime.
    m_iCallState = -1;
    ui->lineEditCall->setFocus();
}

void CLogbarContest::addWorkedQso(const QsoData &qso)
{
    // Appends without looking for duplicates, so callers have to keep out a QSO that is already
    // there. The map serves checkCall and announceCall; the index serves the partial-call list.
    m_workedCalls[qso.stCall].append(qso);
    partialCheckIndex().indexCall(qso.stCall.toLatin1(), true);
}

void CLogbarContest::addWorkedContestQso(const QsoData &qso)
{
    // The engine echoes what this bar saved: that one is in the map already.
    const QsoData &last = m_lastSavedQso;
    // Start times are compared in whole seconds, so 12:00:05.730 here and 12:00:05.000 in the echo
    // count as the same QSO. An empty last call means nothing has been saved yet, and the new QSO
    // is added.
    if (!last.stCall.isEmpty() && qso.stCall == last.stCall && qso.stBand == last.stBand && qso.stMode == last.stMode
        && qso.startTime().toSecsSinceEpoch() == last.startTime().toSecsSinceEpoch())
        return;
    addWorkedQso(qso);
}

void CLogbarContest::slotSaveQSO()
{
    // Must come before the placeholder is emptied and before the fields are read, or the proposed
    // exchange would be lost.
    if (!m_bManualNr && ui->lineEditExchg->text().isEmpty())
        ui->lineEditExchg->setText(ui->lineEditExchg->placeholderText());
    ui->lineEditExchg->setPlaceholderText(QString());
    takeFieldsIntoQso();
    ui->lineEditCall->setFocus();
    // The record gets the signal frequency and not the dial reading; the cast drops any fraction
    // of a hertz.
    const uint uiFq = uint(signalFrequency(m_uiRfFq));
    m_qso.uiFqTx = uiFq;
    m_qso.uiFqRx = uiFq;

    qint32 iCountry = 0;
    qint32 iCq = 0;
    qint32 iItu = 0;
    QString stPfx;
    QString stContinent;
    // A negative answer means the call was not resolved; prefix, zones, country and continent then
    // keep what the record already held.
    if (lookupDxcc(m_qso.stCall, &stPfx, &iCountry, nullptr, &iCq, &iItu, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &stContinent)
        >= 0) {
        m_qso.stDxPfx = stPfx;
        m_qso.iDxcc = static_cast<uint>(iCountry);
        m_qso.iCqz = static_cast<uint>(iCq);
        m_qso.iItuz = static_cast<uint>(iItu);
        m_qso.stCont = stContinent;
    }
    const QString stLocator = m_qso.stLoc.toUpper();
    if (!stLocator.isEmpty()) {
        const GridPosition pos = locatorToGrid(stLocator);
        // Six significant digits, not six decimals: 50.020833 becomes "50.0208".
        m_qso.stLat = QString::number(pos.dLat, 'g', 6);
        m_qso.stLon = QString::number(pos.dLon, 'g', 6);
    }
    const QDateTime dtNow = m_clock().toUTC();
    // The start is the time given through setDateTime when it is valid, else the moment of saving,
    // which makes start and end equal.
    m_qso.setStartTime(m_dtQsoStart.isValid() ? m_dtQsoStart : dtNow);
    m_qso.setEndTime(dtNow);
    m_qso.stRstSent = ui->lineRstSent->text();
    const QString stRst = defaultRst(m_qso.stMode);
    // A report the operator typed wins; just an empty one becomes the default, "59" in SSB or
    // "599" in CW.
    if (m_qso.stRstSent.isEmpty())
        m_qso.stRstSent = stRst;
    if (m_qso.stRstRcvd.isEmpty())
        m_qso.stRstRcvd = stRst;

    // The logbook's answer decides: a refused QSO keeps every field and
    // m_qso for another try and counts nowhere.
    // The engine may echo the QSO while it is being stored: the copy of the
    // last saved QSO is in place before, so the echo is known.
    const QsoData saving(m_qso);
    const QsoData previous(m_lastSavedQso);
    m_lastSavedQso = saving;
    emit signalSaveQSOLogBar(this, {saving});
    CMainServices *pMain = CMainServices::instance();
    // The flag is read right after the emission, so the save must have run inside it, as it does
    // with a direct connection on the same thread. Without main services the save counts as done.
    if (pMain && pMain->logBarSaveFailed()) {
        // Put back so that an echo of the QSO saved before this one is still recognised.
        m_lastSavedQso = previous;
        return;
    }
    addWorkedQso(saving);

    // The next record starts with the station's side alone: band, mode, own call, frequencies and
    // sent exchange. The call, exchange and report fields on the screen are not emptied here; that
    // is what startNewQso does.
    QsoData kept;
    kept.clear();
    kept.stBand = saving.stBand;
    kept.stMode = saving.stMode;
    kept.stMyCall = saving.stMyCall;
    kept.uiFqRx = saving.uiFqRx;
    kept.uiFqTx = saving.uiFqTx;
    kept.stExchgSent = saving.stExchgSent;
    m_qso = kept;
    // The new record has no call, so the copy under the lock must be emptied too, or the transmit
    // side would still see the call just logged.
    refreshGuardedCall();
    ui->lineEditNrSent->setText(m_qso.stExchgSent);
}

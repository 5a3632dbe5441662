// The DX page's form, its column menu and settings, clearing, and the
// mapping between the fields and the QSO record.

#include "logbar/logbardx.h"

#include "app/hub/managerslotsignal.h"
#include "config/settings.h"
#include "logbook/bandplan.h"
#include "ui_logbardx.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>

// Q_INIT_RESOURCE declares a global function, so it must be used outside any namespace; keep this
// helper out of the unnamed one below.
static void initLogbarResources()
{
    // The pictures live in a static library: register them explicitly.
    Q_INIT_RESOURCE(logbar);
}

namespace {

// Gives 19 characters with the blank at index 10. utcFieldValue() cuts the text at these fixed
// places, so a change here must be matched there.
const char kUtcFormat[] = "dd.MM.yyyy hh:mm:ss";

// One entry of the column menu, in menu order: its text and column id.
struct SColumnEntry
{
    // Only marked for translation here; buildColumnMenu() passes it to tr(), whose context is the
    // class name used in the marks.
    const char *pszText;
    int iColumn;
};
// The order also places the fields: layoutColumns() fills the strip from it, top then bottom. With
// the contest set ticked that gives Call over Mode, Frequency over UTC, RST-S over RST-R and
// Exch_Sent over Exch_Recv. Each id is an index into m_fields.
const SColumnEntry kColumnMenu[] = {
    {QT_TRANSLATE_NOOP("CLogbarDx", "Call"), 0},       {QT_TRANSLATE_NOOP("CLogbarDx", "Mode"), 7},
    {QT_TRANSLATE_NOOP("CLogbarDx", "Name"), 1},       {QT_TRANSLATE_NOOP("CLogbarDx", "Frequency"), 5},
    {QT_TRANSLATE_NOOP("CLogbarDx", "QTH"), 2},        {QT_TRANSLATE_NOOP("CLogbarDx", "UTC"), 13},
    {QT_TRANSLATE_NOOP("CLogbarDx", "RST-S"), 3},      {QT_TRANSLATE_NOOP("CLogbarDx", "Locator"), 9},
    {QT_TRANSLATE_NOOP("CLogbarDx", "RST-R"), 4},      {QT_TRANSLATE_NOOP("CLogbarDx", "IOTA"), 10},
    {QT_TRANSLATE_NOOP("CLogbarDx", "Notes"), 6},      {QT_TRANSLATE_NOOP("CLogbarDx", "QSl via"), 12},
    {QT_TRANSLATE_NOOP("CLogbarDx", "Exch_Sent"), 14}, {QT_TRANSLATE_NOOP("CLogbarDx", "Exch_Recv"), 15},
};

// Settings key of each column id (State and County have none).
const char *const kColumnKeys[16] = {
    "CallShow", "NameShow",    "QTHShow",  "RST_SentShow", "RST_RecvShow", "FqShow",  "NotesShow",     "ModeShow",
    nullptr,    "LocatorShow", "IOTAShow", nullptr,        "ManagerShow",  "UTCShow", "Exch_SentShow", "Exch_RecvShow",
};

// Columns hidden in contest mode, and those shown only then.
const int kDxOnlyColumns[] = {1, 2, 6, 9, 10, 12};
// Ids here and in the list above need a menu entry: setContestActive() uses their action without a
// null check, and ids 8 and 11 have none.
const int kContestOnlyColumns[] = {14, 15};

} // namespace

CLogbarDx::CLogbarDx(QWidget *parent) : CLogbarBaseWidget(parent), ui(new Ui::LogBar)
{
    initLogbarResources();
    // A filter on the application object sees events before the widgets they are meant for, so the
    // handler runs for every GUI event in the program.
    qApp->installEventFilter(this);
    hide();
    ui->setupUi(this);
    ui->lbl_Call->setText(tr("&amp;Call"));
    ui->toolButtonContest->setStyleSheet(QStringLiteral("color:white"));
    // At least 140 pixels, and wide enough for a whole date and time.
    const int iUtcWidth = ui->edit_UTC->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12;
    ui->edit_UTC->setMinimumWidth(qMax(140, iUtcWidth));
    connect(ui->toolButtonClear, &QToolButton::clicked, this, &CLogbarDx::clearAll);
    // The lambda supplies the null sender and lets the default spot argument apply, which a plain
    // member pointer could not do.
    connect(ui->toolButtonSearch, &QToolButton::clicked, this, [this] { slotSentSpot(nullptr); });
    connect(ui->toolButtonContest, &QToolButton::clicked, this, &CLogbarDx::slotContestActive);
    connect(ui->toolButtonSave, &QToolButton::clicked, this, &CLogbarDx::slotSaveQSO);

    // The order matters: the menu stores its actions in the entries buildFields() creates, and
    // loadSettings() at the end ticks those actions and lays out the strip.
    buildFields();
    buildColumnMenu();

    ui->edit_Call->setValidator(&m_validator);
    ui->edit_Mode->setValidator(&m_validator);
    ui->edit_Locator->setValidator(&m_validator);

    m_pCallTimer = new QTimer(this);
    // Each start() begins the 500 ms anew, so a timeout comes only after a pause in the changes.
    // The timer is not single-shot and repeats until it is stopped. As textChanged also follows
    // setText() and clear(), filling the form from code starts it too.
    m_pCallTimer->setInterval(500);
    connect(ui->edit_Call, &QLineEdit::textChanged, m_pCallTimer, qOverload<>(&QTimer::start));
    connect(m_pCallTimer, &QTimer::timeout, this, &CLogbarDx::slotDelayedEditTimer);
    connect(ui->edit_Call, &QLineEdit::editingFinished, this, &CLogbarDx::slotCallEditingFinished);
    m_pLocatorTimer = new QTimer(this);
    m_pLocatorTimer->setInterval(500);
    connect(ui->edit_Locator, &QLineEdit::textChanged, m_pLocatorTimer, qOverload<>(&QTimer::start));
    connect(m_pLocatorTimer, &QTimer::timeout, this, &CLogbarDx::slotDelayedLocatorTimer);
    connect(ui->edit_Locator, &QLineEdit::editingFinished, this, &CLogbarDx::slotLocatorEditingFinished);

    for (QLineEdit *pEdit : {ui->edit_Mode, ui->edit_fq, ui->edit_Call, ui->edit_UTC})
        connect(pEdit, &QLineEdit::textChanged, this, &CLogbarDx::slotCheckCall);
    // Qt calls slots in the order of connection, so on a new call text slotCheckCall() runs before
    // slotCallChanged().
    connect(ui->edit_Call, &QLineEdit::textChanged, this, &CLogbarDx::slotCallChanged);
    connect(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendSpotDlg, this,
            [this](QObject *sender, CKovDxData dxData) { slotSentSpot(sender, dxData); });

    // State and County are kept in the record but never shown.
    for (QWidget *pWidget : {static_cast<QWidget *>(ui->lbl_Dom), static_cast<QWidget *>(ui->edit_Dom),
                             static_cast<QWidget *>(ui->lbl_County), static_cast<QWidget *>(ui->edit_County)}) {
        pWidget->hide();
        // With no menu entry, layoutColumns() does not put them back. Their line edits still hold
        // text, which carries both values from setQsoData() to fillFromFields().
        ui->gridLayout->removeWidget(pWidget);
    }
    loadSettings();
}

CLogbarDx::~CLogbarDx()
{
    qApp->removeEventFilter(this);
    // Frees only the structure of pointers; the widgets themselves are children of this page and
    // go with the QWidget base.
    delete ui;
}

// The position in m_fields equals the column id, and fieldOfColumn(), the menu and contest mode
// index by it. Both arrays and kColumnKeys must therefore keep the same order. The action stays
// null until buildColumnMenu() sets it.
void CLogbarDx::buildFields()
{
    QLabel *const aLabels[16] = {ui->lbl_Call,     ui->lbl_Name,    ui->lbl_QTH,        ui->lbl_RST_Sent,
                                 ui->lbl_RST_Recv, ui->lbl_fq,      ui->lbl_Notes,      ui->lbl_Mode,
                                 ui->lbl_Dom,      ui->lbl_Locator, ui->lbl_IOTA,       ui->lbl_County,
                                 ui->lbl_Manager,  ui->lbl_UTC,     ui->label_ExchSent, ui->label_ExchRecv};
    QLineEdit *const aEdits[16] = {ui->edit_Call,     ui->edit_Name,    ui->edit_QTH,     ui->edit_RST_Sent,
                                   ui->edit_RST_Recv, ui->edit_fq,      ui->edit_Notes,   ui->edit_Mode,
                                   ui->edit_Dom,      ui->edit_Locator, ui->edit_IOTA,    ui->edit_County,
                                   ui->edit_Manager,  ui->edit_UTC,     ui->editExchSent, ui->editExchRecv};
    for (int i = 0; i < 16; ++i) {
        m_fields.append({i, aLabels[i], aEdits[i], nullptr, kColumnKeys[i]});
        fitCaption(aLabels[i]);
    }
}

void CLogbarDx::fitCaption(QLabel *pLabel)
{
    // The form's sizes suit its own font: in the bar's style sheet font a
    // caption's line is taller than the form's 14 pixels, and its foot (the
    // underlined letter, a letter's tail) was cut. Each caption gets at
    // least the width and height its text needs; a fixed size (the call's
    // caption) stays fixed, at the larger size.
    pLabel->ensurePolished();
    // The hint is right only once the style sheet's font is applied, hence the polishing first.
    const QSize need = pLabel->sizeHint();
    // Raises each dimension separately and lowers none. A caption fixed at 14 pixels that needs 17
    // gets a maximum of 17 here and a minimum of 17 below, so it remains fixed.
    pLabel->setMaximumSize(pLabel->maximumSize().expandedTo(need));
    // A minimum of 0 means none was set, and the layout goes by the size hint; such a caption is
    // left alone.
    if (pLabel->minimumWidth() > 0)
        pLabel->setMinimumWidth(std::max(pLabel->minimumWidth(), need.width()));
    if (pLabel->minimumHeight() > 0)
        pLabel->setMinimumHeight(std::max(pLabel->minimumHeight(), need.height()));
}

void CLogbarDx::buildColumnMenu()
{
    m_pColumnMenu = new QMenu(this);
    m_pColumnGroup = new QActionGroup(this);
    // Columns are ticked independently. The group serves to give one triggered signal for all
    // entries and to keep them in menu order for layoutColumns().
    m_pColumnGroup->setExclusive(false);
    QAction *pAll = m_pColumnMenu->addAction(tr("Show all columns"));
    // This value lies outside the column ids 0 to 15, so fieldOfColumn() returns null for it and
    // layoutColumns() passes the entry over.
    pAll->setData(kShowAllColumns);
    m_pColumnGroup->addAction(pAll);
    m_pColumnMenu->addSeparator();
    for (const SColumnEntry &entry : kColumnMenu) {
        const QString stText = tr(entry.pszText);
        m_listColumnNames << stText;
        QAction *pAction = m_pColumnMenu->addAction(stText);
        pAction->setCheckable(true);
        pAction->setChecked(true);
        pAction->setData(entry.iColumn);
        m_pColumnGroup->addAction(pAction);
        m_fields[entry.iColumn].pAction = pAction;
    }
    connect(m_pColumnGroup, &QActionGroup::triggered, this, &CLogbarDx::onShowHideColumn);
    ui->toolButtonCallBook->setMenu(m_pColumnMenu);
    ui->toolButtonCallBook->setPopupMode(QToolButton::InstantPopup);
}

// The result points into m_fields, so it must not be kept across a change to the vector's size.
const CLogbarDx::SField *CLogbarDx::fieldOfColumn(int iColumn) const
{
    return iColumn >= 0 && iColumn < m_fields.size() ? &m_fields.at(iColumn) : nullptr;
}

// A key missing from the settings counts as ticked, so a first start shows the columns.
// setChecked() does not emit triggered, so the strip is laid out once, at the end, and not per
// column.
void CLogbarDx::loadSettings()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("LogBar"));
    for (const SField &field : qAsConst(m_fields)) {
        if (field.pAction && field.pszKey)
            field.pAction->setChecked(settings.value(QLatin1String(field.pszKey), true).toBool());
    }
    settings.endGroup();
    settings.endGroup();
    layoutColumns();
}

// Stores the ticks, not what is on screen: columns hidden by contest mode keep the operator's
// choice.
void CLogbarDx::saveSettings()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("Panels"));
    settings.beginGroup(QStringLiteral("LogBar"));
    for (const SField &field : qAsConst(m_fields)) {
        if (field.pAction && field.pszKey)
            settings.setValue(QLatin1String(field.pszKey), field.pAction->isChecked());
    }
    settings.endGroup();
    settings.endGroup();
}

// Qt has already toggled a column's action when this runs, so a new layout is enough. "Show all
// columns" also ticks entries hidden by the present mode; they appear when that mode changes.
void CLogbarDx::onShowHideColumn(QAction *act)
{
    if (act && act->data().toInt() == kShowAllColumns) {
        for (QAction *pAction : m_pColumnGroup->actions()) {
            if (pAction != act)
                pAction->setChecked(true);
        }
    }
    layoutColumns();
}

// Works in two passes: all menu fields leave the grid first, then the wanted ones are added from
// the first cell on. Adding without removing would leave fields in their old cells, overlapping
// the new ones.
void CLogbarDx::layoutColumns()
{
    const QList<QAction *> actions = m_pColumnGroup->actions();
    for (QAction *pAction : actions) {
        if (const SField *pField = fieldOfColumn(pAction->data().toInt())) {
            pField->pLabel->hide();
            pField->pEdit->hide();
            ui->gridLayout->removeWidget(pField->pLabel);
            ui->gridLayout->removeWidget(pField->pEdit);
        }
    }
    int i = 0;
    for (QAction *pAction : actions) {
        const SField *pField = fieldOfColumn(pAction->data().toInt());
        // Visibility carries the contest mode's choice and the tick the operator's; a field needs
        // both. Skipped entries do not advance i, so no gaps arise.
        if (!pField || !pAction->isVisible() || !pAction->isChecked())
            continue;
        // Label and edit take two grid rows, and two fields share a grid column. Field 0 gets rows
        // 0 and 1 of column 0, field 1 rows 2 and 3 of column 0, field 3 rows 2 and 3 of column 1.
        const int iRow = 2 * (i % 2);
        const int iColumn = i / 2;
        ui->gridLayout->addWidget(pField->pLabel, iRow, iColumn);
        ui->gridLayout->addWidget(pField->pEdit, iRow + 1, iColumn);
        pField->pLabel->show();
        pField->pEdit->show();
        ++i;
    }
}

// Switches the actions' visibility and leaves their ticks alone, so leaving contest mode brings
// back the columns chosen before.
void CLogbarDx::setContestActive(bool bActive)
{
    for (int iColumn : kDxOnlyColumns)
        m_fields[iColumn].pAction->setVisible(!bActive);
    for (int iColumn : kContestOnlyColumns)
        m_fields[iColumn].pAction->setVisible(bActive);
    layoutColumns();
    setTabOrderFor(bActive);
    CLogbarBaseWidget::setContestActive(bActive);
}

// setTabOrder() places the second widget right after the first, so the pairs must be chained from
// front to back. Hidden fields may stay in the list, as Qt skips them when tabbing.
void CLogbarDx::setTabOrderFor(bool bContest)
{
    const QList<QWidget *> order =
        bContest
            ? QList<QWidget *> {ui->edit_Call,     ui->edit_RST_Recv, ui->editExchRecv,
                                ui->edit_RST_Sent, ui->editExchSent,  ui->toolButtonSave}
            : QList<QWidget *> {ui->edit_Call,  ui->edit_Name,    ui->edit_QTH,  ui->edit_RST_Sent, ui->edit_RST_Recv,
                                ui->edit_Notes, ui->edit_Locator, ui->edit_IOTA, ui->edit_Manager};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

bool CLogbarDx::isCallEmpty()
{
    return ui->edit_Call->text().isEmpty();
}

void CLogbarDx::setFocusField(int iId)
{
    // The call is the fallback for ids that match no other field. FocusRstSent, 4, for instance,
    // selects column 3.
    QLineEdit *pEdit = ui->edit_Call;
    for (const SField &field : qAsConst(m_fields)) {
        // Focus ids follow the column ids from the name on, one higher.
        if (field.iColumn > 0 && field.iColumn + 1 == iId)
            pEdit = field.pEdit;
    }
    pEdit->setFocus();
}

void CLogbarDx::setDateTime(const QDateTime &dt)
{
    if (dt.isValid())
        ui->edit_UTC->setText(dt.toUTC().toString(QLatin1String(kUtcFormat)));
    else
        ui->edit_UTC->clear();
}

// Mode, frequency, UTC and the exchange fields keep their text. The default report follows the
// mode in m_qso, the record as last built or set. Emptying a filled call field emits textChanged,
// so the call checks and the timer run as if it had been typed.
void CLogbarDx::clear()
{
    m_bEQslSent = false;
    ui->edit_Call->clear();
    ui->edit_Name->clear();
    ui->edit_QTH->clear();
    if (useDefaultRst()) {
        const QString stRst = defaultRst(m_qso.stMode);
        ui->edit_RST_Sent->setText(stRst);
        ui->edit_RST_Recv->setText(stRst);
    } else {
        ui->edit_RST_Sent->clear();
        ui->edit_RST_Recv->clear();
    }
    for (QLineEdit *pEdit :
         {ui->edit_Notes, ui->edit_County, ui->edit_Dom, ui->edit_IOTA, ui->edit_Locator, ui->edit_Manager})
        pEdit->clear();
    ui->lbl_Call->setText(tr("&amp;Call"));
}

// "14,074,000" gives 14074000. An empty field, or a number too large for a uint, gives 0. A
// decimal point would be dropped like a grouping mark, so the field must hold whole units.
uint CLogbarDx::frequencyFieldValue() const
{
    QString stDigits;
    for (const QChar c : ui->edit_fq->text()) {
        if (c.isDigit())
            stDigits.append(c);
    }
    return stDigits.toUInt();
}

QDateTime CLogbarDx::utcFieldValue() const
{
    // Read with the format alone, then taken as UTC: the field is filled
    // from the UTC clock.
    const QString stText = ui->edit_UTC->text();
    const QDate date = QDate::fromString(stText.left(10), QStringLiteral("dd.MM.yyyy"));
    const QTime time = QTime::fromString(stText.mid(11), QStringLiteral("hh:mm:ss"));
    // The length is tested before at(10), so short text cannot be read past its end; left() and
    // mid() above accept any length. The exact length also rejects trailing characters.
    if (stText.size() != 19 || stText.at(10) != QLatin1Char(' ') || !date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// Writes only what has a field, and the exchanges only in contest mode. Other members keep their
// values, so currentQso() clears the record first. The UTC field is left out too; currentQso()
// sets the times itself.
void CLogbarDx::fillFromFields(QsoData &qso) const
{
    qso.stCall = ui->edit_Call->text();
    qso.stName = ui->edit_Name->text();
    qso.stQTH = ui->edit_QTH->text();
    qso.stRstSent = ui->edit_RST_Sent->text();
    qso.stRstRcvd = ui->edit_RST_Recv->text();
    qso.stInfo = ui->edit_Notes->text();
    qso.stMode = ui->edit_Mode->text();
    qso.stState = ui->edit_Dom->text();
    qso.stLoc = ui->edit_Locator->text();
    qso.stIota = ui->edit_IOTA->text();
    qso.stQslVia = ui->edit_Manager->text();
    qso.stCnty = ui->edit_County->text();
    if (m_bContestActive) {
        qso.stExchgSent = ui->editExchSent->text();
        qso.stExchgRcvd = ui->editExchRecv->text();
    }
    qso.uiFqRx = frequencyFieldValue();
    qso.uiFqTx = qso.uiFqRx;
}

QsoData *CLogbarDx::currentQso()
{
    QsoData qso;
    qso.clear();
    fillFromFields(qso);
    BandRecord band;
    qso.stBand = findBandByFrequency(qso.uiFqRx / 1000, band, false) ? band.bandName : QString();
    // The record is live: what a caller wrote into it (a macro's sent
    // report, say) stays until the operator changes a field.
    const QJsonObject fields = qso.toJson();
    // Any changed field replaces the whole record, including what callers wrote into it. Times are
    // not part of the comparison, otherwise the running clock would discard those values at each
    // call.
    if (fields != m_jsLastFields) {
        m_jsLastFields = fields;
        m_qso = qso;
    }
    const QDateTime dtEnd = QDateTime::currentDateTimeUtc();
    const QDateTime dtStart = utcFieldValue();
    m_qso.setEndTime(dtEnd);
    // Without a readable UTC field the QSO starts and ends at the same moment.
    m_qso.setStartTime(dtStart.isValid() ? dtStart : dtEnd);
    // The pointer is to the page's own member: callers must not delete it, and a later call may
    // change what it points to.
    return &m_qso;
}

void CLogbarDx::setQsoData(const QsoData &qso)
{
    m_qso = qso;
    ui->edit_Call->setText(qso.stCall);
    ui->edit_Name->setText(qso.stName);
    ui->edit_QTH->setText(qso.stQTH);
    ui->edit_RST_Sent->setText(qso.stRstSent);
    ui->edit_RST_Recv->setText(qso.stRstRcvd);
    ui->edit_Notes->setText(qso.stInfo);
    ui->edit_Mode->setText(qso.stMode);
    ui->edit_Dom->setText(qso.stState);
    ui->edit_Locator->setText(qso.stLoc);
    ui->edit_IOTA->setText(qso.stIota);
    ui->edit_Manager->setText(qso.stQslVia);
    ui->edit_County->setText(qso.stCnty);
    if (m_bContestActive) {
        ui->editExchSent->setText(qso.stExchgSent);
        ui->editExchRecv->setText(qso.stExchgRcvd);
    }
    // The locale may insert grouping marks; frequencyFieldValue() drops them again, so the number
    // survives the round trip.
    ui->edit_fq->setText(ui->edit_fq->locale().toString(qso.uiFqRx));
    setDateTime(qso.startTime());
}

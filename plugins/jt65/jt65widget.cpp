/*
 * Runs the JT65 QSO panel: a once-a-second tick paces the contact by UTC minutes, sending in
 * minutes of one parity and listening in the others. The hidden indicator holds the shared state,
 * namely the transmit switch, the parity and the session, which the buttons, the tables and the
 * tick read and change. Decodes are queued as they arrive and reach the table on a tick late in
 * the minute; a double click on one feeds the session. Clicks only prepare a contact, while the
 * tick alone starts the audio, always asking for the sample buffer before the start signal.
 * Everything timed goes through a replaceable clock, so the same path can follow recorded audio.
 */
#include "plugins/jt65/jt65widget.h"

#include "plugins/jt65/jt65log.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

// Q_INIT_RESOURCE must stand outside any namespace; jt65_ui is a static
// library, so its pictures are linked in only through this reference.
static void registerJt65Resources()
{
    Q_INIT_RESOURCE(jt65);
}

namespace jt65 {

namespace {

const char kButtonStyle[] = "color: rgb(180, 205, 229); font: bold 12px;";
const char kActiveBar[] = "QProgressBar::chunk {background: rgb(128, 32, 0);border-bottom-right-radius: 5px;"
                          "border-bottom-left-radius: 5px;border: .px solid black;}";
const char kIdleBar[] = "QProgressBar::chunk {background: rgb(31, 122, 31);border-bottom-right-radius: 7px;"
                        "border-bottom-left-radius: 7px;border: 1px solid black;}";

// A decode arrives in the collector's period-end step, 51 s after the
// start of the minute in which it was sent.
constexpr int kDecodeDelaySeconds = 51;
// A tick that opens a minute later than this is too late to start a
// transmission of about 47 s in it.
constexpr int kLastStartSecond = 44;
// The transmission ends about 47 s into its minute; the stop notice waits
// for the transmitter's last sample, but no longer than this second.
constexpr int kLatestStopSecond = 48;

} // namespace

// Never appears on screen: it serves as the holder of the transmit switch, the parity and the
// session, and turns a click into signalButtonPressed.
CJTIndicator::CJTIndicator(QWidget *parent) : QWidget(parent)
{
    hide();
}

void CJTIndicator::slotButtonTXPresed()
{
    // The flag flips before the signal goes out because slotJTIndicator, on the receiving end,
    // reads the new value to choose the icon and to decide whether to reset the session.
    m_bTxEnabled = !m_bTxEnabled;
    emit signalButtonPressed(1);
}

// The row size is fixed here from the table's font, so a later font change does not alter it.
// Being the table's child, the delegate is destroyed with it.
CListDelegate::CListDelegate(QTableWidget *table, CJTWidget *panel)
    : QItemDelegate(table), m_pPanel(panel), m_pTable(table), m_size(240, QFontMetrics(table->font()).height() + 8)
{
}

// The CQ test comes first, so a CQ stays yellow even if it contains the own call. The call must
// match a whole space-separated word: with call "AA1A", "AA1A BB2B RRR" turns green but "AA1AB
// BB2B RRR" does not. An empty call matches nothing.
QColor CListDelegate::textColor(const QString &text, const QString &myCall, const QColor &plain)
{
    if (text.startsWith(QLatin1String("CQ")))
        return QColor(230, 230, 0);
    if (!myCall.isEmpty() && text.split(QLatin1Char(' ')).contains(myCall))
        return QColor(102, 255, 153);
    return plain;
}

void CListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QPalette pal = QApplication::palette();
    const QRect r = option.rect;
    // Pairs with the restore at the end; the painter is shared with the other cells, so pen and
    // brush must not leak out of this one.
    painter->save();
    QColor plain;
    if (option.state & QStyle::State_Selected) {
        painter->setBrush(pal.highlight());
        painter->drawRect(r);
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        plain = pal.color(QPalette::HighlightedText);
    } else {
        painter->setBrush(pal.button());
        painter->drawRect(r);
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        plain = pal.color(QPalette::ButtonText);
    }
    // The call is fetched at each paint, so a changed own call recolours rows as they are
    // repainted, without rebuilding the table.
    painter->setPen(textColor(text, m_pPanel->myCall(), plain));
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

QSize CListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    qCDebug(lcJt65) << "CListDelegate::sizeHint  " << m_size;
    return m_size;
}

// Draws the QSO as a chat: received lines lean left, sent ones right. It relies on the roles that
// addSessionLine fills, UserRole for the direction and UserRole + 2 for the time.
CJTSessionItemDelegate::CJTSessionItemDelegate(QTableView *view, CJTWidget *panel)
    : QAbstractItemDelegate(view), m_pView(view), m_pPanel(panel), m_font(QStringLiteral("Times"), 10, 75)
{
}

void CJTSessionItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    if (index.column() == 1)
        return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool received = index.data(Qt::UserRole).toBool();
    const QRect full = option.rect;
    QRect bubble = full;
    // The left edge is set before the width because setWidth keeps the left edge and moves the
    // right one. In a cell 400 wide both kinds are 296 wide, a received bubble starting at 2 and a
    // sent one at 100.
    bubble.setLeft(received ? 2 : int(full.width() * 0.25));
    bubble.setWidth(int(full.width() * 0.75 - 4.0));
    const QPalette pal = QApplication::palette();
    painter->save();
    painter->setBrush(pal.button());
    painter->drawRect(full);
    painter->setBrush(pal.midlight());
    painter->drawRoundedRect(bubble.adjusted(2, 2, -4, -4), 3.0, 3.0, Qt::AbsoluteSize);
    painter->setPen(pal.color(QPalette::Dark));
    painter->drawLine(full.topRight(), full.bottomRight());
    painter->drawLine(full.bottomLeft(), full.bottomRight());
    painter->setPen(pal.color(QPalette::ButtonText));
    painter->setFont(m_font);
    painter->drawText(bubble.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    QFont small = m_font;
    small.setBold(false);
    small.setPointSize(8);
    painter->setFont(small);
    const QString time = index.data(Qt::UserRole + 2).toString();
    // The time goes into the quarter of the row that the bubble leaves free: at the right for a
    // received line, at the left for a sent one.
    if (received)
        painter->drawText(full.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, time);
    else
        painter->drawText(full.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, time);
    painter->restore();
}

QSize CJTSessionItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Without a widget to measure, a very large width stands in; the row height is 48 in both
    // cases.
    return QSize(option.widget ? option.widget->width() : 99999, 48);
}

// Builds the panel inside the host's central widget and its controls in a tool bar for the status
// bar. The order matters: the indicator must exist before anything that reads the session or the
// parity, and both models before the calls that fill them.
CJTWidget::CJTWidget(CKovMode *mode, QMainWindow *host)
    : QWidget(host ? host->centralWidget() : nullptr), m_pMode(mode), m_pMainWindow(host),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CJTWidget"));
    resize(400, 300);
    setWindowTitle(tr("CJTWidget"));
    // Must come before the icons below, whose paths are looked up in these resources.
    registerJt65Resources();

    m_iconRed = QIcon(QStringLiteral(":/res/bullet_square_red.png"));
    m_iconGreen = QIcon(QStringLiteral(":res//bullet_square_green.png"));
    m_iconGrey = QIcon(QStringLiteral(":/res/bullet_square_grey.png"));

    m_pClock = new QLCDNumber(this);
    m_pClock->setSegmentStyle(QLCDNumber::Filled);
    m_pClock->setDigitCount(8);
    m_pClock->setMinimumSize(164, 32);
    m_pClock->display(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));

    m_pIndicator = new CJTIndicator(this);
    connect(m_pIndicator, &CJTIndicator::signalButtonPressed, this, &CJTWidget::slotJTIndicator);

    m_pTxEnable = new QPushButton(m_iconGrey, tr("TX enable"), this);
    m_pTxEnable->setIconSize(QSize(32, 32));
    m_pTxEnable->setStyleSheet(QLatin1String(kButtonStyle));
    // The click goes to the indicator first and comes back through slotJTIndicator, so the switch
    // has one owner and the button's icon only follows it.
    connect(m_pTxEnable, &QPushButton::clicked, m_pIndicator, &CJTIndicator::slotButtonTXPresed);

    m_pEvenOdd = new QPushButton(m_iconGrey, m_pIndicator->m_bTxEven ? tr("Tx even") : tr("Tx odd"), this);
    m_pEvenOdd->setIconSize(QSize(32, 32));
    m_pEvenOdd->setStyleSheet(QLatin1String(kButtonStyle));
    connect(m_pEvenOdd, &QPushButton::clicked, this, &CJTWidget::slotEvenOddClicked);

    // Message buttons, line and "Send" outside every layout, never shown.
    using TxSlot = void (CJTWidget::*)();
    const TxSlot txSlots[6] = {&CJTWidget::slotTx1Clicked, &CJTWidget::slotTx2Clicked, &CJTWidget::slotTx3Clicked,
                               &CJTWidget::slotTx4Clicked, &CJTWidget::slotTx5Clicked, &CJTWidget::slotTx6Clicked};
    for (int i = 0; i < 6; ++i) {
        m_pTxButtons[i] = new QPushButton(QStringLiteral("Tx%1").arg(i + 1), this);
        m_pTxButtons[i]->hide();
        connect(m_pTxButtons[i], &QPushButton::clicked, this, txSlots[i]);
    }
    m_pMessageLine = new QLineEdit(this);
    m_pMessageLine->hide();
    m_pSend = new QPushButton(tr("Send"), this);
    m_pSend->hide();
    connect(m_pSend, &QPushButton::clicked, this, &CJTWidget::slotSendClicked);

    m_pDecodeTable = new QTableWidget(this);
    m_pDecodeTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pDecodeTable->horizontalHeader()->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_pDecodeTable->setItemDelegate(new CListDelegate(m_pDecodeTable, this));
    m_pDecodeTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pDecodeTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pDecodeTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pDecodeTable->setColumnCount(4);
    m_pDecodeTable->setHorizontalHeaderLabels(
        {QStringLiteral("UTC"), QStringLiteral("Freq"), QStringLiteral("dB"), QStringLiteral("Message")});
    const QFontMetrics fm(m_pDecodeTable->font());
    // Widths are measured as runs of capital A in the table's own font, with a floor of 40 pixels
    // for the three narrow columns. Their sum becomes the minimum table width, so no column starts
    // out cut off.
    const int widths[4] = {qMax(40, fm.horizontalAdvance(QStringLiteral("AAAAAAAAAA"))),
                           qMax(40, fm.horizontalAdvance(QStringLiteral("AAAAAA"))),
                           qMax(40, fm.horizontalAdvance(QStringLiteral("AAAAAA"))),
                           fm.horizontalAdvance(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAA"))};
    int sum = 0;
    for (int c = 0; c < 4; ++c) {
        m_pDecodeTable->setColumnWidth(c, widths[c]);
        sum += widths[c];
    }
    m_pDecodeTable->setMinimumWidth(sum);
    m_pDecodeTable->horizontalHeader()->setStretchLastSection(true);
    m_pDecodeTable->verticalHeader()->hide();
    connect(m_pDecodeTable, &QTableWidget::itemDoubleClicked, this, &CJTWidget::slotItemDataClicked);

    m_pSessionView = new QTableView(this);
    m_pSessionView->setItemDelegate(new CJTSessionItemDelegate(m_pSessionView, this));
    m_pSessionView->setMinimumWidth(260);
    m_pSessionModel = new QStandardItemModel(0, 1, this);
    m_pSessionView->setModel(m_pSessionModel);
    m_pSessionView->setFrameShape(QFrame::Panel);
    m_pSessionView->setFrameShadow(QFrame::Sunken);
    m_pSessionView->setLineWidth(3);
    m_pSessionView->setMidLineWidth(0);
    m_pSessionView->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pSessionView->setAlternatingRowColors(false);
    m_pSessionView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pSessionView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pSessionView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pSessionView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pSessionView->horizontalHeader()->hide();
    m_pSessionView->verticalHeader()->hide();

    m_pAutoTextView = new QTableView(this);
    // Six rows, one for each message state; refreshAutoText writes to these rows and does not add
    // any.
    m_pAutoTextModel = new QStandardItemModel(6, 1, this);
    m_pAutoTextModel->setHorizontalHeaderLabels({tr("Auto text")});
    m_pAutoTextView->setModel(m_pAutoTextModel);
    m_pAutoTextView->setMinimumWidth(180);
    m_pAutoTextView->setLineWidth(3);
    m_pAutoTextView->setMidLineWidth(0);
    m_pAutoTextView->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_pAutoTextView->setAlternatingRowColors(false);
    m_pAutoTextView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pAutoTextView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pAutoTextView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_pAutoTextView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pAutoTextView->setMaximumHeight(210);
    m_pAutoTextView->verticalHeader()->hide();
    connect(m_pAutoTextView, &QTableView::doubleClicked, this, &CJTWidget::slotItemAutoTextClicked);
    // Needs the model, the view and the indicator's session, all created above.
    refreshAutoText();

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_pDecodeTable);
    row->addWidget(m_pSessionView);
    auto *column = new QVBoxLayout;
    column->addWidget(m_pAutoTextView, 1);
    column->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(column);

    m_pPeriodBar = new QProgressBar;
    m_pPeriodBar->setRange(0, 60);
    m_pPeriodBar->setMaximumSize(160, 24);
    m_pPeriodBar->setFormat(QStringLiteral("%v/%m"));

    m_pToolBar = new QToolBar;
    // addWidget gives the buttons, the clock and the bar to the tool bar as their new parent, so
    // from here on they live and die with it and not with the panel.
    m_pToolBar->addWidget(m_pTxEnable);
    m_pToolBar->addWidget(m_pEvenOdd);
    m_pToolBar->addWidget(m_pClock);
    m_pToolBar->addWidget(m_pPeriodBar);
    if (m_pMainWindow)
        m_pMainWindow->statusBar()->addWidget(m_pToolBar, 0);
    adjustSize();

    m_pDecodeTable->setRowCount(m_decodes.size());
    // Leaves one blank row at the end of the QSO view; the next message fills it instead of adding
    // a row.
    addSessionLine(QString(), true);

    m_pTimer = new QTimer(this);
    // The interval paces only the display. Minute starts are found by comparing minutes in
    // slotTickTimer, so drift or a delayed tick is harmless to them.
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CJTWidget::slotTickTimer);
    m_pTimer->start();
}

CJTWidget::~CJTWidget()
{
    // The timer goes first, so that no tick can run while the rest of the panel is being taken
    // down. Deleting a child by hand also removes it from the parent's list, so it is not deleted
    // twice.
    m_pTimer->stop();
    delete m_pTimer;
    m_decodes.clear();
}

void CJTWidget::setClock(Clock clock)
{
    // An empty function brings back the system clock, so m_clock can be called at any time without
    // a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

QString CJTWidget::myCall() const
{
    return m_pIndicator->m_session.myCall();
}

// Writes into the first row whose text is empty and adds a row only if there is none. An empty
// text therefore reserves a blank row, and asking for one repeatedly does not pile them up: the
// same row is found again and just gets a new time.
void CJTWidget::addSessionLine(const QString &text, bool received)
{
    int row = 0;
    const int rows = m_pSessionModel->rowCount();
    while (row < rows && !m_pSessionModel->index(row, 0).data(Qt::DisplayRole).toString().isEmpty())
        ++row;
    if (row >= rows)
        m_pSessionModel->setRowCount(row + 1);
    const QModelIndex index = m_pSessionModel->index(row, 0);
    m_pSessionModel->setData(index, text, Qt::DisplayRole);
    m_pSessionModel->setData(index, received, Qt::UserRole);
    // The time is that of the call, so a blank row's stamp is replaced when a message finally
    // fills it.
    m_pSessionModel->setData(index, now().toString(QStringLiteral("hh:mm:ss")), Qt::UserRole + 2);
    m_pSessionView->scrollToBottom();
}

void CJTWidget::slotOnNewMessage(QString _c1, QString _c2, QString _c3, QString _fq, QString _db)
{
    SJTDecode d;
    // Steps back to the sending minute and cuts the seconds. A decode arriving at 12:00:51 becomes
    // 12:00:00, and one delayed until 12:01:50 still does. The minute must be right because
    // slotItemDataClicked takes the sender's parity from it.
    QDateTime t = now().addSecs(-kDecodeDelaySeconds);
    t.setTime(QTime(t.time().hour(), t.time().minute()));
    d.time = t;
    d.c1 = _c1.trimmed();
    d.c2 = _c2.trimmed();
    d.c3 = _c3.trimmed();
    d.fq = _fq.trimmed();
    d.db = _db.trimmed();
    // Only queued here; the table is rebuilt by the tick. Nothing is trimmed at this point, so the
    // list can only grow between two rebuilds, and the tick relies on that to notice new entries.
    m_decodes.append(d);
    // Messages for the own call also go straight into the QSO view, without waiting for the table.
    if (m_pIndicator->m_session.isAddressedToMe(d.c1))
        addSessionLine(d.c1 + QLatin1Char(' ') + d.c2 + QLatin1Char(' ') + d.c3, true);
}

void CJTWidget::refreshDecodeTable()
{
    // Dropping to zero rows deletes the old items, so a QTableWidgetItem pointer must not be kept
    // across this call.
    m_pDecodeTable->setRowCount(0);
    // Decodes older than 15 minutes are dropped. The loop stops at the first one young enough,
    // which works because entries are appended in order of arrival.
    const QDateTime limit = now().addSecs(-900);
    while (!m_decodes.isEmpty() && m_decodes.first().time < limit)
        m_decodes.removeFirst();
    m_pDecodeTable->setRowCount(m_decodes.size());
    for (int i = 0; i < m_decodes.size(); ++i) {
        const SJTDecode &d = m_decodes.at(i);
        const QString cells[4] = {d.time.toString(QStringLiteral("hh:mm:ss")), d.fq, d.db,
                                  d.c1 + QLatin1Char(' ') + d.c2 + QLatin1Char(' ') + d.c3};
        for (int c = 0; c < 4; ++c)
            m_pDecodeTable->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    m_pDecodeTable->scrollToBottom();
}

QString CJTWidget::clockText(const QDateTime &utc)
{
    QString text = utc.toString(QStringLiteral("hh:mm:ss"));
    // Blanks the first colon on even seconds to make it blink: 12:34:56 shows as "12 34:56",
    // 12:34:57 in full.
    if (utc.time().second() % 2 == 0)
        text[2] = QLatin1Char(' ');
    return text;
}

void CJTWidget::showClock(int)
{
    m_pClock->display(clockText(now()));
}

void CJTWidget::showPeriodBar(int second, bool active)
{
    m_pPeriodBar->setStyleSheet(QLatin1String(active ? kActiveBar : kIdleBar));
    m_pPeriodBar->setValue(second);
}

void CJTWidget::refreshAutoText()
{
    const CJTSession &session = m_pIndicator->m_session;
    // Row r shows the text of state r + 1, so rows 0 to 5 match states 1 to 6. The selection below
    // uses the same offset in reverse, and the two must change together.
    for (int r = 0; r < 6; ++r)
        m_pAutoTextModel->setData(m_pAutoTextModel->index(r, 0), session.textOf(r + 1), Qt::DisplayRole);
    const int state = session.currentState();
    // In a state outside the six message states, such as idle, the texts are refreshed but the
    // selection stays as it was.
    if (state >= STATE_CQ && state <= STATE_BYE) {
        m_pAutoTextView->clearSelection();
        m_pAutoTextView->selectRow(state - 1);
    }
}

void CJTWidget::setWaitingMessage(const QString &message)
{
    const QStringList parts = message.split(QLatin1Char(' '));
    // Exactly three words are required. Empty parts count, so a doubled space makes four and the
    // message is ignored.
    if (parts.size() != 3)
        return;
    qCDebug(lcJt65) << "set waitingMessage for RA8Zeda " << message;
    // The first two words are swapped on the way out: "A B C" is emitted as B, A, C.
    emit signalJTwaitingData(parts.at(1), parts.at(0), parts.at(2));
}

void CJTWidget::sendStop()
{
    emit signalJTStopAudioOut(m_pMode);
    // Clearing the flag keeps later ticks from announcing the same stop again.
    m_bAudioActive = false;
}

// The panel's heartbeat. State and phase are copied at the start, so a change made during this
// tick is logged and compared on the next one. Steps run in a fixed order: follow state changes,
// honour a switched-off transmitter, handle a new minute, then finish the minute from second 45
// on.
void CJTWidget::slotTickTimer()
{
    const QDateTime t = now();
    const int s = t.time().second();
    const int m = t.time().minute();
    const qint64 minute = t.toSecsSinceEpoch() / 60;
    CJTSession &session = m_pIndicator->m_session;
    const int state = session.currentState();
    const int phase = session.currentPhase();
    // True when the minute's parity equals the chosen one: minute 7 with "odd" gives false ==
    // false, hence a sending minute.
    const bool txMinute = (m % 2 == 0) == m_pIndicator->m_bTxEven;

    if (m_bFirstTick || txMinute != m_bLastTxMinute || state != m_iLastState || phase != m_iLastPhase) {
        m_bLastTxMinute = txMinute;
        qCDebug(lcJt65) << "### Phase state::"
                        << " time = " << m << " bPhaseSend = " << (txMinute ? "sending ...." : "receiving ....");
        qCDebug(lcJt65) << "QSO state:: " << stateName(state) << "phase:: " << phaseName(phase);
    }
    if (state != m_iLastState || phase != m_iLastPhase) {
        m_iLastState = state;
        m_iLastPhase = phase;
        if (state == STATE_IDLE)
            refreshAutoText();
    }
    const bool enabled = m_pIndicator->m_bTxEnabled;
    showPeriodBar(s, txMinute && state != STATE_IDLE && enabled);
    // Switching transmission off does not cut the audio at once; it ends here, on the next tick.
    if (!enabled && m_bAudioActive)
        sendStop();

    // The period start acts on the first tick of a minute not yet handled,
    // whatever its second, so that a late or early timer skips nothing. The
    // panel's first tick only notes its minute: a panel opened in the middle
    // of a minute does not start in it.
    const bool newMinute = minute != m_iHandledMinute;
    if (newMinute) {
        const bool first = m_iHandledMinute < 0;
        // The minute is marked even if nothing starts in it. A CQ chosen at 12:00:10 with even
        // parity finds 12:00 used up, passes 12:01 as a listening minute and goes out at 12:02. A
        // first tick at second 46 likewise gives up that minute.
        m_iHandledMinute = minute;
        if (!first && state != STATE_IDLE && s <= kLastStartSecond) {
            qCDebug(lcJt65) << "QSO start proc phase:: "
                            << "QSO state:: " << stateName(state) << "phase:: " << phaseName(phase);
            if (txMinute) {
                // Only an inactive phase may start, so a message already marked as sending is not
                // sent again.
                if (enabled && phase == PHASE_STATE_NOT_ACTIVE) {
                    const QString text = session.textOf(state);
                    refreshAutoText();
                    addSessionLine(text, false);
                    // The buffer must be requested before the audio starts, since the start signal
                    // carries no text of its own.
                    emit signalGenOutputBuffer(text);
                    emit signalJTStartAudioOut(m_pMode);
                    m_bAudioActive = true;
                    qCDebug(lcJt65) << "#####   send: " << text;
                    session.setCurrentPhase(PHASE_STATE_SENDING);
                }
            } else {
                // Opens a blank row for the answer; if the last transmission already left one,
                // that row is reused.
                addSessionLine(QString(), true);
            }
        }
    }
    if (s >= 45) {
        // With no busy check installed the transmitter counts as idle, so the stop goes out on the
        // first tick from second 45. With one, a transmitter that is done by second 46 is stopped
        // then, and one still busy at 48 is stopped regardless.
        const bool busy = m_txBusy && m_txBusy();
        if (m_bAudioActive && (!busy || s >= kLatestStopSecond)) {
            sendStop();
            addSessionLine(QString(), true);
        }
        if (m_decodes.size() != m_iShownDecodes) {
            refreshDecodeTable();
            // Stores the count after trimming. With 10 shown and 3 new, 13 differs from 10; if the
            // rebuild drops 4 old ones, 9 is kept, and the next decode makes it 10 and triggers
            // again.
            m_iShownDecodes = m_decodes.size();
        }
    }
    showClock(s);
    m_bFirstTick = false;
}

// Takes a contact from a decoded row. A CQ sets parity, session, log fields and receive frequency,
// and starts the call only if transmission is enabled; a message to the own call only updates the
// session and the log; other rows do nothing.
void CJTWidget::slotItemDataClicked(QTableWidgetItem *item)
{
    if (!item)
        return;
    const int row = item->row();
    // A cell without an item reads as empty text instead of dereferencing null.
    auto cell = [this, row](int c) {
        const QTableWidgetItem *it = m_pDecodeTable->item(row, c);
        return it ? it->text() : QString();
    };
    QString message = cell(3);
    CJTSession &session = m_pIndicator->m_session;
    if (message.startsWith(QLatin1String("CQ ")) || message.startsWith(QLatin1String("CQ9"))) {
        // The row's time is the minute the CQ was sent in; the CQ station
        // listens in the minutes of the other parity, and so must we send.
        const QTime filed = QTime::fromString(cell(0), QStringLiteral("hh:mm:ss"));
        if (filed.isValid()) {
            // A CQ filed at 12:34 was sent in an even minute, so the answer needs odd ones: 34 % 2
            // is 0 and wantEven is false. slotEvenOddClicked toggles, so it is called only when
            // the parity differs.
            const bool wantEven = filed.minute() % 2 != 0;
            if (wantEven != m_pIndicator->m_bTxEven)
                slotEvenOddClicked();
        }
        // Gives both accepted forms the same shape: "CQ9AA1A" becomes "CQ AA1A", while "CQ AA1A"
        // is unchanged.
        message[2] = QLatin1Char(' ');
        session.setFromMessage(message);
        refreshAutoText();
        emit signalJTSetLogData(nullptr, session.dxCall(), 5);
        emit signalJTSetLogData(nullptr, session.dxGrid(), 6);
        bool ok = false;
        const double hz = cell(1).toDouble(&ok);
        // Called by name because the slot is declared in the derived mode class, not reached
        // through the base pointer's type. The direct connection completes it before the next
        // line; a frequency that is not a number is passed as 0.
        if (m_pMode)
            QMetaObject::invokeMethod(m_pMode, "slotRxFqChanged", Qt::DirectConnection, Q_ARG(double, ok ? hz : 0.0));
        emit signalJTSetLogData(nullptr, cell(2), 4);
        if (m_pIndicator->m_bTxEnabled) {
            session.start(STATE_CALL);
            session.setFromMessage(message);
            refreshAutoText();
        }
    } else if (session.isAddressedToMe(message)) {
        session.setFromMessage(message);
        // Type -1 matches no field, so the call serves only to refresh the automatic texts from
        // the changed session.
        slotJTSetLogData(nullptr, QString(), -1);
        emit signalJTSetLogData(nullptr, session.dxCall(), 5);
        const int p = message.indexOf(QLatin1String(" R-"));
        // Skips the space and the R but keeps the sign: in "AA BB R-12" p is 5, and mid(7) gives
        // "-12".
        if (p > 0)
            emit signalJTSetLogData(nullptr, message.mid(p + 2), 3);
    }
}

void CJTWidget::slotItemAutoTextClicked(const QModelIndex &index)
{
    // Only the first row, the CQ, reacts to a double click; the others are for display.
    if (index.isValid() && index.row() == 0)
        slotTx1Clicked();
}

void CJTWidget::slotSendClicked() {}

// Puts the session into the CQ state but sends nothing itself; slotTickTimer picks it up at the
// start of the next sending minute. While transmission is disabled the click has no effect.
void CJTWidget::slotTx1Clicked()
{
    if (!m_pIndicator->m_bTxEnabled)
        return;
    m_pIndicator->m_session.start(STATE_CQ);
    setWaitingMessage(QStringLiteral("# # #"));
    slotJTSetLogData(nullptr, QString(), -1);
}

// Only fills the hidden message line; the session's state does not change.
void CJTWidget::copyToMessageLine(int state)
{
    m_pMessageLine->setText(m_pIndicator->m_session.textOf(state));
}

void CJTWidget::slotTx2Clicked()
{
    copyToMessageLine(STATE_CALL);
}
void CJTWidget::slotTx3Clicked()
{
    copyToMessageLine(STATE_REPORT);
}
void CJTWidget::slotTx4Clicked()
{
    copyToMessageLine(STATE_REPORT_R);
}
void CJTWidget::slotTx5Clicked()
{
    copyToMessageLine(STATE_RRR);
}
void CJTWidget::slotTx6Clicked()
{
    copyToMessageLine(STATE_BYE);
}

void CJTWidget::slotJTIndicator(qint32 n)
{
    if (n != 1)
        return;
    // On switching off, this resets the session before the icon is updated. The contact is lost,
    // so switching on again begins from a fresh session.
    slotTXClicked();
    m_pTxEnable->setIcon(m_pIndicator->m_bTxEnabled ? m_iconRed : m_iconGrey);
}

void CJTWidget::slotEvenOddClicked()
{
    // The label and the flag must change together, as the label is the only sign of the parity. A
    // change takes effect on the next tick, which compares the current minute with it.
    const bool old = m_pIndicator->m_bTxEven;
    m_pEvenOdd->setText(old ? tr("Tx Odd") : tr("Tx even"));
    m_pIndicator->m_bTxEven = !old;
}

void CJTWidget::slotTXClicked()
{
    if (!m_pIndicator->m_bTxEnabled)
        m_pIndicator->m_session.reset();
}

void CJTWidget::slotRxResizeEvent(QResizeEvent *event)
{
    if (!event)
        return;
    int h = 0;
    if (m_pMainWindow) {
        // Searches for an existing bar because QMainWindow::statusBar() would create one if there
        // were none. A hidden bar takes no height.
        const QStatusBar *bar = m_pMainWindow->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly);
        if (bar && bar->isVisible())
            h = bar->height();
    }
    // Follows the size in the event, not the panel's own. For 1000 by 700 with a status bar 22
    // high, the panel becomes 769 by 670.
    resize(int(event->size().width() / 1.3), event->size().height() - 8 - h);
    QWidget::resizeEvent(event);
}

// Takes station data from outside: 1 is the own call, 2 the own grid, 3 the report. Other types
// change no field but still refresh the texts, which the panel uses itself with type -1.
void CJTWidget::slotJTSetLogData(CKovMode *, QString _data, qint32 _dataType)
{
    qCDebug(lcJt65) << "CJTWidget::slotJTSetLogData == data" << _data << "; type " << _dataType;
    CJTSession &session = m_pIndicator->m_session;
    if (_dataType == 1)
        session.setMyCall(_data);
    else if (_dataType == 2)
        session.setMyGrid(_data);
    else if (_dataType == 3)
        session.setReport(_data);
    refreshAutoText();
}

} // namespace jt65

/*
 * Holds the spots of the cluster table, answers the view's questions about them and paints the
 * cells. The list is changed without notifying the views, so callers wrap filling, removing and
 * sorting in a model reset. Sorting goes through lessThan(), which takes the column and direction
 * from static members and so gives the same order in each model. Colours are split between two
 * places: data() derives the backgrounds from the QSO state and the spot id, while the delegate
 * picks the text colour itself.
 */
#include "cluster/dxclustermodel.h"

#include "app/hub/mainservices.h"
#include "app/widgets/widgetresources.h"
#include "contest/globalsettings.h"

#include <QFont>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initSpotTableQrc()
{
    // Needed when the resources are linked in from a static library, where the linker would
    // otherwise drop them. Repeated calls do no harm.
    Q_INIT_RESOURCE(cluster);
}

// The time column compares newest first, so this "ascending" default puts the latest spot on top.
int CDxClusterModel::s_iSortColumn = CDxClusterModel::ColTime;
bool CDxClusterModel::s_bSortAscending = true;

namespace {

// A spot's kHz with the locale's grouping and as many decimals as it has
// (up to three): six significant digits would print a 23 cm spot as
// "1.296e+06" and a 2 m spot's tenth away.
QString kHzText(double dKHz)
{
    // Multiplies by ten until the value is whole. 14025.5 is not whole, 140255 is, so it gets one
    // decimal; 14025 gets none, and 14025.1234 stops at the limit of three.
    int iDecimals = 0;
    for (double dScaled = dKHz; iDecimals < 3; ++iDecimals, dScaled *= 10.0) {
        // Binary fractions are seldom exact, so nearly whole counts as whole. The tolerance grows
        // with the value, about 0.0014 at 1443001, and does not fall below 1e-9 for small ones.
        if (std::fabs(dScaled - std::round(dScaled)) <= 1e-9 * std::max(1.0, std::fabs(dScaled)))
            break;
    }
    return QLocale().toString(dKHz, 'f', iDecimals);
}

bool isRbnSpot(const CKovDxData &spot)
{
    return spot.m_dxQSOSource == DxSourceRbn;
}

QString ownCall()
{
    CMainServices *pMain = CMainServices::instance();
    // Without the services the own call is empty.
    return pMain ? pMain->myCall() : QString();
}

// A spot without spotters shows, and sorts, as empty texts.
QString farthestCall(const CKovDxData &spot)
{
    const CDxSpotterData *p = spot.farthestSpotter();
    return p ? p->m_stCallSpotter : QString();
}

QString farthestInfo(const CKovDxData &spot)
{
    const CDxSpotterData *p = spot.farthestSpotter();
    return p ? p->m_stInfo : QString();
}

int farthestSnr(const CKovDxData &spot)
{
    // A spot without spotters counts as 0 dB in the sort.
    const CDxSpotterData *p = spot.farthestSpotter();
    return p ? p->m_iSnr : 0;
}

QString stateName(int iState)
{
    switch (iState) {
    case DxQsoBefore:
        return CDxClusterModel::tr("QSO before");
    case DxNewQso:
        return CDxClusterModel::tr("New QSO");
    case DxNewMult:
    case DxNewMult2:
        return CDxClusterModel::tr("New MULT");
    case DxOutOfContest:
        return CDxClusterModel::tr("Out of contest rules");
    case DxNewDxcc:
        return CDxClusterModel::tr("New DXCC");
    case DxStateUnknown:
        return CDxClusterModel::tr("Unknown state");
    default:
        // An empty name makes data() return no tooltip at all.
        return QString();
    }
}

// -1, 0 or 1 as a sorts before, with or after b by the column's key alone.
template <class T> int compareKeys(const T &a, const T &b)
{
    // Uses only operator<, so any key type that has it will do, strings and times included.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareStates(const CKovDxData &a, const CKovDxData &b)
{
    // Both multiplier states share rank 0. The raw state value then separates them, so that each
    // kind stays together in the table.
    const int iRank =
        compareKeys(CDxClusterModel::stateRank(a.m_dxQSOState), CDxClusterModel::stateRank(b.m_dxQSOState));
    return iRank != 0 ? iRank : compareKeys(a.m_dxQSOState, b.m_dxQSOState);
}

// RBN spots order by their signal, the others by their info text; the RBN
// spots come first so that the two kinds never mix into a cycle.
int compareInfo(const CKovDxData &a, const CKovDxData &b)
{
    const bool bRbnA = isRbnSpot(a);
    const bool bRbnB = isRbnSpot(b);
    // This is the ascending order; descending swaps the arguments in lessThan() and so puts the
    // RBN spots last.
    if (bRbnA != bRbnB)
        return bRbnA ? -1 : 1;
    // Ascending means the weaker signal first: 5 dB stands before 20 dB.
    return bRbnA ? compareKeys(farthestSnr(a), farthestSnr(b)) : compareKeys(farthestInfo(a), farthestInfo(b));
}

// The column's own order; 0 leaves the tie to the id.
int compareByColumn(int iColumn, const CKovDxData &a, const CKovDxData &b)
{
    switch (iColumn) {
    case CDxClusterModel::ColState:
        return compareStates(a, b);
    case CDxClusterModel::ColCall:
        return compareKeys(a.m_stCall, b.m_stCall);
    case CDxClusterModel::ColSpotter:
        return compareKeys(farthestCall(a), farthestCall(b));
    case CDxClusterModel::ColFq: {
        // Spots on the same frequency are ordered by how interesting their state is, a new
        // multiplier before a worked station.
        const int iFq = compareKeys(a.m_iFq, b.m_iFq);
        return iFq != 0 ? iFq : compareStates(a, b);
    }
    case CDxClusterModel::ColTime:
        // The latest spot first.
        return compareKeys(b.m_timeUTC, a.m_timeUTC);
    case CDxClusterModel::ColInfo:
        return compareInfo(a, b);
    case CDxClusterModel::ColCountry:
        return compareKeys(a.m_stCountry, b.m_stCountry);
    default:
        return 0;
    }
}

} // namespace

CDxClusterModel::CDxClusterModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The resources are registered before the icons below are loaded from them.
    initSpotTableQrc();
    initWidgetResources();
    registerDxDataMetaTypes();
    // Registers a second name for the same type, for signals and slots that are declared with that
    // name.
    qRegisterMetaType<CKovDxData>("CDxClusterData");
    auto icon = [](const char *pszPath) {
        QIcon icon;
        icon.addFile(QLatin1String(pszPath), QSize(18, 18));
        return icon;
    };
    m_iconBefore = icon(":/res/24x24/star_blue.png");
    m_iconNew = icon(":/res/24x24/star_green.png");
    m_iconMult = icon(":/res/24x24/star_yellow.png");
    m_iconDxcc = icon(":/res/flags/24x24/flag_generic.png");
    m_iconOther = icon(":/res/24x24/star_grey.png");
}

CDxClusterModel::~CDxClusterModel() = default;

int CDxClusterModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent must report 0, or views would take it for a
    // tree.
    return parent.isValid() ? 0 : m_spots.size();
}

int CDxClusterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

CKovDxData CDxClusterModel::spotAt(int iRow) const
{
    const CKovDxData *p = rowSpot(iRow);
    return p ? *p : CKovDxData();
}

const CKovDxData *CDxClusterModel::rowSpot(int iRow) const
{
    // The pointer goes into the list itself: it is good only until the list is next changed or
    // sorted.
    return iRow >= 0 && iRow < m_spots.size() ? &m_spots.at(iRow) : nullptr;
}

QIcon CDxClusterModel::iconOfState(int iState) const
{
    switch (iState) {
    case DxQsoBefore:
        return m_iconBefore;
    case DxNewQso:
        return m_iconNew;
    case DxNewMult:
    case DxNewMult2:
        return m_iconMult;
    case DxNewDxcc:
        return m_iconDxcc;
    case DxOutOfContest:
    case DxStateUnknown:
        return m_iconOther;
    default:
        // data() turns this null icon into an empty variant, so an unlisted state shows no
        // decoration.
        return QIcon();
    }
}

QVariant CDxClusterModel::data(const QModelIndex &index, int role) const
{
    const CKovDxData *pSpot = rowSpot(index.row());
    // An invalid index has row -1, for which rowSpot() already gives nullptr; a row left over from
    // a longer list ends here too.
    if (!pSpot || !index.isValid())
        return QVariant();
    const CKovDxData &spot = *pSpot;
    const int iColumn = index.column();
    const bool bRbn = isRbnSpot(spot);
    const CDxSpotterData *pFar = spot.farthestSpotter();
    switch (role) {
    case Qt::DisplayRole:
        switch (iColumn) {
        case ColState:
            return QString();
        case ColCall:
            return spot.m_stCall;
        case ColSpotter:
            // The cell has room for one call. With two or more spotters the farthest one is
            // followed by " ...", and the tooltip gives the spotter text of the spot.
            if (spot.spotterCount() < 2)
                return farthestCall(spot);
            return QStringLiteral("%1 ...").arg(farthestCall(spot));
        case ColFq:
            return kHzText(spot.m_iFq);
        case ColTime:
            return spot.m_timeUTC.time().toString(QStringLiteral("hh:mm"));
        case ColInfo:
            if (!pFar)
                return QString();
            // %L1 and %L2 format the numbers by the default locale. An RBN spot shows its signal
            // and speed here instead of the info text.
            if (bRbn)
                return QStringLiteral("%L1 dB %L2 WPM").arg(pFar->m_iSnr).arg(pFar->m_iSpeed);
            return pFar->m_stInfo;
        case ColCountry:
            return spot.m_stCountry;
        default:
            return QVariant();
        }
    case Qt::DecorationRole: {
        if (iColumn != ColState)
            return QVariant();
        const QIcon icon = iconOfState(spot.m_dxQSOState);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ToolTipRole: {
        QString st;
        switch (iColumn) {
        case ColState:
            st = stateName(spot.m_dxQSOState);
            break;
        case ColCall:
        case ColCountry:
            st = iColumn == ColCall ? spot.m_stCall : spot.m_stCountry;
            break;
        case ColSpotter:
        case ColInfo:
            st = spot.spotterText(-1, spot.m_stCall == ownCall());
            break;
        case ColFq:
            st = spot.m_stBand + QLatin1Char(' ') + spot.m_stMode;
            break;
        case ColTime:
            st = spot.m_timeUTC.time().toString(QStringLiteral("hh:mm"));
            break;
        default:
            break;
        }
        return st.isEmpty() ? QVariant() : QVariant(st);
    }
    case Qt::FontRole:
        // Exact, case-sensitive comparison with the operator's own call.
        if (iColumn == ColCall && spot.m_stCall == ownCall()) {
            QFont font;
            font.setBold(true);
            font.setUnderline(true);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole: {
        const bool bOdd = index.row() % 2 == 1;
        if (iColumn == ColState) {
            static const int kOwnColour[] = {DxQsoBefore, DxNewQso, DxNewMult, DxNewMult2, DxNewDxcc};
            const int iState = spot.m_dxQSOState;
            const bool bOwn = std::find(std::begin(kOwnColour), std::end(kOwnColour), iState) != std::end(kOwnColour);
            // States outside the list above share the out-of-contest colour. The colour comes from
            // the global settings when they exist and from the built-in defaults otherwise.
            const int iAsk = bOwn ? iState : int(DxOutOfContest);
            return globalSettings ? globalSettings->qsoStateColor(iAsk) : CGlobalSettings::defaultQsoStateColor(iAsk);
        }
        if (iColumn == ColCall) {
            // Ids above the last seen one are new: with m_iLastSeenId at 120, spot 121 is shaded
            // and spot 120 is not. Older rows return nothing, and the delegate then keeps the
            // view's own brush.
            if (m_bHighlight && spot.m_IDdata > m_iLastSeenId)
                return bOdd ? QColor(89, 137, 89) : QColor(79, 127, 79);
            return QVariant();
        }
        if (iColumn < ColCount)
            return bOdd ? QColor(89, 89, 89) : QColor(79, 79, 79);
        return QVariant();
    }
    case Qt::ForegroundRole:
        // CBackgroundDelegate does not ask for this role: it uses textColor(), which starts out as
        // the same yellow.
        return bRbn ? QVariant() : QVariant(QColor(255, 255, 0));
    default:
        return QVariant();
    }
}

QVariant CDxClusterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColState:
        return tr(" - ");
    case ColCall:
        return tr("Call");
    case ColSpotter:
        return tr("Spotter");
    case ColFq:
        return tr("Fq");
    case ColTime:
        return tr("UTC");
    case ColInfo:
        return tr("Info");
    case ColCountry:
        return tr("Country");
    default:
        return QVariant();
    }
}

int CDxClusterModel::stateRank(int iState)
{
    switch (iState) {
    case DxNewMult:
    case DxNewMult2:
        return 0;
    case DxNewDxcc:
        return 1;
    case DxNewQso:
        return 2;
    case DxQsoBefore:
        return 3;
    case DxOutOfContest:
        return 4;
    default:
        // Unknown and unlisted states go last together; compareStates() then separates them by
        // value.
        return 5;
    }
}

void CDxClusterModel::setSortColumn(int iColumn)
{
    // Changes only the shared order. Models already filled keep their rows as they are until
    // sortSpots() or sortAndReset() runs on them.
    if (iColumn == s_iSortColumn) {
        s_bSortAscending = !s_bSortAscending;
    } else {
        s_iSortColumn = iColumn;
        s_bSortAscending = true;
    }
}

bool CDxClusterModel::lessThan(const CKovDxData &a, const CKovDxData &b)
{
    // The other direction swaps the arguments: negating would turn ties
    // into "before" both ways.
    const CKovDxData &first = s_bSortAscending ? a : b;
    const CKovDxData &second = s_bSortAscending ? b : a;
    const int iOrder = compareByColumn(s_iSortColumn, first, second);
    if (iOrder != 0)
        return iOrder < 0;
    // The swap above reaches the tie as well: spots with equal keys stand higher id first when
    // ascending and lower id first when descending. Distinct ids therefore give one fixed order,
    // although std::sort is not stable.
    return first.m_IDdata > second.m_IDdata;
}

void CDxClusterModel::sortSpots()
{
    const int n = m_spots.size();
    if (n < 2)
        return;
    // The rows are sorted by position and then moved by swapping the
    // list's pointers: sorting the records themselves copies each one many
    // times over, which a table of thousands of spots cannot afford.
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // The records stay in place while the positions are sorted, so at(a) and at(b) keep their
    // meaning throughout.
    std::sort(order.begin(), order.end(), [this](int a, int b) { return lessThan(m_spots.at(a), m_spots.at(b)); });
    // Row k takes the record at order[k], cycle by cycle.
    QVector<bool> placed(n, false);
    // With records A B C and order {2, 0, 1}, row 0 swaps with row 2 to give C B A, then row 2
    // with row 1 to give C A B. Row 1 would take row 0, the start, so the cycle is closed.
    for (int iStart = 0; iStart < n; ++iStart) {
        int k = iStart;
        while (!placed.at(k)) {
            placed[k] = true;
            const int iNext = order.at(k);
            // The swaps have already carried the start's record into this last row; one more swap
            // would undo that. A row that is already right stops here at once.
            if (iNext == iStart)
                break;
            m_spots.swapItemsAt(k, iNext);
            k = iNext;
        }
    }
}

void CDxClusterModel::removeSpotsIf(const std::function<bool(const CKovDxData &)> &remove)
{
    // Rows before iKept are the kept ones in their old order. From A B C D with A and C to go, B
    // moves to row 0 and D to row 1, and the last two rows are cut off.
    int iKept = 0;
    for (int i = 0; i < m_spots.size(); ++i) {
        if (remove(m_spots.at(i)))
            continue;
        // Swaps touch only row i and rows before it, so the predicate still sees the later records
        // untouched, and each record once.
        if (i != iKept)
            m_spots.swapItemsAt(iKept, i);
        ++iKept;
    }
    m_spots.erase(m_spots.begin() + iKept, m_spots.end());
}

QModelIndex CDxClusterModel::indexOfSpot(const CKovDxData &spot) const
{
    if (!spot.isValid())
        return QModelIndex();
    for (int i = 0; i < m_spots.size(); ++i) {
        // Matches by id alone, so a copy whose other fields have changed since still finds its
        // row.
        if (m_spots.at(i).m_IDdata == spot.m_IDdata)
            return index(i, ColState);
    }
    return QModelIndex();
}

void CBackgroundDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QVariant background = index.data(Qt::BackgroundRole);
    const int iColumn = index.column();
    QBrush brush = option.backgroundBrush;
    // Only these two columns take the model's background; an empty variant cannot convert and
    // leaves the option's brush in place.
    if ((iColumn == CDxClusterModel::ColState || iColumn == CDxClusterModel::ColCall)
        && background.canConvert<QBrush>())
        brush = background.value<QBrush>();
    painter->fillRect(option.rect, brush);
    if (iColumn == CDxClusterModel::ColState) {
        if (option.state & QStyle::State_Selected) {
            QPen pen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            painter->setPen(pen);
            // Half of the 2 px pen falls outside the rectangle drawn. Moving it in by 1 px on each
            // side keeps the whole frame within the cell, where a neighbour's fill cannot cut it
            // off.
            const int iHalf = pen.width() / 2;
            painter->drawRect(option.rect.adjusted(iHalf, iHalf, -iHalf, -iHalf));
        }
        // This early way out needs its own restore() to match the save() at the top.
        painter->restore();
        return;
    }
    QColor textColour = option.palette.color(QPalette::Text);
    // The cast gives nullptr when the view runs on another model, such as a proxy; all text then
    // keeps the palette's colour.
    if (const auto *pModel = qobject_cast<const CDxClusterModel *>(index.model())) {
        const CKovDxData *pSpot = pModel->rowSpot(index.row());
        if (pSpot && !isRbnSpot(*pSpot))
            textColour = pModel->textColor();
    }
    painter->setPen(textColour);
    painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

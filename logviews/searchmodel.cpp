/*
 * Feeds a table of radio contacts from an SQL query and paints its cells. The model replaces the
 * query's value only for the DXCC column and the colour of marked columns; shownValue then turns
 * the raw cell data into typed values, and the item delegate draws from those. Column numbers tie
 * the parts together, so the title table, the enum and the query's field order must stay in step.
 * The delegate and shownValue also read general settings from the main services object and fall
 * back to fixed defaults when there is none.
 */
#include "logviews/searchmodel.h"

#include "app/hub/mainservices.h"
#include "config/generalsettings.h"
#include "config/settings.h"
#include "country/countrylist.h"
#include "country/resolver.h"
#include "logbook/qsodata.h"
#include "logviews/logviewsresources.h"

#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSqlRecord>

namespace qsolist {

// The row number here is the column number, so a new column needs its row, its enum value and its
// query field at the same place. Call, Name and QTH carry the same two bits, so either the call
// filter or the text filter marks all three. The translation context must equal the class name,
// since columnTitles looks the titles up with the class's own tr().
const SColumn kColumns[ColumnCount] = {
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "UTC"), FlagFromDate},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Freq (Band)"), FlagBand},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Mode"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Submode"), FlagMode},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Call"), FlagCall | FlagText},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Country"), FlagEntity},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "RST-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "RST-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Exchg-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Exchg-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Name"), FlagCall | FlagText},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QTH"), FlagCall | FlagText},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Notes"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "My Call"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "State"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Cnty"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Region"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Iota"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "DXCC"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "ITUz"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "CQz"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Cont"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Loc"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Lat"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Lon"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL via"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL message"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "eQSL-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "eQSL-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "LoTWQSL-S"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "LoTWQSL-R"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-S via"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "QSL-R via"), 0},
    {QT_TRANSLATE_NOOP("CSearchModelDelegate", "Custom"), 0},
    {"", 0},
};

// Date columns 29 to 34: paper, eQSL and LoTW, each sent then received.
uint dateColumnBit(int iColumn)
{
    // Each received bit is the matching sent bit shifted left by 16. Column 32 (eQSL-R) has offset
    // 3 and gives 0x20000; column 31 (eQSL-S) has offset 2 and gives 0x2.
    static const uint kBits[] = {0x1, 0x10000, 0x2, 0x20000, 0x4, 0x40000};
    if (iColumn < ColQslSentDate || iColumn > ColLoTWQslRcvdDate)
        return 0;
    return kBits[iColumn - ColQslSentDate];
}

int dateColumnFlagsColumn(int iColumn)
{
    if (iColumn < ColQslSentDate || iColumn > ColLoTWQslRcvdDate)
        return 0;
    // Even offsets from column 29 are sent dates, odd ones received: column 31 has offset 2 and
    // reads column 13, column 32 has offset 3 and reads column 14.
    return (iColumn - ColQslSentDate) % 2 == 0 ? ColQslSentFlags : ColQslRcvdFlags;
}

namespace {

bool stringLocationFormat()
{
    const CMainServices *pServices = CMainServices::instance();
    // Without the services object the answer is false, and shownValue then passes format 2 to the
    // coordinate conversion.
    return pServices && pServices->generalSettings().m_bStringLocationFormat;
}

} // namespace

QVariant shownValue(const QModelIndex &index)
{
    // Goes through the model's data(), so for DXCC this is already the looked-up code and not the
    // query's field.
    const QVariant value = index.data(Qt::DisplayRole);
    const int iColumn = index.column();
    // Turns the value that stands for "nothing" into a null QVariant. That value differs by
    // column: -1 comes from data() for a call without a match, while 0 means no zone. Text that is
    // no number reads as 0, so an empty zone also becomes null.
    const auto numberOrNone = [&value](int iNone) {
        return value.toInt() != iNone ? QVariant(value.toInt()) : QVariant();
    };
    switch (iColumn) {
    case ColUtc: {
        QString stText = value.toString();
        // The ISO parser is given a "T" between date and time, so a field with a space there is
        // rewritten first.
        stText.replace(QLatin1Char(' '), QLatin1Char('T'));
        QDateTime dt = QDateTime::fromString(stText, Qt::ISODate);
        if (!dt.isValid())
            return QVariant();
        // Text without an offset is parsed as local time. Setting the spec only relabels it: 12:30
        // stays 12:30 and becomes UTC, where a conversion would shift the clock.
        dt.setTimeSpec(Qt::UTC);
        return dt;
    }
    case ColCountry:
        return countryNameByPrefixIndex(value.toInt());
    case ColQslSentFlags:
        // The mask 0x7 joins the three sent bits of dateColumnBit, and 0x70000 below joins the
        // three received ones. Flags of 0x2 give "Y" here by way of eQSL alone.
        return (value.toUInt() & 0x7u) ? QVariant(QStringLiteral("Y")) : QVariant();
    case ColQslRcvdFlags:
        return (value.toUInt() & 0x70000u) ? QVariant(QStringLiteral("Y")) : QVariant();
    case ColDxcc:
        return numberOrNone(-1);
    case ColItuz:
    case ColCqz:
        return numberOrNone(0);
    case ColLat:
    case ColLon:
        return QsoData::convertCoordinate(value.toString(), stringLocationFormat() ? 1 : 2, iColumn == ColLat);
    default:
        break;
    }
    if (const uint uiBit = dateColumnBit(iColumn)) {
        // The flag lives in another cell of the same row, so the index must come from a model that
        // still has columns 13 and 14 at those numbers.
        const uint uiFlags = index.sibling(index.row(), dateColumnFlagsColumn(iColumn)).data().toUInt();
        // The first ten characters are the date part, so a field that also holds a time still
        // parses.
        const QDate date = QDate::fromString(value.toString().left(10), Qt::ISODate);
        return (uiFlags & uiBit) && date.isValid() ? QVariant(date) : QVariant();
    }
    return value;
}

} // namespace qsolist

using namespace qsolist;

CSearchModelDelegate::CSearchModelDelegate(int iCriteriaFlags, QObject *parent)
    : QSqlQueryModel(parent), m_iCriteriaFlags(iCriteriaFlags), m_colorMarked(227, 216, 131, 255)
{
    // Must run once per object, because it appends. A second call would double the list, whose
    // size loadColumnOrder takes as the number of columns.
    columnTitles();
}

CSearchModelDelegate::~CSearchModelDelegate() = default;

void CSearchModelDelegate::columnTitles()
{
    for (const SColumn &column : kColumns)
        m_lstColumnTitles.append(tr(column.szTitle));
}

bool CSearchModelDelegate::isMarked(int iColumn) const
{
    // The range check also covers the column -1 of an invalid index, which data() passes on
    // unchecked. With criteria flags 0x20 only column 1 (Freq) is marked.
    return iColumn >= 0 && iColumn < ColumnCount && (kColumns[iColumn].iMarkBits & m_iCriteriaFlags) != 0;
}

bool CSearchModelDelegate::loadColumnOrder()
{
    Settings settings;
    settings.beginGroup(QStringLiteral("searchResultsDlg"));
    const QStringList lstEntries =
        settings.value(QStringLiteral("Columns-order")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    settings.endGroup();

    const int nColumns = m_lstColumnTitles.size();
    // Also sizes the vector, so each column has an entry before the pairs are read. A column that
    // the stored text does not name keeps position 0.
    m_vecPositions.fill(0, nColumns);
    // A text with fewer entries than columns is not used at all: 38 pairs for 39 columns give the
    // default order, in which each column's position is its own number.
    m_bStoreTitles = lstEntries.size() < nColumns;
    if (m_bStoreTitles) {
        for (int i = 0; i < nColumns; ++i)
            m_vecPositions[i] = i;
    } else {
        for (const QString &stEntry : lstEntries) {
            const QStringList lstPair = stEntry.split(QLatin1Char(','));
            // An entry is a pair; one number alone names no position.
            if (lstPair.size() != 2)
                continue;
            const int iColumn = lstPair.at(0).trimmed().toInt();
            // The column is checked before it is used as an index. The entry "4,0" gives the Call
            // column position 0.
            if (iColumn >= 0 && iColumn < nColumns)
                m_vecPositions[iColumn] = lstPair.at(1).trimmed().toInt();
        }
    }
    // Before a query is set there are no columns, so this stores nothing yet; queryChange repeats
    // the call when columns exist.
    applyColumnOrder();
    return true;
}

// QSqlQueryModel calls this when its query changes, which is the first moment setHeaderData
// accepts the sections.
void CSearchModelDelegate::queryChange()
{
    applyColumnOrder();
}

void CSearchModelDelegate::applyColumnOrder()
{
    // Takes the smaller count, since the base model refuses header data for sections it does not
    // have, and the vector is empty until loadColumnOrder has run.
    const int nColumns = qMin(columnCount(), m_vecPositions.size());
    for (int i = 0; i < nColumns; ++i) {
        if (m_bStoreTitles)
            setHeaderData(i, Qt::Horizontal, m_lstColumnTitles.at(i), Qt::EditRole);
        setHeaderData(i, Qt::Horizontal, m_vecPositions.at(i), Qt::UserRole);
    }
}

QVariant CSearchModelDelegate::data(const QModelIndex &index, int role) const
{
    const QVariant value = QSqlQueryModel::data(index, role);
    if (role == Qt::ForegroundRole && isMarked(index.column()))
        return m_colorMarked;
    if (role == Qt::DisplayRole && index.column() == ColDxcc) {
        // The call is read from the row's record, so the code follows the call sign and not the
        // number stored in the log. The look-up runs each time the cell's text is asked for,
        // including at painting.
        const QString stCall = record(index.row()).value(ColCall).toString();
        DxccInfoData info;
        // A cached miss writes 0 into the record: only a match gives a code.
        if (lookupDxccInfo(stCall, info) < 0)
            return -1;
        return info.CountryIdx;
    }
    return value;
}

QVariant CSearchModelDelegate::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows keep their numbers: the titles are the columns'.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QSqlQueryModel::headerData(section, orientation, role);
    if (section < 0 || section >= m_lstColumnTitles.size())
        return QString();
    const QString &stTitle = m_lstColumnTitles.at(section);
    return isMarked(section) ? stTitle + QStringLiteral(" * ") : stTitle;
}

bool CSearchModelDelegate::canFetchMore(const QModelIndex &parent) const
{
    return QSqlQueryModel::canFetchMore(parent);
}

// --- CSearchItemDelegate ---

namespace {

const char kSentCard[] = ":/res/id_card24x24.png";
const char kRcvdCard[] = ":/res/id_card_preferences24x24.png";

struct SListPaintSettings
{
    bool bShowFlags = false;
};

SListPaintSettings listPaintSettings()
{
    SListPaintSettings s;
    if (const CMainServices *pServices = CMainServices::instance()) {
        s.bShowFlags = pServices->generalSettings().m_bShowFlags;
    }
    return s;
}

} // namespace

CSearchItemDelegate::CSearchItemDelegate(QObject *parent) : QItemDelegate(parent)
{
    initLogViewsResources();
}

CSearchItemDelegate::~CSearchItemDelegate() = default;

bool CSearchItemDelegate::drawCentredPicture(QPainter *painter, const QRect &rect, const QString &stPath) const
{
    // Every visible cell paints its picture: decode each file once.
    QPixmap picture;
    // The path is the cache key. The cache belongs to the whole application and may drop entries,
    // in which case the file is loaded again.
    if (!QPixmapCache::find(stPath, &picture)) {
        picture.load(stPath);
        QPixmapCache::insert(stPath, picture);
    }
    if (picture.isNull())
        return false;
    // The picture keeps its own size: one 24 pixels wide in a cell 40 wide starts 8 pixels in. In
    // a smaller cell the offset turns negative and the picture reaches past the edges.
    painter->drawPixmap(rect.x() + (rect.width() - picture.width()) / 2,
                        rect.y() + (rect.height() - picture.height()) / 2, picture);
    return true;
}

void CSearchItemDelegate::drawLeftText(QPainter *painter, const QRect &rect, const QString &stText) const
{
    painter->drawText(rect, int(Qt::AlignLeft | Qt::AlignVCenter), stText);
}

void CSearchItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect &rect = option.rect;
    const int iColumn = index.column();
    // The cases that draw their own text or picture return before QItemDelegate::paint, so they
    // use the painter as it was handed over.
    switch (iColumn) {
    case ColUtc:
        drawLeftText(painter, rect.adjusted(4, 0, 4, 0),
                     shownValue(index).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return;
    case ColCountry: {
        // The flag needs the raw prefix index, the text needs the name from shownValue. With flags
        // switched off, or a flag that does not load, the name is drawn instead.
        if (listPaintSettings().bShowFlags
            && drawCentredPicture(painter, rect, flagByPrefixIndex(index.data(Qt::DisplayRole).toInt())))
            return;
        painter->drawText(rect, int(Qt::AlignCenter | Qt::TextWordWrap), shownValue(index).toString());
        return;
    }
    case ColQslSentFlags:
    case ColQslRcvdFlags:
        if (!shownValue(index).isNull())
            drawCentredPicture(painter, rect, QLatin1String(iColumn == ColQslSentFlags ? kSentCard : kRcvdCard));
        return;
    case ColDxcc:
    case ColItuz:
    case ColCqz:
    case ColLat:
    case ColLon:
        drawLeftText(painter, rect, shownValue(index).toString());
        return;
    default:
        break;
    }
    if (dateColumnBit(iColumn)) {
        // shownValue only decides whether to paint. The text itself comes from the model through
        // the base class, so it is the stored text and not the QDate.
        if (!shownValue(index).isNull())
            QItemDelegate::paint(painter, option, index);
        return;
    }
    // The option is const, so a copy is shrunk by one pixel at the right and bottom.
    QStyleOptionViewItem opt(option);
    opt.rect.adjust(0, 0, -1, -1);
    QItemDelegate::paint(painter, opt, index);
}

bool CSearchItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    return QItemDelegate::helpEvent(event, view, option, index);
}

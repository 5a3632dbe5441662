// QsoData as a row of the log table, as a line of the older edition's log
// files and as a JSON object.

#include "logbook/qsodata.h"

#include "country/locator.h"
#include "country/resolver.h"
#include "logbook/logrow.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The order is the one in which visitSqlValues() hands out the values. The opening bracket is left
// to sqlColumns() and sqlColumnsWithRecId(), which each put their own start in front. A new column
// goes in at the same position here and there: bindSql() pairs names and values by index alone, so
// a shift would store values under wrong names.
const char kColumnsBody[] =
    "uiMyIdx, myCall, stCall, startTime, endTime, qslSent, qslRecv,  frRx, frTx, dxPfx, stMode, "
    "stRstSent, stRstRcvd, stExchgSent, stExchgRcvd,  stName, stQTH, stInfo, stQslVia, stQslMessage, "
    "stState, stCardFileName, stCNTY, stIOTA,  stLOC, stCustom, eQslRecv, eQslSent, loTWQslRecv, "
    "loTWQslSent, qslFlags, iDxcc, iItuz,  iCqz, stLat, stLon, stCont, stCountry, stRegion, "
    "stQslRcvdVia, stQslSentVia ) ";

// Bind names are the column names with a colon in front; the blanks of the
// column list are kept.
QString bindNamesOf(const QString &stColumns)
{
    QString st = stColumns;
    // Each run of word characters gets a colon; brackets, commas and blanks stay: "(recId, myCall
    // )" becomes "(:recId, :myCall )".
    st.replace(QRegularExpression(QStringLiteral("(\\w+)")), QStringLiteral(":\\1"));
    return st;
}

// v in nDigits digits from p on; the place after them.
QChar *putDigits(QChar *p, int v, int nDigits)
{
    // Fills from the last place back, so leading zeros come by themselves: 7 in 3 digits gives
    // "007". The value must not be negative, and digits that do not fit are lost at the front:
    // 12345 in 4 digits gives "2345".
    for (int i = nDigits - 1; i >= 0; --i, v /= 10)
        p[i] = QLatin1Char(char('0' + v % 10));
    return p + nDigits;
}

// "yyyy-MM-dd" of a valid date, what QDate::toString(Qt::ISODate) gives.
// Years 1..9999 (all of a log) are written digit by digit: Qt formats
// through QString::asprintf, a tenth of the parse of an imported record.
QString isoDateText(const QDate &d)
{
    int iYear = 0;
    int iMonth = 0;
    int iDay = 0;
    d.getDate(&iYear, &iMonth, &iDay);
    // The layout below has four places for the year. An invalid date comes out of getDate() as
    // year 0 and so leaves here too.
    if (iYear < 1 || iYear > 9999)
        return d.toString(Qt::ISODate);
    QString st(10, Qt::Uninitialized);
    QChar *p = putDigits(st.data(), iYear, 4);
    *p++ = QLatin1Char('-');
    p = putDigits(p, iMonth, 2);
    *p++ = QLatin1Char('-');
    putDigits(p, iDay, 2);
    return st;
}

// An unset date becomes a null variant of string type, so the column gets NULL and not an empty
// text.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(isoDateText(d)) : QVariant(QVariant::String);
}

// toJson() writes and fromJson() parses with these two formats, so changing one makes earlier JSON
// texts unreadable. The time format stops at seconds: 09:05:02.007 comes back as 09:05:02.000.
const char kJsonTime[] = "yyyy-MM-dd HH:mm:ss";
const char kJsonDate[] = "yyyy-MM-dd";

// Numbers are written as texts; read them back from a text or a number.
uint jsonUInt(const QJsonObject &obj, const char *szKey)
{
    const QJsonValue v = obj.value(QLatin1String(szKey));
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is tested before the cast because converting a double outside the range of
        // uint is undefined in C++. A fraction is cut off, 7.9 giving 7, while -1 and 4294967296
        // give 0.
        return d >= 0 && d <= 4294967295.0 ? static_cast<uint>(d) : 0;
    }
    if (v.isString()) {
        bool bOk = false;
        const uint u = v.toString().trimmed().toUInt(&bOk);
        return bOk ? u : 0;
    }
    return 0;
}

// A missing key or a value that is not a JSON string gives an empty text; a number is not
// converted. fromJson() counts on this when it tests its required fields.
QString jsonText(const QJsonObject &obj, const char *szKey)
{
    return obj.value(QLatin1String(szKey)).toString();
}

QDate jsonDate(const QJsonObject &obj, const char *szKey)
{
    return QDate::fromString(jsonText(obj, szKey), QLatin1String(kJsonDate));
}

QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QLatin1String(kJsonDate)) : QString(QLatin1String(""));
}

QDate csvDate(const QString &st)
{
    return QDate::fromString(st.trimmed(), QStringLiteral("yyyyMMdd"));
}

void setBit(uint &flags, uint bit, bool bOn)
{
    flags = bOn ? (flags | bit) : (flags & ~bit);
}

} // namespace

const QString &QsoData::sqlColumns()
{
    static const QString s = QStringLiteral(" (") + QLatin1String(kColumnsBody);
    return s;
}

// bindSql() has no value for recId, so a statement made with this list and its bind names needs
// :recId bound separately.
const QString &QsoData::sqlColumnsWithRecId()
{
    static const QString s = QStringLiteral(" (recId, ") + QLatin1String(kColumnsBody);
    return s;
}

const QString &QsoData::sqlBindNames()
{
    static const QString s = bindNamesOf(sqlColumns());
    return s;
}

const QString &QsoData::sqlBindNamesWithRecId()
{
    static const QString s = bindNamesOf(sqlColumnsWithRecId());
    return s;
}

// Gives UTC in a fixed width, such as "2024-03-07T09:05:02.007Z", so for years 1 to 9999 comparing
// the texts compares the times. An invalid time gives a null text.
QString QsoData::sqlTimeText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // UTC times of years 1..9999 (all of a log) are written digit by digit:
    // Qt's formatter consults the locale and the time zone for each call.
    if (dt.timeSpec() == Qt::UTC) {
        const QTime t = dt.time();
        // One conversion of the day number for all three parts.
        int iYear = 0;
        int iMonth = 0;
        int iDay = 0;
        dt.date().getDate(&iYear, &iMonth, &iDay);
        if (iYear >= 1 && iYear <= 9999) {
            QString st(24, Qt::Uninitialized);
            QChar *p = st.data();
            // Both helpers move the same p, captured by reference, so the order of the calls is
            // the order of the text. Together they must fill all 24 places, since the buffer
            // starts uninitialised.
            const auto put = [&p](int v, int nDigits) { p = putDigits(p, v, nDigits); };
            const auto sep = [&p](char c) { *p++ = QLatin1Char(c); };
            put(iYear, 4);
            sep('-');
            put(iMonth, 2);
            sep('-');
            put(iDay, 2);
            sep('T');
            put(t.hour(), 2);
            sep(':');
            put(t.minute(), 2);
            sep(':');
            put(t.second(), 2);
            sep('.');
            put(t.msec(), 3);
            sep('Z');
            return st;
        }
    }
    // toUTC() has to come before the Z is added; without it a local clock time would be labelled
    // as UTC.
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// One walk over the record serves both sqlValues() and sqlRow(). The sink picks its overload by
// the member's type: number, text, time or date. A column of another type needs an overload in
// both sinks.
template <class Sink> void QsoData::visitSqlValues(Sink &&sink) const
{
    // Order of sqlColumns().
    sink(uiMyIdx);
    sink(stMyCall);
    sink(stCall);
    sink(dtStartTime);
    sink(dtEndTime);
    sink(dateQslSent);
    sink(dateQslRcvd);
    sink(uiFqRx);
    sink(uiFqTx);
    sink(uiDxPfx);
    sink(stMode);
    sink(stRstSent);
    sink(stRstRcvd);
    sink(stExchgSent);
    sink(stExchgRcvd);
    sink(stName);
    sink(stQTH);
    sink(stInfo);
    sink(stQslVia);
    sink(stQslMessage);
    sink(stState);
    sink(stCardFileName);
    sink(stCnty);
    sink(stIota);
    sink(stLoc);
    sink(stCustom);
    // From here on received comes before sent, the reverse of the paper dates above. All are of
    // one type, so the compiler would not notice a swap.
    sink(dateEQslRcvd);
    sink(dateEQslSent);
    sink(dateLoTWQslRcvd);
    sink(dateLoTWQslSent);
    sink(qslFlags);
    sink(iDxcc);
    sink(iItuz);
    sink(iCqz);
    sink(stLat);
    sink(stLon);
    sink(stCont);
    sink(stCountry);
    sink(stRegion);
    sink(stQslRcvdVia);
    sink(stQslSentVia);
}

QVariantList QsoData::sqlValues() const
{
    struct
    {
        QVariantList l;
        void operator()(uint u) { l.append(u); }
        void operator()(const QString &st) { l.append(st); }
        void operator()(const QDateTime &dt) { l.append(sqlTimeText(dt)); }
        void operator()(const QDate &d) { l.append(dateValue(d)); }
    } sink;
    // The number of sink calls in visitSqlValues(). It only reserves room; a wrong count would
    // cost a reallocation, not a value.
    sink.l.reserve(41);
    visitSqlValues(sink);
    return sink.l;
}

// Fills the caller's row without the variants of sqlValues(). It takes uiDxPfx as it stands,
// whereas bindSql() looks up a zero first.
void QsoData::sqlRow(CLogRow &row) const
{
    struct
    {
        CLogRow &row;
        void operator()(uint u) { row.addInteger(u); }
        void operator()(const QString &st) { row.addText(st); }
        void operator()(const QDateTime &dt) { row.addText(sqlTimeText(dt)); }
        void operator()(const QDate &d)
        {
            if (d.isValid())
                row.addText(isoDateText(d));
            else
                row.addNull();
        }
    } sink {row};
    row.clear();
    row.reserve(41, 384);
    visitSqlValues(sink);
}

// The query must already be prepared with the names from sqlBindNames() or
// sqlBindNamesWithRecId(), because the values are bound by name.
void QsoData::bindSql(QSqlQuery &query)
{
    // Has to happen before sqlValues() reads the member. The result stays in the record, so the
    // method cannot be const.
    if (uiDxPfx == 0)
        uiDxPfx = static_cast<uint>(lookupDxcc(stCall));
    static const QStringList s_lNames = [] {
        QStringList l;
        for (const QString &st : QString::fromLatin1(kColumnsBody).split(QLatin1Char(','))) {
            QString stName = st.trimmed();
            // The last piece is " stQslSentVia ) ": the first trim leaves "stQslSentVia )",
            // removing the bracket leaves a blank at the end, and the second trim drops it. The
            // result must equal the name made by bindNamesOf().
            stName.remove(QLatin1Char(')'));
            l.append(QLatin1Char(':') + stName.trimmed());
        }
        return l;
    }();
    const QVariantList lValues = sqlValues();
    for (int i = 0; i < s_lNames.size() && i < lValues.size(); ++i)
        query.bindValue(s_lNames.at(i), lValues.at(i));
}

// Reads one line by field position. With fewer than 26 fields it returns false and the record is
// left cleared and not marked complete.
bool QsoData::fromCsv(const QString &stLine, const QString &stSeparator)
{
    clear();
    stateFlags &= ~StateComplete;
    // Empty parts must be kept: without them an empty field would move the ones after it to a
    // lower index.
    const QStringList f = stLine.split(stSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (f.size() < 26)
        return false;
    const auto field = [&f](int i) { return f.at(i).trimmed(); };

    stMyCall = field(0).toUpper();
    stCall = field(1).toUpper();
    QDateTime dtStart = QDateTime::fromString(field(2), QStringLiteral("yyyyMMddHHmmss"));
    // fromString() gives a local time. setTimeSpec() changes the label and not the clock, so
    // "20240307090502" means 09:05:02 UTC.
    dtStart.setTimeSpec(Qt::UTC);
    setStartTime(dtStart);
    // Field 3 is a duration in seconds: 90 puts the end a minute and a half after the start. A
    // text that is no number counts as 0 and makes both times equal.
    setEndTime(dtStart.addSecs(field(3).toLongLong()));
    dateQslSent = csvDate(f.at(4));
    dateQslRcvd = csvDate(f.at(5));
    const uint uiR = field(6).toUInt();
    const uint uiT = field(7).toUInt();
    // A single given frequency serves for both directions: 14074 and 0 give 14074 twice. Two zeros
    // stay zero.
    uiFqRx = uiR != 0 ? uiR : uiT;
    uiFqTx = uiT != 0 ? uiT : uiR;
    stDxPfx = field(8);
    stMode = normalizeModeName(field(9));
    stRstSent = field(10);
    stRstRcvd = field(11);
    stExchgSent = field(12);
    stExchgRcvd = field(13);
    stName = field(14);
    stQTH = field(15);
    stInfo = field(16);
    stState = field(17);
    stQslVia = field(18);
    stCnty = field(19);
    stIota = field(20);
    stLoc = field(21);
    stQslMessage = field(22);
    dateEQslSent = csvDate(f.at(23));
    dateEQslRcvd = csvDate(f.at(24));
    stCustom = field(25);

    setBit(qslFlags, QslSentPaper, dateQslSent.isValid());
    setBit(qslFlags, QslRcvdPaper, dateQslRcvd.isValid());
    setBit(qslFlags, QslSentEQsl, dateEQslSent.isValid());
    setBit(qslFlags, QslRcvdEQsl, dateEQslRcvd.isValid());

    // lookupDxcc() takes pointers to qint32 while the members are uint, hence the copies. They
    // start with the members' values, so what the lookup leaves unwritten stays as it was. stDxPfx
    // is passed directly, so the prefix from field 8 can be replaced.
    qint32 iCountry = static_cast<qint32>(iDxcc);
    qint32 iWaz = static_cast<qint32>(iCqz);
    qint32 iItu = static_cast<qint32>(iItuz);
    lookupDxcc(stCall, &stDxPfx, &iCountry, nullptr, &iWaz, &iItu, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, &stCountry, &stCont);
    iDxcc = static_cast<uint>(iCountry);
    iCqz = static_cast<uint>(iWaz);
    iItuz = static_cast<uint>(iItu);

    if (!stLoc.isEmpty()) {
        const GridPosition pos = locatorToGrid(stLoc);
        stLat = QString::number(pos.dLat, 'g', 6);
        stLon = QString::number(pos.dLon, 'g', 6);
    }

    if (f.size() >= 29) {
        dateLoTWQslSent = csvDate(f.at(26));
        dateLoTWQslRcvd = csvDate(f.at(27));
        setBit(qslFlags, QslSentLoTW, dateLoTWQslSent.isValid());
        setBit(qslFlags, QslRcvdLoTW, dateLoTWQslRcvd.isValid());
        qslFlags = field(28).toUInt();
    }
    stateFlags |= StateComplete;
    return true;
}

// uiMyIdx, uiDxPfx and stCardFileName are not written, so fromJson() does not restore them. It
// reads the other members back by the same keys; a new key has to be added in both methods.
QJsonObject QsoData::toJson() const
{
    const auto num = [](uint u) { return QString::number(u); };
    QJsonObject o;
    o.insert(QStringLiteral("uiRecId"), num(uiRecId));
    o.insert(QStringLiteral("stMyCall"), stMyCall);
    o.insert(QStringLiteral("stCall"), stCall);
    o.insert(QStringLiteral("dtStartTime"), dtStartTime.toString(QLatin1String(kJsonTime)));
    o.insert(QStringLiteral("dtEndTime"), dtEndTime.toString(QLatin1String(kJsonTime)));
    o.insert(QStringLiteral("uiFqRx"), num(uiFqRx));
    o.insert(QStringLiteral("uiFqTx"), num(uiFqTx));
    o.insert(QStringLiteral("stBand"), stBand);
    o.insert(QStringLiteral("stMode"), stMode);
    o.insert(QStringLiteral("stRstRcvd"), stRstRcvd);
    o.insert(QStringLiteral("stRstSent"), stRstSent);
    o.insert(QStringLiteral("stName"), stName);
    o.insert(QStringLiteral("stQTH"), stQTH);
    o.insert(QStringLiteral("stState"), stState);
    o.insert(QStringLiteral("stCnty"), stCnty);
    o.insert(QStringLiteral("stIota"), stIota);
    o.insert(QStringLiteral("stLoc"), stLoc);
    o.insert(QStringLiteral("stQslVia"), stQslVia);
    o.insert(QStringLiteral("stInfo"), stInfo);
    o.insert(QStringLiteral("stExchgRcvd"), stExchgRcvd);
    o.insert(QStringLiteral("stExchgSent"), stExchgSent);
    o.insert(QStringLiteral("iDxcc"), num(iDxcc));
    o.insert(QStringLiteral("iItuz"), num(iItuz));
    o.insert(QStringLiteral("iCqz"), num(iCqz));
    o.insert(QStringLiteral("stCont"), stCont);
    o.insert(QStringLiteral("stCountry"), stCountry);
    o.insert(QStringLiteral("stLat"), stLat);
    o.insert(QStringLiteral("stLon"), stLon);
    o.insert(QStringLiteral("stRegion"), stRegion);
    o.insert(QStringLiteral("stQslRcvdVia"), stQslRcvdVia);
    o.insert(QStringLiteral("stQslSentVia"), stQslSentVia);
    o.insert(QStringLiteral("stQslMessage"), stQslMessage);
    o.insert(QStringLiteral("dateQslSent"), dateText(dateQslSent));
    o.insert(QStringLiteral("dateQslRcvd"), dateText(dateQslRcvd));
    o.insert(QStringLiteral("dateEQslSent"), dateText(dateEQslSent));
    o.insert(QStringLiteral("dateEQslRcvd"), dateText(dateEQslRcvd));
    o.insert(QStringLiteral("dateLoTWQslSent"), dateText(dateLoTWQslSent));
    o.insert(QStringLiteral("dateLoTWQslRcvd"), dateText(dateLoTWQslRcvd));
    o.insert(QStringLiteral("stCustom"), stCustom);
    o.insert(QStringLiteral("stDxPfx"), stDxPfx);
    o.insert(QStringLiteral("stateFlags"), num(stateFlags));
    o.insert(QStringLiteral("qslFlags"), num(qslFlags));
    return o;
}

// A call, both times, a band and a mode are required. When one is missing the method returns false
// at once, with the record partly filled and not marked complete.
bool QsoData::fromJson(const QJsonObject &o)
{
    clear();
    stateFlags &= ~StateComplete;
    stMyCall = jsonText(o, "stMyCall");
    stCall = jsonText(o, "stCall");
    if (stCall.isEmpty())
        return false;
    // Times are held in UTC, so the zone-less texts are read as UTC.
    QDateTime dtStart = QDateTime::fromString(jsonText(o, "dtStartTime"), QLatin1String(kJsonTime));
    dtStart.setTimeSpec(Qt::UTC);
    QDateTime dtEnd = QDateTime::fromString(jsonText(o, "dtEndTime"), QLatin1String(kJsonTime));
    dtEnd.setTimeSpec(Qt::UTC);
    setStartTime(dtStart);
    setEndTime(dtEnd);
    if (!dtStart.isValid() || !dtEnd.isValid())
        return false;
    uiFqRx = jsonUInt(o, "uiFqRx");
    uiFqTx = jsonUInt(o, "uiFqTx");
    stBand = jsonText(o, "stBand");
    if (stBand.isEmpty())
        return false;
    stMode = jsonText(o, "stMode");
    if (stMode.isEmpty())
        return false;
    uiRecId = jsonUInt(o, "uiRecId");
    stRstRcvd = jsonText(o, "stRstRcvd");
    stRstSent = jsonText(o, "stRstSent");
    stName = jsonText(o, "stName");
    stQTH = jsonText(o, "stQTH");
    stState = jsonText(o, "stState");
    stCnty = jsonText(o, "stCnty");
    stIota = jsonText(o, "stIota");
    stLoc = jsonText(o, "stLoc");
    stQslVia = jsonText(o, "stQslVia");
    stInfo = jsonText(o, "stInfo");
    stExchgRcvd = jsonText(o, "stExchgRcvd");
    stExchgSent = jsonText(o, "stExchgSent");
    // Country and zones are taken from the object as they are; unlike fromCsv() there is no lookup
    // from the call.
    iDxcc = jsonUInt(o, "iDxcc");
    iItuz = jsonUInt(o, "iItuz");
    iCqz = jsonUInt(o, "iCqz");
    stCont = jsonText(o, "stCont");
    stCountry = jsonText(o, "stCountry");
    stLat = jsonText(o, "stLat");
    stLon = jsonText(o, "stLon");
    stRegion = jsonText(o, "stRegion");
    stQslRcvdVia = jsonText(o, "stQslRcvdVia");
    stQslSentVia = jsonText(o, "stQslSentVia");
    stQslMessage = jsonText(o, "stQslMessage");
    dateQslSent = jsonDate(o, "dateQslSent");
    dateQslRcvd = jsonDate(o, "dateQslRcvd");
    dateEQslSent = jsonDate(o, "dateEQslSent");
    dateEQslRcvd = jsonDate(o, "dateEQslRcvd");
    dateLoTWQslSent = jsonDate(o, "dateLoTWQslSent");
    dateLoTWQslRcvd = jsonDate(o, "dateLoTWQslRcvd");
    stCustom = jsonText(o, "stCustom");
    stDxPfx = jsonText(o, "stDxPfx");
    qslFlags = jsonUInt(o, "qslFlags");
    // Replaces all state flags by the stored ones and adds the completeness bit, so a missing or
    // unreadable value still gives a complete record.
    stateFlags = jsonUInt(o, "stateFlags") | StateComplete;
    return true;
}

/*
 * Implements the value behaviour of a contact record and the conversions between its two
 * coordinate text forms. Construction resets the fields and makes sure the shared look-up tables
 * exist, while copying goes through one member-by-member routine. The time setters keep the end
 * from falling before the start. Coordinate texts are classified first, then turned into signed
 * degrees, from which either form can be written. The QVariant accessors rely on the type
 * registration and on the copy operations.
 */
#include "logbook/qsodata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// "N055 45.123": hemisphere letter, three-digit degrees, blank, two-digit
// minutes (0-59), point, three decimals; exactly eleven characters.
bool isDegMinText(const QString &st)
{
    // The length test comes first because the checks below index up to position 10.
    if (st.size() != 11)
        return false;
    const auto isDigit = [&st](int i) { return st.at(i) >= QLatin1Char('0') && st.at(i) <= QLatin1Char('9'); };
    const QChar cHemi = st.at(0);
    return (cHemi == QLatin1Char('E') || cHemi == QLatin1Char('W') || cHemi == QLatin1Char('N')
            || cHemi == QLatin1Char('S'))
           && isDigit(1) && isDigit(2) && isDigit(3) && st.at(4) == QLatin1Char(' ') && st.at(5) >= QLatin1Char('0')
           && st.at(5) <= QLatin1Char('5') && isDigit(6) && st.at(7) == QLatin1Char('.') && isDigit(8) && isDigit(9)
           && isDigit(10);
}

// Reads a plain decimal number; NaN and infinities are not coordinates.
bool readDecimal(const QString &st, double *pdValue)
{
    bool bOk = false;
    const double d = st.toDouble(&bOk);
    if (!bOk || !std::isfinite(d))
        return false;
    *pdValue = d;
    return true;
}

} // namespace

QsoData::QsoData() : QObject()
{
    // Queued signals and QVariants need the runtime registration; once is enough.
    static const int s_iTypeId = qRegisterMetaType<QsoData>("QsoData");
    Q_UNUSED(s_iTypeId)
    clear();
    initModeTables();
    initBandFrequencies();
}

QsoData::QsoData(const QsoData &other) : QObject()
{
    // QObject cannot be copied, so the base is built fresh and only the record's own fields are
    // taken over.
    copyFrom(other);
}

QsoData &QsoData::operator=(const QsoData &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

QsoData::~QsoData() = default;

// The copy constructor and the assignment both depend on this list. A new data member has to be
// added here and in clear(), or copies lose it and reset records keep its old value.
void QsoData::copyFrom(const QsoData &o)
{
    dtStartTime = o.dtStartTime;
    dtEndTime = o.dtEndTime;
    stateFlags = o.stateFlags;
    uiRecId = o.uiRecId;
    uiMyIdx = o.uiMyIdx;
    uiDxPfx = o.uiDxPfx;
    stMyCall = o.stMyCall;
    stCall = o.stCall;
    dateQslSent = o.dateQslSent;
    dateQslRcvd = o.dateQslRcvd;
    dateEQslSent = o.dateEQslSent;
    dateEQslRcvd = o.dateEQslRcvd;
    dateLoTWQslSent = o.dateLoTWQslSent;
    dateLoTWQslRcvd = o.dateLoTWQslRcvd;
    uiFqRx = o.uiFqRx;
    uiFqTx = o.uiFqTx;
    stDxPfx = o.stDxPfx;
    stMode = o.stMode;
    stRstSent = o.stRstSent;
    stRstRcvd = o.stRstRcvd;
    stExchgSent = o.stExchgSent;
    stExchgRcvd = o.stExchgRcvd;
    stName = o.stName;
    stQTH = o.stQTH;
    stInfo = o.stInfo;
    stQslVia = o.stQslVia;
    stQslMessage = o.stQslMessage;
    stState = o.stState;
    stCardFileName = o.stCardFileName;
    stCnty = o.stCnty;
    stIota = o.stIota;
    stLoc = o.stLoc;
    stCustom = o.stCustom;
    qslFlags = o.qslFlags;
    iDxcc = o.iDxcc;
    iItuz = o.iItuz;
    iCqz = o.iCqz;
    stLat = o.stLat;
    stLon = o.stLon;
    stCont = o.stCont;
    stCountry = o.stCountry;
    stRegion = o.stRegion;
    stQslRcvdVia = o.stQslRcvdVia;
    stQslSentVia = o.stQslSentVia;
    stBand = o.stBand;
    priority = o.priority;
}

void QsoData::clear()
{
    // The clock is read once per time; the end can only be later.
    dtStartTime = QDateTime::currentDateTimeUtc();
    dtEndTime = QDateTime::currentDateTimeUtc();
    stateFlags = 0;
    uiRecId = 0;
    uiMyIdx = 0;
    uiDxPfx = 0;
    stMyCall.clear();
    stCall.clear();
    dateQslSent = QDate();
    dateQslRcvd = QDate();
    dateEQslSent = QDate();
    dateEQslRcvd = QDate();
    dateLoTWQslSent = QDate();
    dateLoTWQslRcvd = QDate();
    uiFqRx = 0;
    uiFqTx = 0;
    stDxPfx.clear();
    stMode.clear();
    stRstSent.clear();
    stRstRcvd.clear();
    stExchgSent.clear();
    stExchgRcvd.clear();
    stName.clear();
    stQTH.clear();
    stInfo.clear();
    stQslVia.clear();
    stQslMessage.clear();
    stState.clear();
    stCardFileName.clear();
    stCnty.clear();
    stIota.clear();
    stLoc.clear();
    stCustom.clear();
    qslFlags = 0;
    iDxcc = 0;
    iItuz = 0;
    iCqz = 0;
    stLat.clear();
    stLon.clear();
    stCont.clear();
    stCountry.clear();
    stRegion.clear();
    stQslRcvdVia.clear();
    stQslSentVia.clear();
    stBand.clear();
    priority = 0;
}

QDateTime QsoData::startTime(bool bLocal) const
{
    // Only the returned value is converted; the stored time keeps its own time specification.
    return bLocal ? dtStartTime.toLocalTime() : dtStartTime;
}

QDateTime QsoData::endTime(bool bLocal) const
{
    return bLocal ? dtEndTime.toLocalTime() : dtEndTime;
}

// QDateTime compares instants, so a local start and a UTC end compare right.
void QsoData::setStartTime(const QDateTime &dt, bool bLocal)
{
    dtStartTime = bLocal ? dt.toLocalTime() : dt;
    // Moving the start past the end drags the end along: with 12:00 to 12:05 stored, a start of
    // 12:10 makes both 12:10.
    if (dtEndTime < dtStartTime)
        dtEndTime = dtStartTime;
}

void QsoData::setEndTime(const QDateTime &dt, bool bLocal)
{
    dtEndTime = bLocal ? dt.toLocalTime() : dt;
    // An end before the start is raised to the start, so set the start first when filling in a
    // past contact. On a fresh record, setting yesterday's end first would leave the end at the
    // current time.
    if (dtEndTime < dtStartTime)
        dtEndTime = dtStartTime;
}

int QsoData::coordinateFormat(const QString &st)
{
    double d = 0;
    // The order of the two tests does not matter to the result: a degrees-minutes text begins with
    // a letter and never reads as a finite number.
    if (readDecimal(st, &d))
        return CoordDecimal;
    if (isDegMinText(st))
        return CoordDegMin;
    return CoordUnknown;
}

double QsoData::parseCoordinate(const QString &st)
{
    double d = 0;
    if (readDecimal(st, &d))
        return d;
    if (!isDegMinText(st))
        return 0;
    // "N055 45.123" splits into 055 and 45.123, giving 55 + 45.123 / 60 = 55.75205; with S in
    // front it would be -55.75205.
    const double dDeg = st.midRef(1, 3).toInt();
    const double dMin = st.rightRef(6).toDouble();
    const double dValue = dDeg + dMin / 60.0;
    const QChar cHemi = st.at(0);
    return (cHemi == QLatin1Char('W') || cHemi == QLatin1Char('S')) ? -dValue : dValue;
}

QString QsoData::formatCoordinate(double dDegrees, bool bLatitude, int iFormat)
{
    // Non-finite or absurd values have no text form (and would not fit an int).
    if (!std::isfinite(dDegrees) || std::fabs(dDegrees) > 1.0e6)
        return QString();
    if (iFormat == CoordDecimal)
        return QString::number(dDegrees, 'f', 4);
    if (iFormat != CoordDegMin)
        return QString();

    // The sign is taken from the full value, since truncation loses it for values between -1 and
    // 0: latitude -0.5 has iDeg 0 but must give "S000 30.000".
    const bool bNegative = dDegrees < 0;
    const char *pszLetter = bLatitude ? (bNegative ? "S" : "N") : (bNegative ? "W" : "E");
    int iDeg = static_cast<int>(dDegrees); // toward zero
    double dMin = std::fabs(dDegrees - iDeg) * 60.0;
    // Minutes that would print as 60.000 carry into the degrees, so the text
    // stays a valid degrees-minutes form.
    if (dMin >= 59.9995) {
        // For latitude 55.999995 the minutes are 59.9997, so the text becomes "N056 00.000". A
        // negative value moves one degree further from zero, as iDeg still carries the sign here.
        dMin = 0;
        iDeg += bNegative ? -1 : 1;
    }
    // The limit of 1.0e6 above keeps the degrees to at most seven digits, so the text fits this
    // buffer easily.
    char szBuf[64];
    std::snprintf(szBuf, sizeof szBuf, "%s%03d %06.3f", pszLetter, std::abs(iDeg), dMin);
    return QString::fromLatin1(szBuf);
}

QString QsoData::convertCoordinate(const QString &st, int iFormat, bool bLatitude)
{
    const int iOwn = coordinateFormat(st);
    if (iOwn == CoordUnknown)
        return QString();
    // Returning the text itself avoids rounding: "55.75" stays as it is instead of becoming
    // "55.7500".
    if (iOwn == iFormat)
        return st;
    // "W037 30.000" is read as -37.5 and written in decimal form as "-37.5000".
    return formatCoordinate(parseCoordinate(st), bLatitude, iFormat);
}

QVariant QsoData::varData() const
{
    return QVariant::fromValue(*this);
}

void QsoData::setVarData(const QVariant &v)
{
    const int iType = qMetaTypeId<QsoData>();
    if (v.userType() == iType) {
        *this = v.value<QsoData>();
        return;
    }
    // convert() changes the variant it is called on, so it works on a copy and the caller's value
    // stays intact.
    QVariant conv(v);
    if (conv.convert(iType))
        *this = conv.value<QsoData>();
    else
        *this = QsoData();
}

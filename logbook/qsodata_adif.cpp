// QsoData as one ADIF record. The reader and the writer are not mirror
// images: they use different tag sets and the writer maps mode names by its
// own rules.

#include "logbook/qsodata.h"

#include "country/locator.h"
#include "country/resolver.h"
#include "logbook/adiftagindex.h"
#include "logbook/logbooklog.h"

#include <QCoreApplication>

namespace {

const char kWebAddress[] = "https://kova4.example.org";

// The length of the call columns (myCall, stCall) in tbl_logQSO.
constexpr int kCallColumnLength = 20;

bool isStorableCall(const QString &st)
{
    if (st.size() > kCallColumnLength)
        return false;
    for (const QChar c : st) {
        // The control characters of ASCII, without a table look-up.
        const ushort u = c.unicode();
        if (u < 0x80 ? (u < 0x20 || u == 0x7F) : c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Today's local date, the date a QSL flag without a date of its own gets.
// Asking for it costs a look-up of the time zone (glibc checks the zone
// file on the disk every time), half of the parse of a record that another
// logger wrote with such flags. So each thread keeps the answer for a
// second at most, and never past the local midnight that ends the day.
QDate localToday()
{
    struct Cache
    {
        QDate date;
        qint64 iUntilMs = 0; // UTC
    };
    thread_local Cache cache;
    const qint64 iNowMs = QDateTime::currentMSecsSinceEpoch();
    if (iNowMs >= cache.iUntilMs || iNowMs < cache.iUntilMs - 1000) {
        const QDateTime dtNow = QDateTime::fromMSecsSinceEpoch(iNowMs, Qt::LocalTime);
        cache.date = dtNow.date();
        const qint64 iMidnightMs = QDateTime(cache.date.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        cache.iUntilMs = qMin(iNowMs + 1000, iMidnightMs);
    }
    return cache.date;
}

bool isYes(QStringView st)
{
    return !st.isEmpty() && st.at(0).toUpper() == QLatin1Char('Y');
}

// The value of n ASCII digits at st, or -1 when st is not exactly that.
int digitsValue(QStringView st, int n)
{
    if (st.size() != n)
        return -1;
    int v = 0;
    for (const QChar c : st) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Qt's format parser looks up the time zone for every call; plain digits,
// nearly every value of a file, are read directly with the same outcome,
// anything else goes through the parser.
QDate adifDate(QStringView st)
{
    const int v = digitsValue(st, 8);
    if (v >= 0 && QDate::isValid(v / 10000, v / 100 % 100, v % 100) && v / 10000 > 0)
        return QDate(v / 10000, v / 100 % 100, v % 100);
    return QDate::fromString(st.toString(), QStringLiteral("yyyyMMdd"));
}

QTime adifTime(QStringView st)
{
    // A missing TIME_OFF is the common case; Qt's parser would look the
    // local time zone up (a stat of /etc/localtime) only to say so.
    if (st.isEmpty())
        return QTime();
    const int v6 = digitsValue(st, 6);
    if (v6 >= 0 && QTime::isValid(v6 / 10000, v6 / 100 % 100, v6 % 100))
        return QTime(v6 / 10000, v6 / 100 % 100, v6 % 100);
    const int v4 = digitsValue(st, 4);
    if (v4 >= 0 && QTime::isValid(v4 / 100, v4 % 100, 0))
        return QTime(v4 / 100, v4 % 100);
    const QString stText = st.toString();
    QTime t = QTime::fromString(stText, QStringLiteral("hhmmss"));
    if (!t.isValid())
        t = QTime::fromString(stText, QStringLiteral("hhmm"));
    return t;
}

// Plain decimals ("14.074", nearly every FREQ of a file) are read directly:
// with at most 15 digits the digits are an exact double and so is the power
// of ten they are divided by, and one division rounds as the full parser
// does. Anything else (signs, exponents, blanks, leading zeros, long
// fractions) goes through Qt's parser.
double decimalValue(const QStringRef &st, bool *pbOk)
{
    static const double s_dTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar *p = st.unicode();
    const int n = st.size();
    qint64 iDigits = 0;
    int nDigits = 0;
    int iPoint = -1;
    for (int i = 0; i < n; ++i) {
        const ushort u = p[i].unicode();
        if (u >= '0' && u <= '9') {
            iDigits = iDigits * 10 + (u - '0');
            ++nDigits;
        } else if (u == '.' && iPoint < 0) {
            iPoint = i;
        } else {
            nDigits = 0;
            break;
        }
    }
    const bool bPlain = nDigits > 0 && nDigits <= 15 && iPoint != 0 && iPoint != n - 1
                        && !(p[0] == QLatin1Char('0') && n > 1 && iPoint != 1);
    if (!bPlain)
        return st.toDouble(pbOk);
    *pbOk = true;
    return double(iDigits) / s_dTens[iPoint < 0 ? 0 : n - 1 - iPoint];
}

// The value of a plain decimal number of at most nine digits, as
// QStringRef::toUInt gives it (0 for anything it does not read).
uint unsignedValue(const QStringRef &st)
{
    const int n = st.size();
    if (n == 0 || n > 9)
        return st.toUInt();
    uint v = 0;
    for (const QChar c : st) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return st.toUInt();
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

bool readMHz(const QStringRef &st, double *pdMHz)
{
    bool bOk = false;
    const double d = decimalValue(st, &bOk);
    if (!bOk || !(d >= 0) || d > 4294.0)
        return false;
    *pdMHz = d;
    return true;
}

uint toHz(double dMHz)
{
    return static_cast<uint>(dMHz * 1000000.0 + 0.5);
}

QString padLine(const QString &st)
{
    return st.leftJustified(54, QLatin1Char(' '), false) + QStringLiteral("*\n");
}

// The written MODE / SUBMODE pair of a stored mode name.
void writerModes(QString stName, QString *pMode, QString *pSubmode)
{
    if (stName.startsWith(QLatin1String("BPSK")))
        stName.remove(0, 1);
    else if (stName == QLatin1String("AMTOR"))
        stName = QStringLiteral("TOR");
    else if (stName == QLatin1String("MFSK"))
        stName = QStringLiteral("MFSK16");
    else if (stName == QLatin1String("THROB"))
        stName = QStringLiteral("THRB");
    else if (stName == QLatin1String("ASCII"))
        stName = QStringLiteral("ASCI");
    else if (stName == QLatin1String("PACKET"))
        stName = QStringLiteral("PKT");
    else if (stName.startsWith(QLatin1String("PACTOR")))
        stName = QStringLiteral("PAC") + stName.mid(6);
    else if (stName == QLatin1String("CLOVER"))
        stName = QStringLiteral("CLO");

    pSubmode->clear();
    if (stName.contains(QLatin1String("PSK")) || stName.startsWith(QLatin1String("FSK"))) {
        *pSubmode = stName;
        *pMode = QStringLiteral("PSK");
    } else if (stName.contains(QLatin1String("OLIVIA"))) {
        *pSubmode = stName;
        *pMode = QStringLiteral("OLIVIA");
    } else if (stName.contains(QLatin1String("CONTESTIA"))) {
        *pMode = QStringLiteral("CONTESTI");
    } else {
        *pMode = stName;
    }
}

// The tags the record reader asks for, in the order of kReadTagNames.
enum ReadTag {
    kStationCallsign,
    kCall,
    kAppLotwOwncall,
    kQsoDate,
    kTimeOn,
    kTimeOff,
    kFreq,
    kBand,
    kFreqRx,
    kSubmode,
    kMode,
    kRstRcvd,
    kRstSent,
    kName,
    kQth,
    kState,
    kCnty,
    kIota,
    kGridsquare,
    kQslVia,
    kComment,
    kSrx,
    kStx,
    kSrxString,
    kStxString,
    kDxcc,
    kItuz,
    kCqz,
    kCont,
    kCountry,
    kLat,
    kLon,
    kRegion,
    kQslRcvdVia,
    kQslSentVia,
    kQslmsg,
    kAppLotwRxqsl,
    kQslsdate,
    kQslrdate,
    kQslRcvd,
    kQslSent,
    kEqslQslsdate,
    kEqslQslrdate,
    kEqslQslRcvd,
    kEqslQslSent,
    kLotwQslsdate,
    kLotwQslrdate,
    kLotwQslRcvd,
    kLotwQslSent,
    kCustom,
    kDxpfx,
    kReadTagCount
};

const char *const kReadTagNames[] = {
    "STATION_CALLSIGN",
    "CALL",
    "APP_LoTW_OWNCALL",
    "QSO_DATE",
    "TIME_ON",
    "TIME_OFF",
    "FREQ",
    "BAND",
    "FREQ_RX",
    "SUBMODE",
    "MODE",
    "RST_RCVD",
    "RST_SENT",
    "NAME",
    "QTH",
    "STATE",
    "CNTY",
    "IOTA",
    "GRIDSQUARE",
    "QSL_VIA",
    "COMMENT",
    "SRX",
    "STX",
    "SRX_STRING",
    "STX_STRING",
    "DXCC",
    "ITUZ",
    "CQZ",
    "CONT",
    "COUNTRY",
    "LAT",
    "LON",
    "REGION",
    "QSL_RCVD_VIA",
    "QSL_SENT_VIA",
    "QSLMSG",
    "APP_LoTW_RXQSL",
    "QSLSDATE",
    "QSLRDATE",
    "QSL_RCVD",
    "QSL_SENT",
    "EQSL_QSLSDATE",
    "EQSL_QSLRDATE",
    "EQSL_QSL_RCVD",
    "EQSL_QSL_SENT",
    "LOTW_QSLSDATE",
    "LOTW_QSLRDATE",
    "LOTW_QSL_RCVD",
    "LOTW_QSL_SENT",
    "CUSTOM",
    "DXPFX",
};
static_assert(sizeof(kReadTagNames) / sizeof(kReadTagNames[0]) == kReadTagCount, "one name per tag");
static_assert(kReadTagCount <= AdifTagIndex::kMaxSetNames, "the index notes this many names");

const AdifTagIndex::NameSet &readTags()
{
    static const AdifTagIndex::NameSet s_set(kReadTagNames, kReadTagCount);
    return s_set;
}

// --- Reading values whose lengths count UTF-8 bytes ---
//
// Our own writer counts the characters of a value (UTF-16 units); many other
// programs count the bytes of its UTF-8 text. For ASCII both agree. For other
// text the character count of such a file runs past the value into the next
// field ("<NAME:5>Jörg<COMMENT..." would read "Jörg<"). The unit of a record
// is found by walking its fields one after the other, each length read as
// characters and as bytes: a unit fits when every value ends right before
// the next field (blanks and line ends in between allowed) or before "<EOR>".
// When both fit, the one whose gaps between fields look alike wins (a writer
// puts the same separator after every field; "Jörg\n" read as characters
// leaves no gap where every other field has a line end), characters on a tie.
// When neither fits (a damaged record, text between fields) each value
// decides alone: the byte-counted value is taken only when the character
// count would take in the "<" of a following field and the byte count ends
// right before it (blanks allowed). A value our own writer made therefore
// never reads differently.

enum class LengthUnit { NotScanned, Characters, Bytes, PerValue };

bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char(':')
           && c != QLatin1Char(',') && c != QLatin1Char('{') && c != QLatin1Char('}');
}

enum class TagKind { None, Field, EndOfRecord, EndOfHeader };

// The tag that begins at i: a field "<NAME:LENGTH[:TYPE]>" (LENGTH digits,
// TYPE letters) or one of the end marks. For a field, *piValue is the index
// after ">" and *piLength the length.
TagKind tagAt(const QString &st, int i, int *piValue = nullptr, int *piLength = nullptr)
{
    const int n = st.size();
    if (i >= n || st.at(i) != QLatin1Char('<'))
        return TagKind::None;
    int j = i + 1;
    while (j < n && isNameChar(st.at(j)))
        ++j;
    if (j == i + 1 || j >= n)
        return TagKind::None;
    if (st.at(j) == QLatin1Char('>')) {
        const QStringRef name = st.midRef(i + 1, j - i - 1);
        if (name.compare(QLatin1String("EOR"), Qt::CaseInsensitive) == 0)
            return TagKind::EndOfRecord;
        if (name.compare(QLatin1String("EOH"), Qt::CaseInsensitive) == 0)
            return TagKind::EndOfHeader;
        return TagKind::None;
    }
    if (st.at(j) != QLatin1Char(':'))
        return TagKind::None;
    ++j;
    qint64 iLength = 0;
    const int iDigits = j;
    while (j < n && st.at(j).isDigit() && st.at(j).unicode() < 0x80 && j - iDigits < 9)
        iLength = iLength * 10 + (st.at(j++).unicode() - '0');
    if (j == iDigits || j >= n)
        return TagKind::None;
    if (st.at(j) == QLatin1Char(':')) {
        const int iType = ++j;
        while (j < n && st.at(j).unicode() < 0x80 && st.at(j).isLetter())
            ++j;
        if (j == iType || j >= n)
            return TagKind::None;
    }
    if (st.at(j) != QLatin1Char('>'))
        return TagKind::None;
    if (piValue)
        *piValue = j + 1;
    if (piLength)
        *piLength = static_cast<int>(iLength);
    return TagKind::Field;
}

bool isAscii(const QString &st, int iFrom, int iTo)
{
    for (int i = iFrom; i < iTo; ++i)
        if (st.at(i).unicode() >= 0x80)
            return false;
    return true;
}

// The number of UTF-16 units from i whose UTF-8 text is exactly iBytes long;
// -1 when the text ends first or a character straddles the end.
int unitsOfBytes(const QString &st, int i, int iBytes)
{
    const int iStart = i;
    int iCount = 0;
    while (iCount < iBytes && i < st.size()) {
        const ushort u = st.at(i).unicode();
        if (u < 0x80) {
            iCount += 1;
        } else if (u < 0x800) {
            iCount += 2;
        } else if (QChar::isHighSurrogate(u) && i + 1 < st.size() && QChar::isLowSurrogate(st.at(i + 1).unicode())) {
            iCount += 4;
            ++i;
        } else {
            iCount += 3;
        }
        ++i;
    }
    return iCount == iBytes ? i - iStart : -1;
}

int skipSpace(const QString &st, int i)
{
    while (i < st.size() && st.at(i).isSpace())
        ++i;
    return i;
}

// Walks the record field by field with lengths in one unit. False when a
// value does not end before a field, "<EOR>" (followed by nothing but
// blanks) or the end of the text; else the distinct gaps between fields.
bool walkRecord(const QString &st, bool bBytes, QStringList *plGaps)
{
    int i = st.indexOf(QLatin1Char('<'));
    if (i < 0)
        return false;
    for (;;) {
        int iValue = 0;
        int iLength = 0;
        switch (tagAt(st, i, &iValue, &iLength)) {
        case TagKind::EndOfRecord:
            return skipSpace(st, i + 5) == st.size();
        case TagKind::EndOfHeader:
            i = skipSpace(st, i + 5);
            if (i == st.size())
                return true;
            continue;
        case TagKind::None:
            return false;
        case TagKind::Field:
            break;
        }
        const int iUnits = bBytes ? unitsOfBytes(st, iValue, iLength) : iLength;
        if (iUnits < 0 || iValue + iUnits > st.size())
            return false;
        const int iEnd = iValue + iUnits;
        i = skipSpace(st, iEnd);
        const QString stGap = st.mid(iEnd, i - iEnd);
        if (!plGaps->contains(stGap))
            plGaps->append(stGap);
        if (i == st.size())
            return true;
        if (st.at(i) != QLatin1Char('<'))
            return false;
    }
}

LengthUnit recordUnit(const QString &st)
{
    if (isAscii(st, 0, st.size()))
        return LengthUnit::Characters;
    QStringList lCharGaps;
    QStringList lByteGaps;
    const bool bChars = walkRecord(st, false, &lCharGaps);
    const bool bBytes = walkRecord(st, true, &lByteGaps);
    if (bChars && bBytes)
        return lByteGaps.size() < lCharGaps.size() ? LengthUnit::Bytes : LengthUnit::Characters;
    if (bChars)
        return LengthUnit::Characters;
    if (bBytes)
        return LengthUnit::Bytes;
    return LengthUnit::PerValue;
}

// The iLength-long value at iValue, as a part of st; *pUnit is the
// record's length unit, found on first need.
QStringRef valueAt(const QString &st, int iValue, int iLength, LengthUnit *pUnit)
{
    // Nearly every value is ASCII and inside the text: its part is taken
    // directly, what QString::midRef would give.
    if (iValue >= 0 && iLength >= 0 && iValue < st.size()) {
        const int iTake = qMin(iLength, st.size() - iValue);
        const ushort *pu = reinterpret_cast<const ushort *>(st.constData()) + iValue;
        ushort uAll = 0;
        for (int k = 0; k < iTake; ++k)
            uAll |= pu[k];
        if (uAll < 0x80)
            return QStringRef(&st, iValue, iTake);
    }
    const QStringRef stChars = st.midRef(iValue, iLength);
    if (isAscii(st, stChars.position(), stChars.position() + stChars.size()))
        return stChars;
    if (*pUnit == LengthUnit::NotScanned)
        *pUnit = recordUnit(st);
    if (*pUnit == LengthUnit::Characters)
        return stChars;
    const int iUnits = unitsOfBytes(st, iValue, iLength);
    if (iUnits < 0 || iUnits >= stChars.size())
        return stChars;
    if (*pUnit == LengthUnit::PerValue) {
        const int iNext = skipSpace(st, iValue + iUnits);
        if (iNext >= iValue + stChars.size() || tagAt(st, iNext) == TagKind::None)
            return stChars;
    }
    return st.midRef(iValue, iUnits);
}

// The value of the field whose name ends at the ':' at iColon (-1: none) of
// the whole record, as a part of it (null when there is none).
QStringRef valueAfterColon(const QString &stRecord, int iColon, LengthUnit *pUnit)
{
    // Nearly every length is plain digits ended by '>' or a type's ':'.
    // That form is read directly; the general reading below gives it the
    // same length.
    {
        const QChar *p = stRecord.constData();
        const int n = stRecord.size();
        int j = iColon + 1;
        int iLen = 0;
        while (j < n && j - iColon <= 9 && p[j] >= QLatin1Char('0') && p[j] <= QLatin1Char('9'))
            iLen = iLen * 10 + (p[j++].unicode() - '0');
        if (iColon >= 0 && j > iColon + 1 && j < n && (p[j] == QLatin1Char('>') || p[j] == QLatin1Char(':'))) {
            const int iEnd = p[j] == QLatin1Char('>') ? j : stRecord.indexOf(QLatin1Char('>'), j);
            if (iEnd < 0 || iLen <= 0)
                return QStringRef();
            return valueAt(stRecord, iEnd + 1, iLen, pUnit);
        }
    }
    const int iClose = stRecord.indexOf(QLatin1Char('>'), iColon + 1);
    if (iClose < 0)
        return QStringRef();
    const QString stLengthPart = stRecord.mid(iColon + 1, iClose - iColon - 1);
    bool bOk = false;
    const int iLen = stLengthPart.split(QLatin1Char(':'), Qt::KeepEmptyParts).value(0).toInt(&bOk);
    if (!bOk || iLen <= 0)
        return QStringRef();
    return valueAt(stRecord, iClose + 1, iLen, pUnit);
}

QString tagValue(const QString &stRecord, const QString &stTag, LengthUnit *pUnit)
{
    const int iTag = stRecord.indexOf(QLatin1Char('<') + stTag + QLatin1Char(':'), 0, Qt::CaseInsensitive);
    return iTag < 0 ? QString() : valueAfterColon(stRecord, stRecord.indexOf(QLatin1Char(':'), iTag), pUnit).toString();
}

} // namespace

QString QsoData::adifTagValue(const QString &stRecord, const QString &stTag)
{
    LengthUnit unit = LengthUnit::NotScanned;
    return tagValue(stRecord, stTag, &unit);
}

QString QsoData::adifField(const QString &stTag, const QString &stType, const QString &stValue)
{
    if (stValue.trimmed().isEmpty())
        return QString();
    QString st = QLatin1Char('<') + stTag + QLatin1Char(':') + QString::number(stValue.size());
    if (!stType.isEmpty())
        st += QLatin1Char(':') + stType;
    return st + QLatin1Char('>') + stValue;
}

QString QsoData::adifHeader()
{
    const QString stVersion = QCoreApplication::applicationVersion();
    const QDateTime dtUtc = QDateTime::currentDateTimeUtc();
    const QString stStars = QStringLiteral("* * * * * * * * * * * * * * * * * * * * * * * * * * * *\n");
    QString st = stStars;
    st += padLine(QStringLiteral("*   Kova4 version ") + stVersion);
    st += padLine(QStringLiteral("*   ") + QLatin1String(kWebAddress));
    st += padLine(QStringLiteral("*   created: ") + dtUtc.toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                  + QStringLiteral(" UTC"));
    st += stStars + QLatin1Char('\n');
    st += QStringLiteral("<ADIF_VER:5>3.1.2\n<PROGRAMID:5>Kova4\n<PROGRAMVERSION:") + QString::number(stVersion.size())
          + QLatin1Char('>') + stVersion + QStringLiteral("\n<CREATED_TIMESTAMP:15>")
          + dtUtc.toString(QStringLiteral("yyyyMMdd HHmmss")) + QStringLiteral("\n<EOH>\n");
    return st;
}

bool QsoData::fromAdif(const QString &stRecord, bool bResolveCountry)
{
    // Tags are found in one pass; every value is read in the whole record,
    // whose length unit (characters or UTF-8 bytes) is judged once.
    const AdifTagIndex index(stRecord, &readTags());
    LengthUnit unit = LengthUnit::NotScanned;
    // A value that is only looked at (a flag, a number, a date) is read in
    // place, not copied into a string of its own.
    const auto ref = [&stRecord, &index, &unit](ReadTag t) {
        int iColon = -1;
        return index.position(int(t), &iColon) < 0 ? QStringRef() : valueAfterColon(stRecord, iColon, &unit);
    };
    const auto tag = [&ref](ReadTag t) { return ref(t).toString(); };
    clear();
    stateFlags &= ~StateComplete;

    stMyCall = tag(kStationCallsign).toUpper();
    stCall = tag(kCall).toUpper();
    if (stCall.isEmpty())
        return false;
    const QString stOwn = tag(kAppLotwOwncall);
    if (!stOwn.isEmpty())
        stMyCall = stOwn.toUpper();
    // A call the log cannot keep as given is a bad record, not a shortened
    // QSO: past its column, or with a control character (a NUL inside
    // would be stored and read back cut off there).
    for (const QString *pCall : {&stCall, &stMyCall}) {
        if (!isStorableCall(*pCall)) {
            qCDebug(lcLogbook) << "ADIF record with a call the log cannot keep:" << pCall->left(kCallColumnLength + 1);
            return false;
        }
    }

    const QStringRef stDate = ref(kQsoDate);
    if (stDate.isEmpty())
        return false;
    QDate date = adifDate(stDate);
    if (!date.isValid()) {
        // Two-digit years: 50 or less is 20yy, above 50 is 19yy.
        const QDate d2 = QDate::fromString(stDate.toString(), QStringLiteral("yyMMdd"));
        if (d2.isValid()) {
            const int iYy = d2.year() % 100;
            date = QDate(iYy <= 50 ? 2000 + iYy : 1900 + iYy, d2.month(), d2.day());
        }
    }
    if (!date.isValid())
        return false;

    QTime tOn = adifTime(ref(kTimeOn));
    QTime tOff = adifTime(ref(kTimeOff));
    if (!tOn.isValid() && !tOff.isValid())
        return false;
    if (!tOn.isValid())
        tOn = tOff;
    if (!tOff.isValid())
        tOff = tOn;
    const QDateTime dtStart(date, tOn, Qt::UTC);
    QDateTime dtEnd(date, tOff, Qt::UTC);
    if (tOff < tOn)
        dtEnd = dtEnd.addDays(1);
    setStartTime(dtStart);
    setEndTime(dtEnd);

    double dMHz = 0;
    if (!readMHz(ref(kFreq), &dMHz))
        dMHz = bandFrequency(tag(kBand).toUpper());
    uiFqTx = uiFqRx = toHz(dMHz);
    double dRx = 0;
    if (readMHz(ref(kFreqRx), &dRx) && dRx != 0)
        uiFqRx = toHz(dRx);
    if (uiFqTx == 0)
        uiFqTx = uiFqRx;
    if (uiFqTx == 0)
        return false;

    QString stModeName = tag(kSubmode).toUpper();
    if (stModeName.isEmpty())
        stModeName = tag(kMode).toUpper();
    stModeName = normalizeModeName(stModeName);
    if (stModeName.isEmpty() || mainModeOfSubmode(stModeName).isEmpty())
        return false;
    stMode = stModeName;

    stRstRcvd = tag(kRstRcvd);
    stRstSent = tag(kRstSent);
    stName = tag(kName);
    stQTH = tag(kQth);
    stState = tag(kState);
    const QString stCntyTag = tag(kCnty);
    if (!stCntyTag.isEmpty()) {
        const int iComma = stCntyTag.indexOf(QLatin1Char(','));
        if (iComma <= 0) {
            stCnty = stCntyTag;
        } else {
            if (stState.isEmpty())
                stState = stCntyTag.left(iComma).toUpper();
            stCnty = stCntyTag.mid(iComma + 1);
        }
    }
    stIota = tag(kIota);
    stLoc = tag(kGridsquare);
    stQslVia = tag(kQslVia);
    stInfo = tag(kComment);
    stExchgRcvd = tag(kSrx);
    stExchgSent = tag(kStx);
    const QString stSrx = tag(kSrxString);
    if (!stSrx.isEmpty())
        stExchgRcvd = stSrx;
    const QString stStx = tag(kStxString);
    if (!stStx.isEmpty())
        stExchgSent = stStx;
    iDxcc = unsignedValue(ref(kDxcc));
    iItuz = unsignedValue(ref(kItuz));
    iCqz = unsignedValue(ref(kCqz));
    stCont = tag(kCont);
    stCountry = tag(kCountry);
    stLat = tag(kLat);
    stLon = tag(kLon);
    stRegion = tag(kRegion);
    stQslRcvdVia = tag(kQslRcvdVia);
    stQslSentVia = tag(kQslSentVia);
    stQslMessage = tag(kQslmsg);

    // QSL state.
    // Read once, and only for a QSL flag without its date.
    QDate dToday;
    const auto today = [&dToday]() {
        if (!dToday.isValid())
            dToday = localToday();
        return dToday;
    };
    const auto readDate = [](QStringView st, QDate &d) {
        const QDate r = adifDate(st);
        if (r.isValid())
            d = r;
    };
    qslFlags &= ~uint(QslRcvdLoTW);
    bool bLoTWReport = false;
    const QString stRxQsl = tag(kAppLotwRxqsl);
    if (stRxQsl.isEmpty()) {
        dateLoTWQslRcvd = QDate();
    } else {
        QDateTime dt = QDateTime::fromString(stRxQsl, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        dt.setTimeSpec(Qt::LocalTime);
        const QDate d = dt.toUTC().date();
        if (d.isValid())
            dateLoTWQslRcvd = d;
        qslFlags |= QslRcvdLoTW;
        bLoTWReport = true;
    }
    const QStringRef stQslSDate = ref(kQslsdate);
    if (stQslSDate.isEmpty())
        dateQslSent = QDate();
    else
        readDate(stQslSDate, dateQslSent);
    const QStringRef stQslRDate = ref(kQslrdate);
    if (!stQslRDate.isEmpty() && !bLoTWReport)
        readDate(stQslRDate, dateQslRcvd);
    else
        dateQslRcvd = QDate();
    qslFlags &= ~uint(QslRcvdPaper);
    const QStringRef stQslRcvd = ref(kQslRcvd);
    if (!stQslRcvd.isEmpty() && !bLoTWReport) {
        if (isYes(stQslRcvd)) {
            qslFlags |= QslRcvdPaper;
            if (!dateQslRcvd.isValid())
                dateQslRcvd = today();
        }
    } else {
        dateQslRcvd = QDate();
    }
    qslFlags &= ~uint(QslSentPaper);
    const QStringRef stQslSent = ref(kQslSent);
    if (stQslSent.isEmpty()) {
        dateQslSent = QDate();
    } else if (isYes(stQslSent)) {
        qslFlags |= QslSentPaper;
        if (!dateQslSent.isValid())
            dateQslSent = today();
    }
    const QStringRef stESDate = ref(kEqslQslsdate);
    if (stESDate.isEmpty())
        dateEQslSent = QDate();
    else
        readDate(stESDate, dateEQslSent);
    const QStringRef stERDate = ref(kEqslQslrdate);
    if (stERDate.isEmpty())
        dateEQslRcvd = QDate();
    else
        readDate(stERDate, dateEQslRcvd);
    qslFlags &= ~uint(QslRcvdEQsl);
    const QStringRef stERcvd = ref(kEqslQslRcvd);
    if (stERcvd.isEmpty()) {
        dateEQslRcvd = QDate();
    } else if (isYes(stERcvd)) {
        qslFlags |= QslRcvdEQsl;
        if (!dateEQslRcvd.isValid())
            dateEQslRcvd = today();
    }
    qslFlags &= ~uint(QslSentEQsl);
    const QStringRef stESent = ref(kEqslQslSent);
    if (stESent.isEmpty()) {
        dateEQslSent = QDate();
    } else if (isYes(stESent)) {
        qslFlags |= QslSentEQsl;
        if (!dateEQslSent.isValid())
            dateEQslSent = today();
    }
    const QStringRef stLSDate = ref(kLotwQslsdate);
    if (stLSDate.isEmpty())
        dateLoTWQslSent = QDate();
    else
        readDate(stLSDate, dateLoTWQslSent);
    const QStringRef stLRDate = ref(kLotwQslrdate);
    if (!stLRDate.isEmpty())
        readDate(stLRDate, dateLoTWQslRcvd);
    else if (!bLoTWReport)
        dateLoTWQslRcvd = QDate();
    const QStringRef stLRcvd = ref(kLotwQslRcvd);
    if (!stLRcvd.isEmpty()) {
        if (isYes(stLRcvd)) {
            qslFlags |= QslRcvdLoTW;
            if (!dateLoTWQslRcvd.isValid())
                dateLoTWQslRcvd = today();
        }
    } else if (!bLoTWReport) {
        dateLoTWQslRcvd = QDate();
    }
    qslFlags &= ~uint(QslSentLoTW);
    const QStringRef stLSent = ref(kLotwQslSent);
    if (stLSent.isEmpty()) {
        dateLoTWQslSent = QDate();
    } else if (isYes(stLSent)) {
        qslFlags |= QslSentLoTW;
        if (!dateLoTWQslSent.isValid())
            dateLoTWQslSent = today();
    }

    stCustom = tag(kCustom);
    stDxPfx = tag(kDxpfx);

    if (stLoc.isEmpty() && !stLat.isEmpty() && !stLon.isEmpty()) {
        const double dLat = parseCoordinate(stLat);
        const double dLon = parseCoordinate(stLon);
        if (dLat != 0 || dLon != 0)
            stLoc = locatorFromLatLon(dLat, dLon);
    } else if (!stLoc.isEmpty() && (stLat.isEmpty() || stLon.isEmpty())) {
        const GridPosition pos = locatorToGrid(stLoc);
        if (pos.dLat != 0 || pos.dLon != 0) {
            stLat = formatCoordinate(pos.dLat, true, CoordDegMin);
            stLon = formatCoordinate(pos.dLon, false, CoordDegMin);
        } else {
            stLat.clear();
            stLon.clear();
        }
    }

    stateFlags |= StateComplete;
    if (bResolveCountry)
        resolveCountry();
    return true;
}

qint32 QsoData::resolveCountry(qint32 *pCountryIdx)
{
    DxccInfoData info;
    const qint32 iPfx = lookupDxccUncached(stCall, info);
    if (pCountryIdx)
        *pCountryIdx = info.CountryIdx; // 0 for an unknown call
    if (iPfx < 0)
        return iPfx;
    if (stDxPfx.isEmpty())
        stDxPfx = info.DxccPfx;
    if (stCountry.isEmpty())
        stCountry = info.CountryName;
    if (stCont.isEmpty())
        stCont = info.Continent;
    if (iItuz == 0 && info.Itu > 0)
        iItuz = static_cast<uint>(info.Itu);
    if (iCqz == 0 && info.Waz > 0)
        iCqz = static_cast<uint>(info.Waz);
    return iPfx;
}

QString QsoData::toAdif() const
{
    const QString stNone;
    QString st;
    const auto add = [&st, &stNone](const char *szTag, const QString &stValue) {
        st += adifField(QLatin1String(szTag), stNone, stValue);
    };
    add("STATION_CALLSIGN", stMyCall);
    add("CALL", stCall);
    add("QSO_DATE", dtStartTime.toString(QStringLiteral("yyyyMMdd")));
    add("TIME_ON", dtStartTime.toString(QStringLiteral("hhmmss")));
    add("TIME_OFF", dtEndTime.toString(QStringLiteral("hhmmss")));
    add("FREQ", QString::number(uiFqTx / 1000000.0, 'f', 3));
    if (uiFqRx != uiFqTx)
        add("FREQ_RX", QString::number(uiFqRx / 1000000.0, 'f', 5));
    QString stModeTag;
    QString stSubmodeTag;
    writerModes(stMode, &stModeTag, &stSubmodeTag);
    add("MODE", stModeTag);
    add("SUBMODE", stSubmodeTag);
    add("RST_RCVD", stRstRcvd);
    add("RST_SENT", stRstSent);
    add("NAME", stName);
    add("QTH", stQTH);
    add("STATE", stState);
    add("CNTY", stCnty);
    add("IOTA", stIota);
    add("GRIDSQUARE", stLoc);
    add("QSL_VIA", stQslVia);
    add("COMMENT", stInfo);
    add("BAND", stBand);
    if (!stExchgRcvd.isEmpty()) {
        bool bOk = false;
        const int i = stExchgRcvd.toInt(&bOk);
        if (bOk && i > 0)
            add("SRX", QString::number(i));
        add("SRX_STRING", stExchgRcvd);
    }
    if (!stExchgSent.isEmpty()) {
        bool bOk = false;
        const int i = stExchgSent.toInt(&bOk);
        if (bOk && i > 0)
            add("STX", QString::number(i));
        add("STX_STRING", stExchgSent);
    }
    add("DXCC", QString::number(iDxcc));
    qint32 iWaz = 0;
    qint32 iItu = 0;
    if (iItuz == 0 || iCqz == 0)
        lookupDxcc(stCall, nullptr, nullptr, nullptr, &iWaz, &iItu);
    add("ITUZ", QString::number(iItuz != 0 ? iItuz : static_cast<uint>(qMax(iItu, 0))));
    add("CQZ", QString::number(iCqz != 0 ? iCqz : static_cast<uint>(qMax(iWaz, 0))));
    add("COUNTRY", stCountry);
    add("CONT", stCont);
    add("LAT", convertCoordinate(stLat, CoordDegMin, true));
    add("LON", convertCoordinate(stLon, CoordDegMin, false));
    add("REGION", stRegion);
    add("QSL_RCVD_VIA", stQslRcvdVia);
    add("QSL_SENT_VIA", stQslSentVia);
    add("QSLMSG", stQslMessage);

    static const QDate s_dEpoch(1900, 1, 1);
    const struct
    {
        uint uiBit;
        const QDate *pDate;
        const char *szDateTag;
        const char *szFlagTag;
    } pairs[] = {
        {QslSentPaper, &dateQslSent, "QSLSDATE", "QSL_SENT"},
        {QslRcvdPaper, &dateQslRcvd, "QSLRDATE", "QSL_RCVD"},
        {QslSentEQsl, &dateEQslSent, "EQSL_QSLSDATE", "EQSL_QSL_SENT"},
        {QslRcvdEQsl, &dateEQslRcvd, "EQSL_QSLRDATE", "EQSL_QSL_RCVD"},
        {QslSentLoTW, &dateLoTWQslSent, "LOTW_QSLSDATE", "LOTW_QSL_SENT"},
        {QslRcvdLoTW, &dateLoTWQslRcvd, "LOTW_QSLRDATE", "LOTW_QSL_RCVD"},
    };
    for (const auto &p : pairs) {
        if ((qslFlags & p.uiBit) && p.pDate->isValid() && *p.pDate > s_dEpoch) {
            add(p.szDateTag, p.pDate->toString(QStringLiteral("yyyyMMdd")));
            add(p.szFlagTag, QStringLiteral("Y"));
        } else {
            add(p.szFlagTag, QStringLiteral("N"));
        }
    }
    add("CUSTOM", stCustom);
    st += QStringLiteral("<EOR>\n");
    return st;
}

/*
 * Decides whether a datagram can be stored as one log record, and hands back the record if it can.
 * checkUdpRecord works in stages: bytes become text, scanFields cuts the text into a list of names
 * and values, valueProblem holds each value against the rule table, and then the frequency and
 * time checks compare fields with each other. The first problem found ends the work, and its text
 * is the result. The field list serves the checks alone; the record handed back is read from the
 * same text by QsoData::fromAdif.
 */
#include "services/udprecordcheck.h"

#include "country/locator.h"
#include "logbook/bandplan.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTime>
#include <QVector>

#include <cmath>
#include <cstring>

namespace {

// What a field's value must be; fields not in the table are texts.
enum class Kind { Text, Multiline, Call, Date, Time, Number, Integer, Locator, Location };

struct Rule
{
    const char *pszName;
    Kind kind;
    int iMin; // Integer: the range
    int iMax;
};

// Names stand here in upper case, because scanFields turns field names to upper case and ruleOf
// compares them exactly. A field without a row still passes through valueProblem, which then looks
// for control characters only.
const Rule kRules[] = {
    {"CALL", Kind::Call, 0, 0},
    {"STATION_CALLSIGN", Kind::Call, 0, 0},
    {"OPERATOR", Kind::Call, 0, 0},
    {"OWNER_CALLSIGN", Kind::Call, 0, 0},
    {"CONTACTED_OP", Kind::Call, 0, 0},
    {"EQ_CALL", Kind::Call, 0, 0},
    {"APP_LOTW_OWNCALL", Kind::Call, 0, 0},
    {"QSO_DATE", Kind::Date, 0, 0},
    {"QSO_DATE_OFF", Kind::Date, 0, 0},
    {"QSLSDATE", Kind::Date, 0, 0},
    {"QSLRDATE", Kind::Date, 0, 0},
    {"LOTW_QSLSDATE", Kind::Date, 0, 0},
    {"LOTW_QSLRDATE", Kind::Date, 0, 0},
    {"EQSL_QSLSDATE", Kind::Date, 0, 0},
    {"EQSL_QSLRDATE", Kind::Date, 0, 0},
    {"TIME_ON", Kind::Time, 0, 0},
    {"TIME_OFF", Kind::Time, 0, 0},
    {"FREQ", Kind::Number, 0, 0},
    {"FREQ_RX", Kind::Number, 0, 0},
    {"TX_PWR", Kind::Number, 0, 0},
    {"RX_PWR", Kind::Number, 0, 0},
    {"DISTANCE", Kind::Number, 0, 0},
    {"DXCC", Kind::Integer, 0, 999},
    {"MY_DXCC", Kind::Integer, 0, 999},
    {"CQZ", Kind::Integer, 1, 40},
    {"MY_CQ_ZONE", Kind::Integer, 1, 40},
    {"ITUZ", Kind::Integer, 1, 90},
    {"MY_ITU_ZONE", Kind::Integer, 1, 90},
    {"SRX", Kind::Integer, 0, 999999},
    {"STX", Kind::Integer, 0, 999999},
    {"GRIDSQUARE", Kind::Locator, 0, 0},
    {"MY_GRIDSQUARE", Kind::Locator, 0, 0},
    {"LAT", Kind::Location, 0, 0},
    {"LON", Kind::Location, 0, 0},
    {"MY_LAT", Kind::Location, 0, 0},
    {"MY_LON", Kind::Location, 0, 0},
    {"NOTES", Kind::Multiline, 0, 0},
    {"NOTES_INTL", Kind::Multiline, 0, 0},
    {"ADDRESS", Kind::Multiline, 0, 0},
    {"ADDRESS_INTL", Kind::Multiline, 0, 0},
    {"QSLMSG", Kind::Multiline, 0, 0},
    {"QSLMSG_INTL", Kind::Multiline, 0, 0},
    {"RIG", Kind::Multiline, 0, 0},
    {"RIG_INTL", Kind::Multiline, 0, 0},
    {"MY_RIG", Kind::Multiline, 0, 0},
    {"MY_RIG_INTL", Kind::Multiline, 0, 0},
};

// ADIF's data type letters of a "<NAME:length:type>" field.
const char kTypeLetters[] = "ABDEGILMNST";

// The log keeps frequencies in Hz in 32 bits.
constexpr double kMaxMHz = 4294.967295;

// A null result means a plain text field. The pointer leads into the static table, so it stays
// valid.
const Rule *ruleOf(const QString &stName)
{
    for (const Rule &rule : kRules)
        if (stName == QLatin1String(rule.pszName))
            return &rule;
    return nullptr;
}

struct Field
{
    QString stName; // upper case
    QString stValue;
};

bool isBlank(QChar c)
{
    // Spelled out so that other Unicode spaces between fields count as stray text.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// UTF-8 bytes of the unit at i (a surrogate pair counts 4 on its first half).
int utf8Bytes(const QString &st, int i)
{
    // For example "e" counts 1, "é" 2 and "€" 3. A character beyond the 16-bit range takes two
    // units here, which count 4 and 0, so the sum over the pair is its 4 bytes.
    const ushort u = st.at(i).unicode();
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isHighSurrogate(u))
        return 4;
    if (QChar::isLowSurrogate(u))
        return 0;
    return 3;
}

// Where a value of iLength units starting at iPos ends, or -1.
int valueEnd(const QString &st, int iPos, int iLength, bool bBytes)
{
    // The sum cannot overflow, since scanFields reads at most seven digits of length.
    if (!bBytes)
        return iPos + iLength <= st.size() ? iPos + iLength : -1;
    int iBytes = 0;
    int i = iPos;
    while (iBytes < iLength && i < st.size())
        iBytes += utf8Bytes(st, i++);
    // A low surrogate belongs to the character just counted.
    while (i < st.size() && QChar::isLowSurrogate(st.at(i).unicode()))
        ++i;
    // The count overshoots when the length ends inside a character: "é" with length 1 counts 2
    // bytes and gives -1. It falls short when the text runs out first, which gives -1 too.
    return iBytes == iLength ? i : -1;
}

// The fields of the record after its header; empty text when they read whole.
QString scanFields(const QString &st, int iFrom, bool bBytes, QVector<Field> *pFields)
{
    // checkUdpRecord may scan twice into the same list, so the fields of a failed first pass must
    // go.
    pFields->clear();
    const int n = st.size();
    int i = iFrom;
    // Holds i by reference, so a message tells where the scan stood when it failed, counted from 0
    // in UTF-16 units.
    const auto damaged = [&i](const char *pszWhat) {
        return QStringLiteral("%1 at character %2").arg(QLatin1String(pszWhat)).arg(i);
    };
    for (;;) {
        while (i < n && isBlank(st.at(i)))
            ++i;
        if (i == n)
            return QStringLiteral("the record does not end with <EOR>");
        if (st.at(i) != QLatin1Char('<'))
            return damaged("text outside the fields");
        const int iName = ++i;
        // isLetterOrNumber also accepts letters beyond ASCII, hence the added limit of 0x80.
        while (i < n && (st.at(i).isLetterOrNumber() || st.at(i) == QLatin1Char('_')) && st.at(i).unicode() < 0x80)
            ++i;
        const QString stName = st.mid(iName, i - iName).toUpper();
        // The test for the end of the text must come before the st.at(i) calls that follow.
        if (stName.isEmpty() || i == n)
            return damaged("a damaged field name");
        if (st.at(i) == QLatin1Char('>')) {
            // The end mark is the one tag that may come without a length.
            if (stName != QLatin1String("EOR"))
                return damaged("a field without a length");
            ++i;
            while (i < n && isBlank(st.at(i)))
                ++i;
            // Leaving here is the only success. Since blanks alone may follow, a second record in
            // the same datagram makes the scan fail.
            return i == n ? QString() : damaged("text after <EOR>");
        }
        if (st.at(i) != QLatin1Char(':'))
            return damaged("a damaged field name");
        const int iDigits = ++i;
        // The seven-digit cap keeps the length within int, at most 9999999. An eighth digit is
        // left standing and then fails the test for ">".
        while (i < n && i - iDigits < 7 && st.at(i) >= QLatin1Char('0') && st.at(i) <= QLatin1Char('9'))
            ++i;
        if (i == iDigits || i == n)
            return damaged("a damaged field length");
        const int iLength = st.mid(iDigits, i - iDigits).toInt();
        if (st.at(i) == QLatin1Char(':')) {
            ++i;
            // strchr also finds the zero that ends the list, and toLatin1 gives zero for a
            // character outside Latin-1. The two further tests keep such characters from passing
            // as a type letter.
            if (i == n || !std::strchr(kTypeLetters, st.at(i).toUpper().toLatin1()) || st.at(i).unicode() >= 0x80
                || st.at(i) == QChar(0))
                return damaged("a damaged field type");
            ++i;
        }
        if (i == n || st.at(i) != QLatin1Char('>'))
            return damaged("a damaged field");
        const int iValue = ++i;
        // The value is cut by its length alone, so it may itself contain "<" or ">".
        const int iEnd = valueEnd(st, iValue, iLength, bBytes);
        if (iEnd < 0)
            return damaged("a field longer than the record");
        pFields->append({stName, st.mid(iValue, iEnd - iValue)});
        // The next turn expects blanks or "<" here, which is how a wrong unit shows. If "é" is
        // sent with its byte length 2 and a tag follows directly, reading by characters swallows
        // the "<" and the scan fails at the tag's name.
        i = iEnd;
    }
}

// Patterns are compiled once each (the callers pass literals).
bool matches(const QString &st, const char *pszPattern)
{
    // The key is the address of the pattern, not its text, so a pattern must live as long as the
    // program. The table has no lock, so calls must stay on one thread. Letter case is ignored in
    // all patterns.
    static QHash<const char *, QRegularExpression> s_compiled;
    auto it = s_compiled.find(pszPattern);
    if (it == s_compiled.end())
        it = s_compiled.insert(
            pszPattern, QRegularExpression(QLatin1String(pszPattern), QRegularExpression::CaseInsensitiveOption));
    return it->match(st).hasMatch();
}

QDate adifDate(const QString &st)
{
    if (!matches(st, "^[0-9]{8}$"))
        return QDate();
    // The pattern fixes only the form: "20230230" passes it, but is no date and comes back
    // invalid, as does any year before 1930.
    const QDate date = QDate::fromString(st, QStringLiteral("yyyyMMdd"));
    return date.isValid() && date.year() >= 1930 ? date : QDate();
}

QTime adifTime(const QString &st)
{
    // The size chooses the format: "0930" is 09:30 and "093015" is 09:30:15. "2460" has the right
    // form, yet fromString gives an invalid time.
    if (st.size() == 4 && matches(st, "^[0-9]{4}$"))
        return QTime::fromString(st, QStringLiteral("HHmm"));
    if (st.size() == 6 && matches(st, "^[0-9]{6}$"))
        return QTime::fromString(st, QStringLiteral("HHmmss"));
    return QTime();
}

bool adifNumber(const QString &st, double *pd)
{
    if (!matches(st, "^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"))
        return false;
    bool bOk = false;
    *pd = st.toDouble(&bOk);
    return bOk && std::isfinite(*pd);
}

bool adifLocation(const QString &st)
{
    if (!matches(st, "^[NSEW][0-9]{3} [0-9]{2}\\.[0-9]{3}$"))
        return false;
    // The pattern has fixed the positions: in "E012 34.500" the degrees are the three digits from
    // 1 and the minutes the two from 5, giving 12 and 34.
    return st.midRef(1, 3).toInt() <= 180 && st.midRef(5, 2).toInt() < 60;
}

// Why the value of a field does not decode, or empty.
QString valueProblem(const Field &field)
{
    const Rule *pRule = ruleOf(field.stName);
    const Kind kind = pRule ? pRule->kind : Kind::Text;
    // This must come before the patterns, because "$" also matches ahead of a line break at the
    // end of a value.
    for (const QChar c : field.stValue) {
        const bool bBreak = c == QLatin1Char('\r') || c == QLatin1Char('\n');
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && !(bBreak && kind == Kind::Multiline))
            || c.unicode() == 0x7f)
            return QStringLiteral("a control character in %1").arg(field.stName);
    }
    const QString &st = field.stValue;
    // An empty value passes for every kind, so a field that must be filled needs a test of its
    // own, as CALL has in checkUdpRecord.
    if (st.isEmpty())
        return QString();
    bool bOk = true;
    switch (kind) {
    case Kind::Text:
    case Kind::Multiline:
        break;
    case Kind::Call:
        // Judged in upper case, so a call sent in small letters is not refused for that.
        bOk = isValidCallCached(st.toUpper());
        break;
    case Kind::Date:
        bOk = adifDate(st).isValid();
        break;
    case Kind::Time:
        bOk = adifTime(st).isValid();
        break;
    case Kind::Number: {
        double d = 0;
        bOk = adifNumber(st, &d);
        break;
    }
    case Kind::Integer: {
        // -1 stands for "not a whole number" and fails the range test below, as no row has a
        // minimum under 0. pRule cannot be null here, since the kind Integer comes only from a
        // row.
        const int iValue = matches(st, "^[0-9]{1,6}$") ? st.toInt() : -1;
        bOk = iValue >= pRule->iMin && iValue <= pRule->iMax;
        break;
    }
    case Kind::Locator:
        // Takes 2, 4, 6 or 8 characters, such as "JO", "JO62", "JO62qm" or "JO62qm15"; a half pair
        // fails.
        bOk = matches(st, "^[A-R]{2}([0-9]{2}([A-X]{2}([0-9]{2})?)?)?$");
        break;
    case Kind::Location:
        bOk = adifLocation(st);
        break;
    }
    if (bOk)
        return QString();
    // The quoted value is cut to 24 characters, so a long one cannot swell the message.
    return QStringLiteral("%1 \"%2\" does not decode").arg(field.stName, st.left(24));
}

// The first field of the name counts when it is repeated. Missing and empty fields look the same
// to the caller.
QString valueOf(const QVector<Field> &fields, const char *pszName)
{
    for (const Field &field : fields)
        if (field.stName == QLatin1String(pszName))
            return field.stValue;
    return QString();
}

// False when the band plan has rows of the band and none holds the
// frequency; a band the plan does not know is not judged.
bool inPlannedBand(double dKHz, const QString &stBand)
{
    bool bKnown = false;
    for (const BandRecord &row : qAsConst(allBandsList)) {
        if (row.bandName.compare(stBand, Qt::CaseInsensitive) != 0)
            continue;
        bKnown = true;
        // The lower edge belongs to the row and the upper does not. A band may have several rows,
        // so a miss only moves on to the next one.
        if (double(row.startFq) <= dKHz && dKHz < double(row.endFq))
            return true;
    }
    return !bKnown;
}

// Why the frequency fields are implausible, or empty.
QString frequencyProblem(const QVector<Field> &fields)
{
    const QString stBand = valueOf(fields, "BAND").trimmed();
    // A result of 0 is taken as a band name the log does not know.
    if (!stBand.isEmpty() && QsoData::bandFrequency(stBand.toUpper()) == 0)
        return QStringLiteral("unknown band \"%1\"").arg(stBand.left(12));
    for (const char *pszName : {"FREQ", "FREQ_RX"}) {
        const QString st = valueOf(fields, pszName);
        double dMHz = 0;
        if (st.isEmpty())
            continue;
        // Both ends are excluded: 0 fails, and so does 4294.967295 MHz, the largest Hz count of 32
        // bits.
        if (!adifNumber(st, &dMHz) || !(dMHz > 0) || !(dMHz < kMaxMHz))
            return QStringLiteral("%1 %2 MHz is not a frequency the log holds")
                .arg(QLatin1String(pszName), st.left(24));
        // Only FREQ is held against BAND; FREQ_RX has just the range test. The plan is compared in
        // kHz, so 14.074 becomes 14074.
        if (qstrcmp(pszName, "FREQ") == 0 && !stBand.isEmpty() && !inPlannedBand(dMHz * 1000.0, stBand))
            return QStringLiteral("FREQ %1 MHz lies outside band %2").arg(st.left(24), stBand);
    }
    return QString();
}

// Why the start and end are implausible, or empty.
QString timeProblem(const QVector<Field> &fields, const QsoData &qso, const QDateTime &dtNow)
{
    const QDateTime dtStart = qso.startTime(false);
    if (dtStart < QDateTime(QDate(1930, 1, 1), QTime(0, 0), Qt::UTC) || dtStart > dtNow.addDays(1))
        return QStringLiteral("start %1 is implausible").arg(dtStart.toString(Qt::ISODate));
    const QDate dateOff = adifDate(valueOf(fields, "QSO_DATE_OFF"));
    // Without an end date the end is not judged, even when TIME_OFF is there.
    if (!dateOff.isValid())
        return QString();
    QTime timeOff = adifTime(valueOf(fields, "TIME_OFF"));
    // A missing end time takes the start's time of day. With a start at 23:50 and the next day as
    // end date, the end is exactly one day later, which the limit below still allows.
    if (!timeOff.isValid())
        timeOff = dtStart.time();
    const QDateTime dtEnd(dateOff, timeOff, Qt::UTC);
    if (dtEnd < dtStart || dtEnd > dtStart.addDays(1))
        return QStringLiteral("end %1 is implausible for start %2")
            .arg(dtEnd.toString(Qt::ISODate), dtStart.toString(Qt::ISODate));
    return QString();
}

} // namespace

SUdpRecordCheck checkUdpRecord(const QByteArray &datagram, const QDateTime &dtNow)
{
    SUdpRecordCheck result;
    const int iZero = datagram.indexOf('\0');
    const int iText = iZero < 0 ? datagram.size() : iZero;
    // Zero bytes may pad the datagram to its end; any other byte after the first zero refuses it.
    for (int i = iText; i < datagram.size(); ++i) {
        if (datagram.at(i) != '\0') {
            result.stProblem = QStringLiteral("bytes after a zero byte");
            return result;
        }
    }
    // Without the state, broken bytes would silently become replacement characters. remainingChars
    // catches a character cut off at the end of the text.
    QTextCodec::ConverterState state;
    const QString stText = QTextCodec::codecForName("UTF-8")->toUnicode(datagram.constData(), iText, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        result.stProblem = QStringLiteral("not UTF-8 text");
        return result;
    }
    const int iHeader = stText.indexOf(QLatin1String("<EOH>"), 0, Qt::CaseInsensitive);
    // 5 is the length of "<EOH>".
    const int iFrom = iHeader < 0 ? 0 : iHeader + 5;
    QVector<Field> fields;
    QString stProblem = scanFields(stText, iFrom, false, &fields);
    // Characters are tried first, then bytes; for pure ASCII both give the same. If both fail, the
    // message of the first try stays.
    if (!stProblem.isEmpty() && scanFields(stText, iFrom, true, &fields).isEmpty())
        stProblem.clear();
    for (int i = 0; stProblem.isEmpty() && i < fields.size(); ++i)
        stProblem = valueProblem(fields.at(i));
    if (stProblem.isEmpty() && valueOf(fields, "CALL").isEmpty())
        stProblem = QStringLiteral("no CALL");
    if (stProblem.isEmpty())
        stProblem = frequencyProblem(fields);
    // Fills result.qso, so it must run before timeProblem, which takes the start from it.
    if (stProblem.isEmpty() && !result.qso.fromAdif(stText))
        stProblem = QStringLiteral("the log's reader refuses it (no date, time, frequency or known mode)");
    if (stProblem.isEmpty())
        stProblem = timeProblem(fields, result.qso, dtNow);
    // The record may already be filled when a problem is reported, so callers must look at
    // stProblem first.
    result.stProblem = stProblem;
    return result;
}

#include "cluster/spotparse.h"

#include "cluster/kovdxdatacontainer.h"
#include "country/resolver.h"
#include "logbook/bandplan.h"
#include "modehost/adifmodes.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcSpotParse, "kova.cluster.parse")

const QString kDxDe = QStringLiteral("DX de ");

// The lines of a text: "\r\n", "\n" and "\r" each end one; empty pieces
// are skipped.
QStringList textLines(const QString &stText)
{
    // A line from the connection's line buffer has no line end left.
    if (!stText.contains(QLatin1Char('\r')) && !stText.contains(QLatin1Char('\n')))
        return stText.isEmpty() ? QStringList() : QStringList {stText};
    static const QRegularExpression reLineEnd(QStringLiteral("[\r\n]"));
    return stText.split(reLineEnd, Qt::SkipEmptyParts);
}

// A field of a fixed-column line: empty when it starts past the end, cut
// at the end when it runs past it.
QString column(const QString &stLine, int iFirst, int iLength)
{
    if (iFirst < 0 || iFirst >= stLine.size() || iLength <= 0)
        return QString();
    return stLine.mid(iFirst, iLength);
}

QString withoutBlanks(const QString &st)
{
    static const QRegularExpression re(QStringLiteral("[\\s]"));
    return QString(st).remove(re);
}

QString withoutTrailingBlanks(const QString &st)
{
    static const QRegularExpression re(QStringLiteral("\\s+$"));
    return QString(st).remove(re);
}

// The spot's time from an "hhmm" field on today's date; more than an hour
// ahead it was yesterday's; unreadable, the receive time.
QDateTime timeOfDay(const QString &stHhmm, const QDateTime &nowUtc)
{
    const QTime t = QTime::fromString(stHhmm, QStringLiteral("hhmm"));
    if (!t.isValid())
        return nowUtc;
    QDateTime when(nowUtc.date(), t, Qt::UTC);
    if (when > nowUtc.addSecs(3600))
        when = when.addDays(-1);
    return when;
}

// Why a spot line was dropped, for the minute's tally in the log.
enum class EVerdict { Accepted, BadFrequency, BadCall };

// A frequency field's text: plain decimal digits with at most one point
// ("nan", "inf", signs and exponents are no frequency); NaN otherwise.
double plainFrequency(const QString &stText)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!re.match(stText).hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    return stText.toDouble();
}

// The frequency of a fixed-column line whose columns start at d: the
// number that stands in the nine columns from d + 15, read whole. It may
// reach out of them (a right-aligned 10 GHz frequency starts one column
// earlier) but must leave a blank before the DX call's column, d + 26, and
// end at d + 13 at the earliest; a longer number would shift the columns
// after it (an 11-digit frequency read the call out of its last digits):
// NaN then, and the spot is dropped.
double fixedFrequency(const QString &stLine, int d)
{
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const int iFirst = d + 15;
    const int iFieldEnd = qMin(int(stLine.size()), iFirst + 9);
    int i = qMax(0, iFirst);
    while (i < iFieldEnd && stLine.at(i).isSpace())
        ++i;
    if (i >= iFieldEnd)
        return kNone;
    int iBegin = i;
    while (iBegin > 0 && !stLine.at(iBegin - 1).isSpace())
        --iBegin;
    int iEnd = i;
    while (iEnd < stLine.size() && !stLine.at(iEnd).isSpace())
        ++iEnd;
    if (iBegin < d + 13 || iEnd > d + 25)
        return kNone;
    // A second number in the field ("14 025") is none either.
    for (int k = iEnd; k < iFieldEnd; ++k) {
        if (!stLine.at(k).isSpace())
            return kNone;
    }
    return plainFrequency(stLine.mid(iBegin, iEnd - iBegin));
}

// Country fields of the DX station and of the spotter; dropped when the
// frequency lies outside the radio range, the DX call is not a call, or
// either call does not resolve.
EVerdict acceptSpot(CKovDxData &spot, CDxSpotterData &spotter)
{
    if (!isRadioFrequency(spot.m_iFq))
        return EVerdict::BadFrequency;
    if (!isValidCallCached(spot.m_stCall))
        return EVerdict::BadCall;
    DxccInfoData dx;
    if (lookupDxccInfo(spot.m_stCall, dx) < 0)
        return EVerdict::BadCall;
    DxccInfoData de;
    if (spotter.m_stCallSpotter.isEmpty() || lookupDxccInfo(spotter.m_stCallSpotter, de) < 0)
        return EVerdict::BadCall;
    spot.m_stCountry = dx.CountryName;
    spot.m_iCqZone = dx.Waz;
    spot.m_iItuZone = dx.Itu;
    spot.m_stDxcc = dx.DxccPfx;
    spot.m_stContinent = dx.Continent;
    spotter.m_iDistance = de.Distance;
    spotter.m_iCqZone = de.Waz;
    spotter.m_iItuZone = de.Itu;
    spotter.m_stDxcc = de.DxccPfx;
    spotter.m_stContinent = de.Continent;
    spot.m_bValid = true;
    spot.addSpotter(spotter);
    return EVerdict::Accepted;
}

// The spot lines dropped since the last log line, told at most once a
// minute (a flood of bad lines gives one line a minute, not one a line).
struct SDropTally
{
    int nDirty = 0;
    int nFrequency = 0;
    int nCall = 0;
    QDateTime lastReport;
};

SDropTally &dropTally()
{
    static SDropTally tally;
    return tally;
}

// The column shift of a line whose spotter call pushes its separator past
// column 12.
struct SAnchor
{
    int v = 0; // "DX de "
    int c = 12; // the separator after the spotter
    int d = 0; // where the fixed columns start
};

SAnchor anchor(const QString &stLine, const QString &stSeparator)
{
    SAnchor a;
    a.v = stLine.indexOf(kDxDe);
    const int iSep = stLine.indexOf(stSeparator);
    a.c = iSep < 0 ? 12 : iSep;
    a.d = a.c > 12 ? a.v + (a.c - 12) : a.v;
    return a;
}

// The columns both fixed-column formats share: the spotter before the
// separator, frequency, DX call and time; answers where the shifted
// columns start.
int readSharedColumns(const QString &stLine, const QString &stSeparator, const QDateTime &nowUtc, CKovDxData &spot,
                      CDxSpotterData &spotter)
{
    const SAnchor a = anchor(stLine, stSeparator);
    spotter.m_stCallSpotter = withoutBlanks(column(stLine, a.v + 6, a.c - 6));
    spot.m_iFq = fixedFrequency(stLine, a.d);
    spot.m_stCall = withoutBlanks(column(stLine, a.d + 26, 13));
    spot.m_timeUTC = timeOfDay(column(stLine, a.d + 70, 4), nowUtc);
    return a.d;
}

EVerdict parseTelnetLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
{
    CDxSpotterData spotter;
    spot.m_dxQSOSource = DxSourceTelnet;
    const int d = readSharedColumns(stLine, QStringLiteral(":"), nowUtc, spot, spotter);
    spotter.m_stInfo = withoutTrailingBlanks(column(stLine, d + 39, 31));
    spot.m_stLoc = column(stLine, d + 76, 4).remove(QChar(7));
    return acceptSpot(spot, spotter);
}

EVerdict parseRbnLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
{
    static const QRegularExpression reSnr(QStringLiteral("[dB\\s]"));
    static const QRegularExpression reSpeed(QStringLiteral("[WPM\\s]"));
    CDxSpotterData spotter;
    spot.m_dxQSOSource = DxSourceRbn;
    const int d = readSharedColumns(stLine, QStringLiteral("-#:"), nowUtc, spot, spotter);
    spot.m_stMode = withoutBlanks(column(stLine, d + 41, 5));
    spotter.m_iSnr = column(stLine, d + 46, 6).remove(reSnr).toInt();
    spotter.m_iSpeed = column(stLine, d + 53, 7).remove(reSpeed).toInt();
    spotter.m_stType = withoutTrailingBlanks(column(stLine, d + 62, 7));
    return acceptSpot(spot, spotter);
}

// The text before the first blank, and the trimmed rest.
QString takeWord(QString &stRest)
{
    const int iBlank = stRest.indexOf(QLatin1Char(' '));
    const QString stWord = iBlank < 0 ? stRest : stRest.left(iBlank);
    stRest = iBlank < 0 ? QString() : stRest.mid(iBlank + 1).trimmed();
    return stWord;
}

EVerdict parseWebLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
{
    QString stRest = stLine;
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = takeWord(stRest);
    spot.m_dxQSOSource = DxSourceWeb;
    spot.m_iFq = plainFrequency(takeWord(stRest));
    spot.m_stCall = stRest.left(11).trimmed();
    stRest = stRest.mid(11);
    spotter.m_stInfo = stRest.left(30).trimmed();
    stRest = stRest.mid(30).trimmed();
    const QTime t = QTime::fromString(stRest.left(4), QStringLiteral("hhmm"));
    stRest = stRest.mid(4).trimmed();
    const QDate date =
        QLocale(QStringLiteral("en_GB"))
            .toDate(stRest + QLatin1Char(' ') + QString::number(nowUtc.date().year()), QStringLiteral("dd MMM yyyy"));
    if (t.isValid() && date.isValid()) {
        spot.m_timeUTC = QDateTime(date, t, Qt::UTC);
        // A date after today is last year's (a page read just after New Year).
        if (date > nowUtc.date())
            spot.m_timeUTC = spot.m_timeUTC.addYears(-1);
    } else {
        spot.m_timeUTC = nowUtc;
    }
    return acceptSpot(spot, spotter);
}

using LineParser = EVerdict (*)(const QString &, const QDateTime &, CKovDxData &);

QList<CKovDxData> parseLines(const QStringList &lines, const QDateTime &nowUtc, LineParser parse, bool bNeedsAnchor)
{
    QList<CKovDxData> spots;
    SDropTally &tally = dropTally();
    for (const QString &stLine : lines) {
        if (!isCleanSpotLine(stLine)) {
            ++tally.nDirty;
            continue;
        }
        if (bNeedsAnchor && !stLine.contains(kDxDe))
            continue;
        CKovDxData spot;
        switch (parse(stLine, nowUtc, spot)) {
        case EVerdict::Accepted:
            spots.append(spot);
            break;
        case EVerdict::BadFrequency:
            ++tally.nFrequency;
            break;
        case EVerdict::BadCall:
            ++tally.nCall;
            break;
        }
    }
    reportDroppedSpotLines(nowUtc);
    return spots;
}

} // namespace

bool isRadioFrequency(double dKHz)
{
    return std::isfinite(dKHz) && dKHz > 0 && dKHz < kMaxRadioKHz;
}

bool reportDroppedSpotLines(const QDateTime &nowUtc)
{
    SDropTally &tally = dropTally();
    const int nAll = tally.nDirty + tally.nFrequency + tally.nCall;
    // A clock set back does not silence the log.
    const qint64 iSince = tally.lastReport.isValid() ? tally.lastReport.secsTo(nowUtc) : -1;
    if (nAll == 0 || (iSince >= 0 && iSince < 60))
        return false;
    qCInfo(lcSpotParse).noquote() << QStringLiteral("%1 spot line(s) dropped: %2 with an impossible frequency or "
                                                    "frequency field, %3 without a valid, known call, %4 with control "
                                                    "characters or invalid text")
                                         .arg(nAll)
                                         .arg(tally.nFrequency)
                                         .arg(tally.nCall)
                                         .arg(tally.nDirty);
    tally = SDropTally();
    tally.lastReport = nowUtc;
    return true;
}

bool isCleanSpotLine(const QString &stLine)
{
    return std::none_of(stLine.cbegin(), stLine.cend(), [](QChar ch) {
        const ushort u = ch.unicode();
        if (u == '\t' || u == 7)
            return false;
        return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD;
    });
}

QString decodeSpotLine(const QByteArray &bytes)
{
    QTextCodec *pUtf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString st = pUtf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0 && state.remainingChars == 0)
        return st;
    return QString::fromLatin1(bytes);
}

QList<CKovDxData> parseTelnetSpot(const QString &stText, const QDateTime &nowUtc)
{
    return parseLines(textLines(stText), nowUtc, parseTelnetLine, true);
}

QList<CKovDxData> parseRbnSpot(const QString &stText, const QDateTime &nowUtc)
{
    return parseLines(textLines(stText), nowUtc, parseRbnLine, true);
}

QList<CKovDxData> parseWebSpots(const QString &stPage, const QDateTime &nowUtc)
{
    const int p1 = stPage.indexOf(QLatin1String("<pre>"), 0, Qt::CaseInsensitive);
    const int p2 = stPage.indexOf(QLatin1String("</pre>"), 0, Qt::CaseInsensitive);
    const int iLength = p2 - p1 - 5;
    const QString stBlock = stPage.mid(p1 + 5, iLength < 0 ? -1 : iLength);
    return parseLines(textLines(stBlock), nowUtc, parseWebLine, false);
}

void completeSpotModeAndBand(CKovDxData &spot)
{
    if (spot.m_stMode.isEmpty() && !spot.m_listSpotters.isEmpty()) {
        const QStringList words = spot.m_listSpotters.last().m_stInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QMap<QString, QString> &map = subModeMap();
        for (const QString &stWord : words) {
            const auto it = map.constFind(stWord.toUpper());
            if (it != map.constEnd()) {
                spot.m_stMode = it.value();
                break;
            }
        }
    }
    BandRecord band;
    const bool bFound = findBandByFrequency(spot.m_iFq, band);
    if (spot.m_stBand.isEmpty() && bFound)
        spot.m_stBand = band.bandName;
    if (spot.m_stMode.isEmpty()) {
        if (bFound && !band.modeName.isEmpty()) {
            spot.m_stMode = band.modeName;
            spot.m_bModeByBandPlan = true;
        } else {
            spot.m_stMode = QStringLiteral("NONE");
        }
    }
}

int storeSpot(CKovDxData &spot, CKovDxDataContainer &store, const QDateTime &nowUtc)
{
    spot.m_timeReceived = nowUtc;
    completeSpotModeAndBand(spot);
    spot.m_IDdata = store.addDxData(&spot);
    return spot.m_IDdata;
}

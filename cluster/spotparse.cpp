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

namespace {

Q_LOGGING_CATEGORY(lcSpotParse, "kova.cluster.parse")

const QString kDxDe = QStringLiteral("DX de ");

// The lines of a text: "\r\n", "\n" and "\r" each end one; empty pieces
// are skipped.
QStringList textLines(const QString &stText)
{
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

// Country fields of the DX station and of the spotter; false when either
// call does not resolve or the DX call is not a call.
bool acceptSpot(CKovDxData &spot, CDxSpotterData &spotter)
{
    if (!isValidCallCached(spot.m_stCall))
        return false;
    DxccInfoData dx;
    if (lookupDxccInfo(spot.m_stCall, dx) < 0)
        return false;
    DxccInfoData de;
    if (spotter.m_stCallSpotter.isEmpty() || lookupDxccInfo(spotter.m_stCallSpotter, de) < 0)
        return false;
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
    return true;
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
    spot.m_iFq = withoutBlanks(column(stLine, a.d + 15, 9)).toDouble();
    spot.m_stCall = withoutBlanks(column(stLine, a.d + 26, 13));
    spot.m_timeUTC = timeOfDay(column(stLine, a.d + 70, 4), nowUtc);
    return a.d;
}

bool parseTelnetLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
{
    CDxSpotterData spotter;
    spot.m_dxQSOSource = DxSourceTelnet;
    const int d = readSharedColumns(stLine, QStringLiteral(":"), nowUtc, spot, spotter);
    spotter.m_stInfo = withoutTrailingBlanks(column(stLine, d + 39, 31));
    spot.m_stLoc = column(stLine, d + 76, 4).remove(QChar(7));
    return acceptSpot(spot, spotter);
}

bool parseRbnLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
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

bool parseWebLine(const QString &stLine, const QDateTime &nowUtc, CKovDxData &spot)
{
    QString stRest = stLine;
    CDxSpotterData spotter;
    spotter.m_stCallSpotter = takeWord(stRest);
    spot.m_dxQSOSource = DxSourceWeb;
    spot.m_iFq = takeWord(stRest).toDouble();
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

using LineParser = bool (*)(const QString &, const QDateTime &, CKovDxData &);

QList<CKovDxData> parseLines(const QStringList &lines, const QDateTime &nowUtc, LineParser parse, bool bNeedsAnchor,
                             const char *pszSource)
{
    QList<CKovDxData> spots;
    int nDirty = 0;
    for (const QString &stLine : lines) {
        if (!isCleanSpotLine(stLine)) {
            ++nDirty;
            continue;
        }
        if (bNeedsAnchor && !stLine.contains(kDxDe))
            continue;
        CKovDxData spot;
        if (parse(stLine, nowUtc, spot))
            spots.append(spot);
    }
    if (nDirty > 0)
        qCDebug(lcSpotParse).noquote() << pszSource << "dropped" << nDirty
                                       << "line(s) with control characters or invalid text";
    return spots;
}

} // namespace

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
    return parseLines(textLines(stText), nowUtc, parseTelnetLine, true, "telnet");
}

QList<CKovDxData> parseRbnSpot(const QString &stText, const QDateTime &nowUtc)
{
    return parseLines(textLines(stText), nowUtc, parseRbnLine, true, "RBN");
}

QList<CKovDxData> parseWebSpots(const QString &stPage, const QDateTime &nowUtc)
{
    const int p1 = stPage.indexOf(QLatin1String("<pre>"), 0, Qt::CaseInsensitive);
    const int p2 = stPage.indexOf(QLatin1String("</pre>"), 0, Qt::CaseInsensitive);
    const int iLength = p2 - p1 - 5;
    const QString stBlock = stPage.mid(p1 + 5, iLength < 0 ? -1 : iLength);
    return parseLines(textLines(stBlock), nowUtc, parseWebLine, false, "web");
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

/*
 * Turns the header settings and the logged QSOs into Cabrillo text. writeFile() renders the header
 * once, then passes it with a line callback and the end line to CHamLog::writeQsoFile(). For each
 * QSO, qsoLine() collects the values in a map keyed by Field, adjusts them for the chosen format
 * and prints them in the order and widths that formatColumns() gives. The settings must be in
 * place before an export starts. The operator's own state is asked at most once per export and
 * kept in members between lines.
 */
#include "contest/cabrillowriter.h"

#include "country/resolver.h"
#include "logbook/qsodata.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace {

QString tr(const char *sz)
{
    // Uses the dialog's translation context, so the texts belong under "CabrilloDlg" in the
    // translation files.
    return QCoreApplication::translate("CabrilloDlg", sz);
}

// The values a QSO line is built from.
enum Field {
    // These are keys of the map in qsoLine(). Empty is never given a value there, so its column
    // prints as blanks.
    OwnCall,
    RstSent,
    SentFirst,
    SentTime,
    OwnState,
    SntName,
    Domain,
    DxCall,
    RstRcvd,
    RcvdFirst,
    RcvdTime,
    RcvdName,
    RcvdState,
    Empty,
    TxNumber,
};

// The width is a minimum: a longer value is printed whole and pushes the rest of the line to the
// right.
struct Column
{
    Field field;
    int iWidth; // left-aligned in this many columns; 0: no fill
};

// The columns after "QSO: freq mode date time" of each format, in order.
const QVector<Column> &formatColumns(int iFormat)
{
    static const QVector<Column> kSimple {{OwnCall, 13}, {RstSent, 3},   {SentFirst, 6}, {DxCall, 13},
                                          {RstRcvd, 3},  {RcvdFirst, 6}, {TxNumber, 0}};
    // Indexed by the format number, in the order of the dialog's format list. Formats 0 and 6
    // share the simple layout.
    static const QVector<Column> kFormats[] = {
        kSimple,
        {{OwnCall, 10},
         {Empty, 4},
         {SntName, 10},
         {Domain, 3},
         {DxCall, 10},
         {Empty, 3},
         {RcvdName, 10},
         {RcvdFirst, 4},
         {TxNumber, 0}},
        {{OwnCall, 10},
         {SentFirst, 4},
         {SntName, 10},
         {Domain, 3},
         {DxCall, 10},
         {RcvdFirst, 3},
         {RcvdName, 10},
         {RcvdState, 4},
         {TxNumber, 0}},
        {{OwnCall, 13},
         {RstSent, 3},
         {SentFirst, 2},
         {OwnState, 3},
         {DxCall, 13},
         {RstRcvd, 3},
         {RcvdFirst, 2},
         {RcvdState, 3},
         {TxNumber, 0}},
        {{OwnCall, 13}, {Empty, 3}, {SentFirst, 6}, {DxCall, 13}, {Empty, 3}, {RcvdFirst, 6}},
        {{OwnCall, 10},
         {RstSent, 3},
         {SentFirst, 4},
         {SentTime, 4},
         {DxCall, 10},
         {RstRcvd, 3},
         {RcvdFirst, 4},
         {RcvdTime, 4}},
        kSimple,
        {{DxCall, 10}, {RstRcvd, 3}, {RcvdFirst, 6}, {OwnCall, 10}},
    };
    // A number out of range is clamped, so -1 (nothing selected) gives the simple layout. The
    // tables are static, which keeps the returned reference valid.
    return kFormats[qBound(0, iFormat, 7)];
}

QString frequencyText(quint32 uiFqRxHz)
{
    // Below 50 MHz the result is in kHz, then in whole MHz, and from 999999 kHz in GHz with one
    // decimal. So 14025300 Hz gives "14025", 144200000 gives "144" and 2400000000 gives "2.4". The
    // integer divisions cut, they do not round.
    const quint32 uiKHz = uiFqRxHz / 1000;
    if (uiKHz < 50000)
        return QString::number(uiKHz);
    if (uiKHz < 999999)
        return QString::number(uiKHz / 1000);
    return QString::number(uiKHz * 0.000001, 'f', 1);
}

QString modeWord(const QString &stMode, bool bDigifest)
{
    if (stMode.startsWith(QLatin1String("CW")))
        return QStringLiteral("CW");
    // Position 1 matches LSB, USB and SSB alike.
    if (stMode.indexOf(QLatin1String("SB")) == 1 || stMode.startsWith(QLatin1String("AM"))
        || stMode.startsWith(QLatin1String("FM")))
        return QStringLiteral("PH");
    if (bDigifest) {
        // Matched anywhere in the mode, so "BPSK31" becomes "PK" for this format. For the others
        // it falls through to "RY", as does any mode not recognised here.
        static const char *const kDigital[][2] = {{"PSK", "PK"}, {"MFSK", "MF"}, {"OLIV", "OL"}, {"HELL", "HE"}};
        for (const auto &d : kDigital)
            if (stMode.contains(QLatin1String(d[0])))
                return QLatin1String(d[1]);
    }
    return QStringLiteral("RY");
}

// An exchange cut at its first blank: the first part, and the trimmed rest.
void splitExchange(const QString &stExchange, QString &stFirst, QString &stRest)
{
    // "012 1432" gives "012" and "1432". Without a blank the whole text is the first part and the
    // rest is empty.
    const int i = stExchange.indexOf(QLatin1Char(' '));
    stFirst = i < 0 ? stExchange : stExchange.left(i);
    stRest = i < 0 ? QString() : stExchange.mid(i + 1).trimmed();
}

int transmitterNumber(const QString &stCustom)
{
    const int i = stCustom.indexOf(QLatin1String("TX:"));
    return i < 0 ? 0 : stCustom.mid(i + 3).toInt(); // 0 when the rest is not a whole number
}

QString zeroPadded(const QString &st, int n)
{
    // "7" becomes "0007" for a width of 4 and an empty text "0000"; a longer text is not cut.
    return st.rightJustified(n, QLatin1Char('0'));
}

// Header lines of a multi-line text: the first piece as it is, each later
// one after trimming what follows a line break, so blank lines vanish.
void appendLines(QString &stOut, const char *szKey, QString stText)
{
    if (stText.isEmpty())
        return;
    for (;;) {
        const int i = stText.indexOf(QLatin1Char('\n'));
        if (i < 0) {
            // Empty here means the text ended in a line break, which must not add a line with the
            // key alone.
            if (!stText.isEmpty())
                stOut += QLatin1String(szKey) + stText + QLatin1Char('\n');
            return;
        }
        stOut += QLatin1String(szKey) + stText.left(i) + QLatin1Char('\n');
        // At least the line break is removed on each pass, so the loop ends. Trimming also
        // swallows further breaks: "A\n\nB" gives two lines, A and B.
        stText = stText.mid(i + 1).trimmed();
    }
}

} // namespace

CCabrilloWriter::CCabrilloWriter(const SCabrilloSettings &settings, const QString &stContestCall)
    : m_settings(settings), m_stContestCall(stContestCall)
{
}

QString CCabrilloWriter::headerText() const
{
    const SCabrilloSettings &s = m_settings;
    // Written in this order. An empty value still prints its key, whereas an empty address or
    // soapbox adds no line.
    const QPair<const char *, QString> kLines[] = {
        {"START-OF-LOG: 3.0", QString()},
        {"CREATED-BY: Kova4 - ", QCoreApplication::applicationVersion()},
        {"LOCATION: ", s.stLocation},
        {"CALLSIGN: ", s.stCall},
        {"CONTEST: ", s.stContest},
        {"CATEGORY-ASSISTED: ", s.stAssisted},
        {"CATEGORY-BAND: ", s.stBand},
        {"CATEGORY-POWER: ", s.stPower},
        {"CATEGORY-MODE: ", s.stMode},
        {"CATEGORY-OPERATOR: ", s.stOperator},
        {"CATEGORY-STATION: ", s.stStation},
        {"CATEGORY-TIME: ", s.stTime},
        {"CATEGORY-TRANSMITTER: ", s.stTransmitter},
        {"CATEGORY-OVERLAY: ", s.stOverlay},
        {"CERTIFICATE: ", s.bCertificate ? QStringLiteral("YES") : QStringLiteral("NO")},
        {"CLAIMED-SCORE: ", QString::number(s.iScore)},
        {"CLUB: ", s.stClub},
        {"NAME: ", s.stName},
        {"E-MAIL: ", s.stEmail},
    };
    QString st;
    for (const auto &line : kLines)
        st += QLatin1String(line.first) + line.second + QLatin1Char('\n');
    appendLines(st, "ADDRESS: ", s.stAddress);
    st += QStringLiteral("OPERATORS: ") + s.stOperators + QLatin1Char('\n');
    appendLines(st, "SOAPBOX: ", s.stSoapbox);
    return st;
}

QString CCabrilloWriter::askState()
{
    if (m_settings.iFormat != CqWwRtty)
        return QString();
    QString stPfx;
    lookupDxcc(m_settings.stCall, &stPfx);
    // These are the prefixes for the USA and Canada; other calls are never asked.
    if (stPfx != QLatin1String("K") && stPfx != QLatin1String("VE"))
        return QString();
    // A separate flag is needed because a cancelled prompt gives an empty text; testing the text
    // would ask again for every QSO.
    if (!m_bStateAsked) {
        m_bStateAsked = true;
        m_stAskedState = m_fnAskState ? m_fnAskState().toUpper() : QString();
    }
    return m_stAskedState;
}

QString CCabrilloWriter::qsoLine(const QsoData &qso)
{
    const int iFormat = m_settings.iFormat;
    // May open the prompt in the middle of an export, at the first line. Other formats get an
    // empty text.
    const QString stOwnStateAsked = askState();
    const QDateTime dtStart = qso.startTime(false).toUTC();

    QHash<int, QString> v;
    v[OwnCall] = iFormat == Swl ? qso.stInfo : qso.stMyCall;
    v[DxCall] = qso.stCall;
    v[RstSent] = qso.stRstSent;
    v[RstRcvd] = qso.stRstRcvd;
    v[RcvdName] = qso.stName;
    v[SntName] = m_settings.stSntName;
    v[Domain] = m_settings.stDomain;
    v[TxNumber] = QString::number(transmitterNumber(qso.stCustom));
    QString stRest;
    splitExchange(qso.stExchgSent, v[SentFirst], stRest);
    // Only a rest of exactly four characters counts as a time. It must be taken now, because the
    // second split reuses stRest.
    v[SentTime] = stRest.size() == 4 ? stRest : QString();
    const bool bSentTime = stRest.size() == 4;
    splitExchange(qso.stExchgRcvd, v[RcvdFirst], stRest);
    // What follows the first blank wins over the state stored with the QSO.
    v[RcvdState] = stRest.isEmpty() ? qso.stState : stRest;
    v[RcvdTime] = stRest.size() == 4 ? stRest : QString();

    switch (iFormat) {
    case CqWwRtty:
        // "DX" fills a missing state only while the first part of the exchange is shorter than
        // four characters. A received "5" with no state gives "05" and "DX".
        v[OwnState] = stOwnStateAsked;
        if (v[OwnState].isEmpty() && v[SentFirst].size() < 4)
            v[OwnState] = QStringLiteral("DX");
        if (v[RcvdState].isEmpty() && v[RcvdFirst].size() < 4)
            v[RcvdState] = QStringLiteral("DX");
        if (v[RcvdFirst].size() == 1)
            v[RcvdFirst].prepend(QLatin1Char('0'));
        break;
    case BartgSprint:
        v[SentFirst] = zeroPadded(v[SentFirst], 4);
        v[RcvdFirst] = zeroPadded(v[RcvdFirst], 4);
        break;
    case BartgRtty:
        // Cut by hand to the column's width, since the padding below does not shorten.
        v[OwnCall] = v[OwnCall].left(10);
        v[DxCall] = v[DxCall].left(10);
        v[SentFirst] = zeroPadded(v[SentFirst], 4);
        v[RcvdFirst] = zeroPadded(v[RcvdFirst], 4);
        // With no time in the sent exchange, the QSO's start in UTC is used. The received time has
        // no such substitute and stays blank.
        if (!bSentTime)
            v[SentTime] = dtStart.toString(QStringLiteral("HHmm"));
        break;
    case Swl:
        v[OwnCall] = v[OwnCall].left(10);
        v[DxCall] = v[DxCall].left(10);
        v[RcvdFirst] = zeroPadded(v[RcvdFirst], 4);
        break;
    default:
        break;
    }

    QString stLine = QStringLiteral("QSO: ") + frequencyText(qso.uiFqRx).rightJustified(5, QLatin1Char(' '))
                     + QLatin1Char(' ') + modeWord(qso.stMode, iFormat == Digifest).rightJustified(2, QLatin1Char(' '))
                     + QLatin1Char(' ') + dtStart.toString(QStringLiteral("yyyy-MM-dd HHmm"));
    // One blank precedes each column. value() returns an empty text for a missing key, and width 0
    // prints the transmitter number without fill.
    for (const Column &c : formatColumns(iFormat))
        stLine += QLatin1Char(' ') + v.value(c.field).leftJustified(c.iWidth, QLatin1Char(' '));
    // Upper case applies to the whole line, so names and states need no conversion earlier.
    return stLine.toUpper() + QLatin1Char('\n');
}

bool CCabrilloWriter::exportCabrillo(const QString &stFileName, const QString &stCriteria, int)
{
    return writeFile(stFileName, stCriteria);
}

bool CCabrilloWriter::writeFile(const QString &stFileName, const QString &stCriteria)
{
    m_bStateAsked = false; // a new export asks again
    CHamLog::ExportFormat format;
    format.stAction = tr("Export data to Cabrillo");
    // Rendered once, before any QSO line; later changes to m_settings do not reach it.
    format.stHeader = headerText();
    // The callback captures this, so the writer must stay alive while the file is being written.
    format.line = [this](const QsoData &qso) { return qsoLine(qso); };
    format.stFooter = QStringLiteral("END-OF-LOG:\n");
    format.bTextMode = true;
    return CHamLog::writeQsoFile(stFileName, stCriteria, format, m_pProgress);
}

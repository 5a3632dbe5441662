#pragma once

// A deterministic logbook for the log-view tests and benches: N QSOs written
// through the logbook's bulk writer (writeLogBatch in a CBulkWriteMode,
// batches of 1,000) into the open logbook (the default connection), and
// rows in tbl_qsoContest. The QSOs never repeat a call and second, so the
// bulk insert's per-QSO duplicate look-up is left out: with it 100,000 QSOs
// took 11 to 15 s, without it about 3 s. The log should be empty before.
//
// QSO i (0 <= i < N), for nStations = max(1, (N + 3) / 4) stations:
//  - station s = i % nStations, worked for the k-th time, k = i / nStations;
//  - call: a real prefix of kFixturePrefixes[s % 48] (one the shipped
//    cty.dat resolves), a digit 1 + s % 7 unless the prefix ends in one,
//    and a three-letter suffix from s / 48, so every station has its own
//    call;
//  - band kFixtureBands[(3 s + 5 k) % 11] (160 m to 6 m, the "ALL" rows of a
//    new logbook's band plan), or with FixtureBands::EveryAdifBand
//    kFixtureAdifBands[(3 s + 5 k) % 15], mode kFixtureModes[(s + 2 k) % 7] (CW, SSB,
//    FM, AM, RTTY, FT8, PSK31), frequency inside the band at the mode's
//    place; a call comes back on another band and mode;
//  - start 2024-01-01 00:00:00 UTC plus i minutes (so no two QSOs share a
//    call and second), end 90 s later; own call "DL1FIX";
//  - dxPfx, iDxcc, iCqz, iItuz, continent and country from the resolver;
//  - QSL bits: paper sent i % 3 == 0, received i % 9 == 0; eQSL sent
//    i % 2 == 0, received i % 6 == 0; LoTW sent i % 4 != 3, received
//    i % 8 == 0. A sent date is the QSO's day plus 7, a received one plus
//    30; a clear bit has no date.
//  - tbl_qsoContest: one row for each i % 5 == 0, ref_qsoLog its QSO's
//    recId, zones, position, country and prefix from the resolver.
//
// Include in tests that link logbook and country. The country tables are
// loaded from the shipped cty.dat when they resolve nothing yet.

#include "country/dxccdatabase.h"
#include "country/resolver.h"
#include "logbook/cdbquorvel.h"
#include "logbook/logbatch.h"
#include "logbook/qsodata.h"
#include "tests/common/testdirs.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace kovatest {

// Prefixes of 48 entities spread over the continents.
inline const char *const kFixturePrefixes[] = {
    "DL", "F",  "G",  "I",  "EA", "SM", "OH",  "UA", "UA9", "JA", "VK", "ZL",  "K",  "W",   "VE",  "PY",
    "LU", "ZS", "4X", "VU", "BY", "HS", "9M2", "YB", "CE",  "CX", "OE", "HB9", "ON", "PA",  "OZ",  "LA",
    "SP", "OK", "HA", "YO", "LZ", "SV", "YU",  "9A", "S5",  "UR", "EI", "GM",  "CT", "EA8", "KH6", "KL7"};
constexpr int kFixturePrefixCount = int(sizeof(kFixturePrefixes) / sizeof(kFixturePrefixes[0]));

struct SFixtureBand
{
    const char *szName;
    quint32 uiLowKHz;
    quint32 uiHighKHz;
};
inline const SFixtureBand kFixtureBands[] = {{"160m", 1810, 2000},  {"80m", 3500, 4000},   {"60m", 5258, 5407},
                                             {"40m", 7000, 7400},   {"30m", 10100, 10150}, {"20m", 14000, 14350},
                                             {"17m", 18000, 18200}, {"15m", 21000, 21450}, {"12m", 24890, 24990},
                                             {"10m", 28000, 29700}, {"6m", 50000, 50200}};
constexpr int kFixtureBandCount = int(sizeof(kFixtureBands) / sizeof(kFixtureBands[0]));

// The bands of FixtureBands::EveryAdifBand: the HF bands as above, 6 m FT8
// at 50.313 MHz (outside the new plan's 6 m "ALL" row, 50.0 to 50.2 MHz),
// 4 m, 2 m, 70 cm and 23 cm.
inline const SFixtureBand kFixtureAdifBands[] = {
    {"160m", 1810, 2000},   {"80m", 3500, 4000},      {"60m", 5258, 5407},       {"40m", 7000, 7400},
    {"30m", 10100, 10150},  {"20m", 14000, 14350},    {"17m", 18000, 18200},     {"15m", 21000, 21450},
    {"12m", 24890, 24990},  {"10m", 28000, 29700},    {"6m", 50313, 50314},      {"4m", 70000, 70500},
    {"2m", 144000, 146000}, {"70cm", 430000, 450000}, {"23cm", 1240000, 1300000}};
constexpr int kFixtureAdifBandCount = int(sizeof(kFixtureAdifBands) / sizeof(kFixtureAdifBands[0]));

enum class FixtureBands {
    HfToSixMetres, // kFixtureBands
    EveryAdifBand, // kFixtureAdifBands
};

inline const char *const kFixtureModes[] = {"CW", "SSB", "FM", "AM", "RTTY", "FT8", "PSK31"};
// Where in its band a mode sits, in thousandths of the band's width.
inline const int kFixtureModePlace[] = {100, 700, 950, 850, 300, 400, 350};
constexpr int kFixtureModeCount = int(sizeof(kFixtureModes) / sizeof(kFixtureModes[0]));

inline QString fixtureOwnCall()
{
    return QStringLiteral("DL1FIX");
}

inline QDateTime fixtureStart()
{
    return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
}

inline int fixtureStations(int nQsos)
{
    return qMax(1, (nQsos + 3) / 4);
}

inline QString fixtureCall(int iStation)
{
    const QString stPrefix = QLatin1String(kFixturePrefixes[iStation % kFixturePrefixCount]);
    int k = iStation / kFixturePrefixCount;
    QString stSuffix(3, QLatin1Char('A'));
    for (int c = 2; c >= 0; --c, k /= 26)
        stSuffix[c] = QLatin1Char(char('A' + k % 26));
    // Digits 1 to 7 only: "EA" + 8 or "UA" + 9 would give the calls of the
    // prefixes "EA8" and "UA9".
    const QString stDigit = stPrefix.back().isDigit() ? QString() : QString::number(1 + iStation % 7);
    return stPrefix + stDigit + stSuffix;
}

// Loads the shipped country file unless calls resolve already.
inline bool loadFixtureCountries()
{
    if (lookupDxcc(QStringLiteral("DL1ABC")) >= 0)
        return true;
    CDxccDatabase db;
    const bool bOk = db.loadCtyFile(testdirs::sourceDir("/resources/data/cty.dat"));
    clearDxccCache();
    return bOk && lookupDxcc(QStringLiteral("DL1ABC")) >= 0;
}

// QSO i of an N-QSO fixture, resolver fields filled (prefix index -1 and no
// country for a call the tables do not resolve).
inline QsoData fixtureQso(int i, int nQsos, bool *pbResolved = nullptr,
                          FixtureBands bands = FixtureBands::HfToSixMetres)
{
    const int nStations = fixtureStations(nQsos);
    const int s = i % nStations;
    const int k = i / nStations;
    const bool bAll = bands == FixtureBands::EveryAdifBand;
    const SFixtureBand &band = bAll ? kFixtureAdifBands[(3 * s + 5 * k) % kFixtureAdifBandCount]
                                    : kFixtureBands[(3 * s + 5 * k) % kFixtureBandCount];
    const int iMode = (s + 2 * k) % kFixtureModeCount;

    QsoData q;
    q.stMyCall = fixtureOwnCall();
    q.stCall = fixtureCall(s);
    q.dtStartTime = fixtureStart().addSecs(qint64(i) * 60);
    q.dtEndTime = q.dtStartTime.addSecs(90);
    q.stBand = QLatin1String(band.szName);
    q.stMode = QLatin1String(kFixtureModes[iMode]);
    const quint32 uiKHz = band.uiLowKHz + (band.uiHighKHz - band.uiLowKHz) * quint32(kFixtureModePlace[iMode]) / 1000;
    q.uiFqTx = uiKHz * 1000 + quint32(i % 10) * 100;
    q.uiFqRx = q.uiFqTx;
    const bool bPhone =
        q.stMode == QLatin1String("SSB") || q.stMode == QLatin1String("FM") || q.stMode == QLatin1String("AM");
    if (q.stMode == QLatin1String("FT8")) {
        q.stRstSent = QString::number(-20 + i % 25);
        q.stRstRcvd = QString::number(-18 + (i / 3) % 25);
    } else {
        q.stRstSent = bPhone ? QStringLiteral("59") : QStringLiteral("599");
        q.stRstRcvd = bPhone ? QStringLiteral("57") : QStringLiteral("579");
    }

    DxccInfoData info;
    const qint32 iPfx = lookupDxccInfo(q.stCall, info);
    if (pbResolved)
        *pbResolved = iPfx >= 0;
    if (iPfx >= 0) {
        q.uiDxPfx = uint(iPfx);
        q.iDxcc = uint(info.CountryIdx);
        q.iCqz = uint(info.Waz);
        q.iItuz = uint(info.Itu);
        q.stCont = info.Continent;
        q.stCountry = info.CountryName;
    }

    const QDate day = q.dtStartTime.date();
    const struct
    {
        bool bSet;
        uint uiBit;
        QDate *pDate;
        int iDays;
    } marks[] = {{i % 3 == 0, 0x1, &q.dateQslSent, 7},     {i % 9 == 0, 0x10000, &q.dateQslRcvd, 30},
                 {i % 2 == 0, 0x2, &q.dateEQslSent, 7},    {i % 6 == 0, 0x20000, &q.dateEQslRcvd, 30},
                 {i % 4 != 3, 0x4, &q.dateLoTWQslSent, 7}, {i % 8 == 0, 0x40000, &q.dateLoTWQslRcvd, 30}};
    for (const auto &m : marks) {
        if (m.bSet) {
            q.qslFlags |= m.uiBit;
            *m.pDate = day.addDays(m.iDays);
        }
    }
    return q;
}

// A hand-made QSO for a small log of a test: start 2024-05-01 10:00 UTC plus
// iMinute minutes, the frequency in Hz on receive and transmit, and the
// resolver's prefix index, entity and CQ zone of the call.
inline QsoData resolvedQso(const char *szCall, const char *szMode, quint32 uiHz, int iMinute)
{
    QsoData qso;
    qso.stCall = QLatin1String(szCall);
    qso.stMode = QLatin1String(szMode);
    qso.uiFqTx = qso.uiFqRx = uiHz;
    qso.dtStartTime = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC).addSecs(qint64(iMinute) * 60);
    qso.dtEndTime = qso.dtStartTime;
    DxccInfoData info;
    const qint32 iPfx = lookupDxccInfo(qso.stCall, info);
    if (iPfx >= 0) {
        qso.uiDxPfx = uint(iPfx);
        qso.iDxcc = uint(info.CountryIdx);
        qso.iCqz = uint(info.Waz);
    }
    return qso;
}

constexpr int kFixtureBatch = 1000;

struct SFixtureResult
{
    bool bOk = false;
    int nInserted = 0; // rows the bulk insert stored
    int nContestRows = 0;
    int nUnresolved = 0; // calls the resolver did not resolve
    qint64 iMs = 0; // making and writing the QSOs
    QString stError;
};

// Fills the open logbook with the fixture's nQsos QSOs. bOk when every QSO
// and contest row was stored.
inline SFixtureResult fillLogbookFixture(int nQsos, FixtureBands bands = FixtureBands::HfToSixMetres)
{
    SFixtureResult result;
    if (!loadFixtureCountries()) {
        result.stError = QStringLiteral("the shipped cty.dat did not load");
        return result;
    }
    QElapsedTimer timer;
    timer.start();
    QList<QsoData> lQsos;
    lQsos.reserve(nQsos);
    for (int i = 0; i < nQsos; ++i) {
        bool bResolved = false;
        lQsos.append(fixtureQso(i, nQsos, &bResolved, bands));
        result.nUnresolved += bResolved ? 0 : 1;
    }
    QSqlDatabase db = QSqlDatabase::database();
    {
        CBulkWriteMode bulk(db);
        const QString stSql = QStringLiteral("INSERT INTO tbl_logQSO ") + QsoData::sqlColumns()
                              + QStringLiteral("VALUES ") + QsoData::sqlBindNames();
        std::vector<CLogRow> vecRows;
        vecRows.reserve(kFixtureBatch);
        for (int i = 0; i < nQsos; ++i) {
            vecRows.emplace_back();
            lQsos.at(i).sqlRow(vecRows.back());
            if (int(vecRows.size()) == kFixtureBatch || i == nQsos - 1) {
                if (!writeLogBatch(db, {}, stSql, vecRows, &result.stError))
                    return result;
                result.nInserted += int(vecRows.size());
                vecRows.clear();
            }
        }
    }

    if (!db.transaction()) {
        result.stError = db.lastError().text();
        return result;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO tbl_qsoContest (ref_qsoLog, Waz, Itu, Lat, Long, TimeZone, CountryName, "
                             "Continent, DxccPfx, CountryCode, ContinentIdx) "
                             "SELECT recId, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM tbl_logQSO WHERE stCall = ? AND "
                             "startTime = ?"));
    for (int i = 0; i < nQsos; i += 5) {
        const QsoData &qso = lQsos.at(i);
        DxccInfoData info;
        lookupDxccInfo(qso.stCall, info); // from the cache
        for (const QVariant &v :
             {QVariant(info.Waz), QVariant(info.Itu), QVariant(info.Lat), QVariant(info.Long), QVariant(info.TimeZone),
              QVariant(info.CountryName), QVariant(info.Continent), QVariant(info.DxccPfx), QVariant(info.CountryIdx),
              QVariant(info.ContinentIdx), QVariant(qso.stCall), QVariant(QsoData::sqlTimeText(qso.dtStartTime))})
            q.addBindValue(v);
        if (!q.exec()) {
            result.stError = q.lastError().text();
            db.rollback();
            return result;
        }
        result.nContestRows += q.numRowsAffected();
    }
    if (!db.commit()) {
        result.stError = db.lastError().text();
        return result;
    }
    result.iMs = timer.elapsed();
    result.bOk = result.nInserted == nQsos && result.nContestRows == (nQsos + 4) / 5;
    if (!result.bOk && result.stError.isEmpty())
        result.stError = QStringLiteral("%1 of %2 QSOs and %3 contest rows stored")
                             .arg(result.nInserted)
                             .arg(nQsos)
                             .arg(result.nContestRows);
    return result;
}

// Opens the logbook file stFile in db (made when missing) and fills it with
// the fixture's nQsos QSOs: the start of every benchmark over a filled log.
inline SFixtureResult openFilledLogbook(CDBQuorvel &db, const QString &stFile, int nQsos,
                                        FixtureBands bands = FixtureBands::HfToSixMetres)
{
    if (!db.openFile(stFile)) {
        SFixtureResult result;
        result.stError = QStringLiteral("cannot open a logbook at ") + stFile;
        return result;
    }
    return fillLogbookFixture(nQsos, bands);
}

} // namespace kovatest

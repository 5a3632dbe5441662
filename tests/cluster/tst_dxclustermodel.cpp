// The spot table: every role of the model read through its index, the
// shared sort column and direction, the painter drawn into an image, and
// the QSO states of spots with and without a (fake) running contest.
#include "cluster/dxclustermodel.h"

#include "cluster/workedindex.h"
#include "contest/globalsettings.h"
#include "logbook/bandplan.h"
#include "logbook/logdb.h"
#include "tests/cluster/fakespotcontest.h"
#include "tests/common/filledlogbook.h"

#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QtTest>

namespace {

CDxSpotterData spotter(const QString &stCall, double dDistance, const QString &stInfo = QString(), int iSnr = 0,
                       int iSpeed = 0)
{
    CDxSpotterData s;
    s.m_stCallSpotter = stCall;
    s.m_iDistance = dDistance;
    s.m_stInfo = stInfo;
    s.m_iSnr = iSnr;
    s.m_iSpeed = iSpeed;
    return s;
}

// A valid spot at a fixed time, 12:00 UTC, with one spotter, DL1AA at distance 100. Band, mode and
// country are not set, and a test that needs no spotter or a different one has to remove this one
// first. Equal times also let spots tie when sorted.
CKovDxData spot(int iId, const QString &stCall, double dFqKHz, int iState = DxStateUnknown,
                int iSource = DxSourceTelnet)
{
    CKovDxData d;
    d.setValid(true);
    d.m_IDdata = iId;
    d.m_stCall = stCall;
    d.m_iFq = dFqKHz;
    d.m_dxQSOState = iState;
    d.m_dxQSOSource = iSource;
    d.m_timeUTC = QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);
    d.m_timeReceived = d.m_timeUTC;
    d.addSpotter(spotter(QStringLiteral("DL1AA"), 100, QStringLiteral("CQ")));
    return d;
}

QStringList calls(const CDxClusterModel &model)
{
    QStringList lst;
    for (const CKovDxData &d : model.spots())
        lst << d.m_stCall;
    return lst;
}

// Sorting is process-wide: each case starts from the time column, ascending.
void resetSort()
{
    // setSortColumn on a new column sorts it ascending, and on the current column flips the
    // direction. From a frequency sort the first call gives time ascending and the second is
    // skipped; from time descending the second alone turns it round.
    if (CDxClusterModel::sortColumn() != CDxClusterModel::ColTime)
        CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
    if (!CDxClusterModel::sortAscending())
        CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
}

// Installs the contest for one test function.
struct RunningContest
{
    // The destructor takes the contest out again even when a failed check returns early. The
    // pointer is not owned: declare the contest before this guard, so that the guard is destroyed
    // first and no pointer to a dead contest stays installed.
    explicit RunningContest(ISpotContest *p) { ISpotContest::install(p); }
    ~RunningContest() { ISpotContest::install(nullptr); }
};

// The one row in allBandsList, and the row passed to the single-spot check. The spots at 14074 and
// 14075 kHz lie inside its 14000 to 14350.
BandRecord band20m()
{
    BandRecord band;
    band.bandName = QStringLiteral("20m");
    band.modeName = QStringLiteral("ALL");
    band.startFq = 14000;
    band.endFq = 14350;
    return band;
}

} // namespace

class TestDxClusterModel : public QObject
{
    Q_OBJECT

private slots:
    // Sets up what the states are judged by: countries, one band, the current mode FT8 and a log
    // of one QSO. The countries must be loaded first, since lookupDxcc needs them for the logged
    // prefix.
    void initTestCase()
    {
        // The expected frequency texts, such as "14,074.5", need this locale's comma for groups
        // and point for decimals.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(kovatest::loadFixtureCountries());
        allBandsList = {band20m()};
        // This mode stands in wherever a spot has no usable one: empty, ALL or NONE.
        CLogDb::setCurrentModeSource([] { return std::optional<QString>(QStringLiteral("FT8")); });
        // The log: K1ABC on 20 m in FT8.
        CWorkedIndex::instance().clear();
        QsoData qso;
        qso.stCall = QStringLiteral("K1ABC");
        qso.stBand = QStringLiteral("20m");
        qso.stMode = QStringLiteral("FT8");
        qso.uiDxPfx = uint(lookupDxcc(qso.stCall));
        CWorkedIndex::instance().addQso(qso);
    }

    void cleanupTestCase()
    {
        CWorkedIndex::instance().clear();
        allBandsList.clear();
        CLogDb::setCurrentModeSource({});
    }

    // State 0 is a QSO before, 1 a new QSO, 101 a new country. With just K1ABC on 20m in FT8
    // logged, the same call in CW gives 1, W1AW from the same country gives 1 as well, and JA1XYZ
    // gives 101.
    void statesWithoutContest_data()
    {
        QTest::addColumn<QString>("stCall");
        QTest::addColumn<QString>("stMode");
        QTest::addColumn<int>("iState");
        QTest::newRow("worked on band and mode") << "K1ABC"
                                                 << "FT8" << 0;
        QTest::newRow("no mode: the current one") << "K1ABC"
                                                  << "" << 0;
        QTest::newRow("ALL: the current one") << "K1ABC"
                                              << "ALL" << 0;
        QTest::newRow("NONE: the current one") << "K1ABC"
                                               << "NONE" << 0;
        QTest::newRow("other mode") << "K1ABC"
                                    << "CW" << 1;
        QTest::newRow("same country") << "W1AW"
                                      << "FT8" << 1;
        QTest::newRow("new country") << "JA1XYZ"
                                     << "FT8" << 101;
        // The call resolves to no country, so the 3 (DxNewMult2) that the test puts in beforehand
        // is left alone.
        QTest::newRow("no country keeps its state") << "QQ"
                                                    << "FT8" << 3;
    }

    void statesWithoutContest()
    {
        QFETCH(QString, stCall);
        QFETCH(QString, stMode);
        QFETCH(int, iState);
        // An adapter without a contest leaves the states to the log.
        FakeContest idle;
        // Installed but not running: the empty list of questions proves that it was not asked.
        idle.bRunning = false;
        RunningContest installed(&idle);
        // The starting state is one that the log never yields in these rows, so a result that was
        // not computed is told from one that was.
        QList<CKovDxData> spots {spot(1, stCall, 14074, DxNewMult2)};
        spots[0].m_stMode = stMode;
        CKovDxData::checkQsoStates(spots);
        QVERIFY(idle.questions.isEmpty());
        QCOMPARE(spots.at(0).m_dxQSOState, iState);
        CKovDxData single = spot(1, stCall, 14074, DxNewMult2);
        single.m_stMode = stMode;
        single.checkQsoState(band20m());
        QCOMPARE(single.m_dxQSOState, iState);
        // The single form fills in the country when the call resolves. Here DxNewMult2 survives
        // just for the unresolved call, so it serves as the test for that.
        QCOMPARE(single.m_stCountry.isEmpty(), iState == DxNewMult2);
    }

    // The spot's own mode is asked for unless it came from the band plan while the setting is off;
    // then, and for ALL, NONE or an empty mode, the current mode FT8 is asked for. Row two has CW
    // from the band plan with the setting off, so FT8; row three turns the setting on, so CW
    // stays.
    void statesInContest_data()
    {
        QTest::addColumn<bool>("bByBandPlan");
        QTest::addColumn<bool>("bSettingOn");
        QTest::addColumn<QString>("stSpotMode");
        QTest::addColumn<QString>("stAsked");
        QTest::newRow("own mode") << false << false << "CW"
                                  << "CW";
        QTest::newRow("band-plan mode, setting off") << true << false << "CW"
                                                     << "FT8";
        QTest::newRow("band-plan mode, setting on") << true << true << "CW"
                                                    << "CW";
        QTest::newRow("ALL") << false << false << "ALL"
                             << "FT8";
        QTest::newRow("NONE") << true << true << "NONE"
                              << "FT8";
        QTest::newRow("empty") << false << false << ""
                               << "FT8";
    }

    void statesInContest()
    {
        QFETCH(bool, bByBandPlan);
        QFETCH(bool, bSettingOn);
        QFETCH(QString, stSpotMode);
        QFETCH(QString, stAsked);
        FakeContest contest;
        contest.bModeByBandPlan = bSettingOn;
        contest.states.insert(QStringLiteral("K1ABC"), DxNewMult);
        RunningContest running(&contest);
        QList<CKovDxData> spots {spot(7, QStringLiteral("K1ABC"), 14074), spot(8, QStringLiteral("JA1XYZ"), 14075)};
        for (CKovDxData &d : spots) {
            d.m_bModeByBandPlan = bByBandPlan;
            d.m_stMode = stSpotMode;
            d.m_stBand = QStringLiteral("20m");
        }
        CKovDxData::checkQsoStates(spots);
        QCOMPARE(contest.questions.size(), 1); // one question for the list
        const QList<QsoData> &asked = contest.questions.at(0);
        QCOMPARE(asked.size(), 2);
        // The spot's id travels as uiRecId, and the answer is matched to the spot by it.
        QCOMPARE(asked.at(0).uiRecId, 7u);
        QCOMPARE(asked.at(0).stCall, QStringLiteral("K1ABC"));
        QCOMPARE(asked.at(0).stMyCall, QStringLiteral("DL0TEST"));
        QCOMPARE(asked.at(0).stBand, QStringLiteral("20m"));
        QCOMPARE(asked.at(0).stMode, stAsked);
        QCOMPARE(spots.at(0).m_dxQSOState, int(DxNewMult));
        QCOMPARE(spots.at(1).m_dxQSOState, int(DxStateUnknown)); // not answered

        // One spot on a band row: the row's name, no own call.
        CKovDxData single = spots.at(0);
        // With the spot's own band empty, the "20m" in the question can come from the band row
        // alone.
        single.m_stBand.clear();
        single.checkQsoState(band20m());
        QCOMPARE(contest.questions.size(), 2);
        QCOMPARE(contest.questions.at(1).at(0).stBand, QStringLiteral("20m"));
        QVERIFY(contest.questions.at(1).at(0).stMyCall.isEmpty());
        QCOMPARE(single.m_dxQSOState, int(DxNewMult));
        QVERIFY(!single.m_stCountry.isEmpty());
    }

    // The two forms treat a missing id differently. The single form turns an empty answer into
    // DxStateUnknown but an answer with other ids into DxQsoBefore; the list form gives
    // DxStateUnknown for such an answer.
    void contestAnswerLackingTheId()
    {
        FakeContest contest;
        RunningContest running(&contest);
        QList<CKovDxData> none;
        CKovDxData::checkQsoStates(none);
        QVERIFY(contest.questions.isEmpty()); // an empty list asks nothing

        CKovDxData single = spot(3, QStringLiteral("JA1XYZ"), 14074, DxNewQso);
        single.checkQsoState(band20m());
        QCOMPARE(single.m_dxQSOState, int(DxStateUnknown)); // empty answer
        contest.bAnswerStranger = true;
        single.checkQsoState(band20m());
        QCOMPARE(single.m_dxQSOState, int(DxQsoBefore)); // other ids only
        QList<CKovDxData> list {spot(3, QStringLiteral("JA1XYZ"), 14074, DxNewQso)};
        CKovDxData::checkQsoStates(list);
        QCOMPARE(list.at(0).m_dxQSOState, int(DxStateUnknown));
        // An unresolved call asks nothing in the single form.
        const int iAsked = contest.questions.size();
        // With no country the single form does not ask, so the count stays and the state remains
        // DxNewQso.
        CKovDxData stranger = spot(4, QStringLiteral("QQ"), 14074, DxNewQso);
        stranger.checkQsoState(band20m());
        QCOMPARE(contest.questions.size(), iAsked);
        QCOMPARE(stranger.m_dxQSOState, int(DxNewQso));
    }

    // With no rows there is no cell to point at, so data() has to cope with such indexes and
    // return an invalid QVariant for each of these roles.
    void emptyModelAnswersNothing()
    {
        CDxClusterModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 7);
        const QModelIndex index = model.index(0, 0);
        for (int iRole : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::ToolTipRole), int(Qt::FontRole),
                          int(Qt::BackgroundRole), int(Qt::ForegroundRole)}) {
            for (int iColumn = 0; iColumn < 7; ++iColumn)
                QVERIFY(!model.data(model.index(0, iColumn), iRole).isValid());
        }
        QVERIFY(!model.data(index).isValid());
        QVERIFY(!model.indexOfSpot(spot(1, "X", 1)).isValid());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Call"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral(" - "));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Country"));
        QVERIFY(!model.headerData(7, Qt::Horizontal).isValid());
    }

    // iCase picks the spotters: 0 is the one from spot(), 1 adds a farther one, 2 makes an RBN
    // spot with signal and speed, 3 has none.
    void displayTexts_data()
    {
        QTest::addColumn<int>("iColumn");
        QTest::addColumn<int>("iCase");
        QTest::addColumn<QString>("stText");
        QTest::addColumn<double>("dFq");
        QTest::newRow("frequency grouped") << 3 << 0 << "14,074.5" << 14074.5;
        QTest::newRow("state column empty") << 0 << 0 << "" << 14074.5;
        QTest::newRow("call") << 1 << 0 << "K1ABC" << 14074.5;
        QTest::newRow("one spotter") << 2 << 0 << "DL1AA" << 14074.5;
        // The farthest spotter is named, 16000 against 100, and the dots say that there are more.
        QTest::newRow("two spotters, farthest") << 2 << 1 << "VK2XX ..." << 14074.5;
        QTest::newRow("time") << 4 << 0 << "12:00" << 14074.5;
        QTest::newRow("info") << 5 << 0 << "CQ" << 14074.5;
        QTest::newRow("rbn info") << 5 << 2 << "12 dB 25 WPM" << 14074.5;
        QTest::newRow("country") << 6 << 0 << "United States" << 14074.5;
        QTest::newRow("no spotter: spotter empty") << 2 << 3 << "" << 14074.5;
        // Every kHz digit of a microwave or VHF spot, not six significant
        // digits ("1.296e+06", "144,175").
        QTest::newRow("microwave frequency whole") << 3 << 0 << "1,296,000" << 1296000.0;
        QTest::newRow("two metres with its tenth") << 3 << 0 << "144,174.5" << 144174.5;
        QTest::newRow("whole kHz without a point") << 3 << 0 << "7,023" << 7023.0;
        QTest::newRow("hundredths kept") << 3 << 0 << "10,368,100.25" << 10368100.25;
        QTest::newRow("no spotter: info empty") << 5 << 3 << "" << 14074.5;
    }

    void displayTexts()
    {
        QFETCH(int, iColumn);
        QFETCH(int, iCase);
        QFETCH(QString, stText);
        QFETCH(double, dFq);
        CKovDxData d = spot(1, QStringLiteral("K1ABC"), dFq);
        d.m_stCountry = QStringLiteral("United States");
        if (iCase == 1)
            d.addSpotter(spotter(QStringLiteral("VK2XX"), 16000));
        if (iCase == 2) {
            // This replaces the whole spot, so the row's frequency and the country are gone; the
            // case is used for the info column alone.
            d = spot(1, QStringLiteral("K1ABC"), 14074.5, DxNewQso, DxSourceRbn);
            // The list and the two maps describe the same spotters, so they are emptied together
            // before another one is added.
            d.spotters().clear();
            d.m_mapSpotterByCall.clear();
            d.m_mapSpotterByDistance.clear();
            d.addSpotter(spotter(QStringLiteral("W3LPL-#"), 500, QString(), 12, 25));
        }
        if (iCase == 3) {
            d.spotters().clear();
            d.m_mapSpotterByCall.clear();
            d.m_mapSpotterByDistance.clear();
        }
        CDxClusterModel model;
        model.appendSpot(d);
        QCOMPARE(model.data(model.index(0, iColumn)).toString(), stText);
        QVERIFY(!model.data(model.index(1, iColumn)).isValid());
    }

    void tooltipsAndIcons_data()
    {
        QTest::addColumn<int>("iState");
        QTest::addColumn<QString>("stTip");
        QTest::addColumn<QString>("stIcon");
        QTest::newRow("before") << 0 << "QSO before"
                                << ":/res/24x24/star_blue.png";
        QTest::newRow("new") << 1 << "New QSO"
                             << ":/res/24x24/star_green.png";
        QTest::newRow("mult") << 2 << "New MULT"
                              << ":/res/24x24/star_yellow.png";
        QTest::newRow("mult 2") << 3 << "New MULT"
                                << ":/res/24x24/star_yellow.png";
        QTest::newRow("out") << 4 << "Out of contest rules"
                             << ":/res/24x24/star_grey.png";
        QTest::newRow("dxcc") << 101 << "New DXCC"
                              << ":/res/flags/24x24/flag_generic.png";
        QTest::newRow("unknown") << -1 << "Unknown state"
                                 << ":/res/24x24/star_grey.png";
        // A number outside the known states has neither icon nor tip, whereas -1 is a state with
        // both.
        QTest::newRow("no such state") << 7 << ""
                                       << "";
    }

    void tooltipsAndIcons()
    {
        QFETCH(int, iState);
        QFETCH(QString, stTip);
        QFETCH(QString, stIcon);
        CDxClusterModel model;
        model.appendSpot(spot(1, QStringLiteral("K1ABC"), 14074, iState));
        const QVariant tip = model.data(model.index(0, 0), Qt::ToolTipRole);
        QCOMPARE(tip.isValid(), !stTip.isEmpty());
        QCOMPARE(tip.toString(), stTip);
        const QVariant icon = model.data(model.index(0, 0), Qt::DecorationRole);
        QCOMPARE(icon.isValid(), !stIcon.isEmpty());
        QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());
        if (stIcon.isEmpty())
            return;
        // A missing resource would leave both images empty and therefore equal; this check rules
        // that out.
        QVERIFY(QFile::exists(stIcon));
        // Both icons are drawn at the same size and brought to one pixel format, so the images can
        // be compared pixel by pixel.
        const QImage want = QIcon(stIcon).pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage got = icon.value<QIcon>().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(got, want);
        // Every state other than the five with colours of their own asks
        // for the colour of "out of the rules".
        const int iAsk = (iState == 4 || iState == -1 || iState == 7) ? 4 : iState;
        QCOMPARE(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(),
                 CGlobalSettings::defaultQsoStateColor(iAsk));
    }

    void otherTooltips()
    {
        CDxClusterModel model;
        CKovDxData d = spot(1, QStringLiteral("K1ABC"), 14074);
        d.m_stBand = QStringLiteral("20M");
        d.m_stMode = QStringLiteral("FT8");
        model.appendSpot(d);
        QCOMPARE(model.data(model.index(0, 3), Qt::ToolTipRole).toString(), QStringLiteral("20M FT8"));
        QCOMPARE(model.data(model.index(0, 2), Qt::ToolTipRole).toString(), QStringLiteral("DL1AA CQ"));
        QCOMPARE(model.data(model.index(0, 4), Qt::ToolTipRole).toString(), QStringLiteral("12:00"));
        QVERIFY(!model.data(model.index(0, 6), Qt::ToolTipRole).isValid()); // no country: empty
        QVERIFY(!model.data(model.index(0, 1), Qt::FontRole).isValid());
        // A telnet spot brings its own yellow for the call. An RBN spot gives no colour, and the
        // palette decides, as delegatePaints shows.
        QCOMPARE(model.data(model.index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 0));
        model.clearSpots();
        model.appendSpot(spot(2, QStringLiteral("K1ABC"), 14074, 1, DxSourceRbn));
        QVERIFY(!model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
    }

    void newSpotShade_data()
    {
        QTest::addColumn<bool>("bHighlight");
        QTest::addColumn<int>("iLastSeen");
        QTest::addColumn<QList<bool>>("lShaded");
        QTest::newRow("highlight off") << false << 0 << QList<bool> {false, false, false};
        QTest::newRow("all new") << true << 0 << QList<bool> {true, true, true};
        // Ids 10, 11 and 12 with 11 as the last one seen: 11 itself is not new, so just the third
        // row is shaded.
        QTest::newRow("above the last id only") << true << 11 << QList<bool> {false, false, true};
    }

    void newSpotShade()
    {
        QFETCH(bool, bHighlight);
        QFETCH(int, iLastSeen);
        QFETCH(QList<bool>, lShaded);
        CDxClusterModel model;
        for (int iId : {10, 11, 12})
            model.appendSpot(spot(iId, QStringLiteral("K%1").arg(iId), 14000));
        model.m_bHighlight = bHighlight;
        model.m_iLastSeenId = iLastSeen;
        for (int iRow = 0; iRow < 3; ++iRow) {
            const QVariant shade = model.data(model.index(iRow, 1), Qt::BackgroundRole);
            QCOMPARE(shade.isValid(), lShaded.at(iRow));
            // The shade is the row's grey with 48 more green: 79 to 127 in even rows, 89 to 137 in
            // odd ones.
            if (shade.isValid())
                QCOMPARE(shade.value<QColor>(), iRow % 2 ? QColor(89, 137, 89) : QColor(79, 127, 79));
            // The shade belongs to the call column; columns 2 to 6 keep the alternating grey,
            // highlighted or not.
            for (int iColumn = 2; iColumn < 7; ++iColumn)
                QCOMPARE(model.data(model.index(iRow, iColumn), Qt::BackgroundRole).value<QColor>(),
                         iRow % 2 ? QColor(89, 89, 89) : QColor(79, 79, 79));
        }
    }

    void sorting()
    {
        resetSort();
        CDxClusterModel model;
        CKovDxData a = spot(1, QStringLiteral("AA1A"), 14010, DxQsoBefore);
        CKovDxData b = spot(2, QStringLiteral("BB1B"), 7010, DxNewDxcc);
        CKovDxData c = spot(3, QStringLiteral("CC1C"), 14010, DxNewMult);
        // AA1A is the latest at 12:02, BB1B follows at 12:01 and CC1C at 12:00. Ascending in the
        // time column means latest first.
        a.m_timeUTC = a.m_timeUTC.addSecs(120);
        b.m_timeUTC = b.m_timeUTC.addSecs(60);
        for (const CKovDxData &d : {b, c, a})
            model.appendSpot(d);
        model.sortSpots();
        // Time, the latest first.
        QCOMPARE(calls(model), (QStringList {"AA1A", "BB1B", "CC1C"}));
        // Choosing the current column again flips the direction; the rows move at the next
        // sortSpots.
        CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
        QVERIFY(!CDxClusterModel::sortAscending());
        model.sortSpots();
        QCOMPARE(calls(model), (QStringList {"CC1C", "BB1B", "AA1A"}));
        CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
        QVERIFY(CDxClusterModel::sortAscending());
        model.sortSpots();
        QCOMPARE(calls(model), (QStringList {"AA1A", "BB1B", "CC1C"}));
        // Another column: ascending, equal frequencies by the state order.
        CDxClusterModel::setSortColumn(CDxClusterModel::ColTime);
        // The direction is descending at this point; a change of column sets it back to ascending.
        CDxClusterModel::setSortColumn(CDxClusterModel::ColSpotter);
        QCOMPARE(CDxClusterModel::sortColumn(), 2);
        QVERIFY(CDxClusterModel::sortAscending());
        // BB1B has the lowest frequency, 7010. The other two tie at 14010, where a new multiplier
        // goes before a QSO made before.
        CDxClusterModel::setSortColumn(CDxClusterModel::ColFq);
        QVERIFY(CDxClusterModel::sortAscending());
        model.sortSpots();
        QCOMPARE(calls(model), (QStringList {"BB1B", "CC1C", "AA1A"}));
        // The state order is not the numeric order: new multiplier first, then new DXCC (101),
        // then QSO before (0).
        CDxClusterModel::setSortColumn(CDxClusterModel::ColState);
        model.sortSpots();
        QCOMPARE(calls(model), (QStringList {"CC1C", "BB1B", "AA1A"}));
        // Column and direction are static, so a changed sort would carry over into the tests that
        // follow.
        resetSort();
    }

    void sortTies_data()
    {
        QTest::addColumn<int>("iColumn");
        QTest::addColumn<bool>("bAscending");
        QTest::newRow("time ascending") << 4 << true;
        QTest::newRow("time descending") << 4 << false;
        QTest::newRow("spotter ascending") << 2 << true;
        QTest::newRow("state descending") << 0 << false;
        // A column without a sort key of its own leaves the id to decide.
        QTest::newRow("no such column") << 9 << true;
    }

    // Equal keys order by id, higher first, in either direction, and no
    // spot ever sorts before itself.
    void sortTies()
    {
        QFETCH(int, iColumn);
        QFETCH(bool, bAscending);
        resetSort();
        // For the time column this call already flips the direction, as resetSort left it there:
        // ascending becomes descending, and the next step flips it back when the row wants
        // ascending.
        CDxClusterModel::setSortColumn(iColumn);
        if (CDxClusterModel::sortAscending() != bAscending)
            CDxClusterModel::setSortColumn(iColumn);
        CDxClusterModel model;
        // The spots agree in time, spotter, state and frequency, so the id decides. Ids are added
        // out of order, so that an unsorted list would fail.
        for (int iId : {4, 9, 1, 7})
            model.appendSpot(spot(iId, QStringLiteral("K%1").arg(iId), 14000));
        model.sortSpots();
        QList<int> ids;
        for (const CKovDxData &d : model.spots()) {
            ids << d.m_IDdata;
            // Sorting algorithms such as std::sort need a strict order; a spot that compared less
            // than itself would break it.
            QVERIFY(!CDxClusterModel::lessThan(d, d));
        }
        // Ascending puts the highest id first, 9, 7, 4, 1, and descending is the exact reverse, 1,
        // 4, 7, 9.
        QCOMPARE(ids, bAscending ? (QList<int> {9, 7, 4, 1}) : (QList<int> {1, 4, 7, 9}));
        resetSort();
    }

    // A spot is found by its id: call and frequency given here differ from those in the model, and
    // row 1 is found all the same. The index points to column 0.
    void indexOfSpot()
    {
        CDxClusterModel model;
        for (int iId : {5, 6, 7})
            model.appendSpot(spot(iId, QStringLiteral("K%1").arg(iId), 14000));
        QCOMPARE(model.indexOfSpot(spot(6, "X", 1)).row(), 1);
        QCOMPARE(model.indexOfSpot(spot(6, "X", 1)).column(), 0);
        QVERIFY(!model.indexOfSpot(spot(8, "X", 1)).isValid());
        CKovDxData invalid = spot(6, "X", 1);
        // An invalid spot is not found, although its id 6 is in the model.
        invalid.setValid(false);
        QVERIFY(!model.indexOfSpot(invalid).isValid());
        QCOMPARE(QMetaType::type("CDxClusterData"), qMetaTypeId<CKovDxData>());
    }

    void delegatePaints_data()
    {
        QTest::addColumn<int>("iSource");
        QTest::addColumn<bool>("bPaletteText");
        QTest::newRow("telnet: model colour") << int(DxSourceTelnet) << false;
        QTest::newRow("rbn: palette colour") << int(DxSourceRbn) << true;
    }

    void delegatePaints()
    {
        QFETCH(int, iSource);
        QFETCH(bool, bPaletteText);
        CDxClusterModel model;
        model.appendSpot(spot(1, QStringLiteral("WWWWWWWW"), 14074, DxNewQso, iSource));
        CBackgroundDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 24);
        // Blue is neither the model's yellow nor a background here, so the colour of the text
        // tells whether the palette or the model supplied it.
        option.palette.setColor(QPalette::Text, QColor(0, 0, 255));
        option.backgroundBrush = QBrush(QColor(10, 10, 10));
        // Large, bold strokes leave pixels of the pure text colour; smoothed edges are mixtures
        // and do not count in the exact comparison below.
        option.font.setPixelSize(18);
        option.font.setBold(true);

        // The call text: in yellow, or in the palette's blue for RBN.
        QImage image(120, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(option.font);
            delegate.paint(&painter, option, model.index(0, 1));
        }
        const QColor want = bPaletteText ? QColor(0, 0, 255) : QColor(255, 255, 0);
        int iText = 0;
        int iLeft = 120;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 120; ++x) {
                if (image.pixelColor(x, y) == want) {
                    ++iText;
                    iLeft = std::min(iLeft, x);
                }
            }
        }
        // More than 20 exact pixels show that the text was drawn in the wanted colour, and the
        // leftmost one proves an indent of at least 4 pixels.
        QVERIFY2(iText > 20, qPrintable(QString::number(iText)));
        QVERIFY(iLeft >= 4);
        // Column 1 keeps its own background where it has none: the option's.
        QCOMPARE(image.pixelColor(119, 0), QColor(10, 10, 10));

        // A selected state cell: its colour inside a black 2-px frame.
        option.state |= QStyle::State_Selected;
        QImage cell(24, 24, QImage::Format_ARGB32);
        cell.fill(Qt::white);
        option.rect = QRect(0, 0, 24, 24);
        {
            QPainter painter(&cell);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // In a cell of 24 pixels the 2-pixel frame covers 0, 1, 22 and 23 on the middle lines; 2
        // is the first pixel inside, where the state colour must begin.
        for (int i : {0, 1, 22, 23}) {
            QCOMPARE(cell.pixelColor(i, 12), QColor(Qt::black));
            QCOMPARE(cell.pixelColor(12, i), QColor(Qt::black));
        }
        QCOMPARE(cell.pixelColor(2, 12), CGlobalSettings::defaultQsoStateColor(DxNewQso));
        QCOMPARE(cell.pixelColor(12, 12), CGlobalSettings::defaultQsoStateColor(DxNewQso));
    }
};

QTEST_MAIN(TestDxClusterModel)
#include "tst_dxclustermodel.moc"

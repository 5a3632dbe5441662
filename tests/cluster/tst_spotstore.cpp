/*
 * Runs a spot store through adds, merges, filters, ageing and its size cap, and checks what it
 * still returns. Most tests build their spots from short key=value texts by way of Runner, which
 * turns a step into a store call and records the result of each add, so that later steps can name
 * a spot by the number of its add. The scenario rows compare the final listing as one string,
 * while the other tests query the store directly. Each test function or data row works on a store
 * of its own, so none depends on what another left behind.
 */
#include "cluster/kovdxdatacontainer.h"

#include <QtTest>

// Each scenario is a list of steps run against a fresh store:
//   "add src=<n> call=<c> fq=<kHz> sp=<spotter>[,<spotter>...] [min=<-m>] [mode=<m>] [band=<b>]
//        -> new|-1|same@<k>"   add a spot; "new" is a fresh id, "same@k" the id that step k
//                               received is gone and a newer one was given
//   "get@<k> valid|invalid"     getDxData with the id that step k returned
//   "filter count=<n>"          minimum spotters
//   "removeOld <s>"
// and the listing of getDxDataList(-1, -1, -1, false) afterwards, as
// "call fq spotters" entries joined by ";".
namespace {
struct Runner
{
    CKovDxDataContainer store;
    // Results of the add steps in order, -1 included, so ids.at(k) belongs to add number k counted
    // from 0. Filter, get@ and removeOld steps take no place here, nor do spots a test adds
    // straight through the store.
    QVector<int> ids;
    // Read once per Runner, so its spots are all placed against the same instant: min=-3 is 180
    // seconds before it, however long the test runs.
    QDateTime now = QDateTime::currentDateTimeUtc();

    // Cuts at spaces and then at the first '=', so a value cannot contain a space. Words without a
    // key before the '=' are dropped, and a key given twice keeps its last value.
    static QMap<QString, QString> fields(const QString &st)
    {
        QMap<QString, QString> m;
        for (const QString &part : st.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int i = part.indexOf(QLatin1Char('='));
            if (i > 0)
                m.insert(part.left(i), part.mid(i + 1));
        }
        return m;
    }

    // Keys left out of the text become empty or 0: without src the source is 0, without min the
    // time is that of the Runner, and without sp the spot has no spotter at all.
    CKovDxData spot(const QMap<QString, QString> &f) const
    {
        CKovDxData d;
        d.setValid(true);
        d.m_dxQSOSource = f.value("src").toInt();
        d.m_stCall = f.value("call");
        d.m_iFq = f.value("fq").toDouble();
        d.m_stMode = f.value("mode");
        d.m_stBand = f.value("band");
        d.m_timeUTC = now.addSecs(60 * f.value("min", "0").toInt());
        // Skipping empty parts matters for a missing sp: the loop then runs zero times instead of
        // adding one spotter with an empty call.
        for (const QString &stSp : f.value("sp").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            CDxSpotterData s;
            s.m_stCallSpotter = stSp;
            d.addSpotter(s);
        }
        return d;
    }

    // The QtTest macros used here return from this function only when they fail, so a caller that
    // must stop has to ask currentTestFailed() itself.
    void step(const QString &st)
    {
        const QStringList parts = st.split(QStringLiteral(" -> "));
        const QString stCmd = parts.at(0);
        if (stCmd.startsWith("add ")) {
            const CKovDxData d = spot(fields(stCmd.mid(4)));
            // d ends with this block while later steps still read the spot, so the store has to
            // keep a copy and not the pointer.
            const int iId = store.addDxData(&d);
            ids.append(iId);
            const QString stExpect = parts.value(1);
            if (stExpect == "-1") {
                QCOMPARE(iId, -1);
            } else {
                // "new", "same@k" and a missing expectation all come here and meet the same two
                // checks. Whether the older id is gone is shown by a get@ step.
                QVERIFY2(iId >= 0, qPrintable(st));
                // The loop stops before the last entry, which is iId itself. Rejected adds stored
                // as -1 cannot match, since iId is at least 0 here.
                for (int k = 0; k < ids.size() - 1; ++k)
                    QVERIFY2(ids.at(k) != iId, qPrintable(st)); // every update takes a new id
            }
        } else if (stCmd.startsWith("get@")) {
            const QStringList w = stCmd.split(' ');
            // "get@1" gives 1, the second add of the scenario. The add must come before this step,
            // because at() requires an index within the list.
            const int k = w.at(0).mid(4).toInt();
            const CKovDxData d = store.getDxData(ids.at(k));
            QCOMPARE(d.isValid(), w.at(1) == "valid");
            // A lookup that finds nothing answers with an invalid record whose id is -1.
            if (!d.isValid())
                QCOMPARE(d.m_IDdata, -1);
        } else if (stCmd.startsWith("filter ")) {
            // Starts from a default filter, so a step sets the spotter count alone and nothing
            // from an earlier filter step carries over.
            SDxSpotFilter f;
            f.m_iCountSpotters = fields(stCmd.mid(7)).value("count").toInt();
            store.setFilter(f);
        } else if (stCmd.startsWith("removeOld ")) {
            store.removeOld(stCmd.mid(10).toInt());
        } else {
            QFAIL(qPrintable("unknown step " + st));
        }
    }

    // Keeps the order the store returns, so an expected listing fixes the order as well as the
    // content. In the default number format 14025.0 appears as 14025, while 14025.2 keeps its
    // decimal. A store with nothing to list gives an empty string.
    QString listing() const
    {
        QStringList out;
        for (const CKovDxData &d : store.getDxDataList(-1, -1, -1, false))
            out << QStringLiteral("%1 %2 %3").arg(d.m_stCall).arg(d.m_iFq).arg(d.spotterCount());
        return out.join(';');
    }
};
} // namespace

// QtTest calls a slot once for each row of the slot with the same name plus _data. Columns are
// fetched by name, but the values of a row are matched to them by position.
class TstSpotStore : public QObject
{
    Q_OBJECT
private slots:
    void scenarios_data();
    void scenarios();
    void mergeTakesReportFields();
    void maxCountKeepsNewest();
    void clusterOnlySkipsOwnSources();
    void firstIdSkipsOlder();
    void onePerCallByFrequency();
    void frequencyRange();
    void nullSpotIsRejected();
    void filter_data();
    void filter();
    void filterAssignmentKeepsKnownModes();
    void maxAgeSkipsOldMinutes();
    void capDropsTheLeastRecent();
    void capKeepsIndexesWholeThroughCompaction();
};

void TstSpotStore::scenarios_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("listing");

    QTest::newRow("telnet: two spotters, two entries")
        << QStringList {"add src=1 call=DL1AA fq=14025.0 sp=W1AW -> new",
                        "add src=1 call=DL1AA fq=14026.5 sp=K1TTT -> new"}
        << "DL1AA 14025 1;DL1AA 14026.5 1";
    QTest::newRow("telnet: same spotter again is a duplicate")
        << QStringList {"add src=1 call=DL1AA fq=14025.0 sp=W1AW -> new",
                        "add src=1 call=DL1AA fq=14025.0 sp=W1AW -> -1"}
        << "DL1AA 14025 1";
    QTest::newRow("telnet: far apart is not a duplicate")
        << QStringList {"add src=1 call=DL1AA fq=7005 sp=W1AW -> new", "add src=1 call=DL1AA fq=14025 sp=W1AW -> new"}
        << "DL1AA 7005 1;DL1AA 14025 1";
    // 14025.0 and 14025.2 have one vote each, so the entry stays at 14025 although its spotter
    // count rises to 2. The merge also retires the first id.
    QTest::newRow("rbn: one entry, frequency needs two votes")
        << QStringList {"add src=2 call=DL1AA fq=14025.0 sp=W1AW -> new",
                        "add src=2 call=DL1AA fq=14025.2 sp=K1TTT -> same@0", "get@0 invalid", "get@1 valid"}
        << "DL1AA 14025 2";
    // K1TTT and N1MM both name 14025.2, which makes two votes against one for 14025.0.
    QTest::newRow("rbn: second vote moves the frequency")
        << QStringList {"add src=2 call=DL1AA fq=14025.0 sp=W1AW -> new",
                        "add src=2 call=DL1AA fq=14025.2 sp=K1TTT -> same@0",
                        "add src=2 call=DL1AA fq=14025.2 sp=N1MM -> same@1"}
        << "DL1AA 14025.2 3";
    QTest::newRow("rbn: merge from an older minute moves the entry")
        << QStringList {"add src=2 call=DL1AA fq=14025.0 sp=W1AW min=-3 -> new",
                        "add src=2 call=DL1AA fq=14025.1 sp=K1TTT -> same@0", "get@0 invalid", "get@1 valid"}
        << "DL1AA 14025 2";
    // Three frequencies with one vote each leave the first one, 14025. A single entry with 3
    // spotters shows that no copy stayed behind in the minute it was moved from.
    QTest::newRow("rbn: an entry moved into the new minute merges once")
        << QStringList {"add src=2 call=DL1AA fq=14025.0 sp=W1AW min=-3 -> new",
                        "add src=2 call=DL1AA fq=14030.0 sp=K1TTT min=-3 -> same@0",
                        "add src=2 call=DL1AA fq=14026.0 sp=N1MM -> same@1"}
        << "DL1AA 14025 3";
    // One report from source 0 moves the entry from 7005 to 7010, where an RBN report would need a
    // second vote. It merges across sources too, here into a telnet entry.
    QTest::newRow("log bar: 100 votes win at once") << QStringList {"add src=1 call=DL1AA fq=7005 sp=W1AW -> new",
                                                                    "add src=0 call=DL1AA fq=7010 sp=DL0ME -> same@0"}
                                                    << "DL1AA 7010 2";
    QTest::newRow("log bar: more than 1000 kHz away is left alone")
        << QStringList {"add src=1 call=DL1AA fq=3505 sp=W1AW -> new", "add src=0 call=DL1AA fq=7010 sp=DL0ME -> new"}
        << "DL1AA 3505 1;DL1AA 7010 1";
    // The repeat is a merge with a new id, not a -1 as for telnet, yet DL0ME still counts as one
    // spotter.
    QTest::newRow("grabbed calls merge their reports")
        << QStringList {"add src=5 call=DL1AA fq=14070 sp=DL0ME -> new",
                        "add src=5 call=DL1AA fq=14070 sp=DL0ME -> same@0"}
        << "DL1AA 14070 1";
    QTest::newRow("rbn and telnet of one call stay apart")
        << QStringList {"add src=2 call=DL1AA fq=14025 sp=W1AW -> new", "add src=1 call=DL1AA fq=14025 sp=W1AW -> new"}
        << "DL1AA 14025 1;DL1AA 14025 1";
    // A spot below the limit is stored and gets an id although it is not listed: after two reports
    // it has 2 of the 3 spotters needed.
    QTest::newRow("rbn count filter: listed after the third spotter")
        << QStringList {"filter count=3", "add src=2 call=DL1AA fq=14025 sp=W1AW -> new",
                        "add src=2 call=DL1AA fq=14025 sp=K1TTT -> same@1"}
        << "";
    QTest::newRow("rbn count filter: third spotter merges")
        << QStringList {"filter count=3", "add src=2 call=DL1AA fq=14025 sp=W1AW -> new",
                        "add src=2 call=DL1AA fq=14025 sp=K1TTT -> same@1",
                        "add src=2 call=DL1AA fq=14025 sp=N1MM -> same@2"}
        << "DL1AA 14025 3";
    // The spot is already stored when the limit arrives, so the filter has to act on held entries
    // and not just on new ones.
    QTest::newRow("filter change rebuilds the view")
        << QStringList {"add src=2 call=DL1AA fq=14025 sp=W1AW -> new", "filter count=3"} << "";
    QTest::newRow("removeOld 0 empties the store")
        << QStringList {"add src=1 call=DL1AA fq=14025 sp=W1AW -> new",
                        "add src=1 call=EA8AA fq=7005 sp=W1AW min=-20 -> new", "removeOld 0", "get@0 invalid"}
        << "";
    QTest::newRow("removeOld 900 drops only minutes 15 or more ago") << QStringList {
        "add src=1 call=DL1AA fq=14025 sp=W1AW -> new", "add src=1 call=EA8AA fq=7005 sp=W1AW min=-20 -> new",
        "removeOld 900", "get@1 invalid", "get@0 valid"} << "DL1AA 14025 1";
    // Age goes by whole minutes: 900 / 60 = 15, so the entry of minute 15 goes and that of minute
    // 14 stays.
    QTest::newRow("removeOld 900 drops minute 15, keeps minute 14") << QStringList {
        "add src=1 call=DL1AA fq=14025 sp=W1AW min=-15 -> new", "add src=1 call=EA8AA fq=7005 sp=W1AW min=-14 -> new",
        "removeOld 900", "get@0 invalid", "get@1 valid"} << "EA8AA 7005 1";
}

void TstSpotStore::scenarios()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, listing);
    // The spots are placed against the clock at the start and removeOld
    // reads the clock again: a scenario begun in the last seconds of a
    // minute could see the minute turn between the two, so it starts in the
    // next one.
    while (QDateTime::currentDateTimeUtc().time().second() >= 58)
        QTest::qSleep(100);
    // Must follow the wait above, because constructing the Runner reads the clock that the spots
    // are placed against.
    Runner r;
    for (const QString &st : steps) {
        r.step(st);
        // Later steps build on the ids and merges of earlier ones, so the first failure ends the
        // row.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(r.listing(), listing);
}

void TstSpotStore::mergeTakesReportFields()
{
    Runner r;
    r.step("add src=2 call=DL1AA fq=14025 sp=W1AW mode=CW");
    // The report differs in mode and lies a minute after the first, so the checks below can tell
    // whose values the merged entry holds.
    CKovDxData d = r.spot(Runner::fields("src=2 call=DL1AA fq=14025.1 sp=K1TTT mode=RTTY min=1"));
    d.m_dxQSOState = DxNewDxcc;
    const int iId = r.store.addDxData(&d);
    const CKovDxData stored = r.store.getDxData(iId);
    QCOMPARE(stored.m_stMode, QString("RTTY"));
    QCOMPARE(stored.m_dxQSOState, int(DxNewDxcc));
    QCOMPARE(stored.m_timeUTC, d.m_timeUTC);
    QCOMPARE(stored.m_IDdata, iId);
    QCOMPARE(stored.spotterCount(), 2);
    // The caller's record is left unchanged.
    QCOMPARE(d.m_IDdata, -1);
}

void TstSpotStore::maxCountKeepsNewest()
{
    Runner r;
    for (int i = 0; i < 25; ++i)
        r.step(QStringLiteral("add src=1 call=C%1 fq=%2 sp=W1AW").arg(i).arg(7000 + i * 10));
    const QList<CKovDxData> lst = r.store.getDxDataList(10, -1, -1, false);
    // A limit of 10 on 25 spots leaves out the first 15, C0 to C14. The rest is still listed
    // oldest first.
    QCOMPARE(lst.size(), 10);
    QCOMPARE(lst.first().m_stCall, QString("C15"));
    QCOMPARE(lst.last().m_stCall, QString("C24"));
    QCOMPARE(r.store.getDxDataList(-1, -1, -1, false).size(), 25);
}

void TstSpotStore::clusterOnlySkipsOwnSources()
{
    Runner r;
    for (int src = 0; src <= 6; ++src)
        r.step(QStringLiteral("add src=%1 call=S%1 fq=14000 sp=W1AW").arg(src));
    // Sources 0, 4 and 5 drop out when the last argument is true. The first id of 0 cuts nothing,
    // since step() has checked that the ids are 0 or more.
    QStringList calls;
    for (const CKovDxData &d : r.store.getDxDataList(-1, 0, -1, true))
        calls << d.m_stCall;
    QCOMPARE(calls, QStringList({"S1", "S2", "S3", "S6"}));
}

void TstSpotStore::firstIdSkipsOlder()
{
    Runner r;
    r.step("add src=1 call=A fq=7000 sp=W1AW");
    r.step("add src=1 call=B fq=7001 sp=W1AW");
    r.step("add src=1 call=C fq=7002 sp=W1AW");
    // The bound is inclusive: the spot that has this id is the first one returned.
    const QList<CKovDxData> lst = r.store.getDxDataList(-1, r.ids.at(1), -1, false);
    QCOMPARE(lst.size(), 2);
    QCOMPARE(lst.at(0).m_stCall, QString("B"));
}

void TstSpotStore::onePerCallByFrequency()
{
    Runner r;
    r.step("add src=2 call=DL1AA fq=14020 sp=W1AW min=-2");
    r.step("add src=1 call=DL1AA fq=14030 sp=K1TTT min=-1"); // telnet replaces the RBN entry
    r.step("add src=1 call=K1ABC fq=14050 sp=W1AW min=-2");
    r.step("add src=2 call=K1ABC fq=14051 sp=N1MM"); // RBN never replaces
    // Source 0 has to come first here. Added after the telnet spot it would merge into it, as the
    // log bar scenario shows, and there would be no second entry to choose from.
    r.step("add src=0 call=EA8AA fq=14040 sp=DL0ME min=-2");
    r.step("add src=1 call=EA8AA fq=14041 sp=W1AW"); // a log-bar entry is never replaced
    const QList<CKovDxData> lst = r.store.getDxDataByFq(14000, 14100, -1, 600, true);
    QStringList got;
    for (const CKovDxData &d : lst)
        got << QStringLiteral("%1 %2 %3").arg(d.m_stCall).arg(d.m_dxQSOSource).arg(d.m_iFq);
    // One entry per call remains, sorted by frequency and not by time: 14030, 14040, 14050.
    QCOMPARE(got, QStringList({"DL1AA 1 14030", "EA8AA 0 14040", "K1ABC 1 14050"}));
    // Without that choice all six reports come back, so it is made by the query and the store
    // still holds both entries of each call.
    QCOMPARE(r.store.getDxDataByFq(14000, 14100, -1, 600, false).size(), 6);
}

void TstSpotStore::frequencyRange()
{
    Runner r;
    r.step("add src=1 call=A fq=7000 sp=W1AW");
    r.step("add src=1 call=B fq=7010 sp=W1AW");
    r.step("add src=1 call=C fq=7020 sp=W1AW");
    // Both ends belong to the range: 7010 and 7020 are returned, 7000 is not.
    const QList<CKovDxData> lst = r.store.getDxDataByFq(7010, 7020, -1, -1, false);
    QCOMPARE(lst.size(), 2);
    QCOMPARE(lst.at(0).m_stCall, QString("B"));
    QCOMPARE(lst.at(1).m_stCall, QString("C"));
}

void TstSpotStore::nullSpotIsRejected()
{
    CKovDxDataContainer store;
    QCOMPARE(store.addDxData(nullptr), -1);
    // The rejected add handed out no id, so even 0, the lowest valid one, finds nothing.
    QVERIFY(!store.getDxData(0).isValid());
}

void TstSpotStore::filter_data()
{
    QTest::addColumn<QString>("spot");
    QTest::addColumn<QStringList>("bands");
    QTest::addColumn<bool>("hideUndef");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<bool>("passes");
    // An empty list of bands or modes means no restriction. OTHER stands for modes outside the
    // known list as well as for an empty mode, and "All modes" lets a spot pass whatever else the
    // list holds.
    const QStringList none;
    QTest::newRow("no filter") << "src=1 sp=W1AW mode=CW band=20m" << none << false << none << true;
    QTest::newRow("no spotters never pass") << "src=1 mode=CW band=20m" << none << false << none << false;
    QTest::newRow("band listed") << "src=1 sp=W1AW band=20m" << QStringList {"20m"} << false << none << true;
    QTest::newRow("band not listed") << "src=1 sp=W1AW band=40m" << QStringList {"20m"} << false << none << false;
    QTest::newRow("no band with band filter") << "src=1 sp=W1AW" << QStringList {"20m"} << false << none << true;
    QTest::newRow("no band hidden") << "src=1 sp=W1AW" << QStringList {"20m"} << true << none << false;
    QTest::newRow("PSK31 is OTHER") << "src=1 sp=W1AW mode=PSK31" << none << false << QStringList {"OTHER"} << true;
    QTest::newRow("PSK31 fails CW") << "src=1 sp=W1AW mode=PSK31" << none << false << QStringList {"CW"} << false;
    QTest::newRow("CW passes CW") << "src=1 sp=W1AW mode=CW" << none << false << QStringList {"CW"} << true;
    QTest::newRow("CW fails OTHER") << "src=1 sp=W1AW mode=CW" << none << false << QStringList {"OTHER"} << false;
    QTest::newRow("empty mode is OTHER") << "src=1 sp=W1AW" << none << false << QStringList {"OTHER"} << true;
    QTest::newRow("All modes") << "src=1 sp=W1AW mode=PSK31" << none << false << QStringList {"CW", "All modes"}
                               << true;
}

// Puts the same spot to the filter directly and then through a store, so the two answers have to
// agree.
void TstSpotStore::filter()
{
    QFETCH(QString, spot);
    QFETCH(QStringList, bands);
    QFETCH(bool, hideUndef);
    QFETCH(QStringList, modes);
    QFETCH(bool, passes);
    Runner r;
    SDxSpotFilter f;
    f.m_lstBands = bands;
    f.m_bHideUndefBands = hideUndef;
    f.m_lstModes = modes;
    QCOMPARE(f.passes(r.spot(Runner::fields(spot + " call=DL1AA fq=14025"))), passes);

    r.store.setFilter(f);
    const CKovDxData d = r.spot(Runner::fields(spot + " call=DL1AA fq=14025"));
    r.store.addDxData(&d);
    QCOMPARE(r.store.getDxDataList(-1, -1, -1, false).size(), passes ? 1 : 0);
}

void TstSpotStore::filterAssignmentKeepsKnownModes()
{
    SDxSpotFilter a;
    SDxSpotFilter b;
    b.m_lstKnownModes = QStringList {"PSK31"};
    b.m_iCountSpotters = 4;
    // Assignment takes over the settings but leaves the known modes of the target as they were;
    // the copy constructor below takes both.
    a = b;
    QCOMPARE(a.m_iCountSpotters, 4);
    QCOMPARE(a.m_lstKnownModes, QStringList({"CW", "RTTY", "FT8", "FT4", "SSB"}));
    const SDxSpotFilter c(b);
    QCOMPARE(c.m_lstKnownModes, QStringList {"PSK31"});
    CKovDxDataContainer store;
    // b knows only PSK31, yet the store goes on counting PSK31 as other and CW as known, so
    // setFilter() leaves the store's own list in place.
    store.setFilter(b);
    QVERIFY(store.isOtherMode("PSK31"));
    QVERIFY(!store.isOtherMode("CW"));
    QVERIFY(store.isOtherMode(QString()));
}

void TstSpotStore::maxAgeSkipsOldMinutes()
{
    Runner r;
    r.step("add src=1 call=OLD fq=7000 sp=W1AW min=-30");
    r.step("add src=1 call=NEW fq=7001 sp=W1AW");
    // 600 seconds is 10 minutes, so the spot from 30 minutes ago is left out though the store
    // still holds it.
    const QList<CKovDxData> lst = r.store.getDxDataList(-1, -1, 600, false);
    QCOMPARE(lst.size(), 1);
    QCOMPARE(lst.at(0).m_stCall, QString("NEW"));
}

// The slots defined below this line run as well, since moc needs just their declarations in the
// class.
QTEST_GUILESS_MAIN(TstSpotStore)
#include "tst_spotstore.moc"

// Beyond the cap the entry added or updated longest ago goes, whatever its
// minute; an entry that a later report updated counts as new.
void TstSpotStore::capDropsTheLeastRecent()
{
    Runner r;
    QCOMPARE(r.store.maxSpots(), CKovDxDataContainer::kDefaultMaxSpots);
    r.store.setMaxSpots(100);
    // Takes ids index 0, so C0 to C89 follow at 1 to 90, the renewal at 91 and C90 to C139 at 92
    // to 141. The checks below rely on this numbering.
    r.step("add src=2 call=RB1AA fq=14020 sp=W1AW min=-3");
    // The minutes cycle through 0, -1 and -2, so an entry's minute says nothing about how recently
    // it was added.
    for (int i = 0; i < 90; ++i)
        r.step(QStringLiteral("add src=1 call=C%1 fq=%2 sp=W1AW min=%3").arg(i).arg(7000 + i).arg(-(i % 3)));
    // The skimmer's entry is the oldest; a second skimmer's report renews it.
    r.step("add src=2 call=RB1AA fq=14020 sp=DL8LAS min=-3 -> same@0");
    for (int i = 90; i < 140; ++i)
        r.step(QStringLiteral("add src=1 call=C%1 fq=%2 sp=W1AW min=%3").arg(i).arg(7000 + i).arg(-(i % 3)));
    QCOMPARE(r.store.count(), 100);
    QStringList calls;
    for (const CKovDxData &d : r.store.getDxDataList(-1, -1, -1, false))
        calls << d.m_stCall;
    QCOMPARE(calls.size(), 100);
    QVERIFY(calls.contains(QStringLiteral("RB1AA")));
    // Of the 100 places, C90 to C139 take 50 and the renewed RB1AA one. The 49 left go to the
    // newest of the first batch, C41 to C89, so C40 is the last one dropped.
    QVERIFY(!calls.contains(QStringLiteral("C40")) && calls.contains(QStringLiteral("C41")));
    QVERIFY(!r.store.getDxData(r.ids.at(41)).isValid()); // C40
    QVERIFY(r.store.getDxData(r.ids.at(42)).isValid());
    QVERIFY(r.store.isListed(r.ids.last()));
    QVERIFY(!r.store.isListed(r.ids.at(1)));
    // 100 new calls fill the whole cap and push out everything held before, the renewed entry
    // included.
    for (int i = 0; i < 100; ++i)
        r.step(QStringLiteral("add src=1 call=D%1 fq=%2 sp=W1AW").arg(i).arg(3500 + i));
    QCOMPARE(r.store.count(), 100);
    QVERIFY(!r.store.getDxData(r.ids.at(91)).isValid()); // the renewed skimmer entry, 100 adds ago
}

// A flood through one minute: records dropped by the cap are emptied and
// the bucket compacted; every query still finds exactly what is held, and
// a report merges into an entry that a compaction moved.
void TstSpotStore::capKeepsIndexesWholeThroughCompaction()
{
    Runner r;
    r.store.setMaxSpots(500);
    // Frequencies repeat every 300 calls and reach 14299 at most, so the range query up to 14300
    // below covers them all.
    for (int i = 0; i < 5000; ++i)
        r.step(QStringLiteral("add src=2 call=F%1 fq=%2 sp=W1AW").arg(i).arg(14000 + i % 300));
    QCOMPARE(r.store.count(), 500);
    const QList<CKovDxData> lst = r.store.getDxDataList(-1, -1, -1, false);
    QCOMPARE(lst.size(), 500);
    // 5000 adds with a cap of 500 leave the last 500, F4500 to F4999, in the order they were
    // added.
    QCOMPARE(lst.first().m_stCall, QStringLiteral("F4500"));
    QCOMPARE(lst.last().m_stCall, QStringLiteral("F4999"));
    QCOMPARE(r.store.getDxDataByFq(14000, 14300, -1, -1, false).size(), 500);
    QCOMPARE(r.store.getDxData(r.ids.at(4600)).m_stCall, QStringLiteral("F4600"));
    r.step("add src=2 call=F4600 fq=14000 sp=DL8LAS -> same@4600");
    // F4600 was stored at 14000 + 4600 % 300 = 14100. The report at 14000 still joins it, which
    // gives 2 spotters and leaves the count at 500.
    const CKovDxData merged = r.store.getDxData(r.ids.last());
    QCOMPARE(merged.m_stCall, QStringLiteral("F4600"));
    QCOMPARE(merged.spotterCount(), 2);
    QCOMPARE(r.store.count(), 500);
    r.store.removeOld(0);
    QCOMPARE(r.store.count(), 0);
}

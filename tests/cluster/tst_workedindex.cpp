#include "cluster/workedindex.h"
#include "logbook/qsodata.h"

#include <QtTest>

namespace {
QsoData qso(const QString &stCall, const QString &stBand, const QString &stMode, uint uiPfx)
{
    QsoData q;
    q.stCall = stCall;
    q.stBand = stBand;
    q.stMode = stMode;
    q.uiDxPfx = uiPfx;
    return q;
}
} // namespace

class TstWorkedIndex : public QObject
{
    Q_OBJECT
private slots:
    void init() { CWorkedIndex::instance().clear(); }
    void qsoState_data();
    void qsoState();
    void countryZeroCountsLikeAnyOther();
    void addTwiceRemoveOnce();
    void removingUnknownDoesNothing();
    void contestState_data();
    void contestState();
    void contestQsoCountsAndUncounts();
    void secondListGivesNewQso();
};

void TstWorkedIndex::qsoState_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("state");
    // The log holds DL1AA on 20m in BPSK, country 230.
    QTest::newRow("same band, normalised mode") << "DL1AA"
                                                << "20m"
                                                << "PSK" << 230 << 0;
    QTest::newRow("same band, same legacy mode") << "DL1AA"
                                                 << "20m"
                                                 << "BPSK" << 230 << 0;
    QTest::newRow("other band") << "DL1AA"
                                << "40m"
                                << "PSK" << 230 << 1;
    QTest::newRow("other mode") << "DL1AA"
                                << "20m"
                                << "CW" << 230 << 1;
    QTest::newRow("new call, country worked") << "DL2BB"
                                              << "20m"
                                              << "CW" << 230 << 1;
    QTest::newRow("new call, new country") << "EA8AA"
                                           << "20m"
                                           << "CW" << 29 << 101;
    QTest::newRow("new call, no country") << "EA8AA"
                                          << "20m"
                                          << "CW" << 0 << -1;
}

void TstWorkedIndex::qsoState()
{
    QFETCH(QString, call);
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(int, country);
    QFETCH(int, state);
    CWorkedIndex &w = CWorkedIndex::instance();
    w.addQso(qso("DL1AA", "20m", "BPSK", 230));
    QCOMPARE(int(w.qsoState(call, mode, band, country)), state);
}

void TstWorkedIndex::countryZeroCountsLikeAnyOther()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.addQso(qso("XX1X", "20m", "CW", 0));
    QCOMPARE(int(w.qsoState("EA8AA", "CW", "20m", 0)), 1);
}

void TstWorkedIndex::addTwiceRemoveOnce()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    const QsoData q = qso("DL1AA", "20m", "CW", 230);
    w.addQso(q);
    w.addQso(q);
    w.removeQso(q);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), 0);
    w.removeQso(q);
    QCOMPARE(int(w.qsoState("DL1AA", "CW", "20m", 230)), 101);
    QCOMPARE(w.callCount(), 0);
    QCOMPARE(w.countryCount(), 0);
}

void TstWorkedIndex::removingUnknownDoesNothing()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.addQso(qso("DL1AA", "20m", "CW", 230));
    w.removeQso(qso("EA8AA", "40m", "SSB", 29));
    QCOMPARE(w.callCount(), 1);
    QCOMPARE(w.callBandModeCount(), 1);
    QCOMPARE(w.countryCount(), 1);
}

void TstWorkedIndex::contestState_data()
{
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("state");
    QTest::newRow("20m quoted, CW") << "20m"
                                    << "CW" << 2;
    QTest::newRow("40m, CW") << "40m"
                             << "CW" << 2;
    QTest::newRow("80m not in rules") << "80m"
                                      << "CW" << 4;
    QTest::newRow("SSB not in rules") << "20m"
                                      << "SSB" << 4;
}

void TstWorkedIndex::contestState()
{
    QFETCH(QString, band);
    QFETCH(QString, mode);
    QFETCH(int, state);
    CWorkedIndex &w = CWorkedIndex::instance();
    w.setContestBandsModes(QStringList {"'20m'", "40m", "''"}, QStringList {"CW", "'"});
    QCOMPARE(int(w.contestState("DL1AA#" + band + "#" + mode, mode, band)), state);
}

void TstWorkedIndex::contestQsoCountsAndUncounts()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.setContestBandsModes(QStringList {"20m"}, QStringList {"CW"});
    w.clearContestLists(QString(), QString());
    const QsoData q = qso("DL1AA", "20m", "CW", 230);
    w.addContestQso(q, "DL1AA#20m#CW", QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 0);
    w.removeContestQso(q, "DL1AA#20m#CW", QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 2);
    w.addContestQso(q, "DL1AA#20m#CW", QString());
    w.clearContestLists(QString(), QString());
    QCOMPARE(int(w.contestState("DL1AA#20m#CW", "CW", "20m")), 2);
}

void TstWorkedIndex::secondListGivesNewQso()
{
    CWorkedIndex &w = CWorkedIndex::instance();
    w.setContestBandsModes(QStringList {"20m"}, QStringList {"PSK"});
    w.addContestQso(QsoData(), QString(), "DL1AA");
    // Contest modes are stored as given, the asked mode is normalised.
    QCOMPARE(int(w.contestState("DL1AA", "BPSK", "20m")), 1);
}

QTEST_GUILESS_MAIN(TstWorkedIndex)
#include "tst_workedindex.moc"

/*
 * Builds spot records in memory and checks what they do when written to JSON and read back, passed
 * through a QVariant, copied, or asked for their spotters as text. Each test makes its own
 * records, so the tests share no state and can run in any order. Slots ending in _data fill a
 * table first, and the slot of the same base name then runs once per row and picks up the columns
 * with QFETCH by name and type.
 */
#include "cluster/kovdxdata.h"

#include <QJsonArray>
#include <QtTest>

namespace {
// The count is not set here, so it keeps the default of a fresh CDxSpotterData. The merging tests
// rely on that default being 1.
CDxSpotterData spotter(const QString &stCall, double dDistance, int iSnr = 0, const QString &stInfo = QString())
{
    CDxSpotterData s;
    s.m_stCallSpotter = stCall;
    s.m_iDistance = dDistance;
    s.m_iSnr = iSnr;
    s.m_stInfo = stInfo;
    return s;
}
} // namespace

class TstKovDxData : public QObject
{
    Q_OBJECT
private slots:
    void defaultRecordWritesOnlyFixedKeys();
    void zonesBelowOneAreNotWritten_data();
    void zonesBelowOneAreNotWritten();
    void jsonRoundTripKeepsFieldsAndTime();
    void readingSpottersTwiceMergesCounts();
    void addingKnownSpotterReplacesAndSums();
    void spotterText_data();
    void spotterText();
    void farthestSpotter();
    void copyDoesNotTakeParent();
    void fromVariant();
    void wrongJsonTypesTakeConversionDefault();
};

void TstKovDxData::defaultRecordWritesOnlyFixedKeys()
{
    CKovDxData d;
    const QJsonObject o = d.toJsonObj();
    // The expected list follows QString's code unit order, where capital letters come before small
    // ones: "m_ID" sorts before "m_bM", and "m_bM" before "m_bV".
    QStringList keys = o.keys();
    keys.sort();
    QCOMPARE(keys, QStringList({"m_IDdata", "m_bModeByBandPlan", "m_bValid", "m_dxQSOSource", "m_dxQSOState"}));
    // A missing key would read as 0, so -1 also proves that the key was written. The flag below is
    // read with a default of true for the same reason: false can only come from the object itself.
    QCOMPARE(o.value("m_IDdata").toInt(), -1);
    QCOMPARE(o.value("m_bValid").toBool(true), false);
    QCOMPARE(o.value("m_dxQSOState").toInt(), -1);
    QCOMPARE(o.value("m_dxQSOSource").toInt(), -1);
}

void TstKovDxData::zonesBelowOneAreNotWritten_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("written");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("40") << 40 << true;
}

void TstKovDxData::zonesBelowOneAreNotWritten()
{
    QFETCH(int, zone);
    QFETCH(bool, written);
    CKovDxData d;
    d.m_iCqZone = zone;
    d.m_iItuZone = zone;
    const QJsonObject o = d.toJsonObj();
    QCOMPARE(o.contains("m_iCqZone"), written);
    QCOMPARE(o.contains("m_iItuZone"), written);
    CKovDxData back;
    // A value other than the default shows that reading a record without the key resets the zone
    // to -1 instead of keeping the old 7. A zone of 0 therefore comes back as -1, while 1 and 40
    // come back unchanged.
    back.m_iCqZone = 7;
    back.fromJsonObj(o);
    QCOMPARE(back.m_iCqZone, written ? zone : -1);
    QCOMPARE(back.m_iItuZone, written ? zone : -1);
}

void TstKovDxData::jsonRoundTripKeepsFieldsAndTime()
{
    CKovDxData d;
    d.m_IDdata = 12;
    d.m_bValid = true;
    d.m_stCall = "DL1ABC";
    d.m_iFq = 14025.5;
    d.m_timeUTC = QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56), Qt::UTC);
    d.m_stMode = "CW";
    d.m_stBand = "20m";
    d.m_stDxcc = "230";
    d.m_dxQSOSource = DxSourceTelnet;
    d.m_dxQSOState = DxNewDxcc;
    d.addSpotter(spotter("W1AW", 6000, 12, "tnx"));
    CKovDxData back;
    back.fromJsonObj(d.toJsonObj());
    QCOMPARE(back.m_IDdata, 12);
    QVERIFY(back.isValid());
    QCOMPARE(back.m_stCall, QString("DL1ABC"));
    QCOMPARE(back.m_iFq, 14025.5);
    // The same instant, whatever the local time zone.
    QCOMPARE(back.m_timeUTC.toMSecsSinceEpoch(), d.m_timeUTC.toMSecsSinceEpoch());
    QCOMPARE(back.m_stMode, QString("CW"));
    QCOMPARE(back.m_stBand, QString("20m"));
    QCOMPARE(back.m_stDxcc, QString("230"));
    QCOMPARE(back.m_dxQSOSource, int(DxSourceTelnet));
    QCOMPARE(back.m_dxQSOState, int(DxNewDxcc));
    QCOMPARE(back.spotterCount(), 1);
    QCOMPARE(back.spotters().at(0).m_stInfo, QString("tnx"));
    QCOMPARE(back.spotters().at(0).m_iSnr, 12);
}

void TstKovDxData::readingSpottersTwiceMergesCounts()
{
    CKovDxData d;
    d.addSpotter(spotter("W1AW", 100));
    d.addSpotter(spotter("K1TTT", 200));
    const QJsonObject o = d.toJsonObj();
    QCOMPARE(o.value("m_listSpotters").toArray().size(), 2);
    // A count of 1 is left out of the JSON, so the reader has to take a missing count as 1.
    QVERIFY(!o.value("m_listSpotters").toArray().at(0).toObject().contains("m_iCount"));

    CKovDxData fresh;
    fresh.fromJsonObj(o);
    QCOMPARE(fresh.spotterCount(), 2);
    QCOMPARE(fresh.spotters().at(0).m_iCount, 1);
    QCOMPARE(fresh.spotters().at(1).m_iCount, 1);
    // Reading does not clear the spotter list; it adds to it. The same two calls arrive again with
    // a count of 1 each, so the list stays at two entries and each count becomes 1 + 1 = 2.
    fresh.fromJsonObj(o);
    QCOMPARE(fresh.spotterCount(), 2);
    QCOMPARE(fresh.spotters().at(0).m_iCount, 2);
    QCOMPARE(fresh.spotters().at(1).m_iCount, 2);
}

void TstKovDxData::addingKnownSpotterReplacesAndSums()
{
    CKovDxData d;
    d.addSpotter(spotter("W1AW", 100, 5, "first"));
    d.addSpotter(spotter("K1TTT", 300));
    // The call decides whether a spotter is known. The entry keeps its place at index 0 and takes
    // the new text and dB value, but its count is added up: 1 from the first report plus 3 from
    // this one gives 4.
    CDxSpotterData again = spotter("W1AW", 100, 9, "second");
    again.m_iCount = 3;
    d.addSpotter(again);
    QCOMPARE(d.spotterCount(), 2);
    QCOMPARE(d.spotters().at(0).m_stInfo, QString("second"));
    QCOMPARE(d.spotters().at(0).m_iSnr, 9);
    QCOMPARE(d.spotters().at(0).m_iCount, 4);
}

void TstKovDxData::spotterText_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<bool>("withDistance");
    QTest::addColumn<QString>("expected");
    // K1TTT is added second and yet expected first, so the text does not follow the order of
    // adding. A maximum of -1 means no limit, and 120.4 km is printed as 120 km.
    QTest::newRow("rbn with distance") << int(DxSourceRbn) << -1 << true << "K1TTT 20 dB | 3000 km\nW1AW 7 dB | 120 km";
    QTest::newRow("rbn without distance") << int(DxSourceRbn) << -1 << false << "K1TTT 20 dB\nW1AW 7 dB";
    QTest::newRow("rbn one line") << int(DxSourceRbn) << 1 << false << "K1TTT 20 dB";
    // Away from RBN the line carries the spotter's comment, and asking for the distance adds
    // nothing to it.
    QTest::newRow("telnet") << int(DxSourceTelnet) << -1 << true << "K1TTT far\nW1AW near";
    QTest::newRow("zero lines") << int(DxSourceTelnet) << 0 << true << "";
}

void TstKovDxData::spotterText()
{
    QFETCH(int, source);
    QFETCH(int, maxCount);
    QFETCH(bool, withDistance);
    QFETCH(QString, expected);
    CKovDxData d;
    d.m_dxQSOSource = source;
    d.addSpotter(spotter("W1AW", 120.4, 7, "near"));
    d.addSpotter(spotter("K1TTT", 3000, 20, "far"));
    QCOMPARE(d.spotterText(maxCount, withDistance), expected);
}

void TstKovDxData::farthestSpotter()
{
    CKovDxData d;
    QVERIFY(d.farthestSpotter() == nullptr);
    d.addSpotter(spotter("W1AW", 500));
    // The farthest spotter sits in the middle, so a result that merely took the first or last
    // entry would fail.
    d.addSpotter(spotter("K1TTT", 9000));
    d.addSpotter(spotter("N1MM", 20));
    QVERIFY(d.farthestSpotter());
    QCOMPARE(d.farthestSpotter()->m_stCallSpotter, QString("K1TTT"));
}

void TstKovDxData::copyDoesNotTakeParent()
{
    QObject owner;
    // The owner deletes this record at the end of the test, so there is no delete here.
    auto *pOriginal = new CKovDxData(&owner);
    pOriginal->m_stCall = "EA8AA";
    CKovDxData copy(*pOriginal);
    QVERIFY(copy.parent() == nullptr);
    QCOMPARE(copy.m_stCall, QString("EA8AA"));
    QObject other;
    // Declared after its parent, so it is destroyed first and leaves the parent's child list. In
    // the other order the parent would try to delete an object on the stack.
    CKovDxData assigned(&other);
    assigned = *pOriginal;
    QCOMPARE(assigned.parent(), &other);
    QCOMPARE(assigned.m_stCall, QString("EA8AA"));
}

void TstKovDxData::fromVariant()
{
    registerDxDataMetaTypes();
    CKovDxData d;
    d.m_stCall = "JA1XYZ";
    d.m_IDdata = 5;
    d.setValid(true);
    CKovDxData back;
    back.fromVarian(d.toVariant());
    QCOMPARE(back.m_stCall, QString("JA1XYZ"));
    QCOMPARE(back.m_IDdata, 5);

    // A variant of a foreign type must reset the record filled just above, not leave the old call
    // and id standing.
    back.fromVarian(QVariant(42));
    QVERIFY(!back.isValid());
    QCOMPARE(back.m_IDdata, -1);
    QVERIFY(back.m_stCall.isEmpty());
}

void TstKovDxData::wrongJsonTypesTakeConversionDefault()
{
    QJsonObject o;
    // A value of the wrong type is not treated like an absent one: the id becomes 0, the
    // conversion's default, and not the -1 of a fresh record. The unreadable time becomes an
    // invalid one, which is then left out when writing.
    o.insert("m_IDdata", "seven");
    o.insert("m_stCall", 12);
    o.insert("m_timeUTC", "not a time");
    CKovDxData d;
    d.fromJsonObj(o);
    QCOMPARE(d.m_IDdata, 0);
    QVERIFY(d.m_stCall.isEmpty());
    QVERIFY(!d.m_timeUTC.isValid());
    QVERIFY(!d.toJsonObj().contains("m_timeUTC"));
}

// Runs without an application object. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_APPLESS_MAIN(TstKovDxData)
#include "tst_kovdxdata.moc"

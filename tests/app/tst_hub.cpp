/*
 * Tests CManagerSlotSignal, a shared object that turns slot calls into signals. One table-driven
 * test calls the one-to-one slots by name through the meta-object and compares what comes out with
 * what went in. The other relay tests connect spies or lambdas to see how many signals a call
 * gives and in which order; the lambdas append to a local list, so its order is the order of
 * delivery. All tests reach the hub through instance(), and cleanup() deletes it after each run,
 * so that no connection or parent carries over to the next.
 */
#include "app/hub/managerslotsignal.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Only the call is filled in, which is all that describe() and the lambdas read back.
QsoData qso(const QString &stCall)
{
    QsoData q;
    q.stCall = stCall;
    return q;
}

CKovDxData spot(const QString &stCall)
{
    CKovDxData d;
    d.m_stCall = stCall;
    d.setValid(true);
    return d;
}
} // namespace

class TstHub : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void plainRelays_data();
    void plainRelays();
    void saveQsoEmitsEachThenAll();
    void saveEmptyListEmitsOnlyContest();
    void deleteReachesContestFirst();
    void checkCallResult_data();
    void checkCallResult();
    void accessorCreatesOnceWithDefaultParent();
    void objectName();
};

void TstHub::initTestCase()
{
    // QSignalSpy can only record arguments whose types the meta-type system knows, so this comes
    // before any spy is made.
    qRegisterMetaType<QsoData>("QsoData");
    qRegisterMetaType<QList<QsoData>>("QList<QsoData>");
    registerDxDataMetaTypes();
}

// Runs after each data row too. Deleting the hub also drops its connections, whose lambdas hold
// references to local variables of the finished test; this test object, their context, lives on
// and would not end them.
void TstHub::cleanup()
{
    delete m_pManagerSS;
    // The pointer has to be cleared by the deletion itself, otherwise the next instance() could
    // hand out a dead object.
    QVERIFY(m_pManagerSS == nullptr);
    CManagerSlotSignal::setDefaultParent(nullptr);
}

// Every plain relay: slot name, signal name and the arguments, which must
// come out unchanged and exactly once.
void TstHub::plainRelays_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("args");
    // Typed as QObject * so that the variant has the type describe() looks for, not TstHub *.
    QObject *pSender = this;
    const QVariant vSender = QVariant::fromValue(pSender);
    const QVariant vQso = QVariant::fromValue(qso("DL1AA"));
    const QVariant vSpot = QVariant::fromValue(spot("EA8AA"));
    const QVariant vSpots = QVariant::fromValue(QList<CKovDxData> {spot("A1A"), spot("B2B")});
    const QVariant vQsos = QVariant::fromValue(QList<QsoData> {qso("A1A"), qso("B2B")});
    // Slot and signal are paired by hand because one name can't be derived from the other:
    // slotKiwiDeviceState, for example, goes with signalKiwiDeviceStateChanged. Both must match
    // the hub's spelling exactly, as they are looked up as text.
    struct Row
    {
        const char *slot;
        const char *signal;
        QVariantList args;
    };
    const Row rows[] = {
        {"slotTestConnectionFinished", "siganlTestConnectionCallBook", {vSender, QString("no login")}},
        {"slotChangeQSO", "signalChangeQSO", {vSender, 17u}},
        {"slotSSCheckCall", "signalSSCheckCall", {vSender, vQso}},
        {"slotLogBarCallChanged", "signalLogBarCallChanged", {vSender, QString("DL1AA")}},
        {"slotContestCallChanged", "signalContestCallChanged", {vSender, vQsos}},
        {"slotLogBarLocatorChanged", "signalLogBarLocatorChanged", {vSender, QString("DL1AA"), QString("JO62")}},
        {"slotLogBarExchChanged", "signalLogBarExchChanged", {vSender, QString("599"), QString("15")}},
        {"slotSetContestMode", "signalSetContestMode", {vSender, true}},
        {"slotSSActiveContestMode", "signalSSActiveContestMode", {vSender, true}},
        {"slotAudioRxFqChangedSS", "signalAudioRxFqChangedSS", {vSender, 1500.5}},
        {"slotKiwiDeviceState", "signalKiwiDeviceStateChanged", {vSender, 3}},
        {"slotSSCatBarFqChanged", "signalSSCatBarFqChanged", {14074000u}},
        {"slotSSCatBarModeChanged", "signalSSCatBarModeChanged", {QString("MFSK"), QString("FT4")}},
        {"slotSSCatSubModeChanged", "signalSSCatSubModeChanged", {vSender, QVariant::fromValue(CAT_SUBMODE_LSB)}},
        {"slotSSCatBarbandChanged", "signalSSCatBarbandChanged", {vSender, 7074000u}},
        {"slotSSBindCatChanged", "signalSSBindCatChanged", {vSender, QString("IC-7300")}},
        {"slotSSSendState", "signalSSSendState", {vSender, true}},
        {"slotSSUpdateBandList", "signalSSUpdateBandList", {vSender}},
        {"slotSSRxFqFixed", "signalSSRxFqFixed", {vSender, true}},
        {"slotSSTxFqFixed", "signalSSTxFqFixed", {vSender, false}},
        {"slotSSSetFocusTxView", "signalSSSetFocusTxView", {vSender}},
        {"slotSSStopFocusTxView", "signalSSStopFocusTxView", {vSender}},
        {"slotSSClearFocusTxView", "signalSSClearFocusTxView", {vSender}},
        {"slotSSOnAFC", "signalSSOnAFC", {vSender, true}},
        {"slotSSChangeReversePaddle", "signalSSChangeReversePaddle", {vSender}},
        {"slotSSNewDxData", "signalSSNewDxData", {vSender, vSpot}},
        {"slotSSNewListDxData", "signalSSNewListDxData", {vSender, vSpots}},
        {"slotSSSendSpot", "signalSSSendSpot", {vSender, vSpot}},
        {"slotSSSendSpotDlg", "signalSSSendSpotDlg", {vSender, vSpot}},
    };
    // The slot name doubles as the row name, so a failure shows which relay broke.
    for (const Row &r : rows)
        QTest::newRow(r.slot) << QByteArray(r.slot) << QByteArray(r.signal) << r.args;
}

namespace {
// Compares two relayed values by their visible content.
QString describe(const QVariant &v)
{
    // Custom types need their own branches: without a registered string converter toString() gives
    // an empty string for them, and two different calls would compare equal.
    if (v.userType() == qMetaTypeId<QsoData>())
        return "qso:" + v.value<QsoData>().stCall;
    if (v.userType() == qMetaTypeId<CKovDxData>())
        return "spot:" + v.value<CKovDxData>().m_stCall;
    // Joining the calls makes order and length count as well: the two test spots give
    // "spots:A1A,B2B".
    if (v.userType() == qMetaTypeId<QList<CKovDxData>>()) {
        QStringList l;
        for (const CKovDxData &d : v.value<QList<CKovDxData>>())
            l << d.m_stCall;
        return "spots:" + l.join(',');
    }
    if (v.userType() == qMetaTypeId<QList<QsoData>>()) {
        QStringList l;
        for (const QsoData &q : v.value<QList<QsoData>>())
            l << q.stCall;
        return "qsos:" + l.join(',');
    }
    // The address stands for the object, so only the very same sender compares equal.
    if (v.userType() == qMetaTypeId<QObject *>())
        return QStringLiteral("obj:%1").arg(quintptr(v.value<QObject *>()));
    // With the type name in front, an int 3 ("int:3") differs from a string 3 ("QString:3").
    return QString::fromLatin1(v.typeName()) + ":" + v.toString();
}
} // namespace

void TstHub::plainRelays()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, args);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    const QMetaObject *mo = pHub->metaObject();

    int iSignal = -1;
    // Starts at methodOffset() to leave out the methods inherited from QObject. There is no break,
    // so the last match wins if a name occurs more than once.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        if (mo->method(i).methodType() == QMetaMethod::Signal && mo->method(i).name() == signal)
            iSignal = i;
    }
    QVERIFY2(iSignal >= 0, signal.constData());
    // The "2" is the prefix the SIGNAL() macro puts before a signature; QSignalSpy's text
    // constructor expects it.
    QSignalSpy spy(pHub, ("2" + mo->method(iSignal).methodSignature()).constData());
    QVERIFY(spy.isValid());

    int iSlot = -1;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        if (mo->method(i).methodType() == QMetaMethod::Slot && mo->method(i).name() == slot)
            iSlot = i;
    }
    QVERIFY2(iSlot >= 0, slot.constData());
    const QMetaMethod m = mo->method(iSlot);
    // Checked first, because the loop below asks for a parameter type for each argument.
    QCOMPARE(m.parameterCount(), args.size());
    QVector<QVariant> converted;
    for (int i = 0; i < args.size(); ++i) {
        // invoke() matches arguments by type name and converts nothing, so each value is brought
        // to the slot's declared type beforehand.
        QVariant v = args.at(i);
        QVERIFY(v.convert(m.parameterType(i)));
        converted.append(v);
    }
    // Entries left empty count as no argument. The rows pass at most three; a relay with more than
    // four would need a larger array and a longer invoke() call. The entries point into converted,
    // which must stay unchanged until the call returns.
    QGenericArgument ga[4];
    for (int i = 0; i < converted.size(); ++i)
        ga[i] = QGenericArgument(converted[i].typeName(), converted[i].constData());
    // A direct connection runs the slot inside this call, so the spy can be read at once without
    // an event loop.
    QVERIFY(m.invoke(pHub, Qt::DirectConnection, ga[0], ga[1], ga[2], ga[3]));

    QCOMPARE(spy.count(), 1);
    const QList<QVariant> got = spy.at(0);
    QCOMPARE(got.size(), converted.size());
    // Compares with the converted values, not the table's, since describe() includes the type name
    // for plain values.
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(describe(got.at(i)), describe(converted.at(i)));
}

void TstHub::saveQsoEmitsEachThenAll()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList order;
    // The trailing number is 1 when the sender came through as this object, so "save A1A 1" covers
    // both the call and the sender.
    connect(pHub, &CManagerSlotSignal::signalSaveQSO, this,
            [&](QObject *s, QsoData &q) { order << QStringLiteral("save %1 %2").arg(q.stCall).arg(s == this); });
    connect(pHub, &CManagerSlotSignal::signalContestSaveQSO, this, [&](QObject *s, QList<QsoData> l) {
        QStringList calls;
        for (const QsoData &q : l)
            calls << q.stCall;
        order << QStringLiteral("contest %1 %2").arg(calls.join(',')).arg(s == this);
    });
    // Three entries give four signals: one for each in list order, then one with the whole list.
    pHub->slotSaveQSO(this, {qso("A1A"), qso("B2B"), qso("C3C")});
    QCOMPARE(order, QStringList({"save A1A 1", "save B2B 1", "save C3C 1", "contest A1A,B2B,C3C 1"}));
}

void TstHub::saveEmptyListEmitsOnlyContest()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QSignalSpy spySave(pHub, &CManagerSlotSignal::signalSaveQSO);
    QSignalSpy spyContest(pHub, &CManagerSlotSignal::signalContestSaveQSO);
    // Contest receivers are told even when there is nothing to save, so they must cope with an
    // empty list.
    pHub->slotSaveQSO(this, {});
    QCOMPARE(spySave.count(), 0);
    QCOMPARE(spyContest.count(), 1);
}

void TstHub::deleteReachesContestFirst()
{
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList order;
    // The statistic window connects first; the contest still hears first.
    connect(pHub, &CManagerSlotSignal::signalSSDeleteQSO, this,
            [&](QObject *, QsoData q, int id) { order << QStringLiteral("stat %1 %2").arg(q.stCall).arg(id); });
    connect(pHub, &CManagerSlotSignal::signalContestDeleteQSO, this,
            [&](QObject *, QsoData &q, int id) { order << QStringLiteral("contest %1 %2").arg(q.stCall).arg(id); });
    // Receivers of a single signal would run in the order they connected, giving "stat" first. The
    // opposite result shows that the hub emits the contest signal before the other one.
    pHub->slotSSDeleteQSO(this, qso("DL1AA"), 42);
    QCOMPARE(order, QStringList({"contest DL1AA 42", "stat DL1AA 42"}));
}

void TstHub::checkCallResult_data()
{
    QTest::addColumn<QString>("newExch");
    QTest::addColumn<int>("exchSignals");
    // An empty exchange must not be relayed, as it would reach the receivers as a change to
    // nothing.
    QTest::newRow("empty exchange") << "" << 0;
    QTest::newRow("exchange 15") << "15" << 1;
}

void TstHub::checkCallResult()
{
    QFETCH(QString, newExch);
    QFETCH(int, exchSignals);
    CManagerSlotSignal *pHub = CManagerSlotSignal::instance();
    QStringList order;
    connect(pHub, &CManagerSlotSignal::signalSSCheckCallResult, this,
            [&](QObject *, QsoData q, int r) { order << QStringLiteral("result %1 %2").arg(q.stCall).arg(r); });
    connect(pHub, &CManagerSlotSignal::signalLogBarExchChanged, this, [&](QObject *s, QString sent, QString rcvd) {
        order << QStringLiteral("exch [%1] [%2] %3").arg(sent, rcvd).arg(s == this);
    });
    pHub->slotSSCheckCallResult(this, qso("DL1AA"), 2, newExch);
    QStringList expected {"result DL1AA 2"};
    // The new exchange arrives as the received part, with the sent part empty, and only after the
    // result: "result DL1AA 2", then "exch [] [15] 1".
    if (exchSignals)
        expected << "exch [] [15] 1";
    QCOMPARE(order, expected);
}

void TstHub::accessorCreatesOnceWithDefaultParent()
{
    // On return owner deletes the hub as its child, before cleanup() runs. The delete there relies
    // on m_pManagerSS being null again by then.
    QObject owner;
    CManagerSlotSignal::setDefaultParent(&owner);
    CManagerSlotSignal *p = CManagerSlotSignal::instance();
    QCOMPARE(CManagerSlotSignal::instance(), p);
    QCOMPARE(p->parent(), &owner);
    QCOMPARE(m_pManagerSS, p);
}

void TstHub::objectName()
{
    QCOMPARE(CManagerSlotSignal::instance()->objectName(), QString("CManagerSlotSignal"));
    // Holds only because cleanup() has reset the default parent that the test before this one set.
    QVERIFY(CManagerSlotSignal::instance()->parent() == nullptr);
}

// The hub needs no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TstHub)
#include "tst_hub.moc"

// The host-driver contract: mode codes, the host's reading of default-mode
// names, and the signature texts of the host connections, made between a
// host and a driver object declared as each side declares its methods.

#include "catdrivers/framework/catinterface.h"

#include "tests/common/messagerecorder.h"

#include <QtTest>

// The host side, declared with the types a host uses.
class FakeHost : public QObject
{
    Q_OBJECT
public:
    // One text for each slot call, in order of arrival, so a missing, doubled or misrouted call
    // changes the list.
    QStringList m_listCalls;

signals:
    void signalRXGetCatSettings();
    // FakeDriver spells the same number quint32. The connections are looked up at run time, so a
    // mismatch shows as a Qt warning and a refused connection, not as a compile error.
    void signalOnModeChanged(uint code, const QString &name);
    void signalSetPttOn();
    void signalSetPttOff();
    void signalSetDtrState(bool on);
    void signalOnFqChanged_A(uint hz);
    void signalOnFqChanged_B(uint hz);
    void signalSetVfoIndex(QObject *sender, int index);
    void signalSendCatCommand(QString cmd, bool hex);

public slots:
    void slotCatError(int state) { m_listCalls << QStringLiteral("state %1").arg(state); }
    // Taken by non-const reference, as signalCwCatData() passes it. Only four of the settings are
    // recorded, the flags as 0 or 1.
    void slotSWSetCatSettings(CCatSettings &s)
    {
        m_listCalls << QStringLiteral("cw %1 %2 %3 %4")
                           .arg(s.m_bCwViaSoundCard)
                           .arg(s.m_bCwViaCatCommand)
                           .arg(s.m_bCwInLSB)
                           .arg(s.m_iCwPitch);
    }
    void slotModeChanged(uint code, const QString &name)
    {
        m_listCalls << QStringLiteral("mode %1 %2").arg(code).arg(name);
    }
    void slotFqChanged_A(uint hz) { m_listCalls << QStringLiteral("A %1").arg(hz); }
    void slotFqChanged_B(uint hz) { m_listCalls << QStringLiteral("B %1").arg(hz); }
    void slotVFOchanged(int vfo) { m_listCalls << QStringLiteral("vfo %1").arg(vfo); }
};

// The driver side, declared with the contract's own types.
class FakeDriver : public QObject
{
    Q_OBJECT
public:
    // Kept apart from the host's list, so a call that ran in the wrong direction is noticed.
    QStringList m_listCalls;

signals:
    void signalCatError(qint32 state);
    void signalCwCatData(CCatSettings &s);
    void signalModeChanged(quint32 code, const QString &name);
    void signalFqChanged_A(quint32 hz);
    void signalFqChanged_B(quint32 hz);
    void signalVfoIndexChanged(int vfo);

public slots:
    // Only records the request. It does not answer with signalCwCatData(), which the test emits
    // itself.
    void slotGetCwCatData() { m_listCalls << QStringLiteral("get cw"); }
    void slotOnModeChanged(quint32 code, const QString &name)
    {
        m_listCalls << QStringLiteral("set mode %1 %2").arg(code).arg(name);
    }
    void slotSetPttOn() { m_listCalls << QStringLiteral("ptt on"); }
    void slotSetPttOff() { m_listCalls << QStringLiteral("ptt off"); }
    // Driven by the host's signalSetDtrState(): the two ends of this connection have different
    // names.
    void slotSetCwState(bool on) { m_listCalls << QStringLiteral("key %1").arg(on); }
    void slotOnFqChanged_A(quint32 hz) { m_listCalls << QStringLiteral("set A %1").arg(hz); }
    void slotOnFqChanged_B(quint32 hz) { m_listCalls << QStringLiteral("set B %1").arg(hz); }
    // The sender object is part of the signature but is left out of the record; only the index is
    // compared.
    void slotSetVfoIndex(QObject *, int index) { m_listCalls << QStringLiteral("set vfo %1").arg(index); }
    void slotSendCatCommand(QString cmd, bool hex) { m_listCalls << QStringLiteral("cmd %1 %2").arg(cmd).arg(hex); }
};

// Checks the mode tables first, then makes the real connections between the two fakes and emits
// every signal once.
class TestCatInterface : public QObject
{
    Q_OBJECT

private slots:
    void modeNames_data()
    {
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("name");
        // Together with the unnamed codes below, these cover 0 to 31 without a gap, so a new name
        // for a free code must be moved from one list to the other.
        const QPair<uint, const char *> named[] = {
            {0, "USB"},   {1, "LSB"},  {2, "CW"},    {3, "AM"},     {4, "FM"},   {5, "PKT"},  {6, "PKTR"},  {7, "RTTY"},
            {8, "RTTYR"}, {9, "FSK"},  {10, "FSKR"}, {11, "CWR"},   {12, "CWN"}, {13, "CWW"}, {15, "CWNR"}, {16, "AMN"},
            {17, "AMW"},  {18, "FMN"}, {19, "FMW"},  {24, "PKTFM"}, {25, "DIG"}, {29, "SSB"}, {30, "NONE"},
        };
        for (const auto &p : named)
            QTest::addRow("%u", p.first) << p.first << QString::fromLatin1(p.second);
        // The last two values lie past the named range, the larger one being the highest a uint
        // can hold; they too must give an empty name.
        for (uint u : {14u, 20u, 21u, 22u, 23u, 26u, 27u, 28u, 31u, 0xFFFFFFFFu})
            QTest::addRow("%u unnamed", u) << u << QString();
    }
    void modeNames()
    {
        QFETCH(uint, code);
        QFETCH(QString, name);
        QCOMPARE(catModeName(code), name);
    }

    void defaultNameToCode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("code");
        // The u suffix is needed: the column is uint, and a plain 0 would be an int, which Qt Test
        // rejects.
        QTest::newRow("USB") << "USB" << 0u;
        QTest::newRow("LSB") << "LSB" << 1u;
        QTest::newRow("SSB") << "SSB" << 29u;
        QTest::newRow("AM") << "AM" << 3u;
        QTest::newRow("FM") << "FM" << 4u;
        QTest::newRow("CW") << "CW" << 2u;
        QTest::newRow("CWR") << "CWR" << 11u;
        QTest::newRow("PKT") << "PKT" << 5u;
        QTest::newRow("PKTR") << "PKTR" << 6u;
        QTest::newRow("RTTY") << "RTTY" << 7u;
        QTest::newRow("RTTYR") << "RTTYR" << 8u;
        QTest::newRow("NONE") << "NONE" << 30u;
        // This lookup is not the inverse of catModeName(): code 9 is named FSK, yet FSK reads back
        // as 30, the same code as NONE.
        QTest::newRow("named code the host does not read") << "FSK" << 30u;
        // Names are matched by exact case.
        QTest::newRow("lower case") << "usb" << 30u;
        QTest::newRow("empty") << "" << 30u;
    }
    void defaultNameToCode()
    {
        QFETCH(QString, name);
        QFETCH(uint, code);
        QCOMPARE(catModeCodeForDefaultName(name), code);
    }

    void hostConnectionsMatchDeclarations()
    {
        // Fails the test on any warning: a text that does not match a
        // declaration makes Qt warn.
        kovatest::MessageRecorder recorder;
        FakeHost host;
        FakeDriver driver;
        // Connected separately because the error connection is not a row of kCatHostConnections;
        // were it in both, "state 2" would be recorded twice below.
        const bool bError = bool(catConnect(kCatErrorConnection, &driver, &host));
        int iMade = 0;
        for (const SCatConnection &row : kCatHostConnections)
            iMade += bool(catConnect(row, &driver, &host)) ? 1 : 0;
        // Checked before the results, so a failure shows Qt's own warning text rather than just a
        // wrong count.
        QCOMPARE(recorder.unexpected(), QStringList());
        QVERIFY(bError);
        // Nine host signals and the five driver signals other than signalCatError(). A row added
        // to the table needs this number, and the fakes, extended.
        QCOMPARE(iMade, 14);

        // Every connection runs in the direction of its row, with its arguments.
        QObject requester;
        emit host.signalRXGetCatSettings();
        emit host.signalOnModeChanged(7, QStringLiteral("RTTY"));
        emit host.signalSetPttOn();
        emit host.signalSetPttOff();
        emit host.signalSetDtrState(true);
        emit host.signalOnFqChanged_A(14074000u);
        // The largest 32-bit value: passed through a signed int it would arrive as -1.
        emit host.signalOnFqChanged_B(4294967295u);
        emit host.signalSetVfoIndex(&requester, 2);
        emit host.signalSendCatCommand(QStringLiteral("FE FE"), true);
        // The lists are compared straight after the emits with no event loop running, so the calls
        // must be delivered directly.
        QCOMPARE(driver.m_listCalls, (QStringList {"get cw", "set mode 7 RTTY", "ptt on", "ptt off", "key 1",
                                                   "set A 14074000", "set B 4294967295", "set vfo 2", "cmd FE FE 1"}));

        // A named object, since the signal takes a non-const reference. The two flags not set here
        // are expected as 0.
        CCatSettings cw;
        cw.m_bCwViaCatCommand = true;
        cw.m_iCwPitch = 650;
        emit driver.signalCatError(CAT_STATE_PORT_ERROR);
        emit driver.signalCwCatData(cw);
        emit driver.signalModeChanged(11, QStringLiteral("CWR"));
        emit driver.signalFqChanged_A(7074000u);
        emit driver.signalFqChanged_B(3573000u);
        emit driver.signalVfoIndexChanged(1);
        QCOMPARE(host.m_listCalls,
                 (QStringList {"state 2", "cw 0 1 0 650", "mode 11 CWR", "A 7074000", "B 3573000", "vfo 1"}));
    }

    void missingEndIsNotConnected()
    {
        // A host object without the host side (the settings dialog): the
        // connection is refused with a warning, nothing else happens.
        QObject bare;
        FakeDriver driver;
        // Must come before the call that warns. Qt Test also fails the test if the announced
        // message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such signal")));
        // Here the missing host end is the sender, so row 4 must be one that runs from host to
        // driver; reordering the table can break this.
        QVERIFY(!catConnect(kCatHostConnections[4], &driver, &bare));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such slot")));
        // The other direction: the driver has the signal, but the bare object lacks the receiving
        // slot.
        QVERIFY(!catConnect(kCatErrorConnection, &driver, &bare));
    }
};

QTEST_GUILESS_MAIN(TestCatInterface)
#include "tst_catinterface.moc"

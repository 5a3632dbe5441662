// The mode interface as the host sees it: the base class's command channel,
// text commands, locks, transmit state and helpers, and the binary contract
// (virtual order, members, signal list) that separately built plug-ins rely on.

#include "modehost/kovmode.h"

#include <QJsonObject>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>

#include <cstdint>
#include <cstring>

namespace {

// A command target that records what reaches it, for the chain tests.
class CRecordingTarget : public CKovCmdTarget
{
public:
    // Keeps the latest call and counts it. The odd result 4242 lets a test tell an answer passed
    // back along the chain from the 0 or 1 a mode gives itself.
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override
    {
        m_aLast[0] = uCommand;
        m_aLast[1] = uP1;
        m_aLast[2] = uP2;
        m_aLast[3] = uP3;
        ++m_iCalls;
        return 4242;
    }
    quint64 m_aLast[4] = {0, 0, 0, 0};
    int m_iCalls = 0;
};

// Records the virtual calls the base makes on itself and what onCommand
// receives from handleTextCommand.
class CProbeMode : public CKovMode
{
public:
    // Notes the call first and then lets the base act on it, so a test can check both the command
    // that arrived and its effect, such as a new receive frequency.
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64 uP2, quint64 uP3) override
    {
        m_aSeen.append({uCommand, uP1, uP2, uP3});
        return CKovMode::onCommand(uCommand, uP1, uP2, uP3);
    }
    // Stops here without calling the base; the stored factor shows what the base passed to its own
    // virtual operation.
    void setScaleFactor(float f) override { m_fScale = f; }

    struct SCall
    {
        quint64 uCommand, uP1, uP2, uP3;
    };
    QVector<SCall> m_aSeen;
    // Starts at 0 so that the 1.0 expected after command 9 can only come from a call.
    float m_fScale = 0.0f;
};

// Commands carry addresses in their 64-bit parameters. Going through quintptr keeps the conversion
// valid where pointers are narrower than 64 bits.
quint64 asNumber(const void *p)
{
    return static_cast<quint64>(reinterpret_cast<quintptr>(p));
}

// Index of a virtual function's slot in its class's vtable, read from the
// pointer-to-member representation of the Itanium C++ ABI; -1 when the
// representation is unknown or the function is not virtual.
template <typename Pmf> qint64 vtableSlot(Pmf pmf)
{
#if defined(__GNUC__)
    // Mirrors how GCC and Clang store a member function pointer: one word for the function or its
    // vtable offset, then one for the adjustment of the object pointer.
    struct SRep
    {
        std::uintptr_t uPtr;
        std::ptrdiff_t iAdj;
    } rep;
    // The memcpy below is only valid if both layouts have the same size, so a mismatch stops the
    // build.
    static_assert(sizeof(Pmf) == sizeof(SRep), "unexpected member pointer size");
    std::memcpy(&rep, &pmf, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    // ARM keeps the "is virtual" mark in the lowest bit of the adjustment, since that bit of a
    // code address can be in use there. The first word is then the plain byte offset: with 8-byte
    // pointers, 24 is slot 3.
    if (!(rep.iAdj & 1))
        return -1;
    return static_cast<qint64>(rep.uPtr / sizeof(void *));
#else
    // Elsewhere the mark is the lowest bit of the first word, which holds the byte offset plus
    // one. With 8-byte pointers, 25 stands for offset 24 and so for slot 3.
    if (!(rep.uPtr & 1))
        return -1;
    return static_cast<qint64>((rep.uPtr - 1) / sizeof(void *));
#endif
#else
    Q_UNUSED(pmf)
    return -1;
#endif
}

// Reaches QObject's protected last virtual operation.
struct SQObjectProbe : QObject
{
    // The protected function has to be named through the derived struct;
    // &QObject::disconnectNotify would not compile here.
    static qint64 lastQObjectSlot() { return vtableSlot(&SQObjectProbe::disconnectNotify); }
};

} // namespace

// The slots share no members. Those that need a mode create one locally, so a lock, frequency or
// chain set in one test can't leak into the next.
class TestKovMode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. Queued signals and QSignalSpy copy their
    // arguments by meta-type, so the types have to be registered before a test relies on them.
    void initTestCase() { registerModeMetaTypes(); }

    void virtualOrder_data();
    void virtualOrder();
    void memberLayout();
    void metaObjects();

    void defaults();
    void baseTargetCommands();
    void commandTable_data();
    void commandTable();
    void commandLowWordAndSignExtension();
    void commandChain();
    void forwardWithoutNext();
    void scaleFactorCommand();
    void textCommands_data();
    void textCommands();
    void textCommandThroughCommand114();
    void locks_data();
    void locks();
    void setTxOnSignals();
    void pushRxText_data();
    void pushRxText();
    void pushRxDataAndChar();
    void pullTx();
    void getTxSamplesWritesSilence();
    void modeChangedQueuedAcrossThreads();
};

void TestKovMode::virtualOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<qint64>("slot");
// Names each row after the function. Taking the address this way works only while the name isn't
// overloaded, so a second function of the same name would break the build here.
#define ROW(n, f) QTest::newRow(#f) << (n) << vtableSlot(&CKovMode::f)
    // The positions are the same numbers as in TestOp, from OnCommand = 1 to IsTxOn = 45. An
    // operation inserted in between would shift all later slots, and plug-ins built earlier would
    // then call the wrong function.
    ROW(1, onCommand);
    ROW(2, forwardCommand);
    ROW(3, getTxSamples);
    ROW(4, processRxSamples);
    ROW(5, setTxSampleRate);
    ROW(6, setRxSampleRate);
    ROW(7, setTxFrequency);
    ROW(8, setRxFrequency);
    ROW(9, txFrequency);
    ROW(10, rxFrequency);
    ROW(11, setRxLocked);
    ROW(12, setTxLocked);
    ROW(13, isRxLocked);
    ROW(14, isTxLocked);
    ROW(15, isRxTunable);
    ROW(16, setScaleFactor);
    ROW(17, floatValue);
    ROW(18, bandwidth);
    ROW(19, centerOffset);
    ROW(20, clearReceiver);
    ROW(21, setShiftTxEnabled);
    ROW(22, setShiftTxOptimalAudioFq);
    ROW(23, showSettingsDialog);
    ROW(24, loadSettings);
    ROW(25, saveSettings);
    ROW(26, setStateColors);
    ROW(27, setParameter);
    ROW(28, modeName);
    ROW(29, subModeName);
    ROW(30, description);
    ROW(31, cutZeroAsT);
    ROW(32, cutOneAsA);
    ROW(33, cutNineAsN);
    ROW(34, wpm);
    ROW(35, cpm);
    ROW(36, setWpm);
    ROW(37, setCpm);
    ROW(38, optionFlag);
    ROW(39, installControls);
    ROW(40, removeControls);
    ROW(41, rxControlWidget);
    ROW(42, txControlWidget);
    ROW(43, handleTextCommand);
    ROW(44, setTxOn);
    ROW(45, isTxOn);
#undef ROW
}

// The operations follow QObject's own, one slot each, in the fixed order.
void TestKovMode::virtualOrder()
{
    QFETCH(int, position);
    QFETCH(qint64, slot);
    // The base slot is read at run time because the number of QObject's own virtual functions
    // belongs to Qt. If it were 11, onCommand would be due at 12 and isTxOn at 56.
    const qint64 iBase = SQObjectProbe::lastQObjectSlot();
    if (iBase < 0 || slot < 0)
        QSKIP("vtable layout not readable with this compiler");
    QCOMPARE(slot, iBase + position);
}

// Members keep their declaration order and widths; the host reads m_bTxOn
// and writes the input device directly, so these are part of the contract.
void TestKovMode::memberLayout()
{
    // The order check below can't notice a member that changes its width, so the widths are fixed
    // at compile time.
    static_assert(sizeof(CKovMode::m_iFrequencyOffset) == 4, "32-bit");
    static_assert(sizeof(CKovMode::m_iInputDevice) == 4, "32-bit");
    static_assert(sizeof(CKovMode::m_iRxSampleCount) == 4, "32-bit");
    CKovMode mode;
    // Offsets come from the addresses in a live object, as offsetof is not guaranteed to work for
    // a class with virtual functions.
    const char *pBase = reinterpret_cast<const char *>(&mode);
    const QVector<qptrdiff> aOffsets = {
        reinterpret_cast<const char *>(&mode.m_pNextTarget) - pBase,
        reinterpret_cast<const char *>(&mode.m_dTxFrequency) - pBase,
        reinterpret_cast<const char *>(&mode.m_dRxFrequency) - pBase,
        reinterpret_cast<const char *>(&mode.m_bTxLocked) - pBase,
        reinterpret_cast<const char *>(&mode.m_bRxLocked) - pBase,
        reinterpret_cast<const char *>(&mode.m_bRxTunable) - pBase,
        reinterpret_cast<const char *>(&mode.m_bShiftTxEnabled) - pBase,
        reinterpret_cast<const char *>(&mode.m_dShiftTxOptimalAudioFq) - pBase,
        reinterpret_cast<const char *>(&mode.m_iFrequencyOffset) - pBase,
        reinterpret_cast<const char *>(&mode.m_bChanged) - pBase,
        reinterpret_cast<const char *>(&mode.m_pRxControls) - pBase,
        reinterpret_cast<const char *>(&mode.m_pTxControls) - pBase,
        reinterpret_cast<const char *>(&mode.m_iInputDevice) - pBase,
        reinterpret_cast<const char *>(&mode.m_iInputChannel) - pBase,
        reinterpret_cast<const char *>(&mode.m_iCommandValue) - pBase,
        reinterpret_cast<const char *>(&mode.m_bCommandFlag) - pBase,
        reinterpret_cast<const char *>(&mode.m_iCommand160Value) - pBase,
        reinterpret_cast<const char *>(&mode.m_bTxOn) - pBase,
        reinterpret_cast<const char *>(&mode.m_iRxSampleCount) - pBase,
    };
    // The first member is the chain pointer inherited from CKovCmdTarget; it has to lie behind the
    // whole QObject part.
    QVERIFY(aOffsets.first() >= qptrdiff(sizeof(QObject)));
    // Each offset is compared with the one before it, hence the start at 1. On failure the message
    // is the index in the list: 3 means that m_bTxLocked doesn't follow m_dRxFrequency.
    for (int i = 1; i < aOffsets.size(); ++i)
        QVERIFY2(aOffsets.at(i) > aOffsets.at(i - 1), qPrintable(QString::number(i)));
}

// CKovCmdTarget has a meta-object of its own without methods; CKovMode adds
// exactly the nine signals, in order, and no slots or properties.
void TestKovMode::metaObjects()
{
    const QMetaObject &target = CKovCmdTarget::staticMetaObject;
    QCOMPARE(QByteArray(target.className()), QByteArray("CKovCmdTarget"));
    QCOMPARE(target.superClass(), &QObject::staticMetaObject);
    // methodOffset() is the number of inherited methods and methodCount() the total, so equal
    // values mean the class adds none. The property check works the same way.
    QCOMPARE(target.methodCount(), target.methodOffset());
    QCOMPARE(target.propertyCount(), target.propertyOffset());

    const QMetaObject &mode = CKovMode::staticMetaObject;
    QCOMPARE(mode.superClass(), &target);
    QCOMPARE(mode.propertyCount(), mode.propertyOffset());
    // The signatures are compared as text, so the spelling counts: quint32 and uint32_t are the
    // same type to the compiler but different names here. Connections made by signature string
    // depend on this spelling.
    const QList<QByteArray> expected = {
        "signalGetChar(quint32*)",
        "signalGetData(uint32_t*,uint32_t*)",
        "signalPTTChanged(QObject*,bool)",
        "signalTxChanged(QObject*,bool)",
        "signalStopAutoCQ()",
        "signalCharReceived(QChar)",
        "signalDataReceived(uint32_t,uint32_t)",
        "signalModeChanged(CKovMode*)",
        "signalCheckCall(QString,double,bool,int&)",
    };
    // Slots and invokable methods count as methods too, so adding one fails here even if the
    // signals stay as they are.
    QCOMPARE(mode.methodCount() - mode.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Method indexes include the inherited ones, so a signal's place in the list has to be
        // added to the offset.
        const QMetaMethod method = mode.method(mode.methodOffset() + i);
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
        QCOMPARE(method.methodSignature(), expected.at(i));
    }
}

void TestKovMode::defaults()
{
    CKovMode mode;
    QCOMPARE(mode.m_pNextTarget, nullptr);
    QCOMPARE(mode.txFrequency(), 0.0);
    QCOMPARE(mode.rxFrequency(), 0.0);
    QVERIFY(!mode.isTxLocked());
    QVERIFY(!mode.isRxLocked());
    QVERIFY(mode.isRxTunable());
    QVERIFY(!mode.m_bShiftTxEnabled);
    QCOMPARE(mode.m_dShiftTxOptimalAudioFq, 1000.0);
    QCOMPARE(mode.m_iFrequencyOffset, 0);
    QVERIFY(!mode.m_bChanged);
    QCOMPARE(mode.rxControlWidget(), nullptr);
    QCOMPARE(mode.txControlWidget(), nullptr);
    QCOMPARE(mode.m_iInputDevice, -1);
    QCOMPARE(mode.m_iInputChannel, 0);
    QVERIFY(!mode.isTxOn());
    QCOMPARE(mode.m_iRxSampleCount, 0);

    short aBlock[4] = {1, 2, 3, 4};
    // The base reports the full block as processed and leaves the samples alone.
    QCOMPARE(mode.processRxSamples(aBlock, 4), 4);
    QCOMPARE(aBlock[3], short(4));
    // A speed of -1 means the mode has none. The setters then return false, and the speed still
    // reads -1 afterwards.
    QCOMPARE(mode.wpm(), -1.0);
    QCOMPARE(mode.cpm(), -1.0);
    QVERIFY(!mode.setWpm(20.0));
    QVERIFY(!mode.setCpm(100.0));
    QCOMPARE(mode.wpm(), -1.0);
    QVERIFY(mode.modeName().isEmpty());
    QCOMPARE(mode.subModeName(), mode.modeName());
    QVERIFY(mode.description().isEmpty());
    QCOMPARE(mode.floatValue(3), 0.0f);
    QCOMPARE(mode.bandwidth(), 0.0);
    QCOMPARE(mode.centerOffset(), 0.0);
    QVERIFY(!mode.cutZeroAsT() && !mode.cutOneAsA() && !mode.cutNineAsN() && !mode.optionFlag());

    mode.setShiftTxEnabled(true);
    mode.setShiftTxOptimalAudioFq(1500.0);
    QVERIFY(mode.m_bShiftTxEnabled);
    QCOMPARE(mode.m_dShiftTxOptimalAudioFq, 1500.0);

    // The base's frequency setters are left to the modes.
    mode.setRxFrequency(700.0, true);
    mode.setTxFrequency(800.0, true);
    QCOMPARE(mode.rxFrequency(), 0.0);
    QCOMPARE(mode.txFrequency(), 0.0);
}

void TestKovMode::baseTargetCommands()
{
    CKovCmdTarget target;
    CRecordingTarget next;
    // Command 1 asks for the next target and gives 0 while there is none; command 0 sets it from
    // the address in p1 and answers 1.
    QCOMPARE(target.onCommand(1, 0, 0, 0), 0);
    QCOMPARE(target.onCommand(0, asNumber(&next), 0, 0), 1);
    QCOMPARE(target.m_pNextTarget, static_cast<CKovCmdTarget *>(&next));
    QCOMPARE(target.onCommand(1, 0, 0, 0), qint64(asNumber(&next)));
    // The plain target knows only 0 and 1.
    QCOMPARE(target.onCommand(10, 0, 0, 0), 0);
    QCOMPARE(target.onCommand(89, 0, 0, 0), 0);
    // onCommand doesn't pass on a number it doesn't know; the next target is reached only through
    // forwardCommand below.
    QCOMPARE(next.m_iCalls, 0);
    // Number and parameters arrive unchanged, even for a command the target itself doesn't know,
    // and the next target's result comes back.
    QCOMPARE(target.forwardCommand(7, 1, 2, 3), 4242);
    QCOMPARE(next.m_aLast[0], quint64(7));
    QCOMPARE(next.m_aLast[3], quint64(3));
}

// A result of 0 doesn't prove that a command was ignored: 67 sets the receive frequency and still
// gives 0. The effects are therefore checked separately in commandTable().
void TestKovMode::commandTable_data()
{
    QTest::addColumn<quint64>("command");
    QTest::addColumn<quint64>("p1");
    QTest::addColumn<qint64>("result");
    QTest::newRow("9 scale") << quint64(9) << quint64(0) << qint64(1);
    QTest::newRow("10") << quint64(10) << quint64(0) << qint64(10000);
    QTest::newRow("11") << quint64(11) << quint64(5) << qint64(1);
    QTest::newRow("26") << quint64(26) << quint64(0) << qint64(1);
    QTest::newRow("88") << quint64(88) << quint64(0) << qint64(1);
    QTest::newRow("151") << quint64(151) << quint64(0) << qint64(1);
    QTest::newRow("62") << quint64(62) << quint64(0) << qint64(11025);
    QTest::newRow("63 offset") << quint64(63) << quint64(25) << qint64(1);
    QTest::newRow("67 rx frequency") << quint64(67) << quint64(1500) << qint64(0);
    // Command 89 answers 1 even with no next target to pass it to.
    QTest::newRow("89 without next") << quint64(89) << quint64(3) << qint64(1);
    QTest::newRow("104") << quint64(104) << quint64(7) << qint64(1);
    QTest::newRow("105 fresh") << quint64(105) << quint64(0) << qint64(0);
    QTest::newRow("108") << quint64(108) << quint64(1) << qint64(1);
    QTest::newRow("160") << quint64(160) << quint64(99) << qint64(1);
    // Host commands the base leaves to the modes.
    QTest::newRow("54") << quint64(54) << quint64(1) << qint64(0);
    QTest::newRow("64") << quint64(64) << quint64(900) << qint64(0);
    QTest::newRow("110") << quint64(110) << quint64(700) << qint64(0);
    QTest::newRow("113") << quint64(113) << quint64(1) << qint64(0);
    QTest::newRow("unknown 2") << quint64(2) << quint64(0) << qint64(0);
    // The number needs 40 bits; it has to be treated as unknown like any other.
    QTest::newRow("unknown huge") << quint64(0xffffffffffULL) << quint64(0) << qint64(0);
}

void TestKovMode::commandTable()
{
    QFETCH(quint64, command);
    QFETCH(quint64, p1);
    QFETCH(qint64, result);
    // A new mode for every row keeps results such as the 0 of command 105 independent of the rows
    // before.
    CKovMode mode;
    QCOMPARE(mode.onCommand(command, p1, 0, 0), result);
    // The result alone doesn't show that p1 was stored, so the commands with a visible effect are
    // checked by the member they set.
    switch (command) {
    case 63:
        QCOMPARE(mode.m_iFrequencyOffset, 25);
        break;
    case 67:
        QCOMPARE(mode.rxFrequency(), 1500.0);
        break;
    case 104:
        QCOMPARE(mode.m_iCommandValue, 7);
        break;
    case 108:
        QVERIFY(mode.m_bCommandFlag);
        break;
    case 160:
        QCOMPARE(mode.m_iCommand160Value, 99);
        break;
    case 64:
        QCOMPARE(mode.txFrequency(), 0.0); // left to the mode
        break;
    default:
        break;
    }
}

void TestKovMode::commandLowWordAndSignExtension()
{
    CKovMode mode;
    // -5 as the host sends it: a 64-bit two's complement value.
    QCOMPARE(mode.onCommand(104, static_cast<quint64>(qint64(-5)), 0, 0), 1);
    // Command 105 returns what 104 stored, widened with its sign: -5, not 4294967291.
    QCOMPARE(mode.onCommand(105, 0, 0, 0), qint64(-5));
    // Only the low 32 bits count.
    QCOMPARE(mode.onCommand(104, 0x100000002ULL, 0, 0), 1);
    // 0x100000002 is 2^32 + 2, and dropping the upper half leaves 2.
    QCOMPARE(mode.onCommand(105, 0, 0, 0), qint64(2));
    // With all 32 low bits set, the value reads as -1 once it is stored in a signed 32-bit member.
    QCOMPARE(mode.onCommand(63, 0xffffffffULL, 0, 0), 1);
    QCOMPARE(mode.m_iFrequencyOffset, -1);
    // The flag is also taken from the low word, which is 0 here although the parameter isn't. The
    // next call shows that any nonzero low word counts, not just bit 0.
    QCOMPARE(mode.onCommand(108, 0x100000000ULL, 0, 0), 1);
    QVERIFY(!mode.m_bCommandFlag);
    QCOMPARE(mode.onCommand(108, 0x2ULL, 0, 0), 1);
    QVERIFY(mode.m_bCommandFlag);
    QCOMPARE(mode.onCommand(160, static_cast<quint64>(qint64(-7)), 0, 0), 1);
    QCOMPARE(mode.m_iCommand160Value, -7);
    // 67 takes the whole value.
    QCOMPARE(mode.onCommand(67, 0x100000000ULL, 0, 0), 0);
    // The frequency is a double and holds 2^32 exactly; cut to 32 bits it would have become 0.
    QCOMPARE(mode.rxFrequency(), 4294967296.0);
}

void TestKovMode::commandChain()
{
    CKovMode mode;
    CRecordingTarget next;
    QCOMPARE(mode.onCommand(0, asNumber(&next), 0, 0), 1);
    QCOMPARE(mode.onCommand(1, 0, 0, 0), qint64(asNumber(&next)));
    // Command 89 goes to the next target with its parameters, yet the mode answers with its own 1
    // and not with the target's 4242.
    QCOMPARE(mode.onCommand(89, 11, 22, 33), 1);
    QCOMPARE(next.m_iCalls, 1);
    QCOMPARE(next.m_aLast[0], quint64(89));
    QCOMPARE(next.m_aLast[1], quint64(11));
    QCOMPARE(next.m_aLast[2], quint64(22));
    QCOMPARE(next.m_aLast[3], quint64(33));
    // Command 105 is one the mode knows, but forwardCommand skips the mode's own handling and
    // hands it straight on.
    QCOMPARE(mode.forwardCommand(105, 1, 2, 3), 4242);
    QCOMPARE(next.m_aLast[0], quint64(105));
    // Command 0 with 0 ends the chain again.
    QCOMPARE(mode.onCommand(0, 0, 0, 0), 1);
    QCOMPARE(mode.forwardCommand(89, 0, 0, 0), 0);
    // The two calls are command 89 and the forwarded 105. The last forward came after the chain
    // was cut and must not be counted.
    QCOMPARE(next.m_iCalls, 2);
}

void TestKovMode::forwardWithoutNext()
{
    CKovMode mode;
    // The two entry points differ without a next target: forwardCommand gives 0, while command 89
    // still gives 1.
    QCOMPARE(mode.forwardCommand(89, 1, 2, 3), 0);
    QCOMPARE(mode.onCommand(89, 1, 2, 3), 1);
}

void TestKovMode::scaleFactorCommand()
{
    CProbeMode mode;
    // p1 is 0, so the factor of 1.0 is set by the command itself and not taken from the parameter.
    QCOMPARE(mode.onCommand(9, 0, 0, 0), 1);
    QCOMPARE(mode.m_fScale, 1.0f);
}

// The number ends at the first character that isn't a digit, so "1500Hz" gives 1500 and no digits
// give 0. In "ab RXFQ:99" reading starts at the sixth character, at "FQ:99", which also gives 0. A
// minus sign makes the text unhandled rather than a negative frequency.
void TestKovMode::textCommands_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<quint64>("command");
    QTest::addColumn<quint64>("value");
    QTest::newRow("rx lower case") << QByteArray("rxfq:1200") << true << quint64(67) << quint64(1200);
    QTest::newRow("rx upper case") << QByteArray("RXFQ:850") << true << quint64(67) << quint64(850);
    QTest::newRow("rx no number") << QByteArray("RXFQ:") << true << quint64(67) << quint64(0);
    QTest::newRow("rx trailing text") << QByteArray("RXFQ:1500Hz") << true << quint64(67) << quint64(1500);
    QTest::newRow("rx zero") << QByteArray("RxFq:0") << true << quint64(67) << quint64(0);
    QTest::newRow("tx") << QByteArray("TXFQ:1000") << true << quint64(64) << quint64(1000);
    QTest::newRow("tx lower") << QByteArray("txfq:333") << true << quint64(64) << quint64(333);
    QTest::newRow("tx negative") << QByteArray("TXFQ:-5") << false << quint64(0) << quint64(0);
    QTest::newRow("rx negative") << QByteArray("RXFQ:-1") << false << quint64(0) << quint64(0);
    QTest::newRow("rx before tx") << QByteArray("RXFQ:10 TXFQ:20") << true << quint64(67) << quint64(10);
    // The number is read from the sixth character on, wherever the keyword is.
    QTest::newRow("keyword later") << QByteArray("ab RXFQ:99") << true << quint64(67) << quint64(0);
    QTest::newRow("neither") << QByteArray("HELLO") << false << quint64(0) << quint64(0);
    QTest::newRow("empty") << QByteArray("") << false << quint64(0) << quint64(0);
    // The colon is part of the keyword, so a blank in its place leaves the text unhandled.
    QTest::newRow("no colon") << QByteArray("RXFQ 100") << false << quint64(0) << quint64(0);
}

void TestKovMode::textCommands()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, handled);
    QFETCH(quint64, command);
    QFETCH(quint64, value);
    CProbeMode mode;
    const char *pText = text.constData();
    const char *pResult = mode.handleTextCommand(pText);
    // Text that isn't a command comes back to the caller, and no command may have been issued on
    // the way.
    if (!handled) {
        QCOMPARE(pResult, pText);
        QVERIFY(mode.m_aSeen.isEmpty());
        return;
    }
    QCOMPARE(pResult, nullptr);
    // One text gives exactly one command, even if it holds both keywords as in "RXFQ:10 TXFQ:20".
    QCOMPARE(mode.m_aSeen.size(), 1);
    QCOMPARE(mode.m_aSeen.at(0).uCommand, command);
    QCOMPARE(mode.m_aSeen.at(0).uP1, value);
    QCOMPARE(mode.m_aSeen.at(0).uP2, quint64(0));
    QCOMPARE(mode.m_aSeen.at(0).uP3, quint64(0));
    // The base carries out 67 itself, so its effect can be seen. It leaves 64 to the modes, which
    // is why only the recorded call is checked for that one.
    if (command == 67)
        QCOMPARE(mode.rxFrequency(), double(value));
}

void TestKovMode::textCommandThroughCommand114()
{
    CProbeMode mode;
    // The command carries only the address, so the text is kept in a named variable that outlives
    // the call.
    const QByteArray baHandled("RXFQ:1200");
    // The 0 is the null pointer handleTextCommand returns for a text it has used up.
    QCOMPARE(mode.onCommand(114, asNumber(baHandled.constData()), 0, 0), 0);
    QCOMPARE(mode.rxFrequency(), 1200.0);
    const QByteArray baOther("NOTHING");
    // An unhandled text gives its own address as the result, so the caller can tell the two cases
    // apart.
    QCOMPARE(mode.onCommand(114, asNumber(baOther.constData()), 0, 0), qint64(asNumber(baOther.constData())));
    QCOMPARE(mode.onCommand(114, 0, 0, 0), 0); // a null text is ignored
}

void TestKovMode::locks_data()
{
    QTest::addColumn<bool>("tx");
    QTest::newRow("rx") << false;
    QTest::newRow("tx") << true;
}

void TestKovMode::locks()
{
    QFETCH(bool, tx);
    CKovMode mode;
    // Both lambdas pick the lock by the row's flag, so the same steps run for receive and
    // transmit.
    auto set = [&](bool b) { tx ? mode.setTxLocked(b) : mode.setRxLocked(b); };
    auto get = [&] { return tx ? mode.isTxLocked() : mode.isRxLocked(); };
    set(false); // value already held
    // The change mark is for real changes only; setting a lock to the value it already has must
    // not raise it.
    QVERIFY(!mode.m_bChanged);
    QVERIFY(!get());
    set(true);
    QVERIFY(mode.m_bChanged);
    QVERIFY(get());
    // The mark is cleared by hand so that the repeated set(true) would show if it raised it again.
    mode.m_bChanged = false;
    set(true);
    QVERIFY(!mode.m_bChanged);
    set(false);
    QVERIFY(mode.m_bChanged);
    QVERIFY(!get());
    // The other lock is untouched.
    QVERIFY(!(tx ? mode.isRxLocked() : mode.isTxLocked()));
}

void TestKovMode::setTxOnSignals()
{
    CKovMode mode;
    QStringList order;
    // The lambdas run directly inside setTxOn, so the list is complete and in the order of
    // emission as soon as the call returns.
    QObject::connect(&mode, &CKovMode::signalPTTChanged, [&](QObject *p, bool b) {
        order << QStringLiteral("ptt %1").arg(b);
        QCOMPARE(p, static_cast<QObject *>(&mode));
    });
    QObject::connect(&mode, &CKovMode::signalTxChanged, [&](QObject *p, bool b) {
        order << QStringLiteral("tx %1").arg(b);
        QCOMPARE(p, static_cast<QObject *>(&mode));
    });
    // The second argument decides whether the signals go out; the state changes either way.
    mode.setTxOn(true, false);
    QVERIFY(mode.isTxOn());
    QVERIFY(mode.m_bTxOn);
    QVERIFY(order.isEmpty());
    mode.setTxOn(false, true);
    QVERIFY(!mode.isTxOn());
    // PTT has to be announced before the transmit state, both when switching off and when
    // switching on. The flag shows up as 0 or 1 in the text.
    QCOMPARE(order, QStringList({"ptt 0", "tx 0"}));
    order.clear();
    mode.setTxOn(true, true);
    QCOMPARE(order, QStringList({"ptt 1", "tx 1"}));
}

void TestKovMode::pushRxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QVariantList>>("expected");
    // An empty text still gives one emit, with data 0, so the status 7 reaches the receiver all
    // the same.
    QTest::newRow("empty") << QString() << QList<QVariantList> {{0u, 7u}};
    // Only the first unit carries the status and the rest carry 0, so a receiver sees it once per
    // text.
    QTest::newRow("AB") << QStringLiteral("AB") << QList<QVariantList> {{uint('A'), 7u}, {uint('B'), 0u}};
    QTest::newRow("one") << QStringLiteral("x") << QList<QVariantList> {{uint('x'), 7u}};
    // One emit per UTF-16 unit: a character outside the BMP gives two.
    QTest::newRow("surrogates") << QString::fromUcs4(U"\U0001F600!")
                                << QList<QVariantList> {{0xD83Du, 7u}, {0xDE00u, 0u}, {uint('!'), 0u}};
}

// Pushes each text with status 7. U+1F600 leaves as 0xD83D and 0xDE00, and the status goes with
// the first half only.
void TestKovMode::pushRxText()
{
    QFETCH(QString, text);
    QFETCH(QList<QVariantList>, expected);
    CKovMode mode;
    QList<QVariantList> got;
    QObject::connect(&mode, &CKovMode::signalDataReceived, [&](uint32_t d, uint32_t s) {
        got.append({uint(d), uint(s)});
    });
    mode.pushRxText(text, 7);
    QCOMPARE(got, expected);
}

void TestKovMode::pushRxDataAndChar()
{
    CKovMode mode;
    QSignalSpy spy(&mode, &CKovMode::signalDataReceived);
    // The value needs more than 16 bits, which shows that pushRxData passes the word on uncut,
    // while pushRxChar widens a single UTF-16 unit.
    mode.pushRxData(0xABCDEFu, 3);
    mode.pushRxChar(QChar(0x20AC), 4);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toUInt(), 0xABCDEFu);
    QCOMPARE(spy.at(0).at(1).toUInt(), 3u);
    QCOMPARE(spy.at(1).at(0).toUInt(), 0x20ACu);
    QCOMPARE(spy.at(1).at(1).toUInt(), 4u);
}

void TestKovMode::pullTx()
{
    CKovMode mode;
    // Holds the word the connected receiver hands out at the next pull; the test changes it
    // between calls.
    uint32_t uNext = 0;
    int iCalls = 0;
    // The receiver answers by writing through the two pointers before the emit returns, so pulling
    // works only with a connection that runs at once. A queued one would answer too late.
    QObject::connect(&mode, &CKovMode::signalGetData, [&](uint32_t *pData, uint32_t *pCommand) {
        ++iCalls;
        QCOMPARE(*pData, 0u); // the helper clears the word first
        *pData = uNext;
        *pCommand = uNext == 0xB0u ? 1u : 0u;
    });
    // Both variables start with values the pull must replace, so an output left unwritten would be
    // noticed.
    unsigned char uByte = 0xff;
    uint32_t uCommand = 99;
    uNext = 0x1241u; // only the low byte survives
    // 0x1241 is cut to 0x41, and the same byte is both returned and stored.
    QCOMPARE(mode.pullTxByte(&uByte, &uCommand), static_cast<unsigned char>(0x41));
    QCOMPARE(uByte, static_cast<unsigned char>(0x41));
    QCOMPARE(uCommand, 0u);
    // This word makes the receiver set the command to 1, which has to come through next to the
    // character.
    uNext = 0xB0u;
    QChar ch;
    mode.pullTxChar(&ch, &uCommand);
    QCOMPARE(ch, QChar(0xB0));
    QCOMPARE(uCommand, 1u);
    uNext = 0x1020AC; // the low 16 bits
    mode.pullTxChar(&ch, &uCommand);
    // 0x1020AC loses everything above 16 bits and leaves 0x20AC.
    QCOMPARE(ch, QChar(0x20AC));
    uNext = 0;
    QCOMPARE(mode.pullTxByte(&uByte, &uCommand), static_cast<unsigned char>(0));
    // Four pulls have to give four emits: each pull asks once, even when the answer is 0.
    QCOMPARE(iCalls, 4);

    // Without a receiver nothing is pulled.
    CKovMode lone;
    // The old 0x55 has to be replaced by 0, so a caller without a connected receiver doesn't send
    // the previous character again.
    uByte = 0x55;
    QCOMPARE(lone.pullTxByte(&uByte, &uCommand), static_cast<unsigned char>(0));
    QCOMPARE(uByte, static_cast<unsigned char>(0));
}

// Nothing to send: the whole block becomes silence, never stale audio.
void TestKovMode::getTxSamplesWritesSilence()
{
    CKovMode mode;
    // The buffer starts with a nonzero pattern so that any sample the mode leaves out shows up.
    QVector<short> aBuffer(512, short(0x5555));
    aBuffer.append(short(0x7777)); // guard after the block
    // The result is the full block length even though there is nothing to send.
    QCOMPARE(mode.getTxSamples(aBuffer.data(), 512), 512);
    for (int i = 0; i < 512; ++i)
        QCOMPARE(aBuffer.at(i), short(0));
    QCOMPARE(aBuffer.last(), short(0x7777));
    QCOMPARE(mode.getTxSamples(aBuffer.data(), 0), 0);
    // A null buffer is tolerated: nothing is written and the count is still returned.
    QCOMPARE(mode.getTxSamples(nullptr, 16), 16);
}

void TestKovMode::modeChangedQueuedAcrossThreads()
{
    CKovMode mode;
    QThread thread;
    QObject receiver;
    // A queued call runs in the thread its receiver belongs to, so the receiver is moved before
    // the connection is used.
    receiver.moveToThread(&thread);
    CKovMode *pSeen = nullptr;
    QThread *pWhere = nullptr;
    QObject::connect(
        &mode, &CKovMode::signalModeChanged, &receiver,
        [&](CKovMode *p) {
            pSeen = p;
            pWhere = QThread::currentThread();
            // Ends the thread's event loop from within the slot, which lets the wait below return
            // as soon as the signal has arrived.
            thread.quit();
        },
        Qt::QueuedConnection);
    thread.start();
    // The event waits in the receiver's queue until the new thread's loop runs, so it doesn't
    // matter whether the thread is already up.
    emit mode.signalModeChanged(&mode);
    // Returns false after ten seconds if the signal never arrives. Once it succeeds the thread has
    // finished, so both pointers can be read without a lock.
    QVERIFY(thread.wait(10000));
    QCOMPARE(pSeen, &mode);
    QCOMPARE(pWhere, &thread);
}

// The modes are tested without any widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestKovMode)
#include "tst_kovmode.moc"

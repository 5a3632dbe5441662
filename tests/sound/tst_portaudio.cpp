// The PortAudio session around the sound device registry: against the real
// library (which reports paNotInitialized from its queries unless it is
// initialised) and with replaced calls for the failure the library cannot be
// made to produce on purpose.

#include "modehost/portaudiosession.h"

#include <QtTest>

namespace {
int g_iInitCalls = 0;
int g_iTermCalls = 0;
PaError g_initResult = paNoError;

PaError countingInitialize()
{
    ++g_iInitCalls;
    return g_initResult;
}

PaError countingTerminate()
{
    ++g_iTermCalls;
    return paNoError;
}

const PortAudioSession::Calls kCounting = {&countingInitialize, &countingTerminate};

bool libraryInitialised()
{
    return Pa_GetDeviceCount() != paNotInitialized;
}
} // namespace

class TestPortAudio : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void realLibraryPairs();
    void terminateLeavesOtherUsersInitialised();
    void destructorTerminates();
    void calls_data();
    void calls();
};

void TestPortAudio::init()
{
    g_iInitCalls = g_iTermCalls = 0;
    g_initResult = paNoError;
}

void TestPortAudio::cleanup()
{
    PortAudioSession::setCalls(nullptr);
}

void TestPortAudio::realLibraryPairs()
{
    QVERIFY(!libraryInitialised());
    PortAudioSession session;
    QVERIFY(session.initialize());
    QVERIFY(session.isInitialized());
    QCOMPARE(session.lastError(), paNoError);
    QVERIFY(libraryInitialised());
    session.terminate();
    QVERIFY(!session.isInitialized());
    QVERIFY(!libraryInitialised());
    // A second terminate must not unbalance the library's count.
    session.terminate();
    QVERIFY(!libraryInitialised());
}

void TestPortAudio::terminateLeavesOtherUsersInitialised()
{
    // Someone else in the process initialised PortAudio too: the session
    // takes back only its own initialisation, whatever the order.
    QCOMPARE(Pa_Initialize(), paNoError);
    {
        PortAudioSession session;
        QVERIFY(session.initialize());
        session.terminate();
        session.terminate();
        QVERIFY(libraryInitialised());
    }
    QVERIFY(libraryInitialised());
    QCOMPARE(Pa_Terminate(), paNoError);
    QVERIFY(!libraryInitialised());
}

void TestPortAudio::destructorTerminates()
{
    {
        PortAudioSession session;
        QVERIFY(session.initialize());
        QVERIFY(libraryInitialised());
    }
    QVERIFY(!libraryInitialised());
}

void TestPortAudio::calls_data()
{
    QTest::addColumn<int>("initResult");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<int>("terminates");
    QTest::newRow("success") << int(paNoError) << true << 1;
    QTest::newRow("internal error") << int(paInternalError) << false << 0;
    QTest::newRow("no memory") << int(paInsufficientMemory) << false << 0;
}

void TestPortAudio::calls()
{
    QFETCH(int, initResult);
    QFETCH(bool, initialised);
    QFETCH(int, terminates);
    g_initResult = PaError(initResult);
    PortAudioSession::setCalls(&kCounting);
    {
        PortAudioSession session;
        const QRegularExpression warning("^Pa_Initialize failed \\(-?\\d+\\): .+");
        if (!initialised) {
            QTest::ignoreMessage(QtWarningMsg, warning);
            QTest::ignoreMessage(QtWarningMsg, warning);
        }
        QCOMPARE(session.initialize(), initialised);
        QCOMPARE(session.lastError(), PaError(initResult));
        // Asking again after a success does not initialise twice.
        session.initialize();
        QCOMPARE(g_iInitCalls, initialised ? 1 : 2);
        session.terminate();
        QCOMPARE(g_iTermCalls, terminates);
    }
    // Nothing more from the destructor.
    QCOMPARE(g_iTermCalls, terminates);
}

QTEST_GUILESS_MAIN(TestPortAudio)
#include "tst_portaudio.moc"

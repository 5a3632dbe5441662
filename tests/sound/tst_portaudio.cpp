// The PortAudio session around the sound device registry: against the real
// library (which reports paNotInitialized from its queries unless it is
// initialised) and with replaced calls for the failure the library cannot be
// made to produce on purpose.

#include "modehost/portaudiosession.h"
#include "modehost/soundlibrarylog.h"

#include <QLoggingCategory>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

bool answers()
{
    return true;
}

// What the sound libraries said (JACK's and ALSA's texts come through
// routeSoundLibraryMessages as "JACK ..." and "ALSA ...").
QStringList g_libraryMessages;
QtMessageHandler g_previousHandler = nullptr;
void recordLibraryMessage(QtMsgType type, const QMessageLogContext &context, const QString &st)
{
    if (qstrcmp(context.category, "kova.sound.library") == 0)
        g_libraryMessages << st;
    else if (g_previousHandler)
        g_previousHandler(type, context, st);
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
    void scanWithoutJackServerNeverProbesJack();
    void jackServerCheck();
};

void TestPortAudio::init()
{
    g_iInitCalls = g_iTermCalls = 0;
    g_initResult = paNoError;
    // The library's pairing is tested as with a JACK server present; the
    // test of the scan without one uses the real check.
    PortAudioSession::setJackCheck(&answers);
}

void TestPortAudio::cleanup()
{
    PortAudioSession::setCalls(nullptr);
    PortAudioSession::setJackCheck(nullptr);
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

void TestPortAudio::scanWithoutJackServerNeverProbesJack()
{
    // A private server name no JACK server uses: none answers.
    qputenv("JACK_DEFAULT_SERVER", "kova-none-" + QByteArray::number(QCoreApplication::applicationPid()));
    PortAudioSession::setJackCheck(nullptr);
    QVERIFY(!PortAudioSession::jackServerAnswers());
    routeSoundLibraryMessages();
    QLoggingCategory::setFilterRules(QStringLiteral("kova.sound.library.debug=true"));
    g_libraryMessages.clear();
    g_previousHandler = qInstallMessageHandler(&recordLibraryMessage);
    // The scan, started again and again as start-ups and tests do: it never
    // reaches libjack, whose probe thread has crashed processes.
    for (int i = 0; i < 20; ++i) {
        PortAudioSession session;
        QTest::ignoreMessage(QtInfoMsg, "PortAudio not initialised: no JACK server answers");
        QVERIFY(!session.initialize());
        QCOMPARE(session.lastError(), paNotInitialized);
        QVERIFY(!libraryInitialised());
    }
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
    qunsetenv("JACK_DEFAULT_SERVER");
    QStringList jack;
    for (const QString &st : qAsConst(g_libraryMessages))
        if (st.startsWith(QLatin1String("JACK ")))
            jack << st;
    QVERIFY2(jack.isEmpty(), qPrintable(jack.join(QLatin1Char('\n'))));
}

void TestPortAudio::jackServerCheck()
{
    // A socket where a JACK 2 server of that name listens answers; once it
    // is gone, nothing does.
    const QByteArray baName = "kova-test-" + QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray baPath = "/dev/shm/jack_" + baName + '_' + QByteArray::number(uint(getuid())) + "_0";
    qputenv("JACK_DEFAULT_SERVER", baName);
    QVERIFY(!PortAudioSession::jackServerAnswers());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, baPath.constData(), size_t(baPath.size()));
    ::unlink(baPath.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        qunsetenv("JACK_DEFAULT_SERVER");
        QSKIP("/dev/shm takes no socket here");
    }
    QCOMPARE(::listen(fd, 4), 0);
    QVERIFY(PortAudioSession::jackServerAnswers());
    ::close(fd);
    ::unlink(baPath.constData());
    QVERIFY(!PortAudioSession::jackServerAnswers());
    qunsetenv("JACK_DEFAULT_SERVER");
}

QTEST_GUILESS_MAIN(TestPortAudio)
#include "tst_portaudio.moc"

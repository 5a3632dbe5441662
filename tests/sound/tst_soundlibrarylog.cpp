// The sound libraries' own messages: printed to stderr by default, routed to
// the "kova.sound.library" category once the program takes them over, so a
// plain start shows none of them on the terminal.

#include "modehost/soundlibrarylog.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <QtTest>

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Runs the call with stderr pointed at a memory file and returns what was
// written there.
template <typename Call> QByteArray stderrOf(Call call)
{
    // Text still buffered from before goes out to the real stderr here; left in the buffer, it
    // would land in the capture.
    std::fflush(stderr);
    // The swap is made on the descriptor, so it also catches what the C libraries write by
    // themselves. This duplicate is what restores the terminal afterwards.
    const int fdSaved = dup(STDERR_FILENO);
    const int fdCapture = memfd_create("kova-stderr", 0);
    // The marker is not empty, so a failed capture cannot pass for silence in a test that expects
    // no output.
    if (fdSaved < 0 || fdCapture < 0)
        return QByteArrayLiteral("<capture failed>");
    dup2(fdCapture, STDERR_FILENO);
    call();
    std::fflush(stderr);
    dup2(fdSaved, STDERR_FILENO);
    close(fdSaved);
    QByteArray ba;
    char buffer[4096];
    ssize_t n = 0;
    // Writing through the duplicate moved the offset both descriptors share to the end; without
    // the seek the first read would return 0.
    lseek(fdCapture, 0, SEEK_SET);
    while ((n = read(fdCapture, buffer, sizeof(buffer))) > 0)
        ba.append(buffer, static_cast<int>(n));
    close(fdCapture);
    return ba;
}

void openMissingPcm()
{
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "kova_no_such_pcm", SND_PCM_STREAM_PLAYBACK, 0) == 0)
        snd_pcm_close(pcm);
}

void openMissingJackServer()
{
    jack_status_t status;
    // JackNoStartServer keeps the library from launching a server. Where one is already running
    // the open succeeds, and the client is closed again.
    if (jack_client_t *client = jack_client_open("kova_test", JackNoStartServer, &status))
        jack_client_close(client);
}

QStringList g_lstRecorded;
void recordMessage(QtMsgType, const QMessageLogContext &context, const QString &stMessage)
{
    if (qstrcmp(context.category, "kova.sound.library") == 0)
        g_lstRecorded << stMessage;
}
} // namespace

class TestSoundLibraryLog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The list and the filter rules are process-wide, so both are reset before each test; an
        // empty rule string drops the debug rule another test has set.
        g_lstRecorded.clear();
        QLoggingCategory::setFilterRules(QString());
    }

    // The fixture itself: without routing, ALSA prints its complaint.
    void alsaPrintsWithoutRouting()
    {
        // A null handler puts back ALSA's default one, which prints to stderr, whatever an earlier
        // test installed.
        snd_lib_error_set_handler(nullptr);
        QVERIFY(stderrOf(openMissingPcm).contains("kova_no_such_pcm"));
    }

    void routedMessagesLeaveTheTerminal()
    {
        routeSoundLibraryMessages();
        const QByteArray baOut = stderrOf([] {
            openMissingPcm();
            openMissingJackServer();
        });
        QVERIFY2(!baOut.contains("kova_no_such_pcm"), baOut.constData());
        QVERIFY2(!baOut.contains("server"), baOut.constData());
        QVERIFY2(baOut.isEmpty(), baOut.constData());
    }

    void enabledCategoryCarriesTheTexts()
    {
        routeSoundLibraryMessages();
        QLoggingCategory::setFilterRules(QStringLiteral("kova.sound.library.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        stderrOf([] {
            openMissingPcm();
            openMissingJackServer();
        });
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // recordMessage installed.
        qInstallMessageHandler(previous);
        const QString stAll = g_lstRecorded.join(QLatin1Char('\n'));
        QVERIFY2(stAll.contains(QStringLiteral("ALSA ")) && stAll.contains(QStringLiteral("kova_no_such_pcm")),
                 qPrintable(stAll));
        QVERIFY2(stAll.contains(QStringLiteral("JACK ")), qPrintable(stAll));
    }

    void categoryIsOffByDefault() { QVERIFY(!lcSoundLibrary().isDebugEnabled()); }
};

QTEST_GUILESS_MAIN(TestSoundLibraryLog)
#include "tst_soundlibrarylog.moc"

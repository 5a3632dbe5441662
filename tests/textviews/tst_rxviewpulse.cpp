// The receive window's transmit supply on the real sound path: its audio
// output plays into a PulseAudio null sink and pulls the window's transmit
// samples from its playback thread while the GUI thread switches the mode
// 100 times and opens and closes the tune dialog 20 times. Runs under
// tests/sound/with-pulse, which starts a private daemon; skips without one.
// Meant to be run under AddressSanitizer and ThreadSanitizer as well.

#include "modehost/audioout.h"
#include "modehost/kovaudio.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevices.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/textviews/rxviewfixture.h"

#include <QtTest>

class TestRxViewPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void switchesWhilePlaying();

private:
    QTemporaryDir m_scratch;
};

void TestRxViewPulse::initTestCase()
{
    if (qgetenv("KOVA_PULSE_READY") != "1")
        QSKIP("needs the private PulseAudio daemon that tests/sound/with-pulse starts");
    QVERIFY(m_scratch.isValid());
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    CRxView::setModeSwitchPauseMs(0);
    CKovAudio audio; // the device snapshot of this run
}

void TestRxViewPulse::switchesWhilePlaying()
{
    FakeMainServices main;
    ScriptedUserPrompt prompt;
    SoundDevices reg;
    SoundDeviceInfo *pSink = nullptr;
    for (SoundDeviceInfo &d : reg.descriptors()) {
        if (d.name == QLatin1String("kova_null") && !d.input)
            pSink = &d;
    }
    QVERIFY2(pSink, "the null sink is listed");
    pSink->sampleRate = 48000;

    CRxView view(nullptr, QStringLiteral("PSK"));
    view.SetOutputDevice(nullptr, pSink);
    QVERIFY(view.hasTxSoundDevice());
    QVERIFY(view.audioOut()->isRunning());
    view.txView()->AddTxText(QStringLiteral("CQ CQ CQ DE DL9XYZ DL9XYZ PSE K"));
    for (int i = 0; i < 100; ++i) {
        view.SetMode(i % 2 ? QStringLiteral("PSK") : QStringLiteral("CW"));
        if (i % 5 == 0 || i % 5 == 2) { // the carrier on across a switch, then off
            view.slotStartTune(true);
            QCOMPARE(view.isTuning(), i % 5 == 0);
        }
        QTest::qWait(5); // the output keeps pulling meanwhile
    }
    QVERIFY(!view.isTuning());
    QCOMPARE(view.modeName(), QStringLiteral("PSK"));
    // The last mode takes text from the playback thread (what was queued
    // before may all have gone to the earlier modes).
    view.txView()->AddTxText(QStringLiteral("TU 73"));
    QTRY_VERIFY_WITH_TIMEOUT(view.mode()->onCommand(TestCmd::TxChars, 0, 0, 0) > 0, 10000);
    QVERIFY(view.audioOut()->isRunning());
}

QTEST_MAIN(TestRxViewPulse)
#include "tst_rxviewpulse.moc"

// RTTYM on the real sound path: text typed into one receive window's
// transmit view goes through its sound output into a PulseAudio null sink;
// a second window with RTTYM.so on the sink's monitor shows that text. Runs
// under tests/sound/with-pulse, which starts a private daemon.

#include "modehost/kovaudio.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/rxviewtextedit.h"
#include "textviews/txview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/rxviewpulse.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kText("CQ CQ DE DL9XYZ DL9XYZ 599 PSE K");

} // namespace

using rxpulse::findByName;
using rxpulse::shown;

class TstRttyMPulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedTextReachesSecondWindow();

private:
    QTemporaryDir m_scratch;
};

void TstRttyMPulse::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    QVERIFY(m_scratch.isValid());
    const QString stUser = m_scratch.filePath(QStringLiteral("user"));
    QVERIFY(QDir().mkpath(stUser));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    resetFolderCache();
    loadModePlugins(testdirs::binDir("/plugins"));
    QVERIFY(modeRegistry().contains(QStringLiteral("RTTYM")));
    CRxView::setModeSwitchPauseMs(0);
    CKovAudio audio; // the device snapshot of this run
}

void TstRttyMPulse::typedTextReachesSecondWindow()
{
    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pSink = findByName(reg, QStringLiteral("kova_null"), false);
    SoundDeviceInfo *pMonitor = findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pSink && pMonitor, "the null sink and its monitor are listed");
    pSink->sampleRate = 48000;
    pMonitor->sampleRate = 48000;

    CRxView rx(nullptr, QStringLiteral("RTTYM"));
    QVERIFY(rx.mode());
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    rx.setInputDevice(pDevice, false);
    rx.setChannel(1); // the monitor's left channel

    CRxView tx(nullptr, QStringLiteral("RTTYM"));
    QVERIFY(tx.mode() && tx.txView());
    tx.SetOutputDevice(nullptr, pSink);
    QVERIFY(tx.audioOut()->isRunning());
    for (CRxView *pView : {&rx, &tx})
        QCOMPARE(pView->mode()->description(), QStringLiteral("8/250"));
    // The program's shift-TX setting (on here) sends at its optimal audio
    // frequency; the operator tunes the receiving window there.
    rx.mode()->setRxFrequency(1500.0, true);
    QTest::qWait(500);

    CTxView *pTx = tx.txView();
    pTx->AddTxText(QString::fromLatin1(kText));
    tx.setModeTx(1);
    QTRY_VERIFY_WITH_TIMEOUT(pTx->pendingText().isEmpty() && !pTx->snapshot().isEmpty()
                                 && pTx->sentPos() >= pTx->snapshot().length(),
                             60000);
    // The block with the last characters goes out, and one idle block after it.
    QTest::qWait(2000);
    tx.setModeTx(0);
    // The receiver decides a block one block after it ends.
    QTRY_VERIFY_WITH_TIMEOUT(shown(rx).contains(QString::fromLatin1(kText)), 10000);
    // The text whole and last. The receiver also decides the preamble's two
    // blocks, the lead block and blocks that the signal's start only partly
    // fills, which pass the squelch as letters in front: never more than
    // four such blocks of three (tests/fsk/mtfsk_tools.sh, over every phase
    // of the start; up to 10 letters seen).
    QVERIFY2(shown(rx).endsWith(QString::fromLatin1(kText)), qPrintable(shown(rx)));
    QVERIFY2(shown(rx).size() <= kText.size() + 12, qPrintable(shown(rx)));
    pDevice->stop(); // the registry deletes it
    rx.setInputDevice(nullptr, false);
}

QTEST_MAIN(TstRttyMPulse)
#include "tst_rttympulse.moc"

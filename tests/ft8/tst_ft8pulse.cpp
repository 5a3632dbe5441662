// FT8.so on the real sound path: the receive window loads the plug-in with
// its input on a PulseAudio null sink's monitor; an ft8sim slot played into
// the sink at a slot start is decoded and shown in the six-row panel. Runs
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

#include "tests/common/fakemainservices.h"
#include "tests/common/peertools.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

using rxpulse::findByName;

const QString kMessage = QStringLiteral("K1ABC W9XYZ EN37");

} // namespace

class TestFt8Pulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesFromMonitor();

private:
    QTemporaryDir m_scratch;
};

void TestFt8Pulse::initTestCase()
{
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    QVERIFY2(peer::available(QStringLiteral("ft8sim")), "ft8sim (wsjtx) is installed");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    QVERIFY(m_scratch.isValid());
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("FT8")));
}

void TestFt8Pulse::decodesFromMonitor()
{
    peer::run(QStringLiteral("ft8sim"),
              {kMessage, QStringLiteral("1500"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
               QStringLiteral("1"), QStringLiteral("-5")},
              m_scratch.path());
    const QString wav = m_scratch.filePath(QStringLiteral("000000_000001.wav"));
    QVERIFY(QFile::exists(wav));

    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pMonitor = findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("FT8"));
    QVERIFY(view.mode());
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    view.setInputDevice(pDevice, false);
    view.setChannel(1);
    auto *pBand = view.findChild<QTextEdit *>(QStringLiteral("ListWidgetAll"));
    QVERIFY(pBand);

    // Start the slot's audio at the next slot start (with a second in hand
    // for the stream to open), as a station on the air would.
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 start = (now / 15000 + 1) * 15000;
    if (start - now < 1500)
        start += 15000;
    QTest::qWait(int(start - QDateTime::currentMSecsSinceEpoch()));
    QProcess play;
    play.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("kova_null"), wav});
    QVERIFY(play.waitForStarted(5000));
    // The deep hand-off comes 14 s into the slot; decoding takes a moment.
    QTRY_VERIFY_WITH_TIMEOUT(pBand->toPlainText().contains(kMessage), 30000);
    QVERIFY(play.waitForFinished(10000));
    qInfo("%s", qPrintable(pBand->toPlainText()));
    pDevice->stop();
    view.setInputDevice(nullptr, false);
}

QTEST_MAIN(TestFt8Pulse)
#include "tst_ft8pulse.moc"

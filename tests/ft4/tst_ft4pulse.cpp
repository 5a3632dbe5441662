// FT4.so on the real sound path: the receive window loads the plug-in with
// its input on a PulseAudio null sink's monitor; an ft4sim_mult slot played
// into the sink at a slot start is decoded and listed in the all-decodes
// list. Runs under tests/sound/with-pulse, which starts a private daemon.

#include "modehost/sounddevice.h"
#include "textviews/rxview.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/peertools.h"
#include "tests/common/pulsepath.h"
#include "tests/common/rxviewpulse.h"

#include <QDateTime>
#include <QFile>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kMessage = QStringLiteral("K1ABC W9XYZ EN37");

QStringList rows(const QListWidget &list)
{
    QStringList l;
    for (int i = 0; i < list.count(); ++i)
        l << list.item(i)->text();
    return l;
}

} // namespace

class TstFt4Pulse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesFromMonitor();

private:
    QTemporaryDir m_scratch;
};

void TstFt4Pulse::initTestCase()
{
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    QVERIFY2(peer::available(QStringLiteral("ft4sim_mult")), "ft4sim_mult (wsjtx) is installed");
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
    QVERIFY(m_scratch.isValid());
    QVERIFY(pulsepath::setUpPluginHost(m_scratch, QStringLiteral("FT4")));
}

void TstFt4Pulse::decodesFromMonitor()
{
    // One signal at 1500 Hz, -10 dB (the simulator reads the frequency
    // column in units of 5/3 Hz).
    QFile list(m_scratch.filePath(QStringLiteral("messages.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("File 1\n%1%2  0.0%3 %4\n")
                   .arg(QString(34, QLatin1Char(' ')))
                   .arg(-10, 3)
                   .arg(900, 5)
                   .arg(kMessage)
                   .toLatin1());
    list.close();
    QProcess sim;
    sim.setWorkingDirectory(m_scratch.path());
    sim.start(QStringLiteral("ft4sim_mult"), {QStringLiteral("1"), QStringLiteral("1")});
    QVERIFY(sim.waitForFinished(60000) && sim.exitCode() == 0);
    const QString wav = m_scratch.filePath(QStringLiteral("000000_000001.wav"));
    QVERIFY(QFile::exists(wav));

    FakeMainServices main;
    SoundDevices reg;
    SoundDeviceInfo *pMonitor = rxpulse::findByName(reg, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->sampleRate = 48000;
    CRxView view(nullptr, QStringLiteral("FT4"));
    QVERIFY(view.mode());
    SoundDevice *pDevice = reg.openDevice(*pMonitor, nullptr);
    QVERIFY(pDevice);
    view.setInputDevice(pDevice, false);
    view.setChannel(1);
    auto *pAll = view.findChild<QListWidget *>(QStringLiteral("ListWidgetAllMessages"));
    QVERIFY(pAll);

    // Start the slot's audio at the next 7.5-s slot start (with a second in
    // hand for the stream to open), as a station on the air would.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 start = (now / 7500 + 1) * 7500;
    if (start - now < 1500)
        start += 7500;
    QTest::qWait(int(start - QDateTime::currentMSecsSinceEpoch()));
    QProcess play;
    play.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("kova_null"), wav});
    QVERIFY(play.waitForStarted(5000));
    // The slot hand-off comes 6.2 s into the slot; decoding takes a moment.
    QTRY_VERIFY_WITH_TIMEOUT(rows(*pAll).join('\n').contains(kMessage), 20000);
    // The slot's audio ends 7.5 s after its start: under load the decode
    // may be listed after paplay has gone, whose end the wait above has
    // already taken in (waitForFinished is false for a process that ended).
    QVERIFY(play.state() == QProcess::NotRunning || play.waitForFinished(10000));
    QCOMPARE(play.exitCode(), 0);
    const QStringList shown = rows(*pAll);
    qInfo("%s", qPrintable(shown.join('\n')));
    const QStringList decode = shown.filter(kMessage);
    const QStringList words = decode.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Frequency within a few hertz of 1500.
    QVERIFY2(std::abs(words.at(3).toInt() - 1500) <= 5, qPrintable(decode.first()));
    pDevice->stop();
    view.setInputDevice(nullptr, false);
}

QTEST_MAIN(TstFt4Pulse)
#include "tst_ft4pulse.moc"

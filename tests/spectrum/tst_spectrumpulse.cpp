// The real path of the audio history: a 1 kHz tone played by paplay into a
// PulseAudio null sink reaches a spectrum bound to the sink's monitor, and
// the WAV it saves holds that tone by sox's own measure. Runs under
// tests/sound/with-pulse, which starts a private daemon; skips without one.

#include "modehost/kovaudio.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "platform/folders.h"
#include "spectrum/spectrumwidget.h"
#include "spectrum/spectrumwidgetdock.h"
#include "tests/sound/descriptortools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSpectrumPulse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedHistoryHoldsTheTone();

private:
    QTemporaryDir m_dir;
};

void TestSpectrumPulse::initTestCase()
{
    if (qgetenv("KOVA_PULSE_READY") != "1")
        QSKIP("needs the private PulseAudio daemon that tests/sound/with-pulse starts");
    for (const char *psz : {"sox", "paplay"}) {
        if (QStandardPaths::findExecutable(QLatin1String(psz)).isEmpty())
            QSKIP("needs sox and paplay");
    }
    QVERIFY(m_dir.isValid());
    CKovAudio audio; // the device snapshot of this run
}

void TestSpectrumPulse::savedHistoryHoldsTheTone()
{
    const QString stTone = m_dir.filePath(QStringLiteral("tone.wav"));
    QCOMPARE(QProcess::execute(QStringLiteral("sox"),
                               {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                stTone, QStringLiteral("synth"), QStringLiteral("10"), QStringLiteral("sine"),
                                QStringLiteral("1000"), QStringLiteral("vol"), QStringLiteral("0.5")}),
             0);

    SoundDevices registry;
    g_pSoundDevices = &registry;
    SoundDeviceInfo *pMonitor = findDescriptor(registry, QStringLiteral("kova_null.monitor"), true);
    QVERIFY2(pMonitor, "the null sink's monitor is listed");
    pMonitor->setParams(0, 48000, 1);

    SpectrumWidgetDock dock;
    auto *pSpectrum = new SpectrumWidget(&dock);
    pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
    dock.setWidget(pSpectrum);
    pSpectrum->hookUpSoundDevices(pMonitor, nullptr);
    QVERIFY(pSpectrum->soundDevice());
    QCOMPARE(dock.windowTitle(), QStringLiteral("kova_null.monitor (channel 1)"));

    QProcess play;
    play.start(QStringLiteral("paplay"), {QStringLiteral("--device=kova_null"), stTone});
    QVERIFY(play.waitForStarted());
    // A few seconds of tone in the history, well inside the file's 10 s.
    QTest::qWait(5000);
    pSpectrum->saveAudioHistoryWav();
    play.kill();
    play.waitForFinished();

    const QStringList files = QDir(audioLogDir()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString stSaved = QDir(audioLogDir()).filePath(files.first());
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {stSaved, QStringLiteral("-n"), QStringLiteral("trim"), QStringLiteral("-1"), QStringLiteral("stat")});
    QVERIFY(sox.waitForFinished(30000));
    const QString stStat = QString::fromLatin1(sox.readAllStandardError());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Rough\\s+frequency:\\s+(-?\\d+)")).match(stStat);
    QVERIFY2(m.hasMatch(), qPrintable(stStat));
    const int iFrequency = m.captured(1).toInt();
    qInfo("sox: rough frequency %d Hz", iFrequency);
    QVERIFY2(std::abs(iFrequency - 1000) <= 20, qPrintable(stStat));

    delete pSpectrum;
    g_pSoundDevices = nullptr;
}

QTEST_MAIN(TestSpectrumPulse)
#include "tst_spectrumpulse.moc"

// The station on the air: the whole program, started cold through its
// entry point from the files an operator's station leaves, on a private
// PulseAudio server's null sink (its monitor is the receiver's input, the
// sink its output) and a radio on a pseudo-terminal behind the FlexRadio
// driver. The other stations are Debian's minimodem and the wsjtx tools;
// what the program did is read only where it shows or writes it: its
// windows, the receive-text log, the logbook through sqlite3, the debug
// log, the radio's command record and a recording of the sink's monitor.
// Runs under tests/sound/with-pulse; one scenario per ctest entry.

#include "stationhome.h"
#include "stationradio.h"
#include "stationrun.h"

#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "macros/controlbarex.h"
#include "modehost/kovmode.h"

#include "tests/common/peertools.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

using namespace station;

namespace {

const QString kDxCall = QStringLiteral("DL9XYZ");
const QString kCq = QStringLiteral("CQ CQ DE DL9XYZ DL9XYZ K");

QString logFile()
{
    return userDataDir() + QStringLiteral("/quorvel.db3");
}

// minimodem's RTTY at 45.45 Bd with 170 Hz shift around a centre, into a
// WAV file with a second of silence before it.
bool makeRtty(const QString &stWav, const QString &stText, double dCentre)
{
    const QString stRaw = stWav + QStringLiteral(".raw.wav");
    const QStringList args {QStringLiteral("--tx"),        QStringLiteral("-f"),   stRaw,
                            QStringLiteral("-R"),          QString::number(kRate), QStringLiteral("-M"),
                            QString::number(dCentre + 85), QStringLiteral("-S"),   QString::number(dCentre - 85),
                            QStringLiteral("rtty")};
    return runTool(QStringLiteral("minimodem"), args, nullptr, stText.toLatin1() + "\n\n") == 0
           && runTool(QStringLiteral("sox"),
                      {stRaw, stWav, QStringLiteral("pad"), QStringLiteral("1"), QStringLiteral("0")})
                  == 0;
}

// What minimodem's receiver reads in a recording.
QString readRtty(const QString &stWav, double dCentre)
{
    QByteArray out;
    runTool(QStringLiteral("minimodem"),
            {QStringLiteral("--rx"), QStringLiteral("-q"), QStringLiteral("-R"), QString::number(kRate),
             QStringLiteral("-M"), QString::number(dCentre + 85), QStringLiteral("-S"), QString::number(dCentre - 85),
             QStringLiteral("-f"), stWav, QStringLiteral("rtty")},
            &out);
    return QString::fromLatin1(out).simplified();
}

bool play(Process &player, const QString &stWav)
{
    return player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QLatin1String(kSink), stWav});
}

bool record(Process &recorder, const QString &stWav)
{
    return recorder.start(QStringLiteral("parec"),
                          {QStringLiteral("-d"), QLatin1String(kMonitor), QStringLiteral("--rate=%1").arg(kRate),
                           QStringLiteral("--channels=1"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--file-format=wav"), stWav});
}

// Double-clicks a word of the receive window's text.
bool doubleClickWord(CRxView *pView, const QString &stWord)
{
    auto *pText = pView->findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"));
    if (!pText)
        return false;
    const int iAt = pText->toPlainText().lastIndexOf(stWord);
    if (iAt < 0)
        return false;
    QTextCursor cursor(pText->document());
    cursor.setPosition(iAt + 1);
    pText->ensureCursorVisible();
    QTest::mouseDClick(pText->viewport(), Qt::LeftButton, {}, pText->cursorRect(cursor).center());
    return true;
}

QLineEdit *dxField(MainWindow &window, const char *pszName)
{
    return window.logBar() && window.logBar()->dxPage()
               ? window.logBar()->dxPage()->findChild<QLineEdit *>(QLatin1String(pszName))
               : nullptr;
}

} // namespace

class TstStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rttyContact();

private:
    QString scratch(const QString &stName) const { return QDir(m_stScratch).filePath(stName); }
    QString m_stScratch;
};

void TstStation::initTestCase()
{
    QVERIFY2(qgetenv("KOVA_PULSE_READY") == "1", "the private PulseAudio daemon of tests/sound/with-pulse answers");
    for (const char *pszTool : {"minimodem", "sox", "paplay", "parec", "pactl", "sqlite3", "jt9", "ft8sim"})
        QVERIFY2(peer::available(QLatin1String(pszTool)), pszTool);
    m_stScratch = QDir::temp().filePath(QStringLiteral("station"));
    QVERIFY(QDir().mkpath(m_stScratch));
}

void TstStation::rttyContact()
{
    StationRadio radio;
    QVERIFY(radio.isValid());
    QVERIFY(writeHome({scratch(QStringLiteral("user")), QStringLiteral("RTTY"), radio.slaveName(), rttySettings()}));
    const QDateTime start = QDateTime::currentDateTimeUtc();

    const int iExit = runProgram([&](MainWindow &window, ScriptedUserPrompt &) {
        window.resize(1280, 900);
        CRxView *pView = rxView(window);
        QVERIFY(pView && pView->mode());
        QCOMPARE(pView->modeName(), QStringLiteral("RTTY"));
        // The CAT polls the radio and shows its frequency.
        QTRY_VERIFY_WITH_TIMEOUT(radio.lastPollMs() > 0, 10000);
        QVERIFY(dxField(window, "edit_fq"));

        // The other station calls CQ on the window's frequency.
        const double dCentre = pView->mode()->rxFrequency();
        QVERIFY2(dCentre > 300 && dCentre < 3000, qPrintable(QString::number(dCentre)));
        const QString stCq = scratch(QStringLiteral("cq.wav"));
        QVERIFY(makeRtty(stCq, kCq, dCentre));
        {
            Process player;
            QVERIFY(play(player, stCq));
            QTRY_VERIFY_WITH_TIMEOUT(player.finished(), 30000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(shownText(pView).contains(kCq), qPrintable(shownText(pView)), 5000);
        screenshot(&window, QStringLiteral("station-rtty-received"));

        // The operator grabs the call into the DX log bar.
        QVERIFY(doubleClickWord(pView, kDxCall));
        QTRY_COMPARE(dxField(window, "edit_Call")->text(), kDxCall);

        // The first macro button answers; the radio keys, the sink carries it.
        auto *pBar = window.findChild<ControlBarEx *>();
        QVERIFY(pBar && pBar->button(1));
        const QString stReply = scratch(QStringLiteral("reply.wav"));
        const qint64 iBefore = QDateTime::currentMSecsSinceEpoch();
        {
            Process recorder;
            QVERIFY(record(recorder, stReply));
            QTest::qWait(300);
            QTest::mouseClick(pBar->button(1), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(radio.transmitting(), 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!radio.transmitting(), 30000);
            QTest::qWait(500);
            recorder.stop();
        }
        const QList<StationRadio::Record> ptt = radio.ptt(iBefore);
        QVERIFY2(ptt.size() >= 2, qPrintable(QString::number(ptt.size())));
        QCOMPARE(readRtty(stReply, pView->mode()->txFrequency()),
                 QStringLiteral("%1 DE %2 %2 UR 599 K").arg(kDxCall, QLatin1String(kOwnCall)));
        screenshot(&window, QStringLiteral("station-rtty-logbar"));

        // Saved from the log bar: the QSO with the radio's frequency.
        auto *pSave = window.logBar()->dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
        QVERIFY(pSave);
        QTest::mouseClick(pSave, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(peer::sqliteRows(logFile(), QStringLiteral("SELECT stCall, frRx, stMode, myCall "
                                                                             "FROM tbl_logQSO")),
                                  QStringList {QStringLiteral("%1|%2|RTTY|%3")
                                                   .arg(kDxCall)
                                                   .arg(radio.frequency() + qint64(dCentre))
                                                   .arg(QLatin1String(kOwnCall))},
                                  10000);
    });
    QCOMPARE(iExit, 0);

    // The receive-text log of the UTC day holds what was received.
    const QStringList logs = QDir(rxLogDir()).entryList({QStringLiteral("Kova4.Rx*.txt")}, QDir::Files);
    QString stLogged;
    for (const QString &stName : logs) {
        QVERIFY2(stName.contains(start.toString(QStringLiteral("yyyy.MM.dd"))), qPrintable(stName));
        QFile file(QDir(rxLogDir()).filePath(stName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray baText = file.readAll();
        // A text file: no empty characters of message markers in it.
        QVERIFY2(!baText.contains('\0'), qPrintable(stName));
        stLogged += stName + QStringLiteral(": ") + QString::fromLatin1(baText.constData(), baText.size()).simplified();
    }
    QVERIFY2(stLogged.contains(kCq), qPrintable(stLogged));
}

QTEST_APPLESS_MAIN(TstStation)
#include "tst_station.moc"

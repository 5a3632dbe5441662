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

#include "cathost/bandswidget.h"
#include "cathost/cattitlebar.h"
#include "logbar/logbar.h"
#include "logbar/logbardx.h"
#include "macros/controlbarex.h"
#include "modehost/kovmode.h"
#include "modehost/sounddevice.h"
#include "modehost/sounddevices.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxviewdock.h"

#include "tests/common/cutwidgets.h"
#include "tests/common/peertools.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <cmath>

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

// Clicks the first macro button while the sink's monitor is recorded into
// stWav: the radio keys and unkeys (at least two PTT commands).
void sendFirstMacro(MainWindow &window, StationRadio &radio, const QString &stWav)
{
    auto *pBar = window.findChild<ControlBarEx *>();
    QVERIFY(pBar && pBar->button(1));
    const qint64 iBefore = QDateTime::currentMSecsSinceEpoch();
    {
        Process recorder;
        QVERIFY(record(recorder, stWav));
        QTest::qWait(300);
        QTest::mouseClick(pBar->button(1), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(radio.transmitting(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!radio.transmitting(), 30000);
        QTest::qWait(500);
        recorder.stop();
    }
    const QList<StationRadio::Record> ptt = radio.ptt(iBefore);
    QVERIFY2(ptt.size() >= 2, qPrintable(QString::number(ptt.size())));
}

QLineEdit *dxField(MainWindow &window, const char *pszName)
{
    return window.logBar() && window.logBar()->dxPage()
               ? window.logBar()->dxPage()->findChild<QLineEdit *>(QLatin1String(pszName))
               : nullptr;
}

// --- FT8 -----------------------------------------------------------------

constexpr qint64 kFt8Dial = 14074000;

struct Ft8Signal
{
    const char *pszText;
    int iHz;
    double dSnr; // dB in 2500 Hz
};

// One ft8sim slot (12 kHz, 15 s) of the signals, each made at its SNR in
// noise of its own and mixed by sox, which scales each of n inputs by 1/n:
// the noise then adds up to sqrt(n) of one, so each is made that much
// stronger to keep its SNR in the mix.
bool makeFt8Slot(const QString &stWav, const QList<Ft8Signal> &signalList)
{
    const double dBoost = 10.0 * std::log10(double(signalList.size()));
    QStringList inputs;
    for (int i = 0; i < signalList.size(); ++i) {
        const Ft8Signal &sig = signalList.at(i);
        const QString stDir = stWav + QStringLiteral(".%1").arg(i);
        QDir(stDir).removeRecursively();
        QDir().mkpath(stDir);
        peer::run(QStringLiteral("ft8sim"),
                  {QLatin1String(sig.pszText), QString::number(sig.iHz), QStringLiteral("0"), QStringLiteral("0"),
                   QStringLiteral("0"), QStringLiteral("1"), QString::number(sig.dSnr + dBoost, 'f', 1)},
                  stDir);
        inputs << stDir + QStringLiteral("/000000_000001.wav");
        if (!QFile::exists(inputs.last()))
            return false;
    }
    if (inputs.size() == 1)
        return QFile::remove(stWav), QFile::copy(inputs.first(), stWav);
    return runTool(QStringLiteral("sox"), QStringList {QStringLiteral("-m")} + inputs + QStringList {stWav}) == 0;
}

// The FT8 band activity the operator sees: the FT8 window's decode list
// when that window is shown, else the six-row panel's text.
QListWidget *ft8WindowList(CRxView *pView)
{
    auto *pList = pView ? pView->findChild<QListWidget *>(QStringLiteral("ListWidgetAllMessages")) : nullptr;
    return pList && pList->isVisible() ? pList : nullptr;
}

QStringList ft8Rows(CRxView *pView)
{
    QStringList rows;
    if (QListWidget *pList = ft8WindowList(pView)) {
        for (int i = 0; i < pList->count(); ++i)
            rows << pList->item(i)->text();
        return rows;
    }
    auto *pAll =
        pView ? qobject_cast<QTextEdit *>(pView->findChild<QWidget *>(QStringLiteral("ListWidgetAll"))) : nullptr;
    for (QTextBlock b = pAll ? pAll->document()->firstBlock() : QTextBlock(); b.isValid(); b = b.next())
        rows << b.text();
    return rows;
}

// The messages of the band activity ("hh:mm:ss  snr ~  Hz text").
QStringList ft8Decodes(CRxView *pView)
{
    QStringList out;
    // The decoder's note may follow the message after two spaces: "O" for
    // ordered statistics, an "s" for each later pass.
    static const QRegularExpression re(QStringLiteral("~\\s+\\d+\\s+(.+?)(?:\\s{2,}O?s*)?$"));
    for (const QString &stRow : ft8Rows(pView)) {
        const QRegularExpressionMatch m = re.match(stRow.trimmed());
        if (m.hasMatch())
            out << m.captured(1).trimmed();
    }
    return out;
}

// Double-clicks the band-activity row that holds the text.
bool doubleClickDecode(CRxView *pView, const QString &stText)
{
    if (QListWidget *pList = ft8WindowList(pView)) {
        for (int i = 0; i < pList->count(); ++i) {
            if (!pList->item(i)->text().contains(stText))
                continue;
            pList->scrollToItem(pList->item(i));
            const QPoint at = pList->visualItemRect(pList->item(i)).center();
            QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
        return false;
    }
    auto *pAll = qobject_cast<QTextEdit *>(pView->findChild<QWidget *>(QStringLiteral("ListWidgetAll")));
    if (!pAll)
        return false;
    for (QTextBlock b = pAll->document()->firstBlock(); b.isValid(); b = b.next()) {
        if (!b.text().contains(stText))
            continue;
        QTextCursor at(b);
        at.setPosition(b.position() + b.text().indexOf(stText) + 1);
        pAll->ensureCursorVisible();
        QTest::mouseDClick(pAll->viewport(), Qt::LeftButton, {}, pAll->cursorRect(at).center());
        return true;
    }
    return false;
}

// What jt9 -8 decodes in a recording of the monitor at 48 kHz, its first
// iSkipMs cut off (the recording starts that long before the slot).
QStringList jt9Recording(const QString &stWav, int iSkipMs)
{
    const QString stDir = stWav + QStringLiteral(".jt9");
    QDir(stDir).removeRecursively();
    QDir().mkpath(stDir);
    const QString stSlot = stDir + QStringLiteral("/000000_000001.wav");
    if (runTool(QStringLiteral("sox"),
                {stWav, QStringLiteral("-r"), QStringLiteral("12000"), QStringLiteral("-c"), QStringLiteral("1"),
                 QStringLiteral("-b"), QStringLiteral("16"), stSlot, QStringLiteral("trim"),
                 QString::number(iSkipMs / 1000.0, 'f', 3), QStringLiteral("15")})
        != 0)
        return {QStringLiteral("(sox failed)")};
    const QString stOut = peer::run(QStringLiteral("jt9"),
                                    {QStringLiteral("-8"), QStringLiteral("-d"), QStringLiteral("3"),
                                     QStringLiteral("-a"), stDir, QStringLiteral("-t"), stDir, stSlot},
                                    stDir);
    QStringList texts;
    for (const QString &stLine : stOut.split(QLatin1Char('\n'))) {
        const int iTilde = stLine.indexOf(QLatin1String(" ~  "));
        if (iTilde > 0)
            texts << stLine.mid(iTilde + 4).trimmed();
    }
    return texts;
}

// The message texts of the FT8 decode datagrams waiting on the socket, read
// from the bytes as another program on this computer would: a header of
// magic, schema and type (three big-endian 32-bit words) and the id text,
// then new-flag, time, SNR, time offset (double), frequency, mode text and
// message text; a text is a 32-bit length and its Latin-1 bytes.
QStringList decodeDatagramTexts(QUdpSocket &socket)
{
    QStringList texts;
    while (socket.hasPendingDatagrams()) {
        QByteArray ba(int(socket.pendingDatagramSize()), Qt::Uninitialized);
        ba.resize(int(socket.readDatagram(ba.data(), ba.size())));
        const auto word = [&ba](int at) {
            return at >= 0 && at + 4 <= ba.size() ? qFromBigEndian<quint32>(ba.constData() + at) : 0xffffffffu;
        };
        if (word(0) != 0 || word(4) != 2 || word(8) != 2)
            continue;
        int at = 16 + int(word(12));
        at += 1 + 4 + 4 + 8 + 4;
        at += 4 + int(word(at));
        const quint32 nText = word(at);
        at += 4;
        if (nText != 0xffffffffu && at + int(nText) <= ba.size())
            texts << QString::fromLatin1(ba.mid(at, int(nText)));
    }
    return texts;
}

} // namespace

class TstStation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rttyContact();
    void badConditions();
    void restart();
    void ft8Contact();
    void quietTerminal();
    void ssbVoice();
    void firstHour();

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
        const QString stReply = scratch(QStringLiteral("reply.wav"));
        sendFirstMacro(window, radio, stReply);
        if (QTest::currentTestFailed())
            return;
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

namespace {

const QString kCqText = QStringLiteral("CQ K1ABC FN42");

CCatTitleBar *catBar(MainWindow &window)
{
    CCatTitleBar *pBar = window.catTitleBar(QLatin1String(kCatName));
    return pBar && pBar->catName() == QLatin1String(kCatName) ? pBar : nullptr;
}

bool catOn(MainWindow &window)
{
    CCatTitleBar *pBar = catBar(window);
    return pBar && pBar->nameLabel()->styleSheet() == QLatin1String("color: #99ff99");
}

double panelFrequency(MainWindow &window)
{
    CCatTitleBar *pBar = catBar(window);
    return pBar && pBar->bandsPanel() ? pBar->bandsPanel()->vfoFq(CURRENT_VFO(1)) : -1.0;
}

// What comes back after a restart: the docks shown, the receive windows'
// modes, the spectrum's sound devices and the CAT.
QStringList stationState(MainWindow &window)
{
    QStringList out;
    for (QDockWidget *pDock : window.findChildren<QDockWidget *>()) {
        if (pDock->isVisible())
            out << QStringLiteral("dock ") + pDock->objectName();
    }
    for (CRxView *pView : window.findChildren<CRxView *>())
        out << QStringLiteral("rx ") + pView->modeName();
    for (SpectrumWidget *pSpectrum : window.findChildren<SpectrumWidget *>()) {
        auto name = [](int iIndex) {
            const SoundDeviceInfo *pInfo = g_pSoundDevices ? g_pSoundDevices->deviceInfo(iIndex) : nullptr;
            return pInfo ? pInfo->name : QStringLiteral("-");
        };
        out << QStringLiteral("spectrum in ") + name(pSpectrum->inputDeviceIndex())
            << QStringLiteral("spectrum out ") + name(pSpectrum->outputDeviceIndex())
            << QStringLiteral("spectrum open ")
                   + (pSpectrum->soundDevice() ? pSpectrum->soundDevice()->deviceInfo().name : QStringLiteral("-"));
    }
    out << QStringLiteral("cat ")
               + (catBar(window) && catBar(window)->isDriverLoaded() ? QStringLiteral("loaded") : QStringLiteral("-"));
    out.sort();
    return out;
}

// Plays a slot at the next slot start and waits until its message is in
// the band activity; the decodes of that slot.
void playSlotAndDecode(CRxView *pView, const QString &stWav, const QString &stText, const QString &stScreenshot,
                       MainWindow &window)
{
    const int iBefore = ft8Decodes(pView).count(stText);
    const qint64 iStart = nextSlotStart(4000);
    waitUntil(iStart);
    Process player;
    QVERIFY(play(player, stWav));
    QTRY_VERIFY2_WITH_TIMEOUT(ft8Decodes(pView).count(stText) > iBefore, qPrintable(ft8Decodes(pView).join('|')),
                              20000);
    // Within the slot's decode time: before the next slot is half gone.
    QVERIFY(QDateTime::currentMSecsSinceEpoch() < iStart + 15000 + 7500);
    if (!stScreenshot.isEmpty())
        screenshot(&window, stScreenshot);
}

QString nullSinkModule()
{
    QByteArray out;
    runTool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
            &out);
    for (const QByteArray &line : out.split('\n')) {
        if (line.contains("module-null-sink"))
            return QString::fromLatin1(line.split('\t').value(0));
    }
    return QString();
}

} // namespace

void TstStation::badConditions()
{
    StationRadio radio;
    QVERIFY(radio.isValid());
    radio.setFrequency(kFt8Dial);
    QVERIFY(writeHome({scratch(QStringLiteral("user")), QStringLiteral("FT8"), radio.slaveName(), QJsonObject()}));
    const QString stNoise = scratch(QStringLiteral("noise.wav"));
    const QString stStrong = scratch(QStringLiteral("strong.wav"));
    const QString stClipped = scratch(QStringLiteral("clipped.wav"));
    const QString stGood = scratch(QStringLiteral("good.wav"));
    // Full-scale white noise; a strong CQ driven 26 dB into clipping; a CQ
    // at -10 dB.
    QVERIFY(runTool(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("12000"), QStringLiteral("-b"),
                     QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), stNoise, QStringLiteral("synth"),
                     QStringLiteral("14"), QStringLiteral("whitenoise")})
            == 0);
    QVERIFY(makeFt8Slot(stStrong, {{"CQ K1ABC FN42", 1200, 10}}));
    QVERIFY(runTool(QStringLiteral("sox"), {stStrong, stClipped, QStringLiteral("vol"), QStringLiteral("20")}) == 0);
    QVERIFY(makeFt8Slot(stGood, {{"CQ K1ABC FN42", 1200, -10}}));

    const int iExit = runProgram([&](MainWindow &window, ScriptedUserPrompt &prompt) {
        window.resize(1280, 900);
        CRxView *pView = rxView(window);
        QVERIFY(pView && pView->mode());
        QCOMPARE(pView->modeName(), QStringLiteral("FT8"));
        QTRY_VERIFY_WITH_TIMEOUT(catOn(window), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(panelFrequency(window), double(kFt8Dial), 10000);

        // Slot 0: full-scale noise, and the radio falls silent for 10 s
        // while its dial moves.
        const qint64 iStart = nextSlotStart(4000);
        waitUntil(iStart);
        Process noise;
        QVERIFY(play(noise, stNoise));
        radio.setSilent(true);
        radio.setFrequency(kFt8Dial + 1000);
        waitUntil(iStart + 10000);
        // The driver went on polling; the panel keeps what it last heard,
        // and the bar shows what the driver reports (it reports no loss).
        QVERIFY2(radio.count("FA;", iStart + 1000) >= 15, qPrintable(QString::number(radio.count("FA;", iStart))));
        QCOMPARE(panelFrequency(window), double(kFt8Dial));
        QVERIFY(catOn(window));
        radio.setSilent(false);
        QTRY_COMPARE_WITH_TIMEOUT(panelFrequency(window), double(kFt8Dial + 1000), 3000);
        // Slot 1 clipped, slot 2 silent.
        waitUntil(iStart + 15000);
        Process clipped;
        QVERIFY(play(clipped, stClipped));
        waitUntil(iStart + 44000);
        // Nothing false came of them (the clipped CQ may well decode).
        for (const QString &st : ft8Decodes(pView))
            QVERIFY2(st == kCqText, qPrintable(st));
        // Slot 3: the receiver still decodes.
        playSlotAndDecode(pView, stGood, kCqText, QStringLiteral("station-ft8-decodes"), window);
        for (const QString &st : ft8Decodes(pView))
            QVERIFY2(st == kCqText, qPrintable(st));

        // The sound server loses the sink and its monitor under the program.
        const QString stModule = nullSinkModule();
        QVERIFY(!stModule.isEmpty());
        const qint64 iUnload = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(runTool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), stModule}), 0);
        QTest::qWait(3000);
        screenshot(&window, QStringLiteral("station-sink-lost"));
        // The program runs on: the operator still logs a QSO.
        QLineEdit *pCall = dxField(window, "edit_Call");
        QVERIFY(pCall);
        QTest::keyClicks(pCall, QStringLiteral("K1ABC"));
        auto *pSave = window.logBar()->dxPage()->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
        QVERIFY(pSave);
        QTest::mouseClick(pSave, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(peer::sqliteRows(logFile(), QStringLiteral("SELECT stCall, stMode FROM tbl_logQSO")),
                                  QStringList {QStringLiteral("K1ABC|FT8")}, 10000);
        // What the program said about it.
        for (const ScriptedUserPrompt::Entry &e : prompt.m_lEntries)
            qInfo("prompt %s: %s", qPrintable(e.stKind), qPrintable(e.stText));
        for (const QString &st : debugLog().split(QLatin1Char('\n'))) {
            if (st.contains(QLatin1String("Warning")) || st.contains(QLatin1String("Critical")))
                qInfo("log: %s", qPrintable(st));
        }
        Q_UNUSED(iUnload);
    });
    QCOMPARE(iExit, 0);
    // The debug log tells of the lost stream and runs on to the normal end.
    const QString stLog = debugLog();
    QVERIFY2(stLog.contains(QLatin1String("Stream error")), qPrintable(stLog.right(2000)));
    QVERIFY(stLog.contains(QLatin1String("Kova4 done!")));
}

void TstStation::restart()
{
    StationRadio radio;
    QVERIFY(radio.isValid());
    radio.setFrequency(kFt8Dial);
    QVERIFY(writeHome({scratch(QStringLiteral("user")), QStringLiteral("FT8"), radio.slaveName(), QJsonObject()}));
    const QString stGood = scratch(QStringLiteral("good.wav"));
    QVERIFY(makeFt8Slot(stGood, {{"CQ K1ABC FN42", 1200, -10}}));
    const QString stIni = userDataDir() + QStringLiteral("/Kova4.ini");

    QStringList before;
    QCOMPARE(runProgram([&](MainWindow &window, ScriptedUserPrompt &) {
                 CRxView *pView = rxView(window);
                 QVERIFY(pView && pView->mode());
                 QTRY_VERIFY_WITH_TIMEOUT(catOn(window), 10000);
                 playSlotAndDecode(pView, stGood, kCqText, QString(), window);
                 before = stationState(window);
             }),
             0);
    QVERIFY(!QTest::currentTestFailed());
    // The program wrote its arrangement back.
    QVERIFY(!QSettings(stIni, QSettings::IniFormat).value(QStringLiteral("Panels/state")).toByteArray().isEmpty());
    QVERIFY(before.contains(QStringLiteral("rx FT8")));
    QVERIFY(before.contains(QStringLiteral("spectrum in %1").arg(QLatin1String(kMonitor))));
    QVERIFY(before.contains(QStringLiteral("spectrum out %1").arg(QLatin1String(kSink))));
    QVERIFY(before.contains(QStringLiteral("spectrum open %1").arg(QLatin1String(kMonitor))));
    QVERIFY(before.contains(QStringLiteral("cat loaded")));

    const int iPolls = radio.count("FA;");
    QCOMPARE(runProgram([&](MainWindow &window, ScriptedUserPrompt &) {
                 window.resize(1280, 900);
                 CRxView *pView = rxView(window);
                 QVERIFY(pView && pView->mode());
                 QTRY_VERIFY_WITH_TIMEOUT(catOn(window), 10000);
                 QTRY_VERIFY(radio.count("FA;") > iPolls);
                 QCOMPARE(stationState(window), before);
                 playSlotAndDecode(pView, stGood, kCqText, QStringLiteral("station-restart"), window);
             }),
             0);
}

void TstStation::ft8Contact()
{
    StationRadio radio;
    QVERIFY(radio.isValid());
    radio.setFrequency(kFt8Dial);
    // The operator works from the FT8 window (not the six-row panel).
    QVERIFY(writeHome({scratch(QStringLiteral("user")), QStringLiteral("FT8"), radio.slaveName(),
                       QJsonObject {{QStringLiteral("GUIType"), 1}}}));
    // The band: a CQ and three other stations; then the caller's answers.
    const QList<Ft8Signal> band {{"CQ K1ABC FN42", 1200, -10},
                                 {"W9XYZ K2DEF EM10", 600, -6},
                                 {"G4ABC OH2XYZ KP20", 1800, -12},
                                 {"VK2AAA F5BBB JN18", 2300, -18}};
    const QString stBand = scratch(QStringLiteral("band.wav"));
    const QString stReport = scratch(QStringLiteral("report.wav"));
    const QString stRr73 = scratch(QStringLiteral("rr73.wav"));
    QVERIFY(makeFt8Slot(stBand, band));
    QVERIFY(makeFt8Slot(stReport, {{"DL1TST K1ABC -07", 1200, -10}}));
    QVERIFY(makeFt8Slot(stRr73, {{"DL1TST K1ABC RR73", 1200, -10}}));
    const QString stOwn = QStringLiteral("K1ABC %1 %2").arg(QLatin1String(kOwnCall), QLatin1String(kOwnGrid).left(4));
    const QString stAnswer = scratch(QStringLiteral("answer.wav"));
    qint64 iFirst = 0;
    int iSkipMs = -1; // where the answer's slot starts in its recording

    const int iExit = runProgram([&](MainWindow &window, ScriptedUserPrompt &) {
        window.resize(1280, 900);
        CRxView *pView = rxView(window);
        QVERIFY(pView && pView->mode());
        QCOMPARE(pView->modeName(), QStringLiteral("FT8"));
        QTRY_VERIFY_WITH_TIMEOUT(catOn(window), 10000);
        QVERIFY2(ft8WindowList(pView), "the FT8 window with its decode list is shown");
        // A program on this computer listening for the decodes; the mode
        // reads the port at every send.
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
        qputenv("KOVA_FT8_UDP_PORT", QByteArray::number(listener.localPort()));
        QStringList datagrams;

        // Slot 0: the band. All four are in the list within its decode time.
        // A slot with the capture surely running: a few seconds after start.
        iFirst = nextSlotStart(4000);
        waitUntil(iFirst);
        {
            Process player;
            QVERIFY(play(player, stBand));
            // The slot's decodes come with the deep pass, 14 s into it.
            QTRY_VERIFY2_WITH_TIMEOUT(ft8Decodes(pView).size() >= 4, qPrintable(ft8Decodes(pView).join('|')), 19000);
        }
        for (const Ft8Signal &sig : band)
            QVERIFY2(ft8Decodes(pView).contains(QLatin1String(sig.pszText)), qPrintable(ft8Decodes(pView).join('|')));
        // The same four reached the listener as decode datagrams.
        const auto allHeard = [&] {
            datagrams << decodeDatagramTexts(listener);
            for (const Ft8Signal &sig : band) {
                if (!datagrams.contains(QLatin1String(sig.pszText)))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allHeard(), qPrintable(datagrams.join('|')), 3000);
        screenshot(&window, QStringLiteral("station-ft8-band"));

        // The operator answers the CQ; the next slot carries the answer. The
        // recording starts well before that slot (starting it takes a while
        // on a loaded or slow machine); jt9 skips what comes before.
        Process recorder;
        waitUntil(iFirst + 13000);
        QVERIFY(record(recorder, stAnswer));
        const qint64 iRecording = QDateTime::currentMSecsSinceEpoch();
        waitUntil(iFirst + 14500);
        QVERIFY(doubleClickDecode(pView, kCqText));
        waitUntil(iFirst + 30300);
        recorder.stop();
        const QList<StationRadio::Record> ptt = radio.ptt(iFirst);
        QVERIFY2(ptt.size() >= 2, qPrintable(QString::number(ptt.size())));
        QVERIFY(ptt.at(0).baText.startsWith("TX"));
        QVERIFY2(ptt.at(0).iMs >= iFirst + 14000 && ptt.at(0).iMs < iFirst + 17000,
                 qPrintable(QString::number(ptt.at(0).iMs - iFirst)));
        QCOMPARE(ptt.at(1).baText, QByteArray("RX;"));
        QVERIFY2(ptt.at(1).iMs > iFirst + 25000 && ptt.at(1).iMs <= iFirst + 30300,
                 qPrintable(QString::number(ptt.at(1).iMs - iFirst)));
        iSkipMs = int(iFirst + 15000 - iRecording);

        // Slot 2: the caller's report; slot 4: his RR73.
        waitUntil(iFirst + 30000);
        {
            Process player;
            QVERIFY(play(player, stReport));
            QTRY_VERIFY_WITH_TIMEOUT(player.finished(), 16000);
        }
        waitUntil(iFirst + 60000);
        {
            Process player;
            QVERIFY(play(player, stRr73));
            QTRY_VERIFY_WITH_TIMEOUT(player.finished(), 16000);
        }
        // The program answered each in the odd slots and ends with 73; the
        // log dialog asks and the operator accepts it.
        QDialog *pDialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pDialog = window.findChild<QDialog *>(QStringLiteral("FT8V2_LogQSODialog")))
                                     || (pDialog = [&]() -> QDialog * {
                                            for (QDialog *p : pView->findChildren<QDialog *>()) {
                                                if (qstrcmp(p->metaObject()->className(), "FT8V2_LogQSODialog") == 0
                                                    && p->isVisible())
                                                    return p;
                                            }
                                            return nullptr;
                                        }()),
                                 20000);
        QList<qint64> aired;
        for (const StationRadio::Record &r : radio.ptt(iFirst)) {
            if (r.baText.startsWith("TX"))
                aired << (r.iMs - iFirst + 2000) / 15000;
        }
        QCOMPARE(aired, (QList<qint64> {1, 3, 5}));
        screenshot(&window, QStringLiteral("station-ft8-log"));
        auto *pButtons = pDialog->findChild<QDialogButtonBox *>();
        QVERIFY(pButtons);
        pButtons->button(QDialogButtonBox::Ok)->click();
        QTRY_COMPARE_WITH_TIMEOUT(peer::sqliteRows(logFile(), QStringLiteral("SELECT count(*) FROM tbl_logQSO")),
                                  QStringList {QStringLiteral("1")}, 15000);
        QTest::qWait(1000);
    });
    QCOMPARE(iExit, 0);

    // jt9 reads this station's answer in the recording of its slot (read
    // here, after the run: the tool must not hold up the program's slots).
    QVERIFY(iSkipMs >= 0);
    const QStringList heard = jt9Recording(stAnswer, iSkipMs);
    QVERIFY2(heard.contains(stOwn), qPrintable(heard.join('|')));

    // Once, with the call, the band of the radio's dial, the mode, both
    // reports and the times of the exchange in UTC.
    const QStringList rows = peer::sqliteRows(
        logFile(),
        QStringLiteral("SELECT stCall, frRx, stMode, stRstSent, stRstRcvd, startTime, endTime FROM tbl_logQSO"));
    QCOMPARE(rows.size(), 1);
    const QStringList f = rows.first().split(QLatin1Char('|'));
    QCOMPARE(f.size(), 7);
    QCOMPARE(f.at(0), QStringLiteral("K1ABC"));
    QVERIFY2(f.at(1).toLongLong() >= 14000000 && f.at(1).toLongLong() <= 14350000, qPrintable(f.at(1)));
    QCOMPARE(f.at(2), QStringLiteral("FT8"));
    QVERIFY2(QRegularExpression(QStringLiteral("^-\\d\\d$")).match(f.at(3)).hasMatch(), qPrintable(f.at(3)));
    QCOMPARE(f.at(4), QStringLiteral("-07"));
    const QDateTime start = QDateTime::fromString(f.at(5), Qt::ISODate);
    const QDateTime end = QDateTime::fromString(f.at(6), Qt::ISODate);
    qInfo("stored: %s", qPrintable(rows.first()));
    QVERIFY2(start.isValid() && end.isValid(), qPrintable(rows.first()));
    QCOMPARE(start.timeSpec(), Qt::UTC);
    QVERIFY2(start.toMSecsSinceEpoch() >= iFirst && start <= end
                 && end.toMSecsSinceEpoch() <= QDateTime::currentMSecsSinceEpoch(),
             qPrintable(rows.first()));
}

void TstStation::quietTerminal()
{
    // A plain start (no "-log"), two FT8 slots with a busy band, a close:
    // the terminal gets a few lines at most, while the decoder, the
    // country files and the teardown keep their tracing to themselves.
    StationRadio radio;
    QVERIFY(radio.isValid());
    radio.setFrequency(kFt8Dial);
    QVERIFY(writeHome({scratch(QStringLiteral("quiet")), QStringLiteral("FT8"), radio.slaveName(),
                       QJsonObject {{QStringLiteral("GUIType"), 1}}}));
    const QString stBand = scratch(QStringLiteral("quiet-band.wav"));
    QVERIFY(makeFt8Slot(stBand, {{"CQ K1ABC FN42", 1200, -10}, {"W9XYZ K2DEF EM10", 600, -6}}));
    qunsetenv("QT_LOGGING_RULES");
    TerminalCapture terminal(scratch(QStringLiteral("terminal.txt")));
    const int iExit = runProgram(
        [&](MainWindow &, ScriptedUserPrompt &) {
            const qint64 iFirst = nextSlotStart(4000);
            waitUntil(iFirst);
            Process player;
            QVERIFY(play(player, stBand));
            waitUntil(iFirst + 30000);
        },
        {});
    const QStringList lines = terminal.lines();
    QCOMPARE(iExit, 0);
    QVERIFY2(lines.size() <= 10, qPrintable(QString::number(lines.size()) + QLatin1String(" lines:\n")
                                            + lines.mid(0, 40).join(QLatin1Char('\n'))));
    QVERIFY(!QFile::exists(userDataDir() + QStringLiteral("/kova4-debug.log")));
}

namespace {

// The share of 50-ms blocks of a 48-kHz recording in which a tone at dHz
// stands clearly above the rest of the block: Goertzel's power at the tone
// against the block's whole power.
int toneBlocks(const QString &stWav, double dHz)
{
    const QString stRaw = stWav + QStringLiteral(".raw");
    if (runTool(QStringLiteral("sox"),
                {stWav, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"), QStringLiteral("signed"),
                 QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"),
                 QStringLiteral("-r"), QString::number(kRate), stRaw})
        != 0)
        return -1;
    QFile file(stRaw);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray baRaw = file.readAll();
    const auto *pSamples = reinterpret_cast<const qint16 *>(baRaw.constData());
    const int iCount = baRaw.size() / 2;
    const int iBlock = kRate / 20;
    const double dCoeff = 2.0 * std::cos(2.0 * M_PI * dHz / kRate);
    int iTone = 0;
    for (int iStart = 0; iStart + iBlock <= iCount; iStart += iBlock) {
        double s1 = 0.0, s2 = 0.0, dEnergy = 0.0;
        for (int i = 0; i < iBlock; ++i) {
            const double x = pSamples[iStart + i] / 32768.0;
            dEnergy += x * x;
            const double s0 = x + dCoeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // |X(f)|^2 of a sine of amplitude a over N samples is (a N / 2)^2,
        // its energy a^2 N / 2: the ratio is N / 2 for a pure tone.
        const double dPower = s1 * s1 + s2 * s2 - dCoeff * s1 * s2;
        if (dEnergy > 1e-4 && dPower / dEnergy > 0.8 * iBlock / 2.0)
            ++iTone;
    }
    return iTone;
}

} // namespace

void TstStation::ssbVoice()
{
    // The voice keyer: the operator's recorded CQ (made by sox at another
    // rate than the sink's) in the macros folder, a macro button that plays
    // it; the radio keys, the sink carries the recording, the radio unkeys.
    StationRadio radio;
    QVERIFY(radio.isValid());
    const QString stHome = scratch(QStringLiteral("ssb"));
    QVERIFY(writeHome(
        {stHome, QStringLiteral("SSB"), radio.slaveName(), QJsonObject(), QStringLiteral("<TX><WAVE:cq>\n<RX>")}));
    QCOMPARE(runTool(QStringLiteral("sox"),
                     {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("22050"), QStringLiteral("-c"),
                      QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                      stHome + QStringLiteral("/Macros/cq.wav"), QStringLiteral("synth"), QStringLiteral("1.5"),
                      QStringLiteral("sine"), QStringLiteral("700"), QStringLiteral("vol"), QStringLiteral("0.5")}),
             0);
    const int iExit = runProgram([&](MainWindow &window, ScriptedUserPrompt &) {
        CRxView *pView = rxView(window);
        QVERIFY(pView && pView->mode());
        QCOMPARE(pView->modeName(), QStringLiteral("SSB"));
        QTRY_VERIFY_WITH_TIMEOUT(radio.lastPollMs() > 0, 10000);
        const QString stSent = scratch(QStringLiteral("ssb-sent.wav"));
        const qint64 iBefore = QDateTime::currentMSecsSinceEpoch();
        sendFirstMacro(window, radio, stSent);
        if (QTest::currentTestFailed())
            return;
        const QList<StationRadio::Record> ptt = radio.ptt(iBefore);
        // 1.5 s of tone: 30 blocks of 50 ms, two of them may straddle an
        // edge; nothing of a second playing.
        const int iTone = toneBlocks(stSent, 700.0);
        qInfo("700 Hz in %d blocks of 50 ms; %lld ms keyed", iTone, ptt.last().iMs - ptt.first().iMs);
        QVERIFY2(iTone >= 27 && iTone <= 31, qPrintable(QString::number(iTone)));
        QCOMPARE(toneBlocks(stSent, 1000.0), 0);
        screenshot(&window, QStringLiteral("station-ssb"));
    });
    QCOMPARE(iExit, 0);
}

namespace {

// The messages that stopped the operator with a box: every entry of the
// prompt of those kinds.
QStringList modalMessages(const ScriptedUserPrompt &prompt)
{
    QStringList lBoxes;
    for (const ScriptedUserPrompt::Entry &entry : prompt.m_lEntries)
        if (entry.stKind == QLatin1String("information") || entry.stKind == QLatin1String("warning")
            || entry.stKind == QLatin1String("critical"))
            lBoxes << entry.stKind + QStringLiteral(": ") + entry.stTitle + QStringLiteral(" - ") + entry.stText;
    return lBoxes;
}

// The window as a first start lays it out on a screen of each size an
// operator has, and what its captions cut once the docks have settled.
QStringList cutAtScreenSizes(MainWindow &window, const QString &stShot)
{
    QStringList lAll;
    for (const QSize &screen : {QSize(1280, 800), QSize(1600, 1000)}) {
        const QSize size = MainWindow::firstStartSize(screen);
        window.resize(size);
        QTest::qWait(100);
        window.applyFirstStartLayout();
        QStringList lCut;
        QElapsedTimer timer;
        timer.start();
        do {
            QTest::qWait(200);
            lCut = kovatest::cutWidgets(&window);
            if (auto *pMacros = window.findChild<QDockWidget *>(QStringLiteral("ControlBar")))
                lCut << kovatest::narrowPages(pMacros);
        } while (!lCut.isEmpty() && timer.elapsed() < 5000);
        if (window.height() > size.height())
            lCut << QStringLiteral("the window grew to %1 high").arg(window.height());
        screenshot(&window, QStringLiteral("%1-%2x%3").arg(stShot).arg(screen.width()).arg(screen.height()));
        for (const QString &st : lCut)
            lAll << QStringLiteral("%1x%2: ").arg(screen.width()).arg(screen.height()) + st;
    }
    return lAll;
}

// Whether the receive window the macros act on is in sight: a dock tabbed
// behind another lies outside the window.
bool activeRxInSight(MainWindow &window)
{
    return g_pFocusedRxDock && g_pFocusedRxDock->isVisible() && window.rect().intersects(g_pFocusedRxDock->geometry());
}

// The spectrum's sound device dialog as the operator fills it: the sink's
// monitor ticked as the input, the sink as the output, then Save.
bool bindSink(QObject *pDialog)
{
    auto *pDlg = qobject_cast<QDialog *>(pDialog);
    if (!pDlg)
        return false;
    pDlg->show();
    for (const bool bInput : {true, false}) {
        auto *pView =
            pDlg->findChild<QTableView *>(bInput ? QStringLiteral("tableViewIn") : QStringLiteral("tableViewOut"));
        const QString stName = QLatin1String(bInput ? kMonitor : kSink);
        QModelIndex row;
        for (int r = 0; pView && r < pView->model()->rowCount(); ++r)
            if (pView->model()->index(r, 0).data().toString() == stName)
                row = pView->model()->index(r, 0);
        if (!row.isValid())
            return false;
        pView->scrollTo(row);
        const QRect rect = pView->visualRect(row);
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }
    if (auto *pSave = pDlg->findChild<QPushButton *>(QStringLiteral("btnAccept")))
        QTest::mouseClick(pSave, Qt::LeftButton);
    return pDlg->result() == QDialog::Accepted;
}

// The CAT settings as the operator goes through them from the CAT panel's
// title bar: the CAT list, New, the FlexRadio driver under the CAT's name,
// then the driver's settings with the serial device typed in by its path
// and added, and Accept. The port box's text after the device was added
// goes into stPort.
void setUpCat(MainWindow &window, ScriptedUserPrompt &prompt, const QString &stDevice, QString &stPort)
{
    CCatTitleBar *pBar = window.catTitleBar(QStringLiteral(" N/A "));
    QToolButton *pChoose = pBar ? pBar->findChild<QToolButton *>(QStringLiteral("btnCatSettings")) : nullptr;
    QVERIFY2(pChoose, "the CAT panel has no button for its CAT settings");
    prompt.m_qDialogActions.enqueue([&stPort, stDevice](QObject *pList) {
        auto *pDlg = qobject_cast<QDialog *>(pList);
        if (!pDlg)
            return false;
        pDlg->show();
        QTest::mouseClick(pDlg->findChild<QToolButton *>(QStringLiteral("btnNewCat")), Qt::LeftButton);
        // The driver's own dialog runs modal inside its library.
        QElapsedTimer waited;
        waited.start();
        auto *pPoll = new QTimer(pDlg);
        pPoll->setInterval(50);
        QObject::connect(pPoll, &QTimer::timeout, pDlg, [&stPort, stDevice, pPoll, waited] {
            for (QWidget *pTop : QApplication::topLevelWidgets()) {
                auto *pPath = pTop->findChild<QLineEdit *>(QStringLiteral("editDevicePath"));
                auto *pBox = pTop->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
                if (!pTop->isVisible() || !pPath || !pBox)
                    continue;
                pPoll->stop();
                QTest::keyClicks(pPath, stDevice);
                QTest::mouseClick(pTop->findChild<QPushButton *>(QStringLiteral("btnAddDevice")), Qt::LeftButton);
                if (auto *pPorts = pTop->findChild<QComboBox *>(QStringLiteral("comboPortNr")))
                    stPort = pPorts->currentText();
                QTest::mouseClick(pBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                return;
            }
            if (waited.elapsed() > 10000)
                pPoll->stop();
        });
        pPoll->start();
        QTest::mouseClick(pDlg->findChild<QToolButton *>(QStringLiteral("btnCatSettings")), Qt::LeftButton);
        pPoll->stop();
        QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        return pDlg->result() == QDialog::Accepted;
    });
    prompt.m_qDialogActions.enqueue([](QObject *pEntry) {
        auto *pDlg = qobject_cast<QDialog *>(pEntry);
        if (!pDlg)
            return false;
        pDlg->show();
        auto *pDrivers = pDlg->findChild<QComboBox *>(QStringLiteral("cmbCatList"));
        const int iFlex =
            pDrivers ? pDrivers->findData(QStringLiteral("RigFlexRadio"), Qt::UserRole, Qt::MatchStartsWith) : -1;
        if (iFlex < 0)
            return false;
        pDrivers->setCurrentIndex(iFlex);
        auto *pName = pDlg->findChild<QLineEdit *>(QStringLiteral("edtName"));
        pName->clear();
        QTest::keyClicks(pName, QLatin1String(kCatName));
        QTest::mouseClick(pDlg->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        return pDlg->result() == QDialog::Accepted;
    });
    QTest::mouseClick(pChoose, Qt::LeftButton);
    QVERIFY2(prompt.m_qDialogActions.isEmpty(), "a CAT settings dialog did not open");
}

} // namespace

void TstStation::firstHour()
{
    // The first hour of a new operator: an empty home, the spectrum's sound
    // device dialog with the sound server's sink as output and its monitor
    // as input, an FT8 and an RTTY receive window, a band button, the CAT
    // settings with a radio behind a pseudo-terminal that is added by its
    // path, then a restart that brings it all back. No box stops him, the
    // terminal stays quiet, and every caption is whole.
    QVERIFY2(peer::available(QStringLiteral("socat")), "socat");
    StationRadio radio;
    QVERIFY(radio.isValid());
    radio.setFrequency(14074000);
    // The device the operator types: a link socat keeps to a terminal of
    // its own, passed on to the radio.
    const QString stDevice = scratch(QStringLiteral("first-rig"));
    QFile::remove(stDevice);
    Process bridge;
    QVERIFY(bridge.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + stDevice,
                                                   radio.slaveName() + QStringLiteral(",raw,echo=0")}));
    QTRY_VERIFY(QFileInfo::exists(stDevice));
    const QString stUser = scratch(QStringLiteral("first"));
    QVERIFY(QDir().mkpath(stUser));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    resetFolderCache();
    qunsetenv("QT_LOGGING_RULES");
    TerminalCapture terminal(scratch(QStringLiteral("first-terminal.txt")));
    QStringList lBoxes, lCut, before;
    QString stPort;
    bool bCatFirst = false;
    bool bCatAgain = false;
    const int iFirst = runProgram(
        [&](MainWindow &window, ScriptedUserPrompt &prompt) {
            auto *pSpectrum = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
            auto *pSpectrumDock = pSpectrum ? qobject_cast<QDockWidget *>(pSpectrum->parentWidget()) : nullptr;
            auto *pSound =
                pSpectrumDock ? pSpectrumDock->findChild<QPushButton *>(QStringLiteral("btnSoundDevice")) : nullptr;
            if (!pSound) {
                lBoxes << QStringLiteral("no spectrum window or its sound device button");
                return;
            }
            // The window as a first start opens it on a 1280x800 screen,
            // the receive windows opened in it.
            window.resize(MainWindow::firstStartSize(QSize(1280, 800)));
            QTest::qWait(100);
            window.applyFirstStartLayout();
            QTest::qWait(300);
            prompt.m_qDialogActions.enqueue(&bindSink);
            QTest::mouseClick(pSound, Qt::LeftButton);
            if (!prompt.m_qDialogActions.isEmpty())
                lBoxes << QStringLiteral("the sound device dialog did not open");
            for (const QString &stMode : {QStringLiteral("FT8"), QStringLiteral("RTTY")})
                window.createRxView(stMode, true, pSpectrum);
            QTest::qWait(500);
            if (auto *pBand = window.findChild<QToolButton *>(QStringLiteral("m_btn20m")))
                QTest::mouseClick(pBand, Qt::LeftButton);
            else
                lBoxes << QStringLiteral("no 20m band button");
            QTest::qWait(500);
            setUpCat(window, prompt, stDevice, stPort);
            // The CAT polls the radio and shows its frequency.
            bCatFirst = QTest::qWaitFor([&] { return catOn(window) && panelFrequency(window) == 14074000.0; }, 10000);
            lCut << cutAtScreenSizes(window, QStringLiteral("station-first-hour"));
            before = stationState(window);
            if (!activeRxInSight(window))
                lBoxes << QStringLiteral("the active receive window is behind a tab");
            lBoxes << modalMessages(prompt);
        },
        {});
    const qint64 iRestart = QDateTime::currentMSecsSinceEpoch();
    radio.setFrequency(14080000);
    const int iSecond = runProgram(
        [&](MainWindow &window, ScriptedUserPrompt &prompt) {
            QTRY_COMPARE_WITH_TIMEOUT(stationState(window), before, 5000);
            bCatAgain = QTest::qWaitFor([&] { return catOn(window) && panelFrequency(window) == 14080000.0; }, 10000);
            lCut << cutAtScreenSizes(window, QStringLiteral("station-first-hour-restart"));
            if (!activeRxInSight(window))
                lBoxes << QStringLiteral("after the restart the active receive window is behind a tab");
            lBoxes << modalMessages(prompt);
        },
        {});
    // The test platform's own complaint about size hints of top-level
    // windows is not the program's: the operator's display takes them.
    QStringList lines = terminal.lines();
    lines.removeAll(QStringLiteral("This plugin does not support propagateSizeHints()"));
    QCOMPARE(iFirst, 0);
    QCOMPARE(iSecond, 0);
    QVERIFY2(lBoxes.isEmpty(), qPrintable(lBoxes.join(QLatin1Char('\n'))));
    QVERIFY(before.contains(QStringLiteral("rx FT8")));
    QVERIFY(before.contains(QStringLiteral("rx RTTY")));
    QVERIFY(before.contains(QStringLiteral("spectrum in %1").arg(QLatin1String(kMonitor))));
    QVERIFY(before.contains(QStringLiteral("spectrum out %1").arg(QLatin1String(kSink))));
    // The device added by its path got a port number of its own, kept for
    // the restart, where the CAT polled the radio again.
    QVERIFY2(stPort.startsWith(QLatin1String("COM")) && stPort.endsWith(QStringLiteral(" \u2014 ") + stDevice),
             qPrintable(stPort));
    QVERIFY(bCatFirst);
    QVERIFY(before.contains(QStringLiteral("cat loaded")));
    QVERIFY(bCatAgain);
    QVERIFY(radio.count("FA;", iRestart) > 0);
    QVERIFY2(lines.size() <= 10, qPrintable(QString::number(lines.size()) + QLatin1String(" lines:\n")
                                            + lines.mid(0, 40).join(QLatin1Char('\n'))));
    QVERIFY2(lCut.isEmpty(), qPrintable(lCut.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TstStation)
#include "tst_station.moc"

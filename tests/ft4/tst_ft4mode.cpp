// The FT4 mode object: the plug-in's exports loaded with QLibrary, the
// overrides, the settings object and the dialog exchange; the decode lists,
// their clicks and buttons, the tool bar and the controls timer under a
// hand-stepped clock; the call-state colours against a fake host; and the
// status and decode datagrams on 127.0.0.1, read back byte by byte and by an
// independent python3 struct reader.

#include "modehost/rxviewcontract.h"
#include "plugins/ft4/ft4kovmode.h"
#include "plugins/ft4/ft4receiver.h"
#include "plugins/ft4/ft4settingsdialog.h"
#include "plugins/ft4/ft4sharedwidgets.h"
#include "plugins/ft4/ft4widget.h"
#include "plugins/weaksignal/engine/ft8clock.h"
#include "plugins/weaksignal/engine/wsrowtext.h"

#include "tests/common/modelibrary.h"
#include "tests/common/testdirs.h"
#include "tests/ft8/ft8displayfont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QNetworkDatagram>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QUdpSocket>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// An epoch instant at the start of a minute (slot 0), and 12:00:00 UTC of
// the same day.
constexpr qint64 kMinuteStart = 1700000040000;
// kMinuteStart is 36840000 ms later, which is 10 h 14 min, so rows stamped with it read 22:14:00.
constexpr qint64 kNoon = 1699963200000;

// Tests do not hand the clock to the mode: making one is enough to put the mode under its time.
// They declare it before their Host, so it is still there while the mode is being deleted.
class FakeClock : public FT8V2_SteppedClock
{
public:
    explicit FakeClock(qint64 ms = kMinuteStart) : FT8V2_SteppedClock(ms) {}
};

// A receive window as far as the plug-in sees it: a main window with the
// log-data slot.
class LogHost : public QMainWindow
{
    Q_OBJECT

public:
    // Type and data in order of arrival; the third argument of the slot is dropped.
    QList<QPair<int, QString>> received;

public slots:
    // The connection finds this slot by its name and parameter types. Change either and the host
    // counts as one without a log slot.
    void slotJTSetLogData(qint32 DataType, QString Data, QString Info)
    {
        Q_UNUSED(Info)
        received << qMakePair(int(DataType), Data);
    }
};

// A mode inside a window, with its timers stopped so that time moves when a test says so. Tests
// reach into the mode's members directly and call the tick slots by hand.
struct Host
{
    // Declared before the mode, because the mode's initialiser takes the window's address.
    QMainWindow window;
    FT4_KovMode *mode;
    Host() : mode(new FT4_KovMode(&window))
    {
        window.setCentralWidget(mode->widget);
        window.resize(1100, 400);
        // Ticks come from the test alone.
        mode->controlsTimer->stop();
        // The stop does not last: loading settings, or OK in the dialog, starts the controls timer
        // again. It can then fire while a test runs the event loop.
        mode->sessionOutputTimer->stop();
        mode->transceiver->preciseTimer->stop();
    }
    // The mode goes first, while its parent window still exists. A test that has deleted the mode
    // itself must set the pointer to null, or it would be deleted twice.
    ~Host() { delete mode; }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
    QJsonObject saved() const
    {
        // saveSettings adds to the object it is given, so each call starts with a new one.
        QJsonObject jo;
        mode->saveSettings(jo);
        return jo;
    }
    FT4_ListWidget *all() const { return mode->widget->ListWidgetAllMessages; }
    FT4_ListWidget *mine() const { return mode->widget->ListWidgetQSOMessages; }
    QStringList rows(QListWidget *list) const
    {
        // Row numbers here are the list's own, counted from the top with separators included. They
        // match the indexes of the delegate's rowRecords.
        QStringList l;
        for (int i = 0; i < list->count(); ++i)
            l << list->item(i)->text();
        return l;
    }
};

QStringList words(const QString &row)
{
    // Columns are padded with blanks, so empty parts are skipped. In a decode row, word 0 is the
    // time, 1 the report, 2 the plus sign, 3 the frequency, and the message starts at 4.
    return row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Collects warnings while it lives.
struct WarningTrap
{
    // Qt takes a plain function pointer as handler, so the lambda can capture nothing and writes
    // to this static list. It is shared by all traps, and a new one clears it.
    static QStringList &warnings()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
    WarningTrap()
    {
        warnings().clear();
        // Messages of lower severity are swallowed while the trap lives, as the handler does not
        // pass them on.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg || type == QtCriticalMsg)
                warnings() << text;
        });
    }
    // Puts back the handler found at construction, so nested traps have to end in reverse order,
    // as scopes do.
    ~WarningTrap() { qInstallMessageHandler(previous); }
};

// Sets the port the mode sends to for the life of the listener, and puts
// back what was there.
struct Listener
{
    QByteArray saved = qgetenv("KOVA_FT8_UDP_PORT");
    // Kept beside the value because a variable set to nothing and one not set at all would
    // otherwise be restored alike. Both members are read before the constructor's body changes the
    // variable.
    bool wasSet = qEnvironmentVariableIsSet("KOVA_FT8_UDP_PORT");
    QUdpSocket socket;
    Listener()
    {
        // Port 0 lets the system choose a free port, so test runs side by side do not collide.
        // When binding fails the variable stays as it was, and bound() tells the test.
        if (socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
            qputenv("KOVA_FT8_UDP_PORT", QByteArray::number(socket.localPort()));
    }
    ~Listener()
    {
        if (wasSet)
            qputenv("KOVA_FT8_UDP_PORT", saved);
        else
            qunsetenv("KOVA_FT8_UDP_PORT");
    }
    bool bound() const { return socket.state() == QAbstractSocket::BoundState; }
    // Listens for the whole time even after something has come, so that a count of one also means
    // no second datagram followed, and a count of zero means silence. Each call returns what
    // arrived since the last.
    QList<QByteArray> take(int waitMs = 200)
    {
        QList<QByteArray> l;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            // The short wait returns to the loop at least every 20 ms or so, which keeps the total
            // close to waitMs when nothing arrives.
            if (!socket.hasPendingDatagrams())
                socket.waitForReadyRead(20);
            while (socket.hasPendingDatagrams())
                l << socket.receiveDatagram().data();
        }
        return l;
    }
};

QByteArray be32(quint32 v)
{
    // Highest byte first, whatever the machine's own order: 14074 is 0x36fa and becomes 00 00 36
    // fa.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (24 - 8 * i)) & 0xff);
    return b;
}

QByteArray text(const QByteArray &t)
{
    // A string is its length in four bytes followed by its characters, so "FT4" takes seven bytes
    // and an empty one is four zero bytes.
    return be32(quint32(t.size())) + t;
}

QByteArray header(int type)
{
    // Every datagram starts with these 22 bytes: three numbers of four bytes, then the name with
    // its length, 4 + 6. The type is the third number.
    return be32(0) + be32(2) + be32(quint32(type)) + text("Kova-4");
}

// The decode datagram's fields after the header.
struct DecodeFields
{
    // Milliseconds since midnight, as the datagram carries them.
    quint32 timeMs = 0;
    qint32 snr = 0;
    quint32 frequency = 0;
    QByteArray message;
};

DecodeFields readDecode(const QByteArray &datagram)
{
    DecodeFields f;
    // The header has the same size for every type, so its length alone is enough to find the first
    // field.
    QByteArray d = datagram.mid(header(2).size());
    QDataStream in(d);
    in.setVersion(15);
    bool isNew = false;
    QTime time;
    // The stream's default precision is double, so reading into this float still consumes eight
    // bytes. Setting single precision would shift every field after it.
    float dt = 1.0f;
    in >> isNew >> time >> f.snr >> dt >> f.frequency;
    f.timeMs = quint32(time.msecsSinceStartOfDay());
    // The mode string is read just to get past it to the message. The flags that follow the
    // message are left unread.
    quint32 length = 0;
    in >> length;
    QByteArray mode(int(length), '\0');
    in.readRawData(mode.data(), int(length));
    in >> length;
    f.message = QByteArray(int(length), '\0');
    in.readRawData(f.message.data(), int(length));
    return f;
}

// Plays the mode's transmission from 2 s into a slot; the peak of the first
// pulled block.
int transmittedPeak(float attenuationDb)
{
    // Two seconds into the slot a transmission can still start and has its ramp behind it in the
    // first block. The clock stands still, so both attenuations are measured at the same instant.
    FakeClock clock(kMinuteStart + 2000);
    Host h;
    // Set before the exchange starts, so the first block pulled already has the gain.
    h.mode->txAttenuationDb = attenuationDb;
    h.mode->transceiver->audioEnabled = true;
    if (!h.mode->transceiver->StartExchange(QStringLiteral("CQ K1ABC FN42"), 1, false))
        return -1;
    // The transceiver's own timer is stopped in Host, so this call takes the place of the tick
    // that looks at the clock and acts on the started exchange.
    h.mode->transceiver->slotPreciseTimerTick();
    // 2400 samples are 0.2 s at 12 kHz, long enough to hold many periods of the 1000 Hz tone and
    // so a true peak.
    std::vector<short> block(2400);
    h.mode->getTxSamples(block.data(), int(block.size()));
    int peak = 0;
    // Widened to int before abs, because 32768, the size of the lowest short, does not fit into a
    // short.
    for (short s : block)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

} // namespace

// Most tests build their own clock and Host, so nothing carries over from one to the next. Those
// that click or need the keyboard focus show the window first and wait for it, and so need a
// display platform on which windows become exposed and active.
class TstFt4Mode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exports();
    void constructed();
    void gridCut_data();
    void gridCut();
    void frequencies();
    void attenuation();
    void settingsRoundTrip();
    void settingsMissingAndWrongKeys();
    void settingsSplitKey_data();
    void settingsSplitKey();
    void presetToWorkers_data();
    void presetToWorkers();
    void dialogCancelRestoresGain();
    void dialogOkApplies();
    void rowWords();
    void reportText_data();
    void reportText();
    void separatorWithBand();
    void onlyCQ();
    void captureOnRxFrequency_data();
    void captureOnRxFrequency();
    void emptyOwnCall();
    void houndBand_data();
    void houndBand();
    void ownMessageDropped();
    void odditiesListedAndSent();
    void recentCount();
    void rowClick_data();
    void rowClick();
    void listButtons();
    void timerTexts_data();
    void timerTexts();
    void timerBindings();
    void lockButtons();
    void hound();
    void slotTimeLabel_data();
    void slotTimeLabel();
    void slotTimeLabelKeepsItsSize();
    void progressChunk();
    void slotBoundary();
    void callStates_data();
    void callStates();
    void cqQualifier_data();
    void cqQualifier();
    void shortAndReportWords();
    void stateColorDefaults();
    void grabbedRow();
    void statusDatagram();
    void decodeTimes_data();
    void decodeTimes();
    void decodeSnr();
    void pythonListener();
};

void TstFt4Mode::initTestCase()
{
    // Silences this category's debug output alone; warnings still reach the handler that
    // WarningTrap installs.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft4.debug=false"));
}

void TstFt4Mode::exports()
{
    // This part goes through the plug-in as a host does, by its exported functions. Without a
    // parent window there is no mode, and deleting null is allowed.
    ModeLibrary library(QStringLiteral("FT4.so"));
    QVERIFY2(library.load(), qPrintable(library.lib.errorString()));
    QVERIFY(library.lib.resolve("SetEngineClock"));
    QCOMPARE(library.init(0, nullptr, ""), static_cast<CKovMode *>(nullptr));
    library.del(nullptr);
    {
        // The host starts with a text edit as its central widget, to show that loading the mode
        // replaces it with the mode's own.
        LogHost host;
        host.setCentralWidget(new QTextEdit(&host));
        CKovMode *mode = nullptr;
        {
            // The inner scope ends the trap right after loading, so warnings from the later steps
            // do not count against it.
            WarningTrap trap;
            mode = library.init(0, &host, "");
            QVERIFY(mode);
            QVERIFY2(WarningTrap::warnings().isEmpty(), qPrintable(WarningTrap::warnings().join('\n')));
        }
        QCOMPARE(mode->parent(), &host);
        QCOMPARE(mode->objectName(), QStringLiteral("FT4"));
        QCOMPARE(QString::fromLatin1(host.centralWidget()->metaObject()->className()), QStringLiteral("FT4_Widget"));
        QCOMPARE(mode->rxControlWidget()->objectName(), QStringLiteral("FT4_ToolBar"));
        QCOMPARE(mode->modeName(), QString());
        // The signal reaches the host's slot by its signature.
        QVERIFY(QMetaObject::invokeMethod(mode, "SignalOnLogQSOData", Q_ARG(qint32, 5), Q_ARG(QString, "K1ABC"),
                                          Q_ARG(QString, QString())));
        QCOMPARE(host.received, (QList<QPair<int, QString>> {{5, "K1ABC"}}));
        // The flag decides whether the bar is placed on the status bar: with true it must be
        // elsewhere, with false it becomes the status bar's child. Removing it hides it.
        mode->installControls(&host, true);
        QVERIFY(mode->rxControlWidget()->parentWidget() != host.statusBar());
        mode->installControls(&host, false);
        QCOMPARE(mode->rxControlWidget()->parentWidget(), host.statusBar());
        mode->removeControls(&host, false);
        QVERIFY(!mode->rxControlWidget()->isVisible());
        // Deleting the mode must also take its lists out of the host's window, or widgets would
        // remain whose code goes away with the library.
        library.del(mode);
        QVERIFY(!host.findChild<QWidget *>(QStringLiteral("ListWidgetAllMessages")));
    }
    {
        // A plain window has no log slot: taken without a warning.
        QMainWindow plain;
        // Covers both loading and deleting, since neither may complain about the missing slot.
        WarningTrap trap;
        CKovMode *mode = library.init(0, &plain, "");
        QVERIFY(mode);
        library.del(mode);
        QVERIFY2(WarningTrap::warnings().isEmpty(), qPrintable(WarningTrap::warnings().join('\n')));
    }
    // Comes after both modes are deleted: their code lives in the library and must not be needed
    // any more.
    QVERIFY(library.lib.unload());
    {
        // What Delete undoes, on a mode that stays: the signal no longer
        // reaches the host.
        LogHost host;
        // The library is unloaded by now, so this mode comes from the class linked into the test.
        // The value sent before the disconnect arrives and the one after does not, which leaves a
        // single entry.
        auto *mode = new FT4_KovMode(&host);
        rxViewConnectIfServed(kRxViewLogDataConnection, mode, &host, "FT4");
        emit mode->SignalOnLogQSOData(6, QStringLiteral("FN42"), QString());
        rxViewDisconnectFromParent(kRxViewLogDataConnection, mode);
        emit mode->SignalOnLogQSOData(5, QStringLiteral("K1ABC"), QString());
        QCOMPARE(host.received, (QList<QPair<int, QString>> {{6, "FN42"}}));
        delete mode;
    }
}

void TstFt4Mode::constructed()
{
    // The values a mode has before any settings are loaded. Other tests count on them, above all
    // on both audio frequencies being 1000 Hz and on unlocked boxes.
    Host h;
    FT4_KovMode &m = *h.mode;
    QCOMPARE(m.dialFrequency, 14074.0);
    QCOMPARE(m.bandwidth(), 62.5);
    // Half of the bandwidth, 62.5 / 2.
    QCOMPARE(m.centerOffset(), 31.25);
    QCOMPARE(m.transceiver->txSampleRate, 12000.0);
    QCOMPARE(m.transceiver->rxSampleRate, 12000.0);
    QCOMPARE(m.widget->ComboBoxFreeText->count(), 2);
    QCOMPARE(m.widget->ComboBoxFreeText->itemText(1), QStringLiteral("USE KOVA-4"));
    QVERIFY(m.widget->CheckBoxEnableTx->isHidden());
    QCOMPARE(m.controlsTimer->interval(), 100);
    QCOMPARE(m.sessionOutputTimer->interval(), 200);
    QVERIFY(m.udpSocket->isOpen());
    QCOMPARE(m.qsoColorNew, QColor(Qt::transparent));
    QVERIFY(m.toolBar->rxSpinBox->isEnabled());
    QCOMPARE(m.toolBar->rxSpinBox->maximum(), 6000);
    QCOMPARE(m.toolBar->txSpinBox->value(), 1000);
}

void TstFt4Mode::gridCut_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("kept");
    QTest::newRow("six") << "FN42AB"
                         << "FN42";
    QTest::newRow("four") << "FN42"
                          << "FN42";
    QTest::newRow("three") << "FN4"
                           << "FN4";
}

void TstFt4Mode::gridCut()
{
    QFETCH(QString, grid);
    QFETCH(QString, kept);
    Host h;
    // A locator is cut to its first four characters, and a shorter one is kept as it is. Both the
    // mode's grid and the host's copy get the cut form.
    h.mode->setParameter(grid, KovModeParam::OwnLocator);
    QCOMPARE(h.mode->myGrid, kept);
    QCOMPARE(h.mode->hostGrid, kept);
    h.mode->setParameter(QStringLiteral("7074.5"), KovModeParam::DialFrequencyKHz);
    QCOMPARE(h.mode->dialFrequency, 7074.5);
    // A text that is not a number leaves the last good frequency in place.
    h.mode->setParameter(QStringLiteral("abc"), KovModeParam::DialFrequencyKHz);
    QCOMPARE(h.mode->dialFrequency, 7074.5);
}

void TstFt4Mode::frequencies()
{
    Host h;
    FT4_KovMode &m = *h.mode;
    // Watches from the start, so that the count at the end covers every move in the test: none of
    // them may report a mode change.
    QSignalSpy changed(&m, &CKovMode::signalModeChanged);
    // The lock stops an unforced change, and the second argument overrides it. In both cases the
    // mode's value and the transceiver's stay equal.
    m.m_bTxLocked = true;
    m.setTxFrequency(1500, false);
    QCOMPARE(m.m_dTxFrequency, 1000.0);
    QCOMPARE(m.transceiver->txAudioFrequency, 1000.0);
    m.setTxFrequency(1500, true);
    QCOMPARE(m.m_dTxFrequency, 1500.0);
    QCOMPARE(m.transceiver->txAudioFrequency, 1500.0);
    // No dead band.
    m.setRxFrequency(1000.5, false);
    QCOMPARE(m.transceiver->rxAudioFrequency, 1000.5);
    m.m_bRxLocked = true;
    m.setRxFrequency(1200, false);
    QCOMPARE(m.transceiver->rxAudioFrequency, 1000.5);
    QCOMPARE(changed.count(), 0);
}

void TstFt4Mode::attenuation()
{
    Host h;
    short block[16];
    // The factor is 10 to the power of -6/20, about 0.501. It reaches the transceiver when samples
    // are pulled, so getTxSamples has to run before the gain is read.
    h.mode->txAttenuationDb = -6.0f;
    h.mode->getTxSamples(block, 16);
    QVERIFY(std::fabs(h.mode->transceiver->gain.load() - 0.501f) < 0.001f);
    // The same factor is then measured on real audio, with a separate mode for each level. The
    // check on the full level comes first, because a ratio of two near-silent peaks, or of two
    // refused starts, would prove nothing.
    const int full = transmittedPeak(0.0f);
    const int reduced = transmittedPeak(-6.0f);
    QVERIFY2(full > 20000, qPrintable(QString::number(full)));
    QVERIFY2(std::fabs(double(reduced) / full - 0.501) < 0.003, qPrintable(QString::number(reduced)));
}

void TstFt4Mode::settingsRoundTrip()
{
    Host h;
    QJsonObject saved = h.saved();
    QCOMPARE(saved.value("Name").toString(), QStringLiteral("FT4 Mode Settings"));
    QCOMPARE(saved.value("Widget_BackgroundColor").toString(), QStringLiteral("#ffffff"));
    QStringList keys = FT4_KovMode::SettingsKeys();
    QCOMPARE(keys.size(), 35);
    // The two clearing keys stand next to each other; settingsSplitKey covers how a file with just
    // the first is read.
    QCOMPARE(keys.indexOf("QSO_ClearWhenStartCQ"), keys.indexOf("QSO_ClearAfrerComplete") + 1);
    QCOMPARE(keys.first(), QStringLiteral("Widget_AutoScroll"));
    QCOMPARE(keys.last(), QStringLiteral("Display_BookMarksShow"));
    // Every stored value changed, loaded and saved again.
    QJsonObject changed;
    // Each value is moved away from its default, so a key that is saved but not loaded, or the
    // reverse, shows up as a difference. Switches are flipped, colours replaced, and numbers
    // raised by 2, except the attenuation, which is set to -12.
    for (const QString &key : keys) {
        const QJsonValue v = saved.value(key);
        QVERIFY2(!v.isUndefined(), qPrintable(key));
        if (v.isBool())
            changed.insert(key, !v.toBool());
        else if (v.isString())
            changed.insert(key, QStringLiteral("#12ab34"));
        else if (key == "Transceiver_TxAttenuationdB")
            changed.insert(key, -12.0);
        else
            changed.insert(key, v.toDouble() + 2);
    }
    // A second mode, still at its defaults, takes the changed values, so nothing can match just
    // because it was there before.
    Host other;
    other.mode->loadSettings(changed);
    QJsonObject again = other.saved();
    // The name is written on saving but is not among the keys, so it has no counterpart in the
    // changed object.
    again.remove("Name");
    QCOMPARE(again, changed);
    // 1000 Hz raised by 2: the loaded value has gone through to the transceiver and is not just
    // held by the mode.
    QCOMPARE(other.mode->transceiver->txAudioFrequency, 1002.0);
    QCOMPARE(other.mode->transceiver->startWindowMs, 2502);
    QVERIFY(other.mode->controlsTimer->isActive());
    // The locks went into the base's flags without the lock-changed flag;
    // the boxes follow them.
    QVERIFY(other.mode->m_bRxLocked && other.mode->m_bTxLocked);
    // The flag marks a lock set through the base's interface. Loading applies the locks to the
    // boxes itself and so leaves it clear.
    QVERIFY(!other.mode->m_bChanged);
    QVERIFY(!other.mode->toolBar->rxSpinBox->isEnabled());
}

void TstFt4Mode::settingsMissingAndWrongKeys()
{
    Host h;
    // Both members are moved off their defaults first. A key that is absent, or of the wrong type,
    // must leave these values alone instead of resetting them.
    h.mode->houndMode = true;
    h.mode->fontSize = 20;
    h.mode->loadSettings(QJsonObject {{"Widget_FontSize", "big"}, {"QSO_MaxRetriesCount", 4}});
    QVERIFY(h.mode->houndMode);
    QCOMPARE(h.mode->fontSize, 20);
    QCOMPARE(h.mode->maxRetries, 4);
    // The value has the right type here, so it is taken, even though it names no colour.
    h.mode->loadSettings(QJsonObject {{"Widget_TextColor", "nonsense"}});
    QVERIFY(!h.mode->textColor.isValid());
}

void TstFt4Mode::settingsSplitKey_data()
{
    // One key used to cover both choices. In a file without the newer key its value goes to
    // clearing at the start of a CQ, while clearing after completion takes its default, true. With
    // both keys present each is read on its own.
    QTest::addColumn<QJsonObject>("file");
    QTest::addColumn<bool>("afterComplete");
    QTest::addColumn<bool>("whenStartCQ");
    QTest::newRow("old file") << QJsonObject {{"QSO_ClearAfrerComplete", false}} << true << false;
    QTest::newRow("new file") << QJsonObject {{"QSO_ClearAfrerComplete", false}, {"QSO_ClearWhenStartCQ", true}}
                              << false << true;
    QTest::newRow("neither") << QJsonObject() << true << true;
}

void TstFt4Mode::settingsSplitKey()
{
    QFETCH(QJsonObject, file);
    QFETCH(bool, afterComplete);
    QFETCH(bool, whenStartCQ);
    Host h;
    h.mode->loadSettings(file);
    QCOMPARE(h.mode->clearAfterComplete, afterComplete);
    QCOMPARE(h.mode->clearWhenStartCQ, whenStartCQ);
    // Saving writes both keys, so a file of the older kind reads as the newer kind from then on
    // with the same meaning.
    const QJsonObject saved = h.saved();
    QCOMPARE(saved.value("QSO_ClearAfrerComplete").toBool(), afterComplete);
    QCOMPARE(saved.value("QSO_ClearWhenStartCQ").toBool(), whenStartCQ);
}

void TstFt4Mode::presetToWorkers_data()
{
    // The step worker's limits stay at or below the slot worker's in every row. A file without the
    // key gives the same limits as the Custom preset.
    QTest::addColumn<QJsonObject>("file");
    QTest::addColumn<QList<int>>("fast"); // maximum candidates, passes, soft decoding
    QTest::addColumn<QList<int>>("deep");
    QTest::newRow("Fast") << QJsonObject {{"Transceiver_DecoderPreset", 0}} << QList<int> {50, 1, 0}
                          << QList<int> {100, 2, 0};
    QTest::newRow("Normal") << QJsonObject {{"Transceiver_DecoderPreset", 1}} << QList<int> {50, 1, 1}
                            << QList<int> {100, 2, 1};
    QTest::newRow("Deep") << QJsonObject {{"Transceiver_DecoderPreset", 2}} << QList<int> {50, 1, 1}
                          << QList<int> {100, 3, 1};
    QTest::newRow("Custom") << QJsonObject {{"Transceiver_DecoderPreset", 3}} << QList<int> {100, 1, 0}
                            << QList<int> {150, 3, 1};
    QTest::newRow("no key") << QJsonObject() << QList<int> {100, 1, 0} << QList<int> {150, 3, 1};
}

void TstFt4Mode::presetToWorkers()
{
    QFETCH(QJsonObject, file);
    QFETCH(QList<int>, fast);
    QFETCH(QList<int>, deep);
    Host h;
    h.mode->loadSettings(file);
    const FT4_Receiver &r = *h.mode->transceiver->receiver;
    // Reads the limits from the workers themselves, so a preset that got no further than the
    // mode's members would fail.
    const auto settings = [](const FT4_StepProcessor *w) {
        return QList<int> {w->MaxCandidates(), w->Passes(), int(w->OsdEnabled())};
    };
    QCOMPARE(settings(r.m_pStepWorker), fast);
    QCOMPARE(settings(r.m_pSlotWorker), deep);
    QVERIFY(r.m_pStepWorker->m_bEnabled && r.m_pSlotWorker->m_bEnabled);
}

void TstFt4Mode::dialogCancelRestoresGain()
{
    Host h;
    short block[16];
    // The call returns with the dialog open. It is a child of the window, which is how the test
    // finds it.
    h.mode->showSettingsDialog();
    auto *dialog = h.window.findChild<FT4_SettingsDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    // Open without blocking: the test goes on while it shows.
    QCOMPARE(dialog->ownCall, QString());
    QCOMPARE(dialog->previewLines.size(), 4);
    QCOMPARE(words(dialog->previewLines.first()).mid(0, 4), (QStringList {"00:00:00", "+99", "+", "0000"}));
    auto *slider = dialog->findChild<QSlider *>(QStringLiteral("HorizontalSlider_TxAttenuation"));
    QVERIFY(slider);
    // The slider acts at once, before OK: -20 dB gives a gain of 0.1 at the next pull of samples,
    // so the level can be heard while it is being set.
    slider->setValue(-20);
    h.mode->getTxSamples(block, 16);
    QVERIFY(std::fabs(h.mode->transceiver->gain.load() - 0.1f) < 1e-4f);
    // Cancel has to put back the 0 dB from before the dialog, which is a gain of exactly 1.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(h.mode->txAttenuationDb.load(), 0.0f);
    h.mode->getTxSamples(block, 16);
    QCOMPARE(h.mode->transceiver->gain.load(), 1.0f);
    // The dialog is destroyed by the event loop some time after the click, so the test waits for
    // it to vanish.
    QVERIFY(QTest::qWaitFor([&h] { return !h.window.findChild<FT4_SettingsDialog *>(); }, 2000));
}

void TstFt4Mode::dialogOkApplies()
{
    Host h;
    short block[16];
    // The call comes from the host and not from the settings. The dialog receives it, and it must
    // still be there after OK has applied the settings.
    h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    h.mode->showSettingsDialog();
    auto *dialog = h.window.findChild<FT4_SettingsDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->ownCall, QStringLiteral("K1ABC"));
    dialog->findChild<QSlider *>(QStringLiteral("HorizontalSlider_TxAttenuation"))->setValue(-20);
    dialog->findChild<QSpinBox *>(QStringLiteral("SpinBoxShowRecentCout"))->setValue(55);
    // OK must write all of the edited values to the mode, keep the attenuation already in force,
    // and set the controls timer running again.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    h.mode->getTxSamples(block, 16);
    QVERIFY(std::fabs(h.mode->transceiver->gain.load() - 0.1f) < 1e-4f);
    QCOMPARE(h.mode->txAttenuationDb.load(), -20.0f);
    QCOMPARE(h.mode->showRecentCount, 55);
    QCOMPARE(h.mode->myCall, QStringLiteral("K1ABC"));
    QCOMPARE(h.mode->transceiver->receiver->m_dHighFrequency, 5000.0);
    QVERIFY(h.mode->controlsTimer->isActive());
    // A mode that goes while its dialog is open takes the dialog along.
    h.mode->showSettingsDialog();
    QVERIFY(h.window.findChild<FT4_SettingsDialog *>());
    // The pointer is cleared at once, since Host's destructor deletes whatever it holds. The
    // window itself lives on, so the dialog's disappearance is the mode's doing.
    delete h.mode;
    h.mode = nullptr;
    QVERIFY(QTest::qWaitFor([&h] { return !h.window.findChild<FT4_SettingsDialog *>(); }, 2000));
}

void TstFt4Mode::rowWords()
{
    FakeClock clock;
    Host h;
    // The report is rounded, so -7.4 shows as "-07", and the time is the clock's. The last
    // argument ends up as the row's final word.
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1450, -7.4, 0, QStringLiteral("s"));
    const QStringList rows = h.rows(h.all());
    QCOMPARE(rows.size(), 2); // the separator and the row
    const QStringList w = words(rows.at(1));
    QCOMPARE(w.at(0), QStringLiteral("22:14:00"));
    QCOMPARE(w.at(1), QStringLiteral("-07"));
    QCOMPARE(w.at(2), QStringLiteral("+"));
    QCOMPARE(w.at(3), QStringLiteral("1450"));
    QCOMPARE(w.mid(4, 3), (QStringList {"CQ", "K1ABC", "FN42"}));
    QCOMPARE(w.last(), QStringLiteral("s"));
    // The separator has a record too. The delegate finds a row's record by its number, so both
    // lists must grow and shrink together.
    QCOMPARE(h.all()->delegate->rowRecords.size(), 2);
    QCOMPARE(h.all()->item(1)->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(h.all()->item(1)->font().pixelSize(), 14);
}

void TstFt4Mode::reportText_data()
{
    QTest::addColumn<double>("snr");
    QTest::addColumn<QString>("report");
    // A sign and two digits in every case, rounded to the nearest whole number: -7.6 gives "-08".
    // A value that is not a number reads as zero.
    QTest::newRow("5") << 5.0 << "+05";
    QTest::newRow("0") << 0.0 << "+00";
    QTest::newRow("-5") << -5.0 << "-05";
    QTest::newRow("-15") << -15.0 << "-15";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "+00";
    QTest::newRow("-7.6") << -7.6 << "-08";
    QTest::newRow("12") << 12.0 << "+12";
}

void TstFt4Mode::reportText()
{
    QFETCH(double, snr);
    QFETCH(QString, report);
    QCOMPARE(WS_ReportText(snr), report);
}

void TstFt4Mode::separatorWithBand()
{
    FakeClock clock;
    Host h;
    h.mode->setParameter(QStringLiteral("20m"), KovModeParam::BandName);
    // The first decode of a slot brings the separator along and the second does not, so two
    // decodes make three rows.
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1000, -3, 0, QString());
    h.mode->slotOnNewMessage(QStringLiteral("CQ W9XYZ EN37"), 1200, -3, 0, QString());
    QStringList rows = h.rows(h.all());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0), QStringLiteral("---- 2023.11.14 22:14:00 ---- 20m ---"));
    QCOMPARE(h.mode->decodesInSlot, 2);
    // The next slot opens a new block; without separators none is added.
    h.mode->decodesInSlot = 0;
    h.mode->addSeparator = false;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K2AAA FN31"), 1300, -3, 0, QString());
    QCOMPARE(h.all()->count(), 4);
    QCOMPARE(h.all()->delegate->rowRecords.size(), 4);
}

void TstFt4Mode::onlyCQ()
{
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock;
    Host h;
    h.mode->addSeparator = false;
    h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    // The box filters what the list of all messages shows. A message to the own call still reaches
    // the other list, and both go out as datagrams.
    h.mode->widget->CheckBoxOnlyCQ->setChecked(true);
    // 2000 Hz and 2100 Hz are far from the receive frequency of 1000 Hz, so neither row can get
    // into the second list by its frequency.
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ -07"), 2000, -3, 0, QString());
    h.mode->slotOnNewMessage(QStringLiteral("CQ W9XYZ EN37"), 2100, -3, 0, QString());
    QCOMPARE(h.all()->count(), 1);
    QVERIFY(h.all()->item(0)->text().contains("CQ W9XYZ"));
    QCOMPARE(h.mine()->count(), 1);
    QVERIFY(h.mine()->item(0)->text().contains("K1ABC W9XYZ -07"));
    // Both were sent.
    QCOMPARE(listener.take().size(), 2);
}

void TstFt4Mode::captureOnRxFrequency_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<int>("rows");
    // The receive frequency is 1000 Hz. A distance of 24 Hz on either side counts and 25 Hz no
    // longer does.
    QTest::newRow("24 Hz") << 1024.0 << true << 1;
    QTest::newRow("24 Hz below") << 976.0 << true << 1;
    QTest::newRow("25 Hz") << 1025.0 << true << 0;
    QTest::newRow("off") << 1010.0 << false << 0;
}

void TstFt4Mode::captureOnRxFrequency()
{
    QFETCH(double, frequency);
    QFETCH(bool, capture);
    QFETCH(int, rows);
    FakeClock clock;
    Host h;
    h.mode->captureOnRxFrequency = capture;
    // There is no own call here, so only the frequency can bring the message into this list. The
    // list gets no separator either, which is why a captured message makes one row and not two.
    h.mode->slotOnNewMessage(QStringLiteral("W1AAA W9XYZ R-05"), frequency, -3, 0, QString());
    QCOMPARE(h.mine()->count(), rows);
}

void TstFt4Mode::emptyOwnCall()
{
    FakeClock clock;
    Host h;
    h.mode->addSeparator = false;
    h.mode->useDefaultColors = true;
    // Sent at 2500 Hz to keep the capture by frequency out of it. With an empty own call, a plain
    // text search would find it in every message.
    h.mode->slotOnNewMessage(QStringLiteral("W1AAA W9XYZ R-05"), 2500, -3, 0, QString());
    QCOMPARE(h.mine()->count(), 0);
    QCOMPARE(h.all()->count(), 1);
    // Nothing is addressed to an empty call.
    QCOMPARE(h.all()->item(0)->foreground().color(), QColor(Qt::black));
    h.mode->setParameter(QStringLiteral("W9XYZ"), KovModeParam::OwnCall);
    // The own call is the second word here, after "TU;", and still counts as the addressee.
    h.mode->slotOnNewMessage(QStringLiteral("TU; W9XYZ K1ABC R 559 NJ"), 2500, -3, 0, QString());
    QCOMPARE(h.all()->item(1)->foreground().color(), QColor(255, 102, 102));
    h.mode->slotOnNewMessage(QStringLiteral("W9XYZ K1ABC -11"), 2500, -3, 0, QString());
    QCOMPARE(h.all()->item(2)->foreground().color(), QColor(255, 102, 102));
    QCOMPARE(h.mine()->count(), 2);
}

void TstFt4Mode::houndBand_data()
{
    QTest::addColumn<bool>("hound");
    QTest::addColumn<bool>("wholeBand");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<bool>("kept");
    // In hound mode the limit is 1000 Hz inclusive, unless the whole band is received.
    QTest::newRow("hound, above 1000") << true << false << 1200.0 << false;
    QTest::newRow("hound, 1000") << true << false << 1000.0 << true;
    QTest::newRow("hound, whole band") << true << true << 1200.0 << true;
    QTest::newRow("no hound") << false << false << 1200.0 << true;
}

void TstFt4Mode::houndBand()
{
    QFETCH(bool, hound);
    QFETCH(bool, wholeBand);
    QFETCH(double, frequency);
    QFETCH(bool, kept);
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock;
    Host h;
    h.mode->houndMode = hound;
    h.mode->houndRxWholeBand = wholeBand;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), frequency, -3, 0, QString());
    // A kept message makes two rows, the separator and itself. A dropped one leaves no separator
    // and sends no datagram, so the filter works before either.
    QCOMPARE(h.all()->count(), kept ? 2 : 0);
    QCOMPARE(listener.take().size(), kept ? 1 : 0);
}

void TstFt4Mode::ownMessageDropped()
{
    FakeClock clock;
    Host h;
    // A decode equal to the message now being sent is the station hearing itself. It is dropped
    // before a separator is added.
    h.mode->transceiver->currentMessage = QStringLiteral("CQ K1ABC FN42");
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1500, -3, 0, QString());
    QCOMPARE(h.all()->count(), 0);
    // An own transmission goes to my activity only.
    h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    h.mode->addSeparator = false;
    // Called directly, as an own transmission does not come in as a decode. The report column then
    // reads "Tx" and the row is italic.
    h.mode->AddMessageToLists(QStringLiteral("CQ K1ABC FN42"), 1500, QStringLiteral("Tx"), QString(), true);
    QCOMPARE(h.all()->count(), 0);
    QCOMPARE(h.mine()->count(), 1);
    QCOMPARE(words(h.mine()->item(0)->text()).at(1), QStringLiteral("Tx"));
    QVERIFY(h.mine()->item(0)->font().italic());
}

void TstFt4Mode::odditiesListedAndSent()
{
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock;
    Host h;
    h.mode->addSeparator = false;
    // The first special letter exists in Latin-1; the last two characters do not. The list keeps
    // them as they are, while the datagram has a question mark for each of the two.
    const QString foreign = QStringLiteral("CQ K1\u00c4BC \u03a9\u4e2d");
    const QString longText(200, QLatin1Char('X'));
    // An empty text is listed and sent like the others, and the long one keeps all its 200
    // characters.
    for (const QString &message : {foreign, QString(), longText})
        h.mode->slotOnNewMessage(message, 1500, -3, 0, QString());
    QCOMPARE(h.all()->count(), 3);
    QVERIFY(h.all()->item(0)->text().contains(foreign));
    QVERIFY(h.all()->item(2)->text().contains(longText));
    const QList<QByteArray> datagrams = listener.take();
    QCOMPARE(datagrams.size(), 3);
    // The literal is split because the letters B and C are hexadecimal digits and would otherwise
    // be read as part of the escape.
    QCOMPARE(readDecode(datagrams.at(0)).message, QByteArray("CQ K1\xc4"
                                                             "BC ??"));
    QCOMPARE(readDecode(datagrams.at(1)).message, QByteArray());
    QCOMPARE(readDecode(datagrams.at(2)).message, longText.toLatin1());
}

void TstFt4Mode::recentCount()
{
    FakeClock clock;
    Host h;
    h.mode->showRecentCount = 10;
    h.mode->captureOnRxFrequency = false;
    // Just this one colour is set, so a call answered with -1 gets a span.
    h.mode->setStateColors(QJsonObject {{"QsoStateColors", QJsonObject {{"QsoColorUnknow", "#ff0000"}}}});
    int n = 0;
    // The lambda refers to n itself, which both loops below use as their counter. Even decodes are
    // answered with -1 and get a span, odd ones with 3 and get none, so a record out of step with
    // its row would be noticed.
    QObject::connect(h.mode, &CKovMode::signalCheckCall, h.mode,
                     [&n](QString, double, bool, int &result) { result = n % 2 == 0 ? -1 : 3; });
    // Ten decodes and one separator make eleven rows, one above the limit. The oldest is removed,
    // and that is the separator.
    for (n = 0; n < 10; ++n)
        h.mode->slotOnNewMessage(QStringLiteral("CQ K%1ABC FN42").arg(n), 1500, -3, 0, QString());
    // The separator went with its record: the rows and the records (on
    // for even decodes) stay aligned.
    QCOMPARE(h.all()->count(), 10);
    QCOMPARE(h.all()->delegate->rowRecords.size(), 10);
    QVERIFY(h.all()->item(0)->text().contains("K0ABC"));
    // Index 1, because the first place belongs to the word CQ and the call comes second.
    QCOMPARE(h.all()->delegate->rowRecords.first().segments[1].segmentOn, 1);
    QCOMPARE(h.all()->delegate->rowRecords.at(1).segments[1].segmentOn, 0);
    QCOMPARE(h.all()->delegate->rowRecords.last().segments[1].segmentOn, 0);
    // While the mouse is inside, rows accumulate; the next one after it
    // left trims at once.
    h.all()->mouseInside = true;
    // Trimming would move the rows under the pointer, so the list grows past its limit to 13 for
    // as long as the mouse is inside.
    for (n = 10; n < 13; ++n)
        h.mode->slotOnNewMessage(QStringLiteral("CQ K%1ABC FN42").arg(n), 1500, -3, 0, QString());
    QCOMPARE(h.all()->count(), 13);
    h.all()->mouseInside = false;
    // This one would be the fourteenth row; four are cut at once to get back to 10.
    h.mode->slotOnNewMessage(QStringLiteral("CQ K20ABC FN42"), 1500, -3, 0, QString());
    QCOMPARE(h.all()->count(), 10);
    QCOMPARE(h.all()->delegate->rowRecords.size(), 10);
}

void TstFt4Mode::rowClick_data()
{
    QTest::addColumn<bool>("hound");
    QTest::addColumn<bool>("tune");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("rx");
    // A click sets both frequencies to the row's 1450 Hz. In hound mode the transmit frequency
    // stays put, and a separator has no frequency to take over.
    QTest::newRow("tune") << false << true << 1 << 1450.0 << 1450.0;
    QTest::newRow("hound") << true << true << 1 << 1000.0 << 1450.0;
    QTest::newRow("no tune") << false << false << 1 << 1000.0 << 1000.0;
    QTest::newRow("separator") << false << true << 0 << 1000.0 << 1000.0;
}

void TstFt4Mode::rowClick()
{
    QFETCH(bool, hound);
    QFETCH(bool, tune);
    QFETCH(int, row);
    QFETCH(double, tx);
    QFETCH(double, rx);
    FakeClock clock;
    Host h;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1450, -3, 0, QString());
    // Set after the decode has been listed, since hound mode would drop a message at 1450 Hz on
    // arrival.
    h.mode->houndMode = hound;
    h.mode->tuneOnClick = tune;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // The row's position is known once the window is laid out, hence the wait before it. The click
    // goes to the viewport, whose coordinates visualItemRect uses.
    const QRect r = h.all()->visualItemRect(h.all()->item(row));
    QTest::mouseClick(h.all()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(h.mode->transceiver->txAudioFrequency, tx);
    QCOMPARE(h.mode->transceiver->rxAudioFrequency, rx);
    QCOMPARE(h.mode->m_dRxFrequency, rx);
}

void TstFt4Mode::listButtons()
{
    FakeClock clock;
    Host h;
    h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    // The message is addressed to the own call and so stands in both lists, which lets each button
    // be seen to clear its own list and leave the other.
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ -07"), 1450, -3, 0, QString());
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.mode->widget->ButtonClearAllMessages->click();
    QCOMPARE(h.all()->count(), 0);
    // The records have to go with the rows, or new rows would be drawn with old spans.
    QCOMPARE(h.all()->delegate->rowRecords.size(), 0);
    QCOMPARE(h.mine()->count(), 1);
    h.mode->widget->ButtonClearQSOMessages->click();
    QCOMPARE(h.mine()->count(), 0);
    // Without an active window no widget has the keyboard focus, and the last check would mean
    // nothing.
    h.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    h.all()->setFocus();
    // The list has the focus before the click; afterwards it must be on the check box and no
    // longer in the list.
    h.mode->widget->ButtonToEndAllMessages->click();
    QVERIFY(h.mode->widget->CheckBoxOnlyCQ->hasFocus());
}

void TstFt4Mode::timerTexts_data()
{
    QTest::addColumn<int>("allWidth");
    QTest::addColumn<int>("mineWidth");
    QTest::addColumn<QStringList>("texts");
    // 410 and 250 are the smallest widths that give the long captions; one pixel less gives the
    // short ones. The first two captions are expected to change with the list of all messages and
    // the last two with the other.
    QTest::newRow("wide") << 410 << 250
                          << QStringList {"Only CQ", "Auto Scroll", "Tune on click  ", "Rx Frequency On  "};
    QTest::newRow("narrow") << 409 << 249 << QStringList {"CQ", "Scroll", "Tune", "Rx fq "};
}

void TstFt4Mode::timerTexts()
{
    QFETCH(int, allWidth);
    QFETCH(int, mineWidth);
    QFETCH(QStringList, texts);
    FakeClock clock;
    Host h;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    // Fixed widths keep the layout from sharing out the space by its own rule, and the wait lets
    // it apply them before the tick measures.
    h.all()->setFixedWidth(allWidth);
    h.mine()->setFixedWidth(mineWidth);
    QVERIFY(QTest::qWaitFor([&] { return h.all()->width() == allWidth && h.mine()->width() == mineWidth; }, 2000));
    h.mode->slotControlsUpdateTimerTick();
    const FT4_Widget &w = *h.mode->widget;
    QCOMPARE((QStringList {w.CheckBoxOnlyCQ->text(), w.CheckBoxAutoScroll->text(), w.CheckBoxTuneOnClick->text(),
                           w.CheckBoxRxFrequencyOn->text()}),
             texts);
}

void TstFt4Mode::timerBindings()
{
    FakeClock clock;
    Host h;
    FT4_Widget &w = *h.mode->widget;
    h.mode->installControls(&h.window, false);
    h.window.show();
    QApplication::setActiveWindow(&h.window);
    // The direction of each binding depends on the focus, so the window must be active before
    // anything is set.
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    // Members to controls while the controls have no focus.
    h.mode->autoScroll = false;
    // The number 1 stands for a checked "only CQ" box and 0 for an unchecked one.
    h.mode->displayMode = 1;
    h.mode->tuneOnClick = true;
    h.mode->captureOnRxFrequency = false;
    h.mode->transceiver->audioEnabled = true;
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(!w.CheckBoxAutoScroll->isChecked());
    QVERIFY(w.CheckBoxOnlyCQ->isChecked());
    QVERIFY(w.CheckBoxTuneOnClick->isChecked());
    QVERIFY(!w.CheckBoxRxFrequencyOn->isChecked());
    QVERIFY(w.CheckBoxEnableTx->isChecked());
    // A focused control gives its state to the member.
    w.CheckBoxOnlyCQ->setFocus();
    // Checked first, because without the focus the tick would overwrite the box with the member
    // and the next check would fail for the wrong reason.
    QVERIFY(w.CheckBoxOnlyCQ->hasFocus());
    w.CheckBoxOnlyCQ->setChecked(false);
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->displayMode, 0);
    w.CheckBoxAutoScroll->setFocus();
    w.CheckBoxAutoScroll->setChecked(true);
    // With the focus moved on, the first box is again driven by its member, and the 0 it gave must
    // survive this tick.
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(h.mode->autoScroll);
    QCOMPARE(h.mode->displayMode, 0);
    w.EditHisCall->setFocus();
    // Typed in small letters; the member gets capitals.
    w.EditHisCall->setText(QStringLiteral("w9xyz"));
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->hisCall, QStringLiteral("W9XYZ"));
    // Slot choice.
    w.RadioButtonOdd->setChecked(true);
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE((QList<bool>(h.mode->transceiver->slotEnabled, h.mode->transceiver->slotEnabled + 8)),
             (QList<bool> {false, true, false, true, false, true, false, true}));
    w.RadioButtonAny->setChecked(true);
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(
        std::all_of(h.mode->transceiver->slotEnabled, h.mode->transceiver->slotEnabled + 8, [](bool b) { return b; }));
    // The frequency boxes: a focused one sets the frequency.
    h.mode->toolBar->txSpinBox->setFocus();
    QVERIFY(h.mode->toolBar->txSpinBox->hasFocus());
    h.mode->toolBar->txSpinBox->setValue(1700);
    // Set behind the box's back: the receive box has no focus, so the tick must bring it to 1300,
    // while the focused transmit box sends its 1700 the other way.
    h.mode->transceiver->rxAudioFrequency = 1300;
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->transceiver->txAudioFrequency, 1700.0);
    QCOMPARE(h.mode->toolBar->rxSpinBox->value(), 1300);
    // "To Tx" and "To Rx" (hidden on the bar, as FT8's), unforced.
    QVERIFY(h.mode->toolBar->toTxButton->isHidden());
    // Copies the receive frequency of 1300 to the transmit side, although the name reads the other
    // way round; the slot further down copies in the opposite direction.
    h.mode->slotOnButtonTuneRxFrequecyToTxClicked();
    QCOMPARE(h.mode->transceiver->txAudioFrequency, 1300.0);
    // Without the focus the box shows the frequency.
    h.mode->widget->ButtonClearQSO->setFocus();
    // The focus had to leave the box first. Otherwise the tick below would write the box's 1700
    // over this 1800.
    h.mode->transceiver->txAudioFrequency = 1800;
    h.mode->slotControlsUpdateTimerTick();
    h.mode->slotOnButtonTuneTxFrequecyToRxClicked();
    QCOMPARE(h.mode->transceiver->rxAudioFrequency, 1800.0);
    // The copy is not forced, so the lock holds and the receive frequency stays at 1800 although
    // the transmit side has moved to 1900.
    h.mode->m_bRxLocked = true;
    h.mode->transceiver->txAudioFrequency = 1900;
    h.mode->slotControlsUpdateTimerTick();
    h.mode->slotOnButtonTuneTxFrequecyToRxClicked();
    QCOMPARE(h.mode->transceiver->rxAudioFrequency, 1800.0);
    // The bar goes back to the mode before Host deletes the mode and then the window.
    h.mode->removeControls(&h.window, false);
}

void TstFt4Mode::lockButtons()
{
    FakeClock clock;
    Host h;
    h.mode->installControls(&h.window, false);
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    FT4_ToolBar &t = *h.mode->toolBar;
    // Clicking switches the lock, the button's state, its icon and the matching box together, and
    // leaves the other side alone.
    QTest::mouseClick(t.rxLockButton, Qt::LeftButton);
    QVERIFY(h.mode->m_bRxLocked);
    QVERIFY(t.rxLockButton->isChecked());
    // Icons cannot be compared directly, but copies of one icon share its cache key.
    QCOMPARE(t.rxLockButton->icon().cacheKey(), h.mode->lockIcon.cacheKey());
    QVERIFY(!t.rxSpinBox->isEnabled());
    QVERIFY(t.txSpinBox->isEnabled());
    QTest::mouseClick(t.txLockButton, Qt::LeftButton);
    QVERIFY(h.mode->m_bTxLocked && !t.txSpinBox->isEnabled());
    QTest::mouseClick(t.rxLockButton, Qt::LeftButton);
    QVERIFY(!h.mode->m_bRxLocked && t.rxSpinBox->isEnabled());
    QCOMPARE(t.rxLockButton->icon().cacheKey(), h.mode->unlockIcon.cacheKey());
    // A click has already updated the bar, so it leaves nothing for the next tick to do.
    QVERIFY(!h.mode->m_bChanged);
    // A lock set through the base's interface shows at the next tick.
    h.mode->setRxLocked(true);
    QVERIFY(h.mode->m_bChanged);
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(!h.mode->m_bChanged);
    QVERIFY(t.rxLockButton->isChecked() && !t.rxSpinBox->isEnabled());
    // The same rule after a load and UpdateControls.
    h.mode->loadSettings(QJsonObject {{"Transceiver_ReceivingCarrierFrequencyLocked", false}});
    // No tick runs between the load and this check, so loading must update the bar by itself.
    QVERIFY(t.rxSpinBox->isEnabled() && !t.rxLockButton->isChecked());
    h.mode->removeControls(&h.window, false);
}

void TstFt4Mode::hound()
{
    FakeClock clock;
    Host h;
    FT4_Widget &w = *h.mode->widget;
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.mode->houndMode = true;
    h.mode->automated = false;
    // Locks on and automation off is the opposite of what hound mode demands, so the tick has
    // something to undo. ShowLocks first disables the boxes, which makes finding them enabled
    // later a real result.
    h.mode->m_bTxLocked = h.mode->m_bRxLocked = true;
    h.mode->ShowLocks();
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(w.LabelHound->isVisible());
    QVERIFY(h.mode->automated && w.CheckBoxAutomatedQSO->isChecked());
    QVERIFY(!w.CheckBoxRespondToFirstCall->isVisible());
    QVERIFY(!h.mode->m_bTxLocked && !h.mode->m_bRxLocked);
    QVERIFY(h.mode->toolBar->rxSpinBox->isEnabled() && h.mode->toolBar->txSpinBox->isEnabled());
    h.mode->houndMode = false;
    // Leaving hound mode does not take back the automation it switched on, so the test clears it
    // by hand to see the box follow.
    h.mode->automated = false;
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(!w.LabelHound->isVisible());
    QVERIFY(!w.CheckBoxAutomatedQSO->isChecked());
    QVERIFY(!w.CheckBoxRespondToFirstCall->isVisible());
    // The choice to answer the first caller shows up with automation on and hound mode off; the
    // two cases before lack one or the other.
    h.mode->automated = true;
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(w.CheckBoxRespondToFirstCall->isVisible());
    QCOMPARE(w.LabelExchangeState->text(), QStringLiteral("Iddle"));
    QVERIFY(!w.StatusAnimator->isVisible());
}

void TstFt4Mode::slotTimeLabel_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("label");
    // Times are counted from the start of the slot and rounded to a tenth: 10900 ms is 3.4 s into
    // the second slot, 3449 ms also gives 3.4, and 6960 ms rounds up to 7.0. Exactly on a boundary
    // the count starts again at 0.0.
    QTest::newRow("3.4") << kMinuteStart + 7500 + 3400 << "3.4/7.5 ";
    QTest::newRow("3.449") << kMinuteStart + 3449 << "3.4/7.5 ";
    QTest::newRow("0.0") << kMinuteStart + 15000 << "0.0/7.5 ";
    QTest::newRow("7.0") << kMinuteStart + 22500 + 6960 << "7.0/7.5 ";
}

void TstFt4Mode::slotTimeLabel()
{
    QFETCH(qint64, at);
    QFETCH(QString, label);
    FakeClock clock(at);
    Host h;
    // The order matters: this tick works out the position in the slot from the clock, and the next
    // one puts it on the bar.
    h.mode->transceiver->slotPreciseTimerTick();
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->toolBar->slotTimeLabel->text(), label);
    // The bar shows whole percent, cut off: 3.4 / 7.5 is 0.453 and gives 45.
    QCOMPARE(h.mode->toolBar->slotProgressBar->value(), int(h.mode->transceiver->slotFraction * 100));
}

void TstFt4Mode::slotTimeLabelKeepsItsSize()
{
    // The time into the slot changes every tenth: the label holds the size
    // of the widest text it can show (so the bar is not laid out anew each
    // time), and every text fits into it.
    FakeClock clock(kMinuteStart);
    Host h;
    QLabel *label = h.mode->toolBar->slotTimeLabel;
    const QSize size = label->minimumSize();
    // Equal minimum and maximum make the size fixed, so a change of text cannot trigger a new
    // layout.
    QCOMPARE(label->maximumSize(), size);
    QVERIFY(size.width() >= 40);
    // Walks through all 75 tenths of a slot. The extra 20 ms keeps each time off the edge between
    // two tenths without changing the rounded value.
    for (qint64 ms = 0; ms < 7500; ms += 100) {
        clock.Set(kMinuteStart + ms + 20);
        h.mode->transceiver->slotPreciseTimerTick();
        h.mode->slotControlsUpdateTimerTick();
        QCOMPARE(label->text(), FT4_ToolBar::slotTimeText(int(ms + 20)));
        QCOMPARE(label->minimumSize(), size);
        QVERIFY(label->sizeHint().width() <= size.width());
        QVERIFY(label->sizeHint().height() <= size.height());
    }
}

void TstFt4Mode::progressChunk()
{
    FakeClock clock;
    Host h;
    // The colour of the bar tells the direction: green while receiving, red while transmitting.
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(h.mode->toolBar->slotProgressBar->styleSheet().contains("QProgressBar::chunk { background: #00ff00;"));
    h.mode->setTxOn(true, false);
    h.mode->slotControlsUpdateTimerTick();
    QVERIFY(h.mode->toolBar->slotProgressBar->styleSheet().contains("QProgressBar::chunk { background: #ff0000;"));
    // Switched off again so the mode is not deleted in the middle of a transmission.
    h.mode->setTxOn(false, false);
}

void TstFt4Mode::slotBoundary()
{
    Listener listener;
    QVERIFY(listener.bound());
    // The instants are chosen around second 11, at which the counter is cleared and a status
    // datagram goes out. At 10.9 s nothing may happen yet.
    FakeClock clock(kMinuteStart + 10900);
    Host h;
    h.mode->decodesInSlot = 5;
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->decodesInSlot, 5);
    clock.Set(kMinuteStart + 11200);
    h.mode->slotControlsUpdateTimerTick();
    QCOMPARE(h.mode->decodesInSlot, 0);
    // The second last handled is remembered. It keeps the remaining ticks of the same second from
    // clearing the counter again.
    QCOMPARE(h.mode->lastSecond, 11);
    h.mode->decodesInSlot = 2;
    // Seven steps of 100 ms lead from 11.2 s to 11.9 s, still in second 11. The counter keeps its
    // 2 and no further datagram is sent.
    for (int i = 0; i < 7; ++i) {
        clock.Advance(100);
        h.mode->slotControlsUpdateTimerTick();
    }
    QCOMPARE(h.mode->decodesInSlot, 2);
    const QList<QByteArray> datagrams = listener.take();
    QCOMPARE(datagrams.size(), 1);
    QVERIFY(datagrams.first().startsWith(header(1)));
    // Every boundary of the minute, once each.
    int sent = 0;
    // 480 ticks, ten in each second, and yet one datagram for each boundary. The seconds are the
    // slot's start plus 4 s with the fraction dropped: 15 + 4 = 19, and 22.5 + 4 = 26.5 gives 26.
    for (qint64 t = 12000; t < 60000; t += 100) {
        clock.Set(kMinuteStart + t);
        h.mode->slotControlsUpdateTimerTick();
    }
    sent = int(listener.take().size());
    QCOMPARE(sent, 6); // 19, 26, 34, 41, 49, 56
}

void TstFt4Mode::callStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("defaultColors");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QColor>("colour");
    // The number is the host's answer about a call. States 3 and 4 draw no span, and so the colour
    // stays invalid. A new call gets the list's background colour, or a transparent one with the
    // default colours, and not the colour given for new calls.
    QTest::newRow("before") << 0 << false << true << QColor("#aaaa00");
    QTest::newRow("new") << 1 << false << true << QColor("#fafafa");
    QTest::newRow("new, default colours") << 1 << true << true << QColor(Qt::transparent);
    QTest::newRow("new mult") << 2 << false << true << QColor("#0080ff");
    QTest::newRow("new mult second") << 3 << false << false << QColor();
    QTest::newRow("out of rules") << 4 << false << false << QColor();
    QTest::newRow("new dxcc") << 101 << false << true << QColor("#ff00ff");
    QTest::newRow("unknown") << -1 << false << true << QColor("#ffffff");
}

void TstFt4Mode::callStates()
{
    QFETCH(int, state);
    QFETCH(bool, defaultColors);
    QFETCH(bool, on);
    QFETCH(QColor, colour);
    // Positions are checked to the pixel, so the test brings its own font and measures with the
    // same one that it passes in.
    const QString family = ft8test::loadDisplayFontFamily();
    QVERIFY(!family.isEmpty());
    Host h;
    h.mode->useDefaultColors = defaultColors;
    h.mode->backgroundColor = QColor("#fafafa");
    // The host is asked with the frequency on the air in kHz: 14080 plus 1500 Hz is 14081.5.
    h.mode->dialFrequency = 14080.0;
    h.mode->setStateColors(QJsonObject {{"CallStateColors", QJsonObject {{"YourCall", "#ff6666"}}},
                                        {"QsoStateColors", QJsonObject {{"QsoColorNew", "#00ffff"},
                                                                        {"QsoColorBefore", "#aaaa00"},
                                                                        {"QsoColorNewMult", "#0080ff"},
                                                                        {"QsoColorNotAllowed", "#808080"},
                                                                        {"QsoColorNewDxcc", "#ff00ff"},
                                                                        {"QsoColorUnknow", "#ffffff"}}}});
    QList<QPair<QString, double>> asked;
    // The answer comes back through the reference argument, so the slot has to run directly,
    // within the emit.
    QObject::connect(h.mode, &CKovMode::signalCheckCall, h.mode,
                     [&asked, state](QString call, double frequency, bool, int &result) {
                         asked << qMakePair(call, frequency);
                         result = state;
                     });
    const QString line = FT4_KovMode::DecodeLine("12:00:00", "-07", "1500", "K1ABC <W9XYZ> -07", QString());
    QFont font(family);
    font.setPixelSize(14);
    const FT4_RowDecoration record = h.mode->MakeRowDecoration(line, 1500, font);
    // Both calls are asked about in the order they appear, the second without its angle brackets.
    // The report is not asked about.
    QCOMPARE(asked, (QList<QPair<QString, double>> {{"K1ABC", 14081.5}, {"W9XYZ", 14081.5}}));
    const QFontMetrics metrics(font);
    // A span begins where the text before the call ends, shifted by 3 pixels. For the bracketed
    // call the search finds the letter after the bracket, so the bracket stays outside the span.
    const int x0 = metrics.horizontalAdvance(line.left(line.indexOf("K1ABC")));
    const int x1 = metrics.horizontalAdvance(line.left(line.indexOf("W9XYZ")));
    QCOMPARE(record.segments[0].segmentOn, on ? 1 : 0);
    QCOMPARE(record.segments[1].segmentOn, on ? 1 : 0);
    QCOMPARE(record.segments[2].segmentOn, 0);
    QCOMPARE(record.fillRow, 0);
    QCOMPARE(record.segments[0].segmentColour, colour);
    QCOMPARE(record.segments[0].segmentLeft, x0 + 3);
    QCOMPARE(record.segments[0].segmentRight, x0 + metrics.horizontalAdvance("K1ABC") + 3);
    QCOMPARE(record.segments[1].segmentLeft, x1 + 3);
}

void TstFt4Mode::cqQualifier_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("call");
    // A word of two letters after CQ is taken as a qualifier and skipped. A longer one, here POTA,
    // is itself asked about.
    QTest::newRow("two letters") << "CQ DX K1ABC FN42"
                                 << "K1ABC";
    QTest::newRow("direct") << "CQ K1ABC FN42"
                            << "K1ABC";
    QTest::newRow("three letters") << "CQ POTA K1ABC FN42"
                                   << "POTA";
}

void TstFt4Mode::cqQualifier()
{
    QFETCH(QString, message);
    QFETCH(QString, call);
    Host h;
    QStringList asked;
    QObject::connect(h.mode, &CKovMode::signalCheckCall, h.mode, [&asked](QString c, double, bool, int &result) {
        asked << c;
        result = 101;
    });
    const QString line = FT4_KovMode::DecodeLine("12:00:00", "-07", "1500", message, QString());
    const FT4_RowDecoration record = h.mode->MakeRowDecoration(line, 1500, h.mode->ListFont());
    QCOMPARE(asked, QStringList {call});
    // The first segment belongs to the word CQ and stays off, although the answer 101 would colour
    // any word asked about.
    QCOMPARE(record.segments[0].segmentOn, 0);
    QCOMPARE(record.segments[1].segmentOn, 1);
}

void TstFt4Mode::shortAndReportWords()
{
    Host h;
    int checks = 0;
    QObject::connect(h.mode, &CKovMode::signalCheckCall, h.mode, [&checks](QString, double, bool, int &result) {
        ++checks;
        result = 101;
    });
    const QFontMetrics metrics(h.mode->ListFont());
    // Reports and words of three characters are not taken for calls. "R+05" has four characters
    // and is still refused, so length alone does not decide.
    for (const char *word : {"-12", "ABC", "R+05", "K1A"}) {
        FT4_RowDecoration record;
        // The answer 101 would switch the span on, so an untouched record shows that the word was
        // refused before the question.
        h.mode->DecorateCallWord(QStringLiteral("x ") + word, QString::fromLatin1(word), 1500, 0, metrics, record);
        QCOMPARE(record.segments[0].segmentOn, 0);
        QCOMPARE(record.segments[0].segmentLeft, 0);
    }
    QCOMPARE(checks, 0);
    // A separator and an empty row ask nothing.
    h.mode->MakeRowDecoration(QStringLiteral("---- 2023.11.14 22:14:00 ---- 20m ---"), 1500, h.mode->ListFont());
    h.mode->MakeRowDecoration(QStringLiteral("   "), 1500, h.mode->ListFont());
    QCOMPARE(checks, 0);
    // Without a host the answer is 0 (QSO before).
    Host lone;
    // With nothing connected to the signal, the result keeps its starting value.
    QCOMPARE(lone.mode->CheckCallState(QStringLiteral("K1ABC"), 1500), 0);
}

void TstFt4Mode::stateColorDefaults()
{
    Host h;
    // Given a value of its own, so that it can be told apart from the colour for new calls in the
    // checks below.
    h.mode->qsoColorBefore = QColor("#aaaa00");
    h.mode->setStateColors(QJsonObject {{"QsoStateColors", QJsonObject {{"QsoColorNew", "#00ffff"}}}});
    // Colours absent from the object fall back on one of two others. Unknown and new multiplier
    // take the colour for new calls, which has just been set; new DXCC and not allowed take the
    // one for calls worked before, which has not changed.
    QCOMPARE(h.mode->qsoColorNew, QColor("#00ffff"));
    QCOMPARE(h.mode->qsoColorUnknow, QColor("#00ffff"));
    QCOMPARE(h.mode->qsoColorNewMult, QColor("#00ffff"));
    QCOMPARE(h.mode->qsoColorBefore, QColor("#aaaa00"));
    QCOMPARE(h.mode->qsoColorNewDxcc, QColor("#aaaa00"));
    QCOMPARE(h.mode->qsoColorNotAllowed, QColor("#aaaa00"));
    // Not an object: nothing taken.
    h.mode->setStateColors(QJsonObject {{"QsoStateColors", "#123456"}});
    QCOMPARE(h.mode->qsoColorNew, QColor("#00ffff"));
}

void TstFt4Mode::grabbedRow()
{
    FakeClock clock;
    Host h;
    h.mode->addSeparator = false;
    h.mode->useDefaultColors = true;
    h.mode->setStateColors(QJsonObject {{"QsoStateColors", QJsonObject {{"QsoColorNewDxcc", "#ff00ff"}}}});
    // One call gets a span and the other none, so the picture must show colour behind the first
    // alone.
    QObject::connect(h.mode, &CKovMode::signalCheckCall, h.mode,
                     [](QString call, double, bool, int &result) { result = call == "K1ABC" ? 101 : 3; });
    h.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ -07"), 1500, -3, 0, QString());
    const FT4_RowDecoration record = h.all()->delegate->rowRecords.first();
    QCOMPARE(record.segments[0].segmentOn, 1);
    QCOMPARE(record.segments[1].segmentOn, 0);
    const QRect r = h.all()->visualItemRect(h.all()->item(0));
    const QImage picture = h.all()->viewport()->grab().toImage();
    const int y = r.center().y();
    // The span behind the call, nothing behind the other call.
    QCOMPARE(picture.pixelColor(record.segments[0].segmentLeft + 1, y + r.height() / 2 - 1), QColor("#ff00ff"));
    const int right = record.segments[0].segmentRight;
    QVERIFY(picture.pixelColor(right + 60, y + r.height() / 2 - 1) != QColor("#ff00ff"));
    // Without the default colours the whole item takes the first span's
    // colour.
    h.mode->useDefaultColors = false;
    h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ -08"), 1500, -3, 0, QString());
    // The row takes the colour of the first active span, while the record keeps white as the row's
    // own colour.
    QCOMPARE(h.all()->item(1)->background().color(), QColor("#ff00ff"));
    QCOMPARE(h.all()->delegate->rowRecords.at(1).rowColour, QColor(Qt::white));
    QCOMPARE(h.all()->item(1)->foreground().color(), QColor(Qt::black));
}

void TstFt4Mode::statusDatagram()
{
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock;
    Host h;
    h.mode->SendUDPStatus();
    const QList<QByteArray> datagrams = listener.take();
    QCOMPARE(datagrams.size(), 1);
    const QByteArray flagFalse(1, '\0'), flagTrue(1, '\1');
    // The first two numbers after the header are one 64-bit value, high half first. The three
    // flags are transmission enabled, transmitting and decoding, and the two numbers after them
    // are the receive and transmit frequencies.
    const QByteArray expected = header(1) + be32(0) + be32(14074) + text("FT4") + text("") + text("") + text("FT4")
                                + flagFalse + flagFalse + flagTrue + be32(1000) + be32(1000) + text("") + text("")
                                + text("") + flagFalse + text("FT4") + flagFalse;
    // Compared as hexadecimal text, so that a failure shows the bytes readably.
    QCOMPARE(datagrams.first().toHex(), expected.toHex());
    // The QSO's values.
    h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
    h.mode->setParameter(QStringLiteral("FN42AB"), KovModeParam::OwnLocator);
    // The dial frequency is rounded, 7047.6 to 7048, while the audio frequency below is cut,
    // 1234.9 to 1234.
    h.mode->setParameter(QStringLiteral("7047.6"), KovModeParam::DialFrequencyKHz);
    h.mode->hisCall = QStringLiteral("W9XYZ");
    h.mode->hisReport = QStringLiteral("-11");
    h.mode->hisGrid = QStringLiteral("EN37");
    h.mode->transceiver->audioEnabled = true;
    h.mode->transceiver->rxAudioFrequency = 1234.9;
    h.mode->SendUDPStatus();
    // value(0) gives an empty array when nothing came, so a missing datagram fails the comparison
    // and does not read past the list.
    const QByteArray second = listener.take().value(0);
    const QByteArray expected2 = header(1) + be32(0) + be32(7048) + text("FT4") + text("W9XYZ") + text("-11")
                                 + text("FT4") + flagTrue + flagFalse + flagTrue + be32(1234) + be32(1000)
                                 + text("K1ABC") + text("FN42") + text("EN37") + flagFalse + text("FT4") + flagFalse;
    QCOMPARE(second.toHex(), expected2.toHex());
    // No socket, nothing sent.
    delete h.mode->udpSocket;
    h.mode->udpSocket = nullptr;
    h.mode->SendUDPStatus();
    h.mode->SendUDPDecode(QStringLiteral("CQ K1ABC FN42"), -3, 1500);
    QCOMPARE(listener.take().size(), 0);
    // The mode has a socket again, as its child, before Host deletes it.
    h.mode->udpSocket = new QUdpSocket(h.mode);
}

void TstFt4Mode::decodeTimes_data()
{
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("slot");
    // The times sent lie on a grid of 15 s. The step from one value to the next falls between 24.4
    // s and 24.6 s, so a decode that arrives late still gets the earlier time.
    QTest::newRow("12:00:13") << kNoon + 13000 << "12:00:00";
    QTest::newRow("12:00:26") << kNoon + 26000 << "12:00:15";
    QTest::newRow("12:00:24.6") << kNoon + 24600 << "12:00:15";
    QTest::newRow("12:00:24.4") << kNoon + 24400 << "12:00:00";
}

void TstFt4Mode::decodeTimes()
{
    QFETCH(qint64, at);
    QFETCH(QString, slot);
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock(at);
    Host h;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1499.9, -3, 0, QString());
    const QList<QByteArray> datagrams = listener.take();
    QCOMPARE(datagrams.size(), 1);
    QVERIFY(datagrams.first().startsWith(header(2)));
    const DecodeFields f = readDecode(datagrams.first());
    QCOMPARE(QTime::fromMSecsSinceStartOfDay(int(f.timeMs)).toString("hh:mm:ss"), slot);
    // Cut and not rounded: 1499.9 is sent as 1499.
    QCOMPARE(f.frequency, 1499u);
    QCOMPARE(f.message, QByteArray("CQ K1ABC FN42"));
}

void TstFt4Mode::decodeSnr()
{
    Listener listener;
    QVERIFY(listener.bound());
    FakeClock clock(kNoon + 13000);
    Host h;
    h.mode->slotOnNewMessage(QStringLiteral("CQ K1ABC FN42"), 1500, -7.6, 0, QString());
    // The datagram cuts the fraction, -7.6 to -7, whereas the row rounds it to -08. The two may
    // differ by one for the same decode.
    QCOMPARE(readDecode(listener.take().value(0)).snr, -7);
    QCOMPARE(words(h.all()->item(1)->text()).at(1), QStringLiteral("-08"));
}

void TstFt4Mode::pythonListener()
{
    // A reader written in another language checks the layout by itself, so an error shared by the
    // sender and the helpers above would still be found.
    const QString script = testdirs::sourceDir("/tests/ft8/udp_listener.py");
    QVERIFY(!script.isEmpty());
    QProcess python;
    python.start(QStringLiteral("python3"), {script, QStringLiteral("2")});
    QVERIFY2(python.waitForStarted(), "python3 did not start");
    // Any failed check below returns at once. The guard then ends the process, which would
    // otherwise go on waiting for datagrams.
    const auto stop = qScopeGuard([&python] {
        if (python.state() != QProcess::NotRunning) {
            python.kill();
            python.waitForFinished();
        }
    });
    // The script reports its port in its first line. Nothing may be sent before that, or it would
    // be lost.
    while (!python.canReadLine() && python.waitForReadyRead(10000)) {}
    const QByteArray first = python.readLine().trimmed();
    QVERIFY2(first.startsWith("port "), first.constData());
    // Saved and restored by hand, because Listener would bind a socket of its own and point the
    // variable to that one.
    const QByteArray saved = qgetenv("KOVA_FT8_UDP_PORT");
    const bool wasSet = qEnvironmentVariableIsSet("KOVA_FT8_UDP_PORT");
    // Drops the five characters of "port " and leaves the number.
    qputenv("KOVA_FT8_UDP_PORT", first.mid(5));
    FakeClock clock(kNoon + 26000);
    {
        // The scope ends the mode before the variable is restored, so both datagrams go to the
        // script's port.
        Host h;
        h.mode->setParameter(QStringLiteral("K1ABC"), KovModeParam::OwnCall);
        h.mode->SendUDPStatus();
        h.mode->slotOnNewMessage(QStringLiteral("K1ABC W9XYZ -07"), 1450.7, -7.6, 0, QStringLiteral("s"));
    }
    if (wasSet)
        qputenv("KOVA_FT8_UDP_PORT", saved);
    else
        qunsetenv("KOVA_FT8_UDP_PORT");
    // The script ends by itself after the two datagrams its argument asked for, and its remaining
    // output can then be read in one piece.
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    QList<QVariantMap> got;
    // One JSON object on each line, in the order of sending: the status first, then the decode.
    // The empty piece after the last line end is skipped.
    for (const QByteArray &line : python.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            got << QJsonDocument::fromJson(line).object().toVariantMap();
    }
    QCOMPARE(got.size(), 2);
    for (const QVariantMap &m : got) {
        QCOMPARE(m.value("magic").toInt(), 0);
        QCOMPARE(m.value("schema").toInt(), 2);
        QCOMPARE(m.value("id").toString(), QStringLiteral("Kova-4"));
        // No bytes are left over after the last field, which a field too many or of the wrong size
        // would cause.
        QCOMPARE(m.value("rest").toInt(), 0);
    }
    const QVariantMap expectedStatus {
        {"type", 1},         {"dial", 14074},       {"mode", "FT4"},         {"dx_call", ""},    {"report", ""},
        {"tx_mode", "FT4"},  {"tx_enabled", false}, {"transmitting", false}, {"decoding", true}, {"rx_df", 1000},
        {"tx_df", 1000},     {"de_call", "K1ABC"},  {"de_grid", ""},         {"dx_grid", ""},    {"watchdog", false},
        {"sub_mode", "FT4"}, {"fast_mode", false}};
    // Compared key by key, so a failure names the field.
    for (auto it = expectedStatus.cbegin(); it != expectedStatus.cend(); ++it)
        QVERIFY2(got.at(0).value(it.key()) == it.value(), qPrintable(it.key()));
    // 43215000 ms is twelve hours, 43200000, plus 15 s, the time given to a decode at 12:00:26.
    // The strength -7.6 and the frequency 1450.7 arrive with their fractions cut.
    const QVariantMap expectedDecode {{"type", 2},
                                      {"new", true},
                                      {"time_ms", 43215000},
                                      {"snr", -7},
                                      {"dt", 0.0},
                                      {"df", 1450},
                                      {"mode", "~"},
                                      {"message", "K1ABC W9XYZ -07"},
                                      {"low_confidence", false},
                                      {"off_air", false}};
    for (auto it = expectedDecode.cbegin(); it != expectedDecode.cend(); ++it)
        QVERIFY2(got.at(1).value(it.key()) == it.value(), qPrintable(it.key()));
}

QTEST_MAIN(TstFt4Mode)
#include "tst_ft4mode.moc"

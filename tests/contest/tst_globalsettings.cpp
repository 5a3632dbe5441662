// The colour table and the mode part of the global settings, the sound lists,
// the members' lifetimes, and the QSO state of DX spots, which judges spots
// without a mode of their own in the current global mode.

#include "../common/messagerecorder.h"
#include "cluster/kovdxdata.h"
#include "cluster/workedindex.h"
#include "contest/globalsettings.h"
#include "logbook/logdb.h"
#include "logbook/qsodata.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

// Checks CGlobalSettings through its getters, its two change signals and its destruction, and
// CLogDb's spot check through the state it writes into a spot. Each test builds a settings object
// of its own, so colours and modes set in one test don't reach the next. The globalSettings
// pointer, the CWorkedIndex instance and the CKovAudio snapshot do outlive a test, so the tests
// that use them clear or restore them. The _data functions supply the rows, and the test function
// of the same name runs once per row.
class TstGlobalSettings : public QObject
{
    Q_OBJECT
private slots:
    void currentMode_data();
    void currentMode();
    void sameModeSignalsOnce();
    void pointerClearedWithObject();
    void qsoStateColor_data();
    void qsoStateColor();
    void colourTableDefaults_data();
    void colourTableDefaults();
    void settersAndNotice();
    void soundLists();
    void membersDestroyedInReverse();

    void spotQsoState_data();
    void spotQsoState();
};

void TstGlobalSettings::currentMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("subMode");
    QTest::addColumn<QString>("current");
    // The submode replaces the mode only when it contains "BPSK". "BPSK63" does, while "QPSK31" in
    // the next row contains just "PSK", so the mode PSK stays.
    QTest::newRow("BPSK submode taken") << "PSK"
                                        << "BPSK63"
                                        << "BPSK63";
    QTest::newRow("other submode not") << "PSK"
                                       << "QPSK31"
                                       << "PSK";
    QTest::newRow("case-sensitive") << "FT8"
                                    << "bpsk"
                                    << "FT8";
    // The text may stand anywhere in the submode, so a check of its beginning alone would fail
    // here.
    QTest::newRow("BPSK anywhere") << "PSK"
                                   << "XBPSK"
                                   << "XBPSK";
}

void TstGlobalSettings::currentMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, subMode);
    QFETCH(QString, current);
    CGlobalSettings settings;
    // Until the first setCurrentMode() the mode is empty, which a caller has to expect.
    QVERIFY(settings.currentMode().isEmpty());
    settings.setCurrentMode(mode, subMode);
    QCOMPARE(settings.currentMode(), current);
}

void TstGlobalSettings::sameModeSignalsOnce()
{
    CGlobalSettings settings;
    QSignalSpy spy(&settings, &CGlobalSettings::signalGlobalModeChanged);
    settings.setCurrentMode(QStringLiteral("CW"), QStringLiteral("CW"));
    // Differs from the call before only in a submode that is not taken. The resulting mode is CW
    // again, so no second signal may come.
    settings.setCurrentMode(QStringLiteral("CW"), QStringLiteral("QPSK31"));
    QCOMPARE(spy.count(), 1);
    settings.setCurrentMode(QStringLiteral("RTTY"), QStringLiteral("RTTY"));
    QCOMPARE(spy.count(), 2);
    // Still at its default: setting a mode by hand doesn't switch it off.
    QVERIFY(settings.implicitModeByBandPlan());
}

void TstGlobalSettings::pointerClearedWithObject()
{
    {
        CGlobalSettings settings;
        // Set by hand so that the pointer certainly refers to this object when the block ends. The
        // destructor then has to clear it, or later readers would follow a dangling pointer.
        globalSettings = &settings;
    }
    QVERIFY(globalSettings == nullptr);
}

void TstGlobalSettings::qsoStateColor_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("colour");
    QTest::newRow("QSO before") << 0 << "#800000";
    QTest::newRow("new QSO") << 1 << "#008080";
    QTest::newRow("new multiplier") << 2 << "#008000";
    // States 2 and 3 share one colour, so the colour alone doesn't tell a first multiplier from a
    // second.
    QTest::newRow("second multiplier") << 3 << "#008000";
    QTest::newRow("out of the rules") << 4 << "#808080";
    QTest::newRow("new DXCC") << 101 << "#c1c100";
    // One shade off the grey of state 4: #888888 here, #808080 there.
    QTest::newRow("unknown") << -1 << "#888888";
    // States without a slot give black. An invalid QColor also has the name #000000 and alpha 255,
    // so these rows can't tell it from real black; settersAndNotice() does that by comparing with
    // QColor(0, 0, 0).
    QTest::newRow("5 has no slot") << 5 << "#000000";
    QTest::newRow("19 is no state") << 19 << "#000000";
}

void TstGlobalSettings::qsoStateColor()
{
    QFETCH(int, state);
    QFETCH(QString, colour);
    const CGlobalSettings settings;
    const QColor c = settings.qsoStateColor(state);
    QCOMPARE(c.name(), colour);
    QCOMPARE(c.alpha(), 255);
}

void TstGlobalSettings::colourTableDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("colour");
    QTest::newRow("0 background") << 0 << "#fffee2";
    QTest::newRow("1 received") << 1 << "#000000";
    QTest::newRow("2 sent") << 2 << "#008080";
    QTest::newRow("4 new call") << 4 << "#008080";
    QTest::newRow("5 new country") << 5 << "#808000";
    QTest::newRow("7 new WPX") << 7 << "#800080";
    QTest::newRow("9 not allowed") << 9 << "#808080";
    QTest::newRow("11 URL") << 11 << "#000080";
    // A kind without a slot falls back to the background colour of kind 0, below the range as well
    // as above it.
    QTest::newRow("12 is the background") << 12 << "#fffee2";
    QTest::newRow("-1 is the background") << -1 << "#fffee2";
    QTest::newRow("-3 is the background") << -3 << "#fffee2";
}

void TstGlobalSettings::colourTableDefaults()
{
    QFETCH(int, kind);
    QFETCH(QString, colour);
    const CGlobalSettings settings;
    QCOMPARE(settings.textColor(kind).name(), colour);
    // The static function needs no object and must agree with a fresh one, otherwise resetting a
    // colour to its default would give something else than a new start.
    QCOMPARE(CGlobalSettings::defaultTextColor(kind).name(), colour);
}

void TstGlobalSettings::settersAndNotice()
{
    CGlobalSettings settings;
    QSignalSpy colours(&settings, &CGlobalSettings::signalGlobalColorsChanged);
    QSignalSpy modes(&settings, &CGlobalSettings::signalGlobalModeChanged);
    // The defaults stored at construction count as a change; slot 19 has none.
    QVERIFY(!settings.dxColor(19).isValid());
    // QColor's comparison tells invalid from black, so this asks for a valid black, unlike slot
    // 19, which has no colour until one is set.
    QCOMPARE(settings.dxColor(18), QColor(0, 0, 0));
    QCOMPARE(settings.dxColor(7), QColor(0, 0, 0)); // not slot 7, the background
    settings.notifyChanged();
    QCOMPARE(colours.count(), 1);
    QCOMPARE(modes.count(), 0);
    // The first notice used up the pending change; a second one without a setter call in between
    // sends nothing.
    settings.notifyChanged();
    QCOMPARE(colours.count(), 1);

    // The same colours again are no change.
    settings.setTextColor(4, QColor(QStringLiteral("#008080")));
    // Equal to the default of state 101, so the setter finds nothing new to mark for the next
    // notice.
    settings.setQsoStateColor(101, QColor(QStringLiteral("#c1c100")));
    settings.notifyChanged();
    QCOMPARE(colours.count(), 1);

    // Setters only store; the notice comes once for all of them.
    settings.setTextColor(4, QColor(QStringLiteral("#123456")));
    settings.setTextColor(0, QColor(QStringLiteral("#ffffff")));
    settings.setQsoStateColor(-1, QColor(QStringLiteral("#010203")));
    settings.setDxColor(19, QColor(QStringLiteral("#00ff00")));
    QCOMPARE(colours.count(), 1);
    QCOMPARE(settings.textColor(4).name(), QStringLiteral("#123456"));
    QCOMPARE(settings.textColor(0).name(), QStringLiteral("#ffffff"));
    // Kind 42 has no slot and follows the stored background, not the built-in one: it gives
    // #ffffff now, where a fresh object gives #fffee2.
    QCOMPARE(settings.textColor(42).name(), QStringLiteral("#ffffff"));
    QCOMPARE(settings.qsoStateColor(-1).name(), QStringLiteral("#010203"));
    QCOMPARE(settings.dxColor(19).name(), QStringLiteral("#00ff00"));
    // The setters change only the object; the default for kind 4 stays what it was.
    QCOMPARE(CGlobalSettings::defaultTextColor(4).name(), QStringLiteral("#008080"));
    settings.notifyChanged();
    QCOMPARE(colours.count(), 2);

    // What has no slot is ignored; a change that ends on the old value is
    // still a change.
    settings.setTextColor(12, Qt::red);
    settings.setQsoStateColor(5, Qt::red);
    // Slot 18 reads as black but can't be written, in contrast to slot 19, which was set above.
    settings.setDxColor(18, Qt::red);
    settings.notifyChanged();
    QCOMPARE(colours.count(), 2);
    QCOMPARE(settings.qsoStateColor(5), QColor(0, 0, 0));
    // Each setter compares with the value stored at that moment. #123456 to red and back is two
    // changes, although the colours end as they were at the last notice.
    settings.setTextColor(4, Qt::red);
    settings.setTextColor(4, QColor(QStringLiteral("#123456")));
    settings.notifyChanged();
    QCOMPARE(colours.count(), 3);
    QCOMPARE(modes.count(), 0);
}

// The device snapshot's two directions, forwarded.
void TstGlobalSettings::soundLists()
{
    CGlobalSettings settings;
    QVERIFY(settings.qtDeviceListsInUse());
    // Empty device entries are enough, as only the counts matter: 2 in the first list and 3 in the
    // second make the total of 5.
    CKovAudio::setSnapshot({QAudioDeviceInfo(), QAudioDeviceInfo()},
                           {QAudioDeviceInfo(), QAudioDeviceInfo(), QAudioDeviceInfo()});
    QCOMPARE(settings.soundDeviceCount(), 5);
    QCOMPARE(settings.soundDevices(0).size(), 2);
    QCOMPARE(settings.soundDevices(1).size(), 3);
    // Only 0 and 1 name a direction; another number gives an empty list.
    QCOMPARE(settings.soundDevices(2).size(), 0);
    // The snapshot was set through a static call and would outlast this settings object, so it is
    // refreshed before the test ends.
    CKovAudio::refresh();
}

namespace {
// A category of its own lets the test pick its lines out of everything else that is logged during
// destruction.
Q_LOGGING_CATEGORY(lcOrder, "kova.test.order")
}

// Colours and mode are children of the object, the other three have no
// parent; after the destructor's info line the members go in the reverse
// of their order.
void TstGlobalSettings::membersDestroyedInReverse()
{
    kovatest::MessageRecorder recorder;
    recorder.allow(QRegularExpression(QStringLiteral(".")));
    // On the heap, so that the test decides when destruction starts and can still read the
    // recorder afterwards.
    auto *pSettings = new CGlobalSettings;
    const QList<const QObject *> members = pSettings->memberObjects();
    QCOMPARE(members.size(), 5);
    // Labels of the test for the positions in memberObjects(); they must stay in that order, since
    // the check below pairs them by index.
    const QStringList lNames {"colours", "mode", "sounds", "plug-ins", "bands"};
    for (int i = 0; i < members.size(); ++i) {
        QCOMPARE(members.at(i)->parent(), i < 2 ? pSettings : nullptr);
        QVERIFY(qobject_cast<const CGlobalObject *>(members.at(i)));
        const QString stName = lNames.at(i);
        // destroyed() is sent from QObject's destructor, when the member's own class is already
        // gone. The label is therefore captured by value and nothing is asked of the object.
        connect(members.at(i), &QObject::destroyed, this, [stName]() { qCInfo(lcOrder).noquote() << stName; });
    }
    // Drops what construction logged, so that the list below holds destruction only.
    recorder.clear();
    delete pSettings;
    QStringList lOrder;
    for (const kovatest::SRecordedMessage &m : recorder.messages()) {
        if (m.stCategory == QLatin1String("kova.test.order") || m.stText.startsWith(QLatin1String("CGlobalSettings")))
            lOrder << m.stText;
    }
    QCOMPARE(lOrder,
             (QStringList {"CGlobalSettings::~CGlobalSettings()", "bands", "plug-ins", "sounds", "mode", "colours"}));
}

void TstGlobalSettings::spotQsoState_data()
{
    QTest::addColumn<bool>("haveSettings");
    QTest::addColumn<QString>("spotMode");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("pfx");
    QTest::addColumn<int>("state");
    // The log holds DL1ABC on 20m in FT8; the global mode is FT8.
    QTest::newRow("NONE: global mode, worked") << true << "NONE"
                                               << "DL1ABC" << 230 << 0;
    QTest::newRow("ALL: global mode") << true << "ALL"
                                      << "DL1ABC" << 230 << 0;
    QTest::newRow("empty: global mode") << true << ""
                                        << "DL1ABC" << 230 << 0;
    // The spot's own mode wins over the global FT8, and DL1ABC has not been worked in CW.
    QTest::newRow("own mode CW: new QSO") << true << "CW"
                                          << "DL1ABC" << 230 << 1;
    // Only the upper-case text stands for "no mode". "none" is looked up as a mode, in which
    // nothing has been worked.
    QTest::newRow("lower-case none is a mode") << true << "none"
                                               << "DL1ABC" << 230 << 1;
    // Another call with the same prefix number 230 as the logged QSO: a new QSO, but no new
    // country.
    QTest::newRow("country worked") << true << "FT8"
                                    << "DL2XYZ" << 230 << 1;
    // No QSO in the index has prefix number 339, so the country state 101 comes instead of the
    // plain 1.
    QTest::newRow("new country") << true << "FT8"
                                 << "JA1XYZ" << 339 << 101;
    QTest::newRow("no country") << true << "FT8"
                                << "QQ1XYZ" << 0 << -1;
    // With no settings object there is no mode to put in place of NONE, so the FT8 contact doesn't
    // match.
    QTest::newRow("no global settings: NONE stays") << false << "NONE"
                                                    << "DL1ABC" << 230 << 1;
}

void TstGlobalSettings::spotQsoState()
{
    QFETCH(bool, haveSettings);
    QFETCH(QString, spotMode);
    QFETCH(QString, call);
    QFETCH(int, pfx);
    QFETCH(int, state);
    // One index serves the whole process; without this, each row would add its contact to those of
    // the rows before.
    CWorkedIndex::instance().clear();
    QsoData q;
    q.stCall = QStringLiteral("DL1ABC");
    q.stBand = QStringLiteral("20m");
    q.stMode = QStringLiteral("FT8");
    q.uiDxPfx = 230;
    CWorkedIndex::instance().addQso(q);

    CGlobalSettings settings;
    settings.setCurrentMode(QStringLiteral("FT8"), QStringLiteral("FT8"));
    globalSettings = haveSettings ? &settings : nullptr;

    CKovDxData spot;
    spot.m_stCall = call;
    spot.m_stMode = spotMode;
    BandRecord band;
    band.bandName = QStringLiteral("20m");
    CLogDb db;
    // The check reports success even where the country is unknown; the result itself is in
    // m_dxQSOState.
    QVERIFY(db.checkSpotQsoState(spot, band, pfx));
    QCOMPARE(spot.m_dxQSOState, state);
    QCOMPARE(spot.m_stMode, spotMode); // the spot keeps its own mode text
    // The pointer must not outlive the local settings. When a check above fails and returns early,
    // the settings' destructor clears it.
    globalSettings = nullptr;
}

// A core application is enough, since QColor works without a GUI.
QTEST_GUILESS_MAIN(TstGlobalSettings)
#include "tst_globalsettings.moc"

// The FT8 mode's settings object: the keys written and their JSON types, a
// round trip of every value (directly and through the host's "FT8.JSON"),
// the defaults an empty object keeps, values of the wrong type, the QSO
// mode's session, the carrier frequencies under a lock, colours, files
// written while two option pairs shared one key, and the tool bar set from
// what was read.

#include "modehost/modesettings.h"
#include "platform/folders.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8toolbar.h"

#include "tests/common/messagerecorder.h"
#include "tests/ft8/ft8enginetest.h"
#include "tests/ft8/ft8testhost.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ft8test;

namespace {

using Host = ModeHost;

// Every stored key with a value other than its default.
QJsonObject everyValueChanged()
{
    // The fractions (1523.5, 987.25, -6.5) have exact binary forms, so they come back unchanged
    // even through a float member such as the attenuation, and objects can be compared with plain
    // equality. Colours are in lower case because QColor::name() writes them so. QSO_Mode must
    // stay within 0 to 2: any other number is not taken over and the round trip would fail. "Name"
    // is left out on purpose, since it is written by the mode but is not one of the settings keys.
    return QJsonObject {
        {"GUIType", 1},
        {"Widget_AutoScroll", false},
        {"Widget_AddSeparator", false},
        {"Widget_DisplayMode", 1},
        {"Widget_StartNewTimeSlotAtTop", true},
        {"Widget_ShowRecentCount", 250},
        {"Widget_TuneOnClick", true},
        {"Widget_CaptureMessagesOnRxFrequency", false},
        {"Transceiver_TransmittingCarrierFrequency", 1523.5},
        {"Transceiver_TransmittingCarrierFrequencyLocked", true},
        {"Transceiver_AllowPartialTxStartMSec", 3000},
        {"Transceiver_AutoEnableTx", false},
        {"Transceiver_AutoDisableTx", false},
        {"Transceiver_TxAttenuationdB", -6.5},
        {"Transceiver_ReceivingCarrierFrequency", 987.25},
        {"Transceiver_ReceivingCarrierFrequencyLocked", true},
        {"Transceiver_DecoderPreset", 2},
        {"Widget_ClearMessagesListAfterQSO", true},
        {"QSO_Automated", false},
        {"QSO_RespondToFirstCall", false},
        {"QSO_Interupt", true},
        {"QSO_AutoDefineProperTimeSlotToTransmit", false},
        {"QSO_StartCQInNearestNextTimeSlot", false},
        {"QSO_MaxRetriesCount", 4},
        {"QSO_PromptToLog", false},
        {"QSO_NotifyWhenComplete", true},
        {"QSO_ClearAfrerComplete", true},
        {"QSO_ClearWhenStartCQ", true},
        {"QSO_Mode", 2},
        {"QSO_HoundRxWholeBand", true},
        {"QSO_CQWWAutoTurn", false},
        {"QSO_AudioSplit", true},
        {"QSOColorMyCall", "#010203"},
        {"QSOColorNew", "#040506"},
        {"QSOColorBefore", "#070809"},
        {"QSOColorNewDxcc", "#0a0b0c"},
        {"QSOColorNewMult", "#0d0e0f"},
        {"QOColorNotAllowed", "#101112"},
        {"QSOColorUnknow", "#131415"},
        {"QSOColorTX", "#161718"},
        {"QSOColorCQ", "#191a1b"},
        {"Display_BookMarksShow", true},
    };
}

} // namespace

// Each test builds its own Host objects on the stack, so no mode state passes from one test to the
// next. What they share is the message recorder, the clock and, in throughTheHostsFile(), the
// settings file on disk. Qt Test pairs a slot with the slot of the same name plus "_data" and runs
// it once for each row.
class TestFt8Settings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by their names: the first runs once before the tests, the second
    // once after them, and cleanup() after every test function and every data row. Renaming one
    // would make it an ordinary test or leave the recorder unset.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void keysWrittenInOrder();
    void defaultsSaved();
    void roundTripOfEveryValue();
    void emptyObjectKeepsDefaults();
    void wrongTypesKeepValues_data();
    void wrongTypesKeepValues();
    void qsoModeSession_data();
    void qsoModeSession();
    void frequenciesReachTheTransceiverUnderLocks();
    void savedFrequenciesAreTheChosenOnes();
    void colours();
    void filesWithSharedKeys_data();
    void filesWithSharedKeys();
    void toolBarSetFromSettings();
    void throughTheHostsFile();

private:
    // Empty until initTestCase() fills it, so cleanup() may rely on it only because Qt Test runs
    // no test when initTestCase() has failed.
    std::unique_ptr<kovatest::MessageRecorder> m_recorder;
    // Constructed with the test object, so the clock is there before the first Host and outlives
    // all of them, which are locals of the test functions.
    FakeClock m_clock;
};

void TestFt8Settings::initTestCase()
{
    // The debug category is turned off before the recorder is made, so debug lines of the mode do
    // not end up among the messages that are checked.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_recorder = std::make_unique<kovatest::MessageRecorder>();
}

void TestFt8Settings::cleanupTestCase()
{
    // Released here rather than in the destructor of the test object, so the recorder is gone
    // while the application still exists.
    m_recorder.reset();
}

void TestFt8Settings::cleanup()
{
    // Running the check after each row ties a message to the row that caused it, instead of
    // reporting it at the end of the whole run.
    m_recorder->check();
}

void TestFt8Settings::keysWrittenInOrder()
{
    // The texts must match letter for letter, odd spellings such as "QSO_ClearAfrerComplete" or
    // "QOColorNotAllowed" included: they are what stored files contain, and a key spelled
    // otherwise would no longer be found in them.
    const QStringList expected {"GUIType",
                                "Widget_AutoScroll",
                                "Widget_AddSeparator",
                                "Widget_DisplayMode",
                                "Widget_StartNewTimeSlotAtTop",
                                "Widget_ShowRecentCount",
                                "Widget_TuneOnClick",
                                "Widget_CaptureMessagesOnRxFrequency",
                                "Transceiver_TransmittingCarrierFrequency",
                                "Transceiver_TransmittingCarrierFrequencyLocked",
                                "Transceiver_AllowPartialTxStartMSec",
                                "Transceiver_AutoEnableTx",
                                "Transceiver_AutoDisableTx",
                                "Transceiver_TxAttenuationdB",
                                "Transceiver_ReceivingCarrierFrequency",
                                "Transceiver_ReceivingCarrierFrequencyLocked",
                                "Transceiver_DecoderPreset",
                                "Widget_ClearMessagesListAfterQSO",
                                "QSO_Automated",
                                "QSO_RespondToFirstCall",
                                "QSO_Interupt",
                                "QSO_AutoDefineProperTimeSlotToTransmit",
                                "QSO_StartCQInNearestNextTimeSlot",
                                "QSO_MaxRetriesCount",
                                "QSO_PromptToLog",
                                "QSO_NotifyWhenComplete",
                                "QSO_ClearAfrerComplete",
                                "QSO_ClearWhenStartCQ",
                                "QSO_Mode",
                                "QSO_HoundRxWholeBand",
                                "QSO_CQWWAutoTurn",
                                "QSO_AudioSplit",
                                "QSOColorMyCall",
                                "QSOColorNew",
                                "QSOColorBefore",
                                "QSOColorNewDxcc",
                                "QSOColorNewMult",
                                "QOColorNotAllowed",
                                "QSOColorUnknow",
                                "QSOColorTX",
                                "QSOColorCQ",
                                "Display_BookMarksShow"};
    // The order can be tested only here, on the list. A QJsonObject hands out its keys sorted, so
    // the saved object tells nothing about the order in which they were inserted.
    QCOMPARE(FT8V2_KovMode::SettingsKeys(), expected);
    Host h;
    const QJsonObject jo = h.saved();
    // The object holds the 42 keys of the list plus "Name", 43 in all. The expected list is sorted
    // after "Name" is appended, to line up with the sorted keys() of the object; comparing the
    // full lists also catches a key written without being in SettingsKeys().
    QStringList written = expected;
    written << QStringLiteral("Name");
    written.sort();
    QCOMPARE(jo.keys(), written);
    QCOMPARE(jo.value("Name").toString(), QStringLiteral("FT8V2 Mode Settings"));
}

void TestFt8Settings::defaultsSaved()
{
    Host h;
    // Loading an empty object first makes this the state after a start with an empty file, so a
    // loader that took a missing key for 0 or false would show here, for example as 0 retries
    // instead of 10.
    h.mode->loadSettings(QJsonObject());
    const QJsonObject jo = h.saved();
    // Integers and doubles as JSON numbers, flags as booleans, colours as
    // "#rrggbb" text.
    QCOMPARE(jo.value("GUIType"), QJsonValue(0));
    // QJsonValue compares the type along with the value: a count written as the text "10" or a
    // flag written as 1 would not be equal, which is how the types in the file are held fixed.
    QCOMPARE(jo.value("QSO_MaxRetriesCount"), QJsonValue(10));
    QCOMPARE(jo.value("Widget_ShowRecentCount"), QJsonValue(1000));
    QCOMPARE(jo.value("Transceiver_DecoderPreset"), QJsonValue(1));
    QCOMPARE(jo.value("Transceiver_AllowPartialTxStartMSec"), QJsonValue(5000));
    QCOMPARE(jo.value("Transceiver_TransmittingCarrierFrequency"), QJsonValue(1000.0));
    QCOMPARE(jo.value("Transceiver_ReceivingCarrierFrequency"), QJsonValue(1000.0));
    QCOMPARE(jo.value("Transceiver_TxAttenuationdB"), QJsonValue(0.0));
    QCOMPARE(jo.value("Widget_AutoScroll"), QJsonValue(true));
    QCOMPARE(jo.value("Widget_AddSeparator"), QJsonValue(true));
    QCOMPARE(jo.value("Transceiver_TransmittingCarrierFrequencyLocked"), QJsonValue(false));
    QCOMPARE(jo.value("QSO_ClearAfrerComplete"), QJsonValue(false));
    QCOMPARE(jo.value("QSO_HoundRxWholeBand"), QJsonValue(false));
    QCOMPARE(jo.value("QSO_CQWWAutoTurn"), QJsonValue(true));
    // 0x66 is 102, so this is the QColor(255, 102, 102) that colours() expects in the field; the
    // two tests hold the field and its text form together.
    QCOMPARE(jo.value("QSOColorMyCall"), QJsonValue("#ff6666"));
    QCOMPARE(jo.value("QOColorNotAllowed"), QJsonValue("#a0a0a4"));
    QCOMPARE(jo.value("QSOColorUnknow"), QJsonValue("#ffffff"));
    QCOMPARE(jo.value("QSOColorTX"), QJsonValue("#ffff00"));
    QCOMPARE(jo.value("QSOColorCQ"), QJsonValue("#66ff66"));
    QCOMPARE(jo.value("Display_BookMarksShow"), QJsonValue(false));
}

void TestFt8Settings::roundTripOfEveryValue()
{
    // The keys of the helper are compared with a sorted copy of SettingsKeys(). A key newly added
    // to the mode fails here until everyValueChanged() has a value for it, so no setting can slip
    // past the round trip.
    QJsonObject file = everyValueChanged();
    QCOMPARE(QStringList(file.keys()), [] {
        QStringList k = FT8V2_KovMode::SettingsKeys();
        k.sort();
        return k;
    }());
    // If a value in the helper equalled the default, a key that the loader ignores would still
    // seem to survive. The loop rules that out for each key, for example GUIType 1 against the
    // default 0, and names the key that fails.
    Host defaults;
    const QJsonObject defaultObject = defaults.saved();
    for (const QString &key : file.keys())
        QVERIFY2(file.value(key) != defaultObject.value(key), qPrintable(key));

    // The comparison is between what went in and what comes out. "Name" is added to the expected
    // object only after loading, because the mode writes it by itself and must not need it in the
    // file.
    Host first;
    first.mode->loadSettings(file);
    file.insert(QStringLiteral("Name"), QStringLiteral("FT8V2 Mode Settings"));
    QCOMPARE(first.saved(), file);
    // The fields themselves, for the windows and the dialog to read.
    FT8V2_KovMode &m = *first.mode;
    // Equal objects would not prove that a value reached the place where it takes effect. These
    // checks follow some of them further: into the mode's fields, into the transceiver and, for
    // QSO_Mode 2, to the kind of session that was built.
    QCOMPARE(m.GUIType, 1);
    QVERIFY(!m.AutoScroll);
    QCOMPARE(m.ShowRecentCount, 250);
    QVERIFY(m.ClearAfterComplete);
    QVERIFY(m.ClearQsoDataWhenStartCQ);
    QVERIFY(m.HoundRxWholeBand);
    QVERIFY(!m.CQWWAutoTurn);
    QCOMPARE(m.QSOMode, 2);
    QVERIFY(qobject_cast<FT8V2_CQWWSession *>(m.Session));
    // The attenuation is read with load() and compared as a float; -6.5 has an exact float value,
    // so no tolerance is needed.
    QCOMPARE(m.TxAttenuationdB.load(), -6.5f);
    QCOMPARE(m.Transceiver->AllowPartialTxStartMs, 3000);
    QCOMPARE(m.Transceiver->TxAudioFrequency, 1523.5);
    QCOMPARE(m.Transceiver->RxAudioFrequency, 987.25);
    QCOMPARE(m.ColorCQ, QColor(0x19, 0x1a, 0x1b));
    QVERIFY(m.ControlsTimer->isActive());

    // What the mode itself writes, "Name" included, is fed to a new mode. This shows that the
    // extra key does no harm on loading and that a second pass changes nothing more.
    Host second;
    second.mode->loadSettings(first.saved());
    QCOMPARE(second.saved(), first.saved());
}

void TestFt8Settings::emptyObjectKeepsDefaults()
{
    // Two hosts are needed: h goes through loadSettings() while reference never does, and the last
    // comparison shows that loading an empty object has no effect on what is saved.
    Host h;
    Host reference;
    // The pointer is taken before loading, so the later comparison shows that the session object
    // itself was kept, not replaced by another of the same kind.
    FT8V2_Session *session = h.mode->Session;
    // A first start has no file to load: the mode shows the transceiver's
    // frequencies from its construction on.
    QCOMPARE(h.mode->rxFrequency(), 1000.0);
    QCOMPARE(h.mode->txFrequency(), 1000.0);
    QCOMPARE(int(h.mode->ToolBar->SpinBoxRxFrequency->value()), 1000);
    h.mode->loadSettings(QJsonObject());
    FT8V2_KovMode &m = *h.mode;
    QCOMPARE(m.GUIType, 0);
    // isHidden() tells whether the widget itself was hidden, which has an answer without the
    // window being on screen. isVisible() would be false for both widgets while their window is
    // not shown.
    QVERIFY(!m.JTWidget->isHidden());
    QVERIFY(m.MainWidget->isHidden());
    QCOMPARE(m.rxFrequency(), 1000.0);
    QCOMPARE(m.txFrequency(), 1000.0);
    QVERIFY(!m.isRxLocked());
    QVERIFY(!m.isTxLocked());
    QCOMPARE(m.Session, session);
    QVERIFY(qobject_cast<FT8V2_StandardSession *>(m.Session));
    QCOMPARE(m.MaxRetriesCount, 10);
    QVERIFY(m.ControlsTimer->isActive());
    // Nothing moved: the object saved is that of a mode never loaded.
    QCOMPARE(h.saved(), reference.saved());
}

void TestFt8Settings::wrongTypesKeepValues_data()
{
    // Each row stores one value of a type the key does not have, chosen so that a silent
    // conversion would mostly give something other than the default: the text "5" would turn 10
    // retries into 5, the number 0 would clear a flag that is on, and the text "1" would start a
    // Hound session.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("text for an int") << "QSO_MaxRetriesCount" << QJsonValue("5");
    QTest::newRow("number for a flag") << "Widget_AutoScroll" << QJsonValue(0);
    QTest::newRow("flag for a double") << "Transceiver_ReceivingCarrierFrequency" << QJsonValue(true);
    QTest::newRow("null for the attenuation") << "Transceiver_TxAttenuationdB" << QJsonValue(QJsonValue::Null);
    QTest::newRow("array for the GUI type") << "GUIType" << QJsonValue(QJsonArray {1});
    QTest::newRow("number for a colour") << "QSOColorCQ" << QJsonValue(0x00ff00);
    QTest::newRow("text for the QSO mode") << "QSO_Mode" << QJsonValue("1");
}

void TestFt8Settings::wrongTypesKeepValues()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    // The reference loads an empty object, so both modes have been through the loader and the only
    // difference between them is the one bad value. Comparing the complete saved objects also
    // shows that a bad value does not disturb the other keys.
    Host h, reference;
    FT8V2_Session *session = h.mode->Session;
    h.mode->loadSettings(QJsonObject {{key, stored}});
    reference.mode->loadSettings(QJsonObject());
    QCOMPARE(h.saved(), reference.saved());
    QCOMPARE(h.mode->Session, session);
}

void TestFt8Settings::qsoModeSession_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("qsoMode");
    QTest::addColumn<QString>("session");
    // The accepted range is 0 to 2, each with its own session class. The rows with 7 and -1 lie on
    // either side of it and must leave both the mode number and the session as they were.
    QTest::newRow("0 standard") << 0 << 0 << "FT8V2_StandardSession";
    QTest::newRow("1 Hound") << 1 << 1 << "FT8V2_HoundSession";
    QTest::newRow("2 CQ WW") << 2 << 2 << "FT8V2_CQWWSession";
    QTest::newRow("7 keeps the standard") << 7 << 0 << "FT8V2_StandardSession";
    QTest::newRow("-1 keeps the standard") << -1 << 0 << "FT8V2_StandardSession";
}

void TestFt8Settings::qsoModeSession()
{
    QFETCH(int, stored);
    QFETCH(int, qsoMode);
    QFETCH(QString, session);
    Host h;
    // Call and grid are given before loading. When the stored mode makes loadSettings() build a
    // new session, that session must receive them itself, since setParameter() is not called again
    // afterwards.
    h.mode->setParameter(QStringLiteral("K1ABC"), 1);
    h.mode->setParameter(QStringLiteral("FN42"), 2);
    // Used only for comparing addresses. After a change of mode the old session may be gone, so
    // the pointer must not be followed.
    FT8V2_Session *before = h.mode->Session;
    h.mode->loadSettings(QJsonObject {{"QSO_Mode", stored}});
    QCOMPARE(h.mode->QSOMode, qsoMode);
    // The class name is that of the object's real class. A qobject_cast would also accept a class
    // derived from the expected one and so could not tell the kinds apart as strictly.
    QCOMPARE(QString::fromLatin1(h.mode->Session->metaObject()->className()), session);
    // Unchanged kind: the running session stays; a new one has the own call.
    QCOMPARE(h.mode->Session == before, qsoMode == 0);
    QCOMPARE(h.mode->Session->MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(h.mode->Session->MyGrid, QStringLiteral("FN42"));
    // The number in use is saved, not the one read: a file with 7 is written back with 0.
    QCOMPARE(h.saved().value("QSO_Mode"), QJsonValue(qsoMode));
}

void TestFt8Settings::frequenciesReachTheTransceiverUnderLocks()
{
    Host h;
    // Both locks are closed before the file is loaded. The stored frequencies must get through all
    // the same, to the mode and to the transceiver: 1234.5 and 1777.0 instead of the 1000.0 each
    // had from construction.
    h.mode->setRxLocked(true);
    h.mode->setTxLocked(true);
    h.mode->loadSettings(QJsonObject {{"Transceiver_ReceivingCarrierFrequency", 1234.5},
                                      {"Transceiver_ReceivingCarrierFrequencyLocked", true},
                                      {"Transceiver_TransmittingCarrierFrequency", 1777.0}});
    QCOMPARE(h.mode->rxFrequency(), 1234.5);
    QCOMPARE(h.mode->Transceiver->RxAudioFrequency, 1234.5);
    QCOMPARE(h.mode->txFrequency(), 1777.0);
    QCOMPARE(h.mode->Transceiver->TxAudioFrequency, 1777.0);
    QVERIFY(h.mode->isRxLocked());
    // A lock not in the file stays as it was.
    QVERIFY(h.mode->isTxLocked());
    // Within the 1-Hz dead band of the setters, the file's value still holds.
    Host near;
    // 1000.5 is only 0.5 Hz from the 1000.0 the mode starts with, so a loader that went through
    // the setters alone would drop it and leave 1000.0.
    near.mode->loadSettings(QJsonObject {{"Transceiver_ReceivingCarrierFrequency", 1000.5}});
    QCOMPARE(near.mode->rxFrequency(), 1000.5);
    QCOMPARE(near.mode->Transceiver->RxAudioFrequency, 1000.5);
}

void TestFt8Settings::savedFrequenciesAreTheChosenOnes()
{
    Host h;
    // The shift is set up before the frequency is chosen, so choosing 700 leaves the transceiver
    // at 1500. The two numbers then differ, and the test can tell which is saved: it must be the
    // chosen 700, so that a shifted frequency does not become the user's choice at the next start.
    h.mode->setShiftTxEnabled(true);
    h.mode->setShiftTxOptimalAudioFq(1500.0);
    h.mode->setTxFrequency(700.0, false);
    QCOMPARE(h.mode->Transceiver->TxAudioFrequency, 1500.0);
    QCOMPARE(h.saved().value("Transceiver_TransmittingCarrierFrequency"), QJsonValue(700.0));
}

void TestFt8Settings::colours()
{
    Host h;
    // The mixed case of "#12ab9C" shows that the text is parsed and written anew: it is saved as
    // "#12ab9c". A text that is no colour does replace the default, unlike a value of the wrong
    // JSON type.
    h.mode->loadSettings(QJsonObject {{"QSOColorCQ", "#12ab9C"}, {"QSOColorTX", "no colour"}});
    QCOMPARE(h.mode->ColorCQ, QColor(0x12, 0xab, 0x9c));
    QCOMPARE(h.saved().value("QSOColorCQ"), QJsonValue("#12ab9c"));
    // Qt's rule for a text it cannot parse: an invalid colour, named as Qt
    // names it.
    QVERIFY(!h.mode->ColorTX.isValid());
    QCOMPARE(h.saved().value("QSOColorTX"), QJsonValue(QColor().name()));
    // A colour missing from the file keeps its default, even when others in the same file are
    // replaced or invalid.
    QCOMPARE(h.mode->ColorMyCall, QColor(255, 102, 102));
}

void TestFt8Settings::filesWithSharedKeys_data()
{
    QTest::addColumn<QJsonObject>("file");
    QTest::addColumn<bool>("clearAfterComplete");
    QTest::addColumn<bool>("clearWhenStartCQ");
    QTest::addColumn<bool>("houndRxWholeBand");
    QTest::addColumn<bool>("cqwwAutoTurn");
    // A file of before the split held the second option's value under the
    // shared key; the first option keeps its default.
    QTest::newRow("old, both set") << QJsonObject {{"QSO_ClearAfrerComplete", true}, {"QSO_HoundRxWholeBand", true}}
                                   << false << true << false << true;
    // This row matters for the fourth option, which is on by default. Finding it off proves that
    // the value under "QSO_HoundRxWholeBand" was moved over. For the second option, off by
    // default, the row with both set gives that proof.
    QTest::newRow("old, both cleared") << QJsonObject {{"QSO_ClearAfrerComplete", false},
                                                       {"QSO_HoundRxWholeBand", false}}
                                       << false << false << false << false;
    // When the second key of a pair is present, each key is taken at face value. The values within
    // each pair are opposite, so options that got swapped would show.
    QTest::newRow("new keys") << QJsonObject {{"QSO_ClearAfrerComplete", true},
                                              {"QSO_ClearWhenStartCQ", false},
                                              {"QSO_HoundRxWholeBand", true},
                                              {"QSO_CQWWAutoTurn", false}}
                              << true << false << true << false;
    // With the shared keys absent, the second options come from their own keys and the first ones
    // keep their default, which is off for both.
    QTest::newRow("new key alone") << QJsonObject {{"QSO_ClearWhenStartCQ", true}, {"QSO_CQWWAutoTurn", false}} << false
                                   << true << false << false;
}

void TestFt8Settings::filesWithSharedKeys()
{
    QFETCH(QJsonObject, file);
    QFETCH(bool, clearAfterComplete);
    QFETCH(bool, clearWhenStartCQ);
    QFETCH(bool, houndRxWholeBand);
    QFETCH(bool, cqwwAutoTurn);
    Host h;
    h.mode->loadSettings(file);
    QCOMPARE(h.mode->ClearAfterComplete, clearAfterComplete);
    QCOMPARE(h.mode->ClearQsoDataWhenStartCQ, clearWhenStartCQ);
    QCOMPARE(h.mode->HoundRxWholeBand, houndRxWholeBand);
    QCOMPARE(h.mode->CQWWAutoTurn, cqwwAutoTurn);
    // Written again, each option has its own key.
    const QJsonObject jo = h.saved();
    // Saving completes the move. A file that held only "QSO_ClearAfrerComplete": true is written
    // with false under that key and true under "QSO_ClearWhenStartCQ", so the next load finds both
    // keys and moves nothing again.
    QCOMPARE(jo.value("QSO_ClearAfrerComplete"), QJsonValue(clearAfterComplete));
    QCOMPARE(jo.value("QSO_ClearWhenStartCQ"), QJsonValue(clearWhenStartCQ));
    QCOMPARE(jo.value("QSO_HoundRxWholeBand"), QJsonValue(houndRxWholeBand));
    QCOMPARE(jo.value("QSO_CQWWAutoTurn"), QJsonValue(cqwwAutoTurn));
}

void TestFt8Settings::toolBarSetFromSettings()
{
    Host h;
    // The rate is set before loading and fixes the upper end of the receive box: half of 48000 is
    // 24000. The transmit box ends at 6000 and does not follow the rate.
    h.mode->setRxSampleRate(48000.0);
    h.mode->loadSettings(QJsonObject {{"Transceiver_ReceivingCarrierFrequency", 1234.5},
                                      {"Transceiver_ReceivingCarrierFrequencyLocked", true},
                                      {"Transceiver_TransmittingCarrierFrequency", 1500.0}});
    FT8V2_ToolBar *bar = h.mode->ToolBar;
    QCOMPARE(int(bar->SpinBoxRxFrequency->maximum()), 24000);
    QCOMPARE(int(bar->SpinBoxTxFrequency->maximum()), 6000);
    // 1234.5 compares as 1234: the fraction is cut off, not rounded up. The mode itself still has
    // the exact value, as the test of the locks shows.
    QCOMPARE(int(bar->SpinBoxRxFrequency->value()), 1234);
    QCOMPARE(int(bar->SpinBoxTxFrequency->value()), 1500);
    // A closed lock shows in three ways that must agree: the button is checked, its frequency box
    // is disabled and the icon is the closed one. The transmit side, with no lock in the file,
    // shows the opposite of each.
    QVERIFY(bar->ToolButtonRxFrequencyLocked->isChecked());
    QVERIFY(!bar->SpinBoxRxFrequency->isEnabled());
    QVERIFY(!bar->ToolButtonTxFrequencyLocked->isChecked());
    QVERIFY(bar->SpinBoxTxFrequency->isEnabled());
    // QIcon has no equality operator. Copies of one icon share the same cache key, so equal keys
    // mean that the button has the mode's own icon.
    QCOMPARE(bar->ToolButtonRxFrequencyLocked->icon().cacheKey(), h.mode->LockIcon.cacheKey());
    QCOMPARE(bar->ToolButtonTxFrequencyLocked->icon().cacheKey(), h.mode->UnlockIcon.cacheKey());
}

void TestFt8Settings::throughTheHostsFile()
{
    Host h;
    // A file left by an earlier run would make the load below succeed, so it is removed first. The
    // directory is made as well, because opening a file for writing does not create the
    // directories above it.
    const QString path = modeSettingsFilePath(h.mode);
    QCOMPARE(path, userDataDir() + QStringLiteral("/FT8.JSON"));
    QFile::remove(path);
    QVERIFY(QDir().mkpath(userDataDir()));
    // No file: nothing is read and the defaults stay.
    QVERIFY(!loadModeSettings(h.mode));
    h.mode->loadSettings(everyValueChanged());
    QVERIFY(saveModeSettings(h.mode));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is parsed here with Qt alone, not with loadModeSettings(), so an error made alike
    // in writing and reading could not hide.
    const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(written.value("Name"), QJsonValue("FT8V2 Mode Settings"));
    QCOMPARE(written.value("Transceiver_TxAttenuationdB"), QJsonValue(-6.5));

    // A second mode in the same process stands for a restart: it shares nothing with the first but
    // the file. GUIType 1 must also take effect on the widgets, so the main widget is shown and
    // the JT widget hidden, the reverse of the default.
    Host restarted;
    QVERIFY(loadModeSettings(restarted.mode));
    QCOMPARE(restarted.saved(), h.saved());
    QCOMPARE(restarted.mode->GUIType, 1);
    QVERIFY(!restarted.mode->MainWidget->isHidden());
    QVERIFY(restarted.mode->JTWidget->isHidden());
}

// The macro supplies main() with an application object, which the widgets need. The .moc file is
// included after the class because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestFt8Settings)
#include "tst_ft8settings.moc"

// The FT8 settings dialog offscreen, alone and opened by the mode object
// (open() and a continuation, no nested event loop): the form and its
// by-name slots (a "connectSlotsByName" warning fails), the decoder
// presets, the banks into the receiver, the live attenuation heard in the
// transmit audio, the partial-start limit, personal data, QSO options,
// colours through the labels, the sync tab's Reset, the font, and the
// preset running in the banks after a restart.

#include "plugins/ft8/engine/ft8decoderpreset.h"
#include "plugins/ft8/engine/ft8receiver.h"
#include "plugins/ft8/engine/ft8session.h"
#include "plugins/ft8/ft8displaytext.h"
#include "plugins/ft8/ft8jtwidget.h"
#include "plugins/ft8/ft8kovmode.h"
#include "plugins/ft8/ft8settingsdialog.h"
#include "plugins/ft8/ft8syncwidget.h"
#include "plugins/ft8/ft8widgets.h"
#include "plugins/weaksignal/ui/ft8colorlabel.h"
#include "plugins/weaksignal/ui/ft8indicators.h"
#include "plugins/weaksignal/ui/ft8listwidget.h"

#include "platform/scriptedprompt.h"
#include "tests/common/messagerecorder.h"
#include "tests/common/paintcounter.h"
#include "tests/ft8/ft8enginetest.h"
#include "tests/ft8/ft8testhost.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cmath>

using namespace ft8test;

// QTest::addColumn and QFETCH carry values in a QVariant-like form and need the type registered.
// The macro must stand at global scope and before the first use as a column type.
Q_DECLARE_METATYPE(FT8V2_BankSettings)

namespace {

// The form's controls, found by their object names (which are binding);
// a missing one ends the test.
template <class T> T *child(QWidget *d, const char *name)
{
    // findChild() searches the whole tree below the dialog and matches both the type and the name,
    // so a control of another class counts as missing too. The run ends with qFatal() because
    // QVERIFY leaves by a plain return, which is not possible in a function that returns a pointer
    // or in a constructor's initialiser list.
    T *p = d->findChild<T *>(QLatin1String(name));
    if (!p)
        qFatal("the form has no %s", name);
    return p;
}

// Plain pointers into a dialog, which goes on owning the controls. A Form is valid only as long as
// its dialog, so it must not be used after press() has closed one that was opened through the
// mode. Building one is just a series of lookups, which is why the tests often make it as a
// temporary.
struct Form
{
    explicit Form(QWidget *d)
        : ButtonBox(child<QDialogButtonBox>(d, "ButtonBox")),
          ButtonDefaultDecoder(child<QPushButton>(d, "ButtonDefaultDecoder")),
          ButtonSelectFont(child<QPushButton>(d, "ButtonSelectFont")),
          PushButton_SyncAuto(child<QPushButton>(d, "PushButton_SyncAuto")),
          PushButton_SyncReset(child<QPushButton>(d, "PushButton_SyncReset")),
          CheckBoxDeepDecoderEnabled(child<QCheckBox>(d, "CheckBoxDeepDecoderEnabled")),
          CheckBoxDeepDecoderMultiThread(child<QCheckBox>(d, "CheckBoxDeepDecoderMultiThread")),
          CheckBoxDeepDecoderUseOSD(child<QCheckBox>(d, "CheckBoxDeepDecoderUseOSD")),
          CheckBoxFastDecoderEnabled(child<QCheckBox>(d, "CheckBoxFastDecoderEnabled")),
          CheckBoxFastDecoderMultiThread(child<QCheckBox>(d, "CheckBoxFastDecoderMultiThread")),
          CheckBoxFastDecoderUseOSD(child<QCheckBox>(d, "CheckBoxFastDecoderUseOSD")),
          CheckBoxQSOAudioSplit(child<QCheckBox>(d, "CheckBoxQSOAudioSplit")),
          CheckBoxQSOCQWWAutoTurn(child<QCheckBox>(d, "CheckBoxQSOCQWWAutoTurn")),
          CheckBoxQSOClearWhenStartCQ(child<QCheckBox>(d, "CheckBoxQSOClearWhenStartCQ")),
          CheckBoxQSOPromptToLog(child<QCheckBox>(d, "CheckBoxQSOPromptToLog")),
          DoubleSpinBoxTxStartPartialSecond(child<QDoubleSpinBox>(d, "DoubleSpinBoxTxStartPartialSecond")),
          EditMyCall(child<QLineEdit>(d, "EditMyCall")), EditMyGrID(child<QLineEdit>(d, "EditMyGrID")),
          GroupBoxDeepDecoder(child<QGroupBox>(d, "GroupBoxDeepDecoder")),
          GroupBoxFastDecoder(child<QGroupBox>(d, "GroupBoxFastDecoder")),
          HorizontalSlider_TxAttenuation(child<QSlider>(d, "HorizontalSlider_TxAttenuation")),
          SliderDeepDecoderDepth(child<QSlider>(d, "SliderDeepDecoderDepth")),
          SliderDeepDecoderMaxCandidatesCount(child<QSlider>(d, "SliderDeepDecoderMaxCandidatesCount")),
          SliderDeepDecoderPassesCount(child<QSlider>(d, "SliderDeepDecoderPassesCount")),
          SliderFastDecoderMaxCandidatesCount(child<QSlider>(d, "SliderFastDecoderMaxCandidatesCount")),
          LabelFastDecoderMaxCandidatesCount(child<QLabel>(d, "LabelFastDecoderMaxCandidatesCount")),
          Label_TxAttenuationValue(child<QLabel>(d, "Label_TxAttenuationValue")),
          LayoutSync(child<QLayout>(d, "LayoutSync")), verticalLayout_2(child<QLayout>(d, "verticalLayout_2")),
          RadioButtonDecoderCustom(child<QRadioButton>(d, "RadioButtonDecoderCustom")),
          RadioButtonDecoderFast(child<QRadioButton>(d, "RadioButtonDecoderFast")),
          RadioButtonDecoderNormal(child<QRadioButton>(d, "RadioButtonDecoderNormal")),
          RadioButtonGUI0(child<QRadioButton>(d, "RadioButtonGUI0")),
          RadioButtonGUI1(child<QRadioButton>(d, "RadioButtonGUI1")),
          RadioButtonGUI2(child<QRadioButton>(d, "RadioButtonGUI2")),
          RadioButtonOverridePersonalData(child<QRadioButton>(d, "RadioButtonOverridePersonalData")),
          RadioButtonQSOHound(child<QRadioButton>(d, "RadioButtonQSOHound")),
          RadioButtonQSOSrandard(child<QRadioButton>(d, "RadioButtonQSOSrandard")),
          RadioButtonUseKovPersonalData(child<QRadioButton>(d, "RadioButtonUseKovPersonalData")),
          SpinBoxQSOMaxRetriesCount(child<QSpinBox>(d, "SpinBoxQSOMaxRetriesCount")),
          SpinBoxShowRecentCout(child<QSpinBox>(d, "SpinBoxShowRecentCout")),
          TabDisplay(child<QWidget>(d, "TabDisplay")), TabQSO(child<QWidget>(d, "TabQSO")),
          TabReceiver(child<QWidget>(d, "TabReceiver")), TabSync(child<QWidget>(d, "TabSync")),
          TabTransmitter(child<QWidget>(d, "TabTransmitter")),
          TabWidgetSettings(child<QTabWidget>(d, "TabWidgetSettings"))
    {
    }
    QDialogButtonBox *ButtonBox;
    QPushButton *ButtonDefaultDecoder, *ButtonSelectFont, *PushButton_SyncAuto, *PushButton_SyncReset;
    QCheckBox *CheckBoxDeepDecoderEnabled, *CheckBoxDeepDecoderMultiThread, *CheckBoxDeepDecoderUseOSD;
    QCheckBox *CheckBoxFastDecoderEnabled, *CheckBoxFastDecoderMultiThread, *CheckBoxFastDecoderUseOSD;
    QCheckBox *CheckBoxQSOAudioSplit, *CheckBoxQSOCQWWAutoTurn, *CheckBoxQSOClearWhenStartCQ, *CheckBoxQSOPromptToLog;
    QDoubleSpinBox *DoubleSpinBoxTxStartPartialSecond;
    QLineEdit *EditMyCall, *EditMyGrID;
    QGroupBox *GroupBoxDeepDecoder, *GroupBoxFastDecoder;
    QSlider *HorizontalSlider_TxAttenuation, *SliderDeepDecoderDepth, *SliderDeepDecoderMaxCandidatesCount;
    QSlider *SliderDeepDecoderPassesCount, *SliderFastDecoderMaxCandidatesCount;
    QLabel *LabelFastDecoderMaxCandidatesCount, *Label_TxAttenuationValue;
    QLayout *LayoutSync, *verticalLayout_2;
    QRadioButton *RadioButtonDecoderCustom, *RadioButtonDecoderFast, *RadioButtonDecoderNormal;
    QRadioButton *RadioButtonGUI0, *RadioButtonGUI1, *RadioButtonGUI2, *RadioButtonOverridePersonalData;
    QRadioButton *RadioButtonQSOHound, *RadioButtonQSOSrandard, *RadioButtonUseKovPersonalData;
    QSpinBox *SpinBoxQSOMaxRetriesCount, *SpinBoxShowRecentCout;
    QWidget *TabDisplay, *TabQSO, *TabReceiver, *TabSync, *TabTransmitter;
    QTabWidget *TabWidgetSettings;
};

// Depth and passes default to 0, the values shownFast() reports because the form has no such
// controls for the fast bank. A bank written with four arguments can therefore be compared
// directly with what the fast controls show.
FT8V2_BankSettings bank(bool enabled, bool multithread, bool soft, int candidates, int depth = 0, int passes = 0)
{
    FT8V2_BankSettings b;
    b.Enabled = enabled;
    b.Multithread = multithread;
    b.SoftDecode = soft;
    b.MaxCandidates = candidates;
    b.Depth = depth;
    b.Passes = passes;
    return b;
}

// Values that no preset has, so that every one a preset sets shows.
FT8V2_BankSettings oddBank()
{
    // The presets use 50 or 100 candidates, depth 1 or 3 and 2 or 3 passes, so 17, 2 and 4 belong
    // to none of them. They still lie within the sliders' ranges (depth 0 to 3, passes 1 to 4), so
    // the controls can show them without clamping.
    return bank(false, false, false, 17, 2, 4);
}

// Adds a known call and grid, which the transmit and personal data tests expect, and the ways to
// the dialog and the receiver. Within this file it is this Host that the tests use, not the plain
// ModeHost.
struct Host : ModeHost
{
    Host()
    {
        window.resize(700, 400);
        mode->setParameter(QStringLiteral("K1ABC"), 1);
        mode->setParameter(QStringLiteral("FN42"), 2);
    }
    // Looked up afresh on each call, as a child of the window, so it gives null once the dialog is
    // deleted and can be used to prove that it has gone.
    FT8V2_SettingsDialog *dialog() const { return window.findChild<FT8V2_SettingsDialog *>(); }
    // Opens the dialog the way the host asks for it.
    FT8V2_SettingsDialog *open()
    {
        // The call returns with the dialog open instead of waiting for its result, so the test can
        // work the controls. A dialog that exists but is not visible counts as not opened and
        // gives null.
        mode->showSettingsDialog();
        FT8V2_SettingsDialog *d = dialog();
        return d && d->isVisible() ? d : nullptr;
    }
    // The receiver belongs to the mode's transceiver, so the reference must not be kept beyond the
    // life of the mode.
    FT8V2_Receiver &receiver() const { return *mode->Transceiver->Receiver; }
};

// A click on a check box or radio button: on its indicator, as a user
// clicks (the middle of a wide box is outside what it takes as a hit).
void click(QAbstractButton *button)
{
    // The point lies 8 pixels from the left edge at half height, which is on the indicator.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
}

void press(FT8V2_SettingsDialog *d, QDialogButtonBox::StandardButton which)
{
    // The click closes the dialog, and the next call handles only the pending deleteLater()
    // requests, for all objects. After press() a dialog opened by the mode is deleted: the pointer
    // the caller passed in is dangling and has to be fetched again through open() or dialog().
    QTest::mouseClick(Form(d).ButtonBox->button(which), Qt::LeftButton);
    // The continuation has run; the dialog goes at the next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the bank controls show.
FT8V2_BankSettings shownFast(const Form &ui)
{
    // The fast bank has no controls for depth and passes, so the result has 0 for both, whatever
    // the stored bank holds.
    return bank(ui.CheckBoxFastDecoderEnabled->isChecked(), ui.CheckBoxFastDecoderMultiThread->isChecked(),
                ui.CheckBoxFastDecoderUseOSD->isChecked(), ui.SliderFastDecoderMaxCandidatesCount->value());
}

FT8V2_BankSettings shownDeep(const Form &ui)
{
    return bank(ui.CheckBoxDeepDecoderEnabled->isChecked(), ui.CheckBoxDeepDecoderMultiThread->isChecked(),
                ui.CheckBoxDeepDecoderUseOSD->isChecked(), ui.SliderDeepDecoderMaxCandidatesCount->value(),
                ui.SliderDeepDecoderDepth->value(), ui.SliderDeepDecoderPassesCount->value());
}

// Not the opposite of groupsHidden(): if only some of the three are hidden, both functions give
// false, so a half-switched form fails in either direction. isHidden() is used because it does not
// depend on which tab is in front.
bool groupsShown(const Form &ui)
{
    const bool fast = !ui.GroupBoxFastDecoder->isHidden();
    const bool deep = !ui.GroupBoxDeepDecoder->isHidden();
    const bool button = !ui.ButtonDefaultDecoder->isHidden();
    return fast && deep && button;
}

bool groupsHidden(const Form &ui)
{
    return ui.GroupBoxFastDecoder->isHidden() && ui.GroupBoxDeepDecoder->isHidden()
           && ui.ButtonDefaultDecoder->isHidden();
}

// Peak of the transmit audio over 5 s of a CQ, pulled as the host does.
int transmitPeak(FakeClock &clock, FT8V2_KovMode &mode)
{
    // Drives the transmitter by hand: 100 steps of 50 ms make 5 s, and 600 samples per step
    // correspond to 12000 samples a second. Each step moves the clock, runs the timer slot and
    // then pulls the audio, in that order, so that the samples belong to the new time. The caller
    // puts the clock 50 ms before the start of a slot, so the first step lands exactly on it.
    mode.SendMessage(QStringLiteral("CQ K1ABC FN42"), false);
    int peak = 0;
    for (int i = 0; i < 100; ++i) {
        clock.Advance(50);
        mode.Transceiver->slotPreciseTimerTick();
        short block[600];
        mode.getTxSamples(block, 600);
        for (short s : block)
            peak = std::max(peak, std::abs(int(s)));
    }
    // Ends the transmission, so the function can be called again for a new measurement in a later
    // minute.
    mode.TerminateExchange();
    return peak;
}

} // namespace

// Some tests use a dialog on its own, with its Settings filled in directly; others open it through
// a mode and check what reaches the mode and its receiver. Each test makes its own dialog or Host,
// and only the message recorder is shared.
class TestFt8SettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void form();
    void presets_data();
    void presets();
    void customThenNormal();
    void openedWithPreset_data();
    void openedWithPreset();
    void okWritesBanks();
    void depthZeroStoredAsOne();
    void guiTypeKova();
    void attenuationLive();
    void partialStart_data();
    void partialStart();
    void personalData();
    void qsoOptions();
    void colours();
    void syncReset();
    void font();
    void modeDeletedWhileOpen();
    void presetAfterRestart_data();
    void presetAfterRestart();

private:
    // Created in initTestCase() and deleted in cleanupTestCase(); cleanup() uses it in between,
    // after every row.
    kovatest::MessageRecorder *m_pRecorder = nullptr;
};

void TestFt8SettingsDialog::initTestCase()
{
    // Set before the recorder exists, so debug output of this category is not recorded.
    QLoggingCategory::setFilterRules(QStringLiteral("kova.ft8.debug=false"));
    m_pRecorder = new kovatest::MessageRecorder;
}

void TestFt8SettingsDialog::cleanupTestCase()
{
    delete m_pRecorder;
}

// The search for the slot warning comes first because a failing QVERIFY2 returns at once: the
// report then has the text of the warning, which names the slot, rather than the result of the
// general check.
void TestFt8SettingsDialog::cleanup()
{
    // Every slot found its signal by name: a slot without one is a warning
    // of connectSlotsByName.
    for (const QString &text : m_pRecorder->texts())
        QVERIFY2(!text.contains(QLatin1String("connectSlotsByName")), qPrintable(text));
    m_pRecorder->check();
}

void TestFt8SettingsDialog::form()
{
    // This dialog has no mode behind it, so what is seen here comes from the form and the
    // constructor alone.
    FT8V2_SettingsDialog d;
    const Form ui(&d);
    QCOMPARE(d.objectName(), QStringLiteral("FT8V2_SettingsDialog"));
    QCOMPARE(d.windowTitle(), QStringLiteral("FT8 mode settings"));
    QCOMPARE(d.size(), QSize(596, 375));
    QCOMPARE(ui.TabWidgetSettings->tabPosition(), QTabWidget::North);
    QStringList tabs, names;
    // Caption and object name are collected separately, so the test fixes the order of the tabs
    // and also which page stands behind each caption: the page called "TabDisplay" is the one
    // titled "Colors".
    for (int i = 0; i < ui.TabWidgetSettings->count(); ++i) {
        tabs << ui.TabWidgetSettings->tabText(i);
        names << ui.TabWidgetSettings->widget(i)->objectName();
    }
    QCOMPARE(tabs, QStringList({"General", "Transmitter", "Receiver", "QSO", "Colors", "Synchronization"}));
    QCOMPARE(names, QStringList({"TabGeneral", "TabTransmitter", "TabReceiver", "TabQSO", "TabDisplay", "TabSync"}));
    QVERIFY(!ui.RadioButtonGUI2->isEnabled());
    QVERIFY(ui.RadioButtonGUI0->isChecked() && ui.RadioButtonUseKovPersonalData->isChecked());
    QVERIFY(ui.RadioButtonDecoderFast->isChecked());
    QCOMPARE(ui.HorizontalSlider_TxAttenuation->minimum(), -50);
    QCOMPARE(ui.HorizontalSlider_TxAttenuation->maximum(), 0);
    QCOMPARE(ui.HorizontalSlider_TxAttenuation->pageStep(), 3);
    QCOMPARE(ui.DoubleSpinBoxTxStartPartialSecond->maximum(), 7.5);
    QCOMPARE(ui.DoubleSpinBoxTxStartPartialSecond->decimals(), 2);
    QCOMPARE(ui.SpinBoxShowRecentCout->minimum(), 10);
    QCOMPARE(ui.SpinBoxShowRecentCout->maximum(), 100000);
    QCOMPARE(ui.SliderDeepDecoderDepth->minimum(), 0);
    QCOMPARE(ui.SliderDeepDecoderDepth->maximum(), 3);
    QCOMPARE(ui.SliderDeepDecoderPassesCount->minimum(), 1);
    QCOMPARE(ui.SliderDeepDecoderPassesCount->maximum(), 4);
    QCOMPARE(ui.SpinBoxQSOMaxRetriesCount->toolTip(),
             QStringLiteral("How many times send message to receive proper answer"));
    QCOMPARE(ui.CheckBoxQSOCQWWAutoTurn->text(), QStringLiteral("Turn on \"CQ WW ...\" msg Dbl Click"));
    QCOMPARE(ui.LabelFastDecoderMaxCandidatesCount->text(), QStringLiteral("Sencitivity"));
    // A dialog that was merely constructed has no colour labels yet; colours() finds nine in one
    // opened through the mode.
    QCOMPARE(ui.verticalLayout_2->count(), 0);
    // The sync display on its tab, its timer running.
    QCOMPARE(ui.LayoutSync->indexOf(d.SyncWidget), 0);
    QVERIFY(d.SyncTimer->isActive());
    QCOMPARE(d.SyncTimer->interval(), 100);
    // The names are looked up as plain QWidget, so the class of the control does not matter here.
    // SpinBoxRxDelay is the one of them that Form does not hold.
    for (const char *name : {"ButtonBox", "PushButton_SyncAuto", "PushButton_SyncReset", "ButtonSelectFont",
                             "CheckBoxQSOAudioSplit", "SpinBoxRxDelay", "EditMyGrID", "RadioButtonQSOSrandard"})
        QVERIFY2(d.findChild<QWidget *>(QLatin1String(name)), name);
}

void TestFt8SettingsDialog::presets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("groups");
    QTest::addColumn<FT8V2_BankSettings>("fast");
    QTest::addColumn<FT8V2_BankSettings>("deep");
    // Fast turns multithreading and soft decoding off in the fast bank, but only soft decoding in
    // the deep one.
    QTest::newRow("Fast") << "RadioButtonDecoderFast" << 0 << false << bank(true, false, false, 50)
                          << bank(true, true, false, 100, 1, 2);
    QTest::newRow("Normal") << "RadioButtonDecoderNormal" << 1 << false << bank(true, true, true, 50)
                            << bank(true, true, true, 100, 1, 2);
    // Deep differs from Normal in the last two numbers alone: depth 3 and 3 passes instead of 1
    // and 2.
    QTest::newRow("Deep") << "RadioButtonDecoderDeep" << 2 << false << bank(true, true, true, 50)
                          << bank(true, true, true, 100, 3, 3);
    // Custom starts with the same values as Normal. What sets it apart is the index 3 and the bank
    // groups, which only this choice shows.
    QTest::newRow("Custom") << "RadioButtonDecoderCustom" << 3 << true << bank(true, true, true, 50)
                            << bank(true, true, true, 100, 1, 2);
}

void TestFt8SettingsDialog::presets()
{
    QFETCH(QString, button);
    QFETCH(int, index);
    QFETCH(bool, groups);
    QFETCH(FT8V2_BankSettings, fast);
    QFETCH(FT8V2_BankSettings, deep);
    FT8V2_SettingsDialog d;
    // Settings must be filled before show(), which is when the controls take their values from it.
    // The check that the deep controls show the odd bank proves that they did.
    d.Settings.FastBank = oddBank();
    d.Settings.DeepBank = oddBank();
    // Opening as Custom is what makes the dialog show the stored banks instead of a preset's. It
    // also means that in the last row the Custom button is already checked: the click does not
    // toggle it and must still replace the odd values with the defaults.
    d.Settings.DecoderPreset = DecoderPresetCustom;
    d.show();
    // A mouse click reaches a control only on the page that is in front, so the tab is changed
    // before clicking.
    Form(&d).TabWidgetSettings->setCurrentWidget(Form(&d).TabReceiver);
    QCOMPARE(shownDeep(Form(&d)), oddBank());
    // Found by the name in the row, because Form has no member for the Deep button.
    auto *radio = d.findChild<QRadioButton *>(button);
    click(radio);
    QVERIFY(radio->isChecked());
    QCOMPARE(shownFast(Form(&d)), fast);
    QCOMPARE(shownDeep(Form(&d)), deep);
    // The choice is already in Settings right after the click; accept() is what writes the values
    // of the bank controls back.
    QCOMPARE(d.Settings.DecoderPreset, index);
    QVERIFY(groups ? groupsShown(Form(&d)) : groupsHidden(Form(&d)));
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The fast bank's depth and passes have no control and come back as
    // they went in.
    fast.Depth = oddBank().Depth;
    fast.Passes = oddBank().Passes;
    QCOMPARE(d.Settings.FastBank, fast);
    QCOMPARE(d.Settings.DeepBank, deep);
    QCOMPARE(d.Settings.DecoderPreset, index);
}

void TestFt8SettingsDialog::customThenNormal()
{
    FT8V2_SettingsDialog d;
    d.Settings.FastBank = oddBank();
    d.Settings.DeepBank = oddBank();
    // With the preset Fast the odd banks in Settings must not bring up the groups: the preset
    // decides, not the values.
    d.Settings.DecoderPreset = DecoderPresetFast;
    d.show();
    Form(&d).TabWidgetSettings->setCurrentWidget(Form(&d).TabReceiver);
    QVERIFY(groupsHidden(Form(&d)));
    click(Form(&d).RadioButtonDecoderCustom);
    QVERIFY(groupsShown(Form(&d)));
    // Custom starts from its defaults; the user changes them, and "Default"
    // brings the defaults back without touching the radios.
    click(Form(&d).CheckBoxDeepDecoderUseOSD);
    // Depth goes from 1 to 3 and the soft decoding box is switched off, so two values of different
    // kinds have to come back when the button for the defaults is pressed.
    Form(&d).SliderDeepDecoderDepth->setValue(3);
    QTest::mouseClick(Form(&d).ButtonDefaultDecoder, Qt::LeftButton);
    QCOMPARE(shownDeep(Form(&d)), bank(true, true, true, 100, 1, 2));
    QVERIFY(Form(&d).RadioButtonDecoderCustom->isChecked());
    // Normal and the Custom defaults are the same numbers, so only the hidden groups and the index
    // 1 after OK show that the choice has changed.
    click(Form(&d).RadioButtonDecoderNormal);
    QVERIFY(groupsHidden(Form(&d)));
    QCOMPARE(shownFast(Form(&d)), bank(true, true, true, 50));
    QCOMPARE(shownDeep(Form(&d)), bank(true, true, true, 100, 1, 2));
    QTest::mouseClick(Form(&d).ButtonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.Settings.DecoderPreset, 1);
}

void TestFt8SettingsDialog::openedWithPreset_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<FT8V2_BankSettings>("deep");
    // For 0, 1 and 2 the form shows the values of the preset, although the receiver holds the odd
    // bank. Only for 3 are the receiver's own values shown.
    QTest::newRow("Fast") << 0 << "RadioButtonDecoderFast" << bank(true, true, false, 100, 1, 2);
    QTest::newRow("Normal") << 1 << "RadioButtonDecoderNormal" << bank(true, true, true, 100, 1, 2);
    QTest::newRow("Deep") << 2 << "RadioButtonDecoderDeep" << bank(true, true, true, 100, 3, 3);
    QTest::newRow("Custom: the stored banks") << 3 << "RadioButtonDecoderCustom" << oddBank();
}

void TestFt8SettingsDialog::openedWithPreset()
{
    QFETCH(int, preset);
    QFETCH(QString, checked);
    QFETCH(FT8V2_BankSettings, deep);
    FakeClock clock;
    Host h;
    h.mode->DecoderPreset = preset;
    // ApplyTo() writes a bank into the receiver and From() reads it back, so the two together
    // compare settings with the running decoder. It has to be done before open(), which reads the
    // receiver.
    oddBank().ApplyTo(h.receiver().m_FastBank);
    oddBank().ApplyTo(h.receiver().m_DeepBank);
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QVERIFY(d->findChild<QRadioButton *>(checked)->isChecked());
    QCOMPARE(shownDeep(Form(d)), deep);
    QVERIFY(preset == 3 ? groupsShown(Form(d)) : groupsHidden(Form(d)));
    press(d, QDialogButtonBox::Cancel);
    // The question goes to the host, because the pointer d is dangling after press().
    QVERIFY(!h.dialog());
    // Cancel writes nothing into the receiver.
    QCOMPARE(FT8V2_BankSettings::From(h.receiver().m_DeepBank), oddBank());
    QCOMPARE(h.mode->DecoderPreset, preset);
}

void TestFt8SettingsDialog::okWritesBanks()
{
    FakeClock clock;
    Host h;
    // The stored preset and the banks in the receiver disagree here. OK without touching a control
    // must settle that in favour of the preset.
    h.mode->DecoderPreset = DecoderPresetDeep;
    oddBank().ApplyTo(h.receiver().m_FastBank);
    oddBank().ApplyTo(h.receiver().m_DeepBank);
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    press(d, QDialogButtonBox::Ok);
    QVERIFY(!h.dialog());
    // The values come from two sources: the flags and the 50 candidates from the Deep preset,
    // depth 2 and 4 passes from the odd bank, because the form cannot edit those two for the fast
    // bank. The deep bank is replaced completely.
    QCOMPARE(FT8V2_BankSettings::From(h.receiver().m_FastBank), bank(true, true, true, 50, 2, 4));
    QCOMPARE(FT8V2_BankSettings::From(h.receiver().m_DeepBank), bank(true, true, true, 100, 3, 3));
    QCOMPARE(h.mode->DecoderPreset, 2);
    QVERIFY(h.mode->ControlsTimer->isActive());
}

void TestFt8SettingsDialog::depthZeroStoredAsOne()
{
    FakeClock clock;
    Host h;
    // Custom, so that the two sliders stand for the user's own values and no preset overrides
    // them.
    h.mode->DecoderPreset = DecoderPresetCustom;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    // The slider goes down to 0, but the receiver gets 1 instead. The passes are set to 4 at the
    // same time to show that only the depth is raised.
    Form(d).SliderDeepDecoderDepth->setValue(0);
    Form(d).SliderDeepDecoderPassesCount->setValue(4);
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(h.receiver().m_DeepBank.m_nDepth, 1);
    QCOMPARE(h.receiver().m_DeepBank.m_nPasses, 4);
}

void TestFt8SettingsDialog::guiTypeKova()
{
    FakeClock clock;
    Host h;
    h.window.show();
    // Unlike most tests this one asks for isVisible(), which is true only inside a window that is
    // on screen, so the window has to be shown and exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(&h.window));
    QVERIFY(h.mode->JTWidget->isVisible());
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QVERIFY(Form(d).RadioButtonGUI0->isChecked());
    // The caller's connection lasts while the dialog lives.
    emit d->signalGUITypeCganged(1);
    QCOMPARE(h.mode->GUIType, 1);
    emit d->signalGUITypeCganged(0);
    QCOMPARE(h.mode->GUIType, 0);
    // Choosing the radio button alone must not change the GUI; the new type is applied on OK.
    click(Form(d).RadioButtonGUI1);
    QCOMPARE(h.mode->GUIType, 0);
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(h.mode->GUIType, 1);
    QVERIFY(h.mode->MainWidget->isVisible());
    QVERIFY(!h.mode->JTWidget->isVisible());
}

void TestFt8SettingsDialog::attenuationLive()
{
    // 50 ms before the minute, so the first step of transmitPeak() falls on the start of a slot.
    FakeClock clock(kMinuteStart - 50);
    Host h;
    const double full = transmitPeak(clock, *h.mode);
    // The peak without attenuation serves as the reference for the later levels. The limit of
    // 30000, close to the 32767 a short can hold, makes sure that it is a real full-scale signal
    // and not silence, with which the later comparisons would mean nothing.
    QVERIFY(full > 30000);
    // The slider has whole decibels, so -12.5 is shown as -12, and opening the dialog already puts
    // -12.0 into the mode. This is how the level heard agrees with the one displayed.
    h.mode->TxAttenuationdB = -12.5f;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QCOMPARE(Form(d).HorizontalSlider_TxAttenuation->value(), -12);
    QCOMPARE(Form(d).Label_TxAttenuationValue->text(), QStringLiteral("-12 dB"));
    QCOMPARE(h.mode->TxAttenuationdB.load(), -12.0f);
    // The transmitted level follows the slider while the dialog is open.
    clock.Set(kMinuteStart + 60000 - 50);
    int peak = transmitPeak(clock, *h.mode);
    // -12 dB is an amplitude factor of 10^(-12/20) = 10^-0.6, about 0.251, so a peak of 32000
    // would come down to about 8038. The tolerance of 30 covers rounding but not a difference of
    // half a decibel.
    QVERIFY2(std::abs(peak - full * std::pow(10.0, -0.6)) < 30, qPrintable(QString::number(peak)));
    Form(d).HorizontalSlider_TxAttenuation->setValue(-20);
    QCOMPARE(Form(d).Label_TxAttenuationValue->text(), QStringLiteral("-20 dB"));
    clock.Set(kMinuteStart + 120000 - 50);
    peak = transmitPeak(clock, *h.mode);
    // -20 dB is a factor of 0.1. The slider was moved with the dialog open and without OK, so the
    // new level must come from the live connection.
    QVERIFY2(std::abs(peak - full * 0.1) < 10, qPrintable(QString::number(peak)));
    press(d, QDialogButtonBox::Cancel);
    // Cancel brings back the value from before the dialog was opened, including the half decibel
    // the slider could not show.
    QCOMPARE(h.mode->TxAttenuationdB.load(), -12.5f);

    // The same opening again, this time ended with OK: now the rounded -12 stays, and it is also
    // what saveSettings() writes.
    d = h.open();
    QVERIFY(d);
    QCOMPARE(h.mode->TxAttenuationdB.load(), -12.0f);
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(h.mode->TxAttenuationdB.load(), -12.0f);
    QJsonObject saved;
    h.mode->saveSettings(saved);
    QCOMPARE(saved.value(QStringLiteral("Transceiver_TxAttenuationdB")).toDouble(), -12.0);
}

void TestFt8SettingsDialog::partialStart_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("shown");
    QTest::addColumn<int>("kept");
    QTest::newRow("5000 ms") << 5000 << QString() << 5.0 << 5000;
    // The box ends at 7.5, and OK writes back what the box shows, so the 9000 ms become 7500 even
    // though the user changed nothing.
    QTest::newRow("9000 ms is clamped to 7.5 s") << 9000 << QString() << 7.5 << 7500;
    // In binary floating point 2.01 * 1000 comes out slightly below 2010. Cutting off the fraction
    // would store 2009, so the row requires rounding.
    QTest::newRow("typed 2.01 s") << 5000 << "2.01" << 5.0 << 2010;
    QTest::newRow("typed 0.3 s") << 5000 << "0.3" << 5.0 << 300;
}

void TestFt8SettingsDialog::partialStart()
{
    QFETCH(int, stored);
    QFETCH(QString, typed);
    QFETCH(double, shown);
    QFETCH(int, kept);
    FakeClock clock;
    Host h;
    // Has to be set before open(), when the box takes its value from the transceiver.
    h.mode->Transceiver->AllowPartialTxStartMs = stored;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QDoubleSpinBox *box = Form(d).DoubleSpinBoxTxStartPartialSecond;
    QCOMPARE(box->value(), shown);
    QCOMPARE(box->text(), QString::number(shown, 'f', 2));
    if (!typed.isEmpty()) {
        Form(d).TabWidgetSettings->setCurrentWidget(Form(d).TabTransmitter);
        box->setFocus();
        // Ctrl+A selects the old text so that the typed digits replace it. Without it the new
        // digits would be added to "5.00".
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->value(), typed.toDouble());
    }
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(h.mode->Transceiver->AllowPartialTxStartMs, kept);
}

void TestFt8SettingsDialog::personalData()
{
    FakeClock clock;
    Host h;
    // The mode starts on the host's data, so the edits show that data but are disabled until the
    // override is chosen.
    h.mode->MyCall = QStringLiteral("K1ABC");
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    const Form ui(d);
    QCOMPARE(ui.EditMyCall->text(), QStringLiteral("K1ABC"));
    QCOMPARE(ui.EditMyGrID->text(), QStringLiteral("FN42"));
    QVERIFY(!ui.EditMyCall->isEnabled() && !ui.EditMyGrID->isEnabled());
    click(ui.RadioButtonOverridePersonalData);
    QVERIFY(ui.EditMyCall->isEnabled() && ui.EditMyGrID->isEnabled());
    ui.EditMyCall->clear();
    // Typed in lower case and kept in upper case; of the six characters of the locator only the
    // first four are kept.
    QTest::keyClicks(ui.EditMyCall, QStringLiteral("dl1xyz/p"));
    ui.EditMyGrID->clear();
    QTest::keyClicks(ui.EditMyGrID, QStringLiteral("jo62qm"));
    press(d, QDialogButtonBox::Ok);
    QVERIFY(h.mode->OverridePersonalData);
    QCOMPARE(h.mode->MyCall, QStringLiteral("DL1XYZ/P"));
    QCOMPARE(h.mode->MyGrid, QStringLiteral("JO62"));
    // The host's call is held apart from the one in use. That is what makes it possible to go back
    // to it later, and it must not be overwritten by the override.
    QCOMPARE(h.mode->HostCall, QStringLiteral("K1ABC"));
    // The running session has its own copy of the call, so it has to be updated along with the
    // mode.
    QCOMPARE(h.mode->Session->MyCall, QStringLiteral("DL1XYZ/P"));

    // Opened again: the edits show the override; back to the host's data.
    d = h.open();
    QVERIFY(d);
    QVERIFY(Form(d).RadioButtonOverridePersonalData->isChecked());
    QCOMPARE(Form(d).EditMyCall->text(), QStringLiteral("DL1XYZ/P"));
    // The edits change back to the host's data with the click, before OK. The mode follows only
    // when the dialog is accepted.
    click(Form(d).RadioButtonUseKovPersonalData);
    QCOMPARE(Form(d).EditMyCall->text(), QStringLiteral("K1ABC"));
    QVERIFY(!Form(d).EditMyCall->isEnabled());
    press(d, QDialogButtonBox::Ok);
    QVERIFY(!h.mode->OverridePersonalData);
    QCOMPARE(h.mode->MyCall, QStringLiteral("K1ABC"));
    QCOMPARE(h.mode->MyGrid, QStringLiteral("FN42"));
    QCOMPARE(h.mode->Session->MyCall, QStringLiteral("K1ABC"));
}

void TestFt8SettingsDialog::qsoOptions()
{
    FakeClock clock;
    Host h;
    // The option has to be on at the start, because the click below toggles it and the test
    // expects it off afterwards.
    QVERIFY(h.mode->CQWWAutoTurn);
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    // The pointers in ui are used only up to press(), after which the dialog and its controls are
    // gone.
    const Form ui(d);
    QVERIFY(ui.RadioButtonQSOSrandard->isChecked());
    QVERIFY(ui.CheckBoxQSOCQWWAutoTurn->isChecked());
    QCOMPARE(ui.SpinBoxQSOMaxRetriesCount->value(), 10);
    QVERIFY(ui.CheckBoxQSOPromptToLog->isChecked());
    ui.TabWidgetSettings->setCurrentWidget(ui.TabQSO);
    click(ui.CheckBoxQSOCQWWAutoTurn);
    click(ui.CheckBoxQSOClearWhenStartCQ);
    click(ui.CheckBoxQSOAudioSplit);
    // Hound is QSO mode 1. Accepting it must replace the session as well as the number, as loading
    // the same mode from a file does.
    click(ui.RadioButtonQSOHound);
    ui.SpinBoxQSOMaxRetriesCount->setValue(3);
    press(d, QDialogButtonBox::Ok);
    QVERIFY(!h.mode->CQWWAutoTurn);
    QVERIFY(h.mode->ClearQsoDataWhenStartCQ);
    // The two clearing options are separate: setting the one for the start of a CQ must leave this
    // one off.
    QVERIFY(!h.mode->ClearAfterComplete);
    QVERIFY(h.mode->AudioSplit);
    QCOMPARE(h.mode->MaxRetriesCount, 3);
    QCOMPARE(h.mode->QSOMode, 1);
    QVERIFY(qobject_cast<FT8V2_HoundSession *>(h.mode->Session));
}

void TestFt8SettingsDialog::colours()
{
    FakeClock clock;
    ScriptedUserPrompt prompt;
    // A single answer is queued. The first colour request takes it, and the next finds the queue
    // empty, which counts as cancelled.
    prompt.m_qColors.enqueue(QStringLiteral("#123456"));
    Host h;
    const QColor before = h.mode->ColorNew;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    Form(d).TabWidgetSettings->setCurrentWidget(Form(d).TabDisplay);
    // Nine labels are in the layout. The array has at least one more entry, at index 9, which must
    // stay hidden.
    QCOMPARE(Form(d).verticalLayout_2->count(), 9);
    QStringList captions;
    for (int i = 0; i < 9; ++i) {
        captions << d->ColorLabels[i]->text();
        // The index ties a label to its colour: 8 is the CQ colour and 5 the one for calls not
        // allowed, which the checks after OK rely on.
        QCOMPARE(d->ColorLabels[i]->tableIndex, i);
        QVERIFY(d->ColorLabels[i]->isVisible());
    }
    QVERIFY(d->ColorLabels[9]->isHidden());
    QCOMPARE(captions, QStringList({"My call in message", "New Call", "QSO Before", "New DXCC", "New Mult",
                                    "Not Allowed", "Unknown", "My Tx", "CQ in message"}));
    QCOMPARE(d->ColorLabels[8]->backgroundColor(), QColor(102, 255, 102));
    QCOMPARE(d->ColorLabels[8]->font().family(), h.mode->DisplayFont.family());
    QCOMPARE(d->ColorLabels[8]->font().pointSize(), h.mode->DisplayFont.pointSize());
    // The caption of the label is also the title of the colour request, so the recorded title
    // shows which label asked.
    QTest::mouseClick(d->ColorLabels[8], Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("color")), 1);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("CQ in message"));
    // A second click cancelled: the colour stays.
    QTest::mouseClick(d->ColorLabels[5], Qt::LeftButton);
    press(d, QDialogButtonBox::Ok);
    // Three cases after OK: a colour that was changed, one whose request was cancelled and one
    // that was never clicked. Only the first may differ from before.
    QCOMPARE(h.mode->ColorCQ, QColor(0x12, 0x34, 0x56));
    QCOMPARE(h.mode->ColorNotAllowed, QColor(Qt::gray));
    QCOMPARE(h.mode->ColorNew, before);
}

void TestFt8SettingsDialog::syncReset()
{
    // Without a transceiver, Reset only repaints; so does each timer tick.
    {
        FT8V2_SettingsDialog d;
        d.show();
        Form(&d).TabWidgetSettings->setCurrentWidget(Form(&d).TabSync);
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Installed after the window is exposed, so the first painting of the window is not
        // counted.
        kovatest::PaintCounter counter;
        d.SyncWidget->installEventFilter(&counter);
        QTest::mouseClick(Form(&d).PushButton_SyncReset, Qt::LeftButton);
        QCOMPARE(counter.paints, 1);
        // The slot is called directly and the count is read at once, with no event loop in
        // between. It can be 2 only if the widget paints during the call; a merely scheduled
        // update would come later.
        d.slotSyncUpdateTimerTick();
        QCOMPARE(counter.paints, 2);
        // Two more paints must now come from the running timer itself, which ticks every 100 ms,
        // while the macro keeps the event loop going.
        QTRY_VERIFY(counter.paints >= 4);
        d.SyncWidget->removeEventFilter(&counter);
    }
    FakeClock clock;
    Host h;
    FT8V2_Receiver &r = h.receiver();
    // The first and the last element are set, so clearing only part of the history would leave one
    // of them behind.
    r.m_afValues[0] = 0.5f;
    r.m_afValues[FT8V2_Receiver::kHistoryLength - 1] = 0.25f;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QCOMPARE(d->SyncWidget->Transceiver, h.mode->Transceiver);
    Form(d).TabWidgetSettings->setCurrentWidget(Form(d).TabSync);
    QTest::mouseClick(Form(d).PushButton_SyncReset, Qt::LeftButton);
    for (const auto &v : r.m_afValues)
        QCOMPARE(v.load(), 0.0f);
    // Auto does nothing.
    r.m_afValues[7] = 0.5f;
    QTest::mouseClick(Form(d).PushButton_SyncAuto, Qt::LeftButton);
    QCOMPARE(r.m_afValues[7].load(), 0.5f);
    FT8V2_SyncWidget *sync = d->SyncWidget;
    // Watches for the destruction of the sync widget. After press() the pointer is dangling and
    // only the spy may be asked: exactly one signal means that the widget went with its dialog.
    QSignalSpy gone(sync, &QObject::destroyed);
    press(d, QDialogButtonBox::Cancel);
    QCOMPARE(gone.count(), 1);
}

void TestFt8SettingsDialog::font()
{
    FakeClock clock;
    ScriptedUserPrompt prompt;
    QFont chosen(QStringLiteral("DejaVu Sans Mono"), 10);
    // The chosen font is passed on in its text form, and the comparisons below use that form too,
    // so family, size and the other attributes are compared together.
    prompt.m_qFonts.enqueue(chosen.toString());
    Host h;
    FT8V2_SettingsDialog *d = h.open();
    QVERIFY(d);
    QTest::mouseClick(Form(d).ButtonSelectFont, Qt::LeftButton);
    QCOMPARE(prompt.count(QStringLiteral("font")), 1);
    QCOMPARE(prompt.m_lEntries.last().stTitle, QStringLiteral("Decodes Text Font"));
    // The request must start from the font the mode is using at that time.
    QCOMPARE(prompt.m_lEntries.last().stText, h.mode->DisplayFont.toString());
    press(d, QDialogButtonBox::Ok);
    QCOMPARE(h.mode->DisplayFont.toString(), chosen.toString());
    // On OK the font has to reach both the plain and the JT form of the display, two lists in
    // each, because the user can switch between them.
    QCOMPARE(h.mode->MainWidget->ListWidgetAllMessages->font().toString(), chosen.toString());
    QCOMPARE(h.mode->MainWidget->ListWidgetQSOMessages->font().toString(), chosen.toString());
    QCOMPARE(h.mode->JTWidget->ListWidgetAll->TextFont.toString(), chosen.toString());
    QCOMPARE(h.mode->JTWidget->ListWidgetQSO->TextFont.toString(), chosen.toString());
}

void TestFt8SettingsDialog::modeDeletedWhileOpen()
{
    FakeClock clock;
    // On the heap, so that the test can take the mode away by hand while the window that holds the
    // dialog stays.
    auto h = std::make_unique<Host>();
    FT8V2_SettingsDialog *d = h->open();
    QVERIFY(d);
    // Becomes null by itself when the dialog is destroyed. This allows for both ways it may go:
    // together with the mode or by a deletion still pending.
    QPointer<FT8V2_SettingsDialog> dialog(d);
    QMainWindow *window = &h->window;
    delete h->mode;
    // Cleared at once, so that the host does not keep a pointer to a deleted mode.
    h->mode = nullptr;
    // The slider writes nowhere, the timer paints nothing of a gone receiver.
    if (dialog) {
        // If the dialog still exists at this point, its controls and its timer slot must work
        // without the mode and the receiver they were connected to.
        Form(dialog).HorizontalSlider_TxAttenuation->setValue(-30);
        dialog->slotSyncUpdateTimerTick();
    }
    // Carries out a pending deletion. After that the dialog must be gone in either case, from the
    // pointer and from the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QVERIFY(!window->findChild<FT8V2_SettingsDialog *>());
}

void TestFt8SettingsDialog::presetAfterRestart_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fromPreset");
    QTest::addColumn<FT8V2_BankSettings>("deep");
    QTest::newRow("Fast") << "RadioButtonDecoderFast" << true << bank(true, true, false, 100, 1, 2);
    QTest::newRow("Deep") << "RadioButtonDecoderDeep" << true << bank(true, true, true, 100, 3, 3);
    // The last column is only a filler in this row: with fromPreset false the test compares with
    // the banks the new transceiver was built with.
    QTest::newRow("Custom keeps the transceiver's banks")
        << "RadioButtonDecoderCustom" << false << FT8V2_BankSettings();
}

void TestFt8SettingsDialog::presetAfterRestart()
{
    QFETCH(QString, button);
    QFETCH(bool, fromPreset);
    QFETCH(FT8V2_BankSettings, deep);
    FakeClock clock;
    // Carries the settings from the first mode to the second. The inner scope destroys the first
    // one completely before the second is made.
    QJsonObject saved;
    {
        Host h;
        FT8V2_SettingsDialog *d = h.open();
        QVERIFY(d);
        click(d->findChild<QRadioButton *>(button));
        press(d, QDialogButtonBox::Ok);
        h.mode->saveSettings(saved);
    }
    Host h;
    // Read before loading, as the measure for what must stay unchanged.
    const FT8V2_BankSettings builtIn = FT8V2_BankSettings::From(h.receiver().m_DeepBank);
    const FT8V2_BankSettings builtInFast = FT8V2_BankSettings::From(h.receiver().m_FastBank);
    h.mode->loadSettings(saved);
    // Of the decoder settings only the number of the preset is in the file. Fast and Deep can be
    // rebuilt from it, for example depth 3 and 3 passes for Deep. For Custom the file has no bank
    // values, so the transceiver keeps the ones it started with.
    QCOMPARE(FT8V2_BankSettings::From(h.receiver().m_DeepBank), fromPreset ? deep : builtIn);
    if (fromPreset) {
        // The fast bank keeps its depth and passes.
        const FT8V2_BankSettings fast = FT8V2_BankSettings::From(h.receiver().m_FastBank);
        QCOMPARE(fast.MaxCandidates, 50);
        QCOMPARE(fast.Depth, builtInFast.Depth);
        QCOMPARE(fast.Passes, builtInFast.Passes);
    }
    // A file without the key keeps the transceiver's values.
    Host fresh;
    // The banks of h serve as the measure here too, because every new mode starts from the same
    // built-in values.
    fresh.mode->loadSettings(QJsonObject());
    QCOMPARE(FT8V2_BankSettings::From(fresh.receiver().m_DeepBank), builtIn);
}

// As this class is defined in a .cpp file, its generated .moc code has to be included below it;
// without that the slots listed above would have no meta-object to be found through.
QTEST_MAIN(TestFt8SettingsDialog)
#include "tst_ft8settingsdialog.moc"

// The FT4 settings dialog offscreen: every slot reached by name (a
// connectSlotsByName warning fails), the presets, the show and accept
// steps, the live attenuation, Hound, the personal data and the colours
// through the scripted prompt.

#include "platform/scriptedprompt.h"
#include "plugins/ft4/ft4settingsdialog.h"

#include "ui_ft4settingsdialog.h"

#include <QTest>

namespace {

// A Qt message handler is a plain function without a context pointer, so what it collects has to
// live in globals.
QStringList g_warnings;
// The handler that was active before the test. It is null until initTestCase() has run, which is
// why recordWarnings() checks it before calling.
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings are collected, but messages of each type are passed on below, so the test log
    // still shows them.
    if (type == QtWarningMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

// The order of the fields matters: shown() and presets() fill the struct by position, and
// describe() prints it in the same order. A new field has to go into the same place in those
// three.
struct Decoders
{
    bool fastOn, fastMt, fastOsd;
    int fastCandidates;
    bool deepOn, deepMt, deepOsd;
    int deepCandidates, depth, passes;
};

// Reads the controls and not the dialog's record, so a test can tell what the user sees from what
// accept() later stores.
Decoders shown(const Ui::FT4_SettingsDialog *ui)
{
    return {ui->CheckBoxFastDecoderEnabled->isChecked(), ui->CheckBoxFastDecoderMultiThread->isChecked(),
            ui->CheckBoxFastDecoderUseOSD->isChecked(),  ui->SliderFastDecoderMaxCandidatesCount->value(),
            ui->CheckBoxDeepDecoderEnabled->isChecked(), ui->CheckBoxDeepDecoderMultiThread->isChecked(),
            ui->CheckBoxDeepDecoderUseOSD->isChecked(),  ui->SliderDeepDecoderMaxCandidatesCount->value(),
            ui->SliderDeepDecoderDepth->value(),         ui->SliderDeepDecoderPassesCount->value()};
}

// One string holds the fast decoder's four values, a bar, then the deep decoder's six, with
// booleans as 1 and 0. "1 0 0 50 | 1 1 0 100 1 2" is the Fast preset, and a failed comparison
// shows the ten values at once.
QString describe(const Decoders &d)
{
    return QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 %8 %9 %10")
        .arg(d.fastOn)
        .arg(d.fastMt)
        .arg(d.fastOsd)
        .arg(d.fastCandidates)
        .arg(d.deepOn)
        .arg(d.deepMt)
        .arg(d.deepOsd)
        .arg(d.deepCandidates)
        .arg(d.depth)
        .arg(d.passes);
}

// A record far from every preset, so a preset's values show.
void storeOddDecoders(FT4_SettingsDialog &d)
{
    // Writes the record only. The controls pick the values up when the dialog is shown, and then
    // only with preset 3, since the other presets put their own values in.
    d.fastEnabled = false;
    d.fastMultiThread = false;
    d.fastUseOSD = false;
    d.fastMaxCandidates = 200;
    d.deepEnabled = false;
    d.deepMultiThread = false;
    d.deepUseOSD = false;
    d.deepMaxCandidates = 30;
    d.deepDepth = 2;
    d.deepPasses = 4;
}

} // namespace

// Each test builds its own dialog, so the record starts from its defaults every time. The warning
// list is the one thing shared, and the test that reads it clears it first.
class TstFt4SettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slotsConnectedByName();
    void formAndRecordAtConstruction();
    void presets_data();
    void presets();
    void customThenNormalHidesDetails();
    void reopenedWithCustomShowsStored();
    void depthZeroIsStoredAsOne();
    void partialStart_data();
    void partialStart();
    void attenuationIsLive();
    void houndRxWholeBand();
    void personalData();
    void colours();
    void previewFont();
};

void TstFt4SettingsDialog::initTestCase()
{
    // Runs before the first test, so the handler is in place when the first dialog is constructed.
    g_previous = qInstallMessageHandler(recordWarnings);
}

void TstFt4SettingsDialog::cleanupTestCase()
{
    // Puts the former handler back, so that messages printed after the tests no longer go through
    // this file's globals.
    qInstallMessageHandler(g_previous);
}

void TstFt4SettingsDialog::slotsConnectedByName()
{
    // Has to come before the dialog is built, because the connection by name, and its warnings,
    // happen during construction.
    g_warnings.clear();
    FT4_SettingsDialog d;
    d.show();
    for (const QString &w : qAsConst(g_warnings))
        QVERIFY2(!w.contains(QLatin1String("connectSlotsByName")), qPrintable(w));
    // Every slot has its control: the dialog's meta-object lists 13 by name.
    int named = 0;
    // Starting at methodOffset() skips the methods inherited from QDialog and its bases, so only
    // the dialog's own are counted. The 13 below has to be raised when another slot with an on_
    // name is added.
    for (int i = d.metaObject()->methodOffset(); i < d.metaObject()->methodCount(); ++i)
        named += QByteArray(d.metaObject()->method(i).name()).startsWith("on_");
    QCOMPARE(named, 13);
}

// The dialog is never shown here, so these are the values the constructor and the form give,
// before a preset or a stored record has touched the controls.
void TstFt4SettingsDialog::formAndRecordAtConstruction()
{
    FT4_SettingsDialog d;
    QCOMPARE(d.windowTitle(), QStringLiteral("FT4 mode settings"));
    QCOMPARE(d.minimumSize(), QSize(540, 340));
    QCOMPARE(d.size(), QSize(540, 340));
    QCOMPARE(d.decoderPreset, 1);
    QCOMPARE(d.showRecentCount, 100);
    QCOMPARE(d.fontSize, 13);
    QCOMPARE(d.txStartPartialMs, 5000);
    QCOMPARE(d.maxRetries, 10);
    // This is the record's own default. Shown with preset 1, the slider reads 100 instead, as the
    // Normal row of presets_data() has it.
    QCOMPARE(d.deepMaxCandidates, 250);
    QCOMPARE(d.backgroundColor, QColor(Qt::transparent));
    QCOMPARE(d.textColor, QColor(Qt::black));
    QVERIFY(d.useDefaultColors);
    QVERIFY(d.previewLines.isEmpty());
    const QStringList tabs = {"General", "Transmitter", "Receiver", "QSO", "Display"};
    // The loop fixes the order of the tabs as well as their names.
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(d.ui->TabWidgetSettings->tabText(i), tabs.at(i));
    QCOMPARE(d.ui->LabelFastDecoderMaxCandidatesCount->text(), QStringLiteral("Sencitivity"));
    QCOMPARE(d.ui->CheckBoxQSOClearAfrerComplete->text(), QStringLiteral("Clear OSO Data after complete"));
    QCOMPARE(d.ui->SpinBoxShowRecentCout->maximum(), 100000);
    QCOMPARE(d.ui->CheckBoxQSOHoundMode->toolTip(), QStringLiteral("Enable \"Hound\" special operation activity"));
    QCOMPARE(d.ui->CheckBoxQSOHoundRxWholeBand->geometry(), QRect(160, 170, 120, 18));
    QCOMPARE(d.ui->HorizontalSlider_TxAttenuation->minimum(), -50);
    // 7.5 s is the length of an FT4 slot, and it is also what a larger stored value is cut to in
    // partialStart().
    QCOMPARE(d.ui->DoubleSpinBoxTxStartPartialSecond->maximum(), 7.5);
}

// The values column is in the form describe() gives. Custom and Default expect the same values as
// Normal; they differ in leaving preset 3 selected and the detailed controls in view.
void TstFt4SettingsDialog::presets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("values");
    QTest::addColumn<bool>("detailsShown");
    QTest::newRow("Fast") << "RadioButtonDecoderFast" << 0 << "1 0 0 50 | 1 1 0 100 1 2" << false;
    QTest::newRow("Normal") << "RadioButtonDecoderNormal" << 1 << "1 1 1 50 | 1 1 1 100 1 2" << false;
    QTest::newRow("Deep") << "RadioButtonDecoderDeep" << 2 << "1 1 1 50 | 1 1 1 100 3 3" << false;
    // The dialog already stands on Custom when this button is clicked. The click itself still
    // loads the starting values over the odd ones.
    QTest::newRow("Custom") << "RadioButtonDecoderCustom" << 3 << "1 1 1 50 | 1 1 1 100 1 2" << true;
    QTest::newRow("Default") << "ButtonDefaultDecoder" << 3 << "1 1 1 50 | 1 1 1 100 1 2" << true;
}

void TstFt4SettingsDialog::presets()
{
    QFETCH(QString, button);
    QFETCH(int, preset);
    QFETCH(QString, values);
    QFETCH(bool, detailsShown);
    FT4_SettingsDialog d;
    storeOddDecoders(d);
    d.decoderPreset = 3;
    d.show();
    // The starting point: with preset 3 the stored odd values are shown as they are, so whatever
    // differs after the click was caused by it.
    QCOMPARE(describe(shown(d.ui)), QStringLiteral("0 0 0 200 | 0 0 0 30 2 4"));
    // Found by object name through the common button base, since the rows name both radio buttons
    // and a push button.
    d.findChild<QAbstractButton *>(button)->click();
    QCOMPARE(d.decoderPreset, preset);
    QCOMPARE(describe(shown(d.ui)), values);
    // isHidden() asks about the widget's own flag. isVisible() would be false for these boxes in
    // any case, because the Receiver tab is not the current one here.
    QCOMPARE(!d.ui->GroupBoxFastDecoder->isHidden(), detailsShown);
    QCOMPARE(!d.ui->GroupBoxDeepDecoder->isHidden(), detailsShown);
    QCOMPARE(!d.ui->ButtonDefaultDecoder->isHidden(), detailsShown);
    d.accept();
    QCOMPARE(describe({d.fastEnabled, d.fastMultiThread, d.fastUseOSD, d.fastMaxCandidates, d.deepEnabled,
                       d.deepMultiThread, d.deepUseOSD, d.deepMaxCandidates, d.deepDepth, d.deepPasses}),
             values);
    // The fast decoder's depth and passes have no control and stay.
    QCOMPARE(d.fastDepth, 1);
    QCOMPARE(d.fastPasses, 1);
    // A stored preset 0..2 gives way to that preset at once when shown.
    if (preset < 3) {
        FT4_SettingsDialog again;
        storeOddDecoders(again);
        again.decoderPreset = preset;
        again.show();
        QCOMPARE(describe(shown(again.ui)), values);
        QVERIFY(again.findChild<QAbstractButton *>(button)->isChecked());
        QVERIFY(again.ui->GroupBoxFastDecoder->isHidden());
    }
}

void TstFt4SettingsDialog::customThenNormalHidesDetails()
{
    FT4_SettingsDialog d;
    d.decoderPreset = 0;
    d.show();
    // The Receiver tab has to be current before isVisible() says anything about the boxes on it;
    // on another tab the checks for hidden would pass without meaning.
    d.ui->TabWidgetSettings->setCurrentWidget(d.ui->TabReceiver);
    QVERIFY(!d.ui->GroupBoxFastDecoder->isVisible());
    d.ui->RadioButtonDecoderCustom->click();
    QVERIFY(d.ui->GroupBoxFastDecoder->isVisible());
    QVERIFY(d.ui->ButtonDefaultDecoder->isVisible());
    d.ui->RadioButtonDecoderNormal->click();
    QVERIFY(!d.ui->GroupBoxFastDecoder->isVisible());
    QVERIFY(!d.ui->GroupBoxDeepDecoder->isVisible());
    QVERIFY(!d.ui->ButtonDefaultDecoder->isVisible());
    QCOMPARE(d.decoderPreset, 1);
}

// Showing a stored Custom must not act like clicking Custom: the click loads starting values,
// while reopening has to bring back what was saved and accept() has to return it unchanged.
void TstFt4SettingsDialog::reopenedWithCustomShowsStored()
{
    FT4_SettingsDialog d;
    storeOddDecoders(d);
    d.decoderPreset = 3;
    d.show();
    d.ui->TabWidgetSettings->setCurrentWidget(d.ui->TabReceiver);
    QVERIFY(d.ui->RadioButtonDecoderCustom->isChecked());
    QVERIFY(d.ui->GroupBoxDeepDecoder->isVisible());
    QCOMPARE(describe(shown(d.ui)), QStringLiteral("0 0 0 200 | 0 0 0 30 2 4"));
    d.accept();
    QCOMPARE(d.deepMaxCandidates, 30);
    QCOMPARE(d.deepPasses, 4);
    QCOMPARE(d.decoderPreset, 3);
}

void TstFt4SettingsDialog::depthZeroIsStoredAsOne()
{
    FT4_SettingsDialog d;
    // With another preset the depth would be set by that preset on showing; Custom leaves the
    // slider as the source of the value.
    d.decoderPreset = 3;
    d.show();
    d.ui->SliderDeepDecoderDepth->setValue(0);
    d.accept();
    QCOMPARE(d.deepDepth, 1);
}

void TstFt4SettingsDialog::partialStart_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<double>("shownSeconds");
    // -1.0 marks a row in which nothing is typed, so the stored value goes through showing and
    // accepting alone.
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("returned");
    QTest::newRow("9000 ms clamped") << 9000 << 7.5 << -1.0 << 7500;
    QTest::newRow("2500 ms") << 2500 << 2.5 << -1.0 << 2500;
    // 2.01 has no exact binary form, and 2.01 times 1000 comes out just under 2010. Cutting off
    // the fraction would store 2009, so the conversion has to round.
    QTest::newRow("2.01 s rounds to 2010") << 5000 << 5.0 << 2.01 << 2010;
    QTest::newRow("0.29 s rounds to 290") << 5000 << 5.0 << 0.29 << 290;
}

void TstFt4SettingsDialog::partialStart()
{
    QFETCH(int, stored);
    QFETCH(double, shownSeconds);
    QFETCH(double, typed);
    QFETCH(int, returned);
    FT4_SettingsDialog d;
    d.txStartPartialMs = stored;
    d.show();
    // The limit already takes effect on showing: 9000 ms would be 9.0 s, but the box stops at 7.5,
    // and accept() then returns 7500.
    QCOMPARE(d.ui->DoubleSpinBoxTxStartPartialSecond->value(), shownSeconds);
    if (typed >= 0)
        d.ui->DoubleSpinBoxTxStartPartialSecond->setValue(typed);
    d.accept();
    QCOMPARE(d.txStartPartialMs, returned);
}

void TstFt4SettingsDialog::attenuationIsLive()
{
    // Stands for the value the running transmitter reads. The dialog only gets its address, so it
    // is declared first and outlives the dialog.
    std::atomic<float> live {0.0f};
    FT4_SettingsDialog d;
    d.txAttenuationDb = -3.0f;
    d.liveTxAttenuation = &live;
    d.show();
    QCOMPARE(d.ui->HorizontalSlider_TxAttenuation->value(), -3);
    QCOMPARE(d.ui->Label_TxAttenuationValue->text(), QStringLiteral("-3 dB"));
    // The slider has to be on the visible tab before it can take the focus for the key presses.
    d.ui->TabWidgetSettings->setCurrentWidget(d.ui->TabTransmitter);
    d.ui->HorizontalSlider_TxAttenuation->setFocus();
    // From -3 down by keys to -7: four single steps.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(d.ui->HorizontalSlider_TxAttenuation, Qt::Key_Left);
    QCOMPARE(d.ui->HorizontalSlider_TxAttenuation->value(), -7);
    QCOMPARE(d.ui->Label_TxAttenuationValue->text(), QStringLiteral("-7 dB"));
    // Both the live value and the record have changed while the dialog is still open, without
    // accept().
    QCOMPARE(live.load(), -7.0f);
    QCOMPARE(d.txAttenuationDb, -7.0f);
    d.reject();
    // A cancelled dialog leaves the live value for the caller to restore.
    QCOMPARE(live.load(), -7.0f);
}

// The whole-band box is shown only while Hound is on. Hiding it must not clear its setting, so
// switching Hound off and accepting still returns true for it.
void TstFt4SettingsDialog::houndRxWholeBand()
{
    FT4_SettingsDialog d;
    d.houndMode = true;
    d.houndRxWholeBand = true;
    d.show();
    d.ui->TabWidgetSettings->setCurrentWidget(d.ui->TabQSO);
    QVERIFY(d.ui->CheckBoxQSOHoundRxWholeBand->isVisible());
    d.ui->CheckBoxQSOHoundMode->click();
    QVERIFY(!d.ui->CheckBoxQSOHoundRxWholeBand->isVisible());
    d.accept();
    QVERIFY(!d.houndMode);
    QVERIFY(d.houndRxWholeBand);
    // A fresh dialog has Hound off, so the box must be hidden from the start and not just after a
    // click.
    FT4_SettingsDialog off;
    off.show();
    off.ui->TabWidgetSettings->setCurrentWidget(off.ui->TabQSO);
    QVERIFY(!off.ui->CheckBoxQSOHoundRxWholeBand->isVisible());
}

// The two edit fields serve both data sets. With the program's own data they are filled but
// disabled; with the override they show the stored override and can be edited.
void TstFt4SettingsDialog::personalData()
{
    FT4_SettingsDialog d;
    d.ownCall = QStringLiteral("K1ABC");
    d.ownGrid = QStringLiteral("FN42");
    d.overrideCall = QStringLiteral("W9XYZ");
    d.overrideGrid = QStringLiteral("EN37");
    d.show();
    QCOMPARE(d.ui->EditMyCall->text(), QStringLiteral("K1ABC"));
    QVERIFY(!d.ui->EditMyCall->isEnabled());
    d.ui->RadioButtonOverridePersonalData->click();
    QCOMPARE(d.ui->EditMyCall->text(), QStringLiteral("W9XYZ"));
    QCOMPARE(d.ui->EditMyGrID->text(), QStringLiteral("EN37"));
    QVERIFY(d.ui->EditMyCall->isEnabled());
    // Text typed and then left by switching is discarded.
    d.ui->EditMyCall->setText(QStringLiteral("XX1XX"));
    d.ui->RadioButtonUseKovPersonalData->click();
    QCOMPARE(d.ui->EditMyCall->text(), QStringLiteral("K1ABC"));
    d.ui->RadioButtonOverridePersonalData->click();
    QCOMPARE(d.ui->EditMyCall->text(), QStringLiteral("W9XYZ"));
    // The call goes in as key presses and the locator through setText(), and both have to end up
    // in capitals in the record.
    d.ui->EditMyCall->clear();
    QTest::keyClicks(d.ui->EditMyCall, QStringLiteral("dl1abc/p"));
    d.ui->EditMyGrID->setText(QStringLiteral("jo62qm"));
    d.accept();
    QVERIFY(d.overridePersonalData);
    QCOMPARE(d.overrideCall, QStringLiteral("DL1ABC/P"));
    QCOMPARE(d.overrideGrid, QStringLiteral("JO62QM"));
    // Accepting an override must not write into the program's own call.
    QCOMPARE(d.ownCall, QStringLiteral("K1ABC"));
}

void TstFt4SettingsDialog::colours()
{
    // Takes the place of the real colour dialog: it answers from the queue m_qColors, logs each
    // question in m_lEntries, and counts an empty queue as cancelled. It is created before the
    // dialog so that it is there for the first click.
    ScriptedUserPrompt prompt;
    FT4_SettingsDialog d;
    d.previewLines = QStringList {QStringLiteral("000000 -12 + 1500 CQ K1ABC FN42")};
    d.useDefaultColors = false;
    d.backgroundColor = QColor(Qt::white);
    d.show();
    d.ui->TabWidgetSettings->setCurrentWidget(d.ui->TabDisplay);
    QCOMPARE(d.ui->listWidget->count(), 1);
    QCOMPARE(d.ui->listWidget->item(0)->background().color(), QColor(Qt::white));
    // Cancelled: the colour and the preview stay.
    d.ui->PushButtonBackgroundColor->click();
    QCOMPARE(prompt.m_lEntries.size(), 1);
    QCOMPARE(prompt.m_lEntries.at(0).stKind, QStringLiteral("color"));
    QCOMPARE(d.backgroundColor, QColor(Qt::white));
    // Chosen: the colour and the preview follow at once.
    prompt.m_qColors.enqueue(QStringLiteral("#102030"));
    d.ui->PushButtonBackgroundColor->click();
    QCOMPARE(d.backgroundColor, QColor(0x10, 0x20, 0x30));
    QCOMPARE(d.ui->listWidget->item(0)->background().color(), QColor(0x10, 0x20, 0x30));
    prompt.m_qColors.enqueue(QStringLiteral("#ff0000"));
    d.ui->PushButtonTextColor->click();
    QCOMPARE(d.textColor, QColor(Qt::red));
    // With the program's palette the buttons ask nothing and the preview
    // shows the list's own colours.
    d.ui->CheckBoxDefault->click();
    QVERIFY(d.useDefaultColors);
    QCOMPARE(d.ui->listWidget->item(0)->background().style(), Qt::NoBrush);
    // The count is taken first and a colour is left ready in the queue. If the button did ask, the
    // count would rise and the background would turn green.
    const int asked = prompt.m_lEntries.size();
    prompt.m_qColors.enqueue(QStringLiteral("#00ff00"));
    d.ui->PushButtonBackgroundColor->click();
    QCOMPARE(prompt.m_lEntries.size(), asked);
    QCOMPARE(d.backgroundColor, QColor(0x10, 0x20, 0x30));
}

// The font size applies in pixels to the preview lines, first from the record when shown and then
// at once when the spin box changes, before accept() stores it.
void TstFt4SettingsDialog::previewFont()
{
    FT4_SettingsDialog d;
    d.previewLines = QStringList {QStringLiteral("a"), QStringLiteral("b")};
    d.fontSize = 15;
    d.show();
    QCOMPARE(d.ui->listWidget->count(), 2);
    QCOMPARE(d.ui->listWidget->item(1)->font().pixelSize(), 15);
    QCOMPARE(d.ui->listWidget->item(1)->font().family(), QStringLiteral("Courier New"));
    d.ui->SpinBoxFontSize->setValue(21);
    QCOMPARE(d.ui->listWidget->item(0)->font().pixelSize(), 21);
    d.accept();
    QCOMPARE(d.fontSize, 21);
}

// The dialog is made of widgets and needs a full QApplication, unlike the session tests, which run
// without a GUI.
QTEST_MAIN(TstFt4SettingsDialog)
#include "tst_ft4settingsdialog.moc"

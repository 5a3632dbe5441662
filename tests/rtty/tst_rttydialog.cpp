// The RTTY settings dialog (alone and run by the mode) and the two scopes:
// filling, the live sliders, Cancel and OK, the level bar, the eye traces
// and the spectrum curve. RTTY_SCREENSHOT_DIR, when set, receives a picture
// of each tab.

#include "platform/userprompt.h"
#include "plugins/rtty/rttykovmode.h"
#include "plugins/rtty/rttyscopes.h"
#include "plugins/rtty/rttysettingsdialog.h"

#include "tests/common/messagerecorder.h"
#include "tests/rtty/rttymodetest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace rttymodetest;

namespace {

// Runs the dialog the mode builds: shows it, hands it to the test's hands
// and answers with what they return.
class HandsPrompt final : public DialogPrompt
{
public:
    // What a test does while the dialog is open. True closes it with accept(), false with
    // reject(); left empty, the dialog is rejected.
    std::function<bool(RTTY_SettingsDialog &)> hands;
    // Raised before the type check, so it also counts a dialog of another class.
    int runs = 0;
    bool runDialog(QObject *pDialog) override
    {
        ++runs;
        auto *pDlg = qobject_cast<RTTY_SettingsDialog *>(pDialog);
        if (!pDlg)
            return false;
        // show() does not block, so the hands run directly on the open dialog while the mode is
        // still waiting inside showSettingsDialog().
        pDlg->show();
        const bool bOk = hands ? hands(*pDlg) : false;
        if (bOk)
            pDlg->accept();
        else
            pDlg->reject();
        // The answer is read back from the dialog and not from bOk, so a dialog that did not take
        // accept() counts as cancelled.
        return pDlg->result() == QDialog::Accepted;
    }
};

// Looks up by object name and widget type together: the right name on another type of widget
// counts as missing. The warning names the widget, which a null pointer alone would not.
template <typename T> T *child(QWidget &w, const char *pszName)
{
    T *p = w.findChild<T *>(QLatin1String(pszName));
    if (!p)
        qWarning("missing %s", pszName);
    return p;
}

// Fills a dialog by hand so that it can be tested without the mode running it. Lists and some
// indices come from the mode; the demodulator and filter indices are fixed at 1. The links to the
// mode's live values stay unset, so moving a slider does not reach the mode. The caller owns the
// dialog.
RTTY_SettingsDialog *filledDialog(RTTY_KovMode &mode)
{
    auto *pDlg = new RTTY_SettingsDialog;
    pDlg->m_adRates = mode.m_adRates;
    pDlg->m_iRateIndex = mode.m_iRateIndex;
    pDlg->m_adShifts = mode.m_adShifts;
    pDlg->m_iShiftIndex = mode.m_iShiftIndex;
    pDlg->m_lstCodes = mode.m_lstCodes;
    pDlg->m_adStopBits = mode.m_adStopBits;
    pDlg->m_iStopIndex = mode.m_iStopIndex;
    pDlg->m_lstParities = mode.m_lstParities;
    pDlg->m_lstShapings = mode.m_lstShapings;
    pDlg->m_lstDemodulators = mode.m_lstDemodulators;
    pDlg->m_iDemodulatorIndex = 1;
    pDlg->m_lstFilters = mode.m_lstFilters;
    pDlg->m_iFilterIndex = 1;
    pDlg->m_lstDecoders = mode.m_lstDecoders;
    return pDlg;
}

} // namespace

// The dialog is reached in two ways: through filledDialog() for its own behaviour, and through
// HandsPrompt with showSettingsDialog() for what the mode does with the answer. The scope tests at
// the end need neither and set the scopes' members directly.
class TestRttyDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fillsAndOpensOnGeneral();
    void namesFitTheirBoxes();
    void attenuationLiveAndCancel();
    void thresholdLiveKeptAfterCancel();
    void acceptTakesEverything();
    void atcMode_data();
    void atcMode();
    void slidersWithoutLinks();
    void levelBar_data();
    void levelBar();
    void screenshots();
    void eyeFlatTrace();
    void eyeRing();
    void eyeLengthChange();
    void eyePaints();
    void spectrumCurve();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRttyDialog::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

void TestRttyDialog::cleanup()
{
    // QtTest calls cleanup() after every test function and every data row, so a failed check
    // points at the test that has just run.
    QVERIFY(m_pRecorder->check());
}

void TestRttyDialog::fillsAndOpensOnGeneral()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    std::unique_ptr<RTTY_SettingsDialog> pDlg(filledDialog(mode));
    RTTY_SettingsDialog &dlg = *pDlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("RTTY_SettingsDialog"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("RTTY Settings"));
    QCOMPARE(dlg.size(), QSize(541, 355));
    // The spin boxes show whole hertz, rounded to the nearest: 1499.5 appears as 1500 and 1200.4
    // as 1200. The members are set before show(), and the boxes are read after it.
    dlg.m_dTxFrequency = 1499.5;
    dlg.m_dRxFrequency = 1200.4;
    dlg.m_bRxLocked = true;
    dlg.m_bSnapClearView = false;
    dlg.show();
    auto *pTabs = child<QTabWidget>(dlg, "TabWidget_Settings");
    QCOMPARE(pTabs->count(), 4);
    QCOMPARE(pTabs->tabText(3), QStringLiteral("Rx window"));
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_Rate")->currentText(), QStringLiteral("33.33"));
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_Rate")->count(), 9);
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_Separation")->currentText(), QStringLiteral("170"));
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_StopBit")->currentText(), QStringLiteral("1.5"));
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_Encoding")->currentText(), QStringLiteral("5 bit Baudot"));
    QCOMPARE(child<QComboBox>(dlg, "ComboBox_RxFilterType")->currentText(), QStringLiteral("Gaussian"));
    QCOMPARE(child<QSpinBox>(dlg, "SpinBox_TxCarrierFrequency")->value(), 1500);
    QCOMPARE(child<QSpinBox>(dlg, "SpinBox_RxCarrierFrequency")->value(), 1200);
    QVERIFY(child<QCheckBox>(dlg, "CheckBox_RxFrequencyLocked")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "CheckBox_RxSnapClearRxWiev")->isChecked());
    QVERIFY(child<QCheckBox>(dlg, "CheckBox_RxSnapDefineCarrierFrequency")->isChecked());
    // isHidden() is asked because a widget on a tab that is not in front is not visible either;
    // isHidden() is true just for one that was hidden itself.
    QVERIFY(child<QGroupBox>(dlg, "GroupBox_CongruentDecoder")->isHidden());
    QVERIFY(child<QCheckBox>(dlg, "CheckBox_RxSnapDefineParameters")->isHidden());
    QVERIFY(child<QCheckBox>(dlg, "CheckBox_RxSnapDefineInvertion")->isHidden());
    QVERIFY(!child<QCheckBox>(dlg, "CheckBox_RxSnapClearRxWiev")->isHidden());
    // Whatever tab was shown last, it opens on "General".
    pTabs->setCurrentIndex(2);
    // The same dialog object is shown a second time, so the return to the first tab has to happen
    // on showing and not on construction.
    dlg.hide();
    dlg.show();
    QCOMPARE(pTabs->currentWidget()->objectName(), QStringLiteral("Tab_General"));
}

// Every box of every tab shows its longest entry whole: the grid of the
// receiver tab must not squeeze a box below its text.
void TestRttyDialog::namesFitTheirBoxes()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    std::unique_ptr<RTTY_SettingsDialog> pDlg(filledDialog(mode));
    pDlg->show();
    // Widths mean nothing until the window is laid out, hence the wait before any box is measured.
    QVERIFY(QTest::qWaitForWindowExposed(pDlg.get()));
    auto *pTabs = child<QTabWidget>(*pDlg, "TabWidget_Settings");
    int iBoxes = 0;
    for (int iTab = 0; iTab < pTabs->count(); ++iTab) {
        pTabs->setCurrentIndex(iTab);
        // A page gets its final layout when it comes to the front; pending layout events must run
        // before its boxes are measured.
        QCoreApplication::processEvents();
        for (QComboBox *pBox : pTabs->widget(iTab)->findChildren<QComboBox *>()) {
            if (!pBox->isVisible())
                continue;
            // The style is asked for the edit field, the part of the box left for text beside the
            // arrow and frame; the width of the whole box would let a cut-off entry pass.
            QStyleOptionComboBox opt;
            opt.initFrom(pBox);
            opt.subControls = QStyle::SC_All;
            const QRect field =
                pBox->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, pBox);
            for (int i = 0; i < pBox->count(); ++i) {
                const int iText = pBox->fontMetrics().horizontalAdvance(pBox->itemText(i));
                QVERIFY2(iText <= field.width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 px, the box shows %4")
                                                                .arg(pBox->objectName(), pBox->itemText(i))
                                                                .arg(iText)
                                                                .arg(field.width())));
            }
            ++iBoxes;
        }
    }
    // Guards against a pass in which nothing was measured, for instance when every box was skipped
    // as invisible.
    QVERIFY(iBoxes >= 9);
}

void TestRttyDialog::attenuationLiveAndCancel()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // A value between two slider steps: the slider stands for dB + 50, so the box opens at 47,
    // which is -3 dB, and the half decibel can only come back from a copy kept for Cancel.
    mode.m_fTxAttenuation = -3.5f;
    HandsPrompt prompt;
    prompt.hands = [&](RTTY_SettingsDialog &dlg) {
        auto *pSlider = child<QSlider>(dlg, "HorizontalSlider_TxAttenuation");
        auto *pLabel = child<QLabel>(dlg, "Label_TxAttenuationValue");
        // QCOMPARE leaves its function with a plain return, which does not compile in a lambda
        // returning bool. The inner void lambda takes that return, and the hands still answer, so
        // the dialog is closed even after a failed check.
        [&] {
            QCOMPARE(pSlider->value(), 47);
            QCOMPARE(pLabel->text(), QStringLiteral("-3 dB"));
            // While open the mode transmits with the whole dB.
            QCOMPARE(mode.m_fTxAttenuation, -3.0f);
            // The mode's value reaches the modem on the timer tick. -3 dB is the amplitude
            // 10^(-3/20) = 10^-0.15, about 0.708.
            tick(mode);
            QVERIFY(std::fabs(mode.m_pModem->m_Tx.fAmplitude - std::pow(10.0f, -0.15f)) < 1e-5f);
            pSlider->setValue(30);
            QCOMPARE(pLabel->text(), QStringLiteral("-20 dB"));
            QCOMPARE(mode.m_fTxAttenuation, -20.0f);
        }();
        return false;
    };
    mode.showSettingsDialog();
    QCOMPARE(prompt.runs, 1);
    // Cancel undoes both the move to -20 and the rounding to -3 that opening the dialog caused.
    QCOMPARE(mode.m_fTxAttenuation, -3.5f);
}

// Unlike the attenuation, the threshold set by the slider stays after Cancel.
void TestRttyDialog::thresholdLiveKeptAfterCancel()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    HandsPrompt prompt;
    prompt.hands = [&](RTTY_SettingsDialog &dlg) {
        auto *pSlider = child<QSlider>(dlg, "Slider_RxThreshold");
        [&] {
            // The slider counts tenths: 40 is a threshold of 4.0 and 55 is 5.5.
            QCOMPARE(pSlider->value(), 40);
            QCOMPARE(pSlider->toolTip(), QStringLiteral("Rx amplitude threshold"));
            pSlider->setValue(55);
            QCOMPARE(mode.m_fRxThreshold, 5.5f);
            tick(mode);
            QCOMPARE(mode.m_pModem->m_fSquelchDb, 5.5f);
        }();
        return false;
    };
    Recorder rec(mode);
    mode.showSettingsDialog();
    QCOMPARE(mode.m_fRxThreshold, 5.5f);
    // The kept threshold does not count as a change of mode, so a cancelled dialog emits no
    // signal.
    QCOMPARE(rec.modeChanged, 0);
}

void TestRttyDialog::acceptTakesEverything()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    // Locked on purpose: the receive frequency entered below must get through all the same.
    mode.setRxLocked(true);
    HandsPrompt prompt;
    prompt.hands = [&](RTTY_SettingsDialog &dlg) {
        // Index 2 is 45.45 Bd and index 3 of the separations is 450 Hz, which the description
        // shows after OK.
        child<QComboBox>(dlg, "ComboBox_Rate")->setCurrentIndex(2);
        child<QComboBox>(dlg, "ComboBox_Separation")->setCurrentIndex(3);
        child<QComboBox>(dlg, "ComboBox_Parity")->setCurrentIndex(1);
        child<QComboBox>(dlg, "ComboBox_RxDecoderType")->setCurrentIndex(2);
        child<QCheckBox>(dlg, "CheckBox_Inverted")->setChecked(true);
        child<QCheckBox>(dlg, "CheckBox_RxUnshiftOnSpace")->setChecked(false);
        child<QCheckBox>(dlg, "CheckBox_RxACF")->setChecked(false);
        child<QCheckBox>(dlg, "CheckBox_PickOutMessage")->setChecked(true);
        child<QCheckBox>(dlg, "CheckBox_ScopesShowEye")->setChecked(false);
        child<QSpinBox>(dlg, "SpinBox_RxCarrierFrequency")->setValue(2210);
        child<QSpinBox>(dlg, "SpinBox_TxCarrierFrequency")->setValue(2215);
        child<QSlider>(dlg, "HorizontalSlider_TxAttenuation")->setValue(44);
        return true;
    };
    Recorder rec(mode);
    mode.showSettingsDialog();
    // A dozen changed settings are announced by a single signal.
    QCOMPARE(rec.modeChanged, 1);
    QCOMPARE(mode.description(), QStringLiteral("45.45 Baud 450 Hz"));
    QCOMPARE(mode.m_iParityIndex, 1);
    QCOMPARE(mode.m_iDecoderIndex, 2);
    QVERIFY(mode.m_bInverted);
    QVERIFY(!mode.m_bRxUnshiftOnSpace);
    QCOMPARE(mode.m_iAfc, 0);
    QVERIFY(mode.m_bPickOutMessage);
    QVERIFY(!mode.m_bShowEye);
    // Frequencies bypass the lock.
    QVERIFY(mode.isRxLocked());
    QCOMPARE(mode.rxFrequency(), 2210.0);
    QCOMPARE(mode.txFrequency(), 2215.0);
    // Slider position 44 is 44 - 50 = -6 dB.
    QCOMPARE(mode.m_fTxAttenuation, -6.0f);
    // and are handed over at once
    QCOMPARE(mode.m_pModem->m_Rx.dCarrier, 2210.0);
    QCOMPARE(mode.m_pModem->m_Rx.nParity, 1);
    QVERIFY(!mode.m_pModem->m_Rx.bUnshiftOnSpace);
    // The decoder type at index 2 arrives in the receiver as its hold-off factor, 1.5.
    QCOMPARE(mode.m_pModem->m_pReceiver->m_Decoder.m_fHoldOffFactor, 1.5f);
}

void TestRttyDialog::atcMode_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("result");
    // The check box knows two states while the stored mode can be 2, so a 2 turns into 1 by
    // opening the dialog and pressing OK, with nothing changed.
    QTest::newRow("2 shows checked, comes back 1") << 2 << true << true << 1;
    QTest::newRow("unchecked gives 0") << 1 << false << true << 0;
    QTest::newRow("checked gives 1") << 0 << true << false << 1;
}

void TestRttyDialog::atcMode()
{
    QFETCH(int, stored);
    QFETCH(bool, check);
    QFETCH(bool, shown);
    QFETCH(int, result);
    Host host;
    RTTY_KovMode mode(&host.window);
    mode.m_iAtcMode = stored;
    HandsPrompt prompt;
    // Noted inside the hands and compared after the dialog has closed, because a QCOMPARE cannot
    // return from a lambda that yields bool.
    bool bShown = false;
    prompt.hands = [&](RTTY_SettingsDialog &dlg) {
        auto *pBox = child<QCheckBox>(dlg, "CheckBox_RxATC");
        bShown = pBox->isChecked();
        pBox->setChecked(check);
        return true;
    };
    mode.showSettingsDialog();
    QCOMPARE(bShown, shown);
    QCOMPARE(mode.m_iAtcMode, result);
    // OK has to set the receiver as well, not just the mode's own copy.
    QCOMPARE(mode.m_pModem->m_pReceiver->m_nAtcMode, result);
}

void TestRttyDialog::slidersWithoutLinks()
{
    Host host;
    RTTY_KovMode mode(&host.window);
    std::unique_ptr<RTTY_SettingsDialog> pDlg(filledDialog(mode));
    pDlg->m_fRxThreshold = 4.0f;
    pDlg->show();
    child<QSlider>(*pDlg, "Slider_RxThreshold")->setValue(90);
    // Without a link the slider does not write to the dialog's own member either, so the value
    // given before show() stays.
    QCOMPARE(pDlg->m_fRxThreshold, 4.0f);
    child<QSlider>(*pDlg, "HorizontalSlider_TxAttenuation")->setValue(10);
    // The label follows the slider even without a link: 10 - 50 = -40.
    QCOMPARE(child<QLabel>(*pDlg, "Label_TxAttenuationValue")->text(), QStringLiteral("-40 dB"));
    QCOMPARE(mode.m_fTxAttenuation, 0.0f);
    // Without a figure to show, the level bar stays as it is.
    QTest::qWait(250);
    // The dialog's timer had the wait above to act in; an empty style sheet shows that it set
    // none.
    QVERIFY(child<QWidget>(*pDlg, "Widget_RxLevel")->styleSheet().isEmpty());
}

void TestRttyDialog::levelBar_data()
{
    // The expected stops are texts since they are compared inside a style sheet, where 1 must not
    // appear as 1.00.
    QTest::addColumn<float>("snr");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::newRow("-5 dB") << -5.0f << "0"
                           << "0.02";
    QTest::newRow("0 dB") << 0.0f << "0"
                          << "0.02";
    // 50 dB is full scale, so 25 dB lies at 0.5 and the edge runs from 0.49 to 0.51. At both ends
    // the edge keeps its width of 0.02 but is held within 0 to 1, so -5 dB looks like 0 dB, and 60
    // dB gives 0.98 to 1.
    QTest::newRow("25 dB") << 25.0f << "0.49"
                           << "0.51";
    QTest::newRow("60 dB") << 60.0f << "0.98"
                           << "1";
}

void TestRttyDialog::levelBar()
{
    QFETCH(float, snr);
    QFETCH(QString, low);
    QFETCH(QString, high);
    const QString expected = QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
                                            "stop:%1 rgba(0, 255, 0, 255), stop:%2 rgba(255, 255, 255, 0));")
                                 .arg(low, high);
    QCOMPARE(RTTY_SettingsDialog::levelStyle(snr), expected);
    // The dialog's own timer reads the linked figure.
    RTTY_SettingsDialog dlg;
    float fLinked = snr;
    dlg.m_pSnrLink = &fLinked;
    // The dialog is not shown here; the retrying comparison keeps the event loop running until the
    // timer has read the value through the pointer.
    QTRY_COMPARE(child<QWidget>(dlg, "Widget_RxLevel")->styleSheet(), expected);
}

void TestRttyDialog::screenshots()
{
    const QString stDir = qEnvironmentVariable("RTTY_SCREENSHOT_DIR");
    Host host;
    RTTY_KovMode mode(&host.window);
    HandsPrompt prompt;
    prompt.hands = [&](RTTY_SettingsDialog &dlg) {
        // Unlinked first, or the dialog's timer could replace the fixed 18 dB bar between two
        // pictures.
        dlg.m_pSnrLink = nullptr;
        child<QWidget>(dlg, "Widget_RxLevel")->setStyleSheet(RTTY_SettingsDialog::levelStyle(18.0f));
        auto *pTabs = child<QTabWidget>(dlg, "TabWidget_Settings");
        for (int i = 0; i < pTabs->count(); ++i) {
            pTabs->setCurrentIndex(i);
            const QImage image = dlg.grab().toImage();
            [&] { QVERIFY(!image.isNull()); }();
            // Each tab is rendered and checked even when no directory is given; just the saving is
            // left out.
            if (!stDir.isEmpty())
                image.save(stDir + QStringLiteral("/rtty_dialog_%1.png").arg(pTabs->currentWidget()->objectName()));
        }
        return false;
    };
    mode.showSettingsDialog();
    QCOMPARE(prompt.runs, 1);
}

void TestRttyDialog::eyeFlatTrace()
{
    RTTY_Scope scope;
    QCOMPARE(scope.size(), QSize(150, 50));
    scope.m_nLength = 10;
    const std::vector<float> flat(10, 3.0f);
    scope.addTrace(flat.data());
    // A flat trace has no span to divide by, so the scale stays at its initial 1 and every point
    // lies on the base line, 50 - 0 - 2 = 48.
    QCOMPARE(scope.m_fScaleY, 1.0f);
    for (const QPoint &p : scope.m_aTraces[0])
        QCOMPARE(p.y(), 48);
    // Ten samples share 150 pixels, 15 each, so the last point lies at 9 * 15 = 135.
    QCOMPARE(scope.m_aTraces[0].last().x(), int(9 * 15.0f + 0.5f));
    // A ramp sets the scale; newest sample (first) at the right and on top.
    std::vector<float> ramp(10);
    for (int i = 0; i < 10; ++i)
        ramp[size_t(i)] = float(10 - i);
    scope.addTrace(ramp.data());
    // The ramp runs from 10 down to 1, a span of 9 spread over 44 pixels. The oldest sample, 1,
    // lands on the base line at 48, the newest at 50 - 44 - 2 = 4.
    QCOMPARE(scope.m_fScaleY, 44.0f / 9.0f);
    QCOMPARE(scope.m_aTraces[1].first().y(), 48);
    QCOMPARE(scope.m_aTraces[1].last().y(), 50 - 44 - 2);
    // A flat trace afterwards keeps that scale.
    scope.addTrace(flat.data());
    QCOMPARE(scope.m_fScaleY, 44.0f / 9.0f);
    scope.addTrace(nullptr);
    scope.m_nLength = 0;
    scope.addTrace(flat.data());
    // Three traces were taken. The null pointer and the zero length were both ignored and did not
    // use up a slot.
    QCOMPARE(scope.m_iNextTrace, 3);
}

void TestRttyDialog::eyeRing()
{
    RTTY_Scope scope;
    scope.m_nLength = 4;
    for (int k = 0; k < 41; ++k) {
        // The peak grows with each trace, so the stored maximum tells which trace was added last.
        const std::vector<float> v = {0.0f, 0.0f, 0.0f, float(k + 1)};
        scope.addTrace(v.data());
    }
    // The ring has 40 places: trace 41 goes into place 0, and the next one would go into place 1.
    QCOMPARE(scope.m_iNextTrace, 1);
    // The 41st trace (peak 41 at the oldest sample) overwrote the first;
    // the second is still the second.
    QCOMPARE(scope.m_aTraces[0].first().y(), 50 - 44 - 2);
    // The height cannot tell the traces apart, since each is scaled to its own peak when added: 1
    // and 41 both end at y = 4. The maximum of 41 shows that the last trace was the one scaled.
    QCOMPARE(scope.m_fMax, 41.0f);
    QCOMPARE(scope.m_aTraces[1].first().y(), 50 - 44 - 2);
    QCOMPARE(scope.m_aTraces[1].size(), 4);
}

void TestRttyDialog::eyeLengthChange()
{
    RTTY_Scope scope;
    scope.m_nLength = 4;
    // addTrace() gets a bare pointer and takes m_nLength values from it, so the buffer is sized
    // for the longer of the two lengths.
    const std::vector<float> v(8, 1.0f);
    scope.addTrace(v.data());
    scope.addTrace(v.data());
    scope.m_nLength = 8;
    // The new length comes with a restart at the first place, yet older traces keep their points.
    // Painting therefore has to go by the size of each trace and not by m_nLength.
    scope.m_iNextTrace = 0;
    scope.addTrace(v.data());
    QCOMPARE(scope.m_aTraces[0].size(), 8);
    QCOMPARE(scope.m_aTraces[1].size(), 4); // until it comes round
}

void TestRttyDialog::eyePaints()
{
    RTTY_Scope scope;
    // As many samples as the scope has pixels across, so the curve has a point in every column.
    scope.m_nLength = 150;
    scope.m_colorTrace = QColor(0, 255, 0, 255);
    std::vector<float> v(150);
    for (int i = 0; i < 150; ++i)
        v[size_t(i)] = std::sin(float(i) / 10.0f);
    scope.addTrace(v.data());
    const QImage image = scope.grab().toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == QColor(0, 255, 0) ? 1 : 0;
    }
    // Only pixels of the exact trace colour count. A curve across 150 columns gives well over 100
    // of them, while a blank scope gives none.
    QVERIFY(green > 100);
}

void TestRttyDialog::spectrumCurve()
{
    RTTY_SpectrumScope scope;
    scope.updateCurve(); // no link: nothing
    QVERIFY(scope.m_curve.isEmpty());
    std::vector<float> db(256, -60.0f);
    db[100] = -50.0f; // a span of 10 dB: less than 25
    scope.m_pSpectrum = db.data();
    scope.m_nSize = 256;
    scope.updateCurve();
    // The smoothed limits start at 0 and take a fifth of each new value: 0.2 * -60 = -12 and 0.2 *
    // -50 = -10.
    QCOMPARE(scope.m_fSmoothMin, -12.0f);
    QCOMPARE(scope.m_fSmoothMax, -10.0f);
    // The span is below the minimum of 25 dB, so 25 is the divisor, and a nearly flat spectrum is
    // not blown up to full height.
    QCOMPARE(scope.m_fScaleY, 47.0f / 25.0f);
    QCOMPARE(scope.m_curve.size(), 256);
    QCOMPARE(scope.m_curve[128].x(), int(128 * (150.0f / 256.0f) + 0.5f));
    scope.updateCurve();
    // The second update keeps four fifths of the old limit: -12 - 9.6 = -21.6.
    QCOMPARE(scope.m_fSmoothMin, 0.2f * -60.0f + 0.8f * -12.0f);
    // A wide span fills the height with its own range.
    db[100] = 40.0f;
    // After 60 updates 0.8^60, about 0.0000015, of the old value is left, so range and scale have
    // settled within the tolerances below.
    for (int i = 0; i < 60; ++i)
        scope.updateCurve();
    QVERIFY(std::fabs(scope.m_fSmoothRange - 100.0f) < 0.1f);
    QVERIFY(std::fabs(scope.m_fScaleY - 47.0f / 100.0f) < 0.001f);
    // Uses the smoothed minimum, which only approaches -60. The peak comes out near 50 - 47 - 1 =
    // 2, just under the top edge.
    QCOMPARE(scope.m_curve[100].y(), 50 - int((40.0f - scope.m_fSmoothMin) * scope.m_fScaleY + 0.5f) - 1);
    const QImage image = scope.grab().toImage();
    QVERIFY(!image.isNull());
}

QTEST_MAIN(TestRttyDialog)
#include "tst_rttydialog.moc"

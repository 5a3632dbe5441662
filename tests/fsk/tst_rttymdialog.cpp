// The multi-tone settings dialog on its own and through the RTTYM mode
// object (command 7): the form, the clamping of the fields, Cancel, and
// that accepting changes only what the operator changed.

#include "plugins/fsk/dlgrttymsettings.h"
#include "tests/common/messagerecorder.h"
#include "tests/fsk/rttymtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace rttymtest;

namespace {

// Works the settings dialog through its child widgets, found by object name, and reads the outcome
// from its m_fields or from the mode that opened it. Fields are loaded into the widgets when the
// dialog opens and read back on OK, so a value beyond a widget's range comes back clipped. The
// tests through a mode object check the step after that: an untouched widget must not overwrite a
// finer or larger value held by the mode. Dialogs are opened without blocking, which lets the test
// press the buttons itself.
QStringList items(const QComboBox *pBox)
{
    QStringList l;
    for (int i = 0; i < pBox->count(); ++i)
        l << pBox->itemText(i);
    return l;
}

// Clicks a standard button of the box. A missing box is recorded as a failure, but QVERIFY leaves
// only this helper and the calling test runs on.
void press(QDialog *pDialog, QDialogButtonBox::StandardButton which)
{
    auto *pBox = pDialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(pBox);
    QTest::mouseClick(pBox->button(which), Qt::LeftButton);
}

// Yields null when no child has both this name and this type.
template <typename T> T *child(QWidget *pDialog, const char *pszName)
{
    return pDialog->findChild<T *>(QLatin1String(pszName));
}

} // namespace

class TstRttyMDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void form();
    void okClampsFields();
    void cancelKeepsFields();
    void unchangedKeepsValues();
    void sliderMovedToBottom();
    void changedFieldsApplied();
    void modeDeletedWhileOpen();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TstRttyMDialog::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
}

// Runs after each test, so that a message the recorder objects to is charged to the test that
// caused it.
void TstRttyMDialog::cleanup()
{
    QVERIFY(m_pRecorder->check());
}

// Pins the ranges that other code depends on. The position of an entry in the tones box is the
// stored index, with 2 << index tones, so reordering the entries would change the meaning of saved
// settings.
void TstRttyMDialog::form()
{
    CDlgRttyMSettings dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("CDlgRttyMSettings"));
    QCOMPARE(dlg.size(), QSize(241, 264));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("RttyM mode settings"));
    QVERIFY(dlg.findChild<QFormLayout *>(QStringLiteral("formLayout")));
    QCOMPARE(items(child<QComboBox>(&dlg, "comboBoxBandwidth")), (QStringList {"125", "250", "500", "1000", "2000"}));
    QCOMPARE(items(child<QComboBox>(&dlg, "comboBoxNumberTones")),
             (QStringList {"2", "4", "8", "16", "32", "64", "128", "256"}));
    for (const char *pszSpin : {"spinBoxRx", "spinBoxTx"}) {
        QCOMPARE(child<QSpinBox>(&dlg, pszSpin)->minimum(), 0);
        QCOMPARE(child<QSpinBox>(&dlg, pszSpin)->maximum(), 9999);
    }
    auto *pThreshold = child<QSlider>(&dlg, "sliderThreshold");
    QCOMPARE(pThreshold->orientation(), Qt::Vertical);
    QCOMPARE(pThreshold->minimum(), 0);
    QCOMPARE(pThreshold->maximum(), 31);
    QCOMPARE(pThreshold->pageStep(), 4);
    auto *pMargin = child<QSlider>(&dlg, "sliderMargin");
    QCOMPARE(pMargin->orientation(), Qt::Horizontal);
    QCOMPARE(pMargin->minimum(), 1);
    QCOMPARE(pMargin->maximum(), 10);
    QCOMPARE(child<QCheckBox>(&dlg, "checkBoxInverted")->text(), QStringLiteral("&Inverted"));
    // The object name is looked up letter by letter, so it has to match the spelling used in the
    // form.
    QCOMPARE(child<QCheckBox>(&dlg, "checkBoxAllowTunig")->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(child<QLabel>(&dlg, "label_9")->text(), QStringLiteral("+- 31Hz"));
}

// Three fields start outside their widgets' ranges and come back at the nearest end: 40 becomes
// 31, 0 becomes 1 and 12000 becomes 9999. The others lie within range and must pass through
// unchanged.
void TstRttyMDialog::okClampsFields()
{
    CDlgRttyMSettings dlg;
    dlg.m_fields.iThresholdPosition = 40;
    dlg.m_fields.iMargin = 0;
    dlg.m_fields.iRxStart = 12000;
    dlg.m_fields.iTxStart = 700;
    dlg.m_fields.iBandwidth = 1000;
    dlg.m_fields.iTonesIdx = 5;
    dlg.m_fields.bAfc = true;
    dlg.open();
    press(&dlg, QDialogButtonBox::Ok);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_fields.iThresholdPosition, 31);
    QCOMPARE(dlg.m_fields.iMargin, 1);
    QCOMPARE(dlg.m_fields.iRxStart, 9999);
    QCOMPARE(dlg.m_fields.iTxStart, 700);
    QCOMPARE(dlg.m_fields.iBandwidth, 1000);
    QCOMPARE(dlg.m_fields.iTonesIdx, 5);
    QVERIFY(dlg.m_fields.bAfc);
    QVERIFY(dlg.m_fields.bSquelch);
}

// Out-of-range fields stay as they were, which shows that Cancel copies nothing back. The 1234
// typed into the transmit box is dropped and the field keeps its 0.
void TstRttyMDialog::cancelKeepsFields()
{
    CDlgRttyMSettings dlg;
    dlg.m_fields.iThresholdPosition = 40;
    dlg.m_fields.iRxStart = 12000;
    dlg.open();
    child<QSpinBox>(&dlg, "spinBoxTx")->setValue(1234);
    press(&dlg, QDialogButtonBox::Cancel);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.m_fields.iThresholdPosition, 40);
    QCOMPARE(dlg.m_fields.iRxStart, 12000);
    QCOMPARE(dlg.m_fields.iTxStart, 0);
}

void TstRttyMDialog::unchangedKeepsValues()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    Log log;
    ReportSink sink(log);
    watch(mode, log, sink);
    // Lets the first refresh round the centre to 609, which gives a receive start with a fraction,
    // 609 - 109.375 = 499.625. The whole-number spin box cannot show that fraction.
    QTest::qWait(150);
    QCOMPARE(mode.settings().fRxStart, 499.625f);
    log.modeChanged = 0;
    QCOMPARE(mode.onCommand(7, 0, 0, 0), 1);
    CDlgRttyMSettings *pDialog = mode.settingsDialog();
    QVERIFY(pDialog && pDialog->isVisible());
    // 57 is beyond the slider: it shows 31.
    QCOMPARE(child<QSlider>(pDialog, "sliderThreshold")->value(), 31);
    QCOMPARE(child<QSpinBox>(pDialog, "spinBoxRx")->value(), 499);
    press(pDialog, QDialogButtonBox::Ok);
    // Reading the widgets back blindly would give 0.7, the threshold for position 31, and a
    // receive start of 499. Both values stay because neither widget was moved.
    QCOMPARE(mode.settings().fThreshold, 0.27f);
    QCOMPARE(mode.settings().fRxStart, 499.625f);
    QCOMPARE(mode.settings().iTxStart, 499);
    QCOMPARE(mode.rxFrequency(), 609.0);
    // RTTYM announces a mode change on OK even when nothing was edited, while the Olivia mode
    // stays silent.
    QCOMPARE(log.modeChanged, 1);
    QTRY_VERIFY(!mode.settingsDialog());
}

// The slider opens at 31, so 0 is a real move and sets the other end of the scale, 1.2. No refresh
// has run yet, which is why the receive start is still exactly 500.
void TstRttyMDialog::sliderMovedToBottom()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    mode.showSettingsDialog();
    CDlgRttyMSettings *pDialog = mode.settingsDialog();
    QVERIFY(pDialog);
    child<QSlider>(pDialog, "sliderThreshold")->setValue(0);
    press(pDialog, QDialogButtonBox::Ok);
    QCOMPARE(mode.settings().fThreshold, 1.2f);
    QCOMPARE(mode.settings().fRxStart, 500.0f);
}

// Index 3 gives 16 tones and index 2 gives 500 Hz, so the spacing is 31.25 Hz and the span 15 *
// 31.25 = 468.75 Hz. With the start at 800 the receive centre becomes 1034.375. The check boxes
// are clicked once, turning manual tuning on and the squelch off.
void TstRttyMDialog::changedFieldsApplied()
{
    Host host;
    CRttyMTxRx mode(&host.window);
    mode.showSettingsDialog();
    CDlgRttyMSettings *pDialog = mode.settingsDialog();
    QVERIFY(pDialog);
    child<QComboBox>(pDialog, "comboBoxNumberTones")->setCurrentIndex(3);
    child<QComboBox>(pDialog, "comboBoxBandwidth")->setCurrentIndex(2);
    child<QSpinBox>(pDialog, "spinBoxRx")->setValue(800);
    child<QSlider>(pDialog, "sliderMargin")->setValue(5);
    QTest::mouseClick(child<QCheckBox>(pDialog, "checkBoxAllowTunig"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(pDialog, "checkBoxSquelch"), Qt::LeftButton);
    press(pDialog, QDialogButtonBox::Ok);
    const MtFskSettings s = mode.settings();
    QCOMPARE(s.tones(), 16);
    QCOMPARE(s.iBandwidth, 500);
    QCOMPARE(s.iMargin, 5);
    QCOMPARE(s.fRxStart, 800.0f);
    QCOMPARE(mode.rxFrequency(), 800.0 + s.span() / 2.0);
    // The TX start was not touched: the centre follows the new span.
    QCOMPARE(s.iTxStart, 500);
    QVERIFY(mode.manualTuning());
    QCOMPARE(mode.squelch(), 0);
    QCOMPARE(s.fThreshold, 0.27f);
}

void TstRttyMDialog::modeDeletedWhileOpen()
{
    Host host;
    // Created on the heap so that the mode can be deleted before its window while the dialog is
    // still open.
    auto *pMode = new CRttyMTxRx(&host.window);
    pMode->onCommand(7, 0, 0, 0);
    QPointer<CDlgRttyMSettings> pDialog = pMode->settingsDialog();
    QVERIFY(pDialog && pDialog->isVisible());
    delete pMode;
    QVERIFY(!pDialog);
    // Runs the event loop once more, so that anything still queued for the deleted mode or dialog
    // would show up inside this test.
    QTest::qWait(10);
}

QTEST_MAIN(TstRttyMDialog)
#include "tst_rttymdialog.moc"

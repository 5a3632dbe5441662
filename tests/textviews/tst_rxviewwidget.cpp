// The receive window as the operator sees it, offscreen: in its dock, with a
// test mode that receives a QSO, and the tune dialog opened and closed with
// Escape.

#include "app/hub/managerslotsignal.h"
#include "app/widgets/dlgtune.h"
#include "modehost/kovmode.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TestRxViewWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void dockShowsReceivedQso();
    void tuneDialogClosesWithEscape();
    void tuneButtonToggles();
    void haltInTheModeStopsTheTune();
    void tuneTone_data();
    void tuneTone();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRxViewWidget::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    CRxView::setModeSwitchPauseMs(0);
}

void TestRxViewWidget::cleanup()
{
    m_pRecorder->check();
}

void TestRxViewWidget::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TestRxViewWidget::dockShowsReceivedQso()
{
    FakeMainServices main;
    main.m_states = {{QStringLiteral("K1ABC"), 101}};
    QMainWindow window;
    auto *pDock = new CRxViewDock(&window);
    auto *pView = new CRxView(pDock, QStringLiteral("PSK"));
    pDock->setWidget(pView);
    window.addDockWidget(Qt::LeftDockWidgetArea, pDock);
    window.resize(700, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pDock->onVisibilityChanged(true, false);
    QCOMPARE(g_pFocusedRxDock, pDock);

    auto *pText = window.findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"));
    QVERIFY(pText);
    QVERIFY(pText->isReadOnly());
    pText->document()->setDefaultStyleSheet(QStringLiteral(".classNewCountry { color: #808000; }"));
    const int iStart = pText->toPlainText().size();
    const QByteArray baQso("CQ CQ DE K1ABC K1ABC K\r");
    pView->mode()->onCommand(TestCmd::EmitText, quint64(quintptr(baQso.constData())), 0, 0);
    // The 100 ms tick drains the queue.
    QTRY_VERIFY(pText->toPlainText().size() > iStart + 20);
    QCOMPARE(pText->toPlainText().mid(iStart), QStringLiteral("CQ CQ DE K1ABC K1ABC K\n"));
    QCOMPARE(pView->grabCall(), QStringLiteral("K1ABC"));

    // Formats read back: both calls in the new-country colour, the rest in
    // the received-text colour, nothing bold.
    QStringList coloured;
    for (QTextBlock b = pText->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QVERIFY(f.fontWeight() <= QFont::Normal);
            if (f.foreground().color() == QColor(QStringLiteral("#808000")))
                coloured << it.fragment().text();
            else if (!it.fragment().text().trimmed().isEmpty())
                QCOMPARE(f.foreground().color(), QColor(Qt::black));
        }
    }
    QCOMPARE(coloured, (QStringList {QStringLiteral("K1ABC"), QStringLiteral("K1ABC")}));
    pDock->close();
    QCOMPARE(g_pFocusedRxDock, nullptr);
}

void TestRxViewWidget::tuneDialogClosesWithEscape()
{
    FakeMainServices main;
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.mode()->setRxFrequency(1000.0, true); // the tone's frequency
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy sendState(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendState);
    const int iFrom = view.trace().size();
    view.slotStartTune(true);
    // The tune window is open beside the receive window, not over it.
    auto *pDialog = view.findChild<QDialog *>(QStringLiteral("DlgTune"));
    QVERIFY(pDialog);
    QTRY_VERIFY(pDialog->isVisible());
    QVERIFY(!pDialog->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // While it is open the output plays its tone.
    short aTone[64] = {};
    QCOMPARE(view.getTxSamples(aTone, 64), 64);
    bool bNonZero = false;
    for (short s : aTone)
        bNonZero = bNonZero || s != 0;
    QVERIFY(bNonZero);
    QTest::keyClick(pDialog, Qt::Key_Escape);
    QTRY_VERIFY(!view.isTuning());
    QCOMPARE(rxtest::traceLines(view.trace().mid(iFrom)),
             (QStringList {QStringLiteral("SetPTT [State = On]"), QStringLiteral("Tune [Start]"),
                           QStringLiteral("Tune [Done]"), QStringLiteral("SetPTT [State = Of]")}));
    QCOMPARE(sendState.count(), 2);
    QCOMPARE(sendState.at(0).at(1).toBool(), true);
    QCOMPARE(sendState.at(1).at(1).toBool(), false);
    // The dialog is gone: the mode supplies the samples again.
    QCOMPARE(view.getTxSamples(aTone, 64), 64);
    QTRY_VERIFY(!view.findChild<QDialog *>(QStringLiteral("DlgTune")));
}

void TestRxViewWidget::tuneButtonToggles()
{
    FakeMainServices main;
    CRxView view(nullptr, QStringLiteral("PSK"));
    auto *pTune = view.findChild<QToolButton *>(QStringLiteral("btnTune"));
    QVERIFY(pTune);
    pTune->show();
    QSignalSpy sendState(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendState);
    pTune->click();
    QVERIFY(view.isTuning());
    QVERIFY(pTune->isChecked());
    // The second press on the same button ends the carrier.
    pTune->click();
    QVERIFY(!view.isTuning());
    QVERIFY(!pTune->isChecked());
    QCOMPARE(sendState.count(), 2);
    QCOMPARE(sendState.at(1).at(1).toBool(), false);
    // The window's Stop ends it too, and the button follows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed window goes
    QVERIFY(!view.findChild<QDialog *>(QStringLiteral("DlgTune")));
    pTune->click();
    auto *pStop =
        view.findChild<QDialog *>(QStringLiteral("DlgTune"))->findChild<QPushButton *>(QStringLiteral("TuneStop"));
    QVERIFY(pStop);
    pStop->click();
    QVERIFY(!view.isTuning());
    QVERIFY(!pTune->isChecked());
}

void TestRxViewWidget::haltInTheModeStopsTheTune()
{
    FakeMainServices main;
    CRxView view(nullptr, QStringLiteral("PSK"));
    view.slotStartTune(true);
    QVERIFY(view.isTuning());
    const int iFrom = view.trace().size();
    // What a mode's "Halt Tx" sends its host.
    emit view.mode()->signalStopAutoCQ();
    QVERIFY(!view.isTuning());
    QCOMPARE(rxtest::traceLines(view.trace().mid(iFrom)),
             (QStringList {QStringLiteral("Tune [Done]"), QStringLiteral("SetPTT [State = Of]")}));
    // Closing the window with the carrier on releases it as well.
    auto *pView = new CRxView(nullptr, QStringLiteral("PSK"));
    QSignalSpy sendState(CManagerSlotSignal::instance(), &CManagerSlotSignal::signalSSSendState);
    pView->slotStartTune(true);
    delete pView;
    QCOMPARE(sendState.count(), 2);
    QCOMPARE(sendState.at(1).at(1).toBool(), false);
}

void TestRxViewWidget::tuneTone_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("crossings"); // sign changes in one second
    QTest::newRow("1000 Hz at 48 kHz") << 1000 << 48000.0 << true << 2000;
    QTest::newRow("800 Hz at 12 kHz") << 800 << 12000.0 << true << 1600;
    QTest::newRow("inactive") << 1000 << 48000.0 << false << 0;
}

void TestRxViewWidget::tuneTone()
{
    QFETCH(int, frequency);
    QFETCH(double, rate);
    QFETCH(bool, active);
    QFETCH(int, crossings);
    CDlgTune dialog(nullptr, frequency, rate);
    dialog.setActive(active);
    std::vector<short> samples(static_cast<size_t>(rate));
    // Filled in blocks, as the output asks: the phase runs on across them.
    for (size_t i = 0; i < samples.size(); i += 500)
        QCOMPARE(dialog.getTxSamples(samples.data() + i, 500), 500);
    int iCrossings = 0;
    short iMax = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        iCrossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
        iMax = std::max(iMax, samples[i]);
    }
    QVERIFY2(qAbs(iCrossings - crossings) <= 2, qPrintable(QString::number(iCrossings)));
    // Full scale at the default level of 100 %; silence while inactive.
    QVERIFY(active ? iMax > 32000 && iMax <= 32767 : iMax == 0);
}

QTEST_MAIN(TestRxViewWidget)
#include "tst_rxviewwidget.moc"

// Receive dock activation: the "* " mark moves and never doubles, the text
// backgrounds follow the active window, frequency and mode are announced
// only when they changed, and closing the active dock hands the mark on.

#include "contest/globalsettings.h"
#include "modehost/kovmode.h"
#include "spectrum/spectrumwidget.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/rxviewtextedit.h"

#include "tests/common/fakemainservices.h"
#include "tests/common/messagerecorder.h"
#include "tests/textviews/rxviewfixture.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// One main window with its docks, built afresh in each test. Members die in reverse order, so the
// services, declared first, outlast the window and the views in it.
struct Rig
{
    FakeMainServices services;
    QMainWindow window;
    QList<CRxViewDock *> docks;
    // The docks go here, while window and services are still whole. The window is asked for its
    // children instead of the list, because a dock that deleted itself on closing is no longer a
    // child but could still stand in the list.
    ~Rig() { qDeleteAll(window.findChildren<CRxViewDock *>(QString(), Qt::FindDirectChildrenOnly)); }
    // The view starts as a child of the window and passes to the dock with setWidget(). An empty
    // title leaves whatever title the dock already has.
    CRxViewDock *add(const QString &stMode, const QString &stTitle = QString())
    {
        auto *pView = new CRxView(&window, stMode);
        auto *pDock = new CRxViewDock(&window);
        pDock->setWidget(pView);
        window.addDockWidget(Qt::TopDockWidgetArea, pDock);
        if (!stTitle.isEmpty())
            pDock->setWindowTitle(stTitle);
        docks << pDock;
        return pDock;
    }
    SpectrumWidget *addSpectrum()
    {
        auto *pDock = new QDockWidget(&window);
        auto *pSpectrum = new SpectrumWidget(pDock);
        pSpectrum->setObjectName(QStringLiteral("SpectrumWidget"));
        pDock->setWidget(pSpectrum);
        window.addDockWidget(Qt::BottomDockWidgetArea, pDock);
        return pSpectrum;
    }
    // Counts marks, not marked docks: a single title "* * 1: PSK" gives 2, so a result of 1 rules
    // out doubling as well as a second marked dock. Every pointer in the list must still be alive.
    int marked() const
    {
        int n = 0;
        for (CRxViewDock *p : docks)
            n += p->windowTitle().count(QStringLiteral("* "));
        return n;
    }
};

// The style sheet is compared as exact text, spaces included. The view must have a "ViewCentral"
// child, as the lookup result is used without a null check.
QString sheetOf(CRxViewDock *pDock)
{
    return pDock->rxView()->findChild<CRxViewTextEdit *>(QStringLiteral("ViewCentral"))->styleSheet();
}

// Works on the copy windowTitle() returns, so the dock keeps its mark. Lets a test check the text
// whether or not the dock is active.
QString unmarkedTitle(CRxViewDock *pDock)
{
    return pDock->windowTitle().remove(QStringLiteral("* "));
}

} // namespace

// QtTest runs initTestCase() first and cleanup() after each test function, when that function's
// Rig is already destroyed. The tests share the global g_pFocusedRxDock, so each one activates the
// dock it needs.
class TestRxViewDock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { m_pRecorder->check(); }
    void cleanupTestCase() { m_pRecorder.reset(); }

    void markMovesAndNeverDoubles();
    void backgrounds();
    void announcesOnlyChanges();
    void closeRewritesTitles();
    void closingTheActiveDockHandsOn();
    void spectrumNumberRetitles();

private:
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRxViewDock::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    // An empty string means success; otherwise the text becomes the failure message.
    const QString stProblem = rxtest::preparePlugins(m_scratch);
    QVERIFY2(stProblem.isEmpty(), qPrintable(stProblem));
    // A static setting, so this one call serves the views of all tests.
    CRxView::setModeSwitchPauseMs(0);
}

void TestRxViewDock::markMovesAndNeverDoubles()
{
    Rig rig;
    CRxViewDock *a = rig.add(QStringLiteral("PSK"), QStringLiteral("1: PSK"));
    CRxViewDock *b = rig.add(QStringLiteral("CW"), QStringLiteral("1: CW"));
    CRxViewDock *c = rig.add(QStringLiteral("HELL"), QStringLiteral("2: HELL"));
    // The slot is called directly since the window is never shown here. The first argument is
    // visibility, the second forces the announcements.
    a->onVisibilityChanged(true, false);
    QCOMPARE(a->windowTitle(), QStringLiteral("* 1: PSK"));
    QCOMPARE(g_pFocusedRxDock, a);
    b->onVisibilityChanged(true, false);
    b->onVisibilityChanged(true, false);
    QCOMPARE(b->windowTitle(), QStringLiteral("* 1: CW"));
    QCOMPARE(a->windowTitle(), QStringLiteral("1: PSK"));
    QCOMPARE(c->windowTitle(), QStringLiteral("2: HELL"));
    QCOMPARE(rig.marked(), 1);
    QCOMPARE(g_pFocusedRxDock, b);
    // Hidden: the mark goes from the dock, the active one stays.
    b->onVisibilityChanged(false, false);
    QCOMPARE(b->windowTitle(), QStringLiteral("1: CW"));
}

void TestRxViewDock::backgrounds()
{
    Rig rig;
    CRxViewDock *pFt8 = rig.add(QStringLiteral("FT8"));
    CRxViewDock *pPsk = rig.add(QStringLiteral("PSK"));
    const QString stBeige = QStringLiteral("QTextEdit{background-color: rgb(245, 219, 188);color: rgb(0, 0, 0);}");
    pFt8->onVisibilityChanged(true, false);
    // FT8 is active and still beige, the same sheet as the inactive PSK window; only the PSK dock
    // changes colour when activated below.
    QCOMPARE(sheetOf(pFt8), stBeige);
    QCOMPARE(sheetOf(pPsk), stBeige);
    pPsk->onVisibilityChanged(true, false);
    QCOMPARE(sheetOf(pPsk), QStringLiteral("QTextEdit{background-color: ") + CGlobalSettings::defaultTextColor(0).name()
                                + QStringLiteral(";color: rgb(0, 0, 0);}"));
    QCOMPARE(sheetOf(pFt8), stBeige);
}

void TestRxViewDock::announcesOnlyChanges()
{
    Rig rig;
    SpectrumWidget *pSpectrum = rig.addSpectrum();
    CRxViewDock *pPsk = rig.add(QStringLiteral("PSK"));
    CRxViewDock *pOther = rig.add(QStringLiteral("PSK"));
    // The spies are attached after the docks are made, so the counts hold only what activation
    // sends.
    QSignalSpy fq(pSpectrum, &SpectrumWidget::signalSetAudioFqToLogBar);
    QSignalSpy mode(pSpectrum, &SpectrumWidget::signalSetModeToLogBar);
    CKovMode *pMode = pPsk->rxView()->mode();
    // A half on purpose: 1500.5 is announced as 1501, while plain truncation would give 1500.
    pMode->setRxFrequency(1500.5, true);
    pPsk->onVisibilityChanged(true, false);
    QCOMPARE(fq.size(), 1);
    QCOMPARE(fq.last().at(0).toUInt(), 1501u);
    QCOMPARE(mode.size(), 1);
    // Back and forth between windows of the same mode: nothing new.
    pOther->onVisibilityChanged(true, false);
    // Taken as a base because the other view may announce a frequency of its own; the checks below
    // count from here.
    const int iFqAfterOther = fq.size();
    // 0.7 Hz above the announced 1500.5, so within the 1 Hz limit and kept quiet.
    pMode->setRxFrequency(1501.2, true);
    pPsk->onVisibilityChanged(true, false);
    QCOMPARE(fq.size(), iFqAfterOther);
    QCOMPARE(mode.size(), 2); // the other dock announced once, this one not again
    // A move of more than 1 Hz is announced.
    pMode->setRxFrequency(1503.0, true);
    pPsk->onVisibilityChanged(true, false);
    QCOMPARE(fq.size(), iFqAfterOther + 1);
    QCOMPARE(fq.last().at(0).toUInt(), 1503u);
    // Forced: everything again.
    pPsk->onVisibilityChanged(true, true);
    QCOMPARE(fq.size(), iFqAfterOther + 2);
    QCOMPARE(mode.size(), 3);
}

void TestRxViewDock::closeRewritesTitles()
{
    Rig rig;
    CRxViewDock *a = rig.add(QStringLiteral("PSK"), QStringLiteral("#2: BPSK31"));
    CRxViewDock *b = rig.add(QStringLiteral("PSK"), QStringLiteral("Rx: BPSK31"));
    CRxViewDock *c = rig.add(QStringLiteral("PSK"), QStringLiteral("BPSK31"));
    CRxViewDock *pClosing = rig.add(QStringLiteral("CW"), QStringLiteral("x"));
    // Closing any dock rewrites the others: "#2: " is replaced by "Rx: ", an existing "Rx: " is
    // not doubled, and a bare title gets the prefix.
    pClosing->close();
    QCOMPARE(a->windowTitle(), QStringLiteral("Rx: BPSK31"));
    QCOMPARE(b->windowTitle(), QStringLiteral("Rx: BPSK31"));
    QCOMPARE(c->windowTitle(), QStringLiteral("Rx: BPSK31"));
}

void TestRxViewDock::closingTheActiveDockHandsOn()
{
    Rig rig;
    CRxViewDock *a = rig.add(QStringLiteral("PSK"));
    // A QPointer turns null when the dock is deleted, which the end of the test checks.
    QPointer<CRxViewDock> b = rig.add(QStringLiteral("CW"));
    // As the main window makes them: a closed dock goes.
    for (CRxViewDock *p : {a, b.data()})
        p->setAttribute(Qt::WA_DeleteOnClose);
    // The raw pointers would dangle once the docks delete themselves.
    rig.docks.clear();
    rig.window.show();
    a->onVisibilityChanged(true, false);
    a->close();
    // Delete on close goes through deleteLater(), and no event loop runs inside a test function,
    // so the deferred deletes are delivered by hand. After this line a must not be touched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(g_pFocusedRxDock, b.data());
    QVERIFY(b->windowTitle().startsWith(QStringLiteral("* ")));
    // startsWith() alone would also accept "* * ".
    QCOMPARE(b->windowTitle().count(QStringLiteral("* ")), 1);
    b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(b.isNull());
    // With no dock left to take over, the global must be null and not point at the deleted one.
    // The cast gives QCOMPARE two operands of the same type.
    QCOMPARE(g_pFocusedRxDock, static_cast<CRxViewDock *>(nullptr));
}

void TestRxViewDock::spectrumNumberRetitles()
{
    Rig rig;
    CRxViewDock *pPsk = rig.add(QStringLiteral("PSK"));
    CRxViewDock *pCw = rig.add(QStringLiteral("CW"));
    pPsk->setTitleText(QStringLiteral("3"));
    // The number a spectrum's pins give: the title "#n: mode", a BPSK mode
    // as PSK; the badge keeps the bare number (it is 24 pixels wide).
    const int iCreated = pPsk->rxView()->viewNumber();
    pPsk->rxView()->spectrumClientSetViewNumber(3);
    QCOMPARE(unmarkedTitle(pPsk), QStringLiteral("#3: PSK"));
    QCOMPARE(pPsk->titleText(), QStringLiteral("3"));
    QCOMPARE(pPsk->rxView()->spectrumNumber(), 3);
    // The log files keep the creation number.
    QCOMPARE(pPsk->rxView()->viewNumber(), iCreated);
    pCw->rxView()->spectrumClientSetViewNumber(4);
    QCOMPARE(unmarkedTitle(pCw), QStringLiteral("#4: CW"));
    // The same number again leaves the title alone.
    pPsk->setWindowTitle(QStringLiteral("kept"));
    // The number is already 3, so any retitling would overwrite the marker text "kept".
    pPsk->rxView()->setViewNumber(3);
    QCOMPARE(pPsk->windowTitle(), QStringLiteral("kept"));
    // The active dock keeps its mark in front of the new title.
    pPsk->onVisibilityChanged(true, true);
    QVERIFY(pPsk->windowTitle().startsWith(QLatin1String("* ")));
    // A real change, 3 to 1, so the title is rebuilt; the badge below still reads "3".
    pPsk->rxView()->setViewNumber(1);
    QCOMPARE(pPsk->windowTitle(), QStringLiteral("* #1: PSK"));
    QCOMPARE(pPsk->titleText(), QStringLiteral("3"));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestRxViewDock)
#include "tst_rxviewdock.moc"

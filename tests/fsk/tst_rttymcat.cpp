// The radio's CW settings from the CAT bar reach every bound receive window;
// only a CW mode takes the pitch and sideband, while RTTYM, which reads
// command 54 as a frequency lock, keeps its locks as the operator set them.

#include "catdrivers/framework/catinterface.h"
#include "modehost/kovmode.h"
#include "modehost/moderegistry.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"
#include "textviews/txview.h"

#include "tests/common/messagerecorder.h"
#include "tests/modehost/testmodeops.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The CAT bar's side of the contract, as the receive window connects it.
class CatBar : public QObject
{
    Q_OBJECT
signals:
    // The settings travel by non-const reference, so the receivers have to run while the emitter's
    // object still exists. Here bar and windows share a thread, and the connection therefore calls
    // the slots directly.
    void signalRXSetCatSettings(CRxView *pView, CCatSettings &settings);
};

// Loads the two plug-ins from a scratch folder and connects one window of each mode to the same
// signal.
class TstRttyMCat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cwSettingsOnlyToCw_data();
    void cwSettingsOnlyToCw();

private:
    // A member and not a local, because the folder is deleted with this object and has to stay in
    // place while the tests use the plug-ins and the user data in it.
    QTemporaryDir m_scratch;
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

// The order matters: the user folder is registered before the folder cache is reset, and both
// plug-in files are copied before the folder is loaded. The two contains() checks stop the run
// here if a plug-in was not registered.
void TstRttyMCat::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("kova.fsk.debug=false"));
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    const QString stUser = m_scratch.filePath(QStringLiteral("user"));
    const QString stPlugins = m_scratch.filePath(QStringLiteral("plugins"));
    QVERIFY(QDir().mkpath(stUser) && QDir().mkpath(stPlugins));
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUser);
    resetFolderCache();
    QVERIFY(QFile::copy(testdirs::rxviewPluginDir("/RxMode_CW.so"), stPlugins + "/RxMode_CW.so"));
    QVERIFY(QFile::copy(testdirs::binDir("/plugins/RTTYM.so"), stPlugins + "/RTTYM.so"));
    loadModePlugins(stPlugins);
    QVERIFY(modeRegistry().contains(QStringLiteral("CW")));
    QVERIFY(modeRegistry().contains(QStringLiteral("RTTYM")));
    // Set before any window is created, so no test waits for the pause.
    CRxView::setModeSwitchPauseMs(0);
}

void TstRttyMCat::cleanupTestCase()
{
    m_pRecorder.reset();
}

// The rows cover both directions of a stray command 54: the unlocked row would show a lock being
// set, the locked row one being released.
void TstRttyMCat::cwSettingsOnlyToCw_data()
{
    QTest::addColumn<bool>("rxLocked");
    QTest::addColumn<bool>("lsb");
    QTest::newRow("CW in USB, RTTYM unlocked") << false << false;
    QTest::newRow("CW in LSB, RTTYM locked") << true << true;
}

void TstRttyMCat::cwSettingsOnlyToCw()
{
    QFETCH(bool, rxLocked);
    QFETCH(bool, lsb);
    CRxView cw(nullptr, QStringLiteral("CW"));
    CRxView rttym(nullptr, QStringLiteral("RTTYM"));
    QVERIFY(cw.mode() && rttym.mode());
    QCOMPARE(rttym.mode()->modeName(), QStringLiteral("RTTYM"));
    // The window shows the mode's receive tool bar in its status bar, the
    // transmit view the transmit one.
    QVERIFY(rttym.mode()->rxControlWidget());
    QCOMPARE(rttym.mode()->rxControlWidget()->parentWidget(), static_cast<QWidget *>(rttym.statusBar()));
    QVERIFY(rttym.txView() && rttym.mode()->txControlWidget());
    QVERIFY(rttym.txView()->isAncestorOf(rttym.mode()->txControlWidget()));
    CatBar bar;
    // The connection is made by signature text, which is checked only at run time. A misspelt type
    // would make connect() return false, so the result is verified.
    for (CRxView *pView : {&cw, &rttym}) {
        QVERIFY(connect(&bar, SIGNAL(signalRXSetCatSettings(CRxView *, CCatSettings &)), pView,
                        SLOT(slotRXSetCatSettings(CRxView *, CCatSettings &))));
    }
    // The operator's lock, by the tool bar's button.
    if (rxLocked)
        QMetaObject::invokeMethod(rttym.mode(), "onRxFqFixed");
    // The slot is invoked by name and its result is not looked at, so this comparison is what
    // proves that the lock really changed.
    QCOMPARE(rttym.mode()->isRxLocked(), rxLocked);
    const double dRx = rttym.mode()->rxFrequency();
    QList<int> ops;
    // Takes the operations the CW mode noted while its window was being set up, so that the list
    // read after the signal begins with those the signal caused.
    cw.mode()->onCommand(TestCmd::TakeOpList, quint64(quintptr(&ops)), 0, 0);

    CCatSettings settings;
    settings.m_iCwPitch = 600;
    settings.m_bCwInLSB = lsb;
    emit bar.signalRXSetCatSettings(nullptr, settings);

    ops.clear();
    cw.mode()->onCommand(TestCmd::TakeOpList, quint64(quintptr(&ops)), 0, 0);
    // Pitch comes first, then both sideband commands, in the same order whichever sideband is
    // chosen. Only the first three entries are compared.
    QCOMPARE(ops.mid(0, 3), (QList<int> {1000 + int(KovModeCmd::CwPitch), 1000 + int(KovModeCmd::CwLowerSideband),
                                         1000 + int(KovModeCmd::CwUpperSideband)}));
    QCOMPARE(cw.mode()->onCommand(TestCmd::CwPitch, 0, 0, 0), 600);
    QCOMPARE(rttym.mode()->isRxLocked(), rxLocked);
    // The transmit lock is checked too, because with manual tuning RTTYM applies command 54 to the
    // transmitter instead of the receiver.
    QVERIFY(!rttym.mode()->isTxLocked());
    QCOMPARE(rttym.mode()->rxFrequency(), dRx);
}

QTEST_MAIN(TstRttyMCat)
#include "tst_rttymcat.moc"

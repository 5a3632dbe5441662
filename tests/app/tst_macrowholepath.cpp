// A macro button's text on its whole way: the main window's control bar
// slot expands it, the focused receive window's transmit window queues its
// parts, and the bound mode pulls the characters as its playback thread
// would. A command part acts only once the text before it has been sent.

#include "../common/messagerecorder.h"
#include "app/mainwindow.h"
#include "config/settings.h"
#include "logbar/logbar.h"
#include "macros/macrosmanager.h"
#include "platform/scriptedprompt.h"
#include "textviews/rxview.h"
#include "textviews/rxviewdock.h"
#include "textviews/txview.h"

#include "tests/textviews/rxviewfixture.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

class TstMacroWholePath : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void modePullsTheMacroTextAndTheCommandActsAfterIt();

private:
    // Pulls through the receive window as the playback thread does, until
    // iCount characters came or the time is up; the event loop runs between
    // blocks, as the GUI thread would meanwhile.
    static QString pullCharacters(CRxView *pRx, int iCount, int iTimeoutMs);

    QTemporaryDir m_dir;
};

void TstMacroWholePath::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString stError = rxtest::preparePlugins(m_dir);
    QVERIFY2(stError.isEmpty(), qPrintable(stError));
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    Settings settings;
    settings.setValue(QStringLiteral("Personal data/call"), QStringLiteral("DL1TST"));
}

QString TstMacroWholePath::pullCharacters(CRxView *pRx, int iCount, int iTimeoutMs)
{
    QString stPulled;
    std::vector<qint16> block(64);
    QElapsedTimer timer;
    timer.start();
    while (stPulled.size() < iCount && timer.elapsed() < iTimeoutMs) {
        const int iGot = pRx->getTxSamples(block.data(), static_cast<int>(block.size()));
        if (iGot > 1 && block[0] == kTestTxMarker)
            stPulled += QChar(static_cast<ushort>(block[1]));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return stPulled;
}

void TstMacroWholePath::modePullsTheMacroTextAndTheCommandActsAfterIt()
{
    kovatest::MessageRecorder recorder;
    recorder.allow(QStringLiteral("QSqlQuery::exec: database not open"));
    recorder.allow(QStringLiteral("pa_context_connect() failed"));
    ScriptedUserPrompt prompt;
    MainWindow window;
    // The window scans the program's own plug-in folder; the test modes'
    // folder is scanned again after it.
    loadModePlugins(m_dir.filePath(QStringLiteral("plugins")));
    QDockWidget *pDock = window.createRxView(QStringLiteral("CW"), true, nullptr);
    auto *pRxDock = qobject_cast<CRxViewDock *>(pDock);
    QVERIFY(pRxDock);
    pRxDock->onVisibilityChanged(true, false);
    CRxView *pRx = pDock->findChild<CRxView *>();
    QVERIFY(pRx);
    CKovMode *pMode = pRx->mode();
    QVERIFY2(pMode, "the test mode registered as CW is bound");
    QVERIFY(!pMode->isTxOn());

    window.logBar()->slotLogCallChanged(QStringLiteral("F5ABC"));
    pMode->setRxFrequency(1000.0, true);
    window.macrosManager()->activeMacros()[3].m_stText = QStringLiteral("<TX><CALL> de <MYCALL> <AUDIOFQ:1500>73");
    window.slotControlBar(3);

    // "<TX>" goes first; the text before the command, with the call and our
    // own call filled in, comes out next, and the command waits for it.
    QTRY_VERIFY(pMode->isTxOn());
    const QString stFirst = QStringLiteral("F5ABC de DL1TST ");
    QCOMPARE(pullCharacters(pRx, stFirst.size(), 5000), stFirst);
    QCOMPARE(pMode->rxFrequency(), 1000.0);

    // The end-of-part mark is pulled; only then does the command act, and
    // the text after it follows.
    QCOMPARE(pullCharacters(pRx, 3, 5000), QString(QChar(26)) + QStringLiteral("73"));
    QCOMPARE(pMode->rxFrequency(), 1500.0);
    QCOMPARE(pMode->txFrequency(), 1500.0);
    QVERIFY(pRx->txView()->queuedParts().isEmpty());
    // Nothing more is queued for the mode.
    QCOMPARE(pullCharacters(pRx, 1, 300), QString());
}

QTEST_MAIN(TstMacroWholePath)
#include "tst_macrowholepath.moc"

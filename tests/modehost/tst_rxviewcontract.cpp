// The receive window's by-name contract with the mode plug-ins: every host
// class declares the slots of the table, the mode objects the signals, and a
// value a loaded plug-in emits arrives at the host's slot through the
// connection its Init made by the table's texts.
//

#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/moderegistry.h"
#include "modehost/rxviewcontract.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/testdirs.h"
#include "textviews/rxview.h"

#include "tests/common/messagerecorder.h"
#include "tests/modehost/modelhost.h"
#include "tests/modehost/testmodeops.h"

#include <QDir>
#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks links between mode plug-ins and their hosts that are made from text at run time, so the
// compiler cannot vouch for them. Two cases compare class meta-objects with the contract table and
// look at the list of missing signatures; the others make the RTTY test plug-in emit through
// onCommand and see what becomes of the value. The folder scan in initTestCase has to come first,
// because the last case takes the plug-in's file name from the registry it fills. One message
// recorder serves all cases and is checked after each.
Q_DECLARE_METATYPE(const QMetaObject *)

class TestRxViewContract : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void hostDeclaresEverySlot_data();
    void hostDeclaresEverySlot();
    void modeDeclaresEverySignal();
    void logDataReachesHost_data();
    void logDataReachesHost();
    void hostWithoutTheSlotTakesTheMode();

private:
    QTemporaryDir m_scratch;
    // Lives from initTestCase to cleanupTestCase, so cleanup() can use it after every case and
    // data row.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;
};

void TestRxViewContract::initTestCase()
{
    m_pRecorder = std::make_unique<kovatest::MessageRecorder>();
    QVERIFY(m_scratch.isValid());
    const QString stUserData = m_scratch.filePath(QStringLiteral("user"));
    QVERIFY(QDir().mkpath(stUserData));
    // The new root is stored before the cache is reset, so folder lookups after this point start
    // from the scratch directory.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), stUserData);
    resetFolderCache();
    loadModePlugins(testdirs::testPluginDir());
    // If this fails, Qt Test skips the cases instead of letting them run without their plug-in.
    QVERIFY(modeRegistry().contains(QStringLiteral("RTTY")));
}

void TestRxViewContract::cleanupTestCase()
{
    m_pRecorder.reset();
}

void TestRxViewContract::cleanup()
{
    m_pRecorder->check();
}

void TestRxViewContract::hostDeclaresEverySlot_data()
{
    // The static meta-objects are enough for the check, so no host has to be constructed.
    QTest::addColumn<const QMetaObject *>("host");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("model receive host") << &CFakeRxView::staticMetaObject << QStringList();
    QTest::newRow("receive window") << &CRxView::staticMetaObject << QStringList();
    // A window that is no receive window shows that the check can fail.
    QTest::newRow("plain main window") << &QMainWindow::staticMetaObject
                                       << QStringList {QStringLiteral("slotJTSetLogData(qint32,QString,QString)")};
}

void TestRxViewContract::hostDeclaresEverySlot()
{
    QFETCH(const QMetaObject *, host);
    QFETCH(QStringList, missing);
    QCOMPARE(rxViewMissingSlots(*host), missing);
}

void TestRxViewContract::modeDeclaresEverySignal()
{
    // tx is declared first so that it outlives rx, which is given its address.
    CFakeTxView tx;
    CFakeRxView rx(&tx, testdirs::testPluginDir());
    QVERIFY(rx.bind(QStringLiteral("RTTY")));
    // The plug-in's own class, with its own copy of the meta-object.
    QCOMPARE(rxViewMissingSignals(*rx.mode()->metaObject()), QStringList());
    // The base class lacks the signal, so the empty list above is owed to the plug-in's own class.
    QCOMPARE(rxViewMissingSignals(CKovMode::staticMetaObject),
             QStringList {QStringLiteral("SignalOnLogQSOData(qint32,QString,QString)")});
    rx.unbind();
}

void TestRxViewContract::logDataReachesHost_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("info");
    QTest::newRow("received report") << 1 << "-12"
                                     << "";
    QTest::newRow("sent report") << 4 << "+03"
                                 << "";
    // The umlaut takes two bytes in UTF-8, so this row fails if the text is decoded as Latin-1 on
    // the way.
    QTest::newRow("call") << 5 << "DL1ABC"
                          << "Ä info";
    QTest::newRow("locator") << 6 << "JO62"
                             << "";
    QTest::newRow("save") << 8 << ""
                          << "";
    QTest::newRow("negative kind") << -7 << "x"
                                   << "y";
}

void TestRxViewContract::logDataReachesHost()
{
    QFETCH(int, kind);
    QFETCH(QString, data);
    QFETCH(QString, info);
    CFakeTxView tx;
    CFakeRxView rx(&tx, testdirs::testPluginDir());
    QVERIFY(rx.bind(QStringLiteral("RTTY")));
    const QByteArray baData = data.toUtf8();
    const QByteArray baInfo = info.toUtf8();
    // The arguments travel as unsigned 64-bit numbers. Going through qint64 keeps the sign: -7
    // becomes 0xFFFFFFFFFFFFFFF9, whose low 32 bits are -7 again. The texts travel as bare
    // addresses, so both byte arrays must outlive the call.
    rx.mode()->onCommand(TestCmd::EmitLogData, quint64(qint64(kind)), quint64(quintptr(baData.constData())),
                         quint64(quintptr(baInfo.constData())));
    // Compared with no event loop in between, so the value must arrive during the call. The first
    // row gives "1|-12|".
    QCOMPARE(rx.m_aLogData, QStringList {QStringLiteral("%1|%2|%3").arg(kind).arg(data, info)});

    // The connection goes with the mode object.
    rx.unbind();
    QVERIFY(rx.bind(QStringLiteral("RTTY")));
    rx.mode()->onCommand(TestCmd::EmitLogData, 2, quint64(quintptr("-05")), quint64(quintptr("")));
    // One entry from before the unbind and one from now; a doubled connection would make three.
    QCOMPARE(rx.m_aLogData.size(), 2);
    QCOMPARE(rx.m_aLogData.last(), QStringLiteral("2|-05|"));
    rx.unbind();
}

void TestRxViewContract::hostWithoutTheSlotTakesTheMode()
{
    // A host that is no receive window (a settings page, say): the plug-in
    // leaves the connection out, so Qt has nothing to warn about.
    const QString stFile = modeRegistry().value(QStringLiteral("RTTY")).fileName;
    QLibrary lib(testdirs::testPluginDir() + QLatin1Char('/') + stFile);
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto pInit = reinterpret_cast<KovModeInitFunc>(lib.resolve(KOVA_MODE_INIT_SYMBOL));
    QVERIFY(pInit);
    {
        // The inner block ends the host and the mode before lib.unload(), since the mode's code,
        // its destructor included, lies in the library.
        QMainWindow host;
        QPointer<CKovMode> pMode = pInit(0, &host, "");
        QVERIFY(pMode);
        pMode->onCommand(TestCmd::EmitLogData, 5, quint64(quintptr("DL1ABC")), quint64(quintptr("")));
        // A connect to a missing slot makes Qt print a warning, which would turn up in this list.
        QCOMPARE(m_pRecorder->unexpected(), QStringList());
        delete pMode.data();
    }
    lib.unload();
}

// The cases create widgets, which need a QApplication.
QTEST_MAIN(TestRxViewContract)
#include "tst_rxviewcontract.moc"

// A real mode plug-in, built apart from this test and loaded as the program
// loads one: its exports, its 45 virtual operations reached through the
// CKovMode base, its signals, the command chain across the library border
// and its settings file in the C numeric locale.

#include "modehost/kovmode.h"
#include "modehost/modeexports.h"
#include "modehost/moderegistry.h"
#include "modehost/modesettings.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/testdirs.h"

#include "tests/modehost/commalocale.h"
#include "tests/modehost/testmodeops.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLibrary>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <clocale>

namespace {

// Reads the plug-in's record of the last virtual operation it ran. The query is itself an
// onCommand call, so the plug-in must leave it out of the record: operationsThroughBase() expects
// 0 from a new mode, not the number of onCommand.
qint64 takeLastOp(CKovMode *p)
{
    return p->onCommand(TestCmd::TakeLastOp, 0, 0, 0);
}

// A mode whose settings hold one text of the length given: a short text
// waits in the file buffer, a long one goes to the disk at once.
class CLongSettingsMode : public CKovMode
{
public:
    // The object name decides the settings file, so this mode saves to LongSettings.JSON, the name
    // fullDiskKeepsTheOldSettings() looks for.
    explicit CLongSettingsMode(int iLength) : m_iLength(iLength) { setObjectName(QStringLiteral("LongSettings")); }
    void saveSettings(QJsonObject &jo) override
    {
        jo.insert(QLatin1String("text"), QString(m_iLength, QLatin1Char('x')));
    }

private:
    int m_iLength;
};

// The last link of a command chain. It keeps the command number and first parameter it was given,
// so a test can tell that a command handed to the plug-in's mode came back out to an object of the
// host.
class CRecordingTarget : public CKovCmdTarget
{
public:
    qint64 onCommand(quint64 uCommand, quint64 uP1, quint64, quint64) override
    {
        m_uCommand = uCommand;
        m_uP1 = uP1;
        // An answer no other target here gives. commandChainAcrossLibrary() expects 1 from the
        // mode for command 89, so the 77 of this target must not come through as the result.
        return 77;
    }
    quint64 m_uCommand = 0;
    quint64 m_uP1 = 0;
};

// One call through the base per row; the result, where there is one, as a
// variant. The test mode answers with values of its own, so a result that
// comes from the base's implementation shows as a mismatch too.
using FnCall = QVariant (*)(CKovMode *, QMainWindow *);

// One row of the operation table: the operation's number, the name used for the test row, the
// call, and the result to expect.
struct SOpCall
{
    // Counts from 1 in table order, since 0 stands for "no operation yet". The row at index 4, for
    // example, must hold operation 5.
    int iOp;
    const char *pName;
    FnCall call;
    // An invalid variant means there is no result to compare; then just the recorded operation
    // number is checked.
    QVariant vExpected;
};

// Shared by the sample rows and not const, because getTxSamples() writes into it. The rows check
// the returned counts and not the samples, so it does not matter what an earlier row left here.
short g_aBlock[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Built once, on the first call, and then handed out by reference to both the data function and
// the test. A new virtual operation needs a row at its own place in the order:
// operationsThroughBase() compares the row count with TestOp::Count and each number with its
// index.
const QVector<SOpCall> &opCalls()
{
    static const QVector<SOpCall> s_calls = {
        {TestOp::OnCommand, "onCommand", [](CKovMode *p, QMainWindow *) { return QVariant(p->onCommand(2, 0, 0, 0)); },
         QVariant(qint64(0))},
        {TestOp::ForwardCommand, "forwardCommand",
         [](CKovMode *p, QMainWindow *) { return QVariant(p->forwardCommand(7, 0, 0, 0)); }, QVariant(qint64(0))},
        {TestOp::GetTxSamples, "getTxSamples",
         [](CKovMode *p, QMainWindow *) { return QVariant(p->getTxSamples(g_aBlock, 8)); }, QVariant(8)},
        {TestOp::ProcessRxSamples, "processRxSamples",
         [](CKovMode *p, QMainWindow *) { return QVariant(p->processRxSamples(g_aBlock, 4)); }, QVariant(4)},
        {TestOp::SetTxSampleRate, "setTxSampleRate",
         [](CKovMode *p, QMainWindow *) {
             p->setTxSampleRate(48000.0);
             return QVariant();
         },
         QVariant()},
        {TestOp::SetRxSampleRate, "setRxSampleRate",
         [](CKovMode *p, QMainWindow *) {
             p->setRxSampleRate(12000.0);
             return QVariant();
         },
         QVariant()},
        {TestOp::SetTxFrequency, "setTxFrequency",
         [](CKovMode *p, QMainWindow *) {
             p->setTxFrequency(900.0, true);
             // Read from the field and not through txFrequency(): that getter is an operation too
             // and would replace SetTxFrequency as the last one recorded. The field also shows
             // that the plug-in and the host agree on where the member lies in the object. The
             // rows for the locks, the shift values and setTxOn() do the same.
             return QVariant(p->m_dTxFrequency);
         },
         QVariant(900.0)},
        {TestOp::SetRxFrequency, "setRxFrequency",
         [](CKovMode *p, QMainWindow *) {
             p->setRxFrequency(1100.0, true);
             return QVariant(p->m_dRxFrequency);
         },
         QVariant(1100.0)},
        {TestOp::TxFrequency, "txFrequency", [](CKovMode *p, QMainWindow *) { return QVariant(p->txFrequency()); },
         QVariant(0.0)},
        {TestOp::RxFrequency, "rxFrequency", [](CKovMode *p, QMainWindow *) { return QVariant(p->rxFrequency()); },
         QVariant(0.0)},
        {TestOp::SetRxLocked, "setRxLocked",
         [](CKovMode *p, QMainWindow *) {
             p->setRxLocked(true);
             return QVariant(p->m_bRxLocked);
         },
         QVariant(true)},
        {TestOp::SetTxLocked, "setTxLocked",
         [](CKovMode *p, QMainWindow *) {
             p->setTxLocked(true);
             return QVariant(p->m_bTxLocked);
         },
         QVariant(true)},
        {TestOp::IsRxLocked, "isRxLocked", [](CKovMode *p, QMainWindow *) { return QVariant(p->isRxLocked()); },
         QVariant(false)},
        {TestOp::IsTxLocked, "isTxLocked", [](CKovMode *p, QMainWindow *) { return QVariant(p->isTxLocked()); },
         QVariant(false)},
        {TestOp::IsRxTunable, "isRxTunable", [](CKovMode *p, QMainWindow *) { return QVariant(p->isRxTunable()); },
         QVariant(true)},
        {TestOp::SetScaleFactor, "setScaleFactor",
         [](CKovMode *p, QMainWindow *) {
             p->setScaleFactor(2.0f);
             return QVariant();
         },
         QVariant()},
        {TestOp::FloatValue, "floatValue", [](CKovMode *p, QMainWindow *) { return QVariant(p->floatValue(3)); },
         QVariant(3.5f)},
        {TestOp::Bandwidth, "bandwidth", [](CKovMode *p, QMainWindow *) { return QVariant(p->bandwidth()); },
         QVariant(250.0)},
        {TestOp::CenterOffset, "centerOffset", [](CKovMode *p, QMainWindow *) { return QVariant(p->centerOffset()); },
         QVariant(12.5)},
        {TestOp::ClearReceiver, "clearReceiver",
         [](CKovMode *p, QMainWindow *) {
             p->clearReceiver();
             return QVariant();
         },
         QVariant()},
        {TestOp::SetShiftTxEnabled, "setShiftTxEnabled",
         [](CKovMode *p, QMainWindow *) {
             p->setShiftTxEnabled(true);
             return QVariant(p->m_bShiftTxEnabled);
         },
         QVariant(true)},
        {TestOp::SetShiftTxOptimalAudioFq, "setShiftTxOptimalAudioFq",
         [](CKovMode *p, QMainWindow *) {
             p->setShiftTxOptimalAudioFq(1300.0);
             return QVariant(p->m_dShiftTxOptimalAudioFq);
         },
         QVariant(1300.0)},
        {TestOp::ShowSettingsDialog, "showSettingsDialog",
         [](CKovMode *p, QMainWindow *) {
             p->showSettingsDialog();
             return QVariant();
         },
         QVariant()},
        {TestOp::LoadSettings, "loadSettings",
         [](CKovMode *p, QMainWindow *) {
             // A new mode reports 0.0 (see the txFrequency row), so 321.0 can come from nowhere
             // but this object.
             p->loadSettings(QJsonObject {{"txFrequency", 321.0}});
             return QVariant(p->m_dTxFrequency);
         },
         QVariant(321.0)},
        {TestOp::SaveSettings, "saveSettings",
         [](CKovMode *p, QMainWindow *) {
             QJsonObject jo;
             // The plug-in fills an object that belongs to the host, so the key it inserts must be
             // visible here after the call.
             p->saveSettings(jo);
             return QVariant(jo.contains(QLatin1String("rxText")));
         },
         QVariant(true)},
        {TestOp::SetStateColors, "setStateColors",
         [](CKovMode *p, QMainWindow *) {
             p->setStateColors(QJsonObject());
             return QVariant();
         },
         QVariant()},
        {TestOp::SetParameter, "setParameter",
         [](CKovMode *p, QMainWindow *) {
             p->setParameter(QStringLiteral("K1ABC"), 7);
             // This read-back goes through onCommand(), so LastParameterKind, like TakeLastOp,
             // must leave the record alone; the test still expects SetParameter as the last
             // operation.
             return QVariant(p->onCommand(TestCmd::LastParameterKind, 0, 0, 0));
         },
         QVariant(qint64(7))},
        {TestOp::ModeName, "modeName", [](CKovMode *p, QMainWindow *) { return QVariant(p->modeName()); },
         QVariant(QStringLiteral("TestMode"))},
        {TestOp::SubModeName, "subModeName", [](CKovMode *p, QMainWindow *) { return QVariant(p->subModeName()); },
         QVariant(QStringLiteral("TestMode-A"))},
        {TestOp::Description, "description", [](CKovMode *p, QMainWindow *) { return QVariant(p->description()); },
         QVariant(QStringLiteral("test mode"))},
        {TestOp::CutZeroAsT, "cutZeroAsT", [](CKovMode *p, QMainWindow *) { return QVariant(p->cutZeroAsT()); },
         QVariant(true)},
        {TestOp::CutOneAsA, "cutOneAsA", [](CKovMode *p, QMainWindow *) { return QVariant(p->cutOneAsA()); },
         QVariant(true)},
        {TestOp::CutNineAsN, "cutNineAsN", [](CKovMode *p, QMainWindow *) { return QVariant(p->cutNineAsN()); },
         QVariant(true)},
        {TestOp::Wpm, "wpm", [](CKovMode *p, QMainWindow *) { return QVariant(p->wpm()); }, QVariant(25.0)},
        {TestOp::Cpm, "cpm", [](CKovMode *p, QMainWindow *) { return QVariant(p->cpm()); }, QVariant(125.0)},
        {TestOp::SetWpm, "setWpm", [](CKovMode *p, QMainWindow *) { return QVariant(p->setWpm(30.0)); },
         QVariant(true)},
        {TestOp::SetCpm, "setCpm", [](CKovMode *p, QMainWindow *) { return QVariant(p->setCpm(150.0)); },
         QVariant(true)},
        {TestOp::OptionFlag, "optionFlag", [](CKovMode *p, QMainWindow *) { return QVariant(p->optionFlag()); },
         QVariant(true)},
        {TestOp::InstallControls, "installControls",
         [](CKovMode *p, QMainWindow *h) {
             p->installControls(h, false);
             // The pointer is tested first because a mode starts without a control widget, as the
             // rxControlWidget row shows. A parent means that the widget was really placed in the
             // window.
             return QVariant(p->m_pRxControls && p->m_pRxControls->parent() != nullptr);
         },
         QVariant(true)},
        {TestOp::RemoveControls, "removeControls",
         [](CKovMode *p, QMainWindow *h) {
             // Each row gets a mode of its own, so nothing has been installed at this point:
             // removing controls that were never added must do no harm.
             p->removeControls(h, false);
             return QVariant();
         },
         QVariant()},
        {TestOp::RxControlWidget, "rxControlWidget",
         [](CKovMode *p, QMainWindow *) { return QVariant(p->rxControlWidget() == nullptr); }, QVariant(true)},
        {TestOp::TxControlWidget, "txControlWidget",
         [](CKovMode *p, QMainWindow *) { return QVariant(p->txControlWidget() == nullptr); }, QVariant(true)},
        {TestOp::HandleTextCommand, "handleTextCommand",
         [](CKovMode *p, QMainWindow *) { return QVariant(QByteArray(p->handleTextCommand("HELLO"))); },
         QVariant(QByteArray("HELLO"))},
        {TestOp::SetTxOn, "setTxOn",
         [](CKovMode *p, QMainWindow *) {
             p->setTxOn(true, false);
             return QVariant(p->m_bTxOn);
         },
         QVariant(true)},
        {TestOp::IsTxOn, "isTxOn", [](CKovMode *p, QMainWindow *) { return QVariant(p->isTxOn()); }, QVariant(false)},
    };
    return s_calls;
}

} // namespace

// Qt Test calls initTestCase() first, then the test slots in the order they are declared, then
// cleanupTestCase(); a slot ending in _data supplies the rows for the slot of the same name. The
// tests share the host window, the loaded library and the scratch folder, while each makes its own
// modes and deletes them before it ends.
class TestModePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void registeredUnderItsName();
    void onlyTheCExportsAreVisible();
    void initWithoutHostGivesNull();
    void initParentsAndDeleteDestroys();
    void hostDestroysThroughVirtualDestructor();
    void operationsThroughBase_data();
    void operationsThroughBase();
    void signalsAcrossLibrary();
    void modeChangedQueuedToOtherThread();
    void commandChainAcrossLibrary();
    void derivedSeesFrequencyCommands();
    void settingsRoundTripCommaLocale();
    void settingsFailures();
    void fullDiskKeepsTheOldSettings_data();
    void fullDiskKeepsTheOldSettings();
    void copiedTextsOutliveLibrary();

private:
    CKovMode *create();

    QTemporaryDir m_scratch;
    QString m_stUserData;
    // Parent of the modes made by create(). It is deleted by hand in cleanupTestCase(), because
    // that has to happen while the library is still loaded.
    QMainWindow *m_pHost = nullptr;
    // Has to stay loaded as long as any mode from it exists, since the modes' virtual functions
    // and destructors are code inside the library.
    QLibrary m_library;
    // Both function pointers point into m_library and are valid only until it is unloaded.
    KovModeInitFunc m_pInit = nullptr;
    KovModeDeleteFunc m_pDelete = nullptr;
};

CKovMode *TestModePlugin::create()
{
    // The caller deletes the mode. If a check fails first and the test returns early, the mode
    // stays a child of m_pHost and goes with it in cleanupTestCase().
    return m_pInit(0, m_pHost, "");
}

void TestModePlugin::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    // Keep every file of this test below the scratch folder, also when the
    // test runs outside its isolating wrapper.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_scratch.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_scratch.filePath(QStringLiteral("data"))));
    m_stUserData = m_scratch.filePath(QStringLiteral("user"));
    QVERIFY(QDir().mkpath(m_stUserData));
    // Comes after the environment is redirected, so that the registry entry lands in the scratch
    // folder too.
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_stUserData);
    // A user folder looked up earlier would otherwise stay in use; the check below makes sure the
    // new one is in force before a test writes settings.
    resetFolderCache();
    QCOMPARE(userDataDir(), m_stUserData);

    loadModePlugins(testdirs::testPluginDir());
    const SModePluginInfo info = modeRegistry().value(QStringLiteral("RTTY"));
    // The pattern without its first character is the file suffix: from a pattern such as "*.so",
    // mid(1) leaves ".so" and the expected name is "TestMode.so".
    QCOMPARE(info.fileName, QStringLiteral("TestMode") + modePluginFilePattern().mid(1));
    m_library.setFileName(testdirs::testPluginDir("/") + info.fileName);
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    // The cast checks nothing, so the function types must match what the plug-in exports.
    // resolve() gives null for a symbol that is not there, which the checks below catch before the
    // first call.
    m_pInit = reinterpret_cast<KovModeInitFunc>(m_library.resolve(KOVA_MODE_INIT_SYMBOL));
    m_pDelete = reinterpret_cast<KovModeDeleteFunc>(m_library.resolve(KOVA_MODE_DELETE_SYMBOL));
    QVERIFY(m_pInit);
    QVERIFY(m_pDelete);
    m_pHost = new QMainWindow;
}

void TestModePlugin::cleanupTestCase()
{
    // Must come before unload(): destroying a leftover mode runs the plug-in's destructor, which
    // has to be still in memory.
    delete m_pHost; // takes any mode still parented to it along
    m_pHost = nullptr;
    QVERIFY(m_library.unload());
    // settingsRoundTripCommaLocale() changes both locales and skips its own reset when one of its
    // checks fails, so they are put back here as well.
    std::setlocale(LC_NUMERIC, "");
    QLocale::setDefault(QLocale::c());
}

void TestModePlugin::registeredUnderItsName()
{
    const SModePluginInfo info = modeRegistry().value(QStringLiteral("RTTY"));
    QCOMPARE(info.title, QStringLiteral("RTTY"));
    QCOMPARE(info.name, QStringLiteral("RTTY"));
    // The variant without GetName goes by its file name; without Delete
    // nothing is registered.
    QVERIFY(modeRegistry().contains(QStringLiteral("TestModeNoName")));
    // Looked up under two keys, because a plug-in can be registered under the name it reports or,
    // lacking one, under its file name.
    QVERIFY(!modeRegistry().contains(QStringLiteral("NODELETE")));
    QVERIFY(!modeRegistry().contains(QStringLiteral("TestModeNoDelete")));
    // The scan leaves no library loaded: ours is the only user.
    QLibrary probe(testdirs::testPluginDir("/TestModeNoName"));
    QVERIFY(!probe.isLoaded());
}

// The plug-in's copy of the interface code stays private to it, so two
// plug-ins (or a plug-in and the program) never resolve each other's copy.
void TestModePlugin::onlyTheCExportsAreVisible()
{
    // Shows first that lookups in this library work, so a null result below means that the symbol
    // is hidden and not that resolving failed.
    QVERIFY(m_library.resolve(KOVA_MODE_GETNAME_SYMBOL));
#if defined(__GNUC__) && !defined(_WIN32)
    // These are names as GCC and Clang mangle them, hence the condition around the loop. "Eyyyy"
    // stands for the four unsigned 64-bit parameters of onCommand(). Keep the strings in step with
    // the declarations, since a name that no longer matches does not resolve either.
    for (const char *pHidden :
         {"_ZN8CKovMode9onCommandEyyyy", "_ZN8CKovMode16staticMetaObjectE", "_ZN13CKovCmdTarget16staticMetaObjectE"}) {
        QVERIFY2(!m_library.resolve(pHidden), pHidden);
    }
#endif
}

void TestModePlugin::initWithoutHostGivesNull()
{
    // Without a host window there is nothing to parent the mode to, so init must give null and not
    // a mode that nobody owns.
    QCOMPARE(m_pInit(0, nullptr, ""), nullptr);
}

void TestModePlugin::initParentsAndDeleteDestroys()
{
    // A QPointer turns null when its object is destroyed, which is how the check after m_pDelete()
    // can tell that the mode is really gone.
    QPointer<CKovMode> pMode = create();
    QVERIFY(pMode);
    QCOMPARE(pMode->parent(), static_cast<QObject *>(m_pHost));
    QCOMPARE(pMode->objectName(), QStringLiteral("TestMode"));
    // The plug-in's class derives from the host's CKovMode: same class name
    // and the same signal list, from the plug-in's own copy of the code.
    const QMetaObject *pBase = pMode->metaObject()->superClass();
    QVERIFY(pBase);
    QCOMPARE(QByteArray(pBase->className()), QByteArray("CKovMode"));
    // The equal counts also make the index loop valid: it uses the plug-in's indexes on the host's
    // meta-object.
    QCOMPARE(pBase->methodCount(), CKovMode::staticMetaObject.methodCount());
    // Starts at methodOffset(), the first method that CKovMode adds itself, so inherited methods
    // are left out. The order counts as well as the text, because both sides are read at the same
    // index.
    for (int i = pBase->methodOffset(); i < pBase->methodCount(); ++i)
        QCOMPARE(pBase->method(i).methodSignature(), CKovMode::staticMetaObject.method(i).methodSignature());
    m_pDelete(pMode);
    QVERIFY(pMode.isNull());
    // Deleting null must be accepted and do nothing.
    m_pDelete(nullptr);
}

void TestModePlugin::hostDestroysThroughVirtualDestructor()
{
    CKovMode *pMode = create();
    // The flag selects the side: false installs the receive controls, true the transmit controls.
    pMode->installControls(m_pHost, false);
    pMode->installControls(m_pHost, true);
    // Taken before the mode is deleted, because afterwards the widgets can no longer be asked for;
    // the guarded pointers then show whether they went with it.
    QPointer<QWidget> pRx = pMode->rxControlWidget();
    QPointer<QWidget> pTx = pMode->txControlWidget();
    QVERIFY(pRx && pTx);
    QCOMPARE(pRx->parentWidget(), m_pHost->statusBar());
    QVERIFY(m_pHost->statusBar()->findChild<QLabel *>(QStringLiteral("TestModeRx")));
    pMode->removeControls(m_pHost, false);
    pMode->removeControls(m_pHost, true);
    QVERIFY(!m_pHost->statusBar()->findChild<QLabel *>(QStringLiteral("TestModeRx")));
    // Only the derived destructor deletes the control widgets.
    delete pMode;
    // Null here means that the delete through the base pointer reached the plug-in's own
    // destructor. A destructor that was not virtual across the border would leave both widgets
    // behind.
    QVERIFY(pRx.isNull());
    QVERIFY(pTx.isNull());
}

void TestModePlugin::operationsThroughBase_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < opCalls().size(); ++i)
        QTest::newRow(opCalls().at(i).pName) << i;
}

// Each call through CKovMode* must land in the plug-in's operation of the
// same place in the order.
void TestModePlugin::operationsThroughBase()
{
    QFETCH(int, index);
    // Fails as soon as an operation is added without a table row, so that none goes untested.
    QCOMPARE(opCalls().size(), int(TestOp::Count));
    const SOpCall &op = opCalls().at(index);
    QCOMPARE(op.iOp, index + 1);
    CKovMode *pMode = create();
    // A new mode has recorded nothing, so the number read after the call must come from that call
    // and not from the constructor.
    QCOMPARE(takeLastOp(pMode), qint64(0));
    const QVariant vResult = op.call(pMode, m_pHost);
    // If the virtual tables of host and plug-in were out of step, the call would land in a
    // neighbouring operation and give that one's number, even where the results happen to be
    // equal.
    QCOMPARE(takeLastOp(pMode), qint64(op.iOp));
    if (op.vExpected.isValid())
        QCOMPARE(vResult, op.vExpected);
    delete pMode;
}

void TestModePlugin::signalsAcrossLibrary()
{
    CKovMode *pMode = create();
    QString stChars;
    QList<QPair<uint, uint>> aData;
    QStringList aEvents;
    QList<CKovMode *> aChanged;
    QString stCheckedCall;
    double dCheckedFrequency = 0.0;
    // The lambdas below hold references to local variables. Deleting the mode at the end of the
    // test cuts the connections while those variables still exist.
    QObject::connect(pMode, &CKovMode::signalCharReceived, m_pHost, [&](QChar ch) { stChars += ch; });
    QObject::connect(pMode, &CKovMode::signalDataReceived, m_pHost, [&](uint32_t d, uint32_t s) {
        aData.append({d, s});
    });
    QObject::connect(pMode, &CKovMode::signalModeChanged, m_pHost, [&](CKovMode *p) { aChanged << p; });
    QObject::connect(pMode, &CKovMode::signalPTTChanged, m_pHost,
                     [&](QObject *p, bool b) { aEvents << QStringLiteral("ptt %1 %2").arg(p == pMode).arg(b); });
    QObject::connect(pMode, &CKovMode::signalTxChanged, m_pHost,
                     [&](QObject *p, bool b) { aEvents << QStringLiteral("tx %1 %2").arg(p == pMode).arg(b); });
    QObject::connect(pMode, &CKovMode::signalStopAutoCQ, m_pHost, [&] { aEvents << QStringLiteral("stop"); });
    QObject::connect(
        pMode, &CKovMode::signalCheckCall, m_pHost,
        [&](QString stCall, double dFq, bool, int &iResult) {
            stCheckedCall = stCall;
            dCheckedFrequency = dFq;
            // The answer goes back through the reference, so the mode needs it as soon as the emit
            // returns. That takes a direct connection; the 5 shows up again below as the data pair
            // (5, 2).
            iResult = 5;
        },
        Qt::DirectConnection);
    // Four characters: A, B, C and the control mark 0xB0. signalGetChar and signalGetData draw
    // from this one queue, so a character taken through one is gone for the other.
    QString stQueue = QStringLiteral("AB") + QChar(0x43) + QChar(0xB0);
    QObject::connect(
        pMode, &CKovMode::signalGetChar, m_pHost,
        [&](quint32 *pNext) {
            // The code goes into both the low and the high 16 bits: 'A' (0x41) becomes 0x00410041.
            // With an empty queue *pNext keeps the value the mode gave it, which is how the mode
            // learns that there is nothing to send.
            if (!stQueue.isEmpty())
                *pNext = stQueue.at(0).unicode() | (quint32(stQueue.at(0).unicode()) << 16);
            stQueue.remove(0, 1);
        },
        Qt::DirectConnection);
    QObject::connect(
        pMode, &CKovMode::signalGetData, m_pHost,
        [&](uint32_t *pData, uint32_t *pCommand) {
            // Leaves both outputs as the mode set them when nothing is queued.
            if (stQueue.isEmpty())
                return;
            const QChar ch = stQueue.at(0);
            stQueue.remove(0, 1);
            *pData = ch.unicode();
            *pCommand = (ch == QChar(0xB0) || ch == QChar(0xAE)) ? 1u : 0u;
        },
        Qt::DirectConnection);

    short aBlock[16];
    for (int i = 0; i < 10; ++i) {
        // Block i holds the value 100 + i throughout, so each received pair can be traced to its
        // block: block 0 gives (100, 1) and block 9 gives (109, 1).
        std::fill(std::begin(aBlock), std::end(aBlock), short(100 + i));
        QCOMPARE(pMode->processRxSamples(aBlock, 16), 16);
    }
    QCOMPARE(stChars, QStringLiteral("abcdefghij"));
    // Ten pairs from the ten blocks and one more from the answer to the call check.
    QCOMPARE(aData.size(), 11);
    QCOMPARE(aData.at(0), qMakePair(100u, 1u));
    QCOMPARE(aData.at(9), qMakePair(109u, 1u));
    QCOMPARE(aData.at(10), qMakePair(5u, 2u)); // the host's answer to the check
    QCOMPARE(stCheckedCall, QStringLiteral("DL1ABC"));
    QCOMPARE(dCheckedFrequency, 14074.0);
    // 10 blocks of 16 samples.
    QCOMPARE(pMode->onCommand(TestCmd::RxSamples, 0, 0, 0), qint64(160));

    pMode->setRxFrequency(1234.0, false);
    QCOMPARE(aChanged, QList<CKovMode *> {pMode});

    pMode->setTxOn(true, true);
    pMode->setTxOn(false, true);
    // The first number is 1 if the signal carried this mode as its sender, the second is the new
    // state. The order is part of the check: PTT is reported before the transmit state, both when
    // switching on and when switching off.
    QCOMPARE(aEvents, QStringList({"ptt 1 1", "tx 1 1", "ptt 1 0", "tx 1 0"}));
    aEvents.clear();

    // Transmit: A through signalGetChar, B through signalGetData, C, then the
    // control mark, then nothing (silence).
    const QList<QChar> expected = {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C'), QChar(0xB0), QChar()};
    for (const QChar ch : expected) {
        // Filled with -1, which is neither silence nor the marker, so samples the mode fails to
        // write are noticed.
        std::fill(std::begin(aBlock), std::end(aBlock), short(-1));
        QCOMPARE(pMode->getTxSamples(aBlock, 16), 16);
        if (ch.isNull()) {
            QVERIFY(std::all_of(std::begin(aBlock), std::end(aBlock), [](short s) { return s == 0; }));
        } else {
            QCOMPARE(aBlock[0], kTestTxMarker);
            // The last sample is checked to show that the character code fills the block right to
            // its end.
            QCOMPARE(aBlock[15], short(ch.unicode()));
        }
    }
    QCOMPARE(aEvents, QStringList({"stop"}));
    // A, B, C and the control mark count as characters; the silent block does not.
    QCOMPARE(pMode->onCommand(TestCmd::TxChars, 0, 0, 0), qint64(4));
    delete pMode;
}

void TestModePlugin::modeChangedQueuedToOtherThread()
{
    CKovMode *pMode = create();
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    CKovMode *pSeen = nullptr;
    QObject::connect(pMode, &CKovMode::signalModeChanged, &receiver, [&](CKovMode *p) {
        // Runs in the other thread. No lock is needed, because the test reads pSeen after
        // thread.wait() has returned, when this thread has finished.
        pSeen = p;
        thread.quit();
    });
    thread.start();
    // The receiver lives in another thread, so Qt queues the signal there, and the CKovMode
    // pointer has to be a type Qt can store in an event. If it is never delivered, quit() is not
    // called and the wait below gives up after 10 seconds.
    pMode->setRxFrequency(800.0, true); // emitted inside the plug-in
    QVERIFY(thread.wait(10000));
    QCOMPARE(pSeen, pMode);
    delete pMode;
}

void TestModePlugin::commandChainAcrossLibrary()
{
    CKovMode *pMode = create();
    CRecordingTarget next;
    // Command 0 sets the next target of the chain and command 1 returns it; the pointer travels as
    // an integer. The target is not owned by the mode: here it is a local object that outlives it.
    QCOMPARE(pMode->onCommand(0, quint64(quintptr(&next)), 0, 0), 1);
    QCOMPARE(pMode->onCommand(1, 0, 0, 0), qint64(quintptr(&next)));
    // 89 goes on through the plug-in's forwardCommand to the host's target.
    QCOMPARE(pMode->onCommand(89, 42, 0, 0), 1);
    QCOMPARE(takeLastOp(pMode), qint64(TestOp::ForwardCommand));
    QCOMPARE(next.m_uCommand, quint64(89));
    QCOMPARE(next.m_uP1, quint64(42));
    QCOMPARE(pMode->onCommand(10, 0, 0, 0), 10000);
    QCOMPARE(pMode->onCommand(62, 0, 0, 0), 11025);
    // A negative number has to pass through an unsigned parameter: -5 is widened to 64 bits with
    // its sign, stored by command 104, and must come back from 105 as -5.
    QCOMPARE(pMode->onCommand(104, quint64(qint64(-5)), 0, 0), 1);
    QCOMPARE(pMode->onCommand(105, 0, 0, 0), -5);

    // A host target in front of the mode hands commands down the chain.
    CKovCmdTarget front;
    front.onCommand(0, quint64(quintptr(pMode)), 0, 0);
    // front is a plain command target, so the 0 and the changed frequency both come from the mode
    // behind it.
    QCOMPARE(front.forwardCommand(67, 1500, 0, 0), 0);
    QCOMPARE(pMode->rxFrequency(), 1500.0);
    delete pMode;
}

// Commands the base leaves to the modes reach the plug-in's own handling.
void TestModePlugin::derivedSeesFrequencyCommands()
{
    CKovMode *pMode = create();
    QSignalSpy spy(pMode, &CKovMode::signalModeChanged);
    QCOMPARE(pMode->onCommand(67, 1500, 0, 0), 0);
    QCOMPARE(pMode->rxFrequency(), 1500.0);
    QCOMPARE(spy.size(), 1); // acted on after the base stored it
    // The command carries just the address of the text, so the byte array has to stay alive during
    // the call. The lower-case keyword is deliberate variety: tst_modehost.cpp sends "RXFQ:" in
    // capitals.
    const QByteArray baText("txfq:900");
    QCOMPARE(pMode->onCommand(114, quint64(quintptr(baText.constData())), 0, 0), 0);
    QCOMPARE(pMode->txFrequency(), 900.0);
    QCOMPARE(pMode->onCommand(110, 650, 0, 0), 0);
    QCOMPARE(pMode->onCommand(TestCmd::CwPitch, 0, 0, 0), 650);
    delete pMode;
}

void TestModePlugin::settingsRoundTripCommaLocale()
{
    // The environment's default numeric locale, which loading returns to.
    std::setlocale(LC_NUMERIC, "");
    // Copied into a byte array, since the text setlocale() returns may be overwritten by the next
    // call.
    const QByteArray baDefault = std::setlocale(LC_NUMERIC, nullptr);

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Gives an empty name if the system has no such locale. The test then goes on with the German
    // Qt locale alone and skips the checks that need baComma.
    const QByteArray baComma = selectCommaNumericLocale(m_scratch.path());
    if (baComma.isEmpty())
        qWarning("No comma-decimal C locale here; only the Qt default locale is German");

    CKovMode *pMode = create();
    // Values with decimals, so that a comma would show: printed in a comma locale, 1234.5 would be
    // saved as "1234,50".
    pMode->setRxFrequency(1234.5, true);
    pMode->setTxFrequency(987.25, true);
    pMode->setRxLocked(true);
    QCOMPARE(modeSettingsFilePath(pMode), m_stUserData + QStringLiteral("/TestMode.JSON"));
    QVERIFY(saveModeSettings(pMode));
    QCOMPARE(takeLastOp(pMode), qint64(TestOp::SaveSettings));
    // Saving puts back the locale it found.
    if (!baComma.isEmpty())
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), baComma);
    delete pMode;

    const QString stPath = m_stUserData + QStringLiteral("/TestMode.JSON");
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray baJson = file.readAll();
    file.close();
    QVERIFY2(baJson.contains("\n    \""), baJson.constData()); // indented
    const QJsonObject jo = QJsonDocument::fromJson(baJson).object();
    // Saved as text with two decimals and a point, although a comma locale may have been active
    // during the save.
    QCOMPARE(jo.value(QLatin1String("rxText")).toString(), QStringLiteral("1234.50"));
    QCOMPARE(jo.value(QLatin1String("txFrequency")).toDouble(), 987.25);

    if (!baComma.isEmpty())
        QVERIFY(std::setlocale(LC_NUMERIC, baComma.constData()));
    CKovMode *pLoaded = create();
    QVERIFY(loadModeSettings(pLoaded));
    // Read back from the text "1234.50". Parsed with a comma as the decimal sign, the number would
    // end at the point and give 1234.
    QCOMPARE(pLoaded->rxFrequency(), 1234.5);
    QCOMPARE(pLoaded->txFrequency(), 987.25);
    QVERIFY(pLoaded->isRxLocked());
    // Loading differs from saving here: it leaves the environment's default locale and not the one
    // it found, so the comparison is with baDefault.
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), baDefault);
    delete pLoaded;

    // A second save empties the file first: nothing of a longer old text
    // survives after the new one.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Spaces are allowed after a JSON object, so leftovers of this text would still parse. The
    // size check below is what finds them: a file not emptied first would keep its 4096 bytes.
    file.write(QByteArray(4096, ' '));
    file.close();
    CKovMode *pAgain = create();
    QVERIFY(saveModeSettings(pAgain));
    delete pAgain;
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray baAgain = file.readAll();
    file.close();
    QVERIFY(baAgain.size() < 200);
    QVERIFY(QJsonDocument::fromJson(baAgain).isObject());

    std::setlocale(LC_NUMERIC, "");
    QLocale::setDefault(QLocale::c());
}

void TestModePlugin::settingsFailures()
{
    // Missing file: loadSettings is not called, the defaults stay.
    CKovMode *pMode = create();
    pMode->setObjectName(QStringLiteral("Absent"));
    // Locked as a telltale: a call of loadSettings() with an empty object would unlock the mode,
    // as the next case shows.
    pMode->setRxLocked(true);
    QVERIFY(!loadModeSettings(pMode));
    QVERIFY(takeLastOp(pMode) != qint64(TestOp::LoadSettings));
    QVERIFY(pMode->isRxLocked());

    // Not JSON: loadSettings gets an empty object (which unlocks the test mode).
    QFile broken(m_stUserData + QStringLiteral("/Broken.JSON"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    pMode->setObjectName(QStringLiteral("Broken"));
    QVERIFY(loadModeSettings(pMode));
    QVERIFY(!pMode->isRxLocked());

    // An empty object name has no settings file.
    pMode->setObjectName(QString());
    QVERIFY(modeSettingsFilePath(pMode).isEmpty());
    QVERIFY(!saveModeSettings(pMode));
    QVERIFY(!loadModeSettings(pMode));
    QVERIFY(QDir(m_stUserData).entryList({QStringLiteral(".JSON")}, QDir::Files).isEmpty());

    // A file that cannot be opened is skipped without calling saveSettings.
    QVERIFY(QDir(m_stUserData).mkdir(QStringLiteral("Blocked.JSON")));
    // A folder now has the name of the settings file, so opening it for writing fails.
    pMode->setObjectName(QStringLiteral("Blocked"));
    takeLastOp(pMode);
    QVERIFY(!saveModeSettings(pMode));
    QVERIFY(takeLastOp(pMode) != qint64(TestOp::SaveSettings));
    delete pMode;
}

void TestModePlugin::fullDiskKeepsTheOldSettings_data()
{
    QTest::addColumn<int>("textLength");
    // Both lengths are far beyond the 200 bytes allowed below, but the write error turns up at
    // different moments: for the short text when the buffer is flushed, for the long one already
    // while writing.
    QTest::newRow("short settings") << 1000;
    QTest::newRow("long settings") << 40000;
}

void TestModePlugin::fullDiskKeepsTheOldSettings()
{
    QFETCH(int, textLength);
    CLongSettingsMode mode(textLength);
    const QString stPath = modeSettingsFilePath(&mode);
    const QByteArray baOld = R"({"text": "old"})";
    QFile file(stPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(baOld);
    file.close();
    // The warning is expected, and required too: Qt Test fails the test if an announced message
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write mode settings")));
    // Starts as true, so the check below passes only if the save itself reported a failure.
    bool bSaved = true;
    {
        // Files may grow to 200 bytes only: the write fails half-way.
        const kovatest::FileSizeLimit limit(200);
        QVERIFY(limit.isSet());
        bSaved = saveModeSettings(&mode);
    }
    QVERIFY(!bSaved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old text of 15 bytes must be there unchanged: a failed save may neither shorten nor
    // empty the file.
    QCOMPARE(file.readAll(), baOld);
    file.close();
    // The wildcard also catches a half-written file left beside the settings under a longer name.
    QCOMPARE(QDir(m_stUserData).entryList({QStringLiteral("LongSettings*")}, QDir::Files),
             QStringList {QStringLiteral("LongSettings.JSON")});
}

// A text a mode returns may live in the library's constant data; the host's
// copy must stay readable after the library is gone.
void TestModePlugin::copiedTextsOutliveLibrary()
{
    // Declared outside the block so that they are still there to be read when the library has been
    // unloaded.
    QString stSub;
    QString stName;
    QString stDescription;
    {
        // This variant and not TestMode, which m_library keeps loaded for the whole run; here
        // unload() has to remove the library for good.
        QLibrary library(testdirs::testPluginDir("/TestModeNoName"));
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        auto pInit = reinterpret_cast<KovModeInitFunc>(library.resolve(KOVA_MODE_INIT_SYMBOL));
        QVERIFY(pInit);
        CKovMode *pMode = pInit(0, m_pHost, "");
        // An ordinary QString copy shares its data with the original, and the data of a string
        // literal lies in the library. hostOwnedCopy() has to give the text memory of its own.
        stSub = hostOwnedCopy(pMode->subModeName());
        stName = hostOwnedCopy(pMode->objectName());
        stDescription = hostOwnedCopy(pMode->description());
        QVERIFY(hostOwnedCopy(pMode->modeName()) == pMode->modeName());
        // Different addresses show that the characters were really copied and not just shared.
        QVERIFY(stSub.constData() != pMode->subModeName().constData());
        // Has to come before unload(), as the destructor is code of this library.
        delete pMode;
        QVERIFY(library.unload());
    }
    // Comparing reads the characters, so a copy that still pointed into the library would touch
    // memory that is no longer mapped.
    QCOMPARE(stSub, QStringLiteral("TestModeNoName-A"));
    QCOMPARE(stName, QStringLiteral("TestModeNoName"));
    QCOMPARE(stDescription, QStringLiteral("test mode"));
    // The copy keeps null as null.
    QVERIFY(hostOwnedCopy(QString()).isNull());
    QVERIFY(hostOwnedCopy(QStringLiteral("")).isEmpty());
}

QTEST_MAIN(TestModePlugin)
#include "tst_modeplugin.moc"

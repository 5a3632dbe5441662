// What QML code is given of dialogs and devices (KovDialogs): the save-file
// dialog against a fake platform helper, and the serial port over a socat
// pseudo-terminal pair mapped as COM7, with its number formats checked
// against the C library.

#include "catdrivers/framework/catportnames.h"
#include "config/settings.h"
#include "contest/qmlserialport.h"
#include "platform/scriptedprompt.h"
#include "tests/catdrivers/hamlibtools.h"

#include <QApplication>
#include <QFileDialog>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSerialPort>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <qpa/qplatformdialoghelper.h>

#include <cstdio>
#include <memory>

namespace {

// A platform dialog that records what it is told and is confirmed or
// cancelled by the test.
class FakeFileHelper : public QPlatformFileDialogHelper
{
public:
    // The helper is created through the factory, out of the test's reach, so it leaves its address
    // here for the test to find.
    FakeFileHelper() { s_pLast = this; }
    ~FakeFileHelper() override
    {
        // Only the newest helper clears the pointer. An older one that is destroyed later must not
        // wipe out its successor's entry.
        if (s_pLast == this)
            s_pLast = nullptr;
    }
    // Returns at once: a test drives the dialog through signals and must not be held in a modal
    // loop.
    void exec() override {}
    bool show(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent) override
    {
        m_bShown = true;
        m_flags = flags;
        m_modality = modality;
        m_pParent = parent;
        // True tells the caller that a native dialog is showing.
        return true;
    }
    void hide() override { m_bShown = false; }
    bool defaultNameFilterDisables() const override { return false; }
    void setDirectory(const QUrl &) override {}
    QUrl directory() const override { return {}; }
    void selectFile(const QUrl &) override {}
    // Hands out what the test has put into m_lSelected; left empty, it stands for a confirmation
    // without a file.
    QList<QUrl> selectedFiles() const override { return m_lSelected; }
    void setFilter() override { ++m_iFilterCalls; }
    void selectNameFilter(const QString &) override {}
    QString selectedNameFilter() const override { return {}; }

    bool m_bShown = false;
    Qt::WindowFlags m_flags;
    Qt::WindowModality m_modality = Qt::NonModal;
    QWindow *m_pParent = nullptr;
    int m_iFilterCalls = 0;
    QList<QUrl> m_lSelected;
    // Not owning, and null once the newest helper is destroyed. A test must fetch it while its
    // dialog is alive.
    static FakeFileHelper *s_pLast;
};
FakeFileHelper *FakeFileHelper::s_pLast = nullptr;

// Each call gives a new helper, which belongs to the caller; nothing in the tests deletes it.
QPlatformFileDialogHelper *makeFake()
{
    return new FakeFileHelper;
}

// A factory that yields no helper is not the same as no factory: this one makes the dialog
// invalid, while a null factory brings in the widget dialog.
QPlatformFileDialogHelper *makeNone()
{
    return nullptr;
}

// COM7 is the device, in the CAT framework's port map.
void mapCom7(const QString &stDevice)
{
    // The settings object is local, so the entry is written to the file when the function ends,
    // before a test opens the port.
    QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("CatSerialPorts/COM7"), stDevice);
}

QString sttyOf(const QString &stDevice)
{
    return peer::run(QStringLiteral("stty"), {QStringLiteral("-F"), stDevice, QStringLiteral("-a")});
}

// Reads what arrives at the other end within the time.
QByteArray readAtOtherEnd(QSerialPort &other, int iMs = 300)
{
    QByteArray ba;
    QElapsedTimer t;
    t.start();
    // Runs for the whole time even when data came early. That way surplus bytes show up too, and
    // an empty result means silence for iMs milliseconds.
    while (t.elapsed() < iMs) {
        if (other.waitForReadyRead(20))
            ba += other.readAll();
    }
    return ba;
}

QByteArray cFormat(const QByteArray &baFormat, const QList<quint32> &l)
{
    char buf[512];
    // value() gives 0 for a number that is missing, so short lists are fine here. All three are
    // always passed, and printf ignores those that the format doesn't use.
    const quint32 a = l.value(0);
    const quint32 b = l.value(1);
    const quint32 c = l.value(2);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"
    std::snprintf(buf, sizeof buf, baFormat.constData(), a, b, c);
#pragma GCC diagnostic pop
    // Ends at the first zero byte: "%c%c%c" with 90, 65, 0 gives "ZA". formatSerialNumbers() has
    // to stop there as well to compare equal.
    return QByteArray(buf);
}

} // namespace

class TstQmlDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileDialogTitleNotifiesOnChange();
    void fileDialogAcceptTwice();
    void fileDialogEmptyFolderAndName();
    void fileDialogCloseGivesNoSignal();
    void fileDialogWithoutHelper();
    void fileDialogFromQml();
    void fileDialogBackedByWidgets();

    void formatRefused_data();
    void formatRefused();
    void formatLikePrintf_data();
    void formatLikePrintf();

    void openSendsAndReceives();
    void settingsFromPortIni();
    void disabledPortStaysClosed();
    void folderSetAgainDoesNotReload();

private:
    // One directory for the whole run, so each serial port test takes a folder name of its own and
    // doesn't read another's port.ini.
    QTemporaryDir m_dir;
    // Made in init() and deleted in cleanup(). Each entry in its queue answers one dialog.
    ScriptedUserPrompt *m_pPrompt = nullptr;
    // A member rather than a local, so that cleanup() ends the pair after the test's port objects
    // are gone, also when a check fails halfway.
    std::unique_ptr<hamlib::PtyPair> m_pPty;
};

void TstQmlDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before anything reads or writes settings, so that the run works on a file in the
    // temporary directory.
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    // Once per process is enough; the KovDialogs import in fileDialogFromQml() depends on it.
    registerKovDialogTypes();
}

void TstQmlDialogs::init()
{
    m_pPrompt = new ScriptedUserPrompt;
    // Set before a test constructs its dialog. Tests that want another factory replace it first
    // and create the dialog afterwards.
    CFileDialogCore::setHelperFactory(&makeFake);
}

void TstQmlDialogs::cleanup()
{
    // Runs after failed and skipped tests too, so no factory is carried over into the next one.
    CFileDialogCore::setHelperFactory(nullptr);
    m_pPty.reset();
    delete m_pPrompt;
    m_pPrompt = nullptr;
}

void TstQmlDialogs::fileDialogTitleNotifiesOnChange()
{
    FileSaveDialog dlg;
    QVERIFY(dlg.valid());
    QSignalSpy spy(&dlg, &FileSaveDialog::titleChanged);
    // A new dialog's title is already empty, so setting it empty is no change. The same holds for
    // a repeated title and a repeated filter list.
    dlg.setTitle(QString());
    QCOMPARE(spy.count(), 0);
    dlg.setTitle(QStringLiteral("Save log"));
    dlg.setTitle(QStringLiteral("Save log"));
    QCOMPARE(spy.count(), 1);
    QSignalSpy filters(&dlg, &FileSaveDialog::nameFiltersChanged);
    dlg.setNameFilters({QStringLiteral("Text (*.txt)")});
    dlg.setNameFilters({QStringLiteral("Text (*.txt)")});
    QCOMPARE(filters.count(), 1);
}

void TstQmlDialogs::fileDialogAcceptTwice()
{
    FileSaveDialog dlg;
    dlg.setTitle(QStringLiteral("Save log"));
    dlg.setNameFilters({QStringLiteral("ADIF (*.adi)")});
    dlg.setFolder(m_dir.path());
    dlg.setFilename(QStringLiteral("log.adi"));
    // Already there before the first open(), and the same helper serves both rounds of the loop.
    FakeFileHelper *pHelper = FakeFileHelper::s_pLast;
    QVERIFY(pHelper);
    QSignalSpy urls(&dlg, &FileSaveDialog::fileUrlChanged);
    QSignalSpy accepted(&dlg, &FileSaveDialog::accepted);
    const QUrl chosen = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("log.adi")));
    pHelper->m_lSelected = {chosen};
    for (int i = 0; i < 2; ++i) {
        dlg.open();
        QVERIFY(pHelper->m_bShown);
        QCOMPARE(pHelper->m_modality, Qt::WindowModal);
        // The title hint goes with a title; fileDialogEmptyFolderAndName() checks that it is
        // missing without one.
        QVERIFY(pHelper->m_flags & Qt::WindowTitleHint);
        const QSharedPointer<QFileDialogOptions> pOptions = pHelper->options();
        QCOMPARE(pOptions->acceptMode(), QFileDialogOptions::AcceptSave);
        QCOMPARE(pOptions->fileMode(), QFileDialogOptions::AnyFile);
        QCOMPARE(pOptions->windowTitle(), QStringLiteral("Save log"));
        QCOMPARE(pOptions->nameFilters(), QStringList {QStringLiteral("ADIF (*.adi)")});
        QCOMPARE(pOptions->initialDirectory(), QUrl::fromLocalFile(m_dir.path()));
        // The name goes in as it is, not joined to the folder, which is passed separately as the
        // initial directory.
        QCOMPARE(pOptions->initiallySelectedFiles(), QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("log.adi"))});
        // Plays the platform's part. The dialog must then hide the helper itself, as the fake
        // doesn't do so on its own signal.
        emit pHelper->accept();
        QVERIFY(!pHelper->m_bShown);
    }
    // The second round chooses the same URL, so fileUrlChanged() stays at one while accepted()
    // comes each time.
    QCOMPARE(urls.count(), 1);
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(dlg.fileUrl(), chosen);
    // One setFilter() for each open(), so options changed between two openings would reach the
    // platform.
    QCOMPARE(pHelper->m_iFilterCalls, 2);
}

void TstQmlDialogs::fileDialogEmptyFolderAndName()
{
    FileSaveDialog dlg;
    dlg.open();
    FakeFileHelper *pHelper = FakeFileHelper::s_pLast;
    QVERIFY(pHelper->m_bShown);
    QVERIFY(!(pHelper->m_flags & Qt::WindowTitleHint));
    QVERIFY(pHelper->options()->initialDirectory().isEmpty());
    // An empty name still gives a list of one entry, an empty URL, not an empty list.
    QCOMPARE(pHelper->options()->initiallySelectedFiles(), QList<QUrl> {QUrl()});
    QVERIFY(!pHelper->m_pParent);
    // No file chosen: fileUrl stays, accepted() still comes.
    QSignalSpy accepted(&dlg, &FileSaveDialog::accepted);
    emit pHelper->accept();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(dlg.fileUrl().isEmpty());
}

void TstQmlDialogs::fileDialogCloseGivesNoSignal()
{
    FileSaveDialog dlg;
    QSignalSpy accepted(&dlg, &FileSaveDialog::accepted);
    QSignalSpy rejected(&dlg, &FileSaveDialog::rejected);
    dlg.open();
    FakeFileHelper *pHelper = FakeFileHelper::s_pLast;
    // Closing from the program is not the user's answer, so the helper is hidden without
    // accepted() or rejected(). The reject below, which comes from the platform, does give a
    // signal.
    dlg.close();
    QVERIFY(!pHelper->m_bShown);
    QCOMPARE(accepted.count() + rejected.count(), 0);
    dlg.open();
    emit pHelper->reject();
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!pHelper->m_bShown);
}

void TstQmlDialogs::fileDialogWithoutHelper()
{
    CFileDialogCore::setHelperFactory(&makeNone);
    FileSaveDialog dlg;
    QVERIFY(!dlg.valid());
    QSignalSpy accepted(&dlg, &FileSaveDialog::accepted);
    QSignalSpy rejected(&dlg, &FileSaveDialog::rejected);
    dlg.open();
    dlg.close();
    // Called by name through the meta-object; without a helper there is no dialog to confirm, so
    // even a direct call stays silent.
    QMetaObject::invokeMethod(&dlg, "accept");
    QMetaObject::invokeMethod(&dlg, "reject");
    QCOMPARE(accepted.count() + rejected.count(), 0);
    CQmlSerialPort port;
    QVERIFY(!port.valid());
    // open() belongs to the file dialog part, while openDLG() opens the serial port. Without a
    // helper it only has to return.
    port.open();
}

void TstQmlDialogs::fileDialogFromQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.5\nimport KovDialogs 1.0\nItem {\n"
                      "  property alias dialog: d\n  property alias port: p\n"
                      "  FileSaveDialog { id: d; title: 'Export'; folder: '/tmp' }\n"
                      "  SerialPort { id: p; title: 'Port' }\n}\n",
                      QUrl(QStringLiteral("file:///dialogs.qml")));
    // Declared after the engine and the component, so the objects are destroyed before the engine
    // they live in.
    std::unique_ptr<QObject> pRoot(component.create());
    QVERIFY2(pRoot, qPrintable(component.errorString()));
    auto *pDialog = qvariant_cast<QObject *>(pRoot->property("dialog"));
    QVERIFY(qobject_cast<FileSaveDialog *>(pDialog));
    QCOMPARE(pDialog->property("title").toString(), QStringLiteral("Export"));
    QVERIFY(pDialog->property("valid").toBool());
    QVERIFY(qobject_cast<CQmlSerialPort *>(qvariant_cast<QObject *>(pRoot->property("port"))));
}

void TstQmlDialogs::fileDialogBackedByWidgets()
{
    // Without a native dialog of the platform the widget dialog serves.
    CFileDialogCore::setHelperFactory(nullptr);
    FileSaveDialog dlg;
    QVERIFY(dlg.valid());
    dlg.setTitle(QStringLiteral("Export"));
    dlg.setFolder(m_dir.path());
    dlg.setFilename(QStringLiteral("out.txt"));
    dlg.setNameFilters({QStringLiteral("Text (*.txt)")});
    QSignalSpy accepted(&dlg, &FileSaveDialog::accepted);
    dlg.open();
    QFileDialog *pShown = nullptr;
    // The widget dialog isn't handed out, so it is looked for among the top-level windows; the
    // visibility check passes over dialogs that are not open.
    for (QWidget *pWidget : QApplication::topLevelWidgets()) {
        if (auto *pFile = qobject_cast<QFileDialog *>(pWidget); pFile && pFile->isVisible())
            pShown = pFile;
    }
    QVERIFY(pShown);
    QCOMPARE(pShown->windowTitle(), QStringLiteral("Export"));
    QCOMPARE(pShown->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(pShown->windowModality(), Qt::WindowModal);
    QCOMPARE(pShown->directory().absolutePath(), QDir(m_dir.path()).absolutePath());
    pShown->selectFile(m_dir.filePath(QStringLiteral("out.txt")));
    // Called by name because QFileDialog declares accept() protected. No test creates out.txt, so
    // the question about overwriting a file doesn't come up and block the test.
    QMetaObject::invokeMethod(pShown, "accept");
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!pShown->isVisible());
    QCOMPARE(dlg.fileUrl(), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("out.txt"))));
}

void TstQmlDialogs::formatRefused_data()
{
    QTest::addColumn<QString>("stFormat");
    QTest::addColumn<QList<quint32>>("lNumbers");
    // printf would take the number for an address and read from it; %n in the next row would even
    // write there.
    QTest::newRow("string") << QStringLiteral("%s") << QList<quint32> {1};
    QTest::newRow("count") << QStringLiteral("%n") << QList<quint32> {1};
    // Two numbers are given, enough for both width and value, so the star itself is what gets
    // refused.
    QTest::newRow("width from the arguments") << QStringLiteral("%*d") << QList<quint32> {3, 1};
    QTest::newRow("too few numbers") << QStringLiteral("%d %d") << QList<quint32> {1};
    // Width and precision may go up to 64: "%064u" and "%.64x" are accepted in
    // formatLikePrintf_data(), 99 and 65 are not.
    QTest::newRow("width above 64") << QStringLiteral("%99d") << QList<quint32> {1};
    QTest::newRow("precision above 64") << QStringLiteral("%.65u") << QList<quint32> {1};
    QTest::newRow("length modifier") << QStringLiteral("%ld") << QList<quint32> {1};
    QTest::newRow("lone percent at the end") << QStringLiteral("abc%") << QList<quint32> {1};
    QTest::newRow("floating point") << QStringLiteral("%f") << QList<quint32> {1};
}

void TstQmlDialogs::formatRefused()
{
    QFETCH(QString, stFormat);
    QFETCH(QList<quint32>, lNumbers);
    // Filled beforehand so that the check can see it being emptied; a refused format must not
    // leave old bytes to be sent.
    QByteArray ba = "untouched";
    QVERIFY(!formatSerialNumbers(stFormat, lNumbers, ba));
    QVERIFY(ba.isEmpty());
}

void TstQmlDialogs::formatLikePrintf_data()
{
    QTest::addColumn<QByteArray>("baFormat");
    QTest::addColumn<QList<quint32>>("lNumbers");
    // The largest value shows whether the conversion is signed: %d has to print -1, %u 4294967295.
    const QList<quint32> three {4294967295u, 255, 7};
    // Flags, widths and precisions in combinations where the C rules are easy to miss. With 90 and
    // 65, "%+d|% d" gives "+90| 65" and "%%%u%%" gives "%90%".
    const char *const formats[] = {"M%03u",  "%d",     "%i %u",     "%+d|% d",    "%-6x|", "%#x %#X",
                                   "%#o",    "%.5d",   "%8.3o|",    "%-+5d|",     "%05d",  "%-05u|",
                                   "%%%u%%", "%c%c%c", "%3c|%-3c|", "%#.0o %.0u", "%064u", "%.64x",
                                   "%0 5d|", "% +d",   "a%Xb%xc",   "%u",         "x%.0xy"};
    for (const char *psz : formats) {
        QTest::newRow((QByteArray(psz) + " 90").constData()) << QByteArray(psz) << QList<quint32> {90, 65, 0};
        QTest::newRow((QByteArray(psz) + " max").constData()) << QByteArray(psz) << three;
    }
    // Zero has rules of its own: precision 0 prints no digit, and # adds no prefix to it, so the
    // result is "|0|0".
    QTest::newRow("zero") << QByteArray("%.0d|%#x|%#o") << QList<quint32> {0, 0, 0};
}

void TstQmlDialogs::formatLikePrintf()
{
    QFETCH(QByteArray, baFormat);
    QFETCH(QList<quint32>, lNumbers);
    QByteArray ba;
    QVERIFY(formatSerialNumbers(QString::fromLatin1(baFormat), lNumbers, ba));
    // The C library is the measure, so a new format needs no expected text written by hand.
    QCOMPARE(ba, cFormat(baFormat, lNumbers));
}

void TstQmlDialogs::openSendsAndReceives()
{
    if (!peer::available(QStringLiteral("socat")))
        QSKIP("needs socat (scripts/install-deps)");
    m_pPty = std::make_unique<hamlib::PtyPair>(m_dir.path(), QStringLiteral("send"));
    QVERIFY(m_pPty->isValid());
    // The port under test gets one end as COM7; the test itself opens the other end further down.
    mapCom7(m_pPty->rigEnd());
    const QString stFolder = m_dir.filePath(QStringLiteral("sendplugin"));
    QVERIFY(QDir().mkpath(stFolder));
    {
        // The block ends the QSettings object and so writes the file before setFolder() reads it.
        QSettings ini(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("port"), 7);
        ini.setValue(QStringLiteral("BaudRate"), 3);
    }
    CQmlSerialPort port;
    port.setFolder(stFolder);
    QCOMPARE(port.settings().iPort, 7);

    // All three signals write to one list, which shows their order among each other; separate
    // spies would only count them.
    QStringList lOrder;
    connect(&port, &CQmlSerialPort::comPortError, this, [&](const QString &st) { lOrder << "error " + st; });
    connect(&port, &CQmlSerialPort::comPortStateChanged, this,
            [&](int i) { lOrder << QStringLiteral("state %1").arg(i); });
    connect(&port, &CQmlSerialPort::accepted, this, [&] { lOrder << QStringLiteral("accepted"); });
    // Exactly one answer, so just one dialog is accepted.
    m_pPrompt->m_qDialogs.enqueue(true);
    port.openDLG();
    // State 0 stands for an open port, and accepted() comes last, when the port can already be
    // used.
    QCOMPARE(lOrder.join(QLatin1Char('|')), QStringLiteral("error OK|state 0|accepted"));
    QVERIFY(port.port().isOpen());
    QCOMPARE(m_pPrompt->m_lEntries.last().stTitle, QStringLiteral("selectPortDlg"));
    // The accepted settings went back into the folder's file.
    QCOMPARE(QSettings(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat).value("port").toInt(), 7);

    QSerialPort other(m_pPty->radioEnd());
    QVERIFY(other.open(QIODevice::ReadWrite));
    // The doubled backslash leaves the two characters \r in the format, as QML code may pass them;
    // the port turns them into a carriage return. 90 with %03u becomes 090.
    port.sendFormatedData(QStringLiteral("M%03u\\r"), 90);
    QCOMPARE(readAtOtherEnd(other), QByteArray("M090\r"));
    // Without a format the numbers are written one after the other with nothing in between: 1 and
    // 23 give "123".
    port.sendFormatedData(QString(), 1, 23);
    QCOMPARE(readAtOtherEnd(other), QByteArray("123"));
    // Refused formats and a text that starts with a zero byte send nothing.
    port.sendFormatedData(QStringLiteral("%s"), 1);
    port.sendFormatedData(QStringLiteral("%n"), 1);
    port.sendFormatedData(QStringLiteral("%*d"), 1, 2);
    // Three conversions but two numbers: nothing is sent, not even the part that could be filled.
    port.sendFormatedData(QStringLiteral("%d%d%d"), 1, 2);
    port.sendFormatedData(QStringLiteral("%c"), 0);
    port.sendFormatedData(QStringLiteral("%99d"), 1);
    port.sendData(QByteArray());
    // A single wait covers all the calls since the last read; a byte from any one of them would
    // show here.
    QCOMPARE(readAtOtherEnd(other), QByteArray());
    port.sendFormatedData(QStringLiteral("%u,%u,%u,%u,%u\\n"), 1, 2, 3, 4, 5);
    QCOMPARE(readAtOtherEnd(other), QByteArray("1,2,3,4,5\n"));

    // Bytes from the device arrive in comDataReady.
    QSignalSpy data(&port, &CQmlSerialPort::comDataReady);
    other.write("AZ=123\r");
    other.flush();
    // The bytes may come in several signals, so they are joined before the comparison.
    // QTRY_COMPARE calls this again until the text is complete.
    const auto received = [&data] {
        QByteArray ba;
        for (const QList<QVariant> &args : data)
            ba += args.at(0).toByteArray();
        return ba;
    };
    QTRY_COMPARE(received(), QByteArray("AZ=123\r"));

    // close() hides the file dialog and keeps the port.
    port.close();
    QVERIFY(port.port().isOpen());
}

void TstQmlDialogs::settingsFromPortIni()
{
    if (!peer::available(QStringLiteral("socat")) || !peer::available(QStringLiteral("stty")))
        QSKIP("needs socat and stty (scripts/install-deps)");
    m_pPty = std::make_unique<hamlib::PtyPair>(m_dir.path(), QStringLiteral("ini"));
    QVERIFY(m_pPty->isValid());
    mapCom7(m_pPty->rigEnd());
    const QString stFolder = m_dir.filePath(QStringLiteral("iniplugin"));
    QVERIFY(QDir().mkpath(stFolder));
    {
        QSettings ini(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("port"), 7);
        // The file holds plain numbers, not the values themselves: the 8, 5 and 9 here must reach
        // the device as 4800 baud, two stop bits and no parity.
        ini.setValue(QStringLiteral("BaudRate"), 8);
        ini.setValue(QStringLiteral("StopBits"), 5);
        ini.setValue(QStringLiteral("Parity"), 9);
        ini.setValue(QStringLiteral("Azimut"), 17);
        ini.setValue(QStringLiteral("ShowMoveTo"), true);
    }
    CQmlSerialPort port;
    port.setFolder(stFolder);
    QCOMPARE(port.offsetAzimut(), 17);
    QVERIFY(port.showMoveTo());
    // This key is not in the file, so the value stays false.
    QVERIFY(!port.showOffset());
    m_pPrompt->m_qDialogs.enqueue(true);
    port.openDLG();
    QVERIFY(port.port().isOpen());
    // Asks the terminal itself while the port is still open, so the check doesn't rest on what the
    // port object reports about itself.
    const QString stStty = sttyOf(m_pPty->rigEnd());
    QVERIFY2(stStty.contains(QStringLiteral("speed 4800 baud")), qPrintable(stStty));
    // stty puts a minus before a setting that is off. The leading space finds the setting without
    // it, and the second test rules out the other form.
    QVERIFY2(stStty.contains(QStringLiteral(" cstopb")) && !stStty.contains(QStringLiteral("-cstopb")),
             qPrintable(stStty));
    QVERIFY2(stStty.contains(QStringLiteral("-parenb")), qPrintable(stStty));
    // No key for the data bits was written, so 8 is what the port uses by default.
    QVERIFY2(stStty.contains(QStringLiteral(" cs8")), qPrintable(stStty));
}

void TstQmlDialogs::disabledPortStaysClosed()
{
    const QString stFolder = m_dir.filePath(QStringLiteral("disabledplugin"));
    QVERIFY(QDir().mkpath(stFolder));
    {
        QSettings ini(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("port"), 7);
        ini.setValue(QStringLiteral("Disabled"), true);
    }
    CQmlSerialPort port;
    port.setFolder(stFolder);
    QStringList lOrder;
    connect(&port, &CQmlSerialPort::comPortError, this, [&](const QString &st) { lOrder << "error " + st; });
    connect(&port, &CQmlSerialPort::comPortStateChanged, this,
            [&](int i) { lOrder << QStringLiteral("state %1").arg(i); });
    connect(&port, &CQmlSerialPort::accepted, this, [&] { lOrder << QStringLiteral("accepted"); });
    connect(&port, &CQmlSerialPort::rejected, this, [&] { lOrder << QStringLiteral("rejected"); });
    m_pPrompt->m_qDialogs.enqueue(true);
    port.openDLG();
    // The dialog was accepted, so accepted() comes although the port stays closed. State 1 reports
    // that, and no error text is sent.
    QCOMPARE(lOrder, (QStringList {"state 1", "accepted"}));
    QVERIFY(!port.port().isOpen());
    // Sending on a closed port only has to return.
    port.sendData("nothing");
    // Cancelled: rejected() and nothing else.
    lOrder.clear();
    // The queue is empty by now, which the prompt treats as a cancelled dialog.
    port.openDLG();
    QCOMPARE(lOrder, QStringList {QStringLiteral("rejected")});

    // A device that is not there: the port's error, then 1, then accepted.
    {
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        // The path lies in the temporary directory and is never created, so opening it must fail.
        ini.setValue(QStringLiteral("CatSerialPorts/COM9"), m_dir.filePath(QStringLiteral("no-such-device")));
    }
    {
        QSettings ini(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("port"), 9);
        ini.setValue(QStringLiteral("Disabled"), false);
    }
    // A new object, because setting the same folder on the old one would not read the changed file
    // again.
    CQmlSerialPort missing;
    missing.setFolder(stFolder);
    QStringList lMissing;
    connect(&missing, &CQmlSerialPort::comPortError, this, [&](const QString &st) { lMissing << "error " + st; });
    connect(&missing, &CQmlSerialPort::comPortStateChanged, this,
            [&](int i) { lMissing << QStringLiteral("state %1").arg(i); });
    connect(&missing, &CQmlSerialPort::accepted, this, [&] { lMissing << QStringLiteral("accepted"); });
    m_pPrompt->m_qDialogs.enqueue(true);
    missing.openDLG();
    // State 1 comes twice, once before the error and once after it, so a handler has to cope with
    // the same state being repeated.
    QCOMPARE(lMissing.join(QLatin1Char('|')),
             QStringLiteral("state 1|error No such file or directory|state 1|accepted"));
    QVERIFY(!missing.port().isOpen());
}

void TstQmlDialogs::folderSetAgainDoesNotReload()
{
    const QString stFolder = m_dir.filePath(QStringLiteral("againplugin"));
    QVERIFY(QDir().mkpath(stFolder));
    // The temporary object writes the file at the end of this statement, in time for setFolder()
    // below.
    QSettings(stFolder + QStringLiteral("/port.ini"), QSettings::IniFormat).setValue(QStringLiteral("Azimut"), 30);
    CQmlSerialPort port;
    QSignalSpy spy(&port, &CQmlSerialPort::folderChanged);
    port.setFolder(stFolder);
    QCOMPARE(port.offsetAzimut(), 30);
    // Differs from the 30 in the file, so reading it again would show up as 30 in the next check.
    port.setOffsetAzimut(45);
    port.setFolder(stFolder);
    QCOMPARE(port.offsetAzimut(), 45);
    QCOMPARE(spy.count(), 1);
    // A folder that does not exist is stored and loads nothing.
    port.setFolder(m_dir.filePath(QStringLiteral("missing")));
    QCOMPARE(port.offsetAzimut(), 45);
    QCOMPARE(spy.count(), 2);
    // Neither folder supplied a port number, so the default of 1 is still there.
    QCOMPARE(port.settings().iPort, 1);
}

// The full application is needed here because fileDialogBackedByWidgets() shows a real
// QFileDialog.
QTEST_MAIN(TstQmlDialogs)
#include "tst_qmldialogs.moc"

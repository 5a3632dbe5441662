// CAT docks in the real main window with the real RigFlexRadio.so on fake
// radios on pseudo-terminals: the dock the window builds at start loads its
// driver, the radio's reports reach the panel, a spectrum bound to the CAT
// keys the radio, macro CAT tags reach the line, the spectrum title bar
// picks the VFO, and a name with "/" survives a restart. Any failed
// connection by text fails the test.

#include "app/catwidgetdock.h"
#include "app/hub/managerslotsignal.h"
#include "app/mainwindow.h"
#include "cathost/bandswidget.h"
#include "cathost/catdrivercatalogue.h"
#include "cathost/cattitlebar.h"
#include "cathost/vfodigits.h"
#include "config/settings.h"
#include "platform/folders.h"
#include "platform/installregistry.h"
#include "platform/scriptedprompt.h"
#include "spectrum/spectrumwidget.h"
#include "tests/common/testdirs.h"

#include "tests/catdrivers/fakeradio.h"
#include "tests/common/messagerecorder.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A main window without a logbook or a sound server says so.
void allowBareWindow(kovatest::MessageRecorder &recorder)
{
    // Called right after the recorder is made and before the window, so that both messages are
    // already allowed when the window's start-up produces them.
    recorder.allow(QStringLiteral("QSqlQuery::exec: database not open"));
    recorder.allow(QStringLiteral("pa_context_connect() failed"));
}

} // namespace

// The folder, the driver files and the two fake radios are shared by the test functions; each
// function builds its own main window on a fresh settings file. "Flex A" talks to m_radioKenwood
// through COM41 and "Flex ZZ" to m_radioZz through COM42.
class TstCatDock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void realDriverInTheMainWindow();
    void spectrumTitleBar();
    void startUpDockAfterRestart();

private:
    void writeIni(const QString &stText);
    CCatTitleBar *catBar(MainWindow &window, const QString &stName);

    QTemporaryDir m_dir;
    FakeRadio m_radioKenwood;
    FakeRadio m_radioZz;
};

// Lays out the user folder that the windows will read: port map, driver list and driver settings.
// All of it has to be in place before the first MainWindow is built.
void TstCatDock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_radioKenwood.isValid() && m_radioZz.isValid());
    InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dir.path());
    // The folder cache is dropped after the registry value is set, so the user data folder is
    // looked up anew and leads to m_dir.
    resetFolderCache();
    setSettingsFile(m_dir.filePath(QStringLiteral("Kova4.ini")));
    CatDriverCatalogue::setFolder(testdirs::binDir("/CatDLLs"));
    {
        // Maps COM numbers to the pseudo-terminals. The block destroys the QSettings object, which
        // writes the file out before a driver needs it.
        QSettings ini(m_dir.filePath(QCoreApplication::applicationName() + ".ini"), QSettings::IniFormat);
        ini.setValue("CatSerialPorts/COM41", m_radioKenwood.slaveName());
        ini.setValue("CatSerialPorts/COM42", m_radioZz.slaveName());
    }
    // Both entries name the same library, so one driver is tried with two sets of settings.
    const QJsonArray list {
        QJsonObject {{"Name", "Flex A"}, {"DllName", "RigFlexRadio.so"}, {"Description", "Kenwood commands"}},
        QJsonObject {{"Name", "Flex ZZ"}, {"DllName", "RigFlexRadio.so"}, {"Description", "ZZ commands"}},
    };
    QFile fileList(m_dir.filePath("CatList.json"));
    QVERIFY(fileList.open(QIODevice::WriteOnly));
    fileList.write(QJsonDocument(list).toJson());
    fileList.close();
    // Each entry is keyed by the name used in the list above. iComPort 41 leads through "COM41" to
    // the Kenwood radio's terminal. Only "Flex A" has bPTTviaCat set, and it is the one the test
    // keys with "TX;" and "RX;".
    const QJsonArray settings {
        QJsonObject {
            {"Flex A", QJsonObject {{"imodelID", 0}, {"iComPort", 41}, {"iBaudRate", 3}, {"bPTTviaCat", true}}}},
        QJsonObject {{"Flex ZZ", QJsonObject {{"imodelID", 3}, {"iComPort", 42}, {"iBaudRate", 3}}}},
    };
    QFile fileDriver(m_dir.filePath("RigFlexRadio.json"));
    QVERIFY(fileDriver.open(QIODevice::WriteOnly));
    fileDriver.write(QJsonDocument(QJsonObject {{"Settings", settings}}).toJson());
}

// Runs before each test function and cuts the settings back to the call sign, so a dock stored by
// one function does not appear in the next one's window.
void TstCatDock::init()
{
    writeIni(QString());
}

// Replaces the whole file with the call sign and stText. The text is INI source, so a space in a
// group name is written as %20. The sync comes after the close, so that the settings layer meets
// the complete file and not a half-written one.
void TstCatDock::writeIni(const QString &stText)
{
    QFile file(m_dir.filePath(QStringLiteral("Kova4.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Personal%20data]\ncall=DL1TST\n");
    file.write(stText.toUtf8());
    file.close();
    Settings().sync();
}

// Accepts a bar only if it carries the requested name, and otherwise returns null, so that a bar
// of another CAT cannot pass for the one under test.
CCatTitleBar *TstCatDock::catBar(MainWindow &window, const QString &stName)
{
    auto *pBar = window.catTitleBar(stName);
    return pBar && pBar->catName() == stName ? pBar : nullptr;
}

void TstCatDock::realDriverInTheMainWindow()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    // Written before the window is built, because this test wants the dock to come from the stored
    // settings and not from a call.
    writeIni(QStringLiteral("[CAT_SettingsData]\nSpectrumTitleBar\\Flex%20A\\dllCatName=Flex A\n"));
    MainWindow window;
    CCatTitleBar *pBar = catBar(window, QStringLiteral("Flex A"));
    QVERIFY(pBar);
    QVERIFY(qobject_cast<CCatWidgetDock *>(pBar->parentWidget()));
    QVERIFY(pBar->isDriverLoaded());
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is ON"));
    QCOMPARE(pBar->nameLabel()->styleSheet(), QStringLiteral("color: #99ff99"));
    QVERIFY(pBar->bandsPanel());
    QCOMPARE(pBar->bandsPanel()->objectName(), QStringLiteral("Bands_Flex A"));

    // The radio's frequency on the panel, no spectrum bound yet.
    QVERIFY(m_radioKenwood.waitFor("FA;"));
    // Sent only after the driver has asked with "FA;". The eleven digits are hertz: 00014074000 is
    // 14074000, shown as 14.074.000. The answer travels through the event loop, hence the retrying
    // comparison.
    m_radioKenwood.reply("FA00014074000;");
    QTRY_COMPARE(pBar->bandsPanel()->vfoFq(1), 14074000.0);
    QCOMPARE(VfoDigits::lcdText(pBar->bandsPanel()->vfoFq(1)).trimmed(), QStringLiteral("14.074.000"));

    // A real spectrum bound to the CAT keys the radio.
    auto *pSpectrum = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
    QVERIFY(pSpectrum);
    pSpectrum->slotSWBindCatChanged(QStringLiteral("Flex A"));
    QCOMPARE(pSpectrum->catBar(), pBar);
    // Emptied so that the checks for "TX;" and "RX;" look at traffic from the keying below and not
    // at earlier bytes.
    m_radioKenwood.m_baReceived.clear();
    pSpectrum->slotPTTChanged(nullptr, true, 1000.0);
    QVERIFY(m_radioKenwood.waitFor("TX;"));
    pSpectrum->slotPTTChanged(nullptr, false, 1000.0);
    QVERIFY(m_radioKenwood.waitFor("RX;"));

    // The CW button twice.
    m_radioKenwood.m_baReceived.clear();
    pBar->modeButton(2)->click();
    pBar->modeButton(2)->click();
    QVERIFY(m_radioKenwood.waitFor("MD3;"));
    QVERIFY(m_radioKenwood.waitFor("MD7;"));
    // The two waits alone would pass in either order; the positions show that the first click sent
    // "MD3;" and the second "MD7;".
    QVERIFY(m_radioKenwood.m_baReceived.indexOf("MD3;") < m_radioKenwood.m_baReceived.indexOf("MD7;"));
    QVERIFY(pSpectrum->isLsb());

    // A macro's hexadecimal CAT tag puts its bytes on the line.
    m_radioKenwood.m_baReceived.clear();
    // The tag's six hexadecimal pairs must arrive as six raw bytes, without the spaces and not as
    // text.
    window.runSingleMacro(QStringLiteral("<CATCMDHEX:fe fe 94 e0 03 fd>"));
    QVERIFY(m_radioKenwood.waitFor(QByteArray::fromHex("fefe94e003fd")));
    window.runSingleMacro(QStringLiteral("<CATCMD:PS;>"));
    // The spy starts after the "PS;" macro, so it counts the two macros below. The count of 1
    // shows that "FA;" was signalled and that the mode tag sent no CAT command.
    QSignalSpy tags(&window, &MainWindow::signalCatSendCatCommand);
    window.runSingleMacro(QStringLiteral("<CATCMD:FA;>"));
    window.runSingleMacro(QStringLiteral("<MODE:FT8>"));
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags.at(0).at(0).toString(), QStringLiteral("FA;"));
    QCOMPARE(tags.at(0).at(1).toBool(), false);

    // Released: "CAT is OFF".
    pBar->unloadCatDriver();
    QCOMPARE(pBar->stateLabel()->toolTip(), QStringLiteral("CAT is OFF"));
    // Qt reports a failed text-based connection only at run time, as a warning with this prefix.
    // Checked last, it covers the window's start and the steps above.
    QVERIFY(recorder.texts().filter(QStringLiteral("QObject::connect")).isEmpty());
}

void TstCatDock::spectrumTitleBar()
{
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    MainWindow window;
    {
        Settings settings;
        settings.beginGroup(QStringLiteral("CAT_SettingsData/SpectrumTitleBar"));
        settings.setValue(QStringLiteral("Flex ZZ/dllCatName"), QStringLiteral("Flex ZZ"));
        // Here the dock is added to a running window, unlike in the test before. The settings
        // object is passed while it stands in the SpectrumTitleBar group, where "Flex ZZ" was just
        // written.
        window.createCatDock(&settings, QStringLiteral("Flex ZZ"));
    }
    CCatTitleBar *pCat = catBar(window, QStringLiteral("Flex ZZ"));
    QVERIFY(pCat);
    QVERIFY(pCat->isDriverLoaded());
    auto *pSpectrum = window.findChild<SpectrumWidget *>(QStringLiteral("SpectrumWidget"));
    QVERIFY(pSpectrum);
    // Two bars of the same class are in play: pBar sits on the spectrum, pCat on the CAT dock. The
    // steps below act on one and look for the effect on the other.
    auto *pBar = qobject_cast<CCatTitleBar *>(pSpectrum->titleBar());
    QVERIFY(pBar);
    QVERIFY(pBar->catList() && pBar->vfoList());
    QVERIFY(!pBar->catList()->isEnabled());
    QCOMPARE(pBar->vfoList()->itemText(1), QStringLiteral("VFO-B"));
    pSpectrum->slotSWBindCatChanged(QStringLiteral("Flex ZZ"));
    QCOMPARE(pSpectrum->catBar(), pCat);

    // "VFO-B": the spectrum, the driver (ZZ commands) and the panel.
    QSignalSpy index(pCat, &CSpectrumTitleBar::signalSetVfoIndex);
    m_radioZz.m_baReceived.clear();
    // The list counts from 0 and the VFOs from 1, so entry 1 is VFO 2. The spy sits on pCat, which
    // shows that a choice made on the spectrum's bar reached the CAT's bar.
    pBar->vfoList()->setCurrentIndex(1);
    QCOMPARE(pSpectrum->curVfo(), 2);
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.at(0).at(0).value<QObject *>(), pCat);
    QCOMPARE(index.at(0).at(1).toInt(), 2);
    QVERIFY(pCat->bandsPanel());
    QCOMPARE(pCat->bandsPanel()->currentVfo(), 2);
    QVERIFY2(m_radioZz.waitFor("ZZSW1;"), m_radioZz.m_baReceived.constData());

    // A CAT chosen in some bar refills every CAT list; nothing is rebound.
    QSignalSpy rebinds(pBar, &CSpectrumTitleBar::signalSWBindCatChanged);
    emit CManagerSlotSignal::instance()->signalSSBindCatChanged(pCat, QStringLiteral("Flex ZZ"));
    QStringList items;
    for (int i = 0; i < pBar->catList()->count(); ++i)
        items << pBar->catList()->itemText(i);
    // Sorted so that the test does not depend on the order of the docks; " N/A " comes first
    // because of its leading space.
    items.sort();
    QCOMPARE(items, (QStringList {" N/A ", "Flex ZZ"}));
    QCOMPARE(pBar->catList()->currentText(), QStringLiteral("Flex ZZ"));
    // Refilling the list also changes its current entry, and this must not be taken for a user's
    // choice and bind the spectrum again.
    QCOMPARE(rebinds.size(), 0);
    emit CManagerSlotSignal::instance()->signalSSBindCatChanged(pCat, QStringLiteral("no dock"));
    // A name that is not in the list leaves it without a selection, while the spectrum keeps the
    // CAT it was bound to.
    QCOMPARE(pBar->catList()->currentIndex(), -1);
    QCOMPARE(pSpectrum->catBar(), pCat);

    // "Audio": audio frequencies with the green ball, RF with the red one.
    const QImage green = QIcon(QStringLiteral(":/res/16x16/bullet_ball_green.png")).pixmap(16).toImage();
    const QImage red = QIcon(QStringLiteral(":/res/16x16/bullet_ball_red.png")).pixmap(16).toImage();
    QCOMPARE(pBar->audioButton()->icon().pixmap(16).toImage(), red);
    pBar->audioButton()->click();
    QVERIFY(pSpectrum->isZeroBeat());
    QVERIFY(pBar->audioButton()->isChecked());
    QCOMPARE(pBar->audioButton()->icon().pixmap(16).toImage(), green);
    pBar->audioButton()->click();
    QVERIFY(!pSpectrum->isZeroBeat());
    QVERIFY(!pBar->audioButton()->isChecked());
    QCOMPARE(pBar->audioButton()->icon().pixmap(16).toImage(), red);
    QVERIFY(recorder.texts().filter(QStringLiteral("QObject::connect")).isEmpty());
}

// The start-up dock " N/A " keeps one group through a restart.
void TstCatDock::startUpDockAfterRestart()
{
    // The first run starts without a CAT group in the settings; the second starts from whatever
    // the first one left there. A name read back wrongly would show up as a different or an
    // additional dock.
    kovatest::MessageRecorder recorder;
    allowBareWindow(recorder);
    ScriptedUserPrompt prompt;
    for (int iRun = 0; iRun < 2; ++iRun) {
        MainWindow window;
        QStringList names;
        for (CCatWidgetDock *pDock : window.findChildren<CCatWidgetDock *>())
            names << pDock->objectName();
        QCOMPARE(names, QStringList {" N/A "});
        // Closed while the object still exists, then destroyed at the end of the pass, so the
        // second window starts after the first has gone.
        window.close();
    }
    Settings settings;
    settings.beginGroup(QStringLiteral("CAT_SettingsData/SpectrumTitleBar"));
    // A slash separates groups in QSettings, so " N/A " has to be stored with %2F. Unescaped it
    // would become a group " N" with "A " inside it, and this list would show " N".
    QCOMPARE(settings.childGroups(), QStringList {" N%2FA "});
}

QTEST_MAIN(TstCatDock)
#include "tst_catdock.moc"

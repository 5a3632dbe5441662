// The serial port dialog: the ports it offers ("COMn" by the CAT
// framework's port numbers, a socat pseudo-terminal mapped in the ini file
// as a real device), the number it gives back, the fall-backs without the
// stored port or without any port, the "NULL_" devices it never offers,
// the lists and their order, and the hidden world-map rows.

#include "app/widgets/selectportdlg.h"
#include "catdrivers/framework/catportnames.h"
#include "tests/catdrivers/hamlibtools.h"
#include "tests/common/messagerecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Runs the serial port dialog on port lists the tests control and compares its widgets and its
// public fields around OK and Cancel. The ports come either from g_lPorts, through
// setPortLister(), or from the framework's own list, whose ini group mapPorts() rewrites. Fields
// are set before show(), which brings them into the widgets, and are read back after pressOk().
// The lister and the ini file outlive a single dialog, so init() resets both before each test.
QComboBox *combo(SelectPortDlg &dlg, const char *pszName)
{
    return dlg.findChild<QComboBox *>(QString::fromLatin1(pszName));
}

QStringList items(QComboBox *pCombo)
{
    QStringList l;
    for (int i = 0; i < pCombo->count(); ++i)
        l << pCombo->itemText(i);
    return l;
}

// The ports a box offers, by name ("COMn"); each item shows more.
QStringList portNames(QComboBox *pCombo)
{
    QStringList l;
    // The item data holds the port number, so the comparison does not depend on the device text
    // shown behind the name.
    for (int i = 0; i < pCombo->count(); ++i)
        l << CatPortNames::displayName(pCombo->itemData(i).toInt());
    return l;
}

QString currentName(QComboBox *pCombo)
{
    // Meant for a box with a selection: without one currentData() is invalid and toInt() gives 0.
    return CatPortNames::displayName(pCombo->currentData().toInt());
}

// Sends a real press and release to the button, so the tests show the dialog before they call
// this. The fields are written by the time it returns.
void pressOk(SelectPortDlg &dlg)
{
    QPushButton *pOk = dlg.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    QTest::mouseClick(pOk, Qt::LeftButton);
}

// The ports a test hands the dialog in place of the system's.
QList<QPair<int, QString>> g_lPorts;
// Reads the global on each call, so a test changes the ports by assigning g_lPorts, as long as it
// does so before the dialog is shown.
QList<QPair<int, QString>> givenPorts()
{
    return g_lPorts;
}

// The ini map of the CAT framework ("COMn" = device), replaced whole.
void mapPorts(const QList<QPair<QString, QString>> &entries)
{
    QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
    // setValue() replaces only keys of the same name, so without this the entries of an earlier
    // test would stay. An empty list therefore clears the map.
    ini.remove(QStringLiteral("CatSerialPorts"));
    ini.beginGroup(QStringLiteral("CatSerialPorts"));
    for (const auto &e : entries)
        ini.setValue(e.first, e.second);
    ini.endGroup();
    // Writes the file at once, so that a reader opening it next finds the new map.
    ini.sync();
}
} // namespace

class TstSelectPortDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { m_pWarnings->check(); }

    void mappedPtyIsListedAndAccepted();
    void ptyAddedByPathGetsTheNextNumber();
    void noPortGivesEmptyListAndZero();
    void storedPortNotListedTakesTheFirst();
    void nullDevicesAreNeverListed();
    void listsAndStoredIndexes();
    void hiddenMapOptionsComeBackUnchanged();
    void shownMapOptionsAreEdited();
    void cancelKeepsTheValues();

private:
    std::unique_ptr<kovatest::MessageRecorder> m_pWarnings;
    // Deleted with its contents when the test object goes. Besides the pseudo-terminals it serves
    // as a prefix for device paths that are never created, since listing a port needs no real
    // device.
    QTemporaryDir m_dir;
};

void TstSelectPortDlg::initTestCase()
{
    m_pWarnings = std::make_unique<kovatest::MessageRecorder>();
    QCoreApplication::setApplicationName(QStringLiteral("Kova4"));
    QVERIFY(m_dir.isValid());
    // The folder may not exist yet on a fresh account; mkpath() makes the missing parents and
    // accepts a folder that is already there.
    QDir().mkpath(QFileInfo(CatPortNames::iniFile()).path());
}

void TstSelectPortDlg::init()
{
    // Done before a test and not after it, so a test that stops at a failed check still leaves the
    // next one a known start.
    mapPorts({});
    SelectPortDlg::setPortLister(nullptr);
}

void TstSelectPortDlg::mappedPtyIsListedAndAccepted()
{
    if (!peer::available(QStringLiteral("socat")))
        QSKIP("needs socat");
    // The framework's own list: the system's serial ports (numbered from 1)
    // and the ini entries, here two ends of a socat pseudo-terminal pair.
    QStringList lstExpected;
    // Read while the ini map is still empty, so only the system's ports are counted. Those below
    // 12 come before the two mapped ones: with system ports 1 and 2 the box should offer COM1,
    // COM2, COM12, COM40.
    for (const auto &port : CatPortNames::availablePorts()) {
        if (port.first < 12)
            lstExpected << CatPortNames::displayName(port.first);
    }
    hamlib::PtyPair pty(m_dir.path(), QStringLiteral("com12"));
    QVERIFY(pty.isValid());
    // The numbers lie far apart so that a port number cannot be mistaken for a position in the
    // list.
    mapPorts({{QStringLiteral("COM12"), pty.rigEnd()}, {QStringLiteral("COM40"), pty.radioEnd()}});
    lstExpected << QStringLiteral("COM12") << QStringLiteral("COM40");
    SelectPortDlg dlg(QStringLiteral("ignored"));
    dlg.m_iPortNr = 12;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // In port order, the stored one selected.
    QCOMPARE(portNames(combo(dlg, "comboPortNr")), lstExpected);
    QCOMPARE(currentName(combo(dlg, "comboPortNr")), QStringLiteral("COM12"));
    pressOk(dlg);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.m_iPortNr, 12);
    QCOMPARE(CatPortNames::devicePath(dlg.m_iPortNr), pty.rigEnd());
    // Choosing the next one by keyboard gives its number, and the framework
    // opens the same device for it.
    dlg.show();
    // m_iPortNr is still 12 from the first round, so the box starts at COM12 again.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    combo(dlg, "comboPortNr")->setFocus();
    // One key press moves by one item, not by one number: nothing lies between COM12 and COM40, so
    // the number jumps from 12 to 40.
    QTest::keyClick(combo(dlg, "comboPortNr"), Qt::Key_Down);
    QCOMPARE(currentName(combo(dlg, "comboPortNr")), QStringLiteral("COM40"));
    pressOk(dlg);
    QCOMPARE(dlg.m_iPortNr, 40);
    QCOMPARE(CatPortNames::devicePath(dlg.m_iPortNr), pty.radioEnd());
}

void TstSelectPortDlg::ptyAddedByPathGetsTheNextNumber()
{
    if (!peer::available(QStringLiteral("socat")))
        QSKIP("needs socat");
    hamlib::PtyPair pty(m_dir.path(), QStringLiteral("added"));
    QVERIFY(pty.isValid());
    // A high number is taken on purpose: the path added later must get the lowest free number, not
    // 41.
    mapPorts({{QStringLiteral("COM40"), pty.radioEnd()}});
    // Counts the ports below 40, taken to be numbered from 1 without gaps. With three of them the
    // added path becomes COM4, with none COM1.
    int nFixed = 0;
    for (const auto &port : CatPortNames::availablePorts())
        nFixed += port.first < 40 ? 1 : 0;
    SelectPortDlg dlg(QStringLiteral("ignored"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Each item names the device behind its number.
    QComboBox *pPorts = combo(dlg, "comboPortNr");
    const int i40 = pPorts->findData(40);
    // findData() gives -1 when the number is missing, and itemText(-1) would then compare an empty
    // string.
    QVERIFY(i40 >= 0);
    QCOMPARE(pPorts->itemText(i40), QStringLiteral("COM40 \u2014 ") + pty.radioEnd());
    // The operator types the other end's path and adds it.
    auto *pPath = dlg.findChild<QLineEdit *>(QStringLiteral("editDevicePath"));
    QVERIFY(pPath);
    QTest::keyClicks(pPath, pty.rigEnd());
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btnAddDevice")), Qt::LeftButton);
    const int iNew = nFixed + 1;
    // Adding also selects the new item, so OK returns its number without a further choice.
    QCOMPARE(currentName(pPorts), CatPortNames::displayName(iNew));
    QCOMPARE(pPorts->currentText(), CatPortNames::displayName(iNew) + QStringLiteral(" \u2014 ") + pty.rigEnd());
    QVERIFY(pPath->text().isEmpty());
    pressOk(dlg);
    QCOMPARE(dlg.m_iPortNr, iNew);
    // Kept: the ini file maps it, and adding it again gives the same number.
    QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
    // Read through a settings object of the test's own, under the same group and "COMn" key that
    // mapPorts() writes.
    QCOMPARE(ini.value(QStringLiteral("CatSerialPorts/COM%1").arg(iNew)).toString(), pty.rigEnd());
    QCOMPARE(CatPortNames::addDevicePath(pty.rigEnd()), iNew);
    QCOMPARE(CatPortNames::devicePath(iNew), pty.rigEnd());
}

void TstSelectPortDlg::noPortGivesEmptyListAndZero()
{
    g_lPorts.clear();
    SelectPortDlg::setPortLister(&givenPorts);
    // The braces matter: with parentheses, dlg(QString()) would declare a function instead of a
    // dialog.
    SelectPortDlg dlg {QString()};
    // A number other than 0, so that the 0 after OK shows the field was written and not just left
    // alone.
    dlg.m_iPortNr = 4;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(combo(dlg, "comboPortNr")->count(), 0);
    pressOk(dlg);
    QCOMPARE(dlg.m_iPortNr, 0);
}

void TstSelectPortDlg::storedPortNotListedTakesTheFirst()
{
    // The paths sort the other way round from the numbers, so the expected COM5, COM7 rules out an
    // order by device name.
    g_lPorts = {{5, m_dir.filePath("b")}, {7, m_dir.filePath("a")}};
    SelectPortDlg::setPortLister(&givenPorts);
    SelectPortDlg dlg {QString()};
    // 6 is not offered, so the box falls back to index 0 and OK replaces the stored number with 5,
    // although the user changed nothing.
    dlg.m_iPortNr = 6;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(portNames(combo(dlg, "comboPortNr")), (QStringList {"COM5", "COM7"}));
    QCOMPARE(combo(dlg, "comboPortNr")->currentIndex(), 0);
    pressOk(dlg);
    QCOMPARE(dlg.m_iPortNr, 5);
}

void TstSelectPortDlg::nullDevicesAreNeverListed()
{
    // The prefix is looked for in the last part of the path: "NULL_COM2" is dropped although its
    // path begins with a folder, while "ttyNULL_8" stays because the text comes later in the name,
    // and "null_9" because of its case.
    g_lPorts = {{1, QStringLiteral("NULL_1")},
                {2, m_dir.filePath("NULL_COM2")},
                {8, m_dir.filePath("ttyNULL_8")},
                {9, m_dir.filePath("null_9")},
                {12, QStringLiteral("/dev/ttyUSB0")}};
    SelectPortDlg::setPortLister(&givenPorts);
    SelectPortDlg dlg {QString()};
    // The stored port is itself one of those left out, so it is treated like an unlisted one and
    // the first remaining port, COM8, is selected.
    dlg.m_iPortNr = 1;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Only a name that begins with "NULL_" (case-sensitive) is left out.
    QCOMPARE(portNames(combo(dlg, "comboPortNr")), (QStringList {"COM8", "COM9", "COM12"}));
    pressOk(dlg);
    QCOMPARE(dlg.m_iPortNr, 8);
    // Also when the ini file maps a number to such a device.
    SelectPortDlg::setPortLister(nullptr);
    // COM78 is the counter-check: finding it proves the map was read, so COM77 is missing because
    // of its device name. Showing the same dialog again is enough to rebuild the list.
    mapPorts({{QStringLiteral("COM77"), m_dir.filePath("NULL_77")}, {QStringLiteral("COM78"), m_dir.filePath("x")}});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(!portNames(combo(dlg, "comboPortNr")).contains(QStringLiteral("COM77")));
    QCOMPARE(portNames(combo(dlg, "comboPortNr")).last(), QStringLiteral("COM78"));
}

void TstSelectPortDlg::listsAndStoredIndexes()
{
    SelectPortDlg dlg {QString()};
    // The fields hold positions counted from 0, not values: 7 is the eighth rate, 115200, and stop
    // bits 1 means "1.5". Moving an entry in a list would change the meaning of numbers already
    // stored.
    dlg.m_iBaudRate = 7;
    dlg.m_iDataBits = 1;
    dlg.m_iParity = 2;
    dlg.m_iStopBits = 1;
    dlg.m_iRTS = 4;
    dlg.m_iDTR = 0;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(items(combo(dlg, "comboBaudRate")),
             (QStringList {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    QCOMPARE(items(combo(dlg, "comboDataBits")), (QStringList {"7", "8"}));
    QCOMPARE(items(combo(dlg, "comboParity")), (QStringList {"None", "Even", "Odd", "Mark", "Space"}));
    QCOMPARE(items(combo(dlg, "comboStopBits")), (QStringList {"1", "1.5", "2"}));
    // The first two entries are swapped between RTS and DTR: index 0 is "PTT" here but "CW" in the
    // list below, so an index cannot be carried from one to the other.
    QCOMPARE(items(combo(dlg, "comboRTS")), (QStringList {"PTT", "CW", "Always ON", "Always OFF", "CW + PTT"}));
    QCOMPARE(items(combo(dlg, "comboDTR")), (QStringList {"CW", "PTT", "Always ON", "Always OFF", "CW + PTT"}));
    QCOMPARE(combo(dlg, "comboBaudRate")->currentText(), QStringLiteral("115200"));
    QCOMPARE(combo(dlg, "comboDataBits")->currentText(), QStringLiteral("8"));
    QCOMPARE(combo(dlg, "comboParity")->currentText(), QStringLiteral("Odd"));
    QCOMPARE(combo(dlg, "comboStopBits")->currentText(), QStringLiteral("1.5"));
    QCOMPARE(combo(dlg, "comboRTS")->currentText(), QStringLiteral("CW + PTT"));
    QCOMPARE(combo(dlg, "comboDTR")->currentText(), QStringLiteral("CW"));
    // Edited by keyboard and read back as indexes.
    combo(dlg, "comboBaudRate")->setFocus();
    // One step up goes from index 7 to 6, which is 57600.
    QTest::keyClick(combo(dlg, "comboBaudRate"), Qt::Key_Up);
    combo(dlg, "comboDTR")->setFocus();
    QTest::keyClick(combo(dlg, "comboDTR"), Qt::Key_Down);
    // A single click has to leave each box ticked, which requires both fields to start as false.
    QTest::mouseClick(dlg.findChild<QCheckBox *>(QStringLiteral("checkBoxFlow")), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QCheckBox *>(QStringLiteral("checkDisabled")), Qt::LeftButton);
    pressOk(dlg);
    QCOMPARE(dlg.m_iBaudRate, 6);
    QCOMPARE(dlg.m_iDTR, 1);
    // Parity was not touched and must come back as it was loaded.
    QCOMPARE(dlg.m_iParity, 2);
    QCOMPARE(dlg.m_bFlowControl, true);
    QCOMPARE(dlg.m_bDisabled, true);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select port"));
}

void TstSelectPortDlg::hiddenMapOptionsComeBackUnchanged()
{
    SelectPortDlg dlg {QString()};
    QCOMPARE(dlg.m_bShowMapOptions, false);
    QCOMPARE(dlg.m_bShowMoveTo, false);
    QCOMPARE(dlg.m_bShowOffset, false);
    // Values a reset would be unlikely to produce, so that losing them on the way through the
    // hidden widgets would show.
    dlg.m_iAzimutOffset = -45;
    dlg.m_bShowMoveTo = true;
    dlg.m_bShowOffset = false;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (const char *pszName : {"labelAzimut", "editAzimut", "labelShowMoveTo", "checkBoxShowMoveTo", "labelShowOffset",
                                "checkBoxShowOffset"})
        QVERIFY2(!dlg.findChild<QWidget *>(QString::fromLatin1(pszName))->isVisible(), pszName);
    // The counter-check: in a window that is not on screen, isVisible() would be false for the map
    // rows too.
    QVERIFY(dlg.findChild<QWidget *>(QStringLiteral("comboDTR"))->isVisible());
    pressOk(dlg);
    QCOMPARE(dlg.m_iAzimutOffset, -45);
    QCOMPARE(dlg.m_bShowMoveTo, true);
    QCOMPARE(dlg.m_bShowOffset, false);
}

void TstSelectPortDlg::shownMapOptionsAreEdited()
{
    SelectPortDlg dlg {QString()};
    dlg.m_bShowMapOptions = true;
    // Close enough to the upper end that two key presses reach it: 350 becomes 355, and the next
    // step would give 360 but is held at 359.
    dlg.m_iAzimutOffset = 350;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *pAzimut = dlg.findChild<QSpinBox *>(QStringLiteral("editAzimut"));
    QVERIFY(pAzimut->isVisible());
    QCOMPARE(pAzimut->suffix(), QStringLiteral(" \u00b0"));
    QCOMPARE(pAzimut->value(), 350);
    // Step 5 and the upper end at 359.
    pAzimut->setFocus();
    QTest::keyClick(pAzimut, Qt::Key_Up);
    QCOMPARE(pAzimut->value(), 355);
    QTest::keyClick(pAzimut, Qt::Key_Up);
    QCOMPARE(pAzimut->value(), 359);
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("labelShowOffset"))->toolTip(),
             QStringLiteral("Show offset on the earth map"));
    auto *pShowOffset = dlg.findChild<QCheckBox *>(QStringLiteral("checkBoxShowOffset"));
    pShowOffset->setFocus();
    // The space bar toggles the check box that has the focus, so the line above is needed.
    QTest::keyClick(pShowOffset, Qt::Key_Space);
    pressOk(dlg);
    QCOMPARE(dlg.m_iAzimutOffset, 359);
    QCOMPARE(dlg.m_bShowOffset, true);
    QCOMPARE(dlg.m_bShowMoveTo, false);
}

void TstSelectPortDlg::cancelKeepsTheValues()
{
    SelectPortDlg dlg {QString()};
    dlg.m_iBaudRate = 3;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Changes only the widget. The fields are written on OK, so m_iBaudRate is still 3 after the
    // escape key, which QDialog turns into a reject.
    combo(dlg, "comboBaudRate")->setCurrentIndex(5);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(dlg.m_iBaudRate, 3);
}

QTEST_MAIN(TstSelectPortDlg)
#include "tst_selectportdlg.moc"

// The driver settings dialog, offscreen, over fake ports and a fake HID
// enumeration: what it lists and selects, what OK stores, the two
// interfaces of the maker, the coupled PTT lines and the model pictures;
// then every vendor's dialog as a row of one table.

#include "catdrivers/elecraft/elecraftmodels.h"
#include "catdrivers/flexradio/flexmodels.h"
#include "catdrivers/framework/catmodels.h"
#include "catdrivers/framework/catportnames.h"
#include "catdrivers/framework/dlgrigflexradio.h"
#include "catdrivers/icom/icommodels.h"
#include "catdrivers/jrc/jrcmodels.h"
#include "catdrivers/kenwood/kenwoodmodels.h"
#include "catdrivers/tentec/tentecmodels.h"
#include "catdrivers/yaesu/yaesumodels.h"

#include "tests/catdrivers/hamlibtools.h"
#include "tests/common/messagerecorder.h"

#include "dialogtools.h"
#include "fakehid.h"
#include "vendordialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Drives the CAT settings dialogs through their named child widgets and compares the
// SCatDriverSettings that come back. A test first fills the fake port list and the fake HID device
// list, then calls setSettings() and show(), acts on the widgets, presses a button and reads
// settings(). init() installs both fakes afresh for each test run and cleanup() removes them, so
// the lists have to be filled inside the test itself. Table-driven tests take their rows from the
// matching _data() slot, and the metatypes declared here let such rows carry ports, HID devices
// and model tables.
Q_DECLARE_METATYPE(SCatPortInfo)
Q_DECLARE_METATYPE(SCatHidDeviceInfo)
Q_DECLARE_METATYPE(const CCatModelTable *)

namespace {

// A vendor id of 0 makes the entry a non-USB port, so port("COM3") is a bare serial port with no
// device behind it. Device path and product text are not parameters; tests that check labels set
// them on the returned value.
SCatPortInfo port(const QString &stName, quint16 uVendor = 0, quint16 uProduct = 0, const QString &stSerial = {})
{
    SCatPortInfo info;
    info.stName = stName;
    info.bUsb = uVendor != 0;
    info.uVendorId = uVendor;
    info.uProductId = uProduct;
    info.stSerialNumber = stSerial;
    return info;
}

// Builds one entry of the fake HID enumeration from the four values by which the tests tell
// devices apart.
SCatHidDeviceInfo hidDevice(quint16 uVendor, quint16 uProduct, const QString &stManufacturer, const QString &stProduct)
{
    SCatHidDeviceInfo info;
    info.uVendorId = uVendor;
    info.uProductId = uProduct;
    info.stManufacturer = stManufacturer;
    info.stProduct = stProduct;
    return info;
}

// The maker's HID interface, and the HID device by which its dual-port
// interface is known.
SCatHidDeviceInfo makerHid()
{
    // Vendor id, product id and the short manufacturer text belong together: the tests in
    // hidInterfaceNotRecognised() change them and expect the device to be ignored.
    return hidDevice(kMakerHidVendorId, kMakerHidProductId, kMakerShortManufacturer, "K4 HID interface");
}
SCatHidDeviceInfo makerDualMark()
{
    // This entry only says that the dual-port interface is present. Its two serial ports come from
    // m_listPorts, so a dual-port test has to supply both.
    return hidDevice(0x0403, 0x6011, kMakerLongManufacturer, "K4 dual port");
}

using catdialog::items;
using catdialog::pictureStyle;

} // namespace

// Qt Test runs the private slots in declared order, with init() and cleanup() around every data
// row as well as every plain test. State meant for one row must therefore be set in the test body,
// after init().
class TestCatSettingsDialog : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() and released in cleanup(), so devices listed by one test cannot show up
    // in the next.
    std::unique_ptr<FakeHidGuard> m_pHid;
    // The port source installed by init() returns a copy of this list on every call; a change
    // takes effect the next time the ports are asked for.
    QList<SCatPortInfo> m_listPorts;
    // Lives across all tests, made once before the first dialog; cleanup() asks it for its verdict
    // after each one.
    std::unique_ptr<kovatest::MessageRecorder> m_pRecorder;

    // Finds a descendant by type and object name. The name must match the form letter for letter,
    // as with "labelIamge".
    template <class T> static T *child(QWidget &dlg, const char *pszName)
    {
        T *p = dlg.findChild<T *>(QString::fromLatin1(pszName));
        // Callers dereference the result at once, so a missing widget ends the whole run here with
        // its name rather than crashing later on a null pointer.
        if (!p)
            qFatal("no child %s", pszName);
        return p;
    }
    // Picks an entry the way the operator does: by its text.
    static void choose(QWidget &dlg, const char *pszCombo, const QString &stText)
    {
        QComboBox *pCombo = child<QComboBox>(dlg, pszCombo);
        const int i = pCombo->findText(stText, Qt::MatchExactly);
        // QVERIFY2 returns from this helper only. After a failure the calling test carries on with
        // the old selection, so later mismatches may just be consequences of this one.
        QVERIFY2(i >= 0, qPrintable(QStringLiteral("%1 has no \"%2\"").arg(pszCombo, stText)));
        // Setting the index emits currentIndexChanged but not activated, so a dialog reaction
        // tested this way has to hang on the former.
        pCombo->setCurrentIndex(i);
    }
    static void clickOk(QWidget &dlg)
    {
        // Clicks the real button instead of calling accept(), so the connection from the button
        // box to the dialog is tested too.
        QTest::mouseClick(child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    // The settings after the dialog showed s and the operator pressed OK,
    // fn acting in between.
    SCatDriverSettings roundTrip(const SCatDriverSettings &s, const std::function<void(CDlgRigFlexRadio &)> &fn = {})
    {
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        // fn runs after show(), when the lists are filled and the stored values selected.
        if (fn)
            fn(dlg);
        clickOk(dlg);
        // QVERIFY needs a void function, so a dialog that was not accepted is reported as a
        // warning and its settings are returned all the same.
        if (dlg.result() != QDialog::Accepted)
            qWarning("dialog not accepted");
        return dlg.settings();
    }

private slots:
    void initTestCase() { m_pRecorder = std::make_unique<kovatest::MessageRecorder>(); }
    void init()
    {
        m_pHid = std::make_unique<FakeHidGuard>();
        m_listPorts.clear();
        // The lambda reads the member at call time, not now, which lets a test fill m_listPorts
        // after init() has run.
        CatPortNames::setPortInfoSource([this]() { return m_listPorts; });
    }
    void cleanup()
    {
        // The installed lambda points to this object; an empty function takes it out of the static
        // port source.
        CatPortNames::setPortInfoSource({});
        m_pHid.reset();
        // Checked last, so that messages sent while the fake HID is taken down still count for
        // this test.
        QVERIFY(m_pRecorder->check());
    }

    void formAndTitle()
    {
        CDlgRigFlexRadio dlg(flexRadioModels());
        // The constructor's title ends in " - ", unlike the one set again by a language change at
        // the end of this test.
        QCOMPARE(dlg.windowTitle(), QString("FlexRadio CAT settings - "));
        QCOMPARE(dlg.objectName(), QString("CDlgRigFlexRadio"));
        QCOMPARE(dlg.size(), QSize(666, 567));
        QCOMPARE(child<QLabel>(dlg, "labelModel")->text(), QString("FlexRadio model"));
        QVERIFY(child<QLabel>(dlg, "labelIamge")->styleSheet().contains("url(:/res/flex_logo_dlg.png)"));
        QPushButton *pOk = child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Ok);
        QPushButton *pCancel = child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Cancel);
        QCOMPARE(pOk->text(), QString("  Ok"));
        QCOMPARE(pCancel->text(), QString("  Cancel"));
        QVERIFY(!pOk->icon().isNull());
        QVERIFY(!pCancel->icon().isNull());
        QCOMPARE(pOk->iconSize(), QSize(24, 24));
        // show() has to come before the isHidden() checks: it reveals every child that was not
        // hidden explicitly, so what is still hidden afterwards was hidden by the dialog.
        dlg.show();
        for (const char *psz : {"checkBoxCWviaCAT", "checkBoxAFSK", "checkBoxZeroBeat", "checkDisabled"})
            QVERIFY2(child<QCheckBox>(dlg, psz)->isHidden(), psz);
        QVERIFY(child<QComboBox>(dlg, "comboBoxDIG")->isHidden());
        QVERIFY(child<QLabel>(dlg, "labelDIG")->isHidden());
        QCOMPARE(items(child<QComboBox>(dlg, "comboBaudRate")),
                 (QStringList {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
        QCOMPARE(items(child<QComboBox>(dlg, "comboParity")), (QStringList {"None", "Even", "Odd", "Mark", "Space"}));
        // The order of entries matters because the PTT settings hold list indexes. The RTS list
        // starts with "PTT", "CW" and the DTR list with "CW", "PTT", so the same index 0 or 1 in
        // both gives the two lines opposite roles.
        QCOMPARE(items(child<QComboBox>(dlg, "comboRTS")),
                 (QStringList {"PTT", "CW", "Always ON", "Always OFF", "CW + PTT"}));
        QCOMPARE(items(child<QComboBox>(dlg, "comboPttDtr")),
                 (QStringList {"CW", "PTT", "Always ON", "Always OFF", "CW + PTT"}));
        QCOMPARE(items(child<QComboBox>(dlg, "comboBoxDefCW")), listDefCW());
        QCOMPARE(items(child<QComboBox>(dlg, "comboBoxDefVoice")), listDefVoice());
        // A language change sets the form's texts again: the title alone.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the new title can be compared on the next line without
        // running the event loop.
        QCoreApplication::sendEvent(&dlg, &change);
        QCOMPARE(dlg.windowTitle(), QString("FlexRadio CAT settings"));
    }

    // Every setting the dialog shows comes back unchanged on OK; shown a
    // second time, the lists are filled afresh, not doubled.
    void settingsRoundTrip()
    {
        // Three different ports for the three boxes, so that values swapped between boxes would be
        // noticed. All of them must be listed, since an absent port is replaced by the first
        // entry.
        m_listPorts = {port("COM3"), port("COM5"), port("COM8")};
        SCatDriverSettings s;
        s.imodelID = 3;
        s.iComPort = 5;
        s.iComPortPtt = 8;
        s.iWinKeyPort = 3;
        s.bUsePttPort = true;
        s.bUseWinKeyPort = true;
        s.bUseWinKeyPotSpeed = true;
        s.iBaudRate = 6;
        s.iDataBits = 0;
        s.iParity = 3;
        s.iStopBits = 1;
        s.iRTS = 4;
        s.iDTR = 2;
        // RTS index 0 and DTR index 1 both read "PTT", a pair that picking "PTT" or "CW" by hand
        // does not leave behind. It shows that loading settings does not set off the coupling of
        // the two lists.
        s.iPttRTS = 0;
        s.iPttDTR = 1;
        s.bFlowControl = true;
        s.bDisabled = true;
        s.bSaveFq = true;
        s.bCWout = true;
        s.bCWviaCat = true;
        s.bSWisLSB = true;
        s.bZeroBeat = true;
        s.bAFSKinFSK = true;
        // comboBoxDIG is hidden in this dialog, yet its stored index still has to survive OK.
        s.iDIG = 2;
        s.idefDIG = 4;
        s.idefCW = 6;
        s.idefVoice = 3;
        s.iCWPitch = 650;
        s.iFqFSK = 2125;
        s.bPTTviaCat = true;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        // Hiding and showing again makes the dialog load the same settings a second time; COM3,
        // COM5 and COM8 must still appear once each.
        dlg.hide();
        dlg.show();
        QCOMPARE(items(child<QComboBox>(dlg, "comboPortNr")), (QStringList {"COM3", "COM5", "COM8"}));
        QCOMPARE(child<QComboBox>(dlg, "comboBoxModel")->count(), 5);
        // The PTT lines as stored, although (0, 1) is no coupled pair.
        QCOMPARE(child<QComboBox>(dlg, "comboPttRts")->currentText(), QString("PTT"));
        QCOMPARE(child<QComboBox>(dlg, "comboPttDtr")->currentText(), QString("PTT"));
        clickOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const SCatDriverSettings r = dlg.settings();
        // Each key holds a pointer to either an int or a bool member, and a null piValue means the
        // bool one applies. A setting added to the table is compared here without further work,
        // but it proves something only if it is also given a non-default value above.
        for (const SCatSettingKey &key : kCatSettingKeys) {
            if (key.piValue)
                QVERIFY2(r.*key.piValue == s.*key.piValue, key.pszKey);
            else
                QVERIFY2(r.*key.pbValue == s.*key.pbValue, key.pszKey);
        }
    }

    // Each row goes from a stored port number to the entry selected and the number stored on OK.
    // With COM3 and COM5 listed, a stored 7 matches nothing, so COM3 is selected and OK writes 3
    // over the 7.
    void portSelection_data()
    {
        QTest::addColumn<QList<SCatPortInfo>>("ports");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("storedOnOk");
        const QList<SCatPortInfo> two {port("COM3"), port("COM5")};
        QTest::newRow("stored port listed") << two << 5 << QStringList {"COM3", "COM5"} << "COM5" << 5;
        QTest::newRow("stored port absent") << two << 7 << QStringList {"COM3", "COM5"} << "COM3" << 3;
        // Both names starting with "NULL_" are dropped, even the one containing "COM2", which
        // leaves COM12 as the single entry.
        QTest::newRow("NULL_ port not offered")
            << QList<SCatPortInfo> {port("NULL_1"), port("COM12"), port("NULL_COM2")} << 12 << QStringList {"COM12"}
            << "COM12" << 12;
        // The lower-case name is listed, so the filter is case-sensitive. Both entries end in 4,
        // yet the stored 4 has to select COM4, not the first entry "null_4".
        QTest::newRow("letter case of NULL_ counts")
            << QList<SCatPortInfo> {port("null_4"), port("COM4")} << 4 << QStringList {"null_4", "COM4"} << "COM4" << 4;
        // With nothing to select the current text is empty, and OK stores 0 in place of the 5.
        QTest::newRow("no ports") << QList<SCatPortInfo> {} << 5 << QStringList {} << "" << 0;
    }
    void portSelection()
    {
        QFETCH(QList<SCatPortInfo>, ports);
        QFETCH(int, stored);
        QFETCH(QStringList, listed);
        QFETCH(QString, selected);
        QFETCH(int, storedOnOk);
        m_listPorts = ports;
        SCatDriverSettings s;
        // The same number goes into all three port settings, so one set of expected values serves
        // the three boxes.
        s.iComPort = stored;
        s.iComPortPtt = stored;
        s.iWinKeyPort = stored;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        for (const char *psz : {"comboPortNr", "comboPortPttNr", "comboPortWinKey"}) {
            QCOMPARE(items(child<QComboBox>(dlg, psz)), listed);
            QCOMPARE(child<QComboBox>(dlg, psz)->currentText(), selected);
        }
        clickOk(dlg);
        QCOMPARE(dlg.settings().iComPort, storedOnOk);
        QCOMPARE(dlg.settings().iComPortPtt, storedOnOk);
        QCOMPARE(dlg.settings().iWinKeyPort, storedOnOk);
    }

    // Each port box shows the device behind a number; a path typed into the
    // port settings gets the next free number and becomes the CAT port.
    void portLabelsAndAddedPath()
    {
        // The label is put together as name, device path, then product with the serial number in
        // brackets, separated by long dashes.
        SCatPortInfo usb = port("COM3", 0x0403, 0x6001, "A1B2");
        usb.stDevicePath = QStringLiteral("/dev/serial/by-id/usb-FTDI-if00");
        usb.stProduct = QStringLiteral("FT232R USB UART");
        m_listPorts = {usb};
        {
            // The block destroys this dialog before the port source is changed below.
            CDlgRigFlexRadio dlg(flexRadioModels());
            dlg.setSettings(SCatDriverSettings());
            dlg.show();
            for (const char *psz : {"comboPortNr", "comboPortPttNr", "comboPortWinKey"})
                QCOMPARE(items(child<QComboBox>(dlg, psz)),
                         QStringList {"COM3 \u2014 /dev/serial/by-id/usb-FTDI-if00 \u2014 FT232R USB UART (A1B2)"});
        }
        // The label check above runs without socat; only the rest of the test, which works with a
        // pseudo-terminal pair, is skipped.
        if (!peer::available(QStringLiteral("socat")))
            QSKIP("needs socat");
        QTemporaryDir dir;
        hamlib::PtyPair pty(dir.path(), QStringLiteral("cat"));
        QVERIFY(pty.isValid());
        CatPortNames::setPortInfoSource({});
        // With no fake port info and an empty port lister there are no system ports to take up
        // numbers, so the typed path is the only candidate for COM1.
        CatPortNames::setPortLister([] { return QStringList(); });
        {
            // Numbers remembered from earlier would push the new path past COM1. The block ends
            // the life of the QSettings object, which writes the removal to the file before the
            // dialog is built.
            QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
            ini.remove(QStringLiteral("CatSerialPorts"));
        }
        SCatDriverSettings s;
        s.iComPortPtt = 0;
        const SCatDriverSettings out = roundTrip(s, [&](CDlgRigFlexRadio &dlg) {
            QTest::keyClicks(child<QLineEdit>(dlg, "editDevicePath"), pty.rigEnd());
            QTest::mouseClick(child<QPushButton>(dlg, "btnAddDevice"), Qt::LeftButton);
            // The new path is selected as the CAT port right after the button is pressed, before
            // OK. No product is known for it, so the label stops after the path.
            QCOMPARE(child<QComboBox>(dlg, "comboPortNr")->currentText(),
                     QStringLiteral("COM1 \u2014 ") + pty.rigEnd());
            // The PTT box has to offer the added device as well, not just the box that selected
            // it.
            QCOMPARE(items(child<QComboBox>(dlg, "comboPortPttNr")), items(child<QComboBox>(dlg, "comboPortNr")));
            QVERIFY(child<QLineEdit>(dlg, "editDevicePath")->text().isEmpty());
        });
        QCOMPARE(out.iComPort, 1);
        // The number given to the path must still lead back to it after the dialog is gone, since
        // the settings store only the 1.
        QCOMPARE(CatPortNames::devicePath(1), pty.rigEnd());
        // cleanup() resets the port info source but not the lister, so this test puts the lister
        // back itself and then removes the number it had stored.
        CatPortNames::setPortLister({});
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        ini.remove(QStringLiteral("CatSerialPorts"));
    }

    // A port box is wide enough for the whole name of its device (a long
    // by-id path and the adapter's product): the operator tells adapters
    // apart by it.
    void portBoxShowsTheWholeName()
    {
        SCatPortInfo usb = port("COM3", 0x0403, 0x6001, "A1B2");
        usb.stDevicePath = QStringLiteral("/dev/ttyUSB0");
        usb.stProduct = QStringLiteral("FT232R USB UART");
        SCatPortInfo byId = port("COM4", 0x0403, 0x6015, "D30ABCDE");
        byId.stDevicePath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT231X_USB_UART_D30ABCDE-if00-port0");
        byId.stProduct = QStringLiteral("FT231X USB UART");
        // The short /dev/ttyUSB0 name goes first and the long by-id name second; the checks below
        // rely on that order.
        m_listPorts = {usb, byId};
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(SCatDriverSettings());
        dlg.show();
        // Widget widths are settled by the layout when the window is really shown, so they are
        // measured only after it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (const char *psz : {"comboPortNr", "comboPortPttNr", "comboPortWinKey"}) {
            auto *pBox = child<QComboBox>(dlg, psz);
            const QFontMetrics fm = pBox->fontMetrics();
            // The box itself is measured against the shorter first name, with 20 px to spare. The
            // longer second name has to fit the drop-down list, whose minimum width may exceed the
            // box.
            const int iTypical = fm.horizontalAdvance(pBox->itemText(0));
            QVERIFY2(
                pBox->width() >= iTypical + 20,
                qPrintable(QStringLiteral("%1: %2 px for a name of %3 px").arg(psz).arg(pBox->width()).arg(iTypical)));
            // The longest name whole in the list, the chosen one in the tip.
            QVERIFY(pBox->view()->minimumWidth() >= fm.horizontalAdvance(pBox->itemText(1)));
            // The tip has to follow the selection, so it is read after moving to the second entry.
            pBox->setCurrentIndex(1);
            QCOMPARE(pBox->toolTip(), pBox->itemText(1));
        }
    }

    // The HID interface is offered first in both port lists, selected for
    // its port number, and stored as that number from either list.
    void hidInterface()
    {
        m_listPorts = {port("COM3"), port("COM5")};
        // An unrelated device comes first, so the search has to go past the first entry of the
        // enumeration.
        m_pHid->backend().m_listDevices = {hidDevice(0x046D, 0xC52B, "Logitech", "Receiver"), makerHid()};
        SCatDriverSettings s;
        s.iComPort = HID_INTERFACE_PORT;
        s.iComPortPtt = 5;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        QComboBox *pPort = child<QComboBox>(dlg, "comboPortNr");
        QCOMPARE(items(pPort), (QStringList {"K4 HID interface", "COM3", "COM5"}));
        QCOMPARE(pPort->currentIndex(), 0);
        QCOMPARE(items(child<QComboBox>(dlg, "comboPortPttNr")), items(pPort));
        QCOMPARE(child<QComboBox>(dlg, "comboPortPttNr")->currentText(), QString("COM5"));
        // Serial ports only for the keyer.
        QCOMPARE(items(child<QComboBox>(dlg, "comboPortWinKey")), (QStringList {"COM3", "COM5"}));
        QCOMPARE(child<QLabel>(dlg, "labelPelm")->text(), QString("USB HID interface detected"));
        QVERIFY(!child<QLabel>(dlg, "pixmapPelm")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(child<QLabel>(dlg, "pixmapPelm")->minimumHeight(), 75);
        // With one interface there is nothing to alternate, so no timer may exist.
        QVERIFY(!dlg.tickTimer());
        choose(dlg, "comboPortPttNr", "K4 HID interface");
        clickOk(dlg);
        // The literal pins the number as it is stored. If the constant changed, settings saved
        // earlier would no longer select the HID interface.
        QCOMPARE(dlg.settings().iComPort, 75735518);
        QCOMPARE(dlg.settings().iComPortPtt, 75735518);
        // Only library references taken by the dialog were given back.
        QCOMPARE(m_pHid->backend().users(), 0);
    }

    // A device with the ids but another manufacturer text is not the maker's
    // interface: nothing is offered, the picture is cleared.
    void hidInterfaceNotRecognised_data()
    {
        // The first two rows change one recognised value each. The last uses the long manufacturer
        // text, which marks the dual-port interface and must not pass for the HID one.
        QTest::addColumn<SCatHidDeviceInfo>("device");
        QTest::newRow("other manufacturer")
            << hidDevice(kMakerHidVendorId, kMakerHidProductId, "Somebody", "K4 HID interface");
        QTest::newRow("other product id")
            << hidDevice(kMakerHidVendorId, 0xA1DF, kMakerShortManufacturer, "K4 HID interface");
        QTest::newRow("long text") << hidDevice(kMakerHidVendorId, kMakerHidProductId, kMakerLongManufacturer, "x");
    }
    void hidInterfaceNotRecognised()
    {
        QFETCH(SCatHidDeviceInfo, device);
        m_listPorts = {port("COM3")};
        m_pHid->backend().m_listDevices = {device};
        SCatDriverSettings s;
        s.iComPort = HID_INTERFACE_PORT;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        QCOMPARE(items(child<QComboBox>(dlg, "comboPortNr")), QStringList {"COM3"});
        QCOMPARE(child<QLabel>(dlg, "labelPelm")->text(), QString());
        QVERIFY(child<QLabel>(dlg, "pixmapPelm")->pixmap(Qt::ReturnByValue).isNull());
        // The label gives back the 75 px it reserves for a picture when there is none to show.
        QCOMPARE(child<QLabel>(dlg, "pixmapPelm")->minimumHeight(), 0);
        clickOk(dlg);
        // The stored HID number finds no entry, so it is treated like any absent port: COM3 is
        // selected and OK stores 3.
        QCOMPARE(dlg.settings().iComPort, 3);
    }

    // The dual-port interface: two ports with its ids while an HID device
    // reports the long manufacturer text; the smaller serial number is the
    // CAT port, with equal numbers the second one listed.
    void dualPortInterface_data()
    {
        QTest::addColumn<QString>("serialFirst");
        QTest::addColumn<QString>("serialSecond");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("portText");
        QTest::newRow("first smaller") << "FT1A"
                                       << "FT1B" << true << ". CAT - COM6; PTT - COM7";
        QTest::newRow("second smaller") << "FT1B"
                                        << "FT1A" << true << ". CAT - COM7; PTT - COM6";
        // Serial numbers are compared as text: "FT10" sorts before "FT9" because '1' comes before
        // '9', so COM6 is the CAT port. Comparing 10 with 9 as numbers would swap the two.
        QTest::newRow("text comparison") << "FT10"
                                         << "FT9" << true << ". CAT - COM6; PTT - COM7";
        QTest::newRow("equal") << "FT1A"
                               << "FT1A" << true << ". CAT - COM7; PTT - COM6";
        // The ports carry the right ids, but without the HID device they are ordinary ports and
        // the text stays empty.
        QTest::newRow("no HID mark") << "FT1A"
                                     << "FT1B" << false << "";
    }
    void dualPortInterface()
    {
        QFETCH(QString, serialFirst);
        QFETCH(QString, serialSecond);
        QFETCH(bool, marked);
        QFETCH(QString, portText);
        // A port with other ids comes first, so the pair has to be found by its ids and not by its
        // place in the list.
        m_listPorts = {port("COM3", 0x067B, 0x2303, "X"),
                       port("COM6", kMakerDualVendorId, kMakerDualProductId, serialFirst),
                       port("COM7", kMakerDualVendorId, kMakerDualProductId, serialSecond)};
        m_listPorts[1].stProduct = "K4 Dual";
        m_listPorts[2].stProduct = "K4 Dual";
        if (marked)
            m_pHid->backend().m_listDevices = {makerDualMark()};
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.show();
        QCOMPARE(dlg.portText(), portText);
        // Each port with what stands behind it.
        QCOMPARE(items(child<QComboBox>(dlg, "comboPortNr")),
                 (QStringList {"COM3", "COM6 \u2014 K4 Dual (" + serialFirst + ")",
                               "COM7 \u2014 K4 Dual (" + serialSecond + ")"}));
        // The product text of the ports opens the label and portText() follows it, for example "K4
        // Dual. CAT - COM6; PTT - COM7".
        QCOMPARE(child<QLabel>(dlg, "labelPelm")->text(), marked ? "K4 Dual" + portText : QString());
        QCOMPARE(child<QLabel>(dlg, "pixmapPelm")->pixmap(Qt::ReturnByValue).isNull(), !marked);
        QVERIFY(!dlg.tickTimer());
    }

    // Three ports of the ids are no dual-port interface.
    void threeDualPortsAreNone()
    {
        m_listPorts = {port("COM6", kMakerDualVendorId, kMakerDualProductId, "A"),
                       port("COM7", kMakerDualVendorId, kMakerDualProductId, "B"),
                       port("COM8", kMakerDualVendorId, kMakerDualProductId, "C")};
        // The HID mark is present, so the number of matching ports is the one reason left for
        // finding no interface.
        m_pHid->backend().m_listDevices = {makerDualMark()};
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.show();
        QCOMPARE(dlg.portText(), QString());
        QCOMPARE(child<QLabel>(dlg, "labelPelm")->text(), QString());
    }

    // With both interfaces the label and picture alternate every 5 s, the
    // HID interface first; the timer stops with the dialog.
    void bothInterfacesAlternate()
    {
        m_listPorts = {port("COM6", kMakerDualVendorId, kMakerDualProductId, "A"),
                       port("COM7", kMakerDualVendorId, kMakerDualProductId, "B")};
        m_pHid->backend().m_listDevices = {makerHid(), makerDualMark()};
        // Held by pointer so that the dialog can be destroyed in mid-test and the fate of its
        // timer observed.
        auto pDlg = std::make_unique<CDlgRigFlexRadio>(flexRadioModels());
        pDlg->show();
        QLabel *pText = child<QLabel>(*pDlg, "labelPelm");
        QLabel *pPicture = child<QLabel>(*pDlg, "pixmapPelm");
        // Before the first tick the label shows the dual-port interface; the HID text comes first
        // only in the alternation that the timer drives.
        QVERIFY(pText->text().endsWith(". CAT - COM6; PTT - COM7"));
        QTimer *pTimer = pDlg->tickTimer();
        QVERIFY(pTimer);
        QVERIFY(pTimer->isActive());
        QCOMPARE(pTimer->interval(), 5000);
        QVERIFY(!pTimer->isSingleShot());
        // QImage comparison also looks at the pixel format. Both the resource and the picture
        // taken from the label are converted to the same one, so that only their content decides.
        const QImage imgHid = QImage(":/res/usb_hid_interface.png").convertToFormat(QImage::Format_ARGB32);
        const QImage imgDual = QImage(":/res/usb_dual_interface.png").convertToFormat(QImage::Format_ARGB32);
        // If the two pictures were equal, the comparison in the loop could not tell which one is
        // shown.
        QVERIFY(imgHid != imgDual);
        // These ports have no product text, so the label opens with a general wording where
        // dualPortInterface() sees "K4 Dual". The third entry proves that the cycle returns to the
        // HID interface.
        const QStringList expectedTexts {"USB HID interface detected",
                                         "Dual-port USB interface detected. CAT - COM6; PTT - COM7",
                                         "USB HID interface detected"};
        for (int i = 0; i < expectedTexts.size(); ++i) {
            // Emits the timer's signal directly, which runs one step of the alternation without
            // waiting 5 s.
            QVERIFY(QMetaObject::invokeMethod(pTimer, "timeout"));
            QCOMPARE(pText->text(), expectedTexts.at(i));
            QCOMPARE(pPicture->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32),
                     i % 2 == 0 ? imgHid : imgDual);
            QCOMPARE(pPicture->minimumHeight(), 75);
        }
        // QPointer turns null when its object is deleted, so it shows that the timer went away
        // together with the dialog.
        QPointer<QTimer> pWatch(pTimer);
        pDlg.reset();
        QVERIFY(pWatch.isNull());
    }

    // Choosing "PTT" or "CW" in one PTT line list selects the same entry of
    // the other, so that the two lines take opposite roles; the CAT port's
    // lists have no such rule.
    void pttLinesCoupled_data()
    {
        // Both lists start outside the coupling, RTS at 2 and DTR at 3. Setting RTS to 1 ("CW")
        // moves DTR from 3 to 1 ("PTT"), while setting RTS to 4 leaves DTR at 3. In the rows that
        // change DTR, the untouched value is the 2 of RTS.
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("otherAfter");
        QTest::newRow("RTS CW -> DTR PTT") << "comboPttRts" << 1 << 1;
        QTest::newRow("RTS PTT -> DTR CW") << "comboPttRts" << 0 << 0;
        QTest::newRow("RTS Always ON: nothing") << "comboPttRts" << 2 << 3;
        QTest::newRow("RTS CW + PTT: nothing") << "comboPttRts" << 4 << 3;
        QTest::newRow("DTR PTT -> RTS CW") << "comboPttDtr" << 1 << 1;
        QTest::newRow("DTR Always ON: nothing") << "comboPttDtr" << 2 << 2;
    }
    void pttLinesCoupled()
    {
        QFETCH(QString, changed);
        QFETCH(int, index);
        QFETCH(int, otherAfter);
        SCatDriverSettings s;
        s.iPttRTS = 2;
        s.iPttDTR = 3;
        s.iRTS = 2;
        s.iDTR = 3;
        const SCatDriverSettings r = roundTrip(s, [&](CDlgRigFlexRadio &dlg) {
            QCOMPARE(child<QComboBox>(dlg, "comboPttRts")->currentText(), QString("Always ON"));
            QCOMPARE(child<QComboBox>(dlg, "comboPttDtr")->currentText(), QString("Always OFF"));
            child<QComboBox>(dlg, changed.toLatin1().constData())->setCurrentIndex(index);
            // The CAT port's RTS goes to index 1, which would move the other line if it were
            // coupled; iDTR must still be 3 at the end.
            child<QComboBox>(dlg, "comboRTS")->setCurrentIndex(1);
        });
        QCOMPARE(changed == "comboPttRts" ? r.iPttRTS : r.iPttDTR, index);
        QCOMPARE(changed == "comboPttRts" ? r.iPttDTR : r.iPttRTS, otherAfter);
        QCOMPARE(r.iRTS, 1);
        QCOMPARE(r.iDTR, 3);
    }

    void models()
    {
        SCatDriverSettings s;
        // Ids are not list positions: id 4 is "6000 series", the fourth entry at index 3, and
        // "3000 series" at index 1 is stored as 2.
        s.imodelID = 4;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        QComboBox *pModel = child<QComboBox>(dlg, "comboBoxModel");
        QCOMPARE(items(pModel), (QStringList {"1000 series", "3000 series", "5000 series", "6000 series",
                                              "All models (Kenwood commands)"}));
        QCOMPARE(pModel->currentText(), QString("6000 series"));
        QCOMPARE(child<QLabel>(dlg, "labelIamge")->styleSheet(), pictureStyle("flex_6000_dlg.png"));
        // The picture follows the selection at once, without waiting for OK.
        choose(dlg, "comboBoxModel", "3000 series");
        QCOMPARE(child<QLabel>(dlg, "labelIamge")->styleSheet(), pictureStyle("flex_3000_dlg.png"));
        clickOk(dlg);
        QCOMPARE(dlg.settings().imodelID, 2);
    }

    // A stored id without a name keeps the first name in sorted order.
    void modelWithoutName_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("9") << 9;
        // -1 is also the default id, so fresh settings open on "1000 series" and pressing OK turns
        // the -1 into 1.
        QTest::newRow("-1") << -1;
    }
    void modelWithoutName()
    {
        QFETCH(int, stored);
        SCatDriverSettings s;
        s.imodelID = stored;
        const SCatDriverSettings r = roundTrip(s, [](CDlgRigFlexRadio &dlg) {
            QCOMPARE(child<QComboBox>(dlg, "comboBoxModel")->currentText(), QString("1000 series"));
        });
        QCOMPARE(r.imodelID, 1);
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<int>("pitchStored");
        QTest::newRow("abc") << "abc" << 0;
        QTest::newRow("decimal") << "700" << 700;
        QTest::newRow("empty") << "" << 0;
        // The whole text has to be a number; the leading 7 is not picked out, and the result is 0
        // as for plain text or an empty field.
        QTest::newRow("number and text") << "7x" << 0;
    }
    void numberFields()
    {
        QFETCH(QString, pitch);
        QFETCH(int, pitchStored);
        const SCatDriverSettings r = roundTrip(SCatDriverSettings(), [&](CDlgRigFlexRadio &dlg) {
            QLineEdit *pPitch = child<QLineEdit>(dlg, "lineEditCWPitch");
            QCOMPARE(pPitch->text(), QString("800"));
            // keyClicks() types into whatever text is there, so the default 800 is cleared first.
            // For the empty row nothing is typed and the field stays blank.
            pPitch->clear();
            QTest::keyClicks(pPitch, pitch);
            QLineEdit *pFsk = child<QLineEdit>(dlg, "lineEditFSKCenter");
            pFsk->clear();
            QTest::keyClicks(pFsk, pitch);
        });
        QCOMPARE(r.iCWPitch, pitchStored);
        QCOMPARE(r.iFqFSK, pitchStored);
    }

    // Cancel gives the copy back untouched.
    void cancelKeepsSettings()
    {
        m_listPorts = {port("COM3")};
        SCatDriverSettings s;
        // Port 9 is not listed, so the box shows COM3 and OK would store 3. Getting 9 back shows
        // that Cancel does not read the widgets.
        s.iComPort = 9;
        CDlgRigFlexRadio dlg(flexRadioModels());
        dlg.setSettings(s);
        dlg.show();
        choose(dlg, "comboBoxModel", "3000 series");
        QTest::mouseClick(child<QDialogButtonBox>(dlg, "buttonBox")->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.settings().iComPort, 9);
        // -1 is the default id, left alone although "3000 series" had been chosen.
        QCOMPARE(dlg.settings().imodelID, -1);
    }

    // ---- the vendors' dialogs ------------------------------------------

    void vendors_data()
    {
        // The row name is handed to makeVendorDialog(), so it has to be a name that function
        // knows. firstModels is just the head of the sorted list, firstStyle is the picture style
        // before any settings are loaded, and chosenId is the stored id, not a position: "TS-480"
        // is the fourth Kenwood entry but has id 3.
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("modelLabel");
        QTest::addColumn<QStringList>("firstModels");
        QTest::addColumn<QString>("firstStyle");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("chosenPicture");
        QTest::addColumn<int>("chosenId");
        QTest::addColumn<bool>("digShown");
        QTest::addColumn<QString>("digLabel");
        QTest::addColumn<bool>("pttCoupled");
        QTest::addColumn<QString>("voiceLabelName");
        QTest::addColumn<QString>("voiceLabel");
        QTest::newRow("Kenwood") << "CDlgRigKenwood"
                                 << "Kenwood CAT settings - "
                                 << "Kenwood model" << QStringList {"All Kenwood", "TS-2000", "TS-271", "TS-480"} << ""
                                 << "TS-480"
                                 << "ts_480_dlg.png" << 3 << false << "DIG (Yaesu) is" << true << "label_2"
                                 << "Default voice mode";
        // The one row without coupled PTT lines: after RTS moves to 0, DTR has to stay at 3.
        QTest::newRow("Elecraft") << "CDlgRigElecraft"
                                  << "Elecraft CAT settings - "
                                  << "Elecraft model" << QStringList {"K2", "K3", "KX3"} << ""
                                  << "KX3"
                                  << "k3x_dlg.png" << 4 << false << "DIG (Yaesu) is" << false << "label_2"
                                  << "Default vice mode";
        // This form differs in two widgets: the voice label has an object name of its own, and the
        // DIG label names Icom.
        QTest::newRow("Icom") << "CDlgRigIcom"
                              << "Icom CAT settings - "
                              << "Icom model" << QStringList {"1271", "1275", "275", "375"}
                              << pictureStyle("all_icom.png") << "IC-7300"
                              << "7300_dlg.png" << 63 << false << "DIG (Icom) is" << true << "labelDefVoice"
                              << "Default voice mode";
        // The one row whose DIG list is visible and enabled, so it is also the one where a choice
        // made there has to reach iDIG.
        QTest::newRow("Yaesu") << "CDlgRigYaesu"
                               << "Yaesu CAT settings - "
                               << "Yaesu model" << QStringList {"FT-100", "FT-1000", "FT-1000m", "FT-1000mp"}
                               << pictureStyle("yaesu_dlg.png") << "FT-817"
                               << "ft_817_dlg.png" << 8 << true << "DIG (Yaesu) is" << true << "label_2"
                               << "Default voice mode";
        QTest::newRow("TenTec") << "CDlgRigTenTec"
                                << "TenTec CAT settings - "
                                << "TenTec model" << QStringList {"Argo 516", "Jupiter 538", "Omni VI 588", "Orion 565"}
                                << pictureStyle("all_tentec.png") << "Orion II"
                                << "all_tentec.png" << 7 << false << "DIG (Yaesu) is" << true << "label_2"
                                << "Default voice mode";
        QTest::newRow("JRC") << "CDlgRigJrc"
                             << "JRC CAT settings - "
                             << "JRC model" << QStringList {"JST-135", "JST-x45"} << ""
                             << "JST-135"
                             << "all_jrc.png" << 1 << false << "DIG (Yaesu) is" << true << "label_2"
                             << "Default voice mode";
    }
    void vendors()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, title);
        QFETCH(QString, modelLabel);
        QFETCH(QStringList, firstModels);
        QFETCH(QString, firstStyle);
        QFETCH(QString, chosen);
        QFETCH(QString, chosenPicture);
        QFETCH(int, chosenId);
        QFETCH(bool, digShown);
        QFETCH(QString, digLabel);
        QFETCH(bool, pttCoupled);
        QFETCH(QString, voiceLabelName);
        QFETCH(QString, voiceLabel);
        const std::unique_ptr<CDlgRigFlexRadio> pDlg = catdialog::makeVendorDialog(QTest::currentDataTag());
        QVERIFY(pDlg);
        CDlgRigFlexRadio &dlg = *pDlg;

        // The vendor's own meta-object, with the common signal and slots.
        const QMetaObject *pMeta = dlg.metaObject();
        // className() gives the vendor's name only if its class has a Q_OBJECT of its own; without
        // it the base dialog's name would come back.
        QCOMPARE(QString(pMeta->className()), vendor);
        QCOMPARE(dlg.objectName(), vendor);
        QVERIFY(pMeta->indexOfSignal("dialog_loaded()") >= 0);
        // Slots are looked up by their normalised signature, inherited ones included; -1 means
        // that none matches.
        for (const char *psz :
             {"accept()", "doSelection()", "slotModelChanged(int)", "slotTickTimer()", "init_settings()"})
            QVERIFY2(pMeta->indexOfSlot(psz) >= 0, psz);

        QCOMPARE(dlg.windowTitle(), title);
        QCOMPARE(child<QLabel>(dlg, "labelModel")->text(), modelLabel);
        // Read before setSettings() and show(), so this is the picture the constructor leaves,
        // empty for some vendors.
        QCOMPARE(child<QLabel>(dlg, "labelIamge")->styleSheet(), firstStyle);
        QCOMPARE(child<QLabel>(dlg, voiceLabelName.toLatin1().constData())->text(), voiceLabel);
        QCOMPARE(child<QLabel>(dlg, "labelDIG")->text(), digLabel);

        SCatDriverSettings s;
        // Index 3 lies outside the coupling for both lines, so any move of DTR below is due to the
        // change of RTS.
        s.iPttRTS = 3;
        s.iPttDTR = 3;
        dlg.setSettings(s);
        dlg.show();
        QComboBox *pModel = child<QComboBox>(dlg, "comboBoxModel");
        QCOMPARE(items(pModel).mid(0, firstModels.size()), firstModels);
        // The displayed list is compared with a sorted copy of itself, which checks the order of
        // all models without spelling them out in the table.
        QStringList sorted = items(pModel);
        sorted.sort();
        QCOMPARE(items(pModel), sorted);
        // isVisible() needs a shown dialog, since children of a hidden window are not visible
        // whatever their own state.
        QCOMPARE(child<QComboBox>(dlg, "comboBoxDIG")->isVisible(), digShown);
        QCOMPARE(child<QLabel>(dlg, "labelDIG")->isVisible(), digShown);
        QCOMPARE(child<QComboBox>(dlg, "comboBoxDIG")->isEnabled(), digShown);
        QVERIFY(child<QCheckBox>(dlg, "checkBoxCWviaCAT")->isHidden());
        QVERIFY(child<QCheckBox>(dlg, "checkBoxAFSK")->isHidden());
        QVERIFY(child<QCheckBox>(dlg, "checkBoxZeroBeat")->isHidden());

        choose(dlg, "comboBoxModel", chosen);
        QCOMPARE(child<QLabel>(dlg, "labelIamge")->styleSheet(), pictureStyle(chosenPicture));
        child<QComboBox>(dlg, "comboPttRts")->setCurrentIndex(0);
        // A coupled dialog copies index 0 to DTR, which gives RTS "PTT" and DTR "CW"; an uncoupled
        // one keeps the 3 that was loaded.
        QCOMPARE(child<QComboBox>(dlg, "comboPttDtr")->currentIndex(), pttCoupled ? 0 : 3);
        if (digShown)
            child<QComboBox>(dlg, "comboBoxDIG")->setCurrentIndex(2);
        clickOk(dlg);
        QCOMPARE(dlg.settings().imodelID, chosenId);
        QCOMPARE(dlg.settings().iPttRTS, 0);
        // Where the list is hidden nothing was chosen, and iDIG has to come back as 0.
        QCOMPARE(dlg.settings().iDIG, digShown ? 2 : 0);
    }

    // Every picture a model table names is in the resources.
    void picturesResolve_data()
    {
        // The rows hold addresses, so each table function must return a reference to a table that
        // outlives the collecting of the rows.
        QTest::addColumn<const CCatModelTable *>("table");
        QTest::newRow("FlexRadio") << &flexRadioModels();
        QTest::newRow("Kenwood") << &kenwoodModels();
        QTest::newRow("Elecraft") << &elecraftModels();
        QTest::newRow("Icom") << &icomModels();
        QTest::newRow("Yaesu") << &yaesuModels();
        QTest::newRow("TenTec") << &tentecModels();
        QTest::newRow("JRC") << &jrcModels();
    }
    void picturesResolve()
    {
        QFETCH(const CCatModelTable *, table);
        const QStringList names = table->modelNames();
        // A table without names would pass the loop below without checking a single picture.
        QVERIFY(!names.isEmpty());
        for (const QString &stName : names) {
            const QString stFile = ":/res/" + table->modelPicture(stName);
            // QImage is null both for a missing resource and for one it cannot decode, so a
            // damaged picture fails as well. The message names the model and the file.
            QVERIFY2(!QImage(stFile).isNull(), qPrintable(stName + " -> " + stFile));
        }
        // These pictures are checked by name because the loop covers only what the tables give for
        // their models; all_icom.png, for one, is what the Icom dialog shows before a model is
        // chosen.
        QVERIFY(!QImage(":/res/all_icom.png").isNull());
        QVERIFY(!QImage(":/res/ok24x24.png").isNull());
        QVERIFY(!QImage(":/res/sign_forbidden24x24.png").isNull());
    }
};

// Provides main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCatSettingsDialog)
#include "tst_catsettingsdialog.moc"

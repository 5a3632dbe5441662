// A driver's settings dialog shown with a few ports and both of the maker's
// USB interfaces attached (fakes), for a look at it
// (scripts/screenshot-catdialogs). Not a test.
//
//     catdialog_demo FlexRadio|Kenwood|Elecraft|Icom|Yaesu|TenTec|JRC

#include "catdrivers/framework/catportnames.h"
#include "catdrivers/framework/dlgrigflexradio.h"

#include "fakehid.h"
#include "vendordialogs.h"

#include <QApplication>

#include <memory>

// The first argument picks the vendor and the second the model ID. The exit code is 2 when no
// dialog exists for that vendor.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString stVendor = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("FlexRadio");

    // Declared before the dialog, so the fake outlives it.
    FakeHidGuard hid;
    SCatHidDeviceInfo hidInterface;
    hidInterface.uVendorId = kMakerHidVendorId;
    hidInterface.uProductId = kMakerHidProductId;
    hidInterface.stManufacturer = QString::fromLatin1(kMakerShortManufacturer);
    hidInterface.stProduct = QStringLiteral("K4 HID interface");
    SCatHidDeviceInfo dualMark;
    dualMark.stManufacturer = QString::fromLatin1(kMakerLongManufacturer);
    hid->m_listDevices = {hidInterface, dualMark};
    // Installed before the dialog is made, so that port lists filled while it is built can already
    // show these ports.
    CatPortNames::setPortInfoSource([]() {
        QList<SCatPortInfo> list;
        for (int i : {1, 3, 6, 7}) {
            SCatPortInfo port;
            port.stName = CatPortNames::displayName(i);
            // Ports 1 and 3 stay plain, while 6 and 7 become the two USB ports of one interface,
            // with serials K4D6 and K4D7.
            if (i >= 6) {
                port.bUsb = true;
                port.uVendorId = kMakerDualVendorId;
                port.uProductId = kMakerDualProductId;
                port.stSerialNumber = QStringLiteral("K4D%1").arg(i);
                port.stProduct = QStringLiteral("K4 dual port");
            }
            list.append(port);
        }
        return list;
    });

    std::unique_ptr<CDlgRigFlexRadio> pDlg = catdialog::makeVendorDialog(stVendor);
    if (!pDlg)
        return 2;
    SCatDriverSettings settings;
    // Text that is not a number gives model 0; without the argument it is 2.
    settings.imodelID = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    // Both ports are among the fake USB ones, so the dialog opens with entries that the list
    // holds.
    settings.iComPort = 6;
    settings.iComPortPtt = 7;
    pDlg->setSettings(settings);
    pDlg->move(10, 10);
    pDlg->show();
    const int iResult = app.exec();
    CatPortNames::setPortInfoSource({});
    return iResult;
}

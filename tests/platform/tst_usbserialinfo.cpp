// The USB ids and serial number behind a serial device path, read from a
// device tree laid out like the kernel's in a temporary folder.

#include "platform/usbserialinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Builds a small imitation of the kernel's device tree in a temporary folder and checks what
// usbSerialInfo() reports for device paths inside it. initTestCase() lays out the shared files and
// links once, before the other slots run. devices() takes its rows from devices_data() and only
// reads that tree, while brokenIds() adds a further device of its own. Both hand usbSerialInfo()
// the temporary "sys" folder, so the results don't depend on the hardware of the machine.
class TestUsbSerialInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &stRelative) const { return m_dir.filePath(stRelative); }

    // Missing parent folders are created first, since opening a file for writing does not create
    // them. A failing QVERIFY marks the test as failed but returns from this helper only, so the
    // caller goes on.
    void writeFile(const QString &stRelative, const QByteArray &baText)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path(stRelative)).path()));
        QFile file(path(stRelative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(baText);
    }
    // The target comes first, as in QFile::link(). Both paths become absolute, and the link must
    // not exist yet.
    void link(const QString &stTarget, const QString &stRelative)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path(stRelative)).path()));
        QVERIFY(QFile::link(path(stTarget), path(stRelative)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Two ports of one dual-port USB device and one of a single-port
        // converter without a serial number; a built-in UART without USB.
        const QString stDual = "sys/devices/pci0000:00/usb1/1-2";
        // The line ends are part of the fixture: devices() expects 0x0403 and "FT2A" without them.
        writeFile(stDual + "/idVendor", "0403\n");
        writeFile(stDual + "/idProduct", "6010\n");
        writeFile(stDual + "/serial", "FT2A\n");
        writeFile(stDual + "/manufacturer", "Maker\n");
        writeFile(stDual + "/product", "Dual RS232\n");
        // The empty file is there to create the port's folder, which the link below needs as its
        // target. The ids lie two levels above it, in 1-2, shared by both ports.
        writeFile(stDual + "/1-2:1.0/ttyUSB0/uevent", "");
        writeFile(stDual + "/1-2:1.1/ttyUSB1/uevent", "");
        link(stDual + "/1-2:1.0/ttyUSB0", "sys/class/tty/ttyUSB0/device");
        link(stDual + "/1-2:1.1/ttyUSB1", "sys/class/tty/ttyUSB1/device");
        const QString stSingle = "sys/devices/pci0000:00/usb1/1-3";
        writeFile(stSingle + "/idVendor", "067b\n");
        writeFile(stSingle + "/idProduct", "2303\n");
        writeFile(stSingle + "/1-3:1.0/ttyUSB2/uevent", "");
        link(stSingle + "/1-3:1.0/ttyUSB2", "sys/class/tty/ttyUSB2/device");
        writeFile("sys/devices/platform/serial8250/tty/ttyS0/uevent", "");
        link("sys/devices/platform/serial8250/tty/ttyS0", "sys/class/tty/ttyS0/device");
        // Device nodes, and a link such as /dev/serial/by-id holds.
        for (const char *psz : {"dev/ttyUSB0", "dev/ttyUSB1", "dev/ttyUSB2", "dev/ttyS0"})
            writeFile(psz, "");
        // The link's own name has no entry under sys/class/tty; only its target's name, ttyUSB1,
        // has one.
        link("dev/ttyUSB1", "dev/serial/by-id/usb-Maker_Dual-if01");
    }

    void devices_data()
    {
        // Each row below must stream its values in this order and with these types, hence the u
        // suffix on the ids.
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<uint>("vendor");
        QTest::addColumn<uint>("product");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("productName");
        QTest::newRow("first port of the dual device") << "dev/ttyUSB0" << true << 0x0403u << 0x6010u << "FT2A"
                                                       << "Dual RS232";
        QTest::newRow("second port through a link")
            << "dev/serial/by-id/usb-Maker_Dual-if01" << true << 0x0403u << 0x6010u << "FT2A"
            << "Dual RS232";
        // 1-3 has neither a serial nor a product file: both strings stay empty, yet the port
        // counts as USB.
        QTest::newRow("converter without serial") << "dev/ttyUSB2" << true << 0x067bu << 0x2303u << ""
                                                  << "";
        // ttyS0 has a device link like the others, but no folder above it in the tree holds an
        // idVendor.
        QTest::newRow("built-in port") << "dev/ttyS0" << false << 0u << 0u << ""
                                       << "";
        QTest::newRow("no such device") << "dev/ttyUSB9" << false << 0u << 0u << ""
                                        << "";
        QTest::newRow("empty path") << "" << false << 0u << 0u << ""
                                    << "";
    }
    void devices()
    {
        QFETCH(QString, device);
        QFETCH(bool, usb);
        QFETCH(uint, vendor);
        QFETCH(uint, product);
        QFETCH(QString, serial);
        QFETCH(QString, productName);
        // path() would turn the empty row into the temporary folder itself, so that row passes a
        // null string instead.
        const SUsbSerialInfo info = usbSerialInfo(device.isEmpty() ? QString() : path(device), path("sys"));
        QCOMPARE(info.bUsb, usb);
        QCOMPARE(uint(info.uVendorId), vendor);
        QCOMPARE(uint(info.uProductId), product);
        QCOMPARE(info.stSerialNumber, serial);
        QCOMPARE(info.stProduct, productName);
    }

    // An id file that does not hold a hexadecimal number gives no ids.
    void brokenIds()
    {
        const QString stDev = "sys/devices/pci0000:00/usb1/1-4";
        // Only the vendor id is unreadable; the product id is valid, and still the port must not
        // count as USB.
        writeFile(stDev + "/idVendor", "zz\n");
        writeFile(stDev + "/idProduct", "6010\n");
        writeFile(stDev + "/1-4:1.0/ttyUSB3/uevent", "");
        link(stDev + "/1-4:1.0/ttyUSB3", "sys/class/tty/ttyUSB3/device");
        writeFile("dev/ttyUSB3", "");
        const SUsbSerialInfo info = usbSerialInfo(path("dev/ttyUSB3"), path("sys"));
        QVERIFY(!info.bUsb);
        QCOMPARE(uint(info.uVendorId), 0u);
    }
};

QTEST_GUILESS_MAIN(TestUsbSerialInfo)
#include "tst_usbserialinfo.moc"

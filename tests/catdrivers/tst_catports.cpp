// Serial and HID ports: line-setting indexes, the port-number map, Com on a
// pseudo-terminal pair, the DTR/RTS logic through a recording port, and the
// HID report framing through a scripted HID device.

#include "catdrivers/framework/catportnames.h"
#include "catdrivers/framework/catsettings.h"
#include "catdrivers/framework/com.h"

#include "platform/folders.h"
#include "platform/installregistry.h"

#include "fakehid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the test holds the master and keeps one slave
// descriptor open so the terminal survives the port's close and its
// settings can be read back.
class PtyPair
{
public:
    // A failing step returns early and leaves a descriptor at -1, which isValid() reports. The
    // slave can be opened only after grantpt and unlockpt, and O_NOCTTY keeps the terminal from
    // becoming the test's controlling terminal.
    PtyPair()
    {
        m_iMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_iMaster < 0 || grantpt(m_iMaster) != 0 || unlockpt(m_iMaster) != 0)
            return;
        // ptsname() returns a buffer that a later call may overwrite, so the name is copied into a
        // string at once.
        m_stSlave = QString::fromLocal8Bit(ptsname(m_iMaster));
        m_iSlave = ::open(ptsname(m_iMaster), O_RDWR | O_NOCTTY);
    }
    // Runs for a half-built pair too, because the constructor returns normally on failure; hence
    // the check of each descriptor.
    ~PtyPair()
    {
        if (m_iSlave >= 0)
            ::close(m_iSlave);
        if (m_iMaster >= 0)
            ::close(m_iMaster);
    }
    bool isValid() const { return m_iMaster >= 0 && m_iSlave >= 0; }
    int master() const { return m_iMaster; }
    int slave() const { return m_iSlave; }
    const QString &slaveName() const { return m_stSlave; }

    // Reads from the master until n bytes arrived or 3 s passed, then takes
    // whatever else is already there (nothing, when the port wrote exactly).
    QByteArray readMaster(int n) const
    {
        QByteArray ba;
        QElapsedTimer t;
        t.start();
        bool bMore = true;
        while (bMore && t.elapsed() < 3000) {
            // Taken before the poll, this decides how long to wait: up to 50 ms while bytes are
            // missing, not at all once n have arrived. Surplus bytes are still collected, so a
            // port that writes too much fails the caller's comparison.
            const bool bEnough = ba.size() >= n;
            pollfd p {m_iMaster, POLLIN, 0};
            const int iReady = ::poll(&p, 1, bEnough ? 0 : 50);
            // The loop ends early only when enough bytes are in and nothing more is waiting. With
            // too few bytes it runs to the 3 s limit and returns what came.
            if (bEnough && iReady <= 0)
                bMore = false;
            if (iReady > 0 && (p.revents & POLLIN)) {
                char buf[256];
                const ssize_t r = ::read(m_iMaster, buf, sizeof(buf));
                if (r > 0)
                    ba.append(buf, int(r));
            }
        }
        return ba;
    }

private:
    // -1 means not opened; 0 would be a valid descriptor.
    int m_iMaster = -1;
    int m_iSlave = -1;
    QString m_stSlave;
};

// Records every line change; the lines start as the test sets them.
class RecordingPort : public CCatSerialPort
{
public:
    RecordingPort() : CCatSerialPort(-1) {}
    // The flag lets a test present the port as open without a device. The base class is still
    // asked, so a port really opened on the HID interface counts as open too.
    bool isPortOpen() const override { return m_bOpenFlag || CCatSerialPort::isPortOpen(); }
    // In HID mode both lines read as low, whatever the fields hold.
    bool lineDtr() override { return isHidMode() ? false : m_bDtr; }
    bool lineRts() override { return isHidMode() ? false : m_bRts; }
    // Setting a line to the value it already has is recorded as well; lineLogic depends on this to
    // see the other line being written again. The base class is not called, so no device is
    // touched.
    void setLineDtr(bool b) override
    {
        m_listEvents << QStringLiteral("DTR=%1").arg(int(b));
        m_bDtr = b;
    }
    void setLineRts(bool b) override
    {
        m_listEvents << QStringLiteral("RTS=%1").arg(int(b));
        m_bRts = b;
    }

    bool m_bOpenFlag = false;
    bool m_bDtr = false;
    bool m_bRts = false;
    QStringList m_listEvents;
};

QByteArray hex(const char *psz)
{
    return QByteArray::fromHex(psz);
}

} // namespace

class TestCatPorts : public QObject
{
    Q_OBJECT

private:
    // One folder, and so one ini file, serves all the tests of this class. An entry written by one
    // test stays for the next ones until it is overwritten or its group is removed.
    QTemporaryDir m_dirData;

    // Maps a port number to a device path. sync() writes the entry to the file before the caller
    // opens the port by that number.
    void mapPort(int iPort, const QString &stDevice)
    {
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("CatSerialPorts/COM%1").arg(iPort), stDevice);
        ini.sync();
    }

    // A Com opened on the HID interface through the fake device.
    static bool openHid(Com &com) { return com.open(HID_INTERFACE_PORT, 4, 1, 0, 2, false, false); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dirData.isValid());
        // The folder cache is reset after the new value is set, so that a path looked up earlier
        // is not used again. The check that follows makes sure the ini file lies in the temporary
        // folder before a test writes to it.
        InstallRegistry::setValue(QStringLiteral("Kova4"), QStringLiteral("UserData"), m_dirData.path());
        resetFolderCache();
        QCOMPARE(CatPortNames::iniFile(), m_dirData.filePath(QCoreApplication::applicationName() + ".ini"));
    }

    // --- line-setting indexes ---------------------------------------------

    void baudIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("baud");
        const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d", i) << i << rates[i];
        // An index outside 0 to 7 gives 4800, the same rate as index 2.
        QTest::newRow("-1 falls back") << -1 << 4800;
        QTest::newRow("8 falls back") << 8 << 4800;
        QTest::newRow("9 falls back") << 9 << 4800;
    }
    void baudIndex()
    {
        QFETCH(int, index);
        QFETCH(int, baud);
        QCOMPARE(int(catBaudRate(index)), baud);
    }

    void otherLineIndexes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        // One index is put through three independent look-ups. Index 1, for example, means 8 data
        // bits, even parity and one and a half stop bits. Outside their own ranges they give 8
        // data bits, no parity and two stop bits.
        QTest::newRow("0") << 0 << int(QSerialPort::Data7) << int(QSerialPort::NoParity) << int(QSerialPort::OneStop);
        QTest::newRow("1") << 1 << int(QSerialPort::Data8) << int(QSerialPort::EvenParity)
                           << int(QSerialPort::OneAndHalfStop);
        QTest::newRow("2") << 2 << int(QSerialPort::Data8) << int(QSerialPort::OddParity) << int(QSerialPort::TwoStop);
        QTest::newRow("3") << 3 << int(QSerialPort::Data8) << int(QSerialPort::MarkParity) << int(QSerialPort::TwoStop);
        QTest::newRow("4") << 4 << int(QSerialPort::Data8) << int(QSerialPort::SpaceParity)
                           << int(QSerialPort::TwoStop);
        QTest::newRow("5") << 5 << int(QSerialPort::Data8) << int(QSerialPort::NoParity) << int(QSerialPort::TwoStop);
        QTest::newRow("7") << 7 << int(QSerialPort::Data8) << int(QSerialPort::NoParity) << int(QSerialPort::TwoStop);
        QTest::newRow("9") << 9 << int(QSerialPort::Data8) << int(QSerialPort::NoParity) << int(QSerialPort::TwoStop);
        QTest::newRow("-1") << -1 << int(QSerialPort::Data8) << int(QSerialPort::NoParity) << int(QSerialPort::TwoStop);
    }
    void otherLineIndexes()
    {
        QFETCH(int, index);
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QCOMPARE(int(catDataBits(index)), dataBits);
        QCOMPARE(int(catParity(index)), parity);
        QCOMPARE(int(catStopBits(index)), stopBits);
    }

    // --- port numbers -----------------------------------------------------

    void portMapFromIni()
    {
        // The test creates no such device, so its ini entry alone must be enough for the port to
        // be listed.
        mapPort(12, QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(CatPortNames::displayName(12), QStringLiteral("COM12"));
        QCOMPARE(CatPortNames::devicePath(12), QStringLiteral("/dev/ttyUSB7"));
        // Port numbers start at 1; 0 and negative numbers have no device path.
        QVERIFY(CatPortNames::devicePath(0).isEmpty());
        QVERIFY(CatPortNames::devicePath(-1).isEmpty());
        const auto ports = CatPortNames::availablePorts();
        QVERIFY(ports.contains(qMakePair(12, QStringLiteral("/dev/ttyUSB7"))));
        // The comparison is strict, so it catches a number listed twice as well as a wrong order.
        for (int i = 1; i < ports.size(); ++i)
            QVERIFY(ports.at(i - 1).first < ports.at(i).first);
    }

    // A USB adapter keeps its number by its /dev/serial/by-id name: a replug
    // that gives it another tty, and a second adapter that sorts before the
    // built-in port, move no number. The label names what is behind each.
    void usbAdaptersKeepTheirNumbers()
    {
        // The folders dev and sys under this one stand in for the system's own, so the test needs
        // no adapter plugged in.
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const auto path = [&](const QString &st) { return tree.filePath(st); };
        // A QVERIFY that fails in here leaves only the lambda. The test function runs on, but it
        // is still recorded as failed.
        const auto touch = [&](const QString &st) {
            QVERIFY(QDir().mkpath(QFileInfo(path(st)).path()));
            QFile f(path(st));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(st.toUtf8().right(8));
        };
        // The old link is removed first because QFile::link does not replace an existing file. The
        // replug below points the same by-id name at another tty in this way.
        const auto link = [&](const QString &stTarget, const QString &st) {
            QVERIFY(QDir().mkpath(QFileInfo(path(st)).path()));
            QFile::remove(path(st));
            QVERIFY(QFile::link(path(stTarget), path(st)));
        };
        // The attributes lie on the USB device folder, while the tty folders lie two levels
        // deeper, in 1-2/1-2:1.0/ttyUSB0. The product name and serial are therefore found only by
        // going up from the tty.
        const QString stUsb = "sys/devices/pci0000:00/usb1/1-2";
        QVERIFY(QDir().mkpath(path(stUsb)));
        for (const auto &attr :
             {qMakePair(QString("idVendor"), QByteArray("0403\n")),
              qMakePair(QString("idProduct"), QByteArray("6001\n")), qMakePair(QString("serial"), QByteArray("A1B2\n")),
              qMakePair(QString("product"), QByteArray("FT232R USB UART\n"))}) {
            QFile f(path(stUsb + "/" + attr.first));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(attr.second);
        }
        // Both tty names lead to the same adapter, since ttyUSB1 is what it becomes after the
        // replug.
        for (const char *psz : {"ttyUSB0", "ttyUSB1"}) {
            touch(stUsb + "/1-2:1.0/" + psz + "/uevent");
            link(stUsb + "/1-2:1.0/" + psz, QString("sys/class/tty/") + psz + "/device");
        }
        for (const char *psz : {"dev/ttyS0", "dev/ttyUSB0", "dev/ttyUSB1", "dev/ttyACM0"})
            touch(psz);
        const QString stById = "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2-if00-port0";
        link("dev/ttyUSB0", stById);

        // The lister holds this list by reference, so assigning a new list later changes what the
        // next availablePorts() call finds.
        QStringList lListed {path("dev/ttyS0"), path("dev/ttyUSB0")};
        CatPortNames::setDeviceFolders(path("dev"), path("sys"));
        CatPortNames::setPortLister([&] { return lListed; });
        {
            // Entries left by earlier tests would take up numbers, so the group is emptied first.
            // The block ends the QSettings object, which writes the removal out before the ports
            // are numbered.
            QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
            ini.remove(QStringLiteral("CatSerialPorts"));
        }
        using Ports = QList<QPair<int, QString>>;
        // The lister names ttyUSB0, yet number 2 must carry the by-id path. That path is what
        // keeps the number with the adapter when its tty changes.
        QCOMPARE(CatPortNames::availablePorts(), (Ports {{1, path("dev/ttyS0")}, {2, path(stById)}}));
        QCOMPARE(CatPortNames::portLabel(CatPortNames::describePort(2, path(stById))),
                 QStringLiteral("COM2 \u2014 ") + path(stById) + QStringLiteral(" \u2014 FT232R USB UART (A1B2)"));
        // A port without USB attributes gets a label of number and path only.
        QCOMPARE(CatPortNames::portLabel(CatPortNames::describePort(1, path("dev/ttyS0"))),
                 QStringLiteral("COM1 \u2014 ") + path("dev/ttyS0"));

        // Replugged, the adapter is ttyUSB1; a second one without a by-id
        // name comes in as ttyACM0.
        link("dev/ttyUSB1", stById);
        // ttyACM0 now comes first in the list. Numbering by position would give it 1 and move the
        // others; instead 1 and 2 stay where they were and the newcomer gets 3.
        lListed = QStringList {path("dev/ttyACM0"), path("dev/ttyS0"), path("dev/ttyUSB1")};
        QCOMPARE(CatPortNames::availablePorts(),
                 (Ports {{1, path("dev/ttyS0")}, {2, path(stById)}, {3, path("dev/ttyACM0")}}));
        // The path of number 2 is the unchanged link, which now leads to ttyUSB1. Both sides are
        // resolved, so a temporary folder that is itself behind a link does no harm.
        QCOMPARE(QFileInfo(CatPortNames::devicePath(2)).canonicalFilePath(),
                 QFileInfo(path("dev/ttyUSB1")).canonicalFilePath());
        // The numbers are kept in the ini file for the drivers.
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("CatSerialPorts/COM2")).toString(), path(stById));
        QCOMPARE(ini.value(QStringLiteral("CatSerialPorts/COM3")).toString(), path("dev/ttyACM0"));
        ini.remove(QStringLiteral("CatSerialPorts"));
        // The lister refers to a local list and must be taken out before the function ends. The
        // folders are set back too, because both settings outlive this test.
        CatPortNames::setPortLister({});
        CatPortNames::setDeviceFolders(QString(), QString());
    }

    // A pseudo-terminal added by its path gets a number the driver opens.
    void addedPathIsOpenedByItsNumber()
    {
        FakeHidGuard hid;
        PtyPair pty;
        QVERIFY(pty.isValid());
        CatPortNames::setPortLister([] { return QStringList(); });
        {
            // COM1 is given to another device so that the next free number is 2. The empty lister
            // above keeps the machine's own ports out of the count.
            QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
            ini.remove(QStringLiteral("CatSerialPorts"));
            ini.setValue(QStringLiteral("CatSerialPorts/COM1"), QStringLiteral("/dev/null"));
        }
        const int iPort = CatPortNames::addDevicePath(pty.slaveName());
        QCOMPARE(iPort, 2); // the next free one
        // Adding a known path again gives its existing number, not a new one. A path of blanks
        // only is refused with 0, which is not a port number.
        QCOMPARE(CatPortNames::addDevicePath(pty.slaveName()), 2);
        QCOMPARE(CatPortNames::addDevicePath(QStringLiteral("  ")), 0);
        Com com(-1);
        QVERIFY(com.open(iPort, 9, 5, 9, 7, false, false));
        QCOMPARE(com.portNumber(), 2);
        CatPortNames::setPortLister({});
        QSettings ini(CatPortNames::iniFile(), QSettings::IniFormat);
        ini.remove(QStringLiteral("CatSerialPorts"));
    }

    // --- Com on a pseudo-terminal pair ----------------------------------------

    void comOnPtyAppliesLineSettings()
    {
        // Opening a serial port also looks for the HID interface, as detectInterface shows, so the
        // fake device is put in place here too. The result then does not depend on the hardware of
        // the machine.
        FakeHidGuard hid;
        PtyPair pty;
        QVERIFY(pty.isValid());
        mapPort(3, pty.slaveName());

        Com com(-1);
        // baud index 9 -> 4800, data-bits 5 -> 8, parity 9 -> none, stop 7 -> two
        QVERIFY(com.open(3, 9, 5, 9, 7, false, false));
        QVERIFY(com.isOpen());
        QCOMPARE(com.portNumber(), 3);
        QCOMPARE(com.port()->portError(), QSerialPort::NoError); // lines refused, open stands
        QCOMPARE(com.port()->baudRate(), 4800);

        // The settings are read back through the test's own slave descriptor, so this checks what
        // the terminal really has and not what the port object remembers.
        termios t {};
        QCOMPARE(tcgetattr(pty.slave(), &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B4800));
        QCOMPARE(cfgetispeed(&t), speed_t(B4800));
        QCOMPARE(int(t.c_cflag & CSIZE), int(CS8));
        QVERIFY(t.c_cflag & CSTOPB);
        QVERIFY(!(t.c_cflag & PARENB));
        // With software flow control on, the terminal could take the bytes 0x11 and 0x13 as stop
        // and start signals and not as data. Binary commands may contain both.
        QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
    }

    void comOnPtyWritesExactBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("command") << QByteArray("ZZFA00014074000;");
        // A write that treated the data as a C string would stop at the first byte here.
        QTest::newRow("zero bytes") << hex("00fe0000ff00");
        QTest::newRow("control bytes") << hex("0d0a1113037f0a0d");
        QByteArray baAll;
        // The counter is an int because a char could never reach 256, and the loop would not end.
        for (int i = 0; i < 256; ++i)
            baAll.append(char(i));
        QTest::newRow("every byte value") << baAll;
    }
    void comOnPtyWritesExactBytes()
    {
        QFETCH(QByteArray, bytes);
        FakeHidGuard hid;
        PtyPair pty;
        QVERIFY(pty.isValid());
        mapPort(3, pty.slaveName());
        Com com(-1);
        // The indexes mean 115200 baud, 8 data bits, no parity and one stop bit.
        QVERIFY(com.open(3, 7, 1, 0, 0, false, false));
        QCOMPARE(com.write(bytes), qint64(bytes.size()));
        // Translated, lost and additional bytes all show here, since readMaster() also takes what
        // arrives beyond the expected size.
        QCOMPARE(pty.readMaster(bytes.size()), bytes);
    }

    void comOnPtyReadsExactBytes()
    {
        FakeHidGuard hid;
        PtyPair pty;
        QVERIFY(pty.isValid());
        mapPort(4, pty.slaveName());
        Com com(-1);
        QVERIFY(com.open(4, 3, 1, 0, 2, false, false));

        // These are 6 + 14 + 3 = 23 bytes. The zeros at both ends would be lost if the data were
        // handled as a C string.
        QByteArray baSent = hex("00ff0d0a1113") + QByteArray("FA00014074000;") + hex("000000");
        QCOMPARE(::write(pty.master(), baSent.constData(), size_t(baSent.size())), ssize_t(baSent.size()));
        QByteArray baRead;
        QElapsedTimer t;
        t.start();
        // The bytes may arrive in several parts, so reading goes on until all are in or 3 s have
        // passed. bytesAvailable() is asked as well because data may already be buffered when
        // waitForReadyRead() reports nothing new.
        while (baRead.size() < baSent.size() && t.elapsed() < 3000) {
            if (com.port()->waitForReadyRead(100) || com.port()->bytesAvailable() > 0)
                baRead += com.port()->readAll();
        }
        QCOMPARE(baRead, baSent);
    }

    void comOpenFailureReportsError()
    {
        FakeHidGuard hid;
        mapPort(7, m_dirData.filePath(QStringLiteral("no-such-device")));
        Com com(-1);
        QSignalSpy spyError(&com, &Com::signalComPortError);
        // The expected message must be announced before the call that logs it, and the test fails
        // if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error com port:")));
        QVERIFY(!com.open(7, 4, 1, 0, 2, true, true));
        QVERIFY(!com.isOpen());
        QCOMPARE(spyError.count(), 1);
        // A failed open reports the same code, 100, as an error on an open port does in
        // laterPortErrors.
        QCOMPARE(spyError.at(0).at(0).toUInt(), 100u);
        QVERIFY(com.port()->portError() != QSerialPort::NoError);

        QTest::ignoreMessage(QtWarningMsg, "Port is not opened!");
        // Writing to a port that is not open returns 0 and not -1, so a caller must compare with
        // the size it sent and not test for a negative value.
        QCOMPARE(com.write(QByteArray("FA;")), qint64(0));
    }

    void laterPortErrors()
    {
        FakeHidGuard hid;
        PtyPair pty;
        QVERIFY(pty.isValid());
        mapPort(6, pty.slaveName());
        Com com(-1);
        QVERIFY(com.open(6, 4, 1, 0, 2, false, false));
        // The spy is created after the open, so the counts below cover only what the test emits by
        // hand.
        QSignalSpy spyError(&com, &Com::signalComPortError);
        // Clearing the error state is announced as NoError: not reported.
        emit com.port()->errorOccurred(QSerialPort::NoError);
        QCOMPARE(spyError.count(), 0);
        // A single read error is reported at once; the port stays open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^handleComError:")));
        emit com.port()->errorOccurred(QSerialPort::ReadError);
        QCOMPARE(spyError.count(), 1);
        QCOMPARE(spyError.at(0).at(0).toUInt(), 100u);
        QVERIFY(com.isOpen() && !com.isLost());
        // The device gone: one line, the port closes from the event loop
        // and says so once; errors after that are not repeated.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lost, port closed:")));
        emit com.port()->errorOccurred(QSerialPort::ResourceError);
        emit com.port()->errorOccurred(QSerialPort::ReadError);
        // The port counts as lost at once, while the close waits for the event loop. That is why
        // the second error, emitted in between, already goes unreported.
        QVERIFY(com.isLost());
        // One report came from the single read error and one from the loss, although three errors
        // were emitted.
        QTRY_COMPARE(spyError.count(), 2);
        QVERIFY(!com.isOpen());
        QCOMPARE(com.write(QByteArray("FA;")), qint64(0));
        // A repeated report would come from the event loop, so the loop runs a little longer
        // before the count is taken again.
        QTest::qWait(20);
        QCOMPARE(spyError.count(), 2);
        // Reopening starts afresh. Read errors repeating within a second
        // mean a lost device too, though the system names no resource error.
        QVERIFY(com.openPort());
        QVERIFY(!com.isLost());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^handleComError:")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lost, port closed:")));
        // Four read errors in a row are each reported, which takes the count from 2 to 6, but they
        // do not yet make the port lost.
        for (int i = 0; i < 4; ++i)
            emit com.port()->errorOccurred(QSerialPort::ReadError);
        QVERIFY(!com.isLost());
        QCOMPARE(spyError.count(), 6);
        // The fifth read error crosses the limit. It adds a single report, making 7, and not one
        // for the error and another for the loss.
        emit com.port()->errorOccurred(QSerialPort::ReadError);
        QVERIFY(com.isLost());
        QTRY_VERIFY(!com.isOpen());
        QCOMPARE(spyError.count(), 7);
    }

    void detectInterface_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("detected");
        QTest::newRow("device present") << true << 1;
        QTest::newRow("device absent") << false << 0;
    }
    void detectInterface()
    {
        QFETCH(bool, present);
        QFETCH(int, detected);
        FakeHidGuard hid;
        hid->m_bPresent = present;
        PtyPair pty;
        QVERIFY(pty.isValid());
        mapPort(5, pty.slaveName());
        Com com(-1);
        QSignalSpy spy(&com, &Com::signalInterfaceDetected);
        // A serial port is opened here, and the signal tells of the HID interface found beside it.
        // Its argument is the HID port number, not the 5 that was opened.
        QVERIFY(com.open(5, 4, 1, 0, 2, false, false));
        QCOMPARE(spy.count(), detected);
        if (detected)
            QCOMPARE(spy.at(0).at(0).toUInt(), uint(HID_INTERFACE_PORT));
        QCOMPARE(hid->users(), 0); // the enumeration gave its reference back
    }

    // --- DTR and RTS through a recording port -------------------------------

    void lineLogic_data()
    {
        QTest::addColumn<bool>("dtr");
        QTest::addColumn<bool>("rts");
        QTest::addColumn<bool>("setDtr"); // else setRts
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("events");
        // Setting one line also writes the other again with its present value, DTR first in both
        // cases. Here DTR is low and RTS high: setDtr(true) must give DTR=1 and then RTS=1,
        // although RTS does not change.
        QTest::newRow("DTR up keeps RTS high") << false << true << true << true << QStringList {"DTR=1", "RTS=1"};
        QTest::newRow("DTR down keeps RTS low") << true << false << true << false << QStringList {"DTR=0", "RTS=0"};
        QTest::newRow("RTS up keeps DTR high") << true << false << false << true << QStringList {"DTR=1", "RTS=1"};
        QTest::newRow("RTS down keeps DTR low") << false << true << false << false << QStringList {"DTR=0", "RTS=0"};
    }
    void lineLogic()
    {
        QFETCH(bool, dtr);
        QFETCH(bool, rts);
        QFETCH(bool, setDtr);
        QFETCH(bool, value);
        QFETCH(QStringList, events);
        auto *pPort = new RecordingPort;
        // The lines are touched only on an open port, so without this flag no event would be
        // recorded, as linesOnClosedPortDoNothing shows.
        pPort->m_bOpenFlag = true;
        pPort->m_bDtr = dtr;
        pPort->m_bRts = rts;
        Com com(pPort);
        if (setDtr)
            com.setDtr(value);
        else
            com.setRts(value);
        QCOMPARE(pPort->m_listEvents, events);
        // The line that was asked for has the new value and the other one still has its starting
        // value.
        QCOMPARE(pPort->m_bDtr, setDtr ? value : dtr);
        QCOMPARE(pPort->m_bRts, setDtr ? rts : value);
    }

    void linesOnClosedPortDoNothing()
    {
        // The open flag stays false and no device is opened, so both setters must return without
        // writing a line.
        auto *pPort = new RecordingPort;
        Com com(pPort);
        com.setDtr(true);
        com.setRts(true);
        QVERIFY(pPort->m_listEvents.isEmpty());
    }

    void linesOnHidPortDoNothing()
    {
        FakeHidGuard hid;
        auto *pPort = new RecordingPort;
        Com com(pPort);
        // This opens the port for real on the fake device, so isPortOpen() is true through the
        // base class. The lines must stay untouched because of the HID mode, not because the port
        // is closed.
        QVERIFY(openHid(com));
        QVERIFY(pPort->isHidMode());
        com.setDtr(true);
        com.setRts(true);
        QVERIFY(pPort->m_listEvents.isEmpty());
    }

    // --- HID framing ------------------------------------------------------

    void hidWriteFraming_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<qint64>("written");
        // A report carries the channel, the number of data bytes and then the data. "ZZFA;" on
        // channel 2 gives length 5 and the bytes 5a 5a 46 41 3b.
        QTest::newRow("ZZFA;") << QByteArray("ZZFA;") << 2 << FakeHidBackend::report(2, 5, hex("5a5a46413b"))
                               << qint64(5);
        QByteArray ba70;
        // 70 bytes do not fit into one report. The first 62 are sent and write() returns 62; the
        // remaining 8 are not sent in a second report, so the caller can tell from the result that
        // data is left.
        for (int i = 0; i < 70; ++i)
            ba70.append(char('A' + i % 26));
        QTest::newRow("70 bytes, one report of 62")
            << ba70 << 2 << FakeHidBackend::report(2, 62, ba70.left(62)) << qint64(62);
        QTest::newRow("zero bytes in the data")
            << hex("000100") << 2 << FakeHidBackend::report(2, 3, hex("000100")) << qint64(3);
        // The channel takes one byte in the report, so -1 goes out as 0xFF.
        QTest::newRow("negative channel, low byte")
            << QByteArray("X") << -1 << FakeHidBackend::report(0xFF, 1, "X") << qint64(1);
    }
    void hidWriteFraming()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, channel);
        QFETCH(QByteArray, report);
        QFETCH(qint64, written);
        FakeHidGuard hid;
        Com com(channel);
        QVERIFY(openHid(com));
        QVERIFY(com.isOpen());
        QCOMPARE(com.write(data), written);
        QCOMPARE(hid->m_listWritten.size(), 1);
        // A report has its full size however short the data is; one data byte fills it no less
        // than 62 do.
        QCOMPARE(hid->m_listWritten.at(0).size(), HID_REPORT_SIZE);
        QCOMPARE(hid->m_listWritten.at(0), report);
    }

    void hidReplyRead_data()
    {
        QTest::addColumn<QList<QByteArray>>("reports");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("left"); // reports still queued afterwards
        using F = FakeHidBackend;
        QTest::newRow("one report") << QList<QByteArray> {F::report(2, 3, "123")} << QByteArray("123") << 0;
        QTest::newRow("empty report, then data")
            << QList<QByteArray> {F::report(2, 0), F::report(2, 3, "123")} << QByteArray("123") << 0;
        QTest::newRow("one reply per read, the next report stays")
            << QList<QByteArray> {F::report(2, 3, "123"), F::report(2, 2, "XX")} << QByteArray("123") << 1;
        // A report for channel 5 ends the read with nothing. It is used up, while the report for
        // channel 2 behind it stays queued, so one is left.
        QTest::newRow("another channel is dropped")
            << QList<QByteArray> {F::report(5, 4, "ABCD"), F::report(2, 3, "123")} << QByteArray() << 1;
        // A report of length 0 whose first data byte is 1 announces a follow-up. The next report
        // is then accepted without a channel check, which is why "OK" on channel 7 gets through.
        QTest::newRow("follow-up marker takes the next report as it is")
            << QList<QByteArray> {F::report(2, 0, hex("01")), F::report(7, 2, "OK")} << QByteArray("OK") << 0;
        // An empty follow-up does not end the read; it goes on to the next report as after any
        // empty one.
        QTest::newRow("follow-up marker, empty follow-up, then data")
            << QList<QByteArray> {F::report(2, 0, hex("01")), F::report(2, 0), F::report(2, 2, "ZZ")}
            << QByteArray("ZZ") << 0;
        // The length byte comes from the device and may be more than a report holds. 200 is cut to
        // 62, so the read stays inside the buffer.
        QTest::newRow("length above 62 is cut to the report")
            << QList<QByteArray> {F::report(2, 200, QByteArray(62, 'x'))} << QByteArray(62, 'x') << 0;
        // The report is only 10 bytes long. Two of them are channel and length, so 8 data bytes
        // are returned although the length says 40.
        QTest::newRow("length beyond a short report is cut to it")
            << QList<QByteArray> {F::report(2, 40, "abcdefgh", 10)} << QByteArray("abcdefgh") << 0;
        QTest::newRow("data with zero bytes")
            << QList<QByteArray> {F::report(2, 4, hex("00310032"))} << hex("00310032") << 0;
        QTest::newRow("time-out gives nothing") << QList<QByteArray> {} << QByteArray() << 0;
        // A read gives up after 20 empty reports, so a device that keeps sending them cannot hold
        // it for ever. Of the 21 queued here, one is left.
        QList<QByteArray> empties;
        for (int i = 0; i < 21; ++i)
            empties << F::report(2, 0);
        QTest::newRow("twenty empty reports give nothing") << empties << QByteArray() << 1;
    }
    void hidReplyRead()
    {
        QFETCH(QList<QByteArray>, reports);
        QFETCH(QByteArray, reply);
        QFETCH(int, left);
        FakeHidGuard hid;
        Com com(2);
        QVERIFY(openHid(com));
        // As the driver does: the ready-read handler reads the reply at once,
        // inside the write.
        QByteArray baReply;
        int iReadyReads = 0;
        connect(com.port(), &QIODevice::readyRead, this, [&] {
            ++iReadyReads;
            baReply += com.port()->readAll();
        });
        // The reports are queued only when the write reaches the device, as a radio answers only
        // after it has been asked.
        hid->m_fnOnWrite = [&](const QByteArray &) { hid->m_listIncoming = reports; };
        QVERIFY(com.write(QByteArray("ZZFA;")) > 0);
        // The signal comes once per write, even in the rows where there is nothing to read, so a
        // handler must cope with an empty reply.
        QCOMPARE(iReadyReads, 1);
        QCOMPARE(baReply, reply);
        QCOMPARE(hid->m_listIncoming.size(), left);
    }

    void hidReplyReadInParts()
    {
        FakeHidGuard hid;
        Com com(2);
        QVERIFY(openHid(com));
        hid->m_listIncoming = {FakeHidBackend::report(2, 6, "ABCDEF"), FakeHidBackend::report(2, 2, "GH")};
        char buf[4] = {};
        // The reply has 6 bytes but only 4 are asked for. The other 2 must be kept for the next
        // read.
        QCOMPARE(com.port()->read(buf, 4), qint64(4));
        QCOMPARE(QByteArray(buf, 4), QByteArray("ABCD"));
        QCOMPARE(com.port()->readAll(), QByteArray("EF")); // the rest, no new report
        QCOMPARE(hid->m_listIncoming.size(), 1);
        QCOMPARE(com.port()->readAll(), QByteArray("GH")); // the next read takes the next
    }

    void hidIncompleteWrite()
    {
        FakeHidGuard hid;
        // The fake device now answers each write with -1, the result of a failed HID write.
        hid->m_iWriteResult = -1;
        Com com(2);
        QVERIFY(openHid(com));
        int iReadyReads = 0;
        connect(com.port(), &QIODevice::readyRead, this, [&] { ++iReadyReads; });
        // The size in the message is that of the whole report, 64 bytes, and not the 3 bytes of
        // the command.
        QTest::ignoreMessage(QtWarningMsg, "write error, data size:64, was sent : -1");
        QCOMPARE(com.write(QByteArray("FA;")), qint64(0));
        // No reply can follow a failed write, so no ready-read signal may start a read that would
        // wait for one.
        QCOMPARE(iReadyReads, 0);
    }

    void hidOpenFailure()
    {
        FakeHidGuard hid;
        // The device cannot be opened, so the failure comes from opening it. The port must then
        // leave HID mode and give back its use of the library.
        hid->m_bOpenable = false;
        Com com(2);
        QSignalSpy spyDetected(&com, &Com::signalInterfaceDetected);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^HID device")));
        QVERIFY(!openHid(com));
        QVERIFY(!com.isOpen());
        QVERIFY(!com.port()->isHidMode());
        QCOMPARE(com.port()->portError(), QSerialPort::DeviceNotFoundError);
        QCOMPARE(hid->users(), 0);
        // Each initialisation needs its matching exit on the failure path too, or later tests
        // would start with the library still in use.
        QCOMPARE(hid->m_iInits, hid->m_iExits);
        QCOMPARE(spyDetected.count(), 0); // the HID port does not announce itself
    }

    void hidSharedDeviceSurvivesOneClose()
    {
        FakeHidGuard hid;
        // Held by pointer so that the test can choose when each port is destroyed.
        auto pCat = std::make_unique<Com>(2);
        auto pPtt = std::make_unique<Com>(2);
        QVERIFY(openHid(*pCat));
        QVERIFY(openHid(*pPtt));
        // The library is initialised for the first user only, while each port has its own handle
        // to the device.
        QCOMPARE(hid->m_iInits, 1);
        QCOMPARE(hid->users(), 2);
        QCOMPARE(hid->m_iOpenHandles, 2);

        pPtt->close();
        QVERIFY(!pPtt->isOpen());
        // Closing one port releases its own handle only. An exit here would take the library away
        // from the port that is still open.
        QCOMPARE(hid->m_iExits, 0);
        QCOMPARE(hid->m_iOpenHandles, 1);
        QVERIFY(pCat->isOpen());
        hid->m_listIncoming = {FakeHidBackend::report(2, 2, "OK")};
        // The result counts the 3 bytes of the command, not the 64 of the report that carried
        // them.
        QCOMPARE(pCat->write(QByteArray("FA;")), qint64(3));
        QCOMPARE(hid->m_listWritten.size(), 1);
        QCOMPARE(pCat->port()->readAll(), QByteArray("OK"));

        pCat.reset(); // the destructor closes the last user
        QCOMPARE(hid->m_iOpenHandles, 0);
        QCOMPARE(hid->users(), 0);
        QCOMPARE(hid->m_iExits, 1);
        // This port was closed before. Its destructor must not release the library a second time,
        // so the exit count stays at 1.
        pPtt.reset();
        QCOMPARE(hid->m_iExits, 1);
    }
};

QTEST_GUILESS_MAIN(TestCatPorts)
#include "tst_catports.moc"

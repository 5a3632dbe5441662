/*
 * Turns printf-style formats and numbers into bytes, and runs one serial port for a QML plug-in.
 * Setting a folder loads its settings but opens nothing; openDLG edits them, saves them back and
 * calls openPort, which turns the stored indexes into QSerialPort values. Outgoing numbers pass
 * through formatSerialNumbers, which parses a format and hands each conversion to convertNumber,
 * and then through sendData. Incoming bytes and port errors arrive as QSerialPort signals and are
 * passed on as signals of the item. m_bLineSetup is the shared state that keeps errors raised
 * during an open away from the plug-in.
 */
#include "contest/qmlserialport.h"

#include "app/widgets/selectportdlg.h"
#include "catdrivers/framework/catportnames.h"
#include "platform/userprompt.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSettings>
#include <qpa/qplatformdialoghelper.h>

namespace {

Q_LOGGING_CATEGORY(lcQmlSerial, "kova.contest.serial")

constexpr int kMaxFieldWidth = 64;
const char kPortIni[] = "/port.ini";

struct SConversion
{
    bool bLeft = false;
    bool bPlus = false;
    bool bSpace = false;
    bool bAlternate = false;
    bool bZero = false;
    int iWidth = 0;
    // -1 means no precision was given, which differs from 0: a precision of 0 prints no digits for
    // the value zero, and any given precision switches zero padding off.
    int iPrecision = -1;
    char cLetter = 0;
};

// One conversion as printf writes it.
QByteArray convertNumber(const SConversion &c, quint32 uValue)
{
    // Only width and the left flag matter for c; sign, precision and zero padding are passed over.
    if (c.cLetter == 'c') {
        QByteArray ba(1, char(uValue & 0xFF));
        const QByteArray baPad(qMax(0, c.iWidth - 1), ' ');
        return c.bLeft ? ba + baPad : baPad + ba;
    }
    QByteArray baSign;
    QByteArray baPrefix;
    quint64 uMagnitude = uValue;
    int iBase = 10;
    if (c.cLetter == 'd' || c.cLetter == 'i') {
        const qint32 iSigned = qint32(uValue);
        // Widening to 64 bits before negating keeps the lowest value in range: -2147483648 becomes
        // the magnitude 2147483648, which a signed 32-bit integer cannot hold.
        uMagnitude = iSigned < 0 ? quint64(-qint64(iSigned)) : quint64(iSigned);
        if (iSigned < 0)
            baSign = "-";
        else if (c.bPlus)
            baSign = "+";
        else if (c.bSpace)
            baSign = " ";
    } else if (c.cLetter == 'o') {
        iBase = 8;
    } else if (c.cLetter == 'x' || c.cLetter == 'X') {
        iBase = 16;
        // Zero gets no prefix, so "%#x" gives "0" for 0 and "0x1f" for 31.
        if (c.bAlternate && uValue != 0)
            baPrefix = c.cLetter == 'x' ? "0x" : "0X";
    }
    QByteArray baDigits = QByteArray::number(uMagnitude, iBase);
    if (c.cLetter == 'X')
        baDigits = baDigits.toUpper();
    // The steps from here on depend on their order: precision settles the digits first, then the
    // octal zero is added if still needed, and padding is measured last. "%#.0o" of 0 is emptied
    // here and gets its single "0" back below, while "%#.3o" of 8 is already "010" and gains
    // nothing.
    if (c.iPrecision == 0 && uMagnitude == 0)
        baDigits.clear();
    if (c.iPrecision > baDigits.size())
        baDigits.prepend(QByteArray(c.iPrecision - baDigits.size(), '0'));
    if (c.cLetter == 'o' && c.bAlternate && !baDigits.startsWith('0'))
        baDigits.prepend('0');
    const int iPad = c.iWidth - int(baSign.size() + baPrefix.size() + baDigits.size());
    if (iPad <= 0)
        return baSign + baPrefix + baDigits;
    if (c.bLeft)
        return baSign + baPrefix + baDigits + QByteArray(iPad, ' ');
    // Zeros go between sign or prefix and digits, blanks go before both. "%+05d" of 42 has three
    // characters and a pad of 2, giving "+0042"; "%+5d" gives two blanks and "+42". The left flag
    // was handled above and so wins over the zero flag.
    if (c.bZero && c.iPrecision < 0)
        return baSign + baPrefix + QByteArray(iPad, '0') + baDigits;
    return QByteArray(iPad, ' ') + baSign + baPrefix + baDigits;
}

// A decimal field of at most kMaxFieldWidth; false above it.
bool readField(const QByteArray &ba, int &i, int &iValue)
{
    // With no digit at i the field reads as 0 and still succeeds, so a bare "." means precision 0.
    iValue = 0;
    while (i < ba.size() && ba.at(i) >= '0' && ba.at(i) <= '9') {
        iValue = iValue * 10 + (ba.at(i) - '0');
        // Testing after each digit keeps the sum small: it never passes 649 before the refusal, so
        // a long run of digits cannot overflow the int.
        if (iValue > kMaxFieldWidth)
            return false;
        ++i;
    }
    return true;
}

QSerialPort::BaudRate baudRateOf(int iIndex)
{
    static const QSerialPort::BaudRate rates[] = {
        QSerialPort::Baud1200,  QSerialPort::Baud2400,  QSerialPort::Baud4800,  QSerialPort::Baud9600,
        QSerialPort::Baud19200, QSerialPort::Baud38400, QSerialPort::Baud57600, QSerialPort::Baud115200};
    // An index outside the table falls back to 4800 baud, the same rate the default index 2
    // selects.
    return iIndex >= 0 && iIndex < 8 ? rates[iIndex] : QSerialPort::Baud4800;
}

QSerialPort::Parity parityOf(int iIndex)
{
    switch (iIndex) {
    case 1:
        return QSerialPort::EvenParity;
    case 2:
        return QSerialPort::OddParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    // Index 0 and anything unknown mean no parity.
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits stopBitsOf(int iIndex)
{
    if (iIndex == 0)
        return QSerialPort::OneStop;
    if (iIndex == 1)
        return QSerialPort::OneAndHalfStop;
    // Every index other than 0 and 1 ends here, including the default 2.
    return QSerialPort::TwoStop;
}

bool isDirectory(const QString &st)
{
    // An empty folder must not pass, since appending the ini name to it would give a path at the
    // file system root.
    return !st.isEmpty() && QFileInfo(st).isDir();
}

} // namespace

bool formatSerialNumbers(const QString &stFormat, const QList<quint32> &lNumbers, QByteArray &baOut)
{
    // The output is cleared first and filled only at the end, so each refusal below leaves it
    // empty, even when earlier conversions had succeeded.
    baOut.clear();
    QString stText = stFormat;
    stText.replace(QLatin1String("\\r"), QLatin1String("\r"));
    stText.replace(QLatin1String("\\n"), QLatin1String("\n"));
    stText.replace(QLatin1String("\\t"), QLatin1String("\t"));
    QByteArray ba;
    if (stText.isEmpty()) {
        for (quint32 u : lNumbers)
            ba += QByteArray::number(u);
    } else {
        // Latin-1 gives one byte per character, so a character from U+0080 to U+00FF in the format
        // goes out as the byte of the same value.
        const QByteArray baFormat = stText.toLatin1();
        int iNext = 0;
        for (int i = 0; i < baFormat.size(); ++i) {
            if (baFormat.at(i) != '%') {
                ba += baFormat.at(i);
                continue;
            }
            ++i;
            if (i < baFormat.size() && baFormat.at(i) == '%') {
                ba += '%';
                continue;
            }
            SConversion c;
            // Flags may come in any order and repeat. A leading 0 is consumed here, so "%08X" sets
            // the zero flag and leaves 8 as the width.
            for (; i < baFormat.size(); ++i) {
                const char ch = baFormat.at(i);
                if (ch == '-')
                    c.bLeft = true;
                else if (ch == '+')
                    c.bPlus = true;
                else if (ch == ' ')
                    c.bSpace = true;
                else if (ch == '#')
                    c.bAlternate = true;
                else if (ch == '0')
                    c.bZero = true;
                else
                    break;
            }
            if (!readField(baFormat, i, c.iWidth))
                return false;
            if (i < baFormat.size() && baFormat.at(i) == '.') {
                ++i;
                if (!readField(baFormat, i, c.iPrecision))
                    return false;
            }
            // The bounds test comes first because a format may end inside a conversion; a lone "%"
            // at the end runs through the steps above without reading and is refused here.
            if (i >= baFormat.size() || !QByteArray("diuoxXc").contains(baFormat.at(i)))
                return false;
            c.cLetter = baFormat.at(i);
            // Too few numbers refuse the whole format, while surplus numbers are simply left
            // unused.
            if (iNext >= lNumbers.size())
                return false;
            ba += convertNumber(c, lNumbers.at(iNext++));
        }
    }
    // A zero byte can come from the c conversion: "A%cB" with 0 yields just "A".
    const int iZero = ba.indexOf('\0');
    baOut = iZero < 0 ? ba : ba.left(iZero);
    return true;
}

CQmlSerialPort::CQmlSerialPort(QQuickItem *parent) : QQuickItem(parent)
{
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    connect(&m_port, &QSerialPort::errorOccurred, this, &CQmlSerialPort::handleComError);
    connect(&m_port, &QSerialPort::readyRead, this, &CQmlSerialPort::slotReadyRead);
    // Without a platform helper there is nothing to connect, and accept and reject are then
    // reached from openDLG alone.
    if (QPlatformFileDialogHelper *pHelper = m_core.helper()) {
        connect(pHelper, &QPlatformDialogHelper::accept, this, &CQmlSerialPort::accept);
        connect(pHelper, &QPlatformDialogHelper::reject, this, &CQmlSerialPort::reject);
    }
}

CQmlSerialPort::~CQmlSerialPort()
{
    // Closing in the body means any signal the port raises while closing still meets a complete
    // object, before the members are destroyed.
    if (m_port.isOpen())
        m_port.close();
}

void CQmlSerialPort::setFilename(const QString &st)
{
    if (assignChanged(m_stFilename, st))
        emit filenameChanged();
}

void CQmlSerialPort::setFolder(const QString &st)
{
    if (st == m_stFolder)
        return;
    // Settings load before the folder is stored and announced, so a folderChanged handler already
    // reads the new values. A path that is no directory is still stored, but the previous settings
    // stay.
    if (isDirectory(st))
        loadSettings(st + QLatin1String(kPortIni));
    m_stFolder = st;
    emit folderChanged();
}

void CQmlSerialPort::setTitle(const QString &st)
{
    if (assignChanged(m_stTitle, st))
        emit titleChanged();
}

void CQmlSerialPort::setNameFilters(const QStringList &l)
{
    if (assignChanged(m_lNameFilters, l))
        emit nameFiltersChanged();
}

void CQmlSerialPort::loadSettings(const QString &stFile)
{
    const QSettings ini(stFile, QSettings::IniFormat);
    // Missing keys fall back to fresh defaults rather than current values, so nothing carries over
    // from an earlier folder. Text that is no number reads as 0, not as the default: a BaudRate of
    // "abc" selects index 0, 1200 baud.
    const SPortSettings defaults;
    m_settings.iPort = ini.value(QStringLiteral("port"), defaults.iPort).toInt();
    m_settings.iBaudRate = ini.value(QStringLiteral("BaudRate"), defaults.iBaudRate).toInt();
    m_settings.iDataBits = ini.value(QStringLiteral("DataBits"), defaults.iDataBits).toInt();
    m_settings.iParity = ini.value(QStringLiteral("Parity"), defaults.iParity).toInt();
    m_settings.iStopBits = ini.value(QStringLiteral("StopBits"), defaults.iStopBits).toInt();
    m_settings.iRts = ini.value(QStringLiteral("RTS"), defaults.iRts).toInt();
    m_settings.iDtr = ini.value(QStringLiteral("DTR"), defaults.iDtr).toInt();
    m_settings.bFlowControl = ini.value(QStringLiteral("FlowControl"), defaults.bFlowControl).toBool();
    m_settings.bDisabled = ini.value(QStringLiteral("Disabled"), defaults.bDisabled).toBool();
    m_settings.iAzimut = ini.value(QStringLiteral("Azimut"), defaults.iAzimut).toInt();
    m_settings.bShowMoveTo = ini.value(QStringLiteral("ShowMoveTo"), defaults.bShowMoveTo).toBool();
    m_settings.bShowOffset = ini.value(QStringLiteral("ShowOffset"), defaults.bShowOffset).toBool();
}

void CQmlSerialPort::saveSettings(const QString &stFile) const
{
    // The keys must match those in loadSettings. QSettings writes pending changes at the latest
    // when it is destroyed, here at the end of the method.
    QSettings ini(stFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("port"), m_settings.iPort);
    ini.setValue(QStringLiteral("BaudRate"), m_settings.iBaudRate);
    ini.setValue(QStringLiteral("DataBits"), m_settings.iDataBits);
    ini.setValue(QStringLiteral("Parity"), m_settings.iParity);
    ini.setValue(QStringLiteral("StopBits"), m_settings.iStopBits);
    ini.setValue(QStringLiteral("RTS"), m_settings.iRts);
    ini.setValue(QStringLiteral("DTR"), m_settings.iDtr);
    ini.setValue(QStringLiteral("FlowControl"), m_settings.bFlowControl);
    ini.setValue(QStringLiteral("Disabled"), m_settings.bDisabled);
    ini.setValue(QStringLiteral("Azimut"), m_settings.iAzimut);
    ini.setValue(QStringLiteral("ShowMoveTo"), m_settings.bShowMoveTo);
    ini.setValue(QStringLiteral("ShowOffset"), m_settings.bShowOffset);
}

void CQmlSerialPort::openDLG()
{
    SelectPortDlg dlg(QString(), nullptr);
    dlg.setObjectName(QStringLiteral("selectPortDlg"));
    dlg.m_iPortNr = m_settings.iPort;
    dlg.m_iBaudRate = m_settings.iBaudRate;
    dlg.m_iDataBits = m_settings.iDataBits;
    dlg.m_iParity = m_settings.iParity;
    dlg.m_iStopBits = m_settings.iStopBits;
    dlg.m_iRTS = m_settings.iRts;
    dlg.m_iDTR = m_settings.iDtr;
    dlg.m_bFlowControl = m_settings.bFlowControl;
    dlg.m_bDisabled = m_settings.bDisabled;
    dlg.m_iAzimutOffset = m_settings.iAzimut;
    dlg.m_bShowMapOptions = true;
    dlg.m_bShowMoveTo = m_settings.bShowMoveTo;
    dlg.m_bShowOffset = m_settings.bShowOffset;
    // The dialog works on copies, so cancelling leaves the settings and an open port untouched.
    if (!UserPrompt::instance()->runDialog(&dlg)) {
        reject();
        return;
    }
    // The port must be closed before openPort, because QSerialPort refuses to open a port that is
    // already open.
    if (m_port.isOpen())
        m_port.close();
    m_settings.iPort = dlg.m_iPortNr;
    m_settings.iBaudRate = dlg.m_iBaudRate;
    m_settings.iDataBits = dlg.m_iDataBits;
    m_settings.iParity = dlg.m_iParity;
    m_settings.iStopBits = dlg.m_iStopBits;
    m_settings.iRts = dlg.m_iRTS;
    m_settings.iDtr = dlg.m_iDTR;
    m_settings.bFlowControl = dlg.m_bFlowControl;
    m_settings.bDisabled = dlg.m_bDisabled;
    m_settings.iAzimut = dlg.m_iAzimutOffset;
    m_settings.bShowMoveTo = dlg.m_bShowMoveTo;
    m_settings.bShowOffset = dlg.m_bShowOffset;
    // Saving comes before the open, so the operator's choice is kept even if the device fails.
    // Without a valid folder it lasts only as long as this item.
    if (isDirectory(m_stFolder))
        saveSettings(m_stFolder + QLatin1String(kPortIni));
    // The state signals of the open reach the plug-in before accepted does. Accepted tells that
    // the dialog was confirmed; whether the port is usable comes from comPortStateChanged.
    openPort();
    accept();
}

void CQmlSerialPort::openPort()
{
    // "COMn" is the number the operator chose; the device behind it comes
    // from the CAT framework's port map.
    const QString stDevice = CatPortNames::devicePath(m_settings.iPort);
    m_port.setPortName(stDevice.isEmpty() ? CatPortNames::displayName(m_settings.iPort) : stDevice);
    // A disabled port gets its name but stays closed, so sendData drops whatever is sent.
    if (m_settings.bDisabled) {
        emit comPortStateChanged(1);
        return;
    }
    // The port clears its error as it opens; that, and the line requests
    // below, are no news for the plug-in. A failed open is.
    m_bLineSetup = true;
    const bool bOpen = m_port.open(QIODevice::ReadWrite);
    m_bLineSetup = false;
    if (!bOpen) {
        // The flag must be down by now, or handleComError would swallow this report too.
        handleComError(m_port.error());
        emit comPortStateChanged(1);
        return;
    }
    m_bLineSetup = true;
    m_port.setBaudRate(baudRateOf(m_settings.iBaudRate), QSerialPort::AllDirections);
    m_port.setParity(parityOf(m_settings.iParity));
    m_port.setDataBits(m_settings.iDataBits == 0 ? QSerialPort::Data7 : QSerialPort::Data8);
    m_port.setStopBits(stopBitsOf(m_settings.iStopBits));
    m_port.setFlowControl(m_settings.bFlowControl ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    // Qt needs an open port for the DTR and RTS requests, so they cannot move ahead of the open.
    // With hardware flow control on, Qt refuses the RTS request, and that error ends in the check
    // below.
    m_port.setDataTerminalReady(m_settings.iDtr != 0);
    m_port.setRequestToSend(m_settings.iRts != 0);
    if (m_port.error() != QSerialPort::NoError) {
        // A device without modem lines (a pseudo-terminal, some adapters)
        // refuses the line requests; the port itself is usable.
        qCWarning(lcQmlSerial).noquote() << m_port.portName() << "line setup:" << m_port.errorString();
        m_port.clearError();
    }
    // The flag drops only after clearError, which itself raises errorOccurred with NoError and
    // would otherwise reach the plug-in as a state change.
    m_bLineSetup = false;
    emit comPortError(QStringLiteral("OK"));
    emit comPortStateChanged(0);
}

void CQmlSerialPort::handleComError(QSerialPort::SerialPortError serialPortError)
{
    if (m_bLineSetup)
        return;
    // State 0 stands for no error and 1 for any error. The port is not closed here.
    emit comPortStateChanged(serialPortError == QSerialPort::NoError ? 0 : 1);
    emit comPortError(m_port.errorString());
}

void CQmlSerialPort::slotReadyRead()
{
    // Bytes arrive in chunks of arbitrary size, so a device message may be split over several
    // comDataReady signals or share one; the receiver has to assemble them.
    const QByteArray ba = m_port.readAll();
    if (!ba.isEmpty())
        emit comDataReady(ba);
}

void CQmlSerialPort::sendData(const QByteArray &data)
{
    if (!m_port.isOpen() || data.isEmpty())
        return;
    m_port.write(data);
    // Flush starts writing at once instead of waiting for the event loop, without blocking until
    // everything is out.
    m_port.flush();
}

void CQmlSerialPort::sendFormatted(const QString &stFormat, const QList<quint32> &lNumbers)
{
    QByteArray ba;
    // A refused format sends nothing at all, so the device never gets half a command.
    if (formatSerialNumbers(stFormat, lNumbers, ba))
        sendData(ba);
    else
        qCWarning(lcQmlSerial).noquote() << "format refused:" << stFormat;
}

void CQmlSerialPort::sendFormatedData(const QString &strFormat, quint32 data)
{
    // For example, "M%03d\r" with 45 sends "M045" and a carriage return.
    sendFormatted(strFormat, {data});
}

void CQmlSerialPort::sendFormatedData(const QString &strFormat, quint32 data, quint32 data1)
{
    sendFormatted(strFormat, {data, data1});
}

void CQmlSerialPort::sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2)
{
    sendFormatted(strFormat, {data, data1, data2});
}

void CQmlSerialPort::sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2,
                                      quint32 data3)
{
    sendFormatted(strFormat, {data, data1, data2, data3});
}

void CQmlSerialPort::sendFormatedData(const QString &strFormat, quint32 data, quint32 data1, quint32 data2,
                                      quint32 data3, quint32 data4)
{
    // Numbers are consumed from left to right, one per conversion, in the order of the arguments.
    sendFormatted(strFormat, {data, data1, data2, data3, data4});
}

void CQmlSerialPort::open()
{
    m_core.open(this, m_stTitle, m_lNameFilters, m_stFilename, m_stFolder);
}

void CQmlSerialPort::close()
{
    m_core.hide();
}

void CQmlSerialPort::accept()
{
    // Hiding comes before the signal, so a handler may open the dialog again without it being
    // hidden afterwards. openDLG also ends here, even though it shows a different dialog.
    m_core.hide();
    emit accepted();
}

void CQmlSerialPort::reject()
{
    m_core.hide();
    emit rejected();
}

void registerKovDialogTypes()
{
    // Must run before the engine loads a QML document that imports KovDialogs 1.0, or the import
    // fails.
    qmlRegisterType<FileSaveDialog>("KovDialogs", 1, 0, "FileSaveDialog");
    qmlRegisterType<CQmlSerialPort>("KovDialogs", 1, 0, "SerialPort");
}

/*
 * Carries what the CAT drivers share: BCD conversion, settings, the CAT, PTT and WinKey ports,
 * keying and the ties to the host. attachHost() fixes the order: the state signal, settings,
 * modes, ports, then the connections that need the created ports. Received CAT bytes gather in
 * m_bCatData for the driver's parseReply(), and writeCat() moves commands to the object's own
 * thread. The keying thread calls in directly, so ports are reached under one mutex per role and
 * settings are copied under another. A lost CAT port stops the poll until reopenLostPort() opens
 * it again.
 */
#include "catdrivers/framework/catbase.h"

#include "catdrivers/framework/catlog.h"
#include "catdrivers/framework/winkeyini.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include <initializer_list>
#include <memory>

namespace {

constexpr int kWinKeyPttOffDelayMs = 500;
constexpr int kWinKeyInitSettleMs = 100;
// How often a lost CAT port looks for its device.
constexpr int kReopenIntervalMs = 1000;
// Bad frames closer together than this are one burst and one log line.
constexpr qint64 kBadFrameBurstMs = 10000;

// WinKey line settings: 1200 baud, 8 data bits, no parity, 2 stop bits (as
// indexes of the driver settings' line tables).
constexpr int kWinKeyBaudIndex = 0;
constexpr int kWinKeyDataBitsIndex = 1;
constexpr int kWinKeyParityIndex = 0;
constexpr int kWinKeyStopBitsIndex = 2;

constexpr char kWinKeySpeed = 0x02;
constexpr char kWinKeyPotSetup = 0x05;
constexpr char kWinKeyGetPot = 0x07;
constexpr char kWinKeyPtt = 0x18;

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), int(list.size()));
}

bool rangeInside(const QByteArray &ba, int iStart, int iCount)
{
    // The sum is formed in 64 bits, so a large start and count cannot overflow and pass as inside.
    return iStart >= 0 && iCount >= 0 && qint64(iStart) + iCount <= ba.size();
}

quint8 bcdByte(quint64 uValue)
{
    // Packs the two lowest decimal digits, tens in the high half: 1447 gives 0x47. The encoders
    // then divide by 100 for the next byte.
    return quint8((uValue % 10) | (((uValue / 10) % 10) << 4));
}

quint64 bcdAccumulate(quint64 uValue, char c)
{
    const quint8 b = quint8(c);
    // Appends two digits: 12 followed by the byte 0x34 gives 1234. Halves above 9 are not refused
    // (0x1A counts as 20), so unchecked data needs isBcd() first.
    return uValue * 100 + (b >> 4) * 10 + (b & 0x0F);
}

} // namespace

// ---------------------------------------------------------------------------
// BCD helpers

quint64 CatBcd::decodeLsbFirst(const QByteArray &ba, int iStart, int iCount)
{
    if (!rangeInside(ba, iStart, iCount))
        return 0;
    quint64 uValue = 0;
    // The last byte holds the highest digits, so it is read first: 00 00 25 14 00 gives 14250000.
    // A range outside the array gives 0, the same as a true zero.
    for (int i = iStart + iCount - 1; i >= iStart; --i)
        uValue = bcdAccumulate(uValue, ba.at(i));
    return uValue;
}

quint64 CatBcd::decodeMsbFirst(const QByteArray &ba, int iStart, int iCount)
{
    if (!rangeInside(ba, iStart, iCount))
        return 0;
    quint64 uValue = 0;
    for (int i = iStart; i < iStart + iCount; ++i)
        uValue = bcdAccumulate(uValue, ba.at(i));
    return uValue;
}

quint32 CatBcd::threeBytesToTens(quint8 a, quint8 b, quint8 c)
{
    // The bytes are a plain binary number in units of ten: 0, 1, 2 is 258 and gives 2580. The
    // largest result, 167772150, fits 32 bits.
    return 10u * (quint32(a) * 65536u + quint32(b) * 256u + quint32(c));
}

quint32 CatBcd::fourBytesBigEndian(quint8 a, quint8 b, quint8 c, quint8 d)
{
    // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would be
    // shifted into the sign bit.
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

void CatBcd::encodeLsbFirst(quint64 uValue, QByteArray &ba, int iStart, int iCount)
{
    if (!rangeInside(ba, iStart, iCount))
        return;
    // Fills the whole range, with zeros once the digits run out: 14250000 in five bytes is 00 00
    // 25 14 00. Digits beyond the range are dropped without notice, and a range outside the array
    // changes nothing.
    for (int i = iStart; i < iStart + iCount; ++i) {
        ba[i] = char(bcdByte(uValue));
        uValue /= 100;
    }
}

void CatBcd::encodeMsbFirst(quint64 uValue, QByteArray &ba, int iStart, int iCount)
{
    if (!rangeInside(ba, iStart, iCount))
        return;
    for (int i = iStart + iCount - 1; i >= iStart; --i) {
        ba[i] = char(bcdByte(uValue));
        uValue /= 100;
    }
}

bool CatBcd::isBcd(const QByteArray &ba, int iStart, int iCount)
{
    if (!rangeInside(ba, iStart, iCount))
        return false;
    // An empty range inside the array has no bad digit and counts as BCD.
    for (int i = iStart; i < iStart + iCount; ++i) {
        const quint8 b = quint8(ba.at(i));
        if ((b >> 4) > 9 || (b & 0x0F) > 9)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Port access

CCatBase::CPortAccess::CPortAccess(const CCatBase *pBase, ECatPortRole eRole)
    : m_lock(pBase->m_mutexPorts[eRole]), m_pCom(pBase->m_pPorts[eRole])
{
}

// ---------------------------------------------------------------------------

CCatBase::CCatBase(const QString &stInstanceName, const QString &stSettingsFile, QObject *pParent, quint16 uCwInPort,
                   quint16 uCwOutPort)
    : QObject(pParent), m_stInstanceName(stInstanceName), m_stSettingsFile(stSettingsFile),
      m_fileSettings(stInstanceName)
{
    m_pTimerPoll = new QTimer(this);
    m_pTimerReopen = new QTimer(this);
    m_pTimerReopen->setInterval(kReopenIntervalMs);
    connect(m_pTimerReopen, &QTimer::timeout, this, &CCatBase::reopenLostPort);
    // An empty clock selects the built-in one, so the change time is valid before the first poll.
    setChangeClock(Clock());

    // Created without a parent: stopCwProcess() deletes it, at a moment the destructors choose.
    m_pProcessCW = new CProcessCW(uCwInPort, uCwOutPort);
    // The key line and PTT follow the keying thread directly, within its tick.
    connect(m_pProcessCW, &CProcessCW::stateCwChanged, this, &CCatBase::slotSetCwState, Qt::DirectConnection);
    connect(m_pProcessCW, &CProcessCW::statePttChanged, this, &CCatBase::slotSetPttState, Qt::DirectConnection);
    // These use the default connection type: a signal sent from the keying thread is queued to
    // this object's thread, so slotSetPttChar() can wait there without delaying the keying.
    connect(m_pProcessCW, &CProcessCW::charCw, this, &CCatBase::slotSetCwChar);
    connect(m_pProcessCW, &CProcessCW::charPtt, this, &CCatBase::slotSetPttChar);
    connect(m_pProcessCW, &CProcessCW::speedCW, this, &CCatBase::slotSetCwSpeed);
    connect(this, &CCatBase::signalCwSpeedChanged, m_pProcessCW, &CProcessCW::setCwSpeed);
    connect(this, &CCatBase::signalCwCharEcho, m_pProcessCW, &CProcessCW::setCharEcho);
    connect(this, &CCatBase::signalGetCwSpeed, m_pProcessCW, &CProcessCW::getCwSpeed);
}

CCatBase::~CCatBase()
{
    qCDebug(lcCatDriver) << "~CCatBase()";
    // Does nothing if the derived destructor has already stopped it. A derived class should do so
    // itself, since the direct slots call virtual methods that are gone by now.
    stopCwProcess();
    for (const QMetaObject::Connection &c : qAsConst(m_listHostConnections))
        QObject::disconnect(c);
    m_listHostConnections.clear();
    for (int i = 0; i < 3; ++i)
        installPort(ECatPortRole(i), nullptr);
}

void CCatBase::stopCwProcess()
{
    delete m_pProcessCW;
    m_pProcessCW = nullptr;
}

SCatDriverSettings CCatBase::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutexSettings);
    // Returned as a copy, so the caller works with one consistent set and holds no lock while
    // using it.
    return m_settings;
}

void CCatBase::setSettings(const SCatDriverSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutexSettings);
    m_settings = settings;
}

void CCatBase::setChangeClock(Clock fnClock)
{
    if (!fnClock) {
        // Shared ownership lets the clock function be copied while all copies read the same timer.
        // Times are in milliseconds.
        auto pTimer = std::make_shared<QElapsedTimer>();
        pTimer->start();
        fnClock = [pTimer]() { return pTimer->elapsed(); };
    }
    m_fnClock = std::move(fnClock);
    restartChangeTime();
}

bool CCatBase::hasPort(ECatPortRole eRole) const
{
    // True only at this moment, as the lock is released on return. Code that then uses the port
    // must take its own CPortAccess and test it again.
    return bool(CPortAccess(this, eRole));
}

int CCatBase::modelId(const QString &stName) const
{
    return modelTable().modelId(stName);
}

QString CCatBase::modelName(int iId) const
{
    return modelTable().modelName(iId);
}

QString CCatBase::modelPicture(const QString &stName) const
{
    return modelTable().modelPicture(stName);
}

QStringList CCatBase::modelNames() const
{
    return modelTable().modelNames();
}

QString CCatBase::modelNamesJoined() const
{
    return modelTable().modelNamesJoined();
}

// ---------------------------------------------------------------------------
// Attaching to the host

bool CCatBase::attachHost(QObject *pHost)
{
    // Connected before all else, because setupModes() and openConnection() already report states
    // that the host must receive.
    catConnect(kCatErrorConnection, this, pHost);
    loadSettings(m_stSettingsFile);
    setupModes();
    const bool bOpen = openConnection();
    // Follows the opening because it connects to the port objects that openPorts() creates. It
    // runs after a failed open too.
    connectHost(pHost);
    return bOpen;
}

bool CCatBase::isClosed()
{
    return m_bClosed;
}

bool CCatBase::isPttViaCat()
{
    return settings().bPTTviaCat;
}

void CCatBase::connectHost(QObject *pHost)
{
    qCDebug(lcCatDriver).noquote() << "create connection with .... " << (pHost ? pHost->objectName() : QString());
    {
        CPortAccess cat(this, CAT_PORT_CAT);
        if (cat) {
            // Kept by role, so that replacing or closing one port breaks only that port's
            // connections.
            m_listPortConnections[CAT_PORT_CAT]
                << connect(cat.com(), &Com::signalComPortError, this, &CCatBase::slotComPortError)
                << connect(cat->port(), &QIODevice::readyRead, this, &CCatBase::onReadyRead);
        }
    }
    {
        CPortAccess winKey(this, CAT_PORT_WINKEY);
        if (winKey) {
            m_listPortConnections[CAT_PORT_WINKEY]
                << connect(winKey->port(), &QIODevice::readyRead, this, &CCatBase::onReadyReadWinKey);
        }
    }
    if (pHost) {
        for (const SCatConnection &row : kCatHostConnections)
            m_listHostConnections << catConnect(row, this, pHost);
    }
    // slotSetVfoIndex() reaches the driver by this route: it emits the signal, and the virtual
    // slot of the derived class answers.
    m_listHostConnections << connect(this, &CCatBase::signalOnVfoIndexChanged, this, &CCatBase::slotOnVfoIndexChanged);
}

void CCatBase::disconnectHost()
{
    for (const QMetaObject::Connection &c : qAsConst(m_listHostConnections)) {
        if (c)
            QObject::disconnect(c);
    }
    m_listHostConnections.clear();
    // Then everything this instance still sends, except the state signal:
    // the host must still see "off" when the connection closes.
    const QMetaObject *pMeta = metaObject();
    const QMetaMethod stateSignal = QMetaMethod::fromSignal(&CCatBase::signalCatError);
    // The count starts after QObject's own methods, so destroyed() and objectNameChanged() stay
    // connected.
    for (int i = QObject::staticMetaObject.methodCount(); i < pMeta->methodCount(); ++i) {
        const QMetaMethod method = pMeta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method != stateSignal)
            QObject::disconnect(this, method, nullptr, QMetaMethod());
    }
}

// ---------------------------------------------------------------------------
// Settings

void CCatBase::loadSettings(QString stFile)
{
    // The file is read into a copy, so the settings lock is not held during file access and other
    // threads see the old set or the new one, never a mixture.
    SCatDriverSettings s = settings();
    m_fileSettings.load(stFile, s);
    setSettings(s);
}

void CCatBase::saveSettings(QString stFile)
{
    m_fileSettings.save(stFile, settings());
}

void CCatBase::runSettingsDialog()
{
    if (!m_pfnSettingsDialog) {
        qCDebug(lcCatDriver) << metaObject()->className() << "has no settings dialog in this build; nothing opened";
        return;
    }
    SCatDriverSettings copy = settings();
    // A false result discards the edited copy. Accepted port parameters take effect at the next
    // openPorts(), while the PTT and CW choices are read anew at each use.
    if (!m_pfnSettingsDialog(copy))
        return;
    setSettings(copy);
    saveSettings(m_stSettingsFile);
    slotGetCwCatData();
}

void CCatBase::slotGetCwCatData()
{
    const SCatDriverSettings s = settings();
    CCatSettings cw;
    cw.m_bCwViaSoundCard = s.bCWout;
    cw.m_bCwViaCatCommand = s.bCWviaCat;
    cw.m_bCwInLSB = s.bSWisLSB;
    cw.m_iCwPitch = s.iCWPitch;
    qCDebug(lcCatDriver) << "CW settings: via sound card" << cw.m_bCwViaSoundCard << "via CAT" << cw.m_bCwViaCatCommand
                         << "in LSB" << cw.m_bCwInLSB << "pitch" << cw.m_iCwPitch;
    emit signalCwCatData(cw);
}

void CCatBase::slotSetVfoIndex(QObject *, int vfo_idx)
{
    qCDebug(lcCatDriver) << "CCatBase::slotSetVfoIndex--" << vfo_idx;
    if (vfo_idx == 1 || vfo_idx == 2)
        m_iRequestedVfo = vfo_idx;
    // An index other than 1 or 2 leaves the request alone, and the last valid one is announced
    // again.
    emit signalOnVfoIndexChanged(m_iRequestedVfo);
}

// ---------------------------------------------------------------------------
// Ports

Com *CCatBase::createPort(ECatPortRole, int iChannel)
{
    return new Com(iChannel);
}

void CCatBase::installPort(ECatPortRole eRole, Com *pCom)
{
    Com *pOld = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutexPorts[eRole]);
        pOld = m_pPorts[eRole];
        // Takes ownership of the new port. The pointers are swapped under the lock, and the old
        // port is deleted after it, when no CPortAccess can still hold that pointer.
        m_pPorts[eRole] = pCom;
    }
    if (pOld && pOld != pCom) {
        breakPortConnections(eRole);
        delete pOld;
    }
}

void CCatBase::breakPortConnections(ECatPortRole eRole)
{
    for (const QMetaObject::Connection &c : qAsConst(m_listPortConnections[eRole]))
        QObject::disconnect(c);
    m_listPortConnections[eRole].clear();
}

void CCatBase::openPorts()
{
    // One copy of the settings serves all ports, so a change made meanwhile cannot mix old and new
    // values.
    const SCatDriverSettings s = settings();
    const bool bHid = s.iComPort == HID_INTERFACE_PORT;

    installPort(CAT_PORT_CAT, createPort(CAT_PORT_CAT, bHid ? CAT_HID_CHANNEL : CAT_SERIAL_CHANNEL));
    {
        CPortAccess cat(this, CAT_PORT_CAT);
        cat->open(s.iComPort, s.iBaudRate, s.iDataBits, s.iParity, s.iStopBits, s.iDTR == CAT_LINE_ALWAYS_ON,
                  s.iRTS == CAT_LINE_ALWAYS_ON);
    }

    if (s.bUseWinKeyPort) {
        installPort(CAT_PORT_WINKEY, createPort(CAT_PORT_WINKEY, WINKEY_CHANNEL));
        bool bOpen = false;
        {
            CPortAccess winKey(this, CAT_PORT_WINKEY);
            // The last two arguments are DTR and RTS, in the order of the CAT port's call: DTR on
            // and RTS off for the keyer.
            bOpen = winKey->open(s.iWinKeyPort, kWinKeyBaudIndex, kWinKeyDataBitsIndex, kWinKeyParityIndex,
                                 kWinKeyStopBitsIndex, true, false);
        }
        // Runs after the port lock is released, because the initialisation sleeps between commands
        // and would keep other threads waiting.
        if (bOpen)
            initWinKey();
    }

    // The PTT port object exists even when it is not used; only bUsePttPort decides whether it is
    // opened and whether driveLine() takes it.
    installPort(CAT_PORT_PTT, createPort(CAT_PORT_PTT, bHid ? CAT_HID_CHANNEL : PTT_SERIAL_CHANNEL));
    if (s.bUsePttPort) {
        CPortAccess ptt(this, CAT_PORT_PTT);
        ptt->open(s.iComPortPtt, s.iBaudRate, s.iDataBits, s.iParity, s.iStopBits, false, false);
    }
}

void CCatBase::closePorts()
{
    qCDebug(lcCatDriver) << "close ports and destroy obj";
    // The reopen timer must not act on a port that is being closed, nor on the next one.
    m_pTimerReopen->stop();
    for (ECatPortRole eRole : {CAT_PORT_CAT, CAT_PORT_PTT, CAT_PORT_WINKEY}) {
        Com *pCom = nullptr;
        {
            // Taken out under the lock: from here on the keying thread
            // finds no port, and it is not using this one any more.
            std::lock_guard<std::recursive_mutex> lock(m_mutexPorts[eRole]);
            pCom = m_pPorts[eRole];
            m_pPorts[eRole] = nullptr;
        }
        if (!pCom)
            continue;
        pCom->close();
        breakPortConnections(eRole);
        // Handles events still pending while the port object exists. Other slots can run here, and
        // they already find no port in this role.
        QCoreApplication::processEvents();
        delete pCom;
    }
}

qint64 CCatBase::writePort(ECatPortRole eRole, const QByteArray &ba)
{
    CPortAccess port(this, eRole);
    // Without a port the bytes are dropped and the result is 0.
    if (!port)
        return 0;
    return port->write(ba);
}

qint64 CCatBase::writeCat(const QByteArray &ba)
{
    if (QThread::currentThread() != thread()) {
        // A serial port transmits only from its own thread; the command goes
        // out there, in order with the instance's other writes.
        QMetaObject::invokeMethod(
            this, [this, ba]() { writeCat(ba); }, Qt::QueuedConnection);
        // Here the size only means "queued"; whether the port takes the bytes is not known yet.
        // The lambda holds its own copy of them, and the call is dropped if this object is
        // destroyed first.
        return ba.size();
    }
    return writePort(CAT_PORT_CAT, ba);
}

bool CCatBase::catPortError() const
{
    CPortAccess cat(this, CAT_PORT_CAT);
    // A missing port is no error here, so callers that need one ask hasPort() as well.
    return cat && cat->port() && cat->port()->portError() != QSerialPort::NoError;
}

QByteArray CCatBase::readCatAll()
{
    CPortAccess cat(this, CAT_PORT_CAT);
    if (!cat || !cat->port())
        return QByteArray();
    return cat->port()->readAll();
}

bool CCatBase::driveLine(bool bPtt, bool bState)
{
    const SCatDriverSettings s = settings();
    auto apply = [bPtt, bState](Com *pCom, int iRts, int iDtr) {
        // Both roles 0 put PTT on RTS and CW on DTR; both roles 1 swap them. Any other pair, such
        // as 0 with 1 or a line that is always on, moves nothing.
        if (iRts == CAT_LINE_ROLE_0 && iDtr == CAT_LINE_ROLE_0) {
            if (bPtt)
                pCom->setRts(bState);
            else
                pCom->setDtr(bState);
        } else if (iRts == CAT_LINE_ROLE_1 && iDtr == CAT_LINE_ROLE_1) {
            if (bPtt)
                pCom->setDtr(bState);
            else
                pCom->setRts(bState);
        }
    };
    if (s.bUsePttPort) {
        CPortAccess ptt(this, CAT_PORT_PTT);
        if (ptt) {
            if (bPtt)
                qCDebug(lcCatDriver) << (bState ? "set ON Ptt via port" : "set OFF Ptt via port");
            apply(ptt.com(), s.iPttRTS, s.iPttDTR);
            // True means that a port was found, not that a line moved. With a PTT port in use the
            // CAT port's lines are left alone.
            return true;
        }
    }
    CPortAccess cat(this, CAT_PORT_CAT);
    if (!cat)
        return false;
    apply(cat.com(), s.iRTS, s.iDTR);
    return true;
}

bool CCatBase::setPttLine(bool bState)
{
    return driveLine(true, bState);
}

bool CCatBase::setCwLine(bool bState)
{
    return driveLine(false, bState);
}

bool CCatBase::openPortsAndPoll(int iPollMs)
{
    m_bClosed = false;
    closePorts();
    openPorts();
    if (catPortError()) {
        emit signalCatError(CAT_STATE_PORT_ERROR);
        return false;
    }
    emit signalCatError(CAT_STATE_ON);
    m_pTimerPoll->start(iPollMs);
    return true;
}

void CCatBase::closePortsOnce(const std::function<void()> &fnPttOff)
{
    if (m_bClosed)
        return;
    // Set before the work starts, because closePorts() processes events and a second close
    // arriving there must return at once.
    m_bClosed = true;
    m_pTimerPoll->stop();
    // PTT goes off first, while the ports still exist.
    if (fnPttOff)
        fnPttOff();
    disconnectHost();
    closePorts();
    emit signalCatError(CAT_STATE_OFF);
}

void CCatBase::setPttByCommandOrLine(bool bOn, const QByteArray &baCommand)
{
    if (isPttViaCat()) {
        // When PTT by CAT is chosen, the lines are never used instead: an empty command or a
        // missing port keys nothing.
        if (!baCommand.isEmpty() && hasPort(CAT_PORT_CAT))
            writeCat(baCommand);
        qCDebug(lcCatDriver) << (bOn ? "set ON Ptt via CAT" : "set OFF Ptt via CAT");
        return;
    }
    setPttLine(bOn);
}

void CCatBase::dropBadFrame(const char *pszWhy, const QByteArray &baFrame)
{
    ++m_iBadFrames;
    // A line noise burst or a radio at the wrong speed sends many at once;
    // one line names the first, the count the rest.
    const bool bNewBurst = !m_timerBadFrameLog.isValid() || m_timerBadFrameLog.elapsed() > kBadFrameBurstMs;
    // Restarted by every bad frame, so the quiet time counts from the latest one. Frames at 0, 8
    // and 16 seconds give one line; the next at 27 seconds logs again, with the count at 4.
    m_timerBadFrameLog.start();
    if (bNewBurst)
        qCWarning(lcCatDriver).noquote() << "bad frame dropped (" << pszWhy << "):" << baFrame.toHex(' ')
                                         << "- bad frames so far:" << m_iBadFrames;
}

bool CCatBase::plausibleFrequency(quint64 uHz, const QByteArray &baFrame, quint64 uMaxHz)
{
    // The limit itself is still accepted. A refused value is counted and logged as a bad frame,
    // and the caller must not use it.
    if (uHz <= uMaxHz)
        return true;
    dropBadFrame("frequency beyond the radio", baFrame);
    return false;
}

void CCatBase::slotComPortError(uint)
{
    // The port has logged the error. Only a port that went away changes
    // anything: polling it would fail forever, so the host sees the state
    // of a port that did not open, and the device is looked for until it
    // returns (or the operator connects the CAT again).
    {
        CPortAccess cat(this, CAT_PORT_CAT);
        if (!cat || !cat->isLost() || m_bClosed)
            return;
    }
    m_pTimerPoll->stop();
    // Half a reply from before the loss must not be joined to the first bytes after the return.
    m_bCatData.clear();
    emit signalCatError(CAT_STATE_PORT_ERROR);
    m_pTimerReopen->start();
}

void CCatBase::reopenLostPort()
{
    bool bOpen = false;
    {
        CPortAccess cat(this, CAT_PORT_CAT);
        // The port was taken out or the connection closed while the timer ran, so the search ends.
        if (!cat || m_bClosed) {
            m_pTimerReopen->stop();
            return;
        }
        // A missing device is not tried: each failed open would log.
        if (!cat->deviceExists())
            return;
        bOpen = cat->openPort();
    }
    if (!bOpen)
        return;
    m_pTimerReopen->stop();
    qCInfo(lcCatDriver) << "CAT port back, polling again";
    m_bCatData.clear();
    // Restarted so that a poll which looks at the time since the last change begins with a full
    // wait.
    restartChangeTime();
    emit signalCatError(CAT_STATE_ON);
    // Started without an interval, the timer keeps the one given when the connection was opened.
    m_pTimerPoll->start();
}

// ---------------------------------------------------------------------------
// Vendor operations without base behaviour

void CCatBase::slotOnVfoIndexChanged(int) {}
void CCatBase::slotOnModeChanged(uint, QString) {}
void CCatBase::slotOnFqChanged_A(uint) {}
void CCatBase::slotOnFqChanged_B(uint) {}
void CCatBase::slotSendCatCommand(QString, bool) {}
void CCatBase::onReadyRead()
{
    // A reply can arrive in pieces, so bytes are added to what is left and the parser takes what
    // is complete.
    m_bCatData.append(readCatAll());
    parseReply();
}

void CCatBase::slotAutoHid()
{
    pollRig();
}
void CCatBase::slotSetPttState(bool bState)
{
    // Runs in the keying thread when the CW process emits statePttChanged, so a driver's setPtt()
    // must be fit for that thread; writeCat() and the port lock allow it.
    setPtt(bState);
}
void CCatBase::slotSetCwState(bool bState)
{
    setCwLine(bState);
}

// ---------------------------------------------------------------------------
// WinKey

void CCatBase::slotSetCwChar(QByteArray ch)
{
    writePort(CAT_PORT_WINKEY, ch);
}

void CCatBase::slotSetPttChar(bool bState)
{
    if (!bState) {
        // Lets the keyer finish the last character before PTT drops.
        QPointer<CCatBase> guard(this);
        QEventLoop loop;
        QTimer::singleShot(kWinKeyPttOffDelayMs, &loop, &QEventLoop::quit);
        // A local event loop instead of a sleep keeps timers and port traffic running during the
        // half second.
        loop.exec();
        // The object can be deleted while the loop runs; after that no member may be touched.
        if (!guard)
            return;
    }
    writePort(CAT_PORT_WINKEY, bytes({kWinKeyPtt, char(bState ? 1 : 0)}));
    slotSetPttState(bState);
}

void CCatBase::slotSetCwSpeed(int iWpm)
{
    setWinKeySpeed(iWpm);
}

void CCatBase::setWinKeySpeed(int iWpm)
{
    writePort(CAT_PORT_WINKEY, bytes({kWinKeySpeed, char(iWpm & 0xFF)}));
}

void CCatBase::onReadyReadWinKey()
{
    QByteArray ba;
    {
        CPortAccess winKey(this, CAT_PORT_WINKEY);
        if (!winKey || !winKey->port())
            return;
        // Only the reading needs the lock; the bytes are handled after its release, so no signal
        // goes out with the port locked.
        ba = winKey->port()->readAll();
    }
    onWinKeyData(ba);
}

void CCatBase::onWinKeyData(QByteArray baBytes)
{
    const bool bPotSpeed = settings().bUseWinKeyPotSpeed;
    for (const char c : qAsConst(baBytes)) {
        const quint8 b = quint8(c);
        // The top two bits sort the bytes: 11 is status, 10 a pot position, and anything else the
        // echo of a sent character.
        if ((b & 0xC0) == 0xC0) {
            qCDebug(lcCatDriver) << "WinKey status byte:" << Qt::hex << b;
        } else if ((b & 0xC0) == 0x80) {
            if (!bPotSpeed)
                continue;
            // The low six bits count up from the lowest speed: 0x8A with a minimum of 10 gives 20
            // words per minute.
            const int iWpm = (b & 0x3F) + m_winKeyPot.iMinWpm;
            emit signalCwSpeedChanged(iWpm);
            // Speed 0 leaves the keyer on its pot, so the speed now announced to the host does not
            // pin it.
            setWinKeySpeed(0);
        } else {
            emit signalCwCharEcho(QByteArray(1, c));
        }
    }
}

bool CCatBase::initWinKey()
{
    QFile file(CCatSettingsFile::filePath(QString::fromLatin1(kWinKeyIniFile)));
    // Opening for reading and writing creates the file if it does not exist, and the text is then
    // empty. If the open fails, nothing is sent and the CW process is not switched to the keyer.
    if (!file.open(QIODevice::ReadWrite)) {
        qCWarning(lcCatDriver) << "Couldn't open settings WinKey file.";
        return false;
    }
    const QString stText = QString::fromUtf8(file.readAll());
    const QList<SWinKeySetupLine> listSetup = parseWinKeyIni(stText, m_winKeyPot);
    for (const SWinKeySetupLine &line : listSetup) {
        // The wait comes before its own command and blocks this thread, so long waits in the file
        // delay the opening of the connection.
        if (line.iWaitMs > 0)
            QThread::msleep(ulong(line.iWaitMs));
        writePort(CAT_PORT_WINKEY, line.baBytes);
        qCDebug(lcCatDriver) << "InitWinKey send command:" << line.baBytes.toHex(' ');
    }
    file.close();
    QThread::msleep(kWinKeyInitSettleMs);

    const SCatDriverSettings s = settings();
    if (s.bUseWinKeyPotSpeed) {
        // The pot's range goes first, then control passes to the pot, and last its position is
        // asked for. The answer arrives in onWinKeyData(), which adds the same minimum and tells
        // the host the speed.
        writePort(CAT_PORT_WINKEY, bytes({kWinKeyPotSetup, char(m_winKeyPot.iMinWpm & 0xFF),
                                          char(m_winKeyPot.iWpmRange & 0xFF), char(m_winKeyPot.iPotRange & 0xFF)}));
        setWinKeySpeed(0);
        writePort(CAT_PORT_WINKEY, QByteArray(1, kWinKeyGetPot));
    } else {
        // Without the pot the speed comes from the CW process, which is asked for it here.
        emit signalGetCwSpeed();
    }
    // Told last, so that the CW process turns to the keyer only after the setup commands have been
    // written.
    if (m_pProcessCW)
        m_pProcessCW->setUseWinKey(s.bUseWinKeyPort);
    return true;
}

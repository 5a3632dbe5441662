#pragma once

// A scripted stand-in for the USB HID interface device: reports to be read
// are queued, written reports are recorded, the library's start and stop are
// counted. A read of an empty queue is a time-out at once (no waiting).

#include "catdrivers/framework/cathid.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <functional>

class FakeHidBackend : public CCatHidBackend
{
public:
    bool m_bPresent = true; // listed by the enumeration
    bool m_bOpenable = true; // open succeeds (false: absent or busy)
    int m_iInits = 0;
    int m_iExits = 0;
    int m_iOpenHandles = 0;
    QList<QByteArray> m_listIncoming;
    QList<QByteArray> m_listWritten;
    // Called after each recorded write; may queue the reply.
    std::function<void(const QByteArray &)> m_fnOnWrite;
    int m_iWriteResult = -2; // -2: report the full length, else this value
    // What the enumeration lists, in order.
    QList<SCatHidDeviceInfo> m_listDevices;

    // A 64-byte report: channel, length byte, data, zero padding.
    static QByteArray report(int iChannel, int iLength, const QByteArray &baData = QByteArray(),
                             int iSize = HID_REPORT_SIZE)
    {
        QByteArray ba(iSize, '\0');
        ba[0] = char(iChannel);
        if (iSize > 1)
            ba[1] = char(iLength);
        for (int i = 0; i < baData.size() && 2 + i < iSize; ++i)
            ba[2 + i] = baData.at(i);
        return ba;
    }

    std::unique_ptr<ICatHidDevice> openDevice(quint16 uVendorId, quint16 uProductId) override;
    bool isPresent(quint16 uVendorId, quint16 uProductId) override
    {
        return m_bPresent && uVendorId == 0x0483 && uProductId == 0xA1DE;
    }

    QList<SCatHidDeviceInfo> enumerate() override { return m_listDevices; }

protected:
    bool initLibrary() override
    {
        ++m_iInits;
        return true;
    }
    void exitLibrary() override { ++m_iExits; }
};

class FakeHidDevice : public ICatHidDevice
{
public:
    explicit FakeHidDevice(FakeHidBackend *pBackend) : m_pBackend(pBackend) { ++m_pBackend->m_iOpenHandles; }
    ~FakeHidDevice() override { --m_pBackend->m_iOpenHandles; }

    int write(const unsigned char *pReport, int iLength) override
    {
        const QByteArray ba(reinterpret_cast<const char *>(pReport), iLength);
        m_pBackend->m_listWritten.append(ba);
        if (m_pBackend->m_fnOnWrite)
            m_pBackend->m_fnOnWrite(ba);
        return m_pBackend->m_iWriteResult == -2 ? iLength : m_pBackend->m_iWriteResult;
    }

    int readTimeout(unsigned char *pBuffer, int iLength, int) override
    {
        if (m_pBackend->m_listIncoming.isEmpty())
            return 0; // time-out; the buffer is left as it was
        const QByteArray ba = m_pBackend->m_listIncoming.takeFirst();
        const int n = qMin(iLength, ba.size());
        std::memcpy(pBuffer, ba.constData(), size_t(n));
        return n;
    }

private:
    FakeHidBackend *m_pBackend;
};

inline std::unique_ptr<ICatHidDevice> FakeHidBackend::openDevice(quint16 uVendorId, quint16 uProductId)
{
    if (!m_bOpenable || uVendorId != 0x0483 || uProductId != 0xA1DE)
        return nullptr;
    return std::make_unique<FakeHidDevice>(this);
}

// Installs a fake backend for the lifetime of the guard.
class FakeHidGuard
{
public:
    FakeHidGuard() { setCatHidBackend(&m_backend); }
    ~FakeHidGuard() { setCatHidBackend(nullptr); }
    FakeHidBackend *operator->() { return &m_backend; }
    FakeHidBackend &backend() { return m_backend; }

private:
    FakeHidBackend m_backend;
};

/*
 * Wraps hidapi behind an exchangeable backend and counts the library's users under a mutex. A
 * caller acquires the backend, opens or enumerates devices, destroys its device handles and then
 * releases. The open and enumerate calls do not check the count themselves, so that order is up to
 * the caller.
 */
#include "catdrivers/framework/cathid.h"

#include <hidapi.h>

#include <atomic>

ICatHidDevice::~ICatHidDevice() = default;
CCatHidBackend::~CCatHidBackend() = default;

bool CCatHidBackend::acquire()
{
    QMutexLocker lock(&m_mutex);
    // A failed start leaves the count at 0, so the next acquire tries again; such a caller holds
    // no reference to release.
    if (m_iUsers == 0 && !initLibrary())
        return false;
    ++m_iUsers;
    return true;
}

void CCatHidBackend::release()
{
    QMutexLocker lock(&m_mutex);
    // A surplus release is ignored, so the count stays at 0 or above and the library is not
    // stopped twice.
    if (m_iUsers <= 0)
        return;
    if (--m_iUsers == 0)
        exitLibrary();
}

int CCatHidBackend::users() const
{
    QMutexLocker lock(&m_mutex);
    return m_iUsers;
}

namespace {

class CHidapiDevice : public ICatHidDevice
{
public:
    // Takes over an open handle, which the destructor closes; nobody else may close it.
    explicit CHidapiDevice(hid_device *pDevice) : m_pDevice(pDevice) {}
    ~CHidapiDevice() override { hid_close(m_pDevice); }

    int write(const unsigned char *pReport, int iLength) override
    {
        return hid_write(m_pDevice, pReport, size_t(iLength));
    }
    int readTimeout(unsigned char *pBuffer, int iLength, int iMilliseconds) override
    {
        return hid_read_timeout(m_pDevice, pBuffer, size_t(iLength), iMilliseconds);
    }

private:
    hid_device *m_pDevice;
};

class CHidapiBackend : public CCatHidBackend
{
    static QString text(const wchar_t *psz) { return psz ? QString::fromWCharArray(psz) : QString(); }

public:
    std::unique_ptr<ICatHidDevice> openDevice(quint16 uVendorId, quint16 uProductId) override
    {
        hid_device *p = hid_open(uVendorId, uProductId, nullptr);
        if (!p)
            return nullptr;
        return std::make_unique<CHidapiDevice>(p);
    }

    bool isPresent(quint16 uVendorId, quint16 uProductId) override
    {
        hid_device_info *pList = hid_enumerate(uVendorId, uProductId);
        bool bFound = false;
        for (hid_device_info *p = pList; p; p = p->next) {
            // hidapi treats an id of 0 as a wildcard, so the ids are compared again to make 0
            // match only itself.
            if (p->vendor_id == uVendorId && p->product_id == uProductId) {
                bFound = true;
                // Leaves the loop rather than the function, so that the list is still freed.
                break;
            }
        }
        hid_free_enumeration(pList);
        return bFound;
    }

    QList<SCatHidDeviceInfo> enumerate() override
    {
        QList<SCatHidDeviceInfo> list;
        hid_device_info *pList = hid_enumerate(0, 0);
        for (hid_device_info *p = pList; p; p = p->next) {
            SCatHidDeviceInfo info;
            info.uVendorId = p->vendor_id;
            info.uProductId = p->product_id;
            // The strings are copied, since hidapi's own go with the list.
            info.stManufacturer = text(p->manufacturer_string);
            info.stProduct = text(p->product_string);
            info.stSerialNumber = text(p->serial_number);
            list.append(info);
        }
        hid_free_enumeration(pList);
        return list;
    }

protected:
    bool initLibrary() override { return hid_init() == 0; }
    void exitLibrary() override { hid_exit(); }
};

std::atomic<CCatHidBackend *> g_pInstalled {nullptr};

} // namespace

CCatHidBackend *catHidBackend()
{
    if (CCatHidBackend *p = g_pInstalled.load())
        return p;
    // Built on the first call that finds no installed backend.
    static CHidapiBackend hidapi;
    return &hidapi;
}

void setCatHidBackend(CCatHidBackend *pBackend)
{
    g_pInstalled.store(pBackend);
}
